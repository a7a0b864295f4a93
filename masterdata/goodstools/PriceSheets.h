#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TDM;

namespace kel::goodstools {

// The file dialogs of the spreadsheet routines; tests replace them. Kind
// says which: a file to save (Path holds the proposed name), a file to
// open, or a folder. False when cancelled.
enum class TSheetDialog { SaveFile, OpenFile, Folder };
using TSheetFileChooser = std::function<bool(TSheetDialog Kind, const QString& Title, QString& Path, QWidget* Owner)>;
void SetSheetFileChooser(TSheetFileChooser Chooser);  // empty: the real dialogs
bool ChooseSheetFile(TSheetDialog Kind, const QString& Title, QString& Path, QWidget* Owner);

// A price list's name made into a file name: no path separators or other
// characters a file name cannot hold, no leading dot, never empty.
QString PriceListFileName(const QString& Name);

// Writes one price list's sheet; false with the reason.
bool WritePriceListSheet(TDM& Dm, int PriceListId, const QString& Path, QString& Error);
// Reads a price-list sheet into the price list in one transaction: its
// lines are replaced by the sheet's rows whose code (column A) names a
// goods item, with the net (D) and gross (F) prices. A price cell that is
// no number stops the import before anything changes; so does any refused
// statement. False with the reason.
bool ReadPriceListSheet(TDM& Dm, int PriceListId, const QString& Path, QString& Error);

// The price-list list's "Export cennika": one file per list, the list's
// name proposed (one list) or used in a chosen folder (several).
void ExportCennikToXls(const QList<int>& PriceListIds, QWidget* Owner);
// The price-list list's "Import cennika".
void ImportCennikFromXls(int PriceListId, QWidget* Owner);

// Kinds of goods for the goods-price sheet: flags of TOWAR.B_USLUGA.
enum TGoodsKinds { GoodsKind0 = 1, GoodsKind1 = 2, GoodsKind2 = 4, AllGoodsKinds = 7 };

// The goods list's "Eksport cennika" and "Import cennika" into and from
// the prices of the goods themselves; the caller chose the file. The
// import finds each row's goods item by symbol (by name when the symbol is
// empty), creates it otherwise, and sets its prices, VAT and currency.
bool WriteGoodsPriceSheet(TDM& Dm, const QString& FileName, int Kinds, QString& Error);
void ExportTowarPricesToXls(const QString& FileName, int Kinds, QWidget* Owner);
void ImportTowarPricesFromXls(const QString& FileName, QWidget* Owner);
// What the import reads, on one transaction: a row the server refuses (or
// a price that is no number) stops it, nothing is written, and Error names
// the row (1 is the header) and the reason.
bool ReadGoodsPriceSheet(const QString& FileName, QString& Error);
QString GoodsPriceRowRefusedMessage(int Row, const QString& Reason);

// A price or VAT cell reduced to its digits, "," and "." characters.
QString PriceCellDigits(const QString& Text);

}  // namespace kel::goodstools

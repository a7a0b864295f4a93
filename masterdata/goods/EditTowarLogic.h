#pragma once

// What the goods editor decides and writes, without its widgets: the
// record's caption, its look-ups and defaults, the serial-number lock,
// barcode generation, the checks of OK in their order, the audit entries
// of a change and the steps after a successful post. Every routine takes
// the connection it works on; the editor's own one holds the launcher's
// transaction, the main one sees only what is committed.

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace kel::goods {

// Kinds of TOWAR.B_USLUGA.
constexpr int KindGoods = 0;
constexpr int KindService = 2;
// The predefined service of the export invoices made from issues packed in
// cartons (with a carton packing list): its kind never changes.
constexpr int PatternGoodsId = -100000;

// The audit log's group of the goods catalogue.
QString AuditGroup();

// NAZWA, followed by " [" + trimmed SYMBOL + "]" when the symbol is not empty.
QString GoodsCaption(const QString& Name, const QString& Symbol);

// The editor's record: every TOWAR column of the row, its caption CPT and
// ZAMIENNIK, the caption of its replacement goods.
QString RecordSql();
// Today's VAT rates with the rate the goods already has (ID, NAZWA, VAT,
// B_PODSTAWOWA), highest rate first. Parameter :ID, the goods.
QString VatListSql();
QString UnitListSql();
QString CurrencyListSql();
QString BarcodeDefinitionListSql();

// Defaults of an empty rate and unit, read on the main connection: the
// basic rate valid today and the unit of the goods row with the highest
// id (0 when there is none).
int DefaultVatId(kel::db::Connection& Main);
int DefaultUnitId(kel::db::Connection& Main);
// The WALUTA row named "PLN" (0 when missing).
int PlnCurrencyId(kel::db::Connection& Connection);

// Whether any stock movement (a V_TOWARHIST row with ID > 0) names the
// goods: then its serial-number flag can no longer change.
bool HasHistory(kel::db::Connection& Connection, int GoodsId);

// ---- barcode generation

// Adds one to a string of decimal digits of any length ("0099" -> "0100",
// "999" -> "1000").
QString IncrementDigits(const QString& Digits);

struct TGeneratedBarcode {
    QString Code;
    // Why no code can be given (empty when Code holds one).
    QString Error;
};
// The next barcode under definition DefinitionId (0 when none) for goods
// GoodsId: the highest number formed by the first run of digits of the
// other goods' barcodes under the definition that end in a digit, plus one,
// put in place of the trailing run of the first of them (by id) that ends
// in that number; "1" after the first barcode ending in 0 when nothing is
// numbered. A code another goods item already carries, or one longer than
// the column, is refused.
TGeneratedBarcode GenerateBarcode(kel::db::Connection& Connection, int GoodsId, int DefinitionId);
QString BarcodeTakenMessage(const QString& Code);

// ---- checks of OK, in their order

// The company's "VAT by PKWiU" rule: an item with a PKWiU needs a rate
// that is not the basic one, an item without one the basic rate. Empty
// when the rule is off or kept.
QString CheckPkwiuRate(kel::db::Connection& Connection, bool RuleOn, const QString& Pkwiu, int VatId);
QString PkwiuNeedsOtherRateMessage();
QString NoPkwiuNeedsBasicRateMessage();
// Another goods item has the same name, colour and size in the outside
// shop system (checked only when Shoper1 is not empty).
bool ShoperTaken(kel::db::Connection& Connection, int GoodsId, const QString& Shoper1, const QString& Shoper2,
                 const QString& Shoper3);
QString ShoperTakenMessage();
bool GoodsCodeTaken(kel::db::Connection& Connection, int GoodsId, const QString& Code);
QString GoodsCodeTakenMessage();
// Another goods row carries the trimmed symbol, letter case ignored.
bool SymbolTaken(kel::db::Connection& Connection, int GoodsId, const QString& Symbol);
QString SymbolTakenMessage();
QString MinimumLevelMessage();
QString MaximumLevelMessage();
QString MarkupQuestion();
QString SerialGoodsNoReplacementMessage();
QString NoPriceRightMessage();

// ---- audit

// The fields whose change is a change of the goods' basic data, and of its prices.
const QStringList& BasicDataFields();
const QStringList& PriceFields();
// The audit texts of a change from Before to After (field values by upper
// case name; Name and Symbol the goods' new ones): one for basic data, one
// for prices, in this order, each only when one of its fields changed.
QStringList ChangeAuditTexts(const QVariantMap& Before, const QVariantMap& After, const QString& Name,
                             const QString& Symbol);
// "Utworzenie towaru "NAZWA - SYMBOL"".
QString CreationAuditText(const QString& Name, const QString& Symbol);
// Writes the change entries on the editor's connection (they go with its
// transaction), and the creation entry on the main connection.
void LogChanges(kel::db::Connection& Connection, const QStringList& Texts, int UserId);
void LogCreation(kel::db::Connection& Main, const QString& Name, const QString& Symbol, int UserId);

// ---- after the post

// Gives the received units of goods that just got serial numbers their
// empty serial-number rows. False when the statement failed (shown); inside
// a transaction the failure is undone alone and the transaction goes on.
bool SetUpSerialNumbers(kel::db::Connection& Connection, int GoodsId);
// Clears a stale edit mark of the goods on the editor's own connection. On
// a connection outside a transaction the clearing is committed at once;
// inside one it goes with that transaction.
void ClearSessionMark(kel::db::Connection& Connection, int GoodsId);

} // namespace kel::goods

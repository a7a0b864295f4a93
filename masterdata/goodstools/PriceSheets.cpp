/*
 * Carries prices between the database and spreadsheets in two pairs of functions: one for the
 * lines of a price list, one for the prices, VAT rate and currency stored with the goods. The
 * Write and Read functions do the work and report through a bool and an error text; the Export and
 * Import functions around them show the wait cursor and the outcome. Both readers skip the heading
 * row and work in a transaction of their own, so a failed import leaves nothing behind. The price
 * list reader checks the whole sheet and then replaces the list in one go, while the goods reader
 * writes row by row and rolls back at the first refusal. Columns are found by position, so a
 * change in a writer's layout must be repeated in its reader.
 */
#include "masterdata/goodstools/PriceSheets.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "core/vornConversion.h"
#include "platform/base/Decimal.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/sheet/Workbook.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <memory>

using kel::sheet::TCellFormat;
using kel::sheet::TXlsxWriter;

namespace kel::goodstools {

namespace {

// Holds the one replaceable file chooser of the program. While it is empty, ChooseSheetFile falls
// back to the real dialogs.
TSheetFileChooser& chooser()
{
    static TSheetFileChooser c;
    return c;
}

// Path goes in as the suggested place and comes out as the choice. It is written only once
// something was chosen, so after a cancel the caller still has its old value.
bool realDialog(TSheetDialog Kind, const QString& Title, QString& Path, QWidget* Owner)
{
    QString chosen;
    switch (Kind) {
    case TSheetDialog::SaveFile: {
        QFileDialog dialog(Owner, Title, Path, QStringLiteral("Pliki XLS (*.xlsx)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Adds the extension when the user types a bare name: "cennik" is saved as "cennik.xlsx".
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        chosen = dialog.selectedFiles().first();
        break;
    }
    case TSheetDialog::OpenFile:
        chosen = QFileDialog::getOpenFileName(Owner, Title, Path, QStringLiteral("Pliki XLS (*.xls *.xlsx)"));
        break;
    case TSheetDialog::Folder:
        chosen = QFileDialog::getExistingDirectory(Owner, Title, Path);
        break;
    }
    // The static QFileDialog calls report a cancel as an empty text.
    if (chosen.isEmpty())
        return false;
    Path = chosen;
    return true;
}

// NULL becomes an empty QVariant, so a missing price is not mistaken for a price of 0.
QVariant decimalOrNull(const kel::db::Field& F)
{
    return F.isNull() ? QVariant() : QVariant::fromValue(F.asDecimal());
}

// The database keeps the rate in per cent, while a percent cell shows its value times 100: 23 has
// to be written as 0.23 to read 23%.
QVariant vatFraction(const kel::db::Field& F)
{
    return F.isNull() ? QVariant() : QVariant(F.asDecimal().toString().toDouble() / 100.0);
}

// Turns a column index into its sheet letter for messages, 3 into "D". It holds for 0 to 25 only,
// which covers the columns used here.
QString columnName(int Column)
{
    return QString(QChar(u'A' + Column));
}

}  // namespace

// An empty chooser brings the real dialogs back.
void SetSheetFileChooser(TSheetFileChooser Chooser)
{
    chooser() = std::move(Chooser);
}

bool ChooseSheetFile(TSheetDialog Kind, const QString& Title, QString& Path, QWidget* Owner)
{
    return chooser() ? chooser()(Kind, Title, Path, Owner) : realDialog(Kind, Title, Path, Owner);
}

// Makes a price list's name usable as a file name without extension. Pairs of dots and a leading
// dot become underscores, so the name can neither climb to a parent folder nor give a hidden file:
// "..Hurt" and ".Hurt" both end as "_Hurt" if MakeFileName leaves the dots alone. A name with
// nothing left becomes "Cennik".
QString PriceListFileName(const QString& Name)
{
    QString name = MakeFileName(Name.simplified());
    name.replace(QLatin1String(".."), QLatin1String("_"));
    while (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Cennik");
    return name;
}

// Keeps digits, commas and dots and drops the rest, such as spaces and a currency: "1 234,50 zł"
// gives "1234,50". A text without any of these gives an empty result, which the readers take as no
// value.
QString PriceCellDigits(const QString& Text)
{
    QString digits;
    for (QChar ch : Text)
        if (ch.isDigit() || ch == QLatin1Char(',') || ch == QLatin1Char('.'))
            digits += ch;
    return digits;
}

// ---- Price lists ----

bool WritePriceListSheet(TDM& Dm, int PriceListId, const QString& Path, QString& Error)
{
    // VAT and currency are joined with LEFT JOIN so that goods without them still get a row. T.ID
    // at the end of the ordering keeps goods of the same name in a fixed order.
    auto q = Dm.CreateQuery(QStringLiteral(
        "SELECT T.KODTOWARU, T.NAZWA, T.SYMBOL, CT.CENANETTO, V.VAT, CT.CENABRUTTO, W.NAZWA AS WALUTA, T.UWAGI "
        "FROM CENNIK_X_TOWAR CT JOIN CENNIK C ON C.ID = CT.X_CENNIK JOIN TOWAR T ON T.ID = CT.X_TOWAR "
        "LEFT JOIN VAT V ON V.ID = T.X_VAT LEFT JOIN WALUTA W ON W.ID = T.X_WALUTA "
        "WHERE CT.X_CENNIK = :ID ORDER BY C.NAZWA, T.NAZWA, T.ID"));
    q->setParam(QStringLiteral("ID"), PriceListId);
    q->open();
    TXlsxWriter w;
    const char* headers[] = {"Kod towaru", "Nazwa produktu", "Symbol produktu", "Cena netto",
                             "VAT", "Cena brutto", "Waluta", "Uwagi"};
    for (int c = 0; c < 8; ++c)
        w.setCell(0, c, QString::fromUtf8(headers[c]), TCellFormat::Header);
    int row = 1;
    // Data starts in row 1, under the headings. A list without goods gives a sheet with headings
    // only.
    for (bool more = q->first(); more; more = q->next(), ++row) {
        w.setCell(row, 0, q->field(QStringLiteral("KODTOWARU")).asString(), TCellFormat::StringLeft);
        w.setCell(row, 1, q->field(QStringLiteral("NAZWA")).asString(), TCellFormat::StringLeft);
        w.setCell(row, 2, q->field(QStringLiteral("SYMBOL")).asString(), TCellFormat::StringLeft);
        w.setCell(row, 3, decimalOrNull(q->field(QStringLiteral("CENANETTO"))), TCellFormat::Number);
        w.setCell(row, 4, vatFraction(q->field(QStringLiteral("VAT"))), TCellFormat::Percent);
        w.setCell(row, 5, decimalOrNull(q->field(QStringLiteral("CENABRUTTO"))), TCellFormat::Number);
        w.setCell(row, 6, q->field(QStringLiteral("WALUTA")).asString(), TCellFormat::StringLeft);
        w.setCell(row, 7, q->field(QStringLiteral("UWAGI")).asString(), TCellFormat::StringLeft);
    }
    return w.save(Path, Error);
}

// Replaces the whole price list by the sheet: goods missing from the sheet drop out of the list.
// Only the code and the two price columns are used; name, symbol, VAT, currency and remarks are
// ignored. A row whose code matches no goods item is skipped without a message, because MIN then
// gives NULL and the join leaves the row out.
bool ReadPriceListSheet(TDM& Dm, int PriceListId, const QString& Path, QString& Error)
{
    const auto sheet = kel::sheet::ReadFirstSheet(Path, Error);
    if (!sheet)
        return false;
    // Every cell is checked before anything is written.
    QJsonArray rows;
    // Row 0 holds the headings. The row index travels along as "nr", which lets the SQL tell which
    // of two rows with the same code came later.
    for (int r = 1; r < sheet->rowCount(); ++r) {
        QJsonObject row{{QStringLiteral("nr"), r}, {QStringLiteral("kod"), sheet->text(r, 0)}};
        for (const auto& [column, key] : {std::pair{3, "netto"}, std::pair{5, "brutto"}}) {
            // Decimal::parse gets a dot as the separator: "12,50" becomes "12.50".
            const QString digits = PriceCellDigits(sheet->text(r, column)).replace(QLatin1Char(','), QLatin1Char('.'));
            if (digits.isEmpty()) {
                // An empty price cell is stored as NULL, not as 0.
                row.insert(QLatin1String(key), QJsonValue::Null);
                continue;
            }
            const auto price = kel::Decimal::parse(digits);
            if (!price) {
                // The message counts rows from 1, as spreadsheet programs do, and shows the cell's
                // full text rather than the filtered digits.
                Error = QStringLiteral("Wiersz %1, kolumna %2: „%3” nie jest ceną. Cennik nie został zmieniony.")
                            .arg(r + 1)
                            .arg(columnName(column), sheet->text(r, column));
                return false;
            }
            // Sent as text, because a JSON number in Qt is a double and could change the last
            // digits of the price; the server turns it into numeric.
            row.insert(QLatin1String(key), price->toString());
        }
        rows.append(row);
    }
    // Opened only after every row has passed the check, so a bad cell costs no transaction. The
    // deletion and the insertion share it: if the second fails, the old prices come back.
    std::unique_ptr<kel::db::Connection> connection(OpenTransactionConnection(nullptr, true));
    // A repeated code keeps the prices of its last row; a code two goods
    // share goes to the first of them.
    const bool ok =
        Dm.ExecSQLParamsOn(QStringLiteral("DELETE FROM CENNIK_X_TOWAR WHERE X_CENNIK = :ID"), {PriceListId}, *connection) &&
        Dm.ExecSQLParamsOn(
            QStringLiteral(
                "INSERT INTO CENNIK_X_TOWAR ( CENANETTO, CENABRUTTO, X_CENNIK, X_TOWAR ) "
                "SELECT DISTINCT ON (G.ID) R.NETTO, R.BRUTTO, :ID, G.ID "
                "FROM jsonb_to_recordset(CAST(:ROWS AS jsonb)) AS R(NR integer, KOD text, NETTO numeric, BRUTTO numeric) "
                "JOIN LATERAL ( SELECT MIN(T.ID) AS ID FROM TOWAR T WHERE LOWER(T.KODTOWARU) = LOWER(R.KOD) ) G "
                "ON G.ID IS NOT NULL ORDER BY G.ID, R.NR DESC"),
            {PriceListId, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))}, *connection);
    if (!ok || !CommitTransactionWithoutStock(*connection)) {
        // A failed commit may already have ended the transaction, so it is rolled back only when
        // it is still open.
        if (connection->inTransaction())
            RollbackTransaction(*connection);
        Error = QStringLiteral("Cennik nie został zmieniony.");
        return false;
    }
    return true;
}

// Exports one list to a file the user names, or several to a folder with file names made from the
// lists' names. All names are settled before the first file is written.
void ExportCennikToXls(const QList<int>& PriceListIds, QWidget* Owner)
{
    if (PriceListIds.isEmpty())
        return;
    auto nameOf = [](int id) {
        return VarAsString(DM->QueryValueParams(QStringLiteral("SELECT NAZWA FROM CENNIK WHERE ID = :ID"), {id},
                                                TNullAs::EmptyString));
    };
    QList<std::pair<int, QString>> files;
    if (PriceListIds.size() == 1) {
        QString path = PriceListFileName(nameOf(PriceListIds.front())) + QStringLiteral(".xlsx");
        if (!ChooseSheetFile(TSheetDialog::SaveFile, QStringLiteral("Wybierz plik XLS do zapisu danych"), path, Owner))
            return;
        files.append({PriceListIds.front(), path});
    } else {
        QString folder;
        if (!ChooseSheetFile(TSheetDialog::Folder, QStringLiteral("Folder zapisu plików cennika (*.xlsx)"), folder,
                             Owner))
            return;
        // Two lists of one name must not overwrite each other's file.
        QSet<QString> used;
        for (int id : PriceListIds) {
            const QString base = PriceListFileName(nameOf(id));
            QString name = base;
            // Two lists called "Hurt" give "Hurt.xlsx" and "Hurt (2).xlsx". Names are compared in
            // lower case, because on Windows "HURT.xlsx" and "Hurt.xlsx" are the same file.
            for (int n = 2; used.contains(name.toLower()); ++n)
                name = QStringLiteral("%1 (%2)").arg(base).arg(n);
            used.insert(name.toLower());
            files.append({id, QDir(folder).filePath(name + QStringLiteral(".xlsx"))});
        }
    }
    {
        TWaitCursor wait;
        for (const auto& [id, path] : files) {
            QString error;
            // The first failure ends the export; files written before it stay in the folder.
            if (!WritePriceListSheet(*DM, id, path, error)) {
                ShowError(error, Owner);
                return;
            }
        }
    }
    ShowInfo(QStringLiteral("Eksport cennika został zakończony"), Owner);
}

void ImportCennikFromXls(int PriceListId, QWidget* Owner)
{
    QString path;
    if (!ChooseSheetFile(TSheetDialog::OpenFile, QStringLiteral("Wybierz plik XLS do odczytu danych"), path, Owner))
        return;
    QString error;
    bool ok = false;
    {
        // The inner block ends the wait cursor before a message box opens.
        TWaitCursor wait;
        ok = ReadPriceListSheet(*DM, PriceListId, path, error);
    }
    if (!ok) {
        ShowError(error, Owner);
        return;
    }
    ShowInfo(QStringLiteral("Import cennika został zakończony"), Owner);
}

// ---- Prices of the goods ----

bool WriteGoodsPriceSheet(TDM& Dm, const QString& FileName, int Kinds, QString& Error)
{
    // Bit k of Kinds selects the goods whose B_USLUGA is k. Kinds 5 has bits 0 and 2 set and gives
    // "{0,2}"; Kinds 0 gives "{}", which matches no goods, and the sheet has headings only.
    QStringList kinds;
    for (int k = 0; k < 3; ++k)
        if (Kinds & (1 << k))
            kinds << QString::number(k);
    // The main price comes from the server function CENA_TOWARU, not straight from the CENA
    // column. Goods with an id of 0 or below are left out.
    auto q = Dm.CreateQuery(QStringLiteral(
        "SELECT T.NAZWA, T.SYMBOL, CENA_TOWARU(T.CENA, T.CENA_ZAKUPU, T.B_NARZUT, T.NARZUT) AS CENA_GLOWNA, "
        "T.CENA_1, T.CENA_2, V.VAT, W.NAZWA AS WALUTA FROM TOWAR T "
        "LEFT JOIN VAT V ON V.ID = T.X_VAT LEFT JOIN WALUTA W ON W.ID = T.X_WALUTA "
        "WHERE T.ID > 0 AND T.B_USLUGA = ANY ( CAST(:KINDS AS integer[]) ) ORDER BY T.NAZWA, T.ID"));
    // The list is bound as the text of a PostgreSQL array and cast in the query, so one parameter
    // serves any number of kinds.
    q->setParam(QStringLiteral("KINDS"), QStringLiteral("{%1}").arg(kinds.join(QLatin1Char(','))));
    q->open();
    TXlsxWriter w;
    const char* headers[] = {"Nazwa produktu", "Symbol produktu", "Cena główna netto produktu", "Cena netto 1",
                             "Cena netto 2", "VAT", "Waluta"};
    for (int c = 0; c < 7; ++c)
        w.setCell(0, c, QString::fromUtf8(headers[c]), TCellFormat::Header);
    int row = 1;
    for (bool more = q->first(); more; more = q->next(), ++row) {
        w.setCell(row, 0, q->field(QStringLiteral("NAZWA")).asString(), TCellFormat::StringLeft);
        w.setCell(row, 1, q->field(QStringLiteral("SYMBOL")).asString(), TCellFormat::StringLeft);
        w.setCell(row, 2, decimalOrNull(q->field(QStringLiteral("CENA_GLOWNA"))), TCellFormat::Number);
        w.setCell(row, 3, decimalOrNull(q->field(QStringLiteral("CENA_1"))), TCellFormat::Number);
        w.setCell(row, 4, decimalOrNull(q->field(QStringLiteral("CENA_2"))), TCellFormat::Number);
        w.setCell(row, 5, vatFraction(q->field(QStringLiteral("VAT"))), TCellFormat::Percent);
        w.setCell(row, 6, q->field(QStringLiteral("WALUTA")).asString(), TCellFormat::StringLeft);
    }
    return w.save(FileName, Error);
}

void ExportTowarPricesToXls(const QString& FileName, int Kinds, QWidget* Owner)
{
    QString error;
    bool ok = false;
    {
        TWaitCursor wait;
        ok = WriteGoodsPriceSheet(*DM, FileName, Kinds, error);
    }
    if (!ok) {
        ShowError(error, Owner);
        return;
    }
    ShowInfo(QStringLiteral("Eksport cennika został zakończony"), Owner);
}

namespace {

// One row of the goods-price sheet written on the import's transaction;
// a refusal throws.
// The rates and currencies found or made so far, by rate and by name.
struct TGoodsImportCache {
    QHash<int, int> Vats;
    QHash<QString, int> Currencies;
};

// Looks up the rate and currency, reads all three prices, finds or creates the goods item and then
// updates it with what the row supplied. An empty cell leaves its column out of the UPDATE. The
// prices are read before the goods item is touched. Nothing is committed here; the caller ends Tx.
void importGoodsPriceRow(kel::db::Connection& Tx, const kel::sheet::TSheet& Sheet, int r, TGoodsImportCache& Cache)
{
    const QString name = Sheet.text(r, 0).trimmed();
    const QString symbol = Sheet.text(r, 1).trimmed();
    // A row with neither a name nor a symbol names no goods item; it
    // would create a nameless one.
    if (name.isEmpty() && symbol.isEmpty())
        return;

    int vatId = 0;
    QString vatText = PriceCellDigits(Sheet.text(r, 5));
    if (!vatText.isEmpty()) {
        vatText.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = vatText.toDouble(&ok);
        // The limit also keeps the conversion to int within range. A rate that is no number or too
        // large is ignored and the row goes on without one, whereas an unreadable price stops the
        // import.
        if (ok && std::isfinite(value) && std::fabs(value) < 1000) {
            // A legacy .xls keeps no cell formats, so a rate shown as
            // "23%" arrives as its fraction 0.23: no rate lies between
            // 0 and 1 per cent, so such a value is read as that fraction.
            const bool fraction = value > 0 && value < 1 && !Sheet.text(r, 5).contains(QLatin1Char('%'));
            // A fraction is rounded, because 0.29 * 100 is slightly below 29 in a double and
            // cutting it off would give 28. Any other rate loses its decimals: 23.5 becomes 23.
            const int rate = fraction ? static_cast<int>(std::lround(value * 100)) : static_cast<int>(std::trunc(value));
            if (!Cache.Vats.contains(rate))
                Cache.Vats.insert(rate, FindOrCreateVatOn(Tx, rate));
            vatId = Cache.Vats.value(rate);
        }
    }

    int currencyId = 0;
    const QString currency = Sheet.text(r, 6).trimmed();
    if (!currency.isEmpty()) {
        // Each currency text is looked up once per import, however many rows repeat it. The key is
        // case-sensitive, so "PLN" and "pln" are looked up separately.
        if (!Cache.Currencies.contains(currency))
            Cache.Currencies.insert(currency, FindOrCreateWalutaOn(Tx, currency));
        currencyId = Cache.Currencies.value(currency);
    }

    // No value means the cell held no price, which keeps the stored one; a price of 0 is a value
    // and is written.
    std::optional<kel::Decimal> prices[3];
    for (int i = 0; i < 3; ++i) {
        const QString digits = PriceCellDigits(Sheet.text(r, 2 + i));
        if (digits.isEmpty())
            continue;
        prices[i] = kel::Decimal::parseUserText(digits);
        // Thrown as a DbError so that the reader treats a bad cell just like a refusal by the
        // server: rollback, and a message with the row number. The letter is C, D or E.
        if (!prices[i])
            throw kel::db::DbError(QStringLiteral("kolumna %1: „%2” nie jest ceną").arg(columnName(2 + i), Sheet.text(r, 2 + i)));
    }

    const int goodsId = FindOrCreateTowarOn(Tx, name, symbol, vatId, currencyId);
    QStringList sets;
    QVariantList params;
    // In the order of sheet columns 2 to 4, so prices[i] belongs to priceColumns[i].
    const char* priceColumns[] = {"CENA", "CENA_1", "CENA_2"};
    for (int i = 0; i < 3; ++i)
        if (prices[i]) {
            // Both %1 take the column name, giving "CENA_1 = CAST(:CENA_1 AS numeric)"; the cast
            // is there because the price is bound as text. Values are bound by position, so each
            // must join params in step with its entry in sets.
            sets << QStringLiteral("%1 = CAST(:%1 AS numeric)").arg(QLatin1String(priceColumns[i]));
            params << prices[i]->toString();
        }
    if (vatId != 0) {
        sets << QStringLiteral("X_VAT = :X_VAT");
        params << vatId;
    }
    if (currencyId != 0) {
        sets << QStringLiteral("X_WALUTA = :X_WALUTA");
        params << currencyId;
    }
    // An UPDATE with an empty SET list is not valid SQL. The goods item found or created above
    // remains.
    if (sets.isEmpty())
        return;
    // :ID stands last in the statement, so its value is added last.
    params << goodsId;
    kel::db::Query q(Tx, QStringLiteral("UPDATE TOWAR SET %1 WHERE ID = :ID").arg(sets.join(QStringLiteral(",\n"))));
    q.setParams(params);
    q.exec();
}

} // namespace

bool ReadGoodsPriceSheet(const QString& FileName, QString& Error)
{
    const auto sheet = kel::sheet::ReadFirstSheet(FileName, Error);
    if (!sheet)
        return false;
    // The whole sheet or nothing: a row the server refuses rolls back the
    // rows before it and the goods, rates and currencies they made.
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    // Lives for one import only: ids of rates and currencies created here are no longer valid once
    // the transaction is rolled back.
    TGoodsImportCache cache;
    for (int r = 1; r < sheet->rowCount(); ++r) {
        try {
            importGoodsPriceRow(*tx, *sheet, r, cache);
        } catch (const kel::db::DbError& e) {
            // Takes back the earlier rows as well, then names the refused one, counted from 1 with
            // the heading row included.
            RollbackTransaction(*tx);
            Error = GoodsPriceRowRefusedMessage(r + 1, e.message());
            return false;
        }
    }
    if (!CommitTransactionWithoutStock(*tx)) {
        if (tx->inTransaction())
            RollbackTransaction(*tx);
        Error = QStringLiteral("Ceny towarów nie zostały zaimportowane: transakcja została wycofana.");
        return false;
    }
    return true;
}

// Cuts a server message down to its reason: "ERROR: value too long" followed by a DETAIL line
// leaves "value too long". The reason is filled in after the row number, so a percent sign in it
// is not read as a placeholder.
QString GoodsPriceRowRefusedMessage(int Row, const QString& Reason)
{
    // The server's first line names the refusal; the row dump after it
    // tells a clerk nothing.
    QString reason = Reason.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (reason.startsWith(QLatin1String("ERROR:")))
        reason = reason.mid(6).trimmed();
    return QStringLiteral("Import cennika został przerwany w wierszu %1:\r\n%2\r\nŻadna zmiana nie została zapisana.")
        .arg(Row)
        .arg(reason);
}

// Imports from a path the caller has already chosen. The wait cursor ends with the inner block,
// before the outcome is shown.
void ImportTowarPricesFromXls(const QString& FileName, QWidget* Owner)
{
    QString error;
    bool ok = false;
    {
        TWaitCursor wait;
        ok = ReadGoodsPriceSheet(FileName, error);
    }
    if (!ok) {
        ShowError(error, Owner);
        return;
    }
    ShowInfo(QStringLiteral("Import cennika został zakończony"), Owner);
}

}  // namespace kel::goodstools

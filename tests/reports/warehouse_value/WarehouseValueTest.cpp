// The warehouse value reports and the purchased services report against a
// company database: each test runs inside a transaction rolled back at its
// end, so the reports, which sum over the whole company, see only its rows.

#include "reports/warehouse_value/WarehouseValueQueries.h"
#include "reports/warehouse_value/WarehouseValueReports.h"
#include "tests/reports/base/ReportFixture.h"
#include "tests/support/RecordingOpener.h"

#include "reports/base/ReportPeriod.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QTableView>

#include <tuple>

#include "ui/BaseForm.h"

using namespace kel::test;

namespace {

// Fixture of the tests below. A test fills documents through md(), opens a report with run() and
// reads its grid; registerWindows() gives the base fixture the report windows to register.
class WarehouseValue : public RolledBackReportFixture {
protected:
    void registerWindows() override { RegisterWarehouseValueReportWindows(); }

    // Opens Report for March 2031 (or the days given) through its first dialog.
    template <class Report>
    void run(Report& R, const QDate& From = QDate(2031, 3, 1), const QDate& To = QDate(2031, 3, 31))
    {
        // The answer is queued before show(), because the report asks for its period during its
        // first show. From and To are captured by value, so the queued answer doesn't depend on
        // the arguments of this call.
        dialogs.next(true, [=](TReportParamDialog& d) { choosePeriod(d, From, To); });
        R.show();
        // A failed ASSERT here returns from run() alone, not from the test that called it, so that
        // test goes on with a report that may have no rows.
        ASSERT_TRUE(waitFor([&] { return R.FirstShowDone(); }));
    }
    // Writes a null as the word NULL, so that a comparison of strings can tell a missing value
    // from 0.00 and from an empty text.
    static QString text(const QVariant& V) { return V.isNull() ? QStringLiteral("NULL") : V.toString(); }
};

// Puts one document into four of the six kinds and compares the whole list of kinds with their
// values. Receipts and sales returns must add to the value, issues and purchase returns must take
// from it.
TEST_F(WarehouseValue, DocumentValuesAreSignedByKindAndAKindWithoutDocumentsIsEmpty)
{
    const int mag = md().warehouse(QStringLiteral("Wartości"));
    const int item = md().goods();
    // The receipt is worth 10 x 2.00 = 20.00, the one large positive value in the list.
    const int pz = md().receipt({.warehouse = mag, .date = QStringLiteral("2031-03-02 08:00")});
    md().receiptLine(pz, item, QStringLiteral("10"), QStringLiteral("2.00"));
    // Subtype 2 turns the receipt into a purchase return, worth -2.00. Its time, half a second
    // before midnight of the last day, would be lost by an upper bound of 23:59:59.
    const int back = md().receipt({.warehouse = mag, .date = QStringLiteral("2031-03-31 23:59:59.5"), .subtype = 2});
    md().receiptLine(back, item, QStringLiteral("1"), QStringLiteral("2.00"));
    const int wz = md().issue({.warehouse = mag, .date = QStringLiteral("2031-03-05 10:00")});
    // The value of an issue is set through its cost: 3 pieces at 2.00 give the 6.00 that the
    // report shows with a minus.
    issueCost(md().issueLine(wz, item, QStringLiteral("3")), item, QStringLiteral("3"), QStringLiteral("2.00"));
    // With subtype 2 an issue is a sales return, so its cost of 1 x 2.00 comes back with a plus.
    const int ret = md().issue({.warehouse = mag, .date = QStringLiteral("2031-03-06 10:00"), .subtype = 2});
    issueCost(md().issueLine(ret, item, QStringLiteral("1")), item, QStringLiteral("1"), QStringLiteral("2.00"));
    // Outside: the day after the period.
    const int later = md().issue({.warehouse = mag, .date = QStringLiteral("2031-04-01 00:00")});
    // If this issue were counted, the external issues would show -8.00 instead of -6.00 and the
    // footer 12,00.
    issueCost(md().issueLine(later, item, QStringLiteral("1")), item, QStringLiteral("1"), QStringLiteral("2.00"));

    TRaportDokumentyMagazynoweSumaForm report(nullptr, 0);
    run(report);
    TReportGrid& g = *report.gridDok;
    // All six kinds are listed, also the two without documents. The check stops the test before
    // the rows are read if the count differs.
    ASSERT_EQ(g.RowCount(), 6);
    // The order is part of the check. The two internal kinds have no documents here, and their
    // value must be null rather than 0.00.
    const QStringList expected = {QStringLiteral("Wydania zewnętrzne=-6.00"), QStringLiteral("Rozchód wewnętrzny=NULL"),
                                  QStringLiteral("Zwroty zakupów=-2.00"), QStringLiteral("Przyjęcia zewnętrzne=20.00"),
                                  QStringLiteral("Przyjęcia wewnętrzne=NULL"), QStringLiteral("Zwroty sprzedaży=2.00")};
    QStringList seen;
    for (int row = 0; row < g.RowCount(); ++row)
        seen << g.Value(row, QStringLiteral("OPIS")).toString() + QLatin1Char('=') +
                    text(g.Value(row, QStringLiteral("WARTOSC")));
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(g.Value(0, QStringLiteral("TYP_DOKUMENTU")).toString().isEmpty());
    // 20.00 - 6.00 - 2.00 + 2.00 = 14.00, where the two null kinds add nothing. The footer is text
    // formatted for display, with a decimal comma, while the cell values above have a point.
    EXPECT_EQ(g.FooterText(QStringLiteral("WARTOSC")), QStringLiteral("14,00"));
    // The audit entry names the period by its first and last day, both included, although the rows
    // are chosen up to the midnight after the last day.
    EXPECT_EQ(lastAudit(), QStringLiteral("Wartość dokumentów magazynowych wg typów - ZESTAWIENIA [2031-03-01 - 2031-03-31]"));
}

// Compares two warehouses at both bounds of March. One goes from 20.00 to nothing and must still
// be listed, the other starts empty and gets its stock in the last millisecond of the period.
TEST_F(WarehouseValue, AnEmptiedWarehouseKeepsItsOpeningValueAndALastDayReceiptCountsAtClosing)
{
    const int emptied = md().warehouse(QStringLiteral("Bilans A"));
    const int filled = md().warehouse(QStringLiteral("Bilans B"));
    const int item = md().goods();
    // Dated before the period, so its 10 x 2.00 = 20.00 is the opening value of the first
    // warehouse.
    const int pz = md().receipt({.warehouse = emptied, .date = QStringLiteral("2031-02-10 09:00")});
    md().receiptLine(pz, item, QStringLiteral("10"), QStringLiteral("2.00"));
    const int wz = md().issue({.warehouse = emptied, .date = QStringLiteral("2031-03-15 10:00")});
    // Takes out all 10 pieces inside the period: the closing value must fall to 0.00 while the
    // opening value stays.
    md().issueLine(wz, item, QStringLiteral("10"));
    // One millisecond before the closing bound, so 5 x 3.00 = 15.00 belongs to the closing value.
    const int late = md().receipt({.warehouse = filled, .date = QStringLiteral("2031-03-31 23:59:59.999")});
    md().receiptLine(late, item, QStringLiteral("5"), QStringLiteral("3.00"));
    // A receipt at midnight after the period belongs to the next one.
    const int next = md().receipt({.warehouse = filled, .date = QStringLiteral("2031-04-01 00:00")});
    // Counted by mistake, these 7 x 1.00 would raise the closing value of the second warehouse
    // from 15.00 to 22.00.
    md().receiptLine(next, item, QStringLiteral("7"), QStringLiteral("1.00"));

    TRaportBilansMagazynForm report(nullptr, 0);
    run(report);
    TReportGrid& g = *report.gridMagazyn;
    // A row becomes one string of name, opening, closing and difference, so that a single
    // comparison covers the values, the number of rows and their order.
    QStringList rows;
    for (int row = 0; row < g.RowCount(); ++row)
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(g.Value(row, QStringLiteral("MAGAZYN")).toString(),
                         g.Value(row, QStringLiteral("WARTOSC_OTWARCIE")).toString(),
                         g.Value(row, QStringLiteral("WARTOSC_ZAMKNIECIE")).toString(),
                         g.Value(row, QStringLiteral("ROZNICA")).toString());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Bilans A 20.00 0.00 -20.00"), QStringLiteral("Bilans B 0.00 15.00 15.00")}));
    // The sum of the differences: -20.00 + 15.00 = -5.00.
    EXPECT_EQ(g.FooterText(QStringLiteral("ROZNICA")), QStringLiteral("-5,00"));
    EXPECT_EQ(report.PrintTitle(), QStringLiteral("Wartość magazynów za okres od 2031-03-01 do 2031-03-31"));
    grabToPng(&report, QStringLiteral("RaportBilansMagazynForm"));
}

// Covers both sources of the services report, a line of a purchase invoice and a payable entered
// by itself, and then opens a row of each to see that it leads to the right kind of document.
TEST_F(WarehouseValue, ServicesListInvoiceLinesAndFreePayablesAndOpenEachAsItsKind)
{
    const int supplier = md().customer({.name = QStringLiteral("Usługodawca"), .supplier = true});
    const int service = md().goods({.name = QStringLiteral("Transport"), .symbol = QStringLiteral("TR"), .kind = 1});
    // Dated on the last day of the period, which must still count. The line added below is worth 2
    // x 12.50 = 25.00.
    const int fz = insertId(main(), QStringLiteral("INSERT INTO FZ (NRORG, X_FIRMA, DATAWYSTAWIENIA, KURSWALUTY) "
                                                   "VALUES ('FV/7/2031', :F, DATE '2031-03-31', 1)"),
                            {supplier});
    exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO) VALUES (:F, :T, 2, 12.50)"),
         {fz, service});
    // A payable with document type 0 and no invoice behind it, dated at the very first moment of
    // the period to check that the lower bound is included.
    const int payable = insertId(main(), QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, NR, ZOBOWIAZANIE, "
                                                        "X_FIRMA, TYPDOKUMENTU) VALUES (TIMESTAMP '2031-03-01 00:00', "
                                                        "'Sprzątanie', 'Z/1', 40.00, :F, 0)"),
                                 {supplier});

    TRaportUslugiForm report(nullptr, 0);
    run(report);
    TReportGrid& g = *report.gridRaport;
    // Two rows, the payable of 1 March at index 0 and the invoice line of 31 March at index 1. The
    // indexes used below rest on this order.
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Value(0, QStringLiteral("TYPDOKUMENTU")).toInt(), 0);
    EXPECT_EQ(g.Value(0, QStringLiteral("KONTRAHENT")).toString(), QStringLiteral("Usługodawca"));
    EXPECT_EQ(g.Value(1, QStringLiteral("TYTULEM")).toString(), QStringLiteral("Transport"));
    EXPECT_EQ(g.Value(1, QStringLiteral("KWOTA")).toString(), QStringLiteral("25.00"));
    // 40.00 of the payable and 25.00 of the invoice line.
    EXPECT_EQ(g.FooterText(QStringLiteral("KWOTA")), QStringLiteral("65,00"));

    // Has to exist before OpenRow, as it collects the request to open a document, which is checked
    // here instead of a real window.
    RecordingOpener opener;
    report.OpenRow(1);
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 4);
    // The request carries the id of the invoice, not that of the line shown in the row.
    EXPECT_EQ(opener.requests[0].DocumentId, fz);

    // Starts at 0, so an editor that is not called at all fails the comparison below. It is
    // declared before the factory because the lambda writes to it by reference.
    int editedPayable = 0;
    // Takes the place of the payable editor under its registered name: it notes the id it was
    // asked for and returns an empty window, so nothing opens.
    TScopedWindow editor(QStringLiteral("ShowEditZobowiazanieForm"), TEditorFactory([&](const TEditorInputs& In) {
                             editedPayable = In.Id;
                             return TWindow();
                         }));
    report.OpenRow(0);
    EXPECT_EQ(editedPayable, payable);
}

// Two users are assigned to an invoice with two lines and to a payable. A plain join would give 6
// rows and double the sum; the report must give 3 rows with both names in one cell.
TEST_F(WarehouseValue, ServicesAssignedToSeveralUsersListEachLineOnceWithTheUsersTogether)
{
    const int supplier = md().customer({.name = QStringLiteral("Usługodawca"), .supplier = true});
    const int service = md().goods({.name = QStringLiteral("Transport"), .symbol = QStringLiteral("TR"), .kind = 1});
    const int fz = insertId(main(), QStringLiteral("INSERT INTO FZ (NRORG, X_FIRMA, DATAWYSTAWIENIA, KURSWALUTY) "
                                                   "VALUES ('FV/8/2031', :F, DATE '2031-03-10', 1)"),
                            {supplier});
    // Two lines of 2 pieces each: 2 x 12.50 = 25.00 and 2 x 7.00 = 14.00.
    for (const char* price : {"12.50", "7.00"})
        exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO) VALUES (:F, :T, 2, :C)"),
             {fz, service, QString::fromLatin1(price)});
    const int payable = insertId(main(), QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, NR, ZOBOWIAZANIE, "
                                                        "X_FIRMA, TYPDOKUMENTU) VALUES (TIMESTAMP '2031-03-11 00:00', "
                                                        "'Sprzątanie', 'Z/2', 40.00, :F, 0)"),
                                 {supplier});
    QList<int> users;
    // Anna is inserted first and also comes first by first name and by login, so the expected "Jan
    // Kowalski, Anna Nowak" shows that the names are ordered by surname.
    for (const auto& [first, last, login] : {std::tuple{"Anna", "Nowak", "anowak"}, std::tuple{"Jan", "Kowalski", "jkow"}})
        users << insertId(main(), QStringLiteral("INSERT INTO UZYTKOWNIK (IMIE, NAZWISKO, LOGIN) VALUES (:I, :N, :L)"),
                          {QString::fromUtf8(first), QString::fromUtf8(last), QString::fromUtf8(login)});
    // Users are assigned to a document, not to a line, so both invoice lines share them. The type
    // goes along with the id because the two documents live in separate tables: 4 for the invoice,
    // 0 for the payable.
    for (const auto& [kind, doc] : {std::pair{4, fz}, std::pair{0, payable}})
        for (int user : users)
            exec(QStringLiteral("INSERT INTO ZOBOWIAZANIE_X_UZYTKOWNIK (TYPDOKUMENTU, X_DOKUMENT, X_UZYTKOWNIK) "
                                "VALUES (:T, :D, :U)"),
                 {kind, doc, user});

    TRaportUslugiForm report(nullptr, 0);
    run(report);
    TReportGrid& g = *report.gridRaport;
    ASSERT_EQ(g.RowCount(), 3);
    // The lines of the invoice of 10 March come first, in the order they were entered, then the
    // payable of 11 March.
    const QStringList amounts = {QStringLiteral("25.00"), QStringLiteral("14.00"), QStringLiteral("40.00")};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(g.Value(row, QStringLiteral("KWOTA")).toString(), amounts[row]) << row;
        EXPECT_EQ(g.Value(row, QStringLiteral("IMIENAZWISKO")).toString(), QStringLiteral("Jan Kowalski, Anna Nowak"))
            << row;
    }
    // 25.00 + 14.00 + 40.00. Lines repeated for both users would give 158,00.
    EXPECT_EQ(g.FooterText(QStringLiteral("KWOTA")), QStringLiteral("79,00"));
}

// The per-warehouse value through the database's own valuation, one call
// per goods item and bound: what the one-set valuation of the report must
// give.
QString referenceBalanceSql()
{
    // B is one row with both bounds and the start of the stock history, 1900 when none is set. H
    // sums the history per goods and warehouse, once before the opening bound and once before the
    // closing one, without services. KEL_KOSZT_ZAKUPU then prices the quantities that are not
    // zero, and rounding comes after the sum over a warehouse.
    return QStringLiteral(
        "WITH B AS (SELECT CAST(:OD AS timestamp) AS OTW, CAST(:DO AS timestamp) AS ZAM, "
        "                  COALESCE((SELECT M.MAGAZYNSTART_DATA FROM MIRT M LIMIT 1), timestamp '1900-01-01') AS START), "
        "H AS (SELECT H.X_TOWAR, H.X_MAGAZYN, SUM(CASE WHEN H.DATA < B.OTW THEN H.ILOSC ELSE 0 END) AS ILOSC_OTW, "
        "             SUM(H.ILOSC) AS ILOSC_ZAM "
        "        FROM V_TOWARHIST_WDOC H CROSS JOIN B JOIN TOWAR T ON T.ID = H.X_TOWAR "
        "       WHERE T.ID > 0 AND COALESCE(T.B_USLUGA, 0) = 0 AND H.DATA >= B.START AND H.DATA < B.ZAM "
        "       GROUP BY H.X_TOWAR, H.X_MAGAZYN) "
        "SELECT M.NAZWA, "
        "       round(SUM(CASE WHEN H.ILOSC_OTW <> 0 THEN KEL_KOSZT_ZAKUPU(H.ILOSC_OTW, H.X_TOWAR, H.X_MAGAZYN, "
        "                 B.OTW) ELSE 0 END), 2)::text || ' ' || "
        "       round(SUM(CASE WHEN H.ILOSC_ZAM <> 0 THEN KEL_KOSZT_ZAKUPU(H.ILOSC_ZAM, H.X_TOWAR, H.X_MAGAZYN, "
        "                 B.ZAM) ELSE 0 END), 2)::text AS WARTOSCI "
        "  FROM H CROSS JOIN B JOIN MAGAZYN M ON M.ID = H.X_MAGAZYN "
        " WHERE H.ILOSC_OTW <> 0 OR H.ILOSC_ZAM <> 0 "
        " GROUP BY M.NAZWA ORDER BY M.NAZWA");
}

// Runs the report's statement and the reference statement over the same stock and compares them,
// then checks the result against numbers worked out by hand, since two valuations could agree and
// both be wrong.
TEST_F(WarehouseValue, TheOneSetValuationGivesWhatTheDatabasesValuationGivesItemByItem)
{
    const int w1 = md().warehouse(QStringLiteral("Wycena 1"));
    const int w2 = md().warehouse(QStringLiteral("Wycena 2"));
    const int a = md().goods({.name = QStringLiteral("Wycena A"), .symbol = QStringLiteral("WA")});
    const int b = md().goods({.name = QStringLiteral("Wycena B"), .symbol = QStringLiteral("WB")});
    // Makes a receipt document with a single line and returns the id of the line, not of the
    // document, because a cost row refers to the line it draws from.
    auto receipt = [&](int Warehouse, const char* Date, int Goods, const char* Qty, const char* Price) {
        const int pz = md().receipt({.warehouse = Warehouse, .date = QString::fromLatin1(Date)});
        return md().receiptLine(pz, Goods, QString::fromLatin1(Qty), QString::fromLatin1(Price));
    };
    // Its line id is kept for the cost row below, which uses up all 5 pieces of this receipt.
    const int first = receipt(w1, "2031-01-05 08:00", a, "5", "2.00");
    receipt(w1, "2031-02-01 08:00", a, "5", "3.00");
    // Two sources at one time stamp, and one inside the period.
    receipt(w1, "2031-02-20 08:00", a, "1", "7.00");
    // The same moment as the receipt above but another price, so the valuation has to take in
    // both: 1 x 7.00 and 2 x 1.50.
    receipt(w1, "2031-02-20 08:00", a, "2", "1.50");
    receipt(w1, "2031-03-10 08:00", a, "4", "5.00");
    // A receipt at the very opening bound belongs to the period, not to the
    // opening stock, nor to its price.
    receipt(w1, "2031-03-01 00:00", a, "1", "8.00");
    // An issue of 6 drawing 5 from the oldest receipt and 1 from the next.
    const int wz = md().issue({.warehouse = w1, .date = QStringLiteral("2031-02-15 10:00")});
    // 13 pieces came in before the opening bound and 6 go out, which leaves 7 to be valued: 4 at
    // 3.00, 1 at 7.00 and 2 at 1.50.
    const int line = md().issueLine(wz, a, QStringLiteral("6"));
    exec(QStringLiteral("INSERT INTO KOSZT (X_WYD_X_TOWAR, WYD_TYP, X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, "
                        "CENAZAKUPU, KOSZT, DATA) VALUES (:L, 11, :T, 10, :P, 5, 2.00, 10.00, TIMESTAMP '2031-02-15 10:00')"),
         {line, a, first});
    // A stock-taking surplus, and a stock beyond every source (opening stock).
    const int iw = insertId(main(), QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN) VALUES (TIMESTAMP '2031-03-20 09:00', :M)"),
                            {w2});
    // Dated inside the period, so it adds 3 x 6.00 = 18.00 to the closing value of the second
    // warehouse and nothing to the opening one.
    exec(QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, CENANETTO) VALUES (:I, :T, 3, 6.00)"), {iw, a});
    receipt(w2, "2031-01-10 08:00", b, "2", "4.00");
    // Sets an opening stock of 10 that has no price of its own. Where the pair of goods and
    // warehouse has a row already, the conflict clause overwrites it, so the statement works in
    // both cases.
    exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, START_STAN, START_DATA) "
                        "VALUES (:T, :M, 10, DATE '2030-12-31') "
                        "ON CONFLICT (X_TOWAR, X_MAGAZYN) DO UPDATE SET START_STAN = 10, START_DATA = DATE '2030-12-31'"),
         {b, w2});

    // Both statements get the bounds from this one value, so a difference between them can't come
    // from the dates.
    const TReportPeriod period = HalfOpenPeriod(QDate(2031, 3, 1), QDate(2031, 3, 31));
    kel::db::Query reference(main(), referenceBalanceSql());
    reference.setParam(QStringLiteral("OD"), period.From);
    reference.setParam(QStringLiteral("DO"), period.Until);
    reference.open();
    QStringList expected;
    // The statement covers all warehouses, so the two of this test are picked by their name
    // prefix. The strings have the form "name opening closing", the same as those built from the
    // report below.
    for (bool more = reference.first(); more; more = reference.next())
        if (reference.field(0).asString().startsWith(QStringLiteral("Wycena")))
            expected << reference.field(0).asString() + QLatin1Char(' ') + reference.field(1).asString();

    kel::db::Query report(main(), WarehouseBalanceSql());
    report.setParam(QStringLiteral("OD"), period.From);
    report.setParam(QStringLiteral("DO"), period.Until);
    // The report takes the start of the stock history as a parameter, null here, while the
    // reference statement reads it from MIRT by itself.
    report.setParam(QStringLiteral("MAGAZYNSTART"), QVariant());
    report.open();
    QStringList seen;
    for (bool more = report.first(); more; more = report.next())
        if (report.field(QStringLiteral("MAGAZYN")).asString().startsWith(QStringLiteral("Wycena")))
            seen << QStringLiteral("%1 %2 %3").arg(report.field(QStringLiteral("MAGAZYN")).asString(),
                                                   report.field(QStringLiteral("WARTOSC_OTWARCIE")).asString(),
                                                   report.field(QStringLiteral("WARTOSC_ZAMKNIECIE")).asString());
    // Guards the two indexes below and also keeps two empty lists from passing as equal.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen, expected);
    // By hand: opening in 1 is 4x3.00 + 1x7.00 + 2x1.50 = 22.00, closing adds
    // 4x5.00 and the 1x8.00 received at the opening bound; in 2, 2x4.00 and
    // 10 more at 4.00.
    EXPECT_EQ(seen[0], QStringLiteral("Wycena 1 22.00 50.00"));
    // Opening is 12 pieces of the second goods at 4.00 = 48.00; closing adds the surplus of 18.00.
    EXPECT_EQ(seen[1], QStringLiteral("Wycena 2 48.00 66.00"));
}

// Goes through the launcher used by the menu instead of building the form directly, and cancels
// the first dialog: the report window must still be there, visible and empty.
TEST_F(WarehouseValue, TheMenuLauncherOpensTheReportBesideTheMainWindowWithItsOwnTaskbarButton)
{
    QWidget mainWindow;
    mainWindow.resize(1000, 700);
    SetMainForm(&mainWindow);
    // Queued before the launcher runs, so the period dialog is cancelled as soon as it comes up.
    dialogs.next(false);
    ShowRaportBilansMagazynForm(&mainWindow, false, 1);
    TRaportBilansMagazynForm* report = nullptr;
    // The launcher hands back no pointer, so the report is looked for among the children of the
    // main window until it has finished its first show.
    ASSERT_TRUE(waitFor([&] {
        report = mainWindow.findChild<TRaportBilansMagazynForm*>();
        return report && report->FirstShowDone();
    }));
    EXPECT_TRUE(report->isVisible());
    EXPECT_TRUE(report->OwnTaskbarWindow());
    EXPECT_TRUE(report->FitHeight());
    // The period dialog belongs to the main window here, not to the report that asks for it.
    EXPECT_EQ(dialogs.lastOwner, &mainWindow);
    EXPECT_TRUE(report->gridMagazyn->IsEmpty()) << "cancelled: nothing run";
    report->close();
    // Deleting the report takes it out of the children of mainWindow, so the window's own
    // destructor doesn't delete it a second time.
    delete report;
    // mainWindow is a local of this test, and the global pointer must not outlast it.
    SetMainForm(nullptr);
}

} // namespace

// The cash report against a company database: the listing, totals and
// balances as case tables, the desk-balance function against the report,
// the dialog's desk, the window's run, its text printout on the raw
// printer's file target and its template printout.

#include "core/Login.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Query.h"
#include "platform/rawprint/RAWPrinter.h"
#include "ui/print/ReportPreview.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportTemplate.h"
#include "reports/base/ReportGrid.h"
#include "reports/cash/CashReportQueries.h"
#include "reports/cash/CashReportText.h"
#include "reports/cash/RaportKasowy.h"
#include "reports/cash/RaportKasowyParam.h"
#include "tests/reports/base/PrintingReportFixture.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/MirtPrintDialog.h"
#include "tests/reports/rawtext/Golden.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kel::test;
using namespace kel::cash;
using kel::Decimal;

namespace {

// Text must be a well-formed number with a decimal point, as the parse result is dereferenced
// without a check.
Decimal dec(const char* Text) { return *Decimal::parse(QString::fromLatin1(Text)); }
// Two fixed decimals let the case tables compare plain strings such as "0.00".
QString text(const Decimal& Value) { return Value.toString(2); }

// The company's cash start as a test leaves it: put back afterwards.
struct CashStart {
    QVariant Date;
    QVariant Amount;
};

// Runs the report's queries without any window, on the connection that holds the open transaction.
// Documents, desks and the cash start written by a test therefore disappear with the ROLLBACK in
// TearDown.
class CashQueries : public RolledBackReportFixture {
protected:
    void SetUp() override
    {
        RolledBackReportFixture::SetUp();
        if (IsSkipped())
            return;
        // Only this test's documents: the rows of other tests are gone
        // with the rollback, the desk of every case is new.
        desk = value(QStringLiteral("INSERT INTO KASA (NAZWA, X_WALUTA) VALUES ('Kasa testowa', -1) RETURNING ID"))
                   .toInt();
        // Desk -1 is the home desk shared with other tests, so its documents are deleted instead
        // of a new desk being made. The rollback at the end brings them back.
        exec(QStringLiteral("DELETE FROM KP WHERE X_KASA = -1"));
        exec(QStringLiteral("DELETE FROM KW WHERE X_KASA = -1"));
    }
    // A null QVariant becomes SQL NULL, which the CAST leaves NULL: that is how a case gets no
    // start date or no start amount.
    void start(const QVariant& Date, const QVariant& Amount)
    {
        exec(QStringLiteral("UPDATE MIRT SET KASASTART_DATA = CAST(:D AS date), KASASTART_KWOTA = CAST(:K AS numeric)"),
             {Date, Amount});
    }
    // The amount travels as text and is cast to numeric in the database, so 7.25 or 999.00 never
    // passes through a floating point value.
    void kp(int Desk, const QString& At, const QString& Amount, const QString& Nr = QStringLiteral("1"))
    {
        exec(QStringLiteral("INSERT INTO KP (DATA, KWOTA, NR, IDX, X_KASA) VALUES (CAST(:D AS timestamp), "
                            "CAST(:K AS numeric), :N, 1, :X)"),
             {At, Amount, Nr, Desk});
    }
    void kw(int Desk, const QString& At, const QString& Amount)
    {
        exec(QStringLiteral("INSERT INTO KW (DATA, KWOTA, NR, IDX, X_KASA) VALUES (CAST(:D AS timestamp), "
                            "CAST(:K AS numeric), '1', 1, :X)"),
             {At, Amount, Desk});
    }
    // Counts the listing's rows and checks its numbering on the way: the listing is wrapped as a
    // subquery, and for n rows LP must start at 1 and end at n.
    int rows(int Desk, const TReportPeriod& Period)
    {
        kel::db::Query q(main(), QStringLiteral("SELECT COUNT(*) AS N, COALESCE(MIN(LP), 0) AS A, COALESCE(MAX(LP), 0) AS B "
                                                "FROM (") + ListingSql() + QStringLiteral(") T"));
        const QVariantMap p = ListingParams(Desk, Period);
        for (auto it = p.begin(); it != p.end(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        const int n = q.field(QStringLiteral("N")).asInteger();
        // An empty listing has no numbers to check; COALESCE has turned its NULL minimum and
        // maximum into 0.
        if (n > 0) {
            EXPECT_EQ(q.field(QStringLiteral("A")).asInteger(), 1);
            EXPECT_EQ(q.field(QStringLiteral("B")).asInteger(), n);
        }
        return n;
    }
    int desk = 0;
};

TEST_F(CashQueries, ListingTotalsAndBalancesFollowTheCashStartAndThePeriod)
{
    struct Doc {
        bool home;     // desk -1 or the test's own desk
        bool receipt;  // KP or KW
        const char* at;
        const char* amount;
    };
    // One line of the table is a cash start, the documents, the desk and days of the report, and
    // the expected figures. The closing balance has no column, because it is checked against the
    // other three.
    struct Case {
        const char* name;
        const char* startDate;  // nullptr: no cash start date
        const char* startAmount;
        bool home;  // the report's desk
        std::vector<Doc> docs;
        QDate from, to;
        int rows;
        const char* in;
        const char* out;
        const char* opening;
    };
    const QDate d1(2031, 3, 1), d31(2031, 3, 31);
    const std::vector<Case> cases = {
        {"no documents: empty, closing = opening = 0.00", "2031-01-01", "500.00", false, {}, d1, d31, 0, "0.00", "0.00",
         "0.00"},
        {"no documents on the home desk: opening = the start amount", "2031-01-01", "500.00", true, {}, d1, d31, 0,
         "0.00", "0.00", "500.00"},
        {"home desk without a start amount: 0.00", "2031-01-01", nullptr, true, {}, d1, d31, 0, "0.00", "0.00",
         "0.00"},
        {"a receipt exactly at the cash start is not counted, one later that day is",
         "2031-03-01",
         "0.00",
         false,
         {{false, true, "2031-03-01 00:00:00", "70.00"}, {false, true, "2031-03-01 08:15:00", "30.00"}},
         d1,
         d31,
         1,
         "30.00",
         "0.00",
         "0.00"},
        {"a receipt at 15:00 on the last day counts, one at midnight after does not",
         "2031-01-01",
         "0.00",
         false,
         {{false, true, "2031-03-31 15:00:00", "12.50"}, {false, true, "2031-04-01 00:00:00", "99.00"}},
         d1,
         d31,
         1,
         "12.50",
         "0.00",
         "0.00"},
        {"earlier documents make the opening; only the home desk adds the start amount",
         "2031-01-01",
         "500.00",
         false,
         {{false, true, "2031-02-10 10:00:00", "200.00"},
          {false, false, "2031-02-28 23:59:59.999", "50.00"},
          {false, true, "2031-03-05 09:00:00", "40.00"},
          {false, false, "2031-03-06 09:00:00", "15.00"},
          {true, true, "2031-02-10 10:00:00", "1000.00"}},
         d1,
         d31,
         2,
         "40.00",
         "15.00",
         "150.00"},
        {"the home desk: start amount plus its earlier documents",
         "2031-01-01",
         "500.00",
         true,
         {{true, true, "2031-02-10 10:00:00", "200.00"},
          {true, false, "2031-03-02 10:00:00", "20.00"},
          {false, true, "2031-02-10 10:00:00", "1000.00"}},
         d1,
         d31,
         1,
         "0.00",
         "20.00",
         "700.00"},
        {"documents before the cash start never count", "2031-02-15", "100.00", true,
         {{true, true, "2031-02-01 10:00:00", "300.00"}, {true, true, "2031-02-20 10:00:00", "5.00"}}, d1, d31, 0,
         "0.00", "0.00", "105.00"},
        {"without a cash start date every document counts", nullptr, nullptr, false,
         {{false, true, "2001-02-01 10:00:00", "300.00"}, {false, true, "2031-03-20 10:00:00", "5.00"}}, d1, d31, 1,
         "5.00", "0.00", "300.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The savepoint sets the cases apart inside the one transaction: the rollback at the end
        // of the loop body removes the documents and the cash start, so the next case begins with
        // an empty desk again.
        exec(QStringLiteral("SAVEPOINT c"));
        start(c.startDate ? QVariant(QString::fromLatin1(c.startDate)) : QVariant(),
              c.startAmount ? QVariant(QString::fromLatin1(c.startAmount)) : QVariant());
        for (const Doc& d : c.docs) {
            if (d.receipt)
                kp(d.home ? -1 : desk, QString::fromLatin1(d.at), QString::fromLatin1(d.amount));
            else
                kw(d.home ? -1 : desk, QString::fromLatin1(d.at), QString::fromLatin1(d.amount));
        }
        const int reportDesk = c.home ? -1 : desk;
        // False means that the two dates count; with true the period covers everything and the
        // dates are left empty.
        const TReportPeriod period = CashReportPeriod(false, c.from, c.to);
        EXPECT_EQ(rows(reportDesk, period), c.rows);
        const TCashReportData data = ReadCashReport(main(), reportDesk, period);
        EXPECT_EQ(text(data.Totals.Przychod), QLatin1String(c.in));
        EXPECT_EQ(text(data.Totals.Rozchod), QLatin1String(c.out));
        // Opening is the sum of the documents after the cash start and before the period, and the
        // start amount is added for the home desk only. The test's own desk gets 200.00 - 50.00 =
        // 150.00 without the 500.00, while the home desk gets 500.00 + 200.00 = 700.00.
        EXPECT_EQ(text(data.Opening), QLatin1String(c.opening));
        // The closing balance is worked out from the same data, for example 150.00 + 40.00 - 15.00
        // = 175.00 in the case of the earlier documents.
        EXPECT_EQ(data.Closing(), data.Opening + data.Totals.Przychod - data.Totals.Rozchod);
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT c"));
    }
}

// Two ways to a balance must agree: DeskBalance is asked for the balance up to a moment, while the
// report adds opening and totals of a period. The test compares them for three desks over five
// periods, with documents placed right on the borders.
TEST_F(CashQueries, TheDeskBalanceFunctionEqualsTheReportsClosingBalance)
{
    const int other = value(QStringLiteral("INSERT INTO KASA (NAZWA, X_WALUTA) VALUES ('Kasa EUR', -1) RETURNING ID"))
                          .toInt();
    start(QStringLiteral("2031-01-10"), QStringLiteral("250.00"));
    kp(-1, QStringLiteral("2031-01-10 00:00:00"), QStringLiteral("999.00"));  // at the start: never counts
    kp(-1, QStringLiteral("2031-01-15 12:00:00"), QStringLiteral("100.00"));
    // Midnight on 1 February belongs to February, so the home desk closes January with 250.00 +
    // 100.00 = 350.00 and February with 350.00 - 30.00 + 7.25 = 327.25.
    kw(-1, QStringLiteral("2031-02-01 00:00:00"), QStringLiteral("30.00"));
    kp(-1, QStringLiteral("2031-02-28 23:59:59.999"), QStringLiteral("7.25"));
    kp(desk, QStringLiteral("2031-01-20 08:00:00"), QStringLiteral("60.00"));
    // Midnight on 1 March is the excluded end of the February period, so this payment first counts
    // in March.
    kw(desk, QStringLiteral("2031-03-01 00:00:00"), QStringLiteral("80.00"));
    kp(other, QStringLiteral("2031-02-14 14:00:00"), QStringLiteral("1.00"));
    // Besides whole months there is a single day, 28 February, a range far past the last document,
    // and a year that lies before the cash start.
    const std::vector<std::pair<QDate, QDate>> periods = {
        {QDate(2031, 1, 1), QDate(2031, 1, 31)}, {QDate(2031, 2, 1), QDate(2031, 2, 28)},
        {QDate(2031, 2, 28), QDate(2031, 2, 28)}, {QDate(2031, 3, 1), QDate(2031, 12, 31)},
        {QDate(2030, 1, 1), QDate(2030, 12, 31)}};
    for (int d : {-1, desk, other})
        for (const auto& [from, to] : periods) {
            SCOPED_TRACE(QStringLiteral("desk %1, %2..%3").arg(d).arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate))
                             .toStdString());
            const TReportPeriod period = CashReportPeriod(false, from, to);
            const TCashReportData data = ReadCashReport(main(), d, period);
            // The function gets period.Until, the exclusive end, and not the last day; passing the
            // day itself would lose the documents written during it.
            EXPECT_EQ(DeskBalance(main(), d, period.Until), data.Closing());
        }
    // The whole period ends after every document.
    EXPECT_EQ(text(ReadCashReport(main(), -1, CashReportPeriod(true, {}, {})).Closing()), QStringLiteral("327.25"));
    // 60.00 - 80.00 = -20.00: a desk may go below zero, and it gets nothing of the home desk's
    // 250.00.
    EXPECT_EQ(text(ReadCashReport(main(), desk, CashReportPeriod(true, {}, {})).Closing()), QStringLiteral("-20.00"));
}

// ---- the text printout

TEST(CashReportText, TheGoldenPrintoutHasTwoDigitNumbersRightAlignedAndLinesCutTo122)
{
    TCashText t;
    t.Title = QStringLiteral("RAPORT KASOWY - ZESTAWIENIA\r\nza okres od 2031-03-01 do 2031-03-31\r\ndla kasy „Kasa główna”");
    // Eleven rows give numbers of one and of two digits, and the eleventh has number, title and
    // name too long for their columns, so that cutting is tried as well.
    for (int i = 1; i <= 11; ++i) {
        TCashTextRow row;
        row.Lp = i;
        row.Data = QStringLiteral("2031-03-%1").arg(i, 2, 10, QLatin1Char('0'));
        row.Numer = i == 11 ? QStringLiteral("KP/000011/2031/bardzo-długi") : QStringLiteral("KP/%1/2031").arg(i);
        row.Tytulem = i == 11 ? QStringLiteral("Zapłata za fakturę FS/11/2031 i jeszcze trochę tekstu") : QStringLiteral("Wpłata");
        row.Nazwa = i == 11 ? QStringLiteral("Przedsiębiorstwo Handlowo-Usługowe „Żółw” Sp. z o.o.") : QStringLiteral("Łódź Sp. j.");
        // Odd rows are receipts and even rows payments. That makes 6 x 1234.50 = 7407.00 and 5 x
        // 12.00 = 60.00, the totals set below; the composer receives the totals ready-made.
        row.Przychod = i % 2 ? dec("1234.50") : dec("0");
        row.Rozchod = i % 2 ? dec("0") : dec("12.00");
        t.Rows.append(row);
    }
    t.Przychod = dec("7407.00");
    t.Rozchod = dec("60.00");
    t.Opening = dec("1500.00");
    // The closing balance is handed over as formatted text, unlike the opening one, and fits the
    // rest: 1500.00 + 7407.00 - 60.00 = 8847.00.
    t.Closing = QStringLiteral("8 847,00");
    const QStringList lines = ComposeCashReportText(t);
    // The columns: LP right-aligned in 4 after the bar, cut fields.
    const QString ten = lines.at(15);
    EXPECT_TRUE(ten.mid(3).startsWith(QStringLiteral("|  10|2031-03-10|KP/10/2031"))) << ten.toStdString();
    for (const QString& line : lines.mid(6, 11))
        EXPECT_EQ(line.size(), 3 + 122) << line.toStdString();
    // The underline is as long as the whole title string, line breaks included, and not as long as
    // its first line.
    EXPECT_EQ(lines.at(1), QString(10, QLatin1Char(' ')) + QString(t.Title.size(), QLatin1Char('-')));
    EXPECT_TRUE(lines.at(16).contains(QStringLiteral("|KP/000011/2031/bardz|Zapłata za fakturę FS/11/2031 |")));
    ExpectGolden(QStringLiteral("raport_kasowy.prn"), QStringLiteral("Raport kasowy - ZESTAWIENIA"), lines);
}

// ---- the dialog and the window

class CashReportWindow : public PrintingReportFixture {
protected:
    // The documents are written outside a transaction, because a report window reads them over a
    // connection of its own. They are not rolled back, so a new desk for each test keeps the
    // documents of earlier tests out of its figures.
    void SetUp() override
    {
        PrintingReportFixture::SetUp();
        if (IsSkipped())
            return;
        deskName = QStringLiteral("Kasa „Sklep” %1").arg(++counter);
        desk = value(QStringLiteral("INSERT INTO KASA (NAZWA, X_WALUTA) VALUES (:N, -1) RETURNING ID"), {deskName}).toInt();
        firma = md().customer({.name = QStringLiteral("Żabka Sp. z o.o.")});
    }
    void TearDown() override
    {
        // The list holds QPointers, so a window that was closed and destroyed during the test is
        // null here and deleting it does nothing. The windows go before the base class cleans up.
        for (TRaportKasowyForm* w : windows)
            delete w;
        PrintingReportFixture::TearDown();
    }
    // Called from ReportFixture::SetUp, this takes the place of the base dialog's registration, so
    // that the opened dialog can be treated as a TRaportKasowyParamForm.
    void registerWindows() override { RegisterCashReportWindows(); }

    void kp(const QString& At, const QString& Amount, const QString& Tytulem = QStringLiteral("Wpłata"))
    {
        exec(QStringLiteral("INSERT INTO KP (DATA, KWOTA, NR, IDX, X_KASA, X_FIRMA, TYTULEM) VALUES "
                            "(CAST(:D AS timestamp), CAST(:K AS numeric), 'kp', 1, :X, :F, :T)"),
             {At, Amount, desk, firma, Tytulem});
    }
    // Opens the report, answering its dialog with the desk and the days.
    TRaportKasowyForm* open(const QDate& From, const QDate& To, bool Ok = true)
    {
        // Queued before the document is opened, as the dialog appears during that call. The lambda
        // may refer to the arguments because they are alive until open returns.
        dialogs.next(Ok, [&](TReportParamDialog& d) {
            choosePeriod(d, From, To);
            static_cast<TRaportKasowyParamForm&>(d).SetKasaId(desk);
        });
        // Other reports may be open already, so success is read from the growth of the list: an
        // unchanged count means that the dialog was cancelled, and otherwise the last item is the
        // new window.
        const int before = MirtDocumentList().Count();
        // Each call passes a connection from OpenTransactionConnection; the test with two
        // workstations relies on the two windows not sharing one.
        OpenDocumentEx({.WindowType = dwtRaportKasowy, .Connection = OpenTransactionConnection(nullptr, true)});
        processEvents(20);
        if (MirtDocumentList().Count() == before)
            return nullptr;
        auto* w = static_cast<TRaportKasowyForm*>(MirtDocumentList().Item(MirtDocumentList().Count() - 1)->Form.data());
        if (w)
            windows.push_back(w);
        return w;
    }
    static inline int counter = 0;
    int desk = 0;
    int firma = 0;
    QString deskName;
    std::vector<QPointer<TRaportKasowyForm>> windows;
};

TEST_F(CashReportWindow, TheRegistersMenuOpensTheReport)
{
    // OpenRejestrKasowy reaches the window through the installed opener, so this has to come
    // first.
    InstallDocumentOpener();
    dialogs.next(true, [&](TReportParamDialog& d) { static_cast<TRaportKasowyParamForm&>(d).SetKasaId(desk); });
    const int before = MirtDocumentList().Count();
    OpenRejestrKasowy(nullptr);
    processEvents(20);
    ASSERT_EQ(MirtDocumentList().Count(), before + 1);
    // The checked cast also confirms the type of window the menu opened; open() uses a static cast
    // and takes the type for granted.
    auto* w = qobject_cast<TRaportKasowyForm*>(MirtDocumentList().Item(before)->Form.data());
    ASSERT_NE(w, nullptr);
    windows.push_back(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->KasaId, desk);
    // Progress messages are part of a normal run; a message of another kind fails the test with
    // its text.
    for (const auto& m : recorder().messages())
        if (m.kind() != kel::ui::DialogKind::Progress)
            ADD_FAILURE() << m.text().toStdString();
}

TEST_F(CashReportWindow, CancelledDialogShowsNoWindow)
{
    EXPECT_EQ(open(QDate(2032, 1, 1), QDate(2032, 1, 31), false), nullptr);
    EXPECT_EQ(dialogs.seen, 1);
}

TEST_F(CashReportWindow, ARunListsCaptionsBalancesAndAudits)
{
    kp(QStringLiteral("2032-01-05 10:00"), QStringLiteral("100.00"));
    // At 15:00 on the last day, this receipt would be lost if the period ended at the start of 31
    // January. With it the sum is 100.00 + 20.50 = 120.50.
    kp(QStringLiteral("2032-01-31 15:00"), QStringLiteral("20.50"));
    TRaportKasowyForm* w = open(QDate(2032, 1, 1), QDate(2032, 1, 31));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Raport kasowy - ZESTAWIENIA"));
    EXPECT_EQ(w->lblPoziom->text(),
              QStringLiteral("Raport kasowy - ZESTAWIENIA za okres od 2032-01-01 do 2032-01-31 dla kasy „%1”").arg(deskName));
    ASSERT_EQ(w->Grid->RowCount(), 2);
    EXPECT_EQ(w->Grid->Value(0, QStringLiteral("LP")).toInt(), 1);
    EXPECT_EQ(w->Grid->Value(0, QStringLiteral("NAZWA")).toString(), QStringLiteral("Żabka Sp. z o.o."));
    // The footer sums carry the currency, as the balances below them do.
    EXPECT_EQ(w->Grid->FooterText(QStringLiteral("PRZYCHOD")), QStringLiteral("120,50 zł"));
    EXPECT_EQ(w->Grid->FooterText(QStringLiteral("ROZCHOD")), QStringLiteral("0,00 zł"));
    // This desk is not the home desk, so its opening balance is zero whatever the company's start
    // amount is.
    EXPECT_EQ(w->lblStanPoprzedni->text(), QStringLiteral("0,00 zł"));
    EXPECT_EQ(w->lblStanObecny->text(), QStringLiteral("120,50 zł"));
    EXPECT_TRUE(w->actDrukuj->isEnabled());
    EXPECT_TRUE(w->actEksport->isEnabled());
    EXPECT_EQ(lastAudit(), QStringLiteral("Raport kasowy - ZESTAWIENIA [2032-01-01 - 2032-01-31]"));
    grabToPng(w, QStringLiteral("raport_kasowy"));

    // Run again over an empty month: nothing to print or export; the
    // closing balance is the opening one.
    dialogs.next(true, [&](TReportParamDialog& d) { choosePeriod(d, QDate(2032, 2, 1), QDate(2032, 2, 29)); });
    // The callback sets nothing but the period, so the desk must stay the one chosen earlier.
    // January's 120,50 then becomes both the opening and the closing balance of the empty
    // February.
    EXPECT_TRUE(w->AskAndRun(w));
    EXPECT_EQ(dialogs.lastOwner, w);
    EXPECT_EQ(w->Grid->RowCount(), 0);
    EXPECT_FALSE(w->actDrukuj->isEnabled());
    EXPECT_FALSE(w->actEksport->isEnabled());
    EXPECT_EQ(w->lblStanPoprzedni->text(), QStringLiteral("120,50 zł"));
    EXPECT_EQ(w->lblStanObecny->text(), QStringLiteral("120,50 zł"));
    for (const auto& m : recorder().messages())
        if (m.kind() != kel::ui::DialogKind::Progress)
            ADD_FAILURE() << m.text().toStdString();
}

TEST_F(CashReportWindow, TwoRunsAndTwoWorkstationsNumberFromOne)
{
    for (int i = 0; i < 3; ++i)
        kp(QStringLiteral("2032-03-0%1 10:00").arg(i + 1), QStringLiteral("1.00"));
    TRaportKasowyForm* a = open(QDate(2032, 3, 1), QDate(2032, 3, 31));
    TRaportKasowyForm* b = open(QDate(2032, 3, 1), QDate(2032, 3, 31));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Separate connections stand for two workstations. Window a then runs a second time, and the
    // rows in both windows must still be numbered 1 to 3 and not carry on from an earlier run.
    ASSERT_NE(&a->QueryConnection(), &b->QueryConnection());
    ASSERT_TRUE(a->Run());
    for (TRaportKasowyForm* w : {a, b}) {
        ASSERT_EQ(w->Grid->RowCount(), 3);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(w->Grid->Value(r, QStringLiteral("LP")).toInt(), r + 1);
    }
}

TEST_F(CashReportWindow, WithRawPrintingThePrintGoesToTheRawPrinterAndThePreviewStaysATemplate)
{
    QTemporaryDir dir;
    DM->RAWPrinter->SetSpooler(std::make_unique<kel::rawprint::FileSpooler>(dir.filePath(QStringLiteral("raw.prn")),
                                                                            QStringLiteral("igla-plik")));
    // The printer owns the spooler; this pointer is only borrowed, to look at the jobs, and holds
    // until TearDown sets another spooler.
    auto* file = static_cast<kel::rawprint::FileSpooler*>(DM->RAWPrinter->CurrentSpooler());
    kp(QStringLiteral("2032-04-02 10:00"), QStringLiteral("10.00"));
    TRaportKasowyForm* w = open(QDate(2032, 4, 1), QDate(2032, 4, 30));
    ASSERT_NE(w, nullptr);
    // Switched on after the window is open, so the printout is chosen when the action is
    // triggered. TearDown switches it off again.
    MirtValues.DIGLA = true;

    // With the preview ticked the pages go to the fixture's hook, which counts them, and no job
    // may reach the raw printer even though raw printing is on.
    w->actPodglad->setChecked(true);
    w->actDrukuj->trigger();
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(file->Jobs().empty());

    w->actPodglad->setChecked(false);
    w->actDrukuj->trigger();
    EXPECT_EQ(previews, 1);
    // ASSERT, because front() below needs a job to be there. Previews staying at 1 shows that the
    // print took the raw path alone.
    ASSERT_EQ(file->Jobs().size(), 1u);
    EXPECT_EQ(file->Jobs().front().Bytes,
              PrintedBytes(w->windowTitle(), ComposeCashReportText(w->TextReport())));
    EXPECT_TRUE(file->Jobs().front().Bytes.contains(QByteArray("|   1|2032-04-02|")));
    for (const auto& m : recorder().messages())
        if (m.kind() != kel::ui::DialogKind::Progress)
            ADD_FAILURE() << m.text().toStdString();
}

TEST_F(CashReportWindow, TheTemplatePrintoutShowsTheTitleAndBothBalances)
{
    // Dated 1 May, before the report's first day of 10 May, so this payment appears only in the
    // opening balance: -5.00, and then -5.00 + 1234.50 = 1229.50 at the close.
    exec(QStringLiteral("INSERT INTO KW (DATA, KWOTA, NR, IDX, X_KASA) VALUES ('2032-05-01 09:00', 5.00, 'kw', 1, :X)"),
         {desk});
    kp(QStringLiteral("2032-05-20 10:00"), QStringLiteral("1234.50"), QStringLiteral("Zapłata za towar"));
    TRaportKasowyForm* w = open(QDate(2032, 5, 10), QDate(2032, 5, 31));
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("raport.pdf"));
    // The fixture has set the shared printer to PDF; with a file name it counts as chosen, and
    // printing asks nothing.
    kel::report::ReportPrinter().setOutputFileName(pdf);
    w->actDrukuj->trigger();
    ASSERT_TRUE(QFile::exists(pdf)) << (recorder().count() ? recorder().last().text().toStdString() : std::string());
    QProcess p;
    // The text is read back with the external program pdftotext, where the last "-" sends the
    // result to standard output. If the program cannot be started, waitForFinished returns false
    // and the test fails.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("RAPORT KASOWY - ZESTAWIENIA"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("dla kasy „%1”").arg(deskName))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Stan kasy poprzedni: -5,00 zł"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Stan kasy obecny: 1 229,50 zł"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Zapłata za towar"))) << out.toStdString();
}

// With no printer chosen (and none on the computer, where Qt falls back to
// a PDF output without a file) "Drukuj" opens the print dialog, after
// saying that no printer is set up, instead of failing on printer "".
TEST_F(CashReportWindow, PrintingWithNoPrinterChosenOpensThePrintDialog)
{
    kp(QStringLiteral("2032-06-02 10:00"), QStringLiteral("10.00"), QStringLiteral("Wpłata"));
    TRaportKasowyForm* w = open(QDate(2032, 6, 1), QDate(2032, 6, 30));
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("wybrany.pdf"));
    // PDF output without a file name is the state that counts as no printer chosen, and the empty
    // choice from the provider below keeps one from being filled in.
    kel::report::ReportPrinter().setOutputFileName({});
    SetPrinterProvider([] { return TPrinterChoice{}; });
    // This counter hides the fixture's member of the same name from here on; it counts print
    // dialogs, not parameter dialogs.
    int dialogs = 0;
    // Plays a user who picks a PDF file and confirms: it sets up the printer it is given, leaves
    // the chosen name empty and returns true. The version further down returns false, which means
    // Cancel.
    SetSystemPrintDialog([&](QPrinter& printer, QWidget*, QString& chosen) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        chosen.clear();
        return true;
    });
    recorder().clear();
    w->actDrukuj->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(QFile::exists(pdf));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), NoPrinterSetUpMessage());

    // Cancelled: nothing printed and no error either.
    kel::report::ReportPrinter().setOutputFileName({});
    SetSystemPrintDialog([&](QPrinter&, QWidget*, QString&) { ++dialogs; return false; });
    recorder().clear();
    w->actDrukuj->trigger();
    EXPECT_EQ(dialogs, 2);
    for (const auto& m : recorder().messages())
        EXPECT_NE(m.kind(), kel::ui::DialogKind::Error) << m.text().toStdString();

    // A printer (here a file) already chosen prints without the dialog.
    kel::report::ReportPrinter().setOutputFileName(pdf);
    // The file of the first print is removed, so that finding it again proves that this print
    // wrote it.
    QFile::remove(pdf);
    w->actDrukuj->trigger();
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(QFile::exists(pdf));
    // Both hooks outlive the test unless they are taken out, and the dialog hook refers to locals
    // of this body.
    SetSystemPrintDialog({});
    SetPrinterProvider({});
}

TEST_F(CashReportWindow, TheDialogFallsBackToTheHomeDeskAndNeedsADesk)
{
    // Inserting a desk and deleting it again yields an id that no listed desk has.
    const int gone = value(QStringLiteral("INSERT INTO KASA (NAZWA, X_WALUTA) VALUES ('Usunięta', -1) RETURNING ID")).toInt();
    exec(QStringLiteral("DELETE FROM KASA WHERE ID = :I"), {gone});
    struct Case {
        const char* name;
        int stored;
        int expected;
    };
    for (const Case& c : {Case{"a deleted desk gives the home desk", gone, -1}, Case{"a listed desk stays", desk, desk},
                          Case{"never stored: the home desk", 0, -1}}) {
        SCOPED_TRACE(c.name);
        TRaportKasowyParamForm d(nullptr);
        // The key is asked from the dialog itself, so the setting is written after the dialog is
        // made and before it is filled and shown. A stored value of 0 stands for no setting, and
        // the whole key is deleted.
        if (c.stored)
            WriteRegInt(d.RegistryKey(), QStringLiteral("WALUTA_ID"), c.stored);
        else
            DeleteRegKey(d.RegistryKey());
        d.SetValues(QStringLiteral("Raport kasowy"), {});
        d.show();
        processEvents(10);
        EXPECT_EQ(d.KasaId(), c.expected);
        EXPECT_TRUE(d.btnOK->isEnabled());
        if (c.expected == -1)
            grabToPng(&d, QStringLiteral("raport_kasowy_param"));
        // Without a selected entry KasaId gives 0 and the run is blocked, so a report cannot start
        // without a desk.
        d.edtKasa->setCurrentIndex(-1);
        EXPECT_EQ(d.KasaId(), 0);
        EXPECT_FALSE(d.btnOK->isEnabled());
        d.close();
    }
    // The desks come by name whatever its letter case: a plain order would
    // put "Bzura" before "azyl" and "cis".
    exec(QStringLiteral("DELETE FROM KASA WHERE NAZWA IN ('cis', 'Bzura', 'azyl')"));
    for (const char* name : {"cis", "Bzura", "azyl"})
        exec(QStringLiteral("INSERT INTO KASA (NAZWA, X_WALUTA) VALUES (:N, -1)"), {QString::fromLatin1(name)});
    // Made after the inserts, so that its list contains the three new desks.
    TRaportKasowyParamForm d(nullptr);
    d.SetValues(QStringLiteral("Raport kasowy"), {});
    QStringList names;
    // Other desks are in the list too; picking out the three names in the order of the combo
    // leaves just their relative order to compare.
    for (int i = 0; i < d.edtKasa->count(); ++i)
        if (QStringList{QStringLiteral("cis"), QStringLiteral("Bzura"), QStringLiteral("azyl")}.contains(d.edtKasa->itemText(i)))
            names << d.edtKasa->itemText(i);
    EXPECT_EQ(names, (QStringList{QStringLiteral("azyl"), QStringLiteral("Bzura"), QStringLiteral("cis")}));
}

} // namespace

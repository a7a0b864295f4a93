// The internal issues report: its statements over issues written in a
// rolled-back transaction, then the window as a user meets it, with its
// dialog, its detail list and the write-off printout.

#include "documents/base/DocumentKinds.h"
#include "reports/internal_issues/InternalIssuesQueries.h"
#include "reports/internal_issues/RaportWT.h"
#include "reports/internal_issues/RaportWTDetail.h"
#include "reports/internal_issues/RaportWTParam.h"
#include "reports/output/MirtReports.h"
#include "tests/reports/turnover/TurnoverFixture.h"
#include "tests/support/RecordingOpener.h"
#include "tests/ui/framework/FormsFixture.h"

#include "core/MirtSettings.h"
#include "ui/ScreenPlacement.h"
#include "ui/print/MirtPrintDialog.h"

#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace kel::test;
using kel::internal_issues::TInternalIssuesFilter;

namespace {

// Hammers broken and expired on write-offs in March 2031, a screw without a
// list price, and what the report must leave out: a sales issue and a
// write-off of April.
class InternalIssues : public TurnoverFixture {
protected:
    // The registry key is cleared on top of the base setup because the parameter dialog keeps its
    // last issue type there. A type left by an earlier test would otherwise be preselected in the
    // first dialog of this one.
    void SetUp() override
    {
        TurnoverFixture::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be asked
        // for here before anything else runs.
        if (IsSkipped())
            return;
        DeleteRegKey(key());
    }
    void registerWindows() override { RegisterInternalIssuesReportWindows(); }
    static QString key() { return QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\RaportWTParamForm"); }

    // Returns the new type's ID, which serves both as the line's X_TYPROZCHODU and as the filter
    // value.
    int issueType(const QString& Name)
    {
        return value(QStringLiteral("INSERT INTO TYPROZCHODU (NAZWA) VALUES (:N) RETURNING ID"), {Name}).toInt();
    }
    // A write-off (an issue of type 1) of one line; Type 0 leaves the line without one.
    int writeOff(int Customer, int Goods, const QString& Qty, int Type, const QString& Date)
    {
        // The counter gives each write-off of a test its own number, L1, L2 and so on. Subtype 1
        // is what makes the issue a write-off for the report; the sales issue in fixture() is
        // written without it.
        const int wz = md().issue({.warehouse = warehouse, .date = Date, .number = QStringLiteral("L%1").arg(++m_issues),
                                   .customer = Customer, .subtype = 1});
        const int line = md().issueLine(wz, Goods, Qty);
        // With Type 0 the column is not touched, and the report is expected to give such a line
        // back with a null type, not with 0.
        if (Type)
            exec(QStringLiteral("UPDATE WZ_X_TOWAR SET X_TYPROZCHODU = :T WHERE ID = :I"), {Type, line});
        return wz;
    }
    // The quantities are chosen so that a wrong grouping or a wrong bound shows in the sums.
    // Zielony's two broken hammer lines, 2 and 1.5, must merge to 3.5, and 3.5 × 4.25 = 14.875 is
    // shown as 14.88. The 50 and the 100 are large, so either would stand out at once if it
    // slipped in.
    void fixture()
    {
        green = md().customer({.name = QStringLiteral("Zielony Sklep Sp. z o.o."), .shortName = QStringLiteral("Zielony")});
        blue = md().customer({.name = QStringLiteral("Niebieski Hurt"), .shortName = QStringLiteral("Niebieski")});
        broken = issueType(QStringLiteral("Uszkodzenie"));
        expired = issueType(QStringLiteral("Przeterminowanie"));
        hammer = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("M1"),
                             .purchasePrice = QStringLiteral("4.25")});
        // No purchase price is given, so the screw's rows must appear with price 0 and value 0.00
        // and must not be dropped.
        screw = md().goods({.name = QStringLiteral("Śruba"), .symbol = QStringLiteral("S1")});
        // Midnight of 1 March is the first moment of the period, so this line proves that the
        // lower bound is inclusive. Its ID is kept because the detail and the opened document are
        // compared with it.
        first = writeOff(green, hammer, QStringLiteral("2"), broken, QStringLiteral("2031-03-01 00:00"));
        writeOff(green, hammer, QStringLiteral("1.5"), broken, QStringLiteral("2031-03-20 10:00"));
        writeOff(blue, hammer, QStringLiteral("3"), broken, QStringLiteral("2031-03-05 10:00"));
        // One second before the month ends: the last day must count in full, although the filter
        // names it by its midnight.
        writeOff(green, hammer, QStringLiteral("1"), expired, QStringLiteral("2031-03-31 23:59:59"));
        // Neither customer nor type: a query that joined either of them strictly would lose this
        // line.
        writeOff(0, screw, QStringLiteral("7"), 0, QStringLiteral("2031-03-10 10:00"));
        writeOff(green, screw, QStringLiteral("1"), broken, QStringLiteral("2031-03-11 10:00"));
        // Midnight of 1 April is the first moment outside the period. If the upper bound were
        // inclusive, Zielony's broken hammers would read 103.5 instead of 3.5.
        writeOff(green, hammer, QStringLiteral("100"), broken, QStringLiteral("2031-04-01 00:00"));
        // The sales issue shares month, customer, goods and issue type with the write-offs, so the
        // subtype is the one thing that can keep its 50 hammers out.
        const int sold = md().issue({.warehouse = warehouse, .date = QStringLiteral("2031-03-15 10:00"),
                                     .number = QStringLiteral("W1"), .customer = green});
        exec(QStringLiteral("UPDATE WZ_X_TOWAR SET X_TYPROZCHODU = :T WHERE ID = :I"),
             {broken, md().issueLine(sold, hammer, QStringLiteral("50"))});
    }
    // 0 for Type or Customer means no restriction. The end is passed as 31 March 00:00, yet the
    // tests expect the line of 31 March 23:59:59 inside and that of 1 April 00:00 outside.
    static TInternalIssuesFilter march(int Type = 0, int Customer = 0)
    {
        return {HalfOpenPeriod(QDateTime(QDate(2031, 3, 1), QTime(0, 0)), QDateTime(QDate(2031, 3, 31), QTime(0, 0))),
                Type, Customer};
    }
    // Runs the report's own statement and parameters without the window, so that a wrong row can
    // be told from a wrong display.
    TTurnoverRows report(const TInternalIssuesFilter& F)
    {
        return rows(kel::internal_issues::ReportSql(), kel::internal_issues::ReportParams(F));
    }
    TTurnoverRows detailOf(int Goods, const TInternalIssuesFilter& F)
    {
        return rows(kel::internal_issues::DetailSql(), kel::internal_issues::DetailParams(Goods, F));
    }
    // "TOWAR/KONTRAHENT/TYP_ROZCHODU: ILOSC × CENA = WARTOSC" per row.
    static QStringList lines(const TTurnoverRows& Rows)
    {
        // Values are compared as the text the database returns, so the scale is checked too: a
        // missing price reads "0", while the value computed from it reads "0.00".
        QStringList out;
        for (const QVariantMap& r : Rows)
            out << QStringLiteral("%1/%2/%3: %4 × %5 = %6")
                       .arg(r.value(QStringLiteral("towar")).toString(), r.value(QStringLiteral("kontrahent")).toString(),
                            r.value(QStringLiteral("typ_rozchodu")).toString(), r.value(QStringLiteral("ilosc")).toString(),
                            r.value(QStringLiteral("cena")).toString(), r.value(QStringLiteral("wartosc")).toString());
        return out;
    }

    // Shows the report and answers its first dialog for March 2031.
    void run(TRaportWTForm& R, int Type = 0, int Customer = 0)
    {
        // The answer has to be queued before show(), because the first showing of the report opens
        // the dialog. Type and Customer are captured by value, as the handler runs later.
        dialogs.next(true, [Type, Customer](TReportParamDialog& d) {
            choosePeriod(d, QDate(2031, 3, 1), QDate(2031, 3, 31));
            d.SetLookupId(TRaportWTParamForm::IssueTypeValue(), Type);
            d.SetCustomerId(TRaportWTParamForm::CustomerValue(), Customer);
        });
        R.show();
        // A failed assertion here leaves run() but not the calling test, which then goes on with a
        // report that has not finished its first showing.
        ASSERT_TRUE(waitFor([&] { return R.FirstShowDone(); }));
    }
    int auditCount() { return value(QStringLiteral("SELECT COUNT(*) FROM KELLOG")).toInt(); }
    static QString pdfLines(const QString& File)
    {
        // The last argument "-" makes pdftotext write to standard output, and -layout keeps the
        // columns side by side as printed. If the tool cannot be started the result is an empty
        // string, and the text checks of the caller fail.
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), File, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static void noErrorShown()
    {
        // Progress windows are a normal part of printing and are passed over. Each other message
        // becomes a failure carrying its text, without stopping the test.
        for (const auto& m : recorder().messages())
            if (m.kind() != kel::ui::DialogKind::Progress)
                ADD_FAILURE() << m.text().toStdString();
    }

    // IDs filled by fixture(). Until then they are 0, which in a filter means all types or all
    // customers.
    int green = 0, blue = 0, broken = 0, expired = 0, hammer = 0, screw = 0, first = 0;

private:
    int m_issues = 0;
};

// The expected list fixes the order as well: goods first, then issue type, then customer, with the
// row without a type after the typed one of the same goods.
TEST_F(InternalIssues, EachGoodsCustomerAndIssueTypeIsOneRowAtTheListPurchasePrice)
{
    fixture();
    EXPECT_EQ(lines(report(march())),
              (QStringList{QStringLiteral("Młotek/Zielony/Przeterminowanie: 1.000 × 4.25 = 4.25"),
                           QStringLiteral("Młotek/Niebieski/Uszkodzenie: 3.000 × 4.25 = 12.75"),
                           QStringLiteral("Młotek/Zielony/Uszkodzenie: 3.500 × 4.25 = 14.88"),
                           QStringLiteral("Śruba/Zielony/Uszkodzenie: 1.000 × 0 = 0.00"),
                           QStringLiteral("Śruba//: 7.000 × 0 = 0.00")}))
        << "the half-open month, write-offs only, a line without a type or customer counted";
    // Both filters apply together: Niebieski's hammers, the expired hammer and the untyped screws
    // all fall away.
    EXPECT_EQ(lines(report(march(broken, green))),
              (QStringList{QStringLiteral("Młotek/Zielony/Uszkodzenie: 3.500 × 4.25 = 14.88"),
                           QStringLiteral("Śruba/Zielony/Uszkodzenie: 1.000 × 0 = 0.00")}));
    EXPECT_EQ(lines(report(march(0, blue))).size(), 1);
    const TTurnoverRows none = report(march());
    // Index 4 is the untyped screw row, the last of the five in the order checked above. Its type
    // and customer must stay null, since the window recognises such a row by the null.
    const QVariantMap loose = none.at(4);
    EXPECT_TRUE(loose.value(QStringLiteral("x_typrozchodu")).isNull());
    EXPECT_TRUE(loose.value(QStringLiteral("x_firma")).isNull());
    EXPECT_EQ(none.at(0).value(QStringLiteral("x_towar")).toInt(), hammer);
}

TEST_F(InternalIssues, TheDetailListsTheLinesOfTheRowsTypeOrOfEveryTypeByTheIssuesIndex)
{
    fixture();
    // Quantity and customer are enough to tell the fixture's lines apart, so each line is reduced
    // to "quantity@customer".
    const auto numbers = [](const TTurnoverRows& Rows) {
        QStringList out;
        for (const QVariantMap& r : Rows)
            out << r.value(QStringLiteral("ilosc")).toString() + QLatin1Char('@') + r.value(QStringLiteral("kontrahent")).toString();
        return out;
    };
    // The detail does not sum: the 3.500 of the report row comes back as its two lines, 2.000 and
    // 1.500.
    EXPECT_EQ(numbers(detailOf(hammer, march(broken, green))), (QStringList{QStringLiteral("2.000@Zielony"),
                                                                          QStringLiteral("1.500@Zielony")}));
    // Type 0 adds the expired hammer to the two broken ones; Niebieski's 3 stay out because of the
    // customer.
    EXPECT_EQ(numbers(detailOf(hammer, march(0, green))),
              (QStringList{QStringLiteral("2.000@Zielony"), QStringLiteral("1.500@Zielony"), QStringLiteral("1.000@Zielony")}));
    EXPECT_EQ(numbers(detailOf(screw, march())), (QStringList{QStringLiteral("7.000@"), QStringLiteral("1.000@Zielony")}));
    const TTurnoverRows one = detailOf(hammer, march(broken, green));
    // The row's id is that of the issue, not of its line, because it is what opens the document.
    EXPECT_EQ(one.at(0).value(QStringLiteral("id")).toInt(), first);
    // The expected number comes from the same database function that formats document numbers, so
    // the test does not depend on the numbering pattern.
    EXPECT_EQ(one.at(0).value(QStringLiteral("dokument")).toString(),
              value(QStringLiteral("SELECT KEL_DOC_NR(11, 1, NR) FROM WZ WHERE ID = :I"), {first}).toString());
}

TEST_F(InternalIssues, TheWindowRunsWithoutAnAuditRemembersTheTypeAndOpensTheDetailOfARow)
{
    fixture();
    // Counted before the window exists, so that anything written while it opens and runs would
    // show.
    const int audits = auditCount();
    TRaportWTForm r(nullptr, 0);
    run(r, broken, green);
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Rozchód wewnętrzny towarów - ZESTAWIENIA"));
    EXPECT_EQ(r.lblPoziom->text(), r.PeriodText() + QStringLiteral(", typ rozchodu: Uszkodzenie, kontrahent: Zielony"));
    EXPECT_EQ(r.lblNaglowek->text(), QStringLiteral("Rozchód wewnętrzny towarów\n") + r.lblPoziom->text());
    ASSERT_EQ(r.gridRaport->RowCount(), 2);
    // The footers sum the two rows left by the filter: 3.5 hammers and 1 screw give 4,500, and
    // 14.88 plus 0.00 gives 14,88. The grid shows a decimal comma where the statement returned a
    // point.
    EXPECT_EQ(r.gridRaport->FooterText(QStringLiteral("ILOSC")), QStringLiteral("4,500"));
    EXPECT_EQ(r.gridRaport->FooterText(QStringLiteral("WARTOSC")), QStringLiteral("14,88"));
    EXPECT_TRUE(r.actSzczegoly->isEnabled());
    EXPECT_TRUE(r.actDrukujLikwidacja->isEnabled());
    EXPECT_TRUE(r.actDrukuj->isEnabled());
    EXPECT_EQ(auditCount(), audits) << "this report writes no audit entry";
    EXPECT_EQ(ReadRegInt(key(), TRaportWTParamForm::IssueTypeValue(), -1), broken);
    FitInsideScreen(&r, QSize(1000, 560));
    processEvents(20);
    grabToPng(&r, QStringLiteral("raport_wt"));
    EXPECT_EQ(untidyPlaces(&r), QStringList());

    // The next dialog starts at the remembered type; the customer is the report's.
    dialogs.next(false, [&](TReportParamDialog& d) {
        // The cast holds because the report under test is what opens this dialog. The handler
        // answers false, so the March filter stays in force for the detail opened further down.
        auto& dialog = static_cast<TRaportWTParamForm&>(d);
        EXPECT_EQ(dialog.cmbTypRozchodu->currentText(), QStringLiteral("Uszkodzenie"));
        EXPECT_EQ(dialog.edtKontrahent->text(), QStringLiteral("Zielony"));
        EXPECT_TRUE(untidyPlaces(&dialog).isEmpty()) << untidyPlaces(&dialog).join('\n').toStdString();
        grabToPng(&dialog, QStringLiteral("raport_wt_param"));
    });
    r.actWykonajPonownie->trigger();
    EXPECT_EQ(dialogs.seen, 2);

    // The hammer's lines of its row's type; a row opens its issue.
    RecordingOpener opener;
    // ShowDetail blocks while its window is open, so the handler must be set beforehand and must
    // close the window itself.
    whenModal([&] {
        auto* d = qobject_cast<TRaportWTDetailForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Wydania na wymianę - Młotek"));
        ASSERT_EQ(d->gridWydania->RowCount(), 2);
        EXPECT_EQ(d->gridWydania->FooterText(QStringLiteral("ILOSC")), QStringLiteral("3,500"));
        grabToPng(d, QStringLiteral("raport_wt_detail"));
        // Emitting the signal stands for activating the row with the mouse or keyboard. The opener
        // records the request, so no document window has to open.
        emit d->gridWydania->RowActivated(0);
        d->btnCancel->click();
    });
    r.ShowDetail(0);
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, dwtWZ);
    EXPECT_EQ(opener.requests[0].DocumentId, first);
    EXPECT_FALSE(opener.requests[0].NewDocument);
}

TEST_F(InternalIssues, ARowWithoutAnIssueTypeShowsTheLinesOfEveryType)
{
    fixture();
    TRaportWTForm r(nullptr, 0);
    run(r);
    // The row is looked up by its null type, not by position, so the test does not depend on the
    // sort order. A value of -1 after the loop means that no such row was found.
    int loose = -1;
    for (int i = 0; i < r.gridRaport->RowCount(); ++i)
        if (r.gridRaport->Value(i, QStringLiteral("X_TYPROZCHODU")).isNull())
            loose = i;
    ASSERT_GE(loose, 0);
    // Starting at -1 keeps "the window never opened" apart from "the window opened empty".
    int shown = -1;
    whenModal([&] {
        auto* d = qobject_cast<TRaportWTDetailForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shown = d->gridWydania->RowCount();
        d->btnCancel->click();
    });
    r.ShowDetail(loose);
    EXPECT_EQ(shown, 2) << "the screw's lines without a type and of Uszkodzenie";
}

TEST_F(InternalIssues, TheWriteOffPrintoutTakesTheCopiesFromTheReportsPanelAndCancelPrintsNothing)
{
    fixture();
    QTemporaryDir out;
    // The chooser is replaced for the whole program and refers to the local folder, so it has to
    // be taken back before the test ends.
    kel::reports::SetFolderBrowser([&](QWidget*, const QString&) { return out.path(); });
    TRaportWTForm r(nullptr, 0);
    run(r, broken, green);

    // Visibility must be read while the dialog is open; after it closes the panel is back in the
    // report and hidden.
    bool panelShown = false;
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ReportFileName(), QStringLiteral("RaportStrat.fr3"));
        EXPECT_EQ(d->Mode(), OutputMode::Print);
        // The panel belongs to the report and is only lent to the dialog. The checks after each
        // run confirm that it returns to the report, also after a cancel.
        EXPECT_EQ(r.PrintPanel->parentWidget(), d->DetailPanel);
        panelShown = r.PrintPanel->isVisible();
        grabToPng(d, QStringLiteral("raport_wt_likwidacja"));
        d->btnCancel->click();
    });
    r.actDrukujLikwidacja->trigger();
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(r.PrintPanel->parentWidget(), &r);
    EXPECT_FALSE(r.PrintPanel->isVisible());
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());

    // Second run of the same action: the panel has to work again after having been lent and
    // returned once. The copies are set on the report's panel, not in the dialog.
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        r.PrintPanel->edtKopie->setValue(2);
        d->btnPdf->trigger();
    });
    r.actDrukujLikwidacja->trigger();
    // Put back before the checks, as a failed assertion below would leave the test with the
    // chooser still pointing at a local.
    kel::reports::SetFolderBrowser({});
    EXPECT_EQ(r.PrintPanel->parentWidget(), &r);
    EXPECT_FALSE(r.PrintPanel->isVisible());
    const QStringList files = QDir(out.path()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(files.size(), 1) << QDir(out.path()).entryList(QDir::Files).join(u',').toStdString();
    const QString text = pdfLines(out.filePath(files[0]));
    for (const QString& t : {QStringLiteral("RAPORT LIKWIDACJI TOWARÓW"), QStringLiteral("Rodzaj rozchodu: Uszkodzenie"),
                             QStringLiteral("Dotyczy kontrahenta: Zielony"), QStringLiteral("za okres od 2031-03-01 do 2031-03-31"),
                             QStringLiteral("Młotek"), QStringLiteral("Śruba")})
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    // Zielony's expired hammer lies in the same month, so its absence shows that the printout uses
    // the report's issue type and not just its period and customer.
    EXPECT_FALSE(text.contains(QStringLiteral("Przeterminowanie"))) << "the report's own issue type only";
    noErrorShown();
}

TEST_F(InternalIssues, AnEmptyReportOffersNeitherTheDetailNorTheWriteOff)
{
    // fixture() is deliberately not called, so March 2031 holds no write-offs.
    TRaportWTForm r(nullptr, 0);
    run(r);
    EXPECT_EQ(r.gridRaport->RowCount(), 0);
    EXPECT_FALSE(r.actSzczegoly->isEnabled());
    EXPECT_FALSE(r.actDrukujLikwidacja->isEnabled());
    EXPECT_FALSE(r.actDrukuj->isEnabled());
    // Called directly, since the disabled actions would never get this far. Both must return on an
    // empty grid without opening a window; no handler is set here to close one.
    r.ShowDetail(0);
    r.PrintWriteOff();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

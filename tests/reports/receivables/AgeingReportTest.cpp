// The ageing of receivables on a day (the bands, the rate of each invoice,
// what is not aged, the customer's tax number, the caption, the audit entry
// and the export without the total), the dialog of the reports on a day
// (what it accepts, what it remembers, a cancelled first dialog) and the
// balance confirmation the receivables report prints on its own day.

#include "tests/reports/receivables/OnDayFixture.h"
#include "tests/ui/framework/FormsFixture.h"

#include "reports/output/MirtReports.h"
#include "ui/MirtGridExport.h"
#include "ui/print/MirtPrintDialog.h"
#include "ui/print/ReportPreview.h"
#include "platform/report/ReportRender.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

using namespace kel::test;

namespace {

// Puts the ageing window, the parameter dialog of the reports on a day and the balance
// confirmation through their widgets and checks what they show. The ageing tests write invoices
// into the database, answer the day dialog through runAgeing, find a customer's line with rowOf
// and compare its cells with band. The dialog tests build the dialog on its own or let a report
// window open it. Data must be in place before the run that reads them, and a dialog's answer
// queued before the show or trigger that opens the dialog.
class Ageing : public OnDayFixture {
protected:
    // A sales invoice of the customer open in full, its receivable due on
    // Due; the invoice's own rate values it in PLN.
    int invoice(int Customer, const QString& Nr, const QString& Amount, const QString& Due,
                const MasterData::Invoice& Kind = {}, const QString& Issued = QStringLiteral("2031-01-05 10:00"))
    {
        // Kind brings the traits that set an invoice apart (currency, rate, receipt, pro forma);
        // its customer, date and number are overwritten here.
        MasterData::Invoice i = Kind;
        i.customer = Customer;
        i.date = Issued;
        i.number = Nr;
        const int fs = md().invoice(i);
        // Clears any receivable already tied to this invoice, so that the one inserted below, with
        // the wanted amount and due date, is its single item. A second one would count twice in
        // the bands.
        exec(QStringLiteral("DELETE FROM NALEZNOSC WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT = :D"), {fs});
        // Type 3 and the id in fs tie the item to its invoice. A Kind without a currency is
        // written as -1, which the fixture uses for PLN.
        return receivable(Customer, QStringLiteral("FV ") + Nr, Amount, Issued, Due, 3, fs,
                          Kind.currency ? Kind.currency : -1);
    }
    // A positive Late gives a due date before Day, a negative one a date after it: for 30 June, 45
    // gives 16 May and -14 gives 14 July.
    static QString due(const QDate& Day, int Late) { return Day.addDays(-Late).toString(Qt::ISODate); }

    // Runs the report by its first show or, in a window already visible, by the action that asks
    // again. A failing ASSERT leaves this helper and not the calling test, so a test that reads a
    // row checks the row's number first.
    void runAgeing(TRaportNaleznosciWForm& R, const QDate& Day)
    {
        dialogs.next(true, [Day](TReportParamDialog& d) { d.OkresPanel->SetCDataOdValue(Day); });
        if (!R.isVisible()) {
            R.show();
            ASSERT_TRUE(waitFor([&] { return R.FirstShowDone(); }));
        } else {
            R.actWykonajPonownie->trigger();
        }
        // An answer still queued means that no dialog took it, so the report did not run on Day.
        ASSERT_FALSE(dialogs.pending());
    }
    // Looks the customer up by id, so that neither the order of the grid nor other customers in it
    // matter. Gives -1 when the customer has no line, which the test of the items not aged relies
    // on.
    static int rowOf(const TRaportNaleznosciWForm& R, int Customer)
    {
        for (int r = 0; r < R.gridRaport->RowCount(); ++r)
            if (R.gridRaport->Value(r, QStringLiteral("id")).toInt() == Customer)
                return r;
        return -1;
    }
    // Returns the cell as text, so the comparisons cover the two decimals as well: a band with
    // nothing in it reads 0.00.
    static QString band(const TRaportNaleznosciWForm& R, int Row, const char* Field)
    {
        return R.gridRaport->Value(Row, QString::fromLatin1(Field)).toString();
    }
};

// One customer has an invoice for each band, and the report is run on two neighbouring days. The
// total of 520.00 is 53 + 15 + 430 + 10 + 5 + 7, so an amount counted twice or left in euro would
// show.
TEST_F(Ageing, EachInvoiceFallsInTheBandOfItsDelayInPlnAtItsOwnRate)
{
    const QDate day(2031, 6, 30);
    const int alfa = customer(QStringLiteral("Alfa wiekowanie"));
    const int eur = md().currency(QStringLiteral("EUR"), QStringLiteral("€"));
    // 45 days late and 100 EUR at 4.30, so 430.00 in the band of 31 to 60 days.
    invoice(alfa, QStringLiteral("EUR/1"), QStringLiteral("100"), due(day, 45), {.currency = eur, .rate = QStringLiteral("4.30")});
    // Due on the report's day itself is not late yet: these 50 belong to the current balance.
    invoice(alfa, QStringLiteral("W TERMINIE"), QStringLiteral("50"), due(day, 0));
    const int dayLate = invoice(alfa, QStringLiteral("DZIEŃ"), QStringLiteral("20"), due(day, 1));
    invoice(alfa, QStringLiteral("61"), QStringLiteral("10"), due(day, 61));
    invoice(alfa, QStringLiteral("120"), QStringLiteral("5"), due(day, 120));
    // With the invoice above, either side of the last boundary: 120 days still falls in 91 to 120,
    // 121 days in the open-ended band.
    invoice(alfa, QStringLiteral("121"), QStringLiteral("7"), due(day, 121));
    // Paid 5 on the day, and the rest the day after: 15 open on the day.
    settle("NALEZNOSC", dayLate, QStringLiteral("5"), day.toString(Qt::ISODate));
    settle("NALEZNOSC", dayLate, QStringLiteral("15"), day.addDays(1).toString(Qt::ISODate));
    // Entered in the day's afternoon, and the day after.
    invoice(alfa, QStringLiteral("POPOŁUDNIE"), QStringLiteral("3"), due(day, -14), {}, day.toString(Qt::ISODate) + " 15:00");
    // The 1000 would stand out in the current balance and in the total if an invoice issued after
    // the day were let in.
    invoice(alfa, QStringLiteral("JUTRO"), QStringLiteral("1000"), due(day, -14), {},
            day.addDays(1).toString(Qt::ISODate) + " 08:00");

    TRaportNaleznosciWForm report(nullptr, 0);
    runAgeing(report, day);
    const int row = rowOf(report, alfa);
    ASSERT_GE(row, 0);
    // The 50 due on the day plus the 3 entered at 15:00, since the report takes the day up to its
    // end.
    EXPECT_EQ(band(report, row, "spoznienie0"), QStringLiteral("53.00"));
    EXPECT_EQ(band(report, row, "spoznienie1_30"), QStringLiteral("15.00"));
    EXPECT_EQ(band(report, row, "spoznienie31_60"), QStringLiteral("430.00"));
    EXPECT_EQ(band(report, row, "spoznienie61_90"), QStringLiteral("10.00"));
    EXPECT_EQ(band(report, row, "spoznienie91_120"), QStringLiteral("5.00"));
    EXPECT_EQ(band(report, row, "spoznienie121"), QStringLiteral("7.00"));
    EXPECT_EQ(band(report, row, "suma"), QStringLiteral("520.00"));
    // The fixture enters the number as 584-003-95-67; the report gives it without the hyphens.
    EXPECT_EQ(band(report, row, "nip"), QStringLiteral("5840039567"));
    EXPECT_EQ(band(report, row, "miasto"), QStringLiteral("Gdańsk"));

    EXPECT_EQ(report.windowTitle(), QStringLiteral("Wiekowanie należności kontrahentów w PLN na dzień 2031-06-30"));
    EXPECT_EQ(report.PrintTitle(), QStringLiteral("Stan na dzień 2031-06-30"));
    EXPECT_EQ(lastAudit(),
              QStringLiteral("Wiekowanie należności kontrahentów w PLN na dzień 2031-06-30 [2031-06-30]"));
    // The footer counts the customers and sums the bands.
    EXPECT_EQ(report.gridRaport->FooterText(QStringLiteral("nazwazwyczajowa")),
              QStringLiteral("razem %1").arg(report.gridRaport->RowCount()));
    EXPECT_FALSE(report.gridRaport->FooterText(QStringLiteral("spoznienie31_60")).isEmpty());
    EXPECT_EQ(report.gridRaport->Model->headerData(report.gridRaport->Model->fieldIndex(QStringLiteral("spoznienie0")),
                                                   Qt::Horizontal)
                  .toString(),
              QStringLiteral("Saldo bieżące ( kwota faktur nie przeterminowanych )"));
    grabToPng(&report, QStringLiteral("RaportNaleznosciWForm"));

    // A day earlier every invoice is a day less late, the one due that day
    // current and open in full; the afternoon's invoice is not there yet.
    runAgeing(report, day.addDays(-1));
    const int before = rowOf(report, alfa);
    ASSERT_GE(before, 0);
    // The 50 and the 20 due on 29 June, whose payment of 5 is dated a day later and does not count
    // yet.
    EXPECT_EQ(band(report, before, "spoznienie0"), QStringLiteral("70.00"));
    EXPECT_EQ(band(report, before, "spoznienie1_30"), QStringLiteral("0.00"));
    // The euro invoice is 44 days late and the one of 61 days is now 60 days late: 430 + 10.
    EXPECT_EQ(band(report, before, "spoznienie31_60"), QStringLiteral("440.00"));
    // The 5 are 119 days late and the 7 are 120, so both are in this band and the last one is
    // empty.
    EXPECT_EQ(band(report, before, "spoznienie91_120"), QStringLiteral("12.00"));
    EXPECT_EQ(band(report, before, "spoznienie121"), QStringLiteral("0.00"));
}

// The upper limit belongs to its band: 30 days stays in 1 to 30, 31 opens the next one, and the
// same holds for 60 and 61. The other bands of the row must read 0.00, so an invoice counted on
// both sides of an edge fails the test.
TEST_F(Ageing, ADelayOnABandsEdgeFallsInTheBandThatEndsOrStartsThere)
{
    const QDate day(2031, 6, 30);
    const struct {
        int late;
        const char* band;
    } edges[] = {{30, "spoznienie1_30"}, {31, "spoznienie31_60"}, {60, "spoznienie31_60"}, {61, "spoznienie61_90"}};
    const QStringList bands = {QStringLiteral("spoznienie0"),     QStringLiteral("spoznienie1_30"),
                               QStringLiteral("spoznienie31_60"), QStringLiteral("spoznienie61_90"),
                               QStringLiteral("spoznienie91_120"), QStringLiteral("spoznienie121")};
    // A customer of its own per edge, so that each row holds one invoice.
    std::vector<int> customers;
    // customers keeps the order of edges, so one index serves both when the rows are checked.
    for (const auto& e : edges) {
        customers.push_back(customer(QStringLiteral("Krawędź %1 dni").arg(e.late)));
        invoice(customers.back(), QStringLiteral("K/%1").arg(e.late), QStringLiteral("10"), due(day, e.late));
    }
    TRaportNaleznosciWForm report(nullptr, 0);
    runAgeing(report, day);
    for (size_t i = 0; i < std::size(edges); ++i) {
        SCOPED_TRACE(edges[i].late);
        const int row = rowOf(report, customers[i]);
        ASSERT_GE(row, 0);
        for (const QString& b : bands)
            EXPECT_EQ(band(report, row, b.toLatin1().constData()),
                      b == QLatin1String(edges[i].band) ? QStringLiteral("10.00") : QStringLiteral("0.00"))
                << b.toStdString();
    }
}

// Beta's items are five days late and would show in the band of 1 to 30 days if they counted. Beta
// has nothing else, so its line must be missing and not just hold zeros. Gamma's ordinary invoice
// proves that the same run did fill the grid.
TEST_F(Ageing, ReceiptsProFormaInvoicesHandEnteredItemsCorrectionsAndPayablesSideItemsAreNotAged)
{
    const QDate day(2031, 6, 30);
    const int beta = customer(QStringLiteral("Beta bez faktur"));
    invoice(beta, QStringLiteral("PAR/1"), QStringLiteral("10"), due(day, 5), {.receipt = true});
    invoice(beta, QStringLiteral("PRO/1"), QStringLiteral("10"), due(day, 5), {.proforma = true});
    // Type and document id keep their default of 0, so the item belongs to no invoice.
    receivable(beta, QStringLiteral("Ręczna"), QStringLiteral("10"), QStringLiteral("2031-01-05"), due(day, 5));
    receivable(beta, QStringLiteral("KFS 1"), QStringLiteral("10"), QStringLiteral("2031-01-05"), due(day, 5), 5, 0);
    const int other = invoice(beta, QStringLiteral("ZOB/1"), QStringLiteral("10"), due(day, 5));
    // An ordinary invoice up to here, so the flag alone has to keep it out.
    exec(QStringLiteral("UPDATE NALEZNOSC SET B_ZOBOWIAZANIE = TRUE WHERE ID = :ID"), {other});
    const int paid = invoice(beta, QStringLiteral("ZAPŁ/1"), QStringLiteral("10"), due(day, 5));
    // Settled in full before 30 June, so nothing of it is open on the day.
    settle("NALEZNOSC", paid, QStringLiteral("10"), QStringLiteral("2031-06-01"));
    // A customer with an EU VAT number and no NIP.
    MasterData::Customer c;
    c.name = c.shortName = QStringLiteral("Gamma GmbH");
    c.polish = false;
    c.eu = true;
    c.vatNumber = QStringLiteral("DE123456789");
    const int gamma = md().customer(c);
    invoice(gamma, QStringLiteral("UE/1"), QStringLiteral("12.34"), due(day, 200));

    TRaportNaleznosciWForm report(nullptr, 0);
    runAgeing(report, day);
    EXPECT_LT(rowOf(report, beta), 0);
    const int row = rowOf(report, gamma);
    ASSERT_GE(row, 0);
    EXPECT_EQ(band(report, row, "nip"), QStringLiteral("DE123456789"));
    EXPECT_EQ(band(report, row, "spoznienie121"), QStringLiteral("12.34"));
}

// The chooser set below supplies the file name without asking. saved also tells whether it was
// called, as it stays empty until then.
TEST_F(Ageing, TheExportLeavesOutTheTotalWhichStaysHiddenOnTheNextRun)
{
    const QDate day(2031, 6, 30);
    invoice(customer(QStringLiteral("Alfa eksport")), QStringLiteral("E/1"), QStringLiteral("10"), due(day, 3));
    TRaportNaleznosciWForm report(nullptr, 0);
    QTemporaryDir dir;
    QString saved;
    SetGridExportFileChooser([&](QString& Name, QWidget*) {
        saved = dir.filePath(QStringLiteral("wiekowanie.xlsx"));
        Name = saved;
        return true;
    });
    // Declared after dir and saved, so it runs before they are destroyed and leaves no chooser
    // that refers to them.
    const auto restore = qScopeGuard([] { SetGridExportFileChooser(nullptr); });
    // Nothing to export before a run.
    report.ExportList();
    EXPECT_TRUE(saved.isEmpty());

    runAgeing(report, day);
    EXPECT_TRUE(report.actExport->isEnabled());
    const int sum = report.gridRaport->Model->fieldIndex(QStringLiteral("suma"));
    EXPECT_FALSE(report.gridRaport->View->isColumnHidden(sum));
    report.actExport->trigger();
    EXPECT_TRUE(QFileInfo::exists(saved));
    // The export hides the total in the window too, not just in the file.
    EXPECT_TRUE(report.gridRaport->View->isColumnHidden(sum));
    // Runs again without a dialog, so no answer is queued. The total must stay hidden although the
    // report is run anew, while a band's column stays visible.
    report.actWykonaj->trigger();
    EXPECT_TRUE(report.gridRaport->View->isColumnHidden(sum));
    EXPECT_FALSE(report.gridRaport->View->isColumnHidden(
        report.gridRaport->Model->fieldIndex(QStringLiteral("spoznienie121"))));
}

// ---- the dialog of the reports on a day

class OnDayDialog : public OnDayFixture {
protected:
    // Builds the dialog outside a report, for side 0 (receivables) or 1 (payables), with 31 March
    // 2031 passed as its day. It has to be shown, because Qt's isVisible is false for a child of a
    // window that is not.
    std::unique_ptr<TRaportNaleznosciParamForm> dialog(int Side)
    {
        auto d = std::make_unique<TRaportNaleznosciParamForm>(nullptr);
        d->SetParams(QStringLiteral("Należności"), Side, 0, 0, QDate(2031, 3, 31), 0);
        d->show();
        processEvents(10);
        return d;
    }
};

// Zero means no bound, so a minimum of 30 is accepted with a maximum of 0 but refused with 29;
// equal bounds are sound. Negative and empty entries disable the button.
TEST_F(OnDayDialog, WykonajWaitsForSoundDelayBoundsAndAKind)
{
    auto d = dialog(0);
    struct Case {
        const char* name;
        const char* min;  // the text typed; empty clears the edit
        const char* max;
        bool ok;
    };
    const Case cases[] = {
        {"no bounds", "0", "0", true},
        {"minimum only", "30", "0", true},
        {"maximum only", "0", "40", true},
        {"both", "30", "60", true},
        {"equal", "30", "30", true},
        {"maximum below the minimum", "30", "29", false},
        {"negative minimum", "-1", "0", false},
        {"negative maximum", "0", "-5", false},
        {"empty minimum", "", "10", false},
        {"empty maximum", "10", "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The text goes into the line edit inside the spin box, because setValue takes a number
        // and could not leave the field empty. The button is checked after both bounds are set, as
        // the state in between mixes two cases.
        for (auto [edit, text] : {std::pair{d->edtDniOd, k.min}, std::pair{d->edtDniDo, k.max}}) {
            auto* line = edit->findChild<QLineEdit*>();
            ASSERT_TRUE(line);
            line->selectAll();
            line->setText(QString::fromLatin1(text));
        }
        EXPECT_EQ(d->btnOK->isEnabled(), k.ok);
    }
    // No kind chosen.
    d->edtDniOd->setValue(0);
    d->edtDniDo->setValue(0);
    EXPECT_TRUE(d->btnOK->isEnabled());
    // The bounds are sound again here, so the missing kind alone disables the button.
    d->cbRodzaj->setCurrentIndex(-1);
    EXPECT_FALSE(d->btnOK->isEnabled());
}

// Side and entry together select one of four kinds, entry 1 being the forecast on either side. The
// forecasts take no delay bounds, and the supplier's date is offered for the payables on the day
// alone.
TEST_F(OnDayDialog, TheKindDecidesTheBoundsAndTheSuppliersDateAndEachSideRemembersItsOwnKind)
{
    struct Case {
        int side;
        int entry;
        bool bounds;
        bool supplierDate;
        int kind;
    };
    const Case cases[] = {
        {0, 0, true, false, kel::receivablesreport::rkNaleznosci},
        {0, 1, false, false, kel::receivablesreport::rkPrognozaNaleznosci},
        {1, 0, true, true, kel::receivablesreport::rkZobowiazania},
        {1, 1, false, false, kel::receivablesreport::rkPrognozaZobowiazan},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.side << "/" << k.entry);
        auto d = dialog(k.side);
        // Ticked before the kind is chosen, so that a kind without the supplier's date meets a box
        // already ticked: the result must be false all the same.
        d->chkDataOryginalu->setChecked(true);
        d->cbRodzaj->setCurrentIndex(k.entry);
        EXPECT_EQ(d->edtDniOd->isEnabled(), k.bounds);
        EXPECT_EQ(d->edtDniDo->isEnabled(), k.bounds);
        EXPECT_EQ(d->chkDataOryginalu->isVisible(), k.supplierDate);
        if (k.supplierDate)
            d->chkDataOryginalu->setChecked(true);
        EXPECT_EQ(d->Kind(), k.kind);
        EXPECT_EQ(d->Results().value(TRaportNaleznosciParamForm::KindValue()).toInt(), k.kind);
        EXPECT_EQ(d->Results().value(TRaportNaleznosciParamForm::SupplierDateValue()).toBool(), k.supplierDate);
    }

    // The receivables' forecast is remembered apart from the payables' kind;
    // the bounds and the day are shared, the check boxes start unticked.
    {
        auto d = dialog(0);
        d->cbRodzaj->setCurrentIndex(1);
        d->OkresPanel->SetCDataOdValue(QDate(2031, 2, 14));
        d->chkSumaryczny->setChecked(true);
        d->btnOK->click();
    }
    {
        auto d = dialog(0);
        // This dialog opens on the remembered forecast, where the bounds are disabled; 7 and 9 set
        // from code must be remembered nevertheless.
        d->edtDniOd->setValue(7);
        d->edtDniDo->setValue(9);
        d->btnOK->click();
    }
    {
        auto d = dialog(0);
        EXPECT_EQ(d->cbRodzaj->currentIndex(), 1);
        EXPECT_FALSE(d->chkSumaryczny->isChecked());
        EXPECT_EQ(d->edtDniOd->value(), 7);
        EXPECT_EQ(d->edtDniDo->value(), 9);
        // The remembered 14 February wins over the 31 March passed to SetParams.
        EXPECT_EQ(d->OkresPanel->CDataOdValue(), QDate(2031, 2, 14));
        d->btnCancel->click();
    }
    // The payables open on their first entry although the receivables remember their second, yet
    // the minimum of 7 is shared.
    auto payables = dialog(1);
    grabToPng(payables.get(), QStringLiteral("RaportNaleznosciParamForm"));
    EXPECT_EQ(payables->cbRodzaj->currentIndex(), 0);
    EXPECT_EQ(payables->cbRodzaj->currentText(), QStringLiteral("Zobowiązania"));
    EXPECT_EQ(payables->edtDniOd->value(), 7);
}

// A cancelled dialog opens no data, offers nothing to print and leaves the report's day alone, but
// the window stays and can be run from there.
TEST_F(OnDayDialog, ACancelledFirstDialogLeavesTheWindowEmptyAndWykonajPonownieAsksAgain)
{
    const int alfa = customer(QStringLiteral("Alfa anulowanie"));
    receivable(alfa, QStringLiteral("FV A/1"), QStringLiteral("10"), QStringLiteral("2031-03-01"), QStringLiteral("2031-03-08"));
    TRaportNaleznosciForm report(nullptr, 0);
    // Read before the show, to be compared after the cancel and with the day the second dialog
    // proposes.
    const QDate today = report.Day;
    dialogs.next(false);
    report.show();
    ASSERT_TRUE(waitFor([&] { return report.FirstShowDone(); }));
    EXPECT_TRUE(report.isVisible());
    EXPECT_FALSE(report.gridRaport->IsOpen());
    EXPECT_EQ(report.Day, today);
    EXPECT_FALSE(report.actDrukuj->isEnabled());
    // The report's day is proposed while the dialog remembers none.
    dialogs.next(true, [today](TReportParamDialog& d) {
        EXPECT_EQ(d.OkresPanel->CDataOdValue(), today);
        choose(d, {.day = QDate(2031, 3, 31)});
    });
    report.actWykonajPonownie->trigger();
    EXPECT_FALSE(dialogs.pending());
    EXPECT_EQ(rows(report), (QStringList{QStringLiteral("FV A/1=10.00")}));
    EXPECT_EQ(dialogs.seen, 2);
}

// The confirmation is asked for twice after one run: cancelled, then previewed for another day.
// The report's date edit must be visible while the print dialog is open, and the panel hidden
// again afterwards.
TEST_F(OnDayDialog, TheBalanceConfirmationProposesTheReportsDay)
{
    const int alfa = customer(QStringLiteral("Alfa saldo"));
    receivable(alfa, QStringLiteral("FV S/1"), QStringLiteral("125"), QStringLiteral("2031-03-01"), QStringLiteral("2031-03-08"));
    TRaportNaleznosciForm report(nullptr, 0);
    run(report, {.day = QDate(2031, 3, 15)});
    ASSERT_EQ(report.gridRaport->RowCount(), 1);

    QString dump;
    // The hook turns the report sent to the preview into text that can be searched. dump staying
    // empty therefore shows that a cancelled print got no further.
    kel::report::SetReportPreviewHook(
        [&dump](const kel::report::PreviewRequest& r) { dump = kel::report::DumpReport(*r.report); });
    const auto unhook = qScopeGuard([] { kel::report::SetReportPreviewHook(nullptr); });
    bool asked = false;
    // Cancelled: nothing printed.
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        asked = true;
        EXPECT_EQ(d->ReportFileName(), QStringLiteral("Saldo.fr3"));
        EXPECT_TRUE(report.edtSaldoData->isVisible());
        EXPECT_EQ(report.edtSaldoData->date(), QDate(2031, 3, 15));
        d->btnCancel->click();
    });
    // The answer is set up before this call, because the dialog is answered while the call is
    // still running. asked proves that the dialog appeared; otherwise the checks above could be
    // skipped unnoticed.
    report.actPotwierdzenieSalda->trigger();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(dump.isEmpty());
    EXPECT_FALSE(report.PrintPanel->isVisible());
    // A panel left as a child of the dialog would be destroyed with it, since a Qt parent deletes
    // its children.
    EXPECT_EQ(report.PrintPanel->parentWidget(), &report);

    // On another day chosen in the dialog, the balance of that day.
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(report.edtSaldoData->date(), QDate(2031, 3, 15));
        grabToPng(d, QStringLiteral("RaportNaleznosciSaldoDialog"));
        // The printout must follow this edit and not the day of the run: the text is searched for
        // 20 March.
        report.edtSaldoData->setDate(QDate(2031, 3, 20));
        d->SetMode(OutputMode::Preview);
        d->btnOK->click();
    });
    report.actPotwierdzenieSalda->trigger();
    EXPECT_TRUE(dump.contains(QStringLiteral("2031-03-20"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("FV S/1"))) << dump.toStdString();
    EXPECT_FALSE(report.PrintPanel->isVisible());
}

} // namespace

// The quantity and weight reports by origin over real cost layers (rows in
// a rolled-back transaction), their dialogs, documents windows and own
// transaction connections.

#include "reports/origins/OriginDocuments.h"
#include "reports/origins/OriginParams.h"
#include "reports/origins/OriginReports.h"
#include "tests/reports/origins/OriginFixture.h"
#include "tests/support/RecordingOpener.h"

#include "core/MirtSettings.h"
#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace kel::test;
using namespace kel::origins;

namespace {

// The two dialogs store their choices under separate keys, so what is remembered for the issues
// report does not reach the receipts report; the dialog test relies on this when it writes a group
// under the receipts key alone.
const QString kReceiptKey = QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\RaportTowarPrzyjeciaParamForm");
const QString kIssueKey =
    QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\RaportTowarWydaniaPrzyjeciaParamForm");

// Shared ground of the report tests. A test calls fixture() to enter the documents and allocate
// them, opens a report on main(), answers its dialog through run() and compares the grid as lines
// made by texts(). SetUp() leaves the documents out, so the dialog test runs without them. The
// report has to read on main(): the rows are never committed, and another connection would not see
// them.
class Origins : public OriginFixture {
protected:
    void SetUp() override
    {
        OriginFixture::SetUp();
        // A skip in the base SetUp() ends only that function, so this one has to check for itself
        // before going on.
        if (IsSkipped())
            return;
        // Choices stored by an earlier dialog would be loaded by the next one and change its
        // origins and group; each test therefore starts with nothing remembered.
        DeleteRegKey(kReceiptKey);
        DeleteRegKey(kIssueKey);
    }
    void registerWindows() override { RegisterOriginReportWindows(); }

    // February: 1 from abroad, sold abroad. March: 10 from abroad and 5
    // from a supplier without a country; 12 sold abroad, 3 moved to the
    // second warehouse and 2 of them sold at home; a sales return of 3,
    // sold at home, is no origin. Goods without a group are never listed.
    void fixture()
    {
        electronics = goodsGroup(QStringLiteral("Elektronika"));
        const int a = item(QStringLiteral("A"), electronics);
        const int loose = item(QStringLiteral("N"), 0);
        const int abroad = party(QStringLiteral("Lieferant GmbH"), QStringLiteral("Niemcy"), false);
        // No country text at all, yet the reports are expected to count this supplier as "kraj".
        const int noCountry = party(QStringLiteral("Hurtownia bez kraju"), QString(), true);
        // The spaces and the small letters are deliberate input: a sale to this party still has to
        // come out as "kraj".
        const int homeBuyer = party(QStringLiteral("Sklep Polski"), QStringLiteral("  polska "), true);
        const int foreignBuyer = party(QStringLiteral("Client SARL"), QStringLiteral("Francja"), false);
        receiptFeb = receipt(a, QStringLiteral("1"), QStringLiteral("1.00"), QStringLiteral("2031-02-10 08:00"), 0, abroad);
        issueFeb = issueOf(a, QStringLiteral("1"), QStringLiteral("2031-02-15 08:00"), foreignBuyer);
        receiptMar = receipt(a, QStringLiteral("10"), QStringLiteral("1.00"), QStringLiteral("2031-03-01 08:00"), 0, abroad);
        receipt(a, QStringLiteral("5"), QStringLiteral("1.00"), QStringLiteral("2031-03-02 08:00"), 0, noCountry);
        // Subtype 2 makes this the sales return. Its party is foreign, so if it were counted as an
        // origin, March receipts from abroad would show 13.000 instead of 10.000.
        returned = receipt(a, QStringLiteral("3"), QStringLiteral("1.00"), QStringLiteral("2031-03-03 08:00"), 2,
                           foreignBuyer);
        // February's unit is already sold, so the 12 take all 10 from abroad and 2 of the 5 from
        // the supplier without a country. One issue thus feeds two rows of the report: 10.000 from
        // abroad and 2.000 from "kraj".
        issueMar = issueOf(a, QStringLiteral("12"), QStringLiteral("2031-03-10 08:00"), foreignBuyer);
        // The 3 units left of that supplier's 5 go to the second warehouse. Selling 2 of them
        // there must still show the supplier's origin, not the move, which gives the row "kraj
        // kraj 2.000".
        move(a, QStringLiteral("3"), QStringLiteral("2031-03-11 08:00"));
        issueOf(a, QStringLiteral("2"), QStringLiteral("2031-03-12 08:00"), homeBuyer, second);
        // After the move the first warehouse holds only the 3 returned units, so this sale draws
        // on the return and appears in no row.
        issueOf(a, QStringLiteral("3"), QStringLiteral("2031-03-13 08:00"), homeBuyer);
        // Goods without a group, received from abroad and sold abroad in March. If they were
        // listed, they would add 4 units to both reports.
        receipt(loose, QStringLiteral("4"), QStringLiteral("1.00"), QStringLiteral("2031-03-01 08:00"), 0, abroad);
        issueOf(loose, QStringLiteral("4"), QStringLiteral("2031-03-05 08:00"), foreignBuyer);
        // Runs after all the documents are in, because the split of each issue over the receipts
        // depends on the complete set and its dates.
        allocate();
    }
    // "<month> <quarter> <group> <receipt>[ <issue>] <quantity> <weight>".
    static QStringList texts(const TReportGrid& G, bool Issues)
    {
        // The receipt's origin comes before the issue's: "kraj zagranica 2.000 5.000" is 2 units
        // bought at home and sold abroad, weighing 2 x 2.5. Pass Issues as false for the receipts
        // report, whose lines have one origin.
        QStringList out;
        for (int r = 0; r < G.RowCount(); ++r) {
            QStringList t = {G.Value(r, QStringLiteral("MIESIAC")).toString(), G.Value(r, QStringLiteral("KWARTAL")).toString(),
                             G.Value(r, QStringLiteral("GRUPA")).toString(), G.Value(r, QStringLiteral("PRZYJECIE")).toString()};
            if (Issues)
                t << G.Value(r, QStringLiteral("WYDANIE")).toString();
            t << G.Value(r, QStringLiteral("ILOSC")).toString() << G.Value(r, QStringLiteral("WAGA")).toString();
            out << t.join(u' ');
        }
        return out;
    }
    // February and March 2031 through the dialog.
    void run(TOriginReportForm& R, std::function<void(TRaportTowarPrzyjeciaParamForm&)> Before = {})
    {
        // The answer is queued before show(), since the dialog comes up during the report's first
        // showing. Before runs after the period is set and can still change it. It gets the
        // receipts dialog; a cast down to the issues dialog holds only when R is the issues
        // report.
        dialogs.next(true, [Before](TReportParamDialog& d) {
            choosePeriod(d, QDate(2031, 2, 1), QDate(2031, 3, 31));
            if (Before)
                Before(static_cast<TRaportTowarPrzyjeciaParamForm&>(d));
        });
        R.show();
        ASSERT_TRUE(waitFor([&] { return R.FirstShowDone(); }));
    }
    int electronics = 0, receiptFeb = 0, receiptMar = 0, returned = 0, issueFeb = 0, issueMar = 0;
};

TEST_F(Origins, IssuesAreTracedToTheReceiptTheyFirstCameOnForEveryPairOfOrigins)
{
    // Expected quantities follow from fixture(): 1 in February, then 10, 2 and 2 in March. The 3
    // units sold from the return are missing on purpose.
    fixture();
    TRaportTowarWydaniaPrzyjeciaForm report(nullptr, 0, &main());
    run(report, [](TRaportTowarPrzyjeciaParamForm& d) {
        d.rbPrzyjeciaWszystkie->click();
        static_cast<TRaportTowarWydaniaPrzyjeciaParamForm&>(d).rbWydaniaWszystkie->click();
    });
    const QString feb = QStringLiteral("Luty I kwartał Elektronika ");
    const QString mar = QStringLiteral("Marzec I kwartał Elektronika ");
    EXPECT_EQ(texts(*report.gridRaport, true),
              (QStringList{feb + QStringLiteral("zagranica zagranica 1.000 2.500"),
                           mar + QStringLiteral("zagranica zagranica 10.000 25.000"),
                           mar + QStringLiteral("kraj zagranica 2.000 5.000"),
                           mar + QStringLiteral("kraj kraj 2.000 5.000")}));
    // The heading ends in a comma and a space because the group name follows there; with no group
    // chosen nothing is added.
    EXPECT_EQ(report.Heading(),
              QStringLiteral("Raport ilości i wagi wydanego towaru - ZESTAWIENIA\r\nza okres od 2031-02-01 do "
                             "2031-03-31\r\nprzyjęcia z kraju i z zagranicy, wydania z kraju i z zagranicy, "));
    EXPECT_EQ(lastAudit(), report.windowTitle() + QStringLiteral(", ") + report.Heading());
    // 1 + 10 + 2 + 2 = 15 units at 2.5 make 37.5. The footer writes a decimal comma and the unit,
    // while the cells compared above use a point.
    EXPECT_EQ(report.gridRaport->FooterText(QStringLiteral("WAGA")), QStringLiteral("37,500 kg"));
    grabToPng(&report, QStringLiteral("RaportTowarWydaniaPrzyjeciaForm"));

    struct Case {
        int receipt, issue;
        QStringList rows;
    };
    // Each case filters the four rows above by receipt origin, then issue origin. Nothing bought
    // abroad was sold at home, so the last case is empty and also checks that the details action
    // goes off without rows.
    const Case cases[] = {
        {oDomestic, oBoth, {mar + QStringLiteral("kraj zagranica 2.000 5.000"), mar + QStringLiteral("kraj kraj 2.000 5.000")}},
        {oForeign, oBoth,
         {feb + QStringLiteral("zagranica zagranica 1.000 2.500"), mar + QStringLiteral("zagranica zagranica 10.000 25.000")}},
        {oBoth, oDomestic, {mar + QStringLiteral("kraj kraj 2.000 5.000")}},
        {oDomestic, oForeign, {mar + QStringLiteral("kraj zagranica 2.000 5.000")}},
        {oForeign, oDomestic, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.receipt).arg(c.issue).toStdString());
        // Setting the fields and triggering actWykonaj runs the report again with the same period,
        // without another answer queued for the dialog.
        report.ReceiptOrigin = c.receipt;
        report.IssueOrigin = c.issue;
        report.actWykonaj->trigger();
        EXPECT_EQ(texts(*report.gridRaport, true), c.rows);
        EXPECT_EQ(report.actSzczegoly->isEnabled(), !c.rows.isEmpty());
    }
    // Another group chosen: nothing.
    report.GroupId = goodsGroup(QStringLiteral("Inna"));
    report.actWykonaj->trigger();
    EXPECT_EQ(report.gridRaport->RowCount(), 0);
    EXPECT_FALSE(report.actDrukuj->isEnabled());
}

TEST_F(Origins, ReceiptsCountByTheirSupplierAndASalesReturnNever)
{
    fixture();
    TRaportTowarPrzyjeciaForm report(nullptr, 0, &main());
    run(report, [](TRaportTowarPrzyjeciaParamForm& d) { d.rbPrzyjeciaKraj->click(); });
    const QString mar = QStringLiteral("Marzec I kwartał Elektronika ");
    // Only the 5 units from the supplier without a country: 5 x 2.5 = 12.5. Sales play no part
    // here, so the full received quantity counts.
    EXPECT_EQ(texts(*report.gridRaport, false), QStringList{mar + QStringLiteral("kraj 5.000 12.500")});
    EXPECT_EQ(report.Heading(), QStringLiteral("Raport ilości i wagi przyjętego towaru - ZESTAWIENIA\r\nza okres od "
                                               "2031-02-01 do 2031-03-31\r\nprzyjęcia z kraju, "));
    report.ReceiptOrigin = oForeign;
    report.actWykonaj->trigger();
    EXPECT_EQ(texts(*report.gridRaport, false),
              (QStringList{QStringLiteral("Luty I kwartał Elektronika zagranica 1.000 2.500"),
                           mar + QStringLiteral("zagranica 10.000 25.000")}));
    report.ReceiptOrigin = oBoth;
    // The id and the name are set together, as the heading prints the name. The three rows are
    // February from abroad, March from abroad and March from "kraj".
    report.GroupId = electronics;
    report.GroupName = QStringLiteral("Elektronika");
    report.actWykonaj->trigger();
    EXPECT_EQ(report.gridRaport->RowCount(), 3);
    EXPECT_TRUE(report.Heading().endsWith(QStringLiteral("przyjęcia z kraju i z zagranicy, Elektronika")));
    grabToPng(&report, QStringLiteral("RaportTowarPrzyjeciaForm"));
}

// The documents of a March row cover the whole period: February's issue
// and receipt come too; a document opens modally on its own transaction.
TEST_F(Origins, TheDocumentsWindowListsTheRowsIssuesAndReceiptsOverTheWholePeriod)
{
    fixture();
    TRaportTowarWydaniaPrzyjeciaForm report(nullptr, 0, &main());
    run(report, [](TRaportTowarPrzyjeciaParamForm& d) {
        d.rbPrzyjeciaZagranica->click();
        static_cast<TRaportTowarWydaniaPrzyjeciaParamForm&>(d).rbWydaniaZagranica->click();
    });
    ASSERT_EQ(report.gridRaport->RowCount(), 2);
    // Row 0 is February and row 1 is March; the details action works from the current row.
    report.gridRaport->View->setCurrentIndex(report.gridRaport->Model->index(1, 0));

    TRaportTowarWydaniaPrzyjecia_DokumentyForm* shown = nullptr;
    QString label;
    QList<int> issues, receipts;
    const auto ids = [](TReportGrid* G) {
        QList<int> out;
        for (int r = 0; r < G->RowCount(); ++r)
            out << G->Value(r, QStringLiteral("ID")).toInt();
        return out;
    };
    RecordingOpener opener;
    // Replaces the documents window under its registered name while this object lives, so the test
    // sees the values the report hands over. The real form is built and filled inside the factory,
    // and what the checks need is copied out there.
    TScopedWindow documents(QStringLiteral("ShowRaportTowarWydaniaPrzyjecia_DokumentyForm"),
                            TReportWindowFactory([&](const TReportWindowInputs& In) {
                                // The report was built on main() and must pass that same
                                // connection on, otherwise the documents window would not find the
                                // uncommitted rows.
                                EXPECT_EQ(In.Connection, &main());
                                auto* f = new TRaportTowarWydaniaPrzyjecia_DokumentyForm(In.Owner, In.Connection);
                                // The registered window's own reading of the values.
                                TOriginFilter filter;
                                filter.From = In.Values.value(QStringLiteral("DateFrom")).toDateTime();
                                filter.To = In.Values.value(QStringLiteral("DateTo")).toDateTime();
                                filter.GroupId = In.Values.value(QStringLiteral("GroupId")).toInt();
                                filter.Receipt = In.Values.value(QStringLiteral("ReceiptOrigin")).toInt();
                                filter.Issue = In.Values.value(QStringLiteral("IssueOrigin")).toInt();
                                f->Execute(filter, In.Values.value(QStringLiteral("GroupName")).toString());
                                shown = f;
                                label = f->lblOpis->text();
                                issues = ids(f->Issues().Grid);
                                receipts = ids(f->Receipts().Grid);
                                // Row 1 is the March issue, so the request recorded below must
                                // carry issueMar.
                                f->Issues().Grid->View->setCurrentIndex(f->Issues().Grid->Model->index(1, 0));
                                f->OpenDocument(f->Issues());
                                // An empty TWindow gives the launcher no form, which leaves the
                                // form to the test; it is deleted after the trigger.
                                return TWindow();
                            }));
    report.actSzczegoly->trigger();
    ASSERT_TRUE(shown);
    delete shown;
    // The March issue belongs here through its 10 units from abroad, although its other 2 came
    // from "kraj". The sales at home are left out by the issue origin.
    EXPECT_EQ(issues, (QList<int>{issueFeb, issueMar}));
    EXPECT_EQ(receipts, (QList<int>{receiptFeb, receiptMar}));
    EXPECT_EQ(label, QStringLiteral("Zestawienie dokumentów: za okres od 2031-02-01 do 2031-03-31\r\n"
                                    "przyjęcia z zagranicy, wydania za granicę, grupa towarów: Elektronika"));
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 11);
    EXPECT_EQ(opener.requests[0].DocumentId, issueMar);
    EXPECT_TRUE(opener.requests[0].Modal);
    EXPECT_TRUE(opener.requests[0].OwnsConnection);
}

TEST_F(Origins, TheRegisteredDocumentsWindowReadsTheLaunchersValues)
{
    fixture();
    TRaportTowarPrzyjecia_DokumentyForm* form = nullptr;
    // The factory registered by the program itself, unlike the replacement in the previous test,
    // so its own reading of the named values is what gets checked.
    const TReportWindowFactory registered = ReportWindowFactory(QStringLiteral("ShowRaportTowarPrzyjecia_DokumentyForm"));
    ASSERT_TRUE(bool(registered));
    TReportWindowInputs in;
    in.Connection = &main();
    // AllOrigins is false, so Origin decides; AllGroups is true, so the label says all groups. The
    // names and value types must match what the factory reads.
    in.Values = {{QStringLiteral("AllOrigins"), false}, {QStringLiteral("Origin"), int(oDomestic)},
                 {QStringLiteral("AllGroups"), true}, {QStringLiteral("GroupId"), 0},
                 {QStringLiteral("DateFrom"), QDateTime(QDate(2031, 3, 1), QTime(0, 0))},
                 {QStringLiteral("DateTo"), QDateTime(QDate(2031, 3, 31), QTime(0, 0))}};
    TWindow w = registered(in);
    form = qobject_cast<TRaportTowarPrzyjecia_DokumentyForm*>(w.Form);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Dokumenty PZ dla zestawienia"));
    EXPECT_EQ(form->Receipts().Grid->RowCount(), 1) << "the supplier without a country";
    EXPECT_EQ(form->lblOpis->text(), QStringLiteral("Zestawienie dokumentów: za okres od 2031-03-01 do 2031-03-31\r\n"
                                                    "przyjęcia z kraju, wszystkie grupy towarów"));
    grabToPng(form, QStringLiteral("RaportTowarPrzyjecia_DokumentyForm"));
    // The factory hands the form over to its caller, so the test frees it.
    delete form;
}

// The dialogs: what they remember wins over the report's values; a group
// that is gone falls back to all.
TEST_F(Origins, TheDialogsRememberTheirOriginsAndGroup)
{
    const int group = goodsGroup(QStringLiteral("Zapamiętana"));
    {
        TRaportTowarWydaniaPrzyjeciaParamForm d(nullptr);
        // In these values 1 stands for abroad and 2 for both. They are checked before show(),
        // because showing the dialog loads the stored settings over them.
        d.SetValues(QStringLiteral("Raport"), {{QStringLiteral("Receipt"), 2}, {QStringLiteral("Issue"), 1}});
        EXPECT_TRUE(d.rbPrzyjeciaWszystkie->isChecked());
        EXPECT_TRUE(d.rbWydaniaZagranica->isChecked());
        d.show();
        // Nothing stored yet: both go to "kraj".
        EXPECT_TRUE(d.rbPrzyjeciaKraj->isChecked());
        EXPECT_TRUE(d.rbWydaniaKraj->isChecked());
        d.rbPrzyjeciaZagranica->click();
        d.rbWydaniaWszystkie->click();
        d.SetLookupId(TRaportTowarPrzyjeciaParamForm::GroupValue(), group);
        // Accepting the dialog is what stores the choices; the registry is read back after the
        // dialog is gone.
        d.btnOK->click();
        const QVariantMap r = d.Results();
        EXPECT_EQ(r.value(QStringLiteral("Receipt")).toInt(), 1);
        EXPECT_EQ(r.value(QStringLiteral("Issue")).toInt(), 2);
        EXPECT_EQ(r.value(QStringLiteral("GroupId")).toInt(), group);
        EXPECT_EQ(r.value(QStringLiteral("GroupName")).toString(), QStringLiteral("Zapamiętana"));
    }
    // The default of -1 is no valid choice, so a value that was never written fails the comparison
    // instead of passing by chance.
    EXPECT_EQ(ReadRegInt(kIssueKey, QStringLiteral("PRZYJECIA"), -1), 1);
    EXPECT_EQ(ReadRegInt(kIssueKey, QStringLiteral("WYDANIA"), -1), 2);
    EXPECT_EQ(ReadRegInt(kIssueKey, QStringLiteral("GRUPA_TOWAROW_ID"), -1), group);

    TRaportTowarWydaniaPrzyjeciaParamForm again(nullptr);
    again.SetValues(QStringLiteral("Raport"), {});
    // Loaded directly, without showing the dialog. With no values given, the checked buttons and
    // the group can come only from the registry.
    again.LoadSettings();
    EXPECT_TRUE(again.rbPrzyjeciaZagranica->isChecked());
    EXPECT_TRUE(again.rbWydaniaWszystkie->isChecked());
    EXPECT_EQ(again.GroupId(), group);
    exec(QStringLiteral("DELETE FROM GRUPATOWAROW WHERE ID = :ID"), {group});
    TRaportTowarPrzyjeciaParamForm gone(nullptr);
    // Plants the id of the group just deleted, as if it had been remembered earlier. The dialog
    // must fall back to 0, all groups, and still let the user accept.
    WriteRegInt(kReceiptKey, QStringLiteral("GRUPA_TOWAROW_ID"), group);
    gone.SetValues(QStringLiteral("Raport"), {});
    gone.LoadSettings();
    EXPECT_EQ(gone.GroupId(), 0);
    EXPECT_TRUE(gone.btnOK->isEnabled());
}

// Made through its launcher row, a report reads on a transaction of its
// own, rolled back and freed with the window.
class OriginsOwnTransaction : public ReportFixture {
    void registerWindows() override { RegisterOriginReportWindows(); }
};

TEST_F(OriginsOwnTransaction, TheLaunchedReportReadsOnItsOwnTransaction)
{
    for (const char* name : {"ShowRaportTowarWydaniaPrzyjeciaForm", "ShowRaportTowarPrzyjeciaForm"}) {
        SCOPED_TRACE(name);
        // No connection is set here, which is what makes the report open its own; the tests above
        // pass main() instead.
        TReportWindowInputs in;
        TWindow w = ReportWindowFactory(QString::fromLatin1(name))(in);
        auto* report = qobject_cast<TOriginReportForm*>(w.Form);
        ASSERT_TRUE(report);
        // A QPointer turns null when its object is destroyed, so after the delete it shows whether
        // the connection was freed with the report. A plain pointer could not tell.
        QPointer<kel::db::Connection> own = &report->QueryConnection();
        EXPECT_NE(own.data(), &main());
        EXPECT_TRUE(own->inTransaction());
        delete report;
        EXPECT_TRUE(own.isNull()) << "the connection went with the window";
    }
}

} // namespace

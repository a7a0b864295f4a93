// The goods issue window offscreen: the six subtypes' layouts, opening
// parameters, the warehouse rules, printing a printed issue.
#include "tests/documents/warehouse/IssueFixture.h"

#include "tests/support/Offscreen.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

// Opens the goods issue window for each subtype and compares what it shows with what that subtype
// should show, then checks how the opening parameters, the warehouse and the user's rights shape
// it. The subtype, warehouse, customer and source receipt are passed when the window opens, so
// goods, receipts and rights are prepared before that. Most tests read the state of the controls;
// those of a new issue also query the database through the window's connection and through c. Some
// tests save pictures of the window as well.
class IssueWindow : public kel::issuetest::IssueFixture {};

// What each subtype shows: the columns, header fields, panels and actions
// that differ between them.
struct TLayoutCase {
    // Passed as the first opening parameter; the titles below show which document each number
    // opens.
    int Subtype;
    const char* Title;
    QStringList Columns;       // shown
    QStringList NotColumns;    // left out
    // Each flag stands for controls that come and go together: Cartons for the summing check box
    // and the carton action, IssueTypes for the issue type and customer buttons, TransportTab for
    // a second remarks tab.
    bool Discount, Delivery, Cartons, IssueTypes, TransportTab;
};

TEST_F(IssueWindow, EachSubtypeLaysOutItsColumnsFieldsPanelsAndActions)
{
    // Column groups shared by the cases: a subtype either shows a group whole or leaves it out
    // whole.
    const QStringList values = {QStringLiteral("Cena netto"), QStringLiteral("VAT"), QStringLiteral("Wartość brutto"),
                                QStringLiteral("Rabat")};
    const QStringList cartons = {QStringLiteral("Karton nr"), QStringLiteral("Waga brutto kartonu"),
                                 QStringLiteral("Waga netto sumaryczna")};
    const QStringList common = {QStringLiteral("Lp."), QStringLiteral("Towar"), QStringLiteral("Ilość")};
    // Each column is listed for every subtype, as shown or as left out, so a column that turns up
    // in the wrong layout fails too. WZW, for instance, adds the price columns and the discount,
    // and leaves out all carton columns.
    const TLayoutCase cases[] = {
        {0, "WYDANIE TOWARU - WZ", common, values + cartons + QStringList{"Rozchód", "PCB", "Kartonów"}, false, false, false, false, false},
        {1, "WYDANIE TOWARU - WW", common + QStringList{"Rozchód"}, values + cartons + QStringList{"PCB", "Kartonów"}, false, false, false, true, false},
        {2, "WYDANIE TOWARU - ZEZ", common, values + cartons + QStringList{"Rozchód", "PCB", "Kartonów"}, false, false, false, false, false},
        {3, "WYDANIE TOWARU - WZW", common + values, cartons + QStringList{"Rozchód", "PCB", "Kartonów"}, true, false, false, false, false},
        {4, "WYDANIE TOWARU - WZD", common + QStringList{"PCB", "Kartonów"}, values + cartons + QStringList{"Rozchód"}, false, true, false, false, false},
        {5, "WYDANIE TOWARU - WZE", common + cartons, values + QStringList{"Rozchód", "PCB", "Kartonów"}, false, false, true, false, true},
    };
    for (const TLayoutCase& t : cases) {
        SCOPED_TRACE(t.Title);
        TDokumentWZForm* f = open(0, {t.Subtype, w, customer});
        ASSERT_TRUE(f);
        EXPECT_EQ(f->lblDokument->text(), QString::fromUtf8(t.Title));
        for (const QString& col : t.Columns)
            EXPECT_TRUE(f->ColumnShown(col)) << col.toStdString();
        for (const QString& col : t.NotColumns)
            EXPECT_FALSE(f->ColumnShown(col)) << col.toStdString();
        // isHidden tells whether the control itself was hidden, whatever its parents do; isVisible
        // would also depend on the window and on the panels around it.
        EXPECT_EQ(!f->cmbRabat->isHidden(), t.Discount);
        // The whole delivery panel is switched, so the parent of one of its fields is asked.
        EXPECT_EQ(!f->edtPalet->parentWidget()->isHidden(), t.Delivery);
        EXPECT_EQ(!f->chkGrupujKartony->isHidden(), t.Cartons);
        EXPECT_EQ(f->actKartony->isVisible(), t.Cartons);
        EXPECT_EQ(!f->btnTypRozchodu->isHidden(), t.IssueTypes);
        EXPECT_EQ(!f->btnKontrahent->isHidden(), t.IssueTypes);
        // Just the export issue has the second tab, and its title is read only there, where index
        // 1 exists.
        EXPECT_EQ(f->tabUwagi->count(), t.TransportTab ? 2 : 1);
        if (t.TransportTab)
            EXPECT_EQ(f->tabUwagi->tabText(1), QStringLiteral("Uwagi transportowe"));
        // A new issue is neither invoiced nor printed from the window yet.
        EXPECT_FALSE(f->actFakturaDoWZ->isEnabled());
        EXPECT_FALSE(f->actDrukuj->isEnabled());
        // A fixed size keeps the pictures of the six subtypes comparable.
        f->resize(1000, 640);
        kel::test::grabToPng(f, QStringLiteral("GoodsIssue_%1").arg(t.Subtype));
        f->CloseMode = 1;
        f->close();
    }
}

TEST_F(IssueWindow, TabRunsThroughTheHeaderAndTheDeliveryThenTheLinesAndTheRemarks)
{
    TDokumentWZForm* f = open(0, {0, w, customer});
    ASSERT_TRUE(f);
    // The chain names controls that subtype 0 hides as well, such as cmbRabat and edtPalet, so it
    // fixes one order including hidden controls. A control added, renamed or moved in the window
    // has to be changed here too.
    EXPECT_EQ(kel::test::tabChain(f).toStdString(),
              "btnRelativeDocs ScrollBox cmbProfil edtKontrahent btnWybierzOdbiorce cmbMagazyn edtData edtOdebral cmbRabat "
              "btnTypRozchodu btnKontrahent edtPalet edtNrPojazdu edtZamowienie edtDataDostawy chkGrupujKartony btnWyprowadzIlosc GridPozycje "
              "qt_tabwidget_tabbar ScrollLeftButton ScrollRightButton memUwagi memUwagiTransport edtKopie chkLogo "
              "chkTransport chkKodKreskowy btnFaktura btnMenuDokument btnWczytajZKolektora");
}

TEST_F(IssueWindow, TheCartonModeOfAnExportIssueSwapsItsColumns)
{
    TDokumentWZForm* f = open(0, {5, w, customer});
    ASSERT_TRUE(f);
    // The starting state is checked first, so that the checks after the switch prove a change.
    EXPECT_TRUE(f->ColumnShown(QStringLiteral("Karton nr")));
    EXPECT_FALSE(f->ColumnShown(QStringLiteral("Kartonów")));
    EXPECT_FALSE(f->ColumnShown(QStringLiteral("Waga brutto sumaryczna")));
    f->chkGrupujKartony->setChecked(true);
    EXPECT_FALSE(f->ColumnShown(QStringLiteral("Karton nr")));
    EXPECT_TRUE(f->ColumnShown(QStringLiteral("Kartonów")));
    EXPECT_TRUE(f->ColumnShown(QStringLiteral("Waga brutto sumaryczna")));
    // The choice is also written to the document's data as 1, and it marks the issue as modified
    // like any other edit.
    EXPECT_EQ(f->QDokument->field(QStringLiteral("b_wze_grupuj_kartony")).asInteger(), 1);
    EXPECT_TRUE(f->Modified);
}

TEST_F(IssueWindow, ANewIssueIsInsertedInItsTransactionWithTheOpeningParameters)
{
    TDokumentWZForm* f = open(0, {3, w, customer});
    ASSERT_TRUE(f);
    ASSERT_GT(f->DocumentId, 0);
    // The new row is not committed yet, so it is read through the window's own connection; the
    // same query through c finds nothing.
    EXPECT_EQ(kel::test::value(*f->Connection(), QStringLiteral("SELECT X_FIRMA FROM WZ WHERE ID = :ID"), {f->DocumentId}).toInt(),
              customer);
    EXPECT_EQ(kel::test::value(*f->Connection(), QStringLiteral("SELECT X_MAGAZYN FROM WZ WHERE ID = :ID"), {f->DocumentId})
                  .toInt(),
              w);
    EXPECT_EQ(f->TypWydania, 3);
    // Other workstations do not see it until it is saved.
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM WZ WHERE ID = :ID"), {f->DocumentId}).toInt(), 0);
    // The title has the subtype's symbol and the new document text where a saved issue shows its
    // number.
    EXPECT_EQ(f->windowTitle(), QStringLiteral("WZW - Nowy dokument"));
}

TEST_F(IssueWindow, ANewIssueTakesTheCustomersTransportRemarks)
{
    // Written before the window opens, because a new issue takes the remarks from the customer at
    // that moment.
    kel::test::exec(*c, QStringLiteral("UPDATE FIRMA SET UWAGI_TRANSPORT = 'Rampa 3, dzwonić' WHERE ID = :F"), {customer});
    TDokumentWZForm* f = open(0, {5, w, customer});
    ASSERT_TRUE(f);
    // Checked in the document's data and in the editor, so the remarks are both ready to be saved
    // and visible.
    EXPECT_EQ(f->QDokument->field(QStringLiteral("UWAGI_TRANSPORT")).asString(), QStringLiteral("Rampa 3, dzwonić"));
    EXPECT_EQ(f->memUwagiTransport->toPlainText(), QStringLiteral("Rampa 3, dzwonić"));
}

TEST_F(IssueWindow, ANewInternalIssueHasNoCustomerEvenWhenOneIsPassed)
{
    // A customer is passed on purpose: subtype 1 has to drop it, both in the data and in
    // CustomerId.
    TDokumentWZForm* f = open(0, {1, w, customer});
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->QDokument->field(QStringLiteral("X_FIRMA")).isNull());
    EXPECT_EQ(f->CustomerId, 0);
    // The customer field shows only while the choice button is down.
    EXPECT_TRUE(f->edtKontrahent->isHidden());
    f->btnKontrahent->setChecked(true);
    EXPECT_FALSE(f->edtKontrahent->isHidden());
    // Pressing the button also stores its state under FIRMARW.
    EXPECT_TRUE(ReadSettingBool(QStringLiteral("FIRMARW"), false));
}

TEST_F(IssueWindow, AReturnToTheSupplierOffersOnlyWarehousesHoldingTheReceiptsGoods)
{
    // A warehouse without any receipt, which must therefore be missing from the list.
    const int other = Warehouse(QStringLiteral("Pusty"));
    const int kawa = Goods(QStringLiteral("Kawa"));
    const int line = Receipt(w, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("5"), QStringLiteral("10.00"));
    // The fourth parameter is the receipt being returned. Receipt gives back a line, so ReceiptOf
    // is needed to get its document.
    TDokumentWZForm* f = open(0, {2, w, customer, ReceiptOf(line)});
    ASSERT_TRUE(f);
    // Only the ids, the first of each pair, are collected, since the checks do not depend on the
    // order or the names.
    QList<int> offered;
    for (const auto& r : f->Warehouses)
        offered << r.first;
    EXPECT_TRUE(offered.contains(w));
    EXPECT_FALSE(offered.contains(other));
    EXPECT_EQ(f->ZezPzId, ReceiptOf(line));
}

TEST_F(IssueWindow, TheWarehouseCannotBeChangedOnceTheIssueHasLines)
{
    const int kawa = Goods(QStringLiteral("Kawa"));
    Receipt(w, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("5"), QStringLiteral("10.00"));
    TDokumentWZForm* f = open(0, {0, w, customer});
    ASSERT_TRUE(f);
    // Checked before the line is added: the passed warehouse alone does not lock the choice, the
    // first line does.
    EXPECT_TRUE(f->cmbMagazyn->isEnabled());
    addLine(*f, kawa, QStringLiteral("1"));
    EXPECT_FALSE(f->cmbMagazyn->isEnabled());
}

TEST_F(IssueWindow, AddingLinesWithoutAWarehouseSaysSo)
{
    TDokumentWZForm* f = open(0, {0, w, customer});
    ASSERT_TRUE(f);
    // The window opens with a warehouse and loses it here, so that nothing else is missing when
    // the line is added.
    f->QDokument->setValue(QStringLiteral("X_MAGAZYN"), QVariant());
    recorder().clear();
    // No handler waits for the picker: the message has to come before any window opens.
    f->actDodajTowarExecute();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie wybrano magazynu"));
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
}

TEST_F(IssueWindow, APrintedIssueIsPrintedAgainOnlyByAUserWhoMayModifyIt)
{
    const int kawa = Goods(QStringLiteral("Kawa"));
    Receipt(w, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("5"), QStringLiteral("10.00"));
    const int wz = committedIssue(kawa, QStringLiteral("1"));
    kel::test::exec(*c, QStringLiteral("UPDATE WZ SET B_PRINTED = TRUE WHERE ID = :ID"), {wz});

    // A user with the view right only: told, nothing printed.
    c->exec(QStringLiteral(
        "INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (401, 'Dostęp do wykazu dokumentów magazynowych', 'M') "
        "ON CONFLICT (ID) DO NOTHING;"
        "INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (541, 'ogladajacy', true) ON CONFLICT (ID) DO NOTHING;"
        "INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) SELECT 541, 401 WHERE NOT EXISTS "
        "(SELECT 1 FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = 541 AND X_PRAWA = 401)"));
    // The rights were just added to the tables, so both lists are read again before the user is
    // switched.
    LoadPrawa();
    LoadPrawaUzytkownika();
    // Switched before the window opens, as ModifyAllowed is checked right after that.
    CurrentUserId = 541;
    TDokumentWZForm* f = open(wz);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->ModifyAllowed);
    recorder().clear();
    // For this user the refusal is a plain statement: a single message and no question, so there
    // is no answer to queue.
    f->actDrukuj->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Ten dokument został już wydrukowany"));
    f->CloseMode = 1;
    f->close();

    // A user who may modify it is asked; No stops there.
    CurrentUserId = -1;
    f = open(wz);
    ASSERT_TRUE(f);
    recorder().clear();
    // Queued before the action. The count of 1 afterwards shows that nothing more came up after
    // the No.
    recorder().answer(ModalResult::No);
    f->actDrukuj->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?"));
}

TEST_F(IssueWindow, AnExistingIssueOpensReadOnlyAndEditModeShowsItsSubtypesActionsOnly)
{
    const int kawa = Goods(QStringLiteral("Kawa"));
    Receipt(w, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("5"), QStringLiteral("10.00"));
    const int wz = committedIssue(kawa, QStringLiteral("1"));
    TDokumentWZForm* f = open(wz);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->ViewMode);
    kel::test::grabToPng(f, QStringLiteral("GoodsIssueSaved"));
    // In view mode the actions that change lines are hidden, while the cost view stays available.
    EXPECT_FALSE(f->actDodajTowar->isVisible());
    EXPECT_TRUE(f->actKoszt->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("WZ W/1"));
    f->EnterEditMode();
    EXPECT_FALSE(f->ViewMode);
    EXPECT_TRUE(f->actDodajTowar->isVisible());
    // Edit mode does not bring back what the subtype leaves out: this is subtype 0, so the carton
    // action and the issue type button stay hidden.
    EXPECT_FALSE(f->actKartony->isVisible());
    EXPECT_TRUE(f->actEksportXML->isVisible());
    EXPECT_TRUE(f->btnTypRozchodu->isHidden());
    // The issue already has a line, so the warehouse stays locked in edit mode too.
    EXPECT_FALSE(f->cmbMagazyn->isEnabled());
}

}  // namespace

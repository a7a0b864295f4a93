// The production order window offscreen: its row in the window's
// transaction, the check and save, the number change, the issues and the
// receipt made from it, the fields that lock once it has documents, and
// the order list.
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/documents/production/ProductionFixture.h"
#include "tests/ui/launchers/LauncherFixture.h"

#include "documents/base/DocumentHold.h"
#include "documents/production/ListZP.h"
#include "platform/db/QueryModel.h"
#include "ui/DecimalEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <memory>

namespace {

using kel::pickertest::whenShown;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;
using namespace kel::productiontest;

// Each test drives real windows offscreen. What a window does in its own transaction is read
// through f->Connection(), and what it has committed is read through c, so the choice of
// connection in a check says which of the two is being proved.
class ProductionOrderWindow : public ProductionFixture {
protected:
    // Counts through c, the test's own connection, so an order that exists only in a window's open
    // transaction gives 0 and a committed one gives 1.
    int ordersWithId(int Id)
    {
        return kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM ZP WHERE ID = :Z"), {Id}).toInt();
    }
    // A trigger that refuses the internal issues of the warehouses named
    // in TEST_ODMOWA_WZ, as a failure in the middle of a run; made before
    // any window opens (a window's transaction reads WZ) and dropped after
    // they all closed.
    void refuseIssuesOf(int Warehouse)
    {
        // The table holds the refused warehouses, so the trigger looks them up at each insert and
        // can be switched per warehouse without being recreated.
        kel::test::exec(*c, QStringLiteral("CREATE TABLE IF NOT EXISTS TEST_ODMOWA_WZ (X_MAGAZYN integer)"));
        kel::test::exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION TEST_ODMOWA_WZ() RETURNS trigger LANGUAGE plpgsql AS "
                                           "$$ BEGIN IF EXISTS (SELECT 1 FROM TEST_ODMOWA_WZ WHERE X_MAGAZYN = NEW.X_MAGAZYN) "
                                           "THEN RAISE EXCEPTION 'magazyn zablokowany'; END IF; RETURN NEW; END; $$"));
        // BEFORE INSERT makes the exception hit the very statement that writes the issue's header,
        // so a run over two warehouses fails with the first warehouse's issue already written in
        // the same transaction.
        kel::test::exec(*c, QStringLiteral("CREATE TRIGGER TEST_ODMOWA_WZ BEFORE INSERT ON WZ FOR EACH ROW "
                                           "EXECUTE FUNCTION TEST_ODMOWA_WZ()"));
        kel::test::exec(*c, QStringLiteral("INSERT INTO TEST_ODMOWA_WZ VALUES (:M)"), {Warehouse});
        // Set only once all the objects exist; TearDown drops them on this flag, and dropping a
        // trigger that was never made would itself be an error.
        refusing = true;
    }
    // Empties the table but leaves the trigger in place, which then lets every insert through.
    // Dropping the trigger here would need an exclusive lock on WZ and could wait on the
    // transaction of a window that is still open.
    void allowIssues() { kel::test::exec(*c, QStringLiteral("DELETE FROM TEST_ODMOWA_WZ")); }
    void TearDown() override
    {
        // The windows go first, because their transactions have read WZ and the lock they hold
        // would block the DROP TRIGGER below.
        closeWindows();
        if (refusing) {
            // The trigger is dropped before its function, since PostgreSQL refuses to drop a
            // function that a trigger still depends on.
            kel::test::exec(*c, QStringLiteral("DROP TRIGGER TEST_ODMOWA_WZ ON WZ"));
            kel::test::exec(*c, QStringLiteral("DROP FUNCTION TEST_ODMOWA_WZ(); DROP TABLE TEST_ODMOWA_WZ"));
        }
        ProductionFixture::TearDown();
    }
    bool refusing = false;
    // Stock for the usual order of 10: 100 of flour in A, 50 boxes in B.
    void stock()
    {
        // An order of 10 needs 20 of flour and 10 boxes, so neither warehouse runs short and a run
        // over this stock makes two full issues.
        Receipt(a, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("100"), QStringLiteral("5.00"));
        Receipt(b, QStringLiteral("2017-05-10 10:00"), box, QStringLiteral("50"), QStringLiteral("2.00"));
    }
};

// A new order is a row of the window's transaction only: unsaved, it is
// gone when the window closes.
TEST_F(ProductionOrderWindow, ANewOrderLivesInTheWindowsTransactionUntilSaved)
{
    TDokumentZPForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    EXPECT_TRUE(f->IsNew);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Zlecenie produkcyjne - Nowy dokument"));
    // Read on the window's own connection, the only one that sees the row yet. Index 0 and the
    // placeholder number show that opening a new order takes no number.
    EXPECT_EQ(kel::test::text(*f->Connection(),
                              QStringLiteral("SELECT IDX || '|' || NR || '|' || X_UZYTKOWNIK || '|' || (SESSION_ID IS NOT NULL) "
                                             "|| '|' || (DATA = DATA_WYKONANIA) FROM ZP WHERE ID = :Z"),
                              {f->DocumentId}),
              QStringLiteral("0|- Nowy dokument|-1|true|true"));
    EXPECT_FALSE(f->btnDrukuj->isVisible());
    EXPECT_FALSE(f->btnSendEmail->isVisible());
    EXPECT_EQ(ordersWithId(f->DocumentId), 0) << "nobody else sees the new order";
    // The id is copied while the window is still there; f is not touched after closeWindows().
    const int id = f->DocumentId;
    closeWindows();
    EXPECT_EQ(ordersWithId(id), 0);
}

// The check names the first thing missing and puts the focus on its
// editor; a complete order is numbered and committed by the save.
TEST_F(ProductionOrderWindow, TheCheckTellsTheFirstGapAndTheSaveNumbersTheOrder)
{
    const int r = recipe(product, out, QStringLiteral("Drożdżowe"));
    TDokumentZPForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    // Expects exactly one error per check, so a validation that listed several gaps at once would
    // fail. focusWidget() gives the form's own focus child, whether or not the window is active
    // offscreen. The ASSERT leaves only the lambda, not the test.
    auto check = [&](const QString& Text, QWidget* Editor) {
        recorder().clear();
        EXPECT_FALSE(f->ValidateProductionOrder());
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().text(), Text);
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
        EXPECT_EQ(f->focusWidget(), Editor) << Text.toStdString();
    };
    // The gaps are filled one at a time in the order the check looks for them: goods, recipe,
    // quantity, price. Each new message therefore also proves that the value entered before it was
    // accepted.
    check(QStringLiteral("Nie wybrano towaru."), f->btnTowar);
    {
        // Stands in for the goods selection dialog and answers OK with the product's ID. It lives
        // only for this block, around the one click that needs it.
        kel::test::TRowStub picker(kel::test::row("ShowSelectTowarForm"), mrOk, {{QStringLiteral("ID"), product}});
        f->btnTowar->click();
    }
    EXPECT_EQ(f->edtTowar->text(), unique(QStringLiteral("Ciasto")));
    // Two entries although this test made one recipe. The check that follows still reports a
    // missing recipe, so choosing the goods does not choose a recipe by itself.
    ASSERT_EQ(f->cmbReceptura->count(), 2);
    check(QStringLiteral("Nie wybrano receptury."), f->cmbReceptura);
    f->cmbReceptura->setCurrentIndex(f->cmbReceptura->findData(r));
    // Choosing the recipe writes it into the order's row at once, inside the window's transaction
    // and well before the save.
    EXPECT_EQ(kel::test::value(*f->Connection(), QStringLiteral("SELECT X_RE FROM ZP WHERE ID = :Z"), {f->DocumentId}).toInt(), r);
    check(QStringLiteral("Nie wybrano ilości."), f->edtIlosc);
    f->edtIlosc->setValue(*kel::Decimal::parse(QStringLiteral("4")));
    check(QStringLiteral("Nie wybrano ceny."), f->edtCena);
    f->edtCena->setValue(*kel::Decimal::parse(QStringLiteral("9.50")));
    recorder().clear();
    EXPECT_TRUE(f->ValidateProductionOrder());

    f->SaveDocument();
    ASSERT_TRUE(f->SaveSucceeded) << shown().join('|').toStdString();
    // Read through c, so finding a number here also proves that the save committed.
    const QString number = kel::test::text(*c, QStringLiteral("SELECT NR FROM ZP WHERE ID = :Z"), {f->DocumentId});
    EXPECT_NE(number, QStringLiteral("- Nowy dokument"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Zlecenie produkcyjne ") + number);
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT (IDX > 0) || '|' || X_TOWAR || '|' || ILOSC || '|' || CENANETTO || '|' "
                                                 "|| (MODIFY_DATE IS NOT NULL) FROM ZP WHERE ID = :Z"),
                              {f->DocumentId}),
              QStringLiteral("true|%1|4.000|9.50|true").arg(product));

    // The number dialog sets the index and number.
    if (f->ViewMode)
        f->btnModyfikuj->trigger();
    // The number is changed in edit mode. The button above is triggered only if the save left the
    // form in view mode, so the test does not depend on which mode that is.
    ASSERT_FALSE(f->ViewMode);
    {
        // The stub hands back only NR and no index; the 77 expected in IDX below is the part of
        // 77/12/2030 before the first slash.
        kel::test::TRowStub dialog(kel::test::row("ShowEditZmianaNumeruForm"), mrOk,
                                   {{QStringLiteral("NR"), QStringLiteral("77/12/2030")}});
        f->ChangeNumber();
    }
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Zlecenie produkcyjne 77/12/2030"));
    EXPECT_EQ(kel::test::text(*f->Connection(), QStringLiteral("SELECT NR FROM ZP WHERE ID = :Z"), {f->DocumentId}),
              QStringLiteral("77/12/2030"));
    EXPECT_EQ(kel::test::value(*f->Connection(), QStringLiteral("SELECT IDX FROM ZP WHERE ID = :Z"), {f->DocumentId}).toInt(), 77);
    EXPECT_TRUE(f->Modified);
}

// The issues are committed at once, the pages show them, and what the
// issues were made of no longer changes.
TEST_F(ProductionOrderWindow, IssuesFromTheWindowAreCommittedAndLockTheProductRecipeAndQuantity)
{
    stock();
    const int zp = twoWarehouseOrder(QStringLiteral("10"));
    TDokumentZPForm* f = open(zp);
    ASSERT_NE(f, nullptr);
    showActive(f);
    if (f->ViewMode)
        f->btnModyfikuj->trigger();
    ASSERT_FALSE(f->ViewMode);
    // The state before the run, so that the locked fields checked afterwards can only come from
    // the issues made here.
    EXPECT_FALSE(f->RealisationStarted());
    EXPECT_TRUE(f->btnTowar->isEnabled());
    EXPECT_TRUE(f->cmbReceptura->isEnabled());

    ASSERT_TRUE(f->CreateProductionIssues()) << shown().join('|').toStdString();
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
    EXPECT_EQ(issuesOf(zp), 2);
    EXPECT_EQ(f->grdWydania->model()->rowCount(), 2);
    EXPECT_TRUE(f->RealisationStarted());
    // The three fields lock in different ways: the goods button is hidden, the recipe box disabled
    // and the quantity made read-only. A change to one of them has to be checked against its own
    // property.
    EXPECT_FALSE(f->btnTowar->isVisible());
    EXPECT_FALSE(f->cmbReceptura->isEnabled());
    EXPECT_TRUE(f->edtIlosc->isReadOnly());
    EXPECT_TRUE(f->edtCena->isEnabled() && !f->edtCena->isReadOnly()) << "the price stays open";

    // The cast to QueryModel lets the cells be read by field name, so the checks do not depend on
    // the order of the grid's columns.
    auto* realisation = qobject_cast<kel::db::QueryModel*>(f->grdRealizacja->model());
    ASSERT_NE(realisation, nullptr);
    ASSERT_EQ(realisation->rowCount(), 2);
    auto cell = [&](int Row, const char* Field) { return realisation->value(Row, QString::fromLatin1(Field)).toString(); };
    // The recipe takes 2 of flour per piece, so 10 pieces need 20; all 20 are issued, and 100 - 20
    // leaves 80 in stock. The stock column thus already counts the issues just made.
    EXPECT_EQ(QStringList({cell(0, "TOWAR"), cell(0, "ILOSC"), cell(0, "DO_WYDANIA"), cell(0, "WYDANO"), cell(0, "NA_MAGAZYNIE")}),
              QStringList({unique(QStringLiteral("Mąka")), QStringLiteral("2.000"), QStringLiteral("20.000"),
                           QStringLiteral("20.000"), QStringLiteral("80.000")}));
    EXPECT_EQ(cell(1, "MAGAZYN"), unique(QStringLiteral("Opakowania")));
    f->pcDokumenty->setCurrentWidget(f->tsRealizacja);
    kel::test::processEvents(10);
    kel::test::grabToPng(f, QStringLiteral("production-order-realisation"));
    EXPECT_TRUE(kel::test::untidyPlaces(f).isEmpty()) << kel::test::untidyPlaces(f).join('|').toStdString();

    // A second run finds nothing left.
    recorder().clear();
    EXPECT_FALSE(f->CreateProductionIssues());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Brak towarów do wydania.")});
    EXPECT_EQ(issuesOf(zp), 2);

    // Opened again, the order is locked as well.
    closeWindows();
    // A new form has nothing left over from the run, so the lock must come from the documents
    // stored for the order and not from a flag set while issuing.
    TDokumentZPForm* again = open(zp);
    ASSERT_NE(again, nullptr);
    showActive(again);
    if (again->ViewMode)
        again->btnModyfikuj->trigger();
    EXPECT_TRUE(again->RealisationStarted());
    EXPECT_FALSE(again->cmbReceptura->isEnabled());
    EXPECT_TRUE(again->edtIlosc->isReadOnly());
}

// The first failure ends the whole run: no issue stays and no number is
// used up, and the user is told once.
TEST_F(ProductionOrderWindow, AFailureInTheSecondWarehouseLeavesNoIssueAndUsesNoNumber)
{
    stock();
    const int zp = twoWarehouseOrder(QStringLiteral("10"));
    const int before = lastIssueIndex();
    // Only B is refused, and this comes before the window opens, as creating the trigger needs a
    // lock on WZ.
    refuseIssuesOf(b);
    TDokumentZPForm* f = open(zp);
    ASSERT_NE(f, nullptr);
    showActive(f);
    EXPECT_FALSE(f->CreateProductionIssues());
    ASSERT_EQ(recorder().count(), 1u) << shown().join('|').toStdString();
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("magazyn zablokowany"))) << shown().join('|').toStdString();
    EXPECT_EQ(issuesOf(zp), 0);
    // The first issue had taken before + 1 when the second failed; the last index is back at
    // before, so the numbering was undone together with the documents.
    EXPECT_EQ(lastIssueIndex(), before);
    // Counted by warehouse and not through ZP_X_WZ, so an issue left behind without its link to
    // the order would be found too.
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM WZ WHERE TYP_WYDANIA = 1 AND X_MAGAZYN IN (:A, :B)"),
                               {a, b})
                  .toInt(),
              0);
    EXPECT_FALSE(f->RealisationStarted());

    allowIssues();
    recorder().clear();
    // The same window runs again without being reopened, so the failed run must leave its
    // connection usable. The two numbers below start at before + 1, with no gap from the failure.
    ASSERT_TRUE(f->CreateProductionIssues()) << shown().join('|').toStdString();
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT string_agg(D.IDX::text, ',' ORDER BY D.IDX) FROM ZP_X_WZ X "
                                                 "JOIN WZ D ON D.ID = X.X_WZ WHERE X.X_ZP = :Z"),
                              {zp}),
              QStringLiteral("%1,%2").arg(before + 1).arg(before + 2));
}

// An order another workstation holds (its issues being written, or its
// receipt window open) is told at once: nothing is issued and no number
// used; once it is free the run goes on.
TEST_F(ProductionOrderWindow, IssuesOfAnOrderAnotherWorkstationHoldsAreRefusedAtOnce)
{
    stock();
    const int zp = twoWarehouseOrder(QStringLiteral("10"));
    const int before = lastIssueIndex();
    TDokumentZPForm* f = open(zp);
    ASSERT_NE(f, nullptr);
    showActive(f);
    auto other = kel::test::openCompany();
    // The hold lasts as long as this transaction. The guard sits in a unique_ptr so that the test
    // can end it midway with reset(), which frees the order for the second run.
    auto hold = std::make_unique<kel::db::TransactionGuard>(*other);
    ASSERT_TRUE(kel::documents::HoldDocument(*other, dkZP, zp));
    EXPECT_FALSE(f->CreateProductionIssues());
    EXPECT_EQ(shown(), QStringList{kel::production::OrderHeldElsewhereText()});
    EXPECT_EQ(issuesOf(zp), 0);
    EXPECT_EQ(lastIssueIndex(), before);

    hold.reset();
    recorder().clear();
    ASSERT_TRUE(f->CreateProductionIssues()) << shown().join('|').toStdString();
    EXPECT_EQ(issuesOf(zp), 2);
}

// The receipt: the question about the price, the receipt window that owns
// the receipt's transaction, and nothing left when it closes unsaved.
TEST_F(ProductionOrderWindow, TheReceiptTakesTheIssuesCostAndStaysOnlyWhenItsWindowSaves)
{
    Receipt(a, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("50"), QStringLiteral("6.00"));
    const int r = recipe(product, out);
    ingredient(r, flour, a, QStringLiteral("2"));
    // The order's price of 11.00 differs on purpose from the cost of its issues: 20 of flour at
    // 6.00 is 120.00, or 12.00 for each of the 10 pieces. The price on the receipt thus shows
    // which answer was followed.
    const int zp = order(r, QStringLiteral("10"), QStringLiteral("11.00"));
    issue(zp);
    TDokumentZPForm* f = open(zp);
    ASSERT_NE(f, nullptr);
    showActive(f);

    // Closed unsaved: no receipt and no link.
    QString price;
    // Set up before the call, because the receipt window opens and closes inside
    // CreateProductionReceipt(). The price is read through the receipt window's own connection, as
    // its line is not committed.
    whenShown<TDokumentPZForm>([&](TDokumentPZForm& pz) {
        price = kel::test::text(*pz.Connection(), QStringLiteral("SELECT CENANETTO::text || '|' || ILOSC::text "
                                                                 "FROM PZ_X_TOWAR WHERE X_PZ = :P"),
                                {pz.DocumentId});
        pz.CloseMode = 1;
        pz.close();
    });
    recorder().answer(ModalResult::Yes);
    // True although no receipt stays, as the counts below show; the result must not be read as
    // proof that a receipt was saved.
    EXPECT_TRUE(f->CreateProductionReceipt());
    ASSERT_GE(recorder().count(), 1u);
    EXPECT_EQ(recorder().messages().front().text(), kel::production::ReceiptPriceQuestion());
    EXPECT_EQ(price, QStringLiteral("12.0000|10.000"));
    EXPECT_EQ(receiptsOf(zp), 0);
    // Looks in the product's warehouse directly, so a receipt left without a link to the order
    // would also be noticed.
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM PZ WHERE X_MAGAZYN = :M"), {out}).toInt(), 0);

    // No keeps the order's price; the saved receipt is numbered, linked
    // and shown.
    recorder().clear();
    whenShown<TDokumentPZForm>([&](TDokumentPZForm& pz) {
        pz.SaveDocument();
        EXPECT_TRUE(pz.SaveSucceeded);
        pz.CloseMode = 1;
        pz.close();
    });
    recorder().answer(ModalResult::No);
    EXPECT_TRUE(f->CreateProductionReceipt());
    EXPECT_EQ(receiptsOf(zp), 1) << shown().join('|').toStdString();
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT P.TYP_PRZYJECIA || '|' || (P.NR <> '- Nowy dokument') || '|' || "
                                                 "L.CENANETTO FROM ZP_X_PZ X JOIN PZ P ON P.ID = X.X_PZ "
                                                 "JOIN PZ_X_TOWAR L ON L.X_PZ = P.ID WHERE X.X_ZP = :Z"),
                              {zp}),
              QStringLiteral("1|true|11.0000"));
    EXPECT_EQ(f->grdPrzyjecia->model()->rowCount(), 1);

    // A second receipt of the same order is refused.
    recorder().clear();
    // No answer is prepared this time: the refusal comes before the question about the price and
    // is the only message.
    EXPECT_FALSE(f->CreateProductionReceipt());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Do tego zlecenia produkcyjnego utworzono już dokument przyjęcia.")});
}

// Two refusals of a receipt, each told by a single message before any question or receipt window.
TEST_F(ProductionOrderWindow, AReceiptThatIssuesDoNotCoverOrWithoutAWarehouseIsRefused)
{
    // The order needs 20 of flour and the stock holds 15, so issue() takes 15 and the issues fall
    // 5 short of what 10 pieces need.
    Receipt(a, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("15"), QStringLiteral("6.00"));
    const int r = recipe(product, out);
    ingredient(r, flour, a, QStringLiteral("2"));
    const int zp = order(r, QStringLiteral("10"));
    issue(zp);
    TDokumentZPForm* f = open(zp);
    ASSERT_NE(f, nullptr);
    showActive(f);
    EXPECT_FALSE(f->CreateProductionReceipt());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Brak wystarczającej ilości do pzryjęcia.")});
    EXPECT_EQ(recorder().last().kind(), DialogKind::Info);

    // Changed behind the open window, and the next call already reports it, so the recipe's
    // warehouse is not remembered from the opening. The shortfall is still there, so the missing
    // warehouse takes precedence over it.
    kel::test::exec(*c, QStringLiteral("UPDATE RE SET X_MAGAZYN = NULL WHERE ID = :R"), {r});
    recorder().clear();
    EXPECT_FALSE(f->CreateProductionReceipt());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Brak zdefiniowanego magazynu.")});
    EXPECT_EQ(receiptsOf(zp), 0);
}

// Issues and receipts are warehouse documents: a user who may only view
// them is told so before anything is asked or written.
TEST_F(ProductionOrderWindow, WithoutTheRightToCreateWarehouseDocumentsNothingIsIssuedOrReceived)
{
    // With full stock and a complete order, only the missing right can stop the issues.
    stock();
    const int zp = twoWarehouseOrder(QStringLiteral("10"));
    loginWithRights({401});
    TDokumentZPForm* f = open(zp);
    ASSERT_NE(f, nullptr);
    showActive(f);
    EXPECT_FALSE(f->CreateProductionIssues());
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_FALSE(f->CreateProductionReceipt());
    // The recorder is not cleared in between, so a count of 2 means the second refusal added
    // exactly one message.
    EXPECT_EQ(recorder().count(), 2u);
    EXPECT_EQ(issuesOf(zp), 0);
    EXPECT_EQ(receiptsOf(zp), 0);
}

// The same order is shown in two lists, one per set of rights, then deleted twice: once refused by
// a trigger and once for real.
TEST_F(ProductionOrderWindow, TheListAddsAndDeletesByRightsAndTellsARefusedDelete)
{
    const int r = recipe(product, out);
    const int zp = order(r, QStringLiteral("2"));
    // The note is made unique and used as the list's filter, so the order under test is the only
    // row and IsEmpty() can tell whether it is gone.
    kel::test::exec(*c, QStringLiteral("UPDATE ZP SET NR = :N, UWAGI = :U WHERE ID = :Z"),
                    {QStringLiteral("ZP/5/2030"), unique(QStringLiteral("do usunięcia")), zp});
    loginWithRights({401});
    {
        // This list ends with its block; the list that follows is built after the second login, so
        // it starts with the new rights.
        TListZPForm list(nullptr, lmBrowse, 0, c);
        list.SetFilterParams(unique(QStringLiteral("do usunięcia")));
        list.RefreshList(zp);
        ASSERT_FALSE(list.IsEmpty());
        EXPECT_FALSE(list.actDodaj->isEnabled());
        EXPECT_FALSE(list.actUsun->isEnabled());
        // Called directly, past the disabled action: the method must check the right itself, and
        // it does nothing without even asking.
        list.DeleteRecord();
        EXPECT_EQ(recorder().count(), 0u);
        EXPECT_EQ(ordersWithId(zp), 1);
    }
    loginWithRights({401, 402, 404});
    TListZPForm list(nullptr, lmBrowse, 0, c);
    list.SetFilterParams(unique(QStringLiteral("do usunięcia")));
    list.RefreshList(zp);
    EXPECT_TRUE(list.actDodaj->isEnabled());
    EXPECT_TRUE(list.actUsun->isEnabled());

    // A delete the database refuses names the order and keeps it.
    kel::test::exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION TEST_ODMOWA_ZP() RETURNS trigger LANGUAGE plpgsql AS "
                                       "$$ BEGIN RAISE EXCEPTION 'zlecenie w produkcji'; END; $$"));
    kel::test::exec(*c, QStringLiteral("CREATE TRIGGER TEST_ODMOWA_ZP BEFORE DELETE ON ZP FOR EACH ROW "
                                       "EXECUTE FUNCTION TEST_ODMOWA_ZP()"));
    recorder().answer(ModalResult::Yes);
    list.DeleteRecord();
    // Dropped before the asserts, since a failed ASSERT_EQ returns from the test and would leave a
    // trigger that blocks every later delete from ZP.
    kel::test::exec(*c, QStringLiteral("DROP TRIGGER TEST_ODMOWA_ZP ON ZP; DROP FUNCTION TEST_ODMOWA_ZP()"));
    // Two messages: the confirmation, answered Yes, and then the refusal, which must carry the
    // database's own reason along with the order's number.
    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_EQ(recorder().messages().front().text(),
              QStringLiteral("Czy chcesz usunąć zlecenie produkcujne o numerze ZP/5/2030?"));
    EXPECT_TRUE(recorder().last().text().startsWith(
        QStringLiteral("Nie można usunąć zlecenia produkcyjnego o numerze:\r\nZP/5/2030\r\n")));
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("zlecenie w produkcji")));
    EXPECT_EQ(ordersWithId(zp), 1);

    recorder().clear();
    recorder().answer(ModalResult::Yes);
    // The same list deletes the order once the trigger is gone, so the refused attempt left it
    // usable, and it refreshes itself afterwards.
    list.DeleteRecord();
    EXPECT_EQ(ordersWithId(zp), 0);
    EXPECT_TRUE(list.IsEmpty());
}

} // namespace

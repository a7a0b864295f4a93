// Warehouses, cash desks and banks over a company database.
#include "core/MirtTransactions.h"
#include "masterdata/warehouses/SelectAktualnyMagazyn.h"
#include "masterdata/warehouses/SelectMagazynPrzypisz.h"
#include "masterdata/warehouses/WarehouseEditors.h"
#include "masterdata/warehouses/WarehouseLists.h"
#include "masterdata/warehouses/WarehouseWindows.h"
#include "masterdata/warehouses/Warehouses.h"
#include "tests/masterdata/MasterWindowTest.h"
#include "ui/launchers/FormLauncher.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using kel::test::recorder;
using kel::test::selectRow;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Tests here name their warehouses with a leading "T " or "mag" in any case, which is how SetUp
// recognises and removes them. A warehouse named otherwise would stay behind for later tests.
class Warehouses : public kel::test::MasterWindowTest {
protected:
    Warehouses()
        : MasterWindowTest([] { RegisterWarehouseWindows(); })
    {
    }
    void SetUp() override
    {
        MasterWindowTest::SetUp();
        // When the base has skipped the test there is no database to clean, so the delete must not
        // be reached.
        if (IsSkipped())
            return;
        // The grants go first because they refer to warehouses. That table is emptied completely,
        // not just for the test warehouses. LIKE respects case and ILIKE does not, so both
        // "Magazyn" and "magazynek" are removed.
        exec(QStringLiteral("DELETE FROM MAGAZYN_X_PRAWA; DELETE FROM MAGAZYN WHERE NAZWA LIKE 'T %' OR NAZWA ILIKE 'mag%'"));
    }
    void filter(TBaseListForm& List, const QString& Text)
    {
        List.edtZnajdz->setText(Text);
        // Events are processed after the text changes, giving the list time to apply the filter
        // before the caller reads its rows.
        kel::test::processEvents(650);
    }
};

TEST_F(Warehouses, TheFilterIsCaseSensitiveOverTheWholeName)
{
    // Each name covers one rule: two begin with "Mag", one begins with "mag" and one has "Mag"
    // only at its end.
    const int main = md().warehouse(QStringLiteral("Magazyn główny"));
    const int shop = md().warehouse(QStringLiteral("Magazyn sklepu"));
    const int lower = md().warehouse(QStringLiteral("magazynek"));
    const int other = md().warehouse(QStringLiteral("T Sklep Mag"));
    TListMagazynForm list;
    showActive(&list);
    EXPECT_TRUE(selectRow(list, other)) << "the list opens with every warehouse";
    // The star matches any ending but nothing is allowed in front, so "Magazyn sklepu" fits and "T
    // Sklep Mag" does not.
    filter(list, QStringLiteral("Mag*"));
    EXPECT_TRUE(selectRow(list, main));
    EXPECT_TRUE(selectRow(list, shop));
    EXPECT_FALSE(selectRow(list, lower));
    EXPECT_FALSE(selectRow(list, other)) << "the text starts the name";
    filter(list, QStringLiteral("mag*"));
    // The whole column is compared, which works because SetUp removed other warehouses that begin
    // with these letters.
    EXPECT_EQ(column(list, QStringLiteral("nazwa")), QStringList{QStringLiteral("magazynek")});
    filter(list, QString());
    // An emptied filter is not the same as a list just opened, which showed the warehouses before
    // any text was typed.
    EXPECT_EQ(list.QList->rowCount(), 0) << "an empty filter lists nothing";
}

TEST_F(Warehouses, OnlyTheFittingStepIsOfferedAndABlockedWarehouseIsNoCurrentOne)
{
    const int open = md().warehouse(QStringLiteral("T Otwarty"));
    const int closed = md().warehouse(QStringLiteral("T Zamknięty"));
    TListMagazynForm list;
    showActive(&list);
    ASSERT_TRUE(selectRow(list, closed));
    recorder().answer(ModalResult::Yes);
    list.SetCurrentActive(false);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz deaktywować dostęp do magazynu „T Zamknięty”?"));
    EXPECT_FALSE(value(QStringLiteral("SELECT B_AKTYWNY FROM MAGAZYN WHERE ID = :ID"), {closed}).toBool());
    EXPECT_EQ(list.CurrentId(), closed) << "the list stays on the warehouse";
    // Checked without calling UpdateActions, so SetCurrentActive has to refresh the actions
    // itself. After a plain change of selection, further down, the test calls it explicitly.
    EXPECT_TRUE(list.actAktywuj->isVisible());
    EXPECT_FALSE(list.actBlokuj->isVisible());
    kel::test::grabToPng(&list, QStringLiteral("ListMagazyn"));
    ASSERT_TRUE(selectRow(list, open));
    list.UpdateActions();
    EXPECT_FALSE(list.actAktywuj->isVisible());
    EXPECT_TRUE(list.actBlokuj->isVisible());

    TSelectAktualnyMagazynForm current;
    // Given before the dialog is shown, so the preselection is made against the warehouses that
    // the dialog offers.
    current.SetCurrentWarehouse(closed);
    showActive(&current);
    EXPECT_EQ(current.cbMagazyn->findData(closed), -1) << "a blocked warehouse is not offered";
    EXPECT_NE(current.cbMagazyn->findData(open), -1);
    EXPECT_EQ(current.cbMagazyn->currentIndex(), -1) << "a blocked current warehouse: nothing chosen";
    // With nothing chosen the map is empty rather than holding an ID of 0, so callers must check
    // for that before reading it.
    EXPECT_TRUE(current.Values().isEmpty());
    current.hide();

    TSelectAktualnyMagazynForm again;
    again.SetCurrentWarehouse(open);
    showActive(&again);
    EXPECT_EQ(again.Values().value(QStringLiteral("ID")).toInt(), open);
}

TEST_F(Warehouses, TheChosenWarehouseBecomesTheCurrentOne)
{
    const int id = md().warehouse(QStringLiteral("T Hurtownia"));
    // Reset so that the comparison after the launcher proves the dialog changed it and not an
    // earlier test.
    AktMag = 0;
    whenModal([id] {
        auto* d = qobject_cast<TSelectAktualnyMagazynForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->cbMagazyn->setCurrentIndex(d->cbMagazyn->findData(id));
        d->btnOK->click();
    });
    EXPECT_TRUE(ShowSelectAktualnyMagazynForm(nullptr));
    // On OK the launcher updates both globals, the id and the name, so they describe the same
    // warehouse.
    EXPECT_EQ(AktMag, id);
    EXPECT_EQ(CurrentWarehouseName, QStringLiteral("T Hurtownia"));
}

TEST_F(Warehouses, ABlankNameKeepsSaveOff)
{
    // The three editors share the name rule through their base class, so one loop covers a
    // warehouse, a cash desk and a bank.
    for (TWarehouseEditForm* editor : std::initializer_list<TWarehouseEditForm*>{new TEditMagazynForm, new TEditKasaForm,
                                                                                  new TEditBankForm}) {
        // Takes ownership at the start of each round, so the editor is closed and freed before the
        // next one is shown.
        std::unique_ptr<TWarehouseEditForm> guard(editor);
        // An id of 0 opens the editor for a new record, and it is set before showing, which is why
        // the name starts empty.
        editor->SetRecordId(0);
        showActive(editor);
        EXPECT_FALSE(editor->btnOK->isEnabled()) << editor->windowTitle().toStdString();
        // Spaces alone count as blank, while " T Nowy " passes: the test is on what is left after
        // trimming, not on the length.
        editor->edtNazwa->setText(QStringLiteral("   "));
        EXPECT_FALSE(editor->btnOK->isEnabled());
        editor->edtNazwa->setText(QStringLiteral(" T Nowy "));
        EXPECT_TRUE(editor->btnOK->isEnabled());
        editor->edtNazwa->clear();
        EXPECT_FALSE(editor->btnOK->isEnabled());
    }
    TEditMagazynForm shot;
    shot.SetRecordId(md().warehouse(QStringLiteral("T Magazyn na zdjęciu"), QStringLiteral("MZ")));
    showActive(&shot);
    EXPECT_EQ(shot.edtNazwa->text(), QStringLiteral("T Magazyn na zdjęciu"));
    kel::test::grabToPng(&shot, QStringLiteral("EditMagazyn"));
}

TEST_F(Warehouses, ADeskOrBankNeedsASymbolAndACurrency)
{
    for (bool bank : {false, true}) {
        // Both rounds share one recorder, and the count of 2 below is meant for a single round.
        recorder().clear();
        // The cast gives both branches a common type, as pointers to the two sibling editor
        // classes do not convert to each other.
        std::unique_ptr<TWarehouseEditForm> editor(bank ? static_cast<TWarehouseEditForm*>(new TEditBankForm)
                                                        : new TEditKasaForm);
        editor->SetRecordId(0);
        showActive(editor.get());
        editor->edtNazwa->setText(QStringLiteral("T Kasa walutowa"));
        // The name alone enables the button, so the other fields are checked on the click, one
        // message at a time: the symbol first, then the currency.
        editor->btnOK->click();
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Pole „Symbol” musi być wypełnione"));
        editor->edtSymbol->setText(QStringLiteral("KW"));
        editor->btnOK->click();
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Pole „Waluta” musi być wypełnione"));
        EXPECT_TRUE(editor->isVisible());
        editor->cbWaluta->setCurrentIndex(editor->cbWaluta->findData(-1));
        editor->btnOK->click();
        // Still the two refusals: the third click saved without a message.
        EXPECT_EQ(recorder().count(), 2u);
        const QString table = bank ? QStringLiteral("BANK") : QStringLiteral("KASA");
        // Joins the symbol with the currency's id, so "KW" and -1 give "KW-1"; the hyphen is the
        // minus sign of the id.
        EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT SYMBOL || X_WALUTA FROM %1 WHERE NAZWA = 'T Kasa walutowa'")
                                              .arg(table)),
                  QStringLiteral("KW-1"));
        exec(QStringLiteral("DELETE FROM %1 WHERE NAZWA = 'T Kasa walutowa'").arg(table));
    }
}

TEST_F(Warehouses, ANewWarehouseIsListedAndTheListStandsOnIt)
{
    TListMagazynForm list;
    showActive(&list);
    whenModal([] {
        auto* d = qobject_cast<TEditMagazynForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->edtNazwa->setText(QStringLiteral("T Nowy magazyn"));
        d->edtSymbol->setText(QStringLiteral("NM"));
        d->btnOK->click();
    });
    list.AddRecord();
    // Looked up by name because the editor does not hand the id to the test. A missing row would
    // give 0, which the next line rejects.
    const int id = value(QStringLiteral("SELECT ID FROM MAGAZYN WHERE NAZWA = 'T Nowy magazyn'")).toInt();
    ASSERT_NE(id, 0);
    EXPECT_EQ(list.CurrentId(), id);
    // The test never set this flag, so a new warehouse is stored as active by default.
    EXPECT_TRUE(value(QStringLiteral("SELECT B_AKTYWNY FROM MAGAZYN WHERE ID = :ID"), {id}).toBool());
}

TEST_F(Warehouses, TickingGrantsTheRightTooAndUntickingKeepsIt)
{
    const int user = md().user(QStringLiteral("t_magazynier"));
    const int warehouse = md().warehouse(QStringLiteral("T Skład"));
    const int right = 401;
    // Clears the rights the user may already hold, so the grant counted below can only come from
    // the tick.
    exec(QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = %1").arg(user));
    // The user editor's transaction, as the dialog gets it.
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    // The dialog writes through the connection it is given and leaves the commit to that
    // connection's owner.
    TSelectMagazynPrzypiszForm dialog(nullptr, tx.get());
    dialog.Setup(right, user, 0, 0);
    showActive(&dialog);
    const auto& rows = dialog.QMagazyny->Rows();
    // Finds the row by warehouse id, since other warehouses may be listed before it.
    int row = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].WarehouseId == warehouse)
            row = i;
    ASSERT_GE(row, 0);
    // Column 1 holds the tick; setting its check state is what writes to the database.
    const QModelIndex tick = dialog.QMagazyny->index(row, 1);
    EXPECT_EQ(tick.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    ASSERT_TRUE(dialog.QMagazyny->setData(tick, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(tick.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    const QString plain = QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U AND X_PRAWA = :P");
    const QString limited = QStringLiteral("SELECT COUNT(*) FROM MAGAZYN_X_PRAWA WHERE X_UZYTKOWNIK = :U AND X_PRAWA = :P "
                                           "AND X_MAGAZYN = :M");
    // Read through tx, which sees its own uncommitted rows. The main connection, asked two lines
    // later, must not see them yet.
    EXPECT_EQ(kel::test::value(*tx, plain, {user, right}).toInt(), 1) << "the right itself is granted";
    EXPECT_EQ(kel::test::value(*tx, limited, {user, right, warehouse}).toInt(), 1);
    EXPECT_EQ(count(plain, {user, right}), 0) << "nothing is stored before the editor commits";

    // Removes only the limit to this warehouse. The plain right remains, so unticking is not the
    // exact reverse of ticking.
    ASSERT_TRUE(dialog.QMagazyny->setData(tick, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(kel::test::value(*tx, limited, {user, right, warehouse}).toInt(), 0);
    EXPECT_EQ(kel::test::value(*tx, plain, {user, right}).toInt(), 1) << "unticking keeps the right";
    // Ticked once more so that the commit has a warehouse grant to store.
    ASSERT_TRUE(dialog.QMagazyny->setData(tick, Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(CommitTransaction(*tx));
    EXPECT_EQ(count(limited, {user, right, warehouse}), 1);

    // Opened again, the grid shows the grant.
    TSelectMagazynPrzypiszForm again(nullptr, nullptr);
    // This dialog gets no transaction, so the tick it shows has to come from committed data.
    again.Setup(right, user, 0, 0);
    showActive(&again);
    EXPECT_EQ(again.QMagazyny->index(row, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(Warehouses, ARefusedToggleKeepsTheTickAndTheCallersTransaction)
{
    const int user = md().user(QStringLiteral("t_odmowa"));
    // Guarantees at least one row to tick. Which warehouse comes first does not matter, because
    // the right is what gets refused.
    md().warehouse(QStringLiteral("T Odmowa"));
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    // An uncommitted row that represents the editor's other changes; it must still be there after
    // the refused grant.
    tx->exec(QStringLiteral("INSERT INTO TOWAR (NAZWA) VALUES ('T praca edytora')"));
    TSelectMagazynPrzypiszForm dialog(nullptr, tx.get());
    dialog.Setup(99999, user, 0, 0);  // no such right: the server refuses
    showActive(&dialog);
    ASSERT_GT(dialog.QMagazyny->rowCount(), 0);
    const QModelIndex tick = dialog.QMagazyny->index(0, 1);
    // A refused write makes setData return false and leaves the box unticked, so the grid does not
    // claim a grant that the database lacks.
    EXPECT_FALSE(dialog.QMagazyny->setData(tick, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(tick.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Wywołanie ExecSQL"));
    // In PostgreSQL a failed statement blocks the rest of the transaction unless it is rolled back
    // to a savepoint. A usable connection and the surviving row show that only the failed grant
    // was undone.
    EXPECT_TRUE(IsTransactionUsable(*tx)) << "the editor's other work survives";
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE NAZWA = 'T praca edytora'")).toInt(), 1);
    // Discards the goods row, so this test leaves nothing in that table.
    RollbackTransaction(*tx);
}

TEST_F(Warehouses, DeletingAsksWithNoAsTheDefault)
{
    const int id = md().warehouse(QStringLiteral("T Do usunięcia"));
    TListMagazynForm list;
    showActive(&list);
    ASSERT_TRUE(selectRow(list, id));
    recorder().answer(ModalResult::No);
    list.DeleteRecord();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy usunąć wybrany magazyn?"));
    // The focus starts on No, so pressing Enter by accident deletes nothing. The question for a
    // VAT rate starts on Yes.
    EXPECT_FALSE(recorder().last().request.focusYes);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MAGAZYN WHERE ID = :ID"), {id}), 1);
    recorder().answer(ModalResult::Yes);
    // The row is not selected again: after the refusal the list must still stand on the same
    // warehouse for this call to delete it.
    list.DeleteRecord();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MAGAZYN WHERE ID = :ID"), {id}), 0);
}

} // namespace

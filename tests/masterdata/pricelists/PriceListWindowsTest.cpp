// The price-list list and editor, offscreen, through their launcher rows.
#include "tests/masterdata/pricelists/PriceListFixture.h"

#include "masterdata/pricelists/EditCennik.h"
#include "masterdata/pricelists/ListCennik.h"
#include "masterdata/pricelists/PriceListGrid.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/DecimalEdit.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace kel::test {
namespace {

// The editor works in a transaction of its own. The tests therefore read the same line twice:
// through the editor's Connection() for what it has done so far, and through main() for what is
// committed. edit() drives the modal editor, and the list window tests build their window through
// the launcher's factory and call its actions directly.
class PriceListWindows : public PriceListFixture {
protected:
    // Runs Body on the editor of Id opened modally by its launcher; Body
    // ends the editor. The launcher's result.
    bool edit(int& Id, std::function<void(TEditCennikForm&)> Body)
    {
        // The callback has to be armed before the launcher is called, because the launcher blocks
        // until the editor closes. An editor still open after Body is reported as a failure and
        // cancelled, so that the run can go on.
        whenModal([Body] {
            auto* d = qobject_cast<TEditCennikForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            Body(*d);
            if (d->isVisible()) {
                ADD_FAILURE() << "the editor stayed open";
                d->btnCancel->click();
            }
        });
        // Id goes in as 0 for a new list and comes back as the id of the saved row, which the
        // tests use for their checks.
        return ShowEditCennikForm(Id, nullptr, true, nullptr);
    }
    static QString lineOn(db::Connection& C, int List)
    {
        return kel::test::text(C, QStringLiteral("SELECT string_agg(concat_ws('|', CENABAZOWA, CENANETTO, CENABRUTTO), "
                                                 "';' ORDER BY ID) FROM CENNIK_X_TOWAR WHERE X_CENNIK = :L"),
                               {List});
    }
    int addLine(int List, int Goods)
    {
        // The line is computed from the parameters stored with the list, so it agrees with what
        // the editor loads and nothing counts as changed when it opens. The list's id is returned
        // so that calls can be nested.
        EXPECT_TRUE(pricelists::AddGoodsToPriceList(main(), List, {Goods}, pricelists::StoredParams(main(), List)));
        return List;
    }
};

TEST_F(PriceListWindows, ANewListCancelledLeavesNoRow)
{
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM CENNIK"));
    int id = 0;
    EXPECT_FALSE(edit(id, [](TEditCennikForm& d) {
        d.edtNazwa->setText(QStringLiteral("Porzucony"));
        d.btnCancel->click();
    }));
    // The id of an abandoned list is not known here, so the committed rows are counted before and
    // after.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CENNIK")), before);
}

TEST_F(PriceListWindows, AnEmptyNameIsRefusedOnTheDataPage)
{
    int id = 0;
    EXPECT_TRUE(edit(id, [](TEditCennikForm& d) {
        // OK is pressed from the goods page, so the refusal has to bring back the page that holds
        // the name field. The same editor must then accept a second OK once a name is typed.
        d.pcMain->setCurrentWidget(d.tsTowary);
        d.btnOK->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.pcMain->currentWidget(), d.tsDane);
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Proszę wprowadzić nazwę dla cennika.")});
        d.edtNazwa->setText(QStringLiteral("Nazwany"));
        d.btnOK->click();
    }));
    EXPECT_EQ(text(QStringLiteral("SELECT NAZWA FROM CENNIK WHERE ID = :ID"), {id}), QStringLiteral("Nazwany"));
}

// A changed discount recomputes every line before the goods page shows,
// inside the editor's transaction; OK commits it.
TEST_F(PriceListWindows, AChangedDiscountRecomputesAtThePageChangeAndOkCommitsIt)
{
    const int item = goods(unique(QStringLiteral("Strona")), QStringLiteral("100.00"));
    int id = addLine(priceList(unique(QStringLiteral("Strona"))), item);
    EXPECT_EQ(lineOn(main(), id), QStringLiteral("100.00|100.00|123.00"));
    EXPECT_TRUE(edit(id, [&](TEditCennikForm& d) {
        d.chkProcent->setChecked(true);
        // With the percent switch on, -10 means 100.00 * 0.9 = 90.00 net and 90.00 * 1.23 = 110.70
        // gross.
        d.edtRabatMarza->setValue(*Decimal::parse(QStringLiteral("-10")));
        EXPECT_TRUE(d.ParamsChanged());
        // The page change itself runs the recompute. Afterwards the current parameters count as
        // applied, so ParamsChanged() is false again.
        d.pcMain->setCurrentWidget(d.tsTowary);
        EXPECT_FALSE(d.ParamsChanged());
        EXPECT_EQ(lineOn(*d.Connection(), id), QStringLiteral("100.00|90.00|110.70"));
        // The grid is checked apart from the table, because it must have been reloaded after the
        // recompute and not show the old 100.00.
        EXPECT_EQ(d.grdTowary->Model()->Value(0, QStringLiteral("CENANETTO")).toString(), QStringLiteral("90.00"));
        // Nothing is seen outside before OK.
        EXPECT_EQ(lineOn(main(), id), QStringLiteral("100.00|100.00|123.00"));
        grabToPng(&d, QStringLiteral("pricelist-editor-goods"));
        d.btnOK->click();
    }));
    EXPECT_EQ(lineOn(main(), id), QStringLiteral("100.00|90.00|110.70"));
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', B_PROCENT, RABAT_MARZA) FROM CENNIK WHERE ID = :ID"), {id}),
              QStringLiteral("t|-10.00"));
}

// The parameters changed on the data page are recomputed at OK from the
// saved values.
TEST_F(PriceListWindows, ParametersChangedWithoutAPageChangeAreRecomputedAtOk)
{
    const int item = goods(unique(QStringLiteral("Ok")), QStringLiteral("100.00"), QStringLiteral("80.00"));
    int id = addLine(priceList(unique(QStringLiteral("Ok"))), item);
    EXPECT_TRUE(edit(id, [](TEditCennikForm& d) {
        // The letter B makes the second price the base, so the line goes from 100.00 to 80.00 net,
        // and 80.00 * 1.23 = 98.40 gross. The goods page is not opened, which leaves the recompute
        // to OK.
        d.rgCena->button(2)->click();  // B
        d.btnOK->click();
    }));
    EXPECT_EQ(lineOn(main(), id), QStringLiteral("80.00|80.00|98.40"));
    EXPECT_EQ(text(QStringLiteral("SELECT CENA FROM CENNIK WHERE ID = :ID"), {id}), QStringLiteral("B"));
}

// A refused recompute says the server's text and leaves the lines; the
// rest of the editor's work still commits at OK.
TEST_F(PriceListWindows, ARefusedRecomputeIsSaidAndTheRestOfTheWorkCommits)
{
    const int item = goods(unique(QStringLiteral("Odmowa")), QStringLiteral("100.00"));
    int id = addLine(priceList(unique(QStringLiteral("Odmowa"))), item);
    const QString newName = unique(QStringLiteral("Po odmowie"));
    EXPECT_TRUE(edit(id, [&](TEditCennikForm& d) {
        db::Connection& c = *d.Connection();
        // The new name is the other work of this editor. It must survive the refused recompute and
        // be committed at OK.
        d.edtNazwa->setText(newName);
        kel::test::exec(c, QStringLiteral("CREATE FUNCTION PG_TEMP.ODMOWA() RETURNS trigger LANGUAGE plpgsql AS "
                                          "$$ BEGIN RAISE EXCEPTION 'aktualizacja zablokowana'; END; $$"));
        // This trigger sits on the lines, so the recompute fails at its first line. It is created
        // on the editor's connection and stays invisible to others until that transaction commits.
        kel::test::exec(c, QStringLiteral("CREATE TRIGGER ODMOWA BEFORE UPDATE ON CENNIK_X_TOWAR FOR EACH ROW "
                                          "EXECUTE FUNCTION PG_TEMP.ODMOWA()"));
        d.chkProcent->setChecked(true);
        d.edtRabatMarza->setValue(*Decimal::parse(QStringLiteral("5")));
        EXPECT_FALSE(d.UpdatePrices());
        ASSERT_FALSE(recorder().messages().empty());
        EXPECT_TRUE(recorder().messages().back().text().contains(QStringLiteral("aktualizacja zablokowana")));
        // Reading through the editor's connection checks two things at once: the line has its old
        // prices, and the transaction still accepts statements after the error.
        EXPECT_EQ(lineOn(c, id), QStringLiteral("100.00|100.00|123.00"));
        // The trigger must go before OK, because OK recomputes again and would be refused too.
        // Dropping it locks the table until the editor's transaction ends, so a read of the lines
        // through main() has to wait until after OK.
        kel::test::exec(c, QStringLiteral("DROP TRIGGER ODMOWA ON CENNIK_X_TOWAR"));
        d.btnOK->click();
    }));
    EXPECT_EQ(text(QStringLiteral("SELECT NAZWA FROM CENNIK WHERE ID = :ID"), {id}), newName);
    // OK recomputed from the saved parameters once the refusal was gone.
    EXPECT_EQ(lineOn(main(), id), QStringLiteral("100.00|105.00|129.15"));
}

TEST_F(PriceListWindows, RemovingCustomersSaysTheirPriceChoiceWasReset)
{
    const int firm = md().customer({.shortName = unique(QStringLiteral("Usuwany"))});
    int id = priceList(unique(QStringLiteral("Klienci")));
    ASSERT_EQ(pricelists::AddCustomersToPriceList(main(), id, {firm}), 1);
    EXPECT_TRUE(edit(id, [&](TEditCennikForm& d) {
        d.pcMain->setCurrentWidget(d.tsKontrahenci);
        ASSERT_FALSE(d.grdKontrahenci->IsEmpty());
        d.grdKontrahenci->selectRow(0);
        // The remove action follows the selection. It is enabled with a row selected and disabled
        // again once the removal has emptied the grid.
        EXPECT_TRUE(d.actUsunKontrahenta->isEnabled());
        d.RemoveCustomers();
        // The whole list of texts is compared, so this notice must be the only message. A question
        // before the removal would fail the test.
        EXPECT_EQ(shownTexts(), QStringList{pricelists::CustomersRemovedText()});
        EXPECT_TRUE(d.grdKontrahenci->IsEmpty());
        EXPECT_FALSE(d.actUsunKontrahenta->isEnabled());
        d.btnOK->click();
    }));
    // count() is used here to read D_CENA as a number, not to count rows. Zero is the reset value,
    // now committed by OK.
    EXPECT_EQ(count(QStringLiteral("SELECT D_CENA FROM FIRMA WHERE ID = :ID"), {firm}), 0);
}

TEST_F(PriceListWindows, TheCopyCancelledLeavesNothingAndTheCopyAcceptedIsListed)
{
    const QString name = unique(QStringLiteral("Hurt"));
    const int source = addLine(priceList(name), goods(unique(QStringLiteral("Hurtowy")), QStringLiteral("3.00")));
    TListWindowInputs in;
    in.Launcher = QStringLiteral("ShowListCennikFloatForm");
    in.Mode = lmBrowse;
    TWindow w = ListWindowFactory(in.Launcher)(in);
    // The factory returns a bare form pointer, and the unique_ptr takes it over so that the window
    // is destroyed at the end of the test.
    std::unique_ptr<TListCennikFloatForm> list(qobject_cast<TListCennikFloatForm*>(w.Form));
    ASSERT_TRUE(list);
    showActive(list.get());
    list->RefreshList(source);
    ASSERT_EQ(list->CurrentId(), source);
    const QString copies = QStringLiteral("SELECT COUNT(*) FROM CENNIK WHERE NAZWA = :N");
    // The editor's answer is armed before CopyRecord, which opens the editor on the copy and waits
    // for it. Cancel has to take the copied list away again.
    whenModal([] { qobject_cast<TEditCennikForm*>(QApplication::activeModalWidget())->btnCancel->click(); });
    list->CopyRecord();
    EXPECT_EQ(count(copies, {name + QStringLiteral("-KOPIA")}), 0);
    whenModal([] { qobject_cast<TEditCennikForm*>(QApplication::activeModalWidget())->btnOK->click(); });
    // The second copy also depends on the cancelled one leaving the window on the source. Starting
    // from any other row would give a different name.
    list->CopyRecord();
    EXPECT_EQ(count(copies, {name + QStringLiteral("-KOPIA")}), 1);
    EXPECT_EQ(list->CurrentValue(QStringLiteral("NAZWA")).toString(), name + QStringLiteral("-KOPIA"));
    grabToPng(list.get(), QStringLiteral("pricelist-list"));
}

// The lines have no foreign key to their list: deleting a list takes them
// with it instead of leaving them behind.
TEST_F(PriceListWindows, DeletingAListAsksAndTakesItsLines)
{
    const QString name = unique(QStringLiteral("Usuwany"));
    const int id = addLine(priceList(name), goods(unique(QStringLiteral("Linia")), QStringLiteral("3.00")));
    TListWindowInputs in;
    in.Launcher = QStringLiteral("ShowListCennikFloatForm");
    TWindow w = ListWindowFactory(in.Launcher)(in);
    std::unique_ptr<TListCennikFloatForm> list(qobject_cast<TListCennikFloatForm*>(w.Form));
    showActive(list.get());
    list->RefreshList(id);
    ASSERT_EQ(list->CurrentId(), id);
    // The answer is queued before DeleteRecord asks its question. If the question were not asked,
    // the unused answer would be reported in TearDown.
    recorder().answer(ui::ModalResult::Yes);
    list->DeleteRecord();
    ASSERT_FALSE(recorder().messages().empty());
    EXPECT_EQ(recorder().messages().front().text(), QStringLiteral("Czy chcesz usunąć cennik „%1”?").arg(name));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CENNIK WHERE ID = :ID"), {id}), 0);
    // The lines are counted separately from the list, since the database would not object to lines
    // whose list is gone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CENNIK_X_TOWAR WHERE X_CENNIK = :ID"), {id}), 0);
}

} // namespace
} // namespace kel::test

// The recipe list and editor offscreen, through their launcher rows: the
// editor's transaction, the ingredients and their pickers, the list's
// actions and the delete the database refuses.
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/documents/production/ProductionFixture.h"
#include "tests/ui/launchers/LauncherFixture.h"

#include "documents/production/EditReceptura.h"
#include "documents/production/ListReceptura.h"
#include "documents/stock/SelectMagazyn.h"
#include "documents/warehouse/DocumentLinesModel.h"
#include "platform/db/Query.h"
#include "ui/launchers/FormLauncher.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

using kel::pickertest::whenShown;
using kel::test::recorder;
using kel::ui::ModalResult;
using namespace kel::productiontest;

// The helpers set up the answer to a window before the call that opens it, because a modal call
// does not return until the window closes. The recipe editor and the warehouse picker are the real
// forms, driven by callbacks, while the goods picker is a stub. The editor works on a connection
// of its own, so the tests read through c to see what is committed and through the form's
// connection to see what is still pending.
class RecipeWindows : public ProductionFixture {
protected:
    // Runs Body on the editor of Id opened modally by its launcher; Body
    // ends the editor. The launcher's result.
    bool edit(int& Id, std::function<void(TEditRecepturaForm&)> Body)
    {
        // Queued before the launcher runs and executed while its modal loop is active. The Cancel
        // at the end closes an editor that Body left open; without it the launcher would not
        // return and the test would hang instead of failing.
        whenModal([Body] {
            auto* d = qobject_cast<TEditRecepturaForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            Body(*d);
            if (d->isVisible()) {
                ADD_FAILURE() << "the editor stayed open";
                d->btnCancel->click();
            }
        });
        // Id goes in as 0 for a new recipe and is passed by reference: after a successful OK it
        // holds the new row's key, which the tests use to read the recipe back.
        return ShowEditRecepturaForm(Id, 0, nullptr, true, nullptr);
    }
    // The warehouse picker, when it shows, chooses Warehouse (0: cancelled).
    static void chooseWarehouse(int Warehouse)
    {
        // Warehouse is captured by value because the callback runs after this function has
        // returned. The tests arm it again before each picker they expect.
        whenShown<TSelectMagazynForm>([Warehouse](TSelectMagazynForm& f) {
            if (Warehouse == 0) {
                f.reject();
                return;
            }
            // The row is found by its key, so the choice does not depend on the list's sorting or
            // on other warehouses in it. It is made current first and then the signal is emitted,
            // the same state a real double click leaves.
            const int row = f.QList->findRow(QStringLiteral("ID"), Warehouse);
            ASSERT_GE(row, 0);
            f.GridListaViewTable->setCurrentIndex(f.QList->index(row, 0));
            emit f.GridListaViewTable->doubleClicked(f.QList->index(row, 0));
        });
    }
    // The goods picker of the scope hands back Goods (Cancel when 0).
    static std::unique_ptr<kel::test::TRowStub> goodsPicker(int Goods, const QString& Name = {})
    {
        // The stub answers while the returned object lives, so callers keep it in a named local
        // and close its scope with braces before the next one is made. Goods 0 gives mrCancel; its
        // Seen.Calls tells whether the picker was asked for at all.
        return std::make_unique<kel::test::TRowStub>(
            kel::test::row("ShowSelectTowarForm"), Goods != 0 ? mrOk : mrCancel,
            QVariantMap{{QStringLiteral("ID"), Goods}, {QStringLiteral("TEXT"), Name}});
    }
    // Gives "warehouse/goods/quantity" for each line, joined by "; " in the order of the keys,
    // with the quantity at its column's scale, as in 2.500. string_agg over no rows is NULL, which
    // COALESCE turns into an empty text, so a recipe without ingredients compares equal to
    // QString(). The connection passed decides whether uncommitted lines are seen.
    static QString ingredients(kel::db::Connection& C, int Recipe)
    {
        return kel::test::text(C, QStringLiteral("SELECT COALESCE(string_agg(M.NAZWA || '/' || T.NAZWA || '/' || I.ILOSC::text, '; ' "
                                                 "ORDER BY I.ID), '') FROM RE_X_TOWAR I JOIN MAGAZYN M ON M.ID = I.X_MAGAZYN "
                                                 "JOIN TOWAR T ON T.ID = I.X_TOWAR WHERE I.X_RE = :R"),
                               {Recipe});
    }
    int recipes() { return kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM RE")).toInt(); }
};

TEST_F(RecipeWindows, ACancelledNewRecipeLeavesNoRowBehind)
{
    // The table is counted as a whole, so the test compares with the count before the editor
    // opened and not with a fixed number.
    const int before = recipes();
    int id = 0;
    EXPECT_FALSE(edit(id, [&](TEditRecepturaForm& d) {
        d.edtNazwa->setText(QStringLiteral("Porzucona"));
        // The warehouse answer is armed before AddIngredient, which asks for the warehouse first
        // and the goods second. The header still lacks its product here, and the ingredient is
        // taken all the same.
        chooseWarehouse(a);
        auto picker = goodsPicker(flour, QStringLiteral("Mąka"));
        d.AddIngredient();
        EXPECT_EQ(d.IngredientsModel()->rowCount(), 1);
        d.btnCancel->click();
    }));
    EXPECT_EQ(recipes(), before);
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM RE_X_TOWAR WHERE X_TOWAR = :T"), {flour}).toInt(), 0);
}

// The header's three fields are required; OK then commits the header and
// the ingredients together.
TEST_F(RecipeWindows, ANewRecipeIsCheckedAndCommittedWithItsIngredientsOnOk)
{
    int id = 0;
    EXPECT_TRUE(edit(id, [&](TEditRecepturaForm& d) {
        d.edtNazwa->setText(QStringLiteral("Sernik"));
        // With just the name filled in, OK must keep the editor open and name the missing field in
        // its message.
        d.btnOK->click();
        EXPECT_TRUE(d.isVisible()) << "a recipe without its product was taken";
        EXPECT_FALSE(shown().isEmpty());
        EXPECT_TRUE(shown().last().contains(QStringLiteral("Towar"))) << shown().join('|').toStdString();
        {
            auto picker = goodsPicker(product, QStringLiteral("Ciasto"));
            d.btnTowar->click();
        }
        // This is the TEXT the stub handed back, not the stored name; the warehouse below comes
        // through the real picker and so carries the name made by unique().
        EXPECT_EQ(d.edtTowar->text(), QStringLiteral("Ciasto"));
        chooseWarehouse(out);
        d.btnMagazyn->click();
        EXPECT_EQ(d.edtMagazyn->text(), unique(QStringLiteral("Wyroby")));
        for (const auto& [w, g] : {std::pair{a, flour}, std::pair{b, box}}) {
            chooseWarehouse(w);
            auto picker = goodsPicker(g);
            d.actDodajTowar->trigger();
        }
        // c is outside the editor's transaction, so it sees no line although two were just added.
        EXPECT_EQ(ingredients(*c, d.RecordId()), QString()) << "nothing is seen outside before OK";
        // A typed quantity is checked before it is written.
        EXPECT_FALSE(d.WriteQuantity(0, QStringLiteral("dwa")));
        EXPECT_FALSE(d.WriteQuantity(0, QStringLiteral("0")));
        // Each refused quantity adds one message, so the last two belong to the two calls above:
        // "dwa" does not parse, while 0 parses but is not greater than zero.
        EXPECT_EQ(shown().mid(shown().size() - 2),
                  (QStringList{QStringLiteral("„dwa” nie jest poprawną liczbą."),
                               QStringLiteral("Ilość składnika musi być większa od zera.")}));
        // The decimal comma is accepted: "2,5" on row 0 is stored as 2.500. Row 1 is left alone
        // and keeps the 1.000 a new ingredient starts with, as the final check shows.
        EXPECT_TRUE(d.WriteQuantity(0, QStringLiteral("2,5")));
        kel::test::processEvents(10);
        kel::test::grabToPng(&d, QStringLiteral("recipe-editor"));
        EXPECT_TRUE(kel::test::untidyPlaces(&d).isEmpty()) << kel::test::untidyPlaces(&d).join('|').toStdString();
        d.btnOK->click();
    }));
    ASSERT_GT(id, 0);
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT NAZWA || '|' || X_TOWAR || '|' || X_MAGAZYN FROM RE WHERE ID = :R"), {id}),
              QStringLiteral("Sernik|%1|%2").arg(product).arg(out));
    EXPECT_EQ(ingredients(*c, id), QStringLiteral("%1/%2/2.500; %3/%4/1.000")
                                       .arg(unique(QStringLiteral("Surowce")), unique(QStringLiteral("Mąka")),
                                            unique(QStringLiteral("Opakowania")), unique(QStringLiteral("Pudełko"))));
}

// Neither picker cancelled inserts anything; the column buttons and the
// delete change the current ingredient.
TEST_F(RecipeWindows, CancelledPickersInsertNothingAndTheColumnButtonsReplace)
{
    int id = recipe(product, out);
    ingredient(id, flour, a, QStringLiteral("2"));
    EXPECT_TRUE(edit(id, [&](TEditRecepturaForm& d) {
        EXPECT_EQ(d.edtTowar->text(), unique(QStringLiteral("Ciasto")));
        EXPECT_EQ(d.edtMagazyn->text(), unique(QStringLiteral("Wyroby")));
        ASSERT_EQ(d.IngredientsModel()->rowCount(), 1);
        // First the warehouse picker is cancelled, so the goods picker must not be called; then a
        // warehouse is chosen and the goods are cancelled, so it is called once. The row count
        // stays at 1 after both.
        chooseWarehouse(0);
        {
            auto picker = goodsPicker(box);
            d.AddIngredient();
            EXPECT_EQ(picker->Seen.Calls, 0) << "the goods come after the warehouse";
        }
        chooseWarehouse(b);
        {
            auto picker = goodsPicker(0);
            d.AddIngredient();
            EXPECT_EQ(picker->Seen.Calls, 1);
        }
        EXPECT_EQ(d.IngredientsModel()->rowCount(), 1);

        chooseWarehouse(b);
        d.ReplaceWarehouse(0);
        {
            auto picker = goodsPicker(box);
            d.ReplaceGoods(0);
        }
        // Read through the editor's own connection, since the change is not committed yet. The
        // replacement changes the existing line and keeps its quantity: flour from a at 2.000
        // becomes box from b at 2.000.
        EXPECT_EQ(ingredients(*d.Connection(), id), QStringLiteral("%1/%2/2.000")
                                                        .arg(unique(QStringLiteral("Opakowania")),
                                                             unique(QStringLiteral("Pudełko"))));
        EXPECT_EQ(d.IngredientsModel()->Value(0, QStringLiteral("TOWAR")).toString(), unique(QStringLiteral("Pudełko")));
        // The delete action works on the grid's current row, so a row is made current first. With
        // the last line gone the action must be disabled.
        d.grdSkladniki->setCurrentIndex(d.IngredientsModel()->index(0, 0));
        d.actUsunTowar->trigger();
        EXPECT_EQ(d.IngredientsModel()->rowCount(), 0);
        EXPECT_FALSE(d.actUsunTowar->isEnabled());
        d.btnOK->click();
    }));
    // The removal was pending until OK; now the test's connection sees it too.
    EXPECT_EQ(ingredients(*c, id), QString());
}

TEST_F(RecipeWindows, TheOrderActionNeedsARecipeOnTheList)
{
    const int r = recipe(product, out, QStringLiteral("Szarlotka"));
    TListRecepturaForm list(nullptr, lmBrowse, 0, c);
    list.SetFilterParams(QStringLiteral("brak takiej receptury"));
    list.RefreshList();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.actUtworzZlecenie->isEnabled());
    // The method is called directly, past the disabled action, and must still report failure on an
    // empty list.
    EXPECT_FALSE(list.CreateProductionOrder());

    list.SetFilterParams(unique(QStringLiteral("Szarlotka")));
    list.RefreshList(r);
    ASSERT_FALSE(list.IsEmpty());
    EXPECT_TRUE(list.actUtworzZlecenie->isEnabled());
    EXPECT_EQ(list.CurrentValue(QStringLiteral("TOWAR")).toString(), unique(QStringLiteral("Ciasto")));

    // The order is made on a transaction the new order window owns.
    ASSERT_TRUE(list.CreateProductionOrder());
    // CreateProductionOrder returns just success or failure, so the window it opened is looked for
    // among the top-level widgets.
    TDokumentZPForm* f = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* z = qobject_cast<TDokumentZPForm*>(w))
            f = z;
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->IsNew);
    // The new order is visible through its window's connection, with the recipe and its product
    // taken over, quantity 1.000 and today's date. The count through c below is 0 because nothing
    // has been saved.
    EXPECT_EQ(kel::test::text(*f->Connection(),
                              QStringLiteral("SELECT NR || '|' || X_TOWAR || '|' || X_RE || '|' || ILOSC || '|' || "
                                             "(DATA = CURRENT_DATE) || '|' || X_UZYTKOWNIK FROM ZP WHERE ID = :Z"),
                              {f->DocumentId}),
              QStringLiteral("- Nowy dokument|%1|%2|1.000|true|-1").arg(product).arg(r));
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM ZP WHERE X_RE = :R"), {r}).toInt(), 0);
    EXPECT_EQ(f->cmbReceptura->currentText(), unique(QStringLiteral("Szarlotka")));
}

// The database keeps a recipe an order names: the list says why, and
// both stay; an unused recipe goes with its ingredients.
TEST_F(RecipeWindows, ARecipeAnOrderUsesIsKeptAndTheRefusalTold)
{
    // The apostrophes check that the filter and the messages carry such a name unchanged.
    const int used = recipe(product, out, QStringLiteral("Używana 'babcina'"));
    ingredient(used, flour, a, QStringLiteral("1"));
    const int zp = order(used, QStringLiteral("1"));
    const int unused = recipe(product, out, QStringLiteral("Zbędna"));
    ingredient(unused, flour, a, QStringLiteral("1"));

    TListRecepturaForm list(nullptr, lmBrowse, 0, c);
    list.SetFilterParams(unique(QStringLiteral("Używana 'babcina'")));
    list.RefreshList(used);
    // The answer is queued before DeleteRecord asks. Two messages follow: the question, then the
    // refusal.
    recorder().answer(ModalResult::Yes);
    list.DeleteRecord();
    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_EQ(recorder().messages().front().text(), QStringLiteral("Czy chcesz usunąć %1?").arg(unique(QStringLiteral("Używana 'babcina'"))));
    EXPECT_TRUE(recorder().last().text().startsWith(
        QStringLiteral("Nie można usunąć towaru:\r\n%1\r\n").arg(unique(QStringLiteral("Używana 'babcina'")))))
        << recorder().last().text().toStdString();
    // The template with nothing after its last line break is the shortest possible message; a
    // longer one proves that the server's reason was appended.
    EXPECT_GT(recorder().last().text().size(), QStringLiteral("Nie można usunąć towaru:\r\n%1\r\n\r\n").arg(unique(QStringLiteral("Używana 'babcina'"))).size())
        << "the server's text follows";
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM RE WHERE ID = :R"), {used}).toInt(), 1);
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT X_RE FROM ZP WHERE ID = :Z"), {zp}).toInt(), used);
    // The ingredient must survive as well: a refused delete may not leave the recipe stripped of
    // its lines.
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM RE_X_TOWAR WHERE X_RE = :R"), {used}).toInt(), 1);

    recorder().clear();
    list.SetFilterParams(unique(QStringLiteral("Zbędna")));
    list.RefreshList(unused);
    // Answering No must leave the recipe in place; the same call answered Yes then removes it with
    // its ingredients, and the list is empty without a refresh by the test.
    recorder().answer(ModalResult::No);
    list.DeleteRecord();
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM RE WHERE ID = :R"), {unused}).toInt(), 1);
    recorder().answer(ModalResult::Yes);
    list.DeleteRecord();
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM RE WHERE ID = :R"), {unused}).toInt(), 0);
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM RE_X_TOWAR WHERE X_RE = :R"), {unused}).toInt(), 0);
    EXPECT_TRUE(list.IsEmpty());
}

// A recipe is its product's data: a user who may only see goods gets no
// change of recipes offered, and one asked for anyway (the list's actions,
// the editor's launcher) is refused with the rights message and writes
// nothing; a production order needs the right to create warehouse
// documents.
TEST_F(RecipeWindows, ChangingRecipesTakesTheRightToModifyGoods)
{
    const int r = recipe(product, out, QStringLiteral("Makowiec"));
    ingredient(r, flour, a, QStringLiteral("1"));
    // The login comes after the recipe is set up and before the list is built, so the list's
    // actions are checked under the reduced rights.
    loginWithRights({RightId(Right::ViewGoods)});
    TListRecepturaForm list(nullptr, lmBrowse, 0, c);
    list.SetFilterParams(unique(QStringLiteral("Makowiec")));
    list.RefreshList(r);
    ASSERT_FALSE(list.IsEmpty());
    EXPECT_FALSE(list.actDodaj->isEnabled());
    EXPECT_FALSE(list.actEdytuj->isEnabled());
    EXPECT_FALSE(list.actUsun->isEnabled());
    EXPECT_FALSE(list.actUtworzZlecenie->isEnabled());

    const int before = recipes();
    const int orders = kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM ZP")).toInt();
    recorder().clear();
    // An editor opened anyway fails the test.
    NoModalWindow noWindow;
    // These calls go past the disabled actions, so the methods themselves have to check the
    // rights.
    list.AddRecord();
    list.EditRecord();
    list.DeleteRecord();
    EXPECT_FALSE(list.CreateProductionOrder());
    int id = 0;
    EXPECT_FALSE(ShowEditRecepturaForm(id, 0, nullptr, true, nullptr));
    // Five attempts give five messages: add, edit, delete, production order and the launcher. As
    // each one is an error, the delete was refused before it asked its question.
    ASSERT_EQ(recorder().count(), 5u) << shown().join('|').toStdString();
    for (const auto& m : recorder().messages()) {
        EXPECT_EQ(m.kind(), kel::ui::DialogKind::Error);
        EXPECT_TRUE(m.text().startsWith(QStringLiteral("Brak wystarczających uprawnień"))) << m.text().toStdString();
    }
    EXPECT_EQ(recipes(), before);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(ingredients(*c, r), QStringLiteral("%1/%2/1.000").arg(unique(QStringLiteral("Surowce")),
                                                                    unique(QStringLiteral("Mąka"))));
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM ZP")).toInt(), orders);
}

} // namespace

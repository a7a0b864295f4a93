/*
 * Tests the window that assigns goods to one salesman for one customer, and the commission
 * parameters kept for that pair. SetUp creates the pair and its assignment; a test then arranges
 * single goods in the database and calls open() afterwards, so the window starts from that state.
 * Ticks are checked twice, in the window's model and as rows of UZYTKOWNIK_X_FIRMA_X_TOWAR.
 */
#include "masterdata/users/SelectTowarPrzypisz.h"

#include "core/MirtUtils.h"
#include "tests/masterdata/users/UsersFixture.h"
#include "tests/support/Offscreen.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTableView>

using namespace kel::test;
using kel::Decimal;

namespace {

class SelectTowarPrzypisz : public UsersFixture {
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this check
        // the code below would go on to use the database.
        if (IsSkipped())
            return;
        salesman = user(unique(QStringLiteral("handlowiec")), QStringLiteral("Jan"), QStringLiteral("Handel"));
        customer = md().customer({.name = QStringLiteral("Odbiorca"), .shortName = unique(QStringLiteral("Odbiorca"))});
        // The assignment gives the salesman every goods item for the customer.
        exec(*db, QStringLiteral("SELECT USTAWPROWADZACEGO(:F, :U)"), {customer, salesman});
    }
    void TearDown() override
    {
        delete form.data();
        UsersFixture::TearDown();
    }
    // Needs the ids from SetUp. A window opened earlier must be deleted first, because form is
    // simply overwritten.
    TSelectTowarPrzypiszForm* open()
    {
        form = new TSelectTowarPrzypiszForm(nullptr, nullptr, salesman, customer);
        form->show();
        processEvents();
        return form;
    }
    // Gives the present row of a goods item, or -1 when the window does not list it. Tests call it
    // again after a change instead of trusting an old index.
    int rowOf(int Goods) const
    {
        const auto& rows = form->Model()->Rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).Id == Goods)
                return i;
        return -1;
    }
    // True for exactly one row; a duplicate would read as not assigned.
    bool assigned(int Goods)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK_X_FIRMA_X_TOWAR WHERE X_UZYTKOWNIK = :U "
                                    "AND X_FIRMA = :F AND X_TOWAR = :T"),
                     {salesman, customer, Goods})
            == 1;
    }
    void setAssigned(int Goods, bool On)
    {
        // This function takes the customer before the salesman, the reverse of the order bound in
        // assigned().
        exec(*db, QStringLiteral("SELECT USTAWPROWADZACEGOTOWAR(:F, :U, :T, :ON)"), {customer, salesman, Goods, On});
    }

    int salesman = 0, customer = 0;
    QPointer<TSelectTowarPrzypiszForm> form;
};

} // namespace

TEST_F(SelectTowarPrzypisz, UncheckingDeletesTheRowAndCheckingMakesItAgain)
{
    const int goods = md().goods({.name = QStringLiteral("Aaa farba biała"), .symbol = unique(QStringLiteral("F"))});
    setAssigned(goods, true);
    open();
    EXPECT_TRUE(form->lblHandlowiec->text().startsWith(QStringLiteral("Jan Handel")));
    EXPECT_TRUE(form->lblKontrahent->text().startsWith(QStringLiteral("Odbiorca_")));
    const int row = rowOf(goods);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(form->Model()->Rows().at(row).Przypisany);
    form->SetRow(row, false);
    EXPECT_FALSE(assigned(goods));
    EXPECT_FALSE(form->Model()->Rows().at(rowOf(goods)).Przypisany);
    // The changed row must stay the current one, wherever it now stands in the list.
    EXPECT_EQ(form->gridTowary->currentIndex().row(), rowOf(goods));
    form->SetRow(rowOf(goods), true);
    EXPECT_TRUE(assigned(goods));
    EXPECT_EQ(recorder().count(), 0u);
    grabToPng(form, QStringLiteral("SelectTowarPrzypisz"));
}

TEST_F(SelectTowarPrzypisz, TickingEverythingCallsOnlyForTheRowsNotTickedYet)
{
    QList<int> goods;
    for (int i = 0; i < 4; ++i)
        goods << md().goods({.name = QStringLiteral("Wkręt %1").arg(i), .symbol = unique(QStringLiteral("W"))});
    // Goods made after SetUp are expected to be assigned already, as the checks on items 1 and 3
    // show, so only 0 and 2 are taken off.
    setAssigned(goods[0], false);
    setAssigned(goods[2], false);
    open();
    // Pending() with true yields the goods still to be ticked. Checking with contains() keeps
    // other goods in the list from mattering.
    const QList<int> pending = TTowarPrzypiszLogic::Pending(form->Model()->Rows(), true);
    EXPECT_TRUE(pending.contains(goods[0]));
    EXPECT_TRUE(pending.contains(goods[2]));
    EXPECT_FALSE(pending.contains(goods[1]));
    EXPECT_FALSE(pending.contains(goods[3]));
    form->ZaznaczWszystko();
    for (int g : goods)
        EXPECT_TRUE(assigned(g)) << g;
    EXPECT_TRUE(TTowarPrzypiszLogic::Pending(form->Model()->Rows(), true).isEmpty());

    // "Wyczyść wybrane" takes off the selected rows only.
    form->gridTowary->selectionModel()->clearSelection();
    for (int g : {goods[1], goods[3]})
        form->gridTowary->selectionModel()->select(form->Model()->index(rowOf(g), 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->WyczyscWybrane();
    EXPECT_TRUE(assigned(goods[0]));
    EXPECT_FALSE(assigned(goods[1]));
    EXPECT_TRUE(assigned(goods[2]));
    EXPECT_FALSE(assigned(goods[3]));
}

TEST_F(SelectTowarPrzypisz, HiddenAssignedGoodsStayAssignedWhileTheyAreNotListed)
{
    const int hidden = md().goods({.name = QStringLiteral("Wycofany"), .symbol = unique(QStringLiteral("H"))});
    setAssigned(hidden, true);
    exec(*db, QStringLiteral("UPDATE TOWAR SET UKRYTY = true WHERE ID = :ID"), {hidden});
    open();
    EXPECT_EQ(rowOf(hidden), -1);
    // Clearing everything reaches the listed rows only, so the hidden item keeps its assignment.
    form->WyczyscWszystko();
    EXPECT_TRUE(assigned(hidden));
    form->chkPokazUkryte->setChecked(true);
    ASSERT_GE(rowOf(hidden), 0);
    EXPECT_TRUE(form->Model()->Rows().at(rowOf(hidden)).Przypisany);
}

TEST_F(SelectTowarPrzypisz, TheCommissionParametersAreSavedHoweverTheWindowCloses)
{
    open();
    EXPECT_EQ(form->edtProg->text(), QStringLiteral("0,00"));
    form->edtDniPlatnosci->setValue(14);
    // The threshold is stored in whole units, so "12 500,4" becomes 12500, while "7,5 %" keeps its
    // fraction as 7.50. Grouping space, decimal comma and percent sign must all be accepted on
    // input.
    form->edtProg->setText(QStringLiteral("12 500,4"));
    form->edtProgProc->setText(QStringLiteral("7,5 %"));
    // The window's close box.
    form->close();
    EXPECT_EQ(text(*db, QStringLiteral("SELECT DNIPLATNOSCI || '|' || PROG || '|' || PROGPROC FROM FIRMA_X_UZYTKOWNIK "
                                       "WHERE X_FIRMA = :F AND X_UZYTKOWNIK = :U"),
                   {customer, salesman}),
              QStringLiteral("14|12500|7.50"));
    // A new window has to read the values back from the database, so the old one's fields cannot
    // make the checks pass.
    delete form.data();
    open();
    EXPECT_EQ(form->edtDniPlatnosci->value(), 14);
    EXPECT_EQ(form->edtProg->text(), FormatAmount2(Decimal(12500)));
    EXPECT_EQ(form->edtProgProc->text(), QStringLiteral("7,50 %"));
}

// The price-list pickers through their launcher rows, on the caller's
// connection.
#include "tests/masterdata/pricelists/PriceListFixture.h"

#include "masterdata/pricelists/EditCennik.h"
#include "masterdata/pricelists/SelectCenniki.h"
#include "platform/db/QueryModel.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/launchers/FormLauncher.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <functional>

namespace kel::test {
namespace {

// Each test arms onPicker first and then calls the launcher, which returns only after the modal
// picker has closed. The body works on the open picker, and the launcher's result and the chosen
// ids are checked afterwards. Most rows are committed on main(), while the list being edited may
// exist only inside tx(), so the connection handed to the launcher decides what the picker can
// see.
class PriceListPickers : public PriceListFixture {
protected:
    // Runs Body on the modal picker of type T once it shows.
    template <class T>
    static void onPicker(std::function<void(T&)> Body)
    {
        // Body is copied into the callback, since the callback runs after onPicker has returned.
        // What Body itself captures by reference stays alive, because the test waits in the
        // launcher.
        whenModal([Body] {
            auto* p = qobject_cast<T*>(QApplication::activeModalWidget());
            // When another window is in front, typically a message, the failure names its class
            // and lists the texts shown so far.
            ASSERT_TRUE(p) << QApplication::activeModalWidget()->metaObject()->className() << " "
                           << shownTexts().join(QLatin1Char('|')).toStdString();
            Body(*p);
            // A body that leaves the picker open would keep the launcher waiting, so the picker is
            // cancelled here.
            if (p->isVisible())
                p->btnCancel->click();
        });
    }
    static QList<int> ids(const TBaseListForm& List)
    {
        QList<int> out;
        for (int r = 0; r < List.QList->rowCount(); ++r)
            out << List.QList->value(r, QStringLiteral("ID")).toInt();
        return out;
    }
    static void choose(TBaseListForm& List, int Id)
    {
        // The row number found in the data is used as the row of the grid, so both must be in the
        // same order. An id that is not listed gives a negative row and stops here.
        const int row = List.QList->findRow(QStringLiteral("ID"), Id);
        ASSERT_GE(row, 0);
        List.GridListaViewTable->selectRow(row);
    }
};

TEST_F(PriceListPickers, GoodsAddedInTheSameOpenTransactionAreNotOffered)
{
    const int added = goods(unique(QStringLiteral("Dodany")), QStringLiteral("1.00"));
    const int free = goods(unique(QStringLiteral("Wolny")), QStringLiteral("2.00"));
    const int list = insertId(tx(), QStringLiteral("INSERT INTO CENNIK (NAZWA, UWAGI) VALUES ('Otwarty', '')"));
    // The line is written on tx() and not committed. A picker that queried another connection
    // would not see it and would still offer the goods.
    ASSERT_TRUE(pricelists::AddGoodsToPriceList(tx(), list, {added}, {}));
    onPicker<TSelectTowarDoCennikaForm>([&](TSelectTowarDoCennikaForm& p) {
        EXPECT_FALSE(ids(p).contains(added));
        EXPECT_TRUE(ids(p).contains(free));
        choose(p, free);
        p.btnOK->click();
    });
    TIntegerDynArray chosen;
    EXPECT_EQ(ShowSelectTowarDoCennikaForm(chosen, list, &tx(), nullptr), int(mrOk))
        << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(chosen, QList<int>{free});
}

TEST_F(PriceListPickers, CustomersOnAnyListAreNotOffered)
{
    const int onOther = md().customer({.shortName = unique(QStringLiteral("NaInnym"))});
    const int free = md().customer({.shortName = unique(QStringLiteral("Bez"))});
    const int other = priceList(unique(QStringLiteral("Inny")));
    // The customer is linked to a different list from the one being edited. The picker has to
    // leave out customers of every list, because AddCustomersToPriceList would not link them a
    // second time.
    ASSERT_EQ(pricelists::AddCustomersToPriceList(main(), other, {onOther}), 1);
    const int list = insertId(tx(), QStringLiteral("INSERT INTO CENNIK (NAZWA, UWAGI) VALUES ('Nowy', '')"));
    onPicker<TSelectKontrahentDoCennikaForm>([&](TSelectKontrahentDoCennikaForm& p) {
        EXPECT_FALSE(ids(p).contains(onOther));
        EXPECT_TRUE(ids(p).contains(free));
        choose(p, free);
        p.btnOK->click();
    });
    TIntegerDynArray chosen;
    EXPECT_EQ(ShowSelectKontrahentDoCennikaForm(chosen, list, &tx(), nullptr), int(mrOk));
    EXPECT_EQ(chosen, QList<int>{free});
}

// The four goods differ in one respect each. Kind 0 is listed at first and kind 2 once services
// are chosen, kind 1 must not appear among the services, and the last one is a service that
// already has a special price for this customer.
TEST_F(PriceListPickers, ServicesListOnlyKindTwoWithoutAPriceOfTheCustomer)
{
    const int firm = md().customer({.shortName = unique(QStringLiteral("Usługobiorca"))});
    const int item = md().goods({.name = unique(QStringLiteral("Towarek")), .kind = 0});
    const int service = md().goods({.name = unique(QStringLiteral("Usługa")), .kind = 2});
    const int priced = md().goods({.name = unique(QStringLiteral("Wyceniona")), .kind = 2});
    const int otherKind = md().goods({.name = unique(QStringLiteral("Rodzaj1")), .kind = 1});
    exec(QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, CENASPECJALNA) VALUES (:F, :T, 1)"), {firm, priced});
    onPicker<TSelectTowarDoCennikaKontrahentaForm>([&](TSelectTowarDoCennikaKontrahentaForm& p) {
        EXPECT_TRUE(ids(p).contains(item));
        EXPECT_FALSE(ids(p).contains(service));
        // Switching the radio button reloads the list before the call returns, so the ids can be
        // read straight away.
        p.rbUslugi->setChecked(true);
        EXPECT_TRUE(ids(p).contains(service));
        EXPECT_FALSE(ids(p).contains(item));
        EXPECT_FALSE(ids(p).contains(priced));
        EXPECT_FALSE(ids(p).contains(otherKind));
        // "<Nieprzypisane>" is the last entry and lists nothing.
        p.cbGrupa->setCurrentIndex(p.cbGrupa->count() - 1);
        EXPECT_EQ(p.cbGrupa->currentText(), QStringLiteral("<Nieprzypisane>"));
        EXPECT_EQ(p.QList->rowCount(), 0);
        p.btnCancel->click();
    });
    TIntegerDynArray chosen;
    // The picker was cancelled in the body, so only the empty result is checked, not the return
    // value.
    ShowSelectTowarDoCennikaKontrahentaForm(nullptr, &tx(), firm, chosen);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(PriceListPickers, AListMadeThroughAddIsListedAfterOk)
{
    const int item = goods(unique(QStringLiteral("Szukany")), QStringLiteral("1.00"));
    const int holding = priceList(unique(QStringLiteral("Zawiera")));
    ASSERT_TRUE(pricelists::AddGoodsToPriceList(main(), holding, {item}, {}));
    const QString name = unique(QStringLiteral("Dodany cennik"));
    int made = 0;
    onPicker<TSelectCennikForm>([&](TSelectCennikForm& p) {
        EXPECT_FALSE(ids(p).contains(holding));
        // A second callback is armed while the picker is open, because AddList opens the editor
        // modally on top of it and does not return until that editor closes.
        whenModal([&] {
            auto* e = qobject_cast<TEditCennikForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(e);
            e->edtNazwa->setText(name);
            e->btnOK->click();
        });
        p.AddList();
        // The new list is looked up on main(), so finding it shows that OK in the editor committed
        // the row.
        made = value(QStringLiteral("SELECT ID FROM CENNIK WHERE NAZWA = :N"), {name}).toInt();
        ASSERT_GT(made, 0);
        EXPECT_TRUE(ids(p).contains(made));
        // The picker moves to the new list by itself. No row is selected before OK, so the id
        // returned below depends on this.
        EXPECT_EQ(p.CurrentId(), made);
        p.btnOK->click();
    });
    TIntegerDynArray chosen;
    EXPECT_EQ(ShowSelectCennikForm(chosen, item, nullptr, nullptr), int(mrOk));
    EXPECT_EQ(chosen, QList<int>{made});
}

} // namespace
} // namespace kel::test

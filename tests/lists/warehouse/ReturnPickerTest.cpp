// The pickers of the document a return refers to, through their
// launchers: the three answers, the order, documents without a customer.
#include "lists/warehouse/SelectDokumentMagazynowy.h"
#include "lists/warehouse/WarehouseListWindows.h"
#include "tests/lists/warehouse/WarehouseListFixture.h"

#include "ui/launchers/FormLauncher.h"

#include <QPushButton>

using kel::test::exec;

namespace kel::warehouselisttest {
namespace {

// The launchers return when their window has ended, so a test hands its clicks to pick()
// beforehand and gets the launcher's result back.
class ReturnPicker : public WarehouseListFixture {
protected:
    void SetUp() override
    {
        WarehouseListFixture::SetUp();
        RegisterWarehouseListWindows();
    }

    // Shows the picker over every date, then lets Act answer it.
    template <class T>
    int pick(const std::function<int(QWidget*)>& Launcher, const std::function<void(T&)>& Act)
    {
        // Armed before the launcher is called, as the timer has to fire while that call is still
        // waiting on the picker. All rows are read first so that Act can find the one it needs.
        whenShown<T>([&](T& Picker) {
            Picker.QList->readAll();
            Act(Picker);
        });
        return Launcher(nullptr);
    }
};

// The second case focuses a row and still expects -1: the button wins over the focused row. A
// failed ASSERT_TRUE leaves just the lambda; whenShown() then rejects the window, so the test goes
// on instead of hanging.
TEST_F(ReturnPicker, OkGivesTheRowZwrotPozasystemowyMinusOneEvenWithARowAndClosingZero)
{
    const int a = receipt(0, QStringLiteral("2043-02-01 10:00"), QStringLiteral("1/2043"), 1);
    const int b = receipt(0, QStringLiteral("2043-02-02 10:00"), QStringLiteral("2/2043"), 2);
    struct Case {
        const char* name;
        std::function<void(TSelectPrzyjecieForm&)> act;
        int answer;
    };
    const QList<Case> cases = {
        {"OK on a row",
         [&](TSelectPrzyjecieForm& P) {
             ASSERT_TRUE(focus(P, QStringLiteral("id"), a));
             P.btnOK->click();
         },
         a},
        {"Zwrot pozasystemowy with a row focused",
         [&](TSelectPrzyjecieForm& P) {
             ASSERT_TRUE(focus(P, QStringLiteral("id"), b));
             P.btnZwrotPozasystemowy->click();
         },
         -1},
        {"closed", [&](TSelectPrzyjecieForm& P) { P.reject(); }, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(pick<TSelectPrzyjecieForm>([](QWidget* O) { return ShowSelectPrzyjecieForm(O); }, k.act), k.answer);
    }
    // The issue picker answers the same way.
    const int wz = issue(0, QStringLiteral("2043-02-01 10:00"), QStringLiteral("1/2043"), 1);
    // A row is focused here too, so that -1 cannot be put down to an empty selection.
    EXPECT_EQ(pick<TSelectWydanieForm>([](QWidget* O) { return ShowSelectWydanieForm(O); },
                                       [&](TSelectWydanieForm& P) {
                                           ASSERT_TRUE(focus(P, QStringLiteral("id"), wz));
                                           P.btnZwrotPozasystemowy->click();
                                       }),
              -1);
}

// Two years with two issues each tell this order from a plain newest first. Expected are 2/2041,
// 1/2041, 2/2043, 1/2043: the year rises while the number falls within it. Sorting by date
// downwards would start with 2/2043 instead.
TEST_F(ReturnPicker, EarlierYearsComeFirstNewestNumbersFirstWithinAYearAndOnlyWithACustomer)
{
    const int old1 = issue(0, QStringLiteral("2041-05-01 10:00"), QStringLiteral("1/2041"), 1);
    const int old2 = issue(3, QStringLiteral("2041-06-01 10:00"), QStringLiteral("2/2041"), 2);
    const int new1 = issue(0, QStringLiteral("2043-01-01 10:00"), QStringLiteral("1/2043"), 1);
    const int new2 = issue(1, QStringLiteral("2043-02-01 10:00"), QStringLiteral("2/2043"), 2);
    // issue() replaces just a negative customer, so the 0 goes through and this row must be
    // missing from the list.
    issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("3/2043"), 3, 0);  // no customer
    // Filled while the picker is open and compared afterwards, when its rows are out of reach.
    QStringList order;
    QStringList numbers;
    pick<TSelectWydanieForm>([](QWidget* O) { return ShowSelectWydanieForm(O); },
                             [&](TSelectWydanieForm& P) {
                                 order = column(P, QStringLiteral("id"));
                                 numbers = column(P, QStringLiteral("numer"));
                                 EXPECT_EQ(P.windowTitle(), QStringLiteral("Znajdź wydanie towaru"));
                                 P.reject();
                             });
    EXPECT_EQ(order, (QStringList{QString::number(old2), QString::number(old1), QString::number(new2),
                                  QString::number(new1)}));
    // Every kind, each with its own prefix.
    EXPECT_EQ(numbers.value(0), kel::test::value(*c, QStringLiteral("SELECT KEL_DOC_NR(11, 3, '2/2041')")).toString());
}

} // namespace
} // namespace kel::warehouselisttest

// The company's bank accounts over a company database.
#include "masterdata/bankaccounts/BankAccountWindows.h"
#include "masterdata/bankaccounts/EditKontoBankowe.h"
#include "masterdata/bankaccounts/ListKontoBankowe.h"
#include "tests/masterdata/MasterWindowTest.h"
#include "ui/launchers/FormLauncher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

using kel::test::recorder;
using kel::test::selectRow;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Every test starts from the same four accounts, two active and two inactive, and the ids kept in
// the members say which row is meant.
class BankAccounts : public kel::test::MasterWindowTest {
protected:
    // The base class keeps the registration and calls it in SetUp for the first test of the binary
    // that finds a cluster.
    BankAccounts()
        : MasterWindowTest([] { RegisterBankAccountWindows(); })
    {
    }
    void SetUp() override
    {
        MasterWindowTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // statements below would run with no company database behind them.
        if (IsSkipped())
            return;
        // The references to an account in FIRMA and MIRT are cleared before the accounts are
        // deleted, so that no row is left pointing to a deleted one.
        exec(QStringLiteral("UPDATE FIRMA SET X_KONTOBANKOWE = NULL; UPDATE MIRT SET X_KONTOBANKOWE = NULL; "
                            "DELETE FROM KONTOBANKOWE"));
        // The accounts are inserted in an order that differs from the list's, so the sorting test
        // cannot pass by showing them in order of id. Two share the bank name Alfa Bank but differ
        // in being active.
        active1 = account(QStringLiteral("Bank Zachodni"), QStringLiteral("11 1111"), 1);
        inactive = account(QStringLiteral("Alfa Bank"), QStringLiteral("22 2222"), 0);
        active2 = account(QStringLiteral("Alfa Bank"), QStringLiteral("33 3333"), 1);
        old = account(QStringLiteral("Stary Bank"), QStringLiteral("44 4444"), 0);
    }
    int account(const QString& bank, const QString& number, int active)
    {
        return kel::test::insertId(main(),
                                   QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA, B_AKTYWNE, X_WALUTA) "
                                                  "VALUES (:B, :N, :A, -1)"),
                                   {bank, number, active});
    }
    // Returns the ids in the order of the grid's rows, so it serves for checks of sorting as well
    // as of filtering.
    static QList<int> ids(const TBaseListForm& list)
    {
        QList<int> out;
        for (int r = 0; r < list.QList->rowCount(); ++r)
            out << list.QList->value(r, QStringLiteral("id")).toInt();
        return out;
    }
    int active1 = 0, inactive = 0, active2 = 0, old = 0;
};

TEST_F(BankAccounts, ActiveAccountsComeFirstAndInactiveOnesAreGrey)
{
    TListKontoBankoweForm list;
    showActive(&list);
    // Alfa Bank 33 and Bank Zachodni are active and come first; the inactive Alfa Bank 22 follows
    // them although its bank name and number would sort before both.
    EXPECT_EQ(ids(list), (QList<int>{active2, active1, inactive, old})) << "active first, then by bank and number";
    const int greyRow = ids(list).indexOf(inactive);
    TMasterGridDelegate* look = list.Look();
    ASSERT_TRUE(look);
    QStyleOptionViewItem option;
    // The delegate paints a single cell into an image of its own, so the colour can be read
    // without depending on how the window is laid out on screen.
    const QImage probe = [&] {
        QImage image(40, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        option.rect = QRect(0, 0, 40, 10);
        look->paint(&painter, option, list.QList->index(greyRow, list.QList->fieldIndex(QStringLiteral("bank"))));
        return image;
    }();
    // The pixel lies next to the corner, where it shows the row's background and not the text.
    EXPECT_EQ(probe.pixelColor(1, 1), InactiveRowColour());
    kel::test::grabToPng(&list, QStringLiteral("ListKontoBankowe"));
}

TEST_F(BankAccounts, DeactivatingUnderOnlyActiveHidesTheRow)
{
    TListKontoBankoweForm list;
    showActive(&list);
    list.chkTylkoAktywne->setChecked(true);
    EXPECT_EQ(ids(list), (QList<int>{active2, active1}));
    ASSERT_TRUE(selectRow(list, active1));
    // The caption of the action depends on the current row, so it is refreshed after the row is
    // selected and before it is read.
    list.UpdateActions();
    EXPECT_EQ(list.actAktywnosc->text(), QStringLiteral("Dezaktywuj konto"));
    // The answer is queued before the call because ToggleActive asks its question while it runs.
    // An answer that is not used up fails the test in TearDown.
    recorder().answer(ModalResult::Yes);
    list.ToggleActive();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy deaktywować konto bankowe?\r\nPo deaktywacji nie będzie ono "
                                                       "mogło być wykorzystywane przy rejestrowaniu nowych dokumentów"));
    EXPECT_EQ(value(QStringLiteral("SELECT B_AKTYWNE FROM KONTOBANKOWE WHERE ID = :ID"), {active1}).toInt(), 0);
    // The row leaves the filtered list at once, without a reload by the test; unticking the box
    // afterwards brings all four accounts back.
    EXPECT_EQ(ids(list), QList<int>{active2});
    list.chkTylkoAktywne->setChecked(false);
    EXPECT_EQ(ids(list).size(), 4);
}

TEST_F(BankAccounts, AnInactiveAccountIsActivatedBeforeItIsEdited)
{
    TListKontoBankoweForm list;
    showActive(&list);
    ASSERT_TRUE(selectRow(list, inactive));
    list.UpdateActions();
    EXPECT_FALSE(list.actEdytuj->isEnabled());
    EXPECT_EQ(list.actAktywnosc->text(), QStringLiteral("Aktywuj konto"));
    // Calls the method directly, past the disabled action, to show that EditRecord itself refuses
    // an inactive account.
    list.EditRecord();
    EXPECT_EQ(QApplication::activeModalWidget(), &list) << "no editor opened";
    recorder().answer(ModalResult::Yes);
    list.ToggleActive();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy ponownie aktywować konto bankowe?"));
    // Activation moves the account up among the active ones, so the list has to find it again by
    // id and not by row number.
    EXPECT_EQ(list.CurrentId(), inactive);
    EXPECT_TRUE(list.actEdytuj->isEnabled());

    // The handler is set up before EditRecord, which does not return until the dialog has been
    // closed.
    whenModal([] {
        auto* d = qobject_cast<TEditKontoBankoweForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->edtNrKonta->text(), QStringLiteral("22 2222"));
        EXPECT_EQ(d->cbWaluta->currentData().toInt(), -1);
        d->edtSwift->setText(QStringLiteral("ALFAPLPW"));
        d->btnOK->click();
    });
    list.EditRecord();
    EXPECT_EQ(value(QStringLiteral("SELECT SWIFT FROM KONTOBANKOWE WHERE ID = :ID"), {inactive}).toString(),
              QStringLiteral("ALFAPLPW"));
    EXPECT_EQ(list.CurrentId(), inactive);
}

TEST_F(BankAccounts, ANewAccountIsStoredAndTheListStandsOnIt)
{
    TListKontoBankoweForm list;
    showActive(&list);
    whenModal([] {
        auto* d = qobject_cast<TEditKontoBankoweForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->edtBank->setText(QStringLiteral("Bank Śląski"));
        d->edtNrKonta->setText(QStringLiteral("55 5555"));
        // The currency is chosen by its stored value of -1, so the test does not depend on the
        // order of entries in the box.
        d->cbWaluta->setCurrentIndex(d->cbWaluta->findData(-1));
        d->btnOK->click();
    });
    list.AddRecord();
    const int id = value(QStringLiteral("SELECT ID FROM KONTOBANKOWE WHERE NRKONTA = '55 5555'")).toInt();
    ASSERT_NE(id, 0);
    EXPECT_EQ(list.CurrentId(), id);
    // The test sets nothing about activity in the dialog, so a new account is active by default.
    EXPECT_EQ(value(QStringLiteral("SELECT B_AKTYWNE FROM KONTOBANKOWE WHERE ID = :ID"), {id}).toInt(), 1);
}

TEST_F(BankAccounts, TheSelectListKeepsTheDocumentsAccountAndHidesOtherInactiveOnes)
{
    TListKontoBankoweForm list(nullptr, lmSelect);
    // The first argument is the id of the account to keep although it is inactive, the second
    // limits the rest to active ones. The other inactive account, old, must therefore be missing.
    list.PrepareQuery(inactive, true);
    showActive(&list);
    QList<int> listed = ids(list);
    // Both lists are sorted because this test is about which accounts are listed, not about their
    // order.
    std::sort(listed.begin(), listed.end());
    QList<int> wanted{active1, active2, inactive};
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(listed, wanted);
    EXPECT_FALSE(list.chkTylkoAktywne->isVisible());

    // The kept account stays even when the filter leaves it out.
    list.edtZnajdz->setText(QStringLiteral("1111"));
    // Events are processed first so that the typed filter can take effect. The text 1111 matches
    // 11 1111 but not 33 3333, so active2 drops out while the inactive account stays.
    kel::test::processEvents(650);
    listed = ids(list);
    std::sort(listed.begin(), listed.end());
    wanted = {active1, inactive};
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(listed, wanted);
}

// The statement is built by a static function, so this test needs neither a window nor a cluster.
TEST(BankAccountQuery, TheSelectStatementAsItIsPrepared)
{
    const QString base = QStringLiteral("SELECT K.*, W.SYMBOL AS WALUTA_SYMBOL FROM KONTOBANKOWE K LEFT OUTER JOIN "
                                        "WALUTA W ON K.X_WALUTA = W.ID WHERE ( UPPER( K.NRKONTA ) LIKE UPPER( '%' || "
                                        ":FILTER || '%' ) ");
    EXPECT_EQ(TListKontoBankoweForm::PrepareQueryText(0, false), base + QStringLiteral("/*ONLY_ACTIVE*/)"));
    EXPECT_EQ(TListKontoBankoweForm::PrepareQueryText(0, true),
              base + QStringLiteral("AND K.B_AKTYWNE = 1 /*ONLY_ACTIVE*/)"));
    // The condition on the id stands outside the parentheses, so account 17 is returned whatever
    // the filter and the activity condition say. An id of 0 means that there is no account to
    // keep, and the OR is left out.
    EXPECT_EQ(TListKontoBankoweForm::PrepareQueryText(17, true),
              base + QStringLiteral("AND K.B_AKTYWNE = 1 /*ONLY_ACTIVE*/) OR K.ID = 17"));
    EXPECT_EQ(TListKontoBankoweForm::PrepareQueryText(17, false), base + QStringLiteral("/*ONLY_ACTIVE*/) OR K.ID = 17"));
}

TEST_F(BankAccounts, TheSelectLauncherReturnsTheChosenAccount)
{
    // The launcher blocks until its dialog closes, so the choice of the row and the click on OK
    // are prepared beforehand.
    whenModal([this] {
        auto* d = qobject_cast<TListKontoBankoweForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        ASSERT_TRUE(selectRow(*d, active2));
        d->btnOK->click();
    });
    EXPECT_EQ(ShowListKontoBankoweFormSelect(nullptr, lmSelect, 0, 0, true, true), active2);
}

} // namespace

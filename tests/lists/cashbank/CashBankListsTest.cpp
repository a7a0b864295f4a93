// The cash and bank lists over committed documents of one year of their
// own: one side or both, one register or all, what is left to settle of a
// document to be settled later, the cash desks' balance as the cash report
// ends it, the window and delete of the row's own kind, registers added
// while the list is open, and a look at the window.
#include "lists/cashbank/CashBankListQueries.h"
#include "lists/cashbank/CashBankLists.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "documents/base/MirtDocuments.h"
#include "platform/db/QueryModel.h"
#include "reports/cash/CashReportQueries.h"
#include "tests/lists/documents/ListOnYear.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestUser.h"
#include "ui/DocumentGrid.h"
#include "ui/DropDownCombo.h"
#include "ui/OkresPanel.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QLabel>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace kel::test;
using kel::ui::ModalResult;

namespace {

// The tests' own user, whose rights can be changed freely without touching another test's user.
constexpr int kUser = 962;
// A year far ahead, so the lists opened on it show the documents of these tests and not those of
// others.
constexpr int kYear = 2044;

// Fixture for the cash list (KP in, KW out) and the bank list (BP in, BW out). Tests insert
// registers and documents straight into the tables, open a list on the test year and look rows up
// by side and id. Side 1 is money coming in and side 2 money going out; the id alone is not
// enough, since the two sides come from different tables and may share one.
class CashBankLists : public ::testing::Test {
protected:
    // Runs once for all tests here; the user stays, and its rights are set anew before each test.
    static void SetUpTestSuite()
    {
        dataModule();
        ensureUser(*DM->MirtConnection, kUser, QStringLiteral("test_kasa"), QStringLiteral("Jan"),
                   QStringLiteral("Wiśniewski"));
    }

    void SetUp() override
    {
        recorder().clear();
        // The connection comes first: the master data, the rights and clear() below all work
        // through it.
        c = DM->MirtConnection;
        md.emplace(*c);
        CurrentUserId = kUser;
        AuditLogActive = true;
        FloatingWindows = true;
        // The full set, from which single tests take rights away. The tests depend on two of them
        // by number: 324 for deleting a transfer and 361 for the settlement details of a cash
        // receipt.
        setRights({311, 312, 313, 314, 321, 322, 323, 324, 341, 361});
        clear();
        // The balance test sets a start date and amount, which would shift the balance in later
        // tests.
        exec(*c, QStringLiteral("UPDATE MIRT SET KASASTART_DATA = NULL, KASASTART_KWOTA = NULL"));
        customer = md->customer();
        // Drops the remembered state of the lists and the period panel, so a window opens the same
        // way whichever test ran before.
        DeleteRegKey(TBaseListForm::ListsKey());
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel"));
    }

    void TearDown() override
    {
        // The rows go first, while the connection and the master data are still at hand; then the
        // user loses all rights.
        clear();
        setUserRights(*c, kUser, {});
        CurrentUserId = -1;
        md.reset();
    }

    // Deletes in order of dependence: settlements, then the documents, then the receivables and
    // payables, and last the registers that the documents point to. The type filters leave
    // receivables and payables of other document types alone, and ID > 0 spares the built-in
    // registers such as the home desk -1.
    void clear()
    {
        exec(*c, QStringLiteral("DELETE FROM KELLOG"));
        for (const char* table : {"ROZLICZENIENALEZNOSCI", "ROZLICZENIEZOBOWIAZANIA", "KP", "KW", "BP", "BW"})
            exec(*c, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        exec(*c, QStringLiteral("DELETE FROM NALEZNOSC WHERE TYPDOKUMENTU IN (2, 3, 8)"));
        exec(*c, QStringLiteral("DELETE FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU IN (1, 7)"));
        exec(*c, QStringLiteral("DELETE FROM KASA WHERE ID > 0"));
        exec(*c, QStringLiteral("DELETE FROM BANK WHERE ID > 0"));
    }

    // Sets the whole list of rights, not an addition: a right that is not named is lost.
    void setRights(const QList<int>& Rights) { setUserRights(*c, kUser, Rights); }

    // Returns the new desk's id. Without a currency argument the desk gets currency -1.
    int desk(const QString& Name, const QString& Symbol, int Currency = -1)
    {
        return insertId(*c, QStringLiteral("INSERT INTO KASA (NAZWA, SYMBOL, X_WALUTA) VALUES (:N, :S, :W)"),
                        {Name, Symbol, Currency});
    }
    int bank(const QString& Name)
    {
        // The name is bound once and used twice, as name and as symbol.
        return insertId(*c, QStringLiteral("INSERT INTO BANK (NAZWA, SYMBOL, X_WALUTA) VALUES (:N, :N, -1)"), {Name});
    }

    // A money document of the test year in Table on Register (X_KASA of
    // cash documents, X_BANK of bank ones).
    int document(const char* Table, int Register, const QString& Amount, const QString& Day = QStringLiteral("05-10"),
                 bool ToSettle = true, int Id = 0)
    {
        const QString table = QLatin1String(Table);
        // The first letter decides the register column: KP and KW go to X_KASA, BP and BW to
        // X_BANK.
        const bool cash = table.startsWith(QLatin1Char('K'));
        // With Id 0 both pieces are empty and the database gives the id. Otherwise the column and
        // its value are put in at matching places, first in each list.
        const QString id = Id ? QStringLiteral("ID, ") : QString();
        const QString idValue = Id ? QStringLiteral("%1, ").arg(Id) : QString();
        // The values in braces are evaluated from left to right, so IDX gets the number that
        // ++serial has just put into NR. The first call in a test, document("KP", -1, "10.00"),
        // gives NR "KP 1/2044", IDX 1 and the date 2044-05-10 10:00.
        return insertId(*c,
                        QStringLiteral("INSERT INTO %1 (%2DATA, NR, IDX, KWOTA, X_FIRMA, B_DO_ROZLICZENIA, %3) "
                                       "VALUES (%4CAST(:D AS timestamp), :N, :I, CAST(:K AS numeric), :F, :R, :X)")
                            .arg(table, id, cash ? QStringLiteral("X_KASA") : QStringLiteral("X_BANK"), idValue),
                        {QStringLiteral("%1-%2 10:00").arg(kYear).arg(Day),
                         QStringLiteral("%1 %2/%3").arg(table).arg(++serial).arg(kYear), serial, Amount, customer,
                         ToSettle, Register});
    }

    // Settles Amount of a receivable with the cash receipt.
    void settle(int Kp, const QString& Amount)
    {
        // Each call makes a receivable of its own, of 1000, so the small amounts settled here
        // never use it up and one receipt can be settled several times. The serial number stands
        // in for the id of the receivable's document.
        const int receivable =
            insertId(*c, QStringLiteral("INSERT INTO NALEZNOSC (TYPDOKUMENTU, X_DOKUMENT, X_FIRMA, NALEZNOSC, KWOTA) "
                                        "VALUES (3, :D, :C, 1000, 1000)"),
                     {++serial, customer});
        // Type 7 marks the settling document as a cash receipt; X_DOKUMENT is that receipt's id.
        exec(*c, QStringLiteral("INSERT INTO ROZLICZENIENALEZNOSCI (X_NALEZNOSC, TYPDOKUMENTU, X_DOKUMENT, KWOTA, "
                                "TRANSAKCJA, DATAROZLICZENIA) VALUES (:N, 7, :K, CAST(:A AS numeric), :T, CURRENT_DATE)"),
             {receivable, Kp, Amount, serial});
    }

    template <class TList>
    std::unique_ptr<TList> show()
    {
        return showListOnYear<TList>(kYear);
    }

    // The rows as "kind:id".
    static QStringList rows(TMoneyListForm& List)
    {
        QStringList out;
        for (int r = 0; r < List.QList->rowCount(); ++r)
            out << QStringLiteral("%1:%2").arg(List.QList->value(r, QStringLiteral("rodzaj")).toInt())
                       .arg(List.QList->value(r, QStringLiteral("id")).toInt());
        // Sorted as text, so a test can compare rows whatever order the list shows; the expected
        // rows must be sorted the same way.
        out.sort();
        return out;
    }
    static QString row(int Side, int Id) { return QStringLiteral("%1:%2").arg(Side).arg(Id); }

    static bool select(TMoneyListForm& List, int Side, int Id)
    {
        // Goes through the rows until both side and id match. False means the row is not listed,
        // and then the current row and the actions stay as they were.
        for (int r = 0; r < List.QList->rowCount(); ++r)
            if (List.QList->value(r, QStringLiteral("rodzaj")).toInt() == Side
                && List.QList->value(r, QStringLiteral("id")).toInt() == Id) {
                List.GridListaViewTable->setCurrentIndex(List.QList->index(r, 0));
                // Brings the actions in line with the new row and the present rights at once, so a
                // test can read their state right after selecting.
                List.UpdateActions();
                return true;
            }
        return false;
    }

    // Borrowed from the data module and not deleted here.
    kel::db::Connection* c = nullptr;
    // Optional because it needs the connection, which is known in SetUp and not when the fixture
    // is built.
    std::optional<MasterData> md;
    int customer = 0;
    // Numbers documents and settlements. It starts at 0 in each test, since every test gets a new
    // fixture object.
    int serial = 0;
};

} // namespace

TEST_F(CashBankLists, TheDetailsAndTheRegisterChooseTheRowsOfEitherList)
{
    const int second = desk(QStringLiteral("Kasa sklep"), QStringLiteral("SK"));
    const int kp = document("KP", -1, QStringLiteral("10.00"));
    const int kw = document("KW", -1, QStringLiteral("4.00"));
    const int kpSecond = document("KP", second, QStringLiteral("7.00"));
    const int account = bank(QStringLiteral("Bank Śląski"));
    const int other = bank(QStringLiteral("Bank Żuławski"));
    const int bp = document("BP", account, QStringLiteral("100.00"));
    const int bw = document("BW", account, QStringLiteral("60.00"));
    const int bwOther = document("BW", other, QStringLiteral("5.00"));

    auto cash = show<TListKPKWFloatForm>();
    auto banks = show<TListBPBWFloatForm>();
    struct Case {
        TMoneyListForm* list;
        int details;
        int registerId;
        QStringList rows;
    };
    // Details 0 shows both sides, 1 money in, 2 money out; register 0 stands for all registers.
    // The fifth case is empty because the one KW is on the home desk and not on the second.
    const Case cases[] = {
        {cash.get(), 0, 0, {row(1, kp), row(1, kpSecond), row(2, kw)}},
        {cash.get(), 1, 0, {row(1, kp), row(1, kpSecond)}},
        {cash.get(), 2, 0, {row(2, kw)}},
        {cash.get(), 1, second, {row(1, kpSecond)}},
        {cash.get(), 2, second, {}},
        {banks.get(), 0, 0, {row(1, bp), row(2, bw), row(2, bwOther)}},
        {banks.get(), 2, 0, {row(2, bw), row(2, bwOther)}},
        {banks.get(), 0, other, {row(2, bwOther)}},
    };
    // The same two windows serve all cases, so both combos are set each time and no choice remains
    // from the case before.
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(k.list->objectName()).arg(k.details).arg(k.registerId).toStdString());
        k.list->cbSzczegoly->setCurrentIndex(k.details);
        const int index = k.list->cbRejestr->findData(k.registerId);
        // A register missing from the combo gives -1, which would clear the choice and test
        // something else.
        ASSERT_GE(index, 0);
        k.list->cbRejestr->setCurrentIndex(index);
        QStringList expected = k.rows;
        // rows() returns sorted text, where a longer id may come before a shorter one, so the
        // expected rows are sorted here as well.
        expected.sort();
        EXPECT_EQ(rows(*k.list), expected);
    }
    EXPECT_EQ(cash->cbSzczegoly->itemText(2), QStringLiteral("Rozchód"));
}

TEST_F(CashBankLists, OnlyADocumentToBeSettledLaterShowsWhatIsLeftOfIt)
{
    // 100.00 less the 30.00 settled leaves 70.00.
    const int part = document("KP", -1, QStringLiteral("100.00"));
    settle(part, QStringLiteral("30.00"));
    // Two settlements, 20.00 and 30.00, use up the 50.00. The list then shows nothing, not 0.00.
    const int whole = document("KP", -1, QStringLiteral("50.00"));
    settle(whole, QStringLiteral("20.00"));
    settle(whole, QStringLiteral("30.00"));
    // Marked as not to be settled later, so nothing is shown although no settlement exists.
    const int notLater = document("KP", -1, QStringLiteral("40.00"), QStringLiteral("05-11"), false);
    const int untouched = document("KW", -1, QStringLiteral("15.00"));

    auto list = show<TListKPKWFloatForm>();
    struct Case {
        int side, id;
        const char* left;  // nullptr: nothing shown
    };
    for (const Case& k : {Case{1, part, "70.00"}, Case{1, whole, nullptr}, Case{1, notLater, nullptr},
                          Case{2, untouched, "15.00"}}) {
        SCOPED_TRACE(k.id);
        ASSERT_TRUE(select(*list, k.side, k.id));
        const QVariant left = list->CurrentValue(QStringLiteral("kwotadorozliczenia"));
        // Compared as numbers, so "70" and "70.00" count as equal.
        if (k.left)
            EXPECT_EQ(kel::Decimal::parse(left.toString()), kel::Decimal::parse(QString::fromLatin1(k.left)))
                << left.toString().toStdString();
        else
            EXPECT_TRUE(left.isNull()) << left.toString().toStdString();
    }
}

TEST_F(CashBankLists, TheDeskBalanceIsWhereTheCashReportEndsForEachDeskOrTheChosenOne)
{
    const int euro = md->currency(QStringLiteral("Euro"), QStringLiteral("EUR"));
    const int eur = desk(QStringLiteral("Kasa walutowa"), QStringLiteral("KE"), euro);
    // Only the home desk starts from this amount: the euro desk's balance below is made of its
    // documents alone.
    exec(*c, QStringLiteral("UPDATE MIRT SET KASASTART_DATA = CAST(:D AS date), KASASTART_KWOTA = 250"),
         {QDate(kYear, 1, 2)});
    // Before the start date: not counted by either.
    document("KP", -1, QStringLiteral("999.00"), QStringLiteral("01-01"));
    document("KP", -1, QStringLiteral("120.50"));
    document("KW", -1, QStringLiteral("20.00"));
    document("KP", eur, QStringLiteral("1234.00"));
    document("KW", eur, QStringLiteral("0.40"), QStringLiteral("12-31"));

    // The figure the cash report ends with. The label is compared with it, so list and report
    // cannot drift apart unnoticed.
    const auto closing = [&](int Desk) {
        return kel::cash::ReadCashReport(*c, Desk, kel::cash::CashReportPeriod(true, QDate(), QDate())).Closing();
    };
    // Read from the table, since the home desk is built in and not made by this test.
    const QString homeSymbol = value(*c, QStringLiteral("SELECT COALESCE(SYMBOL, '') FROM KASA WHERE ID = -1")).toString();
    const auto shown = [&](int Desk, const QString& Symbol) {
        return QStringLiteral(" %1 %2 ").arg(FormatDisplayValue(closing(Desk), QStringLiteral(",#0.00")), Symbol);
    };
    // Home desk: 250 + 120.50 - 20.00 = 350.50; the 999.00 is dated a day before the start. Euro
    // desk: 1234.00 - 0.40 = 1233.60. Fixed figures here, because comparing list and report alone
    // would pass if both were wrong in the same way.
    ASSERT_EQ(closing(-1), *kel::Decimal::parse(u"350.50"));
    ASSERT_EQ(closing(eur), *kel::Decimal::parse(u"1233.60"));

    auto list = show<TListKPKWFloatForm>();
    EXPECT_TRUE(list->PanelStanKasy->isVisible());
    EXPECT_EQ(list->lblStanKasy->text(),
              QStringLiteral("Obecny stan kasy:") + shown(-1, homeSymbol) + shown(eur, QStringLiteral("KE")));

    // With one desk chosen the label drops the others.
    list->cbRejestr->setCurrentIndex(list->cbRejestr->findData(eur));
    EXPECT_EQ(list->lblStanKasy->text(), QStringLiteral("Obecny stan kasy:") + shown(eur, QStringLiteral("KE")));

    // A desk without documents since the start: nothing to show.
    const int empty = desk(QStringLiteral("Kasa pusta"), QStringLiteral("KX"));
    // The desk was added after the list was opened. Opening the drop-down makes the combo read the
    // registers again; before that findData would not find it.
    list->cbRejestr->showPopup();
    list->cbRejestr->hidePopup();
    list->cbRejestr->setCurrentIndex(list->cbRejestr->findData(empty));
    EXPECT_FALSE(list->PanelStanKasy->isVisible());
    EXPECT_TRUE(kel::cashbanklists::ReadDeskBalances(*c, empty).isEmpty());

    // The home desk's start amount is its balance before any document.
    exec(*c, QStringLiteral("DELETE FROM KP"));
    // With both tables empty and 0 asking for all desks, one balance is left: the home desk with
    // its 250.00. The euro desk has neither documents nor a start amount and is not returned.
    exec(*c, QStringLiteral("DELETE FROM KW"));
    const QList<kel::cashbanklists::TDeskBalance> start = kel::cashbanklists::ReadDeskBalances(*c, 0);
    // Fatal, because the lines below read the first element.
    ASSERT_EQ(start.size(), 1);
    EXPECT_EQ(start[0].DeskId, -1);
    EXPECT_EQ(start[0].Balance, *kel::Decimal::parse(u"250.00"));
}

TEST_F(CashBankLists, ARegisterAddedWhileTheListIsOpenIsOfferedAtTheNextDropDown)
{
    auto list = show<TListBPBWFloatForm>();
    const int before = list->cbRejestr->count();
    const int added = bank(QStringLiteral("Bank Nowy"));
    // Opening and closing the popup is what a user does before choosing, and it reloads the
    // registers without changing the choice.
    list->cbRejestr->showPopup();
    list->cbRejestr->hidePopup();
    EXPECT_EQ(list->cbRejestr->count(), before + 1);
    EXPECT_GE(list->cbRejestr->findData(added), 0);
    // The choice made stays.
    list->cbRejestr->setCurrentIndex(list->cbRejestr->findData(added));
    list->cbRejestr->showPopup();
    list->cbRejestr->hidePopup();
    // Compared by id and not by position, since a reload may move the entries.
    EXPECT_EQ(list->cbRejestr->currentData().toInt(), added);
}

TEST_F(CashBankLists, EachRowOpensAndIsDeletedAsItsOwnKind)
{
    const int account = bank(QStringLiteral("Bank Śląski"));
    // An incoming and an outgoing transfer of one id: the row tells them apart.
    const int id = 880001;
    document("BP", account, QStringLiteral("10.00"), QStringLiteral("05-10"), true, id);
    document("BW", account, QStringLiteral("20.00"), QStringLiteral("05-11"), true, id);
    QList<QPair<int, bool>> opened;  // window type, new
    // Stands in for the document windows: it notes which type was asked for and opens nothing.
    const auto stub = [&](const TDocumentWindowInputs& In) {
        opened << qMakePair(In.WindowType, In.Params.isEmpty());
        return nullptr;
    };
    // Both window types are replaced before the list can open one, and for as long as these two
    // objects live.
    TScopedDocumentWindow bpWindow(1, stub), bwWindow(2, stub);
    auto list = show<TListBPBWFloatForm>();

    // The outgoing one of the pair, so Edit must open type 2. The add actions do not depend on the
    // row: one opens type 1, the other type 2.
    ASSERT_TRUE(select(*list, 2, id));
    list->actEdytuj->trigger();
    list->actDodaj->trigger();
    list->actDodajWychodzacy->trigger();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].first, 2);
    EXPECT_EQ(opened[1].first, 1);
    EXPECT_EQ(opened[2].first, 2);

    // Without the right to delete transfers: refused, nothing asked.
    setRights({321, 322, 323});
    // The right is looked up when deleting, so the open list follows the change. The refusal comes
    // before the question.
    list->DeleteCurrentDocument();
    EXPECT_EQ(recorder().count(kel::ui::DialogKind::Question), 0u);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM BW WHERE ID = :I"), {id}).toInt(), 1);

    setRights({321, 322, 323, 324});
    recorder().clear();
    // Taken before the delete, since the row is gone from the list afterwards.
    const QString numer = list->CurrentValue(QStringLiteral("numer")).toString();
    // The answer has to wait in the recorder before the call, which asks its question and goes on
    // within itself.
    recorder().answer(ModalResult::Yes);
    list->DeleteCurrentDocument();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy usunąć dokument \"%1\"?").arg(numer));
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM BW WHERE ID = :I"), {id}).toInt(), 0);
    // The incoming transfer with the same id must survive: deleting goes by kind and id.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM BP WHERE ID = :I"), {id}).toInt(), 1);
    // The deletion is logged under the right it needed, with the document's number in the text.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 324 AND OPIS = :O"),
                    {QStringLiteral("Usunięcie dokumentu \"%1\"").arg(numer)})
                  .toInt(),
              1);
    // The list has refreshed itself and shows the one that is left.
    EXPECT_EQ(rows(*list), QStringList{row(1, id)});
}

TEST_F(CashBankLists, ACashPayoutAsksTheCashQuestionAndKeepsItOnNo)
{
    const int kw = document("KW", -1, QStringLiteral("20.00"));
    auto list = show<TListKPKWFloatForm>();
    ASSERT_TRUE(select(*list, 2, kw));
    // Cash documents are asked about in other words than transfers, without the number. After No
    // the row must still be in the table.
    recorder().answer(ModalResult::No);
    list->DeleteCurrentDocument();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy usunąć wybrany dokument?"));
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM KW WHERE ID = :I"), {kw}).toInt(), 1);
}

TEST_F(CashBankLists, SettlementDetailsShowTheItemTheDocumentMade)
{
    const int kp = document("KP", -1, QStringLiteral("30.00"));
    const int kw = document("KW", -1, QStringLiteral("12.00"));
    QVariantMap seen;
    QString launcher;
    // One factory serves both windows and notes which launcher was called and with what values.
    // Each trigger overwrites these, so they are checked before the next one.
    const auto factory = TListWindowFactory([&](const TListWindowInputs& In) {
        launcher = In.Launcher;
        seen = In.Values;
        return TWindow();
    });
    TScopedWindow payables(QStringLiteral("ShowListRozliczeniaZobowiazaniaForm"), factory);
    TScopedWindow receivables(QStringLiteral("ShowListRozliczeniaNaleznosciForm"), factory);
    auto list = show<TListKPKWFloatForm>();

    ASSERT_TRUE(select(*list, 1, kp));
    ASSERT_TRUE(list->actSzczegolyRozliczenia->isEnabled());
    list->actSzczegolyRozliczenia->trigger();
    // A cash receipt leads to the payables window and a payout to the receivables window, the
    // reverse of what the sides may suggest.
    EXPECT_EQ(launcher, QStringLiteral("ShowListRozliczeniaZobowiazaniaForm"));
    EXPECT_EQ(seen.value(QStringLiteral("PayableId")).toInt(),
              value(*c, QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 7 AND X_DOKUMENT = :K"), {kp})
                  .toInt());

    ASSERT_TRUE(select(*list, 2, kw));
    list->actSzczegolyRozliczenia->trigger();
    EXPECT_EQ(launcher, QStringLiteral("ShowListRozliczeniaNaleznosciForm"));
    EXPECT_EQ(seen.value(QStringLiteral("ReceivableId")).toInt(),
              value(*c, QStringLiteral("SELECT ID FROM NALEZNOSC WHERE TYPDOKUMENTU = 8 AND X_DOKUMENT = :K"), {kw})
                  .toInt());

    // Without the right to a side's settlements the action is off there.
    setRights({311, 341});
    // Selecting again is needed after the change of rights, because select() refreshes the
    // actions.
    ASSERT_TRUE(select(*list, 1, kp));
    EXPECT_FALSE(list->actSzczegolyRozliczenia->isEnabled());
    ASSERT_TRUE(select(*list, 2, kw));
    EXPECT_TRUE(list->actSzczegolyRozliczenia->isEnabled());
}

TEST_F(CashBankLists, ALookAtTheCashList)
{
    const int second = desk(QStringLiteral("Kasa główna sklepu"), QStringLiteral("KGS"));
    // Polish letters in the customer name, so the picture shows whether they are drawn properly.
    exec(*c, QStringLiteral("UPDATE FIRMA SET NAZWAZWYCZAJOWA = 'Zakład Łódź Żółć' WHERE ID = :F"), {customer});
    document("KP", -1, QStringLiteral("1520.50"));
    document("KW", -1, QStringLiteral("230.00"), QStringLiteral("05-12"));
    document("KP", second, QStringLiteral("75.25"), QStringLiteral("06-01"));
    auto list = show<TListKPKWFloatForm>();
    list->resize(1100, 520);
    processEvents();
    const QString png = grabToPng(list.get(), QStringLiteral("CashList"));
    EXPECT_FALSE(png.isEmpty());
    EXPECT_TRUE(list->PanelStanKasy->isVisible());
    // Money in the footer as in the rows: two places after a comma.
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("przychod")), QStringLiteral("1\u00A0595,75"));
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("rozchod")), QStringLiteral("230,00"));
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("numer")), QStringLiteral("3 dokumentów"));
}

TEST_F(CashBankLists, ALookAtTheBankList)
{
    const int account = bank(QStringLiteral("Rachunek główny"));
    // No incoming transfer is added, so the income footer must read 0,00 and not stay blank. The
    // outgoing ones add up to 711.15 + 0.05 = 711.20, and the final zero has to show.
    document("BW", account, QStringLiteral("711.15"));
    document("BW", account, QStringLiteral("0.05"), QStringLiteral("05-11"));
    auto list = show<TListBPBWFloatForm>();
    list->resize(1100, 420);
    processEvents();
    QStringList captions;
    for (int col = 0; col < list->QList->columnCount(); ++col)
        captions << list->QList->headerData(col, Qt::Horizontal).toString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Przychód"))) << captions.join(u'|').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Rozchód"))) << captions.join(u'|').toStdString();
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("przychod")), QStringLiteral("0,00"));
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("rozchod")), QStringLiteral("711,20"));
    EXPECT_FALSE(grabToPng(list.get(), QStringLiteral("BankList")).isEmpty());
}

// The goods issue list over issues of its own: the numbers issues gave up,
// the refusals of the delete, the change of kind, new returns, the
// document mode, the values by kind, and a look.
#include "lists/warehouse/EditSelect.h"
#include "lists/warehouse/IssueList.h"
#include "lists/warehouse/ListWydaniaZewnetrzne.h"
#include "tests/lists/warehouse/WarehouseListFixture.h"

#include "core/MirtTransactions.h"
#include "platform/base/Decimal.h"
#include "platform/db/Query.h"
#include "ui/DocumentGrid.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QToolButton>

using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace kel::warehouselisttest {
namespace {

// Drives the goods issue list against a real database. A test inserts issues, lines, receipts and
// links through the fixture, opens the list with show(), and calls the list's public methods as
// its buttons would. What the list then shows, asks or opens is compared with SQL run on the test
// connection, with the dialogs the recorder caught and with the requests a RecordingOpener took
// instead of opening a window. Costs appear only after Settle(), so lines are added before it
// unless a missing cost is the point. The helper rekind() commits a change of kind, which leaves a
// row for the number given up.
class IssueList : public WarehouseListFixture {
protected:
    // Kind is used as the index of the kind box, so index and kind number must stay equal.
    // DocumentKind, DocumentId and Number switch on the document mode; their zero and empty
    // defaults give the ordinary list. The caller owns the form, and must release it before
    // closing it.
    std::unique_ptr<TListWydaniaZewnetrzneFloatForm> show(int Kind = 0, int DocumentKind = 0, int DocumentId = 0,
                                                          const QString& Number = QString())
    {
        auto list = std::make_unique<TListWydaniaZewnetrzneFloatForm>(nullptr, lmBrowse, 0, nullptr, DocumentKind,
                                                                      DocumentId, Number);
        showOverAllDates(*list);
        // The kind is chosen after the form is up, so the list loads through the same change
        // handling a user triggers.
        list->cmbTypWydanie->setCurrentIndex(Kind);
        // Reads the rows to the end, so that later counts, column comparisons and row searches
        // cover the whole result and not a first portion.
        list->QList->readAll();
        return list;
    }

    // Gives the issue another kind as the list's change does and commits:
    // its old number goes to the history.
    void rekind(int Wz, int Kind)
    {
        std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
        // A failed ASSERT leaves only this helper, not the calling test, so after such a failure
        // the test goes on with an issue that was not changed.
        ASSERT_TRUE(ChangeIssueKind(*tx, Wz, Kind));
        // ChangeIssueKind leaves the numbering to the caller, as the issue window does it in real
        // use. Building the number from the ID keeps the numbers of several changed issues
        // distinct: ID 42 becomes N/42.
        exec(*tx, QStringLiteral("UPDATE WZ SET IDX = 1, NR = 'N/' || ID WHERE ID = :ID"), {Wz});
        ASSERT_TRUE(CommitTransaction(*tx));
    }

    // Has the database format the number for document type 11 from the issue's present kind and
    // NR. After rekind() it therefore gives the new number, and a test that needs the old one must
    // read it beforehand.
    QString numberOf(int Wz)
    {
        return value(*c, QStringLiteral("SELECT KEL_DOC_NR(11, TYP_WYDANIA, NR) FROM WZ WHERE ID = :ID"), {Wz}).toString();
    }
};

TEST_F(IssueList, TwoHistoryRowsOfOneIndexInTwoYearsHaveTheirOwnKeysAndOpenTheIssueTheyBecame)
{
    // Both issues have running number 7 and differ only in the year, so a row key made from kind
    // and running number alone would collide here.
    const int a = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("7/2043"), 7);
    const int b = issue(0, QStringLiteral("2044-03-01 10:00"), QStringLiteral("7/2044"), 7);
    rekind(a, 3);
    rekind(b, 4);
    kel::test::RecordingOpener opener;
    auto list = show(0);
    // The issues themselves moved to kinds 3 and 4, so kind 0 is left with just their two history
    // rows. The later year comes first: b of 2044, then a of 2043.
    EXPECT_EQ(column(*list, QStringLiteral("nazwazwyczajowa")),
              (QStringList{QStringLiteral("Przekształcony na ") + numberOf(b),
                           QStringLiteral("Przekształcony na ") + numberOf(a)}));
    // A history row has no issue id of its own and shows 0, which is why rows are told apart by
    // wid here and not by id.
    EXPECT_EQ(column(*list, QStringLiteral("id")), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    const QStringList keys = column(*list, QStringLiteral("wid"));
    ASSERT_EQ(keys.size(), 2);
    EXPECT_NE(keys[0], keys[1]);
    // Keys of history rows are negative, so they cannot meet the positive ids of issues in the
    // same column.
    EXPECT_LT(keys[0].toInt(), 0);

    // Opening the history row opens the issue it became; nothing else
    // works on it: no question, no window, no change.
    ASSERT_TRUE(focus(*list, QStringLiteral("wid"), keys[1].toInt()));
    list->OpenIssue();
    // keys[1] belongs to the 2043 row, so the request must carry a, the issue which gave up
    // 7/2043, and must open it as an existing document.
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 11);
    EXPECT_EQ(opener.requests[0].DocumentId, a);
    EXPECT_FALSE(opener.requests[0].NewDocument);
    int asked = 0;
    // Counts its calls and would answer with a valid kind, so a change that got past the check on
    // history rows would be noticed here.
    list->KindChooser = [&](QWidget*) -> std::optional<int> { ++asked; return 0; };
    list->DeleteIssue();
    list->ChangeKind();
    list->InvoiceFromIssues(0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(recorder().count(), 0u);
    // Still the one request from OpenIssue: neither the change of kind nor the invoice opened a
    // window.
    EXPECT_EQ(opener.requests.size(), 1u);
    // Both history rows are still there, so the delete did not take the record of the number away
    // either.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM DOC_HISTORY WHERE TYP_DOKUMENTU = 11")).toInt(), 2);
}

// Within one year and running number the issues come first, newest id
// first, then the numbers issues gave up, oldest history row first.
TEST_F(IssueList, RowsOfOneNumberListIssuesByIdThenTheNumbersGivenUpByHistory)
{
    // Numbers 6 and 4 frame the four issues sharing number 5, which shows that the order by id and
    // history applies within one number and does not disturb the descending order of the numbers.
    const int six = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("6/2043"), 6);
    const int x = issue(0, QStringLiteral("2043-03-02 10:00"), QStringLiteral("5/2043"), 5);
    const int p = issue(0, QStringLiteral("2043-03-03 10:00"), QStringLiteral("5/2043"), 5);
    const int y = issue(0, QStringLiteral("2043-03-04 10:00"), QStringLiteral("5/2043"), 5);
    const int q = issue(0, QStringLiteral("2043-03-05 10:00"), QStringLiteral("5/2043"), 5);
    const int four = issue(0, QStringLiteral("2043-03-06 10:00"), QStringLiteral("4/2043"), 4);
    // q is changed before p although it has the higher id. The history order (q, p) thus differs
    // from the order in which the issues were made (p, q), and the test can tell which of the two
    // the list follows.
    rekind(q, 3);
    rekind(p, 4);
    const auto history = [&](int Wz) {
        return value(*c, QStringLiteral("SELECT ID FROM DOC_HISTORY WHERE TYP_DOKUMENTU = 11 AND X_DOKUMENT = :W"), {Wz})
            .toInt();
    };
    // Guards the setup: the expected order below means something only if q's history row is really
    // the older one.
    ASSERT_LT(history(q), history(p));
    auto list = show(0);
    const auto key = [](int Key) { return QString::number(Key); };
    // Traced: 6 first; then the issues left under 5 by falling id, y before x; then the given-up
    // numbers as negated history ids, q before p; then 4.
    EXPECT_EQ(column(*list, QStringLiteral("wid")),
              (QStringList{key(six), key(y), key(x), key(-history(q)), key(-history(p)), key(four)}));
}

// Runs one fresh issue per case through DeleteIssue and checks four things together: the box
// shown, whether the row is gone, the audit entry, and the rows that hung on the issue.
TEST_F(IssueList, TheDeleteRefusesInItsOrderAndAnInvoicedIssueGoesWithItsLink)
{
    const int goods = Goods();
    // Gives the warehouse 100 pieces, enough for the one piece each case issues.
    Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("100"), QStringLiteral("2.00"));
    const int mm = insertId(*c, QStringLiteral("INSERT INTO MM (DATA, X_MAGAZYN1, X_MAGAZYN2, NR) "
                                               "VALUES ('2043-02-01', :A, :A, '12/2043')"),
                            {warehouse});
    // Formatted by the same database function as other document numbers, because the refusal is
    // compared word for word with the number filled in.
    const QString moveNumber = value(*c, QStringLiteral("SELECT KEL_DOC_NR(9, 0, '12/2043')")).toString();
    const int dz = insertId(*c, QStringLiteral("INSERT INTO DZ (DATA, NR) VALUES ('2043-02-01', 'D/1')"), {});

    // One row of the table. A message starting with a percent sign asks just that one box
    // appeared, without comparing its text; any other non-empty message must match exactly, and an
    // empty one means no box besides questions.
    struct Case {
        const char* name;
        std::function<void(int)> link;  // makes the issue what the case needs
        QList<int> rights;
        QList<ModalResult> answers;
        QString message;                // the one box shown ("" none)
        bool deleted;
    };
    const QList<int> all{102, 401, 402, 403, 404, 405};
    const QList<Case> cases = {
        {"without right 404", [](int) {}, {401, 402, 403}, {}, QStringLiteral("%404%"), false},
        {"made by a move",
         [&](int wz) { exec(*c, QStringLiteral("INSERT INTO MM_X_WZ (X_MM, X_WZ) VALUES (:M, :W)"), {mm, wz}); }, all,
         {}, IssueMoveRefusalText().arg(moveNumber), false},
        {"made for a lease",
         [&](int wz) { exec(*c, QStringLiteral("INSERT INTO WZ_X_DZ (X_DZ, X_WZ) VALUES (:D, :W)"), {dz, wz}); }, all,
         {}, IssueLeaseRefusalText(), false},
        {"the question answered no", [](int) {}, all, {ModalResult::No}, QString(), false},
        {"invoiced",
         [&](int wz) {
             kel::test::MasterData::Invoice inv;
             inv.customer = customer;
             inv.number = QStringLiteral("F/1");
             const int fs = md->invoice(inv);
             exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
         },
         all, {ModalResult::Yes}, QString(), true},
    };
    // Running number of the cases. It gives each issue its own number, so an audit entry of one
    // case cannot be counted in another.
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        recorder().clear();
        // The list is opened with full rights; those of the case are set only once the row is
        // focused. The refusal must then come from the delete itself and not from a list that
        // would not open.
        setRights(all);
        ++n;
        const int wz = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("%1/2043").arg(n), n);
        md->issueLine(wz, goods, QStringLiteral("1"));
        Settle();
        k.link(wz);
        // Read before the delete, since afterwards there may be no row left to take the number
        // from, and the audit text needs it.
        const QString number = numberOf(wz);
        auto list = show(0);
        ASSERT_TRUE(focus(*list, QStringLiteral("id"), wz));
        setRights(k.rights);
        for (ModalResult a : k.answers)
            recorder().answer(a);
        list->DeleteIssue();
        // An answer left over would mean that the question the case prepared for was never asked.
        EXPECT_EQ(recorder().pendingAnswers(), 0u);
        const bool gone = value(*c, QStringLiteral("SELECT COUNT(*) FROM WZ WHERE ID = :ID"), {wz}).toInt() == 0;
        EXPECT_EQ(gone, k.deleted);
        // Questions are left out, so what remains are the refusals and notices the user had to
        // read.
        std::vector<QString> infos;
        for (const auto& m : recorder().messages())
            if (m.kind() != DialogKind::Question)
                infos.push_back(m.text());
        if (k.message.isEmpty()) {
            EXPECT_TRUE(infos.empty()) << infos.front().toStdString();
        } else if (k.message.startsWith(QLatin1Char('%'))) {
            ASSERT_EQ(infos.size(), 1u);
        } else {
            ASSERT_EQ(infos.size(), 1u);
            EXPECT_EQ(infos.front(), k.message);
        }
        // Exactly one entry for a delete that happened, and none for a refusal or a question
        // answered no.
        EXPECT_EQ(auditEntries(QStringLiteral("Usunięcie dokumentu \"%1\"").arg(number)), k.deleted ? 1 : 0);
        // The invoice link and the goods lines must go with the issue, and the list must have
        // dropped the row by itself, since the test does not refresh it.
        if (k.deleted) {
            EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS WHERE X_WZ = :W"), {wz}).toInt(), 0);
            EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz}).toInt(), 0);
            EXPECT_EQ(list->QList->findRow(QStringLiteral("id"), wz), -1);
        }
    }
    // The move's number stands in both places of its refusal.
    EXPECT_EQ(IssueMoveRefusalText().arg(moveNumber).split(moveNumber).size(), 3);
}

// The three cases share one issue. That works because each of them must leave it exactly as it
// was, which is checked at the end of every round.
TEST_F(IssueList, ChangingTheKindAndClosingUnsavedLeavesKindAndNumberAndTheSameKindChangesNothing)
{
    const int wz = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("5/2043"), 5);
    struct Case {
        const char* name;
        // The picker's result: a kind, or nullopt when it was cancelled. Kind 0 is a real choice,
        // so it cannot stand for a cancel.
        std::optional<int> chosen;
        bool opens;
    };
    const Case cases[] = {
        {"another kind, closed unsaved", 3, true},
        {"the same kind again", 0, false},
        {"the picker cancelled", std::nullopt, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // This opener merely records the request and commits nothing, which to the list is a
        // window closed without saving.
        kel::test::RecordingOpener opener;
        auto list = show(0);
        ASSERT_TRUE(focus(*list, QStringLiteral("id"), wz));
        list->KindChooser = [&](QWidget*) { return k.chosen; };
        list->ChangeKind();
        ASSERT_EQ(opener.requests.size(), k.opens ? 1u : 0u);
        if (k.opens) {
            // The issue window got the changed issue to number, modally, on
            // the change's own transaction.
            EXPECT_EQ(opener.requests[0].DocumentId, wz);
            EXPECT_TRUE(opener.requests[0].NewDocument);
            EXPECT_TRUE(opener.requests[0].Modal);
            EXPECT_TRUE(opener.requests[0].InTransaction);
            // The window borrows the connection. The transaction stays with the list, which can
            // still undo the change after the window has closed.
            EXPECT_FALSE(opener.requests[0].OwnsConnection);
        }
        // Kind, number and running index are read as one string, so a change to any of the three
        // shows in a single comparison.
        EXPECT_EQ(value(*c, QStringLiteral("SELECT TYP_WYDANIA || ' ' || NR || ' ' || IDX FROM WZ WHERE ID = :ID"), {wz})
                      .toString(),
                  QStringLiteral("0 5/2043 5"));
        // The history row belongs to the same transaction as the change, so an unsaved change must
        // not leave one behind.
        EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM DOC_HISTORY")).toInt(), 0);
        EXPECT_EQ(recorder().count(), 0u);
    }
}

// Holds the issue's row in a second open transaction and tries both the delete and the change of
// kind. Each must give up after the lock timeout with the message for a document edited elsewhere,
// and must leave no trace in the data.
TEST_F(IssueList, AnIssueHeldByAnotherWorkstationIsNeitherDeletedNorReKindedAfterTheLockTimeout)
{
    const int goods = Goods();
    Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("10"), QStringLiteral("2.00"));
    const int wz = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("5/2043"), 5);
    md->issueLine(wz, goods, QStringLiteral("1"));
    Settle();
    const QString number = numberOf(wz);
    kel::test::RecordingOpener opener;
    auto list = show(0);
    ASSERT_TRUE(focus(*list, QStringLiteral("id"), wz));
    // Shortens the wait for this test; it has to be written before the delete and the change start
    // the transactions it governs.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 800);
    // The other workstation's issue window has changed the issue and not
    // saved yet.
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    // The uncommitted UPDATE keeps the row locked until the rollback further down, so both
    // attempts run into it.
    exec(*other, QStringLiteral("UPDATE WZ SET UWAGI = 'w edycji' WHERE ID = :W"), {wz});

    recorder().answer(ModalResult::Yes);
    QElapsedTimer t;
    t.start();
    list->DeleteIssue();
    // Measures the delete alone; the change of kind waits a second time afterwards and is not
    // timed.
    const qint64 waited = t.elapsed();
    list->KindChooser = [](QWidget*) { return std::optional<int>(3); };
    list->ChangeKind();
    // Lets the row go before the checks. They then read the stored state with no other transaction
    // pending on the issue.
    RollbackTransaction(*other);
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 5000);

    // At least 700 ms shows that the delete really waited, with some slack under the 800 set. Less
    // than 4000 shows that it used this setting and not the 5000 written back above.
    EXPECT_GE(waited, 700);
    EXPECT_LT(waited, 4000);
    // One error from the delete and one from the change of kind.
    ASSERT_EQ(recorder().count(DialogKind::Error), 2u);
    for (const auto& m : recorder().messages())
        if (m.kind() == DialogKind::Error)
            EXPECT_EQ(m.text(), EditedElsewhereText());
    // The change failed before it reached the window, so there was nothing to number and nothing
    // was requested.
    EXPECT_TRUE(opener.requests.empty());
    EXPECT_EQ(value(*c, QStringLiteral("SELECT TYP_WYDANIA || ' ' || NR FROM WZ WHERE ID = :ID"), {wz}).toString(),
              QStringLiteral("0 5/2043"));
    // The line survived too: a delete that removed lines first and then met the lock must have
    // been rolled back as a whole.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz}).toInt(), 1);
    EXPECT_EQ(auditEntries(QStringLiteral("Usunięcie dokumentu \"%1\"").arg(number)), 0);
}

// Counterpart of the unsaved change: here the window commits, and the new kind, the new number and
// the history row must all be stored together.
TEST_F(IssueList, TheChangedKindIsKeptWhenTheIssueWindowSavesIt)
{
    const int wz = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("5/2043"), 5);
    // An issue window that saves: it commits the transaction it was given.
    struct SavingOpener : kel::test::RecordingOpener {
        // Records the request like its base, then does what a saving window does: it numbers the
        // issue and commits.
        int OpenDocument(const TOpenDocumentRequest& R) override
        {
            RecordingOpener::OpenDocument(R);
            // Has to run on the request's own connection. The changed kind is not committed yet,
            // and the new number must become part of that same transaction.
            exec(*R.Connection, QStringLiteral("UPDATE WZ SET IDX = 1, NR = '1/2043' WHERE ID = :ID"), {R.DocumentId});
            CommitTransaction(*R.Connection);
            return R.DocumentId;
        }
    } opener;
    auto list = show(0);
    ASSERT_TRUE(focus(*list, QStringLiteral("id"), wz));
    list->KindChooser = [](QWidget*) { return std::optional<int>(3); };
    list->ChangeKind();
    // Kind 3 comes from the list's change and 1/2043 from the opener, so both halves were
    // committed by the one commit.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT TYP_WYDANIA || ' ' || NR FROM WZ WHERE ID = :ID"), {wz}).toString(),
              QStringLiteral("3 1/2043"));
    // The history keeps the kind, number and index from before the change, which is what lets the
    // list show 5/2043 under kind 0.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT SUBTYP_DOKUMENTU || ' ' || NR || ' ' || IDX FROM DOC_HISTORY "
                                       "WHERE X_DOKUMENT = :ID"),
                    {wz})
                  .toString(),
              QStringLiteral("0 5/2043 5"));
    // The number it gave up shows in its old kind, in red text.
    EXPECT_EQ(column(*list, QStringLiteral("nazwazwyczajowa")),
              QStringList{QStringLiteral("Przekształcony na ") + numberOf(wz)});
}

// Checks what a new issue hands to the window: for kind 2 the receipt picker decides the
// parameters, for another kind the picker plays no part.
TEST_F(IssueList, ANewReturnToTheSupplierRefersToTheReceiptChosenOrToNone)
{
    const int pz = receipt(0, QStringLiteral("2043-02-01 10:00"), QStringLiteral("3/2043"), 3);
    struct Case {
        const char* name;
        // A positive answer is the id of a receipt, -1 a return without one, and 0 a picker closed
        // without a choice.
        int answer;
        QVariantList params;
    };
    // The order of the parameters matters: kind, warehouse, customer, receipt. Without a receipt
    // the list ends after the warehouse, so -1 and 0 lead to the same request.
    const Case cases[] = {
        {"a receipt chosen", pz, {2, warehouse, customer, pz}},
        {"Zwrot pozasystemowy", -1, {2, warehouse}},
        {"the picker closed", 0, {2, warehouse}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        kel::test::RecordingOpener opener;
        auto list = show(2);
        // The second parameter is the warehouse chosen in the filter, so it has to be set before
        // NewIssue.
        list->cmbMagazyn->setCurrentIndex(list->cmbMagazyn->findData(warehouse));
        list->ReceiptPicker = [&](QWidget*) { return k.answer; };
        list->NewIssue();
        ASSERT_EQ(opener.requests.size(), 1u);
        EXPECT_EQ(opener.requests[0].WindowType, 11);
        EXPECT_TRUE(opener.requests[0].NewDocument);
        EXPECT_TRUE(opener.requests[0].Modal);
        EXPECT_EQ(opener.requests[0].Params, k.params);
    }
    // Other kinds open a new issue of the kind, not modal.
    kel::test::RecordingOpener opener;
    auto list = show(4);
    list->NewIssue();
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_FALSE(opener.requests[0].Modal);
    EXPECT_EQ(opener.requests[0].Params.value(0).toInt(), 4);
}

// Opens two lists for two receipts side by side. Refreshing one, or clearing its box, must not
// alter the rows of the other, so the set of issues may not be shared between lists.
TEST_F(IssueList, DocumentModeListsOnlyTheReceiptsIssuesUntilTheBoxIsClearedAndTwoListsKeepTheirOwnSets)
{
    const int goodsA = Goods(QStringLiteral("A"));
    const int goodsB = Goods(QStringLiteral("B"));
    // Receipt() returns the id of the line it made, and ReceiptOf() below turns that into the id
    // of the document.
    const int lineA = Receipt(warehouse, QStringLiteral("2040-01-01 08:00"), goodsA, QStringLiteral("10"),
                              QStringLiteral("2.00"), 0, {}, QStringLiteral("1/2040"));
    const int lineB = Receipt(warehouse, QStringLiteral("2040-01-02 08:00"), goodsB, QStringLiteral("10"),
                              QStringLiteral("3.00"), 0, {}, QStringLiteral("2/2040"));
    const int pzA = ReceiptOf(lineA);
    const int pzB = ReceiptOf(lineB);
    const int wzA = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("1/2043"), 1);
    // Goods A came in with receipt 1/2040 alone and goods B with 2/2040 alone, so each issue can
    // draw on one receipt only.
    md->issueLine(wzA, goodsA, QStringLiteral("2"));
    const int wzB = issue(0, QStringLiteral("2043-03-02 10:00"), QStringLiteral("2/2043"), 2);
    md->issueLine(wzB, goodsB, QStringLiteral("2"));
    // Has no lines, so it belongs to neither receipt and may appear only when the box is cleared.
    const int other = issue(0, QStringLiteral("2043-03-03 10:00"), QStringLiteral("3/2043"), 3);
    // No link between issue and receipt is inserted by hand. The lists can find it only through
    // the stock settled here, so they must be opened afterwards.
    Settle();

    auto forA = show(0, 10, pzA, QStringLiteral("PZ 1/2040"));
    auto forB = show(0, 10, pzB, QStringLiteral("PZ 2/2040"));
    // The whole period, the caption naming the receipt, the box checked.
    EXPECT_FALSE(forA->OkresPanel->CRokChecked());
    EXPECT_EQ(forA->windowTitle(), QStringLiteral("Wydania towaru - MAGAZYN z dokumentu przyjęcia PZ 1/2040 "));
    EXPECT_TRUE(forA->chkDokument->isChecked());
    EXPECT_EQ(forA->chkDokument->text(), QStringLiteral("dla PZ 1/2040"));
    EXPECT_EQ(column(*forA, QStringLiteral("id")), QStringList{QString::number(wzA)});
    EXPECT_EQ(column(*forB, QStringLiteral("id")), QStringList{QString::number(wzB)});
    // Refreshing the first list while the second is open is the moment when a shared set would be
    // overwritten.
    forA->RefreshList();
    EXPECT_EQ(column(*forB, QStringLiteral("id")), QStringList{QString::number(wzB)});

    // Clearing the box drops the limit to the receipt: the three issues return, highest number
    // first, and the caption loses the receipt.
    forA->chkDokument->setChecked(false);
    EXPECT_EQ(column(*forA, QStringLiteral("id")),
              (QStringList{QString::number(other), QString::number(wzB), QString::number(wzA)}));
    EXPECT_EQ(forA->windowTitle(), QStringLiteral("Wydania towaru - MAGAZYN"));
    EXPECT_EQ(column(*forB, QStringLiteral("id")), QStringList{QString::number(wzB)});
    // Checking it again must bring the receipt's set back without opening a new list.
    forA->chkDokument->setChecked(true);
    EXPECT_EQ(column(*forA, QStringLiteral("id")), QStringList{QString::number(wzA)});

    // A sales invoice's issues: those linked to it.
    kel::test::MasterData::Invoice inv;
    inv.customer = customer;
    inv.number = QStringLiteral("9/2043");
    const int fs = md->invoice(inv);
    // For an invoice the link is a row of its own, so even the issue without lines is found.
    exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {other, fs});
    auto forInvoice = show(0, 3, fs, QStringLiteral("FV 9/2043"));
    EXPECT_EQ(column(*forInvoice, QStringLiteral("id")), QStringList{QString::number(other)});
    // Document kind 3 limits the rows like kind 10 does, but the caption stays plain.
    EXPECT_EQ(forInvoice->windowTitle(), QStringLiteral("Wydania towaru - MAGAZYN"));
    // The linked invoice shows as the document the issue was made for.
    EXPECT_EQ(column(*forInvoice, QStringLiteral("dodok")).value(0),
              value(*c, QStringLiteral("SELECT KEL_DOC_NR(3, 0, '9/2043')")).toString());
}

// Makes the same issue once as kind 0 and once as kind 3, and compares the value column with the
// cost function for the first and the sale function for the second.
TEST_F(IssueList, KindThreeShowsSaleValuesAndTheOthersTheirCost)
{
    const int goods = Goods();
    Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("100"), QStringLiteral("2.00"));
    QList<int> issues;
    for (int kind : {0, 3}) {
        const int wz = issue(kind, QStringLiteral("2043-03-01 10:00"), QStringLiteral("1/2043"), 1);
        const int line = md->issueLine(wz, goods, QStringLiteral("3"));
        // Sets a sale price of 10 against a cost of 2.00, so the two values cannot coincide.
        exec(*c, QStringLiteral("UPDATE WZ_X_TOWAR SET CENANETTO = 10 WHERE ID = :ID"), {line});
        issues << wz;
    }
    Settle();
    // Compared as text, so that the number of decimals counts as well: 3 pieces at 2.00 must read
    // 6.00, not 6.
    const QString cost = value(*c, QStringLiteral("SELECT WARTOSC_WZ(:W)::text"), {issues[0]}).toString();
    const QString sale = value(*c, QStringLiteral("SELECT WARTOSC_WYDANIA_WZ(:W)::numeric(16,2)::text"), {issues[1]})
                             .toString();
    ASSERT_EQ(cost, QStringLiteral("6.00"));
    // Guards the setup: if sale and cost of the kind 3 issue were equal, the list could show the
    // wrong one unnoticed.
    ASSERT_NE(sale, value(*c, QStringLiteral("SELECT WARTOSC_WZ(:W)::text"), {issues[1]}).toString());
    auto list = show(0);
    EXPECT_EQ(column(*list, QStringLiteral("wartosc")), QStringList{cost});
    // Changing the kind reloads the list by itself; no refresh is called before the column is
    // read.
    list->cmbTypWydanie->setCurrentIndex(3);
    EXPECT_EQ(column(*list, QStringLiteral("wartosc")), QStringList{sale});
}

// The columns the list takes from an issue's lines in one pass are what
// the functions of one issue give: the number, whether an invoice may be
// issued for it (none of its lines, some or all of them given back, every
// line serving a sales line), a line without a sales line, and its cost
// (a line taking two cost layers, a line not costed yet).
TEST_F(IssueList, TheColumnsOfTheLinesAreWhatTheFunctionsOfOneIssueGive)
{
    const int goods = Goods();
    Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("100"), QStringLiteral("2.00"));
    // Two lines, nothing given back and no sales line: the plain invoiceable case.
    const int plain = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("1/2043"), 1);
    md->issueLine(plain, goods, QStringLiteral("3"));
    md->issueLine(plain, goods, QStringLiteral("2"));
    // Stays without lines on purpose, to see what the list gives where there is nothing to add up.
    const int empty = issue(0, QStringLiteral("2043-03-02 10:00"), QStringLiteral("2/2043"), 2);
    const int partly = issue(0, QStringLiteral("2043-03-03 10:00"), QStringLiteral("3/2043"), 3);
    // This line will be given back in full while the issue's second line, of other goods, stays
    // out, so the issue as a whole is returned in part.
    const int partlyBack = md->issueLine(partly, goods, QStringLiteral("4"));
    const int other = Goods();
    Receipt(warehouse, QStringLiteral("2043-01-01 09:00"), other, QStringLiteral("10"), QStringLiteral("3.00"));
    md->issueLine(partly, other, QStringLiteral("1"));
    const int whole = issue(0, QStringLiteral("2043-03-04 10:00"), QStringLiteral("4/2043"), 4);
    const int wholeBack = md->issueLine(whole, goods, QStringLiteral("2"));
    const int layered = Goods();
    // Two receipts at different prices make two cost layers: one piece at 2.00 and five at 3.35.
    Receipt(warehouse, QStringLiteral("2043-01-02 08:00"), layered, QStringLiteral("1"), QStringLiteral("2.00"));
    Receipt(warehouse, QStringLiteral("2043-01-02 09:00"), layered, QStringLiteral("5"), QStringLiteral("3.35"));
    const int twoLayers = issue(0, QStringLiteral("2043-03-05 10:00"), QStringLiteral("5/2043"), 5);
    // Three pieces are more than the first layer holds, so the line takes 1 at 2.00 and 2 at 3.35,
    // together 8.70.
    const int twoLayersLine = md->issueLine(twoLayers, layered, QStringLiteral("3"));
    md->issueLine(twoLayers, goods, QStringLiteral("1"));
    kel::test::MasterData::Invoice inv;
    inv.customer = customer;
    inv.number = QStringLiteral("F/5");
    const int fs = md->invoice(inv);
    kel::test::MasterData::InvoiceLine sale;
    sale.goods = goods;
    sale.netPrice = QStringLiteral("10.00");
    const int saleLine = md->invoiceLine(fs, sale);
    const int sold = issue(0, QStringLiteral("2043-03-06 10:00"), QStringLiteral("6/2043"), 6);
    // The last argument ties the line to the sales line, so this issue has no line lacking one.
    md->issueLine(sold, goods, QStringLiteral("1"), saleLine);
    const int partlySold = issue(0, QStringLiteral("2043-03-07 10:00"), QStringLiteral("7/2043"), 7);
    md->issueLine(partlySold, goods, QStringLiteral("1"), saleLine);
    // Must come after the lines above, which need their costs, and before the line added below,
    // which must not have one.
    Settle();
    // Makes sure that the line really takes two layers; with one, the sum over layers would not be
    // tested.
    ASSERT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM KOSZT WHERE WYD_TYP = 11 AND X_WYD_X_TOWAR = :L"),
                    {twoLayersLine})
                  .toInt(),
              2);
    // Added after the stock was settled: no cost layer yet, and the only
    // line of its issue without a sales line.
    const int uncosted = md->issueLine(partlySold, other, QStringLiteral("1"));
    ASSERT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM KOSZT WHERE WYD_TYP = 11 AND X_WYD_X_TOWAR = :L"),
                    {uncosted})
                  .toInt(),
              0);
    // Customer returns giving back a part of one issue's lines and the whole
    // of the other's.
    for (const auto& [line, qty] : {std::pair{partlyBack, QStringLiteral("4")}, std::pair{wholeBack, QStringLiteral("2")}}) {
        // The line's id serves as running number and as part of the number, which keeps the two
        // returns distinct.
        const int back = receipt(2, QStringLiteral("2043-03-10 10:00"), QStringLiteral("Z/%1").arg(line), line);
        const int backLine = md->receiptLine(back, goods, qty);
        // This reference to the issue line is what makes the receipt count as a return of it;
        // goods and quantity alone do not say which issue they came from.
        exec(*c, QStringLiteral("UPDATE PZ_X_TOWAR SET X_WZ_X_TOWAR = :L WHERE ID = :ID"), {line, backLine});
    }
    auto list = show(0);
    ASSERT_EQ(list->QList->totalRowCount(), 7);
    // Collects the ids met in the loop, so that seven rows with a repeated or a missing issue
    // would be noticed after it.
    QSet<int> seen;
    for (int r = 0; r < list->QList->totalRowCount(); ++r) {
        const int wz = list->QList->value(r, QStringLiteral("id")).toInt();
        seen << wz;
        EXPECT_EQ(list->QList->value(r, QStringLiteral("numer")).toString(), numberOf(wz)) << wz;
        // The function gives a number and the list a yes or no: above zero means an invoice may be
        // issued. Plain gives 2 and partly 1, hence yes; empty and whole give 0, hence no.
        EXPECT_EQ(list->QList->value(r, QStringLiteral("b_fs")).toBool(),
                  value(*c, QStringLiteral("SELECT SPRAWDZ_ZWROT_DO_WZ(:W) > 0"), {wz}).toBool())
            << wz;
        EXPECT_EQ(list->QList->value(r, QStringLiteral("brak_pozycji_sprzedazy_dla_wydania")).toBool(),
                  value(*c, QStringLiteral("SELECT SPRAWDZ_BRAK_POZYCJI_SPRZEDAZY_DLA_WYDANIA(:W)"), {wz}).toBool())
            << wz;
        // Read as text on both sides, so a different number of decimals fails too.
        EXPECT_EQ(list->QList->value(r, QStringLiteral("wartosc")).toString(),
                  value(*c, QStringLiteral("SELECT WARTOSC_WZ(:W)::text"), {wz}).toString())
            << wz;
    }
    EXPECT_EQ(seen, (QSet<int>{plain, empty, partly, whole, twoLayers, sold, partlySold}));
    // The cases themselves: invoiceable unless nothing or everything is left;
    // a line of each kind with and without its sales line; two layers summed.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT ARRAY[SPRAWDZ_ZWROT_DO_WZ(:A), SPRAWDZ_ZWROT_DO_WZ(:B), "
                                       "SPRAWDZ_ZWROT_DO_WZ(:C), SPRAWDZ_ZWROT_DO_WZ(:D)]::text"),
                    {plain, empty, partly, whole})
                  .toString(),
              QStringLiteral("{2,0,1,0}"));
    // Plain has no sales line at all, sold has one for its single line, and partlySold has one
    // line with and one without, which is enough for true.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT ARRAY[SPRAWDZ_BRAK_POZYCJI_SPRZEDAZY_DLA_WYDANIA(:A), "
                                       "SPRAWDZ_BRAK_POZYCJI_SPRZEDAZY_DLA_WYDANIA(:B), "
                                       "SPRAWDZ_BRAK_POZYCJI_SPRZEDAZY_DLA_WYDANIA(:C)]::text"),
                    {plain, sold, partlySold})
                  .toString(),
              QStringLiteral("{t,f,t}"));
    // 1 x 2.00 + 2 x 3.35 = 8.70 for the layered line, plus 1 x 2.00 for the second line, gives
    // 10.70.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT WARTOSC_WZ(:W)::text"), {twoLayers}).toString(),
              QStringLiteral("10.70"));
}

// The document an issue was made for is the first of its links, in the
// order of their kinds (invoice, sales correction, purchase correction,
// the customer's complaint, the lease) and within a kind the first link
// row (also of a later kind, and a link to a document that is gone does
// not count): what the statement of one issue alone gives, with the shift
// of the issue's date against it; a number given up shows none. The same
// holds in a company without any invoice link, and a receipt shows its own
// prefix.
TEST_F(IssueList, TheLinkedDocumentIsTheFirstLinkOfTheFirstKind)
{
    kel::test::MasterData::Invoice inv;
    inv.customer = customer;
    inv.date = QStringLiteral("2043-03-02 09:00");
    inv.number = QStringLiteral("9/2043");
    const int fsA = md->invoice(inv);
    // The second invoice has the earlier date. Where both are linked, the order of the links and
    // the order of the dates give different answers.
    inv.date = QStringLiteral("2043-02-27 09:00");
    inv.number = QStringLiteral("8/2043");
    const int fsB = md->invoice(inv);
    const int kfs = insertId(*c, QStringLiteral("INSERT INTO KFS (DATA, NR, X_FS, X_FIRMA, TERMINPLATNOSCI, KURSWALUTY, "
                                                "B_BRUTTO) VALUES ('2043-03-05', '1/2043', :F, :K, '2043-03-20', 1, false)"),
                             {fsA, customer});
    const int kfz = insertId(*c, QStringLiteral("INSERT INTO KFZ (DATA, NR) VALUES ('2043-03-01', 'KZ/1')"), {});
    const int uz = insertId(*c, QStringLiteral("INSERT INTO UZ (DATA, NR) VALUES ('2043-03-03', 'R/1')"), {});
    const int dz = insertId(*c, QStringLiteral("INSERT INTO DZ (DATA, NR) VALUES ('2043-02-01', 'D/1')"), {});
    const int dzLater = insertId(*c, QStringLiteral("INSERT INTO DZ (DATA, NR) VALUES ('2043-03-01', 'D/2')"), {});
    // A document without a number but with a date. It still takes precedence over a later kind:
    // the number stays empty while the shift in days is shown.
    const int kfzUnnumbered = insertId(*c, QStringLiteral("INSERT INTO KFZ (DATA, NR) VALUES ('2043-03-04', NULL)"), {});
    inv.date = QStringLiteral("2043-03-02 08:00");
    inv.number = QStringLiteral("P/7");
    // Makes the next document a receipt, stored in the same table as invoices but numbered with
    // another prefix.
    inv.receipt = true;
    const int receipt = md->invoice(inv);
    // An id beyond the highest in use, so the link made with it leads to no document.
    const int gone = value(*c, QStringLiteral("SELECT MAX(ID) + 100 FROM FS"), {}).toInt();
    // Table and column names cannot be bound as parameters, so they are put into the text; the two
    // ids are bound.
    const auto link = [&](const char* Table, const char* Column, int Wz, int Document) {
        exec(*c, QStringLiteral("INSERT INTO %1 (X_WZ, %2) VALUES (:W, :D)")
                     .arg(QLatin1String(Table), QLatin1String(Column)),
             {Wz, Document});
    };
    QList<int> issues;
    // The issues share one date, 2 March 2043, so a difference in the shift comes from the linked
    // document alone. The numbers rise, so the list shows issues[10] first and issues[0] last.
    for (int i = 1; i <= 11; ++i)
        issues << issue(0, QStringLiteral("2043-03-02 10:00"), QStringLiteral("%1/2043").arg(i), i);
    // Two invoices, the later linked first; an invoice and a lease; a
    // correction and a lease; a purchase correction; a complaint; none.
    link("WZ_X_FS", "X_FS", issues[0], fsA);
    link("WZ_X_FS", "X_FS", issues[0], fsB);
    link("WZ_X_DZ", "X_DZ", issues[1], dz);
    // Linked after the lease but of an earlier kind: the kind decides before the order of the
    // links.
    link("WZ_X_FS", "X_FS", issues[1], fsB);
    link("WZ_X_DZ", "X_DZ", issues[2], dz);
    link("WZ_X_KFS", "X_KFS", issues[2], kfs);
    link("WZ_X_KFZ", "X_KFZ", issues[3], kfz);
    link("WZ_X_UZ", "X_UZ", issues[4], uz);
    link("WZ_X_DZ", "X_DZ", issues[5], dz);
    // Leaves kind 0, so in its place the list shows a history row, which must have no linked
    // document.
    rekind(issues[6], 3);
    // Two leases, the later linked first; a receipt; an invoice that is
    // gone and a complaint; a purchase correction without a number and a
    // lease.
    link("WZ_X_DZ", "X_DZ", issues[7], dzLater);
    link("WZ_X_DZ", "X_DZ", issues[7], dz);
    link("WZ_X_FS", "X_FS", issues[8], receipt);
    link("WZ_X_FS", "X_FS", issues[9], gone);
    link("WZ_X_UZ", "X_UZ", issues[9], uz);
    link("WZ_X_KFZ", "X_KFZ", issues[10], kfzUnnumbered);
    link("WZ_X_DZ", "X_DZ", issues[10], dz);
    // The reference for one issue. K ranks the kinds and XID the links within a kind; the inner
    // joins drop links whose document is gone, and LIMIT 1 takes the first that is left.
    const QString firstLink = QStringLiteral(
        "SELECT Q.DODOK, Q.DATADOK FROM ("
        "  SELECT 1 AS K, X.ID AS XID, KEL_DOC_NR(3, CASE WHEN F.B_FS THEN 0 ELSE 1 END, F.NR) AS DODOK, "
        "    F.DATA AS DATADOK FROM WZ_X_FS X JOIN FS F ON F.ID = X.X_FS WHERE X.X_WZ = :W "
        "  UNION ALL SELECT 2, X.ID, KEL_DOC_NR(5, 0, C.NR), C.DATA FROM WZ_X_KFS X JOIN KFS C ON C.ID = X.X_KFS "
        "    WHERE X.X_WZ = :W "
        "  UNION ALL SELECT 3, X.ID, KEL_DOC_NR(6, 0, C.NR), C.DATA FROM WZ_X_KFZ X JOIN KFZ C ON C.ID = X.X_KFZ "
        "    WHERE X.X_WZ = :W "
        "  UNION ALL SELECT 4, X.ID, KEL_DOC_NR(19, 0, U.NR), U.DATA FROM WZ_X_UZ X JOIN UZ U ON U.ID = X.X_UZ "
        "    WHERE X.X_WZ = :W "
        "  UNION ALL SELECT 5, X.ID, KEL_DOC_NR(17, 0, Z.NR), Z.DATA FROM WZ_X_DZ X JOIN DZ Z ON Z.ID = X.X_DZ "
        "    WHERE X.X_WZ = :W) Q ORDER BY Q.K, Q.XID LIMIT 1");
    auto list = show(0);
    ASSERT_EQ(list->QList->totalRowCount(), 11) << "ten issues and the number the seventh gave up";
    // Checks each row against the reference statement and returns number and shift per row as one
    // string, so the same check can run again after the invoice links are deleted.
    const auto compare = [&] {
        QStringList shown;
        for (int r = 0; r < list->QList->totalRowCount(); ++r) {
            // The history row gives 0 here. No issue has that id, so the reference finds nothing
            // and empty cells are expected.
            const int wz = list->QList->value(r, QStringLiteral("id")).toInt();
            kel::db::Query q(*c, firstLink);
            q.setParam(QStringLiteral("W"), wz);
            q.open();
            // With no link the values stay invalid and turn into empty strings, matching the
            // list's empty cells.
            const QVariant number = q.isEmpty() ? QVariant() : q.field(0).value();
            const QVariant date = q.isEmpty() ? QVariant() : q.field(1).value();
            EXPECT_EQ(list->QList->value(r, QStringLiteral("dodok")).toString(), number.toString()) << wz;
            EXPECT_EQ(list->QList->value(r, QStringLiteral("datadok")).toString(), date.toString()) << wz;
            // Subtracts dates, not times, so a document of 09:00 and an issue of 10:00 on one day
            // are 0 days apart. A missing document binds a null date and gives an empty result.
            const QString days = value(*c, QStringLiteral("SELECT CAST(CAST(W.DATA AS date) - CAST(CAST(:D AS timestamp) AS date) AS text) "
                                                          "FROM WZ W WHERE W.ID = :W"),
                                       {date, wz})
                                     .toString();
            const QVariant shift = list->QList->value(r, QStringLiteral("przes_int"));
            // Null is compared as an empty string, so a row without a document is not mistaken for
            // a shift of 0 days.
            EXPECT_EQ(shift.isNull() ? QString() : shift.toString(), days) << wz;
            // An issue that already has a numbered document made for it must not be offered for
            // invoicing.
            if (wz != 0 && number.isValid()) {
                EXPECT_FALSE(list->QList->value(r, QStringLiteral("b_fs")).toBool()) << wz;
            }
            shown << list->QList->value(r, QStringLiteral("dodok")).toString() + QLatin1Char(' ') +
                    list->QList->value(r, QStringLiteral("przesuniecie")).toString();
        }
        return shown;
    };
    const QStringList shown = compare();
    // The cases themselves, newest issue first.
    const auto nr = [&](int Kind, int Sub, const char* Number) {
        return value(*c, QStringLiteral("SELECT KEL_DOC_NR(:K, :S, :N)"), {Kind, Sub, QString::fromLatin1(Number)})
            .toString();
    };
    // Shift is issue date minus document date: 2 March against 4 March gives -2, against 1
    // February 29, against 27 February 3. A shift of 0 shows as blank, as for 9/2043 and the
    // receipt P/7. The fifth row is the number given up, with neither part.
    EXPECT_EQ(shown, (QStringList{QStringLiteral(" -2 dni"), nr(19, 0, "R/1") + QStringLiteral(" -1 dzień"),
                                  nr(3, 1, "P/7") + QStringLiteral(" "), nr(17, 0, "D/2") + QStringLiteral(" 1 dzień"),
                                  QStringLiteral(" "), nr(17, 0, "D/1") + QStringLiteral(" 29 dni"),
                                  nr(19, 0, "R/1") + QStringLiteral(" -1 dzień"), nr(6, 0, "KZ/1") + QStringLiteral(" 1 dzień"),
                                  nr(5, 0, "1/2043") + QStringLiteral(" -3 dni"), nr(3, 0, "8/2043") + QStringLiteral(" 3 dni"),
                                  nr(3, 0, "9/2043") + QStringLiteral(" ")}));
    // If both prefixes were alike, the receipt's row above would pass even with the invoice's
    // prefix.
    EXPECT_NE(nr(3, 1, "P/7"), nr(3, 0, "P/7"));

    // Without any invoice link the other kinds still show, in their order.
    exec(*c, QStringLiteral("DELETE FROM WZ_X_FS"), {});
    list->RefreshList();
    list->QList->readAll();
    ASSERT_EQ(list->QList->totalRowCount(), 11);
    const QStringList unlinked = compare();
    // The third row, issues[8], had the receipt as its only link and is now blank; its neighbours
    // did not depend on an invoice and stay the same.
    EXPECT_EQ(unlinked.mid(0, 4), (QStringList{QStringLiteral(" -2 dni"), nr(19, 0, "R/1") + QStringLiteral(" -1 dzień"),
                                              QStringLiteral(" "), nr(17, 0, "D/2") + QStringLiteral(" 1 dzień")}));
    // Row 9 is issues[1]. Its invoice link is gone, so its lease D/1 moves up, 29 days before the
    // issue.
    EXPECT_EQ(unlinked.value(9), nr(17, 0, "D/1") + QStringLiteral(" 29 dni"));
}

// The filter box finds an issue by its number and by its customer's name,
// address and NIP digits; a number given up by its customer's address and
// NIP only (its customer cell names the issue it became). The footer's
// count and sum, summed by the server, are those of the rows shown.
TEST_F(IssueList, TheFilterFindsByNumberAndCustomerAndTheFooterSumsTheRowsShown)
{
    exec(*c, QStringLiteral("UPDATE FIRMA SET NAZWAZWYCZAJOWA = 'Filtrowany Odbiorca', FIRMA_ADRES = 'ul. Kwiatowa 3', "
                            "NIP = '123-456-78-90' WHERE ID = :K"),
         {customer});
    // With neither NIP nor address, this customer can be found by name or issue number alone,
    // which keeps the expected rows of the address and NIP cases unambiguous.
    const int otherCustomer = Supplier(QStringLiteral("Inny"));
    exec(*c, QStringLiteral("UPDATE FIRMA SET NIP = NULL, FIRMA_ADRES = NULL WHERE ID = :K"), {otherCustomer});
    const int goods = Goods();
    Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("100"), QStringLiteral("2.15"));
    // The numbers 7, 17 and 27 all contain 7/2043, while 17/ fits just one of them, so the search
    // has to match inside a number and not only at its start.
    const int mine = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("7/2043"), 7);
    md->issueLine(mine, goods, QStringLiteral("3"));
    const int others = issue(0, QStringLiteral("2043-03-02 10:00"), QStringLiteral("17/2043"), 17, otherCustomer);
    md->issueLine(others, goods, QStringLiteral("1"));
    const int rekinded = issue(0, QStringLiteral("2043-03-03 10:00"), QStringLiteral("27/2043"), 27);
    md->issueLine(rekinded, goods, QStringLiteral("5"));
    Settle();
    // Done after Settle(), so the issue was costed under its old kind before its number went to
    // the history.
    rekind(rekinded, 3);
    const QString given = QStringLiteral("Przekształcony na ") + numberOf(rekinded);
    auto list = show(0);
    // An empty filter and a lone percent sign both give everything. Letter case does not matter.
    // The NIP is searched as bare digits: 4567 matches 123-456-78-90 across the dash, while 456-7
    // matches nothing. The last two cases expect an empty list.
    const struct {
        const char* filter;
        QStringList customers;
    } cases[] = {
        {"", {given, QStringLiteral("Inny"), QStringLiteral("Filtrowany Odbiorca")}},
        {"%", {given, QStringLiteral("Inny"), QStringLiteral("Filtrowany Odbiorca")}},
        {"17/", {QStringLiteral("Inny")}},
        {"7/2043", {given, QStringLiteral("Inny"), QStringLiteral("Filtrowany Odbiorca")}},
        {"filtrowany", {QStringLiteral("Filtrowany Odbiorca")}},
        {"KWIATOWA", {given, QStringLiteral("Filtrowany Odbiorca")}},
        {"4567", {given, QStringLiteral("Filtrowany Odbiorca")}},
        {"456-7", {}},
        {"nic takiego", {}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.filter);
        list->SetParam(QStringLiteral("FILTER"), QString::fromUtf8(t.filter));
        list->RefreshList();
        list->QList->readAll();
        EXPECT_EQ(column(*list, QStringLiteral("nazwazwyczajowa")), t.customers);
        // The footer arrives from the server after the rows, so events are processed until its
        // text appears, at most 300 rounds.
        for (int i = 0; i < 300 && list->Grid->FooterText(QStringLiteral("numer")).isEmpty(); ++i)
            kel::test::processEvents(10);
        ASSERT_TRUE(list->Grid->FooterFromServer());
        // Sums the cells shown and skips empty ones. Unfiltered, the two remaining issues give 3 x
        // 2.15 + 1 x 2.15 = 8.60.
        kel::Decimal shown;
        for (const QString& v : column(*list, QStringLiteral("wartosc")))
            if (!v.isEmpty())
                shown += *kel::Decimal::parse(v);
        // The count includes the history row, as it is a row like the others; with no match the
        // footer must still say 0.
        EXPECT_EQ(list->Grid->FooterText(QStringLiteral("numer")),
                  FormatDisplayValue(kel::Decimal(qsizetype(t.customers.size())), QStringLiteral(",#0 dokumentów")));
        EXPECT_EQ(list->Grid->FooterText(QStringLiteral("wartosc")), FormatDisplayValue(shown, QStringLiteral(",#0.00")));
    }
}

// A user whose warehouses are limited sees, and gets summed, only the
// issues of the warehouses he may view.
TEST_F(IssueList, OnlyTheIssuesOfTheWarehousesTheUserMayViewAreListedAndSummed)
{
    const int other = Warehouse();
    const int goods = Goods();
    Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("100"), QStringLiteral("2.00"));
    Receipt(other, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("100"), QStringLiteral("3.00"));
    const int seen = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("1/2043"), 1);
    md->issueLine(seen, goods, QStringLiteral("2"));
    const int hidden = issue(0, QStringLiteral("2043-03-02 10:00"), QStringLiteral("2/2043"), 2);
    // issue() books into the fixture's warehouse, so the second issue is moved by hand. This has
    // to precede Settle(), or its pieces would be costed at 2.00 instead of 3.00.
    exec(*c, QStringLiteral("UPDATE WZ SET X_MAGAZYN = :M WHERE ID = :ID"), {other, hidden});
    md->issueLine(hidden, goods, QStringLiteral("5"));
    Settle();
    // Limits the user first and opens a new list afterwards, then returns the ids shown followed
    // by the footer's sum, so rows and sum are compared together.
    const auto shown = [&](const QList<int>& Warehouses) {
        limitTo(Warehouses, {401});
        auto list = show(0);
        for (int i = 0; i < 300 && list->Grid->FooterText(QStringLiteral("numer")).isEmpty(); ++i)
            kel::test::processEvents(10);
        EXPECT_TRUE(list->Grid->FooterFromServer());
        return column(*list, QStringLiteral("id")) + QStringList{list->Grid->FooterText(QStringLiteral("wartosc"))};
    };
    // 2 x 2.00 = 4.00; a footer summing past the limit would give 19.00 beside a single row.
    EXPECT_EQ(shown({warehouse}), (QStringList{QString::number(seen), FormatDisplayValue(kel::Decimal::parse(
                                                                          QStringLiteral("4.00")).value(),
                                                                      QStringLiteral(",#0.00"))}));
    // With both warehouses the sum is 2 x 2.00 + 5 x 3.00 = 19.00.
    EXPECT_EQ(shown({warehouse, other}),
              (QStringList{QString::number(hidden), QString::number(seen),
                           FormatDisplayValue(kel::Decimal::parse(QStringLiteral("19.00")).value(),
                                              QStringLiteral(",#0.00"))}));
}

// First walks through the kinds and checks the captions and actions of each, then closes and
// reopens the list to see how the warehouse filter is stored and restored.
TEST_F(IssueList, TheKindSetsCaptionsAndActionsAndTheWarehouseIsRemembered)
{
    issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("1/2043"), 1);
    auto list = show(0);
    struct Case {
        int kind;
        const char* newCaption;
        bool invoice;
        bool grouped;
        bool cartons;
    };
    // Kind 1 offers no invoice at all, kind 2 offers one without the grouping and return actions,
    // and only kind 5 has the cartons.
    const Case cases[] = {
        {0, "&Nowy dokument WZ", true, true, false},   {1, "&Nowy dokument RW", false, false, false},
        {2, "&Nowy dokument ZEZ", true, false, false}, {3, "&Nowy dokument WZW", true, true, false},
        {4, "&Nowy dokument WZD", true, true, false},  {5, "&Nowy dokument WZE", true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        list->cmbTypWydanie->setCurrentIndex(k.kind);
        EXPECT_EQ(list->actDodaj->text(), QString::fromUtf8(k.newCaption));
        EXPECT_EQ(list->actFaktura->isVisible(), k.invoice);
        EXPECT_EQ(list->actFakturaPoNazwie->isVisible(), k.grouped);
        EXPECT_EQ(list->actZwrot->isVisible(), k.grouped);
        EXPECT_EQ(list->actKartony->isVisible(), k.cartons);
    }
    // The invoice captions follow the kind too: kind 5 speaks of an export invoice.
    list->cmbTypWydanie->setCurrentIndex(5);
    EXPECT_EQ(list->actFakturaPoCesze->text(),
              QStringLiteral("Wystaw fakturę eksportową do wydania (grupuj towary po wartości cechy)"));

    // The warehouse filter is stored; an id no longer listed gives all.
    list->cmbMagazyn->setCurrentIndex(list->cmbMagazyn->findData(warehouse));
    list.release()->close();  // a closed list deletes itself
    auto again = show(0);
    EXPECT_EQ(again->cmbMagazyn->currentData().toInt(), warehouse);
    // Asking for all warehouses sets the filter to 0 and locks the box, so this state differs from
    // an open box standing at 0.
    again->btnWszystkieMagazyny->setChecked(true);
    EXPECT_EQ(again->cmbMagazyn->currentData().toInt(), 0);
    EXPECT_FALSE(again->cmbMagazyn->isEnabled());
    again.release()->close();  // a closed list deletes itself
    // The list just closed had all warehouses switched on. Without turning that off, the 0
    // expected below would come from this setting and not from the unknown id.
    WriteRegBool(TBaseListForm::ListsKey() + QStringLiteral("\\ListWydaniaZewnetrzneFloatForm"),
                 QStringLiteral("AllStores"), false);
    WriteRegInt(TBaseListForm::ListsKey() + QStringLiteral("\\ListWydaniaZewnetrzneFloatForm"),
                QStringLiteral("StoreId"), 999999);
    auto unlisted = show(0);
    EXPECT_EQ(unlisted->cmbMagazyn->currentData().toInt(), 0);
    // Still enabled, so the 0 is the fallback for an id missing from the list and not the switch
    // for all warehouses.
    EXPECT_TRUE(unlisted->cmbMagazyn->isEnabled());
}

// Covers the call before and after an invoice routine is installed, and what the request carries
// for one focused row and for several selected ones.
TEST_F(IssueList, TheInvoiceActionsHandOverTheIssuesKindAndGrouping)
{
    const int a = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("1/2043"), 1);
    const int b = issue(0, QStringLiteral("2043-03-02 10:00"), QStringLiteral("2/2043"), 2);
    auto list = show(0);
    // Until the invoice routine is installed, the window is not available.
    ASSERT_TRUE(focus(*list, QStringLiteral("id"), a));
    list->InvoiceFromIssues(0);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), WindowNotAvailableMessage());

    std::vector<TIssueInvoiceRequest> made;
    // The routine is installed outside the list and keeps a reference to the local vector, so it
    // has to be taken out again before this test ends.
    SetIssueInvoiceMaker([&](const TIssueInvoiceRequest& R) { made.push_back(R); });
    list->InvoiceFromIssues(1);
    // With a selection the request covers all the selected issues; before it, the focused row
    // alone.
    list->GridListaViewTable->selectAll();
    list->InvoiceFromIssues(2);
    SetIssueInvoiceMaker({});
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].Ids, QList<int>{a});
    EXPECT_EQ(made[0].Grouping, 1);
    EXPECT_TRUE(made[0].Date.isValid());
    // The ids follow the order of the list, the higher number first, not the order in which the
    // issues were made.
    EXPECT_EQ(made[1].Ids, (QList<int>{b, a}));
    EXPECT_EQ(made[1].Grouping, 2);
    EXPECT_EQ(made[1].Kind, 0);
}

TEST_F(IssueList, TheKindPickerGivesTheFocusedKeyOnOkAndLeavesTheValueOnCancel)
{
    // The first column is the key handed back and the second the text shown. The statement ends
    // with ORDER BY, so OFFSET and LIMIT can be appended to fetch a single row.
    const QString sql = QStringLiteral("SELECT D_DODATEK, SKROT || ' - ' || COALESCE(OPIS, '') AS OPIS_TYPU "
                                       "FROM TYP_DOKUMENTU WHERE D_RODZAJ = 11 ORDER BY SKROT");
    const int kinds = value(*c, QStringLiteral("SELECT COUNT(*) FROM TYP_DOKUMENTU WHERE D_RODZAJ = 11")).toInt();
    // The test picks the second row, so there must be at least two kinds.
    ASSERT_GE(kinds, 2);
    const QVariant second = value(*c, sql + QStringLiteral(" OFFSET 1 LIMIT 1"));
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // A value no kind can have, so a cancel that wrote anything into it would be seen.
        QVariant chosen = QStringLiteral("unchanged");
        bool flag = true;
        // Registered beforehand, because ShowEditSelect does not return until the dialog is
        // closed, and this is what closes it.
        whenShown<TEditSelectForm>([&](TEditSelectForm& F) {
            EXPECT_EQ(F.windowTitle(), QStringLiteral("Wybór"));
            EXPECT_FALSE(F.chkFlag->isVisible());
            EXPECT_EQ(F.Rows->rowCount(), kinds);
            EXPECT_EQ(F.Rows->horizontalHeaderItem(0)->text(), QStringLiteral("Typ wydania"));
            F.Grid->setCurrentIndex(F.Rows->index(1, 0));
            if (ok)
                F.btnOK->click();
            else
                F.btnCancel->click();
        });
        const bool answered = ShowEditSelect(nullptr, sql, QStringLiteral("OPIS_TYPU"), chosen, flag,
                                             QStringLiteral("Zachowaj numer dokumentu"), false,
                                             QStringLiteral("D_DODATEK"), QStringLiteral("Typ wydania"));
        EXPECT_EQ(answered, ok);
        EXPECT_EQ(chosen, ok ? second : QVariant(QStringLiteral("unchanged")));
        // On OK the flag takes the state of the hidden, unchecked box and turns false; on cancel
        // it keeps the true it came with.
        EXPECT_EQ(flag, !ok);
    }
}

// Takes a picture of the list with ordinary rows and one given-up number, and lets the layout
// check look for untidy places.
TEST_F(IssueList, ALook)
{
    for (int i = 1; i <= 4; ++i)
        issue(0, QStringLiteral("2043-03-0%1 10:00").arg(i), QStringLiteral("%1/2043").arg(i), i);
    const int wz = issue(0, QStringLiteral("2043-03-09 10:00"), QStringLiteral("9/2043"), 9);
    // Adds a history row, so that its different look is in the picture as well.
    rekind(wz, 3);
    auto list = show(0);
    fitScreen(*list);
    EXPECT_FALSE(kel::test::grabToPng(list.get(), QStringLiteral("ListWydaniaZewnetrzneFloatForm")).isEmpty());
    EXPECT_EQ(kel::test::untidyPlaces(list.get()), QStringList());
}

} // namespace
} // namespace kel::warehouselisttest

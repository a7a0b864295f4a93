// The move and stocktaking lists over documents of their own: which moves
// a user with warehouse limits sees and under which warehouse, the sales
// invoice made from a move, the refusals of the deletes, a move held by
// another workstation, how the documents open, and a look.
#include "documents/base/DocumentKinds.h"
#include "documents/warehouse/DokumentIW.h"
#include "lists/warehouse/IssueList.h"
#include "lists/warehouse/ListPrzesuniecia.h"
#include "lists/warehouse/MoveList.h"
#include "tests/documents/warehouse/OpenedWindow.h"
#include "tests/lists/warehouse/WarehouseListFixture.h"

#include "core/MirtTransactions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QComboBox>

#include <tuple>

using kel::Decimal;
using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;
using kel::ui::ModalResult;

namespace kel::warehouselisttest {
namespace {

// The tests create moves and stocktakings in the database, open the matching list, focus a row by
// its id and call the list's own methods. They then compare the rows left in the tables, the texts
// kept by the recorder and the audit entries. Documents that need only a header are inserted
// directly, while those whose goods and costs matter go through the stock helpers. Warehouse
// rights, the lock timeout and the recorder are shared state, so tests that change rights or the
// timeout set them back before they end.
class MoveList : public WarehouseListFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the statement below already uses its connection.
        WarehouseListFixture::SetUp();
        // CASCADE also empties the tables that refer to these by foreign key. Clearing
        // MAGAZYN_X_PRAWA keeps one test's warehouse rights from limiting the next.
        exec(*c, QStringLiteral("TRUNCATE IW, IW_X_TOWAR, MM_X_FS, MAGAZYN_X_PRAWA CASCADE"));
    }

    // Writes the header only, with From in X_MAGAZYN1 and To in X_MAGAZYN2. That is enough for
    // listing and opening; a test that needs goods to change warehouse uses Move instead.
    int move(int From, int To, const QString& Nr, int Idx, const QString& Date = QStringLiteral("2043-03-01 10:00"))
    {
        return insertId(*c, QStringLiteral("INSERT INTO MM (DATA, X_MAGAZYN1, X_MAGAZYN2, NR, IDX) "
                                           "VALUES (CAST(:D AS timestamp), :A, :B, :N, :I)"),
                        {Date, From, To, Nr, Idx});
    }

    // Move hands back the id of a goods line, while the lists and link tables need the document,
    // so this steps from the line to its header.
    int moveOf(int Line) { return value(*c, QStringLiteral("SELECT X_MM FROM MM_X_TOWAR WHERE ID = :L"), {Line}).toInt(); }

    // Counted is the signed difference and not the stock found: \"3\" brings in a surplus of
    // three, \"-4\" takes four out as a shortfall. The document has a single line.
    int stocktaking(int Goods, const QString& Counted, const QString& Nr)
    {
        const int iw = insertId(*c, QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN, NR, IDX) "
                                                   "VALUES (CAST('2043-02-01 10:00' AS timestamp), :M, :N, 1)"),
                                {warehouse, Nr});
        // The line price is fixed at 2.00, which differs from the batch costs in the shortfall
        // test. Valued at this price, four missing pieces would give -8.00 and not the expected
        // -16.00.
        exec(*c, QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, CENANETTO, LP) "
                                "VALUES (:I, :T, CAST(:Q AS numeric), 2.00, 1)"),
             {iw, Goods, Counted});
        Settle();
        return iw;
    }

    // The list comes back already shown over all dates, so the tests create their documents and
    // set the rights before calling this.
    std::unique_ptr<TListPrzesunieciaFloatForm> showMoves()
    {
        auto list = std::make_unique<TListPrzesunieciaFloatForm>(nullptr, lmBrowse, 0, nullptr);
        showOverAllDates(*list);
        return list;
    }

    std::unique_ptr<TListInwentaryzacjeFloatForm> showStocktakings()
    {
        auto list = std::make_unique<TListInwentaryzacjeFloatForm>(nullptr, lmBrowse, 0, nullptr);
        showOverAllDates(*list);
        return list;
    }
};

// A move is listed only when both its warehouses may be seen, and under
// each of them.
TEST_F(MoveList, AMoveIsListedWhenBothWarehousesAreSeenAndUnderEitherOfThem)
{
    const int a = warehouse;
    const int b = Warehouse(QStringLiteral("Drugi"));
    const int d = Warehouse(QStringLiteral("Trzeci"));
    const int hidden = Warehouse(QStringLiteral("Ukryty"));
    // The fourth warehouse is left out of the limits, so right 401 covers a, b and d only.
    limitTo({a, b, d}, {401});
    move(a, b, QStringLiteral("1/2043"), 1);
    move(b, a, QStringLiteral("2/2043"), 2);
    // This move and the next each touch one visible warehouse and the hidden one, once as target
    // and once as source. Neither number may turn up in any case below, which rules out a check of
    // one side only.
    move(a, hidden, QStringLiteral("3/2043"), 3);
    move(hidden, b, QStringLiteral("4/2043"), 4);
    move(b, d, QStringLiteral("5/2043"), 5);
    auto list = showMoves();
    // findData gives -1 for a value that is not in the box, so the hidden warehouse cannot even be
    // chosen.
    EXPECT_EQ(list->cmbMagazyn->findData(hidden), -1);
    // Warehouse 0 stands for all warehouses. The order counts too: the moves share one date and
    // the higher number is expected first. The last case is empty because 5/2043 goes from b to d,
    // so under a the text filter has nothing left to match; the two conditions narrow the list
    // together.
    const struct {
        int warehouse;
        const char* filter;
        QStringList numbers;
    } cases[] = {
        {0, "", {QStringLiteral("5/2043"), QStringLiteral("2/2043"), QStringLiteral("1/2043")}},
        {a, "", {QStringLiteral("2/2043"), QStringLiteral("1/2043")}},
        {b, "", {QStringLiteral("5/2043"), QStringLiteral("2/2043"), QStringLiteral("1/2043")}},
        {d, "", {QStringLiteral("5/2043")}},
        {0, "5/", {QStringLiteral("5/2043")}},
        {a, "5/", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1 '%2'").arg(k.warehouse).arg(QString::fromUtf8(k.filter)).toStdString());
        // One list serves all the cases, so each branch sets the button explicitly and does not
        // rely on what the previous case left.
        if (k.warehouse == 0)
            list->btnWszystkieMagazyny->setChecked(true);
        else {
            list->btnWszystkieMagazyny->setChecked(false);
            list->cmbMagazyn->setCurrentIndex(list->cmbMagazyn->findData(k.warehouse));
        }
        // The filter is set even when it is empty, so that each case states its own text before
        // the refresh.
        list->SetParam(QStringLiteral("FILTER"), QString::fromUtf8(k.filter));
        list->RefreshList();
        EXPECT_EQ(column(*list, QStringLiteral("nr")), k.numbers);
    }
}

// The invoice of a move is written on the invoice window's own transaction:
// from the move alone without a customer at zero prices, from the move's
// receipt for its customer at the customer's prices; closed unsaved it
// leaves neither the invoice nor its audit entry.
TEST_F(MoveList, TheMoveInvoiceTakesTheReceiptsCustomerAndIsGoneWithItsAuditEntryWhenClosedUnsaved)
{
    // Stands in for the invoice window. It has to look while the request is being handled, since
    // the invoice lives only in the transaction passed along and is gone once that closes unsaved.
    // The base class is called last and records the request.
    struct InvoiceWindow : kel::test::RecordingOpener {
        QString seen;
        int audited = 0;
        int OpenDocument(const TOpenDocumentRequest& R) override
        {
            // The count runs on the request's connection, so it includes an entry that is not
            // committed yet.
            audited = value(*R.Connection, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS LIKE 'Wystawienie faktury VAT z%'"))
                          .toInt();
            kel::db::Query q(*R.Connection,
                             QStringLiteral("SELECT COALESCE(F.X_FIRMA, 0), COALESCE(STRING_AGG(P.ILOSC::numeric(15,0) || '@' "
                                            "|| P.CENANETTO::numeric(16,2), ' ' ORDER BY P.LP), '') FROM FS F "
                                            "LEFT JOIN FS_X_POZYCJA P ON P.X_FS = F.ID WHERE F.ID = :F GROUP BY F.X_FIRMA"));
            q.setParam(QStringLiteral("F"), R.DocumentId);
            q.open();
            seen = q.isEmpty() ? QStringLiteral("-") : q.field(0).asString() + QStringLiteral(" ") + q.field(1).asString();
            return RecordingOpener::OpenDocument(R);
        }
    };
    const int target = Warehouse(QStringLiteral("Cel"));
    const int buyer = Supplier(QStringLiteral("Odbiorca MM"));
    exec(*c, QStringLiteral("UPDATE FIRMA SET D_CENA = 1 WHERE ID = :F"), {buyer});
    const int goods = Goods();
    // The two prices differ on purpose: 7.50 on the invoice shows that the customer's D_CENA of 1
    // led to CENA_1, and not to the general price of 9.00.
    exec(*c, QStringLiteral("UPDATE TOWAR SET CENA = 9.00, CENA_1 = 7.50 WHERE ID = :T"), {goods});
    // Ten pieces cover both rounds of the loop, which move two each.
    Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("10"), QStringLiteral("2.00"));
    for (bool withReceipt : {false, true}) {
        SCOPED_TRACE(withReceipt ? "with a receipt" : "without a receipt");
        recorder().clear();
        const int mm = moveOf(Move(warehouse, target, QStringLiteral("2043-03-01 10:00"), goods, QStringLiteral("2")));
        if (withReceipt) {
            // The buyer is known only through this receipt; the move itself names no customer.
            // Linking the two in MM_X_PZ is what changes the expected invoice from customer 0 to
            // the buyer.
            const int pz = receipt(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("Z/1"), 1, buyer);
            md->receiptLine(pz, goods, QStringLiteral("2"), QStringLiteral("2.00"));
            exec(*c, QStringLiteral("INSERT INTO MM_X_PZ (X_MM, X_PZ) VALUES (:M, :P)"), {mm, pz});
        }
        InvoiceWindow opener;
        auto list = showMoves();
        ASSERT_TRUE(focus(*list, QStringLiteral("id"), mm));
        ASSERT_TRUE(list->actFaktura->isEnabled());
        list->InvoiceFromMove();
        // Asserted, not merely expected, because the lines below read the first request.
        ASSERT_EQ(opener.requests.size(), 1u);
        EXPECT_EQ(opener.requests[0].WindowType, 3);
        // The request carries an open transaction and hands over its connection, so closing the
        // window decides what becomes of the invoice.
        EXPECT_TRUE(opener.requests[0].InTransaction);
        EXPECT_TRUE(opener.requests[0].OwnsConnection);
        EXPECT_FALSE(opener.requests[0].Modal);
        EXPECT_EQ(opener.seen, withReceipt ? QStringLiteral("%1 2@7.50").arg(buyer) : QStringLiteral("0 2@0.00"));
        EXPECT_EQ(opener.audited, 1);
        EXPECT_TRUE(recorder().shownTexts().isEmpty()) << recorder().shownTexts().join('|').toStdString();
        // The window was closed without saving.
        EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM MM_X_FS WHERE X_MM = :M"), {mm}).toInt(), 0);
        // The opener counted one entry inside the transaction; none on c means that it was never
        // committed.
        EXPECT_EQ(auditEntries(QStringLiteral("Wystawienie faktury VAT z%")), 0);
    }
}

// The deletes refuse while what the document brought in went out again,
// and without the per-warehouse right; otherwise the document goes and the
// deletion is audited.
TEST_F(MoveList, TheDeletesRefuseIssuedGoodsAndAMissingWarehouseRight)
{
    const int target = Warehouse(QStringLiteral("Cel"));
    struct Case {
        const char* name;
        bool stocktaking;
        bool issueAfter;        // the goods it brought in went out again
        // Only the first element is read, as a code: -1 gives right 404 nowhere, 0 gives it for
        // the source warehouse. An empty list leaves the user without limits.
        QList<int> rightsWhere; // the warehouses with right 404 (empty: no limits)
        char box;               // 'c': the cost-layer refusal, 'w': the warehouse right's, 0: none
        bool deleted;
    };
    // Each kind of document has three cases. Those expecting 'c' set no limits and those expecting
    // 'w' issue nothing, so every refusal has one possible cause.
    const QList<Case> cases = {
        {"a stocktaking whose surplus was issued", true, true, {}, 'c', false},
        {"a stocktaking without 404 for its warehouse", true, false, {-1}, 'w', false},
        {"a stocktaking free to go", true, false, {}, 0, true},
        {"a move whose goods were issued in the target", false, true, {}, 'c', false},
        {"a move without 404 for its target", false, false, {0}, 'w', false},
        {"a move free to go", false, false, {}, 0, true},
    };
    // The refusal over rights must name the warehouse that lacks the right: the target for a move,
    // its own warehouse for a stocktaking.
    const QString targetName = value(*c, QStringLiteral("SELECT NAZWA FROM MAGAZYN WHERE ID = :M"), {target}).toString();
    const QString ownName = value(*c, QStringLiteral("SELECT NAZWA FROM MAGAZYN WHERE ID = :M"), {warehouse}).toString();
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        recorder().clear();
        // New goods in each round keep stock left by an earlier case from covering the issue in
        // this one.
        const int goods = Goods();
        // The counter gives each case its own number, so the audit check by number cannot find an
        // earlier case's entry.
        const QString nr = QStringLiteral("%1/2043").arg(++n);
        int id = 0;
        QString number;
        if (k.stocktaking) {
            id = stocktaking(goods, QStringLiteral("3"), nr);
            // The displayed number is built by the database from NR and is read now, because after
            // a successful delete there is no row to read it from. The 14 here and the 9 for moves
            // match the window types checked in the opening test.
            number = value(*c, QStringLiteral("SELECT KEL_DOC_NR(14, 0, NR) FROM IW WHERE ID = :I"), {id}).toString();
            if (k.issueAfter)
                Issue(warehouse, QStringLiteral("2043-03-01 10:00"), goods, QStringLiteral("1"));
        } else {
            // Five pieces come in and two are moved on. Issuing one of those two from the target
            // is what blocks the delete of the move.
            Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("5"), QStringLiteral("2.00"));
            id = moveOf(Move(warehouse, target, QStringLiteral("2043-02-01 10:00"), goods, QStringLiteral("2")));
            exec(*c, QStringLiteral("UPDATE MM SET NR = :N WHERE ID = :M"), {nr, id});
            number = value(*c, QStringLiteral("SELECT KEL_DOC_NR(9, 0, NR) FROM MM WHERE ID = :M"), {id}).toString();
            if (k.issueAfter)
                Issue(target, QStringLiteral("2043-03-01 10:00"), goods, QStringLiteral("1"));
        }
        if (!k.rightsWhere.isEmpty()) {
            // -1: no warehouse at all; 0: the source only.
            limitTo({warehouse, target}, {401});
            // With 404 held for the source alone, the refusal shows that the target is checked as
            // well; a look at the source only would let the delete pass.
            if (k.rightsWhere.first() == 0)
                exec(*c, QStringLiteral("INSERT INTO MAGAZYN_X_PRAWA (X_UZYTKOWNIK, X_MAGAZYN, X_PRAWA) VALUES (:U, :M, 404)"),
                     {kUser, warehouse});
            // The right was added straight to the table, so the rights are loaded again before the
            // delete consults them.
            LoadPrawaMagazyn();
        }
        // The answer is queued beforehand, as the delete call does not return until its question
        // has been dealt with.
        recorder().answer(ModalResult::Yes);
        if (k.stocktaking) {
            auto list = showStocktakings();
            ASSERT_TRUE(focus(*list, QStringLiteral("id"), id));
            list->DeleteStocktaking();
        } else {
            auto list = showMoves();
            ASSERT_TRUE(focus(*list, QStringLiteral("id"), id));
            list->DeleteMove();
        }
        const QString table = k.stocktaking ? QStringLiteral("IW") : QStringLiteral("MM");
        // Both sides are booleans: whether the row is gone, and whether this case should delete
        // it.
        EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :I").arg(table), {id}).toInt() == 0,
                  k.deleted);
        const QStringList shown = recorder().shownTexts();
        if (k.box == 0) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
        } else {
            // Exactly one message is required, which also makes front() valid below.
            ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
            if (k.box == 'c') {
                EXPECT_TRUE(shown.front().startsWith(QStringLiteral("Nie można usunąć dokumentu %1.").arg(number)))
                    << shown.front().toStdString();
            } else {
                EXPECT_TRUE(shown.front().startsWith(QStringLiteral("Brak wystarczających uprawnień")))
                    << shown.front().toStdString();
                EXPECT_TRUE(shown.front().contains(QStringLiteral("\"%1\"").arg(k.stocktaking ? ownName : targetName)))
                    << shown.front().toStdString();
            }
        }
        // A refused delete must leave no audit entry, and a successful one exactly one under this
        // number.
        EXPECT_EQ(auditEntries(QStringLiteral("Usunięcie dokumentu \"%1\"").arg(number)), k.deleted ? 1 : 0);
        // Limits exist both in the tables and in memory, so the user's flag, the rows and
        // WarehouseRightsActive are all reset before the next case, which may expect no limits.
        exec(*c, QStringLiteral("UPDATE UZYTKOWNIK SET B_MAGAZYN_PRAWA = false WHERE ID = :U"), {kUser});
        exec(*c, QStringLiteral("DELETE FROM MAGAZYN_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        WarehouseRightsActive = false;
        LoadPrawaMagazyn();
    }
}

// The move window of another workstation holds the move: the delete waits
// for the lock only as long as the setting says, says so and leaves it.
TEST_F(MoveList, AMoveHeldByAnotherWorkstationIsNotDeletedAfterTheLockTimeout)
{
    const int target = Warehouse(QStringLiteral("Cel"));
    const int goods = Goods();
    Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("5"), QStringLiteral("2.00"));
    const int mm = moveOf(Move(warehouse, target, QStringLiteral("2043-02-01 10:00"), goods, QStringLiteral("2")));
    auto list = showMoves();
    ASSERT_TRUE(focus(*list, QStringLiteral("id"), mm));
    // The shorter timeout keeps the wait brief. It is set before the delete, and 5000 is written
    // back afterwards for the tests that follow.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 800);
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    // The uncommitted update keeps a row lock on the move until the rollback. Everything runs in
    // one thread, so the lock cannot be released while DeleteMove waits, and only the timeout lets
    // it return.
    exec(*other, QStringLiteral("UPDATE MM SET UWAGI = 'w edycji' WHERE ID = :M"), {mm});
    recorder().answer(ModalResult::Yes);
    list->DeleteMove();
    RollbackTransaction(*other);
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 5000);
    EXPECT_EQ(recorder().shownTexts(), QStringList{EditedElsewhereText()});
    // The goods line is checked rather than the header, so a delete that removed the lines before
    // meeting the lock would be noticed.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM MM_X_TOWAR WHERE X_MM = :M"), {mm}).toInt(), 1);
    EXPECT_EQ(auditEntries(QStringLiteral("Usunięcie dokumentu%")), 0);
}

// A stocktaking's value in the list is the figure its window and report
// give: a shortfall at what its batches cost (2 at 3.00 and 2 at 5.00),
// not at the line's price.
TEST_F(MoveList, AStocktakingIsListedWithItsShortfallAtTheCostOfItsBatches)
{
    const int goods = Goods();
    Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("2"), QStringLiteral("3.00"));
    // The shortfall of four takes both pieces at 3.00 and two of the three at 5.00: 6.00 + 10.00 =
    // 16.00, listed as negative. One piece stays in stock.
    Receipt(warehouse, QStringLiteral("2043-01-02 08:00"), goods, QStringLiteral("3"), QStringLiteral("5.00"));
    const int iw = stocktaking(goods, QStringLiteral("-4"), QStringLiteral("1/2043"));
    auto list = showStocktakings();
    // All rows are read first, so that findRow searches the complete list.
    list->QList->readAll();
    const int row = list->QList->findRow(QStringLiteral("id"), iw);
    ASSERT_GE(row, 0);
    // Compared as numbers, so trailing zeros in the list's text do not matter; the database figure
    // below is compared as text with two decimals.
    EXPECT_EQ(Decimal::parse(list->QList->value(row, QStringLiteral("wartosc")).toString()).value_or(Decimal()), Decimal(-16));
    EXPECT_EQ(value(*c, QStringLiteral("SELECT SUM(WARTOSC)::text FROM KEL_IW_POZYCJE_WARTOSC(:I)"), {iw}).toString(),
              QStringLiteral("-16.00"));
}

// A stocktaking window of another workstation that changed a count holds
// the stocktaking: the list's delete waits only as long as the setting
// says, answers that the document is being edited elsewhere and deletes
// nothing.
TEST_F(MoveList, AStocktakingHeldInAnotherWorkstationsWindowIsNotDeleted)
{
    const int goods = Goods();
    const int iw = stocktaking(goods, QStringLiteral("3"), QStringLiteral("1/2043"));
    // Registers the real stocktaking window for this type for as long as the object lives, because
    // the lock has to come from the window's own editing and not from hand-written SQL.
    TScopedDocumentWindow scoped(dwtIW, [](const TDocumentWindowInputs& In) { return new TDokumentIWForm(In); });
    auto* window = kel::warehousetest::openThroughOpener<TDokumentIWForm>(dwtIW, iw);
    ASSERT_TRUE(window);
    // Edit mode comes before the change of the count, and the assertion stops the test if the
    // window stayed in view mode.
    window->EnterEditMode();
    ASSERT_FALSE(window->ViewMode);
    // Changing the count is the step that makes the window hold the document. The column is looked
    // up by its title, so moving columns does not break the test.
    ASSERT_TRUE(window->LinesModel->setData(
        window->LinesModel->index(0, window->LinesModel->ColumnOf(QStringLiteral("Stan po"))), QStringLiteral("4"),
        Qt::EditRole));

    auto list = showStocktakings();
    ASSERT_TRUE(focus(*list, QStringLiteral("id"), iw));
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 800);
    // Drops whatever opening and editing the window recorded, so the texts compared below come
    // from the delete alone.
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    list->DeleteStocktaking();
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 5000);
    EXPECT_EQ(recorder().shownTexts(), QStringList{EditedElsewhereText()});
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM IW WHERE ID = :I"), {iw}).toInt(), 1);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM IW_X_TOWAR WHERE X_IW = :I"), {iw}).toInt(), 1);
    EXPECT_EQ(auditEntries(QStringLiteral("Usunięcie dokumentu%")), 0);
    // CloseMode is set before close, while the window is still there to read it.
    window->CloseMode = 1;
    window->close();
    // Carries out pending deleteLater calls now instead of at a later return to an event loop, so
    // a closed window does not outlive the objects of this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

TEST_F(MoveList, MovesOpenBesideTheListAndStocktakingsModally)
{
    const int target = Warehouse(QStringLiteral("Cel"));
    const int mm = move(warehouse, target, QStringLiteral("1/2043"), 1);
    const int goods = Goods();
    const int iw = stocktaking(goods, QStringLiteral("1"), QStringLiteral("1/2043"));
    kel::test::RecordingOpener opener;
    auto moves = showMoves();
    ASSERT_TRUE(focus(*moves, QStringLiteral("id"), mm));
    moves->OpenMove();
    // The move is still focused from the step before, and the new document's parameter is taken
    // from it.
    moves->NewMove();
    auto stocktakings = showStocktakings();
    ASSERT_TRUE(focus(*stocktakings, QStringLiteral("id"), iw));
    stocktakings->OpenStocktaking();
    // The requests are kept in call order: the opened move, the new move, then the stocktaking.
    ASSERT_EQ(opener.requests.size(), 3u);
    const auto& open = opener.requests[0];
    EXPECT_EQ(std::tuple(open.WindowType, open.DocumentId, open.Modal, open.InTransaction), std::tuple(9, mm, false, true));
    const auto& created = opener.requests[1];
    EXPECT_EQ(created.WindowType, 9);
    EXPECT_TRUE(created.NewDocument);
    // A new move goes out of the focused move's target warehouse.
    EXPECT_EQ(created.Params, QVariantList{target});
    const auto& counted = opener.requests[2];
    // Only the stocktaking is expected to be modal; the opened move above has false in the same
    // place.
    EXPECT_EQ(std::tuple(counted.WindowType, counted.DocumentId, counted.Modal), std::tuple(14, iw, true));
}

TEST_F(MoveList, ALook)
{
    const int target = Warehouse(QStringLiteral("Magazyn Łódź-Bałuty"));
    const int goods = Goods();
    Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("50"), QStringLiteral("12.35"));
    // The index becomes the last digit of the day, giving 1 to 3 February. Three moves of four
    // pieces use twelve of the fifty received.
    for (int i = 1; i <= 3; ++i) {
        const int mm = moveOf(Move(warehouse, target, QStringLiteral("2043-02-0%1 10:00").arg(i), goods, QStringLiteral("4")));
        exec(*c, QStringLiteral("UPDATE MM SET NR = :N, IDX = :I, IMIENAZWISKO = 'Zofia Żółkiewska' WHERE ID = :M"),
             {QStringLiteral("%1/2043").arg(i), i, mm});
    }
    auto list = showMoves();
    // The list is fitted before the picture is taken. The test asks only that a picture was made
    // and does not compare its contents.
    fitScreen(*list);
    ASSERT_FALSE(kel::test::grabToPng(list.get(), QStringLiteral("ListPrzesuniecia")).isEmpty());
}

} // namespace
} // namespace kel::warehouselisttest

// The goods receipt list over receipts of its own: the refusals of the
// delete, the return of a receipt's goods to the supplier, the link of a
// customer's return to the issue it returns, the purchase invoice's rule,
// new returns, and a look.
#include "lists/warehouse/ListPrzyjeciaZewnetrzne.h"
#include "lists/warehouse/ReceiptList.h"
#include "tests/lists/warehouse/WarehouseListFixture.h"

#include <QComboBox>
#include <QMenu>

using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace kel::warehouselisttest {
namespace {

// The issue window of a return to the supplier: saved as Saved (0: closed
// without saving).
struct ReturnWindow : kel::test::RecordingOpener {
    // The id of the issue the window pretends to have saved. A test sets it before the list opens
    // the window.
    int Saved = 0;
    int OpenDocument(const TOpenDocumentRequest& R) override
    {
        // The base call records the request for the checks on requests; its own result is dropped
        // because Saved is the answer the list has to see.
        RecordingOpener::OpenDocument(R);
        return Saved;
    }
};

// A receipt's kind is also the index of the list's type box, so a receipt made with kind 2 is
// found by show(2). The helpers that add a goods line call Settle() before they return; a test
// that adds more lines calls it again.
class ReceiptList : public WarehouseListFixture {
protected:
    // The list is shown over all dates first and the kind is chosen afterwards. All rows are then
    // read again, because the box decides which receipts are listed.
    std::unique_ptr<TListPrzyjeciaZewnetrzneFloatForm> show(int Kind = 0)
    {
        auto list = std::make_unique<TListPrzyjeciaZewnetrzneFloatForm>(nullptr, lmBrowse, 0, nullptr);
        showOverAllDates(*list);
        list->cmbTypPrzyjecia->setCurrentIndex(Kind);
        list->QList->readAll();
        return list;
    }

    // Each receipt made here gets index 1, so the number in Nr is what tells them apart.
    int receiptWithLine(int Goods, const QString& Qty, const QString& Nr, int Kind = 0)
    {
        const int pz = receipt(Kind, QStringLiteral("2043-02-01 10:00"), Nr, 1);
        md->receiptLine(pz, Goods, Qty, QStringLiteral("2.00"));
        Settle();
        return pz;
    }

    // Unlike the fixture's issue(), this one carries a goods line and can leave another warehouse,
    // which the correction test needs once goods have been moved. Number and kind keep the
    // defaults of MasterData::Issue.
    int issueOf(int Goods, const QString& Qty, int Warehouse, const QString& Date = QStringLiteral("2043-03-01 10:00"))
    {
        kel::test::MasterData::Issue i;
        i.warehouse = Warehouse;
        i.date = Date;
        i.customer = customer;
        const int wz = md->issue(i);
        md->issueLine(wz, Goods, Qty);
        Settle();
        return wz;
    }

    // Asks the database for the printed number, so expected texts follow its format and not a
    // prefix written here.
    QString numberOf(int Pz)
    {
        return value(*c, QStringLiteral("SELECT KEL_DOC_NR(10, TYP_PRZYJECIA, NR) FROM PZ WHERE ID = :ID"), {Pz})
            .toString();
    }

    // Questions are left out because the tests check them separately, through the queued answers
    // or a count of their own.
    std::vector<QString> boxes()
    {
        std::vector<QString> out;
        for (const auto& m : recorder().messages())
            if (m.kind() != DialogKind::Question)
                out.push_back(m.text());
        return out;
    }
};

// Each case checks the answers used, whether the PZ row is gone, the box shown and the audit
// entry. The queued answers show the order: the refusals for a serial number and a move have no
// answer waiting, while the refusal for issued goods comes after a Yes. The serial case runs with
// negative stock on, so that setting must not let the delete through.
TEST_F(ReceiptList, TheDeleteRefusesInItsOrderAndASerialIssuedReceiptIsKeptEvenWithNegativeStock)
{
    // One move serves the whole table; just the move case links its receipt to it. It has no goods
    // lines and names the same warehouse twice, as the link and the number are what matter here.
    const int mm = insertId(*c, QStringLiteral("INSERT INTO MM (DATA, X_MAGAZYN1, X_MAGAZYN2, NR) "
                                               "VALUES ('2043-02-01', :A, :A, '4/2043')"),
                            {warehouse});
    const QString moveNumber = value(*c, QStringLiteral("SELECT KEL_DOC_NR(9, 0, '4/2043')")).toString();
    struct Case {
        const char* name;
        bool negativeStock;
        // Called once the receipt exists and before the list is shown, so the list reads the
        // finished state.
        std::function<void(int pz, int goods)> make;
        QList<ModalResult> answers;
        QString box;  // "*": the cost-layer guard's refusal
        bool deleted;
    };
    const QList<Case> cases = {
        {"its serial number left the warehouse", true,
         [&](int pz, int goods) {
             const int line = value(*c, QStringLiteral("SELECT ID FROM PZ_X_TOWAR WHERE X_PZ = :P"), {pz}).toInt();
             // A serial number without a warehouse is one that has left. The history row below
             // ties it to the receipt and its line; its 10 is the value numberOf() passes for
             // receipts.
             const int sn = insertId(*c, QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN) "
                                                        "VALUES ('SN1', :T, NULL)"),
                                     {goods});
             exec(*c, QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                                     "VALUES (:S, 10, :L, :P)"),
                  {sn, line, pz});
         },
         {}, ReceiptSerialRefusalText(), false},
        {"made by a move", false,
         [&](int pz, int) { exec(*c, QStringLiteral("INSERT INTO MM_X_PZ (X_MM, X_PZ) VALUES (:M, :P)"), {mm, pz}); },
         {},
         QStringLiteral("Ten dokument nie może być ususnięty ponieważ jest związany z %1\r\n"
                        "Proszę usunąć dokument przesunięcia %1")
             .arg(moveNumber),
         false},
        {"its goods were issued", false, [&](int, int goods) { issueOf(goods, QStringLiteral("1"), warehouse); },
         {ModalResult::Yes}, QStringLiteral("*"), false},
        {"the question answered no", false, [](int, int) {}, {ModalResult::No}, QString(), false},
        {"nothing in the way", false, [](int, int) {}, {ModalResult::Yes}, QString(), true},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        recorder().clear();
        SetMethod(false, k.negativeStock);
        // New goods for each case keep an issue made in one from drawing on the stock of another.
        const int goods = Goods();
        // The counter gives 1/2043 to 5/2043. The audit log is not emptied between cases, so a
        // distinct number keeps one case's entry out of another's count.
        const int pz = receiptWithLine(goods, QStringLiteral("5"), QStringLiteral("%1/2043").arg(++n));
        k.make(pz, goods);
        // Taken now, since the row it is built from is gone after a successful delete.
        const QString number = numberOf(pz);
        auto list = show(0);
        ASSERT_TRUE(focus(*list, QStringLiteral("id"), pz));
        for (ModalResult a : k.answers)
            recorder().answer(a);
        list->DeleteReceipt();
        // An empty queue shows that the question really was asked where a case had an answer
        // ready.
        EXPECT_EQ(recorder().pendingAnswers(), 0u);
        EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM PZ WHERE ID = :ID"), {pz}).toInt() == 0, k.deleted);
        const auto shown = boxes();
        if (k.box.isEmpty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            // Just the opening of the guard's text is compared, up to the number; the other
            // refusals must match in full.
            if (k.box == QLatin1String("*"))
                EXPECT_TRUE(shown.front().startsWith(QStringLiteral("Nie można usunąć dokumentu %1.").arg(number)))
                    << shown.front().toStdString();
            else
                EXPECT_EQ(shown.front(), k.box);
        }
        // A refused or declined delete must leave no entry in the log.
        EXPECT_EQ(auditEntries(QStringLiteral("Usunięcie dokumentu \"%1\"").arg(number)), k.deleted ? 1 : 0);
    }
}

// Five pieces come in and each case uses them differently. Issuing 5, or moving 5 to the second
// warehouse and issuing 5 there, leaves 0, so the window must not open. Moving 5 without an issue
// leaves 5, and issuing 2 leaves 5 - 2 = 3, so it opens. A link in ZEZ_X_PZ is expected in the
// last case alone, where the window returns an issue's id.
TEST_F(ReceiptList, TheCorrectionTracesWhatIsLeftThroughMovesAndRecordsOnlyASavedReturn)
{
    const int other = Warehouse(QStringLiteral("Drugi"));
    struct Case {
        const char* name;
        std::function<void(int goods)> use;  // what happened to the 5 received
        int saved;                           // the return window's answer
        bool opens;
        QString box;                         // "" none; "%1" the receipt's number
        bool asked;
    };
    const QList<Case> cases = {
        {"all issued", [&](int g) { issueOf(g, QStringLiteral("5"), warehouse); }, 0, false,
         NothingLeftText(), false},
        {"all moved on and issued there",
         [&](int g) {
             // The move is dated between the receipt on 1 February and the issue on 1 March, so
             // the goods are in place at each step.
             Move(warehouse, other, QStringLiteral("2043-02-10 10:00"), g, QStringLiteral("5"));
             issueOf(g, QStringLiteral("5"), other);
         },
         0, false, NothingLeftText(), false},
        {"moved on but still in stock",
         [&](int g) { Move(warehouse, other, QStringLiteral("2043-02-10 10:00"), g, QStringLiteral("5")); }, 0, true,
         QString(), false},
        {"some left, the window closed unsaved",
         [&](int g) { issueOf(g, QStringLiteral("2"), warehouse); }, 0, true, QString(), false},
        {"some left, the return saved", [&](int g) { issueOf(g, QStringLiteral("2"), warehouse); }, -1, true,
         QString(), true},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        recorder().clear();
        const int goods = Goods();
        const int pz = receiptWithLine(goods, QStringLiteral("5"), QStringLiteral("%1/2043").arg(++n));
        k.use(goods);
        // The list is never handed the opener, so it has to exist before CorrectReceipt() runs. A
        // new one per case starts with no requests.
        ReturnWindow opener;
        // A -1 in the table stands for a real issue, made here because its id is not known when
        // the table is written.
        const int saved = k.saved < 0 ? issue(2, QStringLiteral("2043-04-01 10:00"), QStringLiteral("Z/1"), 1) : 0;
        opener.Saved = saved;
        auto list = show(0);
        ASSERT_TRUE(focus(*list, QStringLiteral("id"), pz));
        // The link is expected even though the question after the save is answered No.
        if (k.asked)
            recorder().answer(ModalResult::No);
        list->CorrectReceipt();
        EXPECT_EQ(recorder().pendingAnswers(), 0u);
        ASSERT_EQ(opener.requests.size(), k.opens ? 1u : 0u);
        if (k.opens) {
            EXPECT_EQ(opener.requests[0].WindowType, 11);
            EXPECT_TRUE(opener.requests[0].Modal);
            // The warehouse is the receipt's own, also in the case where the goods now stand in
            // the second one. The leading 2 is the kind given to the saved return above.
            EXPECT_EQ(opener.requests[0].Params, (QVariantList{2, warehouse, customer, pz}));
        }
        const auto shown = boxes();
        if (k.box.isEmpty())
            EXPECT_TRUE(shown.empty());
        else
            EXPECT_EQ(shown, std::vector<QString>{k.box.arg(numberOf(pz))});
        EXPECT_EQ(recorder().count(DialogKind::Question), k.asked ? 1u : 0u);
        EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM ZEZ_X_PZ WHERE X_PZ = :P"), {pz}).toInt(),
                  saved != 0 ? 1 : 0);
    }
}

// Four receipts of kind 2 cover the conditions: one without a correction, one with a correction
// and an issue already, and two with a correction but no issue. The first two must not be offered
// the action. The other two go through AttachIssue(), which is to link both the header and the
// line, or change nothing at all.
TEST_F(ReceiptList, AnIssueIsAttachedOnlyToACorrectionsReceiptWithoutOneAndNeverByGuess)
{
    const int goods = Goods(QStringLiteral("Lampa"));
    const int twice = Goods(QStringLiteral("Kabel"));
    Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("50"), QStringLiteral("2.00"));
    Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), twice, QStringLiteral("50"), QStringLiteral("2.00"));
    kel::test::MasterData::Invoice inv;
    inv.customer = customer;
    inv.number = QStringLiteral("8/2043");
    const int fs = md->invoice(inv);
    // X_FS leads from the correction to the invoice, and so from a receipt tied to the correction
    // to the invoice the chooser is given.
    const int kfs = insertId(*c, QStringLiteral("INSERT INTO KFS (DATA, NR, X_FS, X_FIRMA) VALUES ('2043-03-05', 'K/1', :F, :C)"),
                             {fs, customer});
    const int wz = issueOf(goods, QStringLiteral("3"), warehouse);
    const int issueLine = value(*c, QStringLiteral("SELECT ID FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz}).toInt();
    const int wzTwice = issueOf(twice, QStringLiteral("1"), warehouse);
    md->issueLine(wzTwice, twice, QStringLiteral("1"));
    // With this line both issues chosen at the end of the test hold the goods, so a link to wz
    // shows that the first one was taken.
    md->issueLine(wzTwice, goods, QStringLiteral("1"));
    // issueOf() settled before these two lines were added, so the stock is settled again.
    Settle();

    // Ties a receipt with one line to the correction and leaves X_WZ empty, the state in which an
    // issue may be attached.
    const auto zz = [&](int Goods, const QString& Nr) {
        const int pz = receipt(2, QStringLiteral("2043-03-06 10:00"), Nr, 1);
        md->receiptLine(pz, Goods, QStringLiteral("1"), QStringLiteral("2.00"));
        exec(*c, QStringLiteral("INSERT INTO PZ_X_KFS (X_PZ, X_KFS) VALUES (:P, :K)"), {pz, kfs});
        return pz;
    };
    const int plain = receipt(2, QStringLiteral("2043-03-06 10:00"), QStringLiteral("1/2043"), 1);
    const int linked = zz(goods, QStringLiteral("2/2043"));
    exec(*c, QStringLiteral("UPDATE PZ SET X_WZ = :W WHERE ID = :P"), {wz, linked});
    const int free = zz(goods, QStringLiteral("3/2043"));
    const int freeTwice = zz(twice, QStringLiteral("4/2043"));

    auto list = show(2);
    struct Offer {
        int pz;
        bool offered;
    };
    for (const Offer o : {Offer{plain, false}, Offer{linked, false}, Offer{free, true}}) {
        ASSERT_TRUE(focus(*list, QStringLiteral("id"), o.pz));
        // Emitting the signal runs what is connected to the menu's opening without popping the
        // menu up.
        emit list->pmList->aboutToShow();
        EXPECT_EQ(list->actPodepnijWZ->isVisible(), o.offered) << o.pz;
        EXPECT_EQ(list->actPodepnijWZ->isEnabled(), o.offered) << o.pz;
    }

    // The chooser gets the corrected invoice; choosing nothing changes nothing.
    ASSERT_TRUE(focus(*list, QStringLiteral("id"), free));
    int askedFor = 0;
    QString askedNumber;
    // Stands in for the chooser window, so no dialog has to be answered, and keeps what it was
    // asked for.
    list->IssueChooser = [&](QWidget*, int Invoice, const QString& Number) {
        askedFor = Invoice;
        askedNumber = Number;
        return QList<int>{};
    };
    list->AttachIssue();
    // The invoice itself is expected, not the correction the receipt is tied to.
    EXPECT_EQ(askedFor, fs);
    EXPECT_EQ(askedNumber, value(*c, QStringLiteral("SELECT KEL_DOC_NR(3, 0, '8/2043')")).toString());
    EXPECT_TRUE(value(*c, QStringLiteral("SELECT X_WZ FROM PZ WHERE ID = :P"), {free}).isNull());

    // An issue holding the goods on two lines is refused, naming the goods.
    ASSERT_TRUE(focus(*list, QStringLiteral("id"), freeTwice));
    list->IssueChooser = [&](QWidget*, int, const QString&) { return QList<int>{wzTwice}; };
    list->AttachIssue();
    // The recorder has not been cleared in this test so far, so a single box also shows that
    // choosing nothing raised none.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes().front().contains(value(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {twice})
                                             .toString()));
    EXPECT_TRUE(value(*c, QStringLiteral("SELECT X_WZ FROM PZ WHERE ID = :P"), {freeTwice}).isNull());
    // Header and line are both checked, as a refusal must not leave the receipt linked halfway.
    EXPECT_TRUE(value(*c, QStringLiteral("SELECT X_WZ_X_TOWAR FROM PZ_X_TOWAR WHERE X_PZ = :P"), {freeTwice}).isNull());

    // The first chosen issue, its line of the same goods.
    recorder().clear();
    ASSERT_TRUE(focus(*list, QStringLiteral("id"), free));
    list->IssueChooser = [&](QWidget*, int, const QString&) { return QList<int>{wz, wzTwice}; };
    list->AttachIssue();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(value(*c, QStringLiteral("SELECT X_WZ FROM PZ WHERE ID = :P"), {free}).toInt(), wz);
    // The line is matched by its goods and not by quantity: 1 came back of the 3 issued.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT X_WZ_X_TOWAR FROM PZ_X_TOWAR WHERE X_PZ = :P"), {free}).toInt(),
              issueLine);
}

// The three receipts are external without an invoice, external with one, and internal. The invoice
// action is for the first alone, while the correction depends just on the kind and so stays
// visible for the invoiced receipt.
TEST_F(ReceiptList, APurchaseInvoiceIsOfferedOnlyForAnExternalReceiptWithoutALinkedDocument)
{
    // NR and NRORG hold different values, so the check on dodok can tell which of the two is
    // shown.
    const int fz = insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, X_FIRMA) VALUES ('2043-02-02', 'Z/1', "
                                               "'ORG/77', :C)"),
                            {customer});
    const int free = receipt(0, QStringLiteral("2043-02-01 10:00"), QStringLiteral("1/2043"), 1);
    const int invoiced = receipt(0, QStringLiteral("2043-02-01 11:00"), QStringLiteral("2/2043"), 2);
    exec(*c, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {invoiced, fz});
    const int internal = receipt(1, QStringLiteral("2043-02-01 12:00"), QStringLiteral("3/2043"), 3);
    struct Case {
        int kind;
        int pz;
        bool offered;
    };
    for (const Case k : {Case{0, free, true}, Case{0, invoiced, false}, Case{1, internal, false}}) {
        auto list = show(k.kind);
        ASSERT_TRUE(focus(*list, QStringLiteral("id"), k.pz));
        EXPECT_EQ(list->actFakturaZakupu->isEnabled(), k.offered) << k.pz;
        EXPECT_EQ(list->actKorekta->isVisible(), k.kind == 0);
    }
    // The purchase invoice shows by the supplier's own number.
    auto list = show(0);
    ASSERT_TRUE(focus(*list, QStringLiteral("id"), invoiced));
    EXPECT_EQ(list->CurrentValue(QStringLiteral("dodok")).toString(), QStringLiteral("ORG/77"));
    EXPECT_EQ(list->CurrentValue(QStringLiteral("dodok_typ")).toInt(), 4);
}

// NewReceipt() opens the document window in all three cases. A chosen issue adds its customer and
// its id to the parameters; -1 and 0 both leave just the kind and the warehouse, so closing the
// picker does not call the new return off.
TEST_F(ReceiptList, ANewCustomersReturnRefersToTheIssueChosenOrToNone)
{
    const int wz = issue(0, QStringLiteral("2043-02-01 10:00"), QStringLiteral("3/2043"), 3);
    struct Case {
        const char* name;
        int answer;
        QVariantList params;
    };
    const Case cases[] = {
        {"an issue chosen", wz, {2, warehouse, customer, wz}},
        {"Zwrot pozasystemowy", -1, {2, warehouse}},
        {"the picker closed", 0, {2, warehouse}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        kel::test::RecordingOpener opener;
        auto list = show(2);
        // The request is expected to carry a warehouse, so one is chosen in the box first.
        list->cmbMagazyn->setCurrentIndex(list->cmbMagazyn->findData(warehouse));
        list->IssuePicker = [&](QWidget*) { return k.answer; };
        list->NewReceipt();
        ASSERT_EQ(opener.requests.size(), 1u);
        EXPECT_EQ(opener.requests[0].WindowType, 10);
        EXPECT_TRUE(opener.requests[0].Modal);
        EXPECT_EQ(opener.requests[0].Params, k.params);
    }
}

// Draws the list with four rows, for quantities 3, 6, 9 and 12. The window is sized first, so the
// picture and the tidiness check see the same layout.
TEST_F(ReceiptList, ALook)
{
    const int goods = Goods();
    for (int i = 1; i <= 4; ++i)
        receiptWithLine(goods, QStringLiteral("%1").arg(i * 3), QStringLiteral("%1/2043").arg(i));
    auto list = show(0);
    fitScreen(*list);
    EXPECT_FALSE(kel::test::grabToPng(list.get(), QStringLiteral("ListPrzyjeciaZewnetrzneFloatForm")).isEmpty());
    EXPECT_EQ(kel::test::untidyPlaces(list.get()), QStringList());
}

} // namespace
} // namespace kel::warehouselisttest

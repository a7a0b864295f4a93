// The internal order window: the notice of a new order to the warehouse
// workstation and that workstation's poll, the realisation into one issue
// per warehouse shown one after the other, what each issue takes, the
// notice back, the open quantities, and what opening an order writes.
#include "documents/warehouse/DokumentWZ.h"
#include "documents/warehouse/DokumentZO.h"
#include "documents/warehouse/InternalOrderLines.h"
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/documents/stock/StockFixture.h"
#include "tests/documents/warehouse/OpenedWindow.h"

#include "core/KelException.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/vornNetId.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/stock/EditBrakTowaru.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/Offscreen.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TestDatabase.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/InputDialogs.h"
#include "ui/MirtMainFloatForm.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <iostream>
#include <memory>

using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Runs the steps on the issue windows as they are shown, one step per
// window, each window once; a step must end its window.
void onIssueWindows(std::vector<std::function<void(TDokumentWZForm&)>> Steps)
{
    // The tests call this before triggering the realisation, and the trigger returns when the
    // issues are ended. The steps therefore have to run from a timer inside the event loop that
    // the trigger keeps going.
    auto* timer = new QTimer(qApp);
    // This function returns before the first window appears, so the steps, the handled ids and the
    // clock live in shared pointers that the lambda keeps alive together with the timer.
    auto steps = std::make_shared<std::vector<std::function<void(TDokumentWZForm&)>>>(std::move(Steps));
    auto handled = std::make_shared<QSet<int>>();
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, steps, handled, started] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* f = qobject_cast<TDokumentWZForm*>(w);
            // Windows are told apart by document id, so one that is still visible on a later tick
            // is not given the next step as well.
            if (!f || !f->isVisible() || handled->contains(f->DocumentId))
                continue;
            // The id goes in before the step runs, because a step may turn the event loop and let
            // this timer fire again. The size then gives the step: the first window makes it 1 and
            // takes step 0, the second takes step 1.
            handled->insert(f->DocumentId);
            const auto step = steps->at(size_t(handled->size() - 1));
            // The timer ends before the last step runs, not after it. A tick during that step,
            // finding one more window, would otherwise ask for a step past the end of the vector
            // and at() would throw.
            if (size_t(handled->size()) == steps->size()) {
                timer->stop();
                timer->deleteLater();
            }
            step(*f);
            // The step has closed a window, so the remaining pointers of this widget list may be
            // stale. The next tick takes a new list.
            return;
        }
        // Reached when a tick found no new window. The 20 seconds run from the call of
        // onIssueWindows and cover all the steps together, not each window by itself.
        if (started->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "an issue window was never shown";
        }
    });
    timer->start(20);
}

// Fixture for orders (ZO) and the issues (WZ) made from them, with the real windows registered for
// both kinds. The member c is a connection apart from those of the document windows, so what
// count() and orderState() read through it is what has been committed, while LinesModel shows a
// window's own uncommitted state. Tests rely on this difference to check what other workstations
// would see.
class InternalOrder : public kel::stocktest::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // These are globals shared by the whole test program, so each test starts from values set
        // here and does not depend on what ran before it.
        CurrentUserId = -1;
        WarehouseRightsActive = false;
        AuditLogActive = true;
        FloatingWindows = true;
        MirtValues.ZO_ALARM = true;
        WriteSettingBool(QStringLiteral("DOCZZ"), false);
        // Emptied so that a name found here after a save is known to have been written by that
        // save.
        WriteSettingString(QStringLiteral("ZOALARM"), QString());
        InstallDocumentOpener();
        // Each registration makes the opener build the real form for its document kind for as long
        // as the object lives. TearDown drops them after the windows are closed.
        zo = std::make_unique<TScopedDocumentWindow>(dwtZO, [](const TDocumentWindowInputs& In) {
            return new TDokumentZOForm(In);
        });
        wz = std::make_unique<TScopedDocumentWindow>(dwtWZ, [](const TDocumentWindowInputs& In) {
            return new TDokumentWZForm(In);
        });
        // Some tests count the whole table and not just the notices of their own order, so
        // leftovers would break them.
        exec(*c, QStringLiteral("DELETE FROM ZO_ALARM"));
        w1 = Warehouse(QStringLiteral("Magazyn główny"));
        w2 = Warehouse(QStringLiteral("Magazyn zewnętrzny"));
        customer = Supplier(QStringLiteral("Odbiorca"));
        // This name goes into HOST_SRC of the notices, so the fixture acts as the sender's
        // workstation until a test changes it.
        SetLocalComputerName(QStringLiteral("BIURO-1"));
    }

    void TearDown() override
    {
        // What the windows said goes to a recorder and not to the screen, so a failed test prints
        // it. Often it is the message that tells why a save or an issue did not happen.
        if (HasFailure())
            for (const auto& m : recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        // A failed ASSERT leaves a test at once with its windows still open. They have to be
        // closed here, before the registrations and the global settings they were opened under go
        // away.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TBaseDokumentForm*>(top)) {
                f->CloseMode = 1;
                f->close();
            }
        kel::test::processEvents(5);
        zo.reset();
        wz.reset();
        SetLocalComputerName(QString());
        MirtValues.ZO_ALARM = false;
        CurrentUserId = -1;
        StockFixture::TearDown();
    }

    TDokumentZOForm* open(int Id, const QVariantList& Params = {})
    {
        // Id 0 opens a new order. Params carries what the poll passes on when it opens an order
        // from a notice: the name of the sending workstation.
        return kel::warehousetest::openThroughOpener<TDokumentZOForm>(dwtZO, Id, Params);
    }

    // A committed order of the customer, sent from BIURO-1.
    int order()
    {
        // B_DOREALIZACJI is left out, so a new order does not follow its issues yet. Queries on
        // that flag must allow for null.
        return insertId(*c, QStringLiteral("INSERT INTO ZO (IDX, NR, DATA, X_FIRMA, B_ZREALIZOWANE, IMIENAZWISKO) "
                                           "VALUES (1, :N, LOCALTIMESTAMP(0), :F, false, 'Ewa Zając')"),
                        {unique(QStringLiteral("1/ZO")), customer});
    }

    // A line of Order, written on On (the main connection when null).
    int line(int Order, int Goods, int Warehouse, const QString& Qty, kel::db::Connection* On = nullptr)
    {
        // On is needed for a new order, whose row exists just in its window's transaction until
        // the first save. Warehouse 0 is stored as null, a line without a warehouse. LP counts the
        // lines already there, so the first gets 1 and the second 2; Order is passed twice because
        // the subquery has its own placeholder.
        return insertId(On ? *On : *c,
                        QStringLiteral("INSERT INTO ZO_X_TOWAR (X_ZO, X_TOWAR, ILOSC, X_MAGAZYN, LP) "
                                       "VALUES (:Z, :T, CAST(:Q AS numeric), NULLIF(:M, 0), "
                                       "(SELECT COUNT(*) + 1 FROM ZO_X_TOWAR WHERE X_ZO = :Z2))"),
                        {Order, Goods, Qty, Warehouse, Order});
    }

    // Opened as the warehouse workstation does, for changes, with the
    // quantities to issue typed into the lines in their order.
    TDokumentZOForm* openForRealisation(int Order, const QStringList& ToIssue)
    {
        // The parameter is the sender's name, which the realisation later uses as the HOST of the
        // notice back.
        TDokumentZOForm* f = open(Order, {QStringLiteral("BIURO-1")});
        if (!f)
            return nullptr;
        showActive(f);
        // Must come before the quantities are typed, since starting the modification sets every
        // ILOSCDOWYDANIA to zero.
        f->btnModyfikuj->trigger();
        EXPECT_FALSE(f->ViewMode);
        // ToIssue[r] belongs to the line in row r. A list shorter than the order leaves the
        // remaining lines at zero.
        for (int r = 0; r < ToIssue.size(); ++r)
            EXPECT_TRUE(f->WriteLineValue(r, QStringLiteral("ILOSCDOWYDANIA"), ToIssue[r]));
        return f;
    }

    QStringList issueQuantities(TDokumentWZForm& F)
    {
        // Read from the window's model, so the quantities are seen before the issue is saved. They
        // come as text with three decimals, for example 3.000.
        QStringList out;
        for (int r = 0; r < F.LineCount(); ++r)
            out << F.LinesModel->Value(r, QStringLiteral("ILOSC")).toString();
        return out;
    }

    static void save(TDokumentWZForm& F)
    {
        // The answer has to be queued first, because the question comes up while the trigger below
        // is still running.
        recorder().answer(ModalResult::No);  // no printout
        F.btnZapisz->trigger();
        EXPECT_TRUE(F.SaveSucceeded);
        // Saving leaves the window open. Closing it ends the step, and the realisation can go on
        // to the next warehouse.
        F.btnAnuluj->trigger();
    }
    static void abandon(TDokumentWZForm& F)
    {
        // Ends the window without a save, so the issue and what was written with it are given up.
        F.CloseMode = 1;
        F.close();
    }

    int count(const QString& Sql, const QVariantList& Params = {})
    {
        // A result that does not convert to an int comes out as 0, so the callers cast numeric
        // sums to integer in the SQL.
        return value(*c, Sql, Params).toInt();
    }

    // An issue of Quantity of Goods from w1 made earlier from Order.
    int issuedBefore(int Order, int Goods, const QString& Quantity)
    {
        // Written straight to the tables and not through the realisation, so it stands for goods
        // that left before the test's own run. The row in WZ_X_ZO is what ties the issue to the
        // order. Its date is a day after the receipts of 2017-05-01, so the stock is there when it
        // is taken.
        kel::test::MasterData::Issue i;
        i.warehouse = w1;
        i.date = QStringLiteral("2017-05-02 10:00");
        i.customer = customer;
        const int issue = md->issue(i);
        md->issueLine(issue, Goods, Quantity);
        exec(*c, QStringLiteral("INSERT INTO WZ_X_ZO (X_WZ, X_ZO) VALUES (:W, :Z)"), {issue, Order});
        return issue;
    }

    // What the order of one line shows as committed: following its issues,
    // realised, still open, to issue.
    QString orderState(int Order)
    {
        // Gives text such as true|false|3.000|3.000. The join returns a row per line, so this
        // suits orders of one line. A null in any of the four columns makes the whole result null,
        // which reads as an empty string.
        return value(*c, QStringLiteral("SELECT Z.B_DOREALIZACJI::text || '|' || Z.B_ZREALIZOWANE::text || '|' || "
                                        "L.ILOSCDOREALIZACJI::text || '|' || L.ILOSCDOWYDANIA::text "
                                        "FROM ZO Z JOIN ZO_X_TOWAR L ON L.X_ZO = Z.ID WHERE Z.ID = :Z"),
                     {Order})
            .toString();
    }

    std::unique_ptr<TScopedDocumentWindow> zo, wz;
    int w1 = 0, w2 = 0, customer = 0;
};

// ------------------------------------------------------------ the notice of a new order

TEST_F(InternalOrder, TheFirstSaveTellsTheNamedWorkstationWhosePollOffersTheOrder)
{
    // The test follows one notice all the way: the first save writes it for the named workstation,
    // then the poll of that workstation reads it, asks, opens the order and removes it.
    const int goods = Goods(QStringLiteral("Młotek"));
    TDokumentZOForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    EXPECT_TRUE(f->IsNew);
    EXPECT_FALSE(f->actRealizuj->isVisible());
    EXPECT_FALSE(f->actWZ->isVisible());
    f->SetCustomer(customer);
    // Written on the window's own connection, because the order's row is not committed yet and the
    // main connection could not refer to it.
    line(f->DocumentId, goods, w1, QStringLiteral("2"), f->Connection());
    // The line was inserted behind the window's back, so its query and view have to be renewed
    // before the save.
    f->QTowary->refresh();
    f->UpdateLinesView();
    // Set up before the save, since the input window comes up while the trigger is running and
    // waits there for an answer.
    kel::pickertest::whenShown<TInputStringForm>([](TInputStringForm& D) {
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Powiadomienie"));
        EXPECT_EQ(D.lblPrompt->text(), QStringLiteral("Powiadom stanowisko o zamówieniu:"));
        // The spaces around the name are deliberate: both the notice and the stored setting are
        // expected to hold the trimmed magazyn-1.
        D.edtText->setText(QStringLiteral(" magazyn-1 "));
        D.btnOK->click();
    });
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    const int id = f->DocumentId;
    // Committed with the order and seen by every workstation.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO_ALARM WHERE X_ZO = :Z AND TYP = 20 AND HOST = 'magazyn-1' "
                                   "AND HOST_SRC = 'BIURO-1' AND X_WZ IS NULL"),
                    {id}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO_ALARM")), 1);
    // The first save replaces the placeholder text of a new document with a real number.
    EXPECT_NE(value(*c, QStringLiteral("SELECT NR FROM ZO WHERE ID = :Z"), {id}).toString(),
              TBaseDokumentForm::NewDocumentText());
    // The entered name is kept as a setting as well as in the notice.
    EXPECT_EQ(ReadSettingString(QStringLiteral("ZOALARM"), QString()), QStringLiteral("magazyn-1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS LIKE 'Utworzenie dokumentu \"ZO %'")), 1);
    f->btnAnuluj->trigger();
    kel::test::processEvents(5);

    // The warehouse workstation's next poll asks and opens the order with
    // the sender's name.
    SetLocalComputerName(QStringLiteral("MAGAZYN-1"));
    // Takes the requests to open documents and keeps them, so the poll's result can be checked
    // without a second order window.
    kel::test::RecordingOpener opener;
    auto main = std::make_unique<TMirtMainFloatForm>();
    // The timer is stopped before and after the direct call, so that exactly one poll runs and at
    // a known moment.
    main->findChild<QTimer*>(QStringLiteral("tmrZO"))->stop();
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    main->tmrZOTimer();
    main->findChild<QTimer*>(QStringLiteral("tmrZO"))->stop();
    ASSERT_EQ(recorder().count(DialogKind::Question), 1u);
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("ZAMÓWIENIE WEWNĘTRZNE"));
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, dwtZO);
    EXPECT_EQ(opener.requests[0].DocumentId, id);
    EXPECT_EQ(opener.requests[0].Params, (QVariantList{QStringLiteral("BIURO-1")}));
    // The poll removes the notice it has handled, so the next poll does not ask about the same
    // order again.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO_ALARM")), 0);
}

TEST_F(InternalOrder, TheQuestionComesForEveryNewOrderButTheNoticeOnlyWithTheSettingAndAName)
{
    // In each case the name is asked once and the order is saved. A notice is written just in the
    // last one: the others lack the setting, the confirmation, or a name that is more than spaces.
    const struct {
        const char* name;
        bool alarm;
        bool cancel;
        const char* answer;
        int notices;
    } cases[] = {
        {"setting off", false, false, "magazyn-1", 0},
        {"cancelled", true, true, "magazyn-1", 0},
        {"no name", true, false, "   ", 0},
        {"named", true, false, "magazyn-2", 1},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        exec(*c, QStringLiteral("DELETE FROM ZO_ALARM"));
        MirtValues.ZO_ALARM = t.alarm;
        TDokumentZOForm* f = open(0);
        ASSERT_NE(f, nullptr);
        showActive(f);
        f->SetCustomer(customer);
        int asked = 0;
        // Queued anew for each case, because every turn of the loop saves its own new order.
        kel::pickertest::whenShown<TInputStringForm>([&](TInputStringForm& D) {
            ++asked;
            D.edtText->setText(QString::fromUtf8(t.answer));
            (t.cancel ? D.btnCancel : D.btnOK)->click();
        });
        f->btnZapisz->trigger();
        EXPECT_TRUE(f->SaveSucceeded);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO_ALARM WHERE X_ZO = :Z"), {f->DocumentId}), t.notices);
        // Saved again, the order asks nothing.
        f->SetModified(true);
        f->btnZapisz->trigger();
        EXPECT_TRUE(f->SaveSucceeded);
        f->btnAnuluj->trigger();
        kel::test::processEvents(5);
    }
}

TEST_F(InternalOrder, AnOrderWithoutCounterpartyIsRefusedBeforeAnyQuestion)
{
    TDokumentZOForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    // Called directly and not through the button. The single recorded message shows that the
    // refusal comes before any other dialog the recorder would hold.
    f->SaveOrder();
    EXPECT_FALSE(f->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie wybrano kontrahenta"));
    // A new order already has its id while unsaved, so the row can be looked up; through the main
    // connection it must be missing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO WHERE ID = :Z"), {f->DocumentId}), 0);
}

// ------------------------------------------------------------ opening an order

TEST_F(InternalOrder, OnlyModifyStartsWithNothingToIssueAndOnlyInTheWindowsTransaction)
{
    const int goods = Goods();
    const int o = order();
    const int l = line(o, goods, w1, QStringLiteral("4"));
    // A quantity left over from an earlier visit. Opening the order to view must not touch it, and
    // starting the modification must clear it in the window alone.
    exec(*c, QStringLiteral("UPDATE ZO_X_TOWAR SET ILOSCDOWYDANIA = 3 WHERE ID = :L"), {l});
    TDokumentZOForm* f = open(o);
    ASSERT_NE(f, nullptr);
    showActive(f);
    EXPECT_TRUE(f->ViewMode);
    EXPECT_EQ(count(QStringLiteral("SELECT CAST(ILOSCDOWYDANIA AS integer) FROM ZO_X_TOWAR WHERE ID = :L"), {l}), 3);
    f->btnModyfikuj->trigger();
    ASSERT_FALSE(f->ViewMode);
    EXPECT_EQ(f->LinesModel->Value(0, QStringLiteral("ILOSCDOWYDANIA")).toString(), QStringLiteral("0.000"));
    // Other workstations still see the order as it was.
    EXPECT_EQ(count(QStringLiteral("SELECT CAST(ILOSCDOWYDANIA AS integer) FROM ZO_X_TOWAR WHERE ID = :L"), {l}), 3);
    f->CloseMode = 1;
    f->close();
    kel::test::processEvents(5);
    // Closing without a save undid the zero written when the modification started, so the 3 is
    // still there.
    EXPECT_EQ(count(QStringLiteral("SELECT CAST(ILOSCDOWYDANIA AS integer) FROM ZO_X_TOWAR WHERE ID = :L"), {l}), 3);
}

// ------------------------------------------------------------ the realisation

TEST_F(InternalOrder, TwoWarehousesGiveTwoIssuesInTurnNumberedOneAfterTheOther)
{
    const int a = Goods(QStringLiteral("Wiertarka"), QStringLiteral("W"));
    const int b = Goods(QStringLiteral("Szlifierka"), QStringLiteral("S"));
    // No warehouse and no receipt: this line cannot go into either issue, and it is what keeps the
    // order open at the end.
    const int n = Goods(QStringLiteral("Bez magazynu"), QStringLiteral("N"));
    Receipt(w1, QStringLiteral("2017-05-01 10:00"), a, QStringLiteral("10"), QStringLiteral("2.00"));
    Receipt(w2, QStringLiteral("2017-05-01 10:00"), b, QStringLiteral("10"), QStringLiteral("2.00"));
    const int o = order();
    line(o, a, w1, QStringLiteral("3"));
    line(o, b, w2, QStringLiteral("2"));
    line(o, n, 0, QStringLiteral("1"));
    TDokumentZOForm* f = openForRealisation(o, {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")});
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->actRealizuj->isVisible());

    QList<int> shown;
    onIssueWindows({[&](TDokumentWZForm& W) {
                        shown << W.DocumentId;
                        EXPECT_EQ(W.CurrentWarehouseId(), w1);
                        EXPECT_EQ(issueQuantities(W), QStringList{QStringLiteral("3.000")});
                        // The second issue is not made before this one is ended.
                        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ WHERE X_MAGAZYN = :M"), {w2}), 0);
                        save(W);
                    },
                    [&](TDokumentWZForm& W) {
                        shown << W.DocumentId;
                        EXPECT_EQ(W.CurrentWarehouseId(), w2);
                        EXPECT_EQ(issueQuantities(W), QStringList{QStringLiteral("2.000")});
                        save(W);
                    }});
    // Returns after both issue windows have been ended, so the results can be checked at once.
    f->actRealizuj->trigger();
    ASSERT_EQ(shown.size(), 2);
    const int idx1 = count(QStringLiteral("SELECT IDX FROM WZ WHERE ID = :W"), {shown[0]});
    const int idx2 = count(QStringLiteral("SELECT IDX FROM WZ WHERE ID = :W"), {shown[1]});
    EXPECT_GT(idx1, 0);
    // The first issue must be committed, or at least have its number taken, before the second one
    // is numbered; otherwise both could get the same index.
    EXPECT_EQ(idx2, idx1 + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_ZO WHERE X_ZO = :Z"), {o}), 2);
    // The line without a warehouse stays open, so the order does.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO WHERE ID = :Z AND NOT B_ZREALIZOWANE AND B_DOREALIZACJI"), {o}), 1);
    // Ordered 3, 2 and 1, issued 3 and 2, so the open quantities are 0, 0 and 1.
    EXPECT_EQ(count(QStringLiteral("SELECT CAST(SUM(ILOSCDOREALIZACJI) AS integer) FROM ZO_X_TOWAR WHERE X_ZO = :Z"), {o}), 1);
    // The sender hears of the last issue saved.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO_ALARM WHERE X_ZO = :Z AND TYP = 11 AND X_WZ = :W "
                                   "AND HOST = 'BIURO-1'"),
                    {o, shown[1]}),
              1);
    EXPECT_TRUE(f->actRealizuj->isVisible());
}

TEST_F(InternalOrder, EachLineTakesWhatItsWarehouseHoldsAndALineWithNothingComesAsZero)
{
    const int a = Goods(QStringLiteral("Klej"));
    const int b = Goods(QStringLiteral("Farba"));
    const int d = Goods(QStringLiteral("Pędzel"));
    Receipt(w1, QStringLiteral("2017-05-01 10:00"), a, QStringLiteral("5"), QStringLiteral("2.00"));
    // Plenty elsewhere does not count for the line's own warehouse.
    Receipt(w2, QStringLiteral("2017-05-01 10:00"), b, QStringLiteral("50"), QStringLiteral("2.00"));
    Receipt(w1, QStringLiteral("2017-05-01 10:00"), d, QStringLiteral("9"), QStringLiteral("2.00"));
    const int o = order();
    line(o, a, w1, QStringLiteral("8"));
    line(o, b, w1, QStringLiteral("4"));
    line(o, d, w1, QStringLiteral("2"));
    // Three different limits meet here. The first line asks for 8 and w1 holds 5, so it gets 5.
    // The second asks for 4 and w1 holds none, so 0. The third has 9 in stock but 0 typed, so 0.
    TDokumentZOForm* f = openForRealisation(o, {QStringLiteral("8"), QStringLiteral("4"), QStringLiteral("0")});
    ASSERT_NE(f, nullptr);
    onIssueWindows({[&](TDokumentWZForm& W) {
        EXPECT_EQ(issueQuantities(W),
                  (QStringList{QStringLiteral("5.000"), QStringLiteral("0.000"), QStringLiteral("0.000")}));
        abandon(W);
    }});
    f->actRealizuj->trigger();
    // Abandoned: nothing issued, the order open, the sender told of no issue.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_ZO WHERE X_ZO = :Z"), {o}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ WHERE X_MAGAZYN = :M"), {w1}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO WHERE ID = :Z AND NOT B_ZREALIZOWANE"), {o}), 1);
    // Nothing was issued, so all that was ordered is still open: 8 + 4 + 2 = 14.
    EXPECT_EQ(count(QStringLiteral("SELECT CAST(SUM(ILOSCDOREALIZACJI) AS integer) FROM ZO_X_TOWAR WHERE X_ZO = :Z"), {o}), 14);
    // A notice back without an issue carries X_WZ 0, unlike the notice of a new order, where X_WZ
    // is null.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO_ALARM WHERE X_ZO = :Z AND TYP = 11 AND X_WZ = 0"), {o}), 1);
}

TEST_F(InternalOrder, AbandoningTheSecondIssueLeavesTheOrderOpenAndTheNoticeNamesTheFirst)
{
    const int a = Goods();
    const int b = Goods(QStringLiteral("Drugi"));
    Receipt(w1, QStringLiteral("2017-05-01 10:00"), a, QStringLiteral("10"), QStringLiteral("2.00"));
    Receipt(w2, QStringLiteral("2017-05-01 10:00"), b, QStringLiteral("10"), QStringLiteral("2.00"));
    const int o = order();
    line(o, a, w1, QStringLiteral("1"));
    line(o, b, w2, QStringLiteral("1"));
    TDokumentZOForm* f = openForRealisation(o, {QStringLiteral("1"), QStringLiteral("1")});
    ASSERT_NE(f, nullptr);
    // Stays 0 if the first step does not run, which the ASSERT below turns into a clear failure.
    int first = 0;
    onIssueWindows({[&](TDokumentWZForm& W) {
                        first = W.DocumentId;
                        save(W);
                    },
                    [&](TDokumentWZForm& W) { abandon(W); }});
    f->actRealizuj->trigger();
    ASSERT_GT(first, 0);
    // Each issue stands by itself: giving up the second does not undo the first, whose link and
    // quantity remain.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_ZO WHERE X_ZO = :Z"), {o}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO WHERE ID = :Z AND NOT B_ZREALIZOWANE"), {o}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT CAST(ILOSCDOREALIZACJI AS integer) FROM ZO_X_TOWAR WHERE X_ZO = :Z "
                                   "AND X_TOWAR = :T"),
                    {o, b}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO_ALARM WHERE X_ZO = :Z AND TYP = 11 AND X_WZ = :W"), {o, first}),
              1);
}

TEST_F(InternalOrder, WhenEverythingWasIssuedTheUserIsToldAndTheNoticeNamesNoIssue)
{
    const int a = Goods();
    Receipt(w1, QStringLiteral("2017-05-01 10:00"), a, QStringLiteral("10"), QStringLiteral("2.00"));
    const int o = order();
    line(o, a, w1, QStringLiteral("2"));
    // Issued before, by an issue linked to the order.
    issuedBefore(o, a, QStringLiteral("2"));
    Settle();
    TDokumentZOForm* f = openForRealisation(o, {QStringLiteral("2")});
    ASSERT_NE(f, nullptr);
    // Drops the messages from opening the order, so the count below covers the realisation alone.
    recorder().clear();
    f->actRealizuj->trigger();
    ASSERT_EQ(recorder().count(DialogKind::Info), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Towar do tego zamówienia został już wydany."));
    // Still the one link written by issuedBefore, so the realisation added no issue of its own.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_ZO WHERE X_ZO = :Z"), {o}), 1);
    // The order is marked as realised although this run made no issue: the earlier issue of 2
    // covers the ordered 2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO WHERE ID = :Z AND B_ZREALIZOWANE"), {o}), 1);
    // Both names are BIURO-1 because this test runs under the sender's name. That also lets the
    // poll below find the notice without a change of name.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO_ALARM WHERE X_ZO = :Z AND TYP = 11 AND X_WZ = 0 "
                                   "AND HOST = 'BIURO-1' AND HOST_SRC = 'BIURO-1'"),
                    {o}),
              1);
    // Realised: the linked issue is offered instead of the realisation.
    EXPECT_FALSE(f->actRealizuj->isVisible());
    EXPECT_TRUE(f->actWZ->isVisible());
    EXPECT_FALSE(f->actWZ->text().isEmpty());
    EXPECT_TRUE(f->edtZrealizowane->isChecked());

    // The sender's poll: Yes on a notice without an issue opens the issues
    // list, not an empty new issue.
    kel::test::RecordingOpener opener;
    // Goes null when the window is deleted, so the check at the end proves that the list was both
    // created and still alive.
    QPointer<TBaseForm> list;
    // Stands in for the issues list under the name the poll looks it up by, so the test sees the
    // list being opened without needing the real one.
    TScopedWindow stub(QStringLiteral("ShowListWydaniaZewnetrzneFloatForm"),
                       TListWindowFactory([&](const TListWindowInputs& In) {
                           list = new TBaseForm(In.Owner);
                           return TWindow(list);
                       }));
    ASSERT_TRUE(stub.registered());
    auto main = std::make_unique<TMirtMainFloatForm>();
    main->findChild<QTimer*>(QStringLiteral("tmrZO"))->stop();
    recorder().answer(ModalResult::Yes);
    main->tmrZOTimer();
    main->findChild<QTimer*>(QStringLiteral("tmrZO"))->stop();
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("REALIZACJA ZAMÓWIENIA"));
    // No document was asked for, so the 0 in X_WZ was not taken for the id of an issue to open.
    EXPECT_TRUE(opener.requests.empty());
    ASSERT_TRUE(list);
    delete list.data();
}

// The order's state goes with each issue: while the issue is open, other
// workstations (and the order, should the program stop now) see the order
// as it was, and abandoning the issue leaves it so.
TEST_F(InternalOrder, AnAbandonedIssueLeavesTheOrderAsItWas)
{
    const int a = Goods(QStringLiteral("Piła"));
    Receipt(w1, QStringLiteral("2017-05-01 10:00"), a, QStringLiteral("10"), QStringLiteral("2.00"));
    const int o = order();
    line(o, a, w1, QStringLiteral("5"));
    // Realised in part before: 2 issued, the order following its issues.
    exec(*c, QStringLiteral("UPDATE ZO SET B_DOREALIZACJI = true WHERE ID = :Z"), {o});
    issuedBefore(o, a, QStringLiteral("2"));
    Settle();
    // Tracked, not realised, 3 still open, 3 entered to issue.
    const QString asItWas = QStringLiteral("true|false|3.000|3.000");
    TDokumentZOForm* f = openForRealisation(o, {QStringLiteral("3")});
    ASSERT_NE(f, nullptr);
    QString whileOpen;
    onIssueWindows({[&](TDokumentWZForm& W) {
        EXPECT_EQ(issueQuantities(W), QStringList{QStringLiteral("3.000")});
        // Read before the issue is given up. Anything the open issue had already committed on the
        // order would show here.
        whileOpen = orderState(o);
        abandon(W);
    }});
    f->actRealizuj->trigger();
    EXPECT_EQ(whileOpen, asItWas);
    EXPECT_EQ(orderState(o), asItWas);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_ZO WHERE X_ZO = :Z"), {o}), 1);
}

// Two workstations realise one order: while the first one's issue is open
// the order is held, so the second makes no issue and its window of the
// order is told so at once; once the first issue is saved with everything
// ordered, the second finds nothing left to issue.
TEST_F(InternalOrder, AnotherWorkstationNeverRealisesTheOrderASecondTime)
{
    const int a = Goods(QStringLiteral("Wiertło"));
    Receipt(w1, QStringLiteral("2017-05-01 10:00"), a, QStringLiteral("10"), QStringLiteral("2.00"));
    const int o = order();
    line(o, a, w1, QStringLiteral("3"));
    TDokumentZOForm* f = openForRealisation(o, {QStringLiteral("3")});
    ASSERT_NE(f, nullptr);

    // The other workstation's run, on connections of its own.
    auto otherMain = kel::test::openCompany();
    // Built before the first issue exists and used twice, during that issue and after it. The
    // second use must read the order afresh, or it would not see what was issued meanwhile.
    kel::warehouse::TInternalOrderRealisation other(*otherMain, o);
    // Gives the outcome as text so that one comparison tells the three cases apart: refused with a
    // message, stopped by the database after waiting for a lock, or an issue made. The transaction
    // is not committed here, so a try leaves no issue behind.
    auto otherIssue = [&]() -> QString {
        auto tx = kel::test::openCompany();
        kel::db::TransactionGuard guard(*tx);
        // An issue that waited for the first one's rows instead of being
        // refused fails here rather than hanging the test.
        exec(*tx, QStringLiteral("SELECT set_config('lock_timeout', '3s', true)"));
        try {
            other.MakeIssue(*tx, w1);
        } catch (const kel::KelException& e) {
            return e.message();
        } catch (const kel::db::DbError& e) {
            return QStringLiteral("waited: ") + e.message();
        }
        return QStringLiteral("an issue was made");
    };
    QString whileOpen;
    bool secondWindowStayedShown = false;
    QString secondWindowTold;
    onIssueWindows({[&](TDokumentWZForm& W) {
        // Runs while the first issue window is open and its transaction unfinished, which is the
        // moment when the order must be held.
        whileOpen = otherIssue();
        TDokumentZOForm* second = open(o);
        if (second) {
            showActive(second);
            recorder().clear();
            // Told before anything else is asked or waited for.
            second->btnModyfikuj->trigger();
            // Still in view mode means that the modification was refused, not just warned about.
            secondWindowStayedShown = second->ViewMode;
            // All messages are joined with a bar, and those of another kind get a prefix. The
            // comparison below thus fails on a second message or a wrong kind as well as on a
            // wrong text.
            for (const auto& m : recorder().messages())
                secondWindowTold += (secondWindowTold.isEmpty() ? QString() : QStringLiteral("|")) +
                                    (m.kind() == DialogKind::Info ? QString() : QStringLiteral("not info: ")) + m.text();
            recorder().clear();
            second->CloseMode = 1;
            // The second window is closed before the first issue is saved, so it plays no part in
            // what follows.
            second->close();
            kel::test::processEvents(5);
        }
        save(W);
    }});
    f->actRealizuj->trigger();
    EXPECT_EQ(whileOpen, kel::warehouse::TInternalOrderRealisation::HeldElsewhereText());
    EXPECT_TRUE(secondWindowStayedShown);
    EXPECT_EQ(secondWindowTold, kel::warehouse::TInternalOrderRealisation::HeldElsewhereText());
    // With the first issue saved, the refusal changes: the order is no longer held, but nothing is
    // left to issue.
    EXPECT_EQ(otherIssue(), kel::warehouse::TInternalOrderRealisation::AllIssuedText());

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_ZO WHERE X_ZO = :Z"), {o}), 1);
    // The sum over the linked issues shows that the ordered 3 left the stock once and not twice.
    EXPECT_EQ(count(QStringLiteral("SELECT CAST(SUM(L.ILOSC) AS integer) FROM WZ_X_ZO X "
                                   "JOIN WZ_X_TOWAR L ON L.X_WZ = X.X_WZ WHERE X.X_ZO = :Z"),
                    {o}),
              3);
    // Committed with the issue: realised, nothing open, nothing left to issue.
    EXPECT_EQ(orderState(o), QStringLiteral("true|true|0.000|0.000"));
}

TEST_F(InternalOrder, UnderDeliveryChoiceAShortageInTheLinesOwnWarehouseIsShownAndCancelStops)
{
    // Switches to the method in which a shortage is shown in its own window, in place of the
    // quantity being cut down to the stock.
    SetMethod(true);
    const int a = Goods(QStringLiteral("Brakujący"));
    Receipt(w1, QStringLiteral("2017-05-01 10:00"), a, QStringLiteral("4"), QStringLiteral("2.00"));
    Receipt(w2, QStringLiteral("2017-05-01 10:00"), a, QStringLiteral("40"), QStringLiteral("2.00"));
    const int o = order();
    line(o, a, w1, QStringLiteral("10"));
    TDokumentZOForm* f = openForRealisation(o, {QStringLiteral("10")});
    ASSERT_NE(f, nullptr);
    QList<TShortageRow> listed;
    // Takes the place of showing the shortage window: it copies the listed rows and answers Cancel
    // at once.
    TStockShortage::SetModalRunner([&](TEditBrakTowaruForm& D) {
        for (int r = 0; r < D.RowCount(); ++r)
            listed << D.Row(r);
        return int(mrCancel);
    });
    f->actRealizuj->trigger();
    // The runner is static and the lambda refers to locals of this test, so it is removed before
    // the first ASSERT could leave the function.
    TStockShortage::SetModalRunner(nullptr);
    ASSERT_EQ(listed.size(), 1);
    // Asked for 10 with 4 in w1, so 6 are missing. The 40 in w2 do not count, as the line names
    // w1.
    EXPECT_EQ(listed[0].Missing, kel::Decimal(6));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_ZO WHERE X_ZO = :Z"), {o}), 0);
    // Cancelling the shortage sends no notice at all, whereas an abandoned issue window sends one
    // with X_WZ 0.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO_ALARM WHERE X_ZO = :Z"), {o}), 0);
    // The flag may be null on an order made by order(), so null counts as not following.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO WHERE ID = :Z AND NOT COALESCE(B_DOREALIZACJI, false) "
                                   "AND NOT B_ZREALIZOWANE"),
                    {o}),
              1);
}

TEST_F(InternalOrder, TheWindowLooksTidy)
{
    const int a = Goods(QStringLiteral("Wkrętarka akumulatorowa „Żubr”"), QStringLiteral("WK-18"));
    const int b = Goods(QStringLiteral("Łańcuch do piły"), QStringLiteral("ŁP-3"));
    const int o = order();
    line(o, a, w1, QStringLiteral("3"));
    line(o, b, w2, QStringLiteral("12.5"));
    // The open quantities are set directly: 1 on the first line and 0 on the second, so that one
    // line gets the colour and the other does not.
    exec(*c, QStringLiteral("UPDATE ZO_X_TOWAR SET ILOSCDOREALIZACJI = 1 WHERE X_ZO = :Z AND X_TOWAR = :T"), {o, a});
    exec(*c, QStringLiteral("UPDATE ZO_X_TOWAR SET ILOSCDOREALIZACJI = 0 WHERE X_ZO = :Z AND X_TOWAR = :T"), {o, b});
    TDokumentZOForm* f = open(o);
    ASSERT_NE(f, nullptr);
    showActive(f);
    // Open lines of an existing order in red.
    EXPECT_EQ(f->LinesModel->data(f->LinesModel->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // With nothing open the model gives no colour at all, and the view falls back to its default.
    EXPECT_FALSE(f->LinesModel->data(f->LinesModel->index(1, 1), Qt::ForegroundRole).isValid());
    // The stored 12.5 is shown with a decimal comma and three decimals.
    EXPECT_EQ(f->LinesModel->data(f->LinesModel->index(1, 3), Qt::DisplayRole).toString(), QStringLiteral("12,500"));
    f->btnModyfikuj->trigger();
    // Lets the window finish its layout and painting after the change of mode, before its picture
    // is taken.
    kel::test::processEvents(20);
    EXPECT_FALSE(kel::test::grabToPng(f, QStringLiteral("internal_order_window")).isEmpty());
}

} // namespace

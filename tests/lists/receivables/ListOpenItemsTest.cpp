// The receivables and payables list windows over the open items of a few
// customers of their own: the offset switch and its right, the totals
// label, the actions and their rights, what opening a row's document asks
// the opener for, what settling hands to the settlement windows, the
// delete of a hand-entered item, the customer groups and a look.
#include "lists/receivables/ListOpenItems.h"
#include "lists/receivables/ReceivablesListWindows.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "platform/db/SqlText.h"
#include "tests/lists/receivables/OpenItemsFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TestUser.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using kel::openitems::TSide;
using kel::test::exec;
using kel::test::recorder;
using kel::test::value;

namespace {

constexpr int kUser = 948;

// What the settlement windows and editors were asked to open.
struct Launch {
    QString name;
    int id = 0;
    QVariantMap values;
};

// Alfa has receivables of 1200, 50 and 80 and a payable of 300; Beta has a receivable of 40 and a
// payable of 90. The expected totals below are worked out from these amounts. Both customers
// belong to a group made for the case, and lists are narrowed to it. Windows a list would open are
// replaced by recorders that fill launches.
class ListOpenItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        kel::test::dataModule();
        recorder().clear();
        c = DM->MirtConnection;
        kel::test::ensureUser(*c, kUser, QStringLiteral("test_naleznosci"), QStringLiteral("Jan"), QStringLiteral("Test"));
        CurrentUserId = kUser;
        setRights({331, 332, 333, 334, 335, 351, 352, 353, 354, 355, 306});
        // Both remembered offset switches start off, so a list opens without the other side's
        // extra rows unless a case asks for them.
        WriteSettingBool(QStringLiteral("NALKO"), false);
        WriteSettingBool(QStringLiteral("ZOBKO"), false);
        f.emplace(*c);
        alfa = f->customer(QStringLiteral("Alfa okno"));
        beta = f->customer(QStringLiteral("Beta okno"), QStringLiteral("Łódź"));
        group = kel::test::insertId(*c, QStringLiteral("INSERT INTO GRUPAFIRM (NAZWA) VALUES ('Okno należności')"));
        for (int id : {alfa, beta})
            exec(*c, QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:F, :G)"), {id, group});

        fs = f->invoice(alfa, QStringLiteral("7/2041"));
        // The second argument is the kind of document and the third its id; hand-entered items
        // have 0 for both. The last argument decides whether the item is overdue: handItem, with
        // 2, is the one that the overdue filter hides.
        fsItem = f->receivable(alfa, 3, fs, QStringLiteral("FV 7/2041"), QStringLiteral("1200"), -10);
        // The correction is made on invoice fs, which is what places its row right under that
        // invoice's row in the list.
        kfsItem = f->receivable(alfa, 5, f->correction(alfa, fs, QStringLiteral("K7/2041")), QStringLiteral("KFS 7/2041"),
                                QStringLiteral("50"), -5);
        kp = f->cashReceipt(alfa, true);
        kpItem = f->payable(alfa, 7, kp, QStringLiteral("KP/1"), QStringLiteral("300"), -3);
        handItem = f->receivable(alfa, 0, 0, QStringLiteral("Ręczna 1"), QStringLiteral("80"), 2);
        fzItem = f->payable(beta, 4, f->purchase(beta, QStringLiteral("FZ-9")), QStringLiteral("FZ-9"), QStringLiteral("90"), -1);
        betaItem = f->receivable(beta, 0, 0, QStringLiteral("Ręczna 2"), QStringLiteral("40"), -1);

        // Each launcher name gets a handler that notes the request and returns an empty TWindow,
        // so no real window opens. The handlers capture this, so TearDown has to remove them
        // before the fixture goes.
        for (const char* name : {"ShowSelectNaleznosciForm", "ShowSelectZobowiazaniaForm", "ShowEditNaleznoscForm",
                                 "ShowEditZobowiazanieForm",
                                 "ShowEditUwagiNaleznoscForm", "ShowEditUwagiZobowiazanieForm",
                                 "ShowEditRozliczFormNaleznosc", "ShowEditRozliczFormZobowiazanie"})
            RegisterEditorWindow(QString::fromLatin1(name), [this](const TEditorInputs& In) {
                launches.push_back({In.Launcher, In.Id, In.Values});
                return TWindow();
            });
        for (const char* name : {"ShowListRozliczeniaNaleznosciForm", "ShowListRozliczeniaZobowiazaniaForm"})
            RegisterListWindow(QString::fromLatin1(name), [this](const TListWindowInputs& In) {
                launches.push_back({In.Launcher, 0, In.Values});
                return TWindow();
            });
        // Form launchers have a registry of their own and pass an id but no values here. Capturing
        // the pointer name is fine beyond the loop, because it points to a string literal.
        for (const char* name : {"ShowEditNotaOdsetkowaForm"})
            RegisterFormLauncher(QString::fromLatin1(name), [this, name](const TLaunchArgs& a) {
                launches.push_back({QString::fromLatin1(name), a.Id, {}});
            });
    }

    void TearDown() override
    {
        for (const char* name : {"ShowSelectNaleznosciForm", "ShowSelectZobowiazaniaForm", "ShowEditNaleznoscForm",
                                 "ShowEditZobowiazanieForm",
                                 "ShowEditUwagiNaleznoscForm", "ShowEditUwagiZobowiazanieForm",
                                 "ShowListRozliczeniaNaleznosciForm", "ShowListRozliczeniaZobowiazaniaForm",
                                 "ShowEditRozliczFormNaleznosc", "ShowEditRozliczFormZobowiazanie"})
            UnregisterWindow(QString::fromLatin1(name));
        // Registering an empty function takes the place of the handler that captured this.
        for (const char* name : {"ShowEditNotaOdsetkowaForm"})
            RegisterFormLauncher(QString::fromLatin1(name), {});
        // The memberships go before the group they refer to, and both before f is released.
        exec(*c, QStringLiteral("DELETE FROM FIRMA_X_GRUPAFIRM WHERE X_GRUPAFIRM = :G"), {group});
        exec(*c, QStringLiteral("DELETE FROM GRUPAFIRM WHERE ID = :G"), {group});
        f.reset();
        // The rights rows are deleted first and LoadPrawaUzytkownika runs after that, while
        // CurrentUserId still names the test user.
        exec(*c, QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        LoadPrawaUzytkownika();
        CurrentUserId = -1;
    }

    void setRights(const QList<int>& Rights) { kel::test::setUserRights(*c, kUser, Rights); }

    // Narrowed to the case's own group, so rows and totals do not depend on other customers in the
    // database.
    template <class List>
    std::unique_ptr<List> show()
    {
        return kel::test::showOnGroup<List>(group);
    }

    // The totals label once the server's sums are in (they come on a
    // session of their own while the rows are read).
    static QString totals(TOpenItemsListForm& List)
    {
        // The sums arrive through the event loop, so it is run in slices of up to 10 ms until they
        // are in. After 10 seconds the wait ends with a failed expectation and the label is
        // returned as it stands.
        QElapsedTimer waited;
        waited.start();
        while (List.TotalsPending() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(List.TotalsPending());
        return List.LabelSuma->text();
    }

    // The id alone is not enough, as receivables and payables are numbered in separate tables.
    // NalZobTyp is relative to the list: 0 is the list's own side and 1 the other one. So kpItem,
    // a payable, is 1 in the receivables list, while fzItem is 0 in the payables list.
    void select(TOpenItemsListForm& List, int Id, int NalZobTyp)
    {
        const int row = List.FindRow(Id, NalZobTyp);
        ASSERT_GE(row, 0) << Id;
        List.GridListaViewTable->setCurrentIndex(List.QList->index(row, List.QList->fieldIndex(QStringLiteral("dokument"))));
        // ClearAndSelect drops whatever several rows were chosen before, so the one-row actions
        // apply again.
        List.GridListaViewTable->selectionModel()->select(List.QList->index(row, 0),
                                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        List.UpdateActions();
    }

    kel::db::Connection* c = nullptr;
    // Optional because it is built on the connection, which SetUp obtains first.
    std::optional<kel::test::OpenItemsFixture> f;
    int alfa = 0, beta = 0, group = 0, fs = 0, kp = 0;
    int fsItem = 0, kfsItem = 0, kpItem = 0, handItem = 0, fzItem = 0, betaItem = 0;
    std::vector<Launch> launches;
};

TEST_F(ListOpenItems, TheOffsetSwitchNeedsTheOtherListsRightWhateverWasRemembered)
{
    struct Case {
        bool receivables;
        bool otherRight;
        bool remembered;
        bool checked;
        bool enabled;
    };
    // The switch comes up checked only when it was remembered on and the user holds the other
    // list's right: 351 for the receivables list, 331 for the payables list. In the third case it
    // was remembered on but 351 is missing, so it is off and disabled. In the second the right is
    // there but it was remembered off, so it is off and can be used.
    const Case cases[] = {
        {true, true, true, true, true},    {true, true, false, false, true},  {true, false, true, false, false},
        {false, true, true, true, true},   {false, false, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.receivables << k.otherRight << k.remembered);
        // The other list's right is taken out and put back only when the case grants it. For
        // receivables without it, {331, 351, 306} becomes {331, 306}.
        QList<int> rights{331, 351, 306};
        rights.removeAll(k.receivables ? 351 : 331);
        if (k.otherRight)
            rights << (k.receivables ? 351 : 331);
        setRights(rights);
        // Written before the list is made, since the window takes up the remembered state as it
        // opens.
        WriteSettingBool(k.receivables ? QStringLiteral("NALKO") : QStringLiteral("ZOBKO"), k.remembered);
        std::unique_ptr<TOpenItemsListForm> list;
        if (k.receivables)
            list = show<TListNaleznosciFloatForm>();
        else
            list = show<TListZobowiazaniaFloatForm>();
        EXPECT_EQ(list->chkKompensaty->isChecked(), k.checked);
        EXPECT_EQ(list->chkKompensaty->isEnabled(), k.enabled);
        EXPECT_EQ(list->chkOtherOverdue->isEnabled(), k.checked);
        // The query parameter follows the state in effect, so a remembered switch without the
        // right brings no rows of the other side.
        EXPECT_EQ(list->Param(QStringLiteral("KOMPENSATA")).toBool(), k.checked);
    }
}

TEST_F(ListOpenItems, TheSwitchReopensTheListRemembersItselfAndTheTotalsFollow)
{
    auto list = show<TListNaleznosciFloatForm>();
    // The label is written with the locale's decimal point, so the expected amounts are turned the
    // same way: 1070.00 becomes 1070,00 where the point is a comma.
    const QChar point = QLocale().decimalPoint().at(0);
    const auto money = [&](const char* s) { return QString::fromLatin1(s).replace(QLatin1Char('.'), point); };
    // 1200 + 50 - 300 + 80 + 40; the purchase invoice of Beta only with the switch.
    EXPECT_EQ(totals(*list), QStringLiteral("razem %1 zł; ").arg(money("1070.00")));
    // Beta's payable is absent until the switch is on, while Alfa's payable from the cash receipt
    // already counts with it off.
    EXPECT_LT(list->FindRow(fzItem, 1), 0);
    list->chkKompensaty->setChecked(true);
    EXPECT_TRUE(ReadSettingBool(QStringLiteral("NALKO"), false));
    EXPECT_TRUE(list->chkOtherOverdue->isEnabled());
    EXPECT_GE(list->FindRow(fzItem, 1), 0);
    // Beta's 90 now counts against the receivables: 1070 - 90 = 980.
    EXPECT_EQ(totals(*list), QStringLiteral("razem %1 zł; ").arg(money("980.00")));
    // The label is what the list's query wrapped for totals gives.
    QVariantMap params;
    // The parameters are copied from the open list by the names its SQL uses, so the sums read
    // here are under the same conditions as the label.
    for (const QString& name : kel::db::parseParameters(list->ListSql()).names)
        params.insert(name, list->Param(name));
    EXPECT_EQ(list->LabelSuma->text(),
              kel::openitems::TotalsText(kel::openitems::ReadTotals(*c, TSide::Receivables, params), point));
    // The hand-entered 80 is not yet overdue, so it leaves the list.
    list->chkOwnOverdue->setChecked(true);
    EXPECT_LT(list->FindRow(handItem, 0), 0);
    // Updating the actions must also work on a closed list, which has no current row to go by.
    list->CloseList();
    list->UpdateActions();
}

TEST_F(ListOpenItems, ActionsFollowTheRowAndTheRights)
{
    setRights({331, 332, 333, 334, 335, 351, 306});
    auto list = show<TListNaleznosciFloatForm>();
    select(*list, handItem, 0);
    EXPECT_TRUE(list->actUsun->isEnabled());
    EXPECT_TRUE(list->actUsun->isVisible());
    EXPECT_TRUE(list->actNowaNaPodstawie->isEnabled());
    EXPECT_TRUE(list->actZalacznik->isVisible());
    EXPECT_TRUE(list->actUwagiNaleznosc->isVisible());
    EXPECT_FALSE(list->actUwagiZobowiazanie->isVisible());
    select(*list, fsItem, 0);
    // An item generated from a document can neither be deleted here nor serve as the base of a new
    // one; both are kept for hand-entered rows.
    EXPECT_FALSE(list->actUsun->isEnabled());
    EXPECT_FALSE(list->actUsun->isVisible());
    EXPECT_FALSE(list->actNowaNaPodstawie->isEnabled());
    EXPECT_TRUE(list->actRozlicz->isEnabled());
    // A payable shown in the receivables list gets the payable's remarks action and wording, so
    // the actions go by the row's side and not by the list's.
    select(*list, kpItem, 1);
    EXPECT_TRUE(list->actUwagiZobowiazanie->isVisible());
    EXPECT_FALSE(list->actUwagiNaleznosc->isVisible());
    EXPECT_EQ(list->actNowaNaPodstawie->text(), QStringLiteral("Nowe zobowiązanie na podstawie tego dokumentu"));

    // Several rows: one-row actions go, the group settle stays.
    list->GridListaViewTable->selectAll();
    list->UpdateActions();
    EXPECT_FALSE(list->actRozlicz->isEnabled());
    EXPECT_FALSE(list->actOtworzDokument->isEnabled());
    EXPECT_TRUE(list->actRozliczGrupowo->isEnabled());

    // Without the rights the actions are gone and do nothing.
    setRights({331});
    auto bare = show<TListNaleznosciFloatForm>();
    select(*bare, handItem, 0);
    for (QAction* a : {bare->actRozlicz, bare->actRozliczGrupowo, bare->actOtworzDokument, bare->actUsun, bare->actDodaj,
                       bare->actDrukuj, bare->actExport, bare->actUwagiNaleznosc})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // With the rights, these two would have opened the settlement window and the receivable's
    // editor for this row. Both launchers are recorded, so an empty launches proves that neither
    // ran.
    bare->actRozlicz->trigger();
    bare->actOtworzDokument->trigger();
    EXPECT_TRUE(launches.empty());
}

TEST_F(ListOpenItems, OpeningARowsDocumentDependsOnItsKind)
{
    // The pro forma, the advance invoice and the receipt share kind 3 with an ordinary invoice.
    // What tells them apart is the flags on the FS row, set through the extra SQL.
    const int proforma = f->invoice(alfa, QStringLiteral("8/2041"), QStringLiteral("B_PROFORMA = TRUE"));
    const int proformaItem = f->receivable(alfa, 3, proforma, QStringLiteral("PF 8/2041"), QStringLiteral("5"), -1);
    const int advance = f->invoice(alfa, QStringLiteral("9/2041"), QStringLiteral("B_ZALICZKA = TRUE"));
    const int advanceItem = f->receivable(alfa, 3, advance, QStringLiteral("FZAL 9/2041"), QStringLiteral("5"), -1);
    const int receipt = f->invoice(alfa, QStringLiteral("P/10"), QStringLiteral("B_FS = FALSE, B_PF = TRUE"));
    const int receiptItem = f->receivable(alfa, 3, receipt, QStringLiteral("PAR 10"), QStringLiteral("5"), -1);
    // The document id 77 is just a marker: it is expected back unchanged as the id handed to the
    // interest note's launcher.
    const int noteItem = f->receivable(alfa, 16, 77, QStringLiteral("NO 1"), QStringLiteral("5"), -1);
    exec(*c, QStringLiteral("INSERT INTO NOTA (X_NALEZNOSC, DATA) VALUES (:N, '2041-04-02')"), {noteItem});
    // The fixture did not keep the correction's own id, so it is read back from the item that
    // points to it.
    const int kfsDoc = value(*c, QStringLiteral("SELECT X_DOKUMENT FROM NALEZNOSC WHERE ID = :ID"), {kfsItem}).toInt();

    auto list = show<TListNaleznosciFloatForm>();
    struct Case {
        const char* name;
        int item;
        int side;
        int windowType;  // 0: no document window
        QVariantList params;
        int document;
        const char* launcher;
    };
    const Case cases[] = {
        {"invoice", fsItem, 0, 3, {}, fs, nullptr},
        {"pro forma", proformaItem, 0, 3, {36}, proforma, nullptr},
        {"advance invoice", advanceItem, 0, 3, {37}, advance, nullptr},
        {"receipt", receiptItem, 0, 26, {}, receipt, nullptr},
        {"correction", kfsItem, 0, 5, {}, kfsDoc, nullptr},
        {"cash receipt", kpItem, 1, 7, {}, kp, nullptr},
        {"hand-entered", handItem, 0, 0, {}, 0, "ShowEditNaleznoscForm"},
        {"interest note", noteItem, 0, 0, {}, 0, "ShowEditNotaOdsetkowaForm"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new opener for each case starts with no requests, so the count of one below belongs to
        // this row alone.
        kel::test::RecordingOpener opener;
        launches.clear();
        select(*list, k.item, k.side);
        list->OpenOriginal();
        // A row goes one way or the other: a window type leads to a single request to the document
        // opener and no launch, a type of 0 to a single launch and no request.
        if (k.windowType != 0) {
            ASSERT_EQ(opener.requests.size(), 1u);
            EXPECT_EQ(opener.requests[0].WindowType, k.windowType);
            EXPECT_EQ(opener.requests[0].DocumentId, k.document);
            EXPECT_EQ(opener.requests[0].Params, k.params);
            // The document is opened modal, on a connection of its own and inside a transaction,
            // and as an existing document rather than a new one.
            EXPECT_TRUE(opener.requests[0].Modal);
            EXPECT_TRUE(opener.requests[0].OwnsConnection);
            EXPECT_TRUE(opener.requests[0].InTransaction);
            EXPECT_FALSE(opener.requests[0].NewDocument);
            EXPECT_TRUE(launches.empty());
        } else {
            EXPECT_TRUE(opener.requests.empty());
            ASSERT_EQ(launches.size(), 1u);
            EXPECT_EQ(launches[0].name, QString::fromLatin1(k.launcher));
        }
        // The list comes back on the row.
        EXPECT_EQ(list->CurrentId(), k.item);
    }
    EXPECT_EQ(launches.back().id, 77);

    // The payables list: an invoice's receivable opens the plain invoice
    // window, the hand-entered one the receivable's editor.
    // Alfa's receivables are offered only while Alfa has a payable open.
    f->payable(alfa, 4, f->purchase(alfa, QStringLiteral("FZ-10")), QStringLiteral("FZ-10"), QStringLiteral("15"), -1);
    auto payables = show<TListZobowiazaniaFloatForm>();
    // Receivables appear in the payables list only with the offset switch on, and there they are
    // the other side, hence the 1 in the selections below.
    payables->chkKompensaty->setChecked(true);
    {
        kel::test::RecordingOpener opener;
        select(*payables, proformaItem, 1);
        payables->OpenOriginal();
        ASSERT_EQ(opener.requests.size(), 1u);
        EXPECT_EQ(opener.requests[0].WindowType, 3);
        EXPECT_EQ(opener.requests[0].Params, QVariantList());
        launches.clear();
        select(*payables, handItem, 1);
        payables->OpenOriginal();
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].name, QStringLiteral("ShowEditNaleznoscForm"));
    }
}

// The settlement window is chosen by the side of the row. In the receivables list fsItem goes to
// the receivable's window and kpItem, a payable, to the payable's.
TEST_F(ListOpenItems, SettlingHandsTheRowsToTheSettlementWindows)
{
    auto list = show<TListNaleznosciFloatForm>();
    select(*list, fsItem, 0);
    list->SettleItem();
    select(*list, kpItem, 1);
    list->SettleItem();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].name, QStringLiteral("ShowEditRozliczFormNaleznosc"));
    EXPECT_EQ(launches[0].id, fsItem);
    EXPECT_EQ(launches[1].name, QStringLiteral("ShowEditRozliczFormZobowiazanie"));
    EXPECT_EQ(launches[1].id, kpItem);
    EXPECT_EQ(list->CurrentId(), kpItem);

    // The group: every selected row's id, the focused row's customer.
    launches.clear();
    select(*list, fsItem, 0);
    auto* s = list->GridListaViewTable->selectionModel();
    // Select without Clear adds the second row and leaves the current one on fsItem, so the
    // customer handed over is still taken from that row.
    s->select(list->QList->index(list->FindRow(handItem, 0), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->SettleGroup();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].name, QStringLiteral("ShowSelectNaleznosciForm"));
    EXPECT_EQ(launches[0].values.value(QStringLiteral("CustomerId")).toInt(), alfa);
    EXPECT_EQ(launches[0].values.value(QStringLiteral("Name")).toString(), QStringLiteral("Alfa okno"));
    TIntegerDynArray ids = launches[0].values.value(QStringLiteral("IDS")).value<TIntegerDynArray>();
    // Both arrays are sorted, because the order in which the selected ids are handed over is not
    // part of the check.
    std::sort(ids.begin(), ids.end());
    TIntegerDynArray expected{fsItem, handItem};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);

    auto payables = show<TListZobowiazaniaFloatForm>();
    launches.clear();
    // In its own list the payable is side 0. With just this row selected, the group settlement
    // gets an array of one id.
    select(*payables, fzItem, 0);
    payables->SettleItem();
    payables->SettleGroup();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].name, QStringLiteral("ShowEditRozliczFormZobowiazanie"));
    EXPECT_EQ(launches[1].name, QStringLiteral("ShowSelectZobowiazaniaForm"));
    EXPECT_EQ(launches[1].values.value(QStringLiteral("CustomerId")).toInt(), beta);
    EXPECT_EQ(launches[1].values.value(QStringLiteral("IDS")).value<TIntegerDynArray>(), TIntegerDynArray{fzItem});

    // The settlement history of the row's own item.
    launches.clear();
    // The row is a payable inside the receivables list, so the history asked for is that of
    // payables, with the id passed as PayableId.
    select(*list, kpItem, 1);
    list->ShowHistory();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].name, QStringLiteral("ShowListRozliczeniaZobowiazaniaForm"));
    EXPECT_EQ(launches[0].values.value(QStringLiteral("PayableId")).toInt(), kpItem);
}

TEST_F(ListOpenItems, DeletingAHandEnteredItemAsksFirstAndLeavesTheOthers)
{
    // Switched on because the case looks for the audit row the deletion writes.
    AuditLogActive = true;
    auto list = show<TListNaleznosciFloatForm>();
    select(*list, handItem, 0);
    // The answer is prepared before the call. After No the row must still be there, and the same
    // row is then deleted with Yes.
    recorder().answer(kel::ui::ModalResult::No);
    list->DeleteItem();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz usunąć\r\nRęczna 1"));
    EXPECT_GE(list->FindRow(handItem, 0), 0);
    recorder().answer(kel::ui::ModalResult::Yes);
    list->DeleteItem();
    EXPECT_LT(list->FindRow(handItem, 0), 0);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM NALEZNOSC WHERE ID = :ID"), {handItem}).toInt(), 0);
    // The log entry is matched by the item's title and the right 334, and a count of exactly 1
    // shows that the refused attempt left no entry.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :T AND X_PRAWA = 334"),
                    {QStringLiteral("Usunięcie dokumentu \"Ręczna 1\"")})
                  .toInt(),
              1);
    // A generated row is never deleted here, not even when asked directly.
    select(*list, fsItem, 0);
    list->DeleteItem();
    EXPECT_GE(list->FindRow(fsItem, 0), 0);
    // Log rows are not tied to the test customers, so they are removed here by their group.
    exec(*c, QStringLiteral("DELETE FROM KELLOG WHERE GRUPA = 'Dokumenty finansowe'"));
    AuditLogActive = false;
}

TEST_F(ListOpenItems, RowsAreGroupedByCustomerWithRedOtherSideAndIndentedCorrections)
{
    auto list = show<TListNaleznosciFloatForm>();
    // A fixed size keeps the layout the same for the click position and for the picture taken at
    // the end.
    list->setGeometry(0, 40, 790, 460);
    kel::test::processEvents();
    const int fsRow = list->FindRow(fsItem, 0);
    const int kfsRow = list->FindRow(kfsItem, 0);
    const int kpRow = list->FindRow(kpItem, 1);
    EXPECT_EQ(kfsRow, fsRow + 1);
    EXPECT_EQ(list->TitleText(fsRow), QStringLiteral("FV 7/2041"));
    EXPECT_EQ(list->TitleText(kfsRow), QStringLiteral("    KFS 7/2041"));
    // In the receivables list a payable counts against the total, and its amount is red; the
    // invoice's own amount is not.
    EXPECT_TRUE(list->AmountRed(kpRow));
    EXPECT_FALSE(list->AmountRed(fsRow));

    // A double click on Beta's band closes the group and opens nothing.
    const int betaRow = list->FindRow(betaItem, 0);
    QTableView* grid = list->GridListaViewTable;
    kel::test::RecordingOpener opener;
    // Scrolled into view first, because the click position is measured in the viewport and a row
    // outside it could not be hit.
    grid->scrollTo(list->QList->index(betaRow, 1));
    // The band lies at the top of the group's first row, so a point 3 pixels below that row's
    // upper edge falls on the band and not on the row's cells.
    const QPoint band(20, grid->rowViewportPosition(betaRow) + 3);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, band, grid->viewport()->mapToGlobal(band), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the double click directly and returns once it is handled, so the result
    // can be checked on the next line.
    QApplication::sendEvent(grid->viewport(), &dbl);
    EXPECT_TRUE(list->GroupCollapsed(betaRow));
    EXPECT_TRUE(opener.requests.empty());
    EXPECT_TRUE(launches.empty());
    list->ToggleGroup(betaRow);
    EXPECT_FALSE(list->GroupCollapsed(betaRow));

    grid->scrollToTop();
    kel::test::processEvents();
    const QString png = kel::test::grabToPng(list.get(), QStringLiteral("ListNaleznosciFloatForm"));
    EXPECT_FALSE(png.isEmpty());
    EXPECT_TRUE(kel::test::untidyPlaces(list.get()).isEmpty()) << kel::test::untidyPlaces(list.get()).join(u'\n').toStdString();
}

TEST_F(ListOpenItems, OnATransactionTheTotalsAreThoseOfItsOwnRows)
{
    // A list on a connection inside a transaction sees what only that
    // transaction holds: its totals are its rows' sums, not another session's.
    std::unique_ptr<kel::db::Connection> tx = c->clone();
    tx->open();
    kel::db::TransactionGuard guard(*tx);
    // Changes the hand-entered 80 to 1000 inside the transaction only. It is not committed, so
    // other sessions go on reading 80.
    exec(*tx, QStringLiteral("UPDATE NALEZNOSC SET KWOTA = 1000 WHERE ID = :I"), {handItem});
    auto list = std::make_unique<TListNaleznosciFloatForm>(nullptr, lmBrowse, 0, tx.get());
    list->show();
    kel::test::processEvents();
    // The list was made directly on the transaction's connection, so the group has to be chosen
    // here for its rows to be those of the case.
    list->cbGrupa->setCurrentIndex(list->cbGrupa->findData(group));
    kel::test::processEvents();
    const QChar point = QLocale().decimalPoint().at(0);
    // Nothing is pending, because the sums were not sent to another session, which could not see
    // the 1000.
    EXPECT_FALSE(list->TotalsPending());
    // 1200 + 50 - 300 + 1000 + 40.
    EXPECT_EQ(list->LabelSuma->text(), QStringLiteral("razem 1990%1%2 zł; ").arg(point).arg(QStringLiteral("00")));
    list.reset();
    // A list on the ordinary connection still adds the committed 80: 1200 + 50 - 300 + 80 + 40 =
    // 1070. The transaction is still open at this point.
    auto committed = show<TListNaleznosciFloatForm>();
    EXPECT_EQ(totals(*committed), QStringLiteral("razem 1070%1%2 zł; ").arg(point).arg(QStringLiteral("00")));
}

TEST_F(ListOpenItems, EachCustomersRowsStayTogetherWhateverTheOrder)
{
    // A second customer of Alfa's name with an invoice: by name and kind
    // alone its invoice would sit between Alfa's.
    const int alfa2 = f->customer(QStringLiteral("Alfa okno"));
    exec(*c, QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:F, :G)"), {alfa2, group});
    const int fs2 = f->invoice(alfa2, QStringLiteral("8/2041"));
    f->receivable(alfa2, 3, fs2, QStringLiteral("FV 8/2041"), QStringLiteral("500"), -4);
    f->receivable(alfa2, 0, 0, QStringLiteral("Ręczna 3"), QStringLiteral("60"), 1);

    auto list = show<TListNaleznosciFloatForm>();
    list->chkKompensaty->setChecked(true);
    // Kept for comparison: neither sorting nor a range filter may change it. The check below rules
    // out a label that has no sums yet.
    const QString label = totals(*list);
    EXPECT_NE(label, QStringLiteral("razem "));
    // The customers in row order, one entry per run of rows.
    const auto runs = [&] {
        QList<int> out;
        for (int r = 0; r < list->QList->rowCount(); ++r) {
            const int customer = list->QList->value(r, QStringLiteral("x_firma")).toInt();
            if (out.isEmpty() || out.last() != customer)
                out << customer;
        }
        return out;
    };
    // The amounts are parsed and written with two decimals, so the text form in which the database
    // returns them does not matter.
    const auto amounts = [&](int Customer) {
        QStringList out;
        for (int r = 0; r < list->QList->rowCount(); ++r)
            if (list->QList->value(r, QStringLiteral("x_firma")).toInt() == Customer)
                out << kel::Decimal::parse(list->QList->value(r, QStringLiteral("kwota")).toString())->toString(2);
        return out;
    };
    // The two customers share a name, so the lower id comes first. Their ids are compared here
    // rather than taken for granted.
    const QList<int> alfas = alfa < alfa2 ? QList<int>{alfa, alfa2} : QList<int>{alfa2, alfa};
    EXPECT_EQ(runs(), (QList<int>{alfas[0], alfas[1], beta}));
    EXPECT_EQ(amounts(alfa), (QStringList{QStringLiteral("1200.00"), QStringLiteral("50.00"), QStringLiteral("-300.00"),
                                          QStringLiteral("80.00")}));

    // A column of the rows orders each customer's rows among themselves.
    list->Grid->SortBy(QStringLiteral("kwota"));
    EXPECT_EQ(runs(), (QList<int>{alfas[0], alfas[1], beta}));
    EXPECT_EQ(amounts(alfa), (QStringList{QStringLiteral("-300.00"), QStringLiteral("50.00"), QStringLiteral("80.00"),
                                          QStringLiteral("1200.00")}));
    EXPECT_EQ(amounts(beta), (QStringList{QStringLiteral("-90.00"), QStringLiteral("40.00")}));
    // A column of the customer moves whole customers: Łódź after Gdańsk.
    list->Grid->SortBy(QStringLiteral("firma_adres"), Qt::DescendingOrder);
    EXPECT_EQ(runs(), (QList<int>{beta, alfas[0], alfas[1]}));
    list->UpdateActions();
    EXPECT_EQ(list->LabelSuma->text(), label);

    // A range filter narrows the rows, not the totals of the list.
    list->Grid->SetRange(QStringLiteral("kwota"), TRangeBounds{kel::Decimal(100), std::nullopt});
    list->UpdateActions();
    EXPECT_EQ(list->QList->rowCount(), 2);
    EXPECT_EQ(list->LabelSuma->text(), label);
}

TEST_F(ListOpenItems, TheOpeningShowsItsFirstCustomersThenTheWholeListWhereTheUserWas)
{
    // More customers than the first screen holds, all ahead of Alfa and Beta.
    QList<int> items;
    for (int i = 0; i < 45; ++i) {
        // The number is padded to two digits, so the names sort in the order they were made, and
        // items[3] and items[4] belong to neighbouring customers.
        const int customer = f->customer(QStringLiteral("Aaa ekran %1").arg(i, 2, 10, QLatin1Char('0')));
        items << f->receivable(customer, 0, 0, QStringLiteral("Ekran %1").arg(i), QStringLiteral("7"), -1);
    }
    // The same SQL, counted without a group filter, gives the size of the whole list. It is
    // measured rather than fixed, since the database may hold other customers' items too.
    kel::db::Query count(*c, QStringLiteral("SELECT COUNT(*) FROM (") + kel::openitems::ListSql(TSide::Receivables) +
                                 QStringLiteral(") L"));
    const QVariantMap p = kel::openitems::ListParams(TSide::Receivables, {});
    for (auto it = p.begin(); it != p.end(); ++it)
        count.setParam(it.key(), it.value());
    count.open();
    const int all = count.field(0).asInteger();
    // The row of an item among the rows at hand, without reading more.
    const auto rowAtHand = [](TOpenItemsListForm& List, int Id) {
        for (int r = 0; r < List.QList->rowCount(); ++r)
            if (List.QList->value(r, QStringLiteral("id")).toInt() == Id &&
                List.QList->value(r, QStringLiteral("nalzobtyp")).toInt() == 0)
                return r;
        return -1;
    };
    // No events are run after show(), because the reading of the whole list starts from the event
    // loop and would replace the first screen.
    const auto opened = [&] {
        auto list = std::make_unique<TListNaleznosciFloatForm>(nullptr, lmBrowse, 0, nullptr);
        list->resize(900, 500);
        list->show();
        return list;
    };

    {
        // Until the whole list is in, nothing acts on a part of it.
        auto list = opened();
        ASSERT_TRUE(list->FirstScreenShown());
        // Printing, exporting and the footer would cover only the rows read so far, so they wait
        // for the rest.
        EXPECT_LT(list->QList->rowCount(), all);
        EXPECT_FALSE(list->actDrukuj->isEnabled());
        EXPECT_FALSE(list->actExport->isEnabled());
        EXPECT_EQ(list->Grid->FooterText(QStringLiteral("dokument")), QString());
        // A row beyond the first screen is found: the whole list is read.
        EXPECT_GE(list->FindRow(betaItem, 0), 0);
        EXPECT_FALSE(list->FirstScreenShown());
        EXPECT_EQ(list->QList->rowCount(), all);
        EXPECT_TRUE(list->actDrukuj->isEnabled());
        EXPECT_TRUE(list->actExport->isEnabled());
        EXPECT_NE(list->Grid->FooterText(QStringLiteral("dokument")), QString());
        EXPECT_NE(totals(*list), QStringLiteral("razem "));
    }
    {
        // "Select all" chooses every row of the list.
        auto list = opened();
        ASSERT_TRUE(list->FirstScreenShown());
        // Selecting the rows at hand would miss those not read yet, so the action brings in the
        // whole list first.
        list->MIZaznaczWszystkie->trigger();
        EXPECT_FALSE(list->FirstScreenShown());
        EXPECT_EQ(list->GridListaViewTable->selectionModel()->selectedRows().size(), all);
    }
    {
        // The whole list keeps the row, the selection, the scroll and the
        // closed groups the user left on the first screen.
        auto list = opened();
        ASSERT_TRUE(list->FirstScreenShown());
        const int screen = list->QList->rowCount();
        QTableView* grid = list->GridListaViewTable;
        const int row = rowAtHand(*list, items[30]);
        ASSERT_GE(row, 0);
        ASSERT_LT(row, screen);
        grid->setCurrentIndex(list->QList->index(row, list->QList->fieldIndex(QStringLiteral("dokument"))));
        grid->selectionModel()->select(list->QList->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The layout is forced now so that the scroll bar has its range. With a maximum of 0 the
        // halfway position would be 0 and the check would prove nothing.
        grid->doItemsLayout();
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
        const int scrolled = grid->verticalScrollBar()->value();
        EXPECT_GT(scrolled, 0);
        // This row number is used again after the whole list is read. It still fits because the
        // first screen is the head of the same ordered list.
        const int closed = rowAtHand(*list, items[3]);
        list->ToggleGroup(closed);
        list->ReadWholeList();
        ASSERT_FALSE(list->FirstScreenShown());
        EXPECT_EQ(list->QList->rowCount(), all);
        EXPECT_EQ(grid->currentIndex().row(), row);
        EXPECT_EQ(list->CurrentId(), items[30]);
        EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(grid->verticalScrollBar()->value(), scrolled);
        EXPECT_TRUE(list->GroupCollapsed(closed));
        // The next customer's group stays open, so the collapsed state was carried over to the
        // right group and not to its neighbour.
        EXPECT_FALSE(list->GroupCollapsed(list->FindRow(items[4], 0)));
    }
    {
        // After the grid's first paint the whole list comes by itself, with
        // the totals of the whole list.
        auto list = opened();
        ASSERT_TRUE(list->FirstScreenShown());
        QElapsedTimer waited;
        waited.start();
        // Here the events do run, and the whole list must arrive without a call to ReadWholeList
        // or FindRow. The wait ends after 10 seconds.
        while (list->FirstScreenShown() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(list->FirstScreenShown());
        EXPECT_EQ(list->QList->rowCount(), all);
        // The expected sums are read with the list's own filter, so both sides cover the same
        // rows.
        EXPECT_EQ(totals(*list),
                  kel::openitems::TotalsText(kel::openitems::ReadTotals(*c, TSide::Receivables,
                                                                        kel::openitems::ListParams(TSide::Receivables, list->Filter())),
                                             QLocale().decimalPoint().at(0)));
    }
}

// Needs the data module but none of the fixture's customers or recorders, so it is a plain TEST.
// Each window is made by the factory registered under its launcher name and is never shown.
TEST(ReceivablesListWindows, TheMenuItemsOpenTheirLists)
{
    kel::test::dataModule();
    RegisterReceivablesListWindows();
    TListWindowInputs in;
    in.Launcher = QStringLiteral("ShowListNaleznosciFloatForm");
    // The form is held by the test and deleted with the pointer. The cast then checks that the
    // name led to the right class.
    std::unique_ptr<TBaseForm> receivables(ListWindowFactory(in.Launcher)(in).Form);
    EXPECT_NE(qobject_cast<TListNaleznosciFloatForm*>(receivables.get()), nullptr);
    EXPECT_EQ(receivables->windowTitle(), QStringLiteral("Należności - FINANSE"));
    in.Launcher = QStringLiteral("ShowListZobowiazaniaFloatForm");
    std::unique_ptr<TBaseForm> payables(ListWindowFactory(in.Launcher)(in).Form);
    EXPECT_NE(qobject_cast<TListZobowiazaniaFloatForm*>(payables.get()), nullptr);
    EXPECT_EQ(payables->windowTitle(), QStringLiteral("Zobowiązania - FINANSE"));
}

} // namespace

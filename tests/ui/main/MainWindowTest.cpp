/*
 * Drives the main window against a test company database and checks which menu entries appear, how
 * order alarms are polled, and what closing, logging out, moving and the tools do. The fixture
 * first sets the process-wide state (the DM connection, the current user, the loaded rights); a
 * test then grants rights and creates the window after that, because the menus follow the rights
 * held at creation. Message boxes go to a recorder, so a test queues its answer, calls the window
 * and then reads what was shown. The Polish button and file dialog texts and the about box are
 * checked without the fixture.
 */
#include "ui/MirtMainFloatForm.h"

#include "core/MirtDM.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "platform/db/Query.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/TestDatabase.h"
#include "ui/AboutBox.h"
#include "ui/MirtDialog.h"
#include "ui/MirtLaunchers.h"
#include "ui/PolishTexts.h"
#include "ui/print/ReportPreview.h"
#include "platform/report/ReportTemplate.h"
#include "core/vornNetId.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QDialogButtonBox>
#include <QEnterEvent>
#include <QScreen>
#include <QTest>
#include <QMenu>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::DialogRequest;
using kel::ui::ModalResult;

namespace {
// The fixture's SQL spells this id out as 901, so the two have to change together.
constexpr int kUser = 901;

// Notes each request instead of opening a window. The three lists grow by one entry per call, so
// the same index in types, ids and params belongs to the same request.
class RecordingOpener : public TDocumentOpener {
public:
    int OpenDocument(const TOpenDocumentRequest& Request) override
    {
        types.append(Request.WindowType);
        ids.append(Request.DocumentId);
        params.append(Request.Params);
        // The opener takes over the request's connection, so the stub frees it although it makes
        // no other use of it. Deleting a null pointer does nothing.
        delete Request.Connection;
        return 0;
    }
    QList<int> types, ids;
    QList<QVariantList> params;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder().clear();
        // DM is created once and kept for the whole process with qApp as its owner, so later tests
        // reuse the open connection instead of connecting again.
        if (!DM) {
            DM = new TDM(qApp);
            DM->ConnectMain(kel::test::companyDatabase());
        }
        // Every test starts from the same rows: no alarms, no fiscal printer settings and no
        // rights for user 901. The user row itself stays between tests, hence ON CONFLICT DO
        // NOTHING.
        exec(QStringLiteral("DELETE FROM ZO_ALARM; DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = 901; "
                            "DELETE FROM DF; UPDATE PODMIOT SET NAZWA = 'Firma testowa'; "
                            "INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (901, 'test_okno', true) "
                            "ON CONFLICT (ID) DO NOTHING"));
        // These two calls bring the rights from the tables into memory, so they have to follow the
        // DELETE; placed before it they would load what the previous test had granted.
        LoadPrawa();
        LoadPrawaUzytkownika();
        CurrentUserId = kUser;
        CurrentUserName = QStringLiteral("Anna Nowak");
        AuditLogActive = false;
    }

    void TearDown() override
    {
        // The QPointer turns null when a test has deleted the window itself, so only a window
        // still standing is cleaned up. Its timer may be running again by now, because tmrZOTimer
        // restarts it.
        if (form) {
            form->findChild<QTimer*>(QStringLiteral("tmrZO"))->stop();
            delete form.data();
        }
        // A test may have installed a starter that refers to its own local variables. It is
        // replaced by one that starts nothing and reports failure.
        ProgramStarter() = [](const QString&, const QStringList&) { return false; };
    }

    void exec(const QString& sql) { DM->MirtConnection->exec(sql); }

    // Adds rights to those user 901 already holds. Every %1 takes the same number, so 603 gives
    // the row (603, 'P603', 'Test') in PRAWA and the pair (901, 603). An empty list inserts
    // nothing and just reloads, which is how a test makes an earlier DELETE take effect.
    void grant(std::initializer_list<int> rights)
    {
        for (int r : rights)
            exec(QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (%1, 'P%1', 'Test') ON CONFLICT (ID) DO NOTHING; "
                                "INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (901, %1)")
                     .arg(r));
        LoadPrawa();
        LoadPrawaUzytkownika();
    }

    // Creates and shows the window under the rights loaded at this moment. The member form is
    // overwritten, so a test that wants a second window deletes the first one beforehand.
    TMirtMainFloatForm* showForm()
    {
        form = new TMirtMainFloatForm;
        form->show();
        QCoreApplication::processEvents();
        // processEvents leaves DeferredDelete events in the queue when no event loop is running,
        // so objects released with deleteLater go away only through this explicit call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // With the timer stopped, alarms are polled only when a test calls tmrZOTimer itself, and
        // no tick can take a row or open a question in between.
        form->findChild<QTimer*>(QStringLiteral("tmrZO"))->stop();
        return form;
    }

    // Returns the first column of the first row, so it suits queries such as SELECT COUNT(*) that
    // always yield one.
    int count(const QString& sql)
    {
        kel::db::Query q(*DM->MirtConnection, sql);
        q.open();
        return q.field(0).asInteger();
    }

    QPointer<TMirtMainFloatForm> form;
};

// False means either that no label has this tag or that the label was hidden. isHidden looks at
// the label's own state, so the answer does not depend on whether its parents are on the screen.
bool visibleItem(TMirtMainFloatForm* f, int tag)
{
    TMenuLabel* l = f->MenuItem(tag);
    return l && !l->isHidden();
}

bool visibleHeader(TMirtMainFloatForm* f, const QString& caption)
{
    TMenuLabel* l = f->MenuHeader(caption);
    return l && !l->isHidden();
}

// A submenu that was removed and one whose entry is merely hidden both count as not visible.
bool visibleMenu(TMirtMainFloatForm* f, const QString& caption)
{
    QMenu* m = f->SubMenu(caption);
    return m && m->menuAction()->isVisible();
}
} // namespace

TEST_F(MainWindowTest, RightsDecideWhatTheMenusShow)
{
    struct Case {
        const char* name;
        std::vector<int> rights;
        std::vector<int> shownTags, hiddenTags;
        std::vector<const char*> shownHeaders, hiddenHeaders;
    };
    // The two 409 rows show that header and items are decided apart. With 409 alone MAGAZYN is
    // shown while tags 20 and 13 stay hidden; adding 401 brings up tags 13 to 16 and 20, yet tag
    // 12 remains hidden. The first row lists the tags that need no right at all: 23, 24 and 25.
    const Case cases[] = {
        {"nothing", {}, {23, 24, 25}, {1, 4, 6, 12, 18, 19, 20}, {}, {"SPRZEDAŻ", "ZAKUPY", "FINANSE", "MAGAZYN", "KONTRAHENCI", "ZESTAWIENIA"}},
        {"sales only", {101}, {1, 2, 3}, {21, 4, 18, 19}, {"SPRZEDAŻ"}, {"ZAKUPY", "KONTRAHENCI", "ZESTAWIENIA"}},
        {"409 without 101 or 401", {409}, {}, {20, 13}, {"MAGAZYN"}, {"SPRZEDAŻ"}},
        {"409 with 401", {409, 401}, {20, 13, 14, 15, 16}, {12}, {"MAGAZYN"}, {}},
        {"customers and reports", {511, 609, 341}, {18, 19, 9}, {8}, {"KONTRAHENCI", "ZESTAWIENIA", "FINANSE"}, {"SPRZEDAŻ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = 901"));
        // Reloads after the DELETE, so the rights of the previous case do not carry over into this
        // one.
        grant({});
        // grant takes an initializer_list, which cannot be made from a vector, so the rights are
        // handed over one at a time.
        for (int r : c.rights)
            grant({r});
        TMirtMainFloatForm* f = showForm();
        for (int t : c.shownTags)
            EXPECT_TRUE(visibleItem(f, t)) << "tag " << t;
        for (int t : c.hiddenTags)
            EXPECT_FALSE(visibleItem(f, t)) << "tag " << t;
        for (const char* h : c.shownHeaders)
            EXPECT_TRUE(visibleHeader(f, QString::fromUtf8(h))) << h;
        for (const char* h : c.hiddenHeaders)
            EXPECT_FALSE(visibleHeader(f, QString::fromUtf8(h))) << h;
        // The menus are decided when the window is created, so each case needs a new one; the old
        // one has to go before showForm overwrites the pointer.
        delete form.data();
    }
}

// Tells apart two ways of withholding an entry: some actions stay in the menu greyed, so Action
// finds them disabled, while others are taken out and Action returns null. A submenu left without
// entries disappears with them.
TEST_F(MainWindowTest, ActionsAreDisabledAndEmptySubmenusHidden)
{
    // 603 leaves some of the sales-turnover reports; the other report
    // rights are missing.
    grant({603, 1003});
    TMirtMainFloatForm* f = showForm();
    // Asserted and not merely expected, because the next line follows the pointer.
    ASSERT_TRUE(f->Action(QStringLiteral("Ustawienia administracyjne")));
    EXPECT_FALSE(f->Action(QStringLiteral("Ustawienia administracyjne"))->isEnabled());
    EXPECT_FALSE(f->Action(QStringLiteral("Cennik towarów i usług"))->isEnabled());
    EXPECT_TRUE(f->Action(QStringLiteral("Zmień hasło"))->isEnabled());
    EXPECT_TRUE(f->Action(QStringLiteral("Uprawnienia")) == nullptr); // its submenu (1002) is gone
    EXPECT_FALSE(visibleMenu(f, QStringLiteral("Dane pomocnicze")));
    EXPECT_FALSE(visibleMenu(f, QStringLiteral("Drukarki fiskalne")));
    EXPECT_FALSE(visibleMenu(f, QStringLiteral("Funkcje specjalne")));
    EXPECT_TRUE(visibleMenu(f, QStringLiteral("Archiwizacja")));
    EXPECT_TRUE(visibleMenu(f, QStringLiteral("Narzędzia")));
    EXPECT_TRUE(visibleMenu(f, QStringLiteral("Obrót towarów i usług")));
    EXPECT_TRUE(f->Action(QStringLiteral("Rentowność sprzedaży")));
    EXPECT_FALSE(f->Action(QStringLiteral("Raport obrotów")));
    // Both keep an item that needs no right.
    EXPECT_TRUE(visibleMenu(f, QStringLiteral("Magazyn")));
    EXPECT_FALSE(f->Action(QStringLiteral("Stan magazynowy na dzień")));
    EXPECT_TRUE(f->Action(QStringLiteral("Termin ważności towarów")));
    EXPECT_TRUE(visibleMenu(f, QStringLiteral("Finanse")));
    EXPECT_FALSE(f->Action(QStringLiteral("Prowizje")));
    EXPECT_FALSE(f->Action(QStringLiteral("Prowizja marża")));
    EXPECT_FALSE(f->Action(QStringLiteral("Prowizje handlowców")));
    // "Rejestry" keeps its JPK submenu, which needs no right.
    EXPECT_TRUE(visibleMenu(f, QStringLiteral("Rejestry")));
    EXPECT_FALSE(f->Action(QStringLiteral("Auditing")));
    delete form.data();

    // With 603 and 1003 gone as well, the "Narzędzia" menu seen above loses its last entry and
    // must vanish as a whole.
    exec(QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = 901"));
    grant({});
    f = showForm();
    EXPECT_FALSE(visibleMenu(f, QStringLiteral("Narzędzia")));
}

// "Auditing" follows the company's audit log alone: with the log off even
// the built-in administrator, who holds every right, does not get it.
TEST_F(MainWindowTest, AuditingGoesWithTheAuditLogForTheAdministratorToo)
{
    CurrentUserId = -1;
    for (bool on : {false, true}) {
        // Set before showForm, since the entry is put in or left out while the window is built.
        AuditLogActive = on;
        TMirtMainFloatForm* f = showForm();
        EXPECT_EQ(f->Action(QStringLiteral("Auditing")) != nullptr, on) << on;
        delete form.data();
    }
    AuditLogActive = false;
    CurrentUserId = kUser;
}

// Each tick removes one alarm addressed to this computer, in the order 502, 503, 504, and leaves
// 501 because it names another host. Answering Yes opens a document through the opener, which here
// just records it.
TEST_F(MainWindowTest, AlarmPollTakesOneOwnAlarmPerTickAndKeepsOtherHosts)
{
    grant({401});
    RecordingOpener opener;
    // The stub is a local object, so the previous opener is kept and put back at the end, before
    // the stub goes out of scope.
    TDocumentOpener* previous = SetDocumentOpener(&opener);
    const QString host = GetLocalComputerName().toLower();
    // The rows differ in what the handler must decide on. 502 has type 20 and no X_WZ, 503 has
    // type 11 with X_WZ 88, and 504 has a type the handler shows nothing for.
    exec(QStringLiteral("INSERT INTO ZO_ALARM (ID, X_ZO, HOST, X_WZ, TYP, HOST_SRC) VALUES "
                        "(501, 77, 'inny-komputer', 0, 20, 'kasa1'), "
                        "(502, 77, '%1', 0, 20, 'kasa1'), "
                        "(503, 77, '%1', 88, 11, 'kasa2'), "
                        "(504, 78, '%1', 0, 99, 'kasa3')").arg(host));
    TMirtMainFloatForm* f = showForm();

    // The question is answered inside the tmrZOTimer call, so the answer has to be queued before
    // it.
    recorder().answer(ModalResult::Yes);
    f->tmrZOTimer();
    ASSERT_EQ(recorder().count(DialogKind::Question), 1u);
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("ZAMÓWIENIE WEWNĘTRZNE"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO_ALARM WHERE ID = 502")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO_ALARM WHERE ID IN (501, 503, 504)")), 3);
    // Alarm 502 opens its X_ZO 77 as window type 20, with the sending host from HOST_SRC as the
    // parameter.
    ASSERT_EQ(opener.types, (QList<int>{20}));
    EXPECT_EQ(opener.ids, (QList<int>{77}));
    EXPECT_EQ(opener.params.value(0), (QVariantList{QStringLiteral("kasa1")}));

    recorder().answer(ModalResult::Yes);
    f->tmrZOTimer();
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("REALIZACJA ZAMÓWIENIA"));
    // For type 11 the document opened is X_WZ, so alarm 503 gives id 88 and not its X_ZO 77.
    EXPECT_EQ(opener.types, (QList<int>{20, 11}));
    EXPECT_EQ(opener.ids, (QList<int>{77, 88}));

    // An alarm of another type goes without a word.
    recorder().clear();
    f->tmrZOTimer();
    EXPECT_EQ(recorder().count(), 0u);
    // The silent alarm 504 is deleted too; the one row left is 501.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO_ALARM")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZO_ALARM WHERE ID = 501")), 1);
    // showForm stopped the timer, so finding it active proves that the handler starts it again,
    // even after an alarm it said nothing about.
    EXPECT_TRUE(f->findChild<QTimer*>(QStringLiteral("tmrZO"))->isActive());
    SetDocumentOpener(previous);
}

TEST_F(MainWindowTest, AlarmAnsweredNoOpensTheListLauncher)
{
    exec(QStringLiteral("INSERT INTO ZO_ALARM (X_ZO, HOST, X_WZ, TYP) VALUES (12, '%1', 0, 20)").arg(GetLocalComputerName()));
    grant({401});
    TListWindowInputs seen;
    QPointer<TBaseForm> list;
    // Registers a factory under the launcher's name so that answering No creates a plain form. The
    // stub is declared after seen and list and is therefore destroyed before the variables its
    // lambda refers to.
    TScopedWindow stub(QStringLiteral("ShowListZamowieniaFloatForm"), TListWindowFactory([&](const TListWindowInputs& in) {
        seen = in;
        list = new TBaseForm(in.Owner);
        return TWindow(list);
    }));
    ASSERT_TRUE(stub.registered());
    TMirtMainFloatForm* f = showForm();
    recorder().answer(ModalResult::No);
    f->tmrZOTimer();
    // The list has to belong to the main window and open beside it as an ordinary window, 750 wide
    // and not modal.
    EXPECT_EQ(seen.Owner, f);
    EXPECT_EQ(seen.AppWindow, 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->width(), 750);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->ShownModally());
    delete list.data();
}

TEST_F(MainWindowTest, CloseAsksAndOffersBackupOnlyWithTheRight)
{
    TMirtMainFloatForm* f = showForm();
    recorder().answer(ModalResult::No);
    // Answering No makes the window refuse the close event, so close() returns false and the
    // window stays.
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy na pewno zamknąć program i wszystkie otwarte okna?"));

    recorder().clear();
    recorder().answer(ModalResult::Yes);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(recorder().count(DialogKind::Question), 1u);
    delete form.data();

    grant({1003});
    WriteSettingBool(QStringLiteral("WARCH"), false);
    f = showForm();
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    // Two answers are queued because two questions follow each other within the single close()
    // call: first the exit, then the backup.
    recorder().answer(ModalResult::Yes);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(recorder().count(DialogKind::Question), 2u);
    // Index 0 is the exit question, so the backup offer is at index 1. The message checked last in
    // this test is a third one and not a question, which is why the count above stays at 2.
    EXPECT_EQ(recorder().messages()[1].text(), BackupOfferAtExitQuestion());
    // The offer names where the backup is found afterwards.
    EXPECT_TRUE(recorder().messages()[1].text().startsWith(QStringLiteral("Czy chcesz wykonać archiwizację bazy danych?")));
    EXPECT_TRUE(recorder().messages()[1].text().contains(
        QStringLiteral("Narzędzia → Archiwizacja → Archiwizuj bazę danych do pliku")));
    // The backup window is not built yet: the launcher says so.
    EXPECT_EQ(recorder().last().text(), WindowNotAvailableMessage());
}

TEST_F(MainWindowTest, LogoutStartsTheProgramAgainOnlyWhenClosed)
{
    QStringList started;
    // Records the program path and reports success, so no second process is started. The lambda
    // refers to a local list, and TearDown replaces the starter afterwards.
    ProgramStarter() = [&started](const QString& program, const QStringList&) {
        started << program;
        return true;
    };
    TMirtMainFloatForm* f = showForm();
    recorder().answer(ModalResult::No);
    f->Logout();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(f->isVisible());
    recorder().answer(ModalResult::Yes);
    f->Logout();
    // Exactly one entry: the refused logout before it started nothing, and the accepted one starts
    // this very executable once.
    EXPECT_EQ(started, QStringList{QCoreApplication::applicationFilePath()});
    EXPECT_FALSE(f->isVisible());
}

TEST_F(MainWindowTest, MoveAllWindowsFollowsTheMainWindow)
{
    TMirtMainFloatForm* f = showForm();
    f->move(100, 100);
    QWidget other;
    other.setGeometry(400, 300, 200, 150);
    other.show();
    // Lets the pending move and show events through before the starting position is read;
    // otherwise the window's own placement could be mistaken for a following move.
    QCoreApplication::processEvents();
    const QPoint start = other.pos();

    f->findChild<QCheckBox*>(QStringLiteral("chkMove"))->setChecked(true);
    EXPECT_TRUE(ReadSettingBool(QStringLiteral("MOVE_ALL_WINDOW"), false));
    f->move(130, 150);
    QCoreApplication::processEvents();
    // The main window went from (100, 100) to (130, 150), so the other window moves by the same
    // (30, 50) and keeps its size.
    EXPECT_EQ(other.pos(), start + QPoint(30, 50));
    EXPECT_EQ(other.size(), QSize(200, 150));

    // A move to (0, 0) is not passed on. Followed like the others it would shift the window by
    // (-130, -150), but the position is expected to stay as it was.
    f->move(0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(other.pos(), start + QPoint(30, 50));

    f->findChild<QCheckBox*>(QStringLiteral("chkMove"))->setChecked(false);
    f->move(200, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(other.pos(), start + QPoint(30, 50));
}

TEST_F(MainWindowTest, ToolsReportWhatIsMissing)
{
    grant({1005});
    TMirtMainFloatForm* f = showForm();
    // No KelExecSQL beside the test program.
    f->RunSqlScript();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Info);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie można odnaleźć biblioteki libKelExecSQL.so."));

    // No fiscal printer: the four items stay grey. A settings row opens
    // them whatever its port: a network printer has no COM port at all.
    EXPECT_FALSE(f->Action(QStringLiteral("Sprawdź połączenie"))->isEnabled());
    EXPECT_TRUE(f->Action(QStringLiteral("Ustawienia drukarki fiskalnej"))->isEnabled());
    exec(QStringLiteral("INSERT INTO DF (HOST, COM, TYP_PODLACZENIA, IP4, PORT) VALUES ('%1', NULL, 3, '10.0.0.5', '6666')")
             .arg(GetLocalComputerName()));
    // The row was inserted after this window had been built, so a new window is needed to see the
    // items enabled.
    delete form.data();
    f = showForm();
    EXPECT_TRUE(f->Action(QStringLiteral("Ostatni numer paragonu"))->isEnabled());
    EXPECT_TRUE(f->Action(QStringLiteral("Anuluj transakcję"))->isEnabled());
    // Deleting the settings greys them again at once.
    recorder().clear();
    f->DeleteFiscalPrinterSettings();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Ustawiania drukarki fiskalnej zostały usunięte."));
    EXPECT_FALSE(f->Action(QStringLiteral("Sprawdź połączenie"))->isEnabled());
    recorder().clear();
    f->CheckFiscalConnection();
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_EQ(recorder().last().text(), NoFiscalPrinterMessage());
    // The window is kept this time. The message changes from no printer to no communication, which
    // shows that the check sees the row added since the window was built.
    exec(QStringLiteral("INSERT INTO DF (HOST, COM) VALUES ('%1', 2)").arg(GetLocalComputerName()));
    recorder().clear();
    f->CheckFiscalConnection();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Brak komunikacji z drukarką"));

    // A module item whose window is not built yet says so.
    recorder().clear();
    // The item for tag 1 depends on right 101, and the window made earlier does not know of it,
    // hence the new window.
    grant({101});
    delete form.data();
    f = showForm();
    f->LabelMenuClick(f->MenuItem(1));
    EXPECT_EQ(recorder().last().text(), WindowNotAvailableMessage());
}

// "Dostosuj raport" needs right 610 and opens the template loaded last;
// the same right decides the preview's "Dostosuj".
TEST_F(MainWindowTest, ReportDesignerOpensTheLastTemplateWithRight610)
{
    RegisterBuiltInLaunchers();
    QStringList opened;
    kel::report::SetTemplateOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    recorder().clear();
    // The launcher returns true although the right is missing and nothing opens, so the return
    // value does not tell whether the designer came up; the recorded message does.
    EXPECT_TRUE(RunFormLauncher(QStringLiteral("ShowReportDesigner"), {}));
    EXPECT_EQ(recorder().count(), 1u);  // the missing right is told
    EXPECT_FALSE(kel::report::ReportDesignAllowed());
    EXPECT_TRUE(opened.isEmpty());

    grant({610});
    EXPECT_TRUE(kel::report::ReportDesignAllowed());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KP.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<report><page name=\"Strona\"/></report>");
    file.close();
    // The last loaded template is remembered for the whole process. The message for "none yet" can
    // therefore be checked only if no earlier test has loaded one.
    if (kel::report::LastLoadedTemplate().isEmpty()) {
        recorder().clear();
        RunFormLauncher(QStringLiteral("ShowReportDesigner"), {});
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie wczytano jeszcze żadnego szablonu wydruku."));
    }
    // Loading is what makes this file the last template; the launcher is given no path and has to
    // find it from there.
    ASSERT_TRUE(kel::report::Report::load(path));
    recorder().clear();
    RunFormLauncher(QStringLiteral("ShowReportDesigner"), {});
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(opened, QStringList{QFileInfo(path).absoluteFilePath()});
    // The opener refers to the local list opened, so it must not outlive this test.
    kel::report::SetTemplateOpener(nullptr);
}

TEST_F(MainWindowTest, TidyDatabaseRunsAndReports)
{
    TMirtMainFloatForm* f = showForm();
    recorder().answer(ModalResult::Yes);
    f->TidyDatabase();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Porządkowanie bazy danych zakończone."));
    EXPECT_EQ(recorder().count(DialogKind::Error), 0u);
}

// A tidy whose step fails shows the server's error and never says it ended.
TEST_F(MainWindowTest, TidyDatabaseThatFailsSaysSo)
{
    TMirtMainFloatForm* f = showForm();
    // Neither REINDEX DATABASE nor VACUUM runs inside a transaction block.
    exec(QStringLiteral("BEGIN"));
    recorder().answer(ModalResult::Yes);
    f->TidyDatabase();
    // After an error PostgreSQL refuses further statements in the transaction until it is rolled
    // back, and the fixture shares this connection with later tests.
    exec(QStringLiteral("ROLLBACK"));
    bool serverErrorShown = false;
    // The server's error is followed by the closing message, so it is looked for among all
    // messages and not just in the last one.
    for (const auto& m : recorder().messages())
        serverErrorShown = serverErrorShown
            || (m.kind() == DialogKind::Error && m.text().contains(QLatin1String("cannot run inside a transaction block")));
    EXPECT_TRUE(serverErrorShown);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Porządkowanie bazy danych nie zostało zakończone."));
    for (const auto& m : recorder().messages())
        EXPECT_NE(m.text(), QStringLiteral("Porządkowanie bazy danych zakończone."));
}

TEST_F(MainWindowTest, WidthIsKeptNarrowAndTheMenuLooksRight)
{
    // The stored width of 233 is not taken over as it is: the window is expected to come out at
    // 225.
    WriteSettingInt(QStringLiteral("SIZ_FMAINW"), 233);
    grant({101, 371, 201, 381, 311, 321, 331, 341, 351, 361, 521, 401, 409, 511, 609});
    TMirtMainFloatForm* f = showForm();
    EXPECT_EQ(f->width(), 225);
    EXPECT_GE(f->height(), 300);
    for (const char* h : {"SPRZEDAŻ", "ZAKUPY", "FINANSE", "MAGAZYN", "KONTRAHENCI", "ZESTAWIENIA"})
        EXPECT_TRUE(visibleHeader(f, QString::fromUtf8(h))) << h;
    EXPECT_EQ(f->StatusPanel(0)->text(), QStringLiteral("Użytkownik: Anna Nowak"));
    f->move(0, 0);
    f->resize(225, 760);
    QCoreApplication::processEvents();
    // Every menu label's text fits its label inside the narrow window.
    EXPECT_EQ(kel::test::untidyPlaces(f), QStringList());
    const QString png = kel::test::grabToPng(f, QStringLiteral("main-window"));
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull()) << png.toStdString();
    // The picture is measured in device pixels, so at a ratio of 2 a window 225 wide gives a
    // picture 450 wide.
    EXPECT_EQ(picture.size(), f->size() * f->devicePixelRatio());
}

// A message box of the narrow main window standing at the screen's left
// edge lies wholly on the screen (centred on the window it would stick out
// by half its width).
TEST_F(MainWindowTest, MessageBoxOfTheWindowAtTheLeftEdgeStaysOnTheScreen)
{
    TMirtMainFloatForm* f = showForm();
    // At the left edge centring alone would not do: a box 425 wide centred on a window 225 wide at
    // x = 0 would start at x = -100.
    f->move(0, 0);
    QCoreApplication::processEvents();
    DialogRequest r;
    r.kind = DialogKind::Info;
    r.owner = f;
    r.caption = QStringLiteral("Informacja");
    r.text = QStringLiteral("Zamówienie zostało zapisane.");
    r.showOk = true;
    std::unique_ptr<TMirtDialogForm> box(CreateMirtDialog(r));
    // Shown with show() and not run modally, so the call returns and the box can be measured while
    // it stands.
    box->show();
    kel::test::processEvents(20);
    const QRect area = box->screen()->availableGeometry();
    // A precondition of the next check, as a box wider than the screen could not lie inside it at
    // any position.
    EXPECT_LT(box->width(), area.width());
    EXPECT_TRUE(area.contains(box->frameGeometry())) << box->frameGeometry().x() << "," << box->frameGeometry().y();
    EXPECT_EQ(kel::test::untidyPlaces(box.get()), QStringList());
    kel::test::grabToPng(box.get(), QStringLiteral("main-window-message-at-left-edge"));
}

// A menu label hot under the pointer when a modal window opens over the
// main window does not stay framed and grey after it.
TEST_F(MainWindowTest, HoverEndsWhenAModalWindowOpens)
{
    grant({101});
    TMirtMainFloatForm* f = showForm();
    TMenuLabel* label = f->MenuItem(1);
    ASSERT_NE(label, nullptr);
    // The events are made by hand and sent straight to the label, so the test does not depend on
    // where the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(label, &enter);
    ASSERT_TRUE(label->Hot());
    QDialog modal(f);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    kel::test::processEvents(20);
    EXPECT_FALSE(label->Hot()) << "no leave event reaches a label under a modal window";
    modal.close();

    QCoreApplication::sendEvent(label, &enter);
    ASSERT_TRUE(label->Hot());
    // The label is made hot a second time because a click has to end the hover on its own, without
    // a modal window of the test's making.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(label->Hot()) << "a click opens what it opens without the label staying hot";
}

TEST(PolishTextsTest, QtStandardButtonsSpeakPolish)
{
    // Installed before the box is built, so its buttons find the Polish texts when they are
    // created.
    InstallPolishTexts();
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Anuluj"));
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Tak"));
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text(), QStringLiteral("&Nie"));
    TPolishTexts texts;
    EXPECT_EQ(texts.translate("QPlatformTheme", "Yes to &All"), QStringLiteral("T&ak na wszystko"));
    // A text the table does not know gives an empty result and not the English source.
    EXPECT_TRUE(texts.translate("QPlatformTheme", "no such text").isEmpty());
}

// Qt's own file dialogs: the save dialog of the tax files and the folder
// chooser of the backup speak Polish in every text, not only in the texts
// the program's table knows.
TEST(PolishTextsTest, QtFileDialogsSpeakPolish)
{
    InstallPolishTexts();
    ASSERT_TRUE(InstallQtPolishTranslations()) << "Qt's Polish translations (qt6-translations-l10n) are missing";

    QFileDialog save;
    // Only Qt's own dialog has child widgets that findChild can reach; a native one would leave
    // the lookups below with null pointers.
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(save.windowTitle(), QStringLiteral("Zapisz jako"));
    auto* saveButtons = save.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(saveButtons, nullptr);
    EXPECT_EQ(saveButtons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Anuluj"));

    QFileDialog folder;
    folder.setOption(QFileDialog::DontUseNativeDialog);
    // Directory mode changes the name label, the type list and the accept button, so these texts
    // are checked apart from those of the save dialog.
    folder.setFileMode(QFileDialog::Directory);
    auto* name = folder.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    auto* types = folder.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_TRUE(name && types);
    EXPECT_EQ(name->text(), QStringLiteral("Katalog:"));
    EXPECT_EQ(types->itemText(0), QStringLiteral("Katalogi"));
    auto* buttons = folder.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Wybierz"));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Anuluj"));
    save.show();
    kel::test::processEvents(50);
    kel::test::grabToPng(&save, QStringLiteral("FileDialog_SaveAs"));
    save.hide();
}

TEST(AboutBoxTest, ShowsVersionAndSchema)
{
    // SoftText is called without a form, so the layout can be compared for fixed values; both
    // numbers appear exactly as passed in.
    EXPECT_EQ(TMirtAboutForm::SoftText(QStringLiteral("1.2.3.4"), 20171026),
              QStringLiteral("\nKel Kelmarket\n\nwersja: 1.2.3.4\nbaza danych: 20171026"));
    TMirtAboutForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("O programie"));
    EXPECT_EQ(form.btnClose->text(), QStringLiteral("&Zamknij"));
}

TEST_F(MainWindowTest, TheSystemMenuOpensTheWorkDocumentsAfterFindingADocument)
{
    int launched = 0;
    // Counts launches in place of opening a window. The real window is not needed, because the
    // test is about the menu order and the launcher name.
    ASSERT_TRUE(RegisterFormLauncher(QStringLiteral("ShowDokumentRoboczyForm"), [&](const TLaunchArgs&) { ++launched; }));
    TMirtMainFloatForm* f = showForm();
    QAction* find = f->Action(QStringLiteral("Znajdź dokument"));
    QAction* work = f->Action(QStringLiteral("Dokumenty robocze"));
    ASSERT_TRUE(find && work);
    auto* system = f->findChild<QMenu*>(QStringLiteral("System"));
    ASSERT_NE(system, nullptr);
    const QList<QAction*> items = system->actions();
    const qsizetype at = items.indexOf(find);
    // indexOf gives -1 for an action outside this menu, and the entry after it must exist before
    // it can be read.
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, items.size());
    EXPECT_EQ(items.at(at + 1), work);
    work->trigger();
    EXPECT_EQ(launched, 1);
    // An empty launcher replaces the lambda, which refers to the local counter and must not stay
    // registered after the test.
    RegisterFormLauncher(QStringLiteral("ShowDokumentRoboczyForm"), TFormLauncher());
}

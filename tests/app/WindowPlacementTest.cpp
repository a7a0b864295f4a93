// Windows of every family open inside the available area of the screen,
// their title bar included, as a user opens them from the main window:
// lists, dictionaries, report windows with their parameter dialogs, and
// document windows. The same cases run on a laptop's screen (offscreen,
// where the frame is known at once) and on an X display with a window
// manager, which frames a window only some time after it is shown: a window
// placed in that moment must not be placed by its client area.
#include "app/WindowRegistration.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtGlobals.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/purchases/PurchaseInvoiceActions.h"
#include "core/MirtTransactions.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "ui/BaseForm.h"
#include "ui/MirtMainFloatForm.h"
#include "ui/launchers/WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kel::test::recorder;

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Waits until the window system has framed the window: offscreen at once,
// on X11 once the window manager has put its frame around it.
bool framed(QWidget* Window)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        if (Window->isVisible() && Window->windowHandle() && !Window->windowHandle()->frameMargins().isNull())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return false;
}

// Where the window stands once framed, against the available area of its
// screen; empty when it lies inside. On X11 a window the window manager put
// off the screen is brought back once framed, a moment later: it is given
// a second for that.
QString misplacement(QWidget* Window)
{
    if (!framed(Window))
        return QStringLiteral("never framed");
    const auto area = [Window] {
        QScreen* screen = Window->screen();
        return screen ? screen->availableGeometry() : QRect();
    };
    QElapsedTimer waited;
    waited.start();
    while (onX11() && !area().contains(Window->frameGeometry()) && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QRect frame = Window->frameGeometry();
    const QRect inside = area();
    if (inside.contains(frame))
        return {};
    return QStringLiteral("frame %1,%2 %3x%4 outside %5,%6 %7x%8%9")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(inside.x())
        .arg(inside.y())
        .arg(inside.width())
        .arg(inside.height())
        .arg(frame.top() < inside.top() ? QStringLiteral(" (the title bar above the screen)") : QString());
}

QSet<QWidget*> shownWindows()
{
    QSet<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w;
    return out;
}

class WindowPlacement : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!kel::test::haveCluster())
            return;
        RegisterProgramWindows();
    }
    void SetUp() override
    {
        if (!kel::test::haveCluster())
            GTEST_SKIP() << "no test cluster";
        kel::test::dataModule();
        recorder().clear();
        CurrentUserId = -1;
        FloatingWindows = true;
        if (!s_main) {
            // A company with its name filled in: the main window of one
            // without asks for it first.
            kel::test::exec(*DM->MirtConnection, QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Hurtownia Testowa'"));
            // The main window as a new workstation opens it: at the top left
            // corner with its designed size.
            s_main = new TMirtMainFloatForm();
            s_main->show();
            ASSERT_TRUE(framed(s_main));
        }
    }
    void TearDown() override
    {
        // A document window asks whether to keep its changes: they are
        // dropped.
        for (QWidget* w : shownWindows())
            if (w != s_main) {
                recorder().answer(kel::ui::ModalResult::No);
                w->close();
            }
        kel::test::processEvents(10);
        recorder().clear();
    }

    // Runs Run and checks every modal dialog it shows while it is open (a
    // parameter dialog a window asks first), ending it with End as its
    // button would, without the questions a window may ask before it
    // closes. The number of dialogs seen.
    static int watchModals(const std::function<void()>& Run, QDialog::DialogCode End, QStringList& Faults)
    {
        int seen = 0;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QPointer<QDialog> modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal)
                return;
            ++seen;
            watch.stop();
            const QString fault = misplacement(modal);
            if (!fault.isEmpty())
                Faults << modal->windowTitle() + QStringLiteral(": ") + fault;
            if (modal)
                modal->done(End);
            watch.start();
        });
        watch.start();
        Run();
        kel::test::processEvents(50);
        watch.stop();
        return seen;
    }

    // Runs Launcher as the main window's menu does and checks every window
    // it shows: the modal ones (a parameter dialog) while they are open,
    // then the window left open.
    void expectInside(const QString& Launcher, int Width = 0)
    {
        SCOPED_TRACE(Launcher.toStdString());
        const QSet<QWidget*> before = shownWindows();
        QStringList faults;
        TLaunchArgs args;
        args.Owner = s_main;
        args.Width = Width;
        int opened = watchModals([&] { EXPECT_TRUE(RunFormLauncher(Launcher, args)); }, QDialog::Rejected, faults);
        for (QWidget* w : shownWindows()) {
            if (before.contains(w))
                continue;
            ++opened;
            const QString fault = misplacement(w);
            if (!fault.isEmpty())
                faults << w->windowTitle() + QStringLiteral(": ") + fault;
        }
        EXPECT_GT(opened, 0) << "no window opened";
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }

    // Checks the document windows Open shows, and the dialogs they ask
    // while they open (taken with their defaults).
    void expectDocumentInside(const char* What, const std::function<void()>& Open)
    {
        SCOPED_TRACE(What);
        const QSet<QWidget*> before = shownWindows();
        QStringList faults;
        watchModals(Open, QDialog::Accepted, faults);
        int opened = 0;
        for (QWidget* w : shownWindows()) {
            if (before.contains(w))
                continue;
            ++opened;
            // A document window fits itself again once it is framed.
            framed(w);
            kel::test::processEvents(onX11() ? 200 : 20);
            const QString fault = misplacement(w);
            if (!fault.isEmpty())
                faults << w->windowTitle() + QStringLiteral(": ") + fault;
        }
        EXPECT_GT(opened, 0) << "no window opened: " << recorder().shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }

    static inline TMirtMainFloatForm* s_main = nullptr;
};

} // namespace

// The main menu's lists take the width the menu gives them (796) and open
// beside the main window.
TEST_F(WindowPlacement, ListsOpenInsideTheScreen)
{
    for (const char* launcher :
         {"ShowListNKFloatForm", "ShowListFakturyFloatForm", "ShowListFakturyZakupuFloatForm", "ShowListKFZFloatForm",
          "ShowListTowaryFloatForm", "ShowListKontrahenciFloatForm", "ShowListWydaniaZewnetrzneFloatForm",
          "ShowListInwentaryzacjeFloatForm", "ShowListKPKWFloatForm", "ShowListNaleznosciFloatForm",
          "ShowListRozliczeniaNaleznosciFloatForm", "ShowListZamowieniaWlasneFloatForm", "ShowListOSFloatForm",
          "ShowListZPForm", "ShowListCennikFloatForm"})
        expectInside(QString::fromLatin1(launcher), 796);
}

TEST_F(WindowPlacement, DictionariesOpenInsideTheScreen)
{
    for (const char* launcher :
         {"ShowListFormaPlatnosciForm", "ShowListVATForm", "ShowListMagazynForm", "ShowListWalutaForm",
          "ShowListJednostkaMiaryForm", "ShowListBankForm", "ShowListKasaForm", "ShowListGrupaTowarowForm",
          "ShowListUzytkownikForm", "ShowListProfilFloatForm"})
        expectInside(QString::fromLatin1(launcher));
}

// A report window and the parameter dialog it asks first.
TEST_F(WindowPlacement, ReportsAndTheirParameterDialogsOpenInsideTheScreen)
{
    for (const char* launcher :
         {"ShowRaportObrotOkresowoForm", "ShowRaportObrotKontrahentForm", "ShowRaportObrotTowarForm",
          "ShowRaportNaleznosciForm", "ShowRaportMagazynyForm", "OpenRejestrKasowy", "OpenRejestrVAT2011",
          "ShowRaportJPKFaForm", "ShowEditUstawieniaForm", "ShowEditUstawieniaLokalneForm"})
        expectInside(QString::fromLatin1(launcher));
}

// A document window grows to its contents as far as the screen holds it:
// the purchase and sales invoices and the internal VAT invoice made from a
// purchase invoice.
TEST_F(WindowPlacement, DocumentWindowsOpenInsideTheScreen)
{
    kel::db::Connection& main = *DM->MirtConnection;
    kel::test::MasterData md(main);
    const int supplier = md.customer();
    const int fz = kel::test::value(main,
                                    QStringLiteral("INSERT INTO FZ (DATA, IDX, NR, NRORG, X_FIRMA, X_WALUTA, KURSWALUTY, "
                                                   "DATAWYSTAWIENIA, TERMINPLATNOSCI, WARTOSCNETTO, WARTOSCVAT, "
                                                   "WARTOSCBRUTTO) VALUES (now(), 1, '1/P', 'HURT/P', :F, -1, 1, "
                                                   "current_date, current_date, 100, 23, 123) RETURNING ID"),
                                    {supplier})
                       .toInt();
    const auto openNew = [](int WindowType) {
        return [WindowType] {
            TOpenDocumentRequest r;
            r.Owner = MainForm();
            r.WindowType = WindowType;
            r.NewDocument = true;
            r.OwnsConnection = true;
            r.Connection = OpenTransactionConnection(nullptr, true);
            OpenDocumentWindow(r);
        };
    };
    expectDocumentInside("a new purchase invoice", openNew(dwtFZ));
    expectDocumentInside("a new sales invoice", openNew(dwtFS));
    expectDocumentInside("the internal invoice of a purchase invoice",
                         [&] {
                             // As the purchase invoice's window asks it, on its own transaction.
                             std::unique_ptr<kel::db::Connection> invoiceWindow(OpenTransactionConnection(nullptr, true));
                             kel::purchases::OpenInternalInvoice(s_main, *invoiceWindow, fz);
                         });
}

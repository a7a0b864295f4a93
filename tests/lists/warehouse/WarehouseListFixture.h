/*
 * Gives a test a known user, rights and empty document tables, with helpers that write documents
 * straight to the database and read a list's rows back. SetUp() builds on the stock fixture's
 * connection and master data; TearDown() undoes the rights and the global switches before handing
 * back to it. Documents are best made before a list is shown, since the list shows what it read. A
 * modal window blocks its caller, so whenShown() has to be called before the window is opened.
 */
#pragma once

// The warehouse lists' tests: a clean slate of warehouse documents in the
// binary's own database, a user with the lists' rights, a warehouse, a
// customer, and the lists shown offscreen over every date.
#include "tests/documents/stock/StockFixture.h"

#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "platform/db/QueryModel.h"
#include "tests/support/Offscreen.h"
#include "tests/support/RecordingOpener.h"
#include "ui/BaseListForm.h"
#include "ui/OkresPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>

namespace kel::warehouselisttest {

// A fixed id lets the user's row outlive a test: SetUp() inserts it if it is missing, and
// TearDown() takes away its rights but not the row.
constexpr int kUser = 956;

// Runs Body on the first shown window of type T from a timer (a modal one
// runs inside its own loop); Body must end the window.
template <class T>
void whenShown(std::function<void(T&)> Body)
{
    auto* timer = new QTimer(qApp);
    // Shared and captured by value, because the timer's function runs after whenShown() has
    // returned.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, Body, started] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* t = qobject_cast<T*>(w);
            if (t && t->isVisible()) {
                // Stopped before Body runs: Body may turn the event loop, and another tick would
                // call it again on the same window. The timer is deleted later because its own
                // signal is still being handled.
                timer->stop();
                timer->deleteLater();
                Body(*t);
                // Body may close the window but not delete it, as it is looked at once more here.
                // Rejecting a window left open lets a modal call return, so the test fails instead
                // of hanging.
                if (t->isVisible()) {
                    ADD_FAILURE() << "the window stayed open";
                    t->reject();
                }
                return;
            }
        }
        if (started->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "window never shown";
        }
    });
    timer->start(20);
}

class WarehouseListFixture : public kel::stocktest::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        kel::test::exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (:U, 'test_magazyn', true) "
                                           "ON CONFLICT (ID) DO NOTHING"),
                        {kUser});
        // Every list runs over all dates: nothing of an earlier test may show.
        kel::test::exec(*c, QStringLiteral("TRUNCATE WZ, WZ_X_TOWAR, PZ, PZ_X_TOWAR, KOSZT, MM, MM_X_TOWAR, MM_X_WZ, "
                                           "MM_X_PZ, DOC_HISTORY, WZ_X_FS, WZ_X_DZ, ZEZ_X_PZ, ZZ_X_WZ, WZ_KARTON, "
                                           "NUMERSERYJNYHIST, PZ_X_FZ, PZ_X_FS, PZ_X_KFS, WZ_X_KFS, WZ_X_KFZ, "
                                           "WZ_X_UZ, KELLOG CASCADE"));
        // Set before setRights(), because the functions that load the rights are given no user.
        CurrentUserId = kUser;
        AuditLogActive = true;
        setRights({102, 202, 401, 402, 403, 404, 405});
        // Settings stored by an earlier test could change what the next list shows.
        DeleteRegKey(TBaseListForm::ListsKey());
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel"));
        warehouse = Warehouse();
        // One firm serves as the customer of issues and the supplier of receipts.
        customer = Supplier(QStringLiteral("Hurtownia Łódź"));
    }

    // Rows and flags are cleared before each reload, so the rights held in memory go as well as
    // those in the tables. The base class comes last because these statements still use its
    // connection.
    void TearDown() override
    {
        kel::test::exec(*c, QStringLiteral("UPDATE UZYTKOWNIK SET B_MAGAZYN_PRAWA = false WHERE ID = :U"), {kUser});
        kel::test::exec(*c, QStringLiteral("DELETE FROM MAGAZYN_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        WarehouseRightsActive = false;
        LoadPrawaMagazyn();
        kel::test::exec(*c, QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        LoadPrawaUzytkownika();
        CurrentUserId = -1;
        AuditLogActive = false;
        StockFixture::TearDown();
    }

    // The user sees and works only in the warehouses given, with the rights given.
    void limitTo(const QList<int>& Warehouses, const QList<int>& Rights)
    {
        // Replaces an earlier limit with each pairing of the two lists: 2 warehouses and 3 rights
        // give 6 rows. An empty list gives no rows, with the limit still switched on.
        kel::test::exec(*c, QStringLiteral("UPDATE UZYTKOWNIK SET B_MAGAZYN_PRAWA = true WHERE ID = :U"), {kUser});
        kel::test::exec(*c, QStringLiteral("DELETE FROM MAGAZYN_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        for (int w : Warehouses)
            for (int r : Rights)
                kel::test::exec(*c, QStringLiteral("INSERT INTO MAGAZYN_X_PRAWA (X_UZYTKOWNIK, X_MAGAZYN, X_PRAWA) "
                                                   "VALUES (:U, :M, :R)"),
                                {kUser, w, r});
        WarehouseRightsActive = true;
        LoadPrawaMagazyn();
    }

    // The rights given replace the user's old ones and are not added to them.
    void setRights(const QList<int>& Rights)
    {
        kel::test::exec(*c, QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        for (int r : Rights)
            kel::test::exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"),
                            {kUser, r});
        LoadPrawa();
        LoadPrawaUzytkownika();
    }

    // An issue header of a kind with a number and index.
    int issue(int Kind, const QString& Date, const QString& Nr, int Idx, int Customer = -1)
    {
        // A negative Customer means the fixture's firm; 0 is passed on as it is, for a document
        // without one. IDX is written by an update of its own once the row exists.
        kel::test::MasterData::Issue i;
        i.warehouse = warehouse;
        i.date = Date;
        i.number = Nr;
        i.subtype = Kind;
        i.customer = Customer < 0 ? customer : Customer;
        const int wz = md->issue(i);
        kel::test::exec(*c, QStringLiteral("UPDATE WZ SET IDX = :I WHERE ID = :ID"), {Idx, wz});
        return wz;
    }

    int receipt(int Kind, const QString& Date, const QString& Nr, int Idx, int Customer = -1)
    {
        kel::test::MasterData::Receipt r;
        r.warehouse = warehouse;
        r.date = Date;
        r.number = Nr;
        r.subtype = Kind;
        r.supplier = Customer < 0 ? customer : Customer;
        const int pz = md->receipt(r);
        kel::test::exec(*c, QStringLiteral("UPDATE PZ SET IDX = :I WHERE ID = :ID"), {Idx, pz});
        return pz;
    }

    template <class T>
    void showOverAllDates(T& List)
    {
        List.show();
        kel::test::processEvents();
        List.QList->readAll();
    }

    // The values of Field of the listed rows, in list order.
    static QStringList column(TBaseListForm& List, const QString& Field)
    {
        // All rows are read first, so that rowCount() covers the whole list.
        List.QList->readAll();
        QStringList out;
        for (int r = 0; r < List.QList->rowCount(); ++r)
            out << List.QList->value(r, Field).toString();
        return out;
    }

    // Gives false when no row has the value, so tests wrap it in ASSERT_TRUE. UpdateActions() is
    // called directly, so the actions match the new row before a test looks at them.
    static bool focus(TBaseListForm& List, const QString& Field, const QVariant& Value)
    {
        List.QList->readAll();
        const int row = List.QList->findRow(Field, Value);
        if (row < 0)
            return false;
        List.GridListaViewTable->setCurrentIndex(List.QList->index(row, 0));
        List.GridListaViewTable->selectRow(row);
        List.UpdateActions();
        return true;
    }

    // A wide list window on the whole screen, laid out.
    static void fitScreen(QWidget& Window)
    {
        // The size stays within the screen: 1920 pixels of room give a width of 1200, while 1024
        // give 1014.
        const QRect room = Window.screen()->availableGeometry();
        Window.move(room.topLeft());
        Window.resize(std::min(1200, room.width() - 10), std::min(480, room.height() - 40));
        kel::test::processEvents(50);
    }

    // Like is an SQL pattern; without a wildcard it has to match the whole text.
    int auditEntries(const QString& Like)
    {
        return kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS LIKE :L"), {Like}).toInt();
    }

    int warehouse = 0;
    int customer = 0;
};

} // namespace kel::warehouselisttest

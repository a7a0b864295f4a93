/*
 * Checks the audit log window against seven log rows placed at the edges of its periods. SetUp
 * writes the rows, a test sets the year, month or neither on the period panel, and Apply refills
 * the grid, which is then read column by column by field name. Setting the panel is not taken as
 * enough: each test calls Apply, and must see it succeed, before it reads the rows.
 */
#include "lists/audit/AuditLog.h"
#include "lists/audit/Auditing.h"

#include "core/MirtDM.h"
#include "tests/support/DataModule.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "ui/OkresPanel.h"

#include <QApplication>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Fixture that rewrites the log before each test. The rows are inserted out of time order, so a
// list in the right order shows that the window sorts them.
class Auditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kel::test::haveCluster()) << "no test cluster";
        kel::test::dataModule();
        kel::test::recorder().clear();
        // The log is emptied each time, but the user and the right may still be there from an
        // earlier test, hence ON CONFLICT DO NOTHING. Two rows lie just inside the full range, in
        // 1980 and at the end of 2058, and one lies a second before it starts.
        exec(QStringLiteral(
            "DELETE FROM KELLOG; "
            "INSERT INTO UZYTKOWNIK (ID, LOGIN, IMIE, NAZWISKO, B_AKTYWNY) VALUES (931, 'akowal', 'Anna', 'Kowal', true) "
            "ON CONFLICT (ID) DO NOTHING; "
            "INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (99031, 'Prawo testowe', 'Testy') ON CONFLICT (ID) DO NOTHING; "
            // the last fraction of March's last second, and the first moment of April
            "INSERT INTO KELLOG (CZAS, X_PRAWA, X_UZYTKOWNIK, OPIS, GRUPA, STANOWISKO) VALUES "
            "('2017-03-31 23:59:59.5', 99031, 931, 'Koniec marca', 'Administracja', 'KASA1'), "
            "('2017-04-01 00:00:00', NULL, NULL, 'Początek kwietnia', 'System', 'KASA2'), "
            "('2017-03-01 00:00:00', 1003, 931, 'Początek marca', 'Administracja', 'KASA1'), "
            "('2017-02-28 23:59:59.999', 1003, 931, 'Koniec lutego', 'Administracja', 'KASA1'), "
            "('1980-01-01 00:00:00', NULL, 931, 'Najstarsza', 'System', 'KASA1'), "
            "('2058-12-31 23:59:59.75', NULL, 931, 'Najnowsza', 'System', 'KASA1'), "
            "('1979-12-31 23:59:59', NULL, 931, 'Przed zakresem', 'System', 'KASA1')"));
    }

    void exec(const QString& sql) { DM->MirtConnection->exec(sql); }

    static QStringList column(const QTableView* grid, const QString& field)
    {
        // The cast is not checked at run time: the grid must have a QueryModel as its direct
        // model, not a proxy around one.
        auto* model = static_cast<kel::db::QueryModel*>(grid->model());
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->value(r, field).toString();
        return out;
    }
};

TEST_F(Auditing, AMonthEndsAfterTheLastFractionOfItsLastDay)
{
    // March must take in the row at 23:59:59.5 on the 31st and leave out both its neighbours:
    // 23:59:59.999 on 28 February and midnight on 1 April. An end at 23:59:59 sharp would lose the
    // first of these.
    TAuditingForm f(nullptr, 1, nullptr, nullptr);
    f.show();
    kel::test::processEvents(20);
    f.OkresPanel->SetCRokChecked(true);
    f.OkresPanel->SetCRokValue(2017);
    f.OkresPanel->SetCMiesiacValue(3);
    ASSERT_TRUE(f.OkresPanel->Apply());
    EXPECT_EQ(column(f.GridAuditing, QStringLiteral("opis")),
              (QStringList{QStringLiteral("Początek marca"), QStringLiteral("Koniec marca")}));
    // The half second is cut off in the text. Rounding up would show this row as the first moment
    // of April.
    EXPECT_EQ(column(f.GridAuditing, QStringLiteral("czas")).last(), QStringLiteral("2017-03-31 23:59:59"));
    EXPECT_EQ(column(f.GridAuditing, QStringLiteral("imienazwisko")).last(), QStringLiteral("Anna Kowal"));
    EXPECT_EQ(column(f.GridAuditing, QStringLiteral("wartosc")).last(), QStringLiteral("Prawo testowe"));

    // April: the action without user or right still shows, with empty cells.
    f.OkresPanel->SetCMiesiacValue(4);
    // The year set above still holds; only the month has changed.
    ASSERT_TRUE(f.OkresPanel->Apply());
    EXPECT_EQ(column(f.GridAuditing, QStringLiteral("opis")), QStringList{QStringLiteral("Początek kwietnia")});
    // One empty cell, not an empty list: the row has no user, and a join that demanded one would
    // drop it.
    EXPECT_EQ(column(f.GridAuditing, QStringLiteral("imienazwisko")), QStringList{QString()});
    EXPECT_EQ(column(f.GridAuditing, QStringLiteral("kategoria")), QStringList{QStringLiteral("System")});
}

TEST_F(Auditing, WithNeitherOptionTheWholeRangeShowsInOrder)
{
    TAuditingForm f(nullptr, 1, nullptr, nullptr);
    f.show();
    kel::test::processEvents(20);
    f.OkresPanel->SetCRokChecked(false);
    f.OkresPanel->SetCOkresChecked(false);
    ASSERT_TRUE(f.OkresPanel->Apply());
    // No option chosen still means a bounded period: the row of 1979-12-31 is missing from the
    // list below, while the one in the last second of 2058 is in it.
    EXPECT_EQ(f.OkresPanel->GetOkresRodzaj(), orAll);
    EXPECT_EQ(column(f.GridAuditing, QStringLiteral("opis")),
              (QStringList{QStringLiteral("Najstarsza"), QStringLiteral("Koniec lutego"), QStringLiteral("Początek marca"),
                           QStringLiteral("Koniec marca"), QStringLiteral("Początek kwietnia"),
                           QStringLiteral("Najnowsza")}));

    // Captions and widths as the users know them, the key column hidden.
    QStringList captions;
    // Joins caption and width of each visible column, so one comparison covers order, text, size
    // and which columns are hidden.
    for (int c = 0; c < f.GridAuditing->model()->columnCount(); ++c)
        if (!f.GridAuditing->isColumnHidden(c))
            captions << f.GridAuditing->model()->headerData(c, Qt::Horizontal).toString() + QLatin1Char('/')
                            + QString::number(f.GridAuditing->columnWidth(c));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Czas/140"), QStringLiteral("Użytkownik/200"),
                                     QStringLiteral("Kategoria/200"), QStringLiteral("Czynność/340"),
                                     QStringLiteral("Wymagane prawo/200"), QStringLiteral("Grupa/200"),
                                     QStringLiteral("Stanowisko/200")}));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Okno śledzenia zmian"));
    EXPECT_EQ(f.width(), 796);
    // A set size gives the picture the same dimensions on each run.
    f.resize(796, 420);
    kel::test::processEvents(20);
    EXPECT_FALSE(kel::test::grabToPng(&f, QStringLiteral("audit-viewer")).isEmpty());
}

} // namespace

// The print options window against the test company: every row of the
// parameter table round-trips, absent rows stay absent, and the headers
// page offers only what fits the current header.
#include "core/Login.h"
#include "core/MirtSettings.h"
#include "masterdata/settings/OpcjeWydrDokument.h"
#include "masterdata/settings/PrintOptions.h"
#include "masterdata/settings/SettingsWindows.h"
#include "tests/masterdata/MasterWindowTest.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>

#include <memory>

using kel::settings::PrintParameters;
using kel::settings::TPrintParameter;
using kel::test::recorder;
using kel::ui::DialogKind;

namespace {

// Exercises the print options window against the rows of PARAMETRY_WYDRUKU, which are addressed by
// document kind and parameter number. PrintParameters() lists the rows the window writes, and
// Control() gives the widget for such a pair, so whole-table checks are loops over that list.
// SetUp first records what a new company was given and only then rewrites the rows, so that order
// must be kept. A test opens the window, changes controls, presses OK and compares the stored
// rows, the workstation's copies or a second window.
class PrintOptions : public kel::test::MasterWindowTest {
protected:
    PrintOptions()
        : MasterWindowTest([] { RegisterSettingsWindows(); })
    {
    }
    void SetUp() override
    {
        MasterWindowTest::SetUp();
        // A skipped test must not touch the database, and it also leaves the catalogue snapshot
        // below to the first test that really runs.
        if (IsSkipped())
            return;
        // What the catalogue gave this binary's new company, before any test
        // changed it.
        static bool first = true;
        // The flag is static and so shared by all tests of the process. The snapshot is possible
        // only once, because the DELETE further down destroys what the catalogue supplied.
        if (first) {
            first = false;
            // Grouping by kind and number keeps the row count along with the value, so a
            // duplicated row shows up as a count above 1.
            kel::db::Query q(main(), QStringLiteral("SELECT TYPDOKUMENTU, D_PARAMETR, COUNT(*) AS N, MIN(WARTOSC) AS W "
                                                    "FROM PARAMETRY_WYDRUKU GROUP BY 1, 2"));
            q.open();
            for (bool ok = q.first(); ok; ok = q.next())
                catalogueRows()[{q[QStringLiteral("TYPDOKUMENTU")].asInteger(), q[QStringLiteral("D_PARAMETR")].asInteger()}] =
                    {q[QStringLiteral("N")].asInteger(), q[QStringLiteral("W")].asString()};
        }
        // Each test starts from the rows a new company holds.
        exec(QStringLiteral("DELETE FROM PARAMETRY_WYDRUKU WHERE TYPDOKUMENTU IN (0, 3, 11)"));
        // A flag starts as the word False and a text as an empty string. The rows must exist
        // before a window is saved, since saving does not create missing ones.
        for (const TPrintParameter& p : PrintParameters())
            kel::test::exec(main(), QStringLiteral("INSERT INTO PARAMETRY_WYDRUKU (TYPDOKUMENTU, D_PARAMETR, WARTOSC) "
                                                   "VALUES (:K, :N, :W)"),
                            {p.Kind, p.Number, p.Flag ? QStringLiteral("False") : QStringLiteral("")});
        // The header tables are emptied too, because the test of the headers page counts its rows.
        exec(QStringLiteral("DELETE FROM FS_NAGLOWEK; DELETE FROM FS_ZALICZKOWA_NAGLOWEK; DELETE FROM FS_KONCOWA_NAGLOWEK"));
    }
    std::unique_ptr<TOpcjeWydrukuDokumentu> open()
    {
        auto f = std::make_unique<TOpcjeWydrukuDokumentu>(nullptr);
        showActive(f.get());
        return f;
    }
    // The list of values follows the order of the placeholders: the kind first, then the number.
    QString stored(int Kind, int Number)
    {
        return kel::test::text(main(), QStringLiteral("SELECT WARTOSC FROM PARAMETRY_WYDRUKU WHERE TYPDOKUMENTU = :K "
                                                      "AND D_PARAMETR = :N"),
                               {Kind, Number});
    }
    // The test framework builds a new fixture object for each test, so the snapshot lives in a
    // function-level static and not in a member.
    static QMap<QPair<int, int>, QPair<int, QString>>& catalogueRows()
    {
        static QMap<QPair<int, int>, QPair<int, QString>> rows;
        return rows;
    }
    // The text carries its own kind and number, for example "tekst 3.4 „ą”", so a value saved to
    // the wrong row cannot match. Polish letters and quotation marks are included to test their
    // storage.
    static QString sample(const TPrintParameter& p) { return QStringLiteral("tekst %1.%2 „ą”").arg(p.Kind).arg(p.Number); }
};

// A new company holds every row the window writes.
TEST_F(PrintOptions, ANewCompanyHoldsEveryRowOfTheWindow)
{
    // value() gives a count of 0 for a pair that is not in the snapshot, so a missing row fails
    // the same check as a duplicated one.
    for (const TPrintParameter& p : PrintParameters()) {
        const auto row = catalogueRows().value({p.Kind, p.Number});
        EXPECT_EQ(row.first, 1) << p.Kind << "." << p.Number;
        EXPECT_EQ(row.second, p.Flag ? QStringLiteral("False") : QString()) << p.Kind << "." << p.Number;
    }
}

// Every row both ways: texts as typed, flags as "True" and "False"; the
// workstation text, the logo and watermark copies and the default mark.
TEST_F(PrintOptions, EveryRowRoundTrips)
{
    // A mark that is not yet the default is picked, so that choosing it is a real change.
    const int mark = count(QStringLiteral("SELECT ID FROM OZNACZENIE_DOKUMENTU WHERE NOT B_DOMYSLNY ORDER BY ID LIMIT 1"));
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        {
            auto f = open();
            // The widget's type decides how it is set. The PKWiU row is a pair of radio buttons,
            // and there "off" is reached by checking the partner, because a radio button in an
            // exclusive group cannot simply be unchecked.
            for (const TPrintParameter& p : PrintParameters()) {
                QWidget* c = f->Control(p.Kind, p.Number);
                ASSERT_TRUE(c) << p.Kind << "." << p.Number;
                if (auto* e = qobject_cast<QLineEdit*>(c))
                    e->setText(on ? sample(p) : QString());
                else if (auto* m = qobject_cast<QPlainTextEdit*>(c))
                    m->setPlainText(on ? sample(p) + QStringLiteral("\ndruga linia") : QString());
                else if (c == f->rbPKWiUZamiastSymbolu)
                    (on ? f->rbPKWiUZamiastSymbolu : f->rbPKWiUPrzyNazwie)->setChecked(true);
                else
                    qobject_cast<QAbstractButton*>(c)->setChecked(on);
            }
            f->edtPRNN1->setText(on ? QStringLiteral("Stanowisko 2") : QString());
            // The mark is chosen in the first pass only. The second pass saves without touching
            // it, and the check below expects the same default both times.
            if (on)
                f->cmbOznaczenieDokumentu->setCurrentIndex(f->cmbOznaczenieDokumentu->findData(mark));
            f->btnOK->click();
            ASSERT_FALSE(f->isVisible());
        }
        for (const TPrintParameter& p : PrintParameters()) {
            // The multi-line box was given a second line, so the row of kind 3 and number 4 is the
            // one whose expected text has it. For kind 3, number 7 the plain sample is expected.
            QString expected;
            if (p.Flag)
                expected = on ? QStringLiteral("True") : QStringLiteral("False");
            else if (on)
                expected = sample(p) + (p.Kind == 3 && p.Number == 4 ? QStringLiteral("\ndruga linia") : QString());
            EXPECT_EQ(stored(p.Kind, p.Number), expected) << p.Kind << "." << p.Number;
        }
        // The fallback is a question mark, so in the "off" pass an empty text must really be
        // stored; a missing value would read as the mark.
        EXPECT_EQ(ReadSettingString(QStringLiteral("PRNN1"), QStringLiteral("?")), on ? QStringLiteral("Stanowisko 2") : QString());
        // The workstation's copies of these two rows must follow the save at once: PrintText07
        // belongs to kind 0, number 7, and PrintText37 to kind 3, number 7.
        EXPECT_EQ(MirtValues.PrintText07, on ? sample({0, 7, false}) : QString());
        EXPECT_EQ(MirtValues.PrintText37, on ? sample({3, 7, false}) : QString());
        EXPECT_EQ(count(QStringLiteral("SELECT ID FROM OZNACZENIE_DOKUMENTU WHERE B_DOMYSLNY")), mark);
        auto again = open();
        EXPECT_EQ(again->edtN2->text(), on ? sample({0, 2, false}) : QString());
        // Both buttons are checked so that exactly one of the pair is on after loading, in either
        // pass.
        EXPECT_EQ(again->rbPKWiUZamiastSymbolu->isChecked(), on);
        EXPECT_EQ(again->rbPKWiUPrzyNazwie->isChecked(), !on);
        EXPECT_EQ(qobject_cast<QAbstractButton*>(again->Control(11, 3))->isChecked(), on);
        EXPECT_EQ(again->edtPRNN1->text(), on ? QStringLiteral("Stanowisko 2") : QString());
        EXPECT_EQ(again->cmbOznaczenieDokumentu->currentData().toInt(), mark);
    }
}

// A flag stored in another case still reads as set.
TEST_F(PrintOptions, FlagsReadTrueInAnyCase)
{
    exec(QStringLiteral("UPDATE PARAMETRY_WYDRUKU SET WARTOSC = 'tRUE' WHERE TYPDOKUMENTU = 3 AND D_PARAMETR = 3"));
    // Only the word true counts, whatever its case. Another word for yes, such as Tak, has to read
    // as not set.
    exec(QStringLiteral("UPDATE PARAMETRY_WYDRUKU SET WARTOSC = 'Tak' WHERE TYPDOKUMENTU = 3 AND D_PARAMETR = 6"));
    auto f = open();
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(f->Control(3, 3))->isChecked());
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(f->Control(3, 6))->isChecked());
}

// Saving updates existing rows and passes over missing ones without an error.
TEST_F(PrintOptions, AnAbsentRowIsNotCreated)
{
    // One text row and one flag row are removed, so both kinds of value are tried.
    exec(QStringLiteral("DELETE FROM PARAMETRY_WYDRUKU WHERE TYPDOKUMENTU = 3 AND D_PARAMETR IN (4, 9)"));
    auto f = open();
    f->memoFS->setPlainText(QStringLiteral("nie ma gdzie"));
    qobject_cast<QAbstractButton*>(f->Control(3, 9))->setChecked(true);
    // This row still exists, so its new text shows that the save went on past the missing ones.
    f->edtKodeks->setText(QStringLiteral("art. 455 KC"));
    f->btnOK->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PARAMETRY_WYDRUKU WHERE TYPDOKUMENTU = 3 AND D_PARAMETR IN (4, 9)")), 0);
    EXPECT_EQ(stored(0, 4), QStringLiteral("art. 455 KC"));
}

// Covers the logo box, which is filled through a file choice and emptied with Delete.
TEST_F(PrintOptions, LogoBoxTakesAChosenFileAndDeleteEmptiesIt)
{
    auto f = open();
    QString askedTitle;
    // The file choice is a replaceable function of the form, so the test can answer it without a
    // file dialog and note the title it was given.
    f->chooseFile = [&](QWidget*, const QString& Title) {
        askedTitle = Title;
        return QStringLiteral("/obrazy/logo.png");
    };
    // Ctrl+Down is the key that asks for a file. From here on the name open means this event and
    // hides the fixture's method.
    QKeyEvent open(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    QApplication::sendEvent(f->edtSciezkaLogo, &open);
    EXPECT_EQ(f->edtSciezkaLogo->text(), QStringLiteral("/obrazy/logo.png"));
    EXPECT_EQ(askedTitle, QStringLiteral("Wybierz logo na dokumenty"));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(f->edtSciezkaLogo, &del);
    EXPECT_TRUE(f->edtSciezkaLogo->text().isEmpty());
}

// The popup offers edit and delete of the current header's kind only; the
// edit opens that kind's editor with the row's id; delete asks first.
TEST_F(PrintOptions, TheHeadersPopupFitsTheCurrentRowsKind)
{
    const int invoice = kel::test::value(main(), QStringLiteral("INSERT INTO FS_NAGLOWEK (NAZWA) VALUES ('Faktura A') RETURNING ID")).toInt();
    // The name contains quotation marks of its own, which the delete question has to carry
    // unchanged.
    const int advance = kel::test::value(main(), QStringLiteral("INSERT INTO FS_ZALICZKOWA_NAGLOWEK (NAZWA, START_DATE) "
                                                                "VALUES ('Zaliczka „B”', '2017-01-01') RETURNING ID")).toInt();
    auto f = open();
    f->pcMain->setCurrentIndex(4);
    ASSERT_EQ(f->tblNaglowki->rowCount(), 2);
    EXPECT_EQ(f->tblNaglowki->item(1, 1)->text(), QStringLiteral("2017-01-01"));
    // Row 0 is the invoice header and row 1 the advance one, in the same order as the first two
    // entries of the action arrays, so k == row picks the matching actions. With row 1 current,
    // only the edit and delete of index 1 may be visible, while adding is offered for all three.
    for (int row : {0, 1}) {
        f->tblNaglowki->setCurrentCell(row, 0);
        // Called directly because the test does not open the popup itself.
        f->UpdateHeaderMenu();
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(f->actDodaj[k]->isVisible());
            EXPECT_EQ(f->actEdytuj[k]->isVisible(), k == row) << row << k;
            EXPECT_EQ(f->actUsun[k]->isVisible(), k == row) << row << k;
        }
    }
    // Starts at -1, which no inserted header can have as its id, so an editor that was not opened
    // cannot pass.
    int seenId = -1;
    TScopedWindow editor(QStringLiteral("ShowEditFakturaZaliczkowaNaglowekForm"), TEditorFactory([&](const TEditorInputs& In) {
        seenId = In.Id;
        auto* d = new TBaseModalForm(In.Owner, In.Connection);
        // The editor cancels itself as soon as its modal run starts; this test needs only the id
        // it was given.
        QTimer::singleShot(0, d, [d] { d->btnCancel->click(); });
        return TWindow(d);
    }));
    ASSERT_TRUE(editor.registered());
    // The loop above ended with row 1 current, so this edit and the deletes below act on the
    // advance header.
    f->actEdytuj[1]->trigger();
    EXPECT_EQ(seenId, advance);

    recorder().answer(kel::ui::ModalResult::No);
    // After No the row must still be there; the same action is then repeated with Yes.
    f->actUsun[1]->trigger();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz usunąć nagłówek „Zaliczka „B””?"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_ZALICZKOWA_NAGLOWEK")), 1);
    recorder().answer(kel::ui::ModalResult::Yes);
    f->actUsun[1]->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_ZALICZKOWA_NAGLOWEK")), 0);
    // The other kind's row must survive, which shows that the delete went to the table of the
    // current kind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_NAGLOWEK WHERE ID = :I"), {invoice}), 1);
    // The list on the window is refreshed by the delete itself, without reopening.
    EXPECT_EQ(f->tblNaglowki->rowCount(), 1);
    f->btnCancel->click();
}

// Goes through the pages in turn and expects no layout flaws on them.
TEST_F(PrintOptions, EveryPageLooksTidy)
{
    auto f = open();
    for (int page = 0; page < f->pcMain->count(); ++page) {
        f->pcMain->setCurrentIndex(page);
        // The page needs a moment of event handling before its layout is final and can be measured
        // or pictured.
        kel::test::processEvents(20);
        EXPECT_EQ(kel::test::untidyPlaces(f.get()), QStringList()) << "page " << page;
        kel::test::grabToPng(f.get(), QStringLiteral("print-options-%1").arg(page));
    }
}

} // namespace

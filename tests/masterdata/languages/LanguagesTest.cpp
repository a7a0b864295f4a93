// Printout languages and the translation window over a company database.
#include "core/MirtDMRoutines.h"
#include "masterdata/common/CommonMasterWindows.h"
#include "masterdata/common/EditGrupaTowarow.h"
#include "masterdata/languages/LanguageWindows.h"
#include "masterdata/languages/ListJezyk.h"
#include "masterdata/languages/ListPoleJezyk.h"
#include "masterdata/languages/Translations.h"
#include "tests/masterdata/MasterWindowTest.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using kel::test::recorder;
using kel::test::selectRow;

namespace {

// Checks the printout languages and their translation window: adding, renaming and deleting a
// language, writing translations, and the fallback to the Polish text. Most tests first add a
// language through the real list and editor, then work on the translation rows that come with it.
// Polish is the row with ID -1, which SetUp keeps while it deletes the languages above 0. Results
// are read back with SQL, so a change that reached just the window would not pass.
class Languages : public kel::test::MasterWindowTest {
protected:
    Languages()
        : MasterWindowTest([] {
            // The language name is edited in TEditGrupaTowarowForm, which comes from the common
            // windows, so both sets have to be registered.
            RegisterCommonMasterWindows();
            RegisterLanguageWindows();
        })
    {
    }

    void SetUp() override
    {
        // The base may skip the test; in that case nothing below may run.
        MasterWindowTest::SetUp();
        if (IsSkipped())
            return;
        exec(QStringLiteral("DELETE FROM JEZYK WHERE ID > 0"));
    }

    // Opens the language list through its registered factory. The caller owns the window, and each
    // call builds a new one that reads the current rows.
    static std::unique_ptr<TListJezykForm> openList()
    {
        TListWindowInputs in;
        in.Launcher = QStringLiteral("ShowListJezykForm");
        TWindow w = ListWindowFactory(in.Launcher)(in);
        std::unique_ptr<TListJezykForm> list(qobject_cast<TListJezykForm*>(w.Form));
        showActive(list.get());
        return list;
    }

    // The language's translation window for a printout kind, as the list opens it.
    static std::unique_ptr<TListPole_JezykForm> openTranslations(int Language, int Type)
    {
        TListWindowInputs in;
        in.Launcher = QStringLiteral("ShowListPole_JezykForm");
        // The language name passed in is fixed, so the id should belong to a language called
        // „angielski” for the window title to agree with its rows.
        in.Values = {{QStringLiteral("LanguageId"), Language},
                     {QStringLiteral("LanguageName"), QStringLiteral("angielski")},
                     {QStringLiteral("DocumentType"), Type},
                     {QStringLiteral("DocumentName"), kel::lang::DocumentTypeName(Type)}};
        TWindow w = ListWindowFactory(in.Launcher)(in);
        std::unique_ptr<TListPole_JezykForm> form(qobject_cast<TListPole_JezykForm*>(w.Form));
        showActive(form.get());
        return form;
    }

    // Adds the language as a user would and then finds its id by name, so the name must not be in
    // the table yet. A null result becomes 0 through toInt, which a caller can check for.
    int addLanguage(const QString& Name)
    {
        auto list = openList();
        whenModal([Name] {
            auto* d = qobject_cast<TEditGrupaTowarowForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Wersja językowa"));
            // isVisibleTo(d) asks whether the box is hidden within the form, whatever the state of
            // the form itself.
            EXPECT_FALSE(d->edtOpis->isVisibleTo(d)) << "a language has no remarks";
            d->edtNazwa->setText(Name);
            d->btnOK->click();
        });
        list->AddRecord();
        return value(QStringLiteral("SELECT ID FROM JEZYK WHERE NAZWA = :N"), {Name}).toInt();
    }
};

TEST_F(Languages, ANewLanguageIsListedOncePerPrintoutKindWithEmptyTranslations)
{
    const int english = addLanguage(QStringLiteral("angielski"));
    ASSERT_GT(english, 0);
    // The number of kinds comes from the database, so adding printout fields of a new kind does
    // not break the test.
    const int kinds = count(QStringLiteral("SELECT COUNT(DISTINCT TYPDOKUMENTU) FROM POLE"));
    auto list = openList();
    int rows = 0;
    QStringList kindNames;
    // The list has a row for each pair of language and printout kind. With five kinds in POLE, the
    // new language must turn up five times.
    for (int r = 0; r < list->QList->rowCount(); ++r)
        if (list->QList->value(r, QStringLiteral("ID")).toInt() == english) {
            ++rows;
            kindNames << list->QList->value(r, QStringLiteral("TYPDOKUMENTU_OPIS")).toString();
        }
    EXPECT_EQ(rows, kinds);
    EXPECT_TRUE(kindNames.contains(QStringLiteral("faktura sprzedaży")));
    EXPECT_TRUE(kindNames.contains(QStringLiteral("dla wszystkich dokumentów")));

    auto window = openTranslations(english, 3);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Wersja języka wydruku „faktura sprzedaży” dla języka „angielski”"));
    EXPECT_EQ(window->Model->rowCount(), count(QStringLiteral("SELECT COUNT(*) FROM POLE WHERE TYPDOKUMENTU = 3")));
    for (const kel::lang::Translation& t : window->Model->Rows())
        EXPECT_TRUE(t.Text.isEmpty()) << t.Polish.toStdString();
    kel::test::grabToPng(window.get(), QStringLiteral("translation-window"));
}

TEST_F(Languages, AnEmptyTranslationPrintsThePolishText)
{
    const int english = addLanguage(QStringLiteral("angielski"));
    // Any field of this kind would do; the smallest ID makes the choice repeatable.
    const int field = value(QStringLiteral("SELECT MIN(ID) FROM POLE WHERE TYPDOKUMENTU = 3")).toInt();
    const QString polish = kel::test::text(main(), QStringLiteral("SELECT POLSKA FROM POLE WHERE ID = :ID"), {field});
    QString printed;
    GetTranslation(*DM, english, field, printed);
    EXPECT_EQ(printed, polish);
    // The translation row already exists, created along with the language, so an update is enough
    // to fill it.
    exec(QStringLiteral("UPDATE POLE_JEZYK SET TLUMACZENIE = 'Invoice' WHERE X_JEZYK = %1 AND X_POLE = %2")
             .arg(english)
             .arg(field));
    GetTranslation(*DM, english, field, printed);
    EXPECT_EQ(printed, QStringLiteral("Invoice"));
}

TEST_F(Languages, ATranslationIsWrittenOnLeavingItsRowAndOnClosing)
{
    const int english = addLanguage(QStringLiteral("angielski"));
    auto window = openTranslations(english, 3);
    // Two rows are needed, because the first edit is written by moving from row 0 to row 1.
    ASSERT_GE(window->Model->rowCount(), 2);
    const int first = window->Model->Rows().at(0).Id;
    const int second = window->Model->Rows().at(1).Id;
    // Reads the translation straight from the table, with NULL as an empty string, so it shows
    // what was written and not what the grid displays.
    auto stored = [&](int id) {
        return kel::test::text(main(), QStringLiteral("SELECT COALESCE(TLUMACZENIE, '') FROM POLE_JEZYK WHERE ID = :ID"),
                               {id});
    };
    TTranslationGrid* grid = window->Grid;
    // Opens the cell's inline editor and changes its text without committing it. The edit stays
    // pending, which is the state that the checks after it depend on.
    auto type = [&](int row, const QString& text) {
        grid->setCurrentIndex(window->Model->index(row, 1));
        grid->edit(window->Model->index(row, 1));
        QLineEdit* editor = nullptr;
        // The view may still hold an editor from an earlier cell that is hidden and waiting to be
        // deleted, so just a visible one is taken.
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        ASSERT_TRUE(editor);
        editor->setText(text);
    };
    type(0, QStringLiteral("Seller's copy"));
    EXPECT_EQ(stored(first), QString()) << "nothing is written while typing";
    grid->setCurrentIndex(window->Model->index(1, 1));  // the cursor goes down a row
    EXPECT_EQ(stored(first), QStringLiteral("Seller's copy")) << "leaving the row writes it";

    type(1, QStringLiteral("Buyer"));
    // The cursor has not left row 1, so closing is the one thing that can trigger this write.
    window->close();
    EXPECT_EQ(stored(second), QStringLiteral("Buyer")) << "closing with an edit pending writes it";
}

TEST_F(Languages, ThePolishBaseIsRenamedButNeitherDeletedNorTranslated)
{
    const int english = addLanguage(QStringLiteral("angielski"));
    auto list = openList();
    // -1 is the Polish base, whose texts are the ones being translated.
    ASSERT_TRUE(selectRow(*list, -1));
    // The enabled state depends on the current row, so it is brought up to date before the actions
    // are read.
    list->UpdateActions();
    EXPECT_TRUE(list->actEdytuj->isEnabled());
    EXPECT_FALSE(list->actUsun->isEnabled());
    EXPECT_FALSE(list->actWersja->isEnabled());
    whenModal([] {
        auto* d = qobject_cast<TEditGrupaTowarowForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->edtNazwa->text(), QStringLiteral("polski"));
        d->edtNazwa->setText(QStringLiteral("polski (PL)"));
        d->btnOK->click();
    });
    list->EditRecord();
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT NAZWA FROM JEZYK WHERE ID = -1")),
              QStringLiteral("polski (PL)"));
    // SetUp deletes languages above 0 but does not restore this row, so the old name is put back
    // by hand for the tests that follow.
    exec(QStringLiteral("UPDATE JEZYK SET NAZWA = 'polski' WHERE ID = -1"));

    // Deleting a language takes its translations with it.
    list->RefreshList();
    ASSERT_TRUE(selectRow(*list, english));
    list->UpdateActions();
    EXPECT_TRUE(list->actWersja->isEnabled());
    // Makes sure there are translations to lose; otherwise the zero count at the end would prove
    // nothing.
    ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM POLE_JEZYK WHERE X_JEZYK = :J"), {english}), 0);
    recorder().answer(kel::ui::ModalResult::Yes);
    list->DeleteRecord();
    EXPECT_EQ(recorder().messages().at(0).text(), QStringLiteral("Czy chcesz usunąć wersję językową „angielski”?"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JEZYK WHERE ID = :J"), {english}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POLE_JEZYK WHERE X_JEZYK = :J"), {english}), 0);
}

} // namespace

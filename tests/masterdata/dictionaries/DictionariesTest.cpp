// The general dictionaries over a company database. Windows open through
// the registry their family filled, editors through their launchers, as
// the program opens them; modal editors are driven once they run.
#include "core/MirtRights.h"
#include "masterdata/common/AmountEdit.h"
#include "masterdata/common/CommonMasterWindows.h"
#include "masterdata/common/EditGrupaTowarow.h"
#include "masterdata/dictionaries/DictionaryChecks.h"
#include "masterdata/dictionaries/DictionaryDialogs.h"
#include "masterdata/dictionaries/DictionaryEditors.h"
#include "masterdata/dictionaries/DictionaryLists.h"
#include "masterdata/dictionaries/DictionaryWindows.h"
#include "tests/masterdata/MasterWindowTest.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using kel::test::recorder;
using kel::test::selectRow;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Fixture for the dictionary windows: it opens lists by launcher name, reads what their grids show
// and gives a test a second connection when it has to see only committed rows.
class Dictionaries : public kel::test::MasterWindowTest {
protected:
    // The base class is handed the registration as a function. Both families are registered
    // because openList() finds a window only through the factory stored under its launcher's name.
    Dictionaries()
        : MasterWindowTest([] {
            RegisterCommonMasterWindows();
            RegisterDictionaryWindows();
        })
    {
    }

    // A list window as its launcher makes it.
    static std::unique_ptr<TDictionaryListForm> openList(const char* Launcher)
    {
        // The launcher name serves twice: it picks the factory and travels in the inputs the
        // factory gets. The returned pointer owns the form, so the window goes when the test lets
        // go of it. A form of another class gives a null pointer from the cast.
        TListWindowInputs in;
        in.Launcher = QString::fromLatin1(Launcher);
        in.Mode = lmBrowse;
        TWindow w = ListWindowFactory(in.Launcher)(in);
        std::unique_ptr<TDictionaryListForm> list(qobject_cast<TDictionaryListForm*>(w.Form));
        showActive(list.get());
        return list;
    }

    // Walks the columns by their place on the screen and maps each place to its model column, so
    // the result follows the visible order and leaves hidden columns out. With model columns 0, 1,
    // 2 shown as 2, 0, 1 and column 0 hidden, it returns the titles of 2 and 1.
    static QStringList visibleHeaders(const TBaseListForm& List)
    {
        QStringList out;
        QHeaderView* header = List.GridListaViewTable->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                out << List.QList->headerData(logical, Qt::Horizontal).toString();
        }
        return out;
    }

    // A second session: what other workstations see.
    std::unique_ptr<kel::db::Connection> other()
    {
        // The connection is opened here and belongs to the caller. It has its own transaction, so
        // uncommitted changes made elsewhere do not show in it.
        auto c = std::make_unique<kel::db::Connection>(kel::test::companyDatabase());
        c->open();
        return c;
    }
};

// ---------------------------------------------------------------- one table over the dictionaries

struct DictionaryCase {
    // Besides finding the window, the launcher names the screenshot and the case in the test's
    // output.
    const char* launcher;
    const char* caption;
    // Pasted into the counting statement, since SQL cannot bind a table name as a parameter.
    const char* table;
    const char* sample;  // inserts the row the case works on
    const char* name;    // its name as the list shows it
    // Titles of the visible columns from left to right, as visibleHeaders() returns them.
    QStringList headers;
    const char* question;
    // Whether the question opens with the focus on Yes; compared with focusYes of the recorded
    // request.
    bool defaultYes;
    const char* questionCaption;
};

// googletest finds this by argument lookup and prints the launcher for a case; without it the
// struct would be printed as raw bytes.
void PrintTo(const DictionaryCase& c, std::ostream* os) { *os << c.launcher; }

// Adds the case parameter to the fixture, so the one test body below runs once for each row of the
// table.
class DictionaryTable : public Dictionaries, public ::testing::WithParamInterface<DictionaryCase> {};

TEST_P(DictionaryTable, ListsFiltersAndDeletesAfterItsQuestion)
{
    const DictionaryCase& c = GetParam();
    // The row has to exist before the list opens, because the list's first load is expected to
    // include it.
    const int id = kel::test::insertId(main(), QString::fromUtf8(c.sample));
    auto list = openList(c.launcher);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(visibleHeaders(*list), c.headers);
    EXPECT_TRUE(list->actDodaj->isVisible());
    kel::test::grabToPng(list.get(), QString::fromLatin1(c.launcher));

    // The filter is a part of the name in any letter case.
    list->edtZnajdz->setText(QString::fromUtf8(c.name).mid(1, 3).toLower());
    // Lets events run so that the typed filter can take effect before the rows are read. "Frank
    // szwajcarski" is searched as "ran" and "KOLOR" as "olo", which tries both a middle part of
    // the name and another letter case.
    kel::test::processEvents(650);
    ASSERT_TRUE(selectRow(*list, id)) << "the filtered list holds the row";
    // The opposite check: text that fits no name has to empty the list, otherwise a filter that
    // does nothing would pass.
    list->edtZnajdz->setText(QStringLiteral("żadnej takiej nazwy"));
    kel::test::processEvents(650);
    EXPECT_EQ(list->QList->rowCount(), 0);
    list->edtZnajdz->clear();
    kel::test::processEvents(650);

    // The filter has just emptied the list, so the row is selected again before the actions are
    // checked.
    ASSERT_TRUE(selectRow(*list, id));
    // Brings the actions in line with the row just selected, so that the next check does not
    // depend on when the window would do it itself.
    list->UpdateActions();
    ASSERT_TRUE(list->actUsun->isEnabled());
    // The answer is queued before the trigger, because the question is asked and answered inside
    // trigger().
    recorder().answer(ModalResult::Yes);
    list->actUsun->trigger();
    ASSERT_EQ(recorder().count(DialogKind::Question), 1u);
    EXPECT_EQ(recorder().last().text(), QString::fromUtf8(c.question));
    EXPECT_EQ(recorder().last().request.focusYes, c.defaultYes);
    EXPECT_EQ(recorder().last().caption(), QString::fromUtf8(c.questionCaption));
    // Asks the database itself, so a row that merely vanished from the grid does not count as
    // deleted.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :ID").arg(QString::fromLatin1(c.table)), {id}), 0);
    EXPECT_FALSE(selectRow(*list, id)) << "the list was reloaded";
}

// A pattern for four column titles. arg() returns a filled copy and leaves the pattern as it is,
// so each title can start from it again.
const QString used = QStringLiteral("Uwzględniany w dokumentach \"%1\"");

// The fields are positional, in the order of DictionaryCase. Texts are compared character by
// character, so the space after "Rodzaj", the two spaces in the template's body title and the \r\n
// in the questions are part of what is expected.
INSTANTIATE_TEST_SUITE_P(
    All, DictionaryTable,
    ::testing::Values(
        DictionaryCase{"ShowListWalutaForm", "Waluty i kursy walut", "WALUTA",
                       "INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES ('Frank szwajcarski', 'CHF')", "Frank szwajcarski",
                       {"Nazwa", "Symbol"},
                       "Czy usunąć wybraną walutę?\r\nZostaną usunięte wszystkie kursy tej waluty oraz powiązania w "
                       "dokumentach",
                       false, "Usunięcie waluty"},
        DictionaryCase{"ShowListJednostkaMiaryForm", "Jednostki miary", "JEDNOSTKAMIARY",
                       "INSERT INTO JEDNOSTKAMIARY (NAZWA) VALUES ('paleta')", "paleta", {"Nazwa jednostki"},
                       "Czy chcesz usunąć jednostkę „paleta”?", true, "Kel"},
        DictionaryCase{"ShowListFormaPlatnosciForm", "Formy płatności", "FORMAPLATNOSCI",
                       "INSERT INTO FORMAPLATNOSCI (NAZWA, DNI) VALUES ('Przelew 30 dni', 30)", "Przelew 30 dni",
                       {"Nazwa formy płatności"}, "Czy usunąć wybraną formę płatności?", true, "Kel"},
        DictionaryCase{"ShowListRabatyForm", "Rabaty", "RABAT",
                       "INSERT INTO RABAT (NAZWA, RABAT) VALUES ('Stały klient', 2.5)", "Stały klient",
                       {"Nazwa rabatu", "Rabat"}, "Czy chcesz usunąć rabat „Stały klient”?", true, "Kel"},
        DictionaryCase{"ShowListTypKwituForm", "Typy dokumentów kasowych", "TYP_KWITU",
                       "INSERT INTO TYP_KWITU (NAZWA, B_KP) VALUES ('Wpłata własna', true)", "Wpłata własna",
                       {"Nazwa", used.arg("kasa przyjęła"), used.arg("kasa wydała"), used.arg("przelew przychodzący"),
                        used.arg("przelew wuchodzący")},
                       "Czy na pewno usunąć pozycję „Wpłata własna”?", true, "Kel"},
        DictionaryCase{"ShowListTypRozchoduForm", "Typy rozchodu", "TYPROZCHODU",
                       "INSERT INTO TYPROZCHODU (NAZWA) VALUES ('Zużycie własne')", "Zużycie własne", {"Nazwa"},
                       "Czy chcesz usunąć wybraną pozycję?", true, "Kel"},
        DictionaryCase{"ShowListCechaDefinicjaFloatForm", "Definicja cech", "CECHA_DEFINICJA",
                       "INSERT INTO CECHA_DEFINICJA (NAZWA, X_CECHA_DEFINICJA_TYP) VALUES ('KOLOR', 1)", "KOLOR",
                       {"Nazwa", "Typ"}, "Czy na pewno usunąć definicję cechy „KOLOR”?", true, "Kel"},
        DictionaryCase{"ShowListOpakowanieForm", "Opakowania", "OPAKOWANIE",
                       "INSERT INTO OPAKOWANIE (NAZWA) VALUES ('Skrzynka')", "Skrzynka", {"Nazwa"},
                       "Czy chcesz usunąć opakowanie „Skrzynka”?", false, "Kel"},
        DictionaryCase{"ShowListBateriaForm", "Typy baterii, akumulatorów", "BATERIA",
                       "INSERT INTO BATERIA (NAZWA) VALUES ('AAA R03')", "AAA R03", {"Rodzaj ", "Typ", "Waga [kg]"},
                       "Czy chcesz usunąć baterie „AAA R03”?", false, "Kel"},
        DictionaryCase{"ShowListBateriaRodzajForm", "Rodzaje baterii", "BATERIA_RODZAJ",
                       "INSERT INTO BATERIA_RODZAJ (NAZWA) VALUES ('Alkaliczne')", "Alkaliczne", {"Nazwa"},
                       "Czy chcesz usunąć rodzaj baterii „Alkaliczne”?", false, "Kel"},
        DictionaryCase{"ShowListSzablonPocztaForm", "Szablony wiadomości pocztowych", "SZABLON_POCZTA",
                       "INSERT INTO SZABLON_POCZTA (TYTUL, TRESC) VALUES ('Oferta handlowa', 'W załączeniu oferta.')",
                       "Oferta handlowa", {"Tytuł wiadomości", "Treść  wiadomości"},
                       "Czy chcesz usunąć szablon poczty \r\nOferta handlowa?", false, "Kel"}));

// This list offers editing alone: the add and delete actions have to be hidden, not just disabled.
TEST_F(Dictionaries, DocumentKindsAreOnlyEditedAndHideTheirFifteenthKind)
{
    auto list = openList("ShowListTypDokumentuForm");
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Typy dokumentów"));
    // The extra parentheses keep the macro from taking the comma between the two titles as the
    // start of another argument.
    EXPECT_EQ(visibleHeaders(*list), (QStringList{QStringLiteral("Opis dokumentu"), QStringLiteral("Skrót")}));
    EXPECT_FALSE(list->actDodaj->isVisible());
    EXPECT_FALSE(list->actUsun->isVisible());
    EXPECT_TRUE(list->actEdytuj->isVisible());
    // contains() on a string list compares whole entries, so only a kind of exactly 15 would fail
    // here.
    EXPECT_FALSE(column(*list, QStringLiteral("d_rodzaj")).contains(QStringLiteral("15")));
    EXPECT_EQ(column(*list, QStringLiteral("skrot")).first(), QStringLiteral("BP")) << "by kind and subtype";
}

// ---------------------------------------------------------------- deletes

TEST_F(Dictionaries, TheHomeCurrencyStaysAndAnotherGoesWithItsRates)
{
    const int eur = md().currency(QStringLiteral("euro"), QStringLiteral("EUR"));
    // arg() replaces each %1, so the single id fills both rate rows.
    exec(QStringLiteral("INSERT INTO WALUTA_KURS (X_WALUTA, DATA_KURSU, KURS) VALUES (%1, '2017-05-10', 4.2), "
                        "(%1, '2017-05-11', 4.21)")
             .arg(eur));
    auto list = openList("ShowListWalutaForm");
    // The row with id -1 is the home currency this test is about.
    ASSERT_TRUE(selectRow(*list, -1));
    list->UpdateActions();
    EXPECT_FALSE(list->actUsun->isEnabled());
    // Calls the method directly, past the disabled action: the method has to refuse by itself, and
    // to do so before it asks anything.
    list->DeleteRecord();
    EXPECT_EQ(recorder().count(), 0u) << "nothing is asked for the home currency";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WALUTA WHERE ID = -1")), 1);

    ASSERT_TRUE(selectRow(*list, eur));
    list->UpdateActions();
    EXPECT_TRUE(list->actUsun->isEnabled());
    recorder().answer(ModalResult::Yes);
    list->DeleteRecord();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WALUTA WHERE ID = :ID"), {eur}), 0);
    // The two rates inserted above have to be gone together with their currency.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WALUTA_KURS WHERE X_WALUTA = :ID"), {eur}), 0);
}

TEST_F(Dictionaries, ACurrencyInUseIsRefusedWithTheServersText)
{
    const int usd = md().currency(QStringLiteral("dolar"), QStringLiteral("USD"));
    // The bank account refers to the currency, which is what makes the server refuse the delete
    // below.
    exec(QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA, X_WALUTA) VALUES ('Bank', '11 2222', %1)").arg(usd));
    auto list = openList("ShowListWalutaForm");
    ASSERT_TRUE(selectRow(*list, usd));
    recorder().answer(ModalResult::Yes);
    list->DeleteRecord();
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    // The letter case is ignored because PostgreSQL folds unquoted names to lower case, while the
    // statements here write them in capitals.
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("kontobankowe"), Qt::CaseInsensitive))
        << recorder().last().text().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WALUTA WHERE ID = :ID"), {usd}), 1);
    // After the refusal the row has to be still in the list, not only in the table.
    EXPECT_TRUE(selectRow(*list, usd));
}

TEST_F(Dictionaries, CashDocumentKindsOfTheSystemKeepDeleteOff)
{
    // The row with id 0 may already be there; ON CONFLICT then keeps the existing one instead of
    // failing.
    exec(QStringLiteral("INSERT INTO TYP_KWITU (ID, NAZWA) VALUES (0, 'Systemowy') ON CONFLICT (ID) DO NOTHING"));
    auto list = openList("ShowListTypKwituForm");
    // Tries both sides of the border: ids -1 and 0 keep delete off, id 1 allows it.
    for (const auto& [id, deletable] : {std::pair{-1, false}, std::pair{0, false}, std::pair{1, true}}) {
        ASSERT_TRUE(selectRow(*list, id)) << id;
        list->UpdateActions();
        EXPECT_EQ(list->actUsun->isEnabled(), deletable) << id;
    }
    ASSERT_TRUE(selectRow(*list, 0));
    // As with the home currency, the method is called past its disabled action and must stay
    // silent.
    list->DeleteRecord();
    EXPECT_EQ(recorder().count(), 0u);
    // The two rows are those with the ids -1 and 0.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TYP_KWITU WHERE ID <= 0")), 2);
}

TEST_F(Dictionaries, ARefusedTemplateDeleteReportsThroughTheStatementBox)
{
    const int id = kel::test::insertId(main(), QStringLiteral("INSERT INTO SZABLON_POCZTA (TYTUL, TRESC) VALUES "
                                                              "('Przypomnienie', 'Termin płatności minął.')"));
    // The trigger raises an exception for any row about to be deleted, which gives a refusal with
    // a known text without needing a row that refers to the template.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION T_NO_DELETE() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION 'szablon jest chroniony'; END $$; "
                        "CREATE TRIGGER T_NO_DELETE BEFORE DELETE ON SZABLON_POCZTA FOR EACH ROW "
                        "EXECUTE FUNCTION T_NO_DELETE()"));
    auto list = openList("ShowListSzablonPocztaForm");
    ASSERT_TRUE(selectRow(*list, id));
    recorder().answer(ModalResult::Yes);
    list->DeleteRecord();
    // Dropped before the results are checked, because a failed ASSERT leaves the test at once and
    // the trigger would stay on the table for later tests.
    exec(QStringLiteral("DROP TRIGGER T_NO_DELETE ON SZABLON_POCZTA; DROP FUNCTION T_NO_DELETE()"));
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    // The caption tells which way the error was reported; the text checked next has to carry the
    // trigger's own message.
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Wywołanie ExecSQL"));
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("szablon jest chroniony")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SZABLON_POCZTA WHERE ID = :ID"), {id}), 1);
}

// ---------------------------------------------------------------- rows written by their launchers

TEST_F(Dictionaries, ADiscountSavedUnchangedKeepsItsRate)
{
    const int id = kel::test::insertId(main(), QStringLiteral("INSERT INTO RABAT (NAZWA, RABAT) VALUES ('Hurt', 2.5)"));
    auto list = openList("ShowListRabatyForm");
    ASSERT_TRUE(selectRow(*list, id));
    QString shown;
    // The function is handed over before EditRecord(), because that call does not return until the
    // dialog closes. An ASSERT inside it leaves only this function, not the test.
    whenModal([&] {
        auto* d = qobject_cast<TEditRabatForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        shown = d->edtRabat->text();
        d->btnOK->click();
    });
    list->EditRecord();
    // The rate 2.5 is shown with a comma and two decimals. Saving that text unchanged has to give
    // 2.5000 again, so neither the comma nor the rounding may alter the stored value.
    EXPECT_EQ(shown, QStringLiteral("2,50"));
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT RABAT FROM RABAT WHERE ID = :ID"), {id}),
              QStringLiteral("2.5000"));

    whenModal([&] {
        auto* d = qobject_cast<TEditRabatForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->edtNazwa->setText(QStringLiteral("Hurt duży"));
        d->edtRabat->setText(QStringLiteral("3,75"));
        d->btnOK->click();
    });
    list->AddRecord();
    // The new row is taken to be the one with the highest id; the statement after it checks that
    // this row really holds the typed name and rate.
    const int added = value(QStringLiteral("SELECT MAX(ID) FROM RABAT")).toInt();
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT NAZWA || '=' || RABAT FROM RABAT WHERE ID = :ID"), {added}),
              QStringLiteral("Hurt duży=3.7500"));
    EXPECT_EQ(list->CurrentId(), added) << "the list stands on the new discount";
}

TEST_F(Dictionaries, AChangedAbbreviationChangesTheNumbersOfThatKind)
{
    const int fs = md().invoice({.customer = md().customer(), .number = QStringLiteral("7/05/2017")});
    // The server function builds the shown number from the kind's abbreviation and the invoice's
    // own number, so "7/05/2017" reads "FS 7/05/2017". The arguments 3 and 0 are the same kind and
    // subtype used to find the row edited below.
    const QString shown = QStringLiteral("SELECT KEL_DOC_NR(3, 0, NR) FROM FS WHERE ID = :ID");
    ASSERT_EQ(value(shown, {fs}).toString(), QStringLiteral("FS 7/05/2017"));
    const int kind = value(QStringLiteral("SELECT ID FROM TYP_DOKUMENTU WHERE D_RODZAJ = 3 AND D_DODATEK = 0")).toInt();
    auto list = openList("ShowListTypDokumentuForm");
    ASSERT_TRUE(selectRow(*list, kind));
    QString description;
    whenModal([&] {
        auto* d = qobject_cast<TEditTypDokumentuForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        description = d->lblOpis->text();
        d->edtSkrot->setText(QStringLiteral("FV"));
        d->btnOK->click();
    });
    list->EditRecord();
    EXPECT_EQ(description, QStringLiteral("faktura vat"));
    // The invoice row itself was not touched: the same query gives another prefix because only the
    // abbreviation changed.
    EXPECT_EQ(value(shown, {fs}).toString(), QStringLiteral("FV 7/05/2017"));
    EXPECT_EQ(list->CurrentValue(QStringLiteral("SKROT")).toString(), QStringLiteral("FV"));
    // Puts the abbreviation back, since the change was saved and other tests in this database may
    // expect FS.
    exec(QStringLiteral("UPDATE TYP_DOKUMENTU SET SKROT = 'FS' WHERE D_RODZAJ = 3 AND D_DODATEK = 0"));
}

TEST_F(Dictionaries, DocumentKindsWithoutTheRightCannotBeEdited)
{
    // A user is added with no rights inserted for it. An existing row 941 is kept, so the
    // statement can run again.
    exec(QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (941, 'bezpraw', true) "
                        "ON CONFLICT (ID) DO NOTHING"));
    CurrentUserId = 941;
    // The rights have to be loaded after CurrentUserId changes and before the list opens, for the
    // list to be built under the new user's rights.
    LoadPrawaUzytkownika();
    auto list = openList("ShowListTypDokumentuForm");
    EXPECT_FALSE(list->actEdytuj->isVisible());
    EXPECT_FALSE(list->actEdytuj->isEnabled());
    // The user and the loaded rights are global, so both are set back for the tests that follow.
    CurrentUserId = -1;
    LoadPrawaUzytkownika();
}

TEST_F(Dictionaries, CashDocumentKindNamesAreCheckedBeforeTheyAreWritten)
{
    auto list = openList("ShowListTypKwituForm");
    // Taken before the dialog opens, so that the three refused attempts and the one accepted can
    // be told apart by a difference of exactly one row.
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM TYP_KWITU"));
    whenModal([&] {
        auto* d = qobject_cast<TEditTypKwituForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->btnOK->click();  // no name
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie podana została nazwa typu kwitu"));
        d->edtNazwa->setText(QStringLiteral("  kaucja "));  // "Kaucja" exists, in other letters
        d->btnOK->click();
        // The message quotes the name without the spaces typed around it, so the trimming happens
        // before the name is compared.
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Nazwa „kaucja” została już zarejestrowana w systemie"));
        // The apostrophe would end a quoted SQL text, so this name can be checked and saved only
        // if it reaches the server as a value.
        d->edtNazwa->setText(QStringLiteral("Zwrot O'Briena"));
        // Queued before the click, since the question is asked while click() is still running.
        recorder().answer(ModalResult::No);
        d->btnOK->click();  // nothing ticked: No keeps the dialog
        EXPECT_EQ(recorder().last().text(), TEditTypKwituForm::NoDocumentQuestion());
        EXPECT_TRUE(d->isVisible());
        // With one kind of document ticked the question has no reason to appear, so this OK saves
        // without a scripted answer.
        d->chkKW->setChecked(true);
        d->btnOK->click();
    });
    list->AddRecord();
    // The two errors are the empty name and the taken name; the question about no document is of
    // another kind and is not counted.
    EXPECT_EQ(recorder().count(DialogKind::Error), 2u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TYP_KWITU")), before + 1);
    // PostgreSQL writes the booleans as words when they are joined to text, so the name is
    // followed by "false" for B_KP and "true" for B_KW.
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT NAZWA || B_KP || B_KW FROM TYP_KWITU WHERE ID = :ID"),
                              {list->CurrentId()}),
              QStringLiteral("Zwrot O'Brienafalsetrue"));

    // Its own name is no duplicate.
    ASSERT_TRUE(selectRow(*list, 1));
    whenModal([] {
        auto* d = qobject_cast<TEditTypKwituForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->btnOK->click();
    });
    list->EditRecord();
    // Still the two errors from before: saving row 1 under its unchanged name added none.
    EXPECT_EQ(recorder().count(DialogKind::Error), 2u);
}

// Names differ in letter case only, Polish letters included, and a row
// keeps its own name.
TEST_F(Dictionaries, CashDocumentKindNamesAreTakenWhateverTheirLetterCase)
{
    // RETURNING makes the insert answer with the new id, which the third case passes as its own
    // row.
    const int own = value(QStringLiteral("INSERT INTO TYP_KWITU (NAZWA, B_KP) VALUES ('Wpłata', true) RETURNING ID")).toInt();
    const struct {
        const char* name;
        // The row whose name does not count as taken; 0 stands for a new row, which has none of
        // its own yet.
        int ownId;
        // "WPŁATA" matches "Wpłata" because only the letter case differs. "WPLATA" does not: L and
        // Ł are different letters, not two cases of one.
        bool taken;
    } cases[] = {{"WPŁATA", 0, true}, {"wpłata", 0, true}, {"Wpłata", own, false}, {"WPLATA", 0, false},
                 {"Wypłata", 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(kel::dict::CashDocumentTypeNameTaken(main(), QString::fromUtf8(c.name), c.ownId), c.taken) << c.name;
}

TEST_F(Dictionaries, UnitsUseTheNameAndRemarksDialog)
{
    // The unit list opens a dialog class declared among the common windows, so the title has to be
    // checked to see that it was set up for units.
    auto list = openList("ShowListJednostkaMiaryForm");
    whenModal([&] {
        auto* d = qobject_cast<TEditGrupaTowarowForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Jednostka miary"));
        EXPECT_TRUE(d->edtOpis->isVisibleTo(d));
        d->btnOK->click();
        // OK with an empty name reports an error and leaves the dialog open, so the same dialog
        // can be filled in next.
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Pole „Nazwa” musi być wypełnione"));
        // The spaces are there to be removed: the row is expected to hold "karton".
        d->edtNazwa->setText(QStringLiteral(" karton "));
        d->edtOpis->setPlainText(QStringLiteral("zbiorcze"));
        d->btnOK->click();
    });
    list->AddRecord();
    const int id = list->CurrentId();
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT NAZWA || '/' || UWAGI FROM JEDNOSTKAMIARY WHERE ID = :ID"),
                              {id}),
              QStringLiteral("karton/zbiorcze"));
}

TEST_F(Dictionaries, PaymentFormsSettleInOneWayAtMost)
{
    // The dialog is made without a list, as only the behaviour of its boxes and its value map is
    // tested.
    TEditFormaPlatnosciForm d;
    // Each click ticks one box and has to untick the other: the first box is on, then the second
    // alone, then the first alone again.
    d.cbRozlicz->click();
    d.cbRozliczIstniejacym->click();
    EXPECT_FALSE(d.cbRozlicz->isChecked());
    d.cbRozlicz->click();
    EXPECT_FALSE(d.cbRozliczIstniejacym->isChecked());
    // Both flags arrive set, which the boxes themselves do not allow. B_ROZLICZ_ISTNIEJACYM has to
    // come back false, so a row holding both is reduced when it is loaded.
    d.SetValues({{QStringLiteral("ROZLICZ"), true}, {QStringLiteral("B_ROZLICZ_ISTNIEJACYM"), true},
                 {QStringLiteral("DNI"), 14}});
    EXPECT_FALSE(d.Values().value(QStringLiteral("B_ROZLICZ_ISTNIEJACYM")).toBool());
    EXPECT_EQ(d.Values().value(QStringLiteral("DNI")).toInt(), 14);
}

// The list hands the edited row's flags to its dialog by name: each flag of
// the row has to show in its own box, never in a neighbour's.
TEST_F(Dictionaries, EditorsOfCashKindsAndPaymentFormsShowEachFlagOfTheRowInItsOwnBox)
{
    // Sets a single flag on each row. If two boxes were swapped, a row with both flags set would
    // not reveal it, but a row with one does.
    for (const char* flag : {"B_KP", "B_KW", "B_BP", "B_BW"}) {
        const QString name = QStringLiteral("Tylko ") + QString::fromLatin1(flag);
        // The column name goes into the text through arg() because it cannot be bound, while the
        // row's name is bound as :N.
        const int id = kel::test::insertId(
            main(), QStringLiteral("INSERT INTO TYP_KWITU (NAZWA, OPIS, %1) VALUES (:N, 'opis', true)").arg(QString::fromLatin1(flag)),
            {name});
        // A new list for each flag, so that its load includes the row just inserted.
        auto list = openList("ShowListTypKwituForm");
        ASSERT_TRUE(selectRow(*list, id)) << flag;
        QMap<QString, bool> shown;
        QString shownName;
        whenModal([&] {
            auto* d = qobject_cast<TEditTypKwituForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            shownName = d->edtNazwa->text() + QLatin1Char('/') + d->edtOpis->text();
            // Keyed by column name, so the loop below can compare each box with the flag it
            // belongs to.
            shown = {{QStringLiteral("B_KP"), d->chkKP->isChecked()}, {QStringLiteral("B_KW"), d->chkKW->isChecked()},
                     {QStringLiteral("B_BP"), d->chkBP->isChecked()}, {QStringLiteral("B_BW"), d->chkBW->isChecked()}};
            // Cancelled, because only what the dialog shows matters here and the row should stay
            // as it was inserted.
            d->btnCancel->click();
        });
        list->EditRecord();
        EXPECT_EQ(shownName, name + QStringLiteral("/opis"));
        // For the B_KW row the B_KW box has to be ticked and the other three empty, so a flag
        // shown twice fails as well as one shown in the wrong place.
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            EXPECT_EQ(it.value(), it.key() == QLatin1String(flag)) << flag << " shown in " << it.key().toStdString();
    }

    // The same check for payment forms, whose 21 days must also reach the spin box: the first row
    // reads "Forma ROZLICZ/uwagi/21".
    for (const char* flag : {"ROZLICZ", "B_ROZLICZ_ISTNIEJACYM", "B_DRUKUJ_DNI"}) {
        const QString name = QStringLiteral("Forma ") + QString::fromLatin1(flag);
        const int id = kel::test::insertId(
            main(),
            QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, UWAGI, DNI, %1) VALUES (:N, 'uwagi', 21, true)")
                .arg(QString::fromLatin1(flag)),
            {name});
        auto list = openList("ShowListFormaPlatnosciForm");
        ASSERT_TRUE(selectRow(*list, id)) << flag;
        QMap<QString, bool> shown;
        QString shownText;
        whenModal([&] {
            auto* d = qobject_cast<TEditFormaPlatnosciForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            shownText = d->edtNazwa->text() + QLatin1Char('/') + d->edtUwagi->toPlainText() + QLatin1Char('/') +
                        QString::number(d->edtDni->value());
            shown = {{QStringLiteral("ROZLICZ"), d->cbRozlicz->isChecked()},
                     {QStringLiteral("B_ROZLICZ_ISTNIEJACYM"), d->cbRozliczIstniejacym->isChecked()},
                     {QStringLiteral("B_DRUKUJ_DNI"), d->chkDrukuj->isChecked()}};
            d->btnCancel->click();
        });
        list->EditRecord();
        EXPECT_EQ(shownText, name + QStringLiteral("/uwagi/21"));
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            EXPECT_EQ(it.value(), it.key() == QLatin1String(flag)) << flag << " shown in " << it.key().toStdString();
    }
    // No editor may have reported an error while it was opened or cancelled.
    EXPECT_EQ(recorder().count(DialogKind::Error), 0u);
}

// ---------------------------------------------------------------- issue kinds: the list's own editor

TEST_F(Dictionaries, ACancelledIssueKindLeavesTheListWhereItWas)
{
    const int first = kel::test::insertId(main(), QStringLiteral("INSERT INTO TYPROZCHODU (NAZWA) VALUES ('Gratis')"));
    auto list = openList("ShowListTypRozchoduForm");
    ASSERT_TRUE(selectRow(*list, first));
    // Counted after the row above was inserted, so any change later comes from the cancelled
    // dialog.
    const int rows = count(QStringLiteral("SELECT COUNT(*) FROM TYPROZCHODU"));
    whenModal([] {
        auto* d = qobject_cast<TEditTypRozchoduForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->edtNazwa->setText(QStringLiteral("Porzucony"));
        d->btnCancel->click();
    });
    list->AddRecord();
    EXPECT_EQ(recorder().count(), 0u) << "no error about an undefined sequence value";
    // The selection must return to the row chosen before, because the cancelled add has no new row
    // to stand on.
    EXPECT_EQ(list->CurrentId(), first);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TYPROZCHODU")), rows);

    whenModal([] {
        auto* d = qobject_cast<TEditTypRozchoduForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->edtNazwa->setText(QStringLiteral("Reklamacja"));
        d->btnOK->click();
    });
    list->AddRecord();
    // The id is looked up by name. A row that was not found would read as 0, which the next check
    // rules out before the list's position is compared.
    const int added = value(QStringLiteral("SELECT ID FROM TYPROZCHODU WHERE NAZWA = 'Reklamacja'")).toInt();
    EXPECT_NE(added, 0);
    EXPECT_EQ(list->CurrentId(), added);
}

TEST_F(Dictionaries, PredefinedFeatureDefinitionsAreNeitherEditedNorDeleted)
{
    // A definition inserted by the test stands for the user's own ones, against the predefined row
    // with id -1.
    const int own = kel::test::insertId(
        main(), QStringLiteral("INSERT INTO CECHA_DEFINICJA (NAZWA, X_CECHA_DEFINICJA_TYP) VALUES ('MATERIAŁ', 1)"));
    auto list = openList("ShowListCechaDefinicjaFloatForm");
    EXPECT_EQ(list->actDodaj->text(), QStringLiteral("Nowa definicja cechy"));
    ASSERT_TRUE(selectRow(*list, -1));
    list->UpdateActions();
    // The actions are hidden for the predefined row and have to come back for the other, so their
    // visibility must be worked out again for each selected row.
    EXPECT_FALSE(list->actEdytuj->isVisible());
    EXPECT_FALSE(list->actUsun->isVisible());
    ASSERT_TRUE(selectRow(*list, own));
    list->UpdateActions();
    EXPECT_TRUE(list->actEdytuj->isVisible());
    EXPECT_TRUE(list->actUsun->isVisible());

    // A new definition starts with the first type and the list stands on it.
    whenModal([] {
        auto* d = qobject_cast<TEditCechaDefinicjaFloatForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->cbTyp->currentIndex(), 0);
        d->edtNazwa->setText(QStringLiteral("GWARANCJA"));
        d->btnOK->click();
    });
    list->AddRecord();
    const int added = value(QStringLiteral("SELECT ID FROM CECHA_DEFINICJA WHERE NAZWA = 'GWARANCJA'")).toInt();
    EXPECT_EQ(list->CurrentId(), added);
    // The first entry of the box has to be saved as type id 1: the id goes into the row, not the
    // box's index 0.
    EXPECT_EQ(value(QStringLiteral("SELECT X_CECHA_DEFINICJA_TYP FROM CECHA_DEFINICJA WHERE ID = :ID"), {added}).toInt(), 1);
}

// ---------------------------------------------------------------- editors on their own transaction

TEST_F(Dictionaries, PackagingOfATakenNameIsRefusedAndTheEditorStaysOnTheName)
{
    // Doubled quotes are SQL's way to write one, so the stored name is Worek 'XL', the text typed
    // into the dialog below.
    exec(QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES ('Worek ''XL''')"));
    auto list = openList("ShowListOpakowanieForm");
    // Opened before the editor, to look at the table from outside the editor's transaction.
    auto second = other();
    int placeholder = 0;
    // Starts as true so that the check after the dialog fails if the function never got as far as
    // looking.
    bool seenWhileOpen = true;
    whenModal([&] {
        auto* d = qobject_cast<TEditOpakowanieForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        // The editor already has an id for the new row before anything is saved; it is kept to
        // look for that row from the other session.
        placeholder = d->RecordId();
        seenWhileOpen = kel::test::value(*second, QStringLiteral("SELECT COUNT(*) FROM OPAKOWANIE WHERE ID = :ID"),
                                         {placeholder})
                            .toInt()
            > 0;
        d->btnOK->click();  // an empty name
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Proszę wprowadzić nazwę dla opakowania."));
        EXPECT_TRUE(d->isVisible());
        // The focus has to be back on the name after the refusal, ready for another try. The same
        // is expected after the taken name below.
        EXPECT_EQ(d->focusWidget(), d->edtNazwa);
        d->edtNazwa->setText(QStringLiteral("Worek 'XL'"));
        d->btnOK->click();
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Opakowanie o podanej nazwie już istnieje w systemie."));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->focusWidget(), d->edtNazwa);
        // Ends the editor without saving; otherwise AddRecord() would never return.
        d->btnCancel->click();
    });
    list->AddRecord();
    EXPECT_NE(placeholder, 0);
    EXPECT_FALSE(seenWhileOpen) << "the new row is the editor's until it commits";
    EXPECT_EQ(kel::test::value(*second, QStringLiteral("SELECT COUNT(*) FROM OPAKOWANIE WHERE ID = :ID"), {placeholder})
                  .toInt(),
              0)
        << "a cancelled new row leaves nothing";

    whenModal([&] {
        auto* d = qobject_cast<TEditOpakowanieForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        placeholder = d->RecordId();
        d->edtNazwa->setText(QStringLiteral("Worek 'XXL'"));
        d->edtOpis->setPlainText(QStringLiteral("do 50 kg"));
        d->btnOK->click();
    });
    list->AddRecord();
    // Read through the second session, which sees the row only if OK has committed it.
    EXPECT_EQ(kel::test::text(*second, QStringLiteral("SELECT NAZWA || ' ' || OPIS FROM OPAKOWANIE WHERE ID = :ID"),
                              {placeholder}),
              QStringLiteral("Worek 'XXL' do 50 kg"));
    EXPECT_EQ(list->CurrentId(), placeholder) << "the list stands on the new packaging";
}

TEST_F(Dictionaries, BatteryTypesShareANameOnlyAcrossKinds)
{
    const int alkaline = kel::test::insertId(main(), QStringLiteral("INSERT INTO BATERIA_RODZAJ (NAZWA) VALUES ('A-alkaliczne')"));
    const int lithium = kel::test::insertId(main(), QStringLiteral("INSERT INTO BATERIA_RODZAJ (NAZWA) VALUES ('B-litowe')"));
    // The existing AA belongs to the alkaline kind, so the first add below collides with it and
    // the second, of the lithium kind, does not.
    exec(QStringLiteral("INSERT INTO BATERIA (NAZWA, X_BATERIA_RODZAJ, WAGA) VALUES ('AA', %1, 0.023)").arg(alkaline));
    auto opened = openList("ShowListBateriaForm");
    // The cast gives access to the kind box above the list, which the general list class does not
    // offer to this test.
    auto* list = qobject_cast<TListBateriaForm*>(opened.get());
    ASSERT_TRUE(list);

    // Adds a type always named AA, so that only the kind decides whether it is refused. The
    // function copies kind and weight and runs from inside AddRecord().
    auto add = [&](int kind, const QString& weight) {
        whenModal([=] {
            auto* d = qobject_cast<TEditBateriaForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_GE(d->cbRodzaj->currentIndex(), 0) << "a new type starts with a kind";
            d->edtNazwa->setText(QStringLiteral("AA"));
            // Finds the entry by the kind's id stored with it, as its place in the box depends on
            // which kinds exist.
            d->cbRodzaj->setCurrentIndex(d->cbRodzaj->findData(kind));
            d->edtWaga->setText(weight);
            d->btnOK->click();
            // A refused save leaves the dialog open, and it has to be cancelled for AddRecord() to
            // return. After a successful save it is already closed.
            if (d->isVisible())
                d->btnCancel->click();
        });
        list->AddRecord();
    };
    add(alkaline, QStringLiteral("0,024"));
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Typ baterii, akumulatora o podanej nazwie dla danego rodzaju już istnieje w systemie."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BATERIA WHERE NAZWA = 'AA'")), 1);
    // Drops the message of the refused add, so that the count after the second one speaks for that
    // add alone.
    recorder().clear();
    add(lithium, QStringLiteral("0,015"));
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT WAGA FROM BATERIA WHERE NAZWA = 'AA' AND X_BATERIA_RODZAJ = :K"),
                              {lithium}),
              QStringLiteral("0.015"));

    // The kind above the list narrows it.
    list->cbRodzaj->setCurrentIndex(list->cbRodzaj->findData(lithium));
    // Qt emits activated() only when the user picks an entry, not from setCurrentIndex(), so the
    // signal is sent by hand to start the filtering.
    emit list->cbRodzaj->activated(list->cbRodzaj->currentIndex());
    // Of the two AA rows only the lithium one is left, so the column holds one entry.
    EXPECT_EQ(column(*list, QStringLiteral("rodzaj")), QStringList{QStringLiteral("B-litowe")});
}

TEST_F(Dictionaries, AMailTemplateNeedsSubjectAndBodyAndThePickerReadsThem)
{
    auto list = openList("ShowListSzablonPocztaForm");
    whenModal([] {
        auto* d = qobject_cast<TEditSzablonPocztaForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        // Only the subject is filled in, so the refusal has to be about the body; the second OK,
        // with both, saves.
        d->edtTytul->setText(QStringLiteral("Faktura"));
        d->btnOK->click();
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Pole „Treść wiadmomości” musi być wypełnione"));
        d->edtTresc->setPlainText(QStringLiteral("W załączniku faktura."));
        d->btnOK->click();
    });
    list->AddRecord();
    const int id = value(QStringLiteral("SELECT ID FROM SZABLON_POCZTA WHERE TYTUL = 'Faktura'")).toInt();
    ASSERT_NE(id, 0);
    EXPECT_EQ(list->CurrentId(), id);

    QString subject, body;
    // The same window class works here as a modal picker: a row is selected and OK returns its
    // texts to the caller.
    whenModal([id] {
        auto* picker = qobject_cast<TListSzablonPocztaForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(picker);
        ASSERT_TRUE(selectRow(*picker, id));
        picker->btnOK->click();
    });
    // Returns 1 when a template was chosen and fills subject and body through their references.
    EXPECT_EQ(ShowListSzablonPocztaFormSelect(nullptr, subject, body), 1);
    EXPECT_EQ(subject, QStringLiteral("Faktura"));
    EXPECT_EQ(body, QStringLiteral("W załączniku faktura."));
}

// Needs no window, so it runs without the fixture, checks for the cluster itself and opens its own
// connection.
TEST(DictionaryChecks, NamesAreBoundAndTheOwnRowIsNoDuplicate)
{
    if (!kel::test::haveCluster())
        GTEST_SKIP() << "no test cluster";
    auto c = kel::test::openCompany();
    // With the doubled quotes read as single ones, the stored name is x' OR '1'='1.
    const int id = kel::test::insertId(*c, QStringLiteral("INSERT INTO BATERIA_RODZAJ (NAZWA) VALUES ('x'' OR ''1''=''1')"));
    // The name counts as taken for a new row, id 0, and as free for the row that bears it.
    EXPECT_TRUE(kel::dict::NameTaken(*c, QStringLiteral("BATERIA_RODZAJ"), QStringLiteral("x' OR '1'='1"), 0));
    EXPECT_FALSE(kel::dict::NameTaken(*c, QStringLiteral("BATERIA_RODZAJ"), QStringLiteral("x' OR '1'='1"), id));
    // Pasted into a statement, this text would turn the condition into one that is true for other
    // rows. Bound as a value it is just a name that no row has.
    EXPECT_FALSE(kel::dict::NameTaken(*c, QStringLiteral("BATERIA_RODZAJ"), QStringLiteral("' OR ''='"), 0));
    // Differs from the existing name in letter case only, so it is taken for a new row; with the
    // row's own id -1 it is not.
    EXPECT_TRUE(kel::dict::CashDocumentTypeNameTaken(*c, QStringLiteral("ROZLICZENIE"), 0));
    EXPECT_FALSE(kel::dict::CashDocumentTypeNameTaken(*c, QStringLiteral("Rozliczenie"), -1));
}

// ---------------------------------------------------------------- VAT symbols: the bound dialog

TEST_F(Dictionaries, AVatSymbolNeedsASymbolAndARefusedRowKeepsTheDialog)
{
    // This window is created directly and not through openList(), and it lives on the stack until
    // the test ends.
    TListVatSymbolForm list;
    showActive(&list);
    EXPECT_FALSE(list.actUsun->isVisible()) << "the window deletes nothing";
    // A temporary rule that makes the server refuse a symbol with small letters: "gtu_01" is not
    // equal to its capitals "GTU_01". The dialog does not know this rule, so the refusal comes
    // only when the row is written.
    exec(QStringLiteral("ALTER TABLE VATSYMBOL ADD CONSTRAINT T_VATSYMBOL_WIELKIE CHECK (SYMBOL = UPPER(SYMBOL))"));
    bool stayed = false;
    whenModal([&] {
        auto* d = qobject_cast<TEditVatSymbolForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->btnOK->click();
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Proszę wypełnić pole symbol."));
        d->edtSymbol->setText(QStringLiteral("gtu_01"));
        d->edtOpis->setPlainText(QStringLiteral("Napoje alkoholowe"));
        d->btnOK->click();
        // The constraint's name appears in small letters because it was created unquoted.
        EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("t_vatsymbol_wielkie"))) << recorder().last().text().toStdString();
        // Two things are kept: the dialog is still open and the typed symbol is still in its
        // field.
        stayed = d->isVisible() && d->edtSymbol->text() == QStringLiteral("gtu_01");
        d->edtSymbol->setText(QStringLiteral("GTU_01"));
        d->btnOK->click();
    });
    list.AddRecord();
    // The constraint is removed once the dialog is done, so that the table is left as other tests
    // expect it.
    exec(QStringLiteral("ALTER TABLE VATSYMBOL DROP CONSTRAINT T_VATSYMBOL_WIELKIE"));
    EXPECT_TRUE(stayed) << "the user's OK is not lost: the values stay for mending";
    // The description was typed once, before the refusal, and has to be saved along with the
    // corrected symbol.
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT SYMBOL || ' ' || OPIS FROM VATSYMBOL WHERE ID = :ID"),
                              {list.CurrentId()}),
              QStringLiteral("GTU_01 Napoje alkoholowe"));
}

} // namespace

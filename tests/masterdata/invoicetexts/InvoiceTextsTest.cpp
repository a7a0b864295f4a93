// Invoice marks, additional-date labels and invoice headers over a company
// database, opened through their launchers as the program opens them.
#include "masterdata/common/NullableDateEdit.h"
#include "masterdata/invoicetexts/InvoiceTextEditors.h"
#include "masterdata/invoicetexts/InvoiceTextLists.h"
#include "masterdata/invoicetexts/InvoiceTextWindows.h"
#include "tests/masterdata/MasterWindowTest.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using kel::test::recorder;
using kel::test::selectRow;

namespace {

// Opens the lists and modal editors for invoice marks, additional dates and three kinds of invoice
// header, then checks the shown messages and the rows left in the database. SetUp clears those
// tables first, so the tests can compare exact row counts and names. A test queues its dialog
// steps with whenModal and then calls a launcher or a list method, which returns once the editor
// has closed. Messages and answers to questions go through the shared recorder, so it is cleared
// where an earlier message could be mistaken for a new one.
class InvoiceTexts : public kel::test::MasterWindowTest {
protected:
    InvoiceTexts()
        : MasterWindowTest([] { RegisterInvoiceTextWindows(); })
    {
    }

    void SetUp() override
    {
        // The base may skip the test, and a skip there returns just from the base's own SetUp.
        // IsSkipped must therefore be asked before any SQL runs here.
        MasterWindowTest::SetUp();
        if (IsSkipped())
            return;
        // Invoices let go of their marks and dates before the rows they point at are deleted
        // below. An invoice with X_FS_DATA = 5 goes to -1, a row that the delete from FS_DATA
        // leaves in place.
        exec(QStringLiteral("UPDATE FS SET X_FS_OZNACZENIE = NULL, X_FS_DATA = -1 "
                            "WHERE X_FS_OZNACZENIE IS NOT NULL OR X_FS_DATA > 0"));
        // FS_DATA and JEZYK keep their rows with an ID of 0 or less, while the mark table and the
        // three header tables are emptied completely. Tests that count rows in those four tables
        // rely on starting from zero.
        exec(QStringLiteral("DELETE FROM FS_OZNACZENIE; DELETE FROM FS_DATA WHERE ID > 0; DELETE FROM FS_NAGLOWEK; "
                            "DELETE FROM FS_ZALICZKOWA_NAGLOWEK; DELETE FROM FS_KONCOWA_NAGLOWEK; "
                            "DELETE FROM JEZYK WHERE ID > 0"));
    }

    // Builds the list through the factory registered under the launcher's name, so a missing
    // registration shows up here as well. The caller owns the window, which is destroyed when the
    // returned pointer goes out of scope.
    template <class List>
    static std::unique_ptr<List> openList(const char* Launcher)
    {
        TListWindowInputs in;
        in.Launcher = QString::fromLatin1(Launcher);
        in.Mode = lmBrowse;
        TWindow w = ListWindowFactory(in.Launcher)(in);
        std::unique_ptr<List> list(qobject_cast<List*>(w.Form));
        showActive(list.get());
        return list;
    }

    // A second session on the same company database. It sees just what other sessions have
    // committed, so a row read through it proves that the editor's save was really committed.
    std::unique_ptr<kel::db::Connection> other()
    {
        auto c = std::make_unique<kel::db::Connection>(kel::test::companyDatabase());
        c->open();
        return c;
    }
};

using Launcher = bool (*)(int&, QTableView*, bool, QWidget*);

// One row of the table-driven test: the launcher, the table it writes to and the texts expected
// from it. The texts are UTF-8 bytes and need fromUtf8 before a comparison, or the Polish letters
// would not match.
struct PeriodEditor {
    const char* name;
    // The int& carries the record id; the tests pass 0 to ask for a new record.
    Launcher launch;
    const char* table;
    const char* caption;
    const char* emptyText;
    const char* takenText;
};

// The three header editors expect the same two error texts and differ in caption and table; the
// date editor has texts of its own. A further period editor needs just another row here, provided
// its form is a TInvoicePeriodTextForm.
const PeriodEditor kPeriodEditors[] = {
    {"date", &ShowEditFakturaDataForm, "FS_DATA", "Oznaczenie dodatkowej daty na fakurze",
     "Proszę wprowadzić określenie dla daty na fakturze.", "Podane określenie daty już istnieje w systemie."},
    {"header", &ShowEditFakturaNaglowekForm, "FS_NAGLOWEK", "Nagłówek dla faktury", "Proszę wprowadzić nagłówek.",
     "Nagłówek już istnieje."},
    {"advance", &ShowEditFakturaZaliczkowaNaglowekForm, "FS_ZALICZKOWA_NAGLOWEK", "Nagłówek dla faktury zaliczkowej",
     "Proszę wprowadzić nagłówek.", "Nagłówek już istnieje."},
    {"final", &ShowEditFakturaKoncowaNaglowekForm, "FS_KONCOWA_NAGLOWEK", "Nagłówek dla faktury końcowej",
     "Proszę wprowadzić nagłówek.", "Nagłówek już istnieje."},
};

// Every period editor: the checks of OK in their order, each keeping the
// editor open on its field, then a save with an open end.
TEST_F(InvoiceTexts, PeriodEditorsCheckNamePeriodAndUniquenessInOrder)
{
    for (const PeriodEditor& e : kPeriodEditors) {
        SCOPED_TRACE(e.name);
        // Without this, last() could still return a message left by the previous editor in the
        // table.
        recorder().clear();
        const QString table = QString::fromLatin1(e.table);
        // The doubled apostrophes are SQL quoting, so the stored name is Zajęty 'nagłówek'. A name
        // with quotes in it also shows that the uniqueness check copes with them.
        exec(QStringLiteral("INSERT INTO %1 (NAZWA) VALUES ('Zajęty ''nagłówek''')").arg(table));
        int placeholder = 0;
        // The steps are queued before the launch, because the launcher blocks until the editor
        // closes. An ASSERT inside leaves just this lambda, not the whole test.
        whenModal([&] {
            auto* d = qobject_cast<TInvoicePeriodTextForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(e.caption));
            // The new record has its id while the editor is still open. It is kept here because
            // the form is out of reach by the time the saved row is looked up.
            placeholder = d->RecordId();
            d->btnOK->click();
            EXPECT_EQ(recorder().last().text(), QString::fromUtf8(e.emptyText));
            // focusWidget() gives the field that holds the focus within the form, even if the
            // window system has not made the form active.
            EXPECT_EQ(d->focusWidget(), d->edtNazwa);
            // A name that is taken, but a period that ends on its first day:
            // the period is checked first.
            d->edtNazwa->setText(QStringLiteral("Zajęty 'nagłówek'"));
            // Both ends are 2020-01-01, so a period of a single day counts as wrong. With the
            // taken name also in place, two checks could fail, and the message shows which runs
            // first.
            d->edtOd->SetDate(QDate(2020, 1, 1));
            d->edtDo->SetDate(QDate(2020, 1, 1));
            d->btnOK->click();
            EXPECT_EQ(recorder().last().text(), QStringLiteral("Błędnie określony okres obowiązywania danej daty."));
            EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
            EXPECT_EQ(d->focusWidget(), d->edtOd);
            // Taking the end date away makes the period valid, which lets the same OK reach the
            // uniqueness check.
            d->edtDo->SetDate(std::nullopt);
            d->btnOK->click();
            EXPECT_EQ(recorder().last().text(), QString::fromUtf8(e.takenText));
            EXPECT_EQ(d->focusWidget(), d->edtNazwa);
            EXPECT_TRUE(d->isVisible());
            // Just the name changes; the start of 2020-01-01 and the open end stay as set above
            // and are what gets saved.
            d->edtNazwa->setText(QStringLiteral("Wolny"));
            d->btnOK->click();
            EXPECT_FALSE(d->isVisible()) << "an open end is accepted";
        });
        int id = 0;
        // The steps queued above run inside this call, and true means that the record was saved.
        EXPECT_TRUE(e.launch(id, nullptr, true, nullptr));
        auto second = other();
        // Joining with || gives NULL as soon as one part is NULL, so the open end is turned into
        // '-' first. The saved row then reads "Wolny 2020-01-01 -".
        EXPECT_EQ(kel::test::text(*second,
                                  QStringLiteral("SELECT NAZWA || ' ' || TO_CHAR(START_DATE, 'YYYY-MM-DD') || ' ' || "
                                                 "COALESCE(TO_CHAR(END_DATE, 'YYYY-MM-DD'), '-') FROM %1 WHERE ID = :ID")
                                      .arg(table),
                                  {placeholder}),
                  QStringLiteral("Wolny 2020-01-01 -"));
    }
}

TEST_F(InvoiceTexts, HeadersAreUniqueWithinTheirOwnKindOnly)
{
    exec(QStringLiteral("INSERT INTO FS_NAGLOWEK (NAZWA) VALUES ('Faktura VAT')"));
    // Tries to add a header of the same name through the given launcher and hands back its answer:
    // true when saved, false when refused and then cancelled.
    auto add = [&](Launcher launch) {
        whenModal([] {
            auto* d = qobject_cast<TInvoicePeriodTextForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            d->edtNazwa->setText(QStringLiteral("Faktura VAT"));
            d->btnOK->click();
            // A refused OK leaves the editor open, and the launcher would wait for good. Cancel
            // ends it and makes the answer false.
            if (d->isVisible())
                d->btnCancel->click();
        });
        int id = 0;
        return launch(id, nullptr, true, nullptr);
    };
    // The name exists in FS_NAGLOWEK at this point but not in FS_ZALICZKOWA_NAGLOWEK, so the first
    // add goes through. The second add below meets the row that this one saved.
    EXPECT_TRUE(add(&ShowEditFakturaZaliczkowaNaglowekForm)) << "an advance header may share an ordinary one's name";
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_FALSE(add(&ShowEditFakturaZaliczkowaNaglowekForm));
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nagłówek już istnieje."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_ZALICZKOWA_NAGLOWEK")), 1);
}

TEST_F(InvoiceTexts, ACancelledNewHeaderLeavesNeitherHeaderNorPrintoutField)
{
    // POLE may hold rows that SetUp does not clear, so the test compares with the count from
    // before instead of with zero.
    const int fieldsBefore = count(QStringLiteral("SELECT COUNT(*) FROM POLE"));
    whenModal([] {
        auto* d = qobject_cast<TInvoicePeriodTextForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->edtNazwa->setText(QStringLiteral("Rachunek"));
        d->btnCancel->click();
    });
    int id = 0;
    EXPECT_FALSE(ShowEditFakturaKoncowaNaglowekForm(id, nullptr, true, nullptr));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_KONCOWA_NAGLOWEK")), 0);
    // A new header gets its record while the editor is open, so cancelling has to take back the
    // printout field as well as the header row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POLE")), fieldsBefore);
}

TEST_F(InvoiceTexts, ANewMarkIsATranslatableFieldOfTheSalesInvoiceInEveryLanguage)
{
    // Fixed ids above 0 make the translation rows predictable further down, and SetUp removes such
    // languages before the next test.
    exec(QStringLiteral("INSERT INTO JEZYK (ID, NAZWA) VALUES (1, 'angielski'), (2, 'niemiecki')"));
    auto list = openList<TListFakturaOznaczenieForm>("ShowListFakturaOznaczenieForm");
    ASSERT_TRUE(list);
    int mark = 0;
    whenModal([&] {
        auto* d = qobject_cast<TEditFakturaOznaczenieForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        mark = d->RecordId();
        // The spaces around the name are deliberate: the mark and its printout field are both
        // expected to hold the trimmed text.
        d->edtNazwa->setText(QStringLiteral("  Mechanizm podzielonej płatności "));
        d->chkDomyslny->setChecked(true);
        d->btnOK->click();
    });
    list->AddRecord();
    ASSERT_NE(mark, 0);
    EXPECT_EQ(list->CurrentId(), mark) << "the list stands on the new mark";
    // A boolean joined to text becomes the word true, hence the "|true" at the end of the expected
    // value.
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT NAZWA || '|' || B_DOMYSLNY FROM FS_OZNACZENIE WHERE ID = :ID"),
                              {mark}),
              QStringLiteral("Mechanizm podzielonej płatności|true"));
    // X_POLE links the mark to its row in POLE, the table of printout texts. The next two checks
    // follow this link.
    const QVariant field = value(QStringLiteral("SELECT X_POLE FROM FS_OZNACZENIE WHERE ID = :ID"), {mark});
    ASSERT_FALSE(field.isNull());
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT TYPDOKUMENTU || '|' || POLSKA FROM POLE WHERE ID = :ID"),
                              {field}),
              QStringLiteral("3|Mechanizm podzielonej płatności"));
    // One row per added language is expected, with no translation yet. COALESCE keeps a NULL
    // translation from dropping its language out of the aggregate, and the ordering fixes the
    // result as "1:,2:". The filter X_JEZYK > 0 leaves the Polish base out.
    EXPECT_EQ(kel::test::text(main(),
                              QStringLiteral("SELECT STRING_AGG(X_JEZYK || ':' || COALESCE(TLUMACZENIE, ''), ',' "
                                             "ORDER BY X_JEZYK) FROM POLE_JEZYK WHERE X_POLE = :P AND X_JEZYK > 0"),
                              {field}),
              QStringLiteral("1:,2:"));
}

TEST_F(InvoiceTexts, AMarkUsedOnAnInvoiceStaysAndAFreeOneGoes)
{
    const int used = kel::test::insertId(main(), QStringLiteral("INSERT INTO FS_OZNACZENIE (NAZWA) VALUES ('Użyte') "));
    const int free = kel::test::insertId(main(), QStringLiteral("INSERT INTO FS_OZNACZENIE (NAZWA) VALUES ('Wolne') "));
    kel::test::MasterData::Invoice invoice;
    invoice.customer = md().customer();
    const int fs = md().invoice(invoice);
    // This reference is what must block the delete; the other mark has none.
    exec(QStringLiteral("UPDATE FS SET X_FS_OZNACZENIE = %1 WHERE ID = %2").arg(used).arg(fs));

    auto list = openList<TListFakturaOznaczenieForm>("ShowListFakturaOznaczenieForm");
    ASSERT_TRUE(list);
    ASSERT_TRUE(selectRow(*list, used));
    // The answer is queued before DeleteRecord, which asks its question and carries on with the
    // recorded Yes.
    recorder().answer(kel::ui::ModalResult::Yes);
    list->DeleteRecord();
    // Two messages are expected in order: the question at index 0, then the refusal as the last
    // one. Just the start of the refusal is compared, since more text may follow.
    EXPECT_EQ(recorder().messages().at(0).text(), QStringLiteral("Czy chcesz usunąć dodatkowe oznaczenie dla faktur „Użyte”?"));
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Niemożliwe jest usunięcie. Istnieją dane powiązane.")))
        << recorder().last().text().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_OZNACZENIE WHERE ID = :ID"), {used}), 1);
    EXPECT_EQ(list->CurrentId(), used) << "a refused delete leaves the list where it was";

    ASSERT_TRUE(selectRow(*list, free));
    recorder().clear();
    recorder().answer(kel::ui::ModalResult::Yes);
    list->DeleteRecord();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_OZNACZENIE WHERE ID = :ID"), {free}), 0);
    // Of the two marks inserted, the used one is the single row left, so the list has also been
    // refreshed after the delete.
    EXPECT_EQ(list->QList->rowCount(), 1);
}

// Two workstations add a mark each and commit in turn: the printout fields
// come from one sequence, so neither add waits for or collides with the other.
TEST_F(InvoiceTexts, TwoWorkstationsAddingMarksAtOnceBothSucceed)
{
    auto a = other();
    auto b = other();
    // Both transactions are open before either inserts, so they truly overlap. Everything runs on
    // one thread: if the second insert had to wait for the first commit, the test would hang here
    // instead of failing.
    a->exec(QStringLiteral("BEGIN"));
    b->exec(QStringLiteral("BEGIN"));
    const int first = kel::test::insertId(*a, QStringLiteral("INSERT INTO FS_OZNACZENIE (NAZWA) VALUES ('A') "));
    const int second = kel::test::insertId(*b, QStringLiteral("INSERT INTO FS_OZNACZENIE (NAZWA) VALUES ('B') "));
    a->exec(QStringLiteral("COMMIT"));
    b->exec(QStringLiteral("COMMIT"));
    // Two distinct fields for two marks show that neither transaction was given the other's. Both
    // rows are committed, and it is SetUp that clears them away for the next test.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT X_POLE) FROM FS_OZNACZENIE WHERE ID IN (:A, :B)"),
                    {first, second}),
              2);
}

TEST_F(InvoiceTexts, TheDateListShowsItsPeriodsAndFiltersAnyPartOfTheName)
{
    exec(QStringLiteral("INSERT INTO FS_DATA (NAZWA, START_DATE) VALUES ('Data dostawy', '2021-03-01'), "
                        "('Termin odbioru', NULL)"));
    auto list = openList<TListFakturaDataForm>("ShowListFakturaDataForm");
    ASSERT_TRUE(list);
    // Upper case and taken from the middle of „Data dostawy”, so the match must ignore case and
    // must not be tied to the start of the name.
    list->edtZnajdz->setText(QStringLiteral("DOSTAW"));
    // Typing does not have to filter at once, so events are processed for a while before the rows
    // are read.
    kel::test::processEvents(650);
    EXPECT_EQ(column(*list, QStringLiteral("nazwa")), QStringList{QStringLiteral("Data dostawy")});
    kel::test::grabToPng(list.get(), QStringLiteral("invoice-dates-list"));
}

} // namespace

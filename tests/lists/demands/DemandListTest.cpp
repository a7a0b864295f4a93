// The payment demand list (one customer's or all, the documents of the
// demand the user is on, printing with copies, the remarks editor, the
// delete with its question and right), and the payable picker with its
// three answers, its period and filter, and the invoice a payable comes
// from.
#include "tests/documents/demands/DemandsFixture.h"

#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/MirtDocuments.h"
#include "lists/demands/DemandListWindows.h"
#include "lists/demands/EditWezwanie.h"
#include "lists/demands/ListWezwanie.h"
#include "lists/demands/SelectZobowiazanie.h"
#include "platform/db/QueryModel.h"
#include "tests/documents/base/TestDocumentWindows.h"
#include "ui/OkresPanel.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/MirtPrintDialog.h"

#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Fixture for the demand list and the payable picker. Windows handed to keep() belong to the
// fixture and are deleted in TearDown, so a test may end early on a failed ASSERT without leaving
// one open.
class DemandList : public kel::test::DemandsTest {
protected:
    void SetUp() override
    {
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before anything else is set up.
        DemandsTest::SetUp();
        if (IsSkipped())
            return;
        // SetUp runs for every test, the registration only once in the process; the static flag
        // outlives the fixture object.
        static bool registered = false;
        if (!registered) {
            registered = true;
            RegisterDemandListWindows();
        }
    }
    void TearDown() override
    {
        // The test's own windows go first, while the documents and the base fixture's state are
        // still there. A window that was already destroyed has left a null pointer and is passed
        // over.
        for (QWidget* w : m_windows)
            if (w)
                delete w;
        kel::test::closeDocumentWindows();
        // Undoes loginWithRights(), so that the next test does not run as user 64 with that user's
        // few rights.
        CurrentUserId = -1;
        LoadPrawaUzytkownika();
        DemandsTest::TearDown();
    }

    // Takes the window over, shows it and lets the events caused by showing it run, so that the
    // test gets a window that has settled. Returns the same pointer with its own type.
    template <class T>
    T* keep(T* Window)
    {
        m_windows << Window;
        Window->show();
        kel::test::processEvents(20);
        return Window;
    }
    // Opens the list for one customer, or for all customers when Customer is 0. The customer is
    // set before the window is shown.
    TListWezwanieForm* list(int Customer)
    {
        auto* l = new TListWezwanieForm(nullptr);
        l->SetFirmaID(Customer);
        return keep(l);
    }
    // Makes the row with this id current, in the list or in the picker, since both are
    // TBaseListForm. Returns false when the id is not listed; callers wrap it in ASSERT_TRUE,
    // because what follows would act on another row or on none.
    static bool focus(TBaseListForm& List, int Id)
    {
        // All rows are read first, so that the id is found however far down it stands.
        List.QList->readAll();
        const int row = List.QList->findRow(QStringLiteral("id"), Id);
        if (row < 0)
            return false;
        List.GridListaViewTable->setCurrentIndex(List.QList->index(row, 0));
        // The actions are brought up to date at once, so a test can check isEnabled() right after
        // focusing.
        List.UpdateActions();
        return true;
    }
    // One column of the model as text, in row order, so comparing the result with a list checks
    // the order as well as the content. Only rows the model has already read are covered; callers
    // use readAll() first where that matters.
    static QStringList values(kel::db::QueryModel& Model, const QString& Field)
    {
        QStringList out;
        for (int r = 0; r < Model.rowCount(); ++r)
            out << Model.value(r, Field).toString();
        return out;
    }
    // A user holding only the given rights, logged in.
    void loginWithRights(const QList<int>& Rights)
    {
        // The user is created only when missing, but his rights are always cleared, so a second
        // call in the same test replaces the first set instead of adding to it.
        exec(QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (64, 'windykacja', true) "
                            "ON CONFLICT (ID) DO NOTHING; DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = 64"));
        // A right's own row is added when missing and left alone otherwise, then linked to user
        // 64. The single arg() fills both places marked %1.
        for (int r : Rights)
            exec(QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (%1, 'Prawo', 'K') ON CONFLICT (ID) "
                                "DO NOTHING; INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (64, %1)")
                     .arg(r));
        // The rights are loaded again after the inserts; what was loaded before knows nothing of
        // the new links.
        LoadPrawa();
        LoadPrawaUzytkownika();
        CurrentUserId = 64;
    }
    // Counts the rows tying a demand to its documents in one link table. A table name cannot be a
    // bound parameter, so it is put into the text, while the demand's id is bound.
    int links(const char* Table, int Demand)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE X_WEZWANIE = :W").arg(QLatin1String(Table)), {Demand});
    }

    // QPointer turns null when its window is destroyed, which keeps TearDown from deleting a
    // window twice.
    QList<QPointer<QWidget>> m_windows;
};

TEST_F(DemandList, OneCustomersListShowsOnlyHisDemandsAndHisName)
{
    // The full and the short name differ on purpose: the caption checked at the end must carry the
    // short one.
    const int other = md().customer({.name = QStringLiteral("Kowalski i S-ka"), .shortName = QStringLiteral("Kowalski")});
    const int mine = demand({receivable("FS 1/2042", "10")}, {}, QStringLiteral("pierwsze"));
    const int his = demand({receivable("FS 2/2042", "20", 14, -1, other)}, {}, QStringLiteral("obce"), other);

    TListWezwanieForm* l = list(customer);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Wezwania do zapłaty [Żabka]"));
    l->QList->readAll();
    EXPECT_EQ(values(*l->QList, QStringLiteral("id")), QStringList{QString::number(mine)});
    EXPECT_EQ(values(*l->QList, QStringLiteral("nazwazwyczajowa")), QStringList{QStringLiteral("Żabka")});

    TListWezwanieForm* all = list(0);
    EXPECT_EQ(all->windowTitle(), QStringLiteral("Wezwania do zapłaty"));
    all->QList->readAll();
    const QStringList ids = values(*all->QList, QStringLiteral("id"));
    // Checked with contains and not for equality, so demands of other origin in the database do
    // not matter here.
    EXPECT_TRUE(ids.contains(QString::number(mine)) && ids.contains(QString::number(his)));

    // The launcher opens the same list for the customer, modally.
    QString caption;
    // The handler has to be set before the launcher is called, because that call does not return
    // until the modal window closes. The caption is copied out, so nothing touches the window
    // afterwards.
    whenModal([&] {
        auto* shown = qobject_cast<TListWezwanieForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(shown);
        caption = shown->windowTitle();
        // Closing the window here is what lets ShowListWezwanieForm return.
        shown->done(mrCancel);
    });
    ShowListWezwanieForm(other, nullptr);
    EXPECT_EQ(caption, QStringLiteral("Wezwania do zapłaty [Kowalski]"));
}

TEST_F(DemandList, TheDemandsDocumentsShowPayablesNegativeWithTheirDelay)
{
    // The third argument is the due date in days from today: -12 is twelve days overdue and shows
    // as "12 dni", while 0 and 5 are not late and show as "nie".
    const int late = receivable("FS 7/2042", "500", -12);
    const int today = receivable("FS 8/2042", "100", 0);
    const int z = payable("FZ 3/2042", "200", 5);
    const int first = demand({late, today}, {z});
    // The second demand shares one receivable with the first, so it lists one document where the
    // first lists three.
    const int second = demand({today});

    TListWezwanieForm* l = list(customer);
    ASSERT_TRUE(focus(*l, first));
    // Focusing the row was enough to load its documents; the test has not called ExpandDemand yet.
    EXPECT_EQ(l->ExpandedDemand(), first);
    kel::db::QueryModel& docs = *l->QDokumenty;
    ASSERT_EQ(docs.rowCount(), 3);
    // The overdue one first; each document with its amount and delay.
    EXPECT_EQ(docs.value(0, QStringLiteral("dokument")).toString(), QStringLiteral("FS 7/2042"));
    // Keyed by document number, because only the place of the overdue document is fixed by the
    // test, not the order of the other two.
    QMap<QString, QString> shown;
    // Amounts are parsed and written with two decimals before comparing, so "500" and "500.00"
    // from the database count as the same.
    for (int r = 0; r < docs.rowCount(); ++r)
        shown.insert(docs.value(r, QStringLiteral("dokument")).toString(),
                     kel::Decimal::parse(docs.value(r, QStringLiteral("kwota")).toString())->toString(2) + QLatin1Char('|') +
                         kel::Decimal::parse(docs.value(r, QStringLiteral("naleznosc")).toString())->toString(2) +
                         QLatin1Char('|') + docs.value(r, QStringLiteral("spoznienie")).toString() + QLatin1Char('|') +
                         docs.value(r, QStringLiteral("waluta")).toString());
    EXPECT_EQ(shown.value(QStringLiteral("FS 7/2042")), QStringLiteral("500.00|500.00|12 dni|zł"));
    EXPECT_EQ(shown.value(QStringLiteral("FS 8/2042")), QStringLiteral("100.00|100.00|nie|zł"));
    EXPECT_EQ(shown.value(QStringLiteral("FZ 3/2042")), QStringLiteral("-200.00|-200.00|nie|zł"));

    // The same demand again is not read again; another one is.
    exec(QStringLiteral("DELETE FROM WEZWANIE_NALEZNOSC WHERE X_WEZWANIE = %1 AND X_NALEZNOSC = %2").arg(first).arg(today));
    // A link was deleted behind the window's back, yet three rows remain: the demand is already
    // expanded, so nothing is queried.
    l->ExpandDemand(first);
    EXPECT_EQ(docs.rowCount(), 3);
    ASSERT_TRUE(focus(*l, second));
    EXPECT_EQ(values(docs, QStringLiteral("dokument")), QStringList{QStringLiteral("FS 8/2042")});
    // Coming back from another demand does read again, and the deleted link now shows: 3 - 1 = 2
    // documents.
    ASSERT_TRUE(focus(*l, first));
    EXPECT_EQ(docs.rowCount(), 2);

    l->resize(900, 520);
    kel::test::processEvents(30);
    kel::test::grabToPng(l, QStringLiteral("ListWezwanieForm"));
}

TEST_F(DemandList, DeleteAsksItsQuestionAndTakesTheDemandsDocumentLinksWithIt)
{
    const int n = receivable("FS 7/2042", "500", -12);
    const int z = payable("FZ 3/2042", "200", 5);
    const int w = demand({n}, {z});
    TListWezwanieForm* l = list(customer);
    ASSERT_TRUE(focus(*l, w));
    // The deletion is recorded as every deletion is, once it went through.
    const QString entry =
        text(QStringLiteral("SELECT 'Usunięcie dokumentu \"Wezwanie do zapłaty z ' || to_char(DATA, 'YYYY-MM-DD') || "
                            "' dla Żabka\"' FROM WEZWANIE WHERE ID = :W"),
             {w});
    // Counts log rows with exactly this text, right and group. The text itself was built earlier,
    // because it takes the date from the demand's row, which is gone after the deletion.
    const auto audited = [&] {
        return count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :T AND X_PRAWA = 334 "
                                    "AND GRUPA = 'Dokumenty finansowe'"),
                     {entry});
    };

    // The answer is set up before the call, since the question is asked and answered inside
    // DeleteDemand().
    recorder().answer(ModalResult::No);
    l->DeleteDemand();
    ASSERT_EQ(recorder().count(DialogKind::Question), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czu usunąć wybrane wezwanie do zapłaty?"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WEZWANIE WHERE ID = :W"), {w}), 1);
    // Answering No must leave no trace in the log either.
    EXPECT_EQ(audited(), 0);

    recorder().answer(ModalResult::Yes);
    l->DeleteDemand();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WEZWANIE WHERE ID = :W"), {w}), 0);
    EXPECT_EQ(audited(), 1);
    EXPECT_EQ(links("WEZWANIE_NALEZNOSC", w), 0);
    EXPECT_EQ(links("WEZWANIE_ZOBOWIAZANIE", w), 0);
    // The items themselves stay.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NALEZNOSC WHERE ID = :N"), {n}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZOBOWIAZANIE WHERE ID = :Z"), {z}), 1);
    // Nothing is read again by the test here: the deletion itself has to refresh the list and
    // empty the documents, and with no row left the delete action goes off.
    EXPECT_EQ(l->QList->rowCount(), 0);
    EXPECT_EQ(l->QDokumenty->rowCount(), 0);
    EXPECT_FALSE(l->actUsun->isEnabled());
}

TEST_F(DemandList, WithoutRight334NothingIsDeletedAndWithout335NothingPrints)
{
    const int w = demand({receivable("FS 7/2042", "500", -12)});
    // Right 331 is the only one held; neither 334 for deleting nor 335 for printing is among the
    // user's rights.
    loginWithRights({331});
    TListWezwanieForm* l = list(customer);
    ASSERT_TRUE(focus(*l, w));
    EXPECT_FALSE(l->actUsun->isEnabled());
    EXPECT_FALSE(l->actDrukujWezwanie->isEnabled());
    EXPECT_FALSE(l->actDrukuj->isEnabled());
    // PDF and mail need no right of their own.
    EXPECT_TRUE(l->actZapiszPDF->isEnabled());
    // Called directly, past the disabled action, to show that the method checks the right itself
    // and stops before asking.
    l->DeleteDemand();
    EXPECT_EQ(recorder().count(DialogKind::Question), 0u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WEZWANIE WHERE ID = :W"), {w}), 1);
}

TEST_F(DemandList, SavingAsPdfStartsTheDialogThereWithTheCopiesAndPrintsTheDemand)
{
    const int w = demand({receivable("FS 7/2042", "500", -12)});
    TListWezwanieForm* l = list(customer);
    ASSERT_TRUE(focus(*l, w));
    // Stays empty if the dialog never opens, so the comparison below fails instead of passing by
    // chance.
    std::optional<OutputMode> startMode;
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        startMode = d->Mode();
        EXPECT_EQ(d->ReportFileName(), QStringLiteral("RAPORT_WEZWANIE.fr3"));
        // The copies box is looked up among the dialog's children, while further down the value is
        // read from the list's own edtKopie.
        auto* copies = d->findChild<QSpinBox*>(QStringLiteral("edtKopie"));
        ASSERT_TRUE(copies);
        copies->setValue(2);
        d->btnOK->click();
    });
    l->actZapiszPDF->trigger();
    EXPECT_EQ(startMode, OutputMode::Pdf);
    // Two copies were asked for, but one PDF is made.
    ASSERT_EQ(pdfs().size(), 1);
    EXPECT_TRUE(pdfText(pdfs().first()).contains(QStringLiteral("FS 7/2042")));
    // After printing, the panel must be the list's child again and hidden. A Qt parent deletes its
    // children, so a panel left with the dialog would go with it. The 2 entered in the dialog has
    // to be in the list's field.
    EXPECT_EQ(l->PrintPanel->parent(), l);
    EXPECT_FALSE(l->PrintPanel->isVisible());
    EXPECT_EQ(l->edtKopie->value(), 2);
    // The next print starts from printing again.
    EXPECT_EQ(TMirtReports::Of(l)->GetOutputMode(), OutputMode::Print);
    // startMode still holds Pdf from the first dialog, so the check for Print passes only if this
    // second handler really ran.
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        startMode = d->Mode();
        d->btnCancel->click();
    });
    l->actDrukujWezwanie->trigger();
    EXPECT_EQ(startMode, OutputMode::Print);
}

TEST_F(DemandList, TheRemarksEditorCommitsAndTheListShowsTheNewRemarks)
{
    const int w = demand({receivable("FS 7/2042", "500", -12)}, {}, QStringLiteral("stare"));
    TListWezwanieForm* l = list(customer);
    ASSERT_TRUE(focus(*l, w));
    whenModal([&] {
        auto* e = qobject_cast<TEditWezwanieForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(e);
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Wezwanie do zapłaty"));
        EXPECT_EQ(e->edtUwagi->toPlainText(), QStringLiteral("stare"));
        // The apostrophes would end a string literal early if the remarks were pasted into the SQL
        // text unescaped; the accented letters check the encoding on the way there and back.
        e->edtUwagi->setPlainText(QStringLiteral("zapłata do 15-go, 'pilne'"));
        e->btnOK->click();
    });
    l->actZmienUwagi->trigger();
    // Leaves time for whatever the list does after the editor has closed before its rows are
    // looked at.
    kel::test::processEvents(30);
    EXPECT_EQ(text(QStringLiteral("SELECT UWAGI FROM WEZWANIE WHERE ID = :W"), {w}),
              QStringLiteral("zapłata do 15-go, 'pilne'"));
    // The row is looked up again by id, as its number from before the edit need not hold after a
    // refresh.
    const int row = l->QList->findRow(QStringLiteral("id"), w);
    ASSERT_GE(row, 0);
    EXPECT_EQ(l->QList->value(row, QStringLiteral("uwagi")).toString(), QStringLiteral("zapłata do 15-go, 'pilne'"));

    // Cancelled: nothing changes.
    whenModal([&] {
        auto* e = qobject_cast<TEditWezwanieForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(e);
        e->edtUwagi->setPlainText(QStringLiteral("porzucone"));
        e->btnCancel->click();
    });
    l->actZmienUwagi->trigger();
    // The expected text is that of the first, committed edit: the abandoned one must not reach the
    // database.
    EXPECT_EQ(text(QStringLiteral("SELECT UWAGI FROM WEZWANIE WHERE ID = :W"), {w}),
              QStringLiteral("zapłata do 15-go, 'pilne'"));
}

// ---- the payable picker

class PayablePicker : public DemandList {
protected:
    void SetUp() override
    {
        DemandList::SetUp();
        if (IsSkipped())
            return;
        // Drops what the lists have stored under this key, so settings left by an earlier run
        // cannot change what the picker shows.
        DeleteRegKey(TBaseListForm::ListsKey());
        // The picker lists payables of every customer over all dates.
        exec(QStringLiteral("DELETE FROM ZOBOWIAZANIE"));
        // Each field serves a filter tried later: the name for "hurt", the street for "łódzka",
        // and the tax number, stored with dashes, for a search by bare digits.
        supplier = md().customer({.name = QStringLiteral("Hurtownia Łódź"), .shortName = QStringLiteral("Hurtownia"),
                                  .nip = QStringLiteral("725-000-12-34"), .street = QStringLiteral("ul. Łódzka 5")});
    }
    // Adds a payable of 10 for the supplier and returns its id. Date may carry a time of day,
    // which the tests at the edges of the period depend on. Kind and DocumentId name the document
    // it comes from; left at 0 they make a payable with no source document.
    int dated(const char* Document, const char* Date, int Kind = 0, int DocumentId = 0)
    {
        return value(QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, KWOTA, ZOBOWIAZANIE, X_FIRMA, X_WALUTA, "
                                    "TYPDOKUMENTU, X_DOKUMENT) VALUES (CAST(:D AS timestamp), :O, 10, 10, :F, -1, :K, "
                                    ":X) RETURNING ID"),
                     {QString::fromLatin1(Date), QString::fromUtf8(Document), supplier, Kind, DocumentId})
            .toInt();
    }
    int supplier = 0;
};

// A purchase invoice's payable is dated when the goods came in; the note's
// "Data wystawienia" is the date the supplier issued the invoice on.
TEST_F(PayablePicker, AnswersThePayableTheOutOfSystemNoteOrNothing)
{
    const int z = dated("FV/2042/17", "2042-03-04 10:00");
    // The invoice is issued on 27 February but dated 6 March, so the description shows which of
    // the two dates was taken.
    const int fz = value(QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, DATA_ZOBOWIAZANIA, NR, IDX, NRORG, "
                                        "X_FIRMA, X_WALUTA) VALUES ('2042-03-06 10:00', '2042-02-27', '2042-03-06', "
                                        "'FZ/1', 1, 'HURT/77', :F, -1) RETURNING ID"),
                         {supplier})
                       .toInt();
    // The database may create the payable itself when the invoice is inserted. It is used if
    // found, and added by hand otherwise, so there are never two made by the test for one invoice.
    QVariant ofInvoice =
        value(QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 4 AND X_DOKUMENT = :F"), {fz});
    const int zfz = ofInvoice.isNull() ? dated("HURT/77", "2042-03-06 10:00", 4, fz) : ofInvoice.toInt();
    // One way of leaving the picker: what is done in it, the id returned, and what the two output
    // arguments must hold afterwards.
    struct Case {
        const char* name;
        std::function<void(TSelectZobowiazanieForm&)> act;
        int answer;
        const char* description;
        int supplierId;
    };
    const QList<Case> cases = {
        {"OK on a row", [&](TSelectZobowiazanieForm& P) { ASSERT_TRUE(focus(P, z)); P.btnOK->click(); }, z,
         "Numer: FV/2042/17\r\nData wystawienia: 2042-03-04\r\nData sprzedaży:", supplier},
        {"OK on a purchase invoice's payable",
         [&](TSelectZobowiazanieForm& P) { ASSERT_TRUE(focus(P, zfz)); P.btnOK->click(); }, zfz,
         "Numer: HURT/77\r\nData wystawienia: 2042-02-27\r\nData sprzedaży:", supplier},
        {"Nota pozasystemowa with a row focused",
         [&](TSelectZobowiazanieForm& P) { ASSERT_TRUE(focus(P, z)); P.btnNotaPozasystemowa->click(); }, -1, "", 0},
        {"OK with nothing listed",
         [&](TSelectZobowiazanieForm& P) {
             // With no delay the filter runs within processEvents, so the list is already empty
             // when OK is clicked.
             P.tmrFilter->setInterval(0);
             P.edtZnajdz->setText(QStringLiteral("nie ma takiego"));
             kel::test::processEvents(50);
             ASSERT_EQ(P.QList->rowCount(), 0);
             P.btnOK->click();
         },
         0, "poprzedni", 7},
        {"closed", [&](TSelectZobowiazanieForm& P) { P.reject(); }, 0, "poprzedni", 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Both outputs start with values no payable here would give. An answer of 0 must leave
        // "poprzedni" and 7 as they are, whereas the note, answered with -1, must overwrite them
        // with an empty text and 0.
        QString description = QStringLiteral("poprzedni");
        int supplierId = 7;
        whenModal([&] {
            auto* p = qobject_cast<TSelectZobowiazanieForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(p);
            EXPECT_EQ(p->windowTitle(), QStringLiteral("Znajdź zobowiązanie"));
            k.act(*p);
        });
        // Blocks until the handler above has closed the picker; the return value and both outputs
        // are then compared with the case.
        EXPECT_EQ(ShowSelectZobowiazanieForm(nullptr, description, supplierId), k.answer);
        EXPECT_EQ(description, QString::fromUtf8(k.description));
        EXPECT_EQ(supplierId, k.supplierId);
    }
}

TEST_F(PayablePicker, ListsThePeriodHalfOpenNewestFirstAndFiltersByNumberNameAndTaxDigits)
{
    // The four dates sit around the edges of March: one minute before it, its first moment, the
    // afternoon of its last day, and the first moment of April.
    const int before = dated("FV 1", "2042-02-28 23:59");
    const int first = dated("FV 2", "2042-03-01 00:00");
    const int last = dated("FV 3", "2042-03-31 15:00");
    dated("FV 4", "2042-04-01 00:00");
    Q_UNUSED(before);
    auto* p = keep(new TSelectZobowiazanieForm(nullptr));
    // The filter runs as soon as the text changes.
    p->tmrFilter->setInterval(0);
    p->QList->readAll();
    // With no period set, all four payables are listed.
    EXPECT_EQ(p->QList->rowCount(), 4);
    p->OkresPanel->SetCOkresChecked(true);
    p->OkresPanel->SetCDataOdValue(QDate(2042, 3, 1));
    // The end date takes in its whole day: 31 March 15:00 is listed, 1 April 00:00 is not.
    p->OkresPanel->SetCDataDoValue(QDate(2042, 3, 31));
    ASSERT_TRUE(p->OkresPanel->Apply());
    p->QList->readAll();
    // Comparing the ids in order also checks the sorting: 31 March comes before 1 March.
    EXPECT_EQ(values(*p->QList, QStringLiteral("id")), (QStringList{QString::number(last), QString::number(first)}));

    struct Filter {
        const char* text;
        int rows;
    };
    // The March period still applies, so the supplier's name, tax digits and street each find two
    // rows and not four. "fv 3" finds "FV 3", so case does not matter.
    for (const Filter& f : {Filter{"fv 3", 1}, Filter{"hurt", 2}, Filter{"7250001234", 2}, Filter{"łódzka", 2},
                            Filter{"Kowal", 0}}) {
        SCOPED_TRACE(f.text);
        p->edtZnajdz->setText(QString::fromUtf8(f.text));
        kel::test::processEvents(50);
        p->QList->readAll();
        EXPECT_EQ(p->QList->rowCount(), f.rows);
    }
}

TEST_F(PayablePicker, OnlyAPurchaseInvoicesPayableOpensOrPrintsItsInvoice)
{
    const int fz = value(QStringLiteral("INSERT INTO FZ (DATA, X_FIRMA, NR, NRORG) VALUES ('2042-03-04 10:00', :F, "
                                        "'1/2042', 'FV/2042/17') RETURNING ID"),
                         {supplier})
                       .toInt();
    // MIN over no rows gives NULL, which toInt() turns into 0; that is the sign that the payable
    // has to be added by hand.
    int fromInvoice = value(QStringLiteral("SELECT MIN(ID) FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 4 AND X_DOKUMENT = :I"),
                            {fz})
                          .toInt();
    if (fromInvoice == 0)
        fromInvoice = dated("FV/2042/17", "2042-03-04 10:00", 4, fz);
    const int byHand = dated("Czynsz za marzec", "2042-03-05 10:00");
    // This one does have a source document, but of kind 7. The invoice actions depend on kind 4,
    // not merely on X_DOKUMENT being filled.
    const int fromCash = dated("KP 1/2042", "2042-03-06 10:00", 7, 1);

    // A simple test window takes the place of the purchase invoice window for as long as the
    // scoped object below lives, so opening the invoice needs only these few columns of FZ.
    kel::test::TTestWindowSpec spec;
    spec.Kind = dwtFZ;
    spec.Table = QStringLiteral("FZ");
    spec.HeaderSql = QStringLiteral("SELECT ID, DATA, NR, X_FIRMA FROM FZ WHERE ID = :ID");
    spec.HeaderColumns = {QStringLiteral("DATA"), QStringLiteral("X_FIRMA")};
    spec.WorkDocuments = false;
    TScopedDocumentWindow window(dwtFZ, kel::test::testWindow(spec));

    // 203 is left out on purpose: the print action is enabled with 202, and the missing right
    // shows only once printing is tried.
    loginWithRights({201, 202, 205});
    auto* p = keep(new TSelectZobowiazanieForm(nullptr));
    for (int id : {byHand, fromCash}) {
        ASSERT_TRUE(focus(*p, id));
        EXPECT_FALSE(p->actEdytuj->isEnabled()) << id;
        EXPECT_FALSE(p->actDrukujDokument->isEnabled()) << id;
    }
    ASSERT_TRUE(focus(*p, fromInvoice));
    EXPECT_TRUE(p->actEdytuj->isEnabled());
    EXPECT_TRUE(p->actDrukujDokument->isEnabled());
    EXPECT_EQ(p->actDrukujDokument->text(), QStringLiteral("Drukuj zobowiązanie do faktury"));

    // Printing checks right 203 itself.
    const int opened = MirtDocumentList().Count();
    // The refusal gives one message and opens no document, so the count stays where it was.
    p->PrintInvoice();
    EXPECT_EQ(recorder().count(), 1u);
    EXPECT_EQ(MirtDocumentList().Count(), opened);

    p->actEdytuj->trigger();
    ASSERT_EQ(MirtDocumentList().Count(), opened + 1);
    // The newly opened document is the last in the list.
    TBaseDokumentForm* f = MirtDocumentList().Item(MirtDocumentList().Count() - 1)->Form.data();
    ASSERT_TRUE(f);
    // The window is opened on the invoice's id, not on the payable's, and works on a connection of
    // its own instead of the shared one.
    EXPECT_EQ(f->DocumentId, fz);
    EXPECT_NE(f->Connection(), DM->MirtConnection);

    // Without right 202 the print action stays disabled.
    loginWithRights({201, 205});
    // The rights changed while the picker was open, so its actions have to be worked out again;
    // the focused row is still the invoice's payable.
    p->UpdateActions();
    EXPECT_FALSE(p->actDrukujDokument->isEnabled());
}

} // namespace

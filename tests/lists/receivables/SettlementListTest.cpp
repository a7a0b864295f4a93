// The settlement lists: on-time and late payments of one receivable, the
// late filter of both views, the summary's parameters taken from the
// detailed view, a window preset on one customer, the summary's printout of
// one customer's items, the interest-note launchers (one question per
// customer, the walk ended on request), what a row opens, and the payables
// twin without notes.
#include "lists/receivables/ListSettlements.h"
#include "lists/receivables/ReceivablesListWindows.h"

#include "documents/receivables/InterestNotes.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "tests/documents/receivables/ReceivablesFixture.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/MirtPrintDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <memory>

using kel::openitems::TSide;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// One recorded launch. The note recorder fills all three fields; a launcher that passes no record
// id leaves id at 0, and the one for a single interest note leaves values empty.
struct Launch {
    QString name;
    int id = 0;
    QVariantMap values;
};

// Each test starts from three receivables due on 2025-03-10 and four payments: A paid in two
// parts, B in part, C whole. The expected counts follow from this: four rows in the detailed view,
// three in the summary, two late payments, both of them Alfa's. A row added in SetUp shifts these
// counts, so further data belongs in the test that needs it.
class SettlementList : public kel::test::ReceivablesTest {
protected:
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        // A skip decided by the base fixture does not leave this method by itself; without the
        // return the inserts below would still run. TearDown makes the same check before its
        // deletes.
        if (IsSkipped())
            return;
        // SetUp runs before each test while a static lives as long as the process, so the windows
        // are registered by the first test only.
        static bool registered = false;
        if (!registered) {
            registered = true;
            RegisterReceivablesListWindows();
        }
        // The rights are in place before any window is opened. A test of a refusal logs in again
        // with a shorter list, for example {341, 345} where opening the settled document must
        // fail.
        loginWithRights({341, 345, 332, 333, 361, 365, 353});
        alfa = md().customer({.name = QStringLiteral("Alfa Sp. z o.o."), .shortName = QStringLiteral("Alfa")});
        beta = md().customer({.name = QStringLiteral("Beta S.A."), .shortName = QStringLiteral("Beta")});
        // Paid in two parts, on the due date and three days late.
        a = receivable(alfa, "FV A/2025", "300", "0", "2025-03-10");
        // What is left to pay is not worked out by the helpers, so the amounts must agree by hand:
        // 100 + 200 make up A's full 300 and its open amount is 0; for B, 500 - 100 leaves the 400
        // given.
        aOnTime = payment("ROZLICZENIENALEZNOSCI", "X_NALEZNOSC", a, "100", "2025-03-10");
        aLate = payment("ROZLICZENIENALEZNOSCI", "X_NALEZNOSC", a, "200", "2025-03-13");
        // Partly paid a day late, the rest still open past its due date.
        b = receivable(alfa, "FV B/2025", "500", "400", "2025-03-10");
        bLate = payment("ROZLICZENIENALEZNOSCI", "X_NALEZNOSC", b, "100", "2025-03-11");
        // Paid early, whole.
        c = receivable(beta, "FV C/2025", "50", "0", "2025-03-10");
        cEarly = payment("ROZLICZENIENALEZNOSCI", "X_NALEZNOSC", c, "50", "2025-03-08");
    }
    void TearDown() override
    {
        // The recorder set by recordNotes captures this fixture. Left registered, a launch from a
        // later test would write into a destroyed object.
        for (const char* name : {"ShowEditNotaGrupowaForm", "ShowSelectKontrahentForm"})
            UnregisterWindow(QString::fromLatin1(name));
        // Both are replaced by empty launchers, because the ones set in the test of what a row
        // opens refer to local variables of that test.
        RegisterListWindow(QStringLiteral("ShowListRozliczeniaNaleznosciForm"), {});
        RegisterFormLauncher(QStringLiteral("ShowEditNotaOdsetkowaForm"), {});
        // The tests of this program share one database: each leaves it
        // without the notes, settlements and items it made.
        if (!IsSkipped())
            exec(QStringLiteral("DROP TRIGGER IF EXISTS TEST_REFUSE_NOTE ON NALEZNOSC; "
                                "DROP FUNCTION IF EXISTS TEST_REFUSE_NOTE(); DELETE FROM NOTAZROZLICZEN; DELETE FROM NOTA; "
                                "DELETE FROM ROZLICZENIENALEZNOSCI; DELETE FROM ROZLICZENIEZOBOWIAZANIA; "
                                "DELETE FROM NALEZNOSC; DELETE FROM ZOBOWIAZANIE; DELETE FROM FIRMA_X_GRUPAFIRM; "
                                "DELETE FROM GRUPAFIRM"));
        ReceivablesTest::TearDown();
    }

    // Inserts an open item straight into its table and returns the new id. The table name fills
    // two places, because the full amount sits in a column named like the table, while KWOTA takes
    // the open amount. The values are bound by position: Open goes before Full there, the reverse
    // of the parameters. The item is dated 14 days before it is due, so one due on 2025-03-10 gets
    // 2025-02-24.
    int receivable(int Customer, const char* Document, const char* Full, const char* Open, const char* Due,
                   const char* Table = "NALEZNOSC", int Kind = 0, int DocumentId = 0)
    {
        const QString t = QString::fromLatin1(Table);
        return value(QStringLiteral("INSERT INTO %1 (DATA, TERMINPLATNOSCI, DOKUMENT, KWOTA, %1, X_FIRMA, X_WALUTA, "
                                    "TYPDOKUMENTU, X_DOKUMENT) VALUES (CAST(:T AS date) - 14, CAST(:T2 AS date), :D, "
                                    "CAST(:O AS numeric), CAST(:F AS numeric), :C, -1, :K, :X) RETURNING ID")
                         .arg(t),
                     {QString::fromLatin1(Due), QString::fromLatin1(Due), QString::fromUtf8(Document),
                      QString::fromLatin1(Open), QString::fromLatin1(Full), Customer, Kind, DocumentId})
            .toInt();
    }
    // Inserts one settlement and returns its id. The column pointing at the item differs by table,
    // X_NALEZNOSC or X_ZOBOWIAZANIE, and must be passed to match. The statement does not write the
    // item's open amount, which the caller has already set. Each payment carries the same document
    // text, so tests tell them apart by id.
    int payment(const char* Table, const char* ItemColumn, int Item, const char* Amount, const char* Date)
    {
        return value(QStringLiteral("INSERT INTO %1 (%2, KWOTA, DATAROZLICZENIA, DOKUMENT, TYPDOKUMENTU, X_DOKUMENT) "
                                    "VALUES (:N, CAST(:K AS numeric), CAST(:D AS date), 'KP 1/2025', 7, 0) RETURNING ID")
                         .arg(QString::fromLatin1(Table), QString::fromLatin1(ItemColumn)),
                     {Item, QString::fromLatin1(Amount), QString::fromLatin1(Date)})
            .toInt();
    }

    // Opens a list the way a user would see it. The preset customer goes in before show(), so the
    // first load is already narrowed to it; with 0 the rows of both customers appear. Events are
    // processed so that work queued by showing the window is done before the caller reads any
    // rows.
    template <class List>
    std::unique_ptr<List> show(int Customer = 0)
    {
        auto list = std::make_unique<List>(nullptr, lmBrowse, 0, nullptr);
        list->SetPresetCustomer(Customer);
        list->show();
        kel::test::processEvents(20);
        return list;
    }
    // Reads one field of the view shown, in row order and as text. As ActiveQuery follows the
    // switch between the detailed view and the summary, the same call serves both, and comparing
    // the result with a list checks the row count and the order together.
    static QStringList column(const TSettlementListForm& List, const QString& Field)
    {
        QStringList out;
        kel::db::QueryModel* q = List.ActiveQuery();
        for (int r = 0; r < q->rowCount(); ++r)
            out << q->value(r, Field).toString();
        return out;
    }
    // The rows of the view shown, for a failure's message.
    static QString dump(const TSettlementListForm& List)
    {
        QStringList out;
        kel::db::QueryModel* q = List.ActiveQuery();
        for (int r = 0; r < q->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q->columnCount(); ++c)
                cells << q->fieldName(c) + u'=' + q->value(r, c).toString();
            out << cells.join(u' ');
        }
        return out.join(u'\n');
    }
    // Finds a row by an integer field, or gives -1 when it is absent. In the detailed view "id" is
    // a payment, in the summary it is the settled item, so the id passed must fit the view shown:
    // aLate in the one, a in the other. Sorting or filtering can move the rows, so look the row up
    // again after a change.
    static int rowOf(const TSettlementListForm& List, const QString& Field, int Id)
    {
        kel::db::QueryModel* q = List.ActiveQuery();
        for (int r = 0; r < q->rowCount(); ++r)
            if (q->value(r, Field).toInt() == Id)
                return r;
        return -1;
    }
    // Replaces the selection with the given rows of the view shown. Row numbers of the query are
    // used as they are for the view's own selection.
    static void select(TSettlementListForm& List, const QList<int>& Rows)
    {
        QTableView* v = List.ActiveView();
        v->selectionModel()->clearSelection();
        for (int r : Rows)
            v->selectionModel()->select(List.ActiveQuery()->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The first row also becomes the current one, since actions on a single row need one.
        // NoUpdate keeps this step from changing the selection built above; with a selecting flag
        // a choice of several rows could shrink to one.
        if (!Rows.isEmpty())
            v->selectionModel()->setCurrentIndex(List.ActiveQuery()->index(Rows.first(), 0), QItemSelectionModel::NoUpdate);
        // Brings the actions in line with the new selection, so their enabled state can be checked
        // straight away.
        List.UpdateActions();
    }
    // Stands in for the group note window: each launch is kept and an empty window is returned, so
    // nothing opens. The tests compare the recorded id with a customer, not with a payment.
    void recordNotes()
    {
        RegisterEditorWindow(QStringLiteral("ShowEditNotaGrupowaForm"), [this](const TEditorInputs& In) {
            launches.push_back({In.Launcher, In.Id, In.Values});
            return TWindow();
        });
    }
    // Counts the messages whose whole text is the note question for this customer. Full equality
    // matters: the question about ending the walk and the questions for other customers must not
    // be counted.
    size_t questionsFor(const QString& Name) const
    {
        size_t n = 0;
        for (const auto& m : recorder().messages())
            if (m.text() == QStringLiteral("Czy wystawić notę odsetkową dla \r\n") + Name)
                ++n;
        return n;
    }

    // Turns a printed PDF into text. The name is taken relative to the output folder, the layout
    // option keeps the columns of a line together, and the final dash sends the text to standard
    // output instead of a file.
    QString pdfText(const QString& File) const
    {
        return kel::test::runTool(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-layout"), out.filePath(File), QStringLiteral("-")});
    }
    // The entries are bare file names without the folder, which is the form pdfText expects.
    QStringList pdfs() const { return QDir(out.path()).entryList({QStringLiteral("*.pdf")}); }
    int alfa = 0, beta = 0;
    int a = 0, b = 0, c = 0;
    int aOnTime = 0, aLate = 0, bLate = 0, cEarly = 0;
    std::vector<Launch> launches;
};

// Covers the three cases around the due date of 10 March: paid on the 10th gives 0 days, on the
// 13th "spóźnione 3 dni", and on the 8th the same "w terminie" as on the day itself, with no
// negative delay shown.
TEST_F(SettlementList, APaymentInTwoPartsShowsOnTimeAndLateAndTheLateFilterKeepsTheLateOne)
{
    auto list = show<TListRozliczeniaNaleznosciFloatForm>();
    EXPECT_FALSE(list->SummaryActive());
    EXPECT_FALSE(list->actDrukujRozliczenie->isVisible());
    const int onTime = rowOf(*list, QStringLiteral("id"), aOnTime);
    const int late = rowOf(*list, QStringLiteral("id"), aLate);
    // Stops here if a payment is missing; otherwise -1 would be used as a row number below and the
    // failures would hide the real cause.
    ASSERT_GE(onTime, 0);
    ASSERT_GE(late, 0);
    EXPECT_EQ(list->QList->value(onTime, QStringLiteral("dni")).toInt(), 0);
    EXPECT_EQ(list->QList->value(onTime, QStringLiteral("spoznienie")).toString(), QStringLiteral("w terminie"));
    EXPECT_EQ(list->QList->value(late, QStringLiteral("spoznienie")).toString(), QStringLiteral("spóźnione 3 dni"));
    EXPECT_EQ(list->QList->value(rowOf(*list, QStringLiteral("id"), cEarly), QStringLiteral("spoznienie")).toString(),
              QStringLiteral("w terminie"));
    // The detailed view has a row for each payment, so A counts twice: two for A, one for B, one
    // for C.
    EXPECT_EQ(list->QList->rowCount(), 4);
    kel::test::grabToPng(list.get(), QStringLiteral("RozliczeniaNaleznosci"));

    list->chkTylkoSpoznione->setChecked(true);
    kel::test::processEvents(10);
    QStringList late2 = column(*list, QStringLiteral("id"));
    // The order of rows is not tested here. Both sides are sorted as text, so ids of different
    // length, such as 9 and 10, still fall in the same order.
    late2.sort();
    QStringList expected{QString::number(aLate), QString::number(bLate)};
    expected.sort();
    EXPECT_EQ(late2, expected);
}

TEST_F(SettlementList, TheSummaryTakesTheDetailedParametersAndItsLateFilterKeepsOpenOverdueItems)
{
    auto list = show<TListRozliczeniaNaleznosciFloatForm>();
    // The button is the switch between the views: checked shows the summary and its own grid,
    // unchecked the detailed one. Print of the settlement is visible only with the summary.
    list->btnRozliczenieGrupa->setChecked(true);
    kel::test::processEvents(10);
    ASSERT_TRUE(list->SummaryActive());
    EXPECT_TRUE(list->GridListaViewTableGrupa->isVisible());
    EXPECT_FALSE(list->GridListaViewTable->isVisible());
    EXPECT_TRUE(list->actDrukujRozliczenie->isVisible());
    EXPECT_EQ(list->ActiveQuery()->rowCount(), 3) << dump(*list).toStdString();
    const int ra = rowOf(*list, QStringLiteral("id"), a);
    ASSERT_GE(ra, 0);
    // A is stored with an open amount of 0, so the 300.00 in this column is not what remains to be
    // paid; it equals the two payments, 100 + 200.
    EXPECT_EQ(list->QListGrupa->value(ra, QStringLiteral("kwota")).toString(), QStringLiteral("300.00"));
    EXPECT_EQ(list->QListGrupa->value(ra, QStringLiteral("naleznosc")).toString(), QStringLiteral("300.00"));
    // Customers by name: both of Alfa's items before Beta's.
    EXPECT_EQ(column(*list, QStringLiteral("nazwazwyczajowa")),
              (QStringList{QStringLiteral("Alfa"), QStringLiteral("Alfa"), QStringLiteral("Beta")}));

    // Late only: A was settled whole in the period though late, B is
    // still partly open past its due date.
    list->chkTylkoSpoznione->setChecked(true);
    kel::test::processEvents(10);
    EXPECT_EQ(column(*list, QStringLiteral("id")), QStringList{QString::number(b)});

    // Back to the detailed view, with the filter kept.
    list->btnRozliczenieGrupa->setChecked(false);
    kel::test::processEvents(10);
    EXPECT_FALSE(list->SummaryActive());
    // The two rows are aLate and bLate. Without the filter there would be four, so the count shows
    // that the check box still acts after the switch.
    EXPECT_EQ(list->QList->rowCount(), 2);
    EXPECT_FALSE(list->actDrukujRozliczenie->isVisible());
}

TEST_F(SettlementList, TheFilteredLaunchersOpenTheWindowOnTheirCustomerWhateverTheGroup)
{
    struct Case {
        const char* name;
        // Both launchers share this signature and return nothing, which is why the test has to
        // find the opened window itself.
        void (*launch)(QWidget*, int, bool, int, int);
        bool receivables;
    };
    const Case cases[] = {
        {"receivables", &ShowListRozliczeniaNaleznosciFloatFormFiltered, true},
        {"payables", &ShowListRozliczeniaZobowiazaniaFloatFormFiltered, false},
    };
    const int z = receivable(beta, "FZ Z/2025", "80", "0", "2025-03-10", "ZOBOWIAZANIE", 4, 0);
    payment("ROZLICZENIEZOBOWIAZANIA", "X_ZOBOWIAZANIE", z, "80", "2025-03-20");
    // A payable of the other customer, so that the preset on Beta has a row to leave out on the
    // payables side too.
    payment("ROZLICZENIEZOBOWIAZANIA", "X_ZOBOWIAZANIE",
            receivable(alfa, "FZ Y/2025", "10", "0", "2025-03-10", "ZOBOWIAZANIE", 4, 0), "10", "2025-03-20");
    // A group holding Alfa alone. Chosen together with the preset on Beta it must give no rows,
    // which shows that the group narrows the preset customer and does not replace it.
    const int group = value(QStringLiteral("INSERT INTO GRUPAFIRM (NAZWA) VALUES ('Grupa Alfa') RETURNING ID")).toInt();
    exec(QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (%1, %2)").arg(alfa).arg(group));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.launch(nullptr, beta, false, 796, 0);
        kel::test::processEvents(20);
        TSettlementListForm* list = nullptr;
        // The window is found by its type and by being visible among the top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<TSettlementListForm*>(w); l && l->isVisible())
                list = l;
        ASSERT_TRUE(list);
        // Takes the window over so that it is gone at the end of the round; otherwise the search
        // of the next round could find this one.
        std::unique_ptr<TSettlementListForm> own(list);
        // With delete on close left on, Qt could delete the window as well as the pointer that now
        // owns it.
        own->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(list->Side() == kel::settlements::TSide::Receivables, k.receivables);
        EXPECT_EQ(list->PresetCustomer(), beta);
        EXPECT_EQ(column(*list, QStringLiteral("nazwazwyczajowa")), QStringList{QStringLiteral("Beta")});
        list->cbGrupa->setCurrentIndex(list->cbGrupa->findData(group));
        kel::test::processEvents(10);
        EXPECT_EQ(list->QList->rowCount(), 0);
    }
}

TEST_F(SettlementList, TheSummaryPrintoutTakesOneCustomersItemsOnly)
{
    auto list = show<TListRozliczeniaNaleznosciFloatForm>();
    list->btnRozliczenieGrupa->setChecked(true);
    kel::test::processEvents(10);
    const int ra = rowOf(*list, QStringLiteral("id"), a);
    const int rb = rowOf(*list, QStringLiteral("id"), b);
    const int rc = rowOf(*list, QStringLiteral("id"), c);
    // A belongs to Alfa and C to Beta, so this choice must end in one error and no file.
    select(*list, {ra, rc});
    list->PrintSummary();
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Wybrane dokumenty mają przypisanych różnych kontrahentów"));
    EXPECT_TRUE(pdfs().isEmpty());

    select(*list, {ra, rb});
    // If the dialog never came up, the checks inside the handler would not run and could not fail.
    // The flag makes that visible after the call.
    bool asked = false;
    // The handler is set before PrintSummary because that call does not return while the dialog is
    // open. A failed ASSERT inside leaves only the handler.
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        asked = true;
        EXPECT_EQ(d->ReportFileName(), QStringLiteral("RN.fr3"));
        d->SetMode(OutputMode::Pdf);
        d->btnOK->click();
    });
    list->PrintSummary();
    EXPECT_TRUE(asked);
    // One file in all: the refused choice above wrote nothing, so the first entry is the printout
    // of A and B.
    ASSERT_EQ(pdfs().size(), 1);
    const QString pdf = pdfText(pdfs().first());
    EXPECT_TRUE(pdf.contains(QStringLiteral("FV A/2025"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("FV B/2025")));
    EXPECT_FALSE(pdf.contains(QStringLiteral("FV C/2025")));
}

TEST_F(SettlementList, NotesForAllAskOncePerCustomerAndEndWhenTheUserSaysSo)
{
    const int gamma = md().customer({.name = QStringLiteral("Gamma"), .shortName = QStringLiteral("Gamma")});
    payment("ROZLICZENIENALEZNOSCI", "X_NALEZNOSC", receivable(gamma, "FV G/2025", "90", "0", "2025-03-10"), "90",
            "2025-04-01");
    // Gamma's payment, 22 days late, is stored before the list opens, so that it is among the rows
    // walked.
    recordNotes();
    auto list = show<TListRozliczeniaNaleznosciFloatForm>();

    // Alfa has two late payments and is asked about once; No to Alfa and
    // "go on", Yes to Gamma.
    for (ModalResult r : {ModalResult::Yes, ModalResult::No, ModalResult::No, ModalResult::Yes})
        recorder().answer(r);
    // The answers are used in order. The first Yes is for the question that comes before any
    // customer; the other three go to Alfa, to ending the walk, and to Gamma. No answer left over
    // at the end means that no fifth one was needed and no expected question was missing.
    list->NotesForAll();
    EXPECT_EQ(questionsFor(QStringLiteral("Alfa")), 1u);
    EXPECT_EQ(questionsFor(QStringLiteral("Gamma")), 1u);
    // Beta only paid early, so there is nothing to charge and no question.
    EXPECT_EQ(questionsFor(QStringLiteral("Beta")), 0u);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches.front().id, gamma);
    EXPECT_EQ(recorder().pendingAnswers(), 0u);

    // No to Alfa, then Yes to "przerwać": Gamma is never asked.
    recorder().clear();
    launches.clear();
    for (ModalResult r : {ModalResult::Yes, ModalResult::No, ModalResult::Yes})
        recorder().answer(r);
    list->NotesForAll();
    // The question about ending is the last message, so the walk stopped right after the Yes.
    EXPECT_EQ(recorder().messages().back().text(), QStringLiteral("Czy przerwać grupowe wystawianie not?"));
    EXPECT_EQ(questionsFor(QStringLiteral("Gamma")), 0u);
    EXPECT_TRUE(launches.empty());
}

TEST_F(SettlementList, TheRowsCustomerGetsANoteOnlyWithLatePaymentsAndACancelledPickerDoesNothing)
{
    recordNotes();
    auto list = show<TListRozliczeniaNaleznosciFloatForm>();
    select(*list, {rowOf(*list, QStringLiteral("id"), aLate)});
    list->NoteForRowCustomer();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches.front().id, alfa);

    select(*list, {rowOf(*list, QStringLiteral("id"), cEarly)});
    list->NoteForRowCustomer();
    // The count is still the one from Alfa's launch; launches and messages add up until they are
    // cleared.
    EXPECT_EQ(launches.size(), 1u);
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Dla kontrahenta „Beta” nie istnieją należności, dla których "
                                                       "konieczne jest wystawienie noty odsetkowej"));
    // The error box of its size, captioned "Kel".
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
    EXPECT_EQ(recorder().last().request.width, 400);
    EXPECT_EQ(recorder().last().request.height, 180);

    // A payment charged on a note no longer counts.
    const int note = value(QStringLiteral("INSERT INTO NOTA (X_FIRMA, KWOTA, DATA) VALUES (:F, 1, '2025-04-01') "
                                          "RETURNING ID"),
                           {alfa})
                         .toInt();
    // Both late payments go on the note. The check is per customer and not per row: with bLate
    // left out, Alfa would still have something to charge and the launch would go through.
    exec(QStringLiteral("INSERT INTO NOTAZROZLICZEN (X_ROZLICZENIENALEZNOSCI, X_NOTA) VALUES (%1, %3), (%2, %3)")
             .arg(aLate)
             .arg(bLate)
             .arg(note));
    select(*list, {rowOf(*list, QStringLiteral("id"), aLate)});
    list->NoteForRowCustomer();
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_EQ(recorder().count(DialogKind::Error), 2u);

    recorder().clear();
    loginWithRights({341, 345, 332, 333, 511});
    // An empty window stands for a picker closed without a choice. The call must then end quietly,
    // with neither a message nor a launch.
    RegisterListWindow(QStringLiteral("ShowSelectKontrahentForm"), [](const TListWindowInputs&) { return TWindow(); });
    list->NoteForChosenCustomer();
    EXPECT_TRUE(recorder().messages().empty());
    EXPECT_EQ(launches.size(), 1u);
}

// An issued note is a new receivable of the customer: without the right
// to create receivables the list offers no note, and one asked for anyway
// is refused with the rights message before any question.
TEST_F(SettlementList, WithoutTheRightToCreateReceivablesTheListIssuesNoNote)
{
    recordNotes();
    loginWithRights({341, 345, 333});
    // The list is opened after the login with fewer rights, so its actions are set up under them.
    auto list = show<TListRozliczeniaNaleznosciFloatForm>();
    select(*list, {rowOf(*list, QStringLiteral("id"), aLate)});
    EXPECT_FALSE(list->actNotaOdsetkowa->isEnabled());
    EXPECT_FALSE(list->actNotaDlaFirmy->isEnabled());
    EXPECT_FALSE(list->actNotyAll->isEnabled());
    // The details stay available on the same row, so the other three are disabled by the missing
    // right and not by the selection.
    EXPECT_TRUE(list->actRozliczeniaDetails->isEnabled());

    recorder().clear();
    // The methods are called directly, past the disabled actions, to show that each checks the
    // right itself. Three calls give three errors.
    list->NoteForRowCustomer();
    list->NoteForChosenCustomer();
    list->NotesForAll();
    EXPECT_TRUE(launches.empty());
    ASSERT_EQ(recorder().count(), 3u);
    for (const auto& m : recorder().messages()) {
        EXPECT_EQ(m.kind(), DialogKind::Error);
        EXPECT_TRUE(m.text().startsWith(QStringLiteral("Brak wystarczających uprawnień"))) << m.text().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOTA")), 0);
}

TEST_F(SettlementList, ARowOpensItsSettlementAndItsDocumentTheNoteThroughItsLauncher)
{
    const int note = value(QStringLiteral("INSERT INTO NOTA (X_FIRMA, KWOTA, DATA) VALUES (:F, 5, '2025-04-01') "
                                          "RETURNING ID"),
                           {alfa})
                         .toInt();
    // Type 16 together with the note's id ties this receivable to the note, which is what sends
    // the opening to the note's launcher.
    const int n = receivable(alfa, "Nota odsetkowa", "5", "0", "2025-04-15", "NALEZNOSC", 16, note);
    const int np = payment("ROZLICZENIENALEZNOSCI", "X_NALEZNOSC", n, "5", "2025-04-20");
    std::vector<Launch> seen;
    RegisterFormLauncher(QStringLiteral("ShowEditNotaOdsetkowaForm"),
                         [&](const TLaunchArgs& A) { seen.push_back({QStringLiteral("nota"), A.Id, {}}); });
    RegisterListWindow(QStringLiteral("ShowListRozliczeniaNaleznosciForm"), [&](const TListWindowInputs& In) {
        seen.push_back({In.Launcher, 0, In.Values});
        return TWindow();
    });
    auto list = show<TListRozliczeniaNaleznosciFloatForm>();
    select(*list, {rowOf(*list, QStringLiteral("id"), np)});
    list->OpenSettledDocument();
    ASSERT_EQ(seen.size(), 1u);
    // The launcher gets the id of the note, although the row selected is a payment and the item it
    // settles is a receivable.
    EXPECT_EQ(seen.back().id, note);

    list->ShowDetails();
    ASSERT_EQ(seen.size(), 2u);
    // From the same payment the details pass on the id of the settled receivable, n and not np.
    EXPECT_EQ(seen.back().values.value(QStringLiteral("ReceivableId")).toInt(), n);

    // Without the right to modify receivables nothing opens.
    loginWithRights({341, 345});
    recorder().clear();
    list->OpenSettledDocument();
    // The count stays at two while one message appears: the refusal comes before the launcher.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(recorder().count(), 1u);
}

TEST_F(SettlementList, AnIssuedNoteIsAReceivableOfTheCustomerThatOpensTheNote)
{
    // One rate from 2020 on replaces any others, so the expected interest depends only on the
    // figures in this test.
    exec(QStringLiteral("DELETE FROM ODSETKI; INSERT INTO ODSETKI (DATA, STAWKA) VALUES ('2020-01-01', 10)"));
    QVector<kel::interest::TNoteRow> rows = kel::interest::LoadCandidates(main(), alfa, false);
    // Only Alfa's two late payments are candidates; the one of 10 March is not.
    ASSERT_EQ(rows.size(), 2);
    for (auto& r : rows)
        kel::interest::SetChecked(r, true);
    kel::interest::TIssuedNote note;
    {
        kel::db::TransactionGuard guard(main());
        note = kel::interest::WriteNote(main(), alfa, QDate(2025, 4, 1), rows);
        // The commit comes before the queries below, which expect the note as stored data.
        guard.commit();
    }
    ASSERT_GT(note.NoteId, 0);
    // 200 * 3 * 10 / 36500 and 100 * 1 * 10 / 36500, each to the grosz.
    EXPECT_EQ(note.Total.toString(), QStringLiteral("0.19"));

    // The receivables list shows it among the customer's items.
    kel::db::Query q(main(), kel::openitems::ListSql(TSide::Receivables));
    const QVariantMap params = kel::openitems::ListParams(TSide::Receivables, {});
    // Binds whatever names the parameter map returns, so the test needs no list of its own when
    // the query gains a parameter.
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    ASSERT_TRUE(q.locate(QStringLiteral("ID"), note.ReceivableId));
    EXPECT_EQ(q.field(QStringLiteral("TYPDOKUMENTU")).asInteger(), 16);
    EXPECT_EQ(q.field(QStringLiteral("DOKUMENT")).asString(), QStringLiteral("Nota odsetkowa"));
    EXPECT_EQ(q.field(QStringLiteral("X_FIRMA")).asInteger(), alfa);
    // Due 14 days after the note's date of 1 April.
    EXPECT_EQ(q.field(QStringLiteral("TERMINPLATNOSCI")).asDate(), QDate(2025, 4, 15));
    EXPECT_EQ(q.field(QStringLiteral("KWOTA")).asDecimal(), note.Total);
    // Its document opens the note.
    const kel::openitems::TOpenTarget t = kel::openitems::OriginalDocumentTarget(
        main(), TSide::Receivables, 16, q.field(QStringLiteral("X_DOKUMENT")).asInteger(), note.ReceivableId,
        note.Total);
    EXPECT_EQ(t.Kind, kel::openitems::TOpenTarget::InterestNote);
    EXPECT_EQ(t.DocumentId, note.NoteId);
    // Its payments are charged now: no second note for them.
    EXPECT_EQ(kel::interest::ChargeableCount(main(), alfa), 0);
}

TEST_F(SettlementList, ThePayablesTwinHasNoNotesAndItsOwnPrintRight)
{
    payment("ROZLICZENIEZOBOWIAZANIA", "X_ZOBOWIAZANIE",
            receivable(beta, "FZ Z/2025", "80", "0", "2025-03-10", "ZOBOWIAZANIE", 4, 0), "80", "2025-03-13");
    struct Case {
        QList<int> rights;
        bool print;
    };
    // The same window under two sets of rights: 365 enables printing and export here, 345 does
    // not.
    for (const Case& k : {Case{{361, 365}, true}, Case{{361, 345}, false}}) {
        loginWithRights(k.rights);
        auto list = show<TListRozliczeniaZobowiazaniaFloatForm>();
        // On the payables side these actions are null, not just hidden, so shared code must check
        // the pointers before using them.
        EXPECT_EQ(list->actNotaOdsetkowa, nullptr);
        EXPECT_EQ(list->actNotaDlaFirmy, nullptr);
        EXPECT_EQ(list->actNotyAll, nullptr);
        // The payables twin writes its filter caption with a blank after it.
        EXPECT_EQ(list->lblFiltruj->text(), QStringLiteral("&Filtruj: "));
        EXPECT_EQ(list->lblFiltruj->buddy(), list->edtZnajdz);
        EXPECT_EQ(column(*list, QStringLiteral("spoznienie")), QStringList{QStringLiteral("spóźnione 3 dni")});
        EXPECT_EQ(list->actDrukuj->isEnabled(), k.print);
        EXPECT_EQ(list->actExport->isEnabled(), k.print);
    }
}

} // namespace

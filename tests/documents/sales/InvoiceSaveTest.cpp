// The save of a sales invoice through its window: the checks and questions
// in their order, park, the goods issue, the cash receipt of a cash sale
// and its later update, the issue kept in step with changed lines, one
// commit (a failure anywhere leaves nothing and uses no number), and two
// workstations numbering at once.
#include "tests/documents/sales/SalesFixture.h"

#include "documents/base/DocumentNumbering.h"
#include "documents/sales/InvoiceSave.h"
#include "documents/stock/EditBrakTowaru.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/MessageSink.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/WindowRegistry.h"

#include <QTimer>

#include <future>
#include <thread>

using namespace kel::salestest;
using kel::Decimal;
using kel::test::exec;
using kel::test::recorder;
using kel::ui::ModalResult;

namespace {

// The tests compare shown messages with these constants as whole strings, so spelling, punctuation
// and each \r\n must match what the window shows. CashQuestion has a second use: a message sink
// further down recognises the moment to act by this text, so a changed wording would also stop
// that action from running.
const QString IssueQuestion = QStringLiteral("Czy wydać towar z magazynu?");
const QString CashQuestion = QStringLiteral("Czy rozliczyć sprzedaż gotówką i wystawić kwit kasowy?");
const QString PrintQuestion = QStringLiteral("Czy chcesz wydrukować fakturę?");
const QString RebuildQuestion = QStringLiteral("Zostały wprowadzone zmiany w pozycjach dokumentu.\r\n"
                                               "Czy zmienić również pozycje związanych dokumentów magazynowych?");
const QString UpdateKPQuestion = QStringLiteral("Ta faktura została wcześniej rozliczona gotówką.\r\n"
                                                "Czy zaktualizować kwotę rozliczenia na dokumencie wpłaty?");

// Accepts as Accepting (0 refuses) in place of the acceptance dialog.
class TAcceptanceStub : public TBaseModalForm {
public:
    TAcceptanceStub(QWidget* Owner, int Accepting_) : TBaseModalForm(Owner), Accepting(Accepting_) {}
    int Accepting;

protected:
    void FormShow() override
    {
        TBaseModalForm::FormShow();
        // The zero timer runs done() on a later turn of the event loop, after FormShow has
        // returned, so the form isn't closed while it is still being shown. Accepting is the id of
        // the accepting user: 0 ends with mrCancel, any other value with mrOk.
        QTimer::singleShot(0, this, [this] { done(Accepting ? mrOk : mrCancel); });
    }
};

// Three connections matter in these tests: c prepares data from outside, the window's own
// connection changes the open invoice, and other reads what a save has left. PostgreSQL shows a
// connection no uncommitted rows of another one, so a value read through other has really been
// committed.
class InvoiceSaving : public SalesFixture {
public:
    void SetUp() override
    {
        SalesFixture::SetUp();
        // The price acceptance is off by default and the one test about it switches it on for
        // itself. The audit log is on because some tests count the KELLOG entries of a save.
        MirtValues.AKCEPTACJAFS = false;
        AuditLogActive = true;
        // A remembered answer silences its question in later saves. The four are cleared before
        // each test, since a box ticked in one of them would otherwise change the list of texts
        // that the next one expects.
        for (const char* name : {"WZDFS", "WYPZA", "ROKPG", "FSRGENERUJWZ"})
            WriteRememberedAnswer(QLatin1String(name), false);
        // The two payment forms differ in both days and ROZLICZ. The tests meet the cash question
        // with this one, at 0 days, and not with the transfer at 14 days.
        cash = kel::test::insertId(*c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (DNI, NAZWA, ROZLICZ) "
                                                      "VALUES (0, 'gotówka', true)"));
        transfer = kel::test::insertId(*c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (DNI, NAZWA, ROZLICZ) "
                                                          "VALUES (14, 'przelew', false)"));
        goods = Goods(QStringLiteral("Wiertarka"), QStringLiteral("W1"));
        other2 = Goods(QStringLiteral("Piła"), QStringLiteral("P1"));
        // Both goods start with 500 in the warehouse, which covers the small quantities used in
        // most tests. The shortage test counts on this figure, so changing it changes the missing
        // quantity expected there.
        Receipt(w, QStringLiteral("2020-01-01 10:00"), goods, QStringLiteral("500"), QStringLiteral("4.00"));
        Receipt(w, QStringLiteral("2020-01-01 10:00"), other2, QStringLiteral("500"), QStringLiteral("4.00"));
        // Messages raised while the data was being prepared are dropped, so texts() starts empty
        // for the test itself.
        recorder().clear();
    }

    void TearDown() override
    {
        // The flag is global and outlives the fixture, so it is switched off here for tests of
        // other fixtures.
        AuditLogActive = false;
        SalesFixture::TearDown();
    }

    // Queues the answers of the next messages (information boxes take OK).
    static void script(std::initializer_list<ModalResult> Answers)
    {
        // Answers are used in the order they were queued, one for each box, so a test must list
        // them in the order in which the save asks. One answer too few or too many shifts what the
        // following boxes receive.
        for (ModalResult a : Answers)
            recorder().answer(a);
    }

    QStringList texts() const
    {
        // Returns the texts since the last recorder().clear(), in the order shown. Tests clear
        // before the step they examine; without it, texts of an earlier save would stand at the
        // front of the list.
        QStringList out;
        for (const auto& m : recorder().messages())
            out << m.text();
        return out;
    }

    // A new invoice of the customer with the payment form and lines of
    // (goods, quantity) at 10.00 net in the warehouse.
    TDokumentFSForm* newInvoice(int Form, const QList<QPair<int, QString>>& Lines, const QVariantMap& Header = {})
    {
        // Opening id 0 gives a new document. The rows below are written by SQL on the window's
        // connection, so they belong to the window's unsaved work and become visible to other
        // connections with the save.
        TDokumentFSForm* f = open(0);
        if (!f)
            return nullptr;
        setHeader(f, {{QStringLiteral("X_FIRMA"), customer}, {QStringLiteral("X_FORMAPLATNOSCI"), Form}});
        // Keeps the due date in step with the payment form: the invoice date itself for cash, 14
        // days later for the other form. The cast gives the bound parameter a type, as PostgreSQL
        // adds an integer to a date as days.
        exec(*f->Connection(), QStringLiteral("UPDATE FS SET TERMINPLATNOSCI = DATA::date + CAST(:D AS integer) WHERE ID = :F"),
             {Form == cash ? 0 : 14, f->DocumentId});
        // The extra header values come after the defaults and so override them. A test can pass
        // its own X_FIRMA this way and replace the usual customer.
        if (!Header.isEmpty())
            setHeader(f, Header);
        kel::test::MasterData onWindow(*f->Connection());
        for (const auto& [g, qty] : Lines) {
            kel::test::MasterData::InvoiceLine l;
            l.goods = g;
            l.qty = qty;
            l.netPrice = QStringLiteral("10.00");
            l.warehouse = w;
            l.vat = md->vat23();
            onWindow.invoiceLine(f->DocumentId, l);
        }
        // The lines were inserted behind the window's back, so it has to be told: the lines are
        // marked as changed, lines and header are read again, and the document is set as modified
        // before a test triggers the save. At 10.00 net and 23% VAT, a quantity of 2 gives 20.00
        // net and 24.60 gross, the amount many tests expect.
        f->MarkLinesChanged();
        f->RefreshLines();
        f->RefreshHeader();
        f->SetModified(true);
        return f;
    }

    void setHeader(TDokumentFSForm* F, const QVariantMap& Values)
    {
        // Runs one UPDATE for each column. The column name is quoted, and PostgreSQL takes quoted
        // names literally, while it folds unquoted ones to lower case; hence X_FIRMA has to become
        // x_firma. Cases pass an empty QVariant to clear a column. The header is read again at the
        // end so that the window knows the new values.
        for (auto it = Values.begin(); it != Values.end(); ++it)
            exec(*F->Connection(), QStringLiteral("UPDATE FS SET \"%1\" = :V WHERE ID = :F").arg(it.key().toLower()),
                 {it.value(), F->DocumentId});
        F->RefreshHeader();
    }

    // A line's quantity changed as the line grid does it.
    void changeQuantity(TDokumentFSForm* F, const QString& Qty)
    {
        // Editing is switched on first, as a saved invoice is open for viewing. The line changed
        // is the one with the lowest ID, and its row is searched for in the model, so the helper
        // doesn't depend on the order in which the grid shows lines.
        F->btnModyfikuj->trigger();
        const int line = onWindow(F, QStringLiteral("SELECT MIN(ID) FROM FS_X_POZYCJA WHERE X_FS = :F"),
                                  {F->DocumentId})
                             .toInt();
        int row = -1;
        for (int r = 0; r < F->LinesModel()->rowCount(); ++r)
            if (F->LinesModel()->Value(r, QStringLiteral("ID")).toInt() == line)
                row = r;
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // an unchanged quantity. The helper has to return void, as these macros return without a
        // value.
        ASSERT_GE(row, 0);
        ASSERT_TRUE(F->EditLineCell(row, QStringLiteral("ILOSC"), Qty));
    }

    QVariant seen(const QString& Sql, const QVariantList& Params = {})
    {
        // Reads over a connection that takes no part in the save. For a row the window has written
        // but not yet committed, it finds nothing.
        return kel::test::value(*other, Sql, Params);
    }

    // Counts links between the invoice and issues, not issues as such: 0 means nothing was issued,
    // 1 the usual single issue.
    int issues(int Fs) { return seen(QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS WHERE X_FS = :F"), {Fs}).toInt(); }
    int cashReceipts(int Fs)
    {
        // Counts settlements of the invoice's receivable that come from a KP, not rows of KP. Type
        // 3 goes with the id of an invoice and type 7 with the id of a KP, so both conditions are
        // needed: ids of different kinds of document may be equal.
        return seen(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI R JOIN NALEZNOSC N ON N.ID = R.X_NALEZNOSC "
                                   "WHERE N.X_DOKUMENT = :F AND N.TYPDOKUMENTU = 3 AND R.TYPDOKUMENTU = 7"),
                    {Fs})
            .toInt();
    }
    int nextInvoiceIndex()
    {
        // The index the next save should take: the highest committed one of the current year plus
        // one, or 1 when the year has none yet. With 41 as the highest it returns 42. A window
        // that isn't saved yet doesn't count, so reading it before and after a refused save shows
        // whether a number was used.
        return seen(QStringLiteral("SELECT COALESCE(MAX(IDX), 0) + 1 FROM FS WHERE B_FS AND "
                                   "extract(YEAR FROM DATA) = extract(YEAR FROM LOCALTIMESTAMP)"))
            .toInt();
    }

    int cash = 0, transfer = 0, goods = 0, other2 = 0;
};

} // namespace

// ---------------------------------------------------------------- checks and questions

struct SaveCase {
    const char* name;
    // Prepares the new invoice (its window given).
    std::function<void(InvoiceSaving*, TDokumentFSForm*)> prepare;
    // Holds an answer for each question the case asks, in order. Boxes that merely stop the save
    // have their text in expected but no entry here.
    std::vector<ModalResult> answers;
    QStringList expected;  // the texts shown, in order
    bool saved;
};

TEST_F(InvoiceSaving, EachCheckStopsTheSaveWithItsTextAndEachQuestionInItsOrder)
{
    const int foreign = md->currency(QStringLiteral("Euro"), QStringLiteral("EUR"));
    // A second rate beside the 23% that newInvoice gives its lines, used to make the rate of a
    // line differ from the one of its goods.
    const int otherVat =
        kel::test::insertId(*c, QStringLiteral("INSERT INTO VAT (NAZWA, VAT, SYMBOL) VALUES ('8%', 8, '8')"));
    const QString vatQuestion = QStringLiteral("VAT dla niektórych pozycji jest różny niż zdefiniowany w kartotece "
                                               "towaru. \r\nCzy kontynuować zapis?");
    const QString emptyQuestion = QStringLiteral("Dokument nie zawiera żadnej pozycji.\r\nCzy zapisać pustą fakturę?");
    // The helpers return functions that run later, inside the loop, so they capture their argument
    // by value; a reference to the temporary map or string would be dangling by then.
    auto header = [](const QVariantMap& v) {
        return [v](InvoiceSaving* t, TDokumentFSForm* f) { t->setHeader(f, v); };
    };
    // The statement must take exactly one parameter, the invoice's id. The window shows the old
    // lines until RefreshLines reads them again, and the save should meet the changed ones.
    auto lineSql = [](const QString& sql) {
        return [sql](InvoiceSaving*, TDokumentFSForm* f) {
            exec(*f->Connection(), sql, {f->DocumentId});
            f->RefreshLines();
        };
    };
    // Changes the rate on the invoice's lines and leaves the goods alone, which is what makes the
    // two differ.
    auto otherRate = [otherVat](InvoiceSaving*, TDokumentFSForm* f) {
        exec(*f->Connection(), QStringLiteral("UPDATE FS_X_POZYCJA SET X_VAT = :V WHERE X_FS = :F"),
             {otherVat, f->DocumentId});
        f->RefreshLines();
    };
    // Each case spoils one thing in an invoice that is otherwise fit to save, so a single expected
    // text also shows that no other check spoke up. Where a question is answered with Yes, the
    // save goes on to the next questions. An empty invoice skips the issue question, as it has
    // nothing to issue, and goes straight to printing.
    const std::vector<SaveCase> cases = {
        {"advance without its amount", header({{"B_ZALICZKA", true}, {"ZALICZKA", QVariant()}}), {},
         {QStringLiteral("Dla faktury zaliczkowej wartość zaliczki musi zostać określona")}, false},
        {"advance of nothing", header({{"B_ZALICZKA", true}, {"ZALICZKA", 0}}), {},
         {QStringLiteral("Wartość zaliczki musi być wielkością dodatnią")}, false},
        {"rate of a line differs, No", otherRate,
         {ModalResult::No}, {vatQuestion}, false},
        {"zero quantity", lineSql(QStringLiteral("UPDATE FS_X_POZYCJA SET ILOSC = 0 WHERE X_FS = :F")), {},
         {QStringLiteral("Sprzedawana ilość towaru i jego cena musi być większa od 0.")}, false},
        {"zero price", lineSql(QStringLiteral("UPDATE FS_X_POZYCJA SET CENANETTO = 0 WHERE X_FS = :F")), {},
         {QStringLiteral("Sprzedawana ilość towaru i jego cena musi być większa od 0.")}, false},
        {"no customer", header({{"X_FIRMA", QVariant()}}), {}, {QStringLiteral("Nie wybrano kontrahenta")}, false},
        {"no payment form", header({{"X_FORMAPLATNOSCI", QVariant()}}), {},
         {QStringLiteral("Nie wybrano formy płatności")}, false},
        {"rate 0", header({{"KURSWALUTY", 0}}), {}, {QStringLiteral("Niepoprawny kurs waluty")}, false},
        {"foreign currency without a rate date", header({{"X_WALUTA", foreign}, {"DATAKURSU", QVariant()}}), {},
         {QStringLiteral("Brak określonej daty dla kursu waluty.")}, false},
        {"empty invoice, No", lineSql(QStringLiteral("DELETE FROM FS_X_POZYCJA WHERE X_FS = :F")), {ModalResult::No},
         {emptyQuestion}, false},
        {"empty invoice, Yes", lineSql(QStringLiteral("DELETE FROM FS_X_POZYCJA WHERE X_FS = :F")),
         {ModalResult::Yes, ModalResult::No}, {emptyQuestion, PrintQuestion}, true},
        {"rate differs, Yes", otherRate,
         {ModalResult::Yes, ModalResult::No, ModalResult::No}, {vatQuestion, IssueQuestion, PrintQuestion}, true},
    };
    for (const SaveCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        // The cases share one fixture and one recorder, so messages of the previous case are
        // cleared before a new invoice is opened.
        recorder().clear();
        TDokumentFSForm* f = newInvoice(transfer, {{goods, QStringLiteral("2")}});
        ASSERT_NE(f, nullptr);
        sc.prepare(this, f);
        const int before = nextInvoiceIndex();
        for (ModalResult a : sc.answers)
            recorder().answer(a);
        f->btnZapisz->trigger();
        EXPECT_EQ(texts(), sc.expected);
        // A question that was never asked would leave its answer in the queue, and the first box
        // of the next case would take it. This check catches that in the case where it happens.
        EXPECT_EQ(recorder().pendingAnswers(), 0u);
        EXPECT_EQ(f->SaveSucceeded, sc.saved);
        if (!sc.saved) {
            // Nothing numbered, the window still holds the invoice.
            EXPECT_TRUE(f->IsNew);
            EXPECT_TRUE(f->NumberText.contains(TBaseDokumentForm::NewDocumentText()));
            EXPECT_EQ(nextInvoiceIndex(), before);
            EXPECT_FALSE(f->ViewMode);
        } else {
            // The saved invoice must take the very index read before the save. As ten refused
            // cases run before the first saved one, this also shows that refusals leave no gap in
            // the numbering.
            EXPECT_EQ(seen(QStringLiteral("SELECT IDX FROM FS WHERE ID = :F"), {f->DocumentId}).toInt(), before);
        }
        closeWindows();
    }
}

TEST_F(InvoiceSaving, PartlyLinkedIssuesAreToldAndTheSaveGoesOn)
{
    const int service = Goods(QStringLiteral("Montaż"), QStringLiteral("M1"), QStringLiteral("0"), false, 1);
    const int fs = committedInvoice({goods, service});
    const int wz = kel::test::insertId(*c, QStringLiteral("INSERT INTO WZ (DATA, X_MAGAZYN, TYP_WYDANIA, B_AUTO, NR, IDX) "
                                                          "VALUES (LOCALTIMESTAMP, :M, 0, true, 'W/9', 9)"),
                                       {w});
    exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
    // The issue gets one line for each invoice line, tied to it through X_FS_X_POZYCJA. The insert
    // after this adds a line with LP 9 that has no such tie, and this makes the issue only partly
    // linked.
    exec(*c, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC, X_FS_X_POZYCJA) "
                            "SELECT :W, LP, X_TOWAR, ILOSC, ID FROM FS_X_POZYCJA WHERE X_FS = :F"),
         {wz, fs});
    exec(*c, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC) VALUES (:W, 9, :T, 1)"), {wz, goods});
    // A transfer with 14 days keeps the cash settlement out of this save.
    exec(*c, QStringLiteral("UPDATE FS SET X_FORMAPLATNOSCI = :P, TERMINPLATNOSCI = DATA::date + 14 WHERE ID = :F"),
         {transfer, fs});
    kel::test::exec(*c, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    TDokumentFSForm* f = open(fs);
    ASSERT_NE(f, nullptr);
    f->btnModyfikuj->trigger();
    f->SetModified(true);
    script({ModalResult::OK});
    f->btnZapisz->trigger();
    EXPECT_TRUE(f->SaveSucceeded);
    // Stops the test before messages()[0] is read from an empty list. Only the first message is
    // compared, so further boxes of this save don't matter here.
    ASSERT_GE(recorder().count(), 1u);
    EXPECT_EQ(recorder().messages()[0].text(),
              QStringLiteral("Uwaga! Tylko część pozycji faktury jest powiązana z wydaniem towaru.\r\n"
                             "Proszę podpiąć pod wszystkie pozycje faktury odpowiednie pozycje wydania\r\n"
                             "korzystając z opcji \"Podepnij pozycje wydania do pozycji faktury\"."));
    EXPECT_EQ(recorder().messages()[0].request.width, 450);
}

// Of the three receivables one counts: 1234.50, long overdue. The 99 has document type 8 instead
// of 3, and the 10 falls due in five days. Were they all added, the question would name 1343.50.
// The amount is written with a no-break space between the thousands and the rest.
TEST_F(InvoiceSaving, TheOverdueQuestionIsAskedOnlyForANewInvoiceAndItsBoxSilencesIt)
{
    exec(*c, QStringLiteral("INSERT INTO NALEZNOSC (DATA, DOKUMENT, NALEZNOSC, KWOTA, TERMINPLATNOSCI, TYPDOKUMENTU, X_FIRMA) "
                            "VALUES ('2020-01-01', 'FS 1', 1234.5, 1234.5, '2020-01-15', 3, :F), "
                            "       ('2020-01-01', 'KW 1', 99, 99, '2020-01-15', 8, :F), "
                            "       ('2020-01-01', 'FS 2', 10, 10, CURRENT_DATE + 5, 3, :F)"),
         {customer});
    const QString question = QStringLiteral("Wybrany kontrahent ma nieuregulowane należności\r\nw wysokości 1\u00a0234,50 zł.\r\n"
                                            "Czy mimo to wystawić dokument sprzedaży?");
    // The first attempt is refused, so the same window still holds the unsaved invoice and can be
    // saved again further down. The question comes before the ones about issue and printing, hence
    // a single answer.
    TDokumentFSForm* f = newInvoice(transfer, {{goods, QStringLiteral("1")}});
    recorder().answer(ModalResult::No);
    f->btnZapisz->trigger();
    EXPECT_FALSE(f->SaveSucceeded);
    EXPECT_EQ(texts(), QStringList{question});
    EXPECT_TRUE(recorder().last().request.showRemember);

    // Yes with the box ticked: saved, and never asked again.
    recorder().clear();
    // The second argument ticks the box that remembers the answer. The other two answers, for the
    // issue and the printout, are queued after it and leave their boxes unticked.
    recorder().answer(ModalResult::Yes, true);
    script({ModalResult::No, ModalResult::No});
    f->btnZapisz->trigger();
    EXPECT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(texts(), (QStringList{question, IssueQuestion, PrintQuestion}));

    recorder().clear();
    // The customer's debt is still there, so the silence on this second invoice comes from the
    // remembered answer and not from a changed balance.
    TDokumentFSForm* g = newInvoice(transfer, {{goods, QStringLiteral("1")}});
    script({ModalResult::No, ModalResult::No});
    g->btnZapisz->trigger();
    EXPECT_TRUE(g->SaveSucceeded);
    EXPECT_EQ(texts(), (QStringList{IssueQuestion, PrintQuestion}));

    // A saved invoice is never asked, even with the box cleared.
    WriteRememberedAnswer(QStringLiteral("WYPZA"), false);
    recorder().clear();
    changeQuantity(g, QStringLiteral("3"));
    // One answer is enough: the goods are still not issued, so that is asked again, while the
    // printing question belongs to the first save of an invoice.
    script({ModalResult::No});
    g->btnZapisz->trigger();
    EXPECT_TRUE(g->SaveSucceeded);
    EXPECT_EQ(texts(), QStringList{IssueQuestion});
}

TEST_F(InvoiceSaving, AReceivableFallingDueTodayIsNotOverdue)
{
    struct Case {
        const char* name;
        int daysAgo;  // the receivable's due date before the server's date
        bool asked;
    };
    const Case cases[] = {{"due today", 0, false}, {"due yesterday", 1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case has a buyer of its own. With a shared one, the receivable of one case would
        // still be there in another and could bring up the question or change its amount.
        const int buyer = md->customer();
        // The due date is worked out by the server from CURRENT_DATE, so the border between today
        // and yesterday doesn't depend on the clock of the machine running the test. With daysAgo
        // 0 the receivable falls due today and must not be reported; with 1 it must.
        exec(*c, QStringLiteral("INSERT INTO NALEZNOSC (DATA, DOKUMENT, NALEZNOSC, KWOTA, TERMINPLATNOSCI, TYPDOKUMENTU, "
                                "X_FIRMA) VALUES (CURRENT_DATE - 10, 'FS 7', 50, 50, CURRENT_DATE - CAST(:D AS integer), 3, :F)"),
             {k.daysAgo, buyer});
        recorder().clear();
        TDokumentFSForm* f = newInvoice(transfer, {{goods, QStringLiteral("1")}}, {{QStringLiteral("X_FIRMA"), buyer}});
        ASSERT_NE(f, nullptr);
        // The answer to the overdue question has to be queued ahead of the other two. Queued when
        // nothing is asked, it would go to the issue question and the goods would be issued.
        if (k.asked)
            script({ModalResult::Yes});
        script({ModalResult::No, ModalResult::No});
        f->btnZapisz->trigger();
        EXPECT_TRUE(f->SaveSucceeded);
        const QStringList rest{IssueQuestion, PrintQuestion};
        EXPECT_EQ(texts(), k.asked ? QStringList{kel::sales::OverdueQuestionText(Decimal(50))} + rest : rest);
        closeWindows();
    }
}

TEST_F(InvoiceSaving, PricesOutsideTheRangeNeedAnotherUsersAcceptance)
{
    MirtValues.AKCEPTACJAFS = true;
    // The lines are sold at 10.00 net, above the maximum of 8, so the acceptance is required.
    exec(*c, QStringLiteral("UPDATE TOWAR SET CENA_MIN = 2, CENA_MAX = 8 WHERE ID = :T"), {goods});
    int accepting = 0;
    int asked = 0;
    QString message;
    // Stands in for the acceptance window as long as stub exists. The factory reads accepting when
    // the window is asked for, so the test changes the outcome between two saves by setting that
    // variable. The variables it captures by reference are declared before stub and therefore
    // outlive it.
    TScopedWindow stub(QStringLiteral("ShowAkceptacja"), TEditorFactory([&](const TEditorInputs& In) {
        ++asked;
        EXPECT_EQ(In.Values.value(QStringLiteral("Right")).toInt(), 106);
        message = In.Values.value(QStringLiteral("Message")).toString();
        // The id is copied, so the result handed back belongs to this opening of the window even
        // if accepting is changed afterwards.
        const int user = accepting;
        return TWindow(new TAcceptanceStub(In.Owner, user),
                       [user] { return QVariantMap{{QStringLiteral("USER_ID"), user}}; });
    }));
    TDokumentFSForm* f = newInvoice(transfer, {{goods, QStringLiteral("1")}});
    const int before = nextInvoiceIndex();
    f->btnZapisz->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(message, QStringLiteral("Wymagana jest akceptacja warunków sprzedaży\r\n"
                                      "Proszę zaakceptować fakturę przez uprawnionoą osobę."));
    // A refused acceptance must end the save like a failed check: nothing is saved and the next
    // free index stays the same.
    EXPECT_FALSE(f->SaveSucceeded);
    EXPECT_EQ(nextInvoiceIndex(), before);

    // The same window is saved again, now with a real user id instead of 0. The acceptance of the
    // first attempt isn't carried over, so asked has to reach 2.
    accepting = md->user(QStringLiteral("kierownik"));
    script({ModalResult::No, ModalResult::No});
    f->btnZapisz->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(f->SaveSucceeded);
}

// ---------------------------------------------------------------- park, issue and cash

TEST_F(InvoiceSaving, ParkNumbersWithoutIssueOrCashAndTheNextSaveAsks)
{
    // A cash sale is chosen on purpose: an ordinary save of it would ask about both the issue and
    // the cash. Parking must skip the two questions and still assign the number.
    TDokumentFSForm* f = newInvoice(cash, {{goods, QStringLiteral("2")}});
    const int before = nextInvoiceIndex();
    script({ModalResult::No});
    f->ParkAction()->trigger();
    EXPECT_TRUE(f->SaveSucceeded);
    // Only the printing question of a first save.
    EXPECT_EQ(texts(), QStringList{PrintQuestion});
    EXPECT_EQ(seen(QStringLiteral("SELECT IDX FROM FS WHERE ID = :F"), {f->DocumentId}).toInt(), before);
    EXPECT_EQ(issues(f->DocumentId), 0);
    EXPECT_EQ(cashReceipts(f->DocumentId), 0);
    // The receivable is there, open.
    EXPECT_EQ(seen(QStringLiteral("SELECT KWOTA::text FROM NALEZNOSC WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 3"),
                   {f->DocumentId})
                  .toString(),
              QStringLiteral("24.60"));

    recorder().clear();
    f->btnModyfikuj->trigger();
    f->SetModified(true);
    // The goods are issued and the cash is declined, so the invoice ends with one issue and no
    // receipt. Printing isn't asked any more, as the parked invoice was already saved once.
    script({ModalResult::Yes, ModalResult::No});
    f->btnZapisz->trigger();
    EXPECT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(texts(), (QStringList{IssueQuestion, CashQuestion}));
    EXPECT_EQ(issues(f->DocumentId), 1);
    EXPECT_EQ(cashReceipts(f->DocumentId), 0);
}

TEST_F(InvoiceSaving, ACashSaleWithZeroDaysOffersItsReceiptOnceAndIssuesTheGoods)
{
    TDokumentFSForm* f = newInvoice(cash, {{goods, QStringLiteral("2")}});
    script({ModalResult::Yes, ModalResult::Yes, ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(texts(), (QStringList{IssueQuestion, CashQuestion, PrintQuestion}));
    // Index 1 is the cash question, as the issue question comes first. The test pins down how the
    // box is shown: No has the focus, and there is a box for remembering the answer.
    const auto& ask = recorder().messages()[1].request;
    EXPECT_FALSE(ask.focusYes);
    EXPECT_EQ(ask.width, 370);
    EXPECT_TRUE(ask.showRemember);
    // One commit holds the invoice, its issue, its receivable settled and the KP.
    EXPECT_EQ(issues(f->DocumentId), 1);
    EXPECT_EQ(cashReceipts(f->DocumentId), 1);
    // KWOTA of a receivable is the part still open, not its full amount. The invoice is worth
    // 24.60 and the KP takes 24.60, which leaves 0.00 here.
    EXPECT_EQ(seen(QStringLiteral("SELECT KWOTA::text FROM NALEZNOSC WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 3"),
                   {f->DocumentId})
                  .toString(),
              QStringLiteral("0.00"));
    EXPECT_EQ(seen(QStringLiteral("SELECT KWOTA::text FROM KP WHERE ID = :K"), {f->CashDocumentId()}).toString(),
              QStringLiteral("24.60"));
    // Exactly one audit entry about the cash settlement must name this invoice by its caption. The
    // entry is read over the other connection, so it was committed as well.
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS LIKE 'Rozliczenie gotówkowe %' "
                                  "AND X_PRAWA = 306 AND OPIS LIKE :N"),
                   {QStringLiteral("%") + f->CaptionText + QStringLiteral("%")})
                  .toInt(),
              1);
    EXPECT_EQ(seen(QStringLiteral("SELECT B_WYDANO FROM FS WHERE ID = :F"), {f->DocumentId}).toBool(), true);

    // A second save without line changes: no question, the issue untouched.
    recorder().clear();
    // Remembers the ids of the issue's lines rather than their quantities. Lines deleted and
    // written again with the same values would get new ids, so the comparison after the second
    // save would notice it.
    const QString issueLines = seen(QStringLiteral("SELECT string_agg(L.ID::text, ',') FROM WZ_X_TOWAR L "
                                                   "JOIN WZ_X_FS X ON X.X_WZ = L.X_WZ WHERE X.X_FS = :F"),
                                    {f->DocumentId})
                                   .toString();
    f->btnModyfikuj->trigger();
    f->SetModified(true);
    // No answers are queued, as this save should ask nothing: the lines didn't change, the goods
    // are issued and the cash is settled.
    f->btnZapisz->trigger();
    EXPECT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(texts(), QStringList{});
    EXPECT_EQ(seen(QStringLiteral("SELECT string_agg(L.ID::text, ',') FROM WZ_X_TOWAR L "
                                  "JOIN WZ_X_FS X ON X.X_WZ = L.X_WZ WHERE X.X_FS = :F"),
                   {f->DocumentId})
                  .toString(),
              issueLines);
    EXPECT_EQ(cashReceipts(f->DocumentId), 1);
}

TEST_F(InvoiceSaving, AChangedCashSaleUpdatesItsOneReceiptAndKeepsItsAuthor)
{
    TDokumentFSForm* f = newInvoice(cash, {{goods, QStringLiteral("2")}});
    script({ModalResult::Yes, ModalResult::Yes, ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    const int kp = f->CashDocumentId();
    const int author = md->user(QStringLiteral("kasjer"));
    // The receipt is handed to another user after the save. If the later update wrote the current
    // user into it, the comparison of amount and author further down would fail.
    exec(*c, QStringLiteral("UPDATE KP SET X_UZYTKOWNIK = :U WHERE ID = :K"), {author, kp});

    recorder().clear();
    changeQuantity(f, QStringLiteral("3"));
    // The KP update is offered; the issue rebuild follows.
    script({ModalResult::Yes, ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(texts(), (QStringList{UpdateKPQuestion, RebuildQuestion}));
    // Three pieces at 12.30 gross make 36.90. The query joins the amount and the user id in one
    // string, so both are checked on the same KP that the first save made.
    EXPECT_EQ(seen(QStringLiteral("SELECT KWOTA::text || ' ' || X_UZYTKOWNIK FROM KP WHERE ID = :K"), {kp}).toString(),
              QStringLiteral("36.90 ") + QString::number(author));
    // Both sides of the settlement follow: nothing open on the invoice nor
    // on the receipt.
    EXPECT_EQ(seen(QStringLiteral("SELECT KWOTA::text FROM NALEZNOSC WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 3"),
                   {f->DocumentId})
                  .toString(),
              QStringLiteral("0.00"));
    EXPECT_EQ(seen(QStringLiteral("SELECT KWOTA::text FROM ZOBOWIAZANIE WHERE X_DOKUMENT = :K AND TYPDOKUMENTU = 7"), {kp})
                  .toString(),
              QStringLiteral("0.00"));

    // Settled by two documents: the user is told, nothing changes.
    exec(*c, QStringLiteral("INSERT INTO ROZLICZENIENALEZNOSCI (KWOTA, TYPDOKUMENTU, X_DOKUMENT, X_NALEZNOSC) "
                            "SELECT 1, 1, 0, ID FROM NALEZNOSC WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 3"),
         {f->DocumentId});
    recorder().clear();
    changeQuantity(f, QStringLiteral("4"));
    // The answers are for the update of the receipt, the box saying it can't be done
    // automatically, and the rebuild of the issue. Agreeing to the update is what leads to that
    // box.
    script({ModalResult::Yes, ModalResult::OK, ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    // QList::value gives an empty string when there is no second message, so a shorter list fails
    // the comparison instead of reading past its end.
    EXPECT_EQ(texts().value(1), QStringLiteral("Rozliczenie tego dokumentu nastąpiło w kilku ratach.\r\n"
                                               "W celu rozliczenia powstałej różnicy proszę ręcznie zmienić wartość w "
                                               "odpowiednim dokumencie kasowym (patrz zakładka „Rozliczenia zobowiązań”)."));
    // The invoice is now worth 4 times 12.30, that is 49.20, yet the KP keeps 36.90 because the
    // receivable is settled by more than one document.
    EXPECT_EQ(seen(QStringLiteral("SELECT KWOTA::text FROM KP WHERE ID = :K"), {kp}).toString(), QStringLiteral("36.90"));
}

TEST_F(InvoiceSaving, ALoweredCashSaleLowersItsReceiptToo)
{
    TDokumentFSForm* f = newInvoice(cash, {{goods, QStringLiteral("2")}});
    script({ModalResult::Yes, ModalResult::Yes, ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    const int kp = f->CashDocumentId();
    ASSERT_GT(kp, 0);

    // 24.60 was paid; the sale is now 12.30: the receipt is offered the
    // lower amount as it would be a higher one.
    recorder().clear();
    changeQuantity(f, QStringLiteral("1"));
    script({ModalResult::Yes, ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(texts(), (QStringList{UpdateKPQuestion, RebuildQuestion}));
    EXPECT_EQ(seen(QStringLiteral("SELECT KWOTA::text FROM KP WHERE ID = :K"), {kp}).toString(), QStringLiteral("12.30"));
    // NALEZNOSC is the full amount of the receivable and KWOTA what is still open. Both have to
    // follow the lowered sale, so the pair reads 12.30 and 0.00.
    EXPECT_EQ(seen(QStringLiteral("SELECT NALEZNOSC::text || ' ' || KWOTA::text FROM NALEZNOSC "
                                  "WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 3"),
                   {f->DocumentId})
                  .toString(),
              QStringLiteral("12.30 0.00"));
    EXPECT_EQ(seen(QStringLiteral("SELECT KWOTA::text FROM ZOBOWIAZANIE WHERE X_DOKUMENT = :K AND TYPDOKUMENTU = 7"), {kp})
                  .toString(),
              QStringLiteral("0.00"));

    // Declined: the receipt keeps what it took and the invoice shows the
    // overpayment.
    recorder().clear();
    // Half a piece comes to 5.00 net and 6.15 gross, below the 12.30 already paid. As the update
    // is declined, the KP must stay at 12.30, which is 6.15 more than the invoice is worth.
    changeQuantity(f, QStringLiteral("0.5"));
    script({ModalResult::No, ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(texts(), (QStringList{UpdateKPQuestion, RebuildQuestion}));
    EXPECT_EQ(seen(QStringLiteral("SELECT KWOTA::text FROM KP WHERE ID = :K"), {kp}).toString(), QStringLiteral("12.30"));
}

TEST_F(InvoiceSaving, AFinalInvoicesReceiptTakesWhatItsAdvancesLeft)
{
    // The final invoice's DOROZLICZENIA comes from its advances; one of 10.00
    // gross leaves 14.60 of a 24.60 invoice.
    TDokumentFSForm* f = newInvoice(cash, {{goods, QStringLiteral("2")}});
    const int advance = md->invoice({.customer = customer, .advance = true});
    exec(*c, QStringLiteral("UPDATE FS SET ZALICZKA = 10 WHERE ID = :A"), {advance});
    setHeader(f, {{QStringLiteral("X_FS_ZALICZKA"), advance}});
    // The expected amount is calculated by the database before the save and read over the window's
    // connection, as the invoice isn't visible elsewhere yet. For an invoice with advances the
    // query takes what they leave, otherwise the full gross value. The KP is then compared with
    // this result.
    const QString left =
        onWindow(f, QStringLiteral("SELECT CAST(CASE WHEN X_FS_ZALICZKA > 1 THEN WARTOSC_ROZLICZENIOWA_ZALICZKI(ID) "
                                   "ELSE WARTOSCBRUTTO END AS text) FROM FS WHERE ID = :F"),
                 {f->DocumentId})
            .toString();
    script({ModalResult::Yes, ModalResult::Yes, ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    ASSERT_GT(f->CashDocumentId(), 0);
    EXPECT_EQ(seen(QStringLiteral("SELECT KWOTA::text FROM KP WHERE ID = :K"), {f->CashDocumentId()}).toString(), left);
}

// Both cases start from an invoice with one automatic issue and then change that issue from
// outside, so that the next save can't adjust it by itself. The invoice must still be saved, with
// a single box in place of the rebuild question.
TEST_F(InvoiceSaving, TwoIssuesOrAManualIssueOnlyInform)
{
    struct Case {
        const char* name;
        bool second;
        bool manual;
        QString text;
    };
    const std::vector<Case> cases = {
        {"two issues", true, false,
         QStringLiteral("Do tej faktury podpięty jest więcej niż jeden dokument wydania z magazynu.\r\n"
                        "Nie jest możliwa automatyczna korekta dokumentów magazynowych.\r\n"
                        "Proszę odpowiednie modyfikacje wykonać ręcznie.")},
        {"manual issue", false, true,
         QStringLiteral("Do tej faktury podpięty jest ręcznie utworzony dokument magazynowy.\r\n"
                        "Nie jest możliwa automatyczna korekta tego dokumentu.\r\n"
                        "Modyfikacje w dokumencie magazynowycm proszę wykonać ręcznie.")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        recorder().clear();
        TDokumentFSForm* f = newInvoice(transfer, {{goods, QStringLiteral("2")}});
        script({ModalResult::Yes, ModalResult::No});
        f->btnZapisz->trigger();
        ASSERT_TRUE(f->SaveSucceeded);
        const int wz = seen(QStringLiteral("SELECT X_WZ FROM WZ_X_FS WHERE X_FS = :F"), {f->DocumentId}).toInt();
        if (k.second) {
            // The second issue is marked as automatic too, so the number of issues is the only
            // thing that separates this case from the ordinary one.
            const int wz2 = kel::test::insertId(*c, QStringLiteral("INSERT INTO WZ (DATA, X_MAGAZYN, TYP_WYDANIA, B_AUTO) "
                                                                   "VALUES (LOCALTIMESTAMP, :M, 0, true)"),
                                                {w});
            exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz2, f->DocumentId});
        }
        if (k.manual)
            exec(*c, QStringLiteral("UPDATE WZ SET B_AUTO = false WHERE ID = :W"), {wz});
        // The quantities on the first issue are noted before the invoice line goes from 2 to 5.
        // Equal text afterwards shows that the save left the issue as it was.
        const QString before = seen(QStringLiteral("SELECT string_agg(ILOSC::text, ',') FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz})
                                   .toString();
        recorder().clear();
        changeQuantity(f, QStringLiteral("5"));
        // One OK is queued because the box informs and doesn't ask. If the rebuild question
        // appeared instead, the comparison of texts would fail.
        script({ModalResult::OK});
        f->btnZapisz->trigger();
        ASSERT_TRUE(f->SaveSucceeded);
        EXPECT_EQ(texts(), QStringList{k.text});
        EXPECT_EQ(seen(QStringLiteral("SELECT string_agg(ILOSC::text, ',') FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz})
                      .toString(),
                  before);
        closeWindows();
    }
}

TEST_F(InvoiceSaving, ChangedLinesRebuildTheOneAutomaticIssueWhenConfirmed)
{
    TDokumentFSForm* f = newInvoice(transfer, {{goods, QStringLiteral("2")}});
    script({ModalResult::Yes, ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    // The id of the issue is kept so that the check after the second save looks at the same
    // document. Together with the count of one link, it shows that the issue was changed in place
    // and not replaced by a new one.
    const int wz = seen(QStringLiteral("SELECT X_WZ FROM WZ_X_FS WHERE X_FS = :F"), {f->DocumentId}).toInt();
    recorder().clear();
    changeQuantity(f, QStringLiteral("7"));
    script({ModalResult::Yes});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(texts(), QStringList{RebuildQuestion});
    EXPECT_EQ(recorder().messages()[0].request.height, 170);
    // TRIM_SCALE drops trailing zeros, so the text is 7 whatever number of decimal places the
    // column has.
    EXPECT_EQ(seen(QStringLiteral("SELECT string_agg(TRIM_SCALE(ILOSC)::text, ',') FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz})
                  .toString(),
              QStringLiteral("7"));
    EXPECT_EQ(issues(f->DocumentId), 1);
}

TEST_F(InvoiceSaving, ARebuiltIssueShortOfStockAsksAndARefusalKeepsTheIssue)
{
    TDokumentFSForm* f = newInvoice(transfer, {{goods, QStringLiteral("2")}});
    script({ModalResult::Yes, ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    const int wz = seen(QStringLiteral("SELECT X_WZ FROM WZ_X_FS WHERE X_FS = :F"), {f->DocumentId}).toInt();
    ASSERT_GT(wz, 0);

    // 500 in stock, 2 of them on the issue: 900 is 400 short.
    int shown = 0;
    QString missing;
    // The runner takes the place of showing the shortage window: it counts the call, notes the
    // missing quantity of the first row and answers with a cancel. It captures local variables by
    // reference, so it must not stay installed after this test ends.
    TStockShortage::SetModalRunner([&](TEditBrakTowaruForm& d) {
        ++shown;
        if (d.RowCount() > 0)
            missing = d.Row(0).Missing.toString();
        return int(mrCancel);
    });
    recorder().clear();
    // The 500 available are the 498 left in stock and the 2 already on this invoice's own issue. A
    // quantity of 900 is therefore 400 short, not 402.
    changeQuantity(f, QStringLiteral("900"));
    // The line's own check counts what its issue holds as available.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Uwaga: Dostępna ilość towaru:  500,000\r\n"
                                                  "Nie będzie można utworzyć pełnego wydania towaru do faktury.")});
    recorder().clear();
    script({ModalResult::Yes, ModalResult::OK});
    f->btnZapisz->trigger();
    // The runner is removed right after the save and before the next ASSERT, since a failed one
    // leaves the test at once and would leave behind a runner that points to dead variables.
    TStockShortage::SetModalRunner({});
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(shown, 1);
    // The quantity is compared as a number, so its number of decimals doesn't matter. Text that
    // can't be parsed becomes 0 and fails the comparison.
    EXPECT_EQ(Decimal::parse(missing).value_or(Decimal()), Decimal(400)) << missing.toStdString();
    EXPECT_EQ(texts(), (QStringList{RebuildQuestion,
                                    QStringLiteral("Wydanie towaru nie mogło zostać zaktualizowane ze względu\r\n"
                                                   "brak wystarczającej ilości towaru na magazynie.\r\n"
                                                   "Proszę ręcznie zmodyfikować powiązane dokumenty magazynowe.")}));
    // The rebuild was agreed to but the shortage refused, so the issue must still hold the old 2
    // although the invoice itself was saved with 900.
    EXPECT_EQ(seen(QStringLiteral("SELECT string_agg(TRIM_SCALE(ILOSC)::text, ',') FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz})
                  .toString(),
              QStringLiteral("2"));
}

TEST_F(InvoiceSaving, AnAdvanceInvoiceIsNeverIssuedAndItsLinesLoseTheirWarehouse)
{
    TDokumentFSForm* f = newInvoice(transfer, {{goods, QStringLiteral("2")}},
                                    {{QStringLiteral("B_ZALICZKA"), true}, {QStringLiteral("ZALICZKA"), 5}});
    // The fields of the advance were written by SQL after the window had opened, so the window has
    // to read its variant from the row again before it saves.
    f->ReadVariantFromRow();
    script({ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(texts(), QStringList{PrintQuestion});
    EXPECT_EQ(issues(f->DocumentId), 0);
    // newInvoice gave the line a warehouse, so the save must have removed it. The condition
    // accepts both 0 and NULL as no warehouse, because NULL <> 0 isn't true in SQL.
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F AND X_MAGAZYN <> 0"),
                   {f->DocumentId})
                  .toInt(),
              0);
}

TEST_F(InvoiceSaving, IssuingASavedInvoiceCommitsItsIssueOnATransactionOfItsOwn)
{
    TDokumentFSForm* f = newInvoice(transfer, {{goods, QStringLiteral("2")}});
    // The issue is declined during the save, which leaves the saved invoice without one and the
    // separate action for issuing available.
    script({ModalResult::No, ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_TRUE(f->IssueGoodsAction()->isVisible());
    recorder().clear();
    script({ModalResult::Yes});
    f->IssueGoodsAction()->trigger();
    EXPECT_EQ(texts(), QStringList{IssueQuestion});
    EXPECT_EQ(issues(f->DocumentId), 1);
    // The entry must carry this exact text with the invoice's caption in quotes, and there must be
    // one of it. Read over the other connection, it shows that the action committed its work
    // without another save of the invoice.
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 402 AND OPIS = :T"),
                   {QStringLiteral("Wydanie towaru do faktury \"") + f->CaptionText + QLatin1Char('"')})
                  .toInt(),
              1);
    // With the goods issued there is nothing more to issue, so the action has to disappear; a
    // second run would ask for an issue that already exists.
    EXPECT_FALSE(f->IssueGoodsAction()->isVisible());
    kel::test::grabToPng(f, QStringLiteral("sales_invoice_issued"));
}

// ---------------------------------------------------------------- one commit

TEST_F(InvoiceSaving, AFailureAtAnyWriteLeavesNothingUsesNoNumberAndTheNextSaveWorks)
{
    // A case names a table and the operation on it that is to fail. The cases stop the save at
    // different writes, to show that what was written before the failure is undone wherever it
    // happens.
    struct Case {
        const char* name;
        const char* table;
        const char* when;
    };
    const std::vector<Case> cases = {
        {"issue", "WZ_X_FS", "INSERT"},
        {"receivable", "NALEZNOSC", "INSERT"},
        {"cash receipt", "KP", "INSERT"},
        {"stock buffer", "TOWAR_X_MAGAZYN_BUFOR", "DELETE"},
        {"audit entry", "KELLOG", "INSERT"},
    };
    // The triggers are there before any window opens (creating one waits for
    // the tables' writers); each case only switches the function's body.
    const QString neutral = QStringLiteral("CREATE OR REPLACE FUNCTION TEST_SAVE_ODMOWA() RETURNS trigger "
                                           "LANGUAGE plpgsql AS $$ BEGIN RETURN COALESCE(NEW, OLD); END $$");
    exec(*c, neutral);
    // Trigger names belong to their table in PostgreSQL, so the same name can be used on all five,
    // and they share one function.
    for (const Case& k : cases)
        exec(*c, QStringLiteral("CREATE TRIGGER TEST_SAVE_ODMOWA BEFORE %1 ON %2 FOR EACH ROW "
                                "EXECUTE FUNCTION TEST_SAVE_ODMOWA()")
                     .arg(QLatin1String(k.when), QLatin1String(k.table)));
    // The function body is armed for one table and one invoice. TG_TABLE_NAME is in lower case,
    // hence toLower(). The trigger runs within the window's transaction and sees its uncommitted
    // changes, so the test for IDX > 0 holds once the save has numbered the invoice; earlier
    // writes of the same window pass.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        recorder().clear();
        TDokumentFSForm* f = newInvoice(cash, {{goods, QStringLiteral("2")}});
        // The counts are taken just before the save, so anything left by an earlier case is
        // already included and the comparison afterwards concerns this save alone.
        const int before = nextInvoiceIndex();
        const int kpBefore = seen(QStringLiteral("SELECT COUNT(*) FROM KP")).toInt();
        const int wzBefore = seen(QStringLiteral("SELECT COUNT(*) FROM WZ")).toInt();
        // The refusal comes once the invoice is numbered: inside the writes.
        exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION TEST_SAVE_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN IF TG_TABLE_NAME = '%1' AND EXISTS (SELECT 1 FROM FS WHERE ID = %2 AND IDX > 0) "
                                "THEN RAISE EXCEPTION 'odmowa zapisu'; END IF; RETURN COALESCE(NEW, OLD); END $$")
                     .arg(QString::fromLatin1(k.table).toLower())
                     .arg(f->DocumentId));
        // Two answers are queued and none for printing, as the failure comes before the question
        // about the printout.
        script({ModalResult::Yes, ModalResult::Yes});
        f->btnZapisz->trigger();
        // The function is made harmless again at once, before any ASSERT can leave the test and so
        // that the second save in this case can succeed.
        exec(*c, neutral);
        EXPECT_FALSE(f->SaveSucceeded);
        // The two questions, then one error; nothing of the save is anywhere.
        const QStringList shown = texts();
        // The size is asserted before the third text is read, since a shorter list would be read
        // past its end.
        ASSERT_EQ(shown.size(), 3);
        EXPECT_EQ(shown.mid(0, 2), (QStringList{IssueQuestion, CashQuestion}));
        EXPECT_TRUE(shown[2].contains(QStringLiteral("odmowa zapisu"))) << shown[2].toStdString();
        EXPECT_EQ(recorder().count(kel::ui::DialogKind::Error), 1u);
        EXPECT_TRUE(f->IsNew);
        EXPECT_TRUE(f->NumberText.contains(TBaseDokumentForm::NewDocumentText()));
        EXPECT_EQ(nextInvoiceIndex(), before);
        EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM KP")).toInt(), kpBefore);
        EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM WZ")).toInt(), wzBefore);
        // This count goes over the window's own connection, because rows it hadn't committed would
        // be invisible to the other one. The link to the issue must be gone while the single
        // invoice line is still there: the failure undoes the save, not what was entered before
        // it.
        EXPECT_EQ(onWindow(f, QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS WHERE X_FS = :F"), {f->DocumentId}).toInt(), 0);
        EXPECT_EQ(lineCount(f), 1);
        EXPECT_FALSE(f->ViewMode);

        recorder().clear();
        script({ModalResult::Yes, ModalResult::Yes, ModalResult::No});
        f->btnZapisz->trigger();
        EXPECT_TRUE(f->SaveSucceeded);
        // The second save takes the index that was free before the failed one, so the failed
        // attempt didn't use it up.
        EXPECT_EQ(seen(QStringLiteral("SELECT IDX FROM FS WHERE ID = :F"), {f->DocumentId}).toInt(), before);
        EXPECT_EQ(issues(f->DocumentId), 1);
        EXPECT_EQ(cashReceipts(f->DocumentId), 1);
        closeWindows();
    }
    // Triggers are database objects and stay on the tables until dropped, so each of the five is
    // removed here.
    for (const Case& k : cases)
        exec(*c, QStringLiteral("DROP TRIGGER TEST_SAVE_ODMOWA ON %1").arg(QLatin1String(k.table)));
}

// ---------------------------------------------------------------- two workstations

TEST_F(InvoiceSaving, TwoWorkstationsSavingAtOnceGetConsecutiveNumbers)
{
    TDokumentFSForm* f = newInvoice(transfer, {{goods, QStringLiteral("1")}});
    // The server process id of the window's connection lets the other thread find out whether this
    // very connection is waiting for a lock.
    const int pid = f->Connection()->backendPid();
    // The other workstation holds the series while this one saves; this one
    // waits and then takes the next number.
    std::promise<void> locked;
    auto b = std::async(std::launch::async, [&] {
        // Two connections are opened: t holds the open transaction with the number, while probe is
        // free to watch for the waiting window.
        auto probe = kel::test::openCompany();
        auto t = kel::test::openCompany();
        t->exec(QStringLiteral("BEGIN"));
        TNumberingRequest r;
        r.NumberingTable = QStringLiteral("FS");
        r.Date = QDateTime::currentDateTime();
        const TAssignedNumber n = NextDocumentNumber(*t, r);
        // The number is used by a real row. Once it is committed, the waiting save finds this
        // index taken and has to go one higher.
        kel::test::exec(*t, QStringLiteral("INSERT INTO FS (DATA, B_FS, IDX, NR) VALUES (LOCALTIMESTAMP, true, :I, :N)"),
                        {n.Idx, n.Number});
        // Signalled after the number is taken and its row written. If the main thread started
        // earlier, its save might come first and would have nothing to wait for.
        locked.set_value();
        // The commit comes after the check for the wait, so the save is caught while it is
        // blocked. Without this order the lock could be gone before the save reached it, and the
        // test would prove nothing about waiting.
        const bool waited = kel::test::waitsOnLock(*probe, pid);
        t->exec(QStringLiteral("COMMIT"));
        return std::make_pair(n.Idx, waited);
    });
    locked.get_future().wait();
    script({ModalResult::No, ModalResult::No});
    // This call blocks the main thread inside the save until the other thread commits, which is
    // why the other workstation has to run on a thread of its own.
    f->btnZapisz->trigger();
    // get() waits for the thread to finish and passes on an exception thrown in it. If the other
    // workstation took 7, the save here must get 8.
    const auto [first, waited] = b.get();
    EXPECT_TRUE(waited) << "the save must wait for the other workstation's number";
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(seen(QStringLiteral("SELECT IDX FROM FS WHERE ID = :F"), {f->DocumentId}).toInt(), first + 1);
}

namespace {

// Answers like the recorder, and while the cash question is on screen lets
// another workstation number an invoice, as a user at the next desk would.
class TNumberingMeanwhile : public kel::ui::MessageSink {
public:
    // Not owned, and used without a check, so it must be set before the sink is installed.
    kel::ui::MessageSink* inner = nullptr;
    std::function<void()> meanwhile;
    kel::ui::DialogAnswer show(const kel::ui::DialogRequest& request) override
    {
        // The other workstation's work runs to its end before the answer is given, so it happens
        // while the save is still held up at this question.
        if (request.text == CashQuestion && meanwhile)
            meanwhile();
        return inner->show(request);
    }
    QWidget* showNonModal(const kel::ui::DialogRequest& request) override { return inner->showNonModal(request); }
};

} // namespace

TEST_F(InvoiceSaving, AnotherWorkstationNumbersWhileTheFirstWaitsAtTheCashQuestion)
{
    TDokumentFSForm* f = newInvoice(cash, {{goods, QStringLiteral("1")}});
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 2);
    bool numbered = false;
    int otherIdx = 0;
    TNumberingMeanwhile sink;
    sink.inner = &recorder();
    sink.meanwhile = [&] {
        auto t = kel::test::openCompany();
        t->exec(QStringLiteral("BEGIN"));
        TNumberingRequest r;
        r.NumberingTable = QStringLiteral("FS");
        r.Date = QDateTime::currentDateTime();
        // A failed numbering is caught here and leaves numbered false, to be reported by the check
        // below. Let through, the exception would pass into the window's save and be mistaken for
        // an error of that save.
        try {
            const TAssignedNumber n = NextDocumentNumber(*t, r);
            kel::test::exec(*t, QStringLiteral("INSERT INTO FS (DATA, B_FS, IDX, NR) VALUES (LOCALTIMESTAMP, true, :I, :N)"),
                            {n.Idx, n.Number});
            t->exec(QStringLiteral("COMMIT"));
            otherIdx = n.Idx;
            // Set after the COMMIT, so a true value means that the other invoice is really in the
            // database and not just numbered.
            numbered = true;
        } catch (const std::exception&) {
            t->exec(QStringLiteral("ROLLBACK"));
        }
    };
    // The sink is a local object, so the previous one is kept and put back straight after the
    // save, before any assertion can end the test.
    kel::ui::MessageSink* previous = kel::ui::setMessageSink(&sink);
    script({ModalResult::Yes, ModalResult::Yes, ModalResult::No});
    f->btnZapisz->trigger();
    kel::ui::setMessageSink(previous);
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 30);
    EXPECT_TRUE(numbered) << "the question must not hold the numbering lock";
    ASSERT_TRUE(f->SaveSucceeded);
    // The other invoice got its number while this one was at the question, so this one must come
    // after it: with 7 taken there, 8 here. A number reserved before the question would break that
    // order.
    EXPECT_EQ(seen(QStringLiteral("SELECT IDX FROM FS WHERE ID = :F"), {f->DocumentId}).toInt(), otherIdx + 1);
    EXPECT_EQ(cashReceipts(f->DocumentId), 1);
}

TEST_F(InvoiceSaving, ANewReceiptAsksAboutItsPrintoutsAfterTheCommitAndOffersAnInvoice)
{
    TDokumentFSForm* r = open(0, {}, dwtParagon);
    ASSERT_NE(r, nullptr);
    setHeader(r, {{QStringLiteral("X_FIRMA"), customer}, {QStringLiteral("X_FORMAPLATNOSCI"), cash}});
    exec(*r->Connection(), QStringLiteral("UPDATE FS SET TERMINPLATNOSCI = DATA::date WHERE ID = :F"), {r->DocumentId});
    kel::test::MasterData onWindow(*r->Connection());
    kel::test::MasterData::InvoiceLine l;
    l.goods = goods;
    // The receipt's line is entered with a gross price, unlike the invoice lines of newInvoice. At
    // 23% VAT 12.30 gross is 10.00 net.
    l.grossPrice = QStringLiteral("12.30");
    l.warehouse = w;
    l.vat = md->vat23();
    onWindow.invoiceLine(r->DocumentId, l);
    r->MarkLinesChanged();
    r->RefreshLines();
    r->RefreshHeader();
    r->SetModified(true);
    // No fiscal printer here: the receipt is offered for printing as a
    // document; its cash receipt is offered too, then an invoice for it.
    script({ModalResult::Yes, ModalResult::Yes, ModalResult::No, ModalResult::No, ModalResult::No});
    r->btnZapisz->trigger();
    ASSERT_TRUE(r->SaveSucceeded);
    EXPECT_EQ(texts(), (QStringList{IssueQuestion, CashQuestion, QStringLiteral("Czy chcesz wydrukować paragon?"),
                                    QStringLiteral("Czy wydrukować kwit kasowy do paragonu?"),
                                    QStringLiteral("Czy chcesz wystawić fakturę do paragonu?")}));
    // Everything was committed before the first printing question.
    EXPECT_EQ(issues(r->DocumentId), 1);
    EXPECT_EQ(cashReceipts(r->DocumentId), 1);
    // The receipt has to get an index in IDXPAR, a column separate from the IDX that the invoice
    // tests look at.
    EXPECT_GT(seen(QStringLiteral("SELECT IDXPAR FROM FS WHERE ID = :F"), {r->DocumentId}).toInt(), 0);
}

TEST_F(InvoiceSaving, LeasableGoodsOfferALeaseAndItsHandOverCommittedWithTheInvoice)
{
    const QString createLease = QStringLiteral("Faktura zawiera pozycje wymagające wydania opakowań/towarów do "
                                               "dzierżawy.\r\na kontrahent nie ma jeszcze założonej dzierżawy\r\n\r\n"
                                               "Czy chcesz założyć dzierżawę dla kontrahenta?");
    const QString handOver = QStringLiteral("Faktura zawiera pozycje wymagające wydania opakowań/towarów do "
                                            "dzierżawy.\r\nCzy wydać towar/opakowania do dzierżawy?");
    const int pallet = Goods(QStringLiteral("Paleta"), QStringLiteral("PAL"));
    Receipt(w, QStringLiteral("2020-01-01 10:00"), pallet, QStringLiteral("100"), QStringLiteral("1.00"));
    // Ties 3 pallets to each piece of the goods. The invoice sells 2 pieces, so the hand-over must
    // contain 2 times 3, that is 6 pallets.
    exec(*c, QStringLiteral("INSERT INTO TOWAR_X_TOWARDZ (X_TOWAR, X_TOWARDZ, ILOSCDODZ, CENANETTO) "
                            "VALUES (:T, :D, 3, 0.50)"),
         {goods, pallet});

    TDokumentFSForm* f = newInvoice(transfer, {{goods, QStringLiteral("2")}});
    // The ordinary issue is declined and the lease and its hand-over accepted, which shows that
    // the pallets go out even though the sold goods don't.
    script({ModalResult::No, ModalResult::Yes, ModalResult::Yes, ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(texts(), (QStringList{IssueQuestion, createLease, handOver, PrintQuestion}));
    EXPECT_EQ(recorder().messages()[1].request.width, 500);
    ASSERT_GT(f->DeliveryProofId(), 0);
    EXPECT_TRUE(f->DeliveryProofWanted());
    // The lease, its issue and the hand-over are committed with the invoice.
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM DZ WHERE X_FIRMA = :F"), {customer}).toInt(), 1);
    // The hand-over's own issue is reached through DD, and the sum of lines is limited to the
    // pallet, so other goods on it wouldn't disturb the result.
    EXPECT_EQ(seen(QStringLiteral("SELECT string_agg(TRIM_SCALE(L.ILOSC)::text, ',') FROM WZ_X_TOWAR L "
                                  "JOIN DD D ON D.X_WZ = L.X_WZ WHERE D.ID = :D AND L.X_TOWAR = :P"),
                   {f->DeliveryProofId(), pallet})
                  .toString(),
              QStringLiteral("6"));

    // The customer has his lease now: only the hand-over is asked.
    recorder().clear();
    TDokumentFSForm* g = newInvoice(transfer, {{goods, QStringLiteral("1")}});
    script({ModalResult::No, ModalResult::No, ModalResult::No});
    g->btnZapisz->trigger();
    ASSERT_TRUE(g->SaveSucceeded);
    EXPECT_EQ(texts(), (QStringList{IssueQuestion, handOver, PrintQuestion}));
    // The hand-over was declined this time, so no delivery proof may exist for this invoice,
    // although the customer has a lease.
    EXPECT_EQ(g->DeliveryProofId(), 0);
}

// Interest notes: which late payments a new note offers, the interest by
// the statutory rate table, the note's text table, the note with its rows
// and its receivable written in one transaction (or nothing at all), the
// simulation with the open receivables, two workstations charging one
// payment, an issued note shown again, the note of one payment and the
// rate table window.
#include "tests/documents/receivables/ReceivablesFixture.h"

#include "documents/receivables/InterestNoteForms.h"
#include "documents/receivables/InterestNotes.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/MirtPrintDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QDateEdit>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <memory>

using kel::Decimal;
using kel::interest::TNoteRow;
using kel::test::recorder;
using kel::ui::DialogKind;

namespace {

// Dereferences the parse result without testing it, so Text has to be a well-formed number with a
// decimal point, such as "1000.00".
Decimal dec(const char* Text)
{
    return *Decimal::parse(QString::fromLatin1(Text));
}

// Gives every test the same two statutory rates, 10 % from 2020-01-01 and 12 % from 2025-03-01, on
// top of the customer and database of the base fixture. The expected amounts in the tests are
// worked out from these two rates, so a change here changes them too.
class InterestNote : public kel::test::ReceivablesTest {
protected:
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        // A skip in the base SetUp only returns from that function. Without this test the rate
        // table would still be written for a test that does not run.
        if (IsSkipped())
            return;
        // Whatever rates the database already holds are removed first, otherwise a period between
        // the two dates below would split the interest differently.
        exec(QStringLiteral("DELETE FROM ODSETKI"));
        rate("2020-01-01", "10.00");
        rate("2025-03-01", "12.00");
    }
    // The window goes first, while the database it works on is still there. The trigger is dropped
    // before the function it calls, because PostgreSQL refuses to drop a function a trigger
    // depends on, and the link rows go before the notes and settlements they name. IF EXISTS
    // covers the tests that never made the trigger.
    void TearDown() override
    {
        if (m_window)
            delete m_window.data();
        // The tests of this program share one database: each leaves it
        // without the notes, settlements and items it made.
        if (!IsSkipped())
            exec(QStringLiteral("DROP TRIGGER IF EXISTS TEST_REFUSE_NOTE ON NALEZNOSC; "
                                "DROP FUNCTION IF EXISTS TEST_REFUSE_NOTE(); DELETE FROM NOTAZROZLICZEN; DELETE FROM NOTA; "
                                "DELETE FROM ROZLICZENIENALEZNOSCI; DELETE FROM ROZLICZENIEZOBOWIAZANIA; "
                                "DELETE FROM NALEZNOSC; DELETE FROM ZOBOWIAZANIE; DELETE FROM FIRMA_X_GRUPAFIRM; "
                                "DELETE FROM GRUPAFIRM"));
        // Comes last because the deletions above still need what the base fixture set up.
        ReceivablesTest::TearDown();
    }

    void rate(const char* From, const char* Rate)
    {
        // Date and rate travel as text and are cast by the server, so "12.00" reaches the numeric
        // column without passing through a binary floating point value.
        value(QStringLiteral("INSERT INTO ODSETKI (DATA, STAWKA) VALUES (CAST(:D AS date), CAST(:S AS numeric))"),
              {QString::fromLatin1(From), QString::fromLatin1(Rate)});
    }
    // A receivable of the customer due on Due, Open of Full still to pay.
    int receivable(const char* Document, const char* Full, const char* Due, const char* Open = "0", int Customer = 0)
    {
        // KWOTA takes the open part and NALEZNOSC the full amount. The default Open of "0" makes a
        // receivable already paid in full, which is what the tests with payments want. The
        // document date is set 14 days before Due, and Customer 0 means the customer of the
        // fixture.
        return value(QStringLiteral("INSERT INTO NALEZNOSC (DATA, TERMINPLATNOSCI, DOKUMENT, KWOTA, NALEZNOSC, X_FIRMA, "
                                    "X_WALUTA, TYPDOKUMENTU, X_DOKUMENT) VALUES (CAST(:T AS date) - 14, CAST(:T2 AS date), "
                                    ":D, CAST(:O AS numeric), CAST(:F AS numeric), :C, -1, 0, 0) RETURNING ID"),
                     {QString::fromLatin1(Due), QString::fromLatin1(Due), QString::fromUtf8(Document),
                      QString::fromLatin1(Open), QString::fromLatin1(Full), Customer ? Customer : customer})
            .toInt();
    }
    // A receivable due Days ago (before the server's today), all of it open.
    int overdue(const char* Document, const char* Amount, int Days)
    {
        // The due date is reckoned from the server's CURRENT_DATE, so the lateness is exactly Days
        // even when the clock of the test machine differs. The document date is fixed at 30 days
        // back, so Days above 30 would put the due date before the document itself. Amount is
        // bound twice, as the open and as the full sum.
        return value(QStringLiteral("INSERT INTO NALEZNOSC (DATA, TERMINPLATNOSCI, DOKUMENT, KWOTA, NALEZNOSC, X_FIRMA, "
                                    "X_WALUTA, TYPDOKUMENTU, X_DOKUMENT) VALUES (CURRENT_DATE - 30, CURRENT_DATE - CAST(:N AS integer), :D, "
                                    "CAST(:A AS numeric), CAST(:A2 AS numeric), :C, -1, 0, 0) RETURNING ID"),
                     {Days, QString::fromUtf8(Document), QString::fromLatin1(Amount), QString::fromLatin1(Amount), customer})
            .toInt();
    }
    // A payment of the receivable on Date by the document Paying.
    int payment(int Receivable, const char* Amount, const char* Date, const char* Paying = "KP 1/2025")
    {
        // Inserts the settlement row alone. The statement does not lower KWOTA of the receivable,
        // so a test has to give receivable() an Open that fits its payments.
        return value(QStringLiteral("INSERT INTO ROZLICZENIENALEZNOSCI (X_NALEZNOSC, KWOTA, DATAROZLICZENIA, DOKUMENT, "
                                    "TYPDOKUMENTU, X_DOKUMENT) VALUES (:N, CAST(:K AS numeric), CAST(:D AS date), :R, 7, 0) "
                                    "RETURNING ID"),
                     {Receivable, QString::fromLatin1(Amount), QString::fromLatin1(Date), QString::fromUtf8(Paying)})
            .toInt();
    }

    // The customer is set before the window is shown, and the events are run so that a test finds
    // it filled. The window has no parent and m_window keeps only the last one opened, so a test
    // that needs a second window must own that one itself.
    TEditNotaGrupowaForm* open(int Customer = 0)
    {
        auto* w = new TEditNotaGrupowaForm(nullptr);
        w->SetCustomer(Customer ? Customer : customer);
        m_window = w;
        w->show();
        kel::test::processEvents(20);
        return w;
    }
    // Keeps the order of the rows, so comparing the result with a list checks the order as well as
    // the content.
    static QList<int> ids(const TEditNotaGrupowaForm* w)
    {
        QList<int> out;
        for (const TNoteRow& r : w->Rows())
            out << r.Id;
        return out;
    }
    // Returns -1 when no row has the Id. Open receivables in a simulation carry the negated
    // receivable ID, so they are looked up as -ID.
    static int rowOf(const TEditNotaGrupowaForm* w, int Id)
    {
        for (int r = 0; r < w->Rows().size(); ++r)
            if (w->Rows().at(r).Id == Id)
                return r;
        return -1;
    }
    // Answers the print dialog with a PDF; false when no dialog came.
    void answerPrintWithPdf(bool* Shown)
    {
        // Has to be called before the click that prints: the modal dialog blocks inside click(),
        // and the answer runs from there. Shown must therefore outlive that click. A failed ASSERT
        // leaves only the lambda, so the caller checks its flag afterwards to learn whether the
        // dialog was reached.
        whenModal([Shown] {
            auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            *Shown = true;
            ASSERT_TRUE(d->findChild<QSpinBox*>(QStringLiteral("edtKopie")));
            d->SetMode(OutputMode::Pdf);
            d->btnOK->click();
        });
    }
    QString pdfText(const QString& File) const
    {
        // The "-layout" switch keeps the columns of the page in place and the final "-" sends the
        // text to standard output, which becomes the result.
        return kel::test::runTool(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-layout"), out.filePath(File), QStringLiteral("-")});
    }
    // Gives bare file names, which pdfText completes with the same output directory.
    QStringList pdfs() const { return QDir(out.path()).entryList({QStringLiteral("*.pdf")}); }
    // Counts the notes of the fixture's customer only; tests that must prove the whole table empty
    // query NOTA directly.
    int notes() { return count(QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE X_FIRMA = :F"), {customer}); }

    // Turns null by itself when the window is destroyed elsewhere, so TearDown cannot delete it
    // twice.
    QPointer<QWidget> m_window;
};

// Of three payments against one receivable due on 10 March, the one of 1 March is early and the
// one of 10 March is on time, since the due date itself is not late. Only the one of 15 March is
// offered, with 15 - 10 = 5 days.
TEST_F(InterestNote, OnlyLatePaymentsThatNoNoteChargesAreOffered)
{
    const int fv = receivable("FV 1/2025", "300", "2025-03-10");
    const int early = payment(fv, "100", "2025-03-01");
    const int onDueDate = payment(fv, "100", "2025-03-10");
    const int late = payment(fv, "100", "2025-03-15");
    const int other = receivable("FV 2/2025", "50", "2025-03-10");
    const int charged = payment(other, "50", "2025-03-20");
    // A note made by hand. Its amount plays no part here; it exists so that the link row below has
    // a note to point to.
    const int note = value(QStringLiteral("INSERT INTO NOTA (X_FIRMA, KWOTA, DATA) VALUES (:F, 1, '2025-04-01') RETURNING ID"),
                           {customer})
                         .toInt();
    // This link is what takes the payment off the list: it is 10 days late and belongs to the same
    // customer, so it would be offered otherwise.
    exec(QStringLiteral("INSERT INTO NOTAZROZLICZEN (X_ROZLICZENIENALEZNOSCI, X_NOTA) VALUES (%1, %2)").arg(charged).arg(note));
    // Another customer's late payment is not this customer's.
    const int stranger = md().customer({.name = QStringLiteral("Obcy"), .shortName = QStringLiteral("Obcy")});
    // 31 days late and charged by no note, so only the customer can keep it out of the list.
    payment(receivable("FV 9/2025", "70", "2025-03-10", "0", stranger), "70", "2025-04-10");

    auto* w = open();
    EXPECT_EQ(ids(w), QList<int>{late});
    // The two IDs are named to show which payments are meant; the exact list above already proves
    // them absent.
    Q_UNUSED(early);
    Q_UNUSED(onDueDate);
    ASSERT_EQ(w->Rows().size(), 1);
    const TNoteRow& r = w->Rows().first();
    EXPECT_TRUE(r.Checked);
    EXPECT_EQ(r.Days, 5);
    EXPECT_EQ(r.Lateness, QStringLiteral("5 dni"));
    EXPECT_EQ(r.PayingDocument, QStringLiteral("KP 1/2025"));
    EXPECT_EQ(w->lblKontrahent->text(), QStringLiteral("Żabka"));
    // The count is made by a separate function, and it has to agree with the rows the window
    // offers.
    EXPECT_EQ(kel::interest::ChargeableCount(main(), customer), 1);
    EXPECT_TRUE(recorder().messages().empty());
}

TEST_F(InterestNote, InterestRunsOverTheRatePeriodsToTheGrosz)
{
    // 9 days at 10 % to the new rate, then 10 days at 12 %:
    // 1000 * 9 * 10 / 36500 + 1000 * 10 * 12 / 36500 = 2.4658 + 3.2877.
    TNoteRow r;
    r.Amount = dec("1000.00");
    r.DueDate = QDate(2025, 2, 20);
    r.PaymentDate = QDate(2025, 3, 11);
    // The days are given by hand and match the dates: 9 from 20 February to 1 March and 10 more to
    // 11 March. The day a new rate starts ends the old period.
    r.Days = 19;
    // Ticking is what computes the interest. The sum is 5.7534, which rounds to 5.75.
    kel::interest::SetChecked(r, true);
    EXPECT_EQ(r.Interest, dec("5.75"));
    // Details holds one line for each rate period, each ended by CR LF, so two rates give two line
    // ends.
    EXPECT_EQ(r.Details.count(QStringLiteral("\r\n")), 2) << r.Details.toStdString();
    EXPECT_TRUE(r.Details.contains(QStringLiteral("10,00%")));
    EXPECT_TRUE(r.Details.contains(QStringLiteral("12,00%")));
    // Unticking clears both the interest and its explanation, so a row left out carries no stale
    // amount.
    kel::interest::SetChecked(r, false);
    EXPECT_TRUE(r.Interest.isZero());
    EXPECT_TRUE(r.Details.isEmpty());
}

// The rows are built by hand with their interest already filled in, so this checks the layout and
// the sum alone, without the rate table.
TEST_F(InterestNote, TheNoteTextIsItsTableAndALongDocumentMovesTheLaterColumns)
{
    const QString nb(QChar(0x00A0));
    const auto row = [](const char* Document, QDate Paid, QDate Due, const char* Amount, const char* Late,
                        const char* Interest, bool Checked = true) {
        TNoteRow r;
        r.Document = QString::fromUtf8(Document);
        r.PaymentDate = Paid;
        r.DueDate = Due;
        r.Amount = dec(Amount);
        r.Lateness = QString::fromLatin1(Late);
        r.Interest = dec(Interest);
        r.Checked = Checked;
        return r;
    };
    const QVector<TNoteRow> rows{
        row("FV 1/2025", {2025, 3, 15}, {2025, 3, 10}, "1234.50", "5 dni", "1.69"),
        row("Niezaznaczona", {2025, 3, 15}, {2025, 3, 10}, "10.00", "5 dni", "0.00", false),
        row("Należność ręczna 2025/03/0007", {2025, 4, 1}, {2025, 3, 1}, "80.00", "31 dni", "0.68"),
        row("KFS 2/2025", {2025, 5, 2}, {2025, 3, 1}, "12345.67", "62 dni", "1234.56"),
        // An amount wider than its nine places is never cut; it moves the
        // later columns.
        row("FV 4/2025", {2025, 6, 30}, {2025, 3, 10}, "12345678.90", "112 dni", "37903.00")};
    // Each line is its 79 blanks with every text inserted into them.
    // "~" stands for the no-break space that groups thousands.
    const auto line = [&nb](QString Content, int Length) {
        Content.replace(QLatin1Char('~'), nb);
        return Content + QString(Length - Content.size(), QLatin1Char(' ')) + QStringLiteral("\r\n");
    };
    // The header and the rule below it are both 79 characters wide. The payment date appears twice
    // in each line, under DATA and under ROZLICZONO, and the unticked row has no line at all.
    const QString expected =
        QStringLiteral("FAKTURA        |DATA      |TERMIN    |ROZLICZONO|KWOTA    |SPOZNIENIE|ODSETKI  \r\n") +
        QString(79, QLatin1Char('-')) + QStringLiteral("\r\n") +
        line(QStringLiteral("FV 1/2025      |2025-03-15|2025-03-10|2025-03-15| 1~234,50|5 dni     |     1,69"), 147) +
        line(QStringLiteral("Należność ręczna 2025/03/0007|2025-04-01|2025-03-01|2025-04-01|    80,00|31 dni    |     0,68"),
             168) +
        line(QStringLiteral("KFS 2/2025     |2025-05-02|2025-03-01|2025-05-02|12~345,67|62 dni    | 1~234,56"), 149) +
        line(QStringLiteral("FV 4/2025      |2025-06-30|2025-03-10|2025-06-30|12~345~678,90|112 dni   |37~903,00"), 153);
    EXPECT_EQ(kel::interest::NoteText(rows), expected);
    // 1.69 + 0.68 + 1234.56 + 37903.00 = 39139.93.
    EXPECT_EQ(kel::interest::NoteTotal(rows), dec("39139.93"));
}

// Three late payments are offered and the middle one is unticked, so the test can follow both
// halves: what is stored for the ticked ones and what stays available for the next note.
TEST_F(InterestNote, IssuingWritesTheTickedRowsAndTheReceivableAndLeavesTheRestForLater)
{
    const int fv1 = receivable("FV 1/2025", "1000", "2025-02-20");
    const int p1 = payment(fv1, "1000", "2025-03-11");
    const int fv2 = receivable("FV 2/2025", "200", "2025-03-01");
    const int p2 = payment(fv2, "200", "2025-03-06");
    const int fv3 = receivable("FV 3/2025", "500", "2025-03-01");
    const int p3 = payment(fv3, "500", "2025-03-21");

    auto* w = open();
    ASSERT_EQ(w->Rows().size(), 3);
    EXPECT_EQ(w->btnOK->text(), QStringLiteral("Wystaw notę odsetkową do zaznaczonych"));
    kel::test::grabToPng(w, QStringLiteral("NotaOdsetkowa"));
    EXPECT_TRUE(kel::test::untidyPlaces(w).isEmpty()) << kel::test::untidyPlaces(w).join('\n').toStdString();
    // The row is found by its payment ID, not by a fixed position, so the test does not depend on
    // how the window sorts.
    w->SetChecked(rowOf(w, p2), false);
    // Interest of the ticked rows: 5.75 and 500 * 20 * 12 / 36500 = 3.29.
    const Decimal total = dec("9.04");
    EXPECT_EQ(w->InterestFooter(), QStringLiteral("9,04"));
    // The date and the text are taken before the click, so the stored note is compared with what
    // the window held when it was issued.
    const QDate date = w->edtData->date();
    const QString table = kel::interest::NoteText(w->Rows());

    bool printed = false;
    answerPrintWithPdf(&printed);
    w->btnOK->click();
    EXPECT_TRUE(printed);
    EXPECT_EQ(w->ModalResult(), mrOk);
    // NoteId stays 0 until a note has been written, so a positive value is needed before the
    // queries below mean anything.
    ASSERT_GT(w->NoteId(), 0);
    const int note = w->NoteId();

    EXPECT_EQ(value(QStringLiteral("SELECT KWOTA FROM NOTA WHERE ID = :I"), {note}).toString(), QStringLiteral("9.04"));
    // The stored description has to equal the text table character by character, including blanks
    // and line ends.
    EXPECT_EQ(value(QStringLiteral("SELECT OPIS FROM NOTA WHERE ID = :I"), {note}).toString(), table);
    EXPECT_TRUE(value(QStringLiteral("SELECT USTAWOWO FROM NOTA WHERE ID = :I"), {note}).toBool());
    // Joins payment, interest and days of each link row in a fixed order, so one comparison also
    // proves there is no third row for the unticked payment. The 20 days of the last one run from
    // 1 to 21 March, wholly at 12 %.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(X_ROZLICZENIENALEZNOSCI || ':' || ODSETKI || ':' || DNI, ',' "
                                  "ORDER BY X_ROZLICZENIENALEZNOSCI) FROM NOTAZROZLICZEN WHERE X_NOTA = :I"),
                   {note}),
              QStringLiteral("%1:5.75:19,%2:3.29:20").arg(p1).arg(p3));
    EXPECT_TRUE(text(QStringLiteral("SELECT OPIS FROM NOTAZROZLICZEN WHERE X_ROZLICZENIENALEZNOSCI = :I"), {p1})
                    .contains(QStringLiteral("12,00%")));
    // The note is owed by the customer, due two weeks after it.
    EXPECT_EQ(text(QStringLiteral("SELECT DOKUMENT || '|' || KWOTA || '|' || NALEZNOSC || '|' || X_FIRMA || '|' || "
                                  "TERMINPLATNOSCI || '|' || CAST(DATA AS date) FROM NALEZNOSC "
                                  "WHERE TYPDOKUMENTU = 16 AND X_DOKUMENT = :I"),
                   {note}),
              QStringLiteral("Nota odsetkowa|9.04|9.04|%1|%2|%3")
                  .arg(customer)
                  .arg(date.addDays(14).toString(Qt::ISODate), date.toString(Qt::ISODate)));
    EXPECT_EQ(total, kel::interest::NoteTotal(w->Rows()));
    ASSERT_EQ(pdfs().size(), 1);
    EXPECT_TRUE(pdfText(pdfs().first()).contains(QStringLiteral("FV 3/2025")));

    // The unticked payment waits for a later note; the charged ones are gone.
    auto* later = new TEditNotaGrupowaForm(nullptr);
    // m_window still holds the first window, so this second one needs its own owner; it is then
    // released even if an expectation fails.
    std::unique_ptr<TEditNotaGrupowaForm> own(later);
    later->SetCustomer(customer);
    later->show();
    kel::test::processEvents(20);
    EXPECT_EQ(ids(later), QList<int>{p2});
}

// Rows arrive ticked, so OK is enabled from the start. With all of them unticked there is nothing
// to issue and the footer shows zero.
TEST_F(InterestNote, OkWaitsForATickedRow)
{
    payment(receivable("FV 1/2025", "100", "2025-03-01"), "100", "2025-03-05");
    auto* w = open();
    EXPECT_TRUE(w->btnOK->isEnabled());
    w->btnOdznacz->click();
    EXPECT_FALSE(w->btnOK->isEnabled());
    EXPECT_EQ(w->InterestFooter(), QStringLiteral("0,00"));
    w->btnZaznacz->click();
    EXPECT_TRUE(w->btnOK->isEnabled());
}

// The database is made to refuse the receivable of the note, to show that the note, its link rows
// and its receivable stand or fall together.
TEST_F(InterestNote, AFailureAtTheReceivableLeavesNothingAndPrintsNothing)
{
    payment(receivable("FV 1/2025", "100", "2025-03-01"), "100", "2025-03-05");
    // Only type 16 is refused; other receivables still pass, because the function returns NEW for
    // them.
    exec(QStringLiteral("CREATE FUNCTION TEST_REFUSE_NOTE() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "IF NEW.TYPDOKUMENTU = 16 THEN RAISE EXCEPTION 'należność noty odrzucona'; END IF; "
                        "RETURN NEW; END; $$"));
    exec(QStringLiteral("CREATE TRIGGER TEST_REFUSE_NOTE BEFORE INSERT ON NALEZNOSC FOR EACH ROW "
                        "EXECUTE FUNCTION TEST_REFUSE_NOTE()"));
    auto* w = open();
    w->btnOK->click();
    kel::test::processEvents(20);
    // The window stays open with its rows after a failure, and the server's own text reaches the
    // user in a single error message.
    EXPECT_EQ(w->ModalResult(), mrNone);
    EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("należność noty odrzucona")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOTA")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOTAZROZLICZEN")), 0);
    // No answer to a print dialog was prepared, and no PDF may appear for a note that was rolled
    // back.
    EXPECT_TRUE(pdfs().isEmpty());
    EXPECT_EQ(w->NoteId(), 0);
}

// One receivable is 30 days overdue and unpaid, another was paid late. The unpaid one joins the
// list only once the box is checked.
TEST_F(InterestNote, TheSimulationChargesOpenReceivablesToTodayPrintsAndStoresNothing)
{
    const int open30 = overdue("FV 7/2026", "1000", 30);
    payment(receivable("FV 1/2025", "100", "2025-03-01"), "100", "2025-03-05");
    auto* w = open();
    ASSERT_EQ(w->Rows().size(), 1);
    w->chkNierozliczone->setChecked(true);
    kel::test::processEvents(10);
    EXPECT_EQ(w->btnOK->text(), QStringLiteral("Symuluj notę odsetkową dla zaznaczonych"));
    // An open receivable has no payment ID, so its row carries the receivable's ID with a minus
    // sign and cannot be mistaken for a payment.
    const int r = rowOf(w, -open30);
    ASSERT_GE(r, 0);
    EXPECT_EQ(w->Rows().size(), 2);
    EXPECT_EQ(w->Rows().at(r).Days, 30);
    // The interest runs to the server's today, which stands in the place of a payment date.
    EXPECT_EQ(w->Rows().at(r).PaymentDate, ServerDate(*DM));
    EXPECT_FALSE(w->Rows().at(r).Interest.isZero());

    bool printed = false;
    answerPrintWithPdf(&printed);
    w->btnOK->click();
    EXPECT_TRUE(printed);
    EXPECT_EQ(w->ModalResult(), mrOk);
    ASSERT_EQ(pdfs().size(), 1);
    EXPECT_TRUE(pdfText(pdfs().first()).contains(QStringLiteral("FV 7/2026")));
    // Neither this connection nor another sees anything of it.
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, false));
    // Both connections are needed: the first would see its own rows even if they were not
    // committed, while the other sees only what was committed.
    for (kel::db::Connection* c : {&main(), other.get()}) {
        EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM NOTA")).toInt(), 0);
        EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM NOTAZROZLICZEN")).toInt(), 0);
        EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM NALEZNOSC WHERE TYPDOKUMENTU = 16")).toInt(), 0);
    }
    EXPECT_EQ(w->NoteId(), 0);
}

// Both windows are filled while the payment is still free, so the second holds a list that is out
// of date by the time its OK is clicked.
TEST_F(InterestNote, TwoWorkstationsNeverChargeOnePaymentTwice)
{
    const int p = payment(receivable("FV 1/2025", "100", "2025-03-01"), "100", "2025-03-05");
    auto* first = open();
    std::unique_ptr<TEditNotaGrupowaForm> second(new TEditNotaGrupowaForm(nullptr));
    second->SetCustomer(customer);
    second->show();
    kel::test::processEvents(20);
    ASSERT_EQ(ids(second.get()), QList<int>{p});

    bool printed = false;
    answerPrintWithPdf(&printed);
    first->btnOK->click();
    ASSERT_GT(first->NoteId(), 0);

    // The second read its candidates before the first note existed.
    recorder().clear();
    // The payment must be checked again at the moment of writing, since the list on screen still
    // offers it. The refusal comes before printing, so no dialog answer is prepared.
    second->btnOK->click();
    EXPECT_EQ(second->ModalResult(), mrNone);
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(recorder().last().text(), kel::interest::AlreadyChargedMessage());
    // One note, one link row and one receivable: the refused attempt left no part of itself
    // behind.
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOTAZROZLICZEN WHERE X_ROZLICZENIENALEZNOSCI = :P"), {p}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NALEZNOSC WHERE TYPDOKUMENTU = 16")), 1);
}

TEST_F(InterestNote, ANoteBeingWrittenElsewhereForTheCustomerMakesTheOtherWaitThenRefuses)
{
    payment(receivable("FV 1/2025", "100", "2025-03-01"), "100", "2025-03-05");
    // The wait for the other workstation is shortened to 300 ms. Both sides run in one thread
    // here, so the other transaction cannot finish while the click waits, and only the timeout
    // ends the wait.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 300);
    auto* w = open();
    // Another workstation is writing a note of this customer and has not
    // committed yet.
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, false));
    {
        kel::db::TransactionGuard guard(*other);
        // Read on the other connection and inside its transaction, the way a second workstation
        // would do it.
        QVector<TNoteRow> rows = kel::interest::LoadCandidates(*other, customer, false);
        ASSERT_EQ(rows.size(), 1);
        // Ticked here by hand, which also fills in the interest that WriteNote is to store.
        kel::interest::SetChecked(rows[0], true);
        kel::interest::WriteNote(*other, customer, QDate(2025, 4, 1), rows);

        w->btnOK->click();
        EXPECT_EQ(w->ModalResult(), mrNone);
        ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
        EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("innym stanowisku"))) << recorder().last().text().toStdString();
        // The commit comes only after the click was refused, so the single note counted below is
        // the one of the other workstation.
        guard.commit();
    }
    // The setting outlives the window, so the longer timeout is put back for the tests that
    // follow.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 5000);
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOTAZROZLICZEN")), 1);
    EXPECT_TRUE(pdfs().isEmpty());
}

// Issues a note of two payments first, then opens it again through the launcher by its ID.
TEST_F(InterestNote, AnIssuedNoteOpensWithItsRowsAndOnlyPrints)
{
    const int p1 = payment(receivable("FV 1/2025", "1000", "2025-02-20"), "1000", "2025-03-11");
    const int p2 = payment(receivable("FV 2/2025", "200", "2025-03-01"), "200", "2025-03-06");
    Q_UNUSED(p2);
    auto* w = open();
    bool printed = false;
    answerPrintWithPdf(&printed);
    w->btnOK->click();
    const int note = w->NoteId();
    ASSERT_GT(note, 0);
    const int receivableId =
        value(QStringLiteral("SELECT ID FROM NALEZNOSC WHERE TYPDOKUMENTU = 16 AND X_DOKUMENT = :N"), {note}).toInt();
    ASSERT_GT(receivableId, 0);

    bool seen = false;
    // The lambda captures locals by reference. That holds because it runs inside RunFormLauncher
    // below, while this function is still active.
    whenModal([&] {
        auto* shown = qobject_cast<TEditNotaGrupowaForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(shown);
        seen = true;
        EXPECT_TRUE(shown->ShowsIssuedNote());
        EXPECT_EQ(shown->Rows().size(), 2);
        EXPECT_EQ(shown->Rows().first().Id, p1);
        // An issued note words the lateness differently from a candidate row, which would read "19
        // dni".
        EXPECT_EQ(shown->Rows().first().Lateness, QStringLiteral("spóźnione 19 dni"));
        EXPECT_EQ(shown->Rows().first().Interest, dec("5.75"));
        EXPECT_FALSE(shown->btnZaznacz->isVisible());
        EXPECT_FALSE(shown->btnOdznacz->isVisible());
        EXPECT_EQ(shown->btnOK->text(), QStringLiteral("Drukuj notę odsetkową"));
        EXPECT_EQ(shown->lblLista->text(), QStringLiteral("Lista należności do których została wystawiona nota"));
        // A tick does not change an issued note.
        shown->SetChecked(0, false);
        EXPECT_TRUE(shown->Rows().first().Checked);
        // Ends the modal loop; without it the launcher would not return.
        shown->btnCancel->click();
    });
    TLaunchArgs args;
    args.Modal = true;
    // This launcher takes the ID of a note, while ShowEditNotaGrupowaForm takes the ID of a
    // customer.
    args.Id = note;
    EXPECT_TRUE(RunFormLauncher(QStringLiteral("ShowEditNotaOdsetkowaForm"), args));
    // Guards against the case where no window opened and none of the checks in the lambda ran.
    EXPECT_TRUE(seen);
    EXPECT_EQ(notes(), 1);
}

TEST_F(InterestNote, TheNoteOfOnePaymentIsShownRecomputedAndPrintedButNeverChanged)
{
    const int fv = receivable("FV 5/2025", "1000", "2025-02-20");
    // The note names its receivable directly and has no link rows, and the same launcher shows it
    // in a TEditNotaOdsetkowaForm. The amount fits its own rate: 1000 * 19 * 8 / 36500 = 4.164,
    // stored as 4.16.
    const int note = value(QStringLiteral("INSERT INTO NOTA (X_NALEZNOSC, X_FIRMA, KWOTA, DATA, DNI, STAWKA, USTAWOWO, "
                                          "ODSETKI, DOKUMENT, OPIS) VALUES (:N, :F, 4.16, '2025-03-11', 19, 8, FALSE, "
                                          "4.16, 'Odsetki od FV 5/2025', 'Spóźniona zapłata FV 5/2025') RETURNING ID"),
                           {fv, customer})
                         .toInt();
    bool seen = false;
    whenModal([&] {
        auto* w = qobject_cast<TEditNotaOdsetkowaForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        seen = true;
        EXPECT_EQ(w->btnOK->text(), QStringLiteral("Drukuj"));
        EXPECT_EQ(w->btnCancel->text(), QStringLiteral("Zamknij"));
        EXPECT_EQ(w->lblNaleznosc->text(), QStringLiteral("FV 5/2025"));
        EXPECT_EQ(w->lblDni->text(), QStringLiteral("19"));
        EXPECT_EQ(w->lblOdsetki->text(), QStringLiteral("4,16"));
        EXPECT_FALSE(w->chkUstawowe->isChecked());
        EXPECT_TRUE(w->edtStawka->isEnabled());
        kel::test::grabToPng(w, QStringLiteral("NotaOdsetkowaJednejWplaty"));
        // 1000 * 19 * 12 / 36500 = 6.246...
        w->edtStawka->setText(QStringLiteral("12"));
        // Called directly, so the check does not depend on which signals setText gives.
        w->Recompute();
        EXPECT_EQ(w->lblOdsetki->text(), QStringLiteral("6,25"));
        // The statutory rates take over and the typed 12 is ignored: the 19 days cross 1 March,
        // which gives 5.75 as for the same dates elsewhere. The rate field is locked meanwhile.
        w->chkUstawowe->setChecked(true);
        EXPECT_FALSE(w->edtStawka->isEnabled());
        EXPECT_EQ(w->lblOdsetki->text(), QStringLiteral("5,75"));
        // Prepared from inside the first answer, because the print dialog opens on top of the note
        // window that is already modal.
        whenModal([] {
            auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->ReportFileName(), QStringLiteral("RaportNota.fr3"));
            d->SetMode(OutputMode::Pdf);
            d->btnOK->click();
        });
        w->btnOK->click();
        kel::test::processEvents(20);
        // Printing does not close this window, so the test has to close it to let the launcher
        // return.
        EXPECT_TRUE(w->isVisible());
        w->btnCancel->click();
    });
    TLaunchArgs args;
    args.Modal = true;
    args.Id = note;
    RunFormLauncher(QStringLiteral("ShowEditNotaOdsetkowaForm"), args);
    EXPECT_TRUE(seen);
    // The recomputed 6.25 and 5.75 were for the screen only; amount, rate and the statutory flag
    // are still as inserted.
    EXPECT_EQ(text(QStringLiteral("SELECT ODSETKI || '|' || STAWKA || '|' || USTAWOWO FROM NOTA WHERE ID = :I"), {note}),
              QStringLiteral("4.16|8.00|false"));
    ASSERT_EQ(pdfs().size(), 1);
    const QString pdf = pdfText(pdfs().first());
    EXPECT_TRUE(pdf.contains(QStringLiteral("Spóźniona zapłata FV 5/2025"))) << pdf.toStdString();
    // The print shows the stored interest, although the window displayed 5,75 when it was started.
    EXPECT_TRUE(pdf.contains(QStringLiteral("4,16")));
}

// The window is a local object, so it is gone before TearDown runs and does not use m_window.
TEST_F(InterestNote, TheRateTableWritesEachRowAtOnceAndLeavesEnterAndEscToTheGrid)
{
    exec(QStringLiteral("DELETE FROM ODSETKI"));
    rate("2024-01-01", "11.25");
    TListOdsetkiForm w(nullptr);
    w.show();
    kel::test::processEvents(20);
    ASSERT_EQ(w.Model()->rowCount(), 1);

    // "Dodaj": a row written once it has its date and its rate.
    w.AddRow();
    kel::test::processEvents(10);
    const int row = w.Model()->rowCount() - 1;
    w.Model()->setData(w.Model()->index(row, TListOdsetkiForm::colData), QDate(2025, 7, 1), Qt::EditRole);
    // With only a date the new row is not in the database yet: the count is still the one old
    // rate.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ODSETKI")), 1);
    w.Model()->setData(w.Model()->index(row, TListOdsetkiForm::colStawka), QStringLiteral("13,5"), Qt::EditRole);
    // The comma is accepted as typed, and the column gives the rate back with two decimal places.
    EXPECT_EQ(text(QStringLiteral("SELECT STAWKA FROM ODSETKI WHERE DATA = '2025-07-01'")), QStringLiteral("13.50"));
    // An edit of an existing row is written as it is made.
    w.Model()->setData(w.Model()->index(0, TListOdsetkiForm::colStawka), QStringLiteral("11,75"), Qt::EditRole);
    EXPECT_EQ(text(QStringLiteral("SELECT STAWKA FROM ODSETKI WHERE DATA = '2024-01-01'")), QStringLiteral("11.75"));
    // A rate that is no number changes nothing and says so.
    EXPECT_FALSE(w.Model()->setData(w.Model()->index(0, TListOdsetkiForm::colStawka), QStringLiteral("dużo"), Qt::EditRole));
    // The refused text leaves exactly one error, and the rate written just before is still stored.
    EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(text(QStringLiteral("SELECT STAWKA FROM ODSETKI WHERE DATA = '2024-01-01'")), QStringLiteral("11.75"));

    // Enter edits the cell, Esc ends the edit: the window stays.
    const auto editor = [&w]() -> QWidget* {
        // Qt places a cell editor as a child of the viewport and deletes a closed one later, so a
        // hidden editor may still be found there. The visibility test leaves such leftovers out.
        for (QWidget* e : w.Grid->viewport()->findChildren<QWidget*>())
            if (e->isVisible() && (qobject_cast<QLineEdit*>(e) || qobject_cast<QAbstractSpinBox*>(e)))
                return e;
        return nullptr;
    };
    w.Grid->setCurrentIndex(w.Model()->index(0, TListOdsetkiForm::colStawka));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.Grid, &enter);
    kel::test::processEvents(10);
    QWidget* open = editor();
    ASSERT_TRUE(open);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(open, &esc);
    kel::test::processEvents(10);
    EXPECT_FALSE(editor());
    // No editor is open now, so this Esc reaches the grid itself, and the window still must not
    // close.
    QApplication::sendEvent(w.Grid, &esc);
    kel::test::processEvents(10);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Model()->rowCount(), 2);
    // Esc on a new row not written yet drops it.
    w.AddRow();
    kel::test::processEvents(10);
    // Adding a row may open an editor at once. The first Esc then ends only that edit, and the row
    // is still there as the third.
    if (QWidget* e = editor())
        QApplication::sendEvent(e, &esc);
    kel::test::processEvents(10);
    ASSERT_EQ(w.Model()->rowCount(), 3);
    w.Grid->setCurrentIndex(w.Model()->index(2, 0));
    // With the new row current and no editor open, Esc removes the row; the two written rates
    // remain.
    QApplication::sendEvent(w.Grid, &esc);
    EXPECT_EQ(w.Model()->rowCount(), 2);
    EXPECT_TRUE(w.isVisible());

    // "Usuń" asks; No keeps the rate, Yes deletes it.
    w.Grid->setCurrentIndex(w.Model()->index(0, 0));
    // The answer is set before DeleteRow because the question is answered during that call. The
    // current row is the same after No, so the second call asks about the same rate.
    recorder().answer(kel::ui::ModalResult::No);
    w.DeleteRow();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy usunąć wybraną stawkę odsetek?"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ODSETKI")), 2);
    recorder().answer(kel::ui::ModalResult::Yes);
    w.DeleteRow();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ODSETKI")), 1);
    EXPECT_EQ(w.Model()->rowCount(), 1);
    kel::test::grabToPng(&w, QStringLiteral("TabelaOdsetekUstawowych"));
}

// An issued note is a new receivable of the customer: without the right
// to create receivables its launcher opens nothing and its OK writes
// nothing, each said with the rights message; a simulation, which keeps
// nothing, still prints.
TEST_F(InterestNote, WithoutTheRightToCreateReceivablesNoNoteIsIssued)
{
    // The receivable and its payment are created before the change of login, so the window has
    // something to offer.
    payment(receivable("FV 1/2025", "100", "2025-03-01"), "100", "2025-03-05");
    loginWithRights({341, 333});
    // The test's own receivable is already in the table, so the later check compares with this
    // count and not with zero.
    const int receivables = count(QStringLiteral("SELECT COUNT(*) FROM NALEZNOSC"));
    // A note window or print dialog opened anyway fails the test.
    auto noWindow = std::make_unique<NoModalWindow>();

    TLaunchArgs args;
    args.Modal = true;
    args.Id = customer;
    EXPECT_FALSE(RunFormLauncher(QStringLiteral("ShowEditNotaGrupowaForm"), args));
    // Counts messages of every kind, so a second message beside the rights error would fail here.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Brak wystarczających uprawnień")))
        << recorder().last().text().toStdString();

    // Lifted before the test opens a note window on purpose, and set again with that window for
    // the click on OK.
    noWindow.reset();

    recorder().clear();
    // Opening the window directly goes round the launcher, which shows that OK checks the right by
    // itself. The list is still filled; only issuing is refused.
    auto* w = open();
    ASSERT_EQ(w->Rows().size(), 1);
    noWindow = std::make_unique<NoModalWindow>(w);
    w->btnOK->click();
    kel::test::processEvents(10);
    EXPECT_EQ(w->ModalResult(), mrNone);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Brak wystarczających uprawnień")));
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOTAZROZLICZEN")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NALEZNOSC")), receivables);
    EXPECT_TRUE(pdfs().isEmpty());

    // The print dialog is expected from here on, so the guard has to go before the simulation.
    noWindow.reset();
    w->chkNierozliczone->setChecked(true);
    kel::test::processEvents(10);
    bool printed = false;
    answerPrintWithPdf(&printed);
    w->btnOK->click();
    EXPECT_TRUE(printed);
    EXPECT_EQ(notes(), 0);
}

// The rates decide the interest of every note: without the right to
// modify receivables the table is only shown, and a change asked for
// anyway is refused with the rights message and writes nothing.
TEST_F(InterestNote, WithoutTheRightToModifyReceivablesTheRateTableIsOnlyShown)
{
    exec(QStringLiteral("DELETE FROM ODSETKI"));
    rate("2024-01-01", "11.25");
    loginWithRights({341, 332});
    TListOdsetkiForm w(nullptr);
    w.show();
    kel::test::processEvents(20);
    ASSERT_EQ(w.Model()->rowCount(), 1);
    // The window withholds the change in three places: both buttons are disabled and the cell is
    // not editable.
    EXPECT_FALSE(w.btnDodaj->isEnabled());
    EXPECT_FALSE(w.btnUsun->isEnabled());
    const QModelIndex cell = w.Model()->index(0, TListOdsetkiForm::colStawka);
    EXPECT_FALSE(w.Model()->flags(cell) & Qt::ItemIsEditable);

    recorder().clear();
    // The model, AddRow and DeleteRow are called directly, past the disabled buttons, so each has
    // to refuse by itself. That makes three messages, and since all are errors, DeleteRow refused
    // before asking its question.
    EXPECT_FALSE(w.Model()->setData(cell, QStringLiteral("20,00"), Qt::EditRole));
    w.AddRow();
    w.Grid->setCurrentIndex(cell);
    w.DeleteRow();
    ASSERT_EQ(recorder().count(), 3u);
    for (const auto& m : recorder().messages()) {
        EXPECT_EQ(m.kind(), DialogKind::Error);
        EXPECT_TRUE(m.text().startsWith(QStringLiteral("Brak wystarczających uprawnień"))) << m.text().toStdString();
    }
    // The refused AddRow left no empty row in the grid either.
    EXPECT_EQ(w.Model()->rowCount(), 1);
    // The whole table is joined into one text, so an added, lost or altered rate would show in
    // this one comparison.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(DATA || ' ' || STAWKA, ',') FROM ODSETKI")),
              QStringLiteral("2024-01-01 11.25"));
}

} // namespace

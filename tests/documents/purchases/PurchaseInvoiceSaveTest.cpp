// The save of a purchase invoice without its window: every check and
// question in its order through a recorder of the window's dialogs, park
// and Save, the goods receipt, the KW of a cash purchase, the receipt kept
// in step with changed lines, one commit (a failure at any write leaves
// nothing and uses no number), and one supplier number saved at once by
// two workstations.
#include "documents/purchases/PurchaseInvoiceSave.h"
#include "documents/purchases/PurchaseSaveDialogs.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "ui/MirtDialog.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentNumbering.h"
#include "documents/payments/PaymentDocuments.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

using kel::Decimal;
using kel::purchases::TPurchaseInvoiceSave;
using kel::purchases::TPurchaseInvoiceSaveInput;
using kel::purchases::TPurchaseSaveFocus;

namespace {

// LateQuestion, PayableDateQuestion, EmptyQuestion and NumberTaken hold the bare text, so a test
// adds the kind prefix itself or passes the text straight to the window's own dialogs. Warehouse,
// Cash and Rewrite already carry their prefix and are compared with Shown as they stand.
const QString LateQuestion = QStringLiteral("Czy data wprowadzenia faktycznie jest większa od daty oryginału o ponad 30 dni?");
const QString PayableDateQuestion = QStringLiteral("Data zobowiązania jest różna od daty orginału faktur zakupowej.\r\n"
                                                   "Czy zmienić datę zobowiązania na datę orginału faktury zakupowej?");
const QString EmptyQuestion = QStringLiteral("Dokument nie zawiera żadnej pozycji.\r\nCzy zapisać pustą fakturę?");
const QString NumberTaken = QStringLiteral("Numer oryginalnej faktury zakupu\r\npowinien być unikalny dla wybranego kontrahenta");
const QString Warehouse = QStringLiteral("W:Przyjmij towar na magazyn:");
const QString Cash = QStringLiteral("Q:Czy rozliczyć fakturę gotówką i wystawić KW do faktury?");
const QString Rewrite = QStringLiteral("Q:Zostały wprowadzone zmiany w dokumencie lub pozycjach dokumentu.\r\n"
                                       "Czy zmienić również pozycje powiązanych dokumentów magazynowych?");

// The window's dialogs: each call is kept as "<kind>:<text>" (I information,
// E error, Q question, W the warehouse choice, O a receipt opened) and
// answered from a script; a question nobody scripted fails the test.
class TRecordedDialogs : public kel::purchases::TPurchaseInvoiceSaveDialogs {
public:
    // Runs Post when a test has set one. This lets a test change the invoice row at the moment the
    // save asks for pending edits, as the two-workstation test does with the supplier's number.
    void PostPending() override
    {
        if (Post)
            Post();
    }
    void Information(const QString& Text, int Width) override
    {
        Shown << QStringLiteral("I:") + Text;
        Widths << Width;
    }
    void Error(const QString& Text, TPurchaseSaveFocus Focus) override
    {
        Shown << QStringLiteral("E:") + Text;
        LastFocus = Focus;
    }
    // The text, width and preselection are recorded before the script is looked at, so even an
    // unexpected question shows up in the lists. The check for an empty script must come before
    // front(), which is undefined on an empty deque; answering No then lets the test run on to its
    // other expectations.
    bool Question(const QString& Text, bool YesPreselected, int Width) override
    {
        Shown << QStringLiteral("Q:") + Text;
        Widths << Width;
        Preselected << YesPreselected;
        if (Answers.empty()) {
            ADD_FAILURE() << "unanswered question: " << Text.toStdString();
            return false;
        }
        const bool a = Answers.front();
        Answers.pop_front();
        return a;
    }
    // Rate goes in as the offer and comes out as the choice. RateOffered is copied first because
    // ChosenRate may overwrite Rate on the next step; with no ChosenRate the caller gets its own
    // rate back.
    int ReceiptWarehouse(const QString& Message, Decimal& Rate, bool ShowRate) override
    {
        Shown << QStringLiteral("W:") + Message;
        RateShown = ShowRate;
        RateOffered = Rate;
        if (ChosenRate)
            Rate = *ChosenRate;
        return ChosenWarehouse;
    }
    void OpenReceipt(int ReceiptId) override { Shown << QStringLiteral("O:%1").arg(ReceiptId); }

    std::function<void()> Post;
    // Used up from the front, one answer for each question. Answers left over after a save mean
    // that an expected question was not asked.
    std::deque<bool> Answers;
    int ChosenWarehouse = 0;
    std::optional<Decimal> ChosenRate;
    QStringList Shown;
    // Filled by Information and Question but not by Error or the warehouse choice, so its indexes
    // need not match those of Shown.
    QList<int> Widths;
    QList<bool> Preselected;
    TPurchaseSaveFocus LastFocus = TPurchaseSaveFocus::None;
    bool RateShown = false;
    Decimal RateOffered;
};

// Each test gets fresh master data and invoices in the open transaction of tx, which TearDown
// rolls back. Other connections, main included, cannot see these rows until tx commits, so a test
// with two connections has to create its shared rows through main instead.
class PurchaseSaving : public ::testing::Test {
protected:
    void SetUp() override
    {
        kel::test::recorder().clear();
        // Has to run before DM is read on the next line.
        kel::test::dataModule();
        main = DM->MirtConnection;
        // The administrator, who holds every right.
        CurrentUserId = -1;
        // Some tests count rows in KELLOG. The flag is global, so TearDown switches it off again.
        AuditLogActive = true;
        tx.reset(OpenTransactionConnection(nullptr, true));
        md.emplace(*tx);
        kel::test::MasterData::Customer s;
        s.name = QStringLiteral("Hurtownia Łódź");
        s.supplier = true;
        supplier = md->customer(s);
        warehouse = md->warehouse(QStringLiteral("Magazyn zakupów"));
        vat = md->vat23();
        goods = md->goods({.name = QStringLiteral("Wkręt"), .symbol = QStringLiteral("WK")});
        // The kind of 1 makes this the service: an invoice with only such lines is expected to
        // raise no warehouse question.
        service = md->goods({.name = QStringLiteral("Transport"), .symbol = QStringLiteral("TR"), .kind = 1});
        // The two payment forms differ in ROZLICZ as well as in days. Invoices with cashForm are
        // the ones expected to raise the KW question, while transferForm is the default of
        // Invoice() and keeps that question out of tests about something else.
        cashForm = kel::test::insertId(*tx, QStringLiteral("INSERT INTO FORMAPLATNOSCI (DNI, NAZWA, ROZLICZ) "
                                                           "VALUES (0, 'gotówka', true)"));
        transferForm = kel::test::insertId(*tx, QStringLiteral("INSERT INTO FORMAPLATNOSCI (DNI, NAZWA, ROZLICZ) "
                                                               "VALUES (14, 'przelew', false)"));
    }

    void TearDown() override
    {
        // md was built on *tx, so it is dropped while the connection still exists. The rollback is
        // skipped when tx is null or no transaction is open.
        md.reset();
        if (tx && tx->inTransaction())
            tx->exec(QStringLiteral("ROLLBACK"));
        tx.reset();
        AuditLogActive = false;
    }

    // Inserts an invoice that passes the checks on its header: entered one day after its issue
    // date, payable on that same issue date, at a rate of 1 and without customs. A test then
    // spoils just the one value it is about. IDX is not set and NR holds the text of an unsaved
    // document, which the failure test looks for again after a refused save.
    int Invoice(kel::db::Connection& C, int Supplier, int Form, const QString& Number = QStringLiteral("F/123"))
    {
        return kel::test::insertId(
            C,
            QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, DATA_ZOBOWIAZANIA, TERMINPLATNOSCI, NR, NRORG, "
                           "X_FIRMA, X_FORMAPLATNOSCI, X_WALUTA, KURSWALUTY, CLO) "
                           "VALUES (CAST('2031-03-10 10:00' AS timestamp), DATE '2031-03-09', DATE '2031-03-09', "
                           "DATE '2031-03-23', '- Nowy dokument', :N, :F, :P, -1, 1, 0)"),
            {Number, Supplier, Form});
    }
    // A default argument cannot name a member, so 0 stands for transferForm.
    int Invoice(int Form = 0) { return Invoice(*tx, supplier, Form != 0 ? Form : transferForm); }

    // LP becomes the highest of the invoice plus one, so the first line gets 1. Fz is passed twice
    // because the subquery has its own placeholder. An omitted DutyRate stores NULL, which the
    // customs check treats differently from a rate of 0. Lines carry the 23% VAT, so 2 at 10.00 is
    // 20.00 net and 24.60 gross.
    int Line(kel::db::Connection& C, int Fz, int Goods, const QString& Qty = QStringLiteral("2"),
             const QString& Price = QStringLiteral("10.00"), const QVariant& DutyRate = {})
    {
        return kel::test::insertId(
            C,
            QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, LP, CLO_STAWKA, X_VAT) "
                           "VALUES (:F, :T, CAST(:Q AS numeric), CAST(:C AS numeric), "
                           "(SELECT COALESCE(MAX(LP), 0) + 1 FROM FZ_X_POZYCJA WHERE X_FZ = :F2), CAST(:S AS numeric), :V)"),
            {Fz, Goods, Qty, Price, Fz, DutyRate, vat});
    }
    int Line(int Fz, int Goods, const QString& Qty = QStringLiteral("2"), const QString& Price = QStringLiteral("10.00"),
             const QVariant& DutyRate = {})
    {
        return Line(*tx, Fz, Goods, Qty, Price, DutyRate);
    }

    // What the window does around the save: Prepare; then under one
    // savepoint every series locked at once, the new invoice numbered, the
    // writes and the stock recalculation; no commit. BeforeWrite runs
    // between the questions and the writes. False when Prepare stopped or
    // a write failed (Failure then holds its text, everything of the save
    // undone).
    bool Save(TPurchaseInvoiceSave& S, kel::db::Connection& C, int Fz, bool Numbers,
              const std::function<void()>& BeforeWrite = {})
    {
        // Cleared first, so that false with an empty Failure means Prepare stopped the save, and
        // false with a text means a write failed.
        Failure.clear();
        if (!S.Prepare())
            return false;
        if (BeforeWrite)
            BeforeWrite();
        try {
            // Opened after Prepare and BeforeWrite, so a failure takes back the number and the
            // writes but not what those two did. An exception leaves the block before release() is
            // reached. The transaction stays usable, which lets a test query it and save again
            // after a refusal.
            kel::db::Savepoint sp(C);
            LockDocumentNumbering(C, S.NumberingScopes());
            if (Numbers) {
                TNumberingRequest r;
                r.NumberingTable = QStringLiteral("FZ");
                // The date is read back from the row, since the number series depends on the
                // invoice's own date and a test may have changed it.
                r.Date = kel::test::value(C, QStringLiteral("SELECT DATA FROM FZ WHERE ID = :F"), {Fz}).toDateTime();
                const TAssignedNumber n = NextDocumentNumber(C, r);
                kel::test::exec(C, QStringLiteral("UPDATE FZ SET IDX = :I, NR = :N WHERE ID = :F"), {n.Idx, n.Number, Fz});
            }
            // NR is read after the update above, so a new invoice passes on its final number
            // instead of the text it was inserted with. The audit entry of the receipt is expected
            // to quote this text.
            S.Write(QStringLiteral("FZ ") +
                    kel::test::text(C, QStringLiteral("SELECT NR FROM FZ WHERE ID = :F"), {Fz}));
            // A false result is turned into an exception so that it takes the same way out as a
            // database error and the savepoint undoes the writes.
            if (!RecalcGoodsBuffer(C))
                throw kel::KelException(QStringLiteral("stock"));
            sp.release();
        } catch (const kel::db::DbError& e) {
            Failure = e.message();
            return false;
        } catch (const kel::KelException& e) {
            Failure = e.message();
            return false;
        }
        return true;
    }

    // Complete set to false is parking. New set to false is a further save of an invoice that
    // already has its number; the caller must pass the matching Numbers to Save. The change flags
    // keep their defaults and are set by the tests that need them.
    TPurchaseInvoiceSaveInput Input(int Fz, bool Complete = true, bool New = true)
    {
        TPurchaseInvoiceSaveInput in;
        in.FzId = Fz;
        in.Complete = Complete;
        in.NumbersInvoice = New;
        return in;
    }

    // Reads any single value as an int, not just a COUNT: the tests also fetch ids and IDX with
    // it. It goes through tx, so it sees rows that are not yet committed.
    int count(const QString& Sql, const QVariantList& Params = {}) { return kel::test::value(*tx, Sql, Params).toInt(); }
    QString text(const QString& Sql, const QVariantList& Params = {}) { return kel::test::text(*tx, Sql, Params); }
    void exec(const QString& Sql, const QVariantList& Params = {}) { kel::test::exec(*tx, Sql, Params); }
    // The number the next saved invoice should get, so it must be read before the save. The year
    // is that of the date in Invoice(). Invoices without a number have a NULL IDX, which MAX
    // skips, and with no numbered invoice at all the result is 1.
    int NextInvoiceIndex()
    {
        return count(QStringLiteral("SELECT COALESCE(MAX(IDX), 0) + 1 FROM FZ WHERE EXTRACT(YEAR FROM DATA) = 2031"));
    }

    // Belongs to the data module and is not released here, unlike tx.
    kel::db::Connection* main = nullptr;
    std::unique_ptr<kel::db::Connection> tx;
    std::optional<kel::test::MasterData> md;
    int supplier = 0, warehouse = 0, vat = 0, goods = 0, service = 0, cashForm = 0, transferForm = 0;
    QString Failure;
};

// ---------------------------------------------------------------- checks and questions

TEST_F(PurchaseSaving, EachCheckStopsTheSaveWithItsTextAndEachQuestionInItsOrder)
{
    const int euro = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
    // One row of the table below: the change that spoils the invoice, the scripted answers, and
    // what Prepare must return, show and focus. The focus stays None where the save shows an
    // information or a question instead of an error.
    struct Case {
        const char* name;
        QString setUp;  // on :F, the invoice with one goods line of 2 at 10.00
        std::deque<bool> answers;
        bool prepared;
        QStringList shown;
        TPurchaseSaveFocus focus = TPurchaseSaveFocus::None;
    };
    const QString info = QStringLiteral("I:");
    const QString error = QStringLiteral("E:");
    // Each row departs from a valid invoice in one respect, so a single message or none is
    // expected. The 30 days count from midnight of the issue date: from 2031-03-09 an entry at
    // 2031-04-08 00:00 passes unasked, and at 00:01 it raises the question. A No to the late entry
    // or to the empty invoice stops the save, whereas a No to the payable date keeps that date and
    // goes on.
    const std::vector<Case> cases = {
        {"a quantity of 0", QStringLiteral("UPDATE FZ_X_POZYCJA SET ILOSC = 0 WHERE X_FZ = :F"), {}, false,
         {info + QStringLiteral("Zakupiona ilość towaru i jego cena musi być większa od 0.")}},
        {"customs, a goods line without its rate", QStringLiteral("UPDATE FZ SET CLO = 100 WHERE ID = :F"), {}, false,
         {info + QStringLiteral("Wprowadź stawki celne dla wszystkich towarów uwzględnionych na fakturze.")}},
        {"customs, the rates summing to 0",
         QStringLiteral("UPDATE FZ SET CLO = 100 WHERE ID = :F; UPDATE FZ_X_POZYCJA SET CLO_STAWKA = 0 WHERE X_FZ = :F"), {},
         false,
         {info + QStringLiteral("Przy określonej wartości cła dla faktury stawka celna dla conajmniej jednego towaru "
                                "musi być większa od 0.")}},
        {"entered exactly 30 days later", QStringLiteral("UPDATE FZ SET DATA = DATAWYSTAWIENIA + INTERVAL '30 days' WHERE ID = :F"),
         {}, true, {}},
        {"a minute more, not confirmed",
         QStringLiteral("UPDATE FZ SET DATA = DATAWYSTAWIENIA + INTERVAL '30 days 1 minute' WHERE ID = :F"), {false}, false,
         {QStringLiteral("Q:") + LateQuestion}},
        {"a minute more, confirmed",
         QStringLiteral("UPDATE FZ SET DATA = DATAWYSTAWIENIA + INTERVAL '30 days 1 minute' WHERE ID = :F"), {true}, true,
         {QStringLiteral("Q:") + LateQuestion}},
        {"no supplier", QStringLiteral("UPDATE FZ SET X_FIRMA = NULL WHERE ID = :F"), {}, false,
         {error + QStringLiteral("Nie wybrano kontrahenta")}, TPurchaseSaveFocus::Supplier},
        {"no payment form", QStringLiteral("UPDATE FZ SET X_FORMAPLATNOSCI = NULL WHERE ID = :F"), {}, false,
         {error + QStringLiteral("Nie wybrano formy płatności")}, TPurchaseSaveFocus::PaymentForm},
        {"no supplier number", QStringLiteral("UPDATE FZ SET NRORG = '   ' WHERE ID = :F"), {}, false,
         {error + QStringLiteral("Nie podany został numer oryginalnej faktury,\r\nna podstawie której tworzona jest "
                                 "faktura zakupu")},
         TPurchaseSaveFocus::OriginalNumber},
        {"a rate of 0", QStringLiteral("UPDATE FZ SET KURSWALUTY = 0 WHERE ID = :F"), {}, false,
         {error + QStringLiteral("Niepoprawny kurs waluty")}, TPurchaseSaveFocus::Rate},
        {"a foreign currency without its rate date",
         QStringLiteral("UPDATE FZ SET X_WALUTA = %1, DATAKURSU = NULL WHERE ID = :F").arg(euro), {}, false,
         {error + QStringLiteral("Brak określonej daty dla kursu waluty.")}, TPurchaseSaveFocus::RateDate},
        {"a payable date of its own, kept", QStringLiteral("UPDATE FZ SET DATA_ZOBOWIAZANIA = DATE '2031-03-01' WHERE ID = :F"),
         {false}, true, {QStringLiteral("Q:") + PayableDateQuestion}},
        {"no lines, not saved", QStringLiteral("DELETE FROM FZ_X_POZYCJA WHERE X_FZ = :F"), {false}, false,
         {QStringLiteral("Q:") + EmptyQuestion}},
        {"no lines, saved", QStringLiteral("DELETE FROM FZ_X_POZYCJA WHERE X_FZ = :F"), {true}, true,
         {QStringLiteral("Q:") + EmptyQuestion}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int fz = Invoice();
        Line(fz, goods);
        // A row may hold two statements separated by a semicolon. Each runs by itself with the
        // invoice id as its one parameter, so each needs its own :F and no text in it may contain
        // a semicolon.
        for (const QString& statement : k.setUp.split(u';'))
            exec(statement, {fz});
        TRecordedDialogs d;
        d.Answers = k.answers;
        // Parking asks nothing of the receipt or the cash.
        TPurchaseInvoiceSave s(*tx, *main, d, Input(fz, false));
        EXPECT_EQ(s.Prepare(), k.prepared);
        EXPECT_EQ(d.Shown, k.shown);
        EXPECT_EQ(s.Focus(), k.focus);
        // Together with the failure raised for an unscripted question, this proves that exactly
        // the scripted number of questions was asked.
        EXPECT_TRUE(d.Answers.empty());
        // Prepare alone ran here, without Write, so no payable may exist whether it returned true
        // or false.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZOBOWIAZANIE WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 4"), {fz}),
                  0);
        // The next row inserts the same supplier number for the same supplier, which would be
        // refused as a duplicate if this invoice stayed.
        exec(QStringLiteral("DELETE FROM FZ WHERE ID = :F"), {fz});
    }
}

TEST_F(PurchaseSaving, ParkNumbersAndMarksWithoutReceiptOrCashAndTheNextSaveOffersTheReceipt)
{
    // The cash form is chosen on purpose: the missing KW question then comes from parking and not
    // from the payment form.
    const int fz = Invoice(cashForm);
    Line(fz, goods, QStringLiteral("3"), QStringLiteral("4.00"));
    const int index = NextInvoiceIndex();
    TRecordedDialogs d;
    TPurchaseInvoiceSave park(*tx, *main, d, Input(fz, false));
    ASSERT_TRUE(Save(park, *tx, fz, true)) << Failure.toStdString();
    EXPECT_TRUE(d.Shown.isEmpty());
    // Parking still gives the invoice its number and sets B_PRINTED. The payable checked further
    // down is 3 at 4.00, which is 12.00 net plus 2.76 VAT, so 14.76.
    EXPECT_EQ(text(QStringLiteral("SELECT IDX || ' ' || B_PRINTED FROM FZ WHERE ID = :F"), {fz}),
              QStringLiteral("%1 true").arg(index));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :F"), {fz}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KW")), 0);
    // The payable is there all the same, open in full.
    EXPECT_EQ(text(QStringLiteral("SELECT KWOTA || ' ' || ZOBOWIAZANIE FROM ZOBOWIAZANIE WHERE X_DOKUMENT = :F "
                                  "AND TYPDOKUMENTU = 4"),
                   {fz}),
              QStringLiteral("14.76 14.76"));

    TRecordedDialogs later;
    later.ChosenWarehouse = warehouse;
    later.Answers = {false};  // no KW
    // Saved as an invoice that is already numbered, so Save must not number it again; the IDX read
    // below has to be the one from parking.
    TPurchaseInvoiceSave save(*tx, *main, later, Input(fz, true, false));
    ASSERT_TRUE(Save(save, *tx, fz, false)) << Failure.toStdString();
    EXPECT_EQ(later.Shown, (QStringList{Warehouse, Cash}));
    // The invoice is at a rate of 1 in its default currency, so the warehouse dialog has no rate
    // to show. The purchase in euro further down expects the opposite.
    EXPECT_FALSE(later.RateShown);
    ASSERT_GT(save.CreatedReceiptId, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT X_MAGAZYN || ' ' || B_AUTO FROM PZ WHERE ID = :P"), {save.CreatedReceiptId}),
              QStringLiteral("%1 true").arg(warehouse));
    EXPECT_EQ(text(QStringLiteral("SELECT IDX FROM FZ WHERE ID = :F"), {fz}), QString::number(index));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 402 AND OPIS = :T"),
                    {QStringLiteral("Przyjęcie towaru na magazyn z faktury zakupu \"FZ %1\"")
                         .arg(text(QStringLiteral("SELECT NR FROM FZ WHERE ID = :F"), {fz}))}),
              1);
}

TEST_F(PurchaseSaving, AnInvoiceOfServicesNeverOffersAReceipt)
{
    const int fz = Invoice();
    // The sole line is a service and the payment form is a transfer, so neither the warehouse nor
    // the KW question has a cause. The dialogs have no answers scripted, and any question would
    // fail the test.
    Line(fz, service);
    TRecordedDialogs d;
    TPurchaseInvoiceSave s(*tx, *main, d, Input(fz));
    ASSERT_TRUE(Save(s, *tx, fz, true)) << Failure.toStdString();
    EXPECT_TRUE(d.Shown.isEmpty());
    EXPECT_TRUE(s.Plan().NoGoods);
    EXPECT_EQ(s.CreatedReceiptId, 0);
}

TEST_F(PurchaseSaving, ACashPurchaseIsSettledByAKwForItsGrossValue)
{
    const int euro = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
    // The KW is expected in the currency of the invoice, so a KASA in euro is put in beforehand.
    kel::test::exec(*tx, QStringLiteral("INSERT INTO KASA (NAZWA, X_WALUTA) VALUES ('Kasa EUR', :W)"), {euro});
    const int fz = Invoice(cashForm);
    // The rate date is set along with the currency, because a foreign currency without one is
    // refused by Prepare.
    exec(QStringLiteral("UPDATE FZ SET X_WALUTA = :W, KURSWALUTY = 4.3, DATAKURSU = DATE '2031-03-08' WHERE ID = :F"),
         {euro, fz});
    Line(fz, goods, QStringLiteral("2"), QStringLiteral("10.00"));
    TRecordedDialogs d;
    d.ChosenWarehouse = warehouse;
    // Differs from the invoice's 4.3 so that the test can tell which of the two rates reached the
    // receipt.
    d.ChosenRate = *Decimal::parse(u"4.5");
    d.Answers = {true};
    TPurchaseInvoiceSave s(*tx, *main, d, Input(fz));
    ASSERT_TRUE(Save(s, *tx, fz, true)) << Failure.toStdString();

    EXPECT_EQ(d.Shown, (QStringList{Warehouse, Cash}));
    EXPECT_TRUE(d.RateShown);
    EXPECT_EQ(d.RateOffered.toString(4), QStringLiteral("4.3000"));
    // The receipt at the rate chosen in the dialog.
    EXPECT_EQ(text(QStringLiteral("SELECT P.KURSWALUTY || ' ' || L.CENANETTO FROM PZ P JOIN PZ_X_TOWAR L ON L.X_PZ = P.ID "
                                  "WHERE P.ID = :P"),
                   {s.CreatedReceiptId}),
              QStringLiteral("4.5000 45.0000"));
    ASSERT_GT(s.CreatedKWId, 0);
    // The KW is for 2 at 10.00 plus 23% VAT, so 24.60. It stays in euro, and the rate chosen for
    // the receipt has no part in it. The last column shows that the KW got a number.
    EXPECT_EQ(text(QStringLiteral("SELECT KWOTA || ' ' || X_WALUTA || ' ' || (IDX > 0) FROM KW WHERE ID = :K"),
                   {s.CreatedKWId}),
              QStringLiteral("24.60 %1 true").arg(euro));
    // The KW covers the whole gross value, so nothing is left open on the payable.
    EXPECT_EQ(text(QStringLiteral("SELECT KWOTA FROM ZOBOWIAZANIE WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 4"), {fz}),
              QStringLiteral("0.00"));
}

TEST_F(PurchaseSaving, APartlySettledOrChangedPayableIsNotOfferedAKw)
{
    const int fz = Invoice(cashForm);
    // A service line keeps the warehouse question away and leaves the KW question as the one thing
    // to observe. The gross value is 123.00.
    Line(fz, service, QStringLiteral("1"), QStringLiteral("100.00"));
    TRecordedDialogs first;
    first.Answers = {false};
    TPurchaseInvoiceSave s1(*tx, *main, first, Input(fz));
    ASSERT_TRUE(Save(s1, *tx, fz, true)) << Failure.toStdString();
    EXPECT_EQ(first.Shown, QStringList{Cash});

    const int payable = count(QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 4"), {fz});
    int transaction = 0;
    // Pays 10 of the 123.00, which leaves the payable open but no longer untouched. The next save
    // must then not offer a KW for the rest.
    ASSERT_GT(CreateKWForPayable(payable, *tx, false, transaction, false, Decimal(10)), 0);
    TRecordedDialogs partly;
    TPurchaseInvoiceSave s2(*tx, *main, partly, Input(fz, true, false));
    ASSERT_TRUE(Save(s2, *tx, fz, false)) << Failure.toStdString();
    EXPECT_TRUE(partly.Shown.isEmpty());

    // Changed lines are not settled either: the amount may still change.
    const int other = Invoice(*tx, supplier, cashForm, QStringLiteral("F/124"));
    Line(other, service);
    TRecordedDialogs changed;
    TPurchaseInvoiceSaveInput in = Input(other);
    // Set on an otherwise plain cash invoice, whose first save would raise the KW question without
    // this flag. With a service line there is no receipt to rewrite either, so nothing at all is
    // shown.
    in.LinesChanged = true;
    TPurchaseInvoiceSave s3(*tx, *main, changed, in);
    ASSERT_TRUE(Save(s3, *tx, other, true)) << Failure.toStdString();
    EXPECT_TRUE(changed.Shown.isEmpty());
}

TEST_F(PurchaseSaving, AYesToThePayableDateTakesTheSuppliersInvoiceDate)
{
    const int fz = Invoice();
    Line(fz, service);
    exec(QStringLiteral("UPDATE FZ SET DATA_ZOBOWIAZANIA = DATE '2031-03-01' WHERE ID = :F"), {fz});
    TRecordedDialogs d;
    d.Answers = {true};
    TPurchaseInvoiceSave s(*tx, *main, d, Input(fz));
    ASSERT_TRUE(Save(s, *tx, fz, true)) << Failure.toStdString();
    // No is the preselected button, so confirming without reading keeps the date the user entered.
    EXPECT_EQ(d.Preselected, QList<bool>{false});
    // The Yes has to reach both places: the date on the invoice and the date of the payable made
    // from it.
    EXPECT_EQ(text(QStringLiteral("SELECT DATA_ZOBOWIAZANIA FROM FZ WHERE ID = :F"), {fz}), QStringLiteral("2031-03-09"));
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(DATA AS date) FROM ZOBOWIAZANIE WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 4"),
                   {fz}),
              QStringLiteral("2031-03-09"));
}

// ---------------------------------------------------------------- the receipt kept in step

TEST_F(PurchaseSaving, ChangedLinesRewriteTheReceiptWhenConfirmedAndAnIssuedOneIsOnlyTold)
{
    const int fz = Invoice();
    const int line = Line(fz, goods, QStringLiteral("5"), QStringLiteral("2.00"));
    TRecordedDialogs first;
    first.ChosenWarehouse = warehouse;
    TPurchaseInvoiceSave s1(*tx, *main, first, Input(fz));
    ASSERT_TRUE(Save(s1, *tx, fz, true)) << Failure.toStdString();
    const int pz = s1.CreatedReceiptId;
    ASSERT_GT(pz, 0);
    // Remembered to show that a rewrite changes the existing line in place. KOSZT refers to
    // receipt lines by this id, as the query further down shows.
    const int receiptLine = count(QStringLiteral("SELECT ID FROM PZ_X_TOWAR WHERE X_PZ = :P"), {pz});

    exec(QStringLiteral("UPDATE FZ_X_POZYCJA SET ILOSC = 6 WHERE ID = :L"), {line});
    TRecordedDialogs second;
    second.Answers = {true};
    TPurchaseInvoiceSaveInput in = Input(fz, true, false);
    // Both flags are set because a changed quantity is also a changed line. The same input serves
    // the third save below.
    in.LinesChanged = in.QuantityChanged = true;
    TPurchaseInvoiceSave s2(*tx, *main, second, in);
    ASSERT_TRUE(Save(s2, *tx, fz, false)) << Failure.toStdString();
    EXPECT_EQ(second.Shown, QStringList{Rewrite});
    EXPECT_EQ(second.Widths, QList<int>{450});
    EXPECT_TRUE(s2.ReceiptRewritten);
    // The same line id with the quantity taken from 5 to 6: the line was updated, not deleted and
    // inserted again.
    EXPECT_EQ(text(QStringLiteral("SELECT ID || ' ' || ILOSC FROM PZ_X_TOWAR WHERE X_PZ = :P"), {pz}),
              QStringLiteral("%1 6.000").arg(receiptLine));

    // Two of the received goods leave the warehouse: the receipt's cost is
    // taken, so a later change is only told.
    kel::test::MasterData::Issue i;
    i.warehouse = warehouse;
    i.date = QStringLiteral("2031-03-11 10:00");
    md->issueLine(md->issue(i), goods, QStringLiteral("2"));
    // The recalculation has to run before the check below, which makes sure that the issue really
    // took cost from this receipt line. Without that row the third save would test the wrong case.
    exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM KOSZT WHERE TYPDOKUMENTU = 10 AND X_DOKUMENT_X_TOWAR = :L"),
                    {receiptLine}),
              0);
    exec(QStringLiteral("UPDATE FZ_X_POZYCJA SET ILOSC = 7 WHERE ID = :L"), {line});
    TRecordedDialogs third;
    // No answers are scripted, so the rewrite question would fail the test if it were asked before
    // the information.
    TPurchaseInvoiceSave s3(*tx, *main, third, in);
    ASSERT_TRUE(Save(s3, *tx, fz, false)) << Failure.toStdString();
    EXPECT_EQ(third.Shown, QStringList{QStringLiteral("I:Towary z tej faktury zostały już wyprowadzone z magazynu.\r\n"
                                                      "Nie można automatycznie zregenerować dokumentu przyjęcia.\r\n"
                                                      "Proszę ręcznie dokonać zmian na dokumencie przyjęcia")});
    // The invoice line now says 7 while the receipt keeps the 6 of the confirmed rewrite.
    EXPECT_EQ(text(QStringLiteral("SELECT ILOSC FROM PZ_X_TOWAR WHERE X_PZ = :P"), {pz}), QStringLiteral("6.000"));
}

TEST_F(PurchaseSaving, AHandMadeReceiptIsOpenedForTheUserAndKeptAsItIs)
{
    const int fz = Invoice();
    Line(fz, goods);
    kel::test::MasterData::Receipt r;
    r.warehouse = warehouse;
    const int pz = md->receipt(r);
    // The price of 9.00 differs from the 10.00 on the invoice, so a rewrite of this receipt would
    // be visible in the last check.
    md->receiptLine(pz, goods, QStringLiteral("2"), QStringLiteral("9.00"));
    exec(QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {pz, fz});
    TRecordedDialogs d;
    d.Answers = {true};
    TPurchaseInvoiceSaveInput in = Input(fz);
    in.LinesChanged = in.PriceChanged = true;
    TPurchaseInvoiceSave s(*tx, *main, d, in);
    ASSERT_TRUE(Save(s, *tx, fz, true)) << Failure.toStdString();
    // The order matters: the question comes first, and only after a Yes is the user told why the
    // receipt cannot be changed and shown it. The warehouse is not asked for, since the invoice
    // already has a linked receipt.
    EXPECT_EQ(d.Shown, (QStringList{Rewrite,
                                    QStringLiteral("I:Nie można automatycznie zmodyfikować dokumentu przyjęcia towaru\r\n"
                                                   "do faktury ponieważ został utworzony ręcznie lub zmodyfikowany.\r\n"
                                                   "Proszę wprowadzić zmiany ręcznie w powiązanym dokumencie przyjęcia."),
                                    QStringLiteral("O:%1").arg(pz)}));
    EXPECT_EQ(text(QStringLiteral("SELECT CENANETTO FROM PZ_X_TOWAR WHERE X_PZ = :P"), {pz}), QStringLiteral("9.0000"));
}

TEST_F(PurchaseSaving, ChangedCustomsRefreshTheOneReceiptsPrices)
{
    const int fz = Invoice();
    Line(fz, goods, QStringLiteral("10"), QStringLiteral("100.00"), QStringLiteral("0.05"));
    TRecordedDialogs first;
    first.ChosenWarehouse = warehouse;
    TPurchaseInvoiceSave s1(*tx, *main, first, Input(fz));
    ASSERT_TRUE(Save(s1, *tx, fz, true)) << Failure.toStdString();

    // The first save ran with customs of 0 and a line rate of 0.05. A customs value of 50 matches
    // that rate, as 5% of the 1000.00 net is 50.00.
    exec(QStringLiteral("UPDATE FZ SET CLO = 50 WHERE ID = :F"), {fz});
    TRecordedDialogs second;
    TPurchaseInvoiceSaveInput in = Input(fz, true, false);
    // CustomsChanged is set without LinesChanged, and the receipt is then refreshed without the
    // rewrite question.
    in.CustomsChanged = true;
    TPurchaseInvoiceSave s2(*tx, *main, second, in);
    ASSERT_TRUE(Save(s2, *tx, fz, false)) << Failure.toStdString();
    EXPECT_TRUE(second.Shown.isEmpty());
    EXPECT_EQ(s2.RefreshedReceiptId, s1.CreatedReceiptId);
    // Customs of 50 over 10 pieces is 5.00 each, and this is added to the price of 100.00 to give
    // 105.0000.
    EXPECT_EQ(text(QStringLiteral("SELECT CLO || ' ' || CENANETTO FROM PZ_X_TOWAR WHERE X_PZ = :P"), {s1.CreatedReceiptId}),
              QStringLiteral("5.00 105.0000"));
}

// ---------------------------------------------------------------- one commit

TEST_F(PurchaseSaving, AFailureAtTheReceiptPayableKwOrMarkLeavesNothingAndUsesNoNumber)
{
    // Refuses a write when the session setting names the trigger's table. PostgreSQL folds
    // unquoted names to lower case, so the setting must be lower case too. An unset setting reads
    // as NULL and refuses nothing. On fz an update passes unless it changes B_PRINTED, so
    // numbering gets through and the failure falls on the mark. The function and its triggers are
    // created inside the transaction and vanish with its rollback.
    exec(QStringLiteral("CREATE FUNCTION KEL_TEST_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "IF current_setting('kel.test_odmowa', true) = TG_TABLE_NAME THEN "
                        "  IF TG_TABLE_NAME <> 'fz' THEN RAISE EXCEPTION 'odmowa testowa'; END IF; "
                        "  IF NEW.B_PRINTED IS DISTINCT FROM OLD.B_PRINTED THEN RAISE EXCEPTION 'odmowa testowa'; END IF; "
                        "END IF; RETURN NEW; END; $$"));
    for (const char* table : {"PZ", "ZOBOWIAZANIE", "KW"})
        exec(QStringLiteral("CREATE TRIGGER KEL_TEST_ODMOWA BEFORE INSERT ON %1 FOR EACH ROW "
                            "EXECUTE FUNCTION KEL_TEST_ODMOWA()")
                 .arg(QLatin1String(table)));
    // The invoice row exists before the save starts, so its trigger has to be on update where the
    // other tables use insert.
    exec(QStringLiteral("CREATE TRIGGER KEL_TEST_ODMOWA BEFORE UPDATE ON FZ FOR EACH ROW EXECUTE FUNCTION KEL_TEST_ODMOWA()"));
    int number = 0;
    for (const char* step : {"pz", "zobowiazanie", "kw", "fz"}) {
        SCOPED_TRACE(step);
        const int index = NextInvoiceIndex();
        // The second save of each pass leaves its documents in the transaction, so later passes
        // compare with the counts taken here and not with 0.
        const int receiptsBefore = count(QStringLiteral("SELECT COUNT(*) FROM PZ"));
        const int kwBefore = count(QStringLiteral("SELECT COUNT(*) FROM KW"));
        const int auditBefore = count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 402"));
        // Invoices of earlier passes stay, so each pass takes a supplier number of its own, F/1 to
        // F/4, to avoid the refusal of duplicates.
        const int fz = Invoice(*tx, supplier, cashForm, QStringLiteral("F/%1").arg(++number));
        Line(fz, goods);
        TRecordedDialogs d;
        d.ChosenWarehouse = warehouse;
        d.Answers = {true};
        TPurchaseInvoiceSave s(*tx, *main, d, Input(fz));
        // The refusal is armed between the questions and the writes, so Prepare runs undisturbed
        // and both dialogs are answered before anything fails.
        EXPECT_FALSE(Save(s, *tx, fz, true, [&] {
            exec(QStringLiteral("SELECT set_config('kel.test_odmowa', :T, false)"), {QString::fromLatin1(step)});
        }));
        // The setting was made before the savepoint and for the whole session, so the undo does
        // not take it back. Left as it was, it would refuse the second save of this pass too.
        exec(QStringLiteral("SELECT set_config('kel.test_odmowa', '', false)"));
        EXPECT_TRUE(Failure.contains(QStringLiteral("odmowa testowa"))) << Failure.toStdString();
        EXPECT_EQ(d.Shown, (QStringList{Warehouse, Cash}));
        // Number, text and mark are as they were at the insert, although numbering had already
        // updated the row before the refusal.
        EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(IDX, 0) || ' ' || NR || ' ' || COALESCE(B_PRINTED, false) "
                                      "FROM FZ WHERE ID = :F"),
                       {fz}),
                  QStringLiteral("0 - Nowy dokument false"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ")), receiptsBefore);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :F"), {fz}), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZOBOWIAZANIE WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 4"), {fz}),
                  0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KW")), kwBefore);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 402")), auditBefore);

        // Saved again, it takes the number the failed save did not use.
        TRecordedDialogs again;
        again.ChosenWarehouse = warehouse;
        again.Answers = {true};
        TPurchaseInvoiceSave s2(*tx, *main, again, Input(fz));
        ASSERT_TRUE(Save(s2, *tx, fz, true)) << Failure.toStdString();
        // The index was read before the failed save, so finding it here shows that the failure
        // left no gap in the numbers.
        EXPECT_EQ(count(QStringLiteral("SELECT IDX FROM FZ WHERE ID = :F"), {fz}), index);
        EXPECT_GT(s2.CreatedReceiptId, 0);
        EXPECT_GT(s2.CreatedKWId, 0);
    }
}

// ---------------------------------------------------------------- two workstations

// Two workstations save invoices of one supplier with one number at once:
// the second's write of the number waits for the first's save and is then
// refused with the save's text; with another number it takes the next
// invoice number.
TEST_F(PurchaseSaving, OneSupplierNumberSavedAtOnceTwiceIsRefusedTheSecondTime)
{
    // Both workstations need to see the supplier, payment form and service, so these are created
    // through main and not in the transaction of tx.
    kel::test::MasterData committed(*main);
    kel::test::MasterData::Customer s;
    s.name = QStringLiteral("Dostawca wspólny");
    s.supplier = true;
    const int shared = committed.customer(s);
    const int form = kel::test::insertId(*main, QStringLiteral("INSERT INTO FORMAPLATNOSCI (DNI, NAZWA, ROZLICZ) "
                                                               "VALUES (7, 'przelew 7', false)"));
    const int transport = committed.goods({.name = QStringLiteral("Usługa"), .symbol = QStringLiteral("U2"), .kind = 1});
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    // The two invoices start with different working numbers. The contested number is written by
    // Post, when the save has the pending edits posted, and so the two saves meet there and not at
    // the insert.
    const int fzA = Invoice(*tx, shared, form, QStringLiteral("robocza A"));
    Line(*tx, fzA, transport);
    const int fzB = Invoice(*other, shared, form, QStringLiteral("robocza B"));
    Line(*other, fzB, transport);
    const int index = NextInvoiceIndex();

    TRecordedDialogs a;
    a.Post = [&] { kel::test::exec(*tx, QStringLiteral("UPDATE FZ SET NRORG = 'FV/7/2031' WHERE ID = :F"), {fzA}); };
    TPurchaseInvoiceSave saveA(*tx, *main, a, Input(fzA));
    // Written but not yet committed: from here on the other workstation has to wait for this
    // transaction.
    ASSERT_TRUE(Save(saveA, *tx, fzA, true)) << Failure.toStdString();

    // Set in the second thread and read in this one while both run, hence atomic. The plain bool
    // below is read after join() and needs no such care.
    std::atomic<int> pid{0};
    TRecordedDialogs b;
    // Differs from the first number by a leading blank and by case, and is still expected to be
    // refused: trimmed and in one case, both are fv/7/2031.
    b.Post = [&] { kel::test::exec(*other, QStringLiteral("UPDATE FZ SET NRORG = ' fv/7/2031' WHERE ID = :F"), {fzB}); };
    TPurchaseInvoiceSave saveB(*other, *main, b, Input(fzB));
    bool prepared = true;
    std::thread second([&] {
        // Asked before Prepare, because the connection can answer no other query while it waits on
        // the lock.
        pid = kel::test::value(*other, QStringLiteral("SELECT pg_backend_pid()")).toInt();
        prepared = saveB.Prepare();
    });
    // The commit must not come before the second save is seen waiting; otherwise the test would
    // show two saves in turn instead of two at once.
    EXPECT_TRUE(kel::test::waitsOnLock(*main, pid));
    ASSERT_TRUE(CommitTransaction(*tx));
    second.join();
    EXPECT_FALSE(prepared);
    EXPECT_EQ(b.Shown, QStringList{QStringLiteral("E:") + NumberTaken});
    EXPECT_EQ(saveB.Focus(), TPurchaseSaveFocus::OriginalNumber);

    // Same dialogs and same transaction, with a new number: the refusal has left the second
    // workstation able to correct the invoice and save it.
    b.Post = [&] { kel::test::exec(*other, QStringLiteral("UPDATE FZ SET NRORG = 'FV/8/2031' WHERE ID = :F"), {fzB}); };
    TPurchaseInvoiceSave againB(*other, *main, b, Input(fzB));
    ASSERT_TRUE(Save(againB, *other, fzB, true)) << Failure.toStdString();
    ASSERT_TRUE(CommitTransaction(*other));
    // Ordered by ID, and the first invoice was inserted first. With an index of 7 the result would
    // be 7,8, so the refused attempt used no number.
    EXPECT_EQ(kel::test::value(*main, QStringLiteral("SELECT string_agg(IDX::text, ',' ORDER BY ID) FROM FZ WHERE ID IN (:A, :B)"),
                               {fzA, fzB})
                  .toString(),
              QStringLiteral("%1,%2").arg(index).arg(index + 1));

    // These rows are committed, and the rollback in TearDown cannot remove them. The payables and
    // lines refer to the invoices and are deleted before them.
    for (const char* sql : {"DELETE FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 4 AND X_DOKUMENT IN (:A, :B)",
                            "DELETE FROM FZ_X_POZYCJA WHERE X_FZ IN (:A, :B)", "DELETE FROM FZ WHERE ID IN (:A, :B)"})
        kel::test::exec(*main, QString::fromLatin1(sql), {fzA, fzB});
    kel::test::exec(*main, QStringLiteral("DELETE FROM KELLOG"));
    // The old connection is replaced, and md still refers to it, so md is rebuilt on the new one.
    // TearDown then finds both in their usual state.
    tx.reset(OpenTransactionConnection(nullptr, true));
    md.emplace(*tx);
}

} // namespace

// ---------------------------------------------------------------- the window's side

namespace {

TEST_F(PurchaseSaving, TheWindowsDialogsShowTheSavesTextsAndThePayablePrintoutCanBeSilenced)
{
    using kel::test::recorder;
    using kel::ui::ModalResult;
    // A remembered answer outlives the dialog that stored it, so it is cleared before the test and
    // again after the tick below. A leftover would silence the question here or in another test.
    WriteRememberedAnswer(QStringLiteral("ZOBFZ"), false);
    TPurchaseSaveFocus focused = TPurchaseSaveFocus::None;
    // The last argument stands in for the window's handling of the focus and just notes which
    // field the error asks for.
    kel::purchases::TPurchaseInvoiceWindowDialogs d(nullptr, {}, [&](TPurchaseSaveFocus F) { focused = F; });

    recorder().clear();
    d.Error(NumberTaken, TPurchaseSaveFocus::OriginalNumber);
    d.Information(QStringLiteral("Towary z tej faktury zostały już wyprowadzone z magazynu."), 450);
    // The answer has to be queued before the question is shown, since the recorder replies in
    // place of a user.
    recorder().answer(ModalResult::No);
    EXPECT_FALSE(d.Question(EmptyQuestion, false, 400));
    ASSERT_EQ(recorder().count(), 3u);
    EXPECT_EQ(focused, TPurchaseSaveFocus::OriginalNumber);
    EXPECT_EQ(recorder().messages()[0].request.kind, kel::ui::DialogKind::Error);
    EXPECT_EQ(recorder().messages()[0].request.caption, QStringLiteral("Kel"));
    EXPECT_EQ(recorder().messages()[1].request.width, 450);
    // The false given to Question as its preselection has to arrive as the dialog's initial focus
    // on No.
    EXPECT_FALSE(recorder().messages()[2].request.focusYes);

    // Yes with the box ticked prints this once; afterwards nothing is asked
    // and nothing printed.
    recorder().clear();
    // The second argument ticks the box that stops the question from being asked again.
    recorder().answer(ModalResult::Yes, true);
    EXPECT_TRUE(kel::purchases::AskPrintPayable(nullptr));
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz wydrukować zobowiązanie do faktury zakupu?"));
    EXPECT_EQ(recorder().last().request.width, 390);
    EXPECT_EQ(recorder().last().request.rememberCaption, QStringLiteral("Nie zadawaj więcej tego pytania"));
    // Returns false without a dialog although the remembered answer was Yes, and the count below
    // stays at 1. The tick therefore silences both the question and the printout.
    EXPECT_FALSE(kel::purchases::AskPrintPayable(nullptr));
    EXPECT_EQ(recorder().count(), 1u);
    WriteRememberedAnswer(QStringLiteral("ZOBFZ"), false);

    const int fz = Invoice();
    Line(fz, goods);
    TRecordedDialogs save;
    save.ChosenWarehouse = warehouse;
    TPurchaseInvoiceSave s(*tx, *main, save, Input(fz));
    ASSERT_TRUE(Save(s, *tx, fz, true)) << Failure.toStdString();
    // Read through tx, because the receipt just created is not committed and other connections do
    // not see it.
    const QString number = kel::purchases::ReceiptNumberText(*tx, s.CreatedReceiptId);
    EXPECT_TRUE(number.startsWith(QStringLiteral("PZ "))) << number.toStdString();
    // An id of 0 means that the save made no receipt, and it gives an empty text instead of a
    // number.
    EXPECT_EQ(kel::purchases::ReceiptNumberText(*tx, 0), QString());
    recorder().answer(ModalResult::No);
    EXPECT_FALSE(kel::purchases::AskPrintReceipt(nullptr, number));
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz wydrukować dokument PZ „%1”?").arg(number));
}

} // namespace

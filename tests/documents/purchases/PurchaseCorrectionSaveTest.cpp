// The purchase correction's save without its window: the three checks and
// their texts, the receivable or payable by the correction's sign, the
// return issue asked before the number and written in the same savepoint
// (with its cost batches under chosen deliveries, and its audit entry only
// when made), a failure while the issue is asked about refusing the save,
// a failure in the issue undoing the numbered correction, and two
// workstations saving at once getting consecutive numbers.
#include "tests/documents/generators/GeneratorFixture.h"

#include "documents/base/DocumentNumbering.h"
#include "documents/conversions/CorrectionFromInvoice.h"
#include "documents/generators/ReturnGenerators.h"
#include "core/MirtRights.h"
#include "documents/purchases/PurchaseCorrectionDialogs.h"
#include "documents/purchases/PurchaseCorrectionSave.h"
#include "platform/db/Transaction.h"

#include <atomic>
#include <thread>

using kel::purchases::TCorrectionSaveFocus;
using kel::purchases::TPurchaseCorrectionSave;
using kel::purchases::TPurchaseCorrectionSaveInput;
using kel::purchases::TPurchaseCorrectionWindowDialogs;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Saves purchase corrections against a real database connection and compares the rows, dialogs and
// audit entries left behind. A test builds an invoice with its receipt, prepares a correction from
// it, fills a save input and drives the save object through Prepare, numbering and Write. Dialogs
// are answered either by the recorder or by scripted classes, so answers must be set before the
// step that asks. PurchaseInvoice and Prepared both read w, so it has to name the same warehouse
// across the two calls for the returned goods to be found in stock.
class PurchaseCorrectionSaving : public kel::gentest::GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        w = md->warehouse(QStringLiteral("Zwroty"));
        goods = Goods(QStringLiteral("KZ"));
        kel::test::MasterData::Customer s;
        s.name = QStringLiteral("Dostawca korekty");
        s.supplier = true;
        supplier = md->customer(s);
        // A process-wide switch, not a fixture value: the audit counts below need it on, and the
        // state found here has to be put back for whatever runs next.
        savedAudit = AuditLogActive;
        AuditLogActive = true;
    }
    void TearDown() override
    {
        AuditLogActive = savedAudit;
        GeneratorFixture::TearDown();
    }

    // A purchase invoice of 10 pieces at 3.00 received by one receipt into
    // the warehouse; Receipt gets the receipt line.
    int PurchaseInvoice(kel::db::Connection& C, kel::test::MasterData& M, int Supplier, int Goods, int& ReceiptLine,
                        const QString& Number = QStringLiteral("DOST/1"))
    {
        // Number goes to NRORG, the supplier's own number, while NR is the same 'FZ/1' for each
        // invoice made here; the two-workstation test tells its invoices apart by NRORG.
        const int fz = kel::test::insertId(C, QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, X_FIRMA, X_WALUTA, KURSWALUTY, "
                                                             "TERMINPLATNOSCI) VALUES (CAST('2026-02-01 10:00' AS timestamp), "
                                                             "'FZ/1', :N, :F, -1, 1, DATE '2026-02-15')"),
                                           {Number, Supplier});
        kel::test::MasterData::Receipt r;
        r.warehouse = w;
        r.date = QStringLiteral("2026-02-01 10:00");
        r.supplier = Supplier;
        const int pz = M.receipt(r);
        kel::test::exec(C, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {pz, fz});
        const int fzLine = kel::test::insertId(C, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, "
                                                                 "LP, X_VAT) VALUES (:F, :T, 10, 3.00, 1, :V)"),
                                               {fz, Goods, M.vat23()});
        ReceiptLine = M.receiptLine(pz, Goods, QStringLiteral("10"), QStringLiteral("3.00"));
        // Ties the receipt line to the invoice line. Together with the PZ_X_FZ row above, this is
        // the path from a correction of the invoice back to the stock it brought in.
        kel::test::exec(C, QStringLiteral("UPDATE PZ_X_TOWAR SET X_FZ_X_POZYCJA = :F WHERE ID = :ID"), {fzLine, ReceiptLine});
        kel::test::exec(C, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
        return fz;
    }

    // The correction prepared from the invoice, numbered by the user as
    // DOST/K1, its one line changed by Quantity and Price, in the warehouse.
    int Prepared(kel::db::Connection& C, int Fz, const QString& Quantity, const QString& Price)
    {
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function returning int. After a failed conversion the updates below
        // still run with the returned id.
        const int kfz = CreateKFZFromFZ(Fz, C);
        EXPECT_GT(kfz, 0);
        kel::test::exec(C, QStringLiteral("UPDATE KFZ SET NRORG = 'DOST/K1' WHERE ID = :K"), {kfz});
        // On a correction ILOSC and CENANETTO hold the change, not the new value: -2 with 0 sends
        // two pieces back at the old price, 0 with 1.00 raises the price of the unchanged 10
        // pieces. The values travel as text and are cast by the server, so no binary rounding gets
        // in.
        kel::test::exec(C, QStringLiteral("UPDATE KFZ_X_POZYCJA SET ILOSC = CAST(:Q AS numeric), CENANETTO = CAST(:P AS numeric), "
                                          "X_MAGAZYN = :M WHERE X_KFZ = :K"),
                        {Quantity, Price, w, kfz});
        return kfz;
    }

    // With WarehousesChosen the warehouse step counts as answered and the save relies on the
    // X_MAGAZYN that Prepared wrote. Pass false to have the save call ChooseReturnWarehouses, as
    // the failing-dialog test does.
    TPurchaseCorrectionSaveInput Input(int Kfz, bool WarehousesChosen = true)
    {
        TPurchaseCorrectionSaveInput in;
        in.KfzId = Kfz;
        in.NumbersCorrection = true;
        if (WarehousesChosen)
            in.Given.WarehousesChosen = true;
        return in;
    }

    // The save as the window runs it: the questions, then under one
    // savepoint the series locked, the number and the writes. False with
    // Failure when something refused or failed (all of it undone).
    bool Save(TPurchaseCorrectionSave& S, kel::db::Connection& C, int Kfz)
    {
        // Cleared first so that a text left by an earlier save in the same test cannot be taken
        // for this one's.
        Failure.clear();
        // Questions come before the savepoint and the numbering lock, so no series is held while
        // somebody is thinking over a dialog. A refusal here has already been told through the
        // dialogs; Failure gets just a marker.
        if (!S.Prepare()) {
            Failure = QStringLiteral("prepare");
            return false;
        }
        try {
            // Two levels of try: the inner one needs sp alive to roll back to it, the outer one
            // catches a DbError thrown by creating the savepoint or by the rollback itself.
            kel::db::Savepoint sp(C);
            try {
                // The lock must precede NextDocumentNumber, or two connections could read the same
                // last number. The scopes are asked for after Prepare, when it is settled whether
                // a return issue will need a number of its own.
                LockDocumentNumbering(C, S.NumberingScopes());
                TNumberingRequest r;
                r.NumberingTable = QStringLiteral("KFZ");
                // The number is requested for the date stored on the correction, not for the
                // moment of the save.
                r.Date = kel::test::value(C, QStringLiteral("SELECT DATA FROM KFZ WHERE ID = :K"), {Kfz}).toDateTime();
                const TAssignedNumber n = NextDocumentNumber(C, r);
                kel::test::exec(C, QStringLiteral("UPDATE KFZ SET IDX = :I, NR = :N WHERE ID = :K"), {n.Idx, n.Number, Kfz});
                // Runs after the number is stored, inside the same savepoint, so an exception from
                // the writes takes the number back with it.
                S.Write(QStringLiteral("KFZ ") + n.Number);
                sp.release();
                return true;
            } catch (const std::exception& e) {
                sp.rollback();
                // Kel's own exceptions carry their text as a QString in message(); for others
                // what() is read as UTF-8.
                const auto* k = dynamic_cast<const kel::KelException*>(&e);
                Failure = k ? k->message() : QString::fromUtf8(e.what());
                return false;
            }
        } catch (const kel::db::DbError& e) {
            Failure = e.message();
            return false;
        }
    }

    // Gives the receivables and payables of a correction as one string, split by a bar: "N 7.38|"
    // is one receivable and no payable, "|Z 12.30" the reverse. string_agg yields NULL over no
    // rows, hence the COALESCE on each side. Amounts are joined with commas, so a doubled item
    // also breaks the comparison.
    QString itemsOf(int Kfz)
    {
        return text(QStringLiteral("SELECT COALESCE((SELECT string_agg('N ' || KWOTA, ',') FROM NALEZNOSC WHERE TYPDOKUMENTU = 6 "
                                   "AND X_DOKUMENT = :K), '') || '|' || COALESCE((SELECT string_agg('Z ' || KWOTA, ',') "
                                   "FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 6 AND X_DOKUMENT = :K2), '')"),
                    {Kfz, Kfz});
    }
    // Counts over the whole log, whoever wrote the entries, so tests take the count before the
    // save and compare the difference.
    int issueAudits()
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS LIKE 'Wydanie towaru dla %' AND X_PRAWA = 402"));
    }

    // Why the last Save returned false: "prepare" when Prepare refused, otherwise the text of the
    // exception.
    QString Failure;
    // The window's dialogs without a window: the recorder answers them.
    TPurchaseCorrectionWindowDialogs dialogs{nullptr};
    bool savedAudit = false;
    int w = 0, goods = 0, supplier = 0;
};

// Compared with the recorded text as a whole, so the \r\n belongs to the expected wording.
const QString IssueQuestion = QStringLiteral("Czy utworzyć dokument magazynowy\r\ndla korygowanych ilości towaru?");

// Each case spoils a fresh correction of the same invoice, so a refusal is caused by that one
// change and not by what an earlier case left.
TEST_F(PurchaseCorrectionSaving, EachCheckRefusesWithItsTextAndWritesNothing)
{
    const int eur = md->currency(QStringLiteral("EUR"), QStringLiteral("EUR"));
    struct Case {
        const char* name;
        const char* change;
        QString text;
        TCorrectionSaveFocus focus;
    };
    // The number case stores two blanks rather than NULL: a number made of spaces counts as
    // missing too.
    const QList<Case> cases{
        {"no supplier", "UPDATE KFZ SET X_FIRMA = NULL WHERE ID = :K", TPurchaseCorrectionSave::NoSupplierText(),
         TCorrectionSaveFocus::Supplier},
        {"no correction number", "UPDATE KFZ SET NRORG = '  ' WHERE ID = :K", TPurchaseCorrectionSave::NoNumberText(),
         TCorrectionSaveFocus::OriginalNumber},
        {"foreign currency without a rate date", "UPDATE KFZ SET X_WALUTA = :W, DATAKURSU = NULL WHERE ID = :K",
         TPurchaseCorrectionSave::NoRateDateText(), TCorrectionSaveFocus::RateDate},
    };
    int line = 0;
    const int fz = PurchaseInvoice(*tx, *md, supplier, goods, line);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int kfz = Prepared(*tx, fz, QStringLiteral("-2"), QStringLiteral("0"));
        const QString sql = QString::fromLatin1(k.change);
        // Parameters are listed in the order their placeholders appear, so :W comes before :K in
        // the currency case; the other statements take the id alone.
        exec(sql, sql.contains(QLatin1String(":W")) ? QVariantList{eur, kfz} : QVariantList{kfz});
        recorder().clear();
        TCorrectionSaveFocus focused = TCorrectionSaveFocus::None;
        // The callback stands in for the window moving its focus. Starting from None shows that
        // the save really named a field.
        TPurchaseCorrectionWindowDialogs focusing(nullptr, {}, [&](TCorrectionSaveFocus F) { focused = F; });
        TPurchaseCorrectionSave s(focusing, *tx, Input(kfz));
        EXPECT_FALSE(Save(s, *tx, kfz));
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
        EXPECT_EQ(recorder().last().text(), k.text);
        EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
        EXPECT_EQ(focused, k.focus);
        // The untouched placeholder number and B_PRINTED still false show that the refusal came
        // before numbering.
        EXPECT_EQ(text(QStringLiteral("SELECT NR || ' ' || B_PRINTED FROM KFZ WHERE ID = :K"), {kfz}),
                  QStringLiteral("- Nowy dokument false"));
    }
}

// A quantity change of 0 leaves nothing to send back, so the issue question must not appear; no
// answer is queued for it.
TEST_F(PurchaseCorrectionSaving, RaisedPricesLeaveAPayableAndAskNothing)
{
    int line = 0;
    const int fz = PurchaseInvoice(*tx, *md, supplier, goods, line);
    const int kfz = Prepared(*tx, fz, QStringLiteral("0"), QStringLiteral("1.00"));
    TPurchaseCorrectionSave s(dialogs, *tx, Input(kfz));
    ASSERT_TRUE(Save(s, *tx, kfz)) << Failure.toStdString();
    EXPECT_EQ(recorder().count(), 0u);
    // 10 x 1.00 more, 23 % VAT: the supplier is owed 12.30.
    EXPECT_EQ(itemsOf(kfz), QStringLiteral("|Z 12.30"));
    EXPECT_EQ(text(QStringLiteral("SELECT B_PRINTED FROM KFZ WHERE ID = :K"), {kfz}), QStringLiteral("true"));
    EXPECT_EQ(s.CreatedIssueId, 0);
}

TEST_F(PurchaseCorrectionSaving, AReturnLeavesAReceivableAndItsIssueWhenAskedOnce)
{
    // Turns on chosen deliveries, under which the issue line gets KOSZT rows naming the receipt
    // line it draws on; the check further down reads them.
    SetMethod(true);
    int line = 0;
    const int fz = PurchaseInvoice(*tx, *md, supplier, goods, line);
    const int kfz = Prepared(*tx, fz, QStringLiteral("-2"), QStringLiteral("0"));
    const int audits = issueAudits();
    // Queued ahead because Prepare, called inside Save, asks at once and takes the answer from the
    // recorder.
    recorder().answer(ModalResult::Yes);
    TPurchaseCorrectionSave s(dialogs, *tx, Input(kfz));
    ASSERT_TRUE(Save(s, *tx, kfz)) << Failure.toStdString();
    EXPECT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), IssueQuestion);
    // Two pieces at 3.00 back, 23 % VAT: the supplier owes 7.38, the sign
    // turned; no payable.
    EXPECT_EQ(itemsOf(kfz), QStringLiteral("N 7.38|"));
    ASSERT_GT(s.CreatedIssueId, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_KFZ = :K AND X_WZ = :W"), {kfz, s.CreatedIssueId}), 1);
    // The issue draws on the invoice's receipt line.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(K.TYPDOKUMENTU || ':' || K.X_DOKUMENT_X_TOWAR || ' ' || K.ILOSC, ';') "
                                  "FROM WZ_X_TOWAR X JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = X.ID WHERE X.X_WZ = :W"),
                   {s.CreatedIssueId}),
              QStringLiteral("10:%1 2.000").arg(line));
    EXPECT_EQ(issueAudits(), audits + 1);

    // Saved again, nothing more is offered.
    recorder().clear();
    // The correction already has its number, so this run skips Save and its numbering and calls
    // Prepare and Write directly. No answer is queued: the existing WZ_X_KFZ link must be enough
    // to keep the question away.
    TPurchaseCorrectionSaveInput again = Input(kfz);
    again.NumbersCorrection = false;
    TPurchaseCorrectionSave s2(dialogs, *tx, again);
    ASSERT_TRUE(s2.Prepare());
    s2.Write(QStringLiteral("KFZ"));
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_KFZ = :K"), {kfz}), 1);
}

// Both halves end with a saved correction and no issue: declining the question and giving up at
// the shortage are the user's choices, not failures. Contrast the next test, where an error in the
// same stage refuses the save.
TEST_F(PurchaseCorrectionSaving, NoIssueWithoutItsAuditAndAShortageIsTold)
{
    int line = 0;
    const int fz = PurchaseInvoice(*tx, *md, supplier, goods, line);
    const int audits = issueAudits();

    // Since this correction is saved without an issue, all 10 pieces are still in stock for the
    // second half, which asks for 12.
    const int declined = Prepared(*tx, fz, QStringLiteral("-2"), QStringLiteral("0"));
    recorder().answer(ModalResult::No);
    TPurchaseCorrectionSave no(dialogs, *tx, Input(declined));
    ASSERT_TRUE(Save(no, *tx, declined)) << Failure.toStdString();
    EXPECT_EQ(no.CreatedIssueId, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_KFZ = :K"), {declined}), 0);
    EXPECT_EQ(issueAudits(), audits);

    // 12 asked back of the 10 in stock: the dialog refused, the text told,
    // the correction saved without an issue.
    const int tooMuch = Prepared(*tx, fz, QStringLiteral("-12"), QStringLiteral("0"));
    Offered seen;
    // Sets the answer to the shortage dialog beforehand; seen.Shown later proves that the dialog
    // was reached and the save did not pass over the missing 2 pieces.
    AnswerShortage(mrCancel, seen);
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    TPurchaseCorrectionSave shortOf(dialogs, *tx, Input(tooMuch));
    ASSERT_TRUE(Save(shortOf, *tx, tooMuch)) << Failure.toStdString();
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(recorder().last().text(), ReturnShortageText());
    EXPECT_EQ(shortOf.CreatedIssueId, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_KFZ = :K"), {tooMuch}), 0);
    EXPECT_EQ(issueAudits(), audits);
}

// A statement the server refuses while the return issue is asked about
// (here in the warehouse step) stops the save with its text: the
// correction is not saved as if no issue had been wanted.
TEST_F(PurchaseCorrectionSaving, AFailureWhileTheReturnIsAskedRefusesTheSaveAndKeepsNothingOfIt)
{
    int line = 0;
    const int fz = PurchaseInvoice(*tx, *md, supplier, goods, line);
    const int kfz = Prepared(*tx, fz, QStringLiteral("-2"), QStringLiteral("0"));
    // A second warehouse, different from the one Prepared wrote, so that a change left behind by
    // the failed step would be visible.
    const int other = md->warehouse(QStringLiteral("Inny"));
    struct TFailingReturnDialogs : TReturnIssueDialogs {
        bool AskReturnIssue(const QString&) override { return true; }
        bool ChooseReturnWarehouses(int KfzId, kel::db::Connection& C) override
        {
            // A valid write just before the failing statement gives the save something to undo;
            // without it, the check on X_MAGAZYN at the end would prove nothing.
            kel::test::exec(C, QStringLiteral("UPDATE KFZ_X_POZYCJA SET X_MAGAZYN = :M WHERE X_KFZ = :K"), {Warehouse, KfzId});
            // A genuine server error. PostgreSQL then rejects further statements in the
            // transaction until it is rolled back, at least to a savepoint.
            kel::test::exec(C, QStringLiteral("SELECT 1 / 0"));
            return true;
        }
        bool AcceptReturnShortage(kel::db::Connection&, const QList<TShortageRow>&, const QString&) override { return true; }
        void InformReturnIssue(const QString&) override {}
        int Warehouse = 0;
    };
    // Collects refusal texts in a list instead of showing them, and hands the save the failing
    // return dialogs it owns.
    struct TScriptedDialogs : kel::purchases::TPurchaseCorrectionSaveDialogs {
        void PostPending() override {}
        void Refuse(const QString& Text, TCorrectionSaveFocus) override { Refused << Text; }
        TReturnIssueDialogs& ReturnIssue() override { return Returns; }
        TFailingReturnDialogs Returns;
        QStringList Refused;
    } scripted;
    scripted.Returns.Warehouse = other;
    // False leaves the warehouse step unanswered, so ChooseReturnWarehouses is called and its
    // error raised.
    TPurchaseCorrectionSave s(scripted, *tx, Input(kfz, false));
    // Prepare is called without the Save helper, so no savepoint of the test surrounds it. The
    // usable transaction and the old warehouse checked below must therefore come from Prepare's
    // own recovery.
    EXPECT_FALSE(s.Prepare());
    ASSERT_EQ(scripted.Refused.size(), 1);
    EXPECT_TRUE(scripted.Refused.first().contains(QLatin1String("division by zero"))) << scripted.Refused.first().toStdString();
    EXPECT_TRUE(IsTransactionUsable(*tx));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KFZ_X_POZYCJA WHERE X_KFZ = :K AND X_MAGAZYN = :M"), {kfz, w}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_KFZ = :K"), {kfz}), 0);
}

TEST_F(PurchaseCorrectionSaving, AFailureInTheIssueUndoesTheNumberedCorrection)
{
    int line = 0;
    const int fz = PurchaseInvoice(*tx, *md, supplier, goods, line);
    const int kfz = Prepared(*tx, fz, QStringLiteral("-2"), QStringLiteral("0"));
    // The trigger rejects the row linking the issue to the correction, which is written after the
    // correction has its number. Function and trigger are created in the test's transaction, and
    // PostgreSQL undoes such definitions when it is rolled back.
    exec(QStringLiteral("CREATE FUNCTION TEST_ZEZ_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION 'zwrot odrzucony'; END $$"));
    exec(QStringLiteral("CREATE TRIGGER TEST_ZEZ_ODMOWA BEFORE INSERT ON WZ_X_KFZ FOR EACH ROW EXECUTE FUNCTION TEST_ZEZ_ODMOWA()"));
    const int audits = issueAudits();
    recorder().answer(ModalResult::Yes);
    TPurchaseCorrectionSave s(dialogs, *tx, Input(kfz));
    EXPECT_FALSE(Save(s, *tx, kfz));
    EXPECT_TRUE(Failure.contains(QLatin1String("zwrot odrzucony"))) << Failure.toStdString();
    EXPECT_TRUE(IsTransactionUsable(*tx));
    // The number was stored before the failure, so the placeholder being back shows that the
    // rollback to the savepoint reached past the issue to the correction itself.
    EXPECT_EQ(text(QStringLiteral("SELECT NR || ' ' || B_PRINTED FROM KFZ WHERE ID = :K"), {kfz}),
              QStringLiteral("- Nowy dokument false"));
    // Filtering by the fixture's own supplier keeps return issues of other data out of the count.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ WHERE TYP_WYDANIA = 2 AND X_FIRMA = :F"), {supplier}), 0);
    EXPECT_EQ(issueAudits(), audits);
}

// Two workstations save corrections with return issues at once: the second
// waits for the first's numbers and takes the next correction and issue
// numbers.
TEST_F(PurchaseCorrectionSaving, TwoWorkstationsSavingAtOnceGetConsecutiveNumbers)
{
    // Made through main and not through tx, because both workstations' connections must see the
    // supplier, goods and invoices, and uncommitted rows are invisible to another connection.
    kel::test::MasterData committed(*main);
    kel::test::MasterData::Customer s;
    s.name = QStringLiteral("Dostawca dwóch stanowisk");
    s.supplier = true;
    const int shared = committed.customer(s);
    kel::test::MasterData::Goods g;
    g.name = QStringLiteral("Towar dwóch stanowisk");
    g.symbol = QStringLiteral("DS");
    const int item = committed.goods(g);
    const int savedW = w;
    // The invoice and correction helpers take the warehouse from w, so it is swapped for the
    // shared one here and restored at the end.
    w = committed.warehouse(QStringLiteral("Zwroty dwóch stanowisk"));
    int lineA = 0, lineB = 0;
    const int fzA = PurchaseInvoice(*main, committed, shared, item, lineA);
    const int fzB = PurchaseInvoice(*main, committed, shared, item, lineB, QStringLiteral("DOST/2"));
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    const int kfzA = Prepared(*tx, fzA, QStringLiteral("-1"), QStringLiteral("0"));
    const int kfzB = Prepared(*other, fzB, QStringLiteral("-1"), QStringLiteral("0"));

    TPurchaseCorrectionSaveInput inA = Input(kfzA);
    // Answers the issue question in advance. The second save gets the same, so no dialog has to be
    // answered from its thread.
    inA.Given.IssueGoods = true;
    TPurchaseCorrectionSave saveA(dialogs, *tx, inA);
    // Released from its savepoint but not committed: the first workstation still holds its
    // numbering locks when the second one starts.
    ASSERT_TRUE(Save(saveA, *tx, kfzA)) << Failure.toStdString();

    TPurchaseCorrectionSaveInput inB = Input(kfzB);
    inB.Given.IssueGoods = true;
    TPurchaseCorrectionSave saveB(dialogs, *other, inB);
    // Atomic because the thread sets it while the main thread is using it. savedB and failureB are
    // plain, since they are read after the join.
    std::atomic<int> pid{0};
    bool savedB = false;
    QString failureB;
    std::thread second([&] {
        // Fetched before anything that can block, as the main thread needs this backend's id to
        // see it waiting.
        pid = kel::test::value(*other, QStringLiteral("SELECT pg_backend_pid()")).toInt();
        savedB = saveB.Prepare();
        if (!savedB)
            return;
        try {
            // Expected to block here until the first workstation commits; the next number is then
            // read with the first one's already visible.
            LockDocumentNumbering(*other, saveB.NumberingScopes());
            TNumberingRequest r;
            r.NumberingTable = QStringLiteral("KFZ");
            r.Date = QDateTime(QDate::currentDate(), QTime(12, 0));
            const TAssignedNumber n = NextDocumentNumber(*other, r);
            kel::test::exec(*other, QStringLiteral("UPDATE KFZ SET IDX = :I, NR = :N WHERE ID = :K"), {n.Idx, n.Number, kfzB});
            saveB.Write(QStringLiteral("KFZ ") + n.Number);
        } catch (const std::exception& e) {
            savedB = false;
            failureB = QString::fromUtf8(e.what());
        }
    });
    // The first transaction is committed after the second is seen waiting. Committing earlier
    // could let the second run through without any contest, and consecutive numbers would prove
    // nothing about the lock.
    EXPECT_TRUE(kel::test::waitsOnLock(*main, pid));
    ASSERT_TRUE(CommitTransaction(*tx));
    second.join();
    ASSERT_TRUE(savedB) << failureB.toStdString();
    ASSERT_TRUE(CommitTransaction(*other));
    // Reads through main, which sees the rows once both transactions are committed; hence both
    // commits come first.
    const auto idx = [&](const QString& Sql, int Id) { return kel::test::value(*main, Sql, {Id}).toInt(); };
    const QString kfzIdx = QStringLiteral("SELECT IDX FROM KFZ WHERE ID = :K");
    const QString wzIdx = QStringLiteral("SELECT W.IDX FROM WZ W JOIN WZ_X_KFZ X ON X.X_WZ = W.ID WHERE X.X_KFZ = :K");
    EXPECT_EQ(idx(kfzIdx, kfzB), idx(kfzIdx, kfzA) + 1);
    EXPECT_EQ(idx(wzIdx, kfzB), idx(wzIdx, kfzA) + 1);

    // What the two committed is taken away again.
    for (const char* sql :
         {"DELETE FROM KOSZT WHERE WYD_TYP = 11 AND X_WYD_X_TOWAR IN (SELECT T.ID FROM WZ_X_TOWAR T JOIN WZ_X_KFZ X "
          "ON X.X_WZ = T.X_WZ WHERE X.X_KFZ IN (:A, :B))",
          "DELETE FROM WZ_X_TOWAR WHERE X_WZ IN (SELECT X_WZ FROM WZ_X_KFZ WHERE X_KFZ IN (:A, :B))",
          "DELETE FROM WZ WHERE ID IN (SELECT X_WZ FROM WZ_X_KFZ WHERE X_KFZ IN (:A, :B))",
          "DELETE FROM WZ_X_KFZ WHERE X_KFZ IN (:A, :B)",
          "DELETE FROM NALEZNOSC WHERE TYPDOKUMENTU = 6 AND X_DOKUMENT IN (:A, :B)",
          "DELETE FROM KFZ_X_POZYCJA WHERE X_KFZ IN (:A, :B)", "DELETE FROM KFZ WHERE ID IN (:A, :B)"})
        kel::test::exec(*main, QString::fromLatin1(sql), {kfzA, kfzB});
    kel::test::exec(*main, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    w = savedW;
    // The old transaction was ended by the commit, so the fixture gets a new one. md was built on
    // the old connection and has to be rebuilt after tx is replaced, not before.
    tx.reset(OpenTransactionConnection(nullptr, true));
    md.emplace(*tx);
}

} // namespace

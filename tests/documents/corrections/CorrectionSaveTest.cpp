// The save of a sales correction without its window: its checks in their
// order, the goods return (batches taken in order, lines split by hand,
// what earlier returns left, a line lowered by more than its issues gave
// out, serial pieces, the cost of a line returned from several batches, a
// receipt linked by hand, the renewal), which raised lines ask for an
// issue by hand, a failure inside the return undoing everything, and two
// workstations saving returns at once: numbered one after the other, never
// returning one batch twice, locking the goods items before their cost
// rows.
#include "tests/documents/corrections/CorrectionFixture.h"

#include "documents/base/DocumentNumbering.h"
#include "platform/db/Transaction.h"

#include <algorithm>

namespace {

using kel::corrections::TCorrectionSaveFocus;
using kel::correctiontest::TScriptedDialogs;

// Each test starts from stock, invoices and goods issues committed through c, then makes its
// corrections on tx, whose open work TearDown rolls back. The fixture's fields carry the setup:
// the helpers fill fs, goods, line and issueLines, and a later invoiceLine replaces fs, so a test
// with two invoices copies it first. A save runs as prepare, where the checks and dialogs happen,
// and then write, which works under a savepoint. Results are read back on the connection that
// wrote them, because other connections see them only after its commit.
class CorrectionSaving : public kel::correctiontest::CorrectionFixture {};

// The log entry TScriptedDialogs::AskReturn keeps when the quantities typed into a split do not
// add up to the change declared on the correction line. The "Q:" prefix has to match the one
// AskReturn adds.
QString mismatch()
{
    return QStringLiteral("Q:") + kel::corrections::SplitMismatchQuestion();
}

// Each case breaks one condition on an otherwise acceptable correction, or leaves it acceptable,
// and expects either exactly one refusal with its focus or no dialog at all.
TEST_F(CorrectionSaving, TheChecksRefuseInTheirOrderAndChangeNothing)
{
    // Called for the invoice it leaves in fs. The corrections below change the quantity by 0, so
    // no goods return gets mixed into the checks.
    twoBatchGoods();
    const int eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
    struct Case {
        const char* name;
        const char* update;  // on the correction :K, before the save
        bool wasNew;
        QString refusal;     // empty: accepted
        TCorrectionSaveFocus focus;
    };
    // A reason of blanks counts as empty, but only a new correction needs one: the saved one
    // passes with NULL. An advance correction has separate texts for a missing amount and for one
    // that is not negative, so 0 and +5 are refused alike and -100.00 passes. A currency other
    // than the home one needs its rate date.
    const Case cases[] = {
        {"no reason on a new correction", "UPDATE KFS SET UWAGI = '  ' WHERE ID = :K", true,
         QStringLiteral("Puste pole uwag, proszę wprowadzić informacje o przyczynie korekty."), TCorrectionSaveFocus::Remarks},
        {"no reason on a saved one", "UPDATE KFS SET UWAGI = NULL WHERE ID = :K", false, {}, TCorrectionSaveFocus::None},
        {"advance without its amount", "UPDATE KFS SET B_ZALICZKA = TRUE, ZALICZKA = NULL WHERE ID = :K", true,
         QStringLiteral("Nie została podana wartość korekty zaliczki."), TCorrectionSaveFocus::Advance},
        {"advance of 0", "UPDATE KFS SET B_ZALICZKA = TRUE, ZALICZKA = 0 WHERE ID = :K", true,
         QStringLiteral("Niepoprawna wartość korekty zaliczki.\r\nWartość wprowadzamy ze znakiem minus."),
         TCorrectionSaveFocus::Advance},
        {"advance of +5", "UPDATE KFS SET B_ZALICZKA = TRUE, ZALICZKA = 5 WHERE ID = :K", true,
         QStringLiteral("Niepoprawna wartość korekty zaliczki.\r\nWartość wprowadzamy ze znakiem minus."),
         TCorrectionSaveFocus::Advance},
        {"advance of -100.00", "UPDATE KFS SET B_ZALICZKA = TRUE, ZALICZKA = -100.00 WHERE ID = :K", true, {},
         TCorrectionSaveFocus::None},
        {"no customer", "UPDATE KFS SET X_FIRMA = NULL WHERE ID = :K", true, QStringLiteral("Nie wybrano klienta"),
         TCorrectionSaveFocus::Customer},
        {"no lines", "DELETE FROM KFS_X_POZYCJA WHERE X_KFS = :K", true,
         QStringLiteral("Dokument nie zawiera żadnej pozycji"), TCorrectionSaveFocus::Lines},
        {"euro without a rate date", "UPDATE KFS SET X_WALUTA = :E, DATAKURSU = NULL WHERE ID = :K", true,
         QStringLiteral("Brak określonej daty dla kursu waluty."), TCorrectionSaveFocus::RateDate},
        {"euro with a rate date", "UPDATE KFS SET X_WALUTA = :E, DATAKURSU = '2017-05-09' WHERE ID = :K", true, {},
         TCorrectionSaveFocus::None},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Undoes the case's correction and its update, so that corrections of the same invoice do
        // not pile up from one case to the next.
        kel::db::Savepoint scope(*tx);
        const int kfs = correction(*tx, fs, QStringLiteral("0"));
        kel::db::Query u(*tx, QString::fromLatin1(k.update));
        // Only the two euro statements contain :E, so the currency is bound for those alone; :K is
        // in every statement.
        if (QString::fromLatin1(k.update).contains(QLatin1String(":E")))
            u.setParam(QStringLiteral("E"), eur);
        u.setParam(QStringLiteral("K"), kfs);
        u.exec();
        TScriptedDialogs d(*tx);
        // The last two arguments say that no quantity was changed and that the save is not final.
        // save returns a default TSaved when Prepare refuses, so Prepared is true only for a
        // correction that passed all the checks.
        const auto saved = save(*tx, d, kfs, k.wasNew, false, false);
        EXPECT_EQ(saved.Prepared, k.refusal.isEmpty());
        // Comparing the whole list also shows that a refusal is the last thing asked or told, and
        // that an accepted correction with a change of 0 does not even ask for the warehouse.
        EXPECT_EQ(d.Shown, k.refusal.isEmpty() ? QStringList() : QStringList{QStringLiteral("E:") + k.refusal});
        EXPECT_EQ(d.Focus, k.focus);
        scope.rollback();
    }
}

// Follows one return of 7 pieces through all that it writes: the receipt and its lines, the cost
// rows that take the pieces back, the cost on the correction line and the receipt's number.
TEST_F(CorrectionSaving, ABatchIsTakenWholeBeforeTheNextAndTheLineCostsWhatItsPartsCost)
{
    twoBatchGoods();
    const int kfs = correction(*tx, fs, QStringLiteral("-7"));
    // Dated in another year than today's: the receipt is numbered in the
    // correction's year.
    kel::test::exec(*tx, QStringLiteral("UPDATE KFS SET DATA = '2018-01-15 12:00' WHERE ID = :K"), {kfs});
    // No split and no answer is scripted. A single issue line gave out all ten pieces, so the save
    // can divide the 7 among the batches itself, and the warehouse is the one thing it asks for.
    TScriptedDialogs d(*tx);
    d.Warehouse = returns;
    const auto saved = save(*tx, d, kfs);
    ASSERT_TRUE(saved.Written);
    EXPECT_EQ(d.Shown, QStringList{QStringLiteral("W")});
    ASSERT_GT(saved.Receipt, 0);
    EXPECT_FALSE(saved.ManualIssue);
    // The batch of 6 at 2.00 first, then 1 of the 4 at 3.00.
    EXPECT_EQ(receiptLines(*tx, saved.Receipt), QStringLiteral("6@2.0000 1@3.0000"));
    // The row reads: TYP_PRZYJECIA 2, made automatically, in the warehouse chosen in the dialog,
    // for the invoice's customer, tied to the goods issue the pieces left with, dated as the
    // correction and not today, and linked to this correction exactly once.
    EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT ROW(TYP_PRZYJECIA, B_AUTO, X_MAGAZYN = :M, X_FIRMA = :F, "
                                                  "X_WZ = (SELECT X_WZ FROM WZ_X_TOWAR WHERE ID = :W), "
                                                  "DATA = (SELECT DATA FROM KFS WHERE ID = :K), "
                                                  "(SELECT COUNT(*) FROM PZ_X_KFS WHERE X_PZ = PZ.ID AND X_KFS = :K))::text "
                                                  "FROM PZ WHERE ID = :P"),
                              {returns, customer, issueLines.first(), kfs, saved.Receipt}),
              QStringLiteral("(2,t,t,t,t,t,1)"));
    // Each receipt line takes its part back from the issue line, naming
    // the batch it came from.
    EXPECT_EQ(kel::test::value(*tx,
                               QStringLiteral("SELECT string_agg(K.ILOSC::text || ' ' || K.KOSZT::text || ' ' || "
                                              "(K.ZZ_TYP = S.TYPDOKUMENTU AND K.X_ZZ_X_TOWAR = S.X_DOKUMENT_X_TOWAR)::text, "
                                              "', ' ORDER BY L.LP) "
                                              "FROM PZ_X_TOWAR L JOIN KOSZT K ON K.WYD_TYP = 10 AND K.X_WYD_X_TOWAR = L.ID "
                                              "AND K.TYPDOKUMENTU = 11 AND K.X_DOKUMENT_X_TOWAR = :W "
                                              "JOIN KOSZT S ON S.WYD_TYP = 11 AND S.X_WYD_X_TOWAR = :W "
                                              "AND S.CENAZAKUPU = K.CENAZAKUPU WHERE L.X_PZ = :P"),
                               {issueLines.first(), saved.Receipt})
                  .toString(),
              QStringLiteral("6.000 12.00 true, 1.000 3.00 true"));
    // 6 x 2.00 + 1 x 3.00 = 15.00 for 7 pieces: 2.1429 each.
    EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT KOSZT || ' ' || CENAZAKUPU FROM KFS_X_POZYCJA WHERE X_KFS = :K"),
                              {kfs}),
              QStringLiteral("15.00 2.1429"));
    // The receipt is numbered in its own series, in the correction's year.
    const int year = 2018;
    // The expected number is one above the highest among the other receipts of the same
    // TYP_PRZYJECIA and year, so the check needs no fixed starting number and holds when earlier
    // tests have left receipts behind.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT IDX FROM PZ WHERE ID = :P"), {saved.Receipt}).toInt(),
              kel::test::value(*tx,
                               QStringLiteral("SELECT MAX(IDX) FROM PZ WHERE TYP_PRZYJECIA = 2 AND ID <> :P AND "
                                              "EXTRACT(YEAR FROM DATA) = :Y"),
                               {saved.Receipt, year})
                      .toInt() +
                  1);
}

// With two issue lines behind one invoice line the save cannot tell which of them the pieces come
// back from, so it asks for a split. The cases cover a right sum, a wrong sum kept, a wrong sum
// refused and a quantity larger than the issue line gave out.
TEST_F(CorrectionSaving, ALineSeveralIssueLinesGaveOutIsSplitByHandAndAWrongSumAsks)
{
    goods = Goods(QStringLiteral("Młotek"));
    Receipt(source, QStringLiteral("2017-05-01 10:00"), goods, QStringLiteral("10"), QStringLiteral("2.00"));
    line = invoiceLine(goods, QStringLiteral("10"));
    // Both issue lines draw on the same batch of 10, so each split row stands for 5 pieces at
    // 2.00.
    issueLines = issue(goods, line, {QStringLiteral("5"), QStringLiteral("5")});
    struct Case {
        const char* name;
        // One entry for each time the split is shown, holding the row quantities in LP order. Once
        // the entries run out the dialog returns false, which is how a case cancels the split.
        std::deque<QStringList> splits;
        std::deque<bool> answers;
        QStringList shown;
        QString lines;  // of the receipt
        QString change; // the correction line's afterwards
    };
    const QString split = QStringLiteral("S:-3");
    const QString name = kel::test::text(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {goods});
    // Told as information, not asked: 6 pieces were typed for a row whose issue line gave out 5.
    // The split then comes up again without an answer being taken from the script.
    const QString overdraw = QStringLiteral("I:") + kel::corrections::SplitOverdrawText(name, kel::Decimal(6), kel::Decimal(5));
    // In the second case -2 and 0 add up to -2 against the declared -3; the yes keeps the split
    // and lowers the correction line to -2. In the third the no brings the split back, no entry is
    // left, and the cancel drops the return while the line stays at -3.
    const Case cases[] = {
        {"-2 and -1", {{QStringLiteral("-2"), QStringLiteral("-1")}}, {}, {QStringLiteral("W"), split},
         QStringLiteral("2@2.0000 1@2.0000"), QStringLiteral("-3.00000")},
        {"-2 alone, kept", {{QStringLiteral("-2"), QStringLiteral("0")}}, {true}, {QStringLiteral("W"), split, mismatch()},
         QStringLiteral("2@2.0000"), QStringLiteral("-2.00000")},
        {"-2 alone, then cancelled", {{QStringLiteral("-2"), QStringLiteral("0")}}, {false},
         {QStringLiteral("W"), split, mismatch(), split}, QString(), QStringLiteral("-3.00000")},
        // An issue line's batch of 5 cannot give back 6: told, and split
        // again.
        {"-6 from a batch of 5, then -2 and -1",
         {{QStringLiteral("-6"), QStringLiteral("0")}, {QStringLiteral("-2"), QStringLiteral("-1")}}, {},
         {QStringLiteral("W"), split, overdraw, split}, QStringLiteral("2@2.0000 1@2.0000"), QStringLiteral("-3.00000")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Without the rollback at the end of the case its receipt would count as an earlier
        // return, and the next case would find fewer than 5 pieces left on the issue lines.
        kel::db::Savepoint scope(*tx);
        const int kfs = correction(*tx, fs, QStringLiteral("-3"));
        TScriptedDialogs d(*tx);
        d.Warehouse = returns;
        d.Splits = k.splits;
        d.Answers = k.answers;
        const auto saved = save(*tx, d, kfs);
        // Holds for the cancelled split too: cancelling gives up the goods return, not the
        // correction, which is still written.
        ASSERT_TRUE(saved.Written);
        EXPECT_EQ(d.Shown, k.shown);
        // Receipt stays -1 when no receipt was made, and the expected text is then empty.
        EXPECT_EQ(saved.Receipt > 0 ? receiptLines(*tx, saved.Receipt) : QString(), k.lines);
        // The line must end with the quantity really returned, so that the document and the stock
        // agree; it differs from the declared -3 only where the smaller split was kept.
        EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT ILOSC FROM KFS_X_POZYCJA WHERE X_KFS = :K"), {kfs}), k.change);
        scope.rollback();
    }
}

// Three saves in a row on one invoice: a return of 7, the same correction renewed with 5, and a
// second correction taking the rest. Each step depends on what the one before it left of the two
// batches.
TEST_F(CorrectionSaving, ASecondCorrectionReturnsOnlyWhatTheFirstLeftAndARenewalRewritesItsOwnReceipt)
{
    twoBatchGoods();
    const int first = correction(*tx, fs, QStringLiteral("-7"));
    TScriptedDialogs d(*tx);
    d.Warehouse = returns;
    const auto saved = save(*tx, d, first);
    ASSERT_TRUE(saved.Written);
    // Committed so that the renewal works on a correction already stored, as when it is opened
    // again. StartTransaction has to follow, because the next save sets a savepoint and TearDown
    // rolls back what is still open.
    ASSERT_TRUE(CommitTransaction(*tx));
    StartTransaction(*tx);

    // The renewal after a change: the own receipt's batches count as not
    // returned, so the same batch gives all 5.
    kel::test::exec(*tx, QStringLiteral("UPDATE KFS_X_POZYCJA SET ILOSC = -5 WHERE X_KFS = :K"), {first});
    // No warehouse is scripted here. The empty Shown below proves that the renewal does not ask
    // for one again.
    TScriptedDialogs renew(*tx);
    // The flags say that the correction is not new and that its quantities changed, which is what
    // leads the save to rewrite the receipt it already has.
    const auto renewed = save(*tx, renew, first, false, true);
    ASSERT_TRUE(renewed.Written);
    EXPECT_EQ(renew.Shown, QStringList());
    // The receipt keeps its identity and only its lines are replaced. The first save left 6 at
    // 2.00 and 1 at 3.00; now one line of 5 at 2.00 remains, and the cost rows must have shrunk
    // from two to one with it.
    EXPECT_EQ(renewed.Receipt, saved.Receipt);
    EXPECT_EQ(receiptLines(*tx, saved.Receipt), QStringLiteral("5@2.0000"));
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM KOSZT WHERE WYD_TYP = 10 AND X_WYD_X_TOWAR IN "
                                                   "(SELECT ID FROM PZ_X_TOWAR WHERE X_PZ = :P)"),
                               {saved.Receipt})
                  .toInt(),
              1);
    ASSERT_TRUE(CommitTransaction(*tx));
    StartTransaction(*tx);

    // The next correction starts from 5 left; returning them all takes the
    // 1 left of the first batch and the 4 of the second.
    const int second = correction(*tx, fs, QStringLiteral("-5"));
    EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT ILOSC_OLD FROM KFS_X_POZYCJA WHERE X_KFS = :K"), {second}),
              QStringLiteral("5.00000"));
    TScriptedDialogs d2(*tx);
    d2.Warehouse = returns;
    const auto next = save(*tx, d2, second);
    ASSERT_TRUE(next.Written);
    // The second correction gets a receipt of its own; the first one's is left as the renewal
    // wrote it.
    EXPECT_NE(next.Receipt, saved.Receipt);
    EXPECT_EQ(receiptLines(*tx, next.Receipt), QStringLiteral("1@2.0000 4@3.0000"));
}

// A receipt that the user made and linked must not be rewritten by the save, even though the
// correction's quantities changed.
TEST_F(CorrectionSaving, ARenewalUnderAReceiptLinkedByHandIsRefusedAndDeletesNothing)
{
    twoBatchGoods();
    const int kfs = correction(*tx, fs, QStringLiteral("-2"));
    kel::test::MasterData::Receipt r;
    r.warehouse = returns;
    r.subtype = 2;
    // A second MasterData is needed on tx: the correction exists only in that uncommitted
    // transaction, and the link row below has to refer to both the correction and this receipt.
    kel::test::MasterData tm(*tx);
    const int hand = tm.receipt(r);
    tm.receiptLine(hand, goods, QStringLiteral("2"), QStringLiteral("2.00"));
    kel::test::exec(*tx, QStringLiteral("INSERT INTO PZ_X_KFS (X_PZ, X_KFS) VALUES (:P, :K)"), {hand, kfs});
    TScriptedDialogs d(*tx);
    // The same flags as for a renewal of an automatic receipt, so that the link made by hand is
    // the one thing that turns the return away.
    const auto saved = save(*tx, d, kfs, false, true);
    ASSERT_TRUE(saved.Written);
    // The correction itself is saved. Only the return is left out: the user is told, no warehouse
    // is asked for, and the save reports no receipt of its own.
    EXPECT_EQ(d.Shown, QStringList{QStringLiteral("I:") + kel::corrections::HandLinkedReceiptMessage()});
    EXPECT_EQ(saved.Receipt, -1);
    EXPECT_EQ(receiptLines(*tx, hand), QStringLiteral("2@2.0000"));
}

// A rise of 2 brings nothing back, so the return part must stay silent although a warehouse is
// scripted, and the caller learns through ManualIssue that goods still have to be issued.
TEST_F(CorrectionSaving, RaisingQuantitiesOnlyMakesNoReceiptAndAsksForTheIssueByHand)
{
    twoBatchGoods();
    const int kfs = correction(*tx, fs, QStringLiteral("2"));
    TScriptedDialogs d(*tx);
    d.Warehouse = returns;
    const auto saved = save(*tx, d, kfs);
    ASSERT_TRUE(saved.Written);
    EXPECT_EQ(d.Shown, QStringList());
    EXPECT_EQ(saved.Receipt, -1);
    EXPECT_TRUE(saved.ManualIssue);
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM PZ_X_KFS WHERE X_KFS = :K"), {kfs}).toInt(), 0);
    // The correction's own payable or receivable is there.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT (SELECT COUNT(*) FROM NALEZNOSC WHERE TYPDOKUMENTU = 5 AND "
                                                   "X_DOKUMENT = :K) + (SELECT COUNT(*) FROM ZOBOWIAZANIE WHERE "
                                                   "TYPDOKUMENTU = 5 AND X_DOKUMENT = :K)"),
                               {kfs})
                  .toInt(),
              1);
}

// For goods tracked by serial number the return must pick pieces this issue line gave out. Of four
// received, three are issued and two come back, which leaves one in the source warehouse, two in
// the returns warehouse and one with the customer.
TEST_F(CorrectionSaving, ExactlyTheReturnedSerialPiecesComeBackIntoTheWarehouse)
{
    goods = Goods(QStringLiteral("Telefon"), QStringLiteral("TEL"), QStringLiteral("1.50"), true);
    // The value returned is the receipt line, under which the history rows of TYPDOKUMENTU 10 list
    // the four pieces.
    const int lot = Receipt(source, QStringLiteral("2017-05-01 10:00"), goods, QStringLiteral("4"), QStringLiteral("2.00"));
    line = invoiceLine(goods, QStringLiteral("3"));
    issueLines = issue(goods, line, {QStringLiteral("3")});
    const int wz = kel::test::value(*c, QStringLiteral("SELECT X_WZ FROM WZ_X_TOWAR WHERE ID = :L"), {issueLines.first()}).toInt();
    // Three of the four pieces went out with the issue line (unless the
    // stock recalculation gave them to it already).
    const auto issued = [&] {
        // Run before and after the block below: first to see whether the pieces are already
        // assigned, then to make sure that exactly three are.
        return kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 11 AND "
                                                   "X_POZYCJA = :W"),
                                {issueLines.first()})
            .toInt();
    };
    // Filled in only when nothing was assigned, or the pieces would be recorded as issued twice.
    // Ordering by the piece before the limit makes the choice of three repeatable.
    if (issued() == 0) {
        kel::test::exec(*c, QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                                           "SELECT X_NUMERSERYJNY, 11, :W, :D FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 10 "
                                           "AND X_POZYCJA = :L ORDER BY X_NUMERSERYJNY LIMIT 3"),
                        {issueLines.first(), wz, lot});
        // An issued piece belongs to no warehouse. The checks at the end count on this: NULL marks
        // what is still with the customer.
        kel::test::exec(*c, QStringLiteral("UPDATE NUMERSERYJNY SET X_MAGAZYN = NULL WHERE ID IN (SELECT X_NUMERSERYJNY "
                                           "FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 11 AND X_POZYCJA = :W)"),
                        {issueLines.first()});
    }
    ASSERT_EQ(issued(), 3);
    const int kfs = correction(*tx, fs, QStringLiteral("-2"));
    TScriptedDialogs d(*tx);
    d.Warehouse = returns;
    const auto saved = save(*tx, d, kfs);
    ASSERT_TRUE(saved.Written);
    ASSERT_GT(saved.Receipt, 0);
    // The receipt's lines must name two pieces in the history, and the next check must find two in
    // the returns warehouse; either could be right while the other is wrong.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNYHIST H JOIN PZ_X_TOWAR L ON "
                                                   "L.ID = H.X_POZYCJA WHERE H.TYPDOKUMENTU = 10 AND L.X_PZ = :P"),
                               {saved.Receipt})
                  .toInt(),
              2);
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNY WHERE X_TOWAR = :T AND X_MAGAZYN = :M"),
                               {goods, returns})
                  .toInt(),
              2);
    // The piece that stayed with the customer stays out.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNY WHERE X_TOWAR = :T AND X_MAGAZYN IS NULL"),
                               {goods})
                  .toInt(),
              1);
}

// Makes the database refuse a row in the middle of the return and checks that the savepoint in
// write takes back everything the return had done, while the transaction goes on and can still be
// queried.
TEST_F(CorrectionSaving, AFailureWhileTheLotsAreWrittenLeavesNothingOfTheReturn)
{
    twoBatchGoods();
    const int kfs = correction(*tx, fs, QStringLiteral("-7"));
    // Receipts of this kind may be there already from other tests, so the check afterwards
    // compares counts instead of expecting none.
    const int before = kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM PZ WHERE TYP_PRZYJECIA = 2")).toInt();
    // The cost rows of this goods are refused (in this transaction only).
    kel::test::exec(*tx, QStringLiteral("CREATE FUNCTION pg_temp.kel_refuse_cost() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                        "BEGIN IF NEW.WYD_TYP = 10 AND NEW.X_TOWAR = %1 THEN RAISE EXCEPTION 'odmowa'; END IF; "
                                        "RETURN NEW; END $$")
                             .arg(goods));
    kel::test::exec(*tx, QStringLiteral("CREATE TRIGGER KEL_TEST_REFUSE_COST BEFORE INSERT ON KOSZT FOR EACH ROW "
                                        "EXECUTE FUNCTION pg_temp.kel_refuse_cost()"));
    TScriptedDialogs d(*tx);
    d.Warehouse = returns;
    const auto saved = save(*tx, d, kfs);
    // Prepare succeeds because it writes no such cost row; the error comes in write, which catches
    // it and rolls back to its savepoint. The trigger was created before that savepoint, so it
    // outlives the rollback and is dropped by hand.
    EXPECT_TRUE(saved.Prepared);
    EXPECT_FALSE(saved.Written);
    kel::test::exec(*tx, QStringLiteral("DROP TRIGGER KEL_TEST_REFUSE_COST ON KOSZT"));
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM PZ WHERE TYP_PRZYJECIA = 2")).toInt(), before);
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM PZ_X_KFS WHERE X_KFS = :K"), {kfs}).toInt(), 0);
    // The line's cost is checked as well as the receipt: a cost left behind would claim a return
    // that never took place. NULL is shown as "-".
    EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT COALESCE(KOSZT::text, '-') FROM KFS_X_POZYCJA WHERE X_KFS = :K"),
                              {kfs}),
              QStringLiteral("-"));
    // These rows would record pieces taken back from the issue line. One left over would make the
    // next return believe that part of the batch is already back.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM KOSZT WHERE WYD_TYP = 10 AND TYPDOKUMENTU = 11 "
                                                   "AND X_DOKUMENT_X_TOWAR = :W"),
                               {issueLines.first()})
                  .toInt(),
              0);
}

// The two returns share neither goods nor invoice, so what makes the second wait is the receipts'
// common number series. The first holds it until it commits, and the second must then read the
// number the first one used.
TEST_F(CorrectionSaving, TwoWorkstationsSavingReturnsAtOnceGetConsecutiveNumbers)
{
    twoBatchGoods();
    // Kept now, because the next invoiceLine overwrites fs, and issue links the goods issue to
    // whatever invoice fs names at that moment.
    const int fsA = fs;
    const int goodsB = Goods(QStringLiteral("Szlifierka"));
    Receipt(source, QStringLiteral("2017-05-01 10:00"), goodsB, QStringLiteral("3"), QStringLiteral("4.00"));
    const int lineB = invoiceLine(goodsB, QStringLiteral("3"));
    issue(goodsB, lineB, {QStringLiteral("3")});
    const int fsB = fs;
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    const int kfsA = correction(*tx, fsA, QStringLiteral("-1"));
    const int kfsB = correction(*other, fsB, QStringLiteral("-1"));
    TScriptedDialogs a(*tx);
    a.Warehouse = returns;
    const auto savedA = save(*tx, a, kfsA);
    ASSERT_TRUE(savedA.Written);
    TScriptedDialogs b(*other);
    b.Warehouse = returns;
    // The second save runs in a thread of its own and has to be seen waiting on a lock before the
    // first transaction commits. A save that did not wait would fail the check in whileWaiting.
    const TSaved savedB = whileWaiting(
        *other, [&] { return save(*other, b, kfsB); }, [&](int) { EXPECT_TRUE(CommitTransaction(*tx)); });
    ASSERT_TRUE(savedB.Written);
    ASSERT_TRUE(CommitTransaction(*other));
    // Exactly 1 excludes both a shared number and a gap. It is read on c, which sees both receipts
    // now that both transactions are committed.
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT (SELECT IDX FROM PZ WHERE ID = :B) - (SELECT IDX FROM PZ WHERE ID = :A)"),
                               {savedB.Receipt, savedA.Receipt})
                  .toInt(),
              1);
    // Leaves tx in an open transaction again, as SetUp handed it over.
    StartTransaction(*tx);
}

// Ten invoiced, six issued: a correction gives back at most the six; more
// is asked about, never cut short unseen. A line never issued gives back
// nothing and is asked about too.
TEST_F(CorrectionSaving, ALineLoweredByMoreThanItsIssuesGaveOutIsAskedAboutAndANoWritesNothing)
{
    goods = Goods(QStringLiteral("Wiertarka"));
    Receipt(source, QStringLiteral("2017-05-01 10:00"), goods, QStringLiteral("6"), QStringLiteral("2.00"));
    Receipt(source, QStringLiteral("2017-05-02 10:00"), goods, QStringLiteral("4"), QStringLiteral("3.00"));
    line = invoiceLine(goods, QStringLiteral("10"));
    // A second line on the same invoice that no goods issue covers. It becomes LP 2, which the
    // updates in the cases rely on.
    const int unissued = Goods(QStringLiteral("Wkrętarka"));
    kel::test::MasterData::InvoiceLine l;
    l.goods = unissued;
    l.qty = QStringLiteral("5");
    l.netPrice = QStringLiteral("5.00");
    md->invoiceLine(fs, l);
    // Six of the ten pieces use up exactly the batch at 2.00, so what comes back can only carry
    // that price.
    issueLines = issue(goods, line, {QStringLiteral("6")});
    const auto nameOf = [&](int Goods) {
        return kel::test::text(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {Goods});
    };
    const QString partly = QStringLiteral("Q:") + kel::corrections::ReturnShortfallQuestion(nameOf(goods), kel::Decimal(8),
                                                                                          kel::Decimal(6));
    // The default Decimal is zero: nothing of this line was ever given out.
    const QString never = QStringLiteral("Q:") + kel::corrections::ReturnShortfallQuestion(nameOf(unissued), kel::Decimal(2),
                                                                                         kel::Decimal());
    // The question names the goods and both quantities.
    EXPECT_TRUE(partly.contains(nameOf(goods)) && partly.contains(QStringLiteral(" o 8,")) &&
                partly.contains(QStringLiteral("tylko 6 ")))
        << partly.toStdString();
    struct Case {
        const char* name;
        const char* first;   // the change of the issued line
        const char* second;  // of the line never issued
        std::deque<bool> answers;
        QStringList shown;
        bool written;
        QString lines;       // of the receipt; empty for none
    };
    // A yes returns what was issued, 6 of the 8, and no receipt at all for the line never issued.
    // In the last case the first line is confirmed and the second declined; a single no stops the
    // whole save, including the part already agreed to.
    const Case cases[] = {
        {"within what was issued", "-4", "0", {}, {QStringLiteral("W")}, true, QStringLiteral("4@2.0000")},
        {"more than issued, yes", "-8", "0", {true}, {QStringLiteral("W"), partly}, true, QStringLiteral("6@2.0000")},
        {"more than issued, no", "-8", "0", {false}, {QStringLiteral("W"), partly}, false, QString()},
        {"never issued, yes", "0", "-2", {true}, {QStringLiteral("W"), never}, true, QString()},
        {"both, the second no", "-8", "-2", {true, false}, {QStringLiteral("W"), partly, never}, false, QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        kel::db::Savepoint scope(*tx);
        const int kfs = correction(*tx, fs, QStringLiteral("0"));
        // correction gives all lines the same change, so the two lines get their own here, told
        // apart by LP.
        kel::test::exec(*tx,
                        QStringLiteral("UPDATE KFS_X_POZYCJA SET ILOSC = CASE LP WHEN 1 THEN CAST(:A AS numeric) "
                                       "ELSE CAST(:B AS numeric) END WHERE X_KFS = :K"),
                        {QString::fromLatin1(k.first), QString::fromLatin1(k.second), kfs});
        TScriptedDialogs d(*tx);
        d.Warehouse = returns;
        d.Answers = k.answers;
        const auto saved = save(*tx, d, kfs);
        EXPECT_EQ(d.Shown, k.shown);
        // The questions belong to Prepare, so a no already makes prepare return null and write is
        // never reached.
        EXPECT_EQ(saved.Prepared, k.written);
        EXPECT_EQ(saved.Written, k.written);
        EXPECT_EQ(saved.Receipt > 0 ? receiptLines(*tx, saved.Receipt) : QString(), k.lines);
        if (!k.written) {
            // A "no" stops the save: no receipt, no cost, the lines as typed.
            EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM PZ_X_KFS WHERE X_KFS = :K"), {kfs}).toInt(), 0);
            // The lines keep the quantities typed, -8 included, so that the user can correct them;
            // nothing is cut down to the 6 available.
            EXPECT_EQ(kel::test::text(*tx,
                                      QStringLiteral("SELECT string_agg(ILOSC::text || ' ' || COALESCE(KOSZT::text, '-'), "
                                                     "', ' ORDER BY LP) FROM KFS_X_POZYCJA WHERE X_KFS = :K"),
                                      {kfs}),
                      QStringLiteral("%1.00000 -, %2.00000 -").arg(QLatin1String(k.first), QLatin1String(k.second)));
        }
        scope.rollback();
    }
}

// A raised service needs no goods issue; a raised goods line does.
TEST_F(CorrectionSaving, OnlyARaisedGoodsLineAsksForTheIssueByHand)
{
    goods = Goods(QStringLiteral("Wiertarka"));
    Receipt(source, QStringLiteral("2017-05-01 10:00"), goods, QStringLiteral("10"), QStringLiteral("2.00"));
    line = invoiceLine(goods, QStringLiteral("4"));
    // Differs from the goods by the last argument, 1. It has no batches and is left out of the
    // goods issue below.
    const int service = Goods(QStringLiteral("Montaż"), QStringLiteral("MON"), QStringLiteral("0.00"), false, 1);
    kel::test::MasterData::InvoiceLine l;
    l.goods = service;
    l.netPrice = QStringLiteral("50.00");
    md->invoiceLine(fs, l);
    issue(goods, line, {QStringLiteral("4")});
    struct Case {
        const char* name;
        const char* goodsChange;
        const char* serviceChange;
        bool manualIssue;
    };
    // The first change goes to the goods, LP 1, and the second to the service, LP 2. In the last
    // case the goods line alone is enough to ask for an issue.
    const Case cases[] = {
        {"the service raised", "0", "2", false},
        {"the goods raised", "2", "0", true},
        {"both raised", "1", "1", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        kel::db::Savepoint scope(*tx);
        const int kfs = correction(*tx, fs, QStringLiteral("0"));
        kel::test::exec(*tx,
                        QStringLiteral("UPDATE KFS_X_POZYCJA SET ILOSC = CASE LP WHEN 1 THEN CAST(:A AS numeric) "
                                       "ELSE CAST(:B AS numeric) END WHERE X_KFS = :K"),
                        {QString::fromLatin1(k.goodsChange), QString::fromLatin1(k.serviceChange), kfs});
        TScriptedDialogs d(*tx);
        d.Warehouse = returns;
        const auto saved = save(*tx, d, kfs);
        ASSERT_TRUE(saved.Written);
        EXPECT_EQ(saved.ManualIssue, k.manualIssue);
        // No line is lowered in these cases, so there is nothing to receive back.
        EXPECT_EQ(saved.Receipt, -1);
        scope.rollback();
    }
}

// Both corrections plan 6 at 2.00 and 1 at 3.00 from what is committed;
// the second writes after the first committed and finds 3 left.
TEST_F(CorrectionSaving, TwoCorrectionsOfOneInvoiceSavedAtOnceNeverReturnABatchTwice)
{
    twoBatchGoods();
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    const int kfsA = correction(*tx, fs, QStringLiteral("-7"));
    const int kfsB = correction(*other, fs, QStringLiteral("-7"));
    // Another year: the two receipts are numbered in series of their own,
    // so only the invoice orders the two saves.
    kel::test::exec(*other, QStringLiteral("UPDATE KFS SET DATA = '2018-01-15 12:00' WHERE ID = :K"), {kfsB});
    TScriptedDialogs a(*tx);
    a.Warehouse = returns;
    TScriptedDialogs b(*other);
    b.Warehouse = returns;
    // Both plans are made before either save writes. Each transaction sees only committed data, so
    // the second plan cannot know of the first return and has to be checked again when it is
    // written.
    const auto saveA = prepare(*tx, a, kfsA);
    const auto saveB = prepare(*other, b, kfsB);
    ASSERT_TRUE(saveA && saveB);
    const auto writtenA = write(*tx, *saveA);
    ASSERT_TRUE(writtenA.Written);
    EXPECT_EQ(receiptLines(*tx, writtenA.Receipt), QStringLiteral("6@2.0000 1@3.0000"));
    // The second write waits until the first transaction ends. Only then can it compare its plan
    // with what is really left: 10 issued less 7 returned is 3, against the 7 it wants.
    const TSaved writtenB = whileWaiting(
        *other, [&] { return write(*other, *saveB); }, [&](int) { EXPECT_TRUE(CommitTransaction(*tx)); });
    EXPECT_FALSE(writtenB.Written);
    const QString name = kel::test::text(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {goods});
    // The text arrives through the KelException that write catches, so this is a refusal meant for
    // the user and not a database error.
    EXPECT_EQ(writtenB.Refusal, kel::corrections::ReturnTakenElsewhereText(name, kel::Decimal(3), kel::Decimal(7)));
    // Rolled back to the savepoint in write. The correction itself was made before that savepoint,
    // so it survives and can be saved again below.
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT COUNT(*) FROM PZ_X_KFS WHERE X_KFS = :K"), {kfsB}).toInt(), 0);
    // Saved again, it plans and returns what is left.
    kel::test::exec(*other, QStringLiteral("UPDATE KFS_X_POZYCJA SET ILOSC = -3 WHERE X_KFS = :K"), {kfsB});
    TScriptedDialogs again(*other);
    again.Warehouse = returns;
    const auto retried = save(*other, again, kfsB);
    ASSERT_TRUE(retried.Written);
    // The first return took the whole batch of 6 and one of the 4, so the remaining 3 all come at
    // 3.00.
    EXPECT_EQ(receiptLines(*other, retried.Receipt), QStringLiteral("3@3.0000"));
    ASSERT_TRUE(CommitTransaction(*other));
    // No batch of the issue line took back more than it gave out.
    EXPECT_EQ(kel::test::value(*c,
                               QStringLiteral("SELECT COUNT(*) FROM (SELECT S.ID FROM KOSZT S LEFT JOIN KOSZT R "
                                              "ON R.WYD_TYP = 10 AND R.TYPDOKUMENTU = 11 AND R.X_DOKUMENT_X_TOWAR = :W "
                                              "AND R.ZZ_TYP = S.TYPDOKUMENTU AND R.X_ZZ_X_TOWAR = S.X_DOKUMENT_X_TOWAR "
                                              "WHERE S.WYD_TYP = 11 AND S.X_WYD_X_TOWAR = :W GROUP BY S.ID, S.ILOSC "
                                              "HAVING COALESCE(SUM(R.ILOSC), 0) > S.ILOSC) X"),
                               {issueLines.first()})
                  .toInt(),
              0);
    StartTransaction(*tx);
}

// Two invoices of the same two goods in opposite line order, a return of
// each saved at once: the second waits for the first goods item before it
// writes any cost row, so neither can deadlock, and what both leave is
// what a recompute gives.
TEST_F(CorrectionSaving, ReturnsOfTwoGoodsInOppositeOrderWaitForTheItemsAndLeaveStockAsRecomputed)
{
    const int x = Goods(QStringLiteral("Wiertarka"));
    const int y = Goods(QStringLiteral("Szlifierka"));
    Receipt(source, QStringLiteral("2017-05-01 10:00"), x, QStringLiteral("10"), QStringLiteral("2.00"));
    Receipt(source, QStringLiteral("2017-05-01 11:00"), y, QStringLiteral("10"), QStringLiteral("4.00"));
    // Makes one invoice with 4 pieces of each item in the order given, and a goods issue for each
    // line. It must set fs before calling issue, which links the goods issue to fs. The suffix
    // keeps the two invoice numbers apart.
    const auto invoiceOf = [&](const QList<int>& Goods, const QString& Number) {
        kel::test::MasterData::Invoice inv;
        inv.customer = customer;
        inv.number = QStringLiteral("FV/%1/%2").arg(s_serial).arg(Number);
        inv.date = QStringLiteral("2017-05-10 10:00");
        fs = md->invoice(inv);
        for (int g : Goods) {
            kel::test::MasterData::InvoiceLine l;
            l.goods = g;
            l.qty = QStringLiteral("4");
            l.netPrice = QStringLiteral("5.00");
            issue(g, md->invoiceLine(fs, l), {QStringLiteral("4")});
        }
        return fs;
    };
    const int first = invoiceOf({x, y}, QStringLiteral("a"));
    const int second = invoiceOf({y, x}, QStringLiteral("b"));
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    // The change applies to both lines of the invoice: 2 pieces of each item come back here and 3
    // of each in the other correction.
    const int kfsA = correction(*tx, first, QStringLiteral("-2"));
    const int kfsB = correction(*other, second, QStringLiteral("-3"));
    // The other year gives this receipt a number series of its own, and the invoices differ too,
    // so the goods items are what the two saves contend for.
    kel::test::exec(*other, QStringLiteral("UPDATE KFS SET DATA = '2018-01-15 12:00' WHERE ID = :K"), {kfsB});
    TScriptedDialogs a(*tx);
    a.Warehouse = returns;
    TScriptedDialogs b(*other);
    b.Warehouse = returns;
    const auto saveA = prepare(*tx, a, kfsA);
    const auto saveB = prepare(*other, b, kfsB);
    ASSERT_TRUE(saveA && saveB);
    ASSERT_TRUE(write(*tx, *saveA).Written);
    // The checks run on c, as tx holds the locks and the other connection is busy in the thread.
    // They are EXPECTs on purpose: an ASSERT would leave the lambda before the commit, and the
    // join would wait for a save that can never go on.
    const TSaved writtenB = whileWaiting(*other, [&] { return write(*other, *saveB); }, [&](int Pid) {
        // The session must be waiting for the item with the lower id, although its own invoice
        // lists y first. Taking the items in id order and not in line order is what keeps two such
        // saves from each holding what the other needs. The class number has to equal the one the
        // save locks with.
        EXPECT_EQ(kel::test::value(*c,
                                   QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = :P AND NOT granted "
                                                  "AND locktype = 'advisory' AND classid::bigint = 1262833664 "
                                                  "AND objid::bigint = :T"),
                                   {Pid, std::min(x, y)})
                      .toInt(),
                  1);
        // PostgreSQL takes this table lock on the first insert, update or delete and keeps it
        // until the transaction ends, so its absence proves that no cost row has been written yet.
        EXPECT_EQ(kel::test::value(*c,
                                   QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = :P AND locktype = 'relation' "
                                                  "AND relation = 'koszt'::regclass AND mode = 'RowExclusiveLock'"),
                                   {Pid})
                      .toInt(),
                  0);
        // Comes last because it releases the waiting save, after which neither lock could be
        // observed.
        EXPECT_TRUE(CommitTransaction(*tx));
    });
    ASSERT_TRUE(writtenB.Written) << writtenB.Refusal.toStdString();
    ASSERT_TRUE(CommitTransaction(*other));
    // The lines follow the invoice's order, y at 4.00 before x at 2.00, even though the locks were
    // taken by id.
    EXPECT_EQ(receiptLines(*c, writtenB.Receipt), QStringLiteral("3@4.0000 3@2.0000"));
    // Lists all cost rows of one item as a single text in a fixed order, so that two states can be
    // compared as strings.
    const QString layers = QStringLiteral(
        "SELECT string_agg(CONCAT_WS(':', WYD_TYP, X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, KOSZT), ' ' "
        "ORDER BY WYD_TYP, X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC) FROM KOSZT WHERE X_TOWAR = :T");
    // The recompute below runs in this transaction and is rolled back in TearDown, so the
    // committed rows stay as the saves left them.
    StartTransaction(*tx);
    for (int g : {x, y}) {
        SCOPED_TRACE(g == x ? "the first goods" : "the second goods");
        const auto stock = [&](int Warehouse) {
            return kel::test::text(*c, QStringLiteral("SELECT CAST(SUM(ILOSC) AS numeric(15,3)) FROM TOWAR_X_MAGAZYN "
                                                      "WHERE X_TOWAR = :T AND X_MAGAZYN = :M"),
                                   {g, Warehouse});
        };
        const auto recomputed = [&](int Warehouse) {
            return kel::test::text(*c, QStringLiteral("SELECT KEL_STAN_TOWARU(CAST(:M AS integer), CAST(:T AS integer))"),
                                   {Warehouse, g});
        };
        // 2 pieces from the first return and 3 from the second. In the source warehouse 10 less 4
        // and 4 leaves 2, which is checked only against the recomputed value.
        EXPECT_EQ(stock(returns), QStringLiteral("5.000"));
        for (int m : {source, returns})
            EXPECT_EQ(stock(m), recomputed(m));
        // Taken from the committed rows before the recompute. The comparison reads on tx, since
        // the recomputed rows are visible only there. An equal text means that the saves left the
        // same rows a full recompute from the beginning would make.
        const QString before = kel::test::text(*c, layers, {g});
        kel::test::value(*tx, QStringLiteral("SELECT KEL_KOSZT_PRZELICZ_TOWAR(CAST(:T AS integer), "
                                             "CAST('-infinity' AS timestamp))"),
                         {g});
        EXPECT_EQ(kel::test::text(*tx, layers, {g}), before);
    }
}

// The database keeps the lines' values: the value before, the change,
// and the VAT of the change rounded once, after the subtraction.
TEST_F(CorrectionSaving, LineValuesOfARateChangeInNetAndGrossModeRoundTheVatOnce)
{
    const int vat23 = md->vat23();
    const int vat8 = md->vatRate(QStringLiteral("8"));
    goods = Goods(QStringLiteral("Usługa"));
    struct Case {
        const char* name;
        // In net mode the gross is the net plus the VAT; in gross mode the net is what remains.
        // Gross case: 2.02 holds 0.38 VAT, which leaves 1.64, and the change of -1.01 with -0.30
        // VAT leaves -0.71.
        bool gross;
        const char* before;  // quantity before
        const char* price;   // price before
        const char* change;  // quantity change
        QString values;      // net, VAT, gross; before, then change
    };
    // 1 x 1.29 from 23 % to 8 %: 0.1032 - 0.2967 = -0.1935, -0.19 (not
    // 0.10 - 0.30); gross 2 x 1.01 less one, 23 % to 8 %:
    // 1.01 x 0.08 / 1.08 - 2.02 x 0.23 / 1.23 = -0.3029, -0.30.
    const Case cases[] = {
        {"net", false, "1", "1.29", "0", QStringLiteral("1.29 0.30 1.59 | 0.00 -0.19 -0.19")},
        {"gross", true, "2", "1.01", "-1", QStringLiteral("1.64 0.38 2.02 | -0.71 -0.30 -1.01")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Inserted directly, without an invoice or CreateKFSFromFS, because only the values the
        // database works out for the line are tested. B_BRUTTO chooses the mode.
        const int kfs = kel::test::insertId(*tx, QStringLiteral("INSERT INTO KFS (X_FIRMA, DATA, NR, B_BRUTTO, X_WALUTA, "
                                                                "KURSWALUTY) VALUES (:F, NOW(), '- Nowy dokument', :B, -1, 1)"),
                                            {customer, k.gross});
        // The mode also decides which price column is filled. Its name is put into the statement
        // as text, with _OLD added for the price before, because a column name cannot be a bound
        // parameter.
        const QString price = k.gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO");
        // X_VAT holds the rate before and X_VAT_NEW the rate after. The price change is 0, so in
        // the net case, where the quantity does not change either, the whole difference comes from
        // the rate.
        kel::test::exec(*tx,
                        QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, LP, X_TOWAR, X_VAT, X_VAT_NEW, ILOSC_OLD, %1_OLD, "
                                       "ILOSC, %1) VALUES (:K, 1, :T, :V, :N, CAST(:Q AS numeric), CAST(:P AS numeric), "
                                       "CAST(:C AS numeric), 0)")
                            .arg(price),
                        {kfs, goods, vat23, vat8, QString::fromLatin1(k.before), QString::fromLatin1(k.price),
                         QString::fromLatin1(k.change)});
        EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT WARTOSCNETTO_OLD || ' ' || WARTOSCVAT_OLD || ' ' || "
                                                      "WARTOSCBRUTTO_OLD || ' | ' || WARTOSCNETTO || ' ' || WARTOSCVAT || ' ' "
                                                      "|| WARTOSCBRUTTO FROM KFS_X_POZYCJA WHERE X_KFS = :K"),
                                  {kfs}),
                  k.values);
    }
}

} // namespace

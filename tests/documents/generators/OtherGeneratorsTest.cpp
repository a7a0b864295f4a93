// The return issue of a purchase correction and the correction of a
// return, the lease issue, the internal issue and receipt of a move with
// substitutes (also two workstations at once), the stock checks of issues
// and moves.
#include "tests/documents/generators/GeneratorFixture.h"

#include "documents/generators/MoveGenerators.h"
#include "documents/generators/ReturnGenerators.h"

#include <atomic>
#include <thread>

using namespace kel::gentest;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Fixture for the purchase side: two warehouses, two goods and one supplier, made fresh for each
// test. Call PurchaseInvoice before CorrectionLine, because the correction line finds its invoice
// line through the lines map that PurchaseInvoice fills.
class Returns : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        w1 = md->warehouse(QStringLiteral("Pierwszy"));
        w2 = md->warehouse(QStringLiteral("Drugi"));
        a = Goods(QStringLiteral("A"));
        b = Goods(QStringLiteral("B"));
        kel::test::MasterData::Customer s;
        s.name = QStringLiteral("Dostawca");
        s.supplier = true;
        supplier = md->customer(s);
    }

    // A purchase invoice of one line per goods, received into the
    // warehouse by a receipt linked to it.
    int PurchaseInvoice(const QList<int>& Goods, int Warehouse, int Currency = 0, const QString& Rate = QStringLiteral("1"))
    {
        // Currency 0 binds NULL, so the invoice has no foreign currency. The rate travels as text
        // and is cast in SQL, so 4.3215 reaches the column without passing through a double.
        const int fz = kel::test::insertId(*tx, QStringLiteral("INSERT INTO FZ (DATA, NR, X_FIRMA, X_WALUTA, KURSWALUTY, "
                                                               "DATAKURSU) VALUES (CAST('2031-02-01 10:00' AS timestamp), "
                                                               "'FZ/1', :F, :W, CAST(:K AS numeric), DATE '2031-01-31')"),
                                           {supplier, Currency != 0 ? QVariant(Currency) : QVariant(), Rate});
        // The receipt has the invoice's date and supplier, and its lines below repeat the
        // invoice's 10 pieces at 3.00. The stock of each goods and its purchase price are thus
        // known to the tests.
        kel::test::MasterData::Receipt r;
        r.warehouse = Warehouse;
        r.date = QStringLiteral("2031-02-01 10:00");
        r.supplier = supplier;
        const int pz = md->receipt(r);
        exec(QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {pz, fz});
        int lp = 0;
        for (int g : Goods) {
            const int fzLine = kel::test::insertId(
                *tx, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, LP, X_VAT) "
                                    "VALUES (:F, :T, 10, 3.00, :LP, :V)"),
                {fz, g, ++lp, md->vat23()});
            const int line = md->receiptLine(pz, g, QStringLiteral("10"), QStringLiteral("3.00"));
            // Ties the receipt line to its invoice line. The delivery-choice check further down
            // reads this column to tell which receipt line a cost was charged to.
            exec(QStringLiteral("UPDATE PZ_X_TOWAR SET X_FZ_X_POZYCJA = :F WHERE ID = :ID"), {fzLine, line});
            // Keyed by goods id, so a second invoice for the same goods would replace the entry,
            // and later correction lines would point at the newer invoice line.
            lines.insert(g, fzLine);
        }
        Settle();
        return fz;
    }

    int Correction(int Fz)
    {
        // Dated two months after the invoice. The issue made from the correction is expected to
        // carry this date, 2031-04-02 09:00, in its header and in its cost rows.
        return kel::test::insertId(*tx, QStringLiteral("INSERT INTO KFZ (DATA, NR, X_FIRMA, X_FZ) "
                                                       "VALUES (CAST('2031-04-02 09:00' AS timestamp), 'KFZ/1', :F, :Z)"),
                                   {supplier, Fz});
    }

    int CorrectionLine(int Kfz, int Goods, const QString& Qty, int Warehouse)
    {
        // ILOSC holds the signed change, not the new quantity: -2 against an old 10 means two
        // pieces go back. The price is the same before and after, so only the quantity is
        // corrected. LP is the next free number within the correction, which makes the call order
        // the line order. Goods without an invoice line would get 0 from the map.
        return kel::test::insertId(*tx, QStringLiteral("INSERT INTO KFZ_X_POZYCJA (X_KFZ, X_TOWAR, ILOSC, ILOSC_OLD, "
                                                       "CENANETTO, CENANETTO_OLD, LP, X_FZ_X_POZYCJA, X_MAGAZYN, X_VAT) "
                                                       "VALUES (:K, :T, CAST(:Q AS numeric), 10, 3.00, 3.00, "
                                                       "(SELECT COALESCE(MAX(LP), 0) + 1 FROM KFZ_X_POZYCJA WHERE X_KFZ = :K2), "
                                                       ":L, :M, :V)"),
                                   {Kfz, Goods, Qty, Kfz, lines.value(Goods), Warehouse, md->vat23()});
    }

    int w1 = 0, w2 = 0, a = 0, b = 0, supplier = 0;
    QHash<int, int> lines;
};

TEST_F(Returns, AReturnInTwoWarehousesIsOneIssueInTheFirstLinesWarehouse)
{
    SetMethod(true);
    const int fz = PurchaseInvoice({a, b}, w1);
    // The invoice brought B into w1 only, so w2 needs stock of its own before a return can leave
    // from there. The cost is still expected on the invoice's receipt line, not on this stock.
    Stock(w2, b, QStringLiteral("10"));
    const int kfz = Correction(fz);
    // Entered first, so it gets LP 1 and its warehouse w2 decides the issue's warehouse, although
    // the next line names w1.
    CorrectionLine(kfz, b, QStringLiteral("-2"), w2);
    CorrectionLine(kfz, a, QStringLiteral("-3"), w1);
    CorrectionLine(kfz, a, QStringLiteral("1"), w1);  // more goods: nothing to return
    TIssueAnswers given;
    given.WarehousesChosen = true;
    // IssueGoods is not set in the answers, so the generator asks. The reply has to be queued
    // before the call, since the dialog opens inside it.
    recorder().answer(ModalResult::Yes);

    const int wz = CreateZEZFromKFZ(nullptr, kfz, *tx, given);

    ASSERT_GT(wz, 0);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy utworzyć dokument magazynowy\r\ndla korygowanych ilości towaru?"));
    // The header takes type 2, the warehouse of the first correction line, the supplier, and the
    // date of the correction.
    EXPECT_EQ(text(QStringLiteral("SELECT TYP_WYDANIA || ' ' || X_MAGAZYN || ' ' || X_FIRMA || ' ' || DATA FROM WZ WHERE ID = :W"),
                   {wz}),
              QStringLiteral("2 %1 %2 2031-04-02 09:00:00").arg(w2).arg(supplier));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_WZ = :W AND X_KFZ = :K"), {wz, kfz}), 1);
    // Quantities turn positive on the issue: -2 becomes 2.000 and -3 becomes 3.000. The +1 line of
    // A is skipped, not netted, otherwise A would show 2.000.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(LP || ':' || X_TOWAR || ' ' || ILOSC, '; ' ORDER BY LP) "
                                  "FROM WZ_X_TOWAR WHERE X_WZ = :W"),
                   {wz}),
              QStringLiteral("1:%1 2.000; 2:%2 3.000").arg(b).arg(a));
    // Delivery choice: each returned line is charged to the receipt line of
    // its purchase-invoice line, at that line's price, on the correction's date.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(K.TYPDOKUMENTU || ':' || Z.X_FZ_X_POZYCJA || ' ' || K.ILOSC || ' ' || "
                                  "K.CENAZAKUPU || ' ' || K.DATA, '; ' ORDER BY X.LP) FROM WZ_X_TOWAR X "
                                  "JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = X.ID "
                                  "JOIN PZ_X_TOWAR Z ON Z.ID = K.X_DOKUMENT_X_TOWAR WHERE X.X_WZ = :W"),
                   {wz}),
              QStringLiteral("10:%1 2.000 3.00 2031-04-02 09:00:00; 10:%2 3.000 3.00 2031-04-02 09:00:00")
                  .arg(lines.value(b)).arg(lines.value(a)));

    // Once linked, a second call makes nothing.
    recorder().clear();
    // Yes is queued again so that the 0 below cannot be mistaken for a declined question.
    recorder().answer(ModalResult::Yes);
    EXPECT_EQ(CreateZEZFromKFZ(nullptr, kfz, *tx, given), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_KFZ = :K"), {kfz}), 1);
}

TEST_F(Returns, AReturnShortOfStockIsRefusedWithTheText)
{
    const int fz = PurchaseInvoice({a}, w1);
    const int kfz = Correction(fz);
    // Either line alone would fit into the 10 in stock. Only their sum of 13 goes over, so the
    // check has to add up the lines of the same goods and warehouse before comparing.
    CorrectionLine(kfz, a, QStringLiteral("-7"), w1);
    CorrectionLine(kfz, a, QStringLiteral("-6"), w1);  // 13 of the 10 in stock
    Offered seen;
    AnswerShortage(mrCancel, seen);
    TIssueAnswers given;
    // The question is answered in advance here, so no Yes is queued in the recorder.
    given.IssueGoods = true;
    given.WarehousesChosen = true;

    EXPECT_EQ(CreateZEZFromKFZ(nullptr, kfz, *tx, given), 0);

    EXPECT_TRUE(seen.Shown);
    // Both correction lines fall into one shortage row, with 13 - 10 = 3 missing.
    EXPECT_EQ(seen.Rows, 1);
    EXPECT_EQ(seen.FirstMissing, QStringLiteral("3.00000"));
    ASSERT_EQ(recorder().count(DialogKind::Info), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Brak wystarczającej ilości towaru do zwrotu\r\nna wskazanym magazynie"));
    // A cancelled shortage must leave no link, or the correction would count as already having its
    // return issue.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_KFZ = :K"), {kfz}), 0);
}

TEST_F(Returns, ACorrectionOfAReturnTakesTheInvoicesCurrencyAndRate)
{
    const int eur = md->currency(QStringLiteral("EUR"), QStringLiteral("EUR"));
    // A foreign currency with a four-decimal rate, so that a correction falling back to the base
    // currency or to a rate of 1 would be noticed.
    const int fz = PurchaseInvoice({a}, w1, eur, QStringLiteral("4.3215"));
    kel::test::MasterData::Issue i;
    i.warehouse = w1;
    // Subtype 2 is the kind of issue that CreateZEZFromKFZ writes, as the first test reads from
    // TYP_WYDANIA.
    i.subtype = 2;
    i.customer = supplier;
    i.date = QStringLiteral("2031-04-03 10:00");
    const int zez = md->issue(i);
    md->issueLine(zez, a, QStringLiteral("2"));
    // Links the return to the receipt of the invoice. From that receipt PZ_X_FZ leads on to the
    // invoice, whose id, currency and rate are expected on the correction.
    exec(QStringLiteral("INSERT INTO ZEZ_X_PZ (X_WZ, X_PZ) SELECT :W, X_PZ FROM PZ_X_FZ WHERE X_FZ = :F"), {zez, fz});
    Settle();

    const int kfz = CreateKFZFromZEZ(nullptr, zez, *tx);

    ASSERT_GT(kfz, 0);
    // The new correction starts with the placeholder number and today's date, not the date of the
    // return issue. Currency and rate are the invoice's.
    EXPECT_EQ(text(QStringLiteral("SELECT NR || ' ' || X_FZ || ' ' || X_FIRMA || ' ' || X_WALUTA || ' ' || KURSWALUTY "
                                  "|| ' ' || (DATA = CURRENT_DATE) FROM KFZ WHERE ID = :K"),
                   {kfz}),
              QStringLiteral("- Nowy dokument %1 %2 %3 4.3215 true").arg(fz).arg(supplier).arg(eur));
    // A return issue's lines carry no rate: the goods' rate stands in. The
    // old price is what the returned goods cost.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(LP || ':' || X_TOWAR || ' ' || ILOSC || ' ' || ILOSC_OLD || ' ' || "
                                  "B_Z_FZ || ' ' || X_VAT || ' ' || X_VAT_OLD || ' ' || CENANETTO_OLD, '; ') FROM KFZ_X_POZYCJA WHERE X_KFZ = :K"),
                   {kfz}),
              QStringLiteral("1:%1 -2.00000 2.000 true %2 %2 3.00").arg(a).arg(md->vat23()));
    // The link goes into the same table that CreateZEZFromKFZ uses, so the pair is recorded alike
    // whichever document came first.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_WZ = :W AND X_KFZ = :K"), {zez, kfz}), 1);

    // A return issue takes one correction. The second call returns 0, tells the user why and adds
    // no link.
    EXPECT_EQ(CreateKFZFromZEZ(nullptr, zez, *tx), 0);
    ASSERT_EQ(recorder().count(DialogKind::Info), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Dla dokumentu ZEZ istnieje już dokument KFZ."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_WZ = :W"), {zez}), 1);
}

class Leases : public GeneratorFixture {};

TEST_F(Leases, TheIssueAndProofAreNumberedInTheLeaseDatesYear)
{
    const int w = md->warehouse(QStringLiteral("Wypożyczalnia"));
    const int g = Goods(QStringLiteral("R"));
    // The second argument 1 makes this a service. It is put on the lease below and must appear
    // neither on the issue nor on the proof.
    const int service = Goods(QStringLiteral("S"), 1);
    // Stock arrives on 1 December, before the lease date, so the goods are there when the issue is
    // made. Its price of 2.00 differs from the lease's 1.50 to show which one the issue takes.
    Stock(w, g, QStringLiteral("10"), QStringLiteral("2.00"), QStringLiteral("2031-12-01 10:00"));
    // Numbers already taken in the lease date's year.
    exec(QStringLiteral("INSERT INTO WZ (TYP_WYDANIA, IDX, NR, DATA) VALUES (0, 40, 'x', CAST('2031-06-01' AS timestamp))"));
    exec(QStringLiteral("INSERT INTO DD (IDX, NR, DATA) VALUES (7, 'x', CAST('2031-06-01' AS timestamp))"));
    const int customer = md->customer();
    // The last day of the year: a document numbered by another year's sequence would not continue
    // the 40 and the 7 inserted above.
    const int dz = kel::test::insertId(*tx, QStringLiteral("INSERT INTO DZ (DATA, X_FIRMA, NR) "
                                                           "VALUES (CAST('2031-12-31 15:00' AS timestamp), :F, 'DZ/1')"),
                                       {customer});
    exec(QStringLiteral("INSERT INTO DZ_X_POZYCJA (X_DZ, X_TOWAR, ILOSC, CENANETTO) VALUES (:D, :T, 3, 1.50), (:D2, :S, 1, 9)"),
         {dz, g, dz, service});

    // The negated id matches no lease. The answer is -1, and the valid call after it still gets
    // the next number.
    EXPECT_EQ(CreateWZFromDZ(-dz, *tx, w, true, false), -1);
    const int wz = CreateWZFromDZ(dz, *tx, w, true, false);
    ASSERT_GT(wz, 0);
    // The highest issue number of 2031 is 40, so this one is 41, with the date, customer and
    // warehouse of the lease.
    EXPECT_EQ(text(QStringLiteral("SELECT IDX || ' ' || DATA || ' ' || X_FIRMA || ' ' || X_MAGAZYN FROM WZ WHERE ID = :W"), {wz}),
              QStringLiteral("41 2031-12-31 15:00:00 %1 %2").arg(customer).arg(w));
    // The proof continues its own sequence, 7 + 1 = 8, and lists the goods without the service.
    EXPECT_EQ(text(QStringLiteral("SELECT D.IDX || ' ' || D.DATA || ' ' || string_agg(X.X_TOWARW || ':' || X.ILOSCW, ' ') "
                                  "FROM DD D JOIN DD_X_TOWAR X ON X.X_DD = D.ID WHERE D.X_WZ = :W GROUP BY D.ID"),
                   {wz}),
              QStringLiteral("8 2031-12-31 15:00:00 %1:3.000").arg(g));
    // The price is the lease line's 1.50, not the purchase price of 2.00.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(LP || ':' || X_TOWAR || ' ' || ILOSC || '@' || CENANETTO, '; ') "
                                  "FROM WZ_X_TOWAR WHERE X_WZ = :W"),
                   {wz}),
              QStringLiteral("1:%1 3.000@1.5000").arg(g));

    // A rebuild reuses the issue and makes no second proof.
    exec(QStringLiteral("UPDATE DZ_X_POZYCJA SET ILOSC = 5 WHERE X_DZ = :D AND X_TOWAR = :T"), {dz, g});
    // The last argument is true here and false in the first call. The id stays the same and the
    // lines are written anew: a single 5.000, not the old 3.000 with another line beside it.
    EXPECT_EQ(CreateWZFromDZ(dz, *tx, w, true, true), wz);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(X_TOWAR || ' ' || ILOSC, '; ') FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz}),
              QStringLiteral("%1 5.000").arg(g));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DD WHERE X_WZ = :W"), {wz}), 1);
}

// The connection is a parameter of the helper because one test needs its moves committed through
// main, while the others keep them inside tx.
class Moves : public GeneratorFixture {
protected:
    int MoveWithSubstitutes(kel::db::Connection& On, int From, int To, int Goods, int Lines, const QString& Date)
    {
        const int mm = kel::test::insertId(On, QStringLiteral("INSERT INTO MM (DATA, X_MAGAZYN1, X_MAGAZYN2, NR) "
                                                              "VALUES (CAST(:D AS timestamp), :A, :B, 'MM/7')"),
                                           {Date, From, To});
        for (int i = 1; i <= Lines; ++i)
            kel::test::exec(On, QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, ILOSC_ZAMIENNIK, CENANETTO, LP) "
                                               "VALUES (:M, :T, 1, :Z, 2.50, :LP)"),
                            {mm, Goods, i, i});
        return mm;
    }
};

TEST_F(Moves, SubstitutesLeaveAsTheGoodsAndArriveAsTheSubstituteReplacedOnEverySave)
{
    const int from = md->warehouse(QStringLiteral("Źródło"));
    const int to = md->warehouse(QStringLiteral("Cel"));
    // The price 7.25 belongs to the substitute itself and differs from the 2.50 on the move's
    // line, so the receipt's price shows where it was taken from.
    const int substitute = Goods(QStringLiteral("Z"), 0, QStringLiteral("7.25"));
    const int g = Goods(QStringLiteral("G"));
    const int plain = Goods(QStringLiteral("P"));
    // Makes Z the substitute of G. P gets none and therefore has to arrive as itself.
    exec(QStringLiteral("UPDATE TOWAR SET X_TOWAR = :Z WHERE ID = :T"), {substitute, g});
    Stock(from, g, QStringLiteral("10"));
    Stock(from, plain, QStringLiteral("10"));
    const int mm = MoveWithSubstitutes(*tx, from, to, g, 1, QStringLiteral("2031-05-05 12:00"));
    // Two edge cases of P: a line with a substitute quantity but no price, and a line with
    // substitute quantity 0, which must produce nothing on either document.
    exec(QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, ILOSC_ZAMIENNIK, CENANETTO, LP) "
                        "VALUES (:M, :T, 1, 2, NULL, 2), (:M2, :T2, 1, 0, 1, 3)"),
         {mm, plain, mm, plain});

    const int ww = CreateWWFromMM(nullptr, *tx, mm);
    const int pw = CreatePWFromMM(nullptr, *tx, mm);
    ASSERT_GT(ww, 0);
    ASSERT_GT(pw, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT TYP_WYDANIA || ' ' || X_MAGAZYN || ' ' || DATA || ' ' || (NR LIKE '%/MM/7') "
                                  "FROM WZ WHERE ID = :W"),
                   {ww}),
              QStringLiteral("1 %1 2031-05-05 12:00:00 true").arg(from));
    // The leaving side keeps the original goods. The quantity is the substitute quantity, so P
    // leaves with 2.000 although its ILOSC is 1, and the third line is absent.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(LP || ':' || X_TOWAR || ' ' || ILOSC, '; ' ORDER BY LP) "
                                  "FROM WZ_X_TOWAR WHERE X_WZ = :W"),
                   {ww}),
              QStringLiteral("1:%1 1.000; 2:%2 2.000").arg(g).arg(plain));
    EXPECT_EQ(text(QStringLiteral("SELECT TYP_PRZYJECIA || ' ' || X_MAGAZYN || ' ' || (NR LIKE '%/MM/7') FROM PZ WHERE ID = :P"),
                   {pw}),
              QStringLiteral("1 %1 true").arg(to));
    // On the arriving side G has become Z at Z's own 7.25, and the missing price of P is written
    // as 0.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(LP || ':' || X_TOWAR || ' ' || ILOSC || '@' || CENANETTO, '; ' ORDER BY LP) "
                                  "FROM PZ_X_TOWAR WHERE X_PZ = :P"),
                   {pw}),
              QStringLiteral("1:%1 1.000@7.2500; 2:%2 2.000@0.0000").arg(substitute).arg(plain));

    // The next save replaces both; without substitutes nothing is left.
    const int again = CreateWWFromMM(nullptr, *tx, mm);
    EXPECT_GT(again, 0);
    EXPECT_NE(again, ww);
    // The old issue is deleted along with its link, not just unlinked. Otherwise each save of the
    // move would leave one more issue behind, taking the same goods out again.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MM_X_WZ WHERE X_MM = :M"), {mm}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ WHERE ID = :W"), {ww}), 0);
    exec(QStringLiteral("UPDATE MM_X_TOWAR SET ILOSC_ZAMIENNIK = 0 WHERE X_MM = :M"), {mm});
    // With nothing to write, both generators return 0 and still remove what the previous save had
    // made.
    EXPECT_EQ(CreateWWFromMM(nullptr, *tx, mm), 0);
    EXPECT_EQ(CreatePWFromMM(nullptr, *tx, mm), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MM_X_WZ WHERE X_MM = :M"), {mm}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MM_X_PZ WHERE X_MM = :M"), {mm}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ WHERE ID = :P"), {pw}), 0);
    EXPECT_EQ(recorder().count(), 0u);
}

// Two workstations generate the internal issues of their moves at once:
// the second waits for the first's numbering lock, and each issue gets
// its own lines 1..n and its own number.
TEST_F(Moves, TwoWorkstationsAtOnceGetTheirOwnLineNumbers)
{
    // Written through main, so the rows are committed. Rows still open in tx would be invisible to
    // the second connection.
    kel::test::MasterData committed(*main);
    const int from = committed.warehouse(QStringLiteral("Źródło R"));
    const int to = committed.warehouse(QStringLiteral("Cel R"));
    const int g = committed.goods({.name = QStringLiteral("Towar R"), .symbol = QStringLiteral("R")});
    // Three and four lines tell the two issues apart, and both moves fall in 2032, so they compete
    // for the same numbering.
    const int mmA = MoveWithSubstitutes(*main, from, to, g, 3, QStringLiteral("2032-05-05 12:00"));
    const int mmB = MoveWithSubstitutes(*main, from, to, g, 4, QStringLiteral("2032-05-05 13:00"));

    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    // Generated but not committed: tx keeps the numbering lock while the second workstation
    // starts.
    const int wwA = CreateWWFromMM(nullptr, *tx, mmA);
    ASSERT_GT(wwA, 0);
    // Atomic, because the second thread writes it while this one is already using it.
    std::atomic<int> pid{0};
    int wwB = 0;
    std::thread second([&] {
        pid = kel::test::value(*other, QStringLiteral("SELECT pg_backend_pid()")).toInt();
        wwB = CreateWWFromMM(nullptr, *other, mmB);
    });
    // Asked through main, as tx has to stay open and the other connection is busy in its thread.
    EXPECT_TRUE(kel::test::waitsOnLock(*main, pid));
    // PostgreSQL releases the lock at the end of the transaction. Joining before this commit would
    // wait forever, as the thread waits for the lock held here.
    ASSERT_TRUE(CommitTransaction(*tx));
    // Once joined, the thread's write to wwB is visible here, which is why a plain int is enough.
    second.join();
    ASSERT_GT(wwB, 0);
    // Has to come before the checks below, which read through main and see committed rows only.
    ASSERT_TRUE(CommitTransaction(*other));

    auto lines = [&](int Ww) {
        return kel::test::text(*main, QStringLiteral("SELECT string_agg(LP::text, ',' ORDER BY LP) FROM WZ_X_TOWAR WHERE X_WZ = :W"),
                               {Ww});
    };
    EXPECT_EQ(lines(wwA), QStringLiteral("1,2,3"));
    EXPECT_EQ(lines(wwB), QStringLiteral("1,2,3,4"));
    // Consecutive numbers: the second issue saw the first one's number after the wait, so it
    // neither repeats nor skips one.
    EXPECT_EQ(kel::test::value(*main, QStringLiteral("SELECT (SELECT IDX FROM WZ WHERE ID = :B) - (SELECT IDX FROM WZ WHERE ID = :A)"),
                               {wwB, wwA})
                  .toInt(),
              1);
    // These documents were committed, so no rollback can take them away and they have to be
    // deleted explicitly.
    for (int mm : {mmA, mmB})
        kel::test::exec(*main, QStringLiteral("DELETE FROM MM WHERE ID = :M"), {mm});
    for (int ww : {wwA, wwB})
        kel::test::exec(*main, QStringLiteral("DELETE FROM WZ WHERE ID = :W"), {ww});
    kel::test::exec(*main, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    // The old transaction ended with the commit above. The fixture's tx is given a new open one in
    // its place.
    tx.reset(OpenTransactionConnection(nullptr, true));
}

TEST_F(Moves, NegativeStockOfAnIssueOrMoveIsAShortage)
{
    SetMethod(false, true);
    const int w = md->warehouse(QStringLiteral("Mały"));
    const int other = md->warehouse(QStringLiteral("Inny"));
    const int g = Goods(QStringLiteral("N"));
    Stock(w, g, QStringLiteral("2"));
    kel::test::MasterData::Issue i;
    i.warehouse = w;
    i.date = QStringLiteral("2031-06-01 10:00");
    const int wz = md->issue(i);
    // 2 in stock minus 5 issued leaves -3, which the check reports as 3.000 missing.
    md->issueLine(wz, g, QStringLiteral("5"));
    Settle();

    Offered seen;
    AnswerShortage(mrOk, seen);
    // Accepting the shortage lets the document through: true means go on, not that there was
    // enough stock.
    EXPECT_TRUE(ConfirmStockShortageWZ(nullptr, *tx, wz, w));
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(seen.FirstMissing, QStringLiteral("3.000"));
    EXPECT_TRUE(seen.NegativeAllowed);

    // A move out of the same warehouse takes one more; refused here.
    const int mm = MoveWithSubstitutes(*tx, w, other, g, 1, QStringLiteral("2031-06-02 10:00"));
    // The stock of the first warehouse is now 2 - 5 - 1 = -4. The move's own line counts, although
    // no internal issue has been made for it.
    Offered moveSeen;
    AnswerShortage(mrCancel, moveSeen);
    EXPECT_FALSE(ConfirmStockShortageMM(nullptr, *tx, mm));
    EXPECT_EQ(moveSeen.FirstMissing, QStringLiteral("4.000"));
    // Nothing short: no dialog.
    Offered none;
    // Cancel is prepared so that a dialog shown by mistake would also turn the result to false.
    // The move checked here takes out of the second warehouse, at 11:00, the one piece that the
    // move above brought in at 10:00, which leaves 0 and not a negative stock.
    AnswerShortage(mrCancel, none);
    EXPECT_TRUE(ConfirmStockShortageMM(nullptr, *tx, MoveWithSubstitutes(*tx, other, w, g, 1, QStringLiteral("2031-06-02 11:00"))));
    EXPECT_FALSE(none.Shown);
}

} // namespace

// The goods receipt a purchase invoice makes for itself: its prices with
// the customs share and both discounts, its lines, the rate it takes, the
// rewrite that keeps line ids and refuses to touch serial-numbered lines,
// the price refresh, and failures that leave nothing behind.
#include "tests/documents/generators/GeneratorFixture.h"

#include "documents/generators/GeneratorRun.h"
#include "documents/generators/ReceiptFromInvoice.h"

using namespace kel::gentest;
using kel::Decimal;
using kel::test::recorder;

namespace {

// Fixture with one warehouse and one supplier. A test builds an invoice with Invoice and Line,
// turns it into a receipt with Create and compares the whole receipt through the text that Lines
// returns.
class ReceiptFromInvoice : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        warehouse = md->warehouse(QStringLiteral("Przyjęć"));
        kel::test::MasterData::Customer s;
        s.name = QStringLiteral("Dostawca");
        s.supplier = true;
        supplier = md->customer(s);
    }

    // A purchase invoice dated Date of the supplier; Customs in the base
    // currency; Discount a RABAT row (0: none).
    int Invoice(const QString& Customs = QStringLiteral("0"), const QString& Rate = QStringLiteral("1"),
                int Currency = -1, int Discount = 0, const QString& Date = QStringLiteral("2031-02-01 10:00"))
    {
        // No discount is stored as NULL, while a missing currency is stored as the -1 passed in.
        // Rate and customs are sent as text and cast in SQL to keep their decimals exact.
        return kel::test::insertId(*tx,
                                   QStringLiteral("INSERT INTO FZ (DATA, NR, X_FIRMA, X_WALUTA, KURSWALUTY, CLO, X_RABAT) "
                                                  "VALUES (CAST(:D AS timestamp), 'FZ/1', :F, :W, "
                                                  "CAST(:K AS numeric), CAST(:C AS numeric), :R)"),
                                   {Date, supplier, Currency, Rate, Customs, Discount > 0 ? QVariant(Discount) : QVariant()});
    }

    int Line(int Fz, int GoodsId, const QString& Qty, const QString& Price, const QString& DutyRate = {},
             int Discount = 0)
    {
        // The duty rate is a fraction, 0.05 for 5 %, and an empty one is stored as NULL, not as 0.
        // LP is one above the highest on the invoice, so lines are numbered in call order.
        return kel::test::insertId(
            *tx,
            QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, LP, X_VAT, CLO_STAWKA, X_RABAT) "
                           "VALUES (:F, :T, CAST(:Q AS numeric), CAST(:C AS numeric), "
                           "(SELECT COALESCE(MAX(LP), 0) + 1 FROM FZ_X_POZYCJA WHERE X_FZ = :F2), :V, "
                           "CAST(:S AS numeric), :R)"),
            {Fz, GoodsId, Qty, Price, Fz, md->vat23(), DutyRate.isEmpty() ? QVariant() : QVariant(DutyRate),
             Discount > 0 ? QVariant(Discount) : QVariant()});
    }

    int Create(int Fz, const QString& Rate = QStringLiteral("1"), int Currency = -1)
    {
        // Calls the writer that lets exceptions through. CreatePZFromFZ, used in the last test,
        // reports a failure in a dialog and returns 0 instead. Rate has to be a valid decimal,
        // because the parse result is dereferenced unchecked. It is independent of the rate stored
        // on the invoice.
        return WritePZFromFZ(Fz, *tx, warehouse, Currency, *Decimal::parse(Rate));
    }

    // The receipt's lines as "LP:goods qty price customs invoice-price", in LP order.
    QString Lines(int Pz)
    {
        // The comparison is on text, so the number of decimals matters too. A NULL in one of the
        // columns makes the whole joined line NULL, and string_agg leaves it out, so such a line
        // would look missing.
        return text(QStringLiteral("SELECT string_agg(LP || ':' || X_TOWAR || ' ' || ILOSC || ' ' || CENANETTO || ' ' "
                                   "|| CLO || ' ' || CENAFZ, '; ' ORDER BY LP) FROM PZ_X_TOWAR WHERE X_PZ = :P"),
                    {Pz});
    }

    int warehouse = 0, supplier = 0;
};

TEST_F(ReceiptFromInvoice, CustomsIsSharedByNetValueTimesRateAndAddedToTheUnitPrice)
{
    const int a = Goods(QStringLiteral("A")), b = Goods(QStringLiteral("B"));
    // The weights are 10 x 100 x 0.05 = 50 and 5 x 100 x 0.10 = 50, so each line carries 100 of
    // the customs. Per piece that is 100 / 10 = 10 and 100 / 5 = 20, giving unit prices of 110 and
    // 120.
    const int fz = Invoice(QStringLiteral("200"));
    Line(fz, a, QStringLiteral("10"), QStringLiteral("100.00"), QStringLiteral("0.05"));
    Line(fz, b, QStringLiteral("5"), QStringLiteral("100.00"), QStringLiteral("0.10"));

    const int pz = Create(fz);

    ASSERT_GT(pz, 0);
    EXPECT_EQ(Lines(pz), QStringLiteral("1:%1 10.000 110.0000 10.00 100.00; 2:%2 5.000 120.0000 20.00 100.00").arg(a).arg(b));
    // The receipt takes the invoice's date and supplier, gets the first number and is marked
    // B_AUTO.
    EXPECT_EQ(text(QStringLiteral("SELECT TYP_PRZYJECIA || ' ' || IDX || ' ' || X_FIRMA || ' ' || X_MAGAZYN || ' ' || "
                                  "DATA || ' ' || B_AUTO || ' ' || KURSWALUTY FROM PZ WHERE ID = :P"),
                   {pz}),
              QStringLiteral("0 1 %1 %2 2031-02-01 10:00:00 true 1.0000").arg(supplier).arg(warehouse));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_PZ = :P AND X_FZ = :F"), {pz, fz}), 1);
}

// The cases where no customs is shared: none on the invoice, or customs on
// an invoice whose lines weigh nothing (every rate 0), which would divide
// by zero.
TEST_F(ReceiptFromInvoice, WithoutAWeightNoCustomsIsShared)
{
    struct Case {
        const char* customs;
        const char* dutyRate;
    };
    // In turn: no customs with a duty rate present, customs with a rate of 0, and customs with no
    // rate at all, which Line stores as NULL.
    for (const Case& c : {Case{"0", "0.05"}, Case{"200", "0"}, Case{"200", ""}}) {
        const int g = Goods(QStringLiteral("C"));
        const int fz = Invoice(QString::fromLatin1(c.customs), QStringLiteral("4.2"));
        Line(fz, g, QStringLiteral("3"), QStringLiteral("10.01"), QString::fromLatin1(c.dutyRate));
        // The unit price is rounded to two places before it is stored in a column of four, so
        // 42.042 is read back as 42.0400. The invoice price beside it stays in the invoice's
        // currency.
        const int pz = Create(fz, QStringLiteral("4.2"));
        // 4.2 x 10.01 = 42.042
        EXPECT_EQ(Lines(pz), QStringLiteral("1:%1 3.000 42.0400 0.00 10.01").arg(g)) << c.customs << " " << c.dutyRate;
    }
}

TEST_F(ReceiptFromInvoice, BothDiscountsAreTakenAsTheInvoiceTakesThem)
{
    const int g = Goods(QStringLiteral("R"));
    // 5 % on the whole invoice and 10 % on the line, so that adding and multiplying the discounts
    // give different prices.
    const int fz = Invoice(QStringLiteral("0"), QStringLiteral("1"), -1, md->discount(QStringLiteral("5")));
    const int line = Line(fz, g, QStringLiteral("2"), QStringLiteral("10.00"), {}, md->discount(QStringLiteral("10")));

    const int pz = Create(fz);

    // 1 - 10 % - 5 % = 0.85, not 0.90 x 0.95 = 0.855: the receipt costs
    // what the invoice charges.
    EXPECT_EQ(Lines(pz), QStringLiteral("1:%1 2.000 8.5000 0.00 10.00").arg(g));
    // The invoice's own net value confirms the rule: 2 x 8.50 = 17.00. Multiplied discounts would
    // have given 17.10.
    EXPECT_EQ(text(QStringLiteral("SELECT WARTOSCNETTO FROM FZ_X_POZYCJA WHERE ID = :L"), {line}), QStringLiteral("17.00"));
}

TEST_F(ReceiptFromInvoice, ServicesAreLeftOutAndTheGoodsNumberedFromOne)
{
    const int service = Goods(QStringLiteral("U"), 1);
    const int a = Goods(QStringLiteral("A")), b = Goods(QStringLiteral("B"));
    const int fz = Invoice();
    // The service takes LP 1 on the invoice, so the goods stand at 2 and 3 there. The receipt has
    // to number them 1 and 2 and not copy the invoice's LP.
    Line(fz, service, QStringLiteral("1"), QStringLiteral("50.00"));
    Line(fz, a, QStringLiteral("1"), QStringLiteral("2.00"));
    Line(fz, b, QStringLiteral("4"), QStringLiteral("3.00"));

    const int pz = Create(fz);

    EXPECT_EQ(Lines(pz), QStringLiteral("1:%1 1.000 2.0000 0.00 2.00; 2:%2 4.000 3.0000 0.00 3.00").arg(a).arg(b));
}

TEST_F(ReceiptFromInvoice, TheDialogsRateStaysOnTheReceiptUntilARewriteOrRefreshTakesTheInvoices)
{
    const int euro = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
    const int g = Goods(QStringLiteral("E"));
    // The invoice holds 4.3 while the receipt is created with 4.5, so a price of 45 or 43 shows
    // which rate was used.
    const int fz = Invoice(QStringLiteral("0"), QStringLiteral("4.3"), euro);
    Line(fz, g, QStringLiteral("2"), QStringLiteral("10.00"));

    const int pz = Create(fz, QStringLiteral("4.5"), euro);
    // Reads the row anew at each call, as the header is compared after every step.
    auto header = [&] {
        return text(QStringLiteral("SELECT X_WALUTA || ' ' || KURSWALUTY FROM PZ WHERE ID = :P"), {pz});
    };
    EXPECT_EQ(header(), QStringLiteral("%1 4.5000").arg(euro));
    EXPECT_EQ(Lines(pz), QStringLiteral("1:%1 2.000 45.0000 0.00 10.00").arg(g));

    // With false as the last argument the call returns 0 and leaves the receipt at 45.00. With
    // true it returns the receipt's id and moves header and lines to the invoice's rate.
    EXPECT_EQ(UpdateLinkedReceiptPrices(fz, *tx, false), 0);
    EXPECT_EQ(Lines(pz), QStringLiteral("1:%1 2.000 45.0000 0.00 10.00").arg(g));
    EXPECT_EQ(UpdateLinkedReceiptPrices(fz, *tx, true), pz);
    EXPECT_EQ(header(), QStringLiteral("%1 4.3000").arg(euro));
    EXPECT_EQ(Lines(pz), QStringLiteral("1:%1 2.000 43.0000 0.00 10.00").arg(g));

    // Puts only the header back to 4.5, as the lines already hold 43.00. The header is therefore
    // what shows that the rewrite takes the invoice's rate as well.
    exec(QStringLiteral("UPDATE PZ SET KURSWALUTY = 4.5 WHERE ID = :P"), {pz});
    WriteReceiptFromInvoice(fz, *tx, pz);
    EXPECT_EQ(header(), QStringLiteral("%1 4.3000").arg(euro));
    EXPECT_EQ(Lines(pz), QStringLiteral("1:%1 2.000 43.0000 0.00 10.00").arg(g));
}

TEST_F(ReceiptFromInvoice, ARewriteKeepsTheLinesOfTheInvoiceLinesThatStay)
{
    const int a = Goods(QStringLiteral("A")), b = Goods(QStringLiteral("B")), c = Goods(QStringLiteral("C"));
    const int d = Goods(QStringLiteral("D"));
    const int fz = Invoice();
    const int la = Line(fz, a, QStringLiteral("1"), QStringLiteral("1.00"));
    const int lb = Line(fz, b, QStringLiteral("2"), QStringLiteral("2.00"));
    const int lc = Line(fz, c, QStringLiteral("3"), QStringLiteral("3.00"));
    const int pz = Create(fz);
    auto receiptLineOf = [&](int FzLine) {
        // An invoice line without a receipt line gives 0 rather than NULL, so the result can
        // always be read as a number.
        return count(QStringLiteral("SELECT COALESCE(MIN(ID), 0) FROM PZ_X_TOWAR WHERE X_FZ_X_POZYCJA = :L"), {FzLine});
    };
    // The ids are noted before the rewrite. Comparing them afterwards tells an update in place
    // from a delete and a new insert, which would look the same in Lines.
    const int ra = receiptLineOf(la), rb = receiptLineOf(lb);
    // A serial number on a line that keeps its goods and quantity does not
    // stop the rewrite.
    const int serial = kel::test::insertId(*tx, QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN) "
                                                               "VALUES ('S-1', :T, :M)"),
                                           {a, warehouse});
    // The serial number's history points to the receipt line by id. If the rewrite replaced the
    // line, this row would refer to a line that no longer exists.
    exec(QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                        "VALUES (:N, 10, :L, :P)"),
         {serial, ra, pz});

    // Quantity and price may both change here, as this line has no serial number.
    exec(QStringLiteral("UPDATE FZ_X_POZYCJA SET ILOSC = 5, CENANETTO = 2.50 WHERE ID = :L"), {lb});
    // Only the price changes on the line with the serial number, and that must not lead to a
    // refusal.
    exec(QStringLiteral("UPDATE FZ_X_POZYCJA SET CENANETTO = 1.10 WHERE ID = :L"), {la});
    exec(QStringLiteral("DELETE FROM FZ_X_POZYCJA WHERE ID = :L"), {lc});
    exec(QStringLiteral("UPDATE FZ_X_POZYCJA SET LP = 0 WHERE ID = :L"), {lb});  // now first on the invoice
    Line(fz, d, QStringLiteral("4"), QStringLiteral("4.00"));
    EXPECT_TRUE(CheckReceiptRewrite(fz, *tx).Refusal.isEmpty());

    WriteReceiptFromInvoice(fz, *tx, pz);

    // The order follows the invoice's LP, in which B now has 0, A has 1 and the new D has 2. The
    // receipt numbers them 1, 2 and 3.
    EXPECT_EQ(Lines(pz), QStringLiteral("1:%1 5.000 2.5000 0.00 2.50; 2:%2 1.000 1.1000 0.00 1.10; 3:%3 4.000 4.0000 0.00 4.00")
                             .arg(b).arg(a).arg(d));
    EXPECT_EQ(receiptLineOf(la), ra);
    EXPECT_EQ(receiptLineOf(lb), rb);
    // The receipt line of the removed invoice line is gone and not left behind without its source.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ_X_TOWAR WHERE X_FZ_X_POZYCJA = :L"), {lc}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNYHIST WHERE X_POZYCJA = :L"), {ra}), 1);
}

TEST_F(ReceiptFromInvoice, ARewriteThatWouldChangeOrDropASerialNumberedLineIsRefused)
{
    struct Case {
        const char* name;
        const char* change;
    };
    // The two changes that would affect the serial-numbered line: another quantity, or its invoice
    // line deleted. Both statements take the line's id as :L.
    for (const Case& c : {Case{"quantity", "UPDATE FZ_X_POZYCJA SET ILOSC = 2 WHERE ID = :L"},
                          Case{"deleted", "DELETE FROM FZ_X_POZYCJA WHERE ID = :L"}}) {
        const int g = Goods(QStringLiteral("S"));
        const int fz = Invoice();
        const int line = Line(fz, g, QStringLiteral("1"), QStringLiteral("7.00"));
        // A second line without serial numbers, so the receipt would still have something to
        // rewrite. One blocked line has to stop the whole rewrite.
        Line(fz, Goods(QStringLiteral("O")), QStringLiteral("1"), QStringLiteral("1.00"));
        const int pz = Create(fz);
        // The refusal text names the receipt by its number, so the test sets a known one.
        exec(QStringLiteral("UPDATE PZ SET NR = 'P/7' WHERE ID = :P"), {pz});
        const int receiptLine = count(QStringLiteral("SELECT ID FROM PZ_X_TOWAR WHERE X_FZ_X_POZYCJA = :L"), {line});
        const int serial = kel::test::insertId(
            *tx, QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN) VALUES ('S-2', :T, :M)"),
            {g, warehouse});
        exec(QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                            "VALUES (:N, 10, :L, :P)"),
             {serial, receiptLine, pz});
        exec(QString::fromLatin1(c.change), {line});
        // A new rate on the invoice would change the receipt's header as well. The last check of
        // the loop uses it to prove that the header was not written before the refusal.
        exec(QStringLiteral("UPDATE FZ SET KURSWALUTY = 2 WHERE ID = :F"), {fz});
        const QString before = Lines(pz);
        const QString expected = QStringLiteral("Pozycje przyjęcia PZ P/7 mają numery seryjne.\r\n"
                                                "Proszę wprowadzić zmiany ręcznie w dokumencie przyjęcia.");

        // The check finds the receipt and still returns its id together with the reason, so the
        // caller knows which document is meant.
        const TReceiptRewrite check = CheckReceiptRewrite(fz, *tx);
        EXPECT_EQ(check.ReceiptId, pz) << c.name;
        EXPECT_EQ(check.Refusal, expected) << c.name;
        // Caught by hand because the text is compared too: the write has to refuse on its own,
        // with the same words as the check, even if a caller has not asked first.
        try {
            WriteReceiptFromInvoice(fz, *tx, pz);
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const kel::generators::ERefused& e) {
            EXPECT_EQ(e.message(), expected) << c.name;
        }
        EXPECT_EQ(Lines(pz), before) << c.name;
        EXPECT_EQ(text(QStringLiteral("SELECT KURSWALUTY FROM PZ WHERE ID = :P"), {pz}), QStringLiteral("1.0000")) << c.name;
    }
}

TEST_F(ReceiptFromInvoice, OnlyTheProgramsOwnSingleReceiptIsRewritten)
{
    const int g = Goods(QStringLiteral("H"));
    const int fz = Invoice();
    Line(fz, g, QStringLiteral("1"), QStringLiteral("1.00"));
    kel::test::MasterData::Receipt r;
    r.warehouse = warehouse;
    // Made directly and linked by hand, so it stands for a receipt that the generator did not
    // write.
    const int handMade = md->receipt(r);
    md->receiptLine(handMade, g, QStringLiteral("1"), QStringLiteral("9.00"));
    exec(QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {handMade, fz});

    TReceiptRewrite check = CheckReceiptRewrite(fz, *tx);
    // ReceiptId is set for a receipt that may be rewritten, so it is 0 here, while AnyReceiptId
    // still names the linked one. OpenReceipt is true because there is exactly one to open.
    EXPECT_EQ(check.ReceiptId, 0);
    EXPECT_EQ(check.AnyReceiptId, handMade);
    EXPECT_TRUE(check.OpenReceipt);
    EXPECT_EQ(check.Refusal, HandMadeReceiptText());

    const int second = md->receipt(r);
    exec(QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {second, fz});
    // With two linked receipts there is no single one to open, so the flag turns false and the
    // refusal text changes.
    check = CheckReceiptRewrite(fz, *tx);
    EXPECT_FALSE(check.OpenReceipt);
    EXPECT_EQ(check.Refusal, SeveralReceiptsText());
    // Two receipts: the customs refresh leaves both alone.
    EXPECT_EQ(UpdateLinkedReceiptPrices(fz, *tx, true), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT CENANETTO FROM PZ_X_TOWAR WHERE X_PZ = :P"), {handMade}), QStringLiteral("9.0000"));
}

// A receipt that could not be written leaves nothing: no header, no link,
// and no line of it on a receipt made before in the same transaction; the
// transaction goes on.
TEST_F(ReceiptFromInvoice, AFailedWriteLeavesNoReceiptAndNoStrayLines)
{
    // This receipt exists before the failures start. A failed write that kept using its id would
    // add lines to it, which the comparison with earlierLines would show.
    const int g = Goods(QStringLiteral("F"));
    const int earlierFz = Invoice();
    Line(earlierFz, g, QStringLiteral("1"), QStringLiteral("1.00"));
    const int earlier = Create(earlierFz);
    const QString earlierLines = Lines(earlier);
    const int fz = Invoice();
    Line(fz, g, QStringLiteral("2"), QStringLiteral("3.00"));

    // Makes the database itself reject an insert. PostgreSQL treats the creation of functions and
    // triggers as part of the transaction, so a rollback removes them too.
    exec(QStringLiteral("CREATE FUNCTION KEL_TEST_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION 'odmowa testowa'; END; $$"));
    // Blocks the header, the link and the lines in turn, so the write fails at a different point
    // in each pass.
    for (const char* table : {"PZ", "PZ_X_FZ", "PZ_X_TOWAR"}) {
        exec(QStringLiteral("CREATE TRIGGER KEL_TEST_ODMOWA BEFORE INSERT ON %1 FOR EACH ROW "
                            "EXECUTE FUNCTION KEL_TEST_ODMOWA()")
                 .arg(QLatin1String(table)));
        const int receiptsBefore = count(QStringLiteral("SELECT COUNT(*) FROM PZ"));
        // After an error PostgreSQL refuses further statements until a rollback. The queries that
        // follow on the same transaction work only because the failed write was undone up to a
        // savepoint.
        EXPECT_THROW(Create(fz), kel::db::DbError) << table;
        recorder().clear();
        // The same failure through the outer function: no exception, the result 0 and exactly one
        // dialog that contains the database's message.
        EXPECT_EQ(CreatePZFromFZ(fz, *tx, warehouse, -1, Decimal(1)), 0) << table;
        ASSERT_EQ(recorder().count(), 1u) << table;
        EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("odmowa testowa"))) << table;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ")), receiptsBefore) << table;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :F"), {fz}), 0) << table;
        EXPECT_EQ(Lines(earlier), earlierLines) << table;
        // Dropped before the next pass, otherwise the block on PZ would also stop the passes meant
        // to fail at the link and at the lines.
        exec(QStringLiteral("DROP TRIGGER KEL_TEST_ODMOWA ON %1").arg(QLatin1String(table)));
    }
    recorder().clear();
    // Invoice id 0 gives -1 and no dialog, unlike a failed write, which gives 0 and a message.
    EXPECT_EQ(CreatePZFromFZ(0, *tx, warehouse, -1, Decimal(1)), -1);
    const int pz = CreatePZFromFZ(fz, *tx, warehouse, -1, Decimal(1));
    EXPECT_GT(pz, 0);
    // The earlier receipt has number 1 and this one gets 2, so the six failed attempts of the loop
    // used up no numbers.
    EXPECT_EQ(text(QStringLiteral("SELECT IDX FROM PZ WHERE ID = :P"), {pz}), QStringLiteral("2"));
    EXPECT_EQ(recorder().count(), 0u);
}

} // namespace

// The routines around cost batches: a batch's source in words, the source
// of an issuing line, the number prefix of a kind, and the delete guards
// that keep receipts whose goods have left.
#include "tests/documents/stock/StockFixture.h"

#include <functional>

using namespace kel::stocktest;
using kel::Decimal;
using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::text;

namespace {

// Checks what the cost-batch routines answer about stock documents built in the fixture's
// database. The first test books one receipt and one issue, then asks for the source in words, the
// source line and the prefix. The second builds a chain of receipt, move, issue, stocktaking and
// return, and runs the delete guards over it twice, first with negative stock refused and then
// with it allowed. Both tests share the connection and the dialog recorder, so the recorder has to
// be cleared before each guard whose messages are counted.
class CostLotRoutines : public StockFixture {};

} // namespace

TEST_F(CostLotRoutines, SourceInWordsSourceOfAnIssueLineAndThePrefix)
{
    const int w = Warehouse();
    const int g = Goods();
    const int pzLine = Receipt(w, QStringLiteral("2030-07-01 10:00"), g, QStringLiteral("5"), QStringLiteral("2.5"),
                               Supplier(QStringLiteral("Dostawca Ś")), {}, QStringLiteral("P/5"));
    const int wzLine = Issue(w, QStringLiteral("2030-07-02 10:00"), g, QStringLiteral("2"));
    QString words;
    // The text joins document number, day, supplier and price with line breaks. The price booked
    // as 2.5 comes back with a decimal comma, as 2,5 zł.
    DescribeCostLotSource(10, pzLine, c, words);
    EXPECT_EQ(words, text(*c, QStringLiteral("SELECT KEL_DOC_NR(10, 0, 'P/5')"))
                         + QStringLiteral("\r\nz dnia 2030-07-01\r\nDostawca Ś\r\nCena zakupu: 2,5 zł"));
    // Three sources that have no delivery to describe: a receipt line id far beyond the one just
    // made, the 0:0 pair, and an issue line. The string still holds the previous description, so a
    // match also shows that it is overwritten.
    for (const auto& [kind, line] : {std::pair{10, pzLine + 100000}, std::pair{0, 0}, std::pair{11, wzLine}}) {
        DescribeCostLotSource(kind, line, c, words);
        EXPECT_EQ(words, QStringLiteral("Brak/nadwyżka")) << kind;
    }

    int sourceLine = -1, sourceKind = -1;
    EXPECT_TRUE(GetCostLotSource(wzLine, 11, c, sourceLine, sourceKind));
    EXPECT_EQ(sourceKind, 10);
    EXPECT_EQ(sourceLine, pzLine);
    // A receipt line asked for as kind 11 finds no source. Both outputs still hold the values of
    // the successful call, so the zeros below show that a failed lookup resets them.
    EXPECT_FALSE(GetCostLotSource(pzLine, 11, c, sourceLine, sourceKind));
    EXPECT_EQ(sourceKind, 0);
    EXPECT_EQ(sourceLine, 0);

    QString prefix;
    GetDocumentPrefix(11, 0, prefix);
    // The prefix has to equal what the server's numbering gives for an empty number.
    EXPECT_EQ(prefix, text(*c, QStringLiteral("SELECT KEL_DOC_NR(11, 0, '')")));
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(CostLotRoutines, DeleteGuardsRefuseWhileBatchesDrawOnTheLineUnlessNegativeStockIsAllowed)
{
    const int a = Warehouse(QStringLiteral("A"));
    const int b = Warehouse(QStringLiteral("B"));
    const int g = Goods();
    const int pzLine = Receipt(a, QStringLiteral("2030-08-01 10:00"), g, QStringLiteral("5"), QStringLiteral("1.00"));
    // The document guards take the header's id and the line guards the line's, so both are kept
    // for each document.
    const int pz = ReceiptOf(pzLine);
    // Part of the delivery moved to B and issued there.
    const int mmLine = Move(a, b, QStringLiteral("2030-08-02 10:00"), g, QStringLiteral("3"));
    const int mm = kel::test::value(*c, QStringLiteral("SELECT X_MM FROM MM_X_TOWAR WHERE ID = :ID"), {mmLine}).toInt();
    const int wzLine = Issue(b, QStringLiteral("2030-08-03 10:00"), g, QStringLiteral("1"));
    const int wz = kel::test::value(*c, QStringLiteral("SELECT X_WZ FROM WZ_X_TOWAR WHERE ID = :ID"), {wzLine}).toInt();
    // A stocktaking surplus in A that an issue drew on.
    const int iw = insertId(*c, QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN, NR) VALUES "
                                               "(CAST('2030-07-20 10:00' AS timestamp), :M, 'I/2')"),
                            {a});
    // The surplus is dated before the receipt in A, so first-in-first-out uses up its single piece
    // before the receipt's goods.
    const int iwLine = insertId(*c, QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, CENANETTO, LP) "
                                                   "VALUES (:I, :T, 1, 1.00, 1)"),
                                {iw, g});
    Settle();
    Issue(a, QStringLiteral("2030-08-04 10:00"), g, QStringLiteral("1"));
    // Goods of the issue in B taken back by a return receipt.
    exec(*c, QStringLiteral("INSERT INTO KOSZT (WYD_TYP, X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, "
                            "CENAZAKUPU, KOSZT, X_TOWAR, DATA) VALUES (10, :P, 11, :W, 1, 1.00, 1.00, :T, "
                            "CAST('2030-08-05' AS timestamp))"),
         {pzLine, wzLine, g});
    // Dated after everything that leaves A, so no issue or move draws on this line.
    const int unusedLine = Receipt(a, QStringLiteral("2030-08-06 10:00"), g, QStringLiteral("1"), QStringLiteral("1.00"));

    const QString movedOut = QStringLiteral("Towary wprowadzone tym dokumentem zostały wydane lub przesunięte.");
    const QString movedLine = QStringLiteral("Nie można usunąć pozycji.\r\nTowar wprowadzony tą pozycją został wydany lub przesunięty.");
    struct Case {
        const char* what;
        // A callable rather than a stored result, because each guard runs once under each stock
        // setting.
        std::function<bool()> guard;
        // Empty when the guard must accept under both settings.
        QString refusal;
    };
    const Case cases[] = {
        {"PZ", [&] { return CanDeletePZ(nullptr, pz, QStringLiteral("PZ 1/30")); },
         QStringLiteral("Nie można usunąć dokumentu PZ 1/30.\r\n") + movedOut},
        {"PZ line", [&] { return CanDeletePZLine(nullptr, pzLine); }, movedLine},
        {"MM", [&] { return CanDeleteMM(nullptr, mm, QStringLiteral("MM 1/30")); },
         QStringLiteral("Nie można usunąć dokumentu MM 1/30.\r\n") + movedOut},
        {"MM line", [&] { return CanDeleteMMLine(nullptr, mmLine); }, movedLine},
        {"IW", [&] { return CanDeleteIW(nullptr, iw, QStringLiteral("IW 1/30")); },
         QStringLiteral("Nie można usunąć dokumentu IW 1/30.\r\n") + movedOut},
        {"IW line", [&] { return CanDeleteIWLine(nullptr, iwLine); }, movedLine},
        {"WZ", [&] { return CanDeleteWZ(nullptr, wz, QStringLiteral("WZ 1/30")); },
         QStringLiteral("Nie można usunąć dokumentu WZ 1/30.\r\nTowary wydane tym dokumentem zostały zwrócone.")},
        {"WZ line", [&] { return CanDeleteWZLine(nullptr, wzLine); },
         QStringLiteral("Nie można usunąć pozycji.\r\nTowar wydany tą pozycją został zwrócony.")},
        {"a receipt line nothing drew on", [&] { return CanDeletePZLine(nullptr, unusedLine); }, QString()},
    };
    for (const bool negative : {false, true}) {
        SetMethod(false, negative);
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (negative ? ", negative stock allowed" : ""));
            recorder().clear();
            // For the PZ case the first pass gives true, so the guard must return false; with
            // negative stock allowed it gives false and the guard must return true. The last case
            // is accepted in both passes.
            const bool refused = !negative && !k.refusal.isEmpty();
            EXPECT_EQ(k.guard(), !refused);
            if (refused) {
                // Stops the test here if no message was recorded, before the last one is read.
                ASSERT_EQ(recorder().count(), 1u);
                EXPECT_EQ(recorder().last().text(), k.refusal);
            } else {
                EXPECT_EQ(recorder().count(), 0u);
            }
        }
    }
    // A number text with SQL in it is only text.
    SetMethod(false);
    recorder().clear();
    // The loop ended with negative stock allowed, under which this guard accepts, so the refusal
    // depends on the setting having been switched back above.
    EXPECT_FALSE(CanDeletePZ(nullptr, pz, QStringLiteral("1'); DROP TABLE KOSZT; --")));
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) > 0 FROM KOSZT")).toBool(), true);
}

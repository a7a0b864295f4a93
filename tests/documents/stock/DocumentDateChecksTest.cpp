#include "documents/stock/DocumentDateChecks.h"

#include "core/KelException.h"
#include "core/MirtTransactions.h"
#include "tests/documents/stock/StockFixture.h"

#include <memory>

namespace {

using kel::stocktest::at;
using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::ui::DialogKind;

class DocumentDates : public kel::stocktest::StockFixture {
protected:
    int Header(const char* Table, const QString& Date, int W1, int W2 = 0, const QString& Nr = QStringLiteral("D/1"))
    {
        const QString t = QString::fromLatin1(Table);
        if (t == QLatin1String("MM"))
            return insertId(*c, QStringLiteral("INSERT INTO MM (DATA, X_MAGAZYN1, X_MAGAZYN2, NR) "
                                               "VALUES (CAST(:D AS timestamp), :A, :B, :N)"),
                            {Date, W1, W2, Nr});
        return insertId(*c, QStringLiteral("INSERT INTO %1 (DATA, X_MAGAZYN, NR) VALUES (CAST(:D AS timestamp), :W, :N)")
                                .arg(t),
                        {Date, W1, Nr});
    }

    // A line without stock effects worth settling: the checks read only
    // the lines, their goods and the cost rows tying them together.
    int LineOf(int Kind, int Doc, int GoodsId)
    {
        const char* table = Kind == 11 ? "WZ_X_TOWAR" : Kind == 10 ? "PZ_X_TOWAR" : Kind == 9 ? "MM_X_TOWAR" : "IW_X_TOWAR";
        const char* link = Kind == 11 ? "X_WZ" : Kind == 10 ? "X_PZ" : Kind == 9 ? "X_MM" : "X_IW";
        return insertId(*c, QStringLiteral("INSERT INTO %1 (%2, X_TOWAR, ILOSC, LP) VALUES (:D, :T, 1, 1)")
                                .arg(QString::fromLatin1(table), QString::fromLatin1(link)),
                        {Doc, GoodsId});
    }

    // The issuing line of kind IssueKind took goods from SourceLine.
    void Took(int IssueKind, int IssueLine, int SourceKind, int SourceLine, int GoodsId)
    {
        exec(*c, QStringLiteral("INSERT INTO KOSZT (WYD_TYP, X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, "
                                "CENAZAKUPU, X_TOWAR) VALUES (:WT, :WL, :ST, :SL, 1, 1, :T)"),
             {IssueKind, IssueLine, SourceKind, SourceLine, GoodsId});
    }

    int Stocktaking(int WarehouseId, const QString& Date, const QList<int>& GoodsIds)
    {
        const int iw = Header("IW", Date, WarehouseId);
        for (int g : GoodsIds)
            LineOf(14, iw, g);
        return iw;
    }
};

// A receipt feeds a move and an issue; the move feeds a later issue, and a
// stocktaking line is the source of a correcting issue. Each document is
// checked on both sides: the latest source day and the earliest day of a
// document that took from it.
TEST_F(DocumentDates, EachKindStaysBetweenItsSourcesAndItsDependents)
{
    const int w1 = Warehouse(), w2 = Warehouse(QStringLiteral("Drugi")), g = Goods();
    const int pz = Header("PZ", QStringLiteral("2031-03-10 15:00"), w1);
    const int pzLine = LineOf(10, pz, g);
    const int mm = Header("MM", QStringLiteral("2031-03-11 09:00"), w1, w2);
    const int mmLine = LineOf(9, mm, g);
    Took(9, mmLine, 10, pzLine, g);
    const int wz = Header("WZ", QStringLiteral("2031-03-12 08:00"), w1);
    Took(11, LineOf(11, wz, g), 10, pzLine, g);
    const int wzAfterMove = Header("WZ", QStringLiteral("2031-03-15 08:00"), w2);
    Took(11, LineOf(11, wzAfterMove, g), 9, mmLine, g);
    const int iw = Stocktaking(w2, QStringLiteral("2031-03-13 12:00"), {});
    const int wzAfterCount = Header("WZ", QStringLiteral("2031-03-14 08:00"), w2);
    Took(11, LineOf(11, wzAfterCount, g), 14, LineOf(14, iw, g), g);

    const QString issueEarlier = QStringLiteral(
        "Dokument wydania nie może być wystawiony z datą wcześniejszą od daty dokumentu źródłowego.");
    const QString receiptLater = QStringLiteral(
        "Dokument przyjęcia nie może byc wystawiony z datą późniejsza od daty dokumentu, dla którego dokument "
        "przyjęcia jest dokumentem źródłowym.");
    const QString moveEarlier = QStringLiteral("Dokument przesunięcia magazynowego nie może być wystawiony z datą "
                                               "wcześniejszą od daty dokumentu źródłowego.");
    const QString moveLater = QStringLiteral(
        "Dokument przesunięcia magazynowego nie może byc wystawiony z datą późniejsza od daty dokumentu, dla "
        "którego dokument przesunięcia magazynowego jest dokumentem źródłowym.");
    struct Case {
        int kind;
        int doc;
        const char* date;
        QString error; // empty: accepted
    } cases[] = {
        // The source receipt is dated 15:00; the day counts, not the hour.
        {11, wz, "2031-03-10 08:00", {}},
        {11, wz, "2031-03-09 23:00", issueEarlier},
        {11, wzAfterCount, "2031-03-13 07:00", {}},
        {11, wzAfterCount, "2031-03-12 12:00", issueEarlier},
        // The receipt's first dependent is the move of the 11th.
        {10, pz, "2031-03-11 23:00", {}},
        {10, pz, "2031-03-12 00:00", receiptLater},
        {10, pz, "2020-01-01 00:00", {}},
        {9, mm, "2031-03-10 00:00", {}},
        {9, mm, "2031-03-09 12:00", moveEarlier},
        {9, mm, "2031-03-15 18:00", {}},
        {9, mm, "2031-03-16 00:00", moveLater},
    };
    for (const Case& k : cases) {
        recorder().clear();
        const bool accepted = CheckDocumentDates(*c, k.kind, k.doc, at(QString::fromLatin1(k.date)));
        EXPECT_EQ(accepted, k.error.isEmpty()) << k.kind << " " << k.date;
        if (k.error.isEmpty()) {
            EXPECT_EQ(recorder().count(), 0u) << k.kind << " " << k.date;
            continue;
        }
        ASSERT_EQ(recorder().count(DialogKind::Error), 1u) << k.kind << " " << k.date;
        const auto& m = recorder().last().request;
        EXPECT_EQ(m.text, k.error) << k.kind << " " << k.date;
        EXPECT_EQ(m.caption, QStringLiteral("Kel"));
        EXPECT_EQ(m.width, 400);
        EXPECT_EQ(m.height, 180);
    }
}

// The cost rows the server writes when it issues a receipt's goods: once
// issued, the receipt cannot move past the issue, and the issue not before
// the receipt; a document nothing took from or gave to has no bounds.
TEST_F(DocumentDates, ARealIssueTiesItsReceiptsDate)
{
    const int w = Warehouse(), g = Goods();
    const int pzLine = Receipt(w, QStringLiteral("2031-04-01 10:00"), g, QStringLiteral("5"), QStringLiteral("2.00"));
    const int pz = ReceiptOf(pzLine);
    const int wzLine = Issue(w, QStringLiteral("2031-04-03 10:00"), g, QStringLiteral("2"));
    const int wz = kel::test::value(*c, QStringLiteral("SELECT X_WZ FROM WZ_X_TOWAR WHERE ID = :ID"), {wzLine}).toInt();
    ASSERT_FALSE(Layers(11, wzLine).isEmpty());

    const TDocumentDateBounds receipt = ReadDocumentDateBounds(*c, 10, pz);
    EXPECT_FALSE(receipt.LatestSource.isValid());
    EXPECT_EQ(receipt.EarliestDependent, QDate(2031, 4, 3));
    const TDocumentDateBounds issue = ReadDocumentDateBounds(*c, 11, wz);
    EXPECT_EQ(issue.LatestSource, QDate(2031, 4, 1));
    EXPECT_FALSE(issue.EarliestDependent.isValid());

    EXPECT_TRUE(CheckDocumentDates(*c, 10, pz, at(QStringLiteral("2031-04-03 18:00"))));
    EXPECT_FALSE(CheckDocumentDates(*c, 10, pz, at(QStringLiteral("2031-04-04 08:00"))));
    EXPECT_FALSE(CheckDocumentDates(*c, 11, wz, at(QStringLiteral("2031-03-31 10:00"))));
    EXPECT_EQ(recorder().count(DialogKind::Error), 2u);

    const int lone = Header("PZ", QStringLiteral("2031-04-01 10:00"), w);
    const TDocumentDateBounds none = ReadDocumentDateBounds(*c, 10, lone);
    EXPECT_FALSE(none.LatestSource.isValid());
    EXPECT_FALSE(none.EarliestDependent.isValid());
}

// The save checks on the window's transaction: its own new lines count,
// and the check leaves the transaction as it found it. In a transaction
// that has already failed the check refuses with the error rather than
// letting the save go on.
TEST_F(DocumentDates, TheCheckRunsInTheWindowsTransactionAndNeverPassesOnAFailure)
{
    const int w = Warehouse(), g = Goods();
    const int pzLine = LineOf(10, Header("PZ", QStringLiteral("2031-05-10 10:00"), w), g);
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    ASSERT_TRUE(tx && tx->inTransaction());
    const int wz = insertId(*tx, QStringLiteral("INSERT INTO WZ (DATA, X_MAGAZYN, NR) VALUES "
                                                "(CAST('2031-05-12 10:00' AS timestamp), :W, 'W/T')"),
                            {w});
    const int wzLine = insertId(*tx, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP) VALUES (:D, :T, 1, 1)"),
                                {wz, g});
    exec(*tx, QStringLiteral("INSERT INTO KOSZT (WYD_TYP, X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, X_TOWAR) "
                             "VALUES (11, :WL, 10, :SL, 1, :T)"),
         {wzLine, pzLine, g});

    EXPECT_FALSE(CheckDocumentDates(*tx, 11, wz, at(QStringLiteral("2031-05-09 10:00"))));
    EXPECT_TRUE(CheckDocumentDates(*tx, 11, wz, at(QStringLiteral("2031-05-10 10:00"))));
    EXPECT_TRUE(tx->inTransaction());
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz}).toInt(), 1);

    recorder().clear();
    EXPECT_THROW(exec(*tx, QStringLiteral("SELECT 1 / 0")), kel::db::DbError);
    EXPECT_FALSE(CheckDocumentDates(*tx, 11, wz, at(QStringLiteral("2031-05-10 10:00"))));
    EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_FALSE(CanModifyWarehouseDocument(*tx, 11, wz));
    EXPECT_EQ(recorder().count(DialogKind::Error), 2u);
    RollbackTransaction(*tx);

    EXPECT_THROW(CheckDocumentDates(*c, 3, wz, at(QStringLiteral("2031-05-10 10:00"))), kel::KelException);
}

class DocumentModification : public DocumentDates {};

// A document a move made changes only through that move: the refusal
// names the move in both places.
TEST_F(DocumentModification, AMoveGeneratedIssueOrReceiptNamesTheMoveTwice)
{
    const int w1 = Warehouse(), w2 = Warehouse(QStringLiteral("Drugi")), g = Goods();
    const int mm = Header("MM", QStringLiteral("2031-06-01 10:00"), w1, w2, QStringLiteral("17"));
    const QString number =
        kel::test::value(*c, QStringLiteral("SELECT KEL_DOC_NR(9, 0, NR) FROM MM WHERE ID = :ID"), {mm}).toString();
    ASSERT_FALSE(number.isEmpty());
    const int wz = Header("WZ", QStringLiteral("2031-06-01 10:00"), w1);
    LineOf(11, wz, g);
    exec(*c, QStringLiteral("INSERT INTO MM_X_WZ (X_MM, X_WZ) VALUES (:M, :D)"), {mm, wz});
    const int pz = Header("PZ", QStringLiteral("2031-06-01 10:00"), w2);
    LineOf(10, pz, g);
    exec(*c, QStringLiteral("INSERT INTO MM_X_PZ (X_MM, X_PZ) VALUES (:M, :D)"), {mm, pz});

    const QString expected = QStringLiteral("Ten dokument nie może być modyfikowany ponieważ jest związany z %1\r\n"
                                            "Proszę modyfikować dokument przesunięcia %1")
                                 .arg(number);
    for (const auto& [kind, doc] : {std::pair{11, wz}, std::pair{10, pz}}) {
        recorder().clear();
        EXPECT_FALSE(CanModifyWarehouseDocument(*c, kind, doc)) << kind;
        ASSERT_EQ(recorder().count(DialogKind::Info), 1u) << kind;
        const auto& m = recorder().last().request;
        EXPECT_EQ(m.text, expected) << kind;
        EXPECT_EQ(m.caption, QStringLiteral("Kel"));
        EXPECT_EQ(m.width, 470);
        EXPECT_EQ(m.height, 180);
    }

    // The move itself, an unlinked issue and a new document are free.
    recorder().clear();
    EXPECT_TRUE(CanModifyWarehouseDocument(*c, 9, mm));
    EXPECT_TRUE(CanModifyWarehouseDocument(*c, 11, Header("WZ", QStringLiteral("2031-06-01 10:00"), w1)));
    EXPECT_TRUE(CanModifyWarehouseDocument(*c, 11, 0));
    EXPECT_EQ(recorder().count(), 0u);
}

// A stocktaking dated after the document that counted one of its goods in
// its warehouse would no longer match a changed document; one at the
// document's own moment, of another warehouse, or of other goods does not
// stand in the way. A move answers for both of its warehouses.
TEST_F(DocumentModification, ALaterStocktakingOfTheDocumentsGoodsBlocksIt)
{
    const QString date = QStringLiteral("2031-07-10 10:00");
    struct Case {
        const char* name;
        int kind;
        int warehouse; // 1 source (or only), 2 target, 3 unrelated
        const char* countedAt;
        bool countsTheGoods;
        bool blocks;
    } cases[] = {
        {"issue, same moment", 11, 1, "2031-07-10 10:00", true, false},
        {"issue, a later day", 11, 1, "2031-07-11 08:00", true, true},
        {"issue, later that day", 11, 1, "2031-07-10 16:00", true, true},
        {"issue, other goods", 11, 1, "2031-07-11 08:00", false, false},
        {"issue, other warehouse", 11, 3, "2031-07-11 08:00", true, false},
        {"issue, earlier", 11, 1, "2031-07-09 08:00", true, false},
        {"receipt, same moment", 10, 1, "2031-07-10 10:00", true, false},
        {"receipt, later", 10, 1, "2031-07-11 08:00", true, true},
        {"receipt, other goods", 10, 1, "2031-07-11 08:00", false, false},
        {"move, source warehouse", 9, 1, "2031-07-11 08:00", true, true},
        {"move, target warehouse", 9, 2, "2031-07-11 08:00", true, true},
        {"move, other goods", 9, 2, "2031-07-11 08:00", false, false},
        {"move, same moment", 9, 2, "2031-07-10 10:00", true, false},
        {"move, unrelated warehouse", 9, 3, "2031-07-11 08:00", true, false},
    };
    for (const Case& k : cases) {
        recorder().clear();
        const int w1 = Warehouse(), w2 = Warehouse(QStringLiteral("Drugi")), w3 = Warehouse(QStringLiteral("Trzeci"));
        const int g = Goods(), other = Goods(QStringLiteral("Inny")), onlyCounted = Goods(QStringLiteral("Liczony"));
        const int doc = k.kind == 9 ? Header("MM", date, w1, w2) : Header(k.kind == 11 ? "WZ" : "PZ", date, w1);
        LineOf(k.kind, doc, other);
        LineOf(k.kind, doc, g);
        Stocktaking(k.warehouse == 1 ? w1 : k.warehouse == 2 ? w2 : w3, QString::fromLatin1(k.countedAt),
                    k.countsTheGoods ? QList<int>{onlyCounted, g} : QList<int>{onlyCounted});

        EXPECT_EQ(CanModifyWarehouseDocument(*c, k.kind, doc), !k.blocks) << k.name;
        if (!k.blocks) {
            EXPECT_EQ(recorder().count(), 0u) << k.name;
            continue;
        }
        ASSERT_EQ(recorder().count(DialogKind::Info), 1u) << k.name;
        const auto& m = recorder().last().request;
        EXPECT_EQ(m.text, QStringLiteral("Modyfikacja tego dokumentu nie jest możliwa ze względu\r\n"
                                         "na przeprowadzoną później inwentaryzcję"))
            << k.name;
        EXPECT_EQ(m.caption, QStringLiteral("Kel"));
        EXPECT_EQ(m.width, 400);
        EXPECT_EQ(m.height, 180);
    }
}

} // namespace

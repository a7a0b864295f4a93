// The entry of a receipt line's numbers and the internal invoice's rate.
#include "documents/lines/SerialEntry.h"

#include "core/MirtDM.h"
#include "core/MirtTransactions.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace kel::lines;
using kel::db::Connection;

namespace {

class SerialEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        kel::test::recorder().clear();
        kel::test::dataModule();
        c = DM->MirtConnection;
        md.emplace(*c);
        w = md->warehouse(QStringLiteral("Wpisy %1").arg(++s_serial), QStringLiteral("WP"));
        kel::test::MasterData::Goods g;
        g.name = QStringLiteral("Router %1").arg(s_serial);
        g.serial = true;
        goods = md->goods(g);
        kel::test::MasterData::Receipt r;
        r.warehouse = w;
        line = md->receiptLine(md->receipt(r), goods, QStringLiteral("6"));
    }

    QStringList numbers(Connection& C, TSerialEntry& E)
    {
        Q_UNUSED(C);
        QStringList out;
        for (const TSerialRow& r : E.rows())
            out << r.Number;
        return out;
    }

    Connection* c = nullptr;
    std::optional<kel::test::MasterData> md;
    int w = 0, goods = 0, line = 0;
    static inline int s_serial = 0;
};

}  // namespace

TEST_F(SerialEntry, GenerationWritesFollowingNumbersAndARollbackTakesThemBack)
{
    std::unique_ptr<Connection> tx(OpenTransactionConnection(nullptr, true));
    TSerialEntry e(*tx, 10, line, w, true);
    QList<TSerialRow> rows = e.rows();
    ASSERT_EQ(rows.size(), 6);
    for (const TSerialRow& r : rows)
        EXPECT_TRUE(IsBlankSerialNumber(r.Number)) << r.Number.toStdString();
    // One typed number with a quote: a value, never SQL.
    e.setNumbers({{rows[5].Id, QStringLiteral("Z'9b")}});
    // The typed number sorts before the blanks; the generation starts on
    // the first blank row and skips the typed one.
    rows = e.rows();
    ASSERT_EQ(rows[0].Number, QStringLiteral("Z'9b"));
    EXPECT_EQ(GenerationLimit(rows, 1), 5);
    const QList<TSerialRow> written = e.generate(1, QStringLiteral("SN0098"), 5);
    ASSERT_EQ(written.size(), 5);
    EXPECT_EQ(numbers(*tx, e), (QStringList{QStringLiteral("SN0098"), QStringLiteral("SN0099"), QStringLiteral("SN0100"),
                                            QStringLiteral("SN0101"), QStringLiteral("SN0102"), QStringLiteral("Z'9b")}));
    // Clearing and an empty typed number both give the blank mark.
    e.clear({written[1].Id});
    e.setNumbers({{written[2].Id, QString()}});
    EXPECT_EQ(numbers(*tx, e).mid(3), (QStringList{QStringLiteral("Z'9b"), BlankSerialNumber, BlankSerialNumber}));
    // The main connection sees nothing until the commit; the rollback undoes all.
    TSerialEntry seen(*c, 10, line, w, true);
    const auto blanks = [&] {
        const QStringList n = numbers(*c, seen);
        return std::count_if(n.begin(), n.end(), IsBlankSerialNumber);
    };
    EXPECT_EQ(blanks(), 6);
    ASSERT_TRUE(RollbackTransaction(*tx));
    EXPECT_EQ(blanks(), 6);
}

TEST_F(SerialEntry, OneWarehouseOnlyLeavesOutPiecesThatMovedOn)
{
    const int other = md->warehouse(QStringLiteral("Inny %1").arg(s_serial), QStringLiteral("IN"));
    kel::test::exec(*c, QStringLiteral("UPDATE NUMERSERYJNY SET X_MAGAZYN = :O WHERE ID = "
                                       "(SELECT MIN(X_NUMERSERYJNY) FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 10 AND X_POZYCJA = :L)"),
                    {other, line});
    TSerialEntry one(*c, 10, line, w, true);
    TSerialEntry any(*c, 10, line, w, false);
    EXPECT_EQ(one.rows().size(), 5);
    EXPECT_EQ(any.rows().size(), 6);
}

TEST_F(SerialEntry, InternalInvoiceProposesTheBasicRateOfItsDate)
{
    std::unique_ptr<Connection> tx(OpenTransactionConnection(nullptr, true));
    // Only this test's rates count: the others are taken out inside the
    // transaction.
    kel::test::exec(*tx, QStringLiteral("UPDATE VAT SET B_PODSTAWOWA = false"));
    const int r22 = kel::test::insertId(*tx, QStringLiteral("INSERT INTO VAT (NAZWA, VAT, B_PODSTAWOWA, END_DATE) "
                                                            "VALUES ('22%', 22, true, CAST('2010-12-31' AS timestamp))"));
    const int r23 = kel::test::insertId(*tx, QStringLiteral("INSERT INTO VAT (NAZWA, VAT, B_PODSTAWOWA, START_DATE) "
                                                            "VALUES ('23%', 23, true, CAST('2011-01-01' AS timestamp))"));
    const auto at = [](const char* T) { return QDateTime::fromString(QString::fromLatin1(T), Qt::ISODate); };
    EXPECT_EQ(ProposedInternalInvoiceVat(*tx, at("2010-06-01T10:00:00")), r22);
    EXPECT_EQ(ProposedInternalInvoiceVat(*tx, at("2011-01-01T10:00:00")), r23);
    // No basic rate: the first by name.
    kel::test::exec(*tx, QStringLiteral("UPDATE VAT SET B_PODSTAWOWA = false"));
    const int first = kel::test::value(*tx, QStringLiteral("SELECT ID FROM VAT ORDER BY NAZWA, ID LIMIT 1")).toInt();
    EXPECT_EQ(ProposedInternalInvoiceVat(*tx, at("2011-01-01T10:00:00")), first);
    ASSERT_TRUE(RollbackTransaction(*tx));
    EXPECT_EQ(AdditionalLineText(QStringLiteral("Transport"), QString()), QStringLiteral("Transport "));
    EXPECT_EQ(AdditionalLineText(QStringLiteral("Transport"), QStringLiteral("2 km")), QStringLiteral("Transport 2 km"));
}

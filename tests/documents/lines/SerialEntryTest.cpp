// The entry of a receipt line's numbers and the internal invoice's rate.
#include "documents/lines/EditNumerySeryjne.h"
#include "documents/lines/SerialEntry.h"

#include "core/MirtDM.h"
#include "core/MirtTransactions.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"

#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace kel::lines;
using kel::db::Connection;

namespace {

// Runs serial number entry for a receipt line against a database. SetUp writes a warehouse, a
// serial-tracked goods and a receipt line of 6 pieces through the main connection, so a
// transaction connection opened later sees them. Tests that enter numbers or change rates work
// inside such a transaction and roll it back at the end. TSerialEntry is checked first as the
// plain reader and writer of rows, then through the window that edits the same rows on the
// connection it is handed.
class SerialEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        kel::test::recorder().clear();
        kel::test::dataModule();
        c = DM->MirtConnection;
        md.emplace(*c);
        // The counter is raised here only, before its first use; the goods name and the second
        // warehouse of a later test reuse the same value.
        w = md->warehouse(QStringLiteral("Wpisy %1").arg(++s_serial), QStringLiteral("WP"));
        kel::test::MasterData::Goods g;
        g.name = QStringLiteral("Router %1").arg(s_serial);
        // With serial tracking on, the quantity of 6 below yields six number rows, the count that
        // the tests start from.
        g.serial = true;
        goods = md->goods(g);
        kel::test::MasterData::Receipt r;
        r.warehouse = w;
        line = md->receiptLine(md->receipt(r), goods, QStringLiteral("6"));
    }

    // Reads the rows again on each call, so the result shows the stored numbers in their current
    // sort order, not the order in which they were entered.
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
    // Static because the test framework builds a new fixture object for each test; a plain member
    // would restart at 0 and repeat the names.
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
    // Six rows with the start at index 1 leave indexes 1 to 5, hence 5.
    EXPECT_EQ(GenerationLimit(rows, 1), 5);
    // The freshly read list is passed, since the start index refers to its order; with the list
    // read before the typed number, index 1 would mean another piece.
    const QList<TSerialRow> written = e.generate(rows, 1, QStringLiteral("SN0098"), 5);
    ASSERT_EQ(written.size(), 5);
    // The digits carry at constant width, SN0099 to SN0100. On reading back, the SN numbers sort
    // before Z, so the typed number moves from index 0 to index 5.
    EXPECT_EQ(numbers(*tx, e), (QStringList{QStringLiteral("SN0098"), QStringLiteral("SN0099"), QStringLiteral("SN0100"),
                                            QStringLiteral("SN0101"), QStringLiteral("SN0102"), QStringLiteral("Z'9b")}));
    // Clearing and an empty typed number both give the blank mark.
    e.clear({written[1].Id});
    e.setNumbers({{written[2].Id, QString()}});
    // SN0099 and SN0100 are gone, which leaves SN0098, SN0101, SN0102, Z'9b and two blanks; from
    // index 3 on, the last three remain. A typed number sorts before the blanks.
    EXPECT_EQ(numbers(*tx, e).mid(3), (QStringList{QStringLiteral("Z'9b"), BlankSerialNumber, BlankSerialNumber}));
    // The main connection sees nothing until the commit; the rollback undoes all.
    TSerialEntry seen(*c, 10, line, w, true);
    // Queries anew at each call, so the same lambda serves before and after the rollback.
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
    // Moves just one piece, the one with the lowest id among those the history ties to this line.
    // The 10 is the same kind that the entries below are built with.
    kel::test::exec(*c, QStringLiteral("UPDATE NUMERSERYJNY SET X_MAGAZYN = :O WHERE ID = "
                                       "(SELECT MIN(X_NUMERSERYJNY) FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 10 AND X_POZYCJA = :L)"),
                    {other, line});
    TSerialEntry one(*c, 10, line, w, true);
    TSerialEntry any(*c, 10, line, w, false);
    // Five of the six pieces are still in w; without the warehouse restriction the moved one
    // counts again.
    EXPECT_EQ(one.rows().size(), 5);
    EXPECT_EQ(any.rows().size(), 6);
}

TEST_F(SerialEntry, InternalInvoiceProposesTheBasicRateOfItsDate)
{
    std::unique_ptr<Connection> tx(OpenTransactionConnection(nullptr, true));
    // Only this test's rates count: the others are taken out inside the
    // transaction.
    kel::test::exec(*tx, QStringLiteral("UPDATE VAT SET B_PODSTAWOWA = false"));
    // This rate has an end and no start, the next one a start and no end, so an open side must
    // count as unlimited for both dates to find a rate.
    const int r22 = kel::test::insertId(*tx, QStringLiteral("INSERT INTO VAT (NAZWA, VAT, B_PODSTAWOWA, END_DATE) "
                                                            "VALUES ('22%', 22, true, CAST('2010-12-31' AS timestamp))"));
    const int r23 = kel::test::insertId(*tx, QStringLiteral("INSERT INTO VAT (NAZWA, VAT, B_PODSTAWOWA, START_DATE) "
                                                            "VALUES ('23%', 23, true, CAST('2011-01-01' AS timestamp))"));
    const auto at = [](const char* T) { return QDateTime::fromString(QString::fromLatin1(T), Qt::ISODate); };
    EXPECT_EQ(ProposedInternalInvoiceVat(*tx, at("2010-06-01T10:00:00")), r22);
    EXPECT_EQ(ProposedInternalInvoiceVat(*tx, at("2011-01-01T10:00:00")), r23);
    // No basic rate: the first by name.
    kel::test::exec(*tx, QStringLiteral("UPDATE VAT SET B_PODSTAWOWA = false"));
    // The id breaks ties between equal names, so the expected row is definite even when the table
    // already holds rates of the same name.
    const int first = kel::test::value(*tx, QStringLiteral("SELECT ID FROM VAT ORDER BY NAZWA, ID LIMIT 1")).toInt();
    EXPECT_EQ(ProposedInternalInvoiceVat(*tx, at("2011-01-01T10:00:00")), first);
    ASSERT_TRUE(RollbackTransaction(*tx));
    // The separating space stays even when the second text is empty.
    EXPECT_EQ(AdditionalLineText(QStringLiteral("Transport"), QString()), QStringLiteral("Transport "));
    EXPECT_EQ(AdditionalLineText(QStringLiteral("Transport"), QStringLiteral("2 km")), QStringLiteral("Transport 2 km"));
}

TEST_F(SerialEntry, WindowGeneratesFromTheCurrentRowAndReadOnlyEditsNothing)
{
    std::unique_ptr<Connection> tx(OpenTransactionConnection(nullptr, true));
    TEditNumerySeryjneForm::TInputs in;
    in.Kind = 10;
    in.LineId = line;
    in.WarehouseId = w;
    in.OneWarehouseOnly = true;
    in.ReadOnly = false;
    // The transaction belongs to the test, which reads through it after the window's edits and
    // rolls it back itself.
    in.CommitOnClose = false;
    // Declared after tx and so destroyed before it: the window holds a bare pointer to that
    // connection.
    auto f = std::make_unique<TEditNumerySeryjneForm>(nullptr, tx.get(), in);
    ASSERT_EQ(f->Grid->rowCount(), 6);
    EXPECT_EQ(f->Grid->item(0, 0)->text(), BlankSerialNumber);
    EXPECT_TRUE(f->btnOK->isVisibleTo(f.get()));

    // A number typed in place is stored at once on the document's connection.
    f->Grid->item(2, 0)->setText(QStringLiteral("A9b"));
    // A separate entry object reads the database, so the check does not rest on what the grid
    // holds. The typed number comes first because it sorts before the blanks.
    EXPECT_EQ(numbers(*tx, *std::make_unique<TSerialEntry>(*tx, 10, line, w, true)).first(), QStringLiteral("A9b"));

    QString proposed;
    int limit = 0;
    // Stands in for the parameters dialog: it records what the window proposes and answers with
    // the start number and the full limit. Without it, Generate would have no scripted answer.
    f->AskParameters = [&](const QString& Number, int Limit) -> std::optional<std::pair<QString, int>> {
        proposed = Number;
        limit = Limit;
        return std::make_pair(QStringLiteral("0098"), Limit);
    };
    // A9b sorts to row 0, so row 1 is the first blank one and five rows remain from there.
    f->Grid->setCurrentCell(1, 0);
    f->Generate();
    EXPECT_EQ(limit, 5);
    QStringList shown;
    for (int i = 0; i < f->Grid->rowCount(); ++i)
        shown << f->Grid->item(i, 0)->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("0098"), QStringLiteral("0099"), QStringLiteral("0100"), QStringLiteral("0101"),
                                  QStringLiteral("0102"), QStringLiteral("A9b")}));
    // Back on the row the generation started from.
    EXPECT_EQ(f->Grid->currentRow(), 0);
    kel::test::grabToPng(f.get(), QStringLiteral("EditNumerySeryjne"));

    // The parameters dialog: OK only while the number ends in a digit.
    TSerialParametersDialog d(nullptr, BlankSerialNumber, 1);
    EXPECT_TRUE(d.edtNumer->text().isEmpty());
    EXPECT_FALSE(d.btnOK->isEnabled());
    d.edtNumer->setText(QStringLiteral("AB-7"));
    EXPECT_TRUE(d.btnOK->isEnabled());
    d.edtNumer->setText(QStringLiteral("AB-7x"));
    EXPECT_FALSE(d.btnOK->isEnabled());
    // The count cannot exceed the limit given to the constructor, here 1.
    EXPECT_EQ(d.edtLiczba->maximum(), 1);

    // Read-only: nothing to save, nothing to change.
    in.ReadOnly = true;
    // Opened on the same transaction, so it shows the generated numbers although they were never
    // committed.
    TEditNumerySeryjneForm ro(nullptr, tx.get(), in);
    EXPECT_FALSE(ro.btnOK->isVisibleTo(&ro));
    EXPECT_EQ(ro.btnCancel->text(), QStringLiteral("Zamknij"));
    EXPECT_EQ(ro.Grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(ro.actGeneruj->isEnabled());
    ro.Grid->setCurrentCell(0, 0);
    // Called directly, past the disabled actions, to show that the method itself refuses to change
    // a read-only entry: 0098 stays.
    ro.ClearSelected();
    EXPECT_EQ(ro.Grid->item(0, 0)->text(), QStringLiteral("0098"));
    ASSERT_TRUE(RollbackTransaction(*tx));
}

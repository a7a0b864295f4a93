// Which open items of a customer the group settlement windows offer, in
// which order, with which sign and lateness.
#include "documents/settlements/SettlementQueries.h"

#include "tests/documents/settlements/SettlementFixture.h"

using namespace kel::test;

namespace {

// These tests check what LoadSettlementRows reads from the database. They create items that must
// and must not be offered, load them for a window and compare the rows in order; the first test
// does so for both windows, the second looks at single columns.
class SettlementItems : public SettlementTest {};

// Turns each row into "document amount", so one list comparison covers selection, order and sign.
// A counter item of 40 reads "FS otwarta -40.00".
QStringList shownRows(const QList<TSettlementRow>& rows)
{
    QStringList out;
    for (const TSettlementRow& r : rows)
        out << QStringLiteral("%1 %2").arg(r.Document, r.Amount.toString());
    return out;
}

TEST_F(SettlementItems, OnlyWhatCanBeSettledNowLatestDueFirst)
{
    payable({.amount = "100.00", .document = "FZ otwarta", .kind = 4, .due = "2031-03-01"});
    payable({.amount = "0.00", .full = "50.00", .document = "FZ zapłacona", .kind = 4});
    // Less than half a grosz: rounded to two places it is 0.00, and it is left out like a paid
    // item.
    payable({.amount = "0.004", .document = "FZ grosz", .kind = 4});
    // Of the two items marked withExisting, this one is not offered, while the next, with 30 of
    // its 70 still open, is.
    payable({.amount = "70.00", .document = "FZ do istniejącego", .kind = 4, .withExisting = true});
    payable({.amount = "30.00", .full = "70.00", .document = "FZ do istniejącego, część", .kind = 4,
             .due = "2031-04-01", .withExisting = true});
    receivable({.amount = "40.00", .document = "FS otwarta", .kind = 3, .due = "2031-05-01"});
    payable({.amount = "999.00", .document = "FZ innego", .kind = 4, .customer = md->customer()});
    // The counter items of payment documents: offered only while their
    // document is open for settlement.
    const int open = insertId(*c, QStringLiteral("INSERT INTO KW (DATA, X_FIRMA, KWOTA, NR, B_DO_ROZLICZENIA) "
                                                 "VALUES ('2031-01-10', :F, 25, 'KW otwarty', true)"),
                              {customer});
    const int closed = insertId(*c, QStringLiteral("INSERT INTO KW (DATA, X_FIRMA, KWOTA, NR, B_DO_ROZLICZENIA) "
                                                   "VALUES ('2031-01-10', :F, 35, 'KW zamknięty', false)"),
                                {customer});
    // The test inserts only the two KW, and their receivables of kind 8 appear with them. Counting
    // both makes sure that the closed one is later absent because of its document and not for want
    // of an item.
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM NALEZNOSC WHERE TYPDOKUMENTU = 8 AND X_DOKUMENT IN (:A, :B)"),
                    {open, closed}),
              2);
    // The early due date puts the open KW at the end of the list, behind the items due in March,
    // April and May.
    exec(*c, QStringLiteral("UPDATE NALEZNOSC SET TERMINPLATNOSCI = '2031-02-01', DOKUMENT = 'KW' "
                            "WHERE TYPDOKUMENTU = 8 AND X_DOKUMENT IN (:A, :B)"),
         {open, closed});
    const QString kwOpen = text(*c, QStringLiteral("SELECT DOKUMENT FROM NALEZNOSC WHERE TYPDOKUMENTU = 8 AND X_DOKUMENT = :A"),
                                {open});

    const QList<TSettlementRow> payables = LoadSettlementRows(*c, TSettlementSide::Payables, customer);
    EXPECT_EQ(shownRows(payables), (QStringList{QStringLiteral("FS otwarta -40.00"),
                                            QStringLiteral("FZ do istniejącego, część 30.00"),
                                            QStringLiteral("FZ otwarta 100.00"), kwOpen + QStringLiteral(" -25.00")}));
    ASSERT_EQ(payables.size(), 4);
    EXPECT_FALSE(payables[0].MainSide);
    EXPECT_TRUE(payables[1].MainSide);
    EXPECT_EQ(payables[0].Kind, 3);

    // The same four items in the same order with their signs turned round: the window decides only
    // which side counts as the main one.
    const QList<TSettlementRow> receivables = LoadSettlementRows(*c, TSettlementSide::Receivables, customer);
    EXPECT_EQ(shownRows(receivables), (QStringList{QStringLiteral("FS otwarta 40.00"),
                                               QStringLiteral("FZ do istniejącego, część -30.00"),
                                               QStringLiteral("FZ otwarta -100.00"),
                                               kwOpen + QStringLiteral(" 25.00")}));
    EXPECT_TRUE(receivables[0].MainSide);
    EXPECT_FALSE(receivables[2].MainSide);
}

TEST_F(SettlementItems, LatenessCurrencyAndNumber)
{
    // Due dates are set relative to the server's current date, so the expected lateness does not
    // depend on the day of the run.
    const QDate today = value(*c, QStringLiteral("SELECT current_date")).toDate();
    payable({.amount = "1.00", .document = "późna", .due = today.addDays(-12).toString(Qt::ISODate)});
    payable({.amount = "1.00", .document = "dziś", .due = today.toString(Qt::ISODate)});
    payable({.amount = "1.00", .document = "przyszła", .due = today.addDays(3).toString(Qt::ISODate), .currency = 0});
    const QList<TSettlementRow> rows = LoadSettlementRows(*c, TSettlementSide::Payables, customer);
    // The latest due date comes first, so the rows stand in the reverse of the order in which they
    // were created.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].Lateness, QStringLiteral("-")) << "not yet due";
    EXPECT_EQ(rows[0].Currency, -1) << "no currency is the home currency";
    EXPECT_EQ(rows[1].Lateness, QStringLiteral("0 dni"));
    EXPECT_EQ(rows[2].Lateness, QStringLiteral("12 dni"));
    EXPECT_EQ(rows[2].DueDate, today.addDays(-12));
    EXPECT_EQ(SettlementCustomerName(*c, customer), QStringLiteral("Żółty Łoś"));
}

} // namespace

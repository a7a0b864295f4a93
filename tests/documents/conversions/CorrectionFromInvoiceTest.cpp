// The correction made from an invoice before its window opens: the header
// with the payment term counted from today, one line per invoice line
// starting from what the latest document left of it, the additional lines
// and the profile; nothing of what the invoice does not have; a failure
// leaves the caller's transaction usable.
//
// Every test writes on a transaction connection, as the calling list does,
// and rolls it back at its end.
#include "documents/conversions/CorrectionFromInvoice.h"

#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using kel::test::recorder;

namespace {

class CorrectionFromInvoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder().clear();
        kel::test::dataModule();
        savedUser = CurrentUserId;
        tx.reset(OpenTransactionConnection(nullptr, true));
        md.emplace(*tx);
        CurrentUserId = md->user(QStringLiteral("korekta"));
        customer = md->customer();
        goods = md->goods();
    }
    void TearDown() override
    {
        md.reset();
        if (tx && tx->inTransaction())
            RollbackTransaction(*tx);
        tx.reset();
        CurrentUserId = savedUser;
    }

    QString text(const QString& Sql, const QVariantList& Params) { return kel::test::text(*tx, Sql, Params); }

    // An invoice dated today with a due date 14 days on.
    int invoice()
    {
        kel::test::MasterData::Invoice inv;
        inv.customer = customer;
        inv.number = QStringLiteral("FK/1");
        inv.date = QDate::currentDate().addDays(-30).toString(QStringLiteral("yyyy-MM-dd 10:00"));
        const int fs = md->invoice(inv);
        kel::test::exec(*tx, QStringLiteral("UPDATE FS SET TERMINPLATNOSCI = CAST(DATA AS date) + 14 WHERE ID = :F"), {fs});
        return fs;
    }

    std::unique_ptr<kel::db::Connection> tx;
    std::optional<kel::test::MasterData> md;
    int savedUser = 0;
    int customer = 0;
    int goods = 0;
};

} // namespace

TEST_F(CorrectionFromInvoice, CopiesTheHeaderLinesAdditionalLinesAndProfile)
{
    const int fs = invoice();
    kel::test::MasterData::InvoiceLine l;
    l.goods = goods;
    l.qty = QStringLiteral("10");
    l.netPrice = QStringLiteral("5.00");
    l.discount = md->discount(QStringLiteral("10"));
    const int first = md->invoiceLine(fs, l);
    l.qty = QStringLiteral("2");
    l.discount = 0;
    const int second = md->invoiceLine(fs, l);
    kel::test::exec(*tx, QStringLiteral("INSERT INTO FS_X_POZYCJADODATKOWA (X_FS, OPIS, WARTOSC) VALUES (:F, 'Transport', 7.50)"),
                    {fs});
    const int profile = kel::test::insertId(*tx, QStringLiteral("INSERT INTO PROFIL (NAZWA, SYMBOL) VALUES ('Sklep', 'SK')"), {});
    kel::test::exec(*tx, QStringLiteral("INSERT INTO PROFIL_X_DOKUMENT (TYP, X_DOKUMENT, X_PROFIL) VALUES (3, :F, :P)"),
                    {fs, profile});

    const int kfs = CreateKFSFromFS(fs, *tx);
    ASSERT_NE(kfs, 0);
    EXPECT_EQ(recorder().count(), 0u);
    // The term keeps its 14 days, counted from today; the invoice is named.
    EXPECT_EQ(text(QStringLiteral("SELECT ROW(X_FS, NR, IDX IS NULL, NUMERFS, DATAFS = (SELECT CAST(DATA AS date) FROM FS "
                                  "WHERE ID = :F), TERMINPLATNOSCI - CURRENT_DATE, X_UZYTKOWNIK = :U, X_FIRMA = :C)::text "
                                  "FROM KFS WHERE ID = :K"),
                   {fs, CurrentUserId, customer, kfs}),
              QStringLiteral("(%1,\"- Nowy dokument\",t,FK/1,t,14,t,t)").arg(fs));
    // One line per invoice line, in order, from the price after discounts;
    // the change starts at zero.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(X_FS_X_POZYCJA || ':' || ILOSC_OLD || ':' || CENANETTO_OLD || ':' "
                                  "|| ILOSC || ':' || CENANETTO, ' ' ORDER BY LP, ID) FROM KFS_X_POZYCJA WHERE X_KFS = :K"),
                   {kfs}),
              QStringLiteral("%1:10.00000:4.50:0.00000:0.0000 %2:2.00000:5.00:0.00000:0.0000").arg(first).arg(second));
    EXPECT_EQ(text(QStringLiteral("SELECT OPIS || ':' || WARTOSC_OLD || ':' || WARTOSC FROM KFS_X_POZYCJADODATKOWA "
                                  "WHERE X_KFS = :K"),
                   {kfs}),
              QStringLiteral("Transport:7.50:0.00"));
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT X_PROFIL FROM PROFIL_X_DOKUMENT WHERE TYP = 5 AND X_DOKUMENT = :K"),
                               {kfs})
                  .toInt(),
              profile);

    // The next correction starts from what this one left: 3 pieces returned.
    kel::test::exec(*tx, QStringLiteral("UPDATE KFS_X_POZYCJA SET ILOSC = -3 WHERE X_KFS = :K AND X_FS_X_POZYCJA = :P"),
                    {kfs, first});
    kel::test::exec(*tx, QStringLiteral("UPDATE KFS SET DATA = NOW() - interval '1 day' WHERE ID = :K"), {kfs});
    const int next = CreateKFSFromFS(fs, *tx);
    ASSERT_NE(next, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT ILOSC_OLD FROM KFS_X_POZYCJA WHERE X_KFS = :K AND X_FS_X_POZYCJA = :P"),
                   {next, first}),
              QStringLiteral("7.00000"));
}

TEST_F(CorrectionFromInvoice, AnInvoiceWithoutExtrasGivesACorrectionWithoutThem)
{
    const int fs = invoice();
    kel::test::MasterData::InvoiceLine l;
    l.goods = goods;
    l.netPrice = QStringLiteral("1.00");
    md->invoiceLine(fs, l);
    const int kfs = CreateKFSFromFS(fs, *tx);
    ASSERT_NE(kfs, 0);
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT (SELECT COUNT(*) FROM KFS_X_POZYCJADODATKOWA WHERE X_KFS = :K) "
                                                   "+ (SELECT COUNT(*) FROM PROFIL_X_DOKUMENT WHERE TYP = 5 AND X_DOKUMENT = :K)"),
                               {kfs})
                  .toInt(),
              0);
}

TEST_F(CorrectionFromInvoice, AMissingInvoiceMakesNothingAndKeepsTheTransaction)
{
    EXPECT_EQ(CreateKFSFromFS(-12345, *tx), 0);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(IsTransactionUsable(*tx));
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM KFS WHERE X_FS = -12345")).toInt(), 0);
}

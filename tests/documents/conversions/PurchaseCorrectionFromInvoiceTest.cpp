// The purchase correction made from a purchase invoice before its window
// opens: the header mapping (term counted from today, the supplier's
// invoice number as the corrected invoice, no rate date), one line per
// invoice line holding what the latest document left of it with changes of
// 0, and the profile. A failure is shown once and leaves the caller's
// transaction usable.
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

class PurchaseCorrectionFromInvoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder().clear();
        kel::test::dataModule();
        savedUser = CurrentUserId;
        tx.reset(OpenTransactionConnection(nullptr, true));
        md.emplace(*tx);
        CurrentUserId = md->user(QStringLiteral("korektazakupu"));
        supplier = md->customer();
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

    // A purchase invoice dated 1 March 2017, due 14 days on, in the home
    // currency unless one is given.
    int invoice(int Currency = -1, const QString& Rate = QStringLiteral("1"))
    {
        return kel::test::insertId(
            *tx,
            QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, TERMINPLATNOSCI, X_FIRMA, X_WALUTA, KURSWALUTY, "
                           "NR, IDX, NRORG, B_BRUTTO, DATAKURSU) "
                           "VALUES (CAST('2017-03-01 10:00' AS timestamp), DATE '2017-03-01', DATE '2017-03-15', :F, :W, "
                           "CAST(:K AS numeric), 'FZ/1', 1, :N, false, DATE '2017-02-28')"),
            {supplier, Currency, Rate, number++ == 0 ? QStringLiteral("DOST/77") : QStringLiteral("DOST/77/%1").arg(number)});
    }

    // 10 pieces at 5.00 net with the line discount 0.1.
    int line(int Fz)
    {
        return kel::test::insertId(
            *tx,
            QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, ILOSC, CENANETTO, CENABRUTTO, X_VAT, X_RABAT, RABAT) "
                           "VALUES (:F, 1, :T, 10, 5.00, 6.15, :V, :R, 0.1)"),
            {Fz, goods, md->vat23(), md->discount(QStringLiteral("10"))});
    }

    // A correction of the line dated Date that changes its quantity by Change.
    int correction(int Fz, int Line, const QString& Date, const QString& Before, const QString& Change)
    {
        const int kfz = kel::test::insertId(*tx,
                                            QStringLiteral("INSERT INTO KFZ (DATA, NR, X_FIRMA, X_FZ, KURSWALUTY) "
                                                           "VALUES (CAST(:D AS timestamp), 'K', :F, :Z, 1)"),
                                            {Date, supplier, Fz});
        kel::test::exec(*tx,
                        QStringLiteral("INSERT INTO KFZ_X_POZYCJA (X_KFZ, X_FZ_X_POZYCJA, X_TOWAR, ILOSC_OLD, ILOSC, "
                                       "CENANETTO_OLD, CENANETTO, CENABRUTTO_OLD, CENABRUTTO, X_VAT_OLD, X_VAT) "
                                       "VALUES (:K, :L, :T, CAST(:Q0 AS numeric), CAST(:DQ AS numeric), 4.50, 0, 5.54, 0, "
                                       ":V, :V)"),
                        {kfz, Line, goods, Before, Change, md->vat23()});
        return kfz;
    }

    QString preparedLine(int Kfz)
    {
        return text(QStringLiteral("SELECT string_agg(LP || ':' || CAST(ILOSC_OLD AS numeric(15,0)) || ':' || CENANETTO_OLD "
                                   "|| ':' || CENABRUTTO_OLD || ':' || ILOSC || ':' || CENANETTO || ':' || CENABRUTTO || ':' "
                                   "|| B_Z_FZ || ':' || (X_VAT = X_VAT_OLD), ' ' ORDER BY LP) "
                                   "FROM KFZ_X_POZYCJA WHERE X_KFZ = :K"),
                    {Kfz});
    }

    std::unique_ptr<kel::db::Connection> tx;
    std::optional<kel::test::MasterData> md;
    int savedUser = 0;
    int supplier = 0;
    int goods = 0;
    int number = 0;
};

} // namespace

TEST_F(PurchaseCorrectionFromInvoice, CopiesTheHeaderTheDiscountedLineAndTheProfile)
{
    const int fz = invoice();
    const int item = line(fz);
    const int profile = kel::test::insertId(*tx, QStringLiteral("INSERT INTO PROFIL (NAZWA, SYMBOL) VALUES ('Hurt', 'HU')"), {});
    kel::test::exec(*tx, QStringLiteral("INSERT INTO PROFIL_X_DOKUMENT (TYP, X_DOKUMENT, X_PROFIL) VALUES (4, :F, :P)"),
                    {fz, profile});

    const int kfz = CreateKFZFromFZ(fz, *tx);
    ASSERT_NE(kfz, 0);
    EXPECT_EQ(recorder().count(), 0u);
    // The term keeps its 14 days from today; the purchase is the invoice's
    // date; numbered at the first save.
    EXPECT_EQ(text(QStringLiteral("SELECT ROW(X_FZ, X_FIRMA = :S, NR, IDX IS NULL, DOFAKTURY, NRORG, DATA_ZAKUPU, "
                                  "TERMINPLATNOSCI - CURRENT_DATE, CAST(DATA AS date) = CURRENT_DATE, X_UZYTKOWNIK = :U, "
                                  "B_PRINTED, DATAKURSU IS NULL)::text FROM KFZ WHERE ID = :K"),
                   {supplier, CurrentUserId, kfz}),
              QStringLiteral("(%1,t,\"- Nowy dokument\",t,DOST/77,\"\",2017-03-01,14,t,t,f,t)").arg(fz));
    // 5.00 less 10 % and 6.15 less 10 % (5.535 rounded once); changes 0.
    EXPECT_EQ(preparedLine(kfz), QStringLiteral("1:10:4.50:5.54:0.00000:0.0000:0.00:true:true"));
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT X_FZ_X_POZYCJA FROM KFZ_X_POZYCJA WHERE X_KFZ = :K"), {kfz}).toInt(),
              item);
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT X_PROFIL FROM PROFIL_X_DOKUMENT WHERE TYP = 6 AND X_DOKUMENT = :K"),
                               {kfz})
                  .toInt(),
              profile);
}

// What the latest document left of the invoice line: the newest candidate
// by date; of two equal dates the later correction; one dated before the
// invoice does not count.
TEST_F(PurchaseCorrectionFromInvoice, StartsFromTheNewestStateOfEachLine)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> corrections;  // date, change (from 10 before)
        const char* quantity;
    };
    const QList<Case> cases{
        {"a later correction of -2", {{QStringLiteral("2017-03-05 09:00"), QStringLiteral("-2")}}, "8"},
        {"one dated before the invoice", {{QStringLiteral("2017-02-20 09:00"), QStringLiteral("-2")}}, "10"},
        {"two of one date: the later",
         {{QStringLiteral("2017-03-05 09:00"), QStringLiteral("-2")}, {QStringLiteral("2017-03-05 09:00"), QStringLiteral("-3")}},
         "7"},
        {"an older after a newer one",
         {{QStringLiteral("2017-03-09 09:00"), QStringLiteral("-1")}, {QStringLiteral("2017-03-05 09:00"), QStringLiteral("-4")}},
         "9"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int fz = invoice();
        const int item = line(fz);
        for (const auto& [date, change] : k.corrections)
            correction(fz, item, date, QStringLiteral("10"), change);
        const int kfz = CreateKFZFromFZ(fz, *tx);
        ASSERT_NE(kfz, 0);
        EXPECT_EQ(preparedLine(kfz), QStringLiteral("1:%1:4.50:5.54:0.00000:0.0000:0.00:true:true").arg(QLatin1String(k.quantity)));
    }
}

TEST_F(PurchaseCorrectionFromInvoice, AForeignInvoiceGivesItsRateAndNoRateDate)
{
    const int eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
    const int fz = invoice(eur, QStringLiteral("4.3125"));
    const int kfz = CreateKFZFromFZ(fz, *tx);
    ASSERT_NE(kfz, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT ROW(X_WALUTA = :W, KURSWALUTY, DATAKURSU IS NULL)::text FROM KFZ WHERE ID = :K"),
                   {eur, kfz}),
              QStringLiteral("(t,4.3125,t)"));
    // An invoice without lines gives the header alone.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM KFZ_X_POZYCJA WHERE X_KFZ = :K"), {kfz}).toInt(), 0);
}

TEST_F(PurchaseCorrectionFromInvoice, AFailedStatementStopsWithOneErrorAndKeepsTheTransaction)
{
    EXPECT_EQ(CreateKFZFromFZ(-12345, *tx), 0);
    EXPECT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(IsTransactionUsable(*tx));

    // A line statement refused by the server undoes the header too.
    const int fz = invoice();
    line(fz);
    kel::test::exec(*tx, QStringLiteral("CREATE FUNCTION TEST_KFZ_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS "
                                        "$$ BEGIN RAISE EXCEPTION 'odmowa'; END $$"));
    kel::test::exec(*tx, QStringLiteral("CREATE TRIGGER TEST_KFZ_ODMOWA BEFORE INSERT ON KFZ_X_POZYCJA "
                                        "FOR EACH ROW EXECUTE FUNCTION TEST_KFZ_ODMOWA()"));
    recorder().clear();
    EXPECT_EQ(CreateKFZFromFZ(fz, *tx), 0);
    EXPECT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(IsTransactionUsable(*tx));
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM KFZ WHERE X_FZ = :F"), {fz}).toInt(), 0);
}

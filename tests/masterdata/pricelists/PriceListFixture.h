#pragma once
// What the price-list tests share: the data module on this binary's company
// database, the built-in administrator as the user, a clean message
// recorder, committed rows with names no other test uses, and the
// editor's kind of connection (a transaction of its own) to work on.
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "masterdata/pricelists/PriceListLogic.h"
#include "masterdata/pricelists/PriceListWindows.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kel::test {

class PriceListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveCluster())
            GTEST_SKIP() << "no test cluster";
        dataModule();
        recorder().clear();
        CurrentUserId = -1;
        AuditLogActive = true;
        LoadPrawa();
        LoadPrawaUzytkownika();
        LoadPrawaMagazyn();
        static bool registered = false;
        if (!registered) {
            registered = true;
            RegisterPriceListWindows();
        }
    }
    void TearDown() override
    {
        m_tx.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (haveCluster())
            EXPECT_EQ(recorder().pendingAnswers(), 0u) << "a scripted answer was never asked for";
        recorder().clear();
    }

    db::Connection& main() { return *DM->MirtConnection; }
    // A connection inside a transaction of its own, rolled back at the end
    // of the test unless committed.
    db::Connection& tx()
    {
        if (!m_tx)
            m_tx.reset(OpenTransactionConnection(nullptr, true));
        return *m_tx;
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return kel::test::value(main(), sql, params); }
    QString text(const QString& sql, const QVariantList& params = {}) { return kel::test::text(main(), sql, params); }
    int count(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toInt(); }
    int exec(const QString& sql, const QVariantList& params = {}) { return kel::test::exec(main(), sql, params); }
    MasterData& md()
    {
        if (!m_md)
            m_md.emplace(main());
        return *m_md;
    }
    static QString unique(const QString& Base)
    {
        static int counter = 0;
        return QStringLiteral("%1_%2").arg(Base).arg(++counter);
    }
    // A list with its parameters (letter, gross, percent, value).
    int priceList(const QString& Name, const QString& Letter = QStringLiteral("A"), bool Gross = false,
                  bool Percent = false, const QString& Value = QStringLiteral("0"))
    {
        return insertId(main(),
                        QStringLiteral("INSERT INTO CENNIK (NAZWA, UWAGI, CENA, B_BRUTTO, B_PROCENT, RABAT_MARZA) "
                                       "VALUES (:N, '', :C, :B, :P, CAST(:V AS numeric))"),
                        {Name, Letter, Gross, Percent, Value});
    }
    // Goods with its three net and gross prices at 23 %.
    int goods(const QString& Name, const QString& A, const QString& B = QStringLiteral("0"),
              const QString& C = QStringLiteral("0"), int Currency = 0)
    {
        const int id = md().goods({.name = Name, .symbol = Name});
        exec(QStringLiteral("UPDATE TOWAR SET CENA = CAST(:A AS numeric), CENA_1 = CAST(:B AS numeric), "
                            "CENA_2 = CAST(:C AS numeric), CENABRUTTO = CENABRUTTOZNETTO(CAST(:A AS numeric), 0.23, "
                            "FALSE), CENABRUTTO_1 = CENABRUTTOZNETTO(CAST(:B AS numeric), 0.23, FALSE), "
                            "CENABRUTTO_2 = CENABRUTTOZNETTO(CAST(:C AS numeric), 0.23, FALSE), "
                            "X_WALUTA = :W WHERE ID = :ID"),
             {A, B, C, Currency ? QVariant(Currency) : QVariant(QMetaType(QMetaType::Int)), id});
        return id;
    }
    // A purchase invoice of one line of the goods item.
    int purchase(int Goods, const QString& Date, const QString& Rate, const QString& NetPrice)
    {
        const int fz = insertId(main(),
                                QStringLiteral("INSERT INTO FZ (DATA, NR, KURSWALUTY) VALUES (CAST(:D AS timestamp), "
                                               ":N, CAST(:K AS numeric))"),
                                {Date, unique(QStringLiteral("FZ")), Rate});
        exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, LP) "
                            "VALUES (:F, :T, 1, CAST(:C AS numeric), :V, 1)"),
             {fz, Goods, NetPrice, md().vat23()});
        return fz;
    }
    static QStringList shownTexts()
    {
        QStringList out;
        for (const RecordedMessage& m : recorder().messages())
            out << m.text();
        return out;
    }

private:
    std::optional<MasterData> m_md;
    std::unique_ptr<db::Connection> m_tx;
};

} // namespace kel::test

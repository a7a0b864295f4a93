#pragma once

// Tests of the exchange-rate update and its callers: the bank as a test
// sees it, and the company's currencies reset to a known set. Header-only;
// a test that includes it links the core routines.
#include "core/MirtNbpRates.h"
#include "tests/support/SqlHelpers.h"

#include <QList>
#include <QMap>

#include <initializer_list>

namespace kel::test {

// Tables by date (code, rate text as published) and the dates asked for.
class FakeNbpBank : public TNbpRateSource {
public:
    QMap<QDate, QMap<QString, QString>> tables;
    QList<QDate> asked;
    QMap<QString, QString> loaded;
    bool LoadNbpTableForDate(bool, const QDate& Date) override
    {
        asked << Date;
        if (!tables.contains(Date))
            return false;
        loaded = tables.value(Date);
        return true;
    }
    std::optional<Decimal> GetNbpAverageRate(const QString& Code) override
    {
        if (!loaded.contains(Code))
            return std::nullopt;
        return Decimal::parse(loaded.value(Code));
    }
};

// The home currency and the given ones (named after their symbols in lower
// case), no rates; the ids of the given ones in order.
inline QList<int> ResetCurrencies(db::Connection& c, std::initializer_list<const char*> Symbols)
{
    exec(c, QStringLiteral("DELETE FROM WALUTA_KURS; DELETE FROM WALUTA WHERE ID <> -1"));
    QList<int> ids;
    for (const char* symbol : Symbols)
        ids << insertId(c, QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES (:N, :S)"),
                        {QString::fromLatin1(symbol).toLower(), QString::fromLatin1(symbol)});
    return ids;
}

} // namespace kel::test

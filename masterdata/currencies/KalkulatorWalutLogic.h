#pragma once

// What the currency calculator computes, without widgets: the rate date
// of a document date (after the rate update), the currencies with their
// rates on that date, and the cross rate of two of them.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>

struct TKalkulatorWaluta {
    int Id = 0;
    QString Symbol;
    // 1 for the home currency, the stored rate of the date for the others,
    // 0 when the date has none.
    kel::Decimal Kurs;
};

struct TKalkulatorWynik {
    // False when the to-currency has no rate: nothing can be converted to it.
    bool HasRate = false;
    kel::Decimal CrossRate;  // from-rate / to-rate, four decimals
    QString Label;
};

class TKalkulatorWalutLogic {
public:
    explicit TKalkulatorWalutLogic(kel::db::Connection& Connection);

    // Brings the stored rates of the document date up to date (the rate
    // update, without marking them as today's) and returns the rate date
    // used: the date of the table that came, else the date Rule gives for
    // DocumentDate. A download error is not fatal here: its text goes to
    // Error and the stored rates are used.
    QDate UpdateRates(int Rule, const QDate& DocumentDate, QString& Error);

    // Every currency with its rate on RateDate, the home currency first.
    QList<TKalkulatorWaluta> Currencies(const QDate& RateDate) const;

    // The cross rate and the label: "EUR / zł = 4,3;  1 EUR = 4,3 zł", or
    // "Brak kursu waluty USD na dzień 2017-03-03." when To has no rate.
    static TKalkulatorWynik Compute(const TKalkulatorWaluta& From, const TKalkulatorWaluta& To, const QDate& RateDate);

    // A number as the program shows a plain float: Polish comma, no
    // grouping, no trailing zeros.
    static QString NumberText(const kel::Decimal& Value);

private:
    kel::db::Connection& m_connection;
};

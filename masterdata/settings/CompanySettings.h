#pragma once

// The company-wide settings: the company's own data (the one PODMIOT row)
// and the options of the one MIRT row. They are read into column maps the
// window binds its controls to, and written in one transaction, so that a
// failure leaves both rows as they were.

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kel::settings {

struct TCompanySettings {
    int PodmiotId = 0;
    int MirtId = 0;
    // Column name (upper case) -> value; texts as QString (never null),
    // flags as bool, numbers and ids as int (0 for none).
    QVariantMap Podmiot;
    QVariantMap Mirt;
};

// The PODMIOT columns the window writes, in the order of the update.
const QStringList& PodmiotColumns();
// The MIRT columns the window writes: the options of both option pages,
// the lookups (currency, payment form, orders warehouse).
const QStringList& MirtColumns();
const QStringList& MirtFlagColumns();

// Reads both rows; throws kel::db::DbError.
TCompanySettings LoadCompanySettings(db::Connection& Connection);

// "PL" followed by the digits of the NIP alone.
QString EuropeanVatNumber(const QString& Nip);

// Writes MIRT, then PODMIOT (NIPE from NIP, SCIEZKA_LOGO emptied), in one
// transaction on Connection. False with the server's text in Error when
// anything fails; nothing is stored then.
bool SaveCompanySettings(db::Connection& Connection, TCompanySettings& Settings, QString* Error = nullptr);

// The program's copies of the MIRT options (read at login) take the
// saved values, so this workstation uses them without a new login.
void ApplyCompanySettingsToGlobals(const TCompanySettings& Settings);

// The text of a payment form in the default-form list: the name, with
// " (płatność dni: N)" when it has a term.
QString PaymentFormCaption(const QString& Name, int Days);

} // namespace kel::settings

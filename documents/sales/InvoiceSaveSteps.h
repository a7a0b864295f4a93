#pragma once

// What both halves of the sales invoice's save share: the document kinds and
// rights they name and the statements they run on the window's transaction.
// For InvoiceSave.cpp and InvoiceSaveWrite.cpp only.

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <QVariant>

namespace kel::sales::savesteps {

constexpr int KindInvoice = 3;
constexpr int KindCashReceipt = 7;

inline const QString Kel = QStringLiteral("Kel");

// A read of the save: under a savepoint, so that a failing statement
// cannot abort the window's transaction and take the user's work with it.
template <class Step>
void read(kel::db::Connection& C, Step&& step)
{
    kel::db::DbError error{QString()};
    if (!kel::db::RunUnderSavepoint(C, step, &error))
        throw error;
}

inline QVariant value(kel::db::Connection& C, const QString& Sql, const QVariantList& Params)
{
    QVariant v;
    read(C, [&] { v = kel::db::queryValue(C, Sql, Params); });
    return v;
}

inline int count(kel::db::Connection& C, const QString& Sql, const QVariantList& Params)
{
    return value(C, Sql, Params).toInt();
}

inline void exec(kel::db::Connection& C, const QString& Sql, const QVariantList& Params)
{
    kel::db::Query q(C, Sql);
    q.setParams(Params);
    q.exec();
}

// An invoice with more than one issue: its issues are not rebuilt from
// the changed lines.
inline QString IssuesNotRebuiltText()
{
    return QStringLiteral("Do tej faktury podpięty jest więcej niż jeden dokument wydania z magazynu.\r\n"
                          "Nie jest możliwa automatyczna korekta dokumentów magazynowych.\r\n"
                          "Proszę odpowiednie modyfikacje wykonać ręcznie.");
}

inline QString quoted(const QString& Caption)
{
    return QLatin1Char('"') + Caption + QLatin1Char('"');
}

} // namespace kel::sales::savesteps

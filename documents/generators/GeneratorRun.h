#pragma once

// How the generators of this folder run their writes: under a savepoint of
// the caller's transaction. A database error or a refusal undoes the step
// alone. The writes of an invoice's save throw it on for the window to show
// (IssueWrites.cpp, LeaseDocuments.cpp); the others show it once here and
// answer that nothing was made; the caller's transaction goes on.

#include "documents/generators/IssueGenerators.h"
#include "core/KelException.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kel::generators {

// A generator that stops on purpose (a check refused) with the text for
// the user. An empty text stops without a box: a nested generator has shown
// its own error already, and the user sees one.
class ERefused : public kel::KelException {
public:
    using kel::KelException::KelException;
};

template <class Step>
bool RunUnderGeneratorSavepoint(QWidget* Owner, kel::db::Connection& Connection, Step&& step)
{
    QString message;
    QString caption = QStringLiteral("Kel");
    try {
        kel::db::Savepoint sp(Connection);
        try {
            step();
            sp.release();
            return true;
        } catch (const kel::db::DbError& e) {
            message = e.message();
            caption = QStringLiteral("Wywołanie ExecSQL");
        } catch (const kel::KelException& e) {
            message = e.message();
        }
        sp.rollback();
    } catch (const kel::db::DbError& e) {
        // The savepoint itself could not be set or rolled back: the
        // caller's transaction had already failed.
        message = e.message();
        caption = QStringLiteral("Wywołanie ExecSQL");
    }
    if (!message.isEmpty())
        ShowError(message, Owner, caption, 400, 180);
    return false;
}

enum class TShortageOutcome { Refused, NothingShort, Accepted };

// The shortage dialog over the rows of a statement (name, symbol and the
// missing quantity as text, in their order). An answer given in advance
// stands for the dialog, but lets a shortage through only when negative
// stock is allowed. A failed read is shown and refuses.
TShortageOutcome ConfirmShortageRows(QWidget* Window, kel::db::Connection& Connection, const QString& Sql,
                                     const QVariantList& Params, const QString& Document,
                                     const TIssueAnswers& Answers);

// The goods lines of an invoice (parameter :FS) that their warehouses
// cannot issue: name, symbol and the missing quantity as text, in line
// order; what is still to issue is counted per goods item and warehouse.
QString InvoiceShortageSql();

// "{1,2,3}" for a bound integer[] or numeric[] parameter.
inline QString ArrayText(const QStringList& Items)
{
    return QString(u'{' + Items.join(u',') + u'}');
}

// The ids above 0 once each, in the order given, for a bound integer[]
// parameter.
inline QString IdArrayText(const QList<int>& Ids)
{
    QSet<int> seen;
    QStringList items;
    for (int id : Ids)
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            items << QString::number(id);
        }
    return ArrayText(items);
}

} // namespace kel::generators

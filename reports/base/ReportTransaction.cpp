/*
 * Binds a database connection to the life of a form: one function opens it or shows the error, the
 * other adds a child object that ends it with the form.
 */
#include "reports/base/ReportTransaction.h"

#include "core/MirtTransactions.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"

namespace {

// The last child of the form: deleted after the grids that read on it.
class TReportTransactionKeeper : public QObject {
public:
    TReportTransactionKeeper(QObject* Form, kel::db::Connection* Connection)
        : QObject(Form)
        , m_connection(Connection)
    {
        // Without a parent, no other object deletes the connection before the keeper does.
        m_connection->setParent(nullptr);
    }
    ~TReportTransactionKeeper() override
    {
        // Skipped when the transaction has already ended.
        if (m_connection->inTransaction())
            RollbackTransaction(*m_connection);
        delete m_connection;
    }

private:
    kel::db::Connection* m_connection;
};

} // namespace

kel::db::Connection* OpenReportTransaction(QWidget* Owner)
{
    try {
        return OpenTransactionConnection(nullptr, true);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), Owner);
        return nullptr;
    }
}

void KeepReportTransaction(QObject* Form, kel::db::Connection* Connection)
{
    new TReportTransactionKeeper(Form, Connection);
}

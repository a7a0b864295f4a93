#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace kel::rawprint {
class TRAWPrinter;
}

class QWidget;

// What a one-value read gives for a Null value. A row of several columns
// is never converted.
enum class TNullAs { Keep = 0, EmptyString = 1, Zero = 2, False = 3 };

// The program's data module: the main connection and the shared SQL calls
// every window uses for the frequent cases (read one value, run one
// statement, take a sequence value). Reads raise database errors to the
// caller; statements catch them, show the "Wywołanie ExecSQL" box and
// report false.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    kel::db::Connection* MirtConnection = nullptr;
    // The raw printer of the text printouts, for the whole run (owned).
    kel::rawprint::TRAWPrinter* RAWPrinter = nullptr;
    // The shared query of the calls below: between calls it is closed, has
    // an empty text and points at MirtConnection.
    std::unique_ptr<kel::db::Query> forSingleUse;
    std::unique_ptr<kel::db::Query> QTemp;
    std::unique_ptr<kel::db::Query> QHelp;
    kel::db::ScriptProcessor SQLProcessor;
    // The logged-in user's document profiles after a "-Brak-" row;
    // OpenQProfil binds the user before it opens.
    std::unique_ptr<kel::db::Query> QProfil;
    // Document markings in the order the windows offer them (0, 1, 3, 4, 2).
    std::unique_ptr<kel::db::Query> QOznaczenieDokumentu;
    // The printout languages by name.
    std::unique_ptr<kel::db::Query> qJezyk;
    void OpenQProfil();

    // Replaces the main connection's settings (the login does this) and
    // connects; the connection settings below run after every connect.
    void ConnectMain(const kel::db::ConnectionSettings& settings);

    void QueryValueOn(const QString& sql, TNullAs nullAs, kel::db::Connection& connection, QVariant& result);
    void QueryValue(const QString& sql, TNullAs nullAs, QVariant& result);
    void QueryValueParamsOn(const QString& sql, const QVariantList& params, TNullAs nullAs,
                            kel::db::Connection& connection, QVariant& result);
    void QueryValueParams(const QString& sql, const QVariantList& params, TNullAs nullAs, QVariant& result);
    // Convenience forms returning the result.
    QVariant QueryValueOn(const QString& sql, TNullAs nullAs, kel::db::Connection& connection);
    QVariant QueryValue(const QString& sql, TNullAs nullAs = TNullAs::Keep);
    QVariant QueryValueParamsOn(const QString& sql, const QVariantList& params, TNullAs nullAs,
                                kel::db::Connection& connection);
    QVariant QueryValueParams(const QString& sql, const QVariantList& params, TNullAs nullAs = TNullAs::Keep);

    int CurrValOn(const QString& sequenceName, kel::db::Connection& connection);
    int CurrVal(const QString& sequenceName);
    int NextValOn(const QString& sequenceName, kel::db::Connection& connection);
    int NextVal(const QString& sequenceName);

    // Args fill the placeholders of FormatSqlText (below).
    bool ExecSQLFmtOn(const QString& format, const QVariantList& args, kel::db::Connection& connection,
                      const QString& errorText = {}, bool addDriverMessage = true, QWidget* owner = nullptr);
    bool ExecSQLFmt(const QString& format, const QVariantList& args = {}, const QString& errorText = {},
                    bool addDriverMessage = true, QWidget* owner = nullptr);
    // Values bound to the statement's parameters by position. Returns
    // whether the statement ran (callers may ignore it).
    bool ExecSQLParamsOn(const QString& sql, const QVariantList& params, kel::db::Connection& connection,
                         const QString& errorText = {}, bool addDriverMessage = true, QWidget* owner = nullptr);
    // With showError false nothing is shown and a KelException with the
    // server's message alone is raised, for callers that roll back themselves.
    bool ExecSQLFmtRaiseOn(const QString& format, const QVariantList& args, kel::db::Connection& connection,
                           const QString& errorText = {}, bool addDriverMessage = true, bool showError = true,
                           QWidget* owner = nullptr);
    bool ExecSQLFmtRaise(const QString& format, const QVariantList& args = {}, const QString& errorText = {},
                         bool addDriverMessage = true, bool showError = true, QWidget* owner = nullptr);

    // The "Wywołanie ExecSQL" box of a failed statement, as the calls
    // above show it.
    void ShowExecError(const kel::db::DbError& error, const QString& errorText = {}, bool addDriverMessage = true,
                       QWidget* owner = nullptr);

    std::unique_ptr<kel::db::Query> CreateQuery(const QString& sql);
    std::unique_ptr<kel::db::Query> CreateQueryOn(const QString& sql, kel::db::Connection& connection);

    // The login of the program (login window, rights, schema update,
    // company settings, version check, exchange rates); true when the main
    // window may open. Defined with the login window.
    bool Login();

private:
    bool runStatement(const QString& sql, const QVariantList& params, kel::db::Connection& connection,
                      const QString& errorText, bool addDriverMessage, bool showError, QWidget* owner);
    void readValue(kel::db::Connection& connection, const QString& sql, const QVariantList* params, TNullAs nullAs,
                   QVariant& result);
    void afterConnect();
};

// How long a statement on the main connection waits for a row lock before
// it fails with the lock message (milliseconds).
constexpr int MainLockTimeoutMs = 5000;

// The one data module of the program.
extern TDM* DM;

// What FormatSqlText's "%s" writes besides numbers: a name as a quoted
// identifier, or a value as a literal through the one quoting routine.
// Values are better bound as parameters; these are for the statements that
// cannot take parameters (REINDEX DATABASE, names of objects).
struct SqlIdentifier {
    QString name;
    operator QVariant() const { return QVariant::fromValue(*this); }
};
struct SqlLiteral {
    QString value;
    operator QVariant() const { return QVariant::fromValue(*this); }
};
Q_DECLARE_METATYPE(SqlIdentifier)
Q_DECLARE_METATYPE(SqlLiteral)

// Formats SQL text printf-style: "%d", "%i", "%u" (integers), "%s" (an
// SqlIdentifier, an SqlLiteral, a Decimal or an integer), "%f", "%.Nf",
// "%g" (numbers with "."), "%%". Throws std::invalid_argument for another
// placeholder, a missing argument, or a "%s" given anything else: a plain
// string there would go into the statement unquoted.
QString FormatSqlText(const QString& format, const QVariantList& args);

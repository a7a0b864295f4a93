/*
 * Owns the main database connection and carries the short SQL calls made over it: read a value or
 * a row, run a statement, take a sequence value. The reading and executing overloads choose a
 * connection and defaults, then end in readValue or runStatement. Both of these borrow the one
 * query forSingleUse and hand it back closed, empty and on the main connection. Placeholders are
 * filled in by FormatSqlText before a statement runs, while bound values reach the query apart
 * from its text. The constructor gives the connection empty settings, so ConnectMain has to
 * succeed before the main connection is of use.
 */
#include "MirtDM.h"

#include "platform/rawprint/RAWPrinter.h"
#include "platform/base/Decimal.h"
#include "core/KelException.h"
#include "core/MirtGlobals.h"
#include "ui/MirtDialog.h"

#include <stdexcept>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

// Null until the first TDM is constructed and again once that one is destroyed; another TDM built
// in between does not replace it.
TDM* DM = nullptr;

namespace {

// Puts the shared query back into its resting state on every path.
class SharedQueryGuard {
public:
    // home is the connection the query rests on between calls, not the one the current call works
    // on.
    SharedQueryGuard(Query& q, Connection& home)
        : m_q(q)
        , m_home(home)
    {
    }
    // Runs on return and on an exception alike, so a failed open or exec cannot leave the next
    // caller with a foreign connection or an old text.
    ~SharedQueryGuard()
    {
        m_q.close();
        m_q.setSql(QString());
        m_q.setConnection(m_home);
    }

private:
    Query& m_q;
    Connection& m_home;
};

QString trimmedMessage(const QString& text)
{
    QString t = text;
    while (!t.isEmpty() && (t.front().isSpace()))
        t.remove(0, 1);
    while (!t.isEmpty() && (t.back().isSpace()))
        t.chop(1);
    return t;
}

} // namespace

// Replaces the placeholders from left to right, each taking the next argument: "ID=%d AND V=%.2f"
// with 7 and 2.5 gives "ID=7 AND V=2.50". Arguments left over at the end are ignored. A percent
// sign meant for SQL, as in a LIKE pattern, has to be doubled.
QString FormatSqlText(const QString& format, const QVariantList& args)
{
    QString out;
    out.reserve(format.size() + 16 * args.size());
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        // Steps over the second sign as well, otherwise the loop would take it for the start of a
        // placeholder. No argument is used up.
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // %[.precision]conversion
        qsizetype j = i + 1;
        int precision = -1;
        if (j < format.size() && format[j] == u'.') {
            ++j;
            qsizetype start = j;
            while (j < format.size() && format[j].isDigit())
                ++j;
            // A dot without digits gives 0, because toInt of an empty text is 0. Only "%f" uses
            // the precision; the other conversions accept and ignore it.
            precision = format.mid(start, j - start).toInt();
        }
        if (j >= format.size())
            throw std::invalid_argument("SQL format ends inside a placeholder");
        QChar conv = format[j];
        if (next >= args.size())
            throw std::invalid_argument("SQL format needs more arguments");
        const QVariant& a = args[next++];
        switch (conv.unicode()) {
        case 'd':
        case 'i':
        case 'u':
            // A value that does not convert, such as non-numeric text, becomes 0, so these
            // placeholders can put nothing but a number into the statement.
            out += QString::number(a.toLongLong());
            break;
        case 's':
            // The argument's exact type decides. A plain QString, a double or a bool matches no
            // branch and ends in the throw.
            if (a.metaType() == QMetaType::fromType<SqlIdentifier>())
                out += Connection::quoteIdentifier(a.value<SqlIdentifier>().name);
            else if (a.metaType() == QMetaType::fromType<SqlLiteral>())
                out += Connection::quoteLiteral(a.value<SqlLiteral>().value);
            else if (a.metaType() == QMetaType::fromType<kel::Decimal>())
                out += a.value<kel::Decimal>().toString();
            else if (a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::UInt
                     || a.typeId() == QMetaType::ULongLong)
                out += QString::number(a.toLongLong());
            else
                throw std::invalid_argument("SQL format: %s takes an SqlIdentifier, an SqlLiteral or a number");
            break;
        case 'f': {
            int p = precision < 0 ? 2 : precision;
            // A Decimal writes its own digits and does not pass through double, which could change
            // them.
            if (a.metaType() == QMetaType::fromType<kel::Decimal>())
                out += a.value<kel::Decimal>().toString(p);
            else
                out += QString::number(a.toDouble(), 'f', p);
            break;
        }
        case 'g':
            // Fifteen significant digits are what a double holds reliably: 0.1 is written as 0.1,
            // not with trailing noise digits.
            if (a.metaType() == QMetaType::fromType<kel::Decimal>())
                out += a.value<kel::Decimal>().normalized().toString();
            else
                out += QString::number(a.toDouble(), 'g', 15);
            break;
        default:
            throw std::invalid_argument("unsupported SQL format placeholder");
        }
        // Puts i on the conversion letter, and the loop's ++i moves past it. In "a=%.2f;" the
        // placeholder starts at 2, j ends at 5 and copying goes on with the semicolon at 6.
        i = j;
    }
    return out;
}

// The connection comes first because every query below is constructed on it. The queries only
// receive their text here; none is opened.
TDM::TDM(QObject* parent)
    : QObject(parent)
{
    MirtConnection = new Connection(kel::db::ConnectionSettings{}, this);
    RAWPrinter = new kel::rawprint::TRAWPrinter(this);
    forSingleUse = std::make_unique<Query>(*MirtConnection);
    QTemp = std::make_unique<Query>(*MirtConnection);
    QHelp = std::make_unique<Query>(*MirtConnection);
    // The constant first row casts its columns so that both halves of the UNION ALL agree in type.
    // A user without profiles still gets this row, with ID 0.
    QProfil = std::make_unique<Query>(
        *MirtConnection,
        QStringLiteral("SELECT 0 AS ID, CAST('-Brak-' AS varchar(50)) AS NAZWA, FALSE AS B_DOMYSLNY, CAST(NULL AS bytea) AS IMAGE "
                       "UNION ALL "
                       "SELECT P.ID, P.NAZWA, PU.B_DOMYSLNY, P.IMAGE FROM PROFIL P "
                       "JOIN PROFIL_X_UZYTKOWNIK PU ON PU.X_PROFIL = P.ID WHERE PU.X_UZYTKOWNIK = :X_UZYTKOWNIK"));
    // An ID outside 0 to 4 gets NULL from the CASE, which PostgreSQL sorts last.
    QOznaczenieDokumentu = std::make_unique<Query>(
        *MirtConnection,
        QStringLiteral("SELECT ID, OZNACZENIE FROM OZNACZENIE_DOKUMENTU ORDER BY CASE WHEN ID = 0 THEN 1 WHEN ID = 1 "
                       "THEN 2 WHEN ID = 2 THEN 5 WHEN ID =  3 THEN 3 WHEN ID = 4 THEN 4 END"));
    qJezyk = std::make_unique<Query>(*MirtConnection, QStringLiteral("SELECT * FROM JEZYK ORDER BY NAZWA"));
    SQLProcessor.setConnection(MirtConnection);
    SQLProcessor.setDelimiter(QStringLiteral("##"));
    // Hooked up before any connect can happen, so the first one already gets its session settings.
    connect(MirtConnection, &Connection::connected, this, &TDM::afterConnect);
    if (!DM)
        DM = this;
}

TDM::~TDM()
{
    // The queries work on MirtConnection, a child object that ~QObject deletes only later, so they
    // are dropped while it still exists.
    forSingleUse.reset();
    QTemp.reset();
    QHelp.reset();
    QProfil.reset();
    QOznaczenieDokumentu.reset();
    qJezyk.reset();
    if (DM == this)
        DM = nullptr;
}

void TDM::ConnectMain(const kel::db::ConnectionSettings& settings)
{
    // The old connection is closed before the settings change, so the new ones take effect at
    // open. An error from open goes to the caller.
    MirtConnection->close();
    MirtConnection->setSettings(settings);
    MirtConnection->setAutoCommit(true);
    MirtConnection->open();
}

void TDM::OpenQProfil()
{
    // The user id is read at the moment of this call, so it has to be set by then.
    QProfil->setParam(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
    QProfil->open();
}

// Both settings belong to the database session and are lost with it, so they are sent again after
// each connect. PostgreSQL reads the bare number 5000 as milliseconds. A failure here shows the
// error box and does not throw.
void TDM::afterConnect()
{
    // Literals stay standard-conforming: text reaches SQL bound or through
    // the one quoting routine, never with backslash escapes.
    ExecSQLFmt(QStringLiteral("SET BYTEA_OUTPUT='ESCAPE'"));
    // A statement here that waits for rows held by a transaction of this
    // very program (an open goods card, a document window) would freeze the
    // one window thread for good: it gives up after a few seconds instead
    // and reports the lock.
    ExecSQLFmt(QStringLiteral("SET lock_timeout = %d"), {MainLockTimeoutMs});
}

void TDM::readValue(Connection& connection, const QString& sql, const QVariantList* params, TNullAs nullAs,
                    QVariant& result)
{
    // Created before the query is touched, so every exit below, including an exception from open,
    // restores the shared query.
    SharedQueryGuard guard(*forSingleUse, *MirtConnection);
    forSingleUse->close();
    forSingleUse->setSql(QString());
    forSingleUse->setConnection(connection);
    forSingleUse->setSql(sql);
    // Binding comes after setSql because the values belong to the placeholders of the new text. A
    // null pointer means that the call has no parameters.
    if (params)
        forSingleUse->setParams(*params);
    forSingleUse->open();

    const int n = forSingleUse->fieldCount();
    const bool hasRow = !forSingleUse->isEmpty();
    if (n == 0) {
        result = QVariant();
    } else if (n == 1) {
        // A missing row and a NULL in the row look the same to the caller; both go through the
        // nullAs conversion below.
        result = hasRow ? forSingleUse->field(0).value() : QVariant();
    } else {
        // The list has one entry per column even when no row was found; then all entries are null.
        // It returns before the conversion, so nullAs has no effect on it.
        QVariantList row;
        for (int i = 0; i < n; ++i)
            row.append(hasRow ? forSingleUse->field(i).value() : QVariant());
        result = row;
        return;
    }
    // Also true for a result without columns. With TNullAs::Zero, a SELECT MAX(ID) on an empty
    // table therefore gives the integer 0.
    if (result.isNull()) {
        switch (nullAs) {
        case TNullAs::EmptyString: result = QString(); break;
        case TNullAs::Zero: result = 0; break;
        case TNullAs::False: result = false; break;
        case TNullAs::Keep: result = QVariant(); break;
        }
    }
}

void TDM::QueryValueOn(const QString& sql, TNullAs nullAs, Connection& connection, QVariant& result)
{
    readValue(connection, sql, nullptr, nullAs, result);
}

void TDM::QueryValue(const QString& sql, TNullAs nullAs, QVariant& result)
{
    readValue(*MirtConnection, sql, nullptr, nullAs, result);
}

void TDM::QueryValueParamsOn(const QString& sql, const QVariantList& params, TNullAs nullAs, Connection& connection,
                             QVariant& result)
{
    readValue(connection, sql, &params, nullAs, result);
}

void TDM::QueryValueParams(const QString& sql, const QVariantList& params, TNullAs nullAs, QVariant& result)
{
    readValue(*MirtConnection, sql, &params, nullAs, result);
}

QVariant TDM::QueryValueOn(const QString& sql, TNullAs nullAs, Connection& connection)
{
    QVariant r;
    QueryValueOn(sql, nullAs, connection, r);
    return r;
}

QVariant TDM::QueryValue(const QString& sql, TNullAs nullAs)
{
    QVariant r;
    QueryValue(sql, nullAs, r);
    return r;
}

QVariant TDM::QueryValueParamsOn(const QString& sql, const QVariantList& params, TNullAs nullAs, Connection& connection)
{
    QVariant r;
    QueryValueParamsOn(sql, params, nullAs, connection, r);
    return r;
}

QVariant TDM::QueryValueParams(const QString& sql, const QVariantList& params, TNullAs nullAs)
{
    QVariant r;
    QueryValueParams(sql, params, nullAs, r);
    return r;
}

// PostgreSQL keeps CURRVAL per session and raises an error when NEXTVAL has not yet run there, so
// pass the connection that took the number.
int TDM::CurrValOn(const QString& sequenceName, Connection& connection)
{
    return QueryValueOn(QStringLiteral("SELECT CURRVAL(%1)").arg(Connection::quoteLiteral(sequenceName)), TNullAs::Zero,
                        connection)
        .toInt();
}

int TDM::CurrVal(const QString& sequenceName)
{
    return CurrValOn(sequenceName, *MirtConnection);
}

// A number taken stays taken even if the transaction is rolled back, so gaps in the sequence are
// normal.
int TDM::NextValOn(const QString& sequenceName, Connection& connection)
{
    return QueryValueOn(QStringLiteral("SELECT NEXTVAL(%1)").arg(Connection::quoteLiteral(sequenceName)), TNullAs::Zero,
                        connection)
        .toInt();
}

int TDM::NextVal(const QString& sequenceName)
{
    return NextValOn(sequenceName, *MirtConnection);
}

bool TDM::runStatement(const QString& sql, const QVariantList& params, Connection& connection, const QString& errorText,
                       bool addDriverMessage, bool showError, QWidget* owner)
{
    SharedQueryGuard guard(*forSingleUse, *MirtConnection);
    forSingleUse->close();
    forSingleUse->setSql(QString());
    forSingleUse->setConnection(connection);
    // Only DbError is handled here. A std::invalid_argument from FormatSqlText arises before this
    // method is entered and goes straight to the caller.
    try {
        forSingleUse->setSql(sql);
        if (!params.isEmpty())
            forSingleUse->setParams(params);
        forSingleUse->exec();
        return true;
    } catch (const DbError& e) {
        // In this mode errorText and addDriverMessage have no effect; the exception carries the
        // server's text alone.
        if (!showError)
            throw kel::KelException(e.message());
        ShowExecError(e, errorText, addDriverMessage, owner);
        return false;
    }
}

void TDM::ShowExecError(const DbError& e, const QString& errorText, bool addDriverMessage, QWidget* owner)
{
    QString text = errorText;
    // The server's text follows the caller's text after a blank line, or stands alone when
    // errorText is empty.
    if (addDriverMessage) {
        QString server = trimmedMessage(e.message());
        text = errorText.isEmpty() ? server : errorText + QStringLiteral("\r\n\r\n") + server;
    }
    ShowError(text, owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
}

bool TDM::ExecSQLFmtOn(const QString& format, const QVariantList& args, Connection& connection,
                       const QString& errorText, bool addDriverMessage, QWidget* owner)
{
    return runStatement(FormatSqlText(format, args), {}, connection, errorText, addDriverMessage, true, owner);
}

bool TDM::ExecSQLFmt(const QString& format, const QVariantList& args, const QString& errorText, bool addDriverMessage,
                     QWidget* owner)
{
    return ExecSQLFmtOn(format, args, *MirtConnection, errorText, addDriverMessage, owner);
}

// The text is not passed through FormatSqlText, so percent signs in it stay single here.
bool TDM::ExecSQLParamsOn(const QString& sql, const QVariantList& params, Connection& connection,
                          const QString& errorText, bool addDriverMessage, QWidget* owner)
{
    return runStatement(sql, params, connection, errorText, addDriverMessage, true, owner);
}

bool TDM::ExecSQLFmtRaiseOn(const QString& format, const QVariantList& args, Connection& connection,
                            const QString& errorText, bool addDriverMessage, bool showError, QWidget* owner)
{
    return runStatement(FormatSqlText(format, args), {}, connection, errorText, addDriverMessage, showError, owner);
}

bool TDM::ExecSQLFmtRaise(const QString& format, const QVariantList& args, const QString& errorText,
                          bool addDriverMessage, bool showError, QWidget* owner)
{
    return ExecSQLFmtRaiseOn(format, args, *MirtConnection, errorText, addDriverMessage, showError, owner);
}

// A separate query leaves forSingleUse free, so its rows can be read while other QueryValue and
// ExecSQL calls run.
std::unique_ptr<Query> TDM::CreateQuery(const QString& sql)
{
    return std::make_unique<Query>(*MirtConnection, sql);
}

std::unique_ptr<Query> TDM::CreateQueryOn(const QString& sql, Connection& connection)
{
    return std::make_unique<Query>(connection, sql);
}

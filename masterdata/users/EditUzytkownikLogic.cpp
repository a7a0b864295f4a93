/*
 * Reads, checks and stores one user account and its outgoing-mail account for the editor window.
 * Saving runs in steps: the static mail check, the account check that also reserves the login,
 * then Save, then Commit. The checks return a refusal naming the page and field to show, or
 * nothing when the values pass, while Save and Commit report failure through an error text.
 * Account data goes through the editor's transaction; the display name and mail account are read
 * on the second connection, which is that same transaction for a new user.
 */
#include "masterdata/users/EditUzytkownikLogic.h"

#include "core/MirtPassword.h"
#include "core/VornAdminCode.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDir>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// The text is shown to the user; page and field tell the window where to put the cursor.
TUzytkownikRefusal refusal(const QString& Text, TUzytkownikPage Page, TUzytkownikField Field)
{
    return TUzytkownikRefusal{Text, Page, Field};
}

// Fixes the page so that a mail field cannot be paired with another page; dane does the same for
// the account page.
TUzytkownikRefusal mail(const QString& Text, TUzytkownikField Field)
{
    return refusal(Text, TUzytkownikPage::Poczta, Field);
}

TUzytkownikRefusal dane(const QString& Text, TUzytkownikField Field)
{
    return refusal(Text, TUzytkownikPage::Dane, Field);
}

} // namespace

// Both connections are held by reference and must outlive this object. The choice for a new user
// is made once here, for m_main and the customer links alike, so the two cannot end up on
// different sessions.
TEditUzytkownikLogic::TEditUzytkownikLogic(Connection& Transaction, Connection& Main, int UserId, bool IsNew)
    : m_tx(Transaction)
    , m_main(IsNew ? Transaction : Main)
    , m_userId(UserId)
    , m_isNew(IsNew)
    , m_links(Transaction)
    , m_customerLinks(IsNew ? Transaction : Main)
{
}

// Read on the transaction, so it sees a flag that Save has written but Commit has not yet made
// permanent.
bool TEditUzytkownikLogic::ReadWarehouseFlag()
{
    Query q(m_tx, QStringLiteral("SELECT COALESCE(B_MAGAZYN_PRAWA, false) FROM UZYTKOWNIK WHERE ID = :ID"));
    q.setParams({m_userId});
    q.open();
    return !q.isEmpty() && q.field(0).asBoolean();
}

// For an existing user this runs outside the editor's transaction and gives the committed name,
// not one just written by Save. A missing row gives an empty string.
QString TEditUzytkownikLogic::DisplayName()
{
    Query q(m_main, QStringLiteral("SELECT IMIENAZWISKO FROM V_UZYTKOWNIK WHERE ID = :ID"));
    q.setParams({m_userId});
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

// A user without a mail row gets the defaults of TSmtpKonto: Id 0, method 0, basic authentication
// and empty texts. With several rows the one with the lowest ID is taken, the same row that Save
// picks with MIN(ID).
TSmtpKonto TEditUzytkownikLogic::LoadSmtp()
{
    TSmtpKonto m;
    Query q(m_main, QStringLiteral("SELECT ID, SERVER, PORT, AUTHENTICATE, USERNAME, EMAIL, B_DELIVERYRECEIPTS, "
                                   "B_READRECEIPTS, B_BCC, SENTFOLDER, UNSENTFOLDER, METHOD, "
                                   "COALESCE(PASSWORD, '') <> '' AS HAS_PASSWORD "
                                   "FROM SMTP WHERE X_UZYTKOWNIK = :U ORDER BY ID LIMIT 1"));
    q.setParams({m_userId});
    q.open();
    if (q.isEmpty())
        return m;
    m.Id = q[QStringLiteral("ID")].asInteger();
    m.Server = q[QStringLiteral("SERVER")].asString();
    // A null port becomes an empty box rather than a number, so CheckSmtp can ask for it when the
    // method is 0.
    m.Port = q[QStringLiteral("PORT")].isNull() ? QString() : QString::number(q[QStringLiteral("PORT")].asInteger());
    // Null counts as 1, basic authentication, matching the default of the struct; a stored 0 stays
    // anonymous.
    m.Authenticate = q[QStringLiteral("AUTHENTICATE")].isNull() ? 1 : q[QStringLiteral("AUTHENTICATE")].asInteger();
    m.UserName = q[QStringLiteral("USERNAME")].asString();
    m.Email = q[QStringLiteral("EMAIL")].asString();
    m.DeliveryReceipts = q[QStringLiteral("B_DELIVERYRECEIPTS")].asBoolean();
    m.ReadReceipts = q[QStringLiteral("B_READRECEIPTS")].asBoolean();
    m.Bcc = q[QStringLiteral("B_BCC")].asBoolean();
    m.SentFolder = q[QStringLiteral("SENTFOLDER")].asString();
    m.UnsentFolder = q[QStringLiteral("UNSENTFOLDER")].asString();
    m.Method = q[QStringLiteral("METHOD")].asInteger();
    // The stored password itself never leaves the database here.
    m.HasStoredPassword = q[QStringLiteral("HAS_PASSWORD")].asBoolean();
    return m;
}

// Stops at the first problem, in a fixed order: server, port, user name, password, address,
// password form, then the two folders. It needs no database, since what it must know about the
// stored password comes in HasStoredPassword.
std::optional<TUzytkownikRefusal> TEditUzytkownikLogic::CheckSmtp(const TSmtpKonto& Mail)
{
    using F = TUzytkownikField;
    // The server data matters just for method 0. With method 1 an empty server, port and address
    // pass, but the password form and the folders below are still checked.
    if (Mail.Method == 0) {
        if (Mail.Server.trimmed().isEmpty())
            return mail(QStringLiteral("Nazwa serwera SMTP musi być określona."), F::Serwer);
        if (Mail.Port.trimmed().isEmpty())
            return mail(QStringLiteral("Numer portu musi być określony."), F::Port);
        if (Mail.Authenticate == 1) {
            if (Mail.UserName.trimmed().isEmpty())
                return mail(QStringLiteral("Nazwa użytkownika musi być określona."), F::UzytkownikPoczty);
            // An empty box is enough when a password is already stored, because Save then leaves
            // that one in place.
            if (Mail.Password.isEmpty() && !Mail.HasStoredPassword)
                return mail(QStringLiteral("Haslo użytkownika musi być określone."), F::HasloPoczty);
        }
        if (Mail.Email.trimmed().isEmpty())
            return mail(QStringLiteral("Adres E-Mail musi być określony."), F::Email);
    }
    // The mail password is kept in the reversible form the mail server
    // needs; a password that form cannot hold would be stored empty.
    if (!Mail.Password.isEmpty() && !CanScramblePassword(Mail.Password))
        return mail(QStringLiteral("Hasło użytkownika poczty może mieć najwyżej 30 znaków, wyłącznie z polskiego "
                                   "zestawu znaków."),
                    F::HasloPoczty);
    if (Mail.SentFolder.trimmed().isEmpty())
        return mail(QStringLiteral("Folder dokumentów wysłanych musi być określony."), F::FolderWyslanych);
    // The folder is looked up from the machine running the program, with the same trimming that
    // Save applies, so the path tested is the path stored.
    if (!QDir(Mail.SentFolder.trimmed()).exists())
        return mail(QStringLiteral("Folder dokumentów wysłanych nie istnieje w podanej lokalizacji."), F::FolderWyslanych);
    if (Mail.UnsentFolder.trimmed().isEmpty())
        return mail(QStringLiteral("Folder dokumentów niewysłanych musi być określony."), F::FolderNiewyslanych);
    if (!QDir(Mail.UnsentFolder.trimmed()).exists())
        return mail(QStringLiteral("Folder dokumentów niewysłanych nie istnieje w podanej lokalizacji."),
                    F::FolderNiewyslanych);
    return std::nullopt;
}

// Needs the transaction to be open, because the login lock is taken on it. The empty-field checks
// come first and so refuse without waiting for a lock.
std::optional<TUzytkownikRefusal> TEditUzytkownikLogic::CheckAccount(const TUzytkownikKonto& Account)
{
    using F = TUzytkownikField;
    const QString login = Account.Login.trimmed();
    if (login.isEmpty())
        return dane(QStringLiteral("Dla konta użytkownika musi zostać zdefiniowany identyfikator"), F::Login);
    // The surname is demanded for positive ids; an account with id 0 or below may be saved without
    // one.
    if (m_userId > 0 && Account.Nazwisko.trimmed().isEmpty())
        return dane(QStringLiteral("Dla konta użytkownika musi zostać wprowadzone nazwisko"), F::Nazwisko);

    // The login is reserved until this transaction ends: another editor
    // saving the same login waits, then sees this one's row.
    const QString upper = login.toUpper();
    // Filled by RunUnderSavepoint when the lock fails. The savepoint keeps the transaction usable
    // after a timeout: without it PostgreSQL would reject the statements that follow, and the
    // links changed so far would be lost.
    DbError error(QString{});
    const bool reserved = kel::db::RunUnderSavepoint(
        m_tx,
        [&] {
            // Limits the wait for another editor to five seconds. SET LOCAL ends with the
            // transaction, so the session's own setting comes back by itself.
            m_tx.exec(QStringLiteral("SET LOCAL lock_timeout = '5s'"));
            Query lock(m_tx, QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(:K, 0))"));
            // The key uses the trimmed upper-case login, so " anna " and "Anna" both lock
            // "UZYTKOWNIK.LOGIN:ANNA" and wait for each other. The prefix keeps it apart from
            // other uses of advisory locks.
            lock.setParams({QStringLiteral("UZYTKOWNIK.LOGIN:") + upper});
            lock.open();
        },
        &error);
    if (!reserved)
        return dane(error.sqlState() == QLatin1String("55P03")
                        ? QStringLiteral("Ten identyfikator zapisuje właśnie inne stanowisko. Spróbuj ponownie za chwilę.")
                        : error.message(),
                    F::Login);
    // Compared here rather than by the server's UPPER: the database's
    // character class rules know only the Latin letters, and "Łukasz" must
    // clash with "łukasz".
    Query others(m_tx, QStringLiteral("SELECT LOGIN FROM UZYTKOWNIK WHERE ID <> :ID AND LOGIN IS NOT NULL"));
    // The user's own row is left out, otherwise saving an account with an unchanged login would
    // clash with itself.
    others.setParams({m_userId});
    others.open();
    for (others.first(); !others.eof(); others.next())
        if (others.field(0).asString().trimmed().toUpper() == upper)
            return dane(QStringLiteral("Identyfikator konta użytkownika musi być unikalny w systemie"), F::Login);

    // For an existing user an empty password box means that the password stays as it is, so this
    // is asked of a new user alone.
    if (m_isNew && Account.Haslo.trimmed().isEmpty())
        return dane(QStringLiteral("Dla nowego użytkownika musi zostać podane hasło"), F::Haslo);
    if (!Account.Haslo.isEmpty() && Account.Haslo != Account.Potwierdzenie)
        return dane(QStringLiteral("Błędne potwierdzenie hasła"), F::Potwierdzenie);
    return std::nullopt;
}

// Mail may be null, which leaves the mail account untouched. The values are expected to have
// passed CheckSmtp and CheckAccount; they are not checked again here.
bool TEditUzytkownikLogic::Save(const TUzytkownikKonto& Account, bool WarehouseFlag, const TSmtpKonto* Mail,
                                QString& Error)
{
    QString hash;
    if (!Account.Haslo.isEmpty()) {
        try {
            // Hashed before the savepoint, so a password that cannot be hashed ends the save
            // before a statement has run.
            hash = HashUserPassword(Account.Haslo);
        } catch (const std::exception& e) {
            Error = QString::fromUtf8(e.what());
            return false;
        }
    }
    DbError error(QString{});
    const bool ok = kel::db::RunUnderSavepoint(
        m_tx,
        [&] {
            // Values are bound by position: each optional piece of SQL must be appended together
            // with its value, and the ID goes last in both.
            QString sql = QStringLiteral("UPDATE UZYTKOWNIK SET LOGIN = :L, NAZWISKO = :N, IMIE = :I, UWAGI = :U, "
                                         "B_AKTYWNY = :A, B_MAGAZYN_PRAWA = :M");
            QVariantList params{Account.Login.trimmed(), Account.Nazwisko, Account.Imie, Account.Uwagi,
                                Account.Aktywny, WarehouseFlag};
            // Only a typed password replaces the stored one, and only in
            // its one-way form.
            if (!hash.isEmpty()) {
                sql += QStringLiteral(", HASLO_128 = :H");
                params << hash;
            }
            sql += QStringLiteral(" WHERE ID = :ID");
            params << m_userId;
            Query user(m_tx, sql);
            user.setParams(params);
            // The update must hit exactly one row. Throwing, rather than returning, is what makes
            // the savepoint undo the work and the save report failure.
            if (user.exec() != 1)
                throw DbError(QStringLiteral("Konto użytkownika nie istnieje: zostało usunięte na innym stanowisku."));
            if (!Mail)
                return;
            // The row the database made with the user (read again: a new
            // user's row may have been made anew); an older account that
            // lacks it gets one.
            Query find(m_tx, QStringLiteral("SELECT MIN(ID) FROM SMTP WHERE X_UZYTKOWNIK = :U"));
            find.setParams({m_userId});
            find.open();
            // MIN gives one row even when the user has no mail row, so there is no test for an
            // empty result; an id of 0 stands for no row found.
            int id = find.field(0).asInteger();
            if (id == 0) {
                Query add(m_tx, QStringLiteral("INSERT INTO SMTP (X_UZYTKOWNIK) VALUES (:U) RETURNING ID"));
                add.setParams({m_userId});
                add.open();
                id = add.field(0).asInteger();
            }
            bool portOk = false;
            const int port = Mail->Port.trimmed().toInt(&portOk);
            QString set = QStringLiteral("UPDATE SMTP SET SERVER = :S, AUTHENTICATE = :A, USERNAME = :UN, EMAIL = :E, "
                                         "B_DELIVERYRECEIPTS = :D, B_READRECEIPTS = :R, B_BCC = :B, SENTFOLDER = :SF, "
                                         "UNSENTFOLDER = :UF, METHOD = :MT");
            QVariantList values{Mail->Server.trimmed(), Mail->Authenticate, Mail->UserName.trimmed(),
                                Mail->Email.trimmed(), Mail->DeliveryReceipts, Mail->ReadReceipts, Mail->Bcc,
                                Mail->SentFolder.trimmed(), Mail->UnsentFolder.trimmed(), Mail->Method};
            // A mail program needs no port: an empty box keeps the stored one.
            if (portOk) {
                set += QStringLiteral(", PORT = :P");
                values << port;
            }
            // An empty password box keeps the stored password.
            if (!Mail->Password.isEmpty()) {
                set += QStringLiteral(", PASSWORD = :PW");
                // Unlike the account password, this one is stored reversibly. CheckSmtp has tested
                // beforehand that the scrambled form can hold it.
                values << ScrambleShort(Mail->Password);
            }
            set += QStringLiteral(" WHERE ID = :ID");
            values << id;
            Query smtp(m_tx, set);
            smtp.setParams(values);
            smtp.exec();
        },
        &error);
    if (!ok)
        Error = error.message();
    return ok;
}

// Call after a successful Save. On failure the window stays open, and the text in Error is the one
// from the commit.
bool TEditUzytkownikLogic::Commit(QString& Error)
{
    if (CommitEditorTransaction(m_tx, Error))
        return true;
    if (m_isNew && m_tx.isOpen()) {
        try {
            // Save updates the account and needs one matching row, so a new user must exist again
            // under the same id before a retry. The login is a placeholder and the account
            // inactive until Save fills in the real values.
            Query back(m_tx, QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (:ID, 'Nowy', false)"));
            back.setParams({m_userId});
            back.exec();
        } catch (const DbError&) {
            // The session is gone: the window can only be cancelled now.
        }
    }
    return false;
}

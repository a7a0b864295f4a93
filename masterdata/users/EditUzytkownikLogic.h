#pragma once

// What the user editor reads and writes, without its widgets. The editor
// works on a transaction of its own: group, right and warehouse links, the
// account row, its warehouse-limit flag and the mail account are stored
// together when it commits, and Cancel leaves none of them. Customers
// assigned to an existing user are committed at once on the main
// connection; for a new user, whose row exists only inside the editor's
// transaction, everything runs on that transaction.

#include "masterdata/users/RightsLinks.h"

#include <QString>
#include <QStringList>

#include <optional>

// The editor's pages, in order.
enum class TUzytkownikPage { Dane = 0, Grupy, Uprawnienia, Magazyny, Kontrahenci, Poczta };

// The fields a refusal puts the cursor into.
enum class TUzytkownikField {
    None,
    Login,
    Haslo,
    Potwierdzenie,
    Nazwisko,
    Serwer,
    Port,
    UzytkownikPoczty,
    HasloPoczty,
    Email,
    FolderWyslanych,
    FolderNiewyslanych,
};

// The " Dane " page.
struct TUzytkownikKonto {
    QString Login, Haslo, Potwierdzenie, Nazwisko, Imie, Uwagi;
    bool Aktywny = true;
};

// The user's row of table SMTP as the mail page edits it.
struct TSmtpKonto {
    int Id = 0;
    int Method = 0;  // 0 SMTP, 1 the desktop's mail program
    QString Server, Port, UserName, Email, SentFolder, UnsentFolder;
    QString Password;  // typed; empty keeps the stored one
    bool HasStoredPassword = false;
    int Authenticate = 1;  // 0 anonymous, 1 basic
    bool DeliveryReceipts = false, ReadReceipts = false, Bcc = false;
};

struct TUzytkownikRefusal {
    QString Text;
    TUzytkownikPage Page = TUzytkownikPage::Dane;
    TUzytkownikField Field = TUzytkownikField::None;
};

class TEditUzytkownikLogic {
public:
    // Transaction: the editor's own, with its transaction started. Main:
    // the program's connection; for a new user the transaction is used
    // instead, since no other session can see the new row.
    TEditUzytkownikLogic(kel::db::Connection& Transaction, kel::db::Connection& Main, int UserId, bool IsNew);

    int UserId() const { return m_userId; }
    bool IsNew() const { return m_isNew; }
    kel::db::Connection& Transaction() const { return m_tx; }
    // Where customer assignments run and the mail account is read.
    kel::db::Connection& Main() const { return m_main; }

    // Group, right and warehouse links, on the transaction.
    TRightsLinks& Links() { return m_links; }
    // Customer assignments, on Main.
    TRightsLinks& CustomerLinks() { return m_customerLinks; }

    // UZYTKOWNIK.B_MAGAZYN_PRAWA; a missing row or value reads as false.
    bool ReadWarehouseFlag();
    // IMIENAZWISKO of V_UZYTKOWNIK.
    QString DisplayName();
    TSmtpKonto LoadSmtp();

    // Step 1 of OK, for a changed mail account.
    static std::optional<TUzytkownikRefusal> CheckSmtp(const TSmtpKonto& Mail);
    // Steps 3 to 7: login, surname, a login no other account has in any
    // letter case, the password of a new user and its confirmation. The
    // login is reserved for this transaction while it is checked, so two
    // administrators saving the same login at once cannot both succeed.
    std::optional<TUzytkownikRefusal> CheckAccount(const TUzytkownikKonto& Account);

    // Writes the account row (a typed password in its one-way form), the
    // warehouse-limit flag and, when given, the mail row, on the
    // transaction and together: on failure none of them is kept and the
    // links stay as they were.
    bool Save(const TUzytkownikKonto& Account, bool WarehouseFlag, const TSmtpKonto* Mail, QString& Error);
    // Commits the transaction. On failure nothing is stored; a new user's
    // row is put back in a new transaction so that the window can be
    // saved again.
    bool Commit(QString& Error);

    // The toggles refused since the window opened, as the grids name them.
    QStringList& FailedToggles() { return m_failed; }

private:
    kel::db::Connection& m_tx;
    kel::db::Connection& m_main;
    int m_userId;
    bool m_isNew;
    TRightsLinks m_links;
    TRightsLinks m_customerLinks;
    QStringList m_failed;
};

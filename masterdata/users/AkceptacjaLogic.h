#pragma once

// What the acceptance dialog decides: which accounts may accept, whether
// the chosen one typed his own password, and whether he holds the right.
// A wrong password makes the next check of that account wait, the wait
// doubling with every further wrong password, so that a password cannot be
// guessed by trying at the dialog.

#include "core/Rights.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>

#include <functional>

struct TAkceptacjaUser {
    int Id = 0;
    QString Name;  // first name, a blank, surname
};

enum class TAkceptacjaVerdict {
    Accepted,       // the password matches and the user holds the right
    WrongPassword,  // unknown or inactive account, or another password
    NoRight,        // the password matches; the rights engine has refused
    MustWait,       // too soon after a wrong password: nothing was checked
};

class TAkceptacjaLogic {
public:
    // Milliseconds of a steady clock; tests put their own.
    using TClock = std::function<qint64()>;

    explicit TAkceptacjaLogic(kel::db::Connection& Connection);

    // The accounts that may accept: active ones, by first name then surname.
    QList<TAkceptacjaUser> Users();

    // Checks the typed password of UserId as the login does and then asks
    // the rights engine for Right, its refusal shown when ShowRefusal.
    // WaitSeconds gets the seconds still to wait (MustWait) or the wait a
    // wrong password has started.
    TAkceptacjaVerdict Check(int UserId, const QString& Password, ::Right Right, bool ShowRefusal,
                             int* WaitSeconds = nullptr);

    // The wait after the n-th wrong password in a row: 1, 2, 4, ... up to 30 s.
    static int WaitAfterFailures(int Failures);

    static void SetClock(TClock Clock);
    // Forgets every account's wrong passwords (tests).
    static void ResetWaits();

private:
    kel::db::Connection& m_c;
};

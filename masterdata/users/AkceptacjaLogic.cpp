/*
 * Checks an accepting user's password and right, slowing down repeated wrong guesses. Check first
 * consults the failure record of the account, then the stored password, and asks for the right
 * only once the password matches. The records and the clock are static, so all instances share
 * them and a new dialog meets the waits left by an earlier one.
 */
#include "masterdata/users/AkceptacjaLogic.h"

#include "core/MirtPassword.h"
#include "core/MirtRights.h"
#include "platform/db/Query.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>

using kel::db::Connection;
using kel::db::Query;

namespace {

constexpr int kMaxWaitSeconds = 30;

qint64 steadyNow()
{
    // Started on the first call; it counts elapsed milliseconds, so only differences between
    // readings matter.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

TAkceptacjaLogic::TClock& checkClock()
{
    static TAkceptacjaLogic::TClock c = steadyNow;
    return c;
}

// Wrong passwords per account, kept for the program's run: closing and
// opening the dialog again does not shorten the wait.
struct TFailures {
    int Count = 0;
    qint64 NextCheck = 0;
};
QHash<int, TFailures>& failures()
{
    static QHash<int, TFailures> f;
    return f;
}

} // namespace

TAkceptacjaLogic::TAkceptacjaLogic(Connection& Connection)
    : m_c(Connection)
{
}

QList<TAkceptacjaUser> TAkceptacjaLogic::Users()
{
    // A deactivated account cannot log in, and so cannot accept either.
    // An account without names (the built-in administrator) shows its login.
    Query q(m_c, QStringLiteral("SELECT ID, %1 AS NAZWA FROM UZYTKOWNIK WHERE B_AKTYWNY = true "
                                "ORDER BY IMIE, NAZWISKO, ID")
                     .arg(UserDisplayNameSql));
    q.open();
    QList<TAkceptacjaUser> users;
    for (q.first(); !q.eof(); q.next())
        users.append({q[QStringLiteral("ID")].asInteger(), q[QStringLiteral("NAZWA")].asString()});
    return users;
}

int TAkceptacjaLogic::WaitAfterFailures(int Failures)
{
    if (Failures <= 0)
        return 0;
    if (Failures > 6)
        return kMaxWaitSeconds;
    // The wait doubles per failure up to the cap: 1, 2, 4, 8, 16, then 32 cut to 30 seconds.
    // Larger counts returned above, which keeps the shift small.
    return std::min(kMaxWaitSeconds, 1 << (Failures - 1));
}

TAkceptacjaVerdict TAkceptacjaLogic::Check(int UserId, const QString& Password, ::Right Right, bool ShowRefusal,
                                           int* WaitSeconds)
{
    const qint64 now = checkClock()();
    TFailures& f = failures()[UserId];
    // A try during the wait neither reads the password nor raises the count, so it does not
    // lengthen the wait.
    if (now < f.NextCheck) {
        // Rounded up to whole seconds, so 1500 ms left reports 2 and 1 ms reports 1, never 0.
        if (WaitSeconds)
            *WaitSeconds = int((f.NextCheck - now + 999) / 1000);
        return TAkceptacjaVerdict::MustWait;
    }
    Query q(m_c, QStringLiteral("SELECT HASLO_128 FROM UZYTKOWNIK WHERE ID = :ID AND B_AKTYWNY = true"));
    q.setParams({UserId});
    q.open();
    // An unknown or deactivated account gives no row and counts as a wrong password.
    if (q.isEmpty() || !VerifyUserPassword(q.field(0).asString(), Password)) {
        ++f.Count;
        const int wait = WaitAfterFailures(f.Count);
        f.NextCheck = now + qint64(wait) * 1000;
        if (WaitSeconds)
            *WaitSeconds = wait;
        return TAkceptacjaVerdict::WrongPassword;
    }
    // The right password clears the record even if the right is then missing. The reference f is
    // invalid from here on.
    failures().remove(UserId);
    return HasRight(UserId, Right, ShowRefusal) ? TAkceptacjaVerdict::Accepted : TAkceptacjaVerdict::NoRight;
}

void TAkceptacjaLogic::SetClock(TClock Clock)
{
    // An empty Clock restores the real one.
    checkClock() = Clock ? std::move(Clock) : TClock(steadyNow);
}

void TAkceptacjaLogic::ResetWaits()
{
    failures().clear();
}

#pragma once

// The user a list test signs in as: made once, given exactly the rights a
// case names (the program reads its rights again), and left without them.
// Header only: binaries that use it link the core routines themselves.

#include "core/MirtRights.h"
#include "tests/support/SqlHelpers.h"

#include <QList>
#include <QString>

namespace kel::test {

inline void ensureUser(db::Connection& C, int Id, const QString& Login, const QString& FirstName,
                       const QString& LastName)
{
    exec(C,
         QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY, IMIE, NAZWISKO) "
                        "VALUES (:U, :L, true, :I, :N) ON CONFLICT (ID) DO NOTHING"),
         QVariantList{Id, Login, FirstName, LastName});
}

// An empty list takes every right away.
inline void setUserRights(db::Connection& C, int User, const QList<int>& Rights)
{
    exec(C, QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U"), QVariantList{User});
    for (int r : Rights)
        exec(C, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"),
             QVariantList{User, r});
    LoadPrawa();
    LoadPrawaUzytkownika();
}

} // namespace kel::test

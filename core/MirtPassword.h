#pragma once

#include <QString>

// Stored user passwords (UZYTKOWNIK.HASLO_128). The system writes every
// password it sets in a salted one-way form (libsodium's Argon2id string,
// "$argon2id$..."); older data holds the reversible 128-letter form, which
// is still accepted and replaced by the one-way form after a successful
// login.

// The one-way form of a password; throws std::runtime_error when the
// hashing library fails (out of memory).
QString HashUserPassword(const QString& password);
// Exactly 128 upper-case letters A to Z: the legacy reversible form.
bool IsLegacyScrambledPassword(const QString& stored);
// Whether the typed password matches the stored form. An empty stored
// value never matches: an account without a password cannot log in.
bool VerifyUserPassword(const QString& stored, const QString& typed);
// True when the stored form should be replaced by a fresh one-way form.
bool PasswordNeedsRehash(const QString& stored);

// SQL of a user's shown name (first name and surname, or the login when
// both are empty), over the columns of UZYTKOWNIK.
inline const QString UserDisplayNameSql = QStringLiteral(
    "CAST(COALESCE(NULLIF(TRIM(COALESCE(IMIE, '') || ' ' || COALESCE(NAZWISKO, '')), ''), LOGIN) AS varchar(250))");

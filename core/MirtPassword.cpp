/*
 * Hashes user passwords with libsodium and checks typed ones against either stored form.
 * Verification tells the forms apart by shape: 128 letters A to Z are unscrambled and compared, a
 * "$argon2" prefix goes to libsodium, and anything else fails. PasswordNeedsRehash uses the same
 * tests to tell callers when to store a new hash.
 */
#include "MirtPassword.h"

#include "VornAdminCode.h"

#include <sodium.h>

#include <stdexcept>

namespace {
void ensureSodium()
{
    // The static runs sodium_init once; it returns 1 when the library was already initialised,
    // hence the test for >= 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium cannot start");
}
} // namespace

QString HashUserPassword(const QString& password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // A random salt goes into the string, so hashing one password twice gives different results
    // that cannot be compared directly.
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("password hashing failed");
    return QString::fromLatin1(out);
}

bool IsLegacyScrambledPassword(const QString& stored)
{
    if (stored.size() != 128)
        return false;
    for (QChar c : stored)
        if (c < u'A' || c > u'Z')
            return false;
    return true;
}

bool VerifyUserPassword(const QString& stored, const QString& typed)
{
    if (stored.isEmpty())
        return false;
    if (IsLegacyScrambledPassword(stored)) {
        const QString clear = UnscrambleShort(stored);
        // A legacy value that reads back as nothing is no password at all.
        return !clear.isEmpty() && clear == typed;
    }
    if (!stored.startsWith(QLatin1String("$argon2")))
        return false;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
        == 0;
}

bool PasswordNeedsRehash(const QString& stored)
{
    if (IsLegacyScrambledPassword(stored) || !stored.startsWith(QLatin1String("$argon2")))
        return true;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    // A string libsodium cannot parse gives -1, which also counts as needing a rehash.
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0;
}

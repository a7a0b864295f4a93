#pragma once

// Reversible password forms for passwords that must be handed on to a peer
// (connection profiles, mail and proxy accounts, backup trailers) and for
// reading older user passwords. Neither form is encryption: anyone who knows
// the method can reverse it.
//
// The 128-letter form encodes a 64-byte block, two letters A..Z per byte;
// the password is at most 30 characters, one code page 1250 byte each. The
// hexadecimal form XORs each byte with a fixed 9-digit key.

#include <QByteArray>
#include <QString>

#include <functional>

// 128-letter form of Text; the empty text when Text is longer than 30
// characters or holds a character code page 1250 cannot represent.
QString ScrambleShort(const QString& Text);
// The password held by a 128-letter form; the empty text when Stored is not
// exactly 128 characters long or its block does not lay out a password.
QString UnscrambleShort(const QString& Stored);

// The same on the raw code page 1250 bytes of the password.
QString ScrambleShortBytes(const QByteArray& password);
QByteArray UnscrambleShortBytes(const QString& Stored);

// True when Text can be kept in the 128-letter form (at most 30 characters,
// all of code page 1250). Input fields use it to refuse a password at once
// instead of storing the empty text.
bool CanScramblePassword(const QString& Text);

// The byte with its bit order mirrored (bit 0 becomes bit 7).
quint8 ReverseBits(quint8 value);

// A random byte from the program's generator (or the source a test installed).
quint8 RandomByte();

// Random values of the scrambler come from RandomByte in a fixed order, so a
// known byte source gives a known form:
//   block byte 1; r (byte mod 8) of the length byte; block byte 3;
//   q (byte mod 4) and b (byte mod (55 - L)) of the position byte;
//   the two filler bytes among positions 4..6, then positions 7..P-3;
//   the salts S1, S2; the filler bytes after the payload;
//   then, while writing letters, one byte per nibble 0..9 whose lowest bit
//   picks 'A'+n (0) or 'A'+n+16 (1).
using RandomByteSource = std::function<quint8()>;
// Installs the source behind RandomByte; an empty function restores the
// program's generator. Returns the source that was installed before.
RandomByteSource SetRandomByteSource(RandomByteSource source);

// 128 letters for a block of exactly 64 bytes (low nibble first); the empty
// text for any other length.
QString LettersFromBytes(const QByteArray& block);
// 64 bytes for exactly 128 letters; empty for any other length.
QByteArray BytesFromLetters(const QString& letters);

// Two upper-case hexadecimal digits per character; the empty text when Text
// holds a character code page 1250 cannot represent.
QString EncodeHexPassword(const QString& Text);
// The text of a hexadecimal form; the empty text when the form has an odd
// number of digits or a character that is not a hexadecimal digit.
QString DecodeHexPassword(const QString& Hex);

/*
 * Turns a short password into one of two reversible text forms and back. For the 128-letter form,
 * the text becomes code page 1250 bytes, which are placed among random filler in a 64-byte block
 * and then written as letters. Reading runs the same steps backwards and must find the length
 * first, then the payload position, then the salts. The hexadecimal form is a separate path that
 * draws no random values. The installed byte source is the state shared between calls, and the
 * order of draws from it decides the letters written.
 */
#include "core/VornAdminCode.h"

#include "core/VornAdminCodeKeys.h"
#include "platform/base/CodePage.h"

#include <QRandomGenerator>

#include <optional>
#include <utility>

using namespace kel::admincode;

namespace {

constexpr int BlockSize = 64;
constexpr int LetterCount = 2 * BlockSize;
constexpr int MaxPasswordLength = 30;
constexpr int PayloadBase = 9;

RandomByteSource& installedSource()
{
    static RandomByteSource source;
    return source;
}

// Passwords are kept as one code page 1250 byte per character; a character
// outside the code page has no byte and cannot be kept.
using kel::FromCp1250;
using kel::ToCp1250;

// Block positions are 1-based as in the layout.
struct Block {
    QByteArray bytes = QByteArray(BlockSize, '\0');
    void set(int position, quint8 value) { bytes[position - 1] = static_cast<char>(value); }
    quint8 at(int position) const { return static_cast<quint8>(bytes[position - 1]); }
};

// Needs at most 30 bytes, which ScrambleShortBytes checks first: the length must fit the low five
// bits of byte 2 and leave room for the payload.
QByteArray scrambleBlock(const QByteArray& password)
{
    const int length = static_cast<int>(password.size());
    Block block;

    block.set(1, RandomByte());
    // r fills the three bits above the length and is masked off on reading: length 5 with r = 3
    // stores 101, and 101 & 31 gives 5 back.
    const int r = RandomByte() % 8;
    block.set(2, ReverseBits(static_cast<quint8>(length + 32 * r)) ^ K1);
    block.set(3, RandomByte());

    const int q = RandomByte() % 4;
    // The payload starts between 9 and 63 - length, so it ends at 62 at the latest and its start
    // fits in six bits. With the least start, 9, the salts take positions 7 and 8, just behind the
    // header.
    const int b = RandomByte() % (55 - length);
    const int payload = PayloadBase + b;
    const quint8 positionByte = ReverseBits(static_cast<quint8>(payload + 64 * q)) ^ K2;
    // The reader knows the length from byte 2, so its parity tells where the position byte lies.
    if (length % 2 == 1) {
        block.set(4, RandomByte());
        block.set(5, RandomByte());
        block.set(6, positionByte);
    } else {
        block.set(4, positionByte);
        block.set(5, RandomByte());
        block.set(6, RandomByte());
    }
    for (int pos = 7; pos <= payload - 3; ++pos)
        block.set(pos, RandomByte());

    const quint8 s1 = RandomByte();
    const quint8 s2 = RandomByte();
    block.set(payload - 2, s1);
    block.set(payload - 1, s2);

    // Sums wrap modulo 256 and the reader's subtraction wraps back: c = 65, s1 = 200, i = 1 gives
    // 268, kept as 12, and 12 - 200 - 3 is again 65 modulo 256.
    for (int i = 1; i <= length; ++i) {
        const quint8 c = static_cast<quint8>(password[i - 1]);
        quint8 v;
        if (i % 2 == 1)
            v = static_cast<quint8>(static_cast<quint8>(c + s1 + 3 * i) ^ K1);
        else
            v = static_cast<quint8>(static_cast<quint8>(c + s2 - 3 * i) ^ K3);
        block.set(payload + i - 1, ReverseBits(v));
    }
    for (int pos = payload + length; pos <= BlockSize; ++pos)
        block.set(pos, RandomByte());
    return block.bytes;
}

// Needs exactly 64 bytes, since header positions are read before anything is checked.
QByteArray unscrambleBlock(const QByteArray& bytes)
{
    Block block{bytes};
    const int length = ReverseBits(block.at(2) ^ K1) & 31;
    const quint8 positionByte = length % 2 == 1 ? block.at(6) : block.at(4);
    const int payload = ReverseBits(positionByte ^ K2) & 63;
    // A text that did not come from the scrambler may point the salts or the
    // payload outside the block; it holds no password then.
    if (length == 0 || payload < 3 || payload + length - 1 > BlockSize)
        return {};

    const quint8 s1 = block.at(payload - 2);
    const quint8 s2 = block.at(payload - 1);
    QByteArray password;
    password.reserve(length);
    for (int i = 1; i <= length; ++i) {
        const quint8 v = ReverseBits(block.at(payload + i - 1));
        quint8 c;
        if (i % 2 == 1)
            c = static_cast<quint8>((v ^ K1) - s1 - 3 * i);
        else
            c = static_cast<quint8>((v ^ K3) + 3 * i - s2);
        password.append(static_cast<char>(c));
    }
    return password;
}

int hexDigit(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

// Applying it twice gives the byte back, so writer and reader share it: 6 becomes 96 and 96
// becomes 6.
quint8 ReverseBits(quint8 value)
{
    quint8 result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        result = static_cast<quint8>(result << 1 | (value & 1));
        value >>= 1;
    }
    return result;
}

quint8 RandomByte()
{
    const RandomByteSource& source = installedSource();
    if (source)
        return source();
    return static_cast<quint8>(QRandomGenerator::global()->bounded(256));
}

RandomByteSource SetRandomByteSource(RandomByteSource source)
{
    return std::exchange(installedSource(), std::move(source));
}

QString LettersFromBytes(const QByteArray& block)
{
    if (block.size() != BlockSize)
        return {};
    QString letters;
    letters.reserve(LetterCount);
    auto letter = [](int nibble) {
        // Digits 0..9 may be written with either of two letters so that the
        // same byte does not always look the same; 10..15 have one letter.
        int offset = 0;
        // Nibble 3 becomes D or T. Nibbles 10 to 15 draw no random byte, so the number of draws
        // depends on the block.
        if (nibble <= 9 && (RandomByte() & 1))
            offset = 16;
        return QChar(u'A' + nibble + offset);
    };
    for (char byte : block) {
        const quint8 b = static_cast<quint8>(byte);
        letters.append(letter(b & 0x0F));
        letters.append(letter(b >> 4));
    }
    return letters;
}

QByteArray BytesFromLetters(const QString& letters)
{
    if (letters.size() != LetterCount)
        return {};
    QByteArray block;
    block.reserve(BlockSize);
    for (int i = 0; i < LetterCount; i += 2) {
        // The two letters of a digit are 16 apart, so the mask folds them together: D gives 3, and
        // T gives 19 & 15 = 3.
        const int low = (letters.at(i).unicode() - u'A') & 0x0F;
        const int high = (letters.at(i + 1).unicode() - u'A') & 0x0F;
        block.append(static_cast<char>(high << 4 | low));
    }
    return block;
}

QString ScrambleShortBytes(const QByteArray& password)
{
    if (password.size() > MaxPasswordLength)
        return {};
    return LettersFromBytes(scrambleBlock(password));
}

// An empty result stands both for a stored empty password and for a text that holds none; the
// caller cannot tell them apart.
QByteArray UnscrambleShortBytes(const QString& Stored)
{
    if (Stored.size() != LetterCount)
        return {};
    return unscrambleBlock(BytesFromLetters(Stored));
}

bool CanScramblePassword(const QString& Text)
{
    const auto bytes = ToCp1250(Text);
    return bytes && bytes->size() <= MaxPasswordLength;
}

QString ScrambleShort(const QString& Text)
{
    const auto bytes = ToCp1250(Text);
    if (!bytes)
        return {};
    return ScrambleShortBytes(*bytes);
}

QString UnscrambleShort(const QString& Stored)
{
    return FromCp1250(UnscrambleShortBytes(Stored));
}

QString EncodeHexPassword(const QString& Text)
{
    const auto bytes = ToCp1250(Text);
    if (!bytes)
        return {};
    QByteArray mixed(*bytes);
    // The key repeats every nine bytes, so the tenth byte meets the first key digit again.
    for (qsizetype i = 0; i < mixed.size(); ++i)
        mixed[i] = static_cast<char>(mixed[i] ^ HexKey[i % HexKeyLength]);
    return QString::fromLatin1(mixed.toHex().toUpper());
}

QString DecodeHexPassword(const QString& Hex)
{
    if (Hex.size() % 2 != 0)
        return {};
    QByteArray bytes;
    bytes.reserve(Hex.size() / 2);
    for (qsizetype i = 0; i < Hex.size(); i += 2) {
        const int high = hexDigit(Hex.at(i));
        const int low = hexDigit(Hex.at(i + 1));
        if (high < 0 || low < 0)
            return {};
        const qsizetype index = i / 2;
        bytes.append(static_cast<char>((high << 4 | low) ^ HexKey[index % HexKeyLength]));
    }
    return FromCp1250(bytes);
}

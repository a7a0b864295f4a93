#include "tests/support/QtPrinters.h"
#include "core/VornAdminCode.h"
#include "core/VornAdminCodeKeys.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

using namespace kel::admincode;

namespace {

// Puts a known byte source behind RandomByte for the life of the object.
class ByteSourceGuard {
public:
    explicit ByteSourceGuard(RandomByteSource source) : m_previous(SetRandomByteSource(std::move(source))) {}
    ~ByteSourceGuard() { SetRandomByteSource(std::move(m_previous)); }

private:
    RandomByteSource m_previous;
};

RandomByteSource zeroSource()
{
    return [] { return quint8(0); };
}

// 0, 1, 2, ... 255, 0, ...
RandomByteSource countingSource()
{
    auto next = std::make_shared<int>(0);
    return [next] { return quint8((*next)++ & 0xFF); };
}

QString repeated(const char* pair, int times)
{
    return QString::fromLatin1(pair).repeated(times);
}

QString randomPassword(int length)
{
    // Letters, digits, punctuation and the Polish letters of code page 1250.
    static const QString alphabet = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !@#$%^&*()_+-=[]{};':\",./<>?\\|`~"
        "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ€„”§°");
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size()))));
    return text;
}

} // namespace

// Expected forms worked out by hand from the block layout. With the zero
// source every random value is 0: r = q = b = 0, so P = 9, the salts are 0
// and every digit nibble takes its plain letter.
//   length byte ReverseBits(L) ^ K1, position byte ReverseBits(9) ^ K2 = 0x56
//   (letters "GF"), at 4 for even L and at 6 for odd L.
//   "" : byte 2 = 0x00 ^ 0x5B = 0x5B -> "LF"
//   "A": byte 2 = 0x80 ^ 0x5B = 0xDB -> "LN"; byte 9 =
//        ReverseBits((0x41 + 0 + 3) ^ K1) = ReverseBits(0x1F) = 0xF8 -> "IP"
// The counting source draws 0, 1, 2, ... in the documented order.
struct GoldenCase {
    const char* name;
    QString password;
    RandomByteSource (*source)();
    QString expected;
};

class ScrambleGolden : public ::testing::TestWithParam<int> {};

static const std::vector<GoldenCase>& goldenCases()
{
    static const std::vector<GoldenCase> cases{
        {"empty, zero source", QString(), zeroSource, QStringLiteral("AALFAAGF") + repeated("AA", 60)},
        {"one letter, zero source", QStringLiteral("A"), zeroSource,
         QStringLiteral("AALNAAAAAAGFAAAAIP") + repeated("AA", 55)},
        {"empty, counting source", QString(), countingSource,
         QStringLiteral("QAPVCQFXFQGQHQIQJQKALQMANQOAPQARBRCRDRERFRGRHRIRJRKBLRMBNROBPRASBSCSDSESFSGSHSISJSKCLSMCNS"
                        "OCPSATBTCTDTETFTGTHTITJTKDLTMDNTODPTAU")},
        {"one letter, counting source", QStringLiteral("A"), countingSource,
         QStringLiteral("AQPNCQFQGQFXHQIQJQKALQMAYCNQOAPQARBRCRDRERFRGRHRIRJRKBLRMBNROBPRASBSCSDSESFSGSHSISJSKCLSMCNS"
                        "OCPSATBTCTDTETFTGTHTITJTKDLTMDNTODPT")},
        {"29 characters", QStringLiteral("abcdefghijklmnopqrstuvwxyz012"), countingSource,
         QStringLiteral("AQHOSAVAWAVHXAYAZAKQLAMQMCSKETCZESCLLTOILSOKDTOJTCOLPTGYPCWKHTGZHSGLZDYIZCYKLODSDPNQOAPQARBRCR"
                        "DRERFRGRHRIRJRKBLRMBNROBPRASBSCSDS")},
        {"30 characters", QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$"), countingSource,
         QStringLiteral("QAXCSAVHVAWAXAYAZAKQLAMQISGKQDWJQCWLMDYIMSIKUDYJUCYLLDQILSAKTDQJTCQLPDMYPCMKUGLKLXPNNAOQPAQBRB"
                        "SBTBUBVBWBXBYBZBKRLBMRNBORPBQCRCSC")},
        {"Polish letters", QStringLiteral("Zażółć gęślą jaźń"), countingSource,
         QStringLiteral("AQHNSAVAWAVHXAYAZAKQLAMQMMCVBRLHZGTLINOWCNVODMRDQJWITEKWOCNQOAPQARBRCRDRERFRGRHRIRJRKBLRMBNROB"
                        "PRASBSCSDSESFSGSHSISJSKCLSMCNSOCPS")},
    };
    return cases;
}

TEST_P(ScrambleGolden, WritesTheExpectedFormAndReadsItBack)
{
    const GoldenCase& c = goldenCases().at(GetParam());
    SCOPED_TRACE(c.name);
    {
        ByteSourceGuard guard(c.source());
        EXPECT_EQ(ScrambleShort(c.password), c.expected);
    }
    EXPECT_EQ(UnscrambleShort(c.expected), c.password);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrambleGolden, ::testing::Range(0, int(goldenCases().size())));

TEST(ScrambleShort, OverLongPasswordGivesEmptyText)
{
    EXPECT_EQ(ScrambleShort(QString(31, u'x')), QString());
    EXPECT_EQ(ScrambleShort(QString(30, u'ż')).size(), 128);
    EXPECT_EQ(ScrambleShort(QString(31, u'ż')), QString());
    EXPECT_FALSE(CanScramblePassword(QString(31, u'x')));
    EXPECT_TRUE(CanScramblePassword(QString(30, u'x')));
}

TEST(ScrambleShort, CharacterOutsideTheCodePageIsRefusedNotAltered)
{
    // Storing "?" in place of the character would keep a password that no
    // longer matches what the user typed.
    for (const QString& text : {QStringLiteral("ab中"), QStringLiteral("😀"), QStringLiteral("ё")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(CanScramblePassword(text));
        EXPECT_EQ(ScrambleShort(text), QString());
        EXPECT_EQ(EncodeHexPassword(text), QString());
    }
}

TEST(ScrambleShort, RoundTripsWithTheProgramGenerator)
{
    for (int length = 0; length <= 30; ++length) {
        for (int round = 0; round < 20; ++round) {
            const QString password = randomPassword(length);
            const QString stored = ScrambleShort(password);
            ASSERT_EQ(stored.size(), 128) << password.toStdString();
            ASSERT_EQ(UnscrambleShort(stored), password) << password.toStdString();
        }
    }
}

TEST(ScrambleShort, SamePasswordGivesDifferentFormsThatReadBackAlike)
{
    QSet<QString> forms;
    for (int i = 0; i < 10; ++i) {
        const QString stored = ScrambleShort(QStringLiteral("tajne"));
        EXPECT_EQ(UnscrambleShort(stored), QStringLiteral("tajne"));
        forms.insert(stored);
    }
    EXPECT_EQ(forms.size(), 10);
}

TEST(ScrambleShort, OutputLettersFollowTheLetterRules)
{
    for (int i = 0; i < 500; ++i) {
        const QString stored = ScrambleShort(randomPassword(i % 31));
        ASSERT_EQ(stored.size(), 128);
        for (QChar ch : stored) {
            ASSERT_GE(ch, u'A');
            ASSERT_LE(ch, u'Z');
            // Q..Z stand only for the nibbles 0..9.
            if (ch >= u'Q') {
                ASSERT_LE(ch.unicode() - u'Q', 9);
            }
        }
    }
}

TEST(UnscrambleShort, WrongLengthGivesEmptyText)
{
    const QString stored = ScrambleShort(QStringLiteral("hasło"));
    ASSERT_EQ(UnscrambleShort(stored), QStringLiteral("hasło"));
    EXPECT_EQ(UnscrambleShort(stored.left(127)), QString());
    EXPECT_EQ(UnscrambleShort(stored + u'A'), QString());
    EXPECT_EQ(UnscrambleShort(QString()), QString());
}

TEST(UnscrambleShort, BlockPointingOutsideItselfHoldsNoPassword)
{
    // Texts that never came from the scrambler: the length and position
    // bytes put the salts or the payload past either end of the block.
    struct Case {
        const char* name;
        int length;
        int payload;
    };
    const Case cases[] = {
        {"payload runs past the end", 31, 63},
        {"payload runs past the end, even length", 30, 40},
        {"salts before the start", 2, 1},
        {"salts at position 0", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray block(64, '\x11');
        block[1] = char(ReverseBits(quint8(c.length)) ^ K1);
        block[c.length % 2 == 1 ? 5 : 3] = char(ReverseBits(quint8(c.payload)) ^ K2);
        const QString stored = LettersFromBytes(block);
        ASSERT_EQ(stored.size(), 128);
        EXPECT_EQ(UnscrambleShort(stored), QString());
    }
}

TEST(UnscrambleShort, AnyLettersReadWithoutFault)
{
    // No check sum: a foreign text reads back as some short text or none.
    for (const QString& text : {QString(128, u'A'), QString(128, u'Z'), QString(128, u'z'), QString(128, u'0')})
        EXPECT_LE(UnscrambleShort(text).size(), 31);
    for (int i = 0; i < 2000; ++i) {
        QString text;
        for (int k = 0; k < 128; ++k)
            text.append(QChar(u'A' + QRandomGenerator::global()->bounded(26)));
        ASSERT_LE(UnscrambleShort(text).size(), 31);
    }
}

TEST(ReverseBits, MirrorsTheBits)
{
    const std::pair<quint8, quint8> cases[] = {
        {0x00, 0x00}, {0x01, 0x80}, {0x80, 0x01}, {0x0F, 0xF0}, {0x12, 0x48}, {0x09, 0x90}, {0xFF, 0xFF}, {0xA5, 0xA5},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(ReverseBits(in), out) << int(in);
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(ReverseBits(ReverseBits(quint8(v))), v);
}

TEST(Letters, EveryByteSurvivesBothLetterChoices)
{
    QByteArray low, high;
    for (int v = 0; v < 64; ++v) {
        low.append(char(v));
        high.append(char(v + 192));
    }
    QByteArray middle;
    for (int v = 64; v < 192; v += 2)
        middle.append(char(v));
    for (quint8 pick : {quint8(0), quint8(1)}) {
        ByteSourceGuard guard([pick] { return pick; });
        for (const QByteArray& block : {low, middle, high}) {
            const QString letters = LettersFromBytes(block);
            ASSERT_EQ(letters.size(), 128);
            EXPECT_EQ(BytesFromLetters(letters), block);
            for (qsizetype i = 0; i < letters.size(); ++i) {
                const quint8 byte = quint8(block.at(i / 2));
                const int nibble = i % 2 == 0 ? (byte & 0x0F) : (byte >> 4);
                // Low nibble first; a digit nibble takes the second letter
                // only when the source asks for it.
                const QChar expected = nibble <= 9 && pick ? QChar(u'Q' + nibble) : QChar(u'A' + nibble);
                ASSERT_EQ(letters.at(i), expected) << i;
            }
        }
    }
}

TEST(Letters, WrongLengthsGiveEmptyResults)
{
    EXPECT_EQ(LettersFromBytes(QByteArray(63, 'a')), QString());
    EXPECT_EQ(LettersFromBytes(QByteArray(65, 'a')), QString());
    EXPECT_EQ(LettersFromBytes(QByteArray()), QString());
    EXPECT_EQ(BytesFromLetters(QString(127, u'A')), QByteArray());
    EXPECT_EQ(BytesFromLetters(QString(129, u'A')), QByteArray());
}

TEST(HexPassword, EncodesAndDecodes)
{
    struct Case {
        QString text;
        QString hex;
    };
    // Each byte XORed with the key digit at its position modulo 9:
    // 'a' 0x61 ^ '4' 0x34 = 0x55, 'b' 0x62 ^ '7' 0x37 = 0x55, 'c' 0x63 ^ '2' 0x32 = 0x51.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("abc"), QStringLiteral("555551")},
        {QStringLiteral("Zażółć ĄĘ"), QStringLiteral("6E568DCA82D31896FC")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeHexPassword(c.text), c.hex);
        EXPECT_EQ(DecodeHexPassword(c.hex), c.text);
    }
    EXPECT_EQ(DecodeHexPassword(QStringLiteral("6e568dca82d31896fc")), QStringLiteral("Zażółć ĄĘ"));
}

TEST(HexPassword, KeyRepeatsEveryNineCharacters)
{
    const QString text = QStringLiteral("aaaaaaaaaaaaaaaaaaaa");
    const QString hex = EncodeHexPassword(text);
    ASSERT_EQ(hex.size(), 40);
    EXPECT_EQ(hex.mid(0, 2), hex.mid(18, 2));
    EXPECT_NE(hex.mid(0, 2), hex.mid(2, 2));
    EXPECT_EQ(DecodeHexPassword(hex), text);
    for (int i = 0; i < 200; ++i) {
        const QString password = randomPassword(i % 40);
        ASSERT_EQ(DecodeHexPassword(EncodeHexPassword(password)), password);
    }
}

TEST(HexPassword, MalformedFormGivesEmptyText)
{
    EXPECT_EQ(DecodeHexPassword(QStringLiteral("55555")), QString());
    EXPECT_EQ(DecodeHexPassword(QStringLiteral("55G551")), QString());
    EXPECT_EQ(DecodeHexPassword(QStringLiteral("55 551")), QString());
}

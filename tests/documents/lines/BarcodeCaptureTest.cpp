// The reader's keys turned into codes on a clock the test moves, and the
// quantity a code adds.
#include "documents/lines/BarcodeScanner.h"

#include <gtest/gtest.h>

#include <QStringList>

using kel::Decimal;
using kel::lines::ScannedQuantity;
using kel::lines::TBarcodeCapture;

namespace {

// Puts a TBarcodeCapture on a hand-moved clock: type and enter feed it keys, and the codes it
// hands over collect in codes. Both callbacks hold this, so a Reader has to stay where it was
// built. Uses is what OnCode answers for every code, telling the capture whether the code was
// used.
struct Reader {
    explicit Reader(int PauseMs, bool Uses = true) : capture(PauseMs)
    {
        capture.SetClock([this] { return now; });
        capture.OnCode = [this, Uses](const QString& Code) {
            codes << Code;
            return Uses;
        };
    }
    void type(const QString& Text)
    {
        // Qt numbers the keys for digits and capital letters by their character codes, so
        // ch.unicode() serves as the key. Text given here should therefore be capitals and digits.
        for (QChar ch : Text)
            EXPECT_TRUE(capture.Key(ch.unicode(), ch.isLetter() ? Qt::ShiftModifier : Qt::NoModifier));
    }
    void enter() { EXPECT_TRUE(capture.Key(Qt::Key_Return)); }

    TBarcodeCapture capture;
    qint64 now = 1000;
    QStringList codes;
};

TEST(BarcodeCapture, KeysFormACodeUntilEnterAndAPauseStartsAnew)
{
    Reader r(300);
    r.type(QStringLiteral("590A"));
    // One short of the pause of 300, so 12 still joins 590A.
    r.now += 299;
    r.type(QStringLiteral("12"));
    r.enter();
    EXPECT_EQ(r.codes, QStringList{QStringLiteral("590A12")});
    EXPECT_TRUE(r.capture.Typed().isEmpty()) << "a used code is emptied";

    r.type(QStringLiteral("77"));
    // Exactly 300 already counts as over.
    r.now += 300;
    EXPECT_TRUE(r.capture.Typed().isEmpty()) << "gone once the pause is over, without another key";
    r.type(QStringLiteral("88"));
    r.enter();
    EXPECT_EQ(r.codes.last(), QStringLiteral("88"));

    // Enter after the pause hands over nothing.
    r.type(QStringLiteral("99"));
    r.now += 300;
    r.enter();
    // The entry before was 88, so an empty last entry shows that OnCode was called, with an empty
    // code.
    EXPECT_EQ(r.codes.last(), QString());
}

TEST(BarcodeCapture, AnUnusedCodeStaysUntilThePauseAndOtherKeysAreNotTheReaders)
{
    Reader r(500, false);
    r.type(QStringLiteral("NIEMA"));
    r.enter();
    EXPECT_EQ(r.capture.Typed(), QStringLiteral("NIEMA"));
    r.now += 499;
    EXPECT_EQ(r.capture.Typed(), QStringLiteral("NIEMA")) << "Enter started the pause again";
    // 499 + 1 reaches the pause of 500.
    r.now += 1;
    EXPECT_TRUE(r.capture.Typed().isEmpty());

    // Enter and 5 are taken when pressed alone but refused with Ctrl or Alt. False means that the
    // capture did not take the key.
    for (const auto& [key, modifiers] : {std::pair{int(Qt::Key_Down), Qt::KeyboardModifiers()},
                                         std::pair{int(Qt::Key_F2), Qt::KeyboardModifiers()},
                                         std::pair{int(Qt::Key_Escape), Qt::KeyboardModifiers()},
                                         std::pair{int(Qt::Key_S), Qt::KeyboardModifiers(Qt::ControlModifier)},
                                         std::pair{int(Qt::Key_Return), Qt::KeyboardModifiers(Qt::ControlModifier)},
                                         std::pair{int(Qt::Key_5), Qt::KeyboardModifiers(Qt::AltModifier)}})
        EXPECT_FALSE(r.capture.Key(key, modifiers)) << key;
    EXPECT_TRUE(r.capture.Typed().isEmpty());
}

TEST(ScannedQuantity, TheCallersThenThePackThenTheReaders)
{
    struct Case {
        int quantity, pack, reader, added;
    };
    // A positive quantity wins, so 2 beats the pack of 6. With 0 the pack of 6 is added, a pack of
    // 1 gives way to the reader's 3, and -1 counts as no quantity.
    for (const Case& k : {Case{0, 1, 3, 3}, Case{0, 6, 3, 6}, Case{2, 6, 3, 2}, Case{-1, 1, 4, 4}})
        EXPECT_EQ(ScannedQuantity(Decimal(k.quantity), Decimal(k.pack), Decimal(k.reader)), Decimal(k.added))
            << k.quantity << " " << k.pack << " " << k.reader;
}

}  // namespace

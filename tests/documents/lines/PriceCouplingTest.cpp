// Net and gross prices kept in step by the database's price functions.
#include "documents/lines/PriceCoupling.h"

#include "core/MirtDM.h"
#include "tests/documents/lines/LineInput.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kel::lines;
using kel::Decimal;
using kel::test::dec;
using kel::test::recorder;

namespace {

// Checks the price conversions and the coupling that keeps net and gross in step, against a real
// database connection. SetUp creates two VAT rates there, and the conversions refer to them by id.
// A Line stands in for the editor's row: TPriceCoupling reads and writes it through lambdas, and a
// written price calls its own change handler at once. The write counters then show whether that
// nested call started another conversion.
class Prices : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder().clear();
        kel::test::dataModule();
        md.emplace(*DM->MirtConnection);
        vat23 = md->vatRate(QStringLiteral("23"), QStringLiteral("23% ceny"));
        vatHalf = md->vatRate(QStringLiteral("0.5"), QStringLiteral("0,5% ceny"));
    }

    // A line row as the editors see it: writing a price raises the other
    // handler, as the field events of a bound editor would.
    struct Line {
        std::optional<Decimal> net, gross;
        QVariant vat;
        int netWrites = 0, grossWrites = 0;
    };
    std::optional<kel::test::MasterData> md;
    int vat23 = 0, vatHalf = 0;
};

}  // namespace

TEST_F(Prices, ConversionTable)
{
    auto& db = *DM->MirtConnection;
    const struct {
        const char* price;
        bool toGross;
        // A null pointer stands for a line without a rate and is passed on as a null QVariant; the
        // price then comes back unchanged, 100.00 for 100.00. At 23 %, 0.99 gives 1.2177, rounded
        // to 1.22.
        int* vat;
        bool grossMode;
        const char* expected;
    } cases[] = {
        {"100.00", true, &vat23, false, "123.00"}, {"123.00", false, &vat23, true, "100.00"},
        {"123.00", false, &vat23, false, "100.00"}, {"100.00", true, &vatHalf, false, "100.50"},
        {"100.50", false, &vatHalf, true, "100.00"}, {"0.99", true, &vat23, false, "1.22"},
        {"100.00", true, nullptr, false, "100.00"},
    };
    for (const auto& c : cases) {
        const QVariant vat = c.vat ? QVariant(*c.vat) : QVariant();
        const Decimal got = c.toGross ? GrossFromNet(db, dec(c.price), vat, c.grossMode)
                                      : NetFromGross(db, dec(c.price), vat, c.grossMode);
        EXPECT_EQ(got, dec(c.expected)) << c.price << (c.toGross ? " to gross" : " to net");
    }
}

TEST_F(Prices, AWrittenPriceStartsNoSecondHandler)
{
    Line l;
    l.vat = vat23;
    l.net = dec("100");
    // The lambdas are built before the coupling they call, so they reach it through this pointer,
    // which must be set before the first write.
    TPriceCoupling* self = nullptr;
    TPriceCoupling pc(*DM->MirtConnection,
                      {[&] { return l.net; }, [&] { return l.gross; },
                       [&](const Decimal& v) { l.net = v; ++l.netWrites; self->netChanged(); },
                       [&](const Decimal& v) { l.gross = v; ++l.grossWrites; self->grossChanged(); },
                       [&] { return l.vat; }},
                      true);
    self = &pc;
    // Not bound yet: nothing happens.
    pc.netChanged();
    EXPECT_EQ(l.grossWrites, 0);
    pc.setBound(true);
    pc.netChanged();
    EXPECT_EQ(l.gross, dec("123.00"));
    // One gross write and no net write: the grossChanged call made inside the setter was ignored.
    EXPECT_EQ(l.grossWrites, 1);
    EXPECT_EQ(l.netWrites, 0);

    // In gross mode a new rate recomputes the net once and leaves the gross.
    l.vat = vatHalf;
    pc.vatChanged();
    EXPECT_EQ(l.netWrites, 1);
    EXPECT_EQ(l.grossWrites, 1);
    EXPECT_EQ(l.gross, dec("123.00"));
    // 123.00 / 1.005 is 122.388, rounded to 122.39.
    EXPECT_EQ(l.net, dec("122.39"));
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(Prices, AFailingConversionIsShownOnceAndTheOtherPriceStays)
{
    // A rate of -100 % makes the net division fail on the server.
    Line l;
    // The divisor 1 + (-100 / 100) is zero.
    l.vat = md->vatRate(QStringLiteral("-100"), QStringLiteral("zła stawka"));
    l.gross = dec("5.00");
    l.net = dec("7.00");
    TPriceCoupling* self = nullptr;
    TPriceCoupling pc(*DM->MirtConnection,
                      {[&] { return l.net; }, [&] { return l.gross; },
                       [&](const Decimal& v) { l.net = v; ++l.netWrites; self->netChanged(); },
                       [&](const Decimal& v) { l.gross = v; ++l.grossWrites; self->grossChanged(); },
                       [&] { return l.vat; }},
                      false);
    self = &pc;
    pc.setBound(true);
    pc.grossChanged();
    EXPECT_EQ(l.net, dec("7.00"));
    EXPECT_EQ(l.netWrites, 0);
    EXPECT_EQ(recorder().count(kel::ui::DialogKind::Error), 1u);
    // The coupling goes on working.
    recorder().clear();
    // The guard against nested handlers has to be released after a failure too; otherwise this
    // second change would do nothing and the net would stay 7.00 instead of becoming 12.30 / 1.23
    // = 10.00.
    l.vat = vat23;
    l.gross = dec("12.30");
    pc.grossChanged();
    EXPECT_EQ(l.net, dec("10.00"));
    EXPECT_EQ(recorder().count(), 0u);
}

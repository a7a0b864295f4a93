// Every place an amount is shown or printed writes it the same way: the
// number masks of printouts, the grid cells, the footers, the amount editor
// and the shared routine of the windows. A blank in one and a no-break space
// in another made the same amount two different texts.
#include "core/MirtUtils.h"
#include "platform/base/NumberFormat.h"
#include "ui/DecimalEdit.h"
#include "ui/DocumentGrid.h"
#include "ui/GridLook.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

TEST(AmountText, EveryFormatterWritesAnAmountAlike)
{
    struct Case {
        const char* value;
        const char* text;  // \u00a0: the no-break space between thousands
    } cases[] = {
        {"1234567.5", "1\u00a0234\u00a0567,50"},
        {"-1234.005", "-1\u00a0234,01"},
        {"999.995", "1\u00a0000,00"},
        {"12", "12,00"},
    };
    QStandardItemModel model(1, 1);
    TGridDelegate grid;
    grid.setNumericColumn(0, 2);
    TDecimalEdit edit(2, 14);
    for (const Case& c : cases) {
        const kel::Decimal d = *kel::Decimal::parse(QString::fromLatin1(c.value));
        const QString expected = QString::fromUtf8(c.text);
        EXPECT_EQ(kel::FormatAmount(d, 2), expected) << c.value;
        EXPECT_EQ(kel::FormatNumber(d, u",#0.00"), expected) << "printout mask " << c.value;
        EXPECT_EQ(FormatDecimalGrouped(d, 2), expected) << "windows " << c.value;
        EXPECT_EQ(FormatDisplayValue(d, QStringLiteral(",#0.00")), expected) << "list footer " << c.value;
        model.setData(model.index(0, 0), QString::fromLatin1(c.value));
        EXPECT_EQ(grid.cellText(model.index(0, 0)), expected) << "grid cell " << c.value;
        edit.setValue(d);
        EXPECT_EQ(edit.text(), expected) << "amount editor " << c.value;
    }
}

} // namespace

/*
 * Turns the finished figures of a cash report into printer lines, with the control codes placed
 * inside the strings. It reads no data and works out no sums: totals, opening balance and the
 * closing text arrive ready in TCashText.
 */
#include "reports/cash/CashReportText.h"

#include "reports/rawtext/RawTextLayout.h"

namespace kel::cash {

using namespace kel::rawtext;

namespace {
// Counted from 0, the last cell starts at 111, takes 10 places and is closed by the bar at 121,
// which makes 122. Header text, item positions and cell widths must change together with it.
constexpr int Width = 122;

QString rule() { return Master5 + QString(Width, QLatin1Char('-')); }
} // namespace

QStringList ComposeCashReportText(const TCashText& R)
{
    QStringList out;
    out << BoldOn + Master0 + QString(10, QLatin1Char(' ')) + AsciiUpper(R.Title);
    out << QString(10, QLatin1Char(' ')) + QString(R.Title.size(), QLatin1Char('-'));
    // Bold is set by the title line and stays on through its underline until here.
    out << BoldOff;
    out << rule();
    out << QStringLiteral("|LP  |DATA      |DOKUMENT            |TYTUŁEM                       |KONTRAHENT                    "
                          "|PRZYCHÓD  |ROZCHÓD   |");
    out << rule();
    for (const TCashTextRow& row : R.Rows)
        out << PlaceItems(Master5, Width,
                          {{1, RightCell(QString::number(row.Lp), 4)},
                           {6, Cell(row.Data, 10)},
                           {17, Cell(row.Numer, 20)},
                           {38, Cell(row.Tytulem, 30)},
                           {69, Cell(row.Nazwa, 30)},
                           {100, RightCell(Grouped2(row.Przychod), 10)},
                           {111, RightCell(Grouped2(row.Rozchod), 10) + QLatin1Char('|')}});
    out << rule();
    out << PlaceItems(BoldOn + Master5, Width,
                      {{90, QStringLiteral("RAZEM: ")},
                       {100, RightCell(Grouped2(R.Przychod), 10) + RightCell(Grouped2(R.Rozchod), 10) +
                                 QLatin1Char('|')}});
    out << PlaceItems(BoldOff + Master5, Width, {{100, QString(23, QLatin1Char('-'))}});
    out << QString();
    out << PlaceItems(BoldOn + Master5, Width, {{80, QStringLiteral("STAN KASY POPRZEDNI: ") + Grouped2(R.Opening)}});
    out << PlaceItems(BoldOn + Master5, Width, {{80, QStringLiteral("STAN KASY OBECNY:    ") + R.Closing}}) + BoldOff;
    return out;
}

} // namespace kel::cash

#pragma once

// The values of an internal VAT invoice (FZW) and how they follow one
// another, without a window: the header's totals without and with the
// invoice's discount and the lines (group, unit, rate, price, quantity and
// the three values). An assignment takes the value at the scale of its
// column (2 decimals for amounts, 4 for the price, 3 for the quantity,
// half away from zero, as the column stores it) and then runs the rule of
// that field once; a rule's own assignments run theirs, so one edit reaches
// every value that depends on it. Sums walk every line. The window binds
// its grids to this and writes what changed.

#include "platform/base/Decimal.h"

#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

namespace kel::purchases {

// The header's totals (FZW columns), in the order the creation fills them.
enum class TFZWTotal {
    Rabat,           // RABAT: the invoice's discount in percent
    ObrotNetto,      // OBROTNETTO: net in the invoice's currency
    ObrotNettoR,     // OBROTNETTOR: the same after the discount
    WartoscNetto,    // WARTOSCNETTO: net in the home currency
    WartoscNettoR,
    KwotaVat,        // KWOTAVAT: VAT in the home currency
    KwotaVatR,
    WartoscBrutto,   // WARTOSCBRUTTO: gross in the home currency
    WartoscBruttoR,
};
constexpr int FZWTotalCount = 9;
// The FZW column of a total.
QString FZWTotalColumn(TFZWTotal Total);

// The values of a line (FZW_X_POZYCJA columns) a rule reacts to.
enum class TFZWLineValue {
    CenaNetto,        // CENANETTO: net price in the invoice's currency
    Ilosc,            // ILOSC
    WartoscNettoEU,   // WARTOSCNETTOEU: net in the invoice's currency
    WartoscNettoZL,   // WARTOSCNETTOZL: net in the home currency
    WartoscBruttoZL,  // WARTOSCBRUTTOZL: gross in the home currency
};
QString FZWLineColumn(TFZWLineValue Value);

struct TFZWLine {
    int Id = 0;
    QString Group;  // TOWAR: the goods group's name
    QString Unit;   // JM
    QString Vat;    // VAT: the rate in percent, as text
    Decimal CenaNetto;
    Decimal Ilosc;
    Decimal WartoscNettoEU;
    Decimal WartoscNettoZL;
    Decimal WartoscBruttoZL;

    Decimal value(TFZWLineValue V) const;
    Decimal& value(TFZWLineValue V);
    // The rate text read as a number (0 when it is none).
    Decimal VatRate() const;
};

// The summary of a new internal invoice, read from its source lines.
struct TFZWSummary {
    bool Present = false;  // false: the invoice has no lines
    Decimal Rabat;
    Decimal Waga;          // quantity of the goods counted in unit 1
    Decimal ObrotNetto, ObrotNettoR;
    Decimal WartoscNetto, WartoscNettoR;
    Decimal KwotaVat, KwotaVatR;
    Decimal WartoscBrutto, WartoscBruttoR;
};

class TInternalInvoiceModel {
public:
    // KURS: the rate chosen for the internal invoice.
    Decimal Kurs;
    // The rate of the document's VAT (X_VAT), for a header rule when there
    // is no line to read it from.
    Decimal DocumentVat;
    QVector<TFZWLine> Lines;
    // The grid's current row. The header's VAT never depends on it: it is
    // what the lines' VAT adds up to, whichever line the user stands on.
    int CurrentLine = 0;

    Decimal Total(TFZWTotal T) const { return m_totals[int(T)]; }
    // A stored value taken as it is, no rule runs (loading).
    void LoadTotal(TFZWTotal T, const Decimal& Value);

    // What the user (or the creation) assigns: stored at the column's
    // scale, then the field's rule.
    void SetTotal(TFZWTotal T, const Decimal& Value);
    void SetLineValue(int Row, TFZWLineValue V, const Decimal& Value);
    // A new rate text for the line; its values follow as for a new price.
    void SetLineVat(int Row, const QString& Text);

    // The creation: the summary's values assigned in the order of the
    // header's columns, each running its rule, so that what stays is the
    // summary itself.
    void FillFromSummary(const TFZWSummary& Summary);

    // What assignments changed since the last call (header, line rows),
    // cleared by the call.
    bool TakeHeaderChanged();
    QSet<int> TakeChangedLines();

    // Every assignment in order (the column's name; a line's as
    // "LINE n COLUMN"), for whoever follows the chain.
    std::function<void(const QString& Assignment)> Assigned;

    // The scale a column stores.
    static int TotalScale(TFZWTotal T);
    static int LineScale(TFZWLineValue V);

private:
    void totalRule(TFZWTotal T);
    void lineRule(int Row, TFZWLineValue V);
    Decimal discountFactor() const;
    Decimal vatOfNet(const Decimal& Net) const;
    Decimal sumOfLines(const std::function<Decimal(const TFZWLine&)>& Term) const;

    Decimal m_totals[FZWTotalCount];
    bool m_headerChanged = false;
    QSet<int> m_changedLines;
};

} // namespace kel::purchases

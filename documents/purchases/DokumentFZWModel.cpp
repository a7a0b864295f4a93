/*
 * Carries one changed amount of an internal invoice on to the values computed from it. SetTotal
 * and SetLineValue round, store, note the change, tell Assigned and then run totalRule or
 * lineRule, whose own assignments come back through the same two setters, so a chain is walked
 * depth first. It stops at the line's gross and at WartoscBruttoR, which have no followers. Kurs,
 * DocumentVat and Lines are read while the rules run, so they must be in place before an
 * assignment; changing them alone recomputes nothing. The change marks gather until the two Take
 * methods fetch and clear them.
 */
#include "documents/purchases/DokumentFZWModel.h"

#include <algorithm>

namespace kel::purchases {

namespace {

const Decimal FZWHundred(100);

} // namespace

QString FZWTotalColumn(TFZWTotal Total)
{
    switch (Total) {
    case TFZWTotal::Rabat: return QStringLiteral("RABAT");
    case TFZWTotal::ObrotNetto: return QStringLiteral("OBROTNETTO");
    case TFZWTotal::ObrotNettoR: return QStringLiteral("OBROTNETTOR");
    case TFZWTotal::WartoscNetto: return QStringLiteral("WARTOSCNETTO");
    case TFZWTotal::WartoscNettoR: return QStringLiteral("WARTOSCNETTOR");
    case TFZWTotal::KwotaVat: return QStringLiteral("KWOTAVAT");
    case TFZWTotal::KwotaVatR: return QStringLiteral("KWOTAVATR");
    case TFZWTotal::WartoscBrutto: return QStringLiteral("WARTOSCBRUTTO");
    case TFZWTotal::WartoscBruttoR: return QStringLiteral("WARTOSCBRUTTOR");
    }
    return QString();
}

QString FZWLineColumn(TFZWLineValue Value)
{
    switch (Value) {
    case TFZWLineValue::CenaNetto: return QStringLiteral("CENANETTO");
    case TFZWLineValue::Ilosc: return QStringLiteral("ILOSC");
    case TFZWLineValue::WartoscNettoEU: return QStringLiteral("WARTOSCNETTOEU");
    case TFZWLineValue::WartoscNettoZL: return QStringLiteral("WARTOSCNETTOZL");
    case TFZWLineValue::WartoscBruttoZL: return QStringLiteral("WARTOSCBRUTTOZL");
    }
    return QString();
}

Decimal TFZWLine::value(TFZWLineValue V) const
{
    // The writable overload just picks a field and changes nothing, so the const one can borrow it
    // and hand back a copy.
    return const_cast<TFZWLine*>(this)->value(V);
}

Decimal& TFZWLine::value(TFZWLineValue V)
{
    switch (V) {
    case TFZWLineValue::CenaNetto: return CenaNetto;
    case TFZWLineValue::Ilosc: return Ilosc;
    case TFZWLineValue::WartoscNettoEU: return WartoscNettoEU;
    case TFZWLineValue::WartoscNettoZL: return WartoscNettoZL;
    // Gross leaves the switch for the final return, which gives the function a reference to return
    // on every path.
    case TFZWLineValue::WartoscBruttoZL: break;
    }
    return WartoscBruttoZL;
}

Decimal TFZWLine::VatRate() const
{
    return Decimal::parseUserText(Vat).value_or(Decimal());
}

int TInternalInvoiceModel::TotalScale(TFZWTotal T)
{
    return T == TFZWTotal::Rabat ? 4 : 2;
}

int TInternalInvoiceModel::LineScale(TFZWLineValue V)
{
    switch (V) {
    case TFZWLineValue::CenaNetto: return 4;
    case TFZWLineValue::Ilosc: return 3;
    default: return 2;
    }
}

void TInternalInvoiceModel::LoadTotal(TFZWTotal T, const Decimal& Value)
{
    // Rounds as SetTotal does but sets no change mark and tells nobody, so loading a stored row
    // does not make it look edited.
    m_totals[int(T)] = Value.rescaled(TotalScale(T));
}

void TInternalInvoiceModel::SetTotal(TFZWTotal T, const Decimal& Value)
{
    // Stored before the rule runs, because the rule reads it back through Total and must work from
    // the rounded amount. An equal value is not skipped: it still marks the header and runs the
    // chain.
    m_totals[int(T)] = Value.rescaled(TotalScale(T));
    m_headerChanged = true;
    if (Assigned)
        Assigned(FZWTotalColumn(T));
    totalRule(T);
}

void TInternalInvoiceModel::SetLineValue(int Row, TFZWLineValue V, const Decimal& Value)
{
    if (Row < 0 || Row >= Lines.size())
        return;
    Lines[Row].value(V) = Value.rescaled(LineScale(V));
    m_changedLines.insert(Row);
    if (Assigned)
        Assigned(QStringLiteral("LINE %1 %2").arg(Row).arg(FZWLineColumn(V)));
    lineRule(Row, V);
}

void TInternalInvoiceModel::SetLineVat(int Row, const QString& Text)
{
    if (Row < 0 || Row >= Lines.size())
        return;
    Lines[Row].Vat = Text.trimmed();
    m_changedLines.insert(Row);
    if (Assigned)
        Assigned(QStringLiteral("LINE %1 VAT").arg(Row));
    // A new rate values the line again as a new price does.
    lineRule(Row, TFZWLineValue::CenaNetto);
}

Decimal TInternalInvoiceModel::discountFactor() const
{
    // Six decimals hold a four-decimal percentage exactly: a discount of 2.3456 gives 0.023456 and
    // a factor of 0.976544.
    return Decimal(1) - Total(TFZWTotal::Rabat).divided(FZWHundred, 6);
}

// The VAT of a net total in the home currency. Lines at one rate: that
// rate of the net, as a single-rate invoice has always been valued. Lines
// at several rates: the net is the lines' net, and its VAT is what the
// lines' VAT adds up to; a net typed over by hand takes the lines' VAT in
// proportion, so that every rate keeps its share. Without lines, the
// document's rate.
Decimal TInternalInvoiceModel::vatOfNet(const Decimal& Net) const
{
    if (Lines.isEmpty())
        return DocumentVat.divided(FZWHundred, 6) * Net;
    const Decimal first = Lines.front().VatRate();
    const bool oneRate =
        std::all_of(Lines.begin(), Lines.end(), [&](const TFZWLine& l) { return l.VatRate() == first; });
    if (oneRate)
        return first.divided(FZWHundred, 6) * Net;
    const Decimal linesNet = sumOfLines([](const TFZWLine& l) { return l.WartoscNettoZL; });
    const Decimal linesVat =
        sumOfLines([](const TFZWLine& l) { return l.VatRate().divided(FZWHundred, 6) * l.WartoscNettoZL; });
    if (Net == linesNet)
        return linesVat;
    // A zero net of the lines cannot serve as the divisor below, so the document's rate steps in.
    if (linesNet.isZero())
        return DocumentVat.divided(FZWHundred, 6) * Net;
    // Lines of 100.00 at 23 and 100.00 at 8 carry 31.00 of VAT on 200.00; a typed net of 300.00
    // gives 31 * 300 / 200 = 46.50.
    return (linesVat * Net).divided(linesNet, 6);
}

Decimal TInternalInvoiceModel::sumOfLines(const std::function<Decimal(const TFZWLine&)>& Term) const
{
    Decimal sum;
    for (const TFZWLine& line : Lines)
        sum += Term(line);
    return sum;
}

void TInternalInvoiceModel::lineRule(int Row, TFZWLineValue V)
{
    switch (V) {
    case TFZWLineValue::CenaNetto:
    case TFZWLineValue::Ilosc: {
        const TFZWLine& line = Lines[Row];
        SetLineValue(Row, TFZWLineValue::WartoscNettoEU, line.CenaNetto * line.Ilosc);
        // Comes last, so its rule settles the header: WartoscNetto ends as Kurs times the summed
        // net, not as the sum of the converted lines. Two lines of 1.01 at 4.25 convert to 4.29
        // each, 8.58 together, while the header keeps 2.02 * 4.25 = 8.59.
        SetTotal(TFZWTotal::ObrotNetto, sumOfLines([](const TFZWLine& l) { return l.WartoscNettoEU; }));
        break;
    }
    case TFZWLineValue::WartoscNettoEU:
        SetLineValue(Row, TFZWLineValue::WartoscNettoZL, Kurs * Lines[Row].WartoscNettoEU);
        // Must follow the line's own chain: the VAT total assigned in there has set the gross from
        // the previous net, and this brings net, VAT and gross together again.
        SetTotal(TFZWTotal::WartoscNetto, sumOfLines([](const TFZWLine& l) { return l.WartoscNettoZL; }));
        break;
    case TFZWLineValue::WartoscNettoZL: {
        const TFZWLine& line = Lines[Row];
        SetLineValue(Row, TFZWLineValue::WartoscBruttoZL,
                     (line.VatRate().divided(FZWHundred, 6) + Decimal(1)) * line.WartoscNettoZL);
        SetTotal(TFZWTotal::WartoscBrutto, sumOfLines([](const TFZWLine& l) { return l.WartoscBruttoZL; }));
        SetTotal(TFZWTotal::KwotaVat, sumOfLines([](const TFZWLine& l) {
                     return l.VatRate().divided(FZWHundred, 6) * l.WartoscNettoZL;
                 }));
        break;
    }
    case TFZWLineValue::WartoscBruttoZL:
        break;
    }
}

// A rule assigns only totals that stand later in the enum, so the recursion ends. A new rule has
// to keep that direction, or the setters would call each other without end.
void TInternalInvoiceModel::totalRule(TFZWTotal T)
{
    switch (T) {
    case TFZWTotal::Rabat:
        SetTotal(TFZWTotal::ObrotNettoR, discountFactor() * Total(TFZWTotal::ObrotNetto));
        break;
    case TFZWTotal::ObrotNetto:
        SetTotal(TFZWTotal::ObrotNettoR, discountFactor() * Total(TFZWTotal::ObrotNetto));
        // Replaces discounted values the line above has just derived. With a discount of 5, net
        // 10.01 and Kurs 4.25, WartoscNettoR is first 9.51 * 4.25 = 40.42, then 42.54 * 0.95 =
        // 40.41, which stays.
        SetTotal(TFZWTotal::WartoscNetto, Kurs * Total(TFZWTotal::ObrotNetto));
        break;
    case TFZWTotal::WartoscNetto:
        SetTotal(TFZWTotal::WartoscNettoR, discountFactor() * Total(TFZWTotal::WartoscNetto));
        SetTotal(TFZWTotal::KwotaVat, vatOfNet(Total(TFZWTotal::WartoscNetto)));
        SetTotal(TFZWTotal::WartoscBrutto, Total(TFZWTotal::WartoscNetto) + Total(TFZWTotal::KwotaVat));
        break;
    case TFZWTotal::KwotaVat:
        SetTotal(TFZWTotal::KwotaVatR, discountFactor() * Total(TFZWTotal::KwotaVat));
        SetTotal(TFZWTotal::WartoscBrutto, Total(TFZWTotal::WartoscNetto) + Total(TFZWTotal::KwotaVat));
        break;
    case TFZWTotal::WartoscBrutto:
        SetTotal(TFZWTotal::WartoscBruttoR, discountFactor() * Total(TFZWTotal::WartoscBrutto));
        break;
    case TFZWTotal::ObrotNettoR:
        SetTotal(TFZWTotal::WartoscNettoR, Kurs * Total(TFZWTotal::ObrotNettoR));
        SetTotal(TFZWTotal::KwotaVatR, vatOfNet(Total(TFZWTotal::WartoscNettoR)));
        break;
    case TFZWTotal::WartoscNettoR:
    case TFZWTotal::KwotaVatR:
        SetTotal(TFZWTotal::WartoscBruttoR, Total(TFZWTotal::WartoscNettoR) + Total(TFZWTotal::KwotaVatR));
        break;
    case TFZWTotal::WartoscBruttoR:
        break;
    }
}

void TInternalInvoiceModel::FillFromSummary(const TFZWSummary& S)
{
    if (!S.Present)
        return;
    // Follows the enum's order: each rule overwrites only totals assigned further down, so no
    // derived amount outlives the summary's own.
    SetTotal(TFZWTotal::Rabat, S.Rabat);
    SetTotal(TFZWTotal::ObrotNetto, S.ObrotNetto);
    SetTotal(TFZWTotal::ObrotNettoR, S.ObrotNettoR);
    SetTotal(TFZWTotal::WartoscNetto, S.WartoscNetto);
    SetTotal(TFZWTotal::WartoscNettoR, S.WartoscNettoR);
    SetTotal(TFZWTotal::KwotaVat, S.KwotaVat);
    SetTotal(TFZWTotal::KwotaVatR, S.KwotaVatR);
    SetTotal(TFZWTotal::WartoscBrutto, S.WartoscBrutto);
    SetTotal(TFZWTotal::WartoscBruttoR, S.WartoscBruttoR);
}

bool TInternalInvoiceModel::TakeHeaderChanged()
{
    const bool changed = m_headerChanged;
    m_headerChanged = false;
    return changed;
}

QSet<int> TInternalInvoiceModel::TakeChangedLines()
{
    QSet<int> rows;
    // The swap hands over the gathered rows and leaves an empty set for the next edits.
    rows.swap(m_changedLines);
    return rows;
}

} // namespace kel::purchases

#include "documents/settlements/SettlementModel.h"

#include "core/MirtUtils.h"

#include <QSet>
#include <QStringList>

using kel::Decimal;

namespace {

// Marks a stretch in which a rule's own writes must not start another rule.
class BusyScope {
public:
    explicit BusyScope(bool& Flag) : m_flag(Flag), m_was(Flag) { m_flag = true; }
    ~BusyScope() { m_flag = m_was; }

private:
    bool& m_flag;
    bool m_was;
};

} // namespace

QString FormatSettlementAmount(const Decimal& Amount)
{
    return FormatAmount2(Amount);
}

TSettlementModel::TSettlementModel(TSettlementSide Side)
    : m_side(Side)
    // The payables window shows its compensation button until the first
    // sum says otherwise; the receivables window hides it.
    , m_compensateVisible(Side == TSettlementSide::Payables)
{
}

void TSettlementModel::Load(const QList<TSettlementRow>& Rows)
{
    BusyScope busy(m_busy);
    m_rows = Rows;
    for (TSettlementRow& row : m_rows) {
        row.Selected = false;
        row.Settlement = Decimal();
    }
    Notify();
}

void TSettlementModel::Show(const QList<int>& PreselectedIds)
{
    m_shown = true;
    SetSum(Decimal());
    {
        BusyScope busy(m_busy);
        for (TSettlementRow& row : m_rows) {
            row.Selected = false;
            row.Settlement = Decimal();
        }
    }
    const QSet<int> ids(PreselectedIds.begin(), PreselectedIds.end());
    for (int i = 0; i < m_rows.size(); ++i)
        if (ids.contains(m_rows.at(i).Id))
            SetSelected(i, true);
    Notify();
}

void TSettlementModel::SetSelected(int Index, bool Selected)
{
    if (Index < 0 || Index >= m_rows.size())
        return;
    TSettlementRow& row = m_rows[Index];
    row.Selected = Selected;
    if (!RulesActive())
        return;
    row.Settlement = Selected ? row.Amount : Decimal();
    ApplyAmountRule(Index);
}

void TSettlementModel::SetSettlement(int Index, const Decimal& Amount)
{
    if (Index < 0 || Index >= m_rows.size())
        return;
    m_rows[Index].Settlement = Amount;
    if (!RulesActive())
        return;
    ApplyAmountRule(Index);
}

bool TSettlementModel::TickFor(const TSettlementRow& Row) const
{
    if (m_side == TSettlementSide::Receivables)
        return !Row.Settlement.isZero();
    // A receivable of an invoice cannot be offset against a payable here;
    // hand-entered receivables and those of purchase corrections can.
    return Row.Settlement > Decimal() || (Row.Settlement < Decimal() && (Row.Kind == 0 || Row.Kind == 6));
}

void TSettlementModel::ApplyAmountRule(int Index)
{
    BusyScope busy(m_busy);
    TSettlementRow& row = m_rows[Index];
    // More than is open cannot be settled. The amount set back still counts
    // in the sum, so the tick and the sum follow it as for any other amount.
    if (row.Amount > Decimal() && row.Settlement > row.Amount)
        row.Settlement = row.Amount;
    row.Selected = TickFor(row);
    RecomputeSum();
}

void TSettlementModel::RecomputeSum()
{
    Decimal sum;
    bool any = false;
    for (const TSettlementRow& row : m_rows)
        if (row.Selected) {
            sum += row.Settlement;
            any = true;
        }
    m_anySelected = any;
    SetSum(sum);
}

void TSettlementModel::SetSum(const Decimal& Sum)
{
    m_sum = Sum;
    m_paymentEnabled = Sum > Decimal();
    m_compensateVisible = Sum <= Decimal() && m_anySelected;
    Notify();
}

void TSettlementModel::Notify()
{
    if (Changed)
        Changed();
}

QString TSettlementModel::DistributionPrompt() const
{
    QStringList titles;
    for (const TSettlementRow& row : m_rows)
        titles << row.Document;
    return titles.join(QStringLiteral(", "));
}

TSettlementModel::TDistribution TSettlementModel::Distribute(const Decimal& Amount)
{
    if (Amount == m_sum)
        return TDistribution::Unchanged;
    if (Amount <= Decimal()) {
        m_paymentEnabled = false;
        Notify();
        return TDistribution::NothingToDistribute;
    }
    {
        BusyScope busy(m_busy);
        for (TSettlementRow& row : m_rows) {
            row.Selected = false;
            row.Settlement = Decimal();
        }
    }
    Decimal rest = Amount;
    for (int i = 0; i < m_rows.size(); ++i) {
        TSettlementRow& row = m_rows[i];
        Decimal take;
        if (row.Amount >= rest) {
            if (rest <= Decimal())
                break;
            take = rest;
        } else {
            take = row.Amount;
        }
        rest -= row.Amount;
        {
            BusyScope busy(m_busy);
            row.Selected = true;
        }
        // The amount rule holds for every amount the walk sets. A row it
        // unticks (an invoice's receivable in the payables window) takes
        // nothing, so what is left to spread stays as it was.
        row.Settlement = take;
        if (m_shown)
            ApplyAmountRule(i);
        if (!row.Selected)
            rest += row.Amount;
    }
    if (!m_shown)
        RecomputeSum();
    m_paymentEnabled = true;
    Notify();
    return TDistribution::Distributed;
}

bool TSettlementModel::SelectionInSeveralCurrencies() const
{
    QSet<int> currencies;
    for (const TSettlementRow& row : m_rows)
        if (row.Selected)
            currencies.insert(row.Currency == 0 ? -1 : row.Currency);
    return currencies.size() > 1;
}

void TSettlementModel::BuildCompensationTables(bool AmountsInTitle)
{
    m_note.clear();
    m_main.clear();
    m_counter.clear();
    QStringList lines;
    for (const TSettlementRow& row : m_rows) {
        if (!row.Selected)
            continue;
        TCompensationItem item{row.Id, row.Settlement.abs(), Decimal(), QString()};
        if (row.MainSide) {
            m_main.append(item);
            continue;
        }
        item.Title = row.Document;
        m_counter.append(item);
        lines << (AmountsInTitle ? row.Document + QStringLiteral(" (") + FormatSettlementAmount(item.Amount) +
                                       QStringLiteral(")")
                                 : row.Document);
    }
    m_note = lines.join(QStringLiteral("\r\n"));
    if (!m_note.isEmpty())
        m_note.prepend(QStringLiteral("\r\n\r\nUwzględnia kompensaty:\r\n"));
}

QList<TCompensationPair> TSettlementModel::PairCompensations()
{
    QList<TCompensationPair> pairs;
    for (TCompensationItem& counter : m_counter) {
        Decimal r = counter.Rest();
        for (int m = 0; m < m_main.size() && r > Decimal(); ++m) {
            TCompensationItem& main = m_main[m];
            const Decimal a = main.Rest();
            const Decimal x = r < a ? r : a;
            counter.Used += x;
            main.Used += x;
            // An item already used up gives nothing to settle.
            if (x > Decimal()) {
                if (m_side == TSettlementSide::Payables)
                    pairs.append({counter.Id, main.Id, x});
                else
                    pairs.append({main.Id, counter.Id, x});
            }
            r = r < a ? Decimal() : r - a;
        }
    }
    return pairs;
}

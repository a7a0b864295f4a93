#pragma once

// The settling of several open items of one customer at once: the rows of
// the group settlement windows, the rules that keep a row's tick and its
// amount to settle in step, the distribution of a given amount over the
// rows, and the pairing of the ticked items into compensations.
//
// One window works on one side (its main side: the payables, or the
// receivables); the items of the other side (the counter side) are shown
// negated, so that the sum of the ticked amounts is the customer's net
// balance. No widget here: the windows show this model and tests drive it.

#include "platform/base/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// The main side of a window.
enum class TSettlementSide {
    Payables,     // payables positive, receivables negative
    Receivables,  // receivables positive, payables negative
};

// One open item as a window shows it.
struct TSettlementRow {
    int Id = 0;
    QDate DueDate;                 // terminplatnosci
    QString Document;              // dokument: the title of the item
    kel::Decimal Amount;           // kwota: the open amount, negated on the counter side
    QString Lateness;              // spoznienie
    QDateTime Date;                // data
    int Kind = 0;                  // typdokumentu
    bool MainSide = true;          // b_zobowiazanie / b_naleznosc
    QString Number;                // nr
    int Currency = -1;             // X_WALUTA, 0 already read as the home currency -1
    bool Selected = false;         // select
    kel::Decimal Settlement;       // rozliczenie: signed like Amount
};

// One item taken into an operation: how much of it is settled and how much
// of that has been used so far.
struct TCompensationItem {
    int Id = 0;
    kel::Decimal Amount;           // KWOTA: the absolute amount to settle
    kel::Decimal Used;             // KWOTA_WYKORZYSTANA
    QString Title;                 // TYTULEM (counter side only)
    kel::Decimal Rest() const { return Amount - Used; }
};

// One compensation of a receivable with a payable.
struct TCompensationPair {
    int ReceivableId = 0;
    int PayableId = 0;
    kel::Decimal Amount;
    bool operator==(const TCompensationPair&) const = default;
};

class TSettlementModel {
public:
    explicit TSettlementModel(TSettlementSide Side);

    TSettlementSide Side() const { return m_side; }

    // Fills the rows in query order; no rule acts while loading. Every row
    // starts unticked with nothing to settle.
    void Load(const QList<TSettlementRow>& Rows);
    int Count() const { return int(m_rows.size()); }
    const TSettlementRow& Row(int Index) const { return m_rows.at(Index); }
    const QList<TSettlementRow>& Rows() const { return m_rows; }

    // The window has been shown: the rules act from now on. The sum starts
    // at 0, every row is unticked and zeroed, then each row whose id is
    // among PreselectedIds is ticked as if the user ticked it.
    void Show(const QList<int>& PreselectedIds);
    bool Shown() const { return m_shown; }

    // The user ticks or unticks a row: ticking takes the whole open amount,
    // unticking takes nothing; then the amount rule decides the tick.
    void SetSelected(int Index, bool Selected);
    // The user types the amount to settle of a row. Above a positive row's
    // open amount it is set back to that amount. The tick follows the
    // amount: in the payables window a positive amount, or a negative one
    // of a hand-entered item (kind 0) or a purchase correction (kind 6); in
    // the receivables window any amount but 0.
    void SetSettlement(int Index, const kel::Decimal& Amount);

    // The sum of the ticked amounts and whether anything is ticked.
    kel::Decimal SettlementSum() const { return m_sum; }
    bool AnySelected() const { return m_anySelected; }
    // The buttons: cash and transfer for a positive sum, compensation for a
    // sum of 0 or below with something ticked.
    bool PaymentEnabled() const { return m_paymentEnabled; }
    bool CompensateVisible() const { return m_compensateVisible; }

    // "Rozdziel zadaną kwotę": the prompt lists every row's title.
    QString DistributionPrompt() const;
    enum class TDistribution { Unchanged, Distributed, NothingToDistribute };
    // Spreads Amount over the rows from the top: each row takes what is
    // left of it, up to its own open amount (a negative row gives its
    // amount back to what is left); the walk ends at the first row that
    // could take everything once nothing is left.
    TDistribution Distribute(const kel::Decimal& Amount);

    // Whether the ticked rows are in more than one currency: amounts of
    // different currencies are never settled against each other.
    bool SelectionInSeveralCurrencies() const;

    // The working tables of an operation, from the ticked rows in grid
    // order, and the note that lists the counter-side items taken in (each
    // with its amount when AmountsInTitle).
    void BuildCompensationTables(bool AmountsInTitle);
    const QList<TCompensationItem>& MainItems() const { return m_main; }
    const QList<TCompensationItem>& CounterItems() const { return m_counter; }
    QList<TCompensationItem>& MainItems() { return m_main; }
    QList<TCompensationItem>& CounterItems() { return m_counter; }
    const QString& CompensationNote() const { return m_note; }

    // The pairing over the working tables: every counter-side item in turn
    // uses up the main-side items from the top. Marks what each pair uses
    // and answers the pairs that settle something, in order.
    QList<TCompensationPair> PairCompensations();

    // Called after every change the window must show (rows, sum, buttons).
    std::function<void()> Changed;

private:
    bool RulesActive() const { return m_shown && !m_busy; }
    void ApplyAmountRule(int Index);
    bool TickFor(const TSettlementRow& Row) const;
    void RecomputeSum();
    void SetSum(const kel::Decimal& Sum);
    void Notify();

    TSettlementSide m_side;
    QList<TSettlementRow> m_rows;
    bool m_shown = false;
    bool m_busy = false;
    kel::Decimal m_sum;
    bool m_anySelected = false;
    bool m_paymentEnabled = false;
    bool m_compensateVisible = false;
    QList<TCompensationItem> m_main;
    QList<TCompensationItem> m_counter;
    QString m_note;
};

// The amount as the settlement windows show it: grouped thousands, two
// decimals ("1 234,50").
QString FormatSettlementAmount(const kel::Decimal& Amount);

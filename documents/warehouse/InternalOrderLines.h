#pragma once

// The internal order (ZO) without widgets: the window's statements, the
// workstation notices of ZO_ALARM, and the realisation that turns the
// quantities entered to be issued into one goods issue per warehouse.
// Every call throws kel::db::DbError when the server refuses it; values
// are bound.
//
// The realisation makes the issues one at a time: each on a transaction
// connection of its own, numbered by its own save in the issue window and
// committed (or abandoned) before the next one is made, so that no issue
// of a run waits on the stock and cost locks of another and no two take
// one number. Each issue's transaction holds the order until it ends and
// writes the order's state itself (following its issues, the quantities
// still open, realised or not), so a saved issue and its order are
// committed together and an abandoned one leaves the order as it was.
// Finish then tells the workstation that sent the order.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QVector>

class TStockShortage;

namespace kel::warehouse {

// ---- the window's queries

// The ZO row (:ID) with B_BIEZACY_MIESIAC and NUMER ("ZO " and NR).
QString InternalOrderHeaderSql();
// The lines of the order (:ZO_ID) with the goods' name (TOWAR) and symbol
// and the unit's name (JEDNOSTKAMIARY), by line number.
QString InternalOrderLinesSql();

// ---- look-ups and writes of the window

// Each opening for changes starts with nothing to issue: the quantities to
// issue of the order's lines go back to 0 (only lines that hold another).
void ResetQuantitiesToIssue(kel::db::Connection& C, int OrderId);
// Lines numbered 1, 2, ... in line order (POZYCJE_ZO).
void RenumberInternalOrderLines(kel::db::Connection& C, int OrderId);
void DeleteInternalOrderLine(kel::db::Connection& C, int LineId);
// The first issue made from the order (0 for none) and its displayed
// number ("WZ 3/2017"; empty for none).
int FirstIssueOfOrder(kel::db::Connection& C, int OrderId);
QString FirstIssueOfOrderCaption(kel::db::Connection& C, int OrderId);

// ---- notices between workstations

enum TInternalOrderAlarm {
    zaRealised = 11,  // an order was realised: X_WZ names its issue (0: none)
    zaNewOrder = 20,  // an order arrived
};
// A notice about the order for the workstation Host, from this one.
void InsertInternalOrderAlarm(kel::db::Connection& C, int OrderId, int IssueId, const QString& Host,
                              TInternalOrderAlarm Type);

// ---- the realisation

class TInternalOrderRealisation {
public:
    // Main: a connection outside any window's transaction (the program's
    // main one), on which the run reads what was committed and writes what
    // other workstations are to see at once.
    TInternalOrderRealisation(kel::db::Connection& Main, int OrderId);

    // The goods lines whose ordered quantity exceeds the stock of their
    // own warehouse, into Shortage (lines without a warehouse are never
    // issued and not checked).
    void CheckShortage(TStockShortage& Shortage);
    // Whether every goods of the order was issued as ordered by the issues
    // made from it (SPRAWDZ_REALIZACJE_ZAMOWIENIA), as committed.
    bool AllIssued();
    // The warehouses of the lines, in line order, each once; a line
    // without a warehouse is not issued.
    QVector<int> IssueWarehouses();
    // The issue of the lines of Warehouse on Tx (the caller's transaction,
    // nothing committed): the order is held first, until Tx ends, and
    // nothing is made when another workstation holds it now (its issue
    // window is open: kel::KelException with HeldElsewhereText()) or has
    // issued everything meanwhile (with AllIssuedText()). Then a new WZ of
    // subtype 0 to be numbered by its save, dated now, to the order's
    // counterparty; one line per order line of that warehouse with the
    // smaller of the quantity to issue and the stock there (none below 0,
    // a line of 0 too), and the link to the order. The lines' quantities to issue are taken (back to 0) and the
    // order follows its issues from here on, realised when everything is
    // issued, all in Tx. Its id.
    int MakeIssue(kel::db::Connection& Tx, int Warehouse);
    // Whether an issue of this run was saved (committed by its window).
    bool IssueSaved(int IssueId);
    // The end of a run, in one transaction: when Measure (an issue of the
    // run was saved, or everything had been issued before) and no other
    // workstation holds the order now, its realised mark and open
    // quantities are measured again, for what the issue windows changed
    // before their saves; then the notice to the workstation that sent the
    // order (SourceHost) naming LastSavedIssue (0: none).
    void Finish(int LastSavedIssue, const QString& SourceHost, bool Measure);

    static QString AllIssuedText();      // "Towar do tego zamówienia został już wydany."
    static QString HeldElsewhereText();  // another workstation realises the order now

private:
    kel::db::Connection& m_main;
    int m_order;
};

} // namespace kel::warehouse

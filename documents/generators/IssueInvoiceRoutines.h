#pragma once

// The invoice that fits a goods issue's subtype, made from committed issues
// and opened for the user: a sales invoice for WZ, WZW and WZD, an export
// invoice for WZE, a purchase correction for a return to the supplier
// (ZEZ). WW and other subtypes make nothing.
//
// Each routine checks the right to create sales documents, refuses or asks
// about issues already invoiced, runs the generator on a transaction
// connection of its own and hands that connection with the new document to
// the document opener (a new document, not modal); the window owns the
// connection and refreshes the caller's views when it closes. The
// generator reads what is committed: the issue window saves its issue
// before it calls these.

#include <QList>

class QTableView;
class QWidget;

// One issue. The opener's result (0 when nothing was opened).
int CreateInvoiceFromWZ(QWidget* Owner, int WzId, int Subtype, int Grouping,
                        const QList<QTableView*>& CallerQueries = {});

// Several issues of one customer and of the subtype given: one invoice for
// all of them. Issues of different customers, or some without a customer
// beside one with, are refused. The opener's result (0 when nothing was
// opened).
int CreateInvoiceFromWZList(QWidget* Owner, const QList<int>& WzIds, int Subtype, int Grouping,
                            const QList<QTableView*>& CallerQueries = {});

// The issue window's three invoice launchers (the issue's id in the
// launcher's arguments; grouping 0, 1 and 2).
void RegisterIssueInvoiceLaunchers();

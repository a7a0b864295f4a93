#pragma once

// Lease documents an invoice writes for returnable goods (packaging,
// containers) sold with its goods: a goods record names, in
// TOWAR_X_TOWARDZ, the leasable goods that go with it, how many per unit
// sold and their lease price per day. The lease (DZ) holds what the
// customer has; its goods issue mirrors that; every hand-over is a proof
// document (DD).
//
// The routines write on the caller's transaction connection (the invoice
// window's) and never commit. Each runs under a savepoint, so a failure is
// undone whole. CreateDZFromFS and CreateDDFromFS run inside the invoice's
// save and show nothing: they throw (kel::db::DbError, or
// kel::generators::ERefused with the text for the user) and the window
// shows it once. EditLeasePeriod shows its error once and answers 0.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDate>

#include <functional>

class QWidget;

// A new lease for the invoice's customer, dated and numbered with the
// invoice, with a line (quantity 0, lease price) for each leasable goods
// item of the invoice, and its goods issue in the workstation's current
// warehouse (WzId). The lease's id; an invoice that does not exist is
// refused (WzId is then 0).
int CreateDZFromFS(int FsId, kel::db::Connection& Connection, int& WzId);

// The proof of the invoice's hand-over to the lease of the issue WzId:
// the leasable quantities of the invoice handed over (and added to the
// lease, whose issue is rebuilt to match), and a return line of 0 for
// every goods item of the lease. The proof's id; an invoice that does not
// exist, or an issue that belongs to no lease, is refused.
int CreateDDFromFS(int FsId, kel::db::Connection& Connection, int WzId);

// The period dialog "Okres dzierżawy": proposed From and To on entry, the
// chosen period on OK; false for Cancel. The lease windows install the
// real dialog; until one is installed the proposed period is taken as it is.
using TLeasePeriodDialog = std::function<bool(QWidget* Owner, int DzId, QDate& From, QDate& To)>;
// Installs the dialog and returns the one installed before (an empty
// function puts back the default).
TLeasePeriodDialog SetLeasePeriodDialog(TLeasePeriodDialog Dialog);

// The first day of the lease's next billing period: the day after the last
// day already billed, else the day after the lease began.
QDate LeaseNextPeriodStart(int DzId, kel::db::Connection& Connection);

// The charge of the lease for a period counted with both ends: the sum
// over its lines of quantity × day price × days, each line rounded to
// grosze.
kel::Decimal LeaseCharge(int DzId, const QDate& From, const QDate& To, kel::db::Connection& Connection);

// The lease's charge from the start of its next period to the server's
// date, or over the period the dialog gives when AskUser. DateFrom and
// DateTo get the period. -1 when the user cancels; 0 when there is nothing
// to charge or a statement failed (the error shown).
kel::Decimal EditLeasePeriod(int DzId, kel::db::Connection& Connection, QDate& DateFrom, QDate& DateTo, bool AskUser,
                             QWidget* Owner = nullptr);

#pragma once

// The statements of the lease windows: the lease and its lines, the proof
// and its two line sets, the customer's other leases, the billing-period
// dialog's lease row and earlier billings. Values go bound; the lines the
// windows change are written through these and the database's triggers
// keep the lease's issue in step.

#include "platform/db/Connection.h"

#include <QString>
#include <QVariant>

namespace kel::leases {

// The lease header: DZ with B_BIEZACY_MIESIAC and NUMER; parameter :ID.
QString LeaseHeaderSql();
// The lease's lines with the goods' name, symbol, unit name and currency
// ("PLN" when the goods has none); parameter :DZ_ID.
QString LeaseLinesSql();
// How many leases the customer has besides Except.
int CustomerLeaseCount(kel::db::Connection& C, int CustomerId, int Except);
// A lease line's net day price or quantity (Field is CENANETTO or ILOSC),
// under a savepoint; the triggers carry a quantity to the lease's issue.
void SetLeaseLineValue(kel::db::Connection& C, int LineId, const QString& Field, const QVariant& Value);
void DeleteLeaseLine(kel::db::Connection& C, int LineId);

// The proof header: DD with B_BIEZACY_MIESIAC and NUMER; parameter :ID.
QString ProofHeaderSql();
// The rows of a proof with a goods item handed over (Issued) or taken
// back, with the goods' name and symbol; parameter :DD_ID.
QString ProofLinesSql(bool Issued);
// A new proof row of the goods at quantity 0 on its own side; its id.
int InsertProofLine(kel::db::Connection& C, int ProofId, int GoodsId, bool Issued);
// A proof row's quantity on its side (ILOSCW or ILOSCP).
void SetProofLineQuantity(kel::db::Connection& C, int LineId, bool Issued, const QVariant& Quantity);
void DeleteProofLine(kel::db::Connection& C, int LineId);

// The billing-period dialog: the lease row with the customer's name and
// AKTYWNA; parameter :DZ_ID.
QString PeriodLeaseSql();
// The earlier billings of a lease's billing goods; parameter :TOWAR_ID.
QString EarlierBillingsSql();

// The lease report: one row per customer, goods item and lease date;
// parameters :AKTYWNA, :GRUPA_ID, :WSZYSTKIE.
QString LeaseReportSql();

} // namespace kel::leases

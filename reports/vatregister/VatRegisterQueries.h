#pragma once

// The VAT registers' data without a window: for a register kind and a
// period, one row per document (and, in a list of its own, per correction)
// with its net and VAT amounts split by VAT rate, in the home currency.
//
// The newer register has a pair of columns per rate used in the period
// (GET_VAT_REJESTR), named "netto" and "vat" followed by the rate's suffix
// (GET_VAT_NAZWA_REJESTR: "23%" gives 23, "zw" gives ZW). A suffix comes
// from the company's data, so it becomes part of the statement only after
// it passed ValidRateSuffix, and only as a quoted identifier; the suffixes
// the rows are compared with, the payment forms and every other value are
// bound. The older register has fixed columns for the rates of before 2011.
//
// Rows are numbered LP from 1 in their list's order (the day of DATA, IDX,
// DATA) by the statement itself: every run and every workstation numbers
// alike.

#include "platform/base/Decimal.h"
#include "reports/base/ReportPeriod.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

namespace kel::db {
class Connection;
}

namespace kel::vatregister {

// "Rejestr dla:" of the dialog.
enum TRegisterKind : int {
    rkSalesAndReceipts = 0,  // "Faktury VAT i paragonów"
    rkInvoices = 1,          // "Faktur VAT"
    rkReceipts = 2,          // "Paragonów"
    rkPurchases = 3,         // "Faktur zakupów"
};
constexpr int RegisterKindCount = 4;
bool IsRegisterKind(int Kind);
// The radio group's captions, by kind.
QStringList RegisterKindCaptions();

// The kind code of a document in PROFIL_X_DOKUMENT: 3 sales, 5 sales
// correction, 4 purchase, 6 purchase correction.
int ProfileDocumentKind(int Kind, bool Corrections);

// The tab captions ("Rejestr faktur VAT %s" with the period text).
QString DocumentsTabCaption(int Kind, const QString& Period);
QString CorrectionsTabCaption(int Kind, const QString& Period);
// The printout's title of the register ("REJESTR - FAKTURY VAT") and the
// caption of its sums ("RAZEM FAKTURY:"); corrections: "RAZEM KOREKTY:".
QString RegisterTitle(int Kind);
QString RegisterSumCaption(int Kind);
QString CorrectionsSumCaption();

// One rate column pair of the newer register.
struct TRegisterRate {
    QString Name;     // U_NAME: the suffix of the rate's columns
    QString Caption;  // U_CAPTION: "23%", or the rate's name for a zero rate
    kel::Decimal Rate;
    bool IsZero() const { return Rate.isZero(); }
};
using TRegisterRates = QVector<TRegisterRate>;

// The rates the documents (Corrections: the corrections) of the kind use
// in the period, highest first; a suffix given by two rates stands once.
TRegisterRates ReadRegisterRates(kel::db::Connection& C, int Kind, bool Corrections, const TReportPeriod& Period);

// Whether a suffix may name a column: letters, digits and "_" only.
bool ValidRateSuffix(const QString& Suffix);
// Throws kel::KelException naming the rate when its suffix may not name a
// column; the run stops before any statement is made of it.
void CheckRateSuffixes(const TRegisterRates& Rates);
// The rate's column names as the datasets give them: "netto23", "vat23".
QString NetField(const QString& Suffix);
QString VatField(const QString& Suffix);

// What the dialog chose beside the kind and the period.
struct TRegisterFilter {
    int ProfileId = 0;           // 0: every profile
    QList<int> PaymentForms;     // the checked forms; 0 ("-brak-") for documents without one
};

// A statement and its bound values (names as the statement writes them).
struct TRegisterQuery {
    QString Sql;
    QVariantMap Params;
};

// The newer register's list of the kind: documents, or with Corrections
// their corrections; a column pair per rate of Rates (checked first).
TRegisterQuery RegisterQuery(int Kind, bool Corrections, const TRegisterRates& Rates, const TReportPeriod& Period,
                             const TRegisterFilter& Filter);

// The older register's fixed rate columns: the predefined rates 22 %, 7 %,
// 5 %, 3 %, 0 % and "zw" (ids -1 to -6).
struct TFixedRate {
    int Id;
    const char* Suffix;
    const char* Caption;
};
const QVector<TFixedRate>& FixedRates();
// The older register's list: NETTO22, VAT22, ... NETTOZW, VATZW, with VAT
// the VAT of 22, 7, 5 and 3 % and NETTO the net of every fixed rate.
TRegisterQuery OldRegisterQuery(int Kind, bool Corrections, const TReportPeriod& Period);

// The fields every list has besides the rate columns, for the grids.
QStringList RegisterFields();

} // namespace kel::vatregister

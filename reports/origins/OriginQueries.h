#pragma once

// The statements of the quantity and weight reports by origin and of their
// documents windows. A party is domestic when its country, trimmed and
// compared without regard to case, is "Polska" or empty (no party at all
// counts as domestic too).
//
// Parameters common to all: :OD and :DO (the half-open period),
// :WSZYSTKIE_GRUPY and :ID_GRUPA_TOWAROW (the goods group), :PRZYJECIE_ALL
// and :B_PRZYJECIE (the receipt origin: all, or the domestic flag to
// match); the issue statements also :WYDANIE_ALL and :B_WYDANIE.

#include <QDateTime>
#include <QString>
#include <QVariantMap>

class TReportGrid;

namespace kel::origins {

// The origin codes of the dialogs and reports.
enum TOrigin { oDomestic = 0, oForeign = 1, oBoth = 2 };

// The parameters of one run or documents list.
struct TOriginFilter {
    QDateTime From;
    QDateTime To;  // the period's days From..To
    int GroupId = 0;  // 0: every group
    int Receipt = oForeign;
    int Issue = oBoth;
};

// Binds the filter's parameters (period, group, both origins) on Grid.
void BindOriginFilter(TReportGrid& Grid, const TOriginFilter& Filter);

// The origin code of a row's domestic flag (1 domestic, 0 foreign).
int OriginOfFlag(int DomesticFlag);

// Issues by origin: per year, month, group, receipt origin and issue
// destination the quantity and weight issued, each issue cost layer traced
// to the receipt it first came on.
QString IssueOriginSql();
// The distinct issues and receipts behind IssueOriginSql's rows.
QString IssueOriginIssuesSql();
QString IssueOriginReceiptsSql();
// Receipts by origin: per year, month, group and receipt origin.
QString ReceiptOriginSql();
// The distinct receipts behind ReceiptOriginSql's rows.
QString ReceiptOriginReceiptsSql();

// "przyjęcia z kraju", "przyjęcia z zagranicy", "przyjęcia z kraju i z
// zagranicy"; "wydania z kraju", ... (the report headings).
QString ReceiptHeadingText(int Origin);
QString IssueHeadingText(int Origin);

} // namespace kel::origins

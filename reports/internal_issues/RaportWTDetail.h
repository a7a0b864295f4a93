#pragma once

// The issue lines of one goods item behind a row of the internal issues
// report ("Wydania na wymianę - <goods>"): on the report's connection, of
// the row's issue type (all types for a row without one) and the report's
// customer. Modal, made and freed by the report; a row opens its issue.

#include "reports/internal_issues/InternalIssuesQueries.h"
#include "ui/BaseModalForm.h"

class TReportGrid;

class TRaportWTDetailForm : public TBaseModalForm {
    Q_OBJECT
public:
    TRaportWTDetailForm(QWidget* Owner, kel::db::Connection* Connection);

    TReportGrid* gridWydania = nullptr;

    // The goods item, its name for the caption, and what the lines count for.
    void SetArgs(int GoodsId, const QString& GoodsName, const kel::internal_issues::TInternalIssuesFilter& Filter);
    // Lists the lines (done on show); a failing query is shown and leaves
    // the list empty.
    void Open();
    // Opens the issue of a row.
    void OpenRow(int Row);

protected:
    void FormShow() override;

private:
    int m_goods = 0;
    kel::internal_issues::TInternalIssuesFilter m_filter;
};

#pragma once
// A document list over a period, as the list benchmarks measure it: the
// first paint of its grid and the whole answer, each against a bare read of
// its own statement for the same period.
#include "bench/support/BareRead.h"
#include "bench/support/FirstPaint.h"
#include "core/MirtSettings.h"
#include "platform/db/QueryModel.h"
#include "ui/BaseListForm.h"
#include "ui/OkresPanel.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

namespace kel::bench {

struct TPeriodListRun {
    qint64 FirstPaint = 0;
    qint64 Whole = 0;
    qint64 Bare = 0;
    int Rows = 0;
    int Listed = 0;
};

// Form is a list window with the period panel, made as
// Form(nullptr, lmBrowse, 0, nullptr); StatementFor(From, To) gives its
// statement with the period written in, To the day after Last.
template <class Form, class Statement>
TPeriodListRun MeasurePeriodList(kel::db::Connection& C, Statement StatementFor, const QDate& From, const QDate& Last)
{
    TPeriodListRun run;
    const TBareRead bare = BareRead(C, StatementFor(From, Last.addDays(1)));
    run.Rows = bare.Rows;
    run.Bare = bare.Ms;
    // The period panel keeps the last period chosen: each run sets its own.
    DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel"));
    QElapsedTimer t;
    t.start();
    Form form(nullptr, lmBrowse, 0, nullptr);
    form.resize(1200, 700);
    form.OkresPanel->SetCOkresChecked(true);
    form.OkresPanel->SetCDataOdValue(From);
    form.OkresPanel->SetCDataDoValue(Last);
    QWidget& viewport = *form.GridListaViewTable->viewport();
    run.FirstPaint = ShowUntilFirstPaint(form, viewport, t);
    while (!form.QList->complete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    run.Whole = t.elapsed();
    run.Listed = form.QList->totalRowCount();
    form.hide();
    return run;
}

// One line: "name: rows (listed); bare read; first paint (ratio); whole
// answer (ratio)".
inline void ReportPeriodList(QTextStream& Out, const char* Name, const TPeriodListRun& R)
{
    Out << Name << ": " << R.Rows << " rows (" << R.Listed << " listed); bare read " << R.Bare
        << " ms; first paint " << R.FirstPaint << " ms (ratio " << Ratio(R.FirstPaint, R.Bare) << "); whole answer "
        << R.Whole << " ms (ratio " << Ratio(R.Whole, R.Bare) << ")\n";
}

// The list for March of Year and for the whole year, after a line naming
// what was filled ("moves: 50000"), a line each.
template <class Form, class Statement>
void MeasureMonthAndYear(QTextStream& Out, kel::db::Connection& C, Statement StatementFor, int Year, const QString& Filled)
{
    const TPeriodListRun month = MeasurePeriodList<Form>(C, StatementFor, QDate(Year, 3, 1), QDate(Year, 3, 31));
    const TPeriodListRun year = MeasurePeriodList<Form>(C, StatementFor, QDate(Year, 1, 1), QDate(Year, 12, 31));
    Out << Filled << "\n";
    ReportPeriodList(Out, "one month", month);
    ReportPeriodList(Out, "whole year", year);
}

} // namespace kel::bench

#pragma once

// A report that reads on a transaction connection of its own: made when
// the window is made, rolled back and freed with it, so that the report
// reads one consistent state of the company for as long as it is open
// and holds nothing of the main connection's.

#include "reports/base/ReportRegistration.h"

#include <QObject>

namespace kel::db {
class Connection;
}

// A new transaction connection for a report; nullptr when it cannot be
// made (the error was shown, owned by Owner).
kel::db::Connection* OpenReportTransaction(QWidget* Owner);
// Form takes Connection over: rolled back and freed when Form goes. Call
// it once the form is made, so that the connection outlives the form's
// grids.
void KeepReportTransaction(QObject* Form, kel::db::Connection* Connection);

// Registers a report made on a connection of its own when the launcher
// hands it none (a connection handed in is used as it is).
template <class Report>
void RegisterReportFormOnOwnTransaction(const char* Name)
{
    RegisterReportWindow(QString::fromLatin1(Name), [](const TReportWindowInputs& In) {
        kel::db::Connection* own = nullptr;
        if (!In.Connection) {
            own = OpenReportTransaction(In.Owner);
            if (!own)
                return TWindow();
        }
        auto* form = new Report(In.Owner, In.AppWindow, own ? own : In.Connection);
        if (own)
            KeepReportTransaction(form, own);
        return TWindow(form);
    });
}

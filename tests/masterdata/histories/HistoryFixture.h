#pragma once

// What the history view tests share: the report fixture (rows written in a
// transaction on the main connection, rolled back at the end), the history
// windows registered (launcher rows a test stubs end with TStubForm), and
// small helpers to show a view, choose its period
// and put its grid on a row.

#include "masterdata/histories/HistoryViewForm.h"
#include "masterdata/histories/HistoryWindows.h"
#include "tests/reports/base/ReportFixture.h"
#include "tests/support/RecordingOpener.h"
#include "tests/ui/launchers/LauncherFixture.h"

#include "ui/OkresPanel.h"

#include <QTableView>

namespace kel::test {

class HistoryFixture : public RolledBackReportFixture {
protected:
    void registerWindows() override
    {
        RolledBackReportFixture::registerWindows();
        RegisterHistoryWindows();
    }

    // Shows a view (which opens its grid) and, for a period view, sets the
    // period to the days From..To.
    static void showFor(THistoryViewForm& Form, const QDate& From = {}, const QDate& To = {})
    {
        Form.show();
        processEvents();
        if (From.isValid())
            choose(Form, From, To);
    }
    static void choose(THistoryViewForm& Form, const QDate& From, const QDate& To)
    {
        Form.OkresPanel->SetCRokChecked(false);
        Form.OkresPanel->SetCOkresChecked(true);
        Form.OkresPanel->SetCDataOdValue(From);
        Form.OkresPanel->SetCDataDoValue(To);
        Form.OkresPanel->Apply();
        processEvents();
    }
    static void selectRow(THistoryGridForm& Form, int Row)
    {
        Form.Grid->View->setCurrentIndex(Form.Grid->Model->index(Row, 0));
    }
    // The texts of the messages shown since the last clear.
    static QStringList shownTexts()
    {
        QStringList out;
        for (const RecordedMessage& m : recorder().messages())
            out << m.text();
        return out;
    }
};

} // namespace kel::test

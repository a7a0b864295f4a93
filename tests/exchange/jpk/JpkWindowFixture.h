#pragma once

// What the tests of the JPK windows share: a company database whose rows
// each test rolls back, the files' time stamp fixed, the save dialog
// answered from a list (each name it proposed and its filters kept), no
// folder remembered from an earlier save, and the report dialogs and the
// JPK windows registered.
#include "exchange/jpk/RaportJPK.h"
#include "exchange/jpk/RaportJPKVat3.h"
#include "tests/reports/base/ReportFixture.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <functional>

namespace kel::test {

class JpkWindowFixture : public RolledBackReportFixture {
protected:
    // The fixture's own set-up with Clock as the files' time stamp; false
    // when the test is skipped (no test cluster).
    bool SetUpJpkWindow(std::function<QDateTime()> Clock)
    {
        RolledBackReportFixture::SetUp();
        if (IsSkipped())
            return false;
        SetJpkClock(std::move(Clock));
        SetJpkFileChooser([this](QString& FileName, const QString& Filters, QWidget*) {
            proposed << FileName;
            filters = Filters;
            if (answers.isEmpty())
                return false;
            FileName = answers.takeFirst();
            return true;
        });
        SetLastJpkFolder(QString());
        return true;
    }
    void TearDown() override
    {
        SetJpkFileChooser({});
        SetJpkClock({});
        SetLastJpkFolder(QString());
        RolledBackReportFixture::TearDown();
    }
    void registerWindows() override
    {
        RegisterBaseReportParamDialog();
        RegisterJpkWindows();
    }

    // A JPK window of type TForm, shown; shown without a modal run, it
    // frees itself when closed.
    template <class TForm>
    TForm& shownWindow()
    {
        auto& f = *new TForm(nullptr, 0);
        f.show();
        processEvents();
        return f;
    }
    // "Zapisz XML" of F answered with Path: the bytes saved there, none
    // when nothing was.
    QByteArray saveTo(TRaportJPKForm& F, const QString& Path)
    {
        answers << Path;
        F.actZapiszXML->trigger();
        QFile file(Path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList proposed;  // the names the save dialog was given, in turn
    QString filters;       // the filters it was last given
    QStringList answers;   // the names it answers in turn; none left: cancelled
};

} // namespace kel::test

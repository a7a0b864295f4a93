#pragma once

// A report test that prints: the windows float, the templates come from
// the program's folder, a preview hands its pages to the test (previews
// counts them, dump holds the last one as DumpReport text), a print goes
// to a PDF printer and raw printing is off; the raw printer's spooler and
// the printer's file are put back afterwards.

#include "core/Login.h"
#include "platform/rawprint/RAWPrinter.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportTemplate.h"
#include "tests/reports/base/ReportFixture.h"
#include "ui/print/ReportPreview.h"

#include <QPrinter>

namespace kel::test {

class PrintingReportFixture : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        if (IsSkipped())
            return;
        FloatingWindows = true;
        MirtValues.DIGLA = false;
        kel::report::SetReportTemplatesFolder(QString());
        kel::report::SetReportPreviewHook([this](const kel::report::PreviewRequest& R) {
            ++previews;
            dump = kel::report::DumpReport(*R.report);
        });
        kel::report::ReportPrinter().setOutputFormat(QPrinter::PdfFormat);
    }
    void TearDown() override
    {
        if (DM && DM->RAWPrinter)
            DM->RAWPrinter->SetSpooler(nullptr);
        kel::report::SetReportPreviewHook(nullptr);
        kel::report::ReportPrinter().setOutputFileName({});
        MirtValues.DIGLA = false;
        ReportFixture::TearDown();
    }

    int previews = 0;
    QString dump;
};

} // namespace kel::test

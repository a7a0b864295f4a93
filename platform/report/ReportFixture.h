#pragma once

// A fixture: the variables, datasets and pictures of one run of a
// template, in a JSON file, for the command-line renderer and for tests.
// README.md shows the format.

#include "platform/report/ReportRender.h"
#include "platform/report/ReportTemplate.h"

namespace kel::report {

// Reads the fixture and hands its contents to the report. False with
// Error (the fixture file and, for bad JSON, the line and column) when the
// file cannot be read, a value does not fit its field's type, or a picture
// or page it names is not in the template; the report may then be
// partly filled. Info, when given, gets the fixture's "title" and
// "author".
bool ApplyReportFixture(Report& report, const QString& fixturePath, ReportError* error = nullptr,
                        PdfInfo* info = nullptr);

} // namespace kel::report

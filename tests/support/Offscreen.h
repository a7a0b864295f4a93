#pragma once

#include <QString>

class QWidget;

namespace kel::test {

// Lets pending events (layouts, timers due now, deferred deletes) run.
void processEvents(int milliseconds = 0);
// Saves a picture of the widget into the test artefact folder
// (KEL_TEST_ARTIFACTS, else the working folder); returns the file's path.
QString grabToPng(QWidget* widget, const QString& baseName);

} // namespace kel::test

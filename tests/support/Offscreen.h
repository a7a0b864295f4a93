#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kel::test {

// Lets pending events (layouts, timers due now, deferred deletes) run.
void processEvents(int milliseconds = 0);
// Saves a picture of the widget into the test artefact folder
// (KEL_TEST_ARTIFACTS, else the working folder); returns the file's path.
QString grabToPng(QWidget* widget, const QString& baseName);

// What a look at a window would find wrong, one line each: a visible
// label, button or check box whose text is wider than its room or that
// lies partly outside the window, and a window partly off its screen's
// available area. Empty when the window looks tidy.
QStringList untidyPlaces(QWidget* window);

} // namespace kel::test

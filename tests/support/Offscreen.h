#pragma once

#include <QString>
#include <QStringList>

class QElapsedTimer;
class QWidget;

namespace kel::test {

// Lets pending events (layouts, timers due now, deferred deletes) run.
void processEvents(int milliseconds = 0);
// Whether a test may act on a shown window as a user would: it is visible
// and active. The offscreen platform activates a window a moment after it
// shows; a click made before that races the activation, which then reaches
// the window after it has closed and moves its focus (and a dialog's
// default button with it) to a button nobody chose.
bool readyForInput(const QWidget* window);
// How long a helper that waits for readyForInput waits before it acts
// anyway, so that a window the platform never activates cannot hang a test.
constexpr int kActivationWaitMs = 5000;
// readyForInput, or true anyway once Waited (started when the helper began
// to wait) has passed kActivationWaitMs.
bool readyForInput(const QWidget* window, const QElapsedTimer& waited);

// Saves a picture of the widget into the test artefact folder
// (KEL_TEST_ARTIFACTS, else the working folder); returns the file's path.
QString grabToPng(QWidget* widget, const QString& baseName);

// The widgets Tab visits in Window, in their order, by object name (the
// class name in angle brackets for an unnamed one), a blank between; an
// editor's inner line edit, which hands its focus on, is left out.
QString tabChain(QWidget* Window);

// What a look at a window would find wrong, one line each: a visible
// label, button or check box whose text is wider than its room or that
// lies partly outside the window, and a window partly off its screen's
// available area. Empty when the window looks tidy.
QStringList untidyPlaces(QWidget* window);

} // namespace kel::test

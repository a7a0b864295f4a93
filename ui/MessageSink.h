#pragma once

#include <QString>

class QWidget;

namespace kel::ui {

// What a message function asks of the screen. The message functions work
// out captions, buttons and remembered answers; a sink only shows the
// request and reports the button pressed. The program shows real dialogs;
// tests install a recorder.
enum class DialogKind { Info, Error, Question, ThreeWay, Progress, SystemBox };

// The icon beside the text; Default takes the one of the request's kind.
enum class DialogIcon { Default, None, Information, Error, Question };

// Numeric values of the platform's modal results, which callers compare with.
enum class ModalResult { None = 0, OK = 1, Cancel = 2, Yes = 6, No = 7 };

struct DialogRequest {
    DialogKind kind = DialogKind::Info;
    DialogIcon icon = DialogIcon::Default;
    QWidget* owner = nullptr;
    QString caption;            // already defaulted ("Informacja", ...)
    QString text;
    int width = 400;
    int height = 180;
    bool centred = true;        // text alignment
    bool showOk = false;
    bool showYes = false;
    bool showNo = false;
    bool showCancel = false;
    QString cancelCaption;      // caption of the second/third button
    bool cancelOnEscape = true; // Esc presses Cancel
    bool focusYes = false;
    bool showRemember = false;
    QString rememberCaption;
    bool stayOnTop = false;
    bool beep = false;
};

struct DialogAnswer {
    ModalResult result = ModalResult::None;
    bool rememberTicked = false;
};

class MessageSink {
public:
    virtual ~MessageSink();
    // Shows a modal request and waits for the answer.
    virtual DialogAnswer show(const DialogRequest& request) = 0;
    // Shows a non-modal window (progress message) and hands it over; the
    // caller owns and frees it.
    virtual QWidget* showNonModal(const DialogRequest& request) = 0;
};

// The sink in use; the real dialogs when none was installed.
MessageSink& messageSink();
// Installs a sink (nullptr restores the real dialogs); returns the previous
// one. The caller keeps ownership.
MessageSink* setMessageSink(MessageSink* sink);
// The real dialog sink, registered by the dialog unit.
void setDefaultMessageSink(MessageSink* sink);

} // namespace kel::ui

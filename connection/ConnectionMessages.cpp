/*
 * Puts the connection code's notices, errors and yes/no questions on screen through the
 * program-wide message sink. Each function fills a DialogRequest and hands it to the sink in
 * force, so one has to be installed before the first call. ScopedMessageSink sees to that for its
 * lifetime, with the host's sink or, where there is none at all, with the plain message boxes
 * defined here.
 */
#include "connection/ConnectionMessages.h"

#include "ui/MessageSink.h"

#include <QMessageBox>

#include <stdexcept>

namespace kel::connection {

namespace {

using kel::ui::DialogAnswer;
using kel::ui::DialogKind;
using kel::ui::DialogRequest;
using kel::ui::ModalResult;

// Plain message boxes for a host that brings no message functions.
class BoxSink : public kel::ui::MessageSink {
public:
    DialogAnswer show(const DialogRequest& request) override
    {
        QMessageBox box(request.owner);
        box.setWindowTitle(request.caption);
        box.setText(QString(request.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        switch (request.kind) {
        case DialogKind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case DialogKind::Question:
        case DialogKind::ThreeWay:
            box.setIcon(QMessageBox::Question);
            break;
        default:
            box.setIcon(QMessageBox::Information);
            break;
        }
        QMessageBox::StandardButtons buttons;
        if (request.showOk)
            buttons |= QMessageBox::Ok;
        if (request.showYes)
            buttons |= QMessageBox::Yes;
        if (request.showNo)
            buttons |= QMessageBox::No;
        if (request.showCancel)
            buttons |= QMessageBox::Cancel;
        // A request that names no button still gets OK.
        box.setStandardButtons(buttons ? buttons : QMessageBox::StandardButtons(QMessageBox::Ok));
        // With both buttons shown, focusYes decides which one Enter presses; with Yes but no No,
        // Yes is the default whatever focusYes says.
        if (request.showYes)
            box.setDefaultButton(request.focusYes || !request.showNo ? QMessageBox::Yes : QMessageBox::No);
        DialogAnswer answer;
        // In a box with Yes and No but no Cancel, Qt treats No as the escape button, so closing it
        // answers No.
        switch (box.exec()) {
        case QMessageBox::Yes:
            answer.result = ModalResult::Yes;
            break;
        case QMessageBox::No:
            answer.result = ModalResult::No;
            break;
        case QMessageBox::Cancel:
            answer.result = ModalResult::Cancel;
            break;
        default:
            answer.result = ModalResult::OK;
            break;
        }
        return answer;
    }

    QWidget* showNonModal(const DialogRequest& request) override
    {
        // Returns at once, without waiting for an answer. An owner, when given, is the Qt parent
        // and deletes the box along with itself.
        auto* box = new QMessageBox(QMessageBox::Information, request.caption, request.text,
                                    QMessageBox::NoButton, request.owner);
        box->show();
        return box;
    }
};

BoxSink& boxSink()
{
    // Lives until the program ends, so the pointer given to setMessageSink outlasts the scope that
    // installed it.
    static BoxSink sink;
    return sink;
}

// Leaves the button flags at their defaults; each caller switches on the ones it needs.
DialogRequest request(DialogKind kind, const QString& caption, const QString& text, QWidget* owner)
{
    DialogRequest r;
    r.kind = kind;
    r.owner = owner;
    r.caption = caption;
    r.text = text;
    return r;
}

} // namespace

void ShowConnectionInfo(const QString& Text, QWidget* Owner)
{
    DialogRequest r = request(DialogKind::Info, QStringLiteral("Kel"), Text, Owner);
    r.showOk = true;
    kel::ui::messageSink().show(r);
}

void ShowConnectionError(const QString& Text, QWidget* Owner)
{
    DialogRequest r = request(DialogKind::Error, QStringLiteral("Kel"), Text, Owner);
    r.showOk = true;
    kel::ui::messageSink().show(r);
}

bool AskConnectionQuestion(const QString& Text, QWidget* Owner)
{
    DialogRequest r = request(DialogKind::Question, QStringLiteral("Kel"), Text, Owner);
    r.showYes = true;
    r.showNo = true;
    r.cancelOnEscape = false;
    r.focusYes = true;
    return kel::ui::messageSink().show(r).result == ModalResult::Yes;
}

// A given host replaces whatever sink is in force. Without one, an existing sink stays, and the
// box sink goes in only when messageSink() throws std::logic_error.
ScopedMessageSink::ScopedMessageSink(kel::ui::MessageSink* Host)
{
    if (Host) {
        m_previous = kel::ui::setMessageSink(Host);
        m_installed = true;
        return;
    }
    try {
        (void)kel::ui::messageSink();
    } catch (const std::logic_error&) {
        m_previous = kel::ui::setMessageSink(&boxSink());
        m_installed = true;
    }
}

ScopedMessageSink::~ScopedMessageSink()
{
    // Restores only what the constructor replaced. Nested scopes must end in reverse order, since
    // each puts back the sink it found.
    if (m_installed)
        kel::ui::setMessageSink(m_previous);
}

} // namespace kel::connection

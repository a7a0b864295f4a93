#pragma once

// The library's messages go through the message sink; a host hands its own
// sink over for the time of a call, so its message functions (and a test's
// recorder) see them.

#include <QString>

class QWidget;

namespace kel::ui {
class MessageSink;
}

namespace kel::connection {

void ShowConnectionInfo(const QString& Text, QWidget* Owner);
void ShowConnectionError(const QString& Text, QWidget* Owner);
// True for Yes.
bool AskConnectionQuestion(const QString& Text, QWidget* Owner);

// Installs the host's sink (or, for nullptr, a sink of the library's own
// when none is in place) until the scope ends.
class ScopedMessageSink {
public:
    explicit ScopedMessageSink(kel::ui::MessageSink* Host);
    ~ScopedMessageSink();
    ScopedMessageSink(const ScopedMessageSink&) = delete;
    ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

private:
    kel::ui::MessageSink* m_previous = nullptr;
    bool m_installed = false;
};

} // namespace kel::connection

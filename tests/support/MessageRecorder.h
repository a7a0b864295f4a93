#pragma once

#include "tests/support/QtPrinters.h"
#include "ui/MessageSink.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace kel::test {

struct RecordedMessage {
    ui::DialogRequest request;
    ui::DialogAnswer answer;
    ui::DialogKind kind() const { return request.kind; }
    const QString& caption() const { return request.caption; }
    const QString& text() const { return request.text; }
};

// Stands in for the dialogs in tests: keeps every request and answers
// from a script. A question nobody scripted an answer for fails the test,
// so no test silently depends on a default button.
class MessageRecorder : public ui::MessageSink {
public:
    // Queues the answer for the next modal request.
    void answer(ui::ModalResult result, bool tickRemember = false);
    void clear();

    const std::vector<RecordedMessage>& messages() const { return m_messages; }
    size_t count() const { return m_messages.size(); }
    size_t count(ui::DialogKind kind) const;
    const RecordedMessage& last() const;
    // The texts of every message shown that was not a question, in order.
    QStringList shownTexts() const;
    size_t pendingAnswers() const { return m_answers.size(); }
    // Called with every request as it is shown, before it is answered
    // (what holds at the moment a dialog waits for the user); kept until
    // set again, not by clear().
    std::function<void(const ui::DialogRequest&)> onShow;

    ui::DialogAnswer show(const ui::DialogRequest& request) override;
    QWidget* showNonModal(const ui::DialogRequest& request) override;

private:
    std::deque<ui::DialogAnswer> m_answers;
    std::vector<RecordedMessage> m_messages;
};

// The recorder that the test main installs for every test binary.
MessageRecorder& recorder();

} // namespace kel::test

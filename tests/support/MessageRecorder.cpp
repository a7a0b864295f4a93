/*
 * Keeps dialog requests instead of showing them and replies from a first-in, first-out queue.
 * Scripted answers must be queued before the code that raises the dialog runs, because show()
 * replies at once. recorder() hands out one static object, so its messages and unused answers last
 * from test to test until clear().
 */
#include "MessageRecorder.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace kel::test {

MessageRecorder& recorder()
{
    static MessageRecorder r;
    return r;
}

void MessageRecorder::answer(ui::ModalResult result, bool tickRemember)
{
    m_answers.push_back({result, tickRemember});
}

void MessageRecorder::clear()
{
    m_answers.clear();
    m_messages.clear();
}

size_t MessageRecorder::count(ui::DialogKind kind) const
{
    size_t n = 0;
    for (const auto& m : m_messages)
        n += m.kind() == kind ? 1 : 0;
    return n;
}

QStringList MessageRecorder::shownTexts() const
{
    QStringList out;
    for (const auto& m : m_messages)
        if (m.kind() != ui::DialogKind::Question)
            out << m.text();
    return out;
}

const RecordedMessage& MessageRecorder::last() const
{
    // Static, so that the reference stays valid after the return when nothing was recorded.
    static RecordedMessage none;
    return m_messages.empty() ? none : m_messages.back();
}

ui::DialogAnswer MessageRecorder::show(const ui::DialogRequest& request)
{
    if (onShow)
        onShow(request);
    ui::DialogAnswer a;
    // Any modal request takes the front answer, a plain message too, so a script must cover the
    // modal dialogs in order.
    if (!m_answers.empty()) {
        a = m_answers.front();
        m_answers.pop_front();
    } else if (request.kind == ui::DialogKind::Question || request.kind == ui::DialogKind::ThreeWay) {
        ADD_FAILURE() << "unanswered question: " << request.text.toStdString();
        a.result = ui::ModalResult::No;
    } else {
        a.result = ui::ModalResult::OK;
    }
    m_messages.push_back({request, a});
    return a;
}

QWidget* MessageRecorder::showNonModal(const ui::DialogRequest& request)
{
    if (onShow)
        onShow(request);
    m_messages.push_back({request, {}});
    return new QWidget(request.owner);
}

} // namespace kel::test

/*
 * Builds the two update windows in code and keeps the running log and percentage of the first one.
 * Log text goes into a string list, and each change rewrites the memo from that list. Each step
 * raises a counter, turns it into a percentage, then repaints and runs pending events, so the
 * window stays alive while the caller works on the same thread. The total has to be set before the
 * first step for the percentages to be meaningful. The second window gets its whole log in one
 * call.
 */
#include "KelUpdateForms.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Uses the widget's current size, so call it after resize(). With a 460 by 320 window on an
// available area of 1920 by 1040 at the origin, the centre is (959, 519) and the window moves to
// (729, 359). If no screen is found, the position is left alone.
void centreOnScreen(QWidget* w)
{
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect area = screen->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

} // namespace

Qt::WindowFlags KelUpdateWindowFlags()
{
    // CustomizeWindowHint switches off the default title bar hints, so just the title and the
    // close button asked for here remain, without minimise or maximise.
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint
           | Qt::CustomizeWindowHint;
}

// Halves go to the even neighbour: 1 of 8 is 12.5 and gives "12%", while 3 of 8 is 37.5 and gives
// "38%". A total of zero or less counts as 1, which avoids dividing by zero. The result is not
// capped, so 5 of 4 gives "125%".
QString ProgressPercentText(int step, int total)
{
    if (total <= 0)
        total = 1;
    // nearbyint follows the current rounding mode: to nearest, halves even.
    const double percent = std::nearbyint(double(step) * 100.0 / double(total));
    return QString::number(static_cast<long long>(percent)) + u'%';
}

// The owner stays the caller's; the windows stand on the desktop and are
// freed by the update itself, so the owner only serves as the caller's
// anchor and is not made the Qt parent.
TKelUpdateProgressForm::TKelUpdateProgressForm(QObject* /*Owner*/)
    : QWidget(nullptr, KelUpdateWindowFlags())
{
    setObjectName(QStringLiteral("KelUpdateProgressForm"));
    setWindowTitle(QStringLiteral("Kelmarket"));
    resize(460, 320);

    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(8, 8, 8, 4);
    lblCaption = new QLabel(QStringLiteral("Postęp aktualizacji:"), top);
    lblProgress = new QLabel(QStringLiteral("100%"), top);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    QFont bold = lblProgress->font();
    bold.setBold(true);
    lblProgress->setFont(bold);
    lblWait = new QLabel(QStringLiteral("proszę czekać..."), top);
    topLayout->addWidget(lblCaption);
    topLayout->addWidget(lblProgress);
    topLayout->addWidget(lblWait);
    topLayout->addStretch(1);

    memoUpdate = new QPlainTextEdit(this);
    memoUpdate->setObjectName(QStringLiteral("memoUpdate"));
    memoUpdate->setReadOnly(true);

    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 4, 8, 8);
    btnClose = new QPushButton(QStringLiteral("Zamknij"), bottom);
    btnClose->setEnabled(false);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(btnClose);
    bottomLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(memoUpdate, 1);
    layout->addWidget(bottom);

    // The empty second entry is the line that the first appendToLastLine() extends, which keeps
    // the heading intact.
    m_lines << QStringLiteral("Aktualizacja bazy danych...") << QString();
    showLines();
    centreOnScreen(this);
}

// The counter goes up before the text is made, so the label counts the step just reported: with a
// total of 4, the first call shows "25%".
void TKelUpdateProgressForm::advance()
{
    ++m_step;
    lblProgress->setText(ProgressPercentText(m_step, m_total));
    refresh();
}

void TKelUpdateProgressForm::addLine(const QString& line)
{
    m_lines << line;
    showLines();
}

void TKelUpdateProgressForm::appendToLastLine(const QString& text)
{
    // last() needs a non-empty list, so an empty one gets a blank entry to extend.
    if (m_lines.isEmpty())
        m_lines << QString();
    m_lines.last() += text;
    showLines();
}

void TKelUpdateProgressForm::showLines()
{
    // setPlainText() puts the cursor back at the start, so it has to be moved to the end each time
    // for the newest line to stay in view.
    memoUpdate->setPlainText(m_lines.join(u'\n'));
    memoUpdate->moveCursor(QTextCursor::End);
    memoUpdate->ensureCursorVisible();
}

void TKelUpdateProgressForm::refresh()
{
    repaint();
    // Other handlers, such as one for closing the window, can run inside this call, so callers
    // must expect that before it returns.
    QCoreApplication::processEvents();
}

TKelUpdateFinishForm::TKelUpdateFinishForm(QObject* /*Owner*/)
    : QDialog(nullptr, KelUpdateWindowFlags())
{
    setObjectName(QStringLiteral("KelUpdateFinishForm"));
    setWindowTitle(QStringLiteral("Kelmarket"));
    resize(520, 380);

    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(8, 8, 8, 4);
    lblCaption = new QLabel(QStringLiteral("Log aktualizacji:"), top);
    topLayout->addWidget(lblCaption);
    topLayout->addStretch(1);

    memoUpdate = new QPlainTextEdit(this);
    memoUpdate->setObjectName(QStringLiteral("memoUpdate"));
    memoUpdate->setReadOnly(true);
    memoUpdate->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 4, 8, 8);
    btnClose = new QPushButton(QStringLiteral("Zamknij"), bottom);
    btnClose->setDefault(true);
    btnClose->setAutoDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(btnClose);
    bottomLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(memoUpdate, 1);
    layout->addWidget(bottom);
    centreOnScreen(this);
}

void TKelUpdateFinishForm::setLog(const QStringList& lines)
{
    memoUpdate->setPlainText(lines.join(u'\n'));
    memoUpdate->moveCursor(QTextCursor::End);
    memoUpdate->ensureCursorVisible();
    // With the focus on the button instead of the memo, the keyboard can close the window at once.
    btnClose->setFocus();
}

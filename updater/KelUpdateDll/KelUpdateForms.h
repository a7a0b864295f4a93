#pragma once

// The two windows of the schema update: the progress window shown while the
// scripts run, and the result window that holds the whole update log.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Both windows stand on the desktop with a taskbar button of their own and
// stay on top of the caller's windows.
Qt::WindowFlags KelUpdateWindowFlags();

class TKelUpdateProgressForm : public QWidget {
    Q_OBJECT
public:
    explicit TKelUpdateProgressForm(QObject* Owner = nullptr);

    QLabel* lblCaption = nullptr;     // "Postęp aktualizacji:"
    QLabel* lblProgress = nullptr;    // the percent
    QLabel* lblWait = nullptr;        // "proszę czekać..."
    QPlainTextEdit* memoUpdate = nullptr;
    QPushButton* btnClose = nullptr;  // "Zamknij", never enabled

    // The number of steps the progress counts up to.
    void setStepTotal(int total) { m_total = total; }
    int stepTotal() const { return m_total; }
    int step() const { return m_step; }

    // One step more: the label shows the new percent, the window repaints
    // and pending window messages are processed.
    void advance();

    // The log, one entry per memo line.
    void addLine(const QString& line);
    void appendToLastLine(const QString& text);
    const QStringList& lines() const { return m_lines; }

    // Repaints and lets pending window messages run.
    void refresh();

private:
    void showLines();
    QStringList m_lines;
    int m_total = 1;
    int m_step = 0;
};

class TKelUpdateFinishForm : public QDialog {
    Q_OBJECT
public:
    explicit TKelUpdateFinishForm(QObject* Owner = nullptr);

    QLabel* lblCaption = nullptr;      // "Log aktualizacji:"
    QPlainTextEdit* memoUpdate = nullptr;
    QPushButton* btnClose = nullptr;   // "Zamknij", the default button

    // Fills the memo and puts the caret at the end so the last lines show.
    void setLog(const QStringList& lines);
};

// The percent label's text for a step out of a total: rounded to the
// nearest integer, halves to the even neighbour, followed by "%".
QString ProgressPercentText(int step, int total);

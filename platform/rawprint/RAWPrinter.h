#pragma once

// The raw printer: ready-made bytes go to a print queue as they are, with
// no driver rendering, so a printout may mix its text with the printer's
// own control sequences (ESC/P on dot-matrix printers). The printer adds
// only line ends (LF then CR) and form feeds.
//
// A job steps through four states, one step at a time and only when the
// spooler call of that step succeeded: 0 closed, 1 printer open,
// 2 document started, 3 page started. Bytes are accepted in state 3 only.
// No operation throws on a spooler failure: it shows as a state that did
// not advance or a false result.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace kel::rawprint {

// What the printer needs of a print spooler. Each call answers whether
// it succeeded; Write answers how many bytes were taken.
class Spooler {
public:
    virtual ~Spooler() = default;
    // The system's default queue; empty when there is none.
    virtual QString DefaultPrinter() = 0;
    virtual bool OpenPrinter(const QString& Name) = 0;
    // Starts a raw document (no conversion of its bytes) named Title.
    virtual bool StartDocument(const QString& Title) = 0;
    virtual bool StartPage() = 0;
    virtual qint64 Write(const char* Data, qint64 Size) = 0;
    virtual bool EndPage() = 0;
    virtual bool EndDocument() = 0;
    // Drops the document started, so nothing of it is printed.
    virtual bool AbortDocument() = 0;
    virtual bool ClosePrinter() = 0;
};

// The system's spooler (CUPS): a document is one raw job on the queue.
std::unique_ptr<Spooler> MakeCupsSpooler();

// One job as the file target kept it.
struct FileJob {
    QString Printer;
    QString Title;
    QByteArray Bytes;
};

// A spooler whose queues are a file: every finished job is appended to
// the file, and the jobs are kept in memory with their queue and title.
// An aborted job leaves nothing behind. For tests and for workstations
// that print into a file on purpose.
class FileSpooler : public Spooler {
public:
    explicit FileSpooler(QString Path, QString DefaultName = QStringLiteral("file"));
    QString DefaultPrinter() override { return m_default; }
    bool OpenPrinter(const QString& Name) override;
    bool StartDocument(const QString& Title) override;
    bool StartPage() override { return m_inDocument; }
    qint64 Write(const char* Data, qint64 Size) override;
    bool EndPage() override { return m_inDocument; }
    bool EndDocument() override;
    bool AbortDocument() override;
    bool ClosePrinter() override;

    void SetDefaultPrinter(const QString& Name) { m_default = Name; }
    const QString& Path() const { return m_path; }
    const std::vector<FileJob>& Jobs() const { return m_jobs; }

private:
    QString m_path;
    QString m_default;
    QString m_printer;
    bool m_open = false;
    bool m_inDocument = false;
    FileJob m_current;
    std::vector<FileJob> m_jobs;
};

class TRAWPrinter : public QObject {
    Q_OBJECT
public:
    // The system's spooler unless one is given.
    explicit TRAWPrinter(QObject* Owner = nullptr, std::unique_ptr<Spooler> Target = nullptr);
    // A job still open is aborted, so nothing half-written prints.
    ~TRAWPrinter() override;

    // The job's name in the print queue.
    QString DocumentTitle;
    // The queue; empty means the default, looked up by BeginDoc.
    QString PrinterName;

    // Replaces the spooler; a job still open on the old one is aborted.
    void SetSpooler(std::unique_ptr<Spooler> Target);
    Spooler* CurrentSpooler() const { return m_spooler.get(); }
    int State() const { return m_state; }

    // The default queue's name (leading blanks and anything after a
    // comma dropped) into PrinterName; false when there is none.
    bool SelectDefaultPrinter();
    // True when the job reached state 3; on an open job it does nothing,
    // so the lines that follow join that job.
    bool BeginDoc();
    // Ends the page, the document and closes the printer, each from its
    // state; stops at a step that fails. True when back in state 0.
    bool EndDoc();
    // Drops the document (from state 2 or 3) and closes the printer.
    bool Abort();
    // Writes only in state 3; the count the spooler took.
    qint64 WriteBuffer(const char* Data, qint64 Size);
    // True when every byte was taken (nothing to write is a success).
    bool WriteString(const QByteArray& Bytes);
    // The bytes, then LF and CR.
    bool WriteLine(const QByteArray& Bytes);
    // One form feed.
    bool NewPage();

private:
    std::unique_ptr<Spooler> m_spooler;
    int m_state = 0;
};

} // namespace kel::rawprint

using kel::rawprint::TRAWPrinter;

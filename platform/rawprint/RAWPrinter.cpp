/*
 * Moves a print job through a spooler and provides a spooler that collects jobs for a file. In the
 * printer, BeginDoc, EndDoc and Abort are chains of tests on m_state: each step that succeeds
 * enables the next in the same call, and a later call resumes where the last one stopped. The file
 * spooler keeps its own order with m_open and m_inDocument, gathering bytes in m_current until the
 * document ends.
 */
#include "platform/rawprint/RAWPrinter.h"

#include <QFile>

namespace kel::rawprint {

// ---- file target

FileSpooler::FileSpooler(QString Path, QString DefaultName)
    : m_path(std::move(Path))
    , m_default(std::move(DefaultName))
{
}

bool FileSpooler::OpenPrinter(const QString& Name)
{
    if (m_open || Name.isEmpty())
        return false;
    m_open = true;
    m_printer = Name;
    return true;
}

bool FileSpooler::StartDocument(const QString& Title)
{
    if (!m_open || m_inDocument)
        return false;
    m_inDocument = true;
    m_current = FileJob{m_printer, Title, {}};
    return true;
}

qint64 FileSpooler::Write(const char* Data, qint64 Size)
{
    if (!m_inDocument || Size < 0)
        return 0;
    m_current.Bytes.append(Data, Size);
    return Size;
}

bool FileSpooler::EndDocument()
{
    if (!m_inDocument)
        return false;
    // With no path the job is kept in memory only. A failed write returns before m_inDocument is
    // cleared, so the document stays open and can still be aborted.
    if (!m_path.isEmpty()) {
        QFile f(m_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(m_current.Bytes) != m_current.Bytes.size())
            return false;
    }
    m_inDocument = false;
    m_jobs.push_back(std::move(m_current));
    // A moved-from job has unspecified contents, so it is reset before the next document.
    m_current = {};
    return true;
}

bool FileSpooler::AbortDocument()
{
    if (!m_inDocument)
        return false;
    m_inDocument = false;
    m_current = {};
    return true;
}

bool FileSpooler::ClosePrinter()
{
    // An open document has to be ended or aborted first.
    if (!m_open || m_inDocument)
        return false;
    m_open = false;
    m_printer.clear();
    return true;
}

// ---- the printer

TRAWPrinter::TRAWPrinter(QObject* Owner, std::unique_ptr<Spooler> Target)
    : QObject(Owner)
    , m_spooler(Target ? std::move(Target) : MakeCupsSpooler())
{
}

TRAWPrinter::~TRAWPrinter()
{
    // Members outlive the destructor's body, so the spooler is still there to take the abort.
    if (m_state > 0)
        Abort();
}

void TRAWPrinter::SetSpooler(std::unique_ptr<Spooler> Target)
{
    if (m_state > 0)
        Abort();
    // A spooler that would not let go of its job is dropped all the same:
    // the new one starts closed.
    m_state = 0;
    m_spooler = Target ? std::move(Target) : MakeCupsSpooler();
}

bool TRAWPrinter::SelectDefaultPrinter()
{
    QString name = m_spooler->DefaultPrinter();
    int i = 0;
    while (i < name.size() && name.at(i) == QLatin1Char(' '))
        ++i;
    name = name.mid(i);
    const int comma = name.indexOf(QLatin1Char(','));
    if (comma >= 0)
        name = name.left(comma);
    // "  lp1,x" becomes "lp1". PrinterName is overwritten even when no name was found.
    PrinterName = name;
    return !name.isEmpty();
}

bool TRAWPrinter::BeginDoc()
{
    // The queue is chosen only in state 0; after a failed StartDocument, another call retries with
    // the printer already open.
    if (m_state == 0) {
        if (PrinterName.isEmpty())
            SelectDefaultPrinter();
        if (!PrinterName.isEmpty() && m_spooler->OpenPrinter(PrinterName))
            m_state = 1;
    }
    if (m_state == 1 && m_spooler->StartDocument(DocumentTitle))
        m_state = 2;
    if (m_state == 2 && m_spooler->StartPage())
        m_state = 3;
    return m_state == 3;
}

bool TRAWPrinter::EndDoc()
{
    if (m_state == 3 && m_spooler->EndPage())
        m_state = 2;
    if (m_state == 2 && m_spooler->EndDocument())
        m_state = 1;
    if (m_state == 1 && m_spooler->ClosePrinter())
        m_state = 0;
    return m_state == 0;
}

bool TRAWPrinter::Abort()
{
    // State 1 has no document to drop, so it goes straight to closing. If the spooler refuses, the
    // state stays and the result is false.
    if ((m_state == 2 || m_state == 3) && m_spooler->AbortDocument())
        m_state = 1;
    if (m_state == 1 && m_spooler->ClosePrinter())
        m_state = 0;
    return m_state == 0;
}

qint64 TRAWPrinter::WriteBuffer(const char* Data, qint64 Size)
{
    if (m_state != 3 || Size <= 0)
        return 0;
    const qint64 n = m_spooler->Write(Data, Size);
    return n < 0 ? 0 : n;
}

bool TRAWPrinter::WriteString(const QByteArray& Bytes)
{
    // Returns before the state is looked at, so empty input succeeds even without an open job.
    if (Bytes.isEmpty())
        return true;
    return WriteBuffer(Bytes.constData(), Bytes.size()) == Bytes.size();
}

bool TRAWPrinter::WriteLine(const QByteArray& Bytes)
{
    QByteArray line = Bytes;
    line.append('\x0A');
    line.append('\x0D');
    return WriteString(line);
}

bool TRAWPrinter::NewPage()
{
    // Only a byte in the stream: the spooler's page calls are not repeated and the state stays 3.
    return WriteString(QByteArray(1, '\x0C'));
}

} // namespace kel::rawprint

// The CUPS side of the raw printer: a document is one job of format
// application/vnd.cups-raw, so the queue passes its bytes to the device
// untouched. Each job talks to the server over a connection of its own,
// which lets an abort drop the half-sent document and cancel the job.

#include "platform/rawprint/RAWPrinter.h"

#include <cups/cups.h>

namespace kel::rawprint {
namespace {

class CupsSpooler : public Spooler {
public:
    ~CupsSpooler() override
    {
        if (m_job > 0)
            AbortDocument();
        closeHttp();
    }

    QString DefaultPrinter() override
    {
        // The default destination as the user's and the server's settings
        // give it now (LPDEST/PRINTER, lpoptions, the server's default).
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (!dest)
            return {};
        const QString name = QString::fromUtf8(dest->name);
        cupsFreeDests(1, dest);
        return name;
    }

    bool OpenPrinter(const QString& Name) override
    {
        if (m_http)
            return false;
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        if (!m_http)
            return false;
        cups_dest_t* dest = cupsGetNamedDest(m_http, Name.toUtf8().constData(), nullptr);
        if (!dest) {
            closeHttp();
            return false;
        }
        cupsFreeDests(1, dest);
        m_name = Name.toUtf8();
        return true;
    }

    bool StartDocument(const QString& Title) override
    {
        if (!m_http || m_job > 0)
            return false;
        const QByteArray title = Title.toUtf8();
        const int job = cupsCreateJob(m_http, m_name.constData(), title.constData(), 0, nullptr);
        if (job <= 0)
            return false;
        if (cupsStartDocument(m_http, m_name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, m_name.constData(), job, 0);
            return false;
        }
        m_job = job;
        return true;
    }

    bool StartPage() override { return m_job > 0; }

    qint64 Write(const char* Data, qint64 Size) override
    {
        if (m_job <= 0 || Size <= 0)
            return 0;
        return cupsWriteRequestData(m_http, Data, size_t(Size)) == HTTP_STATUS_CONTINUE ? Size : 0;
    }

    bool EndPage() override { return m_job > 0; }

    bool EndDocument() override
    {
        if (m_job <= 0)
            return false;
        const ipp_status_t status = cupsFinishDocument(m_http, m_name.constData());
        if (status > IPP_STATUS_OK_EVENTS_COMPLETE)
            return false;
        m_job = 0;
        return true;
    }

    bool AbortDocument() override
    {
        if (m_job <= 0)
            return false;
        // Closing the connection drops the document being sent; the job
        // itself is then cancelled through a connection of its own.
        closeHttp();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, m_name.constData(), m_job, 0);
        m_job = 0;
        return true;
    }

    bool ClosePrinter() override
    {
        if (m_job > 0)
            return false;
        closeHttp();
        m_name.clear();
        return true;
    }

private:
    void closeHttp()
    {
        if (m_http) {
            httpClose(m_http);
            m_http = nullptr;
        }
    }

    http_t* m_http = nullptr;
    QByteArray m_name;
    int m_job = 0;
};

} // namespace

std::unique_ptr<Spooler> MakeCupsSpooler() { return std::make_unique<CupsSpooler>(); }

} // namespace kel::rawprint

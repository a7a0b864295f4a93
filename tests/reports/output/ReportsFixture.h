/*
 * Each test gets a temporary templates folder holding a logo and one template, a reset MirtValues,
 * and a mark of the newest audit log ID. SetUp runs the base fixture first and builds nothing more
 * if that one skipped; TearDown clears the two hooks, then destroys the window, and runs the base
 * last. request() supplies an order that fits the template's variables, and auditRows() counts the
 * log from the mark on.
 */
#pragma once

// What the output engine's tests share: the data module over the test
// company, a private templates folder with a small invoice template, a
// window owning the engine, and the audit log on.

#include "core/Login.h"
#include "core/MirtRights.h"
#include "ui/print/ReportPreview.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportTemplate.h"
#include "reports/output/MirtReports.h"
#include "tests/masterdata/MasterWindowTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace kel::test {

// Blocks for up to 30 seconds. Only standard output comes back, so a program that can't start
// gives an empty string.
inline QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ReportsTest : public MasterWindowTest {
protected:
    ReportsTest()
        : MasterWindowTest([] {})
    {
    }
    void SetUp() override
    {
        MasterWindowTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // here.
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_templates.isValid());
        kel::report::SetReportTemplatesFolder(m_templates.path());
        // 8 by 4 pixels has the same 2:1 shape as the template's 20 by 10 picture frame.
        writeRed(m_templates.filePath(QStringLiteral("logo.png")), 8, 4);
        writeTemplate(QStringLiteral("FS.xml"), QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report title="Faktura" units="mm">
  <variable name="MIASTO_DOK" type="string"></variable>
  <variable name="DATA" type="date">2026-01-01</variable>
  <page name="Strona" size="A4" margins="10 10 10 10">
    <title name="Glowka" height="40">
      <memo name="DATA_1" left="0" top="0" width="120" height="6">[MIASTO_DOK], dnia [DATA]</memo>
      <memo name="Numer" left="0" top="8" width="120" height="6">Faktura nr [NUMER]</memo>
      <picture name="BMP_LOGO" left="150" top="0" width="20" height="10" file="logo.png"/>
    </title>
  </page>
</report>
)"));
        AuditLogActive = true;
        // COALESCE turns the NULL of an empty table into 0, so the first row written then still
        // counts.
        m_lastLog = count(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM KELLOG"));
        MirtValues = TMirtValues{};
        m_owner = std::make_unique<QWidget>();
        reports = TMirtReports::Of(m_owner.get());
    }
    void TearDown() override
    {
        kel::reports::SetFolderBrowser({});
        kel::report::SetReportPreviewHook(nullptr);
        // The engine goes with its window, so reports must not be used after this.
        m_owner.reset();
        MirtValues = TMirtValues{};
        MasterWindowTest::TearDown();
    }

    void writeTemplate(const QString& name, const QString& xml)
    {
        // Truncate lets a test replace FS.xml with a shorter template without leaving the old tail
        // behind.
        QFile f(m_templates.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml.toUtf8());
    }
    static void writeRed(const QString& path, int w, int h, QColor colour = Qt::red)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        img.save(path);
    }

    // A request for the test template: NUMER as the number, DATA a date.
    TOutputRequest request(const QString& number, const QDate& date = QDate(2026, 12, 16))
    {
        TOutputRequest r;
        r.Kind = QStringLiteral("FS");
        r.TemplateName = QStringLiteral("FS.fr3");
        // Number and date are captured by value because the callbacks run after request() has
        // returned.
        r.Fill = [number, date](kel::report::Report& R) {
            TMirtReports::SetReportVariable(R, QStringLiteral("NUMER"), number);
            R.setVariable(QStringLiteral("DATA"), QDateTime(date, QTime(13, 45)));
        };
        r.Number = [number](kel::report::Report&) { return number; };
        r.Right = Right::CreateSalesDocuments;
        r.Group = QStringLiteral("Dokumenty sprzedaży");
        return r;
    }

    int auditRows(const QString& like = QStringLiteral("%"))
    {
        // With a mark of 40, row 41 is the first that can count.
        return count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS LIKE :O AND ID > :I"), {like, m_lastLog});
    }

    QTemporaryDir m_templates;
    std::unique_ptr<QWidget> m_owner;
    TMirtReports* reports = nullptr;
    int m_lastLog = 0;
};

} // namespace kel::test

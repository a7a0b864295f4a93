#pragma once

// What the sales invoice printout tests share: the shipped templates, the
// print parameters of the invoice at their usual values, the own company
// and one customer with Polish letters, previews captured as dumps, PDFs
// written into a fresh folder and read back.

#include "reports/sales/SalesReports.h"

#include "platform/report/ReportRender.h"
#include "tests/reports/output/ReportsFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace kel::test {

class SalesTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (IsSkipped())
            return;
        kel::report::SetReportTemplatesFolder(QString());
        for (int p : {1, 3, 7, 8, 9})
            printParam(3, p, QStringLiteral("False"));
        printParam(3, 5, QStringLiteral("True"));
        printParam(3, 6, QStringLiteral("True"));
        kel::report::SetReportPreviewHook([this](const kel::report::PreviewRequest& r) {
            previews.push_back(kel::report::DumpReport(*r.report));
        });
        MirtValues.MIASTO_DOK = QStringLiteral("Łódź");
        exec(QStringLiteral("INSERT INTO PODMIOT (NAZWA) SELECT 'x' WHERE NOT EXISTS (SELECT 1 FROM PODMIOT)"));
        exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Hurtownia Żółw Sp. z o.o.', ADRES = 'ul. Łąkowa 1', "
                            "NIP = '725-111-22-33'"));
        firm = md().customer({.name = QStringLiteral("Sklep Pod Dębem"), .nip = QStringLiteral("727-000-11-22"),
                              .street = QStringLiteral("ul. Źródlana 2"), .postCode = QStringLiteral("90-001"),
                              .city = QStringLiteral("Łódź")});
        vat8 = md().vatRate(QStringLiteral("8"));
    }

    void printParam(int kind, int number, const QString& text)
    {
        exec(QStringLiteral("DELETE FROM PARAMETRY_WYDRUKU WHERE TYPDOKUMENTU = %1 AND D_PARAMETR = %2").arg(kind).arg(number));
        value(QStringLiteral("INSERT INTO PARAMETRY_WYDRUKU (TYPDOKUMENTU, D_PARAMETR, WARTOSC) VALUES (:T, :P, :W) "
                             "RETURNING ID"),
              {kind, number, text});
    }
    void run(const QString& sql, const QVariantList& params) { value(sql + QStringLiteral(" RETURNING 1"), params); }

    // PDF mode into a fresh folder: the files written, in name order.
    QStringList pdf(const std::function<int()>& printIt, int expected = orSaved)
    {
        kel::reports::SetFolderBrowser([&](QWidget*, const QString&) { return m_out.path(); });
        reports->SetOutputMode(OutputMode::Pdf);
        EXPECT_EQ(printIt(), expected);
        return QDir(m_out.path()).entryList(QDir::Files, QDir::Name);
    }
    // The text of a written PDF; with a PNG name its first page is also
    // kept among the test artifacts, to be looked at.
    QString pdfText(const QString& file, const QString& pngName = {})
    {
        const QString path = m_out.filePath(file);
        if (!pngName.isEmpty()) {
            QString folder = qEnvironmentVariable("KEL_TEST_ARTIFACTS");
            if (folder.isEmpty())
                folder = QDir::currentPath();
            QDir().mkpath(folder);
            QString base = pngName;
            if (base.endsWith(QStringLiteral(".png")))
                base.chop(4);  // pdftoppm adds it
            kel::test::runTool(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), QStringLiteral("-f"),
                                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                path, QDir(folder).filePath(base)});
        }
        return kel::test::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    }
    QString variable(const QString& name) const
    {
        return reports->CurrentReport() ? reports->CurrentReport()->variable(name).toString() : QStringLiteral("<none>");
    }
    int preview(const std::function<int()>& printIt)
    {
        reports->SetOutputMode(OutputMode::Preview);
        previews.clear();
        return printIt();
    }

    QTemporaryDir m_out;
    std::vector<QString> previews;
    int firm = 0;
    int vat8 = 0;
};

} // namespace kel::test

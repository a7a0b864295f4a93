// Prepares the sample invoice with enough lines for a given number of pages
// (100 by default) and writes it to PDF; reports the time of each step and
// exits non-zero when the whole takes 5 s or more.
//   build/bin/bench_report_render [pages] [out.pdf]
#include "platform/report/ReportFixture.h"
#include "platform/report/ReportPrepare.h"
#include "platform/report/ReportRender.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace kel;
using namespace kel::report;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    QTemporaryDir dir;
    const QString pdf = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("bench.pdf"));

    ReportError error;
    auto report = Report::load(QStringLiteral(KEL_REPORT_SAMPLE_DIR "/Faktura.xml"), &error);
    if (!report || !ApplyReportFixture(*report, QStringLiteral(KEL_REPORT_SAMPLE_DIR "/Faktura.json"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 2;
    }
    // About 47 lines fill a page of the sample; repeat its lines.
    Dataset* lines = report->dataset(QStringLiteral("frTowaryFS"));
    auto many = std::make_shared<TableDataset>();
    QStringList fields;
    for (int f = 0; f < lines->fieldCount(); ++f)
        fields << lines->fieldName(f);
    many->setFields(fields);
    for (int i = 0; i < pages * 48; ++i) {
        QVariantList row;
        for (int f = 0; f < lines->fieldCount(); ++f)
            row << lines->value(i % lines->rowCount(), f);
        many->addRow(row);
    }
    report->setDataset(QStringLiteral("frTowaryFS"), many);

    QElapsedTimer total;
    total.start();
    PreparedReport prepared;
    if (!PrepareReport(*report, prepared, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 2;
    }
    const qint64 prepareMs = total.elapsed();
    QString message;
    if (!ExportPdf(prepared, pdf, {QStringLiteral("Benchmark"), QString(), QStringLiteral("Kel"), QString()}, &message)) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 2;
    }
    const qint64 allMs = total.elapsed();
    std::printf("pages %zu, lines %d: prepare %lld ms, PDF %lld ms, total %lld ms (%s)\n", prepared.pages.size(),
                many->rowCount(), prepareMs, allMs - prepareMs, allMs, allMs < 5000 ? "under 5 s" : "5 s or more");
    return allMs < 5000 ? 0 : 1;
}

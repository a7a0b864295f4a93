// kel_report_render TEMPLATE FIXTURE.json OUT.pdf [--dump FILE]
//
// Prepares a template with the variables, datasets and pictures of a
// fixture and writes the PDF; --dump also writes the prepared pages as
// text. Used by template authors and by tests; any fault is told on
// standard error, the exit code is not 0 and no PDF is left behind.

#include "platform/report/ReportFixture.h"
#include "platform/report/ReportPrepare.h"
#include "platform/report/ReportRender.h"

#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

using namespace kel::report;

namespace {

int usage()
{
    std::fputs("Użycie: kel_report_render SZABLON DANE.json WYNIK.pdf [--dump PLIK]\n", stderr);
    return 1;
}

int fail(const QString& message, int code)
{
    std::fputs((message + QLatin1Char('\n')).toUtf8().constData(), stderr);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; without a display it runs offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("kel_report_render"));

    QStringList args = QGuiApplication::arguments().mid(1);
    QString dumpFile;
    const qsizetype dumpAt = args.indexOf(QStringLiteral("--dump"));
    if (dumpAt >= 0) {
        if (dumpAt + 1 >= args.size())
            return usage();
        dumpFile = args[dumpAt + 1];
        args.remove(dumpAt, 2);
    }
    if (args.size() != 3)
        return usage();
    const QString templatePath = args[0];
    const QString fixturePath = args[1];
    const QString pdfPath = args[2];

    ReportError error;
    auto report = Report::load(templatePath, &error);
    if (!report)
        return fail(QStringLiteral("Błąd szablonu: %1").arg(error.text()), 2);
    PdfInfo info;
    info.title = report->title().isEmpty() ? QFileInfo(templatePath).completeBaseName() : report->title();
    info.creator = QStringLiteral("Kel");
    if (!ApplyReportFixture(*report, fixturePath, &error, &info))
        return fail(QStringLiteral("Błąd danych: %1").arg(error.text()), 2);
    PreparedReport prepared;
    if (!PrepareReport(*report, prepared, &error))
        return fail(QStringLiteral("Błąd przygotowania raportu: %1").arg(error.text()), 2);
    if (!dumpFile.isEmpty()) {
        QSaveFile dump(dumpFile);
        if (!dump.open(QIODevice::WriteOnly) || dump.write(DumpReport(prepared).toUtf8()) < 0 || !dump.commit())
            return fail(QStringLiteral("Nie można zapisać pliku „%1”: %2").arg(dumpFile, dump.errorString()), 3);
    }
    QString message;
    if (!ExportPdf(prepared, pdfPath, info, &message))
        return fail(message, 3);
    return 0;
}

#pragma once

// Small helpers of the report engine's tests: templates from text, prepared
// dumps, golden files and a folder for files a test writes.

#include "platform/report/ReportPrepare.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportTemplate.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kel::report::test {

// A template from XML text; fails the test when it does not load.
inline std::unique_ptr<Report> templateOf(const QString& xml, const QString& path = QStringLiteral("test.xml"))
{
    ReportError error;
    auto report = Report::fromXml(xml.toUtf8(), path, &error);
    EXPECT_TRUE(report) << error.text().toStdString();
    return report;
}

// The load error of XML text (empty when it loads).
inline ReportError loadError(const QString& xml, const QString& path = QStringLiteral("test.xml"))
{
    ReportError error;
    auto report = Report::fromXml(xml.toUtf8(), path, &error);
    if (report)
        return ReportError{};
    return error;
}

inline PreparedReport prepared(Report& report)
{
    PreparedReport out;
    ReportError error;
    EXPECT_TRUE(PrepareReport(report, out, &error)) << error.text().toStdString();
    return out;
}

inline QString dumpOf(Report& report)
{
    return DumpReport(prepared(report));
}

// The texts of every text item named Name, page by page, in order.
inline QStringList textsOf(const PreparedReport& r, const QString& name)
{
    QStringList texts;
    for (const PreparedPage& p : r.pages)
        for (const PreparedItem& i : p.items)
            if (i.kind == PreparedItem::Kind::Text && i.name == name)
                texts << i.lines.join(QLatin1Char('\n'));
    return texts;
}

inline QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline void writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text.toUtf8());
}

// Compares with tests/platform/report/golden/<Name>.txt; KEL_UPDATE_GOLDEN=1
// writes the file instead (look at the difference before committing it).
inline void expectGolden(const QString& name, const QString& dump)
{
    const QString path = QStringLiteral(KEL_REPORT_GOLDEN_DIR "/%1.txt").arg(name);
    if (qEnvironmentVariableIntValue("KEL_UPDATE_GOLDEN") == 1) {
        writeText(path, dump);
        return;
    }
    const QString golden = readText(path);
    ASSERT_FALSE(golden.isEmpty()) << "no golden file " << path.toStdString();
    if (golden != dump) {
        const QStringList a = golden.split(QLatin1Char('\n'));
        const QStringList b = dump.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i)) {
                ADD_FAILURE() << name.toStdString() << ": first difference at line " << i + 1 << "\n golden: "
                              << a.value(i).toStdString() << "\n now:    " << b.value(i).toStdString();
                return;
            }
    }
}

} // namespace kel::report::test

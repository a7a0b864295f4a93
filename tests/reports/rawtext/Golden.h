#pragma once

// Golden byte files of the text printouts: the lines as the printer gets
// them (code page 1250, LF CR after each, a form feed at the end), written
// through the raw printer onto its file target. KEL_UPDATE_GOLDEN=1
// rewrites the files from the current output instead of comparing.

#include "platform/rawprint/RAWPrinter.h"
#include "reports/rawtext/RawTextLayout.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace kel::test {

inline QByteArray PrintedBytes(const QString& Title, const QStringList& Lines)
{
    TRAWPrinter printer(nullptr, std::make_unique<kel::rawprint::FileSpooler>(QString(), QStringLiteral("golden")));
    {
        kel::rawtext::TRawTextJob job(Title, nullptr, &printer);
        job.Lines(Lines);
        EXPECT_TRUE(job.Finish());
    }
    auto* file = static_cast<kel::rawprint::FileSpooler*>(printer.CurrentSpooler());
    return file->Jobs().empty() ? QByteArray() : file->Jobs().front().Bytes;
}

inline void ExpectGolden(const QString& Name, const QString& Title, const QStringList& Lines)
{
    const QByteArray bytes = PrintedBytes(Title, Lines);
    const QString path = QStringLiteral(KEL_GOLDEN_DIR "/") + Name;
    if (qEnvironmentVariableIsSet("KEL_UPDATE_GOLDEN")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray want = f.readAll();
    if (bytes == want)
        return;
    // The first line that differs, to find the fault without a hex dump.
    const QList<QByteArray> got = bytes.split('\n'), exp = want.split('\n');
    for (qsizetype i = 0; i < qMax(got.size(), exp.size()); ++i)
        if (got.value(i) != exp.value(i)) {
            ADD_FAILURE() << Name.toStdString() << " line " << i + 1 << "\n got: " << got.value(i).toHex(' ').toStdString()
                          << "\nwant: " << exp.value(i).toHex(' ').toStdString();
            return;
        }
}

} // namespace kel::test

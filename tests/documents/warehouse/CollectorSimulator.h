#pragma once

// The data collector's transfer program played by a shell script in a
// folder of its own: the settings pointed at it, the script that answers
// "/i" by writing the codes given as kody.txt and then runs what else the
// test asks, and whether the file was left behind.
#include "core/MirtSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kel::warehousetest {

class CollectorSimulator {
public:
    // Turns the collector on with the folder as ELZABKAT, no program of its
    // own and a timeout of 300 ms; false when the folder could not be made.
    bool install()
    {
        if (!folder.isValid())
            return false;
        WriteSettingBool(QStringLiteral("ELZABKOL"), true);
        WriteSettingString(QStringLiteral("ELZABKAT"), folder.path());
        WriteSettingString(QStringLiteral("ELZABPROG"), QString());
        WriteSettingInt(QStringLiteral("ELZABCZAS"), 300);
        return true;
    }

    // The transfer program: writes Codes as kody.txt, then runs Tail.
    void program(const QByteArray& Codes, const QString& Tail = {})
    {
        QFile data(QDir(folder.path()).filePath(QStringLiteral("dane")));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(Codes);
        data.close();
        QFile f(QDir(folder.path()).filePath(QStringLiteral("ciph8000")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\n[ \"$1\" = /i ] || exit 3\ncp dane kody.txt\n%1\n").arg(Tail).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }

    bool fileLeft() const { return QFile::exists(QDir(folder.path()).filePath(QStringLiteral("kody.txt"))); }

    QTemporaryDir folder;
};

} // namespace kel::warehousetest

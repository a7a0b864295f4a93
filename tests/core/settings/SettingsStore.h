#pragma once

// Each test starts on an empty settings store (the test main points the
// store at a private folder; this empties it between tests).

#include <QFile>
#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

namespace kel::test {

inline QString kelSettingsFile()
{
    return QSettings(QStringLiteral("VORN"), QStringLiteral("KEL")).fileName();
}

inline QString vornSettingsFile()
{
    return QSettings(QStringLiteral("VORN")).fileName();
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kelSettingsFile().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")))
            << "the store must be the test's own";
        clear();
    }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (const QString& f : {kelSettingsFile(), vornSettingsFile()}) {
            QSettings(f, QSettings::IniFormat).clear();
            QFile::remove(f);
        }
    }
};

} // namespace kel::test

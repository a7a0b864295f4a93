// Shared main of every test binary: an offscreen application, private
// settings and profile folders, the message recorder in place of dialogs,
// and the binary's own test databases dropped at the end.
#include "MessageRecorder.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("KEL_HOME", (home.path() + QStringLiteral("/kel")).toLocal8Bit());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    kel::ui::setMessageSink(&kel::test::recorder());
    int rc = RUN_ALL_TESTS();
    kel::ui::setMessageSink(nullptr);
    if (kel::test::haveCluster())
        kel::test::dropCreatedDatabases();
    return rc;
}

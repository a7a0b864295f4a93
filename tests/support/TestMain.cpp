// Shared main of every test binary: an offscreen application, private
// settings and profile folders, the message recorder in place of dialogs,
// and the binary's own test databases dropped at the end.
#include "MessageRecorder.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

namespace {

// A test program may hold the tests of several files of one family; each
// ctest test then names its own files in KEL_TEST_FILES (paths from the
// source root, separated by ':') and runs only their test cases, as if they
// had a program of their own. A filter given by hand is kept as it is.
// False when the files hold no test of the program: a misspelt file would
// otherwise pass without running anything.
bool runOnlyTheNamedFiles()
{
    const QStringList files = qEnvironmentVariable("KEL_TEST_FILES").split(u':', Qt::SkipEmptyParts);
    if (files.isEmpty() || GTEST_FLAG_GET(filter) != "*")
        return true;
    std::string filter;
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const ::testing::TestSuite* suite = unit->GetTestSuite(i);
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const ::testing::TestInfo* info = suite->GetTestInfo(j);
            // The compiler may have been given the path relative to the build.
            const QString path = QDir::cleanPath(QString::fromUtf8(info->file()));
            for (const QString& f : files)
                if (path == f || path.endsWith(u'/' + f)) {
                    filter += std::string(info->test_suite_name()) + '.' + info->name() + ':';
                    break;
                }
        }
    }
    if (filter.empty()) {
        std::fprintf(stderr, "no test of this program is in %s\n", qPrintable(files.join(u' ')));
        return false;
    }
    GTEST_FLAG_SET(filter, filter);
    return true;
}

// A run under a workstation's locale (KEL_TEST_LOCALE, with LANG and
// LC_ALL) runs only with that locale in force in the C library, as the
// application set it up, and in Qt: a system without the locale would
// run the tests under C and pass them without trying anything. A test that
// runs its program again under a locale of its own (LC_ALL) gets that one.
bool localeInForce()
{
    if (qEnvironmentVariableIsEmpty("KEL_TEST_LOCALE"))
        return true;
    const QByteArray wanted = qEnvironmentVariableIsSet("LC_ALL") ? qgetenv("LC_ALL") : qgetenv("KEL_TEST_LOCALE");
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    const QByteArray language = wanted.split('.').front();
    if (numeric && QByteArray(numeric) == wanted && QLocale::system().name().toLatin1() == language)
        return true;
    std::fprintf(stderr, "the locale %s is not in force (LC_NUMERIC %s, Qt %s): is it installed? scripts/deps makes it\n",
                 wanted.constData(), numeric ? numeric : "?", qPrintable(QLocale::system().name()));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("KEL_HOME", (home.path() + QStringLiteral("/kel")).toLocal8Bit());

    QApplication app(argc, argv);
    if (!localeInForce())
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    if (!runOnlyTheNamedFiles())
        return 1;
    kel::ui::setMessageSink(&kel::test::recorder());
    int rc = RUN_ALL_TESTS();
    kel::ui::setMessageSink(nullptr);
    if (kel::test::haveCluster())
        kel::test::dropCreatedDatabases();
    return rc;
}

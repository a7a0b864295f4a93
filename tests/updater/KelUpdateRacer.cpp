// One workstation's update, as the main program runs it: loads the shared
// library from the program's folder, checks and updates the database named
// by KEL_RACER_* variables. Prints what the user would have seen and the
// result. The catalogue's one script holds the lock for a while, so a second
// racer started at the same time meets a live holder.
#include "updater/Catalogue.h"
#include "core/KelUpdateDll.h"

#include "platform/db/Query.h"
#include "ui/MessageSink.h"

#include <QApplication>
#include <QDialog>
#include <QLibrary>
#include <QTimer>

#include <cstdio>

using namespace kel;

namespace {

class PrintingSink : public ui::MessageSink {
public:
    ui::DialogAnswer show(const ui::DialogRequest& request) override
    {
        QString text = request.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
        printf("MESSAGE %s\n", text.toUtf8().constData());
        fflush(stdout);
        return {ui::ModalResult::OK, false};
    }
    QWidget* showNonModal(const ui::DialogRequest&) override { return nullptr; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLibrary lib(QCoreApplication::applicationDirPath() + QStringLiteral("/libKelUpdateDll.so"));
    auto check = reinterpret_cast<CheckUpdateFn>(lib.resolve("CheckUpdate"));
    auto update = reinterpret_cast<UpdateKelFn>(lib.resolve("UpdateKel"));
    auto setSink = reinterpret_cast<KelUpdateSetMessageSinkFn>(lib.resolve("KelUpdateSetMessageSink"));
    auto setCatalogue = reinterpret_cast<KelUpdateSetCatalogueFn>(lib.resolve("KelUpdateSetCatalogue"));
    if (!check || !update || !setSink || !setCatalogue) {
        fprintf(stderr, "%s\n", qPrintable(lib.errorString()));
        return 3;
    }
    PrintingSink sink;
    setSink(&sink);
    const updater::Catalogue catalogue = updater::Catalogue::fromScripts(
        {}, {{QStringLiteral("update_20080102"), 0,
              QStringLiteral("INSERT INTO RUNLOG (NAME, SID) VALUES ('update_20080102', pg_backend_pid());\n##\n"
                             "SELECT pg_sleep(3);")}});
    setCatalogue(&catalogue);

    db::ConnectionSettings s;
    s.host = qEnvironmentVariable("KEL_RACER_HOST");
    s.port = qEnvironmentVariableIntValue("KEL_RACER_PORT");
    s.user = qEnvironmentVariable("KEL_RACER_USER");
    s.password = qEnvironmentVariable("KEL_RACER_PASSWORD");
    s.database = qEnvironmentVariable("KEL_RACER_DATABASE");
    try {
        db::Connection c(s);
        c.open();
        db::Query q(c, QStringLiteral("SELECT WERSJABAZY FROM MIRT"));
        q.open();
        int last = 0;
        check(q.field(0).asInteger(), last);
        // The result window closes itself once it is up.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                    d->accept();
        });
        closer.start(20);
        const int result = update(&c, 0, nullptr);
        printf("PID %d\nRESULT %d\n", c.backendPid(), result);
        setSink(nullptr);
        return 0;
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
        return 4;
    }
}

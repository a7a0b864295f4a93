#include "Offscreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QWidget>

namespace kel::test {

void processEvents(int milliseconds)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (t.elapsed() < milliseconds);
}

QString grabToPng(QWidget* widget, const QString& baseName)
{
    QString dir = qEnvironmentVariable("KEL_TEST_ARTIFACTS", QDir::currentPath());
    QDir().mkpath(dir);
    QString path = QDir(dir).filePath(baseName + QStringLiteral(".png"));
    widget->grab().save(path);
    return path;
}

} // namespace kel::test

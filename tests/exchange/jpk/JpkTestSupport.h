#pragma once

// What the tax file tests share besides the schema check: the names of a
// node's child elements in file order, the process's locale set for one
// test, and a file written by this test program in child processes under
// the Polish and the C locale, to compare their bytes.

#include "exchange/xml/XmlBinding.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <clocale>
#include <string>

namespace kel::test {

// The qualified names of Node's child elements, in file order.
inline QStringList ChildNames(const kel::xml::XmlNode& Node)
{
    QStringList names;
    for (QDomElement e = Node.Element().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.nodeName();
    return names;
}

// Sets the process's numeric locale (and Qt's default to Polish) for one
// test and takes both back.
class LocaleScope {
public:
    explicit LocaleScope(const char* Name)
        : m_old(QLocale()), m_numeric(std::setlocale(LC_NUMERIC, nullptr))
    {
        std::setlocale(LC_NUMERIC, Name);
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }
    ~LocaleScope()
    {
        std::setlocale(LC_NUMERIC, m_numeric.c_str());
        QLocale::setDefault(m_old);
    }

private:
    QLocale m_old;
    std::string m_numeric;
};

// The environment variable that names the file a child run writes.
inline const char* const JpkLocaleOut = "KEL_JPK_LOCALE_OUT";

// Runs this test program's test Filter (which writes its file to the path
// in JpkLocaleOut) once under pl_PL.UTF-8 and once under C, and gives the
// two files' bytes; Error says what went wrong (empty when both ran).
inline std::array<QByteArray, 2> FilesUnderPolishAndCLocales(const QString& Filter, QString& Error)
{
    QTemporaryDir dir;
    std::array<QByteArray, 2> bytes;
    const char* locales[2] = {"pl_PL.UTF-8", "C"};
    for (int i = 0; i < 2; ++i) {
        const QString out = dir.filePath(QStringLiteral("%1.xml").arg(i));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locales[i]));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(locales[i]));
        env.insert(QString::fromLatin1(JpkLocaleOut), out);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + Filter});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            Error = QStringLiteral("%1 under %2: %3").arg(Filter, QString::fromLatin1(locales[i]),
                                                          QString::fromUtf8(child.readAll()));
            return bytes;
        }
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly)) {
            Error = QStringLiteral("%1 wrote no file under %2").arg(Filter, QString::fromLatin1(locales[i]));
            return bytes;
        }
        bytes[size_t(i)] = f.readAll();
    }
    return bytes;
}

} // namespace kel::test

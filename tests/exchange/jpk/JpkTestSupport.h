#pragma once

// What the tax file tests share besides the schema check: the names of a
// node's child elements in file order, a file's register rows, texts and
// root children, the company block of the files
// written from rows in memory, a fixed clock, a build's refusal, the window
// a launcher opened, the process's locale set for one test, and a file
// written by this test program in child processes under the Polish and the
// C locale, to compare their bytes.

#include "exchange/jpk/JpkCompanyHeader.h"
#include "exchange/jpk/JpkRows.h"
#include "exchange/xml/XmlBinding.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDomElement>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <clocale>
#include <functional>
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

// The child elements of Of in file order, only those of the local name
// Name when one is given.
inline QList<QDomElement> ChildElements(const QDomElement& Of, const QString& Name = {})
{
    QList<QDomElement> list;
    for (QDomElement e = Of.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (Name.isEmpty() || e.localName() == Name)
            list << e;
    return list;
}

// Each child Tag of File's root as "element=text;..." of its own children
// (local names), in file order: a register's rows, its control element.
inline QStringList RegisterRows(const QByteArray& File, const QString& Tag)
{
    QStringList rows;
    const QDomDocument dom = kel::xml::XmlDocument::Parse(File).Dom();
    for (const QDomElement& e : ChildElements(dom.documentElement(), Tag)) {
        QStringList fields;
        for (const QDomElement& f : ChildElements(e))
            fields << f.localName() + QLatin1Char('=') + f.text();
        rows << fields.join(QLatin1Char(';'));
    }
    return rows;
}

// The text of the element Child of the root's child Parent (local names),
// "<none>" when either is missing.
inline QString ChildText(const QByteArray& File, const QString& Parent, const QString& Child)
{
    const QDomDocument dom = kel::xml::XmlDocument::Parse(File).Dom();
    const QList<QDomElement> p = ChildElements(dom.documentElement(), Parent);
    if (p.isEmpty())
        return QStringLiteral("<none>");
    const QList<QDomElement> c = ChildElements(p.first(), Child);
    return c.isEmpty() ? QStringLiteral("<none>") : c.first().text();
}

// The local names of the root's children in file order, a run of one name
// (a register's rows) listed once.
inline QStringList RootChildren(const QByteArray& File)
{
    QStringList names;
    const QDomDocument dom = kel::xml::XmlDocument::Parse(File).Dom();
    for (const QDomElement& e : ChildElements(dom.documentElement()))
        if (names.isEmpty() || names.last() != e.localName())
            names << e.localName();
    return names;
}

// The company of the files written from rows in memory, its address and
// tax office, the currency PLN; the period stays the test's.
inline void FillJpkTestCompany(TJpkCompanyHeader& H)
{
    H.KodWaluty = QStringLiteral("PLN");
    H.KodUrzedu = QStringLiteral("1471");
    H.NIP = QStringLiteral("5260001246");
    H.PelnaNazwa = QStringLiteral("Przedsiębiorstwo Źródło Sp. z o.o.");
    H.REGON = QStringLiteral("012345678");
    H.KodKraju = QStringLiteral("PL");
    H.Wojewodztwo = QStringLiteral("mazowieckie");
    H.Powiat = QStringLiteral("Warszawa");
    H.Gmina = QStringLiteral("Warszawa");
    H.Ulica = QStringLiteral("Krótka");
    H.NrDomu = QStringLiteral("2");
    H.NrLokalu = QStringLiteral("5");
    H.Miejscowosc = QStringLiteral("Warszawa");
    H.KodPocztowy = QStringLiteral("00-950");
    H.Poczta = QStringLiteral("Warszawa");
}

// The files' time stamp fixed at At while it lives.
class JpkFixedClock {
public:
    explicit JpkFixedClock(const QDateTime& At) { SetJpkClock([At] { return At; }); }
    ~JpkFixedClock() { SetJpkClock({}); }
};

// The message of the refusal Build throws, or "built" when it wrote its
// file.
inline QString JpkRefusalOf(const std::function<void()>& Build)
{
    try {
        Build();
        return QStringLiteral("built");
    } catch (const TJpkBuildError& e) {
        return e.message();
    }
}

// The last visible top-level window of type T (a window a launcher
// opened), or null.
template <class T>
T* VisibleTopLevel()
{
    T* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            found = t;
    return found;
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

#pragma once

// The bank's server as the rate tests see it: a local HTTP server holding
// directory files and table A files in the bank's own form (ISO-8859-2,
// Polish currency names, decimal commas), and the module state reset to
// point at it.

#include "exchange/nbp/KursyNBP.h"
#include "tests/support/LocalHttpServer.h"

#include <QStringEncoder>

#include <initializer_list>

namespace nbp_test {

struct Position {
    const char* name;  // UTF-8
    int units;
    const char* code;
    const char* rate;  // as the file writes it
};

inline QByteArray tableFile(const QString& publicationDate, std::initializer_list<Position> rows,
                            const char* root = "tabela_kursow")
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n<%1 typ=\"A\" uid=\"17a044\">\r\n"
                                 "<numer_tabeli>044/A/NBP/2017</numer_tabeli>\r\n<data_publikacji>%2</data_publikacji>\r\n")
                      .arg(QLatin1String(root), publicationDate);
    for (const Position& p : rows)
        xml += QStringLiteral("<pozycja>\r\n<nazwa_waluty>%1</nazwa_waluty>\r\n<przelicznik>%2</przelicznik>\r\n"
                              "<kod_waluty>%3</kod_waluty>\r\n<kurs_sredni>%4</kurs_sredni>\r\n</pozycja>\r\n")
                   .arg(QString::fromUtf8(p.name))
                   .arg(p.units)
                   .arg(QLatin1String(p.code), QLatin1String(p.rate));
    xml += QStringLiteral("</%1>\r\n").arg(QLatin1String(root));
    QStringEncoder latin2("ISO-8859-2");
    return latin2.encode(xml);
}

inline QByteArray tableFile(const QDate& date, std::initializer_list<Position> rows)
{
    return tableFile(date.toString(Qt::ISODate), rows);
}

// The module state as at program start, on the test's server.
inline void resetModule(const kel::test::LocalHttpServer& server, const QDate& today)
{
    NbpServerAddress = server.baseUrl();
    NbpToday = [today] { return today; };
    NbpTable = TXMLTabelaKursow();
    NbpUseProxy = false;
    NbpProxyAddress.clear();
    NbpProxyPort.clear();
    NbpProxyLogin.clear();
    NbpProxyPassword.clear();
    NbpReadTimeoutMs = 30000;
}

inline void restoreModule()
{
    NbpServerAddress = NbpDefaultServer;
    NbpToday = [] { return QDate::currentDate(); };
    NbpTable = TXMLTabelaKursow();
    NbpUseProxy = false;
}

} // namespace nbp_test

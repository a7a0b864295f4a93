/*
 * Holds the queries, lists and checks behind the fiscal printer settings window, so that they work
 * without any widget. The functions are static and share no state: what they need comes in as
 * arguments or is read from the database or the workstation settings. CheckLink is the gate before
 * saving; it combines IsIPv4Address and IsTcpPort and returns the text to show to the user, which
 * is empty when nothing is wrong.
 */
#include "fiscal/settings/DrukarkaFiskalnaSettings.h"

#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "platform/db/Query.h"
#include "platform/serial/ComPorts.h"

#include <QRegularExpression>

int TDrukarkaFiskalnaSettings::FindRecordId(kel::db::Connection& Connection, const QString& Host)
{
    // ORDER BY with LIMIT 1 makes the choice stable when a host has several rows: the same one is
    // found every time.
    kel::db::Query q(Connection, QStringLiteral("SELECT ID FROM DF WHERE HOST = :HOST ORDER BY ID LIMIT 1"));
    q.setParam(QStringLiteral("HOST"), Host);
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

QList<TDrukarkaFiskalnaSettings::Choice> TDrukarkaFiskalnaSettings::PrinterTypes()
{
    // The ids are the values stored in the database, so renumbering them would change the meaning
    // of rows already saved.
    return {{1, QStringLiteral("POSNET")},
            {2, QStringLiteral("DUO-PRO")},
            {3, QStringLiteral("ELZAB MERA")},
            {4, QStringLiteral("ELEMIS GIGA")}};
}

QList<TDrukarkaFiskalnaSettings::Choice> TDrukarkaFiskalnaSettings::VatChoices(kel::db::Connection& Connection)
{
    // The added row with rate -1 sorts ahead of rates from zero up, and ID settles the order of
    // equal rates. The outer SELECT leaves VAT out, as it serves only for sorting.
    kel::db::Query q(Connection, QStringLiteral("SELECT ID, NAZWA FROM ("
                                                "SELECT ID, VAT, NAZWA FROM VAT "
                                                "UNION ALL SELECT 0, -1, :UNUSED) V "
                                                "ORDER BY VAT, ID"));
    q.setParam(QStringLiteral("UNUSED"), UnusedRateName());
    q.open();
    QList<Choice> out;
    // The query stands on its first row once opened, so next() is called only after a row has been
    // read; an empty result skips the loop.
    for (bool more = !q.isEmpty(); more; more = q.next())
        out.append({q.field(0).asInteger(), q.field(1).asString()});
    return out;
}

QList<int> TDrukarkaFiskalnaSettings::AvailablePorts()
{
    return kel::serial::ScanComPorts(ReadSettingString(QStringLiteral("COM_DEVICE_FOLDER")));
}

bool TDrukarkaFiskalnaSettings::IsIPv4Address(const QString& Text)
{
    static const QRegularExpression shape(QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch m = shape.match(Text);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}

bool TDrukarkaFiskalnaSettings::IsTcpPort(const QString& Text)
{
    // Four digits cap the port at 9999, and the test for at least 1 refuses "0" and "0000".
    static const QRegularExpression shape(QStringLiteral("^[0-9]{1,4}$"));
    return shape.match(Text).hasMatch() && Text.toInt() >= 1;
}

QString TDrukarkaFiskalnaSettings::CheckLink(int Link, bool PortChosen, const QString& Ip, const QString& Port)
{
    if ((Link == pdRS232 || Link == pdUSB) && !PortChosen)
        return NoPortMessage();
    if (Link == pdEthernet) {
        // Blank fields are tested before the shape, so that the user is asked to fill them in
        // rather than told that an empty text is wrong.
        if (Ip.trimmed().isEmpty() || Port.trimmed().isEmpty())
            return NoAddressMessage();
        // The address is checked before the port, so when both are wrong only the address is
        // named.
        if (!IsIPv4Address(Ip.trimmed()))
            return BadAddressMessage(Ip);
        if (!IsTcpPort(Port.trimmed()))
            return BadPortMessage(Port);
    }
    return {};
}

void TDrukarkaFiskalnaSettings::LogChange(kel::db::Connection& MainConnection, int UserId)
{
    LogUserActionOrShowError(Right::ArchiveData, QStringLiteral("Administracja"), UserId,
                             QStringLiteral("Zmiana ustawień drukarki fiskalnej"), MainConnection);
}

QString TDrukarkaFiskalnaSettings::NoPortMessage()
{
    return QStringLiteral("Proszę wybrać numer portu COM, do którego podłączona jest drukarka.");
}

QString TDrukarkaFiskalnaSettings::NoAddressMessage()
{
    return QStringLiteral("Proszę wypełnić IP i Port dla połączenia Ethernet.");
}

QString TDrukarkaFiskalnaSettings::BadAddressMessage(const QString& Ip)
{
    // The text is quoted trimmed, the same form that was checked.
    return QStringLiteral("„%1” nie jest poprawnym adresem IP.\r\nProszę podać adres w postaci czterech liczb od 0 do 255 "
                          "rozdzielonych kropkami, np. 192.168.1.100.")
        .arg(Ip.trimmed());
}

QString TDrukarkaFiskalnaSettings::BadPortMessage(const QString& Port)
{
    return QStringLiteral("„%1” nie jest poprawnym numerem portu.\r\nProszę podać liczbę od 1 do 9999.").arg(Port.trimmed());
}

#pragma once

// What the fiscal printer settings window decides without widgets: which
// row is this computer's, which ports can be offered, what the VAT lookups
// list, whether the link is described well enough to be saved, and the
// audit record of a change.

#include "platform/db/Connection.h"

#include <QList>
#include <QString>

// DF.TYP_PODLACZENIA
enum TPodlaczenieDrukarki { pdRS232 = 1, pdUSB = 2, pdEthernet = 3 };
// DF.PROTOKOL
enum TProtokolPosnet { ppThermal = 1, ppPosnet = 2 };

class TDrukarkaFiskalnaSettings {
public:
    struct Choice {
        int Id = 0;
        QString Name;
    };

    // The id of this computer's DF row (the lowest when there are several),
    // 0 when it has none.
    static int FindRecordId(kel::db::Connection& Connection, const QString& Host);

    // The printer families of DF.TYP.
    static QList<Choice> PrinterTypes();
    // Every VAT rate and the "<nieużywana>" entry of id 0, ordered by rate
    // (the entry first, its rate being -1).
    static QList<Choice> VatChoices(kel::db::Connection& Connection);
    static QString UnusedRateName() { return QStringLiteral("<nieużywana>"); }

    // The COM numbers 1-50 whose ports can be used, from the device folder of
    // the workstation settings.
    static QList<int> AvailablePorts();

    // Why the link cannot be saved as given, or an empty text when it can.
    // A serial or USB link needs a chosen port; Ethernet needs an IPv4
    // address and a TCP port of 1-9999 and ignores the port choice.
    static QString CheckLink(int Link, bool PortChosen, const QString& Ip, const QString& Port);
    static bool IsIPv4Address(const QString& Text);
    static bool IsTcpPort(const QString& Text);

    // Records the change of this computer's settings in the audit log.
    static void LogChange(kel::db::Connection& MainConnection, int UserId);

    // The messages of CheckLink.
    static QString NoPortMessage();
    static QString NoAddressMessage();
    static QString BadAddressMessage(const QString& Ip);
    static QString BadPortMessage(const QString& Port);
};

#pragma once

// Serial ports by their COM number, as the program and the fiscal printer
// driver name them: COMn is the device "ttyS<n-1>" in a device folder
// ("/dev" unless the workstation setting names another, which tests use to
// put pseudo-terminals in place of ports).

#include <QList>
#include <QString>

namespace kel::serial {

inline constexpr int kFirstScannedPort = 1;
inline constexpr int kLastScannedPort = 50;

// The device of COM number Com (from 1) in DeviceFolder; empty for a number
// below 1.
QString ComPortDevice(int Com, const QString& DeviceFolder);

// Whether a port can be used by the program: the device opens (it is closed
// again at once), or it exists but is in use by another program or refused
// to this user. A missing device, or a device node without hardware behind
// it, is not present.
bool ComPortPresent(const QString& Device);

// The COM numbers First..Last whose port is present, in order.
QList<int> ScanComPorts(const QString& DeviceFolder, int First = kFirstScannedPort, int Last = kLastScannedPort);

} // namespace kel::serial

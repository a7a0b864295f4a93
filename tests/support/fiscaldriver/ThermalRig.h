#pragma once

// A Thermal printer simulator on COMn of a folder of its own, for tests that
// reach it through the installed driver: the workstation's COM_DEVICE_FOLDER
// names the folder and the DF row the COM number. DF.COM is a small integer,
// so n is made of the process id within its range: test binaries side by
// side never share a device name (serial port locks go by it).

#include "tests/support/PseudoTerminals.h"
#include "tests/support/fiscaldriver/ThermalSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace kel::test {

class ThermalRig {
public:
    explicit ThermalRig(int LastNumber)
    {
        Com = 20000 + int(QCoreApplication::applicationPid() % 10000);
        const QString device = QDir(m_dir.path()).filePath(QStringLiteral("ttyS%1").arg(Com - 1));
        m_pair = std::make_unique<PseudoTerminalPair>(device, QDir(m_dir.path()).filePath(QStringLiteral("printer")));
        if (m_pair->started())
            Printer = std::make_unique<ThermalSimulator>(m_pair->pathB(), LastNumber);
    }
    bool Ready() const { return Printer && Printer->IsOpen(); }
    QString Folder() const { return m_dir.path(); }

    int Com = 0;
    std::unique_ptr<ThermalSimulator> Printer;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PseudoTerminalPair> m_pair;
};

} // namespace kel::test

#pragma once

// Settings records, receipts and a serial pair with a Thermal printer at
// its far end, for the fiscal driver's tests.

#include "core/DrukarkiGlobals.h"
#include "core/PozycjaPF.h"
#include "tests/support/PseudoTerminals.h"
#include "tests/support/fiscaldriver/ThermalSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace kel::test {

struct DriverSetup {
    TDFConfig Config{};
    TDFTexts Texts;

    explicit DriverSetup(int Typ = 1, int Protokol = 1, int Link = 2, int Com = 3)
    {
        TDFRow row;
        row.TYP = Typ;
        row.PROTOKOL = Protokol;
        row.TYP_PODLACZENIA = Link;
        row.COM = Com;
        row.SZUFLADA = 3;
        FillDFConfig(row, Config, Texts);
    }

    TPozycjaPF Item(int Lp, const QString& Name, double Qty, const QString& Vat, int64_t Price10000,
                    int64_t Value10000, double Pct = 0)
    {
        TPozycjaPF item{};
        item.Lp = Lp;
        item.Nazwa = Texts.Add(Name);
        item.Ilosc = Qty;
        item.Vat = Texts.Add(Vat);
        item.Cena = Price10000;
        item.Wartosc = Value10000;
        item.RabatProc = Pct;
        return item;
    }

    // Three lines: one plain, one with a comma and Polish letters (with or
    // without its own discount), one with a slash in its name.
    std::vector<TPozycjaPF> ThreeLines(bool Discounts)
    {
        return {Item(1, QStringLiteral("Mleko"), 2, QStringLiteral("A"), 35000, 70000),
                Item(2, QStringLiteral("Ser, żółty"), 1, QStringLiteral("B"), 100000, Discounts ? 90000 : 100000,
                     Discounts ? 10 : 0),
                Item(3, QStringLiteral("Chleb/razowy"), 1.5, QStringLiteral("A"), 40000, 60000)};
    }
};

// A serial device of the record's COM number in a folder of its own, with
// a Thermal printer simulator on the other end. The COM number is made of
// the process id, so that test binaries and runs side by side never share
// a device name (the serial port locks go by the name alone).
class ThermalRig {
public:
    explicit ThermalRig(int LastNumber = 0)
    {
        Com = 1000000 + int(QCoreApplication::applicationPid() % 100000) * 10 + (++s_counter % 10);
        Device = QDir(m_dir.path()).filePath(QStringLiteral("ttyS%1").arg(Com - 1));
        m_pair = std::make_unique<PseudoTerminalPair>(Device, QDir(m_dir.path()).filePath(QStringLiteral("printer")));
        if (m_pair->started())
            Printer = std::make_unique<ThermalSimulator>(m_pair->pathB(), LastNumber);
    }

    bool Ready() const { return Printer && Printer->IsOpen(); }
    QString Folder() const { return m_dir.path(); }

    int Com = 0;
    QString Device;
    std::unique_ptr<ThermalSimulator> Printer;

private:
    static inline int s_counter = 0;
    QTemporaryDir m_dir;
    std::unique_ptr<PseudoTerminalPair> m_pair;
};

inline QByteArray Frame(const QByteArray& Body, const char* Checksum)
{
    return "\x1BP" + Body + Checksum + "\x1B\\";
}
inline QByteArray Fixed(const QByteArray& Body)
{
    return "\x1BP" + Body + "\x1B\\";
}

} // namespace kel::test

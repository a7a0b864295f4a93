// The program's side of the fiscal printer settings: the program-wide
// record and its loader, which reads this computer's DF row.
#include "core/DrukarkiGlobals.h"

#include "core/MirtDM.h"
#include "core/vornNetId.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"

TDFConfig DFConfig = ZeroDFConfig();
TDFTexts DFTexts;

QString NoFiscalPrinterMessage()
{
    return QStringLiteral("Brak drukarki fiskalnej.\r\nProszę skonfigurować poprawnie ustawienia drukarki fiskalnej");
}

bool LoadDFConfig(bool Notify, QWidget* Owner)
{
    DFConfig = ZeroDFConfig();
    DFTexts.Clear();
    // Several rows for one computer are a mistake of the past; the oldest
    // one is the one every workstation read so far.
    auto q = DM->CreateQuery(QStringLiteral("SELECT * FROM DF WHERE HOST = :HOST ORDER BY ID LIMIT 1"));
    q->setParam(QStringLiteral("HOST"), GetLocalComputerName());
    q->open();
    if (q->isEmpty()) {
        q->close();
        if (Notify)
            ShowError(NoFiscalPrinterMessage(), Owner, QStringLiteral("Kel"), 400, 180);
        return false;
    }
    TDFRow row;
    row.COM = q->field(QStringLiteral("COM")).asInteger();
    row.A = q->field(QStringLiteral("A")).asInteger();
    row.B = q->field(QStringLiteral("B")).asInteger();
    row.C = q->field(QStringLiteral("C")).asInteger();
    row.D = q->field(QStringLiteral("D")).asInteger();
    row.E = q->field(QStringLiteral("E")).asInteger();
    row.F = q->field(QStringLiteral("F")).asInteger();
    row.G = q->field(QStringLiteral("G")).asInteger();
    row.TERMINAL = q->field(QStringLiteral("TERMINAL")).asString();
    row.L1 = q->field(QStringLiteral("L1")).asString();
    row.L2 = q->field(QStringLiteral("L2")).asString();
    row.L3 = q->field(QStringLiteral("L3")).asString();
    row.SZUFLADA = q->field(QStringLiteral("SZUFLADA")).asInteger();
    row.TYP = q->field(QStringLiteral("TYP")).asInteger();
    row.NRDF = q->field(QStringLiteral("NRDF")).asString();
    row.PROTOKOL = q->field(QStringLiteral("PROTOKOL")).asInteger();
    row.TYP_PODLACZENIA = q->field(QStringLiteral("TYP_PODLACZENIA")).asInteger();
    row.IP4 = q->field(QStringLiteral("IP4")).asString();
    row.PORT = q->field(QStringLiteral("PORT")).asString();
    q->close();
    FillDFConfig(row, DFConfig, DFTexts);
    return true;
}

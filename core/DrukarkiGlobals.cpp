/*
 * Builds the 70-byte settings record together with the table of its texts, and reads texts back by
 * reference. FillDFConfig resets both outputs, then appends each text and stores the returned
 * offset in the record. Record and table therefore belong together: clearing or refilling the
 * table makes references issued earlier meaningless.
 */
#include "core/DrukarkiGlobals.h"

#include "platform/base/CodePage.h"

#include <cstring>

TDFConfig ZeroDFConfig()
{
    TDFConfig c;
    std::memset(&c, 0, sizeof c);
    return c;
}

QByteArray DFConfigBytes(const TDFConfig& Config)
{
    return QByteArray(reinterpret_cast<const char*>(&Config), sizeof Config);
}

TDFTexts::TDFTexts()
{
    Clear();
}

void TDFTexts::Clear()
{
    // The lone zero occupies offset 0, so no added text can ever receive the reference reserved
    // for the empty one.
    m_bytes = QByteArray(1, '\0');
}

uint32_t TDFTexts::Add(const QString& Text)
{
    if (Text.isEmpty())
        return 0;
    // Taken before appending: in a fresh table "AB" gets 1 and leaves Size 4, the next text's
    // reference.
    const uint32_t ref = Size();
    QByteArray bytes = kel::ToCp1250Lossy(Text);
    // A zero inside would cut the text short where the driver reads it.
    bytes.replace('\0', '?');
    m_bytes += bytes;
    m_bytes += '\0';
    return ref;
}

QString TDFTexts::Text(uint32_t Ref) const
{
    return Text(Data(), Size(), Ref);
}

QByteArray TDFTexts::RawText(const char* Table, uint32_t Size, uint32_t Ref)
{
    if (!Table || Ref >= Size)
        return {};
    // Ref is below Size here, so the unsigned difference cannot wrap.
    const void* end = std::memchr(Table + Ref, '\0', Size - Ref);
    if (!end)
        return {};
    return QByteArray(Table + Ref, static_cast<const char*>(end) - (Table + Ref));
}

QString TDFTexts::Text(const char* Table, uint32_t Size, uint32_t Ref)
{
    return kel::FromCp1250(RawText(Table, Size, Ref));
}

void FillDFConfig(const TDFRow& Row, TDFConfig& Config, TDFTexts& Texts)
{
    Config = ZeroDFConfig();
    Texts.Clear();
    Config.COM = Row.COM;
    Config.IP4 = Texts.Add(Row.IP4);
    Config.PORT = Texts.Add(Row.PORT);
    // Only the low byte survives: 257 would be stored as 1.
    Config.TYP_PODLACZENIA = uint8_t(Row.TYP_PODLACZENIA & 0xFF);
    Config.PROTOKOL = uint8_t(Row.PROTOKOL & 0xFF);
    Config.A = Row.A;
    Config.B = Row.B;
    Config.C = Row.C;
    Config.D = Row.D;
    Config.E = Row.E;
    Config.F = Row.F;
    Config.G = Row.G;
    Config.TERMINAL = Texts.Add(Row.TERMINAL.isEmpty() ? QStringLiteral("   ") : Row.TERMINAL);
    const QString dot = QStringLiteral(".");
    Config.L1 = Texts.Add(Row.L1.isEmpty() ? dot : Row.L1);
    Config.L2 = Texts.Add(Row.L2.isEmpty() ? dot : Row.L2);
    Config.L3 = Texts.Add(Row.L3.isEmpty() ? dot : Row.L3);
    Config.SZUFLADA = Row.SZUFLADA;
    Config.TYP = Row.TYP;
    Config.NRDF = Texts.Add(Row.NRDF);
}

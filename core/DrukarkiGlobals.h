#pragma once

// The fiscal printer settings of one computer as the program hands them to
// the fiscal printer driver. The record's bytes are the interface between
// the two: 70 packed bytes, integers little-endian. A text is not a pointer
// but a 32-bit reference into a table of zero-terminated code page 1250
// texts that the caller owns and passes with the record; reference 0 is the
// empty text.
//
// The record and its text table depend on nothing but Qt Core, so the
// driver links them without the program's data module. LoadDFConfig and the
// program-wide record need the data module: they are built into the
// program's own library (kel_dfconfig_load).

#include <QByteArray>
#include <QString>

class QWidget;

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the settings record is little-endian");

#pragma pack(push, 1)
struct TDFConfig {
    int32_t COM;               // serial port number (DF.COM)
    uint32_t IP4;              // text reference: DF.IP4
    uint32_t PORT;             // text reference: DF.PORT
    uint8_t TYP_PODLACZENIA;   // low byte of DF.TYP_PODLACZENIA (1 RS232, 2 USB, 3 Ethernet)
    uint8_t PROTOKOL;          // low byte of DF.PROTOKOL (1 Thermal, 2 vendor library)
    int32_t A;                 // VAT id held under printer rate A .. G; 0 = letter not used
    int32_t B;
    int32_t C;
    int32_t D;
    int32_t E;
    int32_t F;
    int32_t G;
    uint32_t TERMINAL;         // text reference: DF.TERMINAL
    uint32_t L1;               // text references: the receipt's description lines
    uint32_t L2;
    uint32_t L3;
    int32_t SZUFLADA;          // 1 opens the cash drawer after a receipt
    int32_t TYP;               // printer family: 1, 2 Posnet, 3 Elzab, 4 Elemis
    uint32_t NRDF;             // text reference: the printer's registration number
};
#pragma pack(pop)

static_assert(sizeof(TDFConfig) == 70);
static_assert(offsetof(TDFConfig, COM) == 0);
static_assert(offsetof(TDFConfig, IP4) == 4);
static_assert(offsetof(TDFConfig, PORT) == 8);
static_assert(offsetof(TDFConfig, TYP_PODLACZENIA) == 12);
static_assert(offsetof(TDFConfig, PROTOKOL) == 13);
static_assert(offsetof(TDFConfig, A) == 14);
static_assert(offsetof(TDFConfig, B) == 18);
static_assert(offsetof(TDFConfig, C) == 22);
static_assert(offsetof(TDFConfig, D) == 26);
static_assert(offsetof(TDFConfig, E) == 30);
static_assert(offsetof(TDFConfig, F) == 34);
static_assert(offsetof(TDFConfig, G) == 38);
static_assert(offsetof(TDFConfig, TERMINAL) == 42);
static_assert(offsetof(TDFConfig, L1) == 46);
static_assert(offsetof(TDFConfig, L2) == 50);
static_assert(offsetof(TDFConfig, L3) == 54);
static_assert(offsetof(TDFConfig, SZUFLADA) == 58);
static_assert(offsetof(TDFConfig, TYP) == 62);
static_assert(offsetof(TDFConfig, NRDF) == 66);

// The record with every byte zero: all numbers 0, all texts empty.
TDFConfig ZeroDFConfig();
// The record's 70 bytes as they cross to the driver.
QByteArray DFConfigBytes(const TDFConfig& Config);

// The texts a record refers to. Byte 0 of the table is a terminating zero,
// so reference 0 reads as the empty text; every other text is appended as
// its code page 1250 bytes and a zero, and its reference is its offset.
class TDFTexts {
public:
    TDFTexts();
    // Appends a text and returns its reference (0 for the empty text).
    // Characters outside the code page become "?".
    uint32_t Add(const QString& Text);
    QString Text(uint32_t Ref) const;
    void Clear();
    const QByteArray& Bytes() const { return m_bytes; }
    const char* Data() const { return m_bytes.constData(); }
    uint32_t Size() const { return uint32_t(m_bytes.size()); }

    // The text at Ref of a table of Size bytes, as the driver reads it: a
    // reference outside the table, or a text without its zero inside the
    // table, reads as the empty text.
    static QByteArray RawText(const char* Table, uint32_t Size, uint32_t Ref);
    static QString Text(const char* Table, uint32_t Size, uint32_t Ref);

private:
    QByteArray m_bytes;
};

// A DF row as read from the database: Null numbers as 0, Null texts empty.
struct TDFRow {
    int COM = 0;
    QString IP4;
    QString PORT;
    int TYP_PODLACZENIA = 0;
    int PROTOKOL = 0;
    int A = 0, B = 0, C = 0, D = 0, E = 0, F = 0, G = 0;
    QString TERMINAL;
    QString L1, L2, L3;
    int SZUFLADA = 0;
    int TYP = 0;
    QString NRDF;
};

// Fills the record and a fresh text table from a row. An empty TERMINAL
// becomes three blanks and an empty L1, L2 or L3 becomes ".", which the
// receipt frames need; the link and the protocol keep their low byte.
void FillDFConfig(const TDFRow& Row, TDFConfig& Config, TDFTexts& Texts);

// ---- the program's side ----

// This computer's settings: the program-wide record and the texts it refers
// to. They live for the whole run.
extern TDFConfig DFConfig;
extern TDFTexts DFTexts;

// Fills DFConfig and DFTexts from this computer's DF row (the lowest ID when
// there are several) and returns true. Without a row the record is
// zero-filled and false returned; with Notify the user is told first (over
// Owner, the main window). A database error propagates to the caller and
// leaves the record zero-filled.
bool LoadDFConfig(bool Notify, QWidget* Owner = nullptr);
// The texts of the missing-printer message.
QString NoFiscalPrinterMessage();

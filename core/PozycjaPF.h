#pragma once

// One receipt line as the program hands it to the fiscal printer driver:
// 44 packed bytes, integers little-endian. Texts are 32-bit references into
// the caller's text table (see TDFTexts in DrukarkiGlobals.h), never
// pointers; amounts are fixed-point, the value times 10000.

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the receipt line record is little-endian");

#pragma pack(push, 1)
struct TPozycjaPF {
    int32_t Lp;          // line number
    uint32_t Nazwa;      // text reference: the line text printed on the receipt
    double Ilosc;        // quantity
    uint32_t Vat;        // text reference: the printer's rate symbol
    int64_t Cena;        // unit gross price times 10000
    int64_t Wartosc;     // gross value of the line times 10000
    double RabatProc;    // discount percent of the line
};
#pragma pack(pop)

static_assert(sizeof(TPozycjaPF) == 44);
static_assert(offsetof(TPozycjaPF, Lp) == 0);
static_assert(offsetof(TPozycjaPF, Nazwa) == 4);
static_assert(offsetof(TPozycjaPF, Ilosc) == 8);
static_assert(offsetof(TPozycjaPF, Vat) == 16);
static_assert(offsetof(TPozycjaPF, Cena) == 20);
static_assert(offsetof(TPozycjaPF, Wartosc) == 28);
static_assert(offsetof(TPozycjaPF, RabatProc) == 36);

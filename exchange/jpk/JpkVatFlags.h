#pragma once

// The kinds of documents a VAT register file takes in, as the user ticks
// them in the file's parameter dialog, and the workstation settings that
// remember them between windows.

#include <QString>

#include <array>

struct TJpkVatFlags {
    // Sales register: sales invoices, receipts, sales invoice corrections,
    // EU purchase invoices and their corrections (output VAT of purchases).
    bool SprzedazFaktura = true;
    bool SprzedazParagon = true;
    bool SprzedazKorekta = true;
    bool SprzedazZakupFaktura = true;
    bool SprzedazZakupKorekta = true;
    // Purchase register: purchase invoices and their corrections.
    bool ZakupFaktura = true;
    bool ZakupKorekta = true;

    bool operator==(const TJpkVatFlags&) const = default;

    // The seven flags in their order (the dialog's boxes, the settings).
    std::array<bool*, 7> All()
    {
        return {&SprzedazFaktura, &SprzedazParagon,     &SprzedazKorekta, &SprzedazZakupFaktura,
                &SprzedazZakupKorekta, &ZakupFaktura, &ZakupKorekta};
    }
    std::array<bool, 7> Values() const
    {
        return {SprzedazFaktura, SprzedazParagon, SprzedazKorekta, SprzedazZakupFaktura,
                SprzedazZakupKorekta, ZakupFaktura, ZakupKorekta};
    }
};

// The workstation settings of the seven flags, in the same order.
inline const std::array<QString, 7> JpkVatFlagSettings = {
    QStringLiteral("JPK_VAT_SPRZEDAZ_FAKTURA"),       QStringLiteral("JPK_VAT_SPRZEDAZ_PARAGON"),
    QStringLiteral("JPK_VAT_SPRZEDAZ_KOREKTA"),       QStringLiteral("JPK_VAT_SPRZEDAZ_ZAKUP_FAKTURA"),
    QStringLiteral("JPK_VAT_SPRZEDAZ_ZAKUP_KOREKTA"), QStringLiteral("JPK_VAT_ZAKUP_FAKTURA"),
    QStringLiteral("JPK_VAT_ZAKUP_KOREKTA"),
};

// The names under which the parameter dialog takes and hands back the
// flags (the launcher's values), in the same order.
inline const std::array<QString, 7> JpkVatFlagNames = {
    QStringLiteral("SprzedazFaktura"),      QStringLiteral("SprzedazParagon"), QStringLiteral("SprzedazKorekta"),
    QStringLiteral("SprzedazZakupFaktura"), QStringLiteral("SprzedazZakupKorekta"), QStringLiteral("ZakupFaktura"),
    QStringLiteral("ZakupKorekta"),
};

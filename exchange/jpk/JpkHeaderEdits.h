#pragma once

// The header edits of the windows of the files of the structures of
// 2016-03-09 ("JPK FA", "JPK MAG") and of the second VAT variant
// ("JPK-Vat"): laid out the same in every window, the same required
// fields, the company block filled from the company row and the header's
// values read from the edits for the file. It refers to the
// window's own members, which its layout fills.

#include "exchange/jpk/JpkCompanyHeader.h"
#include "platform/db/Query.h"
#include "ui/LayoutBuilder.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class TRequiredFields;

struct TJpkHeaderEdits {
    QComboBox*& CelZlozenia;  // "złożenie po raz pierwszy" first
    QLineEdit*& DataOd;
    QLineEdit*& DataDo;
    QLineEdit*& KodWaluty;
    const char* KodWalutyName;  // the window's member of the currency code ("edtWaluta")
    QLineEdit*& KodUrzedu;
    QLineEdit*& NIP;
    QLineEdit*& Nazwa;
    QLineEdit*& Regon;
    QLineEdit*& KodKraju;
    QLineEdit*& Wojewodztwo;
    QLineEdit*& Powiat;
    QLineEdit*& Gmina;
    QLineEdit*& Ulica;
    QLineEdit*& NrDomu;
    QLineEdit*& NrLokalu;
    QLineEdit*& Miejscowosc;
    QLineEdit*& KodPocztowy;
    QLineEdit*& Poczta;

    // The header panel: the company block in four rows, then the period,
    // the currency code and the purpose; the window's own rows (Extra)
    // below them.
    kel::layout::Form Layout(std::vector<kel::layout::Item> Extra = {}) const;
    // The required edits in the order they are checked: the name, the
    // period, the currency code, the tax office, the NIP, the country,
    // then Extra (the window's own), then the house number and the rest of
    // the address. Street and flat number may be empty (the file leaves
    // them out) unless WithStreetAndFlat: then the street comes before the
    // house number and the flat number after it.
    void Require(TRequiredFields& Fields, const std::vector<std::pair<QString, QLineEdit*>>& Extra = {},
                 bool WithStreetAndFlat = false) const;
    // The edits of the company block and the header, the purpose aside.
    QList<QLineEdit*> LineEdits() const;

    // The company's edits from the first row of Podmiot ("select *,
    // samecyfry( nip ) as nipcyfry from podmiot": the NIP as its digits),
    // the currency code too when WithCurrency; no row empties them.
    void FillCompany(kel::db::Query& Podmiot, bool WithCurrency) const;
    // The header's values as the edits hold them; the first item of
    // CelZlozenia is the first submission (1), anything else 2.
    void ReadInto(TJpkCompanyHeader& Header) const;
};

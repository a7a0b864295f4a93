#pragma once

// The header edits of the windows of the files of the structures of
// 2016-03-09 ("JPK FA", "JPK MAG"): the company block filled from the
// company row and the header's values read from the edits for the file.

#include "exchange/jpk/JpkCompanyHeader.h"
#include "platform/db/Query.h"

class QComboBox;
class QLineEdit;

struct TJpkHeaderEdits {
    QComboBox* CelZlozenia;  // "złożenie po raz pierwszy" first
    QLineEdit* DataOd;
    QLineEdit* DataDo;
    QLineEdit* KodWaluty;
    QLineEdit* KodUrzedu;
    QLineEdit* NIP;
    QLineEdit* Nazwa;
    QLineEdit* Regon;
    QLineEdit* KodKraju;
    QLineEdit* Wojewodztwo;
    QLineEdit* Powiat;
    QLineEdit* Gmina;
    QLineEdit* Ulica;
    QLineEdit* NrDomu;
    QLineEdit* NrLokalu;
    QLineEdit* Miejscowosc;
    QLineEdit* KodPocztowy;
    QLineEdit* Poczta;

    // The company's edits from the first row of Podmiot ("select *,
    // samecyfry( nip ) as nipcyfry from podmiot": the NIP as its digits),
    // the currency code too when WithCurrency; no row empties them.
    void FillCompany(kel::db::Query& Podmiot, bool WithCurrency) const;
    // The header's values as the edits hold them; the first item of
    // CelZlozenia is the first submission (1), anything else 2.
    void ReadInto(TJpkCompanyHeader& Header) const;
};

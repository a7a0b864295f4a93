#pragma once

// The header and the company block of the files of the structures of
// 2016-03-09 (the sales invoice file JPK_FA(1), the warehouse file
// JPK_MAG(1)) and of the VAT register file JPK_VAT(2): their values as the
// window's header edits hold them, checked against their types before
// anything is written (a value the tax office would refuse stops the file,
// naming the field), and written into the file's header and company block.

#include "exchange/jpk/SchematJPK2016.h"

#include <QString>

#include <optional>

// The values of the header and the company block.
struct TJpkCompanyHeader {
    int CelZlozenia = 1;  // 1: the first submission; 2: a correction
    QString DataOd;       // yyyy-MM-dd
    QString DataDo;
    QString KodWaluty;    // DomyslnyKodWaluty
    QString KodUrzedu;
    QString NIP;          // digits
    QString PelnaNazwa;
    QString REGON;
    QString KodKraju;
    QString Wojewodztwo;
    QString Powiat;
    QString Gmina;
    QString Ulica;
    QString NrDomu;
    QString NrLokalu;
    QString Miejscowosc;
    QString KodPocztowy;
    QString Poczta;
};

// Where the user keeps the company's data the files take, as a refusal
// names it: the address, the codes of the currency, the tax office and the
// country in the group for the tax files; the name and the NIP among the
// data printed on the documents.
inline const QString JpkCompanyDataPlace =
    QStringLiteral("System → Ustawienia administracyjne → Dane podmiotu dla raportów JPK");
inline const QString JpkCompanyPrintedDataPlace =
    QStringLiteral("System → Ustawienia administracyjne → Dane podmiotu drukowane na dokumentach");

// The values as the file takes them: tokens with their white space
// collapsed, dates yyyy-MM-dd, the optional ones nothing when empty.
struct TJpkCheckedHeader {
    int CelZlozenia = 1;
    QString DataOd, DataDo, KodWaluty, KodUrzedu, NIP, PelnaNazwa;
    std::optional<QString> REGON;
    QString KodKraju, Wojewodztwo, Powiat, Gmina;
    std::optional<QString> Ulica;
    QString NrDomu;
    std::optional<QString> NrLokalu;
    QString Miejscowosc, KodPocztowy, Poczta;
};

// The file's form code and its attributes.
struct TJpkForm {
    QString Kod;           // "JPK_FA": the form code and the file in messages
    QString Structure;     // "JPK_FA(1)": the structure in messages
    QString KodSystemowy;  // "JPK_FA (1)"
    QString WersjaSchemy;  // "1-0"
    qint8 Wariant = 1;
    // The structure's address takes any country of the ministry's list
    // rather than only PL.
    bool AnyCountry = false;
};

// The purpose "złożenie korekty" (2) is refused: these structures know only
// the first submission of a file.
void CheckJpkFirstSubmission(int CelZlozenia, const TJpkForm& Form);

// Checks the values in the order the window lists its fields: the company's
// NIP and name (CheckJpkCompany), the period (1900 to 2030, the end not
// before the start), an ISO 4217 currency code, a tax office of the
// ministry's list, the country PL (any country of the list for a form
// with AnyCountry), a REGON of 9 or 14 digits, the lengths
// of the address's parts; street, flat number and REGON may be empty.
// TJpkBuildError naming the field otherwise. The purpose is taken as it is:
// a structure that knows only the first submission refuses 2 beforehand
// (CheckJpkFirstSubmission).
TJpkCheckedHeader CheckJpkCompanyHeader(const TJpkCompanyHeader& Header, const TJpkForm& Form);

// Writes the header in schema order: the form code, the variant, the
// purpose, the time stamp of JpkNow(), the period, the currency and the
// tax office.
void WriteJpkNaglowek(SchematJPK2016::TXMLTNaglowek Naglowek, const TJpkCheckedHeader& Header, const TJpkForm& Form);
// Writes the company's identification and address, the empty optional
// values left out. Podmiot is the company block of any structure whose
// address holds the parts in this order (SchematJPK2016::TXMLPodmiot1,
// SchematJPKVat2::TXMLPodmiot1).
template <class TPodmiot>
void WriteJpkPodmiot1(TPodmiot Podmiot, const TJpkCheckedHeader& Header)
{
    TXMLTIdentyfikatorOsobyNiefizycznej id = Podmiot.IdentyfikatorPodmiotu();
    id.set_NIP(Header.NIP);
    id.set_PelnaNazwa(Header.PelnaNazwa);
    if (Header.REGON)
        id.set_REGON(*Header.REGON);
    auto adres = Podmiot.AdresPodmiotu();
    adres.set_KodKraju(Header.KodKraju);
    adres.set_Wojewodztwo(Header.Wojewodztwo);
    adres.set_Powiat(Header.Powiat);
    adres.set_Gmina(Header.Gmina);
    if (Header.Ulica)
        adres.set_Ulica(*Header.Ulica);
    adres.set_NrDomu(Header.NrDomu);
    if (Header.NrLokalu)
        adres.set_NrLokalu(*Header.NrLokalu);
    adres.set_Miejscowosc(Header.Miejscowosc);
    adres.set_KodPocztowy(Header.KodPocztowy);
    adres.set_Poczta(Header.Poczta);
}

/*
 * Turns the raw company values of a header form into ones ready for the file, or stops with a
 * TJpkBuildError whose text tells the user what to correct. CheckJpkCompanyHeader goes field by
 * field through the small helpers, which throw on the first bad value, so a returned
 * TJpkCheckedHeader is complete. WriteJpkNaglowek then copies part of it into the header element
 * and checks nothing itself, so it relies on that earlier pass. A form that takes no corrections
 * needs CheckJpkFirstSubmission called as well. No state is kept between calls.
 */
#include "exchange/jpk/JpkCompanyHeader.h"

#include "exchange/jpk/JpkRowReader.h"
#include "exchange/jpk/JpkValueTypes.h"
#include "exchange/xml/XmlFormat.h"

#include <QRegularExpression>

using kel::xml::FormatXmlDate;

namespace {

// A value of the company's data: the refusal names where it is kept; the
// period has no such place (the report is run for it).
[[noreturn]] void headerMissing(const QString& Caption, const TJpkForm& Form,
                                const QString& Place = JpkCompanyDataPlace)
{
    QString message = QStringLiteral("W nagłówku pliku brakuje wartości „%1”, którą plik %2 musi zawierać.")
                          .arg(Caption, Form.Kod);
    // An empty Place drops the hint, so the message ends after naming the value and the file.
    // headerDate uses this for the period.
    if (!Place.isEmpty())
        message += QStringLiteral(" Uzupełnij dane firmy w „%1”.").arg(Place);
    throw TJpkBuildError(message + JpkNotSaved);
}

// Text is the value as the user should recognise it in the message, and Rule is a sentence
// fragment set after a colon, so callers pass it without a capital or a full stop.
[[noreturn]] void headerInvalid(const QString& Caption, const QString& Text, const QString& Rule, const TJpkForm& Form)
{
    throw TJpkBuildError(QStringLiteral("Wartość „%1” w polu „%2” nagłówka nie może być zapisana w pliku %3: %4.")
                             .arg(Text, Caption, Form.Kod, Rule)
                         + JpkNotSaved);
}

// A token of the company block: required unless Optional, at most MaxLength
// characters. Nothing for an optional one that is empty.
std::optional<QString> headerToken(const QString& Caption, const QString& Text, int MaxLength, const TJpkForm& Form,
                                   bool Optional = false)
{
    // Emptiness and length are both judged on the collapsed token, so surplus spaces neither make
    // a blank field count as filled nor push a value over MaxLength.
    const QString t = JpkToken(Text);
    if (t.isEmpty()) {
        if (Optional)
            return std::nullopt;
        headerMissing(Caption, Form);
    }
    if (JpkLength(t) > MaxLength)
        headerInvalid(Caption, t, QStringLiteral("plik przyjmuje w tym polu najwyżej %1 znaków").arg(MaxLength), Form);
    return t;
}

// Reads a required date and writes it out again through FormatXmlDate. The result is therefore in
// one fixed form, which the period check in CheckJpkCompanyHeader depends on.
QString headerDate(const QString& Caption, const QString& Text, const TJpkForm& Form)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        headerMissing(Caption, Form, QString());
    const QDate d = kel::xml::ParseXmlDate(t);
    if (!IsJpkDate(d))
        headerInvalid(Caption, t,
                      QStringLiteral("plik przyjmuje daty w postaci RRRR-MM-DD od %1 do %2")
                          .arg(FormatXmlDate(JpkFirstDate), FormatXmlDate(JpkLastDate)),
                      Form);
    return FormatXmlDate(d);
}

} // namespace

// Everything except 1 is refused here, not just 2, although the message speaks of the correction.
void CheckJpkFirstSubmission(int CelZlozenia, const TJpkForm& Form)
{
    if (CelZlozenia != 1)
        throw TJpkBuildError(QStringLiteral("Plik %1 składa się tylko z celem „złożenie po raz pierwszy”: jego "
                                            "struktura nie ma celu „złożenie korekty”. Wybierz w polu „Cel złożenia” "
                                            "pozycję „złożenie po raz pierwszy”.")
                                 .arg(Form.Structure)
                             + JpkNotSaved);
}

TJpkCheckedHeader CheckJpkCompanyHeader(const TJpkCompanyHeader& H, const TJpkForm& Form)
{
    TJpkCheckedHeader c;
    // Both purposes pass here because the check serves several structures; the form's own limit is
    // a separate call.
    if (H.CelZlozenia != 1 && H.CelZlozenia != 2)
        headerInvalid(QStringLiteral("Cel złożenia"), QString::number(H.CelZlozenia),
                      QStringLiteral("plik przyjmuje cel 1 (złożenie po raz pierwszy) albo 2 (złożenie korekty)"), Form);
    c.CelZlozenia = H.CelZlozenia;
    // The name and the NIP get their own check first, so the copies below take values that have
    // already passed it. The name still goes through headerToken for its limit of 240 characters.
    CheckJpkCompany(H.NIP, H.PelnaNazwa, Form.Kod);
    c.NIP = H.NIP.trimmed();
    // Without Optional, headerToken either returns a value or throws, so dereferencing its result
    // here and in the address lines below cannot meet an empty optional.
    c.PelnaNazwa = *headerToken(QStringLiteral("Nazwa pełna podmiotu"), H.PelnaNazwa, 240, Form);
    c.DataOd = headerDate(QStringLiteral("Data od"), H.DataOd, Form);
    c.DataDo = headerDate(QStringLiteral("Data do"), H.DataDo, Form);
    // Comparing the texts gives the order in time because both are yyyy-MM-dd: "2016-02-01" sorts
    // before "2016-03-31". Equal dates pass, so a period of one day is accepted.
    if (c.DataDo < c.DataOd)
        headerInvalid(QStringLiteral("Data do"), c.DataDo, QStringLiteral("okres kończy się przed „Data od” %1").arg(c.DataOd),
                      Form);
    c.KodWaluty = H.KodWaluty.trimmed();
    if (c.KodWaluty.isEmpty())
        headerMissing(QStringLiteral("Kod waluty"), Form);
    if (!IsJpkCurrencyCode(c.KodWaluty))
        headerInvalid(QStringLiteral("Kod waluty"), c.KodWaluty,
                      QStringLiteral("plik przyjmuje trzyliterowy kod waluty ISO 4217 (np. PLN, EUR); wpisz taki kod "
                                     "jako symbol waluty w słowniku walut"),
                      Form);
    c.KodUrzedu = H.KodUrzedu.trimmed();
    if (c.KodUrzedu.isEmpty())
        headerMissing(QStringLiteral("Kod urzędu skarbowego"), Form);
    if (!IsJpkTaxOfficeCode(c.KodUrzedu))
        headerInvalid(QStringLiteral("Kod urzędu skarbowego"), c.KodUrzedu,
                      QStringLiteral("plik przyjmuje tylko czterocyfrowy kod urzędu skarbowego z wykazu Ministerstwa "
                                     "Finansów"),
                      Form);
    c.KodKraju = H.KodKraju.trimmed();
    if (c.KodKraju.isEmpty())
        headerMissing(QStringLiteral("Kod kraju"), Form);
    // With AnyCountry the code is looked up in the country list; otherwise it is compared exactly
    // with "PL", so "pl" is refused.
    if (Form.AnyCountry) {
        if (!IsJpkCountryCode(c.KodKraju))
            headerInvalid(QStringLiteral("Kod kraju"), c.KodKraju,
                          QStringLiteral("plik przyjmuje dwuliterowy kod kraju z wykazu krajów (np. PL, DE)"), Form);
    } else if (c.KodKraju != QLatin1String("PL"))
        headerInvalid(QStringLiteral("Kod kraju"), c.KodKraju,
                      QStringLiteral("plik przyjmuje tylko adres firmy w Polsce (kod kraju PL)"), Form);
    // Spaces and hyphens are removed before the digits are counted, so "123-456-785" is stored as
    // "123456785". A text of nothing but separators counts as empty and leaves REGON unset. The
    // refusal quotes the text as entered, not the stripped one.
    if (const QString regon = QString(H.REGON).remove(QLatin1Char(' ')).remove(QLatin1Char('-')); !regon.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("^(\\d{9}|\\d{14})$"));
        if (!digits.match(regon).hasMatch())
            headerInvalid(QStringLiteral("Regon"), H.REGON.trimmed(), QStringLiteral("REGON ma 9 albo 14 cyfr"), Form);
        c.REGON = regon;
    }
    // The last argument makes the street and the flat number optional: an empty one becomes
    // nullopt, and WriteJpkPodmiot1 then leaves its element out.
    c.Ulica = headerToken(QStringLiteral("Ulica"), H.Ulica, 65, Form, true);
    c.NrDomu = *headerToken(QStringLiteral("Nr domu"), H.NrDomu, 9, Form);
    c.NrLokalu = headerToken(QStringLiteral("Nr lokalu"), H.NrLokalu, 10, Form, true);
    c.KodPocztowy = *headerToken(QStringLiteral("Kod pocztowy"), H.KodPocztowy, 8, Form);
    c.Miejscowosc = *headerToken(QStringLiteral("Miejscowość"), H.Miejscowosc, 56, Form);
    c.Wojewodztwo = *headerToken(QStringLiteral("Województwo"), H.Wojewodztwo, 36, Form);
    c.Gmina = *headerToken(QStringLiteral("Gmina"), H.Gmina, 36, Form);
    c.Powiat = *headerToken(QStringLiteral("Powiat"), H.Powiat, 36, Form);
    c.Poczta = *headerToken(QStringLiteral("Poczta"), H.Poczta, 56, Form);
    return c;
}

void WriteJpkNaglowek(SchematJPK2016::TXMLTNaglowek Naglowek, const TJpkCheckedHeader& Header, const TJpkForm& Form)
{
    SchematJPK2016::TXMLKodFormularza kod = Naglowek.KodFormularza();
    kod.set_KodSystemowy(Form.KodSystemowy);
    kod.set_WersjaSchemy(Form.WersjaSchemy);
    kod.set_Text(Form.Kod);
    Naglowek.set_WariantFormularza(Form.Wariant);
    // The narrowing loses nothing for a checked header, whose purpose is 1 or 2.
    Naglowek.set_CelZlozenia(qint8(Header.CelZlozenia));
    // The time is taken when the header is written, not when the values were checked.
    Naglowek.set_DataWytworzeniaJPK(kel::xml::FormatXmlDateTime(JpkNow()));
    Naglowek.set_DataOd(Header.DataOd);
    Naglowek.set_DataDo(Header.DataDo);
    Naglowek.set_DomyslnyKodWaluty(Header.KodWaluty);
    Naglowek.set_KodUrzedu(Header.KodUrzedu);
}

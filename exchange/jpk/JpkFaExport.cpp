#include "exchange/jpk/JpkFaExport.h"

#include "exchange/jpk/JpkValueTypes.h"
#include "exchange/xml/XmlFormat.h"
#include "platform/base/Decimal.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

#include <optional>

using kel::Decimal;
using kel::xml::FormatXmlAmount;
using kel::xml::FormatXmlDate;
namespace fa = SchematJPKFa1;

namespace {

const QString notSaved = QStringLiteral("\nPlik nie został zapisany.");

// The digits the file's amounts (18, two of them decimals) and quantities
// (22, up to six of them decimals) may have.
constexpr int amountDigits = 18;
constexpr int quantityDigits = 22;

int digitsOf(const QString& Number)
{
    int n = 0;
    for (const QChar c : Number)
        n += c.isDigit() ? 1 : 0;
    return n;
}

// ---- the header ----

// One value of the company block or of the header, checked against its
// type before anything is written.
struct THeaderValue {
    QString Caption;  // the field's caption in the window
    QString Text;
};

[[noreturn]] void headerMissing(const QString& Caption)
{
    throw TJpkBuildError(QStringLiteral("W nagłówku pliku brakuje wartości „%1”, którą plik JPK_FA musi zawierać. "
                                        "Uzupełnij dane firmy w „Ustawieniach administracyjnych”.")
                             .arg(Caption)
                         + notSaved);
}

[[noreturn]] void headerInvalid(const QString& Caption, const QString& Text, const QString& Rule)
{
    throw TJpkBuildError(QStringLiteral("Wartość „%1” w polu „%2” nagłówka nie może być zapisana w pliku JPK_FA: %3.")
                             .arg(Text, Caption, Rule)
                         + notSaved);
}

// A token of the company block: required unless Optional, at most MaxLength
// characters. Nothing for an optional one that is empty.
std::optional<QString> headerToken(const QString& Caption, const QString& Text, int MaxLength, bool Optional = false)
{
    const QString t = JpkToken(Text);
    if (t.isEmpty()) {
        if (Optional)
            return std::nullopt;
        headerMissing(Caption);
    }
    if (JpkLength(t) > MaxLength)
        headerInvalid(Caption, t, QStringLiteral("plik przyjmuje w tym polu najwyżej %1 znaków").arg(MaxLength));
    return t;
}

QString headerDate(const QString& Caption, const QString& Text)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        headerMissing(Caption);
    const QDate d = kel::xml::ParseXmlDate(t);
    if (!IsJpkDate(d))
        headerInvalid(Caption, t,
                      QStringLiteral("plik przyjmuje daty w postaci RRRR-MM-DD od %1 do %2")
                          .arg(FormatXmlDate(JpkFirstDate), FormatXmlDate(JpkLastDate)));
    return FormatXmlDate(d);
}

// Everything the header and the company block hold, checked in the order
// the window lists its fields.
struct TCheckedHeader {
    QString DataOd, DataDo, KodWaluty, KodUrzedu, NIP, PelnaNazwa;
    std::optional<QString> REGON;
    QString KodKraju, Wojewodztwo, Powiat, Gmina;
    std::optional<QString> Ulica;
    QString NrDomu;
    std::optional<QString> NrLokalu;
    QString Miejscowosc, KodPocztowy, Poczta;
};

TCheckedHeader checkHeader(const TJpkFaHeader& H)
{
    TCheckedHeader c;
    // The structure knows only the first submission of a file.
    if (H.CelZlozenia != 1)
        throw TJpkBuildError(QStringLiteral("Plik JPK_FA(1) składa się tylko z celem „złożenie po raz pierwszy”: "
                                            "jego struktura nie ma celu „złożenie korekty”. Wybierz w polu „Cel "
                                            "złożenia” pozycję „złożenie po raz pierwszy”.")
                             + notSaved);
    CheckJpkCompany(H.NIP, H.PelnaNazwa, QStringLiteral("JPK_FA"));
    c.NIP = H.NIP.trimmed();
    c.PelnaNazwa = *headerToken(QStringLiteral("Nazwa pełna podmiotu"), H.PelnaNazwa, 240);
    c.DataOd = headerDate(QStringLiteral("Data od"), H.DataOd);
    c.DataDo = headerDate(QStringLiteral("Data do"), H.DataDo);
    if (c.DataDo < c.DataOd)
        headerInvalid(QStringLiteral("Data do"), c.DataDo, QStringLiteral("okres kończy się przed „Data od” %1").arg(c.DataOd));
    c.KodWaluty = H.KodWaluty.trimmed();
    if (c.KodWaluty.isEmpty())
        headerMissing(QStringLiteral("Kod waluty"));
    if (!IsJpkCurrencyCode(c.KodWaluty))
        headerInvalid(QStringLiteral("Kod waluty"), c.KodWaluty,
                      QStringLiteral("plik przyjmuje trzyliterowy kod waluty ISO 4217 (np. PLN, EUR); wpisz taki kod "
                                     "jako symbol waluty w słowniku walut"));
    c.KodUrzedu = H.KodUrzedu.trimmed();
    if (c.KodUrzedu.isEmpty())
        headerMissing(QStringLiteral("Kod urzędu skarbowego"));
    if (!IsJpkTaxOfficeCode(c.KodUrzedu))
        headerInvalid(QStringLiteral("Kod urzędu skarbowego"), c.KodUrzedu,
                      QStringLiteral("plik przyjmuje tylko czterocyfrowy kod urzędu skarbowego z wykazu Ministerstwa "
                                     "Finansów"));
    c.KodKraju = H.KodKraju.trimmed();
    if (c.KodKraju.isEmpty())
        headerMissing(QStringLiteral("Kod kraju"));
    if (c.KodKraju != QLatin1String("PL"))
        headerInvalid(QStringLiteral("Kod kraju"), c.KodKraju,
                      QStringLiteral("plik przyjmuje tylko adres firmy w Polsce (kod kraju PL)"));
    if (const QString regon = QString(H.REGON).remove(QLatin1Char(' ')).remove(QLatin1Char('-')); !regon.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("^(\\d{9}|\\d{14})$"));
        if (!digits.match(regon).hasMatch())
            headerInvalid(QStringLiteral("Regon"), H.REGON.trimmed(), QStringLiteral("REGON ma 9 albo 14 cyfr"));
        c.REGON = regon;
    }
    c.Ulica = headerToken(QStringLiteral("Ulica"), H.Ulica, 65, true);
    c.NrDomu = *headerToken(QStringLiteral("Nr domu"), H.NrDomu, 9);
    c.NrLokalu = headerToken(QStringLiteral("Nr lokalu"), H.NrLokalu, 10, true);
    c.KodPocztowy = *headerToken(QStringLiteral("Kod pocztowy"), H.KodPocztowy, 8);
    c.Miejscowosc = *headerToken(QStringLiteral("Miejscowość"), H.Miejscowosc, 56);
    c.Wojewodztwo = *headerToken(QStringLiteral("Województwo"), H.Wojewodztwo, 36);
    c.Gmina = *headerToken(QStringLiteral("Gmina"), H.Gmina, 36);
    c.Powiat = *headerToken(QStringLiteral("Powiat"), H.Powiat, 36);
    c.Poczta = *headerToken(QStringLiteral("Poczta"), H.Poczta, 56);
    return c;
}

// ---- the rows ----

// How the writer reads one invoice or line row and says what is wrong
// with it.
struct TRowReader {
    const TJpkRows& Rows;
    QString DocumentField;  // p_2a / p_2b

    QVariant value(int Row, const QString& Field) const { return Rows.Value(Row, Field); }

    // The row's document for a message: its number, or its position.
    QString document(int Row) const
    {
        const QString nr = JpkToken(value(Row, DocumentField).toString());
        return nr.isEmpty() ? QStringLiteral("wiersz %1").arg(Row + 1) : nr;
    }

    [[noreturn]] void missing(int Row, const QString& Element) const
    {
        throw TJpkBuildError(QStringLiteral("Dokument „%1” nie ma wartości %2, którą plik JPK_FA musi zawierać.")
                                 .arg(document(Row), Element)
                             + notSaved);
    }
    [[noreturn]] void invalid(int Row, const QString& Element, const QString& Text, const QString& Rule) const
    {
        throw TJpkBuildError(QStringLiteral("Dokument „%1” ma w polu %2 wartość „%3”, której plik JPK_FA nie "
                                            "przyjmuje: %4.")
                                 .arg(document(Row), Element, Text, Rule)
                             + notSaved);
    }
    [[noreturn]] void partial(int Row, const QString& Has, const QString& Lacks) const
    {
        throw TJpkBuildError(QStringLiteral("Dokument „%1” ma wartość %2 bez %3; plik JPK_FA przyjmuje te pola tylko "
                                            "razem.")
                                 .arg(document(Row), Has, Lacks)
                             + notSaved);
    }

    // A text of a token element: nothing when null or blank.
    std::optional<QString> token(int Row, const QString& Element) const
    {
        const QString t = JpkToken(value(Row, Element.toLower()).toString());
        if (t.isEmpty())
            return std::nullopt;
        if (JpkLength(t) > 256)
            invalid(Row, Element, t.left(40) + QStringLiteral("…"),
                    QStringLiteral("plik przyjmuje w tym polu najwyżej 256 znaków"));
        return t;
    }
    QString requiredToken(int Row, const QString& Element) const
    {
        const std::optional<QString> t = token(Row, Element);
        if (!t)
            missing(Row, Element);
        return *t;
    }

    std::optional<QString> date(int Row, const QString& Element) const
    {
        const QVariant v = value(Row, Element.toLower());
        bool ok = true;
        const std::optional<QDate> d = JpkDate(v, ok);
        if (ok && d && !IsJpkDate(*d))
            ok = false;
        if (!ok)
            invalid(Row, Element, v.toString(),
                    QStringLiteral("plik przyjmuje daty od %1 do %2")
                        .arg(FormatXmlDate(JpkFirstDate), FormatXmlDate(JpkLastDate)));
        if (!d)
            return std::nullopt;
        return FormatXmlDate(*d);
    }

    std::optional<Decimal> number(int Row, const QString& Element) const
    {
        const QVariant v = value(Row, Element.toLower());
        bool ok = true;
        const std::optional<Decimal> d = JpkDecimal(v, ok);
        if (!ok)
            invalid(Row, Element, v.toString().trimmed(), QStringLiteral("to nie jest liczba"));
        return d;
    }
    // A number in the file's form, refused when it has more digits than
    // the element holds.
    std::optional<QString> formatted(int Row, const QString& Element, bool Quantity) const
    {
        const std::optional<Decimal> d = number(Row, Element);
        if (!d)
            return std::nullopt;
        const QString text = Quantity ? kel::xml::FormatXmlQuantity(*d) : FormatXmlAmount(*d);
        if (digitsOf(text) > (Quantity ? quantityDigits : amountDigits))
            invalid(Row, Element, text, QStringLiteral("liczba ma więcej cyfr, niż plik przyjmuje"));
        return text;
    }
    std::optional<QString> amount(int Row, const QString& Element) const { return formatted(Row, Element, false); }

    bool flag(int Row, const QString& Element) const { return value(Row, Element.toLower()).toBool(); }
};

// Writes a group of texts whose elements the structure takes only
// together; a row holding some of them is refused naming one it lacks.
void textGroup(const TRowReader& R, int Row, const QStringList& Elements,
               const std::function<void(const QString& Element, const QString& Value)>& Write)
{
    QList<std::optional<QString>> values;
    QString has, lacks;
    for (const QString& e : Elements) {
        values << R.token(Row, e);
        QString& first = values.last() ? has : lacks;
        if (first.isEmpty())
            first = e;
    }
    if (has.isEmpty())
        return;
    if (!lacks.isEmpty())
        R.partial(Row, has, lacks);
    for (int i = 0; i < Elements.size(); ++i)
        Write(Elements.at(i), *values.at(i));
}

// A tax number as the structure takes it in P_4B and P_5B: only a Polish
// NIP. Nothing when the row has none or holds another kind of number.
std::optional<QString> nipOf(const TRowReader& R, int Row, const QString& Element, QString& Text)
{
    Text = JpkToken(R.value(Row, Element.toLower()).toString());
    return Text.isEmpty() ? std::nullopt : JpkNip(Text);
}

// The seller's NIP: the company's digits, or its EU VAT number (PL and
// its NIP) towards a foreign buyer; anything else is refused.
std::optional<QString> sellerNip(const TRowReader& R, int Row)
{
    QString text;
    const std::optional<QString> nip = nipOf(R, Row, QStringLiteral("P_4B"), text);
    if (!nip && !text.isEmpty())
        R.invalid(Row, QStringLiteral("P_4B"), text,
                  QStringLiteral("NIP sprzedawcy musi być poprawnym polskim numerem NIP (dziesięć cyfr z właściwą cyfrą "
                                 "kontrolną, z przedrostkiem PL albo bez); popraw NIP i NIP UE firmy w „Ustawieniach "
                                 "administracyjnych”"));
    return nip;
}

// The buyer's NIP. A foreign buyer's VAT number has no place in the
// structure and stays out; a domestic buyer's number that is no NIP is
// refused, as the clerk has to mend it on the customer's card.
std::optional<QString> buyerNip(const TRowReader& R, int Row, bool Domestic)
{
    QString text;
    const std::optional<QString> nip = nipOf(R, Row, QStringLiteral("P_5B"), text);
    if (!nip && !text.isEmpty() && Domestic)
        throw TJpkBuildError(QStringLiteral("Nabywca „%1” dokumentu „%2” ma NIP „%3”, który nie jest poprawnym polskim numerem "
                                            "NIP (dziesięć cyfr z właściwą cyfrą kontrolną). Popraw NIP na karcie kontrahenta.")
                                 .arg(JpkToken(R.value(Row, QStringLiteral("p_3a")).toString()), R.document(Row), text)
                             + notSaved);
    return nip;
}

std::optional<QString> euCountry(const TRowReader& R, int Row, const QString& Element)
{
    const std::optional<QString> code = R.token(Row, Element);
    if (code && !IsJpkEuCountryCode(*code))
        R.invalid(Row, Element, *code, QStringLiteral("plik przyjmuje tylko kod kraju Unii Europejskiej z numeru VAT UE"));
    return code;
}

// Documents that are not in PLN, which a file of all currencies may hold
// only with their amounts and VAT converted to PLN: its default currency
// is PLN.
void checkCurrencies(const TJpkFaHeader& H, const TRowReader& R)
{
    if (!H.Wszystkie || (H.PLN && H.VatPLN))
        return;
    for (int i = 0; i < R.Rows.Count; ++i) {
        const QString currency = JpkToken(R.value(i, QStringLiteral("waluta")).toString());
        if (currency.isEmpty() || currency.compare(QLatin1String("PLN"), Qt::CaseInsensitive) == 0)
            continue;
        throw TJpkBuildError(QStringLiteral("Dokument „%1” jest w walucie %2, a plik z dokumentów we wszystkich "
                                            "walutach podaje kwoty w PLN. Zaznacz „Wartości w PLN wg. kursu” i "
                                            "„Podatek VAT w PLN wg. kursu” albo wybierz dokumenty w jednej walucie.")
                                 .arg(R.document(i), currency)
                             + notSaved);
    }
}

void writeInvoice(const TRowReader& R, int i, fa::TXMLFaktura& f)
{
    f.set_Typ(QStringLiteral("G"));
    const std::optional<QString> p1 = R.date(i, QStringLiteral("P_1"));
    if (!p1)
        R.missing(i, QStringLiteral("P_1"));
    f.set_P_1(*p1);
    f.set_P_2A(R.requiredToken(i, QStringLiteral("P_2A")));
    if (const auto v = R.token(i, QStringLiteral("P_3A")))
        f.set_P_3A(*v);
    if (const auto v = R.token(i, QStringLiteral("P_3B")))
        f.set_P_3B(*v);
    f.set_P_3C(R.requiredToken(i, QStringLiteral("P_3C")));
    f.set_P_3D(R.requiredToken(i, QStringLiteral("P_3D")));
    // P_4A is empty for a domestic buyer and "PL" for a foreign one.
    const std::optional<QString> p4a = euCountry(R, i, QStringLiteral("P_4A"));
    const bool domestic = !p4a;
    if (p4a)
        f.set_P_4A(*p4a);
    if (const auto v = sellerNip(R, i))
        f.set_P_4B(*v);
    if (const auto v = euCountry(R, i, QStringLiteral("P_5A")))
        f.set_P_5A(*v);
    if (const auto v = buyerNip(R, i, domestic))
        f.set_P_5B(*v);
    if (const auto v = R.date(i, QStringLiteral("P_6")))
        f.set_P_6(*v);
    // Each rate's net and tax only together: a missing one of a pair is
    // nothing at that rate.
    for (int n = 1; n <= 5; ++n) {
        const QString net = QStringLiteral("P_13_%1").arg(n);
        const QString tax = QStringLiteral("P_14_%1").arg(n);
        const std::optional<QString> a = R.amount(i, net);
        const std::optional<QString> b = R.amount(i, tax);
        if (!a && !b)
            continue;
        f.SetText(net, a.value_or(QStringLiteral("0.00")));
        f.SetText(tax, b.value_or(QStringLiteral("0.00")));
    }
    if (const auto v = R.amount(i, QStringLiteral("P_13_6")))
        f.set_P_13_6(*v);
    if (const auto v = R.amount(i, QStringLiteral("P_13_7")))
        f.set_P_13_7(*v);
    const std::optional<QString> p15 = R.amount(i, QStringLiteral("P_15"));
    if (!p15)
        R.missing(i, QStringLiteral("P_15"));
    f.set_P_15(*p15);
    f.set_P_16(R.flag(i, QStringLiteral("P_16")));
    f.set_P_17(R.flag(i, QStringLiteral("P_17")));
    f.set_P_18(R.flag(i, QStringLiteral("P_18")));
    f.set_P_19(R.flag(i, QStringLiteral("P_19")));
    // The exemption's three grounds are each optional within their group.
    for (const QString e : {QStringLiteral("P_19A"), QStringLiteral("P_19B"), QStringLiteral("P_19C")})
        if (const auto v = R.token(i, e))
            f.SetText(e, *v);
    auto write = [&f](const QString& Element, const QString& Value) { f.SetText(Element, Value); };
    f.set_P_20(R.flag(i, QStringLiteral("P_20")));
    textGroup(R, i, {QStringLiteral("P_20A"), QStringLiteral("P_20B")}, write);
    f.set_P_21(R.flag(i, QStringLiteral("P_21")));
    textGroup(R, i, {QStringLiteral("P_21A"), QStringLiteral("P_21B"), QStringLiteral("P_21C")}, write);
    // The new means of transport: its first date with the mileage or the
    // hours, each of those optional.
    {
        const std::optional<QString> a = R.date(i, QStringLiteral("P_22A"));
        const std::optional<QString> b = R.token(i, QStringLiteral("P_22B"));
        const std::optional<QString> c = R.token(i, QStringLiteral("P_22C"));
        if (!a && (b || c))
            R.partial(i, b ? QStringLiteral("P_22B") : QStringLiteral("P_22C"), QStringLiteral("P_22A"));
        if (a) {
            f.set_P_22A(*a);
            if (b)
                f.set_P_22B(*b);
            if (c)
                f.set_P_22C(*c);
        }
    }
    f.set_P_23(R.flag(i, QStringLiteral("P_23")));
    f.set_P_106E_2(R.flag(i, QStringLiteral("P_106E_2")));
    f.set_P_106E_3(R.flag(i, QStringLiteral("P_106E_3")));
    if (const auto v = R.token(i, QStringLiteral("P_106E_3A")))
        f.set_P_106E_3A(*v);
    const QString kind = R.requiredToken(i, QStringLiteral("RodzajFaktury"));
    static const QStringList kinds = {QStringLiteral("VAT"), QStringLiteral("KOREKTA"), QStringLiteral("ZAL"),
                                      QStringLiteral("POZ")};
    if (!kinds.contains(kind))
        R.invalid(i, QStringLiteral("RodzajFaktury"), kind, QStringLiteral("plik zna rodzaje VAT, KOREKTA, ZAL i POZ"));
    f.set_RodzajFaktury(kind);
    textGroup(R, i, {QStringLiteral("PrzyczynaKorekty"), QStringLiteral("NrFaKorygowanej"),
                     QStringLiteral("OkresFaKorygowanej")},
              write);
    // The advance paid and its tax, together; no tax is 0.00.
    {
        const std::optional<QString> paid = R.amount(i, QStringLiteral("ZALZaplata"));
        const std::optional<QString> tax = R.amount(i, QStringLiteral("ZALPodatek"));
        if (paid || tax) {
            f.set_ZALZaplata(paid.value_or(QStringLiteral("0.00")));
            f.set_ZALPodatek(tax.value_or(QStringLiteral("0.00")));
        }
    }
}

void writeLine(const TRowReader& R, int i, fa::TXMLFakturaWiersz& w)
{
    w.set_Typ(QStringLiteral("G"));
    w.set_P_2B(R.requiredToken(i, QStringLiteral("P_2B")));
    if (const auto v = R.token(i, QStringLiteral("P_7")))
        w.set_P_7(*v);
    if (const auto v = R.token(i, QStringLiteral("P_8A")))
        w.set_P_8A(*v);
    if (const auto v = R.formatted(i, QStringLiteral("P_8B"), true))
        w.set_P_8B(*v);
    for (const QString e : {QStringLiteral("P_9A"), QStringLiteral("P_9B"), QStringLiteral("P_10"), QStringLiteral("P_11"),
                            QStringLiteral("P_11A")})
        if (const auto v = R.amount(i, e))
            w.SetText(e, *v);
    if (const auto rate = R.token(i, QStringLiteral("P_12"))) {
        if (!JpkFaLineRates.contains(*rate))
            throw TJpkBuildError(QStringLiteral("Pozycja „%1” dokumentu „%2” ma stawkę VAT „%3”, której plik JPK_FA(1) "
                                                "nie przyjmuje (zna stawki %4).")
                                     .arg(R.token(i, QStringLiteral("P_7")).value_or(QStringLiteral("bez nazwy")),
                                          R.document(i), *rate, JpkFaLineRates.join(QStringLiteral(", ")))
                                 + notSaved);
        w.set_P_12(*rate);
    }
}

} // namespace

QString JpkFaSql()
{
    return QStringLiteral("select * from jpk_fa( :od, :do, :wszystkie, :waluta, :pln, :vat_pln, :faktura, :korekta  ) ");
}

QString JpkPozycjeFaSql()
{
    return QStringLiteral("select * from jpk_pozycje_fa( :od, :do, :wszystkie, :waluta, :pln, :faktura, :korekta ) ");
}

kel::xml::XmlDocument BuildJpkFa(const TJpkFaHeader& Header, const TJpkRows& Invoices, const TJpkRows& Lines)
{
    const TCheckedHeader h = checkHeader(Header);
    if (Invoices.Count == 0)
        throw TJpkBuildError(QStringLiteral("W wybranym okresie nie ma faktur ani korekt, a plik JPK_FA musi zawierać "
                                            "co najmniej jedną fakturę.")
                             + notSaved);
    if (Lines.Count == 0)
        throw TJpkBuildError(QStringLiteral("Faktury wybranego okresu nie mają pozycji, a plik JPK_FA musi zawierać "
                                            "co najmniej jeden wiersz faktury.")
                             + notSaved);
    const TRowReader invoices{Invoices, QStringLiteral("p_2a")};
    const TRowReader lines{Lines, QStringLiteral("p_2b")};
    checkCurrencies(Header, invoices);

    kel::xml::XmlDocument document;
    fa::TXMLJPK jpk = fa::NewJpkFa1(document);

    fa::TXMLNaglowek naglowek = jpk.Naglowek();
    fa::TXMLKodFormularza kod = naglowek.KodFormularza();
    kod.set_KodSystemowy(QStringLiteral("JPK_FA (1)"));
    kod.set_WersjaSchemy(QStringLiteral("1-0"));
    kod.set_Text(QStringLiteral("JPK_FA"));
    naglowek.set_WariantFormularza(1);
    naglowek.set_CelZlozenia(1);
    naglowek.set_DataWytworzeniaJPK(kel::xml::FormatXmlDateTime(JpkNow()));
    naglowek.set_DataOd(h.DataOd);
    naglowek.set_DataDo(h.DataDo);
    naglowek.set_DomyslnyKodWaluty(h.KodWaluty);
    naglowek.set_KodUrzedu(h.KodUrzedu);

    fa::TXMLPodmiot1 podmiot = jpk.Podmiot1();
    TXMLTIdentyfikatorOsobyNiefizycznej id = podmiot.IdentyfikatorPodmiotu();
    id.set_NIP(h.NIP);
    id.set_PelnaNazwa(h.PelnaNazwa);
    if (h.REGON)
        id.set_REGON(*h.REGON);
    TXMLTAdresPolski adres = podmiot.AdresPodmiotu();
    adres.set_KodKraju(h.KodKraju);
    adres.set_Wojewodztwo(h.Wojewodztwo);
    adres.set_Powiat(h.Powiat);
    adres.set_Gmina(h.Gmina);
    if (h.Ulica)
        adres.set_Ulica(*h.Ulica);
    adres.set_NrDomu(h.NrDomu);
    if (h.NrLokalu)
        adres.set_NrLokalu(*h.NrLokalu);
    adres.set_Miejscowosc(h.Miejscowosc);
    adres.set_KodPocztowy(h.KodPocztowy);
    adres.set_Poczta(h.Poczta);

    // Every invoice, then their control element: the gross total is the
    // sum of the invoices' P_15, exact.
    Decimal gross;
    fa::TXMLFakturaList faktury = jpk.Faktura();
    for (int i = 0; i < Invoices.Count; ++i) {
        fa::TXMLFaktura f = faktury.Add();
        writeInvoice(invoices, i, f);
        gross += *invoices.number(i, QStringLiteral("P_15"));
    }
    fa::TXMLFakturaCtrl ctrl = jpk.FakturaCtrl();
    ctrl.set_LiczbaFaktur(QString::number(Invoices.Count));
    if (digitsOf(FormatXmlAmount(gross)) > amountDigits)
        throw TJpkBuildError(QStringLiteral("Suma wartości brutto faktur %1 jest większa, niż plik JPK_FA przyjmuje.")
                                 .arg(gross.toString(2))
                             + notSaved);
    ctrl.set_WartoscFaktur(FormatXmlAmount(gross));

    fa::TXMLStawkiPodatku stawki = jpk.StawkiPodatku();
    stawki.set_Stawka1(QStringLiteral("0.23"));
    stawki.set_Stawka2(QStringLiteral("0.08"));
    stawki.set_Stawka3(QStringLiteral("0.05"));
    stawki.set_Stawka4(QStringLiteral("0.00"));
    stawki.set_Stawka5(QStringLiteral("0.00"));

    // Every line, then theirs: the published total is the sum of the
    // lines' net values (P_11).
    Decimal net;
    fa::TXMLFakturaWierszList wiersze = jpk.FakturaWiersz();
    for (int i = 0; i < Lines.Count; ++i) {
        fa::TXMLFakturaWiersz w = wiersze.Add();
        writeLine(lines, i, w);
        net += lines.number(i, QStringLiteral("P_11")).value_or(Decimal());
    }
    fa::TXMLFakturaWierszCtrl wctrl = jpk.FakturaWierszCtrl();
    wctrl.set_LiczbaWierszyFaktur(QString::number(Lines.Count));
    if (digitsOf(FormatXmlAmount(net)) > amountDigits)
        throw TJpkBuildError(QStringLiteral("Suma wartości netto wierszy faktur %1 jest większa, niż plik JPK_FA "
                                            "przyjmuje.")
                                 .arg(net.toString(2))
                             + notSaved);
    wctrl.set_WartoscWierszyFaktur(FormatXmlAmount(net));
    return document;
}

QString JpkFaCurrencyCode(kel::db::Connection& Connection, int WalutaID, const QString& Symbol)
{
    const QString symbol = Symbol.trimmed();
    if (IsJpkCurrencyCode(symbol))
        return symbol;
    kel::db::Query q(Connection, QStringLiteral("select nazwa from waluta where id = :id"));
    q.setParam(QStringLiteral("ID"), WalutaID);
    q.open();
    const QString name = q.first() ? q.field(QStringLiteral("nazwa")).asString().trimmed() : QString();
    return IsJpkCurrencyCode(name) ? name : symbol;
}

TJpkFaRegisters ReadJpkFaRegisters(kel::db::Connection& Connection, const QDate& From, const QDate& To,
                                   const TJpkFaParams& Params)
{
    TJpkFaRegisters r;
    auto bind = [&](kel::db::Query& q, bool Vat) {
        q.setParam(QStringLiteral("OD"), From);
        q.setParam(QStringLiteral("DO"), To);
        q.setParam(QStringLiteral("WSZYSTKIE"), Params.Wszystkie);
        q.setParam(QStringLiteral("WALUTA"), Params.WalutaID);
        q.setParam(QStringLiteral("PLN"), Params.PLN);
        if (Vat)
            q.setParam(QStringLiteral("VAT_PLN"), Params.VatPLN);
        q.setParam(QStringLiteral("FAKTURA"), Params.Faktura);
        q.setParam(QStringLiteral("KOREKTA"), Params.Korekta);
    };
    kel::db::Query invoices(Connection, JpkFaSql());
    bind(invoices, true);
    r.Invoices = ReadJpkRows(invoices);
    kel::db::Query lines(Connection, JpkPozycjeFaSql());
    bind(lines, false);
    r.Lines = ReadJpkRows(lines);
    return r;
}

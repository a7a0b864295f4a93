/*
 * Produces the sales invoice file from two row sets, the invoices and their lines, and also
 * supplies the queries and parameters that fetch them. ReadJpkFaRegisters binds the same period
 * and choices to both queries, and BuildJpkFa turns rows of that shape into the XML document.
 * BuildJpkFa first checks the header, the row counts and the currencies, then writes each part
 * while adding up the control totals. The conversion flags in its header must be those the rows
 * were read with, since the currency check relies on them. Any refusal is thrown as an exception,
 * so no partly built document is returned.
 */
#include "exchange/jpk/JpkFaExport.h"

#include "exchange/jpk/JpkRowReader.h"
#include "exchange/jpk/JpkValueTypes.h"
#include "platform/base/Decimal.h"
#include "platform/db/Query.h"

#include <optional>

using kel::Decimal;
namespace fa = SchematJPKFa1;

namespace {

// AnyCountry is left at its default of false, so CheckJpkCompanyHeader accepts only a company
// address in Poland for this file.
const TJpkForm jpkFa{QStringLiteral("JPK_FA"), QStringLiteral("JPK_FA(1)"), QStringLiteral("JPK_FA (1)"),
                     QStringLiteral("1-0"), 1};

// Writes a group of texts whose elements the structure takes only
// together; a row holding some of them is refused naming one it lacks.
void textGroup(const TJpkRowReader& R, int Row, const QStringList& Elements,
               const std::function<void(const QString& Element, const QString& Value)>& Write)
{
    // All values are read before the first is written, so an incomplete group is refused before
    // any of its elements gets into the document.
    QList<std::optional<QString>> values;
    QString has, lacks;
    for (const QString& e : Elements) {
        values << R.token(Row, e);
        // Remembers the first element present and the first one absent. With PrzyczynaKorekty
        // filled and NrFaKorygowanej empty, has is the former and lacks the latter, and the
        // refusal names both.
        QString& first = values.last() ? has : lacks;
        if (first.isEmpty())
            first = e;
    }
    // A group with no text at all is simply left out; this is the normal case for most kinds of
    // group.
    if (has.isEmpty())
        return;
    if (!lacks.isEmpty())
        R.partial(Row, has, lacks);
    for (int i = 0; i < Elements.size(); ++i)
        Write(Elements.at(i), *values.at(i));
}

// A tax number as the structure takes it in P_4B and P_5B: only a Polish
// NIP. Nothing when the row has none or holds another kind of number.
std::optional<QString> nipOf(const TJpkRowReader& R, int Row, const QString& Element, QString& Text)
{
    // Text hands the collapsed value back to the caller, because the returned optional alone
    // cannot tell an empty column from a number that is no Polish NIP. Both callers need that
    // difference.
    Text = JpkToken(R.value(Row, Element.toLower()).toString());
    return Text.isEmpty() ? std::nullopt : JpkNip(Text);
}

// The seller's NIP: the company's digits, or its EU VAT number (PL and
// its NIP) towards a foreign buyer; anything else is refused.
std::optional<QString> sellerNip(const TJpkRowReader& R, int Row)
{
    QString text;
    const std::optional<QString> nip = nipOf(R, Row, QStringLiteral("P_4B"), text);
    // An empty column is no error and leaves P_4B out. Only a filled one that JpkNip does not
    // accept is refused.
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
std::optional<QString> buyerNip(const TJpkRowReader& R, int Row, bool Domestic)
{
    QString text;
    const std::optional<QString> nip = nipOf(R, Row, QStringLiteral("P_5B"), text);
    // Domestic comes from the invoice's P_4A. For a foreign buyer the unaccepted number is dropped
    // silently, while a number that does pass as a Polish NIP is returned whatever Domestic says.
    if (!nip && !text.isEmpty() && Domestic)
        throw TJpkBuildError(QStringLiteral("Nabywca „%1” dokumentu „%2” ma NIP „%3”, który nie jest poprawnym polskim numerem "
                                            "NIP (dziesięć cyfr z właściwą cyfrą kontrolną). Popraw NIP na karcie kontrahenta.")
                                 .arg(JpkToken(R.value(Row, QStringLiteral("p_3a")).toString()), R.document(Row), text)
                             + JpkNotSaved);
    return nip;
}

// An empty column gives nothing and is no error; a filled one must be an EU country code.
// writeInvoice also uses the empty result for P_4A to recognise a domestic buyer.
std::optional<QString> euCountry(const TJpkRowReader& R, int Row, const QString& Element)
{
    const std::optional<QString> code = R.token(Row, Element);
    if (code && !IsJpkEuCountryCode(*code))
        R.invalid(Row, Element, *code, QStringLiteral("plik przyjmuje tylko kod kraju Unii Europejskiej z numeru VAT UE"));
    return code;
}

// Documents that are not in PLN, which a file of all currencies may hold
// only with their amounts and VAT converted to PLN: its default currency
// is PLN. A file of one currency names one currency for all its amounts,
// so it converts both or neither: the net in PLN beside the VAT in euro
// (and a gross total mixing the two) is no figure of any invoice.
void checkCurrencies(const TJpkFaHeader& H, const TJpkRowReader& R)
{
    // With both conversions on, every amount is in PLN, so the currencies of the documents no
    // longer matter.
    if (H.PLN && H.VatPLN)
        return;
    // One currency with neither conversion also passes: net, tax and gross then all stay in that
    // currency. What goes on to the loop is all currencies without both conversions, or one
    // currency with exactly one of them.
    if (!H.Wszystkie && H.PLN == H.VatPLN)
        return;
    for (int i = 0; i < R.Rows.Count; ++i) {
        // An empty currency counts as PLN, and so does "pln" in any letter case. A period holding
        // only such documents passes whatever the flags are.
        const QString currency = JpkToken(R.value(i, QStringLiteral("waluta")).toString());
        if (currency.isEmpty() || currency.compare(QLatin1String("PLN"), Qt::CaseInsensitive) == 0)
            continue;
        if (H.Wszystkie)
            throw TJpkBuildError(QStringLiteral("Dokument „%1” jest w walucie %2, a plik z dokumentów we wszystkich "
                                                "walutach podaje kwoty w PLN. Zaznacz „Wartości w PLN wg. kursu” i "
                                                "„Podatek VAT w PLN wg. kursu” albo wybierz dokumenty w jednej walucie.")
                                     .arg(R.document(i), currency)
                                 + JpkNotSaved);
        // Reached only for one currency with exactly one conversion ticked, so H.PLN alone decides
        // which of the two the message names.
        throw TJpkBuildError(QStringLiteral("Dokument „%1” jest w walucie %2, a zaznaczono tylko %3. Plik podaje "
                                            "wszystkie kwoty w jednej walucie: zaznacz oba przeliczenia („Wartości w PLN "
                                            "wg. kursu” i „Podatek VAT w PLN wg. kursu”) albo odznacz oba.")
                                 .arg(R.document(i), currency,
                                      H.PLN ? QStringLiteral("„Wartości w PLN wg. kursu”")
                                            : QStringLiteral("„Podatek VAT w PLN wg. kursu”"))
                             + JpkNotSaved);
    }
}

// Fills one invoice element from row i. The setters run in the order of the schema, so a new
// element belongs at its schema position and not at the end. Required values throw when absent,
// and optional ones are skipped.
void writeInvoice(const TJpkRowReader& R, int i, fa::TXMLFaktura& f)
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
    // Kept for the buyer's number further down, where it decides whether a wrong NIP is refused or
    // left out.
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
        // The element names are built from the rate's number and set by name. If P_13_2 holds
        // 50.00 and P_14_2 is null, the file gets 50.00 and 0.00; if both are null, neither
        // element is written.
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
    // This check also protects BuildJpkFa, which dereferences the same row's P_15 for the gross
    // total right after this function returns.
    const std::optional<QString> p15 = R.amount(i, QStringLiteral("P_15"));
    if (!p15)
        R.missing(i, QStringLiteral("P_15"));
    f.set_P_15(*p15);
    f.set_P_16(R.flag(i, QStringLiteral("P_16")));
    f.set_P_17(R.flag(i, QStringLiteral("P_17")));
    f.set_P_18(R.flag(i, QStringLiteral("P_18")));
    f.set_P_19(R.flag(i, QStringLiteral("P_19")));
    // The exemption's three grounds are each optional within their group.
    for (const QString& e : {QStringLiteral("P_19A"), QStringLiteral("P_19B"), QStringLiteral("P_19C")})
        if (const auto v = R.token(i, e))
            f.SetText(e, *v);
    // Captures f by reference, so the groups are written into this invoice at the point where
    // textGroup is called, which keeps them in their place among the flags.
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
        // A mileage or hours without the date is refused, naming P_22B as the value present when
        // both are filled. The date alone is accepted.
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
    // The comparison is exact, so "vat" in small letters is refused.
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
        // Either amount is enough to write both: a tax without a payment gives a payment of 0.00,
        // just as a payment without a tax gives a tax of 0.00.
        if (paid || tax) {
            f.set_ZALZaplata(paid.value_or(QStringLiteral("0.00")));
            f.set_ZALPodatek(tax.value_or(QStringLiteral("0.00")));
        }
    }
}

// Fills one line element from row i. Required are the number of its invoice (P_2B) and, if a rate
// is present, one from JpkFaLineRates; the other values are left out when the row has none.
void writeLine(const TJpkRowReader& R, int i, fa::TXMLFakturaWiersz& w)
{
    w.set_Typ(QStringLiteral("G"));
    w.set_P_2B(R.requiredToken(i, QStringLiteral("P_2B")));
    if (const auto v = R.token(i, QStringLiteral("P_7")))
        w.set_P_7(*v);
    if (const auto v = R.token(i, QStringLiteral("P_8A")))
        w.set_P_8A(*v);
    if (const auto v = R.quantity(i, QStringLiteral("P_8B")))
        w.set_P_8B(*v);
    for (const QString& e : {QStringLiteral("P_9A"), QStringLiteral("P_9B"), QStringLiteral("P_10"), QStringLiteral("P_11"),
                            QStringLiteral("P_11A")})
        if (const auto v = R.amount(i, e))
            w.SetText(e, *v);
    if (const auto rate = R.token(i, QStringLiteral("P_12"))) {
        // Rates are compared as texts, so "23" passes but "23%" or "23.00" does not. The message
        // falls back to "bez nazwy" for a line without P_7.
        if (!JpkFaLineRates.contains(*rate))
            throw TJpkBuildError(QStringLiteral("Pozycja „%1” dokumentu „%2” ma stawkę VAT „%3”, której plik JPK_FA(1) "
                                                "nie przyjmuje (zna stawki %4).")
                                     .arg(R.token(i, QStringLiteral("P_7")).value_or(QStringLiteral("bez nazwy")),
                                          R.document(i), *rate, JpkFaLineRates.join(QStringLiteral(", ")))
                                 + JpkNotSaved);
        w.set_P_12(*rate);
    }
}

} // namespace

// The placeholders here and the names set in BindJpkFa have to stay in step: a parameter added to
// one must be added to the other.
QString JpkFaSql()
{
    return QStringLiteral("select * from jpk_fa( :od, :do, :wszystkie, :waluta, :pln, :vat_pln, :faktura, :korekta  ) ");
}

// There is no :vat_pln here, which is why BindJpkFa must be called with Invoices false for this
// query.
QString JpkPozycjeFaSql()
{
    return QStringLiteral("select * from jpk_pozycje_fa( :od, :do, :wszystkie, :waluta, :pln, :faktura, :korekta ) ");
}

kel::xml::XmlDocument BuildJpkFa(const TJpkFaHeader& Header, const TJpkRows& Invoices, const TJpkRows& Lines)
{
    // This has to come as a separate step, because CheckJpkCompanyHeader would let purpose 2
    // through.
    CheckJpkFirstSubmission(Header.CelZlozenia, jpkFa);
    const TJpkCheckedHeader h = CheckJpkCompanyHeader(Header, jpkFa);
    // An empty set is refused before the document is created, since both the invoices and the
    // lines are required to occur at least once.
    if (Invoices.Count == 0)
        throw TJpkBuildError(QStringLiteral("W wybranym okresie nie ma faktur ani korekt, a plik JPK_FA musi zawierać "
                                            "co najmniej jedną fakturę.")
                             + JpkNotSaved);
    if (Lines.Count == 0)
        throw TJpkBuildError(QStringLiteral("Faktury wybranego okresu nie mają pozycji, a plik JPK_FA musi zawierać "
                                            "co najmniej jeden wiersz faktury.")
                             + JpkNotSaved);
    const TJpkRowReader invoices{Invoices, QStringLiteral("p_2a"), jpkFa.Kod};
    const TJpkRowReader lines{Lines, QStringLiteral("p_2b"), jpkFa.Kod};
    // Runs before anything is written and uses the flags of the raw Header, because the checked h
    // does not carry them.
    checkCurrencies(Header, invoices);

    kel::xml::XmlDocument document;
    fa::TXMLJPK jpk = fa::NewJpkFa1(document);

    WriteJpkNaglowek(jpk.Naglowek(), h, jpkFa);
    WriteJpkPodmiot1(jpk.Podmiot1(), h);

    // Every invoice, then their control element: the gross total is the
    // sum of the invoices' P_15, exact.
    Decimal gross;
    fa::TXMLFakturaList faktury = jpk.Faktura();
    for (int i = 0; i < Invoices.Count; ++i) {
        fa::TXMLFaktura f = faktury.Add();
        writeInvoice(invoices, i, f);
        // The dereference relies on writeInvoice having refused a row without P_15, so the two
        // calls must stay in this order. The sum is taken from the row's number, not from the text
        // written to the file.
        gross += *invoices.number(i, QStringLiteral("P_15"));
    }
    fa::TXMLFakturaCtrl ctrl = jpk.FakturaCtrl();
    ctrl.set_LiczbaFaktur(QString::number(Invoices.Count));
    ctrl.set_WartoscFaktur(JpkTotal(gross, QStringLiteral("Suma wartości brutto faktur"), jpkFa.Kod));

    // These five rates are fixed: they go into every file alike and do not depend on the rates
    // found in the lines.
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
        // A line without P_11 adds nothing to the total but is still counted. Lines of 100.00,
        // null and -20.00 give a count of 3 and a total of 80.00.
        net += lines.number(i, QStringLiteral("P_11")).value_or(Decimal());
    }
    fa::TXMLFakturaWierszCtrl wctrl = jpk.FakturaWierszCtrl();
    wctrl.set_LiczbaWierszyFaktur(QString::number(Lines.Count));
    wctrl.set_WartoscWierszyFaktur(JpkTotal(net, QStringLiteral("Suma wartości netto wierszy faktur"), jpkFa.Kod));
    return document;
}

// Set receives each name and value, so the same list of parameters serves a query here and
// whatever else a caller wants to fill. The symbol in Params.Waluta is not passed on; the currency
// goes by its id.
void BindJpkFa(const TJpkParamSetter& Set, const QDate& From, const QDate& To, const TJpkFaParams& Params,
               bool Invoices)
{
    Set(QStringLiteral("OD"), From);
    Set(QStringLiteral("DO"), To);
    Set(QStringLiteral("WSZYSTKIE"), Params.Wszystkie);
    Set(QStringLiteral("WALUTA"), Params.WalutaID);
    Set(QStringLiteral("PLN"), Params.PLN);
    // The line query has no such placeholder, so setting it there would name a parameter that its
    // text does not contain.
    if (Invoices)
        Set(QStringLiteral("VAT_PLN"), Params.VatPLN);
    Set(QStringLiteral("FAKTURA"), Params.Faktura);
    Set(QStringLiteral("KOREKTA"), Params.Korekta);
}

QString JpkFaCurrencyCode(kel::db::Connection& Connection, int WalutaID, const QString& Symbol)
{
    const QString symbol = Symbol.trimmed();
    // A symbol that is already a code is returned without touching the database. "EUR" ends here,
    // while "€" goes on to the lookup by id.
    if (IsJpkCurrencyCode(symbol))
        return symbol;
    kel::db::Query q(Connection, QStringLiteral("select nazwa from waluta where id = :id"));
    q.setParam(QStringLiteral("ID"), WalutaID);
    q.open();
    // An unknown id gives an empty name, which is no currency code, so the result is then the
    // trimmed symbol.
    const QString name = q.first() ? q.field(QStringLiteral("nazwa")).asString().trimmed() : QString();
    return IsJpkCurrencyCode(name) ? name : symbol;
}

// Both queries get the same period and choices, so that the lines belong to the invoices read
// beside them. The rows are copied into the result, which stays usable after the two local queries
// are gone.
TJpkFaRegisters ReadJpkFaRegisters(kel::db::Connection& Connection, const QDate& From, const QDate& To,
                                   const TJpkFaParams& Params)
{
    TJpkFaRegisters r;
    kel::db::Query invoices(Connection, JpkFaSql());
    BindJpkFa([&invoices](const QString& Name, const QVariant& Value) { invoices.setParam(Name, Value); }, From, To,
              Params, true);
    r.Invoices = ReadJpkRows(invoices);
    kel::db::Query lines(Connection, JpkPozycjeFaSql());
    BindJpkFa([&lines](const QString& Name, const QVariant& Value) { lines.setParam(Name, Value); }, From, To, Params,
              false);
    r.Lines = ReadJpkRows(lines);
    return r;
}

/*
 * Turns document and line rows of a period and a warehouse into the JPK_MAG document.
 * ReadJpkMagRegisters runs the queries and keeps their rows, TJpkMagRegisters::Rows gives a view
 * of them, and BuildJpkMag checks the header, writes it and passes each section to the
 * writeSection template. The sections differ only in the element names and flags of their
 * TSectionForm, so one template writes them all. Rows, SQL and forms are matched by the position
 * of the section in TJpkMagSection, and that order must stay the same everywhere. A refusal is
 * thrown as TJpkBuildError, so the caller never receives a half-written document.
 */
#include "exchange/jpk/JpkMagExport.h"

#include "exchange/jpk/JpkRowReader.h"
#include "exchange/jpk/JpkValueTypes.h"
#include "exchange/jpk/SchematJPKMag1.h"
#include "platform/base/Decimal.h"
#include "platform/db/Query.h"

using kel::Decimal;
namespace mag = SchematJPKMag1;

namespace {

const TJpkForm jpkMag{QStringLiteral("JPK_MAG"), QStringLiteral("JPK_MAG(1)"), QStringLiteral("JPK_MAG (1)"),
                      QStringLiteral("1-0"), 1};

// What tells one section's elements from another's: the names that do not
// follow the section's suffix and the optional pairs each kind has.
struct TSectionForm {
    QString Name;        // "PZ"
    QString Function;    // "pz": jpk_mag_pz, jpk_mag_pozycje_pz
    QString Caption;     // the section in messages
    QString Received;    // the date the goods came or went
    QString Partner;     // the supplier or recipient (empty for RW and MM)
    QString Quantity;    // the line's quantity
    // When false, the document has the Skad.. and Dokad.. pair in its place.
    bool Invoice;        // NumerFa.., DataFa..: the linked invoice
};

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const TSectionForm& formOf(TJpkMagSection Section)
{
    static const TSectionForm forms[] = {
        {QStringLiteral("PZ"), QStringLiteral("pz"), QStringLiteral("PZ (przyjęcia z zewnątrz)"),
         QStringLiteral("DataOtrzymaniaPZ"), QStringLiteral("Dostawca"), QStringLiteral("IloscPrzyjetaPZ"), true},
        {QStringLiteral("WZ"), QStringLiteral("wz"), QStringLiteral("WZ (wydania na zewnątrz)"),
         QStringLiteral("DataWydaniaWZ"), QStringLiteral("OdbiorcaWZ"), QStringLiteral("IloscWydanaWZ"), true},
        {QStringLiteral("RW"), QStringLiteral("rw"), QStringLiteral("RW (rozchody wewnętrzne)"),
         QStringLiteral("DataWydaniaRW"), QString(), QStringLiteral("IloscWydanaRW"), false},
        {QStringLiteral("MM"), QStringLiteral("mm"), QStringLiteral("MM (przesunięcia międzymagazynowe)"),
         QStringLiteral("DataWydaniaMM"), QString(), QStringLiteral("IloscWydanaMM"), false},
    };
    // The enum value is the index: PZ is 0 and MM is 3. A section added to the enum needs its
    // entry at the same position here.
    return forms[size_t(Section)];
}

// The columns of a line row besides its document's number: all of them
// null is the row the line query gives a document without lines. A null
// number of the driver reads as "0", so nullness is asked first.
bool isEmptyLine(const TJpkRowReader& R, int Row, const TSectionForm& F)
{
    // Column names are the element names in lower case, so KodTowaruPZ is looked up as
    // kodtowarupz.
    auto blank = [&](const QString& Element) {
        const QVariant v = R.value(Row, Element.toLower());
        return v.isNull() || v.toString().trimmed().isEmpty();
    };
    // One filled column is enough to make the row a real line. A row with nothing but a goods code
    // is therefore not skipped, and writeSection then refuses it for its missing goods name.
    for (const QString& e : {QStringLiteral("KodTowaru"), QStringLiteral("NazwaTowaru"), QStringLiteral("JednostkaMiary"),
                             QStringLiteral("CenaJedn"), QStringLiteral("WartoscPozycji")})
        if (!blank(e + F.Name))
            return false;
    // The quantity is asked separately because its name does not follow the pattern of the others:
    // IloscPrzyjetaPZ, but IloscWydanaWZ.
    return blank(F.Quantity);
}

// One section: every document, then every line, then the control element.
// Section gives the section's node, created on its first call; it is
// called only when there are documents.
template <class TSection, class TDocuments, class TLines, class TCtrl>
void writeSection(const TSectionForm& F, const TJpkMagSectionRows& Rows, const std::function<TSection()>& Section,
                  TDocuments (TSection::*Documents)() const, TLines (TSection::*Lines)() const,
                  TCtrl (TSection::*Ctrl)() const)
{
    // Leaving before Section() is called keeps an empty section element out of the file.
    if (Rows.Documents.Count == 0)
        return;
    const QString& s = F.Name;
    // The second argument is the column that names the document in refusals: numerpz for documents
    // and numer2pz for lines. The readers only refer to Rows, which must outlive them.
    const TJpkRowReader docs{Rows.Documents, (QStringLiteral("Numer") + s).toLower(), jpkMag.Kod};
    const TJpkRowReader lines{Rows.Lines, (QStringLiteral("Numer2") + s).toLower(), jpkMag.Kod};
    const TSection section = Section();

    Decimal sum;
    TDocuments documents = (section.*Documents)();
    for (int i = 0; i < Rows.Documents.Count; ++i) {
        auto d = documents.Add();
        d.SetText(QStringLiteral("Numer") + s, docs.requiredToken(i, QStringLiteral("Numer") + s));
        d.SetText(QStringLiteral("Data") + s, docs.requiredDate(i, QStringLiteral("Data") + s));
        // A document without a value is worth nothing.
        d.SetText(QStringLiteral("Wartosc") + s, docs.amount(i, QStringLiteral("Wartosc") + s).value_or(QStringLiteral("0.00")));
        d.SetText(F.Received, docs.requiredDate(i, F.Received));
        // RW and MM have an empty partner name, and an element without a name must not be written.
        if (!F.Partner.isEmpty())
            d.SetText(F.Partner, docs.requiredToken(i, F.Partner));
        if (F.Invoice) {
            if (const auto v = docs.token(i, QStringLiteral("NumerFa") + s))
                d.SetText(QStringLiteral("NumerFa") + s, *v);
            if (const auto v = docs.date(i, QStringLiteral("DataFa") + s))
                d.SetText(QStringLiteral("DataFa") + s, *v);
        } else {
            if (const auto v = docs.token(i, QStringLiteral("Skad") + s))
                d.SetText(QStringLiteral("Skad") + s, *v);
            if (const auto v = docs.token(i, QStringLiteral("Dokad") + s))
                d.SetText(QStringLiteral("Dokad") + s, *v);
        }
        // The exact number is added, not the text written above, so rounding happens once, in
        // JpkTotal. A null adds zero, in step with the 0.00 written for it: values 100.10, null
        // and 50.25 give a count of 3 and a sum of 150.35.
        sum += docs.number(i, QStringLiteral("Wartosc") + s).value_or(Decimal());
    }

    int written = 0;
    TLines items = (section.*Lines)();
    for (int i = 0; i < Rows.Lines.Count; ++i) {
        // The document itself has already been written above and still counts in the control
        // element; only its placeholder line is dropped.
        if (isEmptyLine(lines, i, F))
            continue;
        auto w = items.Add();
        w.SetText(QStringLiteral("Numer2") + s, lines.requiredToken(i, QStringLiteral("Numer2") + s));
        if (const auto v = lines.token(i, QStringLiteral("KodTowaru") + s))
            w.SetText(QStringLiteral("KodTowaru") + s, *v);
        w.SetText(QStringLiteral("NazwaTowaru") + s, lines.requiredToken(i, QStringLiteral("NazwaTowaru") + s));
        // A quantity has no default, unlike the price and the value below. missing() does not
        // return, so the dereference after it always finds a value.
        const std::optional<QString> quantity = lines.quantity(i, F.Quantity);
        if (!quantity)
            lines.missing(i, F.Quantity);
        w.SetText(F.Quantity, *quantity);
        w.SetText(QStringLiteral("JednostkaMiary") + s, lines.requiredToken(i, QStringLiteral("JednostkaMiary") + s));
        w.SetText(QStringLiteral("CenaJedn") + s,
                  lines.amount(i, QStringLiteral("CenaJedn") + s).value_or(QStringLiteral("0.00")));
        w.SetText(QStringLiteral("WartoscPozycji") + s,
                  lines.amount(i, QStringLiteral("WartoscPozycji") + s).value_or(QStringLiteral("0.00")));
        // Counts the lines really written, because Rows.Lines.Count may consist of placeholder
        // rows alone.
        ++written;
    }
    // The structure takes a section only with at least one line.
    if (written == 0)
        throw TJpkBuildError(QStringLiteral("Dokumenty sekcji %1 wybranego okresu nie mają żadnej pozycji, a plik "
                                            "JPK_MAG musi zawierać w tej sekcji co najmniej jeden wiersz dokumentu.")
                                 .arg(F.Caption)
                             + JpkNotSaved);

    // The documents loop skips no row, so the row count equals the number of document elements.
    TCtrl ctrl = (section.*Ctrl)();
    ctrl.SetText(QStringLiteral("Liczba") + s, QString::number(Rows.Documents.Count));
    ctrl.SetText(QStringLiteral("Suma") + s, JpkTotal(sum, QStringLiteral("Suma wartości dokumentów ") + s, jpkMag.Kod));
}

} // namespace

QString JpkMagSectionName(TJpkMagSection Section)
{
    return formOf(Section).Name;
}

QString JpkMagDocumentsSql(TJpkMagSection Section)
{
    // Only the function's suffix, taken from the fixed table, is put into the text; the dates and
    // the warehouse stay parameters, which ReadJpkMagRegisters sets.
    return QStringLiteral("select * from jpk_mag_%1( :od, :do, :magazyn  )").arg(formOf(Section).Function);
}

QString JpkMagLinesSql(TJpkMagSection Section)
{
    return QStringLiteral("select * from jpk_mag_pozycje_%1( :od, :do, :magazyn  )").arg(formOf(Section).Function);
}

kel::xml::XmlDocument BuildJpkMag(const TJpkMagHeader& Header, const TJpkMagRows& Rows)
{
    // The purpose, the header and the warehouse are checked before any XML is created, so these
    // refusals come ahead of any about the rows.
    CheckJpkFirstSubmission(Header.CelZlozenia, jpkMag);
    const TJpkCheckedHeader h = CheckJpkCompanyHeader(Header, jpkMag);
    // Tested after JpkToken, so the check sees the same text that is written to the file.
    const QString magazyn = JpkToken(Header.Magazyn);
    if (magazyn.isEmpty())
        throw TJpkBuildError(QStringLiteral("Plik JPK_MAG musi wskazywać magazyn, którego dotyczy. Wykonaj raport "
                                            "ponownie i wybierz magazyn albo „-wszystkie-”.")
                             + JpkNotSaved);

    kel::xml::XmlDocument document;
    mag::TXMLJPK jpk = mag::NewJpkMag1(document);
    WriteJpkNaglowek(jpk.Naglowek(), h, jpkMag);
    WriteJpkPodmiot1(jpk.Podmiot1(), h);
    jpk.set_Magazyn(magazyn);

    // The lambda delays jpk.PZ() until writeSection knows there are documents. The order of these
    // four calls is the order of the sections in the file.
    writeSection<mag::TXMLPZ>(formOf(TJpkMagSection::PZ), Rows.of(TJpkMagSection::PZ), [&] { return jpk.PZ(); },
                              &mag::TXMLPZ::PZWartosc, &mag::TXMLPZ::PZWiersz, &mag::TXMLPZ::PZCtrl);
    writeSection<mag::TXMLWZ>(formOf(TJpkMagSection::WZ), Rows.of(TJpkMagSection::WZ), [&] { return jpk.WZ(); },
                              &mag::TXMLWZ::WZWartosc, &mag::TXMLWZ::WZWiersz, &mag::TXMLWZ::WZCtrl);
    writeSection<mag::TXMLRW>(formOf(TJpkMagSection::RW), Rows.of(TJpkMagSection::RW), [&] { return jpk.RW(); },
                              &mag::TXMLRW::RWWartosc, &mag::TXMLRW::RWWiersz, &mag::TXMLRW::RWCtrl);
    writeSection<mag::TXMLMM>(formOf(TJpkMagSection::MM), Rows.of(TJpkMagSection::MM), [&] { return jpk.MM(); },
                              &mag::TXMLMM::MMWartosc, &mag::TXMLMM::MMWiersz, &mag::TXMLMM::MMCtrl);
    return document;
}

TJpkMagRows TJpkMagRegisters::Rows() const
{
    TJpkMagRows rows;
    // Index i stands for JpkMagSections[i] on both sides; TJpkMagRows::of relies on this when it
    // turns the enum value into an index.
    for (size_t i = 0; i < JpkMagSections.size(); ++i)
        rows.Sections[i] = {JpkRowsOf(Documents[i]), JpkRowsOf(Lines[i])};
    return rows;
}

TJpkMagRegisters ReadJpkMagRegisters(kel::db::Connection& Connection, const QDate& From, const QDate& To, int Magazyn)
{
    TJpkMagRegisters r;
    // Each statement gets its own query with the same three parameters, so documents and lines
    // cover the same period and warehouse.
    auto read = [&](const QString& Sql) {
        kel::db::Query q(Connection, Sql);
        q.setParam(QStringLiteral("OD"), From);
        q.setParam(QStringLiteral("DO"), To);
        q.setParam(QStringLiteral("MAGAZYN"), Magazyn);
        return ReadJpkRows(q);
    };
    for (size_t i = 0; i < JpkMagSections.size(); ++i) {
        r.Documents[i] = read(JpkMagDocumentsSql(JpkMagSections[i]));
        r.Lines[i] = read(JpkMagLinesSql(JpkMagSections[i]));
    }
    return r;
}

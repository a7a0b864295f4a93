#include "exchange/jpk/JpkVat3Export.h"

#include "exchange/xml/XmlFormat.h"
#include "platform/base/Decimal.h"
#include "platform/db/Query.h"

#include <optional>

using kel::Decimal;
using kel::xml::FormatXmlAmount;
using kel::xml::FormatXmlDate;

namespace {

std::function<QDateTime()> g_clock;

// The column names of the K fields of a register, from First to Last.
QStringList kFields(int First, int Last)
{
    QStringList names;
    for (int i = First; i <= Last; ++i)
        names << QStringLiteral("k_%1").arg(i);
    return names;
}

// How one register reads its rows.
struct TRegister {
    const TJpkRows& Rows;
    QString Name;  // "sprzedaży" / "zakupów", for the messages
    QString DocumentField;

    QVariant value(int Row, const QString& Field) const { return Rows.Value(Row, Field); }

    // The row's document for a message: its number, or its position.
    QString document(int Row) const
    {
        const QString nr = value(Row, DocumentField).toString().trimmed();
        return nr.isEmpty() ? QStringLiteral("wiersz %1").arg(Row + 1) : nr;
    }

    [[noreturn]] void missing(int Row, const QString& Element) const
    {
        throw TJpkBuildError(QStringLiteral("W rejestrze %1 dokument „%2” nie ma wartości %3, którą plik JPK_VAT musi "
                                            "zawierać.\nPlik nie został zapisany.")
                                 .arg(Name, document(Row), Element));
    }
    [[noreturn]] void invalid(int Row, const QString& Element, const QString& Text) const
    {
        throw TJpkBuildError(QStringLiteral("W rejestrze %1 dokument „%2” ma w polu %3 wartość „%4”, która nie jest "
                                            "poprawna.\nPlik nie został zapisany.")
                                 .arg(Name, document(Row), Element, Text));
    }

    // A required text: blanks alone count as missing (the file's texts
    // are tokens of at least one character).
    QString text(int Row, const QString& Field, const QString& Element) const
    {
        const QString v = value(Row, Field).toString();
        if (v.trimmed().isEmpty())
            missing(Row, Element);
        return v;
    }

    QString number(int Row, const QString& Field, const QString& Element) const
    {
        const QVariant v = value(Row, Field);
        if (v.isNull() || v.toString().trimmed().isEmpty())
            missing(Row, Element);
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n <= 0)
            invalid(Row, Element, v.toString());
        return QString::number(n);
    }

    // A date as yyyy-MM-dd; nothing for a null one.
    std::optional<QString> date(int Row, const QString& Field, const QString& Element) const
    {
        const QVariant v = value(Row, Field);
        if (v.isNull())
            return std::nullopt;
        QDate d;
        if (v.typeId() == QMetaType::QDate)
            d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else if (!v.toString().trimmed().isEmpty())
            d = QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
        else
            return std::nullopt;
        if (!d.isValid())
            invalid(Row, Element, v.toString());
        return FormatXmlDate(d);
    }

    QString requiredDate(int Row, const QString& Field, const QString& Element) const
    {
        const std::optional<QString> d = date(Row, Field, Element);
        if (!d)
            missing(Row, Element);
        return *d;
    }

    // An exact amount; nothing for a null one.
    std::optional<Decimal> amount(int Row, const QString& Field, const QString& Element) const
    {
        const QVariant v = value(Row, Field);
        if (v.isNull())
            return std::nullopt;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return Decimal(v.toLongLong());
        default:
            break;
        }
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return std::nullopt;
        const std::optional<Decimal> d = Decimal::parse(t);
        if (!d)
            invalid(Row, Element, t);
        return d;
    }
};

QString upperK(const QString& Field)
{
    return Field.toUpper();
}

} // namespace

QString JpkVatSprzedazSql()
{
    // The digits are read as numeric, so a document number with a long run
    // of digits still sorts; lpsprzedazy keeps the function's order among
    // equal numbers.
    return QStringLiteral(
        "SELECT v.* FROM ("
        "SELECT CAST(row_number() OVER (ORDER BY CAST(substring(s.dowodsprzedazy FROM '[0-9]+') AS numeric) "
        "NULLS LAST, s.lpsprzedazy) AS integer) AS lp, s.* "
        "FROM jpk_vat_sprzedaz(CAST(:OD AS date), CAST(:DO AS date), :FAKTURA, :PARAGON, :KOREKTA, "
        ":ZAKUP_FAKTURA, :ZAKUP_KOREKTA) s) v ORDER BY v.lp");
}

QString JpkVatZakupSql()
{
    return QStringLiteral(
        "SELECT * FROM jpk_vat_zakup(CAST(:OD AS date), CAST(:DO AS date), :FAKTURA, :KOREKTA) ORDER BY lpzakupu");
}

void SetJpkClock(std::function<QDateTime()> Clock)
{
    g_clock = std::move(Clock);
}

QDateTime JpkNow()
{
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

kel::xml::XmlDocument BuildJpkVat3(const TJpkVat3Header& Header, const TJpkRows& Sales, const TJpkRows& Purchases)
{
    kel::xml::XmlDocument document;
    TXMLJPK jpk = NewJpkVat3(document);

    TXMLTNaglowek naglowek = jpk.Naglowek();
    TXMLKodFormularza kod = naglowek.KodFormularza();
    kod.SetOwnText(QStringLiteral("JPK_VAT"));
    kod.set_KodSystemowy(QStringLiteral("JPK_VAT (3)"));
    kod.set_WersjaSchemy(QStringLiteral("1-1"));
    naglowek.set_WariantFormularza(3);
    naglowek.set_CelZlozenia(QString::number(Header.CelZlozenia));
    naglowek.set_DataWytworzeniaJPK(kel::xml::FormatXmlDateTime(Header.Created));
    naglowek.set_DataOd(Header.DataOd);
    naglowek.set_DataDo(Header.DataDo);
    naglowek.set_NazwaSystemu(JpkSystemName);

    TXMLPodmiot1 podmiot = jpk.Podmiot1();
    podmiot.set_NIP(Header.NIP);
    podmiot.set_PelnaNazwa(Header.PelnaNazwa);

    // Sales: the rows, then their control element, or neither.
    {
        const TRegister r{Sales, QStringLiteral("sprzedaży"), QStringLiteral("dowodsprzedazy")};
        const QStringList ks = kFields(10, 39);
        Decimal tax;
        TXMLSprzedazWierszList rows = jpk.SprzedazWiersz();
        for (int i = 0; i < Sales.Count; ++i) {
            TXMLSprzedazWiersz w = rows.Add();
            w.set_LpSprzedazy(r.number(i, QStringLiteral("lp"), QStringLiteral("LpSprzedazy")));
            w.set_NrKontrahenta(r.text(i, QStringLiteral("nrkontrahenta"), QStringLiteral("NrKontrahenta")));
            w.set_NazwaKontrahenta(r.text(i, QStringLiteral("nazwakontrahenta"), QStringLiteral("NazwaKontrahenta")));
            w.set_AdresKontrahenta(r.text(i, QStringLiteral("adreskontrahenta"), QStringLiteral("AdresKontrahenta")));
            w.set_DowodSprzedazy(r.text(i, QStringLiteral("dowodsprzedazy"), QStringLiteral("DowodSprzedazy")));
            w.set_DataWystawienia(r.requiredDate(i, QStringLiteral("datawystawienia"), QStringLiteral("DataWystawienia")));
            if (const auto d = r.date(i, QStringLiteral("datasprzedazy"), QStringLiteral("DataSprzedazy")))
                w.set_DataSprzedazy(*d);
            for (const QString& k : ks)
                if (const auto a = r.amount(i, k, upperK(k)))
                    w.SetText(upperK(k), FormatXmlAmount(*a));
            if (const auto a = r.amount(i, QStringLiteral("podateknalezny"), QStringLiteral("PodatekNalezny")))
                tax += *a;
        }
        if (Sales.Count > 0) {
            TXMLSprzedazCtrl ctrl = jpk.SprzedazCtrl();
            ctrl.set_LiczbaWierszySprzedazy(QString::number(Sales.Count));
            ctrl.set_PodatekNalezny(FormatXmlAmount(tax));
        }
    }

    // Purchases in the same way.
    {
        const TRegister r{Purchases, QStringLiteral("zakupów"), QStringLiteral("dowodzakupu")};
        const QStringList ks = kFields(43, 50);
        Decimal tax;
        TXMLZakupWierszList rows = jpk.ZakupWiersz();
        for (int i = 0; i < Purchases.Count; ++i) {
            TXMLZakupWiersz w = rows.Add();
            w.set_LpZakupu(r.number(i, QStringLiteral("lpzakupu"), QStringLiteral("LpZakupu")));
            w.set_NrDostawcy(r.text(i, QStringLiteral("nrdostawcy"), QStringLiteral("NrDostawcy")));
            w.set_NazwaDostawcy(r.text(i, QStringLiteral("nazwadostawcy"), QStringLiteral("NazwaDostawcy")));
            w.set_AdresDostawcy(r.text(i, QStringLiteral("adresdostawcy"), QStringLiteral("AdresDostawcy")));
            w.set_DowodZakupu(r.text(i, QStringLiteral("dowodzakupu"), QStringLiteral("DowodZakupu")));
            w.set_DataZakupu(r.requiredDate(i, QStringLiteral("datazakupu"), QStringLiteral("DataZakupu")));
            if (const auto d = r.date(i, QStringLiteral("datawplywu"), QStringLiteral("DataWplywu")))
                w.set_DataWplywu(*d);
            for (const QString& k : ks)
                if (const auto a = r.amount(i, k, upperK(k)))
                    w.SetText(upperK(k), FormatXmlAmount(*a));
            if (const auto a = r.amount(i, QStringLiteral("podateknaliczony"), QStringLiteral("PodatekNaliczony")))
                tax += *a;
        }
        if (Purchases.Count > 0) {
            TXMLZakupCtrl ctrl = jpk.ZakupCtrl();
            ctrl.set_LiczbaWierszyZakupow(QString::number(Purchases.Count));
            ctrl.set_PodatekNaliczony(FormatXmlAmount(tax));
        }
    }
    return document;
}

TJpkRows TJpkVat3Registers::Rows(const QList<QVariantMap>& Rows)
{
    return TJpkRows{int(Rows.size()), [&Rows](int Row, const QString& Field) { return Rows.at(Row).value(Field); }};
}

namespace {

QList<QVariantMap> readAll(kel::db::Query& q)
{
    QList<QVariantMap> rows;
    q.open();
    for (bool more = q.first(); more; more = q.next()) {
        QVariantMap row;
        for (int c = 0; c < q.fieldCount(); ++c)
            row.insert(q.fieldName(c).toLower(), q.field(c).value());
        rows.append(row);
    }
    q.close();
    return rows;
}

} // namespace

TJpkVat3Registers ReadJpkVat3Registers(kel::db::Connection& Connection, const QDate& From, const QDate& To,
                                       const TJpkVatFlags& Flags)
{
    TJpkVat3Registers r;
    kel::db::Query sales(Connection, JpkVatSprzedazSql());
    sales.setParam(QStringLiteral("OD"), From);
    sales.setParam(QStringLiteral("DO"), To);
    sales.setParam(QStringLiteral("FAKTURA"), Flags.SprzedazFaktura);
    sales.setParam(QStringLiteral("PARAGON"), Flags.SprzedazParagon);
    sales.setParam(QStringLiteral("KOREKTA"), Flags.SprzedazKorekta);
    sales.setParam(QStringLiteral("ZAKUP_FAKTURA"), Flags.SprzedazZakupFaktura);
    sales.setParam(QStringLiteral("ZAKUP_KOREKTA"), Flags.SprzedazZakupKorekta);
    r.Sales = readAll(sales);
    kel::db::Query purchases(Connection, JpkVatZakupSql());
    purchases.setParam(QStringLiteral("OD"), From);
    purchases.setParam(QStringLiteral("DO"), To);
    purchases.setParam(QStringLiteral("FAKTURA"), Flags.ZakupFaktura);
    purchases.setParam(QStringLiteral("KOREKTA"), Flags.ZakupKorekta);
    r.Purchases = readAll(purchases);
    return r;
}

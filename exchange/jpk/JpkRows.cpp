/*
 * Turns database rows into values that a tax file's writer can use. ReadJpkRows loads a query into
 * a list of maps with lower-case keys, JpkRowsOf wraps such a list as a lookup by row and field,
 * and JpkDecimal and JpkDate convert what the lookup returns. The converters report bad text
 * through Ok, while CheckJpkCompany throws TJpkBuildError. The clock is one process-wide function.
 */
#include "exchange/jpk/JpkRows.h"

#include "core/NipCheck.h"

namespace {

std::function<QDateTime()> g_clock;

} // namespace

TJpkRows JpkRowsOf(const QList<QVariantMap>& Rows)
{
    // The lambda holds the list by reference, so the list must outlive the returned TJpkRows. A
    // field name absent from the row gives an invalid QVariant, which the converters below treat
    // as null.
    return TJpkRows{int(Rows.size()), [&Rows](int Row, const QString& Field) { return Rows.at(Row).value(Field); }};
}

QList<QVariantMap> ReadJpkRows(kel::db::Query& Query)
{
    QList<QVariantMap> rows;
    Query.open();
    QStringList names;
    for (int c = 0; c < Query.fieldCount(); ++c)
        names << Query.fieldName(c).toLower();
    for (bool more = Query.first(); more; more = Query.next()) {
        QVariantMap row;
        for (int c = 0; c < names.size(); ++c)
            row.insert(names.at(c), Query.field(c).value());
        rows.append(row);
    }
    Query.close();
    return rows;
}

void SetJpkClock(std::function<QDateTime()> Clock)
{
    g_clock = std::move(Clock);
}

QDateTime JpkNow()
{
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

std::optional<kel::Decimal> JpkDecimal(const QVariant& Value, bool& Ok)
{
    Ok = true;
    if (Value.isNull())
        return std::nullopt;
    switch (Value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return kel::Decimal(Value.toLongLong());
    default:
        break;
    }
    const QString t = Value.toString().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Unreadable text also gives an empty optional, so a caller must look at Ok to tell it from a
    // null value.
    const std::optional<kel::Decimal> d = kel::Decimal::parse(t);
    Ok = d.has_value();
    return d;
}

std::optional<QDate> JpkDate(const QVariant& Value, bool& Ok)
{
    Ok = true;
    if (Value.isNull())
        return std::nullopt;
    QDate d;
    if (Value.typeId() == QMetaType::QDate)
        d = Value.toDate();
    else if (Value.typeId() == QMetaType::QDateTime)
        d = Value.toDateTime().date();
    else if (!Value.toString().trimmed().isEmpty())
        d = QDate::fromString(Value.toString().trimmed().left(10), Qt::ISODate);
    else
        return std::nullopt;
    // On failure the optional still holds an invalid date, so Ok has to be tested before the
    // result is used.
    Ok = d.isValid();
    return d;
}

void CheckJpkCompany(const QString& NIP, const QString& PelnaNazwa, const QString& File)
{
    if (NIP.trimmed().isEmpty())
        throw TJpkBuildError(QStringLiteral("Firma nie ma numeru NIP, który plik %1 musi zawierać. Wpisz NIP "
                                            "firmy w „Ustawieniach administracyjnych”.\nPlik nie został zapisany.")
                                 .arg(File));
    if (!kel::IsValidTaxpayerNip(NIP.trimmed()))
        throw TJpkBuildError(QStringLiteral("NIP firmy „%1” nie jest poprawnym polskim numerem NIP (dziesięć cyfr z "
                                            "właściwą cyfrą kontrolną). Popraw NIP firmy w „Ustawieniach "
                                            "administracyjnych”.\nPlik nie został zapisany.")
                                 .arg(NIP.trimmed()));
    if (PelnaNazwa.trimmed().isEmpty())
        throw TJpkBuildError(QStringLiteral("Firma nie ma pełnej nazwy, którą plik %1 musi zawierać. Wpisz "
                                            "nazwę firmy w „Ustawieniach administracyjnych”.\nPlik nie został "
                                            "zapisany.")
                                 .arg(File));
}

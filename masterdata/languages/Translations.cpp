/*
 * Reads the translations of one language for one printout kind and writes a single one back by its
 * key. The Id that LoadTranslations puts in a row is the POLE_JEZYK key WriteTranslation needs, so
 * a caller loads first and then saves row by row. DocumentTypeName needs no database.
 */
#include "masterdata/languages/Translations.h"

#include "platform/db/Query.h"

namespace kel::lang {

QList<Translation> LoadTranslations(db::Connection& Connection, int LanguageId, int DocumentType)
{
    db::Query q(Connection, QStringLiteral("SELECT PJ.ID, P.POLSKA, PJ.TLUMACZENIE, P.OPIS FROM POLE_JEZYK PJ "
                                           "JOIN POLE P ON P.ID = PJ.X_POLE "
                                           "WHERE PJ.X_JEZYK = :JEZYK AND P.TYPDOKUMENTU = :TYP "
                                           "ORDER BY P.POLSKA, PJ.ID"));
    // The values follow the order in which :JEZYK and :TYP appear in the query text.
    q.setParams({LanguageId, DocumentType});
    q.open();
    QList<Translation> rows;
    // The field indexes follow the SELECT list, so both must change together.
    for (bool more = q.first(); more; more = q.next())
        rows.append({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString()});
    return rows;
}

void WriteTranslation(db::Connection& Connection, int TranslationId, const QString& Text)
{
    db::Query q(Connection, QStringLiteral("UPDATE POLE_JEZYK SET TLUMACZENIE = :T WHERE ID = :ID"));
    q.setParams({Text, TranslationId});
    q.exec();
}

QString DocumentTypeName(int DocumentType)
{
    switch (DocumentType) {
    case 3:
        return QStringLiteral("faktura sprzedaży");
    case 11:
        return QStringLiteral("wydanie zewnetrzne");
    case 22:
        return QStringLiteral("zamówienie zakupu");
    case 23:
        return QStringLiteral("zamówienie sprzedaży");
    case 24:
        return QStringLiteral("oferta sprzedaży");
    case 0:
        return QStringLiteral("dla wszystkich dokumentów");
    default:
        // A kind not listed above gives a null string, not an error.
        return QString();
    }
}

} // namespace kel::lang

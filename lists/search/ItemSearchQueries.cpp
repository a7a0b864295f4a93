#include "lists/search/ItemSearchQueries.h"

#include "masterdata/goods/GoodsQueries.h"

#include <QStringList>

namespace kel::itemsearch {

namespace {

// How a kind's lines become the rows of the search. Every text is a fixed
// piece of this file, never the user's.
struct TKindQuery {
    int Code;              // DOKTYP
    const char* Lines;     // the line table, alias L
    const char* Header;    // the header table, alias H
    const char* Link;      // the lines' reference to the header
    const char* Number;    // NUMER
    const char* Price;     // CENANETTO
    const char* Where;     // rows of the kind among the header's
    int SerialKind;        // GET_NUMERSERYJNY of the kind, 0: no serial numbers
    bool Customer;         // H.X_FIRMA: FIRMA joined (inner, or left for issues)
    bool CustomerOptional;
    bool ServiceText;      // a service shows (and is found by) its line text
    bool LineText;         // the line's TRESC is searched
};

// A sales invoice row's subtype: a receipt alone 1, a pro forma 2, else 0.
#define KEL_FS_SUBTYPE                                                                                     \
    "CASE WHEN NOT COALESCE(H.B_FS, FALSE) THEN 1 WHEN COALESCE(H.B_PROFORMA, FALSE) THEN 2 ELSE 0 END"

const TKindQuery kKinds[] = {
    {3, "FS_X_POZYCJA", "FS", "X_FS", "KEL_DOC_NR(3, " KEL_FS_SUBTYPE ", H.NR)", "CENA_FS_POZYCJA_NETTO(L.ID)",
     "COALESCE(H.B_FS, FALSE)", 3, true, false, true, true},
    {26, "FS_X_POZYCJA", "FS", "X_FS", "KEL_DOC_NR(3, " KEL_FS_SUBTYPE ", H.NR)", "CENA_FS_POZYCJA_NETTO(L.ID)",
     "NOT COALESCE(H.B_FS, FALSE) AND COALESCE(H.B_PF, FALSE)", 3, true, false, true, true},
    {4, "FZ_X_POZYCJA", "FZ", "X_FZ", "KEL_DOC_NR(4, 0, H.NR)", "L.CENANETTO", "TRUE", 4, true, false, true, true},
    {5, "KFS_X_POZYCJA", "KFS", "X_KFS", "KEL_DOC_NR(5, 0, H.NR)", "L.CENANETTO", "TRUE", 5, true, false, true, true},
    {6, "KFZ_X_POZYCJA", "KFZ", "X_KFZ", "KEL_DOC_NR(6, 0, H.NR)", "L.CENANETTO", "TRUE", 6, true, false, true, true},
    {10, "PZ_X_TOWAR", "PZ", "X_PZ", "KEL_DOC_NR(10, COALESCE(H.TYP_PRZYJECIA, 0), H.NR)", "L.CENANETTO", "TRUE", 10,
     true, false, false, false},
    // The value is what its goods cost: the purchase price of the
    // line's first cost layer.
    {11, "WZ_X_TOWAR", "WZ", "X_WZ", "KEL_DOC_NR(11, COALESCE(H.TYP_WYDANIA, 0), H.NR)",
     "(SELECT K.CENAZAKUPU FROM KOSZT K WHERE K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = L.ID ORDER BY K.ID LIMIT 1)",
     "TRUE", 11, true, true, false, true},
    {9, "MM_X_TOWAR", "MM", "X_MM", "KEL_DOC_NR(9, 0, H.NR)", "L.CENANETTO", "TRUE", 9, false, false, false, false},
    {23, "ZMO_X_POZYCJA", "ZMO", "X_ZMO", "KEL_DOC_NR(23, 0, H.NR)", "L.CENANETTO", "TRUE", 0, true, false, true, true},
    {22, "ZMW_X_POZYCJA", "ZMW", "X_ZMW", "KEL_DOC_NR(22, 0, H.NR)", "L.CENANETTO", "TRUE", 0, true, false, true, true},
    // Offers as the sales orders: the offer list searches them alone.
    {24, "OS_X_POZYCJA", "OS", "X_OS", "KEL_DOC_NR(24, 0, H.NR)", "L.CENANETTO", "TRUE", 0, true, false, true, true},
};

#undef KEL_FS_SUBTYPE

const TKindQuery* findKind(int Kind)
{
    for (const TKindQuery& k : kKinds)
        if (k.Code == Kind)
            return &k;
    return nullptr;
}

QString kindSql(const TKindQuery& k)
{
    const QString service = QStringLiteral("COALESCE(T.B_USLUGA, 0) <> 0");
    const QString name = k.ServiceText
                             ? QStringLiteral("CASE WHEN %1 THEN COALESCE(NULLIF(L.TRESC, ''), T.NAZWA) ELSE T.NAZWA END")
                                   .arg(service)
                             : QStringLiteral("T.NAZWA");
    QString customer;
    QString firm;
    if (k.Customer) {
        customer = QStringLiteral("%1 FIRMA K ON K.ID = H.X_FIRMA ")
                       .arg(k.CustomerOptional ? QStringLiteral("LEFT JOIN") : QStringLiteral("JOIN"));
        firm = QStringLiteral("K.NAZWA");
    } else {
        // A move is between two warehouses of the company.
        customer = QStringLiteral("LEFT JOIN MAGAZYN M1 ON M1.ID = H.X_MAGAZYN1 LEFT JOIN MAGAZYN M2 ON M2.ID = H.X_MAGAZYN2 ");
        firm = QStringLiteral("LEFT(COALESCE(M1.NAZWA, '') || ' -> ' || COALESCE(M2.NAZWA, ''), 100)");
    }
    // The line's own fields; the goods' fields are matched once over the
    // goods, not again for every line that holds them.
    QStringList lineFields;
    QString serial;
    QString serialColumns;
    if (k.SerialKind != 0) {
        serial = QStringLiteral("LEFT JOIN GET_NUMERSERYJNY(%1) S ON S.X_DOKUMENT = H.ID AND S.X_POZYCJA = L.ID ")
                     .arg(k.SerialKind);
        serialColumns = QStringLiteral("COALESCE(S.ID, 0) AS NUMERSERYJNYID, CAST(S.NUMER AS varchar) AS NUMERSERYJNY");
        lineFields << QStringLiteral("S.NUMER");
    } else {
        serialColumns = QStringLiteral("0 AS NUMERSERYJNYID, CAST(NULL AS varchar) AS NUMERSERYJNY");
    }
    if (k.LineText)
        lineFields << QStringLiteral("L.TRESC");
    QString matched = QStringLiteral("L.X_TOWAR IN (SELECT G.ID FROM TOWAR G WHERE %1)")
                          .arg(kel::goods::FieldsTextFilterSql(
                              {QStringLiteral("G.NAZWA"), QStringLiteral("G.SYMBOL"), QStringLiteral("G.KODKRESKOWY")}));
    if (!lineFields.isEmpty())
        matched += QStringLiteral(" OR ") + kel::goods::FieldsTextFilterSql(lineFields);

    return QStringLiteral("SELECT %1 AS DOKTYP, H.ID AS DOKID, L.ID AS POZID, CAST(%2 AS varchar) AS NUMER, "
                          "CAST(H.DATA AS timestamp) AS DATA, CAST(%3 AS varchar) AS FIRMA, ")
               .arg(k.Code)
               .arg(QString::fromLatin1(k.Number), firm)
           + QStringLiteral("%1 AS USLUGA, CAST(%2 AS varchar) AS NAZWA, CAST(T.SYMBOL AS varchar) AS SYMBOL, "
                            "CAST(L.LP AS integer) AS LP, CAST(L.ILOSC AS numeric) AS ILOSC, "
                            "CAST(%3 AS numeric) AS CENANETTO, %4 ")
                 .arg(k.ServiceText ? service : QStringLiteral("FALSE"), name, QString::fromLatin1(k.Price),
                      serialColumns)
           + QStringLiteral("FROM %1 L JOIN %2 H ON H.ID = L.%3 JOIN TOWAR T ON T.ID = L.X_TOWAR %4%5")
                 .arg(QString::fromLatin1(k.Lines), QString::fromLatin1(k.Header), QString::fromLatin1(k.Link),
                      customer, serial)
           + QStringLiteral("WHERE %1 AND (%2)").arg(QString::fromLatin1(k.Where), matched);
}

} // namespace

const QVector<int>& AllKinds()
{
    static const QVector<int> kinds{3, 26, 4, 5, 6, 10, 11, 9, 23, 22};
    return kinds;
}

bool HasKindQuery(int Kind)
{
    return findKind(Kind) != nullptr;
}

QString KindSql(int Kind)
{
    const TKindQuery* k = findKind(Kind);
    return k ? kindSql(*k) : QString();
}

QString ItemSearchSql(int Kind, bool AllKinds)
{
    if (!AllKinds)
        return KindSql(Kind);
    QStringList parts;
    for (int kind : kel::itemsearch::AllKinds())
        parts << KindSql(kind);
    return parts.join(QStringLiteral("\nUNION ALL\n"));
}

QString ItemSearchCaption(int Kind)
{
    switch (Kind) {
    case 3:
        return QStringLiteral("Wyszukaj pozycje faktur VAT");
    case 4:
        return QStringLiteral("Wyszukaj pozycje faktur zakupu");
    case 5:
        return QStringLiteral("Wyszukaj pozycje korekt VAT");
    case 6:
        return QStringLiteral("Wyszukaj pozycje korekt zakupów");
    case 9:
        return QStringLiteral("Wyszukaj pozycje przesunięć magazynowych");
    case 10:
        return QStringLiteral("Wyszukaj pozycje przyjęć towaru");
    case 11:
        return QStringLiteral("Wyszukaj pozycje wydań towaru");
    case 22:
        return QStringLiteral("Wyszukaj pozycje zamówień zakupu");
    case 23:
        return QStringLiteral("Wyszukaj pozycje zamówień sprzedaży");
    case 26:
        return QStringLiteral("Wyszukaj pozycje paragonów");
    default:
        return QStringLiteral("Wyszukaj pozycje dokumentów ");
    }
}

QString ItemSearchFilterLabel(int Kind)
{
    if (Kind == 9 || Kind == 10 || Kind == 11)
        return QStringLiteral("Nazwa, symbol towaru/usługi lub nr. seryjny towaru:");
    return QStringLiteral("Nazwa lub symbol towaru/usługi:");
}

QString EmptyFilterPattern()
{
    return QStringLiteral("~~");
}

} // namespace kel::itemsearch

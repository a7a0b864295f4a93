#include "documents/conversions/DocumentConversions.h"

#include "documents/base/DocumentHold.h"
#include "documents/generators/GeneratorRun.h"
#include "core/Login.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtGlobals.h"
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;
using kel::generators::ERefused;
using kel::generators::RunUnderGeneratorSavepoint;

namespace kel::conversions {

namespace {

// The tables of a document kind. Every name written into SQL text below
// comes from here (or from the rule table), never from a caller.
struct TKindTables {
    int Kind;
    const char* Header;
    const char* Lines;
    // The line table's column naming its header; the same name, in another
    // kind's header, links a document made from this one.
    const char* Link;
};

constexpr TKindTables kKinds[] = {
    {ckFS, "FS", "FS_X_POZYCJA", "X_FS"},
    {ckFZ, "FZ", "FZ_X_POZYCJA", "X_FZ"},
    {ckZMW, "ZMW", "ZMW_X_POZYCJA", "X_ZMW"},
    {ckZMO, "ZMO", "ZMO_X_POZYCJA", "X_ZMO"},
    {ckOS, "OS", "OS_X_POZYCJA", "X_OS"},
};

const TKindTables& Tables(int Kind)
{
    for (const TKindTables& k : kKinds)
        if (k.Kind == Kind)
            return k;
    Q_UNREACHABLE();
}

QString Name(const QString& Identifier)
{
    return Connection::quoteIdentifier(Identifier.toLower());
}
QString Name(const char* Identifier)
{
    return Name(QString::fromLatin1(Identifier));
}

// How the new header is made.
enum class THeader {
    Invoice,         // FS from an order or an offer
    Order,           // ZMO or ZMW from an order or an offer
    PurchaseInvoice, // FZ from a purchase order
    OrderFromInvoice // ZMO from an invoice, with its values
};

// Which lines are copied.
enum class TLines {
    Remaining, // what is still to invoice of every line not cancelled
    All,       // every line as it stands
    WithValues // every line with its values
};

struct TRule {
    TConversion Conversion;
    int Source;
    int Target;
    THeader Header;
    bool Receipt, ProForma, Advance;
    TLines Lines;
    const char* Renumber; // the database function renumbering the lines; none for nullptr
    bool CopyProfile;
    // B_BRUTTO is written again after the insert, as the target's insert
    // trigger may have chosen the gross mode on its own.
    bool GrossAgain;
    int WindowType;
    int WindowParam; // 0 for none
};

// clang-format off
constexpr TRule kRules[] = {
    {TConversion::ReceiptFromZMO,   ckZMO, ckFS,  THeader::Invoice,          true,  false, false, TLines::Remaining,  "POZYCJE_FS",              false, false, 26, 0},
    {TConversion::FSFromZMO,        ckZMO, ckFS,  THeader::Invoice,          false, false, false, TLines::Remaining,  "POZYCJE_FS",              true,  true,  3,  0},
    {TConversion::ProFormaFromZMO,  ckZMO, ckFS,  THeader::Invoice,          false, true,  false, TLines::Remaining,  "POZYCJE_FS",              true,  true,  3,  36},
    {TConversion::AdvanceFSFromZMO, ckZMO, ckFS,  THeader::Invoice,          false, false, true,  TLines::Remaining,  "POZYCJE_FS",              true,  true,  3,  37},
    {TConversion::FSFromOS,         ckOS,  ckFS,  THeader::Invoice,          false, false, false, TLines::All,        "POZYCJE_FS",              true,  true,  3,  0},
    {TConversion::ProFormaFromOS,   ckOS,  ckFS,  THeader::Invoice,          false, true,  false, TLines::All,        "POZYCJE_FS",              true,  true,  3,  36},
    {TConversion::AdvanceFSFromOS,  ckOS,  ckFS,  THeader::Invoice,          false, false, true,  TLines::All,        "POZYCJE_FS",              true,  true,  3,  37},
    {TConversion::ZMWFromOS,        ckOS,  ckZMW, THeader::Order,            false, false, false, TLines::All,        "ZMW_PRZENUMERUJ_POZYCJE", true,  true,  22, 0},
    {TConversion::ZMOFromOS,        ckOS,  ckZMO, THeader::Order,            false, false, false, TLines::All,        "ZMO_PRZENUMERUJ_POZYCJE", true,  true,  23, 0},
    {TConversion::FZFromZMW,        ckZMW, ckFZ,  THeader::PurchaseInvoice,  false, false, false, TLines::Remaining,  "POZYCJE_FZ",              true,  false, 4,  0},
    {TConversion::ZMOFromFS,        ckFS,  ckZMO, THeader::OrderFromInvoice, false, false, false, TLines::WithValues, nullptr,                   true,  false, 23, 0},
    {TConversion::ZMOFromZMW,       ckZMW, ckZMO, THeader::Order,            false, false, false, TLines::All,        "ZMO_PRZENUMERUJ_POZYCJE", true,  true,  23, 0},
    {TConversion::ZMWFromZMO,       ckZMO, ckZMW, THeader::Order,            false, false, false, TLines::All,        "ZMW_PRZENUMERUJ_POZYCJE", true,  true,  22, 0},
};
// clang-format on

const TRule& Rule(TConversion Conversion)
{
    for (const TRule& r : kRules)
        if (r.Conversion == Conversion)
            return r;
    Q_UNREACHABLE();
}

QVariant IdOrNull(int Id)
{
    return Id != 0 ? QVariant(Id) : QVariant(QMetaType(QMetaType::Int));
}

const QString kNewNumber = QStringLiteral("- Nowy dokument");

// The INSERT of the new header from the source row :SRC, returning its id.
QString HeaderSql(const TRule& R)
{
    const TKindTables& src = Tables(R.Source);
    const TKindTables& tgt = Tables(R.Target);
    switch (R.Header) {
    case THeader::Invoice:
        // The document discount goes with its discount row: the insert
        // trigger takes the percent of the row, and keeps a percent typed
        // by hand when there is no row.
        return QStringLiteral(
                   "INSERT INTO FS (NR, X_FIRMA, X_RABAT, RABAT, X_WALUTA, B_BRUTTO, DATA, X_FORMAPLATNOSCI, "
                   "                TERMINPLATNOSCI, X_KONTOBANKOWE, X_UZYTKOWNIK, DATASPRZEDAZY, B_FE, B_WYDANO, ZAREJ, "
                   "                B_PROFORMA, B_ZALICZKA, B_PF, B_FS, UWAGI, KURSWALUTY, PODPIS_SPRZEDAJACY, "
                   "                PODPIS_ODBIERAJACY, %2) "
                   "SELECT :NR, S.X_FIRMA, S.X_RABAT, S.RABAT, S.X_WALUTA, S.B_BRUTTO, LOCALTIMESTAMP, "
                   "       COALESCE(S.X_FORMAPLATNOSCI, :FP), CURRENT_DATE + COALESCE(P.DNI, 0), "
                   "       COALESCE(S.X_KONTOBANKOWE, :KB), :U, CURRENT_DATE, false, false, false, "
                   "       :PROFORMA, :ZALICZKA, :PF, :FSF, '', 1.00, F.PODPIS_SPRZEDAJACY, F.PODPIS_ODBIERAJACY, S.ID "
                   "  FROM %1 S LEFT JOIN FIRMA F ON F.ID = S.X_FIRMA "
                   "  LEFT JOIN FORMAPLATNOSCI P ON P.ID = S.X_FORMAPLATNOSCI "
                   " WHERE S.ID = :SRC RETURNING ID")
            .arg(Name(src.Header), Name(src.Link));
    case THeader::Order: {
        // A purchase order keeps no bank account; a sales order takes the
        // source's, which a purchase order does not have either.
        QString accountColumn, account;
        if (R.Target == ckZMO) {
            accountColumn = QStringLiteral("X_KONTOBANKOWE, ");
            account = R.Source == ckZMW ? QStringLiteral(":KB, ") : QStringLiteral("COALESCE(S.X_KONTOBANKOWE, :KB), ");
        }
        return QStringLiteral("INSERT INTO %1 (NR, X_FIRMA, DATA, DATADOSTAWY, X_FORMAPLATNOSCI, TERMINPLATNOSCI, %3"
                              "                X_UZYTKOWNIK, RABAT, X_RABAT, X_WALUTA, UWAGI, KURSWALUTY, B_BRUTTO, %4) "
                              "SELECT :NR, S.X_FIRMA, LOCALTIMESTAMP, LOCALTIMESTAMP, COALESCE(S.X_FORMAPLATNOSCI, :FP), "
                              "       CURRENT_DATE + COALESCE(P.DNI, 0), %5:U, S.RABAT, S.X_RABAT, S.X_WALUTA, '', 1.00, "
                              "       S.B_BRUTTO, S.ID "
                              "  FROM %2 S LEFT JOIN FORMAPLATNOSCI P ON P.ID = S.X_FORMAPLATNOSCI "
                              " WHERE S.ID = :SRC RETURNING ID")
            .arg(Name(tgt.Header), Name(src.Header), accountColumn, Name(src.Link), account);
    }
    case THeader::PurchaseInvoice:
        return QStringLiteral("INSERT INTO FZ (NR, X_FIRMA, X_WALUTA, X_RABAT, RABAT, B_BRUTTO, DATA, DATAWYSTAWIENIA, "
                              "                TERMINPLATNOSCI, UWAGI, X_UZYTKOWNIK, KURSWALUTY, ODEBRAL, B_PRINTED, X_ZMW) "
                              "SELECT :NR, S.X_FIRMA, S.X_WALUTA, S.X_RABAT, S.RABAT, S.B_BRUTTO, "
                              "       CAST(CURRENT_DATE AS timestamp), CURRENT_DATE, CURRENT_DATE, '', :U, 1.00, "
                              "       :ODEBRAL, false, S.ID "
                              "  FROM ZMW S WHERE S.ID = :SRC RETURNING ID");
    case THeader::OrderFromInvoice:
        return QStringLiteral(
            "INSERT INTO ZMO (NR, X_FIRMA, DATA, DATADOSTAWY, UWAGI, X_WALUTA, RABAT, X_RABAT, DATAKURSU, KURSWALUTY, "
            "                 WARTOSCBRUTTO, WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO_PLN, WARTOSCNETTO_PLN, "
            "                 WARTOSCVAT_PLN, X_FORMAPLATNOSCI, TERMINPLATNOSCI, X_KONTOBANKOWE, SPRZEDAWCA_OPIS, "
            "                 NABYWCA_OPIS, B_BRUTTO, X_UZYTKOWNIK) "
            "SELECT :NR, S.X_FIRMA, S.DATA, S.DATA, S.UWAGI, S.X_WALUTA, S.RABAT, S.X_RABAT, S.DATAKURSU, S.KURSWALUTY, "
            "       S.WARTOSCBRUTTO, S.WARTOSCNETTO, S.WARTOSCVAT, S.WARTOSCBRUTTO_PLN, S.WARTOSCNETTO_PLN, "
            "       S.WARTOSCVAT_PLN, S.X_FORMAPLATNOSCI, S.TERMINPLATNOSCI, S.X_KONTOBANKOWE, S.SPRZEDAWCA_OPIS, "
            "       S.NABYWCA_OPIS, S.B_BRUTTO, :U "
            "  FROM FS S WHERE S.ID = :SRC RETURNING ID");
    }
    Q_UNREACHABLE();
}

// The INSERT of the new lines (:NEW) from the source's lines (:SRC), in
// the source's line order; the line discount goes with its discount row as
// in the header.
QString LinesSql(const TRule& R)
{
    const TKindTables& src = Tables(R.Source);
    const TKindTables& tgt = Tables(R.Target);
    const bool invoice = R.Target == ckFS;
    const QString cost = invoice ? QStringLiteral(", KOSZT_TYPDOKUMENTU, KOSZT_IDDOKUMENTU") : QString();
    const QString noCost = invoice ? QStringLiteral(", 0, 0") : QString();
    switch (R.Lines) {
    case TLines::Remaining: {
        // What is left of an order line: its quantity less what the lines
        // of every document made from it already took. Cancelled lines
        // (status 4) are never taken.
        const bool purchase = R.Target == ckFZ;
        return QStringLiteral("INSERT INTO %1 (%2, LP, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, X_RABAT, RABAT, CENANETTO, "
                              "                CENABRUTTO, ILOSC, %4, TRESC%5) "
                              "SELECT :NEW, P.LP, P.X_TOWAR, P.X_JEDNOSTKAMIARY, P.X_VAT, P.X_RABAT, P.RABAT, P.CENANETTO, "
                              "       P.CENABRUTTO, R.RESZTA, P.ID, P.TRESC%6 "
                              "  FROM %3 P %7"
                              " CROSS JOIN LATERAL (SELECT COALESCE(P.ILOSC, 0) - COALESCE((SELECT SUM(L.ILOSC) FROM %1 L "
                              "                                         WHERE L.%4 = P.ID), 0) AS RESZTA) R "
                              " WHERE P.%8 = :SRC AND P.X_ZM_STATUS <> 4 AND R.RESZTA > 0 "
                              " ORDER BY P.LP, P.ID")
            .arg(Name(tgt.Lines), Name(tgt.Link), Name(src.Lines),
                 Name(QStringLiteral("X_") + QLatin1String(src.Lines)),
                 purchase ? QStringLiteral(", CLO_STAWKA") : cost, purchase ? QStringLiteral(", T.CLO_STAWKA") : noCost,
                 purchase ? QStringLiteral("JOIN TOWAR T ON T.ID = P.X_TOWAR") : QString(), Name(src.Link));
    }
    case TLines::All: {
        // A cancelled order line (status 4) is no longer wanted: the
        // document made from the order leaves it out. Offer lines have no
        // status.
        const bool ordered = R.Source == ckZMO || R.Source == ckZMW;
        return QStringLiteral("INSERT INTO %1 (%2, LP, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, X_RABAT, RABAT, CENANETTO, "
                              "                CENABRUTTO, ILOSC, TRESC%5) "
                              "SELECT :NEW, P.LP, P.X_TOWAR, P.X_JEDNOSTKAMIARY, P.X_VAT, P.X_RABAT, P.RABAT, P.CENANETTO, "
                              "       P.CENABRUTTO, P.ILOSC, P.TRESC%6 "
                              "  FROM %3 P WHERE P.%4 = :SRC%7 ORDER BY P.LP, P.ID")
            .arg(Name(tgt.Lines), Name(tgt.Link), Name(src.Lines), Name(src.Link), cost, noCost,
                 ordered ? QStringLiteral(" AND P.X_ZM_STATUS <> 4") : QString());
    }
    case TLines::WithValues:
        return QStringLiteral("INSERT INTO ZMO_X_POZYCJA (X_ZMO, LP, X_TOWAR, X_JEDNOSTKAMIARY, ILOSC, CENANETTO, X_VAT, "
                              "                           VAT, X_MAGAZYN, RABAT, X_RABAT, WARTOSCBRUTTO, WARTOSCNETTO, "
                              "                           WARTOSCVAT, CENABRUTTO, TRESC) "
                              "SELECT :NEW, P.LP, P.X_TOWAR, P.X_JEDNOSTKAMIARY, P.ILOSC, P.CENANETTO, P.X_VAT, P.VAT, "
                              "       NULL, P.RABAT, P.X_RABAT, P.WARTOSCBRUTTO, P.WARTOSCNETTO, P.WARTOSCVAT, "
                              "       P.CENABRUTTO, P.TRESC "
                              "  FROM FS_X_POZYCJA P WHERE P.X_FS = :SRC ORDER BY P.LP, P.ID");
    }
    Q_UNREACHABLE();
}

void Exec(Connection& C, const QString& Sql, const QVariantMap& Params)
{
    Query q(C, Sql);
    for (auto it = Params.begin(); it != Params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.exec();
}

// What is left to invoice of an order is read from the committed lines of
// the documents made from it, so two workstations invoicing one order at
// once would both take the whole rest (and the second would hang on the
// order-line status the first one's lines hold). The order is therefore
// held for invoicing until the transaction that invoices it ends; another
// workstation waits as long as for a numbering lock, then is told. The
// waiter holds no other lock of the save order yet: the conversion is the
// first write of its transaction.
void HoldOrderForInvoicing(Connection& C, int Kind, int OrderId)
{
    if (!kel::documents::HoldDocument(C, Kind, OrderId))
        throw ERefused(QStringLiteral("Zamówienie jest w tej chwili fakturowane na innym stanowisku. "
                                      "Spróbuj ponownie, gdy tamten dokument zostanie zapisany lub zamknięty."));
}

int Convert(const TRule& R, int SourceId, Connection& C)
{
    if (R.Lines == TLines::Remaining)
        HoldOrderForInvoicing(C, R.Source, SourceId);

    Query header(C, HeaderSql(R));
    QVariantMap params{{QStringLiteral("NR"), kNewNumber},
                       {QStringLiteral("U"), CurrentUserId},
                       {QStringLiteral("SRC"), SourceId}};
    switch (R.Header) {
    case THeader::Invoice:
        params.insert(QStringLiteral("PROFORMA"), R.ProForma);
        params.insert(QStringLiteral("ZALICZKA"), R.Advance);
        params.insert(QStringLiteral("PF"), R.Receipt);
        params.insert(QStringLiteral("FSF"), !R.Receipt);
        params.insert(QStringLiteral("FP"), IdOrNull(MirtValues.X_FORMAPLATNOSCI));
        params.insert(QStringLiteral("KB"), IdOrNull(MirtValues.KONTOBANKOWE_DEFAULT));
        break;
    case THeader::Order:
        params.insert(QStringLiteral("FP"), IdOrNull(MirtValues.X_FORMAPLATNOSCI));
        if (R.Target == ckZMO)
            params.insert(QStringLiteral("KB"), IdOrNull(MirtValues.KONTOBANKOWE_DEFAULT));
        break;
    case THeader::PurchaseInvoice:
        params.insert(QStringLiteral("ODEBRAL"), CurrentUserName);
        break;
    case THeader::OrderFromInvoice:
        break;
    }
    for (auto it = params.begin(); it != params.end(); ++it)
        header.setParam(it.key(), it.value());
    header.open();
    if (header.isEmpty())
        throw ERefused(QStringLiteral("Dokument, z którego miał powstać nowy dokument, nie istnieje (id %1).")
                           .arg(SourceId));
    const int id = header.field(0).asInteger();

    const TKindTables& src = Tables(R.Source);
    const TKindTables& tgt = Tables(R.Target);
    const QVariantMap ids{{QStringLiteral("NEW"), id}, {QStringLiteral("SRC"), SourceId}};
    // Before the lines: their values follow the header's gross mode.
    if (R.GrossAgain)
        Exec(C,
             QStringLiteral("UPDATE %1 T SET B_BRUTTO = S.B_BRUTTO FROM %2 S WHERE T.ID = :NEW AND S.ID = :SRC")
                 .arg(Name(tgt.Header), Name(src.Header)),
             ids);
    Exec(C, LinesSql(R), ids);
    if (R.Renumber) {
        Query renumber(C, QStringLiteral("SELECT %1(:NEW)").arg(Name(R.Renumber)));
        renumber.setParam(QStringLiteral("NEW"), id);
        renumber.open();
    }
    if (R.CopyProfile)
        Exec(C,
             QStringLiteral("INSERT INTO PROFIL_X_DOKUMENT (TYP, X_DOKUMENT, X_PROFIL) "
                            "SELECT :TO, :NEW, D.X_PROFIL FROM PROFIL_X_DOKUMENT D "
                            " WHERE D.TYP = :FROM AND D.X_DOKUMENT = :SRC ORDER BY D.ID LIMIT 1"),
             {{QStringLiteral("TO"), R.Target},
              {QStringLiteral("FROM"), R.Source},
              {QStringLiteral("NEW"), id},
              {QStringLiteral("SRC"), SourceId}});
    return id;
}

} // namespace

QList<TConversion> AllConversions()
{
    QList<TConversion> out;
    for (const TRule& r : kRules)
        out << r.Conversion;
    return out;
}

int ConversionSourceKind(TConversion Conversion)
{
    return Rule(Conversion).Source;
}

int ConversionTargetKind(TConversion Conversion)
{
    return Rule(Conversion).Target;
}

int ConvertDocument(TConversion Conversion, int SourceId, Connection& Connection, QWidget* Owner)
{
    const TRule& rule = Rule(Conversion);
    int id = 0;
    if (!RunUnderGeneratorSavepoint(Owner, Connection, [&] { id = Convert(rule, SourceId, Connection); }))
        return 0;
    return id;
}

TConversionWindow ConversionWindow(TConversion Conversion)
{
    const TRule& rule = Rule(Conversion);
    TConversionWindow w;
    w.WindowType = rule.WindowType;
    if (rule.WindowParam != 0)
        w.Params << rule.WindowParam;
    return w;
}

int OpenConvertedDocument(TConversion Conversion, int NewId, Connection* Connection, QWidget* Owner,
                          const QList<QTableView*>& RefreshQueries)
{
    if (NewId <= 0)
        return 0;
    const TConversionWindow w = ConversionWindow(Conversion);
    TOpenDocumentRequest r;
    r.Owner = Owner;
    r.WindowType = w.WindowType;
    r.Params = w.Params;
    r.OwnsConnection = true;
    r.NewDocument = true;
    r.DocumentId = NewId;
    r.Connection = Connection;
    r.RefreshQueries = RefreshQueries;
    return OpenDocumentWindow(r);
}

} // namespace kel::conversions

using kel::conversions::ConvertDocument;
using kel::conversions::TConversion;

int CreateReceiptFromZMO(int ZmoId, Connection& Connection)
{
    return ConvertDocument(TConversion::ReceiptFromZMO, ZmoId, Connection);
}
int CreateFSFromZMO(int ZmoId, Connection& Connection)
{
    return ConvertDocument(TConversion::FSFromZMO, ZmoId, Connection);
}
int CreateProFormaFromZMO(int ZmoId, Connection& Connection)
{
    return ConvertDocument(TConversion::ProFormaFromZMO, ZmoId, Connection);
}
int CreateAdvanceFSFromZMO(int ZmoId, Connection& Connection)
{
    return ConvertDocument(TConversion::AdvanceFSFromZMO, ZmoId, Connection);
}
int CreateFSFromOS(int OsId, Connection& Connection)
{
    return ConvertDocument(TConversion::FSFromOS, OsId, Connection);
}
int CreateProFormaFromOS(int OsId, Connection& Connection)
{
    return ConvertDocument(TConversion::ProFormaFromOS, OsId, Connection);
}
int CreateAdvanceFSFromOS(int OsId, Connection& Connection)
{
    return ConvertDocument(TConversion::AdvanceFSFromOS, OsId, Connection);
}
int CreateZMWFromOS(int OsId, Connection& Connection)
{
    return ConvertDocument(TConversion::ZMWFromOS, OsId, Connection);
}
int CreateZMOFromOS(int OsId, Connection& Connection)
{
    return ConvertDocument(TConversion::ZMOFromOS, OsId, Connection);
}
int CreateFZFromZMW(int ZmwId, Connection& Connection)
{
    return ConvertDocument(TConversion::FZFromZMW, ZmwId, Connection);
}
int CreateZMOFromFS(int FsId, Connection& Connection)
{
    return ConvertDocument(TConversion::ZMOFromFS, FsId, Connection);
}
int CreateZMOFromZMW(int ZmwId, Connection& Connection)
{
    return ConvertDocument(TConversion::ZMOFromZMW, ZmwId, Connection);
}
int CreateZMWFromZMO(int ZmoId, Connection& Connection)
{
    return ConvertDocument(TConversion::ZMWFromZMO, ZmoId, Connection);
}

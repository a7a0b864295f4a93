// The writes of the invoices made afterwards for issues, receipts and
// moves, of a receipt made an invoice and of a pro forma made a VAT
// invoice. Nothing here shows a message or asks: a refusal or a failed
// statement is thrown (ERefused with the text for the user,
// kel::db::DbError) for the caller, which runs each write under a
// savepoint of its own (InvoicesFromIssuesWindows.cpp), to show once.

#include "documents/generators/InvoicesFromIssues.h"

#include "documents/base/BaseDokument.h"
#include "documents/generators/GeneratorRun.h"
#include "core/KelException.h"
#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QSet>

#include <optional>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;
using kel::generators::ArrayText;
using kel::generators::ERefused;

namespace {

const QString SalesGroup = QStringLiteral("Dokumenty sprzedaży");

// The ids once each, in the order given: the order decides the customer
// and the order of the lines.
QString idArray(const QList<int>& Ids)
{
    return kel::generators::IdArrayText(Ids);
}

QVariant idOrNull(int Id)
{
    return Id != 0 ? QVariant(Id) : QVariant();
}

// The currency the caller names; none means the base currency.
int currencyOrBase(int Currency)
{
    return Currency != 0 ? Currency : -1;
}

// The columns every generated invoice header shares: a VAT invoice dated
// now, in the customer's payment form (else PaymentForm) with its term,
// unnumbered until its window numbers it. Needs the aliases F (customer,
// may be null) and P (its payment form, may be null) and the parameters
// :PF (fallback payment form), :BANK, :USER.
const QString HeaderColumns = QStringLiteral(
    "NR, X_FIRMA, DATA, X_FORMAPLATNOSCI, TERMINPLATNOSCI, X_KONTOBANKOWE, X_UZYTKOWNIK, DATASPRZEDAZY, B_FS, B_PF, "
    "KURSWALUTY");
const QString HeaderValues = QStringLiteral(
    "CAST(:NR AS varchar), F.ID, LOCALTIMESTAMP, COALESCE(P.ID, CAST(:PF AS integer)), "
    "CURRENT_DATE + COALESCE(P.DNI, 0), COALESCE(NULLIF(F.X_KONTOBANKOWE, 0), CAST(:BANK AS integer)), "
    "CAST(:USER AS integer), CURRENT_DATE, true, false, 1.00");
const QString PaymentFormJoin = QStringLiteral(
    "LEFT JOIN FORMAPLATNOSCI P ON P.ID = COALESCE(NULLIF(F.FORMA_PLATNOSCI, 0), CAST(:PF AS integer))");

// The price a customer pays for a goods item without a special price: the
// promotional price while it holds, else the price of the customer's
// level (none or 0 the base price, 1 and 2 the other two, any other level
// nothing). Aliases T (goods) and F (customer, may be null).
const QString CustomerPrice = QStringLiteral(
    "COALESCE(CASE WHEN COALESCE(T.B_CENA_PROMOCYJNA, false) THEN T.CENA_PROMOCYJNA "
    "              WHEN COALESCE(F.D_CENA, 0) = 0 THEN T.CENA "
    "              WHEN F.D_CENA = 1 THEN T.CENA_1 WHEN F.D_CENA = 2 THEN T.CENA_2 ELSE 0.00 END, 0.00)");

// The customer's special price of the goods item in a currency, 0 when
// there is none.
QString specialPrice(const QString& CurrencyCondition)
{
    return QStringLiteral("COALESCE((SELECT C.CENASPECJALNA FROM FIRMA_X_CENA C WHERE C.X_FIRMA = F.ID "
                          "AND C.X_TOWAR = T.ID AND %1 ORDER BY C.ID LIMIT 1), 0)")
        .arg(CurrencyCondition);
}

// The special price when there is one that is not 0, else the customer's
// price.
QString specialOrCustomerPrice(const QString& CurrencyCondition)
{
    return QStringLiteral("COALESCE(NULLIF(%1, 0), %2)").arg(specialPrice(CurrencyCondition), CustomerPrice);
}

const QString InCurrency = QStringLiteral("COALESCE(C.X_WALUTA, -1) = CAST(:CUR AS integer)");
const QString InBaseCurrency = QStringLiteral("COALESCE(C.X_WALUTA, -1) = -1");

// A feature value of a goods item (PRODUKT -2, ROZMIAR -3); null when not set.
QString goodsFeature(int Definition)
{
    return QStringLiteral("(SELECT NULLIF(C.WARTOSC, '') FROM CECHA C WHERE C.RODZAJ = 1 AND C.X_ELEMENT = T.ID "
                          "AND C.X_CECHA_DEFINICJA = %1 ORDER BY C.ID LIMIT 1)")
        .arg(Definition);
}

// The lines of the listed issues, one row each, with what every grouping
// needs: ORD (issue order, then line order), the issue line, its goods,
// quantity, warehouse, customer, the line's and the goods' rate and unit,
// PRICE (the price expression given) and the product name and size. The
// price customer is the issue's own, else the invoice's. Parameters :W
// (issue ids), :FS.
QString issueLines(const QString& Price, const QString& Vat, const QString& Unit)
{
    return QStringLiteral(
               "SELECT row_number() OVER (ORDER BY L.NR, X.LP, X.ID) AS ORD, X.ID AS WZPOZ, X.X_TOWAR, X.ILOSC, "
               "       W.X_MAGAZYN, F.ID AS KLIENT, %2 AS X_VAT, %3 AS X_JEDNOSTKAMIARY, %1 AS CENA, "
               "       X.KOSZT_TYPDOKUMENTU, X.KOSZT_IDDOKUMENTU, "
               "       COALESCE(%4, T.NAZWA) AS PRODUKT, %5 AS ROZMIAR "
               "  FROM unnest(CAST(:W AS integer[])) WITH ORDINALITY AS L(ID, NR) "
               "  JOIN WZ W ON W.ID = L.ID "
               "  JOIN WZ_X_TOWAR X ON X.X_WZ = W.ID "
               "  JOIN TOWAR T ON T.ID = X.X_TOWAR "
               "  LEFT JOIN FIRMA F ON F.ID = COALESCE(NULLIF(W.X_FIRMA, 0), "
               "                                       (SELECT FS.X_FIRMA FROM FS WHERE FS.ID = CAST(:FS AS integer)))")
        .arg(Price, Vat, Unit, goodsFeature(-2), goodsFeature(-3));
}

// ---------------------------------------------------------------- steps
// The steps throw on failure; the public routines run them under their
// savepoint.

// A statement over the listed issues (:W) and the invoice (:FS), with the
// currency (:CUR) when it names one.
void execForIssues(Connection& C, const QString& Sql, const QString& Ids, int FsId,
                   std::optional<int> Currency = std::nullopt)
{
    Query q(C, Sql);
    q.setParam(QStringLiteral("W"), Ids);
    q.setParam(QStringLiteral("FS"), FsId);
    if (Currency)
        q.setParam(QStringLiteral("CUR"), currencyOrBase(*Currency));
    q.exec();
}

int insertHeaderFromWZ(Connection& C, const QString& Ids, bool Export, int PaymentForm, int Currency, int User,
                       int BankAccount)
{
    Query q(C, QStringLiteral("WITH K AS (SELECT W.X_FIRMA FROM unnest(CAST(:W AS integer[])) WITH ORDINALITY "
                              "             AS L(ID, NR) JOIN WZ W ON W.ID = L.ID "
                              "            WHERE COALESCE(W.X_FIRMA, 0) > 0 ORDER BY L.NR LIMIT 1) "
                              "INSERT INTO FS (") +
                    HeaderColumns +
                    QStringLiteral(", X_RABAT, X_WALUTA, B_FE, UWAGI, PODPIS_SPRZEDAJACY, PODPIS_ODBIERAJACY) "
                                   "SELECT ") +
                    HeaderValues +
                    // The customer's export remarks belong on an invoice
                    // that leaves the country only.
                    QStringLiteral(", F.X_RABAT, CAST(:CUR AS integer), CAST(:FE AS boolean), "
                                   "       CASE WHEN CAST(:FE AS boolean) OR NOT COALESCE(F.B_POLSKA, true) "
                                   "              OR COALESCE(F.B_UE, false) THEN F.UWAGI_EKSPORT ELSE '' END, "
                                   "       F.PODPIS_SPRZEDAJACY, F.PODPIS_ODBIERAJACY "
                                   "  FROM (SELECT 1) D LEFT JOIN K ON true LEFT JOIN FIRMA F ON F.ID = K.X_FIRMA ") +
                    PaymentFormJoin + QStringLiteral(" RETURNING ID"));
    q.setParam(QStringLiteral("W"), Ids);
    q.setParam(QStringLiteral("NR"), TBaseDokumentForm::NewDocumentText());
    q.setParam(QStringLiteral("PF"), idOrNull(PaymentForm));
    q.setParam(QStringLiteral("BANK"), idOrNull(BankAccount));
    q.setParam(QStringLiteral("USER"), idOrNull(User));
    q.setParam(QStringLiteral("CUR"), currencyOrBase(Currency));
    q.setParam(QStringLiteral("FE"), Export);
    q.open();
    return q.field(0).asInteger();
}

// Grouping 0: one invoice line per issue line, numbered in issue and line
// order; the issue line and the invoice line point at each other.
void insertLinesPerIssueLine(Connection& C, const QString& Ids, int IssueSubtype, int Currency, int FsId)
{
    const bool withValue = IssueSubtype == IssueSubtypeWithValue;
    const QString price = withValue ? QStringLiteral("X.CENANETTO") : specialOrCustomerPrice(InCurrency);
    const QString vat = withValue ? QStringLiteral("X.X_VAT") : QStringLiteral("COALESCE(X.X_VAT, T.X_VAT)");
    execForIssues(C, QStringLiteral("WITH S AS (") +
                   issueLines(price, vat, QStringLiteral("COALESCE(X.X_JEDNOSTKAMIARY, T.X_JEDNOSTKAMIARY)")) +
                   QStringLiteral("), I AS ("
                                  "  INSERT INTO FS_X_POZYCJA (LP, X_FS, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, CENANETTO, "
                                  "                            ILOSC, X_MAGAZYN, GEN_X_WZ_X_TOWAR, "
                                  "                            KOSZT_TYPDOKUMENTU, KOSZT_IDDOKUMENTU) "
                                  "  SELECT S.ORD, CAST(:FS AS integer), S.X_TOWAR, S.X_JEDNOSTKAMIARY, S.X_VAT, "
                                  "         S.CENA, S.ILOSC, S.X_MAGAZYN, S.WZPOZ, S.KOSZT_TYPDOKUMENTU, "
                                  "         S.KOSZT_IDDOKUMENTU "
                                  "    FROM S ORDER BY S.ORD RETURNING ID, GEN_X_WZ_X_TOWAR) "
                                  "UPDATE WZ_X_TOWAR X SET X_FS_X_POZYCJA = I.ID FROM I "
                                  " WHERE X.ID = I.GEN_X_WZ_X_TOWAR"),
                  Ids, FsId, withValue ? std::nullopt : std::optional<int>(Currency));
}

// Grouping 1: one line per goods item, warehouse, price, rate and unit,
// numbered in the order each group first appears; every issue line is
// linked to the line of its own group. The rate and unit are the goods'
// (an issue with value keeps the rate of its line), so lines of one item
// at two rates never merge under one of them.
void insertLinesPerGoods(Connection& C, const QString& Ids, int IssueSubtype, bool Export, int FsId)
{
    const bool withValue = IssueSubtype == IssueSubtypeWithValue;
    const QString price = withValue ? QStringLiteral("X.CENANETTO")
                                    : (Export ? CustomerPrice : specialOrCustomerPrice(InBaseCurrency));
    const QString vat = withValue ? QStringLiteral("X.X_VAT") : QStringLiteral("T.X_VAT");
    execForIssues(C, QStringLiteral("WITH S AS (") + issueLines(price, vat, QStringLiteral("T.X_JEDNOSTKAMIARY")) +
                   QStringLiteral("), G AS ("
                                  "  SELECT S.X_TOWAR, S.X_MAGAZYN, S.CENA, S.X_VAT, S.X_JEDNOSTKAMIARY, "
                                  "         SUM(S.ILOSC) AS ILOSC, array_agg(S.WZPOZ) AS POZYCJE, "
                                  "         row_number() OVER (ORDER BY MIN(S.ORD)) AS LP "
                                  "    FROM S GROUP BY S.X_TOWAR, S.X_MAGAZYN, S.CENA, S.X_VAT, S.X_JEDNOSTKAMIARY), "
                                  "I AS ("
                                  "  INSERT INTO FS_X_POZYCJA (LP, X_FS, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, CENANETTO, "
                                  "                            ILOSC, X_MAGAZYN) "
                                  "  SELECT G.LP, CAST(:FS AS integer), G.X_TOWAR, G.X_JEDNOSTKAMIARY, G.X_VAT, G.CENA, "
                                  "         G.ILOSC, G.X_MAGAZYN FROM G ORDER BY G.LP RETURNING ID, LP) "
                                  "UPDATE WZ_X_TOWAR X SET X_FS_X_POZYCJA = I.ID FROM G JOIN I ON I.LP = G.LP "
                                  " WHERE X.ID = ANY(G.POZYCJE)"),
                  Ids, FsId);
}

// Grouping 2: one text line (goods GroupedLineGoodsId) per product name,
// warehouse, customer, rate, unit and price, numbered in name order, its
// text the name followed by the group's sizes in the order they first
// appear; every issue line is linked to its group's line.
void insertLinesPerProduct(Connection& C, const QString& Ids, int IssueSubtype, int FsId)
{
    const bool withValue = IssueSubtype == IssueSubtypeWithValue;
    const QString price = withValue ? QStringLiteral("X.CENANETTO") : CustomerPrice;
    const QString vat = withValue ? QStringLiteral("X.X_VAT") : QStringLiteral("T.X_VAT");
    execForIssues(C, QStringLiteral("WITH S0 AS (") + issueLines(price, vat, QStringLiteral("T.X_JEDNOSTKAMIARY")) +
                   QStringLiteral("), S AS ("
                                  "  SELECT S0.*, MIN(S0.ORD) OVER (PARTITION BY S0.PRODUKT, S0.X_MAGAZYN, S0.KLIENT, "
                                  "         S0.X_JEDNOSTKAMIARY, S0.X_VAT, S0.CENA, S0.ROZMIAR) AS PIERWSZY FROM S0), "
                                  "G AS ("
                                  "  SELECT S.PRODUKT, S.X_MAGAZYN, S.KLIENT, S.X_JEDNOSTKAMIARY, S.X_VAT, S.CENA, "
                                  "         SUM(S.ILOSC) AS ILOSC, array_agg(S.WZPOZ) AS POZYCJE, "
                                  "         string_agg(S.ROZMIAR, ', ' ORDER BY S.ORD) "
                                  "           FILTER (WHERE S.ORD = S.PIERWSZY AND S.ROZMIAR IS NOT NULL) AS ROZMIARY, "
                                  "         row_number() OVER (ORDER BY S.PRODUKT, MIN(S.ORD)) AS LP "
                                  "    FROM S GROUP BY S.PRODUKT, S.X_MAGAZYN, S.KLIENT, S.X_JEDNOSTKAMIARY, S.X_VAT, "
                                  "                    S.CENA), "
                                  "I AS ("
                                  "  INSERT INTO FS_X_POZYCJA (LP, X_FS, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, CENANETTO, "
                                  "                            ILOSC, X_MAGAZYN, TRESC) "
                                  "  SELECT G.LP, CAST(:FS AS integer), %1, G.X_JEDNOSTKAMIARY, "
                                  "         G.X_VAT, G.CENA, G.ILOSC, G.X_MAGAZYN, "
                                  "         left(G.PRODUKT || COALESCE(', ' || G.ROZMIARY, ''), 1000) "
                                  "    FROM G ORDER BY G.LP RETURNING ID, LP) "
                                  "UPDATE WZ_X_TOWAR X SET X_FS_X_POZYCJA = I.ID FROM G JOIN I ON I.LP = G.LP "
                                  " WHERE X.ID = ANY(G.POZYCJE)")
                      .arg(GroupedLineGoodsId),
                  Ids, FsId);
}

void linkIssues(Connection& C, const QString& Ids, int FsId)
{
    execForIssues(C, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) "
                              "SELECT W.ID, CAST(:FS AS integer) FROM unnest(CAST(:W AS integer[])) WITH ORDINALITY "
                              "       AS L(ID, NR) JOIN WZ W ON W.ID = L.ID "
                              " WHERE NOT EXISTS (SELECT 1 FROM WZ_X_FS X WHERE X.X_WZ = W.ID "
                              "                      AND X.X_FS = CAST(:FS AS integer)) "
                              " ORDER BY L.NR"),
                  Ids, FsId);
}

void setIssueDates(Connection& C, const QString& Ids, int FsId)
{
    execForIssues(C, QStringLiteral("UPDATE WZ SET DATA = F.DATA FROM FS F "
                              " WHERE F.ID = CAST(:FS AS integer) AND WZ.ID = ANY(CAST(:W AS integer[])) "
                              "   AND WZ.DATA IS DISTINCT FROM F.DATA"),
                  Ids, FsId);
}

// The listed issues are held for this invoice until its transaction ends,
// and one already on an invoice is refused: its goods are invoiced once.
// Another workstation invoicing one of them waits at most the connection's
// lock timeout, then is told.
void holdIssuesNotInvoiced(Connection& C, const QString& Ids)
{
    try {
        Query lock(C, QStringLiteral("SELECT W.ID FROM WZ W WHERE W.ID = ANY(CAST(:W AS integer[])) "
                                     "ORDER BY W.ID FOR UPDATE"));
        lock.setParam(QStringLiteral("W"), Ids);
        lock.open();
    } catch (const DbError& e) {
        // 55P03: lock_not_available, the wait ran out.
        if (e.sqlState() == QLatin1String("55P03"))
            throw ERefused(QStringLiteral("Dokument wydania jest w tej chwili zmieniany lub fakturowany na innym stanowisku. "
                                          "Spróbuj ponownie, gdy tamten dokument zostanie zapisany lub zamknięty."));
        throw;
    }
    Query q(C, QStringLiteral("SELECT KEL_DOC_NR(11, COALESCE(W.TYP_WYDANIA, 0), W.NR), KEL_DOC_NR(3, 0, F.NR) "
                              "  FROM WZ_X_FS X JOIN WZ W ON W.ID = X.X_WZ JOIN FS F ON F.ID = X.X_FS "
                              " WHERE X.X_WZ = ANY(CAST(:W AS integer[])) ORDER BY W.ID, F.ID LIMIT 1"));
    q.setParam(QStringLiteral("W"), Ids);
    q.open();
    if (!q.isEmpty())
        throw ERefused(QStringLiteral("Dokument wydania %1 został już zafakturowany (faktura %2).\r\n"
                                      "Towar z jednego wydania może zostać zafakturowany tylko raz.")
                           .arg(q.field(0).asString(), q.field(1).asString()));
}

int insertHeaderFromPZ(Connection& C, int PzId, int BankAccount, int MmId, int PaymentForm, int User)
{
    Query q(C, QStringLiteral("INSERT INTO FS (") + HeaderColumns +
                   QStringLiteral(", X_WALUTA) SELECT ") + HeaderValues +
                   QStringLiteral(", -1 FROM PZ Z LEFT JOIN FIRMA F ON F.ID = Z.X_FIRMA ") + PaymentFormJoin +
                   QStringLiteral(" WHERE Z.ID = CAST(:PZ AS integer) RETURNING ID"));
    q.setParam(QStringLiteral("PZ"), PzId);
    q.setParam(QStringLiteral("NR"), TBaseDokumentForm::NewDocumentText());
    q.setParam(QStringLiteral("PF"), idOrNull(PaymentForm));
    q.setParam(QStringLiteral("BANK"), idOrNull(BankAccount));
    q.setParam(QStringLiteral("USER"), idOrNull(User));
    q.open();
    if (q.isEmpty())
        throw ERefused(QStringLiteral("Dokument przyjęcia (id %1) nie istnieje.").arg(PzId));
    const int fs = q.field(0).asInteger();
    if (MmId > 0) {
        Query link(C, QStringLiteral("INSERT INTO MM_X_FS (X_MM, X_FS) VALUES (:MM, :FS)"));
        link.setParams({MmId, fs});
        link.exec();
    }
    return fs;
}

// One invoice line per receipt line at Price (an expression over the
// goods T and the invoice's customer F).
void copyReceiptLines(Connection& C, int PzId, int FsId, const QString& price)
{
    Query q(C, QStringLiteral("INSERT INTO FS_X_POZYCJA (LP, X_FS, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, CENANETTO, ILOSC, "
                              "                          X_MAGAZYN) "
                              "SELECT COALESCE(X.LP, row_number() OVER (ORDER BY X.LP, X.ID)), FS.ID, X.X_TOWAR, "
                              "       X.X_JEDNOSTKAMIARY, T.X_VAT, %1, X.ILOSC, Z.X_MAGAZYN "
                              "  FROM PZ_X_TOWAR X JOIN PZ Z ON Z.ID = X.X_PZ JOIN TOWAR T ON T.ID = X.X_TOWAR "
                              "  JOIN FS ON FS.ID = CAST(:FS AS integer) LEFT JOIN FIRMA F ON F.ID = FS.X_FIRMA "
                              " WHERE X.X_PZ = CAST(:PZ AS integer) ORDER BY X.LP, X.ID")
                   .arg(price));
    q.setParam(QStringLiteral("FS"), FsId);
    q.setParam(QStringLiteral("PZ"), PzId);
    q.exec();
}

int insertHeaderFromMM(Connection& C, int MmId, int BankAccount, int User)
{
    Query q(C, QStringLiteral("INSERT INTO FS (NR, DATA, TERMINPLATNOSCI, DATASPRZEDAZY, X_KONTOBANKOWE, X_UZYTKOWNIK, "
                              "                X_WALUTA, B_FS, B_PF, KURSWALUTY) "
                              "SELECT :NR, LOCALTIMESTAMP, CURRENT_DATE, CURRENT_DATE, :BANK, :USER, -1, true, false, "
                              "       1.00 FROM MM WHERE ID = :MM RETURNING ID"));
    q.setParams({TBaseDokumentForm::NewDocumentText(), idOrNull(BankAccount), idOrNull(User), MmId});
    q.open();
    if (q.isEmpty())
        throw ERefused(QStringLiteral("Dokument przesunięcia (id %1) nie istnieje.").arg(MmId));
    const int fs = q.field(0).asInteger();
    Query link(C, QStringLiteral("INSERT INTO MM_X_FS (X_MM, X_FS) VALUES (:MM, :FS)"));
    link.setParams({MmId, fs});
    link.exec();
    return fs;
}

void copyMoveLines(Connection& C, int MmId, int FsId)
{
    Query q(C, QStringLiteral("INSERT INTO FS_X_POZYCJA (LP, X_FS, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, CENANETTO, ILOSC, "
                              "                          X_MAGAZYN) "
                              "SELECT COALESCE(X.LP, row_number() OVER (ORDER BY X.LP, X.ID)), :FS, X.X_TOWAR, "
                              "       X.X_JEDNOSTKAMIARY, T.X_VAT, 0.00, X.ILOSC, M.X_MAGAZYN2 "
                              "  FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM JOIN TOWAR T ON T.ID = X.X_TOWAR "
                              " WHERE X.X_MM = :MM ORDER BY X.LP, X.ID"));
    q.setParams({FsId, MmId});
    q.exec();
}

// Writes an audit entry on the connection.
void logOnConnection(Connection& C, const QString& Text)
{
    LogUserAction(Right::CreateSalesDocuments, SalesGroup, CurrentUserId, Text, C);
}

} // namespace

namespace kel::generators {

int WriteFSFromWZ(Connection& C, const QList<int>& WzIds, int IssueSubtype, bool Export, int Grouping, bool SetWZDate)
{
    const QString ids = idArray(WzIds);
    if (ids == QLatin1String("{}"))
        throw ERefused(QStringLiteral("Nie wybrano dokumentów wydania."));
    if (Grouping < igLines || Grouping > igProduct)
        throw ERefused(QStringLiteral("Nieprawidłowy sposób grupowania pozycji (%1).").arg(Grouping));
    holdIssuesNotInvoiced(C, ids);
    const int fs = insertHeaderFromWZ(C, ids, Export, MirtValues.X_FORMAPLATNOSCI, MirtValues.X_WALUTA, CurrentUserId,
                                      MirtValues.KONTOBANKOWE_DEFAULT);
    switch (Grouping) {
    case igGoods:
        insertLinesPerGoods(C, ids, IssueSubtype, Export, fs);
        break;
    case igProduct:
        insertLinesPerProduct(C, ids, IssueSubtype, fs);
        break;
    default:
        insertLinesPerIssueLine(C, ids, IssueSubtype, MirtValues.X_WALUTA, fs);
        break;
    }
    // Linked after the issue lines point at their invoice lines, so the
    // invoice's issued state is computed from the final links.
    linkIssues(C, ids, fs);
    if (SetWZDate)
        setIssueDates(C, ids, fs);
    return fs;
}

int WriteFSHeaderFromWZ(Connection& C, const QList<int>& WzIds, bool Export, int PaymentForm, int Currency, int User,
                        int BankAccount)
{
    return insertHeaderFromWZ(C, idArray(WzIds), Export, PaymentForm, Currency, User, BankAccount);
}

void WriteWZLinesToFS(Connection& C, const QList<int>& WzIds, int IssueSubtype, int Currency, int FsId)
{
    insertLinesPerIssueLine(C, idArray(WzIds), IssueSubtype, Currency, FsId);
}

void WriteWZDatesToFS(Connection& C, const QList<int>& WzIds, int FsId)
{
    setIssueDates(C, idArray(WzIds), FsId);
}

void WriteWZLinksToFS(Connection& C, const QList<int>& WzIds, int FsId)
{
    linkIssues(C, idArray(WzIds), FsId);
}

int WriteFSHeaderFromPZ(Connection& C, int PzId, int BankAccount, int MmId, int PaymentForm, int User)
{
    return insertHeaderFromPZ(C, PzId, BankAccount, MmId, PaymentForm, User);
}

void WritePZLinesToFS(Connection& C, int PzId, int FsId, bool UseSpecialPrice)
{
    copyReceiptLines(C, PzId, FsId, UseSpecialPrice ? specialPrice(InBaseCurrency) : QStringLiteral("0.00"));
}

int WriteFSHeaderFromMM(Connection& C, int MmId, int BankAccount, int User)
{
    return insertHeaderFromMM(C, MmId, BankAccount, User);
}

void WriteMMLinesToFS(Connection& C, int MmId, int FsId)
{
    copyMoveLines(C, MmId, FsId);
}

int WriteFSForMove(Connection& C, int MmId)
{
    Query mm(C, QStringLiteral("SELECT M.NR, (SELECT X.X_PZ FROM MM_X_PZ X WHERE X.X_MM = M.ID ORDER BY X.ID LIMIT 1) "
                               "  FROM MM M WHERE M.ID = :MM"));
    mm.setParam(0, MmId);
    mm.open();
    if (mm.isEmpty())
        throw ERefused(QStringLiteral("Dokument przesunięcia (id %1) nie istnieje.").arg(MmId));
    const QString number = mm.field(0).asString();
    const int pz = mm.field(1).asInteger();
    int fs = 0;
    if (pz > 0) {
        fs = insertHeaderFromPZ(C, pz, MirtValues.KONTOBANKOWE_DEFAULT, MmId, MirtValues.X_FORMAPLATNOSCI,
                                CurrentUserId);
        // The goods the move's receipt brought go to its customer at the
        // prices of the customer's level.
        copyReceiptLines(C, pz, fs, CustomerPrice);
    } else {
        fs = insertHeaderFromMM(C, MmId, MirtValues.KONTOBANKOWE_DEFAULT, CurrentUserId);
        copyMoveLines(C, MmId, fs);
    }
    logOnConnection(C, QStringLiteral("Wystawienie faktury VAT z \"%1\"").arg(number));
    return fs;
}

bool ReceiptInvoiced(Connection& C, int ReceiptId)
{
    Query q(C, QStringLiteral("SELECT COALESCE(B_FS, false) FROM FS WHERE ID = :ID"));
    q.setParam(0, ReceiptId);
    q.open();
    if (q.isEmpty())
        throw ERefused(QStringLiteral("Paragon (id %1) nie istnieje.").arg(ReceiptId));
    return q.field(0).asBoolean();
}

bool MarkReceiptInvoiced(Connection& C, int ReceiptId)
{
    // Another workstation may have invoiced it since the check: the row is
    // marked only while it is still a plain receipt.
    Query u(C, QStringLiteral("UPDATE FS SET B_FS = TRUE WHERE ID = :ID AND NOT COALESCE(B_FS, false)"));
    u.setParam(0, ReceiptId);
    return u.exec() > 0;
}

void WriteProFormaConversion(Connection& C, int FsId, const QString& DocumentText)
{
    // The dates first, while the row is still a pro forma: the invoice
    // keeps the moment of its conversion rather than the end of the day an
    // ordinary invoice's date is moved to.
    Query d(C, QStringLiteral("UPDATE FS SET DATA = date_trunc('second', LOCALTIMESTAMP), "
                              "  DATASPRZEDAZY = CURRENT_DATE, TERMINPLATNOSCI = CURRENT_DATE "
                              "WHERE ID = :ID AND COALESCE(B_PROFORMA, false)"));
    d.setParam(0, FsId);
    if (d.exec() == 0)
        throw kel::KelException(QStringLiteral("Dokument nie jest fakturą pro forma."));
    Query u(C, QStringLiteral("UPDATE FS SET B_PROFORMA = false WHERE ID = :ID"));
    u.setParam(0, FsId);
    u.exec();
    logOnConnection(C, QStringLiteral("Przekształcenie \"%1\" na fakturę VAT").arg(DocumentText));
}

} // namespace kel::generators

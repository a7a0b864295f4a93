/*
 * Supplies the named queries, with their parameters, for the parts of a printout that concern
 * advances; the caller runs them. Kind chooses the set: what this invoice collects and the earlier
 * advances for 1, values before and after deduction for 2, nothing otherwise. The chain of advance
 * invoices is one shared FROM and WHERE fragment with aliases A and D, so a SELECT placed before
 * it must read the advance invoice as A. The per-rate datasets of a final invoice all read the
 * same CTE G, which keeps their rows and totals in agreement.
 */
#include "reports/sales/AdvanceInvoiceData.h"

namespace kel::reports {
namespace {

// The advance invoices of the invoice's chain: the first advance invoice
// and those pointing to it, and any advance invoice whose lines the
// invoice's lines continue (a final invoice made from a later advance
// invoice points only to that one). Earlier means dated before the
// invoice, as the paid advances are counted; WSZYSTKIE takes every one.
const char* const ChainSql =
    "FROM FS A JOIN FS D ON D.ID = :DOC_ID "
    "WHERE A.ID IN (SELECT CAST(:FS_ZALICZKA AS integer) "
    "  UNION SELECT H.ID FROM FS H WHERE H.X_FS_ZALICZKA_DODATKOWA = CAST(:FS_ZALICZKA AS integer) "
    "  UNION SELECT AP.X_FS FROM FS_X_POZYCJA DP JOIN FS_X_POZYCJA AP ON AP.ID = DP.X_FS_X_POZYCJA_ZALICZKA "
    "        WHERE DP.X_FS = D.ID "
    "  UNION SELECT AP.X_FS FROM FS_X_POZYCJA DP JOIN FS_X_POZYCJA AP "
    "        ON AP.X_FS_X_POZYCJA_ZALICZKA = DP.X_FS_X_POZYCJA_ZALICZKA WHERE DP.X_FS = D.ID) "
    "AND COALESCE(A.B_ZALICZKA, false) AND A.ID <> D.ID "
    "AND (CAST(:WSZYSTKIE AS boolean) OR A.DATA < D.DATA)";

// What an advance invoice collected: its advance rows, else its amount.
const char* const CollectedSql =
    "COALESCE((SELECT SUM(Z.WARTOSCBRUTTO) FROM FS_ZALICZKA Z JOIN FS_X_POZYCJA P ON P.ID = Z.X_FS_X_POZYCJA "
    "          WHERE P.X_FS = A.ID), A.ZALICZKA, 0)";

// WARTOSCBRUTTO prefers the advance rows: with rows of 615 and 123 it is 738 even if the invoice's
// ZALICZKA holds another figure, and without rows it is that ZALICZKA. The ID in the ordering
// fixes the sequence of invoices of one date.
QString advancesSql()
{
    return QStringLiteral("SELECT A.ID, A.NR, COALESCE(KEL_DOC_NR(3, 0, A.NR), A.NR) AS NUMER, A.DATA, "
                          "COALESCE(A.ZALICZKA, 0) AS ZALICZKA, %1 AS WARTOSCBRUTTO %2 ORDER BY A.DATA, A.ID")
        .arg(QLatin1String(CollectedSql), QLatin1String(ChainSql));
}

// Earlier advance invoices and the corrections of their advances, by date;
// a correction takes its amount off.
QString advancesAndCorrectionsSql()
{
    // RODZAJ puts a correction after an advance invoice of the same date. The chain fragment is
    // used twice, to list the invoices and to limit corrections to those same invoices; a
    // correction must also be dated before the printed invoice. Because of -abs() a stored 100 and
    // a stored -100 both take off 100, so an advance of 1000 with that correction adds up to 900.
    return QStringLiteral(
               "SELECT X.NUMER, X.DATA, X.WARTOSCBRUTTO FROM ("
               " SELECT 0 AS RODZAJ, A.ID, COALESCE(KEL_DOC_NR(3, 0, A.NR), A.NR) AS NUMER, A.DATA, %1 AS WARTOSCBRUTTO %2"
               " UNION ALL"
               " SELECT 1, K.ID, COALESCE(KEL_DOC_NR(5, 0, K.NR), K.NR), K.DATA, -abs(COALESCE(K.ZALICZKA, 0))"
               " FROM KFS K JOIN FS D ON D.ID = :DOC_ID"
               " WHERE COALESCE(K.B_ZALICZKA, false) AND K.DATA < D.DATA AND K.X_FS IN (SELECT A.ID %2)"
               ") X ORDER BY X.DATA, X.RODZAJ, X.ID")
        .arg(QLatin1String(CollectedSql), QLatin1String(ChainSql));
}

// Per VAT rate of a final invoice: its values, what the earlier advances
// of the chain took off, and what is left (the amount to pay).
const char* const FinalRatesCte =
    "WITH G AS (SELECT S.X_VAT, COALESCE(V.NAZWA, '') AS STAWKA, V.VAT, S.WARTOSCNETTO, S.WARTOSCVAT, "
    "  S.WARTOSCBRUTTO, Z.ZAL_NETTO AS ZALICZKA_NETTO, Z.ZAL_VAT AS ZALICZKA_VAT, Z.ZAL_BRUTTO AS ZALICZKA_BRUTTO, "
    "  Z.PO_NETTO, Z.PO_VAT, Z.PO_BRUTTO "
    "  FROM (SELECT P.X_VAT, SUM(P.WARTOSCNETTO) AS WARTOSCNETTO, SUM(P.WARTOSCVAT) AS WARTOSCVAT, "
    "        SUM(P.WARTOSCBRUTTO) AS WARTOSCBRUTTO FROM FS_X_POZYCJA P WHERE P.X_FS = :DOC_ID GROUP BY P.X_VAT) S "
    "  LEFT JOIN VAT V ON V.ID = S.X_VAT "
    "  CROSS JOIN LATERAL KEL_FS_ZALICZKA_GRUPA(:DOC_ID, S.X_VAT, false) Z) ";

} // namespace

// ChainHead may be a null QVariant. The first two branches of the chain then match nothing and the
// advance invoices are found through the line links alone. TTyp and CustomerId are bound only for
// the dataset that wraps LinesSql.
std::vector<TDatasetQuery> AdvanceDatasets(int Kind, int FsId, int TTyp, int CustomerId, const QVariant& ChainHead,
                                           const QString& LinesSql)
{
    const std::pair<QString, QVariant> doc{QStringLiteral("DOC_ID"), FsId};
    const std::pair<QString, QVariant> chain{QStringLiteral("FS_ZALICZKA"), ChainHead};
    if (Kind == 1) {
        // Shared by the rows per rate and by their total, so both cover the same advance rows. The
        // LEFT JOIN keeps a row whose VAT entry is not found, under an empty name. The total has
        // no GROUP BY and thus returns one row, with zeros, even when nothing was collected.
        const QString rows = QStringLiteral("FROM FS_ZALICZKA Z JOIN FS_X_POZYCJA P ON P.ID = Z.X_FS_X_POZYCJA "
                                            "LEFT JOIN VAT V ON V.ID = Z.X_VAT WHERE P.X_FS = :DOC_ID ");
        return {
            {QStringLiteral("frZaliczka"),
             QStringLiteral("SELECT COALESCE(V.NAZWA, '') AS VATNAZWA, COALESCE(V.NAZWA, '') AS STAWKA, Z.VAT, "
                            "SUM(Z.WARTOSCNETTO) AS SUMANETTO, SUM(Z.WARTOSCVAT) AS SUMAVAT, "
                            "SUM(Z.WARTOSCBRUTTO) AS SUMABRUTTO ") +
                 rows + QStringLiteral("GROUP BY COALESCE(V.NAZWA, ''), Z.VAT ORDER BY Z.VAT DESC NULLS LAST, 1"),
             {doc}},
            {QStringLiteral("frZaliczkaSuma"),
             QStringLiteral("SELECT COALESCE(SUM(Z.WARTOSCNETTO), 0) AS SUMANETTO, COALESCE(SUM(Z.WARTOSCVAT), 0) AS SUMAVAT, "
                            "COALESCE(SUM(Z.WARTOSCBRUTTO), 0) AS SUMABRUTTO ") +
                 rows,
             {doc}},
            {QStringLiteral("frFakturyZaliczkowe"), advancesSql(), {doc, chain, {QStringLiteral("WSZYSTKIE"), false}}},
        };
    }
    // LinesSql becomes the subquery L, so it must be usable inside parentheses, expose ID, LP,
    // WARTOSCNETTO and WARTOSCBRUTTO, and take no placeholder beyond T_TYP, DOC_ID and FIRMA_ID. A
    // line of 1000 net with 400 paid in advance gets PO_NETTO 600. The order is set outside,
    // because a subquery's own order is not guaranteed to survive.
    if (Kind == 2) {
        // A CTE lives only within its own statement, so each dataset that reads G needs this text
        // at its start.
        const QString rates = QString::fromUtf8(FinalRatesCte);
        return {
            {QStringLiteral("frPozycjeFSZaliczkaPo"),
             QStringLiteral("SELECT L.*, W.NETTO AS ZALICZKA_NETTO, W.BRUTTO AS ZALICZKA_BRUTTO, "
                            "COALESCE(L.WARTOSCNETTO, 0) - W.NETTO AS PO_NETTO, "
                            "COALESCE(L.WARTOSCBRUTTO, 0) - W.BRUTTO AS PO_BRUTTO FROM (") +
                 LinesSql +
                 QStringLiteral(") L JOIN FS_X_POZYCJA Q ON Q.ID = L.ID "
                                "CROSS JOIN LATERAL KEL_FS_ZALICZKA_WPLACONA(Q.X_FS, Q.X_FS_X_POZYCJA_ZALICZKA) W "
                                "ORDER BY L.LP, L.ID"),
             {{QStringLiteral("T_TYP"), TTyp}, doc, {QStringLiteral("FIRMA_ID"), CustomerId}}},
            {QStringLiteral("frPozycjeFSZaliczkaPoGrupowanieVat"),
             rates + QStringLiteral("SELECT * FROM G ORDER BY G.VAT DESC NULLS LAST, G.STAWKA"), {doc}},
            {QStringLiteral("frPozycjeFSZaliczkaPoSumaVat"),
             rates + QStringLiteral("SELECT COALESCE(SUM(WARTOSCNETTO), 0) AS WARTOSCNETTO, "
                                    "COALESCE(SUM(WARTOSCVAT), 0) AS WARTOSCVAT, COALESCE(SUM(WARTOSCBRUTTO), 0) AS WARTOSCBRUTTO, "
                                    "COALESCE(SUM(ZALICZKA_NETTO), 0) AS ZALICZKA_NETTO, "
                                    "COALESCE(SUM(ZALICZKA_VAT), 0) AS ZALICZKA_VAT, "
                                    "COALESCE(SUM(ZALICZKA_BRUTTO), 0) AS ZALICZKA_BRUTTO, "
                                    "COALESCE(SUM(PO_NETTO), 0) AS PO_NETTO, COALESCE(SUM(PO_VAT), 0) AS PO_VAT, "
                                    "COALESCE(SUM(PO_BRUTTO), 0) AS PO_BRUTTO FROM G"),
             {doc}},
            {QStringLiteral("frZaliczkaPo"),
             rates + QStringLiteral("SELECT STAWKA AS VATNAZWA, STAWKA, VAT, PO_NETTO AS SUMANETTO, PO_VAT AS SUMAVAT, "
                                    "PO_BRUTTO AS SUMABRUTTO FROM G ORDER BY G.VAT DESC NULLS LAST, G.STAWKA"),
             {doc}},
            {QStringLiteral("frZaliczkaPoSuma"),
             rates + QStringLiteral("SELECT COALESCE(SUM(PO_NETTO), 0) AS SUMANETTO, COALESCE(SUM(PO_VAT), 0) AS SUMAVAT, "
                                    "COALESCE(SUM(PO_BRUTTO), 0) AS SUMABRUTTO FROM G"),
             {doc}},
            {QStringLiteral("frFakturyZaliczkoweKorekty"), advancesAndCorrectionsSql(),
             {doc, chain, {QStringLiteral("WSZYSTKIE"), false}}},
        };
    }
    // An ordinary invoice gets an empty list, so the caller needs no special case for it.
    return {};
}

} // namespace kel::reports

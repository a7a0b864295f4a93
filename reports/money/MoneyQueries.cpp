/*
 * Builds the SQL text for printing cash and bank documents, demands, interest notes, balances and
 * settlement statements; nothing is run here, and callers bind the named parameters. Lists and
 * their totals are made from the same inner statement, so a condition changed in one place holds
 * for both. Most party texts follow one pattern: NULLIF(TRIM(...), '') turns a blank stored text
 * into Null, and COALESCE then moves on to the current data. Table and column names are spliced in
 * from constants, while values from outside go through parameters.
 */
#include "reports/money/MoneyQueries.h"

namespace kel::reports::money::sql {

namespace {

// The abbreviation of a document kind (subtype 0), with a fallback for a
// database whose kinds table lacks the row.
QString kindAbbreviation(int kind, const char* fallback)
{
    // The subquery yields Null when the row or its abbreviation is missing, and COALESCE then
    // takes the fallback. The fallback is put between single quotes as it is, so it must not
    // contain one. The table must hold at most one row per kind and subtype, or the statement
    // fails.
    return QStringLiteral("COALESCE((SELECT T.SKROT FROM TYP_DOKUMENTU T WHERE T.D_RODZAJ = %1 AND T.D_DODATEK = 0), "
                          "'%2')")
        .arg(kind)
        .arg(QLatin1String(fallback));
}

// Cash and bank documents of the other direction count as open items only
// while they are marked for settlement.
QString markedForSettlement(const QString& alias, int bankKind, const QString& bankTable, int cashKind,
                            const QString& cashTable)
{
    // Items of other kinds pass at once; the two named kinds pass only if their document exists
    // and carries the flag. With N, 2, BW, 8 and KW, an item of kind 3 passes, while one of kind 8
    // needs a flagged KW row. An item with a Null kind is dropped. The outer parentheses keep the
    // ORs together when the text is appended after an AND.
    return QStringLiteral("(%1.TYPDOKUMENTU NOT IN (%2, %4)"
                          " OR (%1.TYPDOKUMENTU = %2 AND EXISTS (SELECT 1 FROM %3 D WHERE D.ID = %1.X_DOKUMENT"
                          " AND D.B_DO_ROZLICZENIA))"
                          " OR (%1.TYPDOKUMENTU = %4 AND EXISTS (SELECT 1 FROM %5 D WHERE D.ID = %1.X_DOKUMENT"
                          " AND D.B_DO_ROZLICZENIA)))")
        .arg(alias)
        .arg(bankKind)
        .arg(bankTable)
        .arg(cashKind)
        .arg(cashTable);
}

} // namespace

QString DokumentKasowy(int Kind)
{
    // The party text stored with the document wins over today's card.
    QString table, title, abbreviation, party;
    // Kinds 7, 8 and 1 have their own branches; every other value, not just 2, is read from BW.
    switch (Kind) {
    case 7:
        table = QStringLiteral("KP");
        // The parenthesis opened here is closed in the statement below: with the abbreviation KP
        // and number 15, NUMER reads "DOWÓD WPŁATY (KP) 15". The other titles work the same way.
        title = QStringLiteral("DOWÓD WPŁATY (");
        abbreviation = kindAbbreviation(7, "KP");
        party = QStringLiteral("NULLIF(TRIM(D.WPLACAJACY_OPIS), '')");
        break;
    case 8:
        table = QStringLiteral("KW");
        title = QStringLiteral("DOWÓD WYPŁATY (");
        abbreviation = kindAbbreviation(8, "KW");
        party = QStringLiteral("NULLIF(TRIM(D.ODBIORCA_OPIS), '')");
        break;
    case 1:
        table = QStringLiteral("BP");
        title = QStringLiteral("POTWIERDZENIE PRZELEWU (");
        abbreviation = kindAbbreviation(1, "BP");
        // A literal NULL fills the first place of the COALESCE, so a bank document goes straight
        // to the customer's current data; no stored text is used for it.
        party = QStringLiteral("NULL");
        break;
    default:
        table = QStringLiteral("BW");
        title = QStringLiteral("POTWIERDZENIE PRZELEWU (");
        abbreviation = kindAbbreviation(2, "BW");
        party = QStringLiteral("NULL");
        break;
    }
    const QString seller = Kind == 7 || Kind == 8 ? QStringLiteral("NULLIF(TRIM(D.SPRZEDAWCA_OPIS), '')")
                                                  : QStringLiteral("NULL");
    // All five texts are put in by a single arg call, so a percent sign within one of them would
    // not be taken for another placeholder. The left join keeps a document without a currency,
    // which then shows 'zł' and 'PLN'; a currency with a blank symbol shows its name.
    return QStringLiteral("SELECT D.ID, D.DATA, D.NR, D.KWOTA, D.ODEBRAL, D.TYTULEM, D.UWAGI, D.UWAGIWYSTAWCY, "
                          "D.X_FIRMA, D.IMIENAZWISKO, "
                          "COALESCE(%1, DaneKontrahenta(D.X_FIRMA), '') AS KONTRAHENT, "
                          "COALESCE(%2, DanePodmiotu(), '') AS SPRZEDAWCA, "
                          "COALESCE(NULLIF(TRIM(W.SYMBOL), ''), W.NAZWA, 'zł') AS WALUTA, "
                          "COALESCE(NULLIF(TRIM(W.NAZWA), ''), 'PLN') AS WALUTA_NAZWA, "
                          "'%3' || %4 || ') ' || COALESCE(D.NR, '') AS NUMER "
                          "FROM %5 D LEFT JOIN WALUTA W ON W.ID = D.X_WALUTA WHERE D.ID = :DOC_ID")
        .arg(party, seller, title, abbreviation, table);
}

QString Zobowiazanie()
{
    // X_DOKUMENT points into a different table for each document kind, so the joins test the kind
    // as well: an item of kind 5 with document 12 must not pick up the FZ with id 12. A kind 4 or
    // 5 item whose document is gone falls through to its own NR, and to the bare 'ZOBOWIĄZANIE'
    // when that is blank.
    return QStringLiteral(
        "SELECT Z.ID, Z.DATA, Z.TERMINPLATNOSCI, Z.DOKUMENT, Z.NR, Z.ZOBOWIAZANIE, Z.KWOTA, Z.UWAGI, Z.X_FIRMA, "
        "CASE WHEN Z.TYPDOKUMENTU = 4 THEN 'FAKTURA NR ' || COALESCE(FZ.NRORG, '') ELSE COALESCE(Z.DOKUMENT, '') "
        "END AS TYTULEM, "
        "CASE WHEN Z.TYPDOKUMENTU = 4 AND FZ.ID IS NOT NULL THEN 'ZOBOWIĄZANIE FZ ' || COALESCE(FZ.NR, '') "
        "     WHEN Z.TYPDOKUMENTU = 5 AND KFS.ID IS NOT NULL THEN 'ZOBOWIĄZANIE KFS ' || COALESCE(KFS.NR, '') "
        "     WHEN NULLIF(TRIM(Z.NR), '') IS NOT NULL THEN 'ZOBOWIĄZANIE NR ' || Z.NR "
        "     ELSE 'ZOBOWIĄZANIE' END AS DOKZOB, "
        "COALESCE(NULLIF(TRIM(Z.WOBEC_OPIS), ''), DaneKontrahenta(Z.X_FIRMA), '') AS KONTRAHENT, "
        "COALESCE(NULLIF(TRIM(Z.PODMIOT_OPIS), ''), DanePodmiotu(), '') AS SPRZEDAWCA, "
        "COALESCE(NULLIF(TRIM(W.SYMBOL), ''), W.NAZWA, 'zł') AS WALUTA, "
        "COALESCE(NULLIF(TRIM(W.NAZWA), ''), 'PLN') AS WALUTA_NAZWA "
        "FROM ZOBOWIAZANIE Z "
        "LEFT JOIN FZ ON Z.TYPDOKUMENTU = 4 AND FZ.ID = Z.X_DOKUMENT "
        "LEFT JOIN KFS ON Z.TYPDOKUMENTU = 5 AND KFS.ID = Z.X_DOKUMENT "
        "LEFT JOIN WALUTA W ON W.ID = Z.X_WALUTA WHERE Z.ID = :DOC_ID");
}

QString Wezwanie()
{
    // The number is put together from the id and the year of the demand's date, so id 37 gives
    // "37/" and that year. KOMPENSATA is true as soon as one payable is linked to the demand,
    // which is when WezwanieNaleznosc returns negated rows.
    return QStringLiteral(
        "SELECT W.ID, W.DATA, W.UWAGI, W.X_FIRMA, "
        "COALESCE(NULLIF(TRIM(W.NABYWCA_OPIS), ''), DaneKontrahenta(W.X_FIRMA), '') AS KONTRAHENT, "
        "COALESCE(NULLIF(TRIM(W.SPRZEDAWCA_OPIS), ''), DanePodmiotu(), '') AS SPRZEDAWCA, "
        "'WEZWANIE DO ZAPŁATY NR ' || W.ID || '/' || EXTRACT(YEAR FROM W.DATA) AS NUMER, "
        "EXISTS (SELECT 1 FROM WEZWANIE_ZOBOWIAZANIE X WHERE X.X_WEZWANIE = W.ID) AS KOMPENSATA "
        "FROM WEZWANIE W WHERE W.ID = :ID_WEZWANIE");
}

QString WezwanieNaleznosc()
{
    // The demand's items as its window offset them: the receivables, then
    // the payables it took (NALZOBTYP 1) with their amounts negated, so that
    // the letter's total is the net amount demanded. The delay counts to the
    // demand's date, as the demand states it.
    const auto branch = [](int side, const char* link, const char* linkColumn, const char* table, const char* full,
                           const char* sign) {
        // The first arg call fills the side, and the second fills %2 to %6 in the order of the
        // lambda's remaining arguments. The sign stands directly before both amounts: a receivable
        // of 100 and a payable of 30 come out as 100 and -30, together 70. DNI is 0 for a missing
        // due date and for one after the demand's date.
        return QStringLiteral(
                   "SELECT %1 AS NALZOBTYP, I.ID, I.DOKUMENT, CAST(I.DATA AS date) AS DATA, I.TERMINPLATNOSCI, "
                   "%6I.%5 AS NALEZNOSC, %6I.KWOTA AS KWOTA, "
                   "COALESCE(NULLIF(TRIM(WA.SYMBOL), ''), WA.NAZWA, 'zł') AS WALUTA, "
                   "GREATEST(COALESCE(W.DATA - I.TERMINPLATNOSCI, 0), 0) AS DNI "
                   "FROM %2 X JOIN WEZWANIE W ON W.ID = X.X_WEZWANIE "
                   "JOIN %4 I ON I.ID = X.%3 LEFT JOIN WALUTA WA ON WA.ID = I.X_WALUTA "
                   "WHERE X.X_WEZWANIE = :ID_WEZWANIE")
            .arg(side)
            .arg(QLatin1String(link), QLatin1String(linkColumn), QLatin1String(table), QLatin1String(full),
                 QLatin1String(sign));
    };
    // The final ORDER BY applies to the whole union and so uses the output names; NALZOBTYP comes
    // first to keep the receivables ahead of the payables. UNION ALL skips the search for
    // duplicates, which could not occur across the two sides anyway.
    return branch(0, "WEZWANIE_NALEZNOSC", "X_NALEZNOSC", "NALEZNOSC", "NALEZNOSC", "") +
           QStringLiteral(" UNION ALL ") +
           branch(1, "WEZWANIE_ZOBOWIAZANIE", "X_ZOBOWIAZANIE", "ZOBOWIAZANIE", "ZOBOWIAZANIE", "-") +
           QStringLiteral(" ORDER BY NALZOBTYP, TERMINPLATNOSCI, ID");
}

QString Nota()
{
    // The bank account is optional: the left join keeps a note without one, and its bank and
    // number come out as empty texts.
    return QStringLiteral(
        "SELECT N.ID, N.DATA, N.DOKUMENT, N.OPIS, N.KWOTA, N.ODSETKI, N.STAWKA, N.DNI, N.X_FIRMA, "
        "DanePodmiotu() AS PODMIOT, COALESCE(DaneKontrahenta(N.X_FIRMA), '') AS KONTRAHENT, "
        "COALESCE(K.BANK, '') AS BANK, COALESCE(K.NRKONTA, '') AS NRKONTA, "
        "'NOTA ODSETKOWA NR ' || N.ID || '/' || EXTRACT(YEAR FROM N.DATA) AS NUMER "
        "FROM NOTA N LEFT JOIN KONTOBANKOWE K ON K.ID = N.X_KONTOBANKOWE WHERE N.ID = :ID_NOTA");
}

QString NotaPozycje()
{
    // With :NIEZEROWE true, only items with interest other than zero remain, and a Null counts as
    // zero; with false, the first half of the condition is true for every item of the note.
    return QStringLiteral(
        "SELECT P.ID, P.DOKUMENT, P.OPIS, P.KWOTA, CAST(P.DATA AS date) AS DATA, P.DNI, P.STAWKA, P.ODSETKI "
        "FROM NOTAZROZLICZEN P WHERE P.X_NOTA = :ID_NOTA "
        "AND (NOT CAST(:NIEZEROWE AS boolean) OR COALESCE(P.ODSETKI, 0) <> 0) ORDER BY P.DATA, P.ID");
}

QString NotaSumaOdsetek()
{
    // No filter is needed here, since the items that NotaPozycje can leave out add nothing to the
    // sum. A note without items gives 0 and not Null.
    return QStringLiteral("SELECT CAST(COALESCE(SUM(ODSETKI), 0) AS numeric(16,2)) FROM NOTAZROZLICZEN "
                          "WHERE X_NOTA = :ID_NOTA");
}

namespace {

// A customer's receivables open on a day: the amount less the settlements
// dated up to it, of documents dated up to it.
QString openOnDay()
{
    // For an amount of 1000 with 300 settled before the day and 200 after it, KWOTA is 700; a
    // settlement on the day itself counts. An item without settlements keeps its full amount,
    // because the Null sum becomes 0. The text ends with the settlement condition and has no ORDER
    // BY, so that Salda and SaldaSuma can wrap it as a subquery.
    return QStringLiteral(
        "SELECT N.ID, N.DOKUMENT, CAST(N.DATA AS date) AS DATA, N.TERMINPLATNOSCI, N.NALEZNOSC, "
        "CAST(COALESCE(N.NALEZNOSC, 0) - COALESCE((SELECT SUM(R.KWOTA) FROM ROZLICZENIENALEZNOSCI R "
        "  WHERE R.X_NALEZNOSC = N.ID AND R.DATAROZLICZENIA <= CAST(:DATA AS date)), 0) AS numeric(16,2)) AS KWOTA, "
        "COALESCE(NULLIF(TRIM(W.SYMBOL), ''), W.NAZWA, 'zł') AS WALUTA, "
        "GREATEST(COALESCE(CAST(:DATA AS date) - N.TERMINPLATNOSCI, 0), 0) AS DNI "
        "FROM NALEZNOSC N LEFT JOIN WALUTA W ON W.ID = N.X_WALUTA "
        "WHERE N.X_FIRMA = :FIRMA_ID AND CAST(N.DATA AS date) <= CAST(:DATA AS date) AND ") +
           markedForSettlement(QStringLiteral("N"), 2, QStringLiteral("BW"), 8, QStringLiteral("KW"));
}

} // namespace

QString Salda()
{
    // The test on KWOTA stands outside because the amount is computed inside and its name is not
    // available to the inner WHERE. It drops items fully settled or overpaid by that day.
    return QStringLiteral("SELECT S.*, DanePodmiotu() AS PODMIOT, COALESCE(DaneKontrahenta(:FIRMA_ID), '') AS "
                          "KONTRAHENT FROM (") +
           openOnDay() + QStringLiteral(") S WHERE S.KWOTA > 0 ORDER BY S.DATA, S.ID");
}

QString SaldaSuma()
{
    // Must keep the same subquery and the same test as Salda, or the total would no longer match
    // the printed rows. Without open items it gives 0.
    return QStringLiteral("SELECT CAST(COALESCE(SUM(S.KWOTA), 0) AS numeric(16,2)) AS SUMA FROM (") + openOnDay() +
           QStringLiteral(") S WHERE S.KWOTA > 0");
}

QString Wizytowki()
{
    // The companies are chosen through TEMP_ID, which has to be filled before this runs. CONCAT_WS
    // skips Nulls, so missing parts leave no stray blank or empty line: with no street, the
    // address is just the postal code and town on one line.
    return QStringLiteral(
        "SELECT F.ID, F.NAZWA, F.TELEFON, F.EMAIL, F.WWW, "
        "CONCAT_WS(chr(13) || chr(10), NULLIF(TRIM(F.FIRMA_ADRES), ''), "
        "  NULLIF(TRIM(CONCAT_WS(' ', NULLIF(TRIM(F.KOD), ''), NULLIF(TRIM(F.MIASTO), ''))), '')) AS ADRES "
        "FROM FIRMA F WHERE F.ID IN (SELECT T.ID FROM TEMP_ID T) ORDER BY F.NAZWA, F.ID");
}

QString Naleznosci()
{
    // Unlike Salda, this takes the balance stored with the item and counts the delay to the
    // database's current day, so it cannot show an earlier state. A Null B_ZOBOWIAZANIE counts as
    // not set and keeps the item.
    return QStringLiteral(
               "SELECT N.ID, N.DOKUMENT, CAST(N.DATA AS date) AS DATA, N.TERMINPLATNOSCI, N.NALEZNOSC, N.KWOTA, "
               "COALESCE(NULLIF(TRIM(W.SYMBOL), ''), W.NAZWA, 'zł') AS WALUTA, "
               "GREATEST(COALESCE(CURRENT_DATE - N.TERMINPLATNOSCI, 0), 0) AS DNI, "
               "DanePodmiotu() AS PODMIOT, COALESCE(DaneKontrahenta(N.X_FIRMA), '') AS KONTRAHENT "
               "FROM NALEZNOSC N LEFT JOIN WALUTA W ON W.ID = N.X_WALUTA "
               "WHERE N.X_FIRMA = :FIRMA_ID AND N.KWOTA > 0 AND N.TYPDOKUMENTU <> 6 "
               "AND NOT COALESCE(N.B_ZOBOWIAZANIE, false) AND ") +
           markedForSettlement(QStringLiteral("N"), 2, QStringLiteral("BW"), 8, QStringLiteral("KW")) +
           QStringLiteral(" ORDER BY N.TERMINPLATNOSCI, N.ID");
}

QString Zobowiazania()
{
    // The full amount is returned under the name NALEZNOSC, so both lists have the same columns
    // and one layout can read either. The kinds needing the settlement mark are 1 and 7 here,
    // where the receivables use 2 and 8.
    return QStringLiteral(
               "SELECT Z.ID, Z.DOKUMENT, CAST(Z.DATA AS date) AS DATA, Z.TERMINPLATNOSCI, Z.ZOBOWIAZANIE AS "
               "NALEZNOSC, Z.KWOTA, COALESCE(NULLIF(TRIM(W.SYMBOL), ''), W.NAZWA, 'zł') AS WALUTA, "
               "GREATEST(COALESCE(CURRENT_DATE - Z.TERMINPLATNOSCI, 0), 0) AS DNI, "
               "DanePodmiotu() AS PODMIOT, COALESCE(DaneKontrahenta(Z.X_FIRMA), '') AS KONTRAHENT "
               "FROM ZOBOWIAZANIE Z LEFT JOIN WALUTA W ON W.ID = Z.X_WALUTA "
               "WHERE Z.X_FIRMA = :FIRMA_ID AND Z.KWOTA > 0 AND Z.TYPDOKUMENTU <> 5 "
               "AND NOT COALESCE(Z.B_NALEZNOSC, false) AND ") +
           markedForSettlement(QStringLiteral("Z"), 1, QStringLiteral("BP"), 7, QStringLiteral("KP")) +
           QStringLiteral(" ORDER BY Z.TERMINPLATNOSCI, Z.ID");
}

namespace {

QString totalsPerCurrency(const QString& items)
{
    // Expects the columns WALUTA and KWOTA from the wrapped statement, whose parameters must still
    // be bound. Grouping goes by the displayed currency text: 100 zł, 50 zł and 20 EUR give 20 for
    // EUR and 150 for zł, and two currencies with the same symbol fall into one sum. The outer
    // ORDER BY decides the order of the totals.
    return QStringLiteral("SELECT I.WALUTA, CAST(SUM(I.KWOTA) AS numeric(16,2)) AS KWOTA FROM (") + items +
           QStringLiteral(") I GROUP BY I.WALUTA ORDER BY I.WALUTA");
}

} // namespace

QString NaleznosciSumy() { return totalsPerCurrency(Naleznosci()); }

QString ZobowiazaniaSumy() { return totalsPerCurrency(Zobowiazania()); }

namespace {

// All ids come in one parameter holding an array text such as {4,9}; {} gives no rows. The kind is
// tested within the joins, so at most one of FS and FZ matches an item and the COALESCE takes the
// payment form from that one.
QString statement(const QString& table, const QString& full)
{
    // The payment form comes from the invoice or correction behind the
    // item; other items have none.
    return QStringLiteral(
               "SELECT N.ID, N.DOKUMENT, CAST(N.DATA AS date) AS DATA, N.TERMINPLATNOSCI, N.%2 AS NALEZNOSC, "
               "N.KWOTA, N.X_FIRMA, COALESCE(F.NAZWA, '') AS FIRMA, COALESCE(DaneKontrahenta(N.X_FIRMA), '') AS "
               "KONTRAHENT, DanePodmiotu() AS PODMIOT, "
               "COALESCE(NULLIF(TRIM(W.SYMBOL), ''), W.NAZWA, 'zł') AS WALUTA, COALESCE(P.NAZWA, '') AS "
               "FORMAPLATNOSCI "
               "FROM %1 N LEFT JOIN FIRMA F ON F.ID = N.X_FIRMA LEFT JOIN WALUTA W ON W.ID = N.X_WALUTA "
               "LEFT JOIN FS ON N.TYPDOKUMENTU = 3 AND FS.ID = N.X_DOKUMENT "
               "LEFT JOIN FZ ON N.TYPDOKUMENTU = 4 AND FZ.ID = N.X_DOKUMENT "
               "LEFT JOIN FORMAPLATNOSCI P ON P.ID = COALESCE(FS.X_FORMAPLATNOSCI, FZ.X_FORMAPLATNOSCI) "
               "WHERE N.ID = ANY(CAST(:IDS AS integer[])) ORDER BY N.DATA, N.ID")
        .arg(table, full);
}

// The settlements of the chosen items, and those of the same document
// standing on the other side (a document whose balance changed sides),
// with a minus sign.
QString settlements(const QString& table, const QString& key, const QString& otherItems, const QString& otherTable,
                    const QString& otherKey)
{
    // The second half finds the opposite item through the shared document kind and id but reports
    // the settlement under the chosen item's id. If receivable 5 and payable 9 stand for the same
    // document, a settlement of 50 on payable 9 appears for item 5 as -50. The last placeholder,
    // the chosen items' own table, is derived from the settlement table's name, so that name must
    // be passed exactly. Ordering by positions 1 and 2 keeps each item's settlements together, by
    // date.
    return QStringLiteral(
               "SELECT R.%2 AS X_POZYCJA, R.DATAROZLICZENIA, R.DOKUMENT, R.KWOTA FROM %1 R "
               "WHERE R.%2 = ANY(CAST(:IDS AS integer[])) "
               "UNION ALL "
               "SELECT N.ID, R.DATAROZLICZENIA, R.DOKUMENT, -R.KWOTA FROM %4 R "
               "JOIN %3 O ON O.ID = R.%5 "
               "JOIN %6 N ON N.TYPDOKUMENTU = O.TYPDOKUMENTU AND N.X_DOKUMENT = O.X_DOKUMENT "
               "WHERE N.ID = ANY(CAST(:IDS AS integer[])) "
               "ORDER BY 1, 2")
        .arg(table, key, otherItems, otherTable, otherKey,
             table == QLatin1String("ROZLICZENIENALEZNOSCI") ? QStringLiteral("NALEZNOSC")
                                                              : QStringLiteral("ZOBOWIAZANIE"));
}

} // namespace

// The table and its full amount column share one name, hence the repeated argument.
QString RozliczenieNaleznosci() { return statement(QStringLiteral("NALEZNOSC"), QStringLiteral("NALEZNOSC")); }

QString RozliczenieNaleznosciSzczegoly()
{
    // The first two names are the receivables' own settlements and their key; the other three
    // describe the payables' side, whose amounts are negated. X_POZYCJA matches the ID of
    // RozliczenieNaleznosci, so both should get the same :IDS.
    return settlements(QStringLiteral("ROZLICZENIENALEZNOSCI"), QStringLiteral("X_NALEZNOSC"),
                       QStringLiteral("ZOBOWIAZANIE"), QStringLiteral("ROZLICZENIEZOBOWIAZANIA"),
                       QStringLiteral("X_ZOBOWIAZANIE"));
}

QString RozliczenieZobowiazan() { return statement(QStringLiteral("ZOBOWIAZANIE"), QStringLiteral("ZOBOWIAZANIE")); }

QString RozliczenieZobowiazanSzczegoly()
{
    // The mirror image of the receivables' call: here payments on receivables of the same document
    // come out negative.
    return settlements(QStringLiteral("ROZLICZENIEZOBOWIAZANIA"), QStringLiteral("X_ZOBOWIAZANIE"),
                       QStringLiteral("NALEZNOSC"), QStringLiteral("ROZLICZENIENALEZNOSCI"),
                       QStringLiteral("X_NALEZNOSC"));
}

} // namespace kel::reports::money::sql

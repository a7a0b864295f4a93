/*
 * Supplies the SQL text of three purchase lists and runs the small statements that insert and
 * delete attachment rows. The three list builders splice db::FilterTakesAll() in as the first
 * alternative of the filter bracket, so the text conditions after it are joined by OR. The
 * attachment functions share one mapping from owner kind to reference column, which the insert
 * uses directly and the attachment query repeats as a CASE. Nothing here commits; the caller's
 * transaction decides whether a new or deleted row stays.
 */
#include "lists/purchases/PurchaseListQueries.h"

#include "core/KelException.h"
#include "platform/db/ListFilter.h"
#include "platform/db/Query.h"

#include <QFileInfo>

namespace kel::purchaselists {

// An invoice with its first receipt in warehouse 3 and a second in 5 passes a filter on 5, yet its
// X_MAGAZYN column reads 3, because the filter looks at all receipts and the column at the first
// one. With :ALL_MAG and :WYBRANY_MAG both false, just the invoices without a receipt remain. A
// false :TYLKO_PRZYPISANI_KONTRAHENCI lifts the customer restriction only together with :USER_ID =
// 0; with another user id no row passes. A null B_FK counts as false.
QString PurchaseInvoiceListSql()
{
    // One row per invoice: the receipts, attachments, corrections and the
    // internal invoice are looked up per row, so no DISTINCT is needed and
    // an invoice received in two warehouses is listed once. The warehouse
    // shown is that of its first receipt.
    return QStringLiteral(
               "SELECT F.ID, F.NR, F.DATA, F.NRORG, F.DATAWYSTAWIENIA, F.IDX, F.WARTOSCNETTO, "
               // KEL_DOC_NR(4, 0, NR): the kind's prefix is read once for the
               // whole answer, not once a row.
               "CAST((SELECT GetSkrotTypuDokumentu(4, 0)) || ' ' || F.NR AS VARCHAR(25)) AS NUMER, "
               "K.NAZWAZWYCZAJOWA, K.SYMBOL, K.FIRMA_ADRES, K.NIP, F.X_FIRMA, "
               "F.WARTOSCBRUTTO AS WARTOSCBRUTTORABATW, W.NAZWA AS WALUTA, F.IMIENAZWISKO, "
               "EXISTS (SELECT 1 FROM FZW I WHERE I.X_FZ = F.ID) AS FZW, "
               "F.TERMINPLATNOSCI, F.KURSWALUTY, F.CLO, COALESCE(F.X_WALUTA, 0) AS X_WALUTA, "
               "CASE WHEN F.X_ZMW IS NOT NULL THEN (SELECT GetSkrotTypuDokumentu(22, 0)) || ' ' || ZM.NR "
               "  ELSE '' END AS ZMW_NUMER, "
               "COALESCE(F.X_ZMW, 0) AS X_ZMW, "
               "CASE WHEN EXISTS (SELECT 1 FROM ZALACZNIK A WHERE A.X_FZ = F.ID) THEN 'Z' ELSE '' END AS ZALACZNIK, "
               "F.WARTOSCBRUTTO_PLN, F.B_BRUTTO, "
               "EXISTS (SELECT 1 FROM KFZ C WHERE C.X_FZ = F.ID) AS B_KFZ, "
               // GET_PROFIL_SYMBOL(4, F.ID): the document's latest profile link.
               "CAST(PR.SYMBOL AS VARCHAR(3)) AS PROFIL_SYMBOL, "
               "COALESCE(F.B_FK, FALSE) AS B_FK, "
               "R.X_MAGAZYN, "
               // Goods to receive: a line of goods that are no service, and
               // no receipt made yet.
               "(EXISTS (SELECT 1 FROM FZ_X_POZYCJA L JOIN TOWAR T ON T.ID = L.X_TOWAR "
               "   WHERE L.X_FZ = F.ID AND COALESCE(T.B_USLUGA, 0) = 0) "
               " AND R.X_PZ IS NULL) AS B_PZ, "
               "DATE_TRUNC('MONTH', F.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC "
               "FROM FZ F "
               "LEFT JOIN FIRMA K ON K.ID = F.X_FIRMA "
               "LEFT JOIN WALUTA W ON W.ID = F.X_WALUTA "
               "LEFT JOIN ZMW ZM ON ZM.ID = F.X_ZMW "
               "LEFT JOIN LATERAL (SELECT P.SYMBOL FROM PROFIL_X_DOKUMENT D JOIN PROFIL P ON P.ID = D.X_PROFIL "
               "  WHERE D.TYP = 4 AND D.X_DOKUMENT = F.ID ORDER BY D.ID DESC LIMIT 1) PR ON TRUE "
               "LEFT JOIN LATERAL (SELECT X.X_PZ, P.X_MAGAZYN FROM PZ_X_FZ X JOIN PZ P ON P.ID = X.X_PZ "
               "  WHERE X.X_FZ = F.ID ORDER BY X.ID LIMIT 1) R ON TRUE "
               "WHERE F.DATA >= :OD AND F.DATA < :DO "
               "AND (:ALL_MAG OR R.X_PZ IS NULL OR (:WYBRANY_MAG AND EXISTS (SELECT 1 FROM PZ_X_FZ X "
               "  JOIN PZ P ON P.ID = X.X_PZ WHERE X.X_FZ = F.ID AND P.X_MAGAZYN = :MAGAZYN_ID))) "
               "AND (") + db::FilterTakesAll() + QStringLiteral(
               "  OR UPPER(F.NR) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(COALESCE(F.NRORG, '')) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(COALESCE(K.NAZWAZWYCZAJOWA, '')) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(COALESCE(K.FIRMA_ADRES, '')) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR COALESCE(SameCyfry(K.NIP), '') LIKE '%' || UPPER(:FILTER) || '%') "
               "AND (:ALL OR COALESCE(F.B_FK, FALSE) = :B_FK) "
               "AND ((:TYLKO_PRZYPISANI_KONTRAHENCI AND CHECK_FIRMA_X_UZYTKOWNIK(F.X_FIRMA, :USER_ID)) OR (:USER_ID = 0)) "
               "AND (:GRUPA_ID = 0 OR KEL_GET_FIRMAWGRUPIE(F.X_FIRMA, :GRUPA_ID)) "
               "ORDER BY EXTRACT(YEAR FROM F.DATA) DESC, F.DATA DESC, F.IDX DESC, F.ID DESC");
}

QString PurchaseCorrectionListSql()
{
    // The inner join to FIRMA drops a correction without its supplier, while the left join to FZ
    // keeps one that has no invoice, with NUMERFZ null. K.* passes on the columns of KFZ, so a
    // column added there reaches the list too. The order is by year first: all of 2024 stands
    // before 2023, and inside a year NRORG rises, with the higher ID first among equal numbers.
    return QStringLiteral(
               "SELECT K.*, CAST(KEL_DOC_NR(6, 0, K.NR) AS VARCHAR(25)) AS NUMER, "
               "CASE WHEN K.X_FZ IS NULL THEN NULL ELSE CAST(KEL_DOC_NR(4, 0, F.NR) AS VARCHAR(25)) END AS NUMERFZ, "
               "D.NAZWAZWYCZAJOWA, D.SYMBOL, D.NIP, W.NAZWA AS WALUTA, GET_PROFIL_SYMBOL(6, K.ID) AS PROFIL_SYMBOL, "
               "CASE WHEN EXISTS (SELECT 1 FROM ZALACZNIK A WHERE A.X_KFZ = K.ID) THEN 'Z' ELSE '' END AS ZALACZNIK, "
               "DATE_TRUNC('MONTH', K.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC "
               "FROM KFZ K JOIN FIRMA D ON D.ID = K.X_FIRMA "
               "LEFT JOIN FZ F ON F.ID = K.X_FZ "
               "LEFT JOIN WALUTA W ON W.ID = K.X_WALUTA "
               "WHERE K.DATA >= :OD AND K.DATA < :DO AND (") + db::FilterTakesAll() + QStringLiteral(
               "  OR UPPER(COALESCE(K.NR, '')) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(COALESCE(D.NAZWAZWYCZAJOWA, '')) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(COALESCE(K.NRORG, '')) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(COALESCE(K.DOFAKTURY, '')) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR COALESCE(SameCyfry(D.NIP), '') LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(COALESCE(F.NR, '')) LIKE '%' || UPPER(:FILTER) || '%') "
               "AND ((:TYLKO_PRZYPISANI_KONTRAHENCI AND CHECK_FIRMA_X_UZYTKOWNIK(K.X_FIRMA, :USER_ID)) OR (:USER_ID = 0)) "
               "ORDER BY EXTRACT(YEAR FROM K.DATA) DESC, K.NRORG, K.ID DESC");
}

QString CorrectionNoteListSql()
{
    // The CASE on Z.ID stands both in the column and in the filter, so a search matches the text
    // the user sees; change them together. It tests the payable's existence, not its text: a
    // payable with a null DOKUMENT shows null, not the note's own text. Dates rise here, unlike in
    // the two lists above.
    return QStringLiteral(
               "SELECT N.ID, N.NR, N.IDX, N.DATA, CAST(KEL_DOC_NR(21, 0, N.NR) AS VARCHAR(25)) AS NUMER, "
               "D.NAZWAZWYCZAJOWA, "
               "CASE WHEN Z.ID IS NOT NULL THEN Z.DOKUMENT ELSE N.DOKUMENT END AS DOKUMENT "
               "FROM NK N JOIN FIRMA D ON D.ID = N.X_FIRMA "
               "LEFT JOIN ZOBOWIAZANIE Z ON Z.ID = N.X_ZOBOWIAZANIE "
               "WHERE (") + db::FilterTakesAll() + QStringLiteral(
               "  OR UPPER(COALESCE(N.NR, '')) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(COALESCE(D.NAZWAZWYCZAJOWA, '')) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(COALESCE(CASE WHEN Z.ID IS NOT NULL THEN Z.DOKUMENT ELSE N.DOKUMENT END, '')) "
               "     LIKE '%' || UPPER(:FILTER) || '%') "
               "ORDER BY N.DATA, N.IDX DESC, N.ID");
}

QString AttachmentOwnerColumn(int OwnerKind)
{
    // AttachmentListSql repeats these pairs in its CASE, so a new kind has to be added in both
    // places, or its rows could be inserted but not listed.
    switch (OwnerKind) {
    case 4:
        return QStringLiteral("X_FZ");
    case 6:
        return QStringLiteral("X_KFZ");
    case 24:
        return QStringLiteral("X_NALEZNOSC");
    case 25:
        return QStringLiteral("X_ZOBOWIAZANIE");
    default:
        return {};
    }
}

QString AttachmentListSql()
{
    // The CASE has no ELSE: an unknown :TYP gives null, which equals no id, so the list is empty
    // rather than an error. A null :FILTER becomes empty text and the pattern then matches each
    // name, including a null one.
    return QStringLiteral(
        "SELECT A.ID, A.NAZWA, A.OPIS, A.TYP FROM ZALACZNIK A "
        "WHERE UPPER(COALESCE(A.NAZWA, '')) LIKE '%' || UPPER(COALESCE(:FILTER, '')) || '%' "
        "AND CASE CAST(:TYP AS integer) WHEN 4 THEN A.X_FZ WHEN 6 THEN A.X_KFZ WHEN 24 THEN A.X_NALEZNOSC "
        "  WHEN 25 THEN A.X_ZOBOWIAZANIE END = CAST(:X_ID AS integer) "
        "ORDER BY A.ID");
}

int InsertAttachment(db::Connection& C, int OwnerKind, int OwnerId)
{
    // Kind 4 gives X_FZ, which is lowered to x_fz before quoting: PostgreSQL folds unquoted names
    // to lower case but takes quoted ones literally, so a quoted X_FZ would not find the column
    // the other statements use.
    const QString column = AttachmentOwnerColumn(OwnerKind);
    if (column.isEmpty())
        throw KelException(QStringLiteral("Nieznany rodzaj właściciela załącznika: %1.").arg(OwnerKind));
    // The column comes from the fixed list above, never from the caller.
    db::Query q(C, QStringLiteral("INSERT INTO ZALACZNIK (NAZWA, %1) VALUES ('', :ID) RETURNING ID")
                       .arg(db::Connection::quoteIdentifier(column.toLower())));
    // The statement is opened, not executed, because RETURNING hands the new id back as a one-row
    // result.
    q.setParam(QStringLiteral("ID"), OwnerId);
    q.open();
    return q.field(0).asInteger();
}

void DeleteAttachment(db::Connection& C, int Id)
{
    // The number of deleted rows is not looked at, so an id that is already gone passes without an
    // error.
    db::Query q(C, QStringLiteral("DELETE FROM ZALACZNIK WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), Id);
    q.exec();
}

QString AttachmentName(const QString& FilePath)
{
    constexpr int kMax = 50;
    const QString name = QFileInfo(FilePath).fileName();
    if (name.size() <= kMax)
        return name;
    // The suffix is what follows the last dot. One of 48 characters still fits, with one character
    // of the name and the dot making 50; from 49 on the plain cut applies.
    const QString suffix = QFileInfo(name).suffix();
    // An extension too long to keep leaves a plain cut.
    if (suffix.isEmpty() || suffix.size() + 2 > kMax)
        return name.left(kMax);
    // For a name of 60 characters ending in .pdf this keeps the first 46, then adds the dot and
    // the three letters: 50 in all.
    return name.left(kMax - suffix.size() - 1) + QLatin1Char('.') + suffix;
}

QString AttachmentType(const QString& FilePath)
{
    // The letter case is kept and longer extensions are cut: scan.JPEG is stored as JPE.
    return QFileInfo(FilePath).suffix().left(3);
}

bool AttachmentOpenable(const QString& Name)
{
    // Lowering makes SCAN.PDF pass as well. The test reads the name, not the stored type, and jpeg
    // is not among the accepted spellings.
    const QString suffix = QFileInfo(Name).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("bmp") || suffix == QLatin1String("pdf");
}

} // namespace kel::purchaselists

/*
 * Builds a correction by running INSERT ... SELECT statements in the database, so the invoice's
 * rows are never loaded into the program. Each Create function inserts the header first, since the
 * id it returns links the lines and profile rows that follow. Each Open function gets a fresh
 * transaction connection, calls its Create function on it and, on success, hands that connection
 * to the document window. On failure the transaction is rolled back and no window opens. The sales
 * and purchase paths run in parallel but differ in tables, type codes and copied columns.
 */
#include "documents/conversions/CorrectionFromInvoice.h"

#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "core/MirtDocumentOpener.h"
#include "documents/generators/GeneratorRun.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"

#include <memory>

using kel::db::Connection;
using kel::db::Query;

// The payment term is shifted inside the SQL: an invoice dated 1 March and due 15 March has 14
// days, so a correction made on 10 March is due 24 March.
int CreateKFSFromFS(int FsId, Connection& C, QWidget* Owner)
{
    int id = 0;
    // The lambda captures by reference, so id is filled in while the savepoint is open and read
    // after it ends.
    const bool ok = kel::generators::RunUnderGeneratorSavepoint(Owner, C, [&] {
        // The payment term keeps its length in days and counts from today.
        Query h(C, QStringLiteral(
                       "INSERT INTO KFS (X_FS, X_FIRMA, IDX, NR, DATA, X_UZYTKOWNIK, DATAFS, NUMERFS, B_BRUTTO, "
                       "DATASPRZEDAZY, X_WALUTA, KURSWALUTY, DATAKURSU, X_KONTOBANKOWE, TERMINPLATNOSCI, B_ZALICZKA, "
                       "X_FORMAPLATNOSCI) "
                       "SELECT ID, X_FIRMA, NULL, :NR, NOW(), :X_UZYTKOWNIK, DATA, NR, B_BRUTTO, DATASPRZEDAZY, "
                       "X_WALUTA, KURSWALUTY, DATAKURSU, X_KONTOBANKOWE, "
                       "CAST(TERMINPLATNOSCI - CAST(DATA AS DATE) AS INTEGER) + CURRENT_DATE, B_ZALICZKA, "
                       "X_FORMAPLATNOSCI FROM FS WHERE ID = :FS_ID RETURNING ID"));
        // Values are given by position and must follow the order in which the placeholders appear
        // in the SQL: NR, user, invoice id.
        h.setParams({QStringLiteral("- Nowy dokument"), CurrentUserId, FsId});
        h.open();
        // With no matching invoice the SELECT yields no row, so nothing is inserted or returned.
        // Throwing here stops the run before lines are written for a header that doesn't exist.
        if (h.isEmpty())
            throw kel::KelException(QStringLiteral("Faktura (id %1) nie istnieje.").arg(FsId));
        id = h.field(0).asInteger();

        // Each line starts from what the latest document of it left.
        Query l(C, QStringLiteral(
                       "INSERT INTO KFS_X_POZYCJA (X_KFS, X_FS_X_POZYCJA, X_TOWAR, X_JEDNOSTKAMIARY, LP, TRESC, X_VAT, "
                       "CENANETTO_OLD, ILOSC_OLD, CENABRUTTO_OLD, CENANETTO, ILOSC, CENABRUTTO) "
                       "SELECT :X_KFS, P.ID, P.X_TOWAR, P.X_JEDNOSTKAMIARY, P.LP, P.TRESC, KEL_X_VATDOKOREKTY(P.ID), "
                       "KEL_CENADOKOREKTY(P.ID), KEL_ILOSCDOKOREKTY(P.ID), KEL_CENABRUTTODOKOREKTY(P.ID), 0, 0, 0 "
                       "FROM FS_X_POZYCJA P WHERE P.X_FS = :FS_ID ORDER BY P.LP, P.ID"));
        // If the latest document left 8 pieces of a line, ILOSC_OLD becomes 8 and ILOSC 0, so the
        // new line changes nothing until it is edited.
        l.setParams({id, FsId});
        l.exec();
        Query d(C, QStringLiteral("INSERT INTO KFS_X_POZYCJADODATKOWA (X_KFS, OPIS, WARTOSC, WARTOSC_OLD) "
                                  "SELECT :X_KFS, OPIS, 0, WARTOSC FROM FS_X_POZYCJADODATKOWA X WHERE X.X_FS = :FS_ID "
                                  "ORDER BY X.ID"));
        d.setParams({id, FsId});
        d.exec();
        // Profile rows are keyed by document type as well as id: 3 selects the sales invoice's
        // rows, 5 marks the copies as the correction's.
        Query p(C, QStringLiteral("INSERT INTO PROFIL_X_DOKUMENT (TYP, X_DOKUMENT, X_PROFIL) "
                                  "SELECT 5, :X_KFS, X_PROFIL FROM PROFIL_X_DOKUMENT WHERE TYP = 3 AND X_DOKUMENT = :FS_ID "
                                  "ORDER BY ID"));
        p.setParams({id, FsId});
        p.exec();
    });
    // id may already hold the header's number when a later insert fails, so ok decides the answer,
    // not id.
    return ok ? id : 0;
}

int CreateKFZFromFZ(int FzId, Connection& C, QWidget* Owner)
{
    int id = 0;
    const bool ok = kel::generators::RunUnderGeneratorSavepoint(Owner, C, [&] {
        // The supplier's own correction number is typed in the window; the
        // rate date is left for the save to ask.
        Query h(C, QStringLiteral(
                       "INSERT INTO KFZ (X_FZ, X_FIRMA, DATA, IDX, NR, UWAGI, X_UZYTKOWNIK, NRORG, TERMINPLATNOSCI, "
                       "X_WALUTA, KURSWALUTY, DOFAKTURY, B_PRINTED, X_FORMAPLATNOSCI, DATA_ZAKUPU, B_BRUTTO) "
                       "SELECT ID, X_FIRMA, NOW(), NULL, :NR, '', :X_UZYTKOWNIK, '', "
                       "CAST(TERMINPLATNOSCI - CAST(DATA AS DATE) AS INTEGER) + CURRENT_DATE, X_WALUTA, KURSWALUTY, "
                       "NRORG, FALSE, X_FORMAPLATNOSCI, DATA, B_BRUTTO FROM FZ WHERE ID = :FZ_ID RETURNING ID"));
        // The invoice's own NRORG goes into DOFAKTURY, while the correction's NRORG starts empty.
        h.setParams({QStringLiteral("- Nowy dokument"), CurrentUserId, FzId});
        h.open();
        if (h.isEmpty())
            throw kel::KelException(QStringLiteral("Faktura zakupu (id %1) nie istnieje.").arg(FzId));
        id = h.field(0).asInteger();

        // Each line starts from what the latest document of it left; the
        // database sets the rates' fractions from their ids.
        Query l(C, QStringLiteral(
                       "INSERT INTO KFZ_X_POZYCJA (X_KFZ, LP, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, X_VAT_OLD, CENANETTO, "
                       "CENANETTO_OLD, ILOSC, ILOSC_OLD, TRESC, X_FZ_X_POZYCJA, CENABRUTTO, CENABRUTTO_OLD, B_Z_FZ) "
                       "SELECT :KFZ_ID, LP, X_TOWAR, X_JEDNOSTKAMIARY, KEL_X_VATDOKOREKTYZAKUPU(ID), "
                       "KEL_X_VATDOKOREKTYZAKUPU(ID), 0, KEL_CENANETTODOKOREKTYZAKUPU(ID), 0, "
                       "KEL_ILOSCDOKOREKTYZAKUPU(ID), TRESC, ID, 0, KEL_CENABRUTTODOKOREKTYZAKUPU(ID), TRUE "
                       "FROM FZ_X_POZYCJA WHERE X_FZ = :FZ_ID ORDER BY LP, ID"));
        // X_VAT and X_VAT_OLD come from the same function call, so a new line starts with no
        // change of rate.
        l.setParams({id, FzId});
        l.exec();
        Query p(C, QStringLiteral("INSERT INTO PROFIL_X_DOKUMENT (TYP, X_DOKUMENT, X_PROFIL) "
                                  "SELECT 6, :X_KFZ, X_PROFIL FROM PROFIL_X_DOKUMENT WHERE TYP = 4 AND X_DOKUMENT = :FZ_ID "
                                  "ORDER BY ID"));
        p.setParams({id, FzId});
        p.exec();
    });
    return ok ? id : 0;
}

int OpenCorrectionOfPurchaseInvoice(QWidget* Owner, int FzId, const QList<QTableView*>& RefreshQueries)
{
    std::unique_ptr<Connection> tx;
    try {
        tx.reset(OpenTransactionConnection(nullptr, true));
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
        return 0;
    }
    const int kfz = CreateKFZFromFZ(FzId, *tx, Owner);
    if (kfz == 0) {
        // The savepoint undid only the correction; this ends the surrounding transaction, and tx
        // then destroys the connection on return.
        RollbackTransaction(*tx);
        return 0;
    }
    TOpenDocumentRequest r;
    r.Owner = Owner;
    r.WindowType = dwtKFZ;
    // Ownership leaves tx here, so the early returns above still clean up by themselves, while
    // from here on the request carries the connection, as OwnsConnection tells the opener.
    r.Connection = tx.release();
    r.OwnsConnection = true;
    r.DocumentId = kfz;
    r.NewDocument = true;
    r.Params = {FzId};
    r.RefreshQueries = RefreshQueries;
    r.Modal = true;
    return OpenDocumentWindow(r);
}

// Unlike the purchase variant, the window parameters come from the caller and no views are passed
// for refreshing.
int OpenCorrectionOfInvoice(QWidget* Owner, int FsId, const QVariantList& Params)
{
    std::unique_ptr<Connection> tx;
    try {
        tx.reset(OpenTransactionConnection(nullptr, true));
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
        return 0;
    }
    const int kfs = CreateKFSFromFS(FsId, *tx, Owner);
    if (kfs == 0) {
        RollbackTransaction(*tx);
        return 0;
    }
    TOpenDocumentRequest r;
    r.Owner = Owner;
    r.WindowType = dwtKFS;
    r.Connection = tx.release();
    r.OwnsConnection = true;
    r.DocumentId = kfs;
    r.NewDocument = true;
    r.Params = Params;
    r.Modal = true;
    return OpenDocumentWindow(r);
}

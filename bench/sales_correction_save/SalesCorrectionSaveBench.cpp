// Saves, in its window, a correction of a 200-line invoice whose goods
// were issued from two cost batches each, lowering every line to nothing:
// the return receipt with a line per batch, the cost rows, the lines'
// cost, the correction's payable, the stock recalculation and the one
// commit. The time is given with its ratio to a transaction that only
// inserts the same rows and recalculates the stock.
// Run it with
// bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db --test-template
// && build/bin/bench_sales_correction_save [lines]'.
#include "bench/support/ClusterBench.h"
#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/conversions/CorrectionFromInvoice.h"
#include "documents/corrections/DokumentKFS.h"
#include "platform/db/Query.h"
#include "ui/BaseModalForm.h"
#include "ui/MessageSink.h"
#include "ui/MirtDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

// Nobody sits at a benchmark: questions are answered No (no printout).
class TAnswerNo : public kel::ui::MessageSink {
public:
    // Answers at once, so no dialog waits for a user while the save is being timed. Question and
    // ThreeWay get No, other kinds get OK.
    kel::ui::DialogAnswer show(const kel::ui::DialogRequest& request) override
    {
        kel::ui::DialogAnswer a;
        a.result = request.kind == kel::ui::DialogKind::Question || request.kind == kel::ui::DialogKind::ThreeWay
                       ? kel::ui::ModalResult::No
                       : kel::ui::ModalResult::OK;
        // Error texts are kept because nobody sees the dialog; main joins them into its exception
        // when the save fails.
        if (request.kind == kel::ui::DialogKind::Error)
            errors << request.text;
        return a;
    }
    QWidget* showNonModal(const kel::ui::DialogRequest&) override { return nullptr; }
    QStringList errors;
};

// The warehouse dialog of the return takes its first warehouse.
void acceptNextDialog()
{
    // A zero timer fires from whichever event loop is running. Here that is the nested loop of the
    // modal dialog, which runs while main is still blocked inside the save.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TBaseModalForm*>(QApplication::activeModalWidget());
        if (!d) {
            // No TBaseModalForm is the active modal widget yet, so the function arms itself again
            // and keeps asking on each pass of the event loop until one is.
            acceptNextDialog();
            return;
        }
        d->btnOK->click();
    });
}

// Gives the baseline in milliseconds. It runs on the connection that holds the committed data and
// needs the correction to be saved already, because its rows are found through the correction's
// KFS row.
qint64 bareInserts(kel::db::Connection& c, int Kfs, int Warehouse, int Customer)
{
    QElapsedTimer t;
    t.start();
    c.exec(QStringLiteral("BEGIN"));
    // K takes the cost rows of the issue lines belonging to the corrected invoice, one per batch,
    // and numbers them. L inserts a receipt line for each and returns that number as LP, which is
    // how C pairs every new line with its cost row: RETURNING can give back only columns of the
    // inserted table. With 200 lines of two batches, K has 400 rows, so 400 receipt lines and 400
    // cost rows go in, plus one link and one payable.
    kel::db::Query q(c, QStringLiteral(
        "WITH P AS (INSERT INTO PZ (DATA, NR, IDX, X_MAGAZYN, TYP_PRZYJECIA, X_FIRMA, B_AUTO) "
        "           VALUES (LOCALTIMESTAMP, 'B/1', 0, :M, 2, :C, true) RETURNING ID), "
        "K AS (SELECT K.*, row_number() OVER (ORDER BY K.ID) AS LP FROM KOSZT K JOIN WZ_X_TOWAR W ON W.ID = K.X_WYD_X_TOWAR "
        "      AND K.WYD_TYP = 11 JOIN FS_X_POZYCJA F ON F.ID = W.X_FS_X_POZYCJA JOIN KFS ON KFS.X_FS = F.X_FS "
        "      WHERE KFS.ID = :K), "
        "L AS (INSERT INTO PZ_X_TOWAR (X_PZ, LP, X_TOWAR, ILOSC, CENANETTO, X_WZ_X_TOWAR) "
        "      SELECT P.ID, K.LP, K.X_TOWAR, K.ILOSC, K.CENAZAKUPU, K.X_WYD_X_TOWAR FROM P, K RETURNING ID, LP), "
        "C AS (INSERT INTO KOSZT (TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, WYD_TYP, X_WYD_X_TOWAR, X_TOWAR, ILOSC, CENAZAKUPU, "
        "      KOSZT, DATA, ZZ_TYP, X_ZZ_X_TOWAR) SELECT 11, K.X_WYD_X_TOWAR, 10, L.ID, K.X_TOWAR, K.ILOSC, K.CENAZAKUPU, "
        "      K.KOSZT, LOCALTIMESTAMP, K.TYPDOKUMENTU, K.X_DOKUMENT_X_TOWAR FROM K JOIN L ON L.LP = K.LP RETURNING ID), "
        "X AS (INSERT INTO PZ_X_KFS (X_PZ, X_KFS) SELECT ID, :K FROM P RETURNING X_PZ), "
        "Z AS (INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, KWOTA, TYPDOKUMENTU, X_DOKUMENT, X_FIRMA) "
        "      VALUES (LOCALTIMESTAMP, 'B/1', 1, 99, :K, :C) RETURNING ID) "
        "SELECT (SELECT COUNT(*) FROM C) + (SELECT COUNT(*) FROM X) + (SELECT COUNT(*) FROM Z)"));
    // Values follow the order in which the names first appear in the SQL (M, C, K); a repeated
    // name takes the same value again.
    q.setParams({Warehouse, Customer, Kfs});
    q.open();
    // The recalculation runs inside the transaction, so it works on the rows just inserted and its
    // time is part of the baseline.
    if (!RecalcGoodsBuffer(c))
        throw kel::KelException(QStringLiteral("the stock recalculation of the bare inserts failed"));
    // Undoes the rows, so the saved correction remains the only one with a receipt. The baseline
    // therefore contains a rollback and not a commit.
    c.exec(QStringLiteral("ROLLBACK"));
    return t.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, as Qt chooses its platform plugin there.
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // Exit code 2 tells a missing cluster from a failed run, which gives 1.
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    // Text that is not a number converts to 0 and is raised to 1, so at least one line is always
    // made.
    const int lines = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_sales_correction_save"));
        AuditLogActive = true;
        WriteSettingBool(QStringLiteral("DOCZZ"), false);
        // Each goods item received twice (two batches of one), two of it
        // invoiced and issued, committed.
        c.exec(QStringLiteral(
            "INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES ('Magazyn Główny', 'MG');"
            "INSERT INTO FIRMA (NAZWA, MIASTO, KOD, FIRMA_ADRES, B_POLSKA) "
            "  VALUES ('Sklep Pod Dębem', 'Łódź', '90-001', 'ul. Źródlana 2', true);"
            "INSERT INTO PZ (DATA, NR, X_MAGAZYN, TYP_PRZYJECIA) SELECT TIMESTAMP '2020-12-01 08:00', 'P/1', MAX(ID), 0 FROM MAGAZYN;"
            "INSERT INTO PZ (DATA, NR, X_MAGAZYN, TYP_PRZYJECIA) SELECT TIMESTAMP '2020-12-02 08:00', 'P/2', MAX(ID), 0 FROM MAGAZYN;"));
        // Each goods item is joined with every receipt, so 200 items give 400 receipt lines of one
        // piece. The price is 4.5 for an even receipt ID and 5.5 for an odd one, so receipts with
        // neighbouring IDs form batches of different cost. LP starts again from 1 in each receipt.
        kel::db::Query fill(c, QStringLiteral(
            "WITH T AS (INSERT INTO TOWAR (NAZWA, SYMBOL, X_JEDNOSTKAMIARY, X_VAT) "
            "  SELECT 'Towar numer ' || G || ' żółty', 'T' || G, -1, -1 FROM generate_series(1, :N) G RETURNING ID) "
            "INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
            "SELECT P.ID, T.ID, 1, 4.5 + P.ID % 2, row_number() OVER (PARTITION BY P.ID ORDER BY T.ID) "
            "  FROM T, (SELECT ID FROM PZ) P"));
        fill.setParams({lines});
        fill.exec();
        kel::db::Query ids(c, QStringLiteral("SELECT (SELECT MAX(ID) FROM MAGAZYN), (SELECT MAX(ID) FROM FIRMA)"));
        ids.open();
        const int warehouse = ids.field(0).asInteger();
        const int customer = ids.field(1).asInteger();
        AktMag = warehouse;
        // Invoice, issue and their link go in as one statement. L returns its IDs so that every
        // issue line can point to its invoice line through X_FS_X_POZYCJA, the column bareInserts
        // joins on later. Two pieces per line use up both one-piece receipts. The parameters are
        // ordered by first appearance: C, N, M.
        kel::db::Query invoice(c, QStringLiteral(
            "WITH F AS (INSERT INTO FS (DATA, DATASPRZEDAZY, B_FS, IDX, NR, X_FIRMA, X_WALUTA, KURSWALUTY, TERMINPLATNOSCI) "
            "  VALUES (TIMESTAMP '2020-12-10 10:00', DATE '2020-12-10', true, 1, 'F/1', :C, -1, 1, DATE '2020-12-24') "
            "  RETURNING ID), "
            "L AS (INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, ILOSC, CENANETTO, X_VAT) "
            "  SELECT F.ID, row_number() OVER (ORDER BY T.ID), T.ID, 2, 10, -1 FROM F, "
            "  (SELECT ID FROM TOWAR WHERE ID > 0 ORDER BY ID LIMIT :N) T RETURNING ID, X_TOWAR, LP), "
            "W AS (INSERT INTO WZ (DATA, X_MAGAZYN, TYP_WYDANIA, IDX, NR, X_FIRMA) "
            "  VALUES (TIMESTAMP '2020-12-10 11:00', :M, 0, 1, 'W/1', :C) RETURNING ID), "
            "WL AS (INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC, CENANETTO, X_FS_X_POZYCJA) "
            "  SELECT W.ID, L.LP, L.X_TOWAR, 2, 10, L.ID FROM W, L RETURNING ID), "
            "X AS (INSERT INTO WZ_X_FS (X_WZ, X_FS) SELECT W.ID, F.ID FROM W, F RETURNING X_FS) "
            "SELECT X_FS, (SELECT COUNT(*) FROM WL) FROM X"));
        invoice.setParams({customer, lines, warehouse});
        invoice.open();
        const int fs = invoice.field(0).asInteger();
        // Allocates the issued goods to their batches. It has to run before the correction is
        // made, since the return is built from those cost rows.
        c.exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
        // Gives the planner statistics on the rows just loaded, so that neither timing rests on
        // plans chosen for empty tables.
        c.exec(QStringLiteral("ANALYZE TOWAR; ANALYZE PZ_X_TOWAR; ANALYZE KOSZT; ANALYZE WZ_X_TOWAR; ANALYZE FS_X_POZYCJA"));

        TAnswerNo sink;
        kel::ui::MessageSink* previous = kel::ui::setMessageSink(&sink);
        RegisterCorrectionWindows();
        // The correction is made and edited on this connection and stays uncommitted until the
        // window saves it. The two updates below must use it too, because the other connection
        // cannot see the rows yet.
        kel::db::Connection* tx = OpenTransactionConnection(nullptr, true);
        const int kfs = CreateKFSFromFS(fs, *tx);
        if (kfs <= 0)
            throw kel::KelException(QStringLiteral("the correction was not made"));
        // ILOSC holds the change in quantity, so an old quantity of 2 becomes -2 and nothing is
        // left on the line.
        kel::db::Query lower(*tx, QStringLiteral("UPDATE KFS_X_POZYCJA SET ILOSC = -ILOSC_OLD WHERE X_KFS = :K; "));
        lower.setParams({kfs});
        lower.exec();
        kel::db::Query reason(*tx, QStringLiteral("UPDATE KFS SET UWAGI = 'zwrot' WHERE ID = :K"));
        reason.setParams({kfs});
        reason.exec();
        const int n = OpenDocumentEx({.WindowType = dwtKFS, .Connection = tx, .DocumentId = kfs, .NewDocument = true});
        TDokumentKFSForm* form = nullptr;
        // Finds the window by the number OpenDocumentEx returned. Entries may have no form, hence
        // the null check; a form of another class casts to null and ends in the exception below.
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == n)
                form = qobject_cast<TDokumentKFSForm*>(MirtDocumentList().Item(i)->Form.data());
        if (!form)
            throw kel::KelException(QStringLiteral("the correction window did not open"));

        // Has to be armed before the save is triggered: trigger returns only when the save is
        // over, and the warehouse dialog opens in between.
        acceptNextDialog();
        QElapsedTimer t;
        t.start();
        form->btnZapisz->trigger();
        const qint64 save = t.elapsed();
        // Restored before the result is checked, so a failed save does not leave the global sink
        // pointing at a local object.
        kel::ui::setMessageSink(previous);
        if (!form->SaveSucceeded)
            throw kel::KelException(QStringLiteral("the save failed: ") + sink.errors.join(QStringLiteral("; ")));
        // Read through the other connection, so only committed rows are counted. For 200 lines of
        // two batches the receipt lines and the cost rows should both come to 400. The
        // correction's item is looked for among payables and receivables alike.
        kel::db::Query check(c, QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM PZ_X_TOWAR L JOIN PZ_X_KFS X ON X.X_PZ = L.X_PZ WHERE X.X_KFS = :K), "
            "       (SELECT COUNT(*) FROM KOSZT K JOIN PZ_X_TOWAR L ON L.ID = K.X_WYD_X_TOWAR AND K.WYD_TYP = 10 "
            "          JOIN PZ_X_KFS X ON X.X_PZ = L.X_PZ WHERE X.X_KFS = :K), "
            "       (SELECT SUM(KOSZT) FROM KFS_X_POZYCJA WHERE X_KFS = :K)::text, "
            "       (SELECT COUNT(*) FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 5 AND X_DOKUMENT = :K) + "
            "       (SELECT COUNT(*) FROM NALEZNOSC WHERE TYPDOKUMENTU = 5 AND X_DOKUMENT = :K)"));
        check.setParams({kfs});
        check.open();
        // Comes after the save because the baseline reads the committed correction.
        const qint64 bare = bareInserts(c, kfs, warehouse, customer);
        // In the ratio a baseline of 0 ms counts as 1, which avoids a division by zero.
        out << "correction lines:        " << lines << "\n"
            << "receipt lines / costs:   " << check.field(0).asInteger() << " / " << check.field(1).asInteger() << "\n"
            << "lines' cost, items:      " << check.field(2).asString() << ", " << check.field(3).asInteger() << "\n"
            << "save (one commit):       " << save << " ms\n"
            << "bare inserts + recalc:   " << bare << " ms\n"
            << "ratio:                   " << QString::number(double(save) / double(std::max<qint64>(bare, 1)), 'f', 1)
            << "\n";
        form->CloseMode = 1;
        form->close();
        // Lets events posted by the closing window be handled before the databases are dropped.
        QCoreApplication::processEvents();
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // Reached after a success and after a caught exception alike, so a failed run leaves no
    // database behind.
    kel::test::dropCreatedDatabases();
    return rc;
}

// Saves a new 200-line cash sale in its window: the goods issue with its
// cost layers (the database's oldest-first batches), the receivable, the
// cash receipt that settles it, the stock recalculation and the one
// commit. The target is under 1.5 s; the time is also given as a ratio to
// a transaction that only inserts the same rows (invoice, lines, issue,
// issue lines, receivable, receipt) and commits.
// Run it with
// bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db --test-template
// && build/bin/bench_invoice_save [lines]'.
#include "bench/support/ClusterBench.h"
#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/sales/DokumentFS.h"
#include "documents/sales/SalesDocumentWindows.h"
#include "platform/db/Query.h"
#include "ui/MessageSink.h"
#include "ui/MirtDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

namespace {

// Nobody sits at a benchmark: the questions of the save are answered Yes,
// the printing question No.
class TAnswerAll : public kel::ui::MessageSink {
public:
    // Counts Question requests only; a ThreeWay request is answered but not counted, so the
    // printed figure leaves out the printing question.
    int questions = 0;
    kel::ui::DialogAnswer show(const kel::ui::DialogRequest& request) override
    {
        kel::ui::DialogAnswer a;
        // ThreeWay has to be told apart from Question here, since the two get opposite answers:
        // Yes to the printing question would add printing to the measured time.
        if (request.kind == kel::ui::DialogKind::ThreeWay)
            a.result = kel::ui::ModalResult::No;
        else if (request.kind == kel::ui::DialogKind::Question) {
            ++questions;
            a.result = kel::ui::ModalResult::Yes;
        } else {
            a.result = kel::ui::ModalResult::OK;
            // An error is still acknowledged with OK so that the save can run to its end; main
            // joins the collected texts into its exception when SaveSucceeded is false.
            if (request.kind == kel::ui::DialogKind::Error)
                errors << request.text;
        }
        return a;
    }
    QWidget* showNonModal(const kel::ui::DialogRequest&) override { return nullptr; }
    QStringList errors;
};

// Gives the yardstick for the ratio: one statement writes the rows of all the documents with none
// of the window's work, followed by the same kind of stock recalculation. The clock starts before
// BEGIN, so the transaction's own overhead is included. Lines caps the goods taken, so fewer rows
// go in when TOWAR holds fewer goods with a positive ID.
qint64 bareInserts(kel::db::Connection& c, int Lines, int Customer, int Warehouse)
{
    QElapsedTimer t;
    t.start();
    c.exec(QStringLiteral("BEGIN"));
    kel::db::Query q(c, QStringLiteral(
        "WITH F AS (INSERT INTO FS (DATA, B_FS, IDX, NR, X_FIRMA) VALUES (LOCALTIMESTAMP, true, 0, 'B/1', :C) RETURNING ID), "
        "L AS (INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, ILOSC, CENANETTO, X_VAT, X_MAGAZYN) "
        "      SELECT F.ID, row_number() OVER (ORDER BY T.ID), T.ID, 1, 10, -1, :M "
        "        FROM F, (SELECT ID FROM TOWAR WHERE ID > 0 ORDER BY ID LIMIT :N) T RETURNING ID, X_TOWAR, LP), "
        "W AS (INSERT INTO WZ (DATA, X_MAGAZYN, TYP_WYDANIA, IDX, NR, X_FIRMA) "
        "      VALUES (LOCALTIMESTAMP, :M, 0, 0, 'B/1', :C) RETURNING ID), "
        "WL AS (INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC, CENANETTO, X_FS_X_POZYCJA) "
        "       SELECT W.ID, L.LP, L.X_TOWAR, 1, 10, L.ID FROM W, L RETURNING ID), "
        "N AS (INSERT INTO NALEZNOSC (DATA, DOKUMENT, KWOTA, NALEZNOSC, TYPDOKUMENTU, X_DOKUMENT, X_FIRMA) "
        "      SELECT LOCALTIMESTAMP, 'B/1', 0, 1, 99, F.ID, :C FROM F RETURNING ID), "
        "K AS (INSERT INTO KP (DATA, IDX, NR, KWOTA, X_FIRMA) VALUES (LOCALTIMESTAMP, 0, 'B/1', 1, :C) RETURNING ID) "
        "SELECT (SELECT COUNT(*) FROM WL) + (SELECT COUNT(*) FROM N) + (SELECT COUNT(*) FROM K)"));
    // Values are matched to the parameter names in the order in which each name first appears in
    // the text, here C, M, N; a repeated name takes one value. Moving a part of the statement can
    // therefore change the order needed here.
    q.setParams({Customer, Warehouse, Lines});
    q.open();
    // A false result is turned into an exception, so a yardstick that did less work than intended
    // never reaches the ratio.
    if (!RecalcGoodsBuffer(c))
        throw kel::KelException(QStringLiteral("the stock recalculation of the bare inserts failed"));
    c.exec(QStringLiteral("ROLLBACK"));
    return t.elapsed();
}

} // namespace

// Prepares goods and a cash customer on one connection, fills an invoice through the window's own
// connection, times only the save, then reads the result back and prints it beside the bare
// inserts. Returns 0 when the target is met, 1 on a slow or failed run, and 2 when there is no
// cluster to run on.
int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so this has to come first.
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    // toInt gives 0 for text that is not a number, and the lower bound turns that into 1: "abc"
    // and "-5" both run with one line, no argument with 200.
    const int lines = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_invoice_save"));
        AuditLogActive = true;
        WriteSettingBool(QStringLiteral("CZYTKOD"), false);
        WriteSettingBool(QStringLiteral("SORTPOFS"), false);
        WriteSettingBool(QStringLiteral("DOCZZ"), false);
        for (const char* name : {"WZDFS", "WYPZA", "ROKPG", "FSRGENERUJWZ"})
            WriteRememberedAnswer(QLatin1String(name), false);
        // The goods, each received twice into the warehouse (two cost
        // batches to choose from), committed.
        c.exec(QStringLiteral(
            "INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES ('Magazyn Główny', 'MG');"
            "INSERT INTO FIRMA (NAZWA, MIASTO, KOD, FIRMA_ADRES, B_POLSKA) "
            "  VALUES ('Sklep Pod Dębem', 'Łódź', '90-001', 'ul. Źródlana 2', true);"
            "INSERT INTO FORMAPLATNOSCI (DNI, NAZWA, ROZLICZ) VALUES (0, 'gotówka', true);"
            "INSERT INTO KASA (NAZWA, SYMBOL, X_WALUTA) VALUES ('Kasa główna', 'KG', -1);"
            "INSERT INTO PZ (DATA, NR, X_MAGAZYN, TYP_PRZYJECIA) SELECT TIMESTAMP '2020-12-01 08:00', 'P/1', MAX(ID), 0 FROM MAGAZYN;"
            "INSERT INTO PZ (DATA, NR, X_MAGAZYN, TYP_PRZYJECIA) SELECT TIMESTAMP '2020-12-02 08:00', 'P/2', MAX(ID), 0 FROM MAGAZYN;"));
        // T is joined to every receipt, so each good enters both: 200 goods make 400 receipt
        // lines, numbered 1 to 200 within each receipt by the PARTITION BY. Each line brings in
        // one piece only, which matters for the quantity sold below.
        kel::db::Query fill(c, QStringLiteral(
            "WITH T AS (INSERT INTO TOWAR (NAZWA, SYMBOL, X_JEDNOSTKAMIARY, X_VAT) "
            "  SELECT 'Towar numer ' || G || ' żółty', 'T' || G, -1, -1 FROM generate_series(1, :N) G RETURNING ID) "
            "INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
            "SELECT P.ID, T.ID, 1, 4.5, row_number() OVER (PARTITION BY P.ID ORDER BY T.ID) "
            "  FROM T, (SELECT ID FROM PZ) P"));
        fill.setParams({lines});
        fill.exec();
        // The stock figures have to include the receipts before the sale is saved, and this work
        // must stay outside the timed span.
        c.exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
        // Freshly filled tables have no current statistics; without them the planner could choose
        // plans for the save that say little about a database in use.
        c.exec(QStringLiteral("ANALYZE TOWAR; ANALYZE PZ_X_TOWAR; ANALYZE KOSZT; ANALYZE TOWAR_X_MAGAZYN"));
        kel::db::Query ids(c, QStringLiteral("SELECT (SELECT MAX(ID) FROM MAGAZYN), (SELECT MAX(ID) FROM FIRMA), "
                                             "(SELECT MAX(ID) FROM FORMAPLATNOSCI)"));
        ids.open();
        const int warehouse = ids.field(0).asInteger();
        const int customer = ids.field(1).asInteger();
        const int cash = ids.field(2).asInteger();
        AktMag = warehouse;

        TAnswerAll sink;
        kel::ui::MessageSink* previous = kel::ui::setMessageSink(&sink);
        RegisterSalesDocumentWindows();
        // The call returns a window number and not the form, so the form is looked up in the
        // document list by that number. The qobject_cast leaves the pointer null for a window of
        // another class, which the check after the loop reports.
        const int n = OpenDocumentEx(
            {.WindowType = dwtFS, .Connection = OpenTransactionConnection(nullptr, true), .NewDocument = true});
        TDokumentFSForm* form = nullptr;
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == n)
                form = qobject_cast<TDokumentFSForm*>(MirtDocumentList().Item(i)->Form.data());
        if (!form)
            throw kel::KelException(QStringLiteral("the invoice window did not open"));
        // From here the document is written through the window's own transaction connection, so
        // its rows stay invisible to c until the save commits.
        kel::db::Connection& w = *form->Connection();
        kel::db::Query header(w, QStringLiteral("UPDATE FS SET X_FIRMA = :C, X_FORMAPLATNOSCI = :P, "
                                                "TERMINPLATNOSCI = DATA::date WHERE ID = :F"));
        header.setParams({customer, cash, form->DocumentId});
        header.exec();
        // Two pieces of each good are sold while each receipt holds one, so no line can be served
        // from a single batch: 200 lines need 400 cost layers.
        kel::db::Query add(w, QStringLiteral(
            "INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, ILOSC, CENANETTO, X_VAT, X_MAGAZYN) "
            "SELECT :F, row_number() OVER (ORDER BY ID), ID, 2, 10, -1, :M FROM TOWAR WHERE ID > 0 ORDER BY ID LIMIT :N"));
        add.setParams({form->DocumentId, warehouse, lines});
        add.exec();
        // The header and the lines were written by SQL behind the form's back, so it has to be
        // told of the change and read both again before it saves.
        form->MarkLinesChanged();
        form->RefreshLines();
        form->RefreshHeader();
        form->SetModified(true);

        QElapsedTimer t;
        t.start();
        // Triggering the action runs its connected slots before returning, with the sink answering
        // their dialogs, so the time read next covers the whole save.
        form->btnZapisz->trigger();
        const qint64 save = t.elapsed();
        kel::ui::setMessageSink(previous);
        if (!form->SaveSucceeded)
            throw kel::KelException(QStringLiteral("the save failed: ") + sink.errors.join(QStringLiteral("; ")));

        // Runs on c, a different connection from the window's, and so counts only what the save
        // has committed. The figures are printed for the reader and do not affect the exit code;
        // with 200 lines, 200 issue lines and 400 layers are expected.
        kel::db::Query check(c, QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM WZ_X_TOWAR L JOIN WZ_X_FS X ON X.X_WZ = L.X_WZ WHERE X.X_FS = :F), "
            "       (SELECT COUNT(*) FROM KOSZT K JOIN WZ_X_TOWAR L ON L.ID = K.X_WYD_X_TOWAR AND K.WYD_TYP = 11 "
            "          JOIN WZ_X_FS X ON X.X_WZ = L.X_WZ WHERE X.X_FS = :F), "
            "       (SELECT KWOTA FROM NALEZNOSC WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 3)::text, "
            "       (SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI R JOIN NALEZNOSC N ON N.ID = R.X_NALEZNOSC "
            "          WHERE N.X_DOKUMENT = :F AND N.TYPDOKUMENTU = 3 AND R.TYPDOKUMENTU = 7)"));
        check.setParams({form->DocumentId});
        check.open();
        // Measured after the save, on the same goods, customer and warehouse, so that its work
        // cannot warm the server up for the save.
        const qint64 bare = bareInserts(c, lines, customer, warehouse);
        // The divisor is at least 1, which keeps the ratio finite when the bare inserts round down
        // to 0 ms. A save of 900 ms against 150 ms prints 6.0.
        out << "invoice lines:           " << lines << "\n"
            << "issue lines / layers:    " << check.field(0).asInteger() << " / " << check.field(1).asInteger() << "\n"
            << "receivable left, KPs:    " << check.field(2).asString() << ", " << check.field(3).asInteger() << "\n"
            << "questions answered:      " << sink.questions << "\n"
            << "save (one commit):       " << save << " ms" << (save < 1500 ? "" : "  (over 1.5 s)") << "\n"
            << "bare inserts + commit:   " << bare << " ms\n"
            << "ratio:                   " << QString::number(double(save) / double(std::max<qint64>(bare, 1)), 'f', 1)
            << "\n";
        form->CloseMode = 1;
        form->close();
        // Lets events queued by the close run while the connections and the database still exist.
        QCoreApplication::processEvents();
        // A save of exactly 1500 ms already misses the target, in step with the note printed
        // above.
        if (save >= 1500)
            rc = 1;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // Stands after the catch so that the databases are dropped after a failed run too; the output
    // is flushed first so that the results do not depend on the dropping.
    kel::test::dropCreatedDatabases();
    return rc;
}

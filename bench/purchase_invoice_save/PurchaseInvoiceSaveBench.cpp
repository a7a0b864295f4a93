// Saves a new 200-line cash purchase as its window does: the questions
// first (the warehouse of the receipt, the cash settlement), then under one
// savepoint the numbering locks, the invoice's number, the goods receipt
// with its lines, the payable, the KW that settles it, the saved mark and
// the stock recalculation of the received goods, and the one commit. The
// time is given as a ratio to a transaction that only inserts the same rows
// (receipt, receipt lines, payable, KW) and recalculates the stock.
// Run it with
// bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db --test-template
// && build/bin/bench_purchase_invoice_save [lines]'.
#include "bench/support/ClusterBench.h"
#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentNumbering.h"
#include "documents/purchases/PurchaseInvoiceSave.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <memory>

namespace {

// Nobody sits at a benchmark: the receipt goes to the warehouse, every
// question is answered Yes.
class TAnswerAll : public kel::purchases::TPurchaseInvoiceSaveDialogs {
public:
    // The warehouse passed in is the answer ReceiptWarehouse gives each time it is asked.
    explicit TAnswerAll(int Warehouse) : m_warehouse(Warehouse) {}
    // Nothing to post: main writes the header and lines straight through SQL, so no grid or field
    // holds unsaved input.
    void PostPending() override {}
    // Messages are collected with the errors instead of being shown; main joins them into the
    // exception text when Prepare refuses the save.
    void Information(const QString& Text, int) override { errors << Text; }
    void Error(const QString& Text, kel::purchases::TPurchaseSaveFocus) override { errors << Text; }
    // Counts the questions for the report, so a run shows how many the save asked.
    bool Question(const QString&, bool, int) override
    {
        ++questions;
        return true;
    }
    // Leaves the Decimal passed by reference as it came and gives back just the warehouse.
    int ReceiptWarehouse(const QString&, kel::Decimal&, bool) override { return m_warehouse; }
    void OpenReceipt(int) override {}
    int questions = 0;
    QStringList errors;

private:
    int m_warehouse;
};

// Writes the comparison rows for an invoice that must already be committed, since its lines are
// read over another connection. The transaction is rolled back, so the time includes the stock
// recalculation but no commit, and nothing stays in the database.
qint64 bareInserts(kel::db::Connection& c, int Fz, int Warehouse, int Supplier)
{
    QElapsedTimer t;
    t.start();
    c.exec(QStringLiteral("BEGIN"));
    // PostgreSQL runs each inserting WITH part once and to its end; the ID from P feeds the link
    // and the receipt lines. The closing SELECT counts what was inserted, 200 + 1 + 1 + 1 = 203
    // for 200 lines.
    kel::db::Query q(c, QStringLiteral(
        "WITH P AS (INSERT INTO PZ (TYP_PRZYJECIA, IDX, NR, DATA, X_FIRMA, X_MAGAZYN, X_WALUTA, KURSWALUTY, B_AUTO) "
        "           VALUES (0, 0, 'B/1', LOCALTIMESTAMP, :S, :M, -1, 1, true) RETURNING ID), "
        "X AS (INSERT INTO PZ_X_FZ (X_PZ, X_FZ) SELECT P.ID, :F FROM P RETURNING ID), "
        "L AS (INSERT INTO PZ_X_TOWAR (LP, X_PZ, X_TOWAR, ILOSC, X_JEDNOSTKAMIARY, CENANETTO, CENAFZ, X_FZ_X_POZYCJA, CLO) "
        "      SELECT F.LP, P.ID, F.X_TOWAR, F.ILOSC, F.X_JEDNOSTKAMIARY, F.CENANETTO, F.CENANETTO, F.ID, 0 "
        "        FROM P, FZ_X_POZYCJA F WHERE F.X_FZ = :F RETURNING ID), "
        "Z AS (INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, KWOTA, ZOBOWIAZANIE, TYPDOKUMENTU, X_DOKUMENT, X_FIRMA) "
        "      VALUES (LOCALTIMESTAMP, 'B/1', 0, 1, 99, :F, :S) RETURNING ID), "
        "K AS (INSERT INTO KW (DATA, IDX, NR, KWOTA, X_FIRMA) VALUES (LOCALTIMESTAMP, 0, 'B/1', 1, :S) RETURNING ID) "
        "SELECT (SELECT COUNT(*) FROM L) + (SELECT COUNT(*) FROM X) + (SELECT COUNT(*) FROM Z) + (SELECT COUNT(*) FROM K)"));
    // The values follow the first appearance of each name, :S, :M, :F; the later uses of :F and :S
    // take the same values.
    q.setParams({Supplier, Warehouse, Fz});
    q.open();
    // Runs before the rollback, while the new receipt lines are visible to this transaction.
    if (!RecalcGoodsBuffer(c))
        throw kel::KelException(QStringLiteral("the stock recalculation of the bare inserts failed"));
    c.exec(QStringLiteral("ROLLBACK"));
    return t.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before QApplication because Qt settles on its platform plugin during that
    // construction.
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    // At least one line: 0, a negative number or text that is no number all give 1.
    const int lines = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_purchase_invoice_save"));
        AuditLogActive = true;
        // The same user ID that the invoice header below carries in X_UZYTKOWNIK.
        CurrentUserId = -1;
        // The payment form has 0 days and ROZLICZ set, and the cash desk has the invoice's
        // currency, -1. The invoice header below uses this payment form, which leads the save to
        // the cash settlement.
        c.exec(QStringLiteral(
            "INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES ('Magazyn Główny', 'MG');"
            "INSERT INTO FIRMA (NAZWA, MIASTO, KOD, FIRMA_ADRES, B_POLSKA, B_DOSTAWCA) "
            "  VALUES ('Hurtownia Pod Dębem', 'Łódź', '90-001', 'ul. Źródlana 2', true, true);"
            "INSERT INTO FORMAPLATNOSCI (DNI, NAZWA, ROZLICZ) VALUES (0, 'gotówka', true);"
            "INSERT INTO KASA (NAZWA, SYMBOL, X_WALUTA) VALUES ('Kasa główna', 'KG', -1);"));
        kel::db::Query fill(c, QStringLiteral(
            "INSERT INTO TOWAR (NAZWA, SYMBOL, X_JEDNOSTKAMIARY, X_VAT, B_USLUGA) "
            "SELECT 'Towar numer ' || G || ' żółty', 'T' || G, -1, -1, 0 FROM generate_series(1, :N) G"));
        fill.setParams({lines});
        fill.exec();
        // Gives the planner current statistics right after the bulk insert, so the plans do not
        // depend on when autovacuum gets there.
        c.exec(QStringLiteral("ANALYZE TOWAR"));
        // One row with three columns, read by position below, so the order of the subqueries
        // matters.
        kel::db::Query ids(c, QStringLiteral("SELECT (SELECT MAX(ID) FROM MAGAZYN), (SELECT MAX(ID) FROM FIRMA), "
                                             "(SELECT MAX(ID) FROM FORMAPLATNOSCI)"));
        ids.open();
        const int warehouse = ids.field(0).asInteger();
        const int supplier = ids.field(1).asInteger();
        const int cash = ids.field(2).asInteger();

        // The invoice as its window holds it before Save: header and lines
        // posted in the window's transaction.
        std::unique_ptr<kel::db::Connection> w(OpenTransactionConnection(nullptr, true));
        // NR holds a placeholder until the numbering step replaces it. The row stays uncommitted
        // on this connection, so the company connection cannot see the invoice before the commit.
        kel::db::Query header(*w, QStringLiteral(
            "INSERT INTO FZ (DATA, DATAWYSTAWIENIA, DATA_ZOBOWIAZANIA, TERMINPLATNOSCI, NR, NRORG, X_FIRMA, "
            "X_FORMAPLATNOSCI, X_WALUTA, KURSWALUTY, CLO, X_UZYTKOWNIK) "
            "VALUES (LOCALTIMESTAMP, CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, '- Nowy dokument', 'FV/1/2026', :S, :P, "
            "-1, 1, 0, -1) RETURNING ID"));
        header.setParams({supplier, cash});
        // Opened, not just executed, because the new ID comes back as a row.
        header.open();
        const int fz = header.field(0).asInteger();
        // Leaves out goods with IDs of zero or below. Each line is 3 pieces at 7.25, so 21.75 net,
        // and 200 lines make 4,350 net.
        kel::db::Query add(*w, QStringLiteral(
            "INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, ILOSC, CENANETTO, X_VAT, X_JEDNOSTKAMIARY) "
            "SELECT :F, row_number() OVER (ORDER BY ID), ID, 3, 7.25, -1, -1 FROM TOWAR WHERE ID > 0 ORDER BY ID LIMIT :N"));
        add.setParams({fz, lines});
        add.exec();

        // Declared before the save object and therefore destroyed after it, so the answers outlive
        // the object that asks for them.
        TAnswerAll dialogs(warehouse);
        kel::purchases::TPurchaseInvoiceSaveInput in;
        in.FzId = fz;
        in.NumbersInvoice = true;
        kel::purchases::TPurchaseInvoiceSave save(*w, c, dialogs, in);

        QElapsedTimer t;
        // Building the goods, the header and the lines is over by now; the measured time starts
        // with the questions.
        t.start();
        // Asks everything before the numbering locks are taken, so nobody else would wait on a
        // lock while a user thinks about an answer. It also has to run before Plan() is read
        // below.
        if (!save.Prepare())
            throw kel::KelException(QStringLiteral("the save stopped: ") + dialogs.errors.join(QStringLiteral("; ")));
        {
            // Encloses all the writing steps. The release at the end of the block is reached just
            // when none of them has thrown.
            kel::db::Savepoint sp(*w);
            // The locks come before the next number is picked; otherwise two transactions saving
            // at once could pick the same one.
            LockDocumentNumbering(*w, save.NumberingScopes());
            TNumberingRequest r;
            r.NumberingTable = QStringLiteral("FZ");
            r.Date = save.Plan().StartDate;
            const TAssignedNumber n = NextDocumentNumber(*w, r);
            // Replaces the placeholder in the header before Write runs, which gets the same number
            // as text.
            kel::db::Query number(*w, QStringLiteral("UPDATE FZ SET IDX = :I, NR = :N WHERE ID = :F"));
            number.setParams({n.Idx, n.Number, fz});
            number.exec();
            save.Write(QStringLiteral("FZ ") + n.Number);
            // Follows Write, whose receipt lines it has to take into the stock, and comes before
            // the commit, so other connections see receipt and stock change together.
            if (!RecalcGoodsBuffer(*w))
                throw kel::KelException(QStringLiteral("the stock recalculation failed"));
            sp.release();
        }
        // Commits the header and lines posted before the save together with everything the save
        // wrote; the elapsed time is read after it and so includes it.
        if (!CommitTransaction(*w))
            throw kel::KelException(QStringLiteral("the commit failed"));
        const qint64 elapsed = t.elapsed();

        // Reads over the company connection, so it sees what was really committed. The second
        // count takes the lines whose stock in the warehouse equals the received quantity; as the
        // goods are new, 200 lines should show 200 / 200.
        kel::db::Query check(c, QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM PZ_X_TOWAR WHERE X_PZ = :P), "
            "       (SELECT COUNT(*) FROM TOWAR_X_MAGAZYN S JOIN PZ_X_TOWAR L ON L.X_TOWAR = S.X_TOWAR "
            "          WHERE L.X_PZ = :P AND S.X_MAGAZYN = :M AND S.ILOSC = L.ILOSC), "
            "       (SELECT KWOTA FROM ZOBOWIAZANIE WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 4)::text, "
            "       (SELECT KWOTA FROM KW WHERE ID = :K)::text"));
        check.setParams({save.CreatedReceiptId, warehouse, fz, save.CreatedKWId});
        check.open();
        // Opened after the commit, because the bare inserts copy the lines of the saved invoice
        // over this second connection.
        std::unique_ptr<kel::db::Connection> b(OpenTransactionConnection(nullptr, false));
        const qint64 bare = bareInserts(*b, fz, warehouse, supplier);
        // A bare time of 0 ms counts as 1 in the ratio, which avoids dividing by zero.
        out << "invoice lines:            " << lines << "\n"
            << "receipt lines / in stock: " << check.field(0).asInteger() << " / " << check.field(1).asInteger() << "\n"
            << "payable left, KW amount:  " << check.field(2).asString() << ", " << check.field(3).asString() << "\n"
            << "questions answered:       " << dialogs.questions << "\n"
            << "save (one commit):        " << elapsed << " ms\n"
            << "bare inserts + stock:     " << bare << " ms\n"
            << "ratio:                    "
            << QString::number(double(elapsed) / double(std::max<qint64>(bare, 1)), 'f', 1) << "\n";
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // The two transaction connections were destroyed on leaving the try block. That matters here
    // because PostgreSQL normally refuses to drop a database that still has sessions.
    kel::test::dropCreatedDatabases();
    return rc;
}

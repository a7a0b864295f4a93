// A purchase correction of 200 lines (or the number given) prepared from
// its invoice and returning every line, saved from its window with its
// return issue, the cost rows of chosen deliveries and the receivable in
// one commit, against a transaction that only writes the same rows on a
// correction prepared the same way and recalculates the stock. Prints both
// times and their ratio; exits with 1 when the save does not succeed. Run
// it with
// bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_purchase_correction_save [lines]'.
#include "bench/support/ClusterBench.h"
#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/conversions/CorrectionFromInvoice.h"
#include "documents/purchases/DokumentKFZ.h"
#include "documents/stock/CostLots.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <memory>

namespace {

// Reads the first value of the answer as a number. It also runs the INSERT ... RETURNING ID
// statements here, so a call can write a row and hand back its key.
int scalar(kel::db::Connection& C, const QString& Sql, const QVariantList& Params = {})
{
    return kel::db::queryValue(C, Sql, Params).toInt();
}

// The rows the save writes, written directly on a correction prepared the
// same way: the number and saved mark, the return issue, its link and
// lines, their cost rows, then the stock recalculation and the commit.
qint64 insertOnly(int Fz, int Warehouse, int Supplier)
{
    // The unique_ptr owns the connection, so it is also closed when one of the throws below leaves
    // the function.
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    kel::db::Connection& c = *tx;
    const int kfz = CreateKFZFromFZ(Fz, c);
    if (kfz <= 0)
        throw std::runtime_error("the direct correction was not prepared");
    // Turns each prepared line into a full return: a line with ILOSC_OLD 10 gets ILOSC -10, which
    // the issue below negates again to 10 pieces going out.
    kel::db::Query back(c, QStringLiteral("UPDATE KFZ_X_POZYCJA SET ILOSC = -ILOSC_OLD, X_MAGAZYN = :M WHERE X_KFZ = :K"));
    back.setParams({Warehouse, kfz});
    back.exec();
    // Started after the correction is prepared, because main also prepares its correction before
    // it starts the clock; the ratio then compares saving with writing.
    QElapsedTimer t;
    t.start();
    // The number is a constant, so the direct time holds no numbering work.
    kel::db::Query mark(c, QStringLiteral("UPDATE KFZ SET IDX = 2, NR = '2/2026', NRORG = 'K/2', B_PRINTED = TRUE WHERE ID = :K"));
    mark.setParams({kfz});
    mark.exec();
    // RETURNING hands back the key of the issue, which the link and the issue lines below refer
    // to.
    const int wz = scalar(c, QStringLiteral("INSERT INTO WZ (TYP_WYDANIA, IDX, NR, DATA, X_FIRMA, X_MAGAZYN) "
                                            "VALUES (2, 2, '2/2026', LOCALTIMESTAMP, :S, :M) RETURNING ID"),
                          {Supplier, Warehouse});
    kel::db::Query link(c, QStringLiteral("INSERT INTO WZ_X_KFZ (X_WZ, X_KFZ) VALUES (:W, :K)"));
    link.setParams({wz, kfz});
    link.exec();
    // Copies the correction's lines with the sign turned, so -10 on the correction becomes 10 on
    // the issue. It is opened, not just executed, because the returned line IDs and goods are read
    // again when the cost rows are built.
    kel::db::Query issued(c, QStringLiteral(
                                 "INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC) "
                                 "SELECT :W, LP, X_TOWAR, -ILOSC FROM KFZ_X_POZYCJA WHERE X_KFZ = :K RETURNING ID, X_TOWAR"));
    issued.setParams({wz, kfz});
    issued.open();
    // Goods ID to the ID of the receipt line that brought them in. A second line of the same goods
    // would replace the first; the invoices built in main hold each of the goods once.
    QHash<int, int> receiptLine;
    // Finds the receipt lines through PZ_X_FZ, so the invoice must already be linked to its
    // receipt.
    kel::db::Query r(c, QStringLiteral("SELECT X_TOWAR, ID FROM PZ_X_TOWAR WHERE X_PZ IN (SELECT X_PZ FROM PZ_X_FZ WHERE X_FZ = :F)"));
    r.setParams({Fz});
    r.open();
    for (bool more = r.first(); more; more = r.next())
        receiptLine.insert(r.field(0).asInteger(), r.field(1).asInteger());
    QList<TChosenCostLot> lots;
    for (bool more = issued.first(); more; more = issued.next())
        lots << TChosenCostLot{issued.field(0).asInteger(), clkReceipt, receiptLine.value(issued.field(1).asInteger()),
                               *kel::Decimal::parse(u"4.50")};
    // Runs on the same connection as the issue, whose uncommitted lines the lots refer to.
    WriteChosenCostLots(c, true, clkIssue, lots);
    c.exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    // The commit lies inside the measured time, as it does for the save.
    if (!CommitTransaction(c))
        throw std::runtime_error("the direct inserts were not committed");
    return t.elapsed();
}

} // namespace

// Exit codes: 2 when the cluster with its template is not there, 1 when an exception is caught or
// the save gives no issue, otherwise 0.
int main(int argc, char** argv)
{
    // Has to come before QApplication, since Qt chooses its platform plugin while that object is
    // constructed.
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    // Text that is no number converts to 0 and is raised to 1, so "abc" runs with one line.
    const int lines = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_purchase_correction_save"));
        AuditLogActive = true;
        // Set in the table and in the values held in memory, so that SQL and C++ see the same
        // setting.
        c.exec(QStringLiteral("UPDATE MIRT SET ZKART = TRUE"));
        MirtValues.ZKART = true;
        // The goods of one purchase invoice received by its receipt,
        // committed: each invoice line twice, for the save and for the
        // direct inserts.
        c.exec(QStringLiteral(
            "INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES ('Magazyn Główny', 'MG');"
            "INSERT INTO FIRMA (NAZWA, MIASTO, KOD, FIRMA_ADRES, B_DOSTAWCA) VALUES ('Hurtownia Źródło', 'Łódź', '90-001', "
            "'ul. Żytnia 2', TRUE);"));
        const int magazyn = scalar(c, QStringLiteral("SELECT MAX(ID) FROM MAGAZYN"));
        const int firma = scalar(c, QStringLiteral("SELECT MAX(ID) FROM FIRMA"));
        // Builds one invoice with its receipt and returns the invoice's ID. The lines are selected
        // from TOWAR by name, so the goods must be inserted before the first call.
        const auto invoice = [&](const QString& Number) {
            const int fz = scalar(c, QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, TERMINPLATNOSCI, X_FIRMA, X_WALUTA, "
                                                    "KURSWALUTY, NR, IDX, NRORG) VALUES (TIMESTAMP '2026-12-01 08:00', "
                                                    "DATE '2026-12-01', DATE '2026-12-15', :F, -1, 1, :N, 1, :N2) RETURNING ID"),
                                  {firma, Number, Number});
            const int pz = scalar(c, QStringLiteral("INSERT INTO PZ (DATA, NR, X_MAGAZYN, X_FIRMA, TYP_PRZYJECIA) "
                                                    "VALUES (TIMESTAMP '2026-12-01 08:00', :N, :M, :F, 0) RETURNING ID"),
                                  {Number, magazyn, firma});
            // One statement fills both documents: F inserts the invoice lines and returns their
            // IDs, which the receipt lines store in X_FZ_X_POZYCJA. With 200 goods that makes 200
            // lines on either side, LP 1 to 200, 10 pieces at 4.5 each.
            kel::db::Query l(c, QStringLiteral(
                                    "WITH T AS (SELECT ID, row_number() OVER (ORDER BY ID) AS LP FROM TOWAR "
                                    "            WHERE NAZWA LIKE 'Towar numer %'), "
                                    "     F AS (INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, ILOSC, CENANETTO, X_VAT) "
                                    "           SELECT :FZ, LP, ID, 10, 4.5, (SELECT MIN(ID) FROM VAT) FROM T RETURNING ID, X_TOWAR, LP) "
                                    "INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP, X_FZ_X_POZYCJA) "
                                    "SELECT :PZ, X_TOWAR, 10, 4.5, LP, ID FROM F"));
            l.setParams({fz, pz});
            l.exec();
            // insertOnly follows this link from the invoice to the receipt lines.
            kel::db::Query link(c, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"));
            link.setParams({pz, fz});
            link.exec();
            return fz;
        };
        kel::db::Query goods(c, QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, X_JEDNOSTKAMIARY, X_VAT) "
                                               "SELECT 'Towar numer ' || G, 'T' || G, -1, -1 FROM generate_series(1, :N) G"));
        goods.setParams({lines});
        goods.exec();
        // Two separate invoices, so the save and the direct inserts each return goods from a
        // receipt of their own.
        const int saved = invoice(QStringLiteral("FZ/1"));
        const int direct = invoice(QStringLiteral("FZ/2"));
        // Brings the received goods into stock before either correction sends them back.
        c.exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));

        RegisterPurchaseCorrectionWindows();
        kel::db::Connection* tx = OpenTransactionConnection(nullptr, true);
        // Prepared on the connection that the window is then given, so the window can read the
        // correction while it is still uncommitted.
        const int kfz = CreateKFZFromFZ(saved, *tx);
        if (kfz <= 0)
            throw std::runtime_error("the correction was not prepared");
        const int number = OpenDocumentEx({.WindowType = dwtKFZ, .Connection = tx, .DocumentId = kfz, .NewDocument = true});
        // OpenDocumentEx returns a window number, so the form is looked up in the document list.
        // The static_cast relies on that number belonging to the dwtKFZ window opened just above.
        TDokumentKFZForm* form = nullptr;
        for (int i = 0; i < MirtDocumentList().Count(); ++i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == number)
                form = static_cast<TDokumentKFZForm*>(MirtDocumentList().Item(i)->Form.data());
        if (!form)
            throw std::runtime_error("the correction window did not open");
        // Every line goes back, from the invoice's warehouse.
        kel::db::Query all(*form->Connection(), QStringLiteral("UPDATE KFZ_X_POZYCJA SET ILOSC = -ILOSC_OLD, X_MAGAZYN = :M "
                                                               "WHERE X_KFZ = :K"));
        all.setParams({magazyn, kfz});
        all.exec();
        kel::db::Query nr(*form->Connection(), QStringLiteral("UPDATE KFZ SET NRORG = 'K/1' WHERE ID = :K"));
        nr.setParams({kfz});
        nr.exec();
        // The lines were changed by SQL behind the window's back, so it has to read them again
        // before the save.
        form->UpdateLinesView();
        // Given before the save, as nobody is there to answer questions during a benchmark.
        form->SaveAnswers.IssueGoods = true;
        form->SaveAnswers.WarehousesChosen = true;

        QElapsedTimer t;
        t.start();
        const bool ok = form->SavePurchaseCorrection();
        const qint64 saveMs = t.elapsed();
        // Counted over the other connection, which sees the cost rows once the save has committed
        // them.
        const int costRows = scalar(c, QStringLiteral("SELECT COUNT(*) FROM KOSZT K JOIN WZ_X_TOWAR X ON X.ID = K.X_WYD_X_TOWAR "
                                                      "AND K.WYD_TYP = 11 WHERE X.X_WZ = :W"),
                                    {form->IssueCreatedBySave()});
        // Runs after the save has finished, so the two transactions do not compete for the same
        // stock rows.
        const qint64 directMs = insertOnly(direct, magazyn, firma);
        // The divisor is at least 1 ms, so a direct time of 0 cannot divide by zero. A save of 450
        // ms against 300 ms prints 1.50.
        out << "lines " << lines << ": saved " << (ok ? "yes" : "no") << " in " << saveMs << " ms (issue "
            << form->IssueCreatedBySave() << ", cost rows " << costRows << "), direct inserts " << directMs
            << " ms, ratio " << QString::number(double(saveMs) / double(std::max<qint64>(1, directMs)), 'f', 2) << "\n";
        // A save that reports success but leaves no issue counts as failed too.
        if (!ok || form->IssueCreatedBySave() <= 0) {
            out << "the save did not succeed\n";
            rc = 1;
        }
        form->CloseMode = 1;
        form->close();
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    // Reached after success and after a caught exception alike, so the databases of a failed run
    // are dropped as well.
    out.flush();
    kel::test::dropCreatedDatabases();
    return rc;
}

// The purchase invoice window against bare SQL on the same connection:
//  1. an invoice of 1,000 lines (or the number given) opened in its window
//     until the lines grid has painted once, against reading the same
//     header and lines with two plain SELECTs;
//  2. one more line on an invoice of 300 lines as the window takes it from
//     its picker (the line posted through the window's lines query, the
//     lines numbered again, lines and header read again and shown),
//     against the bare INSERT, the renumbering UPDATE and the two reads.
// Each is the median of 7 rounds; prints both times and both ratios.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_purchase_invoice [lines]'.
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/purchases/DokumentFZ.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Takes the vector by value, so sorting leaves the caller's rounds in their order. It must not be
// empty. Seven rounds of 12, 9, 30, 10, 11, 10 and 15 ms sort to 9, 10, 10, 11, 12, 15, 30, and
// index 3 gives 11; one slow round does not move the result.
qint64 median(std::vector<qint64> Rounds)
{
    std::sort(Rounds.begin(), Rounds.end());
    return Rounds[Rounds.size() / 2];
}

// Turns the number from OpenDocumentEx into the form. The result is null when no open window has
// that number or when the window is of another class, so callers check it before use.
TDokumentFZForm* windowOf(int Number)
{
    for (int i = 0; i < MirtDocumentList().Count(); ++i)
        if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == Number)
            return qobject_cast<TDokumentFZForm*>(MirtDocumentList().Item(i)->Form.data());
    return nullptr;
}

// Reads every row of a statement, as a caller that shows them would.
void readAll(kel::db::Connection& C, const QString& Sql, int Id)
{
    // The statement must take exactly one parameter, the invoice's ID; both constants below do.
    kel::db::Query q(C, Sql);
    q.setParams({Id});
    q.open();
    // Touches the value of every field, so the bare time includes fetching the columns and not
    // just running the statement.
    for (bool ok = q.first(); ok; ok = q.next())
        for (int f = 0; f < q.fieldCount(); ++f)
            (void)q.field(f).value();
}

const QString HeaderSql = QStringLiteral("SELECT * FROM FZ WHERE ID = :ID");
// The ID settles the order of lines with equal LP. PostgreSQL sorts NULL last in ascending order,
// so a line without LP comes at the end.
const QString LinesSql = QStringLiteral("SELECT * FROM FZ_X_POZYCJA WHERE X_FZ = :ID ORDER BY LP, ID");

// Takes both times in milliseconds and raises the bare one to at least 1 before dividing: 84 ms
// against 6 ms prints 14.0, and 5 ms against 0 ms prints 5.0.
void print(QTextStream& Out, const char* What, qint64 Window, qint64 Bare)
{
    Out << What << ": window " << Window << " ms, bare SQL " << Bare << " ms, ratio "
        << QString::number(double(Window) / double(std::max<qint64>(1, Bare)), 'f', 1) << "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    // An argument that is no number converts to 0 and becomes 1.
    const int bigLines = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    const int smallLines = 300;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_purchase_invoice"));
        c.exec(QStringLiteral(
            "INSERT INTO FIRMA (NAZWA, MIASTO, KOD, FIRMA_ADRES, B_DOSTAWCA) "
            "VALUES ('Hurtownia Żółw', 'Łódź', '90-001', 'ul. Źródlana 2', true);"));
        kel::db::Query goods(c, QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, X_JEDNOSTKAMIARY, X_VAT, CENA_ZAKUPU) "
                                               "SELECT 'Towar numer ' || G, 'T' || G, -1, -1, 4.5 "
                                               "FROM generate_series(1, :N) G"));
        // Ten goods more than the big invoice has lines: for 1,000 lines there are 1,010, and the
        // invoice takes the 1,000 with the lowest IDs.
        goods.setParams({bigLines + 10});
        goods.exec();
        const int firma = kel::db::queryValue(c, QStringLiteral("SELECT MAX(ID) FROM FIRMA")).toInt();
        // The goods with the highest ID, used for the extra line in every round, by the window and
        // by the bare INSERT alike.
        const int lastGoods = kel::db::queryValue(c, QStringLiteral("SELECT MAX(ID) FROM TOWAR")).toInt();
        // The saved invoice of many lines.
        const int big = kel::db::queryValue(c, QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, TERMINPLATNOSCI, X_FIRMA, "
                                                              "X_WALUTA, KURSWALUTY, NR, IDX) "
                                                              "VALUES (LOCALTIMESTAMP, CURRENT_DATE, CURRENT_DATE, :F, -1, 1, "
                                                              "'1/2026', 1) RETURNING ID"),
                                            {firma})
                                .toInt();
        // The window function and the LIMIT follow the same order by ID, so the lines kept are
        // numbered 1 to N without gaps. The statement is kept in add because each round runs its
        // text again for the small invoice.
        kel::db::Query add(c, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, "
                                             "X_JEDNOSTKAMIARY, LP) "
                                             "SELECT :FZ, ID, 10, 4.5, -1, -1, row_number() OVER (ORDER BY ID) FROM TOWAR "
                                             "WHERE NAZWA LIKE 'Towar numer %' ORDER BY ID LIMIT :N"));
        add.setParams({big, bigLines});
        add.exec();

        // Done once, before the first round asks OpenDocumentEx for a dwtFZ window.
        RegisterPurchaseWindows();
        // Every round adds one time to each of the four series.
        std::vector<qint64> openWindow, openBare, lineWindow, lineBare;
        for (int round = 0; round < 7; ++round) {
            // 1. the saved invoice opened to its first paint
            QElapsedTimer t;
            // Started before the call that also opens the transaction connection, so the window's
            // time includes connecting; the bare read below uses a connection that is already
            // open.
            t.start();
            const int number = OpenDocumentEx({.WindowType = dwtFZ,
                                               .Connection = OpenTransactionConnection(nullptr, true),
                                               .DocumentId = big});
            TDokumentFZForm* form = windowOf(number);
            if (!form)
                throw std::runtime_error("the purchase invoice window did not open");
            // Receives the running timer, so the time counts from before the window was opened and
            // not from the moment it is shown.
            openWindow.push_back(kel::bench::ShowUntilFirstPaint(*form, *form->LinesGrid()->viewport(), t));
            // Rejects a round in which the window painted without all its lines, since its time
            // would mean nothing.
            if (form->LinesModel() == nullptr || form->LinesQuery()->recordCount() != bigLines)
                throw std::runtime_error("the lines were not shown");
            // The bare read runs on the window's own connection, after the window has already read
            // the same rows.
            t.restart();
            readAll(*form->Connection(), HeaderSql, big);
            readAll(*form->Connection(), LinesSql, big);
            openBare.push_back(t.elapsed());
            // Being set is enough, whatever the value. The detail runs after both times of this
            // part are stored, so it does not change them.
            if (qEnvironmentVariableIsSet("KEL_BENCH_DETAIL")) {
                t.restart();
                form->LinesQuery()->open();
                const qint64 q = t.elapsed();
                t.restart();
                form->RefreshLines();
                out << "detail: lines query " << q << " ms, refresh " << t.elapsed() << " ms\n";
            }
            form->CloseMode = 1;
            form->close();
            // Handles what closing the window left in the event queue, so that it does not fall
            // into the next measurement.
            app.processEvents();

            // 2. one more line on a new invoice of 300 lines
            const int n2 = OpenDocumentEx({.WindowType = dwtFZ,
                                           .Connection = OpenTransactionConnection(nullptr, true),
                                           .NewDocument = true});
            TDokumentFZForm* f = windowOf(n2);
            if (!f)
                throw std::runtime_error("the new purchase invoice window did not open");
            // Here the paint is just preparation: the returned time is dropped, and the timer is
            // restarted before the line is added.
            kel::bench::ShowUntilFirstPaint(*f, *f->LinesGrid()->viewport(), t);
            // Runs the text of the big invoice's fill on the new window's connection, with this
            // document's ID and 300 lines.
            kel::db::Query fill(*f->Connection(), add.sql());
            fill.setParams({f->DocumentId, smallLines});
            fill.exec();
            // The lines went in past the window's query, so it must read them again. The events
            // are then processed so that this repaint is over before the timer restarts and is not
            // taken for the paint of the added line.
            f->UpdateLinesView();
            app.processEvents();

            t.restart();
            // The line as the picker posts it through the window's lines query.
            kel::db::Query& q = *f->LinesQuery();
            // insert() begins a new row, the values fill it and post() writes it, so every value
            // has to be set between the two. LP is not set here; the renumbering in
            // UpdateLinesView follows the post.
            q.insert();
            q.setValue(QStringLiteral("X_FZ"), f->DocumentId);
            q.setValue(QStringLiteral("X_TOWAR"), lastGoods);
            q.setValue(QStringLiteral("ILOSC"), QStringLiteral("3"));
            q.setValue(QStringLiteral("CENANETTO"), QStringLiteral("4.50"));
            q.setValue(QStringLiteral("X_VAT"), -1);
            q.setValue(QStringLiteral("X_JEDNOSTKAMIARY"), -1);
            q.post();
            f->UpdateLinesView();
            // The measurement ends when the grid has painted again, not when the row has reached
            // the database.
            kel::bench::WaitForPaint(*f->LinesGrid()->viewport());
            lineWindow.push_back(t.elapsed());
            // Expects 301 lines: the 300 filled in and the one just posted.
            if (f->LinesQuery()->recordCount() != smallLines + 1)
                throw std::runtime_error("the line was not shown");

            t.restart();
            kel::db::Connection& w = *f->Connection();
            // Adds the same goods, quantity and price as the window did, to the same invoice,
            // which then holds 302 lines.
            kel::db::Query ins(w, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, "
                                                 "X_JEDNOSTKAMIARY) VALUES (:F, :T, 3, 4.50, -1, -1)"));
            ins.setParams({f->DocumentId, lastGoods});
            ins.exec();
            // Writes just the lines whose number changes. IS DISTINCT FROM also holds for a line
            // whose LP is NULL, which a plain <> would pass over; with 301 lines already numbered,
            // such a line sorts last and gets 302.
            kel::db::Query renumber(w, QStringLiteral("UPDATE FZ_X_POZYCJA P SET LP = N.LP "
                                                      "  FROM (SELECT ID, row_number() OVER (ORDER BY LP, ID) AS LP "
                                                      "          FROM FZ_X_POZYCJA WHERE X_FZ = :F) N "
                                                      " WHERE P.ID = N.ID AND P.LP IS DISTINCT FROM N.LP"));
            renumber.setParams({f->DocumentId});
            renumber.exec();
            readAll(w, HeaderSql, f->DocumentId);
            readAll(w, LinesSql, f->DocumentId);
            lineBare.push_back(t.elapsed());
            f->CloseMode = 1;
            f->close();
            app.processEvents();
        }
        out << "purchase invoice window (median of 7 rounds)\n";
        // The temporary byte array lives until the whole call ends, so the pointer stays valid
        // inside print.
        print(out, QStringLiteral("open %1 lines to first paint").arg(bigLines).toUtf8().constData(),
              median(openWindow), median(openBare));
        print(out, QStringLiteral("one more line on %1").arg(smallLines).toUtf8().constData(), median(lineWindow),
              median(lineBare));
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    // The report is written out before the cleanup, which runs for a failed benchmark too.
    out.flush();
    kel::test::dropCreatedDatabases();
    return rc;
}

// The sales invoice tax file over the invoice list's fixture (100,000
// invoices with 300,000 lines, or the numbers given), all in one period
// of six years: (a) the whole export in the "JPK FA" window, from
// "Wykonaj" in its dialog through both queries into the grids to the file
// written, (b) of that the build and the write alone, (c) a bare read of
// the same rows, jpk_fa and jpk_pozycje_fa with the same parameters to
// their last row by a plain query; the ratios a/c and b/c. No target: the
// ratios are the measurement. Exits with 1 when the file was not written
// or its counts differ from the bare read.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_jpk_fa [invoices] [lines]'.
#include "bench/support/ClusterBench.h"
#include "bench/support/SalesInvoiceFixture.h"
#include "core/MirtRights.h"
#include "exchange/jpk/JpkFaExport.h"
#include "exchange/jpk/RaportJPKFa.h"
#include "exchange/jpk/RaportJPKFaParam.h"
#include "exchange/jpk/RaportJPKVat3.h"
#include "reports/base/ReportGrid.h"
#include "ui/MessageSink.h"
#include "ui/OkresPanel.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace {

// Keeps the messages the window would show (a refused file), answering
// none, so that nothing waits for a click.
class TKeptMessages : public kel::ui::MessageSink {
public:
    QStringList Texts;
    kel::ui::DialogAnswer show(const kel::ui::DialogRequest& Request) override
    {
        Texts << Request.text;
        return {kel::ui::ModalResult::OK};
    }
    QWidget* showNonModal(const kel::ui::DialogRequest&) override { return new QWidget; }
};

// Rows of one function read to the last with a forward-only query, the
// parameters as literals of the same values the window binds.
int bareRead(kel::db::Connection& c, const QString& Sql)
{
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    if (!q.exec(Sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    int rows = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            q.value(i);
        ++rows;
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int invoices = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300000;
    int rc = 0;
    TKeptMessages messages;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_jpk_fa"));
        LoadPrawa();
        LoadPrawaUzytkownika();
        LoadPrawaMagazyn();
        RegisterJpkWindows();
        // A refused file's message is kept, not shown modally.
        kel::ui::setMessageSink(&messages);
        kel::bench::FillSalesInvoices(c, invoices, lines);
        // A company the file's header takes, customers with valid NIPs.
        c.exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Hurtownia Bench', NIP = '526-000-12-46', "
                              "NIPE = 'PL5260001246', ADRES = 'ul. Krótka 2, 00-950 Warszawa', ULICA = 'Krótka', "
                              "NR_DOMU = '2', KOD_POCZTOWY = '00-950', MIEJSCOWOSC = 'Warszawa', GMINA = 'Warszawa', "
                              "POWIAT = 'Warszawa', WOJEWODZTWO = 'mazowieckie', POCZTA = 'Warszawa', "
                              "KOD_KRAJU = 'PL', KOD_URZEDU_SKARBOWEGO = '1471'"));
        c.exec(QStringLiteral("UPDATE FIRMA SET NIP = '123-456-32-18'"));
        for (const char* t : {"FIRMA", "FS", "FS_X_POZYCJA"})
            c.exec(QStringLiteral("ANALYZE %1").arg(QString::fromLatin1(t)));
        const QDate from(2020, 1, 1), to(2025, 12, 31);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("JPK_FA.xml"));
        SetJpkFileChooser([&](QString& FileName, const QString&, QWidget*) {
            FileName = path;
            return true;
        });
        TRaportJPKFaForm form(nullptr, 0);
        form.resize(1200, 700);
        form.show();
        QCoreApplication::processEvents();

        // "Wykonaj" in the dialog starts the clock; the run returns once
        // both grids hold every row.
        QElapsedTimer whole;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<TRaportJPKFaParamForm*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            answer.stop();
            d->OkresPanel->SetCRokChecked(false);
            d->OkresPanel->SetCOkresChecked(true);
            d->OkresPanel->SetCDataOdValue(from);
            d->OkresPanel->SetCDataDoValue(to);
            whole.start();
            d->btnOK->click();
        });
        answer.start();
        form.actWykonaj->trigger();
        const qint64 read = whole.elapsed();
        QElapsedTimer build;
        build.start();
        form.actZapiszXML->trigger();
        const qint64 buildAndWrite = build.elapsed();
        const qint64 exportAll = whole.elapsed();
        const int shownInvoices = form.gridFA->RowCount();
        const int shownLines = form.gridPozycjeFA->RowCount();
        const qint64 bytes = QFile(path).size();

        // The same rows by a plain query, the window's parameters as
        // literals (all documents, amounts and VAT in PLN, invoices and
        // corrections).
        QElapsedTimer bare;
        bare.start();
        const QString args = QStringLiteral("DATE '%1', DATE '%2', true, %3, true, ")
                                 .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate))
                                 .arg(form.Params.WalutaID);
        const int bareInvoices = bareRead(c, QStringLiteral("select * from jpk_fa( %1true, true, true )").arg(args));
        const int bareLines = bareRead(c, QStringLiteral("select * from jpk_pozycje_fa( %1true, true )").arg(args));
        const qint64 sql = std::max<qint64>(1, bare.elapsed());

        out << "invoices / lines: " << invoices << " / " << lines << "; in the file " << shownInvoices << " / "
            << shownLines << " (" << bytes << " bytes)\n";
        out << "(a) whole export (both queries into the grids, build, write): " << exportAll << " ms (reading "
            << read << " ms)\n";
        out << "(b) build and write: " << buildAndWrite << " ms\n";
        out << "(c) bare read of both functions: " << sql << " ms\n";
        out << "a/c " << QString::number(double(exportAll) / sql, 'f', 2) << ", b/c "
            << QString::number(double(buildAndWrite) / sql, 'f', 2) << "\n";
        for (const QString& m : messages.Texts)
            out << "message: " << m << "\n";
        if (bytes <= 0 || shownInvoices != bareInvoices || shownLines != bareLines) {
            out << "the file was not written or the window's rows differ from the bare read (" << bareInvoices
                << " / " << bareLines << ")\n";
            rc = 1;
        }
        SetJpkFileChooser({});
        form.hide();
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    kel::ui::setMessageSink(nullptr);
    out.flush();
    kel::test::dropCreatedDatabases();
    return rc;
}

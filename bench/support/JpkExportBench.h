#pragma once
// What the tax file benchmarks share: the company the file's header takes,
// one export driven through its window, from "Wykonaj" in its dialog
// through the window's queries into its grids to the file written, and the
// figures printed with their ratios to the bare read of the same rows.
#include "bench/support/ClusterBench.h"
#include "bench/support/KeptMessages.h"
#include "core/MirtRights.h"
#include "exchange/jpk/RaportJPK.h"
#include "exchange/jpk/RaportJPKVat3.h"
#include "platform/db/Connection.h"
#include "ui/OkresPanel.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace kel::bench {

// A fresh company database for a JPK benchmark, with the rights loaded and
// the JPK windows registered; a refused file's message goes to Messages
// instead of a modal box.
inline kel::db::Connection& ConnectJpkBenchCompany(QObject* Owner, const QString& Name, TKeptMessages& Messages)
{
    kel::db::Connection& c = ConnectFreshCompany(Owner, Name);
    LoadPrawa();
    LoadPrawaUzytkownika();
    LoadPrawaMagazyn();
    RegisterJpkWindows();
    kel::ui::setMessageSink(&Messages);
    return c;
}

// The company row every JPK header needs, with a valid NIP.
inline void SetJpkBenchCompany(kel::db::Connection& C)
{
    C.exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Hurtownia Bench', NIP = '526-000-12-46', "
                          "NIPE = 'PL5260001246', ADRES = 'ul. Krótka 2, 00-950 Warszawa', ULICA = 'Krótka', "
                          "NR_DOMU = '2', KOD_POCZTOWY = '00-950', MIEJSCOWOSC = 'Warszawa', GMINA = 'Warszawa', "
                          "POWIAT = 'Warszawa', WOJEWODZTWO = 'mazowieckie', POCZTA = 'Warszawa', "
                          "KOD_KRAJU = 'PL', KOD_WALUTY = 'PLN', KOD_URZEDU_SKARBOWEGO = '1471'"));
}

struct TJpkExportTimes {
    qint64 Whole = 0;          // from "Wykonaj" to the file written
    qint64 Read = 0;           // of it, the queries into the grids
    qint64 BuildAndWrite = 0;  // of it, the file built and written
    qint64 Bytes = 0;          // the file's size
};

// Shows Form, answers its dialog with the period From to To (Choose sets
// the dialog's own choices), runs the report and saves the file to Path.
inline TJpkExportTimes RunJpkExport(TRaportJPKForm& Form, const QDate& From, const QDate& To, const QString& Path,
                                    const std::function<void(TRaportJPKParamForm&)>& Choose = {})
{
    SetJpkFileChooser([&](QString& FileName, const QString&, QWidget*) {
        FileName = Path;
        return true;
    });
    Form.resize(1200, 700);
    Form.show();
    QCoreApplication::processEvents();

    // "Wykonaj" in the dialog starts the clock; the run returns once every
    // grid holds every row.
    TJpkExportTimes t;
    QElapsedTimer whole;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TRaportJPKParamForm*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        answer.stop();
        d->OkresPanel->SetCRokChecked(false);
        d->OkresPanel->SetCOkresChecked(true);
        d->OkresPanel->SetCDataOdValue(From);
        d->OkresPanel->SetCDataDoValue(To);
        if (Choose)
            Choose(*d);
        whole.start();
        d->btnOK->click();
    });
    answer.start();
    Form.actWykonaj->trigger();
    t.Read = whole.elapsed();
    QElapsedTimer build;
    build.start();
    Form.actZapiszXML->trigger();
    t.BuildAndWrite = build.elapsed();
    t.Whole = whole.elapsed();
    t.Bytes = QFile(Path).size();
    SetJpkFileChooser({});
    Form.hide();
    return t;
}

// The three figures and the ratios a/c and b/c; Queries names what the
// window read, Functions the bare read (Ms, at least 1).
inline void PrintJpkFigures(QTextStream& Out, const TJpkExportTimes& T, qint64 Ms, const char* Queries,
                            const char* Functions)
{
    const qint64 sql = std::max<qint64>(1, Ms);
    Out << "(a) whole export (" << Queries << " into the grids, build, write): " << T.Whole << " ms (reading "
        << T.Read << " ms)\n";
    Out << "(b) build and write: " << T.BuildAndWrite << " ms\n";
    Out << "(c) bare read of " << Functions << ": " << sql << " ms\n";
    Out << "a/c " << QString::number(double(T.Whole) / sql, 'f', 2) << ", b/c "
        << QString::number(double(T.BuildAndWrite) / sql, 'f', 2) << "\n";
}

// The work's floor: a plain read of the same rows from the tables, no
// function (Ms, at least 1), and the ratios of the whole export and of the
// functions' bare read (FunctionsMs) to it.
inline void PrintJpkFloor(QTextStream& Out, const TJpkExportTimes& T, qint64 FunctionsMs, qint64 Ms)
{
    const qint64 floor = std::max<qint64>(1, Ms);
    Out << "(d) plain read of the rows from the tables: " << floor << " ms\n";
    Out << "a/d " << QString::number(double(T.Whole) / floor, 'f', 2) << ", c/d "
        << QString::number(double(FunctionsMs) / floor, 'f', 2) << "\n";
}

} // namespace kel::bench

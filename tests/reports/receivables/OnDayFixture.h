#pragma once

// What the tests of the reports on a day and of the ageing share: the
// reports registered, their dialogs' remembered values cleared, items and
// settlements written straight into the tables (inside the transaction the
// fixture rolls back), and a run of a report through its dialog.

#include "core/MirtSettings.h"
#include "reports/receivables/RaportNaleznosci.h"
#include "reports/receivables/RaportNaleznosciParam.h"
#include "tests/reports/base/ReportFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

namespace kel::test {

class OnDayFixture : public RolledBackReportFixture {
protected:
    void SetUp() override
    {
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\RaportNaleznosciParamForm"));
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\RaportNaleznosciWParamForm"));
        RolledBackReportFixture::SetUp();
    }
    void registerWindows() override { RegisterReceivablesReportWindows(); }

    int customer(const QString& Name)
    {
        return md().customer({.name = Name, .shortName = Name, .nip = QStringLiteral("584-003-95-67"),
                              .street = QStringLiteral("Długa 1"), .city = QStringLiteral("Gdańsk")});
    }
    // An item of NALEZNOSC or ZOBOWIAZANIE, open in full.
    int item(const char* Table, int Customer, const QString& Document, const QString& Full, const QString& Issued,
             const QString& Due, int Kind = 0, int DocumentId = 0, int Currency = -1)
    {
        const QString t = QString::fromLatin1(Table);
        return value(QStringLiteral("INSERT INTO %1 (X_FIRMA, TYPDOKUMENTU, X_DOKUMENT, DOKUMENT, %1, KWOTA, "
                                    "TERMINPLATNOSCI, DATA, X_WALUTA) VALUES (:F, :K, :D, :T, CAST(:N AS numeric), "
                                    "CAST(:N2 AS numeric), CAST(:DUE AS date), CAST(:DATA AS timestamp), :W) RETURNING ID")
                         .arg(t),
                     {Customer, Kind, DocumentId, Document, Full, Full, Due, Issued, Currency})
            .toInt();
    }
    int receivable(int Customer, const QString& Document, const QString& Full, const QString& Issued,
                   const QString& Due, int Kind = 0, int DocumentId = 0, int Currency = -1)
    {
        return item("NALEZNOSC", Customer, Document, Full, Issued, Due, Kind, DocumentId, Currency);
    }
    int payable(int Customer, const QString& Document, const QString& Full, const QString& Issued, const QString& Due,
                int Kind = 0, int DocumentId = 0, int Currency = -1)
    {
        return item("ZOBOWIAZANIE", Customer, Document, Full, Issued, Due, Kind, DocumentId, Currency);
    }
    // A settlement of the item dated Date; the reports recompute the open
    // amount on their day from these.
    void settle(const char* Table, int Item, const QString& Amount, const QString& Date)
    {
        const bool rec = qstrcmp(Table, "NALEZNOSC") == 0;
        exec(QStringLiteral("INSERT INTO %1 (%2, KWOTA, DATAROZLICZENIA, DOKUMENT, TYPDOKUMENTU, X_DOKUMENT) "
                            "VALUES (:N, CAST(:K AS numeric), CAST(:D AS date), 'KP 1/2031', 7, 0)")
                 .arg(rec ? QStringLiteral("ROZLICZENIENALEZNOSCI") : QStringLiteral("ROZLICZENIEZOBOWIAZANIA"),
                      rec ? QStringLiteral("X_NALEZNOSC") : QStringLiteral("X_ZOBOWIAZANIE")),
             {Item, Amount, Date});
    }
    // A cash receipt; the database gives it its counter payable.
    int cashReceipt(int Customer, const QString& Amount, const QString& Date, bool Waiting, const QString& Nr)
    {
        return value(QStringLiteral("INSERT INTO KP (DATA, IDX, NR, KWOTA, X_FIRMA, X_WALUTA, B_DO_ROZLICZENIA) "
                                    "VALUES (CAST(:D AS timestamp), 1, :N, CAST(:A AS numeric), :F, -1, :W) RETURNING ID"),
                     {Date, Nr, Amount, Customer, Waiting})
            .toInt();
    }

    struct Choice {
        QDate day;
        int entry = 0;  // the kind's combo entry: 0 on the day, 1 forecast
        int min = 0;
        int max = 0;
        bool summary = false;
        bool supplierDate = false;
    };
    static void choose(TReportParamDialog& D, const Choice& C)
    {
        auto& p = static_cast<TRaportNaleznosciParamForm&>(D);
        p.OkresPanel->SetCDataOdValue(C.day);
        p.cbRodzaj->setCurrentIndex(C.entry);
        p.edtDniOd->setValue(C.min);
        p.edtDniDo->setValue(C.max);
        p.chkSumaryczny->setChecked(C.summary);
        p.chkDataOryginalu->setChecked(C.supplierDate);
    }
    // The first show with the dialog answered, or a later run.
    void run(TOnDayReportForm& R, const Choice& C)
    {
        dialogs.next(true, [C](TReportParamDialog& d) { choose(d, C); });
        if (!R.isVisible()) {
            R.show();
            ASSERT_TRUE(waitFor([&] { return R.FirstShowDone(); }));
        } else {
            R.actWykonajPonownie->trigger();
        }
        ASSERT_FALSE(dialogs.pending());
    }

    // The grid's "dokument" and "kwota" per row, "FV 1=400.00".
    static QStringList rows(const TOnDayReportForm& R)
    {
        QStringList out;
        for (int r = 0; r < R.gridRaport->RowCount(); ++r)
            out << R.gridRaport->Value(r, QStringLiteral("dokument")).toString() + u'=' +
                       R.gridRaport->Value(r, QStringLiteral("kwota")).toString();
        return out;
    }
};

} // namespace kel::test

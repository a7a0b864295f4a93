#pragma once

// The move window's tests: a source and a target warehouse, goods received
// into the source, the window opened through the document opener on its
// own transaction, lines written straight into that transaction.
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/documents/warehouse/WarehouseWindowFixture.h"

#include "core/MirtSettings.h"
#include "documents/warehouse/DokumentMM.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QComboBox>
#include <QToolButton>

#include <iostream>
#include <memory>

namespace kel::movetest {

using kel::pickertest::whenShown;

class MoveFixture : public kel::warehousetest::WarehouseWindowFixture<TDokumentMMForm, dwtMM> {
protected:
    void SetUp() override
    {
        WarehouseWindowFixture::SetUp();
        WriteSettingBool(QStringLiteral("MMZAMIEN"), false);
        WriteSettingBool(QStringLiteral("MM_ZEROWE"), false);
        WriteSettingBool(QStringLiteral("ZEROWE"), false);
        from = Warehouse(QStringLiteral("Źródło"));
        to = Warehouse(QStringLiteral("Cel"));
        kawa = Goods(QStringLiteral("Kawa"));
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET CLO_STAWKA = 10 WHERE ID = :T"), {kawa});
        lot = Receipt(from, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("10"), QStringLiteral("10.00"));
    }

    // Closes a window without saving and frees it with its connection, so
    // that its edit mark no longer counts as another workstation's.
    static void discard(TDokumentMMForm* F)
    {
        F->CloseMode = 1;
        F->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Sets both warehouses of an open move as the user would.
    static void chooseWarehouses(TDokumentMMForm& F, int Source, int Target)
    {
        F.cmbMagazyn1->setCurrentIndex(F.cmbMagazyn1->findData(Source));
        F.cmbMagazyn2->setCurrentIndex(F.cmbMagazyn2->findData(Target));
        F.PostHeader();
    }

    // A line written into the window's transaction (a null substitute
    // quantity when QtySubstitute is empty), then shown.
    int addLine(TDokumentMMForm& F, int Goods, const QString& Qty, const QString& QtySubstitute = {})
    {
        const int line = kel::test::insertId(
            *F.Connection(),
            QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, ILOSC_ZAMIENNIK, CENANETTO, LP) "
                           "VALUES (:M, :T, CAST(:Q AS numeric), CAST(NULLIF(:Z, '') AS numeric), 10, "
                           "(SELECT COALESCE(MAX(LP), 0) + 1 FROM MM_X_TOWAR WHERE X_MM = :M2))"),
            {F.DocumentId, Goods, Qty, QtySubstitute, F.DocumentId});
        F.QTowary->refresh();
        F.UpdateLinesView();
        F.SetModified(true);
        return line;
    }

    // A committed move of one line from the source to the target.
    int committedMove(const QString& Qty, const QString& Duty = QStringLiteral("0"), bool Substitute = false,
                      const QString& Date = QStringLiteral("2017-05-15 10:00"))
    {
        const int mm = kel::test::insertId(
            *c,
            QStringLiteral("INSERT INTO MM (DATA, X_MAGAZYN1, X_MAGAZYN2, NR, IDX, CLO, B_ZAMIENNIK) "
                           "VALUES (CAST(:D AS timestamp), :A, :B, '7', 7, CAST(:C AS numeric), :Z)"),
            {Date, from, to, Duty, Substitute});
        kel::test::exec(*c,
                        QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, ILOSC_ZAMIENNIK, CENANETTO, LP) "
                                       "VALUES (:M, :T, CAST(:Q AS numeric), CAST(:Z AS numeric), 10, 1)"),
                        {mm, kawa, Substitute ? QStringLiteral("0") : Qty, Substitute ? Qty : QStringLiteral("0")});
        Settle();
        return mm;
    }

    int from = 0;
    int to = 0;
    int kawa = 0;
    int lot = 0;
};

}  // namespace kel::movetest

#pragma once

// The goods receipt window's tests: the stock fixture's committed
// documents, the window opened through the document opener on its own
// transaction, and lines written into that transaction as the receipt
// picker writes them.
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/documents/warehouse/WarehouseWindowFixture.h"

#include "core/MirtSettings.h"
#include "documents/warehouse/DokumentPZ.h"
#include "platform/db/Query.h"

#include <QApplication>

#include <iostream>
#include <memory>

namespace kel::receipttest {

using kel::pickertest::whenShown;

class ReceiptFixture : public kel::warehousetest::WarehouseWindowFixture<TDokumentPZForm, dwtPZ> {
protected:
    void SetUp() override
    {
        WarehouseWindowFixture::SetUp();
        w = Warehouse();
        supplier = Supplier(QStringLiteral("Dostawca"));
    }

    void TearDown() override
    {
        WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), MainLockTimeoutMs);
        WarehouseWindowFixture::TearDown();
    }

    // A line written into the window's transaction, then shown.
    int addLine(TDokumentPZForm& F, int Goods, const QString& Qty, const QString& Price = QStringLiteral("2.00"))
    {
        const int line = kel::test::insertId(
            *F.Connection(),
            QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                           "VALUES (:P, :T, CAST(:Q AS numeric), CAST(:C AS numeric), 1)"),
            {F.DocumentId, Goods, Qty, Price});
        F.QTowary->refresh();
        F.UpdateLinesView();
        return line;
    }

    // A return line of issue line WzLine, with the cost row that ties it to
    // that line, as the receipt picker writes them.
    int addReturnLine(kel::db::Connection& C, int PzId, int Goods, int WzLine, const QString& Qty)
    {
        const int line = kel::test::insertId(
            C,
            QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP, X_WZ_X_TOWAR) "
                           "VALUES (:P, :T, CAST(:Q AS numeric), 10, 1, :WL)"),
            {PzId, Goods, Qty, WzLine});
        kel::test::exec(C,
                        QStringLiteral("INSERT INTO KOSZT (TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, WYD_TYP, X_WYD_X_TOWAR, ILOSC, "
                                       "CENAZAKUPU, KOSZT, X_TOWAR, DATA) "
                                       "SELECT 11, :WL, 10, L.ID, L.ILOSC, 10, L.ILOSC * 10, L.X_TOWAR, "
                                       "CAST('2017-05-25 10:00' AS timestamp) FROM PZ_X_TOWAR L WHERE L.ID = :L"),
                        {WzLine, line});
        return line;
    }

    // A committed customer's return taking back Qty of issue line WzLine.
    int committedReturn(int Goods, int WzLine, const QString& Qty)
    {
        kel::test::MasterData::Receipt r;
        r.warehouse = w;
        r.supplier = supplier;
        r.subtype = 2;
        r.date = QStringLiteral("2017-05-25 10:00");
        const int pz = md->receipt(r);
        addReturnLine(*c, pz, Goods, WzLine, Qty);
        Settle();
        return pz;
    }

    // A committed issue of one line to the supplier's customer; its line in lastWzLine.
    int committedIssue(int Goods, const QString& Qty, const QString& Date = QStringLiteral("2017-05-20 10:00"))
    {
        kel::test::MasterData::Issue i;
        i.warehouse = w;
        i.date = Date;
        i.customer = supplier;
        const int wz = md->issue(i);
        lastWzLine = md->issueLine(wz, Goods, Qty);
        Settle();
        return wz;
    }

    int count(const QString& Sql, const QVariantList& Params)
    {
        return kel::test::value(*c, Sql, Params).toInt();
    }

    int w = 0;
    int supplier = 0;
    int lastWzLine = 0;
};

}  // namespace kel::receipttest

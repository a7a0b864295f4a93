#pragma once

// The goods issue window's tests: the stock fixture's committed documents,
// the window opened through the document opener on its own transaction,
// and lines written straight into that transaction.
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/documents/warehouse/WarehouseWindowFixture.h"

#include "core/MirtSettings.h"
#include "documents/warehouse/DokumentWZ.h"
#include "platform/db/Query.h"

#include <QApplication>

#include <iostream>
#include <memory>

namespace kel::issuetest {

// Runs Body on the first shown window of type T; Body must end it.
using kel::pickertest::whenShown;

class IssueFixture : public kel::warehousetest::WarehouseWindowFixture<TDokumentWZForm, dwtWZ> {
protected:
    void SetUp() override
    {
        WarehouseWindowFixture::SetUp();
        WriteSettingBool(QStringLiteral("FIRMARW"), false);
        w = Warehouse();
        customer = md->customer();
    }

    // A line written into the window's transaction, then shown.
    int addLine(TDokumentWZForm& F, int Goods, const QString& Qty, int Carton = 0)
    {
        const int line = kel::test::insertId(
            *F.Connection(),
            QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP, NRKARTONU) "
                           "VALUES (:W, :T, CAST(:Q AS numeric), 1, NULLIF(:K, 0))"),
            {F.DocumentId, Goods, Qty, Carton});
        F.QTowary->refresh();
        F.UpdateLinesView();
        return line;
    }

    // A committed issue of one line, dated Date, of the given subtype.
    int committedIssue(int Goods, const QString& Qty, int Subtype = 0, const QString& Date = QStringLiteral("2017-05-20 10:00"))
    {
        kel::test::MasterData::Issue i;
        i.warehouse = w;
        i.date = Date;
        i.customer = customer;
        i.subtype = Subtype;
        const int wz = md->issue(i);
        lastLine = md->issueLine(wz, Goods, Qty);
        Settle();
        return wz;
    }

    int auditEntries(const QString& Like)
    {
        return kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS LIKE :L"), {Like}).toInt();
    }

    int w = 0;
    int customer = 0;
    int lastLine = 0;
};

}  // namespace kel::issuetest

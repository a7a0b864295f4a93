#pragma once

// The goods receipt window's tests: the stock fixture's committed
// documents, the window opened through the document opener on its own
// transaction, and lines written into that transaction as the receipt
// picker writes them.
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/documents/stock/StockFixture.h"
#include "tests/documents/warehouse/OpenedWindow.h"

#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/warehouse/DokumentPZ.h"
#include "platform/db/Query.h"

#include <QApplication>

#include <iostream>
#include <memory>

namespace kel::receipttest {

using kel::pickertest::whenShown;

class ReceiptFixture : public kel::stocktest::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        CurrentUserId = -1;
        WarehouseRightsActive = false;
        AuditLogActive = true;
        WriteSettingBool(QStringLiteral("DOCZZ"), false);
        window = std::make_unique<TScopedDocumentWindow>(
            dwtPZ, [](const TDocumentWindowInputs& In) { return new TDokumentPZForm(In); });
        w = Warehouse();
        supplier = Supplier(QStringLiteral("Dostawca"));
    }

    void TearDown() override
    {
        if (HasFailure())
            for (const auto& m : kel::test::recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TBaseDokumentForm*>(top)) {
                f->CloseMode = 1;
                f->close();
            }
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        window.reset();
        CurrentUserId = -1;
        WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), MainLockTimeoutMs);
        StockFixture::TearDown();
    }

    // Opens the receipt through the opener: a new one (Id 0) with the
    // opening parameters, or an existing one.
    TDokumentPZForm* open(int Id, const QVariantList& Params = {})
    {
        return kel::warehousetest::openThroughOpener<TDokumentPZForm>(dwtPZ, Id, Params);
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

    std::unique_ptr<TScopedDocumentWindow> window;
    int w = 0;
    int supplier = 0;
    int lastWzLine = 0;
};

}  // namespace kel::receipttest

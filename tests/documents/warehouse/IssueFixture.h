#pragma once

// The goods issue window's tests: the stock fixture's committed documents,
// the window opened through the document opener on its own transaction,
// and lines written straight into that transaction.
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/documents/stock/StockFixture.h"
#include "tests/documents/warehouse/OpenedWindow.h"

#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/warehouse/DokumentWZ.h"
#include "platform/db/Query.h"

#include <QApplication>

#include <iostream>
#include <memory>

namespace kel::issuetest {

// Runs Body on the first shown window of type T; Body must end it.
using kel::pickertest::whenShown;

class IssueFixture : public kel::stocktest::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        CurrentUserId = -1;
        WarehouseRightsActive = false;
        AuditLogActive = true;
        WriteSettingBool(QStringLiteral("DOCZZ"), false);
        WriteSettingBool(QStringLiteral("FIRMARW"), false);
        window = std::make_unique<TScopedDocumentWindow>(
            dwtWZ, [](const TDocumentWindowInputs& In) { return new TDokumentWZForm(In); });
        w = Warehouse();
        customer = md->customer();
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
        StockFixture::TearDown();
    }

    // Opens the issue through the opener: a new one (Id 0) with the
    // opening parameters, or an existing one.
    TDokumentWZForm* open(int Id, const QVariantList& Params = {})
    {
        return kel::warehousetest::openThroughOpener<TDokumentWZForm>(dwtWZ, Id, Params);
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

    std::unique_ptr<TScopedDocumentWindow> window;
    int w = 0;
    int customer = 0;
    int lastLine = 0;
};

}  // namespace kel::issuetest

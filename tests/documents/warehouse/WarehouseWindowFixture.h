#pragma once

// What the warehouse document windows' tests share: the stock fixture with
// no user, rights and the document question off, the window Form built for
// its window type during the test, opened through the document opener on its
// own transaction, and every document window closed after the test.
#include "tests/documents/stock/StockFixture.h"
#include "tests/documents/warehouse/OpenedWindow.h"

#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"

#include <QApplication>

#include <iostream>
#include <memory>

namespace kel::warehousetest {

template <class Form, int WindowType>
class WarehouseWindowFixture : public kel::stocktest::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        CurrentUserId = -1;
        WarehouseRightsActive = false;
        AuditLogActive = true;
        WriteSettingBool(QStringLiteral("DOCZZ"), false);
        window = std::make_unique<TScopedDocumentWindow>(
            WindowType, [](const TDocumentWindowInputs& In) { return new Form(In); });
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        CurrentUserId = -1;
        StockFixture::TearDown();
    }

    // Opens the document through the opener: a new one (Id 0) with the
    // opening parameters, or an existing one.
    Form* open(int Id, const QVariantList& Params = {})
    {
        return openThroughOpener<Form>(WindowType, Id, Params);
    }

    std::unique_ptr<TScopedDocumentWindow> window;
};

} // namespace kel::warehousetest

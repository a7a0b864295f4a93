#pragma once

// What the tests of the cash and bank windows share: the shipped
// templates, PDFs written to a folder of the test, the four windows
// registered with the opener, a customer, a second currency, and windows
// opened through the opener on a transaction of their own.

#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/cashbank/CashBankWindows.h"
#include "documents/cashbank/DokumentKasowy.h"
#include "tests/reports/output/ReportsFixture.h"

#include <QApplication>
#include <QTemporaryDir>

#include <iostream>

namespace kel::test {

class CashBankTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (IsSkipped())
            return;
        static bool registered = false;
        if (!registered) {
            registered = true;
            RegisterCashBankWindows();
        }
        kel::report::SetReportTemplatesFolder(QString());
        ASSERT_TRUE(out.isValid());
        kel::reports::SetFolderBrowser([this](QWidget*, const QString&) { return out.path(); });
        FloatingWindows = true;
        customer = md().customer({.name = QStringLiteral("Żabka Sp. z o.o."), .shortName = QStringLiteral("Żabka")});
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const auto& m : recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        closeWindows();
        CurrentUserId = -1;
        ReportsTest::TearDown();
    }

    static void closeWindows()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TBaseDokumentForm*>(w)) {
                f->CloseMode = 1;
                f->close();
            }
        processEvents(10);
    }

    // The window of a window type on a new transaction connection: a new
    // document (Id 0) or an existing one.
    TDokumentKasowyForm* open(int WindowType, int Id = 0, const QVariantList& Params = {},
                              kel::db::Connection* Connection = nullptr, bool IsNew = false)
    {
        const int n = OpenDocumentEx({.WindowType = WindowType,
                                      .Connection = Connection ? Connection : OpenTransactionConnection(nullptr, true),
                                      .DocumentId = Id,
                                      .NewDocument = IsNew || Id == 0,
                                      .Params = Params});
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (auto* e = MirtDocumentList().Item(i); e && e->Form && e->Form->WindowNumber == n)
                return qobject_cast<TDokumentKasowyForm*>(e->Form.data());
        return nullptr;
    }

    int desk(const QString& name, const QString& symbol, int currency = -1)
    {
        return value(QStringLiteral("INSERT INTO KASA (NAZWA, SYMBOL, X_WALUTA) VALUES (:N, :S, :W) RETURNING ID"),
                     {name, symbol, currency})
            .toInt();
    }
    int bank(const QString& name, int currency = -1)
    {
        return value(QStringLiteral("INSERT INTO BANK (NAZWA, SYMBOL, X_WALUTA) VALUES (:N, :N, :W) RETURNING ID"),
                     {name, currency})
            .toInt();
    }
    QString text(const QString& sql, const QVariantList& params = {})
    {
        return kel::test::text(main(), sql, params);
    }

    QTemporaryDir out;
    int customer = 0;
};

} // namespace kel::test

// The demo company that scripts/run creates, loaded into a company database
// of its own as kel_create_company --demo loads it: right after the first
// login the first invoice (to a customer paying by transfer) and the first
// receipt (to the retail customer) are issued from its goods and stock, and
// the transfer can be settled by a bank document.
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/Login.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/cashbank/CashBankDocuments.h"
#include "documents/sales/DokumentFS.h"
#include "documents/sales/SalesDocumentWindows.h"
#include "platform/db/ScriptProcessor.h"
#include "tests/support/DataModule.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "ui/MirtDialog.h"

#include <QApplication>
#include <QFile>
#include <QScreen>

#include <gtest/gtest.h>

#include <iostream>

using namespace kel;
using kel::test::recorder;
using kel::ui::ModalResult;

namespace {

class DemoCompany : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!test::haveCluster())
            return;
        test::dataModule();
        QFile f(QStringLiteral(KEL_DEMO_SQL));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        db::Connection& c = *DM->MirtConnection;
        c.exec(QStringLiteral("BEGIN"));
        db::ScriptProcessor p(&c);
        p.setScript(QString::fromUtf8(f.readAll()));
        p.execute();
        c.exec(QStringLiteral("COMMIT"));
    }
    void SetUp() override
    {
        ASSERT_TRUE(test::haveCluster()) << "no test cluster";
        RegisterSalesDocumentWindows();
        recorder().clear();
        CurrentUserId = -1;
        FloatingWindows = true;
        // As the login and the main window take them.
        db::Connection& c = *DM->MirtConnection;
        AktMag = test::value(c, QStringLiteral("SELECT ID FROM MAGAZYN WHERE B_AKTYWNY ORDER BY ID LIMIT 1")).toInt();
        saved = MirtValues;
        MirtValues.X_FIRMA = test::value(c, QStringLiteral("SELECT COALESCE(X_FIRMA, 0) FROM MIRT")).toInt();
        MirtValues.X_FORMAPLATNOSCI = test::value(c, QStringLiteral("SELECT COALESCE(X_FORMAPLATNOSCI, 0) FROM MIRT")).toInt();
        MirtValues.KONTOBANKOWE_DEFAULT = test::value(c, QStringLiteral("SELECT COALESCE(X_KONTOBANKOWE, 0) FROM MIRT")).toInt();
        MirtValues.X_WALUTA = -1;
        for (const char* name : {"WZDFS", "WYPZA", "ROKPG", "FSRGENERUJWZ"})
            WriteRememberedAnswer(QLatin1String(name), false);
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const auto& m : recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TBaseDokumentForm*>(widget)) {
                f->CloseMode = 1;
                f->close();
            }
        test::processEvents(10);
        MirtValues = saved;
        AktMag = 0;
    }
    TDokumentFSForm* open(int WindowType)
    {
        const int n = OpenDocumentEx(&MirtDocumentList(), nullptr, WindowType, OpenTransactionConnection(nullptr, true),
                                     0, true, {}, {}, std::nullopt, false, false, QString(), true);
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == n)
                return qobject_cast<TDokumentFSForm*>(MirtDocumentList().Item(i)->Form.data());
        return nullptr;
    }
    // One line of a demo goods item, at its own price and rate, from the
    // current warehouse.
    static void addLine(TDokumentFSForm* f, const QString& symbol, int quantity)
    {
        f->RunLineOperation([&] {
            test::exec(*f->Connection(),
                       QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_JEDNOSTKAMIARY, ILOSC, CENANETTO, X_VAT, X_MAGAZYN) "
                                      "SELECT :F, (SELECT COALESCE(MAX(P.LP), 0) + 1 FROM FS_X_POZYCJA P WHERE P.X_FS = :F), "
                                      "ID, X_JEDNOSTKAMIARY, :I, CENA, X_VAT, :M FROM TOWAR WHERE SYMBOL = :S"),
                       {f->DocumentId, quantity, AktMag, symbol});
        });
    }
    static QStringList texts()
    {
        QStringList out;
        for (const auto& m : recorder().messages())
            out << m.text();
        return out;
    }
    QVariant committed(const QString& sql, const QVariantList& params = {})
    {
        auto other = test::openCompany();
        return test::value(*other, sql, params);
    }
    TMirtValues saved;
};

} // namespace

TEST_F(DemoCompany, TheFirstInvoiceByTransferIsIssuedAndCanBeSettledByTheBank)
{
    db::Connection& c = *DM->MirtConnection;
    const int customer = test::value(c, QStringLiteral("SELECT ID FROM FIRMA WHERE SYMBOL = 'ZIELONY'")).toInt();
    ASSERT_GT(customer, 0);
    ASSERT_GT(AktMag, 0) << "a warehouse to sell from";
    TDokumentFSForm* f = open(dwtFS);
    ASSERT_NE(f, nullptr);
    f->SetCustomer(customer);
    addLine(f, QStringLiteral("KAWA-250"), 2);
    addLine(f, QStringLiteral("KANAPKI"), 1);
    test::processEvents(20);
    // The invoice window opens whole on the screen (a 1280x800 one in this test).
    const QRect area = f->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(f->frameGeometry()))
        << f->frameGeometry().width() << "x" << f->frameGeometry().height() << " on " << area.width() << "x" << area.height();
    test::grabToPng(f, QStringLiteral("DemoCompany_FirstInvoice_%1x%2").arg(area.width()).arg(area.height()));
    recorder().answer(ModalResult::Yes);  // the goods issue
    recorder().answer(ModalResult::No);   // no print
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << texts().join(QLatin1Char('|')).toStdString();
    const int fs = f->DocumentId;
    EXPECT_FALSE(committed(QStringLiteral("SELECT NR FROM FS WHERE ID = :F"), {fs}).toString().isEmpty());
    // Two rates on one invoice: 23 % and 8 %.
    EXPECT_EQ(committed(QStringLiteral("SELECT string_agg(TRIM_SCALE(V.VAT)::text, ',' ORDER BY V.VAT DESC) "
                                       "FROM FS_X_POZYCJA P JOIN VAT V ON V.ID = P.X_VAT WHERE P.X_FS = :F"),
                        {fs})
                  .toString(),
              QStringLiteral("23,8"));
    // Paid by transfer in 14 days: an open receivable, the goods issued.
    EXPECT_EQ(committed(QStringLiteral("SELECT count(*) FROM NALEZNOSC WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 3 "
                                       "AND KWOTA > 0 AND CAST(TERMINPLATNOSCI AS date) = CURRENT_DATE + 14"),
                        {fs})
                  .toInt(),
              1);
    EXPECT_EQ(committed(QStringLiteral("SELECT TRIM_SCALE(S.ILOSC)::text FROM TOWAR_X_MAGAZYN S JOIN TOWAR T "
                                       "ON T.ID = S.X_TOWAR WHERE T.SYMBOL = 'KAWA-250' AND S.X_MAGAZYN = :M"),
                        {AktMag})
                  .toString(),
              QStringLiteral("98"));
    // A bank document in złoty has its bank.
    const cashbank::TCashBankKind* bp = cashbank::FindCashBankKind(1);
    ASSERT_NE(bp, nullptr);
    EXPECT_GT(cashbank::FirstRegisterOfCurrency(c, *bp, -1), 0);
}

TEST_F(DemoCompany, TheFirstReceiptGoesToTheRetailCustomerInCash)
{
    TDokumentFSForm* f = open(dwtParagon);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CustomerId, MirtValues.X_FIRMA);
    addLine(f, QStringLiteral("HERB-100"), 1);
    f->SetModified(true);  // as the goods picker leaves it
    recorder().clear();
    recorder().answer(ModalResult::Yes);  // the goods issue
    recorder().answer(ModalResult::Yes);  // settled in cash
    recorder().answer(ModalResult::No);   // no receipt print
    recorder().answer(ModalResult::No);   // no cash slip print
    recorder().answer(ModalResult::No);   // no invoice for the receipt
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts().contains(QStringLiteral("Nie wybrano kontrahenta")));
    EXPECT_EQ(committed(QStringLiteral("SELECT F.NAZWA FROM FS S JOIN FIRMA F ON F.ID = S.X_FIRMA WHERE S.ID = :F"),
                        {f->DocumentId})
                  .toString(),
              QStringLiteral("Klient detaliczny"));
}

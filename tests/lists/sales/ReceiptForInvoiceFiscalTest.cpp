// A receipt issued for an invoice from the invoice list, end to end: the
// list's checks reach the installed driver (libKelDF.so), the receipt
// window opens on the list's transaction and prints on a Posnet Thermal
// printer simulator at the far end of a pseudo-terminal, and the invoice
// then carries its receipt, registered under the printer's number.
#include "tests/documents/sales/FiscalFixture.h"

#include "lists/sales/ListFaktury.h"
#include "lists/sales/ListParagony.h"
#include "lists/sales/SalesInvoiceActions.h"

#include "core/MirtSettings.h"
#include "fiscal/link/KelDFDriver.h"
#include "platform/db/QueryModel.h"
#include "ui/OkresPanel.h"
#include "tests/support/fiscaldriver/ThermalRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>

using namespace kel::salestest;
using kel::test::exec;
using kel::test::recorder;
using kel::ui::ModalResult;

namespace {


class ReceiptForInvoiceOnThePrinter : public FiscalFixture {
protected:
    void SetUp() override
    {
        FiscalFixture::SetUp();
        ASSERT_TRUE(port.Ready());
        exec(*c, QStringLiteral("UPDATE DF SET COM = :C"), {port.Com});
        WriteSettingString(QStringLiteral("COM_DEVICE_FOLDER"), port.Folder());
        SetFiscalPrinterDriver(&InstallKelDFDriver());
    }
    void TearDown() override
    {
        WriteSettingString(QStringLiteral("COM_DEVICE_FOLDER"), QStringLiteral("/dev"));
        FiscalFixture::TearDown();
    }

    // A committed VAT invoice paid in cash with two lines (gross prices).
    int invoice()
    {
        kel::test::MasterData::Invoice inv;
        inv.customer = customer;
        inv.number = unique(QStringLiteral("FP/1"));
        const int fs = md->invoice(inv);
        exec(*c, QStringLiteral("UPDATE FS SET X_FORMAPLATNOSCI = :F, TERMINPLATNOSCI = DATA, B_BRUTTO = TRUE "
                                "WHERE ID = :ID"),
             {cash, fs});
        for (const auto& [price, vat] : {qMakePair(QStringLiteral("12.30"), vat23), qMakePair(QStringLiteral("10.80"), vat8)}) {
            kel::test::MasterData::InvoiceLine l;
            l.goods = goods;
            l.grossPrice = price;
            l.vat = vat;
            l.warehouse = w;
            md->invoiceLine(fs, l);
        }
        return fs;
    }

    kel::test::ThermalRig port{57};
};

} // namespace

TEST_F(ReceiptForInvoiceOnThePrinter, TheInvoicesReceiptPrintsAndIsRegistered)
{
    AuditLogActive = true;
    const int fs = invoice();
    const QString nr = kel::test::value(*c, QStringLiteral("SELECT NR FROM FS WHERE ID = :F"), {fs}).toString();
    const QString numer =
        kel::test::value(*c, QStringLiteral("SELECT CAST(KEL_DOC_NR(3, 0, NR) AS varchar) FROM FS WHERE ID = :F"), {fs})
            .toString();
    recorder().clear();
    // The list's question; the receipt window saves the document first
    // (its line at 8 % against goods at 23 % goes on, no goods issue and no
    // cash receipt), then asks for the amount.
    script({ModalResult::Yes, ModalResult::Yes, ModalResult::No, ModalResult::No, ModalResult::Yes});

    EXPECT_TRUE(IssueReceiptForInvoice(nullptr, fs, {}));
    kel::test::processEvents(50);

    ASSERT_GE(texts().size(), 2) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts()[0], QStringLiteral("Czy chcesz wystawić paragon do faktury %1?").arg(numer));
    EXPECT_TRUE(texts().contains(QStringLiteral("Czy chcesz wydrukować paragon fiskalny\r\nna kwotę: 23,10 zł")))
        << texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(port.Printer->Receipts().size(), 1);
    const auto printed = port.Printer->Receipts().first();
    EXPECT_EQ(printed.Number, 58);
    ASSERT_EQ(printed.Lines.size(), 2);
    EXPECT_TRUE(printed.Closing.endsWith("23.10/23.10/")) << printed.Closing.toStdString();
    EXPECT_TRUE(port.Printer->Faults().isEmpty());

    // Another workstation sees the invoice with its registered receipt; the
    // invoice keeps its own number.
    EXPECT_EQ(kel::test::value(*other,
                               QStringLiteral("SELECT B_FS || '|' || B_PF || '|' || ZAREJ || '|' || NRPAR || '|' || NR "
                                              "FROM FS WHERE ID = :F"),
                               {fs})
                  .toString(),
              QStringLiteral("true|true|true|58|") + nr);
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :O"),
                               {QStringLiteral("Fiskalizacja dokumentu \"%1\"").arg(numer)})
                  .toInt(),
              1);
}

TEST_F(ReceiptForInvoiceOnThePrinter, TheReceiptListPrintsAReceiptOnThePrinter)
{
    const int fs = receipt({{QStringLiteral("12.30"), vat23}});
    kel::test::exec(*c, QStringLiteral("UPDATE FS SET DATA = date_trunc('day', LOCALTIMESTAMP) + interval '10 hours' "
                                       "WHERE ID = :F"),
                    {fs});
    TListParagonyFloatForm list(nullptr, lmBrowse, 0, nullptr);
    list.show();
    kel::test::processEvents();
    list.OkresPanel->SetCOkresChecked(true);
    list.OkresPanel->SetCDataOdValue(QDate::currentDate());
    list.OkresPanel->SetCDataDoValue(QDate::currentDate());
    list.OkresPanel->Apply();
    emit list.OkresPanel->OnChange();
    const int at = list.QList->findRow(QStringLiteral("id"), fs);
    ASSERT_GE(at, 0);
    list.GridListaViewTable->setCurrentIndex(list.QList->index(at, 0));
    recorder().clear();
    script({ModalResult::Yes});
    list.actDrukujDokument->trigger();
    kel::test::processEvents(50);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Czy chcesz wydrukować paragon fiskalny\r\nna kwotę: 12,30 zł")});
    ASSERT_EQ(port.Printer->Receipts().size(), 1);
    EXPECT_EQ(port.Printer->Receipts().first().Number, 58);
    EXPECT_EQ(row(fs), QStringLiteral("true|58|58|BCD1234567|false|"));
}

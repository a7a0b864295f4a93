// The purchase invoice list over committed invoices of one year of its
// own: the goods-to-receive flag, the warehouse filter, the goods receipt
// made from an invoice at the rate the user confirms, the web import
// library, and a look at the window.
#include "tests/lists/purchases/PurchaseListFixture.h"

#include "lists/purchases/ListFakturyZakupu.h"
#include "lists/purchases/WebImport.h"
#include "tests/support/RecordingOpener.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace kel::test;

namespace {

class ListFakturyZakupu : public PurchaseListFixture {
protected:
    int warehouse(const QString& Name) { return md->warehouse(Name + QString::number(++serial)); }
};

} // namespace

TEST_F(ListFakturyZakupu, AnInvoiceOfServicesOnlyIsNeverToBeReceived)
{
    const int services = invoice(QStringLiteral("USŁ/1"), service());
    const int goods = invoice(QStringLiteral("TOW/1"));
    auto list = show<TListFakturyZakupuFloatForm>();
    ASSERT_TRUE(select(*list, services));
    EXPECT_FALSE(list->CurrentValue(QStringLiteral("b_pz")).toBool());
    EXPECT_FALSE(list->actPrzyjmijTowar->isEnabled());
    int asked = 0;
    list->AskReceiptWarehouse = [&](QWidget*, kel::Decimal&, bool) { return ++asked, -1; };
    list->ReceiveGoods();
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(select(*list, goods));
    EXPECT_TRUE(list->CurrentValue(QStringLiteral("b_pz")).toBool());
    EXPECT_TRUE(list->actPrzyjmijTowar->isEnabled());
}

TEST_F(ListFakturyZakupu, AChosenWarehouseHidesInvoicesReceivedElsewhereOnly)
{
    const int here = warehouse(QStringLiteral("Tutaj "));
    const int there = warehouse(QStringLiteral("Tam "));
    const int receivedHere = invoice(QStringLiteral("A/1"));
    receipt(receivedHere, here);
    const int receivedThere = invoice(QStringLiteral("B/1"));
    receipt(receivedThere, there);
    // Received into both: listed under each.
    const int receivedBoth = invoice(QStringLiteral("C/1"));
    receipt(receivedBoth, there);
    receipt(receivedBoth, here);
    const int notReceived = invoice(QStringLiteral("D/1"));

    auto list = show<TListFakturyZakupuFloatForm>();
    EXPECT_EQ(ids(*list).size(), 4);
    list->cbMagazyn->setCurrentIndex(list->cbMagazyn->findData(here));
    const QList<int> shown = ids(*list);
    EXPECT_TRUE(shown.contains(receivedHere));
    EXPECT_FALSE(shown.contains(receivedThere));
    EXPECT_TRUE(shown.contains(receivedBoth));
    EXPECT_TRUE(shown.contains(notReceived));
    EXPECT_EQ(shown.count(receivedBoth), 1);

    // "Wszystkie magazyny" takes every warehouse and locks the choice.
    list->actWszystkieMagazyny->setChecked(true);
    EXPECT_FALSE(list->cbMagazyn->isEnabled());
    EXPECT_EQ(ids(*list).size(), 4);
}

TEST_F(ListFakturyZakupu, TheReceiptOfAForeignInvoiceTakesTheRateTheUserConfirmed)
{
    const int euro = md->currency(QStringLiteral("Euro"), QStringLiteral("EUR"));
    const int store = warehouse(QStringLiteral("Przyjęcia "));
    const int fz = invoice(QStringLiteral("EUR/1"), 0, QStringLiteral("X_WALUTA = %1, KURSWALUTY = 4.2000").arg(euro));
    RecordingOpener opener;
    auto list = show<TListFakturyZakupuFloatForm>();
    ASSERT_TRUE(select(*list, fz));
    bool rateShown = false;
    QString offered;
    int receiptId = 0;
    list->AskReceiptWarehouse = [&](QWidget*, kel::Decimal& Rate, bool ShowRate) {
        rateShown = ShowRate;
        offered = Rate.toString();
        Rate = *kel::Decimal::parse(u"4.5000");
        return store;
    };
    list->ReceiveGoods();
    EXPECT_TRUE(rateShown);
    EXPECT_TRUE(offered.startsWith(QStringLiteral("4.2"))) << offered.toStdString();
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 10);
    EXPECT_TRUE(opener.requests[0].Modal);
    EXPECT_TRUE(opener.requests[0].InTransaction);
    receiptId = opener.requests[0].DocumentId;
    EXPECT_GT(receiptId, 0);
    // The opener rolled the receipt's transaction back: nothing was kept.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :F"), {fz}).toInt(), 0);
}

TEST_F(ListFakturyZakupu, TheReceiptLinePriceFollowsTheConfirmedRate)
{
    // The same receipt made on a connection the test keeps, to read it.
    const int euro = md->currency(QStringLiteral("Euro"), QStringLiteral("EUR"));
    const int store = warehouse(QStringLiteral("Kurs "));
    const int fz = invoice(QStringLiteral("EUR/2"), 0, QStringLiteral("X_WALUTA = %1, KURSWALUTY = 4.2000").arg(euro));
    struct Inspect : RecordingOpener {
        int OpenDocument(const TOpenDocumentRequest& R) override
        {
            if (R.Connection)
                price = value(*R.Connection, QStringLiteral("SELECT MIN(CENANETTO) FROM PZ_X_TOWAR WHERE X_PZ = :P"),
                              {R.DocumentId})
                            .toString();
            return RecordingOpener::OpenDocument(R);
        }
        QString price;
    } opener;
    auto list = show<TListFakturyZakupuFloatForm>();
    ASSERT_TRUE(select(*list, fz));
    list->AskReceiptWarehouse = [&](QWidget*, kel::Decimal& Rate, bool) {
        Rate = *kel::Decimal::parse(u"4.5000");
        return store;
    };
    list->ReceiveGoods();
    ASSERT_EQ(opener.requests.size(), 1u);
    // 50.00 net at 4.5 is 225.00 a unit (at the invoice's 4.2 it would be 210.00).
    EXPECT_EQ(kel::Decimal::parse(opener.price), kel::Decimal::parse(u"225.00")) << opener.price.toStdString();
}

TEST_F(ListFakturyZakupu, TheWebImportWorksOnAConnectionOfItsOwnAndLeavesNothingOpen)
{
    ASSERT_TRUE(RunWebImport(QStringLiteral(KEL_WEBIMPORT_STANDIN), nullptr));
    EXPECT_EQ(recorder().count(), 0u);
    // What the library committed is there; what it left open is not.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM FZ WHERE NRORG = 'WEB-1'")).toInt(), 1);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM FZ WHERE NRORG = 'WEB-2'")).toInt(), 0);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                       "AND state LIKE 'idle in transaction%'"))
                  .toInt(),
              0);
    auto list = show<TListFakturyZakupuFloatForm>();
    EXPECT_GE(list->QList->findRow(QStringLiteral("nrorg"), QStringLiteral("WEB-1")), 0);
}

TEST_F(ListFakturyZakupu, AnImportLibraryWithoutShowFormIsNamedInTheErrorBox)
{
    EXPECT_FALSE(RunWebImport(QStringLiteral(KEL_WEBIMPORT_NOEXPORT), nullptr));
    ASSERT_EQ(recorder().count(kel::ui::DialogKind::Error), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Bład - nie mogę znaleźć procedury ShowForm w bibliotece libImportInvoiceFromWeb.so!"));
    EXPECT_EQ(recorder().last().request.caption, QStringLiteral("Kel"));
}

TEST_F(ListFakturyZakupu, TheImportMenuShowsOnlyWithTheLibraryInstalled)
{
    const QString path = TListFakturyZakupuFloatForm::WebImportLibraryPath();
    QFile::remove(path);
    {
        auto list = show<TListFakturyZakupuFloatForm>();
        EXPECT_FALSE(list->actImport->isVisible());
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(KEL_WEBIMPORT_NOEXPORT), path));
    {
        auto list = show<TListFakturyZakupuFloatForm>();
        EXPECT_TRUE(list->actImport->isVisible());
    }
    QFile::remove(path);
}

TEST_F(ListFakturyZakupu, Look)
{
    const int store = warehouse(QStringLiteral("Główny "));
    const int fz = invoice(QStringLiteral("FV/2043/05/ŻÓŁĆ"));
    receipt(fz, store);
    invoice(QStringLiteral("FV/2043/05/2"));
    exec(*c, QStringLiteral("INSERT INTO ZALACZNIK (NAZWA, X_FZ) VALUES ('skan.pdf', :F)"), {fz});
    auto list = show<TListFakturyZakupuFloatForm>();
    list->resize(1200, 500);
    processEvents();
    ASSERT_FALSE(grabToPng(list.get(), QStringLiteral("ListFakturyZakupu")).isEmpty());
}

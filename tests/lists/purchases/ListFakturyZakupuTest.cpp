// The purchase invoice list over committed invoices of one year of its
// own: the goods-to-receive flag, the warehouse filter, the goods receipt
// made from an invoice at the rate the user confirms, the web import
// library, and a look at the window.
#include "tests/lists/purchases/PurchaseListFixture.h"

#include "lists/purchases/ListFakturyZakupu.h"
#include "lists/purchases/WebImport.h"
#include "documents/base/MirtDocuments.h"
#include "documents/purchases/DokumentFZW.h"

#include <QApplication>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace kel::test;

namespace {

// Adds only a warehouse helper to the shared fixture, which supplies the invoices, receipts, list
// window and row selection used below.
class ListFakturyZakupu : public PurchaseListFixture {
protected:
    // The fixture's running number ends each name, so two warehouses made with the same text still
    // differ; this is why callers pass a text ending in a space.
    int warehouse(const QString& Name) { return md->warehouse(Name + QString::number(++serial)); }
};

} // namespace

// The two invoices differ only in what their line buys, so the flag and the button can only differ
// because of the service.
TEST_F(ListFakturyZakupu, AnInvoiceOfServicesOnlyIsNeverToBeReceived)
{
    const int services = invoice(QStringLiteral("USŁ/1"), service());
    const int goods = invoice(QStringLiteral("TOW/1"));
    auto list = show<TListFakturyZakupuFloatForm>();
    ASSERT_TRUE(select(*list, services));
    EXPECT_FALSE(list->CurrentValue(QStringLiteral("b_pz")).toBool());
    EXPECT_FALSE(list->actPrzyjmijTowar->isEnabled());
    int asked = 0;
    // The comma expression counts the call and then answers -1. Only the count matters, because
    // the test is about whether the question is asked.
    list->AskReceiptWarehouse = [&](QWidget*, kel::Decimal&, bool) { return ++asked, -1; };
    // Called directly, past the disabled button, so the method itself has to stop before it asks
    // for a warehouse.
    list->ReceiveGoods();
    EXPECT_EQ(asked, 0);
    // The goods invoice is the counterpart: without it a flag that was false for every row would
    // pass.
    ASSERT_TRUE(select(*list, goods));
    EXPECT_TRUE(list->CurrentValue(QStringLiteral("b_pz")).toBool());
    EXPECT_TRUE(list->actPrzyjmijTowar->isEnabled());
}

// Four invoices cover the cases: received here, received there, received in both places and not
// received at all.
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
    // The other warehouse's receipt is made first, so a filter that judged an invoice by its first
    // receipt alone would lose this one.
    receipt(receivedBoth, there);
    receipt(receivedBoth, here);
    const int notReceived = invoice(QStringLiteral("D/1"));

    auto list = show<TListFakturyZakupuFloatForm>();
    // The fourth invoice has no receipt and the third has two, so four rows also mean that the
    // second receipt adds no extra row.
    EXPECT_EQ(ids(*list).size(), 4);
    // The combo keeps the warehouse id as item data, so the entry is found by id and not by its
    // position or text.
    list->cbMagazyn->setCurrentIndex(list->cbMagazyn->findData(here));
    const QList<int> shown = ids(*list);
    EXPECT_TRUE(shown.contains(receivedHere));
    EXPECT_FALSE(shown.contains(receivedThere));
    EXPECT_TRUE(shown.contains(receivedBoth));
    // An invoice nobody has received yet belongs to no warehouse, so the filter must leave it in
    // view wherever the user works.
    EXPECT_TRUE(shown.contains(notReceived));
    // The filter must not multiply rows either: the invoice with two receipts appears once under
    // the chosen warehouse.
    EXPECT_EQ(shown.count(receivedBoth), 1);

    // "Wszystkie magazyny" takes every warehouse and locks the choice.
    list->actWszystkieMagazyny->setChecked(true);
    EXPECT_FALSE(list->cbMagazyn->isEnabled());
    EXPECT_EQ(ids(*list).size(), 4);
}

// The invoice carries the rate 4.2000 and the user answers 4.5000. The receipt must be priced with
// the answer, and it must exist only inside the transaction handed to its window.
TEST_F(ListFakturyZakupu, TheReceiptOfAForeignInvoiceTakesTheRateTheUserConfirmed)
{
    const int euro = md->currency(QStringLiteral("Euro"), QStringLiteral("EUR"));
    const int store = warehouse(QStringLiteral("Przyjęcia "));
    // The last argument sets header columns of the invoice, here its currency and its rate.
    const int fz = invoice(QStringLiteral("EUR/1"), 0, QStringLiteral("X_WALUTA = %1, KURSWALUTY = 4.2000").arg(euro));
    // The receipt window as it would open: what its transaction holds.
    struct Seen {
        bool modal = false;
        bool inTransaction = false;
        int receipts = 0;
        QString price;
        QString audit;
    };
    // Filled by the window stub below; the checks at the end read it after the call has returned
    // and the transaction is gone.
    QList<Seen> seen;
    // Takes the place of window type 10 while it is in scope. It reads through the connection it
    // is handed, because PostgreSQL shows uncommitted rows only to the session that wrote them.
    TScopedDocumentWindow stub(10, [&](const TDocumentWindowInputs& In) {
        Seen s;
        s.modal = In.Modal;
        s.inTransaction = In.Connection && In.Connection->inTransaction();
        s.receipts = value(*In.Connection, QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :F"), {fz}).toInt();
        // MIN reduces the receipt's lines to one value, so the query returns a single row however
        // many lines there are.
        s.price = value(*In.Connection, QStringLiteral("SELECT MIN(L.CENANETTO) FROM PZ_X_TOWAR L JOIN PZ_X_FZ X "
                                                       "ON X.X_PZ = L.X_PZ WHERE X.X_FZ = :F"),
                        {fz})
                      .toString();
        s.audit = value(*In.Connection, QStringLiteral("SELECT MAX(OPIS) FROM KELLOG WHERE X_PRAWA = 402")).toString();
        seen << s;
        // A null result tells the caller that no window took over the document, so the caller must
        // give up the transaction itself. The last check of the test depends on it.
        return nullptr;
    });
    auto list = show<TListFakturyZakupuFloatForm>();
    ASSERT_TRUE(select(*list, fz));
    bool rateShown = false;
    QString offered;
    // Rate works both ways: it arrives with the rate on offer and leaves with the one the user
    // confirmed. The return value is the id of the chosen warehouse.
    list->AskReceiptWarehouse = [&](QWidget*, kel::Decimal& Rate, bool ShowRate) {
        rateShown = ShowRate;
        offered = Rate.toString();
        Rate = *kel::Decimal::parse(u"4.5000");
        return store;
    };
    list->ReceiveGoods();
    EXPECT_TRUE(rateShown);
    // Only the beginning is compared, since the text may carry trailing zeros, as in 4.2000.
    EXPECT_TRUE(offered.startsWith(QStringLiteral("4.2"))) << offered.toStdString();
    // This has to stop the test on failure, because the checks below index the first entry.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].modal);
    EXPECT_TRUE(seen[0].inTransaction);
    EXPECT_EQ(seen[0].receipts, 1);
    // 50.00 net at 4.5 is 225.00 a unit (at the invoice's 4.2 it would be 210.00).
    EXPECT_EQ(kel::Decimal::parse(seen[0].price), kel::Decimal::parse(u"225.00")) << seen[0].price.toStdString();
    EXPECT_TRUE(seen[0].audit.startsWith(QStringLiteral("Przyjęcie towaru do \""))) << seen[0].audit.toStdString();
    // No window took the receipt: its transaction went, nothing was kept.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :F"), {fz}).toInt(), 0);
}

// The correction is written before its window opens, so the stub can count its header and lines
// inside the open transaction.
TEST_F(ListFakturyZakupu, TheCorrectionOfAnInvoiceOpensPreparedInItsWindowAndLeavesNothingUnsaved)
{
    const int fz = invoice(QStringLiteral("KOR/1"));
    // The correction window as it would open: what its transaction holds.
    struct Seen {
        bool modal = false, inTransaction = false;
        // What the window is told at opening: the id of the invoice, not that of the correction.
        QVariantList params;
        int ofInvoice = 0, lines = 0;
    };
    QList<Seen> seen;
    TScopedDocumentWindow stub(6, [&](const TDocumentWindowInputs& In) {
        Seen s;
        s.modal = In.Modal;
        s.params = In.Params;
        s.inTransaction = In.Connection && In.Connection->inTransaction();
        s.ofInvoice = value(*In.Connection, QStringLiteral("SELECT COUNT(*) FROM KFZ WHERE X_FZ = :F"), {fz}).toInt();
        // Lines know only their correction, so the join through KFZ is what ties them to the
        // invoice.
        s.lines = value(*In.Connection, QStringLiteral("SELECT COUNT(*) FROM KFZ_X_POZYCJA L JOIN KFZ K "
                                                       "ON K.ID = L.X_KFZ WHERE K.X_FZ = :F"),
                        {fz})
                      .toInt();
        seen << s;
        return nullptr;
    });
    auto list = show<TListFakturyZakupuFloatForm>();
    ASSERT_TRUE(select(*list, fz));
    // The program's opener, which opens the registered windows.
    InstallDocumentOpener();
    list->Correction();
    // If no window opened, the failure prints the last message box, which is likely to hold the
    // reason. The count is checked first because there may have been no box.
    ASSERT_EQ(seen.size(), 1) << (recorder().count() ? recorder().last().text().toStdString() : std::string());
    EXPECT_TRUE(seen[0].modal);
    EXPECT_TRUE(seen[0].inTransaction);
    EXPECT_EQ(seen[0].params, QVariantList{fz});
    EXPECT_EQ(seen[0].ofInvoice, 1);
    EXPECT_EQ(seen[0].lines, 1);
    // No window took the correction: nothing of it was kept.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM KFZ WHERE X_FZ = :F"), {fz}).toInt(), 0);
}

// "Wystaw/otwórz fakturę wewnętrzną" on the list (whose connection holds
// no transaction) opens the internal invoice filled from the invoice, its
// goods under their names, as the invoice window's button does.
TEST_F(ListFakturyZakupu, TheInternalInvoiceOpensFromTheListFilledWithTheGoodsNames)
{
    // A name of its own makes the expected line text at the end exact.
    MasterData::Goods g;
    g.name = QStringLiteral("Wkręt ocynkowany 4x40");
    const int fz = invoice(QStringLiteral("WEW/1"), md->goods(g));
    InstallDocumentOpener();
    RegisterFZWAndNKWindows();
    // The parameters dialog is a replaceable function shared by the whole program, so the current
    // one is kept to be put back.
    const TFZWParametersDialog before = FZWParametersDialog();
    // Answers as a user who confirms: rate 1, the 23% VAT entry, and true for OK. The other
    // arguments are left as they came.
    FZWParametersDialog() = [this](QWidget*, kel::Decimal& Rate, int& Vat, int&, const QDateTime&) {
        Rate = kel::Decimal(1);
        Vat = md->vat23();
        return true;
    };
    auto list = show<TListFakturyZakupuFloatForm>();
    ASSERT_TRUE(select(*list, fz));
    ASSERT_TRUE(list->actFakturaWewnetrzna->isEnabled());
    list->actFakturaWewnetrzna->trigger();
    // Put back before the checks that follow, so that a failure among them cannot leave this
    // test's function behind.
    FZWParametersDialog() = before;
    // The invoice must open without any message box on the way.
    EXPECT_EQ(texts(), QStringList{});
    TDokumentFZWForm* w = nullptr;
    // The action returns nothing, so the window is looked for among the application's top-level
    // widgets. Hidden ones are passed over, as they may be left from earlier.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TDokumentFZWForm*>(widget); f && f->isVisible())
            w = f;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->InvoiceId(), fz);
    EXPECT_TRUE(w->IsNew);
    // Read on the window's own connection, since the invoice is not committed. TRIM_SCALE turns a
    // quantity such as 2.0000 into 2, and string_agg would reveal an unexpected second line after
    // a bar.
    EXPECT_EQ(value(*w->Connection(), QStringLiteral("SELECT string_agg(TOWAR || ' ' || TRIM_SCALE(ILOSC), '|') "
                                                     "FROM FZW_X_POZYCJA WHERE X_FZW = :W"),
                    {w->DocumentId})
                  .toString(),
              QStringLiteral("Wkręt ocynkowany 4x40 2"));
    w->CloseMode = 1;
    w->close();
    // Lets work that closing leaves to the event loop finish before the rows are counted.
    processEvents(10);
    // Closed unsaved: nothing of it was kept.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM FZW WHERE X_FZ = :F"), {fz}).toInt(), 0);
}

// The library commits one invoice and leaves another in an open transaction, so the test can tell
// the two apart by NRORG after the import has returned.
TEST_F(ListFakturyZakupu, TheWebImportWorksOnAConnectionOfItsOwnAndLeavesNothingOpen)
{
    ASSERT_TRUE(RunWebImport(QStringLiteral(KEL_WEBIMPORT_STANDIN), nullptr));
    EXPECT_EQ(recorder().count(), 0u);
    // What the library committed is there; what it left open is not.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM FZ WHERE NRORG = 'WEB-1'")).toInt(), 1);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM FZ WHERE NRORG = 'WEB-2'")).toInt(), 0);
    // Asks the server about every session on this database. The pattern also matches the aborted
    // state, and the asking session is not counted because it is active while the query runs.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                       "AND state LIKE 'idle in transaction%'"))
                  .toInt(),
              0);
    auto list = show<TListFakturyZakupuFloatForm>();
    // findRow gives a negative number when nothing matches, so zero or more means the imported
    // invoice is in the list.
    EXPECT_GE(list->QList->findRow(QStringLiteral("nrorg"), QStringLiteral("WEB-1")), 0);
}

// The library file exists and loads but lacks the procedure, so the import must return false and
// show exactly one error.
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
    // A copy left by an interrupted run would make the first half fail. Removing a file that is
    // not there does no harm.
    QFile::remove(path);
    {
        auto list = show<TListFakturyZakupuFloatForm>();
        EXPECT_FALSE(list->actImport->isVisible());
    }
    // mkpath also succeeds when the folder already exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy refuses to overwrite, which is another reason for the removal above. The library
    // without the export will do, as only its presence is tested.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KEL_WEBIMPORT_NOEXPORT), path));
    {
        // A new window is opened after the copy, so the result does not depend on the first one
        // noticing the file.
        auto list = show<TListFakturyZakupuFloatForm>();
        EXPECT_TRUE(list->actImport->isVisible());
    }
    // Removed again, so that later tests do not find an installed library.
    QFile::remove(path);
}

// Saves a picture for a person to look at; the test itself only requires that the picture is not
// empty.
TEST_F(ListFakturyZakupu, Look)
{
    const int store = warehouse(QStringLiteral("Główny "));
    // The number holds Polish letters so that the picture shows how they are drawn. This invoice
    // is received and has an attachment, the next has neither, so both kinds of row are visible.
    const int fz = invoice(QStringLiteral("FV/2043/05/ŻÓŁĆ"));
    receipt(fz, store);
    invoice(QStringLiteral("FV/2043/05/2"));
    exec(*c, QStringLiteral("INSERT INTO ZALACZNIK (NAZWA, X_FZ) VALUES ('skan.pdf', :F)"), {fz});
    auto list = show<TListFakturyZakupuFloatForm>();
    list->resize(1200, 500);
    processEvents();
    ASSERT_FALSE(grabToPng(list.get(), QStringLiteral("ListFakturyZakupu")).isEmpty());
}

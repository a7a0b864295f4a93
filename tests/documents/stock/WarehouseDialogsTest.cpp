// The warehouse choice dialogs: a receipt's warehouse, a warehouse that
// holds a goods item, and the issuing warehouse of every line of a sales
// invoice or purchase correction, on the document's transaction.
#include "tests/documents/stock/StockFixture.h"

#include "documents/stock/EditMagazynDlaPozycji.h"
#include "documents/stock/SelectMagazyn.h"
#include "documents/stock/StockWindows.h"

#include "core/MirtTransactions.h"
#include "masterdata/common/AmountEdit.h"
#include "platform/db/QueryModel.h"
#include "tests/support/Offscreen.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <memory>

using namespace kel::stocktest;
using kel::Decimal;
using kel::test::exec;
using kel::test::recorder;
using kel::test::value;
using kel::ui::ModalResult;

namespace {

// AktMag, the current warehouse, is a global that the tests change, so its value is kept for the
// length of each test.
class WarehouseDialogs : public StockFixture {
protected:
    void TearDown() override
    {
        AktMag = savedAktMag;
        StockFixture::TearDown();
    }
    // Initialised when the fixture object is built, which is before SetUp and the test body, so it
    // holds the value from before the test.
    int savedAktMag = AktMag;
};

QStringList names(TSelectMagazynForm& f)
{
    // The list has to be opened before its rows can be read. Names come back in the list's own
    // order, so comparing whole lists checks the sorting too.
    f.OpenList();
    QStringList out;
    for (int r = 0; r < f.QList->rowCount(); ++r)
        out << f.QList->value(r, QStringLiteral("NAZWA")).toString();
    return out;
}

} // namespace

// Runs the dialog twice: accepted with the rate shown, then cancelled with the rate hidden.
// Warehouses of other tests may be in the table, so the offer is checked by membership and not by
// its size.
TEST_F(WarehouseDialogs, ReceiptWarehouseOffersActiveOnesWithTheCurrentPreselected)
{
    const int first = Warehouse(QStringLiteral("Alfa"));
    const int current = Warehouse(QStringLiteral("Beta"));
    const int inactive = Warehouse(QStringLiteral("Gamma"), false);
    AktMag = current;
    QList<int> offered;
    int preselected = 0;
    // Registered before the call that opens the dialog, because that call does not return until
    // the dialog is closed.
    whenModal([&] {
        auto* f = qobject_cast<TMirtDialogMagazynForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        for (int i = 0; i < f->cbMagazyn->count(); ++i)
            offered << f->cbMagazyn->itemData(i).toInt();
        // Has to be read before the selection is changed below.
        preselected = f->WarehouseId();
        EXPECT_TRUE(f->edtKurs->isVisible());
        // The caller passes an empty caption, and this is the text that stands in for it.
        EXPECT_EQ(f->lblKomunikat->text(), QStringLiteral("Przyjmij towar na magazyn:"));
        kel::test::grabToPng(f, QStringLiteral("MirtDialogMagazyn"));
        // Picks a warehouse other than the preselected one, so the result shows that the choice
        // was used and not the default.
        f->cbMagazyn->setCurrentIndex(f->cbMagazyn->findData(first));
        f->edtKurs->setValue(*Decimal::parse(QStringLiteral("4.2512")));
        f->btnOK->click();
    });
    Decimal rate(1);
    // The rate goes in as 1 and comes back through the same variable as 4.2512.
    EXPECT_EQ(SelectReceiptWarehouse(nullptr, QString(), rate, true), first);
    EXPECT_EQ(rate, *Decimal::parse(QStringLiteral("4.2512")));
    EXPECT_TRUE(offered.contains(first));
    EXPECT_TRUE(offered.contains(current));
    EXPECT_FALSE(offered.contains(inactive));
    EXPECT_EQ(preselected, current);

    whenModal([] {
        auto* f = qobject_cast<TMirtDialogMagazynForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->edtKurs->isVisible());
        EXPECT_EQ(f->lblKomunikat->text(), QStringLiteral("Wydaj towar z magazynu:"));
        // Typed into the hidden field and then cancelled: the caller's 4.2512 must survive both.
        f->edtKurs->setValue(Decimal(9));
        f->btnCancel->click();
    });
    // Cancelling gives -1 here, whereas SelectStockWarehouse gives 0.
    EXPECT_EQ(SelectReceiptWarehouse(nullptr, QStringLiteral("Wydaj towar z magazynu:"), rate, false), -1);
    EXPECT_EQ(rate, *Decimal::parse(QStringLiteral("4.2512")));
}

// Four warehouses cover the cases for one goods item: 3 units in stock, 2 received and 2 issued,
// never any, and 2 units in an inactive warehouse.
TEST_F(WarehouseDialogs, StockWarehousesFollowTheIssueMethod)
{
    const int full = Warehouse(QStringLiteral("Pełny"));
    const int emptied = Warehouse(QStringLiteral("Opróżniony"));
    const int never = Warehouse(QStringLiteral("Nigdy"));
    const int closed = Warehouse(QStringLiteral("Zamknięty"), false);
    const int g = Goods();
    Receipt(full, QStringLiteral("2030-10-01 10:00"), g, QStringLiteral("3"), QStringLiteral("1.00"));
    Receipt(emptied, QStringLiteral("2030-10-01 10:00"), g, QStringLiteral("2"), QStringLiteral("1.00"));
    // Takes out all that was received the day before, leaving 2 - 2 = 0.
    Issue(emptied, QStringLiteral("2030-10-02 10:00"), g, QStringLiteral("2"));
    Receipt(closed, QStringLiteral("2030-10-01 10:00"), g, QStringLiteral("2"), QStringLiteral("1.00"));
    // The id is not needed, as the warehouse is looked for by name further down.
    Q_UNUSED(never);

    // Without delivery choice an emptied warehouse is still offered, since it once held the goods.
    // The expected order is by name and not by creation, which was the other way round.
    TSelectMagazynForm fifo(nullptr, g, false);
    EXPECT_EQ(fifo.windowTitle(), QStringLiteral("Znajdź magazyn"));
    EXPECT_EQ(names(fifo), (QStringList{unique(QStringLiteral("Opróżniony")), unique(QStringLiteral("Pełny"))}));
    // With delivery choice there must be a batch left to pick, so the emptied warehouse drops out.
    TSelectMagazynForm choice(nullptr, g, true);
    EXPECT_EQ(names(choice), QStringList{unique(QStringLiteral("Pełny"))});
    // Goods id 0 means no particular item: stock no longer matters, but an inactive warehouse
    // stays out.
    TSelectMagazynForm any(nullptr, 0, true);
    const QStringList all = names(any);
    EXPECT_TRUE(all.contains(unique(QStringLiteral("Nigdy"))));
    EXPECT_FALSE(all.contains(unique(QStringLiteral("Zamknięty"))));

    // Double-click is OK and hands back the focused warehouse.
    SetMethod(false);
    whenModal([&] {
        auto* f = qobject_cast<TSelectMagazynForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        // Found by id, because the row's position depends on the sorting.
        const int row = f->QList->findRow(QStringLiteral("ID"), full);
        f->GridListaViewTable->setCurrentIndex(f->QList->index(row, 0));
        // The signal is emitted directly, without a mouse event, so the current row has to be set
        // first.
        emit f->GridListaViewTable->doubleClicked(f->QList->index(row, 0));
    });
    EXPECT_EQ(SelectStockWarehouse(nullptr, g), full);
    whenModal([] { QApplication::activeModalWidget()->close(); });
    // Closing the window without a choice gives 0.
    EXPECT_EQ(SelectStockWarehouse(nullptr, g), 0);
}

// The dialog is driven from inside its modal loop while the test holds the transaction, which lets
// each step be checked in the table before the dialog is closed.
TEST_F(WarehouseDialogs, IssuingWarehouseOfEveryInvoiceLineOnTheInvoicesTransaction)
{
    SetMethod(true);
    const int w = Warehouse(QStringLiteral("Wydający"));
    // The names sort in the same order as the lines are added, so index 0 is the drill and index 1
    // the saw.
    const int drill = Goods(QStringLiteral("A wiertarka"));
    const int saw = Goods(QStringLiteral("B piła"));
    const int service = Goods(QStringLiteral("C montaż"), QStringLiteral("M"), QStringLiteral("0"), false, 1);
    // Each item gets exactly one batch, so once the warehouse is known there is nothing to ask
    // about the batch. The prices 3.20 and 7.10 tell the two apart.
    const int drillLot = Receipt(w, QStringLiteral("2030-11-01 10:00"), drill, QStringLiteral("5"), QStringLiteral("3.20"));
    const int sawLot = Receipt(w, QStringLiteral("2030-11-01 10:00"), saw, QStringLiteral("5"), QStringLiteral("7.10"));
    kel::test::MasterData::Invoice inv;
    inv.customer = md->customer();
    inv.date = QStringLiteral("2030-11-05 10:00");
    const int fs = md->invoice(inv);
    // Warehouse 0 stands for a line without one.
    auto line = [&](int goods, int warehouse) {
        kel::test::MasterData::InvoiceLine l;
        l.goods = goods;
        l.qty = QStringLiteral("2");
        l.netPrice = QStringLiteral("10.00");
        l.warehouse = warehouse;
        return md->invoiceLine(fs, l);
    };
    const int withWarehouse = line(drill, w);
    const int without = line(saw, 0);
    line(service, 0);

    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    RegisterStockWindows();
    // Gives "warehouse kind:batch price" with nulls as zeros, so a line nobody has touched reads
    // "0 0:0 0.00". Taking the connection as a parameter allows the same line to be compared
    // inside and outside the transaction.
    auto costOf = [&](kel::db::Connection& on, int Line) {
        return kel::test::text(on, QStringLiteral("SELECT COALESCE(X_MAGAZYN, 0) || ' ' || COALESCE(KOSZT_TYPDOKUMENTU, 0) "
                                                  "|| ':' || COALESCE(KOSZT_IDDOKUMENTU, 0) || ' ' "
                                                  "|| COALESCE(CENAZAKUPU, 0)::numeric(16,2)::text "
                                                  "FROM FS_X_POZYCJA WHERE ID = :ID"),
                               {Line});
    };
    // A failed ASSERT inside the function below leaves that function alone and not the test. This
    // marker shows afterwards whether it got as far as the chosen warehouse.
    int step = 0;
    whenModal([&] {
        // The information box of the show comes first, through the recorder.
        auto* f = qobject_cast<TEditMagazynDlaPozycjiForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        EXPECT_EQ(recorder().messages().front().text(),
                  QStringLiteral("Proszę określić magazyn i dokument zakupu\r\ndla wydawanych towarów."));
        // The invoice has three lines, and the service is left out.
        ASSERT_EQ(f->Lines().size(), 2) << "services are not listed";
        EXPECT_EQ(f->Lines()[0].WarehouseText, unique(QStringLiteral("Wydający")));
        EXPECT_EQ(f->Lines()[1].WarehouseText, QStringLiteral("<Wybierz magazyn>"));
        // The line that had a warehouse got its single batch silently.
        EXPECT_EQ(costOf(*tx, withWarehouse), QStringLiteral("%1 10:%2 3.20").arg(w).arg(drillLot));
        kel::test::grabToPng(f, QStringLiteral("EditMagazynDlaPozycji"));
        // OK with a line left at "<Wybierz magazyn>" asks; No keeps it open.
        recorder().answer(ModalResult::No);
        f->btnOK->click();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(recorder().last().text(), TEditMagazynDlaPozycjiForm::MissingWarehouseQuestion());
        // The ellipsis: the warehouse that holds the goods, then its batch.
        whenModal([&] {
            // This picker opens on top of the first dialog, so it is now the active modal window.
            // Its handler is registered before ChooseWarehouse opens it.
            auto* pick = qobject_cast<TSelectMagazynForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(pick);
            const int row = pick->QList->findRow(QStringLiteral("ID"), w);
            ASSERT_GE(row, 0);
            pick->GridListaViewTable->setCurrentIndex(pick->QList->index(row, 0));
            pick->btnOK->click();
        });
        // Index 1 is the saw, the line that had no warehouse.
        f->ChooseWarehouse(1);
        EXPECT_EQ(f->Lines()[1].WarehouseText, unique(QStringLiteral("Wydający")));
        EXPECT_EQ(costOf(*tx, without), QStringLiteral("%1 10:%2 7.10").arg(w).arg(sawLot));
        step = 1;
        // Drops the question answered with No earlier, so that the count after the next click
        // starts from nothing.
        recorder().clear();
        f->btnOK->click();
        EXPECT_EQ(recorder().count(), 0u) << "no question once every goods line has a warehouse";
    });
    EXPECT_TRUE(ShowEditMagazynDlaPozycjiFormFS(nullptr, fs, tx.get()));
    EXPECT_EQ(step, 1);
    // Nothing reached the main connection: it is the invoice's transaction.
    EXPECT_EQ(costOf(*c, without), QStringLiteral("0 0:0 0.00"));
    tx->exec(QStringLiteral("ROLLBACK"));
}

// Walks through three cases: negative stock allowed with one warehouse, not allowed with one, and
// allowed with two. The dialog is skipped in the first alone.
TEST_F(WarehouseDialogs, OneWarehouseAndNegativeStockNeedNoDialog)
{
    const int w = Warehouse(QStringLiteral("Jedyny"));
    const int g = Goods();
    kel::test::MasterData::Invoice inv;
    inv.customer = md->customer();
    const int fs = md->invoice(inv);
    kel::test::MasterData::InvoiceLine l;
    l.goods = g;
    l.netPrice = QStringLiteral("1.00");
    const int line = md->invoiceLine(fs, l);
    // The sole warehouse is also the current one; TearDown puts the old value back.
    AktMag = w;
    // A temporary table hides the permanent one of the same name for its own session. The
    // warehouses other tests have committed therefore do not count here, and the main connection
    // is unaffected.
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    // This session sees one warehouse only.
    tx->exec(QStringLiteral("CREATE TEMP TABLE MAGAZYN AS SELECT * FROM MAGAZYN WHERE ID = %1").arg(w));
    int dialogs = 0;
    // Stands in for the real dialog while this object lives. It counts the requests and returns an
    // empty window, which is why the calls that reach it are expected to give false.
    TScopedWindow stub(QStringLiteral("ShowEditMagazynDlaPozycjiFormFS"), TEditorFactory([&](const TEditorInputs&) {
                           ++dialogs;
                           return TWindow();
                       }));
    SetMethod(false, true);
    EXPECT_TRUE(ShowEditMagazynDlaPozycjiFormFS(nullptr, fs, tx.get()));
    EXPECT_EQ(dialogs, 0);
    // The line got the warehouse although no dialog was asked for, and it was written on the
    // transaction passed in.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT X_MAGAZYN FROM FS_X_POZYCJA WHERE ID = :ID"), {line}).toInt(), w);
    // Negative stock not allowed: the dialog decides.
    SetMethod(false, false);
    // False comes from the empty stub window; the counter confirms that the dialog was requested.
    EXPECT_FALSE(ShowEditMagazynDlaPozycjiFormFS(nullptr, fs, tx.get()));
    EXPECT_EQ(dialogs, 1);
    // Negative stock allowed but two warehouses to choose from: the dialog.
    tx->exec(QStringLiteral("DROP TABLE pg_temp.MAGAZYN"));
    // The old temporary table had to be dropped first, or the SELECT would read its single row.
    // The second warehouse is inserted on the main connection while the arguments are evaluated,
    // so it exists before this statement runs.
    tx->exec(QStringLiteral("CREATE TEMP TABLE MAGAZYN AS SELECT * FROM MAGAZYN WHERE ID = %1 OR ID = %2")
                 .arg(w)
                 .arg(Warehouse(QStringLiteral("Drugi"))));
    SetMethod(false, true);
    EXPECT_FALSE(ShowEditMagazynDlaPozycjiFormFS(nullptr, fs, tx.get()));
    EXPECT_EQ(dialogs, 2);
    tx->exec(QStringLiteral("ROLLBACK"));
}

// Uses the logic class without a window. A negative quantity on a correction line means goods
// going back to the supplier.
TEST_F(WarehouseDialogs, APurchaseCorrectionChoosesTheWarehouseOfItsReturnedLinesOnly)
{
    const int w = Warehouse(QStringLiteral("Zwroty"));
    const int g = Goods(QStringLiteral("Zwracany"));
    const int service = Goods(QStringLiteral("Transport"), QStringLiteral("TR"), QStringLiteral("0"), false, 2);
    const int kfz = kel::test::insertId(*c, QStringLiteral("INSERT INTO KFZ (DATA, NR, X_FIRMA) VALUES "
                                                           "(CAST('2030-11-20 10:00' AS timestamp), 'K/1', :F)"),
                                        {Supplier(QStringLiteral("Dostawca"))});
    // The quantity is passed as text, sign included, and cast by the server.
    auto line = [&](int goods, const char* qty) {
        return kel::test::insertId(*c, QStringLiteral("INSERT INTO KFZ_X_POZYCJA (X_KFZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                                                      "VALUES (:K, :T, CAST(:Q AS numeric), 2.00, 1)"),
                                   {kfz, goods, QString::fromLatin1(qty)});
    };
    // Of the three lines only this one qualifies: the next has a positive quantity, and the last
    // is negative but a service.
    const int returned = line(g, "-2");
    line(g, "3");
    line(service, "-1");
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    TEditMagazynDlaPozycjiLogic logic(*tx, TEditMagazynDlaPozycjiLogic::Document::PurchaseCorrection, kfz);
    // A local list: changing an entry has no effect on the table until PostLine is called with it.
    QList<TIssueWarehouseLine> lines = logic.Lines();
    ASSERT_EQ(lines.size(), 1) << "only goods that go back to the supplier";
    EXPECT_EQ(lines[0].Id, returned);
    EXPECT_EQ(lines[0].WarehouseText, QStringLiteral("<Wybierz magazyn>"));
    EXPECT_EQ(logic.LinesWithoutWarehouse(), 1);
    lines[0].WarehouseId = w;
    lines[0].CostKind = 10;  // a correction's lines carry no batch
    logic.PostLine(lines[0]);
    // Asked again after the write, so the answer shows that the posted warehouse was stored.
    EXPECT_EQ(logic.LinesWithoutWarehouse(), 0);
    // Only the id was set on the local entry; the name appears because the lines are read anew.
    EXPECT_EQ(logic.Lines()[0].WarehouseText, unique(QStringLiteral("Zwroty")));
    // Written on the correction's transaction only.
    EXPECT_TRUE(value(*c, QStringLiteral("SELECT X_MAGAZYN FROM KFZ_X_POZYCJA WHERE ID = :ID"), {returned}).isNull());
    tx->exec(QStringLiteral("ROLLBACK"));
}

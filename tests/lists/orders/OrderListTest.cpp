// The sales, purchase and internal order lists and the sales order picker
// over orders of one year of their own: the remembered status view, the
// documents offered only while something is left to invoice, the close,
// the conversions and the question before another order of the other
// side, the merge of sales orders (its stops, its sums, what it leaves
// out, its failure) and the rows of merged orders, the audited deletes,
// the web shop's import by its library, the demand analysis start, the
// internal list's rights and printout, the picker, the catalogue rows and
// a look.
#include "lists/orders/ListZamowienia.h"
#include "lists/orders/ListZamowieniaWewnetrzne.h"
#include "lists/orders/OrderListQueries.h"
#include "lists/orders/OrderListWindows.h"
#include "lists/orders/SelectZMO.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "platform/db/QueryModel.h"
#include "tests/lists/orders/OrderListFixture.h"
#include "tests/lists/sales/SalesListFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/SqlHelpers.h"
#include "ui/DocumentGrid.h"
#include "ui/OkresPanel.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <vector>

using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// The fixture's SetUp grants these before each test through AllRights(). A test that needs a
// narrower user copies the list, removes the rights in question and calls setRights again, so a
// right added here reaches the whole suite.
const QList<int> kOrderRights{
    int(Right::ViewSalesDocuments),     int(Right::CreateSalesDocuments),   int(Right::ModifySalesDocuments),     int(Right::DeleteSalesDocuments),
    int(Right::PrintSalesDocumentLists), int(Right::CreatePurchaseDocuments), int(Right::ViewSalesOrders),
    int(Right::CreateSalesOrders),      int(Right::ModifySalesOrders),        int(Right::DeleteSalesOrders),
    int(Right::PrintSalesOrderLists),   int(Right::ViewPurchaseOrders),       int(Right::CreatePurchaseOrders),
    int(Right::ModifyPurchaseOrders),   int(Right::DeletePurchaseOrders),     int(Right::PrintPurchaseOrderLists),
    int(Right::DeleteWarehouseDocuments), int(Right::PrintWarehouseDocumentLists), int(Right::CreateWarehouseOrders)};

// The sales order list with the web shop's library where a test puts it.
class TSalesOrderList : public TListZamowieniaObceFloatForm {
public:
    // The base constructor runs before m_library is set, and a virtual call made from it would
    // reach the base's own WebShopLibraryPath. The given path therefore counts only for calls made
    // once the object is complete.
    explicit TSalesOrderList(const QString& Library)
        : TListZamowieniaObceFloatForm(nullptr, lmBrowse, 0, nullptr)
        , m_library(Library)
    {
    }
    QString WebShopLibraryPath() const override { return m_library; }

private:
    QString m_library;
};

// The macro is joined to the literals around it, so the build has to define it as a string
// literal. Each library lives in a directory of its own and keeps the same file name:
// "OrderImportStub" gives <macro>/OrderImportStub/libKelOSCDLL.so.
QString standin(const char* Name)
{
    return QStringLiteral(KEL_WEBSHOP_STANDINS "/%1/libKelOSCDLL.so").arg(QLatin1String(Name));
}

// An order line: quantity, net price, goods and text.
struct Line {
    // Quantity and price are decimal texts that the insert casts to numeric, so no binary rounding
    // comes in. The default line is 2 pieces at 10.00, and the expected sums below build on it.
    // The tests name members in designated initialisers, which must follow the order of
    // declaration here.
    QString qty = QStringLiteral("2");
    QString price = QStringLiteral("10.00");
    int goods = 0;  // 0: the fixture's goods
    QString text;
};

class OrderList : public kel::ordertest::OrderListFixture {
protected:
    // Called by the base SetUp, which writes the rights to the database and loads them before a
    // list is built.
    QList<int> AllRights() const override { return kOrderRights; }

    void SetUp() override
    {
        // The base comes first because it sets c and md, which the lines below use.
        OrderListFixture::SetUp();
        AuditLogActive = true;
        // audited() counts rows of this user, so entries left by an interrupted run would spoil
        // its expected 0 and 1.
        exec(*c, QStringLiteral("DELETE FROM KELLOG WHERE X_UZYTKOWNIK = :U"), {kUser});
        // GoogleTest builds a new fixture object for each test, so goods starts at 0 and every
        // test gets an item of its own. Lines that name no goods use this one, which is why their
        // quantities can be summed or set against an invoice.
        if (!goods)
            goods = md->goods({.name = QStringLiteral("Pompa ciepła"), .symbol = QStringLiteral("PC")});
    }

    void TearDown() override
    {
        exec(*c, QStringLiteral("DELETE FROM KELLOG WHERE X_UZYTKOWNIK = :U"), {kUser});
        OrderListFixture::TearDown();
    }

    // A committed order of Table ("ZMO" or "ZMW") in the test year.
    int order(const QString& Table, int Customer, const QString& Nr, const std::vector<Line>& Lines = {Line{}},
              int Currency = -1)
    {
        // One counter serves orders and invoices of both sides. It gives IDX and the day, 1 +
        // serial % 28, which stays within 1 to 28 and so is a valid April date. Serial 1 falls on
        // 2 April, serial 2 on 3 April, serial 28 on 1 April again. Up to serial 27 a later order
        // thus has a later date, which the picker test needs for its expected row order.
        ++serial;
        // The values follow the first appearance of each name in the SQL: F, D, N, I, W, U. :D
        // stands twice but takes one value, so six values fill seven places. The order starts in
        // status 1, which the default view of the lists shows.
        const int id = insertId(*c,
                                QStringLiteral("INSERT INTO %1 (X_FIRMA, DATA, DATADOSTAWY, NR, IDX, X_WALUTA, KURSWALUTY, "
                                               "X_ZM_STATUS, X_UZYTKOWNIK, IMIENAZWISKO) VALUES (:F, CAST(:D AS timestamp), "
                                               "CAST(:D AS timestamp), :N, :I, :W, 1, 1, :U, 'Ewa Zając')")
                                    .arg(Table),
                                {Customer,
                                 QStringLiteral("%1-04-%2 10:00").arg(kYear).arg(1 + serial % 28, 2, 10, QLatin1Char('0')),
                                 Nr, serial, Currency, kUser});
        // The lines carry the order's id, so they can be inserted only after it. An empty vector
        // leaves an order without lines, which the availability test uses.
        for (const Line& l : Lines)
            line(Table, id, l);
        return id;
    }
    // arg() replaces both kinds of place at once: "ZMO" gives the table ZMO_X_POZYCJA and the
    // column X_ZMO, so both sides share this insert. The VAT rate is taken from the goods. No
    // gross price is passed; a test that needs one reads it back from the stored row.
    int line(const QString& Table, int Order, const Line& L)
    {
        const int g = L.goods ? L.goods : goods;
        return insertId(*c,
                        QStringLiteral("INSERT INTO %1_X_POZYCJA (X_%1, X_TOWAR, ILOSC, CENANETTO, X_VAT, TRESC) "
                                       "VALUES (:O, :T, CAST(:Q AS numeric), CAST(:P AS numeric), "
                                       "(SELECT X_VAT FROM TOWAR WHERE ID = :T), NULLIF(:X, ''))")
                            .arg(Table),
                        {Order, g, L.qty, L.price, L.text});
    }
    int salesOrder(int Customer, const QString& Nr, const std::vector<Line>& Lines = {Line{}}, int Currency = -1)
    {
        return order(QStringLiteral("ZMO"), Customer, Nr, Lines, Currency);
    }

    // A sales invoice of order Order invoicing Qty of its line OrderLine.
    int invoiceOf(int Order, int OrderLine, const QString& Qty)
    {
        // The invoice is made out to the order's own customer, so a caller can't pair an order
        // with an invoice for somebody else.
        const int customer = value(*c, QStringLiteral("SELECT X_FIRMA FROM ZMO WHERE ID = :Z"), {Order}).toInt();
        const int fs = md->invoice({.customer = customer,
                                    .date = QStringLiteral("%1-05-02 10:00").arg(kYear),
                                    .number = QStringLiteral("F/%1").arg(++serial)});
        // The invoice is tied to the order at two levels: here on the header and below from
        // invoice line to order line. MasterData is handed neither link, so both are written by
        // updates afterwards.
        exec(*c, QStringLiteral("UPDATE FS SET X_ZMO = :Z WHERE ID = :F"), {Order, fs});
        // The invoice line is for the fixture's goods at 10.00 whatever the order line says, so
        // OrderLine should be a line of those goods. The price may differ: the merge test invoices
        // a 9.00 line this way and it still counts as invoiced.
        const int l = md->invoiceLine(fs, {.goods = goods, .qty = Qty, .netPrice = QStringLiteral("10.00")});
        exec(*c, QStringLiteral("UPDATE FS_X_POZYCJA SET X_ZMO_X_POZYCJA = :L WHERE ID = :P"), {OrderLine, l});
        return fs;
    }
    int purchaseInvoiceOf(int Order, int OrderLine, const QString& Qty)
    {
        // Elements of a braced list are evaluated from left to right, so ++serial in the number
        // comes before the plain serial after it and both hold the same value, as in "Z/3" with
        // IDX 3. The order id is bound once and used twice, for the customer and for the link.
        const int fz = insertId(*c,
                                QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_WALUTA, KURSWALUTY, NR, "
                                               "IDX, X_ZMW) VALUES (CAST(:D AS timestamp), CAST(:D AS timestamp), "
                                               "(SELECT X_FIRMA FROM ZMW WHERE ID = :Z), -1, 1, :N, :I, :Z)"),
                                {QStringLiteral("%1-05-03 10:00").arg(kYear), Order, QStringLiteral("Z/%1").arg(++serial),
                                 serial});
        // Unlike the sales side, the link to the order line goes in with the insert. The goods are
        // again the fixture's, at 10.00.
        exec(*c,
             QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, ILOSC, CENANETTO, X_ZMW_X_POZYCJA) "
                            "VALUES (:F, 1, :T, CAST(:Q AS numeric), 10.00, :L)"),
             {fz, goods, Qty, OrderLine});
        return fz;
    }
    // Order lines are inserted one after another, so the lowest id belongs to the first Line a
    // test passed. For an order without lines MIN gives null and the result is 0.
    int firstLine(const QString& Table, int Order)
    {
        return value(*c, QStringLiteral("SELECT MIN(ID) FROM %1_X_POZYCJA WHERE X_%1 = :O").arg(Table), {Order}).toInt();
    }

    // Takes ownership of List at once, so the form is freed even if a later step throws. The
    // period is set before the wait, because the rows wanted are those read for the test year;
    // after the wait rowCount() and findRow() cover the whole result and not just its first
    // portion.
    template <class L>
    std::unique_ptr<L> showList(L* List)
    {
        std::unique_ptr<L> list(List);
        showOnTestYear(*list);
        waitComplete(*list);
        return list;
    }
    // With the default path the import button stays hidden, as the web shop test checks first. A
    // test that wants the button passes a path from standin().
    std::unique_ptr<TListZamowieniaObceFloatForm> sales(const QString& Library = QStringLiteral("/brak/libKelOSCDLL.so"))
    {
        // The template argument is written out so that the result has the base form's type, though
        // the object is a TSalesOrderList. Calls to WebShopLibraryPath still reach the override.
        return showList<TListZamowieniaObceFloatForm>(new TSalesOrderList(Library));
    }
    std::unique_ptr<TListZamowieniaWlasneFloatForm> purchase()
    {
        return showList(new TListZamowieniaWlasneFloatForm(nullptr, lmBrowse, 0, nullptr));
    }
    std::unique_ptr<TListZamowieniaFloatForm> internal()
    {
        return showList(new TListZamowieniaFloatForm(nullptr, lmBrowse, 0, nullptr));
    }
    // Every order, whatever its status.
    static void viewAll(TStatusOrderListForm& List)
    {
        // Entry 0 is the view without a status filter. Choosing another entry reads the list
        // again, so the rows must be awaited before a test looks for one. If the entry is already
        // chosen, the combo box signals no change and the wait ends at once.
        List.cmbWidok->setCurrentIndex(0);
        waitComplete(List);
    }
    // The rows of Ids selected, the first of them current.
    static void selectRows(TBaseListForm& List, const QList<int>& Ids)
    {
        // An ASSERT leaves this function and not the calling test, so a missing row shows up as a
        // failure here and the test runs on with an incomplete selection. An empty Ids looks for
        // id 0.
        ASSERT_TRUE(select(List, Ids.value(0)));
        // Making a row current can select it as well. Clearing drops the selection but keeps the
        // current index, so the loop builds the selection from nothing while the first order
        // remains the current one.
        List.GridListaViewTable->clearSelection();
        for (int id : Ids) {
            const int row = List.QList->findRow(QStringLiteral("id"), id);
            ASSERT_GE(row, 0);
            // Select without Clear adds the row to those already selected, and Rows widens the
            // single index to the full row.
            List.GridListaViewTable->selectionModel()->select(List.QList->index(row, 0),
                                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Used after a refused or failed merge: the count must still equal the number of orders the
    // test itself created.
    int ordersOfYear(const QString& Table)
    {
        return value(*c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DATA >= :A").arg(Table), {QDate(kYear, 1, 1)})
            .toInt();
    }
    // All four values must match exactly, so an entry under another right or in another group
    // counts as missing. The parameter Right hides the enum inside this method, which is why
    // callers pass int(Right::...).
    int audited(int Right, const QString& Group, const QString& Text)
    {
        return value(*c,
                     QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_UZYTKOWNIK = :U AND X_PRAWA = :R "
                                    "AND GRUPA = :G AND OPIS = :O"),
                     {kUser, Right, Group, Text})
            .toInt();
    }
};

// ------------------------------------------------------------ the status view

TEST_F(OrderList, TheViewStartsOnOrdersToRealiseAndRemembersTheUsersChoice)
{
    const int k = customer(QStringLiteral("Widok"));
    const int open = salesOrder(k, QStringLiteral("1/2041"));
    const int cancelled = salesOrder(k, QStringLiteral("2/2041"));
    // The status is written straight to the table, so this test depends on the view's filter alone
    // and not on the close action.
    exec(*c, QStringLiteral("UPDATE ZMO SET X_ZM_STATUS = 4 WHERE ID = :Z"), {cancelled});
    {
        // The block destroys the first list before the second is built, so what the second shows
        // can come only from the stored choice. SetUp deletes the lists' key, which is why this
        // first list starts on its default.
        auto list = sales();
        EXPECT_EQ(list->cmbWidok->currentText(), QStringLiteral("do realizacji"));
        EXPECT_EQ(list->cmbWidok->itemText(0), QStringLiteral("zamówienia"));
        EXPECT_EQ(list->cmbWidok->count(), 5);
        ASSERT_EQ(list->QList->rowCount(), 1);
        EXPECT_EQ(list->QList->value(0, QStringLiteral("id")).toInt(), open);
        // Entry 4 shows the cancelled order alone, where the default entry showed the open one
        // alone. The two filters split the pair and entry 0 joins them again.
        list->cmbWidok->setCurrentIndex(4);
        waitComplete(*list);
        ASSERT_EQ(list->QList->rowCount(), 1);
        EXPECT_EQ(list->QList->value(0, QStringLiteral("id")).toInt(), cancelled);
        list->cmbWidok->setCurrentIndex(0);
        waitComplete(*list);
        EXPECT_EQ(list->QList->rowCount(), 2);
        list->close();
    }
    // Starts on entry 0 although a list with nothing stored starts on "do realizacji", so both
    // orders are there without a new choice.
    auto again = sales();
    EXPECT_EQ(again->cmbWidok->currentIndex(), 0);
    EXPECT_EQ(again->QList->rowCount(), 2);
    // The purchase list keeps a view of its own.
    auto other = purchase();
    // Entry 1 is "do realizacji", the default. The sales list had stored 0 by now, so a setting
    // shared by the two lists would give 0 here.
    EXPECT_EQ(other->cmbWidok->currentIndex(), 1);
}

// ------------------------------------------------------------ what is offered for an order

TEST_F(OrderList, DocumentsAreOfferedOnlyForAWaitingOrPartlyRealisedOrderWithSomethingLeftToInvoice)
{
    const int k = customer(QStringLiteral("Dostępność"));
    // make is a function so that a row can create its order, invoice it and change its status in
    // one step. It returns the id under which the order is later found in the list.
    struct Case {
        const char* name;
        std::function<int()> make;
        bool offered;
    };
    const Case cases[] = {
        {"a waiting line", [&] { return salesOrder(k, QStringLiteral("1/2041")); }, true},
        {"no lines", [&] { return salesOrder(k, QStringLiteral("2/2041"), {}); }, false},
        {"partly invoiced",
         [&] {
             // 5 ordered less 2 invoiced leaves 3, so documents are still offered.
             const int z = salesOrder(k, QStringLiteral("3/2041"), {Line{.qty = QStringLiteral("5")}});
             invoiceOf(z, firstLine(QStringLiteral("ZMO"), z), QStringLiteral("2"));
             return z;
         },
         true},
        {"realised",
         [&] {
             // The default line has 2 pieces and the invoice takes both, which leaves nothing.
             const int z = salesOrder(k, QStringLiteral("4/2041"));
             invoiceOf(z, firstLine(QStringLiteral("ZMO"), z), QStringLiteral("2"));
             return z;
         },
         false},
        {"cancelled",
         [&] {
             // Nothing is invoiced here, so the status alone has to withdraw the offer.
             const int z = salesOrder(k, QStringLiteral("5/2041"));
             exec(*c, QStringLiteral("UPDATE ZMO SET X_ZM_STATUS = 4 WHERE ID = :Z"), {z});
             return z;
         },
         false},
        // Partly realised by its lines, yet the invoice took the goods of
        // both lines on one of them: nothing is left of the goods.
        {"partly realised, every piece invoiced",
         [&] {
             // Two lines of 2 pieces of the same goods, with 4 invoiced on the first. The second
             // line has no invoice linked to it, yet counted by goods 4 - 4 leaves 0. A check that
             // looked at line statuses alone would still offer an invoice.
             const int z = salesOrder(k, QStringLiteral("6/2041"), {Line{}, Line{}});
             invoiceOf(z, firstLine(QStringLiteral("ZMO"), z), QStringLiteral("4"));
             return z;
         },
         false},
    };
    // The orders are all made before the list is shown, so one reading contains them. The stored
    // pointers refer to the array above, which outlives this vector.
    std::vector<std::pair<const Case*, int>> made;
    for (const Case& t : cases)
        made.emplace_back(&t, t.make());
    auto list = sales();
    // The default view would leave out the cancelled order, and select() finds only rows that are
    // in the list.
    viewAll(*list);
    for (const auto& [t, id] : made) {
        SCOPED_TRACE(t->name);
        ASSERT_TRUE(select(*list, id));
        // Emitted by hand, as opening the context menu would do, so that the actions are judged in
        // the state the user would meet.
        emit list->pmList->aboutToShow();
        for (QAction* a : {list->actGenerujFS, list->actGenerujFSProForma, list->actGenerujFSZaliczka,
                           list->actGenerujPF, list->actZamknijZamowienie})
            EXPECT_EQ(a->isEnabled(), t->offered) << a->text().toStdString();
        // Offered whatever the order's state.
        EXPECT_TRUE(list->actGenerujZMW->isEnabled());
        EXPECT_TRUE(list->actNoweZamowienie->isEnabled());
    }
    // Without the right, an order with something to invoice offers no invoice.
    QList<int> rights = kOrderRights;
    // The list stays open while the rights change. setRights loads them again, and the next
    // opening of the menu has to follow the new set.
    rights.removeAll(int(Right::CreateSalesDocuments));
    setRights(rights);
    // The first case is the waiting order, for which the invoice was offered a moment ago. The
    // missing right is thus the only difference.
    ASSERT_TRUE(select(*list, made.front().second));
    emit list->pmList->aboutToShow();
    EXPECT_FALSE(list->actGenerujFS->isEnabled());
    // The receipt and the close do not hang on the right just removed, so they remain on offer.
    EXPECT_TRUE(list->actGenerujPF->isEnabled());
    EXPECT_TRUE(list->actZamknijZamowienie->isEnabled());
}

// Statuses are checked line by line: 2 is a line invoiced in part and 4 a cancelled one. The close
// must leave the first kind as it is and move a line without any invoice to 4.
TEST_F(OrderList, ClosingAPartlyInvoicedOrderCancelsOnlyItsUntouchedLines)
{
    const int k = customer(QStringLiteral("Zamknięcie"));
    const int z = salesOrder(k, QStringLiteral("1/2041"),
                             {Line{.qty = QStringLiteral("5")}, Line{.qty = QStringLiteral("3"), .price = QStringLiteral("7.00")}});
    const int invoiced = firstLine(QStringLiteral("ZMO"), z);
    invoiceOf(z, invoiced, QStringLiteral("2"));
    auto list = sales();
    viewAll(*list);
    ASSERT_TRUE(select(*list, z));
    // The order as a whole counts as partly realised before the close, since one of its lines has
    // an invoice.
    EXPECT_EQ(list->CurrentValue(QStringLiteral("x_zm_status")).toInt(), 2);
    list->actZamknijZamowienie->trigger();
    EXPECT_EQ(value(*c, QStringLiteral("SELECT X_ZM_STATUS FROM ZMO_X_POZYCJA WHERE ID = :L"), {invoiced}).toInt(), 2);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT X_ZM_STATUS FROM ZMO_X_POZYCJA WHERE X_ZMO = :Z AND ID <> :L"),
                    {z, invoiced})
                  .toInt(),
              4);
    // The list is read again and stays on the order.
    EXPECT_EQ(list->CurrentId(), z);
    // Compares the row with the database instead of a fixed number: what matters is that the list
    // shows the state after the close and not the one it had read before.
    EXPECT_EQ(list->CurrentValue(QStringLiteral("x_zm_status")),
              value(*c, QStringLiteral("SELECT X_ZM_STATUS FROM ZMO WHERE ID = :Z"), {z}));
    // The close asks nothing and reports nothing.
    EXPECT_EQ(recorder().count(), 0u);

    // The purchase list closes its orders alike.
    const int w = order(QStringLiteral("ZMW"), k, QStringLiteral("W1/2041"), {Line{.qty = QStringLiteral("4")}, Line{}});
    // 1 of 4 pieces is invoiced on the first line, and the second has no invoice. Joined in id
    // order the statuses must then read "2,4".
    purchaseInvoiceOf(w, firstLine(QStringLiteral("ZMW"), w), QStringLiteral("1"));
    auto own = purchase();
    viewAll(*own);
    ASSERT_TRUE(select(*own, w));
    emit own->pmList->aboutToShow();
    EXPECT_TRUE(own->actGenerujFZ->isEnabled());
    ASSERT_TRUE(own->actZamknijZamowienie->isEnabled());
    own->actZamknijZamowienie->trigger();
    EXPECT_EQ(value(*c, QStringLiteral("SELECT string_agg(CAST(X_ZM_STATUS AS text), ',' ORDER BY ID) "
                                       "FROM ZMW_X_POZYCJA WHERE X_ZMW = :Z"),
                    {w})
                  .toString(),
              QStringLiteral("2,4"));
}

// ------------------------------------------------------------ conversions

TEST_F(OrderList, EachDocumentMadeFromAnOrderOpensNewOnItsOwnTransaction)
{
    // Runs seven conversions through one loop. Each must create its document on a connection of
    // its own, link it to the source order and hand it to the opener uncommitted. The Make methods
    // are called directly, so the questions and rights of the actions play no part here.
    const int k = customer(QStringLiteral("Konwersje"));
    const int zmo = salesOrder(k, QStringLiteral("1/2041"));
    const int zmw = order(QStringLiteral("ZMW"), k, QStringLiteral("W1/2041"));
    auto salesList = sales();
    auto purchaseList = purchase();
    ASSERT_TRUE(select(*salesList, zmo));
    ASSERT_TRUE(select(*purchaseList, zmw));
    // table and link name where the new document lies and which of its columns points back to the
    // source. Four of the sales conversions end up in FS: the receipt differs by its window type,
    // the pro forma and the advance invoice by Params.
    struct Case {
        const char* name;
        std::function<void()> make;
        int windowType;
        QVariantList params;
        const char* table;
        const char* link;
        int source;
    };
    const Case cases[] = {
        {"invoice", [&] { salesList->MakeInvoice(); }, dwtFS, {}, "FS", "X_ZMO", zmo},
        {"pro forma", [&] { salesList->MakeProForma(); }, dwtFS, {36}, "FS", "X_ZMO", zmo},
        {"advance invoice", [&] { salesList->MakeAdvanceInvoice(); }, dwtFS, {37}, "FS", "X_ZMO", zmo},
        {"receipt", [&] { salesList->MakeReceipt(); }, dwtParagon, {}, "FS", "X_ZMO", zmo},
        {"purchase order", [&] { salesList->MakePurchaseOrder(); }, dwtZMW, {}, "ZMW", "X_ZMO", zmo},
        {"purchase invoice", [&] { purchaseList->MakePurchaseInvoice(); }, dwtFZ, {}, "FZ", "X_ZMW", zmw},
        {"sales order", [&] { purchaseList->MakeSalesOrder(); }, dwtZMO, {}, "ZMO", "X_ZMW", zmw},
    };
    // Lets a test look into the new document on the connection that made it, while that
    // transaction is still open. Afterwards the uncommitted rows could no longer be read.
    kel::test::InspectingOpener opener;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // Starts at -1 so that an inspect that never ran can be told from one that found no row.
        int onItsConnection = -1;
        // Set anew in each pass because it captures this pass's case and counter by reference.
        opener.inspect = [&](const TOpenDocumentRequest& R, kel::db::Connection& Tx) {
            onItsConnection = value(Tx,
                                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :I AND %2 = :O")
                                        .arg(QLatin1String(t.table), QLatin1String(t.link)),
                                    {R.DocumentId, t.source})
                                  .toInt();
        };
        opener.requests.clear();
        t.make();
        // Exactly one window per conversion. If there is none, the recorded messages are printed,
        // as they usually tell why the conversion stopped.
        ASSERT_EQ(opener.requests.size(), 1u) << recordedTexts().join('|').toStdString();
        const auto& r = opener.requests.front();
        EXPECT_EQ(r.WindowType, t.windowType);
        EXPECT_EQ(r.Params, t.params);
        EXPECT_TRUE(r.NewDocument);
        EXPECT_TRUE(r.InTransaction);
        EXPECT_TRUE(r.OwnsConnection);
        // The row is seen on the opener's connection with its link in place. The count on c below
        // must be 0, and together the two show that the document was written but never committed.
        EXPECT_EQ(onItsConnection, 1);
        // Closed unsaved: nothing of it is left.
        EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :I").arg(QLatin1String(t.table)),
                        {r.DocumentId})
                      .toInt(),
                  0);
    }
    EXPECT_EQ(recorder().count(), 0u) << recordedTexts().join('|').toStdString();
}

TEST_F(OrderList, AnotherOrderOfTheOtherSideAsksNamingTheOrdersMadeSoFar)
{
    const int k = customer(QStringLiteral("Kolejne"));
    const int zmo = salesOrder(k, QStringLiteral("7/2041"));
    // order() has no parameter for the link to the other side, so the two purchase orders are
    // inserted directly with X_ZMO set. Two of them are needed to see how the question joins their
    // numbers.
    for (const char* nr : {"W1/2041", "W2/2041"})
        exec(*c, QStringLiteral("INSERT INTO ZMW (X_FIRMA, DATA, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS, X_ZMO) "
                                "VALUES (:F, CAST(:D AS timestamp), :N, 1, -1, 1, 1, :O)"),
             {k, QStringLiteral("%1-04-20 10:00").arg(kYear), QString::fromLatin1(nr), zmo});
    const int zmw = order(QStringLiteral("ZMW"), k, QStringLiteral("W9/2041"));
    exec(*c, QStringLiteral("INSERT INTO ZMO (X_FIRMA, DATA, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS, X_ZMW) "
                            "VALUES (:F, CAST(:D AS timestamp), '8/2041', 1, -1, 1, 1, :W)"),
         {k, QStringLiteral("%1-04-21 10:00").arg(kYear), zmw});
    // Records the requests and opens no window, so the test can count what got past the question.
    kel::test::RecordingOpener opener;
    auto list = sales();
    ASSERT_TRUE(select(*list, zmo));

    // The answer has to be queued before the trigger, because the question is asked and answered
    // inside that call.
    recorder().answer(ModalResult::No);
    list->actGenerujZMW->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Question);
    // The numbers appear as stored in NR, joined by a comma without a space, and the line break is
    // \r\n. With a single earlier order, as in the second half, the text simply names that one.
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Dla zamówienia sprzedaży 7/2041 zostało już wystawione zamówienie zakupu "
                             "W1/2041,W2/2041.\r\nCzy utworzyć kolejne zamówienie zakupu?"));
    EXPECT_TRUE(opener.requests.empty());
    recorder().answer(ModalResult::Yes);
    list->actGenerujZMW->trigger();
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, dwtZMW);

    auto own = purchase();
    ASSERT_TRUE(select(*own, zmw));
    // Clears the messages of the sales half so that the count below starts from 0. The opener is
    // not cleared, so the new request is expected at index 1.
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    own->actGenerujZMO->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Dla zamówienia zakupu W9/2041 zostało już wystawione zamówienie sprzedaży 8/2041.\r\n"
                             "Czy utworzyć kolejne zamówienie sprzedaży?"));
    ASSERT_EQ(opener.requests.size(), 2u);
    EXPECT_EQ(opener.requests[1].WindowType, dwtZMO);
}

// The opener installed in SetUp stays in place here; only the window of type dwtZMW is replaced.
// The test therefore sees the inputs that would reach the window itself.
TEST_F(OrderList, GenerateStartsANewPurchaseOrderInTheDemandAnalysis)
{
    QList<TDocumentWindowInputs> opened;
    TScopedDocumentWindow stub(dwtZMW, [&](const TDocumentWindowInputs& In) {
        opened << In;
        // The new order must not share the program's connection, and the transaction must be open
        // when the window gets it. The next check tests the pointer first, so a null connection
        // fails instead of crashing.
        EXPECT_NE(In.Connection, DM->MirtConnection);
        EXPECT_TRUE(In.Connection && In.Connection->inTransaction());
        // No window is built. The action has to put up with that without a message, as the last
        // check shows.
        return nullptr;
    });
    auto list = purchase();
    EXPECT_TRUE(list->actGenerujZamowienie->isEnabled());
    list->actGenerujZamowienie->trigger();
    ASSERT_EQ(opened.size(), 1);
    // This one parameter is what sets the start from the analysis apart from a plain new purchase
    // order.
    EXPECT_EQ(opened[0].Params, QVariantList{QStringLiteral("AUTO")});
    EXPECT_EQ(recorder().count(), 0u) << recordedTexts().join('|').toStdString();
}

// ------------------------------------------------------------ the merge

TEST_F(OrderList, TheMergeStopsForTwoCustomersBeforeItsQuestionAndForTwoCurrenciesAfterIt)
{
    const int a = customer(QStringLiteral("Pierwszy"));
    const int b = customer(QStringLiteral("Drugi"));
    // The third order shares the first one's customer and differs in currency alone, so each pair
    // of orders below breaks exactly one condition.
    const int euro = md->currency(QStringLiteral("Euro"), QStringLiteral("EUR"));
    const int z1 = salesOrder(a, QStringLiteral("1/2041"));
    const int z2 = salesOrder(b, QStringLiteral("2/2041"));
    const int z3 = salesOrder(a, QStringLiteral("3/2041"), {Line{}}, euro);
    kel::test::RecordingOpener opener;
    auto list = sales();

    selectRows(*list, {z1, z2});
    list->actNoweZamowienie->trigger();
    // One message and no question: different customers rule out the merge before the user is asked
    // anything. No answer is queued here for that reason.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Info);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Wybrane dokumenty mają przypisanych różnych kontrahentów."));

    recorder().clear();
    selectRows(*list, {z1, z3});
    // Currencies are compared after the question, so an answer must be waiting. Message 0 is then
    // the question and message 1 the refusal.
    recorder().answer(ModalResult::Yes);
    list->actNoweZamowienie->trigger();
    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_EQ(recorder().messages()[0].kind(), DialogKind::Question);
    EXPECT_EQ(recorder().messages()[0].text(),
              QStringLiteral("Czy utworzyć nowe zamówienie tylko z pozycji niezrealizowanych"));
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Wybrane dokumenty mają różną walutę."));
    EXPECT_TRUE(opener.requests.empty());
    // Three orders were made above and three remain, so neither refused merge left a half-made
    // order behind.
    EXPECT_EQ(ordersOfYear(QStringLiteral("ZMO")), 3);
}

// Merges the same two orders twice, once with what is left to invoice and once as ordered. The new
// order is examined inside its open transaction, and nothing of it may remain afterwards, which is
// also why the second pass can start from the same data.
TEST_F(OrderList, TheMergeSumsEqualLinesOnTheWindowsTransactionAndLeavesOutWhatIsInvoiced)
{
    const int rabat = md->discount(QStringLiteral("5"));
    const int k = customer(QStringLiteral("Łączenie"));
    // Discount and gross flag are set on the customer before the orders exist, and order() itself
    // writes neither. The header check later finds both on the merged order.
    exec(*c, QStringLiteral("UPDATE FIRMA SET X_RABAT = :R, B_BRUTTO = true WHERE ID = :F"), {rabat, k});
    const int other = md->goods({.name = QStringLiteral("Grzejnik"), .symbol = QStringLiteral("GR")});
    // Pumps 2 at 10.00, radiators 3 at 10.00 and pumps 4 at 9.00; the second order adds pumps 5 at
    // 10.00. Goods and price together decide which lines are equal, so the 9.00 pumps must never
    // be added to the others.
    const int z1 = salesOrder(k, QStringLiteral("1/2041"),
                              {Line{}, Line{.qty = QStringLiteral("3"), .goods = other},
                               Line{.qty = QStringLiteral("4"), .price = QStringLiteral("9.00")}});
    const int z2 = salesOrder(k, QStringLiteral("2/2041"), {Line{.qty = QStringLiteral("5")}});
    // The goods at 9.00 are invoiced whole, the second order's in part.
    const int nine = value(*c, QStringLiteral("SELECT ID FROM ZMO_X_POZYCJA WHERE X_ZMO = :Z AND CENANETTO = 9"), {z1}).toInt();
    // 4 of 4 pieces are taken here and 1 of 5 on the next line, which leaves 0 and 4.
    invoiceOf(z1, nine, QStringLiteral("4"));
    invoiceOf(z2, firstLine(QStringLiteral("ZMO"), z2), QStringLiteral("1"));

    struct Seen {
        int order = 0;
        QStringList lines;  // goods:quantity:gross price, in order
        QString header;     // discount, gross, status, customer
        int pointing = 0;   // merged orders pointing to the new one
    };
    kel::test::InspectingOpener opener;
    Seen seen;
    opener.inspect = [&](const TOpenDocumentRequest& R, kel::db::Connection& Tx) {
        seen.order = R.DocumentId;
        // Read in the order of LP, because the expected lists below fix the sequence of the lines
        // as well as their sums.
        kel::db::Query q(Tx, QStringLiteral("SELECT X_TOWAR, ILOSC, CENABRUTTO FROM ZMO_X_POZYCJA WHERE X_ZMO = :Z "
                                            "ORDER BY LP, ID"));
        q.setParams({R.DocumentId});
        q.open();
        // arg() writes a number without trailing zeros, so a stored 6.000 reads "6". The expected
        // texts format their gross prices the same way, which keeps the comparison exact.
        for (; !q.eof(); q.next())
            seen.lines << QStringLiteral("%1:%2:%3")
                              .arg(q.field(0).asInteger() == goods ? QStringLiteral("pompa") : QStringLiteral("grzejnik"))
                              .arg(q.field(1).asFloat())
                              .arg(q.field(2).asFloat());
        // The five values are joined into one text. In SQL a null part makes the whole text null,
        // so a value missing from the header fails the comparison too.
        seen.header = value(Tx,
                            QStringLiteral("SELECT CAST(RABAT AS text) || '|' || CAST(B_BRUTTO AS text) || '|' || "
                                           "CAST(X_ZM_STATUS AS text) || '|' || CAST(X_FIRMA = :K AS text) || '|' || NR "
                                           "FROM ZMO WHERE ID = :Z"),
                            {k, R.DocumentId})
                          .toString();
        seen.pointing = value(Tx, QStringLiteral("SELECT COUNT(*) FROM ZMO WHERE X_ZMO = :Z"), {R.DocumentId}).toInt();
    };
    // The gross price is read from a stored line rather than worked out here, so the test holds
    // whatever VAT rate the goods have. The radiators' price is read separately for the same
    // reason.
    const double gross = value(*c, QStringLiteral("SELECT CENABRUTTO FROM ZMO_X_POZYCJA WHERE ID = :L"),
                               {firstLine(QStringLiteral("ZMO"), z1)})
                             .toDouble();
    auto list = sales();
    viewAll(*list);

    // Answering No ignores the invoices: the pumps give 2 + 5 = 7, the radiators stay at 3, and
    // the 9.00 line comes back whole with its 4 pieces as a line of its own.
    const struct {
        const char* name;
        ModalResult onlyOpen;
        QStringList lines;
    } cases[] = {
        // Equal lines of both orders in one: 2 + (5 - 1); the invoiced 9.00 line left out.
        {"only what is left",
         ModalResult::Yes,
         {QStringLiteral("pompa:6:%1").arg(gross), QStringLiteral("grzejnik:3:%1").arg(
              value(*c, QStringLiteral("SELECT CENABRUTTO FROM ZMO_X_POZYCJA WHERE X_ZMO = :Z AND X_TOWAR = :T"), {z1, other})
                  .toDouble())}},
        {"every line as ordered",
         ModalResult::No,
         {QStringLiteral("pompa:7:%1").arg(gross),
          QStringLiteral("grzejnik:3:%1")
              .arg(value(*c, QStringLiteral("SELECT CENABRUTTO FROM ZMO_X_POZYCJA WHERE X_ZMO = :Z AND X_TOWAR = :T"),
                         {z1, other})
                       .toDouble()),
          QStringLiteral("pompa:4:%1")
              .arg(value(*c, QStringLiteral("SELECT CENABRUTTO FROM ZMO_X_POZYCJA WHERE ID = :L"), {nine}).toDouble())}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        opener.requests.clear();
        // Emptied in each pass, since inspect appends to the lines and would otherwise mix the
        // results of both answers.
        seen = {};
        recorder().clear();
        // Selected again because the list may have been read anew since the first pass.
        selectRows(*list, {z1, z2});
        recorder().answer(t.onlyOpen);
        list->actNoweZamowienie->trigger();
        ASSERT_EQ(opener.requests.size(), 1u) << recordedTexts().join('|').toStdString();
        // The question is the only message; a merge that succeeds is not announced.
        EXPECT_EQ(recorder().count(), 1u);
        // The question's default is Yes.
        EXPECT_EQ(recorder().last().request.focusYes, true);
        const auto& r = opener.requests.front();
        EXPECT_EQ(r.WindowType, dwtZMO);
        EXPECT_TRUE(r.NewDocument);
        EXPECT_TRUE(r.InTransaction);
        EXPECT_TRUE(r.OwnsConnection);
        EXPECT_EQ(seen.lines, t.lines);
        EXPECT_EQ(seen.header, QStringLiteral("0.0500|true|1|true|- Nowy dokument"));
        // Both source orders point to the new one inside its transaction. The row's red colour and
        // its note, tested further down, rest on this link.
        EXPECT_EQ(seen.pointing, 2);
        // Only the window's save keeps it.
        EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM ZMO WHERE ID = :Z OR X_ZMO IS NOT NULL AND ID IN (:A, :B)"),
                        {seen.order, z1, z2})
                      .toInt(),
                  0);
    }
}

TEST_F(OrderList, OneOrderAloneIsCopiedAndAFailedMergeKeepsNothingWithOneMessage)
{
    const int k = customer(QStringLiteral("Kopia"));
    // Both lines are for the same goods at 10.00, but one carries a text. The copy must still have
    // two lines, so the text keeps lines apart just as goods and price do.
    const int z = salesOrder(k, QStringLiteral("1/2041"), {Line{}, Line{.qty = QStringLiteral("1"), .text = QStringLiteral("Montaż")}});
    kel::test::InspectingOpener opener;
    int lines = 0;
    opener.inspect = [&](const TOpenDocumentRequest& R, kel::db::Connection& Tx) {
        lines = value(Tx, QStringLiteral("SELECT COUNT(*) FROM ZMO_X_POZYCJA WHERE X_ZMO = :Z"), {R.DocumentId}).toInt();
    };
    auto list = sales();
    ASSERT_TRUE(select(*list, z));
    // Even a single order goes through the question about open lines, so an answer must be queued.
    recorder().answer(ModalResult::Yes);
    list->actNoweZamowienie->trigger();
    ASSERT_EQ(opener.requests.size(), 1u) << recordedTexts().join('|').toStdString();
    EXPECT_EQ(lines, 2);

    // A step of the merge refused by the server: one message, nothing kept,
    // no window.
    exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION TEST_ZMO_NO_MERGE() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN RAISE EXCEPTION 'zamówienie zablokowane'; END; $$"));
    // The trigger fires only for updates that set X_ZMO, and only on a row whose UWAGI is
    // 'blokada'. It thus strikes the step that points the old order to the new one, and the merge
    // has to undo whatever it wrote along with it.
    exec(*c, QStringLiteral("CREATE TRIGGER TEST_ZMO_NO_MERGE BEFORE UPDATE OF X_ZMO ON ZMO FOR EACH ROW "
                            "WHEN (NEW.UWAGI = 'blokada') EXECUTE FUNCTION TEST_ZMO_NO_MERGE()"));
    // Marking the order doesn't fire the trigger, because this update does not set X_ZMO.
    exec(*c, QStringLiteral("UPDATE ZMO SET UWAGI = 'blokada' WHERE ID = :Z"), {z});
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    list->actNoweZamowienie->trigger();
    // Dropped before any check, since a failed ASSERT would leave the test and keep the trigger in
    // the shared database. Dropping needs an exclusive lock on ZMO, so a merge that still held its
    // transaction open would block here. The function goes last because the trigger depends on it.
    exec(*c, QStringLiteral("DROP TRIGGER TEST_ZMO_NO_MERGE ON ZMO"));
    exec(*c, QStringLiteral("DROP FUNCTION TEST_ZMO_NO_MERGE()"));
    // Still the one request from the successful copy; the failed merge opened no window.
    EXPECT_EQ(opener.requests.size(), 1u);
    // The question and a single error. The server's own text must appear in that error so the user
    // learns the cause.
    ASSERT_EQ(recorder().count(), 2u) << recordedTexts().join('|').toStdString();
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("zamówienie zablokowane")))
        << recorder().last().text().toStdString();
    EXPECT_EQ(ordersOfYear(QStringLiteral("ZMO")), 1);
    // Looks for a copied line under any other order, so lines that survived without their header
    // in the test year would be found too.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM ZMO_X_POZYCJA WHERE X_ZMO <> :Z AND TRESC = 'Montaż'"), {z})
                  .toInt(),
              0);
}

TEST_F(OrderList, AnOrderMergedIntoAnotherShowsInRedWithTheNumberItWentInto)
{
    const int k = customer(QStringLiteral("Czerwone"));
    const int merged = salesOrder(k, QStringLiteral("1/2041"));
    const int plain = salesOrder(k, QStringLiteral("2/2041"));
    const int into = salesOrder(k, QStringLiteral("3/2041"));
    // The link is set by hand, so the display is tested apart from the merge that normally writes
    // it.
    exec(*c, QStringLiteral("UPDATE ZMO SET X_ZMO = :I WHERE ID = :Z"), {into, merged});
    auto list = sales();
    const int mergedRow = list->QList->findRow(QStringLiteral("id"), merged);
    const int plainRow = list->QList->findRow(QStringLiteral("id"), plain);
    ASSERT_GE(mergedRow, 0);
    ASSERT_GE(plainRow, 0);
    // The expected number comes from the server's own formatting function, so the test does not
    // depend on how a document number is laid out.
    const QString into3 = value(*c, QStringLiteral("SELECT KEL_DOC_NR(23, 0, '3/2041')")).toString();
    EXPECT_EQ(list->QList->value(mergedRow, QStringLiteral("zmo_zmo")).toString(),
              QStringLiteral("Zamienione na zamówienie: ") + into3);
    EXPECT_TRUE(list->QList->value(plainRow, QStringLiteral("zmo_zmo")).toString().isEmpty());
    // Row heights are settled when the view handles its pending events, so they are processed
    // before the heights are compared.
    kel::test::processEvents(5);
    // The note about the new order takes extra room under the row, so a merged order must be
    // taller than a plain one.
    EXPECT_GT(list->GridListaViewTable->rowHeight(mergedRow), list->GridListaViewTable->rowHeight(plainRow));
    // Asks the delegate for the style it would paint with. This gives the exact text colour
    // without having to read pixels from a picture.
    const auto colour = [&](int Row) {
        QStyleOptionViewItem option;
        list->Grid->Delegate()->initStyleOption(&option, list->QList->index(Row, list->QList->fieldIndex(QStringLiteral("numer"))));
        return option.palette.color(QPalette::Text);
    };
    EXPECT_EQ(colour(mergedRow), QColor(Qt::red));
    EXPECT_NE(colour(plainRow), QColor(Qt::red));
}

// ------------------------------------------------------------ deletes

TEST_F(OrderList, ADeleteAsksDefaultNoAndIsWrittenIntoTheAuditLog)
{
    // Each side is refused once and then confirmed. The refusal must leave the audit log
    // untouched, and the confirmed delete must write exactly one entry under the right and group
    // of that side.
    const int k = customer(QStringLiteral("Usuwanie"));
    const int zmo = salesOrder(k, QStringLiteral("1/2041"));
    const int zmw = order(QStringLiteral("ZMW"), k, QStringLiteral("W1/2041"));
    auto salesList = sales();
    auto purchaseList = purchase();
    const struct {
        const char* name;
        TStatusOrderListForm* list;
        int id;
        const char* table;
        int right;
        QString group;
    } cases[] = {
        {"sales", salesList.get(), zmo, "ZMO", int(Right::DeleteSalesOrders), QStringLiteral("Dokumenty sprzedaży")},
        {"purchase", purchaseList.get(), zmw, "ZMW", int(Right::DeletePurchaseOrders), QStringLiteral("Dokumenty zakupu")},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(select(*t.list, t.id));
        // Read while the row still exists; after the delete the list could no longer supply the
        // number for the audit text.
        const QString number = t.list->CurrentValue(QStringLiteral("numer")).toString();
        const QString entry = QStringLiteral("Usunięcie dokumentu \"%1\"").arg(number);
        recorder().clear();
        recorder().answer(ModalResult::No);
        t.list->actUsun->trigger();
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz usunąć dokument „%1”?").arg(number));
        // The button with the focus is No, so pressing Enter by habit deletes nothing.
        EXPECT_FALSE(recorder().last().request.focusYes);
        EXPECT_EQ(audited(t.right, t.group, entry), 0);
        recorder().answer(ModalResult::Yes);
        t.list->actUsun->trigger();
        EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :I").arg(QLatin1String(t.table)), {t.id})
                      .toInt(),
                  0);
        EXPECT_EQ(audited(t.right, t.group, entry), 1);
        // The test year held one order per side, so the list must be empty once it has been read
        // again.
        EXPECT_EQ(t.list->QList->rowCount(), 0);
    }
}

// ------------------------------------------------------------ the web shop

TEST_F(OrderList, TheWebShopImportRunsItsLibraryOnAConnectionOfItsOwnAndFreesIt)
{
    // No library, no button.
    EXPECT_FALSE(sales()->actImportOSCOrder->isVisible());

    const QString library = standin("OrderImportStub");
    // This time the file exists, which is what makes the button visible.
    auto list = sales(library);
    ASSERT_TRUE(list->actImportOSCOrder->isVisible());
    list->actImportOSCOrder->trigger();
    EXPECT_EQ(recorder().count(), 0u) << recordedTexts().join('|').toStdString();
    // What it committed is listed; what it left open is gone.
    waitComplete(*list);
    // Found by the shop's own number, because the order's id is chosen inside the library and
    // unknown here.
    const int row = list->QList->findRow(QStringLiteral("nrorg"), QStringLiteral("SKLEP-1"));
    ASSERT_GE(row, 0);
    // The library leaves SKLEP-2 uncommitted, so it must vanish when the connection given to it is
    // closed.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM ZMO WHERE NRORG = 'SKLEP-2'")).toInt(), 0);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT X_UZYTKOWNIK FROM ZMO WHERE NRORG = 'SKLEP-1'")).toInt(), kUser);
    // Not on the program's connection.
    EXPECT_NE(value(*c, QStringLiteral("SELECT UWAGI FROM ZMO WHERE NRORG = 'SKLEP-1'")).toString(),
              value(*c, QStringLiteral("SELECT CAST(pg_backend_pid() AS text)")).toString());
    // The program's connection must not be left inside a transaction by the import.
    EXPECT_FALSE(DM->MirtConnection->inTransaction());
    // With RTLD_NOLOAD dlopen loads nothing and returns a handle only if the library is already in
    // memory. A null result therefore shows that the import unloaded it.
    EXPECT_EQ(dlopen(library.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(OrderList, AWebShopLibraryWithoutTheImportOrFailingInItIsToldAndKeepsNothing)
{
    // The first library loads but lacks the procedure, and the second has it and throws from it.
    // In both cases the button is visible, because the fault comes to light only on the click.
    const struct {
        const char* library;
        QString message;
    } cases[] = {
        {"OrderImportStubWithoutExport",
         QStringLiteral("Bład - nie mogę znaleźć procedury ShowOSCOrder w bibliotece libKelOSCDLL.so!")},
        {"OrderImportStubThatThrows", QStringLiteral("Sklep internetowy nie odpowiada.")},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.library);
        recorder().clear();
        const QString library = standin(t.library);
        auto list = sales(library);
        ASSERT_TRUE(list->actImportOSCOrder->isVisible());
        list->actImportOSCOrder->trigger();
        ASSERT_EQ(recorder().count(), 1u) << recordedTexts().join('|').toStdString();
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
        // The text thrown by the library must reach the user unchanged, without additions from the
        // program.
        EXPECT_EQ(recorder().last().text(), t.message);
        EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM ZMO WHERE NRORG = 'SKLEP-3'")).toInt(), 0);
        // The library has to be unloaded on the failing path as well, or it would stay in memory
        // for the next case.
        EXPECT_EQ(dlopen(library.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
}

// ------------------------------------------------------------ internal orders

TEST_F(OrderList, TheInternalListWantsBothRightsForANewOrderAndForADelete)
{
    const int k = customer(QStringLiteral("Magazyn"));
    const int zo = insertId(*c,
                            QStringLiteral("INSERT INTO ZO (IDX, NR, DATA, X_FIRMA, B_ZREALIZOWANE, IMIENAZWISKO) "
                                           "VALUES (1, '1/2041', CAST(:D AS timestamp), :F, false, 'Ewa Zając')"),
                            {QStringLiteral("%1-03-03 09:00").arg(kYear), k});
    const int done = insertId(*c,
                              QStringLiteral("INSERT INTO ZO (IDX, NR, DATA, X_FIRMA, B_ZREALIZOWANE) "
                                             "VALUES (2, '2/2041', CAST(:D AS timestamp), :F, true)"),
                              {QStringLiteral("%1-03-04 09:00").arg(kYear), k});
    {
        // First with the full rights, to show that the new order is offered at all; otherwise the
        // disabled action below would prove little. The column dorealizacji is the opposite of
        // B_ZREALIZOWANE.
        auto list = internal();
        ASSERT_EQ(list->QList->rowCount(), 2);
        EXPECT_TRUE(list->actDodaj->isEnabled());
        EXPECT_TRUE(list->QList->value(list->QList->findRow(QStringLiteral("id"), zo), QStringLiteral("dorealizacji")).toBool());
        EXPECT_FALSE(
            list->QList->value(list->QList->findRow(QStringLiteral("id"), done), QStringLiteral("dorealizacji")).toBool());
    }
    QList<int> rights = kOrderRights;
    // Only the rights for sales documents go. Those for warehouse orders and warehouse documents
    // stay, so the disabled actions show that one right of the pair is not enough.
    rights.removeAll(int(Right::CreateSalesDocuments));
    rights.removeAll(int(Right::DeleteSalesDocuments));
    setRights(rights);
    int opened = 0;
    TScopedDocumentWindow stub(dwtZO, [&](const TDocumentWindowInputs&) {
        ++opened;
        return nullptr;
    });
    auto list = internal();
    EXPECT_EQ(list->actDodaj->text(), QStringLiteral("&Nowe zamówienie"));
    EXPECT_FALSE(list->actDodaj->isEnabled());
    EXPECT_FALSE(list->actUsun->isEnabled());
    // Called directly, past the disabled actions, to show that both methods check the rights
    // themselves. The stub would count a window, and the order must still exist at the end.
    list->NewDocument();
    list->DeleteOrder();
    EXPECT_EQ(opened, 0);
    // Each told which right it wants.
    EXPECT_EQ(recorder().count(), 2u) << recordedTexts().join('|').toStdString();
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM ZO WHERE ID = :Z"), {zo}).toInt(), 1);
}

TEST_F(OrderList, AnInternalOrderIsDeletedAfterTheQuestionAndAuditedWithItsNumber)
{
    const int zo = insertId(*c,
                            QStringLiteral("INSERT INTO ZO (IDX, NR, DATA, B_ZREALIZOWANE) "
                                           "VALUES (1, '1/2041', CAST(:D AS timestamp), false)"),
                            {QStringLiteral("%1-03-03 09:00").arg(kYear)});
    // The order gets a line so that the delete also has to deal with rows that refer to it.
    exec(*c, QStringLiteral("INSERT INTO ZO_X_TOWAR (X_ZO, X_TOWAR, ILOSC, LP) VALUES (:Z, :T, 1, 1)"), {zo, goods});
    auto list = internal();
    ASSERT_TRUE(select(*list, zo));
    // Kept before the delete, because the audit entry must name the number while the question
    // names just "ZO".
    const QString number = list->CurrentValue(QStringLiteral("numer")).toString();
    recorder().answer(ModalResult::Yes);
    list->actUsun->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz usunąć dokument „ZO”?"));
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM ZO WHERE ID = :Z"), {zo}).toInt(), 0);
    EXPECT_EQ(audited(int(Right::DeleteWarehouseDocuments), QStringLiteral("Dokumenty magazynowe"),
                      QStringLiteral("Usunięcie dokumentu \"%1\"").arg(number)),
              1);
    EXPECT_EQ(list->QList->rowCount(), 0);
}

// Printing one order goes through its document window, opened on a transaction, while the printout
// of the list takes its title from the period panel. Both are checked without a printer.
TEST_F(OrderList, TheInternalOrderPrintsAtOnceAndTheListPrintoutNamesThePeriod)
{
    const int zo = insertId(*c,
                            QStringLiteral("INSERT INTO ZO (IDX, NR, DATA, B_ZREALIZOWANE) "
                                           "VALUES (1, '1/2041', CAST(:D AS timestamp), false)"),
                            {QStringLiteral("%1-03-03 09:00").arg(kYear)});
    int opened = 0;
    // Counts the opening and returns no window. The action must accept that silently, as the empty
    // recorder shows.
    TScopedDocumentWindow stub(dwtZO, [&](const TDocumentWindowInputs& In) {
        ++opened;
        EXPECT_TRUE(In.Connection && In.Connection->inTransaction());
        return nullptr;
    });
    auto list = internal();
    ASSERT_TRUE(select(*list, zo));
    ASSERT_TRUE(list->actDrukujZO->isEnabled());
    list->actDrukujZO->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(recorder().count(), 0u) << recordedTexts().join('|').toStdString();
    // The default locale formats the expected dates, so the title matches on machines with
    // different regional settings.
    const QLocale locale;
    EXPECT_EQ(list->ListPrintTitle(),
              QStringLiteral("Zamówienia wewnętrzne - MAGAZYN za okres:\r\nod %1 do %2")
                  .arg(locale.toString(QDate(kYear, 1, 1), QLocale::ShortFormat),
                       locale.toString(QDate(kYear, 12, 31), QLocale::ShortFormat)));
    // Without the right to change sales documents nothing is printed.
    QList<int> rights = kOrderRights;
    rights.removeAll(int(Right::ModifySalesDocuments));
    setRights(rights);
    // Neither the selection nor the menu changes here, so the actions must be refreshed by hand
    // before the new rights show.
    list->UpdateActions();
    EXPECT_FALSE(list->actDrukujZO->isEnabled());
}

// ------------------------------------------------------------ the picker

TEST_F(OrderList, ThePickerOffersTheCustomersOrdersOfThePeriodAndAnswersTheChosenOneOrNothing)
{
    RegisterOrderListWindows();
    const int k = customer(QStringLiteral("Wybór"));
    const int first = salesOrder(k, QStringLiteral("1/2041"));
    const int second = salesOrder(k, QStringLiteral("2/2041"));
    // An order of another customer in the same period, which the picker must leave out.
    salesOrder(customer(QStringLiteral("Inny")), QStringLiteral("3/2041"));
    // Same customer, but two years before the test year, so it tests the period filter. clearYear
    // does not reach that date, which is why the test deletes this order itself at its end.
    const int earlier = insertId(*c,
                                 QStringLiteral("INSERT INTO ZMO (X_FIRMA, DATA, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS) "
                                                "VALUES (:F, CAST(:D AS timestamp), '9/2039', 9, -1, 1, 1)"),
                                 {k, QStringLiteral("%1-04-01 10:00").arg(kYear - 2)});
    const auto pick = [&](const std::function<void(TSelectZMOForm&)>& Act) {
        QList<int> shown;
        // ShowSelectZMOForm returns only when the picker is closed, so the work is queued
        // beforehand and runs from the picker's own event loop. The captures by reference hold
        // because pick() is still on the stack at that time.
        QTimer::singleShot(0, [&] {
            TSelectZMOForm* picker = nullptr;
            // The picker is created inside the call and not handed out, so it is looked up among
            // the visible top-level windows.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<TSelectZMOForm*>(w); p && p->isVisible())
                    picker = p;
            if (!picker) {
                ADD_FAILURE() << "no picker";
                return;
            }
            // Set once the picker is visible, because the panel takes its remembered period at the
            // first show and would overwrite an earlier choice.
            picker->OkresPanel->SetCOkresChecked(true);
            picker->OkresPanel->SetCDataOdValue(QDate(kYear, 1, 1));
            picker->OkresPanel->SetCDataDoValue(QDate(kYear, 12, 31));
            picker->OkresPanel->Apply();
            emit picker->OkresPanel->OnChange();
            waitComplete(*picker);
            for (int r = 0; r < picker->QList->rowCount(); ++r)
                shown << picker->QList->value(r, QStringLiteral("id")).toInt();
            Act(*picker);
        });
        const int answer = ShowSelectZMOForm(nullptr, k);
        // Newest first: the second order is dated 3 April and the first 2 April. The other
        // customer's order and the one from two years before are absent.
        EXPECT_EQ(shown, (QList<int>{second, first}));
        return answer;
    };
    EXPECT_EQ(pick([&](TSelectZMOForm& P) {
                  ASSERT_TRUE(select(P, first));
                  P.btnOK->click();
              }),
              first);
    EXPECT_EQ(pick([&](TSelectZMOForm& P) {
                  ASSERT_TRUE(select(P, second));
                  // The key goes to the grid, where the focus would be, and must still close the
                  // picker. The answer is 0 although a row is selected.
                  QTest::keyClick(P.GridListaViewTable, Qt::Key_Escape);
              }),
              0);
    exec(*c, QStringLiteral("DELETE FROM ZMO WHERE ID = :Z"), {earlier});
}

// ------------------------------------------------------------ catalogue and look

TEST_F(OrderList, TheCatalogueRowsOpenTheLists)
{
    RegisterOrderListWindows();
    const struct {
        const char* launcher;
        QString title;
    } rows[] = {
        {"ShowListZamowieniaObceFloatForm", QStringLiteral("Zamówienia sprzedaży")},
        {"ShowListZamowieniaWlasneFloatForm", QStringLiteral("Zamówienia zakupu")},
        {"ShowListZamowieniaFloatForm", QStringLiteral("Zamówienia wewnętrzne - MAGAZYN")},
        {"ShowSelectZMOForm", QStringLiteral("Zamówienia sprzedaży")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.launcher);
        // The launcher is looked up by name after registration, so a misspelt or unregistered name
        // yields an empty factory and stops the test at the next check.
        const TListWindowFactory factory = ListWindowFactory(QString::fromLatin1(r.launcher));
        ASSERT_TRUE(factory);
        TListWindowInputs in;
        in.Launcher = QString::fromLatin1(r.launcher);
        // The caller owns the form the factory returns. It is never shown; the title must already
        // be right after construction.
        std::unique_ptr<TBaseForm> form(factory(in).Form);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), r.title);
    }
}

TEST_F(OrderList, TheSalesOrderListLooksTidy)
{
    // Names with Polish letters and typographic quotes, so the picture shows whether they are
    // drawn and fit their column.
    const int a = customer(QStringLiteral("Przedsiębiorstwo „Żuraw”"));
    const int b = customer(QStringLiteral("Hurtownia Łódź"));
    int last = 0;
    // Odd numbers go to the first customer and even ones to the second, and last ends up as the id
    // of order 6.
    for (int i = 1; i <= 6; ++i)
        last = salesOrder(i % 2 ? a : b, QStringLiteral("%1/2041").arg(i));
    // Orders 2 and 3 are marked as merged into order 6, so the picture has red, taller rows next
    // to plain ones.
    exec(*c, QStringLiteral("UPDATE ZMO SET X_ZMO = :L WHERE NR IN ('2/2041', '3/2041')"), {last});
    auto list = sales();
    viewAll(*list);
    list->resize(1100, 520);
    kel::test::processEvents(20);
    // Checks only that a picture was written; how the list looks is for a person to judge from the
    // file.
    EXPECT_FALSE(kel::test::grabToPng(list.get(), QStringLiteral("sales_order_list")).isEmpty());
}

TEST_F(OrderList, TheInternalOrderListLooksTidy)
{
    const int k = customer(QStringLiteral("Oddział Łódź"), QStringLiteral("725-000-11-22"));
    // The orders fall on 1 to 4 March, with the day written as 0 plus one digit, so the loop must
    // stay below 10. Even numbers are realised, which puts both states in the picture.
    for (int i = 1; i <= 4; ++i)
        exec(*c, QStringLiteral("INSERT INTO ZO (IDX, NR, DATA, X_FIRMA, B_ZREALIZOWANE, IMIENAZWISKO) "
                                "VALUES (:I, :N, CAST(:D AS timestamp), :F, :R, 'Ewa Zając')"),
             {i, QStringLiteral("%1/2041").arg(i), QStringLiteral("%1-03-0%2 09:30").arg(kYear).arg(i), k, i % 2 == 0});
    auto list = internal();
    ASSERT_EQ(list->QList->rowCount(), 4);
    // The day alone.
    EXPECT_EQ(list->QList->value(0, QStringLiteral("dzien")).toDate(), QDate(kYear, 3, 4));
    list->resize(900, 400);
    kel::test::processEvents(20);
    EXPECT_FALSE(kel::test::grabToPng(list.get(), QStringLiteral("internal_order_list")).isEmpty());
}

} // namespace

// The views of one goods item: its stock movement with the running stock,
// its sales and its purchases, each test inside a transaction rolled back
// at its end.

#include "tests/masterdata/histories/HistoryFixture.h"

#include "core/MirtSettings.h"
#include "masterdata/histories/HistoryQueries.h"
#include "masterdata/histories/TowarHistoria.h"
#include "masterdata/histories/TowarObrotMagazynowy.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>

using namespace kel::test;

namespace {

// Seeds a goods item's documents and checks what its history windows show, print and open. SetUp
// clears the saved view settings and the warehouse start date, and the stock tests then call
// movements() before building a form, because the form takes the item's id. showFor gives the form
// its period, and rows() and summary() turn the grid into short strings, so a whole view is
// compared in one check. The ids that movements() stores are later compared with grid cells,
// warehouse choices and recorded open requests.
class GoodsViews : public HistoryFixture {
protected:
    void SetUp() override
    {
        HistoryFixture::SetUp();
        // A skip raised in the base SetUp ends only that function, so this one has to stop by
        // itself before it touches the registry or the database.
        if (IsSkipped())
            return;
        // The stock view brings back its last warehouse choice and moves setting when reopened.
        // Without this removal a test would start from what an earlier run left instead of the
        // first-opened state.
        DeleteRegKey(TBaseListForm::ListsKey() + QStringLiteral("\\TowarObrotMagazynowyForm"));
        // A start date would cut off earlier stock, so it is cleared here; the one test that needs
        // it sets its own.
        exec(QStringLiteral("UPDATE MIRT SET MAGAZYNSTART_DATA = NULL"));
    }

    // A goods item with an opening stock of 10 in the first warehouse on
    // 2031-01-05, a receipt of two lines (5 then 3) into it on 2031-03-01, a
    // move of 4 to the second warehouse on 2031-03-05 and an issue of 1 from
    // the second on 2031-03-10.
    void movements()
    {
        item = md().goods({.name = QStringLiteral("Farba"), .symbol = QStringLiteral("F1")});
        first = md().warehouse(QStringLiteral("A-Główny"));
        second = md().warehouse(QStringLiteral("B-Sklep"));
        // The opening stock is no document: it sits on the link between item and warehouse with
        // its own date. The second warehouse gets no such row, so its stock starts from 0.
        exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, START_STAN, START_DATA) "
                            "VALUES (:T, :M, 10, '2031-01-05')"),
             {item, first});
        pz = md().receipt({.warehouse = first, .date = QStringLiteral("2031-03-01 08:00"), .number = QStringLiteral("P/3")});
        // Both line ids are kept because the two lines share the number P/3; only the id tells
        // which grid row belongs to which line.
        pzLine1 = md().receiptLine(pz, item, QStringLiteral("5"));
        pzLine2 = md().receiptLine(pz, item, QStringLiteral("3"));
        // X_MAGAZYN1 is the warehouse the goods leave and X_MAGAZYN2 the one they reach, so the 4
        // pieces lower the first and raise the second.
        mm = insertId(main(), QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2, UWAGI) "
                                             "VALUES ('2031-03-05 12:00', 'M/1', :Z, :D, 'do sklepu')"),
                      {first, second});
        exec(QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, LP) VALUES (:M, :T, 4, 1)"), {mm, item});
        wz = md().issue({.warehouse = second, .date = QStringLiteral("2031-03-10 15:00"), .number = QStringLiteral("W/4")});
        md().issueLine(wz, item, QStringLiteral("1"));
    }

    // One grid line as text. Narast is the running stock over all warehouses in view, Stan the
    // running stock of that line's own warehouse; the two are equal when a single warehouse is in
    // view.
    struct Row {
        QString Numer;
        QString Ilosc;
        QString Narast;
        QString Stan;
    };
    // Reads the cells by column name and keeps the grid's order, which matters because a running
    // stock is right only for one order of lines.
    static std::vector<Row> rows(TTowarObrotMagazynowyForm& Form)
    {
        std::vector<Row> out;
        for (int r = 0; r < Form.Grid->RowCount(); ++r)
            out.push_back({Form.Grid->Value(r, QStringLiteral("NUMER")).toString(),
                           Form.Grid->Value(r, QStringLiteral("ILOSC")).toString(),
                           Form.Grid->Value(r, QStringLiteral("NARAST")).toString(),
                           Form.Grid->Value(r, QStringLiteral("NARASTMAGAZYN")).toString()});
        return out;
    }
    static QStringList summary(TTowarObrotMagazynowyForm& Form)
    {
        QStringList out;
        // Only the last word of the document number is kept, so any text before it stays out of
        // the comparison. The opening stock row would come out as "początkowy", which is why its
        // test reads the cell directly.
        for (const Row& r : rows(Form))
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(r.Numer.section(QLatin1Char(' '), -1), r.Ilosc, r.Narast, r.Stan);
        return out;
    }
    bool stockColumnShown(TTowarObrotMagazynowyForm& Form)
    {
        // Pending events are handled first, so that a column change still waiting in the queue is
        // seen. A negative index, meaning no such column, counts as not shown.
        processEvents();
        const int column = Form.Grid->Model->fieldIndex(QStringLiteral("narastmagazyn"));
        return column >= 0 && !Form.Grid->View->horizontalHeader()->isSectionHidden(column);
    }

    // These stay 0 until movements() fills them.
    int item = 0, first = 0, second = 0, pz = 0, pzLine1 = 0, pzLine2 = 0, mm = 0, wz = 0;
};

TEST_F(GoodsViews, RunningStockGrowsLineByLineAndCountsMovesThatAreNotShown)
{
    movements();
    TTowarObrotMagazynowyForm form(nullptr, item);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Obrót magazynowy: Farba [F1]"));
    showFor(form, QDate(2031, 3, 1), QDate(2031, 3, 31));
    // First opened: every warehouse, moves hidden.
    EXPECT_TRUE(form.btnWszystkieMagazyny->isChecked());
    EXPECT_FALSE(form.cbMagazyn->isEnabled());
    // The January opening stock lies before the period, so it has no row but is carried in: 10 + 5
    // = 15, then 18. The issue gives 18 - 1 = 17 in total, yet 4 - 1 = 3 in the second warehouse,
    // where the 4 came with the hidden move.
    EXPECT_EQ(summary(form), (QStringList{QStringLiteral("P/3 5.000 15.000 15.000"),
                                          QStringLiteral("P/3 3.000 18.000 18.000"),
                                          QStringLiteral("W/4 -1.000 17.000 3.000")}));
    EXPECT_EQ(form.Grid->Value(0, QStringLiteral("XID")).toInt(), pzLine1);
    EXPECT_EQ(form.Grid->Value(1, QStringLiteral("XID")).toInt(), pzLine2);
    EXPECT_TRUE(stockColumnShown(form));

    form.chkMM->setChecked(true);
    processEvents();
    // The move: in at the target first (its kind comes first), then out.
    EXPECT_EQ(summary(form), (QStringList{QStringLiteral("P/3 5.000 15.000 15.000"),
                                          QStringLiteral("P/3 3.000 18.000 18.000"),
                                          QStringLiteral("M/1 4.000 22.000 4.000"),
                                          QStringLiteral("M/1 -4.000 18.000 14.000"),
                                          QStringLiteral("W/4 -1.000 17.000 3.000")}));
    EXPECT_EQ(form.Grid->Value(2, QStringLiteral("DOC_UWAGI")).toString(), QStringLiteral("do sklepu"));

    // One warehouse: its own running stock, "Stan" hidden; without the
    // moves the issue still counts the stock the move brought.
    form.btnWszystkieMagazyny->setChecked(false);
    EXPECT_TRUE(form.cbMagazyn->isEnabled());
    // The warehouse is found by its id, not its position, so the order of the list does not
    // matter.
    form.cbMagazyn->setCurrentIndex(form.cbMagazyn->findData(second));
    form.chkMM->setChecked(false);
    processEvents();
    // Both figures are 4 - 1 = 3, as only the second warehouse is counted now.
    EXPECT_EQ(summary(form), QStringList{QStringLiteral("W/4 -1.000 3.000 3.000")});
    EXPECT_FALSE(stockColumnShown(form));
    EXPECT_EQ(form.PrintTitle(), QStringLiteral("Obrót magazynowy towaru\r\nFarba [F1]\r\nza okres od 2031-03-01 do "
                                                "2031-03-31\r\nmagazyn „B-Sklep”, bez dokumentów międzymagazynowych"));
    form.btnWszystkieMagazyny->setChecked(true);
    // Going back to all warehouses also resets the list to its first entry, so the earlier choice
    // does not linger there.
    EXPECT_EQ(form.cbMagazyn->currentIndex(), 0);
    EXPECT_TRUE(stockColumnShown(form));
    grabToPng(&form, QStringLiteral("TowarObrotMagazynowyForm"));
}

TEST_F(GoodsViews, AUserLimitedToOneWarehouseSeesOnlyItsMovementsAndStock)
{
    movements();
    const int user = md().user(QStringLiteral("sklep"));
    // The flag turns on the limit by warehouse for this user, and the row below then grants the
    // second warehouse alone.
    exec(QStringLiteral("UPDATE UZYTKOWNIK SET B_MAGAZYN_PRAWA = true WHERE ID = :U"), {user});
    exec(QStringLiteral("INSERT INTO MAGAZYN_X_PRAWA (X_UZYTKOWNIK, X_MAGAZYN, X_PRAWA) VALUES (:U, :M, 410)"),
         {user, second});
    // Set before the form is built, so that everything the form loads is loaded for this user.
    CurrentUserId = user;
    TTowarObrotMagazynowyForm form(nullptr, item);
    showFor(form, QDate(2031, 3, 1), QDate(2031, 3, 31));
    QList<int> offered;
    for (int i = 0; i < form.cbMagazyn->count(); ++i)
        offered << form.cbMagazyn->itemData(i).toInt();
    // The entry with id 0 stands for all warehouses; the first warehouse must be missing from the
    // list.
    EXPECT_EQ(offered, (QList<int>{0, second}));
    // "All" is all the user may see: the first warehouse's receipt and its
    // opening stock neither show nor count.
    form.chkMM->setChecked(true);
    processEvents();
    // Counting starts from 0, not from 10: 0 + 4 = 4, then 4 - 1 = 3. The move shows just its
    // incoming half, since the outgoing half belongs to the first warehouse.
    EXPECT_EQ(summary(form), (QStringList{QStringLiteral("M/1 4.000 4.000 4.000"),
                                          QStringLiteral("W/4 -1.000 3.000 3.000")}));
    // The user id is global and would outlive this test. Failed EXPECT checks do not leave the
    // function, so this reset still runs after them.
    CurrentUserId = -1;
}

TEST_F(GoodsViews, TheOpeningStockRowCannotBeOpenedAndDocumentsOpenByTheirKind)
{
    movements();
    const int fs = md().invoice({.customer = md().customer(), .date = QStringLiteral("2031-03-10 15:00"),
                                 .number = QStringLiteral("9/2031")});
    // This link is what gives the issue a related document to open; the receipt has none.
    exec(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
    TTowarObrotMagazynowyForm form(nullptr, item);
    showFor(form, QDate(2031, 1, 1), QDate(2031, 3, 31));
    // The period now covers January, so the opening stock gets a row of its own, followed by two
    // receipt lines and the issue; moves are hidden. A fatal check, because the rows are read by
    // index below.
    ASSERT_EQ(form.Grid->RowCount(), 4);
    EXPECT_EQ(form.Grid->Value(0, QStringLiteral("NUMER")).toString(), QStringLiteral("Stan początkowy"));
    EXPECT_EQ(form.Grid->Value(0, QStringLiteral("NARAST")).toString(), QStringLiteral("10.000"));

    RecordingOpener opener;
    selectRow(form, 0);
    EXPECT_FALSE(form.actOtworzMagazynowy->isEnabled());
    EXPECT_FALSE(form.actOtworzDokument->isEnabled());
    // Called directly, past the disabled actions, to show that the methods themselves ask for
    // nothing on the opening stock row.
    form.OpenWarehouseDocument();
    form.OpenRelatedDocument();
    EXPECT_TRUE(opener.requests.empty());

    selectRow(form, 1);
    EXPECT_TRUE(form.actOtworzMagazynowy->isEnabled());
    EXPECT_FALSE(form.actOtworzDokument->isEnabled());
    form.actOtworzMagazynowy->trigger();
    selectRow(form, 3);
    EXPECT_TRUE(form.actOtworzDokument->isEnabled());
    EXPECT_EQ(form.Grid->Value(3, QStringLiteral("DOC")).toString().section(QLatin1Char(' '), -1),
              QStringLiteral("9/2031"));
    form.actOtworzDokument->trigger();
    ASSERT_EQ(opener.requests.size(), 2u);
    EXPECT_EQ(opener.requests[0].WindowType, 10);
    // The request carries the id of the whole receipt, not of the selected line.
    EXPECT_EQ(opener.requests[0].DocumentId, pz);
    EXPECT_EQ(opener.requests[1].WindowType, 3);
    EXPECT_EQ(opener.requests[1].DocumentId, fs);
}

TEST_F(GoodsViews, TheWarehouseStartDateBoundsTheViewAndItsRunningStock)
{
    movements();
    exec(QStringLiteral("UPDATE MIRT SET MAGAZYNSTART_DATA = '2031-02-01'"));
    TTowarObrotMagazynowyForm form(nullptr, item);
    showFor(form, QDate(2031, 1, 1), QDate(2031, 1, 31));
    // The opening stock dated 2031-01-05 is inside the period but before the start of 2031-02-01,
    // so no row is left, and the actions that need one are disabled.
    EXPECT_EQ(form.Grid->RowCount(), 0);
    for (QAction* a : {form.actDrukuj, form.actExport, form.actOtworzMagazynowy, form.actOtworzDokument})
        EXPECT_FALSE(a->isEnabled());
    // The opening stock of January lies before the start: not counted.
    choose(form, QDate(2031, 3, 1), QDate(2031, 3, 31));
    ASSERT_GT(form.Grid->RowCount(), 0);
    // The first receipt line gives 0 + 5 = 5; with the opening stock counted it would be 15.
    EXPECT_EQ(form.Grid->Value(0, QStringLiteral("NARAST")).toString(), QStringLiteral("5.000"));
}

TEST_F(GoodsViews, ReopeningTheStockViewRestoresTheUsersWarehouseChoiceAndMoves)
{
    movements();
    {
        TTowarObrotMagazynowyForm form(nullptr, item);
        showFor(form, QDate(2031, 3, 1), QDate(2031, 3, 31));
        form.btnWszystkieMagazyny->setChecked(false);
        form.cbMagazyn->setCurrentIndex(form.cbMagazyn->findData(first));
        form.chkMM->setChecked(true);
        // Closing with a cancel result must still keep the view's choices. The block then destroys
        // this form before the second one is built.
        form.done(mrCancel);
    }
    TTowarObrotMagazynowyForm again(nullptr, item);
    showFor(again, QDate(2031, 3, 1), QDate(2031, 3, 31));
    EXPECT_FALSE(again.btnWszystkieMagazyny->isChecked());
    EXPECT_TRUE(again.cbMagazyn->isEnabled());
    EXPECT_EQ(again.WarehouseId(), first);
    EXPECT_TRUE(again.chkMM->isChecked());
    EXPECT_FALSE(stockColumnShown(again));
    // In the first warehouse alone the stock runs 10 + 5 = 15, 18, then 18 - 4 = 14. The issue is
    // absent because it belongs to the second warehouse.
    EXPECT_EQ(summary(again), (QStringList{QStringLiteral("P/3 5.000 15.000 15.000"),
                                           QStringLiteral("P/3 3.000 18.000 18.000"),
                                           QStringLiteral("M/1 -4.000 14.000 14.000")}));
}

TEST_F(GoodsViews, SalesAndPurchasesListTheItemsLinesOfThePeriod)
{
    // A local item that hides the fixture's field; this test does not use movements(). With an
    // empty symbol the title ends at the name, without the brackets seen in "Farba [F1]".
    const int item = md().goods({.name = QStringLiteral("Klej"), .symbol = QString()});
    const int other = md().goods({.name = QStringLiteral("Inny")});
    const int buyer = md().customer({.shortName = QStringLiteral("Kupujący")});
    const int fs = md().invoice({.customer = buyer, .date = QStringLiteral("2031-03-15 10:00"), .number = QStringLiteral("3/2031")});
    const int line = md().invoiceLine(fs, {.goods = item, .qty = QStringLiteral("4"), .netPrice = QStringLiteral("2.50")});
    // Another item on the same invoice, which has to stay out of the sales view.
    md().invoiceLine(fs, {.goods = other, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("1.00")});
    // Midnight of 1 April is the first moment after the period, so it checks that the last day of
    // March is the limit and the next day is not let in.
    const int april = md().invoice({.customer = buyer, .date = QStringLiteral("2031-04-01 00:00")});
    md().invoiceLine(april, {.goods = item, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("1.00")});

    TTowarSprzedazForm sales(nullptr, item);
    EXPECT_EQ(sales.windowTitle(), QStringLiteral("Historia sprzedaży: Klej"));
    showFor(sales, QDate(2031, 3, 1), QDate(2031, 3, 31));
    ASSERT_EQ(sales.Grid->RowCount(), 1);
    EXPECT_EQ(sales.Grid->Value(0, QStringLiteral("ID")).toInt(), line);
    EXPECT_EQ(sales.Grid->Value(0, QStringLiteral("NAZWAZWYCZAJOWA")).toString(), QStringLiteral("Kupujący"));
    // 4 pieces at 2.50 net make 10.00.
    EXPECT_EQ(sales.Grid->Value(0, QStringLiteral("WARTOSCNETTO")).toString(), QStringLiteral("10.00"));
    EXPECT_EQ(sales.Grid->Value(0, QStringLiteral("WALUTA")).toString(), QStringLiteral("PLN"));
    EXPECT_EQ(sales.PrintTitle(), QStringLiteral("Historia sprzedaży towaru\r\nKlej\r\nza okres od 2031-03-01 do 2031-03-31"));
    EXPECT_TRUE(sales.btnOK->isHidden());

    const int supplier = md().customer({.shortName = QStringLiteral("Dostawca"), .supplier = true});
    // The two dates differ, so the later check on the issue date cannot pass by reading DATA
    // instead.
    const int fz = insertId(main(), QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, NR, X_FIRMA) "
                                                   "VALUES ('2031-03-20 08:00', '2031-03-18', '8/2031', :S)"),
                            {supplier});
    exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, VAT, LP) "
                        "VALUES (:F, :T, 2, 3.00, :V, 0.23, 1)"),
         {fz, item, md().vat23()});
    TTowarZakupForm purchases(nullptr, item);
    EXPECT_EQ(purchases.windowTitle(), QStringLiteral("Historia zakupu: Klej"));
    showFor(purchases, QDate(2031, 3, 1), QDate(2031, 3, 31));
    ASSERT_EQ(purchases.Grid->RowCount(), 1);
    EXPECT_EQ(purchases.Grid->Value(0, QStringLiteral("DATAWYSTAWIENIA")).toDate(), QDate(2031, 3, 18));
    EXPECT_EQ(purchases.PrintTitle(), QStringLiteral("Historia zakupu\r\nKlej\r\nza okres od 2031-03-01 do 2031-03-31"));

    RecordingOpener opener;
    // No row is selected by the test here: each grid has a single row, and the action opens that
    // row's document.
    sales.actOtworz->trigger();
    purchases.actOtworz->trigger();
    ASSERT_EQ(opener.requests.size(), 2u);
    EXPECT_EQ(opener.requests[0].WindowType, 3);
    EXPECT_EQ(opener.requests[0].DocumentId, fs);
    EXPECT_EQ(opener.requests[1].WindowType, 4);
    EXPECT_EQ(opener.requests[1].DocumentId, fz);
    EXPECT_TRUE(opener.requests[1].Modal);

    // The windows are looked up by their text names, so renaming one in the registry breaks this
    // check; the name is printed to show which is missing.
    for (const char* name : {"ShowTowarSprzedazForm", "ShowTowarZakupForm", "ShowTowarObrotMagazynowyForm"})
        EXPECT_TRUE(WindowRegistered(QString::fromLatin1(name))) << name;
}

} // namespace

// The cost-batch window offscreen: caption, list, footer sums, the PZ-only
// view of the goods card, select and browse modes and their actions.
#include "tests/documents/stock/StockFixture.h"

#include "documents/stock/SelectKoszt.h"
#include "documents/stock/StockWindows.h"

#include "core/MirtSettings.h"
#include "platform/db/QueryModel.h"
#include "tests/support/Offscreen.h"
#include "tests/support/RecordingOpener.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <memory>

using namespace kel::stocktest;
using kel::Decimal;
using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::text;

namespace {

// The fixture gives one goods item three batches of different origin: a receipt of 4 at 2.50 tied
// to a purchase invoice, a stocktaking surplus of 2 at 4.00, and 1 piece of opening stock valued
// at the card's 3.00. The tests rely on this order, oldest first, when they address rows 0, 1 and
// 2. Windows are either built directly through browse() or reached through the calls that open
// them modally, where a callback queued beforehand plays the user.
class SelectKosztTest : public StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        w = Warehouse(QStringLiteral("Główny"));
        g = Goods(QStringLiteral("Wiertarka żółta"), QStringLiteral("WZ-1"), QStringLiteral("3.00"), true);
        // Read back from the table, so the caption is compared with the name as stored, whatever
        // the helper made of it.
        name = text(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :ID"), {g});
        const int supplier = Supplier(QStringLiteral("Łódzka Hurtownia"));
        pzLine = Receipt(w, QStringLiteral("2030-06-01 10:00"), g, QStringLiteral("4"), QStringLiteral("2.50"), supplier,
                         QStringLiteral("pierwsza"), QStringLiteral("P/11"));
        // The batch list identifies a delivery by its line, but opening the document needs the id
        // of the receipt itself.
        pz = ReceiptOf(pzLine);
        fz = insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, X_FIRMA) VALUES (CAST('2030-06-01' AS timestamp), "
                                         "'Z/1', 'ORG/77', :F)"),
                      {supplier});
        // This link is what gives the receipt's row its NRORG and enables the purchase invoice
        // action; the surplus has no such link.
        exec(*c, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {pz, fz});
        // A stocktaking surplus and an opening stock that nothing covers.
        const int iw = insertId(*c, QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN, NR) VALUES "
                                                   "(CAST('2030-06-02 10:00' AS timestamp), :M, 'I/1')"),
                                {w});
        iwLine = insertId(*c, QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, CENANETTO, LP) "
                                             "VALUES (:I, :T, 2, 4.00, 1)"),
                          {iw, g});
        Settle();
        // Start stock and quantity grow by the same 1, so exactly one piece is left that no
        // delivery accounts for. The quantity is raised relative to what the two documents
        // produced, giving 4 + 2 + 1 = 7.
        exec(*c, QStringLiteral("UPDATE TOWAR_X_MAGAZYN SET START_STAN = 1, ILOSC = ILOSC + 1 "
                                "WHERE X_TOWAR = :T AND X_MAGAZYN = :M"),
             {g, w});
    }

    // The window is created without a parent, so the returned pointer is its sole owner. The date
    // lies after all three batches, and -1 stands for no invoice. Tests check the pointer before
    // using it.
    std::unique_ptr<TSelectKosztForm> browse(bool OnlyReceipts)
    {
        return std::unique_ptr<TSelectKosztForm>(
            NewCostLotsWindow(nullptr, *c, g, w, at(QStringLiteral("2030-06-10 00:00")), Decimal(1), OnlyReceipts, -1));
    }

    int w = 0, g = 0, pz = 0, pzLine = 0, fz = 0, iwLine = 0;
    QString name;
};

// Reads the model by field name, so a check does not depend on the order of the columns or on
// their formatting in the view.
QString cell(TSelectKosztForm& f, int Row, const char* Field)
{
    return f.QList->value(Row, QString::fromLatin1(Field)).toString();
}

} // namespace

TEST_F(SelectKosztTest, ListsTheBatchesOldestFirstWithCaptionAndSums)
{
    auto f = browse(false);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->QList->rowCount(), 3);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Dostawy towaru: %1 [WZ-1]").arg(name));
    EXPECT_EQ(cell(*f, 0, "DOKUMENT"), text(*c, QStringLiteral("SELECT KEL_DOC_NR(10, 0, 'P/11')")));
    EXPECT_EQ(cell(*f, 0, "KONTRAHENT"), QStringLiteral("Łódzka Hurtownia"));
    EXPECT_EQ(cell(*f, 0, "NRORG"), QStringLiteral("ORG/77"));
    EXPECT_EQ(cell(*f, 1, "DOKUMENT"), text(*c, QStringLiteral("SELECT KEL_DOC_NR(14, 0, 'I/1')")));
    EXPECT_EQ(cell(*f, 1, "KONTRAHENT"), QString());
    // The opening stock no delivery covers is a row of its own at the
    // card's purchase price.
    EXPECT_EQ(cell(*f, 2, "DOKUMENT"), QStringLiteral("Brak/nadwyżka mag."));
    // No document stands behind this row, hence the id 0.
    EXPECT_EQ(cell(*f, 2, "DOC_ID").toInt(), 0);
    EXPECT_EQ(f->SumQuantity(), Decimal(7));
    // Each batch counts at its own price: 4 × 2.50 + 2 × 4.00 + 1 × 3.00 = 21.
    EXPECT_EQ(f->SumCost(), Decimal(21));
    EXPECT_EQ(f->lblSumy->text(), QStringLiteral("Dostępna ilość: 7,000    Koszt: 21,00"));

    // The goods card's view: batches whose first delivery is a PZ only.
    auto pzOnly = browse(true);
    ASSERT_TRUE(pzOnly);
    ASSERT_EQ(pzOnly->QList->rowCount(), 1);
    EXPECT_EQ(cell(*pzOnly, 0, "X_DOKUMENT_X_TOWAR").toInt(), pzLine);
    EXPECT_EQ(pzOnly->btnCancel->text(), QStringLiteral("Zamknij"));
    EXPECT_TRUE(pzOnly->btnCancel->isDefault());
    // The footer adds up the listed rows, so the surplus and the opening stock are missing from
    // this sum too.
    EXPECT_EQ(pzOnly->SumQuantity(), Decimal(4));

    f->show();
    // Gives the window time to lay itself out and paint before it is grabbed and its layout is
    // checked.
    kel::test::processEvents(50);
    const QString png = kel::test::grabToPng(f.get(), QStringLiteral("SelectKoszt"));
    EXPECT_FALSE(png.isEmpty());
    EXPECT_TRUE(kel::test::untidyPlaces(f.get()).isEmpty()) << kel::test::untidyPlaces(f.get()).join(u'\n').toStdString();
    // Must stand between show() and close(): a button in a window that is not on screen reports
    // itself invisible in any case.
    EXPECT_FALSE(f->btnOK->isVisible());
    f->close();
}

TEST_F(SelectKosztTest, SelectModeReturnsTheChosenRowAndBrowseModeOpensTheDocument)
{
    // PickCostLot is not handed the issue method, unlike PickCostLotWith, so it has to be set
    // beforehand.
    SetMethod(true);
    TCostLot lot;
    // Queued before the call that blocks in the modal window. An ASSERT in here leaves the lambda
    // only, not the test.
    whenModal([] {
        auto* f = qobject_cast<TSelectKosztForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->btnOK->isVisible());
        EXPECT_EQ(f->btnOK->text(), QStringLiteral("Wybierz"));
        // Row 1 is the stocktaking surplus, which explains the kind 14, the quantity 2 and the
        // price 4 expected below.
        f->GridListaViewTable->setCurrentIndex(f->QList->index(1, 0));
        f->btnOK->click();
    });
    // Silent is true, yet the window still opens, because there are three batches to choose from.
    ASSERT_TRUE(PickCostLot(nullptr, g, w, true, -1, c, at(QStringLiteral("2030-06-10 00:00")), Decimal(1), lot));
    EXPECT_EQ(lot.SourceKind, 14);
    EXPECT_EQ(lot.SourceLineId, iwLine);
    EXPECT_EQ(lot.Available, Decimal(2));
    EXPECT_EQ(lot.Price, Decimal(4));

    auto f = browse(false);
    ASSERT_TRUE(f);
    kel::test::RecordingOpener opener;
    f->GridListaViewTable->setCurrentIndex(f->QList->index(0, 0));
    // Called by hand after each change of row, because no event loop runs here before the enabled
    // states are read.
    f->UpdateActions();
    EXPECT_TRUE(f->actOtworzDokument->isEnabled());
    EXPECT_TRUE(f->actOtworzFZ->isEnabled());
    // The signal is emitted directly, as this window is never shown and could not receive a real
    // double-click.
    emit f->GridListaViewTable->doubleClicked(f->QList->index(0, 0));
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 10);
    // The request carries the id of the receipt, not of the line the row stands for.
    EXPECT_EQ(opener.requests[0].DocumentId, pz);
    EXPECT_EQ(f->ModalResult(), 0) << "a browse double-click does not choose";
    f->actOtworzFZ->trigger();
    ASSERT_EQ(opener.requests.size(), 2u);
    EXPECT_EQ(opener.requests[1].WindowType, 4);
    EXPECT_EQ(opener.requests[1].DocumentId, fz);
    // The stocktaking batch has no purchase invoice.
    f->GridListaViewTable->setCurrentIndex(f->QList->index(1, 0));
    f->UpdateActions();
    EXPECT_FALSE(f->actOtworzFZ->isEnabled());
}

TEST_F(SelectKosztTest, SerialNumbersHintAndReadOnlyDialogAndTheDebugIdentifier)
{
    // Only the numbers of the test (the receipt may have made blank ones).
    exec(*c, QStringLiteral("DELETE FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 10 AND X_POZYCJA = :L"), {pzLine});
    // Zero padding to three digits makes the text order equal the numeric one; both the order of
    // the hint and the comparison with 'SN021' further down depend on it.
    for (int i = 1; i <= 25; ++i) {
        const int n = insertId(*c, QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN) VALUES (:N, :T, :M) "
                                                  ""),
                               {QStringLiteral("SN%1").arg(i, 3, 10, QLatin1Char('0')), g, w});
        exec(*c, QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                                "VALUES (:N, 10, :L, :P)"),
             {n, pzLine, pz});
    }
    WriteRegInt(QStringLiteral("\\Software\\VORN"), QStringLiteral("DEBUGMODE"), 1);
    auto f = browse(false);
    // Switched off again as soon as the window is built, and before the first ASSERT, so an early
    // exit cannot leave debug mode on for other tests. The debug action checked at the end stays
    // visible all the same.
    WriteRegInt(QStringLiteral("\\Software\\VORN"), QStringLiteral("DEBUGMODE"), 0);
    ASSERT_TRUE(f);
    const QStringList hint = f->SerialHint(0).split(QStringLiteral("\r\n"));
    // One heading, 21 numbers and the closing dots make 23 lines; with the heading at index 0,
    // SN021 sits at index 21.
    ASSERT_EQ(hint.size(), 23);
    EXPECT_EQ(hint.first(), QStringLiteral("Numery seryjne:"));
    EXPECT_EQ(hint[21], QStringLiteral("SN021"));
    EXPECT_EQ(hint.last(), QStringLiteral("..."));
    // Drops the history of SN022 to SN025, which leaves 21 numbers. The same window must then
    // answer with 1 + 21 = 22 lines, so the hint may not be kept from the first call.
    exec(*c, QStringLiteral("DELETE FROM NUMERSERYJNYHIST WHERE X_POZYCJA = :L AND TYPDOKUMENTU = 10 AND X_NUMERSERYJNY IN "
                            "(SELECT ID FROM NUMERSERYJNY WHERE NUMER > 'SN021' AND X_TOWAR = :T)"),
         {pzLine, g});
    // Twenty-one numbers exactly: all of them, nothing more to hint at.
    const QStringList all = f->SerialHint(0).split(QStringLiteral("\r\n"));
    EXPECT_EQ(all.size(), 22);
    EXPECT_EQ(all.last(), QStringLiteral("SN021"));
    EXPECT_EQ(f->SerialHint(1), QStringLiteral("Brak numerów seryjnych"));

    TEditorInputs seen;
    int opened = 0;
    // Takes the place of the serial number editor while in scope and returns an empty window, so
    // nothing opens. It writes to seen and opened by reference, which is why they are declared
    // before it.
    TScopedWindow stub(QStringLiteral("ShowEditNumerySeryjneForm"), TEditorFactory([&](const TEditorInputs& In) {
                           ++opened;
                           seen = In;
                           return TWindow();
                       }));
    f->GridListaViewTable->setCurrentIndex(f->QList->index(0, 0));
    f->UpdateActions();
    ASSERT_TRUE(f->actNumerySeryjne->isEnabled());
    f->actNumerySeryjne->trigger();
    ASSERT_EQ(opened, 1);
    // The editor has to work on the very connection of the list, and without committing on it when
    // closed.
    EXPECT_EQ(seen.Connection, c);
    EXPECT_EQ(seen.Values.value(QStringLiteral("Kind")).toInt(), 10);
    EXPECT_EQ(seen.Values.value(QStringLiteral("LineId")).toInt(), pzLine);
    EXPECT_EQ(seen.Values.value(QStringLiteral("WarehouseId")).toInt(), w);
    EXPECT_TRUE(seen.Values.value(QStringLiteral("ReadOnly")).toBool());
    EXPECT_FALSE(seen.Values.value(QStringLiteral("CommitOnClose")).toBool());

    ASSERT_TRUE(f->actDebugModeIdentyfikator->isVisible());
    recorder().clear();
    f->actDebugModeIdentyfikator->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Identyfikator bieżącego dokumentu: %1\r\nTyp bieżącego dokumentu: 10").arg(pz));
}

TEST_F(SelectKosztTest, ViewsOfTheGoodsCardListAndReportsThroughTheirLaunchers)
{
    RegisterStockWindows();
    const int other = Warehouse(QStringLiteral("Drugi"));
    Receipt(other, QStringLiteral("2030-06-01 10:00"), g, QStringLiteral("3"), QStringLiteral("9.00"));
    // A value no list can have, so a callback that never ran is not mistaken for an empty list.
    int rows = -1;
    QString caption;
    // Shared by the four calls below, but it has to be queued anew before each of them. It closes
    // the window itself, otherwise the blocking call would not return.
    auto look = [&] {
        auto* f = qobject_cast<TSelectKosztForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        rows = f->QList->rowCount();
        caption = f->btnCancel->text();
        f->btnCancel->click();
    };
    whenModal(look);
    // Warehouse 0 covers every warehouse: the three batches of the fixture plus the receipt just
    // made in the other one.
    ShowCostLotsOfGoods(nullptr, g, 0, at(QStringLiteral("2030-06-10 00:00")), Decimal());
    EXPECT_EQ(rows, 4) << "the batches of both warehouses";
    whenModal(look);
    ShowCostLotsForWarehouses(nullptr, g, {other}, at(QStringLiteral("2030-06-10 00:00")));
    EXPECT_EQ(rows, 1);
    whenModal(look);
    // An empty list of warehouses selects nothing, in contrast to the 0 above, which selects them
    // all.
    ShowCostLotsForWarehouses(nullptr, g, {}, at(QStringLiteral("2030-06-10 00:00")));
    EXPECT_EQ(rows, 0);
    whenModal(look);
    // Of the four batches two come from receipts, and just one of those lies in warehouse w.
    ShowPZCostLotsOfGoods(nullptr, g, w, 0, c, at(QStringLiteral("2030-06-10 00:00")), Decimal(5));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(caption, QStringLiteral("Zamknij"));
}

// The line operations of the sales invoice window: the fiscal line limit,
// the barcode reader (through keys), sales orders, the quantity checks,
// deleting lines with advances, a refused statement, packaging, prices and
// notes, the work document and the number change.
#include "tests/documents/sales/SalesFixture.h"

#include "core/DrukarkiGlobals.h"
#include "core/vornNetId.h"
#include "documents/base/WorkDocument.h"
#include "ui/BaseModalForm.h"
#include "ui/DecimalEdit.h"
#include "ui/launchers/WindowRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using kel::Decimal;
using kel::salestest::SalesFixture;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

// Every test starts with two goods, 50 pieces of each received at w, and with no DF row for this
// computer. kawa has a unit code, a pack code of 6 and the price 20.00; herbata has a unit code
// only. Many expected texts below are worked out from these numbers.
class InvoiceLines : public SalesFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because Goods(), Receipt(), c and w are used straight after
        // it.
        SalesFixture::SetUp();
        kawa = Goods(QStringLiteral("Kawa"), QStringLiteral("KW"));
        herbata = Goods(QStringLiteral("Herbata"), QStringLiteral("HB"));
        // The 50 pieces are the limit that the stock warning quotes later as "50,000". The receipt
        // price of 10.00 differs on purpose from the sales price of 20.00 set below, so a test can
        // tell which of the two reached a line.
        Receipt(w, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("50"), QStringLiteral("10.00"));
        Receipt(w, QStringLiteral("2017-05-10 10:00"), herbata, QStringLiteral("50"), QStringLiteral("5.00"));
        // Blanks are taken out of the unique text, so the code stored in the database and the code
        // typed key by key in scan() are one unbroken string.
        kawaCode = unique(QStringLiteral("590KAWA")).remove(QLatin1Char(' '));
        kawaPack = unique(QStringLiteral("590KAWA6")).remove(QLatin1Char(' '));
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = :K, CENA = 20.00 WHERE ID = :T"), {kawaCode, kawa});
        // One scan of this code stands for 6 pieces of kawa, whatever quantity is set in the
        // reader panel.
        kel::test::exec(*c, QStringLiteral("INSERT INTO KODZBIORCZY (KOD, X_TOWAR, ILOSC) VALUES (:K, :T, 6)"),
                        {kawaPack, kawa});
        herbataCode = unique(QStringLiteral("590HERB")).remove(QLatin1Char(' '));
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = :K WHERE ID = :T"), {herbataCode, herbata});
        // A DF row under this host name is what makes the 48-line limit apply. A row left from an
        // earlier run would change the result of the case without a printer.
        kel::test::exec(*c, QStringLiteral("DELETE FROM DF WHERE HOST = :H"), {GetLocalComputerName()});
    }

    void TearDown() override
    {
        // The row is keyed by the computer and not by the test's own data, so it is removed here
        // by name while the base fixture is still set up.
        kel::test::exec(*c, QStringLiteral("DELETE FROM DF WHERE HOST = :H"), {GetLocalComputerName()});
        SalesFixture::TearDown();
    }

    // Types the code into the lines grid as the reader does, then Enter.
    void scan(TDokumentFSForm* F, const QString& Code)
    {
        // Each character goes to the grid as its own key press, so the code is collected by the
        // same key handling as a reader's input. Return ends the code and starts the search for
        // the goods.
        F->LinesGrid()->setFocus();
        QTest::keyClicks(F->LinesGrid(), Code);
        QTest::keyClick(F->LinesGrid(), Qt::Key_Return);
    }

    // Adds Count lines of herbata, one piece at price 1 each, numbered 1 to Count. With Count = 3
    // the LP values are 1, 2 and 3. The rows go in by SQL, past the window's own checks, so a
    // window can be filled to 48 lines or beyond without a message.
    void addLines(TDokumentFSForm* F, int Count)
    {
        // The insert runs on the window's own connection, so the lines belong to the work the
        // window has not saved yet.
        kel::test::exec(*F->Connection(), QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, X_TOWAR, ILOSC, CENANETTO, LP) "
                                                         "SELECT :F, :T, 1, 1, G FROM generate_series(1, :N) G"),
                        {F->DocumentId, herbata, Count});
        // The window knows nothing of rows inserted by SQL; without the reload its model would
        // still show the old lines.
        F->RefreshLines();
    }

    // Selects whole rows and makes the last one in the list the current row. Rows must not be
    // empty, because last() needs an element. For {1, 0} the rows 0 and 1 are selected and row 0
    // is current.
    void selectRows(TDokumentFSForm* F, const QList<int>& Rows)
    {
        QItemSelectionModel* s = F->LinesGrid()->selectionModel();
        s->clearSelection();
        // NoUpdate moves only the current index. The selection is built by the loop alone, so the
        // current row is not selected through this call.
        s->setCurrentIndex(F->LinesModel()->index(Rows.last(), 0), QItemSelectionModel::NoUpdate);
        for (int r : Rows)
            s->select(F->LinesModel()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Row ids in TOWAR, filled by SetUp() for each test.
    int kawa = 0, herbata = 0;
    QString kawaCode, kawaPack, herbataCode;
};

TEST_F(InvoiceLines, AFiscalPrinterLimitsAReceiptTo48Lines)
{
    // Until the picker is registered here its launcher answers "not
    // available": that message shows that the picker was reached.
    const QString reached = WindowNotAvailableMessage();
    // One opening of the window: printer decides whether a DF row exists, lines is the count
    // before AddLine(). refusal is compared only when reachesPicker is false.
    struct Case {
        bool printer;
        int window;
        int lines;
        bool reachesPicker;
        QString refusal;
    };
    // The limit is checked before the new line exists: 47 lines still leave room for the 48th,
    // while 48 lines are already full. Without a printer even 60 lines do not stop the picker.
    const Case cases[] = {
        {true, dwtParagon, 47, true, {}},
        {true, dwtParagon, 48, false, QStringLiteral("Maksymalna liczba pozycji dla paragonu fiskalnego wynosi 48")},
        {false, dwtParagon, 60, true, {}},
    };
    for (const Case& k : cases) {
        // Names the number of lines in a failure message, since all cases share the same
        // assertions.
        SCOPED_TRACE(k.lines);
        // Each case starts without the row, so the printer of the second case does not carry over
        // into the third.
        kel::test::exec(*c, QStringLiteral("DELETE FROM DF WHERE HOST = :H"), {GetLocalComputerName()});
        if (k.printer)
            kel::test::exec(*c, QStringLiteral("INSERT INTO DF (HOST, TYP) VALUES (:H, 0)"), {GetLocalComputerName()});
        // Opened after the DF row is written or removed, so the window finds the right state
        // whether it looks on opening or only in AddLine().
        TDokumentFSForm* f = open(0, {}, k.window);
        ASSERT_NE(f, nullptr);
        addLines(f, k.lines);
        // Messages from opening and filling the window are dropped, so the count below belongs to
        // AddLine() alone.
        recorder().clear();
        f->AddLine();
        // Exactly one message is right in both outcomes: either the picker's "not available" text
        // or the refusal, but not both.
        ASSERT_EQ(recorder().count(), 1u);
        if (k.reachesPicker) {
            EXPECT_EQ(recorder().last().text(), reached);
        } else {
            EXPECT_EQ(recorder().last().text(), k.refusal);
            EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
        }
        closeWindows();
    }
    // An invoice asks instead; No keeps the picker closed.
    kel::test::exec(*c, QStringLiteral("INSERT INTO DF (HOST, TYP) VALUES (:H, 0)"), {GetLocalComputerName()});
    // open(0) without a window kind gives an invoice, where the same 48 lines lead to a question
    // and not to a refusal.
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    addLines(f, 48);
    recorder().clear();
    // The answer is queued before the call, because the question is asked and answered inside
    // AddLine().
    recorder().answer(ModalResult::No);
    f->AddLine();
    // One message means that the question was the only one: after No the picker's text does not
    // follow.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Faktura z liczbą pozycji większą od 48 nie będzie mogła zostać "
                                                       "sfiskalizowana.Kontynuować operację?"));
    // The recorder is not cleared here, so only the last message counts. After Yes the question is
    // followed by the picker's text.
    recorder().answer(ModalResult::Yes);
    f->AddLine();
    EXPECT_EQ(recorder().last().text(), reached);
}

TEST_F(InvoiceLines, TheBarcodeReaderAddsPacksUnitsAndIncreasesTheSameGoods)
{
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    // The panel and the handling of typed codes are tested in this mode; it is switched on before
    // the first scan.
    f->SetBarcodeMode(true);
    EXPECT_TRUE(f->BarcodePanel()->isVisibleTo(f));
    recorder().clear();
    // The pack code brings its own 6 pieces, although no quantity has been set in the panel.
    scan(f, kawaPack);
    EXPECT_EQ(quantities(f), QStringLiteral("%1:6").arg(kawa));
    // A code that was found leaves the buffer at once, without waiting for the pause; the next
    // scan can follow immediately.
    EXPECT_TRUE(f->BarcodeTyped().isEmpty());
    // A unit code takes the reader's quantity; the same goods go onto the
    // first line of them.
    f->BarcodeQuantityEdit()->setValue(Decimal(3));
    // 6 pieces from the pack and 3 from the unit code meet on one line and give 9.
    scan(f, kawaCode);
    EXPECT_EQ(quantities(f), QStringLiteral("%1:9").arg(kawa));
    // The quantity of 3 stays in the panel after a scan, so the next goods get 3 pieces as well.
    scan(f, herbataCode);
    EXPECT_EQ(quantities(f), QStringLiteral("%1:9 %2:3").arg(kawa).arg(herbata));
    // Three scans of two goods make two rows. This asks the model, while quantities() reports
    // goods and amounts, so the screen must have followed too.
    EXPECT_EQ(f->LinesModel()->rowCount(), 2);
    // The price of the customer, in the invoice's mode.
    EXPECT_EQ(kel::test::text(*f->Connection(), QStringLiteral("SELECT CENANETTO FROM FS_X_POZYCJA WHERE X_FS = :F AND X_TOWAR = :T"),
                              {f->DocumentId, kawa}),
              QStringLiteral("20.0000"));
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_TRUE(f->Modified);
}

TEST_F(InvoiceLines, AnUnknownCodeAddsNothingAndTheBufferEmptiesAfter300ms)
{
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    f->SetBarcodeMode(true);
    // The capture reads the time from this variable, so the test can stand exactly at 299 and 300
    // ms without really waiting.
    qint64 now = 0;
    f->BarcodeCapture().SetClock([&now] { return now; });
    recorder().clear();
    // The quote, the semicolon and the words after them are part of the typed code. They must be
    // looked up as plain text that matches no goods: no line, no message, and FS is still there
    // for the next scan.
    scan(f, QStringLiteral("0000NIEMA'; DROP TABLE FS; --"));
    EXPECT_EQ(lineCount(f), 0);
    EXPECT_EQ(recorder().count(), 0u);
    // Together with the step of 1 ms below this fixes the edge: at 299 ms the text is still held,
    // at 300 ms it is gone.
    now += 299;
    EXPECT_FALSE(f->BarcodeTyped().isEmpty()) << "kept until the pause of 300 ms is over";
    now += 1;
    EXPECT_TRUE(f->BarcodeTyped().isEmpty());
    // The next scan starts from an empty buffer.
    scan(f, kawaCode);
    // Had the unknown code stayed in the buffer, kawaCode would have been appended to it and
    // nothing would have been found.
    EXPECT_EQ(lineCount(f), 1);
}

TEST_F(InvoiceLines, ASalesOrderMergedTwiceAddsNoLineTwice)
{
    // The order is for the same customer that the other tests invoice.
    const int order = kel::test::insertId(*c, QStringLiteral("INSERT INTO ZMO (X_FIRMA, DATA, NR) VALUES (:F, '2017-05-11', 'Z/1')"),
                                          {customer});
    const int vat = md->vat23();
    // The values are listed in the order in which the names first appear: :Z, :A, :V, :B. A name
    // used again, such as :Z or :V, takes the same value and is not listed twice.
    kel::test::exec(*c,
                    QStringLiteral("INSERT INTO ZMO_X_POZYCJA (X_ZMO, LP, X_TOWAR, ILOSC, CENANETTO, X_VAT, X_ZM_STATUS) "
                                   "VALUES (:Z, 1, :A, 2, 20.00, :V, 1), (:Z, 2, :B, 5, 4.00, :V, 1)"),
                    {order, kawa, vat, herbata});
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    // A line of the same goods at another price stays apart.
    kel::test::exec(*f->Connection(), QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) "
                                                     "VALUES (:F, 1, :T, :V, 1, 3.00)"),
                    {f->DocumentId, herbata, vat});
    // The order's 5 pieces of herbata cost 4.00 and the line already there costs 3.00, so they get
    // a line of their own. The result is three lines: 1 herbata, 2 kawa, 5 herbata.
    f->AddLinesFromSalesOrder(order);
    EXPECT_EQ(quantities(f), QStringLiteral("%1:1 %2:2 %1:5").arg(herbata).arg(kawa));
    // The second merge finds the lines made by the first one and adds to them: 2 + 2 = 4 and 5 + 5
    // = 10. The line at 3.00 stays at 1.
    f->AddLinesFromSalesOrder(order);
    EXPECT_EQ(quantities(f), QStringLiteral("%1:1 %2:4 %1:10").arg(herbata).arg(kawa));
    // Only the two merged lines point to an order line; the one inserted by hand has no such link
    // and must not gain one.
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F AND X_ZMO_X_POZYCJA IS NOT NULL"),
                       {f->DocumentId})
                  .toInt(),
              2);
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT string_agg(LP::text, ',' ORDER BY LP) FROM FS_X_POZYCJA WHERE X_FS = :F"),
                       {f->DocumentId})
                  .toString(),
              QStringLiteral("1,2,3"));
    EXPECT_TRUE(f->Modified);
}

TEST_F(InvoiceLines, AQuantityAboveStockWarnsAndAboveTheBatchIsRefused)
{
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    // The line names the warehouse w, where SetUp() received 50 pieces of kawa.
    kel::test::exec(*f->Connection(), QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_MAGAZYN, ILOSC, CENANETTO) "
                                                     "VALUES (:F, 1, :T, :M, 1, 10)"),
                    {f->DocumentId, kawa, w});
    f->RefreshLines();
    recorder().clear();
    // 60 is more than the 50 in stock, yet the edit returns true and is kept: this message is only
    // a warning.
    EXPECT_TRUE(f->EditLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("60")));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Uwaga: Dostępna ilość towaru:   50,000\r\n"
                                                       "Nie będzie można utworzyć pełnego wydania towaru do faktury."));
    EXPECT_EQ(quantities(f), QStringLiteral("%1:60").arg(kawa));
    // A warning while editing does not count as consent to a shortage; that value stays empty.
    EXPECT_FALSE(f->AcceptedShortage().has_value());
    recorder().clear();
    // A negative quantity is refused, so the edit returns false, unlike the shortage above.
    EXPECT_FALSE(f->EditLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("-1")));
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Wprowadzana ilość nie może być mniejsza od 0."));
    closeWindows();

    // Delivery choice: the line draws on a batch of 4 (the rest of 6 went
    // to another issue); 5 is refused, 4 accepted.
    SetMethod(true);
    // The batch is a receipt of its own, separate from the 50 pieces of herbata received in
    // SetUp().
    const int lot = Receipt(w, QStringLiteral("2017-05-11 10:00"), herbata, QStringLiteral("10"), QStringLiteral("5.00"));
    // This entry takes 6 of the 10 pieces from the batch, which leaves 10 - 6 = 4 for the invoice
    // line.
    kel::test::exec(*c, QStringLiteral("INSERT INTO KOSZT (TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, X_TOWAR, WYD_TYP) "
                                       "VALUES (10, :L, 6, :T, 11)"),
                    {lot, herbata});
    TDokumentFSForm* g = open(0);
    ASSERT_NE(g, nullptr);
    // The pair KOSZT_TYPDOKUMENTU and KOSZT_IDDOKUMENTU ties the line to the batch. It carries the
    // same type 10 and the same id as the entry above, which is how the 6 pieces taken are found.
    kel::test::exec(*g->Connection(), QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_MAGAZYN, ILOSC, CENANETTO, "
                                                     "KOSZT_TYPDOKUMENTU, KOSZT_IDDOKUMENTU) VALUES (:F, 1, :T, :M, 1, 10, 10, :L)"),
                    {g->DocumentId, herbata, w, lot});
    g->RefreshLines();
    recorder().clear();
    // The batch sets the limit, not the warehouse: the other 50 pieces of herbata do not help a
    // line that draws on this batch.
    EXPECT_FALSE(g->EditLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("5")));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Dostępna ilość z dokumentu źródłowego:    4,000"));
    // The refused value leaves no trace, the line keeps its 1 piece.
    EXPECT_EQ(quantities(g), QStringLiteral("%1:1").arg(herbata));
    // The whole rest of the batch may be used; the limit itself is allowed.
    EXPECT_TRUE(g->EditLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("4")));
    EXPECT_EQ(quantities(g), QStringLiteral("%1:4").arg(herbata));
}

TEST_F(InvoiceLines, LinesAreDeletedOnlyWhenNoneOfThemCarriesAnAdvance)
{
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    addLines(f, 3);
    // The id is kept because row numbers shift once lines are deleted; it identifies the line with
    // the advance to the end of the test.
    const int second = f->LinesModel()->RowId(1);
    // The lines are not reloaded after this update, so DeleteLines() cannot rely on what the model
    // loaded earlier to notice the advance.
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE FS_X_POZYCJA SET X_FS_X_POZYCJA_ZALICZKA = 1 WHERE ID = :ID"),
                    {second});
    // The current line has no advance; the other selected one does.
    selectRows(f, {1, 0});
    recorder().clear();
    f->DeleteLines();
    // The refusal comes in place of the confirmation: a single message, and no answer had to be
    // queued.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie można usunąć pozycji ponieważ pobrano do niej zaliczkę"));
    // All or nothing: row 0 has no advance but stays, because row 1 was selected with it.
    EXPECT_EQ(lineCount(f), 3);

    // Rows 0 and 2 leave out the line with the advance. An advance on a line that is not selected
    // does not block the others.
    selectRows(f, {0, 2});
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    f->DeleteLines();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy usunąć wybrane pozycje?"));
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Usuń pozycje"));
    EXPECT_EQ(lineCount(f), 1);
    EXPECT_EQ(f->LinesModel()->RowId(0), second);
    // The remaining line had number 2 and becomes number 1, so the numbering has no gap after
    // deleting.
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT LP FROM FS_X_POZYCJA WHERE ID = :ID"), {second}).toInt(), 1);
}

TEST_F(InvoiceLines, ARefusedStatementUndoesOnlyItsOperation)
{
    // The trigger compares the goods with a setting of the session. Where the setting was never
    // made, current_setting(..., true) gives NULL, the comparison is not true and the insert
    // passes. OR REPLACE and IF EXISTS let the test run again after a run that was broken off.
    kel::test::exec(*c, QStringLiteral(
                            "CREATE OR REPLACE FUNCTION TEST_REFUSE_GOODS() RETURNS trigger LANGUAGE plpgsql AS $$ "
                            "BEGIN IF NEW.X_TOWAR = CAST(current_setting('kel.refused_goods', true) AS integer) THEN "
                            "RAISE EXCEPTION 'Odmowa próbna'; END IF; RETURN NEW; END $$; "
                            "DROP TRIGGER IF EXISTS TEST_REFUSE_GOODS ON FS_X_POZYCJA; "
                            "CREATE TRIGGER TEST_REFUSE_GOODS BEFORE INSERT ON FS_X_POZYCJA FOR EACH ROW "
                            "EXECUTE FUNCTION TEST_REFUSE_GOODS()"));
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    // Only the window's connection names herbata as refused. The last argument, false, makes the
    // setting last for the session and not just for one transaction.
    kel::test::exec(*f->Connection(), QStringLiteral("SELECT set_config('kel.refused_goods', :G, false)"),
                    {QString::number(herbata)});
    f->SetBarcodeMode(true);
    qint64 now = 0;
    // The test's own clock again, so the refused code can be made to expire without a real wait.
    f->BarcodeCapture().SetClock([&now] { return now; });
    recorder().clear();
    scan(f, herbataCode);
    EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
    // Only a part of the text is compared, as the error may carry more than the words raised by
    // the trigger.
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("Odmowa próbna")));
    // The refused code is gone once the reader's pause is over.
    now += 300;
    recorder().clear();
    // After an error PostgreSQL accepts no further statement in the transaction until it is rolled
    // back, at least to a savepoint. This scan can add its line only if the refused operation was
    // undone that far.
    scan(f, kawaCode);
    EXPECT_EQ(recorder().count(), 0u);
    // One line of kawa and none of herbata: the refused insert left nothing behind, and work after
    // it is kept.
    EXPECT_EQ(quantities(f), QStringLiteral("%1:1").arg(kawa));
    // The document still saves (with its customer and payment form; the
    // goods are not issued and nothing is printed).
    const int form = kel::test::insertId(*c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (DNI, NAZWA, ROZLICZ) "
                                                            "VALUES (14, 'przelew', false)"));
    // The header row is changed on the window's connection, because the document is not saved yet
    // and its row belongs to that work.
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE FS SET X_FIRMA = :C, X_FORMAPLATNOSCI = :P WHERE ID = :F"),
                    {customer, form, f->DocumentId});
    // The customer and the payment form were written past the window, so it has to read them
    // before saving.
    f->RefreshHeader();
    // Two questions are expected during the save, and their answers are queued beforehand: one
    // about issuing the goods, one about printing.
    recorder().answer(kel::ui::ModalResult::No);
    recorder().answer(kel::ui::ModalResult::No);
    f->btnZapisz->trigger();
    EXPECT_TRUE(f->SaveSucceeded);
    // Read through other and not through the window's connection, so the line is counted only if
    // the save was really committed.
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {f->DocumentId})
                  .toInt(),
              1);
    // The trigger refuses only in a session that names the goods.
    closeWindows();
    // Dropping a trigger needs an exclusive lock on the table. The windows are closed first, since
    // an open transaction that used FS_X_POZYCJA would keep this statement waiting.
    kel::test::exec(*c, QStringLiteral("DROP TRIGGER TEST_REFUSE_GOODS ON FS_X_POZYCJA"));
}

TEST_F(InvoiceLines, PackagingIsAddedByIdsAndPricesAreCompletedOnlyWhereMissing)
{
    const int box = kel::test::insertId(*c, QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES (:N)"),
                                        {unique(QStringLiteral("Karton"))});
    const int pallet = kel::test::insertId(*c, QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES (:N)"),
                                           {unique(QStringLiteral("Paleta"))});
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    // Works on the window's connection and document, but is called directly, without the window's
    // buttons or dialogs.
    kel::sales::TInvoiceLines lines(*f->Connection(), f->DocumentId);
    // The ids 0 and -5 name no packaging and are passed over. The two real ones get a row each
    // with quantity 1 and weight 0.
    lines.AddPackaging({pallet, box, 0, -5});
    // Sorted by id, so the carton comes first although the pallet was passed first: it was
    // inserted earlier and has the lower id.
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT string_agg(X_OPAKOWANIE || ':' || ILOSC || ':' || TRIM_SCALE(WAGA), ' ' "
                                         "ORDER BY X_OPAKOWANIE) FROM DOKUMENT_X_OPAKOWANIE WHERE X_FS = :F"),
                       {f->DocumentId})
                  .toString(),
              QStringLiteral("%1:1:0 %2:1:0").arg(box).arg(pallet));

    // Price completion: a line with a price keeps it; one without takes the
    // customer's special price, another the price of the customer's level.
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET CENA = 7.00, CENA_1 = 6.00 WHERE ID = :T"), {herbata});
    // D_CENA = 1 points the customer to CENA_1. For herbata that means 6.00 and not the general
    // price of 7.00.
    kel::test::exec(*c, QStringLiteral("UPDATE FIRMA SET D_CENA = 1 WHERE ID = :F"), {customer});
    const int special = Goods(QStringLiteral("Cukier"));
    const int discount = md->discount(QStringLiteral("5"));
    // The special price comes with a discount, and both must reach the line.
    kel::test::exec(*c, QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, CENASPECJALNA, X_RABAT) VALUES (:F, :T, 3.50, :R)"),
                    {customer, special, discount});
    // The second line has the price 0 and the third has NULL; both count as having no price.
    kel::test::exec(*f->Connection(),
                    QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, ILOSC, CENANETTO) VALUES "
                                   "(:F, 1, :A, 1, 12.00), (:F, 2, :B, 1, 0), (:F, 3, :C, 1, NULL)"),
                    {f->DocumentId, kawa, herbata, special});
    lines.CompletePrices(customer);
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT string_agg(TRIM_SCALE(CENANETTO)::text || '/' || COALESCE(X_RABAT, 0), ' ' "
                                         "ORDER BY LP) FROM FS_X_POZYCJA WHERE X_FS = :F"),
                       {f->DocumentId})
                  .toString(),
              QStringLiteral("12/0 6/0 3.5/%1").arg(discount));

    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET UWAGI = 'Kruche' WHERE ID = :T"), {herbata});
    // Only herbata has notes, so the text holds a single entry ended by CR LF; the other two lines
    // add no blank ones.
    EXPECT_EQ(lines.NotesFromGoods(), QStringLiteral("Kruche\r\n"));
}

// The net-price dialog answering at once with the values a test gives it.
class TAnsweringDialog : public TBaseModalForm {
public:
    TAnsweringDialog(QWidget* Owner, int Result_) : TBaseModalForm(Owner), Result(Result_) {}
    // The code the dialog closes with, mrOk or mrCancel in these tests.
    int Result;

protected:
    // Closing is put off with a timer of 0 ms, so done() runs from the event loop after the show
    // has been handled, and not in the middle of FormShow().
    void FormShow() override
    {
        TBaseModalForm::FormShow();
        QTimer::singleShot(0, this, [this] { done(Result); });
    }
};

TEST_F(InvoiceLines, TheGroupUpdateSetsPriceAndRateOfTheSelectedLinesOnly)
{
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    addLines(f, 3);
    const int rate8 = md->vatRate(QStringLiteral("8"));
    // What the dialog will answer next. The factory below holds it by reference, so assigning a
    // new value is enough to prepare the next call.
    struct Answer {
        int result;
        QString price;
        int vat;
    } answer{};
    // Declared after answer and therefore destroyed before it, so the callbacks never hold a
    // reference to a value that is gone.
    TScopedWindow dialog(QStringLiteral("ShowEditCenaNettoForm"),
                                      TEditorFactory([&](const TEditorInputs& In) {
                                          // The result is copied when the dialog is made, while
                                          // the price and the rate are read only when the window
                                          // asks for the values. answer must therefore be set
                                          // before the action is triggered.
                                          auto* d = new TAnsweringDialog(In.Owner, answer.result);
                                          return TWindow(d, [&answer] {
                                              // parse() is dereferenced without a check, so each
                                              // price in this test has to be a valid number
                                              // written with a dot.
                                              return QVariantMap{
                                                  {QStringLiteral("NET_PRICE"),
                                                   QVariant::fromValue(*Decimal::parse(answer.price))},
                                                  {QStringLiteral("VAT_ID"), answer.vat}};
                                          });
                                      }));
    // Gives the lines in LP order as price/flag, where the flag tells whether the line has rate8.
    // A line without a rate counts as false.
    const auto lines = [&] {
        return onWindow(f, QStringLiteral("SELECT string_agg(TRIM_SCALE(CENANETTO)::text || '/' || "
                                          "COALESCE(X_VAT = :V, false)::text, ' ' ORDER BY LP) FROM FS_X_POZYCJA WHERE X_FS = :F"),
                        {rate8, f->DocumentId})
            .toString();
    };
    // Row 1 is left out between two selected rows, so a change applied to a whole range would
    // show.
    selectRows(f, {0, 2});

    // A price and a rate: both go to the selected lines, the middle one keeps its own.
    answer = {mrOk, QStringLiteral("4.50"), rate8};
    f->BulkChangeAction()->trigger();
    EXPECT_EQ(lines(), QStringLiteral("4.5/true 1/false 4.5/true"));
    EXPECT_TRUE(f->Modified);

    // A rate alone leaves the prices; a cancelled dialog changes nothing.
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE FS_X_POZYCJA SET X_VAT = :V WHERE X_FS = :F"),
                    {md->vat23(), f->DocumentId});
    // All lines were just moved to another rate by SQL, so that a later "true" can come only from
    // the next dialog.
    f->RefreshLines();
    selectRows(f, {1});
    // A price of 0 means that no price was entered: the line keeps its 1 and only the rate
    // changes.
    answer = {mrOk, QStringLiteral("0"), rate8};
    f->BulkChangeAction()->trigger();
    EXPECT_EQ(lines(), QStringLiteral("4.5/false 1/true 4.5/false"));
    // The cancelled dialog still offers 9.00 and rate8. If its values were used, the first line
    // would read 9/true.
    answer = {mrCancel, QStringLiteral("9.00"), rate8};
    selectRows(f, {0});
    f->BulkChangeAction()->trigger();
    EXPECT_EQ(lines(), QStringLiteral("4.5/false 1/true 4.5/false"));
    EXPECT_EQ(recorder().count(), 0u);
}

// "Podepnij pozycje wydania do pozycji faktury" opens the invoice's own
// binding dialog for the current line and reloads the lines when it bound.
TEST_F(InvoiceLines, IssueLinesAreBoundToTheCurrentLineInTheServiceCostDialog)
{
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    addLines(f, 2);
    // Keeps the inputs of the last call, so they can be checked after the action has returned.
    TEditorInputs seen;
    // Read by reference each time the values are asked for; the same registered dialog first
    // reports nothing bound and later a binding.
    bool bound = false;
    TScopedWindow dialog(QStringLiteral("ShowEditKosztUslugiForm"), TEditorFactory([&](const TEditorInputs& In) {
                             seen = In;
                             auto* d = new TAnsweringDialog(In.Owner, mrOk);
                             // The dialog closes with mrOk both times, so only FLAG tells the
                             // window whether anything was bound.
                             return TWindow(d, [&bound] { return QVariantMap{{QStringLiteral("FLAG"), bound}}; });
                         }));
    selectRows(f, {1});
    // Clears the mark that adding lines or opening may have left, so the checks below see only
    // what the action does.
    f->SetModified(false);
    f->LinkIssueAction()->trigger();
    EXPECT_EQ(seen.Launcher, QStringLiteral("ShowEditKosztUslugiForm"));
    // The dialog gets the window's own connection and so sees lines that are not saved yet.
    EXPECT_EQ(seen.Connection, f->Connection());
    EXPECT_EQ(seen.Values.value(QStringLiteral("InvoiceId")).toInt(), f->DocumentId);
    // selectRows() made row 1 current, so its id is expected, and the text of the line starts with
    // its number, "2. ".
    EXPECT_EQ(seen.Values.value(QStringLiteral("LineId")).toInt(), f->LinesModel()->RowId(1));
    EXPECT_TRUE(seen.Values.value(QStringLiteral("LineText")).toString().startsWith(QStringLiteral("2. ")));
    EXPECT_FALSE(f->Modified) << "nothing bound, nothing changed";
    bound = true;
    f->LinkIssueAction()->trigger();
    EXPECT_TRUE(f->Modified);
}

TEST_F(InvoiceLines, ExtraItemsBelongToTheInvoiceAndAreChangedAndDeletedInPlace)
{
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    // What the extra-item picker does with the window's query.
    f->ExtraItemsQuery()->insert();
    // The fields are set between insert() and post(). The invoice's id is not among them, yet the
    // row is found by X_FS below, so the window's query supplies it.
    f->ExtraItemsQuery()->setValue(QStringLiteral("OPIS"), QStringLiteral("Transport – dowóz"));
    f->ExtraItemsQuery()->setValue(QStringLiteral("WARTOSC"), QStringLiteral("25.00"));
    f->ExtraItemsQuery()->post();
    // The row was posted through the query, so the grid's model is reloaded before it is counted.
    f->RefreshExtraGrids();
    ASSERT_EQ(f->ExtraItemsModel()->rowCount(), 1);
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJADODATKOWA WHERE X_FS = :F"), {f->DocumentId}).toInt(), 1);
    // Column 1 edits WARTOSC. The amount is typed with a decimal comma and stored as 30.50.
    EXPECT_TRUE(f->ExtraItemsModel()->setData(f->ExtraItemsModel()->index(0, 1), QStringLiteral("30,50")));
    EXPECT_EQ(kel::test::text(*f->Connection(), QStringLiteral("SELECT WARTOSC FROM FS_X_POZYCJADODATKOWA WHERE X_FS = :F"),
                              {f->DocumentId}),
              QStringLiteral("30.50"));
    recorder().clear();
    // Text that is no number is refused with one error and a false result.
    EXPECT_FALSE(f->ExtraItemsModel()->setData(f->ExtraItemsModel()->index(0, 1), QStringLiteral("dużo")));
    EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
    f->DeleteExtraItem();
    EXPECT_EQ(f->ExtraItemsModel()->rowCount(), 0);
    // Checked in the table as well, because the row must be deleted there and not just disappear
    // from the model.
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJADODATKOWA WHERE X_FS = :F"), {f->DocumentId}).toInt(), 0);
}

TEST_F(InvoiceLines, TheSerialNumberCellNeedsExactlyOneIssueLine)
{
    const int serial = Goods(QStringLiteral("Wiertarka"), QStringLiteral("WR"), QStringLiteral("100.00"), true);
    // The invoice is committed first, since issue lines made outside the window will refer to its
    // line.
    const int fs = committedInvoice({serial});
    // The invoice has one line, so the query gives a single id.
    const int line = kel::test::value(*c, QStringLiteral("SELECT ID FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs}).toInt();
    TDokumentFSForm* f = open(fs);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->LinesModel()->Value(0, QStringLiteral("NUMERY")).toString(), QStringLiteral("N"));
    recorder().clear();
    f->ShowLineSerialNumbers(0);
    // With no issue line there is nothing whose numbers could be shown, and the user gets this
    // message.
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Brak pozycji wydania."));
    closeWindows();
    // Two issues of the invoice serve the line.
    for (int i = 0; i < 2; ++i) {
        // Each pass makes a separate issue with one piece. Both issue lines carry the same invoice
        // line id, and WZ_X_FS ties each issue to the invoice.
        const int wz = IssueHeader(w, QStringLiteral("2017-05-12 10:00"));
        md->issueLine(wz, serial, QStringLiteral("1"), line);
        kel::test::exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
    }
    // The invoice is opened again after the issues were made, so the window works on the new
    // state.
    TDokumentFSForm* g = open(fs);
    ASSERT_NE(g, nullptr);
    recorder().clear();
    g->ShowLineSerialNumbers(0);
    // Two issue lines are one too many: the window cannot tell which one is meant and does not
    // pick one itself.
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Z pozycją faktury powiązana jest większa ilość pozycji wydania."));
}

TEST_F(InvoiceLines, ATwoLineInvoiceSavedAsAWorkDocumentLoadsIntoANewInvoice)
{
    // The directory and the saved file are removed when dir goes out of scope, also when an
    // assertion ends the test early.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    f->SetBarcodeMode(true);
    // The pack gives 6 pieces of kawa and the unit code 1 of herbata, the amounts expected again
    // after loading.
    scan(f, kawaPack);
    scan(f, herbataCode);
    ASSERT_EQ(lineCount(f), 2);
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Oferta.FS"));
    // Both pointers are set by GetWorkDocumentDataSets() through references. They start as null,
    // so the assertions show that the call really filled them.
    kel::db::Query* header = nullptr;
    kel::db::Query* lines = nullptr;
    f->GetWorkDocumentDataSets(header, lines);
    ASSERT_NE(header, nullptr);
    ASSERT_NE(lines, nullptr);
    f->SaveWorkDocument(header, lines, file);
    closeWindows();
    recorder().clear();
    // The id 0 with a file name opens a new invoice that takes its contents from the file.
    TDokumentFSForm* g = open(0, {}, dwtFS, file);
    ASSERT_NE(g, nullptr);
    // Goods, quantities and their order come back from the file, although the first window was
    // closed.
    EXPECT_EQ(quantities(g), QStringLiteral("%1:6 %2:1").arg(kawa).arg(herbata));
    EXPECT_EQ(g->LinesModel()->rowCount(), 2);
    EXPECT_EQ(recorder().count(DialogKind::Error), 0u);
}

TEST_F(InvoiceLines, ChangingTheNumberNeedsTheModifyRightAndIsAudited)
{
    // The rights may already be in the database; ON CONFLICT leaves such rows as they are.
    kel::test::exec(*c, QStringLiteral(
                            "INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (101, 'Dostęp do wykazu dokumentów sprzedaży', 'S'), "
                            "(102, 'Tworzenie dokumentów sprzedaży', 'S'), (103, 'Modyfikacja dokumentów sprzedaży', 'S') "
                            "ON CONFLICT (ID) DO NOTHING"));
    const int clerk = md->user(unique(QStringLiteral("kasjer")));
    const int manager = md->user(unique(QStringLiteral("kierownik")));
    // Both users may open and create documents, but only manager has 103, the right to modify. It
    // is the only difference between them.
    kel::test::exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES "
                                       "(:A, 101), (:A, 102), (:B, 101), (:B, 102), (:B, 103)"),
                    {clerk, manager});
    // Called after the inserts, so that the loaded rights include those of the two new users.
    LoadPrawa();
    LoadPrawaUzytkownika();
    // The audit switch and the dialog below are global, so their old values are kept and put back
    // at the end of the test.
    const bool audit = AuditLogActive;
    AuditLogActive = true;
    int asked = 0;
    TNumberChangeDialog keep = NumberChangeDialog();
    // Replaces the number dialog. It receives the current number by reference, writes the new
    // number and index into the same variables and returns true, as if the user had confirmed.
    NumberChangeDialog() = [&](QWidget*, int Kind, int, QString& Number, int& Idx) {
        ++asked;
        EXPECT_EQ(Kind, 3);
        EXPECT_EQ(Number, QStringLiteral("4/2017"));
        Number = QStringLiteral("40/2017");
        Idx = 40;
        return true;
    };
    kel::test::MasterData::Invoice inv;
    inv.number = QStringLiteral("4/2017");
    const int fs = committedInvoice({kawa}, inv);
    const int form = kel::test::insertId(*c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (DNI, NAZWA, ROZLICZ) "
                                                            "VALUES (14, 'przelew', false)"));
    // The payment form is set in advance so that the invoice can be saved later in the test.
    kel::test::exec(*c, QStringLiteral("UPDATE FS SET X_FORMAPLATNOSCI = :P WHERE ID = :F"), {form, fs});

    // Set before open(), so the window is opened and works under the clerk's rights.
    CurrentUserId = clerk;
    TDokumentFSForm* f = open(fs);
    ASSERT_NE(f, nullptr);
    recorder().clear();
    f->ChangeNumber();
    // The right is checked before the dialog is shown: the clerk gets one message and is never
    // asked for a number.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(recorder().count(), 1u);
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT NR FROM FS WHERE ID = :ID"), {fs}).toString(), QStringLiteral("4/2017"));
    closeWindows();

    CurrentUserId = manager;
    TDokumentFSForm* g = open(fs);
    ASSERT_NE(g, nullptr);
    // A saved invoice has to be switched to editing first; the assertion stops the test if the
    // window is still in view mode.
    g->btnModyfikuj->trigger();
    ASSERT_FALSE(g->ViewMode);
    g->ChangeNumber();
    EXPECT_EQ(asked, 1);
    // The title shows the new number at once, before the document is saved.
    EXPECT_EQ(g->windowTitle(), QStringLiteral("FAKTURA VAT 40/2017"));
    // The goods of the invoice are not issued.
    recorder().answer(kel::ui::ModalResult::No);
    g->btnZapisz->trigger();
    EXPECT_TRUE(g->SaveSucceeded);
    // Read through other after the save, so both the number and the index from the dialog must
    // have been committed.
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT NR || ':' || IDX FROM FS WHERE ID = :ID"), {fs}).toString(),
              QStringLiteral("40/2017:40"));
    // Exactly one entry is expected, under the manager and right 103, with the old and the new
    // number in its text.
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_UZYTKOWNIK = :U AND X_PRAWA = 103 "
                                                      "AND GRUPA = 'Dokumenty sprzedaży' "
                                                      "AND OPIS = 'Zmiana numeru dokumentu „4/2017” na „40/2017”'"),
                               {manager})
                  .toInt(),
              1);
    // Put back because later tests in the same program would otherwise meet this lambda, whose
    // captured variables no longer exist.
    NumberChangeDialog() = keep;
    AuditLogActive = audit;
}

TEST_F(InvoiceLines, LooksRightOnScreen)
{
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    f->SetBarcodeMode(true);
    scan(f, kawaPack);
    scan(f, herbataCode);
    f->show();
    f->move(0, 0);
    // Gives the window time to lay itself out and paint before the picture is taken.
    kel::test::processEvents(50);
    EXPECT_FALSE(kel::test::grabToPng(f, QStringLiteral("sales_invoice")).isEmpty());
    // Every untidy place is listed in the failure message. The text is turned into a std::string,
    // which the test framework can print.
    EXPECT_TRUE(kel::test::untidyPlaces(f).isEmpty()) << kel::test::untidyPlaces(f).join(QStringLiteral("; ")).toStdString();
    closeWindows();
    MirtValues.X_FIRMA = customer;
    TDokumentFSForm* r = open(0, {}, dwtParagon);
    ASSERT_NE(r, nullptr);
    r->show();
    kel::test::processEvents(50);
    EXPECT_FALSE(kel::test::grabToPng(r, QStringLiteral("sales_receipt")).isEmpty());
    closeWindows();
    TDokumentFSForm* a = open(0, {37});
    ASSERT_NE(a, nullptr);
    a->show();
    kel::test::processEvents(50);
    EXPECT_FALSE(kel::test::grabToPng(a, QStringLiteral("sales_advance")).isEmpty());
}

}  // namespace

// The goods receipt window through the document opener: the subtypes'
// layouts, opening and closing, the save's checks per subtype, the limits of
// a return line, the links of a return, the generated mark, the currency
// fields, deleting lines and a lock another workstation waits on.
#include "tests/documents/warehouse/DialogLocks.h"
#include "tests/documents/warehouse/ReceiptFixture.h"

#include "core/KelException.h"
#include "documents/lines/ItemEditors.h"
#include "documents/pickers/PickerWindows.h"
#include "documents/pickers/ReceiptPicker.h"
#include "documents/warehouse/DokumentWZ.h"
#include "documents/warehouse/ReceiptLines.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"
#include "reports/warehouse/WarehouseReports.h"
#include "ui/print/MirtPrintDialog.h"
#include "tests/support/Offscreen.h"
#include "tests/support/TestDatabase.h"
#include "ui/BaseModalForm.h"
#include "ui/DecimalEdit.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <thread>

namespace {

using kel::Decimal;
using kel::receipttest::whenShown;
using kel::test::recorder;

// The cases work through two views of the database. The connection c and the helper count see only
// what has been committed, while the window's own Connection() also sees the receipt still open in
// its transaction. Pick the view by what is to be proved: rows not yet saved must be read through
// the window, and saved or refused ones from outside.
class ReceiptWindow : public kel::receipttest::ReceiptFixture {
protected:
    // The base fixture has to be set up first, since Goods already writes to the database it
    // prepares.
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        kawa = Goods(QStringLiteral("Kawa"));
    }

    // Reads a quantity as the window's line model holds it, not from the database, so it shows
    // what the user would see after a refused edit. Text that does not parse comes back as -99,
    // which matches none of the expected quantities, so the comparison fails instead of throwing.
    Decimal lineQuantity(TDokumentPZForm& F, int Row)
    {
        return Decimal::parse(F.LinesModel->Value(Row, QStringLiteral("ILOSC")).toString()).value_or(Decimal(-99));
    }

    // Id of the goods most cases put on their lines, created anew for each test by SetUp.
    int kawa = 0;
};

// ---------------------------------------------------------------- opening

TEST_F(ReceiptWindow, EachSubtypeShowsItsOwnHeader)
{
    // What the header must show for one subtype: the prefix in the label and in the title, the
    // supplier field with its button for a new one, and the barcode scanner action.
    struct Case {
        int Subtype;
        const char* Prefix;
        bool Supplier;
        bool Scanner;
    };
    const Case cases[] = {{0, "PZ", true, true}, {1, "PW", false, false}, {2, "ZZ", true, false}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Prefix);
        // The supplier is handed to all three subtypes, the internal one included. Only so can the
        // query below tell a supplier that was dropped (0) from one that was never given.
        TDokumentPZForm* f = open(0, {t.Subtype, w, supplier});
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->IsNew);
        EXPECT_EQ(f->lblDokument->text(), QStringLiteral("PRZYJĘCIE TOWARU - ") + QString::fromLatin1(t.Prefix));
        EXPECT_TRUE(f->windowTitle().startsWith(QString::fromLatin1(t.Prefix))) << f->windowTitle().toStdString();
        EXPECT_EQ(f->edtKontrahent->isVisible(), t.Supplier);
        EXPECT_EQ(f->btnNowyKontrahent->isVisible(), t.Supplier);
        EXPECT_EQ(f->actCzytnikKodow->isVisible(), t.Scanner);
        // A new internal receipt drops the supplier it was given.
        EXPECT_EQ(kel::test::value(*f->Connection(), QStringLiteral("SELECT COALESCE(X_FIRMA, 0) FROM PZ WHERE ID = :ID"),
                                   {f->DocumentId})
                      .toInt(),
                  t.Supplier ? supplier : 0);
        EXPECT_EQ(f->CurrentWarehouseId(), w);
        EXPECT_FALSE(f->CurrencyShown());
        // Each pass closes its window before the next subtype opens, so the receipts do not pile
        // up in the loop.
        f->CloseMode = 1;
        f->close();
    }
}

TEST_F(ReceiptWindow, TabRunsThroughTheHeaderRowByRowThenTheLinesAndTheRemarks)
{
    TDokumentPZForm* f = open(0, {0, w, supplier});
    ASSERT_TRUE(f);
    // The chain is compared as one string of object names, so a control added, renamed or moved in
    // the tab order has to be entered here too. It also names cmbWaluta and edtKurs, which a new
    // receipt without a currency does not show.
    EXPECT_EQ(kel::test::tabChain(f).toStdString(),
              "btnRelativeDocs ScrollBox cmbProfil edtKontrahent btnWybierzDostawce btnNowyKontrahent cmbMagazyn edtData "
              "edtOdebral cmbWaluta edtKurs btnWyprowadzIlosc GridPozycje memUwagi edtKopie chkLogo btnMenuDokument btnWczytajZKolektora");
}

TEST_F(ReceiptWindow, ANewReceiptExistsOnlyInItsTransactionAndGoesWithClose)
{
    TDokumentPZForm* f = open(0, {0, w, supplier});
    ASSERT_TRUE(f);
    // The id is kept in a local because it is still needed after the window has closed.
    const int id = f->DocumentId;
    ASSERT_GT(id, 0);
    addLine(*f, kawa, QStringLiteral("2"));
    // The window already has an id above 0, yet an outside connection finds no row: the insert is
    // not committed. This count before the close is what tells an open transaction from a receipt
    // that was saved and later deleted.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ WHERE ID = :ID"), {id}), 0);
    f->CloseMode = 1;
    f->close();
    // Events the close has posted are handled before the rows are counted. Both the header and the
    // line are then looked for, so a line left without its receipt would show up as well.
    QApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ WHERE ID = :ID"), {id}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ_X_TOWAR WHERE X_PZ = :ID"), {id}), 0);
}

TEST_F(ReceiptWindow, TheCurrencyFieldsFollowTheReceiptsCurrency)
{
    // The currency is inserted here and its id used in the table, so the case does not rest on
    // currencies the database may already hold.
    const int eur = kel::test::insertId(*c, QStringLiteral("INSERT INTO WALUTA (NAZWA) VALUES ('EUR')"), {});
    struct Case {
        const char* Name;
        int Currency;
        bool Shown;
    };
    // Both receipts get the same rate of 4.3215 below and differ only in the currency. The first,
    // with currency -1, therefore shows that a rate alone does not bring the fields up.
    const Case cases[] = {{"none", -1, false}, {"euro", eur, true}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        kel::test::MasterData::Receipt r;
        r.warehouse = w;
        r.supplier = supplier;
        const int pz = md->receipt(r);
        md->receiptLine(pz, kawa, QStringLiteral("1"));
        kel::test::exec(*c, QStringLiteral("UPDATE PZ SET X_WALUTA = :W, KURSWALUTY = 4.3215 WHERE ID = :ID"), {t.Currency, pz});
        Settle();
        TDokumentPZForm* f = open(pz);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->CurrencyShown(), t.Shown);
        kel::test::grabToPng(f, QStringLiteral("GoodsReceiptSaved_%1").arg(QString::fromLatin1(t.Name)));
        EXPECT_EQ(f->cmbWaluta->isVisible(), t.Shown);
        EXPECT_EQ(f->edtKurs->isVisible(), t.Shown);
        EXPECT_EQ(f->lblWaluta->isVisible(), t.Shown);
        if (t.Shown) {
            EXPECT_EQ(f->cmbWaluta->currentText(), QStringLiteral("EUR"));
            // The rate keeps all four decimal places and is shown with a comma, although the SQL
            // above writes it with a point.
            EXPECT_EQ(f->edtKurs->text(), QStringLiteral("4,3215"));
        }
        f->CloseMode = 1;
        f->close();
    }
}

TEST_F(ReceiptWindow, AReceiptWithLinesLooksRight)
{
    const int cukier = Goods(QStringLiteral("Cukier biały, łódzki"), QStringLiteral("CUK-1"));
    TDokumentPZForm* f = open(0, {0, w, supplier});
    ASSERT_TRUE(f);
    f->resize(980, 600);
    // The expected total follows from the two lines: 12.5 × 18.40 = 230.00 and 200 × 3.15 =
    // 630.00, together 860.00. The fractional quantity makes sure the value is not worked out on
    // whole pieces.
    addLine(*f, kawa, QStringLiteral("12.5"), QStringLiteral("18.40"));
    addLine(*f, cukier, QStringLiteral("200"), QStringLiteral("3.15"));
    ASSERT_TRUE(f->LinesChanged());
    kel::test::grabToPng(f, QStringLiteral("GoodsReceipt_PZ"));
    EXPECT_EQ(f->lblWartosc->text(), QStringLiteral("Wartość magazynowa: 860,00"));
    EXPECT_EQ(f->LineCount(), 2);
    EXPECT_EQ(f->LinesModel->Value(1, QStringLiteral("LP")).toInt(), 2);
    // The model's Value gives the plain text with a decimal point. The comma and the grouping
    // belong to the display role, which the next test reads.
    EXPECT_EQ(f->LinesModel->Value(1, QStringLiteral("WARTOSC")).toString(), QStringLiteral("630.00"));
}

// An internal receipt's grid shows money with two places, a price with two
// up to four and quantities with three up to five, the thousands grouped
// and a decimal comma, as the sales invoice does.
TEST_F(ReceiptWindow, AnInternalReceiptsGridShowsMoneyPricesAndQuantitiesAsTheInvoiceDoes)
{
    const int cukier = Goods(QStringLiteral("Cukier biały, łódzki"), QStringLiteral("CUK-1"));
    TDokumentPZForm* f = open(0, {1, w});
    ASSERT_TRUE(f);
    f->resize(980, 600);
    addLine(*f, kawa, QStringLiteral("2"), QStringLiteral("7.80"));
    // The price is chosen so that the product comes out exactly: 820 × 1.2345 = 1012.29. It needs
    // all four price places and a thousands separator in the value, while the first line, 2 × 7.80
    // = 15.60, needs neither.
    addLine(*f, cukier, QStringLiteral("820"), QStringLiteral("1.2345"));
    ASSERT_TRUE(f->LinesChanged());
    kel::test::grabToPng(f, QStringLiteral("GoodsReceipt_PW"));
    // Joins the displayed texts of one row's quantity, price and value. Columns are looked up by
    // field name, so the result keeps this order wherever the grid places them, and a missing
    // column shortens the text and fails the comparison.
    const auto cells = [&](int Row) {
        QStringList out;
        for (const char* field : {"ILOSC", "CENANETTO", "WARTOSC"})
            for (int col = 0; col < f->LinesModel->columnCount(); ++col)
                if (f->LinesModel->Columns().value(col).Field == QLatin1String(field))
                    out << f->LinesModel->data(f->LinesModel->index(Row, col), Qt::DisplayRole).toString();
        return out.join(u'|');
    };
    EXPECT_EQ(cells(0), QStringLiteral("2,000|7,80|15,60"));
    // The separator comes from the shared constant rather than being typed in, so the test follows
    // the formatter if that character changes.
    EXPECT_EQ(cells(1), QStringLiteral("820,000|1,2345|1") + QString(kel::kThousandsSeparator) + QStringLiteral("012,29"));
}

// ---------------------------------------------------------------- save checks

TEST_F(ReceiptWindow, OnlyAnInternalReceiptSavesWithoutASupplier)
{
    // Only the return needs this issue: its line must point to an issue line it takes goods back
    // from. The other two subtypes get 0 as their issue.
    const int wz = committedIssue(kawa, QStringLiteral("5"));
    struct Case {
        int Subtype;
        bool Saves;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, false}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Subtype);
        // The supplier is 0 for each subtype here, so the subtype alone decides whether the save
        // goes through.
        TDokumentPZForm* f = open(0, {t.Subtype, w, 0, t.Subtype == 2 ? wz : 0});
        ASSERT_TRUE(f);
        if (t.Subtype == 2)
            addReturnLine(*f->Connection(), f->DocumentId, kawa, lastWzLine, QStringLiteral("1"));
        else
            addLine(*f, kawa, QStringLiteral("1"));
        // The line was written by SQL on the window's connection, past the window itself. The line
        // query has to be read again before the save, or the save would work from the rows loaded
        // earlier.
        f->QTowary->refresh();
        recorder().clear();
        f->SaveDocument();
        EXPECT_EQ(f->SaveSucceeded, t.Saves);
        if (t.Saves) {
            // Saving without a supplier has to leave NULL in the column, not 0, so the query tests
            // for NULL from the outside connection.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ WHERE ID = :ID AND X_FIRMA IS NULL"), {f->DocumentId}), 1);
        } else {
            ASSERT_EQ(recorder().count(), 1u);
            EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie wybrano kontrahenta"));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ WHERE ID = :ID"), {f->DocumentId}), 0);
        }
        f->CloseMode = 1;
        f->close();
    }
}

// The receipt's refusals are shown while its save holds nothing: those of
// its checks before the save claims, numbers or locks anything, and that
// of a return taking back more than its issue line has left (read again
// under the goods' locks) after the save was undone. Nothing is saved.
TEST_F(ReceiptWindow, TheSavesRefusalsAreShownWhileNothingIsClaimedOrLocked)
{
    const int wz = committedIssue(kawa, QStringLiteral("5"));
    // The line id is copied at once because lastWzLine speaks of the latest issue only and would
    // change with another call of committedIssue.
    const int wzLine = lastWzLine;
    const QString name = kel::test::text(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {kawa});
    struct Case {
        const char* Name;
        int Subtype;
        const char* Quantity;
        QString Dialog;
    };
    // In the third case 5 were issued and another return takes 3, so 2 are left and the 3 asked
    // for are refused with 2,000 in the text. The second case lacks a supplier as well, yet only
    // the quantity message is expected: the lines are checked before the supplier, and the first
    // refusal ends the save.
    const Case cases[] = {
        {"no supplier", 0, "1", QStringLiteral("Nie wybrano kontrahenta")},
        {"a line without a quantity", 0, "0", QStringLiteral("Przyjmowana ilość towaru musi być większa od 0.")},
        {"a return beyond what another return left", 2, "3",
         QStringLiteral("Towar „%1”: dostępna ilość z dokumentu wydania: 2,000").arg(name)},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        TDokumentPZForm* f = open(0, {t.Subtype, w, t.Subtype == 2 ? supplier : 0, t.Subtype == 2 ? wz : 0});
        ASSERT_TRUE(f);
        if (t.Subtype == 2) {
            // The return line is written and loaded before the other return is committed. At that
            // moment all 5 are still free, so the shortage can only come to light during the save,
            // which is the path this case is after.
            addReturnLine(*f->Connection(), f->DocumentId, kawa, wzLine, QString::fromLatin1(t.Quantity));
            f->QTowary->refresh();
            f->UpdateLinesView();
            // Meanwhile another workstation took back 3 of the 5.
            committedReturn(kawa, wzLine, QStringLiteral("3"));
        } else {
            addLine(*f, kawa, QString::fromLatin1(t.Quantity));
        }
        recorder().clear();
        // The watcher gets both the outside connection and the window's, and is created only now,
        // after the lines are written, so it covers the dialogs of this save alone. Seen must hold
        // exactly the one expected text, and Held must stay empty.
        kel::warehousetest::TDialogLocks locks(*c, *f->Connection());
        f->SaveDocument();
        EXPECT_FALSE(f->SaveSucceeded);
        EXPECT_EQ(locks.Seen, QStringList{t.Dialog});
        EXPECT_TRUE(locks.Held.isEmpty()) << locks.Held.join(u'|').toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ WHERE ID = :ID"), {f->DocumentId}), 0);
        f->CloseMode = 1;
        f->close();
        QApplication::processEvents();
    }
}

// One line is in order and one has quantity 0. A supplier is given so that nothing but the
// quantity can be refused, and the good line must not get the receipt saved in part.
TEST_F(ReceiptWindow, ALineWithoutAQuantityStopsTheSave)
{
    TDokumentPZForm* f = open(0, {0, w, supplier});
    ASSERT_TRUE(f);
    addLine(*f, kawa, QStringLiteral("3"));
    addLine(*f, kawa, QStringLiteral("0"));
    recorder().clear();
    f->SaveDocument();
    EXPECT_FALSE(f->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Przyjmowana ilość towaru musi być większa od 0."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ WHERE ID = :ID"), {f->DocumentId}), 0);
}

TEST_F(ReceiptWindow, ASavedReceiptIsNumberedPerSubtypeWithOneAuditEntry)
{
    TDokumentPZForm* f = open(0, {1, w});
    ASSERT_TRUE(f);
    addLine(*f, kawa, QStringLiteral("3"));
    f->SaveDocument();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_FALSE(f->IsNew);
    EXPECT_GT(count(QStringLiteral("SELECT IDX FROM PZ WHERE ID = :ID"), {f->DocumentId}), 0);
    EXPECT_TRUE(f->windowTitle().startsWith(QStringLiteral("PW "))) << f->windowTitle().toStdString();
    // Nothing is added to either end of the LIKE pattern, so an entry with further text around the
    // caption does not count. The caption is read after the save, when it carries the number
    // given.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS LIKE :L"),
                    {QStringLiteral("Utworzenie dokumentu \"") + f->CaptionText + QStringLiteral("\"")}),
              1);
    // trim_scale drops trailing zeros, so a stock stored as 3.000 compares equal to the text 3.
    // The read from outside shows that the save also brought the stock up to date.
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT trim_scale(ILOSC)::text FROM TOWAR_X_MAGAZYN "
                                                 "WHERE X_TOWAR = :T AND X_MAGAZYN = :M"),
                              {kawa, w}),
              QStringLiteral("3"));
}

// "Zmień numer" looks the number up among receipts of the window's own
// subtype and the save keeps the number and its index.
TEST_F(ReceiptWindow, ANumberOfAnotherSubtypesReceiptCanBeTaken)
{
    // An external receipt (subtype 0) already holds the number. The same number must then be
    // refused to a window of subtype 0 and accepted by one of subtype 1.
    kel::test::MasterData::Receipt other;
    other.warehouse = w;
    other.number = QStringLiteral("77/05/2031");
    other.subtype = 0;
    md->receipt(other);
    QStringList typed{QStringLiteral("77/05/2031")};
    // Stands in for the number dialog while this object lives. The zero timer fires only once the
    // dialog's event loop runs, so done(mrOk) ends it as if the user had confirmed, and the second
    // lambda hands over the typed number as NR. The list typed is captured by reference and must
    // outlive the object.
    TScopedWindow dialog(QStringLiteral("ShowEditZmianaNumeruForm"), TEditorFactory([&typed](const TEditorInputs& In) {
                             auto* d = new TBaseModalForm(In.Owner);
                             QTimer::singleShot(0, d, [d] { d->done(mrOk); });
                             const QString number = typed.takeFirst();
                             return TWindow(d, [number] { return QVariantMap{{QStringLiteral("NR"), number}}; });
                         }));
    for (int subtype : {0, 1}) {
        SCOPED_TRACE(subtype);
        // takeFirst in the factory uses the number up and must not meet an empty list, so each
        // pass puts it back.
        typed = QStringList{QStringLiteral("77/05/2031")};
        TDokumentPZForm* f = open(0, {subtype, w, supplier});
        ASSERT_TRUE(f);
        addLine(*f, kawa, QStringLiteral("1"));
        recorder().clear();
        f->ChangeNumber();
        if (subtype == 0) {
            ASSERT_EQ(recorder().count(), 1u);
            EXPECT_EQ(recorder().last().text(), QStringLiteral("Wprowadzony numer jest już zajęty przez inny dokument"));
            continue;
        }
        EXPECT_EQ(recorder().count(), 0u);
        EXPECT_TRUE(f->windowTitle().contains(QStringLiteral("77/05/2031"))) << f->windowTitle().toStdString();
        f->SaveDocument();
        ASSERT_TRUE(f->SaveSucceeded);
        // The index follows the number typed in: 77/05/2031 is stored with IDX 77 and not with the
        // next free index.
        EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT NR || ':' || IDX FROM PZ WHERE ID = :ID"), {f->DocumentId}),
                  QStringLiteral("77/05/2031:77"));
    }
}

TEST_F(ReceiptWindow, AFirstSaveOffersPrintingWithTheSubtypesTemplate)
{
    const int wz = committedIssue(kawa, QStringLiteral("5"));
    struct Case {
        int Subtype;
        int Kind;
    };
    // Kind is the argument for the template lookup. Only the internal receipt has a template of
    // its own, while the return shares the one of the external receipt.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 0}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Subtype);
        TDokumentPZForm* f = open(0, {t.Subtype, w, supplier, t.Subtype == 2 ? wz : 0});
        ASSERT_TRUE(f);
        if (t.Subtype == 2)
            addReturnLine(*f->Connection(), f->DocumentId, kawa, lastWzLine, QStringLiteral("1"));
        else
            addLine(*f, kawa, QStringLiteral("1"));
        recorder().clear();
        // The answer is queued before the click, because the question is asked and answered inside
        // btnOKClick with no chance to step in between.
        recorder().answer(kel::ui::ModalResult::Yes);
        QString report;
        // This has to be registered before the click too: the print dialog is modal, and the click
        // does not return until someone closes it. The handler notes the report file, takes the
        // picture and rejects the dialog, so nothing is printed.
        whenShown<TMirtPrintDialogForm>([&](TMirtPrintDialogForm& d) {
            report = d.ReportFileName();
            kel::test::grabToPng(&d, QStringLiteral("GoodsReceiptPrintDialog_%1").arg(t.Subtype));
            d.reject();
        });
        f->btnOKClick();
        EXPECT_TRUE(f->SaveSucceeded);
        EXPECT_EQ(report, kel::reports::GetPZTemplate(t.Kind));
        // The question is counted among all recorded messages instead of checking the last one, so
        // other messages of the save do not matter, but asking twice does.
        int asked = 0;
        for (const auto& m : recorder().messages())
            asked += m.text() == QStringLiteral("Czy chcesz wydrukować dokument?");
        EXPECT_EQ(asked, 1);
        // Not printed: the mark stays off.
        EXPECT_FALSE(kel::test::value(*c, QStringLiteral("SELECT COALESCE(B_PRINTED, FALSE) FROM PZ WHERE ID = :ID"),
                                      {f->DocumentId})
                         .toBool());
        f->CloseMode = 1;
        f->close();
        QApplication::processEvents();
    }
}

// ---------------------------------------------------------------- the values of a line

TEST_F(ReceiptWindow, AReturnLineTakesBackNoMoreThanItsIssueLineStillHas)
{
    const int untouchedWz = committedIssue(kawa, QStringLiteral("5"));
    // Each committedIssue overwrites lastWzLine, so the line is stored before the next issue is
    // made.
    const int untouchedLine = lastWzLine;
    const int returnedWz = committedIssue(kawa, QStringLiteral("5"));
    const int returnedLine = lastWzLine;
    // An earlier return took back 3 of the second issue's 5.
    committedReturn(kawa, returnedLine, QStringLiteral("3"));

    struct Case {
        const char* Name;
        bool Returned;
        const char* Field;
        const char* Value;
        QString Refusal;
    };
    const QString limit = QStringLiteral("Dostępna ilość z dokumentu wydania: ");
    const QString negative = QStringLiteral("Ilośc nie może być mniejsza od 0");
    // The returned issue has 5 - 3 = 2 left, so 2 passes and 3 is refused. The open return itself
    // already holds 1 of them and may still be raised to the full 2, or to 5 on the untouched
    // issue: a line's own quantity is not counted against it. 5.001 shows that the limit works to
    // the third decimal place.
    const Case cases[] = {
        {"exactly what is left", true, "ILOSC", "2", QString()},
        {"above what is left", true, "ILOSC", "3", limit + QStringLiteral("   2,000")},
        {"a price while within what is left", true, "CENANETTO", "12.50", QString()},
        {"the whole issue when nothing came back", false, "ILOSC", "5", QString()},
        {"above the whole issue", false, "ILOSC", "5.001", limit + QStringLiteral("   5,000")},
        {"a negative quantity", false, "ILOSC", "-1", negative},
        {"a negative price", false, "CENANETTO", "-0.01", negative},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        TDokumentPZForm* f = open(0, {2, w, supplier, t.Returned ? returnedWz : untouchedWz});
        ASSERT_TRUE(f);
        addReturnLine(*f->Connection(), f->DocumentId, kawa, t.Returned ? returnedLine : untouchedLine, QStringLiteral("1"));
        f->QTowary->refresh();
        f->UpdateLinesView();
        recorder().clear();
        // The result tells whether the value was accepted. A refusal comes with exactly one
        // message and leaves the line at the quantity of 1 it was written with; an accepted value
        // is taken silently.
        const bool ok = f->WriteLineValue(0, QString::fromLatin1(t.Field), QString::fromLatin1(t.Value));
        EXPECT_EQ(ok, t.Refusal.isEmpty());
        if (t.Refusal.isEmpty()) {
            EXPECT_EQ(recorder().count(), 0u);
        } else {
            ASSERT_EQ(recorder().count(), 1u);
            EXPECT_EQ(recorder().last().text(), t.Refusal);
            EXPECT_EQ(lineQuantity(*f, 0), Decimal(1));
        }
        f->CloseMode = 1;
        f->close();
        QApplication::processEvents();
    }
}

TEST_F(ReceiptWindow, AReturnLinesCostRowFollowsItsQuantity)
{
    const int wz = committedIssue(kawa, QStringLiteral("5"));
    TDokumentPZForm* f = open(0, {2, w, supplier, wz});
    ASSERT_TRUE(f);
    const int line = addReturnLine(*f->Connection(), f->DocumentId, kawa, lastWzLine, QStringLiteral("1"));
    f->QTowary->refresh();
    f->UpdateLinesView();
    ASSERT_TRUE(f->WriteLineValue(0, QStringLiteral("ILOSC"), QStringLiteral("4")));
    // The line now holds 4, and still the full 5 can be returned through it. The quantity of the
    // line asked about is left out of what has been taken back, otherwise 1 would be the answer
    // here.
    const auto returnable = kel::warehouse::ReturnableQuantity(*f->Connection(), line);
    ASSERT_TRUE(returnable.has_value());
    EXPECT_EQ(returnable->Returnable, Decimal(5));
    // The row follows with the save, under the goods' lock.
    f->SaveDocument();
    ASSERT_TRUE(f->SaveSucceeded) << recorder().shownTexts().join(u'|').toStdString();
    // The text joins quantity and cost of the row: 4 pieces at 10 each make 40. A row left as it
    // was written, for 1 piece, would not match, so both columns must have followed the edit.
    EXPECT_EQ(kel::test::text(*c,
                              QStringLiteral("SELECT trim_scale(ILOSC)::text || ' ' || trim_scale(KOSZT)::text FROM KOSZT "
                                             "WHERE WYD_TYP = 10 AND X_WYD_X_TOWAR = :L"),
                              {line}),
              QStringLiteral("4 40"));
}

// Two workstations save returns of the same issue's two lines, one in the
// reverse line order of the other, each raising its lines from 1 to what it
// takes back. The second waits for the first's goods instead of
// deadlocking and then reads what the first took back: it takes what is
// left, or is refused when that is not enough. The stock agrees with the
// documents afterwards.
TEST_F(ReceiptWindow, TwoWorkstationsReturningTheSameIssueLinesWaitForEachOtherInAnyLineOrder)
{
    struct Case {
        const char* Name;
        const char* Second;  // what the second return takes back of each line
        bool Refused;
        const char* Returned;  // what the committed returns hold of each line
    };
    // The first return takes 3 of the 5 on each line, which leaves 2. A second return of 2 fits
    // and makes 5 in all; one of 3 does not fit, is refused as a whole, and only the first 3
    // remain.
    const Case cases[] = {
        {"what is left is enough", "2", false, "5"},
        {"what is left is not enough", "3", true, "3"},
    };
    int n = 0;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        ++n;
        // Each case gets goods of its own, so the stock and cost rows of the previous case cannot
        // enter its sums.
        const int a = Goods(QStringLiteral("Kawa %1").arg(n));
        const int b = Goods(QStringLiteral("Herbata %1").arg(n));
        for (int goods : {a, b})
            Receipt(w, QStringLiteral("2017-05-10 10:00"), goods, QStringLiteral("5"), QStringLiteral("10.00"));
        kel::test::MasterData::Issue issue;
        issue.warehouse = w;
        issue.date = QStringLiteral("2017-05-20 10:00");
        issue.customer = supplier;
        const int wz = md->issue(issue);
        // Maps the goods to their issue line, so that giveBack can walk the goods in either order
        // and still return to the right line.
        const QMap<int, int> issued{{a, md->issueLine(wz, a, QStringLiteral("5"))}, {b, md->issueLine(wz, b, QStringLiteral("5"))}};
        Settle();
        // A return on a connection of its own, its lines in Order, each
        // written at 1 with its cost row as the picker writes them and then
        // raised to Taken as the grid does.
        const auto giveBack = [&](kel::db::Connection& C, const QList<int>& Order, const QString& Taken) {
            const int pz = kel::test::insertId(C,
                                               QStringLiteral("INSERT INTO PZ (DATA, NR, X_MAGAZYN, X_FIRMA, TYP_PRZYJECIA) "
                                                              "VALUES (TIMESTAMP '2017-05-25 10:00', '', :M, :F, 2)"),
                                               {w, supplier});
            for (int goods : Order)
                addReturnLine(C, pz, goods, issued.value(goods), QStringLiteral("1"));
            // All lines of the return are raised by one statement that does not itself mention the
            // cost rows. That is why the callers pass the document to SyncReturnCostRows right
            // afterwards.
            kel::test::exec(C, QStringLiteral("UPDATE PZ_X_TOWAR SET ILOSC = CAST(:Q AS numeric) WHERE X_PZ = :P"), {Taken, pz});
            return pz;
        };
        // Two connections are needed because locks count per database session: inside a single one
        // the second return would never wait for the first.
        auto first = kel::test::openCompany();
        auto second = kel::test::openCompany();
        kel::db::TransactionGuard firstTx(*first);
        // The first return goes through the goods as a, b and the second as b, a, the order that
        // invites a deadlock. The locks taken here stay until firstTx commits further down.
        kel::warehouse::SyncReturnCostRows(*first, giveBack(*first, {a, b}, QStringLiteral("3")));

        // The worker sets the backend's process id while the main thread is using it, hence the
        // atomic; it is 0 until the worker has connected its query. The two strings below need no
        // such care, as they are read only after the join.
        std::atomic<int> pid{0};
        QString refusal;
        QString failure;
        // Both kinds of exception are caught inside the thread, since one leaving a std::thread
        // function would end the whole program. A refusal by the business rules and a database
        // error such as a deadlock land in different strings, so the checks can tell them apart.
        // When an exception is thrown, the commit is never reached.
        std::thread other([&] {
            try {
                pid = kel::db::queryValue(*second, QStringLiteral("SELECT pg_backend_pid()")).toInt();
                kel::db::TransactionGuard tx(*second);
                kel::warehouse::SyncReturnCostRows(*second, giveBack(*second, {b, a}, QString::fromLatin1(t.Second)));
                kel::db::queryValue(*second, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
                tx.commit();
            } catch (const kel::KelException& e) {
                refusal = e.message();
            } catch (const kel::db::DbError& e) {
                failure = e.message();
            }
        });
        // The wait has to be observed while the first transaction is still open. Once it commits,
        // the second goes on and there is nothing left to see. The result is only stored here, and
        // checked after the thread has been joined.
        const bool waited = kel::test::waitsOnLock(*c, pid);
        kel::db::queryValue(*first, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
        firstTx.commit();
        other.join();
        EXPECT_TRUE(waited);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        const QString nameB = kel::test::text(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {b});
        // The second return starts with goods b, and its refusal names b with the 2 left over from
        // 5 - 3. The first line that falls short ends the save, so a is not mentioned.
        EXPECT_EQ(refusal, t.Refused ? QStringLiteral("Towar „%1”: dostępna ilość z dokumentu wydania: 2,000").arg(nameB)
                                     : QString());
        for (int goods : {a, b}) {
            // Adds up the cost rows and the return lines for one issue line and expects the same
            // figure on both sides, 5/5 or 3/3. Because of the join, a return line with two cost
            // rows would have its quantity counted twice, so doubled rows show up as well.
            EXPECT_EQ(kel::test::text(*c,
                                      QStringLiteral("SELECT trim_scale(SUM(K.ILOSC))::text || '/' || trim_scale(SUM(L.ILOSC))::text "
                                                     "FROM KOSZT K JOIN PZ_X_TOWAR L ON L.ID = K.X_WYD_X_TOWAR "
                                                     "WHERE K.TYPDOKUMENTU = 11 AND K.WYD_TYP = 10 AND K.X_DOKUMENT_X_TOWAR = :WL"),
                                      {issued.value(goods)}),
                      QStringLiteral("%1/%1").arg(QString::fromLatin1(t.Returned)));
            // The stored stock must equal what KEL_STAN_TOWARU gives for the same goods and
            // warehouse, whether the second return went through or was refused.
            EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT trim_scale(COALESCE(SUM(ILOSC), 0))::text FROM TOWAR_X_MAGAZYN "
                                                         "WHERE X_TOWAR = :T AND X_MAGAZYN = :M"),
                                      {goods, w}),
                      kel::test::text(*c, QStringLiteral("SELECT trim_scale(KEL_STAN_TOWARU(:M, :T))::text"), {w, goods}));
        }
    }
}

TEST_F(ReceiptWindow, ANewReturnOfAnInvoicedIssueIsLinkedOnce)
{
    const int wz = committedIssue(kawa, QStringLiteral("5"));
    kel::test::MasterData::Invoice inv;
    inv.customer = supplier;
    const int fs = md->invoice(inv);
    // The issue is tied to the invoice before the return is opened, so the return's save finds an
    // invoice to link to.
    kel::test::exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
    TDokumentPZForm* f = open(0, {2, w, supplier, wz});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ReturnedWzId, wz);
    addReturnLine(*f->Connection(), f->DocumentId, kawa, lastWzLine, QStringLiteral("2"));
    f->QTowary->refresh();
    f->SaveDocument();
    ASSERT_TRUE(f->SaveSucceeded);
    const int pz = f->DocumentId;
    f->EnterEditMode();
    ASSERT_FALSE(f->ViewMode);
    // A real change of the price gives the second save something to write. That save runs over
    // links the first one has already made and must not add them again.
    ASSERT_TRUE(f->WriteLineValue(0, QStringLiteral("CENANETTO"), QStringLiteral("11")));
    f->SaveDocument();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZZ_X_WZ WHERE X_PZ = :P AND X_WZ = :W"), {pz, wz}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ_X_FS WHERE X_PZ = :P AND X_FS = :F"), {pz, fs}), 1);
    // The count without the invoice rules out a link to some other invoice, which the count above
    // would not notice.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ_X_FS WHERE X_PZ = :P"), {pz}), 1);
}

TEST_F(ReceiptWindow, ChangingAGeneratedReceiptClearsItsMark)
{
    struct Case {
        const char* Name;
        bool Change;
        bool AutoAfter;
    };
    // Opening for edit and saving is not enough to clear the mark. It goes only when a value
    // changes, here the quantity from 2 to 3.
    const Case cases[] = {{"saved unchanged", false, true}, {"a line changed", true, false}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        kel::test::MasterData::Receipt r;
        r.warehouse = w;
        r.supplier = supplier;
        const int pz = md->receipt(r);
        md->receiptLine(pz, kawa, QStringLiteral("2"));
        kel::test::exec(*c, QStringLiteral("UPDATE PZ SET B_AUTO = TRUE, IDX = 1 WHERE ID = :ID"), {pz});
        Settle();
        TDokumentPZForm* f = open(pz);
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->ViewMode);
        // A stored receipt opens for viewing, so edit mode has to be entered before a line can be
        // written.
        f->EnterEditMode();
        ASSERT_FALSE(f->ViewMode);
        if (t.Change)
            ASSERT_TRUE(f->WriteLineValue(0, QStringLiteral("ILOSC"), QStringLiteral("3")));
        f->SaveDocument();
        ASSERT_TRUE(f->SaveSucceeded);
        EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT B_AUTO FROM PZ WHERE ID = :ID"), {pz}).toBool(), t.AutoAfter);
        f->CloseMode = 1;
        f->close();
        QApplication::processEvents();
    }
}

// ---------------------------------------------------------------- deleting

TEST_F(ReceiptWindow, DeletingALineIsRefusedWhileItsGoodsOrSerialNumbersLeft)
{
    kel::test::MasterData::Receipt r;
    r.warehouse = w;
    r.supplier = supplier;
    r.date = QStringLiteral("2017-05-10 10:00");
    const int pz = md->receipt(r);
    // Of these 5 pieces the issue dated ten days later takes 2. The goods that left are what
    // protects this line from being deleted.
    const int kept = md->receiptLine(pz, kawa, QStringLiteral("5"));
    const int herbata = Goods(QStringLiteral("Herbata"));
    const int serialLine = md->receiptLine(pz, herbata, QStringLiteral("1"));
    const int plain = md->receiptLine(pz, Goods(QStringLiteral("Mąka")), QStringLiteral("1"));
    // Taking the ids as line numbers keeps the lines in the order they were written, without
    // starting at 1 as a matter of course. The final check can then show that deleting a line
    // numbers the rest anew.
    kel::test::exec(*c, QStringLiteral("UPDATE PZ_X_TOWAR SET LP = ID WHERE X_PZ = :P"), {pz});
    kel::test::exec(*c, QStringLiteral("UPDATE PZ SET IDX = 1 WHERE ID = :P"), {pz});
    Settle();
    Issue(w, QStringLiteral("2017-05-20 10:00"), kawa, QStringLiteral("2"));
    // A serial number received on the line that is in no warehouse any more.
    const int piece = kel::test::insertId(*c, QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN) "
                                                             "VALUES ('SN-1', :T, NULL)"),
                                          {herbata});
    // The history entry ties the piece to the receipt line it came in on. Together with the empty
    // warehouse above, it makes the piece one that was received here and has since gone.
    kel::test::exec(*c, QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                                       "VALUES (:N, 10, :L, :P)"),
                    {piece, serialLine, pz});

    TDokumentPZForm* f = open(pz);
    ASSERT_TRUE(f);
    f->EnterEditMode();
    ASSERT_EQ(f->LineCount(), 3);
    struct Case {
        const char* Name;
        int Line;
        bool Deleted;
        const char* Message;
    };
    // The two refusals run before the deletion, so all three lines are still there when they are
    // tried. Where the message is nullptr, only the fact that one message appeared is checked, not
    // its wording.
    const Case cases[] = {
        {"serial numbers issued", serialLine, false,
         "Nie można usunąć wybranej pozycji ponieważ zostały z niej wydane numery seryjne."},
        {"goods issued", kept, false, nullptr},
        {"nothing left it", plain, true, nullptr},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        // The row is looked up by line id in each pass, because positions in the grid may shift
        // when lines are deleted or numbered again.
        int row = -1;
        for (int i = 0; i < f->LineCount(); ++i)
            if (f->LinesModel->Value(i, QStringLiteral("ID")).toInt() == t.Line)
                row = i;
        ASSERT_GE(row, 0);
        f->GridPozycje->setCurrentIndex(f->LinesModel->index(row, 1));
        recorder().clear();
        f->actUsunTowarExecute();
        // The deletion is not committed yet, so it has to be read through the window's connection;
        // from outside the line would still be there.
        EXPECT_EQ(kel::test::value(*f->Connection(), QStringLiteral("SELECT COUNT(*) FROM PZ_X_TOWAR WHERE ID = :L"), {t.Line})
                      .toInt(),
                  t.Deleted ? 0 : 1);
        if (!t.Deleted) {
            EXPECT_EQ(recorder().count(), 1u);
            if (t.Message)
                EXPECT_EQ(recorder().last().text(), QString::fromUtf8(t.Message));
        }
    }
    // The lines left are numbered again from 1.
    ASSERT_EQ(f->LineCount(), 2);
    EXPECT_EQ(f->LinesModel->Value(0, QStringLiteral("LP")).toInt(), 1);
    EXPECT_EQ(f->LinesModel->Value(1, QStringLiteral("LP")).toInt(), 2);
}

// ---------------------------------------------------------------- the picker and editor

TEST_F(ReceiptWindow, LinesAddedThroughThePickerAreNumberedAndLockTheWarehouse)
{
    RegisterPickerWindows();
    WriteSettingBool(QStringLiteral("PZ_ZEROWE"), true);
    TDokumentPZForm* f = open(0, {0, w, supplier});
    ASSERT_TRUE(f);
    // One line is already present, so the one from the picker has to become number 2.
    addLine(*f, kawa, QStringLiteral("1"));
    // Adding the first line may have marked the receipt as changed. The flag is cleared so that
    // Modified at the end can only come from the picker.
    f->SetModified(false);
    bool accepted = false;
    whenShown<TSelectTowarDoPrzyjeciaForm>([&](TSelectTowarDoPrzyjeciaForm& p) {
        const int row = p.QList->findRow(QStringLiteral("id"), kawa);
        if (row >= 0) {
            p.GridListaViewTable->setCurrentIndex(p.QList->index(row, 0));
            // The handler for the editor is set before AcceptCurrent, because that call opens the
            // editor modally and returns only after it has closed. The picker is rejected
            // afterwards in any case, even if the goods were not found, so that the action can
            // return.
            whenShown<TEditTowarDoPZPozycjaForm>([](TEditTowarDoPZPozycjaForm& e) {
                e.edtIlosc->setValue(Decimal(7));
                e.btnOK->click();
            });
            accepted = p.AcceptCurrent();
        }
        p.reject();
    });
    f->actDodajTowarExecute();
    // The outcome is checked out here, after the picker has closed: an assertion inside the
    // handler would leave only the handler, not the test.
    ASSERT_TRUE(accepted);
    ASSERT_EQ(f->LineCount(), 2);
    EXPECT_EQ(f->LinesModel->Value(0, QStringLiteral("LP")).toInt(), 1);
    EXPECT_EQ(f->LinesModel->Value(1, QStringLiteral("LP")).toInt(), 2);
    EXPECT_EQ(lineQuantity(*f, 1), Decimal(7));
    EXPECT_TRUE(f->Modified);
    // Once the receipt has lines, its warehouse can no longer be changed.
    EXPECT_FALSE(f->cmbMagazyn->isEnabled());

    // The editor changes the line on OK only.
    f->GridPozycje->setCurrentIndex(f->LinesModel->index(1, 1));
    QString caption;
    // The value is set to 4 and then cancelled, so the 7 found afterwards shows that the editor
    // does not write while typing. The caption is copied out because the editor is only at hand
    // inside the handler.
    whenShown<TEditTowarDoPZPozycjaForm>([&](TEditTowarDoPZPozycjaForm& e) {
        caption = e.windowTitle();
        e.edtIlosc->setValue(Decimal(4));
        e.btnCancel->click();
    });
    f->actEdytujTowarExecute();
    EXPECT_EQ(caption, QStringLiteral("Pozycja przyjęcia towaru"));
    EXPECT_EQ(lineQuantity(*f, 1), Decimal(7));
    whenShown<TEditTowarDoPZPozycjaForm>([](TEditTowarDoPZPozycjaForm& e) {
        e.edtIlosc->setValue(Decimal(6));
        e.btnOK->click();
    });
    f->actEdytujTowarExecute();
    EXPECT_EQ(lineQuantity(*f, 1), Decimal(6));
}

TEST_F(ReceiptWindow, NoWarehouseNoLines)
{
    TDokumentPZForm* f = open(0, {0, w, supplier});
    ASSERT_TRUE(f);
    // The window was opened with a warehouse, so it is taken away by SQL in the window's own
    // transaction, and the document query is refreshed for the window to notice.
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE PZ SET X_MAGAZYN = NULL WHERE ID = :ID"), {f->DocumentId});
    f->QDokument->refresh();
    recorder().clear();
    f->actDodajTowarExecute();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie wybrano magazynu"));
}

// ---------------------------------------------------------------- two workstations

TEST_F(ReceiptWindow, ABackDatedReceiptLineKeepsNoLaterIssueWaiting)
{
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 400);
    // A document window waits as long as the numbering does.
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 1);
    // A failed ASSERT leaves the test at once, but the destructor still runs. The short waiting
    // time therefore does not carry over into later tests.
    struct PutBack {
        ~PutBack() { WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 30); }
    } putBack;
    // A later issue drawn from a delivery before it.
    Receipt(w, QStringLiteral("2017-05-15 10:00"), kawa, QStringLiteral("10"), QStringLiteral("5.00"));
    // With only the delivery of 15 May in stock, the 2 pieces are drawn from it at 5.00. The
    // receipt below is dated 10 May and so comes before both that delivery and this issue.
    const int later = Issue(w, QStringLiteral("2017-05-20 10:00"), kawa, QStringLiteral("2"));
    const int laterWz = kel::test::value(*c, QStringLiteral("SELECT X_WZ FROM WZ_X_TOWAR WHERE ID = :L"), {later}).toInt();
    kel::test::exec(*c, QStringLiteral("UPDATE WZ SET IDX = 1, X_FIRMA = :F WHERE ID = :W"), {supplier, laterWz});

    // This workstation receives the goods back-dated before that issue.
    TDokumentPZForm* f = open(0, {0, w, supplier});
    ASSERT_TRUE(f);
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE PZ SET DATA = CAST('2017-05-10 10:00' AS timestamp) WHERE ID = :ID"),
                    {f->DocumentId});
    f->QDokument->refresh();
    const int line = addLine(*f, kawa, QStringLiteral("4"), QStringLiteral("3.00"));

    // The other saves a change of that later issue meanwhile: the receipt's
    // open transaction holds nothing the issue needs, so it never waits.
    TScopedDocumentWindow issueWindow(dwtWZ, [](const TDocumentWindowInputs& In) { return new TDokumentWZForm(In); });
    // The issue gets a connection and a transaction of its own, which is what makes it a second
    // workstation beside the receipt window.
    const int r = OpenDocumentEx(
        {.WindowType = dwtWZ, .Connection = OpenTransactionConnection(nullptr, true), .DocumentId = laterWz});
    TDokumentWZForm* issue = nullptr;
    // OpenDocumentEx returns a window number, not the form, so the form is found in the list of
    // open documents. The cast holds because the factory registered above creates a
    // TDokumentWZForm for this window type.
    for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
        if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == r)
            issue = static_cast<TDokumentWZForm*>(MirtDocumentList().Item(i)->Form.data());
    ASSERT_TRUE(issue);
    issue->EnterEditMode();
    ASSERT_FALSE(issue->ViewMode);
    recorder().clear();
    // The time covers both the edit from 2 to 3 and the save, so a wait in either of them counts.
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(issue->WriteLineValue(0, QStringLiteral("ILOSC"), QStringLiteral("3")));
    issue->SaveDocument();
    EXPECT_TRUE(issue->SaveSucceeded);
    EXPECT_LT(t.elapsed(), 2000);
    issue->CloseMode = 1;
    issue->close();
    QApplication::processEvents();

    // The receipt's save refills the later issue from the older batch first.
    f->SaveDocument();
    ASSERT_TRUE(f->SaveSucceeded);
    // The 4 received on 10 May cover all 3 pieces of the issue, so one layer remains: 3.000 at
    // 3.00 from this receipt's line. The delivery at 5.00, which supplied the issue before, no
    // longer appears.
    EXPECT_EQ(Layers(11, later), QStringList{QStringLiteral("10:%1 3.000 3.00").arg(line)});

    // Where a wait does come (another workstation holds the receipt's line),
    // it ends at the lock limit with the message, and nothing is half-written.
    f->EnterEditMode();
    ASSERT_FALSE(f->ViewMode);
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    // FOR UPDATE locks the row of the receipt line until the rollback further down, so the
    // window's write has to wait for it.
    kel::test::value(*other, QStringLiteral("SELECT ID FROM PZ_X_TOWAR WHERE ID = :L FOR UPDATE"), {line});
    recorder().clear();
    t.restart();
    EXPECT_FALSE(f->WriteLineValue(0, QStringLiteral("ILOSC"), QStringLiteral("5")));
    EXPECT_LT(t.elapsed(), 4000);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(kel::db::Connection::LockNotAvailableMessage()))
        << recorder().last().text().toStdString();
    // After the refusal the grid must show the stored 4 again and not the 5 that was typed.
    EXPECT_EQ(lineQuantity(*f, 0), Decimal(4));
    RollbackTransaction(*other);
    // In PostgreSQL an error such as a lock timeout blocks the transaction until it is rolled
    // back, at least to a savepoint. That the same write succeeds now shows that the window had
    // recovered and its editing can go on to a normal save.
    EXPECT_TRUE(f->WriteLineValue(0, QStringLiteral("ILOSC"), QStringLiteral("5")));
    f->SaveDocument();
    EXPECT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT trim_scale(ILOSC)::text FROM PZ_X_TOWAR WHERE ID = :L"), {line}),
              QStringLiteral("5"));
}

}  // namespace

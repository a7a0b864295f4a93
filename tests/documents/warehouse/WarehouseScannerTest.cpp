// Goods by barcode in the issue, receipt and move windows: the reader's
// keys (on a clock the test moves by hand), pack and unit codes, the
// reader's quantity, the batch check of the issue and the move, the lines'
// numbers, and the collector's file through a stand-in transfer program.
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/documents/warehouse/CollectorSimulator.h"
#include "tests/documents/stock/StockFixture.h"

#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/warehouse/DokumentMM.h"
#include "documents/warehouse/DokumentPZ.h"
#include "documents/warehouse/DokumentWZ.h"
#include "documents/warehouse/MoveLines.h"
#include "masterdata/goods/GoodsWindows.h"
#include "masterdata/goods/SelectTowar.h"
#include "platform/db/Query.h"
#include "tests/support/Offscreen.h"
#include "ui/DecimalEdit.h"
#include "ui/InputDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <iostream>
#include <memory>

namespace {

using kel::Decimal;
using kel::test::recorder;

// What tells the three windows apart in these tests.
struct Kind {
    const char* name;
    // Given to `OpenDocumentEx`, and also decides in `open` which parameters the window gets.
    int windowType;
    int pauseMs;
    // The table and the field are pasted into the SQL of `lines` as identifiers, so they must stay
    // constants of this file.
    const char* linesTable;
    const char* documentField;
};
const Kind kIssue{"WZ", dwtWZ, 300, "WZ_X_TOWAR", "X_WZ"};
const Kind kReceipt{"PZ", dwtPZ, 500, "PZ_X_TOWAR", "X_PZ"};
const Kind kMove{"MM", dwtMM, 500, "MM_X_TOWAR", "X_MM"};

// Common ground of the scanner tests: registers the three windows, books coffee and tea into the
// source warehouse and gives them barcodes. A test calls `open` for a document, `scan` for a code
// and `lines` for the result in the database, and moves `now` when time should pass.
class WarehouseScanner : public kel::stocktest::StockFixture {
protected:
    void SetUp() override
    {
        // The base comes first, as the warehouses, goods and the connection used below are its
        // own.
        StockFixture::SetUp();
        CurrentUserId = -1;
        WarehouseRightsActive = false;
        AuditLogActive = false;
        // These settings are stored and not kept in the window, so a value written by an earlier
        // test could still be there. They are turned off here, and a test that needs one turns it
        // on before opening its window.
        for (const char* s : {"DOCZZ", "FIRMARW", "MMZAMIEN", "MM_ZEROWE", "ZEROWE", "WZ_ZEROWE", "CZYTKOD", "ELZABKOL"})
            WriteSettingBool(QString::fromLatin1(s), false);
        // The registrations last as long as these objects, so the vector keeps them until
        // `TearDown` has closed the forms.
        windows.push_back(std::make_unique<TScopedDocumentWindow>(
            dwtWZ, [](const TDocumentWindowInputs& In) { return new TDokumentWZForm(In); }));
        windows.push_back(std::make_unique<TScopedDocumentWindow>(
            dwtPZ, [](const TDocumentWindowInputs& In) { return new TDokumentPZForm(In); }));
        windows.push_back(std::make_unique<TScopedDocumentWindow>(
            dwtMM, [](const TDocumentWindowInputs& In) { return new TDokumentMMForm(In); }));
        w = Warehouse(QStringLiteral("Źródło"));
        to = Warehouse(QStringLiteral("Cel"));
        customer = md->customer();
        supplier = Supplier(QStringLiteral("Dostawca"));
        kawa = Goods(QStringLiteral("Kawa"), QStringLiteral("KW"), QStringLiteral("7.00"));
        herbata = Goods(QStringLiteral("Herbata"), QStringLiteral("HB"), QStringLiteral("3.00"));
        // 50 of coffee is more than the tests here take, so it does not reach the stock check. The
        // 3 of tea below are the limit that the refusals are measured against.
        Receipt(w, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("50"), QStringLiteral("10.00"));
        Receipt(w, QStringLiteral("2017-05-10 10:00"), herbata, QStringLiteral("3"), QStringLiteral("5.00"));
        Settle();
        kawaCode = code(QStringLiteral("590KAWA"));
        kawaPack = code(QStringLiteral("590KAWA6"));
        herbataCode = code(QStringLiteral("590HERB"));
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = :K WHERE ID = :T"), {kawaCode, kawa});
        // One scan of the pack code stands for 6 pieces of coffee; the unit code has no quantity
        // of its own.
        kel::test::exec(*c, QStringLiteral("INSERT INTO KODZBIORCZY (KOD, X_TOWAR, ILOSC) VALUES (:K, :T, 6)"),
                        {kawaPack, kawa});
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = :K WHERE ID = :T"), {herbataCode, herbata});
    }

    void TearDown() override
    {
        // Messages are recorded and not shown, so after a failure they are printed to tell what
        // the window said.
        if (HasFailure())
            for (const auto& m : recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        // Also catches windows of a test that stopped at an ASSERT before its own closing lines.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TBaseDokumentForm*>(top)) {
                // The close mode has to be set before `close()`, as in the tests' own closings.
                f->CloseMode = 1;
                f->close();
            }
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // `processEvents` does not deliver deferred deletions when it is called outside an event
        // loop, so they are sent explicitly. The forms must be gone before their registrations are
        // cleared on the next line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windows.clear();
        CurrentUserId = -1;
        StockFixture::TearDown();
    }

    // Digits and capitals, as a reader types them.
    QString code(const QString& Base) const { return unique(Base).remove(QLatin1Char(' ')).toUpper(); }

    // A new document of K, ready for lines; its reader's clock stands still
    // at 0 until the test moves it.
    TWarehouseDocumentForm* open(const Kind& K)
    {
        // The move gets no parameters here; its two warehouses are chosen in the window further
        // down.
        QVariantList params;
        if (K.windowType == dwtWZ)
            params = {0, w, customer};
        else if (K.windowType == dwtPZ)
            params = {0, w, supplier};
        // The result is the number of the window and not a pointer, so the form is looked up by it
        // in the list of open documents.
        const int r = OpenDocumentEx({.WindowType = K.windowType,
                                      .Connection = OpenTransactionConnection(nullptr, true),
                                      .DocumentId = 0,
                                      .NewDocument = true,
                                      .Params = params});
        TWarehouseDocumentForm* f = nullptr;
        // Goes from the newest entry back and passes over entries without a form. The cast is
        // right only because `open` is called with the three warehouse kinds.
        for (int i = MirtDocumentList().Count() - 1; i >= 0 && !f; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == r)
                f = static_cast<TWarehouseDocumentForm*>(MirtDocumentList().Item(i)->Form.data());
        if (!f)
            return nullptr;
        // Both warehouses are picked as a user would pick them, and `PostHeader` then stores them,
        // so that the lines which follow find them in the document.
        if (auto* mm = qobject_cast<TDokumentMMForm*>(f)) {
            mm->cmbMagazyn1->setCurrentIndex(mm->cmbMagazyn1->findData(w));
            mm->cmbMagazyn2->setCurrentIndex(mm->cmbMagazyn2->findData(to));
            mm->PostHeader();
        }
        // The clock starts again at 0 for each opened window, whatever a previous one had added to
        // it.
        now = 0;
        // The lambda reads `now` anew on each call, so adding to the field moves the window's time
        // without any waiting. It holds `this`, so the window must not outlive the fixture;
        // `TearDown` closes what is left.
        f->Scanner->Capture.SetClock([this] { return now; });
        return f;
    }

    // The code typed into the lines grid as the reader types it, then Enter.
    static void scan(TWarehouseDocumentForm* F, const QString& Code)
    {
        // The clock does not move while the keys are sent, so they always count as one quick run,
        // however slow the machine is.
        QTest::keyClicks(F->GridPozycje, Code);
        QTest::keyClick(F->GridPozycje, Qt::Key_Return);
    }

    // The document's lines as "goods:quantity" in their order, and their numbers.
    QString lines(TWarehouseDocumentForm* F, const Kind& K, const char* What = "X_TOWAR || ':' || TRIM_SCALE(ILOSC)")
    {
        // Asked on the window's own connection, because the document is not saved yet.
        // `TRIM_SCALE` drops trailing zeros, so 6.000 reads as 6. A document without lines gives
        // NULL, which becomes an empty string.
        return kel::test::value(*F->Connection(),
                                QStringLiteral("SELECT STRING_AGG(%1, ' ' ORDER BY LP, ID) FROM %2 WHERE %3 = :D")
                                    .arg(QLatin1String(What), QLatin1String(K.linesTable), QLatin1String(K.documentField)),
                                {F->DocumentId})
            .toString();
    }

    std::vector<std::unique_ptr<TScopedDocumentWindow>> windows;
    int w = 0, to = 0, customer = 0, supplier = 0, kawa = 0, herbata = 0;
    QString kawaCode, kawaPack, herbataCode;
    // The reader's clock in milliseconds. Nothing but `open` and the tests change it.
    qint64 now = 0;
};

TEST_F(WarehouseScanner, EachWindowAddsPacksAndUnitsOntoOneLineOfTheGoods)
{
    for (const Kind& k : {kIssue, kReceipt, kMove}) {
        SCOPED_TRACE(k.name);
        TWarehouseDocumentForm* f = open(k);
        ASSERT_TRUE(f);
        recorder().clear();
        f->SetScannerMode(true);
        ASSERT_TRUE(f->ScannerMode());
        // `isVisibleTo(f)` asks whether the panel would show inside the form, which does not
        // depend on the form itself being on screen.
        EXPECT_TRUE(f->pnlCzytnikKodow->isVisibleTo(f));
        EXPECT_EQ(f->pnlCzytnikKodow->Quantity(), Decimal(1));

        scan(f, kawaPack);
        EXPECT_EQ(lines(f, k), QStringLiteral("%1:6").arg(kawa)) << "a pack code adds its pack";
        // The quantity set here stays for the following scans: 6 + 3 = 9, and the second scan of
        // the same code gives 9 + 3 = 12.
        f->pnlCzytnikKodow->SetQuantity(Decimal(3));
        scan(f, kawaCode);
        EXPECT_EQ(lines(f, k), QStringLiteral("%1:9").arg(kawa)) << "a unit code adds the reader's quantity";
        scan(f, kawaCode);
        EXPECT_EQ(lines(f, k), QStringLiteral("%1:12").arg(kawa)) << "the same code again stays on one line";
        f->pnlCzytnikKodow->SetQuantity(Decimal(1));
        scan(f, herbataCode);
        EXPECT_EQ(lines(f, k), QStringLiteral("%1:12 %2:1").arg(kawa).arg(herbata));
        // Four scans gave two lines numbered 1 and 2, so adding to an existing line uses up no
        // number.
        EXPECT_EQ(lines(f, k, "LP::text"), QStringLiteral("1 2"));
        EXPECT_EQ(f->LineCount(), 2);
        EXPECT_TRUE(f->Modified);
        EXPECT_EQ(recorder().count(), 0u);
        // A code that was read must leave the buffer empty; otherwise the next one would be joined
        // to its end.
        EXPECT_TRUE(f->Scanner->Capture.Typed().isEmpty());

        // Codes unknown (also one that would be SQL if it were pasted into
        // a statement) add nothing and say nothing.
        scan(f, QStringLiteral("0000NIEMA'; DROP TABLE TOWAR; --"));
        EXPECT_EQ(f->LineCount(), 2);
        EXPECT_EQ(recorder().count(), 0u);
        f->CloseMode = 1;
        f->close();
        QApplication::processEvents();
    }
}

TEST_F(WarehouseScanner, KeysApartByMoreThanTheWindowsPauseDoNotJoin)
{
    // 400 ms between two halves of a code: too slow for the issue's 300 ms,
    // in time for the receipt's and the move's 500 ms.
    struct Case {
        // Decides the pause allowed between two keys: 300 ms for the issue, 500 ms for the other
        // two.
        Kind kind;
        qint64 pause;
        bool added;
    };
    // The limit itself is already too late: 299 ms still joins and 300 ms does not, and likewise
    // 499 and 500 for the move.
    const Case cases[] = {
        {kIssue, 299, true}, {kIssue, 300, false},  {kIssue, 400, false},   {kReceipt, 400, true},
        {kReceipt, 500, false}, {kMove, 499, true}, {kMove, 500, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 ms").arg(QLatin1String(t.kind.name)).arg(t.pause).toStdString());
        TWarehouseDocumentForm* f = open(t.kind);
        ASSERT_TRUE(f);
        f->SetScannerMode(true);
        recorder().clear();
        // Only the first four characters are typed, and the clock is moved before the rest, so the
        // gap falls inside the code.
        QTest::keyClicks(f->GridPozycje, kawaCode.left(4));
        now += t.pause;
        // The buffer is asked before another key arrives, so `Typed()` has to look at the clock
        // itself and not wait for the next key press.
        EXPECT_EQ(f->Scanner->Capture.Typed().isEmpty(), !t.added) << "the buffer empties once the pause is over";
        QTest::keyClicks(f->GridPozycje, kawaCode.mid(4));
        QTest::keyClick(f->GridPozycje, Qt::Key_Return);
        // After too long a pause Enter finds only the end of the code, which names no goods, so no
        // line is added.
        EXPECT_EQ(f->LineCount(), t.added ? 1 : 0);
        if (!t.added) {
            // What was left of the code waits for the pause too; the next
            // whole code is read.
            now += t.pause;
            scan(f, kawaCode);
            EXPECT_EQ(f->LineCount(), 1);
        }
        // A broken code is passed over in silence, like an unknown one.
        EXPECT_EQ(recorder().count(), 0u);
        f->CloseMode = 1;
        f->close();
        QApplication::processEvents();
    }
}

TEST_F(WarehouseScanner, TheIssueRefusesAReaderQuantityTheBatchLacksTheMoveComparesItsOwn)
{
    // Three pieces of tea in stock, the reader set to five.
    const QString refusal = QStringLiteral("Dostępna ilość towaru na magazynie:    3,000");
    struct Case {
        Kind kind;
        bool accepted;
    };
    // The same scan of five with three in stock: the issue refuses it, while the move takes the
    // quantity set on the reader without comparing it.
    for (const Case& t : {Case{kIssue, false}, Case{kMove, true}}) {
        SCOPED_TRACE(t.kind.name);
        TWarehouseDocumentForm* f = open(t.kind);
        ASSERT_TRUE(f);
        f->SetScannerMode(true);
        f->pnlCzytnikKodow->SetQuantity(Decimal(5));
        recorder().clear();
        scan(f, herbataCode);
        if (t.accepted) {
            EXPECT_EQ(lines(f, t.kind), QStringLiteral("%1:5").arg(herbata));
            EXPECT_EQ(recorder().count(), 0u);
        } else {
            EXPECT_EQ(f->LineCount(), 0);
            // Stops here if nothing was recorded, since `last()` below needs a message to return.
            ASSERT_EQ(recorder().count(), 1u);
            EXPECT_EQ(recorder().last().text(), refusal);
        }
        f->CloseMode = 1;
        f->close();
        QApplication::processEvents();
    }
    // A move's own quantity (a collector's) above what is left is refused.
    TDokumentMMForm* mm = static_cast<TDokumentMMForm*>(open(kMove));
    ASSERT_TRUE(mm);
    recorder().clear();
    // A quantity passed as an argument is compared with the stock, unlike the one set on the
    // reader: 4 is more than 3 and is refused.
    EXPECT_FALSE(mm->AddGoodsByCode(herbataCode, Decimal(4)));
    EXPECT_EQ(recorder().last().text(), refusal);
    // Exactly the whole stock is still accepted. The refused call before it left no line, or the
    // total below would not be 3.
    EXPECT_TRUE(mm->AddGoodsByCode(herbataCode, Decimal(3)));
    EXPECT_EQ(lines(mm, kMove), QStringLiteral("%1:3").arg(herbata));
}

TEST_F(WarehouseScanner, ACodeOfSeveralGoodsIsConfirmedInThePickerOnTheFirstOfThem)
{
    using kel::pickertest::whenShown;
    // The picker is one of the goods windows, so they are registered before a scan can open it.
    RegisterGoodsWindows();
    // Tea's barcode is also a pack code of coffee: the code names two goods.
    kel::test::exec(*c, QStringLiteral("INSERT INTO KODZBIORCZY (KOD, X_TOWAR, ILOSC) VALUES (:K, :T, 4)"),
                    {herbataCode, kawa});
    // The first goods are those with the lower id; taking the minimum avoids relying on the order
    // in which they were created.
    const int first = std::min(kawa, herbata);
    TWarehouseDocumentForm* f = open(kReceipt);
    ASSERT_TRUE(f);
    f->SetScannerMode(true);
    for (bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed);
        // Filled by the handler through a reference. The scan returns only once the picker is
        // closed, so the list is complete when it is checked.
        QList<int> offered;
        // Has to be set up before the scan, because the scan does not return while the picker is
        // open.
        whenShown<TSelectTowarForm>([&](TSelectTowarForm& p) {
            for (int r = 0; r < p.QList->rowCount(); ++r)
                offered << p.QList->value(r, QStringLiteral("id")).toInt();
            if (confirmed) {
                // A row has to be current for OK to have something to return.
                p.GridListaViewTable->setCurrentIndex(p.QList->index(0, p.QList->fieldIndex(QStringLiteral("nazwa"))));
                p.btnOK->click();
            } else {
                p.btnCancel->click();
            }
        });
        scan(f, herbataCode);
        // The code names two goods, yet the picker offers a single row.
        EXPECT_EQ(offered, QList<int>{first});
        EXPECT_EQ(f->LineCount(), confirmed ? 1 : 0);
        // A code nothing came of waits for the pause before the next one.
        now += 500;
    }
    // One line after both passes: the cancelled one added nothing, and the confirmed one added the
    // goods that were offered.
    EXPECT_EQ(lines(f, kReceipt, "X_TOWAR::text"), QString::number(first));
}

TEST_F(WarehouseScanner, TheToggleFollowsCzytkodAndWritesItBackWhenTheWindowCloses)
{
    // Written before opening, because the window takes the toggle's state from the setting as it
    // opens.
    WriteSettingBool(QStringLiteral("CZYTKOD"), true);
    TWarehouseDocumentForm* f = open(kReceipt);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->actCzytnikKodow->isChecked());
    EXPECT_TRUE(f->pnlCzytnikKodow->isVisibleTo(f));
    EXPECT_EQ(f->actCzytnikKodow->shortcut(), QKeySequence(Qt::Key_F2));
    f->actCzytnikKodow->trigger();
    EXPECT_FALSE(f->pnlCzytnikKodow->isVisibleTo(f));
    f->CloseMode = 1;
    f->close();
    QApplication::processEvents();
    // The default passed is the opposite of the expected value, so a missing setting would fail
    // here; false must really have been stored on closing.
    EXPECT_FALSE(ReadSettingBool(QStringLiteral("CZYTKOD"), true));

    // "Wczytaj z kolektora" is there only with a data collector.
    for (bool collector : {false, true}) {
        // Set before the windows open, as they decide on the button then.
        WriteSettingBool(QStringLiteral("ELZABKOL"), collector);
        for (const Kind& k : {kIssue, kReceipt, kMove}) {
            TWarehouseDocumentForm* g = open(k);
            ASSERT_TRUE(g);
            EXPECT_EQ(g->CollectorButtonShown(), collector) << k.name;
            g->CloseMode = 1;
            g->close();
            QApplication::processEvents();
        }
    }
    // Turned off again, so the stored setting does not give later tests a collector they did not
    // ask for.
    WriteSettingBool(QStringLiteral("ELZABKOL"), false);
}

TEST_F(WarehouseScanner, WyprowadzIloscAsksAWholeNumberForTheReader)
{
    using kel::pickertest::whenShown;
    TWarehouseDocumentForm* f = open(kMove);
    ASSERT_TRUE(f);
    f->SetScannerMode(true);
    // The handler is in place before the click, which returns only after the dialog has closed.
    whenShown<TInputIntForm>([](TInputIntForm& D) {
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Ilość wprowadzana czytnikiem"));
        EXPECT_EQ(D.lblPrompt->text(), QStringLiteral("Ilość"));
        D.edtNumber->setValue(Decimal(4));
        D.btnOK->click();
    });
    f->pnlCzytnikKodow->btnWyprowadzIlosc->click();
    EXPECT_EQ(f->pnlCzytnikKodow->Quantity(), Decimal(4));
    // The entered number is really used by the next scan and not just shown: one unit code gives 4
    // pieces.
    scan(f, kawaCode);
    EXPECT_EQ(lines(f, kMove), QStringLiteral("%1:4").arg(kawa));

    // A fraction or nothing is no quantity for a reader.
    recorder().clear();
    whenShown<TInputIntForm>([](TInputIntForm& D) {
        // The field itself accepts 2.5, so the refusal has to come after OK.
        D.edtNumber->setValue(*Decimal::parse(u"2.5"));
        D.btnOK->click();
    });
    f->pnlCzytnikKodow->btnWyprowadzIlosc->click();
    // The refused entry leaves the previous 4 in place and does not fall back to 1.
    EXPECT_EQ(f->pnlCzytnikKodow->Quantity(), Decimal(4));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Ilość wprowadzana czytnikiem musi być liczbą całkowitą większą od 0."));
}

TEST_F(WarehouseScanner, TheIssueWindowInScannerModeShowsThePanelTidily)
{
    TWarehouseDocumentForm* f = open(kIssue);
    ASSERT_TRUE(f);
    WriteSettingBool(QStringLiteral("ELZABKOL"), true);
    // The setting changed after the window was opened, so the window has to be told to look at it
    // again.
    f->ShowCollectorButton();
    f->SetScannerMode(true);
    // 12 of 50 coffee and 2 of 3 tea stay within the stock, so no refusal gets into the picture.
    f->pnlCzytnikKodow->SetQuantity(Decimal(12));
    scan(f, kawaCode);
    f->pnlCzytnikKodow->SetQuantity(Decimal(2));
    scan(f, herbataCode);
    EXPECT_EQ(f->LineCount(), 2);
    QApplication::processEvents();
    // The grid needs the focus, because the reader's keys go there. Offscreen the window may not
    // be active, and then the focus says nothing and is not required.
    EXPECT_TRUE(f->GridPozycje->hasFocus() || !f->isActiveWindow());
    const QString path = kel::test::grabToPng(f, QStringLiteral("WarehouseScanner_WZ"));
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    // Compared with an empty list and not just counted, so a failure prints the places found.
    EXPECT_EQ(kel::test::untidyPlaces(f), QStringList());
    WriteSettingBool(QStringLiteral("ELZABKOL"), false);
}

// ---------------------------------------------------------------- the collector

class WarehouseCollector : public WarehouseScanner {
protected:
    void SetUp() override
    {
        WarehouseScanner::SetUp();
        ASSERT_TRUE(collector.install());
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process and would otherwise reach the tests that
        // run after this one.
        QLocale::setDefault(QLocale::c());
        WriteSettingBool(QStringLiteral("ELZABKOL"), false);
        WarehouseScanner::TearDown();
    }

    // Stands in for the collector's transfer program: `program` sets the file it delivers, and
    // `fileLeft` tells whether that file is still there after the import.
    kel::warehousetest::CollectorSimulator collector;
};

TEST_F(WarehouseCollector, TheFilesQuantitiesAreReadWithAPointOrACommaWhateverTheLocale)
{
    // Polish writes a decimal comma and the C locale a point. The file has both, so reading by the
    // current locale would fail on one record in either pass.
    for (const QLocale& locale : {QLocale(QLocale::Polish, QLocale::Poland), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        // Has to precede `open`, so that the whole window works under this locale.
        QLocale::setDefault(locale);
        // Four records: a quantity with a point, a line without a tab, which is passed over, a
        // pack code with an empty quantity, and a quantity with a comma.
        collector.program(kawaCode.toLatin1() + "\t2.5\r\n" + "bez tabulatora\r\n" + kawaPack.toLatin1() + "\t\r\n" +
                herbataCode.toLatin1() + "\t1,5\r\n");
        TWarehouseDocumentForm* f = open(kReceipt);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->CollectorButtonShown());
        recorder().clear();
        f->btnWczytajZKolektora->click();
        // Stops before the first message is indexed if none was recorded.
        ASSERT_GE(recorder().count(), 1u);
        EXPECT_EQ(recorder().messages()[0].text(), QStringLiteral("Uruchom funkcję transmisji dokumentu w terminalu."));
        // The prompt to start the transfer is the only message; the line without a tab is not
        // reported.
        EXPECT_EQ(recorder().count(), 1u);
        // 2.5, then the pack's 6 for a record without a quantity.
        EXPECT_EQ(lines(f, kReceipt), QStringLiteral("%1:8.5 %2:1.5").arg(kawa).arg(herbata));
        EXPECT_EQ(lines(f, kReceipt, "LP::text"), QStringLiteral("1 2"));
        // The file is removed after reading, so the next import cannot take the same goods again.
        EXPECT_FALSE(collector.fileLeft());
        f->CloseMode = 1;
        f->close();
        QApplication::processEvents();
    }
}

TEST_F(WarehouseCollector, ALineTheWindowRefusesEndsTheImportAndTheFileIsGone)
{
    // Four pieces of tea where three are in stock: the issue's quantity
    // check refuses that line; what came before stays, what follows is not
    // read.
    collector.program(kawaCode.toLatin1() + "\t2\n" + herbataCode.toLatin1() + "\t4\n" + kawaCode.toLatin1() + "\t1\n");
    TWarehouseDocumentForm* f = open(kIssue);
    ASSERT_TRUE(f);
    recorder().clear();
    f->btnWczytajZKolektora->click();
    // The third record would have made it 2 + 1 = 3 of coffee; 2 shows that reading ended at the
    // refused tea.
    EXPECT_EQ(lines(f, kIssue), QStringLiteral("%1:2").arg(kawa));
    // The prompt to start the transfer and then the refusal.
    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Dostępna ilość towaru na magazynie:    3,000"));
    EXPECT_FALSE(collector.fileLeft());
}

TEST_F(WarehouseCollector, AHangingProgramIsEndedAtItsLimitAndNothingIsRead)
{
    // The program sleeps for 30 seconds, well past the limit of 1 second set below, so it can
    // finish only by being ended.
    collector.program(kawaCode.toLatin1() + "\t2\n", QStringLiteral("sleep 30"));
    WriteSettingInt(QStringLiteral("ELZABCZAS"), 1);
    TWarehouseDocumentForm* f = open(kMove);
    ASSERT_TRUE(f);
    recorder().clear();
    // Called directly and not through the button, because the click would lose the returned false.
    EXPECT_FALSE(f->ReadFromCollector());
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Program kolektora danych nie zakończył pracy w ciągu 1 s i został przerwany."));
    // The program had a valid record to deliver, but after the time limit nothing of it is taken.
    EXPECT_EQ(f->LineCount(), 0);
    EXPECT_FALSE(collector.fileLeft());
}

TEST_F(WarehouseCollector, TheMoveAsksForItsWarehousesBeforeTheTransfer)
{
    collector.program(kawaCode.toLatin1() + "\t2\n");
    TDokumentMMForm* f = static_cast<TDokumentMMForm*>(open(kMove));
    ASSERT_TRUE(f);
    // Both sides of the move are now the same warehouse, which is no valid pair.
    f->cmbMagazyn2->setCurrentIndex(f->cmbMagazyn2->findData(w));
    // The choice counts only once it is stored in the header.
    f->PostHeader();
    recorder().clear();
    f->btnWczytajZKolektora->click();
    // A single message: the prompt to start the transfer did not come up, so the warehouses were
    // checked before the program was started.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), kel::warehouse::MoveWarehousesText());
    EXPECT_EQ(f->LineCount(), 0);
}

}  // namespace

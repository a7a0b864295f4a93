// The purchase invoice window's save driven through its buttons: "Zapisz"
// makes the receipt and the payable in the one commit a second workstation
// then sees whole, a refused save leaves nothing and the window working,
// "Odłóż dokument" saves without a receipt; a header action reached from
// its button; typed packaging weights; a code read by the barcode reader
// adds its goods.
#include "tests/documents/purchases/PurchaseFixture.h"

#include "documents/lines/BarcodeScanner.h"
#include "documents/purchases/DokumentFZW.h"
#include "documents/purchases/PurchaseInvoiceActions.h"
#include "documents/purchases/PurchaseQueries.h"
#include "documents/stock/SelectMagazyn.h"
#include "reports/declarations/DeclarationQueries.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RecordingOpener.h"
#include "ui/MirtDialog.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using kel::test::recorder;
using kel::ui::ModalResult;

class PurchaseInvoiceSaveWindow : public kel::purchasetest::PurchaseFixture {
protected:
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        vat23 = md->vatRate(QStringLiteral("23"));
        a = Goods(QStringLiteral("Śruba"), QStringLiteral("SR"));
        b = Goods(QStringLiteral("Nakrętka"), QStringLiteral("NK"));
        transfer = kel::test::insertId(*c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI, ROZLICZ) "
                                                          "VALUES (:N, 14, false)"),
                                       {unique(QStringLiteral("przelew"))});
        WriteRememberedAnswer(QStringLiteral("ZOBFZ"), false);
        // The window stays open after its save.
        WriteSettingBool(QStringLiteral("DOCZZ"), false);
        recorder().clear();
    }

    void setHeader(TDokumentFZForm* F, const QString& Field, const QVariant& Value)
    {
        F->QDokument->setValue(Field, Value);
        ASSERT_TRUE(F->PostHeader());
        F->RefreshHeader();
    }

    // A new invoice with two goods lines; with Supplier false it has none.
    TDokumentFZForm* newInvoice(bool WithSupplier)
    {
        TDokumentFZForm* f = open(0);
        if (!f)
            return nullptr;
        if (WithSupplier) {
            setHeader(f, QStringLiteral("X_FIRMA"), supplier);
            f->SetCustomer(supplier);
        }
        setHeader(f, QStringLiteral("X_FORMAPLATNOSCI"), transfer);
        setHeader(f, QStringLiteral("NRORG"), unique(QStringLiteral("HURT/")));
        setHeader(f, QStringLiteral("DATA_ZOBOWIAZANIA"), header(f, QStringLiteral("DATAWYSTAWIENIA")));
        addLine(f, a, QStringLiteral("2"), QStringLiteral("10.00"), vat23);
        addLine(f, b, QStringLiteral("3"), QStringLiteral("5.00"), vat23);
        f->SetModified(true);
        return f;
    }

    // "Magazyn" answered with the warehouse it preselects.
    void acceptWarehouse()
    {
        whenModal([] {
            auto* m = qobject_cast<TMirtDialogMagazynForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(m);
            EXPECT_EQ(m->WarehouseId(), AktMag);
            m->btnOK->click();
        });
    }

    int onOther(const QString& Sql, int Id) { return kel::test::value(*other, Sql, {Id}).toInt(); }

    int vat23 = 0, a = 0, b = 0, transfer = 0;
};

const QString ReceiptsOf = QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :F");
const QString ReceiptLinesOf =
    QStringLiteral("SELECT COUNT(*) FROM PZ_X_TOWAR T JOIN PZ_X_FZ X ON X.X_PZ = T.X_PZ WHERE X.X_FZ = :F");
const QString PayablesOf = QStringLiteral("SELECT COUNT(*) FROM ZOBOWIAZANIE WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 4");
const QString InvoicesWithId = QStringLiteral("SELECT COUNT(*) FROM FZ WHERE ID = :F");

TEST_F(PurchaseInvoiceSaveWindow, ZapiszMakesTheReceiptAndThePayableInOneCommit)
{
    TDokumentFZForm* f = newInvoice(true);
    ASSERT_NE(f, nullptr);
    const int id = f->DocumentId;
    // The goods go into the warehouse preselected in "Magazyn"; after the
    // commit the payable and the receipt are not printed.
    acceptWarehouse();
    recorder().answer(ModalResult::No);
    recorder().answer(ModalResult::No);
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(onOther(InvoicesWithId, id), 1);
    EXPECT_EQ(onOther(ReceiptsOf, id), 1);
    EXPECT_EQ(onOther(ReceiptLinesOf, id), 2);
    EXPECT_EQ(onOther(PayablesOf, id), 1);
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT NR FROM FZ WHERE ID = :F"), {id}).toString(),
              f->NumberText);
    EXPECT_FALSE(f->NumberText.contains(TBaseDokumentForm::NewDocumentText()));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("FZ ") + f->NumberText);
    EXPECT_GT(f->ReceiptCreatedBySave(), 0);
    EXPECT_EQ(recorder().pendingAnswers(), 0u);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Czy chcesz wydrukować dokument PZ „PZ ")))
        << recorder().last().text().toStdString();
    EXPECT_FALSE(f->LinesWereChanged() || f->QuantitiesWereChanged() || f->PricesWereChanged());
}

TEST_F(PurchaseInvoiceSaveWindow, YesToPrintingTheReceiptSendsItToThePrinterOnATransactionOfItsOwn)
{
    TDokumentFZForm* f = newInvoice(true);
    ASSERT_NE(f, nullptr);
    acceptWarehouse();
    recorder().answer(ModalResult::No);
    recorder().answer(ModalResult::Yes);
    kel::test::RecordingOpener opener;
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    ASSERT_EQ(opener.requests.size(), 1u);
    const auto& r = opener.requests.front();
    EXPECT_EQ(r.WindowType, int(dwtPZ));
    EXPECT_EQ(r.DocumentId, f->ReceiptCreatedBySave());
    EXPECT_FALSE(r.NewDocument);
    EXPECT_FALSE(r.Modal);
    // Printed at once, not opened for the user to print.
    ASSERT_TRUE(r.Action.has_value());
    EXPECT_EQ(*r.Action, OutputMode::Print);
    EXPECT_TRUE(r.OwnsConnection);
    EXPECT_TRUE(r.InTransaction);
}

TEST_F(PurchaseInvoiceSaveWindow, ARefusedSaveLeavesNothingAndTheWindowWorking)
{
    TDokumentFZForm* f = newInvoice(false);
    ASSERT_NE(f, nullptr);
    const int id = f->DocumentId;
    recorder().clear();
    f->btnZapisz->trigger();
    EXPECT_FALSE(f->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie wybrano kontrahenta"));
    EXPECT_EQ(onOther(InvoicesWithId, id), 0);
    EXPECT_EQ(onOther(ReceiptsOf, id), 0);
    EXPECT_TRUE(f->IsNew);
    EXPECT_TRUE(f->NumberText.isEmpty() || f->NumberText.contains(TBaseDokumentForm::NewDocumentText()));
    // The window's transaction goes on: its lines are there and take more.
    EXPECT_EQ(linesByNumber(f), QStringLiteral("1:%1 2:%2").arg(a).arg(b));
    addLine(f, a, QStringLiteral("1"), QStringLiteral("1.00"), vat23);
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT COUNT(*) FROM FZ_X_POZYCJA WHERE X_FZ = :F"), {id}).toInt(), 3);

    // Mended, the same window saves.
    setHeader(f, QStringLiteral("X_FIRMA"), supplier);
    f->SetCustomer(supplier);
    setHeader(f, QStringLiteral("X_FORMAPLATNOSCI"), transfer);
    acceptWarehouse();
    recorder().answer(ModalResult::No);
    recorder().answer(ModalResult::No);
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(onOther(ReceiptLinesOf, id), 3);
}

// The internal invoice reads the saved invoice on a connection of its own:
// a new invoice is saved first when the user says so, and nothing is made
// (or saved) when he does not.
TEST_F(PurchaseInvoiceSaveWindow, AnInternalInvoiceOfANewInvoiceIsMadeAfterTheInvoiceIsSaved)
{
    InstallDocumentOpener();
    const TFZWParametersDialog before = FZWParametersDialog();
    FZWParametersDialog() = [this](QWidget*, kel::Decimal& Rate, int& Vat, int&, const QDateTime&) {
        Rate = kel::Decimal(1);
        Vat = vat23;
        return true;
    };
    auto internalWindow = []() -> TDokumentFZWForm* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TDokumentFZWForm*>(w); f && f->isVisible())
                return f;
        return nullptr;
    };
    TDokumentFZForm* f = newInvoice(true);
    ASSERT_NE(f, nullptr);
    const int id = f->DocumentId;

    recorder().answer(ModalResult::No);
    f->OnHeaderActionOpenInternalInvoice();
    EXPECT_EQ(recorder().last().text(), kel::purchases::InternalInvoiceNeedsSavedInvoiceQuestion());
    EXPECT_TRUE(f->IsNew);
    EXPECT_EQ(onOther(InvoicesWithId, id), 0);
    EXPECT_EQ(internalWindow(), nullptr);

    acceptWarehouse();
    recorder().answer(ModalResult::Yes);
    f->OnHeaderActionOpenInternalInvoice();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(onOther(InvoicesWithId, id), 1);
    TDokumentFZWForm* w = internalWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->Connection(), f->Connection());
    EXPECT_EQ(w->InvoiceId(), id);
    // Its two lines (two prices) come from what the invoice window saved,
    // goods in no group under their own names.
    EXPECT_EQ(kel::test::value(*w->Connection(),
                               QStringLiteral("SELECT string_agg(TOWAR, '|' ORDER BY TOWAR) FROM FZW_X_POZYCJA "
                                              "WHERE X_FZW = :W"),
                               {w->DocumentId})
                  .toString(),
              unique(QStringLiteral("Nakrętka")) + QLatin1Char('|') + unique(QStringLiteral("Śruba")));
    EXPECT_EQ(onOther(QStringLiteral("SELECT COUNT(*) FROM FZW WHERE X_FZ = :F"), id), 0);
    // Closed unsaved before the invoice window, whose window it is here.
    w->CloseMode = 1;
    w->close();
    kel::test::processEvents(10);
    EXPECT_EQ(internalWindow(), nullptr);
    FZWParametersDialog() = before;
}

TEST_F(PurchaseInvoiceSaveWindow, OdlozDokumentSavesTheInvoiceWithoutAReceipt)
{
    TDokumentFZForm* f = newInvoice(true);
    ASSERT_NE(f, nullptr);
    const int id = f->DocumentId;
    ASSERT_TRUE(f->btnOdloz->isEnabled());
    // No warehouse is asked; only whether to print the payable.
    recorder().answer(ModalResult::No);
    f->btnOdloz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(recorder().pendingAnswers(), 0u);
    EXPECT_EQ(onOther(InvoicesWithId, id), 1);
    EXPECT_EQ(onOther(ReceiptsOf, id), 0);
    EXPECT_EQ(onOther(PayablesOf, id), 1);
    EXPECT_EQ(f->ReceiptCreatedBySave(), 0);
}

// A look-up of the window that fails (here: picking the supplier while no
// table can be found) is shown and undone alone; the new invoice typed
// before and after it is then saved whole.
TEST_F(PurchaseInvoiceSaveWindow, AFailedLookUpLeavesTheNewInvoiceSavable)
{
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    const int id = f->DocumentId;
    kel::db::Connection& tx = *f->Connection();
    const QString path = kel::test::value(tx, QStringLiteral("SHOW search_path")).toString();
    kel::test::exec(tx, QStringLiteral("SELECT set_config('search_path', 'pg_catalog', true)"));
    recorder().clear();
    f->QDokument->setValue(QStringLiteral("X_FIRMA"), supplier);
    // The units a line's cell offers are read the same way.
    auto* units = qobject_cast<TLookupDelegate*>(
        f->LinesGrid()->itemDelegateForColumn(f->LinesModel()->ColumnOf(QStringLiteral("JEDNOSTKAMIARY"))));
    ASSERT_NE(units, nullptr);
    std::unique_ptr<QWidget> editor(units->createEditor(f->LinesGrid()->viewport(), {}, {}));
    EXPECT_EQ(qobject_cast<QComboBox*>(editor.get())->count(), 0);
    EXPECT_GE(recorder().count(), 2u);
    for (const auto& m : recorder().messages())
        EXPECT_EQ(m.kind(), kel::ui::DialogKind::Error) << m.text().toStdString();
    // The failure took nothing else with it: the transaction goes on.
    kel::test::exec(tx, QStringLiteral("SELECT set_config('search_path', :P, true)"), {path});
    ASSERT_TRUE(IsTransactionUsable(tx));
    ASSERT_TRUE(f->PostHeader());
    f->SetCustomer(supplier);
    setHeader(f, QStringLiteral("X_FORMAPLATNOSCI"), transfer);
    setHeader(f, QStringLiteral("NRORG"), unique(QStringLiteral("HURT/")));
    setHeader(f, QStringLiteral("DATA_ZOBOWIAZANIA"), header(f, QStringLiteral("DATAWYSTAWIENIA")));
    addLine(f, a, QStringLiteral("2"), QStringLiteral("10.00"), vat23);
    f->SetModified(true);
    acceptWarehouse();
    recorder().answer(ModalResult::No);
    recorder().answer(ModalResult::No);
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(onOther(InvoicesWithId, id), 1);
    EXPECT_EQ(onOther(QStringLiteral("SELECT X_FIRMA FROM FZ WHERE ID = :F"), id), supplier);
    EXPECT_EQ(onOther(ReceiptLinesOf, id), 1);
}

// A window whose transaction the server has given up (a statement failed
// outside a savepoint) saves nothing: it says so before any question, the
// invoice stays new in the window with what was typed, and the message
// names the work document that keeps it.
TEST_F(PurchaseInvoiceSaveWindow, ADeadTransactionIsToldBeforeTheSaveAndTheInputStays)
{
    TDokumentFZForm* f = newInvoice(true);
    ASSERT_NE(f, nullptr);
    const QString number = f->edtNrOrg->text();
    EXPECT_ANY_THROW(kel::test::exec(*f->Connection(), QStringLiteral("SELECT 1 / 0")));
    ASSERT_FALSE(IsTransactionUsable(*f->Connection()));
    recorder().clear();
    f->btnZapisz->trigger();
    EXPECT_FALSE(f->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
    EXPECT_EQ(recorder().last().text(), TBaseDokumentForm::TransactionLostMessage(true));
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->IsNew);
    EXPECT_EQ(f->edtNrOrg->text(), number);
    EXPECT_EQ(f->LinesModel()->rowCount(), 2);
    EXPECT_EQ(onOther(InvoicesWithId, f->DocumentId), 0);
}

TEST_F(PurchaseInvoiceSaveWindow, ThePackagingButtonRemovesTheChosenRowAfterTheQuestion)
{
    const int pallet = kel::test::insertId(*c, QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES (:N)"),
                                           {unique(QStringLiteral("Paleta"))});
    TDokumentFZForm* f = newInvoice(true);
    ASSERT_NE(f, nullptr);
    kel::test::exec(*f->Connection(),
                    QStringLiteral("INSERT INTO DOKUMENT_X_OPAKOWANIE (X_FZ, X_OPAKOWANIE, ILOSC, WAGA) VALUES (:F, :O, 1, 0)"),
                    {f->DocumentId, pallet});
    f->RefreshLines();
    ASSERT_EQ(f->PackagingGrid()->model()->rowCount(), 1);
    f->PackagingGrid()->setCurrentIndex(f->PackagingGrid()->model()->index(0, 0));
    f->Modified = false;
    ASSERT_TRUE(f->actOpakowanieUsun->isEnabled());
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM DOKUMENT_X_OPAKOWANIE WHERE X_FZ = :F");

    recorder().clear();
    recorder().answer(ModalResult::No);
    f->actOpakowanieUsun->trigger();
    EXPECT_EQ(onWindow(f, rows, {f->DocumentId}).toInt(), 1);
    EXPECT_FALSE(f->Modified);

    recorder().answer(ModalResult::Yes);
    f->actOpakowanieUsun->trigger();
    EXPECT_EQ(onWindow(f, rows, {f->DocumentId}).toInt(), 0);
    EXPECT_EQ(f->PackagingGrid()->model()->rowCount(), 0);
    EXPECT_TRUE(f->Modified);
    EXPECT_FALSE(f->actOpakowanieUsun->isEnabled());
}

// The weight of one piece and the number of pieces are typed into the
// packaging grid; the declaration of a foreign supplier's packaging then
// counts their product once the invoice is saved.
TEST_F(PurchaseInvoiceSaveWindow, TypedPackagingWeightsReachThePackagingDeclaration)
{
    const QString box = unique(QStringLiteral("Karton"));
    const QString film = unique(QStringLiteral("Folia"));
    const int boxId = kel::test::insertId(*c, QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES (:N)"), {box});
    const int filmId = kel::test::insertId(*c, QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES (:N)"), {film});
    kel::test::exec(*c, QStringLiteral("UPDATE FIRMA SET B_POLSKA = false WHERE ID = :F"), {supplier});
    TDokumentFZForm* f = newInvoice(true);
    ASSERT_NE(f, nullptr);
    // Added as "Dodaj opakowanie" adds them: one piece weighing nothing.
    f->RunLineOperation([&] { kel::purchases::AddInvoicePackaging(*f->Connection(), f->DocumentId, {boxId, filmId}); });
    QAbstractItemModel* m = f->PackagingGrid()->model();
    ASSERT_EQ(m->rowCount(), 2);
    const auto cell = [&](const QString& Name, const QString& Field) {
        const auto* grid = static_cast<TInvoiceGridModel*>(m);
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->Value(r, QStringLiteral("OPAKOWANIE")).toString() == Name)
                return m->index(r, grid->ColumnOf(Field));
        return QModelIndex();
    };
    ASSERT_TRUE(m->flags(cell(box, QStringLiteral("WAGA"))) & Qt::ItemIsEditable);
    ASSERT_TRUE(m->flags(cell(box, QStringLiteral("ILOSC"))) & Qt::ItemIsEditable);
    f->Modified = false;
    EXPECT_TRUE(m->setData(cell(box, QStringLiteral("WAGA")), QStringLiteral("0,25")));
    EXPECT_TRUE(f->Modified);
    EXPECT_TRUE(m->setData(cell(box, QStringLiteral("ILOSC")), QStringLiteral("8")));
    EXPECT_TRUE(m->setData(cell(film, QStringLiteral("WAGA")), QStringLiteral("1,125 kg")));
    EXPECT_TRUE(m->setData(cell(film, QStringLiteral("ILOSC")), QStringLiteral("2 szt.")));
    EXPECT_EQ(m->data(cell(box, QStringLiteral("WAGA"))).toString(), QStringLiteral("0,250 kg"));
    EXPECT_EQ(m->data(cell(film, QStringLiteral("ILOSC"))).toString(), QStringLiteral("2 szt."));
    // A negative or unreadable amount is refused and the row keeps its own.
    recorder().clear();
    EXPECT_FALSE(m->setData(cell(box, QStringLiteral("WAGA")), QStringLiteral("-1")));
    EXPECT_FALSE(m->setData(cell(film, QStringLiteral("ILOSC")), QStringLiteral("dwa")));
    EXPECT_EQ(recorder().messages().size(), 2u);
    EXPECT_EQ(m->data(cell(box, QStringLiteral("WAGA"))).toString(), QStringLiteral("0,250 kg"));

    recorder().answer(ModalResult::No);
    f->btnOdloz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    kel::db::Query declaration(*other, kel::declarations::PackagingDeclarationSql());
    const QDate today = header(f, QStringLiteral("CAST(DATA AS date)")).toDate();
    declaration.setParam(QStringLiteral("OD"), QDateTime(today, QTime(0, 0)));
    declaration.setParam(QStringLiteral("DO"), QDateTime(today.addDays(1), QTime(0, 0)));
    declaration.open();
    QStringList kilograms;
    for (declaration.first(); !declaration.eof(); declaration.next())
        if (declaration.field(QStringLiteral("ID")).asInteger() == boxId ||
            declaration.field(QStringLiteral("ID")).asInteger() == filmId)
            kilograms << (declaration.field(QStringLiteral("ID")).asInteger() == boxId ? QStringLiteral("Karton ")
                                                                                         : QStringLiteral("Folia ")) +
                             declaration.field(QStringLiteral("WAGA_CALKOWITA")).asString();
    EXPECT_EQ(kilograms, (QStringList{QStringLiteral("Folia 2.250"), QStringLiteral("Karton 2.000")}));
}

TEST_F(PurchaseInvoiceSaveWindow, AScannedCodeAddsItsGoodsAndKeysApartByTheWindowsPauseDoNotJoin)
{
    const QString unit = unique(QStringLiteral("590SR")).remove(QLatin1Char(' ')).toUpper();
    const QString pack = unit + QStringLiteral("6");
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = :K WHERE ID = :T"), {unit, a});
    kel::test::exec(*c, QStringLiteral("INSERT INTO KODZBIORCZY (KOD, X_TOWAR, ILOSC) VALUES (:K, :T, 6)"), {pack, a});
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    // The reader's clock stands still until the test moves it.
    qint64 now = 0;
    f->Scanner()->Input->Capture.SetClock([&now] { return now; });
    f->Scanner()->SetOn(true);
    ASSERT_TRUE(f->Scanner()->Panel->isVisible());
    const auto scan = [f](const QString& Code) {
        QTest::keyClicks(f->LinesGrid(), Code);
        QTest::keyClick(f->LinesGrid(), Qt::Key_Return);
    };
    const QString quantities = QStringLiteral(
        "SELECT string_agg(LP || ':' || X_TOWAR || ':' || TRIM_SCALE(ILOSC), ' ' ORDER BY LP) FROM FZ_X_POZYCJA WHERE X_FZ = :F");
    recorder().clear();
    scan(unit);
    EXPECT_EQ(onWindow(f, quantities, {f->DocumentId}).toString(), QStringLiteral("1:%1:1").arg(a));
    EXPECT_TRUE(f->Modified);
    EXPECT_TRUE(f->QuantitiesWereChanged());
    // The pack code adds its six pieces to the same line.
    scan(pack);
    EXPECT_EQ(onWindow(f, quantities, {f->DocumentId}).toString(), QStringLiteral("1:%1:7").arg(a));
    EXPECT_EQ(f->LinesModel()->rowCount(), 1);

    // Keys 499 ms apart still make one code; 500 ms apart the first part is gone.
    for (const auto& [pause, joined] : {std::pair{499, true}, std::pair{500, false}}) {
        SCOPED_TRACE(pause);
        QTest::keyClicks(f->LinesGrid(), unit.left(4));
        now += pause;
        QTest::keyClicks(f->LinesGrid(), unit.mid(4));
        QTest::keyClick(f->LinesGrid(), Qt::Key_Return);
        now += 1000;
    }
    EXPECT_EQ(onWindow(f, quantities, {f->DocumentId}).toString(), QStringLiteral("1:%1:8").arg(a));
    // An unknown code adds nothing and says nothing.
    scan(QStringLiteral("0000000"));
    EXPECT_EQ(f->LinesModel()->rowCount(), 1);
    EXPECT_EQ(recorder().count(), 0u);
    kel::test::grabToPng(f, QStringLiteral("PurchaseInvoiceScanner"));
}

// A scanned line's price is the card's purchase price (net, in the card's
// currency) put in the invoice's terms: gross at the line's rate on a
// gross-priced invoice, divided by the invoice's rate when the card is in
// PLN and the invoice is not; a card in a third currency gives no price.
TEST_F(PurchaseInvoiceSaveWindow, AScannedLineTakesTheCardsPurchasePriceInTheInvoicesTerms)
{
    const int euro = md->currency(unique(QStringLiteral("EUR")), QStringLiteral("€"));
    const int dollar = md->currency(unique(QStringLiteral("USD")), QStringLiteral("$"));
    struct Case {
        const char* name;
        bool gross;
        int invoiceCurrency;  // -1: PLN
        int cardCurrency;     // -1: PLN
        const char* cardPrice;
        const char* prices;   // "net gross" of the line
    };
    const Case cases[] = {
        {"net PLN invoice", false, -1, -1, "9.99", "9.99 12.29"},
        {"gross PLN invoice", true, -1, -1, "9.99", "9.99 12.29"},
        {"net EUR invoice, PLN card", false, euro, -1, "43.00", "10.00 12.30"},
        {"gross EUR invoice, PLN card", true, euro, -1, "43.00", "10.00 12.30"},
        {"EUR invoice, EUR card", false, euro, euro, "7.50", "7.50 9.23"},
        {"EUR invoice, USD card", false, euro, dollar, "7.50", "0.00 0.00"},
        {"PLN invoice, EUR card", false, -1, euro, "7.50", "0.00 0.00"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        const int goods = Goods(QStringLiteral("Kątownik"), QStringLiteral("KT"), QString::fromLatin1(t.cardPrice));
        const QString code = unique(QStringLiteral("591KT")).remove(QLatin1Char(' ')) + QString::number(goods);
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = :K, X_WALUTA = :W, X_VAT = :V WHERE ID = :T"),
                        {code, t.cardCurrency, vat23, goods});
        TDokumentFZForm* f = open(0);
        ASSERT_NE(f, nullptr);
        kel::test::exec(*f->Connection(),
                        QStringLiteral("UPDATE FZ SET B_BRUTTO = :B, X_WALUTA = :W, KURSWALUTY = :K WHERE ID = :F"),
                        {t.gross, t.invoiceCurrency, t.invoiceCurrency == -1 ? QStringLiteral("1") : QStringLiteral("4.3"),
                         f->DocumentId});
        f->RefreshHeader();
        ASSERT_EQ(f->GrossMode(), t.gross);
        EXPECT_TRUE(f->AddGoodsByCode(code, kel::Decimal()));
        EXPECT_EQ(onWindow(f, QStringLiteral("SELECT CAST(CENANETTO AS numeric(16, 2)) || ' ' || COALESCE(CENABRUTTO, 0.00) "
                                          "FROM FZ_X_POZYCJA WHERE X_FZ = :F"),
                           {f->DocumentId})
                      .toString(),
                  QString::fromLatin1(t.prices));
        closeWindows();
    }
}

} // namespace

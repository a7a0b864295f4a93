// The sales invoice window through the document opener: what a new
// document leaves behind, the variants, view mode and its refusals, the
// extra-items grid, the move label and the rates of the sale date.
#include "tests/documents/sales/SalesFixture.h"

#include "ui/DecimalEdit.h"
#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

using kel::salestest::SalesFixture;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

// The tests open invoice windows through open(), where id 0 means a new document, work their
// actions and fields, and compare the window with the database. onWindow() reads inside the open
// transaction of the window, while "other" sees only what is committed. Rows needed by a stored
// invoice are written before its window opens, and messages are cleared from the recorder just
// before the step under test. Loops that open several windows call closeWindows() at the end of
// each turn, so that no turn meets the window of the one before.
class SalesInvoiceWindow : public SalesFixture {
protected:
    // Makes a line the current and selected one, as a click would; the purchase document action
    // needs this to know which line is meant.
    static void selectLine(TDokumentFSForm* F, int Row)
    {
        F->LinesGrid()->setCurrentIndex(F->LinesModel()->index(Row, 0));
        F->LinesGrid()->selectRow(Row);
    }
};

TEST_F(SalesInvoiceWindow, ANewInvoiceClosedUnsavedLeavesNoRowAndUsesNoNumber)
{
    // The highest id before opening is the mark to compare with at the end; COALESCE makes it 0
    // for an empty table.
    const int before = kel::test::value(*c, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM FS")).toInt();
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    const int id = f->DocumentId;
    ASSERT_GT(id, before);
    // The row exists inside the window's transaction only.
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT NR FROM FS WHERE ID = :ID"), {id}).toString(),
              TBaseDokumentForm::NewDocumentText());
    // A second connection does not see the row, which shows that nothing has been committed yet.
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT COUNT(*) FROM FS WHERE ID = :ID"), {id}).toInt(), 0);
    EXPECT_TRUE(f->windowTitle().startsWith(QStringLiteral("FAKTURA VAT - Nowy dokument [poprzedni: ")))
        << f->windowTitle().toStdString();
    // Set before close(), so that the window goes away without saving. The events processed next
    // let the closing finish before the rows are counted.
    f->CloseMode = 1;
    f->close();
    kel::test::processEvents(10);
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM FS WHERE ID = :ID"), {id}).toInt(), 0);
    // Counting everything above the old maximum also catches a row left behind under some other
    // id.
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM FS WHERE ID > :ID"), {before}).toInt(), 0);
}

TEST_F(SalesInvoiceWindow, EachVariantHasItsTitleNumberingAndDefaults)
{
    const int receiptCustomer = md->customer();
    // Set before the receipt is opened, because a receipt takes its customer from this value when
    // it is created.
    MirtValues.X_FIRMA = receiptCustomer;
    struct Case {
        QVariantList params;
        int windowType;
        QString title;
        QString numbering;
        bool gross;
        bool receipt;
        QString saleDateLabel;
        bool currencyEnabled;
    };
    // The receipt is chosen by its window type alone, the pro forma and the advance invoice by
    // parameters 36 and 37 on the ordinary invoice type. The receipt is the only case with gross
    // prices and with currency and rate locked.
    const Case cases[] = {
        {{}, dwtFS, QStringLiteral("FAKTURA VAT"), QStringLiteral("FS"), false, false, QStringLiteral("Sprzedaż:"), true},
        {{}, dwtParagon, QStringLiteral("PARAGON"), QStringLiteral("PF"), true, true, QStringLiteral("Sprzedaż:"), false},
        {{36}, dwtFS, QStringLiteral("FAKTURA PRO FORMA"), QStringLiteral("PRO FORMA"), false, false,
         QStringLiteral("Sprzedaż:"), true},
        {{37}, dwtFS, QStringLiteral("FAKTURA VAT ZALICZKOWA"), QStringLiteral("FS"), false, false,
         QStringLiteral("Wpłata:"), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title.toStdString());
        TDokumentFSForm* f = open(0, k.params, k.windowType);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->DocumentTitleText(), k.title);
        EXPECT_EQ(f->Header()->lblTytul->text(), k.title);
        EXPECT_EQ(f->NumberingTable, k.numbering);
        EXPECT_EQ(f->QDokument->field(QStringLiteral("B_BRUTTO")).asBoolean(), k.gross);
        EXPECT_EQ(f->QDokument->field(QStringLiteral("B_PF")).asBoolean(), k.receipt);
        EXPECT_EQ(f->QDokument->field(QStringLiteral("B_FS")).asBoolean(), !k.receipt);
        EXPECT_EQ(f->Header()->lblDataSprzedazy->text(), k.saleDateLabel);
        EXPECT_EQ(f->Header()->cmbWaluta->isEnabled(), k.currencyEnabled);
        EXPECT_EQ(f->Header()->edtKurs->isEnabled(), k.currencyEnabled);
        if (k.receipt) {
            EXPECT_EQ(f->CustomerId, receiptCustomer);
            EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral(" - NIEZAREJESTROWANY FISKALNIE")))
                << f->windowTitle().toStdString();
            // Other new documents may name the previous number in the title; a receipt shows its
            // fiscal state there instead.
            EXPECT_FALSE(f->windowTitle().contains(QStringLiteral("poprzedni")));
        } else {
            EXPECT_FALSE(f->windowTitle().contains(QStringLiteral("NIEZAREJESTROWANY")));
        }
        // For an empty parameter list value(0) is an invalid variant that converts to 0, so the
        // plain invoice and the receipt pass over this block.
        if (k.params.value(0).toInt() == 37) {
            EXPECT_FALSE(f->Header()->cmbFakturaData->isVisibleTo(f));
            EXPECT_FALSE(f->Header()->edtTerminPlatnosci->isEnabled());
            // The first advance invoice of a chain heads it itself.
            EXPECT_EQ(f->QDokument->field(QStringLiteral("X_FS_ZALICZKA_DODATKOWA")).asInteger(), f->DocumentId);
        }
        closeWindows();
    }
}

TEST_F(SalesInvoiceWindow, AnInvoiceIssuedToAReceiptNamesTheReceipt)
{
    const int goods = Goods();
    const int fs = committedInvoice({goods});
    // The two numbers differ so that the title shows which is which: NR is the invoice, NRPAR the
    // receipt in brackets. The row is also marked as registered, and the title has no note about a
    // missing registration.
    kel::test::exec(*c, QStringLiteral("UPDATE FS SET B_PF = true, NR = '12/2017', NRPAR = 'P5/2017', ZAREJ = true "
                                       "WHERE ID = :ID"),
                    {fs});
    TDokumentFSForm* f = open(fs);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("FAKTURA VAT 12/2017 (+PARAGON P5/2017)"));
    EXPECT_TRUE(f->ViewMode);
}

TEST_F(SalesInvoiceWindow, ACorrectedInvoiceStaysReadOnlyAndModifySaysWhy)
{
    const int goods = Goods();
    const int fs = committedInvoice({goods});
    // The correction is stored before the window opens. Its mere existence is what blocks the
    // change; it has no lines.
    kel::test::exec(*c, QStringLiteral("INSERT INTO KFS (X_FS, DATA, X_FIRMA) VALUES (:F, '2017-05-20', :K)"), {fs, customer});
    TDokumentFSForm* f = open(fs);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->ViewMode);
    // In view mode the query behind the lines is not live, so the grid cannot write through it.
    EXPECT_FALSE(f->LinesQuery()->isLive());
    recorder().clear();
    f->btnModyfikuj->trigger();
    EXPECT_TRUE(f->ViewMode);
    // Exactly one message is expected: the refusal, with no further question after it.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Nie można modyfikować faktury sprzedaży. Dla faktury sprzedaży został wystawiony dokument "
                             "korekty."));
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
    // Nothing the lines offer works on it.
    EXPECT_FALSE(f->AddLineByBarcode(QStringLiteral("123")));
}

TEST_F(SalesInvoiceWindow, AnAdvanceCountedInALaterAdvanceCannotBeModified)
{
    kel::test::MasterData::Invoice first;
    first.advance = true;
    first.date = QStringLiteral("2017-05-10 10:00");
    const int a1 = committedInvoice({}, first);
    kel::test::MasterData::Invoice second = first;
    // The second advance is a month later than the first, and this order decides which of the two
    // is already counted in the other.
    second.date = QStringLiteral("2017-06-10 10:00");
    const int a2 = committedInvoice({}, second);
    // Both rows carry the id of the first advance, the first one its own. That forms the chain:
    // the first is its head, and the second is the later document that takes it into account.
    kel::test::exec(*c, QStringLiteral("UPDATE FS SET X_FS_ZALICZKA_DODATKOWA = :A WHERE ID IN (:A, :B)"), {a1, a2});
    TDokumentFSForm* f = open(a1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DocumentTitleText(), QStringLiteral("FAKTURA VAT ZALICZKOWA"));
    recorder().clear();
    f->btnModyfikuj->trigger();
    EXPECT_TRUE(f->ViewMode);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie można modyfikować faktury zaliczkowej. Zaliczka została "
                                                       "uwzględniona w innym dokumencie zaliczkowym."));
    closeWindows();
    // The later one may still be changed.
    TDokumentFSForm* g = open(a2);
    ASSERT_NE(g, nullptr);
    recorder().clear();
    // Nothing follows the second advance in the chain, so here the same action does leave view
    // mode.
    g->btnModyfikuj->trigger();
    EXPECT_FALSE(g->ViewMode);
}

TEST_F(SalesInvoiceWindow, WithoutTheModifyRightTheLinesStayReadOnly)
{
    // The rights may already exist in the test database, so only missing ones are added.
    kel::test::exec(*c, QStringLiteral(
                            "INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (101, 'Dostęp do wykazu dokumentów sprzedaży', 'S'), "
                            "(102, 'Tworzenie dokumentów sprzedaży', 'S'), (103, 'Modyfikacja dokumentów sprzedaży', 'S') "
                            "ON CONFLICT (ID) DO NOTHING"));
    const int user = md->user(unique(QStringLiteral("sprzedawca")));
    // The user may list and create sales documents (101 and 102) but is not given 103, the right
    // to modify them.
    kel::test::exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, 101), (:U, 102)"),
                    {user});
    // The rights are loaded again after the rows are written, and the user is switched before the
    // window opens, since the window is checked for ModifyAllowed right after opening.
    LoadPrawa();
    LoadPrawaUzytkownika();
    CurrentUserId = user;
    const int fs = committedInvoice({Goods()});
    TDokumentFSForm* f = open(fs);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->ModifyAllowed);
    EXPECT_TRUE(f->LinesReadOnly());
    EXPECT_FALSE(f->btnModyfikuj->isVisible());
}

// The purchase document behind an issued line is a warehouse document: it
// needs the right to the warehouse documents list, and names it when held
// not.
TEST_F(SalesInvoiceWindow, ThePurchaseDocumentOfALineNeedsTheWarehouseDocumentsRight)
{
    kel::test::exec(
        *c, QStringLiteral(
                "INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (101, 'Dostęp do wykazu dokumentów sprzedaży', 'S'), "
                "(401, 'Dostęp do wykazu dokumentów magazynowych', 'M') ON CONFLICT (ID) DO NOTHING"));
    const int user = md->user(unique(QStringLiteral("magazynier")));
    kel::test::exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, 101)"),
                    {user});
    LoadPrawa();
    LoadPrawaUzytkownika();
    CurrentUserId = user;
    const int fs = committedInvoice({Goods()});
    TDokumentFSForm* f = open(fs);
    ASSERT_NE(f, nullptr);
    recorder().clear();
    // A disabled action ignores trigger(), and no line has been selected yet, so the action is
    // enabled by hand. The missing right is reported all the same, with no line chosen.
    f->PurchaseDocumentAction()->setEnabled(true);
    f->PurchaseDocumentAction()->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("\"Dostęp do wykazu dokumentów magazynowych\"")))
        << recorder().last().text().toStdString();

    // The right is granted while the window stays open. Reading the user's rights again is enough
    // for the next trigger to take it into account.
    kel::test::exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, 401)"),
                    {user});
    LoadPrawaUzytkownika();
    recorder().clear();
    selectLine(f, 0);
    f->PurchaseDocumentAction()->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    // With the right held, the action gets as far as the line itself and stops there, because this
    // invoice has no goods issue.
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Towar z tej pozycji nie został jeszcze wydany z magazynu."));
}

// "Dokument zakupu dla wydanego towaru" opens the cost history of where the
// line's goods came from: the line's own source, else the source of the
// first layer its issue took.
TEST_F(SalesInvoiceWindow, ThePurchaseDocumentOfAnIssuedLineIsItsSourcesHistory)
{
    // Both turns must end at the same kind of source; only the way to it differs. New goods in
    // each turn keep the receipt of the first out of the second.
    for (bool own : {true, false}) {
        SCOPED_TRACE(own ? "the line's own source" : "its issue's layer");
        const int goods = Goods();
        const int source = Receipt(w, QStringLiteral("2030-01-02 08:00"), goods, QStringLiteral("5"), QStringLiteral("2.00"));
        const int fs = committedInvoice({goods});
        const int line = kel::test::value(*c, QStringLiteral("SELECT ID FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs}).toInt();
        if (own) {
            // The first way: the line itself names its source, by type 10 and the id returned for
            // the receipt.
            kel::test::exec(*c, QStringLiteral("UPDATE FS_X_POZYCJA SET KOSZT_TYPDOKUMENTU = 10, KOSZT_IDDOKUMENTU = :S "
                                               "WHERE ID = :L"),
                            {source, line});
        } else {
            // The second way: the line names no source, so it has to be found through the linked
            // issue. The issue is dated a day after the receipt, so the goods are in stock by
            // then.
            const int wz = IssueHeader(w, QStringLiteral("2030-01-03 08:00"));
            md->issueLine(wz, goods, QStringLiteral("1"));
            Settle();
            kel::test::exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
        }
        QVariantMap asked;
        // Takes the place of the history window while "stub" lives. It keeps the values it was
        // asked with and returns an empty window, so nothing is shown.
        TScopedWindow stub(QStringLiteral("ShowListKosztForm"), TListWindowFactory([&](const TListWindowInputs& In) {
                               asked = In.Values;
                               return TWindow();
                           }));
        TDokumentFSForm* f = open(fs);
        ASSERT_NE(f, nullptr);
        recorder().clear();
        selectLine(f, 0);
        f->PurchaseDocumentAction()->trigger();
        // A silent recorder shows that neither refusal, the missing right nor the goods not yet
        // issued, stood in the way.
        EXPECT_EQ(recorder().count(), 0u);
        EXPECT_EQ(asked.value(QStringLiteral("Kind")).toInt(), 10);
        EXPECT_EQ(asked.value(QStringLiteral("LineId")).toInt(), source);
        EXPECT_EQ(asked.value(QStringLiteral("Title")).toString(), f->NumberText);
        closeWindows();
    }
}

// "Dokumenty magazynowe" lists the invoice's documents on the window's own
// connection, read-only while the invoice is only viewed; a link changed
// there is a change of the invoice.
TEST_F(SalesInvoiceWindow, TheWarehouseDocumentsListWorksOnTheWindowsTransaction)
{
    const int fs = committedInvoice({Goods()});
    const struct {
        bool edit;
        bool changed;
        bool modified;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(QStringLiteral("edit %1 changed %2").arg(k.edit).arg(k.changed).toStdString());
        TListWindowInputs asked;
        TScopedWindow stub(QStringLiteral("ShowListKosztyFakturyForm"), TListWindowFactory([&](const TListWindowInputs& In) {
                               asked = In;
                               auto* list = new TBaseForm(In.Owner);
                               // The list closes itself as soon as events are processed, so the
                               // action that shows it can return. The list is also the context of
                               // the timer, so the call is dropped if the list is deleted first.
                               QTimer::singleShot(0, list, [list] { list->close(); });
                               const bool changed = k.changed;
                               // This function reports the outcome of the list under FLAG. It
                               // holds its own copy of the flag and can run after the factory has
                               // returned.
                               return TWindow(list, [changed] { return QVariantMap{{QStringLiteral("FLAG"), changed}}; });
                           }));
        TDokumentFSForm* f = open(fs);
        ASSERT_NE(f, nullptr);
        if (k.edit)
            f->btnModyfikuj->trigger();
        ASSERT_EQ(f->ViewMode, !k.edit);
        // The window must start unmodified, or the check after the action would prove nothing.
        ASSERT_FALSE(f->Modified);
        f->WarehouseDocumentsAction()->trigger();
        // The same connection means the list works in the transaction of the invoice, so its
        // changes are saved or dropped together with it.
        EXPECT_EQ(asked.Connection, f->Connection());
        EXPECT_EQ(asked.Values.value(QStringLiteral("InvoiceId")).toInt(), fs);
        // Flag asks for a read-only list, so it is the opposite of editing.
        EXPECT_EQ(asked.Values.value(QStringLiteral("Flag")).toBool(), !k.edit);
        EXPECT_EQ(f->Modified, k.modified);
        closeWindows();
    }
}

TEST_F(SalesInvoiceWindow, TheExtraItemsGridFollowsTheCompanySetting)
{
    for (bool on : {true, false}) {
        // The setting is changed before the window opens, and each turn opens a new window to pick
        // it up.
        MirtValues.DODATKOWEPOZYCJEFS = on;
        TDokumentFSForm* f = open(0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ExtraItemsPanel()->isVisibleTo(f), on) << on;
        closeWindows();
    }
}

TEST_F(SalesInvoiceWindow, AnInvoiceMadeFromAMoveNamesTheMove)
{
    const int w2 = Warehouse(QStringLiteral("Drugi"));
    const int goods = Goods();
    const int line = Move(w, w2, QStringLiteral("2017-05-12 10:00"), goods, QStringLiteral("1"));
    // Move() returns the id of the line, while the number and the link to the invoice belong to
    // the header, so the header is looked up first.
    const int mm = kel::test::value(*c, QStringLiteral("SELECT X_MM FROM MM_X_TOWAR WHERE ID = :ID"), {line}).toInt();
    kel::test::exec(*c, QStringLiteral("UPDATE MM SET NR = '7/2017' WHERE ID = :ID"), {mm});
    const int fs = committedInvoice({goods});
    kel::test::exec(*c, QStringLiteral("INSERT INTO MM_X_FS (X_MM, X_FS) VALUES (:M, :F)"), {mm, fs});
    // The expected text comes from the numbering function of the server, so the test does not fix
    // the format of the number itself.
    const QString shown = kel::test::value(*c, QStringLiteral("SELECT KEL_DOC_NR(9, 0, '7/2017')")).toString();
    TDokumentFSForm* f = open(fs);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GeneratedFromLabel()->text(), QStringLiteral("Wygenerowano z dokumentu %1").arg(shown));
    closeWindows();
    // The counterpart: an invoice with no linked move must leave the label empty.
    TDokumentFSForm* plain = open(committedInvoice({goods}));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->GeneratedFromLabel()->text().isEmpty());
}

TEST_F(SalesInvoiceWindow, ANewSaleDateOffersItsRatesAndKeepsTheUsedOnes)
{
    // Three rates are set up: "old" and "unused" end with 2010, "fresh" starts with 2011. They
    // differ in that a line of the invoice uses "old" and none uses "unused".
    const int old = md->vatRate(QStringLiteral("22"), unique(QStringLiteral("Stara 22%")));
    const int fresh = md->vatRate(QStringLiteral("23"), unique(QStringLiteral("Nowa 23%")));
    const int unused = md->vatRate(QStringLiteral("7"), unique(QStringLiteral("Stara 7%")));
    kel::test::exec(*c, QStringLiteral("UPDATE VAT SET END_DATE = '2010-12-31' WHERE ID IN (:A, :B)"), {old, unused});
    kel::test::exec(*c, QStringLiteral("UPDATE VAT SET START_DATE = '2011-01-01' WHERE ID = :A"), {fresh});
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    // The line is added on the connection of the window, because the new invoice is not visible to
    // any other.
    kel::test::exec(*f->Connection(), QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) "
                                                     "VALUES (:F, 1, :T, :V, 1, 10)"),
                    {f->DocumentId, Goods(), old});
    // Walks the rate query from its first row each time, so it returns what is offered after the
    // latest change of date.
    auto offered = [&] {
        QList<int> ids;
        for (bool ok = f->VatRatesQuery()->first(); ok; ok = f->VatRatesQuery()->next())
            ids << f->VatRatesQuery()->field(QStringLiteral("ID")).asInteger();
        return ids;
    };
    // A sale in June 2010 falls before the change of rates, so both ended rates are offered and
    // the new one is not.
    f->Header()->edtDataSprzedazy->setDateTime(QDateTime(QDate(2010, 6, 1), QTime(10, 0)));
    EXPECT_TRUE(offered().contains(old));
    EXPECT_TRUE(offered().contains(unused));
    EXPECT_FALSE(offered().contains(fresh));
    // In June 2017 both old rates have ended. Only the one used by the line is kept, so that the
    // line still has its rate in the list.
    f->Header()->edtDataSprzedazy->setDateTime(QDateTime(QDate(2017, 6, 1), QTime(10, 0)));
    EXPECT_TRUE(offered().contains(fresh));
    EXPECT_TRUE(offered().contains(old)) << "the rate a line uses stays";
    EXPECT_FALSE(offered().contains(unused));
    // Changing the sale date counts as a change of the document.
    EXPECT_TRUE(f->Modified);
}

TEST_F(SalesInvoiceWindow, LinesAreIssuedWhenTheIssuesCoverAllLinesOfTheirGoods)
{
    // Lines of 2 and 3 against issues of 5 are both issued, against 4
    // neither; a service always is. The grid agrees with the server's rule.
    const int goods = Goods();
    // The service is the third line and never appears on a goods issue.
    const int service = Goods(QStringLiteral("Montaż"), QStringLiteral("MT"), QStringLiteral("0"), false, 2);
    for (const QString& issued : {QStringLiteral("5"), QStringLiteral("4")}) {
        SCOPED_TRACE(issued.toStdString());
        const int fs = committedInvoice({goods, goods, service});
        kel::test::exec(*c, QStringLiteral("UPDATE FS_X_POZYCJA SET ILOSC = LP + 1 WHERE X_FS = :F AND X_TOWAR = :T"),
                        {fs, goods});
        const int wz = IssueHeader(w, QStringLiteral("2017-05-12 10:00"));
        // One issue line covers both invoice lines. A quantity of 4 would be enough for either
        // line alone but not for the 5 of both, so neither counts as issued.
        md->issueLine(wz, goods, issued);
        kel::test::exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
        TDokumentFSForm* f = open(fs);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->LinesModel()->rowCount(), 3);
        const bool all = issued == QLatin1String("5");
        for (int r = 0; r < 3; ++r) {
            const int line = f->LinesModel()->RowId(r);
            const bool server =
                kel::test::value(*c, QStringLiteral("SELECT SPRAWDZ_WYDANIE_DO_FS_X_POZYCJA(:L)"), {line}).toBool();
            // The grid and the server function each work out the state of the line, so they are
            // compared first; the next check then holds the shared answer against the expected
            // one.
            EXPECT_EQ(f->LinesModel()->Value(r, QStringLiteral("WYDANIE")).toBool(), server) << r;
            EXPECT_EQ(server, r == 2 || all) << r;
            // Lines not issued are drawn in red.
            EXPECT_EQ(f->LinesModel()->data(f->LinesModel()->index(r, 1), Qt::ForegroundRole).isValid(), !(r == 2 || all)) << r;
        }
        EXPECT_EQ(f->LinesGrid()->property("IssuePicture").toString(),
                  all ? QStringLiteral("issued") : QStringLiteral("not-issued"));
        // Once all lines are issued there is nothing left to issue, and the action is hidden.
        EXPECT_EQ(f->IssueGoodsAction()->isVisible(), !all);
        closeWindows();
    }
}

TEST_F(SalesInvoiceWindow, SwitchingToGrossPricesRecomputesTheLinesAndTheEditablePrice)
{
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    kel::test::exec(*f->Connection(), QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) "
                                                     "VALUES (:F, 1, :T, :V, 1, 10.00)"),
                    {f->DocumentId, Goods(), md->vat23()});
    // The line was written by SQL, so the model has to read it before its cells can be checked.
    f->RefreshLines();
    const int net = f->LinesModel()->ColumnOf(QStringLiteral("CENANETTO"));
    const int gross = f->LinesModel()->ColumnOf(QStringLiteral("CENABRUTTO"));
    // Only one of the two prices is open for editing, the one the invoice is counted from. On a
    // new invoice that is the net price.
    EXPECT_TRUE(f->LinesModel()->flags(f->LinesModel()->index(0, net)) & Qt::ItemIsEditable);
    EXPECT_FALSE(f->LinesModel()->flags(f->LinesModel()->index(0, gross)) & Qt::ItemIsEditable);
    // Switching the field is all the test does; the events processed next let the window store the
    // flag and recompute the line. Both happen in its own transaction, which is why the flag is
    // read through onWindow().
    f->QDokument->setValue(QStringLiteral("B_BRUTTO"), true);
    kel::test::processEvents(20);
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT B_BRUTTO FROM FS WHERE ID = :ID"), {f->DocumentId}).toBool(), true);
    // 10.00 net at 23 % gives 10.00 + 2.30 = 12.30, shown with a decimal comma.
    EXPECT_EQ(f->LinesModel()->CellText(0, gross), QStringLiteral("12,30"));
    EXPECT_FALSE(f->LinesModel()->flags(f->LinesModel()->index(0, net)) & Qt::ItemIsEditable);
    EXPECT_TRUE(f->LinesModel()->flags(f->LinesModel()->index(0, gross)) & Qt::ItemIsEditable);
    EXPECT_TRUE(f->Modified);
}

TEST_F(SalesInvoiceWindow, IsOpenedForEveryPlaceThatOpensAnInvoice)
{
    const int fs = committedInvoice({Goods()});
    // The opener hands type 26 without parameters the receipt parameter.
    EXPECT_TRUE(DocumentWindowRegistered(dwtFS));
    EXPECT_TRUE(DocumentWindowRegistered(dwtParagon));
    TDokumentFSForm* f = open(fs);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->LinesModel()->rowCount(), 1);
    EXPECT_TRUE(f->ViewMode);
    closeWindows();
    // A receipt opened by its window type alone is a receipt.
    TDokumentFSForm* r = open(0, {}, dwtParagon);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->ReceiptDocument());
}

TEST_F(SalesInvoiceWindow, ASavedAndAForeignCurrencyInvoiceLookTidy)
{
    const int saved = committedInvoice({Goods(), Goods(QStringLiteral("Herbata"), QStringLiteral("HB"))},
                                       {.number = QStringLiteral("12/2017")});
    // The second invoice is in euro at a rate of 4.3000, so the window is also checked with its
    // currency fields filled in.
    const int eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
    const int foreign = committedInvoice({Goods()}, {.number = QStringLiteral("13/2017"), .currency = eur,
                                                     .rate = QStringLiteral("4.3000")});
    // The rate gets a date as well, written before the window opens.
    kel::test::exec(*c, QStringLiteral("UPDATE FS SET DATAKURSU = '2017-05-09' WHERE ID = :ID"), {foreign});
    const struct {
        int id;
        const char* png;
    } windows[] = {{saved, "sales_invoice_saved"}, {foreign, "sales_invoice_eur"}};
    for (const auto& k : windows) {
        SCOPED_TRACE(k.png);
        TDokumentFSForm* f = open(k.id);
        ASSERT_NE(f, nullptr);
        // The window is shown and the events are processed before anything is measured, because
        // the layout takes its final sizes only then.
        f->show();
        f->move(0, 0);
        kel::test::processEvents(50);
        EXPECT_TRUE(kel::test::untidyPlaces(f).isEmpty())
            << kel::test::untidyPlaces(f).join(QStringLiteral("; ")).toStdString();
        // The picture is taken after the check for tidiness; an empty result means there is no
        // picture and fails the test.
        EXPECT_FALSE(kel::test::grabToPng(f, QString::fromLatin1(k.png)).isEmpty());
        closeWindows();
    }
}

}  // namespace

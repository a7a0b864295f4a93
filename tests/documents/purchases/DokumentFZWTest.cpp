// The internal VAT invoice window driven offscreen through the opener: the
// lines grouped from the purchase invoice and the header's summaries, an
// edit reaching the line's values and the totals, a cancelled parameters
// dialog leaving nothing, closing after Modify, one internal invoice per
// purchase invoice across two workstations, the printout as PDF.
#include "tests/documents/purchases/DokumentFZWNKFixture.h"

#include "platform/base/NumberFormat.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>

#include <functional>

using namespace kel;
using kel::test::recorder;
using kel::ui::ModalResult;

namespace {

// Data for a test is committed through the main connection by group(), goods(), invoice() and
// line(), in that order because each row refers to earlier ones. newFZW() then opens the window on
// a transaction of its own. lines() reads through that window, while totals() takes the connection
// to read from, so one expected string can be checked before the save on the window's side and
// after it on the main one.
class FZWWindow : public kel::test::FZWNKTest {
protected:
    void SetUp() override
    {
        FZWNKTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be tested
        // again here before the database is touched.
        if (IsSkipped())
            return;
        // Unit 1 is the one whose quantities make the weight.
        exec(QStringLiteral("INSERT INTO JEDNOSTKAMIARY (ID, NAZWA) VALUES (1, 'kg') ON CONFLICT (ID) DO NOTHING"));
        // Read back rather than taken as "kg": when unit 1 already exists, the insert leaves it
        // with whatever name it has, and the expected lines are filled with this name.
        kg = text(QStringLiteral("SELECT NAZWA FROM JEDNOSTKAMIARY WHERE ID = 1"));
        vat23 = md().vatRate(QStringLiteral("23"));
        eur = md().currency(QStringLiteral("EUR"), QStringLiteral("EUR"));
    }

    int group(const QString& Name)
    {
        return value(QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N) RETURNING ID"), {Name}).toInt();
    }
    // Goods of unit 1 in the groups.
    int goods(const QString& Name, const QList<int>& Groups = {})
    {
        // The symbol is the first eight characters of the name, so "Zawleczka X" and "Zawleczka Y"
        // both get "Zawleczk". The tests tell goods apart by name.
        const int id = md().goods({.name = Name, .symbol = Name.left(8), .vat = vat23, .unit = 1});
        for (int g : Groups)
            kel::test::exec(main(), QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW) "
                                                   "VALUES (:T, :G)"),
                            {id, g});
        return id;
    }
    // A committed purchase invoice of the supplier.
    int invoice(int Currency = -1, const QString& Rate = QStringLiteral("1"), int Discount = 0)
    {
        // Values bind to the named parameters in order of first appearance, so :N is passed once
        // though used twice. Discount is the ID of a discount row, not a percentage; 0 becomes
        // NULL, an invoice without a discount. The rate is text cast to numeric, which keeps 4.2
        // exact.
        return value(QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, NR, IDX, NRORG, X_FIRMA, X_WALUTA, "
                                    "KURSWALUTY, X_RABAT) VALUES ('2046-03-10 10:00', '2046-03-10', :N, 1, :N, :F, :W, "
                                    "CAST(:K AS numeric), NULLIF(CAST(:R AS integer), 0)) RETURNING ID"),
                     {QStringLiteral("Z/%1").arg(++m_invoices), supplier, Currency, Rate, Discount})
            .toInt();
    }
    void line(int Invoice, int Goods, const char* Quantity, const char* Price)
    {
        // LP is one more than the lines the invoice already has, so the order of calls numbers
        // them. Quantity and price travel as text for the same exactness as the rate. VAT 23 and
        // unit 1 are fixed, which leaves goods, quantity and price as what a test can vary.
        kel::test::exec(main(), QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, ILOSC, CENANETTO, X_VAT, "
                                               "X_JEDNOSTKAMIARY) VALUES (:F, (SELECT COUNT(*) + 1 FROM FZ_X_POZYCJA "
                                               "WHERE X_FZ = :F), :T, CAST(:Q AS numeric), CAST(:P AS numeric), :V, 1)"),
                        {Invoice, Goods, QString::fromLatin1(Quantity), QString::fromLatin1(Price), vat23});
    }

    TDokumentFZWForm* newFZW(int Invoice, const QString& Rate = QStringLiteral("1"), int* Result = nullptr)
    {
        // The answer must be in place before the window opens, because the dialog is asked during
        // opening. It stays installed for later windows until another answer replaces it or
        // TearDown puts the saved dialog back.
        answerParameters(Rate, vat23);
        return open<TDokumentFZWForm>(dwtFZW, 0, {Invoice}, Result);
    }

    // "group:unit:rate:price:quantity:EU:ZL:gross" of every line, in order.
    static QString lines(TBaseDokumentForm* F)
    {
        // Eight fields joined by seven colons a line; the row count check divides by that seven,
        // so names used in tests must hold no colon. A NULL in one column makes the whole line
        // NULL and string_agg drops it, which shows up as a missing line. Numerics print with
        // their column's scale, hence 10.0000 and 6.000.
        return onWindow(F, QStringLiteral("SELECT string_agg(TOWAR || ':' || JM || ':' || VAT || ':' || CENANETTO || ':' "
                                          "|| ILOSC || ':' || WARTOSCNETTOEU || ':' || WARTOSCNETTOZL || ':' || "
                                          "WARTOSCBRUTTOZL, ' ' ORDER BY ID) FROM FZW_X_POZYCJA WHERE X_FZW = :W"),
                        {F->DocumentId})
            .toString();
    }
    // "KURS RABAT WAGA WAGAR | ON ONR | WN WNR | KV KVR | WB WBR".
    static QString totals(kel::db::Connection& C, int Id)
    {
        // concat_ws leaves NULLs out, so an unset total shortens the string and fails the
        // comparison instead of showing as a zero. In each pair the second value is the one after
        // the discount.
        return kel::test::value(C, QStringLiteral("SELECT concat_ws(' ', KURS, RABAT, WAGA, WAGAR, '|', OBROTNETTO, "
                                                  "OBROTNETTOR, '|', WARTOSCNETTO, WARTOSCNETTOR, '|', KWOTAVAT, "
                                                  "KWOTAVATR, '|', WARTOSCBRUTTO, WARTOSCBRUTTOR) FROM FZW WHERE ID = :W"),
                                {Id})
            .toString();
    }
    // Counted outside the window's transaction, so an internal invoice appears here once its
    // window has committed it.
    int fzwOf(int Invoice) { return count(QStringLiteral("SELECT COUNT(*) FROM FZW WHERE X_FZ = :F"), {Invoice}); }

    QString kg;
    int vat23 = 0, eur = 0, m_invoices = 0;
};

TEST_F(FZWWindow, ANewInternalInvoiceGroupsTheInvoiceLinesAndTakesTheSummary)
{
    struct Case {
        const char* name;
        // A function rather than an ID, so that each invoice is made inside the loop, under its
        // case's trace.
        std::function<int()> invoice;
        const char* rate;
        QString lines;
        const char* totals;
    };
    const Case cases[] = {
        {"three lines of one group, price and unit make one",
         [this] {
             // The goods differ in name alone, so they merge: 1 + 2 + 3 = 6 pieces at 10.00 give
             // 60.00, VAT 13.80 and gross 73.80.
             const int g = group(QStringLiteral("Śruby"));
             const int fz = invoice();
             line(fz, goods(QStringLiteral("Śruba M4"), {g}), "1", "10.00");
             line(fz, goods(QStringLiteral("Śruba M5"), {g}), "2", "10.00");
             line(fz, goods(QStringLiteral("Śruba M6"), {g}), "3", "10.00");
             return fz;
         },
         "1", QStringLiteral("Śruby:%1:23:10.0000:6.000:60.00:60.00:73.80"),
         // No discount: both summaries the same.
         "1.0000 0.0000 6.000 6.000 | 60.00 60.00 | 60.00 60.00 | 13.80 13.80 | 73.80 73.80"},
        // The line names what was bought: each goods item in no group under
        // its own name, also at one price.
        {"goods in no group make a line of their own name",
         [this] {
             // Luzem is entered first but expected second: the window's lines come out by name,
             // not in the order of the invoice.
             const int fz = invoice();
             line(fz, goods(QStringLiteral("Luzem")), "2", "5.00");
             line(fz, goods(QStringLiteral("Drut")), "1", "5.00");
             return fz;
         },
         "1", QStringLiteral("Drut:%1:23:5.0000:1.000:5.00:5.00:6.15 Luzem:%1:23:5.0000:2.000:10.00:10.00:12.30"),
         "1.0000 0.0000 3.000 3.000 | 15.00 15.00 | 15.00 15.00 | 3.45 3.45 | 18.45 18.45"},
        // The summary counts the invoice's line once.
        {"goods in two groups count in both",
         [this] {
             // The two lines add up to 2 pieces and 8.00, while the totals expect 1 piece and
             // 4.00. Totals taken by adding up the window's lines would fail here.
             const int a = group(QStringLiteral("Grupa A")), b = group(QStringLiteral("Grupa B"));
             const int fz = invoice();
             line(fz, goods(QStringLiteral("Wkręt"), {a, b}), "1", "4.00");
             return fz;
         },
         "1", QStringLiteral("Grupa A:%1:23:4.0000:1.000:4.00:4.00:4.92 Grupa B:%1:23:4.0000:1.000:4.00:4.00:4.92"),
         "1.0000 0.0000 1.000 1.000 | 4.00 4.00 | 4.00 4.00 | 0.92 0.92 | 4.92 4.92"},
        {"the invoice's discount in the second summary",
         [this] {
             // The line keeps its full 30.00. In the second summary 10% comes off the net first,
             // 30.00 to 27.00, and the VAT follows from that: 6.21, gross 33.21.
             const int fz = invoice(-1, QStringLiteral("1"), md().discount(QStringLiteral("10")));
             line(fz, goods(QStringLiteral("Nit")), "3", "10.00");
             return fz;
         },
         "1", QStringLiteral("Nit:%1:23:10.0000:3.000:30.00:30.00:36.90"),
         "1.0000 10.0000 3.000 3.000 | 30.00 27.00 | 30.00 27.00 | 6.90 6.21 | 36.90 33.21"},
        // The rate of the dialog, not the invoice's 4.2.
        {"the dialog's rate values every line",
         [this] {
             // At 4.5 the lines are worth 13.50 and 90.00, together 103.50; at 4.2 they would make
             // 96.60. Halves round up: 13.50 with VAT is 16.605, stored as 16.61, and the VAT of
             // 103.50 is 23.805, stored as 23.81.
             const int fz = invoice(eur, QStringLiteral("4.2"));
             line(fz, goods(QStringLiteral("Podkładka")), "2", "10.00");
             line(fz, goods(QStringLiteral("Kołek")), "1", "3.00");
             return fz;
         },
         "4.5", QStringLiteral("Kołek:%1:23:3.0000:1.000:3.00:13.50:16.61 Podkładka:%1:23:10.0000:2.000:20.00:90.00:110.70"),
         "4.5000 0.0000 3.000 3.000 | 23.00 23.00 | 103.50 103.50 | 23.81 23.81 | 127.31 127.31"},
        // Three lines of 0.02: each line's VAT rounds to nothing, the VAT of
        // their rounded sum does not.
        {"the VAT from the rounded sum at the rate",
         [this] {
             // 0.02 at 23% is 0.0046, which rounds to 0.00, but 0.06 gives 0.0138 and so 0.01. The
             // expected gross stays 0.06, what the three lines' 0.02 add up to, so net plus VAT
             // need not equal gross in a summary.
             const int fz = invoice();
             for (const char* name : {"Zawleczka X", "Zawleczka Y", "Zawleczka Z"})
                 line(fz, goods(QString::fromUtf8(name), {group(QString::fromUtf8(name))}), "1", "0.02");
             return fz;
         },
         "1",
         QStringLiteral("Zawleczka X:%1:23:0.0200:1.000:0.02:0.02:0.02 Zawleczka Y:%1:23:0.0200:1.000:0.02:0.02:0.02 "
                        "Zawleczka Z:%1:23:0.0200:1.000:0.02:0.02:0.02"),
         "1.0000 0.0000 3.000 3.000 | 0.06 0.06 | 0.06 0.06 | 0.01 0.01 | 0.06 0.06"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fz = c.invoice();
        TDokumentFZWForm* w = newFZW(fz, QString::fromLatin1(c.rate));
        ASSERT_TRUE(w);
        // arg() replaces every %1 in the string, so one call puts the unit's name into all the
        // lines.
        EXPECT_EQ(lines(w), c.lines.arg(kg));
        EXPECT_EQ(totals(*w->Connection(), w->DocumentId), QString::fromLatin1(c.totals));
        // What the window shows is what it holds.
        EXPECT_EQ(w->LinesModel()->rowCount(), c.lines.count(QLatin1Char(':')) / 7);
        EXPECT_EQ(w->Values().Total(kel::purchases::TFZWTotal::KwotaVat).toString(),
                  onWindow(w, QStringLiteral("SELECT KWOTAVAT FROM FZW WHERE ID = :W"), {w->DocumentId}).toString());
        // Not committed: another workstation sees no internal invoice yet.
        EXPECT_EQ(fzwOf(fz), 0);
        // Closing without a save must discard the transaction; the count is repeated afterwards to
        // catch a close that commits.
        closeWindows();
        EXPECT_EQ(fzwOf(fz), 0);
    }
}

// The summary's VAT differs from what the lines' VAT adds up to.
TEST_F(FZWWindow, TheSummaryVatIsNotTheSumOfTheLinesVat)
{
    const int fz = invoice();
    // A group for each goods item keeps three lines apart. In one shared group they would merge
    // into a single line of 0.06, whose own VAT is already 0.01, and there would be no difference
    // left to test.
    for (const char* name : {"Kołek A", "Kołek B", "Kołek C"})
        line(fz, goods(QString::fromUtf8(name), {group(QString::fromUtf8(name))}), "1", "0.02");
    TDokumentFZWForm* w = newFZW(fz);
    ASSERT_TRUE(w);
    EXPECT_EQ(onWindow(w, QStringLiteral("SELECT SUM(WARTOSCBRUTTOZL - WARTOSCNETTOZL) FROM FZW_X_POZYCJA "
                                         "WHERE X_FZW = :W"),
                       {w->DocumentId})
                  .toString(),
              QStringLiteral("0.00"));
    EXPECT_EQ(onWindow(w, QStringLiteral("SELECT KWOTAVAT FROM FZW WHERE ID = :W"), {w->DocumentId}).toString(),
              QStringLiteral("0.01"));
}

// 10.00 -> 12.00 at 5 pieces, rate 4.0, VAT 23: the line's values and the
// totals follow, in the window's transaction, and the save commits them.
TEST_F(FZWWindow, AnEditedPriceReachesTheLineAndTheTotals)
{
    // The invoice's 4.1 differs from the dialog's 4.0 on purpose: 50.00 must become 200.00, not
    // 205.00.
    const int fz = invoice(eur, QStringLiteral("4.1"));
    line(fz, goods(QStringLiteral("Zawias")), "5", "10.00");
    TDokumentFZWForm* w = newFZW(fz, QStringLiteral("4.0"));
    ASSERT_TRUE(w);
    EXPECT_EQ(lines(w), QStringLiteral("Zawias:%1:23:10.0000:5.000:50.00:200.00:246.00").arg(kg));
    QAbstractItemModel* m = w->GridPozycje->model();
    // The column is found by its caption; if the caption is missing, -1 stops the test before a
    // wrong cell is edited.
    int price = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String("Cena netto"))
            price = c;
    ASSERT_GE(price, 0);
    // Typed with a decimal comma, as a user would. 5 pieces at 12.00 make 60.00, at rate 4.0 that
    // is 240.00, and with VAT 295.20.
    ASSERT_TRUE(m->setData(m->index(0, price), QStringLiteral("12,00"), Qt::EditRole));
    EXPECT_EQ(lines(w), QStringLiteral("Zawias:%1:23:12.0000:5.000:60.00:240.00:295.20").arg(kg));
    EXPECT_EQ(totals(*w->Connection(), w->DocumentId),
              QStringLiteral("4.0000 0.0000 5.000 5.000 | 60.00 60.00 | 240.00 240.00 | 55.20 55.20 | 295.20 295.20"));
    // Three columns to the right of the price stands the value in złoty, after the quantity and
    // the value in the invoice's currency. A change of the column order has to be followed here.
    EXPECT_EQ(m->data(m->index(0, price + 3)).toString(), kel::FormatAmount(Decimal(240)));
    EXPECT_EQ(fzwOf(fz), 0);

    w->SaveDocument();
    ASSERT_TRUE(w->SaveSucceeded);
    // The same totals as before the save, now read through the main connection, which proves the
    // commit.
    EXPECT_EQ(totals(main(), w->DocumentId),
              QStringLiteral("4.0000 0.0000 5.000 5.000 | 60.00 60.00 | 240.00 240.00 | 55.20 55.20 | 295.20 295.20"));
    // The save replaces the placeholder of a new document with a real number, and the window's
    // title has to take it over.
    const QString nr = text(QStringLiteral("SELECT NR FROM FZW WHERE ID = :W"), {w->DocumentId});
    EXPECT_FALSE(nr.isEmpty());
    EXPECT_FALSE(nr.contains(TBaseDokumentForm::NewDocumentText()));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("FZW ") + nr);
    EXPECT_EQ(w->lblDoDokumentu->text(), text(QStringLiteral("SELECT 'FZ ' || NR FROM FZ WHERE ID = :F"), {fz}));
}

// Cancelling the rate dialog writes nothing and shows no window.
TEST_F(FZWWindow, ACancelledParametersDialogLeavesNoInternalInvoice)
{
    const int fz = invoice();
    line(fz, goods(QStringLiteral("Kątownik")), "1", "7.00");
    bool asked = false;
    // The assignment yields true and the negation turns it into false, the answer of a cancelled
    // dialog, while recording that it was asked.
    FZWParametersDialog() = [&](QWidget*, Decimal&, int&, int&, const QDateTime&) { return !(asked = true); };
    // Starts at -1 so that the 0 expected below must have come from the opener.
    int result = -1;
    TDokumentFZWForm* w = open<TDokumentFZWForm>(dwtFZW, 0, {fz}, &result);
    EXPECT_TRUE(asked);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(result, 0);
    test::processEvents(10);
    // topLevelWidgets() lists hidden windows too, so a form that was created but not shown would
    // also be found.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TDokumentFZWForm*>(top), nullptr);
    EXPECT_EQ(fzwOf(fz), 0);
    EXPECT_EQ(recorder().count(), 0u);
}

// The window is always marked changed: after Modify closing asks to save,
// a read-only view closes without a question.
TEST_F(FZWWindow, ClosingAfterModifyAsksToSave)
{
    const int fz = invoice();
    line(fz, goods(QStringLiteral("Uchwyt")), "1", "7.00");
    TDokumentFZWForm* w = newFZW(fz);
    ASSERT_TRUE(w);
    w->SaveDocument();
    ASSERT_TRUE(w->SaveSucceeded);
    const int id = w->DocumentId;
    closeWindows();

    w = open<TDokumentFZWForm>(dwtFZW, id);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->ViewMode);
    EXPECT_EQ(lines(w), QStringLiteral("Uchwyt:%1:23:7.0000:1.000:7.00:7.00:8.61").arg(kg));
    recorder().clear();
    // Closed directly, because closeWindows() sets CloseMode first and this test is about a plain
    // close.
    w->close();
    test::processEvents(10);
    EXPECT_EQ(recorder().count(), 0u);

    w = open<TDokumentFZWForm>(dwtFZW, id);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->btnModyfikuj->isVisible());
    w->btnModyfikuj->trigger();
    EXPECT_FALSE(w->ViewMode);
    // The answer is queued before the close, since the question is raised inside close(). Nothing
    // was edited after Modify, and the question still has to come.
    recorder().answer(ModalResult::No);
    w->close();
    test::processEvents(10);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy zapisać zmiany w dokumencie?"));
}

// Two workstations each make an internal invoice of one purchase invoice:
// the second save is refused, the first stays the only one.
TEST_F(FZWWindow, APurchaseInvoiceKeepsOneInternalInvoiceAcrossWorkstations)
{
    const int fz = invoice();
    line(fz, goods(QStringLiteral("Płaskownik")), "2", "3.00");
    TDokumentFZWForm* first = newFZW(fz);
    // Both windows are open before either saves, so neither can see the other's internal invoice
    // on opening. The refusal has to come from the save itself.
    TDokumentFZWForm* second = newFZW(fz);
    ASSERT_TRUE(first && second);
    first->SaveDocument();
    ASSERT_TRUE(first->SaveSucceeded);
    recorder().clear();
    second->SaveDocument();
    EXPECT_FALSE(second->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Do faktury zakupu FZ ")))
        << recorder().last().text().toStdString();
    // The refused window stays open as an unsaved document, so its content is not lost to the
    // user.
    EXPECT_TRUE(second->IsNew);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(fzwOf(fz), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FZW WHERE X_FZ = :F AND ID = :W"), {fz, first->DocumentId}), 1);
}

TEST_F(FZWWindow, ASavedInternalInvoicePrintsToPdfWithItsNumberAndTotals)
{
    const int fz = invoice(eur, QStringLiteral("4.2"));
    line(fz, goods(QStringLiteral("Blacha")), "5", "12.00");
    TDokumentFZWForm* w = newFZW(fz, QStringLiteral("4.0"));
    ASSERT_TRUE(w);
    // An unsaved internal invoice has no number to print, and the action is enabled by the save.
    EXPECT_FALSE(w->actZapiszPDF->isEnabled());
    w->SaveDocument();
    ASSERT_TRUE(w->SaveSucceeded);
    ASSERT_TRUE(w->actZapiszPDF->isEnabled());
    w->actZapiszPDF->trigger();
    // SetUp answers the folder question with the test's own folder, which starts empty, so the
    // single file found is this printout.
    const QStringList files = pdfs();
    ASSERT_EQ(files.size(), 1) << out.path().toStdString();
    const QString pdf = pdfText(files.first());
    const QString nr = text(QStringLiteral("SELECT NR FROM FZW WHERE ID = :W"), {w->DocumentId});
    EXPECT_TRUE(pdf.contains(QStringLiteral("FAKTURA VAT wewnętrzna WNT/") + nr)) << pdf.toStdString();
    // 5 × 12.00 at the dialog's 4.0 is 240.00; the invoice's own 4.2 would print 252,00.
    EXPECT_TRUE(pdf.contains(QStringLiteral("240,00"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Wartość brutto: 295,20 zł"))) << pdf.toStdString();
}

TEST_F(FZWWindow, TheWindowLooksRight)
{
    const int g = group(QStringLiteral("Elementy złączne – śruby i wkręty"));
    const int fz = invoice(eur, QStringLiteral("4.2"), md().discount(QStringLiteral("5")));
    line(fz, goods(QStringLiteral("Śruba"), {g}), "12", "0.45");
    line(fz, goods(QStringLiteral("Żabka")), "3", "17.80");
    TDokumentFZWForm* w = newFZW(fz, QStringLiteral("4.3512"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->CaptionStrip->Text(), QStringLiteral("FAKTURA VAT wewnętrzna"));
    // The captions carry the currency of the purchase invoice, so an invoice in EUR is needed to
    // check them. In the discount grid the same caption stands one column further right.
    EXPECT_EQ(w->LinesModel()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Wartość EUR"));
    EXPECT_EQ(w->TotalsModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Obrót netto EUR"));
    EXPECT_EQ(w->DiscountTotalsModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Obrót netto EUR"));
    // Amounts stand to the right, texts to the left.
    QAbstractItemModel* m = w->LinesModel();
    // The role's value may carry vertical flags as well, so the mask keeps the horizontal part for
    // the comparison.
    EXPECT_EQ(m->data(m->index(0, 3), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    EXPECT_EQ(m->data(m->index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
    // Showing the window comes before the grid checks below because they concern its state once
    // shown. The picture is saved for a person to look at; nothing compares its pixels.
    grabInto(w, QStringLiteral("fzw_window.png"));
    // Shown, the grids of a new internal invoice still edit cell by cell.
    for (QTableView* t : {w->GridPozycje, w->GridSuma, w->GridSumaR}) {
        EXPECT_NE(t->editTriggers(), QAbstractItemView::NoEditTriggers) << t->objectName().toStdString();
        EXPECT_EQ(t->selectionBehavior(), QAbstractItemView::SelectItems);
    }
}

} // namespace

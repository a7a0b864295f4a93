// The lines of the purchase invoice window: values and totals as the
// database computes them against hand-worked cases, deleting (whole or
// not at all), renumbering, the group update, customs rates, price and
// serial-number answers.

#include "tests/documents/purchases/PurchaseFixture.h"

#include "documents/purchases/PurchaseQueries.h"
#include "ui/BaseModalForm.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

namespace {

using kel::Decimal;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

// Drives the invoice window as a user would and then reads the results back with SQL on the
// window's own connection, so lines that are not yet committed are visible. Each test opens a new
// invoice with open(0), adds lines through addLine and compares strings such as
// "30.00/6.90/36.90", which fixes the rounding as well as the amount. Dialogs are answered through
// recorder(), and an answer has to be queued before the action that asks. The change flags
// (quantities, prices, customs) are checked beside the data because they are separate state of the
// window.
class PurchaseInvoiceLines : public kel::purchasetest::PurchaseFixture {
protected:
    // The base SetUp runs first: md and Goods() belong to the fixture and are used right after it.
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        vat23 = md->vat23();
        vat8 = md->vatRate(QStringLiteral("8"));
        a = Goods(QStringLiteral("Śruba"), QStringLiteral("SR"));
        b = Goods(QStringLiteral("Nakrętka"), QStringLiteral("NK"));
    }

    // "net/VAT/gross" of a line, read on the window's transaction.
    QString lineValues(TDokumentFZForm* F, int Line)
    {
        // In SQL, || with a NULL operand gives NULL, so one value that was not computed turns the
        // whole string empty and the comparison fails.
        return onWindow(F, QStringLiteral("SELECT WARTOSCNETTO || '/' || WARTOSCVAT || '/' || WARTOSCBRUTTO "
                                          "  FROM FZ_X_POZYCJA WHERE ID = :L"),
                        {Line})
            .toString();
    }
    // Reads the sums stored in the invoice's own row, not a sum over its lines. The two can differ
    // by a grosz: lines with VAT 0.01 and 0.01 may stand under a total VAT of 0.03.
    QString totals(TDokumentFZForm* F)
    {
        return onWindow(F, QStringLiteral("SELECT WARTOSCNETTO || '/' || WARTOSCVAT || '/' || WARTOSCBRUTTO FROM FZ "
                                          " WHERE ID = :F"),
                        {F->DocumentId})
            .toString();
    }
    // Posts before refreshing, so that the header is read back with whatever the database made of
    // the new value. A failed ASSERT leaves only this helper; the calling test carries on.
    void setHeader(TDokumentFZForm* F, const QString& Field, const QVariant& Value)
    {
        F->QDokument->setValue(Field, Value);
        ASSERT_TRUE(F->PostHeader());
        F->RefreshHeader();
    }

    // Database ids, not rates or quantities: two VAT rates and two goods, created or looked up
    // afresh for each test.
    int vat23 = 0, vat8 = 0, a = 0, b = 0;
};

TEST_F(PurchaseInvoiceLines, LineValuesAndTotalsInNetGrossAndOldVatModeAsWorkedByHand)
{
    struct Line {
        const char* quantity;
        const char* price;  // net, or gross in gross mode
        // Also picks the goods: b at 8 %, a at 23 %.
        bool eight;         // 8 % instead of 23 %
        const char* values; // net/VAT/gross
    };
    // One invoice with its lines in entry order. The totals are written out rather than added up
    // from the lines, since rounding per rate can give another result.
    struct Case {
        const char* name;
        bool gross;
        // With old VAT the total is the sum of the rounded line amounts, 0.01 + 0.01 = 0.02, where
        // the per-rate way rounds once and gives 0.03.
        bool oldVat;
        QList<Line> lines;
        const char* totals;
    };
    const QList<Case> cases = {
        // 3 x 10.00 = 30.00 + 23 % 6.90; 1.5 x 12.35 = 18.525 -> 18.53 + 8 % 1.4824 -> 1.48;
        // VAT per rate: 6.90 + 1.48
        {"net", false, false,
         {{"3", "10.00", false, "30.00/6.90/36.90"}, {"1.5", "12.35", true, "18.53/1.48/20.01"}},
         "48.53/8.38/56.91"},
        // gross 7 x 1.01 = 7.07, VAT 7.07 x 23/123 = 1.322 -> 1.32, net 5.75 (from the net price
        // r2(1.01 / 1.23) = 0.82 it would be 5.74)
        {"gross", true, false, {{"7", "1.01", false, "5.75/1.32/7.07"}}, "5.75/1.32/7.07"},
        // two lines of 0.06 at 23 %: per line 0.0138 -> 0.01 each, per rate 0.12 x 0.23 = 0.0276 -> 0.03
        {"net, per rate", false, false,
         {{"1", "0.06", false, "0.06/0.01/0.07"}, {"1", "0.06", false, "0.06/0.01/0.07"}},
         "0.12/0.03/0.15"},
        {"net, per line (old VAT)", false, true,
         {{"1", "0.06", false, "0.06/0.01/0.07"}, {"1", "0.06", false, "0.06/0.01/0.07"}},
         "0.12/0.02/0.14"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Set before open(0), because the new invoice takes its price mode when it is created.
        GrossByDefault(k.gross);
        TDokumentFZForm* f = open(0);
        ASSERT_NE(f, nullptr);
        // Switched on while the invoice is still empty, so every line of the case is added under
        // this way of counting VAT.
        if (k.oldVat)
            setHeader(f, QStringLiteral("B_OLDVAT"), true);
        QList<int> ids;
        for (const Line& l : k.lines)
            ids << addLine(f, l.eight ? b : a, QString::fromLatin1(l.quantity), QString::fromLatin1(l.price),
                           l.eight ? vat8 : vat23, k.gross);
        // ids follows the order of k.lines, so index i pairs a stored line with its expected
        // values.
        for (int i = 0; i < ids.size(); ++i)
            EXPECT_EQ(lineValues(f, ids[i]), QString::fromLatin1(k.lines[i].values)) << i;
        EXPECT_EQ(totals(f), QString::fromLatin1(k.totals));
        // Each case opens its own invoice; the window goes before the next case changes the
        // default price mode.
        closeWindows();
    }
}

TEST_F(PurchaseInvoiceLines, TheDocumentDiscountAndTheGrossModeReachEveryLine)
{
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    const int line = addLine(f, a, QStringLiteral("3"), QStringLiteral("10.00"), vat23);
    // 10 %: 3 x r2(10.00 x 0.90) = 27.00, VAT 6.21
    f->DiscountEntered(QStringLiteral("10"));
    EXPECT_EQ(lineValues(f, line), QStringLiteral("27.00/6.21/33.21"));
    // The grid shows the discounted unit price, 9.00, without the test reloading it.
    EXPECT_EQ(f->LinesModel()->Value(0, QStringLiteral("CENA")).toString(), QStringLiteral("9.00"));
    // An empty entry takes the discount off again. The line returns to 3 x 10.00, so the price
    // before discount was kept and not overwritten by 9.00.
    f->DiscountEntered(QString());
    EXPECT_EQ(lineValues(f, line), QStringLiteral("30.00/6.90/36.90"));
    // Gross mode: only the gross price is typed; the net one follows.
    const int gross = f->cmbBrutto->findData(true);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand to reach the window's handler.
    f->cmbBrutto->setCurrentIndex(gross);
    emit f->cmbBrutto->activated(gross);
    EXPECT_TRUE(header(f, QStringLiteral("B_BRUTTO")).toBool());
    TInvoiceGridModel* m = f->LinesModel();
    EXPECT_FALSE(m->flags(m->index(0, m->ColumnOf(QStringLiteral("CENANETTO")))) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(0, m->ColumnOf(QStringLiteral("CENABRUTTO")))) & Qt::ItemIsEditable);
    // Typed with a decimal comma, as in the Polish interface. 24.60 / 1.23 = 20.00 net per unit;
    // the line is 3 x 24.60 = 73.80 gross, with VAT 73.80 x 23/123 = 13.80 and net 60.00.
    ASSERT_TRUE(f->EditLineCell(0, QStringLiteral("CENABRUTTO"), QStringLiteral("24,60")));
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT CENANETTO FROM FZ_X_POZYCJA WHERE ID = :L"), {line}).toString(),
              QStringLiteral("20.0000"));
    EXPECT_EQ(lineValues(f, line), QStringLiteral("60.00/13.80/73.80"));
    EXPECT_TRUE(f->PricesWereChanged());
}

TEST_F(PurchaseInvoiceLines, ANegativePriceIsRefusedAndAQuantityChangeIsAQuantityChange)
{
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    const int line = addLine(f, a, QStringLiteral("1"), QStringLiteral("5.00"), vat23);
    // Cleared so that the single message counted below can only be the refusal.
    recorder().clear();
    EXPECT_FALSE(f->EditLineCell(0, QStringLiteral("CENANETTO"), QStringLiteral("-1")));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Wprowadzana cena nie może być mniejsza od 0."));
    // The refusal must also leave the stored price alone. The column keeps four decimals, hence
    // "5.0000".
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT CENANETTO FROM FZ_X_POZYCJA WHERE ID = :L"), {line}).toString(),
              QStringLiteral("5.0000"));
    EXPECT_FALSE(f->QuantitiesWereChanged());
    ASSERT_TRUE(f->EditLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("4")));
    EXPECT_TRUE(f->QuantitiesWereChanged());
    // 4 x 5.00 = 20.00, VAT 4.60. The label below shows the same net sum with a comma, while SQL
    // returns a dot.
    EXPECT_EQ(totals(f), QStringLiteral("20.00/4.60/24.60"));
    EXPECT_EQ(f->NetSumLabel()->text(), QStringLiteral("20,00"));
    // The customs rate is typed as a percentage.
    ASSERT_TRUE(f->EditLineCell(0, QStringLiteral("CLO_STAWKA"), QStringLiteral("12")));
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT CLO_STAWKA FROM FZ_X_POZYCJA WHERE ID = :L"), {line}).toString(),
              QStringLiteral("0.12"));
    EXPECT_TRUE(f->CustomsWereChanged());
}

TEST_F(PurchaseInvoiceLines, ALineFromThePickerIsNumberedAfterTheOthersAndCountsAsAQuantityChange)
{
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    addLine(f, a, QStringLiteral("1"), QStringLiteral("1.00"), vat23);
    // Filled inside the factory when the window calls it, and checked after the action returns.
    QVariantMap asked;
    // The picker posts one line, unnumbered, into the window's lines query.
    TScopedWindow picker(QStringLiteral("ShowSelectTowarDoFakturyZakupuForm"), TLinePickerFactory([&](const TLinePickerInputs& In) {
                             asked = In.Values;
                             // The line is posted while the factory runs, before the picker is
                             // shown. LP is left out on purpose: numbering it is the window's job.
                             In.Lines->insert();
                             In.Lines->setValue(QStringLiteral("X_TOWAR"), b);
                             In.Lines->setValue(QStringLiteral("ILOSC"), QStringLiteral("2"));
                             In.Lines->setValue(QStringLiteral("CENANETTO"), QStringLiteral("4.00"));
                             In.Lines->setValue(QStringLiteral("X_VAT"), vat23);
                             In.Lines->post();
                             auto* w = new TBaseModalForm(In.Owner);
                             // A zero timer fires only once an event loop runs, so OK is clicked
                             // after the dialog has started and its modal loop can end.
                             QTimer::singleShot(0, w, [w] { w->btnOK->click(); });
                             return TWindow(w);
                         }));
    ASSERT_TRUE(picker.registered());
    f->actDodajPozycje->trigger();
    EXPECT_EQ(asked.value(QStringLiteral("FzId")).toInt(), f->DocumentId);
    // A missing key would read as 0, so -1 shows that the window really passed a value for an
    // invoice without a chosen currency.
    EXPECT_EQ(asked.value(QStringLiteral("CurrencyId")).toInt(), -1);
    EXPECT_FALSE(asked.value(QStringLiteral("Gross")).toBool());
    EXPECT_EQ(linesByNumber(f), QStringLiteral("1:%1 2:%2").arg(a).arg(b));
    EXPECT_EQ(f->LinesModel()->rowCount(), 2);
    // 1 x 1.00 + 2 x 4.00 = 9.00, VAT 9.00 x 0.23 = 2.07.
    EXPECT_EQ(totals(f), QStringLiteral("9.00/2.07/11.07"));
    EXPECT_EQ(f->NetSumLabel()->text(), QStringLiteral("9,00"));
    EXPECT_TRUE(f->QuantitiesWereChanged());
    EXPECT_TRUE(f->Modified);
}

TEST_F(PurchaseInvoiceLines, DeletingSelectedLinesRenumbersTheRestWithoutGaps)
{
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    QList<int> ids;
    // Goods alternate a b a b a. Deleting the middle three leaves the first and the fifth line,
    // both with a, and the fifth moves from number 5 to 2.
    for (int i = 0; i < 5; ++i)
        ids << addLine(f, i % 2 ? b : a, QStringLiteral("1"), QStringLiteral("1.00"), vat23);
    selectLines(f, {ids[1], ids[2], ids[3]});
    ASSERT_EQ(f->SelectedLineIds().size(), 3);
    recorder().answer(ModalResult::Yes);  // "Czy usunąć wybrane pozycje?"
    f->actUsunPozycje->trigger();
    EXPECT_EQ(linesByNumber(f), QStringLiteral("1:%1 2:%2").arg(a).arg(a));
    EXPECT_EQ(f->LinesModel()->rowCount(), 2);
    EXPECT_TRUE(f->QuantitiesWereChanged());
    EXPECT_FALSE(f->LinesWereChanged());  // a new invoice
    // No: nothing goes.
    selectLines(f, {ids[0]});
    // The selection is valid here, so only the answer No keeps the line.
    recorder().answer(ModalResult::No);
    f->actUsunPozycje->trigger();
    EXPECT_EQ(f->LinesModel()->rowCount(), 2);
}

TEST_F(PurchaseInvoiceLines, ALineTheServerRefusesToDeleteKeepsEverySelectedLineAndTheirNumbers)
{
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    const int first = addLine(f, a, QStringLiteral("1"), QStringLiteral("1.00"), vat23);
    const int second = addLine(f, b, QStringLiteral("2"), QStringLiteral("1.00"), vat23);
    const QString before = linesByNumber(f);
    // The second line cannot go (a rule of the database's, here a trigger
    // in the window's own transaction).
    ASSERT_TRUE(f->RunLineOperation([&] {
        kel::test::exec(*f->Connection(),
                        QStringLiteral("CREATE FUNCTION pg_temp.refuse_line() RETURNS trigger AS $$ BEGIN "
                                       "IF OLD.ID = %1 THEN RAISE EXCEPTION 'Pozycji nie można usunąć'; END IF; "
                                       "RETURN OLD; END $$ LANGUAGE plpgsql")
                            .arg(second));
        kel::test::exec(*f->Connection(), QStringLiteral("CREATE TRIGGER refuse_line BEFORE DELETE ON FZ_X_POZYCJA "
                                                         "FOR EACH ROW EXECUTE FUNCTION pg_temp.refuse_line()"));
    }));
    selectLines(f, {first, second});
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    f->actUsunPozycje->trigger();
    EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(linesByNumber(f), before);
    EXPECT_EQ(f->LinesModel()->rowCount(), 2);
    // A deletion that was undone must not count as a change.
    EXPECT_FALSE(f->QuantitiesWereChanged());
    // The window's transaction goes on: without the rule both go.
    ASSERT_TRUE(f->RunLineOperation(
        [&] { kel::test::exec(*f->Connection(), QStringLiteral("DROP TRIGGER refuse_line ON FZ_X_POZYCJA")); }));
    selectLines(f, {first, second});
    recorder().answer(ModalResult::Yes);
    f->actUsunPozycje->trigger();
    EXPECT_EQ(f->LinesModel()->rowCount(), 0);
    // With no lines left the totals are zeros, not NULL, which would read as an empty string.
    EXPECT_EQ(totals(f), QStringLiteral("0.00/0.00/0.00"));
}

TEST_F(PurchaseInvoiceLines, TheGroupUpdateTakesAPositivePriceAndARateAndZeroChangesNothing)
{
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    const int first = addLine(f, a, QStringLiteral("1"), QStringLiteral("1.00"), vat23);
    const int second = addLine(f, b, QStringLiteral("1"), QStringLiteral("2.00"), vat23);
    const int third = addLine(f, b, QStringLiteral("1"), QStringLiteral("3.00"), vat23);
    const auto lines = [&] {
        return onWindow(f, QStringLiteral("SELECT string_agg(CENANETTO::numeric(16,2) || '@' || VAT, ' ' ORDER BY LP) "
                                          "FROM FZ_X_POZYCJA WHERE X_FZ = :F"),
                        {f->DocumentId})
            .toString();
    };
    selectLines(f, {first, third});
    // Zero price and rate id 0 both mean "leave as it is", so neither the lines nor the price flag
    // may change.
    f->BulkUpdate(Decimal(), 0);
    EXPECT_EQ(lines(), QStringLiteral("1.00@0.23 2.00@0.23 3.00@0.23"));
    EXPECT_FALSE(f->PricesWereChanged());
    selectLines(f, {first, third});
    f->BulkUpdate(*Decimal::parse(u"7.50"), vat8);
    EXPECT_EQ(lines(), QStringLiteral("7.50@0.08 2.00@0.23 7.50@0.08"));
    EXPECT_TRUE(f->PricesWereChanged());
    (void)second;
}

TEST_F(PurchaseInvoiceLines, MissingCustomsRatesComeFromTheGoodsAndTypedOnesStay)
{
    // Done on the fixture's connection before the window opens, so the goods already carry 0.05
    // when the lines are added.
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET CLO_STAWKA = 0.05 WHERE ID IN (:A, :B)"), {a, b});
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    const int first = addLine(f, a, QStringLiteral("1"), QStringLiteral("1.00"), vat23);
    const int second = addLine(f, b, QStringLiteral("1"), QStringLiteral("1.00"), vat23);
    // Only the second line gets a rate of its own, and one unlike the goods' 0.05, so overwriting
    // it would show. It is written by SQL because EditLineCell would set the customs flag checked
    // at the end.
    f->RunLineOperation([&] {
        kel::test::exec(*f->Connection(), QStringLiteral("UPDATE FZ_X_POZYCJA SET CLO_STAWKA = 0.10 WHERE ID = :L"),
                        {second});
    });
    f->actUzupelnijBrakujaceStawkiCelne->trigger();
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT string_agg(CLO_STAWKA::text, ' ' ORDER BY LP) FROM FZ_X_POZYCJA "
                                         " WHERE X_FZ = :F"),
                       {f->DocumentId})
                  .toString(),
              QStringLiteral("0.05 0.10"));
    EXPECT_TRUE(f->CustomsWereChanged());
    (void)first;
}

TEST_F(PurchaseInvoiceLines, SerialNumbersOfALineWithoutAReceiptAnswerThatThereIsNone)
{
    // The last argument makes these goods differ from a and b, which are created without it.
    const int serial = Goods(QStringLiteral("Wiertarka"), QStringLiteral("WI"), QStringLiteral("1.50"), true);
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    addLine(f, serial, QStringLiteral("1"), QStringLiteral("100.00"), vat23);
    ASSERT_EQ(f->LinesModel()->Value(0, QStringLiteral("NUMERY")).toString(), QStringLiteral("N"));
    recorder().clear();
    // Takes the row in the grid, not the line's id. The answer is one message, counted from the
    // clear() above.
    f->ShowLineSerialNumbers(0);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Brak pozycji przyjecia."));
}

TEST_F(PurchaseInvoiceLines, TheVatListOffersTheDatesRatesAndThoseTheLinesUse)
{
    const int old = md->vatRate(QStringLiteral("22"), unique(QStringLiteral("stara 22")));
    // The rate is ended before the window opens, so the list loaded for the new invoice already
    // leaves it out.
    kel::test::exec(*c, QStringLiteral("UPDATE VAT SET END_DATE = CAST('2010-12-31' AS timestamp) WHERE ID = :V"), {old});
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    // Starts from first() on each call, so the result does not depend on where an earlier search
    // left the query. It does move the query's current row.
    const auto offered = [&](int Id) {
        kel::db::Query& q = *f->VatRatesQuery();
        for (bool ok = q.first(); ok; ok = q.next())
            if (q.field(QStringLiteral("ID")).asInteger() == Id)
                return true;
        return false;
    };
    EXPECT_TRUE(offered(vat23));
    EXPECT_FALSE(offered(old));
    addLine(f, a, QStringLiteral("1"), QStringLiteral("1.00"), old);
    // The ended rate is looked for only after a reload, which takes in the rates used by the
    // lines. Without this an existing line could hold a rate missing from its own list.
    f->ReloadVatRates();
    EXPECT_TRUE(offered(old));
}

} // namespace

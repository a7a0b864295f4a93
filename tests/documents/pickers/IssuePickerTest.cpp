/*
 * Drives the goods-picking form for WZ lines against a database and checks what it leaves there.
 * The fixture seeds one warehouse with stock and an empty WZ; the form then works on the
 * transaction `tx` and the dataset `lines`, and the checks read back through the same `tx`.
 * Accepting goods opens a line editor from within the call, so a test that expects the editor arms
 * its answer with answerEditor first. Tests that expect a refusal before the editor arm nothing.
 */
#include "documents/pickers/IssuePicker.h"

#include "documents/pickers/PickerWindows.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include "core/MirtSettings.h"
#include "documents/lines/ItemEditors.h"
#include "platform/db/Query.h"
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/support/Offscreen.h"
#include "ui/DecimalEdit.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace {

using kel::Decimal;
using kel::pickertest::listedAmong;
using kel::pickertest::whenShown;
using kel::stocktest::at;
using kel::test::recorder;

// Starting stock: 5 of kawa at 10.00 and 3 of herbata at 4.00, while cukier has none. The
// quantities and list sizes expected in the tests follow from these figures.
class IssuePicker : public kel::pickertest::LinesFixture {
protected:
    void SetUp() override
    {
        // Has to come first, since the calls below already use the fixture's database objects.
        StockFixture::SetUp();
        // Both settings are written explicitly, so that the tests don't depend on values stored
        // earlier.
        WriteSettingBool(QStringLiteral("WZ_ZEROWE"), false);
        WriteSettingBool(QStringLiteral("ZEROWE"), false);
        w = Warehouse();
        supplier = Supplier(QStringLiteral("Hurtownia Łódź"));
        kawa = Goods(QStringLiteral("Kawa"), QStringLiteral("KW"));
        herbata = Goods(QStringLiteral("Herbata"), QStringLiteral("HB"));
        cukier = Goods(QStringLiteral("Cukier"), QStringLiteral("CK"));
        // The ID is kept because a line issued by delivery choice must point back to this very
        // receipt.
        kawaLot = Receipt(w, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("5"), QStringLiteral("10.00"),
                          supplier, {}, QStringLiteral("PZ/7"));
        Receipt(w, QStringLiteral("2017-05-10 10:00"), herbata, QStringLiteral("3"), QStringLiteral("4.00"));
        customer = md->customer();
        // Dated ten days after the receipts, so their goods are in stock on the day of issue. The
        // header must exist before openLines, which binds its ID.
        wz = IssueHeader(w, QStringLiteral("2017-05-20 10:00"));
        openLines(QStringLiteral("SELECT * FROM WZ_X_TOWAR WHERE X_WZ = :WZ ORDER BY ID"), {wz}, QStringLiteral("WZ_X_TOWAR"));
        mine = {kawa, herbata, cukier};
    }

    // The values must agree with the header from SetUp. With ReturnPz at 0 the form makes an
    // ordinary issue; a receipt's ID turns it into a return of that receipt.
    TIssuePickerValues values(int ReturnPz = 0) const
    {
        TIssuePickerValues v;
        v.WzId = wz;
        v.WarehouseId = w;
        v.CustomerId = customer;
        v.Date = at(QStringLiteral("2017-05-20 10:00"));
        v.ReturnPzId = ReturnPz;
        return v;
    }

    // Answers the WZ line editor with a quantity; the batch text is kept.
    void answerEditor(const QString& Quantity, bool Ok = true)
    {
        // Call this before AcceptCurrent. The handler runs later, when the editor appears, so
        // Quantity and Ok are captured by value; the references would be gone by then.
        whenShown<TEditTowarDoWZPozycjaForm>([this, Quantity, Ok](TEditTowarDoWZPozycjaForm& f) {
            // Text and visibility are read before the click, while the editor is still open.
            lotText = f.lblZrodloTekst->text();
            pricesShown = f.edtCenaNetto->isVisible();
            f.edtIlosc->setValue(Decimal::parse(Quantity).value());
            (Ok ? f.btnOK : f.btnCancel)->click();
        });
    }

    int lineCount() const
    {
        return kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz}).toInt();
    }
    // Cost rows are reached through the line's ID and narrowed to issue type 11, the same type the
    // delivery test passes to layersOn.
    int costRows() const
    {
        return kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM KOSZT K JOIN WZ_X_TOWAR L ON L.ID = K.X_WYD_X_TOWAR "
                                                    "WHERE K.WYD_TYP = 11 AND L.X_WZ = :W"),
                                {wz})
            .toInt();
    }

    int w = 0, supplier = 0, kawa = 0, herbata = 0, cukier = 0, kawaLot = 0, customer = 0, wz = 0;
    QList<int> mine;
    QString lotText;
    bool pricesShown = false;
};

TEST_F(IssuePicker, DeliveryChoiceWritesTheLineWithExactlyOneCostRow)
{
    // Switches to choosing the delivery; the FIFO test leaves this call out.
    SetMethod(true);
    // A special price of the customer wins over the price list; its discount goes along.
    const int rabat = kel::test::insertId(*c, QStringLiteral("INSERT INTO RABAT (RABAT, NAZWA) VALUES (5, '5%')"));
    kel::test::exec(*c, QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, CENASPECJALNA, X_RABAT) "
                                       "VALUES (:F, :T, 12.50, :R)"),
                    {customer, kawa, rabat});
    TSelectTowarDoWydaniaForm p(nullptr, tx.get(), lines.get(), values());
    p.show();
    kel::test::processEvents();
    // Goods without stock stay out until the button is down.
    EXPECT_EQ(listedAmong(p, mine).size(), 2);
    select(p, kawa);
    EXPECT_EQ(p.CurrentValue(QStringLiteral("ilosc")).toString().toDouble(), 5.0);

    answerEditor(QStringLiteral("2"));
    ASSERT_TRUE(p.AcceptCurrent());
    // A message shown on the way fails the test and is printed, although the line was accepted.
    for (const auto& m : recorder().messages())
        ADD_FAILURE() << "said: " << m.text().toStdString();
    // The text is checked in three pieces, so the date after "na dzień" stays out of the
    // comparison.
    EXPECT_TRUE(lotText.startsWith(QStringLiteral("PZ PZ/7\r\n")));
    EXPECT_TRUE(lotText.contains(QStringLiteral("Hurtownia Łódź\r\nDost. ilość: 5,000 (na dzień ")));
    EXPECT_TRUE(lotText.endsWith(QStringLiteral("\r\nCena zakupu: 10,00 zł")));
    EXPECT_FALSE(pricesShown);

    kel::db::Query line(*tx, QStringLiteral("SELECT ID, ILOSC, CENANETTO, X_RABAT, KOSZT_TYPDOKUMENTU, KOSZT_IDDOKUMENTU, "
                                            "CENAZAKUPU FROM WZ_X_TOWAR WHERE X_WZ = :W"));
    line.setParams({wz});
    line.open();
    ASSERT_EQ(line.recordCount(), 1);
    EXPECT_EQ(line.field(QStringLiteral("ILOSC")).asDecimal(), Decimal(2));
    EXPECT_EQ(line.field(QStringLiteral("CENANETTO")).asDecimal().toString(2), QStringLiteral("12.50"));
    EXPECT_EQ(line.field(QStringLiteral("X_RABAT")).asInteger(), rabat);
    EXPECT_EQ(line.field(QStringLiteral("KOSZT_TYPDOKUMENTU")).asInteger(), 10);
    EXPECT_EQ(line.field(QStringLiteral("KOSZT_IDDOKUMENTU")).asInteger(), kawaLot);
    // Reads as document type, receipt ID, quantity and price: 2 of the 5 pieces are taken, at the
    // purchase price 10.00 and not at the selling price 12.50.
    EXPECT_EQ(kel::pickertest::layersOn(*tx, 11, line.field(QStringLiteral("ID")).asInteger()),
              QStringList{QStringLiteral("10:%1 2.000 10.00").arg(kawaLot)});
    EXPECT_TRUE(p.LinesAdded());
    // Also read by name through Qt's property system. An unknown name would give an invalid
    // variant and so false, which a compiler can't catch.
    EXPECT_TRUE(p.property("LinesAdded").toBool());
    EXPECT_EQ(lines->recordCount(), 1);
    // The list stays on the goods and sees this WZ's line in the stock.
    EXPECT_EQ(p.CurrentGoodsId(), kawa);
    // 5 received less the 2 just issued leaves 3, before anything is committed by the test.
    EXPECT_EQ(p.CurrentValue(QStringLiteral("ilosc")).toString().toDouble(), 3.0);
    EXPECT_TRUE(p.isVisible());
}

TEST_F(IssuePicker, FifoWritesNoCostRowAndCancelWritesNoLine)
{
    TSelectTowarDoWydaniaForm p(nullptr, tx.get(), lines.get(), values());
    p.show();
    kel::test::processEvents();
    select(p, herbata);
    answerEditor(QStringLiteral("1"), false);
    EXPECT_FALSE(p.AcceptCurrent());
    EXPECT_EQ(lineCount(), 0);
    EXPECT_FALSE(p.LinesAdded());

    // Counted over the whole table, so a row added for some other document would show up too.
    const int before = kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM KOSZT")).toInt();
    // The editor opens a second time and needs an answer of its own.
    answerEditor(QStringLiteral("1"));
    ASSERT_TRUE(p.AcceptCurrent());
    EXPECT_EQ(lineCount(), 1);
    // FIFO: the database allocates the batches, the picker writes none.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM KOSZT")).toInt(), before);
}

TEST_F(IssuePicker, SuggestedPriceTakesTheCustomersDiscount)
{
    kel::test::exec(*c, QStringLiteral("UPDATE FIRMA SET RABAT = 10 WHERE ID = :F"), {customer});
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET CENA = 8.00 WHERE ID = :T"), {herbata});
    TSelectTowarDoWydaniaForm p(nullptr, tx.get(), lines.get(), values());
    p.show();
    kel::test::processEvents();
    select(p, herbata);
    // The base price comes from the database function, not from a constant. If it gives 8.00, the
    // 10 percent discount makes 7.20 the expected suggestion.
    const double list =
        kel::test::value(*tx, QStringLiteral("SELECT CENA_TOWAR_FIRMA(:T, :F)"), {herbata, customer}).toDouble();
    EXPECT_NEAR(p.CurrentValue(QStringLiteral("cenasugerowana")).toString().toDouble(), list * 0.9, 0.0001);
}

TEST_F(IssuePicker, ReturnToTheSupplierListsOnlyTheReceiptsGoodsAndRefusesUsedUpRows)
{
    // The receipt returned: coffee (all of it issued meanwhile) and sugar.
    kel::test::MasterData::Receipt r;
    r.warehouse = w;
    r.date = QStringLiteral("2017-05-11 10:00");
    r.supplier = supplier;
    const int pz = md->receipt(r);
    const int kawaLine = md->receiptLine(pz, kawa, QStringLiteral("2"), QStringLiteral("11.00"));
    md->receiptLine(pz, cukier, QStringLiteral("4"), QStringLiteral("3.00"));
    Settle();
    // Uses up all the kawa: 5 from SetUp and 2 from this receipt, less 7, gives 0.
    Issue(w, QStringLiteral("2017-05-12 10:00"), kawa, QStringLiteral("7"));

    TSelectTowarDoWydaniaForm p(nullptr, tx.get(), lines.get(), values(pz));
    p.show();
    kel::test::processEvents();
    EXPECT_EQ(listedAmong(p, mine).size(), 2);
    // Herbata is in stock but not on the receipt, so it must be missing from the list.
    EXPECT_EQ(p.QList->findRow(QStringLiteral("id"), herbata), -1);
    select(p, cukier);
    EXPECT_EQ(p.CurrentValue(QStringLiteral("ilosc")).toString().toDouble(), 4.0);
    // In a return the price is the one on the receipt's line, 3.00.
    EXPECT_EQ(p.CurrentValue(QStringLiteral("cenaspecjalna")).toString().toDouble(), 3.0);
    EXPECT_TRUE(p.btnOK->isEnabled());
    select(p, kawa);
    EXPECT_EQ(p.CurrentValue(QStringLiteral("zezpoz")).toInt(), kawaLine);
    EXPECT_EQ(p.CurrentValue(QStringLiteral("ilosc")).toString().toDouble(), 0.0);
    EXPECT_FALSE(p.btnOK->isEnabled());
    // Called directly, past the disabled button, to show that the method refuses by itself.
    EXPECT_FALSE(p.AcceptCurrent());
    EXPECT_EQ(lineCount(), 0);
}

TEST_F(IssuePicker, LaterStocktakingRefusesTheLineWithItsText)
{
    // The stocktaking of 1 June is later than the WZ of 20 May and counts kawa, which is what
    // blocks the line.
    const int iw = kel::test::insertId(*c, QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN, NR) "
                                                          "VALUES (CAST('2017-06-01 12:00' AS timestamp), :W, 'I/1')"),
                                       {w});
    kel::test::exec(*c, QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, LP) VALUES (:I, :T, 1, 1)"),
                    {iw, kawa});
    TSelectTowarDoWydaniaForm p(nullptr, tx.get(), lines.get(), values());
    p.show();
    kel::test::processEvents();
    select(p, kawa);
    // Cleared so that the single message counted below comes from AcceptCurrent.
    recorder().clear();
    EXPECT_FALSE(p.AcceptCurrent());
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Towar „")));
    EXPECT_EQ(lineCount(), 0);
}

TEST_F(IssuePicker, FailureAfterTheLinePostLeavesNeitherLineNorCostRow)
{
    // Without delivery choice the picker writes no cost row, and the trigger below would not be
    // reached from it.
    SetMethod(true);
    // The cost-batch row is refused after the line went in.
    kel::test::exec(*tx, QStringLiteral("CREATE FUNCTION pg_temp.koszt_odmowa() RETURNS trigger LANGUAGE plpgsql AS "
                                        "$$BEGIN RAISE EXCEPTION 'odmowa kosztu'; END$$"));
    // Created through `tx` like its function: pg_temp belongs to one database session, and the
    // name must be qualified because PostgreSQL doesn't search that schema for functions.
    kel::test::exec(*tx, QStringLiteral("CREATE TRIGGER koszt_odmowa BEFORE INSERT ON KOSZT FOR EACH ROW "
                                        "EXECUTE FUNCTION pg_temp.koszt_odmowa()"));
    TSelectTowarDoWydaniaForm p(nullptr, tx.get(), lines.get(), values());
    p.show();
    kel::test::processEvents();
    select(p, kawa);
    recorder().clear();
    answerEditor(QStringLiteral("2"));
    EXPECT_FALSE(p.AcceptCurrent());
    ASSERT_GE(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("odmowa kosztu")));
    EXPECT_EQ(lineCount(), 0);
    EXPECT_EQ(costRows(), 0);
    // The open dataset must drop the line as well, not just the table.
    EXPECT_EQ(lines->recordCount(), 0);
    EXPECT_FALSE(p.LinesAdded());
    // The document's transaction goes on.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT 1")).toInt(), 1);
}

} // namespace

namespace {

TEST_F(IssuePicker, LauncherRowsOpenThePickersInTheirThreeModes)
{
    RegisterPickerWindows();
    // The keys match the field names of TIssuePickerValues; ReturnPzId is left out, as this is no
    // return.
    const QVariantMap values{{QStringLiteral("WzId"), wz}, {QStringLiteral("WarehouseId"), w},
                             {QStringLiteral("CustomerId"), customer},
                             {QStringLiteral("Date"), at(QStringLiteral("2017-05-20 10:00"))}};
    // The launcher gives the window to the caller, which frees it (unless
    // closing did); QPointer tells.
    const auto release = [](QPointer<TBaseForm>& Form) {
        // QPointer turns null once the window is destroyed, so a window that freed itself on
        // closing isn't deleted twice.
        if (Form)
            delete Form.data();
    };
    // Prepared: the window exists with its values and is not shown.
    QPointer<TBaseForm> prepared(ShowSelectTowarDoWydaniaForm(nullptr, tx.get(), lines.get(), values, nullptr, 2));
    auto* issue = qobject_cast<TSelectTowarDoWydaniaForm*>(prepared.data());
    ASSERT_NE(issue, nullptr);
    EXPECT_FALSE(issue->isVisible());
    EXPECT_EQ(issue->Values().WzId, wz);
    release(prepared);
    // Not modal: shown at once.
    QPointer<TBaseForm> shown(ShowSelectTowarDoWydaniaForm(nullptr, tx.get(), lines.get(), values, nullptr, 1));
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown->isVisible());
    shown->close();
    kel::test::processEvents();
    release(shown);
    // Modal: runs its own loop until closed.
    whenShown<TSelectTowarDoWydaniaForm>([](TSelectTowarDoWydaniaForm& p) { p.btnCancel->click(); });
    QPointer<TBaseForm> modal(ShowSelectTowarDoWydaniaForm(nullptr, tx.get(), lines.get(), values, nullptr, 0));
    // Either outcome is accepted: the window is already gone, or it still exists but is hidden.
    if (modal)
        EXPECT_FALSE(modal->isVisible());
    release(modal);
    // The other pickers have their rows too.
    for (const char* name : {"ShowSelectTowarDoPrzesunieciaForm", "ShowSelectTowarDoPrzyjeciaForm",
                             "ShowSelectTowarDoFakturyForm"})
        EXPECT_TRUE(WindowRegistered(QString::fromLatin1(name))) << name;
}

} // namespace

// The bulk edit of goods cards: its batches, its SET list, when OK may be
// pressed, and what one save writes, or leaves untouched when a statement
// fails.
#include "core/MirtTransactions.h"
#include "masterdata/common/AmountEdit.h"
#include "masterdata/common/CommonMasterWindows.h"
#include "masterdata/goodslist/EditGrupowoTowary.h"
#include "masterdata/goodslist/GoodsBulkEdit.h"
#include "masterdata/goodslist/GoodsListWindows.h"
#include "tests/masterdata/MasterWindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using kel::Decimal;
using kel::test::recorder;
using kel::ui::ModalResult;
namespace gl = kel::goodslist;

namespace {

// The parse result is dereferenced without a test, so Text must be a plain number with a decimal
// point, such as "12.50".
Decimal dec(const char* Text)
{
    return *Decimal::parse(QString::fromLatin1(Text));
}

// Builds the list for an SQL IN clause: {3, 5} gives "3,5". An empty list gives an empty string,
// and IN () is a syntax error in PostgreSQL, so callers pass at least one id.
QString joinIds(const QList<int>& Ids)
{
    QStringList parts;
    for (int id : Ids)
        parts << QString::number(id);
    return parts.join(u',');
}

// Gives Count consecutive ids beginning with From, so range(100, 62) runs from 100 to 161; a Count
// of zero gives an empty list.
QList<int> range(int From, int Count)
{
    QList<int> out;
    for (int i = 0; i < Count; ++i)
        out << From + i;
    return out;
}

// A batch closes after the positions 30, 60 and 90, counted from zero. The first batch therefore
// takes 31 ids (0 to 30) and each later full one takes 30, so 91 ids split into 31, 30 and 30.
TEST(GoodsBulkBatches, EndAfterEveryThirtiethPosition)
{
    struct Case {
        int ids;
        QList<int> sizes;
    };
    // The counts sit on both sides of each edge: 31 ids still fit one batch and 32 open a second,
    // 61 fill two and 62 open a third.
    const Case cases[] = {{1, {1}}, {31, {31}}, {32, {31, 1}}, {61, {31, 30}}, {62, {31, 30, 1}}, {91, {31, 30, 30}}};
    for (const Case& c : cases) {
        const auto batches = gl::GoodsBulkBatches(range(100, c.ids));
        QList<int> sizes;
        for (const auto& b : batches)
            sizes << int(b.size());
        EXPECT_EQ(sizes, c.sizes) << c.ids << " ids";
    }
    // The ids 100 to 161 show that no id is lost or repeated where batches meet: 100 to 130, then
    // 131 to 160, then 161 alone.
    const auto b62 = gl::GoodsBulkBatches(range(100, 62));
    EXPECT_EQ(b62[0].front(), 100);
    EXPECT_EQ(b62[0].back(), 130);
    EXPECT_EQ(b62[1].front(), 131);
    EXPECT_EQ(b62[1].back(), 160);
    EXPECT_EQ(b62[2], QList<int>{161});
    // Zeros and repeats are dropped and the first occurrence keeps its place, so {5, 0, 5, 7, 0}
    // becomes {5, 7}.
    EXPECT_EQ(gl::CleanGoodsIds({5, 0, 5, 7, 0}), (QList<int>{5, 7}));
}

// Compares the whole SET text, so a changed order, an extra column or a missing one fails here.
// The values must arrive in the parameter map and the text may carry only their placeholders.
TEST(GoodsBulkSetList, KeepsItsOrderAndBindsEveryValue)
{
    gl::TGoodsBulkEdit e;
    e.Hidden = true;
    // The quote and the SQL inside the value would end the literal if it were pasted into the
    // statement. The expected text holds just :PKWIU, and the map returns the value unchanged.
    e.Pkwiu = QStringLiteral("10.71'); DROP TABLE TOWAR; --");
    // Stock levels left at their defaults are still a choice: both flags are written as False and
    // both levels as Null. Leaving e.Stock unset would write none of the four columns.
    e.Stock = gl::TGoodsStockLevels{};
    e.Vat = 3;
    gl::TGoodsPrices p;
    p.Price1 = dec("12.50");
    p.Currency = 4;
    e.Prices = p;
    QVariantMap params;
    const QString set = gl::GoodsBulkSetList(e, &params);
    // Price 1 brings B_NARZUT = False with it, since a plain price switches the markup off. With
    // no promotion chosen its flag is written as False and CENA_PROMOCYJNA is left out.
    EXPECT_EQ(set, QStringLiteral("PKWIU = CAST(:PKWIU AS varchar),\nX_VAT = CAST(:X_VAT AS integer),\n"
                                  "B_MINIMALNY = False,\nSTAN_MINIMALNY = Null,\nB_MAKSYMALNY = False,\n"
                                  "STAN_MAKSYMALNY = Null,\nCENA = CAST(:CENA AS numeric),\nB_NARZUT = False,\n"
                                  "B_CENA_PROMOCYJNA = False,\nX_WALUTA = CAST(:X_WALUTA AS integer),\nUKRYTY = True"));
    EXPECT_EQ(params.value(QStringLiteral("PKWIU")).toString(), *e.Pkwiu);
    EXPECT_EQ(params.value(QStringLiteral("CENA")).toString(), QStringLiteral("12.50"));

    // Only a currency: the promotion flag and the currency, nothing more.
    gl::TGoodsBulkEdit c;
    gl::TGoodsPrices q;
    q.Currency = 2;
    c.Prices = q;
    EXPECT_EQ(gl::GoodsBulkSetList(c, nullptr),
              QStringLiteral("B_CENA_PROMOCYJNA = False,\nX_WALUTA = CAST(:X_WALUTA AS integer)"));
    // The markup wins over price 1 when its switch is on.
    gl::TGoodsBulkEdit m;
    // Price 1 is filled in as well, yet CENA is missing from the expected text, so 9.99 is dropped
    // in favour of the markup of 25. No currency is set, and X_WALUTA is missing for that reason.
    gl::TGoodsPrices r;
    r.Markup = true;
    r.MarkupValue = 25;
    r.Price1 = dec("9.99");
    r.Promotion = true;
    r.PromotionPrice = dec("8.00");
    m.Prices = r;
    EXPECT_EQ(gl::GoodsBulkSetList(m, nullptr),
              QStringLiteral("NARZUT = CAST(:NARZUT AS integer),\nB_NARZUT = True,\nB_CENA_PROMOCYJNA = True,\n"
                             "CENA_PROMOCYJNA = CAST(:CENA_PROMOCYJNA AS numeric)"));
}

// Fixture for the bulk edit, both through RunGoodsBulkEdit directly and through the dialog. Its
// helpers give the goods known starting values, so that a column written by mistake can be told
// from one left alone.
class BulkGoodsEdit : public kel::test::MasterWindowTest {
protected:
    BulkGoodsEdit()
        : MasterWindowTest([] {
            RegisterCommonMasterWindows();
            RegisterGoodsListWindows();
        })
    {
    }

    // Creates Count goods and returns their ids in the order of creation. Count must be at least
    // one, because the ids go into an IN clause.
    QList<int> goods(int Count, const QString& Tag)
    {
        QList<int> out;
        for (int i = 0; i < Count; ++i) {
            out << md().goods({.name = QStringLiteral("%1 %2").arg(Tag).arg(i), .symbol = Tag, .price = QStringLiteral("5.00")});
        }
        // Switches the flags on and fills both levels, the other prices and the currency. A save
        // that clears them is then visible, and so is one that touches a price it should have left
        // at 5, 6 or 7.
        exec(QStringLiteral("UPDATE TOWAR SET CENA_1 = 6, CENA_2 = 7, B_MINIMALNY = true, STAN_MINIMALNY = 3, "
                            "B_MAKSYMALNY = true, STAN_MAKSYMALNY = 9, B_CENA_PROMOCYJNA = true, X_WALUTA = -1 "
                            "WHERE ID IN (%1)")
                 .arg(joinIds(out)));
        return out;
    }
    // Reads several columns of one item as a single text joined with bars. concat_ws skips Null
    // arguments, so a column that may be Null needs a COALESCE in Columns, or the values after it
    // move one place to the left. Booleans come out as t or f.
    QString row(int Id, const QString& Columns)
    {
        return kel::test::text(main(), QStringLiteral("SELECT concat_ws('|', %1) FROM TOWAR WHERE ID = :ID").arg(Columns),
                               {Id});
    }
    // Each call inserts a new row, also for a name already used; the test with two groups of one
    // name relies on that.
    int group(const QString& Name)
    {
        return kel::test::insertId(main(), QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N)"), {Name});
    }
    // Finds an entry by the group id kept in its user role, not by its caption, because two groups
    // may share a name. Gives null when the id is not listed, and the callers use the result at
    // once, so they create their groups before the form.
    static QListWidgetItem* groupItem(QListWidget* List, int Id)
    {
        for (int i = 0; i < List->count(); ++i)
            if (List->item(i)->data(Qt::UserRole).toInt() == Id)
                return List->item(i);
        return nullptr;
    }
};

// 62 goods make batches of 31, 30 and 1, and the callback must be told of one statement for each.
TEST_F(BulkGoodsEdit, SixtyTwoGoodsAreUpdatedInThreeStatements)
{
    const QList<int> ids = goods(62, QStringLiteral("Partia"));
    gl::TGoodsBulkEdit e;
    e.Weight = dec("1.250");
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, false));
    QStringList statements;
    // A result that tests false means that no statement failed. The run does not commit by itself:
    // the caller commits next, and the rows are counted only after that.
    ASSERT_FALSE(gl::RunGoodsBulkEdit(*tx, ids, e, [&](const QString& Sql) { statements << Sql; }));
    ASSERT_TRUE(CommitTransaction(*tx));
    EXPECT_EQ(statements.size(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE WAGA_JM = 1.25 AND ID IN (%1)").arg(joinIds(ids))),
              62);
}

// Walks one dialog through its sections and checks the OK button after each change. Each section
// is switched off again before the next is tried, otherwise it could keep OK enabled and hide the
// result of the step under test.
TEST_F(BulkGoodsEdit, OkWaitsForSomethingToWrite)
{
    const QList<int> ids = goods(2, QStringLiteral("OK"));
    const int g = group(QStringLiteral("Szare"));
    TEditGrupowoTowaryForm form(nullptr, ids);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Grupowe ustawianie parametrów dotyczących towarów i usług"));
    EXPECT_FALSE(form.btnOK->isEnabled());
    // Groups on, every group grey: nothing to do.
    form.chkGrupy->setChecked(true);
    EXPECT_FALSE(form.btnOK->isEnabled());
    // The three check states mean three things: ticked adds the goods to the group, cleared
    // removes them from it, and grey leaves their links as they are. Only grey counts as nothing
    // to write.
    groupItem(form.lstGrupy, g)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(form.btnOK->isEnabled()) << "a cleared group is a removal";
    groupItem(form.lstGrupy, g)->setCheckState(Qt::PartiallyChecked);
    form.chkGrupy->setChecked(false);
    // Stock levels with "Minimalny" ticked and no level: not valid alone.
    form.chkStany->setChecked(true);
    form.chkMinimalny->setChecked(true);
    EXPECT_FALSE(form.btnOK->isEnabled());
    // A second section that is valid by itself is enough for OK. The unfinished stock section does
    // not block the save; Edit() leaves it out instead.
    form.chkWidocznosc->setChecked(true);
    EXPECT_TRUE(form.btnOK->isEnabled());
    EXPECT_FALSE(form.Edit().Stock) << "an invalid stock family is not written";
    // Visibility goes off again, so that the level typed next is the sole reason for OK to be
    // enabled.
    form.chkWidocznosc->setChecked(false);
    form.edtMinimalny->setText(QStringLiteral("4"));
    EXPECT_TRUE(form.btnOK->isEnabled());
    form.chkStany->setChecked(false);
    // Prices on need a price, a markup or a currency.
    form.chkCeny->setChecked(true);
    EXPECT_FALSE(form.btnOK->isEnabled());
    EXPECT_FALSE(form.edtNarzut->isEnabled());
    // Ticking the markup swaps the two fields: price 1 is disabled and the markup can be typed.
    form.chkNarzut->setChecked(true);
    EXPECT_FALSE(form.edtCena1->isEnabled());
    EXPECT_TRUE(form.edtNarzut->isEnabled());
    // Code can still fill a disabled field, which is how price 1 gets a value here while the
    // markup is on. That value must not count as something to write.
    form.edtCena1->setText(QStringLiteral("10"));
    EXPECT_FALSE(form.btnOK->isEnabled()) << "price 1 does not count with the markup on";
    form.cbWaluta->setCurrentIndex(0);
    EXPECT_TRUE(form.btnOK->isEnabled());
    form.pcSekcje->setCurrentIndex(1);
    kel::test::grabToPng(&form, QStringLiteral("EditGrupowoTowary"));
}

// With the stock section on and neither limit ticked, both limits are cleared, which is a valid
// edit. In the price section a currency alone is chosen, so no price may change.
TEST_F(BulkGoodsEdit, StockLevelsClearedAndOnlyACurrencyWriteWhatTheySay)
{
    const QList<int> ids = goods(2, QStringLiteral("Stany"));
    const int euro = kel::test::insertId(main(), QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES ('Euro', 'EUR')"));
    TEditGrupowoTowaryForm form(nullptr, ids);
    form.chkStany->setChecked(true);
    form.chkCeny->setChecked(true);
    // The entry is found through the currency id stored as its data, so the test does not depend
    // on the order of the list.
    form.cbWaluta->setCurrentIndex(form.cbWaluta->findData(euro));
    ASSERT_TRUE(form.btnOK->isEnabled());
    form.btnOK->click();
    EXPECT_EQ(form.ModalResult(), int(mrOk));
    // goods() had set both flags, the levels 3 and 9, the promotion flag and the currency -1.
    // After the save the limits are off and Null, the promotion flag is false and the currency is
    // the euro, while the prices 5.00, 6.00 and 7.00 are as before.
    for (int id : ids)
        EXPECT_EQ(row(id, QStringLiteral("B_MINIMALNY, COALESCE(CAST(STAN_MINIMALNY AS text), 'NULL'), B_MAKSYMALNY, "
                                         "COALESCE(CAST(STAN_MAKSYMALNY AS text), 'NULL'), CENA, CENA_1, CENA_2, "
                                         "B_CENA_PROMOCYJNA, X_WALUTA")),
                  QStringLiteral("f|NULL|f|NULL|5.00|6.00|7.00|f|%1").arg(euro));
}

// One save changes three kinds of linked rows. All three goods start in the old group, the first
// is also in twinB and the second already in twinA. Afterwards twinA must hold all three, twinB
// its single link and the old group none.
TEST_F(BulkGoodsEdit, GroupsByIdFeaturesAndSuppliers)
{
    const QList<int> ids = goods(3, QStringLiteral("Grupy"));
    // Two groups of one name: only the ticked one is changed.
    const int twinA = group(QStringLiteral("Bliźniak")), twinB = group(QStringLiteral("Bliźniak"));
    const int old = group(QStringLiteral("Stara"));
    for (int id : ids) {
        kel::test::exec(main(), QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW) VALUES (:T, :G)"),
                        {id, old});
    }
    kel::test::exec(main(), QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW) VALUES (:T, :G)"),
                    {ids[0], twinB});
    // One item is in the added group already: it is not linked twice.
    kel::test::exec(main(), QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW) VALUES (:T, :G)"),
                    {ids[1], twinA});
    const int def = kel::test::insertId(main(), QStringLiteral("INSERT INTO CECHA_DEFINICJA (NAZWA, X_CECHA_DEFINICJA_TYP) "
                                                               "VALUES ('Rozmiar grupowy', 1)"));
    // Only the first item has a value for the feature. The save must overwrite this 'XL' and also
    // add a row for the two goods that had none, which makes three empty values.
    kel::test::exec(main(), QStringLiteral("INSERT INTO CECHA (X_CECHA_DEFINICJA, RODZAJ, WARTOSC, X_ELEMENT) VALUES (:D, 1, 'XL', :T)"),
                    {def, ids[0]});
    const int supplier = md().customer({.name = QStringLiteral("Dostawca grupowy")});
    TEditGrupowoTowaryForm form(nullptr, ids);
    form.chkGrupy->setChecked(true);
    groupItem(form.lstGrupy, twinA)->setCheckState(Qt::Checked);
    groupItem(form.lstGrupy, old)->setCheckState(Qt::Unchecked);
    form.chkCechy->setChecked(true);
    form.chkDostawca->setChecked(true);
    form.AddSupplier(supplier, QStringLiteral("Dostawca grupowy"));
    form.AddSupplier(supplier, QStringLiteral("Dostawca grupowy"));
    EXPECT_EQ(form.grdDostawcy->rowCount(), 1) << "a supplier is listed once";
    form.btnOK->click();
    ASSERT_EQ(form.ModalResult(), int(mrOk)) << shownTexts().join(u'|').toStdString();
    const QString in = joinIds(ids);
    // Exactly three links: a fourth would mean that the second item, which was in the group from
    // the start, had been linked again.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_GRUPATOWAROW WHERE X_GRUPATOWAROW = %1 AND X_TOWAR IN (%2)")
                        .arg(twinA)
                        .arg(in)),
              3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_GRUPATOWAROW WHERE X_GRUPATOWAROW = %1").arg(twinB)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_GRUPATOWAROW WHERE X_GRUPATOWAROW = %1").arg(old)), 0);
    // The grid's empty value empties the feature on every goods item.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CECHA WHERE RODZAJ = 1 AND X_CECHA_DEFINICJA = %1 AND WARTOSC = '' "
                                   "AND X_ELEMENT IN (%2)")
                        .arg(def)
                        .arg(in)),
              3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_DOSTAWCA WHERE X_FIRMA = %1 AND X_TOWAR IN (%2)")
                        .arg(supplier)
                        .arg(in)),
              3);
    // The values go before their definition, so that at no moment a value names a definition that
    // is gone.
    exec(QStringLiteral("DELETE FROM CECHA WHERE X_CECHA_DEFINICJA = %1").arg(def));
    exec(QStringLiteral("DELETE FROM CECHA_DEFINICJA WHERE ID = %1").arg(def));
}

// Both sections ask whether to remove the existing rows first. The test answers Yes for one and No
// for the other, so it covers replacing and adding in a single save.
TEST_F(BulkGoodsEdit, PackagingAddedToTheExistingOnNoAndBatteriesReplacedOnYes)
{
    const QList<int> ids = goods(2, QStringLiteral("Opak"));
    const int box = kel::test::insertId(main(), QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES ('Skrzynka')"));
    const int foil = kel::test::insertId(main(), QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES ('Folia')"));
    const int kind = kel::test::insertId(main(), QStringLiteral("INSERT INTO BATERIA_RODZAJ (NAZWA) VALUES ('Litowa')"));
    const int cr = kel::test::insertId(main(), QStringLiteral("INSERT INTO BATERIA (NAZWA, X_BATERIA_RODZAJ, WAGA) VALUES ('CR2032', :K, 0.003)"),
                                       {kind});
    const int aa = kel::test::insertId(main(), QStringLiteral("INSERT INTO BATERIA (NAZWA, X_BATERIA_RODZAJ, WAGA) VALUES ('AA', :K, 0.023)"),
                                       {kind});
    // Both goods start with one box and one AA battery; the checks below look for what became of
    // these rows.
    for (int id : ids) {
        exec(QStringLiteral("INSERT INTO TOWAR_X_OPAKOWANIE (X_TOWAR, X_OPAKOWANIE, WAGA, ILOSC) VALUES (%1, %2, 1, 1)").arg(id).arg(box));
        exec(QStringLiteral("INSERT INTO TOWAR_X_BATERIA (X_TOWAR, X_BATERIA, ILOSC) VALUES (%1, %2, 1)").arg(id).arg(aa));
    }
    TEditGrupowoTowaryForm form(nullptr, ids);
    form.chkOpakowanie->setChecked(true);
    form.AddPackaging({foil});
    ASSERT_EQ(form.grdOpakowania->rowCount(), 1);
    EXPECT_EQ(form.grdOpakowania->item(0, 2)->text(), QStringLiteral("1"));
    // Column 1 is the weight and column 2 the quantity, which starts at 1. The weight is typed
    // with a decimal comma and must be stored as 0.125.
    form.grdOpakowania->item(0, 1)->setText(QStringLiteral("0,125"));
    form.grdOpakowania->item(0, 2)->setText(QStringLiteral("3"));
    form.chkBateria->setChecked(true);
    form.AddBatteries({cr});
    EXPECT_EQ(form.grdBaterie->item(0, 1)->text(), QStringLiteral("CR2032"));
    // The answers are used up in the order in which the questions come, so these two lines must
    // follow the order batteries, then packaging. Swapped, they would replace the packaging and
    // keep the old batteries.
    recorder().answer(ModalResult::Yes);  // batteries: remove first
    recorder().answer(ModalResult::No);   // packaging: add to what is there
    form.btnOK->click();
    ASSERT_EQ(form.ModalResult(), int(mrOk));
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("Czy przed dodaniem usunąć baterie z wybranych towarów."),
                                         QStringLiteral("Czy przed dodaniem usunąć opakowania z wybranych towarów?")}));
    for (int id : ids) {
        // Ordered by ID, the old box comes first with its weight and quantity untouched, followed
        // by the new foil with 0.125 and 3.
        EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT string_agg(X_OPAKOWANIE || ':' || WAGA || ':' || ILOSC, ',' "
                                                         "ORDER BY ID) FROM TOWAR_X_OPAKOWANIE WHERE X_TOWAR = :T"),
                                  {id}),
                  QStringLiteral("%1:1.000:1,%2:0.125:3").arg(box).arg(foil));
        // The AA row is gone and only CR2032 is left, with the quantity 1 that the grid gave it.
        EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT string_agg(X_BATERIA || ':' || ILOSC, ',') "
                                                         "FROM TOWAR_X_BATERIA WHERE X_TOWAR = :T"),
                                  {id}),
                  QStringLiteral("%1:1").arg(cr));
    }
}

// The prices and the supplier links are written in one transaction. When the last part fails, the
// price updates that already ran must be undone as well.
TEST_F(BulkGoodsEdit, AFailedStatementLeavesEveryItemAsItWasAndTheDialogOpen)
{
    // 40 goods need two batches, 31 and 9, so the rollback has to cover more than one price
    // statement.
    const QList<int> ids = goods(40, QStringLiteral("Awaria"));
    const int gone = md().customer({.name = QStringLiteral("Usunięty dostawca")});
    TEditGrupowoTowaryForm form(nullptr, ids);
    form.chkCeny->setChecked(true);
    form.edtCena2->setText(QStringLiteral("99"));
    form.chkDostawca->setChecked(true);
    form.AddSupplier(gone, QStringLiteral("Usunięty dostawca"));
    // The supplier disappears while the dialog is open: its insert fails
    // after the price updates already ran.
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = %1").arg(gone));
    form.btnOK->click();
    // mrNone means that the dialog was not closed with a result, so the user can correct the input
    // and press OK again.
    EXPECT_EQ(form.ModalResult(), int(mrNone));
    ASSERT_EQ(recorder().messages().size(), 1u);
    // The message must name the table whose insert failed. Letter case is ignored because
    // PostgreSQL folds unquoted names to lower case.
    EXPECT_TRUE(recorder().messages().front().text().contains(QStringLiteral("towar_x_dostawca"), Qt::CaseInsensitive))
        << recorder().messages().front().text().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE CENA_1 = 99 AND ID IN (%1)").arg(joinIds(ids))), 0);
}

} // namespace

// The price tab of the customer card: the special price list's statements
// on a transaction as the card holds it, and the tab driven offscreen
// through the card's launcher, seen from a second session as another
// workstation would see it.
#include "masterdata/customers/CustomerLogic.h"
#include "masterdata/customers/CustomerPrices.h"
#include "masterdata/customers/EditKlient.h"
#include "masterdata/customers/EditKlientCennik.h"
#include "masterdata/pricelists/PriceListGrid.h"

#include "core/Login.h"
#include "core/MirtTransactions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/print/ReportPreview.h"
#include "tests/masterdata/customers/CustomersFixture.h"
#include "ui/BaseModalForm.h"
#include "ui/MirtGridExport.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>
#include <future>

using namespace kel::test;
using namespace kel::customers;
using kel::Decimal;
using kel::ui::ModalResult;

namespace {

// A stand-in that ends itself with Result as soon as it is shown.
TWindow ending(QWidget* Owner, int Result, QVariantMap Results = {})
{
    // The form is owned by Owner like a real window would be, and nothing is drawn into it:
    // callers look only at how it ended and at the map it hands back.
    auto* stub = new TBaseModalForm(Owner);
    // A zero timer fires only when an event loop next runs, so done() comes after the factory has
    // returned the window and its caller has started to run it. With the stub as context object,
    // the call is dropped if the form is destroyed first.
    QTimer::singleShot(0, stub, [stub, Result] { stub->done(Result); });
    // The map is captured by value, so it can still be read after ending() has returned. It is
    // handed back whatever Result is, which leaves it to the caller to look at the result code
    // first.
    return TWindow(stub, [Results] { return Results; });
}

// Tests work on three views of the database. Rows made through main() are seen by every session,
// tx() holds uncommitted work as an open card does, and other() shows what a second session can
// see. A change found in tx() or in a card's Connection() but not in other() is therefore still
// waiting for its commit.
class CustomerPrices : public CustomersFixture {
protected:
    void SetUp() override
    {
        CustomersFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so the derived one has to look
        // for it before it goes on.
        if (IsSkipped())
            return;
        // This setting is global and decides whether being the customer's salesperson gives the
        // right to change prices, so each test starts with it off and switches it on itself where
        // needed.
        MirtValues.WGWYSTAWIAJACYCH = false;
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body at once, with its card still on screen. Cancelling
        // such cards here ends their work before the base fixture is torn down, and keeps openCard
        // in the next test from meeting them.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TEditKlientForm*>(w); f && f->isVisible())
                f->btnCancel->click();
        processEvents(20);
        // The user and the issuer setting are globals that outlive the fixture object. Left as a
        // test set them, they would decide the permissions in the tests that follow.
        CurrentUserId = -1;
        MirtValues.WGWYSTAWIAJACYCH = false;
        CustomersFixture::TearDown();
    }

    // A transaction as the card holds it.
    kel::db::Connection& tx()
    {
        // Opened on first use and then shared for the whole test, so each statement sees the
        // uncommitted work of those before it. The tests end it themselves with
        // RollbackTransaction or CommitTransaction before they compare with other().
        if (!m_tx)
            m_tx.reset(OpenTransactionConnection(nullptr, true));
        return *m_tx;
    }
    int goods(const QString& Name, const QString& Minimum = {}, int Kind = 0)
    {
        // The symbol is the first eight characters of the name, so goods whose names start alike
        // can share a symbol. Tests that need to tell goods apart use the id or the full name.
        const int id = md().goods({.name = Name, .symbol = Name.left(8), .kind = Kind});
        // The minimum travels as text and is cast by the server, so "10.5" arrives as an exact
        // decimal. An empty Minimum skips the update, and MinimumAbove then finds no minimum for
        // the item.
        if (!Minimum.isEmpty())
            exec(QStringLiteral("UPDATE TOWAR SET CENA_MIN = CAST(:M AS numeric) WHERE ID = :ID"), {Minimum, id});
        return id;
    }
    int special(int Customer, int Goods, const QString& Price = {})
    {
        // NULLIF turns an empty text into NULL before the cast, which would fail on ''. The
        // default therefore gives a row without a price. The returned id is that of the row, not
        // of the goods, and is what WriteSpecialPriceCell takes.
        return insertId(main(), QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, CENASPECJALNA) "
                                               "VALUES (:F, :T, CAST(NULLIF(:P, '') AS numeric))"),
                        {Customer, Goods, Price});
    }
    // The customer's special prices as another workstation sees them:
    // "goods:price" by goods id, rows without a price left out.
    QStringList storedPrices(int Customer)
    {
        // The price is cast to text so that its scale shows: 3.10 is compared as "3.10" and not as
        // 3.1. Sorting by goods id lets a test list the expected rows in the order it created its
        // goods.
        kel::db::Query q(other(), QStringLiteral("SELECT X_TOWAR, CAST(CENASPECJALNA AS text) FROM FIRMA_X_CENA "
                                                 "WHERE X_FIRMA = :F AND CENASPECJALNA IS NOT NULL ORDER BY X_TOWAR, ID"));
        q.setParams({Customer});
        q.open();
        QStringList out;
        // first() and next() both report whether there is a row, so a customer without prices
        // gives an empty list and the loop body never runs.
        for (bool more = q.first(); more; more = q.next())
            out << QStringLiteral("%1:%2").arg(q.field(0).asInteger()).arg(q.field(1).asString());
        return out;
    }
    // A user with the rights given (the card needs 513), made the current one.
    int actAs(const QList<int>& Rights, int SalespersonOf = 0)
    {
        const int user = md().user(unique(QStringLiteral("ceny")));
        for (int r : Rights)
            exec(QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :P)"), {user, r});
        // Zero means the user is nobody's salesperson. Otherwise the user is linked to that one
        // customer, which is the second way, besides right 108, to be allowed to change its
        // prices.
        if (SalespersonOf)
            exec(QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) VALUES (:F, :U)"), {SalespersonOf, user});
        // LoadPrawaUzytkownika takes no argument, so the current user must be set before the call,
        // and the rights rows above must already be stored by then.
        CurrentUserId = user;
        LoadPrawaUzytkownika();
        return user;
    }
    TEditKlientForm* openCard(int Id)
    {
        // The launcher does not hand back the form, so the card is recognised as the visible one
        // that was not among the top-level windows before the call. A card closed earlier but not
        // yet deleted is passed over the same way.
        QSet<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            before.insert(w);
        int id = Id;
        ShowEditKlientForm(id, nullptr, false, nullptr);
        processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TEditKlientForm*>(w); f && f->isVisible() && !before.contains(w))
                return f;
        // ADD_FAILURE marks the test as failed but does not stop it, so callers check the pointer
        // with ASSERT_TRUE before using it. The recorded messages are added because a refused
        // opening is usually explained there.
        ADD_FAILURE() << "no card for " << Id << "\n" << saidSoFar();
        return nullptr;
    }
    // Chooses the price tab, which opens its list the first time.
    static TKlientCennikTab* showPrices(TEditKlientForm* F)
    {
        // The tab opens its list when its page becomes current. Events are run afterwards so that
        // work queued by the change is done before a test reads the grid.
        F->pcMain->setCurrentWidget(F->tsCennik);
        processEvents();
        return F->tabCennik;
    }
    static int rowOf(TKlientCennikTab* T, int Goods)
    {
        // Goods are found by id because row numbers shift when the list is sorted, filtered or
        // refreshed; tests ask again before each use. The result is -1 when the item is not
        // listed, and some tests use that to prove a row has gone.
        for (int r = 0; r < T->grdCennik->Model()->rowCount(); ++r)
            if (T->grdCennik->Model()->Value(r, QStringLiteral("TID")).toInt() == Goods)
                return r;
        return -1;
    }
    static void select(TKlientCennikTab* T, const QList<int>& Goods)
    {
        T->grdCennik->clearSelection();
        for (int g : Goods) {
            const int r = rowOf(T, g);
            // An ASSERT returns only from this helper, so the calling test goes on with an
            // incomplete selection, although it is already marked as failed. The macro also
            // requires the helper to return void.
            ASSERT_GE(r, 0);
            const QModelIndex at = T->grdCennik->Model()->index(r, 1);
            // NoUpdate moves the current cell without touching the selection. The next call then
            // adds the whole row, so selecting two goods leaves both rows selected instead of only
            // the last.
            T->grdCennik->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
            T->grdCennik->selectionModel()->select(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    static int columnOf(TKlientCennikTab* T, const QString& Field)
    {
        // The position in Columns() is used directly as the model's column number. Field names are
        // compared without regard to case, and an unknown field gives -1, which yields an invalid
        // index.
        const auto& c = T->grdCennik->Model()->Columns();
        for (int i = 0; i < c.size(); ++i)
            if (c[i].Field.compare(Field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // What the grid shows in a cell of the goods' row.
    static QString cell(TKlientCennikTab* T, int Goods, const QString& Field)
    {
        // CellText gives the text as displayed, with decimal comma or percent sign, where Value
        // gives the raw data. That is why expected values here read "4,00" while the SQL checks
        // read "4.00".
        return T->grdCennik->Model()->CellText(rowOf(T, Goods), columnOf(T, Field));
    }

private:
    std::unique_ptr<kel::db::Connection> m_tx;
};

// ---- statements

TEST_F(CustomerPrices, TheUpdateAddsAnEmptyRowForEveryGoodsItemAndServiceTheCustomerLacks)
{
    const int firm = customer(unique(QStringLiteral("Synch")));
    const int priced = goods(unique(QStringLiteral("Wyceniony")));
    const int service = goods(unique(QStringLiteral("Usluga")), {}, 2);
    special(firm, priced, QStringLiteral("5.00"));
    // Counted after both goods were created, so they are part of the number. Only ids above zero
    // count, as the update is expected to leave the predefined rows out.
    const int catalogue = count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID > 0"));
    // Without such a row in the database, the later check that no goods id of zero or below was
    // added would pass without proving anything.
    ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID <= 0")), 0) << "no predefined goods row to leave out";

    // One less than the catalogue, because the priced item already has its row. The count that
    // follows includes that row and so equals the whole catalogue.
    EXPECT_EQ(SyncSpecialPrices(tx(), firm), catalogue - 1);
    EXPECT_EQ(SpecialPriceCount(tx(), firm), catalogue);
    EXPECT_EQ(kel::test::value(tx(), QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_CENA WHERE X_FIRMA = :F AND X_TOWAR <= 0"), {firm}).toInt(), 0);
    EXPECT_EQ(kel::test::value(tx(), QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_CENA WHERE X_FIRMA = :F AND X_TOWAR = :T"), {firm, service}).toInt(), 1);
    // The row it had keeps its price; a second run finds nothing missing.
    EXPECT_EQ(text(tx(), QStringLiteral("SELECT CAST(CENASPECJALNA AS text) FROM FIRMA_X_CENA WHERE X_FIRMA = :F AND X_TOWAR = :T"),
                   {firm, priced}), QStringLiteral("5.00"));
    EXPECT_EQ(SyncSpecialPrices(tx(), firm), 0);
    // No customer of that id: nothing.
    EXPECT_EQ(SyncSpecialPrices(tx(), -424242), 0);
    // After the rollback another session finds only the row that special() stored, which shows
    // that the update neither commits nor works outside the connection it is given.
    RollbackTransaction(tx());
    EXPECT_EQ(SpecialPriceCount(other(), firm), 1);
}

// Covers the batching on its own first, then the add and delete statements that use it. The
// callback passed to them receives the ids of each statement, so the tests can see how the work
// was split.
TEST_F(CustomerPrices, GoodsGoInStatementsOfAtMostAHundredIdsEachIdOnce)
{
    struct Case {
        QList<int> ids;
        QList<int> sizes;
    };
    QList<int> many;
    for (int i = 1; i <= 250; ++i)
        many << i;
    // 250 ids split into 100, 100 and 50. From {5, 5, 7, 0, 7} the repeats and the zero are
    // dropped, leaving one batch of two. A list with nothing but a zero gives no batch at all, so
    // no statement with an empty id list is sent.
    const QList<Case> cases = {
        {many, {100, 100, 50}},
        {{5, 5, 7, 0, 7}, {2}},
        {{0}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        QList<int> sizes;
        for (const QList<int>& b : GoodsBatches(c.ids))
            sizes << int(b.size());
        EXPECT_EQ(sizes, c.sizes) << c.ids.size() << " ids";
    }
    // The remaining ids keep the order in which they first appeared.
    EXPECT_EQ(GoodsBatches({5, 5, 7, 0, 7}).value(0), QList<int>({5, 7}));

    const int firm = customer(unique(QStringLiteral("Partie")));
    const QList<int> catalogue = [&] {
        QList<int> ids;
        kel::db::Query q(main(), QStringLiteral("SELECT ID FROM TOWAR WHERE ID > 0 ORDER BY ID"));
        q.open();
        for (bool more = q.first(); more; more = q.next())
            ids << q.field(0).asInteger();
        return ids;
    }();
    QList<int> chosen;
    // The catalogue is topped up to 250 items, and mid() below cuts it to 250 if it was larger.
    // The expected batch sizes therefore hold whatever the test database contains.
    for (int i = catalogue.size(); i < 250; ++i)
        chosen << goods(unique(QStringLiteral("Partia")));
    chosen = (catalogue + chosen).mid(0, 250);
    QList<int> seen;
    // The customer is new and has no rows, so each of the 250 goods gives one added row and the
    // return value equals the number of goods.
    EXPECT_EQ(AddSpecialPriceGoods(tx(), firm, chosen, [&](const QList<int>& Ids) { seen << int(Ids.size()); }), 250);
    EXPECT_EQ(seen, QList<int>({100, 100, 50}));
    // Goods it has a row for already get none more.
    EXPECT_EQ(AddSpecialPriceGoods(tx(), firm, chosen.mid(0, 3)), 0);

    // A goods id chosen twice is sent once.
    const int twice = chosen.value(0);
    QList<QList<int>> sent;
    // The list holds four entries but only two different real ids, so one statement with two ids
    // goes out and two rows are deleted. That leaves 250 - 2 = 248 for the two checks below.
    EXPECT_EQ(DeleteSpecialPriceGoods(tx(), firm, {twice, twice, chosen.value(1), 0},
                                      [&](const QList<int>& Ids) { sent << Ids; }), 2);
    EXPECT_EQ(sent, QList<QList<int>>({{twice, chosen.value(1)}}));
    EXPECT_EQ(SpecialPriceCount(tx(), firm), 248);
    EXPECT_EQ(DeleteAllSpecialPrices(tx(), firm), 248);
    RollbackTransaction(tx());
}

// Two separate steps of writing a cell are checked here. CellValue turns typed input into the
// value to store, and CellRuleError decides whether that value is allowed in the row's current
// mode.
TEST_F(CustomerPrices, CellRulesAndTypedValues)
{
    // An empty error text means the value is accepted. The flag tells whether the row is priced by
    // markup, which decides whether the price or the markup is the field that may be filled.
    struct Rule {
        const char* field;
        QVariant value;
        bool markup;
        const char* error;
    };
    const QVariant some = QVariant::fromValue(Decimal(12));
    const QVariant negative = QVariant::fromValue(-Decimal(1));
    // With markup on, a price is refused even when it is not negative; with markup off, a markup
    // is refused. The sign is judged only in the field that the mode allows. The gross price has
    // no rule here, so even a negative one passes.
    const QList<Rule> rules = {
        {"CENASPECJALNA", some, true, "Cena jest określana przez podanie wartości procentowej narzutu!"},
        {"CENASPECJALNA", negative, false, "Cena nie może być ujemna!"},
        {"CENASPECJALNA", some, false, ""},
        {"CENASPECJALNA", QVariant(), true, ""},  // clearing is no price
        {"NARZUT", 15, false, "Cena powinna zostać podana przez wartość!"},
        {"NARZUT", -5, true, "Wartość procentowa narzutu nie może być ujemna!"},
        {"NARZUT", 15, true, ""},
        {"CENASPECJALNA_BRUTTO", negative, true, ""},
    };
    // The messages hold Polish letters and must be read as UTF-8; the field names are plain ASCII,
    // for which Latin-1 is enough.
    for (const Rule& r : rules)
        EXPECT_EQ(CellRuleError(QString::fromLatin1(r.field), r.value, r.markup), QString::fromUtf8(r.error))
            << r.field << " " << r.value.toString().toStdString() << " markup " << r.markup;

    struct Typed {
        const char* field;
        QVariant typed;
        std::optional<QString> stored;  // as text; "null"; nothing: refused
    };
    // Prices accept a comma or a point and are rounded to two decimals, so 2.345 becomes 2.35.
    // "-3" is converted, since the sign is a matter for CellRuleError. A markup must be a whole
    // number, so "1,5" is refused. A discount of 0 means none and becomes null, while -1 is a real
    // currency id and is kept.
    const QList<Typed> typed = {
        {"CENASPECJALNA", QStringLiteral("1 234,5"), QStringLiteral("1234.50")},
        {"CENASPECJALNA", QStringLiteral("2.345"), QStringLiteral("2.35")},
        {"CENASPECJALNA", QStringLiteral("-3"), QStringLiteral("-3.00")},
        {"CENASPECJALNA", QStringLiteral(" "), QStringLiteral("null")},
        {"CENASPECJALNA", QStringLiteral("12zł"), std::nullopt},
        {"NARZUT", QStringLiteral("15 %"), QStringLiteral("15")},
        {"NARZUT", QStringLiteral("1\u00A0250 %"), QStringLiteral("1250")},
        {"NARZUT", QStringLiteral("1,5"), std::nullopt},
        {"X_WALUTA", -1, QStringLiteral("-1")},
        {"X_WALUTA", QVariant(), QStringLiteral("null")},
        {"X_RABAT", 0, QStringLiteral("null")},
        {"B_NARZUT", true, QStringLiteral("true")},
    };
    for (const Typed& t : typed) {
        // Two kinds of empty must be told apart: no optional at all means the text was refused,
        // while an optional holding a null QVariant means the cell is to be cleared.
        const std::optional<QVariant> v = CellValue(QString::fromLatin1(t.field), t.typed);
        ASSERT_EQ(v.has_value(), t.stored.has_value()) << t.field << " " << t.typed.toString().toStdString();
        if (!v)
            continue;
        // Decimal is a type of its own that is printed through its toString, which keeps both
        // decimals. The null test comes first, so a cleared cell never reaches the conversions.
        const QString shown = v->isNull() ? QStringLiteral("null")
                              : v->metaType() == QMetaType::fromType<Decimal>() ? v->value<Decimal>().toString()
                                                                                 : v->toString();
        EXPECT_EQ(shown, *t.stored) << t.field << " " << t.typed.toString().toStdString();
    }
}

// MinimumAbove returns the highest minimum among the goods that lies strictly above the price, or
// nothing. One number is enough for the message, however many goods are selected.
TEST_F(CustomerPrices, TheHighestMinimumAboveThePriceIsShownWithTwoDecimals)
{
    const int a = goods(unique(QStringLiteral("MinA")), QStringLiteral("10.5"));
    const int b = goods(unique(QStringLiteral("MinB")), QStringLiteral("12"));
    const int none = goods(unique(QStringLiteral("MinBrak")));
    // At 11 the minimum of 10.5 is already met and only 12 remains. At 8 both minimums are above
    // the price and the higher one, 12, is still the answer.
    EXPECT_EQ(MinimumAbove(main(), {a, b, none}, Decimal(11)), std::optional<Decimal>(Decimal(12)));
    EXPECT_EQ(MinimumAbove(main(), {a, b}, Decimal(8))->toString(2), QStringLiteral("12.00"));
    EXPECT_FALSE(MinimumAbove(main(), {a, b}, Decimal(12)));  // at the minimum is not below it
    // Goods without a minimum never count as undercut, not even at a price of zero.
    EXPECT_FALSE(MinimumAbove(main(), {none}, Decimal(0)));
    // The message shows the amount with two decimals and a decimal comma, so 10.5 appears as
    // 10,50.
    EXPECT_EQ(BelowMinimumMessage(*Decimal::parse(u"10.5")),
              QStringLiteral("Wpisana cena specjalna dla klienta jest mniejsza\r\nod ceny minimalnej w cenniku głównym (10,50)."
                             "\r\nPrzy zapisie danych wymagana będzie akceptacja\r\nosoby z uprawnieniem modyfikacji "
                             "cennika głównego."));
}

// A gross price is measured by its net at the goods' VAT rate, a markup by
// the price it gives over the purchase price; a markup over an unknown
// purchase price cannot be measured.
TEST_F(CustomerPrices, GrossPricesAndMarkupsMeetTheGoodsMinimumAsANetPriceDoes)
{
    const int known = goods(unique(QStringLiteral("MinZakup")), QStringLiteral("10.00"));
    // These two values are what the conversions need: 12.29 / 1.23 gives about 9.99 net, and 8.00
    // plus 24 % gives 9.92, both below 10.00. The second item gets no purchase price, so its
    // markup has no base to be added to.
    exec(QStringLiteral("UPDATE TOWAR SET CENA_ZAKUPU = 8.00, X_VAT = :V WHERE ID = :ID"), {md().vat23(), known});
    const int unknown = goods(unique(QStringLiteral("MinBezZakupu")), QStringLiteral("10.00"));
    struct Case {
        int goods;
        TSpecialPriceBasis basis;
        const char* value;
        const char* minimum;  // nullptr: not below
    };
    const Case cases[] = {
        {known, TSpecialPriceBasis::Gross, "12.30", nullptr},  // 10.00 net
        {known, TSpecialPriceBasis::Gross, "12.29", "10.00"},  // 9.99 net
        {known, TSpecialPriceBasis::Markup, "25", nullptr},    // 8.00 + 25 % = 10.00
        {known, TSpecialPriceBasis::Markup, "24", "10.00"},    // 9.92
        {known, TSpecialPriceBasis::Net, "9.99", "10.00"},
        {known, TSpecialPriceBasis::Net, "10", nullptr},
        {unknown, TSpecialPriceBasis::Markup, "1", nullptr},
        {unknown, TSpecialPriceBasis::Gross, "1.23", "10.00"},
    };
    for (const Case& c : cases) {
        const std::optional<Decimal> m = MinimumAbove(main(), {c.goods}, c.basis, *Decimal::parse(QString::fromLatin1(c.value)));
        // Both sides are turned into text, with "none" for no minimum, so that one comparison
        // covers either outcome and a failure prints readable values.
        EXPECT_EQ(m ? m->toString(2) : QStringLiteral("none"), c.minimum ? QString::fromLatin1(c.minimum) : QStringLiteral("none"))
            << c.value << " basis " << int(c.basis);
    }
}

// SetSpecialTerms works on the given goods only and returns one entry per row, with a flag for
// each field that really changed. The audit texts are built from those flags, so an unchanged
// field leaves no entry.
TEST_F(CustomerPrices, TermsChangeTheRowsOfTheGoodsAndNameWhatChangedForTheAudit)
{
    const int firm = customer(unique(QStringLiteral("Warunki")));
    const int discount = md().discount(QStringLiteral("5"));
    const int a = goods(QStringLiteral("Alfa ") + unique(QStringLiteral("W")));
    const int b = goods(QStringLiteral("Beta ") + unique(QStringLiteral("W")));
    const int untouched = goods(unique(QStringLiteral("Bez")));
    special(firm, a, QStringLiteral("7.00"));
    special(firm, b);
    special(firm, untouched, QStringLiteral("1.00"));
    TSpecialTerms terms;
    terms.Price = QVariant::fromValue(Decimal(7));
    terms.Discount = discount;
    terms.Currency = -1;
    // The ids are passed in reverse order and with one repeated, yet two changes come back, sorted
    // by the name of the goods. Their order therefore does not depend on how the rows were
    // selected.
    const QList<TTermsChange> changes = SetSpecialTerms(tx(), firm, {b, a, a}, terms);
    ASSERT_EQ(changes.size(), 2);
    // In the order of names: Alfa had the price already, Beta had nothing.
    EXPECT_TRUE(changes[0].Goods.startsWith(QStringLiteral("Alfa")));
    EXPECT_FALSE(changes[0].Price);
    EXPECT_TRUE(changes[0].Discount);
    EXPECT_FALSE(changes[0].Markup);
    EXPECT_TRUE(changes[1].Price);
    EXPECT_EQ(TermsAuditTexts(QStringLiteral("Firma"), changes).value(0),
              DiscountAuditText(QStringLiteral("Firma"), changes[0].Goods, changes[0].Symbol));
    const QStringList texts = TermsAuditTexts(QStringLiteral("Firma"), changes);
    // Alfa gives one entry, for its discount, and Beta gives two, for price and discount. The
    // currency set on both rows adds no entry.
    EXPECT_EQ(texts.size(), 3);
    // The entries go in one statement, in their order, with the card's work.
    const int log = lastLog();
    LogUserActions(Right::ModifyCustomers, AuditGroup(), CurrentUserId, texts, tx());
    EXPECT_EQ(text(tx(), QStringLiteral("SELECT string_agg(OPIS, '|' ORDER BY ID) FROM KELLOG WHERE ID > :L AND X_PRAWA = 513 "
                                        "AND GRUPA = :G"), {log, AuditGroup()}),
              texts.join(QLatin1Char('|')));
    // With the audit switched off the same call must write nothing, so the count below stays at 3.
    // The flag is global and is put back at once for the tests that follow.
    AuditLogActive = false;
    LogUserActions(Right::ModifyCustomers, AuditGroup(), CurrentUserId, texts, tx());
    AuditLogActive = true;
    EXPECT_EQ(kel::test::value(tx(), QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE ID > :L"), {log}).toInt(), 3);
    // CONCAT writes NULL as an empty text and a boolean as t or f. The row that was not chosen
    // therefore reads 1.00:::f, with no discount and no currency.
    EXPECT_EQ(text(tx(), QStringLiteral("SELECT string_agg(CONCAT(X_TOWAR, ':', CENASPECJALNA, ':', X_RABAT, ':', X_WALUTA, ':', B_NARZUT), ',' "
                                        "ORDER BY X_TOWAR) FROM FIRMA_X_CENA WHERE X_FIRMA = :F"), {firm}),
              QStringLiteral("%1:7.00:%4:-1:f,%2:7.00:%4:-1:f,%3:1.00:::f").arg(a).arg(b).arg(untouched).arg(discount));
    // A markup clears the price.
    terms = TSpecialTerms{};
    // The terms start again from their defaults, so they carry no discount and no currency. The
    // earlier discount is thereby removed, which is why the change also reports Discount and not
    // only Price and Markup.
    terms.IsMarkup = true;
    terms.Markup = 20;
    const QList<TTermsChange> markup = SetSpecialTerms(tx(), firm, {a}, terms);
    ASSERT_EQ(markup.size(), 1);
    EXPECT_TRUE(markup[0].Price && markup[0].Markup && markup[0].Discount);
    EXPECT_TRUE(kel::test::value(tx(), QStringLiteral("SELECT CENASPECJALNA FROM FIRMA_X_CENA WHERE X_TOWAR = :T"), {a}).isNull());
    RollbackTransaction(tx());
}

// Copying deletes the target's rows and inserts those of the source. When both are the same
// customer it has to stop before the delete, or the rows would be lost with nothing left to copy.
TEST_F(CustomerPrices, CopyReplacesEveryRowAndACustomerCopiedOntoItselfKeepsItsRows)
{
    const int firm = customer(unique(QStringLiteral("Kopia")));
    const int source = customer(unique(QStringLiteral("Wzor")));
    const int own = goods(unique(QStringLiteral("Wlasny")));
    const int shared = goods(unique(QStringLiteral("Wspolny")));
    const int theirs = goods(unique(QStringLiteral("Ich")));
    special(firm, own, QStringLiteral("1.00"));
    special(firm, shared, QStringLiteral("2.00"));
    special(source, shared, QStringLiteral("5.00"));
    special(source, theirs, QStringLiteral("7.00"));
    exec(QStringLiteral("UPDATE FIRMA_X_CENA SET CENASPECJALNA_BRUTTO = 9 WHERE X_FIRMA = :F"), {source});

    EXPECT_EQ(CopySpecialPrices(tx(), firm, firm), 0);
    EXPECT_EQ(SpecialPriceCount(tx(), firm), 2);
    // The row for the customer's own item disappears, the shared one takes the source's price of
    // 5.00 instead of 2.00, and the third is new. The result counts the two copied rows.
    EXPECT_EQ(CopySpecialPrices(tx(), firm, source), 2);
    // Each expected entry ends in an empty gross price although the source rows hold 9, so the
    // copy takes over the net price but not the gross one.
    EXPECT_EQ(text(tx(), QStringLiteral("SELECT string_agg(CONCAT(X_TOWAR, ':', CENASPECJALNA, ':', CENASPECJALNA_BRUTTO), ',' "
                                        "ORDER BY X_TOWAR) FROM FIRMA_X_CENA WHERE X_FIRMA = :F"), {firm}),
              QStringLiteral("%1:5.00:,%2:7.00:").arg(shared).arg(theirs));
    RollbackTransaction(tx());
}

// In PostgreSQL a failed statement blocks its whole transaction until a rollback, at least to a
// savepoint. A refused cell must therefore be undone on its own, or the price written before it
// could no longer be committed.
TEST_F(CustomerPrices, ARefusedCellUndoesOnlyItselfAndTheCardsTransactionGoesOn)
{
    const int firm = customer(unique(QStringLiteral("Odmowa")));
    const int item = goods(unique(QStringLiteral("Odm")));
    const int row = special(firm, item);
    WriteSpecialPriceCell(tx(), row, QStringLiteral("CENASPECJALNA"), QVariant::fromValue(*Decimal::parse(u"3.10")));
    // Two kinds of refusal are tried: a currency id that is not expected to exist, and a field
    // that is not a writable column of the price row. Both must arrive as DbError.
    EXPECT_THROW(WriteSpecialPriceCell(tx(), row, QStringLiteral("X_WALUTA"), 987654), kel::db::DbError);
    EXPECT_THROW(WriteSpecialPriceCell(tx(), row, QStringLiteral("NAZWA"), QStringLiteral("x")), kel::db::DbError);
    // The commit succeeds and the first price is stored, which proves that neither refusal took
    // the earlier write with it.
    EXPECT_TRUE(CommitTransaction(tx()));
    EXPECT_EQ(storedPrices(firm), QStringList({QStringLiteral("%1:3.10").arg(item)}));
}

// ---- the tab

TEST_F(CustomerPrices, TheFirstShowUpdatesTheListOnlyForACustomerWithRows)
{
    // The two customers differ only in having a row. One without rows is taken not to use special
    // prices, so merely looking at its tab must not fill the list with the whole catalogue.
    const int bare = customer(unique(QStringLiteral("Pusty")));
    const int started = customer(unique(QStringLiteral("Zaczety")));
    const int item = goods(unique(QStringLiteral("Start")));
    special(started, item, QStringLiteral("4.00"));
    const int catalogue = count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID > 0"));
    {
        TEditKlientForm* f = openCard(bare);
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->tabCennik->ListOpened());  // closed until the tab is chosen
        TKlientCennikTab* t = showPrices(f);
        EXPECT_TRUE(t->ListOpened());
        EXPECT_TRUE(t->grdCennik->IsEmpty());
        // Counted on the card's own connection, where rows added but not yet saved would be
        // visible. An empty grid alone would not prove that none were written.
        EXPECT_EQ(SpecialPriceCount(*f->Connection(), bare), 0);
        f->btnCancel->click();
    }
    {
        TEditKlientForm* f = openCard(started);
        ASSERT_TRUE(f);
        TKlientCennikTab* t = showPrices(f);
        EXPECT_EQ(t->grdCennik->Model()->DataRowCount(), catalogue);
        EXPECT_EQ(cell(t, item, QStringLiteral("CENASPECJALNA")), QStringLiteral("4,00"));
        // Another workstation sees none of it until OK.
        EXPECT_EQ(SpecialPriceCount(other(), started), 1);
        // The group filter lists the goods of the chosen group only.
        const int g = insertId(main(), QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N)"), {unique(QStringLiteral("GrupaCen"))});
        exec(QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW) VALUES (:T, :G)"), {item, g});
        // The group was stored after the card had been opened. The tab's FormShow is run again so
        // that the combo box holds the new group when findData looks for it.
        f->tabCennik->FormShow();
        t->cbGrupa->setCurrentIndex(t->cbGrupa->findData(g));
        EXPECT_EQ(t->grdCennik->Model()->DataRowCount(), 1);
        EXPECT_EQ(t->grdCennik->Model()->Value(0, QStringLiteral("TID")).toInt(), item);
        // The first entry stands for no group and brings the full list back.
        t->cbGrupa->setCurrentIndex(0);
        EXPECT_EQ(t->grdCennik->Model()->DataRowCount(), catalogue);
        f->btnCancel->click();
    }
    EXPECT_EQ(SpecialPriceCount(other(), started), 1);
}

// The right comes from 108 or from being the customer's salesperson, and the second way is shut
// while sales go by the issuer. One answer, PricesEditable, has to agree with every control:
// panel, combo box, cell flags, menu and actions.
TEST_F(CustomerPrices, WhoMayChangeTheCustomersPrices)
{
    struct Case {
        const char* who;
        bool right108;
        bool salesperson;
        bool byIssuer;  // MIRT.WGWYSTAWIAJACYCH
        bool editable;
    };
    const QList<Case> cases = {
        {"price-list right", true, false, false, true},
        {"salesperson", false, true, false, true},
        {"salesperson while sales go by the issuer", false, true, true, false},
        {"neither", false, false, false, false},
    };
    const int item = goods(unique(QStringLiteral("Prawa")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        const int firm = customer(unique(QStringLiteral("Prawa")));
        special(firm, item, QStringLiteral("3.00"));
        // 513 opens the card and is needed in each case; only 108 varies with the table.
        QList<int> rights = {513};
        if (c.right108)
            rights << 108;
        actAs(rights, c.salesperson ? firm : 0);
        MirtValues.WGWYSTAWIAJACYCH = c.byIssuer;
        int dialogs = 0;
        // The stub counts how often the dialog is opened and ends it with Cancel, so the double
        // click changes no prices.
        TScopedWindow dialog(QStringLiteral("ShowEditMultiCenaForm"), TEditorFactory([&](const TEditorInputs& In) {
                                 ++dialogs;
                                 return ending(In.Owner, mrCancel);
                             }));
        TEditKlientForm* f = openCard(firm);
        ASSERT_TRUE(f);
        TKlientCennikTab* t = showPrices(f);
        EXPECT_EQ(t->PricesEditable(), c.editable);
        EXPECT_EQ(t->pnlZestawCen->isEnabled(), c.editable);
        EXPECT_EQ(t->cbRabat->isEnabled(), c.editable);
        EXPECT_EQ(t->grdCennik->contextMenuPolicy(), c.editable ? Qt::CustomContextMenu : Qt::NoContextMenu);
        const QModelIndex price = t->grdCennik->Model()->index(rowOf(t, item), columnOf(t, QStringLiteral("CENASPECJALNA")));
        EXPECT_EQ(bool(t->grdCennik->Model()->flags(price) & Qt::ItemIsEditable), c.editable);
        EXPECT_EQ(t->actUstawCene->isEnabled(), c.editable);
        EXPECT_EQ(t->actWybierzTowary->isEnabled(), c.editable);
        EXPECT_EQ(t->actUsunWybrane->isEnabled(), c.editable);
        // Copying another customer's list asks for right 108 itself. A salesperson who may edit
        // the cells still does not see the action, neither on the tab nor on the card.
        EXPECT_EQ(t->actKopiuj->isVisible(), c.right108);
        EXPECT_EQ(f->actKopiujCennik->isVisible(), c.right108);
        // A double click opens the special-price dialog only with the permission.
        emit t->grdCennik->doubleClicked(price);
        processEvents();
        EXPECT_EQ(dialogs, c.editable ? 1 : 0);
        f->btnCancel->click();
        processEvents();
        // All cases run inside one test, so the globals are put back here after each card is
        // closed; TearDown would come too late for the next case.
        CurrentUserId = -1;
        MirtValues.WGWYSTAWIAJACYCH = false;
    }
}

// The permission depends on the salespeople ticked on the open card, not only on those already
// stored, so the tab has to work it out again when the list on the card changes.
TEST_F(CustomerPrices, AssigningTheUserAsSalespersonOnTheCardGivesThePermissionAtOnce)
{
    const int firm = customer(unique(QStringLiteral("Przydzial")));
    const int user = actAs({513, 1002});
    TEditKlientForm* f = openCard(firm);
    ASSERT_TRUE(f);
    TKlientCennikTab* t = showPrices(f);
    EXPECT_FALSE(t->PricesEditable());
    // The row is found by the user id kept in the first column's UserRole data, since the position
    // depends on which users the database holds.
    for (int r = 0; r < f->grdProwadzacy->rowCount(); ++r)
        if (f->grdProwadzacy->item(r, 0)->data(Qt::UserRole).toInt() == user)
            f->ToggleSalesperson(r);
    processEvents(20);
    EXPECT_TRUE(t->PricesEditable());
    EXPECT_TRUE(t->cbRabat->isEnabled());
    f->btnCancel->click();
}

// A salesperson without the price-list right types a price below the
// goods minimum: told once, and OK then needs another user's acceptance.
TEST_F(CustomerPrices, APriceBelowTheMinimumByCellOrDialogNeedsAcceptanceAtOk)
{
    const int firm = customer(unique(QStringLiteral("Minimum")));
    const int cheap = goods(unique(QStringLiteral("Tani")), QStringLiteral("10.00"));
    const int other = goods(unique(QStringLiteral("Drugi")), QStringLiteral("20.00"));
    special(firm, cheap);
    special(firm, other);
    // The user has the card's right but not 108, and may edit only as salesperson. This is the
    // combination in which a price below the minimum is accepted into the cell but needs someone
    // else's approval.
    actAs({513}, firm);
    int asked = 0;
    bool accept = false;
    // The stub reads accept by reference, so the same registration can refuse the first OK and
    // allow the second. It also checks that the approval is asked for right 108 with the agreed
    // message.
    TScopedWindow acceptance(QStringLiteral("ShowAkceptacja"), TEditorFactory([&](const TEditorInputs& In) {
                                 ++asked;
                                 EXPECT_EQ(In.Values.value(QStringLiteral("Right")).toInt(), 108);
                                 EXPECT_EQ(In.Values.value(QStringLiteral("Message")).toString(), AcceptanceMessage());
                                 return ending(In.Owner, accept ? mrOk : mrCancel);
                             }));
    {
        TEditKlientForm* f = openCard(firm);
        ASSERT_TRUE(f);
        TKlientCennikTab* t = showPrices(f);
        ASSERT_TRUE(t->PricesEditable());
        const QModelIndex price = t->grdCennik->Model()->index(rowOf(t, cheap), columnOf(t, QStringLiteral("CENASPECJALNA")));
        // Writing through the model takes the same path as typing into the cell. The price of 8 is
        // below this item's minimum of 10, so the message names 10.
        t->grdCennik->Model()->setData(price, QStringLiteral("8,00"));
        processEvents();
        EXPECT_EQ(shownTexts(), QStringList({BelowMinimumMessage(Decimal(10))}));
        EXPECT_TRUE(t->AcceptancePending());
        EXPECT_EQ(cell(t, cheap, QStringLiteral("CENASPECJALNA")), QStringLiteral("8,00"));  // the value is kept
        // The recorder keeps everything shown so far. It is cleared so that the next check sees
        // only what the second cell causes.
        recorder().clear();
        // 5 is below this item's minimum of 20, but the user was already told on this card, so the
        // value goes in without a message and the approval stays pending.
        EXPECT_TRUE(t->WriteCell(rowOf(t, other), QStringLiteral("CENASPECJALNA"), QStringLiteral("5")));
        processEvents();
        EXPECT_TRUE(shownTexts().isEmpty()) << saidSoFar();  // once per card

        // A refused approval leaves the card open with its changes and nothing stored. The need
        // for it also remains, so the next OK asks again and asked reaches 2.
        f->btnOK->click();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(shownTexts(), QStringList({AcceptanceRefusedMessage()}));
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(storedPrices(firm).isEmpty());
        accept = true;
        f->btnOK->click();
        EXPECT_EQ(asked, 2);
        EXPECT_FALSE(f->isVisible()) << saidSoFar();
    }
    EXPECT_EQ(storedPrices(firm), QStringList({QStringLiteral("%1:8.00").arg(cheap), QStringLiteral("%1:5.00").arg(other)}));

    // The dialog's price goes through the same check.
    recorder().clear();
    asked = 0;
    accept = false;
    // The dialog returns a price of 9 for both selected goods, below the minimums of 10 and 20. A
    // single message follows and names the higher one.
    TScopedWindow dialog(QStringLiteral("ShowEditMultiCenaForm"), TEditorFactory([&](const TEditorInputs& In) {
                             return ending(In.Owner, mrOk, {{QStringLiteral("PRICE"), QVariant::fromValue(Decimal(9))}});
                         }));
    {
        TEditKlientForm* f = openCard(firm);
        ASSERT_TRUE(f);
        TKlientCennikTab* t = showPrices(f);
        EXPECT_FALSE(t->AcceptancePending());  // a new card starts without it
        select(t, {cheap, other});
        t->actUstawCene->trigger();
        processEvents();
        EXPECT_EQ(shownTexts(), QStringList({BelowMinimumMessage(Decimal(20))}));
        EXPECT_EQ(cell(t, cheap, QStringLiteral("CENASPECJALNA")), QStringLiteral("9,00"));
        EXPECT_EQ(cell(t, other, QStringLiteral("CENASPECJALNA")), QStringLiteral("9,00"));
        recorder().clear();
        f->btnOK->click();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(f->isVisible());
        f->btnCancel->click();
    }
    // The second card was cancelled after the refusal, so the prices saved by the first card are
    // still there and the 9.00 is not.
    EXPECT_EQ(storedPrices(firm), QStringList({QStringLiteral("%1:8.00").arg(cheap), QStringLiteral("%1:5.00").arg(other)}));

    // With the price-list right nothing is asked.
    CurrentUserId = -1;
    recorder().clear();
    {
        // The dialog stub is still registered and again sets 9, below the minimum of 10. For this
        // user it raises neither message nor approval, and asked keeps the 1 from the part before.
        TEditKlientForm* f = openCard(firm);
        ASSERT_TRUE(f);
        TKlientCennikTab* t = showPrices(f);
        select(t, {cheap});
        t->actUstawCene->trigger();
        processEvents();
        EXPECT_FALSE(t->AcceptancePending());
        f->btnOK->click();
        EXPECT_FALSE(f->isVisible()) << saidSoFar();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shownTexts().isEmpty()) << saidSoFar();
}

// A salesperson gives the price as gross, as a markup typed or switched on,
// or as a markup through the dialog: each below the minimum is told once
// and makes OK ask for the acceptance.
TEST_F(CustomerPrices, AGrossPriceOrAMarkupBelowTheMinimumNeedsAcceptanceToo)
{
    const int firm = customer(unique(QStringLiteral("MinimumBrutto")));
    const int item = goods(unique(QStringLiteral("Brutto")), QStringLiteral("10.00"));
    exec(QStringLiteral("UPDATE TOWAR SET CENA_ZAKUPU = 8.00, X_VAT = :V WHERE ID = :ID"), {md().vat23(), item});
    const int row = special(firm, item);
    actAs({513}, firm);
    // A markup of 20 % on the purchase price of 8.00 gives 9.60, which is below the minimum of
    // 10.00.
    TScopedWindow dialog(QStringLiteral("ShowEditMultiCenaForm"), TEditorFactory([&](const TEditorInputs& In) {
                             return ending(In.Owner, mrOk, {{QStringLiteral("IS_MARKUP"), true},
                                                            {QStringLiteral("MARKUP"), 20}});
                         }));
    // Each step gets a fresh card, because the message appears only once per card and a shared one
    // would hide it from the second step on.
    struct Step {
        const char* what;
        std::function<void(TKlientCennikTab*)> give;
    };
    // The prices that result are all below 10.00: 12.00 gross is about 9.76 net at 23 %, 10 %
    // typed gives 8.80, 5 % switched on gives 8.40, and the dialog gives 9.60.
    const Step steps[] = {
        {"gross", [&](TKlientCennikTab* t) { t->WriteCell(rowOf(t, item), QStringLiteral("CENASPECJALNA_BRUTTO"), QStringLiteral("12,00")); }},
        {"markup typed", [&](TKlientCennikTab* t) {
             // The row is switched to markup directly in the database, as the cell rule refuses a
             // typed markup while the row is priced by value. The list is then read again so that
             // the grid knows the new mode.
             exec(QStringLiteral("UPDATE FIRMA_X_CENA SET B_NARZUT = true WHERE ID = :ID"), {row});
             t->RefreshList();
             t->WriteCell(rowOf(t, item), QStringLiteral("NARZUT"), QStringLiteral("10"));
         }},
        {"markup switched on", [&](TKlientCennikTab* t) {
             // This update is stored outside the card, so Cancel does not undo it. Each step
             // therefore sets the mode it needs, instead of relying on what the one before left.
             exec(QStringLiteral("UPDATE FIRMA_X_CENA SET B_NARZUT = false, NARZUT = 5 WHERE ID = :ID"), {row});
             t->RefreshList();
             t->WriteCell(rowOf(t, item), QStringLiteral("B_NARZUT"), true);
         }},
        {"markup by the dialog", [&](TKlientCennikTab* t) {
             select(t, {item});
             t->actUstawCene->trigger();
         }},
    };
    for (const Step& s : steps) {
        recorder().clear();
        TEditKlientForm* f = openCard(firm);
        ASSERT_TRUE(f) << s.what;
        TKlientCennikTab* t = showPrices(f);
        ASSERT_TRUE(t->PricesEditable());
        s.give(t);
        processEvents();
        EXPECT_EQ(shownTexts(), QStringList({BelowMinimumMessage(Decimal(10))})) << s.what;
        EXPECT_TRUE(t->AcceptancePending()) << s.what;
        f->btnCancel->click();
        processEvents();
    }
    // At the minimum nothing is asked: 12.30 gross is 10.00 net.
    recorder().clear();
    TEditKlientForm* f = openCard(firm);
    ASSERT_TRUE(f);
    TKlientCennikTab* t = showPrices(f);
    // Clears the markup of 5 % that an earlier step stored, so that only the gross price can be
    // measured.
    exec(QStringLiteral("UPDATE FIRMA_X_CENA SET B_NARZUT = false, NARZUT = NULL WHERE ID = :ID"), {row});
    t->WriteCell(rowOf(t, item), QStringLiteral("CENASPECJALNA_BRUTTO"), QStringLiteral("12,30"));
    processEvents();
    EXPECT_TRUE(shownTexts().isEmpty()) << saidSoFar();
    EXPECT_FALSE(t->AcceptancePending());
    f->btnCancel->click();
}

// Two workstations add the same goods item to one customer's special price
// list at once: the unique key lets one row in, and the second is told in
// words, both while the first still holds its row and after it saved.
TEST_F(CustomerPrices, TheSameGoodsAddedOnTwoWorkstationsAtOnceGetsOneRowAndAClearMessage)
{
    const int firm = customer(unique(QStringLiteral("Dwa stanowiska")));
    const int item = goods(unique(QStringLiteral("Wspolny")));
    // Each call gives a connection with its own open transaction, so two of them stand for two
    // workstations whose cards are both unsaved.
    auto openTx = [] {
        auto c = kel::test::openCompany();
        kel::test::exec(*c, QStringLiteral("BEGIN"));
        return c;
    };
    // This row stays uncommitted until the COMMIT further down. Other sessions cannot see it, so
    // their own check for missing rows does not leave the item out and their insert runs into the
    // unique key.
    auto a = openTx();
    EXPECT_EQ(AddSpecialPriceGoods(*a, firm, {item}), 1);

    // B waits for A's row; past its limit it gives up.
    {
        auto b = openTx();
        // Milliseconds, and only for this transaction. The insert waits for the other transaction
        // to end; without a limit it would never return here, since this same thread would have to
        // do the commit.
        kel::test::exec(*b, QStringLiteral("SET LOCAL lock_timeout = 200"));
        try {
            AddSpecialPriceGoods(*b, firm, {item});
            ADD_FAILURE() << "the second row was let in";
        } catch (const kel::db::DbError& e) {
            EXPECT_EQ(e.message(), SpecialPriceBusyMessage());
        }
        // The failed transaction is closed before its connection goes away at the end of the
        // block.
        kel::test::exec(*b, QStringLiteral("ROLLBACK"));
    }

    // B waits, A saves meanwhile: B's row is refused by the key.
    std::promise<void> started;
    auto b = std::async(std::launch::async, [&]() -> QString {
        auto c = openTx();
        started.set_value();
        try {
            // The full update is used this time instead of the single add, so both ways of
            // inserting rows are shown to turn the conflict into words.
            SyncSpecialPrices(*c, firm);
            kel::test::exec(*c, QStringLiteral("COMMIT"));
            return QStringLiteral("saved");
        } catch (const kel::db::DbError& e) {
            kel::test::exec(*c, QStringLiteral("ROLLBACK"));
            return e.message();
        }
    });
    started.get_future().wait();
    // A timeout is the wanted outcome: after 300 ms the thread is still blocked by the uncommitted
    // row. Had it finished, the two inserts would not have met.
    EXPECT_EQ(b.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "B must wait for A's row";
    // The commit has to come before b.get(), which waits for a thread that is itself waiting for
    // this transaction. Once the row is saved, the key refuses the second one and the message
    // changes from busy to taken.
    kel::test::exec(*a, QStringLiteral("COMMIT"));
    EXPECT_EQ(b.get(), SpecialPriceTakenMessage());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_CENA WHERE X_FIRMA = :F AND X_TOWAR = :T"), {firm, item}), 1);
    // Once A's row is there, adding it again adds nothing and says nothing.
    EXPECT_EQ(AddSpecialPriceGoods(other(), firm, {item}), 0);
}

// A refused value must leave the stored one alone, explain itself and put the user back into the
// same cell, with the rejected text gone.
TEST_F(CustomerPrices, ARefusedCellIsToldAndOpensAgainEmpty)
{
    const int firm = customer(unique(QStringLiteral("Reguly")));
    const int item = goods(unique(QStringLiteral("Narzutowy")));
    special(firm, item, QStringLiteral("6.00"));
    // The row holds a price and is also set to markup, so typing a price breaks the rule while
    // there is an old value to compare with afterwards.
    exec(QStringLiteral("UPDATE FIRMA_X_CENA SET B_NARZUT = true, NARZUT = 10 WHERE X_FIRMA = :F"), {firm});
    TEditKlientForm* f = openCard(firm);
    ASSERT_TRUE(f);
    TKlientCennikTab* t = showPrices(f);
    t->grdCennik->show();
    const QModelIndex price = t->grdCennik->Model()->index(rowOf(t, item), columnOf(t, QStringLiteral("CENASPECJALNA")));
    EXPECT_FALSE(t->grdCennik->Model()->setData(price, QStringLiteral("7")));
    processEvents();
    EXPECT_EQ(shownTexts(), QStringList({QStringLiteral("Cena jest określana przez podanie wartości procentowej narzutu!")}));
    // The editor is looked up by its cell first; if that finds none, a line edit inside the grid's
    // viewport is taken instead.
    auto* editor = qobject_cast<QLineEdit*>(t->grdCennik->indexWidget(price));
    if (!editor)
        editor = t->grdCennik->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor) << "the cell is not in edit";
    EXPECT_TRUE(editor->text().isEmpty());
    EXPECT_EQ(cell(t, item, QStringLiteral("CENASPECJALNA")), QStringLiteral("6,00"));
    EXPECT_EQ(cell(t, item, QStringLiteral("NARZUT")), QStringLiteral("10 %"));
    f->btnCancel->click();
}

// Delete clears a row's currency or discount (nothing else, and only with
// the permission); the printout and the spreadsheet name the customer.
TEST_F(CustomerPrices, DeleteClearsALookupCellAndPrintAndExportNameTheCustomer)
{
    const QString name = unique(QStringLiteral("Wydruk"));
    const int firm = customer(name);
    const int discount = md().discount(QStringLiteral("4"));
    const int item = goods(unique(QStringLiteral("Kasowany")));
    special(firm, item, QStringLiteral("3.00"));
    exec(QStringLiteral("UPDATE FIRMA_X_CENA SET X_RABAT = :R, X_WALUTA = -1 WHERE X_FIRMA = :F"), {discount, firm});
    // The connection is a parameter so that the same row can be read as the card sees it and as
    // another session does. Empty parts stand for NULL, so "3.00::" has neither discount nor
    // currency.
    const auto stored = [&](kel::db::Connection& C) {
        return text(C, QStringLiteral("SELECT CONCAT(CENASPECJALNA, ':', X_RABAT, ':', X_WALUTA) FROM FIRMA_X_CENA "
                                      "WHERE X_FIRMA = :F AND X_TOWAR = :T"), {firm, item});
    };
    // The key goes to the grid as a real event, so its own key handling is tested. It acts on the
    // current cell, which is why that is set first.
    const auto pressDelete = [](TKlientCennikTab* T, int Row, int Column) {
        T->grdCennik->setCurrentIndex(T->grdCennik->Model()->index(Row, Column));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(T->grdCennik, &press);
        processEvents();
    };

    // Without the permission Delete changes nothing.
    actAs({513});
    {
        TEditKlientForm* f = openCard(firm);
        ASSERT_TRUE(f);
        TKlientCennikTab* t = showPrices(f);
        ASSERT_FALSE(t->PricesEditable());
        pressDelete(t, rowOf(t, item), columnOf(t, QStringLiteral("X_RABAT")));
        EXPECT_EQ(stored(*f->Connection()), QStringLiteral("3.00:%1:-1").arg(discount));
        f->btnCancel->click();
    }
    CurrentUserId = -1;

    TEditKlientForm* f = openCard(firm);
    ASSERT_TRUE(f);
    TKlientCennikTab* t = showPrices(f);
    ASSERT_TRUE(t->PricesEditable());
    // Delete on the price cell must do nothing: only the discount and the currency are cleared
    // this way, each without touching the other.
    pressDelete(t, rowOf(t, item), columnOf(t, QStringLiteral("CENASPECJALNA")));
    EXPECT_EQ(stored(*f->Connection()), QStringLiteral("3.00:%1:-1").arg(discount));
    pressDelete(t, rowOf(t, item), columnOf(t, QStringLiteral("X_RABAT")));
    EXPECT_EQ(stored(*f->Connection()), QStringLiteral("3.00::-1"));
    pressDelete(t, rowOf(t, item), columnOf(t, QStringLiteral("X_WALUTA")));
    EXPECT_EQ(stored(*f->Connection()), QStringLiteral("3.00::"));
    EXPECT_TRUE(cell(t, item, QStringLiteral("X_RABAT")).isEmpty());
    EXPECT_EQ(stored(other()), QStringLiteral("3.00:%1:-1").arg(discount));  // until OK

    QString previewed;
    // The hook takes the place of the preview window and keeps the title. It refers to a local
    // variable, so it is removed right after the printout.
    kel::report::SetReportPreviewHook([&](const kel::report::PreviewRequest& R) { previewed = R.title; });
    t->actDrukuj->trigger();
    kel::report::SetReportPreviewHook({});
    EXPECT_EQ(previewed, QStringLiteral("Cenik specjalny kontrahenta\r\n„%1”").arg(name));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const int log = lastLog();
    // Stands in for the file dialog: it fills in a path and returns true as if the user had
    // confirmed. The temporary folder deletes the file when the test ends.
    SetGridExportFileChooser([&](QString& File, QWidget*) {
        File = folder.filePath(QStringLiteral("cennik.xlsx"));
        return true;
    });
    t->actEksport->trigger();
    SetGridExportFileChooser(nullptr);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("cennik.xlsx"))));
    EXPECT_EQ(logsAfter(log), QStringList({QStringLiteral("Eksport kartoteki \"%1 - Cennik\"").arg(f->windowTitle())}));
    f->btnCancel->click();
    EXPECT_EQ(stored(other()), QStringLiteral("3.00:%1:-1").arg(discount));
}

// Everything the tab does waits for the card: OK keeps it with an audit
// entry per changed cell, Cancel leaves nothing.
TEST_F(CustomerPrices, OkKeepsThePriceSettingsWithTheirAuditAndCancelUndoesEveryCommand)
{
    const QString name = unique(QStringLiteral("Zapis"));
    const int firm = customer(name);
    const int source = customer(unique(QStringLiteral("Zrodlo")));
    const int discount = md().discount(QStringLiteral("3"));
    const int list = insertId(main(), QStringLiteral("INSERT INTO CENNIK (NAZWA) VALUES (:N)"), {unique(QStringLiteral("Lista"))});
    // The prefixes put the goods in a known order by name, and each one has its own part: one
    // keeps its row, one comes from the picker and one comes with the copied list.
    const int kept = goods(QStringLiteral("Aaa ") + unique(QStringLiteral("Z")));
    const int added = goods(QStringLiteral("Bbb ") + unique(QStringLiteral("Z")));
    const int copied = goods(QStringLiteral("Ccc ") + unique(QStringLiteral("Z")));
    special(firm, kept, QStringLiteral("2.00"));
    special(source, copied, QStringLiteral("6.00"));
    // Log position and prices are noted after the setup, so the checks below see only what the
    // cards cause.
    const int log = lastLog();
    const QStringList before = storedPrices(firm);

    TScopedWindow goodsPicker(QStringLiteral("ShowSelectTowarDoCennikaKontrahentaForm"),
                              TListWindowFactory([&](const TListWindowInputs& In) {
                                  EXPECT_EQ(In.Values.value(QStringLiteral("CustomerId")).toInt(), firm);
                                  // The picker hands its choice over as a TIntegerDynArray inside
                                  // a QVariant, so the stub wraps the id in that same type.
                                  return ending(In.Owner, mrOk, {{QStringLiteral("IDS"), QVariant::fromValue(TIntegerDynArray{added})}});
                              }));
    TScopedWindow customerPicker(QStringLiteral("ShowSelectKontrahentForm"), TListWindowFactory([&](const TListWindowInputs& In) {
                                     return ending(In.Owner, mrOk, {{QStringLiteral("ID"), source}});
                                 }));
    // Cancel: every command of the tab, then nothing is kept.
    {
        TEditKlientForm* f = openCard(firm);
        ASSERT_TRUE(f);
        TKlientCennikTab* t = showPrices(f);
        t->rgZestawCen->button(3)->setChecked(true);
        t->cbCennik->setCurrentIndex(t->cbCennik->findData(list));
        EXPECT_TRUE(t->WriteCell(rowOf(t, kept), QStringLiteral("CENASPECJALNA"), QStringLiteral("2,50")));
        processEvents();
        select(t, {kept});
        // The answer is queued before the action is triggered, because the question is asked and
        // answered inside trigger().
        recorder().answer(ModalResult::Yes);
        t->actUsunWybrane->trigger();
        EXPECT_LT(rowOf(t, kept), 0);
        // The first show filled the list with the rest of the catalogue, so removing one item
        // leaves the others. Only the next command empties it.
        EXPECT_FALSE(t->grdCennik->IsEmpty());
        recorder().answer(ModalResult::Yes);
        t->actUsunCennik->trigger();
        EXPECT_TRUE(t->grdCennik->IsEmpty());
        t->actWybierzTowary->trigger();
        EXPECT_EQ(t->grdCennik->Model()->DataRowCount(), 1);
        EXPECT_GE(rowOf(t, added), 0);
        recorder().answer(ModalResult::Yes);
        t->actKopiuj->trigger();
        // Still one row, but a different one: the copy replaced the item just added with the
        // source customer's, including its price of 6.00.
        EXPECT_EQ(t->grdCennik->Model()->DataRowCount(), 1);
        EXPECT_EQ(cell(t, copied, QStringLiteral("CENASPECJALNA")), QStringLiteral("6,00"));
        f->btnCancel->click();
    }
    EXPECT_EQ(storedPrices(firm), before);
    // The price list chosen on the tab lives in a table of its own and the price set in the
    // customer's row, so both are checked apart from the special prices. An unset price set also
    // reads as 0.
    EXPECT_EQ(kel::test::value(other(), QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_CENNIK WHERE X_FIRMA = :F"), {firm}).toInt(), 0);
    EXPECT_EQ(kel::test::value(other(), QStringLiteral("SELECT D_CENA FROM FIRMA WHERE ID = :F"), {firm}).toInt(), 0);
    // The audit entries belong to the card's transaction, so Cancel takes them back together with
    // the changes they describe.
    EXPECT_TRUE(logsAfter(log).isEmpty());

    // OK: the settings, the price list and the cells, each change audited.
    {
        TEditKlientForm* f = openCard(firm);
        ASSERT_TRUE(f);
        TKlientCennikTab* t = showPrices(f);
        t->rgZestawCen->button(3)->setChecked(true);
        t->cbRabat->setCurrentIndex(t->cbRabat->findData(discount));
        t->cbWaluta->setCurrentIndex(t->cbWaluta->findData(-1));
        t->chkOstatniaSprzedazy->setChecked(true);
        t->cbCennik->setCurrentIndex(t->cbCennik->findData(list));
        EXPECT_TRUE(t->WriteCell(rowOf(t, kept), QStringLiteral("CENASPECJALNA"), QStringLiteral("2,50")));
        processEvents();
        EXPECT_TRUE(t->WriteCell(rowOf(t, kept), QStringLiteral("X_RABAT"), discount));
        processEvents();
        EXPECT_TRUE(t->WriteCell(rowOf(t, kept), QStringLiteral("X_WALUTA"), -1));
        processEvents();
        EXPECT_EQ(cell(t, kept, QStringLiteral("X_WALUTA")), QStringLiteral("PLN"));
        // An unchanged value writes no entry.
        EXPECT_TRUE(t->WriteCell(rowOf(t, kept), QStringLiteral("CENASPECJALNA"), QStringLiteral("2.5")));
        processEvents();
        grabToPng(f, QStringLiteral("customer_card_prices"));
        f->btnOK->click();
        EXPECT_FALSE(f->isVisible()) << saidSoFar();
    }
    const QString goodsName = text(main(), QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {kept});
    const QString goodsSymbol = text(main(), QStringLiteral("SELECT SYMBOL FROM TOWAR WHERE ID = :T"), {kept});
    const QStringList logged = logsAfter(log);
    EXPECT_TRUE(logged.contains(SpecialPriceAuditText(name, goodsName, goodsSymbol))) << logged.join(u'\n').toStdString();
    EXPECT_TRUE(logged.contains(DiscountAuditText(name, goodsName, goodsSymbol)));
    EXPECT_TRUE(logged.contains(QStringLiteral("Modyfikacja kontrahenta \"%1\" - zmiana zestawu cen").arg(name)));
    EXPECT_TRUE(logged.contains(QStringLiteral("Modyfikacja kontrahenta \"%1\" - zmiana domyślnego rabatu").arg(name)));
    EXPECT_EQ(logged.count(SpecialPriceAuditText(name, goodsName, goodsSymbol)), 1);
    // The parts are the price set 3, the discount, the currency -1 and the flag for the last sale
    // price, all written to the customer's own row by OK.
    EXPECT_EQ(kel::test::text(other(), QStringLiteral("SELECT CONCAT(D_CENA, ':', X_RABAT, ':', X_WALUTA, ':', B_OSTATNIA_CENA_SPRZEDAZY) "
                                                      "FROM FIRMA WHERE ID = :F"), {firm}),
              QStringLiteral("3:%1:-1:t").arg(discount));
    EXPECT_EQ(kel::test::value(other(), QStringLiteral("SELECT X_CENNIK FROM FIRMA_X_CENNIK WHERE X_FIRMA = :F"), {firm}).toInt(), list);
    EXPECT_EQ(kel::test::text(other(), QStringLiteral("SELECT CONCAT(CENASPECJALNA, ':', X_RABAT, ':', X_WALUTA) FROM FIRMA_X_CENA "
                                                      "WHERE X_FIRMA = :F AND X_TOWAR = :T"), {firm, kept}),
              QStringLiteral("2.50:%1:-1").arg(discount));

    // The card shows what was kept; a cleared price-list choice keeps the stored one.
    {
        TEditKlientForm* f = openCard(firm);
        ASSERT_TRUE(f);
        TKlientCennikTab* t = showPrices(f);
        EXPECT_EQ(t->rgZestawCen->checkedId(), 3);
        EXPECT_EQ(t->cbRabat->currentData().toInt(), discount);
        EXPECT_EQ(t->cbCennik->currentData().toInt(), list);
        // The two empty choices are treated differently on OK: an empty price list leaves the
        // stored link as it is, while an empty currency is written as NULL. The two checks at the
        // end hold this difference.
        t->cbCennik->setCurrentIndex(0);
        t->cbWaluta->setCurrentIndex(0);  // the empty row clears the currency
        f->btnOK->click();
        EXPECT_FALSE(f->isVisible()) << saidSoFar();
    }
    EXPECT_EQ(kel::test::value(other(), QStringLiteral("SELECT X_CENNIK FROM FIRMA_X_CENNIK WHERE X_FIRMA = :F"), {firm}).toInt(), list);
    EXPECT_TRUE(kel::test::value(other(), QStringLiteral("SELECT X_WALUTA FROM FIRMA WHERE ID = :F"), {firm}).isNull());
}

} // namespace

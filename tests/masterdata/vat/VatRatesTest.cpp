// The VAT-rate dictionary and the dialogs of special and net prices over a
// company database.
#include "masterdata/common/MarkupEdit.h"
#include "masterdata/common/AmountEdit.h"
#include "masterdata/common/NullableDateEdit.h"
#include "masterdata/vat/EditCenaNetto.h"
#include "masterdata/vat/EditMultiCena.h"
#include "masterdata/vat/EditVAT.h"
#include "masterdata/vat/ListVAT.h"
#include "masterdata/vat/VatRates.h"
#include "masterdata/vat/VatWindows.h"
#include "tests/masterdata/MasterWindowTest.h"
#include "ui/launchers/FormLauncher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using kel::test::recorder;
using kel::test::selectRow;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Shared by the rate and price tests. Rates are inserted through the main connection, and the
// tests that add them mostly delete them again at their end, since leftovers would show up in
// later lists.
class VatRates : public kel::test::MasterWindowTest {
protected:
    // Registration is handed over as a callback, leaving it to the base fixture to decide when the
    // windows are registered.
    VatRates()
        : MasterWindowTest([] { RegisterVatWindows(); })
    {
    }

    // Inserts a rate directly, without the editor and its checks, and returns its id. An empty
    // date is bound as NULL, which leaves that side of the period open; an empty string could not
    // be cast to a timestamp.
    int rate(const QString& name, int percent, const QString& start = {}, const QString& end = {})
    {
        return kel::test::insertId(main(),
                                   QStringLiteral("INSERT INTO VAT (NAZWA, VAT, START_DATE, END_DATE) VALUES "
                                                  "(:N, :V, CAST(:S AS timestamp), CAST(:E AS timestamp))"),
                                   {name, percent, start.isEmpty() ? QVariant() : QVariant(start),
                                    end.isEmpty() ? QVariant() : QVariant(end)});
    }
    // Leaves the decision to the database function GET_VAT and only looks for the id in its
    // result. Comparing with exactly 1 means that a rate returned twice would also count as wrong.
    bool validOn(int id, const QString& day)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM GET_VAT(CAST(:D AS timestamp), false) WHERE ID = :ID"),
                     {day, id})
            == 1;
    }
    // Drives the rate editor of the list once it runs.
    static void onEditor(std::function<void(TEditVATForm&)> Action)
    {
        // The action is copied into the callback because the editor opens only after onEditor has
        // returned. ASSERT_TRUE leaves just the callback, so the action is never run on a null
        // editor.
        whenModal([Action] {
            auto* d = qobject_cast<TEditVATForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            Action(*d);
        });
    }
};

// ---------------------------------------------------------------- validity on a day

struct ValidityCase {
    // Dates are ISO text. An empty start or end means an open side, because rate() turns it into
    // NULL.
    const char* start;
    const char* end;
    // Must be a real date in each case, since validOn casts it without a check for empty text.
    const char* day;
    bool listed;
};

// Adds the parameter through WithParamInterface because VatRates already brings in the test base
// class; TestWithParam would bring in a second one.
class VatValidity : public VatRates, public ::testing::WithParamInterface<ValidityCase> {};

TEST_P(VatValidity, BothEndsOfThePeriodAreValidDays)
{
    const ValidityCase& c = GetParam();
    const int id = rate(QStringLiteral("8% próba"), 8, QString::fromLatin1(c.start), QString::fromLatin1(c.end));
    // An EXPECT and not an ASSERT, so that the delete below runs even when the case fails and the
    // next case starts without this rate.
    EXPECT_EQ(validOn(id, QString::fromLatin1(c.day)), c.listed) << c.start << ".." << c.end << " on " << c.day;
    exec(QStringLiteral("DELETE FROM VAT WHERE ID = %1").arg(id));
}

// The cases stand on both sides of each limit. A rate starting on 2011-01-01 is listed that day
// but not on 2010-12-31; one ending on 2010-12-31 is listed that day but not on 2011-01-01. With
// both sides open, any day qualifies, here one in 1999.
INSTANTIATE_TEST_SUITE_P(Days, VatValidity,
                         ::testing::Values(ValidityCase{"2011-01-01", "", "2011-01-01", true},
                                           ValidityCase{"2011-01-01", "", "2010-12-31", false},
                                           ValidityCase{"2011-01-01", "", "2030-06-30", true},
                                           ValidityCase{"", "2010-12-31", "2010-12-31", true},
                                           ValidityCase{"", "2010-12-31", "2011-01-01", false},
                                           ValidityCase{"2010-01-01", "2010-12-31", "2010-06-15", true},
                                           ValidityCase{"", "", "1999-01-01", true}));

// Needs no database, hence a plain TEST. The rule is stricter than the lookup above: with d as the
// start, an end on 1 January or 31 December is refused and 2 January is the first accepted. If
// either side is missing there is nothing to compare and the period passes.
TEST(VatPeriod, TheEndMustBeALaterDay)
{
    using kel::vat::PeriodValid;
    const QDate d(2011, 1, 1);
    EXPECT_FALSE(PeriodValid(d, d));
    EXPECT_FALSE(PeriodValid(d, d.addDays(-1)));
    EXPECT_TRUE(PeriodValid(d, d.addDays(1)));
    EXPECT_TRUE(PeriodValid(d, std::nullopt));
    EXPECT_TRUE(PeriodValid(std::nullopt, d));
    EXPECT_TRUE(PeriodValid(std::nullopt, std::nullopt));
}

TEST_F(VatRates, TheListOpensWithEveryRateAndTogglesToTodays)
{
    // One period ended in 2010 and the other started in 2011 without an end, so today's date
    // separates them whenever the test runs.
    const int expired = rate(QStringLiteral("7% stara"), 7, QStringLiteral("2001-01-01"), QStringLiteral("2010-12-31"));
    const int current = rate(QStringLiteral("23% bieżąca"), 23, QStringLiteral("2011-01-01"));
    TListVATForm list;
    showActive(&list);
    EXPECT_FALSE(list.actTylkoAktualne->isChecked());
    EXPECT_TRUE(selectRow(list, expired)) << "expired rates are listed at first";
    EXPECT_TRUE(selectRow(list, current));
    // The selection helper doubles as a check of presence: it fails for a row that the narrowed
    // list no longer holds.
    list.actTylkoAktualne->setChecked(true);
    EXPECT_FALSE(selectRow(list, expired));
    EXPECT_TRUE(selectRow(list, current));
    list.actTylkoAktualne->setChecked(false);
    EXPECT_TRUE(selectRow(list, expired));
    const QStringList rates = column(list, QStringLiteral("vat"));
    QStringList sorted = rates;
    // Sorted as numbers because the column comes back as text, where "23" would be placed before
    // "7".
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toDouble() < b.toDouble(); });
    EXPECT_EQ(rates, sorted) << "ordered by rate";
    // The cell below is taken from the current row, so the list must stand on the 23% rate again
    // after the earlier selections.
    ASSERT_TRUE(selectRow(list, current));
    auto* look = list.Look();
    const QModelIndex cell = list.QList->index(list.GridListaViewTable->currentIndex().row(),
                                               list.QList->fieldIndex(QStringLiteral("vat")));
    // Asks the grid's look for the text it displays, which carries a percent sign that the numeric
    // column does not have.
    EXPECT_EQ(look->CellText(cell), QStringLiteral("23 %"));
    kel::test::grabToPng(&list, QStringLiteral("ListVAT"));
    exec(QStringLiteral("DELETE FROM VAT WHERE ID IN (%1, %2)").arg(expired).arg(current));
}

// ---------------------------------------------------------------- the editor

TEST_F(VatRates, ASameDayPeriodIsRefusedAndAnOpenEndAccepted)
{
    TListVATForm list;
    showActive(&list);
    // One callback makes both attempts, because a refused OK leaves the editor open inside the
    // same AddRecord call.
    onEditor([](TEditVATForm& d) {
        EXPECT_EQ(d.edtVAT->value(), 0) << "a new rate starts at 0";
        d.edtNazwa->setText(QStringLiteral("5% od 2011"));
        d.edtVAT->setValue(5);
        d.edtStartDate->SetDate(QDate(2011, 1, 1));
        d.edtEndDate->SetDate(QDate(2011, 1, 1));
        d.btnOK->click();
        EXPECT_EQ(recorder().last().text(), TEditVATForm::PeriodMessage());
        EXPECT_TRUE(d.isVisible());
        // After the refusal the focus goes to the start date, although either date could be
        // changed to mend the period.
        EXPECT_EQ(d.focusWidget(), d.edtStartDate);
        // Clearing the end makes the period open, which PeriodValid accepts, so the second click
        // saves and closes the editor.
        d.edtEndDate->SetDate(std::nullopt);
        d.btnOK->click();
    });
    list.AddRecord();
    const int id = list.CurrentId();
    ASSERT_GT(id, 0);
    // Four columns are joined into one text for a single comparison. COALESCE is needed because
    // joining with a NULL end date would make the whole text NULL. The entered 5 comes back as
    // 5.00.
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT NAZWA || '|' || VAT || '|' || START_DATE::date || '|' || "
                                                     "COALESCE(END_DATE::text, '-') FROM VAT WHERE ID = :ID"),
                              {id}),
              QStringLiteral("5% od 2011|5.00|2011-01-01|-"));
    exec(QStringLiteral("DELETE FROM VAT WHERE ID = %1").arg(id));
}

TEST_F(VatRates, AnEmptyNameKeepsTheEditor)
{
    TListVATForm list;
    showActive(&list);
    // The number of rates is taken first, so the check after Cancel does not depend on which rates
    // the database already holds.
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM VAT"));
    onEditor([](TEditVATForm& d) {
        d.btnOK->click();
        EXPECT_EQ(recorder().last().text(), TEditVATForm::EmptyNameMessage());
        EXPECT_EQ(d.focusWidget(), d.edtNazwa);
        // The editor has to be closed here, otherwise AddRecord below would not return.
        d.btnCancel->click();
    });
    list.AddRecord();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VAT")), before);
}

TEST_F(VatRates, ARateUsedByOneGoodsItemKeepsNameAndRateButTakesAnEndDate)
{
    const int id = rate(QStringLiteral("8% używana"), 8, QStringLiteral("2011-01-01"));
    // One goods item refers to the rate, which is what makes it used: the list reports 1 in _cnt.
    md().goods({.symbol = QStringLiteral("VAT8"), .vat = id});
    TListVATForm list;
    showActive(&list);
    ASSERT_TRUE(selectRow(list, id));
    EXPECT_EQ(list.CurrentValue(QStringLiteral("_cnt")).toInt(), 1);
    list.UpdateActions();
    EXPECT_FALSE(list.actUsun->isEnabled());
    // Bypasses the disabled action to reach the check inside the method. The outcome is a single
    // information box and no question about deleting.
    list.DeleteRecord();
    ASSERT_EQ(recorder().count(DialogKind::Info), 1u);
    EXPECT_EQ(recorder().last().text(), kel::vat::UsedMessage(QStringLiteral("8% używana")));

    // A used rate can still be ended. Name and percentage are locked, so documents built on them
    // keep their meaning, while the end date stays open to change.
    onEditor([](TEditVATForm& d) {
        EXPECT_FALSE(d.edtNazwa->isEnabled());
        EXPECT_FALSE(d.edtVAT->isEnabled());
        EXPECT_TRUE(d.edtEndDate->isEnabled());
        d.edtEndDate->SetDate(QDate(2017, 12, 31));
        d.btnOK->click();
    });
    list.EditRecord();
    // Reads back all three values to show that the new end date was stored and that saving with
    // locked fields left the name and the 8.00 untouched.
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT NAZWA || '|' || VAT || '|' || END_DATE::date FROM VAT "
                                                     "WHERE ID = :ID"),
                              {id}),
              QStringLiteral("8% używana|8.00|2017-12-31"));
}

TEST_F(VatRates, APredefinedRateIsLockedAndNeverDeleted)
{
    // A precondition of the test: if something used this rate, the refusal below could come from
    // that use and not from the rate being predefined.
    ASSERT_EQ(count(QStringLiteral("SELECT ILEVATWYKORZYSTANO(-4)")), 0) << "3% is used by nothing";
    TListVATForm list;
    showActive(&list);
    ASSERT_TRUE(selectRow(list, -4));
    list.UpdateActions();
    EXPECT_FALSE(list.actUsun->isEnabled());
    list.DeleteRecord();
    EXPECT_EQ(recorder().last().text(), kel::vat::PredefinedMessage(QStringLiteral("3%")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VAT WHERE ID = -4")), 1);
    onEditor([](TEditVATForm& d) {
        EXPECT_FALSE(d.edtNazwa->isEnabled());
        EXPECT_FALSE(d.lblNazwa->isEnabled());
        EXPECT_FALSE(d.edtVAT->isEnabled());
        // The symbol is the field that remains open on a predefined rate. Cancel then leaves the
        // row unchanged for the other tests.
        EXPECT_TRUE(d.edtSymbol->isEnabled());
        d.btnCancel->click();
    });
    list.EditRecord();
}

TEST_F(VatRates, AnUnusedRateIsDeletedAfterTheQuestion)
{
    const int id = rate(QStringLiteral("11% pomyłka"), 11);
    TListVATForm list;
    showActive(&list);
    ASSERT_TRUE(selectRow(list, id));
    list.UpdateActions();
    EXPECT_TRUE(list.actUsun->isEnabled());
    // Queued before the trigger, as the question is asked while the action runs.
    recorder().answer(ModalResult::Yes);
    // Goes through the action, unlike the refusal tests. A disabled QAction ignores trigger(), so
    // this also depends on the rate being recognised as unused.
    list.actUsun->trigger();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy usunąć wybraną stawkę VAT?"));
    EXPECT_TRUE(recorder().last().request.focusYes);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VAT WHERE ID = :ID"), {id}), 0);
}

TEST_F(VatRates, ARefusedInsertShowsTheServersTextAndKeepsTheValues)
{
    // Makes the server reject a value that the editor itself lets through. PostgreSQL checks
    // existing rows when the constraint is added, so this statement would fail if a rate above 50
    // were already stored.
    exec(QStringLiteral("ALTER TABLE VAT ADD CONSTRAINT T_VAT_DO_50 CHECK (VAT <= 50)"));
    TListVATForm list;
    showActive(&list);
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM VAT"));
    bool kept = false;
    // First 60 breaks the constraint and the editor must stay open with its values; then 50, the
    // highest value allowed, is saved from the same window.
    onEditor([&](TEditVATForm& d) {
        d.edtNazwa->setText(QStringLiteral("60%"));
        d.edtVAT->setValue(60);
        d.btnOK->click();
        ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
        // PostgreSQL folds unquoted names to lower case, so the constraint created in capitals
        // appears in small letters in its message.
        EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("t_vat_do_50"))) << recorder().last().text().toStdString();
        kept = d.isVisible() && d.edtNazwa->text() == QStringLiteral("60%") && d.edtVAT->value() == 60;
        d.edtVAT->setValue(50);
        d.edtNazwa->setText(QStringLiteral("50%"));
        d.btnOK->click();
    });
    list.AddRecord();
    // Removed as soon as the editor has closed, because the table is shared and the constraint
    // would go on rejecting higher rates.
    exec(QStringLiteral("ALTER TABLE VAT DROP CONSTRAINT T_VAT_DO_50"));
    EXPECT_TRUE(kept);
    // Exactly one more row: the refused attempt left nothing behind and the second one was stored.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VAT")), before + 1);
    EXPECT_EQ(list.CurrentValue(QStringLiteral("NAZWA")).toString(), QStringLiteral("50%"));
    exec(QStringLiteral("DELETE FROM VAT WHERE NAZWA = '50%'"));
}

// ---------------------------------------------------------------- special and net prices

TEST_F(VatRates, ASpecialPriceOfZeroIsNoPriceAndAMarkupIsItsLeadingDigits)
{
    const int discount = md().discount(QStringLiteral("5"));
    TEditMultiCenaForm d;
    showActive(&d);
    EXPECT_EQ(d.cbRabat->currentIndex(), -1) << "no discount until one is chosen";
    d.edtCena->setText(QStringLiteral("0"));
    // Values() reports choices that were not made as null entries, so a typed 0 and a missing
    // discount look alike to the caller.
    QVariantMap v = d.Values();
    EXPECT_TRUE(v.value(QStringLiteral("PRICE")).isNull());
    EXPECT_TRUE(v.value(QStringLiteral("DISCOUNT_ID")).isNull());
    EXPECT_TRUE(v.value(QStringLiteral("MARKUP")).isNull());
    EXPECT_FALSE(v.value(QStringLiteral("IS_MARKUP")).toBool());

    d.edtCena->setText(QStringLiteral("12,50"));
    // The combo is set by the discount's id through findData, as its position depends on what else
    // the table holds.
    d.cbRabat->setCurrentIndex(d.cbRabat->findData(discount));
    v = d.Values();
    EXPECT_EQ(v.value(QStringLiteral("PRICE")).value<kel::Decimal>().toString(), QStringLiteral("12.50"));
    EXPECT_EQ(v.value(QStringLiteral("DISCOUNT_ID")).toInt(), discount);

    // The tick switches the dialog between two exclusive ways of pricing: the price field is
    // disabled and the markup field takes over.
    d.chkNarzut->setChecked(true);
    EXPECT_FALSE(d.edtCena->isEnabled());
    EXPECT_TRUE(d.edtNarzut->isEnabled());
    d.edtNarzut->setText(QStringLiteral("15 %"));
    v = d.Values();
    EXPECT_EQ(v.value(QStringLiteral("MARKUP")).toInt(), 15);
    EXPECT_TRUE(v.value(QStringLiteral("IS_MARKUP")).toBool());
    // A price of 12,50 was entered earlier in the same dialog, and it must not come through once
    // the markup is ticked.
    EXPECT_TRUE(v.value(QStringLiteral("PRICE")).isNull()) << "a markup gives no price";
}

TEST_F(VatRates, TheNetPriceDialogWithBothBoxesClearGivesNothing)
{
    TEditCenaNettoForm d;
    showActive(&d);
    // Both start non-zero, so the zeros checked below can only have been written by Result.
    kel::Decimal net = 5;
    int vat = 7;
    EXPECT_FALSE(d.Result(net, vat));
    EXPECT_TRUE(net.isZero());
    EXPECT_EQ(vat, 0);
    EXPECT_FALSE(d.edtCena->isEnabled());
    EXPECT_FALSE(d.cbVAT->isEnabled());
    ASSERT_GE(d.cbVAT->currentIndex(), 0) << "the rate list starts on its first row";

    d.chkCena->setChecked(true);
    // The comma is the decimal sign and the space groups thousands, so the text is read as
    // 1234.50.
    d.edtCena->setText(QStringLiteral("1 234,5"));
    EXPECT_TRUE(d.Result(net, vat));
    EXPECT_EQ(net.toString(), QStringLiteral("1234.50"));
    // A rate is already selected in the combo, but without its tick it is not handed back.
    EXPECT_EQ(vat, 0);
    d.chkVAT->setChecked(true);
    EXPECT_TRUE(d.Result(net, vat));
    EXPECT_EQ(vat, d.cbVAT->currentData().toInt());
    // Compared with 0 and not tested for being positive, because vat holds the combo's data and
    // predefined rates have negative ids such as -4.
    EXPECT_NE(vat, 0);
}

TEST_F(VatRates, TheValueLaunchersHandBackWhatTheDialogsGive)
{
    // Neither box ticked: confirmed, but nothing to apply.
    whenModal([] {
        auto* d = qobject_cast<TEditCenaNettoForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->btnOK->click();
    });
    // The starting values must be overwritten even when the launcher returns false, which is why
    // they are not zero.
    kel::Decimal net = 9;
    int vat = 9;
    EXPECT_FALSE(ShowEditCenaNettoForm(nullptr, net, vat));
    EXPECT_TRUE(net.isZero());
    EXPECT_EQ(vat, 0);

    whenModal([] {
        auto* d = qobject_cast<TEditCenaNettoForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->chkCena->setChecked(true);
        d->edtCena->setText(QStringLiteral("19,99"));
        d->btnOK->click();
    });
    EXPECT_TRUE(ShowEditCenaNettoForm(nullptr, net, vat));
    EXPECT_EQ(net.toString(), QStringLiteral("19.99"));
    EXPECT_EQ(vat, 0);

    // A usable price is typed before Cancel, so a result of zero shows that neither that 5 nor the
    // 19.99 of the previous call gets through.
    whenModal([] {
        auto* d = qobject_cast<TEditCenaNettoForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->chkCena->setChecked(true);
        d->edtCena->setText(QStringLiteral("5"));
        d->btnCancel->click();
    });
    EXPECT_FALSE(ShowEditCenaNettoForm(nullptr, net, vat));
    EXPECT_TRUE(net.isZero()) << "cleared even on Cancel";

    whenModal([] {
        auto* d = qobject_cast<TEditMultiCenaForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->edtCena->setText(QStringLiteral("0"));
        d->btnOK->click();
    });
    // All outputs start filled, so the nulls below show that the launcher wrote them.
    QVariant discount = 1, currency = 1, markup = 1, price = 1;
    bool isMarkup = true;
    // Returns true on OK although nothing was entered, whereas the net price launcher returns
    // false in the same situation. Callers cannot treat the two results alike.
    EXPECT_TRUE(ShowEditMultiCenaForm(nullptr, discount, isMarkup, currency, markup, price));
    EXPECT_TRUE(price.isNull()) << "a special price of 0 is no price";
    EXPECT_TRUE(markup.isNull());
    EXPECT_TRUE(discount.isNull());
    EXPECT_FALSE(isMarkup);

    whenModal([] {
        auto* d = qobject_cast<TEditMultiCenaForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->chkNarzut->setChecked(true);
        d->edtNarzut->setText(QStringLiteral("15 %"));
        d->cbWaluta->setCurrentIndex(d->cbWaluta->findData(-1));
        d->btnOK->click();
    });
    // Reuses the variables of the previous call, where isMarkup had become false and markup null,
    // so both values now come from this dialog.
    EXPECT_TRUE(ShowEditMultiCenaForm(nullptr, discount, isMarkup, currency, markup, price));
    EXPECT_TRUE(isMarkup);
    EXPECT_EQ(markup.toInt(), 15);
    EXPECT_EQ(currency.toInt(), -1);
    EXPECT_TRUE(price.isNull());
}

} // namespace

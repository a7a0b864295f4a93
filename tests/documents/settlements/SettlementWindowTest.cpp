// The group settlement windows offscreen: what they show, the buttons as
// the ticks change, the settling actions through the recording document
// opener, the distribution dialog, and the launchers.
#include "documents/settlements/SelectRozliczeniaForm.h"
#include "documents/settlements/SettlementWindows.h"

#include "tests/documents/settlements/SettlementFixture.h"
#include "tests/support/Offscreen.h"
#include "ui/DecimalEdit.h"
#include "ui/GridLook.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <memory>

using namespace kel::test;
using kel::Decimal;
using kel::ui::DialogKind;

namespace {

// A dialog that ends itself with its result as soon as it is shown.
class TClosingForm : public TBaseModalForm {
public:
    // Result_ is the code the dialog will end with, such as mrOk, so a caller waiting for the
    // dialog goes on without a click.
    TClosingForm(QWidget* Owner, int Result_) : TBaseModalForm(Owner), Result(Result_) {}
    int Result;

protected:
    void FormShow() override
    {
        TBaseModalForm::FormShow();
        // The zero timer puts done() off until control is back in the event loop, so the dialog is
        // not ended while it is still being shown.
        QTimer::singleShot(0, this, [this] { done(Result); });
    }
};

// The tests drive real windows: openForm() loads and shows one, tick() and cell() work through the
// grid, and the buttons are clicked as a user would. What reached the database is then read back
// through the fixture, and what the window concluded through Model() and LastOutcome().
class SettlementWindow : public SettlementTest {
protected:
    void SetUp() override
    {
        SettlementTest::SetUp();
        RegisterSettlementWindows();
    }

    // The customer has to be set before OpenQuery(), which reads that customer's items. The window
    // is shown without a modal loop, so the test keeps control, and processEvents() lets the
    // showing finish before anything is checked. The function returns a value, which rules out
    // ASSERT, so a failed query is noted with EXPECT.
    template <class Form>
    std::unique_ptr<Form> openForm(const QList<int>& ticked, const QString& name = {})
    {
        auto form = std::make_unique<Form>(nullptr);
        form->SetCustomer(customer);
        if (!name.isEmpty())
            form->SetCustomerName(name);
        EXPECT_TRUE(form->OpenQuery());
        form->SetPreselectedIds(ticked);
        form->show();
        processEvents();
        return form;
    }
    // Sets the check state through the grid's model, as a click in the grid does. The window may
    // take the tick back at once, so whether it held is to be read from Model().
    static void tick(TSelectRozliczeniaForm& form, int row, bool on)
    {
        QAbstractItemModel* m = form.Grid->model();
        m->setData(m->index(row, TSelectRozliczeniaForm::colSelect), on ? Qt::Checked : Qt::Unchecked,
                   Qt::CheckStateRole);
    }
    static QString cell(TSelectRozliczeniaForm& form, int row, int column)
    {
        return GridCellText(form.Grid, row, column);
    }
};

// The rows stand by due date, latest first: 0 is the manual receivable of 300, 1 the payable of
// 1500, 2 the one with 320.40 open and 3 the invoice receivable. The row numbers below rest on
// this order.
TEST_F(SettlementWindow, PayablesWindowShowsItsItemsAndFollowsTheTicks)
{
    const int p1 = payable({.amount = "1500.00", .document = "FZ 12/2031 Łódź", .due = "2031-03-10"});
    payable({.amount = "320.40", .full = "400.00", .document = "FZ 14/2031", .due = "2031-02-20"});
    const int r1 = receivable({.amount = "300.00", .document = "Należność ręczna 3", .due = "2031-03-20"});
    const int fs = receivable({.amount = "99.99", .document = "FS 7/2031", .kind = 3, .due = "2031-01-05"});
    auto form = openForm<TSelectZobowiazaniaForm>({p1, r1});

    EXPECT_EQ(form->windowTitle(), QStringLiteral("Wybierz zobowiązania do rozliczenia"));
    // openForm() got no name here, so the label shows the name stored for the customer.
    EXPECT_EQ(form->LabelFirma->text(), QStringLiteral("Żółty Łoś"));
    EXPECT_EQ(form->btnRozliczGotowka->toolTip(), QStringLiteral("Rozliczenie nowym dokumentem kasowym"));
    EXPECT_EQ(form->btnRozliczPrzelewem->toolTip(), QStringLiteral("Rozliczenie nowym przelwem"));
    EXPECT_EQ(form->btnKompensuj->toolTip(), QStringLiteral("Kompensata dokumentów"));
    EXPECT_TRUE(form->chkKwoty->isChecked());
    EXPECT_EQ(form->Grid->model()->headerData(TSelectRozliczeniaForm::colNr, Qt::Horizontal).toString(),
              QStringLiteral("Nr zobowiązania"));
    ASSERT_EQ(form->Grid->model()->rowCount(), 4);
    EXPECT_EQ(cell(*form, 0, TSelectRozliczeniaForm::colDokument), QStringLiteral("Należność ręczna 3"));
    EXPECT_EQ(cell(*form, 0, TSelectRozliczeniaForm::colKwota), FormatSettlementAmount(money("-300.00")));
    EXPECT_EQ(cell(*form, 1, TSelectRozliczeniaForm::colRozliczenie), FormatSettlementAmount(money("1500.00")));
    EXPECT_EQ(form->Grid->currentIndex().row(), 0) << "the first row is focused";

    // 1500 - 300 ticked at the start.
    EXPECT_EQ(form->lblSuma->text(), FormatSettlementAmount(money("1200.00")) + QStringLiteral(" zł"));
    // A sum above zero can be paid, so both payment buttons are on. Compensation is not offered
    // separately, although a counter item is ticked, because the payment includes it.
    EXPECT_TRUE(form->btnRozliczGotowka->isEnabled());
    EXPECT_TRUE(form->btnRozliczPrzelewem->isEnabled());
    EXPECT_FALSE(form->btnKompensuj->isVisible());

    tick(*form, 3, true);
    EXPECT_FALSE(form->Model().Row(3).Selected) << "an invoice receivable is unticked at once";
    EXPECT_EQ(form->Model().Row(3).Id, fs);
    tick(*form, 2, true);
    const QString png = grabToPng(form.get(), QStringLiteral("SelectZobowiazaniaForm"));
    EXPECT_FALSE(png.isEmpty());
    EXPECT_TRUE(untidyPlaces(form.get()).isEmpty()) << qPrintable(untidyPlaces(form.get()).join(QLatin1Char('\n')));

    // An amount typed into the grid, above what is open: set back.
    QAbstractItemModel* grid = form->Grid->model();
    // The settlement amount is edited in place; the three entries that follow are a number too
    // high, a valid one and no number.
    EXPECT_TRUE(grid->flags(grid->index(1, TSelectRozliczeniaForm::colRozliczenie)) & Qt::ItemIsEditable);
    // setData returns true even though the amount is cut to the open 1500, because the text is a
    // valid number. Only text that is no number, such as "abc" below, is turned down with false.
    EXPECT_TRUE(grid->setData(grid->index(1, TSelectRozliczeniaForm::colRozliczenie), QStringLiteral("2 000,00")));
    EXPECT_EQ(cell(*form, 1, TSelectRozliczeniaForm::colRozliczenie), FormatSettlementAmount(money("1500.00")));
    EXPECT_TRUE(grid->setData(grid->index(1, TSelectRozliczeniaForm::colRozliczenie), QStringLiteral("1 000,5")));
    // 1000.50 + 320.40 - 300 = 1020.90; row 2 has been ticked in the meantime.
    EXPECT_EQ(form->Model().SettlementSum(), money("1020.90"));
    EXPECT_FALSE(grid->setData(grid->index(1, TSelectRozliczeniaForm::colRozliczenie), QStringLiteral("abc")));
    EXPECT_FALSE(form->Grid->editTriggers() == QAbstractItemView::NoEditTriggers);

    tick(*form, 1, false);
    tick(*form, 2, false);
    // Only the counter item of 300 is left ticked. A negative sum leaves nothing to pay on this
    // side, so cash goes off.
    EXPECT_FALSE(form->btnRozliczGotowka->isEnabled());
    EXPECT_TRUE(form->btnKompensuj->isVisible()) << "-300 alone: a compensation with a rest";
    tick(*form, 0, false);
    EXPECT_FALSE(form->btnKompensuj->isVisible()) << "nothing ticked";
    EXPECT_FALSE(form->btnRozliczPrzelewem->isEnabled());
}

TEST_F(SettlementWindow, ReceivablesWindowHidesCompensationUntilTheSumAllowsIt)
{
    // An invoice receivable of kind 3 can be ticked here, where it is a main item; in the payables
    // window it lost its tick at once.
    const int n1 = receivable({.amount = "100.00", .document = "FS 1/2031", .kind = 3});
    const int z1 = payable({.amount = "100.00", .document = "FZ 5/2031"});
    auto form = openForm<TSelectNaleznosciForm>({}, QStringLiteral("Kontrahent z listy"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Wybierz należności do rozliczenia"));
    EXPECT_EQ(form->LabelFirma->text(), QStringLiteral("Kontrahent z listy"));
    EXPECT_EQ(form->btnRozliczGotowka->toolTip(), QStringLiteral("Rozliczenie nowym kwitem kasowym"));
    EXPECT_EQ(form->btnRozliczPrzelewem->toolTip(), QStringLiteral("Rozliczenie nowym przelewem bankowym"));
    EXPECT_EQ(form->Grid->model()->headerData(TSelectRozliczeniaForm::colNr, Qt::Horizontal).toString(),
              QStringLiteral("Nr należności"));
    EXPECT_FALSE(form->btnKompensuj->isVisible());
    tick(*form, 0, true);
    tick(*form, 1, true);
    // No due dates are given, so the test does not rely on which item comes first and compares the
    // sum of the two ids instead.
    EXPECT_EQ(form->Model().Row(0).Id + form->Model().Row(1).Id, n1 + z1);
    EXPECT_TRUE(form->btnKompensuj->isVisible()) << "a sum of 0";
    EXPECT_TRUE(form->btnKompensuj->isEnabled());

    // Compensated without a question and committed; the window closes.
    SettlingOpener opener(true);
    form->btnKompensuj->click();
    EXPECT_EQ(recorder().count(), 0u);
    // The outcome can still be read from the form after it has closed itself, since the test holds
    // the object.
    EXPECT_EQ(form->LastOutcome().Kind, TSettlementOutcome::Committed);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(open("NALEZNOSC", n1), QStringLiteral("0.00"));
    EXPECT_EQ(open("ZOBOWIAZANIE", z1), QStringLiteral("0.00"));
}

// The payment is 500 - 200 + 300 = 600, this time started by the button and not through the
// operation directly.
TEST_F(SettlementWindow, CashMakesOneKWOfTheRestsAndClosingItLeavesEverythingAsBefore)
{
    const int p1 = payable({.amount = "500.00", .document = "P1", .due = "2031-03-10"});
    const int p2 = payable({.amount = "300.00", .document = "P2", .due = "2031-03-01"});
    const int r1 = receivable({.amount = "200.00", .document = "R1", .due = "2031-03-20"});
    auto form = openForm<TSelectZobowiazaniaForm>({p1, p2, r1});
    // The check box takes the place of AmountsInTitle: unticked, the title lists only the
    // documents.
    form->chkKwoty->setChecked(false);
    SettlingOpener opener(false);
    form->btnRozliczGotowka->click();
    EXPECT_EQ(recorder().count(), 0u) << (recorder().count() ? qPrintable(recorder().last().text()) : "");
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 8);
    EXPECT_EQ(opener.requests[0].Amount, QStringLiteral("600.00"));
    EXPECT_EQ(opener.requests[0].Title, QStringLiteral("Rozliczenie:\r\nP1\r\nP2\r\n\r\nUwzględnia kompensaty:\r\nR1"));
    // The window closes even though the document was closed unsaved, so a new attempt starts from
    // a newly opened window.
    EXPECT_FALSE(form->isVisible()) << "the window closes after its document";
    EXPECT_EQ(open("ZOBOWIAZANIE", p1), QStringLiteral("500.00"));
    EXPECT_EQ(open("ZOBOWIAZANIE", p2), QStringLiteral("300.00"));
    EXPECT_EQ(open("NALEZNOSC", r1), QStringLiteral("200.00"));
    EXPECT_EQ(settlements(), 0);
    EXPECT_EQ(paymentDocuments(), 0);
}

TEST_F(SettlementWindow, WithoutTheRightNothingIsSettledAndTheWindowStays)
{
    const int p1 = payable({.amount = "500.00", .document = "P1"});
    auto form = openForm<TSelectZobowiazaniaForm>({p1});
    // The right is taken away only after the window is open, so it is the button's action that is
    // refused and not the opening.
    setRights({});
    SettlingOpener opener(true);
    bool connectionOpened = false;
    // Only notes that it was asked. This shows that the right is checked before a connection is
    // opened, so a refusal does not even start a transaction.
    form->Operation().ConnectionSource = [&]() -> kel::db::Connection* {
        connectionOpened = true;
        return nullptr;
    };
    form->btnRozliczPrzelewem->click();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_FALSE(connectionOpened);
    EXPECT_TRUE(opener.requests.empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(open("ZOBOWIAZANIE", p1), QStringLiteral("500.00"));
}

TEST_F(SettlementWindow, MixedCurrenciesAndAFailingStatementWriteNothingAndTheWindowStays)
{
    const int eur = md->currency(QStringLiteral("euro okna"), QStringLiteral("EUO"));
    const int p1 = payable({.amount = "500.00", .document = "P1"});
    const int r1 = receivable({.amount = "100.00", .document = "R1 EUR", .currency = eur});
    SettlingOpener opener(true);
    auto mixed = openForm<TSelectZobowiazaniaForm>({p1, r1});
    mixed->btnRozliczGotowka->click();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), MixedCurrenciesMessage());
    // A refused action leaves the window open with its ticks, unlike one that led to a document.
    EXPECT_TRUE(mixed->isVisible());
    mixed->hide();

    recorder().clear();
    const int r2 = receivable({.amount = "100.00", .document = "R2"});
    // Raises on an update of any row of BW, while an insert passes. The operation therefore fails
    // after it has created its document, and the checks below show that nothing of it remains.
    exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION T_BW_ZABLOKOWANY() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN RAISE EXCEPTION 'przelew zablokowany'; END $$"));
    exec(*c, QStringLiteral("CREATE TRIGGER T_BW_ZABLOKOWANY BEFORE UPDATE ON BW FOR EACH ROW "
                            "EXECUTE FUNCTION T_BW_ZABLOKOWANY()"));
    auto failing = openForm<TSelectZobowiazaniaForm>({p1, r2});
    failing->btnRozliczPrzelewem->click();
    // Removed before the first ASSERT, since a trigger left behind would make later updates of BW
    // fail.
    exec(*c, QStringLiteral("DROP TRIGGER T_BW_ZABLOKOWANY ON BW"));
    exec(*c, QStringLiteral("DROP FUNCTION T_BW_ZABLOKOWANY()"));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("przelew zablokowany")));
    EXPECT_EQ(failing->LastOutcome().Kind, TSettlementOutcome::Failed);
    EXPECT_TRUE(failing->isVisible());
    EXPECT_TRUE(opener.requests.empty());
    // Neither the compensation of 100 with R2 nor the BW is left, and P1 is back at its full
    // amount.
    EXPECT_EQ(settlements(), 0);
    EXPECT_EQ(paymentDocuments(), 0);
    EXPECT_EQ(open("ZOBOWIAZANIE", p1), QStringLiteral("500.00"));
}

TEST_F(SettlementWindow, DistributionAsksForTheAmountStartingFromTheSum)
{
    payable({.amount = "500.00", .document = "P1", .due = "2031-03-10"});
    payable({.amount = "300.00", .document = "P2", .due = "2031-03-01"});
    auto form = openForm<TSelectZobowiazaniaForm>({});
    // seen receives what the window passes to the amount dialog; typed is what the dialog will
    // answer.
    QVariantMap seen;
    Decimal typed;
    // Takes the place of the amount dialog while stub is in scope: it keeps the inputs, ends at
    // once with mrOk and gives typed back as VALUE. typed is captured by reference, so setting it
    // before a click chooses the answer to that click.
    TScopedWindow stub(QStringLiteral("ShowInputKwotaForm"), TEditorFactory([&](const TEditorInputs& In) {
                           seen = In.Values;
                           auto* d = new TClosingForm(In.Owner, mrOk);
                           return TWindow(d, [&typed] {
                               return QVariantMap{{QStringLiteral("VALUE"), QVariant::fromValue(typed)}};
                           });
                       }));
    typed = money("650.00");
    form->btnRozdziel->click();
    // Both documents are named although none is ticked, and the proposed amount is the sum of the
    // ticks, here 0.
    EXPECT_EQ(seen.value(QStringLiteral("Label")).toString(), QStringLiteral("P1, P2"));
    EXPECT_EQ(seen.value(QStringLiteral("Amount")).value<Decimal>(), Decimal());
    // The 650 is handed out in row order: P1, due later, gets its full 500 and P2 the remaining
    // 150.
    EXPECT_EQ(form->Model().Row(0).Settlement, money("500.00"));
    EXPECT_EQ(form->Model().Row(1).Settlement, money("150.00"));
    EXPECT_TRUE(form->btnRozliczGotowka->isEnabled());

    // With an amount of 0 there is nothing to hand out. The earlier distribution does not stay in
    // force either, as the disabled cash button shows.
    typed = Decimal();
    form->btnRozdziel->click();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie ma kwoty do rozdzielenia"));
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Rozliczenie"));
    EXPECT_FALSE(form->btnRozliczGotowka->isEnabled());
}

TEST_F(SettlementWindow, TheAmountDialogGivesBackWhatWasTypedOrOnCancelWhatItGot)
{
    TInputKwotaForm dialog;
    dialog.SetPrompt(QStringLiteral("FZ 1, FZ 2"));
    dialog.SetAmount(money("12.50"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rozliczenie"));
    EXPECT_EQ(dialog.Amount(), money("12.50"));
    // The field takes a space between the thousands and a comma before the decimals.
    dialog.edtKwota->setText(QStringLiteral("1 234,56"));
    EXPECT_EQ(dialog.Amount(), money("1234.56"));

    // Through the launcher: Cancel gives back the amount it was given.
    QTimer::singleShot(0, [] {
        // ShowInputKwotaForm returns only after the dialog has ended, so the click is queued
        // beforehand and runs in the dialog's own event loop. The dialog object declared at the
        // top of this test is of the same class but was not shown; isVisible() keeps the click
        // from going to it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TInputKwotaForm*>(w); d && d->isVisible() && d != nullptr)
                d->btnCancel->click();
    });
    EXPECT_EQ(ShowInputKwotaForm(nullptr, QStringLiteral("?"), money("77.00")), money("77.00"));
    // The first timer fired once and is spent, so the second dialog needs its own. OK must give
    // back the typed 80,10 and not the 77 it started from.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TInputKwotaForm*>(w); d && d->isVisible()) {
                d->edtKwota->setText(QStringLiteral("80,10"));
                d->btnOK->click();
            }
    });
    EXPECT_EQ(ShowInputKwotaForm(nullptr, QStringLiteral("?"), money("77.00")), money("80.10"));
}

TEST_F(SettlementWindow, TheLauncherOpensTheWindowOnTheCustomerWithTheItemsTicked)
{
    const int p1 = payable({.amount = "40.00", .document = "P1"});
    payable({.amount = "60.00", .document = "P2"});
    QString sum;
    // Reads the sum and cancels from inside the launcher's modal loop. The text is copied into sum
    // because the test has no hold on the window once the launcher returns.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TSelectZobowiazaniaForm*>(w); f && f->isVisible()) {
                sum = f->lblSuma->text();
                f->btnCancel->click();
            }
    });
    ShowSelectZobowiazaniaForm(customer, nullptr, {p1});
    // Only P1 was handed over as ticked, so the 60 of P2 is not in the sum.
    EXPECT_EQ(sum, FormatSettlementAmount(money("40.00")) + QStringLiteral(" zł"));
    EXPECT_EQ(open("ZOBOWIAZANIE", p1), QStringLiteral("40.00"));

    // The receivables window shows the name the list hands over.
    const int n1 = receivable({.amount = "15.00", .document = "N1"});
    QString label;
    // Again queued before the launcher is called. sum is overwritten here, so the last check
    // speaks of the receivables window only.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TSelectNaleznosciForm*>(w); f && f->isVisible()) {
                label = f->LabelFirma->text();
                sum = f->lblSuma->text();
                f->btnCancel->click();
            }
    });
    // The ticked ids may come from both sides: N1 counts 15 as a main item and P1 counts -40 as a
    // counter item, which gives -25.
    ShowSelectNaleznosciForm(customer, QStringLiteral("Łoś z listy"), nullptr, {n1, p1});
    EXPECT_EQ(label, QStringLiteral("Łoś z listy"));
    EXPECT_EQ(sum, FormatSettlementAmount(money("-25.00")) + QStringLiteral(" zł"));
}

} // namespace

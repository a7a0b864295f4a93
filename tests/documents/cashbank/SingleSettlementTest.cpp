// Settling one receivable or payable with a document that already exists,
// and changing or removing one settlement: the picker's rows, the offered
// amount, what the database really settled, and the bounds of a change.
#include "tests/documents/cashbank/CashBankFixture.h"

#include "documents/cashbank/SettlementDialogs.h"
#include "documents/cashbank/SingleSettlement.h"
#include "platform/db/QueryModel.h"
#include "ui/DecimalEdit.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace kel;
using kel::cashbank::TItemSide;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;
namespace cb = kel::cashbank;

namespace {

// Drives the settlement dialogs against a real database. The helpers insert receivables, payables
// and KP rows directly with SQL and return their ids; a test then opens a dialog on such an id,
// clicks through it and reads the KWOTA column back to see what was settled. A KP is never settled
// itself: the settlement joins the receivable to the payable the database created for that KP, so
// tests keep both ids apart. A modal dialog blocks the click that opens it, so its handler is
// handed to whenModal before that click.
class Settling : public kel::test::CashBankTest {
protected:
    // Returns the id of a new receivable. A firm of 0 stands for the fixture's customer, and the
    // default currency -1 is the one the dialogs show as PLN or zł.
    int receivable(const char* amount, int firm = 0, int currency = -1, const char* doc = "FS 1/2042")
    {
        // The same amount is bound twice: NALEZNOSC gets the amount as issued, KWOTA what is still
        // open. A settlement lowers KWOTA, so a receivable of 100.00 settled for 60 reads 40.00
        // there.
        return value(QStringLiteral("INSERT INTO NALEZNOSC (DATA, DOKUMENT, NALEZNOSC, KWOTA, TYPDOKUMENTU, X_FIRMA, "
                                    "X_WALUTA) VALUES ('2042-04-01', :D, CAST(:A AS numeric), CAST(:A2 AS numeric), 0, "
                                    ":F, :W) RETURNING ID"),
                     {QString::fromLatin1(doc), QString::fromLatin1(amount), QString::fromLatin1(amount),
                      firm ? firm : customer, currency})
            .toInt();
    }
    // A KP of the customer; the database gives it its counter payable.
    int kp(const char* amount, bool forSettlement = true, int firm = 0, const char* nr = "1/2042")
    {
        // The number and IDX repeat when a test makes several KPs with the defaults, so tests tell
        // them apart by the returned id, not by NR.
        return value(QStringLiteral("INSERT INTO KP (DATA, IDX, NR, KWOTA, X_FIRMA, X_WALUTA, B_DO_ROZLICZENIA) VALUES "
                                    "('2042-04-02 10:00', 1, :N, CAST(:A AS numeric), :F, -1, :B) RETURNING ID"),
                     {QString::fromLatin1(nr), QString::fromLatin1(amount), firm ? firm : customer, forSettlement})
            .toInt();
    }
    // Finds the payable that belongs to a KP through the pair of type 7 and document id. The
    // settling function and the picker's zobid column want this id, not the KP's own.
    int counterPayable(int kpId)
    {
        return value(QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 7 AND X_DOKUMENT = :D"), {kpId})
            .toInt();
    }
    // Settles in the database without any dialog, to prepare a state or to play another
    // workstation.
    void settle(int nal, int zob, const char* amount)
    {
        // The amount travels as text and is cast to numeric, so no binary rounding touches it. The
        // transaction number is drawn fresh from the sequence for each call, and the function's
        // result is not looked at here.
        value(QStringLiteral("SELECT KOMPENSUJ_DOKUMENTY(:N, :Z, CAST(:K AS numeric), "
                             "CAST(nextval('TRANSAKCJA_SEQ') AS integer))"),
              {nal, zob, QString::fromLatin1(amount)});
    }
    // The ids the picker lists for the receivable (all customers or its own).
    QList<int> listed(TItemSide side, int firm, const QString& filter = QString())
    {
        // Runs the picker's own query without the form, so the selection rules can be tested apart
        // from the window. A firm of 0 asks for the documents of all customers.
        kel::db::Query q(main(), cb::SettlingDocumentsSql(side));
        cb::BindSettlingDocuments(q, filter, QDate(), QDate(), firm);
        q.open();
        QList<int> ids;
        // first() positions on the first row and reports whether there is one, so an empty result
        // skips the body and gives an empty list.
        for (bool more = q.first(); more; more = q.next())
            ids << q.field(QStringLiteral("ID")).asInteger();
        return ids;
    }
    // Shows the picker without a modal loop, so the test keeps control and only the amount dialog
    // needs whenModal. The item is set before the form is shown, and pending events are run so
    // that the form has settled before the first check.
    std::unique_ptr<TSelectKPForm> picker(int item)
    {
        auto f = std::make_unique<TSelectKPForm>();
        f->SetItemId(item);
        f->show();
        test::processEvents(10);
        return f;
    }
    // Searches the rows the form has loaded, not the database, so a value found here proves what
    // the user sees. The id is that of the document itself, such as the KP, not of its counter
    // payable.
    static QString rowValue(TSelectSettlingDocumentForm& f, int id, const QString& field)
    {
        for (int r = 0; r < f.QList->rowCount(); ++r)
            if (f.QList->value(r, QStringLiteral("ID")).toInt() == id)
                return f.QList->value(r, field).toString();
        // A text no column holds, so that a row missing from the list cannot pass for an empty or
        // zero field.
        return QStringLiteral("(none)");
    }
};

// Receivable 100 against a KP of 250: the first offer is min(100, 250) = 100. After 60 is settled,
// 40 and 190 are left, so the second offer is min(40, 190) = 40.
TEST_F(Settling, TheOfferIsTheLesserAndTheListIsReadAgainAfterEachSettlement)
{
    const int r = receivable("100.00");
    const int k = kp("250.00");
    auto f = picker(r);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Rozliczanie należności"));
    EXPECT_TRUE(f->lblDokument->text().contains(QStringLiteral("FS 1/2042")));
    // Makes the KP's row the current one, which the OK button then settles with. The zobid column
    // holds the counter payable's id.
    ASSERT_TRUE(LocateRecord(f->GridListaViewTable, QStringLiteral("zobid"), counterPayable(k)));
    EXPECT_TRUE(f->btnOK->isEnabled());

    Decimal offered;
    // Has to be set up before btnOK is clicked, because that click returns only once the amount
    // dialog is closed. The offer is stored in a variable outside the lambda so it can be compared
    // afterwards.
    whenModal([&] {
        auto* d = qobject_cast<TEditKwotaRozliczeniaForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Kwota rozliczenia"));
        offered = d->Amount();
        // Typing 60 over the offered 100 settles a part, which leaves something on both sides for
        // the second round.
        d->edtKwota->setText(QStringLiteral("60"));
        d->btnOK->click();
    });
    f->btnOK->click();
    EXPECT_EQ(offered, Decimal(100));
    EXPECT_EQ(text(QStringLiteral("SELECT KWOTA FROM NALEZNOSC WHERE ID = :ID"), {r}), QStringLiteral("40.00"));
    // 250 - 60 = 190. The test does not refresh the list itself, so this value appears only if the
    // form read it again after settling.
    EXPECT_EQ(Decimal::parse(rowValue(*f, k, QStringLiteral("POZOSTALO"))), Decimal(190));
    // The full 60 was settled, so there is no message; one appears when the database settles less
    // than was typed.
    EXPECT_EQ(recorder().count(DialogKind::Info), 0u);

    whenModal([&] {
        auto* d = qobject_cast<TEditKwotaRozliczeniaForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        offered = d->Amount();
        d->btnCancel->click();
    });
    // The list has been read again since the last choice, so the row is located anew before OK is
    // clicked.
    ASSERT_TRUE(LocateRecord(f->GridListaViewTable, QStringLiteral("zobid"), counterPayable(k)));
    f->btnOK->click();
    EXPECT_EQ(offered, Decimal(40));
    // Cancelled: nothing more settled.
    EXPECT_EQ(text(QStringLiteral("SELECT KWOTA FROM NALEZNOSC WHERE ID = :ID"), {r}), QStringLiteral("40.00"));
}

// Each KP breaks a different condition of the query: one is not marked for settlement, one has
// nothing left, one belongs to another customer. The open KP must stay in the list beside them.
TEST_F(Settling, OnlyDocumentsForSettlementWithMoneyLeftAreListed)
{
    const int r = receivable("100.00");
    const int open = kp("50.00");
    const int notForSettlement = kp("50.00", false);
    const int usedUp = kp("30.00");
    // A second receivable of 30 takes the whole KP of 30, so nothing of it remains although it is
    // still marked for settlement.
    settle(receivable("30.00"), counterPayable(usedUp), "30.00");
    // The tax number is stored with dashes; the filter case further down searches for its bare
    // digits.
    const int other = md().customer({.name = QStringLiteral("Inny Sp. j."), .shortName = QStringLiteral("Inny"), .nip = QStringLiteral("526-000-12-46")});
    const int othersKp = kp("70.00", true, other, "9/2042");
    // A payable with no cash document behind it, such as an overpayment, can settle a receivable
    // too and is listed under its own id.
    const int freePayable = value(QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, ZOBOWIAZANIE, KWOTA, X_FIRMA, "
                                                 "X_WALUTA) VALUES ('2042-04-03', 'Nadpłata 5', 20, 20, :F, -1) RETURNING ID"),
                                  {customer})
                                .toInt();
    // The query is given a firm, not a receivable, so this id is not needed; the row merely exists
    // as something to settle.
    Q_UNUSED(r);
    const QList<int> own = listed(TItemSide::Receivable, customer);
    EXPECT_TRUE(own.contains(open));
    EXPECT_TRUE(own.contains(freePayable));
    EXPECT_FALSE(own.contains(notForSettlement));
    EXPECT_FALSE(own.contains(usedUp));
    EXPECT_FALSE(own.contains(othersKp));
    EXPECT_TRUE(listed(TItemSide::Receivable, 0).contains(othersKp));
    // The filter is text: in the number, the name, the tax number's digits.
    const struct {
        // A lower-case \"inny\" must find \"Inny\", and \"%\" must find nothing: a wildcard in the
        // typed text is matched as a plain character, otherwise it would list every document.
        const char* filter;
        bool found;
    } cases[] = {{"9/2042", true}, {"inny", true}, {"5260001246", true}, {"%", false}, {"zzz", false}};
    for (const auto& c : cases)
        EXPECT_EQ(listed(TItemSide::Receivable, 0, QString::fromUtf8(c.filter)).contains(othersKp), c.found) << c.filter;
}

// The payable side through its named launcher: a KW settles a payable.
TEST_F(Settling, APayableIsSettledWithAKWThroughItsLauncher)
{
    // The mirror image of the receivable case: a payable of 100 and a KW of 250, whose counter
    // item is a receivable.
    const int payable = value(QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, ZOBOWIAZANIE, KWOTA, "
                                             "TYPDOKUMENTU, X_FIRMA, X_WALUTA) VALUES ('2042-04-03', 'FZ 77/2042', 100, "
                                             "100, 0, :F, -1) RETURNING ID"),
                              {customer})
                            .toInt();
    const int kw = value(QStringLiteral("INSERT INTO KW (DATA, IDX, NR, KWOTA, X_FIRMA, X_WALUTA) VALUES "
                                        "('2042-04-04 10:00', 1, '1/2042', 250, :F, -1) RETURNING ID"),
                         {customer})
                       .toInt();
    // For a KW the counter item lies in NALEZNOSC under type 8, and the picker's column holding
    // its id is nalid instead of zobid.
    const int counter =
        value(QStringLiteral("SELECT ID FROM NALEZNOSC WHERE TYPDOKUMENTU = 8 AND X_DOKUMENT = :D"), {kw}).toInt();
    // The checks inside the lambda run only if the picker really opens. Without this flag a
    // launcher that opened nothing would skip them unnoticed.
    bool seen = false;
    whenModal([&] {
        auto* f = qobject_cast<TSelectKWForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        seen = true;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Rozliczanie zobowiązań"));
        EXPECT_EQ(f->lblOpis->text(), QStringLiteral("Zobowiązanie:"));
        ASSERT_TRUE(LocateRecord(f->GridListaViewTable, QStringLiteral("nalid"), counter));
        // The inner handler is set up from within the outer one, while the picker is the active
        // modal window, and before the click that opens the amount dialog on top of it.
        whenModal([&] {
            auto* d = qobject_cast<TEditKwotaRozliczeniaForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->Amount(), Decimal(100));
            d->edtKwota->setText(QStringLiteral("60"));
            d->btnOK->click();
        });
        f->btnOK->click();
        EXPECT_EQ(Decimal::parse(rowValue(*f, kw, QStringLiteral("POZOSTALO"))), Decimal(190));
        // The picker stays open after a settlement. It has to be closed here, or the launcher call
        // below would not return.
        f->btnCancel->click();
    });
    TLaunchArgs args;
    args.Id = payable;
    EXPECT_TRUE(RunFormLauncher(QStringLiteral("ShowSelectKWForm"), args));
    EXPECT_TRUE(seen);
    EXPECT_EQ(text(QStringLiteral("SELECT KWOTA FROM ZOBOWIAZANIE WHERE ID = :ID"), {payable}), QStringLiteral("40.00"));
}

// The KP of another customer is hidden until edtAll is checked, and can then settle this
// receivable. The offer min(100, 70) = 70 is accepted unchanged, which leaves 30.
TEST_F(Settling, ShowingAllCustomersListsTheirDocuments)
{
    const int r = receivable("100.00");
    const int other = md().customer({.name = QStringLiteral("Obcy klient")});
    const int othersKp = kp("70.00", true, other, "8/2042");
    auto f = picker(r);
    EXPECT_FALSE(LocateRecord(f->GridListaViewTable, QStringLiteral("zobid"), counterPayable(othersKp)));
    f->edtAll->setChecked(true);
    // 0 means no restriction to one customer, the same value the listing query takes for it.
    EXPECT_EQ(f->CustomerFilter(), 0);
    EXPECT_TRUE(LocateRecord(f->GridListaViewTable, QStringLiteral("zobid"), counterPayable(othersKp)));
    whenModal([&] {
        auto* d = qobject_cast<TEditKwotaRozliczeniaForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->btnOK->click();
    });
    f->btnOK->click();
    EXPECT_EQ(text(QStringLiteral("SELECT KWOTA FROM NALEZNOSC WHERE ID = :ID"), {r}), QStringLiteral("30.00"));
    // Unchecking must bring back the customer of the receivable, not leave the filter open or
    // empty.
    f->edtAll->setChecked(false);
    EXPECT_EQ(f->CustomerFilter(), customer);
}

// The list is read while the KP still has 250. Then 240 is used elsewhere, so of the 60 typed only
// 10 can be settled: the user is told, and the receivable drops from 100 to 90, not to 40.
TEST_F(Settling, ACappedSettlementTellsTheUser)
{
    const int r = receivable("100.00");
    const int k = kp("250.00");
    auto f = picker(r);
    // Another workstation uses most of the KP after the list was read.
    settle(receivable("240.00"), counterPayable(k), "240.00");
    // The open form has not been told of the change, so the row is still there to be chosen.
    ASSERT_TRUE(LocateRecord(f->GridListaViewTable, QStringLiteral("zobid"), counterPayable(k)));
    whenModal([&] {
        auto* d = qobject_cast<TEditKwotaRozliczeniaForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->edtKwota->setText(QStringLiteral("60"));
        d->btnOK->click();
    });
    f->btnOK->click();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Rozliczono kwotę 10,00 zamiast 60,00."));
    EXPECT_EQ(text(QStringLiteral("SELECT KWOTA FROM NALEZNOSC WHERE ID = :ID"), {r}), QStringLiteral("90.00"));
    // The used-up KP is gone from the list read again.
    EXPECT_FALSE(LocateRecord(f->GridListaViewTable, QStringLiteral("zobid"), counterPayable(k)));
    // OK may not stay enabled over an empty list; when other rows remain, the check holds either
    // way.
    EXPECT_FALSE(f->btnOK->isEnabled() && f->QList->rowCount() == 0);
}

// The dialog is built alone, with its maximum handed in. The payable is only 20, yet 100,01 is
// refused and 99,99 accepted, which shows that the bound is the 100 passed by the caller and not
// the item's amount.
TEST_F(Settling, TheAmountDialogRefusesMoreThanItsMaximum)
{
    const int r = receivable("100.00");
    TEditKwotaRozliczeniaForm d(nullptr, TItemSide::Payable, value(QStringLiteral(
        "INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, ZOBOWIAZANIE, KWOTA, X_FIRMA, X_WALUTA) VALUES ('2042-04-03', "
        "'FZ 4/2042', 20, 20, :F, -1) RETURNING ID"), {customer}).toInt(), Decimal(100));
    Q_UNUSED(r);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Kwota rozliczenia zobowiązania"));
    EXPECT_EQ(d.lblTytulem->text(), QStringLiteral("FZ 4/2042"));
    // Runs once ShowModal below has opened the dialog. One cent too much must be refused with the
    // window left open, so the same dialog can then take a valid amount.
    whenModal([&] {
        d.edtKwota->setText(QStringLiteral("100,01"));
        d.btnOK->click();
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Maksymalna możliwa kwota do wprowadzenia to:   100,00"));
        EXPECT_TRUE(d.isVisible());
        d.edtKwota->setText(QStringLiteral("99,99"));
        d.btnOK->click();
    });
    // Returns after the second click on OK; the amount is read from the dialog after it has
    // closed.
    EXPECT_EQ(d.ShowModal(), mrOk);
    EXPECT_EQ(d.Amount(), Decimal::parse(QStringLiteral("99.99")).value());
}

// A KP of 100 settled 60 of a receivable of 200.
class Changing : public Settling {
protected:
    void SetUp() override
    {
        Settling::SetUp();
        // A skip in the base SetUp only leaves that function, not this one. Without the check the
        // inserts below would run with nothing prepared for them.
        if (IsSkipped())
            return;
        item = receivable("200.00");
        doc = kp("100.00");
        // Leaves 200 - 60 = 140 open on the receivable and 100 - 60 = 40 free on the KP, the
        // figures the tests below start from.
        settle(item, counterPayable(doc), "60.00");
        // The settlement's row on the receivable side, which the dialog's Setup takes to know what
        // is being changed.
        row = value(QStringLiteral("SELECT ID FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {item}).toInt();
    }
    // Gives \"receivable side|payable side|open amount\" in one text, for example
    // \"60.00|60.00|140.00\", so a change that reaches one side alone is seen at once. A side
    // without rows gives \"-\": string_agg yields NULL there, and NULL would otherwise swallow the
    // whole concatenation.
    QString twins()
    {
        return text(QStringLiteral("SELECT COALESCE((SELECT string_agg(KWOTA::text, ',') FROM ROZLICZENIENALEZNOSCI "
                                   "WHERE X_NALEZNOSC = :N), '-') || '|' || COALESCE((SELECT string_agg(KWOTA::text, ',') "
                                   "FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE = :Z), '-') || '|' || "
                                   "(SELECT KWOTA FROM NALEZNOSC WHERE ID = :N2)"),
                    {item, counterPayable(doc), item});
    }
    // The receivable, the KP and the settlement row between them, all filled in SetUp.
    int item = 0, doc = 0, row = 0;
};

TEST_F(Changing, TheBoundsComeFromTheDocumentAndTheItem)
{
    TEditKwotaNaleznoscZobowiazanieForm d;
    // The type 7 marks the document as a KP, as in the counter payable's row, and doc is the KP's
    // own id.
    ASSERT_TRUE(d.Setup(0, row, doc, 7, item));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Zmiana kwoty rozliczenia należności"));
    EXPECT_EQ(d.Figures().Maximum, Decimal(100));  // 40 free + 60; 60 + 140 open would allow 200
    EXPECT_EQ(d.lblWolna->text(), QStringLiteral("40,00 zł"));
    EXPECT_EQ(d.lblKwotaDokumentu->text(), QStringLiteral("100,00 zł"));
    EXPECT_EQ(d.edtKwota->toolTip(), QStringLiteral("Wartość z zakresu od 0,00 zł do 100,00 zł"));
    // CheckAmount is called without showing the dialog. One cent above the maximum and anything
    // below zero are refused, each with its own message; zero itself is within the range.
    d.edtKwota->setText(QStringLiteral("100,01"));
    EXPECT_FALSE(d.CheckAmount());
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Wprowadzona kwota nie może być większa od 100,00 zł"));
    d.edtKwota->setText(QStringLiteral("-1"));
    EXPECT_FALSE(d.CheckAmount());
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Wprowadzona kwota nie może być mniejsza od 0,00 zł"));
}

// Raising 60 to 80 leaves 200 - 80 = 120 open. Setting 0 deletes both rows and frees the full 200
// again.
TEST_F(Changing, AnAmountBetweenTheBoundsSetsBothTwinsAndZeroRemovesThem)
{
    EXPECT_EQ(twins(), QStringLiteral("60.00|60.00|140.00"));
    {
        TEditKwotaNaleznoscZobowiazanieForm d;
        ASSERT_TRUE(d.Setup(0, row, doc, 7, item));
        whenModal([&] {
            d.edtKwota->setText(QStringLiteral("80"));
            d.btnOK->click();
        });
        EXPECT_EQ(d.ShowModal(), mrOk);
    }
    EXPECT_EQ(twins(), QStringLiteral("80.00|80.00|120.00"));
    {
        // A new dialog is set up because the bounds depend on the amount now settled, which is 80
        // and no longer 60.
        TEditKwotaNaleznoscZobowiazanieForm d;
        ASSERT_TRUE(d.Setup(0, row, doc, 7, item));
        whenModal([&] {
            d.edtKwota->setText(QStringLiteral("0"));
            // The answer has to be waiting before the click that asks. No keeps the dialog open
            // with nothing changed; Yes on the second click removes the settlement and closes it.
            recorder().answer(ModalResult::No);
            d.btnOK->click();
            EXPECT_TRUE(d.isVisible());
            recorder().answer(ModalResult::Yes);
            d.btnOK->click();
        });
        EXPECT_EQ(d.ShowModal(), mrOk);
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Wprowadzona kwota sposoduje usunięcie bieżącego rozliczenia "
                                                           "z listy. Kontynuować mimo to?"));
    }
    EXPECT_EQ(twins(), QStringLiteral("-|-|200.00"));
}

TEST_F(Changing, AForeignItemShowsItsCurrencyAndAnInvoiceSettlementIsRefused)
{
    const int eur = md().currency(QStringLiteral("EUR"), QStringLiteral("EUR"));
    const int euroItem = receivable("50.00", 0, eur, "FS 2/2042");
    // Written out because the kp helper fixes the currency at -1, while this KP has to be in the
    // receivable's currency.
    const int euroKp = value(QStringLiteral("INSERT INTO KP (DATA, IDX, NR, KWOTA, X_FIRMA, X_WALUTA) VALUES "
                                            "('2042-04-02 10:00', 2, '2/2042', 30, :F, :W) RETURNING ID"),
                             {customer, eur})
                           .toInt();
    settle(euroItem, counterPayable(euroKp), "30.00");
    const int euroRow = value(QStringLiteral("SELECT ID FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {euroItem}).toInt();
    TEditKwotaNaleznoscZobowiazanieForm d;
    ASSERT_TRUE(d.Setup(0, euroRow, euroKp, 7, euroItem));
    EXPECT_EQ(d.lblPozostala->text(), QStringLiteral("20,00 EUR"));
    // The KP of 30 is used up, so the maximum is 0 + 30 = 30; the item would allow 20 + 30 = 50,
    // and the lesser counts.
    EXPECT_EQ(d.edtKwota->toolTip(), QStringLiteral("Wartość z zakresu od 0,00 EUR do 30,00 EUR"));

    TEditKwotaNaleznoscZobowiazanieForm invoice;
    // The settlement row is a valid one from SetUp; the type 4 alone makes Setup refuse, and it
    // says why.
    EXPECT_FALSE(invoice.Setup(0, row, doc, 4, item));
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Kwotę można zmienić tylko dla rozliczeń dokumentem kasowym lub bankowym."));
}

TEST_F(Settling, TheChoiceDialogDescribesTheItem)
{
    const int r = receivable("123.40");
    // Hides the fixture's text() for the rest of this test. GetNaleznoscOpis fills it with the
    // number, the customer and the amount on separate lines.
    QString text;
    GetNaleznoscOpis(r, text);
    TEditRozliczForm d;
    d.SetupSettleReceivableDialog(text);
    EXPECT_EQ(d.lblOpis->text(), QStringLiteral("Należność:"));
    EXPECT_EQ(d.lblDokument->text(), QStringLiteral("FS 1/2042\r\nŻabka\r\nkwota: 123,40 PLN"));
    whenModal([&] {
        test::grabToPng(&d, QStringLiteral("rozliczenie"));
        d.btnWolny->click();
    });
    EXPECT_EQ(d.ShowModal(), mrNo);
    // The same dialog is shown a second time, so the result must come from the new click and not
    // be left over from the first round: btnWolny gives mrNo, btnBP gives mrYes.
    whenModal([&] { d.btnBP->click(); });
    EXPECT_EQ(d.ShowModal(), mrYes);
    EXPECT_TRUE(d.btnCancel->isDefault());
}

// What is left to settle is money: shown, exported and copied as every
// other amount, not as the server's numeric text.
TEST_F(Settling, WhatIsLeftToSettleShowsAsAnAmount)
{
    const int r = receivable("100.00");
    // Above a thousand on purpose, so that the grouping of digits shows as well as the decimal
    // comma.
    const int k = kp("1250.00");
    auto f = picker(r);
    ASSERT_TRUE(LocateRecord(f->GridListaViewTable, QStringLiteral("zobid"), counterPayable(k)));
    const int row = f->GridListaViewTable->currentIndex().row();
    const int column = f->QList->fieldIndex(QStringLiteral("POZOSTALO"));
    // fieldIndex gives -1 for an unknown column, and the cells below could not be read with that.
    ASSERT_GE(column, 0);
    // The thousands are separated by a no-break space, not a plain one; an ordinary space here
    // would make the comparison fail.
    const QString shown = QStringLiteral("1\u00a0250,00");
    EXPECT_EQ(f->Look()->CellText(f->QList->index(row, column)), shown);
    EXPECT_EQ(GridCellText(f->GridListaViewTable, row, column), shown) << "export and clipboard";
}

// Checks only that a picture could be taken and saved; how the window looks is for a person to
// judge from the file.
TEST_F(Settling, ThePickerLooksRight)
{
    const int r = receivable("100.00");
    kp("250.00");
    auto f = picker(r);
    f->resize(820, 520);
    // Lets the layout follow the new size before the picture is taken.
    test::processEvents(20);
    const QString dir = qEnvironmentVariable("KEL_TEST_ARTIFACTS", QDir::currentPath());
    // Saving does not create missing folders, so the folder is made first.
    QDir().mkpath(dir);
    const QString png = dir + QStringLiteral("/select_kp.png");
    EXPECT_TRUE(f->grab().save(png));
}

} // namespace

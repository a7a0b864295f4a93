// The purchase correction window against the test database: a correction
// prepared from an invoice (new and modified, its lines kept, the net/gross
// switch off), what may still be returned under chosen deliveries, lines
// typed by hand, the values the database keeps in net and gross mode, the
// payment term following the dates, the save through the window (the rate
// date asked, the return issue in the same commit another workstation then
// sees whole) and the correction of a return issue opened in this window.
#include "tests/documents/purchases/PurchaseFixture.h"

#include "documents/conversions/CorrectionFromInvoice.h"
#include "documents/generators/ReturnGenerators.h"
#include "documents/lines/LineEditors.h"
#include "documents/purchases/DokumentKFZ.h"
#include "documents/stock/CostLots.h"
#include "tests/support/MessageRecorder.h"
#include "ui/DecimalEdit.h"

#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

class PurchaseCorrectionWindow : public kel::purchasetest::PurchaseFixture {
protected:
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        RegisterPurchaseCorrectionWindows();
        vat23 = md->vatRate(QStringLiteral("23"));
        goods = Goods(QStringLiteral("Zawór kulowy"), QStringLiteral("ZK"));
        WriteSettingBool(QStringLiteral("DOCZZ"), false);
        recorder().clear();
    }

    // A committed purchase invoice of Quantity at 5.00 net, received by one
    // receipt per part of Parts into the warehouse; the receipt lines.
    int invoice(const QList<QString>& Parts, QList<int>& ReceiptLines, int Currency = -1)
    {
        const int fz = kel::test::insertId(
            *c,
            QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, TERMINPLATNOSCI, X_FIRMA, X_WALUTA, KURSWALUTY, NR, IDX, "
                           "NRORG, DATAKURSU) VALUES (CAST('2017-03-01 10:00' AS timestamp), DATE '2017-03-01', "
                           "DATE '2017-03-15', :F, :W, CAST(:K AS numeric), 'FZ/9', 9, :N, DATE '2017-02-28')"),
            {supplier, Currency, Currency == -1 ? QStringLiteral("1") : QStringLiteral("4.2000"),
             unique(QStringLiteral("DOST/"))});
        Decimal total;
        for (const QString& p : Parts)
            total = total + *Decimal::parse(p);
        const int fzLine = kel::test::insertId(
            *c, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, ILOSC, CENANETTO, X_VAT) "
                               "VALUES (:F, 1, :T, CAST(:Q AS numeric), 5.00, :V)"),
            {fz, goods, total.toString(), vat23});
        for (const QString& p : Parts) {
            const int line = Receipt(w, QStringLiteral("2017-03-01 10:00"), goods, p, QStringLiteral("5.00"), supplier);
            kel::test::exec(*c, QStringLiteral("UPDATE PZ_X_TOWAR SET X_FZ_X_POZYCJA = :F WHERE ID = :L"), {fzLine, line});
            kel::test::exec(*c, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {ReceiptOf(line), fz});
            ReceiptLines << line;
        }
        return fz;
    }

    TDokumentKFZForm* openWindow(int Id, kel::db::Connection* Tx, bool New)
    {
        const int n = OpenDocumentEx({.WindowType = dwtKFZ, .Connection = Tx, .DocumentId = Id, .NewDocument = New});
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == n)
                return qobject_cast<TDokumentKFZForm*>(MirtDocumentList().Item(i)->Form.data());
        return nullptr;
    }
    // The correction prepared from the invoice, opened as the invoice list does.
    TDokumentKFZForm* prepared(int Fz)
    {
        kel::db::Connection* tx = OpenTransactionConnection(nullptr, true);
        const int kfz = CreateKFZFromFZ(Fz, *tx);
        EXPECT_GT(kfz, 0);
        return openWindow(kfz, tx, true);
    }
    TDokumentKFZForm* handMade() { return openWindow(0, OpenTransactionConnection(nullptr, true), true); }

    QVariant onWindow(TDokumentKFZForm* F, const QString& Sql, const QVariantList& Params = {})
    {
        return kel::test::value(*F->Connection(), Sql, Params);
    }
    void setHeader(TDokumentKFZForm* F, const QString& Field, const QVariant& Value)
    {
        F->QDokument->setValue(Field, Value);
        ASSERT_TRUE(F->PostHeader());
        F->RefreshHeader();
    }
    int firstLine(TDokumentKFZForm* F)
    {
        return onWindow(F, QStringLiteral("SELECT MIN(ID) FROM KFZ_X_POZYCJA WHERE X_KFZ = :K"), {F->DocumentId}).toInt();
    }
    // A line typed by hand, as the picker posts it.
    int handLine(TDokumentKFZForm* F, const QString& BeforeQty, const QString& Qty, const QString& BeforePrice,
                 const QString& Price, bool Gross)
    {
        int id = 0;
        F->RunLineOperation([&] {
            id = kel::test::insertId(*F->Connection(),
                                     QStringLiteral("INSERT INTO KFZ_X_POZYCJA (X_KFZ, LP, X_TOWAR, ILOSC_OLD, ILOSC, %1_OLD, %1, "
                                                    "X_VAT, X_VAT_OLD, B_Z_FZ) VALUES (:K, 1, :T, CAST(:Q0 AS numeric), "
                                                    "CAST(:Q AS numeric), CAST(:P0 AS numeric), CAST(:P AS numeric), :V, :V, false)")
                                         .arg(Gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO")),
                                     {F->DocumentId, goods, BeforeQty, Qty, BeforePrice, Price, vat23});
        });
        return id;
    }

    using Decimal = kel::Decimal;
    int vat23 = 0, goods = 0;
};

TEST_F(PurchaseCorrectionWindow, APreparedCorrectionKeepsTheInvoicesLines)
{
    QList<int> receipts;
    const int fz = invoice({QStringLiteral("10")}, receipts);
    TDokumentKFZForm* f = prepared(fz);
    ASSERT_NE(f, nullptr);
    showActive(f);
    // It arrives new and modified: it must be saved or abandoned.
    EXPECT_TRUE(f->IsNew);
    EXPECT_TRUE(f->Modified);
    EXPECT_FALSE(f->ViewMode);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("KFZ - Nowy dokument"));
    EXPECT_EQ(f->LinesModel()->rowCount(), 1);
    EXPECT_FALSE(f->GrossSwitchEnabled());
    EXPECT_FALSE(f->rgBrutto->isEnabled());
    EXPECT_EQ(f->edtDoFaktury->text(), unique(QStringLiteral("DOST/")));
    f->LinesGrid()->setCurrentIndex(f->LinesModel()->index(0, 0));
    EXPECT_FALSE(f->actUsunTowar->isEnabled());
    f->DeleteLine();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie można usunąć pozycji pochodzącej z faktury zakupu."));
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT COUNT(*) FROM KFZ_X_POZYCJA WHERE X_KFZ = :K"), {f->DocumentId}).toInt(), 1);
    // The price columns are the net ones of a net invoice.
    EXPECT_EQ(f->LinesModel()->headerData(f->LinesModel()->ColumnOf(QStringLiteral("CENANETTO_OLD")), Qt::Horizontal).toString(),
              QStringLiteral("Cena netto przed"));
    EXPECT_EQ(f->LinesModel()->CellText(0, f->LinesModel()->ColumnOf(QStringLiteral("CENANETTO_OLD"))), QStringLiteral("5,00"));
    f->resize(900, 560);
    kel::test::processEvents(20);
    EXPECT_FALSE(kel::test::grabToPng(f, QStringLiteral("purchase_correction_prepared")).isEmpty());
}

// Under chosen deliveries only what is still in the invoice's receipts
// may go back: an issue from the first receipt counts, so does an issue
// from a move of the second receipt's goods, the move itself does not.
TEST_F(PurchaseCorrectionWindow, WhatMayGoBackIsWhatTheReceiptsStillHold)
{
    SetMethod(true);
    QList<int> receipts;
    const int fz = invoice({QStringLiteral("6"), QStringLiteral("4")}, receipts);
    const int second = Warehouse(QStringLiteral("Drugi"));
    const int issued = Issue(w, QStringLiteral("2017-03-02 10:00"), goods, QStringLiteral("2"));
    const int moved = Move(w, second, QStringLiteral("2017-03-03 10:00"), goods, QStringLiteral("3"));
    const int fromMove = Issue(second, QStringLiteral("2017-03-04 10:00"), goods, QStringLiteral("1"));
    const Decimal price = *Decimal::parse(u"5.00");
    WriteChosenCostLots(*c, true, clkIssue, {{issued, clkReceipt, receipts[0], price}, {fromMove, clkMove, moved, price}});
    WriteChosenCostLots(*c, true, clkMove, {{moved, clkReceipt, receipts[1], price}});
    Settle();

    TDokumentKFZForm* f = prepared(fz);
    ASSERT_NE(f, nullptr);
    const int line = firstLine(f);
    EXPECT_EQ(f->ReturnableQuantityOfLine(line).toString(3), QStringLiteral("7.000"));
    TEditTowarDoKFZPozycjaForm editor(f, f->Connection());
    ASSERT_TRUE(f->PrepareLineEditor(editor, line));
    EXPECT_TRUE(editor.lblZrodlo->text().endsWith(QStringLiteral("możliwe do zwrotu: 7,000"))) << editor.lblZrodlo->text().toStdString();
    EXPECT_TRUE(editor.lblZrodlo->text().contains(QStringLiteral("\r\nz dnia: 2017-03-01\r\n")));
    // Returning 8 is refused, 7 is written.
    editor.edtKorektaIlosci->setValue(*Decimal::parse(u"-7"));
    ASSERT_TRUE(f->ApplyLineEditor(editor, line));
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT ILOSC FROM KFZ_X_POZYCJA WHERE ID = :L"), {line}).toString(),
              QStringLiteral("-7.00000"));
    EXPECT_FALSE(f->EditLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("-8")));
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Ilość towaru możliwa do zwrotu:    7,000"));

    // Without chosen deliveries the quantity before is the limit.
    SetMethod(false);
    EXPECT_EQ(f->ReturnableQuantityOfLine(line).toString(3), QStringLiteral("10.000"));
}

// "Zmień pozycję" through its dialog: a return beyond the quantity before
// is refused in the dialog, the change within it is written, the line keeps
// its number and rate.
TEST_F(PurchaseCorrectionWindow, TheLineDialogWritesTheChangeWithinWhatMayGoBack)
{
    QList<int> receipts;
    const int fz = invoice({QStringLiteral("10")}, receipts);
    TDokumentKFZForm* f = prepared(fz);
    ASSERT_NE(f, nullptr);
    showActive(f);
    f->LinesGrid()->setCurrentIndex(f->LinesModel()->index(0, 0));
    ASSERT_TRUE(f->actEdytujTowar->isEnabled());
    QString source;
    whenModal([&] {
        auto* d = qobject_cast<TEditTowarDoKFZPozycjaForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Pozycja korekty zakupu"));
        source = d->lblZrodlo->text();
        d->edtKorektaIlosci->setValue(*Decimal::parse(u"-11"));
        d->btnOK->click();
        EXPECT_TRUE(d->isVisible());
        d->edtKorektaIlosci->setValue(*Decimal::parse(u"-3"));
        d->edtKorektaCeny->setValue(*Decimal::parse(u"0.25"));
        d->btnOK->click();
    });
    f->actEdytujTowar->trigger();
    EXPECT_TRUE(source.endsWith(QStringLiteral("możliwe do zwrotu: 10,000"))) << source.toStdString();
    ASSERT_EQ(recorder().count(DialogKind::Info), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Ilość towaru możliwa do zwrotu:   10,000"));
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT LP || ' ' || ILOSC || ' ' || CENANETTO || ' ' || (X_VAT = :V) FROM KFZ_X_POZYCJA "
                                         "WHERE X_KFZ = :K"),
                       {vat23, f->DocumentId})
                  .toString(),
              QStringLiteral("1 -3.00000 0.2500 true"));
}

TEST_F(PurchaseCorrectionWindow, AHandLineHasNoReceiptAndMayBeDeleted)
{
    TDokumentKFZForm* f = handMade();
    ASSERT_NE(f, nullptr);
    showActive(f);
    EXPECT_TRUE(f->GrossSwitchEnabled());
    handLine(f, QStringLiteral("2"), QStringLiteral("-1"), QStringLiteral("4.00"), QStringLiteral("0"), false);
    // With a line the switch is off, even without an invoice.
    EXPECT_FALSE(f->GrossSwitchEnabled());
    EXPECT_FALSE(f->rgBrutto->isEnabled());
    recorder().clear();
    f->ShowLineSerialNumbers(0);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Brak pozycji przyjecia."));

    f->LinesGrid()->setCurrentIndex(f->LinesModel()->index(0, 0));
    recorder().answer(ModalResult::No);
    f->DeleteLine();
    EXPECT_EQ(f->LinesModel()->rowCount(), 1);
    recorder().answer(ModalResult::Yes);
    f->DeleteLine();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy usunąć wybraną pozycję korekty?"));
    EXPECT_EQ(f->LinesModel()->rowCount(), 0);
    EXPECT_TRUE(f->GrossSwitchEnabled());
}

// The values the database keeps: the difference of the rounded products,
// the VAT of the difference rounded once, and the złoty twins at the rate.
TEST_F(PurchaseCorrectionWindow, TheValuesInNetAndGrossMode)
{
    struct Case {
        const char* name;
        bool gross;
        const char *beforeQty, *qty, *beforePrice, *price;
        const char* values;  // net vat gross / the same in złoty at 4.0000
    };
    const QList<Case> cases{
        // 2 x 2.00 - 3 x 1.99 = 4.00 - 5.97; VAT 0.23 x (4.00 - 5.97) = -0.4531
        {"net", false, "3", "-1", "1.99", "0.01", "-1.97 -0.45 -2.42 / -7.88 -1.80 -9.68"},
        // 3 x 12.00 - 2 x 12.30 = 36.00 - 24.60; VAT 23/123 of each = 6.7317 - 4.6000
        {"gross", true, "2", "1", "12.30", "-0.30", "9.27 2.13 11.40 / 37.08 8.52 45.60"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GrossByDefault(k.gross);
        TDokumentKFZForm* f = handMade();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GrossMode(), k.gross);
        setHeader(f, QStringLiteral("KURSWALUTY"), QVariant::fromValue(*Decimal::parse(u"4.0000")));
        const int line = handLine(f, QString::fromLatin1(k.beforeQty), QString::fromLatin1(k.qty),
                                  QString::fromLatin1(k.beforePrice), QString::fromLatin1(k.price), k.gross);
        EXPECT_EQ(onWindow(f, QStringLiteral("SELECT WARTOSCNETTO || ' ' || WARTOSCVAT || ' ' || WARTOSCBRUTTO || ' / ' || "
                                             "(SELECT WARTOSCNETTO_PLN || ' ' || WARTOSCVAT_PLN || ' ' || WARTOSCBRUTTO_PLN "
                                             "FROM KFZ WHERE ID = :K) FROM KFZ_X_POZYCJA WHERE ID = :L"),
                           {f->DocumentId, line})
                      .toString(),
                  QString::fromLatin1(k.values));
        // The price columns follow the mode.
        const QString before = k.gross ? QStringLiteral("CENABRUTTO_OLD") : QStringLiteral("CENANETTO_OLD");
        EXPECT_EQ(f->LinesModel()->headerData(f->LinesModel()->ColumnOf(before), Qt::Horizontal).toString(),
                  k.gross ? QStringLiteral("Cena brutto przed") : QStringLiteral("Cena netto przed"));
        EXPECT_EQ(f->lblZmianaWartosci->text(),
                  QString::fromLatin1(k.values).section(QLatin1Char(' '), 2, 2).replace(QLatin1Char('.'), QLatin1Char(',')) +
                      QStringLiteral(" PLN"));
        closeWindows();
    }
}

TEST_F(PurchaseCorrectionWindow, TheDueDateFollowsTheDaysAndTheDate)
{
    const int form = kel::test::insertId(*c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI, ROZLICZ) VALUES (:N, 14, false)"),
                                         {unique(QStringLiteral("przelew"))});
    TDokumentKFZForm* f = handMade();
    ASSERT_NE(f, nullptr);
    showActive(f);
    setHeader(f, QStringLiteral("DATA"), QDateTime(QDate(2017, 3, 10), QTime(9, 30)));
    f->PaymentFormChosen(form);
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT TERMINPLATNOSCI FROM KFZ WHERE ID = :K"), {f->DocumentId}).toDate(),
              QDate(2017, 3, 24));
    f->DateEntered(QDate(2017, 3, 12));
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT CAST(DATA AS date) || ' ' || TERMINPLATNOSCI FROM KFZ WHERE ID = :K"),
                       {f->DocumentId})
                  .toString(),
              QStringLiteral("2017-03-12 2017-03-26"));
    EXPECT_EQ(f->edtTerminPlatnosci->date(), QDate(2017, 3, 26));
    f->DueDateEntered(QDate(2017, 3, 31));
    EXPECT_EQ(f->edtDni->value(), 19);
}

// A failed look-up (the supplier's settings and name, the payment form's
// days, the rates, the lines) is shown and leaves the window's transaction
// usable: the same steps then go through on it.
TEST_F(PurchaseCorrectionWindow, AFailedLookUpLeavesTheTransactionUsable)
{
    const int form = kel::test::insertId(*c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI, ROZLICZ) VALUES (:N, 14, false)"),
                                         {unique(QStringLiteral("przelew"))});
    TDokumentKFZForm* f = handMade();
    ASSERT_NE(f, nullptr);
    showActive(f);
    setHeader(f, QStringLiteral("DATA"), QDateTime(QDate(2017, 3, 10), QTime(9, 30)));
    kel::db::Connection& tx = *f->Connection();
    const QString path = kel::test::value(tx, QStringLiteral("SHOW search_path")).toString();
    kel::test::exec(tx, QStringLiteral("SELECT set_config('search_path', 'pg_catalog', true)"));
    recorder().clear();
    f->SetCustomer(supplier);
    f->PaymentFormChosen(form);
    f->ReloadVatRates();
    f->RefreshLines();
    EXPECT_GE(recorder().count(), 4u);
    for (const auto& m : recorder().messages())
        EXPECT_EQ(m.kind(), DialogKind::Error) << m.text().toStdString();
    kel::test::exec(tx, QStringLiteral("SELECT set_config('search_path', :P, true)"), {path});
    ASSERT_TRUE(IsTransactionUsable(tx));
    recorder().clear();
    f->SetCustomer(supplier);
    f->PaymentFormChosen(form);
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_FALSE(f->edtKontrahent->text().isEmpty());
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT TERMINPLATNOSCI FROM KFZ WHERE ID = :K"), {f->DocumentId}).toDate(),
              QDate(2017, 3, 24));
}

// A foreign-currency correction asks for its rate date; with it the save
// numbers the correction and writes its return issue in the one commit
// another workstation then sees.
TEST_F(PurchaseCorrectionWindow, TheSaveAsksTheRateDateAndCommitsTheIssueWithIt)
{
    const int eur = md->currency(QStringLiteral("EUR"), QStringLiteral("EUR"));
    QList<int> receipts;
    const int fz = invoice({QStringLiteral("10")}, receipts, eur);
    TDokumentKFZForm* f = prepared(fz);
    ASSERT_NE(f, nullptr);
    showActive(f);
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT KURSWALUTY FROM KFZ WHERE ID = :K"), {f->DocumentId}).toString(),
              QStringLiteral("4.2000"));
    setHeader(f, QStringLiteral("NRORG"), QStringLiteral("KOR/1"));
    const int line = firstLine(f);
    ASSERT_TRUE(f->EditLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("-2")));
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE KFZ_X_POZYCJA SET X_MAGAZYN = :M WHERE ID = :L"), {w, line});
    recorder().clear();
    EXPECT_FALSE(f->SavePurchaseCorrection());
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Brak określonej daty dla kursu waluty."));
    EXPECT_TRUE(f->NumberText.contains(TBaseDokumentForm::NewDocumentText()));

    setHeader(f, QStringLiteral("DATAKURSU"), QDate(2017, 2, 28));
    f->SaveAnswers.WarehousesChosen = true;
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    ASSERT_TRUE(f->SavePurchaseCorrection());
    EXPECT_EQ(recorder().pendingAnswers(), 0u);
    EXPECT_GT(f->IssueCreatedBySave(), 0);
    EXPECT_FALSE(f->NumberText.contains(TBaseDokumentForm::NewDocumentText()));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("KFZ ") + f->NumberText);
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT NR || ' ' || B_PRINTED || ' ' || (SELECT COUNT(*) FROM WZ_X_KFZ "
                                                      "WHERE X_KFZ = K.ID) FROM KFZ K WHERE ID = :K"),
                               {f->DocumentId})
                  .toString(),
              f->NumberText + QStringLiteral(" true 1"));
    // The supplier owes the two pieces back: 2 x 5.00 plus 23 %.
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT KWOTA FROM NALEZNOSC WHERE TYPDOKUMENTU = 6 AND X_DOKUMENT = :K"),
                               {f->DocumentId})
                  .toString(),
              QStringLiteral("12.30"));
    f->resize(900, 560);
    kel::test::processEvents(20);
    EXPECT_FALSE(kel::test::grabToPng(f, QStringLiteral("purchase_correction_saved")).isEmpty());
}

// The receipt list's "Korekta przyjęcia (ZEZ)" prepares the correction of
// a return issue and opens it through the opener for window type 6.
TEST_F(PurchaseCorrectionWindow, TheCorrectionOfAReturnIssueOpensInThisWindow)
{
    QList<int> receipts;
    const int fz = invoice({QStringLiteral("10")}, receipts);
    kel::test::MasterData::Issue i;
    i.warehouse = w;
    i.subtype = 2;
    i.customer = supplier;
    i.date = QStringLiteral("2017-03-20 10:00");
    const int zez = md->issue(i);
    md->issueLine(zez, goods, QStringLiteral("3"));
    kel::test::exec(*c, QStringLiteral("INSERT INTO ZEZ_X_PZ (X_WZ, X_PZ) VALUES (:W, :P)"), {zez, ReceiptOf(receipts[0])});
    kel::db::Connection* tx = OpenTransactionConnection(nullptr, true);
    const int kfz = CreateKFZFromZEZ(nullptr, zez, *tx);
    ASSERT_GT(kfz, 0);
    TDokumentKFZForm* f = openWindow(kfz, tx, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DocumentId, kfz);
    EXPECT_EQ(f->CorrectedInvoiceId(), fz);
    EXPECT_TRUE(f->Modified);
    EXPECT_EQ(f->LinesModel()->rowCount(), 1);
    EXPECT_EQ(f->LinesModel()->CellText(0, f->LinesModel()->ColumnOf(QStringLiteral("ILOSC"))), QStringLiteral("-3,000"));
}

} // namespace

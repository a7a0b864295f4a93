/*
 * Tests of the picker that adds lines to a purchase invoice, a sales correction or a purchase
 * correction. Goods, suppliers and document headers are written on c, while the lines are written
 * and read on tx. open() makes the document and notes its table, key column and id, through which
 * lineValue() and lineCount() read whichever document is current. A test selects goods, queues an
 * answer to the modal line editor and then calls AcceptPurchaseLine, which returns once the editor
 * is closed. Loops that open a document per case roll tx back before the next one.
 */
#include "documents/pickers/PurchasePicker.h"

#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "documents/lines/LineEditors.h"
#include "documents/pickers/PickerWindows.h"
#include "platform/db/Query.h"
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/support/Offscreen.h"
#include "ui/DecimalEdit.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using kel::Decimal;
using kel::pickertest::listedAmong;
using kel::pickertest::whenShown;
using kel::stocktest::at;
using kel::test::recorder;

enum class Mode { Invoice, SalesCorrection, PurchaseCorrection };

class PurchasePicker : public kel::pickertest::LinesFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // The two settings are given opposite values, so a picker that read ZEROWE instead of
        // FZ_ZEROWE would start with zero stock hidden and be noticed.
        WriteSettingBool(QStringLiteral("FZ_ZEROWE"), true);
        WriteSettingBool(QStringLiteral("ZEROWE"), false);
        WriteSettingBool(QStringLiteral("FILTER_WORDS"), true);
        MirtValues.B_MMAG = true;
        w = Warehouse(QStringLiteral("Główny"));
        // open() puts no warehouse into the picker's values, so AktMag is set to the one that
        // holds the stock.
        AktMag = w;
        vat8 = md->vatRate(QStringLiteral("8"));
        kawa = Goods(QStringLiteral("Kawa ziarnista Brazylia"), QStringLiteral("KZB"));
        // The rate 0.12 is expected again in CLO_STAWKA of an invoice line with these goods.
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET CLO_STAWKA = 0.12 WHERE ID = :T"), {kawa});
        pusty = Goods(QStringLiteral("Pusty"), QStringLiteral("PU"));
        // A service, listed under kind 2 and not among the goods of kind 0. Tests have to call
        // SetKind(2) before they can select it.
        montaz = Goods(QStringLiteral("Montaż"), QStringLiteral("MT"), QStringLiteral("0"), false, 2);
        // List checks look only at these ids, so other rows in TOWAR cannot disturb them.
        mine = {kawa, pusty, montaz};
        // The delivery costs 7.00 while the supplier's earlier invoice says 7.50, so a line price
        // taken from the wrong source shows up.
        Receipt(w, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("4"), QStringLiteral("7.00"));
        goodsVat = kel::test::value(*c, QStringLiteral("SELECT X_VAT FROM TOWAR WHERE ID = :T"), {kawa}).toInt();
    }

    // Every supplier made here has an earlier invoice for Kawa at 7.50 net and 9.23 gross,
    // whatever LastPrice says. A line that starts at price 0 therefore shows that the flag was
    // obeyed, not that there was no price to find.
    int supplier(bool LastPrice, bool Polish)
    {
        kel::test::MasterData::Customer k;
        // One test makes several suppliers, so each needs a name of its own.
        k.name = unique(QStringLiteral("Dostawca"));
        k.polish = Polish;
        k.supplier = true;
        const int id = md->customer(k);
        kel::test::exec(*c, QStringLiteral("UPDATE FIRMA SET B_OSTATNIA_CENA_ZAKUPU = :B WHERE ID = :F"), {LastPrice, id});
        // An earlier invoice of the supplier with the goods.
        const int fz = invoiceHeader(id, QStringLiteral("2017-04-01 10:00"));
        kel::test::exec(*c, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, CENABRUTTO, X_VAT) "
                                           "VALUES (:F, :T, 2, 7.50, 9.23, :V)"),
                        {fz, kawa, goodsVat});
        return id;
    }

    // Date needs the form "2017-05-25 10:00": the whole text becomes DATA and its first ten
    // characters, "2017-05-25", become DATAWYSTAWIENIA.
    int invoiceHeader(int Supplier, const QString& Date, bool Gross = false)
    {
        return kel::test::insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_WALUTA, B_BRUTTO) "
                                                      "VALUES (CAST(:D AS timestamp), CAST(:D1 AS date), :F, -1, :B)"),
                                   {Date, Date.left(10), Supplier, Gross});
    }

    // The document and its line query on the document's transaction.
    TPurchasePickerValues open(Mode M, int Supplier, bool Gross = false)
    {
        // The three modes differ in which of FzId, KfsId and KfzId is filled; the other two keep
        // their defaults. The lines query is opened on the matching table, so the id and the query
        // always belong to the same document.
        TPurchasePickerValues v;
        v.FirmaId = Supplier;
        v.Gross = Gross;
        v.CurrencyId = -1;
        v.DocumentDate = at(QStringLiteral("2017-05-25 10:00"));
        switch (M) {
        case Mode::Invoice:
            // The header goes in through c, outside the transaction of tx. Rolling tx back removes
            // the lines but not this row.
            v.FzId = invoiceHeader(Supplier, QStringLiteral("2017-05-25 10:00"), Gross);
            // The line table is named as the update table because the picker posts its new line
            // through this query.
            openLines(QStringLiteral("SELECT * FROM FZ_X_POZYCJA WHERE X_FZ = :F ORDER BY ID"), {v.FzId},
                      QStringLiteral("FZ_X_POZYCJA"));
            table = QStringLiteral("FZ_X_POZYCJA");
            column = QStringLiteral("X_FZ");
            document = v.FzId;
            break;
        case Mode::SalesCorrection:
            v.KfsId = kel::test::insertId(*c, QStringLiteral("INSERT INTO KFS (DATA, X_FIRMA, B_BRUTTO) "
                                                             "VALUES (CAST('2017-05-25 10:00' AS timestamp), :F, :B)"),
                                          {Supplier, Gross});
            openLines(QStringLiteral("SELECT * FROM KFS_X_POZYCJA WHERE X_KFS = :K ORDER BY ID"), {v.KfsId},
                      QStringLiteral("KFS_X_POZYCJA"));
            table = QStringLiteral("KFS_X_POZYCJA");
            column = QStringLiteral("X_KFS");
            document = v.KfsId;
            break;
        case Mode::PurchaseCorrection:
            v.KfzId = kel::test::insertId(*c, QStringLiteral("INSERT INTO KFZ (DATA, X_FIRMA, B_BRUTTO) "
                                                             "VALUES (CAST('2017-05-25 10:00' AS timestamp), :F, :B)"),
                                          {Supplier, Gross});
            openLines(QStringLiteral("SELECT * FROM KFZ_X_POZYCJA WHERE X_KFZ = :K ORDER BY ID"), {v.KfzId},
                      QStringLiteral("KFZ_X_POZYCJA"));
            table = QStringLiteral("KFZ_X_POZYCJA");
            column = QStringLiteral("X_KFZ");
            document = v.KfzId;
            break;
        }
        return v;
    }

    // A column of the document's one line, read in the document's transaction.
    QString lineValue(const QString& Expr)
    {
        // Expr goes into the SQL as it stands, so it can be a column or a whole expression joining
        // several. The line with the highest ID is read: when a test has put in an earlier line,
        // the answer still comes from the one the picker added last. All three parts are filled in
        // by a single arg call, so a percent sign inside Expr is not taken for a placeholder.
        return kel::test::value(*tx, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :D ORDER BY ID DESC LIMIT 1")
                                         .arg(Expr, table, column),
                                {document})
            .toString();
    }
    // Counts rows in the table itself, independently of what the lines query currently holds.
    int lineCount()
    {
        return kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :D").arg(table, column), {document})
            .toInt();
    }

    void showPicker(TSelectTowarDoFakturyZakupuForm& P)
    {
        P.show();
        kel::test::processEvents();
    }

    // Answers the invoice line editor: what it showed, then OK (or Cancel);
    // Keep ticks "remember the rate" at rate KeepVat.
    void answerInvoiceEditor(bool Ok = true, int KeepVat = 0)
    {
        // Ok and KeepVat are captured by value because the timer runs this body after the method
        // has returned. What the editor showed is stored before the click, which closes it.
        whenShown<TEditTowarDoFZPozycjaForm>([this, Ok, KeepVat](TEditTowarDoFZPozycjaForm& f) {
            stockShown = f.lblStan->text();
            supplierPrices = f.lstCenyDostawcy->count();
            kel::test::grabToPng(&f, QStringLiteral("purchase_picker_invoice_line"));
            // The rate is picked by its id in the combo's data, not by position. KeepVat 0 leaves
            // the rate the editor came up with, which is what most cases want to check.
            if (KeepVat != 0) {
                f.cmbVat->setCurrentIndex(f.cmbVat->findData(KeepVat));
                f.chkZapamietajVat->setChecked(true);
            }
            (Ok ? f.btnOK : f.btnCancel)->click();
        });
    }

    // table, column and document describe the document open() made last; stockShown and
    // supplierPrices come from the last invoice editor answered.
    int w = 0, vat8 = 0, kawa = 0, pusty = 0, montaz = 0, goodsVat = 0, document = 0;
    QList<int> mine;
    QString table, column, stockShown;
    int supplierPrices = 0;
};

// Invoice mode: the price, rate, quantity and text a new line starts with,
// as the supplier, the document's price mode and a kept rate decide.
TEST_F(PurchasePicker, InvoiceLineStartsFromTheSupplierThePriceModeAndTheKeptRate)
{
    const int lastPl = supplier(true, true);
    const int plainPl = supplier(false, true);
    const int foreign = supplier(true, false);
    // In vat, 0 stands for the goods' own rate and -1 for the 8 % rate, as their real ids are
    // known only at run time. Other values, such as the -5 of the foreign supplier, are compared
    // as they are.
    const struct Case {
        const char* what;
        int supplier;
        bool gross;
        bool keepFirst; // a first line keeps the 8 % rate for the one checked
        int goods;
        QString price;  // CENANETTO, or CENABRUTTO of a gross invoice, as written
        int vat;        // 0: the goods' own rate
        QString quantityAndText;
    } cases[] = {
        {"last price, net", lastPl, false, false, kawa, QStringLiteral("7.5000"), 0, QStringLiteral("0.00000 -")},
        {"last price, gross", lastPl, true, false, kawa, QStringLiteral("9.23"), 0, QStringLiteral("0.00000 -")},
        {"no last price", plainPl, false, false, kawa, QStringLiteral("0.0000"), 0, QStringLiteral("0.00000 -")},
        {"no last price, gross", plainPl, true, false, kawa, QStringLiteral("0.00"), 0, QStringLiteral("0.00000 -")},
        {"foreign supplier", foreign, false, false, kawa, QStringLiteral("7.5000"), -5, QStringLiteral("0.00000 -")},
        {"foreign, rate kept", foreign, false, true, kawa, QStringLiteral("7.5000"), -1, QStringLiteral("0.00000 -")},
        {"polish, rate kept", plainPl, false, true, kawa, QStringLiteral("0.0000"), -1, QStringLiteral("0.00000 -")},
        {"service", plainPl, false, false, montaz, QStringLiteral("0.0000"), 0,
         QStringLiteral("1.00000 ") + kel::test::value(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {montaz})
                                          .toString()},
    };
    // Each case gets a new picker, and a kept rate does not pass from one to the next: the service
    // case follows two with a kept rate and still expects the goods' own.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TSelectTowarDoFakturyZakupuForm p(nullptr, nullptr, lines.get(), nullptr, open(Mode::Invoice, k.supplier, k.gross));
        showPicker(p);
        // The rate is remembered by the picker, so the first line has to go through the same p as
        // the line checked. Pusty is used for it, and Kawa must then start at 8 % even with the
        // foreign supplier, where -5 would apply otherwise.
        if (k.keepFirst) {
            select(p, pusty);
            answerInvoiceEditor(true, vat8);
            ASSERT_TRUE(p.AcceptPurchaseLine());
            EXPECT_EQ(p.LastVatId(), vat8);
        }
        if (k.goods == montaz) {
            p.SetKind(2);
            kel::test::processEvents();
        }
        select(p, k.goods);
        recorder().clear();
        answerInvoiceEditor();
        ASSERT_TRUE(p.AcceptPurchaseLine());
        for (const auto& m : recorder().messages())
            ADD_FAILURE() << "said: " << m.text().toStdString();
        // The text carries the scale of the column, so the net price reads 7.5000 and the gross
        // one 9.23.
        EXPECT_EQ(lineValue(k.gross ? QStringLiteral("CENABRUTTO::text") : QStringLiteral("CENANETTO::text")), k.price);
        // For "foreign, rate kept" -1 turns into vat8; for "foreign supplier" -5 passes through
        // unchanged.
        const int vat = k.vat == 0 ? goodsVat : k.vat == -1 ? vat8 : k.vat;
        EXPECT_EQ(lineValue(QStringLiteral("X_VAT")).toInt(), vat);
        // Goods start with quantity 0 and no text, which COALESCE shows as "0.00000 -". A service
        // starts with quantity 1 and its own name as the text.
        EXPECT_EQ(lineValue(QStringLiteral("ILOSC::text || ' ' || COALESCE(TRESC, '-')")), k.quantityAndText);
        if (k.goods == kawa) {
            EXPECT_EQ(lineValue(QStringLiteral("CLO_STAWKA::text")), QStringLiteral("0.12"));
            // The 4 pieces of the receipt, shown with a decimal comma.
            EXPECT_EQ(stockShown, QStringLiteral("4,000"));
            // The supplier's one earlier invoice is listed even when its price is not proposed for
            // the line.
            EXPECT_EQ(supplierPrices, 1);
        }
        // With a kept rate the line of Pusty counts too.
        EXPECT_EQ(lines->recordCount(), k.keepFirst ? 2 : 1);
        p.close();
        // The query runs on tx and goes before it, and the rollback needs the connection still
        // alive. Without the rollback the lines of this case would stay in an open transaction.
        lines.reset();
        RollbackTransaction(*tx);
        tx.reset();
    }
}

// The corrections: the line number after the highest, both rates at the
// goods' rate, the values before typed only where the caller allows it,
// prices in the correction's mode and a text service's text.
TEST_F(PurchasePicker, CorrectionLinesTakeTheNextNumberBothRatesAndTheTypedValues)
{
    const int customer = supplier(false, true);
    const struct Case {
        const char* what;
        Mode mode;
        bool gross;
        bool editorsEnabled;
        int goods;
        QString expected; // LP ILOSC_OLD ILOSC price before, price change (the mode's), B_Z_FZ
        bool beforeAt8;   // the rate before typed as 8 %
    } cases[] = {
        {"sales correction, net", Mode::SalesCorrection, false, false, kawa,
         QStringLiteral("5 0.00000 2.00000 0.00 1.5000 -"), false},
        {"sales correction, gross, before typed", Mode::SalesCorrection, true, true, kawa,
         QStringLiteral("5 3.00000 -2.00000 10.00 1.50 -"), true},
        {"purchase correction, net", Mode::PurchaseCorrection, false, false, kawa,
         QStringLiteral("5 0.000 2.00000 0.00 1.5000 false"), false},
        {"purchase correction, service text", Mode::PurchaseCorrection, false, true, montaz,
         QStringLiteral("5 3.000 -2.00000 10.00 1.5000 false"), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TPurchasePickerValues v = open(k.mode, customer, k.gross);
        // Decides whether the editor lets the user type the quantity, price and rate before the
        // correction.
        v.EditorsEnabled = k.editorsEnabled;
        const bool sales = k.mode == Mode::SalesCorrection;
        // A line already numbered 4.
        kel::test::exec(*tx, QStringLiteral("INSERT INTO %1 (%2, X_TOWAR, LP, ILOSC, X_VAT) VALUES (:D, :T, 4, 0, :V)")
                                 .arg(table, column),
                        {document, pusty, goodsVat});
        // The line numbered 4 was inserted by plain SQL, past the query, so the query has to read
        // it in. As it is the only line, the expected 5 proves that the number follows the highest
        // one; counting lines would give 2.
        lines->refresh();
        TSelectTowarDoFakturyZakupuForm p(nullptr, nullptr, lines.get(), nullptr, v);
        showPicker(p);
        if (k.goods == montaz) {
            p.SetKind(2);
            kel::test::processEvents();
        }
        select(p, k.goods);
        // beforeEnabled starts as the opposite of what is expected and startAtGoods as false, so
        // the checks below fail if the editor was never answered.
        bool beforeEnabled = !k.editorsEnabled, startAtGoods = false, textShown = false;
        QString priceCaption, source;
        // Written against the common base so that both correction editors share one answer.
        const auto answer = [&](TCorrectionLineForm& f) {
            // True only if all three fields are enabled. In the cases without typing it is enough
            // that one of them is disabled, so this does not prove that each one is.
            beforeEnabled = f.edtIloscPrzed->isEnabled() && f.edtPozycja->isEnabled() && f.cmbVatPrzed->isEnabled();
            // Has to be read before the rate is changed below, as it checks what the editor
            // started with.
            startAtGoods = f.cmbVatPrzed->currentData().toInt() == goodsVat && f.cmbVatPo->currentData().toInt() == goodsVat;
            priceCaption = f.lblCenaPrzed->text();
            // isHidden() tells whether the label itself was hidden, regardless of the state of its
            // parents. A hidden label gives an empty text, as expected for sales corrections.
            source = f.lblZrodlo->isHidden() ? QString() : f.lblZrodlo->text();
            textShown = f.TextShown();
            kel::test::grabToPng(&f, sales ? QStringLiteral("purchase_picker_kfs_line")
                                           : QStringLiteral("purchase_picker_kfz_line"));
            // The 3 pieces typed here are what allows the change of -2 further down, leaving 1.
            // Without typing the quantity before stays 0, and only an increase makes sense.
            if (k.editorsEnabled) {
                f.edtIloscPrzed->setValue(Decimal(3));
                f.edtCenaPrzed->setValue(Decimal(10));
                f.cmbVatPrzed->setCurrentIndex(f.cmbVatPrzed->findData(vat8));
            }
            // Less than there was only where a quantity before was typed.
            f.edtKorektaIlosci->setValue(Decimal(k.editorsEnabled ? -2 : 2));
            f.edtKorektaCeny->setValue(Decimal::parse(u"1.50").value());
            if (f.TextShown())
                f.edtTresc->setPlainText(QStringLiteral("Montaż regału"));
            f.btnOK->click();
        };
        // The window is looked up by its own type, hence one call for each editor. Capturing by
        // reference works because AcceptPurchaseLine runs the body before the locals of this
        // iteration go away.
        if (sales)
            whenShown<TEditTowarDoKFSPozycjaForm>([&](TEditTowarDoKFSPozycjaForm& f) { answer(f); });
        else
            whenShown<TEditTowarDoKFZPozycjaForm>([&](TEditTowarDoKFZPozycjaForm& f) { answer(f); });
        recorder().clear();
        ASSERT_TRUE(p.AcceptPurchaseLine());
        for (const auto& m : recorder().messages())
            ADD_FAILURE() << "said: " << m.text().toStdString();
        EXPECT_EQ(beforeEnabled, k.editorsEnabled);
        EXPECT_TRUE(startAtGoods);
        EXPECT_EQ(priceCaption, k.gross ? QStringLiteral("Cena brutto przed korektą:")
                                        : QStringLiteral("Cena netto przed korektą:"));
        // The label agrees with B_Z_FZ, which is expected to be false on the same line: the line
        // does not come from the purchase invoice.
        EXPECT_EQ(source, sales ? QString() : QStringLiteral("pozycja spoza faktury zakupu"));
        EXPECT_EQ(textShown, k.goods == montaz);

        // Only the price pair of the correction's own mode is checked. The change is written as
        // 1.5000 in CENANETTO and as 1.50 in CENABRUTTO.
        const QString price = k.gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO");
        // ILOSC and the price column hold the change, not the result, while the columns ending in
        // _OLD hold the values before. That is why ILOSC can be -2.
        EXPECT_EQ(lineValue(QStringLiteral("LP::text || ' ' || ILOSC_OLD::text || ' ' || ILOSC::text || ' ' || "
                                           "%1_OLD::text || ' ' || %1::text || ' ' || %2")
                                .arg(price, sales ? QStringLiteral("'-'") : QStringLiteral("B_Z_FZ::text"))),
                  k.expected);
        // X_VAT means different things in the two tables. In KFS_X_POZYCJA it is the rate before
        // and X_VAT_NEW the one after; in KFZ_X_POZYCJA it is the rate after and X_VAT_OLD the one
        // before.
        const QString before = sales ? QStringLiteral("X_VAT") : QStringLiteral("X_VAT_OLD");
        const QString after = sales ? QStringLiteral("X_VAT_NEW") : QStringLiteral("X_VAT");
        EXPECT_EQ(lineValue(before).toInt(), k.beforeAt8 ? vat8 : goodsVat);
        // Typing 8 % as the rate before must not carry over to the rate after, which stays at the
        // goods' own.
        EXPECT_EQ(lineValue(after).toInt(), goodsVat);
        EXPECT_EQ(lineValue(QStringLiteral("X_TOWAR")).toInt(), k.goods);
        EXPECT_EQ(lineValue(QStringLiteral("COALESCE(TRESC, '-')")),
                  k.goods == montaz ? QStringLiteral("Montaż regału") : QStringLiteral("-"));
        p.close();
        lines.reset();
        RollbackTransaction(*tx);
        tx.reset();
    }
}

// The line that fills a line of the invoice's purchase order is tied to it;
// goods the order lacks stay untied.
TEST_F(PurchasePicker, InvoiceLineIsTiedToItsPurchaseOrderLine)
{
    const int firm = supplier(false, true);
    const int zmw = kel::test::insertId(*c, QStringLiteral("INSERT INTO ZMW (X_FIRMA, DATA, X_ZM_STATUS) "
                                                           "VALUES (:F, CAST('2017-05-20 10:00' AS timestamp), 1)"),
                                        {firm});
    // The order asks for Kawa only, so Pusty is the goods without a matching order line.
    const int orderLine = kel::test::insertId(*c, QStringLiteral("INSERT INTO ZMW_X_POZYCJA (X_ZMW, X_TOWAR, ILOSC, X_ZM_STATUS) "
                                                                 "VALUES (:Z, :T, 5, 1)"),
                                              {zmw, kawa});
    TPurchasePickerValues v = open(Mode::Invoice, firm);
    // open() does not fill ZmwId; without it the picker's values would not name the order.
    v.ZmwId = zmw;
    TSelectTowarDoFakturyZakupuForm p(nullptr, nullptr, lines.get(), nullptr, v);
    showPicker(p);
    const struct {
        int goods;
        int expected;
    } cases[] = {{kawa, orderLine}, {pusty, 0}};
    // Both lines go into the same invoice. lineValue() reads the newest, so the second pass sees
    // the line of Pusty, whose NULL reference COALESCE turns into 0.
    for (const auto& k : cases) {
        select(p, k.goods);
        answerInvoiceEditor();
        ASSERT_TRUE(p.AcceptPurchaseLine());
        EXPECT_EQ(lineValue(QStringLiteral("COALESCE(X_ZMW_X_POZYCJA, 0)")).toInt(), k.expected);
    }
}

TEST_F(PurchasePicker, CancelLeavesNoRowInEveryMode)
{
    const int firm = supplier(true, true);
    // Each mode opens an editor of another class, so cancelling is checked for all three.
    for (Mode m : {Mode::Invoice, Mode::SalesCorrection, Mode::PurchaseCorrection}) {
        SCOPED_TRACE(int(m));
        TSelectTowarDoFakturyZakupuForm p(nullptr, nullptr, lines.get(), nullptr, open(m, firm));
        showPicker(p);
        select(p, kawa);
        if (m == Mode::Invoice)
            answerInvoiceEditor(false);
        else if (m == Mode::SalesCorrection)
            whenShown<TEditTowarDoKFSPozycjaForm>([](TEditTowarDoKFSPozycjaForm& f) { f.btnCancel->click(); });
        else
            whenShown<TEditTowarDoKFZPozycjaForm>([](TEditTowarDoKFZPozycjaForm& f) { f.btnCancel->click(); });
        EXPECT_FALSE(p.AcceptPurchaseLine());
        // The query must have left the insert it was in. The two checks after it differ: one looks
        // at the rows the query holds, the other at the table.
        EXPECT_EQ(lines->state(), kel::db::Query::State::Browse);
        EXPECT_EQ(lines->recordCount(), 0);
        EXPECT_EQ(lineCount(), 0);
        p.close();
        lines.reset();
        RollbackTransaction(*tx);
        tx.reset();
    }
}

TEST_F(PurchasePicker, RefusedLineIsRolledBackWithOneErrorAndTheDocumentGoesOn)
{
    // Must stay ahead of the trigger below: supplier() inserts into FZ_X_POZYCJA on c and would
    // wait for the lock that creating the trigger holds on tx.
    const int firm = supplier(true, true);
    TPurchasePickerValues v = open(Mode::Invoice, firm);
    // Some earlier work of the document in its transaction.
    kel::test::exec(*tx, QStringLiteral("UPDATE FZ SET NRORG = 'F/7' WHERE ID = :F"), {document});
    // Function and trigger are created inside the document's transaction, so the rollback in
    // TearDown removes both and other tests never meet them.
    kel::test::exec(*tx, QStringLiteral("CREATE FUNCTION pg_temp.fz_odmowa() RETURNS trigger LANGUAGE plpgsql AS "
                                        "$$BEGIN RAISE EXCEPTION 'odmowa pozycji'; END$$"));
    kel::test::exec(*tx, QStringLiteral("CREATE TRIGGER fz_odmowa BEFORE INSERT ON FZ_X_POZYCJA FOR EACH ROW "
                                        "EXECUTE FUNCTION pg_temp.fz_odmowa()"));
    TSelectTowarDoFakturyZakupuForm p(nullptr, nullptr, lines.get(), nullptr, v);
    showPicker(p);
    select(p, kawa);
    recorder().clear();
    answerInvoiceEditor();
    // After an error PostgreSQL refuses further statements in a transaction until something is
    // rolled back. The reads on tx below therefore work only if the picker undid its own line, and
    // 'F/7' survives only if it undid no more than that.
    EXPECT_FALSE(p.AcceptPurchaseLine());
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("odmowa pozycji")));
    EXPECT_EQ(lines->state(), kel::db::Query::State::Browse);
    EXPECT_EQ(lines->recordCount(), 0);
    EXPECT_EQ(lineCount(), 0);
    // The transaction is usable and keeps what it did before.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT NRORG FROM FZ WHERE ID = :F"), {document}).toString(),
              QStringLiteral("F/7"));
}

// With word filtering, two words in any order; with zero stock hidden the
// goods without stock go, the services stay; each kind keeps its text.
TEST_F(PurchasePicker, WordsInAnyOrderZeroStockHidesGoodsNotServices)
{
    const int firm = supplier(false, true);
    TSelectTowarDoFakturyZakupuForm p(nullptr, nullptr, lines.get(), nullptr, open(Mode::Invoice, firm));
    showPicker(p);
    EXPECT_TRUE(p.ShowZeroStock()) << "FZ_ZEROWE";
    const auto names = [&](const QList<int>& Ids) {
        QStringList out;
        for (int id : Ids)
            out << kel::test::value(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {id}).toString();
        return out;
    };
    // Applies the text at once. Stopping the timer keeps a delayed refresh from arriving in the
    // middle of a later check, and the parameters have to be set before the refresh that uses
    // them.
    const auto filter = [&](const QString& Text) {
        p.edtZnajdz->setText(Text);
        p.tmrFilter->stop();
        p.SetFilterParams(Text);
        p.RefreshKeepingGoods();
    };
    // "kawa herbata" finds nothing because every word has to match, and "ZIARNISTA kawa" shows
    // that case does not matter. Montaż is listed with zero stock hidden as well as shown.
    const struct {
        QString text;
        bool zero;
        int kind;
        QList<int> expected;
    } cases[] = {
        {QStringLiteral("brazylia kawa"), true, 0, {kawa}},
        {QStringLiteral("ZIARNISTA kawa"), true, 0, {kawa}},
        {QStringLiteral("kawa herbata"), true, 0, {}},
        {QString(), true, 0, {kawa, pusty}},
        {QString(), false, 0, {kawa}},
        {QString(), false, 2, {montaz}},
        {QString(), true, 2, {montaz}},
    };
    for (const auto& k : cases) {
        // The kind goes first because changing it also swaps the search text, as the end of this
        // test shows. filter() then puts in the text of the case.
        p.SetKind(k.kind);
        p.SetShowZeroStock(k.zero);
        filter(k.text);
        kel::test::processEvents();
        QStringList expected = names(k.expected);
        // Expected names follow the order of the ids and the listed ones the order of the list, so
        // both are sorted before comparing.
        std::sort(expected.begin(), expected.end());
        QStringList got = listedAmong(p, mine);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << k.text.toStdString() << " zero " << k.zero << " kind " << k.kind;
    }
    // The goods' text comes back with the goods.
    p.SetKind(0);
    filter(QStringLiteral("kawa"));
    // The last text used under kind 2 was the empty one of the cases above, so that is what has to
    // appear here, and not "kawa".
    p.SetKind(2);
    EXPECT_TRUE(p.edtZnajdz->text().isEmpty());
    p.SetKind(0);
    EXPECT_EQ(p.edtZnajdz->text(), QStringLiteral("kawa"));
    select(p, kawa);
    kel::test::grabToPng(&p, QStringLiteral("purchase_picker"));
    p.close();
}

TEST_F(PurchasePicker, LauncherRowOpensThePickerAndPreparesItsListsForTheLineEdit)
{
    RegisterPickerWindows();
    EXPECT_TRUE(WindowRegistered(QStringLiteral("ShowSelectTowarDoFakturyZakupuForm")));
    const int firm = supplier(true, true);
    TPurchasePickerValues v = open(Mode::Invoice, firm);
    // Hidden goods on purpose: a line may refer to goods hidden since it was written, and its
    // editor still needs them.
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET UKRYTY = true WHERE ID = :T"), {montaz});
    const QVariantMap values{{QStringLiteral("FzId"), v.FzId}, {QStringLiteral("FirmaId"), firm},
                             {QStringLiteral("GoodsId"), montaz},
                             {QStringLiteral("DocumentDate"), v.DocumentDate}};
    // The last argument is the kind the picker starts in. The window comes back prepared but not
    // shown, and without a parent that would delete it.
    QPointer<TBaseForm> prepared(ShowSelectTowarDoFakturyZakupuForm(nullptr, tx.get(), lines.get(), values, nullptr, 2));
    auto* picker = qobject_cast<TSelectTowarDoFakturyZakupuForm*>(prepared.data());
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(picker->Kind(), 2);
    // The line's goods is there for the editor, hidden as it is.
    EXPECT_EQ(picker->CurrentGoodsId(), montaz);
    TEditTowarDoFZPozycjaForm editor(nullptr, tx.get());
    // The method is called by its name, so a renamed method or a changed signature still compiles.
    // The call would then do nothing, and the checks on the editor below would fail. Kawa is
    // passed although the picker stands on Montaż, so the result must come from the argument.
    QMetaObject::invokeMethod(picker, "PrepareInvoiceLineEditor", Q_ARG(TEditTowarDoFZPozycjaForm*, &editor),
                              Q_ARG(int, kawa));
    EXPECT_EQ(editor.GoodsId, kawa);
    // Stock and supplier prices come from the one receipt of 4 pieces and the one earlier invoice
    // made by supplier().
    EXPECT_EQ(editor.StockText, QStringLiteral("4,000"));
    EXPECT_EQ(editor.SupplierPrices.size(), 1);
    // The test owns the window. If it had been destroyed already, the QPointer would be null and
    // the delete would do nothing.
    delete prepared.data();
}

} // namespace

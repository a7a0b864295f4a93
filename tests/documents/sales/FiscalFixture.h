/*
 * Runs the receipt window against a printer driver that plays back prepared answers and notes each
 * print it is given. SetUp writes the printer row and puts the driver in place of the current one,
 * and TearDown puts the former one back. A test commits a receipt, sets the driver's answers,
 * queues the user's answers to the coming messages and then triggers printing. Afterwards it
 * compares the messages shown, the driver's records and the document's row, which is read over a
 * second connection so that only committed changes count.
 */
#pragma once

// The receipt printing tests: this computer's printer row in DF, a driver
// that answers from a script and records what it was asked, receipts
// committed on the main connection and opened in the receipt window.
#include "tests/documents/sales/SalesFixture.h"

#include "core/DrukarkiGlobals.h"
#include "core/vornNetId.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"
#include "ui/FiscalPrinterDriver.h"

#include <QStringList>

#include <functional>

namespace kel::salestest {

// Answers as scripted: whether the printer answers, the receipt numbers it
// gives one call after another (the last one repeats), what PrintPF
// returns and reports. Keeps every receipt it was given.
class TScriptedDriver : public TFiscalPrinterDriver {
public:
    // One print as the driver received it, with the text positions already turned into strings, so
    // a test can compare it after the call is over.
    struct TPrinted {
        std::vector<TPozycjaPF> Items;
        QStringList Names, Symbols;
        double Total = 0;
        QString Footer;
        QString SystemNo;
        double Date = 0;
        int Typ = 0;
    };

    bool Connected = true;
    // Used up from the front: with 57 and 58 in the list the calls return 57, 58, 58 and so on.
    QStringList Numbers;
    bool PrintResult = true;
    // Set apart from PrintResult, so a test can combine a failed print with any reported outcome.
    TFiscalPrintOutcome Outcome = TFiscalPrintOutcome::Printed;
    // Runs inside PrintPF (a printer that takes its time).
    std::function<void()> WhilePrinting;

    QStringList Calls;
    QList<TPrinted> Printed;

    bool CheckConnection(const TDFConfig&, const TDFTexts&) override
    {
        Calls << QStringLiteral("CheckConnection");
        return Connected;
    }
    QString NrParagonu(const TDFConfig&, const TDFTexts&) override
    {
        Calls << QStringLiteral("NrParagonu");
        // Without prepared numbers the answer is an empty string.
        if (Numbers.isEmpty())
            return {};
        return Numbers.size() > 1 ? Numbers.takeFirst() : Numbers.first();
    }
    bool PrintPF(const TDFConfig& Config, const TDFTexts& Texts, const std::vector<TPozycjaPF>& Items, double Total,
                 uint32_t, uint32_t Footer, double, int32_t, int32_t Typ, double Date, uint32_t SystemNo) override
    {
        Calls << QStringLiteral("PrintPF");
        TPrinted p;
        p.Items = Items;
        for (const TPozycjaPF& i : Items) {
            // Names and Symbols run parallel to Items: entry n of each belongs to item n. They are
            // looked up now, while the text block passed to this call is at hand.
            p.Names << Texts.Text(i.Nazwa);
            p.Symbols << Texts.Text(i.Vat);
        }
        p.Total = Total;
        p.Footer = Texts.Text(Footer);
        p.SystemNo = Texts.Text(SystemNo);
        p.Date = Date;
        p.Typ = Typ;
        Q_UNUSED(Config);
        // Stored before WhilePrinting runs, so the callback already finds this receipt in the
        // list.
        Printed << p;
        if (WhilePrinting)
            WhilePrinting();
        return PrintResult;
    }
    TFiscalPrintOutcome LastPrintOutcome() override { return Outcome; }
    // Refuses to cancel and leaves no entry in Calls.
    bool CancelPF(const TDFConfig&, const TDFTexts&) override { return false; }
};

class FiscalFixture : public SalesFixture {
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        InstallDocumentOpener();
        vat23 = md->vat23();
        vat8 = md->vatRate(QStringLiteral("8"));
        goods = Goods(QStringLiteral("Mleko"), QStringLiteral("M1"));
        // Puts 500 pieces into the warehouse, so the receipts have stock to sell from.
        Receipt(w, QStringLiteral("2020-01-01 10:00"), goods, QStringLiteral("500"), QStringLiteral("1.00"));
        cash = kel::test::insertId(*c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (DNI, NAZWA, ROZLICZ) "
                                                      "VALUES (0, 'gotówka', true)"));
        goodsName = kel::test::value(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :G"), {goods}).toString();
        kel::test::exec(*c, QStringLiteral("DELETE FROM DF"));
        // Needs vat23 and vat8, which go into the row's rate columns, so it comes after they are
        // read.
        printerRow(1, 1);
        previous = SetFiscalPrinterDriver(&driver);
        // Drops messages from the preparation, so texts() starts with those of the test.
        kel::test::recorder().clear();
    }

    void TearDown() override
    {
        // The driver is a member of the fixture, so the program must stop pointing at it before
        // the fixture is destroyed.
        SetFiscalPrinterDriver(previous);
        kel::test::exec(*c, QStringLiteral("DELETE FROM DF"));
        SalesFixture::TearDown();
    }

    // This computer's printer: rate A holds 23 %, B 8 %.
    void printerRow(int Typ, int Protokol)
    {
        // Clearing first keeps a single row, also when a test calls this again for another printer
        // type.
        kel::test::exec(*c, QStringLiteral("DELETE FROM DF"));
        kel::test::exec(*c,
                        QStringLiteral("INSERT INTO DF (HOST, COM, TYP, PROTOKOL, TYP_PODLACZENIA, SZUFLADA, A, B, NRDF, L1) "
                                       "VALUES (:H, 3, :T, :P, 2, 3, :A, :B, 'BCD1234567', 'Dok. [nr]')"),
                        {GetLocalComputerName(), Typ, Protokol, vat23, vat8});
    }

    // A committed receipt of the customer with lines (gross price, rate).
    int receipt(const QList<QPair<QString, int>>& Lines)
    {
        const int fs = md->invoice({.customer = customer, .receipt = true});
        // Paid in cash and due on the day of issue.
        kel::test::exec(*c, QStringLiteral("UPDATE FS SET X_FORMAPLATNOSCI = :F, TERMINPLATNOSCI = DATA WHERE ID = :ID"),
                        {cash, fs});
        for (const auto& [price, vat] : Lines) {
            kel::test::MasterData::InvoiceLine l;
            // The lines share one article and differ in price and rate.
            l.goods = goods;
            l.grossPrice = price;
            l.vat = vat;
            l.warehouse = w;
            md->invoiceLine(fs, l);
        }
        return fs;
    }

    static void script(std::initializer_list<kel::ui::ModalResult> Answers)
    {
        // Queued before the action that shows the messages, in the order in which they will
        // appear.
        for (kel::ui::ModalResult a : Answers)
            kel::test::recorder().answer(a);
    }
    static QStringList texts()
    {
        QStringList out;
        for (const auto& m : kel::test::recorder().messages())
            out << m.text();
        return out;
    }

    // The receipt's row as another workstation sees it.
    QString row(int Fs)
    {
        // The fields are joined as registered, index, number, device, pending and number before
        // the print, for example true|58|58|BCD1234567|false| with an empty last field. COALESCE
        // is needed because one NULL would turn the whole joined text into NULL.
        return kel::test::value(*other,
                                QStringLiteral("SELECT COALESCE(ZAREJ, false) || '|' || COALESCE(IDXPAR, 0) || '|' || "
                                               "COALESCE(NRPAR, '') || '|' || COALESCE(NRDF, '') || '|' || "
                                               "PF_DRUK_OCZEKUJE || '|' || COALESCE(PF_DRUK_NR_PRZED, '') "
                                               "FROM FS WHERE ID = :F"),
                                {Fs})
            .toString();
    }

    TScriptedDriver driver;
    TFiscalPrinterDriver* previous = nullptr;
    int vat23 = 0, vat8 = 0, goods = 0, cash = 0;
    QString goodsName;
};

} // namespace kel::salestest

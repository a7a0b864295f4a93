// A receipt from the receipt window on simulated printers: through the
// installed driver (libKelDF.so) to a Posnet Thermal printer simulator on a
// pseudo-terminal, a printer that falls silent after printing, and the
// Elemis route with the built fiskgate and the printer library stand-in.
#include "tests/documents/sales/FiscalFixture.h"

#include "core/MirtSettings.h"
#include "fiscal/driver/Driver.h"
#include "fiscal/link/KelDFDriver.h"
#include "tests/support/fiscaldriver/ThermalRig.h"
#include "tests/support/fprnuser/FiskgateRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kel::salestest;
using kel::test::exec;
using kel::test::recorder;
using kel::ui::ModalResult;

namespace {


// The installed driver, with a printer that falls silent once it printed.
class TFallsSilent : public TKelDFDriver {
public:
    // Keeps a reference, so the simulator must outlive this driver; here it belongs to the
    // fixture's port, which lasts for the whole test.
    explicit TFallsSilent(kel::test::ThermalSimulator& Printer) : m_printer(Printer) {}
    bool PrintPF(const TDFConfig& Config, const TDFTexts& Texts, const std::vector<TPozycjaPF>& Items, double Total,
                 uint32_t Terminal, uint32_t Footer, double Pct, int32_t Szuflada, int32_t Typ, double Date,
                 uint32_t SystemNo) override
    {
        // The real driver prints first, so the receipt does come out on the simulator. Silencing
        // the printer before this call would leave nothing printed, and the test would cover a
        // different case.
        const bool printed =
            TKelDFDriver::PrintPF(Config, Texts, Items, Total, Terminal, Footer, Pct, Szuflada, Typ, Date, SystemNo);
        // From here on the printer answers no question, so the number of the receipt just printed
        // can't be read back. The result of the print itself is passed on unchanged.
        m_printer.SetSilent(true);
        return printed;
    }

private:
    kel::test::ThermalSimulator& m_printer;
};

class ThermalReceipt : public FiscalFixture {
protected:
    void SetUp() override
    {
        // The base comes first: it opens the connection used below, writes the DF row that gets
        // the rig's port, and remembers the driver to restore at the end.
        FiscalFixture::SetUp();
        ASSERT_TRUE(port.Ready());
        exec(*c, QStringLiteral("UPDATE DF SET COM = :C"), {port.Com});
        WriteSettingString(QStringLiteral("COM_DEVICE_FOLDER"), port.Folder());
        // Takes the place of the scripted driver. The returned pointer is dropped on purpose,
        // since the base has already kept the driver that was there before and its TearDown puts
        // that one back.
        SetFiscalPrinterDriver(&InstallKelDFDriver());
    }
    void TearDown() override
    {
        // The device folder is a stored setting and would otherwise go on pointing at the rig's
        // folder after the test.
        WriteSettingString(QStringLiteral("COM_DEVICE_FOLDER"), QStringLiteral("/dev"));
        FiscalFixture::TearDown();
    }
    // The simulator starts with 57 as its last receipt number, so the first receipt printed in a
    // test gets 58.
    kel::test::ThermalRig port{57};
};

} // namespace

// The plain path: one question, one receipt on the printer, and the number read back from it ends
// up in the document's row and in the window's title.
TEST_F(ThermalReceipt, AReceiptPrintsOnThePrinterAndRegistersWithItsNumber)
{
    // Gross prices 12.30 and 10.80 add up to 23.10, the amount expected in the question and in the
    // closing line.
    const int fs = receipt({{QStringLiteral("12.30"), vat23}, {QStringLiteral("10.80"), vat8}});
    TDokumentFSForm* r = open(fs, {}, dwtParagon);
    ASSERT_NE(r, nullptr);
    script({ModalResult::Yes});
    r->actDrukujExecute(0);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Czy chcesz wydrukować paragon fiskalny\r\nna kwotę: 23,10 zł")});
    ASSERT_EQ(port.Printer->Receipts().size(), 1);
    const auto printed = port.Printer->Receipts().first();
    EXPECT_EQ(printed.Number, 58);
    ASSERT_EQ(printed.Lines.size(), 2);
    // The letter is the column of the DF row that holds the line's rate: 23 % is in A and 8 % in
    // B.
    EXPECT_TRUE(printed.Lines[0].endsWith("A/12.30/12.30/")) << printed.Lines[0].toStdString();
    EXPECT_TRUE(printed.Lines[1].endsWith("B/10.80/10.80/")) << printed.Lines[1].toStdString();
    EXPECT_TRUE(printed.Closing.endsWith("23.10/23.10/")) << printed.Closing.toStdString();
    EXPECT_TRUE(port.Printer->Faults().isEmpty());
    EXPECT_EQ(row(fs), QStringLiteral("true|58|58|BCD1234567|false|"));
    EXPECT_EQ(r->windowTitle(), QStringLiteral("PARAGON 58"));
}

// Follows one document through three print commands: the number can't be read, the printer is
// still silent, and the printer answers again. The receipt must come out once in all.
TEST_F(ThermalReceipt, APrinterSilentAfterPrintingLeavesTheNumberEmptyAndTheReceiptPending)
{
    TFallsSilent silent(*port.Printer);
    SetFiscalPrinterDriver(&silent);
    const int fs = receipt({{QStringLiteral("12.30"), vat23}});
    TDokumentFSForm* r = open(fs, {}, dwtParagon);
    ASSERT_NE(r, nullptr);
    script({ModalResult::Yes});
    r->actDrukujExecute(0);
    ASSERT_EQ(port.Printer->Receipts().size(), 1);
    // The document isn't registered, but it is marked as pending and keeps 57, the last number
    // before the print. That number is what a later attempt has to go by.
    EXPECT_EQ(row(fs), QStringLiteral("false|0||BCD1234567|true|57"));

    // Still silent: nothing is sent, it stays pending.
    recorder().clear();
    script({ModalResult::OK});
    r->actDrukujExecute(0);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Brak komunikacji z drukarką")});
    EXPECT_EQ(row(fs), QStringLiteral("false|0||BCD1234567|true|57"));

    // The printer answers again: its last receipt is 58, and Yes takes it.
    port.Printer->SetSilent(false);
    // TFallsSilent would silence the printer again after any further print, so the plain driver is
    // put back.
    SetFiscalPrinterDriver(&InstallKelDFDriver());
    recorder().clear();
    script({ModalResult::Yes});
    r->actDrukujExecute(0);
    // The printer now reports 58 where 57 was noted before the print, so a receipt did come out in
    // between and the user is asked whether it was this one.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Drukarka wydrukowała paragon nr 58. Czy to paragon tego dokumentu?")});
    // Still one receipt: Yes registers the document under the number found and doesn't print it
    // again.
    EXPECT_EQ(port.Printer->Receipts().size(), 1);
    EXPECT_EQ(row(fs), QStringLiteral("true|58|58|BCD1234567|false|"));
}

namespace {

// The Elemis route as the installed driver runs it, with fiskgate and the
// printer library stand-in in a program folder of the test's own.
class TElemisRig : public TFiscalPrinterDriver {
public:
    explicit TElemisRig(kel::test::FiskgateRig& Rig) : m_rig(Rig) {}
    bool CheckConnection(const TDFConfig& Config, const TDFTexts& Texts) override
    {
        // The qualified name reaches the free function; the bare name would find this method
        // instead.
        return kel::fiscal::CheckConnection(call(Config, Texts));
    }
    bool PrintPF(const TDFConfig& Config, const TDFTexts& Texts, const std::vector<TPozycjaPF>& Items, double Total,
                 uint32_t, uint32_t Footer, double Pct, int32_t, int32_t, double Date, uint32_t SystemNo) override
    {
        kel::fiscal::TPrintedReceipt r;
        r.Items = Items;
        r.Total = Total;
        // Footer and SystemNo arrive as positions in the text block and are turned into text here,
        // as the receipt structure takes the texts themselves.
        r.Footer = Texts.Text(Footer);
        r.TotalDiscountPct = Pct;
        r.Date = Date;
        r.SystemNo = Texts.Text(SystemNo);
        // The outcome is kept because the bool can't tell the kinds of failure apart;
        // LastPrintOutcome hands it over afterwards.
        m_outcome = kel::fiscal::PrintPFOutcome(call(Config, Texts), r);
        return m_outcome == kel::fiscal::TPrintOutcome::Printed;
    }
    // Converted by number, so both enums must list their values in the same order.
    TFiscalPrintOutcome LastPrintOutcome() override { return TFiscalPrintOutcome(int(m_outcome)); }

private:
    kel::fiscal::TDriverCall call(const TDFConfig& Config, const TDFTexts& Texts)
    {
        kel::fiscal::TDriverCall c(Config, Texts.Data(), Texts.Size());
        c.ProgramFolder = m_rig.ProgramFolder();
        c.DataFolder = m_rig.WorkFolder();
        c.FiskgateTimeoutMs = 30000;
        return c;
    }
    kel::test::FiskgateRig& m_rig;
    kel::fiscal::TPrintOutcome m_outcome = kel::fiscal::TPrintOutcome::NotPrinted;
};

} // namespace

TEST_F(FiscalFixture, AnElemisReceiptPrintsThroughFiskgateUnderItsReservedNumber)
{
    kel::test::FiskgateRig rig;
    ASSERT_TRUE(rig.IsValid());
    // Both variables belong to the whole test process. They have to be set before the print and
    // are removed right after it, so that later tests don't see them.
    qputenv("KEL_FPRN_SCRIPT", QFile::encodeName(rig.ScriptPath()));
    qputenv("KEL_FPRN_LOG", QFile::encodeName(rig.CallLogPath()));
    rig.SetScript({});
    TElemisRig elemis(rig);
    SetFiscalPrinterDriver(&elemis);
    // Replaces the row written by SetUp, which describes a printer of another type.
    printerRow(4, 0);
    // Read before printing. The row must end up with this same number in both IDXPAR and NRPAR.
    const int number = kel::test::value(*other, QStringLiteral("SELECT KEL_NUMER_PARAGONU_ELEMIS()")).toInt();
    const int fs = receipt({{QStringLiteral("12.30"), vat23}, {QStringLiteral("10.80"), vat8}});
    TDokumentFSForm* r = open(fs, {}, dwtParagon);
    ASSERT_NE(r, nullptr);
    script({ModalResult::Yes});
    r->actDrukujExecute(0);
    qunsetenv("KEL_FPRN_SCRIPT");
    qunsetenv("KEL_FPRN_LOG");
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Czy chcesz wydrukować paragon fiskalny\r\nna kwotę: 23,10 zł")});
    const QStringList sales = kel::test::CallsOf(rig.Calls(), {QStringLiteral("cmSaleItem")});
    QStringList sent;
    // Calls marked with [size?] are left out; what remains must be one call for each line of the
    // receipt.
    for (const QString& s : sales)
        if (!s.contains(QStringLiteral("[size?]")))
            sent << s;
    ASSERT_EQ(sent.size(), 2) << rig.Calls().join(QLatin1Char('\n')).toStdString();
    // The rates go out as codes: 01 for the 23 % line and 02 for the 8 % line, in the order of the
    // columns A and B.
    EXPECT_TRUE(sent[0].contains(QStringLiteral("\"01\""))) << sent[0].toStdString();
    EXPECT_TRUE(sent[1].contains(QStringLiteral("\"02\""))) << sent[1].toStdString();
    EXPECT_EQ(row(fs), QStringLiteral("true|%1|%1|BCD1234567|false|").arg(number));
}

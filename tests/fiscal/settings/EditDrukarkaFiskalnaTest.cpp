/*
 * Drives the fiscal printer settings window as a user would and then reads back what it wrote to
 * DF and to the audit table KELLOG. The fixture empties both tables and points the COM port scan
 * at a temporary folder, so a test sees just the ports it plugs in itself. Messages go to a shared
 * recorder, which a test clears before the click whose messages it counts and loads with an answer
 * before the question comes. The last test takes the whole way from the main window through the
 * modal settings window to the reloaded global configuration.
 */
#include "fiscal/settings/DrukarkaFiskalnaSettings.h"
#include "fiscal/settings/EditDrukarkaFiskalna.h"
#include "fiscal/settings/FiscalSettingsWindows.h"

#include "core/DrukarkiGlobals.h"
#include "core/MirtDM.h"
#include "tests/support/DataModule.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/vornNetId.h"
#include "tests/support/PseudoTerminals.h"
#include "tests/support/SqlHelpers.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/MirtMainFloatForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Fixture with an empty DF table and an empty device folder. Ports must be plugged before the form
// is shown, since the tests expect the combo to be filled by then.
class FiscalSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kel::test::haveCluster()) << "no test cluster";
        kel::test::dataModule();
        recorder().clear();
        // The tests count rows and read DF and KELLOG without a WHERE, so rows left by an earlier
        // test would change their results.
        exec(QStringLiteral("DELETE FROM DF; DELETE FROM KELLOG"));
        ASSERT_TRUE(devices.isValid());
        WriteSettingString(QStringLiteral("COM_DEVICE_FOLDER"), devices.path());
        // This id is what the audit record is expected to carry in X_UZYTKOWNIK.
        CurrentUserId = 1;
        AuditLogActive = true;
    }

    // The flag is global and would otherwise stay on for the tests that run after this one.
    void TearDown() override { AuditLogActive = false; }

    void exec(const QString& sql, const QVariantList& params = {}) { kel::test::exec(*DM->MirtConnection, sql, params); }
    QString text(const QString& sql) { return kel::test::text(*DM->MirtConnection, sql); }

    // COM3 and COM7 as the two ends of one pseudo-terminal pair.
    std::unique_ptr<kel::test::PseudoTerminalPair> plugPorts()
    {
        // The COM number is one above the number in the device name: ttyS2 is offered as 3 and
        // ttyS6 as 7. The caller owns the pair and declares it before the form, so it outlives the
        // form.
        auto pair = std::make_unique<kel::test::PseudoTerminalPair>(devices.filePath(QStringLiteral("ttyS2")),
                                                                    devices.filePath(QStringLiteral("ttyS6")));
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(pair->started()) << pair->diagnostics().toStdString();
        return pair;
    }

    QStringList comboItems(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    QString host() const { return GetLocalComputerName(); }

    QTemporaryDir devices;
};

TEST_F(FiscalSettings, NewRowGetsDefaultsAndIsCreatedWithItsAuditRecord)
{
    auto ports = plugPorts();
    TEditDrukarkaFiskalnaForm f;
    showActive(&f);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ustawienia drukarki fiskalnej (%1)").arg(host()));
    EXPECT_TRUE(f.rbUSB->isChecked());
    EXPECT_TRUE(f.rbThermal->isChecked());
    EXPECT_FALSE(f.chkSzuflada->isChecked());
    EXPECT_EQ(comboItems(f.cbCOM), (QStringList{QStringLiteral("3"), QStringLiteral("7")}));
    // Ports are offered but none is picked: the user has to choose one.
    EXPECT_EQ(f.cbCOM->currentIndex(), -1);
    // The VAT lookups start with the unused entry, then the rates by size.
    EXPECT_EQ(f.cbVat.size(), 7);
    EXPECT_EQ(f.cbVat[0]->itemText(0), QStringLiteral("<nieużywana>"));
    EXPECT_EQ(f.cbVat[0]->itemData(0).toInt(), 0);
    EXPECT_GT(f.cbVat[0]->count(), 1);
    // The scan told the user to wait.
    EXPECT_GE(recorder().count(DialogKind::Progress), 1u);

    // Index 1 is the second entry, port 7, which is the COM value read back below.
    f.cbCOM->setCurrentIndex(1);
    f.cbVat[0]->setCurrentIndex(f.cbVat[0]->findData(0));
    typeText(f.edtL1, QStringLiteral("Dziękujemy za zakupy"));
    // Drops the progress message of the scan, so a count of zero after the click means that saving
    // showed nothing.
    recorder().clear();
    f.btnOK->click();
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(f.ModalResult(), mrOk);

    // One string compares the whole row. In SQL a single NULL would turn the joined text into
    // NULL, hence the COALESCE around IP4. Read in order: port 7, drawer 3 for the unchecked box,
    // link 2 for USB, protocol 1 for Thermal, and 0 for a VAT letter that is not used.
    EXPECT_EQ(text(QStringLiteral("SELECT HOST || '|' || COM || '|' || SZUFLADA || '|' || TYP_PODLACZENIA || '|' || "
                                  "PROTOKOL || '|' || A || '|' || L1 || '|' || COALESCE(IP4, 'NULL') FROM DF")),
              host() + QStringLiteral("|7|3|2|1|0|Dziękujemy za zakupy|NULL"));
    // Saving leaves one audit record, with the user set in SetUp and the name of this computer.
    EXPECT_EQ(text(QStringLiteral("SELECT X_PRAWA || '|' || X_UZYTKOWNIK || '|' || GRUPA || '|' || OPIS || '|' || "
                                  "STANOWISKO FROM KELLOG")),
              QStringLiteral("1003|1|Administracja|Zmiana ustawień drukarki fiskalnej|") + host());
    const QString png = kel::test::grabToPng(&f, QStringLiteral("fiscal-printer-settings"));
    EXPECT_FALSE(png.isEmpty());
}

TEST_F(FiscalSettings, ExistingRowOpensWithItsValues)
{
    exec(QStringLiteral("INSERT INTO DF (ID, HOST, COM, TYP, TYP_PODLACZENIA, PROTOKOL, A, B, L2, SZUFLADA, NRDF) "
                        "VALUES (41, :H, 3, 3, 1, 2, 0, (SELECT MIN(ID) FROM VAT WHERE VAT > 0), 'Zapraszamy', 1, 'BFA1')"),
         {host()});
    // A second row for the same computer: the form has to settle on one, and it opens 41, the
    // lower id.
    exec(QStringLiteral("INSERT INTO DF (ID, HOST, COM) VALUES (42, :H, 7)"), {host()});
    auto ports = plugPorts();
    TEditDrukarkaFiskalnaForm f;
    showActive(&f);
    EXPECT_EQ(f.RecordId(), 41);
    EXPECT_EQ(f.cbTyp->currentText(), QStringLiteral("ELZAB MERA"));
    EXPECT_TRUE(f.rbRS232->isChecked());
    EXPECT_TRUE(f.rbPosnet->isChecked());
    EXPECT_EQ(f.cbCOM->currentText(), QStringLiteral("3"));
    EXPECT_EQ(f.cbVat[0]->currentText(), QStringLiteral("<nieużywana>"));
    // The rate's id depends on the VAT table of the test database, so it is read back from the row
    // and not written here as a number.
    EXPECT_EQ(f.cbVat[1]->currentData().toInt(), text(QStringLiteral("SELECT B FROM DF WHERE ID = 41")).toInt());
    EXPECT_EQ(f.edtL2->text(), QStringLiteral("Zapraszamy"));
    EXPECT_EQ(f.edtNrDrukarki->text(), QStringLiteral("BFA1"));
    EXPECT_TRUE(f.chkSzuflada->isChecked());

    f.chkSzuflada->setChecked(false);
    f.rbEthernet->setChecked(true);
    // The blanks around the address must be gone in the stored value.
    typeText(f.edtIP, QStringLiteral(" 10.1.2.3 "));
    typeText(f.edtPort, QStringLiteral("6001"));
    f.btnOK->click();
    EXPECT_EQ(f.ModalResult(), mrOk);
    // Unchecking the drawer turns the stored 1 into 3. Changing to Ethernet gives link 3 and keeps
    // the COM port 3 the row already had.
    EXPECT_EQ(text(QStringLiteral("SELECT SZUFLADA || '|' || TYP_PODLACZENIA || '|' || IP4 || '|' || PORT || '|' || COM "
                                  "FROM DF WHERE ID = 41")),
              QStringLiteral("3|3|10.1.2.3|6001|3"));
    // Still two rows: saving updated row 41 and added none.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM DF")), QStringLiteral("2"));
}

TEST_F(FiscalSettings, EachRefusalKeepsTheWindowOpenAndWritesNothing)
{
    auto ports = plugPorts();
    // One refused input. The link is the button id in the connection group. RS232 is refused
    // without a COM port even with a full address, and Ethernet is refused without an address even
    // with a COM port chosen. A missing TCP port gives the same message as a missing address.
    struct Case {
        int link;
        int port;        // combo index, -1 none
        const char* ip;
        const char* tcp;
        QString message;
    } const cases[] = {
        {pdUSB, -1, "", "", TDrukarkaFiskalnaSettings::NoPortMessage()},
        {pdRS232, -1, "10.0.0.1", "80", TDrukarkaFiskalnaSettings::NoPortMessage()},
        {pdEthernet, 0, "", "6666", TDrukarkaFiskalnaSettings::NoAddressMessage()},
        {pdEthernet, -1, "10.0.0.1", "", TDrukarkaFiskalnaSettings::NoAddressMessage()},
        {pdEthernet, -1, "10.0.0.256", "6666", TDrukarkaFiskalnaSettings::BadAddressMessage(QStringLiteral("10.0.0.256"))},
        {pdEthernet, -1, "10.0.0", "6666", TDrukarkaFiskalnaSettings::BadAddressMessage(QStringLiteral("10.0.0"))},
        {pdEthernet, -1, "drukarka.lan", "6666", TDrukarkaFiskalnaSettings::BadAddressMessage(QStringLiteral("drukarka.lan"))},
        {pdEthernet, -1, "10.0.0.9", "0", TDrukarkaFiskalnaSettings::BadPortMessage(QStringLiteral("0"))},
        {pdEthernet, -1, "10.0.0.9", "p80", TDrukarkaFiskalnaSettings::BadPortMessage(QStringLiteral("p80"))},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, so no field or result carries over from the case before.
        TEditDrukarkaFiskalnaForm f;
        showActive(&f);
        f.rgPodlaczenie->button(c.link)->setChecked(true);
        f.cbCOM->setCurrentIndex(c.port);
        f.edtIP->setText(QString::fromUtf8(c.ip));
        f.edtPort->setText(QString::fromUtf8(c.tcp));
        recorder().clear();
        f.btnOK->click();
        // Fatal, because the next lines read the last message and need one to be there.
        ASSERT_EQ(recorder().count(), 1u) << c.ip << " " << c.tcp;
        EXPECT_EQ(recorder().last().kind(), DialogKind::Info);
        EXPECT_EQ(recorder().last().text(), c.message) << c.ip << " " << c.tcp;
        EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.ModalResult(), mrNone);
    }
    // Checked once after the loop: no case may have left a printer row or an audit record.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM DF")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM KELLOG")), QStringLiteral("0"));
}

TEST_F(FiscalSettings, AcceptedAddressesAndPorts)
{
    for (const char* ip : {"0.0.0.0", "192.168.1.100", "255.255.255.255"})
        EXPECT_TRUE(TDrukarkaFiskalnaSettings::IsIPv4Address(QString::fromUtf8(ip))) << ip;
    // Refused are an empty text, a fifth part, an empty part, a part above 255, a sign, and digits
    // other than ASCII ones, which a plain Unicode digit test would let through.
    for (const char* ip : {"", "1.2.3.4.5", "1..2.3", "1.2.3.1000", "-1.2.3.4", "١.٢.٣.٤"})
        EXPECT_FALSE(TDrukarkaFiskalnaSettings::IsIPv4Address(QString::fromUtf8(ip))) << ip;
    for (const char* port : {"1", "6666", "9999"})
        EXPECT_TRUE(TDrukarkaFiskalnaSettings::IsTcpPort(QString::fromUtf8(port))) << port;
    // The accepted range ends at 9999, so 10000 is refused although TCP itself has higher ports.
    // Zero is refused in both spellings.
    for (const char* port : {"", "0", "0000", "10000", "-1", "8 0"})
        EXPECT_FALSE(TDrukarkaFiskalnaSettings::IsTcpPort(QString::fromUtf8(port))) << port;
}

TEST_F(FiscalSettings, WithoutPortsTheComboIsEmptyAndOnlyEthernetSaves)
{
    // No ports are plugged, so the device folder is empty. A new form starts on USB, which needs a
    // COM port, and OK is refused.
    TEditDrukarkaFiskalnaForm f;
    showActive(&f);
    EXPECT_EQ(f.cbCOM->count(), 0);
    f.btnOK->click();
    EXPECT_EQ(recorder().last().text(), TDrukarkaFiskalnaSettings::NoPortMessage());
    EXPECT_EQ(f.ModalResult(), mrNone);
}

// From the main window's menu item to the enabled fiscal items: a network
// printer has no COM port, and still its items work.
TEST_F(FiscalSettings, EthernetFromTheMainWindowEnablesTheFiscalItems)
{
    RegisterFiscalSettingsWindows();
    exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Firma testowa'"));
    CurrentUserId = -1;  // the built-in administrator holds every right
    TMirtMainFloatForm main;
    main.show();
    QCoreApplication::processEvents();
    main.findChild<QTimer*>(QStringLiteral("tmrZO"))->stop();
    // Without a printer row the fiscal items start out disabled, so finding them enabled later
    // shows that saving did it.
    ASSERT_FALSE(main.Action(QStringLiteral("Sprawdź połączenie"))->isEnabled());

    recorder().clear();
    recorder().answer(ModalResult::Yes);  // configure now
    // Has to be set up before FiscalPrinterSettings, which does not return until the modal window
    // is closed; the callback fills in that window and closes it with OK.
    whenModal([] {
        auto* f = qobject_cast<TEditDrukarkaFiskalnaForm*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->cbCOM->count(), 0);
        f->rbEthernet->setChecked(true);
        f->edtIP->setText(QStringLiteral("192.168.0.50"));
        f->edtPort->setText(QStringLiteral("6666"));
        f->btnOK->click();
    });
    main.FiscalPrinterSettings();
    EXPECT_EQ(recorder().count(DialogKind::Error), 0u);
    // The cast to text lets the number and the word NULL stand in one COALESCE. No port was
    // chosen, so COM is stored as NULL and not as 0 or -1.
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(COM::text, 'NULL') || '|' || TYP_PODLACZENIA FROM DF")),
              QStringLiteral("NULL|3"));
    for (const char* item : {"Sprawdź połączenie", "Anuluj transakcję", "Ostatni numer paragonu",
                             "Usuń ustawienia drukarki fiskalnej"})
        EXPECT_TRUE(main.Action(QString::fromUtf8(item))->isEnabled()) << item;
    // The global configuration already holds the saved values, with no restart between. The
    // address is looked up through DFTexts with what DFConfig.IP4 holds.
    EXPECT_EQ(DFConfig.TYP_PODLACZENIA, 3);
    EXPECT_EQ(DFTexts.Text(DFConfig.IP4), QStringLiteral("192.168.0.50"));
}

} // namespace

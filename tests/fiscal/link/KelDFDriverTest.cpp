// The main window's three fiscal items through the installed driver: the
// exports of libKelDF.so reach a Thermal printer simulator on the serial
// device that the workstation's COM_DEVICE_FOLDER and the DF row name.
#include "fiscal/link/KelDFDriver.h"

#include "core/DrukarkiGlobals.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/vornNetId.h"
#include "tests/support/fiscaldriver/ThermalRig.h"
#include "tests/support/DataModule.h"
#include "tests/support/Offscreen.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"
#include "ui/MirtMainFloatForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using kel::test::recorder;
using kel::ui::ModalResult;

namespace {


class FiscalItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kel::test::haveCluster()) << "no test cluster";
        kel::test::dataModule();
        ASSERT_TRUE(rig.Ready());
        recorder().clear();
        exec(QStringLiteral("DELETE FROM DF"));
        exec(QStringLiteral("INSERT INTO DF (HOST, COM, TYP, PROTOKOL, TYP_PODLACZENIA, SZUFLADA) "
                            "VALUES (:H, :C, 1, 1, 2, 3)"),
             {GetLocalComputerName(), rig.Com});
        WriteSettingString(QStringLiteral("COM_DEVICE_FOLDER"), rig.Folder());
        previous = SetFiscalPrinterDriver(nullptr);
        InstallKelDFDriver();
        CurrentUserId = -1;
        main = std::make_unique<TMirtMainFloatForm>();
        main->findChild<QTimer*>(QStringLiteral("tmrZO"))->stop();
    }

    void TearDown() override
    {
        main.reset();
        SetFiscalPrinterDriver(previous);
        exec(QStringLiteral("DELETE FROM DF"));
        WriteSettingString(QStringLiteral("COM_DEVICE_FOLDER"), QStringLiteral("/dev"));
        recorder().clear();
    }

    void exec(const QString& sql, const QVariantList& params = {}) { kel::test::exec(*DM->MirtConnection, sql, params); }

    kel::test::ThermalRig rig{57};
    TFiscalPrinterDriver* previous = nullptr;
    std::unique_ptr<TMirtMainFloatForm> main;
};

} // namespace

TEST_F(FiscalItems, TheThreeItemsTalkToThePrinterOfThisComputer)
{
    main->CheckFiscalConnection();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Komunikacja z drukarką OK"));

    main->LastReceiptNumber();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("57"));

    recorder().answer(ModalResult::Yes);
    main->CancelFiscalTransaction();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Anulować nieprawidłową transakcję w drukarce fiskalnej?"));
    // The printer reads the cancel on its own thread, whenever a loaded
    // machine lets it run: wait for it, not for a fixed time.
    QElapsedTimer waited;
    waited.start();
    while (rig.Printer->Cancels() < 1 && waited.elapsed() < 10000)
        kel::test::processEvents(10);
    EXPECT_EQ(rig.Printer->Cancels(), 1);
    EXPECT_TRUE(rig.Printer->Faults().isEmpty());
}

TEST_F(FiscalItems, ASilentPrinterAnswersNoLink)
{
    rig.Printer->SetSilent(true);
    main->CheckFiscalConnection();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Brak komunikacji z drukarką"));
    recorder().clear();
    main->CancelFiscalTransaction();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Brak komunikacji z drukarką"));
    EXPECT_EQ(rig.Printer->Cancels(), 0);
}

TEST_F(FiscalItems, APortTheSettingsDoNotNameIsNotReached)
{
    // The device folder is the workstation's setting: elsewhere there is
    // no such port, and the driver says so in its own box.
    WriteSettingString(QStringLiteral("COM_DEVICE_FOLDER"), rig.Folder() + QStringLiteral("/elsewhere"));
    main->CheckFiscalConnection();
    ASSERT_GE(recorder().count(), 2u);
    EXPECT_TRUE(recorder().messages().front().text().startsWith(QStringLiteral("Błąd przy otwieraniu portu drukarki")))
        << recorder().messages().front().text().toStdString();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Brak komunikacji z drukarką"));
    EXPECT_TRUE(rig.Printer->Received().isEmpty());
}

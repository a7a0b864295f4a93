/*
 * Tests the currency calculator in three layers: the logic that fetches, stores and crosses rates,
 * the window on top of it, and the launcher that hands the result to its caller's variables. The
 * fixture resets the currencies to EUR and USD and installs a fake bank as the global rate source,
 * with one table that quotes EUR on a Friday. Asking for the Sunday after it shows the rate date
 * moving back to that Friday. The launcher runs the window modally, so a timer set up beforehand
 * has to press its buttons.
 */
#include "masterdata/currencies/CurrencyWindows.h"
#include "masterdata/currencies/KalkulatorWalut.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtNbpRates.h"
#include "core/MirtSettings.h"
#include "core/VornAdminCode.h"
#include "exchange/nbp/KursyNBP.h"
#include "tests/support/CurrencyRates.h"
#include "tests/support/DataModule.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using kel::Decimal;
using kel::test::text;

namespace {

Decimal dec(const char* t)
{
    // The parse result is used unchecked, so the text must be a valid decimal. Going through text
    // keeps values such as 4.3 exact.
    return *Decimal::parse(QString::fromLatin1(t));
}

// A bank whose directory cannot be fetched.
class FailingBank : public TNbpRateSource {
public:
    // Throwing is how a failed download shows itself, as opposed to a bank that has no table: the
    // text of the exception is what the logic returns as its error and what the window reports.
    bool LoadNbpTableForDate(bool, const QDate&) override { throw TNbpDirectoryError(QStringLiteral("Brak sieci.")); }
    std::optional<Decimal> GetNbpAverageRate(const QString&) override { return std::nullopt; }
};

const QDate Friday(2017, 3, 3);
const QDate Sunday(2017, 3, 5);

class KalkulatorWalut : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kel::test::haveCluster()) << "no test cluster";
        kel::test::recorder().clear();
        dm = &kel::test::dataModule();
        db = dm->MirtConnection;
        const QList<int> ids = kel::test::ResetCurrencies(*db, {"EUR", "USD"});
        eur = ids[0];
        usd = ids[1];
        bank.tables[Friday] = {{"EUR", "4.3000"}};  // the bank lists no USD
        // The former source is kept for TearDown. The fake bank is a member of the fixture, so the
        // global pointer must not go on naming it once the test is over.
        previous = SetNbpRateSource(&bank);
        MirtValues.KURSY_WALUT = 0;
    }
    void TearDown() override { SetNbpRateSource(previous); }

    TKalkulatorWaluta currency(int id, const char* symbol, const char* rate)
    {
        return TKalkulatorWaluta{id, QString::fromUtf8(symbol), dec(rate)};
    }

    kel::test::FakeNbpBank bank;
    TNbpRateSource* previous = nullptr;
    TDM* dm = nullptr;
    kel::db::Connection* db = nullptr;
    int eur = 0, usd = 0;
};

} // namespace

TEST_F(KalkulatorWalut, TheRateUpdateOfTheDocumentDateLeavesTodaysMarksUnset)
{
    TKalkulatorWalutLogic logic(*db);
    QString error;
    // There is no table for Sunday, so the one from Friday is stored and its date is returned in
    // place of the date asked for.
    EXPECT_EQ(logic.UpdateRates(0, Sunday, error), Friday);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(text(*db, QStringLiteral("SELECT string_agg(X_WALUTA || ' ' || KURS || ' ' || COALESCE(DATA::text, '-'), "
                                       "', ') FROM WALUTA_KURS WHERE DATA_KURSU = :D"),
                   {Friday}),
              QStringLiteral("%1 4.3000 -").arg(eur));
    const QList<TKalkulatorWaluta> list = logic.Currencies(Friday);
    // The złoty comes first with the id -1 and the fixed rate 1. A currency without a rate stays
    // in the list with rate 0, and that zero is what later marks it as unusable for a conversion.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].Id, -1);
    EXPECT_EQ(list[0].Symbol, QStringLiteral("zł"));
    EXPECT_EQ(list[0].Kurs, Decimal(1));
    EXPECT_EQ(list[1].Kurs, dec("4.3"));
    EXPECT_EQ(list[2].Kurs, Decimal(0));  // USD: no rate that day

    // No table within reach: the date the rule gives, and the stored rates.
    bank.tables.clear();
    EXPECT_EQ(logic.UpdateRates(1, Sunday, error), QDate(2017, 3, 4));
    // A download that fails is reported, and the window still opens.
    FailingBank failing;
    SetNbpRateSource(&failing);
    // After a failure the date asked for comes back unchanged, so the caller can still look up
    // rates stored for that day.
    EXPECT_EQ(logic.UpdateRates(0, QDate(2017, 3, 6), error), QDate(2017, 3, 6));
    EXPECT_EQ(error, QStringLiteral("Brak sieci."));
}

TEST_F(KalkulatorWalut, CrossRatesAndTheirSentence)
{
    struct Case {
        TKalkulatorWaluta from, to;
        bool hasRate;
        const char* cross;
        const char* label;
    };
    // The cross rate is the from-rate divided by the to-rate, rounded to four decimals: 4.3123 /
    // 4.0650 = 1.06083..., which gives 1.0608, and 1 / 4.3 gives 0.2326. The sentence drops
    // trailing zeros and uses a comma. A zero from-rate still gives a result, 0, but a zero
    // to-rate would mean dividing by zero, so there the sentence names the missing rate and its
    // date.
    const Case cases[] = {
        {currency(-1, "zł", "1"), currency(-1, "zł", "1"), true, "1", "zł / zł = 1;  1 zł = 1 zł"},
        {currency(eur, "EUR", "4.3"), currency(-1, "zł", "1"), true, "4.3", "EUR / zł = 4,3;  1 EUR = 4,3 zł"},
        {currency(-1, "zł", "1"), currency(eur, "EUR", "4.3"), true, "0.2326", "zł / EUR = 0,2326;  1 zł = 0,2326 EUR"},
        {currency(eur, "EUR", "4.3123"), currency(usd, "USD", "4.0650"), true, "1.0608",
         "EUR / USD = 1,0608;  1 EUR = 1,0608 USD"},
        {currency(eur, "EUR", "0.0001"), currency(-1, "zł", "2"), true, "0.0001",  // 0.00005 rounds away from zero
         "EUR / zł = 0,0001;  1 EUR = 0,0001 zł"},
        {currency(usd, "USD", "0"), currency(-1, "zł", "1"), true, "0", "USD / zł = 0;  1 USD = 0 zł"},
        {currency(-1, "zł", "1"), currency(usd, "USD", "0"), false, "0", "Brak kursu waluty USD na dzień 2017-03-03."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TKalkulatorWynik r = TKalkulatorWalutLogic::Compute(c.from, c.to, Friday);
        EXPECT_EQ(r.HasRate, c.hasRate);
        EXPECT_EQ(r.CrossRate, dec(c.cross));
        EXPECT_EQ(r.Label, QString::fromUtf8(c.label));
    }
}

TEST_F(KalkulatorWalut, TheWindowConvertsAndHandsBackTheTargetCurrency)
{
    TKalkulatorWalutForm form;
    form.SetInputs(Sunday, eur);
    form.show();
    kel::test::processEvents(30);
    // Both boxes start at the currency passed in, so the first cross rate is EUR against itself.
    EXPECT_EQ(form.cbWalutaZ->currentText(), QStringLiteral("EUR"));
    EXPECT_EQ(form.cbWalutaNa->currentText(), QStringLiteral("EUR"));
    EXPECT_EQ(form.edKursZ->text(), QStringLiteral("4,3000 zł"));
    EXPECT_TRUE(form.edKursZ->isReadOnly());
    EXPECT_TRUE(form.edKursNa->isReadOnly());
    EXPECT_EQ(form.lblInformacje->text(), QStringLiteral("EUR / EUR = 1;  1 EUR = 1 EUR"));

    // The items carry the currency id as their data. Changing the index recalculates at once,
    // without events being processed.
    form.cbWalutaNa->setCurrentIndex(form.cbWalutaNa->findData(-1));
    EXPECT_EQ(form.edKursNa->text(), QStringLiteral("1,0000 zł"));
    EXPECT_EQ(form.lblInformacje->text(), QStringLiteral("EUR / zł = 4,3;  1 EUR = 4,3 zł"));
    EXPECT_TRUE(form.btnOK->isEnabled());
    kel::test::grabToPng(&form, QStringLiteral("KalkulatorWalut"));

    // A to-currency without a rate cannot be handed back.
    form.cbWalutaNa->setCurrentIndex(form.cbWalutaNa->findData(usd));
    EXPECT_EQ(form.edKursNa->text(), QStringLiteral("0,0000 zł"));
    EXPECT_EQ(form.lblInformacje->text(), QStringLiteral("Brak kursu waluty USD na dzień 2017-03-03."));
    EXPECT_FALSE(form.btnOK->isEnabled());
    kel::test::grabToPng(&form, QStringLiteral("KalkulatorWalutBrakKursu"));

    // The button has to be enabled again first, since click() does nothing on a disabled one.
    form.cbWalutaNa->setCurrentIndex(form.cbWalutaNa->findData(-1));
    form.btnOK->click();
    EXPECT_EQ(form.result(), int(mrOk));
    EXPECT_EQ(form.ToCurrencyId(), -1);
    // ToRate is the target's own rate against the złoty, here 1, whereas CrossRate is what one EUR
    // is worth in it, 4.3.
    EXPECT_EQ(form.ToRate(), Decimal(1));
    EXPECT_EQ(form.RateDate(), Friday);
    EXPECT_EQ(form.CrossRate(), dec("4.3"));
    EXPECT_EQ(kel::test::recorder().count(), 0u);
}

TEST_F(KalkulatorWalut, OkReloadsTheProxySettingsAndCancelDoesNot)
{
    WriteSettingBool(QStringLiteral("SERWER_PROXY"), true);
    WriteSettingString(QStringLiteral("SERWER_PROXY_ADRES"), QStringLiteral("proxy.firma.pl"));
    WriteSettingString(QStringLiteral("SERWER_PROXY_PORT"), QStringLiteral("8080"));
    WriteSettingString(QStringLiteral("SERWER_PROXY_LOGIN"), QStringLiteral("jan"));
    WriteSettingString(QStringLiteral("SERWER_PROXY_HASLO"), ScrambleShort(QStringLiteral("tajne")));
    // The globals are reset after the settings are written, so only a reload can fill them. The
    // password is stored scrambled and has to come out readable.
    NbpUseProxy = false;
    NbpProxyPassword.clear();
    {
        TKalkulatorWalutForm form;
        form.SetInputs(Friday, -1);
        form.show();
        kel::test::processEvents();
        form.btnCancel->click();
        EXPECT_EQ(form.result(), int(mrCancel));
        EXPECT_FALSE(NbpUseProxy);
    }
    TKalkulatorWalutForm form;
    form.SetInputs(Friday, -1);
    form.show();
    kel::test::processEvents();
    form.btnOK->click();
    EXPECT_TRUE(NbpUseProxy);
    EXPECT_EQ(NbpProxyAddress, QStringLiteral("proxy.firma.pl"));
    EXPECT_EQ(NbpProxyPort, QStringLiteral("8080"));
    EXPECT_EQ(NbpProxyLogin, QStringLiteral("jan"));
    EXPECT_EQ(NbpProxyPassword, QStringLiteral("tajne"));
    // Switched off both in memory and in the settings, so that later tests do not run with a
    // proxy.
    NbpUseProxy = false;
    WriteSettingBool(QStringLiteral("SERWER_PROXY"), false);
}

TEST_F(KalkulatorWalut, AFailedDownloadIsShownAndTheStoredRatesAreUsed)
{
    // 4.25 differs from the bank's 4.3, so the window shows which of the two it used.
    kel::test::exec(*db, QStringLiteral("INSERT INTO WALUTA_KURS (X_WALUTA, DATA_KURSU, KURS) VALUES (:W, :D, 4.25)"),
                    {eur, QDate(2017, 3, 6)});
    FailingBank failing;
    SetNbpRateSource(&failing);
    TKalkulatorWalutForm form;
    form.SetInputs(QDate(2017, 3, 6), eur);
    form.show();
    kel::test::processEvents();
    ASSERT_EQ(kel::test::recorder().count(), 1u);
    EXPECT_EQ(kel::test::recorder().last().text(), QStringLiteral("Brak sieci."));
    EXPECT_EQ(form.edKursZ->text(), QStringLiteral("4,2500 zł"));
    form.btnCancel->click();
}

namespace {

// Presses a button of the calculator once it runs modally.
void whenCalculatorRuns(std::function<void(TKalkulatorWalutForm&)> Action)
{
    // The launcher does not return until the window closes, so the action is prepared beforehand
    // and the timer fires inside the modal event loop. It tries again every 10 ms until the
    // calculator is the active modal window and ready for input. The lambda holds copies because
    // this function has returned by then.
    auto* timer = new QTimer(qApp);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(timer, &QTimer::timeout, [timer, Action, waited] {
        auto* form = qobject_cast<TKalkulatorWalutForm*>(QApplication::activeModalWidget());
        if (!form || !kel::test::readyForInput(form, waited))
            return;
        // Stopped before the action, so that events processed by the action cannot start it a
        // second time. The timer is deleted later because its own signal is still being handled.
        timer->stop();
        timer->deleteLater();
        Action(*form);
    });
    timer->start(10);
}

} // namespace

TEST_F(KalkulatorWalut, ItsLauncherCopiesTheValuesBackOnOkOnly)
{
    RegisterCurrencyWindows();
    // Start values that the calculator would not produce here, so that any write to them shows.
    int currency = eur;
    Decimal rate = dec("4.1"), cross = dec("9");
    QDate rateDate(2000, 1, 1);
    // Another currency is picked before cancelling; otherwise a currency copied back by mistake
    // would look the same as the old one.
    whenCalculatorRuns([](TKalkulatorWalutForm& f) {
        f.cbWalutaNa->setCurrentIndex(f.cbWalutaNa->findData(-1));
        f.btnCancel->click();
    });
    EXPECT_EQ(ShowKalkulatorWalutForm(currency, rate, rateDate, nullptr, cross, Sunday), int(mrCancel));
    EXPECT_EQ(currency, eur);
    EXPECT_EQ(rate, dec("4.1"));
    EXPECT_EQ(rateDate, QDate(2000, 1, 1));
    EXPECT_EQ(cross, dec("9"));

    whenCalculatorRuns([](TKalkulatorWalutForm& f) {
        f.cbWalutaNa->setCurrentIndex(f.cbWalutaNa->findData(-1));
        f.btnOK->click();
    });
    EXPECT_EQ(ShowKalkulatorWalutForm(currency, rate, rateDate, nullptr, cross, Sunday), int(mrOk));
    EXPECT_EQ(currency, -1);
    EXPECT_EQ(rate, Decimal(1));
    EXPECT_EQ(rateDate, Friday);
    EXPECT_EQ(cross, dec("4.3"));
    // Takes back the registration made at the top, so it does not reach other tests.
    UnregisterWindow(QStringLiteral("ShowKalkulatorWalutForm"));
}

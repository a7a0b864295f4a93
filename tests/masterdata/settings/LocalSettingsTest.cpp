// The workstation settings window over a private settings store: defaults,
// the proxy password that never comes back into the window, the proxy
// fields kept while disabled, and the reset of stored layouts.
#include "core/Login.h"
#include "core/MirtSettings.h"
#include "core/VornAdminCode.h"
#include "masterdata/settings/EditUstawieniaLokalne.h"
#include "masterdata/settings/LocalSettings.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/ui/framework/FormsFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using kel::test::recorder;
using kel::ui::DialogKind;

namespace {

// Exercises the workstation settings window over a key store that is emptied before each test, so
// a missing value really means that nothing was saved. The table returned by LocalSettings()
// drives the broad checks: it gives the name, kind and default of a setting, and the window offers
// a flag or text control under the same name. A test opens a window, presses OK and then reads the
// store or opens a second window to see what was kept. The proxy password stands outside that
// table and has checks of its own.
class LocalSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder().clear();
        // The settings sit under one key and the stored list layouts under three others, so both
        // groups have to be removed.
        DeleteRegKey(KelSettingsKey);
        for (const char* key : {"Docs", "Lists", "Grids"})
            DeleteRegKey(KelRegistryKey + u'\\' + QLatin1String(key));
    }
    void TearDown() override
    {
        // An answer still waiting means that an expected question was not asked. The check has to
        // come before the recorder is cleared.
        EXPECT_EQ(recorder().pendingAnswers(), 0u);
        recorder().clear();
    }
    std::unique_ptr<TEditUstawieniaLokalneForm> open()
    {
        auto f = std::make_unique<TEditUstawieniaLokalneForm>(nullptr);
        showActive(f.get());
        return f;
    }
};

// Walks the settings table twice, before and after OK, to show that opening the window writes
// nothing and that OK writes even values nobody changed.
TEST_F(LocalSettings, WithNothingStoredTheDefaultsAreShownAndOkStoresThemAll)
{
    auto f = open();
    for (const kel::settings::TLocalSetting& s : kel::settings::LocalSettings()) {
        const QString name = QString::fromLatin1(s.Name);
        if (s.Kind == kel::settings::LocalKind::Flag)
            EXPECT_EQ(f->Flags.at(name)->isChecked(), s.FlagDefault) << s.Name;
        else
            EXPECT_TRUE(f->Texts.at(name)->text().isEmpty()) << s.Name;
        // Reading a default must not store it, so the value is still absent while the window shows
        // it.
        EXPECT_FALSE(RegValueExists(KelSettingsKey, name)) << s.Name;
    }
    // The table holds what the window shows, and these defaults in particular.
    EXPECT_TRUE(f->Flags.at(QStringLiteral("FVIEW"))->isChecked());
    EXPECT_TRUE(f->Flags.at(QStringLiteral("TOWARY_ZEROWE"))->isChecked());
    EXPECT_FALSE(f->Flags.at(QStringLiteral("WZ_ZEROWE"))->isChecked());
    // A missing WARCH means the backup is still offered at exit.
    EXPECT_FALSE(f->Flags.at(QStringLiteral("WARCH"))->isChecked());
    // With the lookups above succeeding for the whole table, equal totals mean that the window has
    // no additional control in these two maps.
    EXPECT_EQ(f->Flags.size() + f->Texts.size(), kel::settings::LocalSettings().size());
    f->btnOK->click();
    EXPECT_FALSE(f->isVisible());
    for (const kel::settings::TLocalSetting& s : kel::settings::LocalSettings()) {
        const QString name = QString::fromLatin1(s.Name);
        EXPECT_TRUE(RegValueExists(KelSettingsKey, name)) << s.Name;
        // The fallback is the opposite of the default, so a missing value cannot pass for a stored
        // one: FVIEW is on by default and is therefore read with false as the fallback.
        if (s.Kind == kel::settings::LocalKind::Flag)
            EXPECT_EQ(ReadSettingBool(name, !s.FlagDefault), s.FlagDefault) << s.Name;
    }
    // The empty password box must not create a value, unlike the empty text settings, which are
    // stored.
    EXPECT_FALSE(RegValueExists(KelSettingsKey, QStringLiteral("SERWER_PROXY_HASLO")));
}

// Changes each control away from its default, saves, and expects a second window to show the same
// state.
TEST_F(LocalSettings, EveryValueTypedIsStoredAndShownAgain)
{
    {
        auto f = open();
        // Inverting the flags rules out a match with the default by chance.
        for (auto& [name, box] : f->Flags)
            box->setChecked(!box->isChecked());
        // The text is built from the setting's own name, so two swapped settings would be noticed,
        // and the Polish letter shows that more than ASCII survives storage.
        for (auto& [name, edit] : f->Texts)
            edit->setText(name.toLower() + QStringLiteral("-ą"));
        f->btnOK->click();
    }
    // OK also refreshes the running program's copy; the new value does not wait for a restart.
    EXPECT_EQ(MirtValues.DIGLA, true);
    auto f = open();
    for (const kel::settings::TLocalSetting& s : kel::settings::LocalSettings()) {
        const QString name = QString::fromLatin1(s.Name);
        if (s.Kind == kel::settings::LocalKind::Flag)
            EXPECT_EQ(f->Flags.at(name)->isChecked(), !s.FlagDefault) << s.Name;
        else
            EXPECT_EQ(f->Texts.at(name)->text(), name.toLower() + QStringLiteral("-ą")) << s.Name;
    }
}

// Follows the password through a first save, a save with the box left empty, a replacement and a
// refusal.
TEST_F(LocalSettings, TheProxyPasswordIsNeverShownAndKeptUntilANewOneIsTyped)
{
    {
        auto f = open();
        f->Flags.at(QStringLiteral("SERWER_PROXY"))->setChecked(true);
        f->edtProxyHaslo->setText(QStringLiteral("Tajne1"));
        f->btnOK->click();
    }
    const QString stored = ReadSettingString(QStringLiteral("SERWER_PROXY_HASLO"), QString());
    // The stored form must differ from the typed text and still turn back into it.
    EXPECT_NE(stored, QStringLiteral("Tajne1"));
    EXPECT_EQ(UnscrambleShort(stored), QStringLiteral("Tajne1"));
    {
        auto f = open();
        EXPECT_TRUE(f->edtProxyHaslo->text().isEmpty());
        EXPECT_EQ(f->edtProxyHaslo->echoMode(), QLineEdit::Password);
        // An empty box means that no new password was typed, so this OK must leave the stored
        // string exactly as it was.
        f->btnOK->click();
    }
    EXPECT_EQ(ReadSettingString(QStringLiteral("SERWER_PROXY_HASLO"), QString()), stored);
    {
        auto f = open();
        f->edtProxyHaslo->setText(QStringLiteral("Nowe2"));
        f->btnOK->click();
    }
    EXPECT_EQ(UnscrambleShort(ReadSettingString(QStringLiteral("SERWER_PROXY_HASLO"), QString())), QStringLiteral("Nowe2"));
    // A password the stored form cannot hold is refused instead of being
    // stored as an empty one; nothing of the window is written then.
    auto f = open();
    // The flag is changed along with the bad password to show that the refusal comes before
    // anything is written: DOCZZ must still read as false afterwards.
    f->Flags.at(QStringLiteral("DOCZZ"))->setChecked(true);
    f->edtProxyHaslo->setText(QStringLiteral("\u4e2d\u6587"));
    f->btnOK->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_FALSE(ReadSettingBool(QStringLiteral("DOCZZ"), false));
    // The password from the last successful save survives the refused one.
    EXPECT_EQ(UnscrambleShort(ReadSettingString(QStringLiteral("SERWER_PROXY_HASLO"), QString())), QStringLiteral("Nowe2"));
}

// Turning the proxy off only locks its fields; their contents stay visible and are still written
// by OK.
TEST_F(LocalSettings, DisabledProxyFieldsKeepTheirValuesAndAreSaved)
{
    // Stored before the window is opened, because the window takes its state from the store when
    // it is created.
    WriteSettingBool(QStringLiteral("SERWER_PROXY"), true);
    WriteSettingString(QStringLiteral("SERWER_PROXY_ADRES"), QStringLiteral("proxy.firma.pl"));
    auto f = open();
    QLineEdit* address = f->Texts.at(QStringLiteral("SERWER_PROXY_ADRES"));
    EXPECT_TRUE(address->isEnabled());
    f->Flags.at(QStringLiteral("SERWER_PROXY"))->setChecked(false);
    for (const char* name : {"SERWER_PROXY_ADRES", "SERWER_PROXY_PORT", "SERWER_PROXY_LOGIN"})
        EXPECT_FALSE(f->Texts.at(QLatin1String(name))->isEnabled()) << name;
    EXPECT_FALSE(f->edtProxyHaslo->isEnabled());
    EXPECT_EQ(address->text(), QStringLiteral("proxy.firma.pl"));
    // setText works on a disabled box too, so the port can be changed here to show that disabled
    // fields are saved and not just left alone.
    f->Texts.at(QStringLiteral("SERWER_PROXY_PORT"))->setText(QStringLiteral("3128"));
    f->btnOK->click();
    // The fallback is true, so only a stored false can satisfy this.
    EXPECT_FALSE(ReadSettingBool(QStringLiteral("SERWER_PROXY"), true));
    EXPECT_EQ(ReadSettingString(QStringLiteral("SERWER_PROXY_ADRES"), QString()), QStringLiteral("proxy.firma.pl"));
    EXPECT_EQ(ReadSettingString(QStringLiteral("SERWER_PROXY_PORT"), QString()), QStringLiteral("3128"));
}

// Uses one open window throughout, because the reset acts at the press of its button and needs no
// OK.
TEST_F(LocalSettings, ResettingLayoutsAsksFirstAndReportsAlsoWhenNoneWasStored)
{
    auto f = open();
    // No: nothing is deleted.
    WriteRegInt(KelRegistryKey + QStringLiteral("\\Grids\\TListTowar"), QStringLiteral("Width"), 5);
    // Answers are queued before the click, since the question is raised and answered within it.
    recorder().answer(kel::ui::ModalResult::No);
    f->btnResetujUklady->click();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Question);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Czy na pewno powrócić do oryginalnego układu list?\r\nZostaną zresetowane ustawienia takie "
                             "jak szerokości kolumn,\r\nsortowanie, grupowanie kolumn itp."));
    EXPECT_TRUE(RegKeyExists(KelRegistryKey + QStringLiteral("\\Grids")));
    // Yes: the layouts go at once, before OK; the settings stay.
    WriteSettingBool(QStringLiteral("DOCZZ"), true);
    // The second pass finds nothing to delete, as the first one removed the keys, and must still
    // report success.
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "layouts stored" : "none stored");
        recorder().clear();
        // The Grids entry written before the refused question is still there in the first pass, so
        // two of the three keys have something to lose.
        if (stored)
            WriteRegInt(KelRegistryKey + QStringLiteral("\\Lists\\TListFirma"), QStringLiteral("Top"), 1);
        recorder().answer(kel::ui::ModalResult::Yes);
        f->btnResetujUklady->click();
        // Two messages are expected, the question and then the report; last() therefore refers to
        // the report.
        ASSERT_EQ(recorder().count(), 2u);
        EXPECT_EQ(recorder().last().kind(), DialogKind::Info);
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Widok list został zresetowany"));
        for (const char* key : {"Docs", "Lists", "Grids"})
            EXPECT_FALSE(RegKeyExists(KelRegistryKey + u'\\' + QLatin1String(key))) << key;
    }
    EXPECT_TRUE(ReadSettingBool(QStringLiteral("DOCZZ"), false));
    f->btnCancel->click();
}

// Shows the pages one after another, lets each settle, and expects an empty list of layout flaws;
// a picture of each is saved as well.
TEST_F(LocalSettings, EveryPageLooksTidy)
{
    auto f = open();
    for (int page = 0; page < f->pcMain->count(); ++page) {
        f->pcMain->setCurrentIndex(page);
        kel::test::processEvents(20);
        EXPECT_EQ(kel::test::untidyPlaces(f.get()), QStringList()) << "page " << page;
        kel::test::grabToPng(f.get(), QStringLiteral("local-settings-%1").arg(page));
    }
}

} // namespace

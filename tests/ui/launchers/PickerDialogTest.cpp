// Lists, pickers and parameter dialogs: what the launchers hand the window
// and what they make of the window's answer.
#include "tests/ui/launchers/LauncherFixture.h"

#include "ui/MirtDialog.h"
#include "ui/MirtLaunchers.h"

#include <QLabel>

using namespace kel::test;
using kel::ui::DialogKind;

namespace {

using PickerTest = LauncherFixture;

// Right 401 or right 101 is enough on its own. With neither, the launcher returns without building
// a window and without a message, which the recorder count of 0 checks at both ends of the test.
TEST_F(PickerTest, InternalOrdersOpenWithEitherRightAndRefuseSilently)
{
    // A non-zero result makes the stub end itself once shown, so a modal launcher call returns
    // instead of waiting for a user.
    TRowStub stub(row("ShowListZamowieniaFloatForm"), mrCancel);
    ShowListZamowieniaFloatForm(nullptr, true, 1, 796);
    EXPECT_EQ(stub.Seen.Calls, 0);
    EXPECT_EQ(recorder().count(), 0u);
    grant({401});
    ShowListZamowieniaFloatForm(nullptr, true, 1, 796);
    EXPECT_EQ(stub.Seen.Calls, 1);
    // Drops 401 so that the next call rests on 101 alone. Calls keeps adding up over the life of
    // the stub, hence 2 and not 1 afterwards.
    revokeAll();
    grant({101});
    ShowListZamowieniaFloatForm(nullptr, true, 1, 796);
    EXPECT_EQ(stub.Seen.Calls, 2);
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(PickerTest, MainMenuListsGetTheirWidthAndStayOpenBesideTheMainWindow)
{
    grant({521});
    QWidget owner;
    // Result 0 keeps the form open after the launcher has returned, so the checks below can look
    // at the live window and not just at what Seen copied.
    TRowStub stub(row("ShowListTowaryFloatForm"), 0);
    ShowListTowaryFloatForm(&owner, false, 1, 796);
    ASSERT_TRUE(stub.Seen.Form);
    EXPECT_TRUE(stub.Seen.Form->isVisible());
    EXPECT_FALSE(stub.Seen.ShownModally);
    EXPECT_EQ(stub.Seen.Form->width(), 796);
    EXPECT_EQ(stub.Seen.Owner, &owner);
    EXPECT_EQ(stub.Seen.AppWindow, 1);
    EXPECT_EQ(stub.Seen.Mode, lmBrowse);
    // It frees itself when closed.
    stub.Seen.Form->close();
    // A deferred delete waits for an event loop and none is running here, so it is delivered by
    // hand; only then can the QPointer in Seen turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(stub.Seen.Form);
}

TEST_F(PickerTest, FilteredAndOneRecordListsGetTheirInputs)
{
    grant({101, 401});
    {
        TRowStub stub(row("ShowListFakturyFloatFormFiltered"), mrCancel);
        ShowListFakturyFloatFormFiltered(nullptr, 7, QStringLiteral("FZ 12/2017"), 796, 1, true);
        EXPECT_EQ(stub.Seen.Launcher, QStringLiteral("ShowListFakturyFloatFormFiltered"));
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("FilterKey")).toInt(), 7);
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("FilterText")).toString(), QStringLiteral("FZ 12/2017"));
    }
    // A number that is empty or only spaces leaves the caption plain; any other text is added in
    // brackets, so "WZ 4/2017" gives "Kartony [WZ 4/2017]".
    struct Case {
        const char* number;
        const char* caption;
    } cases[] = {{"", "Kartony"}, {"   ", "Kartony"}, {"WZ 4/2017", "Kartony [WZ 4/2017]"}};
    // Opened directly and not through LauncherTransactionConnection(), so connectionsOpened does
    // not count it. The launcher must pass on this very connection, which is why the pointers are
    // compared below.
    std::unique_ptr<kel::db::Connection> document(OpenTransactionConnection(nullptr, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        QString title;
        // The title is read while the form is shown, because the form may no longer exist when the
        // launcher returns.
        TRowStub stub(row("ShowListWZ_KartonForm"), mrCancel, {},
                      [&title](TStubForm& form, TSeen&) { title = form.windowTitle(); });
        ShowListWZ_KartonForm(nullptr, 42, document.get(), true, QString::fromUtf8(c.number));
        EXPECT_EQ(title, QString::fromUtf8(c.caption));
        EXPECT_EQ(stub.Seen.Connection, document.get());
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("WzId")).toInt(), 42);
        EXPECT_TRUE(stub.Seen.Values.value(QStringLiteral("ReadOnly")).toBool());
    }
    // Lists of a document do nothing without one.
    TRowStub stub(row("ShowListWZXDocsForm"), mrOk);
    // Id 0 is turned away before the window is built: the stub would have answered mrOk, yet the
    // launcher returns false and Calls stays 0. Id 5 then gets through to the same stub and
    // returns true.
    EXPECT_FALSE(ShowListWZXDocsForm(0, kel::Decimal(), document.get(), nullptr));
    EXPECT_EQ(stub.Seen.Calls, 0);
    EXPECT_TRUE(ShowListWZXDocsForm(5, kel::Decimal(), document.get(), nullptr));
    EXPECT_EQ(stub.Seen.Mode, lmSelect);
    EXPECT_EQ(recorder().count(), 0u);
}

// The launcher returns true only for OK with a real row. Cancelling replaces the held id with
// noneValue even when the window offers one: id 12 and an answer of 77 end as 0, or as -1 when
// noneValue is -1. OK with ID 0 also counts as no choice.
TEST_F(PickerTest, CustomerPickerStartsAtNoneAndGivesTheChosenRow)
{
    grant({511});
    struct Case {
        int result;
        QVariantMap results;
        int noneValue;
        bool expected;
        int expectedId;
    } cases[] = {
        {mrCancel, {{QStringLiteral("ID"), 77}}, 0, false, 0},
        {mrCancel, {}, -1, false, -1},
        {mrOk, {{QStringLiteral("ID"), 77}, {QStringLiteral("NAZWA"), QStringLiteral("Żabka")}}, 0, true, 77},
        {mrOk, {{QStringLiteral("ID"), 0}}, 0, false, 0},
    };
    for (const Case& c : cases) {
        TRowStub stub(row("ShowSelectKontrahentForm"), c.result, c.results);
        int id = 12;  // a customer held before
        EXPECT_EQ(ShowSelectKontrahentForm(id, nullptr, QStringLiteral("Ż*"), c.noneValue), c.expected);
        EXPECT_EQ(id, c.expectedId);
        // The id held on entry goes to the window as the row to focus, although the launcher
        // overwrites the variable afterwards.
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("FocusId")).toInt(), 12);
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("FilterText")).toString(), QStringLiteral("Ż*"));
        QString name = QStringLiteral("stara nazwa");
        // The first call has already overwritten id, so it is set again before the variant with a
        // name runs.
        id = 12;
        ShowSelectKontrahentFormWithName(id, name, nullptr, c.noneValue, QString());
        EXPECT_EQ(stub.Seen.Launcher, QStringLiteral("ShowSelectKontrahentFormWithName"));
        // The old name never survives: cancelling empties it, and OK takes NAZWA from the answer.
        // The last case has no NAZWA, so the name ends empty there too.
        EXPECT_EQ(name, c.result == mrOk ? c.results.value(QStringLiteral("NAZWA")).toString() : QString());
    }
}

// Callers can tell three outcomes apart: the id of the chosen document, -1 for OK with "no
// document", and 0 for cancel.
TEST_F(PickerTest, DocumentPickersGiveMinusOneWhenConfirmedWithoutADocument)
{
    using Picker = int (*)();
    // The lambdas capture nothing, so they convert to plain function pointers and hide the
    // differing arguments of the four launchers.
    struct Case {
        const char* name;
        Picker picker;
    } pickers[] = {
        {"ShowSelectFakturaForm", [] { return ShowSelectFakturaForm(nullptr, true); }},
        {"ShowSelectFakturaZakupuForm", [] { return ShowSelectFakturaZakupuForm(nullptr, true); }},
        {"ShowSelectWydanieForm", [] { return ShowSelectWydanieForm(nullptr); }},
        {"ShowSelectPrzyjecieForm", [] { return ShowSelectPrzyjecieForm(nullptr); }},
    };
    for (const Case& p : pickers) {
        SCOPED_TRACE(p.name);
        {
            // NONE outranks the id: the answer still carries 31, but the launcher gives -1.
            TRowStub stub(row(p.name), mrOk, {{QStringLiteral("ID"), 31}, {QStringLiteral("NONE"), true}});
            EXPECT_EQ(p.picker(), -1);
        }
        {
            TRowStub stub(row(p.name), mrOk, {{QStringLiteral("ID"), 31}});
            EXPECT_EQ(p.picker(), 31);
        }
        TRowStub stub(row(p.name), mrCancel, {{QStringLiteral("ID"), 31}});
        EXPECT_EQ(p.picker(), 0);
    }
    TRowStub stub(row("ShowSelectFakturaForm"), mrCancel);
    ShowSelectFakturaForm(nullptr, false);
    EXPECT_FALSE(stub.Seen.Values.value(QStringLiteral("OfferUnlinked")).toBool());
}

// Cancel returns 0 and keeps the caller's description. OK with nothing selected returns -1 and
// clears both outputs, and OK with a selection fills them. The same two variables run through all
// three steps, so each step starts from what the one before left.
TEST_F(PickerTest, PayablePickerDescribesTheChoiceOrGivesMinusOneWithoutOne)
{
    QString description = QStringLiteral("poprzedni");
    int supplier = 5;
    {
        TRowStub stub(row("ShowSelectZobowiazanieForm"), mrCancel);
        EXPECT_EQ(ShowSelectZobowiazanieForm(nullptr, description, supplier), 0);
        EXPECT_EQ(description, QStringLiteral("poprzedni"));
    }
    {
        // COUNT decides and not ID: with a count of 0, the 8 is ignored, the description is
        // emptied and the supplier drops from 5 to 0.
        TRowStub stub(row("ShowSelectZobowiazanieForm"), mrOk, {{QStringLiteral("COUNT"), 0}, {QStringLiteral("ID"), 8}});
        EXPECT_EQ(ShowSelectZobowiazanieForm(nullptr, description, supplier), -1);
        EXPECT_TRUE(description.isEmpty());
        EXPECT_EQ(supplier, 0);
    }
    TRowStub stub(row("ShowSelectZobowiazanieForm"), mrOk,
                  {{QStringLiteral("COUNT"), 1},
                   {QStringLiteral("ID"), 8},
                   {QStringLiteral("NR"), QStringLiteral("FZ 3/2017")},
                   {QStringLiteral("DATA"), QDate(2017, 3, 4)},
                   {QStringLiteral("VALUE"), 123}});
    EXPECT_EQ(ShowSelectZobowiazanieForm(nullptr, description, supplier), 8);
    // Lines are joined with CR LF. The answer has only one date, so the label for the sale date
    // ends without a value.
    EXPECT_EQ(description, QStringLiteral("Numer: FZ 3/2017\r\nData wystawienia: 2017-03-04\r\nData sprzedaży:"));
    EXPECT_EQ(supplier, 123);
}

// The answer carries {4, 9} even when the stub cancels, so an array that does not receive it shows
// that the launcher looked at the modal result. On cancel the first picker keeps the caller's {1,
// 2}, while the last one hands back an empty array.
TEST_F(PickerTest, MultiPickersLeaveTheArrayWhenCancelledAndSelectListsEmptyIt)
{
    grant({511, 521, 401});
    const TIntegerDynArray chosen{4, 9};
    {
        TRowStub stub(row("ShowSelectKontrahentDoCennikaForm"), mrCancel, {{QStringLiteral("IDS"), QVariant::fromValue(chosen)}});
        TIntegerDynArray ids{1, 2};
        EXPECT_EQ(ShowSelectKontrahentDoCennikaForm(ids, 3, nullptr, nullptr), mrCancel);
        EXPECT_EQ(ids, (TIntegerDynArray{1, 2}));
        EXPECT_TRUE(stub.Seen.MultiSelect);
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("CennikID")).toInt(), 3);
    }
    {
        TRowStub stub(row("ShowListOpakowanieFormSelect"), mrOk, {{QStringLiteral("IDS"), QVariant::fromValue(chosen)}});
        TIntegerDynArray ids{1, 2};
        EXPECT_EQ(ShowListOpakowanieFormSelect(ids, nullptr), mrOk);
        EXPECT_EQ(ids, chosen);
        // The counter runs from SetUp, so this 1 is the total for both pickers called so far.
        EXPECT_EQ(connectionsOpened, 1);
    }
    for (int result : {mrCancel, mrOk}) {
        TRowStub stub(row("ShowListWydaniaZewnetrzneFloatFormSelect"), result,
                      {{QStringLiteral("IDS"), QVariant::fromValue(chosen)}});
        TIntegerDynArray ids{1, 2};
        ShowListWydaniaZewnetrzneFloatFormSelect(nullptr, QVariant(), QString(), 796, 1, lmSelect, true, 10, ids);
        // With mrOk the array becomes {4, 9}; with mrCancel it is emptied and the caller's {1, 2}
        // is lost.
        EXPECT_EQ(ids, result == mrOk ? chosen : TIntegerDynArray{});
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("Kind")).toInt(), 10);
    }
}

// An account comes back only if the list is in select mode, modal and confirmed. Changing any one
// of the three gives 0, even though the stub offers 6 and 6 is also passed in.
TEST_F(PickerTest, BankAccountsGiveTheChosenOneOnlyWhenPickedModally)
{
    struct Case {
        int mode;
        bool modal;
        int result;
        // The last case uses result 0: the list is not modal, so the launcher returns at once with
        // 0 while the form stays open, and the stub's destructor removes it at the end of the
        // round.
        int expected;
    } cases[] = {{lmSelect, true, mrOk, 6}, {lmSelect, true, mrCancel, 0}, {lmBrowse, true, mrOk, 0}, {lmSelect, false, 0, 0}};
    for (const Case& c : cases) {
        TRowStub stub(row("ShowListKontoBankoweFormSelect"), c.result, {{QStringLiteral("ID"), 6}});
        EXPECT_EQ(ShowListKontoBankoweFormSelect(nullptr, c.mode, 6, 0, c.modal, true), c.expected);
        EXPECT_EQ(stub.Seen.Mode, c.mode);
        EXPECT_TRUE(stub.Seen.Values.value(QStringLiteral("OnlyActive")).toBool());
    }
}

// The check of the right comes before the texts are touched. A refusal returns 0, shows one error
// and keeps "stary"; once right 1001 is there, the texts are emptied even if the user then
// cancels.
TEST_F(PickerTest, MailTemplatePickerNeedsItsRightAndEmptiesTheTextsFirst)
{
    QString subject = QStringLiteral("stary"), body = QStringLiteral("stara");
    TRowStub stub(row("ShowListSzablonPocztaFormSelect"), mrCancel,
                  {{QStringLiteral("TYTUL"), QStringLiteral("Oferta")}, {QStringLiteral("TRESC"), QStringLiteral("Treść")}});
    EXPECT_EQ(ShowListSzablonPocztaFormSelect(nullptr, subject, body), 0);
    EXPECT_EQ(subject, QStringLiteral("stary"));
    EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
    grant({1001});
    EXPECT_EQ(ShowListSzablonPocztaFormSelect(nullptr, subject, body), mrCancel);
    EXPECT_TRUE(subject.isEmpty() && body.isEmpty());
    // Registered while the first stub for the same row is still alive. The checks on ok.Seen rely
    // on the newer stub being the one called.
    TRowStub ok(row("ShowListSzablonPocztaFormSelect"), mrOk,
                {{QStringLiteral("TYTUL"), QStringLiteral("Oferta")}, {QStringLiteral("TRESC"), QStringLiteral("Treść")}});
    EXPECT_EQ(ShowListSzablonPocztaFormSelect(nullptr, subject, body), mrOk);
    EXPECT_EQ(subject, QStringLiteral("Oferta"));
    EXPECT_EQ(body, QStringLiteral("Treść"));
    EXPECT_EQ(ok.Seen.Mode, lmSelect);
    EXPECT_EQ(ok.Seen.AppWindow, 0);
}

// ---- parameter dialogs

using ParamDialogTest = LauncherFixture;

// The return value and the copying back are separate: it is true only for OK, but some dialogs
// write their values into params even on cancel. Besides the two JPK dialogs,
// ShowRaportOpakowaniaParamForm does so, while ShowRaportMagazynyParamForm does not.
TEST_F(ParamDialogTest, OkDialogsCopyBackOnlyOnOkAndJpkDialogsAlways)
{
    // The caller starts with January and till 1, and the window answers with February and till 3.
    // No value is the same on both sides, so a missed or unwanted copy shows up.
    const QDateTime from(QDate(2017, 1, 1), QTime(0, 0)), to(QDate(2017, 1, 31), QTime(23, 59, 59));
    const QDateTime shownFrom(QDate(2017, 2, 1), QTime(0, 0)), shownTo(QDate(2017, 2, 28), QTime(23, 59, 59));
    const QVariantMap answer{{QStringLiteral("DateFrom"), shownFrom},
                             {QStringLiteral("DateTo"), shownTo},
                             {QStringLiteral("TillId"), 3}};
    struct Case {
        const char* name;
        bool (*dialog)(QWidget*, const QString&, TReportParams&);
        int result;
        bool expected;
        bool changed;
    } cases[] = {
        {"ShowRaportKasowyParamForm", &ShowRaportKasowyParamForm, mrCancel, false, false},
        {"ShowRaportKasowyParamForm", &ShowRaportKasowyParamForm, mrOk, true, true},
        {"ShowRaportJPKParamForm", &ShowRaportJPKParamForm, mrCancel, false, true},
        {"ShowRaportJPKVatParamForm", &ShowRaportJPKVatParamForm, mrCancel, false, true},
        {"ShowRaportOpakowaniaParamForm", &ShowRaportOpakowaniaParamForm, mrCancel, false, true},
        {"ShowRaportMagazynyParamForm", &ShowRaportMagazynyParamForm, mrCancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.result == mrOk ? " OK" : " Cancel"));
        TRowStub stub(row(c.name), c.result, answer);
        TReportParams params;
        params.DateFrom = from;
        params.DateTo = to;
        params.Values.insert(QStringLiteral("TillId"), 1);
        EXPECT_EQ(c.dialog(nullptr, QStringLiteral("Raport"), params), c.expected);
        EXPECT_EQ(stub.Seen.Caption, QStringLiteral("Raport"));
        // The window gets the dates as entries of the same map as the other values, although
        // TReportParams keeps them in fields of their own.
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("DateFrom")).toDateTime(), from);
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("TillId")).toInt(), 1);
        EXPECT_EQ(params.DateFrom, c.changed ? shownFrom : from);
        EXPECT_EQ(params.DateTo, c.changed ? shownTo : to);
        EXPECT_EQ(params.Values.value(QStringLiteral("TillId")).toInt(), c.changed ? 3 : 1);
    }
}

// Both launchers open the window registered under one row, so a single stub serves both calls.
// Kind tells them apart, 0 for receivables and 1 for payables, and Launcher still carries the name
// of the function that was called.
TEST_F(ParamDialogTest, ReceivablesAndPayablesShareTheirDialogByKind)
{
    TRowStub stub(row("ShowRaportNaleznosciParamForm"), mrCancel);
    TReportParams params;
    ShowRaportNaleznosciParamForm(nullptr, QString(), params);
    EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("Kind")).toInt(), 0);
    ShowRaportNaleznosciParamFormZobowiazania(nullptr, QString(), params);
    EXPECT_EQ(stub.Seen.Calls, 2);
    EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("Kind")).toInt(), 1);
    EXPECT_EQ(stub.Seen.Launcher, QStringLiteral("ShowRaportNaleznosciParamFormZobowiazania"));
}

TEST_F(ParamDialogTest, WaitMessageShowsTheDefaultForABlankText)
{
    // The real message window, which is not modal and blocks nothing.
    kel::ui::setMessageSink(&MirtDialogSink());
    // Spaces alone and a null string both count as blank and bring up the default text; anything
    // else is shown as given.
    struct Case {
        QString text, shown;
    } cases[] = {{QStringLiteral("   "), DefaultReportWaitText()},
                 {QString(), DefaultReportWaitText()},
                 {QStringLiteral("Liczę stany"), QStringLiteral("Liczę stany")}};
    for (const Case& c : cases) {
        QWidget* window = ShowReportWaitMessage(nullptr, QStringLiteral("Kel"), c.text);
        auto* dialog = qobject_cast<TMirtDialogForm*>(window);
        EXPECT_TRUE(dialog);
        // A failed EXPECT does not stop the test, so the pointer needs its own check. Leaving
        // early with an ASSERT would skip closing the window and putting the message sink back.
        if (dialog)
            EXPECT_EQ(dialog->lblMessage->text(), c.shown);
        CloseReportWaitMessage(window);
    }
    // Closing must accept null, so a caller without a wait window needs no check.
    CloseReportWaitMessage(nullptr);
    // SetUp clears the recorder but does not install it, so the sink has to be put back here for
    // the tests that follow.
    kel::ui::setMessageSink(&recorder());
    EXPECT_EQ(DefaultReportWaitText(), QStringLiteral("Proszę czekać...\r\nTrwa przygotowywanie raportu."));
}

} // namespace

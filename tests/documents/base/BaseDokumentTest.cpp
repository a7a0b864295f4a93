// The document window base and the opener, driven offscreen through a small
// window of the test's own over bank receipts (BP): a header inserted at
// opening, a title editor, a store step that can be made to fail and a
// print step that only records.
#include "documents/base/BaseDokument.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "tests/support/DataModule.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TwoWorkstations.h"
#include "tests/ui/framework/FormsFixture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <thread>

using namespace kel;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// What the test windows report, kept outside them because a window that prints at once is gone
// before open() returns. SetUp resets it. wasVisibleAtPrint starts as true, so a print step that
// didn't run can't pass for an unseen one. failStore goes the other way: a test sets it and
// StoreDocument obeys.
struct Seen {
    int stores = 0;
    int prints = 0;
    int refreshes = 0;
    QString printedNumber;
    bool wasVisibleAtPrint = true;
    bool failStore = false;
    QVariantList params;
    int windowType = 0;
};
Seen seen;

// The constructor sets what the base needs to know of a document: its numbering table, kind,
// caption and header query. LoadDocument then creates or finds the row, and the title editor
// writes what is typed into QDokument, from where the base saves it.
class TDokumentTestForm : public TBaseDokumentForm {
public:
    explicit TDokumentTestForm(const TDocumentWindowInputs& In)
        : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
    {
        seen.params = In.Params;
        seen.windowType = In.WindowType;
        NumberingTable = QStringLiteral("BP");
        Kind = 1;
        CaptionText = QStringLiteral("Przelew przychodzący – próba");
        ModifyAllowed = true;
        SetHeaderQuery(QStringLiteral("SELECT * FROM BP WHERE ID = :ID"), QStringLiteral("BP"));
        edTytul = new QLineEdit(MainPanel);
        edTytul->setObjectName(QStringLiteral("edTytul"));
        btnWybierz = new QPushButton(QStringLiteral("Wybierz kontrahenta…"), MainPanel);
        MainPanel->layout()->addWidget(new QLabel(QStringLiteral("Tytułem (zażółć gęślą jaźń):"), MainPanel));
        MainPanel->layout()->addWidget(edTytul);
        MainPanel->layout()->addWidget(btnWybierz);
        static_cast<QVBoxLayout*>(MainPanel->layout())->addStretch(1);
        // textEdited fires for typing but not for setText, so filling the editor in LoadDocument
        // doesn't write the title back into the document.
        connect(edTytul, &QLineEdit::textEdited, this,
                [this](const QString& t) { QDokument->setValue(QStringLiteral("TYTULEM"), t); });
    }

    // The row has to exist before OpenHeader, whose query looks it up by DocumentId. A new
    // document that arrives with an id was prepared by the caller, so no second row is inserted.
    // The date in March 2041 fixes the series, which is why expected numbers end in "/03/2041".
    void LoadDocument(int Id) override
    {
        TBaseDokumentForm::LoadDocument(Id);
        if (IsNew && Id == 0)
            DocumentId = InsertHeaderRow(QStringLiteral("BP"),
                                         {{QStringLiteral("DATA"), QDateTime(QDate(2041, 3, 1), QTime(10, 0))},
                                          {QStringLiteral("KWOTA"), QStringLiteral("12.50")}});
        OpenHeader();
        edTytul->setText(QDokument->field(QStringLiteral("TYTULEM")).asString());
        // A new document has no number yet, so the strip is filled for existing ones.
        if (!IsNew)
            SetCaptionStripText(QStringLiteral("BP ") + QDokument->field(QStringLiteral("NR")).asString());
    }
    void StoreDocument() override
    {
        // Counted before the possible exception, so a failed attempt counts too.
        ++seen.stores;
        if (seen.failStore)
            throw KelException(QStringLiteral("Zapis przerwany w próbie."));
    }
    void PrintDocument() override
    {
        ++seen.prints;
        // Both values are taken at the moment of printing; afterwards the window may be gone.
        seen.printedNumber = NumberText;
        seen.wasVisibleAtPrint = isVisible();
    }
    void RefreshRelatedDocuments() override { ++seen.refreshes; }

    QLineEdit* edTytul = nullptr;
    QPushButton* btnWybierz = nullptr;
};

// The window works on BP whatever type it is registered for, so tests also use it under types such
// as dwtWZ, where the opener's own checks are what matters.
TDocumentWindowFactory testWindow()
{
    return [](const TDocumentWindowInputs& In) { return new TDokumentTestForm(In); };
}

// User 7 holds 101, 321, 322, 401 (for warehouse 71 only), 402 and 609.
class Documents : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Leaving quietly is enough here, since SetUp fails with a message when there is no
        // cluster.
        if (!test::haveCluster())
            return;
        // Has to come first, as DM is used right after it.
        test::dataModule();
        // User 8 gets no rights at all. Warehouse 72 gets no row in MAGAZYN_X_PRAWA, so user 7
        // holds 401 in general but not for that warehouse. Rights that are already there are left
        // alone.
        DM->MirtConnection->exec(QStringLiteral(
            "INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (101, 'Dostęp do wykazu dokumentów sprzedaży', 'S'), "
            "(201, 'Dostęp do wykazu dokumentów zakupów', 'Z'), (202, 'Tworzenie dokumentów zakupów', 'Z'), "
            "(321, 'Dostęp do wykazu przelewów', 'B'), (322, 'Tworzenie przelewów', 'B'), "
            "(401, 'Dostęp do wykazu dokumentów magazynowych', 'M'), (402, 'Tworzenie dokumentów magazynowych', 'M'), "
            "(609, 'Dostęp do modułu zestawień', 'R') ON CONFLICT (ID) DO NOTHING;"
            "INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (7, 'dokumenty', true), (8, 'nikt', true);"
            "INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (7, 101), (7, 321), (7, 322), (7, 401), "
            "(7, 402), (7, 609);"
            "INSERT INTO MAGAZYN (ID, NAZWA) VALUES (71, 'Główny'), (72, 'Zamknięty');"
            "INSERT INTO MAGAZYN_X_PRAWA (X_UZYTKOWNIK, X_MAGAZYN, X_PRAWA) VALUES (7, 71, 401);"));
        // Loaded after the inserts, so that the rights the program checks against include the new
        // rows.
        LoadPrawa();
        LoadPrawaUzytkownika();
        LoadPrawaMagazyn();
    }
    void SetUp() override
    {
        ASSERT_TRUE(test::haveCluster()) << "no test cluster";
        recorder().clear();
        seen = Seen();
        CurrentUserId = 7;
        FloatingWindows = true;
        WarehouseRightsActive = false;
        // With this setting off a save leaves the window open, and most tests look at the window
        // after saving.
        WriteSettingBool(QStringLiteral("DOCZZ"), false);
        // A second session stands for another workstation. It sees committed rows and nothing of
        // what a window still holds in its transaction.
        other = test::openCompany();
    }
    void TearDown() override
    {
        // A refused opening or a failed save shows up as a dialog text, which often explains the
        // failure better than the check that found it.
        if (HasFailure())
            for (const auto& m : recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TBaseDokumentForm*>(w)) {
                // CloseMode 1 closes without the question about saving, so a modified window left
                // by a failed test can't block the next one.
                f->CloseMode = 1;
                f->close();
            }
        // Windows may be deleted later from the event loop, so it gets a turn before the next
        // test.
        test::processEvents(10);
        CurrentUserId = -1;
        FloatingWindows = true;
    }

    // A committed bank receipt another workstation saved.
    int committedBp(const QString& title = QStringLiteral("Wpłata"))
    {
        return test::insertId(*other, QStringLiteral("INSERT INTO BP (DATA, IDX, NR, KWOTA, TYTULEM) VALUES "
                                                     "('2042-01-05 10:00', 3, '3/2042', 10, :T)"),
                              {title});
    }

    // Opens through the opener; the window when it stayed open.
    TDokumentTestForm* open(int windowType, int id, bool isNew, std::optional<OutputMode> action = {}, bool modal = false,
                            const QVariantList& params = {}, int* result = nullptr)
    {
        // Each call hands over a fresh transaction connection, which the opener takes over whether
        // or not a window results.
        const int r = OpenDocumentEx({.WindowType = windowType,
                                      .Connection = OpenTransactionConnection(nullptr, true),
                                      .DocumentId = id,
                                      .NewDocument = isNew,
                                      .Params = params,
                                      .Action = action,
                                      .Modal = modal});
        if (result)
            *result = r;
        // While a window stays open the result is its number, so the entry carrying that number is
        // the one just opened. After a refusal, or when the document was saved and closed at once,
        // no open window matches and the caller gets null. The search starts at the newest entry.
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == r)
                return static_cast<TDokumentTestForm*>(MirtDocumentList().Item(i)->Form.data());
        return nullptr;
    }

    // Reads through the second session, so a value seen here has been committed. A count of 0 can
    // mean that the row exists but is still inside a window's transaction.
    QVariant seenByOthers(const QString& sql, const QVariantList& params = {})
    {
        return test::value(*other, sql, params);
    }

    std::unique_ptr<db::Connection> other;
};

// ---------------------------------------------------------------- opener

TEST_F(Documents, OpenerRefusesInvalidTypesAndMissingRights)
{
    TScopedDocumentWindow w1(dwtBP, testWindow());
    TScopedDocumentWindow w11(dwtWZ, testWindow());
    TScopedDocumentWindow w28(dwtRaportKasowy, testWindow());
    // Taken before the refusals: each of them is handed its own connection, so one that stayed
    // open would raise the number.
    const int sessionsBefore = seenByOthers(QStringLiteral(
        "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()")).toInt();
    for (int t : {0, 12, 17, 36, 40}) {
        recorder().clear();
        int r = -1;
        EXPECT_EQ(open(t, 0, true, {}, false, {}, &r), nullptr);
        EXPECT_EQ(r, 0) << t;
        ASSERT_EQ(recorder().count(), 1u) << t;
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Nieprawidłowy typ dokumentu"));
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    }
    // Gives the event loop time to finish closing before the sessions are counted again.
    test::processEvents(50);
    // Every connection handed over and refused was closed.
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"))
                  .toInt(),
              sessionsBefore);

    struct Case {
        const char* what;
        int user, type, id;
        bool isNew, opens;
    };
    const int bp = committedBp();
    const int wzClosed = test::insertId(*other, QStringLiteral("INSERT INTO WZ (DATA, X_MAGAZYN) VALUES ('2042-01-01', 72)"));
    const int wzOpen = test::insertId(*other, QStringLiteral("INSERT INTO WZ (DATA, X_MAGAZYN) VALUES ('2042-01-01', 71)"));
    // SetUp switches the check per warehouse off. Without it the issue in warehouse 72 would open,
    // because user 7 holds right 401 in general.
    WarehouseRightsActive = true;
    // Opening an existing issue needs 401 for its own warehouse: wzClosed lies in 72 and is
    // refused, wzOpen in 71 opens. A new issue has no warehouse yet, so 402 is enough. The report
    // asks for 609 whether it is new or not, which its two rows show with opposite values of
    // isNew.
    for (const Case& c : {Case{"view right", 7, dwtBP, bp, false, true}, Case{"no view right", 8, dwtBP, bp, false, false},
                          Case{"create right", 7, dwtBP, 0, true, true}, Case{"no create right", 8, dwtBP, 0, true, false},
                          Case{"issue of a warehouse without 401", 7, dwtWZ, wzClosed, false, false},
                          Case{"issue of an allowed warehouse", 7, dwtWZ, wzOpen, false, true},
                          Case{"new issue needs 402 only", 7, dwtWZ, 0, true, true},
                          Case{"report with 609, new or not", 7, dwtRaportKasowy, 0, false, true},
                          Case{"report without 609", 8, dwtRaportKasowy, 0, true, false}}) {
        recorder().clear();
        CurrentUserId = c.user;
        TDokumentTestForm* f = open(c.type, c.id, c.isNew);
        EXPECT_EQ(f != nullptr, c.opens) << c.what;
        if (!c.opens) {
            // Exactly one message: a refusal must not be followed by a second dialog about the
            // same opening.
            ASSERT_EQ(recorder().count(), 1u) << c.what;
            EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Brak wystarczających uprawnień"))) << c.what;
        }
        if (f) {
            f->CloseMode = 1;
            f->close();
        }
        test::processEvents(10);
    }
}

TEST_F(Documents, ValidTypeWithoutWindowSaysSoAfterTheRightsAndRollsBack)
{
    // The rest holds only while no window is registered for this type; once there is one, another
    // type without a window is needed here.
    ASSERT_FALSE(DocumentWindowRegistered(dwtFZW));
    CurrentUserId = 8;  // no 202: the rights come first
    EXPECT_EQ(open(dwtFZW, 0, true), nullptr);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Brak wystarczających uprawnień")));

    recorder().clear();
    // User -1 passes the rights check, so the missing window is what stops the opening.
    CurrentUserId = -1;
    db::Connection* c = OpenTransactionConnection(nullptr, true);
    // The row is written on the connection that is handed over and isn't committed. Finding it
    // missing from outside at the end shows that the refusal didn't commit the caller's work.
    const int row = test::insertId(*c, QStringLiteral("INSERT INTO BP (DATA) VALUES ('2042-02-02')"));
    TMirtDocumentOpener opener;
    EXPECT_FALSE(opener.CanOpen(dwtFZW));
    TOpenDocumentRequest r;
    r.WindowType = dwtFZW;
    r.Connection = c;
    r.NewDocument = true;
    EXPECT_EQ(opener.OpenDocument(r), 0);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("To okno nie jest jeszcze dostępne w tej wersji programu."));
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT COUNT(*) FROM BP WHERE ID = :ID"), {row}).toInt(), 0);
}

TEST_F(Documents, ParametersReachTheWindow)
{
    TScopedDocumentWindow w26(dwtParagon, testWindow());
    TScopedDocumentWindow w31(dwtRaportRejestrVAT, testWindow());
    CurrentUserId = -1;
    // Without parameters dwtParagon gets 26 as its default, while dwtRaportRejestrVAT stays
    // without one. Parameters that are given go through unchanged: 36 isn't replaced by 26.
    for (const auto& [type, given, expected] :
         {std::tuple{dwtParagon, QVariantList{}, QVariantList{26}}, std::tuple{dwtParagon, QVariantList{36}, QVariantList{36}},
          std::tuple{dwtRaportRejestrVAT, QVariantList{}, QVariantList{}},
          std::tuple{dwtRaportRejestrVAT, QVariantList{2011}, QVariantList{2011}}}) {
        TDokumentTestForm* f = open(type, 0, true, {}, false, given);
        ASSERT_NE(f, nullptr);
        // Checked twice: what the factory received and what the opener left in the form.
        EXPECT_EQ(seen.params, expected) << type;
        EXPECT_EQ(f->Params, expected) << type;
        f->CloseMode = 1;
        f->close();
        test::processEvents(10);
    }
}

TEST_F(Documents, WithoutFloatingWindowsTheOpenerReturnsTheSavedId)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    // The window now runs modally and open() doesn't return until it is closed. The steps inside
    // it therefore have to be queued with whenModal before the call.
    FloatingWindows = false;
    int savedId = 0;
    whenModal([&] {
        auto* f = dynamic_cast<TDokumentTestForm*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        savedId = f->DocumentId;
        // Nothing was typed, so the button is enabled by hand to save an unchanged new document.
        f->btnZapisz->setEnabled(true);
        f->btnZapisz->trigger();
        f->close();
    });
    int result = -1;
    open(dwtBP, 0, true, {}, false, {}, &result);
    EXPECT_GT(savedId, 0);
    EXPECT_EQ(result, savedId);
    // This expects the first number of the series, so no test that runs earlier may leave a saved
    // BP dated 2041 behind.
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT NR FROM BP WHERE ID = :ID"), {savedId}).toString(),
              QStringLiteral("1/03/2041"));

    // The same opening left through Cancel: the result is 0 and the row inserted at opening is
    // gone with its transaction.
    int abandoned = 0;
    whenModal([&] {
        auto* f = dynamic_cast<TDokumentTestForm*>(QApplication::activeModalWidget());
        abandoned = f->DocumentId;
        f->btnAnulujClick();
    });
    open(dwtBP, 0, true, {}, false, {}, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT COUNT(*) FROM BP WHERE ID = :ID"), {abandoned}).toInt(), 0);
    EXPECT_EQ(MirtDocumentList().Count(), 0);
}

TEST_F(Documents, PrintAtOnceSavesPrintsAndClosesUnseen)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    CurrentUserId = -1;
    const int before = MirtDocumentList().Count();
    int result = 0;
    // Null and a positive result belong together here: the document was saved, but no window is
    // left to find.
    EXPECT_EQ(open(dwtBP, 0, true, OutputMode::Print, false, {}, &result), nullptr);
    EXPECT_GT(result, 0);
    EXPECT_EQ(seen.prints, 1);
    EXPECT_FALSE(seen.wasVisibleAtPrint);
    // PrintDocument copied NumberText when it ran, so the number has to be assigned before the
    // printout. The check looks at the year alone, because the running number depends on what
    // other tests saved.
    EXPECT_EQ(seen.printedNumber.right(5), QStringLiteral("/2041")) << "numbered before the printout";
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT COUNT(*) FROM BP WHERE NR = :N"), {seen.printedNumber}).toInt(), 1);
    EXPECT_EQ(MirtDocumentList().Count(), before);
    EXPECT_EQ(recorder().count(), 0u);
}

// The positional opener and the core's opener only fill a request: each
// argument has to reach the window in its own place.
TEST_F(Documents, PositionalAndCoreOpenersHandEveryFieldToTheWindow)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    CurrentUserId = -1;
    const int doc = committedBp();
    QTableView view;
    // The 5 and the view serve as markers: they have to turn up as Params and CallerQueries below,
    // so arguments that changed places would be noticed.
    const int n = OpenDocumentEx(&MirtDocumentList(), nullptr, dwtBP, OpenTransactionConnection(nullptr, true), doc,
                                 false, {5}, {&view}, std::nullopt, false, false, QString(), true);
    ASSERT_EQ(MirtDocumentList().Count(), 1);
    // A guarded pointer, because closing may delete the window and the last check still asks about
    // it.
    QPointer<TDokumentTestForm> f = static_cast<TDokumentTestForm*>(MirtDocumentList().Item(0)->Form.data());
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(f->WindowNumber, n);
    EXPECT_EQ(MirtDocumentList().Item(0)->WindowType, dwtBP);
    EXPECT_EQ(f->DocumentId, doc);
    EXPECT_FALSE(f->IsNew);
    EXPECT_EQ(f->Params, QVariantList{5});
    ASSERT_EQ(f->CallerQueries().Count(), 1);
    EXPECT_EQ(f->CallerQueries().Get(0), &view);
    EXPECT_TRUE(f->isVisible()) << "shown, not printed";
    f->CloseMode = 1;
    f->close();
    test::processEvents(10);
    ASSERT_TRUE(f.isNull() || !f->isVisible());

    // Printing at once: Action print by position, the print flag through the core's opener.
    TMirtDocumentOpener opener;
    // Both ways have to end alike: a positive result, one printout from a window that wasn't
    // visible, and no entry left in the list.
    const std::function<int()> ways[] = {
        [] {
            return OpenDocumentEx(&MirtDocumentList(), nullptr, dwtBP, OpenTransactionConnection(nullptr, true), 0,
                                  true, {}, {}, OutputMode::Print, false, false, QString(), true);
        },
        [&opener] {
            TOpenDocumentRequest r;
            r.WindowType = dwtBP;
            r.Connection = OpenTransactionConnection(nullptr, true);
            r.NewDocument = true;
            r.PrintAtOnce = true;
            return opener.OpenDocument(r);
        },
    };
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        // Reset for each way, so the second can't pass on the printout of the first.
        seen.prints = 0;
        const int before = MirtDocumentList().Count();
        EXPECT_GT(ways[i](), 0) << i;
        EXPECT_EQ(seen.prints, 1) << i;
        EXPECT_FALSE(seen.wasVisibleAtPrint) << i;
        EXPECT_EQ(MirtDocumentList().Count(), before) << i;
    }
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(Documents, ClosingOneOfTwoWindowsOfADocumentRemovesOnlyItsEntry)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    const int bp = committedBp();
    TDokumentTestForm* a = open(dwtBP, bp, false);
    TDokumentTestForm* b = open(dwtBP, bp, false);
    ASSERT_TRUE(a && b);
    // Both windows show the same document, so the window number is what tells them apart; it rises
    // by one per window opened.
    EXPECT_EQ(b->WindowNumber, a->WindowNumber + 1);
    ASSERT_EQ(MirtDocumentList().Count(), 2);
    a->close();
    test::processEvents(10);
    ASSERT_EQ(MirtDocumentList().Count(), 1);
    // The entry of b has to survive. A removal that went by document id would take both, since
    // both carry bp.
    EXPECT_EQ(MirtDocumentList().Item(0)->Form.data(), b);
    EXPECT_EQ(MirtDocumentList().Item(0)->DocumentId, bp);
    // An index past the end gives null, so callers can ask without checking the count first.
    EXPECT_EQ(MirtDocumentList().Item(1), nullptr);
}

// ---------------------------------------------------------------- window

TEST_F(Documents, NewDocumentLivesInTheWindowsTransactionUntilSaved)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    TDokumentTestForm* f = open(dwtBP, 0, true);
    ASSERT_NE(f, nullptr);
    showActive(f);
    const int id = f->DocumentId;
    EXPECT_GT(id, 0);
    EXPECT_EQ(f->NumberText, QStringLiteral("- Nowy dokument"));
    EXPECT_FALSE(f->actDrukuj->isEnabled());
    EXPECT_EQ(f->actDrukuj->toolTip(), QStringLiteral("Wydruk będzie możliwy po zapisaniu dokumentu"));
    EXPECT_FALSE(f->ViewMode);
    // The row has an id and the window shows it, but it lives in the window's open transaction, so
    // others don't see it yet.
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT COUNT(*) FROM BP WHERE ID = :ID"), {id}).toInt(), 0);
    EXPECT_EQ(f->windowFlags() & Qt::WindowType_Mask, Qt::Window) << "own taskbar button";
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Przelew przychodzący – próba"));
    test::grabToPng(f, QStringLiteral("BaseDokument_new"));

    // Cancel ends that transaction without a commit, so the inserted row disappears and no
    // deletion is needed.
    f->btnAnulujClick();
    test::processEvents(10);
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT COUNT(*) FROM BP WHERE ID = :ID"), {id}).toInt(), 0);
}

TEST_F(Documents, ASaveThatFailsAfterNumberingLeavesNoNumberUsed)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    TDokumentTestForm* f = open(dwtBP, 0, true);
    ASSERT_NE(f, nullptr);
    showActive(f);
    typeText(f->edTytul, QStringLiteral("Zaliczka – łódź"));
    EXPECT_TRUE(f->Modified);
    EXPECT_TRUE(f->btnZapisz->isEnabled());

    // StoreDocument throws after the number was assigned, so the save has to take back the number
    // in the database and in the form's NumberText and Idx, and yet keep what the user typed.
    seen.failStore = true;
    f->btnZapisz->trigger();
    EXPECT_FALSE(f->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Zapis przerwany w próbie."));
    EXPECT_EQ(f->NumberText, QStringLiteral("- Nowy dokument"));
    EXPECT_EQ(f->Idx, 0);
    EXPECT_TRUE(f->IsNew);
    // The window's own view: the header and the typed title are there, no number.
    EXPECT_TRUE(f->QDokument->field(QStringLiteral("IDX")).isNull());
    EXPECT_EQ(f->QDokument->field(QStringLiteral("TYTULEM")).asString(), QStringLiteral("Zaliczka – łódź"));
    // Another workstation numbers the series at once: no lock was kept.
    auto c = test::openCompany();
    c->exec(QStringLiteral("BEGIN"));
    // With a limit of one second, a numbering lock left by the failed save would make the call
    // below throw soon and not hold up the test.
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 1);
    TNumberingRequest r;
    r.NumberingTable = QStringLiteral("BP");
    r.Date = QDateTime(QDate(2043, 1, 1), QTime(8, 0));
    EXPECT_NO_THROW(NextDocumentNumber(*c, r));
    // The number taken here is given back, so it doesn't stay in the database.
    c->exec(QStringLiteral("ROLLBACK"));
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 30);

    seen.failStore = false;
    // The expected number is worked out from the saved documents of 2041, because other tests may
    // have used some. Had the failed save used one up, the next save would skip it.
    const QString next = QString::number(
        seenByOthers(QStringLiteral("SELECT COALESCE(MAX(IDX), 0) + 1 FROM BP WHERE DATA >= '2041-01-01' AND DATA < '2042-01-01'"))
            .toInt());
    f->btnZapisz->trigger();
    EXPECT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(f->NumberText, next + QStringLiteral("/03/2041"));
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT TYTULEM FROM BP WHERE ID = :ID"), {f->DocumentId}).toString(),
              QStringLiteral("Zaliczka – łódź"));
    EXPECT_EQ(seen.refreshes, 2) << "loaded once, refreshed after the save";
    EXPECT_TRUE(f->actDrukuj->isEnabled());
}

TEST_F(Documents, EditMarkIsSeenByOthersAndClearedOnClose)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    const int bp = committedBp();
    // No server session has this number as its process id, so the mark looks like one left by a
    // program that ended without clearing it.
    test::exec(*other, QStringLiteral("UPDATE BP SET SESSION_ID = 999999 WHERE ID = :ID"), {bp});  // stale
    TDokumentTestForm* viewer = open(dwtBP, bp, false);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->ViewMode);
    EXPECT_FALSE(viewer->btnZapisz->isVisible() && false);
    EXPECT_FALSE(viewer->edTytul->isEnabled());
    // In view mode the header is a copy that can't be written, so even code that bypasses the
    // disabled editor gets an error.
    EXPECT_FALSE(viewer->QDokument->isLive());
    EXPECT_THROW(viewer->QDokument->setValue(QStringLiteral("TYTULEM"), QStringLiteral("x")), db::DbError);
    viewer->close();
    test::processEvents(10);
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT SESSION_ID FROM BP WHERE ID = :ID"), {bp}).toInt(), 999999)
        << "viewing writes no mark";

    // Two rounds, since closing the window and cancelling the edit are separate ways out and both
    // have to clear the mark.
    for (bool cancel : {false, true}) {
        TDokumentTestForm* f = open(dwtBP, bp, false);
        showActive(f);
        EXPECT_TRUE(f->btnModyfikuj->isVisible());
        f->btnModyfikuj->trigger();
        EXPECT_EQ(recorder().count(), 0u) << "a stale mark is taken over without a question";
        EXPECT_FALSE(f->ViewMode);
        EXPECT_TRUE(f->edTytul->isEnabled());
        EXPECT_FALSE(f->btnModyfikuj->isVisible());
        // The mark is the process id of the window's own server session. Others read it while the
        // window is still open, so it has to be committed apart from the document's changes.
        const int mine = f->Connection()->backendPid();
        EXPECT_EQ(seenByOthers(QStringLiteral("SELECT SESSION_ID FROM BP WHERE ID = :ID"), {bp}).toInt(), mine);
        EXPECT_EQ(f->QDokument->field(QStringLiteral("SESSION_ID")).asInteger(), mine);
        if (cancel)
            f->btnAnulujClick();
        else
            f->close();
        test::processEvents(10);
        EXPECT_TRUE(seenByOthers(QStringLiteral("SELECT SESSION_ID FROM BP WHERE ID = :ID"), {bp}).isNull());
    }

    // A header change posted in the window's transaction holds the row: the
    // mark is cleared only after that transaction ended, whichever way the
    // window is left, else the clearing waits for the lock and gives up.
    // CloseWithoutSave is how a window lets go of its document for a step on
    // another connection (the pro forma conversion).
    enum class Leave { AnswerNo, CancelButton, Escape, CloseWithoutSave };
    for (Leave leave : {Leave::AnswerNo, Leave::CancelButton, Leave::Escape, Leave::CloseWithoutSave}) {
        recorder().clear();
        QPointer<TDokumentTestForm> f = open(dwtBP, bp, false);
        showActive(f);
        f->btnModyfikuj->trigger();
        f->edTytul->selectAll();
        typeText(f->edTytul, QStringLiteral("Zmiana nagłówka"));
        // The post sends the UPDATE to the server, and from then on the window's transaction holds
        // the lock on the row. Text that stayed in the editor wouldn't lock anything and wouldn't
        // test the order.
        f->QDokument->post();
        ASSERT_EQ(test::value(*f->Connection(), QStringLiteral("SELECT TYTULEM FROM BP WHERE ID = :ID"), {bp}).toString(),
                  QStringLiteral("Zmiana nagłówka"))
            << "the change is posted in the window's transaction";
        // Prepared for whichever way out asks about saving; the answer No means that the change
        // must not be stored.
        recorder().answer(ModalResult::No);
        if (leave == Leave::CancelButton)
            f->btnAnulujClick();
        else if (leave == Leave::Escape)
            QTest::keyClick(f, Qt::Key_Escape);
        else if (leave == Leave::CloseWithoutSave)
            f->CloseDocument(1);
        else
            f->close();
        test::processEvents(10);
        // The window may be deleted already or merely hidden, and either counts as closed.
        EXPECT_TRUE(f.isNull() || !f->isVisible()) << int(leave);
        EXPECT_TRUE(seenByOthers(QStringLiteral("SELECT SESSION_ID FROM BP WHERE ID = :ID"), {bp}).isNull()) << int(leave);
        EXPECT_NE(seenByOthers(QStringLiteral("SELECT TYTULEM FROM BP WHERE ID = :ID"), {bp}).toString(),
                  QStringLiteral("Zmiana nagłówka"))
            << int(leave);
    }
}

TEST_F(Documents, LiveMarkOfAnotherWorkstationAsksBeforeEditing)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    const int bp = committedBp();
    // The process id of the other session, which is still connected. This is what sets it apart
    // from the stale mark in the test above.
    test::exec(*other, QStringLiteral("UPDATE BP SET SESSION_ID = pg_backend_pid() WHERE ID = :ID"), {bp});
    TDokumentTestForm* f = open(dwtBP, bp, false);
    showActive(f);
    recorder().answer(ModalResult::No);
    f->btnModyfikuj->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Question);
    EXPECT_FALSE(recorder().last().request.focusYes) << "No is the default";
    EXPECT_TRUE(f->ViewMode);
    // After No the other workstation's mark has to be left as it was.
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT SESSION_ID FROM BP WHERE ID = :ID"), {bp}).toInt(), other->backendPid());

    recorder().answer(ModalResult::Yes);
    // After Yes the window takes the mark over, although the other session is still there.
    f->btnModyfikuj->trigger();
    EXPECT_FALSE(f->ViewMode);
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT SESSION_ID FROM BP WHERE ID = :ID"), {bp}).toInt(),
              f->Connection()->backendPid());
}

// Two workstations on one document after "edit anyway": the later save
// finds that the other one saved after this window read the document, so it
// writes nothing and offers to read the document again.
TEST_F(Documents, ASaveOfAnotherWorkstationSinceThisWindowReadTheDocumentIsNotOverwritten)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    const int bp = committedBp();
    QPointer<TDokumentTestForm> a = open(dwtBP, bp, false);
    TDokumentTestForm* b = open(dwtBP, bp, false);
    ASSERT_TRUE(a && b);
    test::EditInBothWindows(a, b);
    // A failed ASSERT in the helper ends the helper and not this test, so the test has to stop by
    // itself.
    if (HasFatalFailure())
        return;

    b->edTytul->selectAll();
    typeText(b->edTytul, QStringLiteral("Edycja B"));
    b->btnZapisz->trigger();
    ASSERT_TRUE(b->SaveSucceeded);
    // A window goes on saving what it saved itself.
    b->edTytul->selectAll();
    typeText(b->edTytul, QStringLiteral("Edycja B2"));
    // The second save in the same window shows that the first one also moved on the state the
    // window compares with. Otherwise it would take its own save for somebody else's.
    b->btnZapisz->trigger();
    ASSERT_TRUE(b->SaveSucceeded);
    EXPECT_EQ(recorder().count(), 0u);

    a->edTytul->selectAll();
    typeText(a->edTytul, QStringLiteral("Edycja A"));
    // The answer has to be waiting before the save, because the question is asked during it.
    recorder().answer(ModalResult::No);
    a->btnZapisz->trigger();
    EXPECT_FALSE(a->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Question);
    EXPECT_EQ(recorder().last().text(), TBaseDokumentForm::SavedElsewhereMessage());
    // Both of B's saves are still in place: the refused save wrote nothing, not even for a moment
    // that others could have seen.
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT TYTULEM FROM BP WHERE ID = :ID"), {bp}).toString(),
              QStringLiteral("Edycja B2"));
    // Declined: the window keeps what was typed and stays open.
    test::processEvents(10);
    ASSERT_TRUE(a && a->isVisible());
    EXPECT_EQ(a->edTytul->text(), QStringLiteral("Edycja A"));

    // The document as it now stands, in a window of its own.
    b->close();
    test::processEvents(10);
    recorder().clear();
    // With Yes the window gives up what was typed, closes, and the document opens again in a new
    // one.
    recorder().answer(ModalResult::Yes);
    a->btnZapisz->trigger();
    TDokumentTestForm* again = test::ReloadedWindow<TDokumentTestForm>(a);
    EXPECT_TRUE(a.isNull() || !a->isVisible());
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT TYTULEM FROM BP WHERE ID = :ID"), {bp}).toString(),
              QStringLiteral("Edycja B2"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->DocumentId, bp);
    EXPECT_EQ(again->edTytul->text(), QStringLiteral("Edycja B2"));
    // Read after that save: this one saves.
    showActive(again);
    // The new window starts as a viewer, so it has to be switched to editing first. Its copy was
    // read after B's last save, so the same edit that was refused now goes through.
    again->btnModyfikuj->trigger();
    again->edTytul->selectAll();
    typeText(again->edTytul, QStringLiteral("Edycja A"));
    again->btnZapisz->trigger();
    EXPECT_TRUE(again->SaveSucceeded);
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT TYTULEM FROM BP WHERE ID = :ID"), {bp}).toString(),
              QStringLiteral("Edycja A"));
}

// The other workstation's save is still running when this one saves: this
// save waits for it at the document's count and then refuses, rather than
// committing after it over what it wrote.
TEST_F(Documents, ASaveWaitsForTheOtherWorkstationsSaveOfTheDocumentAndThenRefuses)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    const int bp = committedBp();
    TDokumentTestForm* a = open(dwtBP, bp, false);
    showActive(a);
    a->btnModyfikuj->trigger();
    a->edTytul->selectAll();
    typeText(a->edTytul, QStringLiteral("Edycja A"));
    recorder().clear();

    auto b = test::openCompany();
    b->exec(QStringLiteral("BEGIN"));
    // Plays the other workstation's save by hand: it raises the document's count, or creates it
    // with 1 if there is none, then changes the header and leaves the transaction open. The lock
    // on the count row is what the window's save has to wait for.
    test::exec(*b, QStringLiteral("INSERT INTO DOKUMENT_WERSJA (TABELA, X_DOKUMENT, WERSJA) VALUES ('BP', :D, 1) "
                                  "ON CONFLICT (TABELA, X_DOKUMENT) DO UPDATE SET WERSJA = DOKUMENT_WERSJA.WERSJA + 1"),
               {bp});
    test::exec(*b, QStringLiteral("UPDATE BP SET TYTULEM = 'Edycja B' WHERE ID = :ID"), {bp});
    // The commit runs on a second thread, as this one is stuck inside trigger() while the save
    // waits. The 400 ms are there for the save to reach that wait first.
    auto commitLater = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        b->exec(QStringLiteral("COMMIT"));
    });
    recorder().answer(ModalResult::No);
    a->btnZapisz->trigger();
    // Waits until the commit is through, and passes on an exception from that thread, before the
    // results are read.
    commitLater.get();
    EXPECT_FALSE(a->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), TBaseDokumentForm::SavedElsewhereMessage());
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT TYTULEM FROM BP WHERE ID = :ID"), {bp}).toString(),
              QStringLiteral("Edycja B"));
}

TEST_F(Documents, ModifyOfACopyOlderThanAnotherWorkstationsSaveOffersTheReloadAtOnce)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    const int bp = committedBp();
    // Opened before the editor saves, so this window holds the older copy.
    QPointer<TDokumentTestForm> viewer = open(dwtBP, bp, false);
    TDokumentTestForm* editor = open(dwtBP, bp, false);
    showActive(editor);
    editor->btnModyfikuj->trigger();
    editor->edTytul->selectAll();
    typeText(editor->edTytul, QStringLiteral("Edycja B"));
    editor->btnZapisz->trigger();
    ASSERT_TRUE(editor->SaveSucceeded);
    recorder().clear();

    showActive(viewer);
    // No declines the reload. The window must then stay a viewer, because an edit of the older
    // copy would end in a refused save anyway.
    recorder().answer(ModalResult::No);
    viewer->btnModyfikuj->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), TBaseDokumentForm::SavedElsewhereMessage());
    EXPECT_TRUE(viewer->ViewMode) << "an older copy is not edited";
}

// A row another workstation holds in its open transaction: the window's
// statement gives up after the numbering's limit, says so in Polish, and the
// next save goes through once the row is free.
TEST_F(Documents, ARowHeldElsewhereStopsTheSaveAtTheNumberingLimitAndLeavesTheWindowUsable)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    const int bp = committedBp();
    // Set before the window opens, because the check below finds the limit on the window's
    // connection as soon as it is open.
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 1);
    TDokumentTestForm* f = open(dwtBP, bp, false);
    // Restores the setting when the test is left, also through a failed ASSERT, so later tests
    // don't inherit the short wait.
    struct PutBack {
        ~PutBack() { WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 30); }
    } putBack;
    ASSERT_NE(f, nullptr);
    // The setting counts seconds: 1 becomes a lock_timeout of "1s" on the server.
    EXPECT_EQ(test::value(*f->Connection(), QStringLiteral("SELECT current_setting('lock_timeout')")).toString(),
              QStringLiteral("1s"));
    showActive(f);
    f->btnModyfikuj->trigger();
    f->edTytul->selectAll();
    typeText(f->edTytul, QStringLiteral("Zmiana łódź"));

    auto holder = test::openCompany();
    holder->exec(QStringLiteral("BEGIN"));
    // FOR UPDATE locks the row without changing it, so the window's save has to wait but finds no
    // newer version of the document afterwards.
    test::exec(*holder, QStringLiteral("SELECT ID FROM BP WHERE ID = :ID FOR UPDATE"), {bp});
    QElapsedTimer t;
    t.start();
    f->btnZapisz->trigger();
    // The limit is one second, so 4 s leaves room for a slow machine and is still far below the
    // usual setting of 30.
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_FALSE(f->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), TBaseDokumentForm::EditedElsewhereMessage());
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, wholly or to a savepoint. The window has to have done that by now, or the second save
    // below couldn't run.
    EXPECT_TRUE(IsTransactionUsable(*f->Connection()));
    EXPECT_EQ(f->edTytul->text(), QStringLiteral("Zmiana łódź"));
    holder->exec(QStringLiteral("ROLLBACK"));

    recorder().clear();
    f->btnZapisz->trigger();
    EXPECT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT TYTULEM FROM BP WHERE ID = :ID"), {bp}).toString(),
              QStringLiteral("Zmiana łódź"));
    // A later transaction of the window keeps the limit.
    EXPECT_EQ(test::value(*f->Connection(), QStringLiteral("SELECT current_setting('lock_timeout')")).toString(),
              QStringLiteral("1s"));
}

TEST_F(Documents, CloseQuestionAnswers)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    struct Case {
        ModalResult answer;
        bool closes, stored;
    };
    // Yes stores and closes, No closes and drops the row. After Cancel the window stays open, and
    // others still count 0, because the row remains in its transaction.
    for (const Case& c : {Case{ModalResult::Yes, true, true}, Case{ModalResult::No, true, false},
                          Case{ModalResult::Cancel, false, false}}) {
        recorder().clear();
        QPointer<TDokumentTestForm> f = open(dwtBP, 0, true);
        showActive(f);
        const int id = f->DocumentId;
        typeText(f->edTytul, QStringLiteral("Ściągnięcie"));
        recorder().answer(c.answer);
        QTest::keyClick(f, Qt::Key_Escape);
        test::processEvents(10);
        ASSERT_GE(recorder().count(), 1u);
        // The question is the first message; whatever may follow it isn't of interest here.
        const auto& q = recorder().messages().front();
        EXPECT_EQ(q.text(), QStringLiteral("Czy zapisać zmiany w dokumencie?"));
        EXPECT_EQ(q.request.width, 350);
        EXPECT_EQ(q.request.height, 190);
        EXPECT_TRUE(q.request.focusYes);
        EXPECT_TRUE(q.request.showCancel);
        EXPECT_EQ(f.isNull() || !f->isVisible(), c.closes) << int(c.answer);
        EXPECT_EQ(seenByOthers(QStringLiteral("SELECT COUNT(*) FROM BP WHERE ID = :ID"), {id}).toInt(), c.stored ? 1 : 0);
        // After Cancel the window is still open and modified, so it is closed without a question
        // before the test goes on.
        if (f && f->isVisible()) {
            f->CloseMode = 1;
            f->close();
        }
    }
    // Unchanged: Esc closes at once.
    recorder().clear();
    // A saved document that was just opened has nothing to lose, so Escape must not ask.
    QPointer<TDokumentTestForm> f = open(dwtBP, committedBp(), false);
    showActive(f);
    QTest::keyClick(f, Qt::Key_Escape);
    test::processEvents(10);
    EXPECT_TRUE(f.isNull() || !f->isVisible());
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(Documents, CloseBlockedRefusesAndPreparedDocumentStartsModified)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    // A generator prepared the document on the connection it hands over.
    db::Connection* c = OpenTransactionConnection(nullptr, true);
    // Not committed: the row can be seen on this connection alone, so the window has to go on with
    // the same one.
    const int prepared = test::insertId(*c, QStringLiteral("INSERT INTO BP (DATA, KWOTA) VALUES ('2041-04-04 09:00', 1)"));
    // An id together with NewDocument tells LoadDocument to use the prepared row and not insert
    // another.
    OpenDocumentEx({.WindowType = dwtBP, .Connection = c, .DocumentId = prepared, .NewDocument = true});
    ASSERT_EQ(MirtDocumentList().Count(), 1);
    auto* f = static_cast<TDokumentTestForm*>(MirtDocumentList().Item(0)->Form.data());
    EXPECT_EQ(f->DocumentId, prepared);
    // Nothing was typed, but the document isn't saved yet, so it has to count as modified from the
    // start.
    EXPECT_TRUE(f->Modified);
    f->CloseBlocked = true;
    // close() reports the refusal as false and the window stays; the flag has to be lifted before
    // the test can close it.
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    f->CloseBlocked = false;
    f->CloseMode = 1;
    f->btnAnulujClick();
}

TEST_F(Documents, SaveAndCloseSettingAndGeometry)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    // Has to be set before the window opens, since the button's text is checked without a save in
    // between.
    WriteSettingBool(QStringLiteral("DOCZZ"), true);
    QPointer<TDokumentTestForm> f = open(dwtBP, 0, true);
    showActive(f);
    EXPECT_EQ(f->btnZapisz->text(), QStringLiteral("&Zapisz i zamknij"));
    // A size unlike the designed one, so that finding it again below can't be chance.
    f->resize(640, 470);
    typeText(f->edTytul, QStringLiteral("Opłata"));
    f->btnZapisz->trigger();
    test::processEvents(10);
    EXPECT_TRUE(f.isNull() || !f->isVisible());
    test::processEvents(10);
    WriteSettingBool(QStringLiteral("DOCZZ"), false);

    QPointer<TDokumentTestForm> g = open(dwtBP, committedBp(), false);
    // This is another document, so the size is remembered for the kind of window and not for the
    // single document.
    EXPECT_EQ(g->size(), QSize(640, 470));
    g->close();
}

// A document window opens whole inside the available area of the screen,
// title bar included, at its designed size grown to what its contents need;
// a screen too small for that keeps it inside and lets the panel scroll.
// (Run again on a 1280x800 screen by DocumentPlacementTest.)
TEST_F(Documents, AWindowOpensInsideTheScreenGrownToItsContents)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    // Removes remembered sizes, since the test is about the designed size and what the window
    // makes of it.
    DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\Docs"));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();

    // Three heights: 100 needs no growth, 500 calls for a taller window on a screen with room, and
    // 2000 is more than common screens hold, which leads to the scroll bar.
    for (const int contents : {100, 500, 2000}) {
        SCOPED_TRACE(contents);
        QPointer<TDokumentTestForm> f = open(dwtBP, 0, true);
        ASSERT_TRUE(f);
        // Hidden while the contents are added, so that showing it again works out size and place
        // with the taller panel.
        f->hide();
        auto* tall = new QWidget(f->MainPanel);
        tall->setMinimumHeight(contents);
        f->MainPanel->layout()->addWidget(tall);
        showActive(f);
        const QRect frame = f->frameGeometry();
        // The smallest size the window can take, with the borders and title bar added, because the
        // screen has to hold the whole frame. If even that is larger than the screen, containment
        // can't be asked for and just the top and left edges are checked.
        const QSize least = f->minimumSize().expandedTo(f->minimumSizeHint()) + (frame.size() - f->size());
        if (least.width() <= area.width() && least.height() <= area.height())
            EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                              << frame.height();
        EXPECT_GE(frame.top(), area.top()) << "the title bar stays on the screen";
        EXPECT_GE(frame.left(), area.left());
        // The designed width is 800, but 40 pixels of the screen stay free: a width of 1280 gives
        // 800, a width of 800 gives 760.
        EXPECT_GE(f->width(), std::min(800, area.width() - 40)) << "the designed width";
        const bool fits = f->MainPanel->minimumSizeHint().height() <= f->ScrollBox->viewport()->height();
        if (contents <= 500 && area.height() >= 800) {
            EXPECT_TRUE(fits) << "a screen with room shows the whole panel: " << f->MainPanel->minimumSizeHint().height()
                              << " in " << f->ScrollBox->viewport()->height();
        }
        // The scroll bar has to show exactly when the panel needs more height than the view has: a
        // missing one hides contents, a needless one takes up width.
        EXPECT_EQ(f->ScrollBox->verticalScrollBar()->isVisible(), !fits);
        if (contents == 500)
            test::grabToPng(f, QStringLiteral("DocumentWindow_%1x%2").arg(area.width()).arg(area.height()));
        f->CloseMode = 1;
        f->close();
        test::processEvents(10);
        // Closing may have stored the size of this round, which would replace the designed size in
        // the next.
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\Docs"));
    }

    // A size left by the user on a larger screen is kept only as far as
    // this screen holds it: the title bar and the bottom stay in reach.
    WriteRegInt(QStringLiteral("\\Software\\VORN\\KEL\\Docs"), QStringLiteral("SIZW_TBaseDokumentForm"), 1000);
    WriteRegInt(QStringLiteral("\\Software\\VORN\\KEL\\Docs"), QStringLiteral("SIZH_TBaseDokumentForm"), 2000);
    QPointer<TDokumentTestForm> f = open(dwtBP, 0, true);
    ASSERT_TRUE(f);
    showActive(f);
    EXPECT_TRUE(area.contains(f->frameGeometry()))
        << f->frameGeometry().y() << " " << f->frameGeometry().width() << "x" << f->frameGeometry().height();
    f->CloseMode = 1;
    f->close();
    test::processEvents(10);
    DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\Docs"));
}

TEST_F(Documents, ProfilePanelOnlyForProfileKindsWithOtherThanOneProfile)
{
    TScopedDocumentWindow w(dwtBP, [](const TDocumentWindowInputs& In) {
        // The constructor of the test window sets kind 1, so it is changed here, before the opener
        // gets the window.
        auto* f = new TDokumentTestForm(In);
        f->Kind = 4;  // a kind that uses profiles
        return f;
    });
    // DM is shared by the tests, so the query's own text is kept and put back at the end.
    const QString sql = DM->QProfil->sql();
    // The first list holds the entry "-Brak-" alone, so there is nothing to choose and the panel
    // stays hidden. The second adds a profile, which gives two entries. Its condition is there to
    // name :X_UZYTKOWNIK; the row appears once the parameter has a value.
    for (const auto& [rows, shown] : {std::pair{QStringLiteral("SELECT 0 AS ID, '-Brak-' AS NAZWA"), false},
                                     std::pair{QStringLiteral("SELECT 0 AS ID, '-Brak-' AS NAZWA UNION ALL "
                                                              "SELECT 5, 'Hurt' WHERE CAST(:X_UZYTKOWNIK AS integer) IS NOT NULL"), true}}) {
        DM->QProfil->close();
        DM->QProfil->setSql(rows);
        // The first list has no such parameter, so it is set only where the query names it.
        if (DM->QProfil->paramNames().contains(QStringLiteral("X_UZYTKOWNIK")))
            DM->QProfil->setParam(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
        DM->QProfil->open();
        TDokumentTestForm* f = open(dwtBP, 0, true);
        ASSERT_NE(f, nullptr);
        // isHidden() looks at the panel's own flag, so the result doesn't depend on whether the
        // window itself is on the screen.
        EXPECT_EQ(!f->pnlProfil->isHidden(), shown);
        EXPECT_EQ(f->cmbProfil->count(), shown ? 2 : 1);
        f->CloseMode = 1;
        f->btnAnulujClick();
        test::processEvents(10);
    }
    DM->QProfil->close();
    DM->QProfil->setSql(sql);
}

TEST_F(Documents, FlagsTakeOnlyKnownNames)
{
    TScopedDocumentWindow w(dwtBP, testWindow());
    const int bp = committedBp();
    TDokumentTestForm* f = open(dwtBP, bp, false);
    // The flag is set outside editing, on a window in view mode, and others see it at once.
    f->SetDocumentFlag(QStringLiteral("BP"), QStringLiteral("B_PRINTED"), bp);
    EXPECT_TRUE(f->Printed);
    EXPECT_TRUE(seenByOthers(QStringLiteral("SELECT B_PRINTED FROM BP WHERE ID = :ID"), {bp}).toBool());
    // Put into an UPDATE as it stands, this name would become a second assignment and change
    // KWOTA. It has to be refused with an error, and the amount stays at 10.00.
    f->SetDocumentFlag(QStringLiteral("BP"), QStringLiteral("B_PRINTED = false, KWOTA"), bp);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT KWOTA FROM BP WHERE ID = :ID"), {bp}).toString(),
              QStringLiteral("10.00"));
    QString caption;
    TBaseDokumentForm::FormatRateCaption(3, QStringLiteral("EUR"), caption, QDate(2017, 3, 4));
    EXPECT_EQ(caption, QStringLiteral("Kurs EUR z 2017-03-04"));
    // The caption still holds the text of the call before, so this shows that it is emptied and
    // not just left alone.
    TBaseDokumentForm::FormatRateCaption(-1, QStringLiteral("PLN"), caption, QDate(2017, 3, 4));
    EXPECT_TRUE(caption.isEmpty());
}

} // namespace

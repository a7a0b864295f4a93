/*
 * Stands in for the windows that launchers open and gives the tests a user whose rights they
 * control. A TRowStub registers a factory for the kind of its row; when a launcher asks for the
 * window, the factory copies the inputs into Seen, and make() builds a form that reports back once
 * shown, with canned results for the launcher to read. SetUp and TearDown bracket a test by
 * clearing the user's rights and swapping the source of transaction connections. Rights live in
 * the database and are loaded from there, so grant() and revokeAll() write first and reload
 * afterwards.
 */
#include "tests/ui/launchers/LauncherFixture.h"

#include "core/MirtDocumentOpener.h"

namespace kel::test {

// The registered factories keep a pointer to this stub, so it must stay where it was built.
// m_scope is the last member and thus the first destroyed, while Seen and the results still exist.
TRowStub::TRowStub(const TLauncherRow& Row, int Result, QVariantMap Results,
                   std::function<void(TStubForm&, TSeen&)> OnShow)
    : m_result(Result)
    , m_results(std::move(Results))
    , m_onShow(std::move(OnShow))
{
    const QString name = WindowName(Row);
    auto common = [this](const QString& launcher, QWidget* owner, kel::db::Connection* connection) {
        ++Seen.Calls;
        Seen.Launcher = launcher;
        Seen.Owner = owner;
        Seen.Connection = connection;
        // Sampled now, because the launcher may commit or roll back before the test looks.
        Seen.ConnectionInTransaction = connection && connection->inTransaction();
    };
    switch (Row.Kind) {
    case TWindowKind::List:
        m_scope = std::make_unique<TScopedWindow>(name, TListWindowFactory([=, this](const TListWindowInputs& in) {
            common(in.Launcher, in.Owner, in.Connection);
            Seen.AppWindow = in.AppWindow;
            Seen.Mode = in.Mode;
            Seen.MultiSelect = in.MultiSelect;
            Seen.Values = in.Values;
            return make(in.Owner, in.Connection);
        }));
        break;
    case TWindowKind::Report:
        m_scope = std::make_unique<TScopedWindow>(name, TReportWindowFactory([=, this](const TReportWindowInputs& in) {
            common(in.Launcher, in.Owner, in.Connection);
            Seen.AppWindow = in.AppWindow;
            Seen.Values = in.Values;
            return make(in.Owner, in.Connection);
        }));
        break;
    case TWindowKind::Editor:
        m_scope = std::make_unique<TScopedWindow>(name, TEditorFactory([=, this](const TEditorInputs& in) {
            common(in.Launcher, in.Owner, in.Connection);
            Seen.AppWindow = in.AppWindow;
            Seen.Modal = in.Modal;
            Seen.Id = in.Id;
            Seen.IsNew = in.IsNew;
            Seen.Values = in.Values;
            return make(in.Owner, in.Connection);
        }));
        break;
    case TWindowKind::RowDialog:
        m_scope = std::make_unique<TScopedWindow>(name, TRowDialogFactory([=, this](const TRowDialogInputs& in) {
            common(in.Launcher, in.Owner, in.Connection);
            Seen.Mode = in.Mode;
            Seen.Values = in.Values;
            Seen.Query = in.Query;
            return make(in.Owner, nullptr);
        }));
        break;
    case TWindowKind::ParamDialog:
        m_scope = std::make_unique<TScopedWindow>(name, TParamDialogFactory([=, this](const TParamDialogInputs& in) {
            common(in.Launcher, in.Owner, nullptr);
            Seen.Caption = in.Caption;
            Seen.Values = in.Values;
            return make(in.Owner, nullptr);
        }));
        break;
    case TWindowKind::LinePicker:
        m_scope = std::make_unique<TScopedWindow>(name, TLinePickerFactory([=, this](const TLinePickerInputs& in) {
            common(in.Launcher, in.Owner, in.Connection);
            Seen.ShowMode = in.ShowMode;
            Seen.Values = in.Values;
            Seen.Query = in.Lines;
            return make(in.Owner, in.Connection);
        }));
        break;
    // Nothing is registered for this kind: m_scope stays empty and registered() returns false.
    case TWindowKind::Document:
        break;
    }
}

TRowStub::~TRowStub()
{
    // A form left open would outlive the stub while its callbacks still point here. Seen.Form is
    // already null if the form has been deleted.
    if (Seen.Form && !Seen.Form->ShownModally())
        delete Seen.Form.data();
}

TWindow TRowStub::make(QWidget* Owner, kel::db::Connection* Connection)
{
    auto* form = new TStubForm(Owner, m_result, Connection);
    // Copied into Seen at show time, since the form may be gone before the test checks;
    // TSeen::WasShown() then falls back on Shown.
    form->OnShow = [this](TStubForm& f) {
        Seen.Shown = true;
        Seen.ShownModally = f.ShownModally();
        Seen.Width = f.width();
        if (m_onShow)
            m_onShow(f, Seen);
    };
    Seen.Form = form;
    return TWindow(form, [this] { return m_results; });
}

void LauncherFixture::SetUp()
{
    // A failure here leaves SetUp, but TearDown still runs, hence its check of DM.
    ASSERT_TRUE(haveCluster()) << "no test cluster";
    recorder().clear();
    if (!DM) {
        DM = new TDM(qApp);
        DM->ConnectMain(companyDatabase());
    }
    exec(QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (901, 'test_launcher', true) "
                        "ON CONFLICT (ID) DO NOTHING"));
    revokeAll();
    CurrentUserId = kLauncherUser;
    CurrentUserName = QStringLiteral("Jan Kowalski");
    connectionsOpened = 0;
    // Captures this fixture, so TearDown has to replace it before the fixture is destroyed.
    LauncherTransactionConnection() = [this] {
        ++connectionsOpened;
        return OpenTransactionConnection(nullptr, true);
    };
    SetDocumentOpener(nullptr);
}

void LauncherFixture::TearDown()
{
    LauncherTransactionConnection() = [] { return OpenTransactionConnection(nullptr, true); };
    if (DM)
        revokeAll();
    // Objects queued by deleteLater() wait for an event loop; delivering their deletion here keeps
    // them out of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void LauncherFixture::grant(const QList<int>& rights)
{
    for (int r : rights) {
        // A 0 is skipped, so grant({0, 401}) adds 401 alone.
        if (r == 0)
            continue;
        kel::test::exec(*DM->MirtConnection,
                        QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (:ID, :W, 'Test') ON CONFLICT (ID) DO NOTHING"),
                        {r, QStringLiteral("Prawo %1").arg(r)});
        // Granting the same right twice leaves one row; the single value serves both uses of :R.
        kel::test::exec(*DM->MirtConnection,
                        QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) SELECT 901, :R WHERE NOT EXISTS "
                                       "(SELECT 1 FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = 901 AND X_PRAWA = :R)"),
                        {r});
    }
    LoadPrawa();
    LoadPrawaUzytkownika();
}

void LauncherFixture::revokeAll()
{
    // Only the user's links go; the PRAWA rows added by grant() stay.
    exec(QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = 901"));
    LoadPrawa();
    LoadPrawaUzytkownika();
}

} // namespace kel::test

/*
 * Keeps two tables keyed by name: factories that build windows for rows of the launcher catalogue,
 * and launchers for names the catalogue does not hold. Registration checks a name against the
 * catalogue first, so a window factory needs a row of the matching kind and a form launcher needs
 * a name without a row. Typed getters hand factories back by kind, while RunFormLauncher picks
 * between a named launcher, the row's own Run and a notice to the user. TScopedWindow swaps a
 * factory for its lifetime and puts the earlier state back.
 */
#include "ui/launchers/WindowRegistry.h"

#include "core/MirtTransactions.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/LauncherCatalogue.h"

#include <QHash>
#include <QLoggingCategory>

#include <variant>

namespace {
Q_LOGGING_CATEGORY(lcLaunchers, "kel.launchers")

using TAnyFactory = std::variant<std::monostate, TListWindowFactory, TReportWindowFactory, TEditorFactory,
                                 TRowDialogFactory, TParamDialogFactory, TLinePickerFactory>;

// The table is a function-local static, built on first call, so code that registers during static
// initialisation still finds it constructed.
QHash<QString, TAnyFactory>& factories()
{
    static QHash<QString, TAnyFactory> all;
    return all;
}

QHash<QString, TFormLauncher>& namedLaunchers()
{
    static QHash<QString, TFormLauncher> all;
    return all;
}

// Shared by the Register functions below: Kind is what the row must open, F the matching factory
// type. A refusal logs a warning, returns false and leaves the table as it was.
template <class F>
bool registerFactory(const QString& Name, F Factory, TWindowKind Kind)
{
    const TLauncherRow* row = FindLauncherRow(Name);
    // Registering an editor for a row that opens a list window stops here, and the warning names
    // both kinds.
    if (!row || row->Kind != Kind) {
        qCWarning(lcLaunchers) << "no launcher row" << Name << "of kind" << WindowKindName(Kind)
                               << (row ? QStringLiteral("(the row opens a %1)").arg(WindowKindName(row->Kind)) : QString());
        return false;
    }
    // Such a row borrows another row's window, so the factory belongs under the name in WindowOf.
    // Lookups here don't follow WindowOf; they use the name exactly as given.
    if (row->WindowOf) {
        qCWarning(lcLaunchers) << Name << "opens the window of" << row->WindowOf << ": register that one";
        return false;
    }
    // An empty factory clears the entry and still returns true; a second registration replaces the
    // first. Empty factories are thus not stored, and WindowRegistered can rely on mere presence.
    if (Factory)
        factories().insert(Name, TAnyFactory(std::move(Factory)));
    else
        factories().remove(Name);
    return true;
}

template <class F>
F factoryOf(const QString& Name)
{
    auto it = factories().constFind(Name);
    if (it == factories().constEnd())
        return {};
    // get_if yields null when the entry holds another factory type, so asking for an editor under
    // a list window's name gives an empty factory, as an unknown name does. Callers must test the
    // result before calling it.
    if (const F* f = std::get_if<F>(&*it))
        return *f;
    return {};
}
} // namespace

QString WindowKindName(TWindowKind Kind)
{
    switch (Kind) {
    case TWindowKind::List: return QStringLiteral("list window");
    case TWindowKind::Report: return QStringLiteral("report window");
    case TWindowKind::Document: return QStringLiteral("window of the document opener");
    case TWindowKind::Editor: return QStringLiteral("editor");
    case TWindowKind::RowDialog: return QStringLiteral("row dialog");
    case TWindowKind::ParamDialog: return QStringLiteral("parameter dialog");
    case TWindowKind::LinePicker: return QStringLiteral("document-line picker");
    }
    return {};
}

bool RegisterListWindow(const QString& Name, TListWindowFactory Factory)
{
    return registerFactory(Name, std::move(Factory), TWindowKind::List);
}

bool RegisterReportWindow(const QString& Name, TReportWindowFactory Factory)
{
    return registerFactory(Name, std::move(Factory), TWindowKind::Report);
}

bool RegisterEditorWindow(const QString& Name, TEditorFactory Factory)
{
    return registerFactory(Name, std::move(Factory), TWindowKind::Editor);
}

bool RegisterRowDialog(const QString& Name, TRowDialogFactory Factory)
{
    return registerFactory(Name, std::move(Factory), TWindowKind::RowDialog);
}

bool RegisterParamDialog(const QString& Name, TParamDialogFactory Factory)
{
    return registerFactory(Name, std::move(Factory), TWindowKind::ParamDialog);
}

bool RegisterLinePicker(const QString& Name, TLinePickerFactory Factory)
{
    return registerFactory(Name, std::move(Factory), TWindowKind::LinePicker);
}

bool WindowRegistered(const QString& Name)
{
    return factories().contains(Name);
}

// Unlike the Register functions, this doesn't consult the catalogue; an absent name is a no-op.
void UnregisterWindow(const QString& Name)
{
    factories().remove(Name);
}

TListWindowFactory ListWindowFactory(const QString& Name) { return factoryOf<TListWindowFactory>(Name); }
TReportWindowFactory ReportWindowFactory(const QString& Name) { return factoryOf<TReportWindowFactory>(Name); }
TEditorFactory EditorFactory(const QString& Name) { return factoryOf<TEditorFactory>(Name); }
TRowDialogFactory RowDialogFactory(const QString& Name) { return factoryOf<TRowDialogFactory>(Name); }
TParamDialogFactory ParamDialogFactory(const QString& Name) { return factoryOf<TParamDialogFactory>(Name); }
TLinePickerFactory LinePickerFactory(const QString& Name) { return factoryOf<TLinePickerFactory>(Name); }

// What the name held before the override; had separates "no entry" from a stored factory, so the
// destructor knows whether to insert or remove.
struct TScopedWindow::Saved {
    bool had = false;
    TAnyFactory factory;
};

void TScopedWindow::save()
{
    m_saved = new Saved;
    auto it = factories().constFind(m_name);
    if (it != factories().constEnd()) {
        m_saved->had = true;
        m_saved->factory = *it;
    }
}

// Stamps out one constructor per factory type, so the argument's type selects the kind. save()
// must run before registering, or it would capture the new factory instead of the old one.
#define KEL_SCOPED_WINDOW(FactoryType, RegisterFunction)                                                            \
    TScopedWindow::TScopedWindow(const QString& Name, FactoryType Factory)                                          \
        : m_name(Name)                                                                                             \
    {                                                                                                              \
        save();                                                                                                    \
        m_registered = RegisterFunction(Name, std::move(Factory));                                                 \
    }
KEL_SCOPED_WINDOW(TListWindowFactory, RegisterListWindow)
KEL_SCOPED_WINDOW(TReportWindowFactory, RegisterReportWindow)
KEL_SCOPED_WINDOW(TEditorFactory, RegisterEditorWindow)
KEL_SCOPED_WINDOW(TRowDialogFactory, RegisterRowDialog)
KEL_SCOPED_WINDOW(TParamDialogFactory, RegisterParamDialog)
KEL_SCOPED_WINDOW(TLinePickerFactory, RegisterLinePicker)
#undef KEL_SCOPED_WINDOW

TScopedWindow::~TScopedWindow()
{
    // Runs even if registration was refused, which merely rewrites the unchanged state.
    // Overlapping overrides of one name must end in reverse order, or an older factory comes back
    // too early.
    if (m_saved->had)
        factories().insert(m_name, m_saved->factory);
    else
        factories().remove(m_name);
    delete m_saved;
}

QString WindowNotAvailableMessage()
{
    return QStringLiteral("To okno nie jest jeszcze dostępne w tej wersji programu.");
}

bool RegisterFormLauncher(const QString& Name, TFormLauncher Launcher)
{
    // Keeps the two tables apart: a named launcher can't hide a catalogue row, which
    // RunFormLauncher would otherwise pass over because it looks here first.
    if (FindLauncherRow(Name)) {
        qCWarning(lcLaunchers) << Name << "is a launcher row: register its window instead";
        return false;
    }
    if (Launcher)
        namedLaunchers().insert(Name, std::move(Launcher));
    else
        namedLaunchers().remove(Name);
    return true;
}

bool FormLauncherRegistered(const QString& Name)
{
    return namedLaunchers().contains(Name);
}

// Returns true once a named launcher has been called, whatever came of it; for a catalogue row the
// result is that of Run. With neither, the user sees the notice and the result is false.
bool RunFormLauncher(const QString& Name, const TLaunchArgs& Args)
{
    auto it = namedLaunchers().constFind(Name);
    if (it != namedLaunchers().constEnd()) {
        // A copy: the launcher may replace its own registration.
        const TFormLauncher launcher = *it;
        launcher(Args);
        return true;
    }
    if (const TLauncherRow* row = FindLauncherRow(Name); row && row->Run)
        return row->Run(Args);
    ShowInfo(WindowNotAvailableMessage(), Args.Owner);
    return false;
}

// Returns a reference, so assigning to it changes the source for later callers. The default lambda
// opens a connection only when invoked, not when the static is built.
TTransactionConnectionSource& LauncherTransactionConnection()
{
    static TTransactionConnectionSource source = [] { return OpenTransactionConnection(nullptr, true); };
    return source;
}

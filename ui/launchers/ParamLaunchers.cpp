// Launchers of the report and tax-file parameter dialogs, and the message
// a report shows while it computes.
#include "ui/launchers/FormLauncher.h"

#include "ui/BaseForm.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/LauncherShapes.h"

#include <QCoreApplication>

using namespace kel::launch;

namespace {

// These keys carry the period through the flat value map a dialog works on, while TReportParams
// keeps the period in fields of its own. runParamDialog writes under them and copyBack reads under
// them, so both sides must use the same constants.
const QString kDateFrom = QStringLiteral("DateFrom");
const QString kDateTo = QStringLiteral("DateTo");
const QString kPeriodKind = QStringLiteral("PeriodKind");

// Merges a dialog's results into Params. Fields and values whose key is absent from Results keep
// what they had, and an existing entry in Values is replaced. With DateFrom, Kind = 1 and ID = 7,
// the date goes to its field, Kind goes into Values and ID is dropped.
void copyBack(const QVariantMap& Results, TReportParams& Params)
{
    for (auto it = Results.constBegin(); it != Results.constEnd(); ++it) {
        // Key comparison is case-sensitive. A value that cannot be converted still overwrites its
        // field: toDateTime gives an invalid date and toInt gives 0.
        if (it.key() == kDateFrom)
            Params.DateFrom = it.value().toDateTime();
        else if (it.key() == kDateTo)
            Params.DateTo = it.value().toDateTime();
        else if (it.key() == kPeriodKind)
            Params.PeriodKind = it.value().toInt();
        else if (it.key() != QLatin1String("ID") && it.key() != QLatin1String("IDS"))
            Params.Values.insert(it.key(), it.value());
    }
}

// Returns true only when the dialog was accepted; a refused launch and a cancelled dialog both
// give false. False does not mean Params is unchanged, because BeforeOpen and the Always copy-back
// can both have altered it. BeforeOpen edits the caller's Params itself, while Prepare edits only
// the copy the dialog receives.
bool runParamDialog(const char* Name, QWidget* ReportWindow, const QString& Caption, TReportParams& Params,
                    const std::function<void(QVariantMap&)>& Prepare = {},
                    const std::function<void(TReportParams&)>& BeforeOpen = {})
{
    const TLauncherRow& row = Row(Name);
    // Both checks come before any change, so a refused launch leaves Params as it was.
    if (!CheckRight(row) || !Available(row, ReportWindow))
        return false;
    // Must run before Params.Values is copied below, or the dialog would open with the old values.
    if (BeforeOpen)
        BeforeOpen(Params);
    TParamDialogInputs inputs;
    inputs.Launcher = QString::fromLatin1(row.Name);
    inputs.Owner = ReportWindow;
    inputs.Caption = Caption;
    inputs.Values = Params.Values;
    // The period goes in after the general values, so the fields win over entries of the same name
    // in Values. Prepare comes last and can override either.
    inputs.Values.insert(kDateFrom, Params.DateFrom);
    inputs.Values.insert(kDateTo, Params.DateTo);
    inputs.Values.insert(kPeriodKind, Params.PeriodKind);
    if (Prepare)
        Prepare(inputs.Values);
    TWindow window = ParamDialogFactory(WindowName(row))(inputs);
    const TRunResult r = RunWindow(std::move(window), true);
    // "Always" dialogs hand back what they show even when cancelled: the
    // report window keeps the period the user last saw.
    if (r.Opened && (r.Ok() || row.CopyBack == TCopyBack::Always))
        copyBack(r.Results, Params);
    return r.Ok();
}

} // namespace

// Defines a public launcher and its run_ adapter from one name. The name is also turned into the
// string used to find the row, so it must match the row's name exactly. The adapter starts from
// fresh parameters and an empty caption, and whatever the dialog copies back is discarded; just
// the accepted flag survives.
#define KEL_PARAM(Name)                                                                                             \
    bool Name(QWidget* ReportWindow, const QString& Caption, TReportParams& Params)                                \
    {                                                                                                              \
        return runParamDialog(#Name, ReportWindow, Caption, Params);                                               \
    }                                                                                                              \
    static bool run_##Name(const TLaunchArgs& a)                                                                    \
    {                                                                                                              \
        TReportParams params;                                                                                      \
        return Name(a.Owner, QString(), params);                                                                   \
    }

// Each name here also has a row in kParamRows, which refers to the run_ adapter generated here. A
// new plain dialog needs both entries.
KEL_PARAM(ShowBaseRaportParamForm)
KEL_PARAM(ShowRaportKasowyParamForm)
KEL_PARAM(ShowRaportRejestrVATParamForm)
KEL_PARAM(ShowRaportSprzedazTowarowParamForm)
KEL_PARAM(ShowRaportGrupowanieMiesieczneParamForm)
KEL_PARAM(ShowRaportObrotTowarowParamForm)
KEL_PARAM(ShowRaportObrotKontrahentParamForm)
KEL_PARAM(ShowRaportRocznieParamForm)
KEL_PARAM(ShowRaportKlientRocznieParamForm)
KEL_PARAM(ShowRaportTowarPrzyjeciaParamForm)
KEL_PARAM(ShowRaportTowarWydaniaPrzyjeciaParamForm)
KEL_PARAM(ShowRaportMagazynyParamForm)
KEL_PARAM(ShowRaportDataWaznosciParamForm)
KEL_PARAM(ShowRaportWTParamForm)
KEL_PARAM(ShowRaportNaleznosciWParamForm)
KEL_PARAM(ShowRaportProwizjaParamForm)
KEL_PARAM(ShowRaportTowarDeklaracjaKwartalnaParamForm)
KEL_PARAM(ShowRaportOpakowaniaParamForm)
KEL_PARAM(ShowRaportBaterieParamForm)
KEL_PARAM(ShowRaportJPKParamForm)
KEL_PARAM(ShowRaportJPKFaParamForm)
KEL_PARAM(ShowRaportJPKVatParamForm)

// The stagnant-goods dialog always shows its period as one date.
bool ShowRaportTowaryZaleganieParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params)
{
    // The hook runs after Params.PeriodKind has been inserted, so 4 replaces it for the dialog
    // alone. If the caller had 1 and the user cancels, Params still holds 1, since this row copies
    // back on acceptance only.
    return runParamDialog("ShowRaportTowaryZaleganieParamForm", ReportWindow, Caption, Params,
                          [](QVariantMap& values) { values.insert(kPeriodKind, 4); });
}
// Written by hand because KEL_PARAM would also define the public function, which here needs its
// own hook.
static bool run_ShowRaportTowaryZaleganieParamForm(const TLaunchArgs& a)
{
    TReportParams params;
    return ShowRaportTowaryZaleganieParamForm(a.Owner, QString(), params);
}

// One dialog serves receivables (kind 0) and payables (kind 1).
bool ShowRaportNaleznosciParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params)
{
    // Replaces a Kind left in Params.Values by an earlier run: a stored 1 reaches this dialog as
    // 0.
    return runParamDialog("ShowRaportNaleznosciParamForm", ReportWindow, Caption, Params,
                          [](QVariantMap& values) { values.insert(QStringLiteral("Kind"), 0); });
}
bool ShowRaportNaleznosciParamFormZobowiazania(QWidget* ReportWindow, const QString& Caption, TReportParams& Params)
{
    // Uses its own row name, so the checks in runParamDialog are made against the payables row
    // although the dialog class is shared.
    return runParamDialog("ShowRaportNaleznosciParamFormZobowiazania", ReportWindow, Caption, Params,
                          [](QVariantMap& values) { values.insert(QStringLiteral("Kind"), 1); });
}
static bool run_ShowRaportNaleznosciParamForm(const TLaunchArgs& a)
{
    TReportParams params;
    return ShowRaportNaleznosciParamForm(a.Owner, QString(), params);
}
static bool run_ShowRaportNaleznosciParamFormZobowiazania(const TLaunchArgs& a)
{
    TReportParams params;
    return ShowRaportNaleznosciParamFormZobowiazania(a.Owner, QString(), params);
}

// The warehouse name and symbol come only from the dialog.
bool ShowRaportJPKMagParamForm(QWidget* ReportWindow, const QString& Caption, TReportParams& Params)
{
    // The blanks go into the caller's Params, so names from an earlier run are lost even if the
    // window does not open. A launch refused by the checks leaves them alone.
    return runParamDialog("ShowRaportJPKMagParamForm", ReportWindow, Caption, Params, {}, [](TReportParams& params) {
        params.Values.insert(QStringLiteral("WarehouseName"), QString());
        params.Values.insert(QStringLiteral("WarehouseSymbol"), QString());
    });
}
static bool run_ShowRaportJPKMagParamForm(const TLaunchArgs& a)
{
    TReportParams params;
    return ShowRaportJPKMagParamForm(a.Owner, QString(), params);
}

QString DefaultReportWaitText()
{
    return QStringLiteral("Proszę czekać...\r\nTrwa przygotowywanie raportu.");
}

// The caller keeps the returned window and ends it with CloseReportWaitMessage. Text of nothing
// but whitespace counts as empty and gets the default; other text is passed on untrimmed.
QWidget* ShowReportWaitMessage(QWidget* Owner, const QString& Caption, const QString& Text)
{
    QWidget* window = ShowProgressMessage(Owner, Caption);
    SetProgressMessageText(window, Text.trimmed().isEmpty() ? DefaultReportWaitText() : Text);
    if (window)
        window->repaint();
    // Handles events already queued, so the message can appear before a long computation holds up
    // the event loop. Other handlers may therefore run before this function returns.
    QCoreApplication::processEvents();
    return window;
}

// Destroys the window at once, and null is accepted. The caller's pointer is not cleared, so it
// must not be used or passed again.
void CloseReportWaitMessage(QWidget* Window)
{
    delete Window;
}

// ---- the rows

namespace {
constexpr TLauncherRow paramRow(const char* Name, const char* Class, bool (*Run)(const TLaunchArgs&),
                                TCopyBack CopyBack = TCopyBack::Ok, const char* Caption = "",
                                const char* WindowOf = nullptr)
{
    // Designated initializers must follow the order in which TLauncherRow declares its members.
    return TLauncherRow{.Name = Name, .Kind = TWindowKind::ParamDialog, .Shape = 'J', .Show = TShowRule::Modal,
                        .CopyBack = CopyBack, .WindowOf = WindowOf, .Caption = Caption, .WindowClass = Class,
                        .Run = Run};
}
// Name supplies both the lookup string and the adapter, so run_Name must already be defined above.
#define J(Name, Class) paramRow(#Name, Class, &run_##Name)
// Same as J, except that values shown in the dialog are copied back even after a cancel.
#define JA(Name, Class) paramRow(#Name, Class, &run_##Name, TCopyBack::Always)

// The payables row repeats the receivables class and names that launcher in WindowOf; it is
// spelled out because J passes neither a caption nor a WindowOf.
const TLauncherRow kParamRows[] = {
    J(ShowBaseRaportParamForm, "TBaseRaportParamForm"),
    paramRow("ShowRaportKasowyParamForm", "TRaportKasowyParamForm", &run_ShowRaportKasowyParamForm, TCopyBack::Ok,
             "Raport kasowy"),
    J(ShowRaportRejestrVATParamForm, "TRaportRejestrVATParamForm"),
    J(ShowRaportSprzedazTowarowParamForm, "TRaportSprzedazTowarowParamForm"),
    J(ShowRaportGrupowanieMiesieczneParamForm, "TRaportGrupowanieMiesieczneParamForm"),
    J(ShowRaportObrotTowarowParamForm, "TRaportObrotTowarowParamForm"),
    J(ShowRaportObrotKontrahentParamForm, "TRaportObrotKontrahentParamForm"),
    J(ShowRaportRocznieParamForm, "TRaportRocznieParamForm"),
    J(ShowRaportKlientRocznieParamForm, "TRaportKlientRocznieParamForm"),
    J(ShowRaportTowarPrzyjeciaParamForm, "TRaportTowarPrzyjeciaParamForm"),
    J(ShowRaportTowarWydaniaPrzyjeciaParamForm, "TRaportTowarWydaniaPrzyjeciaParamForm"),
    J(ShowRaportMagazynyParamForm, "TRaportMagazynyParamForm"),
    J(ShowRaportDataWaznosciParamForm, "TRaportDataWaznosciParamForm"),
    J(ShowRaportWTParamForm, "TRaportWTParamForm"),
    J(ShowRaportTowaryZaleganieParamForm, "TRaportTowaryZaleganieParamForm"),
    J(ShowRaportNaleznosciParamForm, "TRaportNaleznosciParamForm"),
    paramRow("ShowRaportNaleznosciParamFormZobowiazania", "TRaportNaleznosciParamForm",
             &run_ShowRaportNaleznosciParamFormZobowiazania, TCopyBack::Ok, "", "ShowRaportNaleznosciParamForm"),
    J(ShowRaportNaleznosciWParamForm, "TRaportNaleznosciWParamForm"),
    J(ShowRaportProwizjaParamForm, "TRaportProwizjaParamForm"),
    JA(ShowRaportTowarDeklaracjaKwartalnaParamForm, "TRaportTowarDeklaracjaKwartalnaParamForm"),
    JA(ShowRaportOpakowaniaParamForm, "TRaportOpakowaniaParamForm"),
    JA(ShowRaportBaterieParamForm, "TRaportBaterieParamForm"),
    JA(ShowRaportJPKParamForm, "TRaportJPKParamForm"),
    JA(ShowRaportJPKFaParamForm, "TRaportJPKFaParamForm"),
    JA(ShowRaportJPKMagParamForm, "TRaportJPKMagParamForm"),
    JA(ShowRaportJPKVatParamForm, "TRaportJPKVatParamForm"),
};
#undef J
#undef JA
} // namespace

// Hands out pointers into the static table, in table order. They stay valid for the life of the
// program and must not be deleted.
QList<const TLauncherRow*> ParamLauncherRows()
{
    QList<const TLauncherRow*> rows;
    // The loop variable has to be a reference; with a copy, the stored addresses would dangle.
    for (const TLauncherRow& row : kParamRows)
        rows.append(&row);
    return rows;
}

/*
 * Shows the VAT register as two lists, documents and corrections, and prints and exports them. A
 * common base window builds the tabs, asks for the report's parameters, keeps the answers in its
 * own fields and loads both lists; two subclasses supply the queries, the columns, the export and
 * the print call. Control goes from AskAndRun() through Run() to the subclass's PrepareLists(),
 * and only then are the lists opened, because that step gives them their statements, parameters
 * and columns. Printing and export work later on the rows already loaded and on the same fields.
 * The registration at the end decides which of the two windows is created.
 */
#include "reports/vatregister/RaportRejestrVAT.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "platform/db/DbError.h"
#include "platform/report/ReportTypes.h"
#include "reports/base/BaseRaportForm.h"
#include "reports/output/MirtReports.h"
#include "reports/vatregister/RaportRejestrVATParam.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/MirtGridLayout.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace kel::vatregister;

namespace {

// The caption is read as UTF-8 because Polish headings such as "Forma płatności" go through here;
// the field name has to stay plain Latin-1.
TReportColumn text(const char* Field, const char* Caption)
{
    return {QString::fromLatin1(Field), QString::fromUtf8(Caption)};
}

// Takes QString, unlike text(), because the per-rate field names and captions are put together at
// run time.
TReportColumn amount(const QString& Field, const QString& Caption)
{
    TReportColumn c;
    c.Field = Field;
    c.Caption = Caption;
    c.Decimals = 2;
    c.Sum = true;
    return c;
}

} // namespace

// ---- the common window

TRejestrVATBaseForm::TRejestrVATBaseForm(const TDocumentWindowInputs& In, const QString& Name)
    : TDocumentReportForm(In, TitleText())
{
    // MainPanel must already have a QVBoxLayout at this point: the result of the cast is used at
    // once.
    auto* layout = qobject_cast<QVBoxLayout*>(MainPanel->layout());
    layout->setContentsMargins(4, 4, 4, 4);
    pcRejestr = new QTabWidget(MainPanel);
    pcRejestr->setObjectName(QStringLiteral("pcRejestr"));
    // Page and Grid are references to the member pointers, so the lambda fills the members
    // themselves. The grid name starts with the subclass's Name, which keeps the grids of the two
    // windows apart.
    const auto tab = [&](QWidget*& Page, TReportGrid*& Grid, const QString& GridName) {
        Page = new QWidget(pcRejestr);
        auto* l = new QVBoxLayout(Page);
        l->setContentsMargins(0, 0, 0, 0);
        Grid = new TReportGrid(Page, QueryConnection(), GridName);
        l->addWidget(Grid);
        pcRejestr->addTab(Page, QString());
    };
    // The order of these two calls fixes the tab indexes, 0 for documents and 1 for corrections;
    // ActiveGrid(), Run() and the newer window's ExportLists() rely on them.
    tab(tsDokumenty, GridDokumenty, Name + QStringLiteral("Dokumenty"));
    tab(tsKorekty, GridKorekty, Name + QStringLiteral("Korekty"));
    // These captions last until the first run, which replaces them with ones built from the
    // register kind and the period.
    pcRejestr->setTabText(0, QStringLiteral("Rejestr"));
    pcRejestr->setTabText(1, QStringLiteral("Rejestr korekt"));
    layout->addWidget(pcRejestr, 1);

    for (TReportGrid* g : {GridDokumenty, GridKorekty})
        AddGridMenu(g->View);
    // Copying takes the documents list whichever tab is in front, and updateActions() enables the
    // action by that same list.
    connect(actKopiuj, &QAction::triggered, this, [this] {
        if (!GridDokumenty->IsEmpty())
            CopyGridToClipboardHtml(GridDokumenty->View);
    });
    connect(actResetuj, &QAction::triggered, this, [this] { ResetGridLayout(this, ActiveGrid()->View); });
    // The call is made when the action is triggered, not while this constructor runs, so it
    // reaches the subclass's ExportLists().
    connect(actEksport, &QAction::triggered, this, [this] { ExportLists(); });
    connect(actWykonajRaport, &QAction::triggered, this, [this] { Run(); });

    // The print panel: the dialog borrows it while it is open.
    pnlDrukuj = new QWidget(this);
    pnlDrukuj->setObjectName(QStringLiteral("pnlDrukuj"));
    auto* form = new QFormLayout(pnlDrukuj);
    edtKopie = new QSpinBox(pnlDrukuj);
    edtKopie->setObjectName(QStringLiteral("edtKopie"));
    edtKopie->setRange(1, 99);
    edtKopie->setValue(1);
    form->addRow(QStringLiteral("Liczba kopii:"), edtKopie);
    cbAdresy = new QCheckBox(QStringLiteral("Drukuj adresy kontrahentów"), pnlDrukuj);
    cbAdresy->setObjectName(QStringLiteral("cbAdresy"));
    form->addRow(cbAdresy);
    // The panel is a child of the window but sits in none of its layouts; without hiding it here
    // it would appear on top of the window's content when the window is shown.
    pnlDrukuj->hide();

    resize(980, 620);
    updateActions();
}

// An index other than 1, including the -1 of a tab widget without a current page, gives the
// documents list.
TReportGrid* TRejestrVATBaseForm::ActiveGrid() const
{
    return pcRejestr->currentIndex() == 1 ? GridKorekty : GridDokumenty;
}

// One list with rows is enough for printing and export, while copying needs rows in the documents
// list. With no documents and 3 corrections, printing and export are enabled and copying is not.
void TRejestrVATBaseForm::updateActions()
{
    const bool rows = (GridDokumenty->IsOpen() && !GridDokumenty->IsEmpty()) ||
                      (GridKorekty->IsOpen() && !GridKorekty->IsEmpty());
    actDrukuj->setEnabled(rows);
    actEksport->setEnabled(rows);
    actKopiuj->setEnabled(GridDokumenty->IsOpen() && !GridDokumenty->IsEmpty());
}

// Returns false when the dialog is cancelled, before any field has changed. True means that the
// dialog was accepted, not that the lists were loaded: Run() shows its own error.
bool TRejestrVATBaseForm::AskAndRun(QWidget* Owner)
{
    TReportParams params;
    params.DateFrom = DateFrom;
    params.DateTo = DateTo;
    params.PeriodKind = PeriodKind;
    params.Values.insert(TRaportRejestrVATParamForm::ProfileIdValue(), ProfilId);
    if (!ShowRaportRejestrVATParamForm(Owner, windowTitle(), params))
        return false;
    DateFrom = params.DateFrom;
    DateTo = params.DateTo;
    PeriodKind = params.PeriodKind;
    const QVariantMap& v = params.Values;
    // A value missing from the dialog's results falls back to a default: dates as given, sales
    // with receipts, profile 0, an empty profile name and an empty list of payment forms.
    WholePeriod = v.value(QStringLiteral("WholePeriod"), false).toBool();
    RegisterKind = v.value(TRaportRejestrVATParamForm::KindValue(), rkSalesAndReceipts).toInt();
    ProfilId = v.value(TRaportRejestrVATParamForm::ProfileIdValue(), 0).toInt();
    ProfilNazwa = v.value(TRaportRejestrVATParamForm::ProfileNameValue()).toString();
    PaymentForms = v.value(TRaportRejestrVATParamForm::PaymentFormsValue()).value<QList<int>>();
    Run();
    return true;
}

// The columns depend on RegisterKind, so it must be set before PrepareLists() calls this.
// Documents of rkInvoices get both NRPAR and NRDF, those of rkPurchases get neither, and
// corrections get neither for every kind.
QVector<TReportColumn> TRejestrVATBaseForm::LeadingColumns(bool Corrections) const
{
    TReportColumn nr = text("NR", "Dokument");
    nr.CountCaption = QStringLiteral("dokumentów");
    QVector<TReportColumn> c = {nr,
                                text("FORMAPLATNOSCI_NAZWA", "Forma płatności"),
                                text("WALUTA_NAZWA", "Waluta"),
                                text("PROFIL_NAZWA", "Profil"),
                                text("FIRMA_PELNA_NAZWA", "Firma"),
                                text("FIRMA_ID", "Firma ID"),
                                text("ADRES", "Adres"),
                                text("FIRMA_ADRES", "Ulica"),
                                text("KOD", "Kod pocztowy"),
                                text("MIASTO", "Miasto"),
                                text("NIP", "Nip")};
    if (!Corrections) {
        if (RegisterKind == rkSalesAndReceipts || RegisterKind == rkInvoices)
            c.append(text("NRPAR", "Paragon"));
        if (RegisterKind != rkPurchases)
            c.append(text("NRDF", "Nr. drukarki"));
    }
    c.append(text("DATA", "Data"));
    c.append(text("DATASPRZEDAZY", "Sprzedaży"));
    c.append(text("TERMINPLATNOSCI", "Termin płatności"));
    c.append(amount(QStringLiteral("NETTO"), QStringLiteral("Wartość netto")));
    c.append(amount(QStringLiteral("WARTOSC"), QStringLiteral("Wartość brutto")));
    return c;
}

// Only hands over the statement and its parameters; the rows are read when Run() opens the grid.
void TRejestrVATBaseForm::SetList(TReportGrid* Grid, const TRegisterQuery& Query)
{
    Grid->SetSql(Query.Sql);
    for (auto it = Query.Params.begin(); it != Query.Params.end(); ++it)
        Grid->SetParam(it.key(), it.value());
}

// Both lists are closed before anything changes, so a run that fails while preparing leaves no
// rows of the previous period under the new settings. Returns false after showing the error text.
bool TRejestrVATBaseForm::Run()
{
    actWykonajPonownie->setEnabled(false);
    GridDokumenty->Close();
    GridKorekty->Close();
    const QString error = RunUnderWaitMessage([this] {
        const TReportPeriod period = ReportPeriodOf(WholePeriod, DateFrom.date(), DateTo.date());
        const QString caption = PeriodCaption(WholePeriod, DateFrom.date(), DateTo.date());
        pcRejestr->setTabText(0, DocumentsTabCaption(RegisterKind, caption));
        pcRejestr->setTabText(1, CorrectionsTabCaption(RegisterKind, caption));
        // Must come before Open(): it sets the statements, the parameters and the columns for the
        // current RegisterKind.
        PrepareLists(period);
        // The log entry goes through the main connection when there is one, else through the
        // connection the lists use.
        kel::db::Connection& main = DM && DM->MirtConnection ? *DM->MirtConnection : QueryConnection();
        // Written before the lists are opened, so a run that fails while reading rows has already
        // been logged. The three texts go into one arg() call, so a "%2" inside the window title
        // would not be taken for a placeholder.
        LogUserActionOrShowError(
            Right::FinancialReports, ReportAuditGroup(), CurrentUserId,
            QStringLiteral("%1, [%2 - %3]").arg(windowTitle(), ShortDateText(DateFrom.date()), ShortDateText(DateTo.date())),
            main);
        GridKorekty->Open();
        GridDokumenty->Open();
    });
    // Reached after a failure too, since the error comes back as text; the actions are then set by
    // whichever lists did open.
    actWykonajPonownie->setEnabled(true);
    updateActions();
    if (!error.isEmpty()) {
        ShowError(error, this);
        return false;
    }
    return true;
}

// Fills what both windows print with; the newer window's override adds its own choices to this
// result.
TRegisterPrint TRejestrVATBaseForm::PrintOptions() const
{
    TRegisterPrint p;
    p.Copies = edtKopie->value();
    p.WithAddress = cbAdresy->isChecked();
    p.WholePeriod = WholePeriod;
    p.Kind = RegisterKind;
    p.From = DateFrom.date();
    p.To = DateTo.date();
    return p;
}

void TRejestrVATBaseForm::PrintDocument()
{
    if (GridDokumenty->IsEmpty() && GridKorekty->IsEmpty())
        return;
    TMirtReports* reports = TMirtReports::Of(this);
    TMirtPrintDialogForm dialog(this);
    dialog.SetExportMenu(true);
    dialog.SetReportFileName(TemplateName());
    const OutputMode mode = reports->GetOutputMode();
    // A remembered Cancelled is no choice the dialog could start with, so it opens on Print
    // instead.
    dialog.SetMode(mode == OutputMode::Cancelled ? OutputMode::Print : mode);
    if (dialog.ShowModalWithPanel(pnlDrukuj) != mrOk)
        return;
    // Stored only after the dialog is accepted, so cancelling keeps the previous output mode.
    reports->SetOutputMode(dialog.Mode());
    // The three exception types are caught separately because a report error holds its text in
    // error(), not in message(). Other exceptions pass through.
    try {
        PrintLists(*reports, PrintOptions());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this);
    } catch (const kel::report::ReportException& e) {
        ShowError(e.error().text(), this);
    }
}

// ---- the newer window

TRaportRejestrVAT2011Form::TRaportRejestrVAT2011Form(const TDocumentWindowInputs& In)
    : TRejestrVATBaseForm(In, QStringLiteral("RejestrVAT2011"))
{
    setObjectName(QStringLiteral("RaportRejestrVAT2011Form"));
    // The base constructor has already built pnlDrukuj with its form layout, so the boxes added
    // here follow the number of copies and the address box.
    auto* form = qobject_cast<QFormLayout*>(pnlDrukuj->layout());
    const auto box = [&](const char* Name, const char* Caption) {
        auto* b = new QCheckBox(QString::fromUtf8(Caption), pnlDrukuj);
        b->setObjectName(QString::fromLatin1(Name));
        form->addRow(b);
        return b;
    };
    cbPelnaNazwa = box("cbPelnaNazwa", "Drukuj pełną nazwę kontrahenta");
    cbFormaPlatnosci = box("cbFormaPlatnosci", "Drukuj informacje o formie płatności");
    cbProfil = box("cbProfil", "Drukuj informacje o profilu");
}

// The rates are read first because the statements and the columns are both built from them. They
// stay in the fields for PrintLists(), which has to describe the same columns as the loaded rows.
void TRaportRejestrVAT2011Form::PrepareLists(const TReportPeriod& Period)
{
    kel::db::Connection& c = QueryConnection();
    DocumentRates = ReadRegisterRates(c, RegisterKind, false, Period);
    CorrectionRates = ReadRegisterRates(c, RegisterKind, true, Period);
    const TRegisterFilter filter{ProfilId, PaymentForms};
    SetList(GridDokumenty, RegisterQuery(RegisterKind, false, DocumentRates, Period, filter));
    SetList(GridKorekty, RegisterQuery(RegisterKind, true, CorrectionRates, Period, filter));
    // Each rate adds a net and a VAT column, and the total VAT closes the list. Corrections with
    // two rates get 16 leading columns, 4 for the rates and 1 total, 21 in all.
    const auto columns = [this](bool Corrections, const TRegisterRates& Rates) {
        QVector<TReportColumn> c = LeadingColumns(Corrections);
        for (const TRegisterRate& r : Rates) {
            c.append(amount(NetField(r.Name), QStringLiteral("netto ") + r.Caption));
            c.append(amount(VatField(r.Name), QStringLiteral("VAT ") + r.Caption));
        }
        c.append(amount(QStringLiteral("VAT"), QStringLiteral("Podatek")));
        return c;
    };
    GridDokumenty->SetColumns(columns(false, DocumentRates));
    GridKorekty->SetColumns(columns(true, CorrectionRates));
}

// Exports each list that has rows separately, whichever tab is in front, so one command can export
// twice. The file name offered is the tab's caption, which carries the period of the last run.
void TRaportRejestrVAT2011Form::ExportLists()
{
    const struct {
        TReportGrid* Grid;
        int Tab;
    } lists[] = {{GridDokumenty, 0}, {GridKorekty, 1}};
    for (const auto& l : lists)
        if (l.Grid->IsOpen() && !l.Grid->IsEmpty())
            ExportGridToXls(l.Grid->View, this, windowTitle(), pcRejestr->tabText(l.Tab) + QStringLiteral(".xlsx"));
}

// The profile name is passed on whether or not cbProfil is ticked; the tick travels separately in
// WithProfile.
TRegisterPrint TRaportRejestrVAT2011Form::PrintOptions() const
{
    TRegisterPrint p = TRejestrVATBaseForm::PrintOptions();
    p.WithProfile = cbProfil->isChecked();
    p.WithPaymentForm = cbFormaPlatnosci->isChecked();
    p.FullName = cbPelnaNazwa->isChecked();
    p.ProfileName = ProfilNazwa;
    return p;
}

// Prints the rows held by the grids' models without running the queries again. The rates are those
// of the last PrepareLists(), so they match these rows.
int TRaportRejestrVAT2011Form::PrintLists(TMirtReports& Reports, const TRegisterPrint& Print)
{
    TRegisterRowsDataset documents(*GridDokumenty->Model);
    TRegisterRowsDataset corrections(*GridKorekty->Model);
    return PrintRejestrVAT2011(Reports, Print, {&documents, DocumentRates}, {&corrections, CorrectionRates});
}

// ---- the older window

TRaportRejestrVATForm::TRaportRejestrVATForm(const TDocumentWindowInputs& In)
    : TRejestrVATBaseForm(In, QStringLiteral("RejestrVAT"))
{
    setObjectName(QStringLiteral("RaportRejestrVATForm"));
}

// Uses the fixed list of rates instead of reading them for the period, and narrows the rows by
// register kind and period only: the profile and the payment forms are not passed on.
void TRaportRejestrVATForm::PrepareLists(const TReportPeriod& Period)
{
    SetList(GridDokumenty, OldRegisterQuery(RegisterKind, false, Period));
    SetList(GridKorekty, OldRegisterQuery(RegisterKind, true, Period));
    const auto columns = [this](bool Corrections) {
        QVector<TReportColumn> c = LeadingColumns(Corrections);
        // A rate with Id -4 still gets a net and a VAT column; one with Id -5 gets the net column
        // alone.
        for (const TFixedRate& r : FixedRates()) {
            const QString suffix = QString::fromLatin1(r.Suffix);
            const QString caption = QString::fromLatin1(r.Caption);
            c.append(amount(NetField(suffix), QStringLiteral("netto ") + caption));
            // 0 % and "zw" carry no VAT.
            if (r.Id >= -4)
                c.append(amount(VatField(suffix), QStringLiteral("VAT ") + caption));
        }
        c.append(amount(QStringLiteral("VAT"), QStringLiteral("Podatek")));
        return c;
    };
    GridDokumenty->SetColumns(columns(false));
    GridKorekty->SetColumns(columns(true));
}

// Exports only the list on the tab in front, unlike the newer window, and does nothing when that
// list is closed or empty.
void TRaportRejestrVATForm::ExportLists()
{
    TReportGrid* grid = ActiveGrid();
    if (grid->IsOpen() && !grid->IsEmpty())
        ExportGridToXls(grid->View, this, windowTitle(), QString());
}

int TRaportRejestrVATForm::PrintLists(TMirtReports& Reports, const TRegisterPrint& Print)
{
    TRegisterRowsDataset documents(*GridDokumenty->Model);
    TRegisterRowsDataset corrections(*GridKorekty->Model);
    return PrintRejestrVAT(Reports, Print, documents, corrections);
}

// ---- registration

void RegisterVatRegisterWindows()
{
    // Has to run before either window or the parameter dialog can be opened by its registered key.
    RegisterParamDialog(QStringLiteral("ShowRaportRejestrVATParamForm"), [](const TParamDialogInputs& In) {
        auto* dialog = new TRaportRejestrVATParamForm(In.Owner);
        dialog->SetValues(In.Caption, In.Values);
        // The results are read when the callback is called, not here, so the dialog must still
        // exist at that moment.
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
    RegisterDocumentWindow(dwtRaportRejestrVAT, [](const TDocumentWindowInputs& In) -> TBaseDokumentForm* {
        // Only a first parameter of 2011 opens the newer window. No parameters, another number or
        // a text that is not a number, which toInt() turns into 0, open the older one.
        if (!In.Params.isEmpty() && In.Params.first().toInt() == 2011)
            return new TRaportRejestrVAT2011Form(In);
        return new TRaportRejestrVATForm(In);
    });
}

/*
 * Shows one desk's cash movements for a period and prints them. AskAndRun takes the dialog's
 * values into the form's fields, and Run builds the bounds from them, opens the grid and stores
 * the totals and balances in Data. Printing starts from the same fields: the template runs the
 * listing again with the same bounds, while the text for a dot-matrix printer takes its rows from
 * the grid and its sums from Data. So a Run has to come before any output, and the fields must
 * keep the values of that Run.
 */
#include "reports/cash/RaportKasowy.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "ui/MirtGridLayout.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/report/ReportTemplate.h"
#include "reports/base/BaseRaportForm.h"
#include "reports/base/ReportGrid.h"
#include "reports/cash/RaportKasowyParam.h"
#include "reports/output/MirtReports.h"
#include "reports/output/TemplateQueries.h"
#include "reports/rawtext/RawTextLayout.h"
#include "ui/BaseForm.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace kel::cash;

namespace {
QString money(const kel::Decimal& Value) { return FormatNumber(Value, u",#0.00"); }
} // namespace

// Only builds the window: the grid gets its SQL and columns here, but its parameters are set and
// the query opened in Run.
TRaportKasowyForm::TRaportKasowyForm(const TDocumentWindowInputs& In)
    : TDocumentReportForm(In, TitleText())
{
    actPodglad = new QAction(QStringLiteral("Podgląd wydruku"), this);
    actPodglad->setObjectName(QStringLiteral("actPodglad"));
    actPodglad->setCheckable(true);
    PasekDokumentu->addAction(actPodglad);

    // MainPanel must already have a vertical layout from the base form; with another kind the cast
    // gives null and the next line fails.
    auto* layout = qobject_cast<QVBoxLayout*>(MainPanel->layout());
    layout->setContentsMargins(4, 4, 4, 4);
    lblPoziom = new QLabel(windowTitle(), MainPanel);
    lblPoziom->setObjectName(QStringLiteral("lblPoziom"));
    QFont bold = lblPoziom->font();
    bold.setBold(true);
    lblPoziom->setFont(bold);
    layout->addWidget(lblPoziom);
    Grid = new TReportGrid(MainPanel, QueryConnection(), QStringLiteral("RaportKasowy"));
    Grid->SetSql(ListingSql());
    // LP, ID, RODZAJ and IDX are in the listing but get no column. TextReport still reads LP from
    // the grid by its field name, so it has to stay in the SQL.
    Grid->SetColumns({{QStringLiteral("DATA"), QStringLiteral("Data")},
                      {QStringLiteral("NUMER"), QStringLiteral("Dokument")},
                      {QStringLiteral("TYTULEM"), QStringLiteral("Tytułem")},
                      {QStringLiteral("NAZWA"), QStringLiteral("Kontrahent")},
                      {QStringLiteral("NUMER_NIP"), QStringLiteral("NIP")},
                      {QStringLiteral("PRZYCHOD"), QStringLiteral("Przychód"), 2, true, {}, false, QStringLiteral(" zł")},
                      {QStringLiteral("ROZCHOD"), QStringLiteral("Rozchód"), 2, true, {}, false, QStringLiteral(" zł")}});
    layout->addWidget(Grid, 1);

    auto* bottom = new QWidget(MainPanel);
    bottom->setObjectName(QStringLiteral("pnlStanKasy"));
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 4, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Stan kasy poprzedni: "), bottom));
    lblStanPoprzedni = new QLabel(bottom);
    lblStanPoprzedni->setObjectName(QStringLiteral("lblStanPoprzedni"));
    lblStanPoprzedni->setFont(bold);
    row->addWidget(lblStanPoprzedni);
    row->addSpacing(30);
    row->addWidget(new QLabel(QStringLiteral("Stan kasy obecny: "), bottom));
    lblStanObecny = new QLabel(QStringLiteral("0,00 zł"), bottom);
    lblStanObecny->setObjectName(QStringLiteral("lblStanObecny"));
    lblStanObecny->setFont(bold);
    row->addWidget(lblStanObecny);
    row->addStretch(1);
    layout->addWidget(bottom);

    AddGridMenu(Grid->View);
    connect(actKopiuj, &QAction::triggered, this, [this] {
        if (!Grid->IsEmpty())
            CopyGridToClipboardHtml(Grid->View);
    });
    connect(actResetuj, &QAction::triggered, this, [this] { ResetGridLayout(this, Grid->View); });
    connect(actEksport, &QAction::triggered, this, [this] {
        if (!Grid->IsEmpty())
            ExportGridToXls(Grid->View, this, windowTitle(), QString());
    });
    resize(980, 620);
    // No query has been opened yet, so this starts the window with print, export and copy
    // disabled.
    updateActions();
}

// Called after construction and after each Run. A period without documents disables printing too,
// even when the desk has a balance: with 100 in the desk and no movement, the labels show it but
// actDrukuj stays off.
void TRaportKasowyForm::updateActions()
{
    const bool rows = Grid->IsOpen() && !Grid->IsEmpty();
    actDrukuj->setEnabled(rows);
    actEksport->setEnabled(rows);
    actKopiuj->setEnabled(rows);
}

// The bare amount. Run adds the currency for the label, while the text report and the report
// variable KASA take it as it is.
QString TRaportKasowyForm::ClosingText() const { return money(Data.Closing()); }

// The three values go in with one arg call, which replaces them in a single pass, so a desk name
// containing "%1" is shown unchanged.
QString TRaportKasowyForm::LevelCaption() const
{
    return QStringLiteral("%1 %2 dla kasy „%3”")
        .arg(windowTitle(), PeriodCaption(WholePeriod, DateFrom.date(), DateTo.date()), KasaNazwa);
}

// One string with line breaks, shared by the template's TITLE and the text report, so both outputs
// carry the same heading.
QString TRaportKasowyForm::PrintTitle() const
{
    return QStringLiteral("%1\r\n%2\r\ndla kasy „%3”")
        .arg(windowTitle().toUpper(), PeriodCaption(WholePeriod, DateFrom.date(), DateTo.date()), KasaNazwa);
}

// Cancelling leaves the fields and the shown report untouched. True means that the dialog was
// accepted; a Run that failed has already shown its own error and does not change the result.
bool TRaportKasowyForm::AskAndRun(QWidget* Owner)
{
    TReportParams params;
    params.DateFrom = DateFrom;
    params.DateTo = DateTo;
    params.PeriodKind = PeriodKind;
    if (!ShowRaportKasowyParamForm(Owner, windowTitle(), params))
        return false;
    DateFrom = params.DateFrom;
    DateTo = params.DateTo;
    PeriodKind = params.PeriodKind;
    // Without the key the period counts as From..To, and a missing desk id below falls back to -1,
    // the home desk.
    WholePeriod = params.Values.value(QStringLiteral("WholePeriod"), false).toBool();
    KasaId = params.Values.value(TRaportKasowyParamForm::DeskIdResult(), -1).toInt();
    KasaNazwa = params.Values.value(TRaportKasowyParamForm::DeskNameResult()).toString();
    Run();
    return true;
}

bool TRaportKasowyForm::Run()
{
    // Painting is held back while the rows are replaced. It must be switched on again on the error
    // path as well, which is why the error is kept as text and shown only after that.
    Grid->View->setUpdatesEnabled(false);
    const QString error = RunUnderWaitMessage([this] {
        lblPoziom->setText(LevelCaption());
        const TReportPeriod period = CashReportPeriod(WholePeriod, DateFrom.date(), DateTo.date());
        const QVariantMap params = ListingParams(KasaId, period);
        for (auto it = params.begin(); it != params.end(); ++it)
            Grid->SetParam(it.key(), it.value());
        Grid->Open();
        // Reads the totals with a statement of its own over the same listing and parameters,
        // rather than adding up the grid's rows.
        Data = ReadCashReport(QueryConnection(), KasaId, period);
        lblStanPoprzedni->setText(money(Data.Opening) + QStringLiteral(" zł"));
        lblStanObecny->setText(ClosingText() + QStringLiteral(" zł"));
        // The audit entry goes through the main connection when there is one, otherwise through
        // the window's own. It comes last, so a step above that throws leaves no entry for a
        // report that was not shown.
        kel::db::Connection& main = DM && DM->MirtConnection ? *DM->MirtConnection : QueryConnection();
        LogUserActionOrShowError(Right::FinancialReports, ReportAuditGroup(), CurrentUserId,
                                 ReportAuditText(TReportAudit::Range, windowTitle(), QString(), DateFrom.date(),
                                                 DateTo.date(), QString()),
                                 main);
    });
    Grid->View->setUpdatesEnabled(true);
    updateActions();
    if (!error.isEmpty()) {
        ShowError(error, this);
        return false;
    }
    return true;
}

// Takes the rows from the open grid without a new query. Lp is the number the listing gave the
// row, not the loop index, and the sums come from Data as Run stored them.
TCashText TRaportKasowyForm::TextReport() const
{
    TCashText t;
    t.Title = PrintTitle();
    for (int r = 0; r < Grid->RowCount(); ++r) {
        TCashTextRow row;
        row.Lp = Grid->Value(r, QStringLiteral("LP")).toInt();
        row.Data = kel::rawtext::ShortDate(Grid->Value(r, QStringLiteral("DATA")));
        row.Numer = Grid->Value(r, QStringLiteral("NUMER")).toString();
        row.Tytulem = Grid->Value(r, QStringLiteral("TYTULEM")).toString();
        row.Nazwa = Grid->Value(r, QStringLiteral("NAZWA")).toString();
        row.Przychod = kel::rawtext::ToDecimal(Grid->Value(r, QStringLiteral("PRZYCHOD")));
        row.Rozchod = kel::rawtext::ToDecimal(Grid->Value(r, QStringLiteral("ROZCHOD")));
        t.Rows.append(row);
    }
    t.Przychod = Data.Totals.Przychod;
    t.Rozchod = Data.Totals.Rozchod;
    t.Opening = Data.Opening;
    t.Closing = ClosingText();
    return t;
}

// The text is composed in full before the job object exists. The result is that of Finish, handed
// on to the output request through RawText.
bool TRaportKasowyForm::printRaw(QWidget* Parent)
{
    const QStringList lines = ComposeCashReportText(TextReport());
    kel::rawtext::TRawTextJob job(windowTitle(), Parent);
    job.Lines(lines);
    return job.Finish();
}

void TRaportKasowyForm::PrintDocument()
{
    TMirtReports* reports = TMirtReports::Of(this);
    // Read at each print, so switching the preview toggle takes effect with the next one.
    reports->SetOutputMode(actPodglad->isChecked() ? OutputMode::Preview : OutputMode::Print);
    const TReportPeriod period = CashReportPeriod(WholePeriod, DateFrom.date(), DateTo.date());
    const QVariantMap params = ListingParams(KasaId, period);
    // Copies the map into the parameter type of TemplateQueries, once, so that the listing and its
    // totals are bound to identical values.
    const auto bound = [&params] {
        kel::reports::TemplateQueries::Params p;
        for (auto it = params.begin(); it != params.end(); ++it)
            p.push_back({it.key(), it.value()});
        return p;
    }();
    try {
        kel::reports::TemplateQueries queries(QueryConnection());
        queries.add(QStringLiteral("frDokument"), ListingSql(), bound);
        // Sums the listing in SQL as ReadTotals does and adds the difference: receipts of 250 and
        // payouts of 80 give BILANS 170. A change to one of the two statements belongs in the
        // other as well.
        queries.add(QStringLiteral("frBilans"),
                    QStringLiteral("SELECT COALESCE(SUM(PRZYCHOD), 0) AS PRZYCHOD, COALESCE(SUM(ROZCHOD), 0) AS ROZCHOD, "
                                   "COALESCE(SUM(PRZYCHOD), 0) - COALESCE(SUM(ROZCHOD), 0) AS BILANS FROM (") +
                        ListingSql() + QStringLiteral(") T"),
                    bound);
        // The same balance as DeskBalance reads for the opening, only with the moment bound as OD
        // instead of DO.
        queries.add(QStringLiteral("frPoprzedni"),
                    QStringLiteral("SELECT KEL_STAN_KASY(:KASA_ID, CAST(:OD AS timestamp)) AS BILANS"),
                    {{QStringLiteral("KASA_ID"), KasaId}, {QStringLiteral("OD"), period.From}});
        const QString caption = PeriodCaption(WholePeriod, DateFrom.date(), DateTo.date());
        TOutputRequest rq;
        rq.Kind = QStringLiteral("RaportKasowy");
        rq.TemplateName = QStringLiteral("RaportKasowy.fr3");
        rq.LogoPictures.clear();
        rq.HasMail = false;
        rq.Audit = false;
        rq.Number = [](kel::report::Report&) { return QStringLiteral("Raport kasowy"); };
        // Captures queries and caption by reference. Both live in this try block, so Fill may run
        // only while RunOutput is on the stack and must not be kept for later.
        rq.Fill = [&](kel::report::Report& R) {
            queries.attach(R);
            TMirtReports::SetReportVariable(R, QStringLiteral("DATA"), ShortDateText(ServerDate(*DM)));
            TMirtReports::SetReportVariable(R, QStringLiteral("TITLE"), PrintTitle());
            kel::db::Query seller(QueryConnection(), QStringLiteral("SELECT COALESCE(DanePodmiotu(), '') AS S"));
            seller.open();
            TMirtReports::SetReportVariable(R, QStringLiteral("SPRZEDAWCA"), seller.field(QStringLiteral("S")).asString());
            TMirtReports::SetReportVariable(R, QStringLiteral("TITLE_FOOTER"),
                                            QStringLiteral("%1 %2 dla kasy „%3”").arg(windowTitle(), caption, KasaNazwa));
            TMirtReports::SetReportVariable(R, QStringLiteral("KASA"), ClosingText());
            // A template without this page or memo is printed as it is, with no date format set.
            if (kel::report::Page* page = R.findPage(QStringLiteral("Strona")))
                if (kel::report::Memo* m = R.findMemo(page, QStringLiteral("DATA_DOK")))
                    m->setFormat(kel::report::DisplayFormat::shortDate());
        };
        rq.RawText = [this](QWidget* Parent) { return printRaw(Parent); };
        reports->RunOutput(rq);
    } catch (const kel::db::DbError& e) {
        // Database and application errors end in a message box and leave the window usable;
        // exceptions of other types pass on to the caller.
        ShowError(e.message(), this);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this);
    }
}

// ---- registration

void RegisterCashReportWindows()
{
    // Both factories have to be registered before the dialog or the window is first asked for. The
    // second lambda reads the results when it is called, not when the dialog is made, so the
    // dialog must still exist then.
    RegisterParamDialog(QStringLiteral("ShowRaportKasowyParamForm"), [](const TParamDialogInputs& In) {
        auto* dialog = new TRaportKasowyParamForm(In.Owner);
        dialog->SetValues(In.Caption, In.Values);
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
    RegisterDocumentWindow(dwtRaportKasowy,
                           [](const TDocumentWindowInputs& In) { return new TRaportKasowyForm(In); });
}

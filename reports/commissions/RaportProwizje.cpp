/*
 * Lets the user pick a salesperson, a kind of commission and a period, then runs the matching
 * queries and shows the commission with the rows behind it. The choices drive everything: Kind()
 * selects between the settlement-based commission and the flat percentage of turnover, and within
 * the first View() selects settlements or a month list with its lines. Compute() reads the choices
 * once, clears the old results, binds the values to one grid's query, opens it and fills the
 * total. In the month view a second step, loadPositions(), follows the current month row. Two user
 * rights decide whose sales may be chosen and whether the thresholds on screen count.
 */
#include "reports/commissions/RaportProwizje.h"

#include "core/MirtDM.h"
#include "documents/base/DocumentKinds.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "reports/base/BaseRaportForm.h"
#include "reports/base/ReportGrid.h"
#include "reports/base/ReportPeriod.h"
#include "reports/commissions/UzytkownikTowar.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/OkresPanel.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace kel::commissions;

namespace {

// For display only: the totals are added up as decimals first and rounded to two places here, at
// the end, so rounding never builds up from row to row.
QString money(const kel::Decimal& Value)
{
    return FormatDecimalGrouped(Value, 2);
}

// An amount field that refuses negatives and has no upper limit. Callers that hold a share of
// something narrow the range to 0-100 afterwards. The field can be left empty, which is why its
// value is read through valueOr().
TDecimalEdit* amountEdit(QWidget* Parent, const QString& Name, const kel::Decimal& Value, int Decimals)
{
    auto* e = new TDecimalEdit(Decimals, 14, Parent);
    e->setObjectName(Name);
    e->setRange(kel::Decimal(0), std::nullopt);
    e->setValue(Value);
    e->setMaximumWidth(95);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QSpinBox* daysEdit(QWidget* Parent, const QString& Name, int Value)
{
    auto* e = new QSpinBox(Parent);
    e->setObjectName(Name);
    // The range has to come before the value: a fresh QSpinBox stops at 99 and would cut a larger
    // number of days down to that. Unlike the amount fields it always holds a number, so Params()
    // reads it without a fallback.
    e->setRange(0, 9999);
    e->setValue(Value);
    e->setMaximumWidth(95);
    return e;
}

QLabel* label(const QString& Text, QWidget* Parent)
{
    return new QLabel(Text, Parent);
}

// Falls back to the default both when there is no field and when the field is empty. A typed 0 is
// a value and stays 0.
kel::Decimal valueOr(const TDecimalEdit* Edit, const kel::Decimal& Default)
{
    return Edit ? Edit->value().value_or(Default) : Default;
}

} // namespace

// Adapts the document window to a report. The base constructor has run by now, so its actions,
// caption strip, toolbar and main panel exist and can be hidden or extended here. The lists are
// not filled yet: the salespeople come in PrepareShow().
TRaportProwizjeForm::TRaportProwizjeForm(const TDocumentWindowInputs& In)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
{
    CaptionText = TitleText();
    setWindowTitle(CaptionText);
    ViewModeAllowed = false;
    // A report has nothing to save, number, print or mail.
    for (QAction* a : {btnZapisz, btnZmianaNumeru, btnModyfikuj, btnZapiszPDF, btnSendEmail, btnDrukuj})
        a->setVisible(false);
    CaptionStrip->setVisible(false);
    actZapiszDoPliku = new QAction(QStringLiteral("Zapisz do pliku"), this);
    actZapiszDoPliku->setObjectName(QStringLiteral("actZapiszDoPliku"));
    actZapiszDoPliku->setToolTip(QStringLiteral("Zapis wyliczonej prowizji do pliku w formacie XLS"));
    PasekDokumentu->addAction(actZapiszDoPliku);
    connect(actZapiszDoPliku, &QAction::triggered, this, [this] { SaveToFile(); });
    build();
    resize(1200, 720);
}

// Builds the window once and connects it at the end. The parameter groups and result areas of both
// kinds are all created here, and kindChanged() later shows the ones that apply. The grids get
// their SQL and columns but no parameters; they are opened in Compute() and loadPositions().
void TRaportProwizjeForm::build()
{
    // The main panel must come with a QVBoxLayout from the base: for any other layout the cast
    // gives null, and the lines below use the result at once.
    auto* layout = qobject_cast<QVBoxLayout*>(MainPanel->layout());
    layout->setContentsMargins(4, 4, 4, 4);

    // The choice of salesperson, kind, view and period.
    auto* head = new QWidget(MainPanel);
    head->setObjectName(QStringLiteral("pnlNaglowek"));
    auto* headGrid = new QGridLayout(head);
    headGrid->setContentsMargins(0, 0, 0, 0);
    cmbHandlowiec = new QComboBox(head);
    cmbHandlowiec->setObjectName(QStringLiteral("cmbHandlowiec"));
    cmbHandlowiec->setMinimumWidth(220);
    auto* lblHandlowiec = label(QStringLiteral("&Handlowiec:"), head);
    // The buddy is what makes the "&" in the label work: Alt+H moves the focus to the combo.
    lblHandlowiec->setBuddy(cmbHandlowiec);
    cmbProwizja = new QComboBox(head);
    cmbProwizja->setObjectName(QStringLiteral("cmbProwizja"));
    // The order of the items is part of the logic, as Kind() returns the index: 0 is the
    // commission on settlements with its thresholds, 1 the flat percentage.
    cmbProwizja->addItems({QStringLiteral("Rozliczone w terminie i w widełkach cenowych"), QStringLiteral("Procent od obrotu")});
    cmbWidok = new QComboBox(head);
    cmbWidok->setObjectName(QStringLiteral("cmbWidok"));
    // Here too the index counts: View() returns it and viewChanged() uses it as the tab number, so
    // the items and the tabs of tabWyniki must stay in the same order.
    cmbWidok->addItems({QStringLiteral("Widok prosty"), QStringLiteral("Szczegóły pozycji")});
    OkresPanel = new TOkresPanel(head);
    OkresPanel->setObjectName(QStringLiteral("OkresPanel"));
    OkresPanel->SetCaption(QStringLiteral("Rok/miesiąc:"));
    OkresPanel->SetOkresRodzaj(orMonth);
    OkresPanel->SetCRokChecked(true);
    // The panel's own button is hidden because the run starts from btnOblicz, which makes the
    // panel take over a typed period first.
    OkresPanel->SetButtonVisible(false);
    btnOblicz = new QPushButton(QStringLiteral("OBLICZ PROWIZJĘ"), head);
    btnOblicz->setObjectName(QStringLiteral("btnOblicz"));
    btnPodglad = new QPushButton(QStringLiteral(" Podgląd prowadzonych firm "), head);
    btnPodglad->setObjectName(QStringLiteral("btnPodglad"));
    headGrid->addWidget(lblHandlowiec, 0, 0);
    headGrid->addWidget(cmbHandlowiec, 0, 1);
    headGrid->addWidget(btnPodglad, 0, 2);
    headGrid->addWidget(label(QStringLiteral("Prowizja:"), head), 1, 0);
    headGrid->addWidget(cmbProwizja, 1, 1, 1, 2);
    headGrid->addWidget(label(QStringLiteral("Widok:"), head), 2, 0);
    headGrid->addWidget(cmbWidok, 2, 1, 1, 2);
    headGrid->addWidget(OkresPanel, 3, 0, 1, 3);
    headGrid->addWidget(btnOblicz, 4, 0, 1, 3);
    headGrid->setColumnStretch(3, 1);

    // The thresholds of kind 0.
    const TCommissionParams defaults;
    pnlProgi = new QGroupBox(QStringLiteral("Parametry prowizji"), MainPanel);
    pnlProgi->setObjectName(QStringLiteral("pnlProgi"));
    auto* progi = new QGridLayout(pnlProgi);
    // The fields open with the values of a default TCommissionParams, the same source Params()
    // falls back on, so what a user without the right sees is also what is applied to his run.
    const kel::Decimal p[3] = {defaults.P1, defaults.P2, defaults.P3};
    const kel::Decimal r[4] = {defaults.R1, defaults.R2, defaults.R3, defaults.R4};
    const int t[3] = {defaults.T1, defaults.T2, defaults.T3};
    const kel::Decimal s[4] = {defaults.S1, defaults.S2, defaults.S3, defaults.S4};
    progi->addWidget(label(QStringLiteral("Podstawa prowizji z obrotu:"), pnlProgi), 0, 0);
    progi->addWidget(label(QStringLiteral("Progi terminu płatności:"), pnlProgi), 2, 0);
    // Three limits split a scale into four bands, so the limits fill columns 1 to 3 and the rates
    // below them columns 1 to 4. With i = 0, edtP1 stands over edtR1 in column 1; edtR4 and edtS4
    // (i = 3) stand in column 4 under "pow.", the band above the last limit.
    for (int i = 0; i < 3; ++i) {
        edtP[i] = amountEdit(pnlProgi, QStringLiteral("edtP%1").arg(i + 1), p[i], 2);
        progi->addWidget(edtP[i], 0, 1 + i);
        edtT[i] = daysEdit(pnlProgi, QStringLiteral("edtT%1").arg(i + 1), t[i]);
        // The prefix is shown in the box but is not part of value(): a box reading "termin + 7"
        // gives 7.
        edtT[i]->setPrefix(QStringLiteral("termin + "));
        progi->addWidget(edtT[i], 2, 1 + i);
    }
    progi->addWidget(label(QStringLiteral("pow."), pnlProgi), 0, 4, Qt::AlignCenter);
    progi->addWidget(label(QStringLiteral("pow."), pnlProgi), 2, 4, Qt::AlignCenter);
    progi->addWidget(label(QStringLiteral("Prowizja [%]:"), pnlProgi), 1, 0);
    progi->addWidget(label(QStringLiteral("Wypłata prowizji [%]:"), pnlProgi), 3, 0);
    for (int i = 0; i < 4; ++i) {
        edtR[i] = amountEdit(pnlProgi, QStringLiteral("edtR%1").arg(i + 1), r[i], 2);
        progi->addWidget(edtR[i], 1, 1 + i);
        edtS[i] = amountEdit(pnlProgi, QStringLiteral("edtS%1").arg(i + 1), s[i], 2);
        // The payout percentages are held to 0-100, while the rates edtR above keep the open upper
        // end from amountEdit().
        edtS[i]->setRange(kel::Decimal(0), kel::Decimal(100));
        progi->addWidget(edtS[i], 3, 1 + i);
    }
    btnV = new QPushButton(QStringLiteral("V"), pnlProgi);
    btnV->setObjectName(QStringLiteral("btnV"));
    btnV->setToolTip(QStringLiteral("Kopiuje pierwszą stawkę do pozostałych"));
    btnV->setFixedWidth(28);
    progi->addWidget(btnV, 1, 5);
    progi->addWidget(label(QStringLiteral("Widełki cen sprzedaży:"), pnlProgi), 4, 0);
    progi->addWidget(label(QStringLiteral("W zakresie:"), pnlProgi), 4, 1, Qt::AlignRight);
    edtWZakresie = amountEdit(pnlProgi, QStringLiteral("edtWZakresie"), defaults.InRange, 2);
    edtWZakresie->setRange(kel::Decimal(0), kel::Decimal(100));
    progi->addWidget(edtWZakresie, 4, 2);
    progi->addWidget(label(QStringLiteral("Poza zakresem:"), pnlProgi), 4, 3, Qt::AlignRight);
    edtPozaZakresem = amountEdit(pnlProgi, QStringLiteral("edtPozaZakresem"), defaults.OutOfRange, 2);
    edtPozaZakresem->setRange(kel::Decimal(0), kel::Decimal(100));
    progi->addWidget(edtPozaZakresem, 4, 4);
    progi->setColumnStretch(6, 1);

    // The flat percentage of kind 1.
    pnlProcent = new QGroupBox(QStringLiteral("Parametry prowizji"), MainPanel);
    pnlProcent->setObjectName(QStringLiteral("pnlProcent"));
    auto* procent = new QHBoxLayout(pnlProcent);
    procent->addWidget(label(QStringLiteral("Procent z obrotu:"), pnlProcent));
    edtProcent = amountEdit(pnlProcent, QStringLiteral("edtProcent"), defaults.FlatPercent, 2);
    edtProcent->setRange(kel::Decimal(0), kel::Decimal(100));
    procent->addWidget(edtProcent);
    procent->addStretch(1);

    auto* params = new QHBoxLayout;
    params->addWidget(head);
    params->addWidget(pnlProgi);
    params->addWidget(pnlProcent);
    params->addStretch(1);
    layout->addLayout(params);

    // The results of kind 0.
    tabWyniki = new QTabWidget(MainPanel);
    tabWyniki->setObjectName(QStringLiteral("tabWyniki"));
    tabRozliczenia = new QWidget(tabWyniki);
    tabRozliczenia->setObjectName(QStringLiteral("tabRozliczenia"));
    auto* t1 = new QVBoxLayout(tabRozliczenia);
    t1->setContentsMargins(0, 0, 0, 0);
    gridRozliczenia = new TReportGrid(tabRozliczenia, QueryConnection(), QStringLiteral("ProwizjeRozliczenia"));
    gridRozliczenia->SetSql(SettlementRowsSql());
    gridRozliczenia->SetColumns({{QStringLiteral("NR"), QStringLiteral("Nr")},
                                 {QStringLiteral("DATA"), QStringLiteral("Data")},
                                 {QStringLiteral("KONTRAHENT"), QStringLiteral("Kontrahent")},
                                 {QStringLiteral("DATAROZLICZENIA"), QStringLiteral("Rozliczenie")},
                                 {QStringLiteral("CZESC"), QStringLiteral("Część rozliczenia"), 0},
                                 {QStringLiteral("SPOZNIENIE"), QStringLiteral("Spóźnienie"), 0},
                                 {QStringLiteral("PROWIZJA"), QStringLiteral("Prowizja"), 2, true},
                                 {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto dokumentu"), 2},
                                 {QStringLiteral("PODSTAWA"), QStringLiteral("Podstawa prowiji"), 2},
                                 {QStringLiteral("PROG"), QStringLiteral("Próg dla firmy"), 0},
                                 {QStringLiteral("WYSTAWIAJACY"), QStringLiteral("Wystawiający")}});
    t1->addWidget(gridRozliczenia);
    tabWyniki->addTab(tabRozliczenia, QStringLiteral("Rozliczenia"));

    tabPozycje = new QWidget(tabWyniki);
    tabPozycje->setObjectName(QStringLiteral("tabPozycje"));
    auto* t2 = new QVBoxLayout(tabPozycje);
    t2->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, tabPozycje);
    gridMiesiace = new TReportGrid(split, QueryConnection(), QStringLiteral("ProwizjeMiesiace"));
    gridMiesiace->SetSql(MonthRowsSql());
    gridMiesiace->SetColumns({{QStringLiteral("ROK"), QStringLiteral("Rok")},
                              {QStringLiteral("MIESIAC"), QStringLiteral("Miesiąc")},
                              {QStringLiteral("OBROT"), QStringLiteral("Obrót"), 2},
                              {QStringLiteral("STAWKA"), QStringLiteral("Podstawa"), 4},
                              {QStringLiteral("WYPRACOWANE"), QStringLiteral("Wypracowane"), 2},
                              {QStringLiteral("PROWIZJA"), QStringLiteral("Prowizja"), 2, true}});
    gridPozycje = new TReportGrid(split, QueryConnection(), QStringLiteral("ProwizjePozycje"));
    gridPozycje->SetSql(MonthPositionsSql());
    gridPozycje->SetColumns({{QStringLiteral("NR"), QStringLiteral("Dokument")},
                             {QStringLiteral("FS_DATA"), QStringLiteral("Data")},
                             {QStringLiteral("KONTRAHENT"), QStringLiteral("Kontrahent")},
                             {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                             {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                             {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), 2, true},
                             {QStringLiteral("TERMINPLATNOSCI"), QStringLiteral("Termin")},
                             {QStringLiteral("DATAROZLICZENIA"), QStringLiteral("Rozliczone")},
                             {QStringLiteral("SPOZNIENIE"), QStringLiteral("Spóźn."), 0},
                             {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3},
                             {QStringLiteral("CENA"), QStringLiteral("Cena"), 2},
                             {QStringLiteral("CENA_MIN"), QStringLiteral("Cena min"), 2},
                             {QStringLiteral("CENA_MAX"), QStringLiteral("Cena max"), 2},
                             {QStringLiteral("PROWIZJA"), QStringLiteral("Prowizja"), 2, true},
                             {QStringLiteral("PROCENT"), QStringLiteral("Procent rozliczenia"), 2},
                             {QStringLiteral("GRUPA"), QStringLiteral("Grupa tpwarów")}});
    split->addWidget(gridMiesiace);
    split->addWidget(gridPozycje);
    t2->addWidget(split);
    // Must be added second: viewChanged() addresses this tab as number 1 and the settlements as
    // number 0.
    tabWyniki->addTab(tabPozycje, QStringLiteral("Poszczególne pozycje faktur w odniesieniu do miesiąca powstania nalezności"));
    layout->addWidget(tabWyniki, 1);

    // The documents of kind 1.
    pnlDokumenty = new QWidget(MainPanel);
    pnlDokumenty->setObjectName(QStringLiteral("pnlDokumenty"));
    auto* d = new QVBoxLayout(pnlDokumenty);
    d->setContentsMargins(0, 0, 0, 0);
    gridDokumenty = new TReportGrid(pnlDokumenty, QueryConnection(), QStringLiteral("ProwizjeDokumenty"));
    gridDokumenty->SetSql(SalesDocumentsSql());
    gridDokumenty->SetColumns({{QStringLiteral("DOKUMENT"), QStringLiteral("Dokument")},
                               {QStringLiteral("KONTRAHENT"), QStringLiteral("Kontrahent")},
                               {QStringLiteral("DATA"), QStringLiteral("Data")},
                               {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto dokumentu"), 2},
                               {QStringLiteral("WARTOSCBRUTTO"), QStringLiteral("Wartość brutto dokumentu"), 2}});
    d->addWidget(gridDokumenty, 1);
    auto* note = label(DocumentListNote(), pnlDokumenty);
    note->setObjectName(QStringLiteral("lblUwaga"));
    d->addWidget(note);
    // Shares the stretch with tabWyniki. As kindChanged() keeps one of the two visible at a time,
    // the visible one gets the whole space.
    layout->addWidget(pnlDokumenty, 1);

    auto* foot = new QWidget(MainPanel);
    foot->setObjectName(QStringLiteral("pnlProwizja"));
    auto* f = new QHBoxLayout(foot);
    f->setContentsMargins(0, 4, 0, 0);
    QFont bold = foot->font();
    bold.setBold(true);
    lblObrotCaption = label(QStringLiteral("Wypracowany obrót:"), foot);
    lblObrotCaption->setObjectName(QStringLiteral("lblObrotCaption"));
    lblObrot = label(QString(), foot);
    lblObrot->setObjectName(QStringLiteral("lblObrot"));
    lblObrot->setFont(bold);
    auto* prowizja = label(QStringLiteral("PROWIZJA:"), foot);
    prowizja->setFont(bold);
    lblProwizja = label(QString(), foot);
    lblProwizja->setObjectName(QStringLiteral("lblProwizja"));
    lblProwizja->setFont(bold);
    f->addWidget(lblObrotCaption);
    f->addWidget(lblObrot);
    f->addSpacing(30);
    f->addWidget(prowizja);
    f->addWidget(lblProwizja);
    f->addStretch(1);
    layout->addWidget(foot);

    connect(btnOblicz, &QPushButton::clicked, this, [this] { Compute(); });
    connect(btnV, &QPushButton::clicked, this, [this] { CopyFirstRate(); });
    connect(btnPodglad, &QPushButton::clicked, this, [this] { ShowAssignments(); });
    connect(cmbProwizja, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(cmbWidok, &QComboBox::currentIndexChanged, this, [this] { viewChanged(); });
    // Moving through the months loads the lines of the current one. The connection belongs to the
    // selection model the view has at this moment; giving the view another model later would
    // replace it and the lines would no longer follow. While Compute() fills the list, m_computing
    // holds the loading back.
    connect(gridMiesiace->View->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_computing)
            loadPositions();
    });
    connect(gridDokumenty, &TReportGrid::RowActivated, this, [this](int Row) { OpenListedDocument(Row); });
    // The combos were filled before the signals were connected, so nothing has set the visibility
    // yet. Without this call the parameters and results of both kinds would show together.
    kindChanged();
}

// Fills the salespeople and applies the rights before the window shows. A database error while
// filling is shown and the rest goes on, so the parameter groups are enabled or disabled in either
// case.
void TRaportProwizjeForm::PrepareShow(bool& CanShow)
{
    setWindowTitle(CaptionText);
    TBaseDokumentForm::PrepareShow(CanShow);
    try {
        fillSalespeople();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    // The parameters are the company's to set: without the right the
    // form's values apply.
    const bool manage = HasRight(CurrentUserId, Right::ManageUsers, false);
    // Both groups always change together. Params() relies on this: it asks pnlProgi alone and
    // takes the answer for the flat percentage as well.
    pnlProgi->setEnabled(manage);
    pnlProcent->setEnabled(manage);
}

// Rebuilds the combo from the database, with the user id as each item's data. Signals are blocked
// meanwhile, since clearing and adding items moves the current index. Who may see others' sales
// starts on the first name; anyone else is fixed on himself.
void TRaportProwizjeForm::fillSalespeople()
{
    QSignalBlocker block(cmbHandlowiec);
    cmbHandlowiec->clear();
    kel::db::Query q(QueryConnection(), SalespeopleSql());
    q.open();
    for (bool more = q.first(); more; more = q.next())
        cmbHandlowiec->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
    if (HasRight(CurrentUserId, Right::ViewOtherSalespeopleSales, false)) {
        // With an empty list nothing is selected (-1), and SalespersonId() then gives 0.
        cmbHandlowiec->setCurrentIndex(cmbHandlowiec->count() > 0 ? 0 : -1);
        cmbHandlowiec->setEnabled(true);
    } else {
        // Only his own commission: the user is the salesperson, listed or not.
        int index = cmbHandlowiec->findData(CurrentUserId);
        // The user need not be among the salespeople the query returns. His name is then read
        // separately and added at the end: with 5 names listed the combo grows to 6 and his index
        // is 6 - 1 = 5.
        if (index < 0) {
            cmbHandlowiec->addItem(kel::db::queryValue(QueryConnection(),
                                                       QStringLiteral("SELECT IMIENAZWISKO FROM V_UZYTKOWNIK WHERE ID = :ID"),
                                                       {CurrentUserId})
                                       .toString(),
                                   CurrentUserId);
            index = cmbHandlowiec->count() - 1;
        }
        cmbHandlowiec->setCurrentIndex(index);
        cmbHandlowiec->setEnabled(false);
    }
}

// Checks the right again instead of trusting the disabled combo, so a user without it gets his own
// id whatever the combo holds, even if filling it failed. Otherwise the result is the chosen id,
// or 0 when nothing is chosen; Compute() binds that 0 as it is, ShowAssignments() stops on it.
int TRaportProwizjeForm::SalespersonId() const
{
    if (!HasRight(CurrentUserId, Right::ViewOtherSalespeopleSales, false))
        return CurrentUserId;
    return cmbHandlowiec->currentIndex() >= 0 ? cmbHandlowiec->currentData().toInt() : 0;
}

int TRaportProwizjeForm::Kind() const
{
    // A combo without a selection reports -1; it counts as the first item, so callers get 0 or 1.
    return std::max(0, cmbProwizja->currentIndex());
}

int TRaportProwizjeForm::View() const
{
    return std::max(0, cmbWidok->currentIndex());
}

// Starts from the defaults and overwrites them field by field, so an amount left empty keeps its
// default while the others take effect.
TCommissionParams TRaportProwizjeForm::Params() const
{
    TCommissionParams p;
    // Without the right to set them the defaults apply whatever the fields hold.
    if (!pnlProgi->isEnabled())
        return p;
    p.P1 = valueOr(edtP[0], p.P1);
    p.P2 = valueOr(edtP[1], p.P2);
    p.P3 = valueOr(edtP[2], p.P3);
    p.R1 = valueOr(edtR[0], p.R1);
    p.R2 = valueOr(edtR[1], p.R2);
    p.R3 = valueOr(edtR[2], p.R3);
    p.R4 = valueOr(edtR[3], p.R4);
    p.T1 = edtT[0]->value();
    p.T2 = edtT[1]->value();
    p.T3 = edtT[2]->value();
    p.S1 = valueOr(edtS[0], p.S1);
    p.S2 = valueOr(edtS[1], p.S2);
    p.S3 = valueOr(edtS[2], p.S3);
    p.S4 = valueOr(edtS[3], p.S4);
    p.InRange = valueOr(edtWZakresie, p.InRange);
    p.OutOfRange = valueOr(edtPozaZakresem, p.OutOfRange);
    p.FlatPercent = valueOr(edtProcent, p.FlatPercent);
    return p;
}

// Takes the dates as the panel has them now. A period still being typed is not in them until the
// panel's Apply() has run, which Compute() sees to first.
TReportPeriod TRaportProwizjeForm::Period() const
{
    return HalfOpenPeriod(OkresPanel->PeriodStart(), OkresPanel->PeriodEnd());
}

// Switches the window between the two kinds by showing one set of parameters and results and
// hiding the other. Nothing is recomputed. The view combo is only disabled for the flat kind and
// keeps its index, so View() may still return 1 there; code that depends on both has to test
// Kind() first.
void TRaportProwizjeForm::kindChanged()
{
    const bool paid = Kind() == 0;
    pnlProgi->setVisible(paid);
    tabWyniki->setVisible(paid);
    cmbWidok->setEnabled(paid);
    pnlProcent->setVisible(!paid);
    pnlDokumenty->setVisible(!paid);
    // The turnover is the flat commission's figure only.
    lblObrotCaption->setVisible(!paid);
    lblObrot->setVisible(!paid);
    viewChanged();
}

// Leaves just the tab of the chosen view on show. The current index is set last, when that tab is
// already visible, because hiding the current tab makes Qt move to another one by itself.
void TRaportProwizjeForm::viewChanged()
{
    tabWyniki->setTabVisible(0, View() == 0);
    tabWyniki->setTabVisible(1, View() == 1);
    tabWyniki->setCurrentIndex(View());
}

void TRaportProwizjeForm::CopyFirstRate()
{
    // The value is optional and is passed on as it is: 2.50 in the first field puts 2.50 in the
    // other three, and an empty first field empties them, after which Params() uses the default of
    // each.
    const std::optional<kel::Decimal> first = edtR[0]->value();
    for (int i = 1; i < 4; ++i)
        edtR[i]->setValue(first);
}

void TRaportProwizjeForm::bind(TReportGrid* Grid, const QVariantMap& Values)
{
    for (auto it = Values.begin(); it != Values.end(); ++it)
        Grid->SetParam(it.key(), it.value());
}

// Closes the grids of both kinds and all views, not just the one about to be filled, so that a run
// that fails leaves no older rows or totals next to the new choices.
void TRaportProwizjeForm::clearResults()
{
    for (TReportGrid* g : {gridRozliczenia, gridMiesiace, gridPozycje, gridDokumenty})
        g->Close();
    lblObrot->clear();
    lblProwizja->clear();
}

// Runs the report for the current choices and tells whether it succeeded. If the period is not
// accepted it returns before anything is cleared, and the previous results stay on screen.
bool TRaportProwizjeForm::Compute()
{
    // The typed period and the field being edited count.
    if (!OkresPanel->Apply())
        return false;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The salesperson, period and parameters are read once, after the field being edited has given
    // up the focus, so that the queries and totals below work from the same values.
    const int user = SalespersonId();
    const TReportPeriod period = Period();
    const TCommissionParams p = Params();
    bool ok = false;
    {
        TWaitCursor wait;
        clearResults();
        ok = RunShowingErrorUnderSavepoint([&] {
            if (Kind() == 1) {
                // The same values go to the sum and to the document list, so the turnover shown
                // and the documents listed are for the same salesperson and period.
                const QVariantMap values = TurnoverParamValues(user, period);
                kel::db::Query q(QueryConnection(), TurnoverSql());
                for (auto it = values.begin(); it != values.end(); ++it)
                    q.setParam(it.key(), it.value());
                q.open();
                const kel::Decimal turnover = q.field(QStringLiteral("OBROT")).asDecimal();
                lblObrot->setText(money(turnover));
                lblProwizja->setText(money(FlatCommission(turnover, p.FlatPercent)));
                bind(gridDokumenty, values);
                gridDokumenty->Open();
            } else if (View() == 0) {
                bind(gridRozliczenia, CommissionParamValues(user, period, p));
                gridRozliczenia->Open();
                kel::Decimal total;
                // The total is added up from the rows the grid has loaded, so it agrees with what
                // is listed. A commission that is empty or cannot be read as a number counts as 0.
                for (int r = 0; r < gridRozliczenia->RowCount(); ++r)
                    total += kel::Decimal::parse(gridRozliczenia->Value(r, QStringLiteral("PROWIZJA")).toString())
                                 .value_or(kel::Decimal());
                lblProwizja->setText(money(total));
            } else {
                // The month list fills without loading each month's lines.
                m_computing = true;
                // Lowers the flag on every way out of this branch, an exception from the query
                // included. Left raised, it would keep the lines from loading when the user moves
                // to another month.
                struct Done {
                    bool& Flag;
                    ~Done() { Flag = false; }
                } done{m_computing};
                bind(gridMiesiace, CommissionParamValues(user, period, p));
                gridMiesiace->Open();
                kel::Decimal total;
                for (int r = 0; r < gridMiesiace->RowCount(); ++r)
                    total += kel::Decimal::parse(gridMiesiace->Value(r, QStringLiteral("PROWIZJA")).toString())
                                 .value_or(kel::Decimal());
                lblProwizja->setText(money(total));
            }
            // The entry goes through the application's main connection when there is one and
            // through the window's own otherwise. It is the last step of the block, so a query
            // that throws leaves no entry of a run.
            kel::db::Connection& main = DM && DM->MirtConnection ? *DM->MirtConnection : QueryConnection();
            LogUserAction(ReportAuditRight, ReportAuditGroup(), CurrentUserId, windowTitle(), main);
        });
    }
    // Only the month view has lines to load, and only now, with m_computing lowered again.
    // Selecting the first row loads them through the signal if the current row changes; the direct
    // call covers the case where that row is current already and no signal comes.
    if (ok && Kind() == 0 && View() == 1 && gridMiesiace->RowCount() > 0) {
        gridMiesiace->View->setCurrentIndex(gridMiesiace->Model->index(0, 0));
        loadPositions();
    }
    return ok;
}

// Shows the invoice lines behind the current month row. Called when the row changes and at the end
// of a run in the month view.
void TRaportProwizjeForm::loadPositions()
{
    const int row = gridMiesiace->CurrentRow();
    // Without a current month the lines are closed, so those of an earlier month do not stay
    // below.
    if (row < 0) {
        gridPozycje->Close();
        return;
    }
    const int year = gridMiesiace->Value(row, QStringLiteral("ROK")).toInt();
    const int month = gridMiesiace->Value(row, QStringLiteral("MIESIAC")).toInt();
    ++m_positionLoads;
    // The salesperson and the dates come from the parameters the month list was run with, not from
    // the combo and the period panel. The user may have changed those since, and the lines would
    // then belong to another person or period than the month above them.
    const QVariantMap values = MonthParamValues(gridMiesiace->Param(QStringLiteral("USER_ID")).toInt(),
                                                {gridMiesiace->Param(QStringLiteral("OD")).toDateTime(),
                                                 gridMiesiace->Param(QStringLiteral("DO")).toDateTime()},
                                                Params(), year, month);
    TWaitCursor wait;
    RunShowingErrorUnderSavepoint([&] {
        bind(gridPozycje, values);
        gridPozycje->Open();
    });
}

// Gives the grid that holds the main result of the chosen kind and view. In the month view this is
// the month list; the lines below it are not exported. Kind() is tested first because View() keeps
// its value for the flat kind.
TReportGrid* TRaportProwizjeForm::ExportGrid() const
{
    if (Kind() == 1)
        return gridDokumenty;
    return View() == 0 ? gridRozliczenia : gridMiesiace;
}

// Does nothing, without a message, when the grid has no rows.
void TRaportProwizjeForm::SaveToFile()
{
    TReportGrid* grid = ExportGrid();
    if (grid && !grid->IsEmpty())
        ExportGridToXls(grid->View, this, QStringLiteral("Prowizje"), QString());
}

void TRaportProwizjeForm::ShowAssignments()
{
    const int user = SalespersonId();
    // With no salesperson chosen the id is 0 and there is nobody to show assignments for.
    if (user <= 0)
        return;
    TUzytkownikTowarForm form(this, user);
    form.ShowModal();
}

// Opens the document of the activated row. TYP and ID are not among the grid's columns, but the
// query has to return them, as they are read here by name. A missing value turns into 0 and is
// refused by the test on the id; kinds other than dkFS and dkKFS are ignored.
void TRaportProwizjeForm::OpenListedDocument(int Row)
{
    const int kind = gridDokumenty->Value(Row, QStringLiteral("TYP")).toInt();
    const int id = gridDokumenty->Value(Row, QStringLiteral("ID")).toInt();
    if ((kind == dkFS || kind == dkKFS) && id > 0)
        OpenDocumentByType(this, kind, id, {}, false);
}

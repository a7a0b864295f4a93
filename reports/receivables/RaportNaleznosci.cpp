/*
 * Runs three report windows that each show one day: open receivables, open payables, and
 * receivables aged into delay bands. The first two share one class and differ by m_side, which
 * picks the captions, the SQL and the parameter dialog. ShowParams copies the dialog's answers
 * into fields, RunQueries turns those fields into SQL text and parameters, and the grid's Opened
 * signal then leads to opened(), which refreshes the columns, customer bands and currency totals.
 * Row actions read the key fields of the current row and, when the window they open returns true,
 * reload the grid and look for the same row again.
 */
#include "reports/receivables/RaportNaleznosci.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentUtils.h"
#include "lists/receivables/CustomerBands.h"
#include "lists/receivables/OpenTargetWindow.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportRegistration.h"
#include "reports/receivables/RaportNaleznosciParam.h"
#include "ui/DocumentGrid.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QTableView>
#include <QToolBar>

using namespace kel::receivablesreport;

namespace {

// The item columns a summary has no values for.
const char* const kItemOnlyColumns[] = {"dokument", "terminplatnosci", "spoznienie", "uwagi", "data", "symbol", "nr"};

// Without a database connection the workstation's date is used, so a window can still be created
// with a valid day.
QDate serverToday()
{
    return DM && DM->MirtConnection ? ServerDate(*DM) : QDate::currentDate();
}

} // namespace

// ---- one day

TDayReportForm::TDayReportForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
{
    // The first day goes through TakeDay like a chosen one, so Day and the inherited period fields
    // agree from the start.
    TReportParams p;
    p.DateFrom = QDateTime(serverToday(), QTime(0, 0));
    TakeDay(p);
}

TReportParams TDayReportForm::DayParams() const
{
    // Both ends carry the same midnight, because the period of these reports is a single day.
    TReportParams p;
    p.DateFrom = QDateTime(Day, QTime(0, 0));
    p.DateTo = p.DateFrom;
    p.PeriodKind = orDay;
    return p;
}

void TDayReportForm::TakeDay(const TReportParams& Params)
{
    // An invalid date keeps the day already held. The time of day is dropped: 5 March 14:30 gives
    // Day 5 March, and both DateFrom and DateTo become 5 March 00:00.
    if (Params.DateFrom.isValid())
        Day = Params.DateFrom.date();
    DateFrom = DateTo = QDateTime(Day, QTime(0, 0));
    WholePeriod = false;
    PeriodKind = orDay;
}

// ---- receivables and payables on a day

TOnDayReportForm::TOnDayReportForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection, TSide Side)
    : TDayReportForm(Owner, AppWindow, Connection)
    , m_side(Side)
{
    // The side is fixed for the life of the window. Texts, the starting Kind, the set of columns
    // and the balance confirmation all follow from it here.
    const bool rec = Side == TSide::Receivables;
    setObjectName(rec ? QStringLiteral("RaportNaleznosciForm") : QStringLiteral("RaportZobowiazaniaForm"));
    setWindowTitle(rec ? QStringLiteral("Należności kontrahentów na dzień - ZESTAWIENIA")
                       : QStringLiteral("Zobowiązania wobec kontrahentów na dzień - ZESTAWIENIA"));
    Kind = rec ? rkNaleznosci : rkZobowiazania;
    actDrukuj->setText(QStringLiteral("Drukuj listę"));
    actExport->setText(QStringLiteral("Eksportuj listę"));
    // Room for the row actions beside the report's own on the bar.
    resize(1120, 600);

    gridRaport = AddGrid(ClientArea(), QStringLiteral("gridRaport"));
    ClientArea()->layout()->addWidget(gridRaport);
    LabelSuma = new QLabel(QStringLiteral("razem: "), ClientArea());
    LabelSuma->setObjectName(QStringLiteral("LabelSuma"));
    LabelSuma->setContentsMargins(6, 3, 6, 3);
    ClientArea()->layout()->addWidget(LabelSuma);
    QTableView* view = gridRaport->View;
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // The document grid works on the view and model of gridRaport and does not load data itself.
    // Loading stays with gridRaport, so both must refer to the same field names.
    Grid = new TDocumentGrid(view, gridRaport->Model, this);
    struct Col {
        const char* field;
        QString caption;
        bool visible;
    };
    // A false flag adds the column hidden. The names are result fields of the queries and are used
    // again as plain strings further down, so a renamed field has to change in each of those
    // places.
    const QVector<Col> cols = {
        {"nazwazwyczajowa", QStringLiteral("Kontrahent"), false},
        {"dokument", QStringLiteral("Tytułem"), true},
        {"kwota", rec ? QStringLiteral("Należność") : QStringLiteral("Zobowiązanie"), true},
        {"waluta", QStringLiteral("Waluta"), true},
        {"terminplatnosci", QStringLiteral("Termin"), true},
        {"spoznienie", QStringLiteral("Spóźnienie"), true},
        {"uwagi", QStringLiteral("Uwagi"), true},
        {"firma_adres", QStringLiteral("Adres"), false},
        {"data", QStringLiteral("Data"), false},
        {"symbol", QStringLiteral("Symbol"), false},
        {"telefon", QStringLiteral("Telefon"), false},
        {"fax", QStringLiteral("Fax"), false},
        {"kontakt", QStringLiteral("Kontakt"), false},
        {"nr", rec ? QStringLiteral("Nr należności") : QStringLiteral("Nr zobowiązania"), false},
    };
    for (const Col& c : cols) {
        // The payables report shows no telephone, fax or contact.
        if (!rec && (qstrcmp(c.field, "telefon") == 0 || qstrcmp(c.field, "fax") == 0 || qstrcmp(c.field, "kontakt") == 0))
            continue;
        Grid->AddColumn(QString::fromLatin1(c.field), c.caption, c.visible);
    }
    // The customer is the band of its group, not a column.
    Grid->SetColumnChoosable(QStringLiteral("nazwazwyczajowa"), false);
    Grid->SetNumericColumn(QStringLiteral("kwota"));
    Grid->SetFooter(QStringLiteral("dokument"), TDocumentGrid::FooterCount, QStringLiteral("razem ,#0"));
    // Rows are grouped by the customer's key and not by the name shown on the band, so two
    // customers with the same name do not fall into one group.
    Grid->SetGroupField(QStringLiteral("x_firma"));
    gridRaport->layout()->addWidget(Grid->Footer());
    m_bands = new TCustomerBands(view, gridRaport->Model, QStringLiteral("x_firma"), QStringLiteral("nazwazwyczajowa"),
                                 QStringLiteral("kwota"), QStringLiteral(",#0.00"), this);
    // The delegate callbacks use m_bands when a cell is laid out, so they are set only after the
    // bands exist.
    Grid->Delegate()->CellMargins = [this](const QModelIndex& Index) { return m_bands->Margins(Index); };
    // Negative amounts are painted red, but a selected cell keeps its usual colours so that it
    // stays readable on the highlight.
    Grid->Delegate()->CellLook = [this](QStyleOptionViewItem* Option, const QModelIndex& Index) {
        if (gridRaport->Model->fieldName(Index.column()) == QLatin1String("kwota") && AmountRed(Index.row()) &&
            !(Option->state & QStyle::State_Selected))
            Option->palette.setColor(QPalette::Text, Qt::red);
    };
    // Band rows are tied to row positions, which mean nothing after a model reset, so the bands
    // are worked out again.
    connect(gridRaport->Model, &QAbstractItemModel::modelReset, this, [this] { m_bands->Rebuild(); });
    connect(gridRaport, &TReportGrid::Opened, this, [this] { opened(); });
    connect(gridRaport, &TReportGrid::Closed, this, [this] { LabelSuma->setText(QStringLiteral("razem: ")); });
    // Qt delivers a view's mouse events to its viewport, so the filter has to sit there and not on
    // the view.
    view->viewport()->installEventFilter(this);

    actEdytuj = new QAction(QStringLiteral("Otwórz dokument"), this);
    actEdytuj->setObjectName(QStringLiteral("actEdytuj"));
    connect(actEdytuj, &QAction::triggered, this, &TOnDayReportForm::OpenRow);
    // Activating a row does the same as the action. This path does not pass through the action's
    // enabled state, which is why OpenRow checks its own conditions.
    connect(gridRaport, &TReportGrid::RowActivated, this, [this](int) { OpenRow(); });
    actUwagi = new QAction(rec ? QStringLiteral("Pokaż uwagi do należności") : QStringLiteral("Pokaz uwagi do zobowiazania"),
                           this);
    actUwagi->setObjectName(QStringLiteral("actUwagi"));
    connect(actUwagi, &QAction::triggered, this, &TOnDayReportForm::ShowRemarks);
    // On the payables side the action, the panel and the date edit stay null, and later code tests
    // actPotwierdzenieSalda before using it.
    if (rec) {
        actPotwierdzenieSalda = new QAction(QStringLiteral("Potwierdzenie salda"), this);
        actPotwierdzenieSalda->setObjectName(QStringLiteral("actPotwierdzenieSalda"));
        connect(actPotwierdzenieSalda, &QAction::triggered, this, &TOnDayReportForm::PrintBalance);
        // Day was already set by the base constructor, so the panel can start from it.
        m_saldo = CreateSaldoPanel(this, Day);
        PrintPanel = m_saldo.Panel;
        edtSaldoData = m_saldo.Date;
    }
    // The printout carries the day and the bounds in its caption.
    disconnect(actDrukuj, &QAction::triggered, this, nullptr);
    connect(actDrukuj, &QAction::triggered, this, &TOnDayReportForm::PrintList);

    QList<QAction*> rowActions{actEdytuj, actUwagi};
    if (actPotwierdzenieSalda)
        rowActions.append(actPotwierdzenieSalda);
    // On an empty bar this is null, and Qt then appends the actions instead of inserting them
    // before the first one.
    QAction* first = BarManager->actions().value(0);
    BarManager->insertActions(first, rowActions);
    BarManager->insertSeparator(first);
    // With this policy Qt builds the context menu from the view's own actions, in the order they
    // are added below.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addActions(rowActions);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    view->addActions({separator, actDrukuj, actExport, actKopiuj, actResetuj});
    // Called last because it needs the actions created above, and it puts them in the state for a
    // grid that has not been opened yet.
    UpdateActions();
}

TOnDayReportForm::~TOnDayReportForm() = default;

// Gathers the fields for both the query and the printed caption, so the two are built from the
// same values. ListItems is left out because it chooses the SQL text and is not a parameter of it.
TOnDayParams TOnDayReportForm::Params() const
{
    TOnDayParams p;
    p.Day = Day;
    p.Kind = Kind;
    p.MinDelay = MinDelay;
    p.MaxDelay = MaxDelay;
    p.SupplierDate = SupplierDate;
    return p;
}

bool TOnDayReportForm::ShowParams(QWidget* Owner)
{
    // The dialog works on a local copy, so cancelling leaves the day, kind, delays and options of
    // the report unchanged.
    TReportParams p = DayParams();
    p.Values.insert(TRaportNaleznosciParamForm::KindValue(), Kind);
    p.Values.insert(TRaportNaleznosciParamForm::MinDelayValue(), MinDelay);
    p.Values.insert(TRaportNaleznosciParamForm::MaxDelayValue(), MaxDelay);
    p.Values.insert(TRaportNaleznosciParamForm::ItemsValue(), ListItems);
    p.Values.insert(TRaportNaleznosciParamForm::SupplierDateValue(), SupplierDate);
    const bool ok = m_side == TSide::Receivables ? ShowRaportNaleznosciParamForm(Owner, windowTitle(), p)
                                                 : ShowRaportNaleznosciParamFormZobowiazania(Owner, windowTitle(), p);
    if (!ok)
        return false;
    TakeDay(p);
    const int kind = p.Values.value(TRaportNaleznosciParamForm::KindValue(), Kind).toInt();
    // A kind of the other side is no kind of this report.
    if (SideOfKind(kind) == m_side)
        Kind = kind;
    // A missing delay becomes 0, which means no bound, and a missing items flag means the item
    // list. A missing kind, by contrast, falls back to the current one above.
    MinDelay = p.Values.value(TRaportNaleznosciParamForm::MinDelayValue(), 0).toInt();
    MaxDelay = p.Values.value(TRaportNaleznosciParamForm::MaxDelayValue(), 0).toInt();
    ListItems = p.Values.value(TRaportNaleznosciParamForm::ItemsValue(), true).toBool();
    SupplierDate = p.Values.value(TRaportNaleznosciParamForm::SupplierDateValue(), false).toBool();
    return true;
}

void TOnDayReportForm::RunQueries()
{
    // The grid is closed before its SQL changes, since items and summary are different statements
    // with different fields. Errors from the database are not caught here and go to the caller.
    gridRaport->Close();
    gridRaport->SetSql(ListItems ? ItemsSql(m_side) : SummarySql(m_side));
    // A sum has no title, due date, lateness, remarks, date, symbol or
    // number: those columns go, and come back for items.
    for (const char* f : kItemOnlyColumns) {
        const QString field = QString::fromLatin1(f);
        // Four of the seven columns are shown by default with items; the other three are only
        // offered. So with items "uwagi" is visible and "nr" is hidden but choosable, while in a
        // summary neither is visible or choosable. A choice the user made for these columns is
        // reset at each run.
        const bool design = field == QLatin1String("dokument") || field == QLatin1String("terminplatnosci") ||
                            field == QLatin1String("spoznienie") || field == QLatin1String("uwagi");
        Grid->SetColumnVisible(field, ListItems && design);
        Grid->SetColumnChoosable(field, ListItems);
    }
    const QVariantMap params = OnDayParams(Params());
    for (auto it = params.begin(); it != params.end(); ++it)
        gridRaport->SetParam(it.key(), it.value());
    gridRaport->Open();
}

// Runs on the grid's Opened signal, so a reload after editing refreshes the bands and totals just
// as a new run does.
void TOnDayReportForm::opened()
{
    // The report's layout of the columns after every run.
    Grid->ApplyColumns();
    m_bands->Rebuild();
    const int currency = gridRaport->Model->fieldIndex(QStringLiteral("waluta"));
    const int amount = gridRaport->Model->fieldIndex(QStringLiteral("kwota"));
    QString text;
    // The totals are kept apart by currency, because adding amounts in different currencies would
    // give a meaningless number.
    SumGridByCurrency(gridRaport->View, currency, amount, text);
    LabelSuma->setText(text);
}

TReportAudit TOnDayReportForm::AuditPattern() const
{
    return m_side == TSide::Receivables ? TReportAudit::Day : TReportAudit::DayAfterComma;
}

void TOnDayReportForm::UpdateActions()
{
    TBaseRaportForm::UpdateActions();
    // The actions are still null while the constructor is building the grid, so a call that
    // arrives that early must stop here.
    if (!actEdytuj)
        return;
    // A summary row adds up several items and has no single document or remark to open, so these
    // two actions need the item list as well as rows.
    const bool rows = !gridRaport->IsEmpty();
    actEdytuj->setEnabled(ListItems && rows);
    actUwagi->setEnabled(ListItems && rows);
    // Stays enabled on an empty grid, because PrintBalance can run without a current row.
    if (actPotwierdzenieSalda)
        actPotwierdzenieSalda->setEnabled(true);
}

// Looks at the text and not at a parsed number: "-12.50" is red, "12.50" is not, and an empty
// value is not red either.
bool TOnDayReportForm::AmountRed(int Row) const
{
    return gridRaport->Value(Row, QStringLiteral("kwota")).toString().trimmed().startsWith(QLatin1Char('-'));
}

// The id alone is not enough, because receivables and payables come from separate tables and may
// share a number: id 7 with nalzobtyp 0 and id 7 with nalzobtyp 1 are different items. The first
// match wins.
int TOnDayReportForm::FindRow(int Id, int NalZobTyp) const
{
    for (int r = 0; r < gridRaport->RowCount(); ++r)
        if (gridRaport->Value(r, QStringLiteral("id")).toInt() == Id &&
            gridRaport->Value(r, QStringLiteral("nalzobtyp")).toInt() == NalZobTyp)
            return r;
    return -1;
}

void TOnDayReportForm::reloadKeepingRow()
{
    // The key has to be read before Close, while the current row still exists.
    const int id = gridRaport->CurrentValue(QStringLiteral("id")).toInt();
    const int side = gridRaport->CurrentValue(QStringLiteral("nalzobtyp")).toInt();
    try {
        gridRaport->Close();
        gridRaport->Open();
    } catch (const kel::db::DbError& e) {
        // After a failed reload there is no row to return to, so the error is shown and the search
        // is skipped.
        ShowError(e.message(), this);
        return;
    }
    const int row = FindRow(id, side);
    // An item that dropped out of the result, for instance after being settled, gives -1 and no
    // row is selected here. The "dokument" column is used because it belongs to the item list, the
    // only mode from which this method is reached.
    if (row >= 0)
        gridRaport->View->setCurrentIndex(
            gridRaport->Model->index(row, gridRaport->Model->fieldIndex(QStringLiteral("dokument"))));
}

void TOnDayReportForm::OpenRow()
{
    // Guards against a summary, an empty grid and no current row, since the reads below all depend
    // on the current row.
    if (!ListItems || gridRaport->IsEmpty() || gridRaport->CurrentRow() < 0)
        return;
    const int kind = gridRaport->CurrentValue(QStringLiteral("typdokumentu")).toInt();
    const int document = gridRaport->CurrentValue(QStringLiteral("x_dokument")).toInt();
    const int id = gridRaport->CurrentValue(QStringLiteral("id")).toInt();
    // An amount that cannot be parsed counts as zero instead of stopping the action.
    const kel::Decimal open =
        kel::Decimal::parse(gridRaport->CurrentValue(QStringLiteral("kwota")).toString()).value_or(kel::Decimal());
    kel::openitems::TOpenTarget target;
    try {
        // An item entered by hand opens the editor of its table (what is
        // owed to the company a receivable, on either report); every other
        // kind its document as the receivables list opens it, an interest
        // note by the receivable it made, which is the row's item.
        target = kel::openitems::OriginalDocumentTarget(QueryConnection(), kind == 0 ? m_side : TSide::Receivables,
                                                       kind, document, id, open);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    // The grid is queried again only when the call returns true, so otherwise the user's place in
    // the list is untouched.
    if (OpenTargetWindow(this, target))
        reloadKeepingRow();
}

void TOnDayReportForm::ShowRemarks()
{
    // The same conditions as in OpenRow: remarks belong to one item, so a summary row has none to
    // show.
    if (!ListItems || gridRaport->IsEmpty() || gridRaport->CurrentRow() < 0)
        return;
    const int id = gridRaport->CurrentValue(QStringLiteral("id")).toInt();
    // The remarks of the row's own table: a payable row of the
    // receivables report is a payable, a receivable row of the payables
    // report a receivable.
    const bool ownTable = gridRaport->CurrentValue(QStringLiteral("nalzobtyp")).toInt() == 0;
    // On the receivables report a row with nalzobtyp 1 gives true == false, so a payable. On the
    // payables report the same value gives false == false, so a receivable.
    const bool receivable = (m_side == TSide::Receivables) == ownTable;
    const bool ok = receivable ? ShowEditUwagiNaleznoscForm(this, id, false) : ShowEditUwagiZobowiazanieForm(this, id);
    if (ok)
        reloadKeepingRow();
}

void TOnDayReportForm::PrintBalance()
{
    if (!actPotwierdzenieSalda)
        return;
    // An empty grid passes customer 0, otherwise the customer of the current row is passed, which
    // a summary row has too.
    const int customer = gridRaport->IsEmpty() ? 0 : gridRaport->CurrentValue(QStringLiteral("x_firma")).toInt();
    PrintBalanceConfirmation(this, m_saldo, Day, customer);
}

QString TOnDayReportForm::PrintCaption() const
{
    // The full name is needed because this method hides the free function of the same name.
    return kel::receivablesreport::PrintCaption(Params());
}

QString TOnDayReportForm::PrintTitle() const
{
    // The kind comes on a line of its own above the caption with the day and bounds.
    return KindName(Kind) + QStringLiteral("\r\n") + PrintCaption();
}

QString TOnDayReportForm::ExportTitle() const
{
    // The payables title is spelled out to leave off the "ZESTAWIENIA" ending that its window
    // title carries.
    return m_side == TSide::Receivables ? windowTitle() : QStringLiteral("Zobowiązania wobec kontrahentów na dzień");
}

QStringList TOnDayReportForm::footerTexts() const
{
    // One text per model column, hidden ones included, so that a text's position in the list
    // equals its column number.
    QStringList texts;
    for (int c = 0; c < gridRaport->Model->columnCount(); ++c)
        texts << Grid->FooterText(gridRaport->Model->fieldName(c));
    return texts;
}

void TOnDayReportForm::PrintList()
{
    if (gridRaport->IsEmpty())
        return;
    PrintGrid(gridRaport->View, PrintTitle(), 1, footerTexts());
}

bool TOnDayReportForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == gridRaport->View->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a customer's band opens or closes the group
        // and opens nothing.
        const int row = m_bands->HeaderRowAt(static_cast<QMouseEvent*>(Event)->position().toPoint());
        // Returning true ends the event here, so the view does not treat the click as activating a
        // row. A negative row means the click was not on a band and goes on as usual.
        if (row >= 0) {
            m_bands->Toggle(row);
            return true;
        }
    }
    return TBaseRaportForm::eventFilter(Watched, Event);
}

TRaportNaleznosciForm::TRaportNaleznosciForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TOnDayReportForm(Owner, AppWindow, Connection, TSide::Receivables)
{
}

TRaportZobowiazaniaForm::TRaportZobowiazaniaForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TOnDayReportForm(Owner, AppWindow, Connection, TSide::Payables)
{
}

// ---- ageing

TRaportNaleznosciWForm::TRaportNaleznosciWForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TDayReportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportNaleznosciWForm"));
    setWindowTitle(QStringLiteral("Wiekowanie należności kontrahentów w PLN na dzień"));
    // The customer's four columns and the seven amounts side by side.
    resize(1260, 600);
    actDrukuj->setText(QStringLiteral("Drukuj listę"));
    actExport->setText(QStringLiteral("Eksportuj listę"));
    actKopiuj->setText(QStringLiteral("Kopiuj do schowka"));
    actResetuj->setText(QStringLiteral("Przywróć domyślny układ"));
    gridRaport = AddGrid(ClientArea(), QStringLiteral("gridRaport"));
    ClientArea()->layout()->addWidget(gridRaport);
    // The ageing SQL does not depend on the dialog, so it is set once and each run changes only
    // the parameters.
    gridRaport->SetSql(AgeingSql());
    auto band = [](const char* Field, const char* Caption, int Width = 120) {
        // Captions hold Polish letters and are read as UTF-8, while the field names are plain
        // ASCII.
        TReportColumn c{QString::fromLatin1(Field), QString::fromUtf8(Caption), 2, true};
        // The long captions wrap above a column as wide as its amounts.
        c.Width = Width;
        return c;
    };
    TReportColumn name{QStringLiteral("nazwazwyczajowa"), QStringLiteral("Nazwa firmy")};
    name.CountFormat = QStringLiteral("razem ,#0");
    gridRaport->SetColumns({name,
                            {QStringLiteral("nip"), QStringLiteral("NIP")},
                            {QStringLiteral("firma_adres"), QStringLiteral("Ulica adresu")},
                            {QStringLiteral("miasto"), QStringLiteral("Miasto")},
                            band("spoznienie0", "Saldo bieżące ( kwota faktur nie przeterminowanych )", 140),
                            band("spoznienie1_30", "Saldo przeterminowane 1-30 dni"),
                            band("spoznienie31_60", "Saldo przeterminowane 31-60 dni"),
                            band("spoznienie61_90", "Saldo przeterminowane 61-90 dni"),
                            band("spoznienie91_120", "Saldo przeterminowane 91-120 dni"),
                            band("spoznienie121", "Saldo przeterminowane 121+ dni"),
                            band("suma", "Suma sald")});
    // The balance captions are much longer than their columns are wide, so the header needs room
    // for several wrapped lines.
    gridRaport->SetHeaderLines(4);
    // The base handler is removed first, so that one click exports once and through ExportList,
    // which hides the sum column beforehand.
    disconnect(actExport, &QAction::triggered, this, nullptr);
    connect(actExport, &QAction::triggered, this, &TRaportNaleznosciWForm::ExportList);
    UpdateActions();
}

bool TRaportNaleznosciWForm::ShowParams(QWidget* Owner)
{
    // Only the day is exchanged with this dialog, and a cancel leaves it as it was.
    TReportParams p = DayParams();
    if (!ShowRaportNaleznosciWParamForm(Owner, windowTitle(), p))
        return false;
    TakeDay(p);
    return true;
}

void TRaportNaleznosciWForm::RunQueries()
{
    gridRaport->Close();
    // The title is built from its fixed text at each run, so a new day replaces the earlier one
    // instead of being added after it.
    setWindowTitle(QStringLiteral("Wiekowanie należności kontrahentów w PLN na dzień ") + ShortDateText(Day));
    const QVariantMap params = AgeingParams(Day, QString());
    for (auto it = params.begin(); it != params.end(); ++it)
        gridRaport->SetParam(it.key(), it.value());
    gridRaport->Open();
}

QString TRaportNaleznosciWForm::PrintTitle() const
{
    return AgeingPrintCaption(Day, QString());
}

void TRaportNaleznosciWForm::ExportList()
{
    if (gridRaport->IsEmpty())
        return;
    const int sum = gridRaport->Model->fieldIndex(QStringLiteral("suma"));
    // Must come before the export, which is handed the view in its current state. The index test
    // covers a result without this field.
    if (sum >= 0)
        gridRaport->View->setColumnHidden(sum, true);
    ExportGridToXls(gridRaport->View, this, ExportTitle(), QString());
}

void RegisterReceivablesReportWindows()
{
    // The parameter dialogs are registered together with the windows that ask for them. The
    // strings are the names the launcher rows go by, so they must not change when a class is
    // renamed.
    RegisterReceivablesReportParamDialogs();
    RegisterReportForm<TRaportNaleznosciForm>("ShowRaportNaleznosciForm");
    RegisterReportForm<TRaportZobowiazaniaForm>("ShowRaportZobowiazaniaForm");
    RegisterReportForm<TRaportNaleznosciWForm>("ShowRaportNaleznosciWForm");
}

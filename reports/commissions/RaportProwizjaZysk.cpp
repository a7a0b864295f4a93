/*
 * Reports the margin of sales lines against purchase costs, using currency rates the user can edit
 * in the window. The constructor builds the controls, creates the session's rate table, fills the
 * lists and then fetches bank rates. Edited rates are written to that table, because the report
 * works from the table and not from the grid; rates and report must therefore share one
 * connection. A run first checks that no needed rate is missing and only then opens the result,
 * and an edited rate, duty, markup or period closes a result already shown.
 */
#include "reports/commissions/RaportProwizjaZysk.h"

#include "core/KelException.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "exchange/nbp/KursyNBP.h"
#include "masterdata/users/SelectTowarPrzypiszLogic.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/base/ReportPeriod.h"
#include "reports/commissions/CommissionQueries.h"
#include "reports/commissions/GridBands.h"
#include "ui/LayoutBuilder.h"
#include "ui/MirtDialog.h"
#include "ui/OkresPanel.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace kel::commissions;

// All missing currencies go into one message: EUR and USD give "Brak kursu waluty: EUR, USD."
QString TRaportProwizjaZyskForm::MissingRateMessage(const QStringList& Currencies)
{
    return QStringLiteral("Brak kursu waluty: %1.\r\nProszę wpisać kurs w tabeli kursów walut i wykonać raport ponownie.")
        .arg(Currencies.join(QStringLiteral(", ")));
}

TRaportProwizjaZyskForm::TRaportProwizjaZyskForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportProwizjaZyskForm"));
    setWindowTitle(Title());
    PeriodKind = orMonth;
    WholePeriod = false;
    actExport->setText(QStringLiteral("Export do pliku"));
    // The tool bar's button and the one beside the parameters both run.
    btnWykonaj->setDefaultAction(actWykonaj);
    // The controls must exist before the lookups and rates fill them, and the rate table before
    // the rates are read. A database error skips the remaining steps and is shown, but the window
    // is still created.
    build();
    try {
        CreateRateTable(QueryConnection());
        openLookups();
        FillRatesFromNbp();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    UpdateActions();
}

void TRaportProwizjaZyskForm::build()
{
    auto* top = new QWidget(ClientArea());
    top->setObjectName(QStringLiteral("pnlParametry"));
    OkresPanel = new TOkresPanel(top);
    OkresPanel->setObjectName(QStringLiteral("OkresPanel"));
    OkresPanel->SetCaption(QStringLiteral("Rok/miesiąc:"));
    OkresPanel->SetOkresRodzaj(orMonth);
    OkresPanel->SetCRokChecked(true);
    OkresPanel->SetButtonVisible(false);

    using namespace kel::layout;
    auto* params = new QWidget(top);
    // The starting values are set before the change signals are connected at the end of this
    // method, so they do not count as edits. Both percentages are whole numbers from 0 to 100.
    Form{
        "Stała wartość cła dla towaru:", KEL_FIELD(edtClo).with([](QSpinBox* s) {
            s->setRange(0, 100);
            s->setValue(12);
            s->setSuffix(QStringLiteral(" %"));
            s->setMaximumWidth(90);
        }),
        br,
        "Narzut do ceny zakupu netto:", KEL_FIELD(edtNarzut).with([](QSpinBox* s) {
            s->setRange(0, 100);
            s->setValue(20);
            s->setSuffix(QStringLiteral(" %"));
            s->setMaximumWidth(90);
        }),
        br,
        "Grupa towarów:", KEL_FIELD(cmbGrupa).with([](QComboBox* c) { c->setMinimumWidth(220); }),
        br,
        "Użytkownik:", KEL_FIELD(cmbUzytkownik).with([](QComboBox* c) { c->setMinimumWidth(220); }),
        br,
        Span(2, KEL_FIELD(btnWykonajRaport).text("Wykonaj raport")),
    }.margins(0).attachTo(params);

    gridWaluty = new QTableWidget(0, 2, top);
    gridWaluty->setObjectName(QStringLiteral("gridWaluty"));
    gridWaluty->setHorizontalHeaderLabels({QStringLiteral("Waluta"), QStringLiteral("Kurs")});
    gridWaluty->verticalHeader()->setVisible(false);
    gridWaluty->horizontalHeader()->setStretchLastSection(true);
    gridWaluty->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridWaluty->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    gridWaluty->setMinimumWidth(230);
    gridWaluty->setMaximumHeight(150);

    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    left->addWidget(OkresPanel);
    left->addWidget(params);
    left->addStretch(1);
    row->addLayout(left);
    row->addSpacing(12);
    row->addWidget(gridWaluty);
    row->addStretch(1);
    // The parameters take the room they need; the grid the rest.
    top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    ClientArea()->layout()->addWidget(top);

    gridRaport = AddGrid(ClientArea(), QStringLiteral("gridRaport"));
    gridRaport->SetSql(MarginSql());
    const QVector<TReportColumn> sales = {{QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                                          {QStringLiteral("DATA"), QStringLiteral("Data")},
                                          {QStringLiteral("KONTRAHENT"), QStringLiteral("Kontrahent")},
                                          {QStringLiteral("FS_NR"), QStringLiteral("FS/PAR")},
                                          {QStringLiteral("LP"), QStringLiteral("Lp")},
                                          {QStringLiteral("WZ_NR"), QStringLiteral("WZ")},
                                          {QStringLiteral("WZ_LP"), QStringLiteral("Lp WZ")},
                                          {QStringLiteral("UWAGI"), QStringLiteral("Uwagi")},
                                          {QStringLiteral("CENA"), QStringLiteral("Cena netto"), 2},
                                          {QStringLiteral("WALUTA"), QStringLiteral("Waluta")},
                                          {QStringLiteral("CENAZL"), QStringLiteral("Cena netto zł"), 2},
                                          {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3},
                                          {QStringLiteral("KOR_ILOSC"), QStringLiteral("Korekta ilości"), 3},
                                          {QStringLiteral("KOR_CENA"), QStringLiteral("Korekta ceny"), 2},
                                          {QStringLiteral("KOR_CENAZL"), QStringLiteral("Korekta ceny zł"), 2},
                                          {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), 2, true},
                                          {QStringLiteral("WARTOSCNETTOZL"), QStringLiteral("Wartość netto zł"), 2, true}};
    const QVector<TReportColumn> purchase = {
        {QStringLiteral("CENAZAKUPU_WAL"), QStringLiteral("Cena zakupu w walucie"), 2},
        {QStringLiteral("OPIS_WAL"), QStringLiteral("Źródła w walucie")},
        {QStringLiteral("CENAZAKUPU"), QStringLiteral("Cena zakupu zł"), 2},
        {QStringLiteral("OPIS_ZL"), QStringLiteral("Źródła")},
        {QStringLiteral("WARTOSCZAKUPU_WAL"), QStringLiteral("Wartość zakupu w walucie"), 2},
        {QStringLiteral("WARTOSCZAKUPU"), QStringLiteral("Wartość zakupu zł"), 2, true},
        {QStringLiteral("WARTOSC_PROWIZJA"), QStringLiteral("Wartość prowizyjna"), 2, true}};
    const QVector<TReportColumn> margin = {{QStringLiteral("MARZA"), QStringLiteral("Marża"), 2, true},
                                           {QStringLiteral("MARZA_PROWIZJA"), QStringLiteral("Marża prowizyjna"), 2, true},
                                           {QStringLiteral("CENA_PROWIZJA"), QStringLiteral("Cena netto prowizyjna"), 2}};
    // Bands and grid columns come from the same three lists, so a column added to a list appears
    // in the grid and under that list's caption without further change.
    const auto fields = [](const QVector<TReportColumn>& Columns) {
        QStringList names;
        for (const TReportColumn& c : Columns)
            names << c.Field.toLower();
        return names;
    };
    gridRaport->SetColumns(sales + purchase + margin);
    // Created after the grid, whose view it needs, but added to the layout first so that it sits
    // above the grid.
    Bands = new TGridBands(gridRaport->View,
                           {{QStringLiteral("Sprzedaż"), fields(sales)},
                            {QStringLiteral("Zakup"), fields(purchase)},
                            {QStringLiteral("Marża"), fields(margin)}},
                           [this](const QString& Field) { return gridRaport->Model->fieldIndex(Field); }, ClientArea());
    ClientArea()->layout()->addWidget(Bands);
    ClientArea()->layout()->addWidget(gridRaport);
    // The bands look their fields up in the model, whose fields can change on opening, so the
    // spans are worked out again then.
    connect(gridRaport, &TReportGrid::Opened, Bands, [this] { Bands->update(); });

    connect(btnWykonajRaport, &QPushButton::clicked, actWykonaj, &QAction::trigger);
    // Any change of the parameters makes the result stale.
    connect(edtClo, &QSpinBox::valueChanged, this, [this] { closeResult(); });
    connect(edtNarzut, &QSpinBox::valueChanged, this, [this] { closeResult(); });
    connect(OkresPanel, &TOkresPanel::OnChange, this, [this] { closeResult(); });
    // The flag tells the user's edits from the table's own refills. Without it, the showRates call
    // in rateEdited would raise itemChanged and start rateEdited again.
    connect(gridWaluty, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* Item) {
        if (!m_showingRates && Item && Item->column() == 1)
            rateEdited(Item->row());
    });
    resize(1100, 650);
}

void TRaportProwizjaZyskForm::openLookups()
{
    {
        // Filling would otherwise send index changes. The first row carries 0, which the report
        // takes as all groups, so an untouched choice filters nothing.
        QSignalBlocker block(cmbGrupa);
        cmbGrupa->clear();
        cmbGrupa->addItem(QStringLiteral("<Wszystkie grupy>"), 0);
        kel::db::Query q(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM GRUPATOWAROW ORDER BY NAZWA, ID"));
        q.open();
        for (bool more = q.first(); more; more = q.next())
            cmbGrupa->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
        cmbGrupa->setCurrentIndex(0);
    }
    QSignalBlocker block(cmbUzytkownik);
    cmbUzytkownik->clear();
    // The single row holds the login itself, so the combo shows the same user that EffectiveUserId
    // enforces at the run.
    if (IsExternalSalesUser(CurrentUserId, QueryConnection())) {
        // An external salesperson sees his own lines only.
        cmbUzytkownik->addItem(TTowarPrzypiszLogic(QueryConnection(), CurrentUserId, 0).SalesmanName(), CurrentUserId);
        cmbUzytkownik->setEnabled(false);
    } else {
        cmbUzytkownik->addItem(QStringLiteral("WSZYSCY"), 0);
        kel::db::Query q(QueryConnection(), HandledSalespeopleSql());
        q.open();
        for (bool more = q.first(); more; more = q.next())
            cmbUzytkownik->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
    }
    cmbUzytkownik->setCurrentIndex(0);
}

int TRaportProwizjaZyskForm::EffectiveUserId() const
{
    // The right is checked again at each run, so the limit does not depend on the state of the
    // combo. For others, a combo left empty by a failed lookup counts as 0, all salespeople.
    if (IsExternalSalesUser(CurrentUserId, QueryConnection()))
        return CurrentUserId;
    return cmbUzytkownik->currentIndex() >= 0 ? cmbUzytkownik->currentData().toInt() : 0;
}

int TRaportProwizjaZyskForm::GoodsGroupId() const
{
    return cmbGrupa->currentIndex() >= 0 ? cmbGrupa->currentData().toInt() : 0;
}

void TRaportProwizjaZyskForm::loadRates()
{
    // m_rates mirrors the session's table in the order ReadRates gives. An entry's index is also
    // its row in the grid, which rateEdited and SetRate rely on.
    m_rates.clear();
    for (const TCurrencyRate& r : ReadRates(QueryConnection()))
        m_rates.append({r.Id, r.Name, r.Rate});
    showRates();
}

void TRaportProwizjaZyskForm::showRates()
{
    m_showingRates = true;
    gridWaluty->setRowCount(int(m_rates.size()));
    for (int i = 0; i < m_rates.size(); ++i) {
        const TRateRow& r = m_rates[i];
        // The new items replace and delete the old ones, so no pointer to an item may be kept
        // across this call; the row number stays good.
        auto* name = new QTableWidgetItem(r.Name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        name->setData(Qt::UserRole, r.Id);
        auto* rate = new QTableWidgetItem(FormatDecimalGrouped(r.Rate, 4));
        rate->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const bool missing = r.Rate.sign() <= 0;
        for (QTableWidgetItem* item : {name, rate}) {
            item->setForeground(missing ? QColor(Qt::red) : QColor());
            item->setToolTip(missing ? MissingRateHint() : QString());
        }
        gridWaluty->setItem(i, 0, name);
        gridWaluty->setItem(i, 1, rate);
    }
    gridWaluty->resizeColumnToContents(0);
    m_showingRates = false;
}

void TRaportProwizjaZyskForm::FillRatesFromNbp()
{
    // Starts from what the session's table holds, so a currency for which the search finds nothing
    // keeps a rate typed earlier; a found rate replaces it.
    loadRates();
    TWaitCursor wait;
    const QDateTime today(NbpToday(), QTime(12, 0));
    // Each currency on its own: one the bank does not quote keeps 0 and is
    // marked, the others are filled all the same.
    for (TRateRow& r : m_rates) {
        kel::Decimal rate;
        QDateTime used;
        if (FindNbpRateBackwards(14, r.Name, false, today, rate, used)) {
            // Four decimals is also what the grid shows, so the screen and the rate table agree:
            // 4.28768 is passed on as 4.2877.
            r.Rate = rate.round(4);
            WriteRate(QueryConnection(), r.Id, r.Rate);
        }
    }
    showRates();
}

// Sets the cell's text and lets the itemChanged handler check and store it within the same call,
// then compares the stored rate with the text. For "abc" rateEdited refuses the text and the
// comparison falls back to -1, which no accepted rate equals, so the result is false. An unknown
// currency also gives false.
bool TRaportProwizjaZyskForm::SetRate(int CurrencyId, const QString& Text)
{
    for (int i = 0; i < m_rates.size(); ++i)
        if (m_rates[i].Id == CurrencyId) {
            gridWaluty->item(i, 1)->setText(Text);
            return m_rates[i].Rate == kel::Decimal::parseUserText(Text).value_or(kel::Decimal(-1)).round(4);
        }
    return false;
}

void TRaportProwizjaZyskForm::rateEdited(int Row)
{
    if (Row < 0 || Row >= m_rates.size())
        return;
    TRateRow& r = m_rates[Row];
    const std::optional<kel::Decimal> typed = kel::Decimal::parseUserText(gridWaluty->item(Row, 1)->text());
    // Zero is allowed and marks the rate as missing. The upper limit is tested after rounding:
    // 999999999999.99996 becomes 1000000000000 and is refused. A refusal restores the old text and
    // keeps an open result, since no rate changed.
    if (!typed || typed->sign() < 0 || typed->round(4).abs() >= kel::Decimal(1000000000000LL)) {
        ShowError(QStringLiteral("Nieprawidłowy kurs waluty %1.").arg(r.Name), this);
        showRates();
        return;
    }
    try {
        // The table is written first and the copy in memory only after that succeeded, so after an
        // error the copy still holds the old rate and showRates brings it back to the cell.
        WriteRate(QueryConnection(), r.Id, typed->round(4));
        r.Rate = typed->round(4);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    showRates();
    closeResult();
}

void TRaportProwizjaZyskForm::closeResult()
{
    // Can be called from a change signal at any time, also before the first run.
    if (gridRaport && gridRaport->IsOpen())
        gridRaport->Close();
}

void TRaportProwizjaZyskForm::RunQueries()
{
    // Closed before anything can fail, so a stopped run leaves no rows of an earlier one on
    // screen.
    gridRaport->Close();
    // The panel's typed dates count; a refused range was told already.
    if (!OkresPanel->Apply())
        throw kel::KelException(QString());
    DateFrom = OkresPanel->PeriodStart();
    DateTo = OkresPanel->PeriodEnd();
    PeriodKind = OkresPanel->GetOkresRodzaj();
    WholePeriod = false;
    const TReportPeriod period = HalfOpenPeriod(DateFrom, DateTo);
    // Duty and markup raise a source's price in steps: 10.00 at a rate of 4.3 gives 43.00, with 12
    // per cent duty 48.16, with 20 per cent markup 57.79.
    const QVariantMap params = MarginParams(period, EffectiveUserId(), GoodsGroupId(), edtClo->value(), edtNarzut->value());
    // One read-only transaction spans the check and the report. An exception on the way skips the
    // commit at the end and leaves the guard to end the transaction.
    kel::db::TransactionGuard guard(QueryConnection(), kel::db::TransactionGuard::Mode::ReadOnly);
    QStringList missing;
    {
        kel::db::Query q(QueryConnection(), MissingRateCurrenciesSql());
        // The check prices nothing: the duty and the markup are not its.
        const QStringList names = q.paramNames();
        for (auto it = params.begin(); it != params.end(); ++it)
            if (names.contains(it.key(), Qt::CaseInsensitive))
                q.setParam(it.key(), it.value());
        q.open();
        for (bool more = q.first(); more; more = q.next())
            missing << q.field(0).asString();
    }
    // The missing names have all been collected by now, so the user can enter the rates together
    // before the next run. The grid is not opened in this case, because a price multiplied by a
    // rate of 0 would make the purchase look free.
    if (!missing.isEmpty())
        throw kel::KelException(MissingRateMessage(missing));
    for (auto it = params.begin(); it != params.end(); ++it)
        gridRaport->SetParam(it.key(), it.value());
    gridRaport->Open();
    guard.commit();
}

QString TRaportProwizjaZyskForm::ExportTitle() const
{
    return windowTitle();
}

/*
 * Shows a goods list from which lines are added to a purchase order, a sales order or an offer; a
 * shape object selects the SQL, the optional filters, the price source and the line editor. On
 * show, the filter combos and saved settings are loaded first, then the widgets are turned into
 * query parameters, and only then does the base form open the list. Filter changes take the same
 * path through ApplyOrderParams, which sets parameters but does not refresh, so callers refresh
 * afterwards. Accepting turns the chosen rows into goods ids and inserts them one by one into the
 * caller's lines query, with or without a line dialog. Shapes with analysis can swap the list to a
 * second SQL that proposes order quantities, and the generate checkbox alone holds that state.
 */
#include "documents/orders/OrderPickers.h"
#include "documents/orders/OrderQueries.h"

#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentUtils.h"
#include "documents/lines/LineBinding.h"
#include "documents/lines/LineEditors.h"
#include "documents/pickers/PickerQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "core/MirtTransactions.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/vornControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
using kel::orders::TOrderPickerShape;

// Creates the editor form that matches the shape and hands it the counterparty, as supplier for a
// purchase order and as customer for a sales order or an offer. The switch has no default and the
// pointer is used right after it, so a new enumerator needs its own case here. insertCurrent takes
// ownership of the result in a unique_ptr.
TBoundLineForm* kel::orders::NewOrderLineEditor(const TOrderPickerShape& Shape, QWidget* Owner,
                                               kel::db::Connection* Connection, int CounterpartyId)
{
    TBoundLineForm* editor = nullptr;
    switch (Shape.LineEditor) {
    case kel::orders::TOrderLineEditor::PurchaseOrder: {
        auto* e = new TEditTowarDoZMWPozycjaForm(Owner, Connection);
        e->SupplierId = CounterpartyId;
        editor = e;
        break;
    }
    case kel::orders::TOrderLineEditor::SalesOrder: {
        auto* e = new TEditTowarDoZMOPozycjaForm(Owner, Connection);
        e->CustomerId = CounterpartyId;
        editor = e;
        break;
    }
    case kel::orders::TOrderLineEditor::Offer: {
        auto* e = new TEditTowarDoOSPozycjaForm(Owner, Connection);
        e->CustomerId = CounterpartyId;
        editor = e;
        break;
    }
    }
    editor->setWindowTitle(Shape.LineDialogCaption);
    return editor;
}

// Absent keys give 0, false or an invalid date, except Polish, which defaults to true. An empty
// map therefore gives GoodsId 0, which the picker treats as adding a new line; a GoodsId above 0
// means an existing line is being changed.
TOrderPickerValues TOrderPickerValues::FromMap(const QVariantMap& V)
{
    TOrderPickerValues v;
    v.DocumentId = V.value(QStringLiteral("DocumentId")).toInt();
    v.FirmaId = V.value(QStringLiteral("FirmaId")).toInt();
    v.DocumentDate = V.value(QStringLiteral("DocumentDate")).toDateTime();
    v.Gross = V.value(QStringLiteral("Gross")).toBool();
    v.GoodsId = V.value(QStringLiteral("GoodsId")).toInt();
    v.Analysis = V.value(QStringLiteral("Analysis")).toBool();
    v.Polish = V.value(QStringLiteral("Polish"), true).toBool();
    return v;
}

namespace {

// Holds the two setting keys of one analysis period: the number, and the index of its unit in the
// combo built by periodUnitCombo.
struct TAnalysisSetting {
    const char* Period;
    const char* Unit;
};
const TAnalysisSetting kSalesPeriod{"ZMW_ANALIZA_SPRZEDAZ_OKRES", "ZMW_ANALIZA_SPRZEDAZ_TYP"};
const TAnalysisSetting kLeadPeriod{"ZMW_ANALIZA_REALIZACJA_OKRES", "ZMW_ANALIZA_REALIZACJA_TYP"};
const TAnalysisSetting kSupplyPeriod{"ZMW_ANALIZA_ZAPOTRZEBOWANIE_OKRES", "ZMW_ANALIZA_ZAPOTRZEBOWANIE_TYP"};
const QString kMinSetting = QStringLiteral("ZMW_ANALIZA_STAN_MIN");
const QString kMaxSetting = QStringLiteral("ZMW_ANALIZA_STAN_MAX");
const QString kRoundSetting = QStringLiteral("ZMW_ANALIZA_ZAOKRAGLENIE_WARTOSCI");

// The order of the items matters: the index (0 day, 1 week, 2 month) is what gets stored in the
// settings and passed to PeriodIntervalText. Reordering them would change the meaning of values
// already saved.
QComboBox* periodUnitCombo(QWidget* Parent, const char* Name)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    c->addItems({QStringLiteral("dzień"), QStringLiteral("tydzień"), QStringLiteral("miesiąc")});
    c->setCurrentIndex(1);
    return c;
}

// The spin box clamps to its range, so a stored 20000 is shown as 9999 and is written back as 9999
// on close.
QSpinBox* periodNumber(QWidget* Parent, const char* Name)
{
    auto* s = new QSpinBox(Parent);
    s->setObjectName(QLatin1String(Name));
    s->setRange(1, 9999);
    s->setValue(1);
    return s;
}

} // namespace

// Lines is kept as a pointer and written to on insertion, so it must still exist then; with a null
// pointer InsertSelection inserts nothing. VatQuery may also be null: its SQL and parameters are
// only copied here, and an empty m_vatSql later makes insertCurrent skip filling the VAT choices.
TOrderGoodsPickerForm::TOrderGoodsPickerForm(QWidget* Owner, kel::db::Connection* Connection, Query* Lines,
                                             Query* VatQuery, const TOrderPickerShape& Shape,
                                             const TOrderPickerValues& Values)
    : TWarehousePickerForm(Owner, Connection, Shape.ZeroSetting)
    , m_target(Lines)
    , m_shape(Shape)
    , m_values(Values)
{
    setWindowTitle(QStringLiteral("Wybierz towar"));
    btnOK->setText(m_shape.OkCaption);
    btnOK->setMinimumWidth(btnOK->fontMetrics().horizontalAdvance(m_shape.OkCaption) + 28);
    if (VatQuery) {
        m_vatSql = VatQuery->sql();
        m_vatParams = VatQuery->paramValues();
    }
    m_plainSql = kel::orders::OrderPickerPlainSql(m_shape);
    if (m_shape.Analysis)
        m_analysisSql = kel::orders::OrderPickerAnalysisSql();
    SetListSql(m_plainSql);
    // Has to come before buildChoiceRows, which connects the goods and services radios only if
    // they already exist.
    AddKindRadios();
    buildChoiceRows();
    if (m_shape.Analysis)
        buildAnalysisPanel();
    // A new goods of the purchase order is linked to its supplier.
    disconnect(actDodaj, &QAction::triggered, nullptr, nullptr);
    // The disconnect above removes the handlers connected to this signal so far, which leaves
    // newGoods as the only one.
    connect(actDodaj, &QAction::triggered, this, [this] { newGoods(); });
    // The same starting values that ApplyOrderParams uses for a form that is not visible.
    SetParam(QStringLiteral("ZEROWE"), true);
    SetParam(QStringLiteral("POKAZUKRYTYCH"), true);
    SetParam(QStringLiteral("B_USLUGA"), 0);
}

// The producer combo is built for each shape, while the warehouse and supplier combos exist only
// where the shape asks for them, so other methods test those two pointers for null. The combos are
// connected through activated, which fires on a user's choice and not on changes made in code, so
// fillChoices can clear and refill them without starting a refresh.
void TOrderGoodsPickerForm::buildChoiceRows()
{
    auto* producers = new QLabel(QStringLiteral("Producent:"), BarFiltr);
    producers->setContentsMargins(4, 0, 4, 0);
    BarFiltr->addWidget(producers);
    cmbProducent = new QComboBox(BarFiltr);
    cmbProducent->setObjectName(QStringLiteral("cmbProducent"));
    cmbProducent->setMinimumWidth(140);
    BarFiltr->addWidget(cmbProducent);
    connect(cmbProducent, &QComboBox::activated, this, [this] { choiceChanged(); });
    if (m_shape.WarehouseChoice || m_shape.SupplierChoice) {
        QToolBar* row = AddToolbarRow(QStringLiteral("Magazyn i dostawca"), QStringLiteral("BarMagazyn"));
        if (m_shape.WarehouseChoice) {
            auto* l = new QLabel(QStringLiteral("Magazyn:"), row);
            l->setContentsMargins(4, 0, 4, 0);
            row->addWidget(l);
            cmbMagazyn = new QComboBox(row);
            cmbMagazyn->setObjectName(QStringLiteral("cmbMagazyn"));
            cmbMagazyn->setMinimumWidth(160);
            row->addWidget(cmbMagazyn);
            connect(cmbMagazyn, &QComboBox::activated, this, [this] { choiceChanged(); });
        }
        if (m_shape.SupplierChoice) {
            auto* l = new QLabel(QStringLiteral("Dostawca:"), row);
            l->setContentsMargins(8, 0, 4, 0);
            row->addWidget(l);
            cmbDostawca = new QComboBox(row);
            cmbDostawca->setObjectName(QStringLiteral("cmbDostawca"));
            cmbDostawca->setMinimumWidth(200);
            row->addWidget(cmbDostawca);
            connect(cmbDostawca, &QComboBox::activated, this, [this] { choiceChanged(); });
        }
    }
    // These handlers only update the parameters; they do not refresh the list themselves.
    if (rbTowary) {
        connect(rbTowary, &QRadioButton::toggled, this, [this] { ApplyOrderParams(); });
        connect(rbUslugi, &QRadioButton::toggled, this, [this] { ApplyOrderParams(); });
    }
}

// Creates the widgets that readAnalysisSettings, writeAnalysisSettings and ApplyOrderParams use
// without null checks, so those methods test m_shape.Analysis first. The parameter row starts
// hidden and is shown by applyAnalysisView.
void TOrderGoodsPickerForm::buildAnalysisPanel()
{
    // First on the row, where it never drops behind the overflow mark.
    chkGeneruj = new QCheckBox(QStringLiteral("Generuj zamówienie"), BarFiltr);
    chkGeneruj->setObjectName(QStringLiteral("chkGeneruj"));
    // Inserting before the current first action puts the checkbox in front, and the separator then
    // goes before index 1. A bar holding a, b becomes checkbox, a, b and then checkbox, separator,
    // a, b.
    BarFiltr->insertWidget(BarFiltr->actions().value(0), chkGeneruj);
    BarFiltr->insertSeparator(BarFiltr->actions().value(1));
    QToolBar* row = AddToolbarRow(QStringLiteral("Parametry analizy"), QStringLiteral("BarParametry"));
    m_analysisRow = row;
    pnlParametry = new QWidget(row);
    pnlParametry->setObjectName(QStringLiteral("pnlParametry"));
    auto* g = new QGridLayout(pnlParametry);
    g->setContentsMargins(4, 2, 4, 2);
    g->setVerticalSpacing(2);
    edtSprzedaz = periodNumber(pnlParametry, "edtSprzedaz");
    cmbSprzedaz = periodUnitCombo(pnlParametry, "cmbSprzedaz");
    edtRealizacja = periodNumber(pnlParametry, "edtRealizacja");
    cmbRealizacja = periodUnitCombo(pnlParametry, "cmbRealizacja");
    edtZaopatrzenie = periodNumber(pnlParametry, "edtZaopatrzenie");
    cmbZaopatrzenie = periodUnitCombo(pnlParametry, "cmbZaopatrzenie");
    g->addWidget(new QLabel(QStringLiteral("Analizuj sprzedaż za ostatnie:"), pnlParametry), 0, 0);
    g->addWidget(edtSprzedaz, 0, 1);
    g->addWidget(cmbSprzedaz, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Przewidywany termin realizacji:"), pnlParametry), 1, 0);
    g->addWidget(edtRealizacja, 1, 1);
    g->addWidget(cmbRealizacja, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Zaopatrzenie na:"), pnlParametry), 2, 0);
    g->addWidget(edtZaopatrzenie, 2, 1);
    g->addWidget(cmbZaopatrzenie, 2, 2);
    chkMin = new QCheckBox(QStringLiteral("Uwzględniaj minimalny stan dla towaru"), pnlParametry);
    chkMin->setObjectName(QStringLiteral("chkMin"));
    chkMax = new QCheckBox(QStringLiteral("Uwzględniaj maksymalny stan dla towaru"), pnlParametry);
    chkMax->setObjectName(QStringLiteral("chkMax"));
    chkZaokraglenie = new QCheckBox(QStringLiteral("Zaokrąglij ilość do zamowienia do wartości całkowitej"), pnlParametry);
    chkZaokraglenie->setObjectName(QStringLiteral("chkZaokraglenie"));
    chkZaokraglenie->setChecked(true);
    g->addWidget(chkMin, 0, 3);
    g->addWidget(chkMax, 1, 3);
    g->addWidget(chkZaokraglenie, 2, 3);
    btnWykonaj = new QPushButton(QStringLiteral("Wykonaj analizę"), pnlParametry);
    btnWykonaj->setObjectName(QStringLiteral("btnWykonaj"));
    g->addWidget(btnWykonaj, 0, 4, 3, 1, Qt::AlignVCenter);
    g->setColumnStretch(5, 1);
    row->addWidget(pnlParametry);
    row->setVisible(false);
    connect(chkGeneruj, &QCheckBox::toggled, this, [this](bool On) { SetAnalysis(On); });
    connect(btnWykonaj, &QPushButton::clicked, this, [this] { RunAnalysis(); });
}

// Reads the mode straight from the checkbox, which is null for shapes without analysis. Columns,
// filters and quantities follow this answer, so the checkbox must be set before any of them is
// worked out.
bool TOrderGoodsPickerForm::AnalysisOn() const
{
    return chkGeneruj && chkGeneruj->isChecked();
}

// Switches SQL, parameter row, radios, search box and selection mode together, but neither sets
// parameters nor refreshes. Callers must do both afterwards, as SetAnalysis and FormShow do. The
// checkbox must exist.
void TOrderGoodsPickerForm::applyAnalysisView(bool On)
{
    if (chkGeneruj->isChecked() != On) {
        // Without the blocker, setChecked would emit toggled and run SetAnalysis, which calls this
        // method again and refreshes the list too early.
        const QSignalBlocker block(chkGeneruj);
        chkGeneruj->setChecked(On);
    }
    SetListSql(On ? m_analysisSql : m_plainSql);
    m_analysisRow->setVisible(On);
    // The analysis lists goods only, several rows at once; typing goes to
    // the list, not to the filter.
    if (On)
        SetKindQuietly(0);
    rbTowary->setEnabled(!On);
    rbUslugi->setEnabled(!On);
    edtZnajdz->setEnabled(!On);
    GridListaViewTable->setSelectionMode(On ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Reached when the user toggles the checkbox. The view is switched first because the parameters
// set next depend on AnalysisOn and belong to the SQL just chosen.
void TOrderGoodsPickerForm::SetAnalysis(bool On)
{
    if (!chkGeneruj)
        return;
    applyAnalysisView(On);
    ApplyOrderParams();
    RefreshKeepingGoods();
}

// The period fields and the min, max and rounding checkboxes have no handlers of their own, so an
// edit there reaches the query only when the parameters are applied again, which this button does.
void TOrderGoodsPickerForm::RunAnalysis()
{
    ApplyOrderParams();
    RefreshKeepingGoods();
}

// Restores the period fields and checkboxes, repairing stored values that do not fit the widgets.
// The min and max checkboxes default to off and rounding to on; a stored value other than 1 reads
// as off.
void TOrderGoodsPickerForm::readAnalysisSettings()
{
    if (!m_shape.Analysis)
        return;
    const auto period = [](const TAnalysisSetting& S, QSpinBox* Number, QComboBox* Unit) {
        // Numbers below 1 are raised to 1 and units outside 0 to 2 fall back to 1, so a stored
        // pair of -3 and 7 is shown as one week.
        Number->setValue(std::max(1, ReadSettingInt(QLatin1String(S.Period), 1)));
        const int unit = ReadSettingInt(QLatin1String(S.Unit), 1);
        Unit->setCurrentIndex(unit >= 0 && unit <= 2 ? unit : 1);
    };
    period(kSalesPeriod, edtSprzedaz, cmbSprzedaz);
    period(kLeadPeriod, edtRealizacja, cmbRealizacja);
    period(kSupplyPeriod, edtZaopatrzenie, cmbZaopatrzenie);
    chkMin->setChecked(ReadSettingInt(kMinSetting, 0) == 1);
    chkMax->setChecked(ReadSettingInt(kMaxSetting, 0) == 1);
    chkZaokraglenie->setChecked(ReadSettingInt(kRoundSetting, 1) == 1);
}

// Mirrors readAnalysisSettings: the same keys and the same encoding, with units stored as combo
// indexes and checkboxes as 1 or 0. A change to one of the two needs the same change in the other.
void TOrderGoodsPickerForm::writeAnalysisSettings()
{
    if (!m_shape.Analysis)
        return;
    const auto period = [](const TAnalysisSetting& S, QSpinBox* Number, QComboBox* Unit) {
        WriteSettingInt(QLatin1String(S.Period), Number->value());
        WriteSettingInt(QLatin1String(S.Unit), Unit->currentIndex());
    };
    period(kSalesPeriod, edtSprzedaz, cmbSprzedaz);
    period(kLeadPeriod, edtRealizacja, cmbRealizacja);
    period(kSupplyPeriod, edtZaopatrzenie, cmbZaopatrzenie);
    WriteSettingInt(kMinSetting, chkMin->isChecked() ? 1 : 0);
    WriteSettingInt(kMaxSetting, chkMax->isChecked() ? 1 : 0);
    WriteSettingInt(kRoundSetting, chkZaokraglenie->isChecked() ? 1 : 0);
}

// Loads the combos once per form. The flag is set before the reads, so a failed load is reported
// once and is not repeated by a later call. All reads share one guarded block, and an error in it
// is shown while the form stays open.
void TOrderGoodsPickerForm::fillChoices()
{
    if (m_choicesFilled)
        return;
    m_choicesFilled = true;
    kel::db::Connection& c = QueryConnection();
    DbError error{QString()};
    if (!RunKeepingTransaction(c, [&] {
            cmbProducent->clear();
            cmbProducent->addItem(QStringLiteral("<Wszystkie>"));
            cmbProducent->addItems(kel::orders::ProducerValues(c));
            if (cmbMagazyn) {
                cmbMagazyn->clear();
                // The first entry carries 0 as its data, the same value ApplyOrderParams sends
                // when the shape has no warehouse combo.
                cmbMagazyn->addItem(QStringLiteral("<Wszystkie>"), 0);
                for (const auto& [id, name] : kel::orders::VisibleWarehouses(c, CurrentUserId))
                    cmbMagazyn->addItem(name, id);
            }
            if (cmbDostawca) {
                cmbDostawca->clear();
                cmbDostawca->addItem(QStringLiteral("<Wszystkie>"), 0);
                for (const auto& [id, name] : kel::orders::LinkedSuppliers(c))
                    cmbDostawca->addItem(name, id);
            }
        }, &error))
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
}

// Copies the widget state into the query parameters without refreshing. When a line is being
// changed, the filters are bypassed and the method returns early; otherwise the combos, search
// text, analysis fields and view options are used. The combos should be filled first, since an
// empty one yields no producer and id 0.
void TOrderGoodsPickerForm::ApplyOrderParams()
{
    const bool editing = m_values.GoodsId > 0;
    if (editing) {
        // The order window's line: its goods whatever the filters say.
        SetParam(QStringLiteral("PRODUCENT"), QString());
        // Only shapes with a supplier combo drop the supplier filter here; the others still pass
        // the document's counterparty.
        SetParam(QStringLiteral("DOSTAWCA"), m_shape.SupplierChoice ? 0 : m_values.FirmaId);
        SetParam(QStringLiteral("GRUPA_ID"), 0);
        SetParam(m_shape.DocumentParam, 0);
        SetParam(QStringLiteral("POKAZUKRYTYCH"), true);
        SetParam(QStringLiteral("ZEROWE"), true);
        // Read on the order's transaction under a savepoint: a failure is
        // shown and the list stays on goods.
        int kind = 0;
        DbError error{QString()};
        if (!RunKeepingTransaction(QueryConnection(),
                                   [&] { kind = kel::orders::GoodsServiceKind(QueryConnection(), m_values.GoodsId); },
                                   &error))
            ShowError(error.message(), this);
        // The kind is taken from the goods itself, because a list limited to the other kind would
        // not contain the line's goods. It stays 0 if the read failed.
        SetParam(QStringLiteral("B_USLUGA"), kind);
        SetFilterParams(QString());
        SetParam(QStringLiteral("MAGAZYN"), 0);
        SetParam(QStringLiteral("UZYTKOWNIK"), CurrentUserId);
        return;
    }
    // Index 0 is the entry for all producers and -1 means an empty combo; both send an empty
    // string instead of the visible caption.
    SetParam(QStringLiteral("PRODUCENT"), cmbProducent->currentIndex() > 0 ? cmbProducent->currentText() : QString());
    // Without a supplier combo the document's counterparty is passed, whereas a combo left on its
    // first entry passes 0.
    SetParam(QStringLiteral("DOSTAWCA"), cmbDostawca ? cmbDostawca->currentData().toInt() : m_values.FirmaId);
    SetParam(QStringLiteral("GRUPA_ID"), cbGrupa->currentData().toInt());
    SetParam(m_shape.DocumentParam, m_values.DocumentId);
    SetParam(QStringLiteral("MAGAZYN"), cmbMagazyn ? cmbMagazyn->currentData().toInt() : 0);
    SetParam(QStringLiteral("UZYTKOWNIK"), CurrentUserId);
    if (m_shape.Analysis) {
        SetParam(QStringLiteral("OKRES_SPRZEDAZY"),
                 kel::orders::PeriodIntervalText(edtSprzedaz->value(), cmbSprzedaz->currentIndex()));
        SetParam(QStringLiteral("OKRES_REALIZACJI"),
                 kel::orders::PeriodIntervalText(edtRealizacja->value(), cmbRealizacja->currentIndex()));
        SetParam(QStringLiteral("OKRES_ZAOPATRZENIA"),
                 kel::orders::PeriodIntervalText(edtZaopatrzenie->value(), cmbZaopatrzenie->currentIndex()));
        SetParam(QStringLiteral("MIN"), chkMin->isChecked());
        SetParam(QStringLiteral("MAX"), chkMax->isChecked());
        SetParam(QStringLiteral("CALKOWITA_ILOSC_ZAMOWIENIA"), chkZaokraglenie->isChecked());
    }
    // During analysis the search box is disabled but may still hold text from the plain list, so
    // empty text is sent in its place.
    if (!AnalysisOn())
        SetFilterParams(edtZnajdz->text());
    else
        SetFilterParams(QString());
    // The show-hidden and show-zero actions and the kind radios count only once the form is
    // visible. Before that both show flags are true and the kind is 0, so a saved option does not
    // narrow a list prepared without showing the form.
    if (isVisible()) {
        SetParam(QStringLiteral("POKAZUKRYTYCH"), actPokazUkryte->isChecked());
        SetParam(QStringLiteral("ZEROWE"), actPokazZerowe->isChecked());
        SetParam(QStringLiteral("B_USLUGA"), AnalysisOn() ? 0 : Kind());
    } else {
        SetParam(QStringLiteral("POKAZUKRYTYCH"), true);
        SetParam(QStringLiteral("ZEROWE"), true);
        SetParam(QStringLiteral("B_USLUGA"), 0);
    }
}

// The parameters are updated in any case, but the refresh and the focus change happen only on a
// visible form.
void TOrderGoodsPickerForm::choiceChanged()
{
    ApplyOrderParams();
    if (isVisible()) {
        RefreshKeepingGoods();
        SetFocusSafe(GridListaViewTable);
    }
}

// The order matters: ApplyOrderParams reads the combos, the period fields and the analysis
// checkbox, so they must be filled, restored and set before it runs, and the base FormShow comes
// after it.
void TOrderGoodsPickerForm::FormShow()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fillChoices();
    readAnalysisSettings();
    {
        // Keeps handlers of the action from reacting to the restored value while the form is still
        // being set up.
        const QSignalBlocker block(actPokazZerowe);
        actPokazZerowe->setChecked(ReadSettingBool(m_shape.ZeroSetting, true));
    }
    if (chkGeneruj) {
        // Adding: the analysis as the order window asks; changing a line:
        // the plain list only.
        const bool adding = m_values.GoodsId <= 0;
        chkGeneruj->setVisible(adding);
        applyAnalysisView(adding && m_values.Analysis);
    }
    // The list opens once, with every parameter of its query set.
    ApplyOrderParams();
    TWarehousePickerForm::FormShow();
    // Changing a line needs one more refresh, this time naming the line's goods.
    if (m_values.GoodsId > 0)
        RefreshKeepingGoods(m_values.GoodsId);
    QApplication::restoreOverrideCursor();
}

// Fills the list without showing the form. Saved analysis settings are not read and the view is
// not switched, so on a fresh form the periods keep their built-in value of one week and the plain
// SQL is used.
void TOrderGoodsPickerForm::PrepareOnly()
{
    fillChoices();
    ApplyOrderParams();
    RefreshKeepingGoods(m_values.GoodsId);
}

// The analysis settings are saved without regard to whether the picker was accepted or cancelled.
void TOrderGoodsPickerForm::FormClose()
{
    writeAnalysisSettings();
    TWarehousePickerForm::FormClose();
}

::QList<QPair<QString, QString>> TOrderGoodsPickerForm::ShownColumns() const
{
    // The two lists come from different SQL and have different fields, so the column set follows
    // the checkbox.
    if (AnalysisOn())
        return {{QStringLiteral("nazwa"), QStringLiteral("Nazwa")},
                {QStringLiteral("symbol"), QStringLiteral("Symbol")},
                {QStringLiteral("kodkreskowy"), QStringLiteral("Kod kreskowy")},
                {QStringLiteral("b_minimalny"), QStringLiteral("Min")},
                {QStringLiteral("stan_minimalny"), QStringLiteral("Stan min")},
                {QStringLiteral("b_maksymalny"), QStringLiteral("Max")},
                {QStringLiteral("stan_maksymalny"), QStringLiteral("Stan max")},
                {QStringLiteral("ilosc_sprzedaz"), QStringLiteral("Sprzedaż w okresie")},
                {QStringLiteral("ilosc_sprzedaz_dzienna"), QStringLiteral("Sprzedaż dzienna")},
                {QStringLiteral("ilosc_na_magazynie"), QStringLiteral("W magazynie")},
                {QStringLiteral("ilosc_na_zamowieniach_wlasnych"), QStringLiteral("Zam. zakupu")},
                {QStringLiteral("ilosc_na_zamowieniach_obcych"), QStringLiteral("Zam. sprzedaży")},
                {QStringLiteral("ilosc_projekcja_sprzedazy"), QStringLiteral("Projekcja sprzedaży")},
                {QStringLiteral("ilosc_do_zamowienia"), QStringLiteral("Do zamówienia")}};
    return {{QStringLiteral("nazwa"), QStringLiteral("Nazwa")},
            {QStringLiteral("symbol"), QStringLiteral("Symbol")},
            {QStringLiteral("kodkreskowy"), QStringLiteral("Kod kreskowy")},
            {QStringLiteral("ilosc"), m_shape.StockCaption}};
}

::QList<QPair<QString, QString>> TOrderGoodsPickerForm::HiddenColumns() const
{
    return {{QStringLiteral("symbol_producenta"), QStringLiteral("Symbol producenta")}};
}

// Runs after the base arrangement and overrides its widths only in analysis mode. Flag columns get
// 40 pixels, the others the caption width plus 16 but at least 60: a caption of 30 pixels gives
// 60, one of 90 gives 106. Fields the query does not return are skipped.
void TOrderGoodsPickerForm::ArrangeColumns()
{
    TWarehousePickerForm::ArrangeColumns();
    if (!AnalysisOn())
        return;
    // The analysis shows many columns: the flags and quantities narrow.
    for (const auto& [field, caption] : ShownColumns()) {
        const int c = QList->fieldIndex(field);
        if (c < 0 || field == QLatin1String("nazwa"))
            continue;
        const bool flag = field.startsWith(QLatin1String("b_"));
        GridListaViewTable->setColumnWidth(
            c, flag ? 40 : std::max(60, GridListaViewTable->fontMetrics().horizontalAdvance(caption) + 16));
    }
    const int name = QList->fieldIndex(QStringLiteral("nazwa"));
    if (name >= 0)
        GridListaViewTable->setColumnWidth(name, 260);
}

// The supplier id goes to the goods form only if the shape links new goods to the supplier;
// otherwise it is 0. The kind currently chosen by the radios is passed on as well, and the list is
// refreshed only when the form reports success.
void TOrderGoodsPickerForm::newGoods()
{
    int id = 0;
    const int supplier = m_shape.NewGoodsOfSupplier ? m_values.FirmaId : 0;
    if (ShowEditTowarForm(id, GridListaViewTable, supplier, true, Kind(), QString(), this))
        RefreshKeepingGoods(id);
}

// ------------------------------------------------------------------ inserting

void TOrderGoodsPickerForm::AcceptSelection()
{
    InsertSelection();
}

// Inserts the chosen goods and returns how many lines were posted; goods that were cancelled,
// refused or no longer listed are not counted. It returns 0 at once when there is no target query,
// the list is closed or empty, or a single-row shape has no current row.
int TOrderGoodsPickerForm::InsertSelection()
{
    if (!m_target || !ListOpen() || QList->rowCount() == 0)
        return 0;
    QVector<int> rows;
    if (m_shape.InsertsSelection) {
        for (const QModelIndex& i : GridListaViewTable->selectionModel()->selectedRows())
            rows.append(i.row());
        // Nothing selected: every row of the view.
        if (rows.isEmpty())
            for (int r = 0; r < QList->rowCount(); ++r)
                rows.append(r);
        // The selection model does not promise row order, so sorting makes the lines enter the
        // document in the order shown on screen.
        std::sort(rows.begin(), rows.end());
    } else {
        const QModelIndex i = GridListaViewTable->currentIndex();
        if (!i.isValid())
            return 0;
        rows.append(i.row());
    }
    // Without AlwaysLineDialog, one chosen row opens the line editor, while three rows are posted
    // directly with their computed values. The duplicate check in insertCurrent belongs to the
    // dialog path.
    const bool dialog = m_shape.AlwaysLineDialog || rows.size() == 1;
    // The rows are read first: each post reads the document's lines again.
    QVector<int> goods;
    for (int r : rows)
        goods.append(QList->value(r, QStringLiteral("id")).toInt());
    int posted = 0;
    for (int id : goods) {
        // The row is looked up again by id because its number may have changed since the ids were
        // collected; goods that have left the list are skipped.
        const int row = QList->findRow(QStringLiteral("id"), id);
        if (row < 0)
            continue;
        // insertCurrent takes its data from the current row, so the row must be made current
        // before the call.
        GridListaViewTable->setCurrentIndex(QList->index(row, 0));
        if (insertCurrent(dialog))
            ++posted;
    }
    RefreshKeepingGoods();
    return posted;
}

// Adds one line for the current row: it works out VAT and price, fills a new record, optionally
// lets the user edit it, checks for duplicates and posts. Once the insert has begun, each early
// exit cancels the record, so the shared lines query is not left in the middle of an insert when
// the next goods follows.
bool TOrderGoodsPickerForm::insertCurrent(bool WithDialog)
{
    Query& lines = *m_target;
    // Fields the lines query lacks are skipped, which lets one routine serve documents whose lines
    // have different columns.
    const auto set = [&](const QString& Field, const QVariant& Value) {
        if (lines.hasField(Field))
            lines.setValue(Field, Value);
    };
    const int goods = CurrentGoodsId();
    if (goods <= 0)
        return false;
    const int kind = CurrentValue(QStringLiteral("b_usluga")).toInt();
    const QString name = CurrentValue(QStringLiteral("nazwa")).toString();
    // Declared outside the guarded block so that the editor built there survives until the dialog
    // is shown, and is destroyed on any return.
    std::unique_ptr<TBoundLineForm> editor;
    DbError error{QString()};
    if (!RunKeepingTransaction(lines.connection(), [&] {
            const bool foreign = IsForeignCounterparty(m_values.FirmaId);
            // For a foreign counterparty the VAT id of the goods is replaced by -5.
            const int vat = foreign ? -5 : CurrentValue(QStringLiteral("x_vat")).toInt();
            // The shape decides between the last purchase price and a sale price; for sales, the
            // customer's setting picks the last sale price or the customer's own price. Only the
            // side matching Gross is stored: a price of 12 with Gross set gives CENABRUTTO 12 and
            // CENANETTO 0.
            Decimal price;
            if (m_shape.Price == kel::orders::TLinePrice::LastPurchase) {
                price = m_values.Gross ? LastPurchasePriceGross(goods, m_values.FirmaId)
                                       : LastPurchasePriceNet(goods, m_values.FirmaId);
            } else if (kel::pickers::CustomerWantsLastSalePrice(QueryConnection(), m_values.FirmaId)) {
                price = m_values.Gross ? LastSalePriceGross(goods, m_values.FirmaId) : LastSalePriceNet(goods, m_values.FirmaId);
            } else {
                price = m_values.Gross ? GetCustomerGrossPrice(goods, m_values.FirmaId)
                                       : GetCustomerSalePrice(goods, m_values.FirmaId, Decimal());
            }
            lines.insert();
            set(m_shape.ParentField, m_values.DocumentId);
            set(QStringLiteral("X_TOWAR"), goods);
            set(QStringLiteral("X_JEDNOSTKAMIARY"), CurrentValue(QStringLiteral("x_jednostkamiary")));
            set(QStringLiteral("X_VAT"), vat);
            // In analysis mode the line takes the proposed quantity from the list, so a row
            // proposing 7 is ordered as 7; from the plain list it starts at 1.
            const QVariant quantity = AnalysisOn() ? CurrentValue(QStringLiteral("ilosc_do_zamowienia")) : QVariant(1);
            set(QStringLiteral("ILOSC"), quantity.toString());
            set(QStringLiteral("UWAGI"), QString());
            set(QStringLiteral("CENANETTO"), m_values.Gross ? QStringLiteral("0") : price.toString());
            set(QStringLiteral("CENABRUTTO"), m_values.Gross ? price.toString() : QStringLiteral("0"));
            // Kind 2 lines carry their own text, which starts as the goods name; the editor shows
            // its text field for this kind only.
            if (kind == 2)
                set(QStringLiteral("TRESC"), name);
            if (WithDialog) {
                editor.reset(kel::orders::NewOrderLineEditor(m_shape, this, &lines.connection(), m_values.FirmaId));
                editor->GoodsId = goods;
                editor->GrossPrices = m_values.Gross;
                editor->Bind(lines);
                if (!m_vatSql.isEmpty())
                    kel::lines::FillVatChoices(editor->cmbVat, lines.connection(), m_vatSql, m_vatParams);
                editor->SetGoods(name, CurrentValue(QStringLiteral("symbol")).toString());
                editor->edtTresc->setVisible(kind == 2);
            }
        }, &error)) {
        // A failure while reading the VAT or price comes before the insert, when the query is
        // still browsing and there is nothing to cancel.
        if (lines.state() != Query::State::Browse)
            lines.cancel();
        ShowError(error.message(), this);
        return false;
    }
    if (editor) {
        // The dialog opens after the guarded block has ended, so that block does not stay open
        // while the user is typing.
        if (editor->ShowModal() != mrOk) {
            lines.cancel();
            return false;
        }
        if (m_shape.DuplicateCheck) {
            // Read after the dialog closes, so the comparison uses the text as the user left it;
            // documents without this field compare with an empty text.
            const QString text = lines.hasField(QStringLiteral("TRESC")) ? lines.field(QStringLiteral("TRESC")).asString() : QString();
            int same = 0;
            DbError countError{QString()};
            if (!RunKeepingTransaction(lines.connection(), [&] {
                    same = kel::orders::SameGoodsLines(lines.connection(), m_shape, m_values.DocumentId, goods, text, 0);
                }, &countError)) {
                lines.cancel();
                ShowError(countError.message(), this);
                return false;
            }
            // A repeat is refused rather than merged: the new record is dropped, the user is told,
            // and the existing line stays as it was.
            if (same > 0) {
                lines.cancel();
                ShowInfo(QStringLiteral("Towar %1\r\nzostał już wprowadzony do zamówienia.\r\nNie można go wprowadzić "
                                        "ponownie jako nową pozycję zamówienia.")
                             .arg(name),
                         this, QStringLiteral("Kel"));
                return false;
            }
        }
    }
    // Rows inserted without a dialog come straight here. The result is passed on, so
    // InsertSelection counts only lines that were really posted.
    return PostLineStep(lines, {}, {});
}

// ------------------------------------------------------------------ the three pickers

TSelectTowarDoZamowieniaWlasnegoForm::TSelectTowarDoZamowieniaWlasnegoForm(QWidget* Owner, kel::db::Connection* Connection,
                                                                           Query* Lines, Query* VatQuery,
                                                                           const TOrderPickerValues& Values)
    : TOrderGoodsPickerForm(Owner, Connection, Lines, VatQuery, kel::orders::PurchaseOrderShape().Picker, Values)
{
    // The three pickers differ only in the shape they pass to the base form and in their object
    // name; behaviour specific to one document belongs in its shape.
    setObjectName(QStringLiteral("SelectTowarDoZamowieniaWlasnegoForm"));
}

// Uses a picker shape of its own, while the purchase picker takes the Picker part of the complete
// purchase order shape.
TSelectTowarDoZamowieniaObcegoForm::TSelectTowarDoZamowieniaObcegoForm(QWidget* Owner, kel::db::Connection* Connection,
                                                                       Query* Lines, Query* VatQuery,
                                                                       const TOrderPickerValues& Values)
    : TOrderGoodsPickerForm(Owner, Connection, Lines, VatQuery, kel::orders::SalesOrderPickerShape(), Values)
{
    setObjectName(QStringLiteral("SelectTowarDoZamowieniaObcegoForm"));
}

TSelectTowarDoOSForm::TSelectTowarDoOSForm(QWidget* Owner, kel::db::Connection* Connection, Query* Lines, Query* VatQuery,
                                           const TOrderPickerValues& Values)
    : TOrderGoodsPickerForm(Owner, Connection, Lines, VatQuery, kel::orders::OfferPickerShape(), Values)
{
    setObjectName(QStringLiteral("SelectTowarDoOSForm"));
}

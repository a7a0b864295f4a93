/*
 * Shows one customer's open settlement items in a grid, lets the user tick them and type amounts,
 * and starts a settling operation on the result. A thin table model turns the grid's reads and
 * edits into calls on the form's settlement model, which holds the rows and the sums. The form
 * hooks the model's change callback to ShowState, which repaints the grid and derives the total
 * and the buttons from the model. The customer must be set before OpenQuery loads the rows, and
 * the ids to tick must be set before the window is shown, because FormShow applies them. A small
 * second dialog supplies the amount to spread over the items.
 */
#include "documents/settlements/SelectRozliczeniaForm.h"

#include "core/MirtDM.h"
#include "documents/settlements/SettlementQueries.h"
#include "platform/db/DbError.h"
#include "ui/DecimalEdit.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using kel::Decimal;

// The rows of the settlement model as the grid shows them; ticks and typed
// amounts go to the model, which applies its rules.
class TSettlementTableModel : public QAbstractTableModel {
public:
    TSettlementTableModel(TSettlementModel& Model, QObject* Parent)
        : QAbstractTableModel(Parent)
        , m_model(Model)
    {
    }

    // The table is flat: a valid parent is a cell, and cells have no children, so both counts are
    // 0 there.
    int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : m_model.Count(); }
    int columnCount(const QModelIndex& Parent = {}) const override
    {
        return Parent.isValid() ? 0 : TSelectRozliczeniaForm::colCount;
    }

    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
            return {};
        switch (Section) {
        case TSelectRozliczeniaForm::colSelect: return QStringLiteral("?");
        case TSelectRozliczeniaForm::colDokument: return QStringLiteral("Tytułem");
        case TSelectRozliczeniaForm::colData: return QStringLiteral("Data");
        case TSelectRozliczeniaForm::colKwota: return QStringLiteral("Kwota");
        case TSelectRozliczeniaForm::colSpoznienie: return QStringLiteral("Spóźnienie");
        case TSelectRozliczeniaForm::colTermin: return QStringLiteral("Termin płatności");
        case TSelectRozliczeniaForm::colRozliczenie: return QStringLiteral("Rozliczenie");
        // The one title that depends on the side, asked of the model so that both windows can
        // share this class.
        case TSelectRozliczeniaForm::colNr:
            return m_model.Side() == TSettlementSide::Payables ? QStringLiteral("Nr zobowiązania")
                                                               : QStringLiteral("Nr należności");
        }
        return {};
    }

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        // The row is checked as well as the index, since OpenQuery puts new rows into the model
        // before Reset tells the view; an index from a longer, older list must not reach Row().
        if (!Index.isValid() || Index.row() >= m_model.Count())
            return {};
        const TSettlementRow& row = m_model.Row(Index.row());
        const int column = Index.column();
        if (Role == Qt::CheckStateRole && column == TSelectRozliczeniaForm::colSelect)
            return row.Selected ? Qt::Checked : Qt::Unchecked;
        // The editor starts from the formatted amount, while the display role below hands out
        // plain two-decimal text for the grid's numeric column to format.
        if (Role == Qt::EditRole && column == TSelectRozliczeniaForm::colRozliczenie)
            return FormatSettlementAmount(row.Settlement);
        if (Role != Qt::DisplayRole)
            return {};
        switch (column) {
        case TSelectRozliczeniaForm::colDokument: return row.Document;
        case TSelectRozliczeniaForm::colData: return row.Date.date().toString(QStringLiteral("yyyy-MM-dd"));
        case TSelectRozliczeniaForm::colKwota: return row.Amount.toString(2);
        case TSelectRozliczeniaForm::colSpoznienie: return row.Lateness;
        case TSelectRozliczeniaForm::colTermin: return row.DueDate.toString(QStringLiteral("yyyy-MM-dd"));
        case TSelectRozliczeniaForm::colRozliczenie: return row.Settlement.toString(2);
        case TSelectRozliczeniaForm::colNr: return row.Number;
        }
        return {};
    }

    // Ticks and amounts are the two things a user can change. The editable flag alone does not
    // open an editor: the grid's edit triggers must allow it too, which FormShow sees to.
    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (Index.column() == TSelectRozliczeniaForm::colSelect)
            f |= Qt::ItemIsUserCheckable;
        if (Index.column() == TSelectRozliczeniaForm::colRozliczenie)
            f |= Qt::ItemIsEditable;
        return f;
    }

    // Passes the edit on without emitting dataChanged here; the repaint comes through the model's
    // Changed callback and ShowState. It covers the whole grid, so effects of an edit on other
    // rows show as well.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override
    {
        if (!Index.isValid())
            return false;
        if (Index.column() == TSelectRozliczeniaForm::colSelect && Role == Qt::CheckStateRole) {
            // Compared with Checked instead of being taken as a truth value, so a partially
            // checked state (1) counts as not ticked; Checked is 2.
            m_model.SetSelected(Index.row(), Value.toInt() == Qt::Checked);
            return true;
        }
        if (Index.column() == TSelectRozliczeniaForm::colRozliczenie && Role == Qt::EditRole) {
            // Text that is not a number is refused with false, and the row keeps the amount it
            // had.
            const std::optional<Decimal> amount = Decimal::parseUserText(Value.toString());
            if (!amount)
                return false;
            // Rounded to whole grosze before it reaches the model, so the stored amount equals the
            // one displayed: 12.344 becomes 12.34.
            m_model.SetSettlement(Index.row(), amount->round(2));
            return true;
        }
        return false;
    }

    // For a replaced set of rows. The view forgets its current cell and selection, so one has to
    // be set again afterwards, as FormShow does.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    // For changed values in an unchanged set of rows; unlike Reset it keeps the current cell and
    // selection. With 3 rows and 8 columns the range runs from (0, 0) to (2, 7). An empty model is
    // skipped because it has no valid corner cells.
    void Refresh()
    {
        if (m_model.Count() > 0)
            emit dataChanged(index(0, 0), index(m_model.Count() - 1, TSelectRozliczeniaForm::colCount - 1));
    }

private:
    // Belongs to the form. Nothing is copied from it, so each read sees the model's current state.
    TSettlementModel& m_model;
};

// Builds the window for either side. The operation is handed m_model, so m_model must stay
// declared before m_operation in the class: members are constructed in declaration order. The
// callback and the first ShowState come last because they use the table model, the total label and
// the buttons.
TSelectRozliczeniaForm::TSelectRozliczeniaForm(QWidget* Owner, TSettlementSide Side)
    : TBaseModalForm(Owner)
    , m_model(Side)
    , m_operation(std::make_unique<TSettlementOperation>(m_model, this))
{
    const bool payables = Side == TSettlementSide::Payables;
    setObjectName(payables ? QStringLiteral("SelectZobowiazaniaForm") : QStringLiteral("SelectNaleznosciForm"));
    setWindowTitle(payables ? QStringLiteral("Wybierz zobowiązania do rozliczenia")
                            : QStringLiteral("Wybierz należności do rozliczenia"));
    resize(780, 440);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout();
    LabelFirma = new QLabel(ClientArea());
    LabelFirma->setObjectName(QStringLiteral("LabelFirma"));
    QFont bold = LabelFirma->font();
    bold.setBold(true);
    LabelFirma->setFont(bold);
    btnRozdziel = new QPushButton(QStringLiteral("Rozdziel zadaną kwotę"), ClientArea());
    btnRozdziel->setObjectName(QStringLiteral("btnRozdziel"));
    btnRozdziel->setMinimumWidth(btnRozdziel->fontMetrics().horizontalAdvance(btnRozdziel->text()) + 24);
    chkKwoty = new QCheckBox(QStringLiteral("Kwoty rozliczeń w polu \"Tytułem\""), ClientArea());
    chkKwoty->setObjectName(QStringLiteral("chkKwoty"));
    chkKwoty->setChecked(true);
    top->addWidget(LabelFirma, 1);
    top->addWidget(btnRozdziel);
    top->addSpacing(12);
    top->addWidget(chkKwoty);
    layout->addLayout(top);

    Grid = new QTableView(ClientArea());
    Grid->setObjectName(QStringLiteral("Grid"));
    m_table = new TSettlementTableModel(m_model, this);
    Grid->setModel(m_table);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    ApplyGridLook(Grid);
    // The amounts come as the server's text and are shown grouped, right-aligned.
    GridDelegate(Grid)->setNumericColumn(colKwota, 2);
    GridDelegate(Grid)->setNumericColumn(colRozliczenie, 2);
    Grid->verticalHeader()->hide();
    Grid->setColumnWidth(colSelect, 28);
    Grid->setColumnWidth(colDokument, 170);
    Grid->setColumnWidth(colData, 80);
    Grid->setColumnWidth(colKwota, 90);
    Grid->setColumnWidth(colSpoznienie, 80);
    Grid->setColumnWidth(colTermin, 105);
    Grid->setColumnWidth(colRozliczenie, 90);
    // The number column gets no width of its own; as the last one it takes whatever space is left.
    Grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Grid, 1);

    // There is no plain confirmation here: the settling buttons take its place, and Settle closes
    // the window with mrOk itself.
    btnOK->hide();
    auto* bottom = BottomLayout();
    auto* lblKwota = new QLabel(QStringLiteral("Kwota rozliczenia:"), PanelBottom);
    lblSuma = new QLabel(PanelBottom);
    lblSuma->setObjectName(QStringLiteral("lblSuma"));
    lblSuma->setMinimumWidth(110);
    lblSuma->setFont(bold);
    btnRozliczGotowka = new QPushButton(QStringLiteral("Gotówka"), PanelBottom);
    btnRozliczGotowka->setObjectName(QStringLiteral("btnRozliczGotowka"));
    btnRozliczGotowka->setToolTip(payables ? QStringLiteral("Rozliczenie nowym dokumentem kasowym")
                                           : QStringLiteral("Rozliczenie nowym kwitem kasowym"));
    btnRozliczPrzelewem = new QPushButton(QStringLiteral("Przelew"), PanelBottom);
    btnRozliczPrzelewem->setObjectName(QStringLiteral("btnRozliczPrzelewem"));
    btnRozliczPrzelewem->setToolTip(payables ? QStringLiteral("Rozliczenie nowym przelwem")
                                             : QStringLiteral("Rozliczenie nowym przelewem bankowym"));
    btnKompensuj = new QPushButton(QStringLiteral("Kompensuj"), PanelBottom);
    btnKompensuj->setObjectName(QStringLiteral("btnKompensuj"));
    btnKompensuj->setToolTip(QStringLiteral("Kompensata dokumentów"));
    for (QPushButton* b : {btnRozliczGotowka, btnRozliczPrzelewem, btnKompensuj}) {
        b->setFixedSize(85, 23);
        // Keeps Enter, which also ends the typing of an amount, from pressing a settling button as
        // the dialog's default.
        b->setAutoDefault(false);
        b->setEnabled(false);
    }
    btnKompensuj->setVisible(payables);
    // Before the stretch the base put in front of its buttons.
    bottom->insertWidget(0, lblKwota);
    bottom->insertWidget(1, lblSuma);
    // Looked up after the two labels went in front, since they shift the positions. Inserting
    // three times at the same index pushes the earlier ones right, hence the reversed order: with
    // Cancel at 4, the result is cash 4, transfer 5, compensation 6, Cancel 7.
    const int cancelAt = bottom->indexOf(btnCancel);
    bottom->insertWidget(cancelAt, btnKompensuj);
    bottom->insertWidget(cancelAt, btnRozliczPrzelewem);
    bottom->insertWidget(cancelAt, btnRozliczGotowka);
    btnCancel->setText(QStringLiteral("Anuluj"));

    connect(btnRozdziel, &QPushButton::clicked, this, &TSelectRozliczeniaForm::btnRozdzielClick);
    connect(btnRozliczGotowka, &QPushButton::clicked, this, &TSelectRozliczeniaForm::btnRozliczGotowkaClick);
    connect(btnRozliczPrzelewem, &QPushButton::clicked, this, &TSelectRozliczeniaForm::btnRozliczPrzelewemClick);
    connect(btnKompensuj, &QPushButton::clicked, this, &TSelectRozliczeniaForm::btnKompensujClick);
    // The initial setChecked(true) ran before this connection and so is not reported here; Settle
    // copies the state again before it runs the operation.
    connect(chkKwoty, &QCheckBox::toggled, this, [this](bool On) { m_operation->AmountsInTitle = On; });
    m_model.Changed = [this] { ShowState(); };
    ShowState();
}

TSelectRozliczeniaForm::~TSelectRozliczeniaForm()
{
    // The callback captures this form and touches its widgets, so it is removed before the members
    // and child widgets are destroyed.
    m_model.Changed = nullptr;
}

bool TSelectRozliczeniaForm::OpenQuery()
{
    try {
        TWaitCursor wait;
        // The rows are read completely before Load is entered, so a failed query leaves the model
        // with the rows it had.
        m_model.Load(LoadSettlementRows(*DM->MirtConnection, m_model.Side(), m_customerId));
    } catch (const kel::db::DbError& e) {
        DM->ShowExecError(e, {}, true, this);
        return false;
    }
    m_table->Reset();
    // The name the opener handed over, else the customer's own.
    if (LabelFirma->text().isEmpty())
        LabelFirma->setText(SettlementCustomerName(*DM->MirtConnection, m_customerId));
    return true;
}

// A non-empty name set before OpenQuery spares the look-up there; set afterwards, it replaces the
// name that was looked up.
void TSelectRozliczeniaForm::SetCustomerName(const QString& Name)
{
    LabelFirma->setText(Name);
}

void TSelectRozliczeniaForm::FormShow()
{
    TBaseModalForm::FormShow();
    // After the common look, which makes grids read-only: the amount to
    // settle is typed in (the tick is a check box).
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    // The preselected ids take effect here, so the rows must be loaded by now, and ids set after
    // showing would have no effect on this pass.
    m_model.Show(m_preselected);
    if (m_model.Count() > 0)
        Grid->setCurrentIndex(m_table->index(0, colSelect));
    Grid->setFocus();
}

// Keeps no state of its own: everything is read from the model again, so it can be called at any
// time once the widgets exist. Cash and transfer share one condition. Compensation is enabled
// together with being visible, because the constructor left it disabled.
void TSelectRozliczeniaForm::ShowState()
{
    m_table->Refresh();
    lblSuma->setText(FormatSettlementAmount(m_model.SettlementSum()) + QStringLiteral(" zł"));
    btnRozliczGotowka->setEnabled(m_model.PaymentEnabled());
    btnRozliczPrzelewem->setEnabled(m_model.PaymentEnabled());
    btnKompensuj->setVisible(m_model.CompensateVisible());
    btnKompensuj->setEnabled(m_model.CompensateVisible());
}

void TSelectRozliczeniaForm::btnRozdzielClick()
{
    // The present total is offered as the starting amount of the dialog.
    const Decimal sum = m_model.SettlementSum();
    const Decimal amount = ShowInputKwotaForm(this, m_model.DistributionPrompt(), sum);
    if (m_model.Distribute(amount) == TSettlementModel::TDistribution::NothingToDistribute)
        ShowInfo(QStringLiteral("Nie ma kwoty do rozdzielenia"), this, QStringLiteral("Rozliczenie"));
}

void TSelectRozliczeniaForm::btnRozliczGotowkaClick()
{
    Settle(TSettlementAction::Cash);
}

void TSelectRozliczeniaForm::btnRozliczPrzelewemClick()
{
    Settle(TSettlementAction::Transfer);
}

void TSelectRozliczeniaForm::btnKompensujClick()
{
    Settle(TSettlementAction::Compensate);
}

// The common path of the three settling buttons. The outcome is kept so that the opener can read
// it after the window has closed.
void TSelectRozliczeniaForm::Settle(TSettlementAction Action)
{
    // Must come first: an amount still open in a cell editor has to reach the model before the
    // operation works on it.
    PostActiveEditor();
    m_operation->AmountsInTitle = chkKwoty->isChecked();
    m_lastOutcome = m_operation->Run(Action);
    // The operation is over once it is committed or its document window
    // has had it; after a refusal or a failure the user may correct and
    // try again.
    if (m_lastOutcome.Kind == TSettlementOutcome::Committed
        || m_lastOutcome.Kind == TSettlementOutcome::DocumentOpened) {
        SetModalResult(mrOk);
        done(mrOk);
    }
}

TSelectZobowiazaniaForm::TSelectZobowiazaniaForm(QWidget* Owner)
    : TSelectRozliczeniaForm(Owner, TSettlementSide::Payables)
{
}

TSelectNaleznosciForm::TSelectNaleznosciForm(QWidget* Owner)
    : TSelectRozliczeniaForm(Owner, TSettlementSide::Receivables)
{
}

TInputKwotaForm::TInputKwotaForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("InputKwotaForm"));
    setWindowTitle(QStringLiteral("Rozliczenie"));
    resize(420, 170);
    btnOK->setText(QStringLiteral("OK"));
    auto* layout = new QVBoxLayout(ClientArea());
    lblPrompt = new QLabel(ClientArea());
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    // The prompt wraps and takes the spare height, so a long text grows downwards from the top and
    // the amount field stays below it.
    lblPrompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    edtKwota = new TDecimalEdit(2, 14, ClientArea());
    edtKwota->setObjectName(QStringLiteral("edtKwota"));
    layout->addWidget(lblPrompt, 1);
    layout->addWidget(edtKwota);
}

void TInputKwotaForm::SetPrompt(const QString& Text)
{
    lblPrompt->setText(Text);
}

void TInputKwotaForm::SetAmount(const Decimal& Amount)
{
    edtKwota->setValue(Amount);
}

// A field without a value yields a default Decimal instead of an error, so the caller always has
// an amount to work with.
Decimal TInputKwotaForm::Amount() const
{
    return edtKwota->value().value_or(Decimal());
}

// The proposed amount is selected, so typing replaces it at once instead of adding digits to it.
void TInputKwotaForm::FormShow()
{
    TBaseModalForm::FormShow();
    edtKwota->setFocus();
    edtKwota->selectAll();
}

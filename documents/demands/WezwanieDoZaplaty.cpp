/*
 * Runs the modal window in which a customer's open items are ticked and turned into a recorded,
 * printed demand. The table model holds no rows of its own: it reads them from the TPaymentDemand
 * kept in the form and sends ticks back to it, and its Ticked callback then makes the form refresh
 * the total and the OK button. SetFirmaId must come before the window is shown, because the first
 * FormShow reads that customer's currencies and loads the items. After that, a change of currency
 * or of the offsetting box goes through Reload, which drops the picks. OK records the demand first
 * and prints it afterwards.
 */
#include "documents/demands/WezwanieDoZaplaty.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "documents/demands/DemandPrint.h"
#include "platform/db/DbError.h"
#include "reports/output/MirtReports.h"
#include "ui/DocumentGrid.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

using kel::Decimal;
using kel::demands::TDemandItem;
using kel::demands::TPaymentDemand;

// The items as the grid shows them: a tick goes to the demand, which
// recounts the picks.
class TDemandItemsModel : public QAbstractTableModel {
public:
    TDemandItemsModel(TPaymentDemand& Demand, QObject* Parent)
        : QAbstractTableModel(Parent)
        , m_demand(Demand)
    {
    }

    // Called after a tick has reached the demand, so the receiver reads totals that are already
    // recounted. May be left empty; setData checks before calling.
    std::function<void()> Ticked;
    // Name appended to the amounts. Reload sets it when the currency changes, and it is empty when
    // the customer has no currency to choose.
    QString Currency;

    // Zero under a valid parent keeps the table flat, as Qt expects of a model without child rows.
    int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : m_demand.Count(); }
    int columnCount(const QModelIndex& Parent = {}) const override
    {
        return Parent.isValid() ? 0 : TWezwanieDoZaplatyForm::colCount;
    }

    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
            return {};
        switch (Section) {
        case TWezwanieDoZaplatyForm::colCheck: return QString();
        case TWezwanieDoZaplatyForm::colDokument: return QStringLiteral("Dokument");
        case TWezwanieDoZaplatyForm::colData: return QStringLiteral("Data wystawienia");
        case TWezwanieDoZaplatyForm::colKwota: return QStringLiteral("Kwota");
        case TWezwanieDoZaplatyForm::colTermin: return QStringLiteral("Termin płatności");
        case TWezwanieDoZaplatyForm::colSpoznienie: return QStringLiteral("Spóźnienie");
        }
        return {};
    }

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        // The demand's rows are replaced by Load before Reset tells the view, so a row the view
        // still knows may lie past the end of the new list.
        if (!Index.isValid() || Index.row() >= m_demand.Count())
            return {};
        const TDemandItem& item = m_demand.Item(Index.row());
        const int column = Index.column();
        // Answered for the first column only: a check state returned for another column would draw
        // a box there too.
        if (Role == Qt::CheckStateRole && column == TWezwanieDoZaplatyForm::colCheck)
            return item.Checked ? Qt::Checked : Qt::Unchecked;
        if (Role != Qt::DisplayRole)
            return {};
        switch (column) {
        case TWezwanieDoZaplatyForm::colDokument: return item.Document;
        case TWezwanieDoZaplatyForm::colData: return item.Date.date().toString(QStringLiteral("yyyy-MM-dd"));
        case TWezwanieDoZaplatyForm::colKwota: return kel::demands::DemandAmountText(item.Amount, Currency);
        case TWezwanieDoZaplatyForm::colTermin: return item.DueDate.toString(QStringLiteral("yyyy-MM-dd"));
        // The days come padded for the order; the cell shows them plainly.
        case TWezwanieDoZaplatyForm::colSpoznienie: return item.Lateness.trimmed();
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (Index.column() == TWezwanieDoZaplatyForm::colCheck)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    // Stores the tick in the demand, which recounts, then repaints the cell and calls Ticked last.
    // Any state other than Qt::Checked clears the row. Other columns, other roles and invalid
    // indexes are refused without touching the demand.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override
    {
        if (!Index.isValid() || Index.column() != TWezwanieDoZaplatyForm::colCheck || Role != Qt::CheckStateRole)
            return false;
        m_demand.SetChecked(Index.row(), Value.toInt() == Qt::Checked);
        emit dataChanged(Index, Index, {Qt::CheckStateRole});
        if (Ticked)
            Ticked();
        return true;
    }

    // Tells the view to forget its row count and cells after the demand has loaded other rows;
    // Reload must call it after each Load.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    // Borrowed from the form, which holds the demand by value and the model as a child. The form's
    // members are destroyed before its child objects, so the model must not use the demand in a
    // destructor.
    TPaymentDemand& m_demand;
};

// Amounts with their currency's name stand right-aligned like numbers.
class TAmountDelegate : public TGridDelegate {
public:
    using TGridDelegate::TGridDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call goes first because it fills the option; the alignment set before it could
        // be overwritten.
        TGridDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

// Builds the widgets and connects them but reads no customer data, since the customer is set
// later. DM is dereferenced here, so it must exist before the window is created.
TWezwanieDoZaplatyForm::TWezwanieDoZaplatyForm(QWidget* Owner)
    : TBaseModalForm(Owner)
    , m_demand(*DM->MirtConnection)
{
    setObjectName(QStringLiteral("WezwanieDoZaplatyForm"));
    setWindowTitle(QStringLiteral("Wezwanie do zapłaty"));
    resize(760, 520);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(6, 6, 6, 4);
    auto* header = new QFormLayout();
    header->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblKontrahent = new QLabel(ClientArea());
    lblKontrahent->setObjectName(QStringLiteral("lblKontrahent"));
    QFont bold = lblKontrahent->font();
    bold.setBold(true);
    lblKontrahent->setFont(bold);
    header->addRow(QStringLiteral("Kontrahent:"), lblKontrahent);
    edtData = new QDateEdit(ClientArea());
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtData->setReadOnly(true);
    edtData->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edtData->setFixedWidth(100);
    header->addRow(QStringLiteral("Data wystawienia:"), edtData);
    auto* currencyRow = new QHBoxLayout();
    cmbWaluta = new QComboBox(ClientArea());
    cmbWaluta->setObjectName(QStringLiteral("cmbWaluta"));
    cmbWaluta->setMinimumWidth(140);
    chkKompensaty = new QCheckBox(QStringLiteral("Dokumenty kompensaty"), ClientArea());
    chkKompensaty->setObjectName(QStringLiteral("chkKompensaty"));
    currencyRow->addWidget(cmbWaluta);
    currencyRow->addSpacing(16);
    currencyRow->addWidget(chkKompensaty);
    currencyRow->addStretch(1);
    header->addRow(QStringLiteral("Dokumenty w walucie:"), currencyRow);
    layout->addLayout(header);

    GridNaleznosci = new QTableView(ClientArea());
    GridNaleznosci->setObjectName(QStringLiteral("GridNaleznosci"));
    m_items = new TDemandItemsModel(m_demand, this);
    GridNaleznosci->setModel(m_items);
    GridNaleznosci->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridNaleznosci->setSelectionMode(QAbstractItemView::SingleSelection);
    ApplyGridLook(GridNaleznosci);
    // The view does not take ownership of a column delegate, so the grid is made its parent to
    // have it deleted.
    GridNaleznosci->setItemDelegateForColumn(colKwota, new TAmountDelegate(GridNaleznosci));
    GridNaleznosci->verticalHeader()->hide();
    GridNaleznosci->setColumnWidth(colCheck, 28);
    GridNaleznosci->setColumnWidth(colDokument, 220);
    GridNaleznosci->setColumnWidth(colData, 120);
    GridNaleznosci->setColumnWidth(colKwota, 130);
    GridNaleznosci->setColumnWidth(colTermin, 110);
    GridNaleznosci->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(GridNaleznosci, 1);
    // The sum of "Kwota" under its column.
    m_footer = new TColumnFooter(
        GridNaleznosci, [this] { return TColumnFooter::TCells{{colKwota, m_footerText}}; }, ClientArea());
    // The footer's callback reads m_footerText afresh, so Reload only has to change the text and
    // ask for a repaint.
    layout->addWidget(m_footer);

    auto* remarks = new QLabel(QStringLiteral("Uwagi:"), ClientArea());
    edtUwagi = new QPlainTextEdit(ClientArea());
    edtUwagi->setObjectName(QStringLiteral("edtUwagi"));
    edtUwagi->setFixedHeight(64);
    edtUwagi->setTabChangesFocus(true);
    remarks->setBuddy(edtUwagi);
    layout->addWidget(remarks);
    layout->addWidget(edtUwagi);

    LabelSuma = new QLabel(QStringLiteral("Do zapłaty: "), PanelBottom);
    LabelSuma->setObjectName(QStringLiteral("LabelSuma"));
    LabelSuma->setFont(bold);
    BottomLayout()->insertWidget(0, LabelSuma, 1);
    btnOK->setText(QStringLiteral("Wystaw i drukuj"));
    btnOK->setToolTip(QStringLiteral("Wystawienie i wydruk wezwania do zapłaty"));
    btnOK->setFixedSize(btnOK->fontMetrics().horizontalAdvance(btnOK->text()) + 44, 23);
    // Stays disabled until ShowState finds something picked.
    btnOK->setEnabled(false);

    PrintPanel = kel::demands::CreateCopiesPanel(this, &edtKopie);

    // The two handlers below ignore changes until m_shown is set, so filling the boxes before the
    // first load starts no query. Only the currency box passes true, because offsetting leaves the
    // currency's name as it was.
    m_items->Ticked = [this] { ShowState(); };
    connect(cmbWaluta, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            Reload(true);
    });
    connect(chkKompensaty, &QCheckBox::toggled, this, [this] {
        if (m_shown)
            Reload(false);
    });
    m_footerText = kel::demands::DemandAmountText(Decimal(), QStringLiteral("zł"));
}

void TWezwanieDoZaplatyForm::SetFirmaId(int CustomerId)
{
    m_demand.SetCustomer(CustomerId);
}

QString TWezwanieDoZaplatyForm::FooterText() const
{
    return m_footerText;
}

void TWezwanieDoZaplatyForm::SetChecked(int Row, bool Checked)
{
    // Takes the same path as a click, so the total and the button follow. A row out of range gives
    // an invalid index, which setData ignores.
    m_items->setData(m_items->index(Row, colCheck), Checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

QString TWezwanieDoZaplatyForm::CurrencyName() const
{
    return cmbWaluta->currentIndex() >= 0 ? cmbWaluta->currentText() : QString();
}

void TWezwanieDoZaplatyForm::FormShow()
{
    TBaseModalForm::FormShow();
    // The currencies and the date are read at the first showing only; a later one keeps the user's
    // choice and ticks.
    if (m_shown)
        return;
    try {
        TWaitCursor wait;
        {
            // Keeps the box silent while it is cleared and refilled; the single Reload below does
            // the loading.
            const QSignalBlocker block(cmbWaluta);
            cmbWaluta->clear();
            // The id travels as the entry's data, where Reload picks it up through currentData.
            for (const kel::demands::TDemandCurrency& c : kel::demands::DemandCurrencies(*DM->MirtConnection, FirmaId()))
                cmbWaluta->addItem(c.Name, c.Id);
            cmbWaluta->setCurrentIndex(cmbWaluta->count() > 0 ? 0 : -1);
        }
        edtData->setDate(ServerDate(*DM));
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
    }
    // Set even when the reads above failed: the window stays usable and the handlers react from
    // here on.
    m_shown = true;
    // The amounts are shown in the first currency from the start, not in
    // the home currency until the user picks another.
    Reload(true);
    GridNaleznosci->setFocus();
}

// Loads the items for the chosen currency and offsetting, then brings every display in line with
// them. After a failed read the error is shown and the displays are still refreshed from whatever
// the demand holds.
void TWezwanieDoZaplatyForm::Reload(bool CurrencyChanged)
{
    // No currency (a customer without items): nothing to list.
    const int currency = cmbWaluta->currentIndex() >= 0 ? cmbWaluta->currentData().toInt() : 0;
    try {
        TWaitCursor wait;
        m_demand.Load(currency, chkKompensaty->isChecked());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
    }
    lblKontrahent->setText(m_demand.CustomerName());
    if (CurrencyChanged)
        m_items->Currency = CurrencyName();
    m_items->Reset();
    // Sums every row, ticked or not: a receivable of 1000.00 and an offset payable of 300.00 give
    // 700.00 here while nothing is picked.
    m_footerText = kel::demands::DemandAmountText(m_demand.Sum(), m_items->Currency);
    m_footer->update();
    // Load has forgotten the picks, so the amount is removed from the label and the button is
    // disabled until the next tick.
    LabelSuma->setText(QStringLiteral("Do zapłaty: "));
    btnOK->setEnabled(false);
}

void TWezwanieDoZaplatyForm::ShowState()
{
    btnOK->setEnabled(m_demand.CanIssue());
    // Counts ticked rows only, payables negatively: 1000.00 and a payable of 300.00 both ticked
    // show 700.00, written with the locale's decimal sign. Clearing the last tick shows a zero
    // total rather than the bare label.
    LabelSuma->setText(kel::demands::DemandTotalText(m_demand.Total(), CurrencyName(), QLocale().decimalPoint().at(0)));
}

// Records at most one demand per window, then prints it. The base handler runs first, so the modal
// result set here has the last word.
void TWezwanieDoZaplatyForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    // An id already present means the demand is recorded; a further click prints that one instead
    // of recording a second.
    if (m_demandId == 0) {
        m_demandId = m_demand.Issue(*DM, edtUwagi->toPlainText(), this);
        if (m_demandId == 0) {
            // Nothing was recorded (the error has been shown): the user may
            // try again or cancel.
            SetModalResult(mrNone);
            return;
        }
    }
    // The demand exists by now, so a cancelled output choice is turned into plain printing and
    // Cancelled is never passed on.
    const OutputMode mode = TMirtReports::Of(this)->GetOutputMode();
    kel::demands::PrintPaymentDemand(this, m_demandId, mode == OutputMode::Cancelled ? OutputMode::Print : mode,
                                     PrintPanel, edtKopie);
    // The demand stays, printed or not.
    SetModalResult(mrOk);
}

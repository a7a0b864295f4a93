/*
 * Maintains the statutory interest rates and issues, simulates and prints interest notes for late
 * payments. The rate window writes each completed row straight to the database through its model.
 * The group note loads candidate rows into m_rows, which its grid model edits by reference, and on
 * OK writes the note in a separate transaction that is committed, or rolled back for a simulation.
 * The single note loads a stored note and recalculates its interest on screen as the rate changes.
 * Both note windows go through askPrint before printing.
 */
#include "documents/receivables/InterestNoteForms.h"

#include "core/KelException.h"
#include "documents/demands/DemandPrint.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/money/MoneyReports.h"
#include "reports/output/MirtReports.h"
#include "ui/DateGuard.h"
#include "ui/DocumentGrid.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>
#include <optional>

using kel::Decimal;
using kel::interest::TNoteRow;

namespace {

// The print dialog with the window's panel, started in the window's output
// mode; the chosen mode becomes the window's. False when cancelled.
bool askPrint(QWidget* Window, const QString& Template, QWidget* Panel)
{
    TMirtPrintDialogForm dialog(Window);
    dialog.SetExportMenu(true);
    dialog.SetReportFileName(Template);
    const OutputMode mode = TMirtReports::Of(Window)->GetOutputMode();
    // A window whose last output ended as Cancelled starts the dialog at Print, since Cancelled is
    // an outcome and not a mode to print in.
    dialog.SetMode(mode == OutputMode::Cancelled ? OutputMode::Print : mode);
    if (dialog.ShowModalWithPanel(Panel) != mrOk)
        return false;
    // Reached only after OK, so closing the dialog leaves the window's mode as it was.
    TMirtReports::Of(Window)->SetOutputMode(dialog.Mode());
    return true;
}

// An invalid date, such as that of a rate row not filled in yet, gives an empty cell.
QString dateText(const QDate& Date)
{
    return Date.isValid() ? ShortDateText(Date) : QString();
}

class TRightAligned : public TGridDelegate {
public:
    using TGridDelegate::TGridDelegate;
    // The base sets up the option first and the alignment is replaced afterwards; in the other
    // order the base could put its own back.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        TGridDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

} // namespace

// ---- The rate table ----

// The rates as the grid edits them; a row is written once it has both its
// date and its rate, a new one by an insert, an existing one by an update.
class TRatesModel : public QAbstractTableModel {
public:
    // One line of the rate table. Id 0 marks a row that is not in the database yet, and an empty
    // Rate or an invalid From marks a part the user has still to enter. Write, DeleteRow and the
    // Esc key all go by these states.
    struct TRate {
        int Id = 0;
        QDate From;
        std::optional<Decimal> Rate;
    };

    TRatesModel(QWidget* Window, QObject* Parent) : QAbstractTableModel(Parent), m_window(Window) {}

    QVector<TRate> Rows;
    // The rates may be changed (the window's user holds the right).
    bool Editable = true;

    // Replaces all rows with those in the database, so a new row that was not written yet is gone
    // afterwards. Database errors pass to the caller; Reload shows them.
    void Load()
    {
        beginResetModel();
        Rows.clear();
        kel::db::Query q(*DM->MirtConnection, kel::interest::RatesSql());
        q.open();
        for (bool more = q.first(); more; more = q.next())
            Rows.append({q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("DATA")).asDate(),
                         q.field(QStringLiteral("STAWKA")).asDecimal()});
        endResetModel();
    }

    // A table has no child rows, so any valid parent gets 0, as Qt expects of a flat model.
    int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : int(Rows.size()); }
    int columnCount(const QModelIndex& Parent = {}) const override
    {
        return Parent.isValid() ? 0 : TListOdsetkiForm::colCount;
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
            return {};
        return Section == TListOdsetkiForm::colData ? QStringLiteral("Od dnia") : QStringLiteral("Stawka");
    }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid() || Index.row() >= Rows.size())
            return {};
        const TRate& r = Rows.at(Index.row());
        if (Index.column() == TListOdsetkiForm::colData) {
            // A row without a date offers today when its editor opens, while the cell itself still
            // shows nothing. Accepting the editor passes that date to setData like a typed one.
            if (Role == Qt::EditRole)
                return r.From.isValid() ? r.From : QDate::currentDate();
            if (Role == Qt::DisplayRole)
                return dateText(r.From);
        } else {
            // The editor gets the same formatted text the cell shows, which is why setData has to
            // remove non-breaking spaces before it parses.
            if (Role == Qt::DisplayRole || Role == Qt::EditRole)
                return r.Rate ? kel::FormatAmount(*r.Rate) : QString();
            if (Role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable |
               (Index.isValid() && Editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
    }
    // Applies the edit to a copy, has Write store it, and only then puts the copy into Rows. If
    // the value is refused or the database fails, the grid keeps the old row.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override
    {
        if (!Index.isValid() || Role != Qt::EditRole || Index.row() >= Rows.size())
            return false;
        TRate changed = Rows.at(Index.row());
        if (Index.column() == TListOdsetkiForm::colData) {
            const QDate d = Value.toDate();
            if (!d.isValid())
                return false;
            changed.From = d;
        } else {
            const auto rate = Decimal::parseUserText(Value.toString().remove(QChar(0x00A0)));
            // Both ends are allowed: 0 and 1000 pass, -0.01 does not. The limit is tested before
            // rounding, so 1000.004 is refused although it would round to 1000.00. A rate of 7.254
            // is kept as 7.25.
            if (!rate || *rate < Decimal() || *rate > Decimal(1000)) {
                ShowError(QStringLiteral("Błędna wartość stawki: %1").arg(Value.toString()), m_window);
                return false;
            }
            changed.Rate = rate->round(2);
        }
        if (!Write(changed))
            return false;
        // The copy also carries the Id that Write filled in after an insert, so the next edit of
        // this row becomes an update.
        Rows[Index.row()] = changed;
        emit dataChanged(index(Index.row(), 0), index(Index.row(), TListOdsetkiForm::colCount - 1));
        return true;
    }

    // Writes a complete row at once; an incomplete new row waits for the rest.
    bool Write(TRate& Row)
    {
        // An incomplete row reports success, so setData keeps the half-filled row in memory. In a
        // new row the date alone stays there with Id 0; once the rate 7.25 follows, the row is
        // complete and is inserted.
        if (!Row.From.isValid() || !Row.Rate)
            return true;
        // The right is tested again at the moment of writing, with a message to the user, and not
        // only when the window opens.
        if (!TListOdsetkiForm::MayChangeRates(true))
            return false;
        try {
            if (Row.Id == 0) {
                // Storing the new id in the row is what separates the first write from later ones;
                // left at 0, every further edit would insert another rate.
                Row.Id = kel::interest::InsertRate(*DM->MirtConnection, Row.From, *Row.Rate);
            } else {
                kel::interest::UpdateRate(*DM->MirtConnection, Row.Id, Row.From, *Row.Rate);
            }
        } catch (const kel::db::DbError& e) {
            ShowError(e.message(), m_window);
            return false;
        }
        return true;
    }

    // Adds an empty row at the end, in memory only. With three rows present the new one gets index
    // 3, and Qt must be told that index before the list grows.
    void Append()
    {
        beginInsertRows({}, int(Rows.size()), int(Rows.size()));
        Rows.append(TRate{});
        endInsertRows();
    }
    // Touches only the list, not the database. The caller must pass an existing row: DeleteRow and
    // the Esc handling check the range first.
    void RemoveAt(int Row)
    {
        beginRemoveRows({}, Row, Row);
        Rows.removeAt(Row);
        endRemoveRows();
    }

private:
    // Used as the parent of error messages; the model does not own it.
    QWidget* m_window;
};

// Builds the grid and ties it to its model. The user's right is asked for quietly here and only
// sets what is enabled; the actions that change rates ask again and explain a refusal.
TListOdsetkiForm::TListOdsetkiForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("ListOdsetkiForm"));
    setWindowTitle(QStringLiteral("Tabela odsetek ustawowych"));
    resize(340, 420);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(6, 6, 6, 4);
    auto* bar = new QHBoxLayout();
    btnDodaj = new QPushButton(QStringLiteral("Dodaj"), ClientArea());
    btnDodaj->setObjectName(QStringLiteral("btnDodaj"));
    btnUsun = new QPushButton(QStringLiteral("Usuń"), ClientArea());
    btnUsun->setObjectName(QStringLiteral("btnUsun"));
    bar->addWidget(btnDodaj);
    bar->addWidget(btnUsun);
    bar->addStretch(1);
    layout->addLayout(bar);
    Grid = new QTableView(ClientArea());
    Grid->setObjectName(QStringLiteral("GridOdsetki"));
    m_model = new TRatesModel(this, this);
    Grid->setModel(m_model);
    ApplyGridLook(Grid);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    Grid->verticalHeader()->hide();
    Grid->setColumnWidth(colData, 130);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->installEventFilter(this);
    layout->addWidget(Grid, 1);
    // Rows are written as they are completed, so there is nothing left to confirm and only the
    // closing button is shown.
    btnOK->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));
    connect(btnDodaj, &QPushButton::clicked, this, &TListOdsetkiForm::AddRow);
    connect(btnUsun, &QPushButton::clicked, this, &TListOdsetkiForm::DeleteRow);
    // Without the right the table is only shown.
    const bool editable = MayChangeRates(false);
    m_model->Editable = editable;
    btnDodaj->setEnabled(editable);
    btnUsun->setEnabled(editable);
}

// The single place that decides who may change rates, used by the window and by its model. Tell
// chooses between a silent test, to enable buttons, and one that informs the user.
bool TListOdsetkiForm::MayChangeRates(bool Tell)
{
    // The rates decide the interest charged on the receivables.
    return HasRight(CurrentUserId, Right::ModifyReceivables, Tell);
}

QAbstractItemModel* TListOdsetkiForm::Model() const
{
    return m_model;
}

// Loads the rates on the first showing only; loading again on a later one would drop a row the
// user has begun but not completed.
void TListOdsetkiForm::FormShow()
{
    TBaseModalForm::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    Reload();
    Grid->setFocus();
}

void TListOdsetkiForm::Reload()
{
    try {
        TWaitCursor wait;
        m_model->Load();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    // Selecting the first row gives DeleteRow and the Enter key a current cell to work on. An
    // empty table is left without one.
    if (m_model->rowCount() > 0)
        Grid->setCurrentIndex(m_model->index(0, colData));
}

// Appends a row and opens its date cell at once. Nothing reaches the database until both cells are
// filled; Esc in the grid removes the row before that.
void TListOdsetkiForm::AddRow()
{
    if (!MayChangeRates(true))
        return;
    m_model->Append();
    const QModelIndex cell = m_model->index(m_model->rowCount() - 1, colData);
    Grid->setCurrentIndex(cell);
    Grid->setFocus();
    Grid->edit(cell);
}

// Removes the rate from the database first and from the grid afterwards, so a failed delete leaves
// the row visible. A row with Id 0 was never stored and is only taken out of the list.
void TListOdsetkiForm::DeleteRow()
{
    const int row = Grid->currentIndex().row();
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (!MayChangeRates(true))
        return;
    const int id = m_model->Rows.at(row).Id;
    if (!AskQuestion(QStringLiteral("Czy usunąć wybraną stawkę odsetek?"), this, false))
        return;
    if (id != 0) {
        try {
            kel::interest::DeleteRate(*DM->MirtConnection, id);
        } catch (const kel::db::DbError& e) {
            ShowError(e.message(), this);
            return;
        }
    }
    m_model->RemoveAt(row);
}

bool TListOdsetkiForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Enter starts editing the cell and Esc drops a new row not written
    // yet: the keys act in the grid, never on the window.
    // An open cell editor takes these keys itself; only those the grid gets
    // while no cell is edited arrive here.
    if (Watched == Grid && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter is consumed even when no cell is current; passed on, it could reach a button
            // of the window.
            if (Grid->currentIndex().isValid())
                Grid->edit(Grid->currentIndex());
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            const int row = Grid->currentIndex().row();
            // Only a row with Id 0 is dropped. On a stored rate Esc changes nothing, but it is
            // consumed as well, so that it does not close the window.
            if (row >= 0 && row < m_model->rowCount() && m_model->Rows.at(row).Id == 0)
                m_model->RemoveAt(row);
            return true;
        }
    }
    return TBaseModalForm::eventFilter(Watched, Event);
}

// ---- The note of several payments ----

class TNoteRowsModel : public QAbstractTableModel {
public:
    // Works directly on the form's vector and keeps no copy. The form must therefore outlive the
    // model and call Reset whenever it replaces the rows.
    TNoteRowsModel(QVector<TNoteRow>& Rows, QObject* Parent) : QAbstractTableModel(Parent), m_rows(Rows) {}

    // Called after a tick set through setData. Tick itself does not call it, so that CheckAll can
    // change many rows and refresh the window once.
    std::function<void()> Ticked;
    bool Editable = true;

    int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& Parent = {}) const override
    {
        return Parent.isValid() ? 0 : TEditNotaGrupowaForm::colCount;
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
            return {};
        switch (Section) {
        case TEditNotaGrupowaForm::colDokument: return QStringLiteral("Dokument");
        case TEditNotaGrupowaForm::colData: return QStringLiteral("Data wystawienia");
        case TEditNotaGrupowaForm::colRozliczono: return QStringLiteral("Rozliczono");
        case TEditNotaGrupowaForm::colKwota: return QStringLiteral("Kwota");
        case TEditNotaGrupowaForm::colTermin: return QStringLiteral("Termin płatności");
        case TEditNotaGrupowaForm::colSpoznienie: return QStringLiteral("Spóźnienie");
        case TEditNotaGrupowaForm::colOdsetki: return QStringLiteral("Naliczone odsetki");
        }
        // The tick column has no caption and ends up here.
        return QString();
    }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid() || Index.row() >= m_rows.size())
            return {};
        const TNoteRow& r = m_rows.at(Index.row());
        if (Role == Qt::CheckStateRole && Index.column() == TEditNotaGrupowaForm::colCheck)
            return r.Checked ? Qt::Checked : Qt::Unchecked;
        // The details of the interest calculation appear as a tooltip on the interest cell, and
        // only when there are any.
        if (Role == Qt::ToolTipRole && Index.column() == TEditNotaGrupowaForm::colOdsetki && !r.Details.isEmpty())
            return r.Details.trimmed();
        if (Role != Qt::DisplayRole)
            return {};
        switch (Index.column()) {
        case TEditNotaGrupowaForm::colDokument: return r.Document;
        case TEditNotaGrupowaForm::colData:
        case TEditNotaGrupowaForm::colRozliczono: return dateText(r.PaymentDate);
        case TEditNotaGrupowaForm::colKwota: return kel::FormatAmount(r.Amount);
        case TEditNotaGrupowaForm::colTermin: return dateText(r.DueDate);
        case TEditNotaGrupowaForm::colSpoznienie: return r.Lateness;
        case TEditNotaGrupowaForm::colOdsetki: return FormatAmount2(r.Interest);
        }
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (Editable && Index.column() == TEditNotaGrupowaForm::colCheck)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    // Accepts nothing but a change of the tick, and only while the model is editable; the other
    // columns are display only. It is the common path for a click in the grid and for the form's
    // SetChecked.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override
    {
        if (!Editable || !Index.isValid() || Index.column() != TEditNotaGrupowaForm::colCheck ||
            Role != Qt::CheckStateRole)
            return false;
        Tick(Index.row(), Value.toInt() == Qt::Checked);
        if (Ticked)
            Ticked();
        return true;
    }
    void Tick(int Row, bool Checked)
    {
        kel::interest::SetChecked(m_rows[Row], Checked);
        // The whole row is announced as changed, not just the tick column, so the other cells are
        // read again after SetChecked has worked on the row.
        emit dataChanged(index(Row, 0), index(Row, TEditNotaGrupowaForm::colCount - 1));
    }
    // The form has already exchanged the rows when this is called. The empty pair makes the view
    // forget its old indexes and read the row count and cells again.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    QVector<TNoteRow>& m_rows;
};

// Builds the window in its state for issuing a new note. FormShow changes it to the read-only view
// when SetNote has named an existing one, and the rows come only with Reload.
TEditNotaGrupowaForm::TEditNotaGrupowaForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("EditNotaGrupowaForm"));
    setWindowTitle(QStringLiteral("Nota odsetkowa"));
    resize(790, 500);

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
    auto* dateRow = new QHBoxLayout();
    edtData = new QDateEdit(ClientArea());
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtData->setCalendarPopup(true);
    edtData->setFixedWidth(120);
    InstallDateGuard(edtData);
    chkNierozliczone = new QCheckBox(QStringLiteral("Uwzględnij nierozliczone należności"), ClientArea());
    chkNierozliczone->setObjectName(QStringLiteral("chkNierozliczone"));
    dateRow->addWidget(edtData);
    dateRow->addSpacing(24);
    dateRow->addWidget(chkNierozliczone);
    dateRow->addStretch(1);
    header->addRow(QStringLiteral("Data wystawienia:"), dateRow);
    layout->addLayout(header);

    lblLista = new QLabel(
        QStringLiteral("Lista spóźnionych rozliczeń należności kontrahenta do których nie została jeszcze wystawiona "
                       "nota odsetkowa"),
        ClientArea());
    lblLista->setObjectName(QStringLiteral("lblLista"));
    lblLista->setWordWrap(true);
    layout->addWidget(lblLista);

    auto* tools = new QHBoxLayout();
    btnZaznacz = new QPushButton(QStringLiteral("Zaznacz wszystkie"), ClientArea());
    btnZaznacz->setObjectName(QStringLiteral("btnZaznacz"));
    btnZaznacz->setToolTip(QStringLiteral("Wybranie wszystkich pozycji"));
    btnOdznacz = new QPushButton(QStringLiteral("Odznacz wszystkie"), ClientArea());
    btnOdznacz->setObjectName(QStringLiteral("btnOdznacz"));
    btnOdznacz->setToolTip(QStringLiteral("Zliwkidowanie zaznaczenia wszystkich pozycji"));
    btnTabela = new QPushButton(QStringLiteral("Tabela odsetek ustawowych"), ClientArea());
    btnTabela->setObjectName(QStringLiteral("btnTabela"));
    // Each button as wide as its caption needs.
    for (QPushButton* b : {btnZaznacz, btnOdznacz, btnTabela})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
    tools->addWidget(btnZaznacz);
    tools->addWidget(btnOdznacz);
    tools->addStretch(1);
    tools->addWidget(btnTabela);
    layout->addLayout(tools);

    Grid = new QTableView(ClientArea());
    Grid->setObjectName(QStringLiteral("GridNoty"));
    m_model = new TNoteRowsModel(m_rows, this);
    Grid->setModel(m_model);
    ApplyGridLook(Grid);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A view does not take ownership of its delegates, so they get the grid as parent and are
    // freed with it.
    Grid->setItemDelegateForColumn(colKwota, new TRightAligned(Grid));
    Grid->setItemDelegateForColumn(colOdsetki, new TRightAligned(Grid));
    Grid->verticalHeader()->hide();
    Grid->setColumnWidth(colCheck, 28);
    Grid->setColumnWidth(colDokument, 150);
    Grid->setColumnWidth(colData, 100);
    Grid->setColumnWidth(colRozliczono, 84);
    Grid->setColumnWidth(colKwota, 96);
    Grid->setColumnWidth(colTermin, 100);
    Grid->setColumnWidth(colSpoznienie, 100);
    Grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Grid, 1);
    // The footer asks for its sums through this callback instead of being given values, so
    // showState only has to call update() after the rows change.
    m_footer = new TColumnFooter(
        Grid, [this] { return TColumnFooter::TCells{{colKwota, AmountFooter()}, {colOdsetki, InterestFooter()}}; },
        ClientArea());
    layout->addWidget(m_footer);

    btnOK->setText(QStringLiteral("Wystaw notę odsetkową do zaznaczonych"));
    // The caption switches between issuing and simulating. The width is taken from the simulation
    // text plus 44 pixels, whichever caption is shown, so the button keeps its size when the box
    // is toggled.
    btnOK->setFixedSize(btnOK->fontMetrics().horizontalAdvance(QStringLiteral("Symuluj notę odsetkową dla zaznaczonych")) +
                            44,
                        23);
    // No rows are loaded yet; showState enables the button once Reload has run.
    btnOK->setEnabled(false);
    PrintPanel = kel::demands::CreateCopiesPanel(this, &edtKopie);

    m_model->Ticked = [this] { showState(); };
    connect(btnZaznacz, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(btnOdznacz, &QPushButton::clicked, this, [this] { CheckAll(false); });
    connect(btnTabela, &QPushButton::clicked, this, [this] {
        TListOdsetkiForm rates(this);
        rates.ShowModal();
    });
    connect(chkNierozliczone, &QCheckBox::toggled, this, [this](bool On) {
        btnOK->setText(On ? QStringLiteral("Symuluj notę odsetkową dla zaznaczonych")
                          : QStringLiteral("Wystaw notę odsetkową do zaznaczonych"));
        // Before the first showing there is nothing to reload, since FormShow will read the box
        // itself. The view of an issued note does not depend on the box.
        if (m_shown && !m_showing)
            Reload();
    });
}

// Must be called before the window is shown, because FormShow and Reload choose their path by
// m_showing. An id of 0 means that a new note is to be made.
void TEditNotaGrupowaForm::SetNote(int NoteId)
{
    m_noteId = NoteId;
    m_showing = NoteId != 0;
}

// Adds up all listed rows, ticked or not: 100.00 ticked and 50.50 not ticked give 150.50.
QString TEditNotaGrupowaForm::AmountFooter() const
{
    Decimal sum;
    for (const TNoteRow& r : m_rows)
        sum += r.Amount;
    return kel::FormatNumber(sum, u",0.00 zł");
}

// Sums the Interest of every row without looking at its tick; whatever interest::SetChecked does
// to a row is already in that value.
QString TEditNotaGrupowaForm::InterestFooter() const
{
    Decimal sum;
    for (const TNoteRow& r : m_rows)
        sum += r.Interest;
    return FormatAmount2(sum);
}

// Goes through setData so that a tick set by code obeys the same rules as a click: it has no
// effect on an issued note and it refreshes the button and the footer.
void TEditNotaGrupowaForm::SetChecked(int Row, bool Checked)
{
    m_model->setData(m_model->index(Row, colCheck), Checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// Tick does not look at Editable, so an issued note has to be turned away here. The window's state
// is refreshed once after the loop, not once per row.
void TEditNotaGrupowaForm::CheckAll(bool Checked)
{
    if (m_showing)
        return;
    TWaitCursor wait;
    for (int r = 0; r < m_rows.size(); ++r)
        m_model->Tick(r, Checked);
    showState();
}

// Runs its setup on the first showing only. For an issued note it hides the selection controls,
// locks the date and the ticks and turns OK into a print button; this has to happen before Reload
// fills the window.
void TEditNotaGrupowaForm::FormShow()
{
    TBaseModalForm::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    if (m_showing) {
        btnZaznacz->hide();
        btnOdznacz->hide();
        chkNierozliczone->hide();
        edtData->setReadOnly(true);
        edtData->setButtonSymbols(QAbstractSpinBox::NoButtons);
        m_model->Editable = false;
        lblLista->setText(QStringLiteral("Lista należności do których została wystawiona nota"));
        btnOK->setText(QStringLiteral("Drukuj notę odsetkową"));
    }
    Reload();
    Grid->setFocus();
}

void TEditNotaGrupowaForm::Reload()
{
    try {
        TWaitCursor wait;
        kel::db::Connection& main = *DM->MirtConnection;
        if (m_showing) {
            const kel::interest::TNoteHeader h = kel::interest::LoadNoteHeader(main, m_noteId);
            // A customer set beforehand is kept; otherwise it comes from the note's header. It
            // must be known before the rows and the name are loaded, as both are looked up by it.
            if (m_customer == 0)
                m_customer = h.CustomerId;
            edtData->setDate(h.Date);
            m_rows = kel::interest::LoadIssuedRows(main, m_customer, m_noteId);
        } else {
            edtData->setDate(ServerDate(*DM));
            m_rows = kel::interest::LoadCandidates(main, m_customer, chkNierozliczone->isChecked());
            // New candidates start ticked, so by default the note covers everything listed and the
            // user removes what should stay out.
            for (TNoteRow& r : m_rows)
                kel::interest::SetChecked(r, true);
        }
        lblKontrahent->setText(kel::interest::CustomerName(main, m_customer));
    } catch (const kel::db::DbError& e) {
        // A failed load leaves an empty list instead of the previous rows, so nothing outdated can
        // be issued; showState then disables OK for a new note.
        m_rows.clear();
        ShowError(e.message(), this);
    }
    m_model->Reset();
    showState();
}

void TEditNotaGrupowaForm::showState()
{
    // A note of nothing would be a receivable of 0.00: OK waits for a tick.
    btnOK->setEnabled(m_showing ? m_noteId != 0 : kel::interest::AnyChecked(m_rows));
    m_footer->update();
}

// Returns false only when the print dialog was cancelled; an error while printing is shown and
// still returns true. The connection is a parameter because a simulated note can be read only
// through the transaction that wrote it.
bool TEditNotaGrupowaForm::print(int NoteId, kel::db::Connection& Connection)
{
    if (!askPrint(this, kel::reports::money::GetNotaOdsetkowaTemplate(), PrintPanel))
        return false;
    try {
        kel::reports::money::PrintNotaOdsetkowa(*TMirtReports::Of(this), NoteId, edtKopie->value(), 0, Connection);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this);
    }
    return true;
}

// Writes the note in a transaction of its own and prints it. True means the work is done and the
// window may close, which covers a simulation too; false, after a missing right or an error, keeps
// it open. Cancelling the print dialog does not undo an issued note, as the result of print is not
// looked at.
bool TEditNotaGrupowaForm::issue()
{
    const bool simulation = chkNierozliczone->isChecked();
    // An issued note is a new receivable of the customer; a simulation
    // keeps nothing.
    if (!simulation && !HasRight(CurrentUserId, Right::CreateReceivables, true))
        return false;
    // Declared outside the try block because the id is needed after the connection and its guard
    // are gone.
    kel::interest::TIssuedNote note;
    try {
        std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, false));
        // Declared after the connection and so destroyed before it: the guard still has a live
        // connection when it ends.
        kel::db::TransactionGuard guard(*tx);
        note = kel::interest::WriteNote(*tx, m_customer, edtData->date(), m_rows);
        if (simulation) {
            // The simulated note is printed from its own transaction, which
            // then ends without keeping anything.
            print(note.NoteId, *tx);
            // Must come after the printing, since the rollback removes the note the report reads.
            guard.rollback();
            return true;
        }
        // The commit has to come before the print below, which reads the note through the main
        // connection and could not see it earlier.
        guard.commit();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return false;
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this);
        return false;
    }
    m_noteId = note.NoteId;
    print(note.NoteId, *DM->MirtConnection);
    return true;
}

// The base handler runs first and its result is replaced on each path: mrNone after printing an
// issued note, after a refusal or an error, and mrOk once a note was issued or simulated.
void TEditNotaGrupowaForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    if (m_showing) {
        print(m_noteId, *DM->MirtConnection);
        SetModalResult(mrNone);
        return;
    }
    // The ticks are tested again here, apart from the button's state, so that an empty selection
    // does not get as far as issue().
    if (!kel::interest::AnyChecked(m_rows) || !issue()) {
        SetModalResult(mrNone);
        return;
    }
    SetModalResult(mrOk);
}

// ---- The note of one payment ----

TEditNotaOdsetkowaForm::TEditNotaOdsetkowaForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("EditNotaOdsetkowaForm"));
    setWindowTitle(QStringLiteral("Nota odsetkowa"));
    resize(460, 330);
    auto* form = new QFormLayout(ClientArea());
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Creates a value label under the given object name; the texts are filled in by FormShow once
    // the note is loaded.
    const auto label = [this](const char* Name) {
        auto* l = new QLabel(ClientArea());
        l->setObjectName(QString::fromLatin1(Name));
        return l;
    };
    lblKontrahent = label("lblKontrahent");
    QFont bold = lblKontrahent->font();
    bold.setBold(true);
    lblKontrahent->setFont(bold);
    lblNaleznosc = label("lblNaleznosc");
    lblZDnia = label("lblZDnia");
    lblTermin = label("lblTermin");
    lblDni = label("lblDni");
    lblKwota = label("lblKwota");
    lblOdsetki = label("lblOdsetki");
    lblOdsetki->setFont(bold);
    form->addRow(QStringLiteral("Kontrahent:"), lblKontrahent);
    form->addRow(QStringLiteral("Należność:"), lblNaleznosc);
    form->addRow(QStringLiteral("Z dnia:"), lblZDnia);
    form->addRow(QStringLiteral("Termin:"), lblTermin);
    form->addRow(QStringLiteral("Dni spóźnienia:"), lblDni);
    form->addRow(QStringLiteral("Kwota należności:"), lblKwota);
    auto* rateRow = new QHBoxLayout();
    edtStawka = new QLineEdit(ClientArea());
    edtStawka->setObjectName(QStringLiteral("edtStawka"));
    edtStawka->setFixedWidth(80);
    edtStawka->setAlignment(Qt::AlignRight);
    chkUstawowe = new QCheckBox(QStringLiteral("Ustawowe"), ClientArea());
    chkUstawowe->setObjectName(QStringLiteral("chkUstawowe"));
    rateRow->addWidget(edtStawka);
    rateRow->addWidget(new QLabel(QStringLiteral("%"), ClientArea()));
    rateRow->addSpacing(16);
    rateRow->addWidget(chkUstawowe);
    rateRow->addStretch(1);
    form->addRow(QStringLiteral("Stawka:"), rateRow);
    form->addRow(QStringLiteral("Kwota odsetek:"), lblOdsetki);
    btnTabela = new QPushButton(QStringLiteral("Tabela odsetek ustawowych"), ClientArea());
    btnTabela->setObjectName(QStringLiteral("btnTabela"));
    btnTabela->setMinimumWidth(btnTabela->fontMetrics().horizontalAdvance(btnTabela->text()) + 24);
    form->addRow(QString(), btnTabela);
    PrintPanel = kel::demands::CreateCopiesPanel(this, &edtKopie);
    btnOK->setText(QStringLiteral("Drukuj"));
    btnCancel->setText(QStringLiteral("Zamknij"));

    // textEdited reports only typing by the user, so the setText in FormShow does not start a
    // calculation.
    connect(edtStawka, &QLineEdit::textEdited, this, [this] { Recompute(); });
    // With the statutory rates chosen the typed rate cannot be edited. The interest is
    // recalculated both ways, because switching back brings the typed rate into use again.
    connect(chkUstawowe, &QCheckBox::toggled, this, [this](bool On) {
        edtStawka->setEnabled(!On);
        Recompute();
    });
    connect(btnTabela, &QPushButton::clicked, this, [this] {
        TListOdsetkiForm rates(this);
        rates.ShowModal();
        // The rates may have been changed in that window, and a statutory calculation depends on
        // them.
        Recompute();
    });
}

// Only the note's id is kept, and it must be set before the first showing; the receivable and the
// dates come from the loaded note.
void TEditNotaOdsetkowaForm::SetNote(int NoteId, int ReceivableId, const QDate& Date)
{
    Q_UNUSED(ReceivableId);
    Q_UNUSED(Date);
    m_noteId = NoteId;
}

// Loads the note once and shows its stored values, including the stored interest, without
// recalculating. If loading fails, the labels show what m_note holds by default and OK depends on
// its NoteId being set.
void TEditNotaOdsetkowaForm::FormShow()
{
    TBaseModalForm::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    try {
        m_note = kel::interest::LoadSingleNote(*DM->MirtConnection, m_noteId);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    lblKontrahent->setText(m_note.CustomerName);
    lblNaleznosc->setText(m_note.Document);
    lblZDnia->setText(dateText(m_note.DocumentDate));
    lblTermin->setText(dateText(m_note.DueDate));
    lblDni->setText(QString::number(m_note.Days));
    lblKwota->setText(FormatAmount2(m_note.Amount));
    {
        // Setting the box would otherwise emit toggled, and Recompute would put a fresh result in
        // place of the stored interest. The block ends with these braces, so later clicks work;
        // the enabled state of the rate field is set by hand below because the handler did not
        // run.
        const QSignalBlocker block(chkUstawowe);
        chkUstawowe->setChecked(m_note.Statutory);
    }
    edtStawka->setText(kel::FormatAmount(m_note.Rate));
    edtStawka->setEnabled(!m_note.Statutory);
    lblOdsetki->setText(FormatAmount2(m_note.Interest));
    btnOK->setEnabled(m_note.NoteId != 0);
}

// Calculates the interest from the note's days, amount and dates with the rate now on screen, and
// shows it. A rate that is empty or unreadable counts as 0, so half-typed input raises no message.
// If the database fails, the label keeps its last value.
void TEditNotaOdsetkowaForm::Recompute()
{
    const Decimal rate = Decimal::parseUserText(edtStawka->text().remove(QChar(0x00A0))).value_or(Decimal());
    QString details;
    try {
        const Decimal interest = CalculateInterest(m_note.Days, chkUstawowe->isChecked(), details, m_note.DueDate,
                                                   m_note.Amount, rate, m_note.NoteDate);
        lblOdsetki->setText(FormatAmount2(interest));
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TEditNotaOdsetkowaForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    // Set before anything else can return, so the window stays open whether printing succeeds,
    // fails or is cancelled; it is left with "Zamknij".
    SetModalResult(mrNone);
    // The id is tested first, so the print dialog does not open when no note was loaded.
    if (m_note.NoteId == 0 || !askPrint(this, kel::reports::money::GetRaportNotaTemplate(), PrintPanel))
        return;
    try {
        kel::reports::money::PrintRaportNota(*TMirtReports::Of(this), m_note.CustomerId, m_note.Description,
                                             edtKopie->value(), m_note.Interest, m_note.NoteDocument);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this);
    }
}

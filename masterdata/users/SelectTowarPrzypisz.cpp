/*
 * Lets an editor tick the goods assigned to one salesman for one customer and change the
 * commission parameters of that pair. The table model only holds the rows; a tick travels as a
 * signal to the window, which stores it through m_logic and then reads the whole list again, so
 * the grid shows what the database holds. Menu commands take the same path with many ids at once.
 * The parameters go another way: FormShow loads them into m_loaded, and FormClose compares the
 * controls with that copy and writes only when they differ.
 */
#include "masterdata/users/SelectTowarPrzypisz.h"

#include "core/MirtUtils.h"
#include "masterdata/users/LinkGrid.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>

using kel::Decimal;

// ---- model

void TTowarPrzypiszModel::SetRows(QList<TTowarPrzypisany> Rows)
{
    // A reset makes the view drop its selection, current cell and indexes, which is why reload
    // remembers the current row by its id beforehand.
    beginResetModel();
    m_rows = std::move(Rows);
    endResetModel();
}

int TTowarPrzypiszModel::rowCount(const QModelIndex& Parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return Parent.isValid() ? 0 : int(m_rows.size());
}

int TTowarPrzypiszModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TTowarPrzypiszModel::data(const QModelIndex& Index, int Role) const
{
    // An invalid index has row -1 and ends here too, before m_rows is read.
    if (Index.row() < 0 || Index.row() >= m_rows.size())
        return {};
    const TTowarPrzypisany& r = m_rows.at(Index.row());
    if (Role == Qt::DisplayRole) {
        switch (Index.column()) {
        case ColNazwa: return r.Nazwa;
        case ColSymbol: return r.Symbol;
        case ColSymbolProducenta: return r.SymbolProducenta;
        case ColGrupa: return r.Grupa;
        case ColPrzypisane: return r.Przypisany;
        }
    }
    if (Role == Qt::CheckStateRole && Index.column() == ColPrzypisane)
        return r.Przypisany ? Qt::Checked : Qt::Unchecked;
    // The id is given for every column, so reload can ask for it with whichever cell is current.
    if (Role == Qt::UserRole)
        return r.Id;
    return {};
}

QVariant TTowarPrzypiszModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    switch (Section) {
    case ColNazwa: return QStringLiteral("Nazwa");
    case ColSymbol: return QStringLiteral("Symbol");
    case ColSymbolProducenta: return QStringLiteral("Symbol producenta");
    case ColGrupa: return QStringLiteral("Grupa");
    case ColPrzypisane: return QStringLiteral("Przypisane");
    }
    return {};
}

Qt::ItemFlags TTowarPrzypiszModel::flags(const QModelIndex& Index) const
{
    // Without the checkable flag the other columns offer no tick to change; setData refuses them
    // as well.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Index.column() == ColPrzypisane)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TTowarPrzypiszModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    if (Role != Qt::CheckStateRole || Index.column() != ColPrzypisane)
        return false;
    // The window stores the change and reloads the list.
    emit ToggleRequested(Index.row(), Qt::CheckState(Value.toInt()) == Qt::Checked);
    // The result is false because the model changed nothing itself. The slot connected in the
    // window runs during the emit and normally resets the model, so Index may be stale by now and
    // must not be used after it.
    return false;
}

// ---- window

TSelectTowarPrzypiszForm::TSelectTowarPrzypiszForm(QWidget* Owner, kel::db::Connection* Connection, int UserId,
                                                   int CustomerId)
    : TBaseModalForm(Owner, Connection)
    , m_logic(QueryConnection(), UserId, CustomerId)
{
    setObjectName(QStringLiteral("SelectTowarPrzypiszForm"));
    setWindowTitle(QStringLiteral("Wybierz towary przypisane pracownikowi dla wybranego kontrahenta"));

    lblHandlowiec = new QLabel(ClientArea());
    lblKontrahent = new QLabel(ClientArea());
    QFont bold = lblHandlowiec->font();
    bold.setBold(true);
    lblHandlowiec->setFont(bold);
    lblKontrahent->setFont(bold);
    edtDniPlatnosci = new QSpinBox(ClientArea());
    // The spin box clamps to this range, both for typed days and for the stored value FormShow
    // puts in.
    edtDniPlatnosci->setRange(0, 9999);
    edtDniPlatnosci->setMaximumWidth(90);
    edtProg = new QLineEdit(ClientArea());
    edtProg->setAlignment(Qt::AlignRight);
    edtProg->setMaximumWidth(120);
    edtProgProc = new QLineEdit(ClientArea());
    edtProgProc->setAlignment(Qt::AlignRight);
    edtProgProc->setMaximumWidth(90);
    // Shown formatted again once left, as the stored value reads.
    connect(edtProg, &QLineEdit::editingFinished, this, [this] {
        // The text goes through the same parsing that FormClose saves with, so the user sees the
        // value to be stored: an entry read as 1234.56 comes back as 1235. Text that can't be
        // parsed falls back to the loaded threshold.
        edtProg->setText(FormatAmount2(Decimal(parametersFromControls().Prog)));
    });
    connect(edtProgProc, &QLineEdit::editingFinished, this, [this] {
        // The percent sign added here is stripped again by parametersFromControls, so the field
        // can be read back as often as needed.
        edtProgProc->setText(FormatAmount2(parametersFromControls().ProgProc) + QStringLiteral(" %"));
    });

    auto* header = new QFormLayout;
    header->addRow(QStringLiteral("Handlowiec:"), lblHandlowiec);
    header->addRow(QStringLiteral("Kontrahent:"), lblKontrahent);
    auto* parameters = new QFormLayout;
    parameters->setRowWrapPolicy(QFormLayout::DontWrapRows);
    parameters->addRow(QStringLiteral("Dodatkowy bufor terminu płatności dla prowizji (dni):"), edtDniPlatnosci);
    parameters->addRow(QStringLiteral("Próg obrotu poniżej którego podstawa prowizji wyliczana jest wg określonego "
                                      "niżej procentu:"),
                       edtProg);
    parameters->addRow(QStringLiteral("Procent podstawy do wyliczenia prowizji poniżej wyznaczonego progu:"),
                       edtProgProc);

    m_model = new TTowarPrzypiszModel(this);
    gridTowary = new QTableView(ClientArea());
    gridTowary->setObjectName(QStringLiteral("gridTowary"));
    gridTowary->setModel(m_model);
    gridTowary->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridTowary->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view doesn't take ownership of a column delegate; passing the grid as parent is what
    // frees it.
    gridTowary->setItemDelegateForColumn(TTowarPrzypiszModel::ColPrzypisane, new TCheckCellDelegate(gridTowary));
    gridTowary->horizontalHeader()->resizeSection(TTowarPrzypiszModel::ColNazwa, 260);
    connect(m_model, &TTowarPrzypiszModel::ToggleRequested, this, [this](int Row, bool On) { SetRow(Row, On); });

    pmTowary = new QMenu(this);
    connect(pmTowary->addAction(QStringLiteral("Zaznacz wybrane")), &QAction::triggered, this,
            &TSelectTowarPrzypiszForm::ZaznaczWybrane);
    connect(pmTowary->addAction(QStringLiteral("Wyczyść wybrane")), &QAction::triggered, this,
            &TSelectTowarPrzypiszForm::WyczyscWybrane);
    pmTowary->addSeparator();
    connect(pmTowary->addAction(QStringLiteral("Zaznacz wszystko")), &QAction::triggered, this,
            &TSelectTowarPrzypiszForm::ZaznaczWszystko);
    connect(pmTowary->addAction(QStringLiteral("Wyczyść wszystko")), &QAction::triggered, this,
            &TSelectTowarPrzypiszForm::WyczyscWszystko);
    gridTowary->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view reports the position relative to its viewport, so mapping from the grid itself
    // would shift the menu by the height of the header.
    connect(gridTowary, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Pos) { pmTowary->exec(gridTowary->viewport()->mapToGlobal(Pos)); });

    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(6, 6, 6, 2);
    client->addLayout(header);
    client->addLayout(parameters);
    client->addWidget(gridTowary, 1);

    // "Zamknij" is the only button; "Pokaż ukryte" stands beside it.
    btnOK->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));
    btnCancel->setToolTip(QStringLiteral("Zamknij okno"));
    chkPokazUkryte = new QCheckBox(QStringLiteral("Pokaż ukryte"), PanelBottom);
    BottomLayout()->insertWidget(0, chkPokazUkryte);
    connect(chkPokazUkryte, &QCheckBox::toggled, this, [this] {
        if (!m_opening)
            reload(true);
    });
    resize(760, 520);
}

void TSelectTowarPrzypiszForm::FormShow()
{
    TBaseModalForm::FormShow();
    // While this is set, a change of the "Pokaż ukryte" box doesn't start a second load.
    m_opening = true;
    TWaitCursor wait;
    try {
        lblHandlowiec->setText(m_logic.SalesmanName());
        lblKontrahent->setText(m_logic.CustomerName());
        // The copy is taken before the controls are filled, since it is both the baseline for
        // FormClose and the fallback for unreadable text.
        m_loaded = m_logic.LoadParameters();
        edtDniPlatnosci->setValue(m_loaded.DniPlatnosci);
        edtProg->setText(FormatAmount2(Decimal(m_loaded.Prog)));
        edtProgProc->setText(FormatAmount2(m_loaded.ProgProc) + QStringLiteral(" %"));
        m_model->SetRows(m_logic.Goods(chkPokazUkryte->isChecked()));
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    m_opening = false;
}

TPrzypisanieParametry TSelectTowarPrzypiszForm::parametersFromControls() const
{
    // Starting from the loaded values means a field that fails to parse keeps its old value and
    // doesn't count as a change.
    TPrzypisanieParametry p = m_loaded;
    p.DniPlatnosci = edtDniPlatnosci->value();
    QString prog = edtProg->text();
    if (const auto v = Decimal::parseUserText(prog))
        p.Prog = int(v->round(0).toLongLong());
    QString percent = edtProgProc->text();
    percent.remove(QLatin1Char('%'));
    // Two decimals are kept, so 33.333 becomes 33.33, while the threshold above is rounded to a
    // whole number.
    if (const auto v = Decimal::parseUserText(percent))
        p.ProgProc = v->round(2);
    return p;
}

void TSelectTowarPrzypiszForm::FormClose()
{
    // Whichever way the window closes, the typed parameters are kept.
    TBaseModalForm::FormClose();
    const TPrzypisanieParametry now = parametersFromControls();
    if (now == m_loaded)
        return;
    QString error;
    // The baseline moves only after a successful save, so a repeated close writes nothing twice. A
    // failure is shown but doesn't hold the window open.
    if (m_logic.SaveParameters(now, error))
        m_loaded = now;
    else
        ShowError(error, this, QStringLiteral("Wywołanie ExecSQL"));
}

void TSelectTowarPrzypiszForm::reload(bool Hourglass)
{
    const QModelIndex current = gridTowary->currentIndex();
    // The id is remembered rather than the row number, because the new list may be shorter, longer
    // or ordered differently. Without a current cell it is 0.
    const int id = current.isValid() ? m_model->data(current, Qt::UserRole).toInt() : 0;
    const int column = current.isValid() ? current.column() : 0;
    const int top = gridTowary->verticalScrollBar()->value();
    std::optional<TWaitCursor> wait;
    if (Hourglass)
        wait.emplace();
    try {
        // Goods runs before SetRows is entered, so when it throws, the old rows, selection and
        // scroll position stay as they were.
        m_model->SetRows(m_logic.Goods(chkPokazUkryte->isChecked()));
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->Rows().at(r).Id == id) {
            gridTowary->setCurrentIndex(m_model->index(r, column));
            break;
        }
    // This comes after setCurrentIndex, which may itself scroll the grid to bring the cell into
    // view.
    gridTowary->verticalScrollBar()->setValue(top);
}

void TSelectTowarPrzypiszForm::setIds(const QList<int>& Ids, bool On, bool Hourglass)
{
    // Nothing selected or nothing pending ends here, without a database call or a reload.
    if (Ids.isEmpty())
        return;
    TToggleResult r;
    {
        // The inner block ends the wait cursor before an error box can open.
        std::optional<TWaitCursor> wait;
        if (Hourglass)
            wait.emplace();
        r = m_logic.SetAssigned(Ids, On);
    }
    if (!r.Ok)
        ShowError(r.Error, this, QStringLiteral("Wywołanie ExecSQL"));
    // The list is read again after a refusal too, so the ticks return to the stored state.
    reload(Hourglass);
}

void TSelectTowarPrzypiszForm::SetRow(int Row, bool On)
{
    // The row number comes from outside through the signal, so it is checked against the present
    // list.
    if (Row < 0 || Row >= m_model->rowCount())
        return;
    // Making the clicked cell current lets reload find the same goods again afterwards.
    gridTowary->setCurrentIndex(m_model->index(Row, TTowarPrzypiszModel::ColPrzypisane));
    setIds({m_model->Rows().at(Row).Id}, On, false);
}

QList<int> TSelectTowarPrzypiszForm::selectedIds() const
{
    QList<int> ids;
    // selectedRows gives one index per fully selected row, so no id is repeated. The ids are
    // copied out before setIds reloads the list and invalidates the indexes.
    for (const QModelIndex& i : gridTowary->selectionModel()->selectedRows())
        ids << m_model->Rows().at(i.row()).Id;
    return ids;
}

void TSelectTowarPrzypiszForm::ZaznaczWybrane()
{
    // Rows already ticked are passed along too, unlike in ZaznaczWszystko.
    setIds(selectedIds(), true, true);
}

void TSelectTowarPrzypiszForm::WyczyscWybrane()
{
    setIds(selectedIds(), false, true);
}

void TSelectTowarPrzypiszForm::ZaznaczWszystko()
{
    // Only the rows not ticked yet are called for.
    setIds(TTowarPrzypiszLogic::Pending(m_model->Rows(), true), true, true);
}

void TSelectTowarPrzypiszForm::WyczyscWszystko()
{
    // The two false values belong together: one picks the rows that need clearing, the other is
    // the state stored. Only loaded rows are considered, so goods left out under the current
    // "Pokaż ukryte" setting keep their assignment.
    setIds(TTowarPrzypiszLogic::Pending(m_model->Rows(), false), false, true);
}

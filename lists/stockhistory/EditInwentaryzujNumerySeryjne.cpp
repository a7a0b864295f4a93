/*
 * Shows three grids of serial numbers for one stocktaking line and lets the user move numbers
 * between them or retype them. The grids hold no state of their own: m_serials owns the lists, and
 * fill() rebuilds every grid from it. Button and menu changes go through run(), typed ones through
 * numberEdited(); both end in fill() on success, or in an error message and reload() on failure.
 * Rows are tied to their records by the id stored in column 0, and m_filling separates the form's
 * own cell writes from the user's.
 */
#include "lists/stockhistory/EditInwentaryzujNumerySeryjne.h"

#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Builds an empty grid with the settings the three lists share. Column 0 takes the spare width and
// is where fill() puts the number and its id. Editing is off by default, so a grid that accepts
// typing has to turn its triggers on afterwards, as the constructor does for GridPo.
QTableWidget* serialGrid(QWidget* Parent, const QStringList& Captions, const char* Name)
{
    auto* grid = new QTableWidget(0, int(Captions.size()), Parent);
    grid->setObjectName(QString::fromLatin1(Name));
    grid->setHorizontalHeaderLabels(Captions);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    return grid;
}

// The button takes its text, tooltip and enabled state from the action, so UpdateActions() only
// has to switch the action and the button and the menu entry follow together.
QToolButton* actionButton(QWidget* Parent, QAction* Action)
{
    auto* b = new QToolButton(Parent);
    b->setDefaultAction(Action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

} // namespace

// Only builds the widgets and wires the signals; the lists are read later, in FormShow(). Counted
// is shown in the header as given and also handed to m_serials.
TEditInwentaryzujNumerySeryjneForm::TEditInwentaryzujNumerySeryjneForm(QWidget* Owner, kel::db::Connection* Connection,
                                                                       int GoodsId, int LineId, int StocktakingId,
                                                                       int Counted, bool ReadOnly)
    : TBaseModalForm(Owner, Connection)
    , m_serials(QueryConnection(), GoodsId, LineId, StocktakingId, Counted)
    , m_readOnly(ReadOnly)
{
    setObjectName(QStringLiteral("EditInwentaryzujNumerySeryjneForm"));
    setWindowTitle(QStringLiteral("Inwentaryzacja - numery seryjne"));
    // The read-only window hides two grids and the buttons further down, so it needs less than
    // half the width.
    resize(ReadOnly ? 460 : 1080, 480);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(6, 6, 6, 6);
    auto* header = new QWidget(ClientArea());
    auto* form = new QFormLayout(header);
    form->setContentsMargins(0, 0, 0, 0);
    lblDokument = new QLabel(header);
    lblMagazyn = new QLabel(header);
    lblData = new QLabel(header);
    lblTowar = new QLabel(header);
    form->addRow(QStringLiteral("Dokument:"), lblDokument);
    form->addRow(QStringLiteral("Magazyn:"), lblMagazyn);
    form->addRow(QStringLiteral("Data:"), lblData);
    form->addRow(QStringLiteral("Towar:"), lblTowar);
    lblDoInwentaryzacji = new QLabel(QStringLiteral("Do inwentaryzacji: %1").arg(Counted), header);
    lblDoInwentaryzacji->setObjectName(QStringLiteral("lblDoInwentaryzacji"));
    form->addRow(lblDoInwentaryzacji);
    layout->addWidget(header);

    auto* lists = new QHBoxLayout;
    layout->addLayout(lists, 1);
    auto* before = new QGroupBox(QStringLiteral("Stan przed inwentaryzacją"), ClientArea());
    before->setToolTip(QStringLiteral("Numery seryjne przed wykonaniem inwentaryzacji"));
    auto* beforeLayout = new QVBoxLayout(before);
    GridPrzed = serialGrid(before, {QStringLiteral("Numer seryjny")}, "GridPrzed");
    beforeLayout->addWidget(GridPrzed);
    lists->addWidget(before, 1);

    GridMagazyn = serialGrid(ClientArea(), {QStringLiteral("Numery seryjne w magazynie")}, "GridMagazyn");
    lists->addWidget(GridMagazyn, 1);

    actUwzglednij = new QAction(QStringLiteral("Uwzględnij istniejący numer seryjny"), this);
    actUwzglednij->setObjectName(QStringLiteral("actUwzglednij"));
    actUwzglednij->setToolTip(QStringLiteral("Uwzględnij numer seryjny na stanie po inwentaryzacji"));
    actUsun = new QAction(QStringLiteral("Usuń numer seryjny ze stanu magazynowego"), this);
    actUsun->setObjectName(QStringLiteral("actUsun"));
    actUsun->setToolTip(QStringLiteral("Wyrzuć numer seryjny ze stanu magazynowego"));
    actUzupelnij = new QAction(QStringLiteral("Uzupełnij pustymi numerami seryjnymi"), this);
    actUzupelnij->setObjectName(QStringLiteral("actUzupelnij"));
    actUzupelnij->setToolTip(QStringLiteral("Uzupełnij numery seryjne na stanie po inwentaryzacji"));
    connect(actUwzglednij, &QAction::triggered, this, &TEditInwentaryzujNumerySeryjneForm::Include);
    connect(actUsun, &QAction::triggered, this, &TEditInwentaryzujNumerySeryjneForm::Remove);
    connect(actUzupelnij, &QAction::triggered, this, &TEditInwentaryzujNumerySeryjneForm::FillEmpty);

    auto* buttons = new QWidget(ClientArea());
    auto* buttonLayout = new QVBoxLayout(buttons);
    buttonLayout->addStretch();
    for (QAction* a : {actUwzglednij, actUsun, actUzupelnij})
        buttonLayout->addWidget(actionButton(buttons, a));
    buttonLayout->addStretch();
    buttons->setMaximumWidth(290);
    lists->addWidget(buttons);

    auto* after = new QWidget(ClientArea());
    auto* afterLayout = new QVBoxLayout(after);
    afterLayout->setContentsMargins(0, 0, 0, 0);
    GridPo = serialGrid(after, {QStringLiteral("Numery seryjne na magazynie po inwentaryzacji"),
                                QStringLiteral("Z inwentaryzacji")},
                        "GridPo");
    GridPo->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Triggers alone do not make a cell editable: fill() also sets the flags of each item, and it
    // leaves the tick column without the editable flag, so only the number can be typed.
    if (!ReadOnly)
        GridPo->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    afterLayout->addWidget(GridPo, 1);
    lblUporzadkowano = new QLabel(after);
    lblUporzadkowano->setObjectName(QStringLiteral("lblUporzadkowano"));
    afterLayout->addWidget(lblUporzadkowano);
    lists->addWidget(after, ReadOnly ? 3 : 2);

    auto* poolMenu = new QMenu(this);
    poolMenu->addAction(actUwzglednij);
    auto* afterMenu = new QMenu(this);
    afterMenu->addActions({actUsun, actUzupelnij});
    // The position arrives in viewport coordinates because the grid is a scroll area, hence the
    // mapping through viewport() and not through the grid itself, which would be off by the
    // header's height.
    connect(GridMagazyn, &QWidget::customContextMenuRequested, this, [this, poolMenu](const QPoint& P) {
        if (!m_readOnly)
            poolMenu->exec(GridMagazyn->viewport()->mapToGlobal(P));
    });
    connect(GridPo, &QWidget::customContextMenuRequested, this, [this, afterMenu](const QPoint& P) {
        if (!m_readOnly)
            afterMenu->exec(GridPo->viewport()->mapToGlobal(P));
    });
    // This signal also fires when the program changes a cell, not just after typing, so fill()
    // must hold m_filling while it writes.
    connect(GridPo, &QTableWidget::cellChanged, this, &TEditInwentaryzujNumerySeryjneForm::numberEdited);

    btnOK->setText(QStringLiteral("Zapisz"));
    if (ReadOnly) {
        // Only what stays in stock, to be looked at.
        before->hide();
        GridMagazyn->hide();
        buttons->hide();
        btnOK->hide();
        btnCancel->setText(QStringLiteral("&Zamknij"));
    }
}

void TEditInwentaryzujNumerySeryjneForm::FormShow()
{
    TBaseModalForm::FormShow();
    // The common look stretches the last column; here the numbers take the
    // room and the tick keeps its header's width.
    GridPo->horizontalHeader()->setStretchLastSection(false);
    // The first read happens here, once the base class has done its own show work.
    reload();
}

void TEditInwentaryzujNumerySeryjneForm::reload()
{
    // After a failed read the error is shown and fill() still runs, so the grids show whatever
    // m_serials holds at that point and the actions are brought in line with it.
    try {
        TWaitCursor wait;
        m_serials.Reload();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    fill();
}

void TEditInwentaryzujNumerySeryjneForm::fill()
{
    const kel::stockhistory::TStocktakingLineHeader& h = m_serials.Header();
    lblDokument->setText(h.Number);
    lblMagazyn->setText(h.Warehouse);
    lblData->setText(h.Date.isValid() ? h.Date.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    lblTowar->setText(h.Goods);

    // Must be set before the first cell is written: numberEdited() would otherwise take each new
    // cell of GridPo for a typed number and call Rename() on it.
    m_filling = true;
    const auto put = [](QTableWidget* Grid, const QList<kel::stockhistory::TSerialNumberRow>& Rows, bool Flags,
                        bool Editable) {
        // The focused id is read before the rows go, because clearing the grid deletes the items
        // that carry it. Going by id and not by row keeps the focus on the same number when its
        // position shifts.
        const int focused = focusedId(Grid);
        // Dropping to zero rows first discards the old items and the current cell, so the check
        // after the loop can tell whether the focused number was found again.
        Grid->setRowCount(0);
        Grid->setRowCount(int(Rows.size()));
        for (int r = 0; r < Rows.size(); ++r) {
            auto* number = new QTableWidgetItem(Rows[r].Number);
            // The id travels with the cell; focusedId() and numberEdited() read it back from this
            // role to know which record is meant.
            number->setData(Qt::UserRole, Rows[r].Id);
            if (!Editable)
                number->setFlags(number->flags() & ~Qt::ItemIsEditable);
            Grid->setItem(r, 0, number);
            if (Flags) {
                auto* made = new QTableWidgetItem;
                // The flags leave out ItemIsUserCheckable, so the tick shows the row's
                // FromStocktaking value but a click cannot change it.
                made->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                made->setCheckState(Rows[r].FromStocktaking ? Qt::Checked : Qt::Unchecked);
                Grid->setItem(r, 1, made);
            }
            if (Rows[r].Id == focused)
                Grid->setCurrentCell(r, 0);
        }
        // When the focused number has left this list, as after Remove(), or nothing was focused
        // before, the first row becomes current, so a filled grid has a row for the actions to
        // work on.
        if (Grid->rowCount() > 0 && !Grid->currentIndex().isValid())
            Grid->setCurrentCell(0, 0);
    };
    put(GridPrzed, m_serials.Before(), false, false);
    put(GridMagazyn, m_serials.Pool(), false, false);
    // Only this grid gets the tick column, and its numbers can be typed unless the window is
    // read-only.
    put(GridPo, m_serials.Chosen(), true, !m_readOnly);
    m_filling = false;

    lblUporzadkowano->setText(m_serials.ProgressText());
    QPalette palette = lblUporzadkowano->palette();
    // The text stays red until m_serials reports the line complete. The normal colour comes from
    // the form's palette, not the label's, which may still hold the red of an earlier fill.
    palette.setColor(QPalette::WindowText, m_serials.Complete() ? this->palette().color(QPalette::WindowText) : Qt::red);
    lblUporzadkowano->setPalette(palette);
    UpdateActions();
}

// Returns the id stored in the current row, or 0 when no row is current or its cell has no item.
// Include() and Remove() act only on ids above 0, so 0 serves as "nothing chosen".
int TEditInwentaryzujNumerySeryjneForm::focusedId(QTableWidget* Grid)
{
    const int row = Grid->currentRow();
    if (row < 0 || !Grid->item(row, 0))
        return 0;
    return Grid->item(row, 0)->data(Qt::UserRole).toInt();
}

// The conditions come from the lists in m_serials, so this has to run after every change to them;
// fill() calls it last for that reason.
void TEditInwentaryzujNumerySeryjneForm::UpdateActions()
{
    actUwzglednij->setEnabled(!m_readOnly && m_serials.CanInclude());
    actUsun->setEnabled(!m_readOnly && m_serials.CanRemove());
    actUzupelnij->setEnabled(!m_readOnly && m_serials.CanFill());
}

// Common path of Include(), Remove() and FillEmpty(). It does nothing in a read-only window, so
// these public methods change nothing there even when called directly and not through a disabled
// action.
void TEditInwentaryzujNumerySeryjneForm::run(const std::function<void()>& Change)
{
    if (m_readOnly)
        return;
    try {
        // The wait cursor lives only inside the try block, so it is gone before the error message
        // opens.
        TWaitCursor wait;
        Change();
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), this);
        // After a failure the lists are read afresh rather than just redrawn, since the change may
        // have stopped partway and left m_serials out of step with the database.
        reload();
        return;
    }
    fill();
}

void TEditInwentaryzujNumerySeryjneForm::Include()
{
    const int id = focusedId(GridMagazyn);
    // CanInclude() is asked again here because the method is public and can be reached without the
    // action that UpdateActions() disables.
    if (id > 0 && m_serials.CanInclude())
        run([&] { m_serials.Include(id); });
}

void TEditInwentaryzujNumerySeryjneForm::Remove()
{
    const int id = focusedId(GridPo);
    if (id > 0)
        run([&] { m_serials.Remove(id); });
}

void TEditInwentaryzujNumerySeryjneForm::FillEmpty()
{
    if (m_serials.CanFill())
        run([&] { m_serials.FillEmpty(); });
}

// Passes a typed number to m_serials at once, but leaves the redraw and any message for later:
// fill() deletes the items of the very grid whose signal is still being handled.
void TEditInwentaryzujNumerySeryjneForm::numberEdited(int Row, int Column)
{
    // Lets through only typing in the number column; writes made by fill() and changes in the tick
    // column end here.
    if (m_filling || m_readOnly || Column != 0 || !GridPo->item(Row, 0))
        return;
    const int id = GridPo->item(Row, 0)->data(Qt::UserRole).toInt();
    const QString number = GridPo->item(Row, 0)->text();
    QString failure;
    try {
        // The error text is kept in a string because the exception itself is gone by the time the
        // queued call runs. On success the queued call redraws from m_serials, so the grid shows
        // the number as it is held there.
        m_serials.Rename(id, number);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The grid is rebuilt once its own change signal is over.
    QMetaObject::invokeMethod(
        this,
        [this, failure] {
            if (!failure.isEmpty()) {
                ShowError(failure, this);
                reload();
            } else {
                fill();
            }
        },
        Qt::QueuedConnection);
}

// Moving the focus to the grid makes the open editor commit its text, which raises cellChanged and
// so runs numberEdited() with its Rename() before the base class handles OK. Without that step the
// last typed number would miss the save.
void TEditInwentaryzujNumerySeryjneForm::btnOKClick()
{
    // An edit still open is posted before the window closes.
    // (An editor open in the grid holds the focus inside it.)
    if (QWidget* editor = QApplication::focusWidget(); editor && editor != GridPo && GridPo->isAncestorOf(editor))
        GridPo->setFocus();
    TBaseModalForm::btnOKClick();
}

/*
 * Shows the texts of one printout kind beside their translations and stores each translation as
 * soon as its cell edit is committed. The grid passes a finished edit to the model's setData,
 * which writes it to the database and then updates its own row; a failed write comes back as a
 * signal that the window shows as an error. Refresh and closing first commit the cell still being
 * edited, because reloading or closing would otherwise drop its text.
 */
#include "masterdata/languages/ListPoleJezyk.h"

#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Column positions in the model. ColumnCount must stay last, since columnCount returns it.
enum Column { ColPolish, ColText, ColDescription, ColumnCount };

} // namespace

// ---------------------------------------------------------------- model

TTranslationModel::TTranslationModel(kel::db::Connection& Connection, QObject* Parent)
    : QAbstractTableModel(Parent)
    , m_connection(Connection)
{
}

// Replaces all rows in one model reset. A reset makes the view forget its current cell, which is
// why Refresh looks the row up again by id.
void TTranslationModel::Load(int LanguageId, int DocumentType)
{
    beginResetModel();
    m_rows = kel::lang::LoadTranslations(m_connection, LanguageId, DocumentType);
    endResetModel();
}

int TTranslationModel::rowCount(const QModelIndex& Parent) const
{
    // The table is flat, so a valid parent has no children.
    return Parent.isValid() ? 0 : int(m_rows.size());
}

int TTranslationModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TTranslationModel::data(const QModelIndex& Index, int Role) const
{
    // Display and edit roles return the same value, so the cell editor opens with the present
    // translation instead of an empty field.
    if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole))
        return QVariant();
    const kel::lang::Translation& row = m_rows.at(Index.row());
    switch (Index.column()) {
    case ColPolish:
        return row.Polish;
    case ColText:
        return row.Text;
    case ColDescription:
        return row.Description;
    default:
        return QVariant();
    }
}

QVariant TTranslationModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    switch (Section) {
    case ColPolish:
        return QStringLiteral("Nagłówek polski");
    case ColText:
        return QStringLiteral("Tłumaczenie");
    case ColDescription:
        return QStringLiteral("Opis nagłówka");
    default:
        return QVariant();
    }
}

Qt::ItemFlags TTranslationModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(Index);
    if (Index.isValid() && Index.column() == ColText)
        f |= Qt::ItemIsEditable;
    return f;
}

// Takes edits of the translation column only. The database is written before m_rows, so after a
// failed write the grid still shows the stored text and the caller gets false.
bool TTranslationModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    if (!Index.isValid() || Index.column() != ColText || Role != Qt::EditRole)
        return false;
    kel::lang::Translation& row = m_rows[Index.row()];
    const QString text = Value.toString();
    // Leaving a cell unchanged counts as success but costs no write.
    if (text == row.Text)
        return true;
    try {
        kel::lang::WriteTranslation(m_connection, row.Id, text);
    } catch (const kel::db::DbError& e) {
        emit WriteFailed(e.message());
        return false;
    }
    row.Text = text;
    emit dataChanged(Index, Index);
    return true;
}

// ---------------------------------------------------------------- grid

void TTranslationGrid::CommitPending()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The cell editor is the viewport's visible child.
    QWidget* editor = nullptr;
    // The search stops at direct children of the viewport, so widgets inside the editor itself are
    // not picked up.
    for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            editor = w;
    if (!editor)
        return;
    // The order matters: commitData sends the text through the delegate to setData, and
    // closeEditor then gives the editor up. NoHint keeps the view from opening another cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// ---------------------------------------------------------------- window

TListPole_JezykForm::TListPole_JezykForm(QWidget* Owner, int LanguageId, const QString& LanguageName,
                                         int DocumentType, const QString& DocumentName)
    : TBaseModalForm(Owner)
    , m_language(LanguageId)
    , m_type(DocumentType)
{
    // Both names are filled in by one arg call, so a % sign inside the first is not treated as a
    // placeholder. "faktura sprzedaży" and "English" give „faktura sprzedaży” dla języka
    // „English”.
    setWindowTitle(QStringLiteral("Wersja języka wydruku „%1” dla języka „%2”").arg(DocumentName, LanguageName));
    PanelBottom->hide();
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    Grid = new TTranslationGrid(ClientArea());
    Grid->setObjectName(QStringLiteral("GridPole"));
    Model = new TTranslationModel(QueryConnection(), this);
    Grid->setModel(Model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Typing on the current cell starts editing at once, so Refresh puts the cursor in the
    // translation column.
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    Grid->setWordWrap(true);
    // Together with word wrap this lets a row grow to the height of a long text.
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setColumnWidth(ColPolish, 220);
    Grid->setColumnWidth(ColText, 220);
    layout->addWidget(Grid);
    connect(Model, &TTranslationModel::WriteFailed, this, [this](const QString& Message) { ShowError(Message, this); });

    actOdswiez = new QAction(QStringLiteral("Odśwież"), this);
    actEksport = new QAction(QStringLiteral("Eksport do XLS"), this);
    actDrukuj = new QAction(QStringLiteral("Drukuj"), this);
    actKopiuj = new QAction(QStringLiteral("Kopiuj do schowka"), this);
    connect(actOdswiez, &QAction::triggered, this, [this] { Refresh(); });
    connect(actEksport, &QAction::triggered, this,
            [this] { ExportGridToXls(Grid, this, QStringLiteral("Tłumaczenie"), QStringLiteral("Tłumaczenie")); });
    connect(actDrukuj, &QAction::triggered, this, [this] { PrintGrid(Grid, windowTitle(), 1); });
    connect(actKopiuj, &QAction::triggered, this, [this] { CopyGridToClipboardHtml(Grid); });
    pmGrid = new QMenu(this);
    pmGrid->addAction(actOdswiez);
    pmGrid->addSeparator();
    pmGrid->addAction(actEksport);
    pmGrid->addAction(actDrukuj);
    pmGrid->addAction(actKopiuj);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as the grid, Qt gives this position in viewport coordinates, so it
    // has to be mapped from the viewport and not from the grid.
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { pmGrid->popup(Grid->viewport()->mapToGlobal(At)); });

    resize(720, Owner && Owner->window() ? Owner->window()->height() : 520);
    Refresh();
}

void TListPole_JezykForm::FormShow()
{
    TBaseModalForm::FormShow();
    // The height is taken from the owner's window again, as that may have been resized since the
    // constructor ran. The width stays as it is.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        resize(width(), owner->height());
}

void TListPole_JezykForm::Refresh()
{
    // Must come before the reload, which would discard an open cell editor together with its text.
    Grid->CommitPending();
    const QModelIndex current = Grid->currentIndex();
    // The row is remembered by id because its position may change: if the row with id 17 moves
    // from position 4 to 6, the cursor follows it to 6. Id 0 stands for no current row, as on the
    // first load.
    const int id = current.isValid() ? Model->Rows().at(current.row()).Id : 0;
    try {
        Model->Load(m_language, m_type);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    for (int r = 0; r < Model->Rows().size(); ++r)
        if (Model->Rows().at(r).Id == id) {
            Grid->setCurrentIndex(Model->index(r, ColText));
            return;
        }
    // The former row is gone or there was none, so the cursor goes to the first row; an empty
    // table gets no cursor.
    if (!Model->Rows().isEmpty())
        Grid->setCurrentIndex(Model->index(0, ColText));
}

void TListPole_JezykForm::closeEvent(QCloseEvent* Event)
{
    // What is still being typed is stored before the window goes.
    Grid->CommitPending();
    // The commit has already run by now, so the text stays stored even if the base class refuses
    // to close the window.
    TBaseModalForm::closeEvent(Event);
}

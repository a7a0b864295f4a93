/*
 * Shows the rows of one query in a table view, with a second one-row view below it for sums and
 * counts and, on request, narrow copies of both laid over their left edge to hold the first
 * columns in place. Open binds the parameters, runs the SQL, fetches the rows, applies the
 * designed columns, brings back the user's header state and then fills the footer. The main view's
 * header is the master for widths, order and visibility; the footer and the fixed copies are
 * brought into line with it after a change. Filters, hidden columns, bands and filter menus are
 * keyed by lower-case field name, and outlive a close and reopen.
 */
#include "reports/base/ReportGrid.h"

#include "ui/MirtGridLayout.h"
#include "core/MirtUtils.h"
#include "platform/base/Decimal.h"
#include "platform/db/SqlText.h"
#include "ui/DocumentGrid.h"
#include "ui/BandedHeader.h"
#include "ui/GridLook.h"
#include "ui/InputDialogs.h"

#include <QEvent>
#include <QHash>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

QVariant TReportQueryModel::data(const QModelIndex& index, int role) const
{
    // The colour of a single cell goes before the colour of its row. An invalid colour from either
    // function means no opinion, so the question passes on to the row and then to the base model.
    if (role == Qt::ForegroundRole && CellForeground && index.isValid()) {
        const QColor colour = CellForeground(*this, index.row(), index.column());
        if (colour.isValid())
            return colour;
    }
    if (role == Qt::ForegroundRole && RowForeground && index.isValid()) {
        const QColor colour = RowForeground(*this, index.row());
        if (colour.isValid())
            return colour;
    }
    // A check column answers with a state for each of its cells: a value that converts to false, a
    // null among them, shows as an unticked box.
    if (role == Qt::CheckStateRole && index.isValid() && CheckColumns.contains(index.column()))
        return value(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    return kel::db::QueryModel::data(index, role);
}

QVariant TReportQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The wrap goes with each caption: the header's own alignment holds no
    // text flag its saved state could be restored with.
    if (WrapHeader && role == Qt::TextAlignmentRole && orientation == Qt::Horizontal)
        return int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
    // The band is looked up by lower-case field name, the form in which SetColumns stores it.
    if (role == GridBandRole && orientation == Qt::Horizontal)
        return Bands.value(fieldName(section).toLower());
    return kel::db::QueryModel::headerData(section, orientation, role);
}

TReportGrid::TReportGrid(QWidget* Parent, kel::db::Connection& Connection, const QString& Name)
    : QWidget(Parent)
    , m_connection(&Connection)
{
    setObjectName(QStringLiteral("grid") + Name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    View = new QTableView(this);
    View->setObjectName(Name);
    // Two rows of captions once a column has a band, one otherwise.
    View->setHorizontalHeader(new TBandedHeaderView(View));
    Model = new TReportQueryModel(Connection, View);
    View->setModel(Model);
    ApplyGridLook(View);
    View->setSortingEnabled(false);
    View->installEventFilter(this);
    layout->addWidget(View, 1);

    FooterView = new QTableView(this);
    FooterView->setObjectName(Name + QStringLiteral("Footer"));
    SetGridViewTag(FooterView, GridTagNoStore);
    m_footerModel = new QStandardItemModel(FooterView);
    FooterView->setModel(m_footerModel);
    ApplyGridLook(FooterView);
    FooterView->horizontalHeader()->setVisible(false);
    FooterView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FooterView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FooterView->setFocusPolicy(Qt::NoFocus);
    FooterView->setSelectionMode(QAbstractItemView::NoSelection);
    FooterView->setFixedHeight(23);
    FooterView->setVisible(false);
    layout->addWidget(FooterView);
    // The fixed columns follow the viewports' sizes.
    View->viewport()->installEventFilter(this);
    FooterView->viewport()->installEventFilter(this);

    // Widths travel both ways between the main view and its fixed copy, and the flag breaks the
    // circle: whichever side starts sets it, so the other side's signal does not write the width
    // back. The copies are placed again at the end because their total width is the sum of these
    // columns.
    connect(View->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int Logical, int, int Size) {
        syncFooterWidths();
        if (FixedView && !m_syncingWidths && m_fixedShown.contains(Logical) && FixedView->columnWidth(Logical) != Size) {
            m_syncingWidths = true;
            FixedView->setColumnWidth(Logical, Size);
            m_syncingWidths = false;
        }
        placeFixedViews();
    });
    connect(View->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { syncFooterWidths(); });
    connect(View->horizontalScrollBar(), &QScrollBar::valueChanged, FooterView->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(View, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit RowActivated(index.row());
    });
    // Filters are joined with AND across columns and with OR within one. With A or B allowed in
    // one column and X in another, a row A, X stays and a row A, Y goes. The comparison is on the
    // exact text. A filter on a field the query lacks is passed over, and with no usable filter
    // the result is nullopt, which differs from an empty list, where no row matched.
    Model->setRowArranger([this](const kel::db::QueryModel& M) -> std::optional<QVector<int>> {
        if (m_filters.isEmpty())
            return std::nullopt;
        // The list holds pointers into m_filters instead of copies, which works because the map is
        // not changed while the rows are gone through.
        QVector<QPair<int, const QStringList*>> columns;
        for (auto it = m_filters.constBegin(); it != m_filters.constEnd(); ++it) {
            const int column = M.fieldIndex(it.key());
            if (column >= 0)
                columns.append({column, &it.value()});
        }
        if (columns.isEmpty())
            return std::nullopt;
        QVector<int> rows;
        for (int r = 0; r < M.sourceRowCount(); ++r) {
            bool shown = true;
            for (const auto& c : columns)
                shown = shown && c.second->contains(M.sourceValue(r, c.first).toString());
            if (shown)
                rows.append(r);
        }
        return rows;
    });
}

void TReportGrid::SetColumnFilter(const QString& Field, const QStringList& Values)
{
    // An empty list takes the filter away; it does not mean that no row matches. While the grid is
    // closed the filter is only stored.
    if (Values.isEmpty())
        m_filters.remove(Field.toLower());
    else
        m_filters.insert(Field.toLower(), Values);
    if (m_open)
        applyFilters();
}

QStringList TReportGrid::ColumnFilter(const QString& Field) const
{
    return m_filters.value(Field.toLower());
}

QStringList TReportGrid::ColumnValues(const QString& Field) const
{
    QStringList values;
    const int column = m_open ? Model->fieldIndex(Field.toLower()) : -1;
    if (column < 0)
        return values;
    // Read from the source rows, not the filtered ones, so values that the present filter hides
    // can still be chosen again. Empty texts are left out and duplicates are listed once.
    for (int r = 0; r < Model->sourceRowCount(); ++r) {
        const QString text = Model->sourceValue(r, column).toString();
        if (!text.isEmpty() && !values.contains(text))
            values.append(text);
    }
    std::sort(values.begin(), values.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return values;
}

void TReportGrid::EnableColumnFilterMenu(const QString& Field, const QString& DialogCaption)
{
    installHeaderMenu();
    m_filterMenus.insert(Field.toLower(), DialogCaption);
}

void TReportGrid::installHeaderMenu()
{
    // Both the filter menu and the column chooser ask for the header menu. A second connection
    // would open the menu twice for one click.
    if (m_headerMenu)
        return;
    m_headerMenu = true;
    QHeaderView* header = View->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this](const QPoint& Pos) { headerMenu(Pos); });
}

void TReportGrid::headerMenu(const QPoint& Pos)
{
    QHeaderView* header = View->horizontalHeader();
    const QString field = Model->fieldName(header->logicalIndexAt(Pos)).toLower();
    const bool filter = m_filterMenus.contains(field);
    // A column without a filter menu still gets the chooser when the grid has one; with neither,
    // no menu opens.
    if (!filter && !m_chooser)
        return;
    QMenu menu(View);
    if (filter) {
        connect(menu.addAction(QStringLiteral("(Wszystkie)")), &QAction::triggered, this,
                [this, field] { SetColumnFilter(field, {}); });
        connect(menu.addAction(QStringLiteral("(Niestandardowy...)")), &QAction::triggered, this,
                [this, field] { ChooseColumnFilter(field); });
    }
    if (m_chooser) {
        if (filter)
            menu.addSeparator();
        menu.addMenu(ColumnChooserMenu(&menu));
    }
    menu.exec(header->mapToGlobal(Pos));
}

QMenu* TReportGrid::ColumnChooserMenu(QWidget* Parent)
{
    auto* menu = new QMenu(QStringLiteral("Wybór kolumn"), Parent);
    for (const TReportColumn& c : m_columns) {
        QAction* a = menu->addAction(c.Caption);
        a->setCheckable(true);
        // The tick is set before the signal is connected, so building the menu does not itself
        // call SetColumnShown. The field is copied for the handler, as it runs long after the
        // loop's column reference is gone.
        a->setChecked(ColumnShown(c.Field));
        a->setData(c.Field);
        const QString field = c.Field;
        connect(a, &QAction::toggled, this, [this, field](bool On) { SetColumnShown(field, On); });
    }
    return menu;
}

bool TReportGrid::ColumnShown(const QString& Field) const
{
    const QString field = Field.toLower();
    // Answered from m_hidden and not from the header, so it holds while the grid is closed too. A
    // field that is not among the designed columns counts as not shown.
    for (const TReportColumn& c : m_columns)
        if (c.Field.toLower() == field)
            return !m_hidden.contains(field);
    return false;
}

void TReportGrid::SetColumnShown(const QString& Field, bool Shown)
{
    const QString field = Field.toLower();
    const bool listed = std::any_of(m_columns.cbegin(), m_columns.cend(),
                                    [&](const TReportColumn& c) { return c.Field.toLower() == field; });
    if (!listed)
        return;
    if (Shown)
        m_hidden.remove(field);
    else
        m_hidden.insert(field);
    // The choice is recorded first, and the header is touched only when the grid is open and the
    // query has the field.
    const int logical = m_open ? Model->fieldIndex(field) : -1;
    if (logical < 0)
        return;
    QHeaderView* header = View->horizontalHeader();
    // Measured unstretched, as FitColumns measures: a column shown last
    // would otherwise get only what is left of the window.
    const bool stretch = header->stretchLastSection() || m_unstretched;
    header->setStretchLastSection(false);
    header->setSectionHidden(logical, !Shown);
    if (Shown) {
        View->resizeColumnToContents(logical);
        // The measured width gets 12 pixels of air and is held between 80 and 400: 50 becomes 62
        // and then 80, 200 becomes 212, and 500 becomes 512 and then 400.
        header->resizeSection(logical, std::min(std::max(header->sectionSize(logical) + 12, 80), 400));
    }
    // Must be set before the call below, which gives up the stretch only for a grid whose columns
    // the user has chosen.
    m_columnsChosen = true;
    stretchLastSection(stretch);
    syncFooterWidths();
    applyFixedColumns();
}

void TReportGrid::stretchLastSection(bool Stretch)
{
    QHeaderView* header = View->horizontalHeader();
    // The flag remembers that a stretch was wanted but did not fit. Callers join it with the
    // header's own setting, or the wish would be lost after the first refusal. For example,
    // sections of 300, 300 and 300 in a viewport of 800 stay unstretched and scroll; in a viewport
    // of 900 they just fit and the stretch is set.
    m_unstretched = false;
    if (Stretch && m_columnsChosen) {
        // Stretched, the last column fills what the others leave of the
        // window, and shrinks below its caption when they leave little: a
        // column the user chose to show then keeps its own width, and the
        // grid scrolls to it.
        int width = 0;
        for (int i = 0; i < header->count(); ++i)
            if (!header->isSectionHidden(i))
                width += header->sectionSize(i);
        if (width > View->viewport()->width()) {
            m_unstretched = true;
            Stretch = false;
        }
    }
    header->setStretchLastSection(Stretch);
}

void TReportGrid::ChooseColumnFilter(const QString& Field)
{
    const QString field = Field.toLower();
    const std::optional<QStringList> chosen =
        ShowInputList(window(), m_filterMenus.value(field), ColumnValues(field), ColumnFilter(field));
    // No value leaves the present filter as it was, while a returned empty list removes it.
    if (chosen)
        SetColumnFilter(field, *chosen);
}

void TReportGrid::applyFilters()
{
    // The rows are rearranged first, because the footer counts and sums the rows the model shows
    // after filtering. A current cell lost with its row is replaced by the first one.
    Model->rearrange();
    updateFooter();
    if (Model->rowCount() > 0 && !View->currentIndex().isValid())
        View->setCurrentIndex(Model->index(0, 0));
}

void TReportGrid::SetColumns(const QVector<TReportColumn>& Columns)
{
    // A column the grid had keeps the user's choice; a new one comes as
    // designed.
    QSet<QString> known;
    for (const TReportColumn& c : m_columns)
        known.insert(c.Field.toLower());
    m_columns = Columns;
    m_chooser = false;
    for (const TReportColumn& c : m_columns) {
        m_chooser = m_chooser || c.Hidden;
        // The set of known fields is taken from the old columns before they are replaced. A column
        // designed as hidden that the user has since shown is therefore not hidden again when the
        // same columns are set a second time.
        if (c.Hidden && !known.contains(c.Field.toLower()))
            m_hidden.insert(c.Field.toLower());
    }
    if (m_chooser)
        installHeaderMenu();
    bool sums = false;
    Model->Bands.clear();
    for (const TReportColumn& c : m_columns) {
        sums = sums || c.Sum;
        if (!c.Band.isEmpty())
            Model->Bands.insert(c.Field.toLower(), c.Band);
    }
    FooterView->setVisible(sums);
    if (m_open)
        applyColumns();
}

void TReportGrid::SetHeaderLines(int Lines)
{
    // The model reads this flag when the header asks for a caption's alignment. With a line
    // spacing of 16, two lines give a minimum height of 16 * 2 + 8 = 40; one line lifts the
    // minimum again.
    Model->WrapHeader = Lines > 1;
    QHeaderView* header = View->horizontalHeader();
    header->setMinimumHeight(Lines > 1 ? header->fontMetrics().lineSpacing() * Lines + 8 : 0);
}

void TReportGrid::SetFixedColumns(int Count)
{
    m_fixed = std::max(0, Count);
    // The copies are made at the first need and then kept: a later count of 0 hides them, and
    // another positive count shows the same ones without connecting the signals twice.
    if (m_fixed > 0 && !FixedView) {
        FixedView = makeFixedView(View);
        // One selection model for both views makes a click on a fixed column select the row in the
        // grid as well. This needs both to have the same model, which makeFixedView has already
        // set.
        FixedView->setSelectionModel(View->selectionModel());
        connect(FixedView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
            if (index.isValid())
                emit RowActivated(index.row());
        });
        // What the user does with the fixed columns he does with the grid's.
        connect(FixedView->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int Logical, int, int Size) {
            // Hiding a column there resizes it to nothing: that is not the user's.
            if (m_syncingWidths || !m_fixedShown.contains(Logical) || Size <= 0 || View->columnWidth(Logical) == Size)
                return;
            m_syncingWidths = true;
            View->setColumnWidth(Logical, Size);
            m_syncingWidths = false;
        });
        FixedView->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(FixedView, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
            // Sent out as the main view's own signal, so a menu attached to the grid also opens
            // over the fixed columns.
            if (View->contextMenuPolicy() == Qt::CustomContextMenu)
                emit View->customContextMenuRequested(At);
        });
        FixedFooterView = makeFixedView(FooterView);
    }
    if (FixedView) {
        FixedView->setVisible(m_fixed > 0);
        FixedFooterView->setVisible(m_fixed > 0 && !FooterView->isHidden());
    }
    applyFixedColumns();
}

QTableView* TReportGrid::makeFixedView(QTableView* Under)
{
    // The copy is a child of the view it covers, which therefore owns it, and it shows the same
    // model, so no data is duplicated.
    auto* fixed = new QTableView(Under);
    fixed->setObjectName(Under->objectName() + QStringLiteral("Fixed"));
    SetGridViewTag(fixed, GridTagNoStore);
    fixed->setHorizontalHeader(new TBandedHeaderView(fixed));
    fixed->setModel(Under->model());
    ApplyGridLook(fixed);
    fixed->horizontalHeader()->setVisible(!Under->horizontalHeader()->isHidden());
    fixed->horizontalHeader()->setStretchLastSection(false);
    fixed->setFocusPolicy(Qt::NoFocus);
    fixed->setFrameShape(QFrame::NoFrame);
    fixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed->setSelectionMode(Under->selectionMode());
    fixed->setAutoFillBackground(true);
    // Each scroll bar drives the other. This comes to rest by itself, since a scroll bar signals
    // only when its value really changes.
    connect(fixed->verticalScrollBar(), &QScrollBar::valueChanged, Under->verticalScrollBar(), &QScrollBar::setValue);
    connect(Under->verticalScrollBar(), &QScrollBar::valueChanged, fixed->verticalScrollBar(), &QScrollBar::setValue);
    // Both are children of the same view, and the copy has to lie above the viewport or the
    // scrolled cells would cover it.
    Under->viewport()->stackUnder(fixed);
    return fixed;
}

void TReportGrid::applyFixedColumns()
{
    if (!FixedView)
        return;
    QVector<int> shown;
    for (const TReportColumn& c : m_columns) {
        // Takes the first m_fixed designed columns that the query really returns. With a count of
        // 2 and columns A, B, C, where B is missing from the result, A and C are fixed.
        if (shown.size() >= m_fixed)
            break;
        const int logical = Model->fieldIndex(c.Field.toLower());
        if (logical >= 0)
            shown.append(logical);
    }
    m_fixedShown.clear();
    // Hiding, moving and sizing the sections below sends resize signals. With the flag raised and
    // the list of fixed columns empty, none of them is taken for the user's own change and carried
    // back to the grid. The old flag value returns when the method ends.
    const QScopedValueRollback<bool> quiet(m_syncingWidths, true);
    for (QTableView* fixed : {FixedView, FixedFooterView}) {
        QHeaderView* header = fixed->horizontalHeader();
        const int count = fixed->model()->columnCount();
        for (int i = 0; i < count; ++i)
            header->setSectionHidden(i, !shown.contains(i));
        for (int visual = 0; visual < shown.size(); ++visual) {
            // The footer's model has no columns while it is empty, although the grid's has, so an
            // index may lie beyond this view's sections.
            if (shown[visual] >= count)
                continue;
            // Positions are filled from the left, so a move to a later position does not disturb
            // the ones already set.
            const int from = header->visualIndex(shown[visual]);
            if (from != visual)
                header->moveSection(from, visual);
            fixed->setColumnWidth(shown[visual], View->columnWidth(shown[visual]));
        }
        // The copy has its own delegate, which knows nothing of the numeric columns marked on the
        // view below until they are marked here too.
        if (TGridDelegate* mine = GridDelegate(fixed == FixedView ? View : FooterView))
            if (TGridDelegate* theirs = GridDelegate(fixed))
                for (int column : shown)
                    if (mine->isNumericColumn(column))
                        theirs->setNumericColumn(column);
    }
    m_fixedShown = shown;
    FixedFooterView->setVisible(m_fixed > 0 && !FooterView->isHidden());
    placeFixedViews();
}

void TReportGrid::placeFixedViews()
{
    if (!FixedView || m_fixed == 0)
        return;
    // Only the columns left visible in the copy count, with the widths they have in the grid: 80
    // and 120 make a copy 200 pixels wide. On a closed grid no field is found and the sum stays 0.
    int width = 0;
    for (const TReportColumn& c : m_columns) {
        const int logical = Model->fieldIndex(c.Field.toLower());
        if (logical >= 0 && !FixedView->isColumnHidden(logical))
            width += View->columnWidth(logical);
    }
    // Nothing to hold while the grid is closed.
    FixedView->setVisible(width > 0);
    // isHidden is asked instead of isVisible because it tells whether the footer itself was
    // hidden, even before the window is on screen.
    FixedFooterView->setVisible(width > 0 && !FooterView->isHidden());
    // Over the grid's own header and cells, left of its scrolled part.
    const QRect cells = View->viewport()->geometry();
    const bool header = !View->horizontalHeader()->isHidden();
    const int top = header ? View->horizontalHeader()->geometry().top() : cells.top();
    // The same header height keeps the copy's rows level with the grid's. The copy reaches from
    // the top of the header to the last pixel of the cells; bottom() is that pixel's own position,
    // hence the 1. A header at 0 and cells from 30 to 329 give a height of 330.
    FixedView->horizontalHeader()->setFixedHeight(View->horizontalHeader()->height());
    FixedView->setGeometry(cells.left(), top, width, cells.bottom() + 1 - top);
    const QRect footer = FooterView->viewport()->geometry();
    FixedFooterView->setGeometry(footer.left(), footer.top(), width, footer.height());
}

void TReportGrid::SetParam(const QString& Name, const QVariant& Value)
{
    // Stored under the upper-case name, so Param finds it in whatever case it is asked for. A new
    // value is used by the next Open; the rows on show do not change.
    m_params.insert(Name.toUpper(), Value);
}

QVariant TReportGrid::Param(const QString& Name) const
{
    return m_params.value(Name.toUpper());
}

void TReportGrid::Open()
{
    // The values are listed in the order in which the parser gives the names. A parameter that was
    // not set goes in as an invalid QVariant.
    QVariantList values;
    for (const QString& name : kel::db::parseParameters(m_sql).names)
        values.append(m_params.value(name));
    m_open = false;
    // The user's header must be saved before the new SQL resets the columns.
    keepHeaderState();
    try {
        Model->setSql(m_sql, values);
    } catch (...) {
        // A failed query leaves the grid closed and empty, with an empty footer, and Closed is
        // sent before the error goes on to the caller. The footer empties because m_open is
        // already false here.
        Model->clear();
        updateFooter();
        emit Closed();
        throw;
    }
    // Sums, counts, filter values and filters work on the rows held by the model, so the rows are
    // fetched before any of them is worked out.
    FetchAllRows(Model);
    m_open = true;
    applyColumns();
    // A reopened query resets the columns: the user's widths and order come
    // back. Whether the last column stretches is not the user's but the
    // fit's of the widths that come back, so it is measured again.
    if (!m_headerState.isEmpty() && m_headerColumns == Model->columnCount()) {
        QHeaderView* header = View->horizontalHeader();
        const bool stretch = header->stretchLastSection() || m_unstretched;
        header->restoreState(m_headerState);
        stretchLastSection(stretch);
    }
    updateFooter();
    applyFixedColumns();
    if (Model->rowCount() > 0 && !View->currentIndex().isValid())
        View->setCurrentIndex(Model->index(0, 0));
    emit Opened();
}

void TReportGrid::Close()
{
    // Saved before the clear, which takes the columns away, and so ready for the next Open.
    keepHeaderState();
    Model->clear();
    m_open = false;
    updateFooter();
    emit Closed();
}

void TReportGrid::Refresh()
{
    // The place is kept by row number, not by key, and has to be read before Open. If the grid was
    // on row 5 and only 4 rows come back, the cell that Open left current stays.
    const int row = CurrentRow();
    Open();
    if (row >= 0 && row < Model->rowCount())
        View->setCurrentIndex(Model->index(row, View->currentIndex().column() < 0 ? 0 : View->currentIndex().column()));
}

bool TReportGrid::IsEmpty() const
{
    // Counts the rows left after filtering, so an open grid whose filter matches nothing is empty
    // too.
    return !m_open || Model->rowCount() == 0;
}

int TReportGrid::RowCount() const
{
    return m_open ? Model->rowCount() : 0;
}

QVariant TReportGrid::Value(int Row, const QString& Field) const
{
    return Model->value(Row, Field.toLower());
}

int TReportGrid::CurrentRow() const
{
    if (IsEmpty())
        return -1;
    const QModelIndex index = View->currentIndex();
    return index.isValid() ? index.row() : -1;
}

QVariant TReportGrid::CurrentValue(const QString& Field) const
{
    const int row = CurrentRow();
    return row < 0 ? QVariant() : Value(row, Field);
}

QStringList TReportGrid::FooterTexts() const
{
    return m_footer;
}

QString TReportGrid::FooterText(const QString& Field) const
{
    const int column = Model->fieldIndex(Field.toLower());
    return column >= 0 ? m_footer.value(column) : QString();
}

void TReportGrid::applyColumns()
{
    QHeaderView* header = View->horizontalHeader();
    TGridDelegate* delegate = GridDelegate(View);
    const int count = Model->columnCount();
    // Without columns of its own the grid's columns are laid out by the
    // report (a document grid over the view): the header stays as it is.
    if (m_columns.isEmpty()) {
        // The first fit is done once in the grid's life, and later openings keep the header. Here
        // it waits for the event loop, so that the report can finish its own layout first.
        if (!m_layoutRestored) {
            m_layoutRestored = true;
            QTimer::singleShot(0, this, [this] { fitColumns(); });
        }
        return;
    }
    QVector<bool> listed(count, false);
    Model->CheckColumns.clear();
    int visual = 0;
    for (const TReportColumn& c : m_columns) {
        const int logical = Model->fieldIndex(c.Field.toLower());
        // A designed column missing from the result is skipped without using up a position: of A,
        // B and C without B, A stands at 0 and C at 1.
        if (logical < 0)
            continue;
        listed[logical] = true;
        Model->setHeader(c.Field.toLower(), c.Caption);
        // A negative number of decimals marks a column that is not to be shown as a number.
        if (delegate && c.Decimals >= 0)
            delegate->setNumericColumn(logical, c.Decimals, c.Suffix);
        if (c.CheckBox)
            Model->CheckColumns.insert(logical);
        if (delegate)
            delegate->setCheckColumn(logical, c.CheckBox);
        header->setSectionHidden(logical, m_hidden.contains(c.Field.toLower()));
        const int from = header->visualIndex(logical);
        if (from != visual)
            header->moveSection(from, visual);
        ++visual;
    }
    // Columns that the query returns but the design does not list are hidden; their values can
    // still be read with Value.
    for (int i = 0; i < count; ++i)
        if (!listed[i])
            header->setSectionHidden(i, true);
    if (!m_layoutRestored) {
        // The stored layout can be applied only once the columns exist;
        // without one the columns fit their captions and values, which can
        // be measured only once the grid is on screen.
        m_layoutRestored = true;
        if (View->isVisible())
            fitColumns();
        else
            QTimer::singleShot(0, this, [this] { fitColumns(); });
    }
}

void TReportGrid::keepHeaderState()
{
    // With no columns there is nothing worth saving, and the state kept earlier must survive:
    // Close saves it and Open passes through here again.
    if (Model->columnCount() == 0)
        return;
    m_headerState = View->horizontalHeader()->saveState();
    m_headerColumns = Model->columnCount();
}

void TReportGrid::fitColumns()
{
    // The order matters: the fitted widths are the fallback, and the stored layout is laid over
    // them. Afterwards m_hidden is read back from the header, or the column chooser would show
    // ticks that do not match the grid.
    FitColumns();
    RestoreGridLayout(View);
    // The user's stored layout may show or hide columns of the grid.
    QHeaderView* header = View->horizontalHeader();
    for (const TReportColumn& c : m_columns) {
        const int logical = Model->fieldIndex(c.Field.toLower());
        // This may run from a timer, when the grid may already be closed and its fields gone.
        if (logical < 0 || logical >= header->count())
            continue;
        if (header->isSectionHidden(logical))
            m_hidden.insert(c.Field.toLower());
        else
            m_hidden.remove(c.Field.toLower());
    }
    syncFooterWidths();
}

void TReportGrid::FitColumns()
{
    QHeaderView* header = View->horizontalHeader();
    // Measured with the last section unstretched: stretched over the width
    // the window had, it would keep that width, and a window made narrower
    // would scroll its numbers out of sight.
    const bool stretch = header->stretchLastSection() || m_unstretched;
    header->setStretchLastSection(false);
    View->resizeColumnsToContents();
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i))
            header->resizeSection(i, std::min(std::max(header->sectionSize(i) + 12, 80), 400));
    for (const TReportColumn& c : m_columns) {
        const int logical = Model->fieldIndex(c.Field.toLower());
        // A designed width replaces the measured one and is not held to the 80 to 400 range, so a
        // width of 60 stays 60. The footer texts come next and may still widen a count column
        // beyond it.
        if (c.Width > 0 && logical >= 0)
            header->resizeSection(logical, c.Width);
    }
    fitFooterTexts();
    stretchLastSection(stretch);
    syncFooterWidths();
    applyFixedColumns();
}

void TReportGrid::fitFooterTexts()
{
    // A count with its word ("12 dokumentów") is wider than the numbers or
    // codes of its column: the column grows to show it whole.
    QHeaderView* header = View->horizontalHeader();
    const QFontMetrics metrics(FooterView->font());
    for (const TReportColumn& c : m_columns) {
        if (!c.Count && c.CountCaption.isEmpty() && c.CountFormat.isEmpty())
            continue;
        const int column = Model->fieldIndex(c.Field.toLower());
        // The footer texts are empty while the grid is closed, so the index is checked against
        // them as well as against the header.
        if (column < 0 || column >= m_footer.size() || column >= header->count() || header->isSectionHidden(column))
            continue;
        // Columns only grow here: a text 90 pixels wide needs 106, so a column of 80 is widened to
        // 106 and one of 150 is left alone.
        const int needed = metrics.horizontalAdvance(m_footer[column]) + 16;
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

void TReportGrid::updateFooter()
{
    const int count = m_open ? Model->columnCount() : 0;
    m_footer = QStringList();
    for (int i = 0; i < count; ++i)
        m_footer.append(QString());
    bool any = false;
    QHash<int, kel::Decimal> sums;
    QHash<int, QString> counts;
    for (const TReportColumn& c : m_columns) {
        if ((c.Count || !c.CountCaption.isEmpty() || !c.CountFormat.isEmpty()) && count > 0) {
            const int column = Model->fieldIndex(c.Field.toLower());
            if (column >= 0) {
                // The count is of the rows shown after filtering. A format goes before a caption;
                // with neither, the bare grouped number is shown.
                m_footer[column] = FormatDecimalGrouped(kel::Decimal(Model->rowCount()), 0);
                if (!c.CountFormat.isEmpty())
                    m_footer[column] = FormatDisplayValue(kel::Decimal(Model->rowCount()), c.CountFormat);
                else if (!c.CountCaption.isEmpty())
                    m_footer[column] += QLatin1Char(' ') + c.CountCaption;
                counts.insert(column, m_footer[column]);
                any = true;
            }
        }
        if (!c.Sum)
            continue;
        const int column = Model->fieldIndex(c.Field.toLower());
        if (column < 0)
            continue;
        // Added up as decimals, so no binary rounding creeps in. Nulls and texts that do not parse
        // as a number are passed over: 10.50, null and 2.25 give 12.75.
        kel::Decimal sum;
        for (int row = 0; row < Model->rowCount(); ++row) {
            const QVariant v = Model->value(row, column);
            if (v.isNull())
                continue;
            if (const auto d = kel::Decimal::parse(v.toString().trimmed()))
                sum += *d;
        }
        // In a column with both a count and a sum, the sum comes later and replaces the count,
        // here and in the footer row below.
        m_footer[column] = FormatDecimalGrouped(sum, c.Decimals >= 0 ? c.Decimals : 2) + c.SumSuffix;
        sums.insert(column, sum);
        any = true;
    }
    m_footerModel->clear();
    if (count > 0 && any) {
        // The sums go in the server's number form and the footer's delegate
        // shows them as the grid shows its numbers.
        TGridDelegate* delegate = GridDelegate(FooterView);
        QList<QStandardItem*> items;
        // One item per query column, the blank ones included, so that the footer's sections have
        // the same numbers as the grid's and their widths can be copied by index.
        for (int i = 0; i < count; ++i)
            items.append(new QStandardItem());
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            items[it.key()]->setData(it.value(), Qt::DisplayRole);
        for (const TReportColumn& c : m_columns) {
            const int column = Model->fieldIndex(c.Field.toLower());
            if (!c.Sum || column < 0)
                continue;
            const int decimals = c.Decimals >= 0 ? c.Decimals : 2;
            QFont bold = items[column]->font();
            bold.setBold(true);
            items[column]->setFont(bold);
            if (c.SumSuffix.isEmpty()) {
                items[column]->setData(sums.value(column).toString(decimals), Qt::DisplayRole);
                if (delegate)
                    delegate->setNumericColumn(column, decimals);
            } else {
                // A text with its unit, already in the grid's number form.
                items[column]->setData(m_footer[column], Qt::DisplayRole);
                items[column]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
        }
        m_footerModel->appendRow(items);
    }
    // The texts must be in place before the columns are widened for them, and the widths are
    // copied to the footer last.
    fitFooterTexts();
    syncFooterWidths();
}

void TReportGrid::syncFooterWidths()
{
    QHeaderView* header = View->horizontalHeader();
    QHeaderView* footer = FooterView->horizontalHeader();
    footer->setStretchLastSection(header->stretchLastSection());
    // The footer has no sections when there is nothing to total, and then nothing is copied.
    const int count = std::min(header->count(), footer->count());
    for (int i = 0; i < count; ++i) {
        footer->setSectionHidden(i, header->isSectionHidden(i));
        footer->resizeSection(i, header->sectionSize(i));
    }
    // Order is copied after widths, position by position from the left. If the grid shows sections
    // 2, 0, 1 and the footer 0, 1, 2, moving section 2 to the front already makes them equal, and
    // the remaining steps find nothing to move.
    for (int visual = 0; visual < count; ++visual) {
        const int logical = header->logicalIndex(visual);
        const int from = footer->visualIndex(logical);
        if (from != visual)
            footer->moveSection(from, visual);
    }
}

bool TReportGrid::eventFilter(QObject* Watched, QEvent* Event)
{
    if ((Watched == View->viewport() || Watched == FooterView->viewport()) && Event->type() == QEvent::Resize) {
        // A window grown to hold the chosen columns stretches the last one again.
        if (Watched == View->viewport() && m_unstretched)
            stretchLastSection(true);
        placeFixedViews();
    }
    if (Watched == View && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // Enter acts as a double click on the current row and is then used up, so the view does
        // not handle it as well. Without a current row the key goes on as usual.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && CurrentRow() >= 0) {
            emit RowActivated(CurrentRow());
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

/*
 * Turns a table view over a query model into a document list with chosen columns, sorting, range
 * filters and a footer of sums. Columns are declared by field name and laid out again at each
 * model reset, since their positions may differ between answers. Sorting goes to the server where
 * it can; otherwise arrange() orders and filters the rows read. The footer takes its sums from the
 * selected rows, from a background query on the server, or from the rows read, in that order of
 * preference. The totals' key tells which of the last two applies.
 */
#include "ui/DocumentGrid.h"

#include "core/MirtUtils.h"
#include "platform/db/BackgroundQuery.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/SqlText.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"

#include <QCollator>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <numeric>

using kel::Decimal;

namespace {
// How long the reading of a list's rows waits for the footer's sums at most.
constexpr int kLongestReadingHoldMs = 1000;
} // namespace

namespace {

const QString kRangeError = QStringLiteral("Błędny zakres wartości.");

// NULL gives no number rather than zero, which lets filters and sorts treat empty cells apart.
// Text is parsed as a decimal without passing through a double, so amounts sent as text stay
// exact.
std::optional<Decimal> decimalOf(const QVariant& Value)
{
    if (Value.isNull() || !Value.isValid())
        return std::nullopt;
    switch (Value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Decimal(Value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(Value.toDouble());
    default:
        return Decimal::parse(Value.toString());
    }
}

} // namespace

// ---- TInputRangeForm ----

TInputRangeForm::TInputRangeForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("InputRangeForm"));
    setWindowTitle(QStringLiteral("Zakres wartości"));
    resize(300, 130);
    btnOK->setText(QStringLiteral("OK"));
    auto* grid = new QGridLayout(ClientArea());
    auto* lblOd = new QLabel(QStringLiteral("Wartości większe lub równe od:"), ClientArea());
    auto* lblDo = new QLabel(QStringLiteral("Wartości mniejsze lub równe od:"), ClientArea());
    edtOd = new TDecimalEdit(2, 14, ClientArea());
    edtOd->setObjectName(QStringLiteral("edtOd"));
    edtDo = new TDecimalEdit(2, 14, ClientArea());
    edtDo->setObjectName(QStringLiteral("edtDo"));
    lblOd->setBuddy(edtOd);
    lblDo->setBuddy(edtDo);
    grid->addWidget(lblOd, 0, 0);
    grid->addWidget(edtOd, 0, 1);
    grid->addWidget(lblDo, 1, 0);
    grid->addWidget(edtDo, 1, 1);
    grid->setRowStretch(2, 1);
}

void TInputRangeForm::SetBounds(const TRangeBounds& Bounds)
{
    edtOd->setValue(Bounds.Lower);
    edtDo->setValue(Bounds.Upper);
}

TRangeBounds TInputRangeForm::Bounds() const
{
    return TRangeBounds{edtOd->value(), edtDo->value()};
}

void TInputRangeForm::FormShow()
{
    TBaseModalForm::FormShow();
    edtOd->setFocus();
}

void TInputRangeForm::btnOKClick()
{
    const TRangeBounds b = Bounds();
    // Only two given bounds can contradict each other; an open side or two equal bounds pass.
    // Refusal skips the base handler and keeps the window open with the upper bound focused.
    if (b.Lower && b.Upper && *b.Upper < *b.Lower) {
        ShowError(kRangeError, this);
        SetModalResult(mrNone);
        edtDo->setFocus();
        return;
    }
    TBaseModalForm::btnOKClick();
}

// Runs the same steps as a press of OK, the check included, but without closing the window. The
// result has to be set first, because btnOKClick() changes it only to refuse.
bool TInputRangeForm::Confirm()
{
    SetModalResult(OkModalResult());
    btnOKClick();
    return ModalResult() == mrOk;
}

bool ShowInputRangeForm(QWidget* Owner, TRangeBounds& Bounds)
{
    TInputRangeForm form(Owner);
    form.SetBounds(Bounds);
    // The caller's bounds are overwritten after an OK only, so a cancelled dialog leaves them as
    // they were.
    if (form.ShowModal() != mrOk)
        return false;
    Bounds = form.Bounds();
    return true;
}

// ---- formats ----

QString FormatDisplayValue(const Decimal& Value, const QString& Format)
{
    // ",#0.00 zł": a leading comma groups thousands, the zeros after the
    // point are the decimals, the rest is text shown after the number.
    int i = 0;
    // For ",#0.00 zł" the scan stops at once, leaving an empty prefix; the comma turns grouping
    // on, "#0" is skipped, the two zeros after the point give 2 decimals, and " zł" is the suffix.
    // Anything ahead of the first comma, # or 0 is kept as the prefix.
    while (i < Format.size() && Format[i] != QLatin1Char(',') && Format[i] != QLatin1Char('#') &&
           Format[i] != QLatin1Char('0'))
        ++i;
    const QString prefix = Format.left(i);
    // Grouping is recognised only by a comma ahead of the first # or 0, so formats have to put it
    // there.
    const bool grouped = i < Format.size() && Format[i] == QLatin1Char(',');
    if (grouped)
        ++i;
    while (i < Format.size() && (Format[i] == QLatin1Char('#') || Format[i] == QLatin1Char('0')))
        ++i;
    int decimals = 0;
    if (i < Format.size() && Format[i] == QLatin1Char('.')) {
        ++i;
        while (i < Format.size() && (Format[i] == QLatin1Char('0') || Format[i] == QLatin1Char('#'))) {
            ++decimals;
            ++i;
        }
    }
    const QString suffix = Format.mid(i);
    // Without grouping the number comes with a decimal point, which is changed here to the comma
    // used on screen.
    QString number = grouped ? FormatDecimalGrouped(Value, decimals) : Value.toString(decimals).replace('.', ',');
    return prefix + number + suffix;
}

// ---- delegate ----

void TDocumentGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base class fills the option first, so that what follows can override it. A check column
    // then shows a tick for true and nothing for false or NULL, and CellLook comes last and has
    // the final say on any cell.
    TGridDelegate::initStyleOption(option, index);
    const auto it = m_check.constFind(index.column());
    if (it != m_check.constEnd()) {
        const QVariant v = index.data(Qt::DisplayRole);
        option->text = (!v.isNull() && v.toBool()) ? QStringLiteral("\u2714") : QString();
        option->displayAlignment = Qt::AlignCenter;
        if (it.value())
            option->palette.setColor(QPalette::Text, Qt::red), option->palette.setColor(QPalette::HighlightedText, Qt::red);
    }
    if (CellLook)
        CellLook(option, index);
}

// ---- footer ----

TColumnFooter::TColumnFooter(QTableView* View, std::function<TCells()> Cells, QWidget* Parent)
    : QWidget(Parent)
    , m_view(View)
    , m_cells(std::move(Cells))
{
    setObjectName(QStringLiteral("GridFooter"));
    setFixedHeight(View->fontMetrics().height() + 8);
    QHeaderView* h = View->horizontalHeader();
    // The footer has no columns of its own but draws at the header's current positions, so every
    // resize, move or scroll of the columns has to repaint it.
    connect(h, &QHeaderView::sectionResized, this, [this] { update(); });
    connect(h, &QHeaderView::sectionMoved, this, [this] { update(); });
    connect(h, &QHeaderView::geometriesChanged, this, [this] { update(); });
    connect(View->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
}

void TColumnFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    p.setPen(palette().mid().color());
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().buttonText().color());
    QHeaderView* h = m_view->horizontalHeader();
    // The view's viewport and the footer may start at different x positions, for example because
    // of a row header. With the viewport at screen x 130 and the footer at 100, the offset is 30,
    // and a section at viewport position 50 is drawn at 80.
    const int offset = m_view->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    for (const auto& [col, text] : m_cells()) {
        // The column is -1 for a footer field that the current answer doesn't have.
        if (text.isEmpty() || col < 0 || m_view->isColumnHidden(col))
            continue;
        const QRect cell(offset + h->sectionViewportPosition(col), 0, h->sectionSize(col), height());
        p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

// ---- grid ----

TDocumentGrid::TDocumentGrid(QTableView* View, kel::db::QueryModel* Model, QObject* Parent)
    : QObject(Parent ? Parent : View)
    , m_view(View)
    , m_model(Model)
{
    // A view doesn't own its delegate, so the view is given as parent to have it deleted along
    // with it.
    m_delegate = new TDocumentGridDelegate(View);
    View->setItemDelegate(m_delegate);
    m_footer = new TColumnFooter(
        View,
        [this] {
            TColumnFooter::TCells cells;
            for (const QString& field : m_columns)
                cells.append({m_model->fieldIndex(field), FooterText(field)});
            return cells;
        },
        View->parentWidget());
    connect(this, &TDocumentGrid::FooterChanged, m_footer, [this] { m_footer->update(); });
    // The question for bounds is a replaceable function, so a range can be supplied without
    // opening the dialog.
    RangeAsker = [](QWidget* Owner, TRangeBounds& Bounds) { return ShowInputRangeForm(Owner, Bounds); };
    Model->setRowArranger([this](const kel::db::QueryModel& M) { return arrange(M); });
    // The server's sums are asked for as soon as the first block of a new
    // answer is in, from the event loop: the grid's own session opens and
    // the server sums while the window paints the block.
    m_totalsTimer = new QTimer(this);
    m_totalsTimer->setSingleShot(true);
    m_totalsTimer->setInterval(0);
    connect(m_totalsTimer, &QTimer::timeout, this, [this] { readServerTotals(); });
    connect(Model, &QAbstractItemModel::modelReset, this, [this] {
        ApplyColumns();
        // Rows read anew (a refresh, a document saved meanwhile) may be
        // other rows than the sums read for the same statement before: they
        // are summed again. A sort by the server reads the same rows in
        // another order and keeps them.
        if (m_model->answerNumber() != m_answerNumber) {
            m_answerNumber = m_model->answerNumber();
            if (!m_sortingByServer) {
                m_serverTotals.reset();
                m_serverTotalsKey.clear();
            }
        }
        if (serverTotalsApply()) {
            // Sums of other rows than the new answer's are not shown.
            if (m_serverTotals && totalsStatement().Key != m_serverTotalsKey)
                m_serverTotals.reset();
            // Starting the timer again while it waits only restarts it, so several resets in a row
            // lead to one reading of the sums.
            m_totalsTimer->start();
        }
        updateFooter();
    });
    connect(Model, &kel::db::QueryModel::answerComplete, this, [this] { updateFooter(); });
    // The view must have its model by now: setModel() gives a view a new selection model, and this
    // connection would stay with the old one.
    connect(View->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateFooter(); });
    QHeaderView* h = View->horizontalHeader();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    connect(h, &QHeaderView::sectionClicked, this, &TDocumentGrid::headerClicked);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QWidget::customContextMenuRequested, this, &TDocumentGrid::headerMenu);
}

QWidget* TDocumentGrid::Footer() const
{
    return m_footer;
}

int TDocumentGrid::column(const QString& Field) const
{
    return m_model->fieldIndex(Field);
}

// The order of the calls is the order of the columns on screen. Adding a field again changes its
// caption and visibility but keeps its place. The view itself changes at the next ApplyColumns().
// Names are kept in lower case here and in the other setters, so callers may write them in any
// case.
void TDocumentGrid::AddColumn(const QString& Field, const QString& Caption, bool Visible)
{
    const QString f = Field.toLower();
    if (!m_columns.contains(f))
        m_columns.append(f);
    m_captions.insert(f, Caption);
    if (Visible)
        m_hidden.remove(f);
    else
        m_hidden.insert(f);
}

void TDocumentGrid::AddColumns(std::initializer_list<TColumnDesign> Design)
{
    for (const TColumnDesign& c : Design)
        AddColumn(QString::fromLatin1(c.Field), QString::fromUtf8(c.Caption), c.Visible);
}

void TDocumentGrid::SetCheckColumn(const QString& Field, bool Red)
{
    m_check.insert(Field.toLower(), Red);
}

void TDocumentGrid::SetDocNumberColumn(const QString& Field)
{
    m_docNumber.insert(Field.toLower());
}

void TDocumentGrid::SetNumericColumn(const QString& Field, int Decimals)
{
    m_numeric.insert(Field.toLower(), Decimals);
}

void TDocumentGrid::SetRangeColumn(const QString& Field)
{
    // A range column must also count as numeric to be sorted as amounts. The 2 decimals are only a
    // default: a SetNumericColumn() made before or after this call wins.
    m_range.insert(Field.toLower());
    if (!m_numeric.contains(Field.toLower()))
        m_numeric.insert(Field.toLower(), 2);
}

void TDocumentGrid::SetFooter(const QString& Field, TFooterKind Kind, const QString& Format)
{
    m_footerKinds.insert(Field.toLower(), qMakePair(Kind, Format));
}

void TDocumentGrid::SetColumnVisible(const QString& Field, bool Visible)
{
    // The choice is recorded even if the current answer lacks the field, and ApplyColumns()
    // applies it once an answer has it.
    const QString f = Field.toLower();
    if (Visible)
        m_hidden.remove(f);
    else
        m_hidden.insert(f);
    const int col = column(f);
    if (col >= 0)
        m_view->setColumnHidden(col, !Visible);
    m_footer->update();
}

bool TDocumentGrid::ColumnVisible(const QString& Field) const
{
    const QString f = Field.toLower();
    return m_columns.contains(f) && !m_hidden.contains(f);
}

void TDocumentGrid::SetColumnChoosable(const QString& Field, bool Choosable)
{
    // Barring a column only leaves it out of the chooser menu; whether it is visible doesn't
    // change.
    if (Choosable)
        m_barred.remove(Field.toLower());
    else
        m_barred.insert(Field.toLower());
}

QMenu* TDocumentGrid::ColumnChooserMenu(QWidget* Parent)
{
    auto* menu = new QMenu(QStringLiteral("Wybór kolumn"), Parent);
    for (const QString& f : m_columns) {
        if (m_barred.contains(f))
            continue;
        QAction* a = menu->addAction(m_captions.value(f));
        a->setCheckable(true);
        a->setChecked(!m_hidden.contains(f));
        a->setData(f);
        // Connected after setChecked(), so that building the menu doesn't itself count as the
        // user's toggling.
        connect(a, &QAction::toggled, this, [this, f](bool on) { SetColumnVisible(f, on); });
    }
    return menu;
}

void TDocumentGrid::ApplyColumns()
{
    // The delegate knows columns by index, and an index may mean another field in the new answer,
    // so the old settings have to go first.
    m_delegate->ClearColumns();
    QHeaderView* h = m_view->horizontalHeader();
    // Everything is hidden first, so a field the query returns but nobody declared stays out of
    // sight.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_view->setColumnHidden(c, true);
    int visual = 0;
    for (const QString& f : m_columns) {
        const int c = column(f);
        if (c < 0)
            continue;
        m_model->setHeader(f, m_captions.value(f));
        m_view->setColumnHidden(c, m_hidden.contains(f));
        // Only fields present in the answer take a place. With a, b and c declared and b missing,
        // a goes to 0 and c to 1. Hidden columns take a place too, so that they appear in the
        // right spot when shown.
        const int from = h->visualIndex(c);
        if (from != visual)
            h->moveSection(from, visual);
        ++visual;
        if (m_check.contains(f)) {
            m_delegate->SetCheckColumn(c, m_check.value(f));
            // A glyph needs little room; the caption shows as the hint.
            if (!m_sized.contains(f)) {
                // The narrow width is set once per field; doing it at each reset would undo a
                // width the user has dragged since.
                m_sized.insert(f);
                h->resizeSection(c, 26);
            }
        }
        if (m_numeric.contains(f))
            m_delegate->setNumericColumn(c, m_numeric.value(f));
    }
}

void TDocumentGrid::SetServerOrder(const QString& Field, const QStringList& Terms)
{
    m_serverOrders.insert(Field.toLower(), Terms);
}

void TDocumentGrid::SortBy(const QString& Field, Qt::SortOrder Order)
{
    // The state before the sort is kept so that a failed refresh can put all of it back.
    const QString previousField = m_sortField;
    const Qt::SortOrder previousOrder = m_sortOrder;
    const bool wasServerSorted = m_serverSorted;
    m_sortField = Field.toLower();
    m_sortOrder = Order;
    const auto terms = m_serverOrders.constFind(m_sortField);
    const auto& connection = m_model->connection();
    // The server sorts only if the field has terms for it, the model reads in blocks and has a
    // statement, and no transaction is open. Otherwise arrange() sorts the rows here.
    const bool byServer = terms != m_serverOrders.constEnd() && m_model->readsInBlocks() && connection.autoCommit()
        && !connection.inTransaction() && !m_model->sql().isEmpty();
    // A previous server sort needs this branch even when the new one is local: the order override
    // is emptied and the rows are read again, and then the code goes on to the local sort below.
    if (byServer || wasServerSorted) {
        QString order;
        if (byServer) {
            QStringList parts;
            // Each term gets its own DESC, since in SQL it applies to one term only: terms A and B
            // become "A DESC, B DESC".
            for (const QString& t : *terms)
                parts << (Order == Qt::DescendingOrder ? t + QStringLiteral(" DESC") : t);
            order = parts.join(QStringLiteral(", "));
        }
        const QString previous = m_model->orderOverride();
        m_model->setOrderOverride(order);
        // Set ahead of refresh() because arrange() checks it; otherwise it could sort rows again
        // that the server has already put in order.
        m_serverSorted = byServer;
        try {
            m_sortingByServer = true;
            // The guard clears the flag on an exception as well. If it stayed set, later answers
            // would pass for a mere change of order and keep outdated sums.
            auto sorted = qScopeGuard([this] { m_sortingByServer = false; });
            m_model->refresh();
        } catch (const kel::db::DbError& e) {
            m_model->setOrderOverride(previous);
            m_serverSorted = wasServerSorted;
            m_sortField = previousField;
            m_sortOrder = previousOrder;
            ShowError(e.message(), m_view->window());
            return;
        }
        if (byServer) {
            // The top of the new order: finding the old row could mean
            // reading most of the answer.
            if (m_model->rowCount() > 0)
                m_view->setCurrentIndex(m_model->index(0, m_view->currentIndex().isValid() ? m_view->currentIndex().column() : 0));
            return;
        }
    }
    // Rearranging moves the rows, so the current record is remembered by its id and found again
    // afterwards.
    const QVariant key = CurrentKeyValue(m_view, QStringLiteral("id"));
    m_model->rearrange();
    if (key.isValid())
        LocateRecord(m_view, QStringLiteral("id"), key);
}

void TDocumentGrid::headerClicked(int Section)
{
    const QString f = m_model->fieldName(Section);
    if (f.isEmpty())
        return;
    // A click on the column already sorted in ascending order turns it to descending; any other
    // click sorts ascending.
    const Qt::SortOrder order =
        (f == m_sortField && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    SortBy(f, order);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    m_view->horizontalHeader()->setSortIndicator(Section, order);
}

void TDocumentGrid::headerMenu(const QPoint& Pos)
{
    QHeaderView* h = m_view->horizontalHeader();
    const QString f = m_model->fieldName(h->logicalIndexAt(Pos));
    QMenu menu(m_view);
    if (m_range.contains(f)) {
        QAction* all = menu.addAction(QStringLiteral("(Wszystkie)"));
        connect(all, &QAction::triggered, this, [this, f] { SetRange(f, TRangeBounds{}); });
        QAction* custom = menu.addAction(QStringLiteral("(Niestandardowy...)"));
        connect(custom, &QAction::triggered, this, [this, f] {
            bool handled = false;
            FilterColumnByRange(m_view->window(), f, handled, f);
        });
        menu.addSeparator();
    }
    menu.addMenu(ColumnChooserMenu(&menu));
    menu.exec(h->mapToGlobal(Pos));
}

void TDocumentGrid::SetRange(const QString& Field, const TRangeBounds& Bounds)
{
    const QString f = Field.toLower();
    // Empty bounds must be removed, not stored: arrange() drops rows without a value in any field
    // listed in m_ranges, so an entry without bounds would still hide rows.
    if (Bounds.IsEmpty())
        m_ranges.remove(f);
    else
        m_ranges.insert(f, Bounds);
    m_model->rearrange();
}

void TDocumentGrid::ClearRanges()
{
    m_ranges.clear();
    m_model->rearrange();
}

bool TDocumentGrid::FilterColumnByRange(QWidget* Owner, const QString& Field, bool& Handled, const QString& Requested)
{
    const QString f = Field.toLower();
    if (!m_range.contains(f))
        return false;
    // Handled means that the column asked about is a range column, not that a filter was set, so
    // it stays true when the user cancels. The return value is true only if new bounds were
    // applied.
    if (Requested.toLower() == f)
        Handled = true;
    // The question works on a copy, so a cancelled one leaves the current filter in force.
    TRangeBounds bounds = Range(f);
    if (!RangeAsker || !RangeAsker(Owner, bounds))
        return false;
    SetRange(f, bounds);
    return true;
}

std::optional<QVector<int>> TDocumentGrid::arrange(const kel::db::QueryModel& Model) const
{
    // The server gave the rows in the order the user chose.
    const bool sorting = !m_serverSorted && !m_sortField.isEmpty() && Model.fieldIndex(m_sortField) >= 0;
    const int order = m_serverSorted || m_defaultOrder.isEmpty() ? -1 : Model.fieldIndex(m_defaultOrder);
    // No value means that nothing has to be rearranged, which spares building an index list for a
    // plain answer.
    if (!sorting && m_ranges.isEmpty() && order < 0 && !m_baseOrder)
        return std::nullopt;
    const int n = Model.sourceRowCount();
    QVector<int> base;
    // All lists below hold source row numbers. A base order, if set, decides both which rows take
    // part and their first sequence; otherwise it is 0 to n-1.
    if (m_baseOrder) {
        base = m_baseOrder(Model);
    } else {
        base.resize(n);
        std::iota(base.begin(), base.end(), 0);
    }
    QVector<int> rows;
    rows.reserve(base.size());
    // Range filters: a row shows when every bounded column holds a value
    // inside its bounds (an empty value is inside no bounds).
    QVector<QPair<int, TRangeBounds>> filters;
    for (auto it = m_ranges.constBegin(); it != m_ranges.constEnd(); ++it) {
        const int c = Model.fieldIndex(it.key());
        if (c >= 0)
            filters.append(qMakePair(c, it.value()));
    }
    for (int r : base) {
        bool in = true;
        for (const auto& [c, b] : filters) {
            const std::optional<Decimal> v = decimalOf(Model.sourceValue(r, c));
            if (!v || !b.Contains(*v)) {
                in = false;
                break;
            }
        }
        if (in)
            rows.append(r);
    }
    if (order >= 0) {
        // Keys are indexed by source row, so the list has room for all n rows even if the filters
        // left only a few.
        QVector<qlonglong> keys(n);
        for (int r : rows)
            keys[r] = Model.sourceValue(r, order).toLongLong();
        // This comes before the user's sort, which is stable as well, so rows equal in the sorted
        // column keep the default order.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    }
    if (!sorting)
        return rows;

    const int c = Model.fieldIndex(m_sortField);
    const bool desc = m_sortOrder == Qt::DescendingOrder;
    // Groups stay whole: each row carries the rank of its group, which
    // comes first in the comparison, unless the column holds one value per
    // group, when the sort moves whole groups by it.
    const int groupColumn = m_groupField.isEmpty() ? -1 : Model.fieldIndex(m_groupField);
    QVector<int> rank;
    // Take groups A, A, B, B. With values 5, 1, 3, 2 the ranks 0, 0, 1, 1 hold the groups in
    // place, and an ascending sort gives 1, 5, 2, 3. With 5, 5, 3, 3 each group has one value, the
    // ranks are dropped, and B moves ahead of A as a whole.
    if (groupColumn >= 0 && groupColumn != c) {
        rank.resize(n);
        bool oneValuePerGroup = true;
        QVariant group, first;
        int g = -1;
        for (int r : rows) {
            const QVariant v = Model.sourceValue(r, groupColumn);
            const QVariant value = Model.sourceValue(r, c);
            // A new rank starts whenever the group differs from the row before, so rows of one
            // group have to be adjacent by now; a group that turns up again further down counts as
            // another one.
            if (g < 0 || v != group) {
                ++g;
                group = v;
                first = value;
            } else if (oneValuePerGroup && value != first) {
                oneValuePerGroup = false;
            }
            rank[r] = g;
        }
        if (oneValuePerGroup)
            rank.clear();
    }
    // Each row's value is read once; the comparison is that of the column
    // kind: document numbers by year and sequence, amounts as exact
    // decimals (the server sends them as text), the rest by value. Empty
    // values come first.
    std::function<int(int, int)> compare;
    // The collator and the key lists are declared out here because the comparison captures them by
    // reference and runs after the branches that fill them have ended.
    QCollator collator;
    QVector<QString> numberKeys;
    QVector<std::optional<Decimal>> decimalKeys;
    QVector<QVariant> valueKeys;
    if (m_docNumber.contains(m_sortField)) {
        numberKeys.resize(n);
        for (int r : rows)
            numberKeys[r] = DocNumberSortKey(Model.sourceValue(r, c).toString());
        compare = [&](int a, int b) { return collator.compare(numberKeys[a], numberKeys[b]); };
    } else if (m_numeric.contains(m_sortField)) {
        decimalKeys.resize(n);
        for (int r : rows)
            decimalKeys[r] = decimalOf(Model.sourceValue(r, c));
        compare = [&](int a, int b) {
            const auto& x = decimalKeys[a];
            const auto& y = decimalKeys[b];
            // A missing value counts as 0 and a present one as 1: missing against present gives
            // -1, and two missing ones give 0.
            if (!x || !y)
                return int(bool(x)) - int(bool(y));
            return *x < *y ? -1 : *y < *x ? 1 : 0;
        };
    } else {
        valueKeys.resize(n);
        for (int r : rows)
            valueKeys[r] = Model.sourceValue(r, c);
        compare = [&](int a, int b) {
            const QVariant& x = valueKeys[a];
            const QVariant& y = valueKeys[b];
            if (x.isNull() || y.isNull())
                return int(!x.isNull()) - int(!y.isNull());
            return CompareVariantValues(x, y);
        };
    }
    // Ranks are compared without regard to the direction, so a descending sort reverses rows
    // inside groups but not the groups themselves.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        if (!rank.isEmpty() && rank[a] != rank[b])
            return rank[a] < rank[b];
        const int cmp = compare(a, b);
        // Descending swaps the test instead of reversing the finished list, so equal rows still
        // keep their earlier order. Empty values then come last.
        return desc ? cmp > 0 : cmp < 0;
    });
    return rows;
}

QVector<int> TDocumentGrid::FooterRows() const
{
    QVector<int> rows;
    const QModelIndexList selected =
        m_view->selectionModel() ? m_view->selectionModel()->selectedRows() : QModelIndexList();
    // One selected row is merely the current one, so a selection counts from two rows up; below
    // that the whole list is taken.
    if (selected.size() > 1) {
        for (const QModelIndex& i : selected)
            rows.append(i.row());
        return rows;
    }
    rows.resize(m_model->totalRowCount());
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

void TDocumentGrid::SetFooterWaits(bool Waits)
{
    if (Waits == m_footerWaits)
        return;
    // Waiting holds back only the sums made from the rows read here; sums from the server or of a
    // selection are shown regardless.
    m_footerWaits = Waits;
    updateFooter();
}

void TDocumentGrid::updateFooter()
{
    // The texts are cleared first, so each early exit below leaves an empty footer instead of
    // figures from other rows. All exits emit the signal, because the footer has to repaint in
    // either case.
    m_footerTexts.clear();
    if (m_footerKinds.isEmpty() || m_model->columnCount() == 0) {
        emit FooterChanged();
        return;
    }
    const bool selection = m_view->selectionModel() && m_view->selectionModel()->selectedRows().size() > 1;
    if (!selection && serverTotalsApply()) {
        // The server's sums, once read; none while they are read.
        if (m_serverTotals) {
            for (auto it = m_footerKinds.constBegin(); it != m_footerKinds.constEnd(); ++it) {
                if (column(it.key()) < 0)
                    continue;
                // The row count is stored under the empty field name, which can't clash with a
                // summed column.
                const Decimal total = it.value().first == FooterCount ? m_serverTotals->value(QString())
                                                                      : m_serverTotals->value(it.key());
                m_footerTexts.insert(it.key(), FormatDisplayValue(total, it.value().second));
            }
            emit FooterChanged();
            return;
        }
        // A key without sums means that they have been asked for, and a running timer that they
        // are about to be; both leave the footer blank for now. With neither, the server's attempt
        // has failed and the code goes on to sum the rows read.
        if (!m_serverTotalsKey.isEmpty() || m_totalsTimer->isActive()) {
            emit FooterChanged();
            return;
        }
        // The server could not sum: the rows read are summed, as below.
    }
    const QVector<int> rows = FooterRows();
    // Sums of a list still being read would be sums of a part of it: the
    // footer waits for the whole answer (selected rows are all read).
    if ((!m_model->complete() || m_footerWaits) && !selection) {
        emit FooterChanged();
        return;
    }
    for (auto it = m_footerKinds.constBegin(); it != m_footerKinds.constEnd(); ++it) {
        const int c = column(it.key());
        if (c < 0)
            continue;
        Decimal total;
        if (it.value().first == FooterCount) {
            total = Decimal(qsizetype(rows.size()));
        } else {
            // Cells without a number are skipped, so they add nothing, yet their rows still count
            // under FooterCount.
            for (int r : rows)
                if (std::optional<Decimal> v = decimalOf(m_model->value(r, c)))
                    total += *v;
        }
        m_footerTexts.insert(it.key(), FormatDisplayValue(total, it.value().second));
    }
    emit FooterChanged();
}

bool TDocumentGrid::serverTotalsApply() const
{
    // A model read in one go needs no query for its sums, as updateFooter() can add up the rows
    // itself.
    if (m_footerKinds.isEmpty() || m_model->columnCount() == 0 || m_model->sql().isEmpty() ||
        !m_model->readsInBlocks())
        return false;
    // A transaction's own rows are seen by its connection only, and a
    // failed statement would abort it.
    const auto& connection = m_model->connection();
    return connection.autoCommit() && !connection.inTransaction();
}

TDocumentGrid::TTotalsStatement TDocumentGrid::totalsStatement() const
{
    TTotalsStatement st;
    const QString quote = QStringLiteral("\"");
    auto columnOf = [&](const QString& f) {
        // The name is quoted as an SQL identifier, and a quote inside it is doubled so that it
        // doesn't end the identifier early.
        return QStringLiteral("R.") + quote + QString(f).replace(quote, quote + quote) + quote;
    };
    QStringList columns{QStringLiteral("COUNT(*)")};
    for (auto it = m_footerKinds.constBegin(); it != m_footerKinds.constEnd(); ++it) {
        if (it.value().first != FooterSum || column(it.key()) < 0)
            continue;
        // Sums lists the fields in the order of their columns after COUNT(*); serverTotalsRead()
        // matches them by that position alone, so both lists have to grow together.
        st.Sums << it.key();
        columns << QStringLiteral("SUM(CAST(%1 AS numeric))").arg(columnOf(it.key()));
    }
    // The range filters as the grid applies them: an empty value is inside
    // no bounds.
    QStringList conditions;
    for (auto it = m_ranges.constBegin(); it != m_ranges.constEnd(); ++it) {
        if (column(it.key()) < 0)
            continue;
        const QString value = QStringLiteral("CAST(%1 AS numeric)").arg(columnOf(it.key()));
        conditions << value + QStringLiteral(" IS NOT NULL");
        for (const auto& [bound, op] : {qMakePair(it.value().Lower, QStringLiteral(">=")),
                                        qMakePair(it.value().Upper, QStringLiteral("<="))}) {
            if (!bound)
                continue;
            // Names are numbered by what is already listed: a first filter with two bounds uses
            // KEL_RANGE_0 and KEL_RANGE_1. The bounds travel as text and are cast by the server,
            // which keeps them exact.
            const QString name = QStringLiteral("KEL_RANGE_%1").arg(st.Names.size());
            conditions << QStringLiteral("%1 %2 CAST(:%3 AS numeric)").arg(value, op, name);
            st.Names << name;
            st.Values << bound->toString();
        }
    }
    const QString body = m_totalsSql.isEmpty() ? m_model->sqlWithoutOrder() : m_totalsSql;
    // For a field amount with a lower bound this gives SELECT COUNT(*), SUM(CAST(R."amount" AS
    // numeric)) FROM (...) AS R WHERE CAST(R."amount" AS numeric) IS NOT NULL AND CAST(R."amount"
    // AS numeric) >= CAST(:KEL_RANGE_0 AS numeric). Both texts go into one arg() call, so a %1
    // inside the list's own statement isn't taken for a placeholder.
    st.Sql = QStringLiteral("SELECT %1 FROM (%2) AS R").arg(columns.join(QStringLiteral(", ")), body) +
        (conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")));
    // The statement's own parameters take their current values from the model, and those of the
    // ranges follow. Names and values have to stay parallel, as readServerTotals() pairs them by
    // index.
    QStringList names = kel::db::parseParameters(body).names;
    QVariantList values;
    for (const QString& name : names)
        values.append(m_model->paramValue(name));
    names += st.Names;
    values += st.Values;
    st.Names = names;
    st.Values = values;
    st.Key = st.Sql;
    // The separator keeps different values from running together: "1" and "23" must not give the
    // same key as "12" and "3".
    for (const QVariant& v : st.Values)
        st.Key += QLatin1Char('\x1f') + v.toString();
    return st;
}

void TDocumentGrid::readServerTotals()
{
    if (!serverTotalsApply()) {
        // Server sums no longer apply, for instance inside a transaction. A query under way is
        // cancelled, the model may read on, and the empty key lets updateFooter() use the rows
        // read.
        if (m_totalsQuery)
            m_totalsQuery->cancel();
        m_model->holdReading(false);
        m_serverTotals.reset();
        m_serverTotalsKey.clear();
        updateFooter();
        return;
    }
    const TTotalsStatement st = totalsStatement();
    if (st.Key == m_serverTotalsKey && (m_serverTotals || (m_totalsQuery && m_totalsQuery->running()))) {
        // The same rows again: the sums read, or on their way.
        m_model->holdReading(!m_serverTotals);
        updateFooter();
        return;
    }
    m_serverTotals.reset();
    // The key is set before the query starts, so the footer stays blank while waiting. The field
    // order is kept beside it because the answer comes back without names.
    m_serverTotalsKey = st.Key;
    m_totalsSums = st.Sums;
    QHash<QString, QVariant> values;
    for (int i = 0; i < st.Names.size(); ++i)
        values.insert(st.Names[i], st.Values[i]);
    try {
        // On a session of its own: the server sums while the window paints
        // and answers, and the footer shows the sums when they come.
        totalsQuery().start(st.Sql, values);
        // The rest of the answer is read once the sums are in (they are
        // what the user waits for, the rows below the first block are not),
        // or after a while all the same when the server takes long to sum.
        m_model->holdReading(true);
        QTimer::singleShot(kLongestReadingHoldMs, this, [this] { m_model->holdReading(false); });
    } catch (const kel::db::DbError&) {
        m_model->holdReading(false);
        // Clearing the key marks the attempt as failed, which makes updateFooter() sum the rows
        // read.
        m_serverTotalsKey.clear();
    }
    updateFooter();
}

kel::db::BackgroundQuery& TDocumentGrid::totalsQuery()
{
    // Created at first use, so a grid that never asks the server for sums has no background query.
    if (!m_totalsQuery) {
        m_totalsQuery = new kel::db::BackgroundQuery(m_model->connection(), this);
        connect(m_totalsQuery, &kel::db::BackgroundQuery::finished, this, &TDocumentGrid::serverTotalsRead);
        connect(m_totalsQuery, &kel::db::BackgroundQuery::failed, this, [this] {
            // The rows read are summed instead, once they are all in.
            m_model->holdReading(false);
            m_serverTotalsKey.clear();
            updateFooter();
        });
    }
    return *m_totalsQuery;
}

void TDocumentGrid::SetTotalsSql(const QString& Sql)
{
    // The statement replaces the list's own as the inner query, so it has to return the summed and
    // the filtered fields under the same names. Its parameters are looked up in the model by name.
    m_totalsSql = Sql;
    // A list with a statement of its own for its sums is a large one: its
    // session starts opening now, while the list runs its first query.
    if (!Sql.isEmpty())
        totalsQuery().connectAhead();
}

void TDocumentGrid::serverTotalsRead(const QStringList& Row)
{
    // The sums are in, so the model may read the remaining rows. Column 0 of the answer is the row
    // count and column i + 1 belongs to m_totalsSums[i]. With range filters on, the count covers
    // only the matching rows, so it is then not passed on as the expected length of the reading.
    m_model->holdReading(false);
    QHash<QString, Decimal> totals;
    const qint64 count = Row.value(0).toLongLong();
    totals.insert(QString(), Decimal(static_cast<long long>(count)));
    for (int i = 0; i < m_totalsSums.size(); ++i) {
        const QString text = Row.value(i + 1);
        // SQL gives NULL for a sum over no rows or over nothing but empty values; the footer shows
        // that as zero.
        std::optional<Decimal> v = text.isNull() ? std::optional<Decimal>(Decimal()) : Decimal::parse(text);
        if (!v) {
            // One unreadable sum discards the whole answer, and the cleared key sends the footer
            // back to the rows read.
            m_serverTotalsKey.clear();
            updateFooter();
            return;
        }
        totals.insert(m_totalsSums[i], *v);
    }
    m_serverTotals = std::move(totals);
    // The length of the progress bar of a whole read (export, print).
    if (m_ranges.isEmpty())
        m_model->setExpectedRowCount(int(count));
    updateFooter();
}

QString TDocumentGrid::FooterText(const QString& Field) const
{
    // Empty for a field without a footer, and for all fields while the sums are awaited.
    return m_footerTexts.value(Field.toLower());
}

/*
 * Keeps a table view's column order, widths, hidden flags and sort indicator in the settings, and
 * puts them back when asked. The property read by GetGridViewTag decides first whether a layout
 * may be stored or restored, then GridLayoutKey gives the place, built from the object names of
 * form and view. Storing writes both a per-column list and the header's own state; restoring tries
 * that state when the columns are unchanged and otherwise rebuilds the layout column by column. A
 * reset deletes the key and sets a tag that keeps a later store from writing it again.
 */
#include "ui/MirtGridLayout.h"

#include "core/MirtSettings.h"
#include "ui/MessageSink.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QSettings>
#include <QStringList>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace {

const char* const kTagProperty = "Tag";

bool usableName(const QString& name)
{
    // A slash or backslash in an object name would split the settings path into extra levels, so
    // such a name counts as unusable.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Header names of the model's columns, made unique by an occurrence suffix.
QStringList columnNames(const QTableView* View)
{
    QStringList names;
    const QAbstractItemModel* model = View->model();
    if (!model)
        return names;
    for (int c = 0; c < model->columnCount(); ++c) {
        QString name = model->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
        if (name.isEmpty())
            name = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (name.isEmpty())
            name = QString::number(c);
        // Three columns headed "Nr" become "Nr", "Nr#2" and "Nr#3", so a stored name points to
        // exactly one column.
        QString unique = name;
        for (int n = 2; names.contains(unique); ++n)
            unique = name + QLatin1Char('#') + QString::number(n);
        names << unique;
    }
    return names;
}

// The settings group of a key under the program's own key; the header
// state is a byte value, which the registry routines do not carry.
QString settingsGroup(const QString& key)
{
    // Skips the program's key and the backslash after it: what is left, "Grids\Form\View", becomes
    // the QSettings group "Grids/Form/View".
    return key.mid(KelRegistryKey.size() + 1).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

struct StoredColumn {
    QString name;
    int visual = 0;
    int width = 0;
    bool visible = true;
};

} // namespace

int GetGridViewTag(const QTableView* View)
{
    return View ? View->property(kTagProperty).toInt() : 0;
}

void SetGridViewTag(QTableView* View, int Tag)
{
    if (View)
        View->setProperty(kTagProperty, Tag);
}

QString GridLayoutKey(const QTableView* View, const QWidget* Form)
{
    if (!View)
        return {};
    if (!Form)
        Form = View->window();
    if (!Form || !usableName(Form->objectName()) || !usableName(View->objectName()))
        return {};
    return KelRegistryKey + QStringLiteral("\\Grids\\") + Form->objectName() + QLatin1Char('\\') +
        View->objectName();
}

void StoreGridLayout(QTableView* View, const QWidget* Form)
{
    const int tag = GetGridViewTag(View);
    if (!View || tag == GridTagNoStore || tag == GridTagResetPending)
        return;
    const QString key = GridLayoutKey(View, Form);
    if (key.isEmpty())
        return;
    const QHeaderView* header = View->horizontalHeader();
    const QStringList names = columnNames(View);

    // A fresh store: columns that left the model leave the layout too. One
    // settings session writes the whole layout (Booleans as 0 and 1, as the
    // registry routines keep them).
    QSettings s(QStringLiteral("VORN"), QStringLiteral("KEL"));
    s.setFallbacksEnabled(false);
    const QString group = settingsGroup(key);
    // Without this, going from six columns to five would leave the values of Column5 behind.
    s.remove(group);
    s.beginGroup(group);
    s.setValue(QStringLiteral("Columns"), int(names.size()));
    for (int c = 0; c < names.size(); ++c) {
        const QString prefix = QStringLiteral("Column%1").arg(c);
        s.setValue(prefix + QStringLiteral("Name"), names[c]);
        s.setValue(prefix + QStringLiteral("Index"), header->visualIndex(c));
        // Qt reports size 0 for a hidden section, so a hidden column is stored with width 0.
        s.setValue(prefix + QStringLiteral("Width"), header->sectionSize(c));
        s.setValue(prefix + QStringLiteral("Visible"), header->isSectionHidden(c) ? 0 : 1);
    }
    const int sortColumn = header->sortIndicatorSection();
    s.setValue(QStringLiteral("SortColumn"),
               sortColumn >= 0 && sortColumn < names.size() ? names[sortColumn] : QString());
    s.setValue(QStringLiteral("SortOrder"), int(header->sortIndicatorOrder()));
    // The header's own state restores exactly while the columns stay the same.
    s.setValue(QStringLiteral("HeaderState"), header->saveState());
    s.endGroup();
    s.sync();
}

void RestoreGridLayout(QTableView* View, const QWidget* Form)
{
    if (!View || GetGridViewTag(View) == GridTagNoStore || !View->model())
        return;
    const QString key = GridLayoutKey(View, Form);
    if (key.isEmpty() || !RegValueExists(key, QStringLiteral("Columns")))
        return;
    QHeaderView* header = View->horizontalHeader();
    const QStringList names = columnNames(View);

    std::vector<StoredColumn> stored;
    QStringList storedNames;
    // Everything is read before the header is touched, so a failing read cannot leave a
    // half-applied layout.
    try {
        const int count = ReadRegInt(key, QStringLiteral("Columns"), 0);
        for (int c = 0; c < count; ++c) {
            const QString prefix = QStringLiteral("Column%1").arg(c);
            StoredColumn col;
            col.name = ReadRegString(key, prefix + QStringLiteral("Name"), QString());
            col.visual = ReadRegInt(key, prefix + QStringLiteral("Index"), c);
            col.width = ReadRegInt(key, prefix + QStringLiteral("Width"), 0);
            col.visible = ReadRegBool(key, prefix + QStringLiteral("Visible"), true);
            stored.push_back(col);
            storedNames << col.name;
        }
    } catch (...) {
        return; // a damaged layout leaves the design layout
    }

    // Names and their order must both match, because the saved state knows columns only by
    // position. If the header refuses the state, the column-by-column way below still runs.
    if (storedNames == names) {
        QSettings s(QStringLiteral("VORN"), QStringLiteral("KEL"));
        s.setFallbacksEnabled(false);
        s.beginGroup(settingsGroup(key));
        const QByteArray state = s.value(QStringLiteral("HeaderState")).toByteArray();
        if (!state.isEmpty() && header->restoreState(state))
            return;
    }

    // Placing columns from left to right means that a later move to a higher position does not
    // push away those already placed.
    std::sort(stored.begin(), stored.end(),
              [](const StoredColumn& a, const StoredColumn& b) { return a.visual < b.visual; });
    for (const StoredColumn& col : stored) {
        const int logical = int(names.indexOf(col.name));
        if (logical < 0)
            continue;
        // Width 0 comes from a hidden or missing entry; the column then keeps its design width.
        if (col.width > 0)
            header->resizeSection(logical, col.width);
        header->setSectionHidden(logical, !col.visible);
        // A stored position of 7 in a grid of five columns becomes 4. The upper bound is at least
        // 0, since a name was found.
        const int target = std::clamp(col.visual, 0, header->count() - 1);
        header->moveSection(header->visualIndex(logical), target);
    }
    const QString sortName = ReadRegString(key, QStringLiteral("SortColumn"), QString());
    const int sortColumn = int(names.indexOf(sortName));
    // An empty stored name finds nothing, as columnNames gives no empty names, and the sort
    // indicator stays as it is.
    if (sortColumn >= 0) {
        const int order = ReadRegInt(key, QStringLiteral("SortOrder"), 0);
        header->setSortIndicator(sortColumn, order == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

void ResetGridLayout(QWidget* Form, QTableView* View)
{
    const QString key = GridLayoutKey(View, Form);
    if (!key.isEmpty())
        DeleteRegKey(key);
    // Without the tag, the next StoreGridLayout would write the layout on screen back under the
    // key just deleted.
    SetGridViewTag(View, GridTagResetPending);

    kel::ui::DialogRequest r;
    r.kind = kel::ui::DialogKind::Info;
    r.owner = Form;
    r.caption = QStringLiteral("Kel");
    r.text = QStringLiteral("Widok listy zostanie przywrócony\r\npo ponownym otworzeniu okna");
    r.showOk = true;
    kel::ui::messageSink().show(r);
}

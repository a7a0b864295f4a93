/*
 * Lets the user pick one row of a query in a modal window and hands back its key. ShowEditSelect
 * builds the form on the stack, sets up the check box and runs it; FormShow fills the grid while
 * the window opens, and CurrentKey is read after it closes, while the form still exists. The key
 * travels with the displayed item, so it never has to be looked up again from the text.
 */
#include "lists/warehouse/EditSelect.h"

#include "platform/db/Query.h"

#include <QStandardItemModel>

#include <QCheckBox>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

// No query runs here; the text is only kept until the window shows. Both field names are lowered
// because the result's columns are later looked up by them.
TEditSelectForm::TEditSelectForm(QWidget* Owner, kel::db::Connection* Connection, const QString& Sql,
                                 const QString& DisplayField, const QString& ColumnCaption, const QString& KeyField)
    : TBaseModalForm(Owner, Connection)
    , m_connection(Connection)
    , m_sql(Sql)
    , m_display(DisplayField.toLower())
    , m_caption(ColumnCaption)
    , m_key(KeyField.toLower())
{
    setObjectName(QStringLiteral("EditSelectForm"));
    setWindowTitle(QStringLiteral("Wybór"));
    resize(360, 300);
    Rows = new QStandardItemModel(this);
    Grid = new QTableView(ClientArea());
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(Rows);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    chkFlag = new QCheckBox(ClientArea());
    chkFlag->setObjectName(QStringLiteral("chkFlag"));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Grid);
    layout->addWidget(chkFlag);
    connect(Grid, &QTableView::doubleClicked, this, [this] {
        // A double click acts as OK, through the button itself, so that both take the same path.
        if (CurrentKey().isValid())
            btnOK->click();
    });
}

void TEditSelectForm::FormShow()
{
    TBaseModalForm::FormShow();
    // Clearing the model drops its header labels as well, so they have to be set again afterwards.
    Rows->clear();
    Rows->setHorizontalHeaderLabels({m_caption});
    kel::db::Query q(QueryConnection(m_connection), m_sql);
    q.open();
    for (bool more = q.first(); more; more = q.next()) {
        auto* item = new QStandardItem(q.field(m_display).asString());
        item->setData(q.field(m_key).value(), Qt::UserRole);
        Rows->appendRow(item);
    }
    // The first row is preselected, so OK works at once without a click; an empty answer leaves no
    // current row.
    if (Rows->rowCount() > 0)
        Grid->setCurrentIndex(Rows->index(0, 0));
    Grid->setFocus();
}

QVariant TEditSelectForm::CurrentKey() const
{
    const QModelIndex cur = Grid->currentIndex();
    if (Rows->rowCount() == 0 || !cur.isValid())
        return QVariant();
    return Rows->index(cur.row(), 0).data(Qt::UserRole);
}

bool ShowEditSelect(QWidget* Owner, const QString& Sql, const QString& DisplayField, QVariant& Value, bool& Flag,
                    const QString& CheckCaption, bool CheckVisible, const QString& KeyField,
                    const QString& ColumnCaption, kel::db::Connection* Connection)
{
    TEditSelectForm form(Owner, Connection, Sql, DisplayField, ColumnCaption, KeyField);
    form.chkFlag->setText(CheckCaption);
    form.chkFlag->setVisible(CheckVisible);
    if (form.exec() != QDialog::Accepted)
        return false;
    const QVariant key = form.CurrentKey();
    // OK on an empty list counts as no choice: Value and Flag keep what the caller had in them,
    // just as on Cancel.
    if (!key.isValid())
        return false;
    Value = key;
    Flag = form.chkFlag->isChecked();
    return true;
}

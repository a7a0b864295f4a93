/*
 * Shows audit rows in a read-only table under a period panel. The constructor only builds the
 * widgets; FormShow makes the first load and the panel's change signal the later ones, both
 * through Reopen. Reopen clears the model, has TAuditLog::Open fill it and then fits the table's
 * columns to TAuditLog::Columns.
 */
#include "lists/audit/Auditing.h"

#include "lists/audit/AuditLog.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/OkresPanel.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

TAuditingForm::TAuditingForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection)
    : TBaseForm(Owner, AppWindow, CallerForm, Connection)
{
    setObjectName(QStringLiteral("AuditingForm"));
    setWindowTitle(QStringLiteral("Okno śledzenia zmian"));
    build();
}

void TAuditingForm::build()
{
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    OkresPanel = new TOkresPanel(ClientArea());
    OkresPanel->setObjectName(QStringLiteral("OkresPanel"));
    OkresPanel->SetCaption(QStringLiteral("Rok/miesiąc:"));
    OkresPanel->SetOkresRodzaj(orAll);
    OkresPanel->setMinimumWidth(500);
    layout->addWidget(OkresPanel, 0, Qt::AlignLeft);

    QAuditing = new kel::db::QueryModel(QueryConnection(), this);
    GridAuditing = new QTableView(ClientArea());
    GridAuditing->setObjectName(QStringLiteral("GridAuditing"));
    GridAuditing->setModel(QAuditing);
    GridAuditing->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAuditing->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridAuditing->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(GridAuditing, 1);

    // Connected after the panel is set up, so its initial settings load nothing. A DbError is
    // caught here because Qt does not support exceptions leaving a slot.
    connect(OkresPanel, &TOkresPanel::OnChange, this, [this] {
        try {
            Reopen();
        } catch (const kel::db::DbError& e) {
            ShowError(e.message(), this);
        }
    });
}

void TAuditingForm::Reopen()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so the destructor takes this one off again even when Open throws.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    QAuditing->clear();
    TAuditLog::Open(*QAuditing, OkresPanel->PeriodStart(), OkresPanel->PeriodNextDay());
    const QList<TAuditLog::Column>& columns = TAuditLog::Columns();
    // Hidden first, so that a field Columns does not name stays out of view.
    for (int c = 0; c < QAuditing->columnCount(); ++c)
        GridAuditing->setColumnHidden(c, true);
    for (const TAuditLog::Column& col : columns) {
        const int index = QAuditing->fieldIndex(QString::fromLatin1(col.field));
        // The statement returned no field of this name.
        if (index < 0)
            continue;
        GridAuditing->setColumnHidden(index, false);
        GridAuditing->setColumnWidth(index, col.width);
    }
}

void TAuditingForm::FormShow()
{
    TBaseForm::FormShow();
    Reopen();
    if (QWidget* main = MainForm())
        resize(796, main->height());
    else
        resize(796, height());
}

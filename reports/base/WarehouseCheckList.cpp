/*
 * Keeps a list of tickable warehouses and tells listeners once per change of the ticks. Filling,
 * ticking all and ticking by ids change the items with the list's own signals blocked, then emit
 * CheckedChanged a single time; a tick made by the user reaches the same signal through
 * itemChanged. The readers walk the rows and take id and name from the items, so there is no
 * second copy of the choice to keep in step.
 */
#include "reports/base/WarehouseCheckList.h"

#include "platform/db/Query.h"

#include <QAction>
#include <QMenu>

TWarehouseCheckList::TWarehouseCheckList(QWidget* Parent)
    : QListWidget(Parent)
{
    setObjectName(QStringLiteral("lstMagazyny"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    pmMagazyny = new QMenu(this);
    pmMagazyny->setObjectName(QStringLiteral("pmMagazyny"));
    actZaznacz = pmMagazyny->addAction(QStringLiteral("Zaznacz wszystkie magazyny"));
    actZaznacz->setObjectName(QStringLiteral("actZaznacz"));
    actOdznacz = pmMagazyny->addAction(QStringLiteral("Odznacz wszystkie magazyny"));
    actOdznacz->setObjectName(QStringLiteral("actOdznacz"));
    connect(actZaznacz, &QAction::triggered, this, [this] { CheckAll(true); });
    connect(actOdznacz, &QAction::triggered, this, [this] { CheckAll(false); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { pmMagazyny->popup(viewport()->mapToGlobal(At)); });
    connect(this, &QListWidget::itemChanged, this, [this] { emit CheckedChanged(); });
}

void TWarehouseCheckList::Fill(kel::db::Connection& Connection, const QString& Sql)
{
    {
        // Without the block, item changes would emit CheckedChanged while the list is still half
        // filled. The inner scope ends the block before the emit below, which it would otherwise
        // swallow too.
        const QSignalBlocker block(this);
        clear();
        kel::db::Query q(Connection, Sql);
        q.open();
        for (bool more = q.first(); more; more = q.next()) {
            auto* item = new QListWidgetItem(q.field(QStringLiteral("NAZWA")).asString(), this);
            item->setData(Qt::UserRole, q.field(QStringLiteral("ID")).asInteger());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
    emit CheckedChanged();
}

void TWarehouseCheckList::CheckAll(bool Checked)
{
    {
        const QSignalBlocker block(this);
        for (int i = 0; i < count(); ++i)
            item(i)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    }
    emit CheckedChanged();
}

void TWarehouseCheckList::SetCheckedIds(const TIntegerDynArray& Ids)
{
    {
        const QSignalBlocker block(this);
        // Ids {3, 7} on a list of 3, 5, 7 leaves 3 and 7 ticked and 5 clear; an empty Ids clears
        // every row.
        for (int i = 0; i < count(); ++i)
            item(i)->setCheckState(Ids.contains(item(i)->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
    emit CheckedChanged();
}

TIntegerDynArray TWarehouseCheckList::CheckedIds() const
{
    TIntegerDynArray ids;
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            ids.append(item(i)->data(Qt::UserRole).toInt());
    return ids;
}

QStringList TWarehouseCheckList::CheckedNames() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            names.append(item(i)->text());
    return names;
}

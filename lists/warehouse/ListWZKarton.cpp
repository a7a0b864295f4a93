/*
 * Shows the cartons of one issue in a two-column grid and writes each edited cell straight to the
 * database. The constructor ends with Reload, which fills the grid from WZ_KARTON; an edit then
 * arrives in cellChanged, which checks the whole row, updates it and has Reload read everything
 * again. m_loading keeps the two paths apart, so that cells set by Reload are not taken for edits.
 * The carton's ID travels in the user data of the number cell, so the update does not depend on
 * the row's position or number.
 */
#include "lists/warehouse/ListWZKarton.h"

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>
#include <optional>

TListWZ_KartonForm::TListWZ_KartonForm(QWidget* Owner, kel::db::Connection* Connection, int WzId, bool ReadOnly,
                                       const QString& Caption)
    : TBaseModalForm(Owner, Connection)
    , m_wzId(WzId)
    , m_readOnly(ReadOnly)
{
    setObjectName(QStringLiteral("ListWZ_KartonForm"));
    setWindowTitle(Caption.isEmpty() ? QStringLiteral("Kartony") : Caption);
    resize(320, 360);
    Grid = new QTableWidget(0, 2, ClientArea());
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Nr kartonu"), QStringLiteral("Waga brutto")});
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setEditTriggers(ReadOnly ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Grid);
    // Edits are written as they are made, so there is nothing for OK to confirm and the other
    // button only closes the window.
    btnOK->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));
    connect(Grid, &QTableWidget::cellChanged, this, &TListWZ_KartonForm::cellChanged);
    Reload();
}

void TListWZ_KartonForm::Reload()
{
    // setItem emits cellChanged, which is already connected at the first fill; without the flag
    // each loaded cell would start an update and another Reload.
    m_loading = true;
    Grid->setRowCount(0);
    kel::db::Query q(QueryConnection(),
                     QStringLiteral("SELECT ID, NRKARTONU, WAGABRUTTO FROM WZ_KARTON WHERE X_WZ = :WZ "
                                    "ORDER BY NRKARTONU, ID"));
    q.setParam(QStringLiteral("WZ"), m_wzId);
    q.open();
    for (bool more = q.first(); more; more = q.next()) {
        const int row = Grid->rowCount();
        Grid->insertRow(row);
        auto* number = new QTableWidgetItem(q.field(QStringLiteral("NRKARTONU")).asString());
        number->setData(Qt::UserRole, q.field(QStringLiteral("ID")).asInteger());
        Grid->setItem(row, 0, number);
        const QVariant weight = q.field(QStringLiteral("WAGABRUTTO")).value();
        // A NULL weight gives an empty cell, which keeps it apart from a weight of zero.
        Grid->setItem(row, 1,
                      new QTableWidgetItem(weight.isNull() ? QString()
                                                           : kel::Decimal::parse(weight.toString())
                                                                 .value_or(kel::Decimal())
                                                                 .toString(3)));
    }
    m_loading = false;
}

void TListWZ_KartonForm::cellChanged(int Row, int Column)
{
    if (m_loading || m_readOnly)
        return;
    const int id = Grid->item(Row, 0)->data(Qt::UserRole).toInt();
    const QString numberText = Grid->item(Row, 0)->text().trimmed();
    const QString weightText = Grid->item(Row, 1) ? Grid->item(Row, 1)->text().trimmed() : QString();
    bool ok = false;
    const int number = numberText.toInt(&ok);
    std::optional<kel::Decimal> weight;
    // Both decimal signs are accepted: "12,5" is parsed as "12.5". An empty cell leaves weight
    // unset and is stored as NULL.
    if (!weightText.isEmpty())
        weight = kel::Decimal::parse(QString(weightText).replace(QLatin1Char(','), QLatin1Char('.')));
    // The number has to be a whole number above zero; the weight may be empty or zero, but not
    // negative or unreadable. Reload then puts the stored values back.
    if (!ok || number <= 0 || (!weightText.isEmpty() && (!weight || weight->sign() < 0))) {
        ShowError(Column == 0 ? QStringLiteral("Nieprawidłowy numer kartonu.")
                              : QStringLiteral("Nieprawidłowa waga brutto."),
                  this);
        Reload();
        return;
    }
    const auto update = [&] {
        kel::db::Query u(QueryConnection(),
                         QStringLiteral("UPDATE WZ_KARTON SET X_WZ = :WZ, NRKARTONU = :NR, "
                                        "WAGABRUTTO = CAST(:W AS numeric(15,3)) WHERE ID = :ID"));
        u.setParam(QStringLiteral("WZ"), m_wzId);
        u.setParam(QStringLiteral("NR"), number);
        u.setParam(QStringLiteral("W"), weight ? QVariant(weight->toString(3)) : QVariant());
        u.setParam(QStringLiteral("ID"), id);
        u.exec();
    };
    try {
        // Inside the issue window's transaction a refused update (two
        // cartons of one issue with one number) must not end it.
        if (QueryConnection().inTransaction()) {
            kel::db::DbError error{QString()};
            if (!kel::db::RunUnderSavepoint(QueryConnection(), update, &error))
                ShowError(error.message(), this);
        } else {
            update();
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), this);
    }
    // Runs after a refused update too, so the grid shows what is stored: a refused number reverts,
    // and an accepted one moves its row to its place in the order.
    Reload();
}

/*
 * Turns the current row of a stock list into one line of a warehouse move. An acceptance reads the
 * target warehouse, checks stocktaking, takes a batch and asks for the quantity; a step that fails
 * or is cancelled returns before the insert is reached. The launcher's values held in m_values
 * feed both the list parameters and the insert, so both speak of the same move and source
 * warehouse. After a line is written the window's line query is reread and the list refreshed,
 * since the stock shown depends on the move's own lines.
 */
#include "documents/pickers/MovePicker.h"

#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/lines/LineEditors.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <QLabel>
#include <QToolBar>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

// A name missing from the map raises no error: it becomes 0, an empty text, an invalid date or
// false.
TMovePickerValues TMovePickerValues::FromMap(const QVariantMap& V)
{
    TMovePickerValues v;
    v.MmId = V.value(QStringLiteral("MmId")).toInt();
    v.WarehouseId = V.value(QStringLiteral("WarehouseId")).toInt();
    v.WarehouseName = V.value(QStringLiteral("WarehouseName")).toString();
    v.Date = V.value(QStringLiteral("Date")).toDateTime();
    v.Replacement = V.value(QStringLiteral("Replacement")).toBool();
    return v;
}

namespace kel::pickers {

QString MoveLotText(const TCostLot& Lot)
{
    return Lot.DocumentText + QStringLiteral("\r\n") + Lot.Supplier + QStringLiteral("\r\n") + QStringLiteral("Ilość: ")
           + Lot.Available.toString() + QStringLiteral("\r\n") + QStringLiteral("Cena:  ")
           + FormatDecimalGrouped(Lot.Price, 2);
}

} // namespace kel::pickers

namespace {

// The source stock (computed afresh when this move already has a line of
// the goods or the stock buffer holds a change of it) less what this
// move's replacement lines hold that no issue line has taken yet. Without
// delivery choice goods without stock may be shown; with it never, since
// there is no batch to draw them from.
QString moveListSql()
{
    using namespace kel::pickers;
    // A replacement line is held back whole until some WZ line names it: with a stock of 10 and an
    // untaken ILOSC_ZAMIENNIK of 4 the list shows 6, and a single WZ row pointing at that line
    // ends the deduction. Both fragments go in through one arg call, so a marker inside the first
    // is not filled by the second.
    return QStringLiteral(
               "SELECT T.ID, T.NAZWA, T.SYMBOL, T.KODKRESKOWY, T.KOLOR, T.SYMBOL_PRODUCENTA, T.X_JEDNOSTKAMIARY, "
               "COALESCE(T.B_NUMSER, false) AS B_NUMSER, S.ILOSC, %1 AS OSTATNIEUWAGI "
               "FROM TOWAR T "
               "CROSS JOIN LATERAL (SELECT CASE WHEN EXISTS (SELECT 1 FROM MM_X_TOWAR L WHERE L.X_MM = :MM AND L.X_TOWAR = T.ID) "
               "  OR EXISTS (SELECT 1 FROM TOWAR_X_MAGAZYN_BUFOR B WHERE B.X_MAGAZYN = :MAGAZYN AND B.X_TOWAR = T.ID) "
               "  THEN KEL_STAN_TOWARU(:MAGAZYN, T.ID) "
               "  ELSE COALESCE((SELECT SUM(M.ILOSC) FROM TOWAR_X_MAGAZYN M WHERE M.X_TOWAR = T.ID AND M.X_MAGAZYN = :MAGAZYN), 0) "
               "  END - COALESCE((SELECT SUM(R.ILOSC_ZAMIENNIK) FROM MM_X_TOWAR R WHERE R.X_MM = :MM AND R.X_TOWAR = T.ID "
               "    AND NOT EXISTS (SELECT 1 FROM WZ_X_TOWAR W WHERE W.X_MM_X_TOWAR = R.ID)), 0) AS ILOSC) S "
               "WHERE %2 AND (S.ILOSC > 0 OR (NOT CAST(:ZKART AS boolean) AND COALESCE(CAST(:ZEROWE AS boolean), false))) "
               "ORDER BY T.NAZWA, T.ID")
        .arg(LastRemarksSql(QStringLiteral("S.ILOSC"), QStringLiteral("T.ID"), QStringLiteral(":MAGAZYN")),
             WarehouseGoodsFilterSql());
}

} // namespace

TSelectTowarDoPrzesunieciaForm::TSelectTowarDoPrzesunieciaForm(QWidget* Owner, kel::db::Connection* Connection,
                                                               Query* Lines, const TMovePickerValues& Values)
    : TWarehousePickerForm(Owner, Connection, QStringLiteral("MM_ZEROWE"))
    , m_lines(Lines)
    , m_values(Values)
{
    setObjectName(QStringLiteral("SelectTowarDoPrzesunieciaForm"));
    SetListSql(moveListSql());
    SetParam(QStringLiteral("MAGAZYN"), m_values.WarehouseId);
    SetParam(QStringLiteral("MM"), m_values.MmId);
    // Read once for the list, while postLine asks for the method again at each write.
    SetParam(QStringLiteral("ZKART"), CurrentCostLotMethod().DeliveryChoice);
    BarFiltr->addSeparator();
    lblMagazyn = new QLabel(QStringLiteral("Magazyn: ") + m_values.WarehouseName, BarFiltr);
    lblMagazyn->setObjectName(QStringLiteral("lblMagazyn"));
    lblMagazyn->setContentsMargins(4, 0, 4, 0);
    BarFiltr->addWidget(lblMagazyn);
}

// The base acceptance runs whether or not a line was written; the outcome is kept in m_linesAdded.
void TSelectTowarDoPrzesunieciaForm::AcceptSelection()
{
    AcceptCurrent();
    TWarehousePickerForm::AcceptSelection();
}

bool TSelectTowarDoPrzesunieciaForm::AcceptCurrent()
{
    const int goods = CurrentGoodsId();
    if (goods <= 0)
        return false;
    const QString name = CurrentValue(QStringLiteral("nazwa")).toString();
    // Stays 0 when the move names no second warehouse or its row is not found; only the source
    // warehouse is then checked for stocktaking.
    int target = 0;
    DbError error{QString()};
    if (!RunKeepingTransaction(QueryConnection(), [&] {
            Query q(QueryConnection(), QStringLiteral("SELECT COALESCE(X_MAGAZYN2, 0) FROM MM WHERE ID = :ID"));
            q.setParams({m_values.MmId});
            q.open();
            target = q.isEmpty() ? 0 : q.field(0).asInteger();
        }, &error)) {
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return false;
    }
    if (!CheckStocktaking(goods, name, m_values.WarehouseId, m_values.Date))
        return false;
    if (target > 0 && !CheckStocktaking(goods, name, target, m_values.Date))
        return false;

    // The stock comes from the list row, so it is as old as the last refresh; a value that does
    // not parse counts as zero.
    const Decimal stock = Decimal::parse(CurrentValue(QStringLiteral("ilosc")).toString()).value_or(Decimal());
    TCostLot lot;
    // The batch filled in here supplies the dialog's price, available quantity and batch text, and
    // goes on to postLine, so it must be chosen before the dialog opens.
    if (!PickCostLot(this, goods, m_values.WarehouseId, true, -1, &QueryConnection(), m_values.Date, stock, lot))
        return false;

    TEditTowarDoMMPozycjaForm dialog(this, &QueryConnection());
    dialog.GoodsId = goods;
    dialog.AvailableQuantity = lot.Available;
    dialog.SourceWarehouseId = m_values.WarehouseId;
    dialog.HasSerialNumbers = CurrentValue(QStringLiteral("b_numser")).toBool();
    dialog.LotKind = lot.SourceKind;
    dialog.LotLineId = lot.SourceLineId;
    dialog.SetGoods(name, CurrentValue(QStringLiteral("symbol")).toString());
    dialog.SetUnitId(CurrentValue(QStringLiteral("x_jednostkamiary")).toInt());
    dialog.SetPrice(lot.Price);
    dialog.SetLotText(kel::pickers::MoveLotText(lot));
    if (dialog.ShowModal() != mrOk)
        return false;
    if (!postLine(goods, dialog.Quantity().value_or(Decimal()), dialog.UnitId(), dialog.Price(), lot))
        return false;
    // Set before the reread, so a failure there does not hide that a line exists.
    m_linesAdded = true;
    if (m_lines) {
        DbError reread{QString()};
        // A failed reread is shown but does not change the result, as the line is already written.
        if (!RunKeepingTransaction(m_lines->connection(), [&] {
                m_lines->refresh();
                m_lines->last();
            }, &reread))
            ShowError(reread.message(), this);
    }
    RefreshKeepingGoods(goods);
    return true;
}

bool TSelectTowarDoPrzesunieciaForm::postLine(int GoodsId, const Decimal& Quantity, int UnitId, const Decimal& Price,
                                              const TCostLot& Lot)
{
    const bool replacement = m_values.Replacement;
    // A replacement line issues nothing yet: no batch is charged.
    const bool chosenLot = !replacement && CurrentCostLotMethod().DeliveryChoice;
    // Returns the new line's ID. The aggregate yields one row even for a move without lines, so
    // exactly one line is inserted: it gets LP 1 on an empty move and 4 when the highest is 3.
    const auto insert = [&](kel::db::Connection& C) {
        Query q(C, QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, ILOSC_ZAMIENNIK, X_JEDNOSTKAMIARY, "
                                  "CENANETTO, LP) "
                                  "SELECT :MM, :T, CAST(:Q AS numeric), CAST(:QZ AS numeric), :J, CAST(:C AS numeric), "
                                  "COALESCE(MAX(LP), 0) + 1 FROM MM_X_TOWAR WHERE X_MM = :MM1 RETURNING ID"));
        const QVariant q0 = QVariant::fromValue(Decimal());
        // The quantity lands in one column and zero in the other: 5 pieces give ILOSC 5 and
        // ILOSC_ZAMIENNIK 0, or the reverse for a replacement.
        const QVariant qv = QVariant::fromValue(Quantity);
        // The values follow the order of the placeholders, hence the move's ID at both ends. A
        // unit of 0 or less is stored as NULL.
        q.setParams({m_values.MmId, GoodsId, replacement ? q0 : qv, replacement ? qv : q0,
                     UnitId > 0 ? QVariant(UnitId) : QVariant(), QVariant::fromValue(Price), m_values.MmId});
        q.open();
        return q.field(0).asInteger();
    };
    return PostIssueLineWithCostLot(this, QueryConnection(), chosenLot, clkMove, insert, Lot);
}

/*
 * Lets the user pick goods for an issue document and turns the chosen row into a line of it,
 * either for a regular issue or for a return to the supplier. The mode decides which SQL feeds the
 * list; a return first writes the receipt's remaining batches to a session table, which its list
 * then reads under a run stamp. Accepting a row runs in a fixed order: stocktaking check, choice
 * of a cost batch, insert into the caller's line query, quantity editor, post. The line query is
 * shared with the caller, so an insert that is not completed has to be cancelled on it.
 */
#include "documents/pickers/IssuePicker.h"

#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/lines/ItemEditors.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

// A key missing from the map gives 0, false or an invalid date instead of an error. The goods to
// locate arrive under the key GoodsId, not under the field's own name.
TIssuePickerValues TIssuePickerValues::FromMap(const QVariantMap& V)
{
    TIssuePickerValues v;
    v.WzId = V.value(QStringLiteral("WzId")).toInt();
    v.WarehouseId = V.value(QStringLiteral("WarehouseId")).toInt();
    v.CustomerId = V.value(QStringLiteral("CustomerId")).toInt();
    v.Date = V.value(QStringLiteral("Date")).toDateTime();
    v.LocateGoodsId = V.value(QStringLiteral("GoodsId")).toInt();
    v.WithValues = V.value(QStringLiteral("WithValues")).toBool();
    v.ReturnPzId = V.value(QStringLiteral("ReturnPzId")).toInt();
    return v;
}

namespace kel::pickers {

// Builds the batch description shown in the line editor, one fact per line. Today is passed in
// rather than read here, so the result depends on the arguments alone.
QString IssueLotText(const TCostLot& Lot, const QDate& DocumentDate, const QDate& Today)
{
    QString text = Lot.DocumentText + QStringLiteral("\r\n") + Lot.Supplier + QStringLiteral("\r\n")
                   + QStringLiteral("Dost. ilość: ") + FormatDecimalGrouped(Lot.Available, 3);
    // The quantity gets today's date behind it only when the document carries another day: a
    // document of 3 May opened on 5 May shows the 5 May date. An invalid document date adds
    // nothing.
    if (DocumentDate.isValid() && DocumentDate != Today)
        text += QStringLiteral(" (na dzień %1)").arg(Today.toString(QStringLiteral("yyyy-MM-dd")));
    text += QStringLiteral("\r\n") + QStringLiteral("Cena zakupu: ") + FormatDecimalGrouped(Lot.Price, 2)
            + QStringLiteral(" zł");
    return text;
}

} // namespace kel::pickers

namespace {

using kel::pickers::LastRemarksSql;
using kel::pickers::WarehouseGoodsFilterSql;
using kel::pickers::ZeroStockSql;

// The goods columns every row carries for the line it becomes.
const QString kGoodsColumns = QStringLiteral(
    "T.ID, T.NAZWA, T.SYMBOL, T.KODKRESKOWY, T.KOLOR, T.SYMBOL_PRODUCENTA, T.PCB, T.X_JEDNOSTKAMIARY, T.X_VAT");

// Regular issue: the stock kept per warehouse, unless this WZ already has a
// line of the goods or the stock buffer holds a change not yet worked off;
// then the stock is computed afresh.
QString regularListSql()
{
    // The customer's percentage lowers the suggested price: 200 with RABAT 10 gives 180, and a
    // missing customer or RABAT leaves 200. LIMIT 1 on the special price keeps one row per goods
    // even when the customer has several prices for it. The four fragments go in through a single
    // arg call, so a percent sign inside one of them is not taken for a marker.
    return QStringLiteral(
               "SELECT %1, S.ILOSC, 0 AS ZEZPOZ, P.CENASPECJALNA, P.X_RABAT, "
               "CENA_TOWAR_FIRMA(T.ID, :FIRMA) * (1 - COALESCE(F.RABAT, 0) / 100) AS CENASUGEROWANA, "
               "%2 AS OSTATNIEUWAGI "
               "FROM TOWAR T "
               "CROSS JOIN LATERAL (SELECT CASE WHEN EXISTS (SELECT 1 FROM WZ_X_TOWAR L WHERE L.X_WZ = :WZ AND L.X_TOWAR = T.ID) "
               "  OR EXISTS (SELECT 1 FROM TOWAR_X_MAGAZYN_BUFOR B WHERE B.X_MAGAZYN = :MAGAZYN AND B.X_TOWAR = T.ID) "
               "  THEN KEL_STAN_TOWARU(:MAGAZYN, T.ID) "
               "  ELSE COALESCE((SELECT SUM(M.ILOSC) FROM TOWAR_X_MAGAZYN M WHERE M.X_TOWAR = T.ID AND M.X_MAGAZYN = :MAGAZYN), 0) "
               "  END AS ILOSC) S "
               "LEFT JOIN FIRMA F ON F.ID = :FIRMA "
               "LEFT JOIN LATERAL (SELECT C.CENASPECJALNA, C.X_RABAT FROM FIRMA_X_CENA C "
               "  WHERE C.X_FIRMA = :FIRMA AND C.X_TOWAR = T.ID ORDER BY C.ID LIMIT 1) P ON true "
               "WHERE %3 AND %4 ORDER BY T.NAZWA, T.ID")
        .arg(kGoodsColumns, LastRemarksSql(QStringLiteral("S.ILOSC"), QStringLiteral("T.ID"), QStringLiteral(":MAGAZYN")),
             WarehouseGoodsFilterSql(), ZeroStockSql(QStringLiteral("S.ILOSC")));
}

// Return to the supplier: one row per line of the receipt, with what is
// still in stock of the batches that receipt line delivered first (the
// batches the opening wrote under :RUN).
QString returnListSql()
{
    // Goods standing on two lines of the receipt give two rows, each with its own remainder, and
    // ZEZPOZ tells them apart. The receipt line's net price takes the place of the special price,
    // and the NULL discount keeps the columns the same as in the regular list.
    return QStringLiteral(
               "SELECT %1, S.ILOSC, L.ID AS ZEZPOZ, L.CENANETTO AS CENASPECJALNA, CAST(NULL AS integer) AS X_RABAT, "
               "CENA_TOWAR_FIRMA(T.ID, :FIRMA) AS CENASUGEROWANA, %2 AS OSTATNIEUWAGI "
               "FROM PZ_X_TOWAR L JOIN TOWAR T ON T.ID = L.X_TOWAR "
               "CROSS JOIN LATERAL (SELECT COALESCE(SUM(D.ILOSC), 0) AS ILOSC FROM pg_temp.KOSZT_DETAILS D "
               "  WHERE D.EXETIME = CAST(:RUN AS timestamp) AND D.X_TOWAR = T.ID "
               "  AND D.TYPDOKUMENTUZRODLA = 10 AND D.X_DOKUMENTZRODLO_X_TOWAR = L.ID) S "
               "WHERE L.X_PZ = :PZ AND %3 AND %4 ORDER BY T.NAZWA, T.ID, L.ID")
        .arg(kGoodsColumns, LastRemarksSql(QStringLiteral("S.ILOSC"), QStringLiteral("T.ID"), QStringLiteral(":MAGAZYN")),
             WarehouseGoodsFilterSql(), ZeroStockSql(QStringLiteral("S.ILOSC")));
}

} // namespace

TSelectTowarDoWydaniaForm::TSelectTowarDoWydaniaForm(QWidget* Owner, kel::db::Connection* Connection, Query* Lines,
                                                     const TIssuePickerValues& Values)
    : TWarehousePickerForm(Owner, Connection, QStringLiteral("WZ_ZEROWE"))
    , m_lines(Lines)
    , m_values(Values)
{
    setObjectName(QStringLiteral("SelectTowarDoWydaniaForm"));
    SetListSql(IsReturn() ? returnListSql() : regularListSql());
    SetParam(QStringLiteral("MAGAZYN"), m_values.WarehouseId);
    SetParam(QStringLiteral("FIRMA"), m_values.CustomerId);
    SetParam(QStringLiteral("WZ"), m_values.WzId);
    SetParam(QStringLiteral("PZ"), m_values.ReturnPzId);
    // Until the batches are written the stamp is null, which equals no row, so every quantity of a
    // return would sum to 0.
    SetParam(QStringLiteral("RUN"), QDateTime());
    // Whether OK is enabled depends on the current row's quantity in a return, so it is worked out
    // again at each row change.
    connect(GridListaViewTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateActions(); });
}

// Fills the batch table that the return list sums. The table lives in pg_temp and is visible only
// to its own database session, so the list must be read over the same connection. The new stamp
// reaches the list only after success; on failure the error is shown and the old parameter stays.
bool TSelectTowarDoWydaniaForm::writeReturnLots()
{
    DbError error{QString()};
    // Every goods of the receipt held in the warehouse, its whole stock as
    // the quantity, in one statement; the run stamp comes from the server so
    // the list finds its rows again.
    const bool ok = kel::db::RunUnderSavepoint(
        QueryConnection(),
        [&] {
            TCostLotLogic logic(QueryConnection());
            m_run = logic.NewRun();
            Query q(QueryConnection(),
                    QStringLiteral("SELECT KEL_KOSZT_ZAKUPU_DETAILS(S.ILOSC, S.X_TOWAR, :MAGAZYN, LOCALTIMESTAMP, "
                                   "CAST(:RUN AS timestamp), 0) "
                                   "FROM (SELECT M.X_TOWAR, SUM(M.ILOSC) AS ILOSC FROM TOWAR_X_MAGAZYN M "
                                   "      WHERE M.X_MAGAZYN = :MAGAZYN1 AND M.X_TOWAR IN (SELECT X_TOWAR FROM PZ_X_TOWAR WHERE X_PZ = :PZ) "
                                   "      GROUP BY M.X_TOWAR HAVING SUM(M.ILOSC) > 0) S ORDER BY S.X_TOWAR"));
            // The values follow the order of the placeholders in the statement, which is why the
            // warehouse is given twice.
            q.setParams({m_values.WarehouseId, m_run, m_values.WarehouseId, m_values.ReturnPzId});
            q.open();
        },
        &error);
    if (!ok) {
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return false;
    }
    SetParam(QStringLiteral("RUN"), m_run);
    return true;
}

// The batches must be written before the base class shows the list, because the quantities of a
// return come from them. The goods to locate are looked for afterwards, once the list is there.
void TSelectTowarDoWydaniaForm::FormShow()
{
    if (IsReturn()) {
        // The goods of a return are worth seeing even when used up: OK
        // refuses those rows instead.
        const QSignalBlocker block(actPokazZerowe);
        // Signals are blocked so that ticking the action does not set off its handlers before the
        // batches exist.
        actPokazZerowe->setChecked(true);
        // With receipt 0 the list does not present the receipt's lines with misleading zero
        // quantities after a failure.
        if (!writeReturnLots())
            SetParam(QStringLiteral("PZ"), 0);
    }
    TWarehousePickerForm::FormShow();
    if (m_values.LocateGoodsId > 0)
        RefreshKeepingGoods(m_values.LocateGoodsId);
}

void TSelectTowarDoWydaniaForm::UpdateActions()
{
    TWarehousePickerForm::UpdateActions();
    if (!IsReturn() || !btnOK)
        return;
    // A closed list or an empty quantity counts as not positive and disables OK. The double serves
    // only to test the sign; the accepting code reads the quantity as a decimal.
    const bool positive = ListOpen() && CurrentValue(QStringLiteral("ilosc")).toDouble() > 0;
    btnOK->setEnabled(positive);
}

void TSelectTowarDoWydaniaForm::AcceptSelection()
{
    AcceptCurrent();
    TWarehousePickerForm::AcceptSelection();
}

// Answers true only when a line was posted. Everything that can refuse the goods without touching
// the line query comes before the insert, so those exits have nothing to undo.
bool TSelectTowarDoWydaniaForm::AcceptCurrent()
{
    const int goods = CurrentGoodsId();
    if (goods <= 0 || !m_lines)
        return false;
    const Decimal quantity = Decimal::parse(CurrentValue(QStringLiteral("ilosc")).toString()).value_or(Decimal());
    // Repeats the condition of the OK button, so a used-up row is refused even when accepting is
    // reached another way.
    if (IsReturn() && quantity <= Decimal())
        return false;
    const QString name = CurrentValue(QStringLiteral("nazwa")).toString();
    if (!CheckStocktaking(goods, name, m_values.WarehouseId, m_values.Date))
        return false;

    TCostLot lot;
    if (!PickCostLot(this, goods, m_values.WarehouseId, true, -1, &QueryConnection(), m_values.Date, quantity, lot))
        return false;

    const auto money = [](const QVariant& V) { return Decimal::parse(V.toString()).value_or(Decimal()); };
    const Decimal special = money(CurrentValue(QStringLiteral("cenaspecjalna")));
    const Decimal suggested = money(CurrentValue(QStringLiteral("cenasugerowana")));
    // The first positive price wins: special 0 and suggested 180 give 180, special 150 gives 150,
    // and neither gives 0. An unreadable or empty value counts as 0.
    const Decimal price = special > Decimal() ? special : suggested > Decimal() ? suggested : Decimal();
    const int discount = CurrentValue(QStringLiteral("x_rabat")).toInt();

    Query& lines = *m_lines;
    DbError error{QString()};
    if (!RunKeepingTransaction(lines.connection(), [&] {
            lines.insert();
            lines.setValue(QStringLiteral("PCB"), CurrentValue(QStringLiteral("pcb")));
            lines.setValue(QStringLiteral("X_WZ"), m_values.WzId);
            lines.setValue(QStringLiteral("KOSZT_TYPDOKUMENTU"), lot.SourceKind);
            lines.setValue(QStringLiteral("KOSZT_IDDOKUMENTU"), lot.SourceLineId);
            lines.setValue(QStringLiteral("CENAZAKUPU"), lot.Price.toString());
            lines.setValue(QStringLiteral("X_TOWAR"), goods);
            lines.setValue(QStringLiteral("X_JEDNOSTKAMIARY"), CurrentValue(QStringLiteral("x_jednostkamiary")));
            lines.setValue(QStringLiteral("X_VAT"), CurrentValue(QStringLiteral("x_vat")));
            lines.setValue(QStringLiteral("CENANETTO"), price.toString());
            if (discount > 0)
                lines.setValue(QStringLiteral("X_RABAT"), discount);
            // The quantity starts at 0 and is left to the editor, which works on this same
            // unposted row.
            lines.setValue(QStringLiteral("ILOSC"), QStringLiteral("0"));
        }, &error)) {
        // Drops the half-filled row, so the shared query is free for the next attempt.
        lines.cancel();
        ShowError(error.message(), this);
        return false;
    }

    TEditTowarDoWZPozycjaForm editor(this, &QueryConnection());
    editor.Bind(lines);
    editor.SetGoods(name, CurrentValue(QStringLiteral("symbol")).toString());
    editor.ShowPrices = m_values.WithValues;
    editor.LimitToLot = IsReturn();
    // The editor gets the chosen batch's quantity, not the row's stock: with 12 in stock and a
    // batch of 5 it works with 5.
    editor.LotQuantity = lot.Available;
    editor.AvailableQuantity = lot.Available;
    editor.LotText = kel::pickers::IssueLotText(lot, m_values.Date.date(), QDate::currentDate());
    if (m_values.WithValues)
        editor.resize(editor.width(), editor.height() + 30);
    if (editor.ShowModal() != mrOk) {
        lines.cancel();
        return false;
    }
    if (!postLine(lines, lot))
        return false;
    m_linesAdded = true;
    // The new line changes the stock figure: the regular list now finds the goods on this document
    // and computes their stock afresh.
    RefreshKeepingGoods(goods);
    return true;
}

bool TSelectTowarDoWydaniaForm::postLine(Query& Lines, const TCostLot& Lot)
{
    // The line and its cost-batch row are one step: a failure after the
    // line went in takes the line back out too.
    return PostLineStep(Lines, {}, [&] {
        // The cost row refers to the line by its ID, so it is written in the step that follows the
        // post.
        const int lineId = Lines.field(QStringLiteral("ID")).asInteger();
        WriteChosenCostLot(QueryConnection(), CurrentCostLotMethod().DeliveryChoice, clkIssue, lineId, Lot.SourceKind,
                           Lot.SourceLineId, Lot.Price);
    });
}

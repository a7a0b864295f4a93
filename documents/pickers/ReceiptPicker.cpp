/*
 * Lists goods for a receipt, or the batches of an issued document for a customer return, and turns
 * the picked row into a document line. The constructor chooses one of two list queries by
 * IsReturn(); both yield the same column names, so the accepting code reads either list alike.
 * FormShow fills the warehouse chooser before the base class shows the list, and later changes of
 * warehouse go through the :MAGAZYN parameter. AcceptCurrent inserts a row into the document's
 * line query, lets the line editor fill it, and hands it to postLine. For a return, postLine also
 * writes the cost and serial number rows, and the return list subtracts those cost rows when it is
 * next read. With SelectOnly the pick is just kept in the form and no line is written.
 */
#include "documents/pickers/ReceiptPicker.h"

#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/lines/ItemEditors.h"
#include "documents/stock/CostLots.h"
#include "documents/stock/GoodsLocks.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

// A key that is absent gives 0, false or a null date, so a caller passes just what applies. The
// goods to locate arrive under the key "GoodsId".
TReceiptPickerValues TReceiptPickerValues::FromMap(const QVariantMap& V)
{
    TReceiptPickerValues v;
    v.DocumentId = V.value(QStringLiteral("DocumentId")).toInt();
    v.WarehouseId = V.value(QStringLiteral("WarehouseId")).toInt();
    v.Date = V.value(QStringLiteral("Date")).toDateTime();
    v.LocateGoodsId = V.value(QStringLiteral("GoodsId")).toInt();
    v.Subtype = V.value(QStringLiteral("Subtype")).toInt();
    v.ReturnWzId = V.value(QStringLiteral("ReturnWzId")).toInt();
    v.Lease = V.value(QStringLiteral("Lease")).toBool();
    v.InternalOrder = V.value(QStringLiteral("InternalOrder")).toBool();
    v.SelectOnly = V.value(QStringLiteral("SelectOnly")).toBool();
    return v;
}

namespace {

using kel::pickers::LastRemarksSql;
using kel::pickers::WarehouseGoodsFilterSql;
using kel::pickers::ZeroStockSql;

// Both list queries must alias TOWAR as T to use these columns. CENA_ZAKUPU is the price on the
// goods record; the lists add CENAZAKUPU, without the underscore, for the price of a batch.
// AcceptCurrent reads both by name.
const QString kReceiptGoodsColumns = QStringLiteral(
    "T.ID, T.NAZWA, T.SYMBOL, T.KODKRESKOWY, T.KOLOR, T.SYMBOL_PRODUCENTA, T.X_JEDNOSTKAMIARY, T.CENA, T.CENA_ZAKUPU, "
    "COALESCE(T.B_NUMSER, false) AS B_NUMSER");

// The document's line table and its header column; both come from this
// fixed list, never from outside.
std::pair<QString, QString> lineTable(const TReceiptPickerValues& V)
{
    // The lease flag wins when both flags are set. AcceptCurrent tests them in the same order when
    // it fills the header column, and the two must agree.
    if (V.Lease)
        return {QStringLiteral("dz_x_pozycja"), QStringLiteral("x_dz")};
    if (V.InternalOrder)
        return {QStringLiteral("zo_x_towar"), QStringLiteral("x_zo")};
    return {QStringLiteral("pz_x_towar"), QStringLiteral("x_pz")};
}

// Regular receipt: the stock over the chosen warehouse (all with 0), or,
// for goods already on this document, computed afresh.
QString receiptListSql(kel::db::Connection& C, const TReceiptPickerValues& V)
{
    const auto [table, column] = lineTable(V);
    // KID, CENAZAKUPU and X_WZ_X_TOWAR are placeholders here, keeping the column names equal to
    // those of the return list. The fresh computation needs a chosen warehouse: with :MAGAZYN 0
    // the quantity is the plain sum over TOWAR_X_MAGAZYN, and goods without stock rows count as 0.
    return QStringLiteral(
               "SELECT %1, 0 AS KID, CAST(NULL AS numeric) AS CENAZAKUPU, 0 AS X_WZ_X_TOWAR, S.ILOSC, "
               "%2 AS OSTATNIEUWAGI "
               "FROM TOWAR T "
               "CROSS JOIN LATERAL (SELECT CASE WHEN CAST(:MAGAZYN AS integer) > 0 "
               "  AND EXISTS (SELECT 1 FROM %5 L WHERE L.%6 = :DOK AND L.X_TOWAR = T.ID) "
               "  THEN KEL_STAN_TOWARU(:MAGAZYN, T.ID) "
               "  ELSE COALESCE((SELECT SUM(M.ILOSC) FROM TOWAR_X_MAGAZYN M WHERE M.X_TOWAR = T.ID "
               "    AND (CAST(:MAGAZYN AS integer) = 0 OR M.X_MAGAZYN = :MAGAZYN)), 0) END AS ILOSC) S "
               "WHERE %3 AND %4 ORDER BY T.NAZWA, T.ID")
        .arg(kReceiptGoodsColumns, LastRemarksSql(QStringLiteral("S.ILOSC"), QStringLiteral("T.ID"), QStringLiteral(":MAGAZYN")),
             WarehouseGoodsFilterSql(), ZeroStockSql(QStringLiteral("S.ILOSC")), C.quoteIdentifier(table),
             C.quoteIdentifier(column));
}

// Customer return: one row per cost-batch row of the WZ's lines with what
// of it is still to come back. What earlier returns of a WZ line took back
// is charged to that line's batch rows of the same price, oldest row
// first, so a line drawn from two batches keeps the other batch returnable.
QString receiptReturnListSql()
{
    // Example: a WZ line drew 5 and then 3 at one price, and 6 have come back. The first row has
    // nothing before it, so LEAST(5, 6) leaves 0 and the row is dropped; the second is charged 6 -
    // 5 = 1 and shows 2. GREATEST stops a negative charge when earlier rows already absorbed the
    // returns. IS NOT DISTINCT FROM lets rows with a null price match each other, as the PARTITION
    // BY does.
    return QStringLiteral(
               "SELECT %1, R.KID, R.CENAZAKUPU, R.X_WZ_X_TOWAR, R.ILOSC, %2 AS OSTATNIEUWAGI "
               "FROM (SELECT K.ID AS KID, K.CENAZAKUPU, L.ID AS X_WZ_X_TOWAR, L.X_TOWAR, "
               "        K.ILOSC - LEAST(K.ILOSC, GREATEST(0, COALESCE(Z.ILOSC, 0) - COALESCE(SUM(K.ILOSC) OVER "
               "          (PARTITION BY L.ID, K.CENAZAKUPU ORDER BY K.ID ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0))) "
               "          AS ILOSC "
               "      FROM WZ_X_TOWAR L JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = L.ID "
               "      LEFT JOIN LATERAL (SELECT SUM(B.ILOSC) AS ILOSC FROM KOSZT B WHERE B.TYPDOKUMENTU = 11 "
               "        AND B.X_DOKUMENT_X_TOWAR = L.ID AND B.CENAZAKUPU IS NOT DISTINCT FROM K.CENAZAKUPU) Z ON true "
               "      WHERE L.X_WZ = :WZ) R "
               "JOIN TOWAR T ON T.ID = R.X_TOWAR "
               "WHERE R.ILOSC > 0 AND %3 ORDER BY T.NAZWA, T.ID, R.KID")
        .arg(kReceiptGoodsColumns, LastRemarksSql(QStringLiteral("R.ILOSC"), QStringLiteral("T.ID"), QStringLiteral(":MAGAZYN")),
             WarehouseGoodsFilterSql());
}

// The receipt line editor as the picker shows it: a returned batch keeps
// its price. Set after the editor's own showing, which enables the price
// editors again.
class TPickedReceiptLineEditor : public TEditTowarDoPZPozycjaForm {
public:
    using TEditTowarDoPZPozycjaForm::TEditTowarDoPZPozycjaForm;
    // Must be set before ShowModal, because FormShow reads it once while the editor is being
    // shown.
    bool FixedPrice = false;

protected:
    void FormShow() override
    {
        TEditTowarDoPZPozycjaForm::FormShow();
        if (FixedPrice)
            edtCenaNetto->setEnabled(false);
    }
};

} // namespace

// Supplies this picker's own zero-stock setting; the other constructor lets a caller name a
// different one.
TSelectTowarDoPrzyjeciaForm::TSelectTowarDoPrzyjeciaForm(QWidget* Owner, kel::db::Connection* Connection,
                                                         Query* Lines, const TReceiptPickerValues& Values)
    : TSelectTowarDoPrzyjeciaForm(Owner, Connection, Lines, Values, QStringLiteral("PZ_ZEROWE"))
{
}

TSelectTowarDoPrzyjeciaForm::TSelectTowarDoPrzyjeciaForm(QWidget* Owner, kel::db::Connection* Connection,
                                                         Query* Lines, const TReceiptPickerValues& Values,
                                                         const QString& ZeroStockSetting)
    : TWarehousePickerForm(Owner, Connection, ZeroStockSetting)
    , m_lines(Lines)
    , m_values(Values)
{
    setObjectName(QStringLiteral("SelectTowarDoPrzyjeciaForm"));
    SetListSql(IsReturn() ? receiptReturnListSql() : receiptListSql(QueryConnection(), m_values));
    // The receipt list uses :DOK and the return list :WZ. :MAGAZYN starts at 0, meaning every
    // warehouse, until fillWarehouses sets the real choice.
    SetParam(QStringLiteral("DOK"), m_values.DocumentId);
    SetParam(QStringLiteral("WZ"), m_values.ReturnWzId);
    SetParam(QStringLiteral("MAGAZYN"), 0);

    QToolBar* bar = AddWarehouseRow(QStringLiteral("Magazyn"), 160, lblMagazyn, cbMagazyn, actWszystkieMagazyny);
    connect(cbMagazyn, &QComboBox::currentIndexChanged, this, [this] { warehouseChanged(); });
    connect(actWszystkieMagazyny, &QAction::toggled, this, [this](bool All) {
        if (All) {
            // Without the blocker, moving to index 0 would fire warehouseChanged here and again
            // below, reading the list twice. Switching the action off enables the chooser but
            // leaves it on "<Wszystkie>", so the list stays unrestricted until a warehouse is
            // picked.
            const QSignalBlocker block(cbMagazyn);
            cbMagazyn->setCurrentIndex(0);
        }
        cbMagazyn->setEnabled(!All);
        warehouseChanged();
    });
    // A return lists batches, not stock: the warehouse does not decide it.
    bar->setVisible(!IsReturn());
}

int TSelectTowarDoPrzyjeciaForm::ListWarehouseId() const
{
    // The item data holds the warehouse ID; "<Wszystkie>" carries 0, and an empty chooser gives 0
    // too.
    return cbMagazyn->currentData().toInt();
}

void TSelectTowarDoPrzyjeciaForm::fillWarehouses()
{
    // Clearing and refilling would emit index changes and reopen the list midway. As the signals
    // are blocked, the parameter has to be set by hand at the end.
    const QSignalBlocker block(cbMagazyn);
    cbMagazyn->clear();
    cbMagazyn->addItem(QStringLiteral("<Wszystkie>"), 0);
    DbError error{QString()};
    // If the query fails, the error is shown and the chooser keeps "<Wszystkie>" and whatever was
    // added before the failure, so the form can still open.
    if (!RunKeepingTransaction(QueryConnection(), [&] {
            Query q(QueryConnection(),
                    QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN WHERE COALESCE(B_AKTYWNY, true) ORDER BY NAZWA, ID"));
            q.open();
            for (bool ok = q.first(); ok; ok = q.next())
                cbMagazyn->addItem(q.field(1).asString(), q.field(0).asInteger());
        }, &error))
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    // The current warehouse may be missing from the chooser, for instance when it is inactive;
    // findData then gives -1 and the choice falls back to "<Wszystkie>".
    const int current = cbMagazyn->findData(GetCurrentWarehouse());
    cbMagazyn->setCurrentIndex(current >= 0 ? current : 0);
    SetParam(QStringLiteral("MAGAZYN"), ListWarehouseId());
}

void TSelectTowarDoPrzyjeciaForm::warehouseChanged()
{
    SetParam(QStringLiteral("MAGAZYN"), ListWarehouseId());
    // The parameter is stored in any case, but the query is rerun just for a visible form with an
    // open list.
    if (isVisible() && ListOpen())
        ReopenList();
}

void TSelectTowarDoPrzyjeciaForm::FormShow()
{
    // The warehouses come first so that :MAGAZYN is right before the base class shows the form;
    // locating comes last because it searches the loaded rows. Goods not in the list leave the
    // selection alone. A return skips this step, since the same goods can stand on several batch
    // rows.
    fillWarehouses();
    TWarehousePickerForm::FormShow();
    if (m_values.LocateGoodsId > 0 && !IsReturn()) {
        const int row = QList->findRow(QStringLiteral("id"), m_values.LocateGoodsId);
        if (row >= 0)
            GridListaViewTable->setCurrentIndex(QList->index(row, 0));
    }
}

::QList<QPair<QString, QString>> TSelectTowarDoPrzyjeciaForm::ShownColumns() const
{
    ::QList<QPair<QString, QString>> columns = TWarehousePickerForm::ShownColumns();
    for (auto& column : columns)
        if (column.first == QStringLiteral("ilosc"))
            column.second = IsReturn() ? QStringLiteral("Do zwrotu") : QStringLiteral("Na magazynach");
    // Inserting at position 4 requires the base class to supply at least four columns.
    if (IsReturn())
        columns.insert(4, {QStringLiteral("cenazakupu"), QStringLiteral("Cena zakupu")});
    return columns;
}

void TSelectTowarDoPrzyjeciaForm::AcceptSelection()
{
    AcceptCurrent();
    TWarehousePickerForm::AcceptSelection();
}

// Returns true when a choice was stored or a line was posted, and false when there is no current
// row, the stocktaking check refuses, no line query was given, the preparation fails, the editor
// is cancelled or posting fails.
bool TSelectTowarDoPrzyjeciaForm::AcceptCurrent()
{
    const int goods = CurrentGoodsId();
    if (goods <= 0)
        return false;
    const QString name = CurrentValue(QStringLiteral("nazwa")).toString();
    // An internal order takes the warehouse chosen in the list, if any. With the list on 3 and the
    // document on 1, the order line gets 3 while a receipt is checked against 1.
    const int warehouse = m_values.InternalOrder && ListWarehouseId() > 0 ? ListWarehouseId() : m_values.WarehouseId;
    if (!CheckStocktaking(goods, name, warehouse, m_values.Date))
        return false;
    // Empty or unreadable text becomes a default Decimal, which is what lotPrice holds for a
    // regular receipt, where the batch price is NULL.
    const auto money = [](const QVariant& V) { return Decimal::parse(V.toString()).value_or(Decimal()); };
    const Decimal lotPrice = money(CurrentValue(QStringLiteral("cenazakupu")));
    const Decimal returnable = money(CurrentValue(QStringLiteral("ilosc")));

    // This comes before the test of m_lines, so a caller that just wants a choice may pass no line
    // query.
    if (m_values.SelectOnly) {
        m_chosenGoods = goods;
        m_chosenPrice = IsReturn() ? lotPrice : money(CurrentValue(QStringLiteral("cena")));
        return true;
    }
    if (!m_lines)
        return false;

    Query& lines = *m_lines;
    // Fields the line query lacks are skipped, which lets the same code fill the three different
    // line tables.
    const auto set = [&](const QString& Field, const QVariant& Value) {
        if (lines.hasField(Field))
            lines.setValue(Field, Value);
    };
    QString lotText;
    Decimal available = kel::lines::UnlimitedQuantity;
    // The look-ups run under a savepoint of their own on the document's
    // transaction: a failure is shown and leaves it usable.
    DbError error{QString()};
    // The look-ups precede the insert, so a failure in them leaves no pending row.
    const bool prepared = RunKeepingTransaction(QueryConnection(), [&] {
        if (IsReturn()) {
            Query q(QueryConnection(), QStringLiteral("SELECT KEL_DOC_NR(11, COALESCE(TYP_WYDANIA, 0), NR) FROM WZ WHERE ID = :ID"));
            q.setParams({m_values.ReturnWzId});
            q.open();
            lotText = returnable.toString(3).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" (")
                      + (q.isEmpty() ? QString() : q.field(0).asString()) + QStringLiteral(")");
            // A return may take back no more than the batch still has open; a regular receipt
            // keeps the unlimited quantity, and its stock figure is display text.
            available = returnable;
        } else {
            // Sums over every warehouse, whatever the list is limited to.
            Query q(QueryConnection(), QStringLiteral("SELECT COALESCE(SUM(ILOSC), 0) FROM TOWAR_X_MAGAZYN WHERE X_TOWAR = :T"));
            q.setParams({goods});
            q.open();
            lotText = FormatDecimalGrouped(q.field(0).asDecimal(), 3);
        }
        lines.insert();
        set(m_values.Lease ? QStringLiteral("X_DZ") : m_values.InternalOrder ? QStringLiteral("X_ZO") : QStringLiteral("X_PZ"),
            m_values.DocumentId);
        set(QStringLiteral("ILOSC"), QStringLiteral("0"));
        // A return starts from the batch price and a receipt from the goods' purchase price. An
        // internal order gets no price, and its editor is told so through NoPrice.
        if (IsReturn())
            set(QStringLiteral("CENANETTO"), lotPrice.toString());
        else if (!m_values.InternalOrder)
            set(QStringLiteral("CENANETTO"), money(CurrentValue(QStringLiteral("cena_zakupu"))).toString());
        set(QStringLiteral("X_TOWAR"), goods);
        set(QStringLiteral("X_JEDNOSTKAMIARY"), CurrentValue(QStringLiteral("x_jednostkamiary")));
        if (m_values.InternalOrder)
            set(QStringLiteral("X_MAGAZYN"), warehouse);
    }, &error);
    if (!prepared) {
        // The failure may have struck before the insert, when the query is still browsing and
        // there is nothing to cancel.
        if (lines.state() != kel::db::Query::State::Browse)
            lines.cancel();
        ShowError(error.message(), this);
        return false;
    }

    TPickedReceiptLineEditor editor(this, &QueryConnection());
    editor.Bind(lines);
    editor.GoodsId = goods;
    editor.SetGoods(name, CurrentValue(QStringLiteral("symbol")).toString());
    editor.AvailableQuantity = available;
    editor.LotText = lotText;
    editor.btnCenaOstatniegoZakupu->setVisible(m_values.Subtype == 1);
    editor.FixedPrice = IsReturn();
    editor.NoPrice = m_values.InternalOrder;
    editor.NoExpiryDate = m_values.InternalOrder;
    if (editor.ShowModal() != mrOk) {
        lines.cancel();
        return false;
    }
    if (IsReturn())
        set(QStringLiteral("X_WZ_X_TOWAR"), CurrentValue(QStringLiteral("x_wz_x_towar")));
    // Read before posting and refreshing, while the list still stands on the picked row. A return
    // is found again by its batch ID because the goods ID would not tell two batches apart.
    const int kid = CurrentValue(QStringLiteral("kid")).toInt();
    if (!postLine(lines, lotPrice))
        return false;
    m_linesAdded = true;
    RefreshKeepingGoods(IsReturn() ? kid : goods);
    return true;
}

// The source line and the serial flag are taken from the list's current row before the posting
// step starts. A regular receipt adds nothing to the step; a return needs the line already stored,
// because the statements below read it back from PZ_X_TOWAR by its ID.
bool TSelectTowarDoPrzyjeciaForm::postLine(Query& Lines, const Decimal& Price)
{
    const int wzLine = CurrentValue(QStringLiteral("x_wz_x_towar")).toInt();
    const bool serial = CurrentValue(QStringLiteral("b_numser")).toBool();
    return PostLineStep(Lines, {}, [&] {
        if (!IsReturn())
            return;
        const int line = Lines.field(QStringLiteral("ID")).asInteger();
        // The goods are locked before the cost and serial number rows are written.
        kel::stock::LockGoodsItems(QueryConnection(), {Lines.field(QStringLiteral("X_TOWAR")).asInteger()});
        // The batch comes back at the price it left with.
        Query cost(QueryConnection(),
                   QStringLiteral("INSERT INTO KOSZT (TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, WYD_TYP, X_WYD_X_TOWAR, ILOSC, "
                                  "CENAZAKUPU, KOSZT, X_TOWAR, DATA) "
                                  "SELECT 11, :WL, 10, X.ID, X.ILOSC, CAST(:C AS numeric), "
                                  "round(X.ILOSC * CAST(:C1 AS numeric), 2), X.X_TOWAR, CAST(:D AS timestamp) "
                                  "FROM PZ_X_TOWAR X WHERE X.ID = :L"));
        cost.setParams({wzLine, QVariant::fromValue(Price), QVariant::fromValue(Price), m_values.Date, line});
        // The INSERT takes its row from the line itself, so a count other than 1 means the line
        // was not found; the exception makes the step fail.
        if (cost.exec() != 1)
            throw DbError(QStringLiteral("Pozycja przyjęcia %1 nie istnieje.").arg(line));
        // The piece count is rounded down, so a quantity of 2.7 takes at most 2, lowest IDs first.
        // FOR UPDATE holds the chosen pieces until the transaction ends. PostgreSQL runs the
        // history INSERT in H even though the final UPDATE does not refer to it, so the history
        // and the new warehouse are written in one statement.
        if (serial) {
            // The pieces that left with the WZ line and are in no
            // warehouse now, as many as come back.
            Query pieces(QueryConnection(),
                         QStringLiteral(
                             "WITH P AS (SELECT N.ID FROM NUMERSERYJNY N JOIN NUMERSERYJNYHIST H ON H.X_NUMERSERYJNY = N.ID "
                             "  AND H.TYPDOKUMENTU = 11 AND H.X_POZYCJA = :WL AND H.X_DOKUMENT = :WZ "
                             "  WHERE COALESCE(N.X_MAGAZYN, 0) = 0 ORDER BY N.ID "
                             "  LIMIT (SELECT floor(ILOSC)::integer FROM PZ_X_TOWAR WHERE ID = :L) FOR UPDATE OF N), "
                             "H AS (INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                             "  SELECT P.ID, 10, :L1, :PZ FROM P) "
                             "UPDATE NUMERSERYJNY N SET X_MAGAZYN = :M FROM P WHERE N.ID = P.ID"));
            pieces.setParams({wzLine, m_values.ReturnWzId, line, line, m_values.DocumentId, m_values.WarehouseId});
            pieces.exec();
        }
    });
}

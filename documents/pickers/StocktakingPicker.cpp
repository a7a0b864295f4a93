/*
 * Lists goods with their stock at the date of the stocktaking and writes the chosen one, with its
 * counted quantity, straight to the database. Setup has to name the stocktaking first, since
 * without one nothing can be accepted. An acceptance checks for later stocktakings and for
 * duplicates, chooses a batch if there is stock, and asks for the count. The line, its cost rows
 * and the movement of its serial pieces are then written under one savepoint, so they stand or
 * fall together. The caller's line query does not take part in the writing and is only refreshed
 * afterwards.
 */
#include "documents/pickers/StocktakingPicker.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "documents/lines/StocktakingLineEditor.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "core/MirtTransactions.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"

#include <QBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QTableView>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace kel::pickers {

// The stock is worked out for the bound date, not for now, so goods moved since then do not change
// the quantity to be compared with the count. The last column marks goods with serial numbers by N
// and the rest by a dash.
QString StocktakingGoodsSql()
{
    return QStringLiteral(
               "SELECT T.ID, T.NAZWA, T.SYMBOL, T.KODKRESKOWY, COALESCE(T.B_NUMSER, false) AS B_NUMSER, "
               "KEL_STAN_TOWARU_PRZED(CAST(:MAGAZYN_ID AS integer), T.ID, CAST(:DATA AS timestamp)) AS ILOSC, "
               "CASE WHEN T.B_NUMSER THEN 'N' ELSE '-' END AS NUMERY "
               "FROM TOWAR T WHERE %1 ORDER BY T.NAZWA, T.SYMBOL, T.ID")
        .arg(WarehouseGoodsFilterSql());
}

// The symbol names the goods, and the name stands in when the symbol is empty.
QString StocktakingDuplicateText(const QString& Symbol, const QString& Name)
{
    return QStringLiteral("Towar „%1” dodany już został do bieżącej inwentaryzaji").arg(Symbol.isEmpty() ? Name : Symbol);
}

// Reads the line back from the database by its number, so the line must already be inserted on
// this connection. It opens no savepoint: the caller has to provide one, because an error halfway
// would leave some of the rows written.
void WriteStocktakingLineRows(Connection& C, bool DeliveryChoice, int LineId, const std::optional<TCostLot>& Lot)
{
    Query line(C, QStringLiteral("SELECT L.X_TOWAR, I.X_MAGAZYN, I.ID, COALESCE(L.ILOSC, 0) AS ILOSC, "
                                 "COALESCE(T.B_NUMSER, false) AS B_NUMSER "
                                 "FROM IW_X_TOWAR L JOIN IW I ON I.ID = L.X_IW LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR "
                                 "WHERE L.ID = :L"));
    line.setParam(QStringLiteral("L"), LineId);
    line.open();
    if (line.isEmpty())
        throw DbError(QStringLiteral("Pozycja inwentaryzacji %1 nie istnieje.").arg(LineId));
    const int goods = line.field(QStringLiteral("X_TOWAR")).asInteger();
    const int warehouse = line.field(QStringLiteral("X_MAGAZYN")).asInteger();
    const int iw = line.field(QStringLiteral("ID")).asInteger();
    // ILOSC is the difference between count and stock, not the count: a stock of 10 counted as 7
    // gives -3, a shortage, and counted as 12 gives 2, a surplus.
    const Decimal change = line.field(QStringLiteral("ILOSC")).asDecimal();
    // Any decrease draws on a batch, a fraction of a kilogram too.
    if (change < Decimal()) {
        // A batch chosen by hand is written as it was chosen. In the other cases, also when the
        // choice is on but no batch came, the server function shares the shortage out by itself.
        if (DeliveryChoice && Lot)
            WriteChosenCostLot(C, true, clkStocktaking, LineId, Lot->SourceKind, Lot->SourceLineId, Lot->Price);
        else
            kel::db::queryValue(C, QStringLiteral("SELECT KEL_KOSZT_WYD_X_TOWAR(14, :L)"), {LineId});
    }
    // Goods without serial numbers are finished here; what follows deals with single pieces only.
    if (!line.field(QStringLiteral("B_NUMSER")).asBoolean())
        return;

    // The pieces the line starts from: those in the warehouse in normal
    // state, only those the batch's source line brought when it has one.
    Query source(C, QStringLiteral("SELECT TYPDOKUMENTU, X_DOKUMENT_X_TOWAR FROM KOSZT WHERE WYD_TYP = 14 "
                                   "AND X_WYD_X_TOWAR = :L ORDER BY ID LIMIT 1"));
    source.setParam(QStringLiteral("L"), LineId);
    source.open();
    // Zero stands for "no source line": either the line drew on no batch, as with a surplus, or
    // the cost row names none. The pieces are then not narrowed to a delivery.
    const int sourceKind = source.isEmpty() ? 0 : source.field(0).asInteger();
    const int sourceLine = source.isEmpty() ? 0 : source.field(1).asInteger();
    const QString ofSource = sourceLine > 0 ? QStringLiteral(
                                                  " AND N.ID IN (SELECT H.X_NUMERSERYJNY FROM NUMERSERYJNYHIST H "
                                                  "WHERE H.TYPDOKUMENTU = :SK AND H.X_POZYCJA = :SL)")
                                            : QString();
    // The two placeholders are in the SQL only when the condition on the source was added, so they
    // are bound under the same test.
    const auto bindSource = [&](Query& Q) {
        if (sourceLine > 0) {
            Q.setParam(QStringLiteral("SK"), sourceKind);
            Q.setParam(QStringLiteral("SL"), sourceLine);
        }
    };
    // The cost rows are written before this on purpose: a piece they have taken out no longer has
    // the warehouse, so this statement does not list it again for the line.
    Query start(C, QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                                  "SELECT N.ID, 14, :L, :IW FROM NUMERSERYJNY N WHERE N.X_TOWAR = :T AND N.X_MAGAZYN = :M "
                                  "AND COALESCE(N.D_STAN, 0) = 0") +
                       ofSource + QStringLiteral(" ORDER BY N.ID"));
    start.setParam(QStringLiteral("L"), LineId);
    start.setParam(QStringLiteral("IW"), iw);
    start.setParam(QStringLiteral("T"), goods);
    start.setParam(QStringLiteral("M"), warehouse);
    bindSource(start);
    start.exec();

    // Whole pieces only: a part of a piece moves none.
    const int whole = int(change.toLongLong());
    if (whole < 0) {
        // The batch rows took their pieces out of the warehouse already
        // (the cost row's trigger); only what no batch covers goes here.
        const int taken = kel::db::queryValue(C, QStringLiteral(
                                                     "SELECT COUNT(*) FROM NUMERSERYJNY N JOIN NUMERSERYJNYHIST H "
                                                     "ON H.X_NUMERSERYJNY = N.ID AND H.TYPDOKUMENTU = 14 AND H.X_POZYCJA = :L "
                                                     "WHERE N.X_MAGAZYN IS NULL"),
                                              {LineId})
                              .toInt();
        Query out(C, QStringLiteral("UPDATE NUMERSERYJNY SET X_MAGAZYN = NULL WHERE ID IN ("
                                    "SELECT N.ID FROM NUMERSERYJNY N WHERE N.X_TOWAR = :T AND N.X_MAGAZYN = :M "
                                    "AND COALESCE(N.D_STAN, 0) = 0") +
                         ofSource + QStringLiteral(" ORDER BY N.ID DESC LIMIT :N)"));
        // With a change of -3 and 2 pieces already taken by the batch rows, one more is taken
        // here. When the batch rows took all 3 the limit is 0 and the statement changes nothing;
        // max keeps it from going below zero.
        out.setParam(QStringLiteral("T"), goods);
        out.setParam(QStringLiteral("M"), warehouse);
        bindSource(out);
        out.setParam(QStringLiteral("N"), std::max(0, -whole - taken));
        out.exec();
        // Surplus pieces this stocktaking brought in for the goods and has
        // not yet released go first; pieces of other documents are never
        // touched.
        Query drop(C, QStringLiteral(
                          "DELETE FROM NUMERSERYJNY WHERE ID IN (SELECT N.ID FROM NUMERSERYJNY N "
                          "WHERE N.X_TOWAR = :T AND N.X_MAGAZYN = :M AND N.D_STAN = 14 "
                          "AND N.ID IN (SELECT H.X_NUMERSERYJNY FROM NUMERSERYJNYHIST H "
                          "             WHERE H.TYPDOKUMENTU = 14 AND H.X_DOKUMENT = :IW) "
                          "ORDER BY N.ID DESC LIMIT :N)"));
        drop.setParam(QStringLiteral("T"), goods);
        drop.setParam(QStringLiteral("M"), warehouse);
        drop.setParam(QStringLiteral("IW"), iw);
        drop.setParam(QStringLiteral("N"), -whole);
        drop.exec();
    } else if (whole >= 1) {
        // A surplus of 2 asks the server for 2 pieces tied to this line and stocktaking. A change
        // with no whole piece in it reaches neither branch and moves nothing.
        kel::db::queryValue(C, QStringLiteral("SELECT UzupelnijNumerySeryjne(:N, :T, :M, 14, :L, :IW)"),
                            {whole, goods, warehouse, LineId, iw});
    }
}

} // namespace kel::pickers

// A failed refresh is only reported: the line is already written by then, and the caller's view is
// merely out of date.
void TSelectTowarDoIWForm::refreshStocktakingLines()
{
    if (!m_lines)
        return;
    DbError error{QString()};
    if (!RunKeepingTransaction(m_lines->connection(), [&] { m_lines->refresh(); }, &error))
        ShowError(error.message(), this);
}

TSelectTowarDoIWForm::TSelectTowarDoIWForm(QWidget* Owner, kel::db::Connection* Connection, Query* Lines)
    : TWarehousePickerForm(Owner, Connection, QString())
    , m_lines(Lines)
{
    setObjectName(QStringLiteral("SelectTowarDoIWForm"));
    setWindowTitle(QStringLiteral("Wybierz towar"));
    SetListSql(kel::pickers::StocktakingGoodsSql());
    // Warehouse 0 and the present time only fill the parameters until Setup gives the real ones.
    SetParam(QStringLiteral("MAGAZYN_ID"), 0);
    SetParam(QStringLiteral("DATA"), QDateTime::currentDateTime());
    // Every goods item is listed, with or without stock.
    actPokazZerowe->setVisible(false);
    actUsun->setVisible(false);
    actDodaj->setText(QStringLiteral("Dodaj towar"));
    actDodaj->setIconText(QStringLiteral("Dodaj towar"));
    actDodaj->setToolTip(QStringLiteral("Dodaj towar"));
    lblUwaga = new QLabel(QStringLiteral(" UWAGA: ilości towarów podane są na dzień utworzenia inwentaryzacji"), ClientArea());
    lblUwaga->setObjectName(QStringLiteral("lblUwaga"));
    if (auto* box = qobject_cast<QBoxLayout*>(ClientArea()->layout()))
        box->addWidget(lblUwaga);
}

// May be called again for another stocktaking: an open list is read anew with the new warehouse
// and date, and a closed one takes them when it opens.
void TSelectTowarDoIWForm::Setup(int IwId, int WarehouseId, const QDateTime& Date, Query* Lines,
                                 const QString& WarehouseName)
{
    // The fields are given by position, so their order has to match the declaration of the values
    // struct.
    m_values = {IwId, WarehouseId, WarehouseName, Date};
    m_lines = Lines;
    SetParam(QStringLiteral("MAGAZYN_ID"), WarehouseId);
    SetParam(QStringLiteral("DATA"), Date);
    setWindowTitle(QStringLiteral("Wybierz towar z magazynu „%1”").arg(WarehouseName));
    if (ListOpen())
        RefreshKeepingGoods();
}

::QList<QPair<QString, QString>> TSelectTowarDoIWForm::ShownColumns() const
{
    return {{QStringLiteral("nazwa"), QStringLiteral("Nazwa")},
            {QStringLiteral("symbol"), QStringLiteral("Symbol")},
            {QStringLiteral("kodkreskowy"), QStringLiteral("Kod kreskowy")},
            {QStringLiteral("ilosc"), QStringLiteral("Ilość")},
            {QStringLiteral("numery"), QString()}};
}

// The base class arranges the columns first, as its settings would otherwise replace those made
// here. A column the list does not have gives index -1 and is passed over.
void TSelectTowarDoIWForm::ArrangeColumns()
{
    TWarehousePickerForm::ArrangeColumns();
    // The counted stock is read to the gram: three places, as the lines keep it.
    const int quantity = QList->fieldIndex(QStringLiteral("ilosc"));
    if (quantity >= 0) {
        // In Qt a delegate set for one column goes before that of the whole table. It is removed
        // here so that the three places set on the table's delegate take effect.
        GridListaViewTable->setItemDelegateForColumn(quantity, nullptr);
        if (TGridDelegate* look = GridDelegate(GridListaViewTable))
            look->setNumericColumn(quantity, 3);
    }
    const int numbers = QList->fieldIndex(QStringLiteral("numery"));
    if (numbers >= 0)
        GridListaViewTable->setColumnWidth(numbers, 30);
}

QString TSelectTowarDoIWForm::NewItemName() const
{
    return CurrentValue(QStringLiteral("nazwa")).toString();
}

void TSelectTowarDoIWForm::AcceptSelection()
{
    AcceptCurrent();
    TWarehousePickerForm::AcceptSelection();
}

// True means the line is in the database. Everything up to the editor only reads, so refusing or
// cancelling there needs no undoing.
bool TSelectTowarDoIWForm::AcceptCurrent()
{
    const int goods = CurrentGoodsId();
    if (goods <= 0 || m_values.IwId <= 0)
        return false;
    m_lastGoods = goods;
    const QString name = CurrentValue(QStringLiteral("nazwa")).toString();
    const QString symbol = CurrentValue(QStringLiteral("symbol")).toString();
    kel::db::Connection& c = QueryConnection();
    if (!CheckStocktaking(goods, name, m_values.WarehouseId, m_values.Date))
        return false;
    int already = 0;
    Decimal price;
    DbError error{QString()};
    if (!kel::db::RunUnderSavepoint(
            c,
            [&] {
                already = kel::db::queryValue(c, QStringLiteral("SELECT COUNT(*) FROM IW_X_TOWAR WHERE X_IW = :IW AND X_TOWAR = :T"),
                                              {m_values.IwId, goods})
                              .toInt();
            },
            &error)) {
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return false;
    }
    // Goods may stand only once in a stocktaking, so a repeat is refused and not merely
    // questioned: two lines would each record a difference from the same stock.
    if (already > 0) {
        ShowError(kel::pickers::StocktakingDuplicateText(symbol, name), this);
        return false;
    }
    // A stock that can't be read counts as zero, which also means that no batch is asked for.
    const Decimal stock = Decimal::parse(CurrentValue(QStringLiteral("ilosc")).toString()).value_or(Decimal());
    std::optional<TCostLot> lot;
    // With no stock, or a negative one, there is no batch to choose and lot stays empty, which the
    // writing below has to allow for.
    if (stock > Decimal()) {
        TCostLot chosen;
        if (!PickCostLot(this, goods, m_values.WarehouseId, true, -1, &c, m_values.Date, stock, chosen))
            return false;
        lot = chosen;
    }
    // Without the data module the price starts at zero, and the user can still enter one in the
    // editor.
    price = DM ? LastReceiptPrice(*DM, goods) : Decimal();

    TEditTowarDoIWPozycjaForm editor(this, &c);
    editor.SetGoods(name, symbol);
    editor.SetStock(stock);
    // The count starts out equal to the stock, so accepting the editor unchanged records a
    // difference of 0.
    editor.SetCounted(stock);
    editor.SetPrice(price);
    editor.LotQuantity = lot ? lot->Available : Decimal();
    // A runner set from outside takes the place of the modal window and must answer as the window
    // would, with mrOk to go on.
    if ((EditorRunner ? EditorRunner(editor) : editor.ShowModal()) != mrOk)
        return false;
    const Decimal counted = editor.Counted();
    const bool choice = CurrentCostLotMethod().DeliveryChoice;
    int lineId = 0;
    // The insert, the rows derived from it and the hook run under one savepoint. An error in any
    // of them, the hook included, takes the line back too.
    const bool ok = kel::db::RunUnderSavepoint(
        c,
        [&] {
            // With batches chosen by hand the line keeps its batch, so that
            // a later change of its count draws on the same one.
            const bool keepLot = choice && lot.has_value();
            // MAX without grouping returns one row even for an empty stocktaking, so the first
            // line is inserted as well and gets LP 1; after lines up to 7 the next gets 8.
            Query ins(c, QStringLiteral(
                             "INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, STAN, STANPO, ILOSC, CENANETTO, ILOSC_DOSTAWY, "
                             "KOSZT_TYPDOKUMENTU, KOSZT_IDDOKUMENTU, CENAZAKUPU, LP) "
                             "SELECT :IW, :T, CAST(:S AS numeric), CAST(:P AS numeric), CAST(:R AS numeric), "
                             "CAST(:C AS numeric), CAST(:D AS numeric), CAST(:ZT AS integer), CAST(:ZL AS integer), "
                             "CAST(:ZC AS numeric), COALESCE(MAX(LP), 0) + 1 "
                             "FROM IW_X_TOWAR WHERE X_IW = :IW2 RETURNING ID"));
            // The values go by position and must follow the order of the placeholders. The
            // stocktaking number is therefore given twice, first for the new row and last for the
            // search of the highest LP. Stock 10 and count 7.5 store a difference of -2.5.
            ins.setParams({m_values.IwId, goods, QVariant::fromValue(stock), QVariant::fromValue(counted),
                           QVariant::fromValue(counted - stock), QVariant::fromValue(editor.Price()),
                           QVariant::fromValue(lot ? lot->Available : Decimal()),
                           keepLot ? QVariant(lot->SourceKind) : QVariant(),
                           keepLot ? QVariant(lot->SourceLineId) : QVariant(),
                           keepLot ? QVariant::fromValue(lot->Price) : QVariant(), m_values.IwId});
            ins.open();
            lineId = ins.field(0).asInteger();
            // Comes after the insert because it reads the line by the number just returned.
            kel::pickers::WriteStocktakingLineRows(c, choice, lineId, lot);
            if (AfterLineWritten)
                AfterLineWritten(lineId);
        },
        &error);
    // The caller's lines are refreshed after a failure as well, so that they show what the
    // database holds once the savepoint is undone.
    if (!ok) {
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        refreshStocktakingLines();
        return false;
    }
    m_linesAdded = true;
    refreshStocktakingLines();
    // The list is read again with the cursor on the same goods, so counting can go on from there.
    RefreshKeepingGoods(goods);
    return true;
}

/*
 * Builds the statement that lists the numbered pieces of one goods item by warehouse, and the two
 * windows for looking serial numbers up. SerialNumbersSql is the common source:
 * CreateSerialNumbersQuery binds it for callers that want a bare query, while the goods view hands
 * it to its base list and binds the same parameters itself. JoinIds turns warehouse ids into the
 * one text parameter the statement splits again. From both windows the current row's id leads on
 * to the history of that number. RegisterSerialViewWindows ties the windows to launcher names, and
 * the inputs it receives decide which constructor of the goods view runs.
 */
#include "documents/lines/SerialViews.h"

#include "core/MirtDM.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "masterdata/common/MasterWindowRegistration.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QToolBar>

using kel::db::DbError;
using kel::db::Query;

namespace kel::lines {

// Ids are joined without spaces, so 3, 7 and 12 become "3,7,12", and an empty list becomes an
// empty text. Order and duplicates are kept; the SQL uses the result in an IN test, where neither
// matters.
QString JoinIds(const QList<int>& Ids)
{
    QStringList parts;
    for (int id : Ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// Both variants share one WHERE clause and expect TOWAR_ID, WSZYSTKIE_MAGAZYNY and MAGAZYN_ID to
// be bound before opening. A piece without a warehouse is left out even when every warehouse is
// asked for.
QString SerialNumbersSql(bool Plain)
{
    // Warehouses travel as one text of ids that the server splits; a list
    // holding anything but ids gives no rows.
    const QString where = QStringLiteral(
        "WHERE N.X_TOWAR = :TOWAR_ID AND N.X_MAGAZYN IS NOT NULL "
        "AND (CAST(:WSZYSTKIE_MAGAZYNY AS boolean) "
        "OR N.X_MAGAZYN IN (SELECT G.ID FROM GET_IDS(CAST(:MAGAZYN_ID AS text), ',') G)) ");
    // The short variant does not look at receipts, so it also lists a piece without a receipt in
    // its history, which the long variant leaves out.
    if (Plain)
        return QStringLiteral("SELECT N.ID, N.NUMER, M.NAZWA AS MAGAZYN FROM NUMERSERYJNY N "
                              "LEFT JOIN MAGAZYN M ON M.ID = N.X_MAGAZYN ")
               + where + QStringLiteral("ORDER BY N.NUMER, N.ID LIMIT 21");
    // The inner lateral join takes the history row of document type 10 with the lowest ID, so a
    // piece gives at most one row, and none when it has no such entry or the receipt itself is
    // missing. Price and invoice come through left joins and may be null. When a receipt is linked
    // to several invoices, the one with the lowest ID is shown.
    return QStringLiteral(
               "SELECT N.ID, N.NUMER, M.NAZWA AS MAGAZYN, P.ID AS PZ_ID, "
               "KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS PZ_NUMER, CAST(P.DATA AS date) AS PZ_DATA, CAST(L.CENANETTO AS numeric(16,2)) AS CENANETTO, "
               "F.ID AS FZ_ID, KEL_DOC_NR(4, 0, F.NR) AS FZ_NUMER, F.NRORG AS FZ_NRORG "
               "FROM NUMERSERYJNY N "
               "LEFT JOIN MAGAZYN M ON M.ID = N.X_MAGAZYN "
               "JOIN LATERAL (SELECT H.X_POZYCJA, H.X_DOKUMENT FROM NUMERSERYJNYHIST H "
               "  WHERE H.X_NUMERSERYJNY = N.ID AND H.TYPDOKUMENTU = 10 ORDER BY H.ID LIMIT 1) H ON true "
               "JOIN PZ P ON P.ID = H.X_DOKUMENT "
               "LEFT JOIN PZ_X_TOWAR L ON L.ID = H.X_POZYCJA "
               "LEFT JOIN LATERAL (SELECT FZ.ID, FZ.NR, FZ.NRORG FROM PZ_X_FZ X JOIN FZ ON FZ.ID = X.X_FZ "
               "  WHERE X.X_PZ = P.ID ORDER BY FZ.ID LIMIT 1) F ON true ")
           + where + QStringLiteral("ORDER BY N.NUMER, N.ID");
}

// The query is returned unopened. DM and its MirtConnection are dereferenced here, so both must
// exist before the call.
std::unique_ptr<Query> CreateSerialNumbersQuery(const ::QList<int>& WarehouseIds, bool Plain)
{
    auto q = std::make_unique<Query>(*DM->MirtConnection, SerialNumbersSql(Plain));
    // With the flag false the first side of the OR cannot hold, so the id list alone decides which
    // warehouses count.
    q->setParam(QStringLiteral("WSZYSTKIE_MAGAZYNY"), false);
    q->setParam(QStringLiteral("MAGAZYN_ID"), JoinIds(WarehouseIds));
    return q;
}

}  // namespace kel::lines

using namespace kel::lines;

// ---- goods view

TTowarNumerySeryjneForm::TTowarNumerySeryjneForm(QWidget* Owner, int GoodsId, const QString& Name,
                                                 const QString& Symbol, int WarehouseId)
    : TMasterListForm(Owner, lmBrowse, 0, nullptr)
{
    build(GoodsId);
    // Warehouse 0 sets the flag, and the "0" bound as MAGAZYN_ID then has no effect because the OR
    // is already satisfied. Warehouse 5 gives false and "5", so only that warehouse is listed.
    SetParam(QStringLiteral("WSZYSTKIE_MAGAZYNY"), WarehouseId == 0);
    SetParam(QStringLiteral("MAGAZYN_ID"), QString::number(WarehouseId));
    QString name = Name, symbol = Symbol;
    // The database is asked only when no name was passed, and the symbol is then replaced too. If
    // the goods row is not found, the caption keeps what the caller gave.
    if (name.isEmpty()) {
        try {
            Query q(QueryConnection(), QStringLiteral("SELECT NAZWA, SYMBOL FROM TOWAR WHERE ID = :T"));
            q.setParam(QStringLiteral("T"), GoodsId);
            q.open();
            if (!q.isEmpty()) {
                name = q.field(0).asString();
                symbol = q.field(1).asString();
            }
        } catch (const DbError& e) {
            // A failed lookup costs only the caption: the error is shown and the window is still
            // built.
            ShowError(e.message(), this);
        }
    }
    setWindowTitle(QStringLiteral("Numery seryjne [%1]-[%2]").arg(name, symbol));
}

// The all-warehouses flag stays false here, so the view is confined to the given ids. The caller
// supplies no goods name, so it is read together with the warehouse names.
TTowarNumerySeryjneForm::TTowarNumerySeryjneForm(QWidget* Owner, int GoodsId, const ::QList<int>& WarehouseIds)
    : TMasterListForm(Owner, lmBrowse, 0, nullptr)
{
    build(GoodsId);
    SetParam(QStringLiteral("WSZYSTKIE_MAGAZYNY"), false);
    SetParam(QStringLiteral("MAGAZYN_ID"), JoinIds(WarehouseIds));
    QString name, warehouses;
    try {
        // One row brings the goods name and the warehouse names sorted by the inner query. Each
        // name takes its own comma into KEL_CONCAT, which is why the text ends with a comma.
        Query q(QueryConnection(),
                QStringLiteral("SELECT T.NAZWA, (SELECT KEL_CONCAT(W.NAZWA || ',') FROM "
                               "(SELECT M.NAZWA FROM MAGAZYN M WHERE M.ID IN (SELECT G.ID FROM GET_IDS(CAST(:M AS text), ',') G) "
                               "ORDER BY M.NAZWA) W) FROM TOWAR T WHERE T.ID = :T"));
        q.setParam(QStringLiteral("M"), JoinIds(WarehouseIds));
        q.setParam(QStringLiteral("T"), GoodsId);
        q.open();
        if (!q.isEmpty()) {
            name = q.field(0).asString();
            warehouses = q.field(1).asString();
            // A text such as "Centrum,Sklep," becomes "Centrum,Sklep".
            if (warehouses.endsWith(QLatin1Char(',')))
                warehouses.chop(1);
        }
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    // At most 50 characters of the warehouse names are used. The dots belong to the fixed text, so
    // they appear even when nothing was cut.
    setWindowTitle(QStringLiteral("Numery seryjne [%1]-[%2...]").arg(name, warehouses.left(50)));
}

// Both constructors run this before binding the warehouse parameters. The long variant of the
// statement is needed because the open actions read PZ_ID and FZ_ID from the current row, although
// neither is a visible column.
void TTowarNumerySeryjneForm::build(int GoodsId)
{
    setObjectName(QStringLiteral("TowarNumerySeryjneForm"));
    SetListSql(SerialNumbersSql(false));
    SetParam(QStringLiteral("TOWAR_ID"), GoodsId);
    SetColumns({{QStringLiteral("NUMER"), QStringLiteral("Numer seryjny")},
                {QStringLiteral("MAGAZYN"), QStringLiteral("Magazyn")},
                {QStringLiteral("PZ_NUMER"), QStringLiteral("Numer dok. PZ")},
                {QStringLiteral("PZ_DATA"), QStringLiteral("Data PZ"), TColumnLook::Text},
                {QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), TColumnLook::Text},
                {QStringLiteral("FZ_NUMER"), QStringLiteral("Dokument zakupu")},
                {QStringLiteral("FZ_NRORG"), QStringLiteral("Dokument zakupu")}});
    resize(820, 480);
    // Adding, deleting and editing are also refused by the CanAdd, CanDelete and CanEdit
    // overrides; hiding the actions keeps the toolbar in line with that.
    actDodaj->setVisible(false);
    actUsun->setVisible(false);
    actEdytuj->setVisible(false);
    btnOK->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));
    actOtworzPZ = new QAction(QStringLiteral("Otwórz dokument PZ"), this);
    actOtworzFZ = new QAction(QStringLiteral("Otwórz fakturę zakupu"), this);
    actHistoria = new QAction(QStringLiteral("Historia numeru seryjnego"), this);
    InsertOwnActions({actOtworzPZ, actOtworzFZ, actHistoria});
    // The type codes 10 and 4 are the same ones SerialNumbersSql gives KEL_DOC_NR for the receipt
    // and the purchase invoice; they must stay in step with the ids read here.
    connect(actOtworzPZ, &QAction::triggered, this, [this] {
        OpenDocumentByType(this, 10, CurrentValue(QStringLiteral("PZ_ID")).toInt(), {}, true);
    });
    connect(actOtworzFZ, &QAction::triggered, this, [this] {
        OpenDocumentByType(this, 4, CurrentValue(QStringLiteral("FZ_ID")).toInt(), {}, true);
    });
    connect(actHistoria, &QAction::triggered, this, [this] {
        ShowListNumerSeryjnyHistForm(this, lmBrowse, nullptr, CurrentId());
    });
}

void TTowarNumerySeryjneForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    // Guards a call that arrives before build has created the actions. Testing one is enough,
    // because build creates all three in a row.
    if (!actOtworzPZ)
        return;
    actOtworzPZ->setEnabled(CurrentValue(QStringLiteral("PZ_ID")).toInt() > 0);
    // A receipt without an invoice has a null FZ_ID, which toInt turns into 0, so the action is
    // disabled.
    actOtworzFZ->setEnabled(CurrentValue(QStringLiteral("FZ_ID")).toInt() > 0);
    actHistoria->setEnabled(!IsEmpty());
}

// ---- list

TListNumerSeryjnyForm::TListNumerSeryjnyForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                             kel::db::Connection* Connection)
    : TMasterListForm(Owner, Mode, AppWindow, Connection)
{
    setObjectName(QStringLiteral("ListNumerSeryjnyForm"));
    setWindowTitle(QStringLiteral("Numery seryjne"));
    // The typed text is matched anywhere in the number and without regard to case: "ab1" finds
    // "XAB12". The trailing N.ID keeps the order stable when number, name and symbol are equal.
    SetListSql(QStringLiteral("SELECT N.ID, N.NUMER, T.NAZWA, T.SYMBOL FROM NUMERSERYJNY N "
                              "JOIN TOWAR T ON T.ID = N.X_TOWAR "
                              "WHERE UPPER(N.NUMER) LIKE UPPER('%' || :FILTER || '%') "
                              "ORDER BY N.NUMER, T.NAZWA, T.SYMBOL, N.ID"));
    // Binding the placeholder at once means that the first opening of the list brings no rows.
    SetParam(QStringLiteral("FILTER"), NothingFilter());
    SetColumns({{QStringLiteral("NUMER"), QStringLiteral("Numer")},
                {QStringLiteral("NAZWA"), QStringLiteral("Towar")},
                {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")}});
    resize(700, 500);
    actDodaj->setVisible(false);
    actUsun->setVisible(false);
    actEdytuj->setText(QStringLiteral("Historia numeru"));
    actEdytuj->setIconText(QStringLiteral("Historia numeru"));
    // The search label is recognised by its buddy or by its standard text, so other labels on the
    // toolbar keep their wording.
    for (auto* label : BarManager->findChildren<QLabel*>())
        if (label->buddy() == edtZnajdz || label->text() == QStringLiteral("&Filtruj:"))
            label->setText(QStringLiteral("&Znajdź numer seryjny:"));
    connect(actEdytuj, &QAction::triggered, this, &TListNumerSeryjnyForm::showHistory);
}

void TListNumerSeryjnyForm::SetFilterParams(const QString& Text)
{
    // The base binds its parameters first, so that for blank text, spaces included, the
    // placeholder is the last value FILTER receives.
    TMasterListForm::SetFilterParams(Text);
    // Nothing is listed until something is typed: every piece of the
    // company would be far too many rows to read for no purpose.
    if (Text.trimmed().isEmpty())
        SetParam(QStringLiteral("FILTER"), NothingFilter());
}

void TListNumerSeryjnyForm::AfterFirstPaint()
{
    TMasterListForm::AfterFirstPaint();
    edtZnajdz->setFocus();
}

void TListNumerSeryjnyForm::showHistory()
{
    // Without a current row there is no positive id, and the click does nothing.
    const int id = CurrentId();
    if (id <= 0)
        return;
    ShowListNumerSeryjnyHistForm(this, lmBrowse, nullptr, id);
    try {
        // Once the history call returns, the list is read again with the id of the row it was
        // opened for.
        RefreshList(id);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void RegisterSerialViewWindows()
{
    // One window for both rows: a list of warehouses or one warehouse.
    RegisterEditorWindow(QStringLiteral("ShowTowarNumerySeryjneForm"), [](const TEditorInputs& In) {
        // GoodsId wins when the caller supplied it; otherwise the general Id of the inputs names
        // the goods.
        const int goods = In.Values.value(QStringLiteral("GoodsId"), In.Id).toInt();
        // The presence of WarehouseIds decides, not its content: even an empty list selects the
        // constructor for several warehouses.
        if (In.Values.contains(QStringLiteral("WarehouseIds"))) {
            const auto ids = In.Values.value(QStringLiteral("WarehouseIds")).value<TIntegerDynArray>();
            return TWindow(new TTowarNumerySeryjneForm(In.Owner, goods, ::QList<int>(ids.begin(), ids.end())));
        }
        // Missing values become empty texts and 0, so without a WarehouseId the view covers every
        // warehouse, and without a Name it reads the name itself.
        return TWindow(new TTowarNumerySeryjneForm(In.Owner, goods, In.Values.value(QStringLiteral("Name")).toString(),
                                                   In.Values.value(QStringLiteral("Symbol")).toString(),
                                                   In.Values.value(QStringLiteral("WarehouseId")).toInt()));
    });
    RegisterMasterList<TListNumerSeryjnyForm>("ShowListNumerSeryjnyForm");
}

/*
 * Assigns a warehouse to the goods lines of one document and, for an invoice, a cost batch as
 * well. TEditMagazynDlaPozycjiLogic holds the SQL on the caller's connection and throws DbError;
 * the form shows the lines in a grid and turns those errors into messages. When a row's button is
 * pressed, ChooseWarehouse changes a copy of the line, pickBatch fills in the batch, post writes
 * it and reload reads everything back, so the database rather than m_lines decides what is shown.
 * Choices are written as they are made; OK only checks for lines still lacking a warehouse.
 */
#include "documents/stock/EditMagazynDlaPozycji.h"

#include "documents/stock/CostLots.h"
#include "documents/stock/SelectMagazyn.h"

#include "core/MirtDM.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

// The connection is kept as a reference, so it has to outlive this object and the form that holds
// it.
TEditMagazynDlaPozycjiLogic::TEditMagazynDlaPozycjiLogic(Connection& Connection_, Document Kind, int DocumentId)
    : m_c(Connection_)
    , m_kind(Kind)
    , m_id(DocumentId)
{
}

// The two special ids win over Name: 0 gives "<Wybierz magazyn>" and -1 gives "<Brak towaru>"
// whatever was read, while 5 gives the name as it came.
QString TEditMagazynDlaPozycjiLogic::WarehouseText(int WarehouseId, const QString& Name)
{
    if (WarehouseId == -1)
        return QStringLiteral("<Brak towaru>");
    if (WarehouseId == 0)
        return QStringLiteral("<Wybierz magazyn>");
    return Name;
}

QList<TIssueWarehouseLine> TEditMagazynDlaPozycjiLogic::Lines()
{
    // Both queries return the same column names, with constants for the batch and price that a
    // correction does not carry, so one loop reads either. LEFT JOIN keeps the lines that have no
    // warehouse yet, and COALESCE turns their NULL into 0. Quantity and price come as text so that
    // Decimal gets the exact digits and not a floating-point value. In a correction a line of -3
    // is listed and one of 2 is not.
    const QString sql = m_kind == Document::Invoice
        ? QStringLiteral("SELECT P.ID, P.X_TOWAR, T.NAZWA, T.SYMBOL, COALESCE(P.X_MAGAZYN, 0) AS X_MAGAZYN, "
                         "COALESCE(P.KOSZT_TYPDOKUMENTU, 0) AS KT, COALESCE(P.KOSZT_IDDOKUMENTU, 0) AS KI, "
                         "P.ILOSC::text AS ILOSC, D.DATA, COALESCE(P.CENAZAKUPU, 0)::text AS CENAZAKUPU, M.NAZWA AS MAGAZYN "
                         "FROM FS_X_POZYCJA P JOIN FS D ON D.ID = P.X_FS JOIN TOWAR T ON T.ID = P.X_TOWAR "
                         "LEFT JOIN MAGAZYN M ON M.ID = P.X_MAGAZYN "
                         "WHERE P.X_FS = :ID AND COALESCE(T.B_USLUGA, 0) = 0 ORDER BY T.NAZWA, P.ID")
        : QStringLiteral("SELECT P.ID, P.X_TOWAR, T.NAZWA, T.SYMBOL, COALESCE(P.X_MAGAZYN, 0) AS X_MAGAZYN, "
                         "0 AS KT, 0 AS KI, P.ILOSC::text AS ILOSC, D.DATA, '0' AS CENAZAKUPU, M.NAZWA AS MAGAZYN "
                         "FROM KFZ_X_POZYCJA P JOIN KFZ D ON D.ID = P.X_KFZ JOIN TOWAR T ON T.ID = P.X_TOWAR "
                         "LEFT JOIN MAGAZYN M ON M.ID = P.X_MAGAZYN "
                         "WHERE P.X_KFZ = :ID AND P.ILOSC < 0 AND COALESCE(T.B_USLUGA, 0) = 0 ORDER BY T.NAZWA, P.ID");
    Query q(m_c, sql);
    q.setParam(QStringLiteral("ID"), m_id);
    q.open();
    QList<TIssueWarehouseLine> lines;
    for (bool ok = q.first(); ok; ok = q.next()) {
        TIssueWarehouseLine l;
        l.Id = q.field(QStringLiteral("ID")).asInteger();
        l.GoodsId = q.field(QStringLiteral("X_TOWAR")).asInteger();
        l.Name = q.field(QStringLiteral("NAZWA")).asString();
        l.Symbol = q.field(QStringLiteral("SYMBOL")).asString();
        l.WarehouseId = q.field(QStringLiteral("X_MAGAZYN")).asInteger();
        l.WarehouseText = WarehouseText(l.WarehouseId, q.field(QStringLiteral("MAGAZYN")).asString());
        l.CostKind = q.field(QStringLiteral("KT")).asInteger();
        l.CostLineId = q.field(QStringLiteral("KI")).asInteger();
        // Text that does not parse counts as 0 instead of failing the whole list.
        l.Quantity = Decimal::parse(q.field(QStringLiteral("ILOSC")).asString()).value_or(Decimal());
        l.Date = q.field(QStringLiteral("DATA")).asDateTime();
        l.PurchasePrice = Decimal::parse(q.field(QStringLiteral("CENAZAKUPU")).asString()).value_or(Decimal());
        lines << l;
    }
    return lines;
}

void TEditMagazynDlaPozycjiLogic::PostLine(const TIssueWarehouseLine& Line)
{
    auto write = [&] {
        if (m_kind == Document::Invoice) {
            Query q(m_c, QStringLiteral("UPDATE FS_X_POZYCJA SET X_MAGAZYN = :M, KOSZT_TYPDOKUMENTU = :KT, "
                                        "KOSZT_IDDOKUMENTU = :KI, CENAZAKUPU = CAST(:C AS numeric) "
                                        "WHERE ID = :ID AND X_FS = :FS"));
            // The values stand in the order of the placeholders: M, KT, KI, C, ID, FS. The X_FS
            // condition keeps the update inside this document; the ID of another document's line
            // matches no row.
            q.setParams({Line.WarehouseId, Line.CostKind, Line.CostLineId, QVariant::fromValue(Line.PurchasePrice),
                         Line.Id, m_id});
            q.exec();
        } else {
            // A correction line stores the warehouse alone; the batch and price in Line are
            // ignored here.
            Query q(m_c, QStringLiteral("UPDATE KFZ_X_POZYCJA SET X_MAGAZYN = :M WHERE ID = :ID AND X_KFZ = :KFZ"));
            q.setParams({Line.WarehouseId, Line.Id, m_id});
            q.exec();
        }
    };
    // A savepoint needs an open transaction. Without one the statement runs on its own and its
    // DbError goes straight to the caller.
    if (!m_c.inTransaction()) {
        write();
        return;
    }
    // A refused line leaves the document's transaction usable.
    DbError error{QString()};
    // A failure comes back as false with the error filled in; throwing it makes both paths fail
    // alike for the caller.
    if (!kel::db::RunUnderSavepoint(m_c, write, &error))
        throw error;
}

// NULL and 0 count as missing but -1 does not: lines with NULL, 0, -1 and 5 give 2. The conditions
// have to stay in step with those in Lines(), or OK would ask about lines the grid does not show.
int TEditMagazynDlaPozycjiLogic::LinesWithoutWarehouse()
{
    // The lines the dialog offers, so that a service line nobody can give
    // a warehouse does not make every invoice ask.
    const QString sql = m_kind == Document::Invoice
        ? QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                         "WHERE P.X_FS = :ID AND COALESCE(T.B_USLUGA, 0) = 0 AND COALESCE(P.X_MAGAZYN, 0) = 0")
        : QStringLiteral("SELECT COUNT(*) FROM KFZ_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                         "WHERE P.X_KFZ = :ID AND P.ILOSC < 0 AND COALESCE(T.B_USLUGA, 0) = 0 "
                         "AND COALESCE(P.X_MAGAZYN, 0) = 0");
    Query q(m_c, sql);
    q.setParam(QStringLiteral("ID"), m_id);
    q.open();
    return q.field(0).asInteger();
}

// ---- the window

QString TEditMagazynDlaPozycjiForm::IntroText()
{
    return QStringLiteral("Proszę określić magazyn i dokument zakupu\r\ndla wydawanych towarów.");
}

QString TEditMagazynDlaPozycjiForm::MissingWarehouseQuestion()
{
    return QStringLiteral("Nie wszystkie pozycje mają określony magazyn wydania.\r\n"
                          "Czy chcesz wydać pozycje z określonym magazynem wydania?");
}

// With a null Connection_ the logic works on DM->MirtConnection, while the base class still
// receives the null.
TEditMagazynDlaPozycjiForm::TEditMagazynDlaPozycjiForm(QWidget* Owner, kel::db::Connection* Connection_,
                                                       TEditMagazynDlaPozycjiLogic::Document Kind, int DocumentId)
    : TBaseModalForm(Owner, Connection_)
    , m_logic(Connection_ ? *Connection_ : *DM->MirtConnection, Kind, DocumentId)
{
    setObjectName(QStringLiteral("EditMagazynDlaPozycjiForm"));
    setWindowTitle(QStringLiteral("Wydanie towaru"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(600, 360);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(8, 8, 8, 4);
    grpPozycje = new QGroupBox(QStringLiteral(" Wydanie towarów z magazynów "), ClientArea());
    auto* group = new QVBoxLayout(grpPozycje);
    grdPozycje = new QTableView(grpPozycje);
    grdPozycje->setObjectName(QStringLiteral("grdPozycje"));
    grdPozycje->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPozycje->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Towar"), QStringLiteral("Symbol"), QStringLiteral("Z magazynu")});
    grdPozycje->setModel(m_model);
    grdPozycje->setProperty("Tag", 1);
    ApplyGridLook(grdPozycje);
    // Has to come after setModel, because the header has no sections before that. The first column
    // takes the width the others leave.
    grdPozycje->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdPozycje->setColumnWidth(2, 200);
    group->addWidget(grdPozycje);
    layout->addWidget(grpPozycje, 1);
    btnCancel->setFocus();
}

// Rebuilds m_lines and the grid together, so that model row n is m_lines[n]; the row buttons
// depend on this.
void TEditMagazynDlaPozycjiForm::reload()
{
    try {
        // Read before the grid is touched, so a failed read leaves the old rows and the old
        // m_lines in place.
        m_lines = m_logic.Lines();
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return;
    }
    // Taken before the rows are removed, which loses the current index. It is restored below only
    // if that row number still exists.
    const int current = grdPozycje->currentIndex().row();
    m_model->removeRows(0, m_model->rowCount());
    for (int row = 0; row < m_lines.size(); ++row) {
        const TIssueWarehouseLine& l = m_lines[row];
        m_model->appendRow({new QStandardItem(l.Name), new QStandardItem(l.Symbol), new QStandardItem()});
        // A read-only cell with an ellipsis button.
        auto* cell = new QWidget(grdPozycje);
        auto* h = new QHBoxLayout(cell);
        h->setContentsMargins(4, 0, 0, 0);
        h->setSpacing(2);
        auto* text = new QLabel(l.WarehouseText, cell);
        auto* more = new QToolButton(cell);
        more->setText(QStringLiteral("..."));
        more->setObjectName(QStringLiteral("btnMagazyn%1").arg(row));
        h->addWidget(text, 1);
        h->addWidget(more);
        // The row number is captured by value. It stays right because a reload replaces the rows
        // and their buttons together.
        connect(more, &QToolButton::clicked, this, [this, row] { ChooseWarehouse(row); });
        grdPozycje->setIndexWidget(m_model->index(row, 2), cell);
    }
    if (current >= 0 && current < m_model->rowCount())
        grdPozycje->setCurrentIndex(m_model->index(current, 0));
}

// Line changes only when a batch is picked, so false leaves it as the caller set it. A correction,
// or a warehouse id of 0 or -1, returns false without asking.
bool TEditMagazynDlaPozycjiForm::pickBatch(TIssueWarehouseLine& Line)
{
    if (m_logic.Kind() != TEditMagazynDlaPozycjiLogic::Document::Invoice || Line.WarehouseId <= 0)
        return false;
    TCostLot lot;
    if (!PickCostLot(this, Line.GoodsId, Line.WarehouseId, true, m_logic.DocumentId(), Connection(),
                     Line.Date, Line.Quantity, lot))
        return false;
    Line.CostKind = lot.SourceKind;
    Line.CostLineId = lot.SourceLineId;
    Line.PurchasePrice = lot.Price;
    return true;
}

// Does not reload, which lets FormShow call it while it holds references into m_lines.
bool TEditMagazynDlaPozycjiForm::post(const TIssueWarehouseLine& Line)
{
    try {
        m_logic.PostLine(Line);
        return true;
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return false;
    }
}

void TEditMagazynDlaPozycjiForm::FormShow()
{
    TBaseModalForm::FormShow();
    // The steps below ask questions and write to the database, so they run on the first show only.
    if (m_prepared)
        return;
    m_prepared = true;
    reload();
    ShowInfo(IntroText(), this);
    // The lines that have a warehouse already get their batch at once, a
    // single one without asking.
    for (TIssueWarehouseLine& l : m_lines)
        if (l.WarehouseId > 0 && pickBatch(l))
            post(l);
    // The loop changed m_lines but not the grid. Reading again also drops a batch that was picked
    // but whose write was refused.
    reload();
    btnCancel->setFocus();
}

void TEditMagazynDlaPozycjiForm::ChooseWarehouse(int Row)
{
    if (Row < 0 || Row >= m_lines.size())
        return;
    // A copy, so that a refused write leaves no trace in m_lines.
    TIssueWarehouseLine line = m_lines[Row];
    const int warehouse = SelectStockWarehouse(this, line.GoodsId);
    if (warehouse <= 0)
        return;
    line.WarehouseId = warehouse;
    line.CostKind = 0;
    line.CostLineId = 0;
    pickBatch(line);
    post(line);
    reload();
}

void TEditMagazynDlaPozycjiForm::btnOKClick()
{
    // The base handler goes first so that mrNone below has the last word and keeps the window
    // open, both when the count fails and when the user answers no.
    TBaseModalForm::btnOKClick();
    int missing = 0;
    try {
        missing = m_logic.LinesWithoutWarehouse();
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        SetModalResult(mrNone);
        return;
    }
    if (missing > 0 && !AskQuestion(MissingWarehouseQuestion(), this))
        SetModalResult(mrNone);
}

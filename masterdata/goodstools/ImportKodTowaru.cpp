/*
 * Imports goods codes from a spreadsheet. Load copies the sheet's rows into a temporary table and
 * matches them to goods by code; Rows feeds the grid, Assign records the user's corrections, and
 * UpdateCodes finally writes the codes to TOWAR. Until that last step the goods themselves are
 * untouched. The form keeps no rows of its own: after each change Reload reads the table again.
 * The table belongs to one database session, so all these statements must use the same connection,
 * and CreateTable has to run before the others.
 */
#include "masterdata/goodstools/ImportKodTowaru.h"

#include "core/MirtDM.h"
#include "core/MirtTransactions.h"
#include "masterdata/goodstools/PriceSheets.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kel::goodstools {

TImportKodTowaruLogic::TImportKodTowaruLogic(TDM& Dm, kel::db::Connection& Connection)
    : m_dm(Dm)
    , m_connection(Connection)
{
}

// Can be repeated: an existing table keeps its rows. The serial ID records the order of insertion,
// which Rows and UpdateCodes rely on.
void TImportKodTowaruLogic::CreateTable()
{
    m_dm.ExecSQLParamsOn(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS TMP_IMP_KODTOWARU ( ID serial, "
                                        "KATEGORIA varchar(255), NAZWA varchar(255), KODTOWARU varchar(255), "
                                        "X_TOWAR integer )"),
                         {}, m_connection);
}

// Compares the whole heading regardless of case but without trimming: "Kod towaru" is found, "Kod
// towaru " with a trailing space is not. The first match wins, and -1 means none.
int TImportKodTowaruLogic::FindColumn(const QStringList& Headers, TImportColumn Column)
{
    // The order must follow the values of TImportColumn, which index this array.
    static const char* names[] = {"KATEGORIA", "NAZWA", "KOD TOWARU"};
    const QString wanted = QString::fromLatin1(names[int(Column)]);
    for (int i = 0; i < Headers.size(); ++i)
        if (Headers[i].toUpper() == wanted)
            return i;
    return -1;
}

void TImportKodTowaruLogic::Clear()
{
    m_dm.ExecSQLParamsOn(QStringLiteral("DELETE FROM TMP_IMP_KODTOWARU"), {}, m_connection);
}

// Replaces whatever was loaded before. False means that one of the two statements failed; the rows
// may then be in the table without their matches.
bool TImportKodTowaruLogic::Load(const kel::sheet::TSheet& Sheet, int CategoryColumn, int NameColumn, int CodeColumn,
                                 QWidget* Owner)
{
    Clear();
    QJsonArray rows;
    // Row 0 holds the headings, so the data starts at 1. The number goes along as "nr" to keep the
    // sheet's order.
    for (int r = 1; r < Sheet.rowCount(); ++r)
        rows.append(QJsonObject{{QStringLiteral("nr"), r},
                                {QStringLiteral("kategoria"), Sheet.text(r, CategoryColumn)},
                                {QStringLiteral("nazwa"), Sheet.text(r, NameColumn)},
                                {QStringLiteral("kod"), Sheet.text(r, CodeColumn)}});
    // All rows travel as one JSON parameter, so one statement inserts them. PostgreSQL folds the
    // unquoted column names to lower case, hence the lower-case keys above. Rows with all three
    // texts empty are dropped, and sorting by NR makes the IDs rise in the sheet's order.
    if (!m_dm.ExecSQLParamsOn(
            QStringLiteral("INSERT INTO TMP_IMP_KODTOWARU ( KATEGORIA, NAZWA, KODTOWARU ) "
                           "SELECT R.KATEGORIA, R.NAZWA, R.KOD FROM jsonb_to_recordset(CAST(:ROWS AS jsonb)) "
                           "AS R(NR integer, KATEGORIA text, NAZWA text, KOD text) "
                           "WHERE NOT ( R.KATEGORIA = '' AND R.NAZWA = '' AND R.KOD = '' ) ORDER BY R.NR"),
            {QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))}, m_connection, {}, true, Owner))
        return false;
    // Matching ignores case: a row with "ab-1" gets the goods whose code is "AB-1". Rows without a
    // match keep a null X_TOWAR.
    return m_dm.ExecSQLParamsOn(QStringLiteral("UPDATE TMP_IMP_KODTOWARU SET X_TOWAR = TOWAR.ID FROM TOWAR "
                                               "WHERE LOWER( TOWAR.KODTOWARU ) = LOWER( TMP_IMP_KODTOWARU.KODTOWARU )"),
                                {}, m_connection, {}, true, Owner);
}

// Gives the row its goods, or takes them away when GoodsId is 0.
bool TImportKodTowaruLogic::Assign(int RowId, int GoodsId, QWidget* Owner)
{
    // Goods belong to at most one row after an assignment: if row 3 has goods 12 and row 8 is
    // given them, row 3 loses them. This has to come first, as afterwards it would clear the new
    // assignment too.
    if (GoodsId != 0 &&
        !m_dm.ExecSQLParamsOn(QStringLiteral("UPDATE TMP_IMP_KODTOWARU SET X_TOWAR = NULL WHERE X_TOWAR = :X_TOWAR"),
                              {GoodsId}, m_connection, {}, true, Owner))
        return false;
    // A typed null is bound for 0, so that X_TOWAR becomes NULL and the filters in Rows see the
    // row as unassigned.
    return m_dm.ExecSQLParamsOn(QStringLiteral("UPDATE TMP_IMP_KODTOWARU SET X_TOWAR = :X_TOWAR WHERE ID = :OLD_ID"),
                                {GoodsId != 0 ? QVariant(GoodsId) : QVariant(QMetaType::fromType<int>()), RowId},
                                m_connection, {}, true, Owner);
}

QList<TImportRow> TImportKodTowaruLogic::Rows(TImportFilter Filter) const
{
    // Indexed by TImportFilter, which Reload makes from the index of cbTowary; the entries there
    // must keep this order.
    static const char* where[] = {"", " WHERE X_TOWAR IS NOT NULL", " WHERE X_TOWAR IS NULL"};
    kel::db::Query q(m_connection, QStringLiteral("SELECT ID, KATEGORIA, NAZWA, KODTOWARU, X_TOWAR FROM TMP_IMP_KODTOWARU") +
                                       QLatin1String(where[int(Filter)]) + QStringLiteral(" ORDER BY ID"));
    q.open();
    QList<TImportRow> rows;
    for (bool more = q.first(); more; more = q.next())
        rows.append({q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("KATEGORIA")).asString(),
                     q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("KODTOWARU")).asString(),
                     q.field(QStringLiteral("X_TOWAR")).asInteger()});
    return rows;
}

// Offers just goods with B_USLUGA = 0. The ID as second sort key keeps goods of the same name in a
// fixed order.
QList<std::pair<int, QString>> TImportKodTowaruLogic::Goods() const
{
    kel::db::Query q(m_connection, QStringLiteral("SELECT ID, NAZWA FROM TOWAR WHERE B_USLUGA = 0 ORDER BY NAZWA, ID"));
    q.open();
    QList<std::pair<int, QString>> goods;
    for (bool more = q.first(); more; more = q.next())
        goods.append({q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("NAZWA")).asString()});
    return goods;
}

// Each row first takes its code from all other goods that have it, then gives it to its own. With
// the row "A1" for goods 5, goods 7 holding "a1" ends with no code and goods 5 with "A1". A row
// without goods takes the code away from every holder: COALESCE turns its null into 0, as a
// comparison with null would match nothing.
bool TImportKodTowaruLogic::UpdateCodes(QString& Error)
{
    // Row by row on the server, in the rows' order, so that a later row
    // sees what an earlier one did; one statement, so one transaction.
    const QString sql = QStringLiteral(
        "DO $$ DECLARE R record; BEGIN "
        "FOR R IN SELECT KODTOWARU, X_TOWAR FROM TMP_IMP_KODTOWARU ORDER BY ID LOOP "
        "UPDATE TOWAR SET KODTOWARU = NULL WHERE LOWER( KODTOWARU ) = LOWER( R.KODTOWARU ) "
        "AND ID <> COALESCE( R.X_TOWAR, 0 ); "
        "IF R.X_TOWAR IS NOT NULL THEN UPDATE TOWAR SET KODTOWARU = R.KODTOWARU WHERE ID = R.X_TOWAR; END IF; "
        "END LOOP; END $$");
    try {
        // A failure arrives as an exception and undoes the whole block, so no part of the codes is
        // changed. Error is set in that case only.
        m_connection.exec(sql);
    } catch (const kel::db::DbError& e) {
        Error = QStringLiteral("Kody towarów nie zostały zmienione:\n%1").arg(e.message());
        return false;
    }
    return true;
}

}  // namespace kel::goodstools

using namespace kel::goodstools;

// ---- Column dialog ----

TImportKodTowaruParamForm::TImportKodTowaruParamForm(QWidget* Owner, const QStringList& Headers, const QString& Caption,
                                                     const QString& Label)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("ImportKodTowaruParamForm"));
    setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(ClientArea());
    auto* label = new QLabel(Label, ClientArea());
    label->setWordWrap(true);
    layout->addWidget(label);
    cbKolumna = new QComboBox(ClientArea());
    cbKolumna->setObjectName(QStringLiteral("cbKolumna"));
    // The headings are added in sheet order, so the chosen index is the column's number in the
    // sheet.
    cbKolumna->addItems(Headers);
    layout->addWidget(cbKolumna);
    resize(440, 130);
}

int TImportKodTowaruParamForm::ChosenColumn() const
{
    return cbKolumna->currentIndex();
}

// ---- The window ----

namespace {

// The goods column: a combo of the goods by name, typed to filter.
class TGoodsDelegate : public QStyledItemDelegate {
public:
    // The list is fetched through the function whenever an editor opens, so it shows the goods as
    // they are then.
    TGoodsDelegate(QObject* Parent, std::function<QList<std::pair<int, QString>>()> Goods)
        : QStyledItemDelegate(Parent)
        , m_goods(std::move(Goods))
    {
    }
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(Parent);
        combo->setEditable(true);
        // The empty first entry with ID 0 is the way to remove an assignment.
        combo->addItem(QString(), 0);
        for (const auto& [id, name] : m_goods())
            combo->addItem(name, id);
        combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
        // Typing finds the text anywhere in a name, not just at its start.
        combo->completer()->setFilterMode(Qt::MatchContains);
        return combo;
    }
    // The goods are found by the ID in the cell's UserRole, not by name. An ID missing from the
    // list selects the empty entry.
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        auto* combo = static_cast<QComboBox*>(Editor);
        combo->setCurrentIndex(std::max(0, combo->findData(Index.data(Qt::UserRole).toInt())));
    }
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
    {
        auto* combo = static_cast<QComboBox*>(Editor);
        // The text must equal a whole name, though not its case: for goods "Wkręt", "wkręt" finds
        // them while "wkr" finds nothing and gives ID 0, which clears the assignment.
        const int found = combo->findText(combo->currentText(), Qt::MatchFixedString);
        const int id = found >= 0 ? combo->itemData(found).toInt() : 0;
        // Only the ID is written. The change is reported to the form, which stores it, and the
        // name appears with the following Reload.
        Model->setData(Index, id, Qt::UserRole);
    }

private:
    std::function<QList<std::pair<int, QString>>()> m_goods;
};

}  // namespace

TImportKodTowaruForm::TImportKodTowaruForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("ImportKodTowaruForm"));
    setWindowTitle(QStringLiteral("Import kodów towarów"));
    // A connection of its own, committing every statement: the temporary
    // table lives and dies with it.
    m_own.reset(OpenTransactionConnection(nullptr, false));
    m_own->setAutoCommit(true);
    // Needs the connection opened just above, and must exist before the goods delegate or a signal
    // handler uses it.
    m_logic = std::make_unique<TImportKodTowaruLogic>(*DM, *m_own);

    auto* layout = new QVBoxLayout(ClientArea());
    auto* bar = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Operacje"), ClientArea());
    bar->addWidget(caption);
    btnOtworz = new QToolButton(ClientArea());
    btnOtworz->setObjectName(QStringLiteral("btnOtworz"));
    btnOtworz->setText(QStringLiteral("Otwórz"));
    btnOtworz->setToolTip(QStringLiteral("Otwórz plik XLS"));
    bar->addWidget(btnOtworz);
    bar->addSpacing(20);
    bar->addWidget(new QLabel(QStringLiteral("Towary:"), ClientArea()));
    cbTowary = new QComboBox(ClientArea());
    cbTowary->setObjectName(QStringLiteral("cbTowary"));
    cbTowary->addItems({QStringLiteral("Wszystkie "), QStringLiteral("Przyporządkowane"),
                        QStringLiteral("Bez przyporządkowania")});
    bar->addWidget(cbTowary);
    bar->addStretch(1);
    layout->addLayout(bar);

    Grid = new QTableWidget(0, 4, ClientArea());
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Kategoria z pliku XLS"), QStringLiteral("Nazwa towaru z pliku XLS"),
                                     QStringLiteral("Kod towaru z pliku XLS"), QStringLiteral("Przyporządkowany towar")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A single click opens the list of goods. The three columns from the sheet don't react, since
    // Reload takes the editable flag from their items.
    Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();
    Grid->setItemDelegateForColumn(3, new TGoodsDelegate(Grid, [this] { return m_logic->Goods(); }));
    layout->addWidget(Grid, 1);

    for (int c = 0; c < 3; ++c)
        Grid->setColumnWidth(c, 200);
    btnOK->setText(QStringLiteral("Aktualizuj kody towaru"));
    btnOK->setMinimumWidth(btnOK->fontMetrics().horizontalAdvance(btnOK->text()) + 40);
    btnCancel->setText(QStringLiteral("Anuluj"));
    resize(900, 560);

    // OpenFile asks for a column through this function; -1 stands for a cancelled dialog and ends
    // the import.
    m_chooser = [this](const QStringList& Headers, const QString& Caption, const QString& Label) {
        TImportKodTowaruParamForm dialog(this, Headers, Caption, Label);
        return dialog.exec() == mrOk ? dialog.ChosenColumn() : -1;
    };
    connect(btnOtworz, &QToolButton::clicked, this, [this] {
        // The old rows go before a file is chosen, so cancelling the dialog leaves an empty grid.
        m_logic->Clear();
        QString path;
        if (ChooseSheetFile(TSheetDialog::OpenFile, QStringLiteral("Wybierz plik XLS do odczytu danych"), path, this))
            OpenFile(path);
        else
            Reload();
    });
    connect(cbTowary, &QComboBox::currentIndexChanged, this, [this] { Reload(); });
    // Reload reports its own items here too; without m_filling each refill would assign every row
    // again and cause another refill.
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* Item) {
        if (!m_filling && Item->column() == 3)
            assignFromGrid(Item->row(), Item->data(Qt::UserRole).toInt());
    });
}

TImportKodTowaruForm::~TImportKodTowaruForm() = default;

void TImportKodTowaruForm::FormShow()
{
    TBaseModalForm::FormShow();
    // Reload reads the temporary table, so it has to exist by then.
    m_logic->CreateTable();
    Reload();
}

// Each way out ends in Reload, so the grid shows what the table really holds, which is nothing
// after an unreadable file or a cancelled question.
void TImportKodTowaruForm::OpenFile(const QString& Path)
{
    m_logic->Clear();
    QString error;
    std::optional<kel::sheet::TSheet> sheet;
    {
        // The block ends the wait cursor before an error message or a column dialog appears.
        TWaitCursor wait;
        sheet = kel::sheet::ReadFirstSheet(Path, error);
    }
    if (!sheet) {
        ShowError(error, this);
        Reload();
        return;
    }
    // A sheet without rows gives an empty list here; no heading is found then, and the user is
    // asked.
    const QStringList headers = sheet->Rows.value(0);
    struct TAsk {
        const char* caption;
        const char* label;
    } const asks[] = {
        {"Wybierz kolumnę z pliku XLS odpowiednią dla kategorii towaru",
         "Wskaż kolumnę z pliku XLS odpowiednią dla kategorii towaru:"},
        {"Wybierz kolumnę z pliku XLS odpowiednią dla nazwy towaru",
         "Wskaż kolumnę z pliku XLS odpowiednią dla nazwy towaru:"},
        {"Wybierz kolumnę z pliku XLS odpowiednią dla kodu towaru",
         "Wskaż kolumnę z pliku XLS odpowiednią dla kodu towaru:"},
    };
    int columns[3];
    // The same number serves as column kind, index of the question and place in columns. With the
    // headings "Grupa", "Nazwa", "Kod towaru" the user is asked for the category alone; name and
    // code are found at 1 and 2.
    for (int i = 0; i < 3; ++i) {
        columns[i] = TImportKodTowaruLogic::FindColumn(headers, TImportColumn(i));
        if (columns[i] < 0)
            columns[i] = m_chooser(headers, QString::fromUtf8(asks[i].caption), QString::fromUtf8(asks[i].label));
        if (columns[i] < 0) {
            Reload();
            return;
        }
    }
    {
        TWaitCursor wait;
        m_logic->Load(*sheet, columns[0], columns[1], columns[2], this);
    }
    Reload();
}

// Rebuilds the grid from the table under the chosen filter and returns to the row number that was
// current, if there still is one.
void TImportKodTowaruForm::Reload()
{
    const int current = Grid->currentRow();
    QHash<int, QString> names;
    for (const auto& [id, name] : m_logic->Goods())
        names.insert(id, name);
    const auto rows = m_logic->Rows(TImportFilter(std::max(0, cbTowary->currentIndex())));
    m_filling = true;
    Grid->setRowCount(0);
    Grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TImportRow& row = rows[r];
        const QString texts[] = {row.Category, row.Name, row.Code};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The table row's ID goes with every cell, because under a filter the grid's row
            // number says nothing about it.
            item->setData(Qt::UserRole + 1, row.Id);
            Grid->setItem(r, c, item);
        }
        // Goods that are not in the list leave the cell's text empty, but their ID is kept in the
        // item.
        auto* goods = new QTableWidgetItem(names.value(row.GoodsId));
        goods->setData(Qt::UserRole, row.GoodsId);
        goods->setData(Qt::UserRole + 1, row.Id);
        Grid->setItem(r, 3, goods);
    }
    m_filling = false;
    if (current >= 0 && current < Grid->rowCount())
        Grid->setCurrentCell(current, 3);
}

// Everything is reloaded, since the assignment may have taken the goods from another row or moved
// this one out of the filter.
void TImportKodTowaruForm::assignFromGrid(int Row, int GoodsId)
{
    const int rowId = Grid->item(Row, 3)->data(Qt::UserRole + 1).toInt();
    m_logic->Assign(rowId, GoodsId, this);
    // Reloaded after the editor has gone.
    QMetaObject::invokeMethod(this, [this] { Reload(); }, Qt::QueuedConnection);
}

void TImportKodTowaruForm::btnOKClick()
{
    QString error;
    bool ok = false;
    {
        TWaitCursor wait;
        ok = m_logic->UpdateCodes(error);
    }
    if (!ok) {
        ShowError(error, this);
        // Resetting the modal result keeps the window open, so the user can correct the rows and
        // try again.
        SetModalResult(mrNone);
        return;
    }
    // On a yes the modal result is left alone and the window may close.
    if (AskQuestion(QStringLiteral("Zaktualizowno kody towarowe.\nCzy zamknąć bieżące okno."), this, true))
        return;
    SetModalResult(mrNone);
    Reload();
}

/*
 * Runs the window of a production order: its header, the pages of receipts, issues and
 * realisation, and the two actions that create the warehouse documents. Editors write into
 * QDokument as they change and showHeader fills them from it, so quiet() stands between the two
 * directions to keep a value being shown from being written back. A new product, recipe or
 * quantity is posted first and the pages are read after it, since their queries run on the same
 * connection. Once the order has documents, m_started locks those three fields. Issues and
 * receipts are written on a new transaction, and only after saveBeforeDocuments has passed.
 */
#include "documents/production/DokumentZP.h"

#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentUtils.h"
#include "documents/production/ProductionLogic.h"
#include "documents/production/ProductionQueries.h"
#include "documents/stock/CostLots.h"
#include "documents/warehouse/WarehouseQueries.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "ui/DateGuard.h"
#include "ui/DecimalEdit.h"
#include "ui/GridLook.h"
#include "ui/LayoutBuilder.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/vornControls.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
using kel::db::QueryModel;

namespace {

const QString kKel = QStringLiteral("Kel");

// Has the signature with() expects, so both date fields of the header share it. The format stops
// at minutes: seconds held in the row are not visible in the editor.
void dateTimeEditor(QDateTimeEdit* E)
{
    E->setCalendarPopup(true);
    E->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// A read-only grid of one of the order's queries: its columns by field
// and caption, every other column hidden.
QTableView* pageGrid(QWidget* Parent, const QString& Name, QueryModel* Model)
{
    auto* grid = new QTableView(Parent);
    grid->setObjectName(Name);
    grid->setModel(Model);
    ApplyGridLook(grid, true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The last visible section takes up the spare width, so the Width given to the last column of
    // a showColumns list does not hold on a wider grid.
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// One entry of a showColumns list. Field and Caption are UTF-8 literals, decoded with fromUtf8
// because the captions carry Polish letters.
struct TGridColumn {
    const char* Field;
    const char* Caption;
    int Decimals;  // -1: not a number
    int Width;
};

// Hides every column first and then reveals the listed ones in list order, so a column added to
// the SQL stays out of sight until it is listed here. The model must have been given its SQL
// before, because fields are looked up by name.
void showColumns(QTableView* Grid, QueryModel* Model, std::initializer_list<TGridColumn> Columns)
{
    for (int c = 0; c < Model->columnCount(); ++c)
        Grid->setColumnHidden(c, true);
    QHeaderView* header = Grid->horizontalHeader();
    int place = 0;
    for (const TGridColumn& column : Columns) {
        const QString field = QString::fromUtf8(column.Field);
        const int index = Model->fieldIndex(field);
        // A field the model lacks, as after a failed read, is skipped without using up a place, so
        // the columns that follow close up.
        if (index < 0)
            continue;
        Model->setHeader(field, QString::fromUtf8(column.Caption));
        Grid->setColumnHidden(index, false);
        if (column.Decimals >= 0)
            if (TGridDelegate* look = GridDelegate(Grid))
                look->setNumericColumn(index, column.Decimals);
        // moveSection takes visual positions, while index is the model's column. With model
        // columns ID, DATA, NR_DOC and the list NR_DOC, DATA: NR_DOC moves from 2 to 0, which
        // pushes DATA to 2, and the next turn moves it from there to 1. Using index instead of
        // visualIndex would go wrong after the first move.
        header->moveSection(header->visualIndex(index), place++);
        header->resizeSection(index, column.Width);
    }
}

} // namespace

// ---------------------------------------------------------------- creation

TDokumentZPForm::TDokumentZPForm(const TDocumentWindowInputs& In)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
{
    setObjectName(QStringLiteral("DokumentZPForm"));
    Params = In.Params;
    Kind = dkZP;
    NumberingTable = QStringLiteral("ZP");
    SessionTable = QStringLiteral("ZP");
    CaptionText = Caption();
    SetHeaderQuery(kel::production::OrderHeaderSql(), QStringLiteral("ZP"));

    // The models have to exist before buildPages, which hands them to the grids. They read on the
    // document's connection, so the pages see rows this window has not committed yet.
    m_receipts = new QueryModel(*Connection(), this);
    m_issues = new QueryModel(*Connection(), this);
    m_realisation = new QueryModel(*Connection(), this);

    // Each of the three adds its part to the layout of MainPanel, so the order of the calls is the
    // order on the screen from top to bottom.
    buildHeader();
    buildPages();
    buildFooter();

    // Production orders are not printed.
    for (QAction* a : {btnDrukuj, btnZapiszPDF, btnSendEmail})
        a->setVisible(false);
    actUtworzWydanie = PasekDokumentu->addAction(QStringLiteral("Utwórz dokument wydania"));
    actUtworzWydanie->setObjectName(QStringLiteral("actUtworzWydanie"));
    actUtworzWydanie->setToolTip(QStringLiteral("Wydaj składniki receptury z ich magazynów (WW)"));
    actUtworzPrzyjecie = PasekDokumentu->addAction(QStringLiteral("Utwórz dokument przyjęcia"));
    actUtworzPrzyjecie->setObjectName(QStringLiteral("actUtworzPrzyjecie"));
    actUtworzPrzyjecie->setToolTip(QStringLiteral("Przyjmij wyprodukowany towar na magazyn receptury (PW)"));
    connect(actUtworzWydanie, &QAction::triggered, this, [this] { CreateProductionIssues(); });
    connect(actUtworzPrzyjecie, &QAction::triggered, this, [this] { CreateProductionReceipt(); });
    connect(actZmienNumer, &QAction::triggered, this, [this] { ChangeNumber(); });
    resize(860, 620);
}

TDokumentZPForm::~TDokumentZPForm() = default;

void TDokumentZPForm::buildHeader()
{
    using namespace kel::layout;
    auto* header = new QWidget(MainPanel);
    header->setObjectName(QStringLiteral("pnlNaglowek"));
    header->setProperty("documentPanel", true);
    Grid{
        "Towar:",
        Span(3, Row{Stretch(1, KEL_FIELD(edtTowar).with([](QLineEdit* E) {
                        // The name is only shown here; the product itself changes through
                        // PickProduct, by the button or by typing in the field (see eventFilter).
                        E->setReadOnly(true);
                        E->setMinimumWidth(360);
                    })),
                    KEL_FIELD(btnTowar).text(QStringLiteral("...")).with([](QToolButton* B) {
                        B->setToolTip(QStringLiteral("Znajdź towar"));
                    })}
                    .spacing(2)),
        br,
        "Data:",
        KEL_FIELD(edtData).with(dateTimeEditor),
        Align(Qt::AlignRight, "Data wykonania:"),
        KEL_FIELD(edtDataWykonania).with(dateTimeEditor),
        br,
        "Ilość:",
        Row{KEL_FIELD(edtIlosc).with([](TDecimalEdit* E) {
                E->setDecimals(3);
                E->setIntegerDigits(12);
                E->setMaximumWidth(120);
            }),
            KEL_FIELD(lblJm).with([](QLabel* L) { L->setMinimumWidth(40); }), Stretch(1)}
            .spacing(4),
        Align(Qt::AlignRight, "Receptura:"),
        KEL_FIELD(cmbReceptura).with([](QComboBox* C) { C->setMinimumWidth(220); }),
        br,
        "Cena netto:",
        Row{KEL_FIELD(edtCena).with([](TDecimalEdit* E) {
                E->setDecimals(2);
                E->setIntegerDigits(14);
                E->setMaximumWidth(120);
            }),
            Stretch(1)},
    }
        .margins(4)
        .columnStretch(3, 1)
        .attachTo(header);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(header);
    InstallDateGuard(edtData);
    InstallDateGuard(edtDataWykonania);
    // Lets eventFilter see the keys pressed in the read-only product field.
    edtTowar->installEventFilter(this);
    connect(btnTowar, &QToolButton::clicked, this, [this] { PickProduct(); });
    connect(edtData, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& V) {
        // The same guard opens the handlers below: without it, showing a loaded row would set its
        // fields again and mark an untouched order as edited.
        if (!quiet())
            QDokument->setValue(QStringLiteral("DATA"), V);
    });
    connect(edtDataWykonania, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& V) {
        if (!quiet())
            QDokument->setValue(QStringLiteral("DATA_WYKONANIA"), V);
    });
    // Each change only sets the field; posting waits for editingFinished, so half-typed quantities
    // do not reach the database.
    connect(edtIlosc, &TDecimalEdit::valueChanged, this, [this] {
        if (!quiet())
            QDokument->setValue(QStringLiteral("ILOSC"), edtIlosc->sqlValue());
    });
    // What the ingredients need follows the quantity once it is typed.
    connect(edtIlosc, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field is left without a change. In the Browse state
        // the row has no pending edit, so there is nothing to post and the pages are not read
        // again.
        if (!quiet() && QDokument->state() != Query::State::Browse && PostHeader())
            RefreshPages();
    });
    connect(cmbReceptura, &QComboBox::currentIndexChanged, this, [this](int Index) {
        if (quiet())
            return;
        const QVariant recipe = cmbReceptura->itemData(Index);
        // The blank first item holds an invalid QVariant, whose toInt() is 0, so choosing it
        // writes null to X_RE. An item with id 7 writes 7. The pages follow only when the post
        // succeeded.
        if (writeHeader(QStringLiteral("X_RE"), recipe.toInt() > 0 ? recipe : QVariant()))
            RefreshPages();
    });
    connect(edtCena, &TDecimalEdit::valueChanged, this, [this] {
        if (!quiet())
            QDokument->setValue(QStringLiteral("CENANETTO"), edtCena->sqlValue());
    });
}

void TDokumentZPForm::buildPages()
{
    pcDokumenty = new QTabWidget(MainPanel);
    pcDokumenty->setObjectName(QStringLiteral("pcDokumenty"));

    tsDokumenty = new QWidget(pcDokumenty);
    tsDokumenty->setObjectName(QStringLiteral("tsDokumenty"));
    auto* docs = new QGridLayout(tsDokumenty);
    docs->setContentsMargins(4, 4, 4, 4);
    auto* lblPrzyjecia = new QLabel(QStringLiteral("Dokumenty przyjęcia"), tsDokumenty);
    auto* lblWydania = new QLabel(QStringLiteral("Dokumenty wydania"), tsDokumenty);
    grdPrzyjecia = pageGrid(tsDokumenty, QStringLiteral("grdPrzyjecia"), m_receipts);
    grdWydania = pageGrid(tsDokumenty, QStringLiteral("grdWydania"), m_issues);
    docs->addWidget(lblPrzyjecia, 0, 0);
    docs->addWidget(lblWydania, 0, 1);
    docs->addWidget(grdPrzyjecia, 1, 0);
    docs->addWidget(grdWydania, 1, 1);
    docs->setColumnStretch(0, 1);
    docs->setColumnStretch(1, 1);
    pcDokumenty->addTab(tsDokumenty, QStringLiteral("Dokumenty magazynowe"));

    tsRealizacja = new QWidget(pcDokumenty);
    tsRealizacja->setObjectName(QStringLiteral("tsRealizacja"));
    auto* real = new QVBoxLayout(tsRealizacja);
    real->setContentsMargins(4, 4, 4, 4);
    grdRealizacja = pageGrid(tsRealizacja, QStringLiteral("grdRealizacja"), m_realisation);
    real->addWidget(grdRealizacja);
    pcDokumenty->addTab(tsRealizacja, QStringLiteral("Realizacja"));
    // The stretch factor gives the spare height of the window to the pages; the header keeps its
    // own height and the footer is capped in buildFooter.
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(pcDokumenty, 1);

    // A linked document opens in a window of its own.
    connect(grdPrzyjecia, &QTableView::doubleClicked, this, [this](const QModelIndex& At) {
        // The grid shows the model without a proxy, so the clicked row is the model's row. ID can
        // be read although showColumns hides its column.
        OpenRelatedDocument(dkPZ, m_receipts->value(At.row(), QStringLiteral("ID")).toInt());
    });
    connect(grdWydania, &QTableView::doubleClicked, this, [this](const QModelIndex& At) {
        OpenRelatedDocument(dkWZ, m_issues->value(At.row(), QStringLiteral("ID")).toInt());
    });
}

void TDokumentZPForm::buildFooter()
{
    using namespace kel::layout;
    pcStopka = new QTabWidget(MainPanel);
    pcStopka->setObjectName(QStringLiteral("pcStopka"));
    auto* remarks = new QWidget(pcStopka);
    remarks->setObjectName(QStringLiteral("tsUwagi"));
    Grid{KEL_FIELD(memUwagi)}.margins(4, 2, 4, 2).attachTo(remarks);
    pcStopka->addTab(remarks, QStringLiteral("Uwagi"));
    auto* other = new QWidget(pcStopka);
    other->setObjectName(QStringLiteral("tsInne"));
    // The limit of 85 characters matches the cut insertNewRow makes on the user's name; the two
    // should change together.
    Grid{"Wystawił:", KEL_FIELD(edtWystawil).with([](QLineEdit* E) { E->setMaxLength(85); }), br, Span(2, Stretch())}
        .margins(4, 2, 4, 2)
        .columnStretch(1, 1)
        .attachTo(other);
    pcStopka->addTab(other, QStringLiteral("Inne"));
    pcStopka->setMaximumHeight(110);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(pcStopka);
    connect(memUwagi, &QPlainTextEdit::textChanged, this, [this] {
        if (!quiet())
            QDokument->setValue(QStringLiteral("UWAGI"), memUwagi->toPlainText());
    });
    connect(edtWystawil, &QLineEdit::textChanged, this, [this](const QString& Text) {
        if (!quiet())
            QDokument->setValue(QStringLiteral("IMIENAZWISKO"), Text);
    });
}

// ---------------------------------------------------------------- loading

void TDokumentZPForm::LoadDocument(int Id)
{
    // Keeps quiet() true until the whole load is over, so filling the editors and the recipe list
    // writes nothing to the row.
    m_loading = true;
    TBaseDokumentForm::LoadDocument(Id);
    Kind = dkZP;
    // An order the recipe list made exists already and opens the same way.
    if (IsNew && Id == 0)
        insertNewRow();
    // Comes after insertNewRow, which sets the DocumentId of the row to be opened.
    OpenHeader();
    ModifyAllowed = HasRight(CurrentUserId, Right::ModifyWarehouseDocuments, false);
    if (!IsNew)
        NumberText = QDokument->field(QStringLiteral("NR")).asString();
    Idx = QDokument->field(QStringLiteral("IDX")).asInteger();
    // Must run before showHeader, which selects the order's recipe by looking its id up among the
    // items loaded here.
    loadRecipes();
    showHeader();
    RefreshPages();
    updateCaption();
    m_loading = false;
}

// The new order's row lives in this window's transaction only: closing
// the window unsaved leaves nothing behind.
void TDokumentZPForm::insertNewRow()
{
    kel::db::Connection& c = *Connection();
    // The server's clock, read once, so the three dates of a new order are equal and do not depend
    // on the workstation's time.
    const QDateTime now = kel::warehouse::ServerNow(c).toDateTime();
    // Product, recipe, quantity and price are not given here; the user fills them in and
    // ValidateProductionOrder asks for them later.
    DocumentId = InsertHeaderRow(QStringLiteral("ZP"), {{QStringLiteral("IDX"), 0},
                                                         {QStringLiteral("NR"), NumberText},
                                                         {QStringLiteral("DATA"), now},
                                                         {QStringLiteral("DATA_WYKONANIA"), now},
                                                         {QStringLiteral("CREATE_DATE"), now},
                                                         {QStringLiteral("X_UZYTKOWNIK"), CurrentUserId},
                                                         {QStringLiteral("IMIENAZWISKO"), CurrentUserName.left(85)},
                                                         {QStringLiteral("SESSION_ID"), GetSessionId(c)}});
}

void TDokumentZPForm::PrepareShow(bool& CanShow)
{
    TBaseDokumentForm::PrepareShow(CanShow);
    updateCaption();
    showHeader();
    // The switch to editing is offered only while viewing and only to a user with the right to
    // modify, as read in LoadDocument.
    btnModyfikuj->setVisible(ViewMode && ModifyAllowed);
    applyLocks();
}

void TDokumentZPForm::updateCaption()
{
    // The window title carries the number, while the caption strip gets the bare kind of document.
    // Call it after each change of NumberText.
    CaptionText = Caption() + QLatin1Char(' ') + NumberText;
    setWindowTitle(CaptionText);
    SetCaptionStripText(Caption());
}

void TDokumentZPForm::AssignNumber(bool Force)
{
    TBaseDokumentForm::AssignNumber(Force);
    updateCaption();
}

// Callers take 0 as no product chosen, which is also the answer while the header is not open.
int TDokumentZPForm::productId() const
{
    return QDokument->isOpen() ? QDokument->field(QStringLiteral("X_TOWAR")).asInteger() : 0;
}

int TDokumentZPForm::recipeId() const
{
    return QDokument->isOpen() ? QDokument->field(QStringLiteral("X_RE")).asInteger() : 0;
}

// True while a change in an editor must not reach the row: during showHeader, during loading, in
// view mode, and when there is no open row to write to. Every editor handler asks it first.
bool TDokumentZPForm::quiet() const
{
    return m_showing || m_loading || ViewMode || !QDokument->isOpen();
}

void TDokumentZPForm::loadRecipes()
{
    // clear() and the first addItem() change the current index. Called from PickProduct, outside
    // loading, that would run the combo's handler and post an empty recipe.
    const QSignalBlocker block(cmbReceptura);
    cmbReceptura->clear();
    cmbReceptura->addItem(QString(), QVariant());
    const int product = productId();
    if (product > 0) {
        DbError error{QString()};
        // Reading under a savepoint keeps a failed query from spoiling the document's open
        // transaction, which may hold unsaved changes. After a failure the error is shown and the
        // blank item is still there to select.
        if (!kel::db::RunUnderSavepoint(*Connection(), [&] {
                Query q(*Connection(), kel::production::ProductRecipesSql());
                q.setParam(QStringLiteral("X_TOWAR"), product);
                q.open();
                for (bool more = q.first(); more; more = q.next())
                    cmbReceptura->addItem(q.field(1).asString(), q.field(0).asInteger());
            }, &error))
            ShowError(error.message(), this, kKel);
    }
    // findData returns -1 when the order has no recipe or the list does not contain it; max turns
    // that into 0, the blank item.
    cmbReceptura->setCurrentIndex(std::max(0, cmbReceptura->findData(recipeId())));
}

void TDokumentZPForm::showHeader()
{
    if (!QDokument->isOpen())
        return;
    // The earlier value is put back at the end instead of false, so a call made while the flag is
    // already set does not lift it too early.
    const bool was = m_showing;
    m_showing = true;
    const Query& r = *QDokument;
    edtData->setDateTime(r.field(QStringLiteral("DATA")).asDateTime());
    edtDataWykonania->setDateTime(r.field(QStringLiteral("DATA_WYKONANIA")).asDateTime());
    // A null quantity leaves the editor empty, so it can be told from an entered 0; the price
    // below is treated the same way.
    edtIlosc->setValue(r.field(QStringLiteral("ILOSC")).isNull()
                           ? std::nullopt
                           : std::optional<Decimal>(r.field(QStringLiteral("ILOSC")).asDecimal()));
    edtCena->setValue(r.field(QStringLiteral("CENANETTO")).isNull()
                          ? std::nullopt
                          : std::optional<Decimal>(r.field(QStringLiteral("CENANETTO")).asDecimal()));
    {
        const QSignalBlocker block(cmbReceptura);
        cmbReceptura->setCurrentIndex(std::max(0, cmbReceptura->findData(recipeId())));
    }
    QString name, unit;
    if (productId() > 0) {
        DbError error{QString()};
        if (!kel::db::RunUnderSavepoint(*Connection(), [&] {
                Query q(*Connection(), kel::production::ProductSql());
                q.setParam(QStringLiteral("ID"), productId());
                q.open();
                name = q.field(0).asString();
                unit = q.field(1).asString();
            }, &error))
            ShowError(error.message(), this, kKel);
    }
    edtTowar->setText(name);
    lblJm->setText(unit);
    // Set only when different: setPlainText would move the cursor to the start and drop the undo
    // history each time the header is shown again.
    if (memUwagi->toPlainText() != r.field(QStringLiteral("UWAGI")).asString())
        memUwagi->setPlainText(r.field(QStringLiteral("UWAGI")).asString());
    if (edtWystawil->text() != r.field(QStringLiteral("IMIENAZWISKO")).asString())
        edtWystawil->setText(r.field(QStringLiteral("IMIENAZWISKO")).asString());
    m_showing = was;
}

void TDokumentZPForm::RefreshPages()
{
    DbError error{QString()};
    // The three reads share one savepoint and one error, so a failure gives a single message. The
    // columns are arranged afterwards in either case, since showColumns copes with missing fields.
    const bool read = kel::db::RunUnderSavepoint(*Connection(), [&] {
        m_receipts->setSql(kel::production::OrderReceiptsSql(), {DocumentId});
        m_issues->setSql(kel::production::OrderIssuesSql(), {DocumentId});
        m_realisation->setSql(kel::production::RealisationSql(), {DocumentId});
    }, &error);
    if (!read)
        ShowError(error.message(), this, kKel);
    showColumns(grdPrzyjecia, m_receipts, {{"NR_DOC", "Numer", -1, 160}, {"DATA", "Data", -1, 130}});
    showColumns(grdWydania, m_issues,
                {{"NR_DOC", "Numer", -1, 160}, {"DATA", "Data", -1, 130}, {"MAGAZYN", "Magazyn", -1, 140}});
    showColumns(grdRealizacja, m_realisation,
                {{"TOWAR", "Towar", -1, 160},
                 {"SYMBOL", "Symbol", -1, 70},
                 {"JM", "j.m.", -1, 40},
                 {"ILOSC", "Ilość", 3, 65},
                 {"DO_WYDANIA", "Do wydania", 3, 80},
                 {"WYDANO", "Wydano", 3, 70},
                 {"MAGAZYN", "Magazyn", -1, 120},
                 {"NA_MAGAZYNIE", "Na magazynie", 3, 95}});
}

// ---------------------------------------------------------------- modes

void TDokumentZPForm::applyLocks()
{
    // Asks the database each time, because documents can appear while the window is open. It has
    // to be called after every change of mode and after documents are made, as m_started is also
    // what PickProduct and eventFilter go by.
    bool started = false;
    if (DocumentId > 0) {
        DbError error{QString()};
        if (!kel::db::RunUnderSavepoint(*Connection(), [&] {
                started = kel::production::OrderHasDocuments(*Connection(), DocumentId);
            }, &error))
            ShowError(error.message(), this, kKel);
    }
    m_started = started;
    // What the issues were made of stays as it was.
    const bool open = !ViewMode && !m_started;
    // In edit mode an order with documents keeps its quantity enabled but read-only, so it can
    // still be selected and copied, while the recipe is disabled and the product button
    // disappears. In view mode the quantity is disabled as well.
    edtIlosc->setReadOnly(!open);
    edtIlosc->setEnabled(!ViewMode);
    cmbReceptura->setEnabled(open);
    btnTowar->setEnabled(open);
    btnTowar->setVisible(open);
}

void TDokumentZPForm::EnterEditMode()
{
    TBaseDokumentForm::EnterEditMode();
    // The base may leave the window in view mode, and then the locks stay as they are.
    if (!ViewMode)
        applyLocks();
}

void TDokumentZPForm::EnterViewMode()
{
    TBaseDokumentForm::EnterViewMode();
    applyLocks();
}

bool TDokumentZPForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Typing a character in the product field opens the picker, under the same conditions as the
    // button. The key is consumed, and other keys, such as Tab, go on to the base.
    if (Watched == edtTowar && Event->type() == QEvent::KeyPress && !ViewMode && !m_started &&
        IsTypedCharacter(static_cast<QKeyEvent*>(Event))) {
        PickProduct();
        return true;
    }
    return TBaseDokumentForm::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------- the header

bool TDokumentZPForm::writeHeader(const QString& Field, const QVariant& Value)
{
    // Sets one field and posts the row at once. When the post fails, the row is read again and
    // shown, so the editors do not keep a value the database refused; callers then skip their
    // refresh.
    QDokument->setValue(Field, Value);
    if (PostHeader())
        return true;
    RereadHeaderRow();
    showHeader();
    return false;
}

void TDokumentZPForm::PickProduct()
{
    // Repeats the conditions of applyLocks, so the product cannot change by any way of calling
    // this once documents exist.
    if (ViewMode || m_started || !QDokument->isOpen())
        return;
    QString name;
    const int goods = ShowSelectTowarForm(this, 0, false, name);
    // No choice, or the product already set, ends here, before the recipe is cleared; picking the
    // same product again therefore keeps its recipe.
    if (goods <= 0 || goods == productId())
        return;
    // A recipe makes one product: another product's recipe goes with it.
    QDokument->setValue(QStringLiteral("X_RE"), QVariant());
    // Posts the cleared recipe and the new product together, so a refused post takes back both.
    if (!writeHeader(QStringLiteral("X_TOWAR"), goods))
        return;
    loadRecipes();
    showHeader();
    RefreshPages();
}

void TDokumentZPForm::ChangeNumber()
{
    if (ChangeHeaderNumber(0))
        updateCaption();
}

// ---------------------------------------------------------------- check and save

bool TDokumentZPForm::ValidateProductionOrder()
{
    // Takes in the value still being typed in the focused editor; otherwise the check would run on
    // the row as it was before it.
    PostActiveEditor();
    if (!QDokument->isOpen())
        return false;
    const Query& r = *QDokument;
    using kel::production::TOrderGap;
    const TOrderGap gap = kel::production::FirstOrderGap(productId(), recipeId(),
                                                         r.field(QStringLiteral("ILOSC")).asDecimal(),
                                                         r.field(QStringLiteral("CENANETTO")).asDecimal());
    if (gap == TOrderGap::None)
        return true;
    ShowError(kel::production::OrderGapText(gap), this, kKel);
    // The casts give the branches one common type, which the conditional operator needs. Whatever
    // is not product, recipe or quantity goes to the price.
    QWidget* editor = gap == TOrderGap::Product    ? static_cast<QWidget*>(btnTowar)
                      : gap == TOrderGap::Recipe   ? static_cast<QWidget*>(cmbReceptura)
                      : gap == TOrderGap::Quantity ? static_cast<QWidget*>(edtIlosc)
                                                   : static_cast<QWidget*>(edtCena);
    // The editor may be locked or hidden, as when the check runs in view mode from
    // saveBeforeDocuments; only the message appears then.
    if (editor->isVisible() && editor->isEnabled())
        editor->setFocus();
    return false;
}

void TDokumentZPForm::StoreDocument()
{
    const bool created = IsNew;
    // The audit entry is written for a new or changed order only, with the right that matches the
    // case, whereas the statement below runs on every call.
    if (created || Modified)
        LogDocumentAudit(created, created ? Right::CreateWarehouseDocuments : Right::ModifyWarehouseDocuments,
                         QStringLiteral("Dokumenty magazynowe"));
    Query q(*Connection(), kel::production::TouchOrderSql());
    q.setParam(QStringLiteral("ID"), DocumentId);
    q.exec();
}

void TDokumentZPForm::SaveDocument()
{
    TBaseDokumentForm::SaveDocument();
    if (!SaveSucceeded)
        return;
    // StoreDocument writes to the order with its own SQL, past QDokument, so the row is read again
    // before it is shown.
    RereadHeaderRow();
    showHeader();
    updateCaption();
    RefreshPages();
    applyLocks();
}

QString TDokumentZPForm::RelatedDocumentsSql() const
{
    return kel::production::OrderRelatedDocumentsSql();
}

bool TDokumentZPForm::saveBeforeDocuments()
{
    // There is nothing to save in view mode, so the stored order is only checked. Otherwise it has
    // to be saved first: a new order's row lives in this window's transaction, where the
    // transaction making the documents could not see it.
    if (ViewMode)
        return ValidateProductionOrder();
    SaveDocument();
    return SaveSucceeded;
}

// ---------------------------------------------------------------- issues and receipt

bool TDokumentZPForm::CreateProductionIssues()
{
    // The right is asked first, so a user without it does not cause a save.
    if (!HasRight(CurrentUserId, Right::CreateWarehouseDocuments, true) || !saveBeforeDocuments())
        return false;
    const bool done = RunOnNewTransaction(
        this,
        [&](kel::db::Connection& c) {
            kel::production::TProductionIssues run(c, DocumentId);
            // Prepare settles what to issue before Write stores anything, and the callback lets
            // the user pick a cost lot for a need. The picker gets the new transaction's
            // connection c and the quantity still remaining, so it reads the lots in the
            // transaction that will use them.
            const bool prepared = run.Prepare([&](const kel::production::TIssueNeed& Need, const QDateTime& At,
                                                  TCostLot& Lot) {
                return PickCostLot(this, Need.GoodsId, Need.WarehouseId, true, -1, &c, At, Need.Remaining, Lot);
            });
            // An abandoned choice ends the run before Write, so no issue is made for part of the
            // ingredients.
            if (!prepared)
                return false;
            run.Write(MirtValues.ZKART);
            return CommitTransaction(c);
        },
        {},
        QStringLiteral("Te same towary zmienia w tej chwili inne stanowisko.\n"
                       "Spróbuj ponownie za chwilę; nic nie zostało wydane."));
    // Done after a failure too, so the pages and locks show what the database holds now; the
    // related documents change only when issues were made.
    RefreshPages();
    applyLocks();
    if (done)
        RefreshRelatedDocuments();
    return done;
}

bool TDokumentZPForm::CreateProductionReceipt()
{
    if (!HasRight(CurrentUserId, Right::CreateWarehouseDocuments, true) || !saveBeforeDocuments())
        return false;
    using namespace kel::production;
    TReceiptBasis basis;
    DbError error{QString()};
    // Two ways of failing are handled: a database error comes back through error, while a
    // KelException is thrown and caught below. Either way no transaction for the receipt has been
    // started yet.
    try {
        if (!kel::db::RunUnderSavepoint(*Connection(), [&] { basis = ReadReceiptBasis(*Connection(), DocumentId); },
                                        &error)) {
            ShowError(error.message(), this, kKel);
            return false;
        }
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this, kKel);
        return false;
    }
    // A missing warehouse is shown as an error; an order already received or not covered by issues
    // is only a notice. Each of them stops here, before anything is written.
    switch (const TReceiptRefusal refusal = ReceiptRefusal(basis)) {
    case TReceiptRefusal::None: break;
    case TReceiptRefusal::NoWarehouse:
        ShowError(ReceiptRefusalText(refusal), this, kKel);
        return false;
    case TReceiptRefusal::AlreadyReceived:
    case TReceiptRefusal::NotCovered:
        ShowInfo(ReceiptRefusalText(refusal), this, kKel);
        return false;
    }
    Decimal price = basis.Price;
    // The user is asked only when the two differ. With a price of 10.00 and a unit cost of 12.50,
    // yes receives the goods at 12.50 and no at 10.00; with both at 10.00 there is no question.
    if (basis.UnitCost != basis.Price && AskQuestion(ReceiptPriceQuestion(), this, true, kKel))
        price = basis.UnitCost;
    // Filled by the first function below and read by the second, which opens the receipt under
    // that id.
    int receipt = 0;
    const bool made = RunOnNewTransaction(
        this,
        [&](kel::db::Connection& c) {
            receipt = WriteProductionReceipt(c, DocumentId, price);
            // Unlike the issues, this does not call CommitTransaction: the connection goes on to
            // the receipt's window, which takes it over through OwnsConnection.
            return true;
        },
        [&](kel::db::Connection* c) {
            OpenDocumentEx({.WindowType = dwtPZ,
                            .Connection = c,
                            .OwnsConnection = true,
                            .DocumentId = receipt,
                            .NewDocument = true,
                            .RefreshQueries = {grdPrzyjecia},
                            .Modal = true,
                            .Owner = this});
        });
    if (!made)
        return false;
    // In edit mode the order counts as changed from here on, so the next StoreDocument writes an
    // audit entry even if no field was edited.
    if (!ViewMode)
        SetModified(true);
    showHeader();
    RefreshPages();
    // The order may have its first document now, in which case product, recipe and quantity become
    // locked.
    applyLocks();
    RefreshRelatedDocuments();
    return true;
}

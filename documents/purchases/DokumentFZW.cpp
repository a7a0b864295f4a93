/*
 * Shows and edits an internal VAT invoice made for a purchase invoice, with three grids over one
 * set of values, m_values. LoadDocument reads the purchase invoice and, for a new document, asks
 * for the rates and inserts the header. PrepareShow then fills in the lines and totals, or reads
 * the stored ones. A typed cell goes from the grid model to EditLine, EditLineVat, EditLineText or
 * EditTotal and is written at once under a savepoint, in the window's open transaction. Change
 * marks in m_values decide what writeChanges stores. Numbering, printing and the registration of
 * the window kinds follow.
 */
#include "documents/purchases/DokumentFZW.h"

#include "core/KelException.h"
#include "core/MirtTransactions.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/OutputMode.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentUtils.h"
#include "documents/purchases/DokumentFZWQueries.h"
#include "documents/purchases/DokumentNK.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/IdNameList.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/output/MirtReports.h"
#include "reports/warehouse/WarehouseReports.h"
#include "ui/DateGuard.h"
#include "ui/LayoutBuilder.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAbstractTableModel>
#include <algorithm>
#include <optional>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
using kel::purchases::TFZWLine;
using kel::purchases::TFZWLineValue;
using kel::purchases::TFZWTotal;
namespace pu = kel::purchases;

// Hands out the function itself by reference, so a function assigned to it replaces the dialog for
// later calls in the whole process. LoadDocument calls it before it writes the header of a new
// document.
TFZWParametersDialog& FZWParametersDialog()
{
    // Built on the first call and kept until the program ends. Rate, VatId and CurrencyId are
    // references: the dialog returns its answers through them, and its bool tells whether the user
    // accepted.
    static TFZWParametersDialog dialog = [](QWidget* Owner, Decimal& Rate, int& VatId, int& CurrencyId,
                                            const QDateTime& Date) {
        return ShowEditParametryFZWForm(Owner, Rate, VatId, CurrencyId, Date);
    };
    return dialog;
}

// ---------------------------------------------------------------- grid model

// A grid over the window's values: one column per value, shown with its
// decimals, an edited cell handed to the window as the user's edit.
class TFZWGridModel : public QAbstractTableModel {
public:
    // A column without Set must have Editable false: setData tests the flag before it calls Set,
    // and calling an empty std::function throws. Get has no such guard and must be given for every
    // column.
    struct Column {
        QString Caption;
        int Decimals = 2;  // -1: a text
        bool Editable = true;
        // Has to match Decimals: with -1 the value is turned to text, otherwise it is unpacked as
        // a Decimal, and a value of another type would come out as a default Decimal.
        std::function<QVariant(int Row)> Get;  // a Decimal or a text
        // Returns false when the edit was refused or could not be read as an amount; setData
        // passes that on to the view.
        std::function<bool(int Row, const QString& Typed)> Set;
    };

    // Rows is asked again whenever the view wants the count, so the model holds no copy of the
    // values. After the number of lines changes, Reload must be called or the view works with rows
    // that are gone.
    TFZWGridModel(QObject* Parent, std::function<int()> Rows)
        : QAbstractTableModel(Parent)
        , m_rows(std::move(Rows))
    {
    }

    // Filled in by buildControls before a view is attached. Assigning it later would need a model
    // reset, as the plain assignment signals nothing.
    QVector<Column> Columns;

    // A valid parent is a cell, and cells in a table have no children; only the root has rows.
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : m_rows();
    }
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : int(Columns.size());
    }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid() || Index.column() >= Columns.size())
            return {};
        const Column& c = Columns[Index.column()];
        // The sign of Decimals picks the side: texts stand on the left, numbers on the right so
        // that their decimals line up.
        if (Role == Qt::TextAlignmentRole)
            return int(c.Decimals < 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        if (Role != Qt::DisplayRole && Role != Qt::EditRole)
            return {};
        const QVariant v = c.Get(Index.row());
        if (c.Decimals < 0)
            return v.toString();
        // Only a two-decimal column widens, and straight to four places: 12.345 has three decimals
        // and is shown with four, 12.5 keeps two. Columns set to three or four decimals stay as
        // they are.
        const Decimal d = v.value<Decimal>();
        // A price may carry more places than the two shown for amounts.
        const int places = c.Decimals == 2 && d.normalized().scale() > 2 ? 4 : c.Decimals;
        // The editor starts from the plain number with a decimal comma, such as 12,50, rather than
        // from the formatted text of the cell. What the user leaves there comes back through
        // setData as text.
        if (Role == Qt::EditRole)
            return d.toString(places).replace(QLatin1Char('.'), QLatin1Char(','));
        return kel::FormatAmount(d, places);
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section < Columns.size())
            return Columns[Section].Caption;
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    }
    // Looks at the column alone. Whether the window is in view mode is tested later, by the
    // window's edit methods and by the setter of the weights.
    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(Index);
        if (Index.isValid() && Columns[Index.column()].Editable)
            f |= Qt::ItemIsEditable;
        return f;
    }
    // Sends no dataChanged of its own. One edited amount can change other cells and the other
    // grids, so writeChanges announces the change for all three models once the write has
    // succeeded.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override
    {
        if (Role != Qt::EditRole || !Index.isValid() || !Columns[Index.column()].Editable)
            return false;
        return Columns[Index.column()].Set(Index.row(), Value.toString());
    }
    // The index of the column captioned so (the currency's name put in).
    int ColumnOf(const QString& Caption) const
    {
        // The match is exact and the first one wins. Once LoadDocument has put the currency in,
        // the caption to ask for is "Wartość EUR" for a document in EUR, no longer the one with
        // the mark.
        for (int i = 0; i < Columns.size(); ++i)
            if (Columns[i].Caption == Caption)
                return i;
        return -1;
    }
    // Repaints the whole grid and keeps the selection and the current cell, which a reset would
    // lose. It fits only while the number of rows is unchanged. An empty grid is left out, as it
    // has no corner cells to name.
    void ShowChanges()
    {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    // Makes the views drop the selection and ask for everything again. Needed when the list of
    // lines was rebuilt, since old indexes may point past its end.
    void Reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    std::function<int()> m_rows;
};

// The cells as the grid model gives them: its texts and alignment.
class TFZWCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
};

namespace {

const QString FZWBoxCaption = QStringLiteral("Kel");
// Stands in the captions until LoadDocument knows the currency and replaces it there.
const QString FZWCurrencyMark = QStringLiteral("[waluta]");

// An emptied cell counts as zero, so clearing an amount is a real edit that gets written. A text
// that is no number gives nullopt, which the setters turn into false without touching the values.
std::optional<Decimal> typedFZWAmount(const QString& Typed)
{
    if (Typed.trimmed().isEmpty())
        return Decimal();
    return Decimal::parseUserText(Typed);
}

// The model has to be set before anyone takes the view's selection model, because setModel creates
// a new one; buildControls therefore connects to it only after this call.
void setupFZWGrid(QTableView* View, QAbstractItemModel* Model)
{
    View->setModel(Model);
    View->setSelectionBehavior(QAbstractItemView::SelectItems);
    View->setSelectionMode(QAbstractItemView::SingleSelection);
    View->verticalHeader()->setVisible(false);
    View->horizontalHeader()->setStretchLastSection(true);
    View->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
}

} // namespace

// ---------------------------------------------------------------- window

TDokumentFZWForm::TDokumentFZWForm(const TDocumentWindowInputs& In)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
{
    setObjectName(QStringLiteral("DokumentFZWForm"));
    NumberingTable = QStringLiteral("FZW");
    Kind = dkFZW;
    CaptionText = QStringLiteral("FZW");
    CustomerField = QString();
    SetHeaderQuery(pu::FZWHeaderSql(), QStringLiteral("FZW"));
    // The queries must exist before buildControls runs, as its getters and setters refer to them.
    // They are opened later, once the document's ID is known.
    QPozycje = CreateQuery(pu::FZWLinesSql());
    // Names the table that receives the lines posted through this query by writeChanges and
    // EditLineText.
    QPozycje->setUpdateTable(QStringLiteral("FZW_X_POZYCJA"));
    AddDocumentQuery(QPozycje);
    WorkDocumentHeaderColumns = {QStringLiteral("DATA"), QStringLiteral("UWAGI")};
    WorkDocumentLineColumns = {QStringLiteral("TOWAR"),          QStringLiteral("JM"),
                               QStringLiteral("VAT"),            QStringLiteral("CENANETTO"),
                               QStringLiteral("ILOSC"),          QStringLiteral("WARTOSCNETTOEU"),
                               QStringLiteral("WARTOSCNETTOZL"), QStringLiteral("WARTOSCBRUTTOZL")};
    buildControls();
}

TDokumentFZWForm::~TDokumentFZWForm() = default;

// This and the two methods below are defined here because turning the pointer into its base class
// needs the full definition of TFZWGridModel, which stands in this file. The models belong to the
// window as their Qt parent; a caller must not delete them.
QAbstractItemModel* TDokumentFZWForm::LinesModel() const
{
    return m_linesModel;
}

QAbstractItemModel* TDokumentFZWForm::TotalsModel() const
{
    return m_totalsModel;
}

QAbstractItemModel* TDokumentFZWForm::DiscountTotalsModel() const
{
    return m_discountModel;
}

// Runs once, from the constructor, before a document is loaded. The models come first, then the
// layout, the columns, the views on the models and last the signals. The getters and setters
// capture the window and reach its values only when called.
void TDokumentFZWForm::buildControls()
{
    using namespace kel::layout;
    const auto linesCount = [this] { return int(m_values.Lines.size()); };
    m_linesModel = new TFZWGridModel(this, linesCount);
    // The summaries have one fixed row, so their getters and setters ignore the row number.
    m_totalsModel = new TFZWGridModel(this, [] { return 1; });
    m_discountModel = new TFZWGridModel(this, [] { return 1; });

    auto* header = new QWidget(MainPanel);
    header->setObjectName(QStringLiteral("pnlNaglowek"));
    Form{
        "Do dokumentu:", KEL_FIELD(lblDoDokumentu), "Data:", KEL_FIELD(edtData), br,
        "Kontrahent:", KEL_FIELD(lblKontrahent), "Waluta:", KEL_FIELD(cmbWaluta), br,
        "VAT dla pozycji:", KEL_FIELD(cmbVat), "Kurs:", KEL_FIELD(edtKurs), br,
        "Wystawił:", KEL_FIELD(lblWystawil),
    }.attachTo(header);
    edtData->setCalendarPopup(true);
    edtData->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    InstallDateGuard(edtData);
    // The currency, VAT and rate are only shown. They are settled in the parameters dialog when
    // the document is created, and no edit here writes them.
    cmbWaluta->setEnabled(false);
    cmbVat->setEnabled(false);
    edtKurs->setReadOnly(true);
    edtKurs->setEnabled(false);
    QFont bold = lblDoDokumentu->font();
    bold.setBold(true);
    lblDoDokumentu->setFont(bold);
    lblKontrahent->setFont(bold);

    GridPozycje = new QTableView(MainPanel);
    GridPozycje->setObjectName(QStringLiteral("GridPozycje"));
    auto* sumaLabel = new QLabel(QStringLiteral("   Podsumowanie bez rabatu:"), MainPanel);
    GridSuma = new QTableView(MainPanel);
    GridSuma->setObjectName(QStringLiteral("GridSuma"));
    auto* sumaRLabel = new QLabel(QStringLiteral("   Podsumowanie z rabatem:"), MainPanel);
    GridSumaR = new QTableView(MainPanel);
    GridSumaR->setObjectName(QStringLiteral("GridSumaR"));

    // The cast is unchecked: the base window must have given MainPanel a vertical layout.
    auto* panel = static_cast<QVBoxLayout*>(MainPanel->layout());
    panel->addWidget(header);
    panel->addWidget(GridPozycje, 1);
    panel->addWidget(sumaLabel);
    panel->addWidget(GridSuma);
    panel->addWidget(sumaRLabel);
    panel->addWidget(GridSumaR);
    CaptionStrip->SetText(QStringLiteral("FAKTURA VAT wewnętrzna"));

    // The lines: "Ilość" is the invoice's and stays as it is.
    auto lineText = [this](const QString& column) {
        // The column's name is captured by value, because this inner function stays in the model
        // long after the outer one has returned.
        return [this, column](int row) -> QVariant {
            const TFZWLine& l = m_values.Lines[row];
            return column == QLatin1String("TOWAR") ? l.Group : (column == QLatin1String("JM") ? l.Unit : l.Vat);
        };
    };
    auto lineValue = [this](TFZWLineValue v) {
        // Reads m_values, not the query, so the grid shows the results of the rules as soon as
        // they have run. The row is not checked here; it must be below the number of lines.
        return [this, v](int row) -> QVariant { return QVariant::fromValue(m_values.Lines[row].value(v)); };
    };
    // A text that is no amount stops at the first test, and EditLine is not called. Otherwise the
    // result is that of the write, so a refusal by the server also reaches the view as false.
    auto setLineValue = [this](TFZWLineValue v) {
        return [this, v](int row, const QString& typed) {
            const auto amount = typedFZWAmount(typed);
            return amount && EditLine(row, v, *amount);
        };
    };
    // The order matters in one place: fitGrids stretches column 0, which must stay "Grupa". The
    // texts of the group and the unit are stored directly, while VAT and the amounts pass through
    // the rules in m_values.
    m_linesModel->Columns = {
        {QStringLiteral("Grupa"), -1, true, lineText(QStringLiteral("TOWAR")),
         [this](int row, const QString& t) { return EditLineText(row, QStringLiteral("TOWAR"), t); }},
        {QStringLiteral("jm."), -1, true, lineText(QStringLiteral("JM")),
         [this](int row, const QString& t) { return EditLineText(row, QStringLiteral("JM"), t); }},
        {QStringLiteral("VAT"), -1, true, lineText(QStringLiteral("VAT")),
         [this](int row, const QString& t) { return EditLineVat(row, t); }},
        {QStringLiteral("Cena netto"), 2, true, lineValue(TFZWLineValue::CenaNetto),
         setLineValue(TFZWLineValue::CenaNetto)},
        {QStringLiteral("Ilość"), 3, false, lineValue(TFZWLineValue::Ilosc), {}},
        {QStringLiteral("Wartość [waluta]"), 2, true, lineValue(TFZWLineValue::WartoscNettoEU),
         setLineValue(TFZWLineValue::WartoscNettoEU)},
        {QStringLiteral("Wartość"), 2, true, lineValue(TFZWLineValue::WartoscNettoZL),
         setLineValue(TFZWLineValue::WartoscNettoZL)},
        {QStringLiteral("Wartość brutto"), 2, true, lineValue(TFZWLineValue::WartoscBruttoZL),
         setLineValue(TFZWLineValue::WartoscBruttoZL)},
    };

    auto total = [this](TFZWTotal t) {
        return [this, t](int) -> QVariant { return QVariant::fromValue(m_values.Total(t)); };
    };
    auto setTotal = [this](TFZWTotal t) {
        return [this, t](int, const QString& typed) {
            const auto amount = typedFZWAmount(typed);
            return amount && EditTotal(t, *amount);
        };
    };
    // The weights follow no rule: written as typed.
    auto weight = [this](const QString& column) {
        // Read straight from the header row, since m_values does not carry the weights. The grid
        // may ask before the header is open, and then gets zero.
        return [this, column](int) -> QVariant {
            return QVariant::fromValue(QDokument->isOpen() ? QDokument->field(column).asDecimal() : Decimal());
        };
    };
    auto setWeight = [this](const QString& column) {
        return [this, column](int, const QString& typed) {
            const auto amount = typedFZWAmount(typed);
            if (!amount || ViewMode)
                return false;
            // Brought to the three decimals the column shows before it is stored, so 12.5 is
            // written as 12.500. PostHeader then stores it, without writeChanges.
            QDokument->setValue(column, amount->rescaled(3).toString());
            return PostHeader();
        };
    };
    m_totalsModel->Columns = {
        {QStringLiteral("Waga"), 3, true, weight(QStringLiteral("WAGA")), setWeight(QStringLiteral("WAGA"))},
        {QStringLiteral("Obrót netto [waluta]"), 2, true, total(TFZWTotal::ObrotNetto), setTotal(TFZWTotal::ObrotNetto)},
        {QStringLiteral("Wartość netto"), 2, true, total(TFZWTotal::WartoscNetto), setTotal(TFZWTotal::WartoscNetto)},
        {QStringLiteral("Kwota VAT"), 2, true, total(TFZWTotal::KwotaVat), setTotal(TFZWTotal::KwotaVat)},
        {QStringLiteral("Wartość brutto"), 2, true, total(TFZWTotal::WartoscBrutto), setTotal(TFZWTotal::WartoscBrutto)},
    };
    m_discountModel->Columns = {
        {QStringLiteral("Rabat"), 4, true, total(TFZWTotal::Rabat), setTotal(TFZWTotal::Rabat)},
        {QStringLiteral("Waga"), 3, true, weight(QStringLiteral("WAGAR")), setWeight(QStringLiteral("WAGAR"))},
        {QStringLiteral("Obrót netto [waluta]"), 2, true, total(TFZWTotal::ObrotNettoR),
         setTotal(TFZWTotal::ObrotNettoR)},
        {QStringLiteral("Wartość netto"), 2, true, total(TFZWTotal::WartoscNettoR), setTotal(TFZWTotal::WartoscNettoR)},
        {QStringLiteral("Kwota VAT"), 2, true, total(TFZWTotal::KwotaVatR), setTotal(TFZWTotal::KwotaVatR)},
        {QStringLiteral("Wartość brutto"), 2, true, total(TFZWTotal::WartoscBruttoR),
         setTotal(TFZWTotal::WartoscBruttoR)},
    };
    setupFZWGrid(GridPozycje, m_linesModel);
    setupFZWGrid(GridSuma, m_totalsModel);
    setupFZWGrid(GridSumaR, m_discountModel);
    fitGrids();
    // Keeps CurrentLine in step with the grid. When no row is current the last line stays
    // remembered, and loadValues later brings it back into range.
    connect(GridPozycje->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_values.CurrentLine = current.row();
            });

    connect(edtData, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // Without the m_loading test, filling the editor from the row would count as an edit and
        // post the header while it is being shown.
        if (m_loading || ViewMode || !QDokument->isOpen())
            return;
        // The editor holds a date only, so the time already stored is carried over: 14:30 stays
        // 14:30 on the new day. Without a valid stored value the time is midnight.
        const QDateTime was = QDokument->field(QStringLiteral("DATA")).asDateTime();
        QDokument->setValue(QStringLiteral("DATA"), QDateTime(d, was.isValid() ? was.time() : QTime(0, 0)));
        PostHeader();
    });

    // The menu "Dokument".
    auto* menu = new QMenu(this);
    menu->addAction(actZmienNumer);
    btnDokument = new QToolButton(PasekDokumentu);
    btnDokument->setObjectName(QStringLiteral("btnDokument"));
    btnDokument->setText(QStringLiteral("Dokument"));
    btnDokument->setPopupMode(QToolButton::InstantPopup);
    btnDokument->setMenu(menu);
    PasekDokumentu->addWidget(btnDokument);
    connect(actZmienNumer, &QAction::triggered, this, [this] { ChangeNumber(); });

    // The printout is not mailed.
    actSendEMail->setVisible(false);
    // Printing posts what is pending first; the base then commits.
    disconnect(actDrukuj, &QAction::triggered, this, nullptr);
    // The disconnect just before removes this window's earlier handlers of the action; otherwise
    // one click could run them beside this one.
    connect(actDrukuj, &QAction::triggered, this, [this] {
        PostActiveEditor();
        // In view mode nothing is posted and the printing goes on. When editing, a refused header
        // stops it, so the printout does not show a state that was not stored.
        if (!ViewMode && !PostHeader())
            return;
        actDrukujExecute();
    });
    resize(900, 600);
}

// ---------------------------------------------------------------- loading

void TDokumentFZWForm::LoadDocument(int Id)
{
    Kind = dkFZW;
    kel::db::Connection& c = *Connection();
    pu::TFZWSourceInvoice invoice;
    // Checked before the base class loads and before anything is inserted, so a missing purchase
    // invoice ends in the exception with no header written. Its ID comes as the first parameter; a
    // missing parameter gives 0.
    if (IsNew && Id <= 0) {
        FzId = Params.value(0).toInt();
        invoice = pu::ReadFZWSourceInvoice(c, FzId);
        if (!invoice.Found)
            throw kel::KelException(
                QStringLiteral("Nie znaleziono faktury zakupu, do której ma być wystawiona faktura wewnętrzna.\n"
                               "Faktura zakupu musi być zapisana."));
    }
    TBaseDokumentForm::LoadDocument(Id);
    if (IsNew && Id <= 0) {
        // The rates first: a cancelled dialog leaves nothing written and
        // the window is not shown.
        Decimal rate = invoice.Rate;
        // The dialog opens with the purchase invoice's rate and currency and with 0 for VAT, and
        // may change them in place.
        int vat = 0;
        int currency = invoice.CurrencyId;
        // On cancel the header query is not opened, so nothing after this may run. PrepareShow
        // sees m_cancelled and refuses to show the window.
        if (!FZWParametersDialog()(this, rate, vat, currency, invoice.Date)) {
            m_cancelled = true;
            DocumentId = 0;
            return;
        }
        // The row goes in under the text for a not yet numbered document, which updateCaption
        // recognises later. The returned ID is needed at once, for the header and then for the
        // lines.
        DocumentId = InsertHeaderRow(QStringLiteral("FZW"), {
                                                                {QStringLiteral("IDX"), 0},
                                                                {QStringLiteral("NR"), NewDocumentText()},
                                                                {QStringLiteral("DATA"), invoice.Date},
                                                                {QStringLiteral("X_UZYTKOWNIK"), CurrentUserId},
                                                                {QStringLiteral("X_FZ"), FzId},
                                                                {QStringLiteral("X_WALUTA"), invoice.CurrencyId},
                                                                {QStringLiteral("KURS"), rate.toString()},
                                                                {QStringLiteral("X_VAT"), vat},
                                                            });
    }
    OpenHeader();
    ModifyAllowed = HasRight(CurrentUserId, Right::ModifyPurchaseDocuments, false);
    // For a stored document this is the first time the purchase invoice's ID is known, so its data
    // can be read only now. A new one has read it above and does not read it twice.
    FzId = QDokument->field(QStringLiteral("X_FZ")).asInteger();
    if (!invoice.Found)
        invoice = pu::ReadFZWSourceInvoice(c, FzId);
    lblDoDokumentu->setText(invoice.Number);
    lblKontrahent->setText(invoice.SupplierName);
    // Left on the label for FormShow, which looks up the address for the tooltip.
    lblKontrahent->setProperty("SupplierId", invoice.SupplierId);
    cmbWaluta->clear();
    // The ID goes in as the item's data, which fillEditors searches by. Sorting by ID after the
    // name keeps equal names in a fixed order.
    for (const auto& [id, name] : kel::db::queryIdNames(c, QStringLiteral("SELECT ID, NAZWA FROM WALUTA ORDER BY NAZWA, ID")))
        cmbWaluta->addItem(name, id);
    cmbVat->clear();
    for (const auto& [id, name] : kel::db::queryIdNames(c, QStringLiteral("SELECT ID, NAZWA FROM VAT ORDER BY NAZWA, ID")))
        cmbVat->addItem(name, id);
    const QString nr = QDokument->field(QStringLiteral("NR")).asString();
    if (Id > 0 && !nr.isEmpty())
        NumberText = nr;
    // The header's currency gives the name that takes the place of the mark in the captions: with
    // EUR, "Obrót netto [waluta]" becomes "Obrót netto EUR".
    m_currencyName = pu::FZWCurrencyName(c, QDokument->field(QStringLiteral("X_WALUTA")).asInteger());
    for (TFZWGridModel* m : {m_linesModel, m_totalsModel, m_discountModel})
        for (auto& column : m->Columns)
            column.Caption.replace(FZWCurrencyMark, m_currencyName);
    fillEditors();
    updateCaption();
}

// Goes one way, from the header row to the editors. m_loading is up for the whole time, so the
// date's change handler does not write the same value back.
void TDokumentFZWForm::fillEditors()
{
    m_loading = true;
    const Query& d = *QDokument;
    edtData->setDate(d.field(QStringLiteral("DATA")).asDate());
    cmbWaluta->setCurrentIndex(cmbWaluta->findData(d.field(QStringLiteral("X_WALUTA")).asInteger()));
    // A null VAT leaves the box empty instead of being looked up as an ID. An ID that is not in
    // the list also gives -1 and an empty box.
    cmbVat->setCurrentIndex(d.field(QStringLiteral("X_VAT")).isNull()
                                ? -1
                                : cmbVat->findData(d.field(QStringLiteral("X_VAT")).asInteger()));
    edtKurs->setText(kel::FormatAmount(d.field(QStringLiteral("KURS")).asDecimal(), 4));
    lblWystawil->setText(d.field(QStringLiteral("IMIENAZWISKO")).asString());
    m_loading = false;
}

// Replaces everything in m_values with what the two queries hold now. It does not refresh them;
// callers that need newer data do that first. Values not yet written would be lost, which is why
// the edit methods write at once.
void TDokumentFZWForm::loadValues()
{
    const Query& d = *QDokument;
    m_values.Kurs = d.field(QStringLiteral("KURS")).asDecimal();
    m_values.DocumentVat = pu::FZWVatRate(*Connection(), d.field(QStringLiteral("X_VAT")).asInteger());
    // Counts through the totals by number, so the enumeration must run from 0 without gaps up to
    // FZWTotalCount.
    for (int t = 0; t < pu::FZWTotalCount; ++t)
        m_values.LoadTotal(TFZWTotal(t), d.field(pu::FZWTotalColumn(TFZWTotal(t))).asDecimal());
    m_values.Lines.clear();
    Query& p = *QPozycje;
    // Leaves the query past its last row. Later writes therefore find their line by ID and do not
    // count on the cursor.
    for (bool more = p.first(); more; more = p.next()) {
        TFZWLine l;
        l.Id = p.field(QStringLiteral("ID")).asInteger();
        l.Group = p.field(QStringLiteral("TOWAR")).asString();
        l.Unit = p.field(QStringLiteral("JM")).asString();
        l.Vat = p.field(QStringLiteral("VAT")).asString();
        for (TFZWLineValue v : {TFZWLineValue::CenaNetto, TFZWLineValue::Ilosc, TFZWLineValue::WartoscNettoEU,
                                TFZWLineValue::WartoscNettoZL, TFZWLineValue::WartoscBruttoZL})
            l.value(v) = p.field(pu::FZWLineColumn(v)).asDecimal();
        m_values.Lines.append(l);
    }
    // With five lines and the last one current, CurrentLine is 4; if two lines are left it becomes
    // 1. With no lines the upper bound is held at 0, as clamp needs a bound not below the lower
    // one.
    m_values.CurrentLine = std::clamp(m_values.CurrentLine, 0, std::max(0, int(m_values.Lines.size()) - 1));
    // The answers are thrown away on purpose: taking the marks clears them, so the next
    // writeChanges stores only what an edit has changed since this load.
    m_values.TakeHeaderChanged();
    m_values.TakeChangedLines();
    for (TFZWGridModel* m : {m_linesModel, m_totalsModel, m_discountModel})
        m->Reload();
}

void TDokumentFZWForm::PrepareShow(bool& CanShow)
{
    // Must come before the base call and the queries: after a cancelled dialog DocumentId is 0 and
    // there is no header to work on.
    if (m_cancelled) {
        CanShow = false;
        return;
    }
    TBaseDokumentForm::PrepareShow(CanShow);
    kel::db::Connection& c = *Connection();
    DbError error{QString()};
    // The lines and totals of a new document are made as one step. If a statement fails, the
    // savepoint takes back the whole block and the error is shown below.
    const bool made = kel::db::RunUnderSavepoint(c, [&] {
        if (IsNew) {
            pu::InsertFZWGroupedLines(c, DocumentId);
            QPozycje->setParam(QStringLiteral("ID"), DocumentId);
            QPozycje->open();
            // The rate, the VAT and the lines have to be in m_values before the summary is filled
            // in, since loadValues overwrites the totals.
            loadValues();
            // The summary's values go in one after another, each running its
            // rule; what stays is the summary.
            const pu::TFZWSummary summary = pu::ReadFZWSummary(c, DocumentId);
            m_values.FillFromSummary(summary);
            Query::SilentChanges silent(*QDokument);
            // A new document starts with the same weight in both summaries; the user can change
            // them apart afterwards. Without a summary both weights stay as inserted.
            if (summary.Present) {
                QDokument->setValue(QStringLiteral("WAGA"), summary.Waga.toString());
                QDokument->setValue(QStringLiteral("WAGAR"), summary.Waga.toString());
            }
            // Taken back from m_values and not from the summary, so the row gets the totals as
            // they stand after the rules.
            for (int t = 0; t < pu::FZWTotalCount; ++t)
                QDokument->setValue(pu::FZWTotalColumn(TFZWTotal(t)), m_values.Total(TFZWTotal(t)).toString());
            QDokument->post();
            // The totals have just been stored. With the mark left on, the first edit of a line
            // would write them all again for nothing.
            m_values.TakeHeaderChanged();
            m_values.TakeChangedLines();
        } else {
            QPozycje->setParam(QStringLiteral("ID"), DocumentId);
            QPozycje->open();
            loadValues();
        }
    }, &error);
    if (!made) {
        ShowError(DocumentErrorText(error), this, FZWBoxCaption);
        CanShow = false;
        return;
    }
    // The models were last reset inside loadValues, before a new document got its summary, so they
    // are reset once more.
    for (TFZWGridModel* m : {m_linesModel, m_totalsModel, m_discountModel})
        m->Reload();
    setWindowTitle(CaptionText);
    // Always: closing after Modify asks to save even with nothing changed.
    SetModified(true);
}

void TDokumentFZWForm::fitGrids()
{
    // The group's name takes the spare width; the summaries show their one
    // row whole, their columns sharing the width.
    GridPozycje->horizontalHeader()->setStretchLastSection(false);
    // The general mode goes first and the stretch of column 0 second; the other way round the
    // general call would overwrite it. The stretched last column from setupFZWGrid is switched off
    // for the same reason of width.
    GridPozycje->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    GridPozycje->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (QTableView* t : {GridSuma, GridSumaR}) {
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Header, one row, the frame above and below, and two spare pixels: with 25, 30 and a
        // frame of 1 this gives 25 + 30 + 2 + 2 = 59. The hidden vertical header still knows the
        // row height.
        t->setFixedHeight(t->horizontalHeader()->sizeHint().height() + t->verticalHeader()->defaultSectionSize() +
                          2 * t->frameWidth() + 2);
    }
}

void TDokumentFZWForm::FormShow()
{
    TBaseDokumentForm::FormShow();
    // The common look of list grids (read-only rows, its own number
    // formats) does not fit grids edited cell by cell: theirs come back.
    for (QTableView* t : {GridPozycje, GridSuma, GridSumaR}) {
        // The window can be shown more than once; the test keeps a delegate that is already ours.
        // A view does not own its delegate, so the grid is made its parent and deletes it.
        if (!dynamic_cast<TFZWCellDelegate*>(t->itemDelegate()))
            t->setItemDelegate(new TFZWCellDelegate(t));
        t->setSelectionBehavior(QAbstractItemView::SelectItems);
        SetControlsEnabled(t, !ViewMode);
    }
    fitGrids();
    QString address;
    GetCustomerAddressText(lblKontrahent->property("SupplierId").toInt(), *Connection(), address);
    lblKontrahent->setToolTip(address);
}

// Shows the number only once there is one: "12/A" gives "FZW 12/A", while an empty or provisional
// number leaves just "FZW". To be called after each step that can change NumberText.
void TDokumentFZWForm::updateCaption()
{
    CaptionText = NumberText.contains(NewDocumentText()) || NumberText.isEmpty()
                      ? QStringLiteral("FZW")
                      : QStringLiteral("FZW ") + NumberText;
    setWindowTitle(CaptionText);
}

// Takes the header row as it stands into the editors and m_values, and resets the grids along with
// it.
void TDokumentFZWForm::UpdateHeaderView()
{
    fillEditors();
    loadValues();
}

void TDokumentFZWForm::UpdateLinesView()
{
    RunShowingErrorUnderSavepoint([&] { QPozycje->refresh(); });
    loadValues();
}

// ---------------------------------------------------------------- edits

bool TDokumentFZWForm::writeChanges()
{
    // Stores what the last edit changed in m_values, header and lines together under one
    // savepoint, so either all of it is written or none. Returns false after a refusal, with the
    // stored values back in the grids.
    kel::db::Connection& c = *Connection();
    DbError error{QString()};
    const bool written = kel::db::RunUnderSavepoint(c, [&] {
        // Asking also clears the mark. Once it was set all totals are written, because a rule may
        // have moved several of them after one edit.
        if (m_values.TakeHeaderChanged()) {
            for (int t = 0; t < pu::FZWTotalCount; ++t)
                QDokument->setValue(pu::FZWTotalColumn(TFZWTotal(t)), m_values.Total(TFZWTotal(t)).toString());
            if (QDokument->state() == Query::State::Edit)
                QDokument->post();
        }
        // The marks are positions in m_values.Lines, so the list must not be rebuilt between the
        // edit and this loop.
        for (int row : m_values.TakeChangedLines()) {
            const TFZWLine& l = m_values.Lines[row];
            // The row is sought by ID, as the cursor stands wherever the last load or edit left
            // it. Throwing here also takes back the totals and the lines already written in this
            // pass.
            if (!QPozycje->locate(QStringLiteral("ID"), l.Id))
                throw DbError(QStringLiteral("Pozycja faktury wewnętrznej została usunięta na innym stanowisku."));
            // The group and the unit are left out: EditLineText stores them itself, and no rule
            // changes them.
            QPozycje->setValue(QStringLiteral("VAT"), l.Vat);
            for (TFZWLineValue v : {TFZWLineValue::CenaNetto, TFZWLineValue::Ilosc, TFZWLineValue::WartoscNettoEU,
                                    TFZWLineValue::WartoscNettoZL, TFZWLineValue::WartoscBruttoZL})
                QPozycje->setValue(pu::FZWLineColumn(v), l.value(v).toString());
            if (QPozycje->state() == Query::State::Edit)
                QPozycje->post();
        }
    }, &error);
    if (!written) {
        // What the server refused is not kept: the stored values come back.
        QDokument->cancel();
        // The pending edits are dropped first; only then can both queries be read again without
        // the refused values.
        QPozycje->cancel();
        ShowError(DocumentErrorText(error), this, FZWBoxCaption);
        // Read again under a savepoint too: a failed read must not take the
        // window's transaction with it.
        RunShowingErrorUnderSavepoint([&] {
            QDokument->refresh();
            QPozycje->refresh();
        });
        // The rules had already changed m_values, so cancelling the queries is not enough. This
        // puts the stored amounts back and clears the marks.
        loadValues();
        return false;
    }
    SetModified(true);
    // The number of lines is the same after an edit, so a repaint is enough and the user's cell
    // stays current. All three grids are told, since a changed line may show in the totals and a
    // changed total in the lines.
    for (TFZWGridModel* m : {m_linesModel, m_totalsModel, m_discountModel})
        m->ShowChanges();
    return true;
}

bool TDokumentFZWForm::EditLine(int Row, TFZWLineValue Value, const Decimal& Amount)
{
    // With three lines only rows 0 to 2 pass. False leaves both the values and the database
    // untouched.
    if (ViewMode || Row < 0 || Row >= m_values.Lines.size())
        return false;
    // Set before the rules run, so that they find the edited line as the current one even when the
    // call did not come from the grid.
    m_values.CurrentLine = Row;
    m_values.SetLineValue(Row, Value, Amount);
    return writeChanges();
}

bool TDokumentFZWForm::EditLineVat(int Row, const QString& Text)
{
    if (ViewMode || Row < 0 || Row >= m_values.Lines.size())
        return false;
    m_values.CurrentLine = Row;
    // The text is cut to 50 characters, then handed to the rules, since a different VAT may change
    // amounts. A text set past them would leave the line's amounts as they were.
    m_values.SetLineVat(Row, Text.left(50));
    return writeChanges();
}

// Stores a text that no amount depends on, so it skips the rules and the change marks and posts
// the one field directly. Column must be TOWAR or JM: whatever is not TOWAR ends up in the unit.
bool TDokumentFZWForm::EditLineText(int Row, const QString& Column, const QString& Text)
{
    if (ViewMode || Row < 0 || Row >= m_values.Lines.size())
        return false;
    // A reference into the list, used again after the post. Nothing in between may call
    // loadValues, which empties the list and would leave it dangling.
    TFZWLine& l = m_values.Lines[Row];
    // The group may have 200 characters, the unit 50; the rest is cut off without a message.
    const QString value = Text.left(Column == QLatin1String("TOWAR") ? 200 : 50);
    DbError error{QString()};
    const bool written = kel::db::RunUnderSavepoint(*Connection(), [&] {
        if (!QPozycje->locate(QStringLiteral("ID"), l.Id))
            throw DbError(QStringLiteral("Pozycja faktury wewnętrznej została usunięta na innym stanowisku."));
        QPozycje->setValue(Column, value);
        QPozycje->post();
    }, &error);
    // Cancelling the query is enough here: m_values gets the new text only after a successful
    // write and still holds the old one.
    if (!written) {
        QPozycje->cancel();
        ShowError(DocumentErrorText(error), this, FZWBoxCaption);
        return false;
    }
    (Column == QLatin1String("TOWAR") ? l.Group : l.Unit) = value;
    SetModified(true);
    m_linesModel->ShowChanges();
    return true;
}

bool TDokumentFZWForm::EditTotal(TFZWTotal Total, const Decimal& Amount)
{
    // The row is fixed, so view mode is the only thing to check. SetTotal runs the rules and
    // writeChanges stores all they changed.
    if (ViewMode)
        return false;
    m_values.SetTotal(Total, Amount);
    return writeChanges();
}

// ---------------------------------------------------------------- numbering and saving

void TDokumentFZWForm::AssignNumber(bool Force)
{
    TBaseDokumentForm::AssignNumber(Force);
    updateCaption();
}

void TDokumentFZWForm::SaveDocument()
{
    // A cell still open in its editor has not reached setData yet; closing it first lets its value
    // into this save.
    PostActiveEditor();
    TBaseDokumentForm::SaveDocument();
    // A failed save gives the number back.
    updateCaption();
}

// Runs as a step of the base class's save. The document's own ID is passed along so that it does
// not count as the other invoice; a result of 0 or less means there is none. The exception leaves
// before the lines are posted.
void TDokumentFZWForm::StoreDocument()
{
    // A purchase invoice keeps one internal invoice: the numbering lock of
    // the series (taken before this, and the same for every internal
    // invoice of the invoice's year) makes a second workstation's save of
    // another one for it visible here.
    if (const int other = pu::OtherFZWOfInvoice(*Connection(), FzId, DocumentId); other > 0)
        throw kel::KelException(QStringLiteral("Do faktury zakupu %1 wystawiono już fakturę wewnętrzną "
                                               "(na innym stanowisku).\nTej faktury wewnętrznej nie zapisano.")
                                    .arg(lblDoDokumentu->text()));
    if (QPozycje->state() == Query::State::Edit)
        QPozycje->post();
}

// Lends out the window's own open queries; they stay the window's property, and moving their
// cursor moves it here too.
void TDokumentFZWForm::GetWorkDocumentDataSets(Query*& Header, Query*& Lines)
{
    Header = QDokument;
    Lines = QPozycje;
}

// ---------------------------------------------------------------- number

bool ChangeDocumentNumber(TBaseDokumentForm& W)
{
    // Pending header edits are posted first. If the new number is refused below, the cancel then
    // drops the number alone and not what the user had typed before.
    if (W.ViewMode || !W.PostHeader())
        return false;
    QString number;
    int index = 0;
    // Fills number and index only as its answer; when the user backs out, nothing is written.
    if (!ShowEditZmianaNumeruForm(W.QDokument->field(QStringLiteral("NR")).asString(), W.Kind, number, -1, &W, index))
        return false;
    DbError error{QString()};
    const bool written = kel::db::RunUnderSavepoint(*W.Connection(), [&] {
        Query::SilentChanges silent(*W.QDokument);
        // The index and the number go into one post, so the row cannot hold the new one beside the
        // old.
        W.QDokument->setValue(QStringLiteral("IDX"), index);
        W.QDokument->setValue(QStringLiteral("NR"), number);
        W.QDokument->post();
    }, &error);
    // The window's own Idx and NumberText have not been touched yet, so after a refusal they still
    // agree with the stored row.
    if (!written) {
        W.QDokument->cancel();
        ShowError(TBaseDokumentForm::DocumentErrorText(error), &W, FZWBoxCaption);
        return false;
    }
    // Copied only after the post has succeeded. The window's caption is left to the caller, as
    // this function works for any document window.
    W.Idx = index;
    W.NumberText = number;
    // The save checks the number once more under the numbering lock.
    W.NumberChangedByUser = true;
    W.SetModified(true);
    return true;
}

// The caption follows only a number that was really stored.
void TDokumentFZWForm::ChangeNumber()
{
    if (ChangeDocumentNumber(*this))
        updateCaption();
}

// ---------------------------------------------------------------- printing

int TDokumentFZWForm::output(OutputMode Mode)
{
    TMirtReports* reports = TMirtReports::Of(this);
    reports->SetOutputMode(Mode);
    // The printout reads on the window's transaction: under a savepoint, so
    // that a failed read leaves the internal invoice editable and savable.
    int result = orFailed;
    // Failures arrive in two ways: a database error comes back as false with error filled in,
    // while a KelException passes through and is caught here. Both are shown once and end as
    // orFailed.
    try {
        DbError error{QString()};
        if (!RunKeepingTransaction(*Connection(), [&] {
                result = kel::reports::PrintFZW(*reports, DocumentId, *Connection(), GetProfileId(), false, 1);
            }, &error)) {
            ShowError(error.message(), this, FZWBoxCaption);
            return orFailed;
        }
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this, FZWBoxCaption);
        return orFailed;
    }
    return result;
}

// The result is dropped, because output has already told the user of a failure.
void TDokumentFZWForm::PrintDocument()
{
    output(OutputMode::Preview);
}

void TDokumentFZWForm::SavePdfDocument()
{
    output(OutputMode::Pdf);
}


// ---------------------------------------------------------------- registration

void RegisterFZWAndNKWindows()
{
    // The function makes a new window at every call and returns the bare pointer; the owner
    // travels inside the inputs to the constructor.
    RegisterDocumentWindow(dwtFZW, [](const TDocumentWindowInputs& In) { return new TDokumentFZWForm(In); });
    RegisterDocumentWindow(dwtNK, [](const TDocumentWindowInputs& In) { return new TDokumentNKForm(In); });
}

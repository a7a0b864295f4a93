/*
 * Runs the goods receipt window: a header, a grid of lines, and the steps around saving and
 * printing. LoadDocument inserts a header for a new receipt, opens the header in QDokument and the
 * lines in QTowary, and takes TypPrzyjecia from the header; that subtype (rstPZ, rstPW or rstZZ)
 * then decides about the counterparty controls, the scanner, the limits of a line and the save
 * checks. A value typed in the grid goes through WriteLineValue, while picked and deleted lines
 * end in LinesChanged, which renumbers. The m_headerReading flag is raised around these rewrites
 * so that the rate field does not start a post and reload of its own.
 */
#include "documents/warehouse/DokumentPZ.h"

#include "documents/base/DocumentUtils.h"
#include "documents/base/MirtDocuments.h"
#include "documents/lines/ItemEditors.h"
#include "documents/stock/CostLots.h"
#include "documents/stock/DocumentDateChecks.h"
#include "documents/warehouse/IssueLines.h"
#include "documents/warehouse/ReceiptLines.h"
#include "documents/warehouse/WarehouseQueries.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "ui/MirtGridLayout.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/output/MirtReports.h"
#include "reports/warehouse/WarehouseReports.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/EditOpisMemo.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
using namespace kel::warehouse;

namespace {

// The subtypes' prefixes, for a database that cannot say.
const char* const kSubtypePrefixes[] = {"PZ", "PW", "ZZ"};

}  // namespace

// The order matters: buildActions connects buttons that buildControls creates, and buildColumns
// describes the grid that buildControls has put in place. Nothing is read from the database by
// these three calls' own code; LoadDocument does that.
TDokumentPZForm::TDokumentPZForm(const TDocumentWindowInputs& In) : TWarehouseDocumentForm(In, TWarehouseKind::Receipt())
{
    buildControls();
    buildActions();
    buildColumns();
}

// ---------------------------------------------------------------- building

void TDokumentPZForm::buildControls()
{
    AddCounterpartyHeader(
        QStringLiteral("PRZYJĘCIE TOWARU"), QStringLiteral("Na magazyn:"),
        kel::layout::Row{
            KEL_FIELD(btnWybierzDostawce).text(QStringLiteral("Kontrahent\n[K]")),
            KEL_FIELD(btnNowyKontrahent).text(QStringLiteral("Nowy")).with([](QToolButton* B) {
                B->setToolTip(QStringLiteral("Nowy kontrahent"));
            })},
        {KEL_FIELD(lblWaluta).text(QStringLiteral("Przyjęto wg waluty:")), KEL_FIELD(cmbWaluta)},
        {KEL_FIELD(lblKurs).text(QStringLiteral("Kurs:")),
         KEL_FIELD(edtKurs).with([](QLineEdit* E) { E->setMaximumWidth(110); })});

    CreateLinesGrid(QAbstractItemView::ExtendedSelection);
    AddValueLabel();
    // The cast is unchecked, so MainPanel has to keep a QVBoxLayout. Widgets are appended in call
    // order, which puts the remarks below the grid and the value label.
    auto* main = static_cast<QVBoxLayout*>(MainPanel->layout());
    main->addWidget(new QLabel(QStringLiteral("Uwagi:"), MainPanel));
    memUwagi = new QPlainTextEdit(MainPanel);
    memUwagi->setObjectName(QStringLiteral("memUwagi"));
    memUwagi->setMaximumHeight(80);
    main->addWidget(memUwagi);

    BuildPrintPanel();

    BindCommonHeader();
    BindCombo(cmbMagazyn, QStringLiteral("X_MAGAZYN"));
    // The handler fires for changes made by code as well as by the user, so loadCurrencies and
    // ShowHeader block the combo's signals while they fill or position it. The rate controls are
    // shown or hidden again once the header has taken the new currency.
    connect(cmbWaluta, &QComboBox::currentIndexChanged, this, [this](int) {
        if (SetHeaderValue(QStringLiteral("X_WALUTA"), cmbWaluta->currentData()))
            updateCurrency();
    });
    // Qt emits editingFinished on Enter and also when the field loses focus, even if nothing was
    // typed. That is why the handler leaves early while the window is filling or viewing, and
    // compares with the stored rate before it writes.
    connect(edtKurs, &QLineEdit::editingFinished, this, [this] {
        if (m_filling || ViewMode)
            return;
        const QString text = edtKurs->text().trimmed();
        const auto rate = Decimal::parseUserText(text);
        // Empty text is allowed and clears the rate. Text that cannot be parsed leaves the header
        // as it was and stays in the field for correction.
        if (!text.isEmpty() && !rate) {
            ShowError(QStringLiteral("„%1” nie jest poprawną liczbą.").arg(text), this, kKel);
            return;
        }
        const QVariant value = rate ? QVariant(rate->toString()) : QVariant();
        // Both the number and the null state must match for the edit to be dropped. Changing an
        // empty rate to 0, or 0 to empty, therefore still counts as a change and is stored.
        if (DecimalOf(QDokument->field(QStringLiteral("KURSWALUTY")).value()) == DecimalOf(value) &&
            QDokument->field(QStringLiteral("KURSWALUTY")).isNull() == value.isNull())
            return;
        SetHeaderValue(QStringLiteral("KURSWALUTY"), value);
        // The lines show their values at the new rate.
        if (!m_headerReading && PostHeader())
            ReloadLines(QTowary);
    });
    OnLineDoubleClick([this] { actRozchodExecute(); });
}

void TDokumentPZForm::buildActions()
{
    actWybierzDostawce = MakeCounterpartyAction(QStringLiteral("actWybierzDostawce"), btnWybierzDostawce);
    MakeLineActions([this] { actDodajTowarExecute(); }, [this] { actEdytujTowarExecute(); },
                    [this] { actUsunTowarExecute(); });
    actRozchod = MakeAction(QStringLiteral("actRozchod"), QStringLiteral("Rozchód"), 1);
    actDokument = MakeAction(QStringLiteral("actDokument"), QStringLiteral("Powiązane dokumenty"), 1);
    actImportXML = MakeAction(QStringLiteral("actImportXML"), QStringLiteral("Importuj dokument"), 0);
    MakeScannerAction(500);
    MakeGridActions();
    // On a receipt the buyer is this company, the seller the supplier.
    SetPrintedTextActions(QStringLiteral("Zmień treść pola 'Nabywca' do wydruku"), [this] { ShowBuyerText(); },
                          QStringLiteral("Zmień treść pola 'Sprzedawca' do wydruku"), [this] { ShowSellerText(); });

    PasekPZ = AddToolBar(QStringLiteral("Przyjęcie"), QStringLiteral("PasekPZ"),
                         {actDodajTowar, actEdytujTowar, actUsunTowar, actRozchod});
    AddDocumentMenu(PasekPZ, {actImportXML, actFirmaWdrazajacaEdit, actKontrahentEdit, actExportGrid, actPrintGrid, actResetGrid});
    AddToolBarTail(PasekPZ, {actDokument, actCzytnikKodow});
    AddLineGridMenu(actRozchod);

    connect(btnNowyKontrahent, &QToolButton::clicked, this, [this] { NewSupplier(); });
    connect(actRozchod, &QAction::triggered, this, [this] { actRozchodExecute(); });
    connect(actDokument, &QAction::triggered, this, [this] { actDokumentExecute(); });
    // The steps run from left to right and the first failure ends them: the receipt must be new,
    // its header must post, and the import window must report success. The header is posted before
    // that window opens.
    connect(actImportXML, &QAction::triggered, this, [this] {
        // Only a receipt not saved yet takes the lines of an exchange file.
        if (!IsNew || !PostHeader() || !RunDocumentLauncher(QStringLiteral("ShowImportWZForm")))
            return;
        // The lines keep the file's numbers.
        m_headerReading = true;
        // The empty function stands where LinesChanged passes RenumberReceiptLines. Passing the
        // renumbering here would overwrite the Lp. values that came with the import.
        LinesRewritten([](kel::db::Connection&, int) {});
        // The counterparty is taken from the header after the import and not from what the window
        // showed before, so a supplier set by the import appears in the window.
        SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
        m_headerReading = false;
    });
    connect(btnWczytajZKolektora, &QToolButton::clicked, this, [this] {
        m_headerReading = true;
        ReadFromCollector();
        m_headerReading = false;
    });
    SetPrintAction([this] { actDrukujPZExecute(); });
}

// The columns marked editable are ILOSC, CENANETTO, CLO and DATA_WAZNOSCI, the same four fields
// that WriteLineValue names when it parses a cell. A further editable column needs handling there
// too. EditModeEntered looks up the quantity column with the text "Ilość", so that caption cannot
// be changed in this place alone.
void TDokumentPZForm::buildColumns()
{
    QVector<TLineColumn> c;
    auto add = [&c](const QString& Field, const QString& Caption, bool Editable, int Width, bool Numeric = false) {
        AddLineColumn(c, Field, Caption, Editable, Width, Numeric);
    };
    add(QStringLiteral("LP"), QStringLiteral("Lp."), false, 36, true);
    add(QStringLiteral("TOWAR"), QStringLiteral("Towar"), false, 230);
    add(QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), false, 90);
    add(QStringLiteral("ILOSC"), QStringLiteral("Ilość"), true, 70, true);
    add(QStringLiteral("JEDNOSTKAMIARY"), QStringLiteral("J.m."), false, 40);
    add(QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), true, 80, true);
    add(QStringLiteral("WARTOSC"), QStringLiteral("Wartość"), false, 90, true);
    add(QStringLiteral("WALUTA"), QStringLiteral("Waluta"), false, 50);
    add(QStringLiteral("CLO"), QStringLiteral("Wartość cła"), true, 80, true);
    add(QStringLiteral("DATA_WAZNOSCI"), QStringLiteral("Data ważności"), true, 90);
    add(QStringLiteral("NUMERY"), QStringLiteral("Numery seryjne"), false, 60);
    add(QStringLiteral("GRUPA"), QStringLiteral("Grupa"), false, 100);
    ShowNumbersAs(c, TLineNumber::Quantity, {"ILOSC"});
    // A receipt's price is kept to four places.
    ShowNumbersAs(c, TLineNumber::Price, {"CENANETTO"});
    ShowNumbersAs(c, TLineNumber::Money, {"WARTOSC", "CLO"});
    ApplyLineColumns(c);
}

// ---------------------------------------------------------------- loading

void TDokumentPZForm::loadCurrencies()
{
    kel::db::IdNameList rows;
    RunStep([&] { rows = CurrencyChoices(*Connection()); });
    // Clearing the list and adding its first entry both move the current index. Without the
    // blocker each move would run the currency handler and could write a wrong X_WALUTA into the
    // header.
    const QSignalBlocker block(cmbWaluta);
    cmbWaluta->clear();
    for (const auto& r : rows)
        cmbWaluta->addItem(r.second, r.first);
}

// The sequence carries dependencies: a new header is inserted before OpenHeader reads it, the
// subtype and warehouse come from the opened header, the lines need DocumentId as their parameter,
// and the currency list is filled before ShowHeader looks for the header's currency in it.
void TDokumentPZForm::LoadDocument(int Id)
{
    TWarehouseDocumentForm::LoadDocument(Id);
    actImportXML->setEnabled(Id < 1);
    loadCurrencies();
    if (IsNew && Id == 0) {
        QVariantMap values = NewCounterpartyHeaderValues(QStringLiteral("TYP_PRZYJECIA"), rstPZ);
        // CurrencyShown treats -1 as no currency to show, so a new receipt starts with the
        // currency and rate controls hidden.
        values.insert(QStringLiteral("X_WALUTA"), -1);
        // The fourth window parameter is the id of the issue the goods come back from. Zero or
        // less leaves X_WZ out of the new header.
        ReturnedWzId = Params.value(3).toInt();
        if (ReturnedWzId > 0)
            values.insert(QStringLiteral("X_WZ"), ReturnedWzId);
        DocumentId = InsertNewHeader(values);
    }
    OpenHeader();
    // From here on the subtype comes from the stored header, also for a document that was just
    // inserted. Code that branches on TypPrzyjecia must run after this line.
    TypPrzyjecia = QDokument->field(QStringLiteral("TYP_PRZYJECIA")).asInteger();
    Subtype = TypPrzyjecia;
    actCzytnikKodow->setEnabled(TypPrzyjecia == rstPZ);
    actCzytnikKodow->setVisible(TypPrzyjecia == rstPZ);
    // Read before LoadWarehouses fills the list, so that DropUnofferedWarehouse can compare the
    // warehouse the document had with those now offered.
    const int warehouse = CurrentWarehouseId();
    ModifyAllowed = ModifyAllowedIn({warehouse});
    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    // A reopened receipt gets no issue id through the parameters, so it is recovered from the
    // header. The line picker of a return depends on it.
    if (ReturnedWzId <= 0)
        ReturnedWzId = QDokument->field(QStringLiteral("X_WZ")).asInteger();
    // A new internal receipt has no supplier, whatever was passed.
    DropCounterpartyOf(TypPrzyjecia == rstPW);
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    QTowary->setParam(QStringLiteral("PZ_ID"), DocumentId);
    // Change handlers such as the one of the rate field return at once while m_filling is set, so
    // opening the lines is not taken for an edit by the user.
    m_filling = true;
    QTowary->open();
    m_filling = false;
    LoadWarehouses(0);
    DropUnofferedWarehouse(warehouse);
    if (!IsNew)
        NumberText = QDokument->field(QStringLiteral("NR")).asString();
    LoadPrintAndScannerOptions(TypPrzyjecia == rstPZ);
    applyLayout();
    ShowLoadedDocument();
}

// Works from TypPrzyjecia, ViewMode and IsNew, and therefore has to run again whenever one of them
// changes; EditModeEntered does so. An internal receipt (rstPW) shows no counterparty at all, and
// the button for a new counterparty appears just on a receipt not saved yet.
void TDokumentPZForm::applyLayout()
{
    const bool supplier = TypPrzyjecia != rstPW;
    lblKontrahent->setVisible(supplier);
    edtKontrahent->setVisible(supplier);
    btnWybierzDostawce->setVisible(supplier && !ViewMode);
    btnNowyKontrahent->setVisible(supplier && !ViewMode && IsNew);
    updateCurrency();
    updateSerialColumn();
}

void TDokumentPZForm::updateCurrency()
{
    const bool shown = CurrencyShown();
    lblWaluta->setVisible(shown);
    cmbWaluta->setVisible(shown);
    lblKurs->setVisible(shown);
    edtKurs->setVisible(shown);
}

// A closed header, a null currency and -1 all mean that the currency controls stay hidden.
bool TDokumentPZForm::CurrencyShown() const
{
    return QDokument->isOpen() && !QDokument->field(QStringLiteral("X_WALUTA")).isNull() &&
           QDokument->field(QStringLiteral("X_WALUTA")).asInteger() != -1;
}

void TDokumentPZForm::UpdateCaption()
{
    // The subtype is used directly as an index into the three prefixes, so their order must follow
    // the subtype's numbers. A value outside 0 to 2 falls back to the first: 1 gives "PW", while 7
    // gives "PZ".
    ShowCaption(DocumentPrefix(QString::fromLatin1(kSubtypePrefixes[TypPrzyjecia >= 0 && TypPrzyjecia <= 2 ? TypPrzyjecia : 0])),
                QString(), true);
}

void TDokumentPZForm::ShowHeader()
{
    {
        // Positioning the combo would otherwise run its handler and write the value just read back
        // into the header. A currency missing from the list gives index -1, which leaves the combo
        // without a selection.
        const QSignalBlocker block(cmbWaluta);
        cmbWaluta->setCurrentIndex(cmbWaluta->findData(HeaderField("X_WALUTA").asInteger()));
    }
    // A null rate is shown as an empty field, not as 0, in line with the edit handler, which
    // stores empty text as null. Setting the text from code does not emit editingFinished.
    edtKurs->setText(HeaderField("KURSWALUTY").isNull() ? QString() : CommaText(HeaderField("KURSWALUTY").asDecimal(), 4));
    lblWartosc->setText(QStringLiteral("Wartość magazynowa: ") + CommaText(HeaderField("WARTOSCPZ").asDecimal(), 2));
    updateCurrency();
}

void TDokumentPZForm::UpdateLinesView()
{
    // The grid stays on the line it was on (the query keeps its row by key).
    const QModelIndex current = GridPozycje->currentIndex();
    ReloadLinesModel();
    if (LinesModel->rowCount() > 0) {
        // The query's own position wins; the former grid row is used if the query is closed or has
        // no row. The result is capped at the last line: with the cursor on row 4 and three lines
        // left, row 2 is selected. Without a former cell the second column is chosen.
        const int row = QTowary->isOpen() && QTowary->recNo() >= 0 ? QTowary->recNo() : qMax(0, current.row());
        GridPozycje->setCurrentIndex(
            LinesModel->index(qMin(row, LinesModel->rowCount() - 1), current.isValid() ? current.column() : 1));
    }
    updateSerialColumn();
}

void TDokumentPZForm::updateSerialColumn()
{
    ShowSerialColumn([this](int Row) { return LinesModel->Value(Row, QStringLiteral("B_NUMSER")).toBool(); });
}

QString TDokumentPZForm::RelatedDocumentsSql() const
{
    return ReceiptRelatedDocumentsSql();
}

// ---------------------------------------------------------------- the base's slots

void TDokumentPZForm::SetModified(bool Value)
{
    // The base handles the flag first; the rest concerns B_AUTO. The visibility test keeps changes
    // made before the window is on screen from clearing the mark. Once B_AUTO is false the
    // condition fails, so later changes do not touch the field again.
    TWarehouseDocumentForm::SetModified(Value);
    // A generated receipt that the user changes no longer counts as made by
    // the program; the header's next post writes it.
    if (Value && isVisible() && !IsNew && !ViewMode && QDokument->isOpen() && QDokument->isLive() &&
        QDokument->field(QStringLiteral("B_AUTO")).asBoolean()) {
        Query::SilentChanges silent(*QDokument);
        try {
            QDokument->setValue(QStringLiteral("B_AUTO"), false);
        } catch (const DbError&) {
            // A header that cannot be edited keeps its mark.
        }
    }
}

void TDokumentPZForm::ApplyCustomerDefaults()
{
    // A supplier brings no defaults into a receipt: its row is only read again.
}

void TDokumentPZForm::EditModeEntered()
{
    // The counterparty buttons were hidden for viewing, so the layout is worked out again before
    // the cursor is placed in the quantity column.
    applyLayout();
    UpdateWarehouseEditable();
    FocusFirstLine(LinesModel->ColumnOf(QStringLiteral("Ilość")));
}

void TDokumentPZForm::FormShow()
{
    TWarehouseDocumentForm::FormShow();
    // This is the same condition as in applyLayout; the two have to be changed together.
    btnNowyKontrahent->setVisible(IsNew && TypPrzyjecia != rstPW && !ViewMode);
    if (QDokument->isOpen())
        edtKontrahent->setToolTip(QDokument->field(QStringLiteral("SPRZEDAWCA_OPIS")).asString());
}

// ---------------------------------------------------------------- lines

bool TDokumentPZForm::ReloadHeader()
{
    // The rate's own reaction stays off while the header is read again.
    m_headerReading = true;
    const bool ok = TWarehouseDocumentForm::ReloadHeader();
    m_headerReading = false;
    return ok;
}

// Called after lines were picked or deleted. Passing RenumberReceiptLines to LinesRewritten closes
// the gap a deleted line leaves in the numbering.
bool TDokumentPZForm::LinesChanged()
{
    m_headerReading = true;
    const bool ok = LinesRewritten(RenumberReceiptLines);
    m_headerReading = false;
    return ok;
}

void TDokumentPZForm::CheckPostedLine(Query& Line)
{
    // Posted by code (the picker, the editor): the limits of the quantity
    // apply there too.
    if (!Line.hasField(QStringLiteral("ILOSC")) || Line.state() == Query::State::Insert)
        return;
    // ValueRefusal takes the line's id from the current row of QTowary, not from Line, so the row
    // being posted has to be the current one. An empty text means that the quantity is accepted;
    // anything else is thrown as a DbError, because this method has no result through which to
    // refuse.
    const QString refusal = ValueRefusal(QStringLiteral("ILOSC"), Line.field(QStringLiteral("ILOSC")).asDecimal());
    if (!refusal.isEmpty())
        throw DbError(refusal, QString(), QString());
}

// Value is what is being entered, Quantity is what the line will hold afterwards. On a line of 10
// pieces, a new price of 2.50 is checked with Value 2.50 and Quantity 10, while a new quantity of
// 12 is checked with both set to 12. An empty result means no objection.
QString TDokumentPZForm::ValueRefusal(const QString& Field, const Decimal& Value)
{
    TReceiptValueInput in;
    in.Subtype = TypPrzyjecia;
    in.LineId = QTowary->field(QStringLiteral("ID")).asInteger();
    in.Value = Value;
    in.Quantity = Field.compare(QStringLiteral("ILOSC"), Qt::CaseInsensitive) == 0
                      ? Value
                      : DecimalOf(QTowary->field(QStringLiteral("ILOSC")).value());
    return LookedUpRefusal([&](kel::db::Connection& C) { return ReceiptValueRefusal(C, in); });
}

// Each early return of false leaves the line unwritten. The row is made current first, since
// ValueRefusal and the write both work on the current row of QTowary, and the header is posted
// before the line is changed.
bool TDokumentPZForm::WriteLineValue(int Row, const QString& Field, const QVariant& Value)
{
    if (ViewMode || !PosLine(Row))
        return false;
    if (!PostHeader())
        return false;
    const QString field = Field.toUpper();
    const std::optional<QVariant> typed = TypedCell(field, Value, {"ILOSC", "CENANETTO", "CLO"});
    if (!typed)
        return false;
    QVariant value = *typed;
    // The date cell is parsed here from the typed text. Empty text clears the date, and the single
    // accepted form is year, month and day with hyphens; a day that does not exist, such as the
    // 30th of February, is refused with a message.
    if (field == QLatin1String("DATA_WAZNOSCI")) {
        const QString text = Value.toString().trimmed();
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!text.isEmpty() && !date.isValid()) {
            ShowError(QStringLiteral("„%1” nie jest poprawną datą.").arg(text), this, kKel);
            return false;
        }
        value = text.isEmpty() ? QVariant() : QVariant(date);
    }
    // The limits are asked before the line is touched, and for quantity and price alone; duty and
    // expiry date go straight to the write. The check is left out while LoadingWorkDocument is
    // set.
    if (!LoadingWorkDocument && (field == QLatin1String("ILOSC") || field == QLatin1String("CENANETTO")) &&
        Refused(ValueRefusal(field, DecimalOf(value))))
        return false;
    // A return line's cost row follows its quantity at the save.
    m_headerReading = true;
    const bool ok = WriteCurrentLine([&] { QTowary->setValue(Field, value); });
    m_headerReading = false;
    return ok;
}

// A scan is refused until there is a warehouse for the new line. The quantity combines the scanned
// amount, the pack of the goods and the quantity set in the scanner panel. Goods without a unit id
// get a null unit, not a reference to 0.
TWarehouseDocumentForm::TScanResult TDokumentPZForm::AddScannedGoods(const kel::lines::TScannedGoods& Goods,
                                                                     const Decimal& Quantity)
{
    if (WarehouseForNewLine(cmbMagazyn) <= 0)
        return TScanResult::Refused;
    const Decimal added = kel::lines::ScannedQuantity(Quantity, Goods.Pack, pnlCzytnikKodow->Quantity());
    m_headerReading = true;
    const TScanResult result = PutScannedGoods(
        Goods.GoodsId, added,
        [&] {
            QTowary->setValue(QStringLiteral("X_JEDNOSTKAMIARY"), Goods.UnitId > 0 ? QVariant(Goods.UnitId) : QVariant());
            QTowary->setValue(QStringLiteral("CENANETTO"), Goods.PurchasePrice.toString());
        },
        nullptr, RenumberReceiptLines);
    m_headerReading = false;
    return result;
}

void TDokumentPZForm::actDodajTowarExecute()
{
    if (ViewMode)
        return;
    // The issue id is handed over for a return alone; other subtypes pass 0 even if their header
    // is linked to an issue. The lines are renumbered and read again just when the picker reports
    // that it changed something.
    if (PickLines(ShowSelectTowarDoPrzyjeciaForm, {{QStringLiteral("DocumentId"), DocumentId},
                                                   {QStringLiteral("Subtype"), TypPrzyjecia},
                                                   {QStringLiteral("ReturnWzId"), TypPrzyjecia == rstZZ ? ReturnedWzId : 0}}))
        LinesChanged();
}

void TDokumentPZForm::actEdytujTowarExecute()
{
    const auto line = StartLineEdit();
    if (!line)
        return;
    Decimal stock;
    std::optional<TReturnableQuantity> returnable;
    if (!RunStep([&] {
            // The stock shown in the editor is read through the data module's connection, whereas
            // the returnable quantity comes from the window's own connection, which the editor
            // uses as well. For subtypes other than a return the optional stays empty and the
            // editor's limit is left unset.
            stock = GoodsTotalStock(*DM->MirtConnection, line->Goods);
            if (TypPrzyjecia == rstZZ)
                returnable = ReturnableQuantity(*Connection(), line->Id);
        }))
        return;
    TEditTowarDoPZPozycjaForm editor(this, Connection());
    editor.setWindowTitle(QStringLiteral("Pozycja przyjęcia towaru"));
    editor.GoodsId = line->Goods;
    editor.LotText = FormatDecimalGrouped(stock, 3);
    if (returnable)
        editor.AvailableQuantity = returnable->Returnable;
    if (RunLineEditor(editor))
        FinishLineEdit();
}

void TDokumentPZForm::actUsunTowarExecute()
{
    if (!PosCurrentLine())
        return;
    const int lineId = QTowary->field(QStringLiteral("ID")).asInteger();
    bool issued = false;
    // A failed lookup has to end the deletion here: issued would still be false and would read as
    // if no serial number had been issued.
    if (!RunStep([&] { issued = ReceiptLineSerialsIssued(*Connection(), lineId); }))
        return;
    if (issued) {
        ShowInfo(QStringLiteral("Nie można usunąć wybranej pozycji ponieważ zostały z niej wydane numery seryjne."), this,
                 kKel);
        return;
    }
    if (CanDeletePZLine(this, lineId)) {
        // The reload is passed as a callback, so renumbering is tied to the deletion and not run
        // when one of the checks above has stopped it.
        DeleteLine(lineId, DeleteReceiptLine, [this] { LinesChanged(); });
    }
}

void TDokumentPZForm::actRozchodExecute()
{
    ShowLineCostHistory(GridPozycje->currentIndex().row(), QStringLiteral("NUMER"));
}

void TDokumentPZForm::actDokumentExecute()
{
    const Decimal value = QDokument->field(QStringLiteral("WARTOSCPZ")).asDecimal();
    // The list can be opened from a receipt that is only being viewed, and is told so through
    // ViewMode. The receipt is marked as modified just when it is being edited.
    if (ShowListPZXDocsForm(DocumentId, value, Connection(), this, ViewMode)) {
        RefreshRelatedDocuments();
        if (!ViewMode)
            SetModified(true);
    }
}

void TDokumentPZForm::NewSupplier()
{
    if (ViewMode || !IsNew)
        return;
    // The id starts at 0, which asks for a new counterparty, and the form fills it in. Both its
    // result and a positive id are required, so a cancelled form leaves the header's counterparty
    // alone.
    int id = 0;
    if (ShowEditKlientForm(id, {.Owner = this}) && id > 0)
        SetCustomer(id);
}

void TDokumentPZForm::OpenSerialNumbers(int Row)
{
    // A dash in NUMERY marks a line without serial numbers to open, so clicking such a cell does
    // nothing.
    if (Row < 0 || LinesModel->Value(Row, QStringLiteral("NUMERY")).toString() == QLatin1String("-"))
        return;
    const int lineId = LinesModel->Value(Row, QStringLiteral("ID")).toInt();
    const bool readOnly = SerialsReadOnly();
    const int goods = LinesModel->Value(Row, QStringLiteral("X_TOWAR")).toInt();
    const int pieces = int(DecimalOf(LinesModel->Value(Row, QStringLiteral("ILOSC"))).toLongLong());
    int sourceKind = 0;
    int sourceLine = 0;
    // A return needs the line its goods were issued from, because its serial numbers are tied to
    // that source. If the source cannot be found, no window opens; the other subtypes skip the
    // lookup.
    if (TypPrzyjecia == rstZZ && !LineSource(lineId, sourceKind, sourceLine))
        return;
    // The lambda works with the connection and the read-only flag it is given, not with the
    // window's own, so RunSerialNumbers decides on what terms the numbers are edited. A return
    // passes its source line, other receipts pass the current warehouse.
    RunSerialNumbers(
        [&](kel::db::Connection* C, bool ReadOnly) {
            if (TypPrzyjecia == rstZZ)
                ShowNumerySeryjneDlaDokumentu(10, lineId, DocumentId, goods, pieces, sourceKind, sourceLine, 0, ReadOnly,
                                              false, C, this);
            else
                ShowEditNumerySeryjneForm(10, lineId, DocumentId, false, CurrentWarehouseId(), false, ReadOnly, C, this);
        },
        readOnly);
}

void TDokumentPZForm::ShowBuyerText()
{
    // On a receipt the buyer is this company.
    EditOwnCompanyText(QStringLiteral("Dane nabywcy"), QStringLiteral("Nabywca:"), QStringLiteral("NABYWCA_OPIS"));
}

void TDokumentPZForm::ShowSellerText()
{
    if (EditCounterpartyText(QStringLiteral("Dane sprzedawcy"), QStringLiteral("Sprzedawca:"),
                             QStringLiteral("SPRZEDAWCA_OPIS")))
        edtKontrahent->setToolTip(QDokument->field(QStringLiteral("SPRZEDAWCA_OPIS")).asString());
}

// ---------------------------------------------------------------- save and print

bool TDokumentPZForm::SaveChecks(bool, bool)
{
    // The checks stop at the first failure, so the user sees one message at a time. An internal
    // receipt is exempt from the counterparty check, as its counterparty was dropped when it was
    // loaded.
    kel::db::Connection& c = *Connection();
    if (ReceiptLinesWithoutQuantity(c, DocumentId) > 0) {
        ShowInfo(QStringLiteral("Przyjmowana ilość towaru musi być większa od 0."), this, kKel);
        return false;
    }
    if (TypPrzyjecia != rstPW && QDokument->field(QStringLiteral("X_FIRMA")).asInteger() <= 0) {
        ShowError(QStringLiteral("Nie wybrano kontrahenta"), this, kKel);
        return false;
    }
    return CheckDocumentDates(c, 10, DocumentId, QDokument->field(QStringLiteral("DATA")).asDateTime(), this);
}

void TDokumentPZForm::WriteBeforeNumbering(bool WasNew, bool)
{
    // The link to the issue is written on the first save alone. It is made for other subtypes too
    // if an issue id was passed; the last argument tells whether this is a real return.
    if (WasNew && ReturnedWzId > 0)
        LinkReturnedIssue(*Connection(), DocumentId, ReturnedWzId, TypPrzyjecia == rstZZ);
}

bool TDokumentPZForm::AfterNumbering(bool)
{
    // After the number, in the lock order of a save: what the return lines
    // take back from their issue lines is read again under the goods'
    // locks, and their cost rows follow the lines.
    SyncReturnCostRows(*Connection(), DocumentId);
    return true;
}

void TDokumentPZForm::DocumentSaved()
{
    // The number is read from the header after the save and kept in NumberText before the caption
    // is rebuilt, so a new receipt's title shows the number it was given.
    NumberText = QDokument->field(QStringLiteral("NR")).asString();
    UpdateCaption();
}

void TDokumentPZForm::actDrukujPZExecute()
{
    // Printing is passed as a callback, which leaves it to SaveAndPrint to settle the save before
    // printReceipt reads the document.
    SaveAndPrint([this] { printReceipt(); });
}

void TDokumentPZForm::printReceipt()
{
    // One kind, derived from the subtype, selects the template and is also passed to the print
    // call, so layout and data belong to the same sort of receipt.
    const int kind = ReceiptPrintKind(TypPrzyjecia);
    PrintDocument(kel::reports::GetPZTemplate(kind), QStringLiteral("PZ"), [&](TMirtReports& Reports) {
        return kel::reports::PrintPZ(Reports, DocumentId, *Connection(), ProfileId, m_printPanel->Logo(), kind,
                                     m_printPanel->Copies());
    });
}

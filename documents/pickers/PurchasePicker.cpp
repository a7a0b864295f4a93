/*
 * Adds lines to a purchase invoice, or to a sales or purchase correction, from one list of goods
 * and services. The values in m_purchase choose the path; either one starts a new row in the
 * document's line query, opens an editor, then posts or cancels that row. An invoice editor is
 * bound to the row, while a correction editor works apart and its values are copied over after OK.
 * The kind of goods must be set before the list is read, so both FormShow and PrepareLists settle
 * it first. The last VAT rate is shared by the lines added during one showing.
 */
#include "documents/pickers/PurchasePicker.h"

#include "documents/pickers/PickerQueries.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "documents/lines/LineBinding.h"
#include "documents/lines/LineEditors.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "core/MirtTransactions.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

// Names absent from the map give 0, false or an invalid date, without an error.
TPurchasePickerValues TPurchasePickerValues::FromMap(const QVariantMap& V)
{
    TPurchasePickerValues v;
    v.EditorsEnabled = V.value(QStringLiteral("EditorsEnabled")).toBool();
    v.ZmwId = V.value(QStringLiteral("ZmwId")).toInt();
    v.KfsId = V.value(QStringLiteral("KfsId")).toInt();
    v.KfzId = V.value(QStringLiteral("KfzId")).toInt();
    v.FzId = V.value(QStringLiteral("FzId")).toInt();
    v.FirmaId = V.value(QStringLiteral("FirmaId")).toInt();
    v.CurrencyId = V.value(QStringLiteral("CurrencyId")).toInt();
    v.DocumentDate = V.value(QStringLiteral("DocumentDate")).toDateTime();
    v.Gross = V.value(QStringLiteral("Gross")).toBool();
    v.GoodsId = V.value(QStringLiteral("GoodsId")).toInt();
    return v;
}

namespace {

// One constant for the constructor and FormShow, so that both name the same setting.
const QString kZeroSetting = QStringLiteral("FZ_ZEROWE");

// The receipt picker gets a document ID only for an invoice; for a correction it stays 0, so a
// correction's ID is not mistaken for that of an invoice.
TReceiptPickerValues receiptValues(const TPurchasePickerValues& V)
{
    TReceiptPickerValues r;
    r.DocumentId = V.Invoice() ? V.FzId : 0;
    r.Date = V.DocumentDate;
    r.LocateGoodsId = V.GoodsId;
    return r;
}

// The date pattern is fixed, so the text does not follow the user's locale.
QString priceText(const QDateTime& Date, const Decimal& Price)
{
    return Date.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("   ") + FormatDecimalGrouped(Price, 2);
}

// The customs rate as the user writes numbers; the row keeps the value.
class TRateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A null rate shows as an empty cell and not as 0; a value that does not parse falls back to
    // the standard display.
    QString displayText(const QVariant& Value, const QLocale& Locale) const override
    {
        if (Value.isNull() || !Value.isValid())
            return QString();
        const std::optional<Decimal> d = Decimal::parse(Value.toString());
        return d ? FormatDecimalGrouped(*d, 2) : QStyledItemDelegate::displayText(Value, Locale);
    }
};

} // namespace

TSelectTowarDoFakturyZakupuForm::TSelectTowarDoFakturyZakupuForm(QWidget* Owner, kel::db::Connection* Connection,
                                                                 Query* Lines, Query* VatQuery,
                                                                 const TPurchasePickerValues& Values)
    : TSelectTowarDoPrzyjeciaForm(Owner, Connection, Lines, receiptValues(Values), kZeroSetting)
    , m_target(Lines)
    , m_purchase(Values)
{
    setObjectName(QStringLiteral("SelectTowarDoFakturyZakupuForm"));
    setWindowTitle(QStringLiteral("Znajdź towar lub usługę"));
    // The rates the document offers: its own query's text and values.
    if (VatQuery) {
        // Kept in members, so the editors opened later work from this text and these values and do
        // not touch VatQuery again. Without a VatQuery the text stays empty and
        // PrepareInvoiceLineEditor skips filling the VAT choices.
        m_vatSql = VatQuery->sql();
        m_vatParams = VatQuery->paramValues();
    }
    SetListSql(kel::pickers::PurchasePickerListSql());
    AddKindRadios();

    actKopiuj = new QAction(QStringLiteral("Nowy towar na podstawie tego towaru"), this);
    actKopiuj->setObjectName(QStringLiteral("actKopiuj"));
    BarManager->insertAction(actEdytuj, actKopiuj);
    connect(actKopiuj, &QAction::triggered, this, [this] { copyGoods(); });
    // Connected after the receipt picker's own handler, which frees the
    // combo whenever "Wszystkie magazyny" is let go.
    connect(actWszystkieMagazyny, &QAction::toggled, this, [this] { applyWarehouseRule(); });
}

// Has to run after anything in the receipt picker that may enable the combo, otherwise its state
// would win; hence the calls at the end of FormShow and from the later toggle handler.
void TSelectTowarDoFakturyZakupuForm::applyWarehouseRule()
{
    // A warehouse other than the current one only where the company keeps several.
    cbMagazyn->setEnabled(MirtValues.B_MMAG && !actWszystkieMagazyny->isChecked());
}

void TSelectTowarDoFakturyZakupuForm::FormShow()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A rate remembered during an earlier showing does not carry over to this one.
    m_lastVat = 0;
    // Without goods to locate the radio's present choice holds. Otherwise the goods decide, since
    // they would be missing from a list of the other kind; a kind other than 2 is listed as goods.
    // If the goods row is absent or the read fails, the radio's choice stands.
    int kind = rbUslugi->isChecked() ? 2 : 0;
    if (m_purchase.GoodsId > 0) {
        DbError error{QString()};
        if (!RunKeepingTransaction(QueryConnection(), [&] {
                if (const auto goodsKind = kel::pickers::GoodsKind(QueryConnection(), m_purchase.GoodsId))
                    kind = *goodsKind == 2 ? 2 : 0;
            }, &error))
            ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
    SetKindQuietly(kind);
    {
        // The goods to locate is listed whatever its stock; the setting
        // keeps what the user chose, not this.
        const QSignalBlocker block(actPokazZerowe);
        const bool setting = ReadSettingBool(kZeroSetting, true);
        // True only when the setting is off and goods must be located: GoodsId 15 with the setting
        // off checks the box and sets the flag, with the setting on the box is checked anyway and
        // the flag stays false. FormClose relies on it.
        m_zeroForced = m_purchase.GoodsId > 0 && !setting;
        actPokazZerowe->setChecked(setting || m_purchase.GoodsId > 0);
    }
    // The kind and the zero-stock mark are in place before the base shows; the warehouse rule
    // follows because the base may have changed the combo.
    TSelectTowarDoPrzyjeciaForm::FormShow();
    applyWarehouseRule();
    QApplication::restoreOverrideCursor();
}

void TSelectTowarDoFakturyZakupuForm::FormClose()
{
    // A mark set only to locate goods is taken back before the base closes, with signals blocked
    // so that the toggle handlers do not run. If the user has already cleared it, there is nothing
    // to undo.
    if (m_zeroForced && actPokazZerowe->isChecked()) {
        const QSignalBlocker block(actPokazZerowe);
        actPokazZerowe->setChecked(false);
    }
    TSelectTowarDoPrzyjeciaForm::FormClose();
}

void TSelectTowarDoFakturyZakupuForm::PrepareLists()
{
    // Read on the document's transaction under a savepoint: a failure is
    // shown and the list stays on goods.
    int kind = 0;
    DbError error{QString()};
    if (m_purchase.GoodsId > 0 &&
        !RunKeepingTransaction(QueryConnection(), [&] {
            kind = kel::pickers::GoodsKind(QueryConnection(), m_purchase.GoodsId).value_or(0) == 2 ? 2 : 0;
        }, &error))
        ShowError(error.message(), this);
    SetKindQuietly(kind);
    // The list is opened wide: zero stock, hidden goods, every warehouse and an empty text filter,
    // so that these conditions cannot leave out the goods of the edited line.
    SetParam(QStringLiteral("ZEROWE"), true);
    SetParam(QStringLiteral("POKAZUKRYTYCH"), true);
    SetParam(QStringLiteral("MAGAZYN"), 0);
    SetFilterParams(QString());
    RefreshKeepingGoods(m_purchase.GoodsId);
}

::QList<QPair<QString, QString>> TSelectTowarDoFakturyZakupuForm::ShownColumns() const
{
    ::QList<QPair<QString, QString>> columns = TSelectTowarDoPrzyjeciaForm::ShownColumns();
    // The position counts the receipt picker's columns: index 4 makes the rate the fifth.
    // QList::insert needs an index within the list's size, so the base must return at least four
    // columns.
    columns.insert(4, {QStringLiteral("clo_stawka"), QStringLiteral("Stawka cła")});
    return columns;
}

// The delegate is created once and owned by the form, as the view does not take ownership of a
// column delegate.
void TSelectTowarDoFakturyZakupuForm::ArrangeColumns()
{
    TSelectTowarDoPrzyjeciaForm::ArrangeColumns();
    if (!m_rateDelegate)
        m_rateDelegate = new TRateDelegate(this);
    // QList is here the picker's own member and hides Qt's container, which is why ShownColumns
    // writes ::QList. The column is looked up by field name, so a change in the statement's column
    // order does no harm.
    const int rate = QList->fieldIndex(QStringLiteral("clo_stawka"));
    if (rate >= 0)
        GridListaViewTable->setItemDelegateForColumn(rate, m_rateDelegate);
}

void TSelectTowarDoFakturyZakupuForm::copyGoods()
{
    const int goods = CurrentGoodsId();
    if (goods <= 0)
        return;
    // The list is reread only when the copy form reports success.
    if (ShowEditTowarFormCopy(goods, GridListaViewTable, this))
        RefreshKeepingGoods();
}

// Calls the warehouse picker's version directly and passes over the receipt picker's, so the
// receipt's own acceptance does not run on top of the purchase line.
void TSelectTowarDoFakturyZakupuForm::AcceptSelection()
{
    AcceptPurchaseLine();
    TWarehousePickerForm::AcceptSelection();
}

bool TSelectTowarDoFakturyZakupuForm::AcceptPurchaseLine()
{
    const int goods = CurrentGoodsId();
    if (goods <= 0 || !m_target)
        return false;
    Query& lines = *m_target;
    // Whatever is not an invoice takes the correction path. Both paths return true only when the
    // row was posted, and the list is then reread to show the current stock.
    const bool added = m_purchase.Invoice() ? acceptInvoiceLine(lines, goods) : acceptCorrectionLine(lines, goods);
    if (added)
        RefreshKeepingGoods(goods);
    return added;
}

// Database errors are not caught here, so the caller has to guard the call as acceptInvoiceLine
// does.
void TSelectTowarDoFakturyZakupuForm::PrepareInvoiceLineEditor(TEditTowarDoFZPozycjaForm* Editor, int GoodsId)
{
    if (!Editor)
        return;
    Editor->GoodsId = GoodsId;
    Editor->GrossPrices = m_purchase.Gross;
    Editor->chkZapamietajVat->setChecked(m_lastVat != 0);
    // The goods may be missing from the list; the editor then keeps the name and symbol it already
    // has.
    const int row = QList->findRow(QStringLiteral("id"), GoodsId);
    if (row >= 0)
        Editor->SetGoods(QList->value(row, QStringLiteral("nazwa")).toString(),
                         QList->value(row, QStringLiteral("symbol")).toString());
    if (!m_vatSql.isEmpty())
        kel::lines::FillVatChoices(Editor->cmbVat, QueryConnection(), m_vatSql, m_vatParams);
    Editor->StockText = FormatDecimalGrouped(kel::pickers::GoodsStockEverywhere(QueryConnection(), GoodsId), 3);
    // Cleared first, so preparing the same editor twice does not double the prices.
    Editor->SupplierPrices.clear();
    for (const auto& [date, price] : kel::pickers::SupplierPurchasePrices(QueryConnection(), GoodsId, m_purchase.FirmaId))
        Editor->SupplierPrices << priceText(date, price);
}

bool TSelectTowarDoFakturyZakupuForm::acceptInvoiceLine(Query& Lines, int GoodsId)
{
    // Fields that the document's query does not select are passed over silently, so one routine
    // serves line queries with different columns.
    const auto set = [&](const QString& Field, const QVariant& Value) {
        if (Lines.hasField(Field))
            Lines.setValue(Field, Value);
    };
    const int kind = CurrentValue(QStringLiteral("b_usluga")).toInt();
    const QString name = CurrentValue(QStringLiteral("nazwa")).toString();
    TEditTowarDoFZPozycjaForm editor(this, &Lines.connection());
    DbError error{QString()};
    // Prices, defaults and editor preparation form one guarded step: if a read fails, the new row
    // is cancelled and the editor is not shown.
    if (!RunKeepingTransaction(Lines.connection(), [&] {
            // A supplier may ask for its last price; otherwise the price is typed.
            Decimal price;
            // Without the supplier's wish the price stays at zero. Gross or net follows the
            // document, and so does the price column filled below.
            if (kel::pickers::SupplierWantsLastPurchasePrice(QueryConnection(), m_purchase.FirmaId))
                price = m_purchase.Gross ? LastPurchasePriceGross(GoodsId, m_purchase.FirmaId)
                                         : LastPurchasePriceNet(GoodsId, m_purchase.FirmaId);
            // Goods from abroad are bought at 0 % unless a rate was kept.
            const int vat = m_lastVat != 0                               ? m_lastVat
                            : IsForeignCounterparty(m_purchase.FirmaId) ? -5
                                                                         : CurrentValue(QStringLiteral("x_vat")).toInt();
            // The new row must exist before the fields are set. Goods start at quantity 0 and
            // services at 1; a service also gets its name as the line text.
            Lines.insert();
            set(QStringLiteral("CLO_STAWKA"), CurrentValue(QStringLiteral("clo_stawka")));
            set(QStringLiteral("X_FZ"), m_purchase.FzId);
            set(m_purchase.Gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO"), price.toString());
            set(QStringLiteral("X_TOWAR"), GoodsId);
            set(QStringLiteral("X_JEDNOSTKAMIARY"), CurrentValue(QStringLiteral("x_jednostkamiary")));
            set(QStringLiteral("X_VAT"), vat);
            set(QStringLiteral("ILOSC"), kind < 1 ? QStringLiteral("0") : QStringLiteral("1"));
            if (kind == 2)
                set(QStringLiteral("TRESC"), name);
            editor.Bind(Lines);
            PrepareInvoiceLineEditor(&editor, GoodsId);
            // Set again from the row read at the start, so the name is there even when the look-up
            // by ID found nothing.
            editor.SetGoods(name, CurrentValue(QStringLiteral("symbol")).toString());
        }, &error)) {
        // An error before the insert leaves the query browsing with nothing to cancel; after it
        // the half-filled row has to go.
        if (Lines.state() != Query::State::Browse)
            Lines.cancel();
        ShowError(error.message(), this);
        return false;
    }
    // The dialog opens after the guarded step has ended, so that step is not held open while the
    // user types.
    if (editor.ShowModal() != mrOk) {
        Lines.cancel();
        return false;
    }
    // Stored before posting, so the next line starts from this choice even if the post fails.
    m_lastVat = editor.RememberedVatId;
    const int order = m_purchase.ZmwId;
    return PostLineStep(
        Lines,
        [&] {
            // The line that fills a line of the invoice's purchase order.
            if (order > 0 && Lines.hasField(QStringLiteral("X_ZMW_X_POZYCJA"))) {
                // The text is read after OK, so the order's line is matched by what the user left
                // in the editor. Without an order, or when no item is found, the link is not set.
                const QString text =
                    Lines.hasField(QStringLiteral("TRESC")) ? Lines.field(QStringLiteral("TRESC")).asString() : QString();
                const int item = FindZMWItem(order, GoodsId, text);
                if (item > 0)
                    Lines.setValue(QStringLiteral("X_ZMW_X_POZYCJA"), item);
            }
        },
        {});
}

// Unlike the invoice path, the editor is not bound to the row: the row is inserted to settle its
// number, and the remaining fields are written only after OK.
bool TSelectTowarDoFakturyZakupuForm::acceptCorrectionLine(Query& Lines, int GoodsId)
{
    const bool sales = m_purchase.SalesCorrection();
    const auto set = [&](const QString& Field, const QVariant& Value) {
        if (Lines.hasField(Field))
            Lines.setValue(Field, Value);
    };
    const int kind = CurrentValue(QStringLiteral("b_usluga")).toInt();
    const QString name = CurrentValue(QStringLiteral("nazwa")).toString();
    const int goodsVat = CurrentValue(QStringLiteral("x_vat")).toInt();
    std::unique_ptr<TCorrectionLineForm> editor;
    if (sales)
        editor = std::make_unique<TEditTowarDoKFSPozycjaForm>(this, &Lines.connection());
    else
        editor = std::make_unique<TEditTowarDoKFZPozycjaForm>(this, &Lines.connection());
    DbError error{QString()};
    if (!RunKeepingTransaction(Lines.connection(), [&] {
            Lines.insert();
            set(sales ? QStringLiteral("X_KFS") : QStringLiteral("X_KFZ"), sales ? m_purchase.KfsId : m_purchase.KfzId);
            // A number already in the new row is kept. At 0 the next one of the correction is
            // taken, for example 5 when the highest is 4.
            int number = Lines.hasField(QStringLiteral("LP")) ? Lines.field(QStringLiteral("LP")).asInteger() : 0;
            if (number == 0)
                number = sales ? kel::pickers::NextSalesCorrectionLineNumber(Lines.connection(), m_purchase.KfsId)
                               : kel::pickers::NextPurchaseCorrectionLineNumber(Lines.connection(), m_purchase.KfzId);
            editor->LineNumber = number;
        }, &error)) {
        if (Lines.state() != Query::State::Browse)
            Lines.cancel();
        ShowError(error.message(), this);
        return false;
    }
    editor->EditorsEnabled = m_purchase.EditorsEnabled;
    editor->GrossPrices = m_purchase.Gross;
    editor->VatSql = m_vatSql;
    editor->VatParams = m_vatParams;
    // Both rates start at the goods' own, so the line changes no rate until the user picks
    // another.
    editor->BeforeVatId = goodsVat;
    editor->AfterVatId = goodsVat;
    editor->SetGoods(name, CurrentValue(QStringLiteral("symbol")).toString());
    if (kind == 2)
        editor->SetText(name);
    if (!sales)
        editor->SetSourceText(QStringLiteral("pozycja spoza faktury zakupu"));
    if (editor->ShowModal() != mrOk) {
        Lines.cancel();
        return false;
    }
    // The document's mode picks the column pair: CENABRUTTO with CENABRUTTO_OLD, or CENANETTO with
    // CENANETTO_OLD. The _OLD columns take the values before the correction, and the plain ones
    // the results of QuantityChange and PriceChange.
    const QString price = m_purchase.Gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO");
    set(QStringLiteral("LP"), editor->LineNumberValue());
    set(QStringLiteral("X_TOWAR"), GoodsId);
    set(QStringLiteral("X_JEDNOSTKAMIARY"), CurrentValue(QStringLiteral("x_jednostkamiary")));
    // The database derives the rates' fractions from the two ids.
    if (sales) {
        set(QStringLiteral("X_VAT"), editor->VatBeforeId());
        set(QStringLiteral("X_VAT_NEW"), editor->VatAfterId());
    } else {
        set(QStringLiteral("X_VAT"), editor->VatAfterId());
        set(QStringLiteral("X_VAT_OLD"), editor->VatBeforeId());
        // Typed here, the line is none of the corrected invoice's.
        set(QStringLiteral("B_Z_FZ"), false);
    }
    set(QStringLiteral("ILOSC_OLD"), editor->BeforeQuantityValue().toString());
    set(QStringLiteral("ILOSC"), editor->QuantityChange().toString());
    set(price + QStringLiteral("_OLD"), editor->BeforePriceValue().toString());
    set(price, editor->PriceChange().toString());
    // The line text is written only when the editor showed it; otherwise TRESC keeps what the new
    // row had.
    if (editor->TextShown())
        set(QStringLiteral("TRESC"), editor->Text());
    return PostLineStep(Lines, {}, {});
}

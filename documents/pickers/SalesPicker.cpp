/*
 * Shows priced goods and services and turns the current row into a new line of the calling
 * document's query. FormShow reads what holds for the whole session, such as the customer's price
 * flag and the foreign flag, and the warehouse controls then set the filter the list runs with. An
 * acceptance goes through the fiscal line limit, the cost batch, the question about repeated
 * goods, the filling of the row and the item editor, and ends with the post. Until the row is
 * inserted a refusal leaves the line query untouched; after that a refused row has to be
 * cancelled. The remembered VAT rate, the count of acceptances and the answer about the limit pass
 * from one line to the next.
 */
#include "documents/pickers/SalesPicker.h"

#include "documents/pickers/IssuePicker.h"
#include "documents/pickers/PickerQueries.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentUtils.h"
#include "documents/lines/ItemEditors.h"
#include "documents/lines/LineBinding.h"
#include "documents/stock/CostLots.h"
#include "masterdata/goods/GoodsQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "core/MirtTransactions.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

// Keys that are absent fall back to zero, false or an invalid date, and only the document kind has
// another default, 3 for an invoice. A caller that leaves out DocumentId therefore gets a picker
// that counts lines in the line query and not on the server.
TSalesPickerValues TSalesPickerValues::FromMap(const QVariantMap& V)
{
    TSalesPickerValues v;
    v.DocumentKind = V.value(QStringLiteral("DocumentKind"), 3).toInt();
    v.DocumentId = V.value(QStringLiteral("DocumentId")).toInt();
    v.WarehouseId = V.value(QStringLiteral("WarehouseId")).toInt();
    v.CustomerId = V.value(QStringLiteral("CustomerId")).toInt();
    v.GoodsId = V.value(QStringLiteral("GoodsId")).toInt();
    v.Date = V.value(QStringLiteral("Date")).toDateTime();
    v.GrossPricing = V.value(QStringLiteral("GrossPricing")).toBool();
    v.ProForma = V.value(QStringLiteral("ProForma")).toBool();
    v.Advance = V.value(QStringLiteral("Advance")).toBool();
    v.Receipt = V.value(QStringLiteral("Receipt")).toBool();
    v.LimitAccepted = V.value(QStringLiteral("LimitAccepted")).toBool();
    v.SalesOrderId = V.value(QStringLiteral("SalesOrderId")).toInt();
    return v;
}

namespace {

// Null, empty or unreadable text becomes zero. The reference texts take zero as "no such price",
// so a bad value hides a text and does not raise an error.
Decimal money(const QVariant& V)
{
    return Decimal::parse(V.toString()).value_or(Decimal());
}

QString amount(const Decimal& V)
{
    return FormatDecimalGrouped(V, 2);
}

} // namespace

namespace kel::pickers {

// Builds the four texts from plain row values, without touching the database. A text whose price
// is zero stays empty, apart from the suggested one, which can show a markup in place of a price.
TSalesReferenceTexts SalesReferenceTexts(const QVariantMap& Row)
{
    const auto v = [&](const char* Field) { return Row.value(QString::fromLatin1(Field)); };
    TSalesReferenceTexts t;
    const QString currency = v("waluta").toString();
    const Decimal suggested = money(v("cenasugerowana"));
    const Decimal special = money(v("cenaspecjalna"));
    // The list price goes before the markup: with a price set, b_narzut is not looked at. Without
    // a price, b_narzut true and narzut 15 give "+ 15%".
    if (!suggested.isZero())
        t.Suggested = amount(suggested) + QLatin1Char(' ') + currency;
    else if (v("b_narzut").toBool())
        t.Suggested = QStringLiteral("+ %1%").arg(v("narzut").toInt());
    // The markup of the company replaces whatever was chosen above, but only while there is no
    // special price. With a suggested price of 100, no special price and narzut_firma 8 the text
    // is "+ 8%"; with a special price of 90 the suggested 100 stays.
    if (special.isZero() && v("b_narzut_firma").toBool())
        t.Suggested = QStringLiteral("+ %1%").arg(v("narzut_firma").toInt());
    const Decimal min = money(v("cena_min"));
    const Decimal max = money(v("cena_max"));
    if (!min.isZero())
        t.Min = amount(min) + QLatin1Char(' ') + currency;
    if (!max.isZero())
        t.Max = amount(max) + QLatin1Char(' ') + currency;
    // The special price has a currency of its own, which may differ from that of the other three
    // texts.
    if (!special.isZero())
        t.Special = amount(special) + QLatin1Char(' ') + v("waluta_specjalna").toString();
    return t;
}

} // namespace kel::pickers

// Both queries belong to the caller and are kept as plain pointers, so they must outlive the
// picker. Either may be null: without line query AcceptCurrent refuses, and without VAT query the
// editor keeps its own list of rates.
TSelectTowarDoFakturyForm::TSelectTowarDoFakturyForm(QWidget* Owner, kel::db::Connection* Connection, Query* Lines,
                                                     Query* VatQuery, const TSalesPickerValues& Values)
    : TWarehousePickerForm(Owner, Connection, QStringLiteral("FS_ZEROWE"))
    , m_lines(Lines)
    , m_vatQuery(VatQuery)
    , m_values(Values)
{
    setObjectName(QStringLiteral("SelectTowarDoFakturyForm"));
    setWindowTitle(QStringLiteral("Znajdź towar lub usługę"));
    m_limitAccepted = m_values.LimitAccepted;
    SetListSql(kel::pickers::SalesPickerListSql());
    // The prices and remarks of a row are worked out by the server per row:
    // read a long list in blocks, so that they run only for the rows fetched
    // and the first ones show at once. The cursor lies in the document's
    // transaction, whose unsaved lines the stock must take off.
    QList->setReadInBlocks(true);
    QList->setReadInBlocksWithinTransaction(true);
    SetParam(QStringLiteral("FIRMA"), m_values.CustomerId);
    // Only an invoice passes its number here; a correction or a workshop order passes 0, because
    // its number would point at an unrelated invoice.
    SetParam(QStringLiteral("FS"), m_values.DocumentKind == 3 ? m_values.DocumentId : 0);
    SetParam(QStringLiteral("B_FVAT"), m_values.RegularInvoice());
    SetParam(QStringLiteral("MAGAZYN"), m_values.WarehouseId);
    AddKindRadios();

    // This call hands back the label, the combo and the action through its arguments, so it has to
    // come before the connections below, which use those pointers.
    AddWarehouseRow(QStringLiteral("Magazyn:"), 200, lblMagazyn, cbMagazyn, actWszystkieMagazyny);
    actCenyZakupu = new QAction(QStringLiteral("Ceny zakupu"), this);
    actCenyZakupu->setObjectName(QStringLiteral("actCenyZakupu"));
    BarManager->addAction(actCenyZakupu);
    connect(cbMagazyn, &QComboBox::currentIndexChanged, this, [this] { warehouseChanged(); });
    connect(actWszystkieMagazyny, &QAction::toggled, this, [this] { warehouseChanged(); });
    connect(actCenyZakupu, &QAction::triggered, this, [this] { showCostLots(); });
}

// The "all warehouses" button wins over the combo, and the first combo entry carries 0 as well, so
// 0 means no restriction whichever way it was chosen.
int TSelectTowarDoFakturyForm::WarehouseFilter() const
{
    return actWszystkieMagazyny->isChecked() ? 0 : cbMagazyn->currentData().toInt();
}

// The signals are blocked because clearing and filling would otherwise run warehouseChanged for
// passing states of the combo. The entry for all warehouses is added before the query, so the
// combo has a valid first row even when reading the warehouses fails.
void TSelectTowarDoFakturyForm::fillWarehouses()
{
    const QSignalBlocker block(cbMagazyn);
    cbMagazyn->clear();
    cbMagazyn->addItem(QStringLiteral("<Wszystkie>"), 0);
    DbError error{QString()};
    if (!RunKeepingTransaction(QueryConnection(), [&] {
            for (const auto& [id, name] : kel::pickers::ActiveWarehouses(QueryConnection()))
                cbMagazyn->addItem(name, id);
        }, &error))
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    // A warehouse that is not among the active ones is not found, and findData gives -1. The
    // choice then falls to row 0, all warehouses, and not to an empty combo.
    const int at = cbMagazyn->findData(m_values.WarehouseId);
    cbMagazyn->setCurrentIndex(at >= 0 ? at : 0);
}

void TSelectTowarDoFakturyForm::warehouseChanged()
{
    // Several warehouses on one invoice only where the company allows it.
    cbMagazyn->setEnabled(MirtValues.B_MMAG && !actWszystkieMagazyny->isChecked());
    // The parameter is set in any case, but the list is reopened only when it is on screen and
    // open. Before that the new value waits for the first opening.
    SetParam(QStringLiteral("MAGAZYN"), WarehouseFilter());
    if (isVisible() && ListOpen())
        ReopenList();
}

// Settles kind, zero-stock button and warehouse before the base class shows the form, so that the
// list starts from the final filters. The wait cursor is a stack in Qt: the override here and the
// restore at the end must stay paired, so no early return may come between them.
void TSelectTowarDoFakturyForm::FormShow()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int kind = ReadSettingInt(QStringLiteral("TOWTYP"));
    DbError error{QString()};
    if (!RunKeepingTransaction(QueryConnection(), [&] {
            // Goods to locate decide between goods and services, since under the kind remembered
            // from the last session the row might not be in the list at all. If the goods have no
            // known kind, the remembered one stays.
            if (m_values.GoodsId > 0) {
                if (const auto goodsKind = kel::pickers::GoodsKind(QueryConnection(), m_values.GoodsId))
                    kind = *goodsKind;
            }
            // Both answers are kept in members and used by each later acceptance, which saves
            // asking again for every line. If the query fails, the message is shown and the form
            // still opens with the flags as they were.
            m_lastPriceFlag = kel::pickers::CustomerWantsLastSalePrice(QueryConnection(), m_values.CustomerId);
            m_foreign = IsForeignCounterparty(m_values.CustomerId);
        }, &error))
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    SetKindQuietly(kind);
    {
        // The button is set with its signals blocked, so that restoring the setting does not count
        // as a click. Pro forma is tested before advance, so a document with both flags uses the
        // pro forma setting.
        const QSignalBlocker block(actPokazZerowe);
        const QString setting = m_values.ProForma  ? QStringLiteral("FS_PROFORMA_ZEROWE")
                                : m_values.Advance ? QStringLiteral("FS_ZALICZKOWA_ZEROWE")
                                                   : QStringLiteral("FS_ZEROWE");
        actPokazZerowe->setChecked(ReadSettingBool(setting));
    }
    fillWarehouses();
    {
        const QSignalBlocker block(actWszystkieMagazyny);
        cbMagazyn->setEnabled(MirtValues.B_MMAG && !actWszystkieMagazyny->isChecked());
    }
    // fillWarehouses ran with the combo's signals blocked, so warehouseChanged did not see the new
    // choice and the parameter has to be brought into line here.
    SetParam(QStringLiteral("MAGAZYN"), WarehouseFilter());
    TWarehousePickerForm::FormShow();
    if (m_values.GoodsId > 0)
        RefreshKeepingGoods(m_values.GoodsId);
    // A remembered rate lasts for one showing of the picker; 0 stands for "none remembered" in
    // AcceptCurrent.
    m_rememberedVat = 0;
    QApplication::restoreOverrideCursor();
}

void TSelectTowarDoFakturyForm::FormClose()
{
    WriteSettingInt(QStringLiteral("TOWTYP"), Kind());
    TWarehousePickerForm::FormClose();
}

void TSelectTowarDoFakturyForm::UpdateActions()
{
    TWarehousePickerForm::UpdateActions();
    // The pointer is null until the constructor has created the action, so the test lets this
    // method be called before then.
    if (actCenyZakupu)
        actCenyZakupu->setEnabled(ListOpen() && QList->rowCount() > 0);
}

::QList<QPair<QString, QString>> TSelectTowarDoFakturyForm::ShownColumns() const
{
    return {{QStringLiteral("nazwa"), QStringLiteral("Nazwa towaru")},
            {QStringLiteral("symbol"), QStringLiteral("Symbol")},
            {QStringLiteral("kodkreskowy"), QStringLiteral("Kod kreskowy")},
            {QStringLiteral("ilosc"), QStringLiteral("Dostępne")},
            {QStringLiteral("magazyn"), QStringLiteral("Magazyn")},
            {RemarksField(), QStringLiteral("Ostatnie uwagi")}};
}

::QList<QPair<QString, QString>> TSelectTowarDoFakturyForm::HiddenColumns() const
{
    return {{QStringLiteral("kolor"), QStringLiteral("Kolor")},
            {QStringLiteral("cenasugerowana"), QStringLiteral("Cena sugerowana wg cennika")},
            {QStringLiteral("cena_1"), QStringLiteral("Cena 2 z cennika")},
            {QStringLiteral("cena_2"), QStringLiteral("Cena 3 z ceenika")},
            {QStringLiteral("symbol_producenta"), QStringLiteral("Symbol producenta")}};
}

void TSelectTowarDoFakturyForm::showCostLots()
{
    // No current row gives no goods number to ask about, and nothing opens.
    const int goods = CurrentGoodsId();
    if (goods <= 0)
        return;
    // The server's time, not the workstation's: read under a savepoint of
    // the invoice's transaction; a failure is shown and nothing opens.
    QDateTime now;
    DbError error{QString()};
    if (!RunKeepingTransaction(QueryConnection(), [&] { now = kel::pickers::PickerServerNow(QueryConnection()); },
                               &error)) {
        ShowError(error.message(), this);
        return;
    }
    // The batches follow the warehouse filter of the list, not the warehouse of the current row,
    // and the quantity is the one the row shows.
    ShowCostLotsOfGoods(this, goods, WarehouseFilter(), now, money(CurrentValue(QStringLiteral("ilosc"))));
}

// The result of AcceptCurrent is not used: the base class step follows whether a line was added,
// refused or cancelled. Callers learn the outcome from LinesAdded.
void TSelectTowarDoFakturyForm::AcceptSelection()
{
    AcceptCurrent();
    TWarehousePickerForm::AcceptSelection();
}

// A saved invoice is counted by the server; the other documents, and an invoice without a number,
// are counted by the rows in the line query. Without a line query the count is 0. The server call
// can throw, so the caller runs this under RunKeepingTransaction.
int TSelectTowarDoFakturyForm::documentLineCount()
{
    if (m_values.DocumentKind == 3 && m_values.DocumentId > 0) {
        return kel::pickers::InvoiceLineCount(QueryConnection(), m_values.DocumentId);
    }
    return m_lines ? m_lines->recordCount() : 0;
}

bool TSelectTowarDoFakturyForm::fiscalLimitAllows()
{
    // The first line of an opening goes without the question: the invoice
    // window asked before it opened the picker.
    if (m_accepted == 0)
        return true;
    // The count is taken before the new line exists. With a limit of 48, 47 lines pass because the
    // new one is the 48th, while 48 lines go on to the refusal or the question.
    if (documentLineCount() <= kel::pickers::FiscalLineLimit - 1)
        return true;
    // A receipt is refused outright, and this test stands before the accepted flag, so an earlier
    // consent does not open the way for it.
    if (m_values.Receipt) {
        ShowError(QStringLiteral("Maksymalna liczba pozycji dla paragonu fiskalnego wynosi %1")
                      .arg(kel::pickers::FiscalLineLimit),
                  this);
        return false;
    }
    if (m_limitAccepted)
        return true;
    if (!AskQuestion(QStringLiteral("Faktura z liczbą pozycji większą od %1 nie będzie mogła zostać "
                                    "sfiskalizowana.Kontynuować operację?")
                         .arg(kel::pickers::FiscalLineLimit),
                     this))
        return false;
    // Consent is kept, so the question comes once; the caller can read it from LimitAccepted and
    // hand it to the next picker.
    m_limitAccepted = true;
    return true;
}

// An empty text means the customer has no earlier sale of these goods. A database error is thrown
// on to AcceptCurrent, which calls this while preparing the row.
QString TSelectTowarDoFakturyForm::lastSalePriceText(int GoodsId)
{
    const auto last = kel::pickers::CustomerLastSalePrice(QueryConnection(), m_values.CustomerId, GoodsId);
    if (!last)
        return QString();
    return amount(last->first) + QLatin1Char(' ') + last->second;
}

void TSelectTowarDoFakturyForm::copyVatList(TEditTowarDoFakturyPozycjaForm& Editor)
{
    if (!m_vatQuery || m_vatQuery->sql().isEmpty())
        return;
    // The same rates as the invoice offers, in its order; the row keeps its rate.
    kel::lines::FillVatChoices(Editor.cmbVat, QueryConnection(), m_vatQuery->sql(), m_vatQuery->paramValues());
}

// True means the line was posted. The checks that need no row come first, so that refusing the
// limit, the batch or the repeated goods leaves nothing to undo. From the insert on, a failed
// preparation and a cancelled editor both cancel the pending row.
bool TSelectTowarDoFakturyForm::AcceptCurrent()
{
    const int goods = CurrentGoodsId();
    if (goods <= 0 || !m_lines)
        return false;
    const bool service = CurrentValue(QStringLiteral("b_usluga")).toInt() != 0;
    const QString name = CurrentValue(QStringLiteral("nazwa")).toString();
    const int warehouse = CurrentValue(QStringLiteral("mag_id")).toInt();
    // The price fields are collected under their column names, the form in which
    // SalesReferenceTexts reads them.
    QVariantMap row;
    for (const char* f : {"waluta", "cenasugerowana", "cenaspecjalna", "b_narzut", "narzut", "b_narzut_firma",
                          "narzut_firma", "cena_min", "cena_max", "waluta_specjalna"})
        row.insert(QString::fromLatin1(f), CurrentValue(QString::fromLatin1(f)));

    // Starts as false, so a check that breaks off with an error can't pass for a permission.
    bool allowed = false;
    DbError limitError{QString()};
    if (!RunKeepingTransaction(QueryConnection(), [&] { allowed = fiscalLimitAllows(); }, &limitError)) {
        ShowInfo(limitError.message(), this);
        return false;
    }
    if (!allowed)
        return false;

    // The batch: none for services, nor for pro forma and advance invoices.
    TCostLot lot;
    // Without a batch there is nothing to cap the quantity, so the editor gets the unlimited
    // value; a drawn batch replaces it with what that batch still has.
    Decimal available = kel::lines::UnlimitedQuantity;
    const bool drawLot = !service && m_values.RegularInvoice();
    if (drawLot) {
        // An invoice passes its own number, other kinds pass -1. Giving up the choice of a batch
        // ends the acceptance before any row has been inserted.
        if (!PickCostLot(this, goods, warehouse, true, m_values.DocumentKind == 3 ? m_values.DocumentId : -1,
                         &QueryConnection(), m_values.Date, money(CurrentValue(QStringLiteral("ilosc"))), lot))
            return false;
        available = lot.Available;
    }

    Query& lines = *m_lines;
    // One routine fills the lines of three document kinds, whose queries do not need to have the
    // same columns. A column that is absent is passed over without a word, so a misspelt name
    // would go unnoticed.
    const auto set = [&](const QString& Field, const QVariant& Value) {
        if (lines.hasField(Field))
            lines.setValue(Field, Value);
    };
    TEditTowarDoFakturyPozycjaForm editor(this, &QueryConnection());
    // The same goods may stand on an invoice more than once, so a repeat is only asked about. The
    // test needs a saved invoice, because it counts on the server.
    if (m_values.DocumentKind == 3 && m_values.DocumentId > 0) {
        int already = 0;
        DbError countError{QString()};
        if (!RunKeepingTransaction(QueryConnection(), [&] {
                already = kel::pickers::InvoiceGoodsLineCount(QueryConnection(), m_values.DocumentId, goods);
            }, &countError)) {
            ShowInfo(countError.message(), this);
            return false;
        }
        if (already > 0
            && !AskQuestion(QStringLiteral("Towar %1 jest już wprowadzony na fakturę\r\nCzy chcesz wprowadzić go ponownie?")
                                .arg(name),
                            this))
            return false;
    }
    DbError error{QString()};
    // Filling the row also asks the server for prices and rates, so the whole preparation runs as
    // one step: an error at any point ends in the branch below, with one message and one cancel.
    if (!RunKeepingTransaction(lines.connection(), [&] {
            lines.insert();
            if (m_values.DocumentKind == 3) {
                set(QStringLiteral("X_FS"), m_values.DocumentId);
                // The source of the batch is stored on invoice lines alone. For a correction or a
                // workshop order a drawn batch still caps the quantity and takes part in the net
                // price.
                if (drawLot) {
                    set(QStringLiteral("KOSZT_TYPDOKUMENTU"), lot.SourceKind);
                    set(QStringLiteral("KOSZT_IDDOKUMENTU"), lot.SourceLineId);
                    set(QStringLiteral("CENAZAKUPU"), lot.Price.toString());
                }
            } else if (m_values.DocumentKind == 5) {
                set(QStringLiteral("X_KFS"), m_values.DocumentId);
            } else if (m_values.DocumentKind == 19) {
                set(QStringLiteral("X_UZ"), m_values.DocumentId);
            }
            set(QStringLiteral("X_TOWAR"), goods);
            set(QStringLiteral("ILOSC"), service ? QStringLiteral("1") : QStringLiteral("0"));
            // A service of kind 2 also carries its name as the text of the line, where the
            // editor's result is read back after acceptance.
            if (CurrentValue(QStringLiteral("b_usluga")).toInt() == 2)
                set(QStringLiteral("TRESC"), name);
            set(QStringLiteral("X_JEDNOSTKAMIARY"), CurrentValue(QStringLiteral("x_jednostkamiary")));
            // A foreign counterparty gets the rate -5 unless a rate is remembered.
            const int vat = m_rememberedVat != 0 ? m_rememberedVat
                            : m_foreign          ? -5
                                                 : CurrentValue(QStringLiteral("x_vat")).toInt();
            set(QStringLiteral("X_VAT"), vat);
            set(QStringLiteral("X_MAGAZYN"), warehouse > 0 ? QVariant(warehouse) : QVariant());

            // The document is priced either gross or net: the price of the other sort is written
            // as 0, and only the leading one is looked up.
            if (m_values.GrossPricing) {
                set(QStringLiteral("CENANETTO"), QStringLiteral("0"));
                // The flag read in FormShow chooses between the customer's last sale price and the
                // price worked out for the customer; the net branch below chooses the same way.
                const Decimal gross = m_lastPriceFlag ? LastSalePriceGross(goods, m_values.CustomerId)
                                                      : GetCustomerGrossPrice(goods, m_values.CustomerId);
                set(QStringLiteral("CENABRUTTO"), gross.toString());
            } else {
                set(QStringLiteral("CENABRUTTO"), QStringLiteral("0"));
                // The worked-out net price also receives the purchase price of the batch, so the
                // batch has to be chosen before this point.
                const Decimal net = m_lastPriceFlag ? LastSalePriceNet(goods, m_values.CustomerId)
                                                    : GetCustomerSalePrice(goods, m_values.CustomerId, lot.Price);
                set(QStringLiteral("CENANETTO"), net.toString());
            }
            // A discount of 0 or less leaves the field alone, and goods at a promotional price get
            // none. With x_rabat 10 the line gets 10 at a normal price and nothing at a
            // promotional one.
            const int discount = CurrentValue(QStringLiteral("x_rabat")).toInt();
            if (discount > 0 && !CurrentValue(QStringLiteral("b_cena_promocyjna")).toBool())
                set(QStringLiteral("X_RABAT"), discount);

            editor.Bind(lines);
            copyVatList(editor);
            editor.SetGoods(name, CurrentValue(QStringLiteral("symbol")).toString());
            editor.HistoryGoodsId = goods;
            // This is the opposite of drawLot: the source of the batch is hidden in just those
            // cases where none was drawn.
            editor.HideLotSource = service || !m_values.RegularInvoice();
            editor.GrossPrices = m_values.GrossPricing;
            editor.AvailableQuantity = available;
            if (drawLot)
                editor.LotText = kel::pickers::IssueLotText(lot, m_values.Date.date(), QDate::currentDate());
            editor.SetRememberVat(m_rememberedVat != 0);
            const kel::pickers::TSalesReferenceTexts texts = kel::pickers::SalesReferenceTexts(row);
            editor.SuggestedPriceText = texts.Suggested;
            editor.MinPriceText = texts.Min;
            editor.MaxPriceText = texts.Max;
            editor.SpecialPriceText = texts.Special;
            editor.LastSalePriceText = lastSalePriceText(goods);
        }, &error)) {
        // The failure may have come before the insert took effect, so the row is cancelled only if
        // the query has left browsing.
        if (lines.state() != Query::State::Browse)
            lines.cancel();
        ShowInfo(error.message(), this);
        return false;
    }
    // Counted when the editor opens, not when the line is posted, so a cancelled first line also
    // ends the exemption in fiscalLimitAllows.
    ++m_accepted;
    if (editor.ShowModal() != mrOk) {
        lines.cancel();
        return false;
    }
    // Taken over only from an accepted editor; cancelling keeps the earlier rate. A 0 here makes
    // the next line use the rate of its own goods again, or -5 for a foreign customer.
    m_rememberedVat = editor.RememberedVatId;
    // Read after the editor has closed, so the search for the order item uses the text as the user
    // left it.
    const QString text = lines.hasField(QStringLiteral("TRESC")) ? lines.field(QStringLiteral("TRESC")).asString() : QString();
    if (!postLine(lines, goods, text))
        return false;
    m_linesAdded = true;
    // The stock shown takes off the document's own lines, so the list is read again, and the
    // cursor stays on the same goods for the next line.
    RefreshKeepingGoods(goods);
    return true;
}

bool TSelectTowarDoFakturyForm::postLine(Query& Lines, int GoodsId, const QString& Text)
{
    // A line the server refuses is only a notice here.
    return PostLineStep(
        Lines,
        [&] {
            // The link to an order item is sought only when the document comes from a sales order
            // and its lines have the column for it.
            if (m_values.SalesOrderId > 0 && Lines.hasField(QStringLiteral("X_ZMO_X_POZYCJA"))) {
                const int item = FindZMOItem(m_values.SalesOrderId, GoodsId, Text);
                // No matching item is not an error: the line is then posted without a link to the
                // order.
                if (item > 0)
                    Lines.setValue(QStringLiteral("X_ZMO_X_POZYCJA"), item);
            }
        },
        {}, true);
}

// The lines of the purchase correction window: the grid (price columns of
// the correction's mode), the VAT list, adding through the purchase goods
// picker in its correction mode, changing through the correction line
// dialog with what may still be returned, deleting a line typed by hand,
// and the serial numbers of the receipt lines. Each change runs under a
// savepoint of the window's transaction (RunLineOperation).

#include "documents/purchases/DokumentKFZ.h"
#include "documents/purchases/PurchaseCorrectionQueries.h"
#include "documents/purchases/PurchaseQueries.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtUtils.h"
#include "documents/lines/LineChecks.h"
#include "documents/lines/LineEditors.h"
#include "documents/sales/InvoiceGrid.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/MirtLaunchers.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

namespace {

// The quantity change and price change columns by the correction's mode.
struct TCorrectionPriceColumns {
    // The struct is filled by position in correctionPriceColumns, so the order of the members is
    // fixed: field before, field of the change, then the two captions.
    QString Before, Change, BeforeCaption, ChangeCaption;
};

// Picks which pair of price fields the grid shows. In gross mode the read-only column is
// CENABRUTTO_OLD and the typed change goes to CENABRUTTO; otherwise CENANETTO_OLD and CENANETTO.
// PrepareLineEditor and ApplyLineEditor make the same choice for the dialog, so a change of field
// names has to be made in all three.
TCorrectionPriceColumns correctionPriceColumns(bool Gross)
{
    if (Gross)
        return {QStringLiteral("CENABRUTTO_OLD"), QStringLiteral("CENABRUTTO"), QStringLiteral("Cena brutto przed"),
                QStringLiteral("Korekta ceny brutto")};
    return {QStringLiteral("CENANETTO_OLD"), QStringLiteral("CENANETTO"), QStringLiteral("Cena netto przed"),
            QStringLiteral("Korekta ceny netto")};
}

}  // namespace

// ------------------------------------------------------------------ building

void TDokumentKFZForm::buildLines()
{
    // The cast is unchecked, so MainPanel must already carry a vertical box layout when this runs.
    auto* main = static_cast<QVBoxLayout*>(MainPanel->layout());
    GridPozycje = new QTableView(MainPanel);
    GridPozycje->setObjectName(QStringLiteral("GridPozycje"));
    GridPozycje->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPozycje->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridPozycje->verticalHeader()->setVisible(false);
    GridPozycje->verticalHeader()->setDefaultSectionSize(22);
    GridPozycje->setSortingEnabled(false);
    GridPozycje->setMinimumHeight(150);
    mdPozycje = new TInvoiceGridModel(this);
    GridPozycje->setModel(mdPozycje);
    // The columns must exist before the delegate is set below, because ColumnOf looks VATC up
    // among them. QTowary may still be null or closed at this point; UpdatePriceColumns then sets
    // the columns and loads no rows.
    UpdatePriceColumns();
    // Typing in a cell ends in EditLineCell, which checks and posts the value; its result tells
    // the model whether the value was stored.
    mdPozycje->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        return EditLineCell(Row, Field, Value);
    };
    // Asked on demand rather than stored, so a switch between view and edit mode takes effect
    // without rebuilding the grid.
    mdPozycje->CanEdit = [this](int, const QString&) { return LinesLive(); };
    // The delegate is tied to a column position, not to a name. Both price modes define the same
    // columns in the same places, so VATC stays at index 11 and the binding survives later calls
    // of UpdatePriceColumns. A column inserted before it would need this binding moved.
    GridPozycje->setItemDelegateForColumn(
        mdPozycje->ColumnOf(QStringLiteral("VATC")),
        new TLookupDelegate([this] { return QueryChoices(*QVat, QStringLiteral("VATC")); }, GridPozycje));
    GridPozycje->installEventFilter(this);
    // The selection model exists only once setModel has run, so this connection has to come after
    // it.
    connect(GridPozycje->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateActions(); });
    GridPozycje->setContextMenuPolicy(Qt::ActionsContextMenu);
    // With ActionsContextMenu the grid's own action list is the context menu, so the three actions
    // must have been created before this method runs.
    GridPozycje->addActions({actEdytujTowar, actDodajTowar, actUsunTowar});
    connect(GridPozycje, &QTableView::clicked, this, [this](const QModelIndex& Index) {
        // Only the text N in the serial number column reacts to a click; other contents of that
        // cell do nothing.
        if (Index.column() == mdPozycje->ColumnOf(QStringLiteral("NUMERY")) &&
            mdPozycje->Value(Index.row(), QStringLiteral("NUMERY")).toString() == QLatin1String("N"))
            ShowLineSerialNumbers(Index.row());
    });
    connect(GridPozycje, &QTableView::doubleClicked, this, [this](const QModelIndex& Index) {
        // The first click of a double click has already been handled by the clicked handler above,
        // so this column must not open the line dialog as well.
        if (Index.column() == mdPozycje->ColumnOf(QStringLiteral("NUMERY")))
            return;
        // An editable cell opens its own in-place editor on a double click, so the dialog is left
        // to the read-only cells.
        if (actEdytujTowar->isEnabled() && !(mdPozycje->flags(Index) & Qt::ItemIsEditable))
            EditLine();
    });
    main->addWidget(GridPozycje, 1);
}

// Rebuilds all columns for the current net or gross mode. Three columns take typing: the quantity
// change, the price change and the VAT rate. The VAT column displays VATC but also names X_VAT,
// the field that EditLineCell treats as an id instead of a number.
void TDokumentKFZForm::UpdatePriceColumns()
{
    using K = TInvoiceGridColumn::TKind;
    const TCorrectionPriceColumns p = correctionPriceColumns(GrossMode());
    mdPozycje->SetColumns({
        {QStringLiteral("LP"), QStringLiteral("Lp"), K::Number, 0, -1, {}, false, false, 36},
        {QStringLiteral("NAZWA"), QStringLiteral("Towar"), K::Text, 0, -1, {}, false, false, 220},
        {QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), K::Text, 0, -1, {}, false, false, 80},
        {QStringLiteral("ILOSC_OLD"), QStringLiteral("Ilość przed"), K::Number, 3, -1, {}, false, false, 75},
        {QStringLiteral("ILOSC"), QStringLiteral("Korekta ilości"), K::Number, 3, -1, {}, true, false, 85},
        {QStringLiteral("JM"), QStringLiteral("j.m."), K::Text, 0, -1, {}, false, false, 40},
        {p.Before, p.BeforeCaption, K::Number, 2, -1, {}, false, false, 100},
        {p.Change, p.ChangeCaption, K::Number, 2, -1, {}, true, false, 115},
        {QStringLiteral("B_Z_FZ"), QStringLiteral("z FZ"), K::Check, 0, -1, {}, false, true, 40},
        {QStringLiteral("GRUPA"), QStringLiteral("Grupa towarów"), K::Text, 0, -1, {}, false, true, 100},
        {QStringLiteral("VATOLDC"), QStringLiteral("Vat przed"), K::Text, 0, -1, {}, false, false, 65},
        {QStringLiteral("VATC"), QStringLiteral("Vat"), K::Lookup, 0, -1, {}, true, false, 55, QStringLiteral("X_VAT")},
        {QStringLiteral("NUMERY"), QStringLiteral("Numery seryjne"), K::Text, 0, -1, {}, false, false, 50},
    });
    // The price columns now point at other fields, so the rows are loaded again from the open
    // query.
    if (QTowary && QTowary->isOpen())
        mdPozycje->Load(*QTowary);
    ApplyGridColumnLayout(GridPozycje, *mdPozycje);
}

// ------------------------------------------------------------------ refreshes

bool TDokumentKFZForm::LinesLive() const
{
    return !ViewMode && QTowary->isOpen() && QTowary->isLive();
}

void TDokumentKFZForm::ReloadVatRates()
{
    RunShowingErrorUnderSavepoint([&] {
        // The rates are those of the correction's own date, with today standing in while the
        // header is closed or has no date. The time part is cut to midnight. PrepareLineEditor
        // passes the same three values to the line dialog, so the two should be changed together.
        QDate date = QDokument->isOpen() ? QDokument->field(QStringLiteral("DATA")).asDateTime().date() : QDate();
        if (!date.isValid())
            date = QDate::currentDate();
        QVat->setParam(QStringLiteral("DATA"), QDateTime(date, QTime(0, 0)));
        QVat->setParam(QStringLiteral("ALL"), false);
        QVat->setParam(QStringLiteral("RECORDID"), DocumentId);
        QVat->open();
    });
}

void TDokumentKFZForm::RefreshLines(int KeepId)
{
    // The id is read before the reload because a row number may point at another line afterwards.
    // A positive KeepId wins over the current line.
    const int keep = KeepId > 0 ? KeepId : CurrentLineId();
    RunShowingErrorUnderSavepoint([&] {
        QTowary->open();
        mdPozycje->Load(*QTowary);
    });
    const int row = mdPozycje->RowOfId(keep);
    // A line that no longer exists has no row, and the current cell is then not set here. With no
    // current cell the column is -1, which would make an invalid index, so it is raised to 0.
    if (row >= 0)
        GridPozycje->setCurrentIndex(mdPozycje->index(row, std::max(0, GridPozycje->currentIndex().column())));
    // Called directly because a reload can leave the current row where it was, and then no
    // currentRowChanged signal updates the actions.
    updateActions();
}

int TDokumentKFZForm::CurrentLineId() const
{
    const QModelIndex i = GridPozycje->currentIndex();
    return i.isValid() ? mdPozycje->RowId(i.row()) : 0;
}

// Shared path for line changes: runs the operation under a savepoint, shows its error, then
// re-reads lines and header whether it succeeded or not, so the window shows what the database
// holds. The caller sets the modified mark when the result is true.
bool TDokumentKFZForm::RunLineOperation(const std::function<void()>& Operation)
{
    const int keep = CurrentLineId();
    const bool ok = RunShowingErrorUnderSavepoint(Operation);
    // An operation that throws between edit and post leaves the query in its edit state; that has
    // to be dropped before RefreshLines opens it again.
    if (QTowary->state() != Query::State::Browse)
        QTowary->cancel();
    RefreshLines(keep);
    RefreshHeader();
    return ok;
}

// ------------------------------------------------------------------ line operations

void TDokumentKFZForm::AddLine()
{
    // Pending header values must be posted before a line is added; if that fails, the picker is
    // not opened.
    if (!LinesLive() || !PostHeader())
        return;
    // EditorsEnabled is true only for a correction without an invoice, where CorrectedInvoiceId is
    // 0 or less.
    const QVariantMap values{
        {QStringLiteral("EditorsEnabled"), CorrectedInvoiceId() <= 0},
        {QStringLiteral("FirmaId"), CustomerId},
        {QStringLiteral("CurrencyId"), currencyId()},
        {QStringLiteral("DocumentDate"), QDokument->field(QStringLiteral("DATA")).asDateTime()},
        {QStringLiteral("Gross"), GrossMode()},
        {QStringLiteral("KfzId"), DocumentId},
    };
    TBaseForm* picker = ShowSelectTowarDoFakturyZakupuForm(this, Connection(), QTowary, values, QVat, 0);
    if (!picker)
        return;
    // The returned form belongs to this method and is deleted here. A null result has already left
    // above, without a refresh or a modified mark.
    delete picker;
    RefreshLines();
    RefreshHeader();
    SetModified(true);
}

// Moves QTowary to the line as a side effect and gives zero when the line is not found. Without a
// corrected invoice, or with ZKART off, the answer is ILOSC_OLD, so a line of 10 pieces gives 10.
// Otherwise the quantity is looked up by goods and invoice, and lines of the same goods share one
// figure.
Decimal TDokumentKFZForm::ReturnableQuantityOfLine(int LineId)
{
    if (!QTowary->locate(QStringLiteral("ID"), LineId))
        return Decimal();
    const Decimal before = QTowary->field(QStringLiteral("ILOSC_OLD")).asDecimal();
    const int invoice = CorrectedInvoiceId();
    if (invoice <= 0 || !MirtValues.ZKART)
        return before;
    // Under chosen cost batches only what is still in the receipts may go back.
    return kel::purchases::ReturnableQuantity(*DM->MirtConnection, QTowary->field(QStringLiteral("X_TOWAR")).asInteger(),
                                              invoice);
}

bool TDokumentKFZForm::PrepareLineEditor(TEditTowarDoKFZPozycjaForm& Editor, int LineId)
{
    Decimal returnable;
    try {
        returnable = ReturnableQuantityOfLine(LineId);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return false;
    }
    // A missing line gives only a zero quantity above, so its existence is tested here, which also
    // puts the cursor on the row read below.
    if (!QTowary->locate(QStringLiteral("ID"), LineId))
        return false;
    const Query& l = *QTowary;
    const bool gross = GrossMode();
    Editor.ReturnableQuantity = returnable;
    Editor.SetGoods(l.field(QStringLiteral("NAZWA")).asString(), l.field(QStringLiteral("SYMBOL")).asString());
    Editor.SetSourceText(QDokument->field(QStringLiteral("DOFAKTURY")).asString() + QStringLiteral("\r\nz dnia: ") +
                         QDokument->field(QStringLiteral("DATA_ZAKUPU")).asDate().toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral("\r\nmożliwe do zwrotu: ") + FormatDecimalGrouped(returnable, 3));
    Editor.VatSql = kel::purchases::PurchaseCorrectionVatRatesSql();
    Editor.VatParams = {QDateTime(QDokument->field(QStringLiteral("DATA")).asDateTime().date(), QTime(0, 0)), false,
                        DocumentId};
    Editor.BeforeVatId = l.field(QStringLiteral("X_VAT_OLD")).asInteger();
    Editor.AfterVatId = l.field(QStringLiteral("X_VAT")).asInteger();
    Editor.LineNumber = l.field(QStringLiteral("LP")).asInteger();
    Editor.BeforeQuantity = l.field(QStringLiteral("ILOSC_OLD")).asDecimal();
    // Despite its name the field receives the gross price in gross mode; GrossPrices tells the
    // dialog which kind it holds.
    Editor.BeforeNetPrice = l.field(gross ? QStringLiteral("CENABRUTTO_OLD") : QStringLiteral("CENANETTO_OLD")).asDecimal();
    Editor.GrossPrices = gross;
    // Both editors hold changes, not final values: a quantity before of 10 with -2 here means 8
    // remain.
    Editor.edtKorektaIlosci->setValue(l.field(QStringLiteral("ILOSC")).asDecimal());
    Editor.edtKorektaCeny->setValue(l.field(gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO")).asDecimal());
    if (l.field(QStringLiteral("B_USLUGA")).asInteger() == 2)
        Editor.SetText(l.field(QStringLiteral("TRESC")).asString());
    return true;
}

bool TDokumentKFZForm::ApplyLineEditor(const TEditTowarDoKFZPozycjaForm& Editor, int LineId)
{
    const bool gross = GrossMode();
    const bool ok = RunLineOperation([&] {
        // The line is looked up again by id, as the cursor may have moved since the dialog was
        // filled. Throwing makes RunLineOperation show the message and return false.
        if (!QTowary->locate(QStringLiteral("ID"), LineId))
            throw DbError(QStringLiteral("Pozycja korekty nie istnieje."), QString(), QString());
        QTowary->edit();
        QTowary->setValue(QStringLiteral("ILOSC"), QVariant::fromValue(Editor.QuantityChange()));
        QTowary->setValue(gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO"),
                          QVariant::fromValue(Editor.PriceChange()));
        // A rate or number the dialog does not hold leaves the line's own.
        if (Editor.VatAfterId() > 0)
            QTowary->setValue(QStringLiteral("X_VAT"), Editor.VatAfterId());
        if (Editor.LineNumberValue() > 0)
            QTowary->setValue(QStringLiteral("LP"), Editor.LineNumberValue());
        if (Editor.TextShown())
            QTowary->setValue(QStringLiteral("TRESC"), Editor.Text());
        QTowary->post();
    });
    if (ok)
        SetModified(true);
    // RunLineOperation has restored the line that was current, which need not be the one edited;
    // this second pass moves to LineId.
    RefreshLines(LineId);
    return ok;
}

void TDokumentKFZForm::EditLine()
{
    if (!LinesLive() || mdPozycje->rowCount() == 0)
        return;
    // The id is carried on instead of the row, so the line can be found again after any reload.
    const int id = CurrentLineId();
    if (id <= 0 || !PostHeader())
        return;
    TEditTowarDoKFZPozycjaForm editor(this, Connection());
    if (!PrepareLineEditor(editor, id))
        return;
    if (editor.ShowModal() != mrOk)
        return;
    ApplyLineEditor(editor, id);
}

void TDokumentKFZForm::DeleteLine()
{
    if (!LinesLive() || mdPozycje->rowCount() == 0)
        return;
    const QModelIndex at = GridPozycje->currentIndex();
    if (!at.isValid())
        return;
    if (mdPozycje->Value(at.row(), QStringLiteral("B_Z_FZ")).toBool()) {
        ShowInfo(QStringLiteral("Nie można usunąć pozycji pochodzącej z faktury zakupu."), this, QStringLiteral("Kel"));
        return;
    }
    if (!AskQuestion(QStringLiteral("Czy usunąć wybraną pozycję korekty?"), this, true, QStringLiteral("Kel")))
        return;
    // Taken before the delete, since RunLineOperation reloads the grid rows.
    const int id = mdPozycje->RowId(at.row());
    // The other lines keep their numbers.
    if (RunLineOperation([&] {
            // The condition repeats the grid's check inside the database, so a line that came from
            // the invoice stays even if the grid shows old data. A null B_Z_FZ counts as typed by
            // hand.
            Query q(*Connection(),
                    QStringLiteral("DELETE FROM KFZ_X_POZYCJA WHERE ID = :ID AND X_KFZ = :K AND NOT COALESCE(B_Z_FZ, false)"));
            q.setParams({id, DocumentId});
            q.exec();
        }))
        SetModified(true);
}

bool TDokumentKFZForm::EditLineCell(int Row, const QString& Field, const QVariant& Value)
{
    if (!LinesLive())
        return false;
    const int id = mdPozycje->RowId(Row);
    const QString field = Field.toUpper();
    QVariant v = Value;
    // X_VAT carries the id of a rate and is stored as it came; other fields must parse as a
    // decimal. Parsing and the quantity check come before PostHeader, so refused input posts
    // nothing.
    if (field != QLatin1String("X_VAT")) {
        const auto d = Decimal::parseUserText(Value.toString());
        if (!d) {
            ShowError(QStringLiteral("Nieprawidłowa wartość."), this);
            return false;
        }
        if (field == QLatin1String("ILOSC")) {
            Decimal limit;
            try {
                limit = ReturnableQuantityOfLine(id);
            } catch (const DbError& e) {
                ShowError(e.message(), this);
                return false;
            }
            // A return never takes more than may still go back.
            if (*d + limit < Decimal()) {
                ShowInfo(QStringLiteral("Ilość towaru możliwa do zwrotu: %1").arg(kel::lines::FormatQuantity(limit, 8)), this);
                return false;
            }
        }
        v = QVariant::fromValue(*d);
    }
    if (!PostHeader())
        return false;
    const bool ok = RunLineOperation([&] {
        if (!QTowary->locate(QStringLiteral("ID"), id))
            throw DbError(QStringLiteral("Pozycja korekty nie istnieje."), QString(), QString());
        QTowary->edit();
        QTowary->setValue(field, v);
        QTowary->post();
    });
    if (ok)
        SetModified(true);
    return ok;
}

void TDokumentKFZForm::ShowLineSerialNumbers(int Row)
{
    const int invoiceLine = mdPozycje->Value(Row, QStringLiteral("X_FZ_X_POZYCJA")).toInt();
    kel::purchases::TReceiptLineOfInvoiceLine r;
    DbError error{QString()};
    // The lookup fills r through the captured reference; on failure the error is shown and r is
    // not used.
    if (!kel::db::RunUnderSavepoint(
            *Connection(),
            [&] { r = kel::purchases::ReceiptLineOfInvoiceLine(*Connection(), CorrectedInvoiceId(), invoiceLine); },
            &error)) {
        ShowError(error.message(), this);
        return;
    }
    // The serial number window works on one receipt line, so it opens only when exactly one
    // belongs to the invoice line; several or none end with a message.
    if (r.Count > 1) {
        ShowInfo(QStringLiteral("Z pozycją faktury powiązana jest większa ilość pozycji przyjęcia."), this);
        return;
    }
    if (r.Count == 0) {
        ShowInfo(QStringLiteral("Brak pozycji przyjecia."), this);
        return;
    }
    ShowEditNumerySeryjneForm(10, r.ReceiptLineId, r.ReceiptId, false, 0, false, false, Connection(), this);
}

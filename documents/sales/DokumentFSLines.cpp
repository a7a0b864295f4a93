// The lines of the sales invoice window: adding, changing and deleting
// them, the extra items and the packaging, the bulk changes, the barcode
// reader, and the lines a customer's lease or a price view brings. Each
// change runs under a savepoint of the window's transaction
// (RunLineOperation); the rules without widgets are TInvoiceLines.

#include "documents/sales/CenySprzedazy.h"
#include "documents/sales/DokumentFS.h"
#include "documents/sales/InvoiceGrid.h"
#include "documents/sales/InvoiceHeader.h"
#include "documents/sales/SalesQueries.h"

#include "core/DrukarkiGlobals.h"
#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "ui/MirtGridLayout.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentUtils.h"
#include "documents/generators/LeaseDocuments.h"
#include "documents/lines/ItemEditors.h"
#include "documents/pickers/SalesPicker.h"
#include "documents/stock/CostLots.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/InputDialogs.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/MirtLaunchers.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;
using kel::sales::TInvoiceLines;

namespace {


const QString AuditGroup = QStringLiteral("Dokumenty sprzedaży");

// Null and text that does not parse both come out as zero, so a caller cannot tell a missing value
// from a stored 0.
Decimal lineDecimal(const QVariant& V)
{
    if (V.isNull())
        return Decimal();
    return Decimal::parse(V.toString()).value_or(Decimal());
}

}  // namespace

// ------------------------------------------------------------------ lines

bool TDokumentFSForm::fiscalLimitAllows(bool& Consent)
{
    // The return value says whether a line may be added. Consent says something narrower: that the
    // user was asked and agreed to go over the fiscal limit. It is therefore cleared first and set
    // only on the last path; a count below the limit returns true with Consent still false.
    Consent = false;
    bool printer = false;
    try {
        printer = LoadDFConfig(false, this);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return false;
    }
    // Without a fiscal printer in the configuration the limit does not apply, and the lines are
    // not even counted.
    if (!printer)
        return true;
    int count = 0;
    try {
        count = TInvoiceLines(*Connection(), DocumentId).LineCount();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return false;
    }
    // The check runs before the new line exists, so one place must still be free. With a limit of
    // 10, nine lines pass and the tenth may be added; ten lines already fall through to the
    // refusal or the question.
    if (count <= kel::sales::FiscalLineLimit - 1)
        return true;
    // A receipt is refused outright, while an invoice may go over the limit if the user accepts
    // that it can no longer be fiscalised.
    if (IsReceipt) {
        ShowError(QStringLiteral("Maksymalna liczba pozycji dla paragonu fiskalnego wynosi %1").arg(kel::sales::FiscalLineLimit),
                  this);
        return false;
    }
    if (!AskQuestion(QStringLiteral("Faktura z liczbą pozycji większą od %1 nie będzie mogła zostać sfiskalizowana."
                                    "Kontynuować operację?")
                         .arg(kel::sales::FiscalLineLimit),
                     this, true, QStringLiteral("Kel")))
        return false;
    Consent = true;
    return true;
}

int TDokumentFSForm::currentWarehouse() const
{
    return GetCurrentWarehouse();
}

// The picker is given QPozycje and adds the lines itself; this method prepares its input, finds
// out afterwards whether anything was added, and renumbers. The limit is checked before
// PostHeader, so a refusal there leaves the header unposted.
void TDokumentFSForm::AddLine()
{
    if (!LinesLive())
        return;
    bool consent = false;
    if (!fiscalLimitAllows(consent))
        return;
    if (!PostHeader())
        return;
    // The header fields are read after PostHeader, so the picker starts from the posted date,
    // receipt flag and order. LimitAccepted carries the user's answer along, so the picker can
    // tell that going over the limit was agreed.
    QVariantMap values{
        {QStringLiteral("DocumentKind"), 3},
        {QStringLiteral("DocumentId"), DocumentId},
        {QStringLiteral("WarehouseId"), currentWarehouse()},
        {QStringLiteral("CustomerId"), CustomerId},
        {QStringLiteral("Date"), QDokument->field(QStringLiteral("DATA")).asDateTime()},
        {QStringLiteral("GrossPricing"), GrossMode()},
        {QStringLiteral("ProForma"), IsProForma},
        {QStringLiteral("Advance"), IsAdvance},
        {QStringLiteral("Receipt"), QDokument->field(QStringLiteral("B_PF")).asBoolean()},
        {QStringLiteral("LimitAccepted"), consent},
        {QStringLiteral("SalesOrderId"), QDokument->field(QStringLiteral("X_ZMO")).asInteger()},
    };
    // Taken from the grid model but compared below with the record count of QPozycje, so the two
    // must be in step when the picker opens.
    const int before = mdPozycje->rowCount();
    TBaseForm* picker = ShowSelectTowarDoFakturyForm(this, Connection(), QPozycje, values, QVat, 0);
    if (!picker)
        return;
    // The property has to be read before the picker is deleted. It also covers the case the count
    // misses: when the number of records is the same as before, LinesAdded alone tells that the
    // lines were touched.
    const bool added = picker->property("LinesAdded").toBool();
    delete picker;
    if (added || QPozycje->recordCount() != before) {
        LinesChanged = true;
        // AmountsChanged is raised only for an invoice that is not new; the other line operations
        // here follow the same rule.
        if (!IsNew)
            AmountsChanged = true;
        SetModified(true);
        RunLineOperation([this] { RenumberInvoiceLines(); });
    }
}

// The record of QPozycje is put into edit, bound to the editor, and either posted under a
// savepoint or cancelled. Each way out has to leave the query in the Browse state, because the
// other line operations use the same query and call edit on it again.
void TDokumentFSForm::ChangeLine()
{
    if (!LinesLive() || mdPozycje->rowCount() == 0 || SelectedLineIds().size() != 1)
        return;
    const int row = GridPozycje->currentIndex().row();
    // The grid row is turned into an ID and the query is positioned by that ID, so the method does
    // not depend on the grid and the query having the same row order.
    const int id = mdPozycje->RowId(row);
    if (id <= 0 || !QPozycje->locate(QStringLiteral("ID"), id))
        return;
    kel::db::Connection& c = *Connection();
    const int goods = QPozycje->field(QStringLiteral("X_TOWAR")).asInteger();
    TEditTowarDoFakturyPozycjaForm editor(this, &c);
    editor.setWindowTitle(QStringLiteral("Pozycja faktury"));
    editor.GrossPrices = GrossMode();
    editor.HistoryGoodsId = goods;
    try {
        editor.SetGoods(QPozycje->field(QStringLiteral("NAZWATOWARU")).asString(),
                        QPozycje->field(QStringLiteral("SYMBOL")).asString());
        const int costKind = QPozycje->field(QStringLiteral("KOSZT_TYPDOKUMENTU")).asInteger();
        const int costLine = QPozycje->field(QStringLiteral("KOSZT_IDDOKUMENTU")).asInteger();
        // Only goods with a cost line have a lot to describe; a service, or a line without a cost
        // document, leaves the text empty.
        if (QPozycje->field(QStringLiteral("B_USLUGA")).asInteger() == 0 && costLine > 0)
            DescribeCostLotSource(costKind, costLine, &c, editor.LotText);
        // Reference prices for the customer.
        if (const QVariantMap r = kel::sales::GoodsReferencePrices(c, CustomerId, goods); !r.isEmpty()) {
            const kel::pickers::TSalesReferenceTexts t = kel::pickers::SalesReferenceTexts(r);
            editor.SuggestedPriceText = t.Suggested;
            editor.MinPriceText = t.Min;
            editor.MaxPriceText = t.Max;
            editor.SpecialPriceText = t.Special;
        }
        if (const auto last = kel::sales::LastSalePrice(c, CustomerId, goods, id))
            editor.LastSalePriceText = kel::FormatAmount(last->first, 2) + QLatin1Char(' ') + last->second;
        const Decimal stock = lineDecimal(
            kel::sales::WarehouseStock(c, QPozycje->field(QStringLiteral("X_MAGAZYN")).asInteger(), goods));
        // The line's own quantity is added to the warehouse stock: a line of 5 with 3 in stock
        // offers 8. It is read before edit, so it is the stored quantity. A null stock counts as
        // zero.
        editor.AvailableQuantity = QPozycje->field(QStringLiteral("ILOSC")).asDecimal() + stock;
        QPozycje->edit();
        editor.Bind(*QPozycje);
    } catch (const DbError& e) {
        // The error may come from the price queries, before edit was called, or from Bind, after
        // it. Cancel is due only in the second case, hence the look at the state.
        if (QPozycje->state() != Query::State::Browse)
            QPozycje->cancel();
        ShowError(e.message(), this);
        return;
    }
    if (editor.ShowModal() != mrOk) {
        QPozycje->cancel();
        RefreshLines(id);
        return;
    }
    LinesChanged = true;
    if (!IsNew)
        AmountsChanged = true;
    SetModified(true);
    RunLineOperation([this] { QPozycje->post(); });
    // A refused post leaves the record in edit with the rejected values. Cancelling drops them and
    // brings the query back to Browse.
    if (QPozycje->state() != Query::State::Browse)
        QPozycje->cancel();
}

void TDokumentFSForm::DeleteLines()
{
    if (!LinesLive() || mdPozycje->rowCount() == 0)
        return;
    const QVector<int> ids = SelectedLineIds();
    if (ids.isEmpty())
        return;
    TInvoiceLines lines(*Connection(), DocumentId);
    // Every selected line is checked: one with an advance keeps them all.
    int withAdvance = 0;
    // The advance check comes before the question, so the user is not asked to confirm a deletion
    // that would then be refused.
    try {
        withAdvance = lines.LineWithAdvance(ids);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (withAdvance > 0) {
        ShowInfo(QStringLiteral("Nie można usunąć pozycji ponieważ pobrano do niej zaliczkę"), this);
        return;
    }
    if (!AskQuestion(QStringLiteral("Czy usunąć wybrane pozycje?"), this, false, QStringLiteral("Usuń pozycje")))
        return;
    LinesChanged = true;
    if (!IsNew)
        AmountsChanged = true;
    // Deleting and renumbering share one savepoint: if the renumbering fails, the deleted lines
    // come back too, and the invoice is not left with gaps in its numbering.
    RunLineOperation([&] {
        lines.DeleteLines(ids);
        RenumberInvoiceLines();
    });
    SetModified(true);
}

void TDokumentFSForm::AddLinesFromSalesOrder(int OrderId)
{
    if (!LinesLive())
        return;
    // An OrderId of 0 means the user picks the order from the customer's list. A positive one is
    // used without asking, and a result of 0 or less from the picker ends the method with nothing
    // changed.
    if (OrderId == 0)
        OrderId = ShowSelectZMOForm(this, CustomerId);
    if (OrderId <= 0)
        return;
    const bool gross = GrossMode();
    LinesChanged = true;
    if (!IsNew)
        AmountsChanged = true;
    // Merging the order and renumbering stand or fall together, and the window is marked as
    // modified only when both went through.
    if (RunLineOperation([&] {
            TInvoiceLines(*Connection(), DocumentId).MergeSalesOrder(OrderId, gross);
            RenumberInvoiceLines();
        }))
        SetModified(true);
}

void TDokumentFSForm::AddExtraItem()
{
    if (!LinesLive())
        return;
    // The form is handed the query of the extra items and its result is not read here, so the
    // steps below run however it was closed.
    ShowSelectPozycjaDodatkowaForm(this, QPozycjeDodatkowe);
    RunLineOperation([this] {
        if (!IsNew)
            AmountsChanged = true;
    });
    RefreshExtraGrids();
}

void TDokumentFSForm::DeleteExtraItem()
{
    if (!LinesLive() || mdPozycjeDodatkowe->rowCount() == 0)
        return;
    const QModelIndex i = GridPozycjeDodatkowe->currentIndex();
    // Without a current cell the first row is taken; the row count checked above guarantees that
    // there is one.
    const int id = mdPozycjeDodatkowe->RowId(i.isValid() ? i.row() : 0);
    const bool deleted = RunLineOperation([&] { TInvoiceLines(*Connection(), DocumentId).DeleteExtraItem(id); });
    // The grids are reread after a failure as well, so they show what the database holds and not
    // what was attempted.
    RefreshExtraGrids();
    if (deleted) {
        if (!IsNew)
            AmountsChanged = true;
        SetModified(true);
    }
}

void TDokumentFSForm::AddPackaging()
{
    if (!LinesLive())
        return;
    TIntegerDynArray chosen;
    if (ShowListOpakowanieFormSelect(chosen, this) != mrOk || chosen.isEmpty())
        return;
    QVector<int> ids(chosen.begin(), chosen.end());
    // Packaging is kept apart from the invoice lines: neither LinesChanged nor AmountsChanged is
    // raised, here or in DeletePackaging, and only the extra grids are refreshed.
    const bool added = RunLineOperation([&] { TInvoiceLines(*Connection(), DocumentId).AddPackaging(ids); }, false);
    RefreshExtraGrids();
    if (added)
        SetModified(true);
}

void TDokumentFSForm::DeletePackaging()
{
    if (!LinesLive() || mdOpakowania->rowCount() == 0)
        return;
    const QModelIndex i = GridOpakowania->currentIndex();
    const int row = i.isValid() ? i.row() : 0;
    // The ID is taken before the question opens, so the packaging named in the question is the one
    // that gets deleted.
    const int id = mdOpakowania->RowId(row);
    if (!AskQuestion(QStringLiteral("Czy chcesz usunąć opakownie „%1”?").arg(mdOpakowania->Value(row, QStringLiteral("NAZWA")).toString()),
                     this, true, QStringLiteral("Kel")))
        return;
    const bool deleted = RunLineOperation([&] { TInvoiceLines(*Connection(), DocumentId).DeletePackaging(id); }, false);
    RefreshExtraGrids();
    if (deleted)
        SetModified(true);
}

void TDokumentFSForm::BulkUpdate(const Decimal& NetPrice, int VatId)
{
    if (!LinesLive())
        return;
    const QVector<int> ids = SelectedLineIds();
    LinesChanged = true;
    // Price and VAT rate go to the selected lines in one call under one savepoint, so a failure
    // cannot leave some lines changed and others not.
    RunLineOperation([&] { TInvoiceLines(*Connection(), DocumentId).BulkUpdate(ids, NetPrice, VatId); });
    SetModified(true);
}

void TDokumentFSForm::CompletePrices(bool Ask)
{
    if (!LinesLive())
        return;
    // The question appears only when the caller wants it and the invoice is not new; on a new
    // invoice the prices are completed straight away, even with Ask set.
    if (Ask && !IsNew &&
        !AskQuestion(QStringLiteral("Czy uzupełnić zerowe ceny netto i domyślne rabaty wg cennika?"), this, true,
                     QStringLiteral("Kel")))
        return;
    // Created after the question, so the busy cursor does not cover the dialog; it lasts until the
    // method returns.
    TWaitCursor wait;
    RunLineOperation([&] { TInvoiceLines(*Connection(), DocumentId).CompletePrices(CustomerId); });
}

void TDokumentFSForm::NotesFromGoods()
{
    if (!LinesLive())
        return;
    QString notes;
    try {
        notes = TInvoiceLines(*Connection(), DocumentId).NotesFromGoods();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (notes.isEmpty())
        return;
    // The text is appended with no separator and no look at what is already there: "A" followed by
    // "B" becomes "AB", so any line break must come with the collected notes. An empty result has
    // returned above, without touching the header.
    QDokument->setValue(QStringLiteral("UWAGI"), QDokument->field(QStringLiteral("UWAGI")).asString() + notes);
    PostHeader();
    showHeader();
    SetModified(true);
}

void TDokumentFSForm::ChangeNumber()
{
    // Changing the number of an issued invoice is a change of the invoice.
    if (!IsNew && !HasRight(CurrentUserId, Right::ModifySalesDocuments, true))
        return;
    // A new invoice starts from PreviousNumber, a saved one from the number in its record. The
    // same value is the old number in the audit entry.
    const QString before = IsNew ? PreviousNumber : QDokument->field(QStringLiteral("NR")).asString();
    QString number = before;
    int idx = QDokument->field(QStringLiteral("IDX")).asInteger();
    // The dialog gets number and idx by reference and changes them in place. Nothing is written to
    // the record until it is accepted.
    if (!NumberChangeDialog()(this, 3, 0, number, idx))
        return;
    bool ok = true;
    try {
        DbError error{QString()};
        // The header and the audit entry are written on the same connection under one savepoint,
        // so a changed number cannot stay without its entry, nor an entry without the change. A
        // refusal comes back as false with error filled in; what is thrown past the savepoint goes
        // to the catch below.
        ok = kel::db::RunUnderSavepoint(
            *Connection(),
            [&] {
                {
                    // The inner braces end the silence right after the post, before the audit
                    // entry is written.
                    Query::SilentChanges silent(*QDokument);
                    QDokument->setValue(QStringLiteral("IDX"), idx);
                    QDokument->setValue(QStringLiteral("NR"), number);
                    QDokument->post();
                }
                LogUserAction(Right::ModifySalesDocuments, AuditGroup, CurrentUserId,
                              QStringLiteral("Zmiana numeru dokumentu „%1” na „%2”")
                                  .arg(before, number),
                              *Connection());
            },
            &error);
        if (!ok) {
            // Drops the new IDX and NR from the record; otherwise the next post of the header
            // would try to write them again.
            QDokument->cancel();
            ShowError(error.message(), this);
        }
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        ok = false;
    }
    if (!ok)
        return;
    // The window's own copies follow only after the database has accepted the number. CaptionText
    // is rebuilt here because the export and the printout of the lines take their titles from it.
    NumberText = number;
    Idx = idx;
    NumberChangedByUser = true;
    CaptionText = QStringLiteral("%1 %2").arg(DocumentTitle, number);
    setWindowTitle(CaptionText);
    SetCaptionStripText(NumberText);
    SetModified(true);
}

void TDokumentFSForm::ShowLineSerialNumbers(int Row)
{
    const int line = mdPozycje->RowId(Row);
    kel::db::Connection& c = *Connection();
    try {
        // The window for serial numbers works on a single issue line, so the count decides: 0
        // means nothing has been issued, more than 1 is ambiguous and is only reported, and
        // exactly 1 goes on with the details in q.
        const kel::sales::TLineIssue q = kel::sales::FirstLineIssue(c, DocumentId, line);
        const int count = q.Count;
        if (count == 0) {
            ShowInfo(QStringLiteral("Brak pozycji wydania."), this);
            return;
        }
        if (count > 1) {
            ShowInfo(QStringLiteral("Z pozycją faktury powiązana jest większa ilość pozycji wydania."), this);
            return;
        }
        ShowNumerySeryjneDlaDokumentu(11, q.Id, q.IssueId, q.GoodsId, int(q.Quantity.toLongLong()), q.SourceKind,
                                      q.SourceLine, q.WarehouseId, true, false, DM->MirtConnection,
                                      this);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TDokumentFSForm::LinkIssueLines()
{
    if (ViewMode || mdPozycje->rowCount() == 0)
        return;
    const QModelIndex i = GridPozycje->currentIndex();
    const int row = i.isValid() ? i.row() : 0;
    const QString symbol = mdPozycje->Value(row, QStringLiteral("SYMBOL")).toString();
    // The symbol with its brackets is left out when blank. The four texts go in through one arg
    // call, which substitutes them in a single pass, so a goods name that happens to contain "%3"
    // is not taken for a placeholder.
    const QString text = QStringLiteral("%1. %2%3; %4 %5")
                             .arg(mdPozycje->Value(row, QStringLiteral("LP")).toInt())
                             .arg(mdPozycje->Value(row, QStringLiteral("TOWAR")).toString(),
                                  symbol.trimmed().isEmpty() ? QString() : QStringLiteral(" [%1]").arg(symbol),
                                  FormatGridNumber(mdPozycje->Value(row, QStringLiteral("ILOSC")), 3),
                                  mdPozycje->Value(row, QStringLiteral("JEDNOSTKAMIARY")).toString());
    const bool service = mdPozycje->Value(row, QStringLiteral("B_USLUGA")).toInt() != 0;
    // A service passes 0 in place of a goods ID, since it has no stock of its own to be matched
    // with an issue line.
    const int goods = service ? 0 : mdPozycje->Value(row, QStringLiteral("X_TOWAR")).toInt();
    if (ShowEditKosztUslugiForm(this, DocumentId, CaptionText, Connection(), goods, text, mdPozycje->RowId(row))) {
        RefreshLines();
        SetModified(true);
    }
}

void TDokumentFSForm::ShowLinePurchaseSource()
{
    if (!HasRight(CurrentUserId, Right::ViewWarehouseDocuments, true))
        return;
    const QVector<int> selected = SelectedLineIds();
    if (selected.size() != 1)
        return;
    // The row is looked up from the selected ID and not from the current cell, which need not be
    // in the selected row. A service is left out because it has no warehouse source.
    const int row = mdPozycje->RowOfId(selected.first());
    if (row < 0 || mdPozycje->Value(row, QStringLiteral("B_USLUGA")).toInt() != 0)
        return;
    try {
        const kel::sales::TLineCostSource source = kel::sales::LineCostSource(*Connection(), selected.first());
        if (source.Kind <= 0 || source.Line <= 0) {
            ShowInfo(QStringLiteral("Towar z tej pozycji nie został jeszcze wydany z magazynu."), this);
            return;
        }
        // The line goes before the kind here, the reverse of DescribeCostLotSource in ChangeLine.
        ShowListKosztForm(this, NumberText, source.Line, source.Kind);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TDokumentFSForm::ShowWarehouseDocuments()
{
    // A link names the invoice row: the header goes first.
    if (!ViewMode && QDokument->isOpen() && !PostHeader())
        return;
    // In view mode the list can still be opened, but nothing is marked as modified or reread
    // afterwards, whatever it returns.
    if (!ShowListKosztyFakturyForm(DocumentId, ViewMode, Connection(), this) || ViewMode)
        return;
    SetModified(true);
    RefreshRelatedDocuments();
    RefreshLines();
    RefreshHeader();
    // The save no longer issues the goods itself.
    StockDocsEdited = true;
    RefreshIssueState();
}

void TDokumentFSForm::ExportLines()
{
    ExportGridToXls(GridPozycje, this, QStringLiteral("Pozycje ") + CaptionText, QString());
}

void TDokumentFSForm::PrintLines()
{
    PrintGrid(GridPozycje, CaptionText);
}

// The value is checked first, then the header is posted, then one field of one line is written
// under a savepoint, and only then come the flags and the stock notice. False means the line was
// not changed.
bool TDokumentFSForm::EditLineCell(int Row, const QString& Field, const QVariant& Value)
{
    if (!LinesLive())
        return false;
    if (m_vatColumnOnly && Field.compare(QLatin1String("X_VAT"), Qt::CaseInsensitive) != 0)
        return false;
    const int id = mdPozycje->RowId(Row);
    const QString field = Field.toUpper();
    QVariant v = Value;
    std::optional<Decimal> shortage;
    // Only the quantity and the two prices are parsed as numbers. Any other field is written as it
    // came, so a null value clears it, which is how Backspace takes off a discount.
    if (field == QLatin1String("ILOSC") || field == QLatin1String("CENANETTO") || field == QLatin1String("CENABRUTTO")) {
        const auto d = Decimal::parseUserText(Value.toString());
        if (!d) {
            ShowError(QStringLiteral("Nieprawidłowa wartość."), this);
            return false;
        }
        v = QVariant::fromValue(*d);
        if (field == QLatin1String("ILOSC")) {
            kel::sales::TQuantityContext x;
            x.LineId = id;
            x.GoodsId = mdPozycje->Value(Row, QStringLiteral("X_TOWAR")).toInt();
            x.WarehouseId = mdPozycje->Value(Row, QStringLiteral("X_MAGAZYN")).toInt();
            // The grid still holds the quantity from before the edit; the new one is passed to the
            // check separately, as *d.
            x.CurrentQuantity = lineDecimal(mdPozycje->Value(Row, QStringLiteral("ILOSC")));
            x.CostKind = mdPozycje->Value(Row, QStringLiteral("KOSZT_TYPDOKUMENTU")).toInt();
            x.CostLine = mdPozycje->Value(Row, QStringLiteral("KOSZT_IDDOKUMENTU")).toInt();
            x.ProForma = IsProForma;
            x.Advance = IsAdvance;
            x.Final = IsFinal;
            x.NewDocument = IsNew;
            x.DeliveryChoice = MirtValues.ZKART;
            x.NegativeStock = MirtValues.B_BRAKIMAGAZYNOWE;
            kel::sales::TQuantityCheck check;
            try {
                check = kel::sales::CheckLineQuantity(*Connection(), x, *d);
            } catch (const DbError& e) {
                ShowError(e.message(), this);
                return false;
            }
            // The check has two outcomes of different weight: an Error stops the edit, while a
            // Shortage lets it through and is kept to be shown once the write has succeeded.
            if (!check.Error.isEmpty()) {
                ShowError(check.Error, this);
                return false;
            }
            // A price of 0 is accepted, and anything below it, such as -0.01, is refused in the
            // branch that follows. Quantities do not reach that branch; their limits are up to
            // CheckLineQuantity.
            shortage = check.Shortage;
        } else if (*d < Decimal()) {
            ShowError(QStringLiteral("Wprowadzana cena nie może być mniejsza od 0."), this);
            return false;
        }
    }
    // Posted only after the value has passed its checks, so a mistyped number does not cause a
    // write of the header.
    if (!PostHeader())
        return false;
    const QDateTime dateBefore = QDokument->field(QStringLiteral("DATA")).asDateTime();
    const bool ok = RunLineOperation([&] {
        // A line that has disappeared in the meantime is raised as a DbError, so it ends the
        // operation the same way as a refused write.
        if (!QPozycje->locate(QStringLiteral("ID"), id))
            throw DbError(QStringLiteral("Pozycja faktury nie istnieje."), QString(), QString());
        QPozycje->edit();
        QPozycje->setValue(field, v);
        try {
            QPozycje->post();
        } catch (...) {
            // The query must leave the edit state before the error travels on; rethrowing is what
            // makes the operation fail and return false.
            QPozycje->cancel();
            throw;
        }
    });
    if (!ok)
        return false;
    SetModified(true);
    if (!IsNew)
        AmountsChanged = true;
    if (field == QLatin1String("ILOSC")) {
        LinesChanged = true;
        StockShortage = shortage;
        if (StockShortage) {
            const Decimal available = *StockShortage;
            // The member is emptied before the message opens, so whatever runs while it is on the
            // screen finds no shortage waiting to be reported a second time.
            StockShortage.reset();
            ShowInfo(kel::sales::StockShortageMessage(available), this, QStringLiteral("Kel"), 430, 180);
        }
    }
    // A line change must not move the invoice's date.
    if (QDokument->field(QStringLiteral("DATA")).asDateTime() != dateBefore) {
        QDokument->setValue(QStringLiteral("DATA"), dateBefore);
        PostHeader();
        showHeader();
    }
    return true;
}

// ------------------------------------------------------------------ barcode

bool TDokumentFSForm::BarcodeMode() const
{
    return actCzytnik->isChecked();
}

void TDokumentFSForm::SetBarcodeMode(bool On)
{
    if (actCzytnik->isChecked() != On) {
        // The method can be called with the action in either state. Blocking the signals while the
        // check mark is brought into line keeps that change from setting off the action's own
        // handlers.
        QSignalBlocker block(actCzytnik);
        actCzytnik->setChecked(On);
    }
    pnlCzytnik->setVisible(On);
    GridPozycje->setSelectionBehavior(QAbstractItemView::SelectRows);
    Scanner->SetOn(On);
    if (On) {
        GridPozycje->setFocus();
        // Scanning needs a customer for the prices, so an invoice without one gets the customer
        // from the settings. This is skipped while the window is loading or its lines cannot be
        // changed, and when the setting is empty.
        if (CustomerId == 0 && MirtValues.X_FIRMA > 0 && LinesLive() && !Loading) {
            SetCustomer(MirtValues.X_FIRMA);
            showHeader();
        }
    }
}

QString TDokumentFSForm::BarcodeTyped() const
{
    return Scanner->Capture.Typed();
}

kel::lines::TBarcodeCapture& TDokumentFSForm::BarcodeCapture()
{
    return Scanner->Capture;
}

// Returning true consumes the key, so the grid does not handle it as well. Combinations not listed
// here, such as Ctrl+Shift+Delete, go on to the base class.
bool TDokumentFSForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == GridPozycje && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // Delete alone (or with Ctrl) does nothing in the lines: Shift+Delete deletes.
        if (key->key() == Qt::Key_Delete &&
            (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::ControlModifier))
            return true;
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ShiftModifier) {
            DeleteLines();
            return true;
        }
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            AddLine();
            return true;
        }
        // Backspace in the discount column takes the discount off.
        const QModelIndex current = GridPozycje->currentIndex();
        if (key->key() == Qt::Key_Backspace && current.isValid() &&
            current.column() == mdPozycje->ColumnOf(QStringLiteral("RABATNAZWA")) && LinesLive()) {
            // The column shows the discount's name, but the field written is its reference,
            // X_RABAT. The key is consumed even when EditLineCell refuses the change.
            EditLineCell(current.row(), QStringLiteral("X_RABAT"), QVariant());
            return true;
        }
    }
    return TBaseDokumentForm::eventFilter(Watched, Event);
}

// A scan either raises the quantity of a line that already has these goods or inserts a new line.
// Whatever may need the user, resolving the code and picking the lot, comes before the savepoint,
// so abandoning it leaves nothing to undo.
bool TDokumentFSForm::AddLineByBarcode(const QString& Code)
{
    if (!LinesLive() || Code.trimmed().isEmpty())
        return false;
    kel::db::Connection& c = *Connection();
    kel::lines::TScannedGoods g;
    try {
        g = kel::lines::ResolveScannedCode(this, c, Code);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return false;
    }
    if (g.GoodsId < 1)
        return false;
    const int goods = g.GoodsId;
    const int warehouse = currentWarehouse();
    const QDateTime date = QDokument->field(QStringLiteral("DATA")).asDateTime();
    TCostLot lot;
    // A pro forma or an advance invoice takes no cost lot, so lot keeps its default values, and
    // these go into the new line's purchase price and cost fields.
    if (!IsProForma && !IsAdvance) {
        if (!PickCostLot(this, goods, warehouse, true, DocumentId, &c, date, Decimal(1), lot))
            return false;
    }
    // An empty quantity field in the reader panel counts as 1.
    const Decimal quantity =
        kel::lines::ScannedQuantity(Decimal(), g.Pack, edtIloscCzytnik->value().value_or(Decimal(1)));
    bool ok = false;
    const bool gross = GrossMode();
    ok = RunLineOperation([&] {
        TInvoiceLines lines(c, DocumentId);
        const int existing = lines.FirstLineOfGoods(goods);
        // Only the quantity is passed on for an existing line: a line of 2 scanned again with
        // quantity 1 becomes 3. The price and the lot worked out for this scan serve new lines
        // only. The return leaves just the lambda, so the operation still completes.
        if (existing > 0) {
            lines.IncreaseQuantity(existing, quantity);
            return;
        }
        kel::sales::TNewInvoiceLine l;
        l.GoodsId = goods;
        l.UnitId = g.UnitId;
        l.VatId = g.VatId;
        l.WarehouseId = warehouse;
        l.Quantity = quantity;
        // The next number after the rows in the grid: with three lines the new one gets 4.
        l.Lp = mdPozycje->rowCount() + 1;
        l.Gross = gross;
        // The price has to match the invoice's mode, as l.Gross tells how it is to be read. The
        // net price also depends on the lot's price, which is why the lot is picked first.
        l.Price = gross ? GetCustomerGrossPrice(goods, CustomerId) : GetCustomerSalePrice(goods, CustomerId, lot.Price);
        l.PurchasePrice = lot.Price;
        l.CostKind = lot.SourceKind;
        l.CostLine = lot.SourceLineId;
        // Trimmed before the cut to 30 characters, so leading blanks do not use up places of the
        // code.
        l.Barcode = Code.trimmed().left(30);
        lines.InsertLine(l);
    });
    if (ok) {
        LinesChanged = true;
        if (!IsNew)
            AmountsChanged = true;
        SetModified(true);
    }
    return ok;
}

// ------------------------------------------------------------------ lease and prices

void TDokumentFSForm::OfferLeaseBilling()
{
    // The lease fields are set whether or not anything is billed. HasActiveLease is true only on a
    // new invoice, while LeaseId and LeaseIssueId name the first active lease on a saved one too,
    // or 0 when there is none.
    kel::db::Connection& c = *Connection();
    QVector<kel::sales::TActiveLease> leases;
    try {
        leases = kel::sales::ActiveLeases(c, CustomerId, DocumentId);
        HasActiveLease = !leases.isEmpty() && IsNew;
        LeaseId = leases.isEmpty() ? 0 : leases.first().Id;
        LeaseIssueId = leases.isEmpty() ? 0 : leases.first().IssueId;
        if (!HasActiveLease || !kel::sales::LeaseDueForBilling(c, LeaseId))
            return;
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (!AskQuestion(QStringLiteral("Wybrany kontrahent ma aktywną dzierżawę.\r\nCzy chcesz ją rozliczyć na tej fakturze?"),
                     this, true, QStringLiteral("Kel")))
        return;
    bool added = false;
    for (const kel::sales::TActiveLease& lease : leases) {
        QDate from, to;
        const Decimal amount = EditLeasePeriod(lease.Id, c, from, to, true, this);
        // An amount of zero or less adds no line, and the loop moves on to the next lease.
        if (amount <= Decimal())
            continue;
        // Each billing goes in under a savepoint: a refused one leaves the
        // others and the invoice as they were.
        try {
            DbError error{QString()};
            if (kel::db::RunUnderSavepoint(
                    c, [&] { kel::sales::AddLeaseBillingLine(c, DocumentId, lease, from, to, amount); }, &error))
                added = true;
            else
                ShowError(error.message(), this);
        } catch (const DbError& e) {
            ShowError(e.message(), this);
        }
    }
    // The refresh is done once, after the last lease. The lines may not have been opened yet at
    // this point, so they are reread only if their query is open; the header is reread in any
    // case.
    if (added) {
        LinesChanged = true;
        if (QPozycje->isOpen())
            RefreshLines();
        RefreshHeader();
        SetModified(true);
    }
}

void TDokumentFSForm::ShowLinePrices()
{
    const int row = GridPozycje->currentIndex().row();
    // The row is -1 when the grid has no current cell, and a line without a goods ID has no prices
    // to show; both end quietly.
    if (row < 0)
        return;
    const int goods = mdPozycje->Value(row, QStringLiteral("X_TOWAR")).toInt();
    if (goods <= 0)
        return;
    ShowSalesPriceInfo(this, goods, CustomerId);
}

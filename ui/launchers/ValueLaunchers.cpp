// Launchers of the dialogs that collect a few values or a confirmation for a
// document.
#include "ui/launchers/FormLauncher.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/LauncherShapes.h"

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;
using namespace kel::launch;

// CurrencyId goes in as the starting currency and comes out as the chosen one; Rate, RateDate and
// CrossRate are outputs only. Nothing is written unless the dialog ends with OK. The return value
// is the modal result, so callers compare it with 1 and do not treat it as a bool.
int ShowKalkulatorWalutForm(int& CurrencyId, Decimal& Rate, QDate& RateDate, QWidget* Owner, Decimal& CrossRate,
                            const QDate& DocumentDate)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Values = {{QStringLiteral("CurrencyId"), CurrencyId}, {QStringLiteral("DocumentDate"), DocumentDate}};
    const TRunResult r = RunEditorRow(Row("ShowKalkulatorWalutForm"), run);
    if (r.Ok()) {
        const QVariantMap& v = r.Results;
        // Each key is tested before it is copied. Without the test, a key the dialog left out
        // would turn the caller's value into 0 or an empty date; with it, currency 3 stays 3.
        if (v.contains(QStringLiteral("CurrencyId")))
            CurrencyId = v.value(QStringLiteral("CurrencyId")).toInt();
        if (v.contains(QStringLiteral("Rate")))
            Rate = v.value(QStringLiteral("Rate")).value<Decimal>();
        if (v.contains(QStringLiteral("RateDate")))
            RateDate = v.value(QStringLiteral("RateDate")).toDate();
        if (v.contains(QStringLiteral("CrossRate")))
            CrossRate = v.value(QStringLiteral("CrossRate")).value<Decimal>();
    }
    return r.ModalResult;
}

bool ShowEditMultiCenaForm(QWidget* Owner, QVariant& DiscountId, bool& IsMarkup, QVariant& CurrencyId,
                           QVariant& Markup, QVariant& Price)
{
    // All outputs are reset before the window opens, so a cancel leaves nulls and not the values
    // of an earlier call.
    DiscountId = CurrencyId = Markup = Price = QVariant();
    IsMarkup = false;
    TEditorRun run;
    run.Owner = Owner;
    const TRunResult r = RunEditorRow(Row("ShowEditMultiCenaForm"), run);
    if (!r.Ok())
        return false;
    const QVariantMap& v = r.Results;
    // Ids and amounts stay QVariant so that "not given" remains distinct from 0. A missing key
    // gives an invalid QVariant, which a caller can tell from a typed zero.
    DiscountId = v.value(QStringLiteral("DISCOUNT_ID"));
    CurrencyId = v.value(QStringLiteral("CURRENCY_ID"));
    IsMarkup = v.value(QStringLiteral("IS_MARKUP")).toBool();
    Markup = v.value(QStringLiteral("MARKUP"));
    Price = v.value(QStringLiteral("PRICE"));
    return true;
}

// Fills Values from the dialog's results. The struct is reset first, so after a false return it
// holds defaults and nothing of the caller's earlier content.
bool ShowEditCenaMinMaxForm(QWidget* Owner, TCenaMinMaxValues& Values)
{
    Values = TCenaMinMaxValues();
    TEditorRun run;
    run.Owner = Owner;
    const TRunResult r = RunEditorRow(Row("ShowEditCenaMinMaxForm"), run);
    if (!r.Ok())
        return false;
    const QVariantMap& v = r.Results;
    // Reads one amount, with zero for a missing, null or unsuitable value. Both tests are needed:
    // canConvert judges the type alone, so a null value of a fitting type would pass it.
    auto amount = [&v](const char* Key) {
        const QVariant value = v.value(QString::fromLatin1(Key));
        return value.canConvert<Decimal>() && !value.isNull() ? value.value<Decimal>() : Decimal();
    };
    Values.Min = amount("MIN");
    Values.Max = amount("MAX");
    Values.Suggested = amount("SUGGESTED");
    Values.Price1 = amount("PRICE1");
    Values.Price2 = amount("PRICE2");
    Values.Purchase = amount("PURCHASE");
    // The currency is kept as QVariant, so a missing one can still be seen, while a missing markup
    // below becomes 0.
    Values.CurrencyId = v.value(QStringLiteral("CURRENCY_ID"));
    Values.IsMarkup = v.value(QStringLiteral("IS_MARKUP")).toBool();
    Values.Markup = v.value(QStringLiteral("MARKUP")).toInt();
    return true;
}

bool ShowEditCenaNettoForm(QWidget* Owner, Decimal& NetPrice, int& VatId)
{
    // Both outputs are zeroed first, so a cancelled dialog leaves 0 in each.
    NetPrice = Decimal();
    VatId = 0;
    TEditorRun run;
    run.Owner = Owner;
    const TRunResult r = RunEditorRow(Row("ShowEditCenaNettoForm"), run);
    if (!r.Ok())
        return false;
    NetPrice = r.Results.value(QStringLiteral("NET_PRICE")).value<Decimal>();
    VatId = r.Results.value(QStringLiteral("VAT_ID")).toInt();
    // OK alone is not enough: at least one value must have been given. A price of 0 with VAT id 5
    // is true, 0 and 0 is false. The caller still has to check which of the two was filled in.
    return !NetPrice.isZero() || VatId != 0;
}

// The form for callers who need no record of who accepted; it passes a null user pointer to the
// full version below.
bool ShowAkceptacja(const QString& Message, QWidget* Owner, kel::db::Connection* Connection, ::Right Right)
{
    return ShowAkceptacja(Message, Owner, Connection, Right, nullptr);
}

bool ShowAkceptacja(const QString& Message, QWidget* Owner, kel::db::Connection* Connection, ::Right Right,
                    int* AcceptedUserId)
{
    // Cleared before the dialog runs, so a refusal can never leave the id of an earlier accepting
    // user behind.
    if (AcceptedUserId)
        *AcceptedUserId = 0;
    TEditorRun run;
    run.Owner = Owner;
    run.Connection = Connection;
    // The right travels as its numeric id from RightId, not as the enum value. It is the right to
    // be accepted by another user, and it is separate from any right of the row itself.
    run.Values = {{QStringLiteral("Message"), Message}, {QStringLiteral("Right"), RightId(Right)}};
    // Without the window nothing is accepted.
    const TRunResult r = RunEditorRow(Row("ShowAkceptacja"), run);
    // The user id is copied on acceptance only. The return value does not depend on it, so true
    // with an id of 0 means that the dialog gave none.
    if (r.Ok() && AcceptedUserId)
        *AcceptedUserId = r.Results.value(QStringLiteral("USER_ID")).toInt();
    return r.Ok();
}

// ---- stock issue

namespace {

// The batch views of the goods list and the reports read on a transaction
// of their own, opened only once the window is known to exist.
void runOnOwnTransaction(const char* Name, QWidget* Owner, int GoodsId, const QVariantMap& Values)
{
    const TLauncherRow& row = Row(Name);
    // The right and the window are checked before a connection is opened, so a refusal leaves
    // nothing to close.
    if (!CheckRight(row) || !Available(row, Owner))
        return;
    std::unique_ptr<Connection> own = OpenOwnTransaction(Owner);
    if (!own)
        return;
    TEditorRun run;
    run.Owner = Owner;
    run.Id = GoodsId;
    // The run borrows the connection, which stays owned here until the dialog has returned.
    run.Connection = own.get();
    run.Values = Values;
    // The right was tested above. The flag says so to RunEditorRow, which would otherwise have
    // reason to test it again.
    run.RightChecked = true;
    RunEditorRow(row, run);
    // The connection is dropped only after the run, as the dialog reads through it. The result of
    // the run is not kept: these are views with nothing to hand back.
    DropConnection(own);
}

// Runs one of the two warehouse dialogs on the caller's connection. The document id is given both
// as the run's Id and as the DocumentId value. True means the dialog ended with OK.
bool runWarehouseDialog(const char* Name, QWidget* Owner, int DocumentId, Connection* Connection)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Id = DocumentId;
    run.Connection = Connection;
    run.Values = {{QStringLiteral("DocumentId"), DocumentId}};
    return RunEditorRow(Row(Name), run).Ok();
}

} // namespace

// Shows the batches of one goods item in one warehouse at a moment in time. Quantity is wrapped
// with fromValue because Decimal is not a type that QVariant can take directly.
void ShowCostLotsOfGoods(QWidget* Owner, int GoodsId, int WarehouseId, const QDateTime& At, const Decimal& Quantity)
{
    runOnOwnTransaction("ShowCostLotsOfGoods", Owner, GoodsId,
                        {{QStringLiteral("GoodsId"), GoodsId},
                         {QStringLiteral("WarehouseId"), WarehouseId},
                         {QStringLiteral("At"), At},
                         {QStringLiteral("Quantity"), QVariant::fromValue(Quantity)}});
}

// The version for several warehouses: the ids go as one list value and there is no quantity. The
// key is WarehouseIds here and WarehouseId above, so the window can tell the two apart.
void ShowCostLotsForWarehouses(QWidget* Owner, int GoodsId, const QList<int>& WarehouseIds, const QDateTime& At)
{
    runOnOwnTransaction("ShowCostLotsForWarehouses", Owner, GoodsId,
                        {{QStringLiteral("GoodsId"), GoodsId},
                         {QStringLiteral("WarehouseIds"), QVariant::fromValue(WarehouseIds)},
                         {QStringLiteral("At"), At}});
}

// Opens the serial number dialog for one document line; the line id is both the run's Id and the
// LineId value. The dialog works on the caller's connection, and CommitOnClose is passed on to it,
// not acted on here. The caller gets no result.
void ShowEditNumerySeryjneForm(int Kind, int LineId, int DocumentId, bool CommitOnClose, int WarehouseId,
                               bool OneWarehouseOnly, bool ReadOnly, Connection* Connection, QWidget* Owner)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Id = LineId;
    run.Connection = Connection;
    run.Values = {{QStringLiteral("Kind"), Kind},
                  {QStringLiteral("LineId"), LineId},
                  {QStringLiteral("DocumentId"), DocumentId},
                  {QStringLiteral("CommitOnClose"), CommitOnClose},
                  {QStringLiteral("WarehouseId"), WarehouseId},
                  {QStringLiteral("OneWarehouseOnly"), OneWarehouseOnly},
                  {QStringLiteral("ReadOnly"), ReadOnly}};
    RunEditorRow(Row("ShowEditNumerySeryjneForm"), run);
}

// Rate and CurrencyId go in as starting values and come back changed; VatId is output only and its
// incoming value is not sent. A cancel leaves all three as they were.
bool ShowEditParametryFZWForm(QWidget* Owner, Decimal& Rate, int& VatId, int& CurrencyId, const QDateTime& DocumentDate)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Values = {{QStringLiteral("Rate"), QVariant::fromValue(Rate)},
                  {QStringLiteral("CurrencyId"), CurrencyId},
                  {QStringLiteral("DocumentDate"), DocumentDate}};
    const TRunResult r = RunEditorRow(Row("ShowEditParametryFZWForm"), run);
    if (!r.Ok())
        return false;
    Rate = r.Results.value(QStringLiteral("Rate")).value<Decimal>();
    VatId = r.Results.value(QStringLiteral("VatId")).toInt();
    // The currency falls back to the caller's value when the dialog sends none: 3 stays 3. Rate
    // and VatId have no such fallback, so a missing key gives a default rate or VAT id 0.
    CurrencyId = r.Results.value(QStringLiteral("CurrencyId"), CurrencyId).toInt();
    return true;
}

// Returns the dialog's modal result. For a kind outside the four accepted ones it returns 0 and
// opens no window: Kind 12, for example, ends at the first test. LineId doubles as the run's Id,
// and the rest is passed on by name for the dialog to interpret.
int ShowNumerySeryjneDlaDokumentu(int Kind, int LineId, int DocumentId, int GoodsId, int Declared, int SourceKind,
                                  int SourceLine, int WarehouseId, bool ReadOnly, bool CommitOnClose,
                                  Connection* Connection, QWidget* Owner)
{
    // Only these kinds take pieces out of, across or back into a warehouse.
    if (Kind != 9 && Kind != 10 && Kind != 11 && Kind != 15)
        return 0;
    TEditorRun run;
    run.Owner = Owner;
    run.Id = LineId;
    run.Connection = Connection;
    run.Values = {{QStringLiteral("Kind"), Kind},
                  {QStringLiteral("LineId"), LineId},
                  {QStringLiteral("DocumentId"), DocumentId},
                  {QStringLiteral("GoodsId"), GoodsId},
                  {QStringLiteral("Declared"), Declared},
                  {QStringLiteral("SourceKind"), SourceKind},
                  {QStringLiteral("SourceLine"), SourceLine},
                  {QStringLiteral("WarehouseId"), WarehouseId},
                  {QStringLiteral("ReadOnly"), ReadOnly},
                  {QStringLiteral("CommitOnClose"), CommitOnClose}};
    return RunEditorRow(Row("ShowNumerySeryjneDlaDokumentu"), run).ModalResult;
}

// Settles the issuing warehouse of an invoice's lines, without asking if there is nothing to
// choose. The shortcut is tried only when B_BRAKIMAGAZYNOWE is set; otherwise, or with a number of
// warehouses other than one, the dialog decides. True means the lines were settled, false a cancel
// or an error already shown.
bool ShowEditMagazynDlaPozycjiFormFS(QWidget* Owner, int InvoiceId, Connection* Connection)
{
    // The shortcut needs a real connection, so null falls back to the main one. The dialog further
    // down still gets the pointer as the caller passed it.
    kel::db::Connection& c = Connection ? *Connection : *DM->MirtConnection;
    if (MirtValues.B_BRAKIMAGAZYNOWE) {
        bool single = false;
        kel::db::DbError error{QString()};
        // One warehouse and negative stock allowed: nothing to choose. A
        // line without any warehouse is a line whose warehouse does not
        // exist too.
        auto step = [&] {
            Query count(c, QStringLiteral("SELECT COUNT(*) FROM MAGAZYN"));
            count.open();
            // Exactly one warehouse is required. With 0 or 2 rows the step ends without writing,
            // and single stays false, which leads to the dialog.
            single = count.field(0).asInteger() == 1;
            if (!single)
                return;
            // Lines whose warehouse exists are left alone. The IS NULL test is needed beside NOT
            // IN, because in SQL a null compared with a list is neither true nor false and such a
            // line would be skipped.
            Query q(c, QStringLiteral("UPDATE FS_X_POZYCJA SET X_MAGAZYN = :M WHERE X_FS = :FS "
                                      "AND (X_MAGAZYN IS NULL OR X_MAGAZYN NOT IN (SELECT ID FROM MAGAZYN))"));
            // The values follow the order of the parameters in the statement: the warehouse for
            // :M, then the invoice for :FS.
            q.setParams({GetCurrentWarehouse(), InvoiceId});
            q.exec();
        };
        bool ok = true;
        try {
            // Within the document's transaction the step runs under a savepoint, so a failed
            // update can be undone without losing the document's other changes. With no
            // transaction open the step runs directly.
            if (c.inTransaction())
                ok = kel::db::RunUnderSavepoint(c, step, &error);
            else
                step();
        } catch (const kel::db::DbError& e) {
            // A failure can arrive as a false result or as an exception. Both end as ok false with
            // the text in error, so one message below serves them.
            error = e;
            ok = false;
        }
        if (!ok) {
            ShowError(error.message(), Owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
            return false;
        }
        // Reached after a successful step only. The lines now have their warehouse, so the dialog
        // is skipped and the caller may go on as after OK.
        if (single)
            return true;
    }
    return runWarehouseDialog("ShowEditMagazynDlaPozycjiFormFS", Owner, InvoiceId, Connection);
}

bool ShowEditMagazynDlaPozycjiFormKFZ(QWidget* Owner, int CorrectionId, Connection* Connection)
{
    return runWarehouseDialog("ShowEditMagazynDlaPozycjiFormKFZ", Owner, CorrectionId, Connection);
}

// Returns the dialog's FLAG and not its OK state; a result without the flag reads as false.
// InvoiceId is the run's Id, while the goods and line ids go by name only.
bool ShowEditKosztUslugiForm(QWidget* InvoiceWindow, int InvoiceId, const QString& DocumentText,
                             Connection* Connection, int GoodsId, const QString& LineText, int LineId)
{
    TEditorRun run;
    run.Owner = InvoiceWindow;
    run.Id = InvoiceId;
    run.Connection = Connection;
    run.Values = {{QStringLiteral("InvoiceId"), InvoiceId},
                  {QStringLiteral("DocumentText"), DocumentText},
                  {QStringLiteral("GoodsId"), GoodsId},
                  {QStringLiteral("LineText"), LineText},
                  {QStringLiteral("LineId"), LineId}};
    return RunEditorRow(Row("ShowEditKosztUslugiForm"), run).Results.value(QStringLiteral("FLAG")).toBool();
}

// Takes no connection, in keeping with its row, which uses the main one. The lease id is passed as
// Id and by name.
void ShowEditSzczegolyDzierzawyForm(int LeaseId, QWidget* LeaseWindow)
{
    TEditorRun run;
    run.Owner = LeaseWindow;
    run.Id = LeaseId;
    run.Values = {{QStringLiteral("LeaseId"), LeaseId}};
    RunEditorRow(Row("ShowEditSzczegolyDzierzawyForm"), run);
}

bool ShowEditInwentaryzujNumerySeryjneForm(int GoodsId, int ItemId, int DocumentId, QWidget* Owner, bool ReadOnly,
                                           Connection* Connection, const Decimal& Quantity)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Id = ItemId;
    run.Connection = Connection;
    run.Values = {{QStringLiteral("GoodsId"), GoodsId},
                  {QStringLiteral("ItemId"), ItemId},
                  {QStringLiteral("DocumentId"), DocumentId},
                  {QStringLiteral("ReadOnly"), ReadOnly},
                  {QStringLiteral("Quantity"), QVariant::fromValue(Quantity)}};
    // A read-only dialog cannot have changed anything, so it answers false even when closed with
    // OK. True therefore means confirmed in a dialog that could edit.
    return RunEditorRow(Row("ShowEditInwentaryzujNumerySeryjneForm"), run).Ok() && !ReadOnly;
}

// Opens the group settlement of receivables for one customer. Ids is handed over as a value under
// IDS and is not changed for the caller, who gets no result back.
void ShowSelectNaleznosciForm(int CustomerId, const QString& CustomerName, QWidget* Owner, const TIntegerDynArray& Ids)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Values = {{QStringLiteral("CustomerId"), CustomerId},
                  {QStringLiteral("Name"), CustomerName},
                  {QStringLiteral("IDS"), QVariant::fromValue(Ids)}};
    RunEditorRow(Row("ShowSelectNaleznosciForm"), run);
}

// The counterpart for payables. It sends no customer name, otherwise the values use the same keys.
void ShowSelectZobowiazaniaForm(int CustomerId, QWidget* Owner, const TIntegerDynArray& Ids)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Values = {{QStringLiteral("CustomerId"), CustomerId}, {QStringLiteral("IDS"), QVariant::fromValue(Ids)}};
    RunEditorRow(Row("ShowSelectZobowiazaniaForm"), run);
}

Decimal ShowInputKwotaForm(QWidget* Owner, const QString& Label, const Decimal& Amount)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Values = {{QStringLiteral("Label"), Label}, {QStringLiteral("Amount"), QVariant::fromValue(Amount)}};
    const TRunResult r = RunEditorRow(Row("ShowInputKwotaForm"), run);
    const QVariant typed = r.Results.value(QStringLiteral("VALUE"));
    // Anything but OK with a usable amount gives back the Amount passed in, so 150 stays 150 after
    // a cancel. A caller cannot tell a cancel from an unchanged amount. askSettlementAmount
    // differs here and gives zero.
    return r.Ok() && typed.canConvert<Decimal>() ? typed.value<Decimal>() : Amount;
}

// The receivable goes under the neutral key ItemId, which the payable version below uses too.
// Nothing is returned, as the window settles by itself.
void ShowSelectKPForm(QWidget* Owner, int ReceivableId, const QString& Text)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Id = ReceivableId;
    run.Values = {{QStringLiteral("ItemId"), ReceivableId}, {QStringLiteral("TEXT"), Text}};
    RunEditorRow(Row("ShowSelectKPForm"), run);
}

void ShowSelectKWForm(QWidget* Owner, int PayableId, const QString& Text)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Id = PayableId;
    run.Values = {{QStringLiteral("ItemId"), PayableId}, {QStringLiteral("TEXT"), Text}};
    RunEditorRow(Row("ShowSelectKWForm"), run);
}

namespace {

// Asks for the amount with which to settle one item; Amount is the starting value. A cancel or an
// unusable value gives zero and not Amount, so callers can take zero as "do not settle".
Decimal askSettlementAmount(const char* Name, QWidget* Owner, int ItemId, const Decimal& Amount)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Id = ItemId;
    run.Values = {{QStringLiteral("ItemId"), ItemId}, {QStringLiteral("Amount"), QVariant::fromValue(Amount)}};
    const TRunResult r = RunEditorRow(Row(Name), run);
    const QVariant typed = r.Results.value(QStringLiteral("VALUE"));
    return r.Ok() && typed.canConvert<Decimal>() ? typed.value<Decimal>() : Decimal();
}

// The dialog writes the change itself, so no amount comes back, only whether it ended with OK.
// SettlementId is the row to change and serves as the run's Id; ItemId is the receivable or
// payable it belongs to.
bool changeSettlement(const char* Name, QWidget* Owner, int SettlementId, int ItemId, int DocumentId,
                      int DocumentKind, kel::db::Connection* Connection)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Id = SettlementId;
    run.Connection = Connection;
    run.Values = {{QStringLiteral("SettlementId"), SettlementId},
                  {QStringLiteral("ItemId"), ItemId},
                  {QStringLiteral("DocumentId"), DocumentId},
                  {QStringLiteral("Kind"), DocumentKind}};
    return RunEditorRow(Row(Name), run).Ok();
}

} // namespace

// The row name is all that separates this from the payable version: both share the key ItemId and
// the rule that zero means no settlement.
Decimal ShowEditKwotaRozliczeniaForm(QWidget* Owner, int ReceivableId, const Decimal& Amount)
{
    return askSettlementAmount("ShowEditKwotaRozliczeniaForm", Owner, ReceivableId, Amount);
}

Decimal ShowEditKwotaRozliczeniaZobowiazaniaForm(QWidget* Owner, int PayableId, const Decimal& Amount)
{
    return askSettlementAmount("ShowEditKwotaRozliczeniaZobowiazaniaForm", Owner, PayableId, Amount);
}

// This launcher and the next open the same window class. The row name is what tells a receivable
// from a payable, so the two names must not be swapped.
bool ShowEditKwotaNaleznoscZobowiazanieFormNaleznosc(QWidget* Owner, int SettlementId, int ReceivableId,
                                                      int DocumentId, int DocumentKind, kel::db::Connection* Connection)
{
    return changeSettlement("ShowEditKwotaNaleznoscZobowiazanieFormNaleznosc", Owner, SettlementId, ReceivableId,
                            DocumentId, DocumentKind, Connection);
}

bool ShowEditKwotaNaleznoscZobowiazanieFormZobowiazanie(QWidget* Owner, int SettlementId, int PayableId,
                                                         int DocumentId, int DocumentKind,
                                                         kel::db::Connection* Connection)
{
    return changeSettlement("ShowEditKwotaNaleznoscZobowiazanieFormZobowiazanie", Owner, SettlementId, PayableId,
                            DocumentId, DocumentKind, Connection);
}

// Sends the customer as the run's Id only, with no named values. The row sets NeedsId, so the
// launch depends on that id.
bool ShowWezwanieDoZaplatyForm(QWidget* Owner, int CustomerId)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Id = CustomerId;
    return RunEditorRow(Row("ShowWezwanieDoZaplatyForm"), run).Ok();
}

// A new interest note for the customer's late payments, run by its row's
// name (RunFormLauncher): true when a note was issued (a simulation
// stores none).
static bool ShowEditNotaGrupowaForm(QWidget* Owner, int CustomerId)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Id = CustomerId;
    const TRunResult r = RunEditorRow(Row("ShowEditNotaGrupowaForm"), run);
    // OK alone does not prove that a note exists. A run that stored none has no positive ID, and a
    // missing key reads as 0, so it gives false.
    return r.Ok() && r.Results.value(QStringLiteral("ID")).toInt() > 0;
}

namespace {

// Run by name, the dialog has no message and asks for the right AcceptSalesTerms. Who accepted is
// not kept.
bool run_ShowAkceptacja(const TLaunchArgs& a)
{
    return ShowAkceptacja(QString(), a.Owner, a.Connection, Right::AcceptSalesTerms);
}

// The values are locals that are dropped at the end; a launch by name tells only whether the
// dialog ended with result 1. The document date is today.
bool run_ShowKalkulatorWalutForm(const TLaunchArgs& a)
{
    int currency = -1;
    Decimal rate, cross;
    QDate rateDate;
    return ShowKalkulatorWalutForm(currency, rate, rateDate, a.Owner, cross, QDate::currentDate()) == 1;
}

bool run_ShowEditMultiCenaForm(const TLaunchArgs& a)
{
    QVariant discount, currency, markup, price;
    bool isMarkup = false;
    return ShowEditMultiCenaForm(a.Owner, discount, isMarkup, currency, markup, price);
}

bool run_ShowEditCenaMinMaxForm(const TLaunchArgs& a)
{
    TCenaMinMaxValues values;
    return ShowEditCenaMinMaxForm(a.Owner, values);
}

// The launcher returns nothing, so true here says that the launch was made, not that a window was
// shown. The same holds for the other run_ functions that end in a plain true.
bool run_ShowCostLotsOfGoods(const TLaunchArgs& a)
{
    ShowCostLotsOfGoods(a.Owner, a.Id, 0, QDateTime::currentDateTime(), Decimal());
    return true;
}

bool run_ShowCostLotsForWarehouses(const TLaunchArgs& a)
{
    // By name there is no list of warehouses, so an empty one is sent, together with the present
    // moment.
    ShowCostLotsForWarehouses(a.Owner, a.Id, {}, QDateTime::currentDateTime());
    return true;
}

bool run_ShowEditNumerySeryjneForm(const TLaunchArgs& a)
{
    // By name the dialog is opened read-only and without a commit on closing, since a.Id gives the
    // line but neither the document nor the kind.
    ShowEditNumerySeryjneForm(0, a.Id, 0, false, 0, false, true, a.Connection, a.Owner);
    return true;
}

bool run_ShowEditParametryFZWForm(const TLaunchArgs& a)
{
    // The rate is sent to the dialog as its starting value, so it begins at 1 and not at the zero
    // of a default Decimal.
    Decimal rate(1);
    int vat = 0, currency = 0;
    return ShowEditParametryFZWForm(a.Owner, rate, vat, currency, QDateTime::currentDateTime());
}

bool run_ShowNumerySeryjneDlaDokumentu(const TLaunchArgs& a)
{
    // By name alone: the issue view of a line, read-only, as the invoice windows open it.
    return ShowNumerySeryjneDlaDokumentu(11, a.Id, 0, 0, 0, 0, 0, 0, true, false, a.Connection, a.Owner) == 1;
}

bool run_ShowEditMagazynDlaPozycjiFormFS(const TLaunchArgs& a)
{
    return ShowEditMagazynDlaPozycjiFormFS(a.Owner, a.Id, a.Connection);
}

bool run_ShowEditMagazynDlaPozycjiFormKFZ(const TLaunchArgs& a)
{
    return ShowEditMagazynDlaPozycjiFormKFZ(a.Owner, a.Id, a.Connection);
}

bool run_ShowEditKosztUslugiForm(const TLaunchArgs& a)
{
    // Only the invoice id is known by name. The line and goods ids are 0 and the texts empty.
    return ShowEditKosztUslugiForm(a.Owner, a.Id, QString(), a.Connection, 0, QString(), 0);
}

bool run_ShowEditSzczegolyDzierzawyForm(const TLaunchArgs& a)
{
    ShowEditSzczegolyDzierzawyForm(a.Id, a.Owner);
    return true;
}

bool run_ShowEditInwentaryzujNumerySeryjneForm(const TLaunchArgs& a)
{
    return ShowEditInwentaryzujNumerySeryjneForm(0, a.Id, 0, a.Owner, true, a.Connection, Decimal());
}

bool run_ShowSelectNaleznosciForm(const TLaunchArgs& a)
{
    ShowSelectNaleznosciForm(a.Id, QString(), a.Owner, {});
    return true;
}

bool run_ShowSelectZobowiazaniaForm(const TLaunchArgs& a)
{
    ShowSelectZobowiazaniaForm(a.Id, a.Owner, {});
    return true;
}

bool run_ShowInputKwotaForm(const TLaunchArgs& a)
{
    // The typed amount is dropped, because a launch by name has no one to give it to.
    ShowInputKwotaForm(a.Owner, QString(), Decimal());
    return true;
}

bool run_ShowSelectKPForm(const TLaunchArgs& a)
{
    ShowSelectKPForm(a.Owner, a.Id, QString());
    return true;
}

bool run_ShowSelectKWForm(const TLaunchArgs& a)
{
    ShowSelectKWForm(a.Owner, a.Id, QString());
    return true;
}

bool run_ShowEditKwotaRozliczeniaForm(const TLaunchArgs& a)
{
    // Zero is what a cancelled dialog returns, so an amount above zero is the sign that one was
    // entered.
    return ShowEditKwotaRozliczeniaForm(a.Owner, a.Id, Decimal()) > Decimal();
}

bool run_ShowEditKwotaRozliczeniaZobowiazaniaForm(const TLaunchArgs& a)
{
    return ShowEditKwotaRozliczeniaZobowiazaniaForm(a.Owner, a.Id, Decimal()) > Decimal();
}

// By name alone there is no settling document: the dialog learns the row
// and reads the rest itself.
bool run_ShowEditKwotaNaleznoscZobowiazanieFormNaleznosc(const TLaunchArgs& a)
{
    return ShowEditKwotaNaleznoscZobowiazanieFormNaleznosc(a.Owner, a.Id, 0, 0, 0);
}

bool run_ShowEditKwotaNaleznoscZobowiazanieFormZobowiazanie(const TLaunchArgs& a)
{
    // a.Id is the settlement, not the payable; the payable, document and kind are 0.
    return ShowEditKwotaNaleznoscZobowiazanieFormZobowiazanie(a.Owner, a.Id, 0, 0, 0);
}

bool run_ShowWezwanieDoZaplatyForm(const TLaunchArgs& a)
{
    return ShowWezwanieDoZaplatyForm(a.Owner, a.Id);
}

bool run_ShowEditNotaGrupowaForm(const TLaunchArgs& a)
{
    return ShowEditNotaGrupowaForm(a.Owner, a.Id);
}

bool run_ShowEditCenaNettoForm(const TLaunchArgs& a)
{
    Decimal net;
    int vat = 0;
    return ShowEditCenaNettoForm(a.Owner, net, vat);
}

// One row for each dialog of this group; all are modal editors of shape 'F'. Names must match the
// strings passed to Row above, since nothing ties them together at compile time. The note row
// alone sets a right rule; the other launchers leave rights to their dialogs or to the general
// defaults. The designated initializers have to keep the order in which the struct declares its
// fields, so a new column cannot be put in just anywhere.
const TLauncherRow kValueRows[] = {
    // Values, not a record: the main connection, copied back on OK only.
    TLauncherRow{.Name = "ShowKalkulatorWalutForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .CopyBack = TCopyBack::Ok,
                 .Caption = "Kalkulator walut", .WindowClass = "TKalkulatorWalutForm",
                 .Run = &run_ShowKalkulatorWalutForm},
    TLauncherRow{.Name = "ShowEditMultiCenaForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .CopyBack = TCopyBack::Ok,
                 .Caption = "Cena specjalna", .WindowClass = "TEditMultiCenaForm", .Run = &run_ShowEditMultiCenaForm},
    TLauncherRow{.Name = "ShowEditCenaMinMaxForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .CopyBack = TCopyBack::Ok,
                 .Caption = "Cenniki towarów", .WindowClass = "TEditCenaMinMaxForm",
                 .Run = &run_ShowEditCenaMinMaxForm},
    TLauncherRow{.Name = "ShowEditCenaNettoForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .CopyBack = TCopyBack::Ok,
                 .Caption = "Cena netto wybranych pozycji", .WindowClass = "TEditCenaNettoForm",
                 .Run = &run_ShowEditCenaNettoForm},
    // Group settlement: the windows read on the main connection and settle
    // on a transaction of their own; each action checks the settlement right.
    TLauncherRow{.Name = "ShowSelectNaleznosciForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main,
                 .Caption = "Wybierz należności do rozliczenia", .WindowClass = "TSelectNaleznosciForm",
                 .Run = &run_ShowSelectNaleznosciForm},
    TLauncherRow{.Name = "ShowSelectZobowiazaniaForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main,
                 .Caption = "Wybierz zobowiązania do rozliczenia", .WindowClass = "TSelectZobowiazaniaForm",
                 .Run = &run_ShowSelectZobowiazaniaForm},
    TLauncherRow{.Name = "ShowInputKwotaForm", .Kind = TWindowKind::Editor, .Shape = 'F', .Show = TShowRule::Modal,
                 .Connection = TConnectionRule::Main, .CopyBack = TCopyBack::Ok, .Caption = "Rozliczenie",
                 .WindowClass = "TInputKwotaForm", .Run = &run_ShowInputKwotaForm},
    // Settling one item with a document that exists: the pickers settle on
    // the main connection (each settlement committed at once), the amount
    // dialogs hand back what was typed ("VALUE"), the change of one
    // settlement writes it itself and answers whether it did.
    TLauncherRow{.Name = "ShowSelectKPForm", .Kind = TWindowKind::Editor, .Shape = 'F', .Show = TShowRule::Modal,
                 .Connection = TConnectionRule::Main, .NeedsId = true, .Caption = "Rozliczanie należności",
                 .WindowClass = "TSelectKPForm", .Run = &run_ShowSelectKPForm},
    TLauncherRow{.Name = "ShowSelectKWForm", .Kind = TWindowKind::Editor, .Shape = 'F', .Show = TShowRule::Modal,
                 .Connection = TConnectionRule::Main, .NeedsId = true, .Caption = "Rozliczanie zobowiązań",
                 .WindowClass = "TSelectKWForm", .Run = &run_ShowSelectKWForm},
    TLauncherRow{.Name = "ShowEditKwotaRozliczeniaForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .CopyBack = TCopyBack::Ok,
                 .NeedsId = true, .Caption = "Kwota rozliczenia", .WindowClass = "TEditKwotaRozliczeniaForm",
                 .Run = &run_ShowEditKwotaRozliczeniaForm},
    TLauncherRow{.Name = "ShowEditKwotaRozliczeniaZobowiazaniaForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .CopyBack = TCopyBack::Ok,
                 .NeedsId = true, .Caption = "Kwota rozliczenia zobowiązania",
                 .WindowClass = "TEditKwotaRozliczeniaZobowiazaniaForm",
                 .Run = &run_ShowEditKwotaRozliczeniaZobowiazaniaForm},
    TLauncherRow{.Name = "ShowEditKwotaNaleznoscZobowiazanieFormNaleznosc", .Kind = TWindowKind::Editor,
                 .Shape = 'F', .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .NeedsId = true,
                 .Caption = "Kwota rozliczenia", .WindowClass = "TEditKwotaNaleznoscZobowiazanieForm",
                 .Run = &run_ShowEditKwotaNaleznoscZobowiazanieFormNaleznosc},
    TLauncherRow{.Name = "ShowEditKwotaNaleznoscZobowiazanieFormZobowiazanie", .Kind = TWindowKind::Editor,
                 .Shape = 'F', .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .NeedsId = true,
                 .Caption = "Kwota rozliczenia", .WindowClass = "TEditKwotaNaleznoscZobowiazanieForm",
                 .Run = &run_ShowEditKwotaNaleznoscZobowiazanieFormZobowiazanie},
    // A payment demand for one customer, on the main connection: the demand
    // is recorded in a transaction of its own.
    TLauncherRow{.Name = "ShowWezwanieDoZaplatyForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .NeedsId = true,
                 .Caption = "Wezwanie do zapłaty", .WindowClass = "TWezwanieDoZaplatyForm",
                 .Run = &run_ShowWezwanieDoZaplatyForm},
    // A new interest note for one customer, on the main connection: the
    // note is written in a transaction of its own. An issued note is a new
    // receivable of the customer.
    TLauncherRow{.Name = "ShowEditNotaGrupowaForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .RightRule = TRightRule::Message, .Right = Right::CreateReceivables,
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .NeedsId = true,
                 .Caption = "Nota odsetkowa", .WindowClass = "TEditNotaGrupowaForm",
                 .Run = &run_ShowEditNotaGrupowaForm},
    // Another user's password and right on the caller's connection; only
    // an accepted dialog counts.
    TLauncherRow{.Name = "ShowAkceptacja", .Kind = TWindowKind::Editor, .Shape = 'F', .Show = TShowRule::Modal,
                 .Connection = TConnectionRule::Callers, .Caption = "Akceptacja", .WindowClass = "TAkceptacjaForm",
                 .Run = &run_ShowAkceptacja},
    // The cost batches of a goods item: the goods list's and the reports'
    // views read on a transaction of their own.
    TLauncherRow{.Name = "ShowCostLotsOfGoods", .Kind = TWindowKind::Editor, .Shape = 'F', .Show = TShowRule::Modal,
                 .Connection = TConnectionRule::OwnTransaction, .Caption = "Ceny zakupów z dokumentu przyjęcia",
                 .WindowClass = "TSelectKosztForm", .Run = &run_ShowCostLotsOfGoods},
    TLauncherRow{.Name = "ShowCostLotsForWarehouses", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::OwnTransaction,
                 .Caption = "Ceny zakupów z dokumentu przyjęcia", .WindowClass = "TSelectKosztForm",
                 .Run = &run_ShowCostLotsForWarehouses},
    TLauncherRow{.Name = "ShowEditNumerySeryjneForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Callers,
                 .Caption = "Edycja numerów seryjnych", .WindowClass = "TEditNumerySeryjneForm", .Run = &run_ShowEditNumerySeryjneForm},
    TLauncherRow{.Name = "ShowEditParametryFZWForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .CopyBack = TCopyBack::Ok,
                 .Caption = "Faktura wewnętrzna", .WindowClass = "TEditParametryFZWForm",
                 .Run = &run_ShowEditParametryFZWForm},
    TLauncherRow{.Name = "ShowNumerySeryjneDlaDokumentu", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Callers, .Caption = "Numery seryjne",
                 .WindowClass = "TEditWydajNumerySeryjneForm", .Run = &run_ShowNumerySeryjneDlaDokumentu},
    // The issuing warehouse of every line, on the document's transaction.
    TLauncherRow{.Name = "ShowEditMagazynDlaPozycjiFormFS", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Callers, .Caption = "Wydanie towaru",
                 .WindowClass = "TEditMagazynDlaPozycjiForm", .Run = &run_ShowEditMagazynDlaPozycjiFormFS},
    TLauncherRow{.Name = "ShowEditMagazynDlaPozycjiFormKFZ", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Callers, .Caption = "Wydanie towaru",
                 .WindowClass = "TEditMagazynDlaPozycjiForm", .Run = &run_ShowEditMagazynDlaPozycjiFormKFZ},
    // The binding of issue lines to an invoice line, on the invoice's
    // transaction; the dialog's flag comes back as "FLAG".
    TLauncherRow{.Name = "ShowEditKosztUslugiForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Callers, .Caption = "Koszt usługi",
                 .WindowClass = "TEditKosztUslugiForm", .Run = &run_ShowEditKosztUslugiForm},
    TLauncherRow{.Name = "ShowEditSzczegolyDzierzawyForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main,
                 .Caption = "Dowody dostaw związane z dzierżawą", .WindowClass = "TEditSzczegolyDzierzawyForm",
                 .Run = &run_ShowEditSzczegolyDzierzawyForm},
    TLauncherRow{.Name = "ShowEditInwentaryzujNumerySeryjneForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Callers,
                 .Caption = "Inwentaryzacja - numery seryjne", .WindowClass = "TEditInwentaryzujNumerySeryjneForm",
                 .Run = &run_ShowEditInwentaryzujNumerySeryjneForm},
};

} // namespace

// Returns addresses of the static rows in table order. They stay valid for the life of the program
// and are not owned by the caller.
QList<const TLauncherRow*> ValueLauncherRows()
{
    QList<const TLauncherRow*> rows;
    // Taking each row by reference matters, because its address is kept after the loop.
    for (const TLauncherRow& row : kValueRows)
        rows.append(&row);
    return rows;
}

// Launchers that decide something about a document before or after their
// window: how one receivable or payable is settled and the payment document
// made for it, and whether a changed document number may be used.
#include "ui/launchers/FormLauncher.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtGlobals.h"
#include "core/MirtUtils.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/BaseModalForm.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/LauncherShapes.h"

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;
using namespace kel::launch;

namespace {

// One side of the settling of one item.
struct TSide {
    bool Receivable;
    // The same text as the Name of this side's entry in kDocumentRows; settle() finds the row by
    // it, so change both together.
    const char* Row;         // the launcher row of the choice dialog
    const char* Table;       // the item's table
    int CashWindowType;      // KP 7 / KW 8
    int TransferWindowType;  // BP 1 / BW 2
};

const TSide kReceivable{true, "ShowEditRozliczFormNaleznosc", "NALEZNOSC", 7, 1};
const TSide kPayable{false, "ShowEditRozliczFormZobowiazanie", "ZOBOWIAZANIE", 8, 2};

// Builds three lines: document number, company, then the amount with its currency. The outer joins
// keep the item when it has no currency or company. Text stays empty when there is no DM, no such
// item or a database error; only the error is shown, and settle() goes on with the empty text.
void describe(const TSide& Side, int ItemId, QString& Text)
{
    // Cleared before the first return, so a caller never keeps the description of an earlier item.
    Text.clear();
    if (!DM)
        return;
    // The table is one of the two above; the id is bound. The amount is
    // written here, as every amount the program shows.
    const QString sql = QStringLiteral("SELECT COALESCE(N.DOKUMENT, ''), COALESCE(F.NAZWAZWYCZAJOWA, ''), N.KWOTA, "
                                       "COALESCE(W.NAZWA, '') "
                                       "FROM %1 N LEFT OUTER JOIN WALUTA W ON N.X_WALUTA = W.ID "
                                       "LEFT OUTER JOIN FIRMA F ON F.ID = N.X_FIRMA WHERE N.ID = :ID")
                            .arg(QString::fromLatin1(Side.Table));
    try {
        Query q(*DM->MirtConnection, sql);
        q.setParam(0, ItemId);
        q.open();
        if (q.isEmpty())
            return;
        // KWOTA is the one column read without COALESCE, so a missing amount stays apart from 0.
        // With number N1, company ABC, currency PLN and a NULL amount the last line is "kwota: ",
        // an empty amount, a space and PLN.
        const QString amount = q.field(2).isNull() ? QString() : kel::FormatAmount(q.field(2).asDecimal());
        Text = q.field(0).asString() + QStringLiteral("\r\n") + q.field(1).asString() + QStringLiteral("\r\nkwota: ") +
               amount + QLatin1Char(' ') + q.field(3).asString();
    } catch (const DbError& e) {
        ShowError(e.message(), nullptr, QStringLiteral("Kel"));
    }
}

void pickExisting(const TSide& Side, QWidget* Owner, int ItemId, const QString& Text)
{
    if (Side.Receivable)
        ShowSelectKPForm(Owner, ItemId, Text);
    else
        ShowSelectKWForm(Owner, ItemId, Text);
}

QString missingItemMessage(const TSide& Side)
{
    // Two whole sentences and not one with the noun put in, because the Polish verb and participle
    // change with the gender of the noun.
    return Side.Receivable
               ? QStringLiteral("Nie znaleziono należności: mogła zostać usunięta na innym stanowisku.")
               : QStringLiteral("Nie znaleziono zobowiązania: mogło zostać usunięte na innym stanowisku.");
}

// Makes the payment document and opens its window, both on one connection of its own. Until
// release() near the end the unique_ptr owns that connection, so every earlier return gives it up;
// after that it belongs to the window.
void createPayment(const TSide& Side, int WindowType, QWidget* Owner, int ItemId)
{
    const TPaymentDocumentWriter writer = PaymentDocumentWriter();
    TDocumentOpener* opener = DocumentOpener();
    // Tested before a connection is opened or a row written, so no document is made that has no
    // window to show it.
    if (!writer || !opener || !opener->CanOpen(WindowType)) {
        ShowInfo(WindowNotAvailableMessage(), Owner);
        return;
    }
    std::unique_ptr<Connection> connection = OpenOwnTransaction(Owner);
    if (!connection)
        return;
    // The open amount and the date are read in the document's own
    // transaction. A lookup that fails makes nothing: a payment of 0 would
    // look like a settlement that happened.
    Decimal amount;
    QDate today;
    try {
        Query q(*connection, QStringLiteral("SELECT KWOTA, CURRENT_DATE FROM %1 WHERE ID = :ID")
                                 .arg(QString::fromLatin1(Side.Table)));
        q.setParam(0, ItemId);
        q.open();
        if (q.isEmpty()) {
            // Dropped before the message, so the transaction does not stay open while the user
            // reads it.
            DropConnection(connection);
            ShowError(missingItemMessage(Side), Owner, QStringLiteral("Kel"));
            return;
        }
        amount = q.field(0).isNull() ? Decimal() : q.field(0).asDecimal();
        // The date comes from the database and not from the workstation's clock, so documents made
        // at different workstations agree on the day. It reaches the writer as midnight of that
        // day.
        today = q.field(1).asDate();
    } catch (const DbError& e) {
        DropConnection(connection);
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
        return;
    }
    const int id = writer(WindowType, ItemId, *connection, amount, QDateTime(today, QTime(0, 0)));
    // An id of 0 or less counts as no document made: the connection is dropped, no window opens
    // and no message is shown from here.
    if (id <= 0) {
        DropConnection(connection);
        return;
    }
    TOpenDocumentRequest request;
    request.Owner = Owner;
    request.WindowType = WindowType;
    // Goes together with release() below: the request takes over the connection on which the new
    // document was written. Setting one without the other would leave the connection with two
    // owners or with none.
    request.OwnsConnection = true;
    request.Modal = true;
    request.PrintAtOnce = false;
    request.NewDocument = true;
    request.DocumentId = id;
    // Done as the last step before opening. From here the unique_ptr is empty, so leaving this
    // function does not destroy the connection under the window.
    request.Connection = connection.release();
    OpenDocumentWindow(request);
}

// Settles one item: checks the id and the right, describes the item, then either goes straight to
// the existing documents (ListOnly) or asks the user how to settle and acts on the answer.
void settle(const TSide& Side, QWidget* Owner, int ItemId, bool ListOnly)
{
    const TLauncherRow& row = Row(Side.Row);
    if (ItemId == 0 || !CheckRight(row))
        return;
    QString text;
    describe(Side, ItemId, text);
    if (ListOnly) {
        pickExisting(Side, Owner, ItemId, text);
        return;
    }
    TEditorRun run;
    run.Owner = Owner;
    run.Id = ItemId;
    run.Values = {{QStringLiteral("TEXT"), text}};
    // CheckRight() has already passed above, and this tells the editor run so.
    run.RightChecked = true;
    // The dialog's result is the choice: mrOk makes the cash document, mrYes the transfer, mrNo
    // picks an existing document, and any other result leaves the item as it is. For a payable,
    // mrYes takes TransferWindowType from kPayable, so createPayment() gets window type 2; for a
    // receivable, mrOk gives 7.
    switch (RunEditorRow(row, run).ModalResult) {
    case mrOk:
        createPayment(Side, Side.CashWindowType, Owner, ItemId);
        break;
    case mrYes:
        createPayment(Side, Side.TransferWindowType, Owner, ItemId);
        break;
    case mrNo:
        pickExisting(Side, Owner, ItemId, text);
        break;
    default:
        break;
    }
}

// Whether the item may be settled with an existing document only, for a
// caller that names the item alone.
bool listOnly(const TSide& Side, int ItemId)
{
    if (!DM || ItemId == 0)
        return false;
    try {
        return kel::db::queryValue(*DM->MirtConnection,
                                   QStringLiteral("SELECT COALESCE(B_ROZLICZ_ISTNIEJACYM, false) FROM %1 WHERE ID = :ID")
                                       .arg(QString::fromLatin1(Side.Table)),
                                   {ItemId})
            .toBool();
    } catch (const DbError&) {
        // A failed lookup counts as "not list only" and shows no message, so the user gets the
        // full choice dialog.
        return false;
    }
}

} // namespace

// Returned by reference so that other code can install the writer by assigning to it. It starts
// empty, and until it is set createPayment() only reports that the window is not available. Being
// a local static, it is constructed at the first call, so it can be assigned during static
// initialisation too.
TPaymentDocumentWriter& PaymentDocumentWriter()
{
    static TPaymentDocumentWriter writer;
    return writer;
}

void GetNaleznoscOpis(int ReceivableId, QString& Text)
{
    describe(kReceivable, ReceivableId, Text);
}

void GetZobowiazanieOpis(int PayableId, QString& Text)
{
    describe(kPayable, PayableId, Text);
}

void ShowEditRozliczFormNaleznosc(QWidget* Owner, int ReceivableId, bool ListOnly)
{
    settle(kReceivable, Owner, ReceivableId, ListOnly);
}

void ShowEditRozliczFormZobowiazanie(QWidget* Owner, int PayableId, bool ListOnly)
{
    settle(kPayable, Owner, PayableId, ListOnly);
}

void CreateKPForNaleznosc(QWidget* Owner, int ReceivableId)
{
    // The window types in these four functions repeat the numbers in kReceivable and kPayable (7
    // and 1, 8 and 2), so keep them in step. They skip the choice dialog and go straight to the
    // document.
    createPayment(kReceivable, 7, Owner, ReceivableId);
}

void CreateBPForNaleznosc(QWidget* Owner, int ReceivableId)
{
    createPayment(kReceivable, 1, Owner, ReceivableId);
}

void CreateKWForZobowiazanie(QWidget* Owner, int PayableId)
{
    createPayment(kPayable, 8, Owner, PayableId);
}

void CreateBWForZobowiazanie(QWidget* Owner, int PayableId)
{
    createPayment(kPayable, 2, Owner, PayableId);
}

// ---- number change

bool ShowEditZmianaNumeruForm(const QString& CurrentNumber, int DocumentKind, QString& NewNumber, int Subtype,
                              QWidget* Owner, int& NewIndex)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Values = {{QStringLiteral("NR"), CurrentNumber}};
    const TRunResult r = RunEditorRow(Row("ShowEditZmianaNumeruForm"), run);
    if (!r.Ok())
        return false;
    // Written before the checks below, while NewIndex is set only at the very end. The two belong
    // together only when the result is true, so callers should read them only then.
    NewNumber = r.Results.value(QStringLiteral("NR")).toString().trimmed();
    // The document already carries its current number: keeping it takes
    // nothing from another document.
    const bool ownNumber = !NewNumber.isEmpty() && NewNumber == CurrentNumber.trimmed();
    int pattern = 0;
    try {
        Connection& c = *DM->MirtConnection;
        if (!ownNumber && DocumentNumberTaken(c, DocumentKind, Subtype, NewNumber)) {
            ShowInfo(QStringLiteral("Wprowadzony numer jest już zajęty przez inny dokument"), Owner,
                     QStringLiteral("Kel"), 400, 180);
            return false;
        }
        // The numbering pattern is read from the database on each call; a NULL setting counts as
        // pattern 0.
        pattern = kel::db::queryValue(c, QStringLiteral("SELECT COALESCE(DOCNR, 0) FROM MIRT")).toInt();
    } catch (const DbError& e) {
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
        return false;
    } catch (const kel::KelException& e) {
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
        return false;
    }
    // An empty optional means that the number does not fit the pattern. The test is on the
    // optional and not on its value, so an index of 0 is accepted. A document's own unchanged
    // number has to pass this too.
    const std::optional<int> index = DocNumberIndex(NewNumber, pattern);
    if (!index) {
        ShowError(QStringLiteral("Nieprawidłowy numer dokumentu"), Owner, QStringLiteral("Kel"), 400, 180);
        return false;
    }
    NewIndex = *index;
    return true;
}

namespace {

bool run_ShowEditRozliczFormNaleznosc(const TLaunchArgs& a)
{
    ShowEditRozliczFormNaleznosc(a.Owner, a.Id, listOnly(kReceivable, a.Id));
    return true;
}

bool run_ShowEditRozliczFormZobowiazanie(const TLaunchArgs& a)
{
    ShowEditRozliczFormZobowiazanie(a.Owner, a.Id, listOnly(kPayable, a.Id));
    return true;
}

// By name there is no document: the dialog alone, for a sales invoice.
bool run_ShowEditZmianaNumeruForm(const TLaunchArgs& a)
{
    // Both outputs are discarded and only the yes or no goes back. The current number is empty, so
    // the own-number exception cannot apply and whatever is typed is compared with the existing
    // documents.
    QString number;
    int index = 0;
    return ShowEditZmianaNumeruForm(QString(), 3, number, 0, a.Owner, index);
}

// The table has static storage because DocumentLauncherRows() hands out pointers into it. The
// settle rows name a right, which settle() checks itself before it opens the dialog.
const TLauncherRow kDocumentRows[] = {
    // The choice how to settle: its window on the main connection; what it
    // chooses writes on a connection of its own (the payment document's).
    TLauncherRow{.Name = "ShowEditRozliczFormNaleznosc", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .RightRule = TRightRule::Message, .Right = Right::SettleReceivablesAndPayables, .Show = TShowRule::Modal,
                 .Connection = TConnectionRule::Main, .NeedsId = true, .Caption = "Rozliczenie",
                 .WindowClass = "TEditRozliczForm", .Run = &run_ShowEditRozliczFormNaleznosc},
    TLauncherRow{.Name = "ShowEditRozliczFormZobowiazanie", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .RightRule = TRightRule::Message, .Right = Right::SettleReceivablesAndPayables, .Show = TShowRule::Modal,
                 .Connection = TConnectionRule::Main, .NeedsId = true, .Caption = "Rozliczenie",
                 .WindowClass = "TEditRozliczForm", .Run = &run_ShowEditRozliczFormZobowiazanie},
    // The typed number ("NR") comes back; the launcher checks it.
    TLauncherRow{.Name = "ShowEditZmianaNumeruForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .CopyBack = TCopyBack::Ok,
                 .Caption = "Zmiana numeru dokumentu", .WindowClass = "TEditZmianaNumeruForm",
                 .Run = &run_ShowEditZmianaNumeruForm},
};

} // namespace

QList<const TLauncherRow*> DocumentLauncherRows()
{
    QList<const TLauncherRow*> rows;
    // The loop variable has to stay a reference: with a copy, each stored pointer would point at a
    // local that is gone after its turn.
    for (const TLauncherRow& row : kDocumentRows)
        rows.append(&row);
    return rows;
}

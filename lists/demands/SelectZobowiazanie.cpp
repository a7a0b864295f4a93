/*
 * Lets the user pick one payable for a correction note, or declare that the note refers to none.
 * The outcome is kept in members that PrepareShow clears, AcceptSelection or NotaPozasystemowa
 * fills, and the launcher reads after OK; done makes sure that OK is never returned without one of
 * the two. Besides picking, the purchase invoice behind the current payable can be opened or
 * printed in a document window with its own connection.
 */
#include "lists/demands/SelectZobowiazanie.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "lists/demands/DemandQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

namespace {

// The payable's source document kind of a purchase invoice.
constexpr int kPurchaseInvoice = 4;

// Describes the picker to the document list base: purchase invoice as the window type, and the
// right that governs printing the list.
TDocumentListKind pickerKind()
{
    TDocumentListKind k;
    k.WindowType = kPurchaseInvoice;
    k.RightListPrint = Right::PrintPurchaseDocumentLists;
    return k;
}

} // namespace

TSelectZobowiazanieForm::TSelectZobowiazanieForm(QWidget* Owner, kel::db::Connection* Connection)
    : TDocumentListForm(Owner, lmSelect, 0, Connection, pickerKind())
{
    setObjectName(QStringLiteral("SelectZobowiazanieForm"));
    setWindowTitle(QStringLiteral("Znajdź zobowiązanie"));
    // The result members hold a single payable, so only one row may be selected.
    SetMultiSelect(false);
    SetListSql(kel::demands::PayablePickerSql());
    resize(780, 480);
    Grid->AddColumn(QStringLiteral("nr"), QStringLiteral("Numer"));
    Grid->AddColumn(QStringLiteral("data"), QStringLiteral("Data"));
    Grid->AddColumn(QStringLiteral("nazwazwyczajowa"), QStringLiteral("Kontrahent"));
    Grid->AddColumn(QStringLiteral("firma_adres"), QStringLiteral("Adres"));
    HideCustomerGroupFilter(*this);

    // The row's invoice, not the row itself, is what these two open.
    for (QAction* a : {actEdytuj, actDrukujDokument, actZapiszPDF, actSendEmail})
        disconnect(a, &QAction::triggered, this, nullptr);
    actDrukujDokument->setText(QStringLiteral("Drukuj zobowiązanie do faktury"));
    // The loop above drops the triggered connections from these actions to this form, and it has
    // to run before these lines, or it would cut the new handlers too. PDF and e-mail get no new
    // handler, and UpdateActions keeps them disabled.
    connect(actEdytuj, &QAction::triggered, this, &TSelectZobowiazanieForm::OpenInvoice);
    connect(actDrukujDokument, &QAction::triggered, this, &TSelectZobowiazanieForm::PrintInvoice);

    // Picking does not add or delete payables.
    actDodaj->setEnabled(false);
    actUsun->setEnabled(false);
    // An action without a widget on the toolbar is skipped. Where there is one, its button is
    // hidden and the action removed.
    for (QAction* a : {actDodaj, actUsun})
        if (QWidget* w = BarManager->widgetForAction(a))
            w->hide(), BarManager->removeAction(a);
    pmList->removeAction(actDodaj);
    pmList->removeAction(actUsun);
    BarManager->insertAction(BarManager->actions().value(1), actDrukujDokument);
    pmList->insertAction(pmList->actions().value(1), actDrukujDokument);

    btnNotaPozasystemowa = new QPushButton(QStringLiteral("Nota pozasystemowa"), PanelBottom);
    btnNotaPozasystemowa->setObjectName(QStringLiteral("btnNotaPozasystemowa"));
    // Without this a QPushButton in a dialog is an automatic default button, and Enter could
    // choose the out-of-system note instead of the row.
    btnNotaPozasystemowa->setAutoDefault(false);
    BottomLayout()->insertWidget(0, btnNotaPozasystemowa);
    connect(btnNotaPozasystemowa, &QPushButton::clicked, this, &TSelectZobowiazanieForm::NotaPozasystemowa);
}

// Clears the previous outcome. A leftover id or flag would make done accept an OK for which
// nothing was chosen this time.
void TSelectZobowiazanieForm::PrepareShow()
{
    m_outOfSystem = false;
    m_id = m_supplier = 0;
    m_number.clear();
    m_date = QDate();
}

void TSelectZobowiazanieForm::AfterFirstPaint()
{
    TDocumentListForm::AfterFirstPaint();
    if (edtZnajdz)
        edtZnajdz->setFocus();
}

// Ends the window directly, without AcceptSelection, which would reset the flag and take over the
// current row. The flag must be set before done, because an OK with id 0 is otherwise turned into
// a cancel.
void TSelectZobowiazanieForm::NotaPozasystemowa()
{
    // The note refers to no payable, whatever row is focused.
    m_outOfSystem = true;
    m_id = m_supplier = 0;
    m_number.clear();
    m_date = QDate();
    SetModalResult(mrOk);
    done(mrOk);
}

// Copies the current row into the result before the base runs, so that m_id is already in place
// when done examines it.
void TSelectZobowiazanieForm::AcceptSelection()
{
    m_outOfSystem = false;
    m_id = CurrentId();
    m_number = CurrentValue(QStringLiteral("nr")).toString();
    // A purchase invoice's payable is dated when the goods came; the note
    // names the date the supplier issued the invoice on.
    m_date = CurrentValue(QStringLiteral("datawystawienia")).toDate();
    m_supplier = CurrentValue(QStringLiteral("x_firma")).toInt();
    TDocumentListForm::AcceptSelection();
}

// Has the last word on the result. Payable 57 passes as OK, an out-of-system note passes with id 0
// because of its flag, and OK with neither becomes mrCancel.
void TSelectZobowiazanieForm::done(int r)
{
    // OK on an empty list chooses nothing: it is no out-of-system note.
    if (r == mrOk && !m_outOfSystem && m_id == 0)
        r = mrCancel;
    TDocumentListForm::done(r);
}

// X_DOKUMENT points into the table of whatever kind TYPDOKUMENTU names, so it counts as an invoice
// id only for kind 4. For any other kind the same number would belong to a different document.
int TSelectZobowiazanieForm::CurrentInvoice() const
{
    if (CurrentValue(QStringLiteral("typdokumentu")).toInt() != kPurchaseInvoice)
        return 0;
    return CurrentValue(QStringLiteral("x_dokument")).toInt();
}

void TSelectZobowiazanieForm::OpenInvoice()
{
    openInvoice(std::nullopt);
}

void TSelectZobowiazanieForm::PrintInvoice()
{
    if (CurrentInvoice() == 0 || !HasRight(CurrentUserId, Right::ModifyPurchaseDocuments, true))
        return;
    openInvoice(OutputMode::Print);
}

// Opens the invoice of the current payable, with an action to carry out or, given nullopt, just
// the window. A transaction connection is opened for it, separate from the one the picker reads
// on; if that fails, the error is shown and no window opens.
void TSelectZobowiazanieForm::openInvoice(std::optional<OutputMode> Action)
{
    const int invoice = CurrentInvoice();
    if (invoice <= 0)
        return;
    kel::db::Connection* tx = nullptr;
    try {
        tx = OpenTransactionConnection(nullptr, true);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    // The invoice window owns the connection from here on.
    OpenDocumentEx({.WindowType = dwtFZ,
                    .Connection = tx,
                    .DocumentId = invoice,
                    .RefreshQueries = {GridListaViewTable},
                    .Action = Action,
                    .Owner = this});
}

void TSelectZobowiazanieForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    // The button is the last thing the constructor creates, so a null pointer means the window is
    // not fully built yet.
    if (!btnNotaPozasystemowa)
        return;
    const bool invoice = ListOpen() && QList->rowCount() > 0 && CurrentInvoice() > 0;
    // The base has just recalculated these four, so they are disabled again on every update and
    // not only once in the constructor.
    actDodaj->setEnabled(false);
    actUsun->setEnabled(false);
    actZapiszPDF->setEnabled(false);
    actSendEmail->setEnabled(false);
    actEdytuj->setEnabled(invoice);
    actDrukujDokument->setEnabled(invoice && HasRight(CurrentUserId, Right::CreatePurchaseDocuments, false));
}

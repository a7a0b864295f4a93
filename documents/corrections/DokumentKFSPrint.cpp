// The sales correction window's print, PDF and mail: the reprint and
// resend guards, the whole save of a new or changed correction, then the
// print dialog
// with the correction's options, a duplicate, the linked goods receipts and
// the cash receipts of the correction's receivable, and the marks by
// result.

#include "documents/corrections/DokumentKFS.h"
#include "documents/corrections/CorrectionQueries.h"
#include "documents/corrections/KFSPrintPanel.h"

#include "core/KelException.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/sales/SalesQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/money/MoneyReports.h"
#include "reports/output/MirtReports.h"
#include "reports/sales/CorrectionPrintouts.h"
#include "reports/warehouse/WarehouseReports.h"
#include "ui/MirtDialog.h"
#include "ui/print/MirtPrintDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLayout>
#include <QSpinBox>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
namespace kc = kel::corrections;

// One text for both commits in printCorrection, the one after a duplicate and the one at the end,
// as either failure means the marks were rolled back.
QString TDokumentKFSForm::PrintMarksNotStoredText()
{
    return QStringLiteral("Nie udało się zapisać informacji o wydruku dokumentu (oznaczenie wydruku, wysyłki lub "
                          "duplikatu); zmiany zostały wycofane.");
}

void TDokumentKFSForm::RunPrintInMode(::OutputMode Mode)
{
    // This test repeats the one in actDrukujExecute for a reason: without it, a call made during a
    // running print would overwrite OutputMode while that print still depends on it.
    if (m_printing)
        return;
    // The mode travels through the member, which actDrukujExecute and printCorrection read. It is
    // put back to Print afterwards, so the ordinary print action does not inherit PDF or mail.
    OutputMode = Mode;
    actDrukujExecute();
    OutputMode = ::OutputMode::Print;
}

void TDokumentKFSForm::actDrukujExecute()
{
    // The dialogs opened below run their own event loop, so the action can be triggered again
    // meanwhile; m_printing makes that second call return at once.
    if (m_printing || !QDokument->isOpen())
        return;
    m_printing = true;
    // Printing can run while the window itself is not shown; messages and the dialog then belong
    // to its parent.
    QWidget* owner = isVisible() ? static_cast<QWidget*>(this) : parentWidget();
    // Every way out after the flag is set has to go through finish, or this window would refuse to
    // print from then on.
    const auto finish = [this] { m_printing = false; };
    const bool mayRepeat = HasRight(CurrentUserId, Right::ModifySalesDocuments, false);
    const bool mailed = QDokument->field(QStringLiteral("B_EMAILED")).asBoolean();
    // Print and preview are checked against the printed mark, mail against the mailed mark, and
    // PDF against neither. Without the right to modify sales documents a repeat is refused; with
    // it, the user is asked first.
    if ((OutputMode == ::OutputMode::Print || OutputMode == ::OutputMode::Preview) && Printed) {
        if (!mayRepeat) {
            ShowInfo(QStringLiteral("Ten dokument został już wydrukowany."), owner, QStringLiteral("Kel"));
            return finish();
        }
        if (!AskQuestion(QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?"), owner,
                         true, QStringLiteral("Kel")))
            return finish();
    } else if (OutputMode == ::OutputMode::Mail && mailed) {
        if (!mayRepeat) {
            ShowInfo(QStringLiteral("Ten dokument został już wysłany."), owner, QStringLiteral("Kel"));
            return finish();
        }
        if (!AskQuestion(QStringLiteral("Ten dokument został już wysłany.\r\nCzy chcesz wysłać go ponownie?"), owner, true,
                         QStringLiteral("Kel")))
            return finish();
    }
    // A new or changed correction is saved whole first, as Save saves it
    // (its payables and its goods return included): what is printed is
    // what is stored, and nothing is left half-applied for the close.
    if ((IsNew || Modified) && !SaveCorrection())
        return finish();
    // Reached directly when the correction is stored and unchanged; otherwise only after
    // SaveCorrection has succeeded.
    printCorrection(owner);
    finish();
}

void TDokumentKFSForm::printCorrection(QWidget* Owner)
{
    kel::db::Connection& c = *Connection();
    TMirtReports* reports = TMirtReports::Of(this);
    try {
        const bool gross = QDokument->field(QStringLiteral("B_BRUTTO")).asBoolean();
        TMirtPrintDialogForm dialog(Owner);
        dialog.SetExportMenu(true);
        // An advance correction has a single template, while an ordinary one has separate
        // templates for net and gross prices.
        dialog.SetReportFileName(Advance ? kel::reports::GetKFSZaliczkaTemplate() : kel::reports::GetKFSTemplate(gross));
        // Everything except mail and PDF opens the dialog in Print mode, a preview request
        // included.
        dialog.SetMode(OutputMode == ::OutputMode::Mail  ? ::OutputMode::Mail
                       : OutputMode == ::OutputMode::Pdf ? ::OutputMode::Pdf
                                                         : ::OutputMode::Print);
        PrintPanel->Load(c);
        PrintPanel->Prepare(Advance, Printed, kel::sales::ServerDate(c));
        // The options panel belongs to the window and is only lent to the dialog. Adding it to
        // this layout makes the dialog its parent, so it would be destroyed with the dialog if it
        // were not taken back after ShowModal.
        QLayout* layout = dialog.DetailPanel->layout() ? dialog.DetailPanel->layout() : new QVBoxLayout(dialog.DetailPanel);
        layout->addWidget(PrintPanel);
        PrintPanel->show();
        dialog.DetailPanel->show();
        const bool ok = dialog.ShowModal() == mrOk;
        // The user may have changed the mode in the dialog, so the steps below follow this value
        // and no longer OutputMode.
        const auto mode = dialog.Mode();
        // The panel goes back to the window before the dialog is freed.
        PrintPanel->hide();
        PrintPanel->setParent(this);
        if (!ok)
            return;
        reports->SetOutputMode(mode);
        reports->SetMailCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
        // In mail mode sending waits for SendCollectedMail near the end, so the linked receipts
        // are produced before anything goes out.
        reports->SetDeferMail(mode == ::OutputMode::Mail);
        const int marking = PrintPanel->Marking();
        const int copies = PrintPanel->edtKopie->value();
        SetPrintCopies(marking, copies);
        const bool logo = PrintPanel->chkLogo->isChecked();
        const bool allLines = PrintPanel->chkNieskorygowane->isChecked();
        if (!Advance)
            WriteSettingBool(QStringLiteral("KFSPRNA"), allLines);
        // One call for both kinds of correction, used for the original and for the duplicate. The
        // advance variant also needs the currency and amount of the advance on the source invoice,
        // so these are looked up at print time.
        const auto printOnce = [&](bool Duplicate) {
            if (!Advance)
                return kel::reports::PrintKFS(*reports, DocumentId, marking, ProfileId, allLines, logo, copies, c, Duplicate);
            const int fs = QDokument->field(QStringLiteral("X_FS")).asInteger();
            const kc::TAdvanceOfInvoice advance = kc::AdvanceOfInvoice(c, fs);
            return kel::reports::PrintKFSZaliczka(*reports, DocumentId, fs, ProfileId, logo, copies, c, Duplicate, marking,
                                                  advance.Currency, advance.Amount,
                                                  QDokument->field(QStringLiteral("ZALICZKA")).asDecimal());
        };
        int result = orFailed;
        if (PrintPanel->chkDuplikat->isChecked()) {
            // A duplicate marks nothing printed; it is noted on the
            // correction's receivable and payable.
            const QDate date = PrintPanel->edtDataDuplikatu->date();
            MarkDuplicate(QStringLiteral("KFS"), DocumentId, date);
            reports->SetDuplicateDate(date);
            result = printOnce(true);
            DbError noted{QString()};
            // The note has a savepoint of its own. On failure its error is thrown again, which
            // skips the commit below and ends in the DbError handler with the message shown.
            if (!kel::db::RunUnderSavepoint(
                    c,
                    [&] {
                        kc::NoteDuplicateOnItems(c, DocumentId,
                                                 QStringLiteral("Wystawiono duplikat ") + ShortDateText(date));
                    },
                    &noted))
                throw noted;
            // The duplicate's marks are committed before the linked documents are printed, so a
            // later failure there cannot take them back. A new transaction starts before the
            // result is checked, because the window needs one even when the commit failed.
            const bool committed = CommitTransaction(c);
            StartTransaction(c);
            if (!committed)
                throw kel::KelException(PrintMarksNotStoredText());
        } else {
            result = printOnce(false);
            // The mark depends on what really happened, not on the chosen mode: a print sets
            // B_PRINTED, a sent mail B_EMAILED, and other results mark nothing at this point.
            if (result == orPrinted) {
                SetDocumentFlag(QStringLiteral("KFS"), QStringLiteral("B_PRINTED"), DocumentId);
                Printed = true;
            } else if (result == orMailed) {
                SetDocumentFlag(QStringLiteral("KFS"), QStringLiteral("B_EMAILED"), DocumentId);
            }
        }
        // Each linked goods receipt is marked on its own, and only if it was really printed, so
        // one that fails leaves the others' marks intact.
        if (!Advance && PrintPanel->chkPrintPZ->isChecked())
            for (int pz : kc::LinkedReceiptIds(c, DocumentId))
                if (kel::reports::PrintPZ(*reports, pz, c, ProfileId, logo, 0, PrintPanel->edtLPZ->value()) == orPrinted)
                    SetDocumentFlag(QStringLiteral("PZ"), QStringLiteral("B_PRINTED"), pz);
        // Cash receipts take their logo and layout options from the stored settings, not from the
        // panel; only the number of copies is chosen there.
        if (!Advance && PrintPanel->chkPrintKP->isChecked())
            for (int kp : kc::CorrectionCashReceiptIds(c, DocumentId))
                if (kel::reports::money::PrintKP(*reports, kp, c, ProfileId, ReadSettingBool(QStringLiteral("KP2NA1"), false),
                                                 ReadSettingBool(QStringLiteral("LOGO"), false),
                                                 PrintPanel->edtLKP->value()) == orPrinted)
                    SetDocumentFlag(QStringLiteral("KP"), QStringLiteral("B_PRINTED"), kp);
        // With deferred mail the correction is at first only saved, so its mailed mark can be set
        // only here, once the collected message has really gone out.
        if (reports->SendCollectedMail() == orMailed && result == orSaved)
            SetDocumentFlag(QStringLiteral("KFS"), QStringLiteral("B_EMAILED"), DocumentId);
        reports->SetDeferMail(false);
        reports->SetOutputMode(::OutputMode::Print);
        // Stores the marks set since the last commit. As in the duplicate branch, the next
        // transaction is started before a failure is reported.
        const bool committed = CommitTransactionWithoutStock(c);
        StartTransaction(c);
        if (!committed)
            throw kel::KelException(PrintMarksNotStoredText());
    } catch (const DbError& e) {
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
    } catch (const kel::KelException& e) {
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
    }
    if (PrintPanel->parentWidget() != this) {
        PrintPanel->hide();
        PrintPanel->setParent(this);
    }
    RefreshHeader();
    // The marks as stored: a commit that failed took them back.
    if (QDokument->isOpen())
        Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    // The lines are reloaded with the cursor kept on the same line, since the transaction was
    // committed and started anew during printing.
    RefreshLines(CurrentLineId());
}

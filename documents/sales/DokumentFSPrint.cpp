// The sales invoice window's print action: the fiscal receipt of a receipt
// (or of an invoice issued to a receipt, "Drukuj paragon"), and for
// everything else the document and its companions through the print dialog
// and the output engine, also as PDF and e-mail.

#include "documents/sales/DokumentFS.h"
#include "documents/sales/InvoiceHeaderPanel.h"
#include "documents/sales/SalesQueries.h"
#include "documents/sales/FSPrintPanel.h"
#include "documents/sales/ReceiptPrint.h"

#include "core/DrukarkiGlobals.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/money/MoneyReports.h"
#include "reports/output/MirtReports.h"
#include "reports/sales/CorrectionPrintouts.h"
#include "reports/sales/SalesReports.h"
#include "reports/warehouse/WarehouseReports.h"
#include "ui/MirtDialog.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

// Makes the options panel and the receipt action, then reroutes print, PDF and e-mail so that they
// all end in actDrukujExecute. Must run before any print, because printDocumentBranch and
// holdWindow use PrintPanel and actPrintPF without a null check.
void TDokumentFSForm::buildPrintActions()
{
    // One panel serves every print of this window. It stays hidden here, and printDocumentBranch
    // lends it to the print dialog and takes it back.
    PrintPanel = new TFSPrintPanel(this);
    PrintPanel->hide();
    actPrintPF = new QAction(QStringLiteral("Drukuj paragon"), this);
    actPrintPF->setObjectName(QStringLiteral("actPrintPF"));
    addAction(actPrintPF);
    // The print button offers the receipt print in its drop-down.
    if (auto* button = qobject_cast<QToolButton*>(PasekDokumentu->widgetForAction(btnDrukuj))) {
        auto* menu = new QMenu(button);
        menu->addAction(actPrintPF);
        button->setMenu(menu);
        // With this mode a click on the button itself still prints the document; only the arrow
        // beside it opens the menu.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // A null slot drops every connection from this signal to the window. Without it an earlier
    // connection would stay beside the new one and a single click would run both.
    disconnect(actDrukuj, &QAction::triggered, this, nullptr);
    connect(actDrukuj, &QAction::triggered, this, [this] { actDrukujExecute(0); });
    disconnect(actZapiszPDF, &QAction::triggered, this, nullptr);
    connect(actZapiszPDF, &QAction::triggered, this, [this] { RunPrintInMode(OutputMode::Pdf); });
    disconnect(actSendEMail, &QAction::triggered, this, nullptr);
    connect(actSendEMail, &QAction::triggered, this, [this] { RunPrintInMode(OutputMode::Mail); });
    connect(actPrintPF, &QAction::triggered, this, [this] { actPrintPFExecute(); });
}

// The visibility set here is also read later: setPrintingBusy enables the receipt action again
// after a print only if it is visible, so a receipt action taken away here stays disabled.
void TDokumentFSForm::keepReceiptPrintAction(bool Keep)
{
    actPrintPF->setVisible(Keep);
    actPrintPF->setEnabled(Keep);
    if (auto* button = qobject_cast<QToolButton*>(PasekDokumentu->widgetForAction(btnDrukuj))) {
        button->setPopupMode(Keep ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
        if (!Keep && button->menu())
            button->setMenu(nullptr);
    }
}

// The mode is a member that actDrukujExecute reads, so it is set for this one run and put back to
// Print afterwards; a plain print relies on finding Print there. The member and the enum share a
// name: before "::" C++ looks only for types and namespaces, while the parameter type needs the
// leading "::".
void TDokumentFSForm::RunPrintInMode(::OutputMode Mode)
{
    // Checked before the mode is touched. A call during a running print would otherwise change
    // that print's mode and then reset it to Print, although actDrukujExecute itself would refuse
    // to start.
    if (m_printing)
        return;
    OutputMode = Mode;
    actDrukujExecute(0);
    OutputMode = OutputMode::Print;
}

void TDokumentFSForm::actPrintPFExecute()
{
    // The open check comes first, so B_PF is read only from an open query.
    if (m_printing || !QDokument->isOpen() || !QDokument->field(QStringLiteral("B_PF")).asBoolean())
        return;
    actDrukujExecute(kel::sales::ReceiptPrintTag);
}

// Brackets the fiscal print: true holds the window, false gives it back. The calls must come in
// pairs and not nested, as a second true would remember the block that the first one set.
void TDokumentFSForm::setPrintingBusy(bool Busy)
{
    if (Busy) {
        // Remembered before holdWindow overwrites it, so a window that was already blocked for
        // another reason stays blocked after the print.
        m_closeBlockedBeforePrint = CloseBlocked;
        holdWindow();
        return;
    }
    CloseBlocked = m_closeBlockedBeforePrint;
    // Printing saved the document: it prints again unless it was changed
    // since (or never saved).
    const bool may = !IsNew && !(LinesLive() && Modified);
    // For example, a saved document with live lines and Modified set stays disabled until it is
    // saved, while the same document with Modified clear can be printed again. A new one cannot be
    // printed in either case.
    for (QAction* a : {actDrukuj, actZapiszPDF, actSendEMail})
        a->setEnabled(may);
    actPrintPF->setEnabled(may && actPrintPF->isVisible());
}

void TDokumentFSForm::holdWindow()
{
    // While the printer works nothing of the window may start: not another
    // print, not a save, not closing it. The save the print runs first
    // gives some of them back, so the print holds them again after it.
    for (QAction* a : {actDrukuj, actZapiszPDF, actSendEMail, actPrintPF, btnZapisz, btnAnuluj, btnModyfikuj})
        a->setEnabled(false);
    // Calling this again during one print does no harm: the value to restore was taken in
    // setPrintingBusy, not here.
    CloseBlocked = true;
}

// The single way in for every output of the window. Tag is 0 for the document itself or
// ReceiptPrintTag for the receipt, and the OutputMode member says where it goes. After the guards
// the work passes either to printFiscalReceipt or to printDocumentBranch.
void TDokumentFSForm::actDrukujExecute(int Tag)
{
    if (m_printing)
        return;
    // From here on every return has to call finish() first; otherwise m_printing stays set and the
    // window refuses all further prints.
    m_printing = true;
    // 1.
    QWidget* owner = isVisible() ? static_cast<QWidget*>(this) : parentWidget();
    WindowReady = false;
    // The operation may already have been started by the caller. Only the call that began it ends
    // it, so an outer operation is not closed too early.
    const bool began = !OperationRunning;
    if (began)
        BeginOperation();
    auto finish = [&] {
        if (began)
            EndOperation();
        WindowReady = true;
        m_printing = false;
    };

    // 2. the reprint and resend guard
    const bool mailed = QDokument->isOpen() && QDokument->field(QStringLiteral("B_EMAILED")).asBoolean();
    // Print and preview are checked against Printed, mail against B_EMAILED, and PDF passes
    // without a question. Where ModifyAllowed is set the user may confirm a repeat; otherwise he
    // is only told and nothing is printed.
    if ((OutputMode == OutputMode::Print || OutputMode == OutputMode::Preview) && Printed) {
        if (ModifyAllowed) {
            if (!AskQuestion(QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?"),
                             owner, true, QStringLiteral("Kel"), 400, 180)) {
                finish();
                return;
            }
        } else {
            ShowInfo(QStringLiteral("Ten dokument został już wydrukowany."), owner, QStringLiteral("Kel"), 400, 180);
            finish();
            return;
        }
    } else if (OutputMode == OutputMode::Mail && mailed) {
        if (ModifyAllowed) {
            if (!AskQuestion(QStringLiteral("Ten dokument został już wysłany.\r\nCzy chcesz wysłać go ponownie?"), owner,
                             true, QStringLiteral("Kel"), 400, 180)) {
                finish();
                return;
            }
        } else {
            ShowInfo(QStringLiteral("Ten dokument został już wysłany."), owner, QStringLiteral("Kel"), 400, 180);
            finish();
            return;
        }
    }

    // 3. the branch: only a print goes to the fiscal printer; a PDF file or
    // a message of a receipt is made from its paper form.
    bool receiptOnPaper = false;
    if (IsReceipt || Tag == kel::sales::ReceiptPrintTag) {
        // All the conditions are needed for the fiscal route. A receipt asked for as PDF, for
        // example, falls through to the paper form even when a fiscal printer is set up, and so
        // does a print when there is neither a registered receipt nor a printer.
        if (OutputMode == OutputMode::Print && (HasRegisteredReceipts() || HasFiscalPrinters())) {
            // printFiscalReceipt has several early returns. Holding and releasing the window out
            // here covers all of them.
            setPrintingBusy(true);
            printFiscalReceipt(owner);
            setPrintingBusy(false);
            finish();
            return;
        }
        receiptOnPaper = true;
        // The user asked for a receipt: before the print dialog he learns
        // that this one is not registered on any fiscal printer.
        ShowInfo(kel::sales::NoFiscalPrinterReceiptMessage(), owner, QStringLiteral("Kel"), 400, 180);
    }
    printDocumentBranch(owner, receiptOnPaper);
    finish();
}

// Loads the printer settings, saves the document, lets TReceiptPrint do the registration and then
// stores the mark and renames the window. The settings come before the save, so when they are not
// found the document is left as it was.
void TDokumentFSForm::printFiscalReceipt(QWidget* Owner)
{
    // 4.1 - 4.2
    bool found = false;
    // A database error leaves found at false, so after the message the method ends just as it does
    // when no settings were found.
    try {
        found = LoadDFConfig(true, Owner);
    } catch (const DbError& e) {
        ShowError(e.message(), Owner);
    }
    if (!found)
        return;
    if (!SaveInvoice(false, false))
        return;
    holdWindow();
    // 4.3 - 4.12
    kel::sales::TReceiptPrint print(*Connection(), DocumentId, Owner, DFConfig, DFTexts);
    // Zero or a negative id both go on as 0: a CreatedKPId of -1 becomes 0, and 57 stays 57.
    print.CashReceiptId = std::max(0, CreatedKPId);
    const kel::sales::TReceiptPrintResult result = print.Run();
    // Read again before the result is looked at, because the caption and the receipt state below
    // are built from the header in the failed case as well.
    RefreshHeader();
    if (result != kel::sales::TReceiptPrintResult::Registered) {
        updateCaption();
        showReceiptState();
        return;
    }
    // 4.13
    if (!IsProForma) {
        // Marks the receipt as printed, also when it belongs to an invoice. A pro forma gets no
        // mark.
        SetDocumentFlag(QStringLiteral("FS"), QStringLiteral("B_PARAGON_PRINTED"), DocumentId);
        // The registration is committed already; the mark must not be taken
        // for stored when the transaction failed meanwhile.
        const bool stored = CommitTransactionWithoutStock(*Connection());
        // A new transaction is started whether or not the commit succeeded, since the reads that
        // follow, beginning with RefreshHeader, go through the same connection.
        StartTransaction(*Connection());
        if (!stored)
            ShowError(QStringLiteral("Paragon wydrukowano i zarejestrowano, ale oznaczenia wydruku paragonu nie "
                                     "zapisano w bazie danych."),
                      Owner, QStringLiteral("Kel"));
        // Printed drives the reprint question, so it is set only when the mark really was stored.
        // An invoice issued to a receipt is left out: its receipt has been printed, but the
        // invoice itself has not.
        if (IsReceipt && stored) {
            Printed = true;
            lblStatus->setText(QString());
        }
    }
    RefreshHeader();
    // An invoice keeps its own number and only adds the receipt's: number 12 with NRPAR 345 ends
    // in "12 (+PARAGON 345)". NRPAR comes from the header refreshed just above. In the other case
    // the registered number replaces NumberText altogether.
    if (!IsReceipt && QDokument->field(QStringLiteral("B_PF")).asBoolean()) {
        CaptionText = DocumentTitle + QLatin1Char(' ') + NumberText +
                      QStringLiteral(" (+PARAGON %1)").arg(QDokument->field(QStringLiteral("NRPAR")).asString());
    } else {
        NumberText = print.RegisteredNumber();
        CaptionText = DocumentTitle + QLatin1Char(' ') + NumberText;
    }
    setWindowTitle(CaptionText);
    SetCaptionStripText(NumberText);
    showReceiptState();
}

// Shows or takes away the text about a pending receipt. m_pendingShown records that the label
// holds that text, so a status put there by something else is not wiped.
void TDokumentFSForm::showReceiptState()
{
    const QString pending = pendingReceiptText();
    if (!pending.isEmpty()) {
        lblStatus->setText(pending);
        m_pendingShown = true;
        // A document with a pending receipt must not be edited, so the window goes into view mode;
        // if it is already there it is left alone.
        if (!ViewMode)
            EnterViewMode();
        return;
    }
    if (!m_pendingShown)
        return;
    m_pendingShown = false;
    // The pending text is gone. A receipt still without a printed original gets its warning back,
    // anything else an empty label.
    lblStatus->setText(IsReceipt && !Printed ? QStringLiteral("Nie wydrukowano oryginału paragonu!") : QString());
}

// Saves and commits first, so cancelling the dialog cancels only the printing. Then it shows the
// dialog with the options panel, prints the document and the chosen companions in turn, and stores
// their marks in one commit at the end; the duplicate has a commit of its own.
void TDokumentFSForm::printDocumentBranch(QWidget* Owner, bool ReceiptOnPaper)
{
    // 5.1
    if (!SaveInvoice(Modified, Modified))
        return;
    if (!CommitDocument())
        return;
    kel::db::Connection& c = *Connection();
    TMirtReports* reports = TMirtReports::Of(this);
    try {
        // 5.2
        const int currency = QDokument->field(QStringLiteral("X_WALUTA")).asInteger();
        // The ids 0 and -1 both mean złoty here; for any other id the text shown in the header's
        // currency box is used.
        const QString currencyText = currency != 0 && currency != -1 ? Header()->cmbWaluta->currentText() : QStringLiteral("zł");
        // The advance test wins. Of the others, X_FS_ZALICZKA below 1 gives a plain invoice and 1
        // or more a final one: 0 prints as fsInvoice, 57 as fsFinal. The kind then selects both
        // the template and the amount.
        const int kind = IsAdvance ? kel::reports::fsAdvance
                                   : (QDokument->field(QStringLiteral("X_FS_ZALICZKA")).asInteger() < 1
                                          ? kel::reports::fsInvoice
                                          : kel::reports::fsFinal);
        const bool gross = QDokument->field(QStringLiteral("B_BRUTTO")).asBoolean();
        const bool exportInvoice = QDokument->field(QStringLiteral("B_FE")).asBoolean();
        // 5.3
        TMirtPrintDialogForm dialog(Owner);
        dialog.SetExportMenu(true);
        dialog.SetReportFileName(kel::reports::GetFSTemplate(kind, gross));
        // Only Mail and Pdf are handed on as they are; any other mode opens the dialog as Print.
        dialog.SetMode(OutputMode == OutputMode::Mail ? OutputMode::Mail : (OutputMode == OutputMode::Pdf ? OutputMode::Pdf : OutputMode::Print));
        // Load comes first, as it rebuilds the lists, then Prepare resets what belongs to one
        // printout, and last the remembered settings are ticked.
        PrintPanel->Load(c);
        PrintPanel->Prepare(exportInvoice, kel::sales::ServerDate(c));
        PrintPanel->chkPrintKP->setChecked(ReadSettingBool(QStringLiteral("FSPRNKP"), true));
        PrintPanel->chkPrintWZ->setChecked(ReadSettingBool(QStringLiteral("FSPRNWZ"), false));
        PrintPanel->chkLogo->setChecked(ReadSettingBool(QStringLiteral("KLOGO"), false));
        PrintPanel->UpdateTransportBox();
        // Adding the panel to this layout makes it a child of the dialog, which is why it has to
        // be given back to the window below.
        QLayout* layout = dialog.DetailPanel->layout() ? dialog.DetailPanel->layout() : new QVBoxLayout(dialog.DetailPanel);
        layout->addWidget(PrintPanel);
        PrintPanel->show();
        dialog.DetailPanel->show();
        const bool ok = dialog.ShowModal() == mrOk;
        // The user can change the mode in the dialog, so from here on this value counts and not
        // the OutputMode member.
        const auto mode = dialog.Mode();
        // 5.11 the panel goes back to the window before the dialog is freed
        PrintPanel->hide();
        PrintPanel->setParent(this);
        // Cancelled: the settings below are not written and no mark is set.
        if (!ok)
            return;
        // 5.4
        reports->SetOutputMode(mode);
        reports->SetMailCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
        // In mail mode the printouts are gathered and leave together through SendCollectedMail at
        // the end.
        reports->SetDeferMail(mode == OutputMode::Mail);
        const int marking = PrintPanel->Marking();
        const int copies = PrintPanel->edtKopie->value();
        // Stored per marking. The panel reads the number back with GetPrintCopies when the user
        // picks that marking.
        SetPrintCopies(marking, copies);
        WriteSettingBool(QStringLiteral("KLOGO"), PrintPanel->chkLogo->isChecked());
        WriteSettingBool(QStringLiteral("FSPRNWZ"), PrintPanel->chkPrintWZ->isChecked());
        WriteSettingBool(QStringLiteral("FSPRNKP"), PrintPanel->chkPrintKP->isChecked());
        Decimal amount;
        // The amount follows the kind: the advance paid, the sum left to pay, or for a final
        // invoice the settlement worked out from the database.
        if (kind == kel::reports::fsAdvance)
            amount = QDokument->field(QStringLiteral("ZALICZKA")).asDecimal();
        else if (kind == kel::reports::fsInvoice)
            amount = QDokument->field(QStringLiteral("DOZAPLATY")).asDecimal();
        else
            amount = *Decimal::parse(kel::sales::FinalInvoiceSettlementText(c, DocumentId));
        const bool logo = PrintPanel->chkLogo->isChecked();
        const int language = PrintPanel->Language();
        int invoiceResult = orFailed;
        // A duplicate leaves B_PRINTED and Printed untouched, because it says nothing about the
        // original.
        if (PrintPanel->chkDuplikat->isChecked()) {
            // 5.5 a duplicate, noted on the document's receivable
            const QDate date = PrintPanel->edtDataDuplikatu->date();
            MarkDuplicate(QStringLiteral("FS"), DocumentId, date);
            reports->SetDuplicateDate(date);
            invoiceResult = kel::reports::PrintFS(*reports, kind, DocumentId, ProfileId, ReceiptOnPaper, language, logo,
                                                  true, marking, c, copies, currencyText, amount, gross);
            kel::db::RunUnderSavepoint(c, [&] {
                kel::sales::NoteDuplicateOnReceivable(c, DocumentId, QStringLiteral("Wystawiono duplikat ") + ShortDateText(date));
            });
            // Committed at once, so the duplicate's date and note do not depend on how the
            // companion printouts below turn out.
            const bool noted = CommitTransaction(c);
            StartTransaction(c);
            if (!noted)
                ShowError(QStringLiteral("Duplikat wydrukowano, ale jego daty i adnotacji na należności nie "
                                         "zapisano w bazie danych."),
                          Owner, QStringLiteral("Kel"));
        } else {
            // 5.6
            invoiceResult = kel::reports::PrintFS(*reports, kind, DocumentId, ProfileId, ReceiptOnPaper, language, logo,
                                                  false, marking, c, copies, currencyText, amount, gross);
            if (!IsProForma) {
                // The flag depends on what was on the paper: the receipt form sets
                // B_PARAGON_PRINTED, the invoice B_PRINTED.
                if (invoiceResult == orPrinted) {
                    SetDocumentFlag(QStringLiteral("FS"),
                                    ReceiptOnPaper ? QStringLiteral("B_PARAGON_PRINTED") : QStringLiteral("B_PRINTED"),
                                    DocumentId);
                    Printed = true;
                    lblStatus->setText(QString());
                } else if (invoiceResult == orMailed) {
                    // Set here only if the message went out by itself. When the invoice was merely
                    // saved for the collected message, the mark waits for SendCollectedMail below.
                    SetDocumentFlag(QStringLiteral("FS"), QStringLiteral("B_EMAILED"), DocumentId);
                }
            }
        }
        // 5.7 the export invoice's goods schedule
        if (exportInvoice && PrintPanel->chkSpecyfikacjaDoFakturyEksportowej->isEnabled() &&
            PrintPanel->chkSpecyfikacjaDoFakturyEksportowej->isChecked())
            kel::reports::PrintFSSpecyfikacja(*reports, DocumentId, ProfileId, language, logo, c);
        // 5.8 the issues
        if (PrintPanel->chkPrintWZ->isChecked()) {
            const bool barcode = PrintPanel->chkKodKreskowy->isChecked();
            // Asks isHidden and not isVisible. The panel has been hidden since the dialog closed,
            // so none of its boxes is visible any more, whereas isHidden still tells whether this
            // box was hidden on purpose by UpdateTransportBox.
            const bool transport = !PrintPanel->chkTransportowy->isHidden() && PrintPanel->chkTransportowy->isChecked();
            for (int wz : kel::sales::InvoiceIssueIds(c, DocumentId)) {
                int result;
                if (exportInvoice) {
                    result = kel::reports::PrintWZ(*reports, wz, c, ProfileId, barcode, language, false, 4,
                                                   PrintPanel->edtLWZ->value());
                    // The transport document replaces the result of the print before it, so with
                    // both printed the issue's mark follows this one.
                    if (transport)
                        result = kel::reports::PrintWZ(*reports, wz, c, ProfileId, barcode, language, false, 6,
                                                       PrintPanel->edtLWZ->value());
                } else {
                    result = kel::reports::PrintWZ(*reports, wz, c, ProfileId, barcode, language, logo, 2,
                                                   PrintPanel->edtLWZ->value());
                }
                if (result == orPrinted)
                    SetDocumentFlag(QStringLiteral("WZ"), QStringLiteral("B_PRINTED"), wz);
            }
        }
        // 5.9 the cash receipts that settle its receivable
        if (PrintPanel->chkPrintKP->isChecked()) {
            // Each cash receipt is marked by its own result, so one that fails leaves the others'
            // marks alone. Its logo comes from the LOGO setting, not from the panel's box.
            for (int kp : kel::sales::InvoiceCashReceiptIds(c, DocumentId)) {
                if (kel::reports::money::PrintKP(*reports, kp, c, ProfileId, ReadSettingBool(QStringLiteral("KP2NA1"), false),
                                                 ReadSettingBool(QStringLiteral("LOGO"), false),
                                                 PrintPanel->edtLKP->value()) == orPrinted)
                    SetDocumentFlag(QStringLiteral("KP"), QStringLiteral("B_PRINTED"), kp);
            }
        }
        // 5.10 the lease's delivery proof
        if (PrintPanel->chkDD->isChecked() && CreatedDDId > 0 &&
            kel::reports::PrintDD(*reports, CreatedDDId, c, ProfileId, logo, PrintPanel->edtDD->value()) == orPrinted)
            SetDocumentFlag(QStringLiteral("DD"), QStringLiteral("B_PRINTED"), CreatedDDId);
        // 5.11 what was collected goes in one message
        if (reports->SendCollectedMail() == orMailed && invoiceResult == orSaved && !IsProForma)
            SetDocumentFlag(QStringLiteral("FS"), QStringLiteral("B_EMAILED"), DocumentId);
        // The reports object is not owned by this method, so the mail deferral and the mode are
        // put back for whoever prints next.
        reports->SetDeferMail(false);
        reports->SetOutputMode(OutputMode::Print);
        // The marks must not be taken for stored when the transaction failed
        // meanwhile.
        const bool stored = CommitTransactionWithoutStock(c);
        // Started before the message is shown, so the window is not left without a transaction
        // while the user reads it.
        StartTransaction(c);
        if (!stored)
            ShowError(QStringLiteral("Oznaczenia wydruku dokumentu nie zapisano w bazie danych."), Owner,
                      QStringLiteral("Kel"));
    } catch (const DbError& e) {
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
    } catch (const kel::KelException& e) {
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
    }
    if (PrintPanel->parentWidget() != this) {
        PrintPanel->hide();
        PrintPanel->setParent(this);
    }
    // 5.12
    RefreshHeader();
    RefreshLines(CurrentLineId());
}

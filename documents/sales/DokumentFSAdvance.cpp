// The sales invoice window's advance and final invoices (their labels,
// captions and the VAT-only lines of a later advance invoice) and the
// conversion of a pro forma into a VAT invoice.

#include "documents/sales/DokumentFS.h"
#include "documents/sales/InvoiceHeaderPanel.h"
#include "documents/sales/SalesQueries.h"

#include "documents/generators/InvoicesFromIssues.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QTableView>

using kel::db::DbError;

void TDokumentFSForm::AllowVatColumnOnly()
{
    m_vatColumnOnly = true;
    for (QAction* a : {actDodajPozycje, actZmienPozycje, actUsunPozycje})
        a->setEnabled(false);
    GridPozycje->viewport()->update();
}

void TDokumentFSForm::applyAdvanceLabels()
{
    if (!QDokument->isOpen())
        return;
    kel::db::Connection& c = *Connection();
    m_chainCaption.clear();
    const int first = QDokument->field(QStringLiteral("X_FS_ZALICZKA_DODATKOWA")).asInteger();
    const int settled = QDokument->field(QStringLiteral("X_FS_ZALICZKA")).asInteger();
    auto numberOf = [&](int Id) {
        try {
            return kel::sales::InvoiceNumber(c, Id);
        } catch (const DbError& e) {
            ShowError(e.message(), this);
            return QString();
        }
    };
    if (IsAdvance) {
        // A later advance invoice of a chain changes only the VAT of its
        // lines; the first of a chain and a later one show the full value.
        if (first > 0 && first != DocumentId) {
            AllowVatColumnOnly();
            m_chainCaption = QStringLiteral(" DO FAKTURY ZALICZKOWEJ %1").arg(numberOf(first));
        }
        Header()->lblDoZaplatyNaglowek->setText(QStringLiteral("Pełna wartość:"));
    } else if (IsFinal && settled >= 1) {
        m_chainCaption = QStringLiteral(" DO FAKTURY ZALICZKOWEJ %1").arg(numberOf(settled));
        Header()->lblZaliczkaNaglowek->setText(QStringLiteral("Do rozliczenia:"));
        Header()->lblDoZaplatyNaglowek->setText(QStringLiteral("Pełna wartość:"));
        lblZaliczka->setText(QStringLiteral("Do rozliczenia:"));
        try {
            lblOpisZaliczek->setText(
                kel::sales::FinalInvoiceAdvancesText(c, DocumentId));
        } catch (const DbError& e) {
            ShowError(e.message(), this);
        }
    }
    // Documents that are neither show no advance.
    const bool shown = IsAdvance || IsFinal;
    for (QWidget* w : {static_cast<QWidget*>(lblZaliczka), static_cast<QWidget*>(lblZaliczkaWartosc),
                       static_cast<QWidget*>(Header()->lblZaliczkaNaglowek), static_cast<QWidget*>(Header()->edtZaliczka)})
        w->setVisible(shown);
    lblOpisZaliczek->setVisible(IsFinal);
    // The final invoice's amount shows until Modify takes it out of reach.
    if (IsFinal)
        Header()->edtZaliczka->setEnabled(ViewMode || IsNew);
    updateCaption();
}

void TDokumentFSForm::ConvertProForma()
{
    if (m_printing || OperationRunning || !QDokument->isOpen() ||
        !QDokument->field(QStringLiteral("B_PROFORMA")).asBoolean())
        return;
    QList<QTableView*> queries;
    for (int i = 0; i < CallerQueries().Count(); ++i)
        if (QTableView* v = CallerQueries().Get(i))
            queries << v;
    QWidget* owner = parentWidget();
    const QString number = QDokument->field(QStringLiteral("NR")).asString();
    if (!AskQuestion(QStringLiteral("Czy zamienić dokument pro forma %1 na fakturę sprzedaży?").arg(number), owner, true,
                     QStringLiteral("Kel")))
        return;
    const int id = DocumentId;
    // The window lets go of the document first: the conversion writes it on
    // a transaction of its own.
    CloseMode = 1;
    close();
    ConvertProFormaToFS(owner, id, number, queries);
}

/*
 * Shows candidate lines with a three-state box and binds or frees one at a click. The shared base
 * form builds the window around a statement given by the derived class, which then adds its own
 * parameters and columns. A click on the box column leads to Toggle, which sorts the focused row
 * and the fixed line into issue line and invoice line, calls ToggleBinding and reads the list
 * again. Changed() collects whether at least one such call altered something, for the launcher's
 * result.
 */
#include "lists/links/SalesLineBinding.h"

#include "lists/links/LinkQueries.h"

#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The derived constructors must still set the remaining parameters of Sql and the columns, since
// this one sets only POZYCJA, the parameter both statements share.
TSalesLineBindingForm::TSalesLineBindingForm(QWidget* Owner, kel::db::Connection* Connection, bool InvoiceSide,
                                             const QString& Sql, const QString& DocumentText,
                                             const QString& LineText, int LineId)
    : TMasterListForm(Owner, lmSelect, 0, Connection)
    , m_invoiceSide(InvoiceSide)
    , m_line(LineId)
{
    resize(760, 420);
    SetListSql(Sql);
    SetParam(QStringLiteral("POZYCJA"), LineId);

    auto* header = new QWidget(ClientArea());
    auto* form = new QFormLayout(header);
    lblDokument = new QLabel(DocumentText, header);
    lblPozycja = new QLabel(LineText, header);
    form->addRow(QStringLiteral("Dokument:"), lblDokument);
    form->addRow(QStringLiteral("Pozycja:"), lblPozycja);
    // Index 0 puts the header above the grid. With another kind of layout the cast gives null and
    // the header is not placed.
    if (auto* l = qobject_cast<QVBoxLayout*>(ClientArea()->layout()))
        l->insertWidget(0, header);

    // Rows are neither added, edited nor deleted here, matching the CanAdd, CanEdit and CanDelete
    // overrides; the box is the way to change something.
    for (QAction* a : {actDodaj, actEdytuj, actUsun})
        a->setVisible(false);
    btnOK->setText(QStringLiteral("OK"));
    btnCancel->setText(QStringLiteral("&Zamknij"));
    // Only the state box acts, and only where it is clicked.
    connect(GridListaViewTable, &QAbstractItemView::clicked, this, [this](const QModelIndex& Index) {
        // The column is found by field name, so its position may change freely. Case is ignored
        // because the columns are declared as PR while the code reads pr.
        if (Index.isValid() && QList->fieldName(Index.column()).compare(QLatin1String("pr"), Qt::CaseInsensitive) == 0)
            Toggle();
    });
}

int TSalesLineBindingForm::State(int Row) const
{
    // Reads the given row, whereas Toggle works on the focused one.
    return QList->value(Row, QStringLiteral("pr")).toInt();
}

void TSalesLineBindingForm::Toggle()
{
    if (IsEmpty())
        return;
    // Taken before anything is written, because the same id is needed again for the refresh at the
    // end.
    const int row = CurrentValue(QStringLiteral("id")).toInt();
    // Bound to another line: the binding stays with it.
    if (CurrentValue(QStringLiteral("pr")).toInt() != 2) {
        try {
            const int issueLine = m_invoiceSide ? row : m_line;
            const int invoiceLine = m_invoiceSide ? m_line : row;
            // The flag is only ever raised: binding a line and freeing it again still counts as a
            // change for the caller.
            if (kel::links::ToggleBinding(QueryConnection(), issueLine, invoiceLine))
                m_changed = true;
        } catch (const kel::db::DbError& e) {
            ShowError(e.message(), this, QStringLiteral("Kel"));
        }
    }
    // Runs after a change, a refusal and an error alike, so a box the click may have altered on
    // screen goes back to what is stored.
    RefreshList(row);
}

// Passes true for InvoiceSide: the rows are issue lines, and LineId is the invoice line they are
// bound to.
TEditKosztUslugiForm::TEditKosztUslugiForm(QWidget* Owner, kel::db::Connection* Connection, int InvoiceId,
                                           const QString& DocumentText, int GoodsId, const QString& LineText,
                                           int LineId)
    : TSalesLineBindingForm(Owner, Connection, true, kel::links::InvoiceBindingSql(), DocumentText, LineText, LineId)
{
    setObjectName(QStringLiteral("EditKosztUslugiForm"));
    setWindowTitle(QStringLiteral("Koszt usługi"));
    // FS and TOWAR belong to this statement alone; POZYCJA was set by the base constructor.
    SetParam(QStringLiteral("FS"), InvoiceId);
    SetParam(QStringLiteral("TOWAR"), GoodsId);
    SetColumns({{QStringLiteral("PR"), QString(), TColumnLook::Check3},
                {QStringLiteral("DOKUMENT"), QStringLiteral("Dokument")},
                {QStringLiteral("LP"), QStringLiteral("Lp.")},
                {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), TColumnLook::Decimal3},
                {QStringLiteral("POZFAKTURY"), QStringLiteral("Poz. faktury")}});
}

// Passes false for InvoiceSide, so the rows are invoice lines and LineId is the issue line.
// Swapping the flag would hand ToggleBinding its two ids the wrong way round.
TEditPozycjaSprzedazyForm::TEditPozycjaSprzedazyForm(QWidget* Owner, kel::db::Connection* Connection, int IssueId,
                                                     const QString& DocumentText, const QString& LineText, int LineId)
    : TSalesLineBindingForm(Owner, Connection, false, kel::links::IssueBindingSql(), DocumentText, LineText, LineId)
{
    setObjectName(QStringLiteral("EditPozycjaSprzedazyForm"));
    setWindowTitle(QStringLiteral("Wybierz pozycję dokumentu sprzedaży dla pozycji wydania"));
    SetParam(QStringLiteral("WZ"), IssueId);
    SetColumns({{QStringLiteral("PR"), QString(), TColumnLook::Check3},
                {QStringLiteral("DOKUMENT"), QStringLiteral("Dokument")},
                {QStringLiteral("LP"), QStringLiteral("Lp.")},
                {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), TColumnLook::Decimal3},
                {QStringLiteral("USLUGA"), QStringLiteral("Usługa")}});
}

/*
 * Shows and saves the remarks of one receivable or payable as a single memo field. The constructor
 * picks the table by side and gives the base form a query for just ID and UWAGI; loading and
 * saving are the base form's work. FormShow turns a missing id into one that finds nothing, and
 * then either reports the missing item or applies the read-only state chosen earlier with
 * SetCanEdit.
 */
#include "documents/receivables/EditUwagi.h"

#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/vornControls.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rv = kel::receivables;
using rv::TOpenItemSide;

TEditUwagiForm::TEditUwagiForm(QWidget* Owner, TOpenItemSide Side)
    : TBaseEditForm(Owner)
    , m_side(Side)
{
    const bool receivable = Side == TOpenItemSide::Receivable;
    setObjectName(receivable ? QStringLiteral("EditUwagiNaleznoscForm") : QStringLiteral("EditUwagiZobowiazanieForm"));
    setWindowTitle(receivable ? QStringLiteral("Uwagi do należności") : QStringLiteral("Uwagi do zobowiązania"));
    const QString table = QString::fromLatin1(rv::OpenItemKind(Side).Table);
    // Only the remarks are read and written: the item's amounts stay the
    // settlements' and the database's.
    SetEditTable(table, QStringLiteral("SELECT ID, UWAGI FROM %1 WHERE ID = :RECORD_ID").arg(table));

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(6, 6, 6, 6);
    auto* label = new QLabel(QStringLiteral("Uwagi:"), ClientArea());
    edtUwagi = new QPlainTextEdit(ClientArea());
    edtUwagi->setObjectName(QStringLiteral("edtUwagi"));
    edtUwagi->setTabChangesFocus(true);
    label->setBuddy(edtUwagi);
    layout->addWidget(label);
    layout->addWidget(edtUwagi, 1);
    BindField(edtUwagi, QStringLiteral("UWAGI"));
    resize(440, 260);
}

// May be called before the form is shown: the choice is kept in m_canEdit and FormShow applies it
// again once the record is loaded.
void TEditUwagiForm::SetCanEdit(bool CanEdit)
{
    m_canEdit = CanEdit;
    edtUwagi->setReadOnly(!CanEdit);
    btnOK->setEnabled(CanEdit);
}

void TEditUwagiForm::FormShow()
{
    // The remarks of an item only: no id is never a new item.
    if (RecordId() == 0)
        SetRecordId(-1);
    TBaseEditForm::FormShow();
    // The item was not found, so there is nothing to write to: the memo and the button are locked
    // here without changing m_canEdit, and the return skips SetCanEdit, which could unlock them
    // again.
    if (QEdit->isEmpty()) {
        ShowError(m_side == TOpenItemSide::Receivable
                      ? QStringLiteral("Nie znaleziono należności: mogła zostać usunięta na innym stanowisku.")
                      : QStringLiteral("Nie znaleziono zobowiązania: mogło zostać usunięte na innym stanowisku."),
                  this, QStringLiteral("Kel"));
        edtUwagi->setReadOnly(true);
        btnOK->setEnabled(false);
        return;
    }
    SetCanEdit(m_canEdit);
    SetFocusSafe(edtUwagi);
}

TEditUwagiNaleznoscForm::TEditUwagiNaleznoscForm(QWidget* Owner)
    : TEditUwagiForm(Owner, TOpenItemSide::Receivable)
{
}

TEditUwagiZobowiazanieForm::TEditUwagiZobowiazanieForm(QWidget* Owner)
    : TEditUwagiForm(Owner, TOpenItemSide::Payable)
{
}

/*
 * Lets the user edit one text field, the UWAGI column of a WEZWANIE row, in a small form whose
 * transaction handling comes from the base class.
 */
#include "lists/demands/EditWezwanie.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TEditWezwanieForm::TEditWezwanieForm(QWidget* Owner, kel::db::Connection* Connection)
    : TDictionaryTransactionEditForm(Owner, Connection, QStringLiteral("WEZWANIE"))
{
    setObjectName(QStringLiteral("EditWezwanieForm"));
    setWindowTitle(QStringLiteral("Wezwanie do zapłaty"));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(6, 6, 6, 6);
    auto* label = new QLabel(QStringLiteral("Uwagi:"), ClientArea());
    edtUwagi = new QPlainTextEdit(ClientArea());
    edtUwagi->setObjectName(QStringLiteral("edtUwagi"));
    // Tab moves on to the next control instead of putting a tab character into the remarks.
    edtUwagi->setTabChangesFocus(true);
    label->setBuddy(edtUwagi);
    layout->addWidget(label);
    layout->addWidget(edtUwagi, 1);
    BindField(edtUwagi, QStringLiteral("UWAGI"));
    resize(440, 240);
}

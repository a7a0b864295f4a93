#include "maintenance/kelrestore/KelRestorePass.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TKelRestorePassForm::TKelRestorePassForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("KelRestorePassForm"));
    setWindowTitle(QStringLiteral("Hasło do archiwum"));
    edtPass = new QLineEdit(ClientArea());
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(edtPass);
    btnOK->setText(QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnCancel->setText(QStringLiteral("Anuluj"));
    btnOK->setToolTip(QString());
    btnCancel->setToolTip(QString());
    setFixedSize(231, 73);
    edtPass->setFocus();
}

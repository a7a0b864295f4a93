/*
 * Asks which part of a combined invoice and receipt should be deleted and returns the answer as a
 * modal result code. Each button closes the window with its own code; the caller translates the
 * code and does the deleting.
 */
#include "lists/documents/ConfirmUsunFSForm.h"

#include "ui/BaseModalForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TConfirmUsunFSForm::TConfirmUsunFSForm(QWidget* Owner)
    : TBaseForm(Owner)
{
    setObjectName(QStringLiteral("ConfirmUsunFSForm"));
    setWindowTitle(QStringLiteral("Usuń fakturę/paragon"));
    auto* layout = new QVBoxLayout(ClientArea());
    lblPytanie = new QLabel(QStringLiteral("\nDo tej transakcji przypisany jest paragon fiskalny oraz faktura VAT.\n\n"
                                           "Usunąć paragon pozostawiająć tylko fakturę czy usunąć oba dokumenty?\n"),
                            ClientArea());
    lblPytanie->setObjectName(QStringLiteral("lblPytanie"));
    lblPytanie->setAlignment(Qt::AlignCenter);
    lblPytanie->setWordWrap(true);
    layout->addWidget(lblPytanie, 1);

    auto* buttons = new QHBoxLayout;
    // Creates one answer button and adds it to the row, so the order of the calls is the order on
    // screen. The click handler copies Result, because it runs long after this lambda's arguments
    // are gone.
    const auto button = [&](const char* Name, const QString& Caption, int Result) {
        auto* b = new QPushButton(Caption, ClientArea());
        b->setObjectName(QString::fromLatin1(Name));
        // Keeps a focused delete button from becoming the default for Enter; Cancel alone takes
        // that role below.
        b->setAutoDefault(false);
        b->setMinimumWidth(b->sizeHint().width() + 16);
        connect(b, &QPushButton::clicked, this, [this, Result] { done(Result); });
        buttons->addWidget(b);
        return b;
    };
    btnOba = button("btnOba", QStringLiteral("Usuń fakturę i paragon"), mrAll);
    btnParagon = button("btnParagon", QStringLiteral("Usuń tylko paragon"), mrYes);
    btnFaktura = button("btnFaktura", QStringLiteral("Usuń tylko fakturę"), mrNo);
    btnAnuluj = button("btnAnuluj", QStringLiteral("Anuluj"), mrCancel);
    // Enter must not delete anything by itself.
    btnAnuluj->setDefault(true);
    layout->addLayout(buttons);
    // A question, not a working window: no status bar.
    if (barStatus())
        barStatus()->hide();
    resize(660, 150);
}

// The form lives on the stack and is destroyed on return, so the code is all that outlasts it.
int TConfirmUsunFSForm::Ask(QWidget* Owner)
{
    TConfirmUsunFSForm form(Owner);
    return form.ShowModal();
}

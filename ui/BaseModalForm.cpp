/*
 * Builds a bar with OK and Cancel buttons under a form's client area and turns a press into a
 * modal result. A press stores the button's result, runs its virtual handler, and closes the
 * window only if the handler left something other than mrNone. Esc and the window frame take the
 * same route through reject().
 */
#include "ui/BaseModalForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

TBaseModalForm::TBaseModalForm(QWidget* Owner)
    : TBaseForm(Owner)
{
    build();
}

TBaseModalForm::TBaseModalForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseForm(Owner, Connection)
{
    build();
}

TBaseModalForm::TBaseModalForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection)
    : TBaseForm(Owner, AppWindow, CallerForm, Connection)
{
    build();
}

void TBaseModalForm::build()
{
    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setFixedHeight(29);
    m_bottomLayout = new QHBoxLayout(PanelBottom);
    m_bottomLayout->setContentsMargins(4, 3, 4, 3);
    m_bottomLayout->setSpacing(6);
    m_bottomLayout->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("Zapisz"), PanelBottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Zapisanie wprowadzonych zmian"));
    btnOK->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnOK->setDefault(true);
    // Auto-default is off on both buttons, so in a dialog Enter still presses btnOK while
    // btnCancel has the focus.
    btnOK->setAutoDefault(false);
    btnOK->setFixedSize(75, 23);
    btnCancel = new QPushButton(QStringLiteral("Anuluj"), PanelBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Anulowanie wprowadzonych zmian"));
    btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    btnCancel->setAutoDefault(false);
    btnCancel->setFixedSize(75, 23);
    m_bottomLayout->addWidget(btnOK);
    m_bottomLayout->addWidget(btnCancel);
    // Between the client area and the status bar.
    MainLayout()->insertWidget(1, PanelBottom);
    connect(btnOK, &QPushButton::clicked, this, &TBaseModalForm::okPressed);
    connect(btnCancel, &QPushButton::clicked, this, &TBaseModalForm::cancelPressed);
    setWindowModality(Qt::WindowModal);
}

void TBaseModalForm::okPressed()
{
    // The result is stored before the handler runs, so a handler can veto the closing with
    // SetModalResult(mrNone); storing it afterwards would overwrite that veto.
    SetModalResult(m_okResult);
    btnOKClick();
    if (ModalResult() != mrNone)
        done(ModalResult());
}

void TBaseModalForm::cancelPressed()
{
    SetModalResult(mrCancel);
    btnCancelClick();
    if (ModalResult() != mrNone)
        done(ModalResult());
}

// With Cancel disabled the window closes with mrCancel at once and btnCancelClick() does not run,
// so the caller's queries are not cleared then.
void TBaseModalForm::reject()
{
    // Esc and the window's close button act as the Cancel button.
    if (btnCancel && btnCancel->isEnabled())
        cancelPressed();
    else
        done(mrCancel);
}

void TBaseModalForm::btnOKClick()
{
    PostActiveEditor();
}

void TBaseModalForm::btnCancelClick()
{
    CallerQueries().Clear();
}

void TBaseModalForm::FormShow()
{
    TBaseForm::FormShow();
    // isHidden() tells an explicit hide() from a panel whose window is not on screen yet, which
    // isVisible() would mix up. The status bar shows only when a descendant has hidden the button
    // bar.
    barStatus()->setVisible(PanelBottom->isHidden());
}

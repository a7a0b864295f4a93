/*
 * Provides a window that can stand alone or sit inside another control, with its own toolbar,
 * timer and database connection. ShowDetailForm is the entry point: it creates the form if needed,
 * places it and shows it. The destructor decides what happens to the connection, depending on the
 * ownership flag and on whether it is the main one.
 */
#include "ui/BaseDetailForm.h"

#include "core/MirtDM.h"

#include <QAction>
#include <QKeyEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

TBaseDetailForm::TBaseDetailForm(QWidget* Owner, bool Embedded, kel::db::Connection* Connection, bool Modal, int Left,
                                 int Top)
    : TBaseForm(Owner, Connection)
    , m_privateConnection(Connection)
    , m_modal(Modal)
{
    SetEmbedded(Embedded);
    if (Embedded)
        setWindowFlags(Qt::Widget);
    QPalette p = palette();
    // The lighter background needs autoFillBackground too, since an embedded child widget would
    // otherwise not fill its own area.
    p.setColor(QPalette::Window, p.color(QPalette::Light));
    setPalette(p);
    setAutoFillBackground(true);

    DetailToolbar = new QToolBar(QStringLiteral("DetailToolbar"), this);
    DetailToolbar->setObjectName(QStringLiteral("DetailToolbar"));
    DetailToolbar->setMovable(false);
    DetailToolbar->setFloatable(false);
    btnZaznacz = DetailToolbar->addAction(QStringLiteral("Zaznacz wszystkie"));
    btnZaznacz->setObjectName(QStringLiteral("btnZaznacz"));
    MainLayout()->insertWidget(0, DetailToolbar);
    DetailTimer = new QTimer(this);

    // A negative coordinate means "leave as it is": Left = 100 with Top = -1 moves the window to x
    // = 100 and keeps its y.
    if (Left >= 0 || Top >= 0)
        move(Left >= 0 ? Left : x(), Top >= 0 ? Top : y());
}

TBaseDetailForm::~TBaseDetailForm()
{
    // Nothing is committed: a private connection is closed as it stands.
    if (m_ownsConnection && m_privateConnection && (!DM || m_privateConnection != DM->MirtConnection)) {
        m_privateConnection->close();
        // A connection without a parent, or parented to this window, is deleted at once. One that
        // belongs to another object is deleted later, from the event loop.
        if (!m_privateConnection->parent() || m_privateConnection->parent() == this)
            delete m_privateConnection;
        else
            m_privateConnection->deleteLater();
    }
}

TBaseDetailForm* TBaseDetailForm::ShowDetailForm(QWidget* Parent, TBaseDetailForm* Form, const DetailFactory& Factory,
                                                 QWidget* Owner, kel::db::Connection* Connection, bool NoShow,
                                                 bool Modal)
{
    // Embedded follows from Parent being given. An existing Form keeps its own connection, and
    // Modal then only selects how it is shown.
    if (!Form)
        Form = Factory(Owner, Parent != nullptr, Connection, Modal, -1, -1);
    if (Parent) {
        // Reparenting hides a widget in Qt, so even a form that was visible needs the show below;
        // with NoShow that is left to the caller.
        Form->setParent(Parent, Qt::Widget);
        if (Parent->layout())
            Parent->layout()->addWidget(Form);
    }
    if (NoShow)
        return Form;
    if (Modal) {
        Form->ShowModal();
    } else {
        Form->show();
        Form->raise();
    }
    return Form;
}

void TBaseDetailForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        RefreshData();
        return;
    }
    TBaseForm::keyPressEvent(event);
}

void TBaseDetailForm::FormShow()
{
    TBaseForm::FormShow();
    m_shown = true;
}

void TBaseDetailForm::paintEvent(QPaintEvent* event)
{
    TBaseForm::paintEvent(event);
    m_firstPaint = false;
}

/*
 * Keeps one current please-wait window in a guarded pointer that the free functions share.
 * ShowWait closes the previous window, builds and fills a new one, then either shows it and
 * returns or blocks in exec until the wait ends. WaitStep, WaitSetPosition and SetMessage run
 * pending events, so the window repaints and the abort button answers while the caller works on
 * the main thread; other slots can therefore run inside these calls. CloseWait ends either kind,
 * but a modal window is cleaned up by ShowWait itself.
 */
#include "ui/vornWait.h"

#include "core/KelException.h"
#include "ui/BaseForm.h"
#include "ui/RoundButton.h"
#include "ui/ScreenPlacement.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Turns null by itself when the window is deleted, for instance together with its owner.
QPointer<TvornWaitForm> g_waitForm;
TvornWaitFormFactory g_waitFormClass;

const QString kNoWindow = QStringLiteral("Okno oczekiwania TWaitForm nie zostało utworzone!");

TvornWaitForm* requireWindow()
{
    if (!g_waitForm)
        throw kel::KelException(kNoWindow);
    return g_waitForm;
}

} // namespace

TvornWaitForm::TvornWaitForm(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("vornWaitForm"));
    setWindowTitle(QStringLiteral("Czekaj"));
    setFixedSize(362, 176);
    QFont f = font();
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(11);
    setFont(f);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 0);
    main->setSpacing(4);

    pnl2 = new QFrame(this);
    static_cast<QFrame*>(pnl2)->setFrameShape(QFrame::Panel);
    static_cast<QFrame*>(pnl2)->setFrameShadow(QFrame::Sunken);
    pnl2->setAutoFillBackground(true);
    QPalette cream = pnl2->palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    pnl2->setPalette(cream);
    auto* msgLayout = new QVBoxLayout(pnl2);
    lblMessage = new QLabel(pnl2);
    lblMessage->setAlignment(Qt::AlignCenter);
    lblMessage->setWordWrap(true);
    msgLayout->addWidget(lblMessage);
    main->addWidget(pnl2, 1);

    pnl1 = new QWidget(this);
    pnl1->setFixedHeight(21);
    auto* progressLayout = new QHBoxLayout(pnl1);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    ProgressBar = new QProgressBar(pnl1);
    ProgressBar->setTextVisible(false);
    ProgressBar->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid palette(dark); background: palette(base); }"
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #28d300, stop:1 #00ff00); }"));
    progressLayout->addWidget(ProgressBar);
    main->addWidget(pnl1);

    PanelBottom = new QWidget(this);
    PanelBottom->setFixedHeight(33);
    auto* bottom = new QHBoxLayout(PanelBottom);
    bottom->setContentsMargins(0, 3, 0, 4);
    btnPrzerwij = new TRoundButton(QStringLiteral("Przerwij"), PanelBottom);
    btnPrzerwij->setObjectName(QStringLiteral("btnPrzerwij"));
    btnPrzerwij->setFixedSize(75, 26);
    btnPrzerwij->SetCancel(true);
    btnPrzerwij->SetModalResult(2);
    bottom->addStretch(1);
    bottom->addWidget(btnPrzerwij);
    bottom->addStretch(1);
    main->addWidget(PanelBottom);
    connect(btnPrzerwij, &TRoundButton::clicked, this, [this] {
        if (OnAbort)
            OnAbort();
    });
    // A click ends only a modal wait (with Cancel), after the handler ran.
    disconnect(btnPrzerwij, &QPushButton::clicked, btnPrzerwij, nullptr);
    // Runs after the OnAbort slot because it was connected later. A handler that already called
    // CloseWait on a modal wait has hidden the window, so the visibility test keeps done(2) from
    // following done(1).
    connect(btnPrzerwij, &QPushButton::clicked, this, [this] {
        if (m_modal && isVisible())
            done(2);
    });
}

void TvornWaitForm::SetMessage(const QString& Text)
{
    lblMessage->setText(Text.isEmpty() ? QStringLiteral("Czekaj na zakończenie operacji") : Text);
    // Painted at once, since the busy main thread may not return to its event loop soon.
    lblMessage->repaint();
    repaint();
    QCoreApplication::processEvents();
}

void TvornWaitForm::UpdatePanel()
{
    const int max = ProgressBar->maximum();
    // ShowWait raises a negative Max to 0, so -5 and 0 both hide the bar, while 10 shows it.
    pnl1->setVisible(max > 0 && max < 2147483647);
}

void SetWaitFormClass(TvornWaitFormFactory Factory)
{
    g_waitFormClass = std::move(Factory);
}

TvornWaitForm* CurrentWaitForm()
{
    return g_waitForm;
}

void ShowWait(const QString& Msg, int Max, bool Modal, std::function<void()> OnAbort, QWidget* Owner)
{
    CloseWait();
    QWidget* owner = Owner ? Owner : MainForm();
    TvornWaitForm* w = g_waitFormClass ? g_waitFormClass(owner) : new TvornWaitForm(owner);
    g_waitForm = w;
    w->setWindowTitle(QApplication::applicationDisplayName());
    if (QWidget* centreOn = owner ? owner->window() : nullptr) {
        CentreInsideScreen(w, centreOn->frameGeometry().center());
    }
    w->ProgressBar->setRange(0, std::max(0, Max));
    w->ProgressBar->setValue(0);
    w->UpdatePanel();
    // Set before SetMessage runs events: the abort click and CloseWait both choose their way by
    // this flag.
    w->SetModalWait(Modal);
    if (!Modal)
        w->show();
    w->SetMessage(Msg);
    w->btnPrzerwij->setVisible(false);
    w->btnPrzerwij->setEnabled(false);
    w->OnAbort = nullptr;
    if (OnAbort) {
        w->btnPrzerwij->setVisible(true);
        w->btnPrzerwij->setEnabled(true);
        w->OnAbort = std::move(OnAbort);
    }
    if (Modal) {
        w->setWindowModality(Qt::ApplicationModal);
        // The result is dropped, so 1 from CloseWait and 2 from the button look alike to the
        // caller; OnAbort is what tells of an abort.
        w->exec();
        // A ShowWait called from within exec may already have put its own window here, and that
        // one must stay current.
        if (g_waitForm == w)
            g_waitForm = nullptr;
        w->deleteLater();
    }
}

void WaitStep(int Delta)
{
    TvornWaitForm* w = requireWindow();
    // QProgressBar ignores a value outside its range: at 9 of 10, a step of 2 asks for 11 and the
    // bar stays at 9.
    WaitSetPosition(w->ProgressBar->value() + Delta);
}

void WaitSetPosition(int Position)
{
    TvornWaitForm* w = requireWindow();
    w->ProgressBar->setValue(Position);
    QCoreApplication::processEvents();
}

void CloseWait()
{
    TvornWaitForm* w = g_waitForm;
    if (!w)
        return;
    // For a shown modal window exec is still on the stack, so it is only told to finish; ShowWait
    // then clears the pointer and deletes it.
    if (w->ModalWait()) {
        if (w->isVisible())
            w->done(1);
        return;
    }
    g_waitForm = nullptr;
    w->hide();
    // Deletion is deferred because this may run inside the window's own abort click.
    w->deleteLater();
}

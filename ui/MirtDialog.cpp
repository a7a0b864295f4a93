/*
 * Turns message requests into one small dialog and its ending back into an answer. ShowInfo,
 * ShowError, AskQuestion and AskThreeWay fill a DialogRequest and pass it to the current message
 * sink. The sink defined here builds the form with CreateMirtDialog, runs it, and translates the
 * exec() code into a ModalResult. It registers itself as the default during start-up, so the
 * functions work without set-up. AskQuestion also keeps a flag per question in the workstation
 * settings that lets later calls skip the dialog.
 */
#include "MirtDialog.h"

#include "ui/ScreenPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using kel::ui::DialogAnswer;
using kel::ui::DialogIcon;
using kel::ui::DialogKind;
using kel::ui::DialogRequest;
using kel::ui::ModalResult;

namespace {

const char* const kCancelDocumentMessage = "Cancel document exeption";

constexpr int kButtonWidth = 75;
// One pixel narrower than the other buttons: with three in a row this leaves equal gaps of 3
// pixels in the positions that placeButtons() computes.
constexpr int kNoButtonWidth = 74;
constexpr int kButtonHeight = 25;
constexpr int kBottomHeight = 38;
constexpr int kIconWidth = 57;

// Trims first, so a caption of blanks alone counts as missing and gives the fallback, while " Kel
// " gives "Kel".
QString defaultedCaption(const QString& caption, const QString& fallback)
{
    QString c = caption.trimmed();
    return c.isEmpty() ? fallback : c;
}

// A dialog that ends without a button (closed, or a sink that knows no
// answer) counts as Cancel, as a closed window does.
ModalResult endedWith(const DialogAnswer& answer)
{
    return answer.result == ModalResult::None ? ModalResult::Cancel : answer.result;
}

// The workstation settings key (HKCU \Software\VORN\KEL\Settings).
const QString kOrganisation = QStringLiteral("VORN");
const QString kApplication = QStringLiteral("KEL");
const QString kSettingsGroup = QStringLiteral("Settings");

} // namespace

// ---------------------------------------------------------------------------

ECancelDocument::ECancelDocument()
    : std::runtime_error(kCancelDocumentMessage)
{
}

QString ECancelDocument::message() const
{
    return QString::fromUtf8(what());
}

// ---------------------------------------------------------------------------

TMirtDialogForm::TMirtDialogForm(QWidget* Owner)
    : TMirtDialogForm(Owner, false)
{
}

// StayOnTop does not change the window flags, which build() sets the same for both values; it
// makes centre() use the screen instead of the owner.
TMirtDialogForm::TMirtDialogForm(QWidget* Owner, bool StayOnTop)
    : QDialog(Owner)
    , m_stayOnTop(StayOnTop)
{
    build();
}

// Creates the child widgets, which Qt frees with the form, and sets Yes as default button and No
// on Esc; CreateMirtDialog then adapts all this to the request.
void TMirtDialogForm::build()
{
    setObjectName(QStringLiteral("MirtDialogForm"));
    // The message window always stays above the program's other windows.
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setSizeGripEnabled(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setAutoFillBackground(true);
    QPalette mainPalette = pnlMain->palette();
    mainPalette.setColor(QPalette::Window, mainPalette.color(QPalette::Base));
    pnlMain->setPalette(mainPalette);
    auto* mainLayout = new QHBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 8, 0);
    mainLayout->setSpacing(0);

    cxImage = new QLabel(pnlMain);
    cxImage->setObjectName(QStringLiteral("cxImage"));
    cxImage->setFixedWidth(kIconWidth);
    cxImage->setAlignment(Qt::AlignCenter);
    mainLayout->addWidget(cxImage);

    lblMessage = new QLabel(pnlMain);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignCenter);
    // Messages appear exactly as given; with automatic detection a text containing tags would be
    // rendered as rich text.
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setAutoFillBackground(true);
    lblMessage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mainLayout->addWidget(lblMessage, 1);
    outer->addWidget(pnlMain, 1);

    auto* rememberStrip = new QHBoxLayout;
    rememberStrip->setContentsMargins(8, 4, 8, 0);
    chkZapamietaj = new QCheckBox(QStringLiteral("Zapamiętaj odpowiedź"), this);
    chkZapamietaj->setObjectName(QStringLiteral("chkZapamietaj"));
    chkZapamietaj->setVisible(false);
    rememberStrip->addWidget(chkZapamietaj);
    outer->addLayout(rememberStrip);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(kBottomHeight);
    outer->addWidget(pnlBottom);

    // Each button ends the form with its own ModalResult as the exec() code: Yes gives 6, No gives
    // 7. The sink needs no other record of which one was pressed.
    auto makeButton = [this](const char* name, const QString& caption, int width, ModalResult result) {
        auto* b = new QPushButton(caption, pnlBottom);
        b->setObjectName(QString::fromLatin1(name));
        b->resize(width, kButtonHeight);
        b->setAutoDefault(true);
        connect(b, &QPushButton::clicked, this, [this, result] { done(static_cast<int>(result)); });
        return b;
    };
    btnNo = makeButton("btnNo", QStringLiteral("&Nie"), kNoButtonWidth, ModalResult::No);
    btnYes = makeButton("btnYes", QStringLiteral("&Tak"), kButtonWidth, ModalResult::Yes);
    btnOK = makeButton("btnOK", QStringLiteral("OK"), kButtonWidth, ModalResult::OK);
    btnCancel = makeButton("btnCancel", QStringLiteral("Anuluj"), kButtonWidth, ModalResult::Cancel);
    btnCancel->setVisible(false);
    btnYes->setDefault(true);
    m_escapeButton = btnNo;

    tmrBeep = new QTimer(this);
    tmrBeep->setObjectName(QStringLiteral("tmrBeep"));
    tmrBeep->setInterval(500);
    connect(tmrBeep, &QTimer::timeout, this, [] { QApplication::beep(); });
    // done() emits finished for a button, Esc or the system close button alike, so the beep stops
    // however the form ends.
    connect(this, &QDialog::finished, tmrBeep, &QTimer::stop);

    resize(400, 180);
}

void TMirtDialogForm::setButtonPlacement(ButtonPlacement placement)
{
    m_placement = placement;
    placeButtons();
}

// No layout holds the buttons, so each resize comes back here. At W = 400 and w = 75, Yes and No
// start at 125 and 203. With three buttons w / 2 is the integer 37, and they start at 89, 167 and
// 244, each 3 pixels after the end of the one before.
void TMirtDialogForm::placeButtons()
{
    const int W = width();  // the bottom panel spans the whole window
    const int w = btnYes->width();
    const int top = (kBottomHeight - kButtonHeight) / 2;
    switch (m_placement) {
    case ButtonPlacement::None:
        break;
    case ButtonPlacement::OkCentred:
        btnOK->move((W - btnOK->width()) / 2, top);
        break;
    case ButtonPlacement::OkAndSecond:
        btnOK->move(W / 2 - w, top);
        btnCancel->move(W / 2 + 3, top);
        break;
    case ButtonPlacement::YesNo:
        btnYes->move(W / 2 - w, top);
        btnNo->move(W / 2 + 3, top);
        break;
    case ButtonPlacement::YesNoCancel:
        btnYes->move(W / 2 - w - w / 2 + 1, top);
        btnNo->move(W / 2 - w / 2 + 4, top);
        btnCancel->move(W / 2 + w / 2 + 7, top);
        break;
    }
}

// Uses the current size, so it must follow resize(). With a hidden owner the box goes to the
// middle of the owner's screen, and without an owner to the middle of the primary screen.
void TMirtDialogForm::centre()
{
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (owner && !m_stayOnTop && owner->isVisible()) {
        area = owner->frameGeometry();
    } else {
        QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen)
            area = screen->availableGeometry();
    }
    // A narrow owner at the screen's edge must not push the box off it.
    if (area.isValid())
        CentreInsideScreen(this, area.center());
}

void TMirtDialogForm::keyPressEvent(QKeyEvent* event)
{
    // Esc is caught before QDialog sees it, because QDialog's own handling would call reject() and
    // end the form with Cancel even when no button may answer Esc.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Only a visible button with the cancel key answers Esc; without one
        // Esc does nothing (a message with a second button must be answered).
        if (m_escapeButton && m_escapeButton->isVisible() && m_escapeButton->isEnabled())
            m_escapeButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMirtDialogForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeButtons();
}

void TMirtDialogForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeButtons();
}

// QDialog's own version would finish with 0, which is ModalResult::None; code 2 makes closing the
// window equal to pressing Cancel.
void TMirtDialogForm::reject()
{
    done(static_cast<int>(ModalResult::Cancel));
}

// ---------------------------------------------------------------------------

namespace {

// An icon named in the request wins, otherwise the kind decides. None would fall through like
// Default, but CreateMirtDialog hides the icon for it and does not call this.
QStyle::StandardPixmap iconOf(const DialogRequest& request)
{
    switch (request.icon) {
    case DialogIcon::Information: return QStyle::SP_MessageBoxInformation;
    case DialogIcon::Error: return QStyle::SP_MessageBoxCritical;
    case DialogIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case DialogIcon::None:
    case DialogIcon::Default: break;
    }
    switch (request.kind) {
    case DialogKind::Error:
    case DialogKind::SystemBox:
        return QStyle::SP_MessageBoxCritical;
    case DialogKind::Question:
    case DialogKind::ThreeWay:
        return QStyle::SP_MessageBoxQuestion;
    case DialogKind::Info:
    case DialogKind::Progress:
        break;
    }
    return QStyle::SP_MessageBoxInformation;
}

} // namespace

// Button widths and visibility are settled before placement, keys and focus, and centre() comes
// after resize(). The form is returned hidden, so a caller can still change its modality, as
// showNonModal() does.
TMirtDialogForm* CreateMirtDialog(const DialogRequest& request)
{
    const bool progress = request.kind == DialogKind::Progress;
    // A progress window is forced to stay-on-top, which also centres it on the screen rather than
    // over its owner.
    auto* form = new TMirtDialogForm(request.owner, request.stayOnTop || progress);
    form->resize(request.width, request.height);
    form->setWindowTitle(request.caption);
    form->lblMessage->setText(request.text);
    form->lblMessage->setAlignment(request.centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));

    if (progress || request.icon == DialogIcon::None) {
        form->cxImage->setVisible(false);
    } else {
        const int extent = form->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, form);
        form->cxImage->setPixmap(form->style()->standardIcon(iconOf(request), nullptr, form).pixmap(extent));
    }

    bool showOk = request.showOk;
    bool showYes = request.showYes;
    bool showNo = request.showNo;
    const bool showCancel = request.showCancel;
    if (!progress && !showOk && !showYes && !showNo && !showCancel)
        showOk = true;  // a message always has a way out
    form->btnOK->setVisible(showOk);
    form->btnYes->setVisible(showYes);
    form->btnNo->setVisible(showNo);
    form->btnCancel->setVisible(showCancel);
    if (!request.cancelCaption.isEmpty()) {
        form->btnCancel->setText(request.cancelCaption);
        // A caller's caption longer than the button widens it to the right
        // rather than being cut off.
        form->btnCancel->resize(qMax(kButtonWidth, form->btnCancel->sizeHint().width()), kButtonHeight);
    }

    using P = TMirtDialogForm::ButtonPlacement;
    // The order of the tests matters: a request with Yes and Cancel would also match the plain Yes
    // case, and one with OK and Cancel would end up as OK alone.
    if (progress)
        form->setButtonPlacement(P::None);
    else if (showYes && showCancel)
        form->setButtonPlacement(P::YesNoCancel);
    else if (showYes)
        form->setButtonPlacement(P::YesNo);
    else if (showOk && showCancel)
        form->setButtonPlacement(P::OkAndSecond);
    else
        form->setButtonPlacement(P::OkCentred);

    // AskThreeWay gives Esc to its third button. AskQuestion switches cancelOnEscape off, so Esc
    // presses No. A ShowInfo message has no No button, so Esc does nothing there, with or without
    // a second button.
    if (request.cancelOnEscape && showCancel)
        form->setEscapeButton(form->btnCancel);
    else if (showNo)
        form->setEscapeButton(form->btnNo);
    else
        form->setEscapeButton(nullptr);

    form->btnYes->setDefault(showYes);
    form->btnOK->setDefault(showOk && !showYes);
    if (showYes || showNo) {
        // Yes gets the focus when asked for or when there is no No button. Otherwise No gets it
        // and Yes loses its default mark; Enter then presses No, because build() made the buttons
        // auto-default.
        QPushButton* first = request.focusYes || !showNo ? form->btnYes : form->btnNo;
        form->btnYes->setDefault(first == form->btnYes);
        first->setFocus(Qt::OtherFocusReason);
    } else if (showOk) {
        form->btnOK->setFocus(Qt::OtherFocusReason);
    }

    form->chkZapamietaj->setVisible(request.showRemember);
    form->chkZapamietaj->setChecked(false);
    if (request.showRemember && !request.rememberCaption.isEmpty())
        form->chkZapamietaj->setText(request.rememberCaption);

    // The beep sounds every 500 ms until the dialog ends.
    if (request.beep)
        form->tmrBeep->start();

    // Modal only for its owner's window; the rest of the program stays usable.
    form->setWindowModality(request.owner ? Qt::WindowModal : Qt::ApplicationModal);
    form->centre();
    return form;
}

namespace {

class MirtDialogSinkImpl final : public kel::ui::MessageSink {
public:
    DialogAnswer show(const DialogRequest& request) override
    {
        std::unique_ptr<TMirtDialogForm> form(CreateMirtDialog(request));
        // The caller may be working under a wait cursor. The arrow is pushed over it while the
        // user answers, and the guard pops it again even when an exception leaves the function.
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        struct RestoreCursor {
            ~RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
        } restore;
        const int rc = form->exec();
        DialogAnswer answer;
        answer.result = static_cast<ModalResult>(rc);
        // Any code other than the four button values, such as 0, becomes Cancel, so None never
        // leaves this sink.
        if (rc != 1 && rc != 2 && rc != 6 && rc != 7)
            answer.result = ModalResult::Cancel;
        answer.rememberTicked = form->chkZapamietaj->isChecked();
        return answer;
    }

    QWidget* showNonModal(const DialogRequest& request) override
    {
        TMirtDialogForm* form = CreateMirtDialog(request);
        // Replaces the modality chosen by CreateMirtDialog; this has to happen before show(),
        // since a visible window keeps the modality it was shown with.
        form->setWindowModality(Qt::NonModal);
        form->show();
        return form;
    }
};

MirtDialogSinkImpl& sinkInstance()
{
    static MirtDialogSinkImpl sink;
    return sink;
}

// The real dialogs are the default wherever this unit is linked in.
const bool g_registered = [] {
    // Safe in any start-up order of the units: g_default in MessageSink.cpp is a
    // constant-initialised null pointer, so it is set before this runs and not reset afterwards,
    // and sinkInstance() builds the sink on its first call.
    kel::ui::setDefaultMessageSink(&sinkInstance());
    return true;
}();

} // namespace

kel::ui::MessageSink& MirtDialogSink()
{
    return sinkInstance();
}

void InstallMirtDialogSink()
{
    kel::ui::setMessageSink(&sinkInstance());
}

void RegisterMirtDialogSink()
{
    // Calling this links the unit in, and its registration above runs at
    // start-up; a default another unit set later is left alone.
    (void)g_registered;
}

// ---------------------------------------------------------------------------

bool ShowInfo(const QString& Msg, QWidget* Owner, const QString& Caption, int Width, int Height,
              const QString& CancelCaption, bool Centred)
{
    DialogRequest r;
    r.kind = DialogKind::Info;
    r.owner = Owner;
    r.caption = defaultedCaption(Caption, QStringLiteral("Informacja"));
    r.text = Msg;
    r.width = Width;
    r.height = Height;
    r.centred = Centred;
    r.showOk = true;
    if (!CancelCaption.isEmpty()) {
        r.showCancel = true;
        r.cancelCaption = CancelCaption;
        r.cancelOnEscape = false;
    }
    // True for the second button, and also for a window closed by its system button, even when OK
    // was the only button shown.
    return endedWith(kel::ui::messageSink().show(r)) == ModalResult::Cancel;
}

void ShowError(const QString& Msg, QWidget* Owner, const QString& Caption, int Width, int Height)
{
    DialogRequest r;
    r.kind = DialogKind::Error;
    r.owner = Owner;
    r.caption = defaultedCaption(Caption, QStringLiteral("Błąd"));
    r.text = Msg;
    r.width = Width;
    r.height = Height;
    r.showOk = true;
    kel::ui::messageSink().show(r);
}

bool AskQuestion(const QString& Msg, QWidget* Owner, bool DefaultYes, const QString& Caption, int Width,
                 int Height, bool ShowCancel, bool Remember, const QString& RememberCaption,
                 const QString& RememberName, bool RememberedAnswer, bool StayOnTop, bool Beep)
{
    // The stored flag is the tick in the box, not the button pressed. Once it is set, calls return
    // the caller's RememberedAnswer without a dialog, so the caller decides what a remembered
    // question means. With an empty RememberName nothing is stored and the question is asked each
    // time.
    if (Remember && ReadRememberedAnswer(RememberName))
        return RememberedAnswer;

    DialogRequest r;
    r.kind = DialogKind::Question;
    r.owner = Owner;
    r.caption = defaultedCaption(Caption, QStringLiteral("Pytanie"));
    r.text = Msg;
    r.width = Width;
    r.height = Height;
    r.showYes = true;
    r.showNo = true;
    r.showCancel = ShowCancel;
    if (ShowCancel)
        r.cancelCaption = QStringLiteral("Anuluj");
    // No holds the cancel key here; Cancel abandons the whole operation and
    // needs a deliberate click.
    r.cancelOnEscape = false;
    r.focusYes = DefaultYes;
    r.showRemember = Remember;
    r.rememberCaption = RememberCaption;
    r.stayOnTop = StayOnTop;
    r.beep = Beep;

    const DialogAnswer answer = kel::ui::messageSink().show(r);
    const ModalResult result = endedWith(answer);
    // Written before the throw below, so a tick also counts when the question ends with Cancel; an
    // unticked box stores 0.
    if (Remember)
        WriteRememberedAnswer(RememberName, answer.rememberTicked);
    // Only a question that offers Cancel may abort the caller's operation. Without that button a
    // closed window still arrives here as Cancel and gives false, the same as No.
    if (ShowCancel && result == ModalResult::Cancel)
        throw ECancelDocument();
    return result == ModalResult::Yes;
}

int AskThreeWay(const QString& Msg, QWidget* Owner, const QString& ThirdCaption)
{
    DialogRequest r;
    r.kind = DialogKind::ThreeWay;
    r.owner = Owner;
    r.caption = QStringLiteral("Kel");
    r.text = Msg;
    r.width = 400;
    r.height = 180;
    r.showYes = true;
    r.showNo = true;
    r.showCancel = true;
    r.cancelCaption = ThirdCaption;
    r.cancelOnEscape = true;
    r.focusYes = true;
    switch (endedWith(kel::ui::messageSink().show(r))) {
    case ModalResult::Yes:
        return static_cast<int>(ModalResult::Yes);
    case ModalResult::No:
        return static_cast<int>(ModalResult::No);
    default:
        return static_cast<int>(ModalResult::Cancel);
    }
}

QWidget* ShowProgressMessage(QWidget* Owner, const QString& Caption)
{
    DialogRequest r;
    r.kind = DialogKind::Progress;
    r.owner = Owner;
    r.caption = Caption;
    r.stayOnTop = true;
    return kel::ui::messageSink().showNonModal(r);
}

void SetProgressMessageText(QWidget* ProgressWindow, const QString& Text)
{
    // The cast gives null for a null pointer or a window of another class, and the call then does
    // nothing. The new text is painted once events are processed.
    if (auto* form = qobject_cast<TMirtDialogForm*>(ProgressWindow))
        form->lblMessage->setText(Text);
}

QWidget* ActiveMessageOwner()
{
    return QApplication::activeWindow();
}

bool ReadRememberedAnswer(const QString& Name)
{
    if (Name.isEmpty())
        return false;
    QSettings s(kOrganisation, kApplication);
    s.beginGroup(kSettingsGroup);
    if (!s.contains(Name))
        return false;
    // Booleans are stored as the integers 0 and 1; any non-zero is true.
    const QVariant v = s.value(Name);
    bool isNumber = false;
    const int n = v.toInt(&isNumber);
    // A number decides by itself: 0 is false, 2 is true. A text that is no number, such as "true"
    // or "false", is left to QVariant's own conversion.
    return isNumber ? n != 0 : v.toBool();
}

void WriteRememberedAnswer(const QString& Name, bool Value)
{
    if (Name.isEmpty())
        return;
    QSettings s(kOrganisation, kApplication);
    s.beginGroup(kSettingsGroup);
    s.setValue(Name, Value ? 1 : 0);
    // Writes the value out at once instead of at some later flush, so other readers of the
    // settings see it.
    s.sync();
}

/*
 * Draws and runs a push button with rounded corners, and lets one controller object give many
 * buttons the same look. Setters change the look record and then refresh the widget's mask and
 * picture; paintEvent() reads that record to draw fill, rim, glyph, caption and focus mark into a
 * buffer. A button's kind fills in caption, glyph, default and cancel role and modal result from a
 * table, and onClicked() acts on them. Buttons under the same parent cooperate through two
 * separate numbers: GroupIndex for staying pressed in turn, GroupButtonIndex for joining their
 * outlines. Button and controller point to each other, and each clears the link when it is
 * destroyed.
 */
#include "ui/RoundButton.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStyle>

#include <algorithm>

namespace {

// What a kind sets on a button. SetKind() copies these values, and Kind() later compares them with
// the button's state.
struct KindInfo {
    const char* caption;
    // Zero means that a click does not end the dialog with a result; any other value goes to
    // QDialog::done().
    int modalResult;
    bool isDefault;
    bool isCancel;
    QStyle::StandardPixmap glyph;
};

// The kind's numeric value is the row number, so the rows must stay in the order of the
// enumeration, and a new kind needs a row here and a place in the cache of kindGlyph().
const KindInfo& kindInfo(TRoundButtonKind kind)
{
    static const KindInfo table[] = {
        {"", 0, false, false, QStyle::SP_CustomBase},
        {"&OK", 1, true, false, QStyle::SP_DialogOkButton},
        {"&Anuluj", 2, false, true, QStyle::SP_DialogCancelButton},
        {"&Pomoc", 0, false, false, QStyle::SP_DialogHelpButton},
        {"&Tak", 6, true, false, QStyle::SP_DialogYesButton},
        {"&Nie", 7, false, true, QStyle::SP_DialogNoButton},
        {"&Zamknij", 0, false, false, QStyle::SP_DialogCloseButton},
        {"P&rzerwij", 3, false, false, QStyle::SP_BrowserStop},
        {"Po&nów", 4, false, false, QStyle::SP_BrowserReload},
        {"&Ignoruj", 5, false, false, QStyle::SP_MessageBoxWarning},
        {"&Wszystkie", 8, false, false, QStyle::SP_DialogYesToAllButton},
        {"&Zapisz", 0, false, false, QStyle::SP_DialogSaveButton},
        {"&Cofnij", 1, false, false, QStyle::SP_ArrowBack},
    };
    return table[int(kind)];
}

// One shared glyph strip (normal and disabled image) per kind.
const QPixmap& kindGlyph(TRoundButtonKind kind)
{
    // Filled kind by kind on first use, which needs a running QApplication for its style. A strip
    // is kept once made, so a later change of style does not alter it. The entry of rbkCustom
    // stays null.
    static QPixmap cache[13];
    QPixmap& p = cache[int(kind)];
    if (p.isNull() && kind != rbkCustom) {
        const QIcon icon = QApplication::style()->standardIcon(kindInfo(kind).glyph);
        // Two images of 16 x 16 side by side: normal at x = 0, disabled at x = 16. SetKind()
        // relies on this by setting the number of images to 2.
        QPixmap strip(32, 16);
        strip.fill(Qt::transparent);
        QPainter painter(&strip);
        painter.drawPixmap(0, 0, icon.pixmap(16, 16, QIcon::Normal));
        painter.drawPixmap(16, 0, icon.pixmap(16, 16, QIcon::Disabled));
        // The painter has to let go of the pixmap before it is copied into the cache.
        painter.end();
        p = strip;
    }
    return p;
}

// Outline shared by the mask, the fill, the rim and the focus mark, so that they follow the same
// corners. A radius of zero or less gives a plain rectangle.
QPainterPath roundedPath(const QRectF& r, TRoundPos pos, int round, int extra)
{
    QPainterPath path;
    if (round <= 0) {
        path.addRect(r);
        return path;
    }
    const qreal rx = round;
    // The vertical radius may exceed the horizontal one by half of extra, but not half the height.
    // With round 8 and extra 6 it is 11 for a height of 26; with round 10 and extra 10 it would be
    // 15 and is held at 13.
    const qreal ry = std::min<qreal>(r.height() / 2, (2.0 * round + extra) / 2);
    path.addRoundedRect(r, rx, ry);
    if (pos != RoundAll) {
        // The square half.
        QPainterPath half;
        QRectF h = r;
        // The named side keeps its round corners and the other half is covered by a rectangle:
        // RoundLeft squares the right half, the remaining position squares the left.
        if (pos == RoundLeft)
            h.setLeft(r.center().x());
        else
            h.setRight(r.center().x());
        half.addRect(h);
        path = path.united(half);
    }
    return path;
}

} // namespace

QPoint ShadowDelta(TShadowOrientation Orientation, int d)
{
    switch (Orientation) {
    case rbLeft: return {-d, 0};
    case rbRight: return {d, 0};
    case rbTop: return {0, -d};
    case rbBottom: return {0, d};
    case rbLeftTop: return {-d, -d};
    case rbLeftBottom: return {-d, d};
    case rbRightTop: return {d, -d};
    case rbRightBottom: return {d, d};
    }
    // Reached for a value outside the cases; a zero offset puts the shadow exactly under the text.
    return {};
}

// The outline is taken one pixel wider and taller and then cut back to the given size, so the
// region never reaches beyond the widget.
QRegion RoundRegion(TRoundPos Position, int Round, int Width, int Height, int ExtraHeight)
{
    if (Round == 0)
        return QRegion(0, 0, Width, Height);
    const QPainterPath path = roundedPath(QRectF(0, 0, Width + 1, Height + 1), Position, Round, ExtraHeight);
    return QRegion(path.toFillPolygon().toPolygon()).intersected(QRegion(0, 0, Width, Height));
}

// The mask limits mouse input as well as painting, so a click in a cut-off corner does not reach
// the button. It does not follow the widget's size by itself, hence the call in resizeEvent().
void SetRoundRegion(QWidget* Window, TRoundPos Position, int Round, int Width, int Height, int ExtraHeight)
{
    Window->setMask(RoundRegion(Position, Round, Width, Height, ExtraHeight));
    Window->update();
}

// Gets its relief by drawing the text twice, the shifted copy first so that the main text lies
// over it. Colours other than the shadow come from the application's palette, not from the
// widget's. Pen, brush and font of the caller's painter are restored at the end.
void DrawText3D(QPainter& Canvas, const QRect& Rect, const QString& Text, int Format, bool Enabled,
                const QColor& ShadowColor, int ShadowOffset, TShadowOrientation Orientation, const QFont& Font,
                TRoundTextStyle TextStyle)
{
    Canvas.save();
    Canvas.setBrush(Qt::NoBrush);
    Canvas.setFont(Font);
    const QPalette pal = QApplication::palette();
    const QPoint d = ShadowDelta(Orientation, ShadowOffset);
    // A disabled text looks the same in each style: a light copy one pixel right and down, with
    // the dark text over it. ShadowColor and the offset play no part here.
    if (!Enabled) {
        Canvas.setPen(pal.color(QPalette::Light));
        Canvas.drawText(Rect.translated(1, 1), Format, Text);
        Canvas.setPen(pal.color(QPalette::Dark));
        Canvas.drawText(Rect, Format, Text);
    } else if (TextStyle == rbtsRaised) {
        Canvas.setPen(ShadowColor);
        Canvas.drawText(Rect.translated(d), Format, Text);
        Canvas.setPen(pal.color(QPalette::ButtonText));
        Canvas.drawText(Rect, Format, Text);
    } else if (TextStyle == rbtsLowered) {
        // The lowered style uses these fixed flags in place of Format, and here the shadow colour
        // is that of the upper text.
        const int f = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        Canvas.setPen(pal.color(QPalette::Light));
        Canvas.drawText(Rect.translated(d), f, Text);
        Canvas.setPen(ShadowColor);
        Canvas.drawText(Rect, f, Text);
    } else {
        Canvas.setPen(pal.color(QPalette::ButtonText));
        Canvas.drawText(Rect, Format, Text);
    }
    Canvas.restore();
}

// ---------------------------------------------------------------- TRoundButton

TRoundButton::TRoundButton(QWidget* Parent)
    : QPushButton(Parent)
{
    init();
}

TRoundButton::TRoundButton(const QString& Caption, QWidget* Parent)
    : QPushButton(Caption, Parent)
{
    init();
}

// Takes the button out of the controller's list before the object goes away; a controller
// destroyed earlier has already cleared this pointer.
TRoundButton::~TRoundButton()
{
    if (m_controller)
        m_controller->unregisterButton(this);
}

// Common part of both constructors. The colours are taken from the palette in force at this
// moment.
void TRoundButton::init()
{
    const QPalette pal = QApplication::palette();
    m_look.RoundColor = pal.color(QPalette::Dark);
    m_look.FillColor = pal.color(QPalette::Button);
    resize(75, 26);
    // In a dialog a QPushButton would otherwise become the default button just by getting the
    // focus.
    setAutoDefault(false);
    setAttribute(Qt::WA_Hover);
    // Connected before the caller can connect anything, so with direct connections onClicked(),
    // and with it the closing of a dialog, runs before the caller's own handlers.
    connect(this, &QPushButton::clicked, this, &TRoundButton::onClicked);
}

// Must follow a change of the look record: the mask depends on the rounding fields, the picture on
// the rest.
void TRoundButton::lookChanged()
{
    SetRoundRegion(this, m_look.RoundPosition, m_look.Round, width(), height(), m_look.OffsetRoundHeight);
    update();
}

// The effective radius is derived anew from the requested one, so a button that shrinks and grows
// again regains its rounding. A request of 20 gives 13 at 75 x 26 and 20 at 75 x 50.
void TRoundButton::clampRound()
{
    m_look.Round = std::clamp(m_requestedRound, 0, std::min(width(), height()) / 2);
}

// Makes the plain setters: ignored while lookLocked(), otherwise store and refresh. Values that
// need a range check, clamping or work on neighbouring buttons have their own setters further
// down.
#define KEL_ROUND_SETTER(Name, Type)                                                                             \
    void TRoundButton::Set##Name(Type Value)                                                                     \
    {                                                                                                            \
        if (lookLocked())                                                                                        \
            return;                                                                                              \
        m_look.Name = Value;                                                                                     \
        lookChanged();                                                                                           \
    }

// Storing GroupRound does not yet reshape anything; the joined buttons take it up at the next
// UpdateGroupShape(). AllowAllUp likewise matters only when a button is next pressed or released.
KEL_ROUND_SETTER(RoundPosition, TRoundPos)
KEL_ROUND_SETTER(RoundColor, const QColor&)
KEL_ROUND_SETTER(FillColor, const QColor&)
KEL_ROUND_SETTER(TextStyle, TRoundTextStyle)
KEL_ROUND_SETTER(Layout, TRoundButtonLayout)
KEL_ROUND_SETTER(Spacing, int)
KEL_ROUND_SETTER(ShadowColor, const QColor&)
KEL_ROUND_SETTER(ShadowOffset, int)
KEL_ROUND_SETTER(ShadowOrientation, TShadowOrientation)
KEL_ROUND_SETTER(FocusStyle, TRoundButtonFocusStyle)
KEL_ROUND_SETTER(FocusPenStyle, Qt::PenStyle)
KEL_ROUND_SETTER(Flat, bool)
KEL_ROUND_SETTER(AllowAllUp, bool)
KEL_ROUND_SETTER(Transparent, bool)
KEL_ROUND_SETTER(GroupRound, int)
KEL_ROUND_SETTER(ShowCaption, bool)
KEL_ROUND_SETTER(DefaultColor, const QColor&)
KEL_ROUND_SETTER(ShowFocus, bool)
KEL_ROUND_SETTER(OffsetRoundHeight, int)
#undef KEL_ROUND_SETTER

void TRoundButton::SetRound(int Value)
{
    if (lookLocked())
        return;
    // The request is kept unclamped, as later sizes may allow more of it.
    m_requestedRound = Value;
    clampRound();
    lookChanged();
}

void TRoundButton::SetMargin(int Value)
{
    // Negative margins are ignored. Zero tells paintEvent() to centre the content; a positive
    // value is a fixed distance from its leading edge.
    if (lookLocked() || Value < 0)
        return;
    m_look.Margin = Value;
    lookChanged();
}

void TRoundButton::SetGroupIndex(int Value)
{
    if (lookLocked())
        return;
    m_look.GroupIndex = Value;
    // Without a group there is no staying pressed, and SetDown() refuses to act at index 0, so the
    // state is cleared here.
    if (Value == 0)
        m_down = false;
    lookChanged();
}

void TRoundButton::SetGroupButtonIndex(int Value)
{
    if (lookLocked())
        return;
    m_look.GroupButtonIndex = Value;
    // Joining changes the neighbours' corners too, so a refresh of this button alone would not do.
    UpdateGroupShape();
}

// Makes buttons of one GroupButtonIndex look like a single bar. With three buttons 75 wide at x =
// 0, 75 and 150, the first is rounded on the left, the last on the right and the middle one not at
// all. A button with no partner is rounded all round. The group takes the GroupRound of the button
// on which this is called, and the fields are written directly, without asking lookLocked().
void TRoundButton::UpdateGroupShape()
{
    if (!parentWidget() || m_look.GroupButtonIndex == 0) {
        lookChanged();
        return;
    }
    QVector<TRoundButton*> members;
    // isHidden() rather than isVisible() lets the group be shaped while the window is not yet
    // shown.
    for (TRoundButton* b : parentWidget()->findChildren<TRoundButton*>(Qt::FindDirectChildrenOnly))
        if (b->m_look.GroupButtonIndex == m_look.GroupButtonIndex && !b->isHidden())
            members.append(b);
    for (TRoundButton* m : members) {
        bool leftmost = true, rightmost = true;
        for (TRoundButton* o : members) {
            if (o == m)
                continue;
            // Equal positions count against both buttons, so the edge has to be reached by one
            // button alone.
            if (o->x() <= m->x())
                leftmost = false;
            if (o->x() + o->width() >= m->x() + m->width())
                rightmost = false;
        }
        if (leftmost && rightmost) {
            m->m_look.RoundPosition = RoundAll;
            m->m_requestedRound = m_look.GroupRound;
        } else if (leftmost) {
            m->m_look.RoundPosition = RoundLeft;
            m->m_requestedRound = m_look.GroupRound;
        } else if (rightmost) {
            m->m_look.RoundPosition = RoundRight;
            m->m_requestedRound = m_look.GroupRound;
        } else {
            // With radius 0 the outline is a rectangle whatever RoundPosition says, so that field
            // is left as it is.
            m->m_requestedRound = 0;
        }
        m->clampRound();
        m->lookChanged();
    }
}

void TRoundButton::SetDown(bool Value)
{
    if (m_look.GroupIndex == 0 || Value == m_down)
        return;
    // Keeps one button of the group pressed: it is released by pressing another, not by itself,
    // unless AllowAllUp permits an empty group.
    if (!Value && !m_look.AllowAllUp)
        return;
    m_down = Value;
    if (Value)
        releaseGroupSiblings();
    update();
}

// Writes m_down directly, because SetDown(false) would be refused without AllowAllUp. The siblings
// also receive this button's AllowAllUp, so the group follows one rule.
void TRoundButton::releaseGroupSiblings()
{
    if (!parentWidget())
        return;
    for (TRoundButton* b : parentWidget()->findChildren<TRoundButton*>(Qt::FindDirectChildrenOnly)) {
        if (b == this || b->m_look.GroupIndex != m_look.GroupIndex)
            continue;
        b->m_down = false;
        b->m_look.AllowAllUp = m_look.AllowAllUp;
        b->update();
    }
}

// Left empty so that the base class does not toggle a checked state on a click; the pressed state
// of a group is kept in m_down.
void TRoundButton::nextCheckState()
{
}

void TRoundButton::SetGlyph(const QPixmap& Glyph, int NumGlyphs)
{
    m_glyph = Glyph;
    // A glyph set by the caller makes Kind() answer rbkCustom from now on.
    m_kindGlyph = false;
    SetNumGlyphs(NumGlyphs);
}

void TRoundButton::SetNumGlyphs(int Value)
{
    // The images stand side by side in the order normal, disabled, pressed, held down in a group.
    // The lower limit also protects the division in glyphImage().
    m_numGlyphs = std::clamp(Value, 1, 4);
    update();
}

QString TRoundButton::KindCaption(TRoundButtonKind Kind)
{
    return QString::fromUtf8(kindInfo(Kind).caption);
}

int TRoundButton::KindModalResult(TRoundButtonKind Kind)
{
    return kindInfo(Kind).modalResult;
}

void TRoundButton::SetKind(TRoundButtonKind Value)
{
    // Remembered so that a caption given by the caller survives a change of kind: "&OK" becomes
    // "&Anuluj", but a text of the caller's own stays.
    const QString previousCaption = m_kind == rbkCustom ? QString() : KindCaption(m_kind);
    m_kind = Value;
    // Going back to custom keeps the caption, glyph, roles and modal result that the button has at
    // that time.
    if (Value == rbkCustom)
        return;
    const KindInfo& k = kindInfo(Value);
    if (text().isEmpty() || text() == previousCaption)
        setText(QString::fromUtf8(k.caption));
    m_modalResult = k.modalResult;
    setDefault(k.isDefault);
    SetCancel(k.isCancel);
    // Set directly, since SetGlyph() would clear the mark that the glyph belongs to the kind.
    m_glyph = kindGlyph(Value);
    m_numGlyphs = 2;
    m_kindGlyph = true;
    update();
}

// The stored kind counts only while default, cancel, modal result and glyph still match the table;
// after a change to one of them the answer is rbkCustom. The caption is not compared, so renaming
// a button keeps its kind.
TRoundButtonKind TRoundButton::Kind() const
{
    if (m_kind == rbkCustom)
        return rbkCustom;
    const KindInfo& k = kindInfo(m_kind);
    if (isDefault() != k.isDefault || m_cancel != k.isCancel || m_modalResult != k.modalResult || !m_kindGlyph)
        return rbkCustom;
    return m_kind;
}

void TRoundButton::SetCancel(bool Value)
{
    m_cancel = Value;
    // The shortcut is made once, on first need, and afterwards only switched on or off; the button
    // owns it.
    if (Value && !m_escape) {
        m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        m_escape->setContext(Qt::WindowShortcut);
        // Esc goes through click(), so it takes the same path as the mouse, including onClicked().
        connect(m_escape, &QShortcut::activated, this, [this] {
            if (isEnabled() && isVisible())
                click();
        });
    }
    if (m_escape)
        m_escape->setEnabled(Value);
}

// Leaves the old controller before joining the new one, so no button is styled by two. The new
// look applies at once; with null the button keeps its current look.
void TRoundButton::SetRoundButtonStyleControler(TRoundButtonStyleControler* Controller)
{
    if (m_controller == Controller)
        return;
    if (m_controller)
        m_controller->unregisterButton(this);
    m_controller = Controller;
    if (Controller) {
        Controller->registerButton(this);
        Controller->applyTo(this);
    }
}

// The group state changes first, so it is up to date before a dialog is ended. Kind() is asked
// rather than m_kind, so a close button whose modal result was changed ends the dialog with that
// result instead of just closing the window.
void TRoundButton::onClicked()
{
    // On a button already held down this asks for release, which SetDown() refuses unless
    // AllowAllUp is set.
    if (m_look.GroupIndex != 0)
        SetDown(!m_down);
    const TRoundButtonKind kind = Kind();
    if (kind == rbkHelp)
        return;
    if (kind == rbkClose) {
        window()->close();
        return;
    }
    if (m_modalResult != 0)
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->done(m_modalResult);
}

// Decides on the extra default ring. It gives way when another button of this class in the same
// window has the focus, but stays while the focus is in an edit field or in another window.
bool TRoundButton::activeDefault() const
{
    if (!isDefault())
        return false;
    QWidget* f = QApplication::focusWidget();
    return hasFocus() || !f || f->window() != window() || !qobject_cast<TRoundButton*>(f);
}

QPixmap TRoundButton::glyphImage(int index) const
{
    if (m_glyph.isNull())
        return QPixmap();
    const int w = m_glyph.width() / m_numGlyphs;
    // A missing image falls back to the normal one. In a 32 x 16 strip of two, index 1 is cut from
    // x = 16.
    if (index >= m_numGlyphs)
        index = 0;
    return m_glyph.copy(index * w, 0, w, m_glyph.height());
}

// Paints the whole button itself, without the base class, into a buffer that is put on the screen
// in one step.
void TRoundButton::paintEvent(QPaintEvent*)
{
    const QPalette pal = palette();
    const bool enabled = isEnabled();
    const bool exclusive = m_down && m_look.GroupIndex != 0;
    const bool pressed = isDown() || exclusive;
    QColor light = pal.color(QPalette::Light);
    QColor dark = m_look.RoundColor;
    // Exchanging the rim colours makes the button look sunken.
    if (pressed)
        std::swap(light, dark);
    if (m_hotTrack && !m_look.Flat && !pressed && m_hover)
        dark = Qt::black;
    const QColor parentColour = parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                               : pal.color(QPalette::Window);
    const bool isActiveDefault = activeDefault();

    QPixmap buffer(size() * devicePixelRatio());
    buffer.setDevicePixelRatio(devicePixelRatio());
    // The parent's colour lies behind the smoothed corners so that they blend into the
    // surroundings; a flat transparent button leaves that area clear.
    buffer.fill(m_look.Flat && m_look.Transparent ? Qt::transparent : parentColour);
    QPainter p(&buffer);
    p.setRenderHint(QPainter::Antialiasing, m_look.Round > 0);

    // The half-pixel shift puts a line one pixel wide in the middle of a pixel row, so it stays
    // sharp.
    const QRectF outer(0.5, 0.5, width() - 1, height() - 1);
    const QRectF inner(1.5, 1.5, width() - 3, height() - 3);
    const QPainterPath innerPath = roundedPath(inner, m_look.RoundPosition, m_look.Round, m_look.OffsetRoundHeight);
    p.fillPath(innerPath, m_look.FillColor);

    const bool drawRim = !m_look.Flat || m_hover || pressed;
    if (drawRim) {
        // Light along the top and left, dark along the bottom and right.
        p.save();
        // The same outline is drawn twice, each time clipped to one side of the diagonal from the
        // top right to the bottom left corner.
        QPainterPath upperLeft;
        upperLeft.moveTo(0, 0);
        upperLeft.lineTo(width(), 0);
        upperLeft.lineTo(0, height());
        upperLeft.closeSubpath();
        p.setClipPath(upperLeft);
        p.setPen(QPen(light, 1));
        p.drawPath(innerPath);
        QPainterPath lowerRight;
        lowerRight.addRect(0, 0, width(), height());
        p.setClipPath(lowerRight.subtracted(upperLeft));
        p.setPen(QPen(dark, 1));
        p.drawPath(innerPath);
        p.restore();
    }
    if (isActiveDefault) {
        p.setPen(QPen(m_look.DefaultColor, 1));
        p.drawPath(roundedPath(outer, m_look.RoundPosition, m_look.Round, m_look.OffsetRoundHeight));
    }

    // Glyph and caption.
    QRect content = rect().adjusted(3, 3, -3, -3);
    if (pressed)
        content.translate(1, 1);
    // Held-down is tested before pressed, because a held-down button counts as pressed too.
    int glyphIndex = 0;
    if (!enabled)
        glyphIndex = 1;
    else if (exclusive)
        glyphIndex = 3;
    else if (pressed)
        glyphIndex = 2;
    QPixmap glyph = glyphImage(glyphIndex < m_numGlyphs ? glyphIndex : 0);
    // With a single image there is no disabled version to cut out, so QIcon makes one below.
    const bool disabledWithoutImage = !enabled && m_numGlyphs < 2 && !glyph.isNull();
    const QString caption = m_look.ShowCaption ? text() : QString();
    const QFontMetrics fm(font());
    const QSize textSize = caption.isEmpty() ? QSize() : fm.size(Qt::TextShowMnemonic, caption);
    const QSize glyphSize = glyph.isNull() ? QSize() : glyph.deviceIndependentSize().toSize();
    const bool horizontal = m_look.Layout == rblGlyphLeft || m_look.Layout == rblGlyphRight;
    int spacing = glyph.isNull() || caption.isEmpty() ? 0 : m_look.Spacing;
    const int total = horizontal ? glyphSize.width() + spacing + textSize.width()
                                 : glyphSize.height() + spacing + textSize.height();
    const int avail = horizontal ? content.width() : content.height();
    int start;
    if (m_look.Margin == 0) {
        // Negative spacing spreads the free room evenly before, between and after the two parts.
        // With 69 pixels available, a glyph of 16 and a text of 30, 23 are left and each gap is 7.
        // With spacing 4 instead, the parts take 50 together and start at 9.
        if (spacing < 0 && !glyph.isNull() && !caption.isEmpty()) {
            const int free = avail - (horizontal ? glyphSize.width() + textSize.width()
                                                 : glyphSize.height() + textSize.height());
            spacing = free / 3;
            start = free / 3;
        } else {
            start = (avail - total) / 2;
        }
    } else {
        start = m_look.Margin;
    }
    QRect glyphRect, textRect;
    const QPoint origin = content.topLeft();
    if (horizontal) {
        const int gy = origin.y() + (content.height() - glyphSize.height()) / 2;
        const int ty = origin.y() + (content.height() - textSize.height()) / 2;
        if (m_look.Layout == rblGlyphLeft) {
            glyphRect = QRect(QPoint(origin.x() + start, gy), glyphSize);
            textRect = QRect(QPoint(origin.x() + start + glyphSize.width() + spacing, ty), textSize);
        } else {
            textRect = QRect(QPoint(origin.x() + start, ty), textSize);
            glyphRect = QRect(QPoint(origin.x() + start + textSize.width() + spacing, gy), glyphSize);
        }
    } else {
        const int gx = origin.x() + (content.width() - glyphSize.width()) / 2;
        const int tx = origin.x() + (content.width() - textSize.width()) / 2;
        if (m_look.Layout == rblGlyphTop) {
            glyphRect = QRect(QPoint(gx, origin.y() + start), glyphSize);
            textRect = QRect(QPoint(tx, origin.y() + start + glyphSize.height() + spacing), textSize);
        } else {
            textRect = QRect(QPoint(tx, origin.y() + start), textSize);
            glyphRect = QRect(QPoint(gx, origin.y() + start + textSize.height() + spacing), glyphSize);
        }
    }
    if (!glyph.isNull()) {
        if (disabledWithoutImage) {
            const QIcon icon(glyph);
            p.drawPixmap(glyphRect.topLeft(), icon.pixmap(glyphSize, QIcon::Disabled));
        } else {
            p.drawPixmap(glyphRect.topLeft(), glyph);
        }
    }
    if (!caption.isEmpty())
        DrawText3D(p, textRect.adjusted(-2, 0, 2, 0), caption,
                   Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, enabled, m_look.ShadowColor,
                   m_look.ShadowOffset, m_look.ShadowOrientation, font(), m_look.TextStyle);

    // Focus mark (never on a disabled button).
    if (hasFocus() && m_look.ShowFocus && enabled) {
        QPen pen(Qt::black, 1, m_look.FocusPenStyle == Qt::DotLine ? Qt::DotLine : Qt::SolidLine);
        p.setPen(pen);
        p.setRenderHint(QPainter::Antialiasing, false);
        // In this style a button without a caption shows no focus mark.
        if (m_look.FocusStyle == rbfsText && !caption.isEmpty()) {
            const QRect r = textRect.adjusted(-2, -1, 2, 1);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.bottomLeft(), r.bottomRight());
        } else if (m_look.FocusStyle == rbfsAll) {
            // Moved in by 2 with a radius smaller by 2, so the mark runs parallel to the rim.
            const QRectF f = inner.adjusted(2, 2, -2, -2);
            p.drawPath(roundedPath(f, m_look.RoundPosition, std::max(0, m_look.Round - 2), m_look.OffsetRoundHeight));
        }
    }
    p.end();
    QPainter screen(this);
    screen.drawPixmap(0, 0, buffer);
}

void TRoundButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    // The radius has to be settled before the mask is made from it.
    clampRound();
    SetRoundRegion(this, m_look.RoundPosition, m_look.Round, width(), height(), m_look.OffsetRoundHeight);
}

void TRoundButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    emit OnMouseEnter();
    QPushButton::enterEvent(event);
}

void TRoundButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    emit OnMouseLeave();
    QPushButton::leaveEvent(event);
}

void TRoundButton::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    // A button shown later changes which one is at the end of the bar, so its neighbours are
    // shaped again.
    if (m_look.GroupButtonIndex != 0)
        UpdateGroupShape();
}

// ---------------------------------------------------------------- controller

TRoundButtonStyleControler::TRoundButtonStyleControler(QObject* Parent)
    : QObject(Parent)
{
    // The same starting colours as in a button's init().
    const QPalette pal = QApplication::palette();
    Look.RoundColor = pal.color(QPalette::Dark);
    Look.FillColor = pal.color(QPalette::Button);
}

// Buttons may outlive the controller, so their pointers back to it are cleared; entries of buttons
// already gone are null and are skipped.
TRoundButtonStyleControler::~TRoundButtonStyleControler()
{
    for (const QPointer<TRoundButton>& b : m_buttons)
        if (b)
            b->m_controller = nullptr;
}

void TRoundButtonStyleControler::registerButton(TRoundButton* Button)
{
    // A second entry would make Apply() style the button twice.
    if (!m_buttons.contains(Button))
        m_buttons.append(Button);
}

void TRoundButtonStyleControler::unregisterButton(TRoundButton* Button)
{
    m_buttons.removeAll(Button);
}

// Replaces the whole look record, group numbers included, and sets the size, with m_applying
// raised meanwhile. The requested radius is renewed as well, or the next resize would bring back
// the old one.
void TRoundButtonStyleControler::applyTo(TRoundButton* b)
{
    b->m_applying = true;
    b->resize(Width, Height);
    b->m_look = Look;
    b->m_requestedRound = Look.Round;
    b->clampRound();
    b->m_applying = false;
    // Needed after the copy, which overwrote the corner position worked out for the button's place
    // in its group.
    b->UpdateGroupShape();
    b->update();
}

void TRoundButtonStyleControler::Apply()
{
    for (const QPointer<TRoundButton>& b : m_buttons)
        if (b)
            applyTo(b);
}

void TRoundButtonStyleControler::SetLook(const TRoundButtonLook& Value)
{
    const int margin = Look.Margin;
    Look = Value;
    // A negative margin in the new record means "keep the present one".
    if (Look.Margin < 0)
        Look.Margin = margin;
    Apply();
}

void TRoundButtonStyleControler::SetMargin(int Value)
{
    if (Value < 0)
        return;
    Look.Margin = Value;
    Apply();
}

void TRoundButtonStyleControler::SetSize(int W, int H)
{
    Width = W;
    Height = H;
    Apply();
}

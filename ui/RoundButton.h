/*
 * A button keeps its whole look by value in one TRoundButtonLook, and a style controller keeps
 * another of the same struct, so a shared look travels as one copy. The link between them runs
 * both ways: the button points to its controller and the controller lists its buttons. Both
 * directions use QPointer, so whichever side is destroyed first reads as null on the other. A
 * button with a controller counts as locked through lookLocked(), except while m_applying is set.
 * Hot tracking, the pressed state, the glyph, the kind and the modal result lie outside the struct
 * and stay with each button.
 */
#pragma once

// A push button drawn by the program: rounded corners, a 3-D rim, a raised,
// lowered or flat caption with a shadow, a glyph, a focus mark, flat and
// hot-track looks, toggle groups and segmented groups whose outer buttons
// are rounded on the outside only. A style controller gives many buttons
// one look.

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QVector>

class QPainter;
class QShortcut;

enum TRoundPos { RoundLeft, RoundRight, RoundAll };
enum TRoundTextStyle { rbtsNormal, rbtsRaised, rbtsLowered };
enum TShadowOrientation { rbLeft, rbRight, rbTop, rbBottom, rbLeftTop, rbLeftBottom, rbRightTop, rbRightBottom };
enum TRoundButtonFocusStyle { rbfsText, rbfsAll };
enum TRoundButtonLayout { rblGlyphLeft, rblGlyphRight, rblGlyphTop, rblGlyphBottom };
enum TRoundButtonKind { rbkCustom, rbkOK, rbkCancel, rbkHelp, rbkYes, rbkNo, rbkClose, rbkAbort, rbkRetry,
                        rbkIgnore, rbkAll, rbkSave, rbkPrev };

// The look a button and its style controller share.
struct TRoundButtonLook {
    int Round = 0;
    TRoundPos RoundPosition = RoundAll;
    // No initialiser, so this and FillColor start as invalid QColors; the colour named beside them
    // is not set here. Code that uses a fresh struct has to fill them in or test isValid() first.
    QColor RoundColor;   // clBtnShadow
    QColor FillColor;    // clBtnFace
    TRoundTextStyle TextStyle = rbtsRaised;
    TRoundButtonLayout Layout = rblGlyphLeft;
    int Spacing = 4;
    int Margin = 0;
    QColor ShadowColor = QColor(128, 128, 128);
    int ShadowOffset = 1;
    TShadowOrientation ShadowOrientation = rbLeft;
    TRoundButtonFocusStyle FocusStyle = rbfsText;
    Qt::PenStyle FocusPenStyle = Qt::DotLine;
    bool Flat = false;
    int GroupIndex = 0;
    int GroupButtonIndex = 0;
    int GroupRound = 0;
    bool AllowAllUp = false;
    bool Transparent = true;
    bool ShowCaption = true;
    QColor DefaultColor = Qt::black;
    bool ShowFocus = true;
    int OffsetRoundHeight = 7;
};

// The region of a rounded button (RoundLeft keeps the right half square,
// RoundRight the left half).
QRegion RoundRegion(TRoundPos Position, int Round, int Width, int Height, int ExtraHeight);
void SetRoundRegion(QWidget* Window, TRoundPos Position, int Round, int Width, int Height, int ExtraHeight);
// Draws a caption: disabled engraved, normal, raised (shadow behind) or
// lowered (highlight behind).
void DrawText3D(QPainter& Canvas, const QRect& Rect, const QString& Text, int Format, bool Enabled,
                const QColor& ShadowColor, int ShadowOffset, TShadowOrientation Orientation, const QFont& Font,
                TRoundTextStyle TextStyle);
QPoint ShadowDelta(TShadowOrientation Orientation, int Offset);

class TRoundButtonStyleControler;

class TRoundButton : public QPushButton {
    Q_OBJECT
public:
    explicit TRoundButton(QWidget* Parent = nullptr);
    TRoundButton(const QString& Caption, QWidget* Parent = nullptr);
    ~TRoundButton() override;

    // Returns a reference to the button's own struct, which follows later changes. Copy it to keep
    // a look as it was at one moment.
    const TRoundButtonLook& Look() const { return m_look; }

    int Round() const { return m_look.Round; }
    void SetRound(int Value);
    TRoundPos RoundPosition() const { return m_look.RoundPosition; }
    void SetRoundPosition(TRoundPos Value);
    void SetRoundColor(const QColor& Value);
    void SetFillColor(const QColor& Value);
    TRoundTextStyle TextStyle() const { return m_look.TextStyle; }
    void SetTextStyle(TRoundTextStyle Value);
    void SetLayout(TRoundButtonLayout Value);
    void SetSpacing(int Value);
    // Negative margins are refused.
    void SetMargin(int Value);
    void SetShadowColor(const QColor& Value);
    void SetShadowOffset(int Value);
    void SetShadowOrientation(TShadowOrientation Value);
    void SetFocusStyle(TRoundButtonFocusStyle Value);
    void SetFocusPenStyle(Qt::PenStyle Value);
    bool Flat() const { return m_look.Flat; }
    void SetFlat(bool Value);
    int GroupIndex() const { return m_look.GroupIndex; }
    void SetGroupIndex(int Value);
    bool AllowAllUp() const { return m_look.AllowAllUp; }
    void SetAllowAllUp(bool Value);
    void SetTransparent(bool Value);
    int GroupButtonIndex() const { return m_look.GroupButtonIndex; }
    void SetGroupButtonIndex(int Value);
    void SetGroupRound(int Value);
    void SetShowCaption(bool Value);
    void SetDefaultColor(const QColor& Value);
    void SetShowFocus(bool Value);
    void SetOffsetRoundHeight(int Value);
    bool HotTrack() const { return m_hotTrack; }
    // Hot tracking is not a field of TRoundButtonLook, so a look copied from a controller neither
    // carries nor resets it, and this setter works without asking lookLocked().
    void SetHotTrack(bool Value) { m_hotTrack = Value; update(); }

    // Reads m_down, which is separate from QAbstractButton::isDown(): the mouse press that Qt
    // tracks does not show here.
    bool Down() const { return m_down; }
    void SetDown(bool Value);

    // Glyph strip: up, disabled, down, exclusive images side by side.
    void SetGlyph(const QPixmap& Glyph, int NumGlyphs = 1);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int Value);

    TRoundButtonKind Kind() const;
    void SetKind(TRoundButtonKind Value);
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int Value) { m_modalResult = Value; }
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool Value);
    bool IsDefault() const { return isDefault(); }

    TRoundButtonStyleControler* RoundButtonStyleControler() const { return m_controller; }
    void SetRoundButtonStyleControler(TRoundButtonStyleControler* Controller);

    static QString KindCaption(TRoundButtonKind Kind);
    static int KindModalResult(TRoundButtonKind Kind);

    // Decides the shape of every member of this button's segmented group.
    void UpdateGroupShape();

signals:
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // QAbstractButton calls this during a click before it emits clicked(), so a state changed here
    // is already in place when the slots of clicked() run.
    void nextCheckState() override;

private:
    friend class TRoundButtonStyleControler;
    void init();
    // Without a controller this is false. With one it is true while m_applying is false, and false
    // while m_applying is true, which is how a controller's own change can be told from a
    // caller's. Once the controller is destroyed the QPointer is null and the button counts as
    // unlocked again.
    bool lookLocked() const { return m_controller && !m_applying; }
    void lookChanged();
    void clampRound();
    void onClicked();
    void releaseGroupSiblings();
    QPixmap glyphImage(int index) const;
    bool activeDefault() const;

    // Held by value and not read through the controller, so the button still has a complete look
    // after its controller is gone.
    TRoundButtonLook m_look;
    QPixmap m_glyph;
    int m_numGlyphs = 1;
    TRoundButtonKind m_kind = rbkCustom;
    bool m_kindGlyph = false;
    int m_modalResult = 0;
    bool m_cancel = false;
    bool m_down = false;
    bool m_hotTrack = false;
    bool m_hover = false;
    // Has to go back to false once a look has been applied, since lookLocked() stays false for as
    // long as it is set.
    bool m_applying = false;
    QPointer<TRoundButtonStyleControler> m_controller;
    QShortcut* m_escape = nullptr;
    // Kept apart from m_look.Round, which is what Round() returns, so the two values can differ.
    int m_requestedRound = 0;
};

class TRoundButtonStyleControler : public QObject {
    Q_OBJECT
public:
    explicit TRoundButtonStyleControler(QObject* Parent = nullptr);
    ~TRoundButtonStyleControler() override;

    // A public field: assigning to it, or to Width and Height, runs no code and so tells no button
    // about the change.
    TRoundButtonLook Look;
    int Width = 75;
    int Height = 26;

    // Changes the look; every registered button copies all of it.
    void SetLook(const TRoundButtonLook& Value);
    void SetMargin(int Value);
    void SetSize(int W, int H);
    void Apply();
    // Entries can be null, because a QPointer clears itself when its button is destroyed, so test
    // each one before use. The reference is to the live list: do not register or unregister
    // buttons while iterating over it.
    const QVector<QPointer<TRoundButton>>& Buttons() const { return m_buttons; }

private:
    friend class TRoundButton;
    void registerButton(TRoundButton* Button);
    void unregisterButton(TRoundButton* Button);
    void applyTo(TRoundButton* Button);
    QVector<QPointer<TRoundButton>> m_buttons;
};

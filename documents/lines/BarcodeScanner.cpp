/*
 * Turns the keystrokes of a barcode reader into codes and the codes into goods. While the reader
 * is on, an application-wide event filter catches key presses meant for the window, moves the
 * focus to the lines grid and feeds them to the capture, which collects characters until Enter.
 * Enter passes the buffer to the window's add function with quantity 0, and only a code that was
 * used empties the buffer. The window resolves the goods and the quantity with the free functions
 * at the end.
 */
#include "documents/lines/BarcodeScanner.h"

#include "documents/lines/LineQueries.h"
#include "ui/DecimalEdit.h"
#include "ui/InputDialogs.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include "core/MirtSettings.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <cmath>

using kel::Decimal;

namespace kel::lines {

// Counts from its own first call, so a single reading says nothing; only the difference of two
// readings does.
qint64 SteadyMilliseconds()
{
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

// ------------------------------------------------------------------ capture

TBarcodeCapture::TBarcodeCapture(int PauseMs) : m_pauseMs(PauseMs), m_clock(&SteadyMilliseconds) {}

// An empty Clock brings the default back. The last key's time is read again from the new clock,
// because readings of two clocks cannot be subtracted from each other.
void TBarcodeCapture::SetClock(TScanClock Clock)
{
    m_clock = Clock ? std::move(Clock) : TScanClock(&SteadyMilliseconds);
    m_last = m_clock();
}

// Called lazily by Key and Typed instead of by a timer, which is why a const method changes the
// mutable buffer. The limit itself counts as a pause: with 100 ms and the last key at 1000, the
// code survives at 1099 and is gone at 1100.
void TBarcodeCapture::expire() const
{
    if (!m_buffer.isEmpty() && m_clock() - m_last >= m_pauseMs)
        m_buffer.clear();
}

bool TBarcodeCapture::Key(int Key, Qt::KeyboardModifiers Modifiers)
{
    // Shift is how a reader types capitals; Ctrl and Alt are the user's.
    if (Modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    // Qt's codes for keys without a character begin at 0x01000000. Return and Enter lie there too,
    // hence their own test above.
    const bool character = Key > 31 && Key < 0x01000000;
    if (!enter && !character)
        return false;
    // Must come before m_last is renewed; afterwards the pause would measure as nothing and old
    // characters would join the new code.
    expire();
    m_last = m_clock();
    if (character) {
        m_buffer.append(QChar(Key));
        return true;
    }
    // A refused code stays in the buffer: after "12" and Enter, a "3" within the pause makes
    // "123".
    if (OnCode && OnCode(m_buffer))
        m_buffer.clear();
    // A dialog the code opened may have taken a while: the pause starts after it.
    m_last = m_clock();
    return true;
}

QString TBarcodeCapture::Typed() const
{
    expire();
    return m_buffer;
}

void TBarcodeCapture::Clear()
{
    m_buffer.clear();
}

// ------------------------------------------------------------------ panel

TScannerPanel::TScannerPanel(QWidget* Parent, QWidget* FocusAfter) : QWidget(Parent), m_focusAfter(FocusAfter)
{
    setObjectName(QStringLiteral("pnlCzytnikKodow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(QStringLiteral("Ilość wprowadzana czytnikiem"), this));
    edtIloscCzytnik = new TDecimalEdit(3, 9, this);
    edtIloscCzytnik->setObjectName(QStringLiteral("edtIloscCzytnik"));
    // Shown, not typed: Tab passes it by.
    edtIloscCzytnik->setReadOnly(true);
    edtIloscCzytnik->setFocusPolicy(Qt::ClickFocus);
    edtIloscCzytnik->setMaximumWidth(110);
    edtIloscCzytnik->setValue(Decimal(1));
    row->addWidget(edtIloscCzytnik);
    btnWyprowadzIlosc = new QPushButton(QStringLiteral("Wyprowadź ilość"), this);
    btnWyprowadzIlosc->setObjectName(QStringLiteral("btnWyprowadzIlosc"));
    btnWyprowadzIlosc->setMinimumWidth(btnWyprowadzIlosc->sizeHint().width() + 12);
    row->addWidget(btnWyprowadzIlosc);
    row->addStretch(1);
    connect(btnWyprowadzIlosc, &QPushButton::clicked, this, [this] { AskQuantity(); });
    // Enter reaches this field only because the scanner exempts it from the reader's filter.
    connect(edtIloscCzytnik, &QLineEdit::returnPressed, this, [this] {
        if (m_focusAfter)
            m_focusAfter->setFocus();
    });
}

Decimal TScannerPanel::Quantity() const
{
    return edtIloscCzytnik->value().value_or(Decimal(1));
}

void TScannerPanel::SetQuantity(const Decimal& Quantity)
{
    edtIloscCzytnik->setValue(Quantity);
}

// An unchanged answer returns before the check, so a fractional quantity set through SetQuantity
// raises no error here. Otherwise 2.5 fails because its floor is 2, and the upper bound keeps the
// conversion to a whole number exact.
void TScannerPanel::AskQuantity()
{
    const double current = Quantity().toDouble();
    const double entered =
        ShowInputInt(window(), QStringLiteral("Ilość wprowadzana czytnikiem"), QStringLiteral("Ilość"), current);
    if (entered == current)
        return;
    // A whole number of pieces: a reader adds no fractions and no nothing.
    if (entered < 1 || entered != std::floor(entered) || entered > 999999999) {
        ShowError(QStringLiteral("Ilość wprowadzana czytnikiem musi być liczbą całkowitą większą od 0."), window(),
                  QStringLiteral("Kel"));
        return;
    }
    SetQuantity(Decimal(static_cast<long long>(entered)));
    if (m_focusAfter)
        m_focusAfter->setFocus();
}

// ------------------------------------------------------------------ window input

TScannerInput::TScannerInput(QWidget* Window, QWidget* Grid, int PauseMs)
    : QObject(Window), Capture(PauseMs), m_window(Window), m_grid(Grid)
{
}

TScannerInput::~TScannerInput()
{
    // qApp is null once the application object is gone.
    if (m_on && qApp)
        qApp->removeEventFilter(this);
}

void TScannerInput::SetOn(bool On)
{
    // Repeating the current state must not clear a code that is half read.
    if (On == m_on)
        return;
    m_on = On;
    Capture.Clear();
    if (On)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

// The filter sees the events of the whole application, so each test narrows them down to key
// presses for this window. False lets the event go on to its target; true stops it there.
bool TScannerInput::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress || !m_on || !m_window || !m_grid || !Watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(Watched);
    if (target != m_window && !m_window->isAncestorOf(target))
        return false;
    // A dialog of the window (a picker, a question) keeps its keys.
    if (target->window() != m_window->window())
        return false;
    if (m_exempt && (target == m_exempt || m_exempt->isAncestorOf(target)))
        return false;
    // With the grid hidden or disabled there is nowhere to put the goods, so the keys keep their
    // usual meaning.
    if (!m_grid->isVisible() || !m_grid->isEnabled())
        return false;
    // The focus moves before the capture decides, so an arrow key the capture refuses moves it as
    // well.
    if (!m_grid->hasFocus())
        m_grid->setFocus();
    auto* key = static_cast<QKeyEvent*>(Event);
    return Capture.Key(key->key(), key->modifiers());
}

// ------------------------------------------------------------------ a window's scanner

TDocumentScanner::TDocumentScanner(QWidget* Window, QWidget* Grid, int PauseMs, TAdd Add)
    : QObject(Window), m_window(Window), m_grid(Grid)
{
    Toggle = new QAction(QStringLiteral("Korzystaj z czytnika kodów kreskowych"), Window);
    Toggle->setObjectName(QStringLiteral("actCzytnikKodow"));
    Toggle->setToolTip(QStringLiteral("Korzystaj z czytnika kodów kreskowych"));
    Toggle->setShortcut(QKeySequence(Qt::Key_F2));
    Toggle->setCheckable(true);
    // Adding the action to the window makes F2 work even when no tool bar shows it.
    Window->addAction(Toggle);
    Panel = new TScannerPanel(Window, Grid);
    Panel->setVisible(false);
    Input = new TScannerInput(Window, Grid, PauseMs);
    Input->Exempt(Panel->edtIloscCzytnik);
    // Add is copied into the handler, so it must stay callable as long as Input exists. Quantity 0
    // leaves the choice to the pack size or the panel, see ScannedQuantity.
    Input->Capture.OnCode = [Add](const QString& Code) { return Add && Add(Code, kel::Decimal()); };
    connect(Toggle, &QAction::toggled, this, [this](bool On) { SetOn(On); });
}

void TDocumentScanner::SetOn(bool On)
{
    if (Toggle->isChecked() != On) {
        // Without the block, setChecked would emit toggled and enter SetOn a second time. When the
        // user toggles, the state already matches and this branch is skipped.
        const QSignalBlocker block(Toggle);
        Toggle->setChecked(On);
    }
    Panel->setVisible(On);
    Input->SetOn(On);
    // Load may run before the window is shown; then the focus is left alone.
    if (On && m_window && m_window->isVisible() && m_grid)
        m_grid->setFocus();
}

bool TDocumentScanner::IsOn() const
{
    return Toggle->isChecked();
}

void TDocumentScanner::Load(bool Allowed)
{
    m_allowed = Allowed;
    SetOn(Allowed && ReadSettingBool(QStringLiteral("CZYTKOD"), false));
}

void TDocumentScanner::Save()
{
    // Load forces the toggle off where the scanner is not offered; saving that would overwrite the
    // workstation's choice with false.
    if (m_allowed)
        WriteSettingBool(QStringLiteral("CZYTKOD"), Toggle->isChecked());
}

Decimal TDocumentScanner::ReaderQuantity() const
{
    return Panel->Quantity();
}

// ------------------------------------------------------------------ the goods of a code

Decimal ScannedQuantity(const Decimal& Quantity, const Decimal& Pack, const Decimal& Reader)
{
    // With pack 6 and reader 2, a quantity of 4 gives 4 and a quantity of 0 gives 6; with pack 1
    // and quantity 0 the reader's 2 is used.
    if (Quantity > Decimal())
        return Quantity;
    return Pack != Decimal(1) ? Pack : Reader;
}

// The result is filled only after the last check, so every early return hands back GoodsId 0.
TScannedGoods ResolveScannedCode(QWidget* Owner, kel::db::Connection& C, const QString& Code)
{
    TScannedGoods out;
    if (Code.trimmed().isEmpty())
        return out;
    const TScannedCode code = LookUpCode(C, Code);
    if (code.Matches == 0)
        return out;
    int goods = code.GoodsId;
    if (code.Matches > 1) {
        // The picker shows the goods of the code's first row to be confirmed.
        QString text;
        goods = ShowSelectTowarFormOf(Owner, {code.GoodsId}, text);
    }
    if (goods < 1)
        return out;
    const TScannedGoodsRow row = ScannedGoodsRow(C, goods);
    if (row.GoodsId < 1)
        return out;
    out.GoodsId = row.GoodsId;
    out.UnitId = row.UnitId;
    out.VatId = row.VatId;
    out.PurchasePrice = row.PurchasePrice;
    // The pack size comes from the scanned code, while the fields above come from the goods row.
    out.Pack = code.Quantity;
    return out;
}

}  // namespace kel::lines

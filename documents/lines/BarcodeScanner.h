#pragma once

// Goods entered by their barcode, as every document window with lines
// takes them: a keyboard-wedge reader types the code as keys and ends it
// with Enter; the keys of one code come without a pause, so a pause longer
// than the window's interval starts a new code. The reader panel holds the
// quantity a unit code adds ("Ilość wprowadzana czytnikiem", changed with
// "Wyprowadź ilość").
//
// The pause is measured on a clock the window may replace (the tests drive
// it by hand); nothing here waits or runs a timer.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QKeyEvent;
class QPushButton;
class TDecimalEdit;

namespace kel::lines {

// Milliseconds of a steady clock.
using TScanClock = std::function<qint64()>;
// The process's steady clock, the default of every capture.
qint64 SteadyMilliseconds();

// The keys of a reader turned into codes. A key with a code above 31 joins
// the code as that character (readers send digits and capital letters,
// whose key codes are their characters); Enter hands the code to OnCode,
// and the code is emptied when OnCode used it. Every such key starts the
// pause again; once PauseMs passed since the last one the code typed so far
// is gone, whether or not another key came.
class TBarcodeCapture {
public:
    explicit TBarcodeCapture(int PauseMs);

    // The window's use of a complete code: true when it added something.
    std::function<bool(const QString&)> OnCode;

    // A key-down while the reader is on; true when the key belonged to the
    // reader (a character or Enter), false for the others (arrows, function
    // keys, keys with Ctrl or Alt), which the window handles as usual.
    bool Key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
    // What has been typed of the current code (empty after the pause).
    QString Typed() const;
    void Clear();

    int PauseMs() const { return m_pauseMs; }
    void SetClock(TScanClock Clock);

private:
    void expire() const;

    int m_pauseMs;
    TScanClock m_clock;
    mutable QString m_buffer;
    mutable qint64 m_last = 0;
};

// "Ilość wprowadzana czytnikiem": the quantity a unit code adds (1 at
// first), shown read-only with three decimals, and "Wyprowadź ilość",
// which asks a whole number of at least 1 for it. Enter in the field and
// a new quantity give the lines grid (FocusAfter) the focus.
class TScannerPanel : public QWidget {
    Q_OBJECT
public:
    TScannerPanel(QWidget* Parent, QWidget* FocusAfter);

    kel::Decimal Quantity() const;
    void SetQuantity(const kel::Decimal& Quantity);
    // "Wyprowadź ilość".
    void AskQuantity();

    TDecimalEdit* edtIloscCzytnik = nullptr;
    QPushButton* btnWyprowadzIlosc = nullptr;

private:
    QPointer<QWidget> m_focusAfter;
};

// The reader mode of one window: while on, every key-down that reaches a
// control of Window (but the reader panel's own field) first gives Grid the
// focus and then goes to the capture; the keys the capture takes stop there.
class TScannerInput : public QObject {
    Q_OBJECT
public:
    TScannerInput(QWidget* Window, QWidget* Grid, int PauseMs);
    ~TScannerInput() override;

    TBarcodeCapture Capture;

    void SetOn(bool On);
    bool IsOn() const { return m_on; }
    // Controls whose keys stay theirs while the reader is on.
    void Exempt(QWidget* Control) { m_exempt = Control; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_grid;
    QPointer<QWidget> m_exempt;
    bool m_on = false;
};

// A document window's scanner in one piece, for a window to take with one
// call: the toggle "Korzystaj z czytnika kodów kreskowych" (F2, checkable,
// an action of Window for the window's tool bar), the reader's panel (the
// window places Panel above its lines), the reader's keys, at most PauseMs
// apart, handed to Add(code, 0), and the workstation setting CZYTKOD.
// Toggled on, the panel shows and Grid takes the focus and the keys.
class TDocumentScanner : public QObject {
    Q_OBJECT
public:
    // The window's AddGoodsByCode: true when a line was added or increased.
    using TAdd = std::function<bool(const QString& Code, const kel::Decimal& Quantity)>;
    TDocumentScanner(QWidget* Window, QWidget* Grid, int PauseMs, TAdd Add);

    QAction* Toggle = nullptr;
    TScannerPanel* Panel = nullptr;
    TScannerInput* Input = nullptr;

    void SetOn(bool On);
    bool IsOn() const;
    // The toggle from CZYTKOD (off in a window that does not offer the
    // scanner: Allowed false), and the window laid out for it once.
    void Load(bool Allowed);
    // CZYTKOD from the toggle, by a window that offers the scanner.
    void Save();
    // The quantity a unit code adds.
    kel::Decimal ReaderQuantity() const;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_grid;
    bool m_allowed = false;
};

// The quantity a code adds: Quantity when above 0 (a collector's), else the
// code's pack size when it is not 1, else the reader panel's quantity.
kel::Decimal ScannedQuantity(const kel::Decimal& Quantity, const kel::Decimal& Pack, const kel::Decimal& Reader);

// The goods a code names, on the document's connection: none (GoodsId 0)
// for an unknown or blank code; a code of several goods is confirmed in the
// goods picker "Znajdź towar", which offers the goods of its first row (none
// when cancelled). Throws kel::db::DbError.
struct TScannedGoods {
    int GoodsId = 0;
    int UnitId = 0;
    int VatId = 0;
    kel::Decimal PurchasePrice;
    // The code's pack size (1 for a unit code).
    kel::Decimal Pack;
};
TScannedGoods ResolveScannedCode(QWidget* Owner, kel::db::Connection& C, const QString& Code);

}  // namespace kel::lines

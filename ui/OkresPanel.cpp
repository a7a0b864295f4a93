/*
 * Lets the user choose a period, as a year with an optional month or as a span of two dates, and
 * turns it into a start and an end time. The two groups exclude each other; with neither ticked
 * the period runs between the minimum and maximum dates. Changes to the controls go through
 * Recompute into m_start and m_end, but OnChange goes out only from Apply, after the order of the
 * dates is checked and the values are stored. The kind set from outside decides which controls
 * RebuildLayout shows and how some of them are read, while the ticks decide which group counts.
 * Remembered values need both a registry path and a remember mode.
 */
#include "ui/OkresPanel.h"
#include "core/MirtUtils.h"
#include "platform/db/Query.h"

#include "core/KelException.h"
#include "core/MirtSettings.h"
#include "ui/MessageSink.h"
#include "ui/MirtDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include <cmath>

namespace {

// Day 0 of the date numbers, so 1900-01-01 is day 2.
const QDate kDelphiEpoch(1899, 12, 30);

// A doubled ampersand is parked as \x01 first, or removing the single ones would delete it too: "A
// && &B" becomes "A & B".
QString withoutAccelerator(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(
        QStringLiteral("\x01"), QStringLiteral("&"));
}

// Changes only the colours. The widget stays enabled, so it can still take the focus, and that is
// what switches its group on in eventFilter.
void setEnabledLook(QWidget* w, bool on)
{
    QPalette p = w->palette();
    const QPalette base = QApplication::palette();
    p.setColor(QPalette::Base, on ? base.color(QPalette::Base) : base.color(QPalette::Button));
    p.setColor(QPalette::Text, on ? base.color(QPalette::Text) : base.color(QPalette::Dark));
    p.setColor(QPalette::ButtonText, on ? base.color(QPalette::ButtonText) : base.color(QPalette::Dark));
    w->setPalette(p);
}

} // namespace

// The whole part counts days from the epoch and the fraction is the time of day: 1900-01-01 12:00
// gives 2.5, and 1899-12-29 06:00 gives -1.25.
double DateTimeToTDateTime(const QDateTime& Value)
{
    const qint64 days = kDelphiEpoch.daysTo(Value.date());
    const double fraction = Value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from zero, as the registry form does.
    return days >= 0 ? days + fraction : days - fraction;
}

// Reverses DateTimeToTDateTime. Truncating toward zero and taking the fraction without its sign
// keeps days before the epoch right: -1.25 splits into day -1 and 0.25, which is 1899-12-29 06:00.
QDateTime TDateTimeToDateTime(double Value)
{
    const double whole = std::trunc(Value);
    const double fraction = std::fabs(Value - whole);
    QDate d = kDelphiEpoch.addDays(qint64(whole));
    // Rounding a fraction just under 1 can give 86400000, one past the last millisecond of a day;
    // the remainder keeps the number in the range QTime accepts.
    QTime t = QTime::fromMSecsSinceStartOfDay(int(std::llround(fraction * 86400000.0)) % 86400000);
    return QDateTime(d, t);
}

// The controls get their first values before any signal is connected, so no handler runs on a
// half-built panel. Colours, period and layout are then worked out once at the end.
TOkresPanel::TOkresPanel(QWidget* Parent)
    : QFrame(Parent)
    , m_minDate(QDate(1980, 1, 1), QTime(0, 0))
    , m_maxDate(QDate(2058, 12, 31), QTime(0, 0))
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    resize(477, 25);

    chkRok = new QCheckBox(this);
    chkRok->setObjectName(QStringLiteral("chkRok"));
    chkRok->resize(21, 21);
    lblRok = new QLabel(this);
    edtRok = new QSpinBox(this);
    edtRok->setObjectName(QStringLiteral("edtRok"));
    // Years after the current one can't be chosen; the spin box pulls a larger value back to its
    // limit.
    edtRok->setRange(1980, QDate::currentDate().year());
    edtRok->setValue(QDate::currentDate().year());
    edtRok->resize(50, m_editHeight);
    cbMiesiac = new QComboBox(this);
    cbMiesiac->setObjectName(QStringLiteral("cbMiesiac"));
    // The entry for all months comes first, so the index of every other entry equals its month
    // number, which Recompute passes straight to QDate.
    cbMiesiac->addItems({QStringLiteral("<Wszystkie>"), QStringLiteral("Styczeń"), QStringLiteral("Luty"),
                         QStringLiteral("Marzec"), QStringLiteral("Kwiecień"), QStringLiteral("Maj"),
                         QStringLiteral("Czerwiec"), QStringLiteral("Lipiec"), QStringLiteral("Sierpień"),
                         QStringLiteral("Wrzesień"), QStringLiteral("Październik"), QStringLiteral("Listopad"),
                         QStringLiteral("Grudzień")});
    cbMiesiac->setMaxVisibleItems(13);
    cbMiesiac->setCurrentIndex(0);
    cbMiesiac->resize(96, m_editHeight);
    chkOkres = new QCheckBox(this);
    chkOkres->setObjectName(QStringLiteral("chkOkres"));
    chkOkres->resize(21, 21);
    lblOkres = new QLabel(this);
    // The loop goes over the addresses of the members because it assigns the new edits to them.
    for (QDateEdit** e : {&edtDataOd, &edtDataDo}) {
        *e = new QDateEdit(QDate::currentDate(), this);
        (*e)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        (*e)->setCalendarPopup(true);
        (*e)->setDateRange(m_minDate.date(), m_maxDate.date());
        (*e)->resize(88, m_editHeight);
    }
    edtDataOd->setObjectName(QStringLiteral("edtDataOd"));
    edtDataDo->setObjectName(QStringLiteral("edtDataDo"));
    for (QToolButton** b : {&btnZastosuj, &btnZastosuj2}) {
        *b = new QToolButton(this);
        (*b)->setAutoRaise(true);
        (*b)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Both buttons do the same; they differ only in place and in when updateButtonsEnabled
        // lets them be pressed.
        connect(*b, &QToolButton::clicked, this, [this] { Apply(); });
    }
    btnZastosuj->setObjectName(QStringLiteral("btnZastosuj"));
    btnZastosuj2->setObjectName(QStringLiteral("btnZastosuj2"));
    m_glyph = style()->standardIcon(QStyle::SP_DialogApplyButton);

    // Needed for eventFilter to see the focus and the Enter key of these controls.
    for (QWidget* w : std::initializer_list<QWidget*>{edtRok, cbMiesiac, edtDataOd, edtDataDo})
        w->installEventFilter(this);
    // The spin box and the date edits take the focus in their inner line edit.
    edtRok->findChild<QWidget*>()->installEventFilter(this);
    for (QDateEdit* e : {edtDataOd, edtDataDo})
        if (QWidget* inner = e->findChild<QWidget*>())
            inner->installEventFilter(this);

    // The ticks go through the same setters as calls from code, so the exclusion of the two groups
    // is kept in one place.
    connect(chkRok, &QCheckBox::toggled, this, [this](bool on) { SetCRokChecked(on); });
    connect(chkOkres, &QCheckBox::toggled, this, [this](bool on) { SetCOkresChecked(on); });
    // Editing a value only refreshes the stored period; listeners hear nothing until Apply.
    connect(edtRok, &QSpinBox::valueChanged, this, [this] { Recompute(); });
    connect(cbMiesiac, &QComboBox::currentIndexChanged, this, [this] { Recompute(); });
    connect(edtDataOd, &QDateEdit::dateChanged, this, [this] { Recompute(); });
    connect(edtDataDo, &QDateEdit::dateChanged, this, [this] { Recompute(); });

    updateColours();
    Recompute();
    RebuildLayout();
}

// Entering a control of either group ticks that group, which unticks the other. Enter in any
// watched control works like the apply button.
bool TOkresPanel::eventFilter(QObject* Watched, QEvent* Event)
{
    // The focus may sit in the inner line edit, so a direct child counts as the control itself.
    auto belongsTo = [Watched](QWidget* w) { return Watched == w || (Watched && Watched->parent() == w); };
    if (Event->type() == QEvent::FocusIn) {
        if (belongsTo(edtRok) || belongsTo(cbMiesiac)) {
            if (!m_rokChecked)
                SetCRokChecked(true);
        } else if (belongsTo(edtDataOd) || belongsTo(edtDataDo)) {
            if (!m_okresChecked)
                SetCOkresChecked(true);
        }
    } else if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Apply();
            // The key is used up here, so it doesn't travel on and press the default button of a
            // surrounding dialog.
            return true;
        }
    }
    return QFrame::eventFilter(Watched, Event);
}

// Judged by the ticks and the month, not by the kind that was set. A panel set to orDay therefore
// reports orInterval, and a ticked year with no month chosen reports orYear.
TOkresRodzaj TOkresPanel::GetOkresRodzaj() const
{
    if (m_rokChecked)
        return cbMiesiac->currentIndex() > 0 ? orMonth : orYear;
    if (m_okresChecked)
        return orInterval;
    return orAll;
}

void TOkresPanel::SetOkresRodzaj(TOkresRodzaj Kind)
{
    // Stored before the ticks change, because their setters call Recompute, which reads the kind.
    m_kind = Kind;
    switch (Kind) {
    case orDay:
    case orInterval:
        SetCOkresChecked(true);
        break;
    case orMonth:
    case orYear:
        SetCRokChecked(true);
        break;
    // Both ticks are cleared, so the period becomes the whole span from the minimum to the maximum
    // date. The user can then tick either group.
    case orAll:
        SetCRokChecked(false);
        SetCOkresChecked(false);
        break;
    case orNone:
        break;
    }
    RebuildLayout();
    // Comes last, so stored values, where remembering is on, replace the ticks and values set
    // above.
    LoadRememberedValues();
}

// Widens the period to whole days, dropping the time of both arguments. From 2024-02-01 to
// 2024-02-29 it runs from 00:00:00 on the 1st to 23:59:59 on the 29th.
void TOkresPanel::SetRange(const QDateTime& Start, const QDateTime& End)
{
    m_start = QDateTime(Start.date(), QTime(0, 0));
    m_end = QDateTime(End.date().addDays(1), QTime(0, 0)).addSecs(-1);
}

// Takes the time of day as given and leaves the controls alone. The value holds until the next
// Recompute, which works out the period from the controls again.
void TOkresPanel::SetPeriodStart(const QDateTime& Date)
{
    m_start = Date;
}

// Moves the end to the last second of the given day, as SetRange does, and also holds only until
// the next Recompute.
void TOkresPanel::SetPeriodEnd(const QDateTime& Date)
{
    m_end = QDateTime(Date.date().addDays(1), QTime(0, 0)).addSecs(-1);
}

// Works out the period from the ticked group. It tells no listener and doesn't check that the
// start comes before the end; Apply does both.
void TOkresPanel::Recompute()
{
    if (m_rokChecked) {
        const int year = edtRok->value();
        // The year kind hides the month box, so a month left in it must not narrow the period.
        const int month = m_kind == orYear ? 0 : cbMiesiac->currentIndex();
        if (month <= 0) {
            SetRange(QDateTime(QDate(year, 1, 1), QTime(0, 0)), QDateTime(QDate(year, 12, 31), QTime(0, 0)));
        } else {
            const QDate first(year, month, 1);
            // For February 2024 the first day plus 29 - 1 days gives the 29th.
            SetRange(QDateTime(first, QTime(0, 0)), QDateTime(first.addDays(first.daysInMonth() - 1), QTime(0, 0)));
        }
    } else if (m_okresChecked) {
        QDate start = edtDataOd->date();
        QDate end = edtDataDo->date();
        // A date that isn't valid leaves that side open up to the panel's own limit.
        const QDateTime s = start.isValid() ? QDateTime(start, QTime(0, 0)) : m_minDate;
        const QDateTime e = end.isValid() ? QDateTime(end, QTime(0, 0)) : m_maxDate;
        // The day kind shows only the first date edit, so that date serves as both ends.
        if (m_kind == orDay)
            SetRange(s, s);
        else
            SetRange(s, e);
    } else {
        SetRange(m_minDate, m_maxDate);
    }
}

// Returns false, with nothing stored and no OnChange, when the start is after the end. The same
// day in both edits passes, since the end lies at 23:59:59. A period set by SetPeriodStart or
// SetPeriodEnd is replaced here by what the controls say.
bool TOkresPanel::Apply()
{
    Recompute();
    if (m_start > m_end) {
        RegisterMirtDialogSink();
        kel::ui::DialogRequest request;
        request.kind = kel::ui::DialogKind::SystemBox;
        request.owner = this;
        request.caption = QApplication::applicationDisplayName();
        request.text = QStringLiteral(
            "Data końca nie może być mniejsza od daty początku okresu.\r\nPopraw daty i spróbuj ponownie.");
        request.showOk = true;
        request.centred = false;
        kel::ui::messageSink().show(request);
        return false;
    }
    // Stored before the signal, so a listener that reads the registry finds the new values.
    StoreRememberedValues();
    emit OnChange();
    return true;
}

void TOkresPanel::updateColours()
{
    setEnabledLook(edtRok, m_rokChecked);
    setEnabledLook(cbMiesiac, m_rokChecked);
    setEnabledLook(edtDataOd, m_okresChecked);
    setEnabledLook(edtDataDo, m_okresChecked);
}

// With two buttons each belongs to one group: btnZastosuj2 to the year, btnZastosuj to the date
// span. Ticking the year disables btnZastosuj; with neither ticked both can be pressed.
void TOkresPanel::updateButtonsEnabled()
{
    if (!m_doubleButton) {
        btnZastosuj->setEnabled(true);
        btnZastosuj2->setEnabled(true);
        return;
    }
    const bool neither = !m_rokChecked && !m_okresChecked;
    btnZastosuj2->setEnabled(m_rokChecked || neither);
    btnZastosuj->setEnabled(m_okresChecked || neither);
}

// Reached both from the check box and from code. Ticking the year unticks the date span, so at
// most one group is on; unticking it doesn't tick the other, which leaves the period unlimited
// within the panel's dates.
void TOkresPanel::SetCRokChecked(bool Value)
{
    m_rokChecked = Value;
    if (chkRok->isChecked() != Value) {
        // Without the blocker, toggled would call this setter again from inside itself.
        QSignalBlocker b(chkRok);
        chkRok->setChecked(Value);
    }
    if (Value && m_okresChecked) {
        // The flag is cleared directly and the box silently, so colours, buttons and period are
        // refreshed once, below, with both flags already settled.
        m_okresChecked = false;
        QSignalBlocker b(chkOkres);
        chkOkres->setChecked(false);
    }
    updateColours();
    updateButtonsEnabled();
    Recompute();
}

// Mirror of SetCRokChecked, with the same rule that ticking one group unticks the other.
void TOkresPanel::SetCOkresChecked(bool Value)
{
    m_okresChecked = Value;
    if (chkOkres->isChecked() != Value) {
        QSignalBlocker b(chkOkres);
        chkOkres->setChecked(Value);
    }
    if (Value && m_rokChecked) {
        m_rokChecked = false;
        QSignalBlocker b(chkRok);
        chkRok->setChecked(false);
    }
    updateColours();
    updateButtonsEnabled();
    Recompute();
}

int TOkresPanel::CRokValue() const
{
    return edtRok->value();
}

// Doesn't tick the year group, so the period changes only if it is ticked already. The spin box
// sends no signal for an unchanged value, hence the call of Recompute.
void TOkresPanel::SetCRokValue(int Value)
{
    edtRok->setValue(Value);
    Recompute();
}

int TOkresPanel::CMiesiacValue() const
{
    return cbMiesiac->currentIndex();
}

// Takes 1 to 12 for a month and 0 for the whole year; anything else falls back to 0.
void TOkresPanel::SetCMiesiacValue(int Value)
{
    cbMiesiac->setCurrentIndex(Value >= 0 && Value <= 12 ? Value : 0);
    Recompute();
}

QDate TOkresPanel::CDataOdValue() const
{
    return edtDataOd->date();
}

void TOkresPanel::SetCDataOdValue(const QDate& Value)
{
    edtDataOd->setDate(Value);
    Recompute();
}

QDate TOkresPanel::CDataDoValue() const
{
    return edtDataDo->date();
}

void TOkresPanel::SetCDataDoValue(const QDate& Value)
{
    edtDataDo->setDate(Value);
    Recompute();
}

void TOkresPanel::SetCaption(const QString& Value)
{
    m_caption = Value;
    RebuildLayout();
}

void TOkresPanel::SetCaptionOkres(const QString& Value)
{
    m_captionOkres = Value;
    RebuildLayout();
}

void TOkresPanel::SetCaptionDzien(const QString& Value)
{
    m_captionDzien = Value;
    RebuildLayout();
}

void TOkresPanel::SetCaptionButton(const QString& Value)
{
    m_captionButton = Value;
    RebuildLayout();
}

void TOkresPanel::SetCaptionButtonVisible(bool Value)
{
    m_captionButtonVisible = Value;
    RebuildLayout();
}

void TOkresPanel::SetButtonVisible(bool Value)
{
    m_buttonVisible = Value;
    RebuildLayout();
}

void TOkresPanel::SetDoubleButton(bool Value)
{
    m_doubleButton = Value;
    updateButtonsEnabled();
    RebuildLayout();
}

void TOkresPanel::SetButtonGlyph(const QIcon& Value)
{
    m_glyph = Value;
    RebuildLayout();
}

void TOkresPanel::SetTopMargin(int Value)
{
    m_topMargin = Value;
    RebuildLayout();
}

void TOkresPanel::SetEditHeight(int Value)
{
    m_editHeight = Value;
    RebuildLayout();
}

void TOkresPanel::SetControlAlignment(TControlAlignment Value)
{
    m_alignment = Value;
    RebuildLayout();
}

// This and SetRememberValues both try to load, and nothing is read until both are set, so they can
// be called in either order.
void TOkresPanel::SetRegisterPath(const QString& Value)
{
    m_registerPath = Value;
    LoadRememberedValues();
}

void TOkresPanel::SetRememberValues(TRememberValues Value)
{
    m_remember = Value;
    LoadRememberedValues();
}

void TOkresPanel::SetMinDate(const QDateTime& Value)
{
    m_minDate = Value;
    // An edit showing an earlier date is moved up to the new minimum.
    for (QDateEdit* e : {edtDataOd, edtDataDo})
        e->setMinimumDate(Value.date());
    // The limits are themselves the period when neither group is ticked, so it has to be worked
    // out again.
    Recompute();
}

void TOkresPanel::SetMaxDate(const QDateTime& Value)
{
    m_maxDate = Value;
    for (QDateEdit* e : {edtDataOd, edtDataDo})
        e->setMaximumDate(Value.date());
    Recompute();
}

bool TOkresPanel::remembering() const
{
    return m_remember != rvNone && !m_registerPath.isEmpty();
}

// Writes only the values of the ticked group; what was stored earlier for the other one stays.
void TOkresPanel::StoreRememberedValues()
{
    if (!remembering())
        return;
    if (m_rokChecked) {
        WriteRegInt(m_registerPath, QStringLiteral("ROK"), edtRok->value());
        WriteRegInt(m_registerPath, QStringLiteral("MIESIAC"), cbMiesiac->currentIndex());
    }
    if (m_okresChecked) {
        WriteRegFloat(m_registerPath, QStringLiteral("DATA_OD"),
                      DateTimeToTDateTime(QDateTime(edtDataOd->date(), QTime(0, 0))));
        WriteRegFloat(m_registerPath, QStringLiteral("DATA_DO"),
                      DateTimeToTDateTime(QDateTime(edtDataDo->date(), QTime(0, 0))));
    }
    // 0 stands for the year, 1 for the date span and -1 for neither; LoadRememberedValues reads
    // the same codes.
    WriteRegInt(m_registerPath, QStringLiteral("ROK_LUB_OKRES"), m_rokChecked ? 0 : (m_okresChecked ? 1 : -1));
}

// Brings back values and ticks without emitting OnChange. A value that is missing leaves its
// control as it was.
void TOkresPanel::LoadRememberedValues()
{
    if (!remembering() || m_loading)
        return;
    m_loading = true;
    const QString& key = m_registerPath;
    // A value of the wrong type is skipped like a missing one.
    auto readInt = [&key](const char* name, int& out) {
        try {
            if (!RegValueExists(key, QLatin1String(name)))
                return false;
            out = ReadRegInt(key, QLatin1String(name), 0);
            return true;
        } catch (const kel::KelException&) {
            return false;
        }
    };
    auto readDate = [&key](const char* name, QDate& out) {
        try {
            if (!RegValueExists(key, QLatin1String(name)))
                return false;
            out = TDateTimeToDateTime(ReadRegFloat(key, QLatin1String(name), 0)).date();
            return out.isValid();
        } catch (const kel::KelException&) {
            return false;
        }
    };
    int v = 0;
    QDate d;
    {
        // With the signals blocked, Recompute doesn't run for each half-loaded state; it runs once
        // the ticks are known.
        QSignalBlocker b1(edtRok), b2(cbMiesiac), b3(edtDataOd), b4(edtDataDo);
        if (readInt("ROK", v))
            edtRok->setValue(v);
        if (readInt("MIESIAC", v))
            cbMiesiac->setCurrentIndex(v >= 0 && v <= 12 ? v : 0);
        if (readDate("DATA_OD", d))
            edtDataOd->setDate(d);
        if (readDate("DATA_DO", d))
            edtDataDo->setDate(d);
    }
    // If this value is missing the current ticks stay. Any number other than 0 and 1 clears both.
    if (readInt("ROK_LUB_OKRES", v)) {
        if (v == 0) {
            SetCRokChecked(true);
        } else if (v == 1) {
            SetCOkresChecked(true);
        } else {
            SetCRokChecked(false);
            SetCOkresChecked(false);
        }
    }
    Recompute();
    m_loading = false;
}

// Places everything by hand from left to right, with x as the running position, and derives the
// minimum size from where it ends. Setters that change a caption, the buttons, a measure or the
// kind have to call it, as no Qt layout does this work.
void TOkresPanel::RebuildLayout()
{
    const int h = m_editHeight;
    const QFontMetrics fm(font());
    const bool day = m_kind == orDay;

    lblRok->setText(m_caption);
    lblOkres->setText(day ? m_captionDzien : m_captionOkres);
    // The width is measured without the accelerator marks, since they aren't drawn as characters.
    const QString plainCaption = withoutAccelerator(m_captionButton);
    int buttonWidth;
    const int glyphWidth = m_glyph.isNull() ? 0 : 16;
    for (QToolButton* b : {btnZastosuj, btnZastosuj2}) {
        b->setIcon(m_glyph);
        if (m_captionButtonVisible) {
            b->setText(m_captionButton);
            b->setToolTip(QString());
            b->setToolButtonStyle(glyphWidth ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
        } else {
            b->setText(QString());
            b->setToolTip(plainCaption);
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    }
    // With a glyph, a caption 40 pixels wide gives 40 + 6 + 16 + 8 = 70; without a caption the
    // button takes 6 + 16 + 8 = 30.
    buttonWidth = (m_captionButtonVisible ? fm.horizontalAdvance(plainCaption) + 6 : 6) + glyphWidth + 8;

    // Which controls the kind shows.
    bool yearCheck = false, yearRow = false, month = false, rangeCheck = false, rangeLabel = false, start = false,
         end = false;
    switch (m_kind) {
    case orNone:
        break;
    case orDay:
        rangeLabel = start = true;
        break;
    case orMonth:
        yearRow = month = true;
        break;
    case orYear:
        yearRow = true;
        break;
    case orAll:
        yearCheck = yearRow = month = rangeCheck = rangeLabel = start = end = true;
        break;
    case orInterval:
        rangeLabel = start = end = true;
        break;
    }
    chkRok->setVisible(yearCheck);
    lblRok->setVisible(yearRow);
    edtRok->setVisible(yearRow);
    cbMiesiac->setVisible(month);
    chkOkres->setVisible(rangeCheck);
    lblOkres->setVisible(rangeLabel);
    edtDataOd->setVisible(start);
    edtDataDo->setVisible(end);

    const int lblRokWidth = fm.horizontalAdvance(lblRok->text()) + 5;
    const int lblOkresWidth = fm.horizontalAdvance(lblOkres->text()) + 5;
    for (QWidget* w : std::initializer_list<QWidget*>{edtRok, cbMiesiac, edtDataOd, edtDataDo})
        w->resize(w->width(), h);

    int x = 0;
    int y = m_topMargin;
    int lastRowY = y;
    // A hidden control takes no room: x moves on only for a visible one, so the controls close up
    // whatever the kind.
    auto place = [&](QWidget* w, bool visible, int width, int dy = 0) {
        if (!visible)
            return;
        w->setGeometry(x, y + dy, width, w == chkRok || w == chkOkres ? 21 : h);
        x += width;
    };
    const bool vertical = m_alignment == caVer;
    // When both rows stand one above the other, the labels share the wider width, so the edits
    // behind them line up.
    const int labelColumn = vertical && m_kind == orAll ? std::max(lblRokWidth, lblOkresWidth) : 0;
    // The second button appears only when both groups share one line; otherwise btnZastosuj at the
    // end is the only one.
    const bool secondButton = !vertical && m_kind == orAll && m_doubleButton && m_buttonVisible;

    // Year row.
    place(chkRok, yearCheck, 21);
    if (yearRow) {
        // Centres the label on the edits: with a height of 21 and a font height of 15 it starts at
        // y + 2 and is 17 high.
        lblRok->setGeometry(x, y - 1 + (h - fm.height()) / 2, lblRokWidth, fm.height() + 2);
        x += labelColumn ? labelColumn : lblRokWidth;
    }
    place(edtRok, yearRow, 50);
    place(cbMiesiac, month, 96);
    btnZastosuj2->setVisible(secondButton);
    place(btnZastosuj2, secondButton, buttonWidth);
    const bool rangeRow = rangeCheck || rangeLabel || start || end;
    // Starts the second row. With an edit height of 21 and a top margin of 2 it moves from y = 2
    // to y = 25; without a year row the dates stay on the first line.
    if (vertical && rangeRow) {
        if (yearRow || yearCheck) {
            y += edtRok->height() + m_topMargin;
            lastRowY = y;
        }
        x = 0;
    }
    if (!vertical && rangeRow && (yearRow || yearCheck))
        x += 4;
    place(chkOkres, rangeCheck, 21);
    if (rangeLabel) {
        lblOkres->setGeometry(x, y - 1 + (h - fm.height()) / 2, lblOkresWidth, fm.height() + 2);
        x += labelColumn ? labelColumn : lblOkresWidth;
    }
    place(edtDataOd, start, 88);
    if (start && end)
        x += 2;
    place(edtDataDo, end, 88);
    // Doesn't depend on the kind, so the button shows even for orNone, where the other controls
    // are hidden.
    btnZastosuj->setVisible(m_buttonVisible);
    if (m_buttonVisible)
        x += 2;
    place(btnZastosuj, m_buttonVisible, buttonWidth);

    // Measured from the last row: one row at 2, a height of 21 and a margin of 2 give 2 + 21 + 4 =
    // 27.
    setMinimumSize(x + 2, lastRowY + h + 2 * m_topMargin);
    // The panel only grows here; a size larger than needed is kept.
    if (width() < minimumWidth() || height() < minimumHeight())
        resize(std::max(width(), minimumWidth()), std::max(height(), minimumHeight()));
    // sizeHint returns the minimum size, so a surrounding layout has to be told that it may have
    // changed.
    updateGeometry();
}

QSize TOkresPanel::sizeHint() const
{
    return minimumSize();
}

QSize TOkresPanel::minimumSizeHint() const
{
    return minimumSize();
}

// Passes on the period as the panel holds it at the time of the call. It doesn't go through Apply,
// so nothing is stored and no OnChange is sent.
void ReopenForPeriod(kel::db::Query& Query, const TOkresPanel& Panel, const QString& FromParam,
                     const QString& ToParam, bool Open)
{
    ReopenForPeriod(Query, Panel.PeriodStart(), Panel.PeriodEnd(), FromParam, ToParam, Open);
}

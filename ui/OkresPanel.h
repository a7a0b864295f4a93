#pragma once

// The period chooser of lists and report dialogs: a year (with an optional
// month) or a date range (or one day); with neither ticked the period is
// "all". The end of a period is the last second of its last day; queries
// that read it compare half-open (>= start AND < the day after the end).

#include <QDateTime>
#include <QFrame>
#include <QIcon>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QSpinBox;
class QToolButton;

enum TOkresRodzaj { orNone, orDay, orMonth, orYear, orAll, orInterval };
enum TControlAlignment { caHor, caVer };
enum TRememberValues { rvNone, rvAll, rvOnlyTimes };

// The registry's date-time form: days since 1899-12-30, the time of day as
// the fraction. The registry keeps dates of the period panel in this form.
double DateTimeToTDateTime(const QDateTime& Value);
QDateTime TDateTimeToDateTime(double Value);

class TOkresPanel : public QFrame {
    Q_OBJECT
public:
    explicit TOkresPanel(QWidget* Parent = nullptr);

    QCheckBox* chkRok = nullptr;
    QLabel* lblRok = nullptr;
    QSpinBox* edtRok = nullptr;
    QComboBox* cbMiesiac = nullptr;
    QCheckBox* chkOkres = nullptr;
    QLabel* lblOkres = nullptr;
    QDateEdit* edtDataOd = nullptr;
    QDateEdit* edtDataDo = nullptr;
    QToolButton* btnZastosuj = nullptr;   // after the range row
    QToolButton* btnZastosuj2 = nullptr;  // beside the year row (DoubleButton)

    // The kind as chosen by the ticks: orMonth, orYear, orInterval or orAll.
    TOkresRodzaj GetOkresRodzaj() const;
    TOkresRodzaj OkresRodzaj() const { return GetOkresRodzaj(); }
    // The kind the panel shows; ticks the matching option and loads the
    // remembered values.
    void SetOkresRodzaj(TOkresRodzaj Kind);
    TOkresRodzaj LayoutKind() const { return m_kind; }

    QDateTime PeriodStart() const { return m_start; }
    QDateTime PeriodEnd() const { return m_end; }
    // The first moment after the period (midnight after its last day): the
    // bound of a half-open comparison, so that a time after 23:59:59 of the
    // last day still belongs to the period.
    QDateTime PeriodNextDay() const { return QDateTime(m_end.date().addDays(1), QTime(0, 0)); }
    // Start := the date of Start; end := the date of End + 1 day - 1 second.
    void SetRange(const QDateTime& Start, const QDateTime& End);
    void SetPeriodStart(const QDateTime& Date);
    void SetPeriodEnd(const QDateTime& Date);

    // Recomputes; refuses an end before the start with the message;
    // otherwise stores the remembered values and raises OnChange.
    bool Apply();

    bool CRokChecked() const { return m_rokChecked; }
    void SetCRokChecked(bool Value);
    bool COkresChecked() const { return m_okresChecked; }
    void SetCOkresChecked(bool Value);
    int CRokValue() const;
    void SetCRokValue(int Value);
    int CMiesiacValue() const;
    void SetCMiesiacValue(int Value);
    QDate CDataOdValue() const;
    void SetCDataOdValue(const QDate& Value);
    QDate CDataDoValue() const;
    void SetCDataDoValue(const QDate& Value);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& Value);
    QString CaptionOkres() const { return m_captionOkres; }
    void SetCaptionOkres(const QString& Value);
    QString CaptionDzien() const { return m_captionDzien; }
    void SetCaptionDzien(const QString& Value);
    QString CaptionButton() const { return m_captionButton; }
    void SetCaptionButton(const QString& Value);
    bool CaptionButtonVisible() const { return m_captionButtonVisible; }
    void SetCaptionButtonVisible(bool Value);
    bool ButtonVisible() const { return m_buttonVisible; }
    void SetButtonVisible(bool Value);
    bool DoubleButton() const { return m_doubleButton; }
    void SetDoubleButton(bool Value);
    QIcon ButtonGlyph() const { return m_glyph; }
    void SetButtonGlyph(const QIcon& Value);
    int TopMargin() const { return m_topMargin; }
    void SetTopMargin(int Value);
    int EditHeight() const { return m_editHeight; }
    void SetEditHeight(int Value);
    TControlAlignment ControlAlignment() const { return m_alignment; }
    void SetControlAlignment(TControlAlignment Value);

    QString RegisterPath() const { return m_registerPath; }
    void SetRegisterPath(const QString& Value);
    TRememberValues RememberValues() const { return m_remember; }
    void SetRememberValues(TRememberValues Value);

    QDateTime MinDate() const { return m_minDate; }
    void SetMinDate(const QDateTime& Value);
    QDateTime MaxDate() const { return m_maxDate; }
    void SetMaxDate(const QDateTime& Value);

    void LoadRememberedValues();
    void StoreRememberedValues();
    // Places the child controls for the kind and arrangement.
    void RebuildLayout();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void OnChange();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Recompute();
    void updateColours();
    void updateButtonsEnabled();
    bool remembering() const;

    TOkresRodzaj m_kind = orAll;
    TControlAlignment m_alignment = caHor;
    TRememberValues m_remember = rvNone;
    QString m_registerPath;
    QString m_caption = QStringLiteral("Rok:");
    QString m_captionOkres = QStringLiteral("Okres:");
    QString m_captionDzien = QStringLiteral("Dzień:");
    QString m_captionButton = QStringLiteral("&Zastosuj");
    bool m_captionButtonVisible = true;
    bool m_buttonVisible = true;
    bool m_doubleButton = false;
    QIcon m_glyph;
    int m_topMargin = 2;
    int m_editHeight = 21;
    bool m_rokChecked = false;
    bool m_okresChecked = false;
    QDateTime m_minDate;
    QDateTime m_maxDate;
    QDateTime m_start;
    QDateTime m_end;
    bool m_loading = false;
};

namespace kel::db {
class Query;
}

// Reopens a period query for the panel's period (the routine of MirtUtils
// with the panel's start and end).
void ReopenForPeriod(kel::db::Query& Query, const TOkresPanel& Panel, const QString& FromParam,
                     const QString& ToParam, bool Open);

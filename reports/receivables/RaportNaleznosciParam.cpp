/*
 * Asks for the parameters of the one-day reports and hands them back as a map of values. The first
 * dialog serves both receivables and payables, with m_side deciding its entries, while the ageing
 * dialog asks for the day alone. SetParams has to come first because it sets the side and fills
 * the list; LoadSettings then puts the remembered choices over these defaults, ValidateParams
 * decides whether they are acceptable, and Results reads them out. kindChanged keeps the dependent
 * controls in step with the chosen kind.
 */
#include "reports/receivables/RaportNaleznosciParam.h"

#include "core/MirtSettings.h"
#include "reports/receivables/ReceivablesReportQueries.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace kel::receivablesreport;

namespace {

const QString kDelayHint = QStringLiteral("0 oznacza nie uwzglęnienie tego warunku w zapytaniu");

// The panel asks for one day: the one it remembers, else the report's.
void askForOneDay(TBaseRaportParamForm& Dialog, const QString& Caption, const QDate& ReportDay)
{
    Dialog.OkresPanel->SetControlAlignment(caHor);
    Dialog.OkresPanel->SetOkresRodzaj(orDay);
    // A stored day has priority, so the report's day is set only when nothing is stored and the
    // date is valid.
    if (!RegValueExists(Dialog.RegistryKey(), QStringLiteral("DATA_OD")) && ReportDay.isValid())
        Dialog.OkresPanel->SetCDataOdValue(ReportDay);
    // Naming the class turns off virtual dispatch, so the base version runs and no override in the
    // dialog is entered from here.
    Dialog.TBaseRaportParamForm::SetParams(Caption, QDateTime(), QDateTime());
}

// A new spin box holds 0, Qt's default, which here means that the bound is not applied.
QSpinBox* delayEdit(QWidget* Parent, const char* Name)
{
    auto* e = new QSpinBox(Parent);
    e->setObjectName(QString::fromLatin1(Name));
    // Room for a negative number, which the dialog refuses, as for any
    // other value typed.
    e->setRange(-99999, 99999);
    e->setToolTip(kDelayHint);
    e->setMinimumWidth(70);
    return e;
}

// A spin edit holds a value while its text is a number.
bool holdsValue(const QSpinBox* Edit)
{
    // value() alone would not do: while the box is empty or holds a lone minus it still returns a
    // number, although the user sees none.
    return !Edit->cleanText().trimmed().isEmpty() && Edit->hasAcceptableInput();
}

} // namespace

// ---- receivables and payables on a day

TRaportNaleznosciParamForm::TRaportNaleznosciParamForm(QWidget* Owner)
    : TReportParamDialog(Owner, QStringLiteral("RaportNaleznosciParamForm"))
{
    OkresPanel->SetCaptionDzien(QStringLiteral("Stan na dzień:"));
    QWidget* area = FieldsLayout()->parentWidget();

    cbRodzaj = new QComboBox(area);
    cbRodzaj->setObjectName(QStringLiteral("cbRodzaj"));
    cbRodzaj->setMinimumWidth(200);
    FieldsLayout()->addRow(new QLabel(QStringLiteral("Rodzaj zestawienia:"), area), cbRodzaj);

    auto* delays = new QWidget(area);
    auto* row = new QHBoxLayout(delays);
    row->setContentsMargins(0, 0, 0, 0);
    edtDniOd = delayEdit(delays, "edtDniOd");
    edtDniDo = delayEdit(delays, "edtDniDo");
    row->addWidget(edtDniOd);
    row->addWidget(new QLabel(QStringLiteral("a "), delays));
    row->addWidget(edtDniDo);
    row->addWidget(new QLabel(QStringLiteral("dni"), delays));
    row->addStretch(1);
    FieldsLayout()->addRow(new QLabel(QStringLiteral("Spóźnienie pomiędzy:"), area), delays);

    chkSumaryczny = new QCheckBox(QStringLiteral("Raport sumaryczny bez rozbicia na faktury"), area);
    chkSumaryczny->setObjectName(QStringLiteral("chkSumaryczny"));
    FieldsLayout()->addRow(chkSumaryczny);
    chkDataOryginalu = new QCheckBox(QStringLiteral("Data oryginału faktur zakupu jako data zobowiazania"), area);
    chkDataOryginalu->setObjectName(QStringLiteral("chkDataOryginalu"));
    // Hidden until kindChanged finds the one kind it applies to.
    chkDataOryginalu->hide();
    FieldsLayout()->addRow(chkDataOryginalu);

    // Switching the kind changes which other fields make sense, so they are brought into line at
    // once.
    connect(cbRodzaj, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    for (QSpinBox* e : {edtDniOd, edtDniDo}) {
        connect(e, &QSpinBox::valueChanged, this, [this] { UpdateOkButton(); });
        // A spin box tells nothing while its text is no number (emptied, or
        // a lone minus): its editor does.
        if (auto* line = e->findChild<QLineEdit*>())
            connect(line, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    }
    resize(430, sizeHint().height());
}

int TRaportNaleznosciParamForm::Kind() const
{
    const int entry = cbRodzaj->currentIndex();
    // An empty list gives -1, which ValidateParams refuses. Otherwise the side and the entry
    // decide together: side 1 with entry 1 is rkPrognozaZobowiazan, and side 0 with entry 0 is
    // rkNaleznosci.
    if (entry < 0)
        return -1;
    return m_side == 0 ? (entry == 0 ? rkNaleznosci : rkPrognozaNaleznosci)
                       : (entry == 0 ? rkZobowiazania : rkPrognozaZobowiazan);
}

void TRaportNaleznosciParamForm::SetParams(const QString& Caption, int Side, int MaxDelay, int MinDelay,
                                           const QDate& Day, int Kind)
{
    // The report's delays and kind are not shown: the dialog starts from
    // the ones it remembers (LoadSettings at the show).
    Q_UNUSED(MaxDelay);
    Q_UNUSED(MinDelay);
    Q_UNUSED(Kind);
    // Any side other than 0 is taken as payables, so later code has just two cases to handle.
    m_side = Side == 0 ? 0 : 1;
    {
        // Clearing and refilling the list would signal index changes while it is half built. The
        // signals are held back and kindChanged is called once at the end instead.
        QSignalBlocker block(cbRodzaj);
        cbRodzaj->clear();
        cbRodzaj->addItem(m_side == 0 ? QStringLiteral("Należności") : QStringLiteral("Zobowiązania"));
        cbRodzaj->addItem(QStringLiteral("Prognoza rozliczeń"));
        cbRodzaj->setCurrentIndex(0);
    }
    chkSumaryczny->setChecked(false);
    chkDataOryginalu->setChecked(false);
    askForOneDay(*this, Caption, Day);
    kindChanged();
}

void TRaportNaleznosciParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    // Missing numbers become 0, so a map without a side opens the receivables version. A missing
    // date is invalid, and askForOneDay then ignores it.
    SetParams(Caption, Values.value(SideValue(), 0).toInt(), Values.value(MaxDelayValue(), 0).toInt(),
              Values.value(MinDelayValue(), 0).toInt(), Values.value(QStringLiteral("DateFrom")).toDate(),
              Values.value(KindValue(), 0).toInt());
}

void TRaportNaleznosciParamForm::kindChanged()
{
    // The box is cleared on each call, so a tick made for payables on the day does not survive a
    // switch to the forecast and back.
    chkDataOryginalu->hide();
    chkDataOryginalu->setChecked(false);
    const int kind = Kind();
    // The lateness bounds can be edited only for the kinds on the day. Disabling the edits keeps
    // their numbers, which ValidateParams and Results still read.
    const bool onTheDay = kind == rkNaleznosci || kind == rkZobowiazania;
    edtDniOd->setEnabled(onTheDay);
    edtDniDo->setEnabled(onTheDay);
    if (kind == rkZobowiazania)
        chkDataOryginalu->show();
    UpdateOkButton();
}

bool TRaportNaleznosciParamForm::ValidateParams()
{
    if (!TReportParamDialog::ValidateParams() || !holdsValue(edtDniOd) || !holdsValue(edtDniDo))
        return false;
    const int min = edtDniOd->value();
    const int max = edtDniDo->value();
    // An upper bound of 0 means no upper bound, so it may be below the lower one: 10 to 30 and 30
    // to 0 pass, while 30 to 10 and -1 to 5 are refused.
    return min >= 0 && max >= 0 && (max >= min || max == 0) && Kind() >= 0;
}

void TRaportNaleznosciParamForm::LoadSettings()
{
    // The kind is remembered separately for each side, but the two delays are shared by both. This
    // needs m_side, so SetParams must have run before.
    const int entry = ReadRegInt(RegistryKey(), StoredKindValue(m_side), 0);
    // A stored entry outside the list falls back to the first: with two entries, 5 and -1 both
    // become 0.
    cbRodzaj->setCurrentIndex(entry >= 0 && entry < cbRodzaj->count() ? entry : 0);
    edtDniOd->setValue(ReadRegInt(RegistryKey(), StoredMinValue(), 0));
    edtDniDo->setValue(ReadRegInt(RegistryKey(), StoredMaxValue(), 0));
    // Called directly because the combo box signals nothing when the loaded index equals the
    // current one.
    kindChanged();
    TReportParamDialog::LoadSettings();
}

void TRaportNaleznosciParamForm::SaveSettings()
{
    TReportParamDialog::SaveSettings();
    // What is stored is the position in the list and not the kind itself, so reordering the
    // entries would change the meaning of saved settings.
    WriteRegInt(RegistryKey(), StoredKindValue(m_side), cbRodzaj->currentIndex());
    WriteRegInt(RegistryKey(), StoredMinValue(), edtDniOd->value());
    WriteRegInt(RegistryKey(), StoredMaxValue(), edtDniDo->value());
}

QVariantMap TRaportNaleznosciParamForm::Results() const
{
    QVariantMap r = TReportParamDialog::Results();
    r.insert(KindValue(), Kind());
    r.insert(MinDelayValue(), edtDniOd->value());
    r.insert(MaxDelayValue(), edtDniDo->value());
    // The box asks for a summary while the report expects to be told whether to list items, hence
    // the negation.
    r.insert(ItemsValue(), !chkSumaryczny->isChecked());
    // The supplier's date is a choice of the payables on the day only.
    r.insert(SupplierDateValue(), Kind() == rkZobowiazania && chkDataOryginalu->isChecked());
    return r;
}

// ---- ageing

TRaportNaleznosciWParamForm::TRaportNaleznosciWParamForm(QWidget* Owner)
    : TReportParamDialog(Owner, QStringLiteral("RaportNaleznosciWParamForm"))
{
    resize(300, sizeHint().height());
}

void TRaportNaleznosciWParamForm::SetParams(const QString& Caption, const QDate& Day)
{
    // No side, kind or delay is involved, so the shared one-day setup is all this dialog needs.
    askForOneDay(*this, Caption, Day);
}

void TRaportNaleznosciWParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    SetParams(Caption, Values.value(QStringLiteral("DateFrom")).toDate());
}

void RegisterReceivablesReportParamDialogs()
{
    // One dialog behind both rows; the row tells the side.
    RegisterParamDialog(QStringLiteral("ShowRaportNaleznosciParamForm"), [](const TParamDialogInputs& In) {
        auto* dialog = new TRaportNaleznosciParamForm(In.Owner);
        dialog->SetValues(In.Caption, In.Values);
        // The results are read through the function when it is called, not at creation, so they
        // reflect what the user left in the fields. It holds a plain pointer and must not be
        // called after the dialog is destroyed.
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
    RegisterParamDialog(QStringLiteral("ShowRaportNaleznosciWParamForm"), [](const TParamDialogInputs& In) {
        auto* dialog = new TRaportNaleznosciWParamForm(In.Owner);
        // The values are filled in before the window is returned, so the dialog already has its
        // caption and day when it is shown.
        dialog->SetValues(In.Caption, In.Values);
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
}

/*
 * Adds the choice of a cash desk to the common period dialog. The combo box and the pair m_kasaId
 * and m_kasaNazwa hold the same choice, and deskChanged is the one place that copies it from the
 * box and refreshes the OK button. The overrides call the base class first and then handle the
 * desk.
 */
#include "reports/cash/RaportKasowyParam.h"

#include "core/MirtSettings.h"
#include "platform/db/Query.h"
#include "ui/launchers/FormLauncher.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

TRaportKasowyParamForm::TRaportKasowyParamForm(QWidget* Owner)
    : TReportParamDialog(Owner, QStringLiteral("RaportKasowyParamForm"))
{
    setWindowTitle(QStringLiteral("Raport kasowy"));
    edtKasa = new QComboBox(FieldsLayout()->parentWidget());
    edtKasa->setObjectName(QStringLiteral("edtKasa"));
    edtKasa->setMinimumWidth(240);
    auto* label = new QLabel(QStringLiteral("Kasa:"), FieldsLayout()->parentWidget());
    label->setBuddy(edtKasa);
    FieldsLayout()->addRow(label, edtKasa);
    connect(edtKasa, &QComboBox::currentIndexChanged, this, [this] { deskChanged(); });
}

void TRaportKasowyParamForm::openDesks()
{
    // Kept aside so that the choice survives the refill, during which the box's signals are
    // blocked; a desk no longer listed ends as no choice.
    const int keep = m_kasaId;
    {
        QSignalBlocker block(edtKasa);
        edtKasa->clear();
        kel::db::Query q(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM KASA ORDER BY UPPER(NAZWA), ID"));
        q.open();
        for (bool more = q.first(); more; more = q.next())
            edtKasa->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
    }
    SetKasaId(keep);
}

void TRaportKasowyParamForm::SetKasaId(int Id)
{
    edtKasa->setCurrentIndex(edtKasa->findData(Id));
    // Called directly because the box sends no signal when its index stays the same, as it can
    // after a refill.
    deskChanged();
}

void TRaportKasowyParamForm::deskChanged()
{
    // 0 stands for no desk, since -1 is a real one.
    m_kasaId = edtKasa->currentIndex() >= 0 ? edtKasa->currentData().toInt() : 0;
    m_kasaNazwa = edtKasa->currentIndex() >= 0 ? edtKasa->currentText() : QString();
    UpdateOkButton();
}

void TRaportKasowyParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    TReportParamDialog::SetValues(Caption, Values);
    // Read anew each time: a desk added since the last run is offered.
    openDesks();
}

void TRaportKasowyParamForm::LoadSettings()
{
    TReportParamDialog::LoadSettings();
    const int stored = ReadRegInt(RegistryKey(), StoredDeskValue(), -1);
    // Looks only among the desks already in the box, so the box must be filled first. If -1 is not
    // listed either, no desk is chosen and ValidateParams refuses.
    SetKasaId(edtKasa->findData(stored) >= 0 ? stored : -1);
}

void TRaportKasowyParamForm::SaveSettings()
{
    TReportParamDialog::SaveSettings();
    WriteRegInt(RegistryKey(), StoredDeskValue(), m_kasaId);
}

bool TRaportKasowyParamForm::ValidateParams()
{
    return TReportParamDialog::ValidateParams() && m_kasaId != 0;
}

QVariantMap TRaportKasowyParamForm::Results() const
{
    QVariantMap r = TReportParamDialog::Results();
    // AskAndRun reads the desk back under these two keys.
    r.insert(DeskIdResult(), m_kasaId);
    r.insert(DeskNameResult(), m_kasaNazwa);
    return r;
}

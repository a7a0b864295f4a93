#include "reports/base/ReportParamDialog.h"

#include "core/MirtDM.h"
#include "core/MirtSettings.h"
#include "platform/db/Query.h"
#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TReportParamDialog::TReportParamDialog(QWidget* Owner, const QString& Name)
    : TBaseRaportParamForm(Owner, Name)
{
    auto* tlo = qobject_cast<QVBoxLayout*>(pnlTlo->layout());
    auto* fields = new QWidget(pnlTlo);
    m_fields = new QFormLayout(fields);
    m_fields->setContentsMargins(0, 8, 0, 4);
    m_fields->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Below the period panel, above the stretch.
    tlo->insertWidget(tlo->count() - 1, fields);
}

QComboBox* TReportParamDialog::AddLookup(const QString& Label, const QString& ValueName, const QString& Sql,
                                         const QString& AllCaption, const QString& Prefix,
                                         const QString& AllFragment)
{
    auto* combo = new QComboBox(m_fields->parentWidget());
    combo->setObjectName(QStringLiteral("cb") + ValueName);
    combo->setMinimumWidth(220);
    m_fields->addRow(new QLabel(Label, m_fields->parentWidget()), combo);
    m_lookups.append({combo, ValueName, Sql, AllCaption, Prefix, AllFragment});
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdateOkButton(); });
    resize(std::max(width(), 360), sizeHint().height());
    return combo;
}

const TReportParamDialog::Lookup* TReportParamDialog::find(const QString& ValueName) const
{
    for (const Lookup& l : m_lookups)
        if (l.ValueName == ValueName)
            return &l;
    return nullptr;
}

int TReportParamDialog::LookupId(const QString& ValueName) const
{
    const Lookup* l = find(ValueName);
    if (!l || l->Combo->currentIndex() < 0)
        return -1;
    return l->Combo->currentData().toInt();
}

QString TReportParamDialog::LookupFragment(const QString& ValueName) const
{
    const Lookup* l = find(ValueName);
    if (!l || l->Combo->currentIndex() < 0)
        return QString();
    const int id = l->Combo->currentData().toInt();
    return id == 0 ? l->AllFragment : l->Prefix + l->Combo->currentText();
}

void TReportParamDialog::SetLookupId(const QString& ValueName, int Id)
{
    const Lookup* l = find(ValueName);
    if (!l)
        return;
    const int index = l->Combo->findData(Id);
    l->Combo->setCurrentIndex(index >= 0 ? index : l->Combo->findData(0));
}

void TReportParamDialog::OpenLookups()
{
    for (const Lookup& l : m_lookups) {
        const int keep = l.Combo->currentIndex() >= 0 ? l.Combo->currentData().toInt() : 0;
        QSignalBlocker block(l.Combo);
        l.Combo->clear();
        l.Combo->addItem(l.AllCaption, 0);
        kel::db::Query q(QueryConnection(), l.Sql);
        q.open();
        for (bool more = q.first(); more; more = q.next())
            l.Combo->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
        const int index = l.Combo->findData(keep);
        l.Combo->setCurrentIndex(index >= 0 ? index : 0);
    }
    UpdateOkButton();
}

void TReportParamDialog::SetValues(const QString& Caption, const QVariantMap& Values)
{
    SetParams(Caption, Values.value(QStringLiteral("DateFrom")).toDateTime(),
              Values.value(QStringLiteral("DateTo")).toDateTime());
    const auto kind = TOkresRodzaj(Values.value(QStringLiteral("PeriodKind"), int(orAll)).toInt());
    OkresPanel->SetControlAlignment(kind == orAll ? caVer : caHor);
    OkresPanel->SetOkresRodzaj(kind);
    OpenLookups();
    for (const Lookup& l : m_lookups)
        SetLookupId(l.ValueName, Values.value(l.ValueName, 0).toInt());
}

QVariantMap TReportParamDialog::Results() const
{
    QVariantMap r;
    r.insert(QStringLiteral("DateFrom"), DateFrom());
    r.insert(QStringLiteral("DateTo"), DateTo());
    r.insert(QStringLiteral("PeriodKind"), int(Rodzaj()));
    r.insert(QStringLiteral("WholePeriod"), NoPeriod());
    for (const Lookup& l : m_lookups) {
        r.insert(l.ValueName, LookupId(l.ValueName));
        r.insert(l.ValueName + QStringLiteral("Fragment"), LookupFragment(l.ValueName));
    }
    return r;
}

bool TReportParamDialog::ValidateParams()
{
    for (const Lookup& l : m_lookups)
        if (l.Combo->currentIndex() < 0)
            return false;
    return true;
}

void TReportParamDialog::UpdateOkButton()
{
    btnOK->setEnabled(ValidateParams());
}

void TReportParamDialog::LoadSettings()
{
    for (const Lookup& l : m_lookups)
        SetLookupId(l.ValueName, ReadRegInt(RegistryKey(), l.ValueName, 0));
    UpdateOkButton();
}

void TReportParamDialog::SaveSettings()
{
    for (const Lookup& l : m_lookups)
        WriteRegInt(RegistryKey(), l.ValueName, std::max(0, LookupId(l.ValueName)));
}

void TReportParamDialog::btnOKClick()
{
    if (!ValidateParams()) {
        SetModalResult(mrNone);
        return;
    }
    TBaseRaportParamForm::btnOKClick();
}

void RegisterBaseReportParamDialog()
{
    RegisterParamDialog(QStringLiteral("ShowBaseRaportParamForm"), [](const TParamDialogInputs& In) {
        auto* dialog = new TReportParamDialog(In.Owner, QStringLiteral("BaseRaportParamForm"));
        dialog->SetValues(In.Caption, In.Values);
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
}

#pragma once

// A report parameter dialog around a period panel whose values are
// remembered per dialog (under REPORTS_PARAM\<dialog name>).

#include "ui/BaseModalForm.h"
#include "ui/OkresPanel.h"

#include <QDateTime>

class TBaseRaportParamForm : public TBaseModalForm {
    Q_OBJECT
public:
    // Name: the dialog's component name, which names its remembered values.
    TBaseRaportParamForm(QWidget* Owner, const QString& Name);

    QWidget* pnlTlo = nullptr;
    QWidget* pnlSeparator = nullptr;
    TOkresPanel* OkresPanel = nullptr;

    QString RegistryKey() const { return m_registryKey; }
    QDateTime DateFrom() const { return m_dateFrom; }
    QDateTime DateTo() const { return m_dateTo; }
    TOkresRodzaj Rodzaj() const { return m_rodzaj; }
    bool NoPeriod() const { return m_noPeriod; }

    // Caption of the window; non-zero (valid) dates replace the panel's
    // start and end (the end's day to its last second).
    virtual void SetParams(const QString& Caption, const QDateTime& DateFrom, const QDateTime& DateTo);
    virtual bool ValidateParams() { return true; }

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    QString m_registryKey;
    QDateTime m_dateFrom;
    QDateTime m_dateTo;
    TOkresRodzaj m_rodzaj = orAll;
    bool m_noPeriod = false;
};

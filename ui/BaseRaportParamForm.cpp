/*
 * Asks for a report's period and keeps the confirmed answer for the caller. The constructor builds
 * the period panel and derives the settings key from the dialog's name, SetParams() may preset the
 * dates, and showing the window loads the remembered settings. OK copies the panel's state into
 * the members behind the getters, so these hold their initial values until an OK succeeds.
 */
#include "ui/BaseRaportParamForm.h"

#include <QPushButton>
#include <QVBoxLayout>

TBaseRaportParamForm::TBaseRaportParamForm(QWidget* Owner, const QString& Name)
    : TBaseModalForm(Owner)
{
    setObjectName(Name);
    resize(290, 99);
    btnOK->setText(QStringLiteral("Wykonaj"));

    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    pnlTlo = new QWidget(ClientArea());
    pnlTlo->setObjectName(QStringLiteral("pnlTlo"));
    client->addWidget(pnlTlo);
    auto* tlo = new QVBoxLayout(pnlTlo);
    tlo->setContentsMargins(8, 0, 8, 0);
    tlo->setSpacing(0);
    pnlSeparator = new QWidget(pnlTlo);
    pnlSeparator->setFixedHeight(8);
    tlo->addWidget(pnlSeparator);
    OkresPanel = new TOkresPanel(pnlTlo);
    OkresPanel->setObjectName(QStringLiteral("OkresPanel"));
    OkresPanel->SetControlAlignment(caVer);
    OkresPanel->SetButtonVisible(false);
    OkresPanel->SetDoubleButton(false);
    OkresPanel->SetTopMargin(0);
    OkresPanel->SetEditHeight(21);
    OkresPanel->SetMinDate(QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
    OkresPanel->SetMaxDate(QDateTime(QDate(2058, 12, 31), QTime(0, 0)));
    OkresPanel->SetCaption(QStringLiteral("Rok:"));
    // The panel's own minimum wins where it is larger than 220 by 42, so the size set here can't
    // cut its contents.
    OkresPanel->setMinimumSize(std::max(220, OkresPanel->minimumWidth()), std::max(42, OkresPanel->minimumHeight()));
    tlo->addWidget(OkresPanel);
    tlo->addStretch(1);

    // The dialog's own key replaces the common one of the period panels.
    OkresPanel->setProperty("kelOkresPanelInitialised", true);
    m_registryKey = QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\") + Name;
    OkresPanel->SetRememberValues(rvAll);
    OkresPanel->SetRegisterPath(m_registryKey);
    OkresPanel->SetCaption(QStringLiteral("Rok:"));
}

// Each date is optional by itself: an invalid one leaves that end of the panel's period as it was.
// The edits take the day only, the period takes the full date and time.
void TBaseRaportParamForm::SetParams(const QString& Caption, const QDateTime& DateFrom, const QDateTime& DateTo)
{
    setWindowTitle(Caption);
    // The dates go into the range edits too, so that applying the panel
    // keeps them.
    if (DateFrom.isValid()) {
        OkresPanel->SetCDataOdValue(DateFrom.date());
        OkresPanel->SetPeriodStart(DateFrom);
    }
    if (DateTo.isValid()) {
        OkresPanel->SetCDataDoValue(DateTo.date());
        OkresPanel->SetPeriodEnd(DateTo);
    }
}

void TBaseRaportParamForm::FormShow()
{
    TBaseModalForm::FormShow();
    LoadSettings();
}

void TBaseRaportParamForm::btnOKClick()
{
    // The base handler runs first so that a value still in an open editor is handed over before
    // the panel is read.
    TBaseModalForm::btnOKClick();
    if (!OkresPanel->Apply()) {
        // A refused period keeps the window open, and the early return leaves the previous results
        // and saved settings untouched.
        SetModalResult(mrNone);
        return;
    }
    m_rodzaj = OkresPanel->GetOkresRodzaj();
    m_dateFrom = OkresPanel->PeriodStart();
    m_dateTo = OkresPanel->PeriodEnd();
    // No period means that both the year and the period boxes are unticked; ticking either one
    // makes the dates count.
    m_noPeriod = !OkresPanel->CRokChecked() && !OkresPanel->COkresChecked();
    SaveSettings();
}

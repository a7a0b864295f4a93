/*
 * Shows the currency calculator and keeps its result ready for whoever opened it. SetInputs stores
 * the document date and currency, and FormShow turns them into a rate date, a currency list and
 * two filled combos. From then on each change of a combo runs recalculate, which leaves the
 * computing to the logic class and copies the outcome into the members that the getters read.
 * SetInputs therefore has to come before the window is shown.
 */
#include "KalkulatorWalut.h"

#include "core/Login.h"
#include "core/MirtUtils.h"
#include "exchange/nbp/KursyNBP.h"
#include "ui/MirtDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using kel::Decimal;

TKalkulatorWalutForm::TKalkulatorWalutForm(QWidget* Owner)
    : TBaseModalForm(Owner)
    , m_logic(QueryConnection())
{
    setWindowTitle(QStringLiteral("Kalkulator walut"));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 8, 8, 4);
    grid->setHorizontalSpacing(8);
    // The rate boxes take no focus, so Tab passes them by and moves between the controls the user
    // can change.
    auto rateBox = [this] {
        auto* e = new QLineEdit(ClientArea());
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        e->setMinimumWidth(110);
        return e;
    };
    cbWalutaZ = new QComboBox(ClientArea());
    cbWalutaNa = new QComboBox(ClientArea());
    cbWalutaZ->setObjectName(QStringLiteral("cbWalutaZ"));
    cbWalutaNa->setObjectName(QStringLiteral("cbWalutaNa"));
    for (QComboBox* c : {cbWalutaZ, cbWalutaNa})
        c->setMinimumWidth(110);
    edKursZ = rateBox();
    edKursNa = rateBox();
    // This text stands only until the first full recalculate replaces it.
    lblInformacje = new QLabel(QStringLiteral("INFORMACJE"), ClientArea());
    lblInformacje->setObjectName(QStringLiteral("lblInformacje"));
    lblInformacje->setWordWrap(true);
    QFont bold = lblInformacje->font();
    bold.setBold(true);
    lblInformacje->setFont(bold);

    grid->addWidget(new QLabel(QStringLiteral("Przelicz z:"), ClientArea()), 0, 0);
    grid->addWidget(cbWalutaZ, 0, 1);
    grid->addWidget(edKursZ, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Przelicz na:"), ClientArea()), 1, 0);
    grid->addWidget(cbWalutaNa, 1, 1);
    grid->addWidget(edKursNa, 1, 2);
    grid->addWidget(lblInformacje, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->addLayout(grid);
    client->addStretch(1);

    connect(cbWalutaZ, &QComboBox::currentIndexChanged, this, [this] { recalculate(); });
    connect(cbWalutaNa, &QComboBox::currentIndexChanged, this, [this] { recalculate(); });
    resize(400, 140);
}

void TKalkulatorWalutForm::SetInputs(const QDate& DocumentDate, int CurrencyId)
{
    m_documentDate = DocumentDate;
    m_currencyId = CurrencyId;
}

// The order is fixed: the update gives the rate date, the date picks the rates, the list fills the
// combos, and only then is there something to compute.
void TKalkulatorWalutForm::FormShow()
{
    TBaseModalForm::FormShow();
    // While this is false, recalculate writes the two rate boxes but leaves the label, the OK
    // button and the results alone.
    m_shown = false;
    QString error;
    // An error is shown but does not stop the window, since a date comes back in that case too and
    // the stored rates of that date are used.
    m_rateDate = m_logic.UpdateRates(MirtValues.KURSY_WALUT, m_documentDate, error);
    if (!error.isEmpty())
        ShowError(error, this);
    m_currencies = m_logic.Currencies(m_rateDate);
    // Both combos start on the same currency, so with a rate of 4.3 the first cross rate is 4.3 /
    // 4.3 = 1.
    fillCombo(cbWalutaZ, m_currencyId);
    fillCombo(cbWalutaNa, m_currencyId);
    m_shown = true;
    recalculate();
}

void TKalkulatorWalutForm::fillCombo(QComboBox* Combo, int CurrencyId)
{
    // Clearing and refilling moves the current index, and without the blocker each move would
    // start recalculate on a half-filled list.
    const QSignalBlocker quiet(Combo);
    Combo->clear();
    for (const TKalkulatorWaluta& w : m_currencies)
        Combo->addItem(w.Symbol, w.Id);
    // An unknown currency gives -1 and falls back to the first entry; in an empty combo there is
    // still no selection afterwards.
    const int index = Combo->findData(CurrencyId);
    Combo->setCurrentIndex(index >= 0 ? index : 0);
}

// The combo index is used as the index into m_currencies, so the combo must keep the order of that
// list. Without a selection the result has a zero rate, which Compute treats as a missing one.
TKalkulatorWaluta TKalkulatorWalutForm::currencyOf(const QComboBox* Combo) const
{
    const int index = Combo->currentIndex();
    return index >= 0 && index < m_currencies.size() ? m_currencies.at(index) : TKalkulatorWaluta{};
}

void TKalkulatorWalutForm::recalculate()
{
    const TKalkulatorWaluta from = currencyOf(cbWalutaZ);
    const TKalkulatorWaluta to = currencyOf(cbWalutaNa);
    // Both rates are amounts in zł, whichever currencies are chosen.
    edKursZ->setText(FormatDecimalGrouped(from.Kurs, 4) + QStringLiteral(" zł"));
    edKursNa->setText(FormatDecimalGrouped(to.Kurs, 4) + QStringLiteral(" zł"));
    if (!m_shown)
        return;
    const TKalkulatorWynik result = TKalkulatorWalutLogic::Compute(from, to, m_rateDate);
    lblInformacje->setText(result.Label);
    // Nothing can be handed back in a currency without a rate.
    btnOK->setEnabled(result.HasRate);
    // These follow the selection at once, also when there is no rate; the disabled OK button is
    // what keeps such a result from being accepted.
    m_crossRate = result.CrossRate;
    m_toId = to.Id;
    m_toRate = to.Kurs;
}

void TKalkulatorWalutForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    // The proxy of the rate download follows the workstation settings from
    // now on (the document windows' rate buttons use it).
    LoadNbpProxySettings();
}

/*
 * Asks for a period and a salesperson, then lists that person's settlements with their commission
 * in one grid. ShowParams hands the current period to the dialog and takes the answer back;
 * RunQueries turns it into bound parameters and opens the grid. An external salesperson is limited
 * twice: the dialog keeps the login without offering a list, and the run puts the login in place
 * of the stored user again. The dialog's SetValues has to run before its user choice means
 * anything.
 */
#include "reports/commissions/RaportProwizja.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "platform/db/Query.h"
#include "reports/base/ReportPeriod.h"
#include "reports/commissions/CommissionQueries.h"
#include "ui/launchers/FormLauncher.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QSignalBlocker>

using namespace kel::commissions;

// ---- the dialog

TRaportProwizjaParamForm::TRaportProwizjaParamForm(QWidget* Owner)
    : TReportParamDialog(Owner, QStringLiteral("RaportProwizjaParamForm"))
{
    QWidget* fields = FieldsLayout()->parentWidget();
    lblUzytkownik = new QLabel(QStringLiteral("Użytkownik:"), fields);
    lblUzytkownik->setObjectName(QStringLiteral("lblUzytkownik"));
    cmbUzytkownik = new QComboBox(fields);
    cmbUzytkownik->setObjectName(QStringLiteral("cmbUzytkownik"));
    cmbUzytkownik->setMinimumWidth(240);
    lblUzytkownik->setBuddy(cmbUzytkownik);
    FieldsLayout()->addRow(lblUzytkownik, cmbUzytkownik);
    // Shown only once its list is open.
    lblUzytkownik->setVisible(false);
    cmbUzytkownik->setVisible(false);
    connect(cmbUzytkownik, &QComboBox::currentIndexChanged, this, [this] {
        // An index of -1 means that no row is chosen and leaves the last salesperson in place.
        if (cmbUzytkownik->currentIndex() >= 0)
            m_userId = cmbUzytkownik->currentData().toInt();
    });
}

void TRaportProwizjaParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    TReportParamDialog::SetValues(Caption, Values);
    // Returning early leaves the combo as it was, empty in a new dialog; SetUserId then does
    // nothing and the login stays chosen.
    if (IsExternalSalesUser(CurrentUserId, QueryConnection())) {
        m_userId = CurrentUserId;
        lblUzytkownik->setVisible(false);
        cmbUzytkownik->setVisible(false);
        return;
    }
    {
        // Filling moves the current index; with signals blocked, the choice is made once, by
        // SetUserId below.
        QSignalBlocker block(cmbUzytkownik);
        cmbUzytkownik->clear();
        cmbUzytkownik->addItem(QStringLiteral("WSZYSCY"), 0);
        kel::db::Query q(QueryConnection(), HandledSalespeopleSql());
        q.open();
        for (bool more = q.first(); more; more = q.next())
            cmbUzytkownik->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
    }
    lblUzytkownik->setVisible(true);
    cmbUzytkownik->setVisible(true);
    SetUserId(0);
    resize(std::max(width(), 360), sizeHint().height());
}

void TRaportProwizjaParamForm::SetUserId(int Id)
{
    // Without rows there is nothing to choose from, and going on would set the user to 0, which
    // means all. A filled combo passes even before the dialog is on screen, when isVisible is
    // still false.
    if (!cmbUzytkownik->isVisible() && cmbUzytkownik->count() == 0)
        return;
    const int index = cmbUzytkownik->findData(Id);
    cmbUzytkownik->setCurrentIndex(index >= 0 ? index : 0);
    // Set directly as well, because Qt sends no index signal when the row does not change: after a
    // refill the first row is already current and m_userId could still hold an earlier user.
    m_userId = cmbUzytkownik->currentData().toInt();
}

QVariantMap TRaportProwizjaParamForm::Results() const
{
    QVariantMap r = TReportParamDialog::Results();
    r.insert(UserIdResult(), m_userId);
    return r;
}

// ---- the report

TRaportProwizjaForm::TRaportProwizjaForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportProwizjaForm"));
    setWindowTitle(Title());
    PeriodKind = orMonth;
    actDrukuj->setText(QStringLiteral("Drukuj listę"));
    actExport->setText(QStringLiteral("Export do XLS"));

    gridRaport = AddGrid(ClientArea(), QStringLiteral("gridRaport"));
    ClientArea()->layout()->addWidget(gridRaport);
    gridRaport->SetSql(SettlementCommissionSql());
    gridRaport->SetColumns({{QStringLiteral("UZYTKOWNIK"), QStringLiteral("Użytkownik")},
                            {QStringLiteral("DOKUMENT"), QStringLiteral("Tytułem")},
                            {QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Kontrahent")},
                            {QStringLiteral("FIRMA_ADRES"), QStringLiteral("Adres")},
                            {QStringLiteral("KWOTA"), QStringLiteral("Kwota"), 2},
                            {QStringLiteral("TERMINPLATNOSCI"), QStringLiteral("Termin")},
                            {QStringLiteral("SPOZNIENIE"), QStringLiteral("Spóźnienie")},
                            {QStringLiteral("DATAROZLICZENIA"), QStringLiteral("Data rozliczenia")},
                            {QStringLiteral("DATAOPERACJI"), QStringLiteral("Data operacji")},
                            {QStringLiteral("NR"), QStringLiteral("Nr należności")},
                            {QStringLiteral("UWAGI"), QStringLiteral("Uwagi")},
                            {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                            {QStringLiteral("PROGPROC"), QStringLiteral("Procent prowizji"), 2},
                            {QStringLiteral("PROWIZJA"), QStringLiteral("Prowizja"), 2},
                            {QStringLiteral("WALUTA"), QStringLiteral("Waluta")}});
    // A commission shown with a minus (a payable's) is red.
    gridRaport->Model->CellForeground = [](const TReportQueryModel& Model, int Row, int Column) {
        // An invalid colour leaves the cell in its usual one. The test below is on the value's
        // text, so -12.50 turns red while 0 and 12.50 do not.
        if (Column != Model.fieldIndex(QStringLiteral("prowizja")))
            return QColor();
        return Model.value(Row, Column).toString().trimmed().startsWith(QLatin1Char('-')) ? QColor(Qt::red) : QColor();
    };
    UpdateActions();
}

int TRaportProwizjaForm::EffectiveUserId() const
{
    return IsExternalSalesUser(CurrentUserId, QueryConnection()) ? CurrentUserId : UserId;
}

bool TRaportProwizjaForm::ShowParams(QWidget* Owner)
{
    TReportParams params;
    FillPeriod(params);
    params.Values.insert(TRaportProwizjaParamForm::UserIdResult(), UserId);
    // A cancelled dialog returns here before anything is taken over, so the period and the
    // salesperson stay as they were.
    if (!ShowRaportProwizjaParamForm(Owner, Title(), params))
        return false;
    TakePeriod(params);
    UserId = params.Values.value(TRaportProwizjaParamForm::UserIdResult(), 0).toInt();
    return true;
}

void TRaportProwizjaForm::RunQueries()
{
    gridRaport->Close();
    // A whole-period run and one with an invalid date both get bounds from 1900 through 2999.
    // Otherwise March 1 to March 31 becomes March 1 up to the first moment of April 1, so the last
    // day counts in full.
    const TReportPeriod period = WholePeriod || !DateFrom.isValid() || !DateTo.isValid()
                                     ? HalfOpenPeriod(QDate(1900, 1, 1), QDate(2999, 12, 31))
                                     : HalfOpenPeriod(DateFrom, DateTo);
    const QVariantMap params = SettlementCommissionParams(EffectiveUserId(), WholePeriod, period);
    for (auto it = params.begin(); it != params.end(); ++it)
        gridRaport->SetParam(it.key(), it.value());
    setWindowTitle(Title() + QLatin1Char(' ') + PeriodText());
    gridRaport->Open();
}

QString TRaportProwizjaForm::PrintTitle() const
{
    // The caption on one line, the period under it.
    return Title() + QStringLiteral("\r\n") + PeriodText();
}

QString TRaportProwizjaForm::ExportTitle() const
{
    // RunQueries puts the period into the window title, so an export names the period of the last
    // run.
    return windowTitle();
}

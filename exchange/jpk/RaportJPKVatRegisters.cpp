/*
 * Holds the sales and purchase grids that both VAT register windows build on, from their column
 * lists to the binding of the period and the document kinds. A derived window hands in its sales
 * query, adds its header, and asks for the period before the grids are read. Flags links the
 * steps: it is loaded from the settings on showing, edited by the dialog, bound into both queries
 * and stored on closing.
 */
#include "exchange/jpk/RaportJPKVatRegisters.h"

#include "core/MirtSettings.h"
#include "exchange/jpk/JpkVatRegister.h"
#include "exchange/jpk/RaportJPKVatParam.h"
#include "reports/base/ReportGrid.h"

#include <QBoxLayout>
#include <QTabWidget>

namespace {

// Makes 38 columns: seven that describe the document, K_10 to K_39, and the tax due. The row
// number's field is a parameter because the two windows' sales queries name it differently.
QVector<TReportColumn> salesColumns(const QString& LpField)
{
    QVector<TReportColumn> c = {
        {LpField, QStringLiteral("Lp "), -1, false, QStringLiteral("dokumentów")},
        {QStringLiteral("nrkontrahenta"), QStringLiteral("NIP/VATUE")},
        {QStringLiteral("nazwakontrahenta"), QStringLiteral("Nazwa")},
        {QStringLiteral("adreskontrahenta"), QStringLiteral("Adres")},
        {QStringLiteral("dowodsprzedazy"), QStringLiteral("Dowód sprzedaży")},
        {QStringLiteral("datawystawienia"), QStringLiteral("Data wykonania")},
        {QStringLiteral("datasprzedazy"), QStringLiteral("Data sprzedaży")},
    };
    // One caption for each k from 10 to 39, 30 in all and in that order. An entry added or dropped
    // shifts the captions after it, and a list that is too short makes at() fail.
    const QStringList captions = {
        QStringLiteral("K_10: Dostawa towarów oraz świadczenie usług na terytorium kraju, zwolnione od podatku"),
        QStringLiteral("K_11:Dostawa towarów oraz świadczenie usług poza terytorium kraju"),
        QStringLiteral("K_12"), QStringLiteral("K_13"), QStringLiteral("K_14"),
        QStringLiteral("K_15: Netto 5%"), QStringLiteral("K_16: Vat 5%"),
        QStringLiteral("K_17: Netto 8%"), QStringLiteral("K_18  Vat 8%"),
        QStringLiteral("K_19: Netto 23%"), QStringLiteral("K_20: Vat 23%"),
        QStringLiteral("K_21: Netto wewnątrzwspólnotowa dostawa towarów"),
        QStringLiteral("K_22: Netto eksport towarów"),
        QStringLiteral("K_23: Netto Wewnątrzwspólnotowe nabycie towarów"),
        QStringLiteral("K_24: Vat Wewnątrzwspólnotowe nabycie towarów"),
        QStringLiteral("K_25: Netto procedura uproszczona"), QStringLiteral("K_26: Vat procedura uproszczona"),
        QStringLiteral("K_27: Netto Import usług z wyłączeniem usług nabywanych od podatników podatku od wartości dodanej"),
        QStringLiteral("K_28: Vat Import usług z wyłączeniem usług nabywanych od podatników podatku od wartości dodanej"),
        QStringLiteral("K_29: Netto Import usług nabywanych od podatników podatku od wartości dodanej"),
        QStringLiteral("K_30: Vat Import usług nabywanych od podatników podatku od wartości dodanej"),
        QStringLiteral("K_31"), QStringLiteral("K_32"), QStringLiteral("K_33"), QStringLiteral("K_34"),
        QStringLiteral("K_35"),
        QStringLiteral("K_36: Kwota podatku należnego od towarów i usług objętych spisem z natury"),
        QStringLiteral("K_37"),
        QStringLiteral("K_38: Kwota podatku należnego od wewnątrzwspólnotowego nabycia środków transportu"),
        QStringLiteral("K_39: Kwota podatku od wewnątrzwspólnotowego nabycia paliw silnikowych"),
    };
    // The caption index is k - 10: k = 19 reads field k_19 with captions.at(9), "K_19: Netto 23%",
    // and k = 39 takes the last one, at(29).
    for (int k = 10; k <= 39; ++k)
        c.append({QStringLiteral("k_%1").arg(k), captions.at(k - 10), 2, true});
    c.append({QStringLiteral("podateknalezny"), QStringLiteral("Podatek należny"), 2, true});
    return c;
}

QVector<TReportColumn> purchaseColumns()
{
    QVector<TReportColumn> c = {
        {QStringLiteral("lpzakupu"), QStringLiteral("Lp"), -1, false, QStringLiteral("dokumentów")},
        {QStringLiteral("nrdostawcy"), QStringLiteral("Nr dostawcy")},
        {QStringLiteral("nazwadostawcy"), QStringLiteral("Nazwa dostwcy")},
        {QStringLiteral("adresdostawcy"), QStringLiteral("Adres dostawcy")},
        {QStringLiteral("dowodzakupu"), QStringLiteral("Dowód zakupu")},
        {QStringLiteral("datazakupu"), QStringLiteral("Data zakupu")},
        {QStringLiteral("datawplywu"), QStringLiteral("Data wpływu")},
    };
    // The purchase fields run from k_43 to k_50, and the caption is the field's name in capitals,
    // so k = 43 gives field k_43 under "K_43".
    for (int k = 43; k <= 50; ++k)
        c.append({QStringLiteral("k_%1").arg(k), QStringLiteral("K_%1").arg(k), 2, true});
    // No caption of its own: the field's name is shown.
    c.append({QStringLiteral("podateknaliczony"), QStringLiteral("podateknaliczony"), 2, true});
    return c;
}

} // namespace

TRaportJPKVatRegistersForm::TRaportJPKVatRegistersForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection,
                                                       const QString& SalesSql, const QString& SalesLpField)
    : TRaportJPKForm(Owner, AppWindow, Connection)
{
    // The order of the tabs matters: ActiveGrid takes index 1 for the purchases, and FormShow
    // selects index 0 for the sales.
    pcJPKVat = new QTabWidget(ClientArea());
    pcJPKVat->setObjectName(QStringLiteral("pcJPKVat"));
    gridSprzedaz = AddGrid(pcJPKVat, QStringLiteral("gridSprzedaz"));
    // The query must deliver the column named by SalesLpField, which the first grid column shows.
    // The purchase query is the same for both windows, so its column name is fixed.
    gridSprzedaz->SetSql(SalesSql);
    gridSprzedaz->SetColumns(salesColumns(SalesLpField));
    pcJPKVat->addTab(gridSprzedaz, QStringLiteral("Sprzedaż "));
    gridZakup = AddGrid(pcJPKVat, QStringLiteral("gridZakup"));
    gridZakup->SetSql(JpkVatZakupSql());
    gridZakup->SetColumns(purchaseColumns());
    pcJPKVat->addTab(gridZakup, QStringLiteral("Zakup"));
    ClientArea()->layout()->addWidget(pcJPKVat);
}

void TRaportJPKVatRegistersForm::AddHeader(QWidget* Header)
{
    // This relies on the client area having a box layout that already holds the tabs. Inserting at
    // the tabs' own index pushes them down, so the header lands directly above them.
    auto* layout = qobject_cast<QBoxLayout*>(ClientArea()->layout());
    layout->insertWidget(layout->indexOf(pcJPKVat), Header);
}

TReportGrid* TRaportJPKVatRegistersForm::ActiveGrid() const
{
    // Any state other than the second tab, including tabs not yet made, falls back to the sales
    // grid.
    return pcJPKVat && pcJPKVat->currentIndex() == 1 ? gridZakup : gridSprzedaz;
}

void TRaportJPKVatRegistersForm::FormShow()
{
    TRaportJPKForm::FormShow();
    // All() gives pointers into Flags, so the loop overwrites the member itself. Flags set before
    // the window is shown are lost, and a kind with no stored setting starts as true.
    const std::array<bool*, 7> flags = Flags.All();
    for (size_t i = 0; i < flags.size(); ++i)
        *flags[i] = ReadSettingBool(JpkVatFlagSettings[i], true);
    pcJPKVat->setCurrentIndex(0);
}

void TRaportJPKVatRegistersForm::FormClose()
{
    TRaportJPKForm::FormClose();
    // These are the flags of the last confirmed dialog, or those read on showing if none was
    // confirmed. Both windows write the same settings, so with both open the one closed last
    // decides.
    const std::array<bool, 7> flags = Flags.Values();
    for (size_t i = 0; i < flags.size(); ++i)
        WriteSettingBool(JpkVatFlagSettings[i], flags[i]);
}

bool TRaportJPKVatRegistersForm::AskPeriodAndFlags()
{
    // The window's title serves as the dialog's caption. The members are passed by reference, so a
    // confirmed answer is already in DataOd, DataDo and Flags when the call returns.
    return ShowRaportJPKVatParamForm(this, windowTitle(), DataOd, DataDo, Flags);
}

void TRaportJPKVatRegistersForm::RunQueries()
{
    // Both grids are closed before either is opened, so the purchases of an earlier period do not
    // stay beside newly read sales.
    gridSprzedaz->Close();
    gridZakup->Close();
    // The binder only knows parameter names and values; the lambda directs them to this grid.
    // Binding has to come before Open, which runs the query with them.
    BindJpkVatSales([this](const QString& Name, const QVariant& Value) { gridSprzedaz->SetParam(Name, Value); }, DataOd,
                    DataDo, Flags);
    gridSprzedaz->Open();
    BindJpkVatPurchases([this](const QString& Name, const QVariant& Value) { gridZakup->SetParam(Name, Value); },
                        DataOd, DataDo, Flags);
    gridZakup->Open();
}

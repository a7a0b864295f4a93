#include "exchange/jpk/RaportJPKVat3.h"

#include "core/MirtSettings.h"
#include "exchange/jpk/JpkVat3Export.h"
#include "exchange/jpk/RaportJPKFa.h"
#include "exchange/jpk/RaportJPKFaParam.h"
#include "exchange/jpk/RaportJPKMag.h"
#include "exchange/jpk/RaportJPKMagParam.h"
#include "exchange/jpk/RaportJPKVatParam.h"
#include "reports/base/ReportRegistration.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QVector<TReportColumn> salesColumns()
{
    QVector<TReportColumn> c = {
        {QStringLiteral("lp"), QStringLiteral("Lp "), -1, false, QStringLiteral("dokumentów")},
        {QStringLiteral("nrkontrahenta"), QStringLiteral("NIP/VATUE")},
        {QStringLiteral("nazwakontrahenta"), QStringLiteral("Nazwa")},
        {QStringLiteral("adreskontrahenta"), QStringLiteral("Adres")},
        {QStringLiteral("dowodsprzedazy"), QStringLiteral("Dowód sprzedaży")},
        {QStringLiteral("datawystawienia"), QStringLiteral("Data wykonania")},
        {QStringLiteral("datasprzedazy"), QStringLiteral("Data sprzedaży")},
    };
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
    for (int k = 43; k <= 50; ++k)
        c.append({QStringLiteral("k_%1").arg(k), QStringLiteral("K_%1").arg(k), 2, true});
    // No caption of its own: the field's name is shown.
    c.append({QStringLiteral("podateknaliczony"), QStringLiteral("podateknaliczony"), 2, true});
    return c;
}

} // namespace

TRaportJPKVat3Form::TRaportJPKVat3Form(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TRaportJPKForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportJPKVat3Form"));
    setWindowTitle(QStringLiteral("JPK VAT"));
    FileName = QStringLiteral("RaportJPKVat3.xml");
    QPodmiot->setSql(QStringLiteral("select *, samecyfry( nip ) as nipcyfry from podmiot"));

    pnlHeader = new QWidget(ClientArea());
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    auto* header = new QGridLayout(pnlHeader);
    header->setContentsMargins(8, 6, 8, 6);
    auto edit = [&](const QString& Name) {
        auto* e = new QLineEdit(pnlHeader);
        e->setObjectName(Name);
        e->setReadOnly(true);
        return e;
    };
    edtCelZlozenia = new QSpinBox(pnlHeader);
    edtCelZlozenia->setObjectName(QStringLiteral("edtCelZlozenia"));
    // The lowest step is the blank of a new window, which counts as 0.
    edtCelZlozenia->setRange(-1, 100);
    edtCelZlozenia->setSpecialValueText(QStringLiteral(" "));
    edtCelZlozenia->setValue(-1);
    edtDataOd = edit(QStringLiteral("edtDataOd"));
    edtDataDo = edit(QStringLiteral("edtDataDo"));
    edtNazwa = edit(QStringLiteral("edtNazwa"));
    edtNazwa->setToolTip(QStringLiteral("Nazwa pełna podmiotu"));
    edtNIP = edit(QStringLiteral("edtNIP"));
    header->addWidget(new QLabel(QStringLiteral("Cel złożenia:"), pnlHeader), 0, 0);
    header->addWidget(edtCelZlozenia, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Data od:"), pnlHeader), 0, 2);
    header->addWidget(edtDataOd, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("Data do:"), pnlHeader), 0, 4);
    header->addWidget(edtDataDo, 0, 5);
    header->addWidget(new QLabel(QStringLiteral("Firma:"), pnlHeader), 1, 0);
    header->addWidget(edtNazwa, 1, 1, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("NIP:"), pnlHeader), 1, 4);
    header->addWidget(edtNIP, 1, 5);
    header->setColumnStretch(3, 1);
    header->setColumnStretch(5, 1);
    ClientArea()->layout()->addWidget(pnlHeader);

    pcJPKVat = new QTabWidget(ClientArea());
    pcJPKVat->setObjectName(QStringLiteral("pcJPKVat"));
    gridSprzedaz = AddGrid(pcJPKVat, QStringLiteral("gridSprzedaz"));
    gridSprzedaz->SetSql(JpkVatSprzedazSql());
    gridSprzedaz->SetColumns(salesColumns());
    pcJPKVat->addTab(gridSprzedaz, QStringLiteral("Sprzedaż "));
    gridZakup = AddGrid(pcJPKVat, QStringLiteral("gridZakup"));
    gridZakup->SetSql(JpkVatZakupSql());
    gridZakup->SetColumns(purchaseColumns());
    pcJPKVat->addTab(gridZakup, QStringLiteral("Zakup"));
    ClientArea()->layout()->addWidget(pcJPKVat);

    RequiredFields().Add(QString(), QStringLiteral("Nazwa pełna podmiotu"), edtNazwa);
    RequiredFields().Add(QString(), QStringLiteral("Data od"), edtDataOd);
    RequiredFields().Add(QString(), QStringLiteral("Data do"), edtDataDo);
    RequiredFields().Add(QString(), QStringLiteral("NIP"), edtNIP);
}

TReportGrid* TRaportJPKVat3Form::ActiveGrid() const
{
    return pcJPKVat && pcJPKVat->currentIndex() == 1 ? gridZakup : gridSprzedaz;
}

void TRaportJPKVat3Form::FormShow()
{
    TRaportJPKForm::FormShow();
    const std::array<bool*, 7> flags = Flags.All();
    for (size_t i = 0; i < flags.size(); ++i)
        *flags[i] = ReadSettingBool(JpkVatFlagSettings[i], true);
    if (QPodmiot->isOpen() && QPodmiot->first()) {
        edtNazwa->setText(QPodmiot->field(QStringLiteral("nazwa")).asString());
        edtNIP->setText(QPodmiot->field(QStringLiteral("nipcyfry")).asString());
    }
    pcJPKVat->setCurrentIndex(0);
}

void TRaportJPKVat3Form::FormClose()
{
    TRaportJPKForm::FormClose();
    const std::array<bool, 7> flags = Flags.Values();
    for (size_t i = 0; i < flags.size(); ++i)
        WriteSettingBool(JpkVatFlagSettings[i], flags[i]);
}

void TRaportJPKVat3Form::Execute()
{
    if (!ShowRaportJPKVatParamForm(this, windowTitle(), DataOd, DataDo, Flags))
        return;
    const QString od = DataOd.toString(QStringLiteral("yyyy-MM-dd"));
    const QString dd = DataDo.toString(QStringLiteral("yyyy-MM-dd"));
    FileName = QStringLiteral("JPK_VAT %1 %2.xml").arg(od, dd);
    edtDataOd->setText(od);
    edtDataDo->setText(dd);
    OpenQueries();
}

void TRaportJPKVat3Form::RunQueries()
{
    gridSprzedaz->Close();
    gridZakup->Close();
    gridSprzedaz->SetParam(QStringLiteral("OD"), DataOd);
    gridSprzedaz->SetParam(QStringLiteral("DO"), DataDo);
    gridSprzedaz->SetParam(QStringLiteral("FAKTURA"), Flags.SprzedazFaktura);
    gridSprzedaz->SetParam(QStringLiteral("PARAGON"), Flags.SprzedazParagon);
    gridSprzedaz->SetParam(QStringLiteral("KOREKTA"), Flags.SprzedazKorekta);
    gridSprzedaz->SetParam(QStringLiteral("ZAKUP_FAKTURA"), Flags.SprzedazZakupFaktura);
    gridSprzedaz->SetParam(QStringLiteral("ZAKUP_KOREKTA"), Flags.SprzedazZakupKorekta);
    gridSprzedaz->Open();
    gridZakup->SetParam(QStringLiteral("OD"), DataOd);
    gridZakup->SetParam(QStringLiteral("DO"), DataDo);
    gridZakup->SetParam(QStringLiteral("FAKTURA"), Flags.ZakupFaktura);
    gridZakup->SetParam(QStringLiteral("KOREKTA"), Flags.ZakupKorekta);
    gridZakup->Open();
}

void TRaportJPKVat3Form::actZapiszXMLExecute()
{
    if (RequiredFields().CheckControls())
        BuildXML();
}

void TRaportJPKVat3Form::BuildXML()
{
    BuildAndSaveXML(QStringLiteral("rejestr nie został odczytany"), [this] {
        TJpkVat3Header h;
        h.CelZlozenia = std::max(0, edtCelZlozenia->value());
        h.Created = JpkNow();
        h.DataOd = edtDataOd->text();
        h.DataDo = edtDataDo->text();
        h.NIP = edtNIP->text();
        h.PelnaNazwa = edtNazwa->text();
        return BuildJpkVat3(h, GridRows(gridSprzedaz), GridRows(gridZakup));
    });
}

void RegisterJpkWindows()
{
    RegisterRaportJPKParamForm();
    RegisterRaportJPKVatParamForm();
    RegisterRaportJPKFaParamForm();
    RegisterRaportJPKMagParamForm();
    RegisterReportForm<TRaportJPKVat3Form>("ShowRaportJPKVat3Form");
    RegisterReportForm<TRaportJPKFaForm>("ShowRaportJPKFaForm");
    RegisterReportForm<TRaportJPKMagForm>("ShowRaportJPKMagForm");
}

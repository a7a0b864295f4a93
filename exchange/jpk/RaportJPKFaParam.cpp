/*
 * Builds the dialog that narrows the sales invoice export and carries its choices to and from the
 * launcher as a map of named values. The exporter's call packs its TJpkFaParams into that map,
 * SetValues unpacks it into SetParams, and Results sends the properties back. Controls and
 * properties are kept apart: a changed control has no effect outside until btnOKClick copies it
 * over. The currency combo and m_waluty are filled together in openWaluty, so a combo index is
 * also a row index.
 */
#include "exchange/jpk/RaportJPKFaParam.h"

#include "platform/db/Query.h"
#include "reports/base/ReportRegistration.h"
#include "ui/launchers/FormLauncher.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The names of the dialog's values in the launcher's map.
const QString kWszystkie = QStringLiteral("Wszystkie");
const QString kWalutaID = QStringLiteral("WalutaID");
// Travels outwards only: the exporter's call does not put it in the map and SetValues does not
// read it, so the symbol that comes back is the one btnOKClick took.
const QString kWaluta = QStringLiteral("Waluta");
const QString kPLN = QStringLiteral("PLN");
const QString kVatPLN = QStringLiteral("VatPLN");
const QString kFaktura = QStringLiteral("Faktura");
const QString kKorekta = QStringLiteral("Korekta");

} // namespace

TRaportJPKFaParamForm::TRaportJPKFaParamForm(QWidget* Owner)
    : TRaportJPKParamForm(Owner, QStringLiteral("RaportJPKFaParamForm"))
{
    gbDokumentyWaluta = AddGroup(QStringLiteral("gbDokumentyWaluta"), QStringLiteral("Dokumenty:"));
    auto* choice = new QGridLayout;
    qobject_cast<QVBoxLayout*>(gbDokumentyWaluta->layout())->addLayout(choice);
    rgDokumenty = new QButtonGroup(this);
    rgDokumenty->setObjectName(QStringLiteral("rgDokumenty"));
    rbWszystkie = new QRadioButton(QStringLiteral("Wszystkie dokumenty"), gbDokumentyWaluta);
    rbWszystkie->setObjectName(QStringLiteral("rbWszystkie"));
    rbWWalucie = new QRadioButton(QStringLiteral("Dokumenty w walucie"), gbDokumentyWaluta);
    rbWWalucie->setObjectName(QStringLiteral("rbWWalucie"));
    // The ids are the values that DokumentyValue returns and btnOKClick compares with 1; changing
    // them here alone would lose or reverse the choice.
    rgDokumenty->addButton(rbWszystkie, 1);
    rgDokumenty->addButton(rbWWalucie, 0);
    cmbWaluta = new QComboBox(gbDokumentyWaluta);
    cmbWaluta->setObjectName(QStringLiteral("cmbWaluta"));
    cmbWaluta->setMinimumWidth(90);
    choice->addWidget(rbWszystkie, 0, 0, 1, 2);
    choice->addWidget(rbWWalucie, 1, 0);
    choice->addWidget(cmbWaluta, 1, 1);
    choice->setColumnStretch(1, 1);
    rbWszystkie->setChecked(true);

    gbOpcje = AddGroup(QStringLiteral("gbOpcje"), QStringLiteral("Opcje dla faktur walutowych"));
    chkPLN = AddCheck(gbOpcje, QStringLiteral("chkPLN"), QStringLiteral("Wartości w PLN wg. kursu"));
    chkVatPLN = AddCheck(gbOpcje, QStringLiteral("chkVatPLN"), QStringLiteral(" Podatek VAT w PLN wg. kursu"));

    gbDokumenty = AddGroup(QStringLiteral("gbDokumenty"), QStringLiteral("Dokumenty"));
    chkFaktura = AddCheck(gbDokumenty, QStringLiteral("chkFaktura"), QStringLiteral("Faktury"));
    chkKorekta = AddCheck(gbDokumenty, QStringLiteral("chkKorekta"), QStringLiteral("Faktury korygujące"));
    FinishGroups();
}

// Reads the currencies anew and refills the combo. The shown currency is restored by id, not by
// index, because the query has no order and a row may come back at another place: id 3 at index 1
// before and index 4 after is found again at 4. A currency gone from the table leaves the combo at
// -1, as does a combo that stood on nothing.
void TRaportJPKFaParamForm::openWaluty()
{
    // Both values must be taken before the combo is cleared. The 0 is just a filler; with chosen
    // false it is not looked up.
    const int keep = cmbWaluta->currentIndex() >= 0 ? cmbWaluta->currentData().toInt() : 0;
    const bool chosen = cmbWaluta->currentIndex() >= 0;
    m_waluty.clear();
    kel::db::Query q(QueryConnection(), QStringLiteral("select id, nazwa, symbol from waluta"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        m_waluty.append({q.field(QStringLiteral("id")).asInteger(), q.field(QStringLiteral("symbol")).asString()});
    q.close();
    // Keeps the clearing and refilling from sending index changes to whatever is connected to the
    // combo.
    QSignalBlocker block(cmbWaluta);
    cmbWaluta->clear();
    for (const TWalutaRow& w : m_waluty)
        cmbWaluta->addItem(w.Symbol, w.Id);
    cmbWaluta->setCurrentIndex(chosen ? cmbWaluta->findData(keep) : -1);
}

// The pointer leads into m_waluty and is valid only until openWaluty clears the list again. A
// combo standing on nothing (-1) counts as row 0, so confirming without a picked currency takes
// the first one read.
const TRaportJPKFaParamForm::TWalutaRow* TRaportJPKFaParamForm::currentWaluta() const
{
    if (m_waluty.isEmpty())
        return nullptr;
    const int index = cmbWaluta->currentIndex();
    return &m_waluty.at(index >= 0 && index < m_waluty.size() ? index : 0);
}

int TRaportJPKFaParamForm::DokumentyValue() const
{
    return rgDokumenty->checkedId();
}

void TRaportJPKFaParamForm::SetParams(const QString& Caption, bool Wszystkie_, const QDateTime& DataOd,
                                      const QDateTime& DataDo, int WalutaID_, bool Faktura_, bool Korekta_, bool PLN_,
                                      bool VatPLN_)
{
    TBaseRaportParamForm::SetParams(Caption, DataOd, DataDo);
    Wszystkie = Wszystkie_;
    WalutaID = WalutaID_;
    Faktura = Faktura_;
    Korekta = Korekta_;
    PLN = PLN_;
    VatPLN = VatPLN_;
    {
        // Drops the currency of an earlier call, so that openWaluty has nothing to restore. The id
        // given now is then looked up in the fresh list.
        QSignalBlocker block(cmbWaluta);
        cmbWaluta->setCurrentIndex(-1);
    }
    openWaluty();
    cmbWaluta->setCurrentIndex(cmbWaluta->findData(WalutaID));
    (Wszystkie ? rbWszystkie : rbWWalucie)->setChecked(true);
    chkPLN->setChecked(PLN);
    chkVatPLN->setChecked(VatPLN);
    chkFaktura->setChecked(Faktura);
    chkKorekta->setChecked(Korekta);
}

void TRaportJPKFaParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    TRaportJPKParamForm::SetValues(Caption, Values);
    // Choices missing from the map count as true and a missing currency id as -1.
    SetParams(Caption, Values.value(kWszystkie, true).toBool(), Values.value(QStringLiteral("DateFrom")).toDateTime(),
              Values.value(QStringLiteral("DateTo")).toDateTime(), Values.value(kWalutaID, -1).toInt(),
              Values.value(kFaktura, true).toBool(), Values.value(kKorekta, true).toBool(),
              Values.value(kPLN, true).toBool(), Values.value(kVatPLN, true).toBool());
    // Takes the height the contents ask for and widens to 320 at least; a dialog already 500 wide
    // stays 500.
    resize(std::max(width(), 320), sizeHint().height());
}

void TRaportJPKFaParamForm::FormShow()
{
    TRaportJPKParamForm::FormShow();
    // The list is read again as the dialog appears; the combo keeps its
    // currency. The dialog always offers all documents first.
    openWaluty();
    // Overrides the button SetParams checked, but on screen only: the Wszystkie property keeps the
    // caller's value until btnOKClick, so Cancel still returns it unchanged.
    rbWszystkie->setChecked(true);
}

void TRaportJPKFaParamForm::btnOKClick()
{
    TRaportJPKParamForm::btnOKClick();
    // A refused period leaves the dialog open and the properties as they were.
    if (ModalResult() == mrNone)
        return;
    // The currency is taken even when all documents are chosen. An empty currency table gives id 0
    // and an empty symbol.
    const TWalutaRow* w = currentWaluta();
    WalutaID = w ? w->Id : 0;
    Wszystkie = DokumentyValue() == 1;
    Waluta = w ? w->Symbol : QString();
    PLN = chkPLN->isChecked();
    VatPLN = chkVatPLN->isChecked();
    Faktura = chkFaktura->isChecked();
    Korekta = chkKorekta->isChecked();
}

QVariantMap TRaportJPKFaParamForm::Results() const
{
    // Reports the properties rather than the controls; that is why choices made before a Cancel do
    // not reach the caller.
    QVariantMap r = TRaportJPKParamForm::Results();
    r.insert(kWszystkie, Wszystkie);
    r.insert(kWalutaID, WalutaID);
    r.insert(kWaluta, Waluta);
    r.insert(kPLN, PLN);
    r.insert(kVatPLN, VatPLN);
    r.insert(kFaktura, Faktura);
    r.insert(kKorekta, Korekta);
    return r;
}

void RegisterRaportJPKFaParamForm()
{
    RegisterReportParamDialog<TRaportJPKFaParamForm>("ShowRaportJPKFaParamForm");
}

bool ShowRaportJPKFaParamForm(QWidget* Owner, const QString& Caption, QDate& DateFrom, QDate& DateTo,
                              TJpkFaParams& Params)
{
    TReportParams params = JpkPeriodParams(DateFrom, DateTo);
    params.Values.insert(kWszystkie, Params.Wszystkie);
    params.Values.insert(kWalutaID, Params.WalutaID);
    params.Values.insert(kPLN, Params.PLN);
    params.Values.insert(kVatPLN, Params.VatPLN);
    params.Values.insert(kFaktura, Params.Faktura);
    params.Values.insert(kKorekta, Params.Korekta);
    // The three arguments select the launcher's overload, so this is not a call of the function
    // itself.
    const bool ok = ::ShowRaportJPKFaParamForm(Owner, Caption, params);
    TakeJpkPeriod(params, DateFrom, DateTo);
    // Copied back whatever ok says. A value missing from the map leaves the one in Params, except
    // for the symbol, which becomes empty.
    Params.Wszystkie = params.Values.value(kWszystkie, Params.Wszystkie).toBool();
    Params.WalutaID = params.Values.value(kWalutaID, Params.WalutaID).toInt();
    Params.Waluta = params.Values.value(kWaluta).toString();
    Params.PLN = params.Values.value(kPLN, Params.PLN).toBool();
    Params.VatPLN = params.Values.value(kVatPLN, Params.VatPLN).toBool();
    Params.Faktura = params.Values.value(kFaktura, Params.Faktura).toBool();
    Params.Korekta = params.Values.value(kKorekta, Params.Korekta).toBool();
    return ok;
}

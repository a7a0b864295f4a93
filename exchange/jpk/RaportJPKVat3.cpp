/*
 * Builds the window that turns one period's sales and purchase registers into the VAT register
 * file, and puts the JPK windows and dialogs behind their launchers. Showing the window fills in
 * the company's name and NIP. Execute then asks for the period, writes it into the header and has
 * the grids read, and BuildXML later takes the header's edits and the grids' rows. The file is
 * thus made from what the window holds, so the header dates must change only together with a new
 * reading of the registers.
 */
#include "exchange/jpk/RaportJPKVat3.h"

#include "exchange/jpk/JpkCompanyHeader.h"
#include "exchange/jpk/JpkVat3Export.h"
#include "exchange/jpk/RaportJPKFa.h"
#include "exchange/jpk/RaportJPKVat.h"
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
#include <QVBoxLayout>

// The base constructor makes the tabs before this body runs, which AddHeader needs to find its
// place. "lp" is the row number column of this sales query, where the "JPK-Vat" window's query has
// "lpsprzedazy", so the query and the column name change together.
TRaportJPKVat3Form::TRaportJPKVat3Form(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TRaportJPKVatRegistersForm(Owner, AppWindow, Connection, JpkVatSprzedazSql(), QStringLiteral("lp"))
{
    setObjectName(QStringLiteral("RaportJPKVat3Form"));
    setWindowTitle(QStringLiteral("JPK VAT"));
    FileName = QStringLiteral("RaportJPKVat3.xml");
    // FormShow reads the alias nipcyfry, the NIP passed through the database function samecyfry;
    // renaming it here means renaming it there.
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
    AddHeader(pnlHeader);

    // actZapiszXMLExecute checks these edits before the file is built. The purpose is not added,
    // because a blank one is accepted and written as 0.
    RequiredFields().Add(QString(), QStringLiteral("Nazwa pełna podmiotu"), edtNazwa, JpkCompanyPrintedDataPlace);
    RequiredFields().Add(QString(), QStringLiteral("Data od"), edtDataOd);
    RequiredFields().Add(QString(), QStringLiteral("Data do"), edtDataDo);
    RequiredFields().Add(QString(), QStringLiteral("NIP"), edtNIP, JpkCompanyPrintedDataPlace);
}

void TRaportJPKVat3Form::FormShow()
{
    TRaportJPKVatRegistersForm::FormShow();
    // With the query closed or no company row, both edits keep the text they had, which is empty
    // in a new window.
    if (QPodmiot->isOpen() && QPodmiot->first()) {
        edtNazwa->setText(QPodmiot->field(QStringLiteral("nazwa")).asString());
        edtNIP->setText(QPodmiot->field(QStringLiteral("nipcyfry")).asString());
    }
}

void TRaportJPKVat3Form::Execute()
{
    // After Cancel the header, the file name and the grids stay as the previous run left them, so
    // they still belong together.
    if (!AskPeriodAndFlags())
        return;
    const QString od = DataOd.toString(QStringLiteral("yyyy-MM-dd"));
    const QString dd = DataDo.toString(QStringLiteral("yyyy-MM-dd"));
    // From 2020-01-01 to 2020-01-31 the name becomes "JPK_VAT 2020-01-01 2020-01-31.xml". Each
    // confirmed run sets it anew, replacing a name used before.
    FileName = QStringLiteral("JPK_VAT %1 %2.xml").arg(od, dd);
    edtDataOd->setText(od);
    edtDataDo->setText(dd);
    OpenQueries();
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
        // The blank is stored as -1, so max(0, -1) gives 0, while a chosen 1 stays 1.
        h.CelZlozenia = std::max(0, edtCelZlozenia->value());
        h.Created = JpkNow();
        // The period is the header's text and not DataOd and DataDo, so it is the one last
        // confirmed in Execute.
        h.DataOd = edtDataOd->text();
        h.DataDo = edtDataDo->text();
        h.NIP = edtNIP->text();
        h.PelnaNazwa = edtNazwa->text();
        return BuildJpkVat3(h, GridRows(gridSprzedaz), GridRows(gridZakup));
    });
}

void RegisterJpkWindows()
{
    // The windows open their parameter dialogs through launchers too, so registering the windows
    // alone would not be enough.
    RegisterRaportJPKParamForm();
    RegisterRaportJPKVatParamForm();
    RegisterRaportJPKFaParamForm();
    RegisterRaportJPKMagParamForm();
    RegisterReportForm<TRaportJPKVat3Form>("ShowRaportJPKVat3Form");
    RegisterReportForm<TRaportJPKFaForm>("ShowRaportJPKFaForm");
    RegisterReportForm<TRaportJPKMagForm>("ShowRaportJPKMagForm");
    RegisterReportForm<TRaportJPKVatForm>("ShowRaportJPKVatForm");
}

#include "exchange/jpk/RaportJPKVat.h"

#include "exchange/jpk/JpkVat2Export.h"
#include "ui/LayoutBuilder.h"

#include <QLabel>
#include <QLineEdit>

TRaportJPKVatForm::TRaportJPKVatForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TRaportJPKVatRegistersForm(Owner, AppWindow, Connection, JpkVat2SprzedazSql(), QStringLiteral("lpsprzedazy"))
{
    setObjectName(QStringLiteral("RaportJPKVatForm"));
    setWindowTitle(QStringLiteral("JPK-Vat"));
    FileName = QStringLiteral("RaportJPKVat.xml");
    QPodmiot->setSql(QStringLiteral("select *, samecyfry( nip ) as nipcyfry from podmiot"));

    pnlHeader = new QWidget(ClientArea());
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    m_header.Layout().margins(8, 6, 8, 6).attachTo(pnlHeader);
    // The hints of the two captions that shorten their field's name.
    for (QLabel* l : pnlHeader->findChildren<QLabel*>()) {
        if (l->buddy() == edtNazwa)
            l->setToolTip(QStringLiteral("Nazwa pełna podmiotu"));
        else if (l->buddy() == edtKodUrzeduSkarbowego)
            l->setToolTip(QStringLiteral("Kod urzędu skarbowego"));
    }
    AddHeader(pnlHeader);

    // Every part of the company's address is required here, the street
    // and the flat number too.
    m_header.Require(RequiredFields(), {}, true);
    // The header shows the company record as the file takes it; only the
    // purpose is chosen here.
    for (QLineEdit* e : m_header.LineEdits())
        e->setReadOnly(true);
}

void TRaportJPKVatForm::FormShow()
{
    TRaportJPKVatRegistersForm::FormShow();
    m_header.FillCompany(*QPodmiot, true);
}

void TRaportJPKVatForm::Execute()
{
    if (!AskPeriodAndFlags())
        return;
    edtDataOd->setText(DataOd.toString(QStringLiteral("yyyy-MM-dd")));
    edtDataDo->setText(DataDo.toString(QStringLiteral("yyyy-MM-dd")));
    OpenQueries();
}

void TRaportJPKVatForm::actZapiszXMLExecute()
{
    if (RequiredFields().CheckControls())
        BuildXML();
}

void TRaportJPKVatForm::BuildXML()
{
    BuildAndSaveXML(QStringLiteral("rejestr nie został odczytany"), [this] {
        TJpkCompanyHeader h;
        m_header.ReadInto(h);
        return BuildJpkVat2(h, GridRows(gridSprzedaz), GridRows(gridZakup));
    });
}

/*
 * A modal editor for one block of text that can be refilled from the database. The caller sets the
 * public fields after construction and before showing; FormShow copies them into the widgets, and
 * only an accepted OK copies the edited text back to Text. Refilling changes the editor alone, so
 * cancelling leaves Text as it was.
 */
#include "ui/print/EditOpisMemo.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "ui/MirtDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TEditOpisMemoForm::TEditOpisMemoForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection)
{
    setObjectName(QStringLiteral("TEditOpisMemoForm"));
    resize(545, 172);
    auto* grid = new QGridLayout(ClientArea());
    grid->setContentsMargins(8, 8, 8, 4);
    lblOpis = new QLabel(LabelCaption, ClientArea());
    lblOpis->setObjectName(QStringLiteral("lblOpis"));
    grid->addWidget(lblOpis, 0, 0, Qt::AlignTop);
    edtOpis = new QPlainTextEdit(ClientArea());
    edtOpis->setObjectName(QStringLiteral("edtOpis"));
    edtOpis->setMinimumWidth(464);
    edtOpis->setTabChangesFocus(true);
    lblOpis->setBuddy(edtOpis);
    grid->addWidget(edtOpis, 0, 1);
    btnAktualneDane = new QPushButton(QStringLiteral("Aktualne dane"), PanelBottom);
    btnAktualneDane->setObjectName(QStringLiteral("btnAktualneDane"));
    BottomLayout()->insertWidget(0, btnAktualneDane);
    connect(btnAktualneDane, &QPushButton::clicked, this, &TEditOpisMemoForm::GetActualData);
}

void TEditOpisMemoForm::FormShow()
{
    TBaseModalForm::FormShow();
    if (!Caption.isEmpty())
        setWindowTitle(Caption);
    lblOpis->setText(LabelCaption);
    edtOpis->setPlainText(Text);
    // The same two conditions as the branches of GetActualData, so the button shows only when
    // there is a source to read.
    btnAktualneDane->setVisible(CounterpartyId != 0 || OwnCompany);
    edtOpis->setFocus();
}

void TEditOpisMemoForm::GetActualData()
{
    kel::db::Connection& c = QueryConnection();
    QString text = edtOpis->toPlainText();
    // A counterparty wins over the own company when both are set.
    if (CounterpartyId != 0) {
        GetCounterpartyDataByKind(*DM, CounterpartyId, CounterpartyKind, c, text);
    } else if (OwnCompany) {
        // Domestic true with marker -1 picks DanePodmiotu; true with marker 0, or false with any
        // marker, picks DanePodmiotuEksport. CompanyId 3 is bound as :ID, while 0 calls the
        // function without an argument.
        const bool domestic = Domestic && DomesticMarker == -1;
        const QString function = domestic ? QStringLiteral("DanePodmiotu") : QStringLiteral("DanePodmiotuEksport");
        text = CompanyId != 0
                   ? DM->QueryValueParamsOn(QStringLiteral("SELECT ") + function + QStringLiteral("( :ID )"), {CompanyId},
                                            TNullAs::EmptyString, c).toString()
                   : DM->QueryValueOn(QStringLiteral("SELECT ") + function + QStringLiteral("()"), TNullAs::EmptyString, c)
                         .toString();
    } else {
        return;
    }
    edtOpis->setPlainText(text);
}

QString TEditOpisMemoForm::RequiredMessage(const QString& LabelCaption)
{
    QString name = LabelCaption;
    // Only the first colon goes: "Nabywca:" has it at index 7 and appears in the message as
    // "Nabywca".
    const int colon = name.indexOf(u':');
    if (colon >= 0)
        name.remove(colon, 1);
    return QStringLiteral("Pole „%1” powinno zostać wypełnione").arg(name);
}

void TEditOpisMemoForm::btnOKClick()
{
    // Spaces and line breaks alone count as empty, but an accepted text is kept untrimmed.
    if (Required && edtOpis->toPlainText().trimmed().isEmpty()) {
        ShowError(RequiredMessage(LabelCaption), this, QStringLiteral("Kel"), 400, 180);
        edtOpis->setFocus();
        SetModalResult(mrNone);
        return;
    }
    Text = edtOpis->toPlainText();
}

/*
 * Shows how much of each article is needed for a chosen number of days, next to the current stock.
 * The number of days is the only parameter and lives in a field on the parameters page, with no
 * dialog and no copy in a member. The window therefore opens without running anything, and the
 * inherited Run() calls OpenQuery() when the user asks for it.
 */
#include "reports/yearly/RaportZapotrzebowanie.h"

#include "reports/base/ReportGrid.h"
#include "reports/yearly/YearlyQueries.h"

#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace kel::yearly;

TRaportZapotrzebowanieForm::TRaportZapotrzebowanieForm(const TDocumentWindowInputs& In)
    : TRaportDokumentForm(In, QStringLiteral("GridBank"))
{
    setObjectName(QStringLiteral("RaportZapotrzebowanieForm"));
    CaptionText = TitleText();
    setWindowTitle(CaptionText);
    lblOpis = new QLabel(QStringLiteral(" Raport wyliczający zapotrzebowanie na poszczególne towary\n"
                                        " z zapotrzebowania poszczególnych kontrahentów"),
                         tsParametry);
    lblOpis->setObjectName(QStringLiteral("lblOpis"));
    ParametersLayout()->addWidget(lblOpis);
    auto* form = new QFormLayout();
    edtdNI = new QSpinBox(tsParametry);
    edtdNI->setObjectName(QStringLiteral("edtdNI"));
    // The range keeps the query from getting zero or negative days, so OpenQuery() needs no check
    // of its own.
    edtdNI->setRange(1, 9999);
    edtdNI->setValue(30);
    form->addRow(QStringLiteral("Zapotrzebowanie na dni:"), edtdNI);
    ParametersLayout()->addLayout(form);

    Grid->SetSql(DemandSql());
    Grid->SetColumns({{QStringLiteral("GRUPA"), QStringLiteral("Grupa")},
                      {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                      {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                      {QStringLiteral("ZAPOTRZEBOWANIE"), QStringLiteral("Zapotrzebowanie"), 3},
                      {QStringLiteral("STAN"), QStringLiteral("Aktualny stan"), 3}});
    resize(800, 560);
    UpdateActions();
}

// Unlike the yearly reports, this one leaves CanShow to the base class and starts no query.
// AskParams() is not overridden and returns true at once, which is why "Wykonaj ponownie" goes
// straight to the run.
void TRaportZapotrzebowanieForm::PrepareShow(bool& CanShow)
{
    setWindowTitle(CaptionText);
    // No dialog: the window shows its parameters page, and "Wykonaj
    // ponownie" runs again with the days there.
    TBaseDokumentForm::PrepareShow(CanShow);
}

void TRaportZapotrzebowanieForm::OpenQuery()
{
    // The field is read at each run, so a changed number takes effect with the next run and needs
    // no confirmation.
    const QVariantMap params = DemandParams(edtdNI->value());
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        Grid->SetParam(it.key(), it.value());
    Grid->Open();
}

QString TRaportZapotrzebowanieForm::PrintTitle() const
{
    return QStringLiteral("Zapotrzebowanie towarow na %1 dni").arg(edtdNI->value());
}

QString TRaportZapotrzebowanieForm::ResultCaption() const
{
    // Same text as the label's initial one, so a run leaves the label as it was.
    return QStringLiteral(" Wynik");
}

QString TRaportZapotrzebowanieForm::AuditText() const
{
    // The entry holds the title alone, without the number of days.
    return windowTitle();
}

/*
 * Builds the print options from a shape and reports what the user chose. The constructor makes the
 * copies field and, if the shape asks for it, the logo box, then places them in one of three
 * layouts; m_layout keeps that layout so that AddOption can extend it later. A null chkLogo stands
 * for a panel without the box, which is why each use of it is tested first.
 */
#include "documents/base/DocumentPrintPanel.h"

#include "core/MirtSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kel::documents {

TDocumentPrintPanel::TDocumentPrintPanel(QWidget* Parent, const TPrintPanelShape& Shape)
    : QWidget(Parent)
    , m_shape(Shape)
{
    using Arrangement = TPrintPanelShape::Arrangement;
    setObjectName(QStringLiteral("PrintPanel"));
    auto* label = new QLabel(QStringLiteral("Liczba kopii:"), this);
    edtKopie = new QSpinBox(this);
    edtKopie->setObjectName(QStringLiteral("edtKopie"));
    edtKopie->setRange(1, 99);
    edtKopie->setValue(1);
    label->setBuddy(edtKopie);
    if (Shape.Logo) {
        chkLogo = new QCheckBox(QStringLiteral("Logo na dokumencie"), this);
        chkLogo->setObjectName(QStringLiteral("chkLogo"));
    }

    switch (Shape.Arrange) {
    case Arrangement::Stacked: {
        auto* column = new QVBoxLayout(this);
        auto* copies = new QHBoxLayout;
        copies->addWidget(label);
        copies->addWidget(edtKopie);
        copies->addStretch(1);
        column->addLayout(copies);
        if (chkLogo)
            column->addWidget(chkLogo);
        m_layout = column;
        break;
    }
    case Arrangement::Grid: {
        auto* grid = new QGridLayout(this);
        grid->addWidget(label, 0, 0);
        grid->addWidget(edtKopie, 0, 1);
        if (chkLogo)
            grid->addWidget(chkLogo, 1, 0, 1, 2);
        m_layout = grid;
        break;
    }
    case Arrangement::Row: {
        auto* row = new QHBoxLayout(this);
        row->addWidget(label);
        row->addWidget(edtKopie);
        if (chkLogo)
            row->addWidget(chkLogo);
        if (Shape.SpaceAfter)
            row->addStretch(1);
        m_layout = row;
        break;
    }
    }
    // Must follow the switch, which sets m_layout. A margin of 0 is a real value and removes the
    // space; only a negative one keeps the style's.
    if (Shape.Margin >= 0)
        m_layout->setContentsMargins(Shape.Margin, Shape.Margin, Shape.Margin, Shape.Margin);
    // In Qt a child hidden explicitly stays hidden when its parent is shown, so the panel does not
    // appear in the window by itself.
    hide();
}

int TDocumentPrintPanel::Copies() const
{
    return edtKopie->value();
}

bool TDocumentPrintPanel::Logo() const
{
    return chkLogo && chkLogo->isChecked();
}

void TDocumentPrintPanel::AddOption(QWidget* Option)
{
    // rowCount() is the first row past those in use: 2 with the logo box, 1 without it. The span
    // of two columns lines the option up with the logo box.
    if (auto* grid = qobject_cast<QGridLayout*>(m_layout))
        grid->addWidget(Option, grid->rowCount(), 0, 1, 2);
    else
        m_layout->addWidget(Option);
}

void TDocumentPrintPanel::LoadLogo()
{
    if (chkLogo)
        chkLogo->setChecked(ReadSettingBool(QStringLiteral("LOGO"), false));
}

void TDocumentPrintPanel::SaveLogo() const
{
    if (chkLogo)
        WriteSettingBool(QStringLiteral("LOGO"), chkLogo->isChecked());
}

} // namespace kel::documents

/*
 * Shows a modal dialog with a one-line name and a multi-line remarks box, and passes a row through
 * it as a map keyed by field name. SetValues loads the caption, the visibility of the remarks and
 * the two texts; Values gives the texts back. The flag m_showOpis governs the layout and also
 * whether the remarks are part of the result.
 */
#include "masterdata/common/EditGrupaTowarow.h"

#include "ui/vornControls.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TEditGrupaTowarowForm::TEditGrupaTowarowForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Grupa towarów"));
    auto* form = new QFormLayout(ClientArea());
    form->setContentsMargins(8, 8, 8, 8);
    edtNazwa = new QLineEdit(ClientArea());
    edtNazwa->setObjectName(QStringLiteral("edtNazwa"));
    edtNazwa->setMaxLength(100);
    auto* lblNazwa = new QLabel(QStringLiteral("&Nazwa:"), ClientArea());
    lblNazwa->setBuddy(edtNazwa);
    form->addRow(lblNazwa, edtNazwa);
    edtOpis = new QPlainTextEdit(ClientArea());
    edtOpis->setObjectName(QStringLiteral("edtOpis"));
    lblOpis = new QLabel(QStringLiteral("&Opis:"), ClientArea());
    lblOpis->setBuddy(edtOpis);
    form->addRow(lblOpis, edtOpis);
    RequiredFields().Add(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), edtNazwa);
    resize(380, 220);
}

void TEditGrupaTowarowForm::SetShowOpis(bool Show)
{
    m_showOpis = Show;
    lblOpis->setVisible(Show);
    edtOpis->setVisible(Show);
    // The minimum height goes first, because resize cannot take a window below its minimum.
    if (!Show) {
        setMinimumHeight(0);
        resize(width(), HeightWithoutOpis);
    }
}

void TEditGrupaTowarowForm::SetValues(const QVariantMap& Values)
{
    const QString caption = Values.value(QStringLiteral("Caption")).toString();
    if (!caption.isEmpty())
        setWindowTitle(caption);
    // Without this key the visibility stays as it was, which is shown for a new dialog.
    if (Values.contains(QStringLiteral("WithDescription")))
        SetShowOpis(Values.value(QStringLiteral("WithDescription")).toBool());
    edtNazwa->setText(Values.value(QStringLiteral("NAZWA")).toString());
    edtOpis->setPlainText(Values.value(QStringLiteral("UWAGI")).toString());
}

QVariantMap TEditGrupaTowarowForm::Values() const
{
    QVariantMap v{{QStringLiteral("NAZWA"), edtNazwa->text().trimmed()}};
    // Hidden remarks leave the key out instead of handing over an empty text, so a caller that
    // writes what it gets keeps the stored ones.
    if (m_showOpis)
        v.insert(QStringLiteral("UWAGI"), edtOpis->toPlainText());
    return v;
}

void TEditGrupaTowarowForm::FormShow()
{
    TBaseModalForm::FormShow();
    SetFocusSafe(edtNazwa);
}

void TEditGrupaTowarowForm::btnOKClick()
{
    // The base handler runs first so that mrNone below has the last word on the modal result.
    TBaseModalForm::btnOKClick();
    // Trimming before the check turns a name of blanks alone into an empty one.
    edtNazwa->setText(edtNazwa->text().trimmed());
    if (!RequiredFields().CheckControls())
        SetModalResult(mrNone);
}

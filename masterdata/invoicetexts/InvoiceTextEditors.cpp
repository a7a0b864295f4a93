/*
 * Builds the edit windows for the texts an invoice can carry: marks, additional-date labels and
 * three kinds of header. The constructors lay out the edits and tie them to fields of the edited
 * row; dates go through handlers of their own, so that an open end is stored as no date. When a
 * period window shows, the dates are copied from the row into the edits, and CheckRecord later
 * judges what the edits hold. The date and header editors share one class and differ only in
 * table, texts and name length.
 */
#include "masterdata/invoicetexts/InvoiceTextEditors.h"

#include "core/MirtDM.h"
#include "ui/vornControls.h"
#include "masterdata/common/NameCheck.h"
#include "masterdata/common/NullableDateEdit.h"
#include "ui/MirtDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Passing Body to the QFormLayout constructor installs the layout on it, so this may run once per
// window: a widget that already has a layout does not take a second one.
QFormLayout* formOf(QWidget* Body)
{
    auto* form = new QFormLayout(Body);
    form->setContentsMargins(8, 8, 8, 8);
    form->setLabelAlignment(Qt::AlignLeft);
    return form;
}

// Edit comes back with its own type, so a constructor can store it in a typed member without a
// cast. The label is made the edit's buddy, which lets a shortcut in the caption move the focus to
// the edit.
template <class Control>
Control* addRow(QFormLayout* Form, QWidget* Body, const QString& Caption, Control* Edit, const QString& Name)
{
    Edit->setObjectName(Name);
    auto* label = new QLabel(Caption, Body);
    label->setBuddy(Edit);
    Form->addRow(label, Edit);
    return Edit;
}

} // namespace

// ---------------------------------------------------------------- marks

TEditFakturaOznaczenieForm::TEditFakturaOznaczenieForm(QWidget* Owner, kel::db::Connection* Connection)
    : TDictionaryTransactionEditForm(Owner, Connection, QStringLiteral("FS_OZNACZENIE"))
{
    setWindowTitle(QStringLiteral("Dodatkowe oznaczenie dla faktur"));
    QFormLayout* form = formOf(ClientArea());
    edtNazwa = addRow(form, ClientArea(), QStringLiteral("Nazwa:"), new QLineEdit(ClientArea()),
                      QStringLiteral("edtNazwa"));
    edtNazwa->setMaxLength(255);
    chkDomyslny = new QCheckBox(QStringLiteral("Domyślne oznaczenie dla nowych dokumentów"), ClientArea());
    chkDomyslny->setObjectName(QStringLiteral("chkDomyslny"));
    form->addRow(QString(), chkDomyslny);
    BindField(edtNazwa, QStringLiteral("NAZWA"));
    BindField(chkDomyslny, QStringLiteral("B_DOMYSLNY"));
    resize(440, 120);
}

// Only the name is judged here, the default tick is not. CheckName gets both messages: the first
// for an empty name, the second for one that is already taken.
bool TEditFakturaOznaczenieForm::CheckRecord()
{
    return CheckName(edtNazwa, QStringLiteral("Proszę wprowadzić dodatkowe oznaczenie dla faktury."),
                     QStringLiteral("Podane określenie dodatkowe dla fakturu już istnieje w systemie."));
}

// ---------------------------------------------------------------- dates and headers

TInvoicePeriodTextForm::TInvoicePeriodTextForm(QWidget* Owner, kel::db::Connection* Connection, const QString& Table,
                                               Texts Texts_, int NameLength)
    : TDictionaryTransactionEditForm(Owner, Connection, Table)
    , m_table(Table)
    , m_texts(std::move(Texts_))
{
    // The initialiser list has moved Texts_ into m_texts, so from here on the texts must be read
    // from the member.
    setWindowTitle(m_texts.Caption);
    QFormLayout* form = formOf(ClientArea());
    edtNazwa = addRow(form, ClientArea(), QStringLiteral("Nazwa:"), new QLineEdit(ClientArea()),
                      QStringLiteral("edtNazwa"));
    edtNazwa->setMaxLength(NameLength);
    edtOd = addRow(form, ClientArea(), QStringLiteral("Obowiązuje od:"), new TNullableDateEdit(ClientArea()),
                   QStringLiteral("edtOd"));
    edtDo = addRow(form, ClientArea(), QStringLiteral("do:"), new TNullableDateEdit(ClientArea()),
                   QStringLiteral("edtDo"));
    BindField(edtNazwa, QStringLiteral("NAZWA"));
    // Either end may stay open: an empty edit stores no date.
    auto bindDate = [this](TNullableDateEdit* Edit, const QString& Field) {
        // Edit and Field are captured by value because the handler outlives the locals of this
        // constructor. A change reaches the row only while QEdit is open and FormShow is not
        // filling the edits.
        connect(Edit, &TNullableDateEdit::DateValueChanged, this, [this, Edit, Field] {
            if (QEdit->isOpen() && !m_loadingDates)
                SetFieldValue(Field, Edit->Value());
        });
    };
    bindDate(edtOd, QStringLiteral("START_DATE"));
    bindDate(edtDo, QStringLiteral("END_DATE"));
    resize(440, 150);
}

// The dates are not bound with BindField, so they are copied from the row by hand, after the base
// FormShow. Without m_loadingDates, a change signal raised by SetDate would write the value
// straight back into the row.
void TInvoicePeriodTextForm::FormShow()
{
    TDictionaryTransactionEditForm::FormShow();
    m_loadingDates = true;
    auto load = [this](TNullableDateEdit* Edit, const QString& Field) {
        const kel::db::Field f = QEdit->field(Field);
        // A null field gives an empty edit, which stands for an open end of the period.
        Edit->SetDate(f.isNull() ? std::nullopt : std::optional<QDate>(f.asDate()));
    };
    load(edtOd, QStringLiteral("START_DATE"));
    load(edtDo, QStringLiteral("END_DATE"));
    m_loadingDates = false;
}

// The first failed test ends the check. The database is asked last, once the name and the period
// have passed the tests that need no query.
bool TInvoicePeriodTextForm::CheckRecord()
{
    // The trimmed text goes back into the edit, so the later tests see the name without outer
    // spaces.
    edtNazwa->setText(edtNazwa->text().trimmed());
    if (edtNazwa->text().isEmpty())
        return RefuseName(edtNazwa, m_texts.Empty);
    const std::optional<QDate> from = edtOd->Date();
    const std::optional<QDate> to = edtDo->Date();
    // The ends are compared only when both are set, and the end must be later than the start: 1
    // May to 2 May passes, 1 May to 1 May is refused.
    if (from && to && *to <= *from) {
        ShowError(QStringLiteral("Błędnie określony okres obowiązywania danej daty."), this, QStringLiteral("Kel"));
        SetFocusSafe(edtOd, true);
        return false;
    }
    // RecordId() goes along so that the row being edited is not mistaken for another row with the
    // same name.
    if (kel::dict::NameTaken(*DM->MirtConnection, m_table, edtNazwa->text(), RecordId()))
        return RefuseName(edtNazwa, m_texts.Taken);
    return true;
}

TEditFakturaDataForm::TEditFakturaDataForm(QWidget* Owner, kel::db::Connection* Connection)
    : TInvoicePeriodTextForm(Owner, Connection, QStringLiteral("FS_DATA"),
                             {QStringLiteral("Oznaczenie dodatkowej daty na fakurze"),
                              QStringLiteral("Proszę wprowadzić określenie dla daty na fakturze."),
                              QStringLiteral("Podane określenie daty już istnieje w systemie.")},
                             50)
{
}

namespace {

// Caption is a char pointer, which QStringLiteral cannot take, so it is decoded as UTF-8 at run
// time. The three header editors share the other two messages.
TInvoicePeriodTextForm::Texts headerTexts(const char* Caption)
{
    return {QString::fromUtf8(Caption), QStringLiteral("Proszę wprowadzić nagłówek."),
            QStringLiteral("Nagłówek już istnieje.")};
}

} // namespace

TEditFakturaNaglowekForm::TEditFakturaNaglowekForm(QWidget* Owner, kel::db::Connection* Connection)
    : TInvoicePeriodTextForm(Owner, Connection, QStringLiteral("FS_NAGLOWEK"), headerTexts("Nagłówek dla faktury"),
                             255)
{
}

TEditFakturaZaliczkowaNaglowekForm::TEditFakturaZaliczkowaNaglowekForm(QWidget* Owner,
                                                                       kel::db::Connection* Connection)
    : TInvoicePeriodTextForm(Owner, Connection, QStringLiteral("FS_ZALICZKOWA_NAGLOWEK"),
                             headerTexts("Nagłówek dla faktury zaliczkowej"), 255)
{
}

TEditFakturaKoncowaNaglowekForm::TEditFakturaKoncowaNaglowekForm(QWidget* Owner, kel::db::Connection* Connection)
    : TInvoicePeriodTextForm(Owner, Connection, QStringLiteral("FS_KONCOWA_NAGLOWEK"),
                             headerTexts("Nagłówek dla faktury końcowej"), 255)
{
}

/*
 * Asks the user for one value in a small modal window: a number, a text, a day or a set of ticked
 * entries. Each Show function that opens a window builds its form on the stack, fills it, runs it
 * modally and reads the answer only after OK. While the window is open a file-level pointer refers
 * to it, which the Current functions return. The remaining Show functions are wrappers that
 * convert the value or the cancelled result.
 */
#include "ui/InputDialogs.h"

#include "ui/DecimalEdit.h"
#include "ui/OkresPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// Set only while the matching dialog runs, and null otherwise. The forms live on the stack of
// their Show function, so nobody may delete them through these pointers.
QPointer<TInputIntForm> g_inputInt;
QPointer<TInputStringForm> g_inputString;
QPointer<TInputOkresForm> g_inputOkres;
QPointer<TInputListForm> g_inputList;

// A hidden window (one being built) does not own the dialog: its owner does.
QWidget* dialogOwner(QWidget* owner)
{
    // A hidden owner without a parent is still used as it is.
    if (owner && !owner->isVisible() && owner->parentWidget())
        return owner->parentWidget()->window();
    return owner;
}

QVBoxLayout* clientLayout(TBaseModalForm* form)
{
    // The panel is looked up by its object name, so the base class must have created it under that
    // name before this runs. Widgets added to the layout become children of the panel, although
    // the forms create them with themselves as parent.
    auto* l = new QVBoxLayout(form->findChild<QWidget*>(QStringLiteral("pnlClient")));
    l->setContentsMargins(8, 8, 8, 4);
    l->setSpacing(4);
    return l;
}

} // namespace

TInputIntForm::TInputIntForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Wprowadź kwotę"));
    resize(243, 105);
    btnOK->setText(QStringLiteral("OK"));
    auto* l = clientLayout(this);
    lblPrompt = new QLabel(QStringLiteral("Ilość:"), this);
    edtNumber = new TDecimalEdit(3, 12, this);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    edtNumber->setFixedHeight(21);
    l->addWidget(lblPrompt);
    l->addWidget(edtNumber);
    l->addStretch(1);
}

TInputStringForm::TInputStringForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Wprowadź kwotę"));
    resize(243, 105);
    btnOK->setText(QStringLiteral("OK"));
    auto* l = clientLayout(this);
    lblPrompt = new QLabel(QStringLiteral("Kwota:"), this);
    edtText = new QLineEdit(this);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setFixedHeight(21);
    l->addWidget(lblPrompt);
    l->addWidget(edtText);
    l->addStretch(1);
}

TInputOkresForm::TInputOkresForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Wprowadź zakres dat"));
    resize(263, 123);
    btnOK->setText(QStringLiteral("OK"));
    auto* l = clientLayout(this);
    OkresPanel1 = new TOkresPanel(this);
    OkresPanel1->setObjectName(QStringLiteral("OkresPanel1"));
    OkresPanel1->SetControlAlignment(caVer);
    OkresPanel1->SetTopMargin(10);
    l->addWidget(OkresPanel1);
    l->addStretch(1);
}

// The panel's entries are applied before ShowModal returns to the caller, which then reads the
// period from the panel.
void TInputOkresForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    OkresPanel1->Apply();
}

TInputListForm::TInputListForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Kel"));
    resize(300, 340);
    btnOK->setText(QStringLiteral("OK"));
    auto* l = clientLayout(this);
    chkList = new QListWidget(this);
    chkList->setObjectName(QStringLiteral("chkList"));
    l->addWidget(chkList, 1);
}

// Replaces the whole list. Ticks are matched by text, so two entries with the same text are both
// ticked or both not.
void TInputListForm::SetItems(const QStringList& Items, const QStringList& Checked)
{
    chkList->clear();
    for (const QString& text : Items) {
        auto* item = new QListWidgetItem(text, chkList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Set for unticked entries too, because Qt draws a box only for an item that has a check
        // state.
        item->setCheckState(Checked.contains(text) ? Qt::Checked : Qt::Unchecked);
    }
}

// The result follows the order of the list, not the order in which entries were ticked.
QStringList TInputListForm::CheckedItems() const
{
    QStringList checked;
    for (int i = 0; i < chkList->count(); ++i)
        if (chkList->item(i)->checkState() == Qt::Checked)
            checked.append(chkList->item(i)->text());
    return checked;
}

TInputIntForm* CurrentInputIntForm()
{
    return g_inputInt;
}

TInputStringForm* CurrentInputStringForm()
{
    return g_inputString;
}

TInputOkresForm* CurrentInputOkresForm()
{
    return g_inputOkres;
}

TInputListForm* CurrentInputListForm()
{
    return g_inputList;
}

// Cancelling gives no value, while OK with nothing ticked gives an empty list, so the caller can
// tell the two apart.
std::optional<QStringList> ShowInputList(QWidget* Owner, const QString& Caption, const QStringList& Items,
                                         const QStringList& Checked)
{
    TInputListForm form(dialogOwner(Owner));
    g_inputList = &form;
    form.setWindowTitle(Caption);
    form.SetItems(Items, Checked);
    std::optional<QStringList> result;
    if (form.ShowModal() == mrOk)
        result = form.CheckedItems();
    // Cleared before the form goes out of scope, so that the Current function gives nullptr from
    // here on.
    g_inputList = nullptr;
    return result;
}

// Cancelling returns Value unchanged. OK on a field without a number returns a default Decimal
// instead, so the result alone does not show whether the user cancelled.
kel::Decimal ShowInputDecimal(QWidget* Owner, const QString& Caption, const QString& Prompt, const kel::Decimal& Value)
{
    TInputIntForm form(dialogOwner(Owner));
    g_inputInt = &form;
    form.setWindowTitle(Caption);
    form.lblPrompt->setText(Prompt);
    form.edtNumber->setValue(Value);
    kel::Decimal result = Value;
    if (form.ShowModal() == mrOk)
        result = form.edtNumber->value().value_or(kel::Decimal());
    g_inputInt = nullptr;
    return result;
}

double ShowInputInt(QWidget* Owner, const QString& Caption, const QString& Prompt, double Value)
{
    const kel::Decimal start = kel::Decimal::fromDouble(Value, 3);
    const kel::Decimal entered = ShowInputDecimal(Owner, Caption, Prompt, start);
    // The dialog works with three decimals. If 2.71828 is offered as 2.718 and left alone, the
    // caller gets 2.71828 back and not the shortened number.
    return entered == start ? Value : entered.toDouble();
}

// Text is overwritten in either case: cancelling empties it and does not keep Default. A caller
// that must tell a cancel from an empty entry needs ShowInputStringEx.
void ShowInputString(QWidget* Owner, const QString& Caption, const QString& Prompt, const QString& Default,
                     QString& Text)
{
    Text = ShowInputStringEx(Owner, Caption, Prompt, Default).value_or(QString());
}

std::optional<QString> ShowInputStringEx(QWidget* Owner, const QString& Caption, const QString& Prompt,
                                         const QString& Default)
{
    TInputStringForm form(dialogOwner(Owner));
    g_inputString = &form;
    form.setWindowTitle(Caption);
    form.lblPrompt->setText(Prompt);
    form.edtText->setText(Default);
    std::optional<QString> result;
    if (form.ShowModal() == mrOk)
        result = form.edtText->text();
    g_inputString = nullptr;
    return result;
}

double ShowInputOkres(QWidget* Owner, const QString& Label, const QDate& Date)
{
    const std::optional<QDate> d = ShowInputOkresDate(Owner, Label, Date);
    // The day is returned as its midnight; a cancel becomes the agreed constant, as a plain double
    // has no empty state.
    return d ? DateTimeToTDateTime(QDateTime(*d, QTime(0, 0))) : ShowInputOkresCancelled;
}

std::optional<QDate> ShowInputOkresDate(QWidget* Owner, const QString& Label, const QDate& Date)
{
    TInputOkresForm form(Owner);
    g_inputOkres = &form;
    form.setWindowTitle(QStringLiteral("Kel"));
    TOkresPanel* panel = form.OkresPanel1;
    // As on every window, the panel remembers its values under the common key.
    panel->setProperty("kelOkresPanelInitialised", true);
    panel->SetRememberValues(rvAll);
    panel->SetRegisterPath(QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel"));
    // The period panel is narrowed to a single day, whose start is later read as the answer.
    panel->SetOkresRodzaj(orDay);
    panel->SetCOkresChecked(true);
    panel->SetCDataOdValue(Date);
    panel->SetCaptionDzien(Label);
    panel->SetButtonVisible(false);
    form.resize(192, 110);
    // The window grows with the panel: a minimum panel width of 200 gives 220, while anything up
    // to 172 stays at 192.
    form.setMinimumSize(std::max(192, panel->minimumWidth() + 20), 110);
    std::optional<QDate> result;
    if (form.ShowModal() == mrOk)
        result = panel->PeriodStart().date();
    g_inputOkres = nullptr;
    return result;
}

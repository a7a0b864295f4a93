#pragma once

// Small modal dialogs that ask for one value (a number, a text or a day)
// or for a choice of some of a list's items.

#include "ui/BaseModalForm.h"

#include "platform/base/Decimal.h"

#include <QDate>
#include <QStringList>

#include <optional>

class TDecimalEdit;
class QLabel;
class QListWidget;
class QLineEdit;
class TOkresPanel;

class TInputIntForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TInputIntForm(QWidget* Owner = nullptr);
    QLabel* lblPrompt = nullptr;
    TDecimalEdit* edtNumber = nullptr;
};

class TInputStringForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TInputStringForm(QWidget* Owner = nullptr);
    QLabel* lblPrompt = nullptr;
    QLineEdit* edtText = nullptr;
};

class TInputOkresForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TInputOkresForm(QWidget* Owner = nullptr);
    TOkresPanel* OkresPanel1 = nullptr;

protected:
    void btnOKClick() override;
};

// A choice of some items of a list: one check box per item.
class TInputListForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TInputListForm(QWidget* Owner = nullptr);
    QListWidget* chkList = nullptr;

    // The items in their order, those of Checked ticked.
    void SetItems(const QStringList& Items, const QStringList& Checked);
    // The ticked items in the list's order.
    QStringList CheckedItems() const;
};

// The dialogs of the running call (nullptr between calls).
TInputIntForm* CurrentInputIntForm();
TInputStringForm* CurrentInputStringForm();
TInputOkresForm* CurrentInputOkresForm();
TInputListForm* CurrentInputListForm();

// The number entered when the dialog ends with OK (0 for an emptied
// field), else Value. Three decimals, typed as an exact decimal.
double ShowInputInt(QWidget* Owner, const QString& Caption, const QString& Prompt, double Value);
// The same for an exact amount or quantity.
kel::Decimal ShowInputDecimal(QWidget* Owner, const QString& Caption, const QString& Prompt, const kel::Decimal& Value);
// Text := the text entered when the dialog ends with OK, else empty.
void ShowInputString(QWidget* Owner, const QString& Caption, const QString& Prompt, const QString& Default,
                     QString& Text);
// The same dialog for callers that must tell Cancel from an empty answer:
// the text entered on OK (possibly empty), nothing on Cancel.
std::optional<QString> ShowInputStringEx(QWidget* Owner, const QString& Caption, const QString& Prompt,
                                         const QString& Default);
// The day chosen (midnight, in the registry's date-time form) when the
// dialog ends with OK, else ShowInputOkresCancelled.
constexpr double ShowInputOkresCancelled = -657434.0;
double ShowInputOkres(QWidget* Owner, const QString& Label, const QDate& Date);
// The same as a date: nothing when cancelled.
std::optional<QDate> ShowInputOkresDate(QWidget* Owner, const QString& Label, const QDate& Date);
// The items ticked when the dialog ends with OK (possibly none), nothing on
// Cancel.
std::optional<QStringList> ShowInputList(QWidget* Owner, const QString& Caption, const QStringList& Items,
                                         const QStringList& Checked);

#pragma once

// The editors of a receivable or payable entered by hand:
// TEditNaleznoscForm ("Należność") and TEditZobowiazanieForm
// ("Zobowiązanie"). Each works on the transaction its launcher opened: a
// new item is written there at once and vanishes when the editor closes
// without OK. A negative amount typed into a new item makes it an item of
// the other side.

#include "documents/base/DocumentPrintPanel.h"
#include "documents/receivables/OpenItems.h"
#include "ui/BaseEditForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;
class QWidget;
class TDecimalEdit;

class TEditOpenItemForm : public TBaseEditForm {
    Q_OBJECT
public:
    TEditOpenItemForm(QWidget* Owner, kel::db::Connection* Connection, kel::receivables::TOpenItemSide Side);

    kel::receivables::TOpenItemSide Side() const { return m_kind.Side; }
    // A new item (also the copy a launcher made): its full amount follows
    // what is typed and a negative amount turns it.
    void SetNewRecord(bool Value) { m_new = Value; }
    bool NewRecord() const { return m_new; }
    // The item that exists after OK (the other side's when it was turned).
    bool Turned() const { return m_turnedId != 0; }
    int TurnedId() const { return m_turnedId; }

    QLineEdit* edtKontrahent = nullptr;
    QToolButton* btnKontrahent = nullptr;
    QAction* actKontrahent = nullptr;
    QPlainTextEdit* edtDokument = nullptr;
    QDateEdit* edtData = nullptr;
    QDateEdit* edtTermin = nullptr;
    QSpinBox* edtDni = nullptr;
    QPlainTextEdit* edtUwagi = nullptr;
    QLabel* lblKwota = nullptr;
    TDecimalEdit* edtKwota = nullptr;
    QLabel* lblKwotaZnak = nullptr;
    QLabel* lblPelna = nullptr;
    TDecimalEdit* edtPelna = nullptr;
    QLabel* lblPelnaZnak = nullptr;
    QComboBox* cmbWaluta = nullptr;
    QLabel* lblNumer = nullptr;
    QLineEdit* edtNumer = nullptr;
    QToolButton* btnDokument = nullptr;  // "Dokument": "Załącznik"
    QAction* actZalacznik = nullptr;
    // The print panel the print dialog shows (payables).
    kel::documents::TDocumentPrintPanel* PrintPanel = nullptr;

    // The customer picker (by the button, Ctrl+K, or a key typed in the
    // field as its filter).
    void ChooseCustomer(const QString& Filter = QString());
    void SetCustomer(const QVariant& CustomerId);
    void ShowAttachments();

    bool ValidateData() override;
    // The item names an existing customer; otherwise the user is told
    // (Polish) and the customer field gets the focus.
    bool HasCustomer();

protected:
    void FormShow() override;
    void btnOKClick() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // What a save does after the commit (the payable's print offer).
    virtual void AfterCommit() {}
    const kel::receivables::TOpenItemKind& kind() const { return m_kind; }
    QHBoxLayout* ButtonBar = nullptr;  // the drop-down buttons above the fields
    kel::Decimal SavedAmount() const { return m_savedAmount; }

private:
    void showCustomer();
    void daysChanged(int Days);
    void datesChanged();
    void showTurned(bool Turned);

    const kel::receivables::TOpenItemKind& m_kind;
    bool m_new = false;
    bool m_syncing = false;
    int m_turnedId = 0;
    kel::Decimal m_savedAmount;
};

class TEditZobowiazanieForm : public TEditOpenItemForm {
    Q_OBJECT
public:
    TEditZobowiazanieForm(QWidget* Owner, kel::db::Connection* Connection);

    QToolButton* btnZobowiazanie = nullptr;  // "Zobowiązanie" drop-down
    QAction* actHandlowcy = nullptr;         // "Przypnij zobowiązanie do handlowca"

    void PinToSalespeople();
    void PrintPayable();

protected:
    void FormShow() override;
    void AfterCommit() override;
};

class TEditNaleznoscForm : public TEditOpenItemForm {
    Q_OBJECT
public:
    TEditNaleznoscForm(QWidget* Owner, kel::db::Connection* Connection);
};

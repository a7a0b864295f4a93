#pragma once

// What the lease window and its proof window share: the customer of the
// header ("Kontrahent\r\n[K]", Ctrl+K, the picker's button or a key typed
// into the name, a new customer for a new document, the address as the
// name's hint), the new document's row inserted in the window's
// transaction, the caption "<kind> <number>", right 103 for Modify and the
// check that a customer is chosen before a save.

#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"
#include "ui/LayoutBuilder.h"

class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QToolButton;

class TLeaseDocumentForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    static QString NoCustomerText() { return QStringLiteral("Nie wybrano kontrahenta"); }

    QPushButton* btnKontrahent = nullptr;   // "Kontrahent\r\n[K]"
    QLineEdit* edtKontrahent = nullptr;
    QToolButton* btnWybierzKontrahenta = nullptr;
    QToolButton* btnNowyKontrahent = nullptr;

    // The customer picker (Filter: a key typed into the name).
    void ChooseCustomer(const QString& Filter = QString());
    // A new customer, for a new document only.
    void NewCustomer();

    void PrepareShow(bool& CanShow) override;
    void AssignNumber(bool Force) override;
    void ApplyCustomerDefaults() override;
    void EnterEditMode() override;
    void EnterViewMode() override;
    bool CanModify() override { return ModifyAllowed; }
    void SaveDocument() override;

protected:
    TLeaseDocumentForm(const TDocumentWindowInputs& In, int DocumentKind, const QString& Table);

    // The customer's cells of a header grid: the button over two rows and
    // the name with its two buttons over Columns columns.
    kel::layout::Item CustomerButtonCell();
    kel::layout::Item CustomerNameCell(int Columns);
    // The header's panel on the main panel, for the window to lay out.
    QWidget* NewHeaderPanel();
    // A header's date and time editor.
    static void SetUpDateTimeEditor(QDateTimeEdit* Editor);
    // The customer's controls react once the header is laid out.
    void WireCustomerControls();
    // The base load, right 103, a new document's row (the common columns
    // and Extra), the header, its number, printed mark and customer.
    void LoadLeaseHeader(int Id, const QVariantMap& Extra);
    // The customer's name and address hint.
    void ShowCustomer();
    // False (told) when no customer is chosen.
    bool CheckCustomer();
    virtual void UpdateCaption();
    // The controls that follow the mode and the lines; the base sets the
    // customer's.
    virtual void UpdateActions();
    // A customer just chosen for a new document: whether to keep it.
    virtual bool KeepNewCustomer() { return true; }
    bool Quiet() const;
    // A header editor writes its column as the user changes it.
    void BindHeaderColumn(QLineEdit* Editor, const QString& Column);
    void BindHeaderColumn(QDateTimeEdit* Editor, const QString& Column);
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    bool m_loading = false;

private:
    void showAddress();

    QString m_table;
};

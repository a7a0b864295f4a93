#pragma once

// The correction note window (NK): a counterparty's document corrected in
// its descriptive content (chiefly the counterparty's description), no
// amount changed: what the document said ("Treść przed:"), what it should
// say ("Treść po:"), the document concerned ("Dotyczy:") and the
// counterparty. A note made for a payable takes the payable's document,
// counterparty and recorded description.
//
// A new note's row is inserted in the window's own transaction when the
// window opens and disappears when it is closed unsaved. The save checks
// the counterparty, numbers the note, writes the audit entry, recomputes
// the receivables the note settles and marks it, under one savepoint, and
// commits once. A note that could not be saved is not printed.

#include "core/OutputMode.h"
#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;

class TDokumentNKForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    explicit TDokumentNKForm(const TDocumentWindowInputs& In);

    // What "Dotyczy:" holds for a note made without a payable: a form the
    // user completes.
    static QString DocumentFormText();

    // ---- Controls ----
    QDateEdit* edtData = nullptr;
    QLineEdit* edtKontrahent = nullptr;
    QToolButton* btnKontrahent = nullptr;
    QAction* actKontrahent = nullptr;  // "Kontrahent\r\n[K]"
    QPlainTextEdit* edtDokument = nullptr;     // "Dotyczy:"
    QPlainTextEdit* edtTrescPrzed = nullptr;   // "Treść przed:"
    QPlainTextEdit* edtTrescPo = nullptr;      // "Treść po:"
    QComboBox* cmbOdebral = nullptr;           // "Odebrał:"
    QLabel* lblWystawil = nullptr;             // "Wystawił:"
    QTabWidget* tabUwagi = nullptr;
    QPlainTextEdit* edtUwagi = nullptr;
    QPlainTextEdit* edtUwagiWystawcy = nullptr;
    QToolButton* btnDokument = nullptr;        // the menu "Dokument"

    // The print panel the print dialog shows.
    QWidget* PrintPanel = nullptr;
    QSpinBox* edtKopie = nullptr;          // "Liczba wydruków"
    QCheckBox* chkLogo = nullptr;          // "Logo i kolor"
    QComboBox* cmbNapis = nullptr;         // "Napis na wydruku"

    // ---- What the controls do ----
    void ChooseCustomer(const QString& Filter = QString());
    // The check, the number, the audit entry, the receivables settled by
    // the note and its mark, then one commit. False (the user told, the
    // window open as it was) when refused.
    bool SaveCorrectionNote();
    // "&Zapisz": the save; a note that was new asks to be printed; then
    // the base's close-or-stay.
    void SaveCommand();
    // "&Drukuj": the save first; only a saved note goes to the dialog.
    void PrintCommand();
    // A mark chosen in "Napis na wydruku": the copies remembered for it.
    void MarkChosen();
    void ChangeNumber();

    // ---- Base operations ----
    void LoadDocument(int Id) override;
    void AssignNumber(bool Force) override;
    void SaveDocument() override;
    bool ValidateDocument() override;
    void StoreDocument() override;
    void SetCustomer(int Id) override;
    void ApplyCustomerDefaults() override;
    void GetWorkDocumentDataSets(kel::db::Query*& Header, kel::db::Query*& Lines) override;
    void UpdateHeaderView() override;
    void PrepareShow(bool& CanShow) override;
    void PrintDocument() override;
    void SavePdfDocument() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void FormShow() override;

private:
    void buildControls();
    void fillEditors();
    void refreshCustomer();
    void updateCaption();
    void setHeader(const QString& Field, const QVariant& Value);
    int output(OutputMode Mode, bool Logo, int Marking, int Copies);

    bool m_loading = false;
};

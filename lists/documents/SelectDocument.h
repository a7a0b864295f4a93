#pragma once

// The document pickers by period: one existing document of a kind dated
// within the period of the panel, chosen with OK (or a double click), or
// "Korekta pozasystemowa" for a correction of a document kept outside the
// system where the caller offers it. A sales invoice or receipt, a receipt
// only, a sales correction, a purchase invoice and a purchase correction.

#include "lists/documents/DocumentListForm.h"

class QPushButton;

// The pickers' statements; parameters :OD, :DO (half-open) and :FILTER.
QString SelectFakturaSql();
QString SelectParagonSql();
QString SelectKFSSql();
QString SelectKFZSql();
QString SelectFakturaZakupuSql();

class TSelectDocumentForm : public TDocumentListForm {
    Q_OBJECT
public:
    // Correction: the columns of a correction and of the document it
    // corrects.
    TSelectDocumentForm(QWidget* Owner, kel::db::Connection* Connection, TDocumentListKind Kind,
                        const QString& ObjectName, const QString& Caption, const QString& Sql, bool Correction);

    QPushButton* btnPozasystemowa = nullptr;   // "Korekta pozasystemowa"

    // Whether "Korekta pozasystemowa" is offered (removed otherwise).
    void SetOfferUnlinked(bool On);
    bool OfferUnlinked() const { return m_offerUnlinked; }
    // The answer after the window closed: the chosen id, -1 after
    // "Korekta pozasystemowa", 0 otherwise.
    int Answer() const;
    bool Unlinked() const { return m_unlinked; }
    void ChooseUnlinked();

    void UpdateActions() override;

protected:
    void PrepareShow() override;
    void AfterFirstPaint() override;
    // Opens the document Id in a window of WindowType on a transaction of
    // its own, shown or printed at once.
    void openDocument(int WindowType, int Id, std::optional<OutputMode> Action = std::nullopt);

private:
    bool m_offerUnlinked = false;
    bool m_unlinked = false;
};

// "Znajdź fakturę sprzedaży": invoices and receipts.
class TSelectFakturaForm : public TSelectDocumentForm {
    Q_OBJECT
public:
    explicit TSelectFakturaForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);
    QAction* actDrukujFakture = nullptr;
    void OpenCurrentDocument() override;
    void PrintInvoice();
    void UpdateActions() override;

protected:
    void PrepareShow() override;
};

// "Znajdź paragon fiskalny": receipts without an invoice.
class TSelectParagonForm : public TSelectDocumentForm {
    Q_OBJECT
public:
    explicit TSelectParagonForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);
    void OpenCurrentDocument() override;
};

// "Znajdź korektę faktury sprzedaży" and "Znajdź korektę faktury zakupu":
// the correction and the document it corrects, each opened or printed.
class TSelectCorrectionForm : public TSelectDocumentForm {
    Q_OBJECT
public:
    // Purchase: the purchase corrections (kinds 6 and 4, right 205), else
    // the sales corrections (kinds 5 and 3, right 105).
    TSelectCorrectionForm(QWidget* Owner, kel::db::Connection* Connection, bool Purchase);
    QAction* actOtworzKorekte = nullptr;
    QAction* actOtworzFakture = nullptr;
    QAction* actDrukujFakture = nullptr;
    QAction* actDrukujKorekte = nullptr;
    void OpenCurrentDocument() override;
    void OpenInvoice();
    void UpdateActions() override;

private:
    void run(bool Invoice, std::optional<OutputMode> Action);
    bool m_purchase = false;
};

// "Znajdź fakturę zakupu".
class TSelectFakturaZakupuForm : public TSelectDocumentForm {
    Q_OBJECT
public:
    explicit TSelectFakturaZakupuForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);
    QAction* actDrukujZobowiazanie = nullptr;
    void OpenCurrentDocument() override;
    void PrintPayable();
    void UpdateActions() override;
};

// Puts the five pickers behind their launcher rows; app/ calls it.
void RegisterDocumentPickerWindows();

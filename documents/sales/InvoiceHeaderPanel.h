#pragma once

// The header of an invoice window: title, gross mode and marking, the
// customer with recipient and payer, the dates, and the pages of payment
// (form, due date and days, account, currency, rate and its date, discount,
// amount due, advance) and of the VAT exemption; in the window's foot, the
// issuer's and export remarks, the signatures and the fields of "Inne".
//
// The panel edits the header row of the window that holds it (its
// QDokument) and posts each change at once; what it needs besides that row
// it asks of its host. Its controls are public for the window and the
// tests to read, as in the print panel; the reactions are the panel's.
// It carries the property "documentPanel", so that the window's view mode
// disables its controls one by one and not the panel itself (a control
// the window enables again in view mode then works).

#include "documents/sales/InvoiceHeader.h"
#include "platform/db/Query.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TBaseDokumentForm;
class TDecimalEdit;

// What the panel needs of the window that holds it, besides the window's
// header row, connection, view mode and customer (TBaseDokumentForm).
class TInvoiceHeaderHost {
public:
    virtual ~TInvoiceHeaderHost() = default;
    virtual TBaseDokumentForm& HeaderWindow() = 0;
    // The window is filling itself from its rows: no change is the user's.
    virtual bool HeaderLoading() const = 0;
    // The window has been shown: typed rates and discounts are taken.
    virtual bool HeaderReady() const = 0;
    virtual bool LinesOpen() const = 0;
    // The lines can be changed now.
    virtual bool LinesEditable() const = 0;
    virtual bool GrossPrices() const = 0;
    // The lines, and the header with the totals, read again.
    virtual void RefreshLines() = 0;
    virtual void RefreshHeader() = 0;
    // Runs a change of the lines under a savepoint, shows a refusal once
    // and reads lines and header again; false when refused.
    virtual bool RunLinesChange(const std::function<void()>& Change) = 0;
    // What a header change did that the save must know: the lines' prices
    // changed, a saved document's amounts changed, its issuer changed.
    virtual void LinesChangedByHeader() = 0;
    virtual void AmountsChangedByHeader() = 0;
    virtual void IssuerChangedByHeader() = 0;
    // The issue date and the sale date were posted.
    virtual void IssueDateChanged() = 0;
    virtual void SaleDateChanged() = 0;
};

class TInvoiceHeaderPanel : public QWidget {
    Q_OBJECT
public:
    TInvoiceHeaderPanel(TInvoiceHeaderHost& Host, QWidget* Parent);

    // The pages of the window's foot: the remarks tabs (the first is the
    // document's remarks, the last "Inne", whose page gets the issuer,
    // recipient, order number and duplicate fields).
    void AttachFoot(QTabWidget* Remarks, QWidget* OtherPage);

    // The variant's title and what an advance invoice does not offer (the
    // sale date kind, the due date).
    void SetVariant(const QString& Title, bool Receipt, bool Advance, bool Final);
    // The currencies, payment forms, markings and discounts.
    void OpenLists();
    // The dates, currency and rate of the row, then every other field.
    void ShowRow();
    // Every field but dates, currency and rate.
    void ShowFields();
    void UpdateActions();
    // Days and due date follow each other from now on.
    void StartPaymentTerms() { m_paymentTermsLive = true; }
    // The window is shown: first pages, the new-customer button of a new
    // document, the customs rate when its library is there.
    void WindowShown(bool NewDocument);

    // The customer was set on the window: its block and people, and a new
    // document takes its terms.
    void CustomerApplied();

    // The days edit's value (0: paid at once).
    int PaymentDays() const;
    // ROZLICZ of the payment form chosen (false for none).
    bool PaymentFormSettles() const;
    // The national bank's average rate of the invoice's currency for its
    // issue date (the " KŚ" button); nothing for the home currency.
    void FetchExchangeRate();
    // A rate date typed (null: cleared): the bank's rate of that very day,
    // or 0 when it has none.
    void RateDateEntered(const QDate& Date);
    // The customs rate of the day Date from the customs-rate library.
    void FetchCustomsRate(const QDate& Date);
    // "Kalkulator walut" over the lines.
    void CurrencyCalculator();
    // Picks the customer (Filter: the key typed into the customer edit).
    void PickCustomer(const QString& Filter);
    void NewCustomer();
    // The printed texts: 0 the buyer's (NABYWCA_OPIS), 1 the seller's
    // (SPRZEDAWCA_OPIS), both stored at once; 2 the recipient's, 3 the
    // payer's, kept in the header until the save.
    void EditPartyText(int Which);
    // Payer (false: recipient) picked / removed.
    void PickRecipientOrPayer(bool Payer);
    void RemoveRecipientOrPayer(bool Payer);
    // The document discount's combo left with Text (an item's text or a
    // typed number).
    void DiscountEntered(const QString& Text);

    QLabel* lblTytul = nullptr;
    QComboBox* cmbBrutto = nullptr;
    QLabel* lblBruttoInfo = nullptr;
    QComboBox* cmbOznaczenie = nullptr;
    QLabel* lblKontrahent = nullptr;
    QLineEdit* edtKontrahent = nullptr;
    QToolButton* btnKontrahentWybierz = nullptr;
    QToolButton* btnKontrahentNowy = nullptr;
    QToolButton* btnKontrahentMenu = nullptr;
    QLabel* lblNaleznosci = nullptr;
    QLabel* lblOdbiorca = nullptr;
    QLabel* lblPlatnik = nullptr;
    QDateTimeEdit* edtData = nullptr;
    QLabel* lblDataSprzedazy = nullptr;
    QDateTimeEdit* edtDataSprzedazy = nullptr;
    QComboBox* cmbFakturaData = nullptr;
    QTabWidget* pcNaglowek = nullptr;
    QComboBox* cmbFormaPlatnosci = nullptr;
    QLabel* lblTerminPlatnosci = nullptr;
    QDateTimeEdit* edtTerminPlatnosci = nullptr;
    // The days between issue and due date; not a column.
    QSpinBox* edtDni = nullptr;
    QComboBox* cmbKonto = nullptr;
    QComboBox* cmbWaluta = nullptr;
    TDecimalEdit* edtKurs = nullptr;
    QToolButton* btnKS = nullptr;
    QToolButton* btnKC = nullptr;
    // The rate date: yyyy-MM-dd, empty for none.
    QLineEdit* edtDataKursu = nullptr;
    QComboBox* cmbRabat = nullptr;
    QLabel* lblRabatNazwa = nullptr;
    QLabel* lblDoZaplatyNaglowek = nullptr;
    QLabel* lblDoZaplaty = nullptr;
    QLabel* lblZaliczkaNaglowek = nullptr;
    TDecimalEdit* edtZaliczka = nullptr;
    QPlainTextEdit* memUwagiVatZw = nullptr;
    // in the foot
    QPlainTextEdit* memUwagiWystawcy = nullptr;
    QPlainTextEdit* memUwagiEksport = nullptr;
    QPlainTextEdit* memPodpisSprzedajacy = nullptr;
    QPlainTextEdit* memPodpisOdbierajacy = nullptr;
    QLineEdit* edtWystawil = nullptr;
    QComboBox* cmbOdebral = nullptr;
    QLineEdit* edtNrZamowienia = nullptr;
    QLabel* lblDuplikat = nullptr;

    QAction* actWybierzKontrahenta = nullptr;
    QAction* actNabywcaOpis = nullptr;
    QAction* actSprzedawcaOpis = nullptr;
    QAction* actWybierzOdbiorce = nullptr;
    QAction* actUsunOdbiorce = nullptr;
    QAction* actOdbiorcaOpis = nullptr;
    QAction* actWybierzPlatnika = nullptr;
    QAction* actUsunPlatnika = nullptr;
    QAction* actPlatnikOpis = nullptr;
    QAction* actKalkulatorWalut = nullptr;

private:
    void buildControls();
    void buildPages(QTabWidget* Pages);
    void buildActions();
    void connectReactions();
    // Writes one field of the row and posts it; Refresh reads the lines
    // and the header again (a change the database carries into the lines).
    void fieldChanged(const QString& Field, const QVariant& Value, bool Refresh);
    // The reactions of the user's edits are off.
    bool quiet() const;
    void showRateHint();
    // Writes rate and rate date (no rate-date reaction), posts and
    // refreshes.
    void storeRate(const kel::Decimal& Rate, const QDate& Date);
    void takeCustomerTerms();
    void customerChosen(int Id);
    TBaseDokumentForm& doc() const;
    // The header row of the window (its QDokument).
    kel::db::Query& row() const;
    QWidget* owner() const;

    TInvoiceHeaderHost& m_host;
    QTabWidget* m_remarks = nullptr;
    bool m_receipt = false;
    bool m_advance = false;
    bool m_final = false;
    // The customer's block, read when the customer is applied.
    std::optional<kel::sales::TInvoiceCustomer> m_customer;
    // The controls are being filled from the row.
    bool m_showing = false;
    // Dates, currency and rate are being filled from the row.
    bool m_showingRow = false;
    // The panel writes DATAKURSU itself (no rate-date reaction).
    bool m_storingRate = false;
    bool m_paymentTermsLive = false;
};

#pragma once

// The order windows: a document to a counterparty with priced lines in a
// currency, a payment form and term, a document discount and (orders) a
// status per line and per order that the database keeps from the invoices
// made against it. TOrderDocumentForm is the whole window; what the
// purchase order, the sales order and the sales offer differ in is their
// TOrderShape (OrderShape.h). TDokumentZMWForm is the purchase order,
// TDokumentZMOForm the sales order and TDokumentOSForm the sales offer.
//
// The window works on its own transaction: a new order's row is inserted
// when it opens, every header and line change is posted at once (the
// database computes values and statuses), Close rolls it all back. Each
// line operation runs under a savepoint of that transaction.

#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"
#include "documents/orders/OrderRules.h"
#include "documents/orders/OrderShape.h"

#include "core/OutputMode.h"
#include "platform/base/Decimal.h"

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;
class TDecimalEdit;
class TInvoiceGridModel;
class TNullableDateEdit;

// The print options of an order shown in the print dialog's detail panel.
class TOrderPrintPanel : public QWidget {
    Q_OBJECT
public:
    // The shape names the printout's own box: the producer symbols of a
    // purchase order, the confirmation of a sales order, none for an offer.
    TOrderPrintPanel(const kel::orders::TOrderShape& Shape, QWidget* Parent = nullptr);

    QSpinBox* edtKopie = nullptr;          // "Liczba wydruków"
    QCheckBox* chkLogo = nullptr;          // "Logo i kolor"
    QLabel* lblJezyk = nullptr;
    QComboBox* cmbJezyk = nullptr;         // -1: none (Polish)
    QCheckBox* chkSymbolProducenta = nullptr;
    QCheckBox* chkPotwierdzenie = nullptr;  // "Potwierdzenie zamówienia"
    QComboBox* cmbOznaczenieDokumentu = nullptr;  // "Napis na wydruku", marks 0 to 4

    // The languages (shown only with several JEZYK rows) and the marks.
    void Load(kel::db::Connection& Connection);
    int Language() const;
    int Marking() const;
    // The printout's own flag as ticked (false without its box).
    bool Flag() const;
};

class TOrderDocumentForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    TOrderDocumentForm(const TDocumentWindowInputs& In, const kel::orders::TOrderShape& Shape);
    ~TOrderDocumentForm() override;

    const kel::orders::TOrderShape& Shape() const { return m_shape; }
    kel::db::Query* LinesQuery() const { return QTowary; }
    kel::db::Query* VatRatesQuery() const { return QVat; }
    QTableView* LinesGrid() const { return GridPozycje; }
    TInvoiceGridModel* LinesModel() const { return mdPozycje; }
    TOrderPrintPanel* OrderPrintPanel() const { return PrintPanel; }
    bool AutoMode = false;
    bool Emailed = false;
    // The pro forma invoice the order was made from, until its deletion was
    // committed with the order (then ProFormaDeleted).
    std::optional<kel::orders::TProFormaOrigin> ProForma;
    bool ProFormaDeleted = false;
    // The output mode of the next print (print, PDF, mail).
    OutputMode PrintMode = OutputMode::Print;

    // ---- overrides
    void SetModified(bool Value) override;
    void AssignNumber(bool Force) override;
    void ApplyCustomerDefaults() override;
    void LoadDocument(int Id) override;
    void PrepareShow(bool& CanShow) override;
    void SetCustomer(int Id) override;
    bool CanModify() override { return ModifyAllowed; }
    QString RelatedDocumentsSql() const override;
    void EnterViewMode() override;
    void EnterEditMode() override;
    bool ValidateDocument() override;
    void StoreDocument() override;
    void SaveDocument() override;
    void GetWorkDocumentDataSets(kel::db::Query*& Header, kel::db::Query*& Lines) override;
    void PrintDocument() override { RunPrint(OutputMode::Print); }
    void SavePdfDocument() override { RunPrint(OutputMode::Pdf); }
    void SendDocumentByEmail() override { RunPrint(OutputMode::Mail); }

    // ---- header
    void RefreshHeader();
    void FetchExchangeRate();              // " KŚ"
    void RateDateEntered(const QDate& Date);
    void FetchCustomsRate(const QDate& Date);  // " KC" after the date dialog
    // The discount combo: an item chosen, or the combo left with Text.
    void DiscountChosen(int Index);
    void DiscountEntered(const QString& Text);
    void SetGross(bool Gross);
    // A payment form chosen: its days bring the due date where the shape
    // says so.
    void PaymentFormChosen(int Index);
    void BankAccountChosen(int Index);
    // "Kalkulator walut": on OK the dialog's currency, rate and rate date,
    // and every line's price of the window's mode times its factor.
    void CurrencyCalculator();
    QString RateHint() const;
    int CurrencyId() const;
    int OrderStatus() const;

    // ---- lines
    void ReloadVatRates();
    void RefreshLines(int KeepId = 0);
    void AddLine();
    void EditLine();
    void DeleteLine();
    void CloseLine();
    void ExportLines();
    void CopyLines();
    void EditSellerText();
    void EditBuyerText();
    bool EditLineCell(int Row, const QString& Field, const QVariant& Value);
    bool RunLineOperation(const std::function<void()>& Operation);
    int CurrentLineId() const;
    int CurrentLineStatus() const;
    int SelectedLineCount() const;
    bool LinesLive() const;
    bool GrossMode() const;

    // ---- check, save, print
    // The check of a save; false after telling the user (focus moved).
    bool CheckDocument();
    void btnOKClick();
    void RunPrint(OutputMode Mode);
    void PrintOrder();
    // The first paint of an AutoMode window: the counterparty picker, then
    // "Dodaj pozycję".
    void RunAutoMode();

    // ---- actions
    QAction* actDodajTowar = nullptr;
    QAction* actEdytujTowar = nullptr;
    QAction* actUsunTowar = nullptr;
    QAction* actZamknijPozycje = nullptr;
    QAction* actAllVat = nullptr;
    QAction* actExport = nullptr;
    QAction* actCopyToClipboard = nullptr;
    QAction* actKalkulatorWalut = nullptr;
    QAction* actWybierzDostawce = nullptr;
    QMenu* mnuDokument = nullptr;

    // ---- controls
    QLabel* lblTytul = nullptr;
    QLineEdit* edtKontrahent = nullptr;
    QToolButton* btnKontrahentWybierz = nullptr;
    QToolButton* btnKontrahentNowy = nullptr;
    QDateTimeEdit* edtData = nullptr;
    QDateTimeEdit* edtDataDostawy = nullptr;
    QLabel* lblZamowienie = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblDataWaznosci = nullptr;
    TNullableDateEdit* edtDataWaznosci = nullptr;   // "Data ważności oferty:"
    QLabel* lblNrOrg = nullptr;
    QLineEdit* edtNrOrg = nullptr;                  // "Nr orginału:"
    QLabel* lblOpis = nullptr;
    QPlainTextEdit* memOpis = nullptr;              // "Opis"
    QRadioButton* rbNetto = nullptr;
    QRadioButton* rbBrutto = nullptr;
    QTabWidget* pcStopka = nullptr;
    QLabel* lblWartosc = nullptr;
    QComboBox* cmbFSRabat = nullptr;
    QComboBox* cmbFormaPlatnosci = nullptr;
    QComboBox* cmbWaluta = nullptr;
    QDateEdit* edtTerminPlatnosci = nullptr;
    QSpinBox* edtDni = nullptr;
    TDecimalEdit* edtKurs = nullptr;
    QToolButton* btnGet = nullptr;
    QToolButton* btnGetKC = nullptr;
    QLineEdit* edtDataKursu = nullptr;
    QLabel* lblKonto = nullptr;
    QComboBox* cmbKonto = nullptr;                  // "Wpłata na konto:"
    QPlainTextEdit* memUwagi = nullptr;
    QLineEdit* edtWystawil = nullptr;

protected:
    void FormShow() override;
    void paintEvent(QPaintEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void buildActions();
    void buildHeader();
    void buildFooter();
    void buildLines();
    void openLists();
    void insertNewRow();
    void updateCaption();
    void updateActions();
    void showHeader();
    void bindHandlers();
    bool writeHeader(const QString& Field, const QVariant& Value, bool Refresh);
    void storeRate(const kel::Decimal& Rate, const QVariant& Date);
    void pickCustomer(const QString& Filter);
    void newCustomer();
    bool quiet() const;
    QString currencyName() const;
    void focusAfterCheck(kel::orders::TOrderCheckFocus Focus);
    bool lineEditable(int Row) const;
    void fillBankAccounts();
    int rateRule() const;
    void markPrinted(int Result, bool Confirmation);

    const kel::orders::TOrderShape& m_shape;
    kel::db::Query* QTowary = nullptr;
    kel::db::Query* QVat = nullptr;
    QTableView* GridPozycje = nullptr;
    TInvoiceGridModel* mdPozycje = nullptr;
    TOrderPrintPanel* PrintPanel = nullptr;
    bool Loading = false;
    bool WindowReady = false;
    bool RateDateGuard = false;
    bool m_showing = false;
    bool m_handlersBound = false;
    bool m_autoDone = false;
    bool m_printing = false;
    // Inside a save: the pro forma goes with it; Save (not the close
    // question) stamps MODIFY_DATE.
    bool m_deleteProForma = false;
    bool m_stampModifyDates = false;
};

class TDokumentZMWForm : public TOrderDocumentForm {
    Q_OBJECT
public:
    explicit TDokumentZMWForm(const TDocumentWindowInputs& In);
};

class TDokumentZMOForm : public TOrderDocumentForm {
    Q_OBJECT
public:
    explicit TDokumentZMOForm(const TDocumentWindowInputs& In);
};

class TDokumentOSForm : public TOrderDocumentForm {
    Q_OBJECT
public:
    explicit TDokumentOSForm(const TDocumentWindowInputs& In);
};

// Registers the purchase order, sales order and sales offer windows for
// window types 22, 23 and 24 and the three order and offer goods pickers
// with their launcher rows.
void RegisterOrderWindows();

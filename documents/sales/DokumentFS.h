#pragma once

// The sales invoice window: VAT invoice, pro forma, advance and final
// invoice and the receipt, all kept in FS. The window works on its own
// transaction: a new document's FS row is inserted when the window opens
// and every header and line change is posted at once (the database
// computes line values, totals and the issue state); Close rolls it all
// back, so an invoice never saved leaves nothing behind.
//
// Each line operation runs under a savepoint of that transaction: a
// statement the server refuses undoes only that operation, is shown once,
// and the next operation works on the document as it was.

#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"
#include "documents/lines/BarcodeScanner.h"
#include "documents/sales/InvoiceLines.h"
#include "core/OutputMode.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace kel::sales {
class TInvoiceSave;
}

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class TDecimalEdit;
class TFSPrintPanel;
class TInvoiceHeaderPanel;
class TInvoiceGridModel;

// The number-change dialog of a document: the current number in, on OK
// the new number text and index (true). By default the number-change
// launcher (ShowEditZmianaNumeruForm); tests put their own in.
using TNumberChangeDialog = std::function<bool(QWidget* Owner, int Kind, int Subtype, QString& Number, int& Idx)>;
TNumberChangeDialog& NumberChangeDialog();

class TDokumentFSForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    explicit TDokumentFSForm(const TDocumentWindowInputs& In);
    ~TDokumentFSForm() override;

    // ---- the header: customer, payment, currency, discount, texts
    TInvoiceHeaderPanel* Header() const { return m_header; }

    // ---- what the window shows and holds, for its callers and tests
    kel::db::Query* LinesQuery() const { return QPozycje; }
    kel::db::Query* ExtraItemsQuery() const { return QPozycjeDodatkowe; }
    // The VAT rates the lines may take (the sale date's and the lines' own).
    kel::db::Query* VatRatesQuery() const { return QVat; }
    QTableView* LinesGrid() const { return GridPozycje; }
    TInvoiceGridModel* LinesModel() const { return mdPozycje; }
    TInvoiceGridModel* ExtraItemsModel() const { return mdPozycjeDodatkowe; }
    QWidget* ExtraItemsPanel() const { return pnlPozycjeDodatkowe; }
    // The barcode reader's strip and its quantity.
    QWidget* BarcodePanel() const { return pnlCzytnik; }
    TDecimalEdit* BarcodeQuantityEdit() const { return edtIloscCzytnik; }
    // What the reader has typed since its last Enter, and its key capture
    // (whose clock the tests drive).
    QString BarcodeTyped() const;
    kel::lines::TBarcodeCapture& BarcodeCapture();
    // The foot: the remarks pages (the document's remarks first, "Inne"
    // last), the generated-from line of "Inne", the advances' description.
    QTabWidget* RemarksPages() const { return pcUwagi; }
    QPlainTextEdit* RemarksEdit() const { return memUwagi; }
    QLabel* GeneratedFromLabel() const { return lblWygenerowano; }
    QLabel* AdvancesLabel() const { return lblOpisZaliczek; }
    // The status line's text ("Nie wydrukowano oryginału!").
    QLabel* StatusLabel() const { return lblStatus; }
    TFSPrintPanel* PrintOptions() const { return PrintPanel; }
    // 0 print, 2 PDF, 3 e-mail.
    ::OutputMode PrintOutputMode() const { return OutputMode; }

    QAction* AddLineAction() const { return actDodajPozycje; }
    QAction* ChangeLineAction() const { return actZmienPozycje; }
    QAction* DeleteLinesAction() const { return actUsunPozycje; }
    QAction* BulkChangeAction() const { return actGrupowaZmiana; }
    QAction* LinePricesAction() const { return actCenySprzedazy; }
    QAction* LinkIssueAction() const { return actPodepnijWydanie; }
    QAction* IssueGoodsAction() const { return actWydajTowar; }
    QAction* PurchaseDocumentAction() const { return actDokumentZakupu; }
    QAction* WarehouseDocumentsAction() const { return actDokumentyMagazynowe; }
    QAction* ConvertProFormaAction() const { return actPrzeksztalc; }
    QAction* ParkAction() const { return actOdloz; }
    QAction* ReceiptPrintAction() const { return actPrintPF; }

    // The variant: a receipt, a pro forma, an advance invoice, an existing
    // final invoice; the title it gives the window ("FAKTURA VAT
    // ZALICZKOWA").
    bool ReceiptDocument() const { return IsReceipt; }
    bool ProFormaInvoice() const { return IsProForma; }
    bool AdvanceInvoice() const { return IsAdvance; }
    bool FinalInvoice() const { return IsFinal; }
    QString DocumentTitleText() const { return DocumentTitle; }
    // The variant taken again from the header row (changed behind the
    // window).
    void ReadVariantFromRow();
    // The lines cannot be changed (no right 103, or a correction exists).
    bool LinesReadOnly() const { return LinesLocked; }
    // The lines changed since the window opened; the lines were changed
    // behind the window (the save then treats them as the user's).
    bool LinesWereChanged() const { return LinesChanged; }
    void MarkLinesChanged() { LinesChanged = true; }
    // The customer's active lease found for a new invoice, and its id.
    bool ActiveLease() const { return HasActiveLease; }
    int ActiveLeaseId() const { return LeaseId; }
    // What the last save made: the cash document (-1: none), the delivery
    // proof (0: none) and whether it is printed with the invoice; the
    // shortage of stock an issue accepted.
    int CashDocumentId() const { return CreatedKPId; }
    int DeliveryProofId() const { return CreatedDDId; }
    bool DeliveryProofWanted() const { return DeliveryProofChecked; }
    std::optional<kel::Decimal> AcceptedShortage() const { return StockShortage; }

    // ---- the customer
    void ApplyCustomerDefaults() override;
    // Offers to bill the customer's active lease on this new invoice.
    void OfferLeaseBilling();
    // "Ceny sprzedaży dla towaru/usługi" for the current line.
    void ShowLinePrices();

    // ---- overrides
    void SetModified(bool Value) override;
    void AssignNumber(bool Force) override;
    bool CanModify() override;
    void GetWorkDocumentDataSets(kel::db::Query*& Header, kel::db::Query*& Lines) override;
    void UpdateHeaderView() override;
    void UpdateLinesView() override;
    void BeginOperation() override;
    void EndOperation() override;
    QString RelatedDocumentsSql() const override;
    void LoadDocument(int Id) override;
    void PrepareShow(bool& CanShow) override;
    void EnterViewMode() override;
    void EnterEditMode() override;

    // ---- the window's operations
    void RefreshIssueState();
    void SetProFormaConversionEnabled(bool Enabled);
    void RefreshVatList(bool All);
    void RefreshSaleDateKinds();
    void UpdatePriceColumns();
    void RenumberInvoiceLines();
    bool AddLineByBarcode(const QString& Code);
    void SetBarcodeMode(bool On);
    bool BarcodeMode() const;

    void AddLine();
    void ChangeLine();
    void DeleteLines();
    // OrderId 0: asks the sales order picker for one.
    void AddLinesFromSalesOrder(int OrderId = 0);
    void AddExtraItem();
    void DeleteExtraItem();
    void AddPackaging();
    void DeletePackaging();
    void BulkUpdate(const kel::Decimal& NetPrice, int VatId);
    void CompletePrices(bool Ask = true);
    void NotesFromGoods();
    void ChangeNumber();
    // The serial numbers of the one issue line that serves the line.
    void ShowLineSerialNumbers(int Row);
    // "Podepnij pozycje wydania do pozycji faktury" for the current line.
    void LinkIssueLines();
    // "Dokument zakupu dla wydanego towaru": the cost history of the
    // current goods line's purchase source.
    void ShowLinePurchaseSource();
    // "Dokumenty magazynowe": the invoice's issues and receipts, linked on
    // the window's connection.
    void ShowWarehouseDocuments();
    void ExportLines();
    void PrintLines();

    // Writes one cell of a line (in-grid editing): validation first, then
    // the line is posted and lines and header re-read. False when refused.
    bool EditLineCell(int Row, const QString& Field, const QVariant& Value);

    // Runs one line operation under a savepoint: a refused statement undoes
    // it and is shown once; the lines and header are re-read either way.
    bool RunLineOperation(const std::function<void()>& Operation, bool RefreshHeader = true);
    void RefreshLines(int KeepId = 0);
    void RefreshHeader();
    // The extra items and the packaging read again.
    void RefreshExtraGrids();
    // The selected lines' ids, from the last selected to the first.
    QVector<int> SelectedLineIds() const;
    int CurrentLineId() const;
    bool LinesLive() const;
    bool GrossMode() const;

    // ---- the save (its steps are kel::sales::TInvoiceSave)
    bool ValidateDocument() override;
    bool BeforeSave() override;
    void StoreDocument() override;
    // The close question's save: the checks of a sale, no overdue question.
    void SaveDocument() override;
    // The whole save with one commit; true when it was committed.
    bool SaveInvoice(bool CheckFlag, bool AskFlag);
    // Save (Park false) and "Odłóż dokument" (Park true), with the
    // printing questions after a first save.
    void btnOKClick(bool Park);
    // "Wydaj towar": the goods of a saved invoice issued and committed on
    // a transaction of their own.
    void actWydajExecute();

    // ---- pro forma, advance and final invoices
    // Only the lines' VAT can be changed (a later advance invoice of a
    // chain).
    void AllowVatColumnOnly();
    bool VatColumnOnly() const { return m_vatColumnOnly; }
    // "Przekształć na fakturę VAT": asks, closes the window and makes the
    // VAT invoice of the pro forma.
    void ConvertProForma();

    // ---- printing (DokumentFSPrint.cpp)
    // The print action: the fiscal receipt of a receipt (or with Tag 3762
    // of an invoice issued to a receipt), else the document through the
    // print dialog. Nothing while a print of the window runs.
    void actDrukujExecute(int Tag = 0);
    void actPrintPFExecute();
    // The print action in output mode PDF or e-mail, then back to print.
    void RunPrintInMode(::OutputMode Mode);
    bool Printing() const { return m_printing; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void FormShow() override;

private:
    // ---- queries (all on the window's connection)
    kel::db::Query* QPozycje = nullptr;
    kel::db::Query* QPozycjeDodatkowe = nullptr;
    kel::db::Query* QDokumentXOpakowanie = nullptr;
    kel::db::Query* QOpakowanie = nullptr;
    kel::db::Query* QVat = nullptr;
    kel::db::Query* QFakturaData = nullptr;

    // ---- state
    bool IsReceipt = false;
    bool IsProForma = false;
    bool IsAdvance = false;
    // An existing final invoice (X_FS_ZALICZKA set).
    bool IsFinal = false;
    QString DocumentTitle;
    QString PreviousNumber;
    bool Loading = false;
    bool WindowReady = false;
    bool LinesChanged = false;
    bool AmountsChanged = false;
    bool IssuerChanged = false;
    bool StockDocsEdited = false;
    // The lines cannot be changed (no right 103, or a correction exists).
    bool LinesLocked = false;
    int CreatedKPId = -1;
    std::optional<kel::Decimal> StockShortage;
    QString GeneratedFromText;

    // ---- controls
    QLabel* lblZaliczka = nullptr;
    QLabel* lblZaliczkaWartosc = nullptr;
    QLabel* lblRazem = nullptr;
    // The status line's text ("Nie wydrukowano oryginału!").
    QLabel* lblStatus = nullptr;
    QTabWidget* pcUwagi = nullptr;
    QPlainTextEdit* memUwagi = nullptr;
    QLabel* lblWygenerowano = nullptr;
    QTableView* GridPozycje = nullptr;
    TInvoiceGridModel* mdPozycje = nullptr;
    QWidget* pnlPozycjeDodatkowe = nullptr;
    QTableView* GridPozycjeDodatkowe = nullptr;
    TInvoiceGridModel* mdPozycjeDodatkowe = nullptr;
    QTableView* GridOpakowania = nullptr;
    TInvoiceGridModel* mdOpakowania = nullptr;
    QWidget* pnlCzytnik = nullptr;
    TDecimalEdit* edtIloscCzytnik = nullptr;
    QPushButton* btnWprowadzIlosc = nullptr;
    QMenu* mnuDokument = nullptr;
    // The reader's keys, 300 ms apart at most.
    kel::lines::TScannerInput* Scanner = nullptr;

    // ---- actions
    QAction* actDodajPozycje = nullptr;
    QAction* actZmienPozycje = nullptr;
    QAction* actUsunPozycje = nullptr;
    QAction* actDodajZZamowienia = nullptr;
    QAction* actDodajPozycjeDodatkowa = nullptr;
    QAction* actUsunPozycjeDodatkowa = nullptr;
    QAction* actDodajOpakowanie = nullptr;
    QAction* actUsunOpakowanie = nullptr;
    QAction* actCzytnik = nullptr;
    QAction* actWprowadzIlosc = nullptr;
    QAction* actGrupowaZmiana = nullptr;
    QAction* actUzupelnijCeny = nullptr;
    QAction* actUwagiZTowarow = nullptr;
    QAction* actCenySprzedazy = nullptr;
    QAction* actNumerySeryjne = nullptr;
    QAction* actDokumentZakupu = nullptr;
    QAction* actPodepnijWydanie = nullptr;
    QAction* actDokumentyMagazynowe = nullptr;
    QAction* actSortuj = nullptr;
    QAction* actEksport = nullptr;
    QAction* actDrukujListe = nullptr;
    QAction* actPrzywrocUklad = nullptr;
    QAction* actPokazWszystkieStawki = nullptr;
    QAction* actWydajTowar = nullptr;
    QAction* actPrzeksztalc = nullptr;
    QAction* actOdloz = nullptr;

    // ---- the header
    // A new invoice whose customer has an active lease, its first lease
    // and that lease's goods issue.
    bool HasActiveLease = false;
    int LeaseId = 0;
    int LeaseIssueId = 0;
    // ---- the save
    int CreatedDDId = 0;
    // "Dowód dostawy" is to be printed with the invoice.
    bool DeliveryProofChecked = false;
    // The description of a final invoice's advances ("wartość pobranych
    // zaliczek: ...").
    QLabel* lblOpisZaliczek = nullptr;
    // ---- printing
    // "Drukuj paragon": the fiscal receipt of an invoice issued to a
    // receipt, in the print button's drop-down.
    QAction* actPrintPF = nullptr;
    // The print options the print dialog shows.
    TFSPrintPanel* PrintPanel = nullptr;
    // The output of the print action: print, PDF or e-mail.
    ::OutputMode OutputMode = ::OutputMode::Print;

    void buildControls();
    void buildActions();
    void openLists();
    void readVariantOfRow(int Id);
    void applyVariant();
    void lockLinesIfRefused(int Id);
    void insertNewRow();
    void openDocument();
    void showNumber();
    void showState();
    void lockLines();
    void showHeader();
    void updateCaption();
    bool fiscalLimitAllows(bool& Consent);
    void headerOpened();
    int currentWarehouse() const;
    void rebindHeaderReactions();
    QString previousInvoiceNumber();
    void updateActions();

    void connectSaveActions();
    void afterFirstSave();
    void printIssuesOfReceipt();
    void printCashReceiptsOfReceipt();
    void buildPrintActions();
    void keepReceiptPrintAction(bool Keep);
    void setPrintingBusy(bool Busy);
    void holdWindow();
    void printFiscalReceipt(QWidget* Owner);
    // The text naming the printer a receipt sent to it waits for; empty
    // when the document waits for none.
    QString pendingReceiptText();
    // The status line and the mode of a receipt after its print (or when
    // it opens): a pending one is read-only.
    void showReceiptState();
    void printDocumentBranch(QWidget* Owner, bool ReceiptOnPaper);
    void applyAdvanceLabels();
    bool m_printing = false;
    // The status line names the printer a pending receipt waits for.
    bool m_pendingShown = false;
    bool m_closeBlockedBeforePrint = false;
    bool m_vatColumnOnly = false;
    // " DO FAKTURY ZALICZKOWEJ <nr>" of a later advance or a final invoice.
    QString m_chainCaption;

    std::unique_ptr<kel::sales::TInvoiceSave> m_save;
    bool m_saveCheck = true;
    bool m_saveAsk = false;
    bool m_saveWasNew = false;
    bool m_saveWasModified = false;

    class THeaderHost;
    std::unique_ptr<THeaderHost> m_headerHost;
    TInvoiceHeaderPanel* m_header = nullptr;
    // The window fills its foot from the row.
    bool m_showingFoot = false;
    bool m_printedNoticeShown = false;
};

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
#include "documents/sales/InvoiceLines.h"

#include <QPointer>

#include <functional>
#include <optional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class TDecimalEdit;
class TInvoiceGridModel;

// The number-change dialog of a document: the current number in, on OK
// the new number text and index (true). Until the dialog exists it shows
// the not-available text and answers false; tests put their own in.
using TNumberChangeDialog = std::function<bool(QWidget* Owner, int Kind, int Subtype, QString& Number, int& Idx)>;
TNumberChangeDialog& NumberChangeDialog();

class TDokumentFSForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    explicit TDokumentFSForm(const TDocumentWindowInputs& In);
    ~TDokumentFSForm() override;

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
    QString BarcodeBuffer;
    QString GeneratedFromText;

    // ---- controls
    QLabel* lblTytul = nullptr;
    QLabel* lblKontrahent = nullptr;
    QDateTimeEdit* edtData = nullptr;
    QLabel* lblDataSprzedazy = nullptr;
    QDateTimeEdit* edtDataSprzedazy = nullptr;
    QComboBox* cmbFakturaData = nullptr;
    QLabel* lblTerminPlatnosci = nullptr;
    QDateTimeEdit* edtTerminPlatnosci = nullptr;
    QComboBox* cmbWaluta = nullptr;
    TDecimalEdit* edtKurs = nullptr;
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
    QTimer* BarcodeTimer = nullptr;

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
    // Feeds one key of the barcode reader (tests and the key filter).
    void BarcodeKey(int Key);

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

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void FormShow() override;

private:
    void buildControls();
    void buildActions();
    void openLists();
    void applyVariant();
    void lockLines();
    void showHeader();
    void updateCaption();
    bool fiscalLimitAllows(bool& Consent);
    void headerOpened();
    int currentWarehouse() const;
    void rebindHeaderReactions();
    QString previousInvoiceNumber();
    void updateActions();

    bool m_salesDateGuard = false;
    bool m_printedNoticeShown = false;
};

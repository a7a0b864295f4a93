#pragma once

// What the goods issue, receipt and move windows share on top of the
// document window base: the one audit entry of a window (written by the
// save that creates or changes the document, and still owed when that
// save was undone), the question before a printed document is printed
// again, the steps every action runs under a savepoint of the window's
// transaction, the number change and the actions whose windows open
// through named launchers, and the overrides the three windows would
// otherwise each repeat: the lines query and its grid, the caption after
// numbering, the work-document data sets, the customer, the reload after a
// save, the print question after the first save and the kind's
// modification check; and the pieces of their windows: the header made
// with the layout builder, the actions and tool bar, the checks and writes
// every save runs around the kind's own.

#include "core/OutputMode.h"
#include "documents/base/BaseDokument.h"
#include "documents/base/DocumentPrintPanel.h"

#include "documents/lines/BarcodeScanner.h"
#include "documents/warehouse/DocumentLinesModel.h"

#include "platform/base/Decimal.h"
#include "platform/db/Query.h"
#include "ui/BaseModalForm.h"
#include "ui/LayoutBuilder.h"

#include <QAbstractItemView>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <initializer_list>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QEvent;
class QPlainTextEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;
class TMirtReports;
struct TDocumentWindowInputs;

// What a warehouse window's kind is made of: the window's class name, the
// document kind, the header's table and query, the lines' table and query,
// the columns a work document keeps of each and the question after the
// first save. The three windows' kinds stand side by side here.
struct TWarehouseKind {
    QString Name;
    int Kind = 0;
    QString Table;
    QString HeaderSql;
    QString LinesTable;
    QString LinesSql;
    QStringList HeaderColumns;
    QStringList LineColumns;
    QString PrintQuestion = QStringLiteral("Czy chcesz wydrukować dokument?");

    static TWarehouseKind Issue();
    static TWarehouseKind Receipt();
    static TWarehouseKind Move();
    static TWarehouseKind Stocktaking();
    static TWarehouseKind InternalOrder();
};

class TWarehouseDocumentForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    // A window of kind K opened with In; a line posted by code (not while a
    // work document loads) passes CheckPostedLine.
    TWarehouseDocumentForm(const TDocumentWindowInputs& In, const TWarehouseKind& K);

    // The audit entry: the create right for a new document, the modify
    // right for a changed one, in the group of the warehouse documents.
    Right CreateRight = Right::CreateWarehouseDocuments;
    Right ModifyRight = Right::ModifyWarehouseDocuments;
    QString AuditGroup = QStringLiteral("Dokumenty magazynowe");

    // The lines of the document (PZ_X_TOWAR, WZ_X_TOWAR, MM_X_TOWAR), their
    // grid and its model.
    kel::db::Query* QTowary = nullptr;
    QTableView* GridPozycje = nullptr;
    TDocumentLinesModel* LinesModel = nullptr;
    // The counterparty's field of a window that has one (the issue and the
    // receipt; the move has none).
    QLineEdit* edtKontrahent = nullptr;
    QLabel* lblDokument = nullptr;
    // The header fields every window has; each window places them.
    QDateTimeEdit* edtData = nullptr;
    QLineEdit* edtOdebral = nullptr;
    QLabel* lblWystawil = nullptr;
    QPlainTextEdit* memUwagi = nullptr;
    QMenu* pmGrid = nullptr;
    // The one warehouse of the issue and the receipt, the warehouses its
    // list offers (id, name), and the counterparty's label.
    QComboBox* cmbMagazyn = nullptr;
    QVector<QPair<int, QString>> Warehouses;
    QLabel* lblKontrahent = nullptr;
    // The document's value under the lines; the remarks' tabs of a window
    // that has more than one.
    QLabel* lblWartosc = nullptr;
    QTabWidget* tabUwagi = nullptr;
    // The line actions of a window whose lines are added, changed and
    // deleted; its related documents and import; the grid's export, print
    // and layout reset.
    QAction* actDodajTowar = nullptr;
    QAction* actEdytujTowar = nullptr;
    QAction* actUsunTowar = nullptr;
    QAction* actDokument = nullptr;
    QAction* actImportXML = nullptr;
    QAction* actExportGrid = nullptr;
    QAction* actPrintGrid = nullptr;
    QAction* actResetGrid = nullptr;
    // The barcode-scanner mode (its toggle, the reader's quantity panel
    // under the header, the keys of the reader) and the data-collector input.
    QAction* actCzytnikKodow = nullptr;
    kel::lines::TDocumentScanner* DocumentScanner = nullptr;
    kel::lines::TScannerPanel* pnlCzytnikKodow = nullptr;
    kel::lines::TScannerInput* Scanner = nullptr;
    QToolButton* btnWczytajZKolektora = nullptr;
    // Asked after the first save of a new document; Yes prints it. Empty:
    // not asked.
    QString PrintQuestion;

    // Whether this window still owes its audit entry.
    bool AuditPending() const { return m_auditPending; }
    // Called from BeforeSave after numbering: writes the entry in the save's
    // transaction when it is owed (a new document always, an existing one
    // when it was changed). The entry stops being owed only when that save
    // commits.
    void WriteAuditOnce(bool WasNew, bool WasModified);
    // A save that went through reads the header and the lines again and
    // shows what the save wrote (DocumentSaved).
    void SaveDocument() override;
    // "Zapisz": saves; a new document is then offered for printing
    // (PrintQuestion, PrintSavedDocument) and the window closes or shows
    // its related documents as the DOCZZ setting says.
    void btnOKClick();

    // From showing into editing: EditModeEntered then sets what the window
    // itself shows for editing.
    void EnterEditMode() override;
    // Into showing only: the collector reads nothing into a shown document.
    void EnterViewMode() override;

    // The header and the lines query of a work document.
    void GetWorkDocumentDataSets(kel::db::Query*& Header, kel::db::Query*& Lines) override;
    // A number given by the save shows in the caption.
    void AssignNumber(bool Force) override;
    // The base's check and the warehouse document's own for this kind.
    bool CanModify() override;
    // A window with a counterparty field: a changed counterparty marks the
    // document modified, a new document shows its address as the field's
    // tip and the header is shown again.
    void SetCustomer(int Id) override;

    // Scanner mode on or off, as its toggle does: the reader's panel shows
    // and the grid takes the focus and the reader's keys.
    void SetScannerMode(bool On);
    bool ScannerMode() const;
    // The goods of a code read by the scanner or the collector: a new line,
    // or more of the line that already holds them. Quantity above 0 is what
    // is added; otherwise the code's pack size, or the reader's quantity
    // for a unit code. An unknown code adds nothing and says nothing; a
    // refusal is shown. True when a line was added or increased.
    bool AddGoodsByCode(const QString& Code, const kel::Decimal& Quantity);
    // "Wczytaj z kolektora" shows with a data collector (ELZABKOL), usable
    // while the document is edited.
    void ShowCollectorButton();
    bool CollectorButtonShown() const;
    // "Wczytaj z kolektora": every code of the collector's file through
    // AddGoodsByCode, until the first refusal. True when the collector
    // program ran.
    bool ReadFromCollector();

    // Whether the user holds the modify right, in every one of Warehouses.
    bool ModifyAllowedIn(const QVector<int>& Warehouses);
    // The save's right (create for a new document, modify for one that
    // exists) in every one of Warehouses; a refusal is shown.
    bool SaveAllowedIn(const QVector<int>& Warehouses);

    int LineCount() const;
    // Whether the column of Field shows; shows or hides it.
    bool FieldShown(const QString& Field) const;
    void ShowField(const QString& Field, bool On);
    // Writes a value typed into a line cell of a window whose lines are
    // edited in place (the grid's writer); false keeps the old value.
    virtual bool WriteLineValue(int /*Row*/, const QString& /*Field*/, const QVariant& /*Value*/) { return false; }
    // The warehouse of the issue or receipt (X_MAGAZYN); 0 when none.
    int CurrentWarehouseId() const;
    // The save's questions, before anything of it is claimed, numbered or
    // locked: the pending edit and line posted, the rights in
    // SaveWarehouses, the kind's SaveChecks. False when the save stops (the
    // user was told or said no).
    bool ValidateDocument() override;
    // The save's writes every kind shares, inside its savepoint, asking
    // nothing: the kind's WriteBeforeNumbering, numbering, the audit entry,
    // the header posted, then AfterNumbering. A failure throws.
    bool BeforeSave() override;
    // The header's fields, shown while the window fills itself in: the
    // common ones, the counterparty's name, then ShowHeader.
    void UpdateHeaderView() override;
    // The window's own: a change updates whether its warehouses can change.
    void SetModified(bool Value) override;
    // Whether a column with this caption is shown.
    bool ColumnShown(const QString& Caption) const;

    // Before printing: a printed document is printed again only after the
    // user says so, and only by a user who may modify it.
    bool MayPrintAgain();

    // Runs Step on the window's connection under a savepoint: a failed
    // statement is undone, shown once, and the answer is false; the
    // transaction stays usable.
    bool RunStep(const std::function<void()>& Step);

    // Opens a window that works on this document through its named
    // launcher (the document id and the window's connection go with it);
    // a window that is not built yet says so. True when it ran.
    bool RunDocumentLauncher(const QString& Name, bool Modal = true);

    // The bold title of the document over its header, added to MainPanel.
    QLabel* AddTitleLabel(const QString& Text);
    // Whether Event is the Delete key, alone or with Ctrl, pressed on Grid:
    // it never removes a line (the delete action does), so the windows
    // swallow it.
    static bool IsSwallowedDeleteKey(const QObject* Watched, const QObject* Grid, const QEvent* Event);
    // Reads the lines or the header again on the window's connection (a
    // failure shown once) and shows them; false when the read failed.
    bool ReloadLines(kel::db::Query* Lines);
    virtual bool ReloadHeader();
    // The print dialog of Template with the window's print options
    // (Options, given back to the window afterwards); the output mode on
    // OK, nothing when cancelled.
    std::optional<OutputMode> RunPrintDialog(const QString& Template, QWidget* Options);

    // "Zmień numer": the number-change launcher for the window's kind and
    // subtype; IDX and NR of the header take the number it accepts (the
    // save checks it again) and NumberChanged rebuilds what shows it.
    void ChangeNumber();
    virtual void NumberChanged() { UpdateCaption(); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // The scanner toggle's state goes to CZYTKOD when a window that offers
    // the scanner closes.
    void closeEvent(QCloseEvent* Event) override;

    // What a code added: a line, nothing (unknown code, no batch, no
    // stock; said where the user must know), or a refusal the window showed,
    // which stops a collector import.
    enum class TScanResult { Added, Ignored, Refused };
    TScanResult AddScannedCode(const QString& Code, const kel::Decimal& Quantity);
    // The kind's part: Goods (resolved from the code) added with Quantity
    // (the caller's, 0 from the scanner).
    virtual TScanResult AddScannedGoods(const kel::lines::TScannedGoods& Goods, const kel::Decimal& Quantity) = 0;
    // Whether codes may be taken now (the move's warehouses); a refusal is shown.
    virtual bool ScanAllowed() { return true; }
    // The shared end of a kind's part: the first line of Goods gets Added
    // more, else a new line is inserted with Fill setting its values (LP
    // comes last) and AfterInsert runs on its id in the same step; then the
    // lines are numbered again by Renumber and shown.
    TScanResult PutScannedGoods(int Goods, const kel::Decimal& Added,
                                const std::function<void()>& Fill,
                                const std::function<void(int LineId)>& AfterInsert,
                                const std::function<void(kel::db::Connection&, int)>& Renumber,
                                const std::function<void(int LineId)>& AfterIncrease = nullptr);
    // The quantity of Goods on this document's lines.
    kel::Decimal GoodsQuantityOnDocument(int Goods);
    // The window title, the caption strip and the title label.
    virtual void UpdateCaption() {}
    // The title with Prefix and the number (Suffix after it in the window
    // title); the title label says its title and Prefix when TitledLabel.
    void ShowCaption(const QString& Prefix, const QString& Suffix, bool TitledLabel);
    // The save's parts of a kind: the warehouses whose rights it needs; its
    // checks and questions, run before the save claims or locks anything
    // (false stops the save; a refusal is shown); its writes before
    // numbering and after numbering and the audit entry, inside the save's
    // savepoint, which show nothing and throw kel::db::DbError or
    // kel::KelException to undo the whole save.
    virtual QVector<int> SaveWarehouses() { return {CurrentWarehouseId()}; }
    virtual bool SaveChecks(bool WasNew, bool WasModified) = 0;
    virtual void WriteBeforeNumbering(bool /*WasNew*/, bool /*WasModified*/) {}
    virtual bool AfterNumbering(bool /*WasModified*/) { return true; }
    // The kind's header fields (Field reads one), shown while the window
    // fills itself in.
    virtual void ShowHeader() {}
    kel::db::Field HeaderField(const char* Name) const;
    // Whether the warehouses may change now (a window with lines keeps them).
    virtual void UpdateWarehouseEditable();
    // A counterparty chosen in the customer picker (Filter typed ahead).
    void PickCounterparty(const QString& Filter = QString());
    // What a committed save changes on screen beyond the re-read data.
    virtual void DocumentSaved() { UpdateCaption(); }
    // Editing has begun on a document that was only shown.
    virtual void EditModeEntered() {}
    // Prints the document just saved, when the user answered Yes.
    virtual void PrintSavedDocument() {}

    // A line about to be posted by code: a refusal throws kel::db::DbError,
    // which keeps the line out.
    virtual void CheckPostedLine(kel::db::Query& Line) = 0;
    // GridPozycje with LinesModel on QTowary, rows selected in Mode (else as
    // the view does), values typed in place going to WriteLineValue while
    // the document is edited; a click on a serial-number cell calls
    // OpenSerialNumbers.
    void CreateLinesGrid(std::optional<QAbstractItemView::SelectionMode> Mode = std::nullopt);
    virtual void OpenSerialNumbers(int Row) = 0;
    // An action of the window; Tag 1 keeps it available while the document
    // is only shown.
    QAction* MakeAction(const QString& Name, const QString& Text, int Tag);
    // The window's tool bar under the caption, with Actions on it.
    QToolBar* AddToolBar(const QString& Title, const QString& Name, std::initializer_list<QAction*> Actions);
    // The line actions (add on Insert, change, delete on Shift+Delete,
    // running Add, Edit and Delete) and the grid's export, print and layout
    // reset, wired to the grid.
    void MakeLineActions(const std::function<void()>& Add, const std::function<void()>& Edit,
                         const std::function<void()>& Delete);
    void MakeGridActions();
    // The counterparty's action ("Kontrahent", Ctrl+K) and Button, both
    // opening the customer picker.
    QAction* MakeCounterpartyAction(const QString& Name, QToolButton* Button);
    // "Korzystaj z czytnika kodów kreskowych" on F2: toggled, it switches the
    // scanner mode, whose keys form one code when they come at most PauseMs
    // apart.
    void MakeScannerAction(int PauseMs);
    // The printed descriptions' actions: this company's, then the
    // counterparty's, with their texts and what each opens.
    void SetPrintedTextActions(const QString& CompanyText, const std::function<void()>& Company,
                               const QString& CounterpartyText, const std::function<void()>& Counterparty);
    // The print action runs Print instead of the base's.
    void SetPrintAction(const std::function<void()>& Print);
    // A goods picker of the lines (the issue's, the receipt's, the move's).
    using TLinePicker = TBaseForm* (*)(QWidget*, kel::db::Connection*, kel::db::Query*, const QVariantMap&,
                                       kel::db::Query*, int);
    // Picker on the lines with Values: true when it added lines; otherwise
    // the lines are shown again.
    bool RunLinePicker(TLinePicker Picker, const QVariantMap& Values);
    // Picker on the lines of the issue or receipt: Values with the
    // warehouse, the date and the current line's goods; nothing when no
    // warehouse is chosen (said).
    bool PickLines(TLinePicker Picker, QVariantMap Values);
    // The current line, posted header first, for a line editor: its id and
    // goods; nothing when there is none or the header could not be posted.
    struct TLineAtHand {
        int Id = 0;
        int Goods = 0;
    };
    std::optional<TLineAtHand> StartLineEdit();
    // Delete removes line LineId on the window's connection (a failure
    // shown), then Then shows what is left; the wait cursor shows meanwhile.
    void DeleteLine(int LineId, const std::function<void(kel::db::Connection&, int)>& Delete,
                    const std::function<void()>& Then);
    // The serial-number column (NUMERY) shows when some line has serials.
    void ShowSerialColumn(const std::function<bool(int Row)>& HasSerials);
    // The history of Row's goods through its cost rows, under the document's
    // number in NumberField.
    void ShowLineCostHistory(int Row, const QString& NumberField);
    // The grid takes the focus on the first line's Column (a window with lines).
    void FocusFirstLine(int Column);
    // A new document of an internal subtype keeps no counterparty, whatever
    // the opener passed.
    void DropCounterpartyOf(bool Internal);
    // Fills cmbMagazyn with the warehouses offered (IssueWarehouses) for a
    // return to ReturnReceipt (0: none).
    void LoadWarehouses(int ReturnReceipt);
    // A new document keeps no warehouse its list does not offer (inactive).
    void DropUnofferedWarehouse(int Warehouse);
    // The header, the lines and the caption shown after loading.
    void ShowLoadedDocument();
    // "Dokument": a menu button on Bar holding Actions.
    void AddDocumentMenu(QToolBar* Bar, std::initializer_list<QAction*> Actions);
    // "Wczytaj z kolektora" on Bar, shown only with a data collector.
    QToolButton* AddCollectorButton(QToolBar* Bar);
    // The end of the tool bar: Actions, then "Wczytaj z kolektora".
    void AddToolBarTail(QToolBar* Bar, std::initializer_list<QAction*> Actions);
    // pmGrid, the grid's context menu with Actions; BeforeShow sets what
    // they may do for the lines at hand.
    void AddGridMenu(std::initializer_list<QAction*> Actions, const std::function<void()>& BeforeShow);
    // The grid menu of a window whose lines are added, edited and deleted
    // (MakeLineActions): edit and delete need a line and edit mode, History
    // a line.
    void AddLineGridMenu(QAction* History);
    // The header's editors as every window makes them, for its layout: the
    // counterparty field (read-only; a typed key opens the picker), the
    // look of a warehouse list, the date, the received-by field, the
    // issued-by label.
    kel::layout::Item CustomerField();
    static void WarehouseComboLook(QComboBox* Combo);
    kel::layout::Item DateEdit();
    kel::layout::Item ReceivedByEdit();
    kel::layout::Item IssuedByLabel();
    // The title (AddTitleLabel) and the header's panel ("pnlTop") laid out
    // by Header, on MainPanel.
    QWidget* AddHeaderPanel(const QString& Title, const kel::layout::Layout& Header);
    // The header of the issue and the receipt: the counterparty over the
    // width with Buttons beside it over two rows, the warehouse
    // (WarehouseCaption) and the date, the received-by field and Second,
    // the issued-by label and Third.
    QWidget* AddCounterpartyHeader(const QString& Title, const QString& WarehouseCaption, kel::layout::Item Buttons,
                                   std::initializer_list<kel::layout::Item> Second,
                                   std::initializer_list<kel::layout::Item> Third);
    // lblWartosc on its own line under the lines, to the right.
    void AddValueLabel();
    // tabUwagi with memUwagi on its first tab "Uwagi".
    void AddRemarksTabs();
    // A header field follows Combo's choice.
    void BindCombo(QComboBox* Combo, const QString& Field);
    // The print dialog's panel: its number of copies, the logo unless
    // Logo is false, the window's own options added below.
    kel::documents::TDocumentPrintPanel* BuildPrintPanel(bool Logo = true);
    // Prints through Print with the chosen output mode, remembers the logo
    // setting and marks the document printed in Table when Print returns 0.
    void PrintDocument(const QString& Template, const QString& Table,
                       const std::function<int(TMirtReports&)>& Print);
    // Reads the logo setting and the scanner and collector options of a
    // loaded document.
    void LoadPrintAndScannerOptions(bool ScannerAllowed);

    // The date, received-by, remarks and issued-by fields: shown from the
    // header (while the window fills itself in) and written back to it; a
    // window without one of them (the internal order has no received-by)
    // leaves it out.
    void ShowCommonHeader();
    void BindCommonHeader();
    // Writes Value into Field of the header while the user edits it (never
    // while the window fills itself in); false when nothing was written.
    bool SetHeaderValue(const QString& Field, const QVariant& Value);
    // The kind's abbreviation and a blank ("WZ ", "PW "); Fallback when the
    // database cannot say.
    QString DocumentPrefix(const QString& Fallback) const;
    // After lines were written by a step of their own (the picker, an
    // import, a delete): Renumber numbers them again, lines and header are
    // read again and the document counts modified. False when a step
    // failed (shown).
    bool LinesRewritten(const std::function<void(kel::db::Connection&, int)>& Renumber);
    // A typed or stored amount (empty: 0) and one shown with a decimal comma.
    static kel::Decimal DecimalOf(const QVariant& V);
    static QString CommaText(const kel::Decimal& D, int Places);
    // A number typed into a cell: the amount, or an empty value for blank
    // text; nothing (the refusal shown) when the text is not a number.
    std::optional<std::optional<kel::Decimal>> TypedNumber(const QVariant& Value);
    // A value typed into the cell of Field as the line stores it: a number
    // (TypedNumber) as its text for one of NumericFields, else as typed;
    // nothing when it was refused (shown).
    std::optional<QVariant> TypedCell(const QString& Field, const QVariant& Value,
                                      std::initializer_list<const char*> NumericFields);
    // The refusal Lookup finds for a value (empty: it may be taken); a
    // lookup that fails refuses it with its error rather than let it through.
    QString LookedUpRefusal(const std::function<QString(kel::db::Connection&)>& Lookup);
    // A refusal is shown; true when there was one.
    bool Refused(const QString& Refusal);
    // The warehouse a new line goes into, after the pending edits are
    // posted; 0 when there is none (said, and Combo takes the focus).
    int WarehouseForNewLine(QWidget* Combo);
    // The values every new header starts with: now, the warehouse in
    // WarehouseField (the opener's parameter WarehouseParam, else the
    // current one), the user.
    QVariantMap NewHeaderValues(const QString& WarehouseField, int WarehouseParam);
    // A new issue's or receipt's: NewHeaderValues in X_MAGAZYN (the
    // opener's second parameter), the subtype in SubtypeField (the first,
    // else DefaultSubtype) and the counterparty (the third, when given).
    QVariantMap NewCounterpartyHeaderValues(const QString& SubtypeField, int DefaultSubtype);
    // Inserts the new header with Values and this session; its id.
    int InsertNewHeader(QVariantMap Values);
    // Fills Combo with Rows (id, name) and selects Current, silently.
    static void FillWarehouseCombo(QComboBox* Combo, const QVector<QPair<int, QString>>& Rows, int Current);
    // Editor (a line editor with SetGoods, Bind and ShowModal) on the
    // current line of QTowary; false when it could not start or was
    // cancelled (the line is then as it was). The caller posts.
    template <class Editor>
    bool RunLineEditor(Editor& E)
    {
        E.SetGoods(QTowary->field(QStringLiteral("TOWAR")).asString(), QTowary->field(QStringLiteral("SYMBOL")).asString());
        if (!RunStep([this] { QTowary->edit(); }))
            return false;
        E.Bind(*QTowary);
        if (E.ShowModal() != mrOk) {
            QTowary->cancel();
            UpdateLinesView();
            return false;
        }
        return true;
    }
    // A typed value of the current line: Set writes it, the line is
    // posted, AfterPost runs, line and header are read again and shown; the
    // document counts modified. False (the line as it was) when a step failed.
    bool WriteCurrentLine(const std::function<void()>& Set, const std::function<void()>& AfterPost = nullptr);
    // The grid's columns and their widths.
    void ApplyLineColumns(const QVector<TLineColumn>& Columns);
    // The grid reads the lines again (their own reactions off meanwhile).
    void ReloadLinesModel();
    // A column of the lines grid.
    static void AddLineColumn(QVector<TLineColumn>& Columns, const QString& Field, const QString& Caption, bool Editable,
                              int Width, bool Numeric = false, const QString& EditField = QString());
    // The columns of Fields show their numbers as Shown (money, quantities).
    static void ShowNumbersAs(QVector<TLineColumn>& Columns, TLineNumber Shown, std::initializer_list<const char*> Fields);
    // Posts the line an editor changed (AfterPost then runs in the same
    // step; a failure undoes the line), reads lines and header again; the
    // document counts modified.
    void FinishLineEdit(const std::function<void()>& AfterPost = nullptr);
    // Moves QTowary to the grid's current line (the first when none is
    // current) of a document being edited; false when there is none.
    bool PosCurrentLine();
    // The print action: a printed document only after the reprint question,
    // then saved (its checks first) and printed through Print.
    void SaveAndPrint(const std::function<void()>& Print);
    // Moves QTowary to Row.
    bool PosLine(int Row);
    // The document line Line was taken from (its cost row), into Kind and
    // SourceLine (0 when none); false when the read failed (shown).
    bool LineSource(int Line, int& SourceKind, int& SourceLine);
    // Opens a line's serial numbers through Show: a document only shown is
    // looked at read-only on a transaction of its own, which it leaves as
    // it was; otherwise on the window's, and the document counts modified.
    void RunSerialNumbers(const std::function<void(kel::db::Connection*, bool)>& Show, bool ReadOnly);
    // The serial numbers of line LineId of this document (Pieces of Goods,
    // taken from SourceLine of SourceKind, in Warehouse) through
    // RunSerialNumbers; read-only without the serial-number right.
    void ShowDocumentSerials(int LineId, int Goods, int Pieces, int SourceKind, int SourceLine, int Warehouse);
    bool SerialsReadOnly() const;
    // A double click on a line outside its serial-number cell runs Open
    // when the cell cannot be edited there (or the document is only shown).
    void OnLineDoubleClick(const std::function<void()>& Open);
    // The printed description of this company (Field), or of the
    // counterparty with its EU block for one from abroad; false when not
    // changed.
    bool EditOwnCompanyText(const QString& Caption, const QString& Label, const QString& Field);
    bool EditCounterpartyText(const QString& Caption, const QString& Label, const QString& Field);
    // A printable key typed into the counterparty field opens the picker
    // with it (Text); the key is taken then.
    bool IsCustomerTypeAhead(const QObject* Watched, const QEvent* Event, QString& Text) const;

    static inline const QString kKel = QStringLiteral("Kel");
    // True while the window writes its own controls (changes are not the user's).
    bool m_filling = false;
    kel::documents::TDocumentPrintPanel* m_printPanel = nullptr;

private:
    bool editPrintedText(const QString& Caption, const QString& Label, const QString& Field, bool OwnCompany);

    QString m_title;
    bool m_auditPending = true;
    bool m_auditInSave = false;
    QAction* m_collectorAction = nullptr;
    QString m_linesTable;
    QString m_documentField;
};

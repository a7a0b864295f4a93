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
// modification check.

#include "documents/base/BaseDokument.h"

#include <QAbstractItemView>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <initializer_list>
#include <optional>

class QAction;
class QCheckBox;
class QEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTableView;
class QToolBar;
class QToolButton;
class TDocumentLinesModel;
class TMirtReports;

class TWarehouseDocumentForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    TWarehouseDocumentForm(QWidget* Owner, kel::db::Connection* Connection, bool Modal);

    // The audit entry: the create right for a new document, the modify
    // right for a changed one, in the group of the warehouse documents.
    int CreateRight = 402;
    int ModifyRight = 403;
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
    // The barcode-scanner mode and the data-collector input.
    QAction* actCzytnikKodow = nullptr;
    QToolButton* btnWczytajZKolektora = nullptr;
    // Asked after the first save of a new document; Yes prints it.
    QString PrintQuestion = QStringLiteral("Czy chcesz wydrukować dokument?");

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

    // Whether the user holds the modify right, in every one of Warehouses.
    bool ModifyAllowedIn(std::initializer_list<int> Warehouses);
    // The save's right (create for a new document, modify for one that
    // exists) in every one of Warehouses; a refusal is shown.
    bool SaveAllowedIn(std::initializer_list<int> Warehouses);

    int LineCount() const;
    // Whether a column with this caption is shown.
    bool ColumnShown(const QString& Caption) const;

    // Before printing: a printed document is printed again only after the
    // user says so, and only by a user who may modify it.
    bool MayPrintAgain();

    // Runs Step on the window's connection under a savepoint: a failed
    // statement is undone, shown once, and the answer is false; the
    // transaction stays usable.
    bool RunStep(const std::function<void()>& Step);
    // A value read on the window's connection (throws kel::db::DbError).
    QVariant ValueOn(const QString& Sql, const QVariantList& Params);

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
    std::optional<int> RunPrintDialog(const QString& Template, QWidget* Options);

    // "Zmień numer": the number-change launcher for the window's kind and
    // subtype; IDX and NR of the header take the number it accepts (the
    // save checks it again) and NumberChanged rebuilds what shows it.
    void ChangeNumber();
    virtual void NumberChanged() { UpdateCaption(); }

protected:
    // The window title, the caption strip and the title label.
    virtual void UpdateCaption() {}
    // What a committed save changes on screen beyond the re-read data.
    virtual void DocumentSaved() { UpdateCaption(); }
    // Prints the document just saved, when the user answered Yes.
    virtual void PrintSavedDocument() {}

    // The lines query on Sql, written to Table; a changed field marks the
    // document modified unless the window is filling or only shows it.
    void CreateLinesQuery(const QString& Sql, const QString& Table);
    // GridPozycje with LinesModel on QTowary, rows selected in Mode (else as the view does); a
    // click on a serial-number cell calls OpenSerialNumbers.
    void CreateLinesGrid(std::optional<QAbstractItemView::SelectionMode> Mode = std::nullopt);
    virtual void OpenSerialNumbers(int Row) = 0;
    // An action of the window; Tag 1 keeps it available while the document
    // is only shown.
    QAction* MakeAction(const QString& Name, const QString& Text, int Tag);
    // The window's tool bar under the caption, with Actions on it.
    QToolBar* AddToolBar(const QString& Title, const QString& Name, std::initializer_list<QAction*> Actions);
    // "Dokument": a menu button on Bar holding Actions.
    void AddDocumentMenu(QToolBar* Bar, std::initializer_list<QAction*> Actions);
    // "Wczytaj z kolektora" on Bar, shown only with a data collector.
    QToolButton* AddCollectorButton(QToolBar* Bar);
    // The grid's export, print and layout-reset actions.
    void ConnectGridActions(QAction* Export, QAction* Print, QAction* Reset);
    // The copies and logo of the print dialog; the issue adds its own.
    QWidget* BuildPrintPanel();
    // Prints through Print with the chosen output mode, remembers the logo
    // setting and marks the document printed in Table when Print returns 0.
    void PrintDocument(const QString& Template, const QString& Table,
                       const std::function<int(TMirtReports&)>& Print);
    // Reads the logo setting and the scanner and collector options of a
    // loaded document.
    void LoadPrintAndScannerOptions(bool ScannerAllowed);

    // Writes Value into Field of the header while the user edits it (never
    // while the window fills itself in); false when nothing was written.
    bool SetHeaderValue(const QString& Field, const QVariant& Value);
    // The kind's abbreviation and a blank ("WZ ", "PW "); Fallback when the
    // database cannot say.
    QString DocumentPrefix(const QString& Fallback) const;
    // Moves QTowary to Row.
    bool PosLine(int Row);
    // The document line Line was taken from (its cost row), into Kind and
    // SourceLine (0 when none); false when the read failed (shown).
    bool LineSource(int Line, int& SourceKind, int& SourceLine);
    // Opens a line's serial numbers through Show: a document only shown is
    // looked at read-only on a transaction of its own, which it leaves as
    // it was; otherwise on the window's, and the document counts modified.
    void RunSerialNumbers(const std::function<void(kel::db::Connection*, bool)>& Show, bool ReadOnly);
    // The printed description of this company (Field), or of the
    // counterparty with its EU block for one from abroad; false when not
    // changed.
    bool EditOwnCompanyText(const QString& Caption, const QString& Label, const QString& Field);
    bool EditCounterpartyText(const QString& Caption, const QString& Label, const QString& Field);
    // A printable key typed into the counterparty field opens the picker
    // with it (Text); the key is taken then.
    bool IsCustomerTypeAhead(const QObject* Watched, const QEvent* Event, QString& Text) const;

    // True while the window writes its own controls (changes are not the user's).
    bool m_filling = false;
    QWidget* m_printPanel = nullptr;
    QSpinBox* m_copies = nullptr;
    QCheckBox* m_logo = nullptr;

private:
    bool m_auditPending = true;
    bool m_auditInSave = false;
};

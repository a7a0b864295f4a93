#pragma once

// The base of every document window and of the report windows the document
// opener creates. A document window runs on its own transaction connection
// for its whole life: a new document's header row is inserted in that
// transaction when the window opens (so lines can point at it at once) and
// disappears when the window is closed without saving; an existing
// document is shown read-only until Modify. A save numbers a new document,
// writes everything and commits once; a failed save is undone back to where
// it started (number included) and the window stays open with what the
// user typed. README.md beside this file shows how a window derives.

#include "core/OutputMode.h"
#include "core/Rights.h"
#include "ui/BaseDetailForm.h"

#include "core/KelException.h"
#include "documents/base/DocumentNumbering.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolBar;
class QToolButton;
class QWidget;

// A save refused because another workstation saved the document after this
// window read it; the save rolls back and the window offers to read the
// document again.
class EDocumentSavedElsewhere : public kel::KelException {
public:
    EDocumentSavedElsewhere();
};

// The vertical strip beside the document that shows its number.
class TDocumentCaptionStrip : public QWidget {
    Q_OBJECT
public:
    explicit TDocumentCaptionStrip(QWidget* Parent = nullptr);
    QString Text() const { return m_text; }
    void SetText(const QString& Text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QString m_text;
};

class TBaseDokumentForm : public TBaseDetailForm {
    Q_OBJECT
public:
    // The opener's constructor: no parent control, the window keeps the
    // transaction connection (and frees it on destroy when it owns it).
    TBaseDokumentForm(QWidget* Owner, kel::db::Connection* Connection, bool Modal);
    ~TBaseDokumentForm() override;

    static QString NewDocumentText() { return QStringLiteral("- Nowy dokument"); }
    static QString ProvisionalNumberText() { return QStringLiteral("00000000"); }

    // ---- Components ----
    // The header query (descendants give its SQL and table: SetHeaderQuery)
    // and a spare one, both on the window's connection.
    kel::db::Query* QDokument = nullptr;
    kel::db::Query* QCMD = nullptr;
    // The related documents (RelatedDocumentsSql), read on the window's
    // connection and closed again.
    kel::db::Query* qRelativeDocs = nullptr;

    QAction* actDrukuj = nullptr;
    QAction* actZmienNumer = nullptr;
    QAction* actWykonajRaport = nullptr;
    QAction* actFirmaWdrazajacaEdit = nullptr;
    QAction* actKontrahentEdit = nullptr;
    QAction* actModify = nullptr;
    QAction* actZapiszXML = nullptr;
    QAction* actZapiszPDF = nullptr;
    QAction* actSendEMail = nullptr;

    QToolBar* PasekDokumentu = nullptr;
    QAction* btnZapisz = nullptr;
    QAction* btnZmianaNumeru = nullptr;
    QAction* btnAnuluj = nullptr;
    QAction* btnModyfikuj = nullptr;
    QAction* btnDrukuj = nullptr;
    QAction* btnZapiszPDF = nullptr;
    QAction* btnSendEmail = nullptr;
    QToolButton* btnRelativeDocs = nullptr;
    QAction* btnRelativeDoc = nullptr;

    QScrollArea* ScrollBox = nullptr;
    // Where descendants put the document's controls.
    QWidget* MainPanel = nullptr;
    TDocumentCaptionStrip* CaptionStrip = nullptr;

    QWidget* pnlProfil = nullptr;
    QComboBox* cmbProfil = nullptr;
    struct TProfileRow {
        int Id = 0;
        QString Name;
    };
    QVector<TProfileRow> mdProfil;

    // ---- State ----
    int DocumentId = 0;
    int LoadedId = 0;
    bool IsNew = false;
    bool Modified = false;
    bool Saved = false;
    bool ViewMode = false;
    bool ViewModeAllowed = true;
    bool ModifyAllowed = false;
    int CloseMode = 2;  // 0 after a save, 1 cancelled, 2 undecided (ask)
    bool Closing = false;
    bool CloseBlocked = false;
    bool OperationRunning = false;
    bool LoadingWorkDocument = false;
    int CustomerId = 0;
    QString CustomerField = QStringLiteral("X_FIRMA");
    bool CustomerChanged = false;
    int ProfileId = 0;
    int Idx = 0;
    QString NumberText;
    QString NumberingTable;
    QString SessionTable;
    QString CaptionText;
    int Kind = 0;
    int Subtype = 0;
    int CashDeskId = 0;
    bool Printed = false;
    int WindowNumber = 0;
    // Where the close handler writes DocumentId: WindowNumber, or the
    // opener's result for a modal window.
    int* ResultTarget = nullptr;
    QVariantList Params;
    bool SaveSucceeded = false;
    // The columns of the header and line datasets a user types: the only
    // ones a work-document file may set (descendants fill them).
    QStringList WorkDocumentHeaderColumns;
    QStringList WorkDocumentLineColumns;

    // What a save says when another workstation saved the document after
    // this window read it (the question offering to read it again), and
    // what a statement of the window says when another workstation holds
    // the document's rows past the lock limit.
    static QString SavedElsewhereMessage();
    static QString EditedElsewhereMessage();
    // What a save or a commit says when the window's transaction can no
    // longer be used (an earlier statement failed without a savepoint, or
    // the session is gone): nothing can be stored, the window keeps what
    // was typed, and a window that writes work documents says where to put
    // it.
    static QString TransactionLostMessage(bool OffersWorkDocument);
    // False, after telling the user with TransactionLostMessage, when the
    // window's transaction can no longer be used; nothing is changed.
    bool CheckTransactionUsable();
    // The text of a failure of the window's own statements: the lock limit
    // as EditedElsewhereMessage, anything else as the error says.
    static QString DocumentErrorText(const std::exception& Error);
    // Runs Operation under a savepoint of the window's transaction: a
    // failure rolls back to it and its text is shown once (as
    // DocumentErrorText gives it). True when the operation went through.
    bool RunShowingErrorUnderSavepoint(const std::function<void()>& Operation);
    // "Zmień numer" in edit mode: the number dialog for the header's number
    // in the subtype's series; on OK the header's IDX and NR take the new
    // number under a savepoint (a failure shown once) and the window is
    // modified. True when the number changed; the window then shows it.
    bool ChangeHeaderNumber(int Subtype);
    // Drops everything of this window (its transaction is rolled back), closes
    // it and opens the document again in a new window of its type, as the
    // document now stands in the database.
    void ReloadDocument();
    // The save count of the document as this window read it (see
    // DOKUMENT_WERSJA); 0 for a document no window has saved yet.
    int ReadSaveCount() const { return m_saveCountRead; }

    // The number was given by the user ("Zmień numer") and not saved yet:
    // the save checks it once more under the numbering lock.
    bool NumberChangedByUser = false;

    // The lock the check of a changed number takes (kind, the receipt's or
    // issue's subtype, year of the document's date); none when the number
    // was not changed. A save that locks several series at once includes it.
    QVector<TNumberingScope> ChangedNumberScopes() const;
    // Inside the save: the changed number's series locked and the number
    // looked up again among the kind's other documents. Throws
    // kel::KelException (the save rolls back) when one carries it by now.
    void CheckChangedNumber();
    // The text of that refusal.
    static QString ChangedNumberTakenMessage(const QString& Number);

    // ---- Virtual operations ----
    virtual void SetModified(bool Value);
    // Numbers a new document (Force: renumber any). Throws on failure; the
    // save that calls it rolls back.
    virtual void AssignNumber(bool Force);
    virtual bool BeforeSave();
    // The whole save: ValidateDocument, then under one savepoint BeforeSave,
    // StoreDocument and the stock recalculation, then one commit. Sets
    // SaveSucceeded. Descendants override ValidateDocument and
    // StoreDocument rather than this.
    virtual void SaveDocument();
    virtual void StoreCustomerDefaults();
    virtual void EnterViewMode();
    virtual void EnterEditMode();
    virtual void ClearDocumentFlag(const QString& Table, const QString& Field, int Id);
    virtual bool CanModify() { return true; }
    // The datasets a work document stores: none in the base. A window that
    // gives a header is offered "Zapisz jako dokument roboczy" on its Save
    // button; Lines may stay null (cash and bank documents).
    virtual void GetWorkDocumentDataSets(kel::db::Query*& Header, kel::db::Query*& Lines)
    {
        Header = nullptr;
        Lines = nullptr;
    }
    // The editors show the header dataset again / the line grid its rows
    // (after a work document was loaded into them).
    virtual void UpdateHeaderView() {}
    virtual void UpdateLinesView() {}
    virtual void BeginOperation() { OperationRunning = true; }
    virtual void EndOperation() { OperationRunning = false; }
    // Rebuilds the related-document buttons from RelatedDocumentsSql: one
    // row gives a single button captioned with its number, several a
    // drop-down "Powiązane dokumenty", none neither.
    virtual void RefreshRelatedDocuments();
    // The related documents' SQL, with the parameter :DOC_ID and the fields
    // x_doc (id), typdokumentu (kind) and nr_doc (number); empty: none.
    virtual QString RelatedDocumentsSql() const { return QString(); }
    virtual void ShowFirmaWdrazajacaEdit();
    virtual void EnableFirmaWdrazajacaEdit();
    virtual void ShowKontrahentEdit();
    virtual void EnableKontrahentEdit();
    virtual void SetCustomer(int Id);
    virtual void ApplyCustomerDefaults();
    virtual void LoadDocument(int Id);
    virtual void PrepareShow(bool& CanShow);
    // Reads a work-document file into this new document: refused with
    // "Nieprawidłowy rodzaj dokumentu." for another kind or subtype; else
    // the declared header columns, then one line per item linked to this
    // document. A file that cannot be read or a value that does not fit
    // changes nothing. Field reactions stay off while it runs.
    virtual void LoadWorkDocument(const QString& FileName);

    // Checks before anything of a save is written; false after telling the
    // user why (the save stops, nothing changed).
    virtual bool ValidateDocument() { return true; }
    // Writes what the descendant keeps besides the header (lines, linked
    // documents) inside the save's savepoint. Throws kel::db::DbError or
    // kel::KelException to make the whole save undo.
    virtual void StoreDocument() {}
    // The document's own printout, PDF and mail (after the base has
    // committed); empty in the base.
    virtual void PrintDocument() {}
    virtual void SavePdfDocument() {}
    virtual void SendDocumentByEmail() {}

    // ---- Other operations ----
    // Opens a related document (kind and id; nothing when either is 0) on a
    // new transaction connection through the document opener; a pro forma
    // invoice opens in pro forma mode.
    // Opens a related document in a window of its own on a transaction of
    // its own; with an action the window runs that output at once.
    void OpenRelatedDocument(int RelatedKind, int RelatedId, std::optional<OutputMode> Action = std::nullopt);
    // Writes the work-document file of the datasets (the current header
    // record with its pending edits, every line) through a temporary file.
    // Throws kel::xml::XmlError when the file cannot be written.
    void SaveWorkDocument(kel::db::Query* Header, kel::db::Query* Lines, const QString& FileName);
    // The action "Zapisz jako dokument roboczy": asks for the name, checks
    // it and the folder, asks before replacing a file, writes it.
    void actZapiszXMLExecute();
    // Stores the customer defaults, commits (stock recalculation first) and
    // starts the next transaction. False when the commit failed: everything
    // of the transaction is gone and the user was told.
    bool CommitDocument();
    // Mode 0: a new document is saved first; then the window closes.
    void CloseDocument(int Mode);
    static void SetControlsEnabled(QWidget* Control, bool Enabled);
    void SetDocumentFlag(const QString& Table, const QString& Field, int Id);
    void MarkDuplicate(const QString& Table, int Id, const QDate& Date);
    static void FormatRateCaption(int CurrencyId, const QString& CurrencyName, QString& Text, const QDate& Date);
    // The hint of a document's rate: the table day it is of; for a foreign
    // currency without a rate day "Brak określonej daty dla kursu waluty.";
    // nothing for the home currency.
    static QString RateDateHint(int CurrencyId, const QString& CurrencyName, const QVariant& RateDate);
    int GetProfileId() const { return ProfileId; }
    bool UsesProfiles() const;

    // Inserts the header row of a new document into Table (a document table
    // of the numbering list) inside the window's transaction and returns
    // its id (INSERT ... RETURNING ID, values bound, column names quoted).
    int InsertHeaderRow(const QString& Table, const QVariantMap& Values);
    // The header query: SQL with an :ID parameter and the table it writes to.
    void SetHeaderQuery(const QString& Sql, const QString& Table);
    // Opens the header query for DocumentId and connects its field changes
    // to SetModified(true); loading itself raises none.
    void OpenHeader();
    // Queries of the window that view mode makes read-only besides the
    // header (lines, ...).
    void AddDocumentQuery(kel::db::Query* Query);
    // Posts a pending header edit under a savepoint; false (the user told,
    // the edit still pending) when the server refused it.
    bool PostHeader();
    // Reads the header row again, posting what is pending first; a failure
    // is shown and the row stays as it was.
    void RereadHeaderRow();
    // The header's currency; -1 (the home currency) when none is set.
    int HeaderCurrencyId() const;
    // The number strip's text: NumberText, or the placeholder.
    void SetCaptionStripText(const QString& Text);
    // Writes the one audit entry of this opening: "Utworzenie dokumentu "
    // or "Modyfikacja dokumentu " and the caption in quotes.
    void LogDocumentAudit(bool Created, ::Right Right, const QString& Group);

    // Handlers of the toolbar.
    void btnZapiszClick();
    void btnAnulujClick();
    void btnModyfikujClick();
    void actDrukujExecute();
    void actZapiszPDFExecute();
    void actSendEMailExecute();
    void actModifyExecute();

    // The server session of the edit mark this window set (0: none).
    int EditMarkSession() const { return m_editSession; }
    // The geometry key names (SIZW_<class>, ...).
    QString GeometryName(const QString& Prefix) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void FormShow() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

public:
    void done(int r) override;

private:
    void buildWindow();
    void restoreGeometryFromSettings();
    // The first show: the stored or designed size, grown to what the
    // contents ask for, inside the screen.
    void placeOnScreen();
    // What the panel's contents need beyond the room its scroll box gives.
    QSize missingRoom() const;
    void storeGeometryToSettings();
    bool closeQuery();
    void closeHandler();
    // The rollback of the Close button without closing.
    void rollbackDocument();
    void setPrintActionsEnabled(bool Enabled);
    void loadProfiles();
    bool setEditMark();
    void clearEditMark();
    void restoreNumberAfterFailure(const QString& Number, int Index);
    QList<kel::db::Query*> windowQueries() const;

    void offerWorkDocumentAction();

    // Every statement of the window waits for another workstation's rows at
    // most the numbering's limit (NUMERACJA_CZEKAJ), for the session, so
    // that every transaction of the window has it.
    void applyLockTimeout();
    // The save count of the document: whether it is kept for this window's
    // document, the committed count, and inside a save the raised count
    // (throws EDocumentSavedElsewhere when another workstation raised it).
    bool tracksSaveCount() const;
    int committedSaveCount();
    bool savedElsewhere();
    void claimSaveCount();
    // Tells that another workstation saved the document; Yes reloads it.
    void offerReload();

    QVector<kel::db::Query*> m_documentQueries;
    QAction* m_relativeDocsAction = nullptr;
    int m_editSession = 0;
    bool m_queryPassed = false;
    bool m_placed = false;
    bool m_refitted = false;
    bool m_storedSize = false;
    bool m_closeHandled = false;
    bool m_auditWritten = false;
    bool m_loadingProfiles = false;
    int m_designWidth = 800;
    int m_designHeight = 560;
    int m_saveCountRead = 0;
    int m_saveCountClaimed = 0;
    bool m_saveCountHeld = false;
    bool m_inSave = false;
};

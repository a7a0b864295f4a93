#pragma once

// The base of the document lists: the documents of one kind dated within
// the period of the panel, with the standard parameters (period, filter,
// own customers of right 516, customer group), the grid features of
// TDocumentGrid, settings under Lists\<window name>, and the actions that
// open, create, print, export, mail and delete the current row's document
// through the document opener, each on a transaction connection of its own
// handed to the document window.

#include "core/OutputMode.h"
#include "lists/documents/DocumentDelete.h"
#include "ui/BaseListForm.h"
#include "ui/DocumentGrid.h"

#include <QVariantList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class TOkresPanel;

// The rights and kinds of one list (Right::None: the list has no such right).
struct TDocumentListKind {
    int Kind = 0;               // kind of KEL_DOC_NR and of NALEZNOSC
    int WindowType = 0;         // window type code the opener opens
    Right RightNew = Right::None;
    Right RightPrint = Right::None;
    Right RightDelete = Right::None;
    Right RightListPrint = Right::None;
    Right RightSettle = Right::None;
    int ItemSearchKind = 0;     // 0: no item search
    bool Payable = false;       // the document makes a payable, not a receivable
    std::optional<TDocumentDeleteKind> Delete;
};

class TDocumentListForm;

// Hides the customer group filter, for lists of documents it does not
// apply to (warehouse documents, pickers).
void HideCustomerGroupFilter(TDocumentListForm& List);

class TDocumentListForm : public TBaseListForm {
    Q_OBJECT
public:
    TDocumentListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection,
                      TDocumentListKind Kind);

    const TDocumentListKind& ListKind() const { return m_kind; }
    TDocumentGrid* Grid = nullptr;
    TOkresPanel* OkresPanel = nullptr;
    QComboBox* cbGrupa = nullptr;
    QAction* actDrukujDokument = nullptr;  // the row's document
    QAction* actRozliczenie = nullptr;     // its settlement history
    QAction* actFiltrPozycje = nullptr;    // the item search
    QToolBar* BarFilters = nullptr;        // the second toolbar: period, group, list's own filters

    // True once FormShow has run: until then the filters' change handlers
    // do nothing, so that setting them at show opens the list only once.
    bool Shown() const { return m_shown; }

    // The settings key of this window: Lists\<window name>.
    QString SettingsKey() const;

    // The window parameters of a new document (pro forma 36, advance 37);
    // the list's views change them.
    QVariantList NewDocumentParams;

    // The actions; each does nothing on an empty list (no question, no
    // connection). They are public so that callers and tests can run them.
    virtual void OpenCurrentDocument();
    virtual void NewDocument();
    // Print, save as PDF or send by e-mail.
    virtual void OutputCurrentDocument(OutputMode Mode);
    void DeleteCurrentDocument();
    // Which side of a row with a receipt the delete removes; unset: the
    // engine's question window. Tests answer through it.
    std::function<TReceiptSplit(QWidget*)> ReceiptSplitAsker;
    void ShowSettlementHistory();
    void ShowItemSearch();
    // "Rozlicz należność": the settle right with its message, then the
    // settling of the row's receivable (its NID, straight to existing
    // documents when its B_ROZLICZ_ISTNIEJACYM says so) and a refresh on
    // the row; with nothing due the information NothingDue.
    void SettleCurrentReceivable(const QString& NothingDue);

    // The row's value of Field (invalid when the list is empty).
    QVariant CurrentValue(const QString& Field) const;

    void UpdateActions() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    // An action of a derived list that runs its Handler, named for the
    // tests and the stored layouts.
    template <class Form>
    QAction* NewListAction(const char* Name, const QString& Caption, void (Form::*Handler)())
    {
        auto* a = new TListAction(Caption, this);
        a->setObjectName(QString::fromLatin1(Name));
        connect(a, &QAction::triggered, static_cast<Form*>(this), Handler);
        return a;
    }

    // Sets the standard parameters from the panel, the group and right 516.
    void SetStandardParams();
    // For a list without the customer group filter.
    void HideGroupFilter();
    // The list's own parameters and combos, before the query opens at show.
    virtual void PrepareShow() {}
    // The hint over a cell ("" for the column's own caption).
    virtual QString GetColumnHint(const QString& Field, int Row) { Q_UNUSED(Field); Q_UNUSED(Row); return {}; }
    // The window parameters the current row's document opens with (by
    // default those of a new document).
    virtual QVariantList CurrentDocumentParams() const { return NewDocumentParams; }
    // The window type and the delete of the current row's document, for a
    // list of several kinds (by default the list's own).
    virtual int CurrentWindowType() const { return m_kind.WindowType; }
    virtual std::optional<TDocumentDeleteKind> CurrentDeleteKind() const { return m_kind.Delete; }
    // A new document of a window type the list holds, as NewDocument makes
    // one of the list's own (its right to create, NewDocumentParams).
    void NewDocumentOfType(int WindowType);
    // A transaction connection for a document window, or null with the
    // error shown.
    kel::db::Connection* OpenTransaction();
    // Reopens the list with the current parameters (hourglass cursor);
    // nothing before the window was shown.
    void ReopenList();
    // Corrections of the row's document, for the hint of a link column.
    QString CorrectionsHint(const QString& Sql, int Id);

private:
    void wireRights();
    void periodChanged();

    TDocumentListKind m_kind;
    bool m_shown = false;
};

#pragma once

// Goods returned to a supplier: the return issue (ZEZ, issue subtype 2) of
// a purchase correction that takes goods off, and the purchase correction
// (KFZ) of a return issue. Written on the caller's transaction, never
// committed, under a savepoint of their own (see IssueGenerators.h).
//
// The writes and the plan of the questions show nothing and throw
// (ReturnGenerators.cpp): PlanZEZFromKFZ asks through TReturnIssueDialogs,
// WriteZEZFromKFZ and WriteKFZFromZEZ write. The routines that take a
// QWidget are what windows and lists call (ReturnGeneratorWindows.cpp):
// they ask with the program's dialogs, show a failure once and answer 0.

#include "documents/generators/IssueGenerators.h"
#include "documents/stock/EditBrakTowaru.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>

class QWidget;

// What the return issue of a purchase correction asks before anything of
// it is written; a window shows its dialogs, a test answers.
class TReturnIssueDialogs {
public:
    virtual ~TReturnIssueDialogs() = default;
    // "Czy utworzyć dokument magazynowy ..."; true for Yes.
    virtual bool AskReturnIssue(const QString& Text) = 0;
    // The warehouse of each returned line ("Wydanie towaru"), which writes
    // the lines' warehouses on Connection; true for OK.
    virtual bool ChooseReturnWarehouses(int KfzId, kel::db::Connection& Connection) = 0;
    // The shortage dialog over Rows; true when the goods may leave anyway.
    // Document names the correction in the audit entry of an acceptance.
    virtual bool AcceptReturnShortage(kel::db::Connection& Connection, const QList<TShortageRow>& Rows,
                                      const QString& Document) = 0;
    // An information box.
    virtual void InformReturnIssue(const QString& Text) = 0;
};

// The dialogs above with the program's own windows, owned by Window.
class TReturnIssueWindowDialogs : public TReturnIssueDialogs {
public:
    explicit TReturnIssueWindowDialogs(QWidget* Window);
    bool AskReturnIssue(const QString& Text) override;
    bool ChooseReturnWarehouses(int KfzId, kel::db::Connection& Connection) override;
    bool AcceptReturnShortage(kel::db::Connection& Connection, const QList<TShortageRow>& Rows,
                              const QString& Document) override;
    void InformReturnIssue(const QString& Text) override;

private:
    QWidget* m_window;
};

// Everything the return issue asks, in its order, without writing the
// issue: nothing when the correction returns no goods or has its return
// issue already; otherwise the question, the warehouse of each line and the
// stock check, whose refusal is told (ReturnShortageText). An answer given
// in advance stands for its question. Answers.IssueGoods is true only when
// the issue is to be written. Throws kel::db::DbError on a failed read.
TIssueAnswers PlanZEZFromKFZ(TReturnIssueDialogs& Dialogs, int KfzId, kel::db::Connection& Connection,
                             const TIssueAnswers& Given = {});

// The correction's returned goods lines that their warehouses cannot give
// (name, symbol, what is missing), lines of one goods item and warehouse
// together. Throws kel::db::DbError.
QList<TShortageRow> ReturnShortageRows(kel::db::Connection& Connection, int KfzId);

// A purchase correction is linked to the return issue already.
bool ReturnIssueCorrected(kel::db::Connection& Connection, int WzId);
// A new purchase correction for the goods of a return issue, linked to it,
// showing nothing: refused (ERefused) when one is linked already. Its id.
int WriteKFZFromZEZ(int WzId, kel::db::Connection& Connection);
// The refusal of a second correction of one return issue.
QString ReturnCorrectedAlreadyText();

// The return issue of the correction's negative goods lines, in the
// warehouse of the first of them. Asks first (Answers.IssueGoods answers
// in advance), runs the warehouse-per-line dialog (Answers.WarehousesChosen)
// and the stock check. The issue's id, or 0 when nothing was made.
int CreateZEZFromKFZ(QWidget* CorrectionWindow, int KfzId, kel::db::Connection& Connection,
                     const TIssueAnswers& Answers = {});

// Writes the return issue with its cost batches, asking and showing
// nothing: the stock is checked again with the answers given (a shortage
// that arose since is refused with ERefused). Throws kel::db::DbError on a
// failed statement. The issue's id.
int WriteZEZFromKFZ(int KfzId, kel::db::Connection& Connection, const TIssueAnswers& Answers);
// The refusal of a return whose warehouse cannot give the goods.
QString ReturnShortageText();

// The returned quantities against the stock of the lines' warehouses; the
// shortage dialog when something is short. True when the goods may leave.
bool ConfirmStockShortageKFZ(QWidget* CorrectionWindow, kel::db::Connection& Connection, int KfzId,
                             const TIssueAnswers& Answers = {});

// A new purchase correction for the goods of a return issue, linked to it,
// for the caller to open as a new document. Its id; 0 when one is linked
// already (said) or a statement failed (shown).
int CreateKFZFromZEZ(QWidget* Owner, int WzId, kel::db::Connection& Connection);

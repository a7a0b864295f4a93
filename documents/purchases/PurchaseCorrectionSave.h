#pragma once

// The save of a purchase correction (KFZ), without the window. Prepare
// checks the header (supplier, the supplier's correction number, a rate
// date for a foreign currency) and asks everything about the return issue
// (whether to issue the returned goods, their warehouses, the stock)
// before anything is numbered; Write then runs inside the save's savepoint
// after the number and asks nothing: the saved mark, the receivable or
// payable of the correction, the return issue with its cost batches and
// its audit entry. The window's base commits once, so a failure anywhere
// leaves neither a numbered correction nor half of its issue.

#include "documents/base/DocumentNumbering.h"
#include "documents/generators/IssueGenerators.h"
#include "documents/generators/ReturnGenerators.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QVector>

namespace kel::purchases {

// The editor the cursor goes to after a refused check.
enum class TCorrectionSaveFocus { None, Supplier, OriginalNumber, RateDate };

// What the save shows and asks, which the window implements: the refusals
// of the checks and the return issue's questions.
class TPurchaseCorrectionSaveDialogs {
public:
    virtual ~TPurchaseCorrectionSaveDialogs() = default;
    // Posts what the window holds unposted on its connection; throws
    // kel::db::DbError when the server refuses it.
    virtual void PostPending() = 0;
    // The error box of a refusal; the cursor then goes to Focus.
    virtual void Refuse(const QString& Text, TCorrectionSaveFocus Focus) = 0;
    // The return issue's questions.
    virtual TReturnIssueDialogs& ReturnIssue() = 0;
};

struct TPurchaseCorrectionSaveInput {
    int KfzId = 0;
    // The correction gets its number from this save.
    bool NumbersCorrection = false;
    // Answers about the return issue given in advance (an unset one is asked).
    TIssueAnswers Given;
};

class TPurchaseCorrectionSave {
public:
    // Dialogs: what the save shows and asks; Connection: the window's
    // transaction.
    TPurchaseCorrectionSave(TPurchaseCorrectionSaveDialogs& Dialogs, kel::db::Connection& Connection,
                            const TPurchaseCorrectionSaveInput& In);

    // The checks, each refused through the dialogs, and the return issue's
    // questions (a failed read is refused with its text). False when the
    // save must stop (nothing written).
    bool Prepare();
    // The series the save numbers: the correction's and, when an issue is
    // to be written, the return issues'.
    QVector<TNumberingScope> NumberingScopes() const;
    // Inside the save's savepoint, after the number: throws at the first
    // failure. Caption: the window's caption, for the issue's audit entry.
    void Write(const QString& Caption);

    // Whether Write will make the return issue, and the issue it made.
    bool IssuesGoods() const { return m_answers.IssueGoods.value_or(false); }
    int CreatedIssueId = 0;

    static QString NoSupplierText() { return QStringLiteral("Nie wybrano kontrahenta"); }
    static QString NoNumberText() { return QStringLiteral("Proszę wprowadzić numer korekty faktury zakupu"); }
    static QString NoRateDateText() { return QStringLiteral("Brak określonej daty dla kursu waluty."); }

private:
    bool refuse(const QString& Text, TCorrectionSaveFocus Focus);

    TPurchaseCorrectionSaveDialogs& m_dialogs;
    kel::db::Connection& m_c;
    TPurchaseCorrectionSaveInput m_in;
    TIssueAnswers m_answers;
    int m_year = 0;
};

} // namespace kel::purchases

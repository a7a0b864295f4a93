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
#include "platform/db/Connection.h"

#include <QString>
#include <QVector>

#include <functional>

class QWidget;

namespace kel::purchases {

// The editor the cursor goes to after a refused check.
enum class TCorrectionSaveFocus { None, Supplier, OriginalNumber, RateDate };

struct TPurchaseCorrectionSaveInput {
    int KfzId = 0;
    // The correction gets its number from this save.
    bool NumbersCorrection = false;
    // Answers about the return issue given in advance (an unset one is asked).
    TIssueAnswers Given;
};

class TPurchaseCorrectionSave {
public:
    // Window: the owner of the questions and dialogs; Connection: the
    // window's transaction.
    TPurchaseCorrectionSave(QWidget* Window, kel::db::Connection& Connection, const TPurchaseCorrectionSaveInput& In);

    // Posts what the window holds; throws kel::db::DbError when refused.
    std::function<void()> PostPending;
    // After a refused check: where the cursor goes.
    std::function<void(TCorrectionSaveFocus)> Focus;

    // The checks, each refused with its error box, and the return issue's
    // questions. False when the save must stop (nothing written).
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
    QWidget* m_window;
    kel::db::Connection& m_c;
    TPurchaseCorrectionSaveInput m_in;
    TIssueAnswers m_answers;
    int m_year = 0;
};

} // namespace kel::purchases

#pragma once

// The save of a sales correction, without the window. It runs in two
// halves, as the invoice saves do: Prepare checks the correction and asks
// every question of the save, the goods return's included (the warehouse,
// the split of a line several issue lines gave out), before anything is
// numbered; Write runs inside the save's savepoint after the correction got
// its number, asks nothing and throws (kel::KelException, kel::db::DbError)
// at the first failure, so the window rolls the whole save back and shows
// the error once.

#include "documents/base/DocumentNumbering.h"
#include "documents/corrections/CorrectionReturn.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QVector>

namespace kel::corrections {

// The editor the cursor goes to after a refusal.
enum class TCorrectionSaveFocus { None, Remarks, Advance, Customer, Lines, RateDate };

class TCorrectionSaveDialogs : public TReturnDialogs {
public:
    // Posts what the window holds unposted; throws kel::db::DbError.
    virtual void PostPending() = 0;
    // A refusal of the checks; the cursor then goes to Focus.
    virtual void Refuse(const QString& Text, TCorrectionSaveFocus Focus) = 0;
};

struct TCorrectionSaveInput {
    int KfsId = 0;
    // Final: the whole save (the payables, the goods return), as the
    // window always runs it; false runs the checks alone and writes nothing.
    bool Final = true;
    // New (not committed yet) when this save began.
    bool WasNew = false;
    bool QuantityChanged = false;
    int UserId = 0;
};

class TCorrectionSave {
public:
    TCorrectionSave(kel::db::Connection& Connection, TCorrectionSaveDialogs& Dialogs, const TCorrectionSaveInput& In);

    // The checks in their order and the return's questions; false after
    // the refusal was shown (nothing written, nothing asked after it).
    bool Prepare();
    // The series Write numbers in besides the correction's own (the return
    // receipt's, in the correction date's year).
    QVector<TNumberingScope> NumberingScopes() const;
    // The payables of the correction, then the goods return (final only).
    void Write(const QString& Caption);

    // After Write: the return receipt written or renewed (-1 none), and
    // whether the user is to make the goods issue of raised lines by hand.
    int ReceiptId = -1;
    bool ManualIssueNeeded = false;
    const TReturnPlan& ReturnPlan() const { return m_plan; }

    static QString ManualIssueMessage();

private:
    bool prepare();
    bool refuse(const QString& Text, TCorrectionSaveFocus Focus);

    kel::db::Connection& m_c;
    TCorrectionSaveDialogs& m_dialogs;
    TCorrectionSaveInput m_in;
    TReturnPlan m_plan;
    int m_year = 0;
};

}  // namespace kel::corrections

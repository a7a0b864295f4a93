// The goods returned to a supplier as the windows and lists run them: the
// return issue's questions with the program's dialogs, and the routines
// that write under a savepoint of their own, show a failure once and
// answer 0 (the writes themselves are in ReturnGenerators.cpp).

#include "documents/generators/ReturnGenerators.h"

#include "documents/generators/GeneratorRun.h"
#include "core/MirtGlobals.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

using kel::db::Connection;
using kel::generators::RunUnderGeneratorSavepoint;

// Window becomes the parent of the dialogs the overrides below open; only the pointer is kept, so
// the window must outlive this object.
TReturnIssueWindowDialogs::TReturnIssueWindowDialogs(QWidget* Window)
    : m_window(Window)
{
}

bool TReturnIssueWindowDialogs::AskReturnIssue(const QString& Text)
{
    return AskQuestion(Text, m_window, true, QStringLiteral("Kel"));
}

bool TReturnIssueWindowDialogs::ChooseReturnWarehouses(int KfzId, Connection& C)
{
    return ShowEditMagazynDlaPozycjiFormKFZ(m_window, KfzId, &C);
}

bool TReturnIssueWindowDialogs::AcceptReturnShortage(Connection& C, const QList<TShortageRow>& Rows,
                                                     const QString& Document)
{
    // The two stock settings are handed over at construction, and the rows must be added before
    // Confirm, which asks about them as one list.
    TStockShortage shortage(C, MirtValues.B_BRAKIMAGAZYNOWE, MirtValues.B_AKCEPTACJA_BRAKOW);
    for (const TShortageRow& row : Rows)
        shortage.Add(row);
    return shortage.Confirm(m_window, Document);
}

void TReturnIssueWindowDialogs::InformReturnIssue(const QString& Text)
{
    ShowInfo(Text, m_window, QStringLiteral("Kel"), 400, 180, QString(), true);
}

// The check runs without the rest of the plan: a failed read counts as a refusal, and no short
// rows means the goods may leave without a question.
bool ConfirmStockShortageKFZ(QWidget* CorrectionWindow, Connection& C, int KfzId, const TIssueAnswers& Answers)
{
    QList<TShortageRow> rows;
    if (!RunUnderGeneratorSavepoint(CorrectionWindow, C, [&] { rows = ReturnShortageRows(C, KfzId); }))
        return false;
    if (rows.isEmpty())
        return true;
    // An answer given in advance replaces the dialog either way: false refuses, and true passes
    // only while B_BRAKIMAGAZYNOWE is set.
    if (Answers.ShortageAccepted)
        return *Answers.ShortageAccepted && MirtValues.B_BRAKIMAGAZYNOWE;
    TReturnIssueWindowDialogs dialogs(CorrectionWindow);
    return dialogs.AcceptReturnShortage(C, rows, QStringLiteral("Korekta zakupu (id %1)").arg(KfzId));
}

// Planning and writing are two separate savepoint runs, so the dialogs are finished before the
// first row of the issue is written. The write gets the answers the plan returned, not the ones
// passed in.
int CreateZEZFromKFZ(QWidget* CorrectionWindow, int KfzId, Connection& C, const TIssueAnswers& Answers)
{
    TReturnIssueWindowDialogs dialogs(CorrectionWindow);
    TIssueAnswers answers;
    if (!RunUnderGeneratorSavepoint(CorrectionWindow, C, [&] { answers = PlanZEZFromKFZ(dialogs, KfzId, C, Answers); }))
        return 0;
    // An unset IssueGoods counts as no. The plan leaves it false for a correction without returned
    // goods, one already linked, and a refused question.
    if (!answers.IssueGoods.value_or(false))
        return 0;
    int wz = 0;
    const bool ok = RunUnderGeneratorSavepoint(CorrectionWindow, C, [&] { wz = WriteZEZFromKFZ(KfzId, C, answers); });
    return ok ? wz : 0;
}

int CreateKFZFromZEZ(QWidget* Owner, int WzId, Connection& C)
{
    bool corrected = false;
    // Asked ahead of the write so that an existing correction is told in an information box.
    // WriteKFZFromZEZ makes the same check again and throws instead.
    if (!RunUnderGeneratorSavepoint(Owner, C, [&] { corrected = ReturnIssueCorrected(C, WzId); }))
        return 0;
    if (corrected) {
        ShowInfo(ReturnCorrectedAlreadyText(), Owner, QStringLiteral("Kel"), 400, 180, QString(), true);
        return 0;
    }
    int kfz = 0;
    // The success of the run decides the result, so after a failure the answer is 0 whatever kfz
    // holds.
    const bool ok = RunUnderGeneratorSavepoint(Owner, C, [&] { kfz = WriteKFZFromZEZ(WzId, C); });
    return ok ? kfz : 0;
}

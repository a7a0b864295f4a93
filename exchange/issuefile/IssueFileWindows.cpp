/*
 * Registers two launchers, one that saves a goods issue to an exchange file and one that reads
 * such a file into a goods receipt. Both ignore a launch without a connection or a positive id,
 * ask for a file through the shared chooser and work under a wait cursor. Failures are kept as
 * text and shown after that cursor's block has ended.
 */
#include "exchange/issuefile/IssueFileWindows.h"

#include "exchange/issuefile/IssueExchange.h"
#include "core/KelException.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/WindowRegistry.h"

#include <QFileDialog>

namespace {

TIssueFileChooser& issueFileChooser()
{
    static TIssueFileChooser chooser;
    return chooser;
}

// FileName goes both ways when saving: it brings the proposed name in and takes the chosen path
// out. When opening, the built-in dialog ignores its initial value.
bool chooseIssueFile(QWidget* Owner, bool Save, QString& FileName)
{
    if (issueFileChooser())
        return issueFileChooser()(Owner, Save, FileName);
    QFileDialog dialog(Owner, Save ? QStringLiteral("Eksport dokumentu do pliku")
                                   : QStringLiteral("Import dokumentu z pliku"));
    dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Pliki XML (*.xml)"), QStringLiteral("Wszystkie pliki (*.*)")});
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (Save)
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().first();
    return true;
}

void exportIssueFile(const TLaunchArgs& A)
{
    if (!A.Connection || A.Id <= 0)
        return;
    QString file;
    try {
        file = IssueFileProposedName(
            kel::db::queryValue(*A.Connection, QStringLiteral("SELECT NR FROM WZ WHERE ID = :ID"), {A.Id}).toString());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), A.Owner, QStringLiteral("Kel"));
        return;
    }
    if (!chooseIssueFile(A.Owner, true, file))
        return;
    QString failure;
    {
        TWaitCursor wait;
        try {
            // The tree is built completely before Save is called, so a failed query or a missing
            // issue does not touch the chosen file.
            BuildDokumentWZ(*A.Connection, A.Id).Document().Save(file, kel::xml::XmlLayout::Indented);
        } catch (const kel::db::DbError& e) {
            failure = e.message();
        } catch (const kel::KelException& e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty())
        ShowError(failure, A.Owner, QStringLiteral("Kel"));
}

void importIssueFile(const TLaunchArgs& A)
{
    if (!A.Connection || A.Id <= 0)
        return;
    QString file;
    if (!chooseIssueFile(A.Owner, false, file))
        return;
    TIssueFileImportResult result;
    {
        TWaitCursor wait;
        TIssueFileContent content;
        try {
            content = ReadDokumentWZ(GetDokumentWZ(file));
        } catch (const kel::KelException& e) {
            result.Refusal = e.message();
        }
        // Reading and importing share Refusal: a file that could not be read leaves its message
        // there, and the receipt is not touched.
        if (result.Refusal.isEmpty())
            result = ImportIssueFile(*A.Connection, A.Id, content);
    }
    // Skipped lines do not stop the import, so their texts come first, one box each, followed by
    // the reason for a stop if there was one.
    for (const QString& text : result.Skipped)
        ShowError(text, A.Owner, QStringLiteral("Kel"));
    if (!result.Refusal.isEmpty())
        ShowError(result.Refusal, A.Owner, QStringLiteral("Kel"));
}

} // namespace

void SetIssueFileChooser(TIssueFileChooser Chooser)
{
    issueFileChooser() = std::move(Chooser);
}

// The launchers are found by these exact names, so callers must use the same strings.
void RegisterIssueFileWindows()
{
    RegisterFormLauncher(QStringLiteral("ShowEksportWZForm"), exportIssueFile);
    RegisterFormLauncher(QStringLiteral("ShowImportWZForm"), importIssueFile);
}

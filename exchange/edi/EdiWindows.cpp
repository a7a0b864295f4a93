/*
 * Registers the launcher that imports an order file into the goods issue named by the launch
 * arguments. A launch picks a file, parses it completely and only then hands the order to
 * ImportEdiOrder on the caller's connection. Messages appear once the work is done.
 */
#include "exchange/edi/EdiWindows.h"

#include "exchange/edi/EdiOrderImport.h"
#include "core/Login.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/WindowRegistry.h"

#include <QFileDialog>

#include <optional>

namespace {

TEdiOrderFileChooser& ediChooser()
{
    static TEdiOrderFileChooser chooser;
    return chooser;
}

bool chooseEdiOrderFile(QWidget* Owner, QString& FileName)
{
    // A chooser that was set replaces the dialog entirely, its false result included.
    if (ediChooser())
        return ediChooser()(Owner, FileName);
    QFileDialog dialog(Owner, QStringLiteral("Import dokumentu z pliku"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Pliki XML (*.xml)"), QStringLiteral("Wszystkie pliki (*.*)")});
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().first();
    return true;
}

void importEdiOrder(const TLaunchArgs& A)
{
    if (!A.Connection || A.Id <= 0)
        return;
    QString file;
    if (!chooseEdiOrderFile(A.Owner, file))
        return;
    // Refusal carries a reading failure as well as one from the import, so both end in the same
    // message below. The inner block ends the wait cursor's life before a message box opens.
    TEdiImportResult result;
    {
        TWaitCursor wait;
        TEdiOrder order;
        try {
            order = ReadDocumentOrder(GetDocumentOrder(file));
        } catch (const kel::KelException& e) {
            // A file that is no order, or a value that does not convert:
            // nothing was written.
            result.Refusal = e.message();
        }
        // The braces fill TEdiQuantityRules by position: DeliveryChoice first, then NegativeStock.
        // Reordering that struct's fields would silently swap the two settings.
        if (result.Refusal.isEmpty())
            result = ImportEdiOrder(*A.Connection, A.Id, order, {MirtValues.ZKART, MirtValues.B_BRAKIMAGAZYNOWE});
    }
    for (const QString& text : result.UnknownCodes)
        ShowInfo(text, A.Owner, QStringLiteral("Kel"));
    if (!result.Refusal.isEmpty())
        ShowError(result.Refusal, A.Owner, QStringLiteral("Kel"));
}

} // namespace

void SetEdiOrderFileChooser(TEdiOrderFileChooser Chooser)
{
    ediChooser() = std::move(Chooser);
}

void RegisterEdiWindows()
{
    RegisterFormLauncher(QStringLiteral("ShowImportZamowieniaECODForm"), importEdiOrder);
}

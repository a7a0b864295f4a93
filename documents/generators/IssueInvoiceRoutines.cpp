/*
 * Makes an invoice or a purchase correction out of committed goods issues and opens it in its
 * window. Both entry points check the user's right first; links to existing invoices are counted
 * on the main connection, before a new transaction is started. generateAndOpen then carries the
 * new document's id from the generator to the window request, and an early way out of either entry
 * point answers 0. The launchers at the end read the stored subtype and go through the
 * single-issue entry point.
 */
#include "documents/generators/IssueInvoiceRoutines.h"
#include "documents/base/DocumentKinds.h"
#include "documents/generators/GeneratorRun.h"
#include "documents/generators/InvoicesFromIssues.h"
#include "documents/generators/ReturnGenerators.h"
#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/WindowRegistry.h"

#include <optional>

using kel::db::Connection;
using kel::db::DbError;

namespace {

// The issue subtypes (TYP_WYDANIA) the routines tell apart.
constexpr int kIssueWZ = 0;
constexpr int kIssueReturnToSupplier = 2;  // ZEZ
constexpr int kIssueWZW = 3;
constexpr int kIssueWZD = 4;
constexpr int kIssueWZE = 5;

// WZE is left out because another generator makes its invoice and an existing link is refused
// instead of asked about; callers test for it separately.
bool salesInvoiceSubtype(int Subtype)
{
    return Subtype == kIssueWZ || Subtype == kIssueWZW || Subtype == kIssueWZD;
}

// A count over the listed issues on the main connection; -1 after a failure
// that was shown.
int countOverIssues(QWidget* Owner, const QString& Sql, const QList<int>& Ids)
{
    try {
        // COUNT gives a row even when nothing matches, so 0 is a real answer and -1 is left to
        // mean failure. Callers test for a negative result first; otherwise a failed check would
        // pass for an issue without links.
        return kel::db::queryValue(*DM->MirtConnection, Sql, {kel::generators::IdArrayText(Ids)}).toInt();
    } catch (const DbError& e) {
        ShowError(e.message(), Owner);
        return -1;
    }
}

// Runs the generator on a new transaction connection and opens what it made
// in the window of WindowType, which takes the connection over.
int generateAndOpen(QWidget* Owner, int WindowType, const QList<QTableView*>& CallerQueries,
                    const std::function<int(Connection&)>& Generate)
{
    int documentId = 0;
    int opened = 0;
    RunOnNewTransaction(
        Owner,
        [&](Connection& c) {
            documentId = Generate(c);
            // A generator's 0 or negative answer is reported as false, since only a positive id
            // names a document to open.
            return documentId > 0;
        },
        [&](Connection* c) {
            TOpenDocumentRequest r;
            r.Owner = Owner;
            r.WindowType = WindowType;
            r.Connection = c;
            r.DocumentId = documentId;
            r.NewDocument = true;
            // The window is not modal and can outlive this call, so the connection has to belong
            // to it and not to this function.
            r.Modal = false;
            r.OwnsConnection = true;
            r.RefreshQueries = CallerQueries;
            opened = OpenDocumentWindow(r);
        });
    return opened;
}

// The sales or export invoice of one or several issues. An issue on an
// invoice already is asked about (sales) or refused (export); the hourglass
// is put by while a question or a refusal is shown.
int invoiceIssues(QWidget* Owner, const QList<int>& Ids, int Subtype, int Grouping,
                  const QList<QTableView*>& CallerQueries, const QString& Question)
{
    // Held in an optional so that the hourglass can be ended before a dialog and started again for
    // the generator.
    std::optional<TWaitCursor> wait(std::in_place);
    // Counts links, not issues: one issue on two invoices gives 2. Below it only matters whether
    // there is a link at all.
    const int linked = countOverIssues(
        Owner, QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS WHERE X_WZ = ANY(CAST(:IDS AS integer[]))"), Ids);
    if (linked < 0)
        return 0;
    const bool exportIssue = Subtype == kIssueWZE;
    if (linked > 0) {
        wait.reset();
        if (exportIssue) {
            ShowInfo(QStringLiteral("Ten dokument WZE jest już związany z eksportową fakturą sprzedaży."), Owner,
                     QStringLiteral("Kel"));
            return 0;
        }
        if (!AskQuestion(Question, Owner, true, QStringLiteral("Kel")))
            return 0;
        wait.emplace();
    }
    return generateAndOpen(Owner, dwtFS, CallerQueries, [&](Connection& c) {
        return exportIssue ? CreateExportFSFromWZE(Ids, c, Owner, Grouping, false)
                           : CreateFSFromWZ(Ids, Subtype, c, Grouping, false, Owner);
    });
}

} // namespace

int CreateInvoiceFromWZ(QWidget* Owner, int WzId, int Subtype, int Grouping, const QList<QTableView*>& CallerQueries)
{
    if (!HasRight(CurrentUserId, Right::CreateSalesDocuments, true))
        return 0;
    if (salesInvoiceSubtype(Subtype) || Subtype == kIssueWZE)
        return invoiceIssues(Owner, {WzId}, Subtype, Grouping, CallerQueries,
                             QStringLiteral("Ten dokument WZ jest już związany z fakturą sprzedaży.\r\n"
                                            "Czy chcesz wygenerować dla niego dodatkową fakturę?"));
    // Subtypes 0, 3, 4 and 5 have left by now and only 2 goes on, so the code below deals with
    // returns to the supplier alone.
    if (Subtype != kIssueReturnToSupplier)
        return 0;
    std::optional<TWaitCursor> wait(std::in_place);
    const int corrected = countOverIssues(
        Owner, QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_WZ = ANY(CAST(:IDS AS integer[]))"), {WzId});
    if (corrected < 0)
        return 0;
    if (corrected > 0) {
        wait.reset();
        ShowInfo(QStringLiteral("Ten dokument WZ jest już związany z korektą faktury zakupu."), Owner,
                 QStringLiteral("Kel"));
        return 0;
    }
    return generateAndOpen(Owner, dwtKFZ, CallerQueries, [&](Connection& c) { return CreateKFZFromZEZ(Owner, WzId, c); });
}

int CreateInvoiceFromWZList(QWidget* Owner, const QList<int>& WzIds, int Subtype, int Grouping,
                            const QList<QTableView*>& CallerQueries)
{
    if (!HasRight(CurrentUserId, Right::CreateSalesDocuments, true))
        return 0;
    // An issue without a customer counts as a customer of its own, so it is
    // never invoiced together with a customer's issues.
    const int customers = countOverIssues(
        Owner,
        QStringLiteral("SELECT COUNT(DISTINCT COALESCE(X_FIRMA, 0)) FROM WZ WHERE ID = ANY(CAST(:IDS AS integer[]))"),
        WzIds);
    if (customers < 0)
        return 0;
    // Issues of customers 7, 7 and none give the values 7 and 0, hence 2, and are refused; issues
    // that all lack a customer give 1 and may share an invoice.
    if (customers > 1) {
        ShowInfo(QStringLiteral("Wybrane dokumenty mają przypisanych różnych kontrahentów"), Owner,
                 QStringLiteral("Kel"));
        return 0;
    }
    // Returns to the supplier stop here as well: a correction is made from one issue at a time,
    // through CreateInvoiceFromWZ.
    if (!salesInvoiceSubtype(Subtype) && Subtype != kIssueWZE)
        return 0;
    return invoiceIssues(Owner, WzIds, Subtype, Grouping, CallerQueries,
                         QStringLiteral("Wśród wybranych dokumentów WZ istnieją takie, które zostały już związane "
                                        "z fakturą sprzedaży.\r\nCzy chcesz wygenerować dodatkową fakturę?"));
}

void RegisterIssueInvoiceLaunchers()
{
    const QList<std::pair<QString, int>> launchers{{QStringLiteral("ShowFakturaDoWZForm"), igLines},
                                                   {QStringLiteral("ShowFakturaDoWZPoNazwieForm"), igGoods},
                                                   {QStringLiteral("ShowFakturaDoWZPoWartosciCechyForm"), igProduct}};
    for (const auto& [name, grouping] : launchers) {
        // A plain copy for the lambda, which runs after the loop has ended and so must hold the
        // value itself.
        const int g = grouping;
        RegisterFormLauncher(name, [g](const TLaunchArgs& A) {
            // The window saved and committed the issue before: its subtype
            // is read as stored.
            QVariant subtype;
            try {
                subtype = kel::db::queryValue(*DM->MirtConnection,
                                              QStringLiteral("SELECT TYP_WYDANIA FROM WZ WHERE ID = :ID"), {A.Id});
            } catch (const DbError& e) {
                ShowError(e.message(), A.Owner);
                return;
            }
            // A missing issue or a NULL subtype must stop here, because toInt() would turn it into
            // 0, which is kIssueWZ.
            if (subtype.isValid() && !subtype.isNull())
                CreateInvoiceFromWZ(A.Owner, A.Id, subtype.toInt(), g);
        });
    }
}

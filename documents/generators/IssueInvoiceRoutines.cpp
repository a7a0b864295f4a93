#include "documents/generators/IssueInvoiceRoutines.h"
#include "documents/base/DocumentKinds.h"
#include "documents/generators/InvoicesFromIssues.h"
#include "documents/generators/ReturnGenerators.h"
#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtDM.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/WindowRegistry.h"

#include <QSet>
#include <optional>
#include <QStringList>

using kel::db::Connection;
using kel::db::DbError;

namespace {

// The issue subtypes (TYP_WYDANIA) the routines tell apart.
constexpr int kIssueWZ = 0;
constexpr int kIssueReturnToSupplier = 2;  // ZEZ
constexpr int kIssueWZW = 3;
constexpr int kIssueWZD = 4;
constexpr int kIssueWZE = 5;

bool salesInvoiceSubtype(int Subtype)
{
    return Subtype == kIssueWZ || Subtype == kIssueWZW || Subtype == kIssueWZD;
}

// The ids as an integer array parameter, each once.
QString issueIdArray(const QList<int>& Ids)
{
    QSet<int> seen;
    QStringList items;
    for (int id : Ids)
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            items << QString::number(id);
        }
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A count over the listed issues on the main connection; -1 after a failure
// that was shown.
int countOverIssues(QWidget* Owner, const QString& Sql, const QList<int>& Ids)
{
    try {
        return kel::db::queryValue(*DM->MirtConnection, Sql, {issueIdArray(Ids)}).toInt();
    } catch (const DbError& e) {
        ShowError(e.message(), Owner);
        return -1;
    }
}

int invoicedCount(QWidget* Owner, const QList<int>& Ids)
{
    return countOverIssues(
        Owner, QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS WHERE X_WZ = ANY(CAST(:IDS AS integer[]))"), Ids);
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
            return documentId > 0;
        },
        [&](Connection* c) {
            TOpenDocumentRequest r;
            r.Owner = Owner;
            r.WindowType = WindowType;
            r.Connection = c;
            r.DocumentId = documentId;
            r.NewDocument = true;
            r.Modal = false;
            r.OwnsConnection = true;
            r.RefreshQueries = CallerQueries;
            opened = OpenDocumentWindow(r);
        });
    return opened;
}

const QString kExportLinked = QStringLiteral("Ten dokument WZE jest już związany z eksportową fakturą sprzedaży.");

} // namespace

int CreateInvoiceFromWZ(QWidget* Owner, int WzId, int Subtype, int Grouping, const QList<QTableView*>& CallerQueries)
{
    if (!HasRight(CurrentUserId, Right::CreateSalesDocuments, true))
        return 0;
    // The hourglass is put by while a question or a refusal is shown.
    std::optional<TWaitCursor> wait(std::in_place);
    const QList<int> ids{WzId};
    if (salesInvoiceSubtype(Subtype)) {
        const int linked = invoicedCount(Owner, ids);
        if (linked < 0)
            return 0;
        if (linked > 0) {
            wait.reset();
            if (!AskQuestion(QStringLiteral("Ten dokument WZ jest już związany z fakturą sprzedaży.\r\n"
                                            "Czy chcesz wygenerować dla niego dodatkową fakturę?"),
                             Owner, true, QStringLiteral("Kel")))
                return 0;
            wait.emplace();
        }
        return generateAndOpen(Owner, dwtFS, CallerQueries, [&](Connection& c) {
            return CreateFSFromWZ(ids, Subtype, c, Grouping, false, Owner);
        });
    }
    if (Subtype == kIssueReturnToSupplier) {
        const int linked = countOverIssues(
            Owner, QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_WZ = ANY(CAST(:IDS AS integer[]))"), ids);
        if (linked < 0)
            return 0;
        if (linked > 0) {
            wait.reset();
            ShowInfo(QStringLiteral("Ten dokument WZ jest już związany z korektą faktury zakupu."), Owner,
                     QStringLiteral("Kel"));
            return 0;
        }
        return generateAndOpen(Owner, dwtKFZ, CallerQueries,
                               [&](Connection& c) { return CreateKFZFromZEZ(Owner, WzId, c); });
    }
    if (Subtype == kIssueWZE) {
        const int linked = invoicedCount(Owner, ids);
        if (linked < 0)
            return 0;
        if (linked > 0) {
            wait.reset();
            ShowInfo(kExportLinked, Owner, QStringLiteral("Kel"));
            return 0;
        }
        return generateAndOpen(Owner, dwtFS, CallerQueries, [&](Connection& c) {
            return CreateExportFSFromWZE(ids, c, Owner, Grouping, false);
        });
    }
    return 0;
}

int CreateInvoiceFromWZList(QWidget* Owner, const QList<int>& WzIds, int Subtype, int Grouping,
                            const QList<QTableView*>& CallerQueries)
{
    if (!HasRight(CurrentUserId, Right::CreateSalesDocuments, true))
        return 0;
    // An issue without a customer counts as a customer of its own kind, so
    // it is never invoiced together with a customer's issues.
    const int customers = countOverIssues(
        Owner,
        QStringLiteral("SELECT COUNT(DISTINCT COALESCE(X_FIRMA, 0)) FROM WZ WHERE ID = ANY(CAST(:IDS AS integer[]))"),
        WzIds);
    if (customers < 0)
        return 0;
    if (customers > 1) {
        ShowInfo(QStringLiteral("Wybrane dokumenty mają przypisanych różnych kontrahentów"), Owner,
                 QStringLiteral("Kel"));
        return 0;
    }
    if (salesInvoiceSubtype(Subtype)) {
        std::optional<TWaitCursor> wait(std::in_place);
        const int linked = invoicedCount(Owner, WzIds);
        if (linked < 0)
            return 0;
        if (linked > 0) {
            wait.reset();
            if (!AskQuestion(QStringLiteral("Wśród wybranych dokumentów WZ istnieją takie, które zostały już "
                                            "związane z fakturą sprzedaży.\r\nCzy chcesz wygenerować dodatkową "
                                            "fakturę?"),
                             Owner, true, QStringLiteral("Kel")))
                return 0;
            wait.emplace();
        }
        return generateAndOpen(Owner, dwtFS, CallerQueries, [&](Connection& c) {
            return CreateFSFromWZ(WzIds, Subtype, c, Grouping, false, Owner);
        });
    }
    if (Subtype == kIssueWZE) {
        std::optional<TWaitCursor> wait(std::in_place);
        const int linked = invoicedCount(Owner, WzIds);
        if (linked < 0)
            return 0;
        if (linked > 0) {
            wait.reset();
            ShowInfo(kExportLinked, Owner, QStringLiteral("Kel"));
            return 0;
        }
        return generateAndOpen(Owner, dwtFS, CallerQueries, [&](Connection& c) {
            return CreateExportFSFromWZE(WzIds, c, Owner, Grouping, false);
        });
    }
    return 0;
}

void RegisterIssueInvoiceLaunchers()
{
    const QList<std::pair<QString, int>> launchers{{QStringLiteral("ShowFakturaDoWZForm"), 0},
                                                   {QStringLiteral("ShowFakturaDoWZPoNazwieForm"), 1},
                                                   {QStringLiteral("ShowFakturaDoWZPoWartosciCechyForm"), 2}};
    for (const auto& [name, grouping] : launchers) {
        const int g = grouping;
        RegisterFormLauncher(name, [g](const TLaunchArgs& A) {
            // The window saved and committed the issue before: its subtype
            // is read as stored.
            int subtype = -1;
            try {
                const QVariant v = kel::db::queryValue(
                    *DM->MirtConnection, QStringLiteral("SELECT TYP_WYDANIA FROM WZ WHERE ID = :ID"), {A.Id});
                if (v.isValid() && !v.isNull())
                    subtype = v.toInt();
            } catch (const DbError& e) {
                ShowError(e.message(), A.Owner);
                return;
            }
            if (subtype >= 0)
                CreateInvoiceFromWZ(A.Owner, A.Id, subtype, g);
        });
    }
}

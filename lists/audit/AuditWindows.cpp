/*
 * Ties the name ShowAuditingForm to a function that opens TAuditingForm for its caller.
 */
#include "lists/audit/AuditWindows.h"

#include "lists/audit/Auditing.h"
#include "ui/MirtLaunchers.h"

void RegisterAuditWindows()
{
    RegisterFormLauncher(QStringLiteral("ShowAuditingForm"),
                         [](const TLaunchArgs& Args) { ShowCallerShape<TAuditingForm>(Args); });
}

/*
 * Chooses the two party texts a template shows: each starts as the stored copy, is looked up only
 * when that copy is blank, and both variables are set on the report even if a text stayed empty.
 */
#include "reports/output/TemplateBlocks.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "platform/report/ReportTemplate.h"

namespace kel::reports {

void SetPartyBlocks(kel::report::Report& Report, kel::db::Connection& Connection, int CustomerId,
                    const QString& StoredSeller, const QString& StoredBuyer)
{
    QString seller = StoredSeller;
    if (seller.trimmed().isEmpty())
        GetCompanyData(*DM, Connection, seller);
    QString buyer = StoredBuyer;
    if (buyer.trimmed().isEmpty() && CustomerId > 0)
        GetCounterpartyData(*DM, CustomerId, Connection, buyer);
    Report.setVariable(QStringLiteral("SPRZEDAWCA"), seller);
    Report.setVariable(QStringLiteral("NABYWCA"), buyer);
}

} // namespace kel::reports

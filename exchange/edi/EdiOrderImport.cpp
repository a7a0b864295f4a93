/*
 * Writes a parsed order into an existing WZ row and its WZ_X_TOWAR lines, on a transaction that
 * the caller owns and ends. The header goes first, under a savepoint, because its update also
 * yields the warehouse that the quantity check of the lines needs. Each line then looks up its
 * goods, passes that check and is inserted. An unknown barcode is noted and the loop goes on,
 * while a refused quantity or a database error ends the import.
 */
#include "exchange/edi/EdiOrderImport.h"

#include "documents/warehouse/IssueLines.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// An id of 0 or less means "none" and becomes a typed integer NULL, so the column is cleared
// instead of holding a 0.
QVariant ediNullableId(int Id)
{
    return Id > 0 ? QVariant(Id) : QVariant(QMetaType(QMetaType::Int));
}

} // namespace

TEdiImportResult ImportEdiOrder(Connection& Tx, int WzId, const TEdiOrder& Order, const TEdiQuantityRules& Rules)
{
    TEdiImportResult result;
    int warehouse = 0;
    DbError error{QString()};
    const bool header = kel::db::RunUnderSavepoint(
        Tx,
        [&] {
            result.CustomerId = kel::db::queryValue(Tx,
                                                    QStringLiteral("SELECT ID FROM FIRMA WHERE NIP = :NIP "
                                                                   "ORDER BY ID LIMIT 1"),
                                                    {Order.BuyerTaxId})
                                    .toInt();
            // RETURNING lets one statement write the header, show that the issue exists and fetch
            // its warehouse. An update that hits no row is no SQL error, so the code below throws
            // a DbError itself to end in the same refusal as a failed statement.
            Query q(Tx, QStringLiteral("UPDATE WZ SET NRZAMOWIENIA = :NR, X_FIRMA = :F WHERE ID = :ID "
                                       "RETURNING COALESCE(X_MAGAZYN, 0)"));
            q.setParams({Order.OrderNumber, ediNullableId(result.CustomerId), WzId});
            q.open();
            if (q.isEmpty())
                throw DbError(QStringLiteral("Dokument wydania (id %1) nie istnieje.").arg(WzId), QString(), QString());
            warehouse = q.field(0).asInteger();
        },
        &error);
    if (!header) {
        result.Refusal = error.message();
        return result;
    }
    result.HeaderWritten = true;

    for (const TEdiOrderLine& line : Order.Lines) {
        // An empty code names no goods: goods without a barcode are not
        // what the customer ordered.
        int goods = 0;
        int unit = 0;
        bool failed = false;
        const bool ok = kel::db::RunUnderSavepoint(
            Tx,
            [&] {
                if (line.Ean.isEmpty())
                    return;
                Query g(Tx, QStringLiteral("SELECT ID, COALESCE(X_JEDNOSTKAMIARY, 0) FROM TOWAR "
                                           "WHERE KODKRESKOWY = :EAN ORDER BY ID LIMIT 1"));
                g.setParam(0, line.Ean);
                g.open();
                if (g.isEmpty())
                    return;
                goods = g.field(0).asInteger();
                unit = g.field(1).asInteger();

                kel::warehouse::TIssueQuantityInput in;
                in.DeliveryChoice = Rules.DeliveryChoice;
                in.NegativeStock = Rules.NegativeStock;
                in.Inserting = true;
                in.WarehouseId = warehouse;
                in.GoodsId = goods;
                in.Value = line.Quantity;
                const QString refusal = kel::warehouse::IssueQuantityRefusal(Tx, in);
                // The lambda returns normally here, so the savepoint call still reports success;
                // the failed flag carries the refusal out.
                if (!refusal.isEmpty()) {
                    result.Refusal = refusal;
                    failed = true;
                    return;
                }
                Query ins(Tx, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC, PCB, X_JEDNOSTKAMIARY) "
                                             "VALUES (:WZ, :LP, :T, CAST(:Q AS numeric), :PCB, :J)"));
                // The quantity travels as text and is cast in SQL. A unit of 0, which COALESCE
                // gave for goods without one, turns back into NULL.
                ins.setParams({WzId, line.LineNumber, goods, line.Quantity.toString(), line.PackSize,
                               ediNullableId(unit)});
                ins.exec();
            },
            &error);
        if (!ok) {
            result.Refusal = error.message();
            return result;
        }
        // Must come before the test of goods: on a refusal goods is already set, and the line
        // would be counted as added.
        if (failed)
            return result;
        if (goods == 0)
            result.UnknownCodes << EdiUnknownCodeText(line.Ean);
        else
            ++result.LinesAdded;
    }
    return result;
}

#include "documents/generators/LeaseDocuments.h"

#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentNumbering.h"
#include "documents/generators/GeneratorRun.h"
#include "documents/generators/IssueGenerators.h"
#include "core/MirtGlobals.h"
#include "core/MirtUtils.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;
using kel::generators::ERefused;
using kel::generators::RunUnderGeneratorSavepoint;

namespace {

// The leasable goods of an invoice, one row per leasable item, unit of the
// sold goods and lease price, in the order the invoice first names them:
// X_TOWARDZ, X_JEDNOSTKAMIARY, CENANETTO, ILOSCW (the sold quantity times
// the quantity per unit, each line's product a whole number) and ORD.
// Parameter :FS.
const QString LeasableGoods = QStringLiteral(
    "SELECT TX.X_TOWARDZ, T.X_JEDNOSTKAMIARY, TX.CENANETTO, "
    "       SUM(CAST(P.ILOSC * TX.ILOSCDODZ AS integer)) AS ILOSCW, MIN(P.LP * 1000000 + P.ID) AS ORD "
    "  FROM FS_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR JOIN TOWAR_X_TOWARDZ TX ON TX.X_TOWAR = P.X_TOWAR "
    " WHERE P.X_FS = CAST(:FS AS integer) AND TX.X_TOWARDZ IS NOT NULL "
    " GROUP BY TX.X_TOWARDZ, T.X_JEDNOSTKAMIARY, TX.CENANETTO");

struct TInvoiceParty {
    int Customer = 0;
    QDateTime Date;
};

// The invoice's customer and date; nullopt when there is no such invoice.
std::optional<TInvoiceParty> readInvoice(Connection& C, int FsId)
{
    Query q(C, QStringLiteral("SELECT COALESCE(X_FIRMA, 0), DATA FROM FS WHERE ID = :FS"));
    q.setParam(0, FsId);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return TInvoiceParty{q.field(0).asInteger(), q.field(1).asDateTime()};
}

TAssignedNumber nextNumber(Connection& C, const QString& Table, const QDateTime& Date)
{
    TNumberingRequest request;
    request.NumberingTable = Table;
    request.Date = Date;
    return NextDocumentNumber(C, request);
}

QString leaseMissingText(int DzId)
{
    return QStringLiteral("Dzierżawa (id %1) nie istnieje.").arg(DzId);
}

TLeasePeriodDialog& periodDialog()
{
    static TLeasePeriodDialog dialog;
    return dialog;
}

} // namespace

int CreateDZFromFS(int FsId, Connection& C, int& WzId)
{
    WzId = 0;
    int dz = 0;
    int wz = 0;
    {
        kel::db::Savepoint sp(C);
        const auto fs = readInvoice(C, FsId);
        if (!fs)
            throw ERefused(QStringLiteral("Faktura (id %1) nie istnieje.").arg(FsId));
        // The lease's issue is numbered inside CreateWZFromDZ: both series
        // are locked here first, in the one ascending order every save
        // keeps, so two invoices saved at once cannot wait on each other.
        const int year = fs->Date.date().year();
        LockDocumentNumbering(C, {{dkWZ, 0, year}, {dkDZ, 0, year}});
        const TAssignedNumber number = nextNumber(C, QStringLiteral("DZ"), fs->Date);
        Query ins(C, QStringLiteral("INSERT INTO DZ (IDX, NR, DATA, X_FIRMA, X_UZYTKOWNIK, B_AKTYWNA) "
                                    "VALUES (:IDX, :NR, :D, :F, :U, true) RETURNING ID"));
        ins.setParams({number.Idx, number.Number, fs->Date, fs->Customer > 0 ? QVariant(fs->Customer) : QVariant(),
                       CurrentUserId});
        ins.open();
        dz = ins.field(0).asInteger();

        // The quantities come with the first proof.
        Query lines(C, QStringLiteral("INSERT INTO DZ_X_POZYCJA (X_DZ, X_TOWAR, ILOSC, X_JEDNOSTKAMIARY, CENANETTO) "
                                      "SELECT CAST(:DZ AS integer), G.X_TOWARDZ, 0, G.X_JEDNOSTKAMIARY, G.CENANETTO "
                                      "  FROM (") +
                           LeasableGoods + QStringLiteral(") G ORDER BY G.ORD, G.X_TOWARDZ"));
        lines.setParam(QStringLiteral("DZ"), dz);
        lines.setParam(QStringLiteral("FS"), FsId);
        lines.exec();

        wz = WriteWZFromDZ(dz, C, GetCurrentWarehouse(), false, false);
        if (wz <= 0)
            throw ERefused(leaseMissingText(dz));
        sp.release();
    }
    WzId = wz;
    return dz;
}

int CreateDDFromFS(int FsId, Connection& C, int WzId)
{
    int dd = 0;
    kel::db::Savepoint sp(C);
    {
        const auto fs = readInvoice(C, FsId);
        if (!fs)
            throw ERefused(QStringLiteral("Faktura (id %1) nie istnieje.").arg(FsId));
        Query lease(C, QStringLiteral("SELECT X_DZ FROM WZ_X_DZ WHERE X_WZ = :WZ AND X_DZ IS NOT NULL "
                                      "ORDER BY ID LIMIT 1"));
        lease.setParam(0, WzId);
        lease.open();
        if (lease.isEmpty())
            throw ERefused(QStringLiteral("Dokument wydania (id %1) nie należy do żadnej dzierżawy.").arg(WzId));
        const int dz = lease.field(0).asInteger();

        const TAssignedNumber number = nextNumber(C, QStringLiteral("DD"), fs->Date);
        Query ins(C, QStringLiteral("INSERT INTO DD (IDX, NR, DATA, X_FIRMA, X_UZYTKOWNIK, X_WZ) "
                                    "VALUES (:IDX, :NR, :D, :F, :U, :WZ) RETURNING ID"));
        ins.setParams({number.Idx, number.Number, fs->Date, fs->Customer > 0 ? QVariant(fs->Customer) : QVariant(),
                       CurrentUserId, WzId});
        ins.open();
        dd = ins.field(0).asInteger();

        // What is handed over, written before the lease grows: each proof
        // line records what the lease held before it.
        Query handed(C, QStringLiteral("INSERT INTO DD_X_TOWAR (X_DD, X_TOWARW, ILOSCW) "
                                       "SELECT CAST(:DD AS integer), G.X_TOWARDZ, G.ILOSCW FROM (") +
                            LeasableGoods + QStringLiteral(") G ORDER BY G.ORD, G.X_TOWARDZ"));
        handed.setParam(QStringLiteral("DD"), dd);
        handed.setParam(QStringLiteral("FS"), FsId);
        handed.exec();

        // The lease grows: the first line of a goods item it already holds
        // takes the quantity, a goods item it does not hold gets a line
        // with the unit and price it first came with.
        Query raise(C, QStringLiteral("WITH S AS (") + LeasableGoods +
                           QStringLiteral("), G AS ("
                                          "  SELECT S.X_TOWARDZ, SUM(S.ILOSCW) AS ILOSC, "
                                          "         (array_agg(S.X_JEDNOSTKAMIARY ORDER BY S.ORD))[1] AS X_JEDNOSTKAMIARY, "
                                          "         (array_agg(S.CENANETTO ORDER BY S.ORD))[1] AS CENANETTO, "
                                          "         MIN(S.ORD) AS ORD "
                                          "    FROM S GROUP BY S.X_TOWARDZ), "
                                          "U AS ("
                                          "  UPDATE DZ_X_POZYCJA P SET ILOSC = COALESCE(P.ILOSC, 0) + G.ILOSC FROM G "
                                          "   WHERE P.ID = (SELECT MIN(P2.ID) FROM DZ_X_POZYCJA P2 "
                                          "                  WHERE P2.X_DZ = CAST(:DZ AS integer) "
                                          "                    AND P2.X_TOWAR = G.X_TOWARDZ) "
                                          "  RETURNING P.ID) "
                                          "INSERT INTO DZ_X_POZYCJA (X_DZ, X_TOWAR, ILOSC, X_JEDNOSTKAMIARY, CENANETTO) "
                                          "SELECT CAST(:DZ AS integer), G.X_TOWARDZ, G.ILOSC, G.X_JEDNOSTKAMIARY, "
                                          "       G.CENANETTO FROM G "
                                          " WHERE NOT EXISTS (SELECT 1 FROM DZ_X_POZYCJA P "
                                          "                    WHERE P.X_DZ = CAST(:DZ AS integer) "
                                          "                      AND P.X_TOWAR = G.X_TOWARDZ) "
                                          " ORDER BY G.ORD, G.X_TOWARDZ"));
        raise.setParam(QStringLiteral("FS"), FsId);
        raise.setParam(QStringLiteral("DZ"), dz);
        raise.exec();

        // The lease's issue equals the lease's quantities again.
        if (WriteWZFromDZ(dz, C, GetCurrentWarehouse(), false, true) <= 0)
            throw ERefused(leaseMissingText(dz));

        // Every goods item of the lease, ready for a later return.
        Query back(C, QStringLiteral("INSERT INTO DD_X_TOWAR (X_DD, X_TOWARP, ILOSCP) "
                                     "SELECT :DD, X_TOWAR, 0 FROM DZ_X_POZYCJA WHERE X_DZ = :DZ ORDER BY ID"));
        back.setParams({dd, dz});
        back.exec();
    }
    sp.release();
    return dd;
}

TLeasePeriodDialog SetLeasePeriodDialog(TLeasePeriodDialog Dialog)
{
    TLeasePeriodDialog previous = std::move(periodDialog());
    periodDialog() = std::move(Dialog);
    return previous;
}

QDate LeaseNextPeriodStart(int DzId, Connection& C)
{
    // The last billed day was charged already: the next period starts the
    // day after it. An unbilled lease starts the day after it began.
    Query q(C, QStringLiteral("SELECT COALESCE((SELECT MAX(R.DATADO) FROM DZ_ROZLICZENIE R WHERE R.X_DZ = D.ID), "
                              "                CAST(D.DATA AS date)) + 1 "
                              "  FROM DZ D WHERE D.ID = :DZ"));
    q.setParam(0, DzId);
    q.open();
    return q.isEmpty() ? QDate() : q.field(0).asDate();
}

Decimal LeaseCharge(int DzId, const QDate& From, const QDate& To, Connection& C)
{
    const qint64 days = From.daysTo(To) + 1;
    if (!From.isValid() || !To.isValid() || days < 1)
        return Decimal();
    Query q(C, QStringLiteral("SELECT COALESCE(SUM(CAST(ILOSC * CENANETTO * :DNI AS numeric(16,2))), 0) AS KWOTA "
                              "  FROM DZ_X_POZYCJA WHERE X_DZ = :DZ_ID"));
    q.setParams({days, DzId});
    q.open();
    return q.field(0).asDecimal();
}

Decimal EditLeasePeriod(int DzId, Connection& C, QDate& DateFrom, QDate& DateTo, bool AskUser, QWidget* Owner)
{
    QDate from, to;
    if (!RunUnderGeneratorSavepoint(Owner, C, [&] {
            from = LeaseNextPeriodStart(DzId, C);
            if (!from.isValid())
                throw ERefused(QStringLiteral("Dzierżawa (id %1) nie istnieje.").arg(DzId));
            Query today(C, QStringLiteral("SELECT CURRENT_DATE"));
            today.open();
            to = today.field(0).asDate();
        }))
        return Decimal();
    if (AskUser && periodDialog() && !periodDialog()(Owner, DzId, from, to))
        return Decimal(-1);
    DateFrom = from;
    DateTo = to;
    Decimal charge;
    if (!RunUnderGeneratorSavepoint(Owner, C, [&] { charge = LeaseCharge(DzId, from, to, C); }))
        return Decimal();
    return charge;
}

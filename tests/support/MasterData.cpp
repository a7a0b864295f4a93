/*
 * Writes rows of test data into the company database, one INSERT at a time, and returns each new
 * row's ID for use in later calls: a document's ID goes to its lines, a unit's to goods. Values go
 * as bound parameters through insert(), amounts and document dates as text that the SQL casts.
 * Nothing here begins or commits a transaction; that is left to the caller.
 */
#include "MasterData.h"

#include "platform/db/Query.h"

namespace kel::test {
namespace {

// An ID of 0 is "none" and goes as NULL.
QVariant id(int value)
{
    return value ? QVariant(value) : QVariant(QMetaType(QMetaType::Int));
}

// Empty text goes as NULL.
QVariant text(const QString& value)
{
    // NULL passes through CAST(... AS numeric), while empty text would make the cast fail.
    return value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value);
}

} // namespace

MasterData::MasterData(db::Connection& connection)
    : m_c(connection)
{
}

// RETURNING ID is appended to the text, so sql must be a single INSERT with no closing semicolon.
// params holds one value per distinct name, in order of first appearance: a name used twice, such
// as :P in receiptLine(), is given once.
int MasterData::insert(const QString& sql, const QVariantList& params)
{
    db::Query q(m_c, sql + QStringLiteral(" RETURNING ID"));
    q.setParams(params);
    q.open();
    return q.field(0).asInteger();
}

// Without a name the row is named after its rate: "23" becomes "23%".
int MasterData::vatRate(const QString& percent, const QString& name)
{
    return insert(QStringLiteral("INSERT INTO VAT (NAZWA, VAT) VALUES (:N, CAST(:V AS numeric))"),
                  {name.isEmpty() ? percent + u'%' : name, percent});
}

// 0 means not inserted yet, so the row is written on first need and then reused. The kept ID is
// good only while that row exists; after a rollback a new MasterData is needed.
int MasterData::vat23()
{
    if (!m_vat23)
        m_vat23 = vatRate(QStringLiteral("23"));
    return m_vat23;
}

int MasterData::discount(const QString& percent)
{
    return insert(QStringLiteral("INSERT INTO RABAT (NAZWA, RABAT) VALUES (:N, CAST(:V AS numeric))"),
                  {percent + u'%', percent});
}

int MasterData::unit(const QString& name)
{
    return insert(QStringLiteral("INSERT INTO JEDNOSTKAMIARY (NAZWA) VALUES (:N)"), {name});
}

int MasterData::currency(const QString& name, const QString& symbol)
{
    return insert(QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES (:N, :S)"), {name, symbol});
}

int MasterData::user(const QString& login, const QString& firstName, const QString& lastName)
{
    return insert(QStringLiteral("INSERT INTO UZYTKOWNIK (LOGIN, IMIE, NAZWISKO) VALUES (:L, :I, :N)"),
                  {login, firstName, lastName});
}

int MasterData::customer(const Customer& k)
{
    return insert(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, B_POLSKA, B_UE, B_KLIENT, B_DOSTAWCA, NIP, "
                                 "NUMERVAT, FIRMA_ADRES, KOD, MIASTO) "
                                 "VALUES (:N, :Z, :P, :U, :K, :D, :NIP, :VAT, :A, :KOD, :M)"),
                  {k.name, text(k.shortName), k.polish, k.eu, k.client, k.supplier, text(k.nip), text(k.vatNumber),
                   text(k.street), text(k.postCode), text(k.city)});
}

// An unset g.vat means the 23% rate, whose row may be inserted while the parameter list is built,
// before the goods row. A g.vat holding 0 goes as NULL.
int MasterData::goods(const Goods& g)
{
    return insert(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, X_VAT, X_JEDNOSTKAMIARY, CENA_ZAKUPU, CENA, "
                                 "B_NUMSER, CLO_STAWKA) "
                                 "VALUES (:N, :S, :U, :V, :J, CAST(:CZ AS numeric), CAST(:C AS numeric), :B, "
                                 "CAST(:CLO AS numeric))"),
                  {g.name, text(g.symbol), g.kind, id(g.vat ? *g.vat : vat23()), id(g.unit), text(g.purchasePrice),
                   text(g.price), g.serial, text(g.dutyRate)});
}

int MasterData::warehouse(const QString& name, const QString& symbol)
{
    return insert(QStringLiteral("INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES (:N, :S)"), {name, text(symbol)});
}

int MasterData::receipt(const Receipt& r)
{
    return insert(QStringLiteral("INSERT INTO PZ (DATA, NR, X_MAGAZYN, X_FIRMA, TYP_PRZYJECIA, X_UZYTKOWNIK) "
                                 "VALUES (CAST(:D AS timestamp), :N, :M, :F, :T, :U)"),
                  {r.date, text(r.number), id(r.warehouse), id(r.supplier), r.subtype, r.user});
}

int MasterData::receiptLine(int pz, int goods, const QString& qty, const QString& netPrice)
{
    return insert(QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                                 "VALUES (:P, :T, CAST(:I AS numeric), CAST(:C AS numeric), "
                                 "(SELECT COALESCE(MAX(LP), 0) + 1 FROM PZ_X_TOWAR WHERE X_PZ = :P))"),
                  {pz, goods, qty, netPrice});
}

int MasterData::issue(const Issue& w)
{
    return insert(QStringLiteral("INSERT INTO WZ (DATA, NR, X_MAGAZYN, X_FIRMA, TYP_WYDANIA, X_UZYTKOWNIK) "
                                 "VALUES (CAST(:D AS timestamp), :N, :M, :F, :T, :U)"),
                  {w.date, text(w.number), id(w.warehouse), id(w.customer), w.subtype, w.user});
}

// An invoiceLine of 0 leaves the row tied to no invoice line.
int MasterData::issueLine(int wz, int goods, const QString& qty, int invoiceLine)
{
    return insert(QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, X_FS_X_POZYCJA, LP) "
                                 "VALUES (:W, :T, CAST(:I AS numeric), :P, "
                                 "(SELECT COALESCE(MAX(LP), 0) + 1 FROM WZ_X_TOWAR WHERE X_WZ = :W))"),
                  {wz, goods, qty, id(invoiceLine)});
}

int MasterData::invoice(const Invoice& f)
{
    return insert(QStringLiteral("INSERT INTO FS (DATA, DATASPRZEDAZY, NR, B_FS, B_PF, B_PROFORMA, B_ZALICZKA, X_FIRMA, "
                                 "X_WALUTA, KURSWALUTY, X_UZYTKOWNIK) "
                                 "VALUES (CAST(:D AS timestamp), CAST(CAST(:D AS timestamp) AS date), :N, :F, :P, :PF, :Z, "
                                 ":K, :W, CAST(:R AS numeric), :U)"),
                  {f.date, text(f.number), !f.receipt, f.receipt, f.proforma, f.advance, id(f.customer), id(f.currency),
                   f.rate, f.user});
}

int MasterData::invoiceLine(int fs, const InvoiceLine& l)
{
    // The net price wins when both are given; an empty one selects the gross. Only the chosen
    // column is in the INSERT, its name put in with arg() because a column name cannot be a bound
    // parameter.
    const bool gross = l.netPrice.isEmpty();
    return insert(QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, %1, X_RABAT, X_MAGAZYN) "
                                 "VALUES (:F, (SELECT COALESCE(MAX(LP), 0) + 1 FROM FS_X_POZYCJA WHERE X_FS = :F), :T, :V, "
                                 "CAST(:Q AS numeric), CAST(:C AS numeric), :R, :M)")
                      .arg(gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO")),
                  {fs, id(l.goods), id(l.vat ? *l.vat : vat23()), l.qty, gross ? l.grossPrice : l.netPrice,
                   id(l.discount), id(l.warehouse)});
}

} // namespace kel::test

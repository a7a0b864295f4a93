/*
 * Runs the small SQL statements behind new, linked and copied records, on a connection the caller
 * passes in and without starting or ending a transaction. Most functions build a Query, bind its
 * values and read the first column of the first row, with 0 or empty text standing for no row. A
 * DbError passes through to the caller, except in CopyGoods, which shows it and returns 0.
 * CopyGoods inserts the goods row first, because its link statements need the new id.
 */
#include "ui/launchers/LauncherStatements.h"

#include "core/MirtDM.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"

namespace kel::launch {

using kel::db::Connection;
using kel::db::Query;

// Keys in Params must be upper case: each parameter name of the statement is upper-cased before
// the lookup. For ":nazwa" the key "NAZWA" is found, while a key "Nazwa" is missed and the
// parameter gets the empty text.
int InsertPlaceholder(Connection& Connection, const QString& Sql, const QVariantMap& Params)
{
    Query q(Connection, Sql);
    for (const QString& name : q.paramNames()) {
        QVariant value = Params.value(name.toUpper());
        q.setParam(name, value.isValid() ? value : QVariant(QString()));
    }
    // Opened rather than executed, because RETURNING ID hands back a row like a SELECT does.
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

void LinkCustomerToUser(Connection& Connection, int CustomerId, int UserId)
{
    Query q(Connection, QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) VALUES (:FIRMA, :USER)"));
    // Values are bound by position, so their order must follow the parameters in the statement:
    // :FIRMA, then :USER.
    q.setParams({CustomerId, UserId});
    q.exec();
}

void LinkGoodsToSupplier(Connection& Connection, int GoodsId, int SupplierId)
{
    Query q(Connection, QStringLiteral("INSERT INTO TOWAR_X_DOSTAWCA (X_TOWAR, X_FIRMA) VALUES (:TOWAR, :FIRMA)"));
    q.setParams({GoodsId, SupplierId});
    q.exec();
}

// A column name cannot be a bound parameter, so it is put into the text from this fixed list. Kind
// 24 gives "INSERT INTO ZALACZNIK (NAZWA, X_NALEZNOSC) VALUES (:NAZWA, :OWNER_ID) RETURNING ID".
// The caller must test for the empty text before running it.
QString AttachmentPlaceholder(int OwnerKind)
{
    QString column;
    switch (OwnerKind) {
    case 4: column = QStringLiteral("X_FZ"); break;
    case 6: column = QStringLiteral("X_KFZ"); break;
    case 24: column = QStringLiteral("X_NALEZNOSC"); break;
    case 25: column = QStringLiteral("X_ZOBOWIAZANIE"); break;
    default: return {};
    }
    return QStringLiteral("INSERT INTO ZALACZNIK (NAZWA, %1) VALUES (:NAZWA, :OWNER_ID) RETURNING ID").arg(column);
}

namespace {
// The columns of a goods row a copy takes over; the symbol stays with the
// editor, which asks for a unique one before the copy is stored.
const char* const kGoodsCopyColumns =
    "NAZWA, PKWIU, X_VAT, X_JEDNOSTKAMIARY, UWAGI, SWW, B_USLUGA, CENA_MIN, CENA_MAX, B_NUMSER, CENA, KODKRESKOWY, "
    "UKRYTY, X_WALUTA, CENA_ZAKUPU, B_MINIMALNY, STAN_MINIMALNY, B_MAKSYMALNY, STAN_MAKSYMALNY, B_NARZUT, NARZUT, PCB, "
    "CENA_1, CENA_2, B_IMPORT, SYMBOL_PRODUCENTA, WAGA_JM, X_TOWAR, KOLOR, CENA_PROMOCYJNA, B_CENA_PROMOCYJNA, "
    "CLO_STAWKA, CENABRUTTO, CENABRUTTO_1, CENABRUTTO_2, CENA_PROMOCYJNA_BRUTTO";

// What a copy of a goods item takes along, in this order: the first that
// fails ends the copy.
const char* const kGoodsLinkCopies[] = {
    "INSERT INTO SYMBOLTOWARU (X_TOWAR, X_FIRMA, SYMBOL) SELECT :NEW_ID, X_FIRMA, SYMBOL FROM SYMBOLTOWARU "
    "WHERE X_TOWAR = :SOURCE_ID ORDER BY ID",
    "INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW, B_GLOWNA) SELECT :NEW_ID, X_GRUPATOWAROW, B_GLOWNA "
    "FROM TOWAR_X_GRUPATOWAROW WHERE X_TOWAR = :SOURCE_ID ORDER BY ID",
    "INSERT INTO TOWAR_X_DOSTAWCA (X_TOWAR, X_FIRMA) SELECT :NEW_ID, X_FIRMA FROM TOWAR_X_DOSTAWCA "
    "WHERE X_TOWAR = :SOURCE_ID ORDER BY ID",
    "INSERT INTO CECHA (X_ELEMENT, X_CECHA_DEFINICJA, RODZAJ, WARTOSC) SELECT :NEW_ID, X_CECHA_DEFINICJA, RODZAJ, "
    "WARTOSC FROM CECHA WHERE RODZAJ = 1 AND X_ELEMENT = :SOURCE_ID ORDER BY ID",
};
} // namespace

int CopyGoods(Connection& Connection, int SourceId)
{
    const QString columns = QString::fromLatin1(kGoodsCopyColumns);
    int newId = 0;
    try {
        // Both %1 marks are replaced by the same column list, which keeps target and source
        // columns aligned.
        Query q(Connection, QStringLiteral("INSERT INTO TOWAR (%1) SELECT %1 FROM TOWAR WHERE ID = :SOURCE_ID RETURNING ID")
                                .arg(columns));
        q.setParams({SourceId});
        q.open();
        // A SourceId without a row makes the SELECT empty, so nothing is inserted or returned and
        // newId stays 0.
        newId = q.isEmpty() ? 0 : q.field(0).asInteger();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), nullptr, QStringLiteral("Wywołanie ExecSQL"));
        return 0;
    }
    if (newId == 0) {
        ShowError(QStringLiteral("Towar do skopiowania nie istnieje."));
        return 0;
    }
    // Each statement takes the new id first and the source id second. Stopping at a failure leaves
    // the goods row and earlier links in the open transaction, hence the caller's rollback.
    for (const char* statement : kGoodsLinkCopies)
        if (!DM->ExecSQLParamsOn(QString::fromLatin1(statement), {newId, SourceId}, Connection))
            return 0;
    return newId;
}

namespace {
// %2 is selected twice, so KWOTA and the amount column both start from the source's amount column,
// not from its KWOTA.
int copyOpenItem(Connection& Connection, const QString& Table, const QString& AmountColumn, const QString& FlagColumn,
                 int SourceId, int UserId)
{
    // The copy is a new item of today: entered and due today, by the
    // current user, with the source's whole initial amount still open.
    Query q(Connection, QStringLiteral("INSERT INTO %1 (X_FIRMA, DATA, TERMINPLATNOSCI, UWAGI, X_UZYTKOWNIK, DOKUMENT, "
                                       "KWOTA, %2, X_WALUTA, NR, %3) "
                                       "SELECT X_FIRMA, CURRENT_DATE, CURRENT_DATE, UWAGI, :USER_ID, DOKUMENT, %2, %2, "
                                       "X_WALUTA, NR, %3 FROM %1 WHERE ID = :SOURCE_ID RETURNING ID")
                            .arg(Table, AmountColumn, FlagColumn));
    // :USER_ID stands before :SOURCE_ID in the statement, so UserId comes first.
    q.setParams({UserId, SourceId});
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}
} // namespace

// The flag column bears the other table's name: ZOBOWIAZANIE has B_NALEZNOSC, and NALEZNOSC has
// B_ZOBOWIAZANIE.
int CopyPayable(Connection& Connection, int SourceId, int UserId)
{
    return copyOpenItem(Connection, QStringLiteral("ZOBOWIAZANIE"), QStringLiteral("ZOBOWIAZANIE"),
                        QStringLiteral("B_NALEZNOSC"), SourceId, UserId);
}

int CopyReceivable(Connection& Connection, int SourceId, int UserId)
{
    return copyOpenItem(Connection, QStringLiteral("NALEZNOSC"), QStringLiteral("NALEZNOSC"),
                        QStringLiteral("B_ZOBOWIAZANIE"), SourceId, UserId);
}

int SmtpRowOfUser(Connection& Connection, int UserId)
{
    // With several rows for one user, the lowest ID wins, so repeated calls agree.
    Query q(Connection, QStringLiteral("SELECT ID FROM SMTP WHERE X_UZYTKOWNIK = :USER_ID ORDER BY ID LIMIT 1"));
    q.setParams({UserId});
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

QString WarehouseName(Connection& Connection, int WarehouseId)
{
    Query q(Connection, QStringLiteral("SELECT NAZWA FROM MAGAZYN WHERE ID = :ID"));
    q.setParams({WarehouseId});
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

QString SymbolPostErrorText(const kel::db::DbError& Error)
{
    // 23505 is PostgreSQL's code for a unique violation, 23502 the one for a null in a NOT NULL
    // column. Other codes keep the server's own message.
    if (Error.sqlState() == QLatin1String("23505"))
        return QStringLiteral("Symbol towaru dla klienta może być tylko jeden");
    if (Error.sqlState() == QLatin1String("23502"))
        return QStringLiteral("Pole symbol i odbiorca nie mogą byc puste");
    return Error.message();
}

} // namespace kel::launch

/*
 * Holds the SQL behind the tabs of the goods card: the grid queries as text, and functions that
 * each carry out one change. Most changes go through run(), which isolates a failure, shows it and
 * returns -1; the public functions turn that into a bool or pass on the row count. Links picked in
 * bulk take the path through addLinks and removeLinks. ToggleGroup repeats the error handling of
 * run() because it needs the value its query returns. The plain reads have no catch, so a database
 * error in them reaches the caller. The parsers return an empty optional for text that must not be
 * written.
 */
#include "masterdata/goods/EditTowarLinks.h"

#include "core/MirtDM.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <QStringList>

#include <limits>
#include <utility>
#include <vector>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace kel::goods {

namespace {

using TParams = std::vector<std::pair<QString, QVariant>>;

// A number typed into a weight or pieces cell, without the unit the grid
// shows after it ("1,250 kg", "3 szt").
QString withoutUnit(const QString& Text)
{
    // Trimmed first, because a trailing space would hide the unit: "1,250 kg " becomes "1,250 kg",
    // then "1,250 " and at the end "1,250".
    QString t = Text.trimmed();
    // The dotted form needs its own entry, as "3 szt." does not end with "szt". At most one unit
    // is removed.
    for (const char* unit : {"kg", "szt.", "szt"})
        if (t.endsWith(QLatin1String(unit), Qt::CaseInsensitive)) {
            t.chop(qsizetype(qstrlen(unit)));
            break;
        }
    return t.trimmed();
}

// Parameters are set by name, so their order in the list is free, and a name that occurs twice in
// the statement, as :TOWAR does in addLinks, is given once.
void bind(Query& Q, const TParams& Params)
{
    for (const auto& [name, value] : Params)
        Q.setParam(name, value);
}

// Runs one statement of a tab; inside the editor's transaction under a
// savepoint, so that a refusal is undone alone. The rows it changed, or -1
// after an error, which is shown as the shared statement calls show it.
int run(Connection& Connection, const QString& Sql, const TParams& Params)
{
    int rows = 0;
    // Wrapped in a lambda so that the same statement can run with or without a savepoint. The row
    // count leaves it through the captured variable.
    auto step = [&] {
        Query q(Connection, Sql);
        bind(q, Params);
        rows = q.exec();
    };
    DbError error{QString()};
    bool ok = true;
    // In PostgreSQL a failed statement blocks the rest of its transaction until a rollback. Going
    // back to the savepoint keeps the card's earlier changes and lets the user carry on.
    if (Connection.inTransaction()) {
        ok = kel::db::RunUnderSavepoint(Connection, step, &error);
    } else {
        // Without an open transaction there is nothing earlier to protect, so a plain catch is
        // enough.
        try {
            step();
        } catch (const DbError& e) {
            error = e;
            ok = false;
        }
    }
    // The message is shown here, so callers only need to test the result. The value -1 keeps a
    // failure apart from 0, a statement that ran but matched no row.
    if (!ok) {
        ShowError(error.message().trimmed(), nullptr, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return -1;
    }
    return rows;
}

// Gives an invalid QVariant when there is no row, which then reads as false or as an empty string.
// Errors are not caught here.
QVariant firstValue(Connection& Connection, const QString& Sql, const TParams& Params)
{
    Query q(Connection, Sql);
    bind(q, Params);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

// An id list as an integer array the server reads ("{1,2,3}"): ids are
// numbers, never text of the user.
QString idArray(const TIntegerDynArray& Ids)
{
    QStringList parts;
    // QString::number ignores the locale, so 1234 is written without a group separator that would
    // break the array text.
    for (int id : Ids)
        parts << QString::number(id);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Links chosen in a picker that the goods does not have yet, each once.
int addLinks(Connection& Connection, const QString& LinkTable, const QString& LinkColumn, const QString& Source,
             const QString& Extra, const QString& ExtraValue, int GoodsId, const TIntegerDynArray& Ids)
{
    // An empty choice ends here with 0 and sends no statement.
    if (Ids.isEmpty())
        return 0;
    // The server folds unquoted names to lower case but takes quoted ones literally, so the name
    // is lowered before it is quoted; otherwise it would not match the table that the other
    // statements reach unquoted.
    const QString table = Connection::quoteIdentifier(LinkTable.toLower());
    const QString column = Connection::quoteIdentifier(LinkColumn.toLower());
    // Column and value must be given together, or the INSERT and SELECT lists differ in length:
    // packaging yields ", ILOSC" and ", 1". Both are pasted into the SQL, so they must be
    // constants from the code, not typed text.
    const QString extraColumns = Extra.isEmpty() ? QString() : QStringLiteral(", ") + Extra;
    const QString extraValues = Extra.isEmpty() ? QString() : QStringLiteral(", ") + ExtraValue;
    // Rows come from the source table, not from the id list, so a repeated id gives one link and
    // an unknown id gives none. With list 3 already linked and ids {3,5,5}, only 5 is inserted and
    // the result is 1.
    return run(Connection,
               QStringLiteral("INSERT INTO %1 (X_TOWAR, %2%3) SELECT :TOWAR, S.ID%4 FROM %5 S "
                              "WHERE S.ID = ANY(CAST(:IDS AS integer[])) "
                              "AND NOT EXISTS (SELECT 1 FROM %1 L WHERE L.X_TOWAR = :TOWAR AND L.%2 = S.ID) ORDER BY S.ID")
                   .arg(table, column, extraColumns, extraValues, Connection::quoteIdentifier(Source.toLower())),
               {{QStringLiteral("TOWAR"), GoodsId}, {QStringLiteral("IDS"), idArray(Ids)}});
}

bool removeLinks(Connection& Connection, const QString& LinkTable, int GoodsId, const TIntegerDynArray& RowIds)
{
    // Nothing selected counts as success, without a statement.
    if (RowIds.isEmpty())
        return true;
    // The goods id is part of the condition, so a row id belonging to another goods deletes
    // nothing. The result is still true then, since only an error gives -1.
    return run(Connection,
               QStringLiteral("DELETE FROM %1 WHERE X_TOWAR = :TOWAR AND ID = ANY(CAST(:IDS AS integer[]))")
                   .arg(Connection::quoteIdentifier(LinkTable.toLower())),
               {{QStringLiteral("TOWAR"), GoodsId}, {QStringLiteral("IDS"), idArray(RowIds)}})
        >= 0;
}

} // namespace

// ---- groups

QString GroupsSql()
{
    // Lists each group, assigned or not. LIMIT 1 in the lateral part keeps a group to one row even
    // if it is linked twice, and the link with the lowest id then decides GLOWNA. A missing link
    // gives false in both flag columns.
    return QStringLiteral(
        "SELECT G.ID, G.NAZWA, (L.ID IS NOT NULL) AS PRZYPISANIE, COALESCE(L.B_GLOWNA, false) AS GLOWNA "
        "FROM GRUPATOWAROW G "
        "LEFT JOIN LATERAL (SELECT X.ID, X.B_GLOWNA FROM TOWAR_X_GRUPATOWAROW X "
        "                    WHERE X.X_TOWAR = :TOWAR AND X.X_GRUPATOWAROW = G.ID ORDER BY X.ID LIMIT 1) L ON true "
        "ORDER BY G.NAZWA, G.ID");
}

// Returns the state reported by the database function: true for assigned, false for not assigned.
// An empty optional means the call failed and the error was shown, so it must be tested before the
// value is used.
std::optional<bool> ToggleGroup(Connection& Connection, int GoodsId, int GroupId)
{
    bool assigned = false;
    auto step = [&] {
        Query q(Connection, QStringLiteral("SELECT USTAWGRUPETOWARU(:TOWAR, :GRUPA)"));
        // These values go in by position, so their order must follow :TOWAR, :GRUPA in the text.
        q.setParams({GoodsId, GroupId});
        q.open();
        assigned = q.field(0).asBoolean();
    };
    DbError error{QString()};
    // The second branch is a lambda called on the spot, so that the try block can yield a value
    // and both paths end in the same error handling below.
    const bool ok = Connection.inTransaction() ? kel::db::RunUnderSavepoint(Connection, step, &error) : [&] {
        try {
            step();
            return true;
        } catch (const DbError& e) {
            error = e;
            return false;
        }
    }();
    if (!ok) {
        ShowError(error.message().trimmed(), nullptr, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return std::nullopt;
    }
    return assigned;
}

// True says only that the call raised no error; what the database function returns is not read.
bool SetMainGroup(Connection& Connection, int GoodsId, int GroupId)
{
    return run(Connection, QStringLiteral("SELECT USTAWGRUPEGLOWNATOWARU(:TOWAR, :GRUPA)"),
               {{QStringLiteral("TOWAR"), GoodsId}, {QStringLiteral("GRUPA"), GroupId}})
        >= 0;
}

QString GroupAuditText(const QString& Name, const QString& Symbol, const QString& Group, bool Assigned)
{
    // The three texts are filled in by one arg() call. Chained calls would also replace a marker
    // inside a name: a goods called "A %2" would get the symbol put into its name.
    return Assigned ? QStringLiteral("Modyfikacja towaru %1 [%2] - przyporządkowanie do grupy %3").arg(Name, Symbol, Group)
                    : QStringLiteral("Modyfikacja towaru %1 [%2] - wyłączenie z grupy %3").arg(Name, Symbol, Group);
}

// ---- price lists

QString PriceListsSql()
{
    // X.ID identifies the link row and X_CENNIK the price list. SetPriceListPrice and
    // RemoveFromPriceLists expect the first, AddToPriceLists the second.
    return QStringLiteral("SELECT X.ID, X.X_CENNIK, C.NAZWA, X.CENANETTO, X.CENABRUTTO FROM CENNIK_X_TOWAR X "
                          "JOIN CENNIK C ON C.ID = X.X_CENNIK WHERE X.X_TOWAR = :TOWAR ORDER BY C.NAZWA, X.ID");
}

// Only the two ids are written, so the prices of a new link start at whatever the table gives by
// default. Returns the number added, or -1 after an error.
int AddToPriceLists(Connection& Connection, int GoodsId, const TIntegerDynArray& PriceListIds)
{
    return addLinks(Connection, QStringLiteral("CENNIK_X_TOWAR"), QStringLiteral("X_CENNIK"), QStringLiteral("CENNIK"),
                    QString(), QString(), GoodsId, PriceListIds);
}

bool RemoveFromPriceLists(Connection& Connection, int GoodsId, const TIntegerDynArray& RowIds)
{
    return removeLinks(Connection, QStringLiteral("CENNIK_X_TOWAR"), GoodsId, RowIds);
}

bool SetPriceListPrice(Connection& Connection, int RowId, const QString& Field, const QVariant& Value)
{
    // Only the two price columns of the grid can be written.
    const QString field = Field.toUpper();
    // A column name cannot be bound as a parameter and has to go into the SQL text, so other names
    // stop here. This refusal shows no message, unlike a database error.
    if (field != QLatin1String("CENANETTO") && field != QLatin1String("CENABRUTTO"))
        return false;
    // The statement writes the one named column and does not recalculate the other price.
    return run(Connection,
               QStringLiteral("UPDATE CENNIK_X_TOWAR SET %1 = CAST(:V AS numeric) WHERE ID = :ID")
                   .arg(Connection::quoteIdentifier(field.toLower())),
               {{QStringLiteral("V"), Value}, {QStringLiteral("ID"), RowId}})
        >= 0;
}

// ---- stock

QString StockSql()
{
    // The goods condition belongs to the join. In a WHERE clause it would drop warehouses without
    // a stock row, which should appear with 0.
    return QStringLiteral("SELECT M.ID, M.NAZWA, COALESCE(S.ILOSC, 0) AS ILOSC FROM MAGAZYN M "
                          "LEFT JOIN TOWAR_X_MAGAZYN S ON S.X_MAGAZYN = M.ID AND S.X_TOWAR = :TOWAR "
                          "ORDER BY M.NAZWA, M.ID");
}

TStockWindow StockWindowFor(bool HasPurchaseRight, const kel::Decimal& Quantity, bool SerialNumbers)
{
    // Only an exact zero counts as no stock. With the right and a quantity of -2, a goods without
    // serial numbers still leads to CostLayers.
    if (!HasPurchaseRight || Quantity.isZero())
        return TStockWindow::None;
    return SerialNumbers ? TStockWindow::SerialNumbers : TStockWindow::CostLayers;
}

// ---- symbols

QString SymbolsSql()
{
    // The left join keeps symbols that have no firm; ascending order in PostgreSQL puts their null
    // names last.
    return QStringLiteral("SELECT S.*, F.NAZWAZWYCZAJOWA FROM SYMBOLTOWARU S LEFT JOIN FIRMA F ON F.ID = S.X_FIRMA "
                          "WHERE S.X_TOWAR = :TOWAR ORDER BY F.NAZWAZWYCZAJOWA, S.ID");
}

bool DeleteSymbol(Connection& Connection, int GoodsId, int SymbolId)
{
    return run(Connection, QStringLiteral("DELETE FROM SYMBOLTOWARU WHERE ID = :ID AND X_TOWAR = :TOWAR"),
               {{QStringLiteral("ID"), SymbolId}, {QStringLiteral("TOWAR"), GoodsId}})
        >= 0;
}

// ---- suppliers

QString SuppliersSql()
{
    // The inner join to FIRMA supplies the name, and D.ID is the LinkId that ChangeSupplier and
    // DeleteSupplier take.
    return QStringLiteral("SELECT D.ID, D.X_FIRMA, F.NAZWA FROM TOWAR_X_DOSTAWCA D JOIN FIRMA F ON F.ID = D.X_FIRMA "
                          "WHERE D.X_TOWAR = :TOWAR ORDER BY F.NAZWA, D.ID");
}

// SELECT EXISTS returns a row in either case, so the answer does not rest on an empty result. It
// also counts the link being edited: changing a supplier to the same firm finds it already linked.
bool SupplierLinked(Connection& Connection, int GoodsId, int FirmId)
{
    return firstValue(Connection,
                      QStringLiteral("SELECT EXISTS (SELECT 1 FROM TOWAR_X_DOSTAWCA WHERE X_TOWAR = :TOWAR AND X_FIRMA = :FIRMA)"),
                      {{QStringLiteral("TOWAR"), GoodsId}, {QStringLiteral("FIRMA"), FirmId}})
        .toBool();
}

// An unknown id gives an empty string.
QString FirmName(Connection& Connection, int FirmId)
{
    return firstValue(Connection, QStringLiteral("SELECT NAZWA FROM FIRMA WHERE ID = :ID"), {{QStringLiteral("ID"), FirmId}})
        .toString();
}

QString SupplierAlreadyAddedMessage(const QString& Name)
{
    return QStringLiteral("Dostawca „%1” jest już dodany.").arg(Name);
}

QString DeleteSupplierQuestion(const QString& Name)
{
    return QStringLiteral("Czy chcesz usunąć dostawcę: %1 ? ").arg(Name);
}

bool AddSupplier(Connection& Connection, int GoodsId, int FirmId)
{
    return run(Connection, QStringLiteral("INSERT INTO TOWAR_X_DOSTAWCA (X_TOWAR, X_FIRMA) VALUES (:TOWAR, :FIRMA)"),
               {{QStringLiteral("TOWAR"), GoodsId}, {QStringLiteral("FIRMA"), FirmId}})
        >= 0;
}

// Points the existing link at another firm, so the row keeps its id. If LinkId does not belong to
// this goods, nothing changes and the result is still true.
bool ChangeSupplier(Connection& Connection, int GoodsId, int LinkId, int FirmId)
{
    return run(Connection, QStringLiteral("UPDATE TOWAR_X_DOSTAWCA SET X_FIRMA = :FIRMA WHERE ID = :ID AND X_TOWAR = :TOWAR"),
               {{QStringLiteral("FIRMA"), FirmId}, {QStringLiteral("ID"), LinkId}, {QStringLiteral("TOWAR"), GoodsId}})
        >= 0;
}

bool DeleteSupplier(Connection& Connection, int GoodsId, int LinkId)
{
    return run(Connection, QStringLiteral("DELETE FROM TOWAR_X_DOSTAWCA WHERE ID = :ID AND X_TOWAR = :TOWAR"),
               {{QStringLiteral("ID"), LinkId}, {QStringLiteral("TOWAR"), GoodsId}})
        >= 0;
}

// ---- features

QString FeaturesSql()
{
    // X_ELEMENT is compared with the goods id only together with RODZAJ = 1. SetUpFeatures and
    // FeatureValues use the same 1, and the three have to stay in step.
    return QStringLiteral("SELECT C.ID, C.X_CECHA_DEFINICJA, D.NAZWA, C.WARTOSC FROM CECHA C "
                          "JOIN CECHA_DEFINICJA D ON D.ID = C.X_CECHA_DEFINICJA "
                          "WHERE C.RODZAJ = 1 AND C.X_ELEMENT = :TOWAR ORDER BY D.NAZWA, C.ID");
}

bool SetUpFeatures(Connection& Connection, int GoodsId)
{
    // The work is done by a database function, called through SELECT; its result is not read, only
    // whether it failed.
    return run(Connection, QStringLiteral("SELECT WSTAWCECHY(1, :TOWAR, '')"), {{QStringLiteral("TOWAR"), GoodsId}}) >= 0;
}

QStringList FeatureValues(Connection& Connection, int DefinitionId)
{
    // Collects the values already used for this definition across the goods, each once. The test
    // against '' also drops nulls, since comparing null with it is not true.
    Query q(Connection, QStringLiteral("SELECT DISTINCT WARTOSC FROM CECHA WHERE RODZAJ = 1 AND X_CECHA_DEFINICJA = :D "
                                       "AND WARTOSC <> '' ORDER BY WARTOSC"));
    q.setParams({DefinitionId});
    q.open();
    QStringList values;
    // first() is false on an empty result, so the list then stays empty.
    for (bool more = q.first(); more; more = q.next())
        values << q.field(0).asString();
    return values;
}

bool SetFeatureValue(Connection& Connection, int FeatureId, const QString& Value)
{
    // The text is bound as a parameter, so quotes in it need no escaping. An empty value is
    // written as given, but FeatureValues will not offer it.
    return run(Connection, QStringLiteral("UPDATE CECHA SET WARTOSC = :V WHERE ID = :ID"),
               {{QStringLiteral("V"), Value}, {QStringLiteral("ID"), FeatureId}})
        >= 0;
}

// ---- packaging

QString PackagingSql()
{
    return QStringLiteral("SELECT X.ID, X.X_OPAKOWANIE, O.NAZWA, X.WAGA, X.ILOSC FROM TOWAR_X_OPAKOWANIE X "
                          "JOIN OPAKOWANIE O ON O.ID = X.X_OPAKOWANIE WHERE X.X_TOWAR = :TOWAR ORDER BY O.NAZWA, X.ID");
}

int AddPackaging(Connection& Connection, int GoodsId, const TIntegerDynArray& PackagingIds)
{
    // A new link starts with ILOSC 1, and the weight is not set here. Packaging the goods already
    // has keeps its row and its quantity.
    return addLinks(Connection, QStringLiteral("TOWAR_X_OPAKOWANIE"), QStringLiteral("X_OPAKOWANIE"),
                    QStringLiteral("OPAKOWANIE"), QStringLiteral("ILOSC"), QStringLiteral("1"), GoodsId, PackagingIds);
}

bool RemovePackaging(Connection& Connection, int GoodsId, const TIntegerDynArray& RowIds)
{
    return removeLinks(Connection, QStringLiteral("TOWAR_X_OPAKOWANIE"), GoodsId, RowIds);
}

std::optional<kel::Decimal> ParsePackagingWeight(const QString& Text)
{
    const auto v = kel::Decimal::parseUserText(withoutUnit(Text));
    // Unreadable text and zero are both refused with an empty optional; PackagingWeightMessage
    // holds the text for that case.
    if (!v || v->isZero())
        return std::nullopt;
    // Kept to three decimals: 1.23456 becomes 1.235.
    return v->round(3);
}

QString PackagingWeightMessage()
{
    return QStringLiteral("Wprowadź prawidłową wagę opakowania.");
}

bool SetPackagingWeight(Connection& Connection, int RowId, const kel::Decimal& Weight)
{
    // The weight travels as text and is cast by the server, so it does not pass through a binary
    // floating-point value.
    return run(Connection, QStringLiteral("UPDATE TOWAR_X_OPAKOWANIE SET WAGA = CAST(:V AS numeric) WHERE ID = :ID"),
               {{QStringLiteral("V"), Weight.toString()}, {QStringLiteral("ID"), RowId}})
        >= 0;
}

std::optional<int> ParsePieces(const QString& Text)
{
    const auto v = kel::Decimal::parseUserText(withoutUnit(Text));
    if (!v)
        return std::nullopt;
    const long long whole = v->toLongLong();
    // Checked while still a long long, because narrowing first would lose the overflow: 3000000000
    // is refused instead of turning into some other int. Zero passes, which ParseBatteryQuantity
    // relies on to make its own decision.
    if (whole > std::numeric_limits<int>::max() || whole < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(whole);
}

bool SetPackagingQuantity(Connection& Connection, int RowId, int Quantity)
{
    return run(Connection, QStringLiteral("UPDATE TOWAR_X_OPAKOWANIE SET ILOSC = :V WHERE ID = :ID"),
               {{QStringLiteral("V"), Quantity}, {QStringLiteral("ID"), RowId}})
        >= 0;
}

// ---- batteries

QString BatteriesSql()
{
    // B.WAGA belongs to the battery itself and is the same for each goods using it, while ILOSC
    // belongs to the link. The left join keeps batteries without a kind and shows '-brak-' for
    // them.
    return QStringLiteral("SELECT X.ID, X.X_BATERIA, COALESCE(R.NAZWA, '-brak-') AS RODZAJ, B.NAZWA AS TYP, B.WAGA, "
                          "X.ILOSC FROM TOWAR_X_BATERIA X JOIN BATERIA B ON B.ID = X.X_BATERIA "
                          "LEFT JOIN BATERIA_RODZAJ R ON R.ID = B.X_BATERIA_RODZAJ "
                          "WHERE X.X_TOWAR = :TOWAR ORDER BY B.NAZWA, X.ID");
}

int AddBatteries(Connection& Connection, int GoodsId, const TIntegerDynArray& BatteryIds)
{
    // Same path as packaging: batteries already linked are skipped and new ones start with a
    // quantity of 1.
    return addLinks(Connection, QStringLiteral("TOWAR_X_BATERIA"), QStringLiteral("X_BATERIA"), QStringLiteral("BATERIA"),
                    QStringLiteral("ILOSC"), QStringLiteral("1"), GoodsId, BatteryIds);
}

bool RemoveBatteries(Connection& Connection, int GoodsId, const TIntegerDynArray& RowIds)
{
    return removeLinks(Connection, QStringLiteral("TOWAR_X_BATERIA"), GoodsId, RowIds);
}

std::optional<int> ParseBatteryQuantity(const QString& Text)
{
    const auto v = ParsePieces(Text);
    // Stricter than ParsePieces: "0 szt" is a valid 0 there but is refused here. The empty case is
    // tested first, since an empty optional must not be dereferenced.
    if (!v || *v == 0)
        return std::nullopt;
    return v;
}

QString BatteryQuantityMessage()
{
    return QStringLiteral("Wprowadź prawidłową ilość bateri, akumulatorów.");
}

bool SetBatteryQuantity(Connection& Connection, int RowId, int Quantity)
{
    // Writes the number as given; the refusal of zero lies in ParseBatteryQuantity, so typed text
    // has to go through it first.
    return run(Connection, QStringLiteral("UPDATE TOWAR_X_BATERIA SET ILOSC = :V WHERE ID = :ID"),
               {{QStringLiteral("V"), Quantity}, {QStringLiteral("ID"), RowId}})
        >= 0;
}

} // namespace kel::goods

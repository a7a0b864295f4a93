/*
 * Holds the database work of production: ingredients of recipes, orders made from them, the issues
 * of ingredients and the receipt of the product. The functions run on the caller's connection and
 * do not commit, so the caller decides when the work becomes final, and a thrown exception has to
 * end in its rollback. Issues take two calls, Prepare to choose the batches and then Write to
 * store them. Both Write and WriteProductionReceipt hold the order first and then read its state
 * again, because what was shown to the user may be out of date.
 */
#include "documents/production/ProductionLogic.h"

#include "documents/base/DocumentHold.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentNumbering.h"
#include "documents/production/ProductionQueries.h"
#include "documents/stock/GoodsLocks.h"
#include "documents/warehouse/WarehouseQueries.h"

#include "core/MirtGlobals.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QPair>
#include <algorithm>
#include <QStringList>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace kel::production {

namespace {

// Stands in the number column of new orders and receipts until a real number is given. Issues do
// without it, as Write numbers them straight away.
const QString kNewNumber = QStringLiteral("- Nowy dokument");

} // namespace

// ---- recipes

int AddIngredient(Connection& C, int RecipeId, int GoodsId, int WarehouseId)
{
    Query q(C, InsertIngredientSql());
    q.setParam(QStringLiteral("X_RE"), RecipeId);
    q.setParam(QStringLiteral("X_TOWAR"), GoodsId);
    q.setParam(QStringLiteral("X_MAGAZYN"), WarehouseId);
    // A new ingredient starts with one unit, which meets the rule that its quantity is above zero;
    // the user corrects it in the grid.
    q.setParam(QStringLiteral("ILOSC"), QStringLiteral("1"));
    q.open();
    return q.field(0).asInteger();
}

void ChangeIngredient(Connection& C, int IngredientId, int GoodsId, int WarehouseId, const Decimal& Quantity)
{
    Query q(C, UpdateIngredientSql());
    q.setParam(QStringLiteral("X_TOWAR"), GoodsId);
    q.setParam(QStringLiteral("X_MAGAZYN"), WarehouseId);
    q.setParam(QStringLiteral("ILOSC"), Quantity.toString());
    q.setParam(QStringLiteral("OLD_ID"), IngredientId);
    // Exactly one row must be changed. Zero rows means the ingredient is gone, and without this
    // check the change would be lost silently.
    if (q.exec() != 1)
        throw kel::KelException(QStringLiteral("Składnik receptury został w międzyczasie usunięty."));
}

// The number of deleted rows is not checked: an ingredient that is already gone is the wanted
// result.
void RemoveIngredient(Connection& C, int IngredientId)
{
    Query q(C, DeleteIngredientSql());
    q.setParam(QStringLiteral("OLD_ID"), IngredientId);
    q.exec();
}

// Gives the reason for refusing a quantity, or an empty text when it is allowed. 0 and -1 fail the
// first test. 1.2345 fails the second, as rounding to three places changes it, and so does
// 1000000000000 with its thirteen digits; 999999999999.999 is the largest that passes. Refusing
// here keeps the database from rounding the value or raising an overflow.
QString IngredientQuantityRefusal(const Decimal& Quantity)
{
    if (Quantity <= Decimal())
        return QStringLiteral("Ilość składnika musi być większa od zera.");
    // numeric(15,3): twelve digits before the point.
    if (Quantity.round(3) != Quantity || Quantity >= *Decimal::parse(QStringLiteral("1000000000000")))
        return QStringLiteral("Ilość składnika może mieć najwyżej 12 cyfr przed przecinkiem i 3 po nim.");
    return QString();
}

// Inserts the order out of the recipe's own row and returns its id. When the recipe is gone
// nothing is inserted and no id comes back, which is told as an exception.
int CreateOrderFromRecipe(Connection& C, int RecipeId)
{
    Query q(C, InsertOrderFromRecipeSql());
    q.setParam(QStringLiteral("NR"), kNewNumber);
    q.setParam(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
    q.setParam(QStringLiteral("IMIENAZWISKO"), CurrentUserName.left(85));
    q.setParam(QStringLiteral("X_RE"), RecipeId);
    q.open();
    if (q.isEmpty())
        throw kel::KelException(QStringLiteral("Receptura została w międzyczasie usunięta."));
    return q.field(0).asInteger();
}

// ---- the check of an order

QString OrderHeldElsewhereText()
{
    return QStringLiteral("Zlecenie produkcyjne realizuje w tej chwili inne stanowisko: nic nie zostało zapisane.\n"
                          "Spróbuj ponownie, gdy tamten dokument zostanie zapisany lub zamknięty.");
}

// Names the first gap only, in the order product, recipe, quantity, price, so the user is led
// through them one at a time. With product 12, recipe 0 and quantity 0 the answer is Recipe; the
// quantity comes up at the next check.
TOrderGap FirstOrderGap(int ProductId, int RecipeId, const Decimal& Quantity, const Decimal& Price)
{
    if (ProductId <= 0)
        return TOrderGap::Product;
    if (RecipeId <= 0)
        return TOrderGap::Recipe;
    if (Quantity == Decimal())
        return TOrderGap::Quantity;
    if (Price == Decimal())
        return TOrderGap::Price;
    return TOrderGap::None;
}

QString OrderGapText(TOrderGap Gap)
{
    switch (Gap) {
    case TOrderGap::Product: return QStringLiteral("Nie wybrano towaru.");
    case TOrderGap::Recipe: return QStringLiteral("Nie wybrano receptury.");
    case TOrderGap::Quantity: return QStringLiteral("Nie wybrano ilości.");
    case TOrderGap::Price: return QStringLiteral("Nie wybrano ceny.");
    case TOrderGap::None: break;
    }
    return QString();
}

bool OrderHasDocuments(Connection& C, int OrderId)
{
    Query q(C, OrderHasDocumentsSql());
    q.setParam(QStringLiteral("ZP"), OrderId);
    q.open();
    // Read without a test for an empty result, so the statement has to give a row for an order
    // without documents too.
    return q.field(0).asBoolean();
}

// ---- the internal issues of the ingredients

TProductionIssues::TProductionIssues(Connection& C, int OrderId)
    : m_c(C)
    , m_order(OrderId)
{
}

QString TProductionIssues::NothingToIssueText()
{
    return QStringLiteral("Brak towarów do wydania.");
}

// Plans the issue without writing anything. False means the user cancelled a choice; m_lines may
// then hold part of a plan, so Write must follow only a true result. Finding nothing to issue is
// an exception, not false. Each run starts from an empty plan and can be repeated.
bool TProductionIssues::Prepare(const TLotPicker& Pick)
{
    m_lines.clear();
    // One moment from the server serves the whole run: the stock is read for it, the batches are
    // chosen for it, and Write uses it as the issues' date and for their numbers. Taking the time
    // again in Write could date an issue differently from the stock it was planned on.
    m_at = kel::warehouse::ServerNow(m_c).toDateTime();
    QList<TIssueNeed> needs;
    {
        Query q(m_c, IssueNeedsSql());
        q.setParam(QStringLiteral("ZP"), m_order);
        q.setParam(QStringLiteral("AT"), m_at);
        q.open();
        // The needs are copied out and the query ends with this block, so it is not left open
        // while the user chooses batches.
        for (bool more = q.first(); more; more = q.next())
            needs.append({q.field(QStringLiteral("X_TOWAR")).asInteger(), q.field(QStringLiteral("X_MAGAZYN")).asInteger(),
                          q.field(QStringLiteral("POZOSTALO")).asDecimal(), q.field(QStringLiteral("STAN")).asDecimal(),
                          q.field(QStringLiteral("X_JEDNOSTKAMIARY")).asInteger(),
                          q.field(QStringLiteral("X_VAT")).asInteger()});
    }
    if (needs.isEmpty())
        throw kel::KelException(NothingToIssueText());
    // Every batch is chosen before anything is written or numbered: a
    // choice the user takes his time over holds no other workstation up.
    for (const TIssueNeed& need : needs) {
        TCostLot lot;
        if (!Pick(need, m_at, lot))
            return false;
        // What the batch holds, and never more than the stock at the moment.
        const Decimal quantity = std::min({need.Remaining, lot.Available, need.Stock});
        // With 10 still needed, 8 in stock and 6 in the batch, the line takes 6, and the other 4
        // remain for a later issue. A need that comes to zero gets no line.
        if (quantity > Decimal())
            m_lines.append({need, quantity, lot});
    }
    // Needs were found, but none of them could be met from stock or batch, which for the user is
    // the same as nothing to issue.
    if (m_lines.isEmpty())
        throw kel::KelException(NothingToIssueText());
    return true;
}

QString TProductionIssues::HeldElsewhereText()
{
    return OrderHeldElsewhereText();
}

QString TProductionIssues::IssuedElsewhereText()
{
    return QStringLiteral("Składniki tego zlecenia produkcyjnego wydało w międzyczasie inne stanowisko.\n"
                          "Nic nie zostało wydane; utwórz dokument wydania ponownie, aby wydać to, czego jeszcze brakuje.");
}

// Makes sure that the plan still fits what the order lacks. The hold must come before the reading,
// or another workstation could issue between the two.
void TProductionIssues::holdAndCheckRemainder()
{
    // Held before anything is numbered: a second run of the order is
    // refused here until this one's transaction ends, then reads what it
    // left.
    if (!kel::documents::HoldDocumentNow(m_c, dkZP, m_order))
        throw kel::KelException(HeldElsewhereText());
    QHash<QPair<int, int>, Decimal> left;
    Query q(m_c, IssueRemainderSql());
    q.setParam(QStringLiteral("ZP"), m_order);
    q.open();
    for (bool more = q.first(); more; more = q.next())
        left.insert({q.field(QStringLiteral("X_TOWAR")).asInteger(), q.field(QStringLiteral("X_MAGAZYN")).asInteger()},
                    q.field(QStringLiteral("POZOSTALO")).asDecimal());
    // A pair of goods and warehouse missing from the result counts as zero, so a need met
    // elsewhere stops the run. A planned 6 with 4 left is refused, while 6 with 7 left goes
    // through. One line that does not fit stops all of them, as the plan is written whole or not
    // at all.
    for (const TPlannedIssueLine& line : m_lines)
        if (left.value({line.Need.GoodsId, line.Need.WarehouseId}) < line.Quantity)
            throw kel::KelException(IssuedElsewhereText());
}

// Writes the plan made by Prepare and returns the ids of the new issues, in the order in which
// their warehouses first appear in the plan. The steps build on each other: the issues are needed
// for their lines, and the ids of the lines for the chosen batches.
QList<int> TProductionIssues::Write(bool DeliveryChoice)
{
    holdAndCheckRemainder();
    QList<int> issues;
    QHash<int, int> issueOfWarehouse;
    for (const TPlannedIssueLine& line : m_lines) {
        const int warehouse = line.Need.WarehouseId;
        // One issue serves all lines of its warehouse: lines for warehouses 1, 2 and 1 make two
        // issues, and the third line joins the first.
        if (issueOfWarehouse.contains(warehouse))
            continue;
        // The next warehouse takes the next number: the lock of the series
        // is held until the caller's transaction ends.
        TNumberingRequest request;
        request.NumberingTable = QStringLiteral("WZ");
        request.Subtype = 1;
        request.Date = m_at;
        const TAssignedNumber number = NextDocumentNumber(m_c, request);
        Query ins(m_c, InsertIssueSql());
        ins.setParams({number.Idx, number.Number, CurrentUserId, CurrentUserName.left(85), m_at, warehouse});
        ins.open();
        const int wz = ins.field(0).asInteger();
        Query link(m_c, LinkIssueSql());
        link.setParams({m_order, wz});
        link.exec();
        issueOfWarehouse.insert(warehouse, wz);
        issues.append(wz);
    }

    // Every line of every issue in one statement, numbered within its issue.
    QList<int> wzs, goods, units, vats, kinds, sources;
    QStringList quantities;
    // The lists run in parallel, entry i of each describing planned line i. Whatever is added for
    // a line must go into every list, or the values would shift between lines.
    for (const TPlannedIssueLine& line : m_lines) {
        wzs << issueOfWarehouse.value(line.Need.WarehouseId);
        goods << line.Need.GoodsId;
        quantities << line.Quantity.toString();
        units << line.Need.UnitId;
        vats << line.Need.VatId;
        kinds << line.Lot.SourceKind;
        sources << line.Lot.SourceLineId;
    }
    // The goods' locks after the numbers and before their first row: the
    // cost rows of a delivery choice are written here, not by the database.
    kel::stock::LockGoodsItems(m_c, goods);
    Query lines(m_c, InsertIssueLinesSql());
    // The quantities go as the text of an array, 6 and 2.5 becoming {6,2.5}, which keeps them
    // exact decimals. The order of the values must match the parameters of the statement.
    lines.setParams({QVariant::fromValue(wzs), QVariant::fromValue(goods), QString(u'{' + quantities.join(u',') + u'}'),
                     QVariant::fromValue(units), QVariant::fromValue(vats), QVariant::fromValue(kinds),
                     QVariant::fromValue(sources)});
    lines.open();
    // Checked before the loop below, which takes the planned line of each returned row by position
    // and would pair them wrongly if one were left out.
    if (lines.recordCount() != m_lines.size())
        throw DbError(QStringLiteral("Nie zapisano wszystkich pozycji wydania."));

    // The batch of every line where issues choose their delivery; FIFO
    // issues get theirs from the database.
    QList<TChosenCostLot> lots;
    int at = 0;
    // Row and plan advance together, so the statement must return the new ids in the order in
    // which the lines were passed.
    for (bool more = lines.first(); more; more = lines.next(), ++at) {
        const TCostLot& lot = m_lines.at(at).Lot;
        lots.append({lines.field(0).asInteger(), lot.SourceKind, lot.SourceLineId, lot.Price});
    }
    WriteChosenCostLots(m_c, DeliveryChoice, clkIssue, lots);
    return issues;
}

// ---- the internal receipt of the product

TReceiptBasis ReadReceiptBasis(Connection& C, int OrderId)
{
    // Reads in one query what the order asks for and what its issues allow, so that the figures
    // belong to the same moment.
    Query q(C, ReceiptBasisSql());
    q.setParam(QStringLiteral("ZP"), OrderId);
    q.open();
    if (q.isEmpty())
        throw kel::KelException(QStringLiteral("Zlecenie produkcyjne zostało w międzyczasie usunięte."));
    TReceiptBasis b;
    b.Quantity = q.field(QStringLiteral("ILOSC")).asDecimal();
    b.Price = q.field(QStringLiteral("CENANETTO")).asDecimal();
    b.ProductId = q.field(QStringLiteral("X_TOWAR")).asInteger();
    b.WarehouseId = q.field(QStringLiteral("X_MAGAZYN")).asInteger();
    b.Producible = q.field(QStringLiteral("MOZNA")).asDecimal();
    b.UnitCost = q.field(QStringLiteral("KOSZT")).asDecimal();
    b.Received = q.field(QStringLiteral("PRZYJETO")).asBoolean();
    return b;
}

// Decides from the figures alone, without the database, so the same rule can serve before the
// receipt window opens and again at the writing. An existing receipt is tested before the
// quantities, to give the user the real reason. The quantities must be equal: for an order of 10,
// both 8 and 12 producible units are refused.
TReceiptRefusal ReceiptRefusal(const TReceiptBasis& Basis)
{
    if (Basis.WarehouseId <= 0)
        return TReceiptRefusal::NoWarehouse;
    if (Basis.Received)
        return TReceiptRefusal::AlreadyReceived;
    if (Basis.Producible != Basis.Quantity)
        return TReceiptRefusal::NotCovered;
    return TReceiptRefusal::None;
}

QString ReceiptRefusalText(TReceiptRefusal Refusal)
{
    switch (Refusal) {
    case TReceiptRefusal::NoWarehouse: return QStringLiteral("Brak zdefiniowanego magazynu.");
    case TReceiptRefusal::AlreadyReceived:
        return QStringLiteral("Do tego zlecenia produkcyjnego utworzono już dokument przyjęcia.");
    case TReceiptRefusal::NotCovered: return QStringLiteral("Brak wystarczającej ilości do pzryjęcia.");
    case TReceiptRefusal::None: break;
    }
    return QString();
}

QString ReceiptPriceQuestion()
{
    return QStringLiteral("Zadeklarowana cena towaru jest różna od ceny wynikajcej z dokumentów wydania. \r\n"
                          "Czy wprowadzić cenę towaru wynikającą z dokumentów wydań magazynowych?");
}

// Writes the receipt, its link to the order and its single line, and returns the receipt's id.
// Only the price comes from the caller, who may have settled it with the user; quantity, product
// and warehouse are read again under the hold.
int WriteProductionReceipt(Connection& C, int OrderId, const Decimal& Price)
{
    // A receipt of the order made on another workstation and not yet saved
    // there holds it; once saved, the basis read below refuses a second one.
    if (!kel::documents::HoldDocumentNow(C, dkZP, OrderId))
        throw kel::KelException(OrderHeldElsewhereText());
    const TReceiptBasis basis = ReadReceiptBasis(C, OrderId);
    const TReceiptRefusal refusal = ReceiptRefusal(basis);
    if (refusal != TReceiptRefusal::None)
        throw kel::KelException(ReceiptRefusalText(refusal));
    Query ins(C, InsertReceiptSql());
    // The receipt goes in first, as the link and the line both need its id.
    ins.setParams({kNewNumber, CurrentUserId, CurrentUserName.left(85), basis.WarehouseId});
    ins.open();
    const int pz = ins.field(0).asInteger();
    Query link(C, LinkReceiptSql());
    link.setParams({OrderId, pz});
    link.exec();
    Query line(C, InsertReceiptLineSql());
    line.setParams({pz, Price.toString(), basis.Quantity.toString(), basis.ProductId});
    // The line depends on the product's row being there; when it is not, nothing is inserted, and
    // the exception keeps a receipt without a line from being saved.
    if (line.exec() != 1)
        throw kel::KelException(QStringLiteral("Towar zlecenia produkcyjnego nie istnieje."));
    return pz;
}

} // namespace kel::production

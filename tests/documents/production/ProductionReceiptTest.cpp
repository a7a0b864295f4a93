// The internal receipt of a production order's product without a window:
// what the issues make and cost, the refusals, and the receipt written.
#include "tests/documents/production/ProductionFixture.h"

#include "core/KelException.h"

namespace {

using namespace kel::production;
using namespace kel::productiontest;

class ProductionReceipt : public ProductionFixture {
protected:
    // 10 units of one ingredient, 2 of flour per unit, the flour at 6.00:
    // issues worth 120.00 make the 10 units exactly.
    int coveredOrder(const QString& Price = QStringLiteral("11.00"))
    {
        Receipt(a, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("50"), QStringLiteral("6.00"));
        const int r = recipe(product, out);
        ingredient(r, flour, a, QStringLiteral("2"));
        const int zp = order(r, QStringLiteral("10"), Price);
        issue(zp);
        return zp;
    }
    // One more internal issue of the goods from the warehouse, linked to the order.
    void extraIssue(int Order, int Goods, int Warehouse, const QString& Qty)
    {
        kel::test::MasterData::Issue i;
        i.warehouse = Warehouse;
        i.subtype = 1;
        i.date = QStringLiteral("2017-06-01 10:00");
        const int wz = md->issue(i);
        md->issueLine(wz, Goods, Qty);
        Settle();
        kel::test::exec(*c, QStringLiteral("INSERT INTO ZP_X_WZ (X_ZP, X_WZ) VALUES (:Z, :W)"), {Order, wz});
    }
    TReceiptBasis basis(int Order)
    {
        kel::db::TransactionGuard tx(*c);
        return ReadReceiptBasis(*c, Order);
    }
};

TEST_F(ProductionReceipt, IssuesCoveringTheQuantityGiveTheUnitCostAndTheReceipt)
{
    const int zp = coveredOrder();
    const TReceiptBasis b = basis(zp);
    EXPECT_EQ(b.Producible.toString(), QStringLiteral("10.000"));
    EXPECT_EQ(b.UnitCost.toString(), QStringLiteral("12.000"));
    EXPECT_EQ(b.Price.toString(), QStringLiteral("11.00"));
    EXPECT_EQ(b.WarehouseId, out);
    EXPECT_EQ(ReceiptRefusal(b), TReceiptRefusal::None);

    kel::db::TransactionGuard tx(*c);
    const int pz = WriteProductionReceipt(*c, zp, b.UnitCost);
    tx.commit();
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT P.TYP_PRZYJECIA || '|' || P.NR || '|' || P.X_MAGAZYN || '|' || "
                                                 "L.LP || '|' || L.X_TOWAR || '|' || L.ILOSC || '|' || L.CENANETTO || '|' || "
                                                 "(L.X_JEDNOSTKAMIARY IS NOT DISTINCT FROM T.X_JEDNOSTKAMIARY) "
                                                 "FROM PZ P JOIN PZ_X_TOWAR L ON L.X_PZ = P.ID "
                                                 "JOIN TOWAR T ON T.ID = L.X_TOWAR WHERE P.ID = :P"),
                              {pz}),
              QStringLiteral("1|- Nowy dokument|%1|1|%2|10.000|12.0000|true").arg(out).arg(product));
    EXPECT_EQ(receiptsOf(zp), 1);
}

// More or less than the order's quantity is refused alike; so are a
// recipe without its warehouse and a second receipt of one order.
TEST_F(ProductionReceipt, WhatStandsAgainstAReceiptIsRefusedWithItsText)
{
    struct Case {
        const char* name;
        std::function<void(int)> change;
        TReceiptRefusal refusal;
        QString text;
    };
    const QList<Case> cases{
        {"more issued",
         [this](int zp) { extraIssue(zp, flour, a, QStringLiteral("2")); },
         TReceiptRefusal::NotCovered, QStringLiteral("Brak wystarczającej ilości do pzryjęcia.")},
        {"less issued",
         [this](int zp) {
             kel::test::exec(*c, QStringLiteral("UPDATE ZP SET ILOSC = 11 WHERE ID = :Z"), {zp});
         },
         TReceiptRefusal::NotCovered, QStringLiteral("Brak wystarczającej ilości do pzryjęcia.")},
        {"no warehouse",
         [this](int zp) {
             kel::test::exec(*c, QStringLiteral("UPDATE RE SET X_MAGAZYN = NULL WHERE ID = (SELECT X_RE FROM ZP WHERE ID = :Z)"),
                             {zp});
         },
         TReceiptRefusal::NoWarehouse, QStringLiteral("Brak zdefiniowanego magazynu.")},
        {"received already",
         [this](int zp) {
             kel::db::TransactionGuard tx(*c);
             WriteProductionReceipt(*c, zp, *kel::Decimal::parse(QStringLiteral("12")));
             tx.commit();
         },
         TReceiptRefusal::AlreadyReceived, QStringLiteral("Do tego zlecenia produkcyjnego utworzono już dokument przyjęcia.")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int zp = coveredOrder();
        k.change(zp);
        EXPECT_EQ(ReceiptRefusal(basis(zp)), k.refusal);
        EXPECT_EQ(ReceiptRefusalText(k.refusal), k.text);
        const int receipts = receiptsOf(zp);
        kel::db::TransactionGuard tx(*c);
        try {
            WriteProductionReceipt(*c, zp, *kel::Decimal::parse(QStringLiteral("12")));
            ADD_FAILURE() << "the receipt was written";
        } catch (const kel::KelException& e) {
            EXPECT_EQ(e.message(), k.text);
        }
        tx.rollback();
        EXPECT_EQ(receiptsOf(zp), receipts);
    }
}

// An ingredient that was not issued at all leaves nothing to receive,
// whatever the others make.
TEST_F(ProductionReceipt, AnIngredientNotIssuedMakesNothing)
{
    Receipt(a, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("50"), QStringLiteral("6.00"));
    const int zp = twoWarehouseOrder(QStringLiteral("10"));
    issue(zp);
    const TReceiptBasis b = basis(zp);
    EXPECT_EQ(b.Producible.toString(), QStringLiteral("0.000"));
    EXPECT_EQ(ReceiptRefusal(b), TReceiptRefusal::NotCovered);
}

// A receipt of the order made on one workstation and still open in its
// window holds the order: the second workstation is refused at once, and
// after the first one's save it is told the order has its receipt.
TEST_F(ProductionReceipt, TwoWorkstationsNeverReceiveOneOrderTwice)
{
    const int zp = coveredOrder();
    const kel::Decimal price = *kel::Decimal::parse(QStringLiteral("12"));
    auto refusal = [&](kel::db::Connection& C) {
        kel::db::TransactionGuard tx(C);
        try {
            WriteProductionReceipt(C, zp, price);
        } catch (const kel::KelException& e) {
            return e.message();
        }
        return QString();
    };
    auto one = kel::test::openCompany();
    auto other = kel::test::openCompany();
    kel::db::TransactionGuard first(*one);
    WriteProductionReceipt(*one, zp, price);
    EXPECT_EQ(refusal(*other), OrderHeldElsewhereText());
    first.commit();
    EXPECT_EQ(refusal(*other), ReceiptRefusalText(TReceiptRefusal::AlreadyReceived));
    EXPECT_EQ(receiptsOf(zp), 1);
}

TEST(ProductionOrderCheck, TheFirstGapIsTold)
{
    const kel::Decimal one = *kel::Decimal::parse(QStringLiteral("1"));
    const kel::Decimal zero;
    struct Case {
        int product, recipe;
        kel::Decimal quantity, price;
        QString text;
    };
    const QList<Case> cases{
        {0, 0, zero, zero, QStringLiteral("Nie wybrano towaru.")},
        {5, 0, one, one, QStringLiteral("Nie wybrano receptury.")},
        {5, 7, zero, zero, QStringLiteral("Nie wybrano ilości.")},
        {5, 7, one, zero, QStringLiteral("Nie wybrano ceny.")},
        {5, 7, one, one, QString()},
    };
    for (const Case& k : cases)
        EXPECT_EQ(OrderGapText(FirstOrderGap(k.product, k.recipe, k.quantity, k.price)), k.text) << k.text.toStdString();
}

} // namespace

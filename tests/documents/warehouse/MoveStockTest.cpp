// What a saved move leaves in the warehouses: a receipt, a move with a
// duty made in the window, and an issue of the moved goods in the target.
#include "tests/documents/warehouse/MoveFixture.h"

#include "documents/stock/CostLots.h"

#include <QDateTimeEdit>

namespace {

using kel::Decimal;
using kel::stocktest::at;
using kel::test::recorder;

class MoveStock : public kel::movetest::MoveFixture {};

TEST_F(MoveStock, StockAndHistoryAgreePerWarehouseAndTheIssueTakesTheBatchWithItsDuty)
{
    TDokumentMMForm* f = open(0, {to});
    ASSERT_TRUE(f);
    chooseWarehouses(*f, from, to);
    f->edtData->setDateTime(at(QStringLiteral("2017-05-15 10:00")));
    f->PostHeader();
    const int line = addLine(*f, kawa, QStringLiteral("4"), QStringLiteral("0"));
    f->btnClo->setChecked(true);
    f->SetDutyText(QStringLiteral("20"));
    f->SaveDocument();
    ASSERT_TRUE(f->SaveSucceeded) << (recorder().count() ? recorder().last().text().toStdString() : std::string());
    f->CloseMode = 1;
    f->close();

    // The target's stock is offered to an issue as the moved batch, at its
    // price plus the duty per unit (20 over 4 pieces).
    TCostLotLogic logic(*c);
    const QDateTime run = logic.NewRun();
    logic.AddLots(run, Decimal(1), kawa, to, at(QStringLiteral("2017-05-20 10:00")), -1);
    const auto offered = logic.FirstLot(run);
    ASSERT_TRUE(offered.has_value());
    EXPECT_EQ(offered->SourceKind, 9);
    EXPECT_EQ(offered->SourceLineId, line);
    EXPECT_EQ(offered->Price, Decimal(15));

    const int issued = Issue(to, QStringLiteral("2017-05-20 10:00"), kawa, QStringLiteral("3"));
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT string_agg(TYPDOKUMENTU || ' ' || ILOSC::numeric(15,3) || ' ' || "
                                                  "CENAZAKUPU::numeric(16,2), '; ') FROM KOSZT WHERE WYD_TYP = 11 AND "
                                                  "X_WYD_X_TOWAR = :L"),
                               {issued})
                  .toString(),
              QStringLiteral("9 3.000 15.00"));

    // Stock per warehouse and the running total of the goods history agree.
    struct Case {
        const char* Name;
        int Warehouse;
        const char* Stock;
    };
    for (const Case& t : {Case{"source", from, "6"}, Case{"target", to, "1"}}) {
        SCOPED_TRACE(t.Name);
        const QString stock = kel::test::value(*c, QStringLiteral("SELECT ILOSC::numeric(15,3)::text FROM TOWAR_X_MAGAZYN "
                                                                  "WHERE X_MAGAZYN = :M AND X_TOWAR = :T"),
                                               {t.Warehouse, kawa})
                                  .toString();
        const QString history =
            kel::test::value(*c, QStringLiteral("SELECT (SUM(ILOSC) OVER (ORDER BY DATA, ID, XID))::numeric(15,3)::text "
                                                "FROM V_TOWARHIST WHERE X_MAGAZYN = :M AND X_TOWAR = :T "
                                                "ORDER BY DATA DESC, ID DESC, XID DESC LIMIT 1"),
                             {t.Warehouse, kawa})
                .toString();
        EXPECT_EQ(stock, QStringLiteral("%1.000").arg(QString::fromLatin1(t.Stock)));
        EXPECT_EQ(history, stock);
    }
}

}  // namespace

// Looking serial numbers up: the goods view with the receipt and invoice
// each piece came with, the plain query of the goods list's hint, and the
// list that shows nothing until a number is typed.
#include "documents/lines/SerialViews.h"

#include "core/MirtDM.h"
#include "platform/db/QueryModel.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"

#include <QAction>
#include <QTableView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kel::lines;
using kel::db::Connection;

namespace {

// Checks three ways of looking up serial numbers on one set of 29 pieces: the query itself, the
// window for one goods, and the searchable list. SetUp receives 3 pieces into a, 1 into b and 25
// into w, then numbers them 001 to 029 behind a prefix of the test's own. The expected counts and
// row numbers below all follow from that split and from the order of the three receipts. The data
// is written on the main connection with no transaction here, so names and prefix carry a counter
// that keeps the tests' rows apart.
class SerialViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        kel::test::recorder().clear();
        kel::test::dataModule();
        c = DM->MirtConnection;
        md.emplace(*c);
        // Raised before the first name is built, so prefix, warehouses and goods of one test share
        // a number.
        prefix = QStringLiteral("Q%1-").arg(++s_serial);
        a = md->warehouse(QStringLiteral("Alfa %1").arg(s_serial), QStringLiteral("A"));
        b = md->warehouse(QStringLiteral("Beta %1").arg(s_serial), QStringLiteral("B"));
        w = md->warehouse(QStringLiteral("Wielki %1").arg(s_serial), QStringLiteral("W"));
        kel::test::MasterData::Goods g;
        g.name = QStringLiteral("Kamera %1").arg(s_serial);
        g.symbol = QStringLiteral("KAM");
        g.serial = true;
        goods = md->goods(g);
        // The order of these receipts decides the numbers: 001 to 003 fall to a, 004 to b and 005
        // to 029 to w. Only the first receipt's id is kept, for the invoice link later.
        pzA = receive(a, "3", "120.00");
        receive(b, "1", "130.00");
        receive(w, "25", "90.00");
        // Numbers in the order the pieces were made.
        kel::test::exec(*c, QStringLiteral("UPDATE NUMERSERYJNY N SET NUMER = :P || lpad(S.R::text, 3, '0') FROM "
                                           "(SELECT ID, row_number() OVER (ORDER BY ID) AS R FROM NUMERSERYJNY "
                                           "WHERE X_TOWAR = :T) S WHERE S.ID = N.ID"),
                        QVariantList{prefix, goods});
    }

    // The warehouse id goes into the receipt number, which lets a test tell from the number alone
    // which receipt a piece came with.
    int receive(int Warehouse, const char* Qty, const char* Price)
    {
        kel::test::MasterData::Receipt r;
        r.warehouse = Warehouse;
        r.number = QStringLiteral("P/%1").arg(Warehouse);
        const int pz = md->receipt(r);
        md->receiptLine(pz, goods, QString::fromLatin1(Qty), QString::fromLatin1(Price));
        return pz;
    }

    int rows(const ::QList<int>& Warehouses, bool Plain)
    {
        auto q = CreateSerialNumbersQuery(Warehouses, Plain);
        // The goods is a parameter of the query and must be set before it is opened; the
        // warehouses are already fixed when it is created.
        q->setParam(QStringLiteral("TOWAR_ID"), goods);
        q->open();
        return q->recordCount();
    }

    Connection* c = nullptr;
    std::optional<kel::test::MasterData> md;
    QString prefix;
    int a = 0, b = 0, w = 0, goods = 0, pzA = 0;
    static inline int s_serial = 0;
};

}  // namespace

TEST_F(SerialViews, QueryTakesTheChosenWarehousesAndThePlainOneAtMost21)
{
    EXPECT_EQ(rows({a, b}, true), 4);
    EXPECT_EQ(rows({a, b}, false), 4);
    // The plain query stops at 21 of the 25 pieces, while the full one returns them all.
    EXPECT_EQ(rows({w}, true), 21);
    EXPECT_EQ(rows({w}, false), 25);
    // An empty choice means no warehouse, not every warehouse.
    EXPECT_EQ(rows({}, true), 0);
    // An issued piece is in no warehouse and no longer listed.
    kel::test::exec(*c, QStringLiteral("UPDATE NUMERSERYJNY SET X_MAGAZYN = NULL WHERE X_TOWAR = :T AND NUMER = :N"),
                    QVariantList{goods, prefix + QStringLiteral("001")});
    // Number 001 was one of the three pieces in a.
    EXPECT_EQ(rows({a}, false), 2);
}

TEST_F(SerialViews, GoodsViewShowsReceiptAndInvoiceOfEachPiece)
{
    const int fz = kel::test::insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG) VALUES "
                                                          "(CAST('2017-05-12 10:00' AS timestamp), '7', 'FV/77/2017')"));
    // The invoice is tied to the receipt in a only, so pieces from the other receipts have none.
    kel::test::exec(*c, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), QVariantList{pzA, fz});

    TTowarNumerySeryjneForm f(nullptr, goods, QStringLiteral("Kamera"), QStringLiteral("KAM"), a);
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Numery seryjne [Kamera]-[KAM]"));
    ASSERT_EQ(f.QList->rowCount(), 3);
    EXPECT_EQ(f.QList->value(0, QStringLiteral("NUMER")).toString(), prefix + QStringLiteral("001"));
    EXPECT_EQ(f.QList->value(0, QStringLiteral("MAGAZYN")).toString(), QStringLiteral("Alfa %1").arg(s_serial));
    EXPECT_EQ(f.QList->value(0, QStringLiteral("PZ_ID")).toInt(), pzA);
    // Compares just the ending, so anything the view puts before the receipt's own number is
    // allowed.
    EXPECT_TRUE(f.QList->value(0, QStringLiteral("PZ_NUMER")).toString().endsWith(QStringLiteral("P/%1").arg(a)));
    // Six characters cover 120.00 and ignore further decimal places.
    EXPECT_EQ(f.QList->value(0, QStringLiteral("CENANETTO")).toString().left(6), QStringLiteral("120.00"));
    EXPECT_EQ(f.QList->value(0, QStringLiteral("FZ_ID")).toInt(), fz);
    EXPECT_EQ(f.QList->value(0, QStringLiteral("FZ_NRORG")).toString(), QStringLiteral("FV/77/2017"));
    f.GridListaViewTable->setCurrentIndex(f.QList->index(0, 0));
    // The actions depend on the current row, so it is selected first and the update is called by
    // hand instead of waiting for an idle moment.
    f.UpdateActions();
    EXPECT_TRUE(f.actOtworzPZ->isEnabled());
    EXPECT_TRUE(f.actOtworzFZ->isEnabled());
    EXPECT_TRUE(f.actHistoria->isEnabled());
    kel::test::grabToPng(&f, QStringLiteral("TowarNumerySeryjne"));

    // Several warehouses: the caption names them; no invoice for the other receipt.
    TTowarNumerySeryjneForm g(nullptr, goods, ::QList<int>{b, a});
    g.show();
    EXPECT_EQ(g.windowTitle(),
              QStringLiteral("Numery seryjne [Kamera %1]-[Alfa %1,Beta %1...]").arg(s_serial));
    EXPECT_EQ(g.QList->rowCount(), 4);
    // The one piece in b has number 004; the row is searched for, as its position is not what is
    // tested.
    const int betaRow = g.QList->findRow(QStringLiteral("NUMER"), prefix + QStringLiteral("004"));
    ASSERT_GE(betaRow, 0);
    EXPECT_TRUE(g.QList->value(betaRow, QStringLiteral("FZ_ID")).isNull());
    g.GridListaViewTable->setCurrentIndex(g.QList->index(betaRow, 0));
    g.UpdateActions();
    EXPECT_TRUE(g.actOtworzPZ->isEnabled());
    // The receipt can be opened but the invoice cannot, because the row carries no invoice id.
    EXPECT_FALSE(g.actOtworzFZ->isEnabled());
}

TEST_F(SerialViews, ListShowsNothingUntilANumberIsTyped)
{
    TListNumerSeryjnyForm f;
    f.show();
    kel::test::processEvents(20);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Numery seryjne"));
    EXPECT_EQ(f.QList->rowCount(), 0);
    // Typing does not query at once: the filter timer has to run out first, so the helper waits 50
    // ms longer than its interval before it counts the rows.
    const auto typed = [&](const QString& Text) {
        f.edtZnajdz->setText(Text);
        QTest::qWait(f.tmrFilter->interval() + 50);
        kel::test::processEvents(20);
        return f.QList->rowCount();
    };
    // Case does not matter; "?" stands for one character.
    EXPECT_EQ(typed(prefix.toLower() + QStringLiteral("02")), 10);  // 020..029
    EXPECT_EQ(typed(prefix + QStringLiteral("0?9")), 3);             // 009, 019, 029
    EXPECT_EQ(f.QList->value(0, QStringLiteral("NAZWA")).toString(), QStringLiteral("Kamera %1").arg(s_serial));
    // Clearing the text brings back the empty list, not all numbers.
    EXPECT_EQ(typed(QString()), 0);
    EXPECT_EQ(f.actEdytuj->text(), QStringLiteral("Historia numeru"));
    kel::test::grabToPng(&f, QStringLiteral("ListNumerSeryjny"));
}

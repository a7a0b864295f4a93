/*
 * Inserts warehouses, goods, receipts, issues, moves and invoices as rows on DM->MirtConnection
 * and hands back their ids. SetUp has to run before any builder, because it fills the connection
 * pointer and the master-data helper they go through. Receipt, Issue and Move share one path:
 * header, line, Settle, then the line's id. IssueHeader stops after the header, so that a test can
 * add lines on a connection of its own. The issue method lives both in the MIRT table and in
 * MirtValues, and SetMethod writes the two together.
 */
#pragma once

// Warehouse documents committed on the main connection, so that a second
// workstation sees them: fresh warehouses and goods for every test, the
// company's issue method switched per test and put back afterwards.
#include "documents/stock/CostLots.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>

namespace kel::stocktest {

// The text carries no seconds; one that does not fit the pattern gives an invalid QDateTime, not
// an error.
inline QDateTime at(const QString& Text)
{
    return QDateTime::fromString(Text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

class StockFixture : public ::testing::Test {
protected:
    // The order matters: DM is read after dataModule() has been called, and SetMethod needs c. A
    // derived fixture calls this first and switches the method afterwards, since it is set back to
    // false here.
    void SetUp() override
    {
        kel::test::recorder().clear();
        kel::test::dataModule();
        c = DM->MirtConnection;
        md.emplace(*c);
        SetMethod(false);
        ++s_serial;
    }

    void TearDown() override
    {
        // MirtValues is global and the UPDATE outlives the test, so the next test would inherit
        // the method without this. The rows the test inserted are not deleted here.
        SetMethod(false);
        md.reset();
    }

    // The company's settings as the login reads them, and in MIRT for the
    // triggers that read them there.
    void SetMethod(bool DeliveryChoice, bool NegativeStock = false, bool Acceptance = false)
    {
        // There is no WHERE, so every row of MIRT gets the values, bound in the order Z, B, A.
        kel::test::exec(*c, QStringLiteral("UPDATE MIRT SET ZKART = :Z, B_BRAKIMAGAZYNOWE = :B, B_AKCEPTACJA_BRAKOW = :A"),
                        {DeliveryChoice, NegativeStock, Acceptance});
        MirtValues.ZKART = DeliveryChoice;
        MirtValues.B_BRAKIMAGAZYNOWE = NegativeStock;
        MirtValues.B_AKCEPTACJA_BRAKOW = Acceptance;
    }

    // The same Base gives the same text throughout one test, so a test can rebuild a name it
    // expects to read back. After the third SetUp, "Alfa" becomes "Alfa 3".
    QString unique(const QString& Base) const { return QStringLiteral("%1 %2").arg(Base).arg(s_serial); }

    int Warehouse(const QString& Name = QStringLiteral("Magazyn"), bool Active = true)
    {
        return kel::test::insertId(*c, QStringLiteral("INSERT INTO MAGAZYN (NAZWA, B_AKTYWNY) VALUES (:N, :A)"),
                                   {unique(Name), Active});
    }

    int Goods(const QString& Name = QStringLiteral("Towar"), const QString& Symbol = QStringLiteral("T"),
              const QString& PurchasePrice = QStringLiteral("1.50"), bool Serial = false, int Kind = 0)
    {
        // The name gets the serial but the symbol is stored as given, so goods of different tests
        // can share a symbol.
        kel::test::MasterData::Goods g;
        g.name = unique(Name);
        g.symbol = Symbol;
        g.purchasePrice = PurchasePrice;
        g.serial = Serial;
        g.kind = Kind;
        return md->goods(g);
    }

    int Supplier(const QString& ShortName)
    {
        kel::test::MasterData::Customer cu;
        cu.name = unique(ShortName);
        cu.shortName = ShortName;
        cu.supplier = true;
        return md->customer(cu);
    }

    // A receipt of one line; returns the line. Remarks go into UWAGI.
    int Receipt(int WarehouseId, const QString& Date, int GoodsId, const QString& Qty, const QString& Price,
                int SupplierId = 0, const QString& Remarks = {}, const QString& Number = QStringLiteral("P/1"))
    {
        kel::test::MasterData::Receipt r;
        r.warehouse = WarehouseId;
        r.date = Date;
        r.supplier = SupplierId;
        r.number = Number;
        const int pz = md->receipt(r);
        // The remark is written to the header before the line is inserted.
        if (!Remarks.isEmpty())
            kel::test::exec(*c, QStringLiteral("UPDATE PZ SET UWAGI = :U WHERE ID = :ID"), {Remarks, pz});
        const int line = md->receiptLine(pz, GoodsId, Qty, Price);
        // Comes after the line, so that the recalculation runs with the line already in the table.
        Settle();
        return line;
    }

    // Receipt returns its line, so a test that needs the header's id goes back through here.
    int ReceiptOf(int Line)
    {
        return kel::test::value(*c, QStringLiteral("SELECT X_PZ FROM PZ_X_TOWAR WHERE ID = :ID"), {Line}).toInt();
    }

    int Issue(int WarehouseId, const QString& Date, int GoodsId, const QString& Qty)
    {
        kel::test::MasterData::Issue i;
        i.warehouse = WarehouseId;
        i.date = Date;
        const int wz = md->issue(i);
        const int line = md->issueLine(wz, GoodsId, Qty);
        Settle();
        return line;
    }

    // No Settle here, as there is no line yet to settle.
    int IssueHeader(int WarehouseId, const QString& Date)
    {
        kel::test::MasterData::Issue i;
        i.warehouse = WarehouseId;
        i.date = Date;
        return md->issue(i);
    }

    // A move of one line between warehouses; returns the line.
    int Move(int From, int To, const QString& Date, int GoodsId, const QString& Qty)
    {
        // From goes to X_MAGAZYN1 and To to X_MAGAZYN2. The date is text that the server casts,
        // and the number is the same for each move.
        const int mm = kel::test::insertId(
            *c, QStringLiteral("INSERT INTO MM (DATA, X_MAGAZYN1, X_MAGAZYN2, NR) VALUES (CAST(:D AS timestamp), :A, :B, 'M/1') "
                               ""),
            {Date, From, To});
        const int line = kel::test::insertId(
            *c, QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, LP) VALUES (:M, :T, CAST(:Q AS numeric), 1) "
                               ""),
            {mm, GoodsId, Qty});
        Settle();
        return line;
    }

    // A sales invoice whose one line reserves Qty of the goods in the
    // receipt batch LotLine and has not issued it; returns the invoice.
    int ReservingInvoice(int GoodsId, int WarehouseId, int LotLine, const QString& Qty)
    {
        kel::test::MasterData::Invoice inv;
        inv.customer = md->customer();
        const int fs = md->invoice(inv);
        kel::test::MasterData::InvoiceLine line;
        line.goods = GoodsId;
        line.qty = Qty;
        line.netPrice = QStringLiteral("5.00");
        line.warehouse = WarehouseId;
        const int fsLine = md->invoiceLine(fs, line);
        // The batch is attached in a second step, once the line has an id. Kind 10 goes with a
        // receipt line, so LotLine must be what Receipt returned, not the receipt's header.
        kel::test::exec(*c, QStringLiteral("UPDATE FS_X_POZYCJA SET KOSZT_TYPDOKUMENTU = 10, KOSZT_IDDOKUMENTU = :L "
                                           "WHERE ID = :ID"),
                        {LotLine, fsLine});
        return fs;
    }

    void Settle() { kel::test::exec(*c, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()")); }

    // The KOSZT rows of an issuing line as "kind:line qty price".
    QStringList Layers(int Kind, int Line)
    {
        kel::db::Query q(*c, QStringLiteral("SELECT TYPDOKUMENTU || ':' || X_DOKUMENT_X_TOWAR || ' ' || ILOSC::text || ' ' "
                                            "|| CENAZAKUPU::text FROM KOSZT WHERE WYD_TYP = :K AND X_WYD_X_TOWAR = :L "
                                            "ORDER BY ID"));
        q.setParams({Kind, Line});
        q.open();
        QStringList out;
        // When the line has no KOSZT rows, first() is false and the list stays empty.
        for (bool ok = q.first(); ok; ok = q.next())
            out << q.field(0).asString();
        return out;
    }

    // Borrowed from DM and not deleted here.
    kel::db::Connection* c = nullptr;
    // Optional because the helper needs a connection, which is not there until SetUp.
    std::optional<kel::test::MasterData> md;
    // Static, so it keeps counting across the tests of one run, whichever derived fixture they
    // use.
    static inline int s_serial = 0;
};

} // namespace kel::stocktest

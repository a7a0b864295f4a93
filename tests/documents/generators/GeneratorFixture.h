/*
 * Gives every generator test a transaction connection of its own, fills it through a master-data
 * builder and throws the work away afterwards. Documents go through tx and vanish with its
 * rollback, whereas the company switches are committed through main and so have to be reset
 * explicitly. A test usually sets the switches, receives stock, writes an invoice with its lines
 * and then calls a generator on tx. The shortage dialog is replaced by a callback that records
 * what was offered and returns a fixed result. Since md is built on tx, it has to be rebuilt
 * whenever tx is replaced.
 */
#pragma once

// Every test writes its master rows and documents on a transaction
// connection, as a document window would, and rolls it back at its end;
// the company's issue settings are switched per test (committed, as the
// triggers read them from MIRT) and put back afterwards.
#include "documents/generators/IssueGenerators.h"
#include "documents/stock/EditBrakTowaru.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"
#include "ui/MirtDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kel::gentest {

class GeneratorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        kel::test::recorder().clear();
        kel::test::dataModule();
        main = DM->MirtConnection;
        SetMethod(false);
        WriteRememberedAnswer(QStringLiteral("WZDFS"), false);
        tx.reset(OpenTransactionConnection(nullptr, true));
        md.emplace(*tx);
    }

    void TearDown() override
    {
        // md was built on *tx, so it goes before the connection does.
        md.reset();
        // A test may have ended the transaction itself; the rollback is sent only while one is
        // open.
        if (tx && tx->inTransaction())
            tx->exec(QStringLiteral("ROLLBACK"));
        tx.reset();
        // The runner set by AnswerShortage refers to a local variable of the finished test, so it
        // must not stay installed for the next one.
        TStockShortage::SetModalRunner({});
        WriteRememberedAnswer(QStringLiteral("WZDFS"), false);
        SetMethod(false);
    }

    // Omitted arguments switch their setting off: SetMethod(true) also ends negative stock and
    // acceptance left on by an earlier call.
    void SetMethod(bool DeliveryChoice, bool NegativeStock = false, bool Acceptance = false)
    {
        kel::test::exec(*main, QStringLiteral("UPDATE MIRT SET ZKART = :Z, B_BRAKIMAGAZYNOWE = :B, B_AKCEPTACJA_BRAKOW = :A"),
                        {DeliveryChoice, NegativeStock, Acceptance});
        // The in-memory values must match the committed row, because the program reads these while
        // the triggers read the table.
        MirtValues.ZKART = DeliveryChoice;
        MirtValues.B_BRAKIMAGAZYNOWE = NegativeStock;
        MirtValues.B_AKCEPTACJA_BRAKOW = Acceptance;
    }

    int Goods(const QString& Symbol, int Kind = 0, const QString& PurchasePrice = QStringLiteral("1.00"))
    {
        kel::test::MasterData::Goods g;
        g.name = QStringLiteral("Towar ") + Symbol;
        g.symbol = Symbol;
        g.kind = Kind;
        g.purchasePrice = PurchasePrice;
        return md->goods(g);
    }

    // Qty of the goods received into the warehouse; the receipt line.
    int Stock(int Warehouse, int GoodsId, const QString& Qty, const QString& Price = QStringLiteral("2.00"),
              const QString& Date = QStringLiteral("2031-01-05 10:00"))
    {
        kel::test::MasterData::Receipt r;
        r.warehouse = Warehouse;
        r.date = Date;
        const int line = md->receiptLine(md->receipt(r), GoodsId, Qty, Price);
        Settle();
        return line;
    }

    void Settle() { exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()")); }

    int Invoice(const QString& Date = QStringLiteral("2031-03-10 10:00"), const QString& Discount = QStringLiteral("0"))
    {
        kel::test::MasterData::Invoice f;
        f.customer = md->customer();
        f.date = Date;
        f.number = QStringLiteral("FV/1");
        const int fs = md->invoice(f);
        // The discount is a fraction: "0.05" takes 5% off, so a line at 10.00 is issued at 9.50.
        exec(QStringLiteral("UPDATE FS SET RABAT = CAST(:R AS numeric) WHERE ID = :ID"), {Discount, fs});
        return fs;
    }

    int Line(int Fs, int GoodsId, const QString& Qty, int Warehouse, const QString& Price = QStringLiteral("10.00"))
    {
        kel::test::MasterData::InvoiceLine l;
        l.goods = GoodsId;
        l.qty = Qty;
        l.netPrice = Price;
        l.warehouse = Warehouse;
        return md->invoiceLine(Fs, l);
    }

    int exec(const QString& Sql, const QVariantList& Params = {}) { return kel::test::exec(*tx, Sql, Params); }
    // Returns whatever integer the query selects, so tests also use it to read a single id such as
    // X_MAGAZYN.
    int count(const QString& Sql, const QVariantList& Params = {}) { return kel::test::value(*tx, Sql, Params).toInt(); }
    QString text(const QString& Sql, const QVariantList& Params = {}) { return kel::test::text(*tx, Sql, Params); }

    // The issues linked to an invoice, by id.
    QList<int> IssuesOf(int Fs)
    {
        kel::db::Query q(*tx, QStringLiteral("SELECT X_WZ FROM WZ_X_FS WHERE X_FS = :F ORDER BY X_WZ"));
        q.setParam(0, Fs);
        q.open();
        QList<int> out;
        for (bool ok = q.first(); ok; ok = q.next())
            out << q.field(0).asInteger();
        return out;
    }

    // Answers the shortage dialog; Seen gets what the dialog offered.
    struct Offered {
        bool Shown = false;
        bool NegativeAllowed = false;
        bool Acceptance = false;
        int Rows = 0;
        QString FirstMissing;
    };
    // Seen is captured by reference and must live until the runner is replaced; Result is copied.
    void AnswerShortage(int Result, Offered& Seen)
    {
        TStockShortage::SetModalRunner([Result, &Seen](TEditBrakTowaruForm& f) {
            Seen.Shown = true;
            Seen.NegativeAllowed = f.NegativeStockAllowed();
            Seen.Acceptance = f.AcceptanceRequired();
            Seen.Rows = f.RowCount();
            if (f.RowCount() > 0)
                Seen.FirstMissing = f.Row(0).Missing.toString();
            return Result;
        });
    }

    kel::db::Connection* main = nullptr;
    std::unique_ptr<kel::db::Connection> tx;
    std::optional<kel::test::MasterData> md;
};

} // namespace kel::gentest

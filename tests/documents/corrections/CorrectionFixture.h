#pragma once

// Sales corrections of invoices whose goods went out of stock: batches
// received and an invoice issued by goods issues, committed on the main
// connection (so a second workstation sees them); the correction itself is
// made on a transaction connection of its own, as the invoice list makes
// it, and rolled back at the end of each test.
#include "tests/documents/stock/StockFixture.h"

#include "core/KelException.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/conversions/CorrectionFromInvoice.h"
#include "documents/corrections/CorrectionSave.h"
#include "documents/base/DocumentNumbering.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <atomic>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

namespace kel::correctiontest {

// The save's dialogs: each call kept as "<kind>:<text>" (E refusal, W the
// warehouse, S the split of a line, Q a question, I information) and
// answered from a script.
class TScriptedDialogs : public kel::corrections::TCorrectionSaveDialogs {
public:
    explicit TScriptedDialogs(kel::db::Connection& C)
        : m_c(C)
    {
    }
    void PostPending() override {}
    void Refuse(const QString& Text, kel::corrections::TCorrectionSaveFocus F) override
    {
        Shown << QStringLiteral("E:") + Text;
        Focus = F;
    }
    int SelectReturnWarehouse() override
    {
        Shown << QStringLiteral("W");
        return Warehouse;
    }
    // Each split answer gives the rows of the line, in their order.
    bool SplitReturn(const kel::corrections::TReturnSplitRequest& Request) override
    {
        Shown << QStringLiteral("S:%1").arg(Request.Declared.normalized().toString());
        if (Splits.empty())
            return false;
        const QStringList values = Splits.front();
        Splits.pop_front();
        kel::db::Query rows(m_c, QStringLiteral("SELECT LP FROM TMP_TOWARY_DO_ZZ WHERE ID = :ID ORDER BY LP"));
        rows.setParam(0, Request.LineId);
        rows.open();
        int i = 0;
        for (bool ok = rows.first(); ok; ok = rows.next(), ++i)
            kel::corrections::SetSplitQuantity(m_c, rows.field(0).asInteger(),
                                               *kel::Decimal::parse(i < values.size() ? values[i] : QStringLiteral("0")));
        return true;
    }
    bool AskReturn(const QString& Text) override
    {
        Shown << QStringLiteral("Q:") + Text;
        if (Answers.empty())
            return false;
        const bool a = Answers.front();
        Answers.pop_front();
        return a;
    }
    void InformReturn(const QString& Text) override { Shown << QStringLiteral("I:") + Text; }

    int Warehouse = 0;
    std::deque<QStringList> Splits;
    std::deque<bool> Answers;
    QStringList Shown;
    kel::corrections::TCorrectionSaveFocus Focus = kel::corrections::TCorrectionSaveFocus::None;

private:
    kel::db::Connection& m_c;
};

class CorrectionFixture : public kel::stocktest::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        CurrentUserId = -1;
        source = Warehouse(QStringLiteral("Główny"));
        returns = Warehouse(QStringLiteral("Zwroty"));
        customer = md->customer();
        tx.reset(OpenTransactionConnection(nullptr, true));
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const auto& m : kel::test::recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        if (tx && tx->inTransaction())
            RollbackTransaction(*tx);
        tx.reset();
        StockFixture::TearDown();
    }

    // An invoice of one line of Qty pieces of Goods, committed; its line.
    int invoiceLine(int Goods, const QString& Qty, bool Receipt = false)
    {
        kel::test::MasterData::Invoice inv;
        inv.customer = customer;
        inv.number = QStringLiteral("FV/%1").arg(s_serial);
        inv.receipt = Receipt;
        inv.date = QStringLiteral("2017-05-10 10:00");
        fs = md->invoice(inv);
        kel::test::MasterData::InvoiceLine l;
        l.goods = Goods;
        l.qty = Qty;
        l.netPrice = QStringLiteral("5.00");
        return md->invoiceLine(fs, l);
    }
    // A goods issue of the invoice with one line per quantity, all of
    // the invoice line; the issue lines.
    QList<int> issue(int Goods, int InvoiceLine, const QStringList& Quantities)
    {
        const int wz = IssueHeader(source, QStringLiteral("2017-05-10 11:00"));
        kel::test::exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
        QList<int> lines;
        for (const QString& q : Quantities)
            lines << md->issueLine(wz, Goods, q, InvoiceLine);
        Settle();
        return lines;
    }
    // The usual goods: batches of 6 at 2.00 and 4 at 3.00, ten of them
    // invoiced and issued by one issue line.
    int twoBatchGoods()
    {
        goods = Goods(QStringLiteral("Wiertarka"));
        Receipt(source, QStringLiteral("2017-05-01 10:00"), goods, QStringLiteral("6"), QStringLiteral("2.00"));
        Receipt(source, QStringLiteral("2017-05-02 10:00"), goods, QStringLiteral("4"), QStringLiteral("3.00"));
        line = invoiceLine(goods, QStringLiteral("10"));
        issueLines = issue(goods, line, {QStringLiteral("10")});
        return goods;
    }

    // A correction of the invoice on Connection with the quantity change of
    // its line and a reason.
    int correction(kel::db::Connection& Connection, int Invoice, const QString& Change)
    {
        const int kfs = CreateKFSFromFS(Invoice, Connection);
        kel::test::exec(Connection, QStringLiteral("UPDATE KFS SET UWAGI = 'zwrot' WHERE ID = :K"), {kfs});
        kel::test::exec(Connection, QStringLiteral("UPDATE KFS_X_POZYCJA SET ILOSC = CAST(:Q AS numeric) WHERE X_KFS = :K"),
                        {Change, kfs});
        return kfs;
    }

    struct TSaved {
        bool Prepared = false;
        bool Written = false;
        int Receipt = -1;
        bool ManualIssue = false;
        QString Refusal;  // of the write, shown by the window
    };
    // The save's first half as the window runs it: the checks and the
    // questions; null when refused.
    std::unique_ptr<kel::corrections::TCorrectionSave> prepare(kel::db::Connection& C, TScriptedDialogs& D, int Kfs,
                                                               bool WasNew = true, bool QuantityChanged = false,
                                                               bool Final = true)
    {
        kel::corrections::TCorrectionSaveInput in;
        in.KfsId = Kfs;
        in.WasNew = WasNew;
        in.QuantityChanged = QuantityChanged;
        in.Final = Final;
        in.UserId = CurrentUserId;
        auto s = std::make_unique<kel::corrections::TCorrectionSave>(C, D, in);
        if (!s->Prepare())
            s.reset();
        return s;
    }
    // Its second half: the series locked and Write under one savepoint,
    // which a refusal or a failed statement rolls back.
    TSaved write(kel::db::Connection& C, kel::corrections::TCorrectionSave& S)
    {
        TSaved out;
        out.Prepared = true;
        kel::db::Savepoint step(C);
        try {
            LockDocumentNumbering(C, S.NumberingScopes());
            S.Write(QStringLiteral("KFS test"));
            step.release();
            out.Written = true;
        } catch (const kel::db::DbError& e) {
            step.rollback();
            std::cerr << "write: " << e.message().toStdString() << "\n";
        } catch (const kel::KelException& e) {
            step.rollback();
            out.Refusal = e.message();
        }
        out.Receipt = S.ReceiptId;
        out.ManualIssue = S.ManualIssueNeeded;
        return out;
    }
    TSaved save(kel::db::Connection& C, TScriptedDialogs& D, int Kfs, bool WasNew = true, bool QuantityChanged = false,
                bool Final = true)
    {
        const auto s = prepare(C, D, Kfs, WasNew, QuantityChanged, Final);
        return s ? write(C, *s) : TSaved{};
    }

    // Runs Save on Other in a thread of its own, which must come to wait
    // on a lock; then Meanwhile (given the waiting session's pid) ends
    // what holds it. The save's result.
    TSaved whileWaiting(kel::db::Connection& Other, const std::function<TSaved()>& Save,
                        const std::function<void(int)>& Meanwhile)
    {
        std::atomic<int> pid{0};
        TSaved out;
        std::thread waiting([&] {
            pid = kel::test::value(Other, QStringLiteral("SELECT pg_backend_pid()")).toInt();
            out = Save();
        });
        EXPECT_TRUE(kel::test::waitsOnLock(*c, pid));
        Meanwhile(pid.load());
        waiting.join();
        return out;
    }

    // "qty@price" of the receipt's lines by LP.
    QString receiptLines(kel::db::Connection& C, int Pz)
    {
        return kel::test::value(C, QStringLiteral("SELECT string_agg(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM "
                                                  "ILOSC::text)) || '@' || CENANETTO, ' ' ORDER BY LP) "
                                                  "FROM PZ_X_TOWAR WHERE X_PZ = :P"),
                                {Pz})
            .toString();
    }

    int source = 0, returns = 0, customer = 0, fs = 0, goods = 0, line = 0;
    QList<int> issueLines;
    std::unique_ptr<kel::db::Connection> tx;
};

}  // namespace kel::correctiontest

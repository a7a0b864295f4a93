// The lease documents of an invoice: the lease and its issue, the proof of
// every hand-over growing the lease and its issue, and the charge of a
// billing period.
#include "tests/documents/generators/GeneratorFixture.h"

#include "documents/generators/GeneratorRun.h"
#include "documents/generators/IssueGenerators.h"
#include "documents/generators/LeaseDocuments.h"
#include "core/MirtUtils.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace kel::gentest;
using kel::Decimal;
using kel::test::recorder;
using kel::ui::DialogKind;

namespace {

// Fixture for leases of returnable goods: it builds goods sold together with leased goods,
// invoices that sell them, and readers that turn the lines of a lease, an issue or a proof into
// one string. The tests run the generators on such an invoice in a fixed order: CreateDZFromFS
// opens the lease and hands back its issue, and CreateDDFromFS then takes that issue to find the
// lease it must grow. Other tests change the tables with plain SQL and read the same strings
// again.
class Leases : public GeneratorFixture {
protected:
    // The order of the steps matters: md is in use right after the base set-up, szt must exist
    // before Sold reads it, and goods must exist before LeasedWith can link them.
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        savedWarehouse = AktMag;
        w = md->warehouse(QStringLiteral("Dzierżawy"), QStringLiteral("DZ"));
        // AktMag is global state that the generators read: the first test expects the issue in
        // this warehouse although no call passes it. The old value is kept for TearDown, so later
        // tests do not inherit this one.
        AktMag = w;
        szt = md->unit(QStringLiteral("szt"));
        customer = md->customer({.name = QStringLiteral("Dzierżawca")});
        sold = Sold(QStringLiteral("S"));
        pallet = Leasable(QStringLiteral("PAL"));
        box = Leasable(QStringLiteral("BOX"));
        // Three pallets per two units sold, half a box per piece.
        LeasedWith(sold, pallet, QStringLiteral("2"), QStringLiteral("0.50"));
        piece = Sold(QStringLiteral("H"));
        LeasedWith(piece, box, QStringLiteral("0.5"), QStringLiteral("0.20"));
    }

    void TearDown() override
    {
        AktMag = savedWarehouse;
        // The period dialog is global as well, and one test installs a handler that captures its
        // locals by reference. Clearing it here keeps a later call from running a handler whose
        // variables are gone.
        SetLeasePeriodDialog({});
        GeneratorFixture::TearDown();
    }

    // Sold goods carry the unit szt, while Leasable leaves the unit unset. That difference lets a
    // test tell that a lease line took its unit from the sold goods and not from the leased ones.
    int Sold(const QString& Symbol)
    {
        return md->goods({.name = QStringLiteral("Sprzedawany ") + Symbol, .symbol = Symbol, .unit = szt});
    }
    int Leasable(const QString& Symbol)
    {
        return md->goods({.name = QStringLiteral("Opakowanie ") + Symbol, .symbol = Symbol});
    }
    // Says how many of Leased go out with one unit of Goods, and at what net price. Both figures
    // travel as text and are cast to numeric by the server, so no binary floating point can
    // disturb the exact comparisons.
    void LeasedWith(int Goods, int Leased, const QString& PerUnit, const QString& Price)
    {
        exec(QStringLiteral("INSERT INTO TOWAR_X_TOWARDZ (X_TOWAR, X_TOWARDZ, ILOSCDODZ, CENANETTO) "
                            "VALUES (:T, :D, CAST(:I AS numeric), CAST(:C AS numeric))"),
             {Goods, Leased, PerUnit, Price});
    }

    // Makes an invoice for the fixture's customer with one line per pair, in the order given. The
    // order counts: the hand-over lines of a proof come out in the order of the invoice lines.
    int Sale(const QList<std::pair<int, QString>>& Lines, const QString& Date = QStringLiteral("2031-03-10 10:00"))
    {
        kel::test::MasterData::Invoice f;
        f.customer = customer;
        f.date = Date;
        const int fs = md->invoice(f);
        for (const auto& [goods, qty] : Lines) {
            kel::test::MasterData::InvoiceLine l;
            l.goods = goods;
            l.qty = qty;
            l.netPrice = QStringLiteral("10.00");
            l.warehouse = w;
            md->invoiceLine(fs, l);
        }
        return fs;
    }

    // "symbol quantity @ price" of the lease's lines, by id.
    QString LeaseLines(int Dz)
    {
        return text(QStringLiteral("SELECT string_agg(T.SYMBOL || ' ' || trim_scale(P.ILOSC) || '@' || P.CENANETTO, ', ' "
                                   "ORDER BY P.ID) FROM DZ_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR WHERE P.X_DZ = :D"),
                    {Dz});
    }
    // LP is printed as well as sorted by, so a gap left by a removed line shows up in the expected
    // text.
    QString IssueLines(int Wz)
    {
        return text(QStringLiteral("SELECT string_agg(LP || ' ' || T.SYMBOL || ' ' || trim_scale(X.ILOSC), ', ' "
                                   "ORDER BY X.LP) FROM WZ_X_TOWAR X JOIN TOWAR T ON T.ID = X.X_TOWAR WHERE X.X_WZ = :W"),
                    {Wz});
    }
    // Handed-over lines "W symbol qty (held before)", then the return lines
    // "P symbol qty".
    QString ProofLines(int Dd)
    {
        // A row counts as a hand-over when X_TOWARW is set and as a return otherwise. The goods
        // are joined twice with LEFT JOIN because a row may fill only one of the two columns, and
        // an inner join would then drop it.
        return text(QStringLiteral(
                        "SELECT string_agg(CASE WHEN X.X_TOWARW IS NOT NULL "
                        "  THEN 'W ' || TW.SYMBOL || ' ' || trim_scale(X.ILOSCW) || ' (' || trim_scale(X.ILOSCPRZEDW) || ')' "
                        "  ELSE 'P ' || TP.SYMBOL || ' ' || trim_scale(X.ILOSCP) END, ', ' ORDER BY X.ID) "
                        "  FROM DD_X_TOWAR X LEFT JOIN TOWAR TW ON TW.ID = X.X_TOWARW "
                        "  LEFT JOIN TOWAR TP ON TP.ID = X.X_TOWARP WHERE X.X_DD = :D"),
                    {Dd});
    }

    // Holds the value of AktMag from before the test; it must be read before SetUp overwrites the
    // global.
    int savedWarehouse = 0;
    int w = 0, szt = 0, customer = 0, sold = 0, pallet = 0, box = 0, piece = 0;
};

// Three units of goods with two pallets each hand over six; every line's
// share is a whole number before it is summed (1.2 × 0.5 twice gives two
// boxes, not one). A later invoice grows the lease and its issue.
TEST_F(Leases, AnInvoiceOpensTheLeaseAndEveryProofGrowsItAndItsIssue)
{
    const int fs = Sale({{sold, QStringLiteral("3")}, {piece, QStringLiteral("1.2")}, {piece, QStringLiteral("1.2")}});
    // Starts at a value that no document has, so the check below proves that the generator wrote
    // the id of the issue here.
    int wz = -1;
    const int dz = CreateDZFromFS(fs, *tx, wz);
    ASSERT_GT(dz, 0);
    ASSERT_GT(wz, 0);
    // One string checks the lease and its issue together, reached through the link table, so a
    // missing link fails too. Both documents take the date of the invoice and not today's, and the
    // lease's index is the highest within the year of that date.
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', D.DATA, D.X_FIRMA = :F, D.X_UZYTKOWNIK = :U, D.B_AKTYWNA, "
                                  "D.IDX = (SELECT MAX(IDX) FROM DZ WHERE EXTRACT(YEAR FROM DATA) = 2031), D.NR <> '', "
                                  "W.X_MAGAZYN = :M, W.DATA) FROM DZ D JOIN WZ_X_DZ L ON L.X_DZ = D.ID "
                                  "JOIN WZ W ON W.ID = L.X_WZ WHERE D.ID = :D AND W.ID = :W"),
                   {customer, CurrentUserId, w, dz, wz}),
              QStringLiteral("2031-03-10 10:00:00|t|t|t|t|t|t|2031-03-10 10:00:00"));
    // Opening a lease hands nothing over: it only lists the leased goods with their prices at
    // quantity 0. The two lines for the same piece make a single BOX line.
    EXPECT_EQ(LeaseLines(dz), QStringLiteral("PAL 0@0.50, BOX 0@0.20"));
    // The leased lines take the unit of the goods they were sold with.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DZ_X_POZYCJA WHERE X_DZ = :D AND X_JEDNOSTKAMIARY = :J"),
                    {dz, szt}),
              2);
    EXPECT_EQ(IssueLines(wz), QStringLiteral("1 PAL 0, 2 BOX 0"));

    // The proof is what moves quantities. Pallets: 3 × 2 = 6. Boxes: 1.2 × 0.5 = 0.6, which
    // becomes 1 for each of the two lines, so 2; rounding the sum of 1.2 would have given 1. The
    // figure in brackets is what the lease held before, and each leased item also gets a return
    // line at 0.
    const int dd = CreateDDFromFS(fs, *tx, wz);
    ASSERT_GT(dd, 0);
    EXPECT_EQ(ProofLines(dd), QStringLiteral("W PAL 6 (0), W BOX 2 (0), P PAL 0, P BOX 0"));
    EXPECT_EQ(LeaseLines(dz), QStringLiteral("PAL 6@0.50, BOX 2@0.20"));
    EXPECT_EQ(IssueLines(wz), QStringLiteral("1 PAL 6, 2 BOX 2"));
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', DATA, X_FIRMA = :F, X_WZ = :W, IDX > 0) FROM DD WHERE ID = :D"),
                   {customer, wz, dd}),
              QStringLiteral("2031-03-10 10:00:00|t|t|t"));

    // A later invoice: more pallets and crates the lease does not hold yet.
    const int crate = Leasable(QStringLiteral("CRT"));
    const int bottle = Sold(QStringLiteral("B"));
    LeasedWith(bottle, crate, QStringLiteral("1"), QStringLiteral("1.10"));
    const int later = Sale({{bottle, QStringLiteral("2")}, {sold, QStringLiteral("3")}}, QStringLiteral("2031-04-02 09:00"));
    const int dd2 = CreateDDFromFS(later, *tx, wz);
    ASSERT_GT(dd2, 0);
    // Pallets show 6 held before and 6 more handed over. Boxes are not on this invoice, yet they
    // get a return line, because return lines cover what the lease holds, including the crates
    // this very proof has just added.
    EXPECT_EQ(ProofLines(dd2), QStringLiteral("W CRT 2 (0), W PAL 6 (6), P PAL 0, P BOX 0, P CRT 0"));
    EXPECT_EQ(LeaseLines(dz), QStringLiteral("PAL 12@0.50, BOX 2@0.20, CRT 2@1.10"));
    EXPECT_EQ(IssueLines(wz), QStringLiteral("1 PAL 12, 2 BOX 2, 3 CRT 2"));
    EXPECT_EQ(recorder().count(), 0u);
}

// While a lease has its issue, the issue follows the lease: a quantity
// changed, a goods item added or removed, the customer changed; a deleted
// lease takes its lines, issue and links with it. Service goods on a lease
// are never issued.
TEST_F(Leases, TheLeasesIssueFollowsItsLinesAndCustomerAndGoesWithIt)
{
    const int fs = Sale({{sold, QStringLiteral("3")}});
    int wz = -1;
    const int dz = CreateDZFromFS(fs, *tx, wz);
    ASSERT_GT(CreateDDFromFS(fs, *tx, wz), 0);
    ASSERT_EQ(IssueLines(wz), QStringLiteral("1 PAL 6"));
    // The count helper simply returns the first value as an integer, so here it fetches an id.
    const int palletLine = count(QStringLiteral("SELECT ID FROM DZ_X_POZYCJA WHERE X_DZ = :D AND X_TOWAR = :T"), {dz, pallet});
    const int service = md->goods({.name = QStringLiteral("Usługa mycia"), .symbol = QStringLiteral("USL"), .kind = 1});
    const int other = md->customer({.name = QStringLiteral("Następca")});
    struct Step {
        const char* What;
        QString Sql;
        QVariantList Params;
        const char* Issue;
    };
    // The steps build on each other and must stay in this order: the last one deletes the pallet
    // line that the first one changed. All of them are plain SQL, so it is the database that keeps
    // the issue in step, without any call to a generator.
    const Step steps[] = {
        {"a quantity typed", QStringLiteral("UPDATE DZ_X_POZYCJA SET ILOSC = 4.5 WHERE ID = :I"), {palletLine}, "1 PAL 4.5"},
        {"a goods item added", QStringLiteral("INSERT INTO DZ_X_POZYCJA (X_DZ, X_TOWAR, ILOSC, CENANETTO) VALUES (:D, :T, 2, 0.30)"),
         {dz, box}, "1 PAL 4.5, 2 BOX 2"},
        {"a service added", QStringLiteral("INSERT INTO DZ_X_POZYCJA (X_DZ, X_TOWAR, ILOSC, CENANETTO) VALUES (:D, :T, 1, 5)"),
         {dz, service}, "1 PAL 4.5, 2 BOX 2"},
        {"a goods item removed", QStringLiteral("DELETE FROM DZ_X_POZYCJA WHERE ID = :I"), {palletLine}, "2 BOX 2"},
    };
    // After the last step the box line still has number 2: removing a line does not renumber those
    // that remain.
    for (const Step& st : steps) {
        exec(st.Sql, st.Params);
        EXPECT_EQ(IssueLines(wz), QString::fromUtf8(st.Issue)) << st.What;
    }
    // The price follows the lease line too. The issue column keeps four decimals, so 0.30 reads
    // back as 0.3000.
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', X_WZ = :W, X_TOWAR, CENANETTO) FROM WZ_X_TOWAR WHERE X_WZ = :W AND X_TOWAR = :T"),
                   {wz, box}),
              QStringLiteral("t|%1|0.3000").arg(box));
    exec(QStringLiteral("UPDATE DZ SET X_FIRMA = :F WHERE ID = :D"), {other, dz});
    EXPECT_EQ(count(QStringLiteral("SELECT X_FIRMA FROM WZ WHERE ID = :W"), {wz}), other);

    // Only the lease row is deleted here; its lines, the issue and the link must go as a
    // consequence.
    exec(QStringLiteral("DELETE FROM DZ WHERE ID = :D"), {dz});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DZ_X_POZYCJA WHERE X_DZ = :D"), {dz}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ WHERE ID = :W"), {wz}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_DZ WHERE X_DZ = :D OR X_WZ = :W"), {dz, wz}), 0);
    // In PostgreSQL a failed statement blocks its transaction until a rollback, so this shows that
    // none of the cascading work left an error behind.
    EXPECT_TRUE(IsTransactionUsable(*tx));
}

// A deleted proof line gives back what it moved, so what the lease holds
// stays what its proofs handed over less what they took back; a whole
// proof deleted gives back all its lines.
TEST_F(Leases, ADeletedProofLineGivesBackWhatItMoved)
{
    const int fs = Sale({{sold, QStringLiteral("3")}, {piece, QStringLiteral("4")}});
    int wz = -1;
    const int dz = CreateDZFromFS(fs, *tx, wz);
    const int dd = CreateDDFromFS(fs, *tx, wz);
    ASSERT_GT(dd, 0);
    ASSERT_EQ(LeaseLines(dz), QStringLiteral("PAL 6@0.50, BOX 2@0.20"));
    // Finds a proof line by its goods on either the hand-over or the return side. The column name
    // is put into the text because SQL parameters can stand only for values.
    const auto row = [&](const char* Column, int Goods) {
        return count(QStringLiteral("SELECT ID FROM DD_X_TOWAR WHERE X_DD = :D AND %1 = :T").arg(QLatin1String(Column)),
                     {dd, Goods});
    };
    // Typing a return into the proof takes it off the lease at once: 6 - 5 = 1. This gives the
    // first deletion below something to undo.
    exec(QStringLiteral("UPDATE DD_X_TOWAR SET ILOSCP = 5 WHERE ID = :I"), {row("X_TOWARP", pallet)});
    ASSERT_EQ(LeaseLines(dz), QStringLiteral("PAL 1@0.50, BOX 2@0.20"));
    // The deletion is a function and not a ready statement, so the line's id is looked up when the
    // step runs and not while the table of steps is built.
    struct Step {
        const char* What;
        std::function<void()> Delete;
        const char* Lease;
        const char* Issue;
    };
    const Step steps[] = {
        {"the return line", [&] { exec(QStringLiteral("DELETE FROM DD_X_TOWAR WHERE ID = :I"), {row("X_TOWARP", pallet)}); },
         "PAL 6@0.50, BOX 2@0.20", "1 PAL 6, 2 BOX 2"},
        {"a hand-over line", [&] { exec(QStringLiteral("DELETE FROM DD_X_TOWAR WHERE ID = :I"), {row("X_TOWARW", pallet)}); },
         "PAL 0@0.50, BOX 2@0.20", "1 PAL 0, 2 BOX 2"},
        {"the whole proof", [&] { exec(QStringLiteral("DELETE FROM DD WHERE ID = :D"), {dd}); },
         "PAL 0@0.50, BOX 0@0.20", "1 PAL 0, 2 BOX 0"},
    };
    // Each step starts from the result of the one before. Dropping the return of 5 brings pallets
    // from 1 back to 6, dropping the hand-over of 6 brings them to 0, and dropping the proof takes
    // the remaining 2 boxes. Lease and issue lines stay at 0 and are not removed.
    for (const Step& s : steps) {
        s.Delete();
        EXPECT_EQ(LeaseLines(dz), QString::fromUtf8(s.Lease)) << s.What;
        EXPECT_EQ(IssueLines(wz), QString::fromUtf8(s.Issue)) << s.What;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DD_X_TOWAR WHERE X_DD = :D"), {dd}), 0);

    // A proof outside any lease moves nothing when its line goes.
    const int loose = kel::test::insertId(*tx, QStringLiteral("INSERT INTO DD (IDX, NR, DATA, X_FIRMA) "
                                                              "VALUES (0, 'x', LOCALTIMESTAMP, :F)"), {customer});
    // This proof names no issue, so no lease can be reached from it. It uses box on purpose: if
    // its line were matched by goods alone, deleting it would take 3 boxes from the lease above.
    exec(QStringLiteral("INSERT INTO DD_X_TOWAR (X_DD, X_TOWARW, ILOSCW) VALUES (:D, :T, 3)"), {loose, box});
    exec(QStringLiteral("DELETE FROM DD WHERE ID = :D"), {loose});
    EXPECT_EQ(LeaseLines(dz), QStringLiteral("PAL 0@0.50, BOX 0@0.20"));
}

TEST_F(Leases, NothingIsMadeForAMissingInvoiceOrAnIssueOutsideALease)
{
    // Counts are compared before and after, so the test does not depend on the tables being empty.
    const int leases = count(QStringLiteral("SELECT COUNT(*) FROM DZ"));
    int wz = -1;
    EXPECT_THROW(CreateDZFromFS(-5, *tx, wz), kel::generators::ERefused);
    // A refusal resets the caller's variable to 0, so the -1 from before the call does not survive
    // to be mistaken for an issue.
    EXPECT_EQ(wz, 0);
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DZ")), leases);

    const int fs = Sale({{sold, QStringLiteral("1")}});
    // An issue made on its own has no link to a lease, and that link is what CreateDDFromFS needs
    // to find the lines to grow.
    const int plain = md->issue({.warehouse = w, .customer = customer});
    const int proofs = count(QStringLiteral("SELECT COUNT(*) FROM DD"));
    // Written as try and catch because the text of the refusal is checked too, including the id of
    // the issue it names.
    try {
        CreateDDFromFS(fs, *tx, plain);
        FAIL() << "a proof outside a lease was not refused";
    } catch (const kel::generators::ERefused& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dokument wydania (id %1) nie należy do żadnej dzierżawy.").arg(plain));
    }
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DD")), proofs);
    // A refusal must leave the caller's transaction open for further work.
    EXPECT_TRUE(IsTransactionUsable(*tx));
}

// The lease's issue fails: its own error is the one thrown, nothing is
// shown, and neither the lease nor its lines stay.
TEST_F(Leases, AFailingIssueLeavesNoLeaseAndOneError)
{
    const int fs = Sale({{sold, QStringLiteral("3")}});
    // The trigger rejects every line of an issue, so the failure comes while the issue is being
    // filled and the lease must be undone along with it.
    exec(QStringLiteral("CREATE FUNCTION TEST_WZ_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "RAISE EXCEPTION 'odmowa wydania'; END $$"));
    exec(QStringLiteral("CREATE TRIGGER TEST_WZ_ODMOWA BEFORE INSERT ON WZ_X_TOWAR FOR EACH ROW "
                        "EXECUTE FUNCTION TEST_WZ_ODMOWA()"));
    const int leases = count(QStringLiteral("SELECT COUNT(*) FROM DZ"));
    const int leaseLines = count(QStringLiteral("SELECT COUNT(*) FROM DZ_X_POZYCJA"));
    int wz = -1;
    try {
        CreateDZFromFS(fs, *tx, wz);
        FAIL() << "the failure was not thrown";
    } catch (const kel::db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("odmowa wydania")));
    }
    EXPECT_EQ(wz, 0);
    EXPECT_EQ(recorder().count(), 0u);
    // These queries could not run at all in a failed PostgreSQL transaction, so the generator must
    // have rolled back its own part while keeping the invoice and the rest of the caller's work.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DZ")), leases);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DZ_X_POZYCJA")), leaseLines);
    EXPECT_TRUE(IsTransactionUsable(*tx));
}

// A lease numbers its issue too. Workstation A opens a lease while B,
// saving another invoice, holds the issue series: A waits for the issue
// series before it takes the lease series, so B can open its own lease
// and finish instead of the two waiting on each other.
TEST_F(Leases, TwoWorkstationsOpeningLeasesAtOnceDoNotWaitOnEachOther)
{
    // Two connections take part, and neither sees what the other has not committed. The shared
    // data therefore goes in through main and has to be removed by hand at the end.
    kel::test::MasterData committed(*main);
    const int k = committed.customer({.name = QStringLiteral("Dzierżawca R")});
    const int wr = committed.warehouse(QStringLiteral("Dzierżawy R"));
    const int g = committed.goods({.symbol = QStringLiteral("SR")});
    const int pal = committed.goods({.symbol = QStringLiteral("PR")});
    kel::test::exec(*main, QStringLiteral("INSERT INTO TOWAR_X_TOWARDZ (X_TOWAR, X_TOWARDZ, ILOSCDODZ, CENANETTO) "
                                          "VALUES (:T, :D, 1, 0.10)"),
                    {g, pal});
    QList<int> invoices;
    for (int i = 0; i < 2; ++i) {
        invoices << committed.invoice({.customer = k, .date = QStringLiteral("2033-06-01 10:00")});
        committed.invoiceLine(invoices.last(), {.goods = g, .qty = QStringLiteral("2"), .netPrice = QStringLiteral("1.00"),
                                                .warehouse = wr});
    }
    // Both workstations share this process and so this global; it is set before the thread starts
    // and not changed while it runs.
    AktMag = wr;
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    // B numbers an issue first and keeps its transaction open, so it holds the issue series until
    // it is rolled back below.
    ASSERT_GT(CreateWZFromFS(invoices[1], *other, false), 0);

    // The server process of A's connection is read before the thread starts, since from then on
    // that connection belongs to the thread.
    std::atomic<int> pid{kel::test::value(*tx, QStringLiteral("SELECT pg_backend_pid()")).toInt()};
    int wzA = 0, dzA = 0;
    // A should block inside this call. Its results are written by the thread and may be read only
    // after the join.
    std::thread first([&] { dzA = CreateDZFromFS(invoices[0], *tx, wzA); });
    // The question goes through main, a third connection, because A is blocked and B must stay as
    // it is. It also ensures that A is already waiting before B goes on.
    const bool waited = kel::test::waitsOnLock(*main, pid);
    int wzB = 0;
    // B holds the issue series and now asks for the lease series. If A had taken the lease series
    // first, each would hold what the other needs, and this call would never get through normally.
    const int dzB = CreateDZFromFS(invoices[1], *other, wzB);
    // Must come before the join: A waits for the series B holds, and only the end of B's
    // transaction lets it continue.
    RollbackTransaction(*other);
    first.join();
    EXPECT_TRUE(waited);
    EXPECT_GT(dzB, 0);
    EXPECT_GT(dzA, 0);
    EXPECT_GT(wzA, 0);
    EXPECT_EQ(recorder().count(), 0u);

    // md works on tx, so it goes first. The rollback then discards A's lease and releases its
    // locks before main deletes the invoices that lease was made from, lines before headers.
    md.reset();
    RollbackTransaction(*tx);
    for (int fs : invoices) {
        kel::test::exec(*main, QStringLiteral("DELETE FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs});
        kel::test::exec(*main, QStringLiteral("DELETE FROM FS WHERE ID = :F"), {fs});
    }
    // The test ended the fixture's transaction itself, so a new one and its master data are put in
    // place for the tear-down.
    tx.reset(OpenTransactionConnection(nullptr, true));
    md.emplace(*tx);
}

// The period starts the day after the last billed day (or after the lease
// began) and counts both its ends.
TEST_F(Leases, TheChargeCountsEveryDayOfThePeriodOnce)
{
    // Writes a lease straight into the tables, without a generator, with 6 pallets and 1.333 boxes
    // at 0.50 a day each. An empty BilledTo means it was never billed.
    auto lease = [&](const QString& Date, const QString& BilledTo) {
        const int dz = kel::test::insertId(*tx, QStringLiteral("INSERT INTO DZ (DATA, X_FIRMA, NR, B_AKTYWNA) "
                                                               "VALUES (CAST(:D AS timestamp), :F, 'DZ/T', true)"),
                                           {Date, customer});
        exec(QStringLiteral("INSERT INTO DZ_X_POZYCJA (X_DZ, X_TOWAR, ILOSC, CENANETTO) VALUES (:D, :T, 6, 0.50), "
                            "(:D, :B, 1.333, 0.50)"),
             {dz, pallet, box});
        // Two periods are written, the later one first. For 31 March these are 1 to 31 March and
        // 30 January to 28 February, so the start must come from the latest end date and not from
        // the row inserted last.
        if (!BilledTo.isEmpty())
            exec(QStringLiteral("INSERT INTO DZ_ROZLICZENIE (X_DZ, DATAOD, DATADO, WARTOSC) "
                                "VALUES (:D, CAST(:A AS date) - 30, CAST(:A AS date), 1), "
                                "(:D, CAST(:A AS date) - 60, CAST(:A AS date) - 31, 1)"),
                 {dz, BilledTo});
        return dz;
    };
    struct Case {
        const char* Name;
        QString Date, BilledTo, ProposedFrom;
        int Days;
        QString Charge;
    };
    // 6 × 0.50 × days, plus 1.333 × 0.50 × days rounded to grosze.
    const QList<Case> cases{
        {"billed to 31 March, charged on 30 April", QStringLiteral("2031-01-15 12:00"), QStringLiteral("2031-03-31"),
         QStringLiteral("2031-04-01"), 30, QStringLiteral("110.00")},
        {"never billed, begun on 1 April", QStringLiteral("2031-04-01 12:00"), QString(), QStringLiteral("2031-04-02"),
         29, QStringLiteral("106.33")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int dz = lease(c.Date, c.BilledTo);
        QDate proposedFrom, proposedTo;
        // Stands in for the user: it notes the proposed dates, changes only the end and accepts.
        // The fixed end keeps the number of days independent of the day the test runs.
        SetLeasePeriodDialog([&](QWidget*, int Dz, QDate& From, QDate& To) {
            EXPECT_EQ(Dz, dz);
            proposedFrom = From;
            proposedTo = To;
            To = QDate(2031, 4, 30);
            return true;
        });
        QDate from, to;
        const Decimal charge = EditLeasePeriod(dz, *tx, from, to, true);
        EXPECT_EQ(proposedFrom.toString(Qt::ISODate), c.ProposedFrom);
        // The proposed end is the server's date, even when that lies before the proposed start.
        EXPECT_EQ(proposedTo, kel::test::value(*tx, QStringLiteral("SELECT CURRENT_DATE")).toDate());
        EXPECT_EQ(from.toString(Qt::ISODate), c.ProposedFrom);
        EXPECT_EQ(to, QDate(2031, 4, 30));
        // daysTo gives the difference, so one is added to count both ends: 1 to 30 April is 29 + 1
        // = 30 days.
        EXPECT_EQ(from.daysTo(to) + 1, c.Days);
        // For 30 days: 6 × 0.50 × 30 = 90.00 and 1.333 × 0.50 × 30 = 19.995, rounded to 20.00,
        // together 110.00. For 29 days: 87.00 + 19.33 = 106.33. Rounding comes after multiplying
        // by the days; rounding the daily 0.6665 to 0.67 first would give 20.10 for the boxes.
        EXPECT_EQ(charge.toString(2), c.Charge);
    }

    // Cancel leaves the period as it was.
    SetLeasePeriodDialog([](QWidget*, int, QDate&, QDate&) { return false; });
    // The dates are deliberately far from anything proposed, so they would change if the proposal
    // were written to the caller before it is accepted. A cancel returns -1, which keeps it apart
    // from a charge of 0.
    QDate from(2000, 1, 1), to(2000, 1, 2);
    EXPECT_EQ(EditLeasePeriod(lease(QStringLiteral("2031-04-01 12:00"), {}), *tx, from, to, true).toString(2),
              QStringLiteral("-1.00"));
    EXPECT_EQ(from, QDate(2000, 1, 1));
    EXPECT_EQ(to, QDate(2000, 1, 2));

    // Without asking: to the server's date; 30 days after a billing that
    // ended 30 days ago.
    const QDate today = kel::test::value(*tx, QStringLiteral("SELECT CURRENT_DATE")).toDate();
    // The handler that cancels is still installed, so a result other than -1 also shows that no
    // dialog was asked. The period runs from 29 days ago to today, 30 days, which gives the same
    // 110.00 as above.
    const int billed = lease(QStringLiteral("2020-01-01 10:00"), today.addDays(-30).toString(Qt::ISODate));
    EXPECT_EQ(EditLeasePeriod(billed, *tx, from, to, false).toString(2), QStringLiteral("110.00"));
    EXPECT_EQ(from, today.addDays(-29));
    EXPECT_EQ(to, today);

    // Nothing to charge: a period already billed to its end, a lease
    // without lines; a missing lease is an error.
    EXPECT_EQ(LeaseCharge(billed, today, today.addDays(-1), *tx).toString(2), QStringLiteral("0.00"));
    // This lease has a header but no lines, so there is nothing to multiply whatever the period
    // is.
    const int empty = kel::test::insertId(*tx, QStringLiteral("INSERT INTO DZ (DATA, X_FIRMA, NR) "
                                                              "VALUES (CAST('2031-04-01' AS timestamp), :F, 'DZ/E')"),
                                          {customer});
    EXPECT_EQ(EditLeasePeriod(empty, *tx, from, to, false).toString(2), QStringLiteral("0.00"));
    // Checked just before the missing lease, so the one error counted afterwards can come only
    // from that call.
    EXPECT_EQ(recorder().count(), 0u);
    // The negated id matches no lease. The amount is 0.00 just as for an empty lease, so only the
    // error dialog tells the two apart.
    EXPECT_EQ(EditLeasePeriod(-empty, *tx, from, to, false).toString(2), QStringLiteral("0.00"));
    EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
}

} // namespace

// Deleting a purchase invoice with its receipts, the payments that pay it
// alone, its payable, internal VAT invoice, attachments and lines; and a
// sales correction with both its receivable and its payable. One
// transaction each: a failure at any step keeps everything.
#include "tests/documents/stock/StockFixture.h"

#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "lists/documents/DocumentDelete.h"

using namespace kel::stocktest;
using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;
using kel::ui::ModalResult;

namespace {

// Writes purchase invoices with their receipts, payments, payables and internal invoices straight
// into the tables, runs TDocumentDeleter on them and reads the tables back to see what went and
// what stayed. Invoice has to come first, since it records the payable that Payment later settles
// and gives the id that ReceiptOf links a receipt to. Answers to the deleter's questions are
// queued on the recorder before Run, in the order in which the questions come. KELLOG is emptied
// before each test, so that the rows counted in it come from the deletion under test.
class PurchaseDelete : public StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // Logging is switched on because the tests read KELLOG: a completed deletion must leave
        // its entries there and a failed one none.
        AuditLogActive = true;
        exec(*c, QStringLiteral("DELETE FROM KELLOG"));
        w = Warehouse();
        g = Goods(QStringLiteral("Młotek"), QStringLiteral("M"), QStringLiteral("10.00"));
        supplier = md->customer();
    }

    // A purchase invoice of one goods line with its payable of 123.00.
    int Invoice(const QString& NrOrg)
    {
        // NR gets the result of unique, while NRORG keeps the text as given. The log entry of the
        // internal invoice quotes NRORG, so "ORG/1" can be looked for literally.
        const int fz = insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, IDX, X_FIRMA, KURSWALUTY) "
                                                   "VALUES (CAST('2030-11-05 10:00' AS timestamp), :N, :O, 1, :F, 1) "),
                                {unique(NrOrg), NrOrg, supplier});
        // Ten pieces at 10 net make 100, and with 23 percent VAT 123, the amount of the payable
        // inserted next.
        exec(*c, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, LP) "
                                "VALUES (:F, :G, 10, 10, :V, 1)"),
             {fz, g, md->vat23()});
        // The payable is tied to the invoice by the pair TYPDOKUMENTU 4 and X_DOKUMENT, so the id
        // alone would not tell whose it is. Its own id is kept in the map, because settlements
        // point to the payable and not to the invoice.
        payable[fz] = insertId(*c, QStringLiteral("INSERT INTO ZOBOWIAZANIE (TYPDOKUMENTU, X_DOKUMENT, X_FIRMA, "
                                                  "ZOBOWIAZANIE, KWOTA, DOKUMENT) VALUES (4, :F, :S, 123, 123, :O) "),
                               {fz, supplier, NrOrg});
        return fz;
    }

    // A receipt of the invoice's goods, linked to it.
    int ReceiptOf(int Fz, const QString& Number)
    {
        const int line = Receipt(w, QStringLiteral("2030-11-05 10:00"), g, QStringLiteral("10"), QStringLiteral("10.00"),
                                 supplier, {}, Number);
        // Receipt gives back the id of a line, so the document is looked up from it. The call
        // needs its qualifier: the ReceiptOf of this class takes two arguments and hides the one
        // of the base class.
        const int pz = StockFixture::ReceiptOf(line);
        exec(*c, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {pz, Fz});
        return pz;
    }

    // A payment of Kind (2 BW, 8 KW) settling Amount of each payable.
    int Payment(const QString& Table, int Kind, const QString& Nr, const QList<int>& Payables)
    {
        // The table name goes in through arg because SQL cannot bind a name as a parameter; the
        // values stay bound. BW and KW are filled by the same statement, so both need these
        // columns.
        const int id = insertId(*c, QStringLiteral("INSERT INTO %1 (DATA, NR, KWOTA, X_FIRMA) "
                                                   "VALUES (CAST('2030-11-06' AS timestamp), :N, 50, :S)")
                                        .arg(Table),
                                {Nr, supplier});
        for (int z : Payables) {
            // Read anew for each payable, since the row inserted in the previous pass has raised
            // the maximum. With 7 as the highest number, two payables get 8 and 9.
            const int t = transaction();
            // TYPDOKUMENTU and X_DOKUMENT name the paying document here, not the one being paid;
            // that one is reached through X_ZOBOWIAZANIE. A payment with two such rows for
            // different payables counts as shared.
            exec(*c, QStringLiteral("INSERT INTO ROZLICZENIEZOBOWIAZANIA (X_ZOBOWIAZANIE, TYPDOKUMENTU, X_DOKUMENT, "
                                    "KWOTA, TRANSAKCJA, DATAROZLICZENIA) VALUES (:Z, :K, :D, 10, :T, CURRENT_DATE)"),
                 {z, Kind, id, t});
        }
        return id;
    }

    // A settlement number neither side uses yet.
    int transaction()
    {
        // MAX over an empty table is NULL, which COALESCE turns into 0, so the first number is 1.
        // With 4 on one side and 6 on the other the result is 7.
        return value(*c, QStringLiteral("SELECT GREATEST((SELECT COALESCE(MAX(TRANSAKCJA), 0) FROM ROZLICZENIENALEZNOSCI), "
                                        "(SELECT COALESCE(MAX(TRANSAKCJA), 0) FROM ROZLICZENIEZOBOWIAZANIA)) + 1"))
            .toInt();
    }

    int count(const QString& Sql, const QVariantList& Params = {}) { return value(*c, Sql, Params).toInt(); }
    bool exists(const QString& Table, int Id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :ID").arg(Table), {Id}) == 1;
    }
    // The last text is the document's name as the log shows it: the number "1" gives "FZ 1", which
    // the first test looks for in OPIS.
    TDocumentDeleteRow row(int Id, const QString& Nr) { return TDocumentDeleteRow{Id, Nr, QStringLiteral("FZ ") + Nr}; }

    int w = 0, g = 0, supplier = 0;
    // Maps the id of an invoice to the id of its payable. Reading an unknown id with [] would
    // quietly insert 0, so Invoice must have run before payable[fz] is used.
    QHash<int, int> payable;
};

} // namespace

TEST_F(PurchaseDelete, InvoiceGoesWithItsReceiptsPaymentsPayableInternalInvoiceAndAttachments)
{
    const int fz = Invoice(QStringLiteral("ORG/1"));
    const int kept = Invoice(QStringLiteral("ORG/2"));
    const int pzFree = ReceiptOf(fz, QStringLiteral("P/1"));
    // A second receipt whose serial number has left stock stays.
    const int pzSerial = ReceiptOf(fz, QStringLiteral("P/2"));
    // The number stands in no warehouse, as X_MAGAZYN is NULL, and the history row below ties it
    // to the second receipt under type 10. Without both, P/2 would look no different from P/1,
    // which is deleted.
    const int serial = insertId(*c, QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN) "
                                                   "VALUES ('SN1', :G, NULL)"),
                                {g});
    exec(*c, QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_DOKUMENT) VALUES (:S, 10, :P)"),
         {serial, pzSerial});
    // This payment settles the deleted invoice alone and goes with it. The BW below also settles
    // the kept invoice, and that second settlement is what saves it.
    const int kw = Payment(QStringLiteral("KW"), 8, QStringLiteral("KW 1"), {payable[fz]});
    // A bank payment of this invoice and another one survives.
    const int bw = Payment(QStringLiteral("BW"), 2, QStringLiteral("BW 1"), {payable[fz], payable[kept]});
    const int fzw = insertId(*c, QStringLiteral("INSERT INTO FZW (X_FZ, NR, DATA) VALUES (:F, 'W/1', CURRENT_DATE)"),
                             {fz});
    exec(*c, QStringLiteral("INSERT INTO FZW_X_POZYCJA (X_FZW, TOWAR) VALUES (:W, 'Grupa')"), {fzw});
    exec(*c, QStringLiteral("INSERT INTO ZALACZNIK (NAZWA, X_FZ) VALUES ('skan.pdf', :F)"), {fz});

    recorder().answer(ModalResult::Yes);  // the confirmation
    recorder().answer(ModalResult::Yes);  // the receipts
    recorder().answer(ModalResult::Yes);  // the settlement documents
    // An ASSERT, because after a deletion that did not take place the checks below would only
    // repeat the same failure.
    ASSERT_EQ(TDocumentDeleter(PurchaseInvoiceDeleteKind()).Run(nullptr, row(fz, QStringLiteral("1"))),
              TDocumentDeleteResult::Deleted);

    EXPECT_FALSE(exists(QStringLiteral("FZ"), fz));
    EXPECT_FALSE(exists(QStringLiteral("PZ"), pzFree));
    EXPECT_TRUE(exists(QStringLiteral("PZ"), pzSerial));
    EXPECT_FALSE(exists(QStringLiteral("KW"), kw));
    EXPECT_TRUE(exists(QStringLiteral("BW"), bw));
    EXPECT_FALSE(exists(QStringLiteral("FZW"), fzw));
    // The child rows are looked for by ids taken before the deletion, as their parents can no
    // longer be joined.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FZW_X_POZYCJA WHERE X_FZW = :W"), {fzw}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FZ_X_POZYCJA WHERE X_FZ = :F"), {fz}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :F"), {fz}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 4 AND X_DOKUMENT = :F"), {fz}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZALACZNIK WHERE X_FZ = :F"), {fz}), 0);
    // The other invoice keeps its settlement by the surviving BW.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE = :Z"),
                    {payable[kept]}),
              1);
    // An empty queue proves that all three questions were asked; one left out would leave its Yes
    // behind.
    EXPECT_EQ(recorder().pendingAnswers(), 0u);
    // The texts are collected first, so the checks do not depend on the order of the messages, and
    // a failure can print everything that was shown.
    const QStringList told = [] {
        QStringList out;
        for (const auto& m : recorder().messages())
            out << m.text();
        return out;
    }();
    EXPECT_TRUE(told.contains(QStringLiteral("Nie można usunąć dokumentu PZ P/2 ponieważ zostały z niego wydane numery "
                                             "seryjne.")))
        << told.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Dokument BW 1 rozlicza również inne dokumenty i nie został usunięty.")));
    // Two entries are expected: one for the invoice under the name built by row, and one for the
    // internal invoice, which quotes the purchase invoice by its NRORG.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 204 AND GRUPA = 'Dokumenty zakupu' "
                                   "AND OPIS IN ('Usunięcie dokumentu \"FZ 1\"', "
                                   "'Usunięcie faktury wewnętrznej do faktury zakupu \"ORG/1\"')")),
              2);
}

// Each round lets another table refuse its delete, so the failure comes at another step and
// whatever was deleted before it has to come back. The list includes the invoice's own table,
// where the other deletes may already have been done.
TEST_F(PurchaseDelete, AFailureAtAnyStepKeepsAll)
{
    const char* tables[] = {"PZ", "KW", "ROZLICZENIEZOBOWIAZANIA", "ZOBOWIAZANIE", "FZW", "FZ_X_POZYCJA", "PZ_X_FZ", "FZ"};
    int round = 0;
    for (const char* t : tables) {
        const QString table = QString::fromLatin1(t);
        SCOPED_TRACE(table.toStdString());
        // Each round has its own texts, E1 with P/E1 and KW E1 in the first, because the documents
        // of earlier rounds are still in the tables.
        const QString nr = QStringLiteral("E%1").arg(++round);
        const int fz = Invoice(nr);
        const int pz = ReceiptOf(fz, QStringLiteral("P/E%1").arg(round));
        const int kw = Payment(QStringLiteral("KW"), 8, QStringLiteral("KW E%1").arg(round), {payable[fz]});
        const int fzw = insertId(*c, QStringLiteral("INSERT INTO FZW (X_FZ, NR) VALUES (:F, 'W/E')"), {fz});
        // The trigger fires once for each row about to be deleted, so a delete that finds no row
        // would pass unhindered. That is why the invoice of each round has a row in every table of
        // the list.
        exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION TEST_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                "BEGIN RAISE EXCEPTION 'odmowa usunięcia'; END $$; "
                                "DROP TRIGGER IF EXISTS TEST_ODMOWA ON %1; "
                                "CREATE TRIGGER TEST_ODMOWA BEFORE DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION TEST_ODMOWA()")
                 .arg(table));
        recorder().clear();
        // Emptied after the documents are set up and right before Run, so that the zero counted
        // below speaks of the failed deletion alone.
        exec(*c, QStringLiteral("DELETE FROM KELLOG"));
        for (int i = 0; i < 3; ++i)
            recorder().answer(ModalResult::Yes);
        const TDocumentDeleteResult result = TDocumentDeleter(PurchaseInvoiceDeleteKind()).Run(nullptr, row(fz, nr));
        // Dropped before the next round, which puts the trigger on another table. Left behind, it
        // would stop later rounds at the wrong step, and DROP IF EXISTS above looks at the current
        // table only.
        exec(*c, QStringLiteral("DROP TRIGGER TEST_ODMOWA ON %1").arg(table));

        EXPECT_EQ(result, TDocumentDeleteResult::Failed);
        EXPECT_TRUE(exists(QStringLiteral("FZ"), fz));
        EXPECT_TRUE(exists(QStringLiteral("PZ"), pz));
        EXPECT_TRUE(exists(QStringLiteral("KW"), kw));
        EXPECT_TRUE(exists(QStringLiteral("FZW"), fzw));
        EXPECT_TRUE(exists(QStringLiteral("ZOBOWIAZANIE"), payable[fz]));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :F"), {fz}), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FZ_X_POZYCJA WHERE X_FZ = :F"), {fz}), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE = :Z"),
                        {payable[fz]}),
                  1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG")), 0);
        // Guards the call of last() on the next line, and makes sure that the failure is told
        // once.
        ASSERT_EQ(recorder().count(kel::ui::DialogKind::Error), 1u);
        EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("odmowa usunięcia")));
    }
}

TEST_F(PurchaseDelete, NoToTheReceiptsAndSettlementsKeepsThem)
{
    const int fz = Invoice(QStringLiteral("ORG/N"));
    const int pz = ReceiptOf(fz, QStringLiteral("P/N"));
    const int kw = Payment(QStringLiteral("KW"), 8, QStringLiteral("KW N"), {payable[fz]});
    // Only the first answer decides whether the invoice goes. The two No answers concern the
    // receipts and the payments, so Run still ends with Deleted.
    recorder().answer(ModalResult::Yes);
    recorder().answer(ModalResult::No);
    recorder().answer(ModalResult::No);
    ASSERT_EQ(TDocumentDeleter(PurchaseInvoiceDeleteKind()).Run(nullptr, row(fz, QStringLiteral("N"))),
              TDocumentDeleteResult::Deleted);
    EXPECT_FALSE(exists(QStringLiteral("FZ"), fz));
    EXPECT_TRUE(exists(QStringLiteral("PZ"), pz));
    EXPECT_TRUE(exists(QStringLiteral("KW"), kw));
    // No link is left to a document that is gone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :F"), {fz}), 0);
}

TEST_F(PurchaseDelete, ASalesCorrectionSettledOnBothSidesLosesBothSettlements)
{
    const int kfs = insertId(*c, QStringLiteral("INSERT INTO KFS (DATA, NR, IDX, X_FIRMA, KURSWALUTY) "
                                                "VALUES (CAST('2030-11-07' AS timestamp), 'K/1', 1, :F, 1)"),
                             {supplier});
    // The receivable of 20 and the payable of 30 carry the same type 5 and the same document id,
    // so finding one of them must not keep the deleter from looking for the other.
    const int n = insertId(*c, QStringLiteral("INSERT INTO NALEZNOSC (TYPDOKUMENTU, X_DOKUMENT, X_FIRMA, NALEZNOSC, KWOTA) "
                                              "VALUES (5, :K, :F, 20, 20)"),
                           {kfs, supplier});
    const int z = insertId(*c, QStringLiteral("INSERT INTO ZOBOWIAZANIE (TYPDOKUMENTU, X_DOKUMENT, X_FIRMA, ZOBOWIAZANIE, "
                                              "KWOTA) VALUES (5, :K, :F, 30, 30)"),
                           {kfs, supplier});
    const int kp = insertId(*c, QStringLiteral("INSERT INTO KP (DATA, NR, KWOTA, X_FIRMA) "
                                               "VALUES (CAST('2030-11-08' AS timestamp), 'KP K', 20, :F)"),
                            {supplier});
    // Written out here because Payment fills only the payable side. Type 7 is the KP, and
    // transaction() looks at both tables, so the KW settled next gets a number of its own.
    exec(*c, QStringLiteral("INSERT INTO ROZLICZENIENALEZNOSCI (X_NALEZNOSC, TYPDOKUMENTU, X_DOKUMENT, KWOTA, TRANSAKCJA, "
                            "DATAROZLICZENIA) VALUES (:N, 7, :D, 20, :T, CURRENT_DATE)"),
         {n, kp, transaction()});
    const int kw = Payment(QStringLiteral("KW"), 8, QStringLiteral("KW K"), {z});

    // Three answers are needed although no warehouse document is linked here; the check for an
    // empty queue at the end shows that the question is still asked.
    recorder().answer(ModalResult::Yes);  // the confirmation
    recorder().answer(ModalResult::Yes);  // warehouse documents
    recorder().answer(ModalResult::Yes);  // settlement documents
    // The row is built by hand because row() would put "FZ " before the number of a sales
    // correction.
    ASSERT_EQ(TDocumentDeleter(SalesCorrectionDeleteKind())
                  .Run(nullptr, TDocumentDeleteRow{kfs, QStringLiteral("K/1"), QStringLiteral("KFS K/1")}),
              TDocumentDeleteResult::Deleted);
    EXPECT_FALSE(exists(QStringLiteral("KFS"), kfs));
    EXPECT_FALSE(exists(QStringLiteral("KP"), kp));
    EXPECT_FALSE(exists(QStringLiteral("KW"), kw));
    EXPECT_FALSE(exists(QStringLiteral("NALEZNOSC"), n));
    EXPECT_FALSE(exists(QStringLiteral("ZOBOWIAZANIE"), z));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {n}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE = :Z"), {z}), 0);
    EXPECT_EQ(recorder().pendingAnswers(), 0u);
}

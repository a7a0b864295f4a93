// The stock history windows over documents of their own: the serial
// numbers of a stocktaking line on the stocktaking's transaction, the
// cost-layer history of a line, and the history and change of a serial
// number.
#include "lists/stockhistory/EditInwentaryzujNumerySeryjne.h"
#include "lists/stockhistory/ListKoszt.h"
#include "lists/stockhistory/ListNumerSeryjnyHist.h"
#include "lists/stockhistory/StockHistoryQueries.h"
#include "lists/stockhistory/StocktakingSerials.h"
#include "tests/lists/warehouse/WarehouseListFixture.h"

#include "core/MirtTransactions.h"
#include "platform/db/Transaction.h"

#include <QLabel>

using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;

namespace kel::warehouselisttest {
namespace {

// Tests run against a real database through two connections: c holds what is committed, and a
// second one carries the open transaction that the stocktaking windows work in. SetUp gives each
// test one stocktaking with one line, serial() adds numbers to that line, and numbers() reads them
// back as one string through whichever connection it is given. Comparing that string on both
// connections shows what a window has written and that nothing leaks out before a commit. The
// cost-layer tests ignore the stocktaking and build receipts and issues with the base fixture's
// helpers.
class StockHistory : public WarehouseListFixture {
protected:
    void SetUp() override
    {
        WarehouseListFixture::SetUp();
        // CASCADE also empties the tables whose foreign keys point at these, so no serial number
        // or history row from an earlier test can reach the counts below.
        exec(*c, QStringLiteral("TRUNCATE IW, IW_X_TOWAR, NUMERSERYJNY, IW_X_TOWAR_X_NUMERSERYJNY CASCADE"));
        serialGoods = Goods(QStringLiteral("Aparat"), QStringLiteral("AP-1"), QStringLiteral("1.50"), true);
        iw = insertId(*c, QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN, NR, IDX) "
                                         "VALUES (CAST('2043-02-01 10:00' AS timestamp), :M, '1/2043', 1)"),
                      {warehouse});
        // The line is for 3 pieces, but the code under test is told the needed count by its
        // caller: one test below passes 2 for this same line.
        line = insertId(*c, QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, CENANETTO, LP) "
                                           "VALUES (:I, :T, 3, 2.00, 1)"),
                        {iw, serialGoods});
    }

    // A serial number of the stocktaking line; Warehouse 0: out of stock,
    // Made: made by the stocktaking (D_STAN 14).
    int serial(const QString& Number, int Warehouse, bool Made)
    {
        // NULLIF turns warehouse 0 into NULL, and the CASE without an ELSE leaves D_STAN NULL when
        // Made is false.
        const int id = insertId(*c, QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN, D_STAN) "
                                                   "VALUES (:N, :T, NULLIF(:M, 0), CASE WHEN :D THEN 14 END)"),
                                {Number, serialGoods, Warehouse, Made});
        // This row is what ties the number to the line: kind 14, the line as position and the
        // stocktaking as document. The number's own row names only the goods.
        exec(*c, QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                                "VALUES (:S, 14, :L, :I)"),
             {id, line, iw});
        return id;
    }

    // The line's numbers as "number@warehouse" (warehouse 0 out of stock).
    QString numbers(kel::db::Connection& C)
    {
        // Numbers are picked by goods, not by line, which is enough while serialGoods stands on
        // one line only. COALESCE gives an empty string instead of NULL when there are no rows,
        // and sorting by ID keeps equal numbers in a fixed order. With warehouse 5, one number in
        // stock and one out read "SN-1@5 SN-2@0".
        return value(C, QStringLiteral("SELECT COALESCE(STRING_AGG(NUMER || '@' || COALESCE(X_MAGAZYN, 0), ' ' "
                                       "ORDER BY NUMER, ID), '') FROM NUMERSERYJNY WHERE X_TOWAR = :T"),
                     {serialGoods})
            .toString();
    }

    // Builds one entry in the form numbers() returns. The two arguments are filled in one after
    // the other, so Number must not hold a place marker such as %1 itself.
    QString at(const QString& Number, int Warehouse) { return QStringLiteral("%1@%2").arg(Number).arg(Warehouse); }

    int serialGoods = 0;
    int iw = 0;
    int line = 0;
};

TEST_F(StockHistory, TheSerialWindowCountsInRedUntilFilledAndAllWaitsForTheStocktaking)
{
    // SN-1 is in the warehouse and counts towards the line; SN-2 is out of stock and so starts in
    // the pool. That gives 1 of 3 and a pool of one.
    serial(QStringLiteral("SN-1"), warehouse, true);
    serial(QStringLiteral("SN-2"), 0, false);
    const QString before = numbers(*c);
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    {
        // The form borrows tx as a bare pointer, so the inner block destroys the form before the
        // transaction is rolled back.
        TEditInwentaryzujNumerySeryjneForm form(nullptr, tx.get(), serialGoods, line, iw, 3, false);
        form.show();
        kel::test::processEvents();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Inwentaryzacja - numery seryjne"));
        // The trailing spaces are part of the label's text, and the comparison is exact.
        EXPECT_EQ(form.lblUporzadkowano->text(), QStringLiteral("Uporządkowano 1 z 3 elementów   "));
        EXPECT_EQ(form.lblUporzadkowano->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_EQ(form.Serials().Pool().size(), 1);
        EXPECT_TRUE(form.actUzupelnij->isEnabled());
        // One of three is chosen, so two numbers with empty text are created in the warehouse.
        // SN-2 stays in the pool: filling makes new numbers and does not draw on old ones.
        form.FillEmpty();
        EXPECT_EQ(form.lblUporzadkowano->text(), QStringLiteral("Uporządkowano 3 z 3 elementów   "));
        // Compared with the form's own palette and not with a fixed black, so the check holds
        // under any colour scheme.
        EXPECT_EQ(form.lblUporzadkowano->palette().color(QPalette::WindowText),
                  form.palette().color(QPalette::WindowText));
        EXPECT_FALSE(form.actUzupelnij->isEnabled());
        EXPECT_FALSE(form.actUwzglednij->isEnabled());
        // Empty numbers sort before the others, so with warehouse 5 the string is "@5 @5 SN-1@5
        // SN-2@0".
        EXPECT_EQ(numbers(*tx), QStringLiteral("%1 %2 %3 %4")
                                    .arg(at(QString(), warehouse), at(QString(), warehouse), at(QStringLiteral("SN-1"), warehouse),
                                         at(QStringLiteral("SN-2"), 0)));
        // Each new number is the line's.
        EXPECT_EQ(value(*tx, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNYHIST H JOIN NUMERSERYJNY N "
                                            "ON N.ID = H.X_NUMERSERYJNY WHERE N.NUMER = '' AND H.TYPDOKUMENTU = 14 "
                                            "AND H.X_POZYCJA = :L AND H.X_DOKUMENT = :I"),
                        {line, iw})
                      .toInt(),
                  2);
        EXPECT_EQ(numbers(*c), before) << "nothing is seen before the stocktaking is saved";
        EXPECT_EQ(recorder().count(), 0u);
        form.reject();
    }
    RollbackTransaction(*tx);
    // A rollback cannot undo a commit, so finding the old state here also shows that neither
    // filling nor closing the window committed anything.
    EXPECT_EQ(numbers(*c), before);
}

// A number the stocktaking made goes when removed; an older one leaves the
// warehouse for the line's pool; a number is stored as typed. A rollback
// of the stocktaking undoes it all.
TEST_F(StockHistory, RemovingDeletesWhatTheStocktakingMadeAndReturnsTheRestToThePool)
{
    // Both numbers start in the same warehouse and on the same line. They differ only in D_STAN,
    // and that alone decides whether Remove deletes the row or just takes it out of the warehouse.
    const int made = serial(QStringLiteral("SN-NEW"), warehouse, true);
    const int older = serial(QStringLiteral("SN-OLD"), warehouse, false);
    const QString before = numbers(*c);
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    // Two are needed and two are in the warehouse, so the set is complete although the line's
    // quantity is 3.
    kel::stockhistory::TStocktakingSerials serials(*tx, serialGoods, line, iw, 2);
    serials.Reload();
    ASSERT_EQ(serials.Chosen().size(), 2);
    EXPECT_TRUE(serials.Complete());
    EXPECT_EQ(serials.Header().Number, value(*c, QStringLiteral("SELECT KEL_DOC_NR(14, 0, '1/2043')")).toString());
    // Only the ending is compared, the goods' index in brackets; the whole text is printed if it
    // fails.
    EXPECT_TRUE(serials.Header().Goods.endsWith(QStringLiteral(" [AP-1]"))) << serials.Header().Goods.toStdString();

    serials.Remove(made);
    EXPECT_EQ(value(*tx, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNY WHERE ID = :S"), {made}).toInt(), 0);
    serials.Remove(older);
    // The lists are read without another Reload, so Remove has to bring Chosen and Pool up to date
    // itself.
    EXPECT_EQ(serials.Chosen().size(), 0);
    // An assertion that stops the test, because first() needs a list that is not empty.
    ASSERT_EQ(serials.Pool().size(), 1);
    EXPECT_EQ(serials.Pool().first().Id, older);
    EXPECT_EQ(numbers(*tx), at(QStringLiteral("SN-OLD"), 0));

    // Include puts the number back into the warehouse. The apostrophe in the new text would break
    // a statement that pasted it in unescaped.
    serials.Include(older);
    serials.Rename(older, QStringLiteral("AB'12"));
    EXPECT_EQ(numbers(*tx), at(QStringLiteral("AB'12"), warehouse));
    // One number is chosen again where two are needed, as the deleted one does not come back.
    EXPECT_FALSE(serials.Complete());
    RollbackTransaction(*tx);
    EXPECT_EQ(numbers(*c), before);
}

// The cost history of a line: a receipt line never issued stands alone; an
// issue drawn from two receipts shows both sources and its own two layers;
// two windows on two workstations each keep their own rows.
TEST_F(StockHistory, TheCostHistoryFollowsTheLayersOfTheLine)
{
    const int goods = Goods();
    const int first = Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("2"),
                              QStringLiteral("2.00"), customer, {}, QStringLiteral("P/1"));
    const int second = Receipt(warehouse, QStringLiteral("2043-01-02 08:00"), goods, QStringLiteral("3"),
                               QStringLiteral("3.00"), customer, {}, QStringLiteral("P/2"));
    // Goods of their own, so the issue below cannot draw on this receipt.
    const int alone = Receipt(warehouse, QStringLiteral("2043-01-03 08:00"), Goods(QStringLiteral("Inny")),
                              QStringLiteral("5"), QStringLiteral("1.20"), customer, {}, QStringLiteral("P/3"));
    // Four pieces use up the first receipt, 2 at 2.00, and take 2 of the 3 at 3.00 from the
    // second, giving the issue two layers of 4.00 and 6.00.
    const int issued = Issue(warehouse, QStringLiteral("2043-02-01 10:00"), goods, QStringLiteral("4"));
    // Finds the printed number of the document that holds a given line. Table and column names
    // cannot be bound as parameters, so they are set into the text and must come from constants;
    // only the line's id is bound.
    const auto number = [&](const char* Table, int Kind, const char* Lines, const char* Key, int Line) {
        return value(*c, QStringLiteral("SELECT CAST(KEL_DOC_NR(%1, 0, D.NR) AS varchar) FROM %2 D JOIN %3 L "
                                        "ON L.%4 = D.ID WHERE L.ID = :L")
                             .arg(Kind)
                             .arg(QLatin1String(Table), QLatin1String(Lines), QLatin1String(Key)),
                     {Line})
            .toString();
    };
    const QString p1 = number("PZ", 10, "PZ_X_TOWAR", "X_PZ", first);
    const QString p2 = number("PZ", 10, "PZ_X_TOWAR", "X_PZ", second);
    const QString p3 = number("PZ", 10, "PZ_X_TOWAR", "X_PZ", alone);
    const QString w = number("WZ", 11, "WZ_X_TOWAR", "X_WZ", issued);
    const auto rows = [&](TListKosztForm& List) {
        QStringList out;
        // All rows are loaded first, so that the loop's row count covers the whole list.
        List.QList->readAll();
        // Each row becomes document, quantity without decimals and cost, with a star on rows of
        // the line the window was opened for. The quantity is parsed so that its number of
        // decimals does not matter; it must be a valid number, as the result is used unchecked.
        for (int r = 0; r < List.QList->rowCount(); ++r)
            out << QStringLiteral("%1 %2 %3%4")
                       .arg(List.QList->value(r, QStringLiteral("dokument")).toString(),
                            kel::Decimal::parse(List.QList->value(r, QStringLiteral("ilosc")).toString())->toString(0),
                            List.QList->value(r, QStringLiteral("koszt")).toString(),
                            List.IsCallersRow(r) ? QStringLiteral(" *") : QString());
        return out;
    };

    TListKosztForm receiptHistory(nullptr, nullptr, p3, alone, 10);
    receiptHistory.show();
    kel::test::processEvents();
    EXPECT_EQ(receiptHistory.windowTitle(), QStringLiteral("Historia obrotu magazynowego pozycji dostawy"));
    // 5 pieces at 1.20 cost 6.00, and the single row is the caller's own.
    EXPECT_EQ(rows(receiptHistory), QStringList{p3 + QStringLiteral(" 5 6.00 *")});
    EXPECT_EQ(receiptHistory.QList->value(0, QStringLiteral("kontrahent")).toString(), QStringLiteral("Hurtownia Łódź"));

    // A second connection stands in for the other workstation while the first window stays open on
    // its own.
    std::unique_ptr<kel::db::Connection> otherWorkstation(OpenTransactionConnection(nullptr, true));
    TListKosztForm issueHistory(nullptr, otherWorkstation.get(), w, issued, 11);
    issueHistory.show();
    kel::test::processEvents();
    // Sources show the whole receipt, so the second one reads 3 and 9.00 although only 2 were
    // drawn. The issue's own layers follow, starred: 2 for 4.00 and 2 for 6.00.
    EXPECT_EQ(rows(issueHistory), (QStringList{p1 + QStringLiteral(" 2 4.00"), p2 + QStringLiteral(" 3 9.00"),
                                               w + QStringLiteral(" 2 4.00 *"), w + QStringLiteral(" 2 6.00 *")}));
    // Refreshed while the other window holds its four rows, the first must still find just its own
    // one.
    receiptHistory.RefreshList();
    EXPECT_EQ(rows(receiptHistory), QStringList{p3 + QStringLiteral(" 5 6.00 *")});

    // The first receipt's line: itself as the source, then the layer it gave.
    TListKosztForm sourceHistory(nullptr, nullptr, p1, first, 10);
    sourceHistory.show();
    kel::test::processEvents();
    // The same 2 pieces for 4.00 appear on both sides, but the star now marks the receipt, since
    // its line opened the window.
    EXPECT_EQ(rows(sourceHistory), (QStringList{p1 + QStringLiteral(" 2 4.00 *"), w + QStringLiteral(" 2 4.00")}));

    // A double click opens the row's document.
    kel::test::RecordingOpener opener;
    // Row 0 is the first receipt. The signal is emitted directly, so no mouse position is
    // involved.
    issueHistory.GridListaViewTable->setCurrentIndex(issueHistory.QList->index(0, 0));
    emit issueHistory.GridListaViewTable->doubleClicked(issueHistory.QList->index(0, 0));
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 10);
    // The request must carry the id of the document, not that of the line shown in the row.
    EXPECT_EQ(opener.requests[0].DocumentId, ReceiptOf(first));
}

// The history of a serial number lists each document once; "Zmień" (right
// 408) writes the number as typed and leaves it alone when it is the same.
TEST_F(StockHistory, TheSerialNumberIsChangedAsTypedAndNotAtAllWhenTheSame)
{
    const int goods = Goods(QStringLiteral("Kamera"), QStringLiteral("KM"), QStringLiteral("1.50"), true);
    const int pz = receipt(0, QStringLiteral("2043-01-01 08:00"), QStringLiteral("P/7"), 7);
    const int pzLine = md->receiptLine(pz, goods, QStringLiteral("1"));
    const int sn = insertId(*c, QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN) VALUES ('KM-1', :T, :M)"),
                            {goods, warehouse});
    // The same history row is written twice on purpose; the list must still show one.
    exec(*c, QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                            "VALUES (:S, 10, :L, :P), (:S2, 10, :L2, :P2)"),
         {sn, pzLine, pz, sn, pzLine, pz});
    // In PostgreSQL xmin names the transaction that wrote the row version. Even an UPDATE to the
    // same value changes it, so an equal xmin proves that nothing was written.
    const auto version = [&] { return value(*c, QStringLiteral("SELECT xmin::text FROM NUMERSERYJNY WHERE ID = :S"), {sn}); };

    // The pass with 408 comes last, so that right is still in force for the window opened after
    // the loop.
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "with 408" : "without 408");
        setRights(allowed ? QList<int>{401, 408} : QList<int>{401});
        TListNumerSeryjnyHistForm list(nullptr, lmBrowse, nullptr, sn);
        list.show();
        kel::test::processEvents();
        list.QList->readAll();
        EXPECT_EQ(list.QList->rowCount(), 1);
        EXPECT_EQ(list.actZmien->isVisible(), allowed);
    }
    TListNumerSeryjnyHistForm list(nullptr, lmBrowse, nullptr, sn);
    list.show();
    kel::test::processEvents();
    QString asked;
    const QVariant unchanged = version();
    // The same number comes first, while the row is untouched; the second pass then makes the real
    // change.
    for (const QString& typed : {QStringLiteral("KM-1"), QStringLiteral("AB'12")}) {
        // Replaces the question to the user: it notes the number offered for editing and answers
        // with the typed one at once.
        list.AskNumber = [&](QWidget*, const QString& Current) -> std::optional<QString> {
            asked = Current;
            return typed;
        };
        list.ChangeNumber();
        if (typed == QLatin1String("KM-1"))
            EXPECT_EQ(version(), unchanged);
    }
    // Holds what the second question offered, so the first pass left the window's number as it
    // was.
    EXPECT_EQ(asked, QStringLiteral("KM-1"));
    EXPECT_EQ(value(*c, QStringLiteral("SELECT NUMER FROM NUMERSERYJNY WHERE ID = :S"), {sn}).toString(),
              QStringLiteral("AB'12"));
    EXPECT_EQ(list.lblNumer->text(), QStringLiteral("AB'12"));
    EXPECT_EQ(recorder().count(), 0u);
}

// Renders both windows to pictures for viewing by eye; the test itself checks only that a picture
// came out.
TEST_F(StockHistory, ALook)
{
    const int goods = Goods(QStringLiteral("Żółta farba"));
    const int first = Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("2"),
                              QStringLiteral("2.00"), customer, {}, QStringLiteral("P/1"));
    // The result is dropped, as only the issue's line is opened; the receipt is there to give that
    // issue a second layer.
    Receipt(warehouse, QStringLiteral("2043-01-02 08:00"), goods, QStringLiteral("3"), QStringLiteral("3.00"), customer, {},
            QStringLiteral("P/2"));
    const int issued = Issue(warehouse, QStringLiteral("2043-02-01 10:00"), goods, QStringLiteral("4"));
    Q_UNUSED(first);
    const QString w = value(*c, QStringLiteral("SELECT CAST(KEL_DOC_NR(11, 0, W.NR) AS varchar) FROM WZ W "
                                               "JOIN WZ_X_TOWAR L ON L.X_WZ = W.ID WHERE L.ID = :L"),
                            {issued})
                          .toString();
    TListKosztForm list(nullptr, nullptr, w, issued, 11);
    list.show();
    fitScreen(list);
    ASSERT_FALSE(kel::test::grabToPng(&list, QStringLiteral("ListKoszt")).isEmpty());

    serial(QStringLiteral("SN-1"), warehouse, true);
    serial(QStringLiteral("SN-2"), 0, false);
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    // Left unfilled, so the picture shows the window with one of three numbers set.
    TEditInwentaryzujNumerySeryjneForm form(nullptr, tx.get(), serialGoods, line, iw, 3, false);
    form.show();
    kel::test::processEvents(50);
    ASSERT_FALSE(kel::test::grabToPng(&form, QStringLiteral("EditInwentaryzujNumerySeryjne")).isEmpty());
    form.reject();
    RollbackTransaction(*tx);
}

} // namespace
} // namespace kel::warehouselisttest

// Sales turnover by goods item (V_FS_POZYCJA) from each of its row sources,
// the turnover of a salesperson in a month and a period under both ways of
// counting (assigned customers and goods, or the issuing user), and the
// sold and bought quantities of the goods-group reports.
#include "LookupsFixture.h"

using namespace lookupstest;

namespace {

// The tests book documents for a customer and read the results back as text, so an expectation can
// be one literal. The helpers add stock received ahead of time, corrections with their lines, and
// a dump of the view. The base SetUp runs first, so the discount, users and warehouse made here
// come after its own preparation.
class Turnover : public DbTest {
protected:
    // Id of the discount row holding 10. A line priced 50.00 with this discount counts at 45.00 a
    // piece.
    int rabat10 = 0;
    // In the view test ua signs the invoices and corrections and ub the first goods issue, so the
    // login printed in a row shows which document its user came from.
    int ua = 0;
    int ub = 0;
    int mag = 0;

    void SetUp() override
    {
        DbTest::SetUp();
        rabat10 = insertId(c(), QStringLiteral("INSERT INTO RABAT (NAZWA, RABAT) VALUES ('10%', 10)"));
        ua = user(QStringLiteral("ua"));
        ub = user(QStringLiteral("ub"));
        mag = warehouse(QStringLiteral("M"));
    }

    // The 100 pieces are received on 2 January, before the March issues of the tests, so an issue
    // line finds stock at its own date.
    int stockedGoods(const QString& symbol)
    {
        const int g = goods(symbol);
        receive(mag, g, QStringLiteral("100"), QStringLiteral("2017-01-02 08:00"));
        return g;
    }

    int correction(int fs, const QString& date, int userId)
    {
        // The customer is copied from the corrected invoice, so a correction cannot land on
        // another one. :F stands twice in the text but takes one value; the list follows the order
        // in which the names first appear. The correction is in net prices at rate 1.
        return insertId(c(), QStringLiteral("INSERT INTO KFS (DATA, NR, X_FS, X_FIRMA, X_UZYTKOWNIK, KURSWALUTY, B_BRUTTO) "
                                            "VALUES (CAST(:D AS timestamp), 'K/1', :F, "
                                            "(SELECT X_FIRMA FROM FS WHERE ID = :F), :U, 1, false)"),
                        {date, fs, userId});
    }

    // A net correction line: quantity before and its change, net price before
    // and its change, the rate unchanged.
    int correctionLine(int kfs, int goodsId, const QVariant& fsLine, const QString& qtyOld, const QString& qty,
                       const QString& priceOld, const QString& price)
    {
        // The numbers travel as text and are cast to numeric, which keeps their exact decimals.
        // fsLine is a QVariant so that a caller can pass {} when the correction line names no
        // invoice line. ILOSC and CENANETTO hold changes, not new values: 2 and -1 mean that one
        // piece is left.
        return insertId(c(), QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, X_TOWAR, X_FS_X_POZYCJA, ILOSC_OLD, ILOSC, "
                                            "CENANETTO_OLD, CENANETTO, X_VAT, X_VAT_NEW) VALUES (:K, :T, :P, "
                                            "CAST(:A AS numeric), CAST(:B AS numeric), CAST(:C AS numeric), "
                                            "CAST(:D AS numeric), :V, :V)"),
                        {kfs, goodsId, fsLine, qtyOld, qty, priceOld, price, vat23});
    }

    // The view's rows of the test's documents, one per line of text.
    QString viewRows()
    {
        // Rounding fixes the number of decimals, so 2 prints as 2.000, and the sort keys make the
        // text repeatable. In SQL a NULL operand turns the whole concatenation into NULL, and
        // string_agg skips NULLs, so a row with a NULL amount would vanish from the text instead
        // of showing up. Only the login is guarded, by the LEFT JOIN and the '?'.
        return text(c(), QStringLiteral(
                             "SELECT string_agg(to_char(P.DATA, 'MM-DD') || ' ' || T.SYMBOL || ' ' || round(P.ILOSC, 3) || ' ' "
                             "|| round(P.WARTOSCNETTO, 2) || ' ' || round(P.WARTOSCBRUTTO, 2) || ' ' || COALESCE(U.LOGIN, '?'), "
                             "E'\\n' ORDER BY P.DATA, T.SYMBOL, P.ILOSC) "
                             "FROM V_FS_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                             "LEFT JOIN UZYTKOWNIK U ON U.ID = P.X_UZYTKOWNIK WHERE P.X_FIRMA = :F"),
                    {customer});
    }
};

TEST_F(Turnover, ViewColumnsKeepTheirOrder)
{
    // Pins the names and the positions of the nine columns. The name is searched in lower case
    // because PostgreSQL folds unquoted identifiers. A column added, renamed or moved changes the
    // joined text and fails here.
    EXPECT_EQ(text(c(), QStringLiteral("SELECT string_agg(column_name, ',' ORDER BY ordinal_position) "
                                       "FROM information_schema.columns "
                                       "WHERE table_schema = current_schema() AND table_name = 'v_fs_pozycja'")),
              QStringLiteral("ilosc,wartoscnetto,wartoscbrutto,x_towar,data,x_firma,x_uzytkownik,rodzaj,x_dokument"));
}

// Documents for one customer cover the row sources, mostly one case to a day, and a single
// comparison at the end checks the whole view. Because of the shared customer, a new document
// anywhere in this test adds to or changes the expected text.
TEST_F(Turnover, ViewRowsOfEverySource)
{
    const int a = stockedGoods(QStringLiteral("A"));
    const int b = stockedGoods(QStringLiteral("B"));
    const int cc = stockedGoods(QStringLiteral("C"));
    const int d = stockedGoods(QStringLiteral("D"));
    const int e = stockedGoods(QStringLiteral("E"));
    const int f = stockedGoods(QStringLiteral("F"));
    // The two services are not received into stock. S will be delivered by other goods, S2 by
    // nothing, which decides whether the view shows the service itself or the goods handed out for
    // it.
    const int set = goods(QStringLiteral("S"), 1);
    const int service = goods(QStringLiteral("S2"), 1);
    // A service kept under a negative id, like the export template item.
    const int n = insertId(c(), QStringLiteral("INSERT INTO TOWAR (ID, NAZWA, SYMBOL, B_USLUGA, X_VAT) "
                                               "VALUES (-500, 'Usługa N', 'N', 1, :V)"),
                           {vat23});

    // A net invoice: goods, a service nobody delivers, and a set (service)
    // delivered by two other goods at the set's discounted price.
    const int fs1 = invoice(QStringLiteral("2017-03-05 10:00"), QStringLiteral("1/2017"), ua);
    // The line id is kept because both the issue line and the later correction line point back to
    // it.
    const int l1 = invoiceLine(fs1, 1, a, QStringLiteral("2"), QStringLiteral("10.00"));
    invoiceLine(fs1, 2, service, QStringLiteral("1"), QStringLiteral("100.00"));
    // Written out in SQL because the line carries a discount: 50.00 less 10% is 45.00 net a piece.
    const int l3 = insertId(c(), QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO, X_RABAT) "
                                                "VALUES (:F, 3, :T, :V, 1, 50.00, :R)"),
                            {fs1, set, vat23, rabat10});
    // Issued by ub although the invoice is ua's. Rows valued from the invoice still show ua; only
    // D, which has no invoice line behind it, takes ub from this document.
    const int wz1 = issue(mag, QStringLiteral("2017-03-05 11:00"), QStringLiteral("1/2017"), fs1, ub);
    issueLine(wz1, 1, a, QStringLiteral("2"), l1);
    // Both B and C point at the set's line, and each counts its own quantity at the set's price: B
    // gives 2 x 45.00 = 90.00 and C gives 3 x 45.00 = 135.00. The set has no row of its own. The
    // id of B's line is kept for the return below.
    const int w1b = issueLine(wz1, 2, b, QStringLiteral("2"), l3);
    issueLine(wz1, 3, cc, QStringLiteral("3"), l3);
    issueLine(wz1, 4, d, QStringLiteral("1"));  // not on the invoice: quantity only
    issueLine(wz1, 5, a, QStringLiteral("1"));  // on the invoice already: no row

    // A gross invoice whose set is delivered by one goods item.
    exec(c(), QStringLiteral("UPDATE MIRT SET B_VATBRUTTO = true"));
    // The gross setting is on only while this invoice is inserted, so the invoices made afterwards
    // are in net prices again.
    const int fs2 = invoice(QStringLiteral("2017-03-06 10:00"), QStringLiteral("2/2017"), ua);
    exec(c(), QStringLiteral("UPDATE MIRT SET B_VATBRUTTO = false"));
    const int l21 = insertId(c(), QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, CENABRUTTO) "
                                                 "VALUES (:F, 1, :T, :V, 1, 61.50)"),
                             {fs2, set, vat23});
    // Two pieces at the set's gross price give 2 x 61.50 = 123.00, and the net is worked back from
    // it: 123.00 / 1.23 = 100.00.
    issueLine(issue(mag, QStringLiteral("2017-03-06 11:00"), QStringLiteral("2/2017"), fs2), 1, b, QStringLiteral("2"), l21);

    // Pro forma and advance invoices and their corrections count nowhere.
    const int fs3 = invoice(QStringLiteral("2017-03-07 10:00"), QStringLiteral("3/2017"), ua, 0, QStringLiteral("P"));
    const int l31 = invoiceLine(fs3, 1, a, QStringLiteral("1"), QStringLiteral("10.00"));
    correctionLine(correction(fs3, QStringLiteral("2017-04-01 10:00"), ua), a, l31, QStringLiteral("1"),
                   QStringLiteral("-1"), QStringLiteral("10"), QStringLiteral("0"));
    invoiceLine(invoice(QStringLiteral("2017-03-07 11:00"), QStringLiteral("4/2017"), ua, 0, QStringLiteral("Z")), 1, a,
                QStringLiteral("1"), QStringLiteral("10.00"));

    // A foreign-currency invoice is turned into PLN at its rate.
    const int fs5 = invoice(QStringLiteral("2017-03-10 10:00"), QStringLiteral("5/2017"), ua);
    exec(c(), QStringLiteral("UPDATE FS SET KURSWALUTY = 4.0000 WHERE ID = :F"), {fs5});
    // The expected amounts are 1 x 10.00 x 4.0000 = 40.00 net and 49.20 gross.
    invoiceLine(fs5, 1, a, QStringLiteral("1"), QStringLiteral("10.00"));

    // The service with a negative id: delivered by E and F, then corrected
    // with E partly given back; and once more, undelivered, then corrected.
    const int fs6 = invoice(QStringLiteral("2017-03-08 10:00"), QStringLiteral("6/2017"), ua);
    // Delivered goods replace N in the view: 2 x 100.00 for E and 1 x 100.00 for F, with no row
    // for N on that day.
    const int l61 = invoiceLine(fs6, 1, n, QStringLiteral("1"), QStringLiteral("100.00"));
    const int wz6 = issue(mag, QStringLiteral("2017-03-08 11:00"), QStringLiteral("6/2017"), fs6);
    // Kept because the return line has to name the issue line it gives back.
    const int w6e = issueLine(wz6, 1, e, QStringLiteral("2"), l61);
    issueLine(wz6, 2, f, QStringLiteral("1"), l61);
    const int kfs6 = correction(fs6, QStringLiteral("2017-04-03 10:00"), ua);
    // Quantity unchanged, price down from 100 to 50. With one E of two returned, E goes from 2 x
    // 100 = 200 to 1 x 50 = 50, so the expected row is -150.00. F, which is not returned, gets no
    // April row.
    correctionLine(kfs6, n, l61, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("-50"));
    const int pz6 = insertId(c(), QStringLiteral("INSERT INTO PZ (DATA, NR, X_MAGAZYN, X_FIRMA, TYP_PRZYJECIA) "
                                                 "VALUES (TIMESTAMP '2017-04-03 11:00', 'Z/1', :M, :F, 2)"),
                             {mag, customer});
    // This link ties the returned goods to the correction; the receipt line's X_WZ_X_TOWAR ties
    // them to the issue. The view needs both to tell which service line the returned piece
    // belonged to.
    exec(c(), QStringLiteral("INSERT INTO PZ_X_KFS (X_PZ, X_KFS) VALUES (:P, :K)"), {pz6, kfs6});
    exec(c(), QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP, X_WZ_X_TOWAR) "
                             "VALUES (:P, :T, 1, 2.00, 1, :W)"),
         {pz6, e, w6e});
    const int fs7 = invoice(QStringLiteral("2017-03-09 10:00"), QStringLiteral("7/2017"), ua);
    // No issue is made for this invoice, so N appears under its own symbol both in the sale and in
    // the correction.
    const int l71 = invoiceLine(fs7, 1, n, QStringLiteral("1"), QStringLiteral("100.00"));
    correctionLine(correction(fs7, QStringLiteral("2017-04-04 10:00"), ua), n, l71, QStringLiteral("1"),
                   QStringLiteral("-1"), QStringLiteral("100"), QStringLiteral("0"));

    // Corrections of a goods line and of a service with a positive id.
    const int kfs1 = correction(fs1, QStringLiteral("2017-04-02 10:00"), ua);
    // One piece of two is taken back at an unchanged price: -1 x 10 = -10.00 net.
    correctionLine(kfs1, a, l1, QStringLiteral("2"), QStringLiteral("-1"), QStringLiteral("10"), QStringLiteral("0"));
    // The quantity change is 0 and the price change -20, so the row has no quantity but still
    // carries -20.00. The line is matched without a link to the invoice line.
    correctionLine(kfs1, service, {}, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("-20"));
    // The set's price corrected while B comes back: the set's own row only,
    // not the returned B as well.
    correctionLine(kfs1, set, l3, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("-10"));
    const int pz1 = insertId(c(), QStringLiteral("INSERT INTO PZ (DATA, NR, X_MAGAZYN, X_FIRMA, TYP_PRZYJECIA) "
                                                 "VALUES (TIMESTAMP '2017-04-02 11:00', 'Z/2', :M, :F, 2)"),
                             {mag, customer});
    // The same kind of return as for N, but the set has a positive id. There the correction stays
    // on S with -10.00, while for the negative id it moves to the returned E.
    exec(c(), QStringLiteral("INSERT INTO PZ_X_KFS (X_PZ, X_KFS) VALUES (:P, :K)"), {pz1, kfs1});
    exec(c(), QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP, X_WZ_X_TOWAR) "
                             "VALUES (:P, :T, 1, 2.00, 1, :W)"),
         {pz1, b, w1b});

    // An exact match also proves what is absent: no S on the days it was sold, no N on 03-08,
    // nothing from 03-07, no F on 04-03 and no B on 04-02. An unwanted row fails the test just as
    // a missing one does.
    EXPECT_EQ(viewRows(), QStringLiteral("03-05 A 2.000 20.00 24.60 ua\n"
                                         "03-05 B 2.000 90.00 110.70 ua\n"
                                         "03-05 C 3.000 135.00 166.05 ua\n"
                                         "03-05 D 1.000 0.00 0.00 ub\n"
                                         "03-05 S2 1.000 100.00 123.00 ua\n"
                                         "03-06 B 2.000 100.00 123.00 ua\n"
                                         "03-08 E 2.000 200.00 246.00 ua\n"
                                         "03-08 F 1.000 100.00 123.00 ua\n"
                                         "03-09 N 1.000 100.00 123.00 ua\n"
                                         "03-10 A 1.000 40.00 49.20 ua\n"
                                         "04-02 A -1.000 -10.00 -12.30 ua\n"
                                         "04-02 S 0.000 -10.00 -12.30 ua\n"
                                         "04-02 S2 0.000 -20.00 -24.60 ua\n"
                                         "04-03 E -1.000 -150.00 -184.50 ua\n"
                                         "04-04 N -1.000 -100.00 -123.00 ua"));
}

// The same documents are counted in two ways. By assignment, ua gets what was sold to the customer
// assigned to him, whoever issued it; by issuer, he gets what he issued himself, whoever bought
// it.
TEST_F(Turnover, SalespersonTurnoverByAssignmentOrByIssuer)
{
    const int a = goods(QStringLiteral("A"));
    const int b = goods(QStringLiteral("B"));
    const int k2 = insertId(c(), QStringLiteral("INSERT INTO FIRMA (NAZWA, B_POLSKA) VALUES ('Drugi', true)"));
    // These rows alone give ua the whole turnover of the first customer and ub that of the second.
    // The goods row added at the end of the test then narrows ua to one item.
    exec(c(), QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) VALUES (:F, :U)"), {customer, ua});
    exec(c(), QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) VALUES (:F, :U)"), {k2, ub});

    // The net amounts for March are 20.00 here, 5.00 and 7.00 from ub's two invoices and -10.00
    // from the correction. By assignment ua has 20 + 5 - 10 = 15 and ub 7; by issuer ua has 20 -
    // 10 = 10 and ub 5 + 7 = 12.
    const int fsA = invoice(QStringLiteral("2017-03-10 10:00"), QStringLiteral("1/2017"), ua);
    const int lA = invoiceLine(fsA, 1, a, QStringLiteral("2"), QStringLiteral("10.00"));
    // Another user's invoice to ua's customer, and ub's own customer.
    invoiceLine(invoice(QStringLiteral("2017-03-15 10:00"), QStringLiteral("2/2017"), ub), 1, a, QStringLiteral("1"),
                QStringLiteral("5.00"));
    invoiceLine(invoice(QStringLiteral("2017-03-20 10:00"), QStringLiteral("3/2017"), ub, k2), 1, a, QStringLiteral("1"),
                QStringLiteral("7.00"));
    invoiceLine(invoice(QStringLiteral("2017-03-31 23:00"), QStringLiteral("4/2017"), ua, 0, QStringLiteral("P")), 1, a,
                QStringLiteral("10"), QStringLiteral("10.00"));
    invoiceLine(invoice(QStringLiteral("2017-04-01 10:00"), QStringLiteral("5/2017"), ua), 1, b, QStringLiteral("3"),
                QStringLiteral("10.00"));
    // Dated 23:30 on the last day of March, so a period ending at 23:00 misses it and gives 25.00
    // instead of 15.00.
    correctionLine(correction(fsA, QStringLiteral("2017-03-31 23:30"), ua), a, lA, QStringLiteral("2"),
                   QStringLiteral("-1"), QStringLiteral("10"), QStringLiteral("0"));
    // The one purchase: four pieces of A, which only the bought quantity (kind 4) may count.
    const int fz = insertId(c(), QStringLiteral("INSERT INTO FZ (DATA, NR, X_FIRMA, KURSWALUTY) "
                                                "VALUES (TIMESTAMP '2017-03-03 10:00', 'F/1', :F, 1)"),
                            {customer});
    exec(c(), QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, X_VAT, ILOSC, CENANETTO, LP) VALUES (:F, :T, :V, 4, 3, 1)"),
         {fz, a, vat23});

    // The calls are kept as text with placeholders, and byIssuer sets the counting mode for the
    // case. User 0 means everybody: 15 + 7 = 22. The sold quantity of A is 2 + 1 + 1 - 1 = 3.
    // Month 13 and period 201713 give zero rather than an error.
    const struct {
        const char* name;
        bool byIssuer;
        const char* sql;
        const char* expected;
    } cases[] = {
        {"ua_march", false, "KEL_OBROTHANDLOWCA(2017, 3, :UA)", "15.00"},
        {"ub_march", false, "KEL_OBROTHANDLOWCA(2017, 3, :UB)", "7.00"},
        {"all_march", false, "KEL_OBROTHANDLOWCA(2017, 3, 0)", "22.00"},
        {"ua_february", false, "KEL_OBROTHANDLOWCA(2017, 2, :UA)", "0.00"},
        {"ua_no_month", false, "KEL_OBROTHANDLOWCA(2017, 13, :UA)", "0.00"},
        {"ua_period_to_day_end", false,
         "KEL_OBROTHANDLOWCA(TIMESTAMP '2017-03-01', TIMESTAMP '2017-03-31 23:59:59', :UA)", "15.00"},
        {"ua_period_to_a_moment", false,
         "KEL_OBROTHANDLOWCA(TIMESTAMP '2017-03-01', TIMESTAMP '2017-03-31 23:00', :UA)", "25.00"},
        {"ua_two_months", false,
         "KEL_OBROTHANDLOWCA(TIMESTAMP '2017-03-01', TIMESTAMP '2017-04-30 23:59:59.99', :UA)", "45.00"},
        {"ua_customer", false,
         "KEL_OBROTFIRMYHANDLOWCA(:UA, :K1, TIMESTAMP '2017-03-01', TIMESTAMP '2017-03-31 23:59:59')", "15.00"},
        {"ua_other_customer", false,
         "KEL_OBROTFIRMYHANDLOWCA(:UA, :K2, TIMESTAMP '2017-03-01', TIMESTAMP '2017-03-31 23:59:59')", "0.00"},
        {"issuer_ua_march", true, "KEL_OBROTHANDLOWCA(2017, 3, :UA)", "10.00"},
        {"issuer_ub_march", true, "KEL_OBROTHANDLOWCA(2017, 3, :UB)", "12.00"},
        {"issuer_ub_customer", true,
         "KEL_OBROTFIRMYHANDLOWCA(:UB, :K1, TIMESTAMP '2017-03-01', TIMESTAMP '2017-03-31 23:59:59')", "5.00"},
        {"sold_march", false, "DORAPORTUGRILOSC(:A, 3, 201703)", "3.000"},
        {"sold_year", false, "DORAPORTUGRILOSC(:A, 3, 2017)", "3.000"},
        {"sold_year_b", false, "DORAPORTUGRILOSC(:B, 3, 2017)", "3.000"},
        {"sold_april_a", false, "DORAPORTUGRILOSC(:A, 3, 201704)", "0.000"},
        {"bought_march", false, "DORAPORTUGRILOSC(:A, 4, 201703)", "4.000"},
        {"other_kind", false, "DORAPORTUGRILOSC(:A, 9, 2017)", "0.000"},
        {"no_period", false, "DORAPORTUGRILOSC(:A, 3, 201713)", "0.000"},
    };
    for (const auto& k : cases) {
        // The setting is written before every case, so the cases do not depend on their order.
        exec(c(), QStringLiteral("UPDATE MIRT SET WGWYSTAWIAJACYCH = :W"), {k.byIssuer});
        QString sql = QString::fromLatin1(k.sql);
        // The cases use different subsets of the names, so the ids are put into the text instead
        // of being bound as one fixed list. None of the names is contained in another and the ids
        // are plain digits, so the order of the replacements does not matter.
        sql.replace(QLatin1String(":UA"), QString::number(ua))
            .replace(QLatin1String(":UB"), QString::number(ub))
            .replace(QLatin1String(":K1"), QString::number(customer))
            .replace(QLatin1String(":K2"), QString::number(k2))
            .replace(QLatin1String(":A"), QString::number(a))
            .replace(QLatin1String(":B"), QString::number(b));
        EXPECT_EQ(text(c(), sql), QString::fromLatin1(k.expected)) << k.name;
    }

    // A goods restriction for the customer leaves only those goods to ua.
    exec(c(), QStringLiteral("UPDATE MIRT SET WGWYSTAWIAJACYCH = false"));
    exec(c(), QStringLiteral("INSERT INTO UZYTKOWNIK_X_FIRMA_X_TOWAR (X_UZYTKOWNIK, X_FIRMA, X_TOWAR) VALUES (:U, :F, :T)"),
         {ua, customer, b});
    // The customer's March lines are all for A, so nothing is left. The April invoice of three B
    // at 10.00 remains in the next check.
    EXPECT_EQ(text(c(), QStringLiteral("KEL_OBROTHANDLOWCA(2017, 3, :U)"), {ua}), QStringLiteral("0.00"));
    EXPECT_EQ(text(c(), QStringLiteral("KEL_OBROTHANDLOWCA(2017, 4, :U)"), {ua}), QStringLiteral("30.00"));
}

} // namespace

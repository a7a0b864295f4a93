// The invoice rows and invoice line rows of the sales-invoice tax file:
// which documents are listed under which flags and currency, the rate
// group columns their values land in, exemption, corrections, advance
// invoices, conversion to PLN by the document's rate, the half-open period
// and lines that belong to the header rows of the same call.
#include "platform/db/Query.h"
#include "tests/support/MasterData.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kel::db::Connection;
using kel::db::Query;
using kel::test::value;
using kel::test::insertId;

// Documents of 2017, one situation per month, so every case reads its own
// month.
class JpkFa : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = kel::test::openCompany();
        Connection& c = *db;
        if (value(c, QStringLiteral("SELECT count(*) FROM FS WHERE NR = '1/01/2017'")).toInt() > 0)
            return;
        kel::test::MasterData md(c);
        const int v23 = md.vat23();
        const int v8 = md.vatRate(QStringLiteral("8"));
        const int zw = md.vatRate(QStringLiteral("0"), QStringLiteral("zw."));
        euro = md.currency(QStringLiteral("EUR"), QStringLiteral("€"));
        value(c, QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Nasza Firma', NIP = '111-222-33-44', NIPE = 'PL1112223344', "
                                "ADRES = 'ul. Krótka 2' || chr(13) || chr(10) || '00-950 Warszawa' RETURNING ID"));
        const int home = md.customer({.nip = QStringLiteral("123-456-78-90"), .street = QStringLiteral("ul. Długa 1"),
                                      .postCode = QStringLiteral("00-001"), .city = QStringLiteral("Łódź")});
        const int eu = md.customer({.name = QStringLiteral("Kunde GmbH"), .polish = false, .eu = true,
                                    .vatNumber = QStringLiteral("DE123456789")});
        const int unit = md.unit();
        const int goods = md.goods({.vat = v23, .unit = unit});

        struct Fs {
            const char* date;
            const char* nr;
            int customer;
            bool receipt = false;
            bool proforma = false;
            int currency = -1;
            const char* rate = "1";
            bool advance = false;
            const char* paid = nullptr;
        };
        auto fs = [&](const Fs& f) {
            return insertId(c, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, B_PROFORMA, X_FIRMA, X_UZYTKOWNIK, DATASPRZEDAZY, "
                                              "NR, X_WALUTA, KURSWALUTY, B_ZALICZKA, ZALICZKA) "
                                              "VALUES (CAST(:D AS timestamp), :F, :P, :PF, :K, -1, CAST(:D AS date), :N, :W, "
                                              "CAST(:R AS numeric), :Z, CAST(:ZK AS numeric))"),
                            {QString::fromLatin1(f.date), !f.receipt, f.receipt, f.proforma, f.customer,
                             QString::fromLatin1(f.nr), f.currency, QString::fromLatin1(f.rate), f.advance,
                             f.paid ? QVariant(QString::fromLatin1(f.paid)) : QVariant()});
        };
        auto line = [&](int doc, int lp, int vat, const char* qty, const char* price, const char* discount = "0") {
            return insertId(c, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, ILOSC, "
                                              "CENANETTO, RABAT) VALUES (:F, :L, :T, :J, :V, CAST(:Q AS numeric), "
                                              "CAST(:C AS numeric), CAST(:R AS numeric))"),
                            {doc, lp, goods, unit, vat, QString::fromLatin1(qty), QString::fromLatin1(price),
                             QString::fromLatin1(discount)});
        };

        // January: 23 % and 8 % lines.
        const int jan = fs({"2017-01-10 10:00", "1/01/2017", home});
        const int jan23 = line(jan, 1, v23, "2", "10");
        line(jan, 2, v8, "1", "50");
        // February: an exempt line with its remark, and an invoice without.
        const int feb = fs({"2017-02-10 10:00", "1/02/2017", home});
        line(feb, 1, zw, "1", "7");
        line(feb, 2, v23, "1", "100");
        value(c, QStringLiteral("UPDATE FS SET UWAGI_VAT_ZW = 'art. 43 ust. 1' WHERE ID = :F RETURNING ID"), {feb});
        line(fs({"2017-02-11 10:00", "2/02/2017", home}), 1, v23, "1", "10");
        // March: a fiscal receipt and a pro forma.
        line(fs({"2017-03-10 10:00", "P/1", home, true, false}), 1, v23, "1", "10");
        line(fs({"2017-03-11 10:00", "PF/1", home, false, true}), 1, v23, "1", "10");
        // April: a correction giving back one unit of January's 23 % line.
        const int kfs = insertId(c, QStringLiteral("INSERT INTO KFS (DATA, DATASPRZEDAZY, X_FS, X_FIRMA, X_UZYTKOWNIK, NR, UWAGI) "
                                                   "VALUES (TIMESTAMP '2017-04-10 10:00', DATE '2017-04-10', :F, :K, -1, "
                                                   "'K/1', 'zwrot towaru')"),
                                 {jan, home});
        insertId(c, QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, LP, X_FS_X_POZYCJA, X_TOWAR, ILOSC_OLD, ILOSC, "
                                   "CENANETTO_OLD, CENANETTO, X_VAT, X_VAT_NEW) VALUES (:K, 1, :P, :T, 2, -1, 10, 0, :V, :V)"),
                 {kfs, jan23, goods, v23});
        // May: a euro invoice at 4.2 to an EU customer and a PLN invoice.
        line(fs({"2017-05-10 10:00", "1/05/2017", eu, false, false, euro, "4.2"}), 1, v23, "1", "100");
        line(fs({"2017-05-11 10:00", "2/05/2017", home}), 1, v23, "1", "10");
        // June: the last minutes of the month and the first of July.
        line(fs({"2017-06-30 23:30", "1/06/2017", home}), 1, v23, "1", "10");
        line(fs({"2017-07-01 00:00", "1/07/2017", home}), 1, v23, "1", "10");
        // August: an advance invoice collecting 61.50 on a 23 % line.
        const int advance = fs({"2017-08-10 10:00", "1/08/2017", home, false, false, -1, "1", true, "61.50"});
        line(advance, 1, v23, "1", "100");
        // October: its final invoice, made the way the invoice window makes
        // it, which deducts the advance.
        const int finalInvoice = value(c, QStringLiteral("SELECT ID FROM FS_FROM_FS(:A, -1, :A, 0)"), {advance}).toInt();
        value(c, QStringLiteral("UPDATE FS SET DATA = TIMESTAMP '2017-10-10 10:00', DATASPRZEDAZY = DATE '2017-10-10', "
                                "NR = '1/10/2017' WHERE ID = :F RETURNING ID"),
              {finalInvoice});
        // September: a line with a 10 % discount.
        line(fs({"2017-09-10 10:00", "1/09/2017", home}), 1, v23, "3", "10", "0.1");
        // December: two invoices whose VAT differs by the way it is summed,
        // two lines of 0.07 each: one priced gross (VAT taken out of the
        // rate's total, 0.03, not 0.01 per line), one marked to sum its VAT
        // line by line (0.02 per line, not 0.03 of the total).
        const int gross = fs({"2017-12-10 10:00", "1/12/2017", home});
        const int byLine = fs({"2017-12-11 10:00", "2/12/2017", home});
        value(c, QStringLiteral("UPDATE FS SET B_BRUTTO = true WHERE ID = :F RETURNING ID"), {gross});
        value(c, QStringLiteral("UPDATE FS SET B_OLDVAT = true WHERE ID = :F RETURNING ID"), {byLine});
        for (int lp : {1, 2}) {
            value(c, QStringLiteral("UPDATE FS_X_POZYCJA SET CENABRUTTO = 0.07 WHERE ID = :P RETURNING ID"),
                  {line(gross, lp, v23, "1", "0.06")});
            line(byLine, lp, v23, "1", "0.07");
        }
    }

    static void TearDownTestSuite() { db.reset(); }

    // The rows of one call as "number|kind|amounts that are set", the rows
    // joined by " / ".
    static QString rows(const QString& call)
    {
        return value(*db, QStringLiteral(
                              "SELECT COALESCE(string_agg(R.P_2A || '|' || R.RODZAJFAKTURY || '|' || "
                              "(SELECT string_agg(upper(E.key) || '=' || E.value, ';' ORDER BY E.key) "
                              "   FROM jsonb_each_text(to_jsonb(R)) E "
                              "  WHERE (E.key ~ '^p_1[345]' OR E.key LIKE 'zal%') AND E.value IS NOT NULL), "
                              "' / ' ORDER BY R.P_1, R.P_2A), '') FROM %1 R")
                              .arg(call))
            .toString();
    }

    static QString month(const char* first, const char* flags)
    {
        return QStringLiteral("jpk_fa(DATE '%1', CAST(DATE '%1' + interval '1 month' - interval '1 day' AS date), %2)")
            .arg(QString::fromLatin1(first), QString::fromLatin1(flags));
    }

    static std::unique_ptr<Connection> db;
    static int euro;
};
std::unique_ptr<Connection> JpkFa::db;
int JpkFa::euro = 0;

struct FaCase {
    const char* name;
    const char* month;  // first day; the period is that month
    const char* flags;  // all currencies, currency, PLN, VAT in PLN, invoices, corrections
    const char* expected;
};

class InvoiceRows : public JpkFa, public ::testing::WithParamInterface<FaCase> {};

TEST_P(InvoiceRows, DocumentsAndAmounts)
{
    const FaCase& k = GetParam();
    QString flags = QString::fromLatin1(k.flags);
    flags.replace(QLatin1String("EURO"), QString::number(euro));
    EXPECT_EQ(rows(month(k.month, flags.toLatin1().constData())), QString::fromLatin1(k.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvoiceRows,
    ::testing::Values(
        FaCase{"Rates23And8", "2017-01-01", "true, -1, true, true, true, true",
               "FS 1/01/2017|VAT|P_13_1=20.00;P_13_2=50.00;P_14_1=4.60;P_14_2=4.00;P_15=78.60"},
        FaCase{"ExemptLine", "2017-02-01", "true, -1, true, true, true, false",
               "FS 1/02/2017|VAT|P_13_1=100.00;P_13_7=7.00;P_14_1=23.00;P_15=130.00"
               " / FS 2/02/2017|VAT|P_13_1=10.00;P_14_1=2.30;P_15=12.30"},
        FaCase{"InvoicesOff", "2017-02-01", "true, -1, true, true, false, true", ""},
        FaCase{"ReceiptAndProFormaNever", "2017-03-01", "true, -1, true, true, true, true", ""},
        FaCase{"Correction", "2017-04-01", "true, -1, true, true, true, true",
               "KFS K/1|KOREKTA|P_13_1=-10.00;P_14_1=-2.30;P_15=-12.30"},
        FaCase{"CorrectionsOff", "2017-04-01", "true, -1, true, true, true, false", ""},
        FaCase{"AllCurrenciesInPln", "2017-05-01", "true, -1, true, true, true, true",
               "FS 1/05/2017|VAT|P_13_1=420.00;P_14_1=96.60;P_15=516.60"
               " / FS 2/05/2017|VAT|P_13_1=10.00;P_14_1=2.30;P_15=12.30"},
        FaCase{"OnlyEuro", "2017-05-01", "false, EURO, true, true, true, true",
               "FS 1/05/2017|VAT|P_13_1=420.00;P_14_1=96.60;P_15=516.60"},
        FaCase{"OnlyHomeCurrency", "2017-05-01", "false, -1, true, true, true, true",
               "FS 2/05/2017|VAT|P_13_1=10.00;P_14_1=2.30;P_15=12.30"},
        FaCase{"EuroUnconverted", "2017-05-01", "false, EURO, false, false, true, true",
               "FS 1/05/2017|VAT|P_13_1=100.00;P_14_1=23.00;P_15=123.00"},
        FaCase{"OnlyVatInPln", "2017-05-01", "false, EURO, false, true, true, true",
               "FS 1/05/2017|VAT|P_13_1=100.00;P_14_1=96.60;P_15=196.60"},
        FaCase{"LastMinutesOfThePeriod", "2017-06-01", "true, -1, true, true, true, true",
               "FS 1/06/2017|VAT|P_13_1=10.00;P_14_1=2.30;P_15=12.30"},
        FaCase{"AdvanceInvoice", "2017-08-01", "true, -1, true, true, true, true",
               "FS 1/08/2017|ZAL|P_13_1=50.00;P_14_1=11.50;P_15=61.50;ZALPODATEK=11.50;ZALZAPLATA=61.50"},
        FaCase{"FinalInvoiceAfterItsAdvance", "2017-10-01", "true, -1, true, true, true, true",
               "FS 1/10/2017|ZAL|P_13_1=50.00;P_14_1=11.50;P_15=61.50"}),
    [](const ::testing::TestParamInfo<FaCase>& i) { return std::string(i.param.name); });

// The amounts of each rate are the invoice's own values of that rate, as
// the invoice window and its print total them, however the VAT is summed.
TEST_F(JpkFa, RateAmountsAreTheInvoicesOwnValues)
{
    const QString sql = QStringLiteral(
        "SELECT string_agg(J.P_2A || '|' || J.P_13_1 || '|' || J.P_14_1 || '|' "
        "       || (J.P_13_1 = WARTOSC_FS_NETTO_GRUPA(F.ID, P.X_VAT) AND J.P_14_1 = WARTOSC_FS_VAT_GRUPA(F.ID, P.X_VAT)), "
        "       ' / ' ORDER BY J.P_2A) "
        "  FROM %1 J JOIN FS F ON 'FS ' || F.NR = J.P_2A "
        "  JOIN (SELECT DISTINCT X_FS, X_VAT FROM FS_X_POZYCJA) P ON P.X_FS = F.ID")
                            .arg(month("2017-12-01", "true, -1, true, true, true, true"));
    EXPECT_EQ(value(*db, sql).toString(), QStringLiteral("FS 1/12/2017|0.11|0.03|true / FS 2/12/2017|0.14|0.04|true"));
}

TEST_F(JpkFa, ExemptionFlagAndRemark)
{
    EXPECT_EQ(value(*db, QStringLiteral("SELECT string_agg(P_2A || '|' || P_19 || '|' || COALESCE(P_19A, 'NULL'), ' / ' "
                                        "ORDER BY P_2A) FROM %1")
                             .arg(month("2017-02-01", "true, -1, true, true, true, true")))
                  .toString(),
              QStringLiteral("FS 1/02/2017|true|art. 43 ust. 1 / FS 2/02/2017|false|NULL"));
}

// The correction names the invoice it corrects and that invoice's date;
// the texts of corrections stay empty on an invoice, and the fixed flags
// are false everywhere.
TEST_F(JpkFa, CorrectionTextsAndFixedFlags)
{
    const QString sql = QStringLiteral(
        "SELECT string_agg(P_2A || '|' || COALESCE(PRZYCZYNAKOREKTY, 'NULL') || '|' || COALESCE(NRFAKORYGOWANEJ, 'NULL') "
        "|| '|' || COALESCE(OKRESFAKORYGOWANEJ, 'NULL') || '|' || "
        "(P_16 OR P_17 OR P_18 OR P_20 OR P_21 OR P_23 OR P_106E_2 OR P_106E_3), ' / ' ORDER BY P_1) "
        "FROM jpk_fa(DATE '2017-01-01', DATE '2017-04-30', true, -1, true, true, true, true)");
    EXPECT_EQ(value(*db, sql).toString(),
              QStringLiteral("FS 1/01/2017|NULL|NULL|NULL|false / FS 1/02/2017|NULL|NULL|NULL|false"
                             " / FS 2/02/2017|NULL|NULL|NULL|false / KFS K/1|zwrot towaru|FS 1/01/2017|2017-01-10|false"));
}

TEST_F(JpkFa, PartiesOfDomesticAndEuCustomers)
{
    const QString sql = QStringLiteral(
        "SELECT string_agg(concat_ws('|', P_2A, P_3A, P_3B, P_3C, P_3D, P_4A, P_4B, P_5A, P_5B, P_6, KURSWALUTY, WALUTA), "
        "' / ' ORDER BY P_1) FROM %1")
                            .arg(month("2017-05-01", "true, -1, true, true, true, true"));
    EXPECT_EQ(value(*db, sql).toString(),
              QStringLiteral("FS 1/05/2017|Kunde GmbH||Nasza Firma|ul. Krótka 2, 00-950 Warszawa|PL|PL1112223344|DE|DE123456789"
                             "|2017-05-10|4.2000|EUR"
                             " / FS 2/05/2017|Odbiorca|ul. Długa 1 00-001 Łódź|Nasza Firma|ul. Krótka 2, 00-950 Warszawa||"
                             "1112223344||1234567890|2017-05-11|1.0000|PLN"));
}

// The line rows of a call: the lines of exactly the documents of the
// header rows, and their values add up to each header's amounts.
TEST_F(JpkFa, LinesMatchTheirHeaders)
{
    const QString flags = QStringLiteral("DATE '2017-01-01', DATE '2017-10-31', true, -1, true");
    const QString sql = QStringLiteral(
        "WITH H AS (SELECT P_2A, COALESCE(P_13_1, 0) + COALESCE(P_13_2, 0) + COALESCE(P_13_3, 0) + COALESCE(P_13_4, 0) "
        "                 + COALESCE(P_13_6, 0) + COALESCE(P_13_7, 0) AS N, P_15 AS B "
        "             FROM jpk_fa(%1, true, true, true)), "
        "     L AS (SELECT P_2B, sum(P_11) AS N, sum(P_11A) AS B FROM jpk_pozycje_fa(%1, true, true) GROUP BY P_2B) "
        "SELECT count(*) || '|' || count(*) FILTER (WHERE H.N IS DISTINCT FROM L.N OR H.B IS DISTINCT FROM L.B) "
        "  FROM H FULL JOIN L ON L.P_2B = H.P_2A")
                            .arg(flags);
    EXPECT_EQ(value(*db, sql).toString(), QStringLiteral("11|0"));
    EXPECT_EQ(value(*db, QStringLiteral("SELECT count(*) FROM jpk_pozycje_fa(%1, false, true)").arg(flags)).toInt(), 1);
}

TEST_F(JpkFa, LineColumns)
{
    const QString sql = QStringLiteral(
        "SELECT string_agg(concat_ws('|', P_2B, P_7, P_8A, P_8B, P_9A, P_9B, P_10, P_11, P_11A, P_12, KURSWALUTY, WALUTA), "
        "' / ') FROM jpk_pozycje_fa(DATE '%1', DATE '%2', true, -1, %3, true, true)");
    // Discount per unit, exempt rate as "zw", the correction's differences,
    // the euro line converted in its unit prices and values alike.
    EXPECT_EQ(value(*db, sql.arg(QStringLiteral("2017-09-01"), QStringLiteral("2017-09-30"), QStringLiteral("true"))).toString(),
              QStringLiteral("FS 1/09/2017|Towar|szt|3.000000|10.00|12.30|1.00|27.00|33.21|23|1.0000|PLN"));
    EXPECT_EQ(value(*db, sql.arg(QStringLiteral("2017-02-01"), QStringLiteral("2017-02-10"), QStringLiteral("true"))).toString(),
              QStringLiteral("FS 1/02/2017|Towar|szt|1.000000|7.00|7.00|0.00|7.00|7.00|zw|1.0000|PLN"
                             " / FS 1/02/2017|Towar|szt|1.000000|100.00|123.00|0.00|100.00|123.00|23|1.0000|PLN"));
    EXPECT_EQ(value(*db, sql.arg(QStringLiteral("2017-04-01"), QStringLiteral("2017-04-30"), QStringLiteral("true"))).toString(),
              QStringLiteral("KFS K/1|Towar|szt|-1.000000|0.00|0.00|0.00|-10.00|-12.30|23|1.0000|PLN"));
    EXPECT_EQ(value(*db, sql.arg(QStringLiteral("2017-05-01"), QStringLiteral("2017-05-10"), QStringLiteral("true"))).toString(),
              QStringLiteral("FS 1/05/2017|Towar|szt|1.000000|420.00|516.60|0.00|420.00|516.60|23|4.2000|EUR"));
    EXPECT_EQ(value(*db, sql.arg(QStringLiteral("2017-05-01"), QStringLiteral("2017-05-10"), QStringLiteral("false"))).toString(),
              QStringLiteral("FS 1/05/2017|Towar|szt|1.000000|100.00|123.00|0.00|100.00|123.00|23|1.0000|EUR"));
}

} // namespace

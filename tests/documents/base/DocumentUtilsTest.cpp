// The shared document routines against the company database.
#include "documents/base/DocumentUtils.h"

#include "tests/support/DataModule.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

using namespace kel;

namespace {

// Runs the shared document routines on rows inserted for each test and compares their results with
// values worked out by hand. The fixture's seed connection inserts the rows outside any
// transaction, so the routines, which read through connections of their own or DM->MirtConnection,
// can see them. Nothing is removed afterwards, so the tests find their rows by the ids that
// insert() returns.
class DocumentUtils : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::haveCluster()) << "no test cluster";
        test::dataModule();
        // The recorder is shared by the tests of this program, so messages of an earlier test
        // would spoil the count checked at the end of the price test.
        test::recorder().clear();
        seed = test::openCompany();
        // The change stays in the database after this connection closes. USER leaves out the
        // internal triggers behind foreign keys, so those keys are still enforced.
        for (const QString& t : QStringLiteral("FS, KFS, FS_X_POZYCJA, KFS_X_POZYCJA, FIRMA, TOWAR, FIRMA_X_CENA, ZOBOWIAZANIE").split(QStringLiteral(", ")))
            seed->exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(t));
    }
    int insert(const QString& sql, const QVariantList& params = {}) { return test::insertId(*seed, sql, params); }

    std::unique_ptr<db::Connection> seed;
};

TEST_F(DocumentUtils, CustomerSalePriceTakesTheFirstRuleThatApplies)
{
    const int customer = insert(QStringLiteral("INSERT INTO FIRMA (NAZWA, D_CENA) VALUES ('Cennik', 0)"));
    // Each row stores a promotional price of 9.99 and a markup of 5, whatever the flags say. The
    // flags alone decide whether they count.
    auto goods = [&](bool promo, bool markup, const char* price) {
        return insert(QStringLiteral("INSERT INTO TOWAR (NAZWA, CENA, CENA_PROMOCYJNA, B_CENA_PROMOCYJNA, B_NARZUT, "
                                     "NARZUT) VALUES ('T', CAST(:C AS numeric), 9.99, :P, :M, 5)"),
                      {QString::fromLatin1(price), promo, markup});
    };
    // As with goods, both the markup of 10 and the special price are stored, and B_NARZUT tells
    // which of the two applies.
    auto special = [&](int towar, bool markup, const char* price) {
        test::exec(*seed, QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, B_NARZUT, NARZUT, CENASPECJALNA) "
                                         "VALUES (:F, :T, :M, 10, CAST(:C AS numeric))"),
                   {customer, towar, markup, QString::fromLatin1(price)});
    };
    // The markups are percentages on this base, not on the goods' own price: 12.30 * 1.10 = 13.53
    // for the customer and 12.30 * 1.05 = 12.915 for the goods.
    const Decimal base = *Decimal::parse(u"12.30");
    struct Case {
        const char* what;
        int towar;
        const char* price;
    };
    // This row qualifies for every rule at once, so only the order of the rules can give 9.99.
    const int promo = goods(true, true, "11.50");
    special(promo, true, "20.00");
    const int markupAndSpecial = goods(false, false, "11.50");
    special(markupAndSpecial, true, "20.00");
    // The goods markup is switched on here too, so the expected 20 also proves that a special
    // price goes before it.
    const int specialOnly = goods(false, true, "11.50");
    special(specialOnly, false, "20.00");
    const int goodsMarkup = goods(false, true, "11.50");
    const int suggested = goods(false, false, "11.50");
    const int nothing = goods(false, false, "0");
    // normalized() drops trailing zeros, so 20.00 is compared as 20 and 11.50 as 11.5. The exact
    // 12.915 shows that the result is not rounded to two places.
    for (const Case& c : {Case{"promotion first", promo, "9.99"},
                          Case{"customer markup before the special price", markupAndSpecial, "13.53"},
                          Case{"special price", specialOnly, "20"},
                          Case{"goods markup, exact", goodsMarkup, "12.915"},
                          Case{"suggested price", suggested, "11.5"},
                          Case{"no price", nothing, "0"}, Case{"no such goods", -77, "0"}})
        EXPECT_EQ(GetCustomerSalePrice(c.towar, customer, base).normalized().toString(), QString::fromLatin1(c.price))
            << c.what;
    EXPECT_EQ(test::recorder().count(), 0u);
}

TEST_F(DocumentUtils, AddressTextHasFourLines)
{
    // The line breaks around the name must be trimmed, or the text would have more than four
    // lines.
    const int f = insert(QStringLiteral("INSERT INTO FIRMA (NAZWA, FIRMA_ADRES, KOD, MIASTO, NIP) VALUES "
                                        "(E'\\r\\nŁąka „Zielona” sp. z o.o.\\r\\n', 'ul. Polna 1', '00-950', 'Warszawa', "
                                        "'5261040828')"));
    QString text;
    GetCustomerAddressText(f, *DM->MirtConnection, text);
    EXPECT_EQ(text, QStringLiteral("Łąka „Zielona” sp. z o.o.\r\nul. Polna 1\r\n00-950 Warszawa\r\nNIP 5261040828"));
    const int bare = insert(QStringLiteral("INSERT INTO FIRMA (NAZWA) VALUES ('Bez adresu')"));
    GetCustomerAddressText(bare, *DM->MirtConnection, text);
    // Missing parts leave their lines empty but keep the three line breaks, so the count of four
    // lines holds.
    EXPECT_EQ(text, QStringLiteral("Bez adresu\r\n\r\n\r\n"));
    // The variable still holds the previous address, so an empty result proves that an unknown
    // customer clears it.
    GetCustomerAddressText(-4242, *DM->MirtConnection, text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(DocumentUtils, SumsPerCurrencyInTheOrderTheyAppear)
{
    QStandardItemModel model(0, 2);
    // PLN comes twice with EUR between: 10.50 + 1.25 = 11.75 is shown at the place where PLN first
    // appeared. Amounts are read from text with a point and shown with a comma, padded to equal
    // width.
    for (const auto& [currency, amount] : {std::pair{"PLN", "10.50"}, {"EUR", "3.00"}, {"PLN", "1.25"}}) {
        auto* c = new QStandardItem(QString::fromLatin1(currency));
        auto* a = new QStandardItem();
        a->setData(QString::fromLatin1(amount), Qt::EditRole);
        model.appendRow({c, a});
    }
    QTableView view;
    view.setModel(&model);
    QString text;
    SumGridByCurrency(&view, 0, 1, text);
    EXPECT_EQ(text, QStringLiteral("razem:    11,75 PLN;     3,00 EUR"));
}

TEST_F(DocumentUtils, LookupsOfCorrectionsPayablesAndSession)
{
    const int fs = insert(QStringLiteral("INSERT INTO FS (DATA) VALUES (LOCALTIMESTAMP)"));
    EXPECT_FALSE(HasKFSForFS(fs));
    insert(QStringLiteral("INSERT INTO KFS (DATA, X_FS) VALUES (LOCALTIMESTAMP, :F)"), {fs});
    EXPECT_TRUE(HasKFSForFS(fs));

    // Payables are looked up by this number and the document type, so no real document is needed
    // behind it.
    const int doc = 900000 + fs;
    // Starts at -1 so that the 0 expected below can only have been written by the call.
    int payable = -1;
    EXPECT_EQ(FindPayableOfDocument(doc, 4, payable, *DM->MirtConnection), 0);
    EXPECT_EQ(payable, 0);
    const int one = insert(QStringLiteral("INSERT INTO ZOBOWIAZANIE (X_DOKUMENT, TYPDOKUMENTU) VALUES (:D, 4)"), {doc});
    // Same document but type 6: it must not be counted when type 4 is asked for.
    insert(QStringLiteral("INSERT INTO ZOBOWIAZANIE (X_DOKUMENT, TYPDOKUMENTU) VALUES (:D, 6)"), {doc});
    EXPECT_EQ(FindPayableOfDocument(doc, 4, payable, *DM->MirtConnection), 1);
    EXPECT_EQ(payable, one);
    // With two matches the count is 2 and the id goes back to 0, so a caller may use the id only
    // when the count is 1.
    insert(QStringLiteral("INSERT INTO ZOBOWIAZANIE (X_DOKUMENT, TYPDOKUMENTU) VALUES (:D, 4)"), {doc});
    EXPECT_EQ(FindPayableOfDocument(doc, 4, payable, *DM->MirtConnection), 2);
    EXPECT_EQ(payable, 0);

    EXPECT_EQ(GetSessionId(*seed), seed->backendPid());
    EXPECT_EQ(NbpRateHint(3), QString());
    EXPECT_TRUE(NbpRateHint(1).startsWith(QStringLiteral("Pobierz kurs średni ze strony NBP, z dnia poprzedzającego")));
}

} // namespace

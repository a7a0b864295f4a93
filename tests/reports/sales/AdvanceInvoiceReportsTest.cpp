// The advance and final invoice printouts over one advance chain: two
// advance invoices, a correction of the first one's advance and the final
// invoice; the gross invoice with net prices; the raw text printout's
// arguments.

#include "reports/sales/AdvanceInvoiceData.h"

#include "platform/db/Query.h"
#include "tests/reports/sales/SalesFixture.h"

#include <memory>

using namespace kel::reports;
using kel::test::recorder;

namespace {

class Advances : public kel::test::SalesTest {
protected:
    void TearDown() override
    {
        // The printer outlives a test body, and the one installed by the raw text test captures
        // that body's locals by reference. Clearing it here keeps a later print from calling into
        // variables that no longer exist.
        SetFSTextPrinter({});
        SalesTest::TearDown();
    }

    // The next invoice of the chain made from Source as the invoice window
    // makes it, then dated and numbered.
    int next(int source, int advance, int first, const QString& date, const QString& number)
    {
        const int fs = value(QStringLiteral("SELECT ID FROM FS_FROM_FS(:S, -1, :Z, :P)"), {source, advance, first}).toInt();
        run(QStringLiteral("UPDATE FS SET DATA = CAST(:D AS timestamp), NR = :N WHERE ID = :I"), {date, number, fs});
        return fs;
    }

    // The ordered goods: 2 × 100.00 at 23 % and 1 × 50.00 at 8 % (300.00
    // gross). Advances of 100.00 and 50.00; 20.00 of the first corrected
    // back; the final invoice asks for the rest.
    void chain()
    {
        first = md().invoice({.customer = firm, .date = QStringLiteral("2026-11-02 10:00"),
                              .number = QStringLiteral("Z1/2026"), .advance = true});
        // The first advance invoice heads its own chain, so it points at itself. dataset() reads
        // this column as the head that AdvanceDatasets gets.
        run(QStringLiteral("UPDATE FS SET X_FS_ZALICZKA_DODATKOWA = ID WHERE ID = :I"), {first});
        md().invoiceLine(first, {.goods = md().goods({.name = QStringLiteral("Regał magazynowy")}),
                                 .qty = QStringLiteral("2"), .netPrice = QStringLiteral("100.00")});
        md().invoiceLine(first, {.goods = md().goods({.name = QStringLiteral("Półka dodatkowa")}), .vat = vat8,
                                 .qty = QStringLiteral("1"), .netPrice = QStringLiteral("50.00")});
        run(QStringLiteral("UPDATE FS SET ZALICZKA = 100.00 WHERE ID = :I"), {first});
        // Made from the first invoice, so it carries the same ordered lines. Its own advance is
        // set separately below.
        second = next(first, 0, first, QStringLiteral("2026-11-20 10:00"), QStringLiteral("Z2/2026"));
        run(QStringLiteral("UPDATE FS SET ZALICZKA = 50.00 WHERE ID = :I"), {second});
        // The correction is dated between the second advance and the final invoice, so it counts
        // for the final invoice's list while being later than both advances.
        const int kfs = value(QStringLiteral("INSERT INTO KFS (X_FS, X_FIRMA, NR, DATA, B_ZALICZKA) "
                                             "VALUES (:F, :K, 'KZ1/2026', TIMESTAMP '2026-11-25 10:00', true) RETURNING ID"),
                              {first, firm})
                            .toInt();
        run(QStringLiteral("UPDATE KFS SET ZALICZKA = 20.00 WHERE ID = :I"), {kfs});
        final = next(second, second, 0, QStringLiteral("2026-12-10 10:00"), QStringLiteral("K1/2026"));
    }
    // Expects a single value that parses as a number: the parse result is dereferenced directly.
    kel::Decimal decimal(const QString& sql, int id)
    {
        return *kel::Decimal::parse(value(sql, {id}).toString());
    }
    kel::Decimal advance(int fs) { return decimal(QStringLiteral("SELECT ZALICZKA FROM FS WHERE ID = :I"), fs); }
    // The database's own figure for what remains. Tests compare it with the dataset totals and
    // also pass it to the printout as the amount to pay, so both sides must agree on 170.00.
    kel::Decimal leftToPay(int fs) { return decimal(QStringLiteral("SELECT WARTOSC_ROZLICZENIOWA_ZALICZKI(:I)"), fs); }

    // Fixes the arguments these tests don't vary. Of the markings used here, 3 makes a single
    // pass, the original, and 1 makes two, an original and then a copy.
    int print(int kind, int fs, int marking, const kel::Decimal& amount, bool gross = false)
    {
        return PrintFS(*reports, kind, fs, 0, false, -1, false, false, marking, main(), 1, QStringLiteral("zł"), amount,
                       gross);
    }
    // One dataset of the invoice's kind, opened as the routine opens it.
    std::unique_ptr<kel::db::Query> dataset(int kind, int fs, const QString& name)
    {
        // The head is read from the invoice itself, so the same helper works for any member of the
        // chain.
        const QVariant head = value(QStringLiteral("SELECT X_FS_ZALICZKA_DODATKOWA FROM FS WHERE ID = :I"), {fs});
        for (const TDatasetQuery& d :
             AdvanceDatasets(kind, fs, 0, firm, head, QStringLiteral("SELECT P.ID, P.LP, P.WARTOSCNETTO, P.WARTOSCBRUTTO, "
                                                                     "CAST(:T_TYP AS integer) AS T, CAST(:FIRMA_ID AS integer) AS K "
                                                                     "FROM FS_X_POZYCJA P WHERE P.X_FS = :DOC_ID ORDER BY P.LP"))) {
            if (d.Dataset != name)
                continue;
            auto q = std::make_unique<kel::db::Query>(main(), d.Sql);
            for (const auto& [param, v] : d.Params)
                q->setParam(param, v);
            q->open();
            return q;
        }
        // This marks the test as failed without stopping it, so callers that go on to read the
        // rows assert on the returned pointer first.
        ADD_FAILURE() << "no dataset " << name.toStdString();
        return nullptr;
    }
    static kel::Decimal dec(const kel::db::Query& q, const char* field) { return q.field(QLatin1String(field)).asDecimal(); }

    int first = 0;
    int second = 0;
    int final = 0;
};

TEST_F(Advances, TheFinalInvoiceAsksForWhatTheAdvancesLeft)
{
    // At gross prices the advances come off the gross, at net prices off
    // the net before VAT: the rates after the advances add up to what the
    // invoice asks for either way.
    for (bool grossPrices : {true, false}) {
        SCOPED_TRACE(grossPrices ? "gross prices" : "net prices");
        // The price mode has to be set before the chain is built, since the invoices take it over
        // when they are made; the assertion on B_BRUTTO confirms that it reached the final
        // invoice.
        run(QStringLiteral("UPDATE MIRT SET B_VATBRUTTO = :B"), {grossPrices});
        chain();
        ASSERT_EQ(value(QStringLiteral("SELECT B_BRUTTO FROM FS WHERE ID = :I"), {final}).toBool(), grossPrices);
        // Paid on the 23 % line: 100.00 - 20.00 corrected + 50.00.
        auto sums = dataset(2, final, QStringLiteral("frPozycjeFSZaliczkaPoSumaVat"));
        ASSERT_TRUE(sums && !sums->isEmpty());
        EXPECT_EQ(dec(*sums, "wartoscbrutto").toString(2), QStringLiteral("300.00"));
        EXPECT_EQ(dec(*sums, "zaliczka_brutto").toString(2), QStringLiteral("130.00"));
        auto left = dataset(2, final, QStringLiteral("frZaliczkaPoSuma"));
        ASSERT_TRUE(left && !left->isEmpty());
        EXPECT_EQ(dec(*left, "sumabrutto"), leftToPay(final));
        EXPECT_EQ(dec(*left, "sumabrutto").toString(2), QStringLiteral("170.00"));
        // Net and VAT are rounded per rate, so their sum is checked against the gross to catch a
        // grosz lost between them.
        EXPECT_EQ(dec(*left, "sumanetto") + dec(*left, "sumavat"), dec(*left, "sumabrutto"));
    }
    run(QStringLiteral("UPDATE MIRT SET B_VATBRUTTO = false"), {});

    // Per line, what the advances took off it.
    auto lines = dataset(2, final, QStringLiteral("frPozycjeFSZaliczkaPo"));
    ASSERT_TRUE(lines && lines->recordCount() == 2);
    EXPECT_EQ(dec(*lines, "zaliczka_brutto").toString(2), QStringLiteral("130.00"));
    EXPECT_EQ(dec(*lines, "po_brutto").toString(2), QStringLiteral("116.00"));
    lines->next();
    EXPECT_EQ(dec(*lines, "zaliczka_brutto").toString(2), QStringLiteral("0.00"));

    // The advances and the correction by date; an advance dated after the
    // final invoice is not among them.
    next(second, 0, first, QStringLiteral("2026-12-12 10:00"), QStringLiteral("Z3/2026"));
    auto list = dataset(2, final, QStringLiteral("frFakturyZaliczkoweKorekty"));
    ASSERT_TRUE(list);
    QStringList rows;
    for (bool ok = list->first(); ok; ok = list->next())
        rows << list->field(QStringLiteral("numer")).asString() + QLatin1Char('=') +
                    dec(*list, "wartoscbrutto").toString(2);
    // The correction is stored as a positive 20.00 but listed as negative, so the three rows add
    // up to 130.00.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("FS Z1/2026=100.00"), QStringLiteral("FS Z2/2026=50.00"),
                                 QStringLiteral("KFS KZ1/2026=-20.00")}));
}

TEST_F(Advances, AnAdvanceCollectsItsAmountPerRate)
{
    chain();
    // The 23 % line is worth 246.00 and the first advance took 100.00, so at least 146.00 is open
    // and no second rate is needed. 50.00 / 1.23 gives 40.65 net, which leaves 9.35 VAT.
    auto rates = dataset(1, second, QStringLiteral("frZaliczka"));
    ASSERT_TRUE(rates && rates->recordCount() == 1);  // 50.00 fits in what the 23 % line has open
    EXPECT_EQ(rates->field(QStringLiteral("vatnazwa")).asString(), QStringLiteral("23%"));
    EXPECT_EQ(dec(*rates, "sumanetto").toString(2), QStringLiteral("40.65"));
    EXPECT_EQ(dec(*rates, "sumavat").toString(2), QStringLiteral("9.35"));
    auto sum = dataset(1, second, QStringLiteral("frZaliczkaSuma"));
    ASSERT_TRUE(sum);
    EXPECT_EQ(dec(*sum, "sumabrutto"), advance(second));
    // Only the earlier advances of the chain, never the invoice itself.
    auto earlier = dataset(1, second, QStringLiteral("frFakturyZaliczkowe"));
    ASSERT_TRUE(earlier && earlier->recordCount() == 1);
    EXPECT_EQ(earlier->field(QStringLiteral("nr")).asString(), QStringLiteral("Z1/2026"));
    EXPECT_TRUE(dataset(1, first, QStringLiteral("frFakturyZaliczkowe"))->isEmpty());
    // Kind 0 has no advance datasets, even for an invoice that heads a chain.
    EXPECT_TRUE(AdvanceDatasets(0, first, 0, firm, first, QStringLiteral("SELECT 1")).empty());
}

TEST_F(Advances, AnAdvanceInvoiceReadsBackWithItsAdvanceAndTheEarlierOnes)
{
    chain();
    // The amount passed is the advance of 50.00, not the 300.00 of the order; it is what the
    // printout spells out in words.
    const QStringList files = pdf([&] { return print(fsAdvance, second, 3, advance(second)); });
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(reports->TemplatePath()).fileName(), QStringLiteral("FS_ZALICZKA.xml"));
    // The earlier advance appears with its full 100.00: the correction of 20.00 is dated after
    // this invoice.
    EXPECT_EQ(variable(QStringLiteral("ZALICZKI")),
              QStringLiteral("Poprzednie zaliczki do ww specyfikacji:\r\n100,00 PLN z faktury zaliczkowej Z1/2026 z dnia "
                             "2026-11-02\r\n"));
    EXPECT_EQ(variable(QStringLiteral("DATA_SPRZEDAZY")), QStringLiteral("Wpłata zaliczki:"));
    const QString text = pdfText(files[0], QStringLiteral("sales_fs_zaliczka"));
    for (const char* expected : {"Z2/2026", "ORYGINAŁ", "Specyfikacja faktury do zaliczki wg zamówienia",
                                 "Regał magazynowy", "Półka dodatkowa", "Pobrana zaliczka tytułem ww specyfikacji",
                                 "Zaliczka do zamówienia wg specyfikacji faktury",
                                 "Naliczenie VAT po uwzględnieniu otrzymanej zaliczki", "40,65", "9,35", "50,00",
                                 "z faktury zaliczkowej Z1/2026", "pięćdziesiąt"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // The first advance of a chain lists none.
    pdf([&] { return print(fsAdvance, first, 3, advance(first)); });
    // The variable still holds a line break when there is nothing to list, so an empty string
    // would not match.
    EXPECT_EQ(variable(QStringLiteral("ZALICZKI")), QStringLiteral("\r\n"));
    EXPECT_TRUE(recorder().messages().empty());
}

TEST_F(Advances, AFinalInvoiceReadsBackWithTheAdvancesAndTheRest)
{
    chain();
    const QStringList files = pdf([&] { return print(fsFinal, final, 3, leftToPay(final)); });
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(reports->TemplatePath()).fileName(), QStringLiteral("FS_ZALICZKAPO.xml"));
    // Names only the advance invoice the final one was made from; the whole chain is in the
    // printed summary checked below.
    EXPECT_EQ(variable(QStringLiteral("FS_ZALICZKA")), QStringLiteral("Z2/2026 z dnia 2026-11-20"));
    const QString text = pdfText(files[0], QStringLiteral("sales_fs_zaliczkapo"));
    // 116,00 is what is left at 23 %, 54,00 the untouched 8 % line, and together they make the
    // 170,00 that is also spelled out.
    for (const char* expected : {"K1/2026", "Do faktury zaliczkowej: Z2/2026 z dnia 2026-11-20", "Regał magazynowy",
                                 "Zestawienie pobranych zaliczek", "FS Z1/2026", "FS Z2/2026", "KFS KZ1/2026", "-20,00",
                                 "130,00", "Naliczenie podatku VAT po uwzględnieniu dokumentów zaliczkowych", "116,00",
                                 "54,00", "170,00", "sto siedemdziesiąt"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(recorder().messages().empty());
}

TEST_F(Advances, AGrossInvoiceWithNetValuesShowsBothPrices)
{
    // Together with the gross argument of print(), this setting leads to the template with both
    // price columns. The unit price of 12.30 gross is 10.00 net at 23 %, and two pieces make
    // 24.60.
    printParam(3, 9, QStringLiteral("True"));
    const int fs = md().invoice({.customer = firm, .date = QStringLiteral("2026-12-14 09:30"), .number = QStringLiteral("3/2026")});
    md().invoiceLine(fs, {.goods = md().goods({.name = QStringLiteral("Śruba M6")}), .qty = QStringLiteral("2"),
                          .grossPrice = QStringLiteral("12.30")});
    const QStringList files = pdf([&] { return print(fsInvoice, fs, 3, *kel::Decimal::parse(QStringLiteral("24.60")), true); });
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(reports->TemplatePath()).fileName(), QStringLiteral("FS_BRUTTO_NETTO.xml"));
    const QString text = pdfText(files[0], QStringLiteral("sales_fs_brutto_netto"));
    for (const char* expected : {"Cena netto", "Cena jedn.", "10,00", "12,30", "24,60", "wyliczana od kwoty brutto"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(Advances, TheRawTextPrintoutGetsWhatEachPassMade)
{
    chain();
    printParam(3, 1, QStringLiteral("True"));
    // The #data# mark is replaced by the invoice's date, which the Declaration check below expects
    // as 2026-12-10.
    printParam(3, 2, QStringLiteral("Zapłacono #data#"));
    std::vector<TFSTextArguments> calls;
    bool answer = true;
    // Stands in for the text printer: it keeps a copy of each pass's arguments and returns
    // whatever answer holds at that moment, so the test can switch to failure later without
    // installing it again.
    SetFSTextPrinter([&](const TFSTextArguments& a, kel::db::Connection&, QWidget*) {
        calls.push_back(a);
        return answer;
    });
    MirtValues.DIGLA = true;
    // The output mode is set here because this test calls print() directly instead of through
    // pdf().
    reports->SetOutputMode(OutputMode::Print);
    EXPECT_EQ(print(fsFinal, final, 1, leftToPay(final)), orPrinted);
    ASSERT_EQ(calls.size(), 2u);
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].FsId, final);
        EXPECT_EQ(calls[i].Kind, fsFinal);
        EXPECT_EQ(calls[i].Amount, QStringLiteral("170,00"));
        EXPECT_EQ(calls[i].Currency, QStringLiteral("PLN"));
        EXPECT_EQ(calls[i].Declaration, QStringLiteral("Zapłacono 2026-12-10"));
        EXPECT_TRUE(calls[i].AmountInWords.contains(QStringLiteral("sto siedemdziesiąt"))) << calls[i].AmountInWords.toStdString();
    }
    EXPECT_EQ(calls[0].PrintType, QStringLiteral("ORYGINAŁ"));
    EXPECT_EQ(calls[1].PrintType, QStringLiteral("KOPIA"));
    // One audit row for each of the two passes that succeeded.
    EXPECT_EQ(auditRows(QStringLiteral("%K1/2026%")), 2);

    // A printer that failed is a failure, and nothing is audited.
    calls.clear();
    answer = false;
    // Counted after the successful print, whose rows are already in the audit; only a row added by
    // the failed pass would change the number.
    const int before = auditRows();
    EXPECT_EQ(print(fsFinal, final, 3, leftToPay(final)), orFailed);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(auditRows(), before);
}

} // namespace

// Invoices written afterwards: for goods issues in the three groupings,
// for export issues, for a receipt and a move; a receipt and a pro forma
// turned into invoices; two workstations at once and a failure half-way.
#include "tests/documents/generators/GeneratorFixture.h"

#include "documents/generators/InvoicesFromIssues.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "platform/db/Transaction.h"
#include "tests/support/RecordingOpener.h"

using namespace kel::gentest;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Customers, goods and company defaults are chosen so that each source of a price gives a
// different figure: 10.00 at level zero, 9.00 at level one, 7.50 as the special price of A and
// 5.00 as the promotion of P. The price on an invoice line therefore tells where it came from.
// Lines and Links turn the written rows into short strings that tests compare whole.
class IssueInvoices : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        // Copied before the defaults below are overwritten, so TearDown can put back all of
        // MirtValues at once.
        saved = MirtValues;
        MirtValues.X_WALUTA = -1;
        // With no company payment form or bank account, a header can take these only from the
        // customer, until a test sets its own defaults.
        MirtValues.X_FORMAPLATNOSCI = 0;
        MirtValues.KONTOBANKOWE_DEFAULT = 0;
        vat8 = md->vatRate(QStringLiteral("8"));
        szt = md->unit(QStringLiteral("szt"));
        kg = md->unit(QStringLiteral("kg"));
        w1 = md->warehouse(QStringLiteral("Pierwszy"), QStringLiteral("M1"));
        w2 = md->warehouse(QStringLiteral("Drugi"), QStringLiteral("M2"));
        levelOne = Customer(QStringLiteral("Odbiorca A"), 1);
        levelZero = Customer(QStringLiteral("Odbiorca B"), 0);
        a = Item(QStringLiteral("A"), QStringLiteral("Towar A"));
        p = Item(QStringLiteral("P"), QStringLiteral("Towar P"));
        // The promotion is expected to win over the customer's level: P costs 5.00 on the invoices
        // of the level-one customer, not 9.00.
        exec(QStringLiteral("UPDATE TOWAR SET B_CENA_PROMOCYJNA = true, CENA_PROMOCYJNA = 5.00 WHERE ID = :T"), {p});
        // The level-one customer's special price of A, in the base currency.
        exec(QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, CENASPECJALNA) VALUES (:F, :T, 7.50)"),
             {levelOne, a});
    }

    void TearDown() override
    {
        // Restored before the base runs, because its SetMethod(false) then sets the three issue
        // switches last, in memory and in the table together.
        MirtValues = saved;
        GeneratorFixture::TearDown();
    }

    int Customer(const QString& Name, int Level)
    {
        const int id = md->customer({.name = Name});
        // D_CENA picks the price level: 0 is the basic price and 1 is CENA_1.
        exec(QStringLiteral("UPDATE FIRMA SET D_CENA = :L WHERE ID = :F"), {Level, id});
        return id;
    }

    // A goods item at 10.00, 9.00 and 8.00 on the three price levels.
    int Item(const QString& Symbol, const QString& Name)
    {
        const int id = md->goods({.name = Name, .symbol = Symbol, .unit = szt, .price = QStringLiteral("10.00")});
        exec(QStringLiteral("UPDATE TOWAR SET CENA_1 = 9.00, CENA_2 = 8.00 WHERE ID = :T"), {id});
        return id;
    }

    int Issue(int Customer, int Warehouse, int Subtype = 0, const QString& Date = QStringLiteral("2031-02-01 09:00"))
    {
        return md->issue({.warehouse = Warehouse, .date = Date, .customer = Customer, .subtype = Subtype});
    }

    // An issue line; an empty price, a rate or unit of 0 leave the line's own.
    int IssueLine(int Wz, int Goods, const QString& Qty, const QString& Price = {}, int Vat = 0, int Unit = 0)
    {
        const int id = md->issueLine(Wz, Goods, Qty);
        // Values not given are bound as typed nulls, and COALESCE then falls back to what the line
        // already holds. Passing 0 itself would overwrite the rate or the unit with an id of 0.
        exec(QStringLiteral("UPDATE WZ_X_TOWAR SET CENANETTO = COALESCE(CAST(:C AS numeric), CENANETTO), "
                            "X_VAT = COALESCE(:V, X_VAT), X_JEDNOSTKAMIARY = COALESCE(:J, X_JEDNOSTKAMIARY) "
                            "WHERE ID = :ID"),
             {Price.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(Price),
              Vat ? QVariant(Vat) : QVariant(QMetaType(QMetaType::Int)),
              Unit ? QVariant(Unit) : QVariant(QMetaType(QMetaType::Int)), id});
        return id;
    }

    // "LP goods-or-text qty@price rate unit warehouse; ..."
    QString Lines(int Fs)
    {
        // A line's free text wins over the goods symbol, trim_scale turns 2.000 into 2, and the
        // left joins keep lines that lack a rate, unit or warehouse, showing "-" for it. The
        // COALESCEs are needed because one null would blank the whole entry and string_agg would
        // then drop it.
        return text(QStringLiteral(
                        "SELECT string_agg(P.LP || ' ' || COALESCE(P.TRESC, T.SYMBOL) || ' ' || trim_scale(P.ILOSC) "
                        "  || '@' || CAST(P.CENANETTO AS numeric(16,2)) || ' ' || COALESCE(V.NAZWA, '-') || ' ' "
                        "  || COALESCE(J.NAZWA, '-') || ' ' || COALESCE(M.SYMBOL, '-'), '; ' ORDER BY P.LP) "
                        "  FROM FS_X_POZYCJA P LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR LEFT JOIN VAT V ON V.ID = P.X_VAT "
                        "  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = P.X_JEDNOSTKAMIARY "
                        "  LEFT JOIN MAGAZYN M ON M.ID = P.X_MAGAZYN WHERE P.X_FS = :F"),
                    {Fs});
    }

    // For each issue line, in the order given, the LP of the line of Fs it
    // points at ("-" for none).
    QString Links(int Fs, const QList<int>& IssueLines)
    {
        QStringList ids;
        for (int id : IssueLines)
            ids << QString::number(id);
        // WITH ORDINALITY keeps the order of the caller's list. The test on X_FS stands in the
        // join condition, not in a WHERE, so an issue line that points at another invoice shows as
        // "-" and does not vanish from the result.
        return text(QStringLiteral("SELECT string_agg(COALESCE(CAST(P.LP AS text), '-'), ',' ORDER BY L.NR) "
                                   "  FROM unnest(CAST(:L AS integer[])) WITH ORDINALITY AS L(ID, NR) "
                                   "  JOIN WZ_X_TOWAR X ON X.ID = L.ID "
                                   "  LEFT JOIN FS_X_POZYCJA P ON P.ID = X.X_FS_X_POZYCJA AND P.X_FS = :F"),
                    {QStringLiteral("{%1}").arg(ids.join(u',')), Fs});
    }

    TMirtValues saved;
    int vat8 = 0, szt = 0, kg = 0, w1 = 0, w2 = 0, levelOne = 0, levelZero = 0, a = 0, p = 0;
};

// Two customers on two price levels, two warehouses, two prices of one
// goods item in one warehouse, a line with a rate and unit of its own, an
// issue with value and goods sold by product name and size.
TEST_F(IssueInvoices, GroupingsPriceAndLinkEveryIssueLine)
{
    const int wz1 = Issue(levelOne, w1);
    // The one line with its own rate and unit. It keeps 8% and kg when lines are copied one by
    // one, but summed with l12 it becomes 2 + 3 = 5 at the goods' 23% and szt.
    const int l11 = IssueLine(wz1, a, QStringLiteral("2"), {}, vat8, kg);
    const int l12 = IssueLine(wz1, a, QStringLiteral("3"));
    const int l13 = IssueLine(wz1, p, QStringLiteral("1"));
    const int wz2 = Issue(levelZero, w1);
    const int l21 = IssueLine(wz2, a, QStringLiteral("4"));
    const int wz3 = Issue(levelZero, w2);
    // Same customer, goods and price as l21 but another warehouse, which must keep the two apart
    // in every grouping.
    const int l31 = IssueLine(wz3, a, QStringLiteral("1"));

    const int withValue = Issue(levelOne, w1, IssueSubtypeWithValue);
    const int v1 = IssueLine(withValue, a, QStringLiteral("2"), QStringLiteral("6.66"), vat8);
    const int v2 = IssueLine(withValue, a, QStringLiteral("1"), QStringLiteral("6.66"), vat8);
    // The different price splits the summed invoice into two lines: 2 + 1 = 3 at 6.66, and 1 at
    // 6.00.
    const int v3 = IssueLine(withValue, a, QStringLiteral("1"), QStringLiteral("6.00"), vat8);

    // Sizes XS, S, M of one product; a goods item without features keeps
    // its name.
    const int sized = Issue(levelZero, w1);
    QHash<QString, int> sizes;
    for (const char* size : {"XS", "S", "M"}) {
        const int g = md->goods({.name = QStringLiteral("Koszulka ") + QLatin1String(size),
                                 .symbol = QStringLiteral("K") + QLatin1String(size), .unit = szt,
                                 .price = QStringLiteral("20.00")});
        // Two features per goods item, the product name under definition -2 and the size under -3.
        // Grouping by product builds its line text from them.
        exec(QStringLiteral("INSERT INTO CECHA (X_CECHA_DEFINICJA, RODZAJ, WARTOSC, X_ELEMENT) "
                            "VALUES (-2, 1, 'Koszulka', :T), (-3, 1, :R, :T)"),
             {g, QString::fromLatin1(size)});
        sizes.insert(QString::fromLatin1(size), g);
    }
    QList<int> sizedLines;
    // S comes twice, yet the expected text names it once: "Koszulka, XS, S, M" with 1 + 2 + 1 + 1
    // = 5 pieces. Naming std::pair in the first element is enough for the compiler to deduce the
    // type of the rest.
    for (const auto& [size, qty] : {std::pair{"XS", "1"}, {"S", "2"}, {"M", "1"}, {"S", "1"}})
        sizedLines << IssueLine(sized, sizes.value(QString::fromLatin1(size)), QString::fromLatin1(qty));
    sizedLines << IssueLine(sized, a, QStringLiteral("2"));

    const QList<int> three{wz1, wz2, wz3};
    const QList<int> threeLines{l11, l12, l13, l21, l31};
    // Lines and Links hold the expected output of the two helpers of the same names, and
    // IssueLines gives the order in which Links is read. Subtype has no effect when Export is set,
    // as the export function takes no such argument.
    struct Case {
        const char* Name;
        QList<int> Issues;
        int Subtype;
        bool Export;
        int Grouping;
        QList<int> IssueLines;
        QString Lines;
        QString Links;
    };
    // The special price of 7.50 counts when lines are copied one by one and in the ordinary sum
    // per goods. Grouping per product and the export sum use the level price, so the same 5 pieces
    // cost 9.00 there. In the product case Links reads 1,1,4,2,3 because name order puts Towar P
    // last, though its issue line comes third.
    const QList<Case> cases{
        {"one line per issue line, each customer's price", three, 0, false, igLines, threeLines,
         QStringLiteral("1 A 2@7.50 8% kg M1; 2 A 3@7.50 23% szt M1; 3 P 1@5.00 23% szt M1; "
                        "4 A 4@10.00 23% szt M1; 5 A 1@10.00 23% szt M2"),
         QStringLiteral("1,2,3,4,5")},
        {"summed per goods, warehouse and price at the goods' rate and unit", three, 0, false, igGoods, threeLines,
         QStringLiteral("1 A 5@7.50 23% szt M1; 2 P 1@5.00 23% szt M1; 3 A 4@10.00 23% szt M1; "
                        "4 A 1@10.00 23% szt M2"),
         QStringLiteral("1,1,2,3,4")},
        {"per product name and customer, in name order", three, 0, false, igProduct, threeLines,
         QStringLiteral("1 Towar A 5@9.00 23% szt M1; 2 Towar A 4@10.00 23% szt M1; 3 Towar A 1@10.00 23% szt M2; "
                        "4 Towar P 1@5.00 23% szt M1"),
         QStringLiteral("1,1,4,2,3")},
        {"sizes joined in the order they come", {sized}, 0, false, igProduct, sizedLines,
         QStringLiteral("1 Koszulka, XS, S, M 5@20.00 23% szt M1; 2 Towar A 2@10.00 23% szt M1"),
         QStringLiteral("1,1,1,1,2")},
        {"an issue with value at its own prices and rates", {withValue}, IssueSubtypeWithValue, false, igLines,
         {v1, v2, v3}, QStringLiteral("1 A 2@6.66 8% szt M1; 2 A 1@6.66 8% szt M1; 3 A 1@6.00 8% szt M1"),
         QStringLiteral("1,2,3")},
        {"an issue with value summed per price", {withValue}, IssueSubtypeWithValue, false, igGoods, {v1, v2, v3},
         QStringLiteral("1 A 3@6.66 8% szt M1; 2 A 1@6.00 8% szt M1"), QStringLiteral("1,1,2")},
        {"export, one line per issue line, special prices", {wz1}, IssueSubtypeExport, true, igLines,
         {l11, l12, l13}, QStringLiteral("1 A 2@7.50 8% kg M1; 2 A 3@7.50 23% szt M1; 3 P 1@5.00 23% szt M1"),
         QStringLiteral("1,2,3")},
        {"export summed at the customer's level, no special price", {wz1}, IssueSubtypeExport, true, igGoods,
         {l11, l12, l13}, QStringLiteral("1 A 5@9.00 23% szt M1; 2 P 1@5.00 23% szt M1"), QStringLiteral("1,1,2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each grouping of the same issues on its own: an issue is
        // invoiced once, so every case's invoice goes before the next.
        kel::db::Savepoint one(*tx);
        // wz1 was written with the ordinary subtype; the export function is given it all the same,
        // so what differs between these cases is the generator and not the data.
        const int fs = c.Export ? CreateExportFSFromWZE(c.Issues, *tx, nullptr, c.Grouping, false)
                                : CreateFSFromWZ(c.Issues, c.Subtype, *tx, c.Grouping, false);
        ASSERT_GT(fs, 0);
        EXPECT_EQ(Lines(fs), c.Lines);
        EXPECT_EQ(Links(fs, c.IssueLines), c.Links);
        EXPECT_EQ(text(QStringLiteral("SELECT B_FE FROM FS WHERE ID = :F"), {fs}),
                  QString::fromLatin1(c.Export ? "true" : "false"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS WHERE X_FS = :F"), {fs}), c.Issues.size());
        if (c.Grouping == igProduct) {
            // A line grouped by product may cover several goods, so it carries the common id
            // GroupedLineGoodsId and names its contents in the text.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F AND X_TOWAR <> :T"),
                            {fs, GroupedLineGoodsId}),
                      0);
        }
        if (c.Grouping == igLines) {
            // Copied line by line, the link runs both ways: the invoice line names its issue line
            // and the issue line names it back. The join counts only pairs where both agree.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA P JOIN WZ_X_TOWAR X "
                                           "ON X.ID = P.GEN_X_WZ_X_TOWAR AND X.X_FS_X_POZYCJA = P.ID WHERE P.X_FS = :F"),
                            {fs}),
                      c.IssueLines.size());
        }
        // Takes away the invoice and its links, which frees the same issues for the next case.
        one.rollback();
    }
    EXPECT_EQ(recorder().count(), 0u);
}

// The header comes from the first listed issue that has a customer; every
// listed issue is linked and, when asked, takes the invoice's date.
TEST_F(IssueInvoices, TheFirstCustomerGivesTheHeaderAndEveryIssueIsLinkedAndDated)
{
    // The payment form, account and discount created here differ between customer and company, 7
    // days against 14 for instance, so the header shows whose values it took.
    const int week = kel::test::insertId(*tx, QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI) VALUES ('Przelew 7', 7)"));
    const int fortnight =
        kel::test::insertId(*tx, QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI) VALUES ('Przelew 14', 14)"));
    const int bank = kel::test::insertId(*tx, QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA) VALUES ('Bank', '1')"));
    const int companyBank =
        kel::test::insertId(*tx, QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA) VALUES ('Firmowy', '2')"));
    const int five = md->discount(QStringLiteral("5"));
    // Only the level-zero customer gets these. The export remarks are set although the invoice
    // stays in the country, and the header below expects the remarks to be empty.
    exec(QStringLiteral("UPDATE FIRMA SET FORMA_PLATNOSCI = :P, X_KONTOBANKOWE = :K, X_RABAT = :R, "
                        "UWAGI_EKSPORT = 'Uwagi dla eksportu', PODPIS_SPRZEDAJACY = 'Sprzedawca', "
                        "PODPIS_ODBIERAJACY = 'Odbiorca' WHERE ID = :F"),
         {week, bank, five, levelZero});
    MirtValues.X_FORMAPLATNOSCI = fortnight;
    MirtValues.KONTOBANKOWE_DEFAULT = companyBank;

    // No customer and no lines: it cannot provide the header, but it must still be linked and
    // dated with the others.
    const int anonymous = Issue(0, w1, 0, QStringLiteral("2031-01-03 08:00"));
    const int second = Issue(levelZero, w1, 0, QStringLiteral("2031-01-04 08:00"));
    IssueLine(second, a, QStringLiteral("1"));
    const int third = Issue(levelOne, w2, 0, QStringLiteral("2031-01-05 08:00"));
    IssueLine(third, p, QStringLiteral("1"));

    // second is listed twice. One link and one copied line are expected for it, so the invoice
    // ends up with 2 lines in all.
    const int fs = CreateFSFromWZ({anonymous, second, third, second}, 0, *tx, igLines, true);
    ASSERT_GT(fs, 0);
    // concat_ws leaves nulls out, which would shift the fields after them, so IDX gets "brak" in
    // place of null. It also prints booleans as t and f, where a cast to text gives true and
    // false. The empty field between the bars shows that UWAGI is an empty string, not null.
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', X_FIRMA = :C, X_FORMAPLATNOSCI = :P, "
                                  "TERMINPLATNOSCI - CURRENT_DATE, X_KONTOBANKOWE = :K, RABAT, X_WALUTA, B_FS, B_FE, "
                                  "UWAGI, PODPIS_SPRZEDAJACY, PODPIS_ODBIERAJACY, KURSWALUTY, NR, "
                                  "COALESCE(CAST(IDX AS text), 'brak'), DATASPRZEDAZY = CURRENT_DATE, "
                                  "COALESCE(X_UZYTKOWNIK, 0) = :U) FROM FS WHERE ID = :F"),
                   {levelZero, week, bank, CurrentUserId, fs}),
              QStringLiteral("t|t|7|t|0.0500|-1|t|f||Sprzedawca|Odbiorca|1.0000|- Nowy dokument|brak|t|t"));
    // A listed issue once, whatever the list repeats.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(CAST(X_WZ AS text), ',' ORDER BY X_WZ) FROM WZ_X_FS WHERE X_FS = :F"),
                   {fs}),
              QStringLiteral("%1,%2,%3").arg(anonymous).arg(second).arg(third));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs}), 2);
    // All three issues take the invoice's date, the one without a customer included.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ W, FS F WHERE F.ID = :F AND W.DATA = F.DATA "
                                   "AND W.ID IN (:A, :B, :C)"),
                    {fs, anonymous, second, third}),
              3);

    // A customer without a payment form or account takes the company's;
    // the issues keep their dates when not asked.
    const int fourth = Issue(levelOne, w2, 0, QStringLiteral("2031-01-06 08:00"));
    IssueLine(fourth, p, QStringLiteral("1"));
    const int other = CreateFSFromWZ({fourth}, 0, *tx, igLines, false);
    // The level-one customer has no terms of its own, so the due date is the company's 14 days
    // away and the discount is zero.
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', X_FIRMA = :C, X_FORMAPLATNOSCI = :P, "
                                  "TERMINPLATNOSCI - CURRENT_DATE, X_KONTOBANKOWE = :K, RABAT) FROM FS WHERE ID = :F"),
                   {levelOne, fortnight, companyBank, other}),
              QStringLiteral("t|t|14|t|0.0000"));
    EXPECT_EQ(text(QStringLiteral("SELECT DATA FROM WZ WHERE ID = :W"), {fourth}), QStringLiteral("2031-01-06 08:00:00"));
}

// CreateFSFromWZ reports a refusal in a dialog and returns 0, unlike CreateWZFromFS, which throws.
// Each of the two calls leaves one error.
TEST_F(IssueInvoices, NothingIsWrittenForNoIssuesOrAnUnknownGrouping)
{
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM FS"));
    EXPECT_EQ(CreateFSFromWZ({}, 0, *tx, igLines, false), 0);
    const int wz = Issue(levelOne, w1);
    IssueLine(wz, a, QStringLiteral("1"));
    // The issue is a valid one, so the grouping of 7 is the sole ground for the refusal.
    EXPECT_EQ(CreateFSFromWZ({wz}, 0, *tx, 7, false), 0);
    ASSERT_EQ(recorder().count(DialogKind::Error), 2u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS")), before);
}

// The customer's export remarks go only on an invoice that leaves the
// country: an export invoice, or one for a customer abroad.
TEST_F(IssueInvoices, OnlyAnInvoiceAbroadTakesTheCustomersExportRemarks)
{
    // poland and eu go into the customer's B_POLSKA and B_UE; exportInvoice selects the generator.
    struct Case {
        const char* name;
        bool exportInvoice;
        bool poland, eu;
        const char* remarks;
    };
    // Either condition is enough: the second row is a customer in the country on an export
    // invoice, the last two are customers abroad on an ordinary one.
    const Case cases[] = {
        {"domestic", false, true, false, ""},
        {"export issue", true, true, false, "Uwagi eksportowe"},
        {"customer in the EU", false, false, true, "Uwagi eksportowe"},
        {"customer outside the EU", false, false, false, "Uwagi eksportowe"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new customer for each case, since an issue takes its header data from the customer and
        // the flags must not carry over.
        const int customer = Customer(QStringLiteral("Uwagi %1").arg(QString::fromUtf8(k.name)), 0);
        exec(QStringLiteral("UPDATE FIRMA SET UWAGI_EKSPORT = 'Uwagi eksportowe', B_POLSKA = :P, B_UE = :U "
                            "WHERE ID = :F"),
             {k.poland, k.eu, customer});
        const int wz = Issue(customer, w1);
        IssueLine(wz, a, QStringLiteral("1"));
        const int fs = k.exportInvoice ? CreateExportFSFromWZE({wz}, *tx, nullptr, igLines, false)
                                       : CreateFSFromWZ({wz}, 0, *tx, igLines, false);
        ASSERT_GT(fs, 0);
        // The COALESCE lets both null and an empty string pass as no remarks.
        EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(UWAGI, '') FROM FS WHERE ID = :F"), {fs}),
                  QString::fromUtf8(k.remarks));
    }
}

// An issue is invoiced once: an issue on an invoice already is refused,
// alone or among others, and nothing is written.
TEST_F(IssueInvoices, AnIssueAlreadyInvoicedIsNotInvoicedAgain)
{
    const int wz = Issue(levelOne, w1);
    IssueLine(wz, a, QStringLiteral("1"));
    const int fresh = Issue(levelOne, w1);
    IssueLine(fresh, p, QStringLiteral("1"));
    const int first = CreateFSFromWZ({wz}, 0, *tx, igLines, false);
    ASSERT_GT(first, 0);
    // The refusal has to name the invoice that already holds the issue, so that invoice is given a
    // number which can be searched for.
    const QString number = QStringLiteral("FV 9/2031");
    exec(QStringLiteral("UPDATE FS SET NR = 'FV 9/2031' WHERE ID = :F"), {first});
    const int invoices = count(QStringLiteral("SELECT COUNT(*) FROM FS"));
    // The second list puts the uninvoiced issue first, so a generator that checked issues only as
    // it reached them would already have written something for it.
    for (const QList<int>& ids : {QList<int>{wz}, QList<int>{fresh, wz}}) {
        recorder().clear();
        EXPECT_EQ(CreateFSFromWZ(ids, 0, *tx, igGoods, false), 0);
        ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
        EXPECT_TRUE(recorder().last().text().contains(number)) << recorder().last().text().toStdString();
    }
    recorder().clear();
    // The export generator must refuse on the same ground; otherwise it would be a second way to
    // invoice the goods.
    EXPECT_EQ(CreateExportFSFromWZE({wz}, *tx, nullptr, igLines, false), 0);
    EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS")), invoices);
    // The one link left is that of wz on its first invoice; fresh has none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS WHERE X_WZ IN (:A, :B)"), {wz, fresh}), 1);
    EXPECT_TRUE(IsTransactionUsable(*tx));
}

// Two workstations invoicing one issue at once: the second waits for the
// first and is told, instead of invoicing the goods twice.
TEST_F(IssueInvoices, TwoWorkstationsCannotInvoiceOneIssueTwice)
{
    // Built on main, which commits, because the second connection could not see rows written
    // inside tx.
    kel::test::MasterData committed(*main);
    const int w = committed.warehouse(QStringLiteral("Wspólny 2"));
    const int g = committed.goods({.symbol = QStringLiteral("WS2"), .price = QStringLiteral("3.00")});
    const int k = committed.customer({.name = QStringLiteral("Odbiorca W2")});
    const int wz = committed.issue({.warehouse = w, .date = QStringLiteral("2031-04-02 10:00"), .customer = k});
    committed.issueLine(wz, g, QStringLiteral("1"));
    // Lowered just while the second connection is opened, so that it gives up on the lock after
    // half a second and the test does not wait the usual five.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 500);
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 5000);

    // tx stays open after this call and goes on holding the issue, which is what the second
    // connection runs into.
    ASSERT_GT(CreateFSFromWZ({wz}, 0, *tx, igLines, false), 0);
    recorder().clear();
    // The second attempt ends in a message and a 0, not in an exception.
    EXPECT_EQ(CreateFSFromWZ({wz}, 0, *other, igLines, false), 0);
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Dokument wydania jest w tej chwili zmieniany lub fakturowany na innym stanowisku. "
                             "Spróbuj ponownie, gdy tamten dokument zostanie zapisany lub zamknięty."));
    EXPECT_TRUE(IsTransactionUsable(*other));
    // Both transactions must be over before main deletes the issue, or the DELETE would wait on
    // their locks.
    ASSERT_TRUE(RollbackTransaction(*other));
    md.reset();
    ASSERT_TRUE(RollbackTransaction(*tx));
    kel::test::exec(*main, QStringLiteral("DELETE FROM WZ WHERE ID = :W"), {wz});
    // Deleting the committed issue changes stock, so the recalculation is run on main as well.
    kel::test::exec(*main, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    // A new connection and builder leave the fixture as SetUp made it, ready for TearDown.
    tx.reset(OpenTransactionConnection(nullptr, true));
    md.emplace(*tx);
}

// A failure while the lines are written takes the header and every link
// with it; the caller's transaction goes on.
TEST_F(IssueInvoices, AFailureInTheLinesLeavesNoInvoiceBehind)
{
    // Two lines are needed: A goes in first and P is then refused, so there is already a header
    // and a line to undo.
    const int wz = Issue(levelOne, w1);
    const int line = IssueLine(wz, a, QStringLiteral("2"));
    IssueLine(wz, p, QStringLiteral("1"));
    // The goods id is put into the text with arg because the body of a function is a string
    // constant and takes no bound parameters.
    exec(QStringLiteral("CREATE FUNCTION TEST_POZYCJA_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "IF NEW.X_TOWAR = %1 THEN RAISE EXCEPTION 'odmowa pozycji'; END IF; RETURN NEW; END $$")
             .arg(p));
    exec(QStringLiteral("CREATE TRIGGER TEST_POZYCJA_ODMOWA BEFORE INSERT ON FS_X_POZYCJA FOR EACH ROW "
                        "EXECUTE FUNCTION TEST_POZYCJA_ODMOWA()"));
    const int invoices = count(QStringLiteral("SELECT COUNT(*) FROM FS"));

    // Both groupings write their lines into the same table and meet the same trigger. The second
    // pass also shows that the transaction still works after the first failure.
    for (int grouping : {igLines, igGoods}) {
        recorder().clear();
        // Asked to date the issue as well, so the unchanged date checked further down proves that
        // this step was undone or not reached.
        EXPECT_EQ(CreateFSFromWZ({wz}, 0, *tx, grouping, true), 0);
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("odmowa pozycji")));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS")), invoices);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS WHERE X_WZ = :W"), {wz}), 0);
    // The first line may have been linked before the second failed; no trace of that link may
    // remain.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE ID = :L AND X_FS_X_POZYCJA IS NOT NULL"),
                    {line}),
              0);
    EXPECT_EQ(text(QStringLiteral("SELECT DATA FROM WZ WHERE ID = :W"), {wz}), QStringLiteral("2031-02-01 09:00:00"));
    EXPECT_TRUE(IsTransactionUsable(*tx));
}

// Two workstations invoicing issues at the same time each number their
// invoice's lines 1..n.
TEST_F(IssueInvoices, TwoWorkstationsAtOnceNumberTheirOwnLines)
{
    // Both connections must see these issues, so they are committed through main and deleted by
    // hand at the end.
    kel::test::MasterData committed(*main);
    const int w = committed.warehouse(QStringLiteral("Wspólny"));
    const int g = committed.goods({.symbol = QStringLiteral("WS"), .price = QStringLiteral("3.00")});
    const int k = committed.customer({.name = QStringLiteral("Odbiorca W")});
    QList<int> issues;
    for (int i = 0; i < 3; ++i) {
        issues << committed.issue({.warehouse = w, .date = QStringLiteral("2031-04-01 10:00"), .customer = k});
        // The middle issue gets 4 lines and the others 3. If the two connections shared a
        // numbering, the lists would not each run from 1 to their own length.
        for (int n = 0; n < (i == 1 ? 4 : 3); ++n)
            committed.issueLine(issues.last(), g, QStringLiteral("1"));
    }
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));

    // Each begins before the other ends.
    const int first = CreateFSFromWZ({issues[0]}, 0, *tx, igLines, false);
    // Runs while tx still holds the uncommitted first invoice; the third one is then written while
    // this one is open.
    const int second = CreateFSFromWZ({issues[1]}, 0, *other, igLines, false);
    const int third = CreateFSFromWZ({issues[2]}, 0, *tx, igLines, false);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_GT(third, 0);
    // Ordered by id and not by LP, so the result also shows that numbers were given in the order
    // of writing.
    auto lps = [](kel::db::Connection& C, int Fs) {
        return kel::test::text(C, QStringLiteral("SELECT string_agg(CAST(LP AS text), ',' ORDER BY ID) "
                                                 "FROM FS_X_POZYCJA WHERE X_FS = :F"),
                               {Fs});
    };
    EXPECT_EQ(lps(*tx, first), QStringLiteral("1,2,3"));
    EXPECT_EQ(lps(*other, second), QStringLiteral("1,2,3,4"));
    EXPECT_EQ(lps(*tx, third), QStringLiteral("1,2,3"));
    // As long as either transaction is open it can hold the issues locked, so both are rolled back
    // before the deletion through main.
    ASSERT_TRUE(RollbackTransaction(*other));
    md.reset();
    ASSERT_TRUE(RollbackTransaction(*tx));
    for (int wz : issues)
        kel::test::exec(*main, QStringLiteral("DELETE FROM WZ WHERE ID = :W"), {wz});
    kel::test::exec(*main, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    tx.reset(OpenTransactionConnection(nullptr, true));
    md.emplace(*tx);
}

// ---------------------------------------------------------------- receipts and moves

class ReceiptAndMoveInvoices : public IssueInvoices {
protected:
    // Every move gets the number MM/7, which the audit check searches for. Its lines are 2 of A
    // and 1 of P at 4.00, a price that no invoice here is expected to repeat.
    int Move(int From, int To)
    {
        const int mm = kel::test::insertId(*tx, QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2) "
                                                               "VALUES (CAST('2031-03-01 10:00' AS timestamp), 'MM/7', :A, :B)"),
                                           {From, To});
        exec(QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, LP, X_TOWAR, ILOSC, X_JEDNOSTKAMIARY, CENANETTO) "
                            "VALUES (:M, 1, :A, 2, :J, 4.00), (:M, 2, :P, 1, :J, 4.00)"),
             {mm, a, szt, p});
        return mm;
    }
    // The customer is stored as the receipt's supplier, and that is where the invoice later finds
    // it. P comes in 3 pieces, against 1 on a move, so the quantity tells which of the two
    // documents an invoice was made from.
    int Receipt(int Customer, int Warehouse)
    {
        const int pz = md->receipt({.warehouse = Warehouse, .date = QStringLiteral("2031-03-01 11:00"),
                                    .supplier = Customer});
        md->receiptLine(pz, a, QStringLiteral("2"), QStringLiteral("3.00"));
        md->receiptLine(pz, p, QStringLiteral("3"), QStringLiteral("3.00"));
        // The unit is set afterwards, so that the invoice lines copied from here show szt and not
        // a dash.
        exec(QStringLiteral("UPDATE PZ_X_TOWAR SET X_JEDNOSTKAMIARY = :J WHERE X_PZ = :Z"), {szt, pz});
        return pz;
    }
};

TEST_F(ReceiptAndMoveInvoices, AReceiptIsInvoicedToItsCustomerAtSpecialPricesOrNothing)
{
    const int bank = kel::test::insertId(*tx, QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA) VALUES ('B', '3')"));
    const int pz = Receipt(levelOne, w2);
    const int mm = Move(w1, w2);
    for (bool special : {true, false}) {
        SCOPED_TRACE(special);
        // A move id of 0 means no move, so the link row is expected in the first pass only.
        const int fs = CreateFSHeaderFromPZ(*tx, pz, bank, special ? mm : 0, 0, CurrentUserId);
        ASSERT_GT(fs, 0);
        ASSERT_TRUE(CopyPZLinesToFS(*tx, pz, fs, special));
        EXPECT_EQ(Lines(fs), special ? QStringLiteral("1 A 2@7.50 23% szt M2; 2 P 3@0.00 23% szt M2")
                                     : QStringLiteral("1 A 2@0.00 23% szt M2; 2 P 3@0.00 23% szt M2"));
        EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', X_FIRMA = :C, X_KONTOBANKOWE = :K, X_WALUTA, B_FS, NR) "
                                      "FROM FS WHERE ID = :F"),
                       {levelOne, bank, fs}),
                  QStringLiteral("t|t|-1|t|- Nowy dokument"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MM_X_FS WHERE X_FS = :F AND X_MM = :M"), {fs, mm}),
                  special ? 1 : 0);
    }
    // The negated id matches no receipt: the result is 0 with one error. As the recorder was not
    // cleared, the count also shows that the two passes before reported nothing.
    EXPECT_EQ(CreateFSHeaderFromPZ(*tx, -pz, bank, 0, 0, CurrentUserId), 0);
    EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
}

// The list action: a move with a receipt is invoiced from the receipt at
// its customer's prices, one without from the move itself at 0.00; both are
// linked to the move and leave their audit entry.
TEST_F(ReceiptAndMoveInvoices, AMoveIsInvoicedFromItsReceiptOrItselfWithTheAuditEntry)
{
    // Switched on for the two calls that must leave entries and off again further down.
    AuditLogActive = true;
    const int plain = Move(w1, w2);
    const int fromMove = CreateFSForMove(*tx, plain);
    ASSERT_GT(fromMove, 0);
    // A move without a receipt has no customer to price for, so its own quantities are invoiced at
    // 0.00 and the header has no X_FIRMA.
    EXPECT_EQ(Lines(fromMove), QStringLiteral("1 A 2@0.00 23% szt M2; 2 P 1@0.00 23% szt M2"));
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(CAST(X_FIRMA AS text), 'brak') || '|' || X_WALUTA || '|' || B_FS "
                                  "FROM FS WHERE ID = :F"),
                   {fromMove}),
              QStringLiteral("brak|-1|true"));

    const int received = Move(w1, w2);
    const int pz = Receipt(levelOne, w2);
    // This link alone decides that the second move is invoiced from its receipt.
    exec(QStringLiteral("INSERT INTO MM_X_PZ (X_MM, X_PZ) VALUES (:M, :P)"), {received, pz});
    const int fromReceipt = CreateFSForMove(*tx, received);
    ASSERT_GT(fromReceipt, 0);
    // The receipt's customer pays the prices of its level (A at level one,
    // P at its promotional price).
    EXPECT_EQ(Lines(fromReceipt), QStringLiteral("1 A 2@9.00 23% szt M2; 2 P 3@5.00 23% szt M2"));
    EXPECT_EQ(count(QStringLiteral("SELECT X_FIRMA FROM FS WHERE ID = :F"), {fromReceipt}), levelOne);
    AuditLogActive = false;

    for (auto [fs, mm] : {std::pair{fromMove, plain}, {fromReceipt, received}})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MM_X_FS WHERE X_FS = :F AND X_MM = :M"), {fs, mm}), 1);
    // Both moves bear the same number, so their two entries share one text and are counted
    // together.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = 'Wystawienie faktury VAT z \"MM/7\"' "
                                   "AND X_PRAWA = 102 AND GRUPA = 'Dokumenty sprzedaży'")),
              2);
    EXPECT_EQ(recorder().count(), 0u);
}

// ---------------------------------------------------------------- receipts and pro formas

// These open their own transaction, so their documents are committed.
class InvoiceConversions : public GeneratorFixture {
protected:
    // The documents were committed through main, and the base's rollback cannot remove them, so
    // they are deleted by id and the audit entries by their text.
    void TearDown() override
    {
        for (int fs : made)
            kel::test::exec(*main, QStringLiteral("DELETE FROM FS WHERE ID = :F"), {fs});
        kel::test::exec(*main, QStringLiteral("DELETE FROM KELLOG WHERE OPIS LIKE 'Przekształcenie \"PF-test%'"));
        AuditLogActive = false;
        GeneratorFixture::TearDown();
    }
    // Creates a committed document and notes its id for deletion. An ordinary receipt is the only
    // kind left with B_FS false; a receipt passed as Invoiced, a pro forma and an invoice all get
    // true.
    int Committed(bool Receipt, bool Proforma, bool Invoiced = false)
    {
        kel::test::MasterData m(*main);
        const int fs = m.invoice({.date = QStringLiteral("2031-05-05 10:00"), .receipt = Receipt, .proforma = Proforma});
        kel::test::exec(*main, QStringLiteral("UPDATE FS SET B_FS = :B, TERMINPLATNOSCI = '2031-06-05' WHERE ID = :F"),
                        {Invoiced || !Receipt, fs});
        made << fs;
        return fs;
    }
    QList<int> made;
};

// Goes through three outcomes: a receipt already invoiced is turned down without a question, a No
// ends it, and a Yes marks the receipt and hands it to a document window.
TEST_F(InvoiceConversions, AReceiptBecomesAnInvoiceOnlyOnceAndWhenTheUserAgrees)
{
    const int invoiced = Committed(true, false, true);
    EXPECT_FALSE(CreateFSForReceipt(invoiced, nullptr, true));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Do tego paragonu faktura została już wystawiona."));

    const int receipt = Committed(true, false);
    recorder().clear();
    recorder().answer(ModalResult::No);
    EXPECT_FALSE(CreateFSForReceipt(receipt, nullptr, true));
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz wystawić fakturę do paragonu?"));

    recorder().answer(ModalResult::Yes);
    // The opener sees the receipt marked on the connection it is handed.
    bool markedThere = false;
    // Nothing passes the probe to the call: it is in force from its construction. It reads the
    // mark inside OpenDocument, because by the time the call returns the uncommitted change is
    // gone.
    struct Probe : kel::test::RecordingOpener {
        int Receipt = 0;
        bool* Marked = nullptr;
        int OpenDocument(const TOpenDocumentRequest& R) override
        {
            *Marked = kel::test::text(*R.Connection, QStringLiteral("SELECT B_FS FROM FS WHERE ID = :F"), {Receipt})
                      == QLatin1String("true");
            return RecordingOpener::OpenDocument(R);
        }
    } probe;
    probe.Receipt = receipt;
    probe.Marked = &markedThere;
    // The last argument asks for a modal window, so false here is what the request's Modal
    // repeats.
    EXPECT_TRUE(CreateFSForReceipt(receipt, nullptr, false));
    ASSERT_EQ(probe.requests.size(), 1u);
    const auto& r = probe.requests.front();
    EXPECT_EQ(r.WindowType, 3);
    // The receipt's own row is opened as the new invoice; no second document is created.
    EXPECT_EQ(r.DocumentId, receipt);
    EXPECT_TRUE(r.NewDocument);
    EXPECT_FALSE(r.Modal);
    // The window takes over the connection together with its open transaction, so saving or
    // abandoning the invoice also decides whether the mark stays.
    EXPECT_TRUE(r.OwnsConnection);
    EXPECT_TRUE(r.InTransaction);
    EXPECT_TRUE(markedThere);
    // Abandoned in the window: nothing stays marked.
    EXPECT_EQ(kel::test::text(*main, QStringLiteral("SELECT B_FS FROM FS WHERE ID = :F"), {receipt}),
              QStringLiteral("false"));
}

// Another workstation invoices the receipt while the question is open:
// the yes that follows opens nothing.
TEST_F(InvoiceConversions, AReceiptInvoicedElsewhereMeanwhileIsNotInvoicedAgain)
{
    const int receipt = Committed(true, false);
    // Plays the other workstation: while the question is on screen it commits the mark through
    // main, then answers Yes.
    struct Elsewhere : kel::ui::MessageSink {
        kel::db::Connection* Main = nullptr;
        int Receipt = 0;
        std::vector<QString> Texts;
        kel::ui::DialogAnswer show(const kel::ui::DialogRequest& R) override
        {
            Texts.push_back(R.text);
            // Limited to the question, so showing the refusal that follows does not write again.
            if (R.kind == DialogKind::Question)
                kel::test::exec(*Main, QStringLiteral("UPDATE FS SET B_FS = true WHERE ID = :F"), {Receipt});
            return {ModalResult::Yes, false};
        }
        QWidget* showNonModal(const kel::ui::DialogRequest&) override { return nullptr; }
    } elsewhere;
    elsewhere.Main = main;
    elsewhere.Receipt = receipt;
    kel::ui::MessageSink* previous = kel::ui::setMessageSink(&elsewhere);
    kel::test::RecordingOpener opener;
    const bool opened = CreateFSForReceipt(receipt, nullptr, true);
    // Put back before the first check, since elsewhere is a local and an ASSERT could leave the
    // test with the sink still installed.
    kel::ui::setMessageSink(previous);

    EXPECT_FALSE(opened);
    EXPECT_TRUE(opener.requests.empty());
    // Two texts are expected, the question and then the refusal, which shows that the receipt is
    // checked again after the answer.
    ASSERT_EQ(elsewhere.Texts.size(), 2u);
    EXPECT_EQ(elsewhere.Texts.back(), QStringLiteral("Do tego paragonu faktura została już wystawiona."));
}

// The conversion happens in the transaction handed to the window, so its effects are read there
// and gathered in one string.
TEST_F(InvoiceConversions, AProFormaBecomesAVatInvoiceDatedNowInWholeSeconds)
{
    AuditLogActive = true;
    const int proforma = Committed(false, true);
    QString state;
    struct Probe : kel::test::RecordingOpener {
        int Fs = 0;
        QString* State = nullptr;
        // In PostgreSQL LOCALTIMESTAMP and CURRENT_DATE stay fixed at the start of the
        // transaction. Read on the same connection, they equal the values the conversion wrote
        // however long it took; date_trunc removes the fraction of a second.
        int OpenDocument(const TOpenDocumentRequest& R) override
        {
            *State = kel::test::text(
                *R.Connection,
                QStringLiteral("SELECT concat_ws('|', B_PROFORMA, DATA = date_trunc('second', LOCALTIMESTAMP), "
                               "DATASPRZEDAZY = CURRENT_DATE, TERMINPLATNOSCI = CURRENT_DATE, "
                               "(SELECT COUNT(*) FROM KELLOG WHERE OPIS = 'Przekształcenie \"PF-test 1\" na fakturę VAT' "
                               "AND X_PRAWA = 102)) FROM FS WHERE ID = :F"),
                {Fs});
            return RecordingOpener::OpenDocument(R);
        }
    } probe;
    probe.Fs = proforma;
    probe.State = &state;
    EXPECT_EQ(ConvertProFormaToFS(nullptr, proforma, QStringLiteral("PF-test 1")), 1);
    ASSERT_EQ(probe.requests.size(), 1u);
    EXPECT_EQ(probe.requests.front().WindowType, 3);
    EXPECT_TRUE(probe.requests.front().NewDocument);
    EXPECT_TRUE(probe.requests.front().Modal);
    EXPECT_TRUE(probe.requests.front().OwnsConnection);
    // In order: no longer a pro forma, dated now, sold today, due today although it was due on
    // 2031-06-05, and one audit entry.
    EXPECT_EQ(state, QStringLiteral("f|t|t|t|1"));
    EXPECT_EQ(recorder().count(), 0u);

    // Only a pro forma converts.
    const int invoice = Committed(false, false);
    // An ordinary invoice is refused with an error: the number of requests stays at 1 and the due
    // date keeps its old value.
    EXPECT_EQ(ConvertProFormaToFS(nullptr, invoice, QStringLiteral("PF-test 2")), 0);
    EXPECT_EQ(probe.requests.size(), 1u);
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(kel::test::text(*main, QStringLiteral("SELECT TERMINPLATNOSCI FROM FS WHERE ID = :F"), {invoice}),
              QStringLiteral("2031-06-05"));
}

} // namespace

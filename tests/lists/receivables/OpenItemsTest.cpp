// The open items of the receivables and payables lists, read through the
// lists' query: which items each side shows with and without the offset
// switch and the overdue boxes, the lateness text, the grouping of
// corrections under their invoice, the filter, the totals per currency,
// the delete of hand-entered items with its audit entry.
#include "lists/receivables/OpenItems.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/lists/receivables/OpenItemsFixture.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <optional>

using kel::openitems::TListFilter;
using kel::openitems::TSide;
using kel::test::exec;
using kel::test::recorder;
using kel::test::value;

namespace {

// One list row reduced to what the tests compare. nalzobtyp is 0 for an item of the list's own
// side and 1 for one set against it, whose amount then has the opposite sign. typdok is 24 for a
// row from NALEZNOSC and 25 for one from ZOBOWIAZANIE, whichever list shows it.
struct Row {
    QString kwota;
    int nalzobtyp = 0;
    int typdok = 0;
    QString spoznienie;
    QString grupowanie;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this operator through the namespace of Row and prints readable values when two
// maps differ, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << "{" << r.kwota.toStdString() << ", " << r.nalzobtyp << ", " << r.typdok << ", '"
              << r.spoznienie.toStdString() << "', '" << r.grupowanie.toStdString() << "'}";
}

// Each test starts from the same three customers. Alfa has items on both sides, Beta only
// payables, and Gamma a settled invoice with an open correction. The expected rows and sums all
// follow from the amounts entered in SetUp.
class OpenItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first, since the connection is taken from DM just below.
        kel::test::dataModule();
        recorder().clear();
        c = DM->MirtConnection;
        f.emplace(*c);
        // A missing row reads as 0, and then the currency is inserted, so the tests run on a
        // database with or without EUR.
        eur = value(*c, QStringLiteral("SELECT ID FROM WALUTA WHERE SYMBOL = 'EUR'")).toInt();
        if (eur == 0)
            eur = kel::test::insertId(*c, QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES ('EUR', 'EUR')"));

        alfa = f->customer(QStringLiteral("Alfa test"));
        beta = f->customer(QStringLiteral("Beta test"));
        gamma = f->customer(QStringLiteral("Gamma test"));

        const int fs1 = f->invoice(alfa, QStringLiteral("1/2014"));
        // The grouping text is asked of the server's own numbering function, so the expectations
        // do not depend on how document numbers are formatted.
        fv1 = value(*c, QStringLiteral("SELECT KEL_DOC_NR(3, 0, '1/2014')")).toString();
        f->receivable(alfa, 3, fs1, QStringLiteral("FV 1/2014"), QStringLiteral("1200"), -10);
        // The correction is created inside the call, so it exists, with its own trigger items
        // dropped, before its receivable is inserted.
        f->receivable(alfa, 5, f->correction(alfa, fs1, QStringLiteral("K1/2014")), QStringLiteral("KFS 1/2014"),
                      QStringLiteral("50"), -5);
        // This receipt is marked as waiting and is expected among the receivables; Beta's, marked
        // as not waiting, is expected in neither list.
        f->payable(alfa, 7, f->cashReceipt(alfa, true), QStringLiteral("KP/1"), QStringLiteral("300"), -3);
        f->payable(alfa, 4, f->purchase(alfa, QStringLiteral("FZ-A")), QStringLiteral("FZ-A"), QStringLiteral("200"), -2);
        f->receivable(alfa, 0, 0, QStringLiteral("12/2014"), QStringLiteral("35.50"), 0, QString(), eur);
        f->receivable(alfa, 0, 0, QStringLiteral("Przyszła"), QStringLiteral("10"), 5);
        // A payable by table, but the flag moves it to the receivables list as a negative amount.
        f->payable(alfa, 0, 0, QStringLiteral("Nadpłata"), QStringLiteral("40"), -1, QStringLiteral("B_NALEZNOSC = TRUE"));

        // Beta has no receivable at all, so its purchase invoice must stay out of the receivables
        // list even with the offset switch on.
        f->payable(beta, 4, f->purchase(beta, QStringLiteral("FZ-B")), QStringLiteral("FZ-B"), QStringLiteral("500"), -2);
        f->payable(beta, 7, f->cashReceipt(beta, false), QStringLiteral("KP/2"), QStringLiteral("100"), -3);

        const int fs2 = f->invoice(gamma, QStringLiteral("2/2014"));
        // With nothing left open the invoice itself is not listed, which leaves its correction
        // without a row to be grouped under.
        f->receivable(gamma, 3, fs2, QStringLiteral("FV 2/2014"), QStringLiteral("0"), -30);
        f->receivable(gamma, 5, f->correction(gamma, fs2, QStringLiteral("K2/2014")), QStringLiteral("KFS 2/2014"),
                      QStringLiteral("20"), -5);
    }

    // Destroying the fixture deletes the rows. If SetUp stopped before creating it, the reset does
    // nothing.
    void TearDown() override { f.reset(); }

    // Runs the list's SQL with the parameters the list itself would build, and returns the rows by
    // document text. Two rows with the same text would collapse into the later one, so the items
    // of these customers need distinct texts.
    std::map<QString, Row> rows(TSide Side, const TListFilter& Filter)
    {
        kel::db::Query q(*c, kel::openitems::ListSql(Side));
        const QVariantMap p = kel::openitems::ListParams(Side, Filter);
        for (auto it = p.begin(); it != p.end(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        std::map<QString, Row> out;
        for (bool more = q.first(); more; more = q.next()) {
            // The query covers the whole database, so rows of customers from elsewhere are
            // skipped.
            if (!f->customers.contains(q.field(QStringLiteral("x_firma")).asInteger()))
                continue;
            out[q.field(QStringLiteral("dokument")).asString()] =
                Row{q.field(QStringLiteral("kwota")).asDecimal().toString(2), q.field(QStringLiteral("nalzobtyp")).asInteger(),
                    q.field(QStringLiteral("typdok")).asInteger(), q.field(QStringLiteral("spoznienie")).asString(),
                    q.field(QStringLiteral("faktura_grupowanie")).asString()};
        }
        return out;
    }

    kel::db::Connection* c = nullptr;
    std::optional<kel::test::OpenItemsFixture> f;
    int eur = 0, alfa = 0, beta = 0, gamma = 0;
    QString fv1;
};

TEST_F(OpenItems, EachListShowsItsOwnItemsAndWhatMayBeOffsetAgainstThem)
{
    // Lateness counts the days since the due date: due at -10 gives "10 dni". An item due today
    // gives "0 dni", and one due later an empty text. Invoice and correction share fv1 as their
    // grouping, which keeps them together.
    const Row fvRow{QStringLiteral("1200.00"), 0, 24, QStringLiteral("10 dni"), fv1};
    const Row kfsRow{QStringLiteral("50.00"), 0, 24, QStringLiteral("5 dni"), fv1};
    // Seen from the receivables, a payable of 300 is type 1 and lowers the balance, hence the
    // minus sign.
    const Row kpRow{QStringLiteral("-300.00"), 1, 25, QStringLiteral("3 dni"), QString()};
    const Row fzRow{QStringLiteral("-200.00"), 1, 25, QStringLiteral("2 dni"), QStringLiteral("FZ-A")};
    const Row todayRow{QStringLiteral("35.50"), 0, 24, QStringLiteral("0 dni"), QString()};
    const Row futureRow{QStringLiteral("10.00"), 0, 24, QString(), QString()};
    const Row overpaidRow{QStringLiteral("-40.00"), 1, 25, QStringLiteral("1 dni"), QString()};
    // The invoice of this correction is settled: the correction stands alone.
    const Row aloneRow{QStringLiteral("20.00"), 0, 24, QStringLiteral("5 dni"), QString()};

    // Expected maps are complete: a row too many fails a case just as a missing one does.
    struct Case {
        const char* name;
        TSide side;
        TListFilter filter;
        std::map<QString, Row> expected;
    };
    // The source holds Polish letters as UTF-8, which must be decoded before they are compared
    // with database text.
    const auto L = [](const char* s) { return QString::fromUtf8(s); };
    // Designated initializers have to follow the order in which TListFilter declares its fields,
    // so OverdueOther stands before Offset. In the filter cases, "12*4" matches "12/2014" because
    // the asterisk covers "/201". "1?/2014" needs exactly one character between the 1 and the
    // slash, which rules out "FV 1/2014". On the payables side the switch brings in Alfa's
    // receivables but not Gamma's correction, as Gamma has no open payable.
    const std::vector<Case> cases = {
        {"receivables, no switch: a waiting KP shows, no purchase invoice does", TSide::Receivables, {},
         {{L("FV 1/2014"), fvRow}, {L("KFS 1/2014"), kfsRow}, {L("KP/1"), kpRow}, {L("12/2014"), todayRow},
          {L("Przyszła"), futureRow}, {L("Nadpłata"), overpaidRow}, {L("KFS 2/2014"), aloneRow}}},
        {"receivables, switch: the FZ of a customer with an open receivable", TSide::Receivables,
         {.Offset = true},
         {{L("FV 1/2014"), fvRow}, {L("KFS 1/2014"), kfsRow}, {L("KP/1"), kpRow}, {L("FZ-A"), fzRow},
          {L("12/2014"), todayRow}, {L("Przyszła"), futureRow}, {L("Nadpłata"), overpaidRow},
          {L("KFS 2/2014"), aloneRow}}},
        {"receivables, overdue only: items due today or later go", TSide::Receivables, {.OverdueOwn = true},
         {{L("FV 1/2014"), fvRow}, {L("KFS 1/2014"), kfsRow}, {L("KP/1"), kpRow}, {L("Nadpłata"), overpaidRow},
          {L("KFS 2/2014"), aloneRow}}},
        {"receivables, the other side's overdue box hides only its items", TSide::Receivables,
         {.OverdueOther = true, .Offset = true},
         {{L("FV 1/2014"), fvRow}, {L("KFS 1/2014"), kfsRow}, {L("KP/1"), kpRow}, {L("FZ-A"), fzRow},
          {L("12/2014"), todayRow}, {L("Przyszła"), futureRow}, {L("Nadpłata"), overpaidRow},
          {L("KFS 2/2014"), aloneRow}}},
        {"filter: an asterisk between two digit groups", TSide::Receivables, {.Text = L("12*4")},
         {{L("12/2014"), todayRow}}},
        {"filter: a question mark is one character", TSide::Receivables, {.Text = L("1?/2014")},
         {{L("12/2014"), todayRow}}},
        {"filter: the full amount as text", TSide::Receivables, {.Text = L("1200.00")}, {{L("FV 1/2014"), fvRow}}},
        {"filter: the customer's city, any case", TSide::Receivables, {.Text = L("gdańsk")},
         {{L("FV 1/2014"), fvRow}, {L("KFS 1/2014"), kfsRow}, {L("KP/1"), kpRow}, {L("12/2014"), todayRow},
          {L("Przyszła"), futureRow}, {L("Nadpłata"), overpaidRow}, {L("KFS 2/2014"), aloneRow}}},
        {"payables, no switch: own payables only", TSide::Payables, {},
         {{L("FZ-A"), Row{L("200.00"), 0, 25, L("2 dni"), L("FZ-A")}},
          {L("FZ-B"), Row{L("500.00"), 0, 25, L("2 dni"), L("FZ-B")}}}},
        {"payables, switch: receivables of customers with an open payable, the hand-entered one as stored",
         TSide::Payables, {.Offset = true},
         {{L("FZ-A"), Row{L("200.00"), 0, 25, L("2 dni"), L("FZ-A")}},
          {L("FZ-B"), Row{L("500.00"), 0, 25, L("2 dni"), L("FZ-B")}},
          {L("FV 1/2014"), Row{L("-1200.00"), 1, 24, L("10 dni"), fv1}},
          {L("KFS 1/2014"), Row{L("-50.00"), 1, 24, L("5 dni"), fv1}},
          {L("12/2014"), Row{L("-35.50"), 1, 24, L("0 dni"), QString()}},
          {L("Przyszła"), Row{L("-10.00"), 1, 24, QString(), QString()}},
          {L("Nadpłata"), Row{L("40.00"), 0, 25, L("1 dni"), QString()}}}},
    };
    for (const Case& k : cases) {
        // Puts the case name into the failure message, as the comparison is the same line for
        // every case.
        SCOPED_TRACE(k.name);
        EXPECT_EQ(rows(k.side, k.filter), k.expected);
    }
}

TEST_F(OpenItems, TheFilterFindsAnItemByEachOfItsCustomersFieldsAndItsOwn)
{
    // Gives Beta a symbol and a NIP of its own, so that a hit on either can come only from Beta.
    exec(*c, QStringLiteral("UPDATE FIRMA SET SYMBOL = 'SYM-B7', NIP = '521-301-72-28' WHERE ID = :F"), {beta});
    exec(*c, QStringLiteral("UPDATE ZOBOWIAZANIE SET UWAGI = 'pilne do zapłaty' WHERE DOKUMENT = 'FZ-A' AND X_FIRMA = :F"),
         {alfa});
    // The payables list without the switch: FZ-A of Alfa and FZ-B of Beta.
    struct Case {
        const char* name;
        const char* text;
        std::set<QString> documents;
    };
    // The payables list has just two rows here, so each text shows which field was searched.
    // "5213017" is the start of 521-301-72-28 without its dashes, and "sym-b" is part of SYM-B7 in
    // another case. The street finds both rows because every customer of the fixture lives at the
    // same address.
    const Case cases[] = {
        {"the customer's name, any case", "BETA test", {QStringLiteral("FZ-B")}},
        {"the customer's symbol", "sym-b", {QStringLiteral("FZ-B")}},
        {"the digits of the customer's NIP", "5213017", {QStringLiteral("FZ-B")}},
        {"the NIP as written is not searched, only its digits", "521-301", {}},
        {"the street of both customers", "długa", {QStringLiteral("FZ-A"), QStringLiteral("FZ-B")}},
        {"the item's remarks", "PILNE", {QStringLiteral("FZ-A")}},
        {"the item's document", "fz-a", {QStringLiteral("FZ-A")}},
        {"nothing", "zzz", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Only the document texts matter here; amounts and grouping are covered by the test of the
        // whole rows.
        std::set<QString> found;
        for (const auto& [document, row] : rows(TSide::Payables, {.Text = QString::fromUtf8(k.text)}))
            found.insert(document);
        EXPECT_EQ(found, k.documents);
    }
}

// Grouping depends on which rows the filter lets through, not just on the stored link between the
// correction and its invoice.
TEST_F(OpenItems, ACorrectionLeavesItsInvoiceOnceTheInvoiceNoLongerPassesTheOverdueTest)
{
    // The invoice is due in the future: with overdue items only it does not
    // show, and its correction (overdue itself) stands alone.
    exec(*c, QStringLiteral("UPDATE NALEZNOSC SET TERMINPLATNOSCI = CURRENT_DATE + 3 WHERE DOKUMENT = 'FV 1/2014' AND X_FIRMA = :F"),
         {alfa});
    auto r = rows(TSide::Receivables, {.OverdueOwn = true});
    EXPECT_FALSE(r.count(QStringLiteral("FV 1/2014")));
    // Must stop the test when the row is missing: operator[] would insert an empty Row, and its
    // empty grouping would pass the next check.
    ASSERT_TRUE(r.count(QStringLiteral("KFS 1/2014")));
    EXPECT_EQ(r[QStringLiteral("KFS 1/2014")].grupowanie, QString());
    // Without the overdue box the invoice is listed again, and the same correction returns under
    // it.
    EXPECT_EQ(rows(TSide::Receivables, {})[QStringLiteral("KFS 1/2014")].grupowanie, fv1);
}

// With the switch on, 940 - 200 gives 740 złoty. Beta's 500 is not taken off, as Beta has no open
// receivable to set it against. The euro sum stays at 35.50 because amounts of different
// currencies are never added together.
TEST_F(OpenItems, TotalsArePerCurrencyAndOffsettingNetsThem)
{
    // Makes a group, reads the totals through it and removes it again, so each call starts afresh.
    // Separator replaces the decimal point in the text.
    const auto totals = [&](const TListFilter& Filter, QChar Separator) {
        // Only this test's customers: the group of the three of them.
        const int group = kel::test::insertId(*c, QStringLiteral("INSERT INTO GRUPAFIRM (NAZWA) VALUES ('Test sum')"));
        for (int id : f->customers)
            exec(*c, QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:F, :G)"), {id, group});
        // The caller's filter is const, so the group is set on a copy.
        TListFilter filter = Filter;
        filter.GroupId = group;
        const QString text = kel::openitems::TotalsText(
            kel::openitems::ReadTotals(*c, TSide::Receivables, kel::openitems::ListParams(TSide::Receivables, filter)),
            Separator);
        // The memberships go first, since they refer to the group.
        exec(*c, QStringLiteral("DELETE FROM FIRMA_X_GRUPAFIRM WHERE X_GRUPAFIRM = :G"), {group});
        exec(*c, QStringLiteral("DELETE FROM GRUPAFIRM WHERE ID = :G"), {group});
        return text;
    };
    // 1200 + 50 - 300 + 10 - 40 + 20 in złoty, 35.50 in euro.
    EXPECT_EQ(totals({}, QLatin1Char(',')), QStringLiteral("razem 940,00 zł; 35,50 EUR; "));
    // The open purchase invoice lowers the złoty sum.
    EXPECT_EQ(totals({.Offset = true}, QLatin1Char('.')), QStringLiteral("razem 740.00 zł; 35.50 EUR; "));
    // No totals still give the opening word with its space. A currency without a symbol adds
    // neither symbol nor space after the amount.
    EXPECT_EQ(kel::openitems::TotalsText({}, QLatin1Char(',')), QStringLiteral("razem "));
    EXPECT_EQ(kel::openitems::TotalsText({{kel::Decimal::parse(QStringLiteral("-5")).value(), QString()}}, QLatin1Char(',')),
              QStringLiteral("razem -5,00; "));
}

// Rows and totals come from two separate queries over the same parameters. A condition changed in
// one and not in the other shows up here as a differing sum.
TEST_F(OpenItems, TheTotalsAreTheSumsOfTheListsRowsWhateverItsFilters)
{
    // The totals read only the items and their currency: whatever the
    // filters, they must add up the very rows the list shows. Over the
    // whole database, not only this test's customers: the conditions must
    // agree for every row.
    const int group = kel::test::insertId(*c, QStringLiteral("INSERT INTO GRUPAFIRM (NAZWA) VALUES ('Test sum wierszy')"));
    // Alfa is left out of the group on purpose, so the group filter has rows to exclude.
    for (int id : {beta, gamma})
        exec(*c, QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:F, :G)"), {id, group});
    constexpr int kUser = 947;
    // Only Alfa is linked to this user, so the restricted cases must come down to Alfa's items.
    exec(*c, QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) VALUES (:F, :U)"), {alfa, kUser});
    exec(*c, QStringLiteral("UPDATE ZOBOWIAZANIE SET UWAGI = 'pilne' WHERE DOKUMENT = 'FZ-A' AND X_FIRMA = :F"), {alfa});

    using TSums = std::map<QString, QString>;  // currency symbol: sum
    // Adds up the rows the way a reader of the list would, by currency symbol. Unlike rows(), it
    // skips no customer. An empty list gives an empty map, not a zero.
    const auto summedRows = [&](TSide Side, const TListFilter& Filter) {
        kel::db::Query q(*c, kel::openitems::ListSql(Side));
        const QVariantMap p = kel::openitems::ListParams(Side, Filter);
        for (auto it = p.begin(); it != p.end(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        std::map<QString, kel::Decimal> sums;
        for (bool more = q.first(); more; more = q.next())
            sums[q.field(QStringLiteral("waluta")).asString()] += q.field(QStringLiteral("kwota")).asDecimal();
        TSums out;
        for (const auto& [currency, sum] : sums)
            out[currency] = sum.toString(2);
        return out;
    };
    // Brings the totals into the same shape. Each symbol is assigned, not added, so this relies on
    // ReadTotals giving a symbol once.
    const auto totals = [&](TSide Side, const TListFilter& Filter) {
        TSums out;
        for (const auto& t : kel::openitems::ReadTotals(*c, Side, kel::openitems::ListParams(Side, Filter)))
            out[t.Currency] = t.Sum.toString(2);
        return out;
    };
    struct Case {
        const char* name;
        TSide side;
        TListFilter filter;
    };
    const auto L = [](const char* s) { return QString::fromUtf8(s); };
    // The filters are tried alone and combined, since a text, a group or a user restriction has to
    // act on the other side's items too once the switch is on.
    const Case cases[] = {
        {"receivables, no filter", TSide::Receivables, {}},
        {"receivables, offset switch", TSide::Receivables, {.Offset = true}},
        {"receivables, overdue own", TSide::Receivables, {.OverdueOwn = true}},
        {"receivables, overdue other with the switch", TSide::Receivables, {.OverdueOther = true, .Offset = true}},
        {"receivables, both overdue boxes", TSide::Receivables, {.OverdueOwn = true, .OverdueOther = true, .Offset = true}},
        {"receivables, a customer's name", TSide::Receivables, {.Text = L("alfa test")}},
        {"receivables, a document with the switch", TSide::Receivables, {.Text = L("fz-a"), .Offset = true}},
        {"receivables, remarks with the switch", TSide::Receivables, {.Text = L("PILNE"), .Offset = true}},
        {"receivables, an amount", TSide::Receivables, {.Text = L("35.50")}},
        {"receivables, nothing found", TSide::Receivables, {.Text = L("zzz-nic")}},
        {"receivables, a customer group", TSide::Receivables, {.GroupId = group}},
        {"receivables, the user's customers", TSide::Receivables, {.Offset = true, .RestrictedUserId = kUser}},
        {"payables, no filter", TSide::Payables, {}},
        {"payables, offset switch", TSide::Payables, {.Offset = true}},
        {"payables, overdue own with the switch", TSide::Payables, {.OverdueOwn = true, .Offset = true}},
        {"payables, the city and a group", TSide::Payables, {.Text = L("gdańsk"), .Offset = true, .GroupId = group}},
        {"payables, the user's customers", TSide::Payables, {.Offset = true, .RestrictedUserId = kUser}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(totals(k.side, k.filter), summedRows(k.side, k.filter));
    }
    // Not a comparison of nothing with nothing.
    EXPECT_EQ(totals(TSide::Receivables, {.Text = L("alfa test")}),
              (TSums{{L("EUR"), L("35.50")}, {L("zł"), L("920.00")}}));
    // Alfa alone makes 1200 + 50 - 300 + 10 - 40 = 920 złoty, and its open purchase invoice of 200
    // brings that down to 720. The fixed figures prove that the restriction really picks Alfa.
    EXPECT_EQ(totals(TSide::Receivables, {.Offset = true, .RestrictedUserId = kUser}),
              (TSums{{L("EUR"), L("35.50")}, {L("zł"), L("720.00")}}));

    // These links are not among the tables the fixture clears, so they are removed here while the
    // customers are still known.
    exec(*c, QStringLiteral("DELETE FROM FIRMA_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U"), {kUser});
    exec(*c, QStringLiteral("DELETE FROM FIRMA_X_GRUPAFIRM WHERE X_GRUPAFIRM = :G"), {group});
    exec(*c, QStringLiteral("DELETE FROM GRUPAFIRM WHERE ID = :G"), {group});
}

// Needs no database: the parser gets the answer as text. An empty answer is a valid empty list,
// while a malformed one gives no value at all, so the two can be told apart.
TEST(OpenItemTotals, TheServersAnswerIsReadExactlyOrRefused)
{
    using kel::openitems::ParseTotals;
    using kel::openitems::TCurrencyTotal;
    // value() throws on a text that is no number, so a mistyped literal cannot pass unnoticed.
    const auto dec = [](const char* s) { return kel::Decimal::parse(QString::fromLatin1(s)).value(); };
    // No rows: no totals.
    EXPECT_EQ(ParseTotals(QString()), QVector<TCurrencyTotal>{});
    // Sums as texts keep every digit; a currency without a symbol is empty.
    EXPECT_EQ(ParseTotals(QStringLiteral("[[\"123456789012345.67\", \"zł\"], [\"-0.10\", null]]")),
              (QVector<TCurrencyTotal>{{dec("123456789012345.67"), QStringLiteral("zł")}, {dec("-0.10"), QString()}}));
    // In turn: no JSON, an object instead of an array, a sum as a JSON number, a decimal comma, a
    // pair without its currency, and a currency that is no text. A sum has to be a string because
    // a double near 123456789012345.67 moves in steps of about 0.016 and would lose the grosze.
    for (const char* bad : {"nie JSON", "{}", "[[1, \"zł\"]]", "[[\"1,5\", \"zł\"]]", "[[\"1\"]]", "[[\"1\", 2]]"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseTotals(QString::fromLatin1(bad)).has_value());
    }
}

// The row's nalzobtyp together with the list's side decides which table the delete goes to. An
// item made from a document must survive and leave no audit entry.
TEST_F(OpenItems, OnlyHandEnteredItemsAreDeletedFromTheTableOfTheRowAndAudited)
{
    CurrentUserId = -1;
    const int own = f->receivable(alfa, 0, 0, QStringLiteral("Ręczna"), QStringLiteral("5"), 0);
    const int other = f->payable(alfa, 0, 0, QStringLiteral("Ręczne zob."), QStringLiteral("5"), 0);
    // SetUp does not keep the item's id, so it is looked up by document and customer.
    const int generated = value(*c, QStringLiteral("SELECT ID FROM NALEZNOSC WHERE DOKUMENT = 'FV 1/2014' AND X_FIRMA = :F"),
                                {alfa}).toInt();
    // The audit entries counted below depend on this global switch.
    AuditLogActive = true;
    // Counts entries by their exact text. The test compares counts before and after, so entries
    // already in the log do not matter.
    const auto audits = [&](const QString& Text) {
        return value(*c, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :T AND X_PRAWA = 334 "
                                        "AND GRUPA = 'Dokumenty finansowe'"), {Text}).toInt();
    };
    struct Case {
        TSide side;
        int nalzobtyp;
        int id;
        const char* table;
        bool gone;
        const char* document;
    };
    // The second case deletes from the receivables list, but its type 1 leads to ZOBOWIAZANIE. The
    // third has kind 3, not 0, so the call returns with the row still there.
    const Case cases[] = {
        {TSide::Receivables, 0, own, "NALEZNOSC", true, "Ręczna"},
        {TSide::Receivables, 1, other, "ZOBOWIAZANIE", true, "Ręczne zob."},
        {TSide::Receivables, 0, generated, "NALEZNOSC", false, "FV 1/2014"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.document);
        const QString text = QStringLiteral("Usunięcie dokumentu \"%1\"").arg(QString::fromUtf8(k.document));
        const int before = audits(text);
        kel::openitems::DeleteHandEnteredItem(k.side, k.nalzobtyp, k.id, QString::fromUtf8(k.document));
        // Looks into the table by id, not through the list, so a row merely hidden by the query
        // would still be found.
        const int left = value(*c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :ID").arg(QString::fromLatin1(k.table)),
                               {k.id}).toInt();
        EXPECT_EQ(left, k.gone ? 0 : 1);
        EXPECT_EQ(audits(text) - before, k.gone ? 1 : 0);
    }
    // An audit entry that cannot be written takes the delete back with it,
    // and the failure reaches the caller instead of an error box.
    const int kept = f->receivable(alfa, 0, 0, QStringLiteral("Zostaje"), QStringLiteral("5"), 0);
    // The trigger makes every insert into KELLOG fail, which forces the error after the delete has
    // been asked for.
    exec(*c, QStringLiteral("CREATE FUNCTION kel_test_no_log() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$BEGIN RAISE EXCEPTION 'dziennik niedostępny'; END$$"));
    exec(*c, QStringLiteral("CREATE TRIGGER kel_test_no_log BEFORE INSERT ON KELLOG "
                            "FOR EACH ROW EXECUTE FUNCTION kel_test_no_log()"));
    EXPECT_THROW(kel::openitems::DeleteHandEnteredItem(TSide::Receivables, 0, kept, QStringLiteral("Zostaje")),
                 kel::db::DbError);
    // The row still being there shows that delete and audit entry stand or fall together.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM NALEZNOSC WHERE ID = :ID"), {kept}).toInt(), 1);
    // The trigger goes before the function it depends on; PostgreSQL refuses the opposite order.
    exec(*c, QStringLiteral("DROP TRIGGER kel_test_no_log ON KELLOG"));
    exec(*c, QStringLiteral("DROP FUNCTION kel_test_no_log()"));
    // The other table's row of the same id stays where it is.
    exec(*c, QStringLiteral("DELETE FROM KELLOG WHERE GRUPA = 'Dokumenty finansowe'"));
    // The switch is global and outlives this test, so it is turned off for the tests that follow
    // in the same process.
    AuditLogActive = false;
}

} // namespace

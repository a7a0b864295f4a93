// The order of the receivables and payables lists, worked out on the
// workstation, against the company database's own: the natural-sort key
// against NSORT, the whole order against the database's ORDER BY of the
// same keys over rows made to tie and to differ in every key, and the
// first screen's rows against the top of the whole list.
#include "lists/receivables/ListOrder.h"

#include "core/MirtDM.h"
#include "lists/receivables/OpenItems.h"
#include "tests/lists/receivables/OpenItemsFixture.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/SqlText.h"
#include "tests/support/DataModule.h"
#include "tests/support/SqlHelpers.h"

#include <gtest/gtest.h>

using kel::test::exec;
using kel::test::value;

namespace {

TEST(ListOrder, TheNaturalSortKeyIsTheDatabasesNsort)
{
    kel::test::dataModule();
    kel::db::Connection& c = *DM->MirtConnection;
    const char* texts[] = {
        "",
        "FV 1/2041",
        "A2",
        "A10",
        "007",
        "12abc",
        "a1b2c3",
        "Należność 10",
        "Łódź, ul. Żółta 5",
        "  spacje  ",
        "KP/7",
        // Runs longer than 20 characters are cut.
        "123456789012345678901234567",
        "Bardzo długi tekst bez cyfr w środku 9",
        "x0000000000000000000000001y",
    };
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        EXPECT_EQ(kel::openitems::NaturalSortKey(text), value(c, QStringLiteral("SELECT NSORT(:T)"), {text}).toString());
    }
}

TEST(ListOrder, TheListsOrderIsTheOneTheDatabaseGivesTheSameKeys)
{
    kel::test::dataModule();
    kel::db::Connection& c = *DM->MirtConnection;
    exec(c, QStringLiteral("CREATE TEMP TABLE LISTA_KOLEJNOSC (ID integer, NALZOBTYP integer, NAZWAZWYCZAJOWA varchar, "
                           "X_FIRMA integer, TYPDOKUMENTU integer, FAKTURA_GRUPOWANIE varchar, DATA timestamp, "
                           "DOKUMENT varchar)"));
    // Names that the Polish collation orders otherwise than their
    // characters do, in both cases, two the collation takes as equal (a
    // soft hyphen counts for nothing), one name held by two customers, and
    // no name at all.
    const QVariantList names = {QStringLiteral("Łukasz"), QStringLiteral("Lukasz"), QStringLiteral("lukasz"),
                                QStringLiteral("Łódź Sp."), QStringLiteral("Lodz Sp."), QStringLiteral("Żabka"),
                                QStringLiteral("Zebra"), QStringLiteral("Źródło"), QStringLiteral("ąbc"),
                                QStringLiteral("Abc"), QStringLiteral("abc"), QStringLiteral("a b"),
                                QStringLiteral("a-b"), QStringLiteral("ab"), QStringLiteral("a\u00ADb"),
                                QStringLiteral("Ćma"), QStringLiteral("Cma"), QVariant()};
    const QVariantList documents = {QStringLiteral("FV 2/2041"), QStringLiteral("FV 10/2041"), QStringLiteral("fv 3/2041"),
                                    QStringLiteral("FV 10/2041a"), QStringLiteral("Należność 9"),
                                    QStringLiteral("Należność 10"), QStringLiteral("należność 10"), QStringLiteral("KP/007"),
                                    QStringLiteral("KP/7"), QStringLiteral("1234567890123456789012 x"),
                                    QStringLiteral("1234567890123456789013 x"), QStringLiteral("ab"),
                                    QStringLiteral("a\u00ADb"), QStringLiteral(""), QVariant()};
    const QVariantList groups = {QStringLiteral("FV 2/2041"), QStringLiteral("FV 10/2041"), QStringLiteral("fv 2/2041"),
                                 QStringLiteral(""), QVariant()};
    const QVariantList dates = {QStringLiteral("2041-01-01"), QStringLiteral("2041-01-01 00:00:00.5"),
                                QStringLiteral("2040-12-31 23:59:59"), QVariant()};
    int n = 0;
    // Ids fall as rows are added: where a key is lost, the ids tell.
    const auto row = [&](const QVariant& Name, int Customer, int Kind, const QVariant& Group, const QVariant& Date,
                         const QVariant& Document, int Side) {
        exec(c, QStringLiteral("INSERT INTO LISTA_KOLEJNOSC VALUES (:ID, :S, :N, :F, :K, :G, CAST(:D AS timestamp), :T)"),
             {10000 - n, Side, Name, Customer, Kind, Group, Date, Document});
        ++n;
    };
    // Every name with rows of every kind class; the two customers of one
    // name have rows of the same classes.
    for (int i = 0; i < int(names.size()); ++i)
        for (int kind : {3, 5, 4, 6, 1, 2, 7, 8, 16, 0})
            for (int customer : names[i] == QStringLiteral("Abc") ? QList<int>{2, 1} : QList<int>{i + 10})
                row(names[i], customer, kind, groups[0], dates[0], documents[0], 0);
    // One customer's sales rows, all tied on name and class: the grouping
    // number, the date, the document text, the side and the id decide,
    // each combination twice.
    for (int twice = 0; twice < 2; ++twice)
        for (const QVariant& g : groups)
            for (const QVariant& d : dates)
                for (const QVariant& t : documents)
                    row(QStringLiteral("Klient"), 5, twice ? 3 : 5, g, d, t, twice);

    kel::db::QueryModel model(c);
    // The rows in an order of their own, as the list's query gives them.
    model.setSql(QStringLiteral("SELECT L.*, CAST(EXTRACT(EPOCH FROM L.DATA) * 1000000 AS bigint) AS DATA_KLUCZ "
                                "FROM LISTA_KOLEJNOSC L ORDER BY md5(CAST(L.ID AS text))"));
    ASSERT_EQ(model.sourceRowCount(), n);
    QStringList listed;
    for (int r : kel::openitems::ListOrder(model))
        listed << model.sourceValue(r, model.fieldIndex(QStringLiteral("id"))).toString();

    kel::db::Query q(c, QStringLiteral(
        "SELECT ID FROM LISTA_KOLEJNOSC ORDER BY NAZWAZWYCZAJOWA, X_FIRMA, "
        "CASE TYPDOKUMENTU WHEN 3 THEN 0 WHEN 5 THEN 0 WHEN 4 THEN 1 WHEN 6 THEN 1 WHEN 1 THEN 2 "
        "  WHEN 2 THEN 3 WHEN 7 THEN 4 WHEN 8 THEN 5 ELSE 6 END, "
        "NSORT(FAKTURA_GRUPOWANIE), DATA, NSORT(DOKUMENT), NALZOBTYP, ID"));
    q.open();
    QStringList expected;
    for (bool more = q.first(); more; more = q.next())
        expected << q.field(0).asString();
    EXPECT_EQ(listed, expected);
    exec(c, QStringLiteral("DROP TABLE LISTA_KOLEJNOSC"));
}

TEST(ListOrder, TheFirstScreenIsTheTopOfTheWholeList)
{
    kel::test::dataModule();
    kel::db::Connection& c = *DM->MirtConnection;
    kel::test::OpenItemsFixture f(c);
    // Names that tie in the collation or by their characters, two customers
    // of one name, an empty name and none at all, items of a customer that
    // is gone and of no customer; every item's text holds the filter word,
    // so that only these rows are listed.
    QList<int> ids;
    for (const char* name : {"Łukasz", "Lukasz", "ab", "a\u00ADb", "Żabka", "Zebra", "Kowal", "Kowal", ""})
        ids << f.customer(QString::fromUtf8(name));
    const int unnamed = f.customer(QStringLiteral("bez nazwy"));
    exec(c, QStringLiteral("UPDATE FIRMA SET NAZWAZWYCZAJOWA = NULL WHERE ID = :F"), {unnamed});
    ids << unnamed;
    const int gone = value(c, QStringLiteral("SELECT MAX(ID) + 1000 FROM FIRMA")).toInt();
    int n = 0;
    for (int customer : ids)
        for (int kind : {0, 3})
            f.receivable(customer, kind, 0, QStringLiteral("ekranowy %1").arg(++n), QStringLiteral("10"), -n % 7);
    for (const QVariant& customer : {QVariant(gone), QVariant(gone + 1), QVariant()})
        for (int i = 0; i < 2; ++i)
            exec(c, QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, TYPDOKUMENTU, X_DOKUMENT, DOKUMENT, NALEZNOSC, KWOTA, "
                                   "TERMINPLATNOSCI, DATA, X_WALUTA) VALUES (:F, 0, 0, :T, 5, 5, CURRENT_DATE, "
                                   "CAST(CURRENT_DATE - CAST(:D AS integer) AS timestamp), -1)"),
                 {customer, QStringLiteral("ekranowy %1").arg(++n), i});
    const int customers = int(ids.size()) + 3;

    const kel::openitems::TListFilter filter{.Text = QStringLiteral("ekranowy")};
    const QVariantMap params = kel::openitems::ListParams(kel::openitems::TSide::Receivables, filter);
    // The rows of a statement in the list's order, as "customer/item".
    const auto listed = [&](const QString& Sql) {
        kel::db::QueryModel model(c);
        const kel::db::ParsedSql parsed = kel::db::parseParameters(Sql);
        QVariantList values;
        for (const QString& name : parsed.names)
            values << params.value(name);
        model.setSql(Sql, values);
        QList<QPair<QString, int>> rows;
        for (int r : kel::openitems::ListOrder(model))
            rows << qMakePair(model.sourceValue(r, model.fieldIndex(QStringLiteral("x_firma"))).toString(),
                              model.sourceValue(r, model.fieldIndex(QStringLiteral("id"))).toInt());
        return rows;
    };
    const auto whole = listed(kel::openitems::ListSql(kel::openitems::TSide::Receivables));
    ASSERT_EQ(whole.size(), 2 * customers);
    for (int k : {1, 2, 3, 5, 8, 9, 10, 11, customers - 1, customers, customers + 5}) {
        SCOPED_TRACE(k);
        // The whole list's rows of its first k customers.
        QList<QPair<QString, int>> top;
        QStringList seen;
        for (const auto& row : whole) {
            if (seen.isEmpty() || seen.last() != row.first) {
                if (seen.size() == k)
                    break;
                seen << row.first;
            }
            top << row;
        }
        EXPECT_EQ(listed(kel::openitems::FirstScreenSql(kel::openitems::TSide::Receivables, k)), top);
    }
    exec(c, QStringLiteral("DELETE FROM NALEZNOSC WHERE DOKUMENT LIKE 'ekranowy %'"));
}

} // namespace

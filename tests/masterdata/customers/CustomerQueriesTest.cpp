// The customer card's statements against the company database: what each
// row carries and that the writes reach only their own row.
#include "masterdata/customers/CustomerQueries.h"
#include "tests/masterdata/customers/CustomersFixture.h"

using namespace kel::customers;

namespace kel::test {
namespace {

// Runs the customer card's query functions on rows the tests insert themselves and checks both
// what the reads return and what the writes left in the tables. The first test follows one linked
// and one unlinked user through the salesperson rows and the commission; the second goes through
// contact persons, group links, bank account text and the session release. The second test keeps
// another customer beside the one under test, so a read or write that reached too far would show
// there. Rows are removed at the end, after the last check that needs them.
class CustomerQueries : public CustomersFixture {};

TEST_F(CustomerQueries, SalespersonRowsCarryTheLinkItsCommissionAndTheActiveFlag)
{
    const int firma = customer(unique(QStringLiteral("Handl")));
    const int linked = md().user(unique(QStringLiteral("hl")), QStringLiteral("Ewa"), QStringLiteral("Zając"));
    // This user gets no FIRMA_X_UZYTKOWNIK row, so it is found below only because the query also
    // lists users without a link.
    const int free = md().user(unique(QStringLiteral("hf")));
    exec(QStringLiteral("UPDATE UZYTKOWNIK SET B_AKTYWNY = false WHERE ID = :U"), {free});
    const int link = insertId(main(), QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK, PROGPROC) "
                                                     "VALUES (:F, :U, 7)"), {firma, linked});
    // Runs the query again on each call, so a call after a write sees the stored value and not an
    // earlier list.
    auto find = [&](int User) {
        for (const TSalespersonRow& r : SalespersonRows(main(), firma))
            if (r.UserId == User)
                return r;
        ADD_FAILURE() << "no row of user " << User;
        return TSalespersonRow{};
    };
    const TSalespersonRow a = find(linked);
    EXPECT_TRUE(a.Linked);
    EXPECT_EQ(a.LinkId, link);
    EXPECT_EQ(a.Name, QStringLiteral("Zając Ewa"));
    ASSERT_TRUE(a.Commission.has_value());
    // Only the part before the first point is compared, so 7 and 7.00 both pass whatever scale the
    // column carries.
    EXPECT_EQ(a.Commission->toString().section(QLatin1Char('.'), 0, 0), QStringLiteral("7"));
    EXPECT_TRUE(a.Active);
    const TSalespersonRow b = find(free);
    EXPECT_FALSE(b.Linked);
    EXPECT_EQ(b.LinkId, 0);
    EXPECT_FALSE(b.Commission.has_value());
    EXPECT_FALSE(b.Active);

    // Clearing the commission stores no value rather than zero.
    SetSalespersonCommission(main(), link, std::nullopt);
    EXPECT_FALSE(find(linked).Commission.has_value());
    SetSalespersonCommission(main(), link, 12);
    EXPECT_EQ(value(QStringLiteral("SELECT PROGPROC FROM FIRMA_X_UZYTKOWNIK WHERE ID = :L"), {link}).toDouble(), 12.0);
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = :F"), {firma});
}

TEST_F(CustomerQueries, PersonsGroupsAndTheCardsLookUps)
{
    const int firma = customer(unique(QStringLiteral("Osoby")));
    const int other = customer(unique(QStringLiteral("Obcy")));
    const int anna = insertId(main(), QStringLiteral("INSERT INTO OSOBA (X_FIRMA, IMIE, NAZWISKO) VALUES (:F, 'Anna', 'Nowak')"), {firma});
    // IMIE stays NULL here. In SQL a plain || with NULL gives NULL, so the surname has to survive
    // a missing first name.
    const int bare = insertId(main(), QStringLiteral("INSERT INTO OSOBA (X_FIRMA, NAZWISKO) VALUES (:F, 'Kowal')"), {firma});
    // A person of the other customer; without the filter on X_FIRMA the list below would hold
    // three rows.
    insertId(main(), QStringLiteral("INSERT INTO OSOBA (X_FIRMA, IMIE) VALUES (:F, 'Obca')"), {other});
    const QList<TContactPersonRow> persons = ContactPersonRows(main(), firma);
    ASSERT_EQ(persons.size(), 2);
    // Kowal sorts before Nowak, so the order expected here is not by surname.
    EXPECT_EQ(persons[0].Id, anna);
    EXPECT_EQ(persons[0].FullName, QStringLiteral("Anna Nowak"));
    EXPECT_EQ(persons[1].Id, bare);
    EXPECT_EQ(persons[1].FullName, QStringLiteral("Kowal"));  // no leading blank without a first name

    DeleteContactPerson(main(), anna);
    EXPECT_EQ(ContactPersonRows(main(), firma).size(), 1);
    EXPECT_EQ(ContactPersonRows(main(), other).size(), 1);

    const int g = group(unique(QStringLiteral("GrupaQ")));
    exec(QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:F, :G)"), {firma, g});
    // The same group is looked up for both customers, so the rows must include groups the customer
    // does not belong to, told apart by Linked.
    auto linkedTo = [&](int Customer) {
        for (const TCustomerGroupRow& r : CustomerGroupRows(main(), Customer))
            if (r.Id == g)
                return r.Linked;
        ADD_FAILURE() << "group missing";
        return false;
    };
    EXPECT_TRUE(linkedTo(firma));
    EXPECT_FALSE(linkedTo(other));

    const int bank = insertId(main(), QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA, B_AKTYWNE) VALUES ('Bank Q', '11 2222', 1)"));
    EXPECT_EQ(BankAccountText(main(), bank), QStringLiteral("Bank Q  11 2222"));
    // An ID without a row gives an empty text, not an error.
    EXPECT_EQ(BankAccountText(main(), -1), QString());
    EXPECT_FALSE(CustomerDisplayId(main(), firma).isEmpty());

    // Both customers get the same session value, so releasing by session instead of by customer
    // would clear the second one too.
    exec(QStringLiteral("UPDATE FIRMA SET SESSION_ID = 5 WHERE ID IN (:A, :B)"), {firma, other});
    ReleaseCustomerSession(main(), firma);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA WHERE SESSION_ID IS NULL AND ID = :F"), {firma}), 1);
    // Here count() just reads the single number the statement returns, which is the session value
    // itself.
    EXPECT_EQ(count(QStringLiteral("SELECT SESSION_ID FROM FIRMA WHERE ID = :F"), {other}), 5);

    exec(QStringLiteral("DELETE FROM KONTOBANKOWE WHERE ID = :K"), {bank});
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID IN (:A, :B)"), {firma, other});
    exec(QStringLiteral("DELETE FROM GRUPAFIRM WHERE ID = :G"), {g});
}

} // namespace
} // namespace kel::test

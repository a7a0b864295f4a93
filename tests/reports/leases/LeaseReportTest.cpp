// The lease report offscreen: customers by group, one row per goods item
// and lease date, the active-only box, the printed title.
#include "tests/documents/leases/LeaseFixture.h"

#include "core/MirtDMRoutines.h"
#include "reports/leases/RaportDzierzawy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStandardItemModel>

namespace {

using namespace kel::leasetest;

// Adds leases and customers to the lease fixture, whose pallet and crate serve as the goods.
class LeaseReport : public LeaseFixture {
protected:
    void SetUp() override
    {
        LeaseFixture::SetUp();
        RegisterLeaseReportWindows();
    }
    // Writes a lease with a single line at net price 1. Date and quantity are bound as text and
    // cast by the database, so "1.5" reaches it exactly.
    int leaseOf(int Customer, const QString& Date, bool Active, int Goods, const QString& Qty)
    {
        const int dz = kel::test::insertId(*c, QStringLiteral("INSERT INTO DZ (IDX, NR, DATA, X_FIRMA, B_AKTYWNA) VALUES "
                                                              "(0, 'r', CAST(:D AS timestamp), :F, :A)"),
                                           {Date, Customer, Active});
        kel::test::exec(*c, QStringLiteral("INSERT INTO DZ_X_POZYCJA (X_DZ, X_TOWAR, ILOSC, CENANETTO) "
                                           "VALUES (:D, :T, CAST(:Q AS numeric), 1)"),
                        {dz, Goods, Qty});
        return dz;
    }
    // The test builds its expected rows by calling unique() again with the same name, so that call
    // must give the same result for the same name throughout a test.
    int customerNamed(const QString& Name)
    {
        kel::test::MasterData::Customer cu;
        cu.name = unique(Name);
        cu.shortName = unique(Name);
        return md->customer(cu);
    }
    TRaportDzierzawyForm* report() { return open<TRaportDzierzawyForm>(dwtRaportDzierzawy, 0); }
};

TEST_F(LeaseReport, GroupsDatesAndTheActiveBoxChooseTheRows)
{
    const int grouped = customerNamed(QStringLiteral("Browar"));
    const int loose = customerNamed(QStringLiteral("Sklep"));
    const int group = kel::test::insertId(*c, QStringLiteral("INSERT INTO GRUPAFIRM (NAZWA) VALUES (:N)"),
                                          {unique(QStringLiteral("Hurtownie"))});
    kel::test::exec(*c, QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:F, :G)"),
                    {grouped, group});
    // Two leases of the same goods to the same customer on different dates must stay two rows, 5
    // and 2, and not add up to 7.
    leaseOf(grouped, QStringLiteral("2031-02-01 10:00"), true, pallet, QStringLiteral("5"));
    leaseOf(grouped, QStringLiteral("2031-03-15 09:00"), true, pallet, QStringLiteral("2"));
    leaseOf(loose, QStringLiteral("2031-02-10 12:00"), true, crate, QStringLiteral("1.5"));
    // The one inactive lease; it may appear only when the active-only box is cleared.
    leaseOf(loose, QStringLiteral("2031-02-11 12:00"), false, pallet, QStringLiteral("4"));

    TRaportDzierzawyForm* r = report();
    ASSERT_NE(r, nullptr);
    showActive(r);
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Towary/opakowania wydane w dzierżawę"));
    // At least the entry for all groups and the new group. The database may hold more groups, so
    // the exact number is not checked.
    ASSERT_GE(r->cmbGrupa->count(), 2);
    EXPECT_EQ(r->cmbGrupa->currentText(), QStringLiteral("<Wszystkie>"));
    EXPECT_TRUE(r->chkTylkoAktywne->isChecked());

    const QString b = unique(QStringLiteral("Browar")), s = unique(QStringLiteral("Sklep"));
    const QString p = unique(QStringLiteral("Paleta")), k = unique(QStringLiteral("Skrzynka"));
    // The second case also fixes the order within a customer: goods come before date, so Sklep's
    // Paleta of 11 February precedes its Skrzynka of 10 February. The third case drops Sklep,
    // which is in no group.
    const struct {
        bool AllGroups;
        bool ActiveOnly;
        QStringList Rows;
    } cases[] = {
        {true, true,
         {b + "|" + p + "|5,000|2031-02-01", b + "|" + p + "|2,000|2031-03-15", s + "|" + k + "|1,500|2031-02-10"}},
        {true, false,
         {b + "|" + p + "|5,000|2031-02-01", b + "|" + p + "|2,000|2031-03-15", s + "|" + p + "|4,000|2031-02-11",
          s + "|" + k + "|1,500|2031-02-10"}},
        {false, true, {b + "|" + p + "|5,000|2031-02-01", b + "|" + p + "|2,000|2031-03-15"}},
    };
    for (const auto& t : cases) {
        // Entry 0 stands for all groups. A single group is found by its ID, as its position
        // depends on the other groups present.
        r->cmbGrupa->setCurrentIndex(t.AllGroups ? 0 : r->cmbGrupa->findData(group));
        r->chkTylkoAktywne->setChecked(t.ActiveOnly);
        ASSERT_TRUE(r->Run());
        // Rows of other customers in the database are passed over, while the order among the
        // test's own rows is kept and compared.
        QStringList mine;
        for (const QString& row : r->RowTexts())
            if (row.startsWith(b + "|") || row.startsWith(s + "|"))
                mine << row;
        EXPECT_EQ(mine, t.Rows) << "all groups " << t.AllGroups << ", active only " << t.ActiveOnly;
    }
    EXPECT_TRUE(r->actDrukuj->isEnabled());
    kel::test::processEvents(20);
    EXPECT_FALSE(kel::test::grabToPng(r, QStringLiteral("lease_report")).isEmpty());
    // The date is taken from the database server, as the title is expected to use that day and not
    // the workstation's clock.
    EXPECT_EQ(r->PrintTitle(),
              QStringLiteral("Towary/opakowania w dzierżawie na dzień ") + ShortDateText(ServerDate(*DM)));
}

} // namespace

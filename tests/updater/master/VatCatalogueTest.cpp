// The VAT rates every company holds since the 2011 change: 23 % (basic)
// and 8 % from 2011-01-01, 22/7/3 % ended on 2010-12-31, 5 %, 0 % and the
// exemption always; the rates offered and proposed on a day follow.
#include "platform/db/ScriptProcessor.h"
#include "tests/support/CompanyTest.h"
#include "updater/Catalogue.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

using kel::test::exec;
using kel::test::value;

class VatCatalogue : public kel::test::RolledBackTest {
protected:
    // Every rate as "id|name|rate|start|end|basic", by id.
    QString rates()
    {
        return value(c(), QStringLiteral("SELECT string_agg(concat_ws('|', ID, NAZWA, trim_scale(VAT), "
                                         "COALESCE(START_DATE::date::text, '-'), COALESCE(END_DATE::date::text, '-'), "
                                         "COALESCE(B_PODSTAWOWA, false)), ' / ' ORDER BY ID) FROM VAT"))
            .toString();
    }
    QString offered(const char* Day)
    {
        return value(c(), QStringLiteral("SELECT string_agg(NAZWA, ',' ORDER BY VAT DESC, ID) FROM GET_VAT(CAST(:D AS "
                                         "timestamp), false)"),
                     {QString::fromLatin1(Day)})
            .toString();
    }
    int basic(const char* Day)
    {
        return value(c(), QStringLiteral("SELECT KEL_VAT_PODSTAWOWA(CAST(:D AS timestamp))"), {QString::fromLatin1(Day)})
            .toInt();
    }
    void runRatesScript()
    {
        QString text;
        const kel::updater::Catalogue catalogue = kel::updater::Catalogue::builtIn();
        for (const kel::updater::CatalogueScript& s : catalogue.updates())
            if (s.name.startsWith(QLatin1String("update_20171201")))
                text = s.text;
        ASSERT_FALSE(text.isEmpty());
        kel::db::ScriptProcessor p(&c());
        p.setScript(text);
        p.execute();
    }
};

TEST_F(VatCatalogue, ANewCompanyHoldsTheRatesInForceAndTheEndedOnes)
{
    EXPECT_EQ(rates(), QStringLiteral("-8|8%|8|2011-01-01|-|f / -7|23%|23|2011-01-01|-|t / -6|zw|0|-|-|f / "
                                      "-5|0%|0|-|-|f / -4|3%|3|-|2010-12-31|f / -3|5%|5|-|-|f / "
                                      "-2|7%|7|-|2010-12-31|f / -1|22%|22|-|2010-12-31|f"));
    EXPECT_EQ(offered("2026-03-02 10:00"), QStringLiteral("23%,8%,5%,zw,0%"));
    EXPECT_EQ(offered("2010-12-31 18:00"), QStringLiteral("22%,7%,5%,3%,zw,0%"));
    EXPECT_EQ(offered("2011-01-01 00:00"), QStringLiteral("23%,8%,5%,zw,0%"));
    EXPECT_EQ(basic("2026-03-02 10:00"), -7);
    EXPECT_EQ(basic("2010-06-01 10:00"), -1);
    // Running the change again alters nothing.
    const QString before = rates();
    runRatesScript();
    EXPECT_EQ(rates(), before);
}

// A company that added 23 % by hand keeps it (and it becomes basic); what
// it lacks is added, what it ended itself keeps its end; documents keep
// the ids they hold.
TEST_F(VatCatalogue, ACompanyWithRatesOfItsOwnGetsOnlyWhatItLacks)
{
    // Back to the rates of 2006 plus the company's own changes.
    exec(c(), QStringLiteral("ALTER TABLE VAT DISABLE TRIGGER VAT_BEFORE_DELETE"));
    exec(c(), QStringLiteral("DELETE FROM VAT WHERE ID IN (-8, -7, -5)"));
    exec(c(), QStringLiteral("ALTER TABLE VAT ENABLE TRIGGER VAT_BEFORE_DELETE"));
    exec(c(), QStringLiteral("UPDATE VAT SET START_DATE = NULL, END_DATE = NULL"));
    exec(c(), QStringLiteral("UPDATE VAT SET END_DATE = TIMESTAMP '2011-03-31' WHERE ID = -2"));
    const int own = kel::test::insertId(c(), QStringLiteral("INSERT INTO VAT (NAZWA, VAT) VALUES ('23 %', 23)"));
    const int fs = md().invoice({.customer = md().customer(), .date = QStringLiteral("2009-05-04 10:00")});
    md().invoiceLine(fs, {.goods = md().goods({.vat = -1}), .vat = -1, .netPrice = QStringLiteral("10.00")});

    runRatesScript();

    EXPECT_EQ(rates(), QStringLiteral("-8|8%|8|2011-01-01|-|f / -6|zw|0|-|-|f / -5|0%|0|-|-|f / "
                                      "-4|3%|3|-|2010-12-31|f / -3|5%|5|-|-|f / -2|7%|7|-|2011-03-31|f / "
                                      "-1|22%|22|-|2010-12-31|f / %1|23 %|23|-|-|t")
                           .arg(own));
    EXPECT_EQ(basic("2026-03-02 10:00"), own);
    EXPECT_EQ(value(c(), QStringLiteral("SELECT X_VAT FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs}).toInt(), -1);
}

} // namespace

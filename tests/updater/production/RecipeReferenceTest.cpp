// A production order keeps the recipe it names: the recipe's delete is
// refused while an order uses it, and an order that named a recipe
// deleted before the reference existed names none once the catalogue ran.
#include "platform/db/DbError.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/Transaction.h"
#include "tests/support/CompanyTest.h"
#include "updater/Catalogue.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

using kel::test::exec;
using kel::test::insertId;
using kel::test::value;

class RecipeReference : public kel::test::RolledBackTest {
protected:
    int recipe()
    {
        return insertId(c(), QStringLiteral("INSERT INTO RE (NAZWA, X_TOWAR) VALUES ('Receptura', :T)"),
                        {md().goods()});
    }
    int order(const QVariant& Recipe)
    {
        return insertId(c(), QStringLiteral("INSERT INTO ZP (IDX, NR, X_RE, ILOSC) VALUES (1, 'ZP/1', :R, 1)"),
                        {Recipe});
    }
    void runScript()
    {
        QString text;
        const kel::updater::Catalogue catalogue = kel::updater::Catalogue::builtIn();
        for (const kel::updater::CatalogueScript& s : catalogue.updates())
            if (s.name.startsWith(QLatin1String("update_20180108")))
                text = s.text;
        ASSERT_FALSE(text.isEmpty());
        kel::db::ScriptProcessor p(&c());
        p.setScript(text);
        p.execute();
    }
};

TEST_F(RecipeReference, ARecipeAnOrderUsesIsNotDeleted)
{
    const int used = recipe();
    const int zp = order(used);
    {
        kel::db::Savepoint step(c());
        try {
            exec(c(), QStringLiteral("DELETE FROM RE WHERE ID = :R"), {used});
            ADD_FAILURE() << "the recipe was deleted";
        } catch (const kel::db::DbError& e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("23503"));
        }
    }
    EXPECT_EQ(value(c(), QStringLiteral("SELECT X_RE FROM ZP WHERE ID = :Z"), {zp}).toInt(), used);

    const int unused = recipe();
    exec(c(), QStringLiteral("DELETE FROM RE WHERE ID = :R"), {unused});
    EXPECT_EQ(value(c(), QStringLiteral("SELECT COUNT(*) FROM RE WHERE ID = :R"), {unused}).toInt(), 0);
}

TEST_F(RecipeReference, AnOrderOfADeletedRecipeNamesNoneAfterTheCatalogue)
{
    // The company as it was before: no reference, one order left with the
    // id of a recipe deleted since, one with a recipe that exists.
    exec(c(), QStringLiteral("ALTER TABLE ZP DROP CONSTRAINT ZP_X_RE_FKEY"));
    exec(c(), QStringLiteral("DROP INDEX ZP_X_RE_IDX"));
    const int kept = recipe();
    const int gone = recipe();
    const int keeps = order(kept);
    const int lost = order(gone);
    const int none = order(QVariant());
    exec(c(), QStringLiteral("DELETE FROM RE WHERE ID = :R"), {gone});

    runScript();

    EXPECT_EQ(value(c(), QStringLiteral("SELECT string_agg(COALESCE(X_RE::text, '-'), ',' ORDER BY ID) FROM ZP "
                                        "WHERE ID IN (:A, :B, :C)"),
                    {keeps, lost, none})
                  .toString(),
              QStringLiteral("%1,-,-").arg(kept));
    EXPECT_EQ(value(c(), QStringLiteral("SELECT confdeltype FROM pg_constraint WHERE conname = 'zp_x_re_fkey'")).toString(),
              QStringLiteral("r"));
}

} // namespace

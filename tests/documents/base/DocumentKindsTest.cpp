// The kind and window-type tables against the company database, and the
// mapping that opens a stored kind.
#include "documents/base/DocumentKinds.h"

#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kel;

// Compares the static kind and window-type tables in the code with the company database and with
// expected values written out here. One test walks TYP_DOKUMENTU and DocumentKindRows() side by
// side, and the others need no database: they check the step from kind and subtype to window type,
// the rights of a window type and the link column of a kind. A change to a kind has to be made in
// both the code table and the database, or the first test fails.
TEST(DocumentKinds, TableMatchesTypDokumentuRowForRow)
{
    // A fatal assertion leaves the test at once, so openCompany() is not reached without a
    // cluster.
    ASSERT_TRUE(test::haveCluster()) << "no test cluster";
    auto c = test::openCompany();
    db::Query q(*c, QStringLiteral("SELECT D_RODZAJ, D_DODATEK, SKROT, OPIS FROM TYP_DOKUMENTU ORDER BY ID"));
    q.open();
    const QVector<TDocumentKindRow>& rows = DocumentKindRows();
    ASSERT_EQ(q.recordCount(), rows.size());
    // The rows are paired by position alone, so the code table must keep the ID order of the
    // database. One row inserted in the middle shifts the later pairs and makes them fail as well.
    for (const TDocumentKindRow& row : rows) {
        EXPECT_EQ(q.field(0).asInteger(), row.Kind);
        EXPECT_EQ(q.field(1).asInteger(), row.Subtype) << row.Kind;
        EXPECT_EQ(q.field(2).asString(), row.Abbreviation) << row.Kind;
        EXPECT_EQ(q.field(3).asString(), row.Description) << row.Kind;
        q.next();
    }
    // The shown number is built from the same abbreviation.
    EXPECT_EQ(test::value(*c, QStringLiteral("SELECT KEL_DOC_NR(11, 5, '3/2017')")).toString(),
              QStringLiteral("WZE 3/2017"));
}

TEST(DocumentKinds, KindOpensItsWindowType)
{
    // The subtype counts as well as the kind: kind 3 opens 3, 26, 36 or 37 for subtypes 0 to 3,
    // and nothing (0) for subtype 4. Kinds 17 and 18 open types with other numbers, 32 and 34.
    struct Case {
        int kind, subtype, windowType;
    } const cases[] = {
        {1, 0, 1},   {2, 0, 2},   {3, 0, 3},   {3, 1, 26},  {3, 2, 36}, {3, 3, 37}, {3, 4, 0},  {4, 0, 4},
        {5, 0, 5},   {9, 0, 9},   {10, 2, 10}, {11, 5, 11}, {12, 0, 0}, {13, 0, 13}, {14, 0, 14}, {15, 0, 0},
        {16, 0, 0},  {17, 0, 32}, {18, 0, 34}, {19, 0, 0},  {20, 0, 20}, {21, 0, 0}, {25, 0, 0},  {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentKindToWindowType(c.kind, c.subtype), c.windowType) << c.kind << "/" << c.subtype;
}

TEST(DocumentKinds, InvalidWindowTypesAndRights)
{
    // Types 36 and 37 are refused here although the mapping returns them for kind 3 with subtypes
    // 2 and 3, so a mapped type is not always a valid one.
    for (int t : {0, 12, 15, 16, 17, 18, 19, 36, 37, 255})
        EXPECT_FALSE(IsValidDocumentWindowType(t)) << t;
    for (int t = 1; t <= 35; ++t)
        if (t != 12 && (t < 15 || t > 19))
            EXPECT_TRUE(IsValidDocumentWindowType(t)) << t;

    // The flags do not follow from the rights: type 25 shares 401 and 402 with the warehouse types
    // but has no warehouse flag. Types 31 and 35 use the single right 609 for both viewing and
    // creating.
    struct Case {
        int type, view, create;
        bool warehouse, report;
    } const cases[] = {
        {1, 321, 322, false, false}, {3, 101, 102, false, false}, {4, 201, 202, false, false},
        {7, 311, 312, false, false}, {9, 401, 402, true, false},  {10, 401, 402, true, false},
        {11, 401, 402, true, false}, {14, 401, 402, true, false}, {22, 381, 382, false, false},
        {23, 371, 372, false, false}, {24, 391, 392, false, false}, {25, 401, 402, false, false},
        {26, 101, 102, false, false}, {31, 609, 609, false, true}, {32, 101, 102, false, false},
        {35, 609, 609, false, true},
        // The internal invoice and the correction note are purchase documents.
        {13, 201, 202, false, false}, {21, 201, 202, false, false},
    };
    for (const Case& c : cases) {
        const TDocumentWindowTypeRow* row = FindDocumentWindowType(c.type);
        // Must be fatal, since the row is dereferenced just below.
        ASSERT_NE(row, nullptr) << c.type;
        EXPECT_EQ(RightId(row->ViewRight), c.view) << c.type;
        EXPECT_EQ(RightId(row->CreateRight), c.create) << c.type;
        EXPECT_EQ(row->WarehouseRight, c.warehouse) << c.type;
        EXPECT_EQ(row->Report, c.report) << c.type;
    }
}

TEST(DocumentKinds, LinkColumnOfTheLines)
{
    EXPECT_EQ(DocumentLinkColumn(3), QStringLiteral("X_FS"));
    EXPECT_EQ(DocumentLinkColumn(14), QStringLiteral("X_IW"));
    EXPECT_EQ(DocumentLinkColumn(20), QStringLiteral("X_ZO"));
    for (int kind : {12, 15, 16, 19, 21, 22, 23, 24, 25})
        EXPECT_TRUE(DocumentLinkColumn(kind).isEmpty()) << kind;
}

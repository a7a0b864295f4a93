// The goods-code import: columns found by header or asked for, codes
// matched ignoring case, assignments by hand, and the codes written in one
// transaction that a failure undoes whole.
#include "masterdata/goodstools/ImportKodTowaru.h"

#include "core/MirtDM.h"
#include "core/MirtTransactions.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/XlsFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using kel::test::exec;
using kel::test::recorder;
using kel::test::text;
using kel::test::value;
using kel::ui::ModalResult;
using namespace kel::goodstools;

namespace {

// The tests arrange and check goods through c, the data module's connection, while the logic works
// through own, a second one. What codeOf() reads after an update has therefore already left the
// logic's connection.
class CodeImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kel::test::haveCluster()) << "no test cluster";
        c = kel::test::dataModule().MirtConnection;
        recorder().clear();
        md.emplace(*c);
        // round is static and keeps counting through the tests of one process, so the tags run
        // I1-, I2- and so on. Codes left by an earlier test then can't match the codes of this
        // one.
        tag = QStringLiteral("I%1-").arg(++round);
        own.reset(OpenTransactionConnection(nullptr, false));
        own->setAutoCommit(true);
        logic.emplace(*DM, *own);
        logic->CreateTable();
    }
    // Adds a goods item whose name and symbol are both the tagged name, then sets its code in a
    // second statement. An empty code is stored as NULL and gets no tag.
    int goods(const QString& name, const QString& code)
    {
        const int id = md->goods({.name = tag + name, .symbol = tag + name});
        // The null keeps the string type, so the parameter is bound as a missing text and not as
        // an empty one.
        exec(*c, QStringLiteral("UPDATE TOWAR SET KODTOWARU = :K WHERE ID = :ID"),
             {code.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(tag + code), id});
        return id;
    }
    // Cuts the tag off by its length, so I3-AB12 reads as AB12. It uses the current tag: an item
    // must be read before the tag moves on. A missing code reads as the word NULL, which keeps it
    // apart from an empty one.
    QString codeOf(int id)
    {
        const QVariant v = value(*c, QStringLiteral("SELECT KODTOWARU FROM TOWAR WHERE ID = :ID"), {id});
        return v.isNull() ? QStringLiteral("NULL") : v.toString().mid(tag.size());
    }
    // A sheet of data rows under the usual headers.
    kel::sheet::TSheet sheet(const QList<QStringList>& rows)
    {
        kel::sheet::TSheet s;
        s.Rows << QStringList{QStringLiteral("Kategoria"), QStringLiteral("Nazwa"), QStringLiteral("Kod towaru")};
        for (QStringList r : rows) {
            // An empty code cell stays empty, because a tag alone would turn a blank row into a
            // row with a code. value(2) also copes with a row of fewer than three cells, where
            // r[2] would be out of range.
            if (!r.value(2).isEmpty())
                r[2] = tag + r[2];
            s.Rows << r;
        }
        return s;
    }
    // Lists the logic's rows as code>goods id in their order, without the tag. A row with no goods
    // has the id 0, so a match with item 17 followed by a row without code or match gives
    // AB12>17,>0.
    QString rows()
    {
        QStringList out;
        for (const TImportRow& r : logic->Rows())
            out << r.Code.mid(tag.size()) + QLatin1Char('>') + QString::number(r.GoodsId);
        return out.join(QLatin1Char(','));
    }

    static inline int round = 0;
    kel::db::Connection* c = nullptr;
    std::optional<kel::test::MasterData> md;
    std::unique_ptr<kel::db::Connection> own;
    // Declared after own and so destroyed before it: the logic was built on that connection and
    // must not outlive it.
    std::optional<TImportKodTowaruLogic> logic;
    QString tag;
};

}  // namespace

TEST(CodeImportColumns, HeadersAreFoundByTheirWholeTextInAnyCase)
{
    const QStringList headers{QStringLiteral("Lp"), QStringLiteral("nazwa"), QStringLiteral("Kod towaru"),
                              QStringLiteral(" KATEGORIA"), QStringLiteral("Kategoria"), QStringLiteral("Kod")};
    EXPECT_EQ(TImportKodTowaruLogic::FindColumn(headers, TImportColumn::Category), 4);  // no trimming
    EXPECT_EQ(TImportKodTowaruLogic::FindColumn(headers, TImportColumn::Name), 1);
    EXPECT_EQ(TImportKodTowaruLogic::FindColumn(headers, TImportColumn::Code), 2);
    // Kod is just the beginning of the expected header, so it doesn't count. The window test below
    // relies on the same header to make the form ask for the code column.
    EXPECT_EQ(TImportKodTowaruLogic::FindColumn({QStringLiteral("Kod")}, TImportColumn::Code), -1);
}

TEST_F(CodeImport, MatchesIgnoringCaseAndDropsEmptyRows)
{
    const int a = goods(QStringLiteral("A"), QStringLiteral("ab12"));
    // The numbers are the columns of category, name and code. The second data row is blank in all
    // three and is dropped; the third has a category alone, which is enough to keep it.
    ASSERT_TRUE(logic->Load(sheet({{"Śruby", "A", "AB12"}, {"", "", ""}, {"x", "", ""}, {"y", "", "NOWY"}}), 0, 1, 2,
                            nullptr));
    EXPECT_EQ(rows(), QStringLiteral("AB12>%1,>0,NOWY>0").arg(a));
    QString error;
    ASSERT_TRUE(logic->UpdateCodes(error)) << error.toStdString();
    // The match ignored case, but the update writes the sheet's spelling: the stored ab12 becomes
    // AB12.
    EXPECT_EQ(codeOf(a), QStringLiteral("AB12"));
}

// For a code in the sheet, the update first matters to whoever carries it, in any case of letters:
// they lose it unless the row is assigned to them. In the first case K1 matches both A (K1) and B
// (k1); with the row given to B, A ends with NULL and B with K1. In the second nobody is assigned,
// so A loses K2, while B keeps X because X isn't in the sheet.
TEST_F(CodeImport, TheUpdateMovesEachCodeToItsAssignedGoodsOnly)
{
    struct Case {
        const char* what;
        QString codeA, codeB;       // codes of goods A and B before
        QList<QStringList> sheetRows;
        int assignRow;              // -1: none; else the row given goods B by hand
        bool clearRow0;             // the first row's match removed by hand
        QString afterA, afterB;
    } cases[] = {
        {"a code two goods carry ends on the assigned one", "K1", "k1", {{"", "", "K1"}}, 0, false, "NULL", "K1"},
        {"a row whose match was removed takes the code from all", "K2", "X", {{"", "", "K2"}}, -1, true, "NULL", "X"},
        // B was matched by the second row; given to the first it leaves the
        // second, whose code then is taken from everyone.
        {"assigning B to another row clears it from the row that had it", "P", "Q", {{"", "", "P"}, {"", "", "Q"}}, 0,
         false, "NULL", "P"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The cases share one fixture and reuse the names A and B, so a fresh tag is needed to
        // keep the goods of the previous case from matching.
        tag = QStringLiteral("I%1-").arg(++round);
        const int a = goods(QStringLiteral("A"), k.codeA);
        const int b = goods(QStringLiteral("B"), k.codeB);
        ASSERT_TRUE(logic->Load(sheet(k.sheetRows), 0, 1, 2, nullptr));
        // A copy taken before the edits; the row Ids in it are what Assign() expects, not the row
        // positions.
        const auto loaded = logic->Rows();
        if (k.assignRow >= 0)
            ASSERT_TRUE(logic->Assign(loaded[k.assignRow].Id, b, nullptr));
        // The goods id 0 removes the assignment.
        if (k.clearRow0)
            ASSERT_TRUE(logic->Assign(loaded[0].Id, 0, nullptr));
        // Applies to the last case alone: the second row must lose B as soon as the first row gets
        // it, before anything is written.
        if (k.sheetRows.size() > 1)
            EXPECT_EQ(logic->Rows()[1].GoodsId, 0);
        QString error;
        ASSERT_TRUE(logic->UpdateCodes(error)) << error.toStdString();
        EXPECT_EQ(codeOf(a), k.afterA);
        EXPECT_EQ(codeOf(b), k.afterB);
    }
}

TEST_F(CodeImport, AFailureLeavesTheGoodsUnchangedWithTheServersText)
{
    const int a = goods(QStringLiteral("A"), QStringLiteral("old"));
    // B gets its code before the trigger exists, as the trigger would refuse this update too.
    const int b = goods(QStringLiteral("B"), QStringLiteral("BOOM"));
    // The codes carry the tag in front, hence the pattern that looks at the end of the code. The
    // exception aborts the statement and with it the transaction it runs in.
    exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION TEST_REFUSE_CODE() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN IF NEW.KODTOWARU LIKE '%BOOM' THEN RAISE EXCEPTION 'kod odrzucony'; END IF; "
                            "RETURN NEW; END; $$"), {});
    exec(*c, QStringLiteral("CREATE TRIGGER TEST_REFUSE_CODE BEFORE UPDATE ON TOWAR FOR EACH ROW "
                            "EXECUTE FUNCTION TEST_REFUSE_CODE()"), {});
    ASSERT_TRUE(logic->Load(sheet({{"", "", "old"}, {"", "", "BOOM"}}), 0, 1, 2, nullptr));
    ASSERT_TRUE(logic->Assign(logic->Rows()[0].Id, 0, nullptr));  // would take "old" away from A
    ASSERT_TRUE(logic->Assign(logic->Rows()[1].Id, a, nullptr));  // A would get the refused code
    QString error;
    const bool ok = logic->UpdateCodes(error);
    // The trigger sits on the shared goods table, so it goes right after the call, before the
    // checks and before another test updates goods.
    exec(*c, QStringLiteral("DROP TRIGGER TEST_REFUSE_CODE ON TOWAR"), {});
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Kody towarów nie zostały zmienione:\n")));
    EXPECT_TRUE(error.contains(QStringLiteral("kod odrzucony"))) << error.toStdString();
    // The logic's connection has autocommit on, so A keeps its code just because UpdateCodes()
    // groups its statements in one transaction.
    EXPECT_EQ(codeOf(a), QStringLiteral("old"));
    EXPECT_EQ(codeOf(b), QStringLiteral("BOOM"));
}

TEST_F(CodeImport, TheWindowAsksForAMissingColumnFiltersAndWrites)
{
    const int a = goods(QStringLiteral("A"), QStringLiteral("ab12"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kody.xls"));
    // The first two headers are found despite their capitals, Kod is not. The blank last row is
    // dropped on loading, which leaves two rows for the grid.
    ASSERT_TRUE(kel::test::writeXlsFixture(path, {{"KATEGORIA", "NAZWA", "Kod"},
                                                  {"Śruby", "A", tag + "AB12"},
                                                  {"Śruby", "C", tag + "C1"},
                                                  {"", "", ""}}));
    TImportKodTowaruForm form(nullptr);
    QStringList asked;
    int answer = -1;
    // Stands in for the question about a column. It captures answer by reference, so the test can
    // cancel the first opening with -1 and choose a column in the second.
    form.SetColumnChooser([&](const QStringList& Headers, const QString& Caption, const QString&) {
        asked << Caption;
        EXPECT_EQ(Headers, (QStringList{QStringLiteral("KATEGORIA"), QStringLiteral("NAZWA"), QStringLiteral("Kod")}));
        return answer;
    });
    form.show();
    kel::test::processEvents();

    form.OpenFile(path);  // the code column is cancelled: nothing listed
    EXPECT_EQ(asked, QStringList{QStringLiteral("Wybierz kolumnę z pliku XLS odpowiednią dla kodu towaru")});
    EXPECT_EQ(form.Grid->rowCount(), 0);

    answer = 2;
    form.OpenFile(path);
    ASSERT_EQ(form.Grid->rowCount(), 2);
    // Column 3 shows the matched goods with the tag, while the sheet's name cell is a bare A, so
    // this text comes from the database.
    EXPECT_EQ(form.Grid->item(0, 3)->text(), tag + QStringLiteral("A"));
    // The filter's enum value serves as the combo box index, so the order of the entries must
    // follow TImportFilter.
    form.cbTowary->setCurrentIndex(int(TImportFilter::Unassigned));
    ASSERT_EQ(form.Grid->rowCount(), 1);
    EXPECT_EQ(form.Grid->item(0, 2)->text(), tag + QStringLiteral("C1"));
    form.cbTowary->setCurrentIndex(int(TImportFilter::Assigned));
    ASSERT_EQ(form.Grid->rowCount(), 1);
    EXPECT_EQ(form.Grid->item(0, 2)->text(), tag + QStringLiteral("AB12"));
    form.cbTowary->setCurrentIndex(int(TImportFilter::All));
    kel::test::grabToPng(&form, QStringLiteral("ImportKodTowaruForm"));

    // The answer has to be queued before the click, because the question comes up while the click
    // is handled. Yes also closes the window, which the last check looks at.
    recorder().answer(ModalResult::Yes);
    form.btnOK->click();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Zaktualizowno kody towarowe.\nCzy zamknąć bieżące okno."));
    EXPECT_EQ(codeOf(a), QStringLiteral("AB12"));
    EXPECT_FALSE(form.isVisible());
}

// The sales-price window and its price dialog, offscreen.
#include "tests/masterdata/pricelists/PriceListFixture.h"

#include "masterdata/common/AmountEdit.h"
#include "masterdata/pricelists/EditCeny.h"
#include "masterdata/pricelists/PriceListGrid.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/launchers/FormLauncher.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace kel::test {
namespace {

// Drives the sales-price window and the price dialog it opens, then reads TOWAR back to see what
// was stored. SetUp() creates four goods under one unique tag: one in the first group, two in the
// second, one of them hidden, and one in no group. open() filters the window by that tag, so row
// checks see just these goods. A test that expects the dialog must call onDialog() before
// SetPricesForSelection(), because that call does not return until the modal dialog closes.
class SalesPrices : public PriceListFixture {
protected:
    void SetUp() override
    {
        PriceListFixture::SetUp();
        // A skip raised in the base SetUp() leaves only that function, so it is tested again here
        // before any goods are inserted.
        if (IsSkipped())
            return;
        m_tag = unique(QStringLiteral("Cs"));
        m_groupName = m_tag + QStringLiteral(" grupa");
        // Both groups get the same name on purpose: a grid that grouped by caption instead of ID
        // would merge them.
        m_g1 = insertId(main(), QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N)"), {m_groupName});
        m_g2 = insertId(main(), QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N)"), {m_groupName});
        m_a = item(QStringLiteral("alfa beta"), m_g1);
        m_b = item(QStringLiteral("gamma"), m_g2);
        m_hidden = item(QStringLiteral("ukryty"), m_g2);
        exec(QStringLiteral("UPDATE TOWAR SET UKRYTY = true WHERE ID = :ID"), {m_hidden});
        m_loose = item(QStringLiteral("bez grupy"), 0);
    }
    // Inserts one good whose name starts with the tag. Group 0 means no row in
    // TOWAR_X_GRUPATOWAROW, which puts the good under "<nieprzypisany>".
    int item(const QString& Name, int Group)
    {
        const int id = goods(m_tag + QLatin1Char(' ') + Name, QStringLiteral("5.00"));
        // The markup is on at 30 and no minimum is set, so an untouched good reads "-|t|30" in
        // state().
        exec(QStringLiteral("UPDATE TOWAR SET B_NARZUT = true, NARZUT = 30 WHERE ID = :ID"), {id});
        if (Group)
            exec(QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW, B_GLOWNA) VALUES (:T, :G, "
                                "true)"),
                 {id, Group});
        return id;
    }
    std::unique_ptr<TEditCenyForm> open()
    {
        auto w = std::make_unique<TEditCenyForm>();
        showActive(w.get());
        w->edtFiltr->setText(m_tag);
        return w;
    }
    // The rows as "group caption" or "  goods name" in grid order.
    static QStringList rows(TEditCenyForm& W)
    {
        QStringList out;
        TPriceListGridModel* m = W.grdCeny->Model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << (m->IsGroupRow(r) ? m->CellText(r, 0) : QStringLiteral("  ") + m->Value(r, QStringLiteral("NAZWA")).toString());
        return out;
    }
    // Selects the first Count groups in grid order. "<nieprzypisany>" comes first in the grid but
    // has no positive key, so it is passed over and Count = 1 picks the group of m_a.
    static void selectGroups(TEditCenyForm& W, int Count)
    {
        // The selection below only adds rows, so whatever was selected before has to go first.
        W.grdCeny->clearSelection();
        int picked = 0;
        for (int r = 0; r < W.grdCeny->Model()->rowCount() && picked < Count; ++r)
            if (W.grdCeny->Model()->IsGroupRow(r) && W.grdCeny->Model()->GroupKey(r).toInt() > 0) {
                W.grdCeny->selectionModel()->select(W.grdCeny->Model()->index(r, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
                ++picked;
            }
    }
    // Packs minimum, markup switch and markup into one string, such as "10.00|f|-". concat_ws
    // leaves out NULL arguments, so COALESCE puts "-" in their place and keeps the three positions
    // fixed.
    QString state(int Id)
    {
        return text(QStringLiteral("SELECT concat_ws('|', COALESCE(CENA_MIN::text, '-'), B_NARZUT, "
                                   "COALESCE(NARZUT::text, '-')) FROM TOWAR WHERE ID = :ID"),
                    {Id});
    }
    // Answers "Cenniki towarów" with Body once it shows.
    static void onDialog(std::function<void(TEditCenaMinMaxForm&)> Body)
    {
        // Body runs later, from inside the dialog's event loop, so the lambda keeps its own copy.
        whenModal([Body] {
            auto* d = qobject_cast<TEditCenaMinMaxForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            Body(*d);
            // OK is pressed here, so Body only fills in fields and must not close the dialog
            // itself.
            d->btnOK->click();
        });
    }

    QString m_tag, m_groupName;
    int m_g1 = 0, m_g2 = 0, m_a = 0, m_b = 0, m_hidden = 0, m_loose = 0;
};

TEST_F(SalesPrices, RowsAreGroupedByGroupIdAndTheFilterTakesStars)
{
    auto w = open();
    const QString a = QStringLiteral("  ") + m_tag + QStringLiteral(" alfa beta");
    const QString b = QStringLiteral("  ") + m_tag + QStringLiteral(" gamma");
    const QString loose = QStringLiteral("  ") + m_tag + QStringLiteral(" bez grupy");
    // Two groups of one name stay two groups; hidden goods are not shown.
    EXPECT_EQ(rows(*w), (QStringList{QStringLiteral("<nieprzypisany>"), loose, m_groupName, a, m_groupName, b}));
    // The star spans " alfa ", so the tag followed by "*beta" finds "alfa beta". The group left
    // without matching goods loses its caption row too.
    w->edtFiltr->setText(m_tag + QStringLiteral("*beta"));
    EXPECT_EQ(rows(*w), (QStringList{m_groupName, a}));
    // The question mark stands for the last "a" of "alfa". " beta" still follows it, so the filter
    // need not cover the name to its end.
    w->edtFiltr->setText(m_tag + QStringLiteral(" alf?"));
    EXPECT_EQ(rows(*w), (QStringList{m_groupName, a}));
    grabToPng(w.get(), QStringLiteral("sales-prices"));
}

TEST_F(SalesPrices, AMinimumForTwoGroupsReachesEveryMemberAndClearsTheMarkup)
{
    auto w = open();
    selectGroups(*w, 2);
    onDialog([](TEditCenaMinMaxForm& d) {
        // Only the minimum is typed, yet the markup must go as well: "-|t|30" becomes "10.00|f|-".
        d.edtMin->setText(QStringLiteral("10"));
        grabToPng(&d, QStringLiteral("sales-prices-dialog"));
    });
    w->SetPricesForSelection();
    EXPECT_EQ(state(m_a), QStringLiteral("10.00|f|-"));
    EXPECT_EQ(state(m_b), QStringLiteral("10.00|f|-"));
    // The hidden good has no row in the grid but belongs to the second group, so prices set for a
    // group go by membership and not by visible rows.
    EXPECT_EQ(state(m_hidden), QStringLiteral("10.00|f|-"));
    EXPECT_EQ(state(m_loose), QStringLiteral("-|t|30"));
}

TEST_F(SalesPrices, NothingEnteredStillClearsTheMarkupOfTheChosenGoods)
{
    auto w = open();
    w->grdCeny->clearSelection();
    const int row = w->grdCeny->Model()->RowOfId(m_loose);
    ASSERT_GE(row, 0);
    w->grdCeny->selectRow(row);
    // An empty Body means OK on an untouched dialog.
    onDialog([](TEditCenaMinMaxForm&) {});
    w->SetPricesForSelection();
    EXPECT_EQ(state(m_loose), QStringLiteral("-|f|-"));
    EXPECT_EQ(state(m_a), QStringLiteral("-|t|30"));
}

TEST_F(SalesPrices, GroupsAndGoodsSelectedTogetherAreRefused)
{
    auto w = open();
    selectGroups(*w, 1);
    const int row = w->grdCeny->Model()->RowOfId(m_loose);
    w->grdCeny->selectionModel()->select(w->grdCeny->Model()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // No dialog is awaited here: the mixed selection has to end in one message before any price is
    // asked for.
    w->SetPricesForSelection();
    EXPECT_EQ(shownTexts(), QStringList{pricelists::MixedSelectionText()});
    EXPECT_EQ(state(m_a), QStringLiteral("-|t|30"));
}

TEST_F(SalesPrices, CellsAreWrittenAtOnceAndAMarkupWithoutTheSwitchIsDiscarded)
{
    auto w = open();
    // This changes the row behind the window's back, so the grid needs Refresh() before it knows
    // that the switch is off.
    exec(QStringLiteral("UPDATE TOWAR SET B_NARZUT = false, NARZUT = NULL WHERE ID = :ID"), {m_loose});
    w->grdCeny->Refresh();
    const int row = w->grdCeny->Model()->RowOfId(m_loose);
    ASSERT_GE(row, 0);
    // StoreCell() reports success although nothing is kept: with B_NARZUT false the typed 15 is
    // dropped and NARZUT stays NULL.
    EXPECT_TRUE(w->StoreCell(row, QStringLiteral("NARZUT"), QStringLiteral("15")));
    EXPECT_EQ(state(m_loose), QStringLiteral("-|f|-"));
    // The space separates thousands and the comma decimals, so "1 234,5" is stored as 1234.50.
    EXPECT_TRUE(w->StoreCell(row, QStringLiteral("CENA_MIN"), QStringLiteral("1 234,5")));
    EXPECT_EQ(state(m_loose), QStringLiteral("1234.50|f|-"));
    const int eur = md().currency(unique(QStringLiteral("EUR")), QStringLiteral("€"));
    EXPECT_TRUE(w->StoreCell(row, QStringLiteral("X_WALUTA"), eur));
    EXPECT_EQ(count(QStringLiteral("SELECT X_WALUTA FROM TOWAR WHERE ID = :ID"), {m_loose}), eur);
    EXPECT_FALSE(w->StoreCell(row, QStringLiteral("CENA_MAX"), QStringLiteral("abc")));
    // The list holds exactly one text, so the three accepted cells above raised no message.
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("„abc” nie jest ceną.")});
}

TEST_F(SalesPrices, ClosingWritesTheAuditEntry)
{
    const QString audit = QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = 'Otworzenie cennika głównego'");
    // The log may already hold such entries, so the test compares against this count and not
    // against zero.
    const int before = count(audit);
    {
        auto w = open();
        w->close();
    }
    EXPECT_EQ(count(audit), before + 1);
    // Opened from the menu through its launcher row, modally.
    bool shown = false;
    // ShowEditCenyForm() blocks while the window is modal, so the closing step is queued first.
    // The flag shows that it really ran on the expected window.
    whenModal([&shown] {
        auto* w = qobject_cast<TEditCenyForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        shown = true;
        w->close();
    });
    ShowEditCenyForm(nullptr, true);
    EXPECT_TRUE(shown);
    EXPECT_EQ(count(audit), before + 2);
}

} // namespace
} // namespace kel::test

// The related-document buttons of the document window base: built from the
// window's SQL after the document is loaded, opening each related document
// through the opener on a connection of its own.
#include "tests/documents/base/TestDocumentWindows.h"

#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/SqlHelpers.h"

#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>

using namespace kel;
using kel::test::recorder;

namespace {

// Checks how a document window offers its related documents and what it asks the opener to do when
// one is chosen. Each test stores invoices and goods issues through a second connection, joins
// them in WZ_X_FS and then opens a test window, whose RelatedSql finds the linked rows. The links
// must exist before the window opens, because the buttons are built while it loads. Clicks are
// caught by a RecordingOpener, so the requests can be examined.
class RelatedDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::haveCluster()) << "no test cluster";
        test::dataModule();
        recorder().clear();
        CurrentUserId = -1;
        FloatingWindows = true;
        other = test::openCompany();
        md = std::make_unique<test::MasterData>(*other);
    }
    void TearDown() override
    {
        // Done before the windows are closed, so that the output holds what was recorded during
        // the test and nothing that closing might add.
        if (HasFailure())
            for (const auto& m : recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        test::closeDocumentWindows();
    }

    int issue(const QString& number) { return md->issue({.number = number}); }
    // The RelatedSql of both the invoice and the goods issue window joins through this table, so
    // one row makes each document appear in the other's window.
    void link(int wz, int fs)
    {
        test::exec(*other, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
    }

    TBaseDokumentForm* open(int windowType, const test::TTestWindowSpec& spec, int id)
    {
        return test::openTestWindow(windowType, spec, id);
    }

    // A widget placed in a QToolBar is shown and hidden through the QAction that the toolbar made
    // for it, so the state is read from that action. A button that is not in the toolbar counts as
    // not shown.
    static bool dropDownShown(TBaseDokumentForm* f)
    {
        for (QAction* a : f->PasekDokumentu->actions())
            if (f->PasekDokumentu->widgetForAction(a) == f->btnRelativeDocs)
                return a->isVisible();
        return false;
    }

    // Members are destroyed in reverse order, so md, which is built on this connection, goes
    // first. Keep the order of the two.
    std::unique_ptr<db::Connection> other;
    std::unique_ptr<test::MasterData> md;
};

} // namespace

TEST_F(RelatedDocuments, NoneOneOrSeveralGiveNoButtonASingleButtonOrADropDown)
{
    const struct {
        int issues;
        bool single;
        bool dropDown;
    } cases[] = {{0, false, false}, {1, true, false}, {3, false, true}};
    for (const auto& c : cases) {
        // A new invoice for each case, so links of the earlier cases do not add up. The repeated
        // numbers do no harm, as rows are linked by id.
        const int fs = md->invoice({.number = QStringLiteral("FS 1/2041")});
        QStringList numbers;
        for (int i = 0; i < c.issues; ++i) {
            numbers << QStringLiteral("WZ %1/2041").arg(i + 1);
            link(issue(numbers.last()), fs);
        }
        TBaseDokumentForm* f = open(dwtFS, test::invoiceSpec(0), fs);
        // Must be fatal, because the window is dereferenced from here on.
        ASSERT_NE(f, nullptr) << c.issues;
        EXPECT_EQ(f->btnRelativeDoc->isVisible(), c.single) << c.issues;
        EXPECT_EQ(dropDownShown(f), c.dropDown) << c.issues;
        if (c.single) {
            EXPECT_EQ(f->btnRelativeDoc->text(), numbers.first());
            EXPECT_EQ(f->btnRelativeDoc->toolTip(), QStringLiteral("Otwórz dokument „WZ 1/2041”"));
        }
        QStringList items;
        // The menu stays empty for a single document too: that one is offered by btnRelativeDoc
        // alone, and the menu is filled only when there are several.
        for (QAction* a : f->btnRelativeDocs->menu()->actions())
            items << a->text();
        EXPECT_EQ(items, c.dropDown ? numbers : QStringList()) << c.issues;
        if (c.dropDown) {
            EXPECT_EQ(f->btnRelativeDocs->text(), QStringLiteral("Powiązane dokumenty"));
            EXPECT_EQ(f->btnRelativeDocs->menu()->actions().at(1)->toolTip(),
                      QStringLiteral("Otwórz dokument „WZ 2/2041”"));
            test::grabToPng(f, QStringLiteral("RelatedDocumentsDropDown"));
        }
        EXPECT_EQ(recorder().count(), 0u);
        // Lets the window close without a question, which would otherwise hold up an unattended
        // run.
        f->CloseMode = 1;
        f->close();
        test::processEvents(10);
    }
}

TEST_F(RelatedDocuments, AClickOpensTheDocumentOnAConnectionOfItsOwn)
{
    const int fs = md->invoice({.number = QStringLiteral("FS 2/2041")});
    const int first = issue(QStringLiteral("WZ 7/2041"));
    const int second = issue(QStringLiteral("WZ 8/2041"));
    link(first, fs);
    link(second, fs);
    TBaseDokumentForm* f = open(dwtFS, test::invoiceSpec(0), fs);
    ASSERT_NE(f, nullptr);
    // Created only after the window is open, since open() goes through the opener as well and that
    // request is not the one to be examined.
    test::RecordingOpener opener;
    // RelatedSql sorts by the id of the goods issue, so the entry at index 1 is the one stored
    // second.
    f->btnRelativeDocs->menu()->actions().at(1)->trigger();
    ASSERT_EQ(opener.requests.size(), 1u);
    const auto& r = opener.requests.front();
    EXPECT_EQ(r.WindowType, dwtWZ);
    EXPECT_EQ(r.DocumentId, second);
    EXPECT_FALSE(r.NewDocument);
    EXPECT_FALSE(r.Modal);
    EXPECT_FALSE(r.PrintAtOnce);
    // The new window gets a connection with a transaction already begun and has to release it
    // itself. Together with an owner other than f, this keeps it independent of the window that
    // was clicked.
    EXPECT_TRUE(r.OwnsConnection);
    EXPECT_TRUE(r.InTransaction);
    EXPECT_TRUE(r.Params.isEmpty());
    EXPECT_NE(r.Owner.data(), f);

    // Nothing is opened for a button without its document.
    f->OpenRelatedDocument(11, 0);
    // The other half of the rule: a real id does not help when the kind is 0, which maps to no
    // window type.
    f->OpenRelatedDocument(0, second);
    EXPECT_EQ(opener.requests.size(), 1u);
}

TEST_F(RelatedDocuments, AProFormaInvoiceOpensInProFormaModeAVatInvoiceAsAnInvoice)
{
    const int wz = issue(QStringLiteral("WZ 9/2041"));
    const int proForma = md->invoice({.proforma = true});
    // The window's SQL shows COALESCE(NR, NRPROFORMA), so the pro forma number appears only
    // because this invoice has no NR.
    test::exec(*other, QStringLiteral("UPDATE FS SET NRPROFORMA = 'PRO 4/2041', B_FS = false WHERE ID = :I"), {proForma});
    const int vat = md->invoice({.number = QStringLiteral("FS 5/2041")});
    link(wz, proForma);
    link(wz, vat);
    TBaseDokumentForm* f = open(dwtWZ, test::goodsIssueSpec(), wz);
    ASSERT_NE(f, nullptr);
    const QList<QAction*> items = f->btnRelativeDocs->menu()->actions();
    // The query returns kind 3 for both rows, so the kind alone cannot tell the pro forma from the
    // VAT invoice. Sorting by id puts the pro forma, stored first, at index 0.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("PRO 4/2041"));
    test::RecordingOpener opener;
    items.at(0)->trigger();
    items.at(1)->trigger();
    ASSERT_EQ(opener.requests.size(), 2u);
    EXPECT_EQ(opener.requests[0].WindowType, dwtFS);
    EXPECT_EQ(opener.requests[0].DocumentId, proForma);
    // The mode travels as the only opening parameter. The VAT invoice below uses the same window
    // type and is told apart by its empty list.
    EXPECT_EQ(opener.requests[0].Params, QVariantList{QVariant(FSModeProForma)});
    EXPECT_EQ(opener.requests[1].WindowType, dwtFS);
    EXPECT_EQ(opener.requests[1].DocumentId, vat);
    EXPECT_TRUE(opener.requests[1].Params.isEmpty());
    // The window's own transaction is still usable after its queries.
    EXPECT_TRUE(IsTransactionUsable(*f->Connection()));
}

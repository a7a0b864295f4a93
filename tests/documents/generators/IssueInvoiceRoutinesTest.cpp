// The invoice chosen for an issue's subtype, made on a connection of its own
// from committed issues and handed to the opener; the refusals and
// questions about issues invoiced already; the list's maker and the issue
// window's launchers reaching the routines.
#include "tests/documents/generators/GeneratorFixture.h"

#include "documents/generators/IssueInvoiceRoutines.h"
#include "core/MirtRights.h"
#include "lists/warehouse/IssueList.h"
#include "lists/warehouse/WarehouseListWindows.h"
#include "tests/support/RecordingOpener.h"
#include "ui/launchers/WindowRegistry.h"

#include <QGuiApplication>

using namespace kel::gentest;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// The routines open their own transaction: the issues are committed and
// removed at the end.
class IssueInvoiceRoutines : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        CurrentUserId = -1;  // every right
        // Copies the whole global struct before three of its fields are overwritten, so TearDown
        // can put back every value at once.
        saved = MirtValues;
        MirtValues.X_WALUTA = -1;
        MirtValues.X_FORMAPLATNOSCI = 0;
        MirtValues.KONTOBANKOWE_DEFAULT = 0;
        committed.emplace(*main);
        warehouse = committed->warehouse(QStringLiteral("Fakturowany"), QStringLiteral("MF"));
        customerA = committed->customer({.name = QStringLiteral("Nabywca A")});
        customerB = committed->customer({.name = QStringLiteral("Nabywca B")});
        goods = committed->goods({.name = QStringLiteral("Towar F"), .symbol = QStringLiteral("F1"),
                                  .price = QStringLiteral("10.00")});
    }

    // Rows go before the rows they refer to: the links and lines of an issue, then the issue, then
    // the invoices no link points to any more. The warehouse, customers and goods held by
    // committed go last, since the issues and their lines use them.
    void TearDown() override
    {
        for (int wz : issues) {
            kel::test::exec(*main, QStringLiteral("DELETE FROM WZ_X_FS WHERE X_WZ = :W"), {wz});
            kel::test::exec(*main, QStringLiteral("DELETE FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz});
            kel::test::exec(*main, QStringLiteral("DELETE FROM WZ WHERE ID = :W"), {wz});
        }
        for (int fs : invoices)
            kel::test::exec(*main, QStringLiteral("DELETE FROM FS WHERE ID = :F"), {fs});
        // The master data was built on *main, so it is destroyed before the base TearDown runs.
        committed.reset();
        CurrentUserId = savedUser;
        MirtValues = saved;
        GeneratorFixture::TearDown();
    }

    // Commits an issue with a single line of 2 pieces of F1 and returns its id. A Customer of 0
    // gives an issue without a customer.
    int Issue(int Subtype, int Customer, bool WithLine = true)
    {
        const int wz = committed->issue({.warehouse = warehouse, .date = QStringLiteral("2031-02-01 09:00"),
                                         .customer = Customer, .subtype = Subtype});
        // Noted before the line is added, so TearDown removes the issue even if adding the line
        // fails.
        issues << wz;
        if (WithLine)
            committed->issueLine(wz, goods, QStringLiteral("2"));
        return wz;
    }

    // A committed invoice the issue is linked to.
    void AlreadyInvoiced(int Wz)
    {
        // The invoice has no lines; the WZ_X_FS row alone makes the issue count as invoiced. The
        // number repeats on each call, and one test makes five such invoices, so they can only be
        // told apart by id.
        const int fs = committed->invoice({.customer = customerA, .number = QStringLiteral("FV/ZW/1")});
        invoices << fs;
        kel::test::exec(*main, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {Wz, fs});
    }

    TMirtValues saved;
    // Read when the fixture object is constructed, which is before SetUp puts -1 into
    // CurrentUserId.
    int savedUser = CurrentUserId;
    std::optional<kel::test::MasterData> committed;
    QList<int> issues;
    QList<int> invoices;
    int warehouse = 0, customerA = 0, customerB = 0, goods = 0;
};

// What the opener was asked for, and how many invoice lines the document
// it was handed holds on that connection.
struct InvoiceProbe : kel::test::RecordingOpener {
    // Stays -1 until an invoice is handed over, which keeps "never opened" apart from an invoice
    // with 0 lines.
    int Lines = -1;
    // Counts on the request's own connection, because the new invoice is not committed and main
    // cannot see it. The count comes before the base call, so it does not depend on what the base
    // does with the connection.
    int OpenDocument(const TOpenDocumentRequest& R) override
    {
        if (R.WindowType == 3)
            Lines = kel::test::value(*R.Connection,
                                     QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {R.DocumentId})
                        .toInt();
        return RecordingOpener::OpenDocument(R);
    }
};

// Walks the subtypes: 0, 3, 4 and 5 must end in window type 3, whose document is a row of FS, 2
// must end in type 6, and 1 and 7 must open nothing.
TEST_F(IssueInvoiceRoutines, EachSubtypeGetsItsDocumentOrNothing)
{
    struct Case {
        int Subtype;
        int WindowType;  // 0: nothing opened
    };
    for (const Case c : {Case{0, 3}, Case{3, 3}, Case{4, 3}, Case{5, 3}, Case{2, 6}, Case{1, 0}, Case{7, 0}}) {
        SCOPED_TRACE(c.Subtype);
        recorder().clear();
        const int wz = Issue(c.Subtype, customerA);
        // The opener is not passed to the routine; constructing it is enough for requests to reach
        // it. A fresh one for each case makes the expected size exactly 1 instead of a running
        // total.
        InvoiceProbe opener;
        CreateInvoiceFromWZ(nullptr, wz, c.Subtype, 0);
        if (c.WindowType == 0) {
            EXPECT_TRUE(opener.requests.empty());
            continue;
        }
        // ASSERT, not EXPECT, because front() on an empty container is undefined.
        ASSERT_EQ(opener.requests.size(), 1u);
        const auto& r = opener.requests.front();
        EXPECT_EQ(r.WindowType, c.WindowType);
        EXPECT_GT(r.DocumentId, 0);
        EXPECT_TRUE(r.NewDocument);
        EXPECT_FALSE(r.Modal);
        EXPECT_TRUE(r.OwnsConnection);
        EXPECT_TRUE(r.InTransaction);
        if (c.WindowType == 3) {
            // Issue adds one line of 2 pieces, so the invoice holds one line, not two.
            EXPECT_EQ(opener.Lines, 1);
        }
        // The document was made on the opener's connection only: nothing is
        // left behind once the window gives it up.
        EXPECT_EQ(kel::test::value(*main, QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS WHERE X_WZ = :W"), {wz}).toInt(),
                  0);
        EXPECT_EQ(recorder().count(DialogKind::Error), 0u)
            << (recorder().count() ? recorder().last().text().toStdString() : std::string());
    }
}

TEST_F(IssueInvoiceRoutines, AReturnToTheSupplierOpensItsPurchaseCorrectionById)
{
    const int wz = Issue(2, customerA);
    struct Probe : kel::test::RecordingOpener {
        int LinkedTo = 0;
        int Wz = 0;
        int OpenDocument(const TOpenDocumentRequest& R) override
        {
            // The link row is visible only on the request's connection, inside its open
            // transaction. Comparing its X_KFZ with DocumentId shows that the window receives the
            // id of the correction made for this very issue.
            LinkedTo = kel::test::value(*R.Connection, QStringLiteral("SELECT X_KFZ FROM WZ_X_KFZ WHERE X_WZ = :W"),
                                        {Wz})
                           .toInt();
            return RecordingOpener::OpenDocument(R);
        }
    } opener;
    // A local class cannot use the enclosing function's variable wz, so the id is handed in
    // through a field before the call.
    opener.Wz = wz;
    CreateInvoiceFromWZ(nullptr, wz, 2, 0);
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests.front().WindowType, 6);
    EXPECT_EQ(opener.requests.front().DocumentId, opener.LinkedTo);
}

TEST_F(IssueInvoiceRoutines, IssuesInvoicedAlreadyAreAskedAboutOrRefused)
{
    // WZ, WZW, WZD: the question; No opens nothing and gives the cursor back.
    for (int subtype : {0, 3, 4}) {
        SCOPED_TRACE(subtype);
        const int wz = Issue(subtype, customerA);
        AlreadyInvoiced(wz);
        recorder().clear();
        // Set before the call, because the question is asked and answered inside it.
        recorder().answer(ModalResult::No);
        kel::test::RecordingOpener opener;
        EXPECT_EQ(CreateInvoiceFromWZ(nullptr, wz, subtype, 0), 0);
        EXPECT_TRUE(opener.requests.empty());
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), DialogKind::Question);
        EXPECT_EQ(recorder().last().text(),
                  QStringLiteral("Ten dokument WZ jest już związany z fakturą sprzedaży.\r\n"
                                 "Czy chcesz wygenerować dla niego dodatkową fakturę?"));
        // Qt keeps override cursors on a stack and returns null only when it is empty, so this
        // proves that each cursor set on the way was restored, also on this early exit.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    // Yes goes on to the generator, which invoices an issue's goods once:
    // its refusal is shown and nothing opens.
    const int wz = Issue(0, customerA);
    AlreadyInvoiced(wz);
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    kel::test::RecordingOpener opener;
    EXPECT_EQ(CreateInvoiceFromWZ(nullptr, wz, 0, 0), 0);
    EXPECT_TRUE(opener.requests.empty());
    // Two messages: the question answered with Yes, then the generator's refusal, which is the
    // last one.
    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Dokument wydania")));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // WZE against an invoice, ZEZ against a correction: the refusal alone.
    const int wze = Issue(5, customerA);
    AlreadyInvoiced(wze);
    const int zez = Issue(2, customerA);
    const int kfz = kel::test::value(*main, QStringLiteral("INSERT INTO KFZ (NR, DATA) VALUES ('K/1', LOCALTIMESTAMP) "
                                                           "RETURNING ID"))
                        .toInt();
    kel::test::exec(*main, QStringLiteral("INSERT INTO WZ_X_KFZ (X_WZ, X_KFZ) VALUES (:W, :K)"), {zez, kfz});
    // No answer is prepared here: a single Info message means the user is told and given no
    // choice, unlike the subtypes above.
    for (auto [id, subtype, text] :
         {std::tuple{wze, 5, QStringLiteral("Ten dokument WZE jest już związany z eksportową fakturą sprzedaży.")},
          std::tuple{zez, 2, QStringLiteral("Ten dokument WZ jest już związany z korektą faktury zakupu.")}}) {
        recorder().clear();
        EXPECT_EQ(CreateInvoiceFromWZ(nullptr, id, subtype, 0), 0);
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), DialogKind::Info);
        EXPECT_EQ(recorder().last().text(), text);
    }
    // This opener has been in place since the Yes case, so the check covers both refusals in the
    // loop as well.
    EXPECT_TRUE(opener.requests.empty());
    // TearDown knows nothing of KFZ, so the link and then the correction are removed here, before
    // the issue itself is deleted.
    kel::test::exec(*main, QStringLiteral("DELETE FROM WZ_X_KFZ WHERE X_KFZ = :K"), {kfz});
    kel::test::exec(*main, QStringLiteral("DELETE FROM KFZ WHERE ID = :K"), {kfz});
}

TEST_F(IssueInvoiceRoutines, WithoutTheRightNothingIsMade)
{
    // The issue has a customer and a line and is not invoiced, so the missing right is the only
    // ground for refusing. The list call gets this one id, which rules out differing customers
    // too.
    const int wz = Issue(0, customerA);
    CurrentUserId = 987654;  // a user without any right
    kel::test::RecordingOpener opener;
    EXPECT_EQ(CreateInvoiceFromWZ(nullptr, wz, 0, 0), 0);
    EXPECT_EQ(CreateInvoiceFromWZList(nullptr, {wz}, 0, 0), 0);
    EXPECT_TRUE(opener.requests.empty());
    ASSERT_EQ(recorder().count(), 2u);
    for (const auto& m : recorder().messages())
        EXPECT_EQ(m.kind(), DialogKind::Error);
}

TEST_F(IssueInvoiceRoutines, TheListInvoicesOneCustomersIssuesTogether)
{
    const int a1 = Issue(0, customerA);
    const int a2 = Issue(0, customerA);
    const int b1 = Issue(0, customerB);
    // An issue without a customer counts as different from one with customerA, so pairing it with
    // a1 brings the same refusal as two real customers.
    const int none = Issue(0, 0);
    const QString refusal = QStringLiteral("Wybrane dokumenty mają przypisanych różnych kontrahentów");
    for (const QList<int>& ids : {QList<int>{a1, b1}, QList<int>{a1, none}}) {
        recorder().clear();
        kel::test::RecordingOpener opener;
        EXPECT_EQ(CreateInvoiceFromWZList(nullptr, ids, 0, 0), 0);
        EXPECT_TRUE(opener.requests.empty());
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().text(), refusal);
    }
    recorder().clear();
    InvoiceProbe opener;
    CreateInvoiceFromWZList(nullptr, {a1, a2}, 0, 0);
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests.front().WindowType, 3);
    // Two issues with one line each give 2 invoice lines, although both lines are for the same
    // goods.
    EXPECT_EQ(opener.Lines, 2);

    // One of them on an invoice: the list's own question.
    AlreadyInvoiced(a2);
    recorder().clear();
    recorder().answer(ModalResult::No);
    EXPECT_EQ(CreateInvoiceFromWZList(nullptr, {a1, a2}, 0, 0), 0);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Wśród wybranych dokumentów WZ istnieją takie, które zostały już związane z fakturą "
                             "sprzedaży.\r\nCzy chcesz wygenerować dodatkową fakturę?"));
    // Still the one request from the successful run above; answering No added nothing.
    EXPECT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // WW from the list: nothing.
    const int ww = Issue(1, customerA);
    EXPECT_EQ(CreateInvoiceFromWZList(nullptr, {ww}, 1, 0), 0);
    EXPECT_EQ(opener.requests.size(), 1u);
}

TEST_F(IssueInvoiceRoutines, TheListActionsAndTheWindowLaunchersReachTheRoutines)
{
    RegisterWarehouseListWindows();
    RegisterIssueInvoiceLaunchers();
    ASSERT_TRUE(IssueInvoiceMaker());
    const int a1 = Issue(0, customerA);
    const int a2 = Issue(0, customerA);
    const int zez = Issue(2, customerA);

    InvoiceProbe opener;
    // The same two issues can be invoiced on each pass because nothing is committed, so no pass
    // finds a link left by the one before.
    for (int grouping : {0, 1, 2}) {
        TIssueInvoiceRequest r;
        r.Ids = {a1, a2};
        r.Kind = 0;
        r.Grouping = grouping;
        IssueInvoiceMaker()(r);
    }
    TIssueInvoiceRequest one;
    one.Ids = {zez};
    one.Kind = 2;
    IssueInvoiceMaker()(one);
    // Three requests from the groupings and one from the purchase correction, which came last and
    // is therefore at the back.
    ASSERT_EQ(opener.requests.size(), 4u);
    EXPECT_EQ(opener.requests.back().WindowType, 6);

    // The window's launchers take the issue's stored subtype.
    for (const QString& name : {QStringLiteral("ShowFakturaDoWZForm"), QStringLiteral("ShowFakturaDoWZPoNazwieForm"),
                                QStringLiteral("ShowFakturaDoWZPoWartosciCechyForm")}) {
        SCOPED_TRACE(name.toStdString());
        TLaunchArgs args;
        // Only the issue's id is passed, so the subtype has to come from the database.
        args.Id = a1;
        const size_t before = opener.requests.size();
        EXPECT_TRUE(RunFormLauncher(name, args));
        ASSERT_EQ(opener.requests.size(), before + 1);
        EXPECT_EQ(opener.requests.back().WindowType, 3);
        // One line, as a1 is invoiced alone here, without a2.
        EXPECT_EQ(opener.Lines, 1);
    }
    EXPECT_EQ(recorder().count(DialogKind::Error), 0u);
    // The maker is global and outlives the test, so it is emptied for the tests that follow.
    SetIssueInvoiceMaker({});
}

} // namespace

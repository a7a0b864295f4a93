// The issue of a sales invoice: one issue per warehouse, the question and
// its remembered answer, the shortage dialog, the rebuild, the stocktaking
// date check, the delivery-choice cost rows and a failure half-way.
#include "tests/documents/generators/GeneratorFixture.h"

#include "documents/generators/GeneratorRun.h"
#include "documents/generators/IssueGenerators.h"
#include "documents/pickers/StocktakingCheck.h"
#include "ui/launchers/WindowRegistry.h"

using namespace kel::gentest;
using kel::pickers::CheckCanModifyDocDate;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Adds three warehouses, two goods and a service to the base fixture. The tests change invoice
// lines on tx and compare the issues, links and cost rows that the generator writes there.
class InvoiceIssue : public GeneratorFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because md and tx do not exist until it has run.
        GeneratorFixture::SetUp();
        w1 = md->warehouse(QStringLiteral("Pierwszy"), QStringLiteral("M1"));
        w2 = md->warehouse(QStringLiteral("Drugi"), QStringLiteral("M2"));
        w3 = md->warehouse(QStringLiteral("Trzeci"), QStringLiteral("M3"));
        a = Goods(QStringLiteral("A"));
        b = Goods(QStringLiteral("B"));
        service = Goods(QStringLiteral("U"), 1);
        // 100 of each goods item in each warehouse is the figure the shortage tests count from: a
        // line of 130 is 30 short, one of 60 is covered.
        for (int w : {w1, w2, w3}) {
            Stock(w, a, QStringLiteral("100"));
            Stock(w, b, QStringLiteral("100"));
        }
    }

    int w1 = 0, w2 = 0, w3 = 0, a = 0, b = 0, service = 0;
};

// The expected prices show that the two discounts are added, not multiplied: 0.05 on the invoice
// and 0.10 on the line give 10.00 * (1 - 0.15) = 8.50, where multiplying would give 8.55. Lines
// without a discount of their own come to 9.50.
TEST_F(InvoiceIssue, ThreeWarehousesGiveThreeLinkedIssuesDatedWithTheInvoice)
{
    const int fs = Invoice(QStringLiteral("2031-03-10 10:00"), QStringLiteral("0.05"));
    const int l1 = Line(fs, a, QStringLiteral("2"), w1);
    exec(QStringLiteral("UPDATE FS_X_POZYCJA SET RABAT = 0.10 WHERE ID = :ID"), {l1});
    Line(fs, b, QStringLiteral("3"), w2);
    // The service has no warehouse and must appear on no issue, nor keep the invoice from being
    // marked as issued.
    Line(fs, service, QStringLiteral("1"), 0);
    Line(fs, a, QStringLiteral("4"), w3);
    recorder().answer(ModalResult::Yes);

    const int last = IssueGoodsForFS(nullptr, fs, *tx);

    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy wydać towar z magazynu?"));
    const QList<int> issues = IssuesOf(fs);
    ASSERT_EQ(issues.size(), 3);
    // The return value is the id of the last issue created, which is also the highest, as IssuesOf
    // sorts by id.
    EXPECT_EQ(last, issues.last());
    // PALET is filled on the last issue alone and holds the 3 goods lines written over all the
    // issues; the COALESCE keeps the empty ones from turning their whole entry into null.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(X_MAGAZYN || ' ' || DATA || ' ' || TYP_WYDANIA || ' ' || B_AUTO "
                                  "|| ' ' || COALESCE(PALET, 0), '; ' ORDER BY ID) FROM WZ WHERE ID = ANY(CAST(:I AS integer[]))"),
                   {QStringLiteral("{%1,%2,%3}").arg(issues[0]).arg(issues[1]).arg(issues[2])}),
              QStringLiteral("%1 2031-03-10 10:00:00 0 true 0; %2 2031-03-10 10:00:00 0 true 0; "
                             "%3 2031-03-10 10:00:00 0 true 3")
                  .arg(w1).arg(w2).arg(w3));
    // Consecutive numbers of the invoice date's year.
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(IDX) - MIN(IDX) FROM WZ WHERE ID = ANY(CAST(:I AS integer[]))"),
                    {QStringLiteral("{%1,%2,%3}").arg(issues[0]).arg(issues[1]).arg(issues[2])}),
              2);
    // Each issue's lines start at 1; the price carries both discounts.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(LP || ':' || ILOSC || '@' || CENANETTO, ' ' ORDER BY X_WZ, LP) "
                                  "FROM WZ_X_TOWAR WHERE X_WZ = ANY(CAST(:I AS integer[]))"),
                   {QStringLiteral("{%1,%2,%3}").arg(issues[0]).arg(issues[1]).arg(issues[2])}),
              QStringLiteral("1:2.000@8.5000 1:3.000@9.5000 1:4.000@9.5000"));
    EXPECT_EQ(text(QStringLiteral("SELECT B_WYDANO FROM FS WHERE ID = :F"), {fs}), QStringLiteral("true"));
}

// Two ways to a result of 0: an invoice with nothing but services ends before the question, and
// one with goods ends at the answer No.
TEST_F(InvoiceIssue, NothingIsAskedOrIssuedForServicesOrAfterNo)
{
    const int services = Invoice();
    Line(services, service, QStringLiteral("1"), w1);
    EXPECT_EQ(IssueGoodsForFS(nullptr, services, *tx), 0);
    // The service line does have a warehouse here, so it is the kind of goods that suppresses the
    // question.
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_TRUE(IssuesOf(services).isEmpty());

    const int goods = Invoice();
    Line(goods, a, QStringLiteral("1"), w1);
    recorder().answer(ModalResult::No);
    EXPECT_EQ(IssueGoodsForFS(nullptr, goods, *tx), 0);
    EXPECT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(IssuesOf(goods).isEmpty());
}

TEST_F(InvoiceIssue, TheRememberedAnswerIssuesWithoutAsking)
{
    const int fs = Invoice();
    Line(fs, a, QStringLiteral("1"), w1);
    // The second argument ticks "remember", which is what lets the second invoice go through
    // without a question. SetUp and TearDown clear the remembered answer so that it cannot reach
    // other tests.
    recorder().answer(ModalResult::Yes, true);
    EXPECT_GT(IssueGoodsForFS(nullptr, fs, *tx), 0);
    EXPECT_EQ(recorder().count(), 1u);

    const int next = Invoice();
    Line(next, b, QStringLiteral("1"), w2);
    // Clearing the recorder resets the count, so the zero below speaks for the second invoice
    // alone.
    recorder().clear();
    EXPECT_GT(IssueGoodsForFS(nullptr, next, *tx), 0);
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(IssuesOf(next).size(), 1);
}

TEST_F(InvoiceIssue, AShortageIsIssuedOnlyWhenNegativeStockIsAllowed)
{
    // Negative and Acceptance are company switches, DialogResult is what the shortage dialog
    // returns, and GivenAnswer, when set, stands in for that dialog. Issued is the outcome.
    struct Case {
        bool Negative;
        bool Acceptance;
        int DialogResult;
        std::optional<bool> GivenAnswer;
        bool Issued;
    };
    // Consent counts only together with the Negative switch: the second row says yes in advance
    // and still gets no issue, while the third says yes with the switch on and gets one.
    const Case cases[] = {
        {false, false, mrCancel, std::nullopt, false},  // the dialog offers no way to issue
        {false, false, mrOk, true, false},              // nor does an answer given in advance
        {true, true, mrOk, std::nullopt, true},         // "Zdejmij wszystko", acceptance demanded
        {true, false, mrCancel, std::nullopt, false},   // "Nie twórz dokumentu wydania"
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.Negative << k.Acceptance << k.DialogResult);
        SetMethod(false, k.Negative, k.Acceptance);
        const int fs = Invoice();
        Line(fs, a, QStringLiteral("130"), w1);
        Offered seen;
        // Installed for every case, including the one answered in advance, so that Shown can prove
        // that the dialog stayed closed there.
        AnswerShortage(k.DialogResult, seen);
        TIssueAnswers given;
        given.IssueGoods = true;
        given.ShortageAccepted = k.GivenAnswer;
        const int wz = IssueGoodsForFS(nullptr, fs, *tx, given);
        EXPECT_EQ(wz > 0, k.Issued);
        EXPECT_EQ(IssuesOf(fs).size(), k.Issued ? 1 : 0);
        // The dialog appears exactly when no answer was given beforehand.
        EXPECT_EQ(seen.Shown, !k.GivenAnswer.has_value());
        if (seen.Shown) {
            EXPECT_EQ(seen.NegativeAllowed, k.Negative);
            EXPECT_EQ(seen.Acceptance, k.Acceptance);
            EXPECT_EQ(seen.Rows, 1);
            // 130 ordered against 100 in stock leaves 30, shown with three decimals.
            EXPECT_EQ(seen.FirstMissing, QStringLiteral("30.000"));
        }
    }
}

// Answered in advance, as a save's Prepare answers it, the issue asks and
// shows nothing: goods that ran short since the answers (negative stock not
// allowed) are refused with a text for the window, and nothing is written.
TEST_F(InvoiceIssue, AShortageArisenAfterTheAnswersIsRefusedWithItsTextAndShowsNothing)
{
    SetMethod(false, false);
    const int fs = Invoice();
    const int line = Line(fs, a, QStringLiteral("60"), w1);
    recorder().answer(ModalResult::Yes);
    // 60 of 100 is covered at this moment, so ShortageAccepted comes back true without any dialog.
    // The stale yes is what the rest of the test relies on.
    const TIssueAnswers given = AskIssueGoodsForFS(nullptr, fs, *tx);
    // value_or(false) makes an answer that was not given fail the test just like a No.
    ASSERT_TRUE(given.IssueGoods.value_or(false) && given.ShortageAccepted.value_or(false));
    exec(QStringLiteral("UPDATE FS_X_POZYCJA SET ILOSC = 130 WHERE ID = :ID"), {line});
    recorder().clear();
    // Counted over the whole table, as issues of other origin may already be there; only the
    // difference matters.
    const int issues = count(QStringLiteral("SELECT COUNT(*) FROM WZ"));

    try {
        IssueGoodsForFS(nullptr, fs, *tx, given);
        // FAIL returns from the test body, so the checks further down run only after the expected
        // exception was caught.
        FAIL() << "the issue went through a shortage";
    } catch (const kel::generators::ERefused& e) {
        EXPECT_EQ(e.message(), IssueShortageArisenText());
    }
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ")), issues);
    // A refusal must leave the caller's transaction open and working, since the invoice being
    // saved lives on it.
    EXPECT_TRUE(IsTransactionUsable(*tx));

    // Enough stock again: the same answers issue without a question.
    exec(QStringLiteral("UPDATE FS_X_POZYCJA SET ILOSC = 60 WHERE ID = :ID"), {line});
    EXPECT_GT(IssueGoodsForFS(nullptr, fs, *tx, given), 0);
    EXPECT_EQ(recorder().count(), 0u);
}

// A line without a warehouse joins the issue of the line before it; one
// met before any warehouse stays unissued and so does the invoice.
TEST_F(InvoiceIssue, ALineWithoutAWarehouseJoinsTheIssueBeforeIt)
{
    const int fs = Invoice();
    // Comes before the first line with a warehouse, so there is no issue yet for it to join.
    const int orphan = Line(fs, b, QStringLiteral("1"), 0);
    Line(fs, a, QStringLiteral("2"), w1);
    // Follows the w1 line and so becomes its second position, although the line itself names no
    // warehouse.
    const int joining = Line(fs, b, QStringLiteral("3"), 0);
    Line(fs, a, QStringLiteral("4"), w2);

    EXPECT_GT(CreateWZFromFS(fs, *tx, false), 0);

    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(W.X_MAGAZYN || ':' || X.LP || ':' || X.ILOSC, ' ' ORDER BY W.ID, X.LP) "
                                  "FROM WZ_X_FS L JOIN WZ W ON W.ID = L.X_WZ JOIN WZ_X_TOWAR X ON X.X_WZ = W.ID "
                                  "WHERE L.X_FS = :F"),
                   {fs}),
              QStringLiteral("%1:1:2.000 %1:2:3.000 %2:1:4.000").arg(w1).arg(w2));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_FS_X_POZYCJA = :L"), {joining}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_FS_X_POZYCJA = :L"), {orphan}), 0);
    // One unissued line is enough to keep the whole invoice from being marked as issued.
    EXPECT_EQ(text(QStringLiteral("SELECT B_WYDANO FROM FS WHERE ID = :F"), {fs}), QStringLiteral("false"));
}

TEST_F(InvoiceIssue, AfterZdejmijWszystkoLinesWithoutAWarehouseGetTheChosenOne)
{
    SetMethod(false, true);
    const int fs = Invoice();
    // Short by 30 on purpose, because the chosen warehouse is applied after the shortage dialog
    // has been accepted.
    Line(fs, a, QStringLiteral("130"), w1);
    const int loose = Line(fs, b, QStringLiteral("2"), 0);
    Offered seen;
    AnswerShortage(mrOk, seen);
    TIssueAnswers given;
    given.IssueGoods = true;
    // States that the choice of warehouses is already settled, so the line without one does not
    // bring up the warehouse dialog first.
    given.WarehousesChosen = true;
    given.ShortageWarehouse = w3;

    EXPECT_GT(IssueGoodsForFS(nullptr, fs, *tx, given), 0);

    EXPECT_TRUE(seen.Shown);
    // The chosen warehouse is written back to the invoice line, not just used for the issue.
    EXPECT_EQ(count(QStringLiteral("SELECT X_MAGAZYN FROM FS_X_POZYCJA WHERE ID = :L"), {loose}), w3);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(W.X_MAGAZYN::text, ' ' ORDER BY W.ID) FROM WZ_X_FS L "
                                  "JOIN WZ W ON W.ID = L.X_WZ WHERE L.X_FS = :F"),
                   {fs}),
              QStringLiteral("%1 %2").arg(w1).arg(w3));
}

// Lines without a warehouse go through the warehouse-per-line dialog on
// the invoice's own transaction; a dialog that ends without OK stops.
TEST_F(InvoiceIssue, TheWarehouseDialogDecidesForLinesWithoutOne)
{
    const int fs = Invoice();
    Line(fs, a, QStringLiteral("1"), w1);
    Line(fs, b, QStringLiteral("1"), 0);
    int dialogs = 0;
    kel::db::Connection* on = nullptr;
    int document = 0;
    // The factory writes to the three locals above by reference. Being declared after them, the
    // stub is destroyed before they are.
    TScopedWindow stub(QStringLiteral("ShowEditMagazynDlaPozycjiFormFS"), TEditorFactory([&](const TEditorInputs& In) {
                           ++dialogs;
                           on = In.Connection;
                           document = In.Id;
                           // An empty window stands for a dialog that ended without OK.
                           return TWindow();
                       }));
    recorder().answer(ModalResult::Yes);

    // The question was answered Yes, yet the unfinished warehouse choice still stops the issue.
    EXPECT_EQ(IssueGoodsForFS(nullptr, fs, *tx), 0);

    EXPECT_EQ(dialogs, 1);
    // The dialog has to work on the invoice's own connection, as the uncommitted lines cannot be
    // seen from another one.
    EXPECT_EQ(on, tx.get());
    EXPECT_EQ(document, fs);
    EXPECT_TRUE(IssuesOf(fs).isEmpty());

    // Every line with a warehouse: no dialog.
    exec(QStringLiteral("UPDATE FS_X_POZYCJA SET X_MAGAZYN = :M WHERE X_FS = :F"), {w2, fs});
    recorder().answer(ModalResult::Yes);
    EXPECT_GT(IssueGoodsForFS(nullptr, fs, *tx), 0);
    EXPECT_EQ(dialogs, 1);
}

// With true as its last argument CreateWZFromFS rebuilds. One existing issue has its lines
// rewritten in place and keeps its id, number and date; once there are two, the call returns 0 and
// changes nothing.
TEST_F(InvoiceIssue, RebuildKeepsTheIssueAndTwoIssuesAreLeftAlone)
{
    const int fs = Invoice();
    const int line = Line(fs, a, QStringLiteral("2"), w1);
    const int wz = CreateWZFromFS(fs, *tx, false);
    ASSERT_GT(wz, 0);
    const QString before = text(QStringLiteral("SELECT ID || ' ' || NR || ' ' || IDX || ' ' || DATA FROM WZ WHERE ID = :W"), {wz});
    exec(QStringLiteral("UPDATE FS_X_POZYCJA SET ILOSC = 5 WHERE ID = :ID"), {line});
    // The invoice moves from 10 to 12 March so that an issue which took over the new date would
    // differ from the text saved before.
    exec(QStringLiteral("UPDATE FS SET DATA = CAST('2031-03-12 10:00' AS timestamp) WHERE ID = :ID"), {fs});

    EXPECT_EQ(CreateWZFromFS(fs, *tx, true), wz);
    EXPECT_EQ(text(QStringLiteral("SELECT ID || ' ' || NR || ' ' || IDX || ' ' || DATA FROM WZ WHERE ID = :W"), {wz}), before);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(LP || ':' || ILOSC, ' ') FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz}),
              QStringLiteral("1:5.000"));
    EXPECT_EQ(IssuesOf(fs).size(), 1);

    // A second warehouse's line makes a second issue; a rebuild then
    // changes nothing.
    Line(fs, b, QStringLiteral("1"), w2);
    // The rebuild leaves the first issue in place and returns the id of the one added for w2,
    // which is higher.
    EXPECT_GT(CreateWZFromFS(fs, *tx, true), wz);
    ASSERT_EQ(IssuesOf(fs).size(), 2);
    // Without this change a rebuild that did rewrite the lines could leave the same text and pass
    // unnoticed.
    exec(QStringLiteral("UPDATE FS_X_POZYCJA SET ILOSC = 7 WHERE ID = :ID"), {line});
    const QString lines = text(QStringLiteral("SELECT string_agg(X.X_WZ || ':' || X.LP || ':' || X.ILOSC, ' ' ORDER BY X.ID) "
                                              "FROM WZ_X_TOWAR X JOIN WZ_X_FS L ON L.X_WZ = X.X_WZ WHERE L.X_FS = :F"),
                               {fs});
    EXPECT_EQ(CreateWZFromFS(fs, *tx, true), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(X.X_WZ || ':' || X.LP || ':' || X.ILOSC, ' ' ORDER BY X.ID) "
                                  "FROM WZ_X_TOWAR X JOIN WZ_X_FS L ON L.X_WZ = X.X_WZ WHERE L.X_FS = :F"),
                   {fs}),
              lines);
    EXPECT_EQ(recorder().count(), 0u);
}

// The stocktaking of w2 on 11 March is later than the invoice of 10 March. It blocks w2 alone when
// warehouses are checked one by one, but the generator refuses the whole invoice, so w1 gets no
// issue either.
TEST_F(InvoiceIssue, ALaterStocktakingRefusesAndNothingIsWritten)
{
    const int fs = Invoice(QStringLiteral("2031-03-10 10:00"));
    Line(fs, a, QStringLiteral("1"), w1);
    Line(fs, b, QStringLiteral("1"), w2);
    const int iw = kel::test::insertId(*tx, QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN, NR) "
                                                           "VALUES (CAST('2031-03-11 08:00' AS timestamp), :M, 'IW/1')"),
                                       {w2});
    // The counted item is b, the same goods that the invoice takes from w2.
    exec(QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, STAN, LP) VALUES (:I, :T, 1, 1, 1)"), {iw, b});
    const int issuesBefore = count(QStringLiteral("SELECT COUNT(*) FROM WZ"));

    EXPECT_FALSE(CheckCanModifyDocDate(3, fs, w2, *tx, QDateTime::fromString(QStringLiteral("2031-03-10T10:00:00"), Qt::ISODate)));
    EXPECT_TRUE(CheckCanModifyDocDate(3, fs, w1, *tx, QDateTime::fromString(QStringLiteral("2031-03-10T10:00:00"), Qt::ISODate)));
    try {
        CreateWZFromFS(fs, *tx, false);
        FAIL() << "the issue was not refused";
    } catch (const kel::generators::ERefused& e) {
        EXPECT_EQ(e.message(), StocktakingAfterSourceText());
    }
    EXPECT_EQ(recorder().count(), 0u) << "the window shows the refusal, not the generator";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ")), issuesBefore);
    EXPECT_TRUE(IssuesOf(fs).isEmpty());
}

// With delivery choice the issue line's one cost row is the invoice line's
// chosen batch; with FIFO the database charges the oldest delivery itself.
TEST_F(InvoiceIssue, CostRowsFollowTheInvoiceLinesBatchOnlyWithDeliveryChoice)
{
    // Goods used by no other test line, so the two batches received next are the only ones that
    // can be charged.
    const int g = Goods(QStringLiteral("K"));
    const int older = Stock(w1, g, QStringLiteral("5"), QStringLiteral("3.00"), QStringLiteral("2031-01-02 10:00"));
    const int newer = Stock(w1, g, QStringLiteral("5"), QStringLiteral("4.00"), QStringLiteral("2031-01-03 10:00"));
    for (const bool choice : {true, false}) {
        SCOPED_TRACE(choice);
        SetMethod(choice);
        const int fs = Invoice();
        const int line = Line(fs, g, QStringLiteral("2"), w1);
        // The line picks the newer batch at 4.00. With delivery choice the cost row follows it;
        // without, the same line is charged to the older batch at 3.00.
        exec(QStringLiteral("UPDATE FS_X_POZYCJA SET KOSZT_TYPDOKUMENTU = 10, KOSZT_IDDOKUMENTU = :L, "
                            "CENAZAKUPU = 4.00 WHERE ID = :ID"),
             {newer, line});
        const int wz = CreateWZFromFS(fs, *tx, false);
        ASSERT_GT(wz, 0);
        // The pending recalculation must run before KOSZT is read.
        Settle();
        EXPECT_EQ(text(QStringLiteral("SELECT string_agg(K.TYPDOKUMENTU || ':' || K.X_DOKUMENT_X_TOWAR || ' ' || K.ILOSC || "
                                      "' ' || K.CENAZAKUPU, '; ') FROM KOSZT K JOIN WZ_X_TOWAR X ON X.ID = K.X_WYD_X_TOWAR "
                                      "WHERE K.WYD_TYP = 11 AND X.X_WZ = :W"),
                       {wz}),
                  choice ? QStringLiteral("10:%1 2.000 4.00").arg(newer) : QStringLiteral("10:%1 2.000 3.00").arg(older));
        // Removing the issue and settling again returns the 2 pieces, so the second pass also
        // starts with 5 in each batch.
        exec(QStringLiteral("DELETE FROM WZ WHERE ID = :W"), {wz});
        Settle();
    }
}

// The failure is provoked at the last write, so everything before it has to be undone without
// losing the invoice that the caller wrote earlier in the same transaction.
TEST_F(InvoiceIssue, AFailureHalfWayLeavesNothingAndTheTransactionGoesOn)
{
    const int fs = Invoice();
    Line(fs, a, QStringLiteral("1"), w1);
    Line(fs, b, QStringLiteral("1"), w2);
    // Delivery choice makes the generator write cost rows, which gives the rollback something to
    // undo in KOSZT as well.
    SetMethod(true);
    // Each line takes the lowest receipt line of its own goods and warehouse as its batch; SetUp
    // received one per pair, so the choice is unambiguous.
    exec(QStringLiteral("UPDATE FS_X_POZYCJA P SET KOSZT_TYPDOKUMENTU = 10, KOSZT_IDDOKUMENTU = "
                        "(SELECT MIN(Z.ID) FROM PZ_X_TOWAR Z JOIN PZ ON PZ.ID = Z.X_PZ "
                        "  WHERE Z.X_TOWAR = P.X_TOWAR AND PZ.X_MAGAZYN = P.X_MAGAZYN) WHERE P.X_FS = :F"),
         {fs});
    // The server refuses the count of lines written on the last issue,
    // after the issues, their links, lines and cost rows are written.
    exec(QStringLiteral("CREATE FUNCTION TEST_PALET_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "IF NEW.PALET IS NOT NULL THEN RAISE EXCEPTION 'odmowa palet'; END IF; RETURN NEW; END $$"));
    // Function and trigger are created on tx and disappear with its rollback, as PostgreSQL undoes
    // such definitions too.
    exec(QStringLiteral("CREATE TRIGGER TEST_PALET_ODMOWA BEFORE UPDATE ON WZ FOR EACH ROW "
                        "EXECUTE FUNCTION TEST_PALET_ODMOWA()"));
    const int issues = count(QStringLiteral("SELECT COUNT(*) FROM WZ"));
    const int costs = count(QStringLiteral("SELECT COUNT(*) FROM KOSZT"));

    try {
        CreateWZFromFS(fs, *tx, false);
        FAIL() << "the failure was not thrown";
    } catch (const kel::db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("odmowa palet")));
    }
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ")), issues);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOSZT")), costs);
    EXPECT_TRUE(IssuesOf(fs).isEmpty());
    // PostgreSQL rejects every further statement after an error until a rollback, so this holds
    // only if the generator went back to a savepoint of its own.
    EXPECT_TRUE(IsTransactionUsable(*tx));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs}), 2);
}

} // namespace

// The goods issue's lines and save: the quantity limits, deleting a
// returned line, the customer and carton checks per subtype, the audit
// entry and the generated mark, the print question, a failed line step.
#include "tests/documents/warehouse/DialogLocks.h"
#include "tests/documents/warehouse/IssueFixture.h"

#include "documents/warehouse/IssueLines.h"
#include "tests/support/Offscreen.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

namespace {

using kel::Decimal;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;
using kel::warehouse::IssueQuantityRefusal;
using kel::warehouse::TIssueQuantityInput;

// Exercises the goods issue from a line's quantity to the finished save, partly by calling the
// quantity and carton functions directly and mostly through the window. Every test has a receipt
// of 5 Kawa to issue from. Unsaved state is read through the window's connection and committed
// state through the fixture's connection c, so the choice of connection is part of what a check
// proves. Answers to questions are queued in the recorder before the step that asks them. Several
// tests make a step fail and then save from the same window, to show that its transaction survived
// the failure.
class IssueSave : public kel::issuetest::IssueFixture {
protected:
    void SetUp() override
    {
        IssueFixture::SetUp();
        kawa = Goods(QStringLiteral("Kawa"));
        lot = Receipt(w, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("5"), QStringLiteral("10.00"));
    }

    int kawa = 0;
    int lot = 0;
};

// ---------------------------------------------------------------- quantity

TEST_F(IssueSave, QuantityLimitsOfALine)
{
    const int sugar = Goods(QStringLiteral("Cukier"));
    // A batch of 0.3 gives the limits a case with fractions beside the whole numbers of Kawa.
    const int sugarLot = Receipt(w, QStringLiteral("2017-05-10 10:00"), sugar, QStringLiteral("0.3"), QStringLiteral("2.00"));
    // The lines and their cost rows are written in this transaction and rolled back at the end, so
    // they never reach the other connections.
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    const int wz = IssueHeader(w, QStringLiteral("2017-05-20 10:00"));
    // A delivery-choice line of 2 from the batch of 5 (its row written as the picker writes it).
    const int line = kel::test::insertId(*tx, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP, "
                                                             "KOSZT_TYPDOKUMENTU, KOSZT_IDDOKUMENTU) VALUES (:W, :T, 2, 1, 10, :L)"),
                                         {wz, kawa, lot});
    // The line's hold on the batch: with 2 of the 5 taken, 3 are left for others, while this line
    // itself may still grow to 5.
    WriteChosenCostLot(*tx, true, 11, line, 10, lot, Decimal(10));
    const int sugarLine = kel::test::insertId(*tx, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP, "
                                                                  "KOSZT_TYPDOKUMENTU, KOSZT_IDDOKUMENTU) VALUES (:W, :T, 0.1, 2, 10, :L)"),
                                              {wz, sugar, sugarLot});
    WriteChosenCostLot(*tx, true, 11, sugarLine, 10, sugarLot, Decimal(2));

    // Quantities are kept as text and parsed to Decimal, so 0.1 and 0.3 are exact and a limit is
    // not missed by a binary rounding error.
    struct Case {
        const char* Name;
        bool DeliveryChoice, NegativeStock;
        int Line, Source, Goods;
        const char* Current;
        const char* Value;
        QString Refusal;
    };
    const QString batch = QStringLiteral("Dostępna ilość z dokumentu źródłowego: ");
    const QString stock = QStringLiteral("Dostępna ilość towaru na magazynie: ");
    // The limit counts the line's own quantity back in. Kawa: 2 held and 3 left make 5, so 5
    // passes and 6 is refused with "5,000". Sugar: 0.1 held and 0.2 left make 0.3, so 0.3 passes
    // and 0.4 is refused. Allowed negative stock lifts the upper limit, so 100 passes, but a
    // quantity below zero is refused in either mode.
    const Case cases[] = {
        {"raising above the batch's rest", true, false, line, lot, kawa, "2", "6", batch + QStringLiteral("   5,000")},
        {"up to the batch's rest", true, false, line, lot, kawa, "2", "5", QString()},
        {"lowering", true, false, line, lot, kawa, "2", "1", QString()},
        {"a fraction above its batch", true, false, sugarLine, sugarLot, sugar, "0.1", "0.4", batch + QStringLiteral("   0,300")},
        {"a fraction within its batch", true, false, sugarLine, sugarLot, sugar, "0.1", "0.3", QString()},
        {"above the stock", false, false, line, lot, kawa, "2", "100", stock},
        {"any quantity with negative stock", false, true, line, lot, kawa, "2", "100", QString()},
        {"below zero", false, true, line, lot, kawa, "2", "-1", QStringLiteral("Ilośc nie może być mniejsza od 0")},
        {"below zero, delivery choice", true, false, line, lot, kawa, "2", "-1", QStringLiteral("Ilośc nie może być mniejsza od 0")},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        TIssueQuantityInput in;
        in.DeliveryChoice = t.DeliveryChoice;
        in.NegativeStock = t.NegativeStock;
        in.LineId = t.Line;
        in.SourceKind = 10;
        in.SourceLineId = t.Source;
        in.WarehouseId = w;
        in.GoodsId = t.Goods;
        in.Current = Decimal::parse(QString::fromLatin1(t.Current)).value();
        in.Value = Decimal::parse(QString::fromLatin1(t.Value)).value();
        // Asked on the same transaction, since the lines and their cost rows are not committed and
        // no other connection would see them. An empty string means the quantity is accepted.
        const QString refusal = IssueQuantityRefusal(*tx, in);
        // The stock message is compared by its beginning alone, while the batch messages are
        // compared whole, with the padded number at their end.
        if (t.Refusal == stock)
            EXPECT_TRUE(refusal.startsWith(stock)) << refusal.toStdString();
        else
            EXPECT_EQ(refusal, t.Refusal);
    }
    RollbackTransaction(*tx);
}

TEST_F(IssueSave, TheGridRefusesAQuantityAboveTheStockAndKeepsTheLine)
{
    TDokumentWZForm* f = open(0, {0, w, customer});
    ASSERT_TRUE(f);
    addLine(*f, kawa, QStringLiteral("2"));
    recorder().clear();
    // The column is looked up by its title, as the columns differ between the subtypes.
    const QModelIndex cell = f->LinesModel->index(0, f->LinesModel->ColumnOf(QStringLiteral("Ilość")));
    // A refused edit returns false, shows one message and leaves the cell at 2; the 3 that follows
    // is within the stock of 5 and goes through in the same window.
    EXPECT_FALSE(f->LinesModel->setData(cell, QStringLiteral("100"), Qt::EditRole));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Dostępna ilość towaru na magazynie:")));
    EXPECT_EQ(f->LinesModel->data(cell, Qt::DisplayRole).toString(), QStringLiteral("2"));
    EXPECT_TRUE(f->LinesModel->setData(cell, QStringLiteral("3"), Qt::EditRole));
    EXPECT_EQ(f->LinesModel->data(cell, Qt::DisplayRole).toString(), QStringLiteral("3"));
    // The net weight follows the quantity.
    EXPECT_EQ(Decimal::parse(f->LinesModel->Value(0, QStringLiteral("WAGANETTO")).toString()).value(), Decimal(3));
}

TEST_F(IssueSave, CartonsAreTheQuantityPerCartonRoundedUp)
{
    // 10 by 4 is 2.5 and gives 3, 12 by 4 is exactly 3, and half a piece still needs one carton. A
    // zero quantity per carton gives 0 cartons instead of a division by zero.
    EXPECT_EQ(kel::warehouse::IssueCartonCount(Decimal(10), Decimal(4)), 3);
    EXPECT_EQ(kel::warehouse::IssueCartonCount(Decimal(12), Decimal(4)), 3);
    EXPECT_EQ(kel::warehouse::IssueCartonCount(Decimal::parse(QStringLiteral("0.5")).value(), Decimal(6)), 1);
    EXPECT_EQ(kel::warehouse::IssueCartonCount(Decimal(5), Decimal()), 0);

    // Subtype 4 is the one whose layout has the PCB and carton count columns.
    TDokumentWZForm* f = open(0, {4, w, customer});
    ASSERT_TRUE(f);
    addLine(*f, kawa, QStringLiteral("5"));
    // Writing the quantity per carton recalculates the count: 5 pieces by 2 is 2.5, rounded up to
    // 3.
    EXPECT_TRUE(f->WriteLineValue(0, QStringLiteral("PCB"), QStringLiteral("2")));
    EXPECT_EQ(f->LinesModel->Value(0, QStringLiteral("KARTONOW")).toInt(), 3);
}

TEST_F(IssueSave, AReturnedLineCannotBeDeleted)
{
    const int wz = committedIssue(kawa, QStringLiteral("2"));
    const int returnReceipt = Receipt(w, QStringLiteral("2017-05-21 10:00"), kawa, QStringLiteral("1"), QStringLiteral("10.00"));
    // The return's batch points back at the issue's line.
    kel::test::exec(*c, QStringLiteral("INSERT INTO KOSZT (TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, WYD_TYP, X_WYD_X_TOWAR, ILOSC, "
                                       "CENAZAKUPU) VALUES (11, :L, 10, :R, 1, 10)"),
                    {lastLine, returnReceipt});
    // Opened after the cost row is in place, so the delete finds the return that points at this
    // line.
    TDokumentWZForm* f = open(wz);
    ASSERT_TRUE(f);
    f->EnterEditMode();
    // The delete works on the current line, so one has to be chosen first; without it the refusal
    // would not be about the return.
    f->GridPozycje->setCurrentIndex(f->LinesModel->index(0, 1));
    recorder().clear();
    f->actUsunTowarExecute();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie można usunąć pozycji.\r\nTowar wydany tą pozycją został zwrócony."));
    EXPECT_EQ(f->LineCount(), 1);
}

TEST_F(IssueSave, DeletingALineRenumbersTheRest)
{
    TDokumentWZForm* f = open(0, {0, w, customer});
    ASSERT_TRUE(f);
    addLine(*f, kawa, QStringLiteral("1"));
    addLine(*f, kawa, QStringLiteral("1"));
    addLine(*f, kawa, QStringLiteral("1"));
    // The first line is the one removed, so both remaining lines have to move up: their LP of 2
    // and 3 become 1 and 2.
    f->GridPozycje->setCurrentIndex(f->LinesModel->index(0, 1));
    f->actUsunTowarExecute();
    ASSERT_EQ(f->LineCount(), 2);
    EXPECT_EQ(f->LinesModel->Value(0, QStringLiteral("LP")).toInt(), 1);
    EXPECT_EQ(f->LinesModel->Value(1, QStringLiteral("LP")).toInt(), 2);
    EXPECT_TRUE(f->Modified);
}

// ---------------------------------------------------------------- save checks

TEST_F(IssueSave, OnlyTheInternalIssueSavesWithoutACustomer)
{
    for (int subtype = 0; subtype <= 5; ++subtype) {
        SCOPED_TRACE(subtype);
        // No customer is passed, so the save has nothing to fall back on.
        TDokumentWZForm* f = open(0, {subtype, w});
        ASSERT_TRUE(f);
        // The last argument is the carton number. With it the export issue, subtype 5, also has
        // all its lines need, and the missing customer is what the save refuses.
        addLine(*f, kawa, QStringLiteral("1"), 1);
        recorder().clear();
        f->SaveDocument();
        EXPECT_EQ(f->SaveSucceeded, subtype == 1);
        if (subtype != 1) {
            ASSERT_EQ(recorder().count(), 1u);
            EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie wybrano kontrahenta"));
            // Nothing was numbered and the issue is still there to finish.
            EXPECT_TRUE(f->IsNew);
            // Read through the window's connection: the refused issue is not committed, but its
            // row must still be there in the window's transaction.
            EXPECT_EQ(kel::test::value(*f->Connection(), QStringLiteral("SELECT COUNT(*) FROM WZ WHERE ID = :ID"),
                                       {f->DocumentId})
                          .toInt(),
                      1);
        } else {
            // Read through c, so a count of 1 proves that the save was committed and not merely
            // written.
            EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :ID"),
                                       {f->DocumentId})
                          .toInt(),
                      1);
        }
        f->CloseMode = 1;
        f->close();
    }
}

TEST_F(IssueSave, AnExportIssueNeedsCartonNumbersUnlessItsCartonsAreSummed)
{
    TDokumentWZForm* f = open(0, {5, w, customer});
    ASSERT_TRUE(f);
    // The line gets no carton number, which is what the first save refuses.
    addLine(*f, kawa, QStringLiteral("1"));
    recorder().clear();
    f->SaveDocument();
    EXPECT_FALSE(f->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Muszą być podane numery kartonów (paczek) dla wszystkich pozycji."));
    // With the cartons summed the numbers are no longer asked for, and the same window then saves
    // the same line.
    f->chkGrupujKartony->setChecked(true);
    f->SaveDocument();
    EXPECT_TRUE(f->SaveSucceeded);
}

TEST_F(IssueSave, ALineWithoutQuantityStopsTheSave)
{
    TDokumentWZForm* f = open(0, {0, w, customer});
    ASSERT_TRUE(f);
    addLine(*f, kawa, QStringLiteral("0"));
    recorder().clear();
    f->SaveDocument();
    EXPECT_FALSE(f->SaveSucceeded);
    // More messages may follow, so just the first one is compared.
    ASSERT_GE(recorder().count(), 1u);
    EXPECT_EQ(recorder().messages().front().text(), QStringLiteral("Wydawana ilość towaru musi być większa od 0."));
}

// Every question and refusal of the save comes before the save claims the
// issue, numbers it or locks goods: no other workstation waits on this one
// while the user reads. A refused save stops there; an accepted shortage
// goes on to a saved issue.
TEST_F(IssueSave, TheSavesQuestionsComeBeforeAnythingIsClaimedOrLocked)
{
    // Dialog is the message text or, for the shortage window, the name under which
    // WithShortageAnswered notes it. Saved is both the answer given to the shortage window and the
    // expected outcome.
    struct Case {
        const char* Name;
        bool Customer;
        const char* Quantity;
        bool Saved;
        QString Dialog;
    };
    // A quantity of 8 exceeds the 5 received, so it brings up the shortage window. It still does
    // so in the third case, after the second has been saved.
    const Case cases[] = {
        {"no customer", false, "1", false, QStringLiteral("Nie wybrano kontrahenta")},
        {"a shortage accepted", true, "8", true, QStringLiteral("brak towaru")},
        {"a shortage refused", true, "8", false, QStringLiteral("brak towaru")},
    };
    SetMethod(false, true, true);
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        TDokumentWZForm* f = t.Customer ? open(0, {0, w, customer}) : open(0, {0, w});
        ASSERT_TRUE(f);
        addLine(*f, kawa, QString::fromLatin1(t.Quantity));
        recorder().clear();
        // Created after the line is added, so it notes the dialogs of the save and not those of
        // the preparation. It lives for one case, and its destructor takes the hook off the
        // recorder before the next one.
        kel::warehousetest::TDialogLocks locks(*c, *f->Connection());
        // The case without a customer passes through here as well; its refusal is a plain message,
        // noted by the recorder's hook.
        locks.WithShortageAnswered(t.Saved, [&] { f->SaveDocument(); });
        EXPECT_EQ(f->SaveSucceeded, t.Saved);
        // Checked before Held, because an empty Held proves nothing if the expected dialog was
        // never shown.
        EXPECT_TRUE(locks.Seen.contains(t.Dialog)) << locks.Seen.join(u'|').toStdString();
        EXPECT_TRUE(locks.Held.isEmpty()) << locks.Held.join(u'|').toStdString();
        f->CloseMode = 1;
        f->close();
    }
}

// ---------------------------------------------------------------- audit and the generated mark

TEST_F(IssueSave, TheAuditEntryIsWrittenOnceAndOnlyForAChangeAndAChangeClearsTheGeneratedMark)
{
    const int wz = committedIssue(kawa, QStringLiteral("1"));
    // Marks the issue as generated before the window reads it, so that clearing the mark can be
    // observed later.
    kel::test::exec(*c, QStringLiteral("UPDATE WZ SET B_AUTO = TRUE WHERE ID = :ID"), {wz});
    const QString entry = QStringLiteral("Modyfikacja dokumentu \"WZ W/1\"");
    // Entries are counted from this starting value, so those already present do not disturb the
    // checks.
    const int before = auditEntries(entry);
    TDokumentWZForm* f = open(wz);
    ASSERT_TRUE(f);
    f->EnterEditMode();

    // Unchanged: saved, no entry, still generated.
    f->SaveDocument();
    EXPECT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(auditEntries(entry), before);
    EXPECT_TRUE(kel::test::value(*c, QStringLiteral("SELECT B_AUTO FROM WZ WHERE ID = :ID"), {wz}).toBool());

    // Changed: one entry and no longer generated.
    f->edtOdebral->setText(QStringLiteral("Jan Kowalski"));
    // QLineEdit sends textEdited for typing but not for setText, so the signal is sent by hand;
    // the window takes the change as the user's through it.
    emit f->edtOdebral->textEdited(f->edtOdebral->text());
    ASSERT_TRUE(f->Modified);
    f->SaveDocument();
    EXPECT_TRUE(f->SaveSucceeded);
    EXPECT_EQ(auditEntries(entry), before + 1);
    EXPECT_FALSE(kel::test::value(*c, QStringLiteral("SELECT B_AUTO FROM WZ WHERE ID = :ID"), {wz}).toBool());
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT ODEBRAL FROM WZ WHERE ID = :ID"), {wz}), QStringLiteral("Jan Kowalski"));

    // A second change in the same window: no second entry.
    f->edtOdebral->setText(QStringLiteral("Anna Nowak"));
    emit f->edtOdebral->textEdited(f->edtOdebral->text());
    f->SaveDocument();
    EXPECT_TRUE(f->SaveSucceeded);
    // The count stays at before + 1: the entry belongs to the window's editing and not to each
    // save.
    EXPECT_EQ(auditEntries(entry), before + 1);
}

TEST_F(IssueSave, AnEntryOfAnUndoneSaveIsStillOwed)
{
    // Subtype 5 with a carton number, since the test needs a save that inserts into WZ_KARTON.
    TDokumentWZForm* f = open(0, {5, w, customer});
    ASSERT_TRUE(f);
    addLine(*f, kawa, QStringLiteral("1"), 1);
    // The carton rows written after the audit are refused once: the save and its entry are undone.
    f->Connection()->exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION pg_temp.refuse_once() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "RAISE EXCEPTION 'Odmowa w próbie'; END $$;"
        "CREATE TRIGGER refuse_once BEFORE INSERT ON WZ_KARTON FOR EACH ROW EXECUTE FUNCTION pg_temp.refuse_once()"));
    recorder().clear();
    f->SaveDocument();
    EXPECT_FALSE(f->SaveSucceeded);
    // The entry was rolled back together with the save, so the window must still remember that it
    // owes one; had it noted the entry as written, the next save would leave none.
    EXPECT_TRUE(f->AuditPending());
    // The trigger refuses each insert until it is dropped. It was created in the window's
    // transaction and is still found here, because the failed save undid its own steps and not the
    // whole transaction.
    kel::test::exec(*f->Connection(), QStringLiteral("DROP TRIGGER refuse_once ON WZ_KARTON"));
    f->SaveDocument();
    ASSERT_TRUE(f->SaveSucceeded);
    EXPECT_FALSE(f->AuditPending());
    // The caption is read after the save, when the issue has its number. Exactly one entry means
    // that the undone attempt left nothing behind.
    EXPECT_EQ(auditEntries(QStringLiteral("Utworzenie dokumentu \"%1\"").arg(f->CaptionText)), 1);
}

TEST_F(IssueSave, PrintingFromTheQuestionAfterTheFirstSaveDoesNotAskAgain)
{
    TDokumentWZForm* f = open(0, {0, w, customer});
    ASSERT_TRUE(f);
    addLine(*f, kawa, QStringLiteral("1"));
    recorder().clear();
    // Queued before the click: it answers the print question that follows the first save.
    recorder().answer(ModalResult::Yes);
    bool dialogShown = false;
    // Stands in for the user at the print dialog: notes that it came up, takes its picture and
    // rejects it, so nothing is printed.
    kel::issuetest::whenShown<TMirtPrintDialogForm>([&](TMirtPrintDialogForm& d) {
        dialogShown = true;
        kel::test::grabToPng(&d, QStringLiteral("GoodsIssuePrintDialog"));
        d.reject();
    });
    f->btnOKClick();
    EXPECT_TRUE(dialogShown);
    // Counts the question by its text, as other messages may be recorded too. Printing goes
    // through the window again after Yes, and a second question there would make this 2.
    int asked = 0;
    for (const auto& m : recorder().messages())
        asked += m.text() == QStringLiteral("Czy chcesz wydrukować dokument magazynowy?");
    EXPECT_EQ(asked, 1);
    // The issue has left its new state and carries a real number in place of the new document
    // text, with one creation entry for it.
    EXPECT_FALSE(f->IsNew);
    EXPECT_FALSE(f->NumberText.contains(TBaseDokumentForm::NewDocumentText()));
    EXPECT_EQ(auditEntries(QStringLiteral("Utworzenie dokumentu \"%1\"").arg(f->CaptionText)), 1);
}

// ---------------------------------------------------------------- a failed step

TEST_F(IssueSave, AFailedLineStepIsUndoneShownOnceAndTheIssueStillSaves)
{
    TDokumentWZForm* f = open(0, {5, w, customer});
    ASSERT_TRUE(f);
    // The line starts with carton number 1, the value it must show again after the refused write.
    addLine(*f, kawa, QStringLiteral("1"), 1);
    recorder().clear();
    // A carton number beyond the column's range.
    EXPECT_FALSE(f->WriteLineValue(0, QStringLiteral("NRKARTONU"), QStringLiteral("99999999999")));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    // The model shows the stored number again, not the one that was refused.
    EXPECT_EQ(f->LinesModel->Value(0, QStringLiteral("NRKARTONU")).toInt(), 1);
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, at least to a savepoint. A save that succeeds here shows that the failed step was
    // undone on its own.
    f->SaveDocument();
    EXPECT_TRUE(f->SaveSucceeded);
}


TEST_F(IssueSave, ALineAnotherWorkstationHoldsStopsWithinTheLockLimitAndTheIssueGoesOn)
{
    // A document window waits as long as the numbering does.
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 1);
    // Puts the setting back in a destructor, so it also happens when an ASSERT leaves the test
    // early.
    struct PutBack {
        ~PutBack() { WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 30); }
    } putBack;
    const int wz = committedIssue(kawa, QStringLiteral("1"));
    TDokumentWZForm* f = open(wz);
    ASSERT_TRUE(f);
    f->EnterEditMode();
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    // FOR UPDATE locks the line's row until this connection's transaction ends, as an edit on
    // another workstation would.
    kel::test::value(*other, QStringLiteral("SELECT ID FROM WZ_X_TOWAR WHERE ID = :L FOR UPDATE"), {lastLine});
    recorder().clear();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(f->WriteLineValue(0, QStringLiteral("ILOSC"), QStringLiteral("2")));
    // The bound lies well above the limit set for this test, yet ends the test in failure if the
    // write waits on without one.
    EXPECT_LT(t.elapsed(), 4000);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(kel::db::Connection::LockNotAvailableMessage()))
        << recorder().last().text().toStdString();
    RollbackTransaction(*other);
    // The same write succeeds once the row is free, in the same window and transaction: the
    // refused attempt cost just that step.
    EXPECT_TRUE(f->WriteLineValue(0, QStringLiteral("ILOSC"), QStringLiteral("2")));
    f->SaveDocument();
    EXPECT_TRUE(f->SaveSucceeded);
    // Read through c, so the quantity is committed; trim_scale drops trailing zeros, so the text
    // is plain "2".
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT trim_scale(ILOSC)::text FROM WZ_X_TOWAR WHERE ID = :L"), {lastLine}),
              QStringLiteral("2"));
}

// Two workstations on one issue after "edit anyway": the later save does
// not write over the remarks the other one saved after it read the issue.
TEST_F(IssueSave, ASaveOfAnotherWorkstationSinceThisWindowReadTheIssueIsNotOverwritten)
{
    const int wz = committedIssue(kawa, QStringLiteral("1"));
    // Both windows read the issue before either saves; the save of B then makes what A has read
    // out of date.
    TDokumentWZForm* a = open(wz);
    TDokumentWZForm* b = open(wz);
    ASSERT_TRUE(a && b);
    a->EnterEditMode();
    // Window A is already editing, so B is asked whether to edit anyway; the Yes has to be queued
    // before EnterEditMode.
    recorder().answer(ModalResult::Yes);  // "... modyfikowany na innym stanowisku ..."
    b->EnterEditMode();
    ASSERT_FALSE(b->ViewMode);
    b->memUwagi->setPlainText(QStringLiteral("Edycja B"));
    b->SaveDocument();
    ASSERT_TRUE(b->SaveSucceeded);
    // Clears the question shown to B, so that the count below covers the save of A alone.
    recorder().clear();

    a->memUwagi->setPlainText(QStringLiteral("Edycja A"));
    // A changes a line as well as the remarks, to show that a refused save holds back both.
    ASSERT_TRUE(a->WriteLineValue(0, QStringLiteral("ILOSC"), QStringLiteral("2")));
    recorder().answer(ModalResult::No);
    a->SaveDocument();
    EXPECT_FALSE(a->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), TBaseDokumentForm::SavedElsewhereMessage());
    // The remarks of B stand and the quantity is still 1: neither the header nor the line change
    // of A was committed.
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT UWAGI FROM WZ WHERE ID = :ID"), {wz}), QStringLiteral("Edycja B"));
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT trim_scale(ILOSC)::text FROM WZ_X_TOWAR WHERE ID = :L"), {lastLine}),
              QStringLiteral("1"));
    EXPECT_EQ(a->memUwagi->toPlainText(), QStringLiteral("Edycja A")) << "the window keeps what was typed";
}

}  // namespace

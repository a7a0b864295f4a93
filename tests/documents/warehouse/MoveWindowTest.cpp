// The move window offscreen: opening a new and an existing move, the
// warehouse rules, the substitute and duty layouts, lines through the move
// picker, the save's checks and the internal issue and receipt of a
// substitute move.
#include "tests/documents/warehouse/DialogLocks.h"
#include "tests/documents/warehouse/MoveFixture.h"

#include "documents/lines/LineEditors.h"
#include "documents/pickers/MovePicker.h"
#include "documents/pickers/PickerWindows.h"
#include "documents/warehouse/MoveLines.h"
#include "platform/db/QueryModel.h"
#include "tests/support/Offscreen.h"
#include "ui/DecimalEdit.h"
#include "ui/print/MirtPrintDialog.h"

#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

using kel::Decimal;
using kel::movetest::whenShown;
using kel::test::recorder;
using kel::ui::ModalResult;

// Drives the move window through opening, editing and saving, and compares its widgets and
// messages with what the database holds. A window works in its own transaction on its own
// connection, while scalar reads through the fixture's connection c, so a count of 0 there means
// that nothing was committed. The recorder keeps the messages and hands out answers queued
// beforehand, so tests clear it before a step whose messages they check and queue an answer before
// the action that asks. Windows are closed or discarded before the next one opens, because a
// leftover edit mark counts as another workstation's.
class MoveWindow : public kel::movetest::MoveFixture {
protected:
    // Gives an empty text when nothing was recorded, so a missing message fails the comparison
    // instead of reading the last entry of an empty recorder.
    QString lastMessage() const { return recorder().count() ? recorder().last().text() : QString(); }
    // Meant for counts: a null or non-numeric result also becomes 0 through toInt. It sees
    // committed rows only, not a window's pending ones.
    int scalar(const QString& Sql, const QVariantList& Params)
    {
        return kel::test::value(*c, Sql, Params).toInt();
    }
};

TEST_F(MoveWindow, ANewMoveStartsWithTheGivenTargetNoSourceAndTheSubstituteSetting)
{
    // Written before the window opens, because SetUp has switched the setting off and a new move
    // takes its starting state from it.
    WriteSettingBool(QStringLiteral("MMZAMIEN"), true);
    TDokumentMMForm* f = open(0, {to});
    ASSERT_TRUE(f);
    // The draft has its id before any save, which is what lets addLine attach lines to it inside
    // the window's transaction.
    ASSERT_GT(f->DocumentId, 0);
    EXPECT_EQ(f->TargetWarehouseId(), to);
    EXPECT_EQ(f->SourceWarehouseId(), 0);
    EXPECT_EQ(f->lblDokument->text(), QStringLiteral("PRZESUNIĘCIE MIĘDZYMAGAZYNOWE"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("MM - Nowy dokument"));
    // The substitute button is down and its quantity column replaces the plain one.
    EXPECT_TRUE(f->btnZamiennik->isChecked());
    EXPECT_TRUE(f->Substitute());
    EXPECT_TRUE(f->FieldShown(QStringLiteral("ILOSC_ZAMIENNIK")));
    EXPECT_TRUE(f->FieldShown(QStringLiteral("ZAMIENNIK")));
    EXPECT_FALSE(f->FieldShown(QStringLiteral("ILOSC")));
    EXPECT_FALSE(f->FieldShown(QStringLiteral("CLO")));
    // Other workstations do not see it until it is saved.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MM WHERE ID = :ID"), {f->DocumentId}), 0);
    // Turning it off is stored for the next new move.
    f->btnZamiennik->setChecked(false);
    EXPECT_FALSE(f->Substitute());
    EXPECT_TRUE(f->FieldShown(QStringLiteral("ILOSC")));
    EXPECT_FALSE(f->FieldShown(QStringLiteral("ZAMIENNIK")));
    // The default passed here is true, so a setting that was never written would fail the check;
    // only a stored false passes.
    EXPECT_FALSE(ReadSettingBool(QStringLiteral("MMZAMIEN"), true));
}

TEST_F(MoveWindow, TabRunsDownTheWarehousesThenTheDateAndTheOptionsBeforeTheLines)
{
    TDokumentMMForm* f = open(0, {to});
    ASSERT_TRUE(f);
    // The whole chain is compared as one string, so a widget added, renamed or moved in the tab
    // order needs a change here. The tab bar and its two scroll buttons are Qt's own children and
    // carry names given by Qt.
    EXPECT_EQ(kel::test::tabChain(f).toStdString(),
              "btnRelativeDocs ScrollBox cmbProfil cmbMagazyn1 cmbMagazyn2 edtData edtOdebral btnZamiennik btnClo edtClo "
              "btnWyprowadzIlosc GridPozycje qt_tabwidget_tabbar ScrollLeftButton ScrollRightButton memUwagi edtKopie chkLogo "
              "btnWczytajZKolektora");
}

TEST_F(MoveWindow, AnInactiveTargetIsNotKeptOnANewMove)
{
    const int closed = Warehouse(QStringLiteral("Zamknięty"), false);
    TDokumentMMForm* f = open(0, {closed});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->TargetWarehouseId(), 0);
    // findData gives -1 when no entry carries the value, so the inactive warehouse is not merely
    // unselected but cannot be picked from the list either.
    EXPECT_EQ(f->cmbMagazyn2->findData(closed), -1);
}

TEST_F(MoveWindow, MissingOrEqualWarehousesRefuseLinesAndTheSave)
{
    struct Case {
        const char* Name;
        bool Source, Target, Same;
        const char* AddText;
        // Null stands for the same text that adding a line shows. A missing warehouse has its own
        // message at the save, two equal ones do not.
        const char* SaveText;
    };
    // Taken from the window's own code rather than typed out, so a change of wording does not
    // break the test. Adding a line shows this text in all three cases.
    const QString both = kel::warehouse::MoveWarehousesText();
    const Case cases[] = {
        {"no source", false, true, false, nullptr, "Nie wybrano magazynu"},
        {"no target", true, false, false, nullptr, "Nie wybrano magazynu"},
        {"the same warehouse", true, true, true, nullptr, nullptr},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        recorder().clear();
        TDokumentMMForm* f = open(0, {to});
        ASSERT_TRUE(f);
        // The pairs come out as 0 and the target for no source, the source and 0 for no target,
        // and the source twice for the same warehouse.
        chooseWarehouses(*f, t.Source ? from : 0, t.Target ? (t.Same ? from : to) : 0);
        // The window was opened with a target, so this case also empties the field itself instead
        // of relying on the combo box alone.
        if (!t.Target)
            f->QDokument->setValue(QStringLiteral("X_MAGAZYN2"), QVariant());
        f->PostHeader();
        f->actDodajPozycjeExecute();
        EXPECT_EQ(lastMessage(), both);
        EXPECT_EQ(f->LineCount(), 0);
        // Without this the refusal of the line would still be the last message, and for two equal
        // warehouses, where both texts are the same, a silent save would pass.
        recorder().clear();
        f->SaveDocument();
        EXPECT_FALSE(f->SaveSucceeded);
        EXPECT_EQ(lastMessage(), t.SaveText ? QString::fromUtf8(t.SaveText) : both);
        f->CloseMode = 1;
        f->close();
    }
}

// The move's questions and refusals come before its save claims, numbers
// or locks anything: a refused save stops there, an accepted shortage goes
// on to a saved move.
TEST_F(MoveWindow, TheSavesQuestionsComeBeforeAnythingIsClaimedOrLocked)
{
    struct Case {
        const char* Name;
        const char* Quantity;
        // Serves twice: as the answer given to the shortage question and as the expected outcome
        // of the save.
        bool Saved;
        QString Dialog;
    };
    // The source received 10 pieces, so 12 is short by 2 and raises the question, while 0 is
    // refused with a plain message. The accepted move is committed, which leaves the source no
    // better stocked for the refused case after it.
    const Case cases[] = {
        {"a line without a quantity", "0", false, QStringLiteral("Przenoszona ilość towaru musi być większa od 0.")},
        {"a shortage accepted", "12", true, QStringLiteral("brak towaru")},
        {"a shortage refused", "12", false, QStringLiteral("brak towaru")},
    };
    SetMethod(false, true, true);
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        TDokumentMMForm* f = open(0, {to});
        ASSERT_TRUE(f);
        chooseWarehouses(*f, from, to);
        addLine(*f, kawa, QString::fromLatin1(t.Quantity));
        recorder().clear();
        kel::warehousetest::TDialogLocks locks(*c, *f->Connection());
        // The save runs inside the callback because its dialogs come up during that call, and they
        // must be answered and observed while the save is waiting on them.
        locks.WithShortageAnswered(t.Saved, [&] { f->SaveDocument(); });
        EXPECT_EQ(f->SaveSucceeded, t.Saved);
        EXPECT_TRUE(locks.Seen.contains(t.Dialog)) << locks.Seen.join(u'|').toStdString();
        // The collected locks are printed on failure, so the output names what was held while a
        // dialog stood open.
        EXPECT_TRUE(locks.Held.isEmpty()) << locks.Held.join(u'|').toStdString();
        discard(f);
    }
}

TEST_F(MoveWindow, LinesComeThroughTheMovePickerAndLockTheWarehousesUntilTheLastIsDeleted)
{
    RegisterPickerWindows();
    TDokumentMMForm* f = open(0, {to});
    ASSERT_TRUE(f);
    chooseWarehouses(*f, from, to);
    // Drops any mark left by choosing the warehouses, so that the later check of Modified proves
    // the added line set it.
    f->SetModified(false);
    bool accepted = false;
    // Both handlers are set before the step that opens their window, since that step does not
    // return until the window has ended. The outer one drives the picker, the inner one the
    // quantity editor that accepting a row brings up.
    whenShown<TSelectTowarDoPrzesunieciaForm>([&](TSelectTowarDoPrzesunieciaForm& p) {
        const int row = p.QList->findRow(QStringLiteral("id"), kawa);
        // If the goods are not listed, accepted stays false and the picker is still rejected
        // below, so the test fails at its assertion instead of hanging in an open dialog.
        if (row >= 0) {
            p.GridListaViewTable->setCurrentIndex(p.QList->index(row, 0));
            whenShown<TEditTowarDoMMPozycjaForm>([](TEditTowarDoMMPozycjaForm& e) {
                e.edtIlosc->setValue(Decimal(4));
                e.btnOK->click();
            });
            accepted = p.AcceptCurrent();
        }
        // Ends the picker in both cases; the line taken by AcceptCurrent stays in the move
        // although the picker itself is rejected.
        p.reject();
    });
    f->actDodajPozycjeExecute();
    ASSERT_TRUE(accepted);
    ASSERT_EQ(f->LineCount(), 1);
    EXPECT_EQ(f->LinesModel->Value(0, QStringLiteral("LP")).toInt(), 1);
    EXPECT_EQ(Decimal::parse(f->LinesModel->Value(0, QStringLiteral("ILOSC")).toString()).value(), Decimal(4));
    EXPECT_TRUE(f->Modified);
    EXPECT_FALSE(f->cmbMagazyn1->isEnabled());
    EXPECT_FALSE(f->cmbMagazyn2->isEnabled());
    EXPECT_FALSE(f->btnZamiennik->isEnabled());

    // A second line, then both deleted: the question first, a No keeps the line.
    addLine(*f, kawa, QStringLiteral("1"));
    // The delete action works on the current row, and addLine has just re-read the lines, so the
    // row is chosen explicitly.
    f->GridPozycje->setCurrentIndex(f->LinesModel->index(0, 1));
    // One queued answer serves one question, so each delete below queues its own first.
    recorder().answer(ModalResult::No);
    f->actUsunPozycjeExecute();
    EXPECT_EQ(f->LineCount(), 2);
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Usunięcie pozycji spowoduje przeniesienie numerów seryjnych")));
    recorder().answer(ModalResult::Yes);
    // This removes the first line. The one that stays was written by addLine with LP 2, one above
    // the highest, so the LP of 1 found below can only come from renumbering.
    f->actUsunPozycjeExecute();
    ASSERT_EQ(f->LineCount(), 1);
    // The remaining line is renumbered.
    EXPECT_EQ(f->LinesModel->Value(0, QStringLiteral("LP")).toInt(), 1);
    EXPECT_FALSE(f->cmbMagazyn1->isEnabled());
    recorder().answer(ModalResult::Yes);
    // The current row is not set again here: after the previous delete the window itself must
    // stand on the remaining line, or there would be nothing to delete.
    f->actUsunPozycjeExecute();
    EXPECT_EQ(f->LineCount(), 0);
    EXPECT_TRUE(f->cmbMagazyn1->isEnabled());
    EXPECT_TRUE(f->cmbMagazyn2->isEnabled());
    EXPECT_TRUE(f->btnZamiennik->isEnabled());
}

TEST_F(MoveWindow, AnExistingMoveOpensWithItsWarehousesFixedAndItsInvoiceNamed)
{
    // Committed through c with a duty of 5 and the number 7, which is where the checked duty
    // button and the title MM 7 below come from.
    const int mm = committedMove(QStringLiteral("2"), QStringLiteral("5"));
    kel::test::MasterData::Invoice inv;
    inv.customer = md->customer();
    inv.number = QStringLiteral("12");
    const int fs = md->invoice(inv);
    kel::test::exec(*c, QStringLiteral("INSERT INTO MM_X_FS (X_MM, X_FS) VALUES (:M, :F)"), {mm, fs});
    // The expected number is built by the database function, so the test does not repeat the
    // numbering format.
    const QString invoiceNumber =
        kel::test::value(*c, QStringLiteral("SELECT KEL_DOC_NR(3, 0, NR) FROM FS WHERE ID = :F"), {fs}).toString();
    TDokumentMMForm* f = open(mm);
    ASSERT_TRUE(f);
    // A stored move opens for viewing only, with its option buttons hidden rather than disabled;
    // EnterEditMode is needed before anything can be changed.
    EXPECT_TRUE(f->ViewMode);
    kel::test::grabToPng(f, QStringLiteral("MoveSaved"));
    EXPECT_FALSE(f->cmbMagazyn1->isEnabled());
    EXPECT_FALSE(f->cmbMagazyn2->isEnabled());
    EXPECT_TRUE(f->btnZamiennik->isHidden());
    EXPECT_TRUE(f->btnClo->isHidden());
    // A duty above 0 has the duty button down and its columns shown.
    EXPECT_TRUE(f->btnClo->isChecked());
    EXPECT_TRUE(f->FieldShown(QStringLiteral("CENANETTOCLO")));
    EXPECT_EQ(f->lblFaktura->text(), QStringLiteral("Z tego dokumentu wystawiono fakturę %1").arg(invoiceNumber));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("MM 7"));
    f->EnterEditMode();
    EXPECT_FALSE(f->ViewMode);
    EXPECT_FALSE(f->btnClo->isHidden());
    // The duty may still be changed when editing, but the substitute button stays hidden, so the
    // user cannot switch the kind of this stored move.
    EXPECT_TRUE(f->btnZamiennik->isHidden());
    // Lines are there: the warehouses stay fixed in edit mode too.
    EXPECT_FALSE(f->cmbMagazyn1->isEnabled());
}

TEST_F(MoveWindow, ATypedDutyFollowsIntoEveryLineAndTheTotalsAndTurningItOffClearsIt)
{
    // Four pieces at the fixture's price of 10 and no duty, so the stock value starts at 40.
    const int mm = committedMove(QStringLiteral("4"));
    TDokumentMMForm* f = open(mm);
    ASSERT_TRUE(f);
    f->EnterEditMode();
    // Needed for the typing and for the visibility check further down: children of a window that
    // is not shown are never visible, so that check would pass without proving anything.
    f->show();
    EXPECT_FALSE(f->FieldShown(QStringLiteral("CLO")));
    f->btnClo->setChecked(true);
    EXPECT_TRUE(f->Modified);
    for (const char* field : {"CLO", "CENANETTOCLO", "WARTOSCCLA", "CLO_STAWKA"})
        EXPECT_TRUE(f->FieldShown(QString::fromLatin1(field))) << field;
    EXPECT_FALSE(f->edtClo->isHidden());
    // Typed as the user types it: every keystroke posts and re-reads.
    f->edtClo->clear();
    // Half-typed texts such as "2" or "20," are posted on the way, and the re-read must not
    // reformat the field under the cursor, or the following keys would land in the wrong place.
    QTest::keyClicks(f->edtClo, QStringLiteral("20,00"));
    EXPECT_EQ(f->QDokument->field(QStringLiteral("CLO")).asDecimal(), Decimal(20));
    EXPECT_EQ(f->edtClo->text(), QStringLiteral("20,00"));
    // One line carries the whole duty: 20 over 4 pieces.
    ASSERT_EQ(f->LineCount(), 1);
    EXPECT_EQ(Decimal::parse(f->LinesModel->Value(0, QStringLiteral("CLO")).toString()).value(), Decimal(5));
    EXPECT_EQ(Decimal::parse(f->LinesModel->Value(0, QStringLiteral("CENANETTOCLO")).toString()).value(), Decimal(15));
    EXPECT_EQ(Decimal::parse(f->LinesModel->Value(0, QStringLiteral("WARTOSCCLA")).toString()).value(), Decimal(20));
    // The stock value leaves the duty out: 4 pieces at 10 give 40, and the duty of 20 brings the
    // second total to 60, the same as 4 at 15.
    EXPECT_EQ(f->lblWartosc->text(), QStringLiteral("Wartość magazynowa: 40,00"));
    EXPECT_EQ(f->lblWartoscClo->text(), QStringLiteral("Wartość magazynowa z wartością cła: 60,00"));
    // Made wide enough for the tabs to fit; the events are processed so that the layout has
    // settled before the buttons are looked at.
    f->resize(1100, 600);
    QApplication::processEvents();
    // Edit mode brings back the document's buttons, not the scroll buttons
    // of a tab bar whose tabs fit.
    for (QToolButton* b : f->tabUwagi->tabBar()->findChildren<QToolButton*>())
        EXPECT_FALSE(b->isVisible());
    kel::test::grabToPng(f, QStringLiteral("MoveWithDuty"));

    // Switching the button off must set the duty itself to 0, not just hide its columns, or the
    // lines would go on carrying a cost nobody can see.
    f->btnClo->setChecked(false);
    EXPECT_EQ(f->QDokument->field(QStringLiteral("CLO")).asDecimal(), Decimal());
    EXPECT_EQ(Decimal::parse(f->LinesModel->Value(0, QStringLiteral("CLO")).toString()).value(), Decimal());
    EXPECT_FALSE(f->FieldShown(QStringLiteral("CENANETTOCLO")));
    EXPECT_TRUE(f->edtClo->isHidden());
}

// The save's checks over the lines, in their order, and what passes.
TEST_F(MoveWindow, TheSavesLineChecks)
{
    // These two goods separate two refusals: one has no duty rate at all, the other has a rate
    // that is set but 0.
    const int noRate = Goods(QStringLiteral("Herbata"));
    const int zeroRate = Goods(QStringLiteral("Cukier"));
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET CLO_STAWKA = 0 WHERE ID = :T"), {zeroRate});
    const int substitute = Goods(QStringLiteral("Kawa zastępcza"));
    const int withSubstitute = Goods(QStringLiteral("Kawa mielona"));
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET X_TOWAR = :Z WHERE ID = :T"), {substitute, withSubstitute});
    // Ten pieces of each are far more than the 1 or 2 a case moves, so a shortage never decides
    // the outcome.
    for (int g : {noRate, zeroRate, withSubstitute})
        Receipt(from, QStringLiteral("2017-05-10 10:00"), g, QStringLiteral("10"), QStringLiteral("10.00"));

    struct Case {
        const char* Name;
        bool Substitute;
        const char* Duty;
        std::function<void(TDokumentMMForm&)> Lines;
        const char* Refusal;  // nullptr: it saves
    };
    // addLine stores a null substitute quantity when its last argument is left out, so the cases
    // tell null from 0: a plain 0 is refused with either, while a substitute quantity of 2 makes
    // the 0 acceptable.
    const Case cases[] = {
        {"a plain line", false, "0", [&](TDokumentMMForm& f) { addLine(f, kawa, "2", "0"); }, nullptr},
        {"0 with a substitute quantity of 2", true, "0", [&](TDokumentMMForm& f) { addLine(f, withSubstitute, "0", "2"); },
         nullptr},
        {"0 with no substitute quantity", false, "0", [&](TDokumentMMForm& f) { addLine(f, kawa, "0"); },
         "Przenoszona ilość towaru musi być większa od 0."},
        {"0 and 0", false, "0", [&](TDokumentMMForm& f) { addLine(f, kawa, "0", "0"); },
         "Przenoszona ilość towaru musi być większa od 0."},
        {"a goods without a substitute in substitute mode", true, "0",
         [&](TDokumentMMForm& f) {
             // One line with a substitute and one without: the message must count only the second,
             // hence 1 and not 2.
             addLine(f, withSubstitute, "0", "1");
             addLine(f, kawa, "0", "1");
         },
         "Brak określonego zaminnika dla 1 towarów."},
        {"a duty no rate carries", false, "5", [&](TDokumentMMForm& f) { addLine(f, zeroRate, "1", "0"); },
         "Przy określonej wartości cła dla faktury stawka celna dla conajmniej jednego towaru musi być większa od 0."},
        {"a duty with a rate missing", false, "5",
         [&](TDokumentMMForm& f) {
             // The first goods have a rate of 10, so the duty could be carried; a single missing
             // rate is still enough to refuse the save.
             addLine(f, kawa, "1", "0");
             addLine(f, noRate, "1", "0");
         },
         "Wprowadź stawki celne dla wszystkich towarów uwzględnionych w dokumencie magazynowym."},
        {"a duty with rates", false, "5", [&](TDokumentMMForm& f) { addLine(f, kawa, "1", "0"); }, nullptr},
        {"no duty, no rate needed", false, "0", [&](TDokumentMMForm& f) { addLine(f, noRate, "1", "0"); }, nullptr},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        recorder().clear();
        TDokumentMMForm* f = open(0, {to});
        ASSERT_TRUE(f);
        chooseWarehouses(*f, from, to);
        f->btnZamiennik->setChecked(t.Substitute);
        // The duty button goes down before the text is set, as in the window's normal use; a duty
        // of 0 leaves both untouched.
        if (QString::fromLatin1(t.Duty) != QLatin1String("0")) {
            f->btnClo->setChecked(true);
            f->SetDutyText(QString::fromLatin1(t.Duty));
        }
        t.Lines(*f);
        const int id = f->DocumentId;
        f->SaveDocument();
        if (t.Refusal) {
            EXPECT_FALSE(f->SaveSucceeded);
            EXPECT_EQ(lastMessage(), QString::fromUtf8(t.Refusal));
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MM WHERE ID = :ID"), {id}), 0);
        } else {
            EXPECT_TRUE(f->SaveSucceeded) << lastMessage().toStdString();
            // Asks for a number as well, so the save must both commit the move and number it.
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MM WHERE ID = :ID AND NR IS NOT NULL"), {id}), 1);
        }
        f->CloseMode = 1;
        f->close();
    }
}

TEST_F(MoveWindow, ASubstituteMoveRebuildsItsIssueAndReceiptOnlyWhenChanged)
{
    const int substitute = Goods(QStringLiteral("Kawa zastępcza"));
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET X_TOWAR = :Z WHERE ID = :T"), {substitute, kawa});
    TDokumentMMForm* n = open(0, {to});
    ASSERT_TRUE(n);
    chooseWarehouses(*n, from, to);
    n->btnZamiennik->setChecked(true);
    // In substitute mode the plain quantity stays 0 and the 3 pieces go into the substitute
    // quantity.
    addLine(*n, kawa, "0", "3");
    n->SaveDocument();
    ASSERT_TRUE(n->SaveSucceeded) << lastMessage().toStdString();
    const int mm = n->DocumentId;
    discard(n);
    // Joins the ids of the internal issue and receipt into one text. If either link is missing the
    // SQL result is null and the text empty; two links of one kind make the query fail, so a
    // rebuild that left the old one behind would show.
    auto links = [&] {
        return kel::test::value(*c, QStringLiteral("SELECT (SELECT X_WZ FROM MM_X_WZ WHERE X_MM = :M) || '/' || "
                                                   "(SELECT X_PZ FROM MM_X_PZ WHERE X_MM = :M2)"),
                                {mm, mm})
            .toString();
    };
    const QString first = links();
    ASSERT_FALSE(first.isEmpty());
    // The substitute arrives in the target warehouse.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PZ_X_TOWAR L JOIN PZ P ON P.ID = L.X_PZ "
                                    "WHERE P.X_MAGAZYN = :W AND L.X_TOWAR = :T AND L.ILOSC = 3"),
                     {to, substitute}),
              1);

    struct Case {
        const char* Name;
        bool Change;
        bool Rebuilt;
    };
    // Both passes work on the same move and read its links afresh. A rebuild makes new documents
    // with new ids, so comparing the two texts is enough to detect it.
    for (const Case& t : {Case{"unchanged", false, false}, Case{"changed", true, true}}) {
        SCOPED_TRACE(t.Name);
        const QString before = links();
        TDokumentMMForm* f = open(mm);
        ASSERT_TRUE(f);
        f->EnterEditMode();
        ASSERT_FALSE(f->ViewMode);
        if (t.Change) {
            f->edtOdebral->setText(QStringLiteral("Jan Kowalski"));
            // setText does not emit textEdited, which Qt keeps for input by the user, so the
            // signal is sent by hand for the window to notice the change.
            Q_EMIT f->edtOdebral->textEdited(f->edtOdebral->text());
        }
        f->SaveDocument();
        ASSERT_TRUE(f->SaveSucceeded) << lastMessage().toStdString();
        EXPECT_EQ(links() != before, t.Rebuilt) << before.toStdString() << " " << links().toStdString();
        discard(f);
    }
}

TEST_F(MoveWindow, AFirstSaveAsksToPrintWithTheTemplateOfItsKindAndWritesItsAuditOnce)
{
    const int substitute = Goods(QStringLiteral("Kawa zastępcza"));
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET X_TOWAR = :Z WHERE ID = :T"), {substitute, kawa});
    struct Case {
        const char* Name;
        bool Substitute;
        const char* Template;
    };
    for (const Case& t : {Case{"plain", false, "MM.fr3"}, Case{"substitutes", true, "MM_ZAMIENNIK.fr3"}}) {
        SCOPED_TRACE(t.Name);
        TDokumentMMForm* f = open(0, {to});
        ASSERT_TRUE(f);
        chooseWarehouses(*f, from, to);
        f->btnZamiennik->setChecked(t.Substitute);
        // The single piece goes into the quantity that matches the mode, since the save refuses a
        // line whose relevant quantity is 0.
        addLine(*f, kawa, t.Substitute ? "0" : "1", t.Substitute ? "1" : "0");
        recorder().clear();
        recorder().answer(ModalResult::Yes);
        QString shownTemplate;
        // Set up before the OK click, because the print dialog opens inside that call. Rejecting
        // it notes the template without printing anything.
        whenShown<TMirtPrintDialogForm>([&](TMirtPrintDialogForm& d) {
            shownTemplate = d.ReportFileName();
            d.reject();
        });
        f->btnOKClick();
        ASSERT_TRUE(f->SaveSucceeded) << lastMessage().toStdString();
        EXPECT_EQ(shownTemplate, QString::fromLatin1(t.Template));
        EXPECT_EQ(recorder().messages().front().text(), QStringLiteral("Czy chcesz wydrukować dokument?"));
        // Nothing was printed: the move is not marked printed.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MM WHERE ID = :ID AND B_PRINTED"), {f->DocumentId}), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :O"),
                         {QStringLiteral("Utworzenie dokumentu \"%1\"").arg(f->CaptionText)}),
                  1);
        // A second save of the unchanged move writes no second entry and asks nothing.
        recorder().clear();
        f->SaveDocument();
        EXPECT_TRUE(f->SaveSucceeded);
        EXPECT_EQ(recorder().count(), 0u);
        // The pattern leaves the start of the entry open, so an entry about a change of this
        // document would match as well and raise the count to 2.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS LIKE :O"),
                         {QStringLiteral("%%dokumentu \"%1\"").arg(f->CaptionText)}),
                  1);
        discard(f);
    }
}

// A move touches two warehouses: creating it needs 402 for both, changing
// it 403 for both.
TEST_F(MoveWindow, BothWarehousesNeedTheRight)
{
    // The rights may already be in the database, in which case the existing rows are kept.
    kel::test::exec(*c, QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES "
                                       "(401, 'Dostęp do wykazu dokumentów magazynowych', 'M'), "
                                       "(402, 'Tworzenie dokumentów magazynowych', 'M'), "
                                       "(403, 'Modyfikacja dokumentów magazynowych', 'M') ON CONFLICT (ID) DO NOTHING"));
    const int user = md->user(unique(QStringLiteral("magazynier")).replace(QLatin1Char(' '), QLatin1Char('_')));
    // The user holds all three rights in general, so only the rights per warehouse below can make
    // a difference.
    kel::test::exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, 401), (:U1, 402), (:U2, 403)"),
                    {user, user, user});
    // The source gets 401, 402 and 403, the target only 401 and 403: enough to change a move
    // between them, not to create one.
    kel::test::exec(*c, QStringLiteral("INSERT INTO MAGAZYN_X_PRAWA (X_UZYTKOWNIK, X_MAGAZYN, X_PRAWA) VALUES "
                                       "(:U, :A, 402), (:U2, :A2, 403), (:U3, :B, 403), (:U4, :A4, 401), (:U5, :B5, 401)"),
                    {user, from, user, from, user, to, user, from, user, to});
    const int mm = committedMove(QStringLiteral("1"));
    // The window checks rights loaded into memory, so rows changed by SQL have no effect until
    // these three are run again.
    auto reloadRights = [] {
        LoadPrawa();
        LoadPrawaUzytkownika();
        LoadPrawaMagazyn();
    };
    reloadRights();
    CurrentUserId = user;
    WarehouseRightsActive = true;
    const QString targetName =
        kel::test::value(*c, QStringLiteral("SELECT NAZWA FROM MAGAZYN WHERE ID = :M"), {to}).toString();

    // 402 for the source only: the new move is refused for its target.
    TDokumentMMForm* n = open(0, {to});
    ASSERT_TRUE(n);
    chooseWarehouses(*n, from, to);
    addLine(*n, kawa, "1", "0");
    recorder().clear();
    n->SaveDocument();
    EXPECT_FALSE(n->SaveSucceeded);
    // The message names the target, which shows that the source passed and the refusal came from
    // the second warehouse.
    EXPECT_TRUE(lastMessage().contains(targetName)) << lastMessage().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MM WHERE ID = :ID"), {n->DocumentId}), 0);
    discard(n);

    // 403 for both: the existing move may be changed; without it for the target not.
    TDokumentMMForm* f = open(mm);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->ModifyAllowed);
    discard(f);
    // Takes the right away for the target alone; the source keeps its 403, so a check of one
    // warehouse would still let the change through.
    kel::test::exec(*c, QStringLiteral("DELETE FROM MAGAZYN_X_PRAWA WHERE X_UZYTKOWNIK = :U AND X_MAGAZYN = :B AND X_PRAWA = 403"),
                    {user, to});
    reloadRights();
    // Opened anew after the reload, since the check is on what a window allows when it opens.
    f = open(mm);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->ModifyAllowed);
    discard(f);
    // These are globals that outlive the test, so they are put back and the rights reloaded for
    // the tests that follow.
    WarehouseRightsActive = false;
    CurrentUserId = -1;
    reloadRights();
}

TEST_F(MoveWindow, AReceiptOfSubstitutesThatFailsUndoesTheWholeSave)
{
    const int substitute = Goods(QStringLiteral("Kawa zastępcza"));
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET X_TOWAR = :Z WHERE ID = :T"), {substitute, kawa});
    // The function refuses only the substitute goods and only in a session that has switched the
    // setting on. The second argument of current_setting gives null instead of an error where it
    // was never set, so other connections insert as usual.
    kel::test::exec(*c, QStringLiteral("CREATE FUNCTION TEST_PW_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                       "IF NEW.X_TOWAR = %1 AND current_setting('kel.test_odmowa', true) = 'on' THEN "
                                       "RAISE EXCEPTION 'odmowa przyjęcia'; END IF; RETURN NEW; END $$")
                                .arg(substitute));
    kel::test::exec(*c, QStringLiteral("CREATE TRIGGER TEST_PW_ODMOWA BEFORE INSERT ON PZ_X_TOWAR FOR EACH ROW "
                                       "EXECUTE FUNCTION TEST_PW_ODMOWA()"));
    TDokumentMMForm* f = open(0, {to});
    ASSERT_TRUE(f);
    chooseWarehouses(*f, from, to);
    f->btnZamiennik->setChecked(true);
    addLine(*f, kawa, "0", "2");
    // Only this window's receipt lines are refused.
    kel::test::exec(*f->Connection(), QStringLiteral("SET kel.test_odmowa = 'on'"));
    recorder().clear();
    f->SaveDocument();
    EXPECT_FALSE(f->SaveSucceeded);
    // Exactly one message: the failure is reported once, with the text raised by the trigger.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("odmowa przyjęcia"))) << lastMessage().toStdString();
    // Neither the move nor its internal issue was stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MM WHERE ID = :ID"), {f->DocumentId}), 0);
    // Asked on the window's own connection, because a link left pending in its transaction would
    // be invisible through c. That the query runs at all shows the transaction is usable again
    // after the error.
    EXPECT_EQ(kel::test::value(*f->Connection(), QStringLiteral("SELECT COUNT(*) FROM MM_X_WZ WHERE X_MM = :M"),
                               {f->DocumentId})
                  .toInt(),
              0);
    // The window goes on: the next save makes both.
    kel::test::exec(*f->Connection(), QStringLiteral("SET kel.test_odmowa = 'off'"));
    // Nothing is entered again: the header and the line must have survived the failed save for
    // this one to succeed.
    f->SaveDocument();
    EXPECT_TRUE(f->SaveSucceeded) << lastMessage().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MM_X_PZ WHERE X_MM = :M"), {f->DocumentId}), 1);
    // The window goes before the trigger is dropped, since dropping it needs an exclusive lock on
    // the table, which an open transaction that used the table would hold up.
    discard(f);
    kel::test::exec(*c, QStringLiteral("DROP TRIGGER TEST_PW_ODMOWA ON PZ_X_TOWAR; DROP FUNCTION TEST_PW_ODMOWA()"));
}

}  // namespace

// One invoice changed in two windows after "edit anyway": the later save
// writes nothing over what the other workstation saved after this window
// read the invoice, says so and offers to read the invoice again.
#include "tests/documents/sales/SalesFixture.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TwoWorkstations.h"
#include "tests/ui/framework/FormsFixture.h"

#include <QPlainTextEdit>
#include <QPointer>

using namespace kel::salestest;
using kel::test::recorder;
using kel::ui::ModalResult;

namespace {

// Plays one editing conflict from start to end: two forms open the same committed invoice, b saves
// its remarks first, and a then tries to save from what it read earlier. What is stored is read
// through the separate connection other, so the checks see committed data and not a window's own
// view. Answers are queued in the recorder before each trigger, because the save asks its question
// while the trigger runs. The refused save is tried twice, first answered No and then Yes, to
// cover both ways out.
class InvoiceTwoWindows : public SalesFixture {};

TEST_F(InvoiceTwoWindows, TheLaterSaveKeepsTheRemarksTheOtherWorkstationSavedAndOffersToReload)
{
    const int goods = Goods(QStringLiteral("Wiertarka"), QStringLiteral("W1"));
    const int fs = committedInvoice({goods});
    const int transfer = kel::test::insertId(*c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (DNI, NAZWA, ROZLICZ) "
                                                                "VALUES (14, 'przelew', false)"));
    kel::test::exec(*c, QStringLiteral("UPDATE FS SET X_FORMAPLATNOSCI = :P, TERMINPLATNOSCI = DATA::date + 14 WHERE ID = :F"),
                    {transfer, fs});
    QPointer<TDokumentFSForm> a = open(fs);
    QPointer<TDokumentFSForm> b = open(fs);
    ASSERT_TRUE(a && b);
    kel::test::EditInBothWindows(a, b);
    // A fatal assertion inside the helper returns from the helper alone, so the test has to stop
    // itself here.
    if (HasFatalFailure())
        return;

    b->RemarksEdit()->setPlainText(QStringLiteral("Edycja B"));
    recorder().answer(ModalResult::No);  // "Czy wydać towar z magazynu?"
    b->btnZapisz->trigger();
    ASSERT_TRUE(b->SaveSucceeded);
    EXPECT_EQ(kel::test::text(*other, QStringLiteral("SELECT UWAGI FROM FS WHERE ID = :F"), {fs}),
              QStringLiteral("Edycja B"));
    // Drops the messages of b's save, so that the count of 1 below belongs to a's save.
    recorder().clear();

    a->RemarksEdit()->setPlainText(QStringLiteral("Edycja A"));
    recorder().answer(ModalResult::No);
    a->btnZapisz->trigger();
    EXPECT_FALSE(a->SaveSucceeded);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), TBaseDokumentForm::SavedElsewhereMessage());
    EXPECT_EQ(kel::test::text(*other, QStringLiteral("SELECT UWAGI FROM FS WHERE ID = :F"), {fs}),
              QStringLiteral("Edycja B"));
    // Declining the reload costs the user nothing typed: the text stays in the window though it
    // was not stored.
    EXPECT_EQ(a->RemarksEdit()->toPlainText(), QStringLiteral("Edycja A"));

    // Reloaded: a window of the invoice as it now stands.
    b->CloseMode = 1;
    b->close();
    kel::test::processEvents(10);
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    a->btnZapisz->trigger();
    TDokumentFSForm* again = kel::test::ReloadedWindow<TDokumentFSForm>(a);
    // QPointer turns null once the form is destroyed, so a form already deleted and one merely
    // hidden both pass.
    EXPECT_TRUE(a.isNull() || !a->isVisible());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->DocumentId, fs);
    EXPECT_EQ(again->RemarksEdit()->toPlainText(), QStringLiteral("Edycja B"));
    EXPECT_EQ(kel::test::text(*other, QStringLiteral("SELECT UWAGI FROM FS WHERE ID = :F"), {fs}),
              QStringLiteral("Edycja B"));
}

} // namespace

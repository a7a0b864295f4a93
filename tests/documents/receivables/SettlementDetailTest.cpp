// The settlement detail of one receivable or payable: the rows of the
// item and of its compensation, the amount change of a cash or bank
// settlement, removing a document from the settlement, and what opens.
#include "tests/documents/receivables/ReceivablesFixture.h"

#include "documents/cashbank/SettlementDialogs.h"
#include "documents/receivables/ListRozliczenia.h"
#include "platform/db/QueryModel.h"
#include "tests/support/RecordingOpener.h"
#include "ui/DecimalEdit.h"
#include "ui/DocumentGrid.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/MirtPrintDialog.h"

#include <QDir>
#include "ui/launchers/FormLauncher.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace kel;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Checks the settlement window against settlements made in the database: what rows it lists, which
// actions it allows and what they change. A test creates items and KPs, links them with settle,
// and only then opens the window, so the list is loaded from finished data. The helpers find rows
// by their document text, and actions that open a dialog need their whenModal callback queued
// first, since the trigger blocks until the dialog closes.
class Detail : public kel::test::ReceivablesTest {
protected:
    template <class Window>
    std::unique_ptr<Window> open(int ItemId)
    {
        auto w = std::make_unique<Window>(nullptr);
        // The item is set before the window is shown, and events are run afterwards so that work
        // queued by showing it is done before a test reads the list.
        w->SetItemId(ItemId);
        w->show();
        kel::test::processEvents(20);
        return w;
    }
    // "kind:document:side" -> amount, for every row of the list.
    static QMap<QString, QString> rows(const TListRozliczeniaForm& w)
    {
        // The key is the DOKUMENT text alone, so rows with the same text would collapse into one
        // entry holding the last amount. Tests that compare the map's size need distinct document
        // texts.
        QMap<QString, QString> out;
        for (int r = 0; r < w.QList->rowCount(); ++r)
            out.insert(w.QList->value(r, QStringLiteral("DOKUMENT")).toString(),
                       w.QList->value(r, QStringLiteral("KWOTA")).toString());
        return out;
    }
    // Makes the first row with this document text current. Returns false and leaves the current
    // row alone when there is none, so callers assert the result before they trigger an action.
    static bool select(TListRozliczeniaForm& w, const QString& document)
    {
        for (int r = 0; r < w.QList->rowCount(); ++r)
            if (w.QList->value(r, QStringLiteral("DOKUMENT")).toString() == document) {
                w.GridListaViewTable->setCurrentIndex(w.QList->index(r, 0));
                // Refreshes the actions at once, so that their enabled state belongs to the row
                // just chosen.
                w.UpdateActions();
                return true;
            }
        return false;
    }
    // The text of a KP's row is set by the database when it makes the counter payable, so it is
    // read back from there instead of being spelled out in the tests.
    QString kpDocument(int kpId) { return text(QStringLiteral("SELECT DOKUMENT FROM ZOBOWIAZANIE WHERE ID = :ID"), {counterPayable(kpId)}); }
};

TEST_F(Detail, OneKpInTwoStepsIsOneRowWithTheSum)
{
    const int receivable = item("NALEZNOSC", "100.00");
    const int k = kp("100.00");
    settle(receivable, counterPayable(k), "30.00");
    settle(receivable, counterPayable(k), "45.00");
    auto w = open<TListRozliczeniaNaleznosciForm>(receivable);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Rozliczenia należności"));
    ASSERT_EQ(w->QList->rowCount(), 1);
    // 30.00 + 45.00 from two separate operations come out as one row of 75.00, since both steps
    // belong to the same KP.
    EXPECT_EQ(w->QList->value(0, QStringLiteral("KWOTA")).toString(), QStringLiteral("75.00"));
    EXPECT_EQ(w->QList->value(0, QStringLiteral("TYPDOKUMENTU")).toInt(), 7);
    // The row refers to the KP itself, not to the counter payable through which it was settled.
    EXPECT_EQ(w->QList->value(0, QStringLiteral("X_DOKUMENT")).toInt(), k);
    EXPECT_EQ(w->Grid->FooterText(QStringLiteral("KWOTA")), QStringLiteral("75,00"));
    EXPECT_EQ(w->lblTytulem->text(), QStringLiteral("Saldo otwarcia"));
    EXPECT_EQ(w->lblDla->text(), QStringLiteral("Żabka"));
    EXPECT_EQ(w->lblTermin->text(), QStringLiteral("2042-03-15"));
    // The header keeps the full amount of the item, although only 100 - 75 = 25 is still open.
    EXPECT_EQ(w->lblKwota->text(), QStringLiteral("100,00"));
    EXPECT_FALSE(w->btnOK->isVisible());
    EXPECT_EQ(w->btnCancel->text(), QStringLiteral("Zamknij"));
    kel::test::grabToPng(w.get(), QStringLiteral("ListRozliczeniaNaleznosci"));
}

TEST_F(Detail, ACompensationShowsTheOtherSidesDocumentsNegatedWithTheirDueDates)
{
    // One operation: the invoice's receivable of 100 takes 70 from a KP and
    // 30 from a purchase invoice's payable.
    const int fs = documentItem("NALEZNOSC", 3, 9101, "100.00", "FS 5/2042", "2042-03-10");
    const int fz = documentItem("ZOBOWIAZANIE", 4, 9201, "30.00", "FZ 8/2042", "2042-03-25");
    const int k = kp("70.00");
    // The shared operation number is what ties the two settlements into one compensation. Left
    // out, settle would draw a new number for each call.
    const int op = newOperation();
    settle(fs, counterPayable(k), "70.00", op);
    settle(fs, fz, "30.00", op);

    // The KP's payable: the invoice it paid, and the purchase invoice that
    // took part, negated, with the purchase invoice's due date.
    auto w = open<TListRozliczeniaZobowiazaniaForm>(counterPayable(k));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Rozliczenia zobowiązania"));
    const QMap<QString, QString> r = rows(*w);
    // The invoice appears with the whole 100.00 it settled in the operation, not just the 70.00
    // taken from this KP. The purchase invoice's -30.00 brings the total back to the KP's share.
    EXPECT_EQ(r.value(QStringLiteral("FS 5/2042")), QStringLiteral("100.00")) << r.keys().join(',').toStdString();
    EXPECT_EQ(r.value(QStringLiteral("FZ 8/2042")), QStringLiteral("-30.00"));
    EXPECT_EQ(r.size(), 2);
    ASSERT_TRUE(select(*w, QStringLiteral("FZ 8/2042")));
    EXPECT_EQ(w->CurrentValue(QStringLiteral("TERMINPLATNOSCI")).toDate(), QDate(2042, 3, 25));
    ASSERT_TRUE(select(*w, QStringLiteral("FS 5/2042")));
    EXPECT_EQ(w->CurrentValue(QStringLiteral("TERMINPLATNOSCI")).toDate(), QDate(2042, 3, 10));
    // 100.00 - 30.00 = 70.00, exactly what the KP put in.
    EXPECT_EQ(w->Grid->FooterText(QStringLiteral("KWOTA")), QStringLiteral("70,00"));

    // The invoice's own receivable: both documents that settled it.
    auto n = open<TListRozliczeniaNaleznosciForm>(fs);
    const QMap<QString, QString> nr = rows(*n);
    // Seen from the invoice, both documents stand on the opposite side, so neither is negated:
    // 30.00 + 70.00 covers its 100.00.
    EXPECT_EQ(nr.value(QStringLiteral("FZ 8/2042")), QStringLiteral("30.00"));
    EXPECT_EQ(nr.value(kpDocument(k)), QStringLiteral("70.00"));
    EXPECT_EQ(nr.size(), 2);
}

// One combination of document kind and user right. The enabled field is the expectation for
// changing the amount only; removing is expected to follow withRight, and printing to be possible
// in every case.
struct AmountActionCase {
    const char* name;
    int kind;
    bool withRight;
    bool enabled;
};
class ChangingTheAmount : public Detail, public ::testing::WithParamInterface<AmountActionCase> {};

TEST_P(ChangingTheAmount, OnlyForCashAndBankRowsWithTheRight)
{
    const AmountActionCase& c = GetParam();
    const int receivable = item("NALEZNOSC", "100.00");
    // Kind 7 goes through a real KP, whose payable the database creates. The other kinds need just
    // an item carrying the kind and an otherwise unused document number, for example 9304 for kind
    // 4.
    const int settling = c.kind == 7 ? counterPayable(kp("50.00"))
                                     : documentItem("ZOBOWIAZANIE", c.kind, 9300 + c.kind, "50.00", "Dokument");
    settle(receivable, settling, "20.00");
    // The limited user is logged in after the settlement is made but before the window opens, so
    // the window works out its actions with the reduced rights.
    if (!c.withRight)
        loginWithRights({331});
    auto w = open<TListRozliczeniaNaleznosciForm>(receivable);
    ASSERT_EQ(w->QList->rowCount(), 1);
    EXPECT_EQ(w->actEdytujKwoteRozliczenia->isEnabled(), c.enabled);
    // Removing does not depend on the kind: a purchase invoice's row can be removed by a user with
    // the right even though its amount cannot be changed.
    EXPECT_EQ(w->actUsun->isEnabled(), c.withRight);
    EXPECT_TRUE(w->actDrukujRozliczenie->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangingTheAmount,
                         ::testing::Values(AmountActionCase{"Kp", 7, true, true},
                                           AmountActionCase{"KpWithoutRight", 7, false, false},
                                           AmountActionCase{"PurchaseInvoice", 4, true, false},
                                           AmountActionCase{"SalesCorrection", 5, true, false}),
                         [](const ::testing::TestParamInfo<AmountActionCase>& info) {
                             // The name becomes the suffix of the test's name, so it must be
                             // unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST_F(Detail, TheAmountOfAKpSettlementChangesThroughItsDialog)
{
    const int receivable = item("NALEZNOSC", "100.00");
    const int k = kp("80.00");
    settle(receivable, counterPayable(k), "50.00");
    auto w = open<TListRozliczeniaNaleznosciForm>(receivable);
    ASSERT_TRUE(select(*w, kpDocument(k)));
    whenModal([&] {
        auto* d = qobject_cast<TEditKwotaNaleznoscZobowiazanieForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        // The dialog takes the new amount of the settlement, not a difference.
        d->edtKwota->setText(QStringLiteral("35"));
        d->btnOK->click();
    });
    w->actEdytujKwoteRozliczenia->trigger();
    // The settlement drops from 50 to 35, so 100 - 35 = 65 is open again.
    EXPECT_EQ(amountOf("NALEZNOSC", receivable), QStringLiteral("65.00"));
    // The open window has reloaded by itself, and the changed settlement is still one row, not an
    // old and a new one.
    ASSERT_EQ(w->QList->rowCount(), 1);
    EXPECT_EQ(w->QList->value(0, QStringLiteral("KWOTA")).toString(), QStringLiteral("35.00"));
}

TEST_F(Detail, RemovingAKpRowRestoresWhatWasOpen)
{
    const int receivable = item("NALEZNOSC", "100.00");
    const int k = kp("60.00");
    // A second KP on the same receivable shows that the removal stays within the chosen document.
    const int other = kp("10.00", "2/2042");
    settle(receivable, counterPayable(k), "25.00");
    settle(receivable, counterPayable(k), "15.00");
    settle(receivable, counterPayable(other), "10.00");
    // 100 - 25 - 15 - 10 leaves 50 open before anything is removed.
    ASSERT_EQ(amountOf("NALEZNOSC", receivable), QStringLiteral("50.00"));
    auto w = open<TListRozliczeniaNaleznosciForm>(receivable);
    ASSERT_TRUE(select(*w, kpDocument(k)));
    // No keeps everything.
    recorder().answer(ModalResult::No);
    w->actUsun->trigger();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy usunąć wybrany dokument z rozliczenia należności?"));
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Rozliczenie należności"));
    EXPECT_EQ(amountOf("NALEZNOSC", receivable), QStringLiteral("50.00"));
    recorder().answer(ModalResult::Yes);
    w->actUsun->trigger();
    // Both steps of that KP went, and the KP has its money back.
    EXPECT_EQ(amountOf("NALEZNOSC", receivable), QStringLiteral("90.00"));
    EXPECT_EQ(amountOf("ZOBOWIAZANIE", counterPayable(k)), QStringLiteral("60.00"));
    ASSERT_EQ(w->QList->rowCount(), 1);
    EXPECT_EQ(w->QList->value(0, QStringLiteral("X_DOKUMENT")).toInt(), other);
}

TEST_F(Detail, AnItemWithoutSettlementsHasOnlyItsHeaderAndPrinting)
{
    const int payable = item("ZOBOWIAZANIE", "12.00");
    auto w = open<TListRozliczeniaZobowiazaniaForm>(payable);
    EXPECT_EQ(w->QList->rowCount(), 0);
    EXPECT_EQ(w->lblKwota->text(), QStringLiteral("12,00"));
    // These three actions work on a current row and there is none, while printing needs only the
    // item.
    EXPECT_FALSE(w->actDokument->isEnabled());
    EXPECT_FALSE(w->actEdytujKwoteRozliczenia->isEnabled());
    EXPECT_FALSE(w->actUsun->isEnabled());
    EXPECT_TRUE(w->actDrukujRozliczenie->isEnabled());
}

TEST_F(Detail, ADocumentOpensByItsKindAndAHandEnteredItemInItsEditor)
{
    const int receivable = item("NALEZNOSC", "100.00");
    const int k = kp("40.00");
    // This payable is entered by hand and has no document kind, which is what sends it to its own
    // editor below.
    const int handPayable = item("ZOBOWIAZANIE", "30.00");
    const int op = newOperation();
    settle(receivable, counterPayable(k), "40.00", op);
    settle(receivable, handPayable, "30.00", op);
    auto w = open<TListRozliczeniaNaleznosciForm>(receivable);
    ASSERT_EQ(w->QList->rowCount(), 2);

    // Collects the requests to open a document, so the test can check kind and id without a
    // document window.
    kel::test::RecordingOpener opener;
    ASSERT_TRUE(select(*w, kpDocument(k)));
    w->actDokument->trigger();
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 7);
    EXPECT_EQ(opener.requests[0].DocumentId, k);

    int edited = 0;
    // Replaces the registered payable editor while stub is in scope. The factory only notes the id
    // it is given and returns an empty window, so no editor appears.
    TScopedWindow stub(QStringLiteral("ShowEditZobowiazanieForm"), TEditorFactory([&](const TEditorInputs& In) {
                           edited = In.Id;
                           return TWindow();
                       }));
    // This is the text item() gives every hand-entered item. The receivable has it as well, but it
    // is not a row of its own list, so the match is unique.
    ASSERT_TRUE(select(*w, QStringLiteral("Saldo otwarcia")));
    w->actDokument->trigger();
    EXPECT_EQ(edited, handPayable);
    // Still one request, so the hand-entered item did not go through the document opener.
    EXPECT_EQ(opener.requests.size(), 1u);
}

TEST_F(Detail, TheSettlementPrintsToAPdf)
{
    const int receivable = item("NALEZNOSC", "100.00");
    settle(receivable, counterPayable(kp("40.00")), "40.00");
    auto w = open<TListRozliczeniaNaleznosciForm>(receivable);
    bool shown = false;
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        // A failed ASSERT leaves only the callback, not the test, so the flag is what proves that
        // the print dialog really came up.
        shown = true;
        EXPECT_EQ(d->ReportFileName(), QStringLiteral("RN.fr3"));
        d->SetMode(OutputMode::Pdf);
        d->btnOK->click();
    });
    w->btnDrukujRozliczenie->click();
    EXPECT_TRUE(shown);
    const QStringList pdfs = QDir(out.path()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(',').toStdString();
    // The final "-" makes pdftotext write to standard output, from which the text is checked.
    const QString pdf = kel::test::runTool(QStringLiteral("pdftotext"),
                                           {QStringLiteral("-layout"), out.filePath(pdfs.first()), QStringLiteral("-")});
    EXPECT_TRUE(pdf.contains(QStringLiteral("Saldo otwarcia"))) << pdf.toStdString();
}

TEST_F(Detail, TheLauncherOpensTheDetailOfTheItem)
{
    const int receivable = item("NALEZNOSC", "100.00");
    settle(receivable, counterPayable(kp("10.00")), "10.00");
    bool seen = false;
    whenModal([&] {
        auto* w = qobject_cast<TListRozliczeniaNaleznosciForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        seen = true;
        EXPECT_EQ(w->ItemId(), receivable);
        EXPECT_EQ(w->QList->rowCount(), 1);
        // The launcher shows the window modally and returns only once it is closed.
        w->btnCancel->click();
    });
    ShowListRozliczeniaNaleznosciForm(nullptr, receivable);
    EXPECT_TRUE(seen);
}

} // namespace

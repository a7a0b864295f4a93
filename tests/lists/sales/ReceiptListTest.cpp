// The receipt list: which rows it shows and how (orphans, the value in
// PLN, a receipt without its pro forma flag), the filter with "*" and "?",
// a new receipt with and without a fiscal printer, opening, printing,
// marking a receipt registered (with its right and audit entry), an invoice
// and a correction for a receipt, deleting, the state of the actions, and a
// look at the window.
#include "tests/lists/sales/SalesListFixture.h"

#include "lists/sales/ListFaktury.h"
#include "lists/sales/ListParagony.h"
#include "lists/sales/SalesListWindows.h"

#include "documents/base/MirtDocuments.h"
#include "ui/launchers/WindowRegistry.h"

#include <QLineEdit>

using namespace kel::test;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// The cases write rows straight into FS, open the list on the fixture's year and compare its rows,
// actions and recorded dialogs with the database. The list reads its rows when it is shown or
// refreshed, so a case inserts its receipts before show(), or calls RefreshList() after a later
// change. Methods are called directly, past their actions, where a test needs the method's own
// check rather than a disabled action.
class ReceiptList : public SalesListFixture {
protected:
    // A receipt of the test year: its number is both NR and NRPAR.
    int receipt(const QString& Nr, const QString& Extra = QString())
    {
        // Passing false for Invoice gives B_FS = FALSE and B_PF = TRUE, which is what makes the
        // row a receipt. It has one line of 10.00 net.
        const int fs = document(Nr, 1, QString(), false);
        // Copied before Extra is applied, so that a case can still override or clear NRPAR, as P/5
        // and P/9 do.
        exec(*c, QStringLiteral("UPDATE FS SET NRPAR = NR, IDXPAR = IDX WHERE ID = :F"), {fs});
        if (!Extra.isEmpty())
            exec(*c, QStringLiteral("UPDATE FS SET %1 WHERE ID = :ID").arg(Extra), {fs});
        return fs;
    }
    // The expected document number comes from the database function, so the tests do not depend on
    // how the prefix is configured. It takes the number as text and therefore also works for a
    // receipt already deleted.
    QString numer(const QString& Nr)
    {
        return value(*c, QStringLiteral("SELECT CAST(KEL_DOC_NR(3, 1, :N) AS varchar)"), {Nr}).toString();
    }
    // A document that is not listed gives "<brak>", so a missing row cannot pass for an empty
    // cell.
    static QString cell(TListParagonyFloatForm& L, int Id, const QString& Field)
    {
        const int row = L.QList->findRow(QStringLiteral("id"), Id);
        return row < 0 ? QStringLiteral("<brak>") : L.QList->value(row, Field).toString();
    }
};

} // namespace

TEST_F(ReceiptList, ShowsReceiptsAndOrphansButNoInvoices)
{
    const int plain = receipt(QStringLiteral("P/1"));
    // Written by a routine that leaves the pro forma flag empty.
    const int noFlag = receipt(QStringLiteral("P/2"), QStringLiteral("B_PROFORMA = NULL"));
    // Gross 123.00 at a rate of 4.1 must be shown as 123.00 / 4.1 = 30.00.
    const int eur = receipt(QStringLiteral("P/3"), QStringLiteral("KURSWALUTY = 4.1"));
    exec(*c, QStringLiteral("UPDATE FS SET WARTOSCBRUTTO = 123.00 WHERE ID = :F"), {eur});
    // A rate of 0 (a broken import) must not break the whole list.
    const int zeroRate = receipt(QStringLiteral("P/10"), QStringLiteral("KURSWALUTY = 0"));
    // Both sides removed: shown as an error.
    const int orphan = receipt(QStringLiteral("P/4"), QStringLiteral("B_PF = FALSE"));
    // Without a NRPAR the error prefix must still appear, followed by nothing; a null number must
    // not blank the whole cell.
    const int orphanNoNumber = receipt(QStringLiteral("P/5"), QStringLiteral("B_PF = FALSE, NRPAR = NULL"));
    // An invoice with its receipt belongs to the invoice list.
    const int both = receipt(QStringLiteral("P/6"), QStringLiteral("B_FS = TRUE"));
    // B_PF is still TRUE here, so the pro forma flag alone has to keep the row out.
    const int proforma = receipt(QStringLiteral("P/7"), QStringLiteral("B_PROFORMA = TRUE"));
    const int invoice = document(QStringLiteral("F/8"));
    // Not numbered yet and without a customer: an empty filter finds it.
    const int unnumbered = receipt(QStringLiteral("P/9"), QStringLiteral("NR = NULL, NRPAR = NULL, X_FIRMA = NULL"));

    // show() sets the period panel to the whole test year after the window appears, so documents
    // of other years do not reach the count below.
    auto list = show<TListParagonyFloatForm>();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Paragony  - SPRZEDAŻ"));
    for (int id : {plain, noFlag, eur, zeroRate, orphan, orphanNoNumber, unnumbered})
        EXPECT_GE(list->QList->findRow(QStringLiteral("id"), id), 0) << id;
    for (int id : {both, proforma, invoice})
        EXPECT_LT(list->QList->findRow(QStringLiteral("id"), id), 0) << id;
    EXPECT_EQ(cell(*list, plain, QStringLiteral("nrpar")), QStringLiteral("P/1"));
    EXPECT_EQ(cell(*list, plain, QStringLiteral("numer")), numer(QStringLiteral("P/1")));
    EXPECT_EQ(cell(*list, orphan, QStringLiteral("nrpar")), QStringLiteral("BŁĄD P/4"));
    EXPECT_EQ(cell(*list, orphan, QStringLiteral("numer")), QStringLiteral("BŁĄD ") + numer(QStringLiteral("P/4")));
    EXPECT_EQ(cell(*list, orphanNoNumber, QStringLiteral("nrpar")), QStringLiteral("BŁĄD "));
    // The value in the receipt's currency back in PLN.
    EXPECT_EQ(cell(*list, eur, QStringLiteral("wartoscbruttorabat")), QStringLiteral("30.00"));
    // A zero rate cannot divide, so the amount is shown as it stands: 10.00 net with 23% VAT is
    // 12.30.
    EXPECT_EQ(cell(*list, zeroRate, QStringLiteral("wartoscbruttorabat")), QStringLiteral("12.30"));
    // Ten documents were made; the invoiced receipt, the pro forma and the plain invoice are left
    // out, which leaves seven.
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("nrpar")), QStringLiteral("7 dokumentów"));

    // A receipt that gets its invoice moves to the invoice list, flagged.
    exec(*c, QStringLiteral("UPDATE FS SET B_FS = TRUE WHERE ID = :F"), {plain});
    // The flag was changed behind the list's back, so the row leaves only when the query runs
    // again.
    list->RefreshList();
    EXPECT_LT(list->QList->findRow(QStringLiteral("id"), plain), 0);
    auto invoices = show<TListFakturyFloatForm>();
    const int row = invoices->QList->findRow(QStringLiteral("id"), plain);
    // Stops here when the row is missing, because the next line would read row -1.
    ASSERT_GE(row, 0);
    EXPECT_TRUE(invoices->QList->value(row, QStringLiteral("b_pf")).toBool());
}

TEST_F(ReceiptList, TheFilterTakesStarsAndQuestionMarksAsEveryListDoes)
{
    const int kept = receipt(QStringLiteral("P/11"));
    // Receipts made by document() share one customer within a test. Renaming it through the first
    // receipt would rename it for the second too, which is why P/12 is given a customer of its own
    // below.
    exec(*c, QStringLiteral("UPDATE FIRMA SET NAZWAZWYCZAJOWA = 'Kowalski Sklep', NIP = '521-000-11-22' WHERE ID = "
                            "(SELECT X_FIRMA FROM FS WHERE ID = :F)"),
         {kept});
    const int other = receipt(QStringLiteral("P/12"));
    exec(*c, QStringLiteral("UPDATE FS SET X_FIRMA = :K WHERE ID = :F"), {customer(QStringLiteral("Nowak")), other});
    auto list = show<TListParagonyFloatForm>();
    // A star spans several characters and a question mark exactly one, without regard to case. The
    // digits 0001122 find the tax number 521-000-11-22, so its dashes must not count. "P/1*"
    // matches both receipt numbers.
    const struct {
        const char* typed;
        QList<int> ids;
    } cases[] = {
        {"kow*sklep", {kept}},
        {"K?walski", {kept}},
        {"0001122", {kept}},
        {"P/1*", {other, kept}},
        {"nowak", {other}},
        {"*nic*", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        list->edtZnajdz->setText(QString::fromUtf8(k.typed));
        // Lets the event loop run before the rows are read, so that they belong to the new text
        // and not to the previous case.
        processEvents(700);
        QList<int> ids;
        for (int r = 0; r < list->QList->rowCount(); ++r)
            ids << list->QList->value(r, QStringLiteral("id")).toInt();
        // Both sides are sorted, so the case checks which receipts are found and not the order
        // they are shown in.
        std::sort(ids.begin(), ids.end());
        QList<int> expected = k.ids;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected);
    }
}

TEST_F(ReceiptList, ANewReceiptTestsThePrinterOnlyWhenTheCompanyHasOne)
{
    int opened = 0;
    // Stands in for the receipt window, kind 26: it counts the openings and returns no form, so
    // nothing has to be closed. The counters run on through the whole test.
    TScopedDocumentWindow stub(26, [&](const TDocumentWindowInputs& In) {
        ++opened;
        EXPECT_EQ(In.Params, QVariantList{26});
        return nullptr;
    });
    auto list = show<TListParagonyFloatForm>();
    // Installs itself as the fiscal driver when built and puts the previous one back when it goes
    // out of scope.
    ScriptedFiscalDriver driver;

    // No printer anywhere and no receipt ever registered: at once.
    driver.linkUp = false;
    // SetUp emptied DF and cleared ZAREJ, so no test of the link is expected; the broken link set
    // above would otherwise stop the receipt.
    list->actDodaj->trigger();
    EXPECT_EQ(driver.checks, 0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(recorder().count(), 0u);

    // This computer's printer does not answer.
    fiscalPrinter();
    // With a DF row for this computer the link is tested before the window opens, so the failed
    // test leaves the opened count at 1.
    list->actDodaj->trigger();
    EXPECT_EQ(driver.checks, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Brak komunikacji z drukarką fiskalną")});

    driver.linkUp = true;
    recorder().clear();
    list->actDodaj->trigger();
    EXPECT_EQ(driver.checks, 2);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(recorder().count(), 0u);

    // Without right 102: the rights engine's message only.
    setRights({101});
    // Called directly, since triggering a disabled action does nothing. The count of link tests
    // staying at 2 shows that the right is checked before the printer.
    list->NewDocument();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(driver.checks, 2);
    EXPECT_EQ(recorder().count(), 1u);
}

TEST_F(ReceiptList, OpenAndPrintGoToTheReceiptWindow)
{
    const int fs = receipt(QStringLiteral("P/21"));
    const int cancelled = receipt(QStringLiteral("P/22"), QStringLiteral("B_ANULOWANO = TRUE"));
    std::vector<TDocumentWindowInputs> opened;
    // The connection is checked inside the callback, while the call that passes it is still
    // running; later only the number of requests is used.
    TScopedDocumentWindow stub(26, [&](const TDocumentWindowInputs& In) {
        opened.push_back(In);
        EXPECT_TRUE(In.Connection && In.Connection->inTransaction());
        return nullptr;
    });
    auto list = show<TListParagonyFloatForm>();
    ASSERT_TRUE(select(*list, fs));
    list->actEdytuj->trigger();
    // Printing goes through the same window as opening, so the two actions together make two
    // requests.
    list->actDrukujDokument->trigger();
    EXPECT_EQ(opened.size(), 2u);
    ASSERT_TRUE(select(*list, cancelled));
    // A cancelled receipt is refused with a message before any window is asked for, so the count
    // stays at 2.
    list->OpenCurrentDocument();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Paragon „P/22” został anulowany.")});

    // Printing without right 103 does nothing, and says nothing.
    setRights({101, 102});
    recorder().clear();
    // Selecting the row again also runs UpdateActions(), which brings the actions in line with the
    // rights just changed.
    ASSERT_TRUE(select(*list, fs));
    EXPECT_FALSE(list->actDrukujDokument->isEnabled());
    // Goes past the disabled action to show that the method checks the right itself.
    list->OutputCurrentDocument(OutputMode::Print);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(ReceiptList, MarkingARegisteredReceiptNeedsThePrintRightAndIsAudited)
{
    const int fs = receipt(QStringLiteral("P/31"));
    // The audit entry is compared as a whole, so its straight quotes matter; the dialogs put the
    // number in typographic ones.
    const QString entry = QStringLiteral("Oznaczenie paragonu \"P/31\" jako zarejestrowanego na drukarce fiskalnej");
    auto list = show<TListParagonyFloatForm>();
    ASSERT_TRUE(select(*list, fs));
    EXPECT_TRUE(list->actZarejestrowany->isVisible());

    setRights({101, 102});
    ASSERT_TRUE(select(*list, fs));
    EXPECT_FALSE(list->actZarejestrowany->isEnabled());
    // The single message must not be a question: the right is checked before the user is asked
    // anything.
    list->MarkRegistered();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_NE(recorder().last().kind(), DialogKind::Question);
    // A receipt is inserted without a value for ZAREJ, so the flag may be null; COALESCE reads
    // that as not registered.
    EXPECT_FALSE(field(fs, QStringLiteral("COALESCE(ZAREJ, FALSE)")).toBool());
    EXPECT_EQ(audits(entry), 0);

    setRights({101, 102, 103});
    recorder().clear();
    // Answers are queued before the call, because the dialog is answered while MarkRegistered()
    // runs.
    recorder().answer(ModalResult::No);
    list->MarkRegistered();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Czy paragon został zarejestrowany na drukarce fiskalnej?")});
    EXPECT_FALSE(field(fs, QStringLiteral("COALESCE(ZAREJ, FALSE)")).toBool());

    recorder().clear();
    recorder().answer(ModalResult::Yes);
    list->MarkRegistered();
    // Marking sets both flags in the row, and the expression is true only when both are.
    EXPECT_TRUE(field(fs, QStringLiteral("ZAREJ AND B_PARAGON_PRINTED")).toBool());
    // The log was emptied in SetUp, so a count of one also proves that the refused and the
    // declined attempts left no such entry for this user.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :O AND X_PRAWA = 103 AND X_UZYTKOWNIK = :U"),
                    {entry, kUser})
                  .toInt(),
              1);
    // Registered now: the row shows it and the action is gone.
    EXPECT_EQ(list->CurrentId(), fs);
    // CurrentId() has just confirmed that the cursor is still on this receipt, so the value read
    // is that of the marked row.
    EXPECT_FALSE(list->CurrentValue(QStringLiteral("druk")).toBool());
    EXPECT_FALSE(list->actZarejestrowany->isVisible());
}

TEST_F(ReceiptList, AnInvoiceAndACorrectionForAReceipt)
{
    const int fs = receipt(QStringLiteral("P/41"));
    // Must exist before the actions run, since it records the requests that would otherwise open
    // real windows.
    InspectingOpener opener;
    auto list = show<TListParagonyFloatForm>();
    ASSERT_TRUE(select(*list, fs));
    recorder().answer(ModalResult::Yes);
    list->actFaktura->trigger();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Czy chcesz wystawić fakturę do paragonu?")});
    ASSERT_EQ(opener.requests.size(), 1u);
    // Window type 3 is the sales invoice; the correction further down asks for type 5.
    EXPECT_EQ(opener.requests[0].WindowType, 3);
    EXPECT_TRUE(opener.requests[0].Modal && opener.requests[0].NewDocument);

    // Invoiced meanwhile on another workstation: refused.
    exec(*c, QStringLiteral("UPDATE FS SET B_FS = TRUE WHERE ID = :F"), {fs});
    recorder().clear();
    // The list was not refreshed after the update, so the refusal has to come from the flag as it
    // now stands in the database. The question is not asked either: the refusal is the sole
    // message.
    list->InvoiceForReceipt();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Do tego paragonu faktura została już wystawiona.")});
    EXPECT_EQ(opener.requests.size(), 1u);
    // Takes the invoice back, so that the correction is tried on a receipt without one.
    exec(*c, QStringLiteral("UPDATE FS SET B_FS = FALSE WHERE ID = :F"), {fs});

    recorder().clear();
    list->actKorekta->trigger();
    ASSERT_EQ(opener.requests.size(), 2u);
    EXPECT_EQ(opener.requests[1].WindowType, 5);
    EXPECT_TRUE(opener.requests[1].Modal && opener.requests[1].InTransaction);
}

TEST_F(ReceiptList, DeletingAsksFirstAndAuditsOnlyWhatWasDeleted)
{
    const int fs = receipt(QStringLiteral("P/51"));
    auto list = show<TListParagonyFloatForm>();
    ASSERT_TRUE(select(*list, fs));
    recorder().answer(ModalResult::No);
    list->actUsun->trigger();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Czy na pewno chcesz usunąć wskazany paragon?")});
    // Selecting the constant TRUE from the row tests that it exists: a deleted row gives a null
    // value, as checked at the end of this test.
    EXPECT_TRUE(field(fs, QStringLiteral("TRUE")).toBool());
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM KELLOG")).toInt(), 0);

    recorder().clear();
    // One answer each for the confirmation, the warehouse documents and the settlement documents.
    // An unused answer would show that a question was skipped.
    recorder().answer(ModalResult::Yes);
    recorder().answer(ModalResult::Yes);
    recorder().answer(ModalResult::Yes);
    ASSERT_TRUE(select(*list, fs));
    list->actUsun->trigger();
    EXPECT_EQ(recorder().pendingAnswers(), 0u);
    // The first text is the confirmation already checked above, so the comparison starts with the
    // second.
    EXPECT_EQ(texts().mid(1), (QStringList{QStringLiteral("Czy usunąć również wszystkie dokumenty magazynowe\r\n"
                                                         "związane z tym paragonem?"),
                                          QStringLiteral("Czy usunąć również wszystkie dokumenty rozliczeniowe\r\n"
                                                         "związane z tym paragonem?")}));
    EXPECT_TRUE(field(fs, QStringLiteral("TRUE")).isNull());
    // The entry carries the full document number, worked out here from the text because the row is
    // gone.
    EXPECT_EQ(audits(QStringLiteral("Usunięcie dokumentu \"%1\"").arg(numer(QStringLiteral("P/51")))), 1);
    EXPECT_LT(list->QList->findRow(QStringLiteral("id"), fs), 0);
}

TEST_F(ReceiptList, ARegisteredReceiptIsNeverDeleted)
{
    const int fs = receipt(QStringLiteral("P/53"), QStringLiteral("ZAREJ = TRUE, NRDF = 'ABC12345678'"));
    auto list = show<TListParagonyFloatForm>();
    ASSERT_TRUE(select(*list, fs));
    // Only the confirmation is asked: the refusal comes before the
    // questions about its issues and settlements.
    recorder().answer(ModalResult::Yes);
    // The action stays enabled for a registered receipt, as the table of states below expects, so
    // the refusal comes after the click.
    list->actUsun->trigger();
    EXPECT_EQ(recorder().pendingAnswers(), 0u);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Czy na pewno chcesz usunąć wskazany paragon?"),
                                    QStringLiteral("Paragon „P/53” został zarejestrowany na drukarce fiskalnej i nie "
                                                   "może zostać usunięty.")}));
    EXPECT_TRUE(field(fs, QStringLiteral("ZAREJ")).toBool());
    EXPECT_EQ(audits(QStringLiteral("Usunięcie dokumentu \"%1\"").arg(numer(QStringLiteral("P/53")))), 0);
    EXPECT_GE(list->QList->findRow(QStringLiteral("id"), fs), 0);
}

namespace {

// One row of the table: the rights and the receipt to set up, then the expected state of eight
// actions. The cases fill it by position, so the order of the flags must match theirs.
struct StateCase {
    const char* name;
    QList<int> rights;
    const char* extra;     // the receipt's flags
    const char* open;      // its receivable's open amount (nullptr: none)
    // The last flag, mark, stands for an action that is both visible and enabled; the others test
    // enabling alone.
    bool print, add, remove, settle, invoice, correction, history, mark;
};

} // namespace

TEST_F(ReceiptList, TheActionsFollowTheRowAndTheRights)
{
    // Settling needs an open amount and the history needs something paid. With 2.30 open of 12.30,
    // 10.00 is paid, so both are on; with 12.30 open there is no history, and with 0.00 nothing to
    // settle. A receipt without a receivable behaves like a paid one.
    const StateCase cases[] = {
        {"all rights, unpaid, not registered", {101, 102, 103, 104, 105, 306}, "", "12.30",
         true, true, true, true, true, true, false, true},
        {"partly paid and registered", {101, 102, 103, 104, 105, 306}, "ZAREJ = TRUE", "2.30",
         true, true, true, true, true, true, true, false},
        {"paid", {101, 102, 103, 104, 105, 306}, "", "0.00", true, true, true, false, true, true, true, true},
        {"no rights beyond the view", {101}, "", "12.30", false, false, false, false, false, false, false, false},
        {"an orphan is never marked", {101, 102, 103, 104, 105, 306}, "B_PF = FALSE", nullptr,
         true, true, true, false, true, true, true, false},
    };
    int round = 0;
    for (const StateCase& k : cases) {
        SCOPED_TRACE(k.name);
        setRights(k.rights);
        const int fs = receipt(QStringLiteral("S/%1").arg(++round), QString::fromLatin1(k.extra));
        // Fixes the gross at the full amount of the receivable, so that the open amount alone
        // decides whether the receipt counts as unpaid, partly paid or paid.
        exec(*c, QStringLiteral("UPDATE FS SET WARTOSCBRUTTO = 12.30 WHERE ID = :F"), {fs});
        if (k.open)
            receivable(fs, QStringLiteral("12.30"), QString::fromLatin1(k.open));
        auto list = show<TListParagonyFloatForm>();
        ASSERT_TRUE(select(*list, fs));
        EXPECT_EQ(list->actDrukujDokument->isEnabled(), k.print);
        EXPECT_EQ(list->actDodaj->isEnabled(), k.add);
        EXPECT_EQ(list->actUsun->isEnabled(), k.remove);
        EXPECT_EQ(list->actRozlicz->isEnabled(), k.settle);
        EXPECT_EQ(list->actFaktura->isEnabled(), k.invoice);
        EXPECT_EQ(list->actKorekta->isEnabled(), k.correction);
        EXPECT_EQ(list->actRozliczenie->isEnabled(), k.history);
        EXPECT_EQ(list->actZarejestrowany->isVisible() && list->actZarejestrowany->isEnabled(), k.mark);
        // The window is closed before its receipt is deleted. The receivable and the lines go
        // before the FS row they point to, and the next round starts with an empty year.
        list.reset();
        exec(*c, QStringLiteral("DELETE FROM NALEZNOSC WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT = :F"), {fs});
        exec(*c, QStringLiteral("DELETE FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs});
        exec(*c, QStringLiteral("DELETE FROM FS WHERE ID = :F"), {fs});
    }
}

TEST_F(ReceiptList, SettlingSaysWhenNothingIsDue)
{
    const int fs = receipt(QStringLiteral("P/61"));
    receivable(fs, QStringLiteral("12.30"), QStringLiteral("0.00"));
    auto list = show<TListParagonyFloatForm>();
    ASSERT_TRUE(select(*list, fs));
    // Called directly because the action is disabled for a paid receipt; the method must still
    // explain itself, for instance when the row on screen is out of date.
    list->Settle();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Paragon jest już rozliczony")});
}

TEST_F(ReceiptList, TheCatalogueRowOpensTheListAndALook)
{
    // The registration has to come first, as the factory is looked up by its launcher name on the
    // next line.
    RegisterSalesListWindows();
    const TListWindowFactory factory = ListWindowFactory(QStringLiteral("ShowListParagonyFloatForm"));
    ASSERT_TRUE(factory);
    TListWindowInputs in;
    in.Launcher = QStringLiteral("ShowListParagonyFloatForm");
    // The test owns the form the factory returns and frees it before it opens the list for the
    // picture.
    std::unique_ptr<TBaseForm> form(factory(in).Form);
    ASSERT_NE(qobject_cast<TListParagonyFloatForm*>(form.get()), nullptr);
    form.reset();

    // One receipt of each look: ordinary, registered and orphan. The check is only that a picture
    // was made; judging it is left to a person.
    receipt(QStringLiteral("P/71"));
    receipt(QStringLiteral("P/72"), QStringLiteral("ZAREJ = TRUE, NRDF = 'ABC12345678'"));
    receipt(QStringLiteral("P/73"), QStringLiteral("B_PF = FALSE"));
    auto list = show<TListParagonyFloatForm>();
    list->resize(1100, 420);
    processEvents(50);
    EXPECT_FALSE(grabToPng(list.get(), QStringLiteral("ListParagonyFloatForm")).isEmpty());
}

// The sales invoice list's actions on the row under the cursor: a fiscal
// receipt for an invoice (with and without a fiscal printer), opening by
// the row's kind, cancelling, the pro forma conversions, the documents of
// an advance chain, settling and corrections. Windows are not opened: the
// recording opener keeps what each action asked for and looks at the
// transaction it handed over before rolling it back.
#include "tests/lists/sales/SalesListFixture.h"

#include "lists/sales/ListFaktury.h"
#include "lists/sales/SalesInvoiceActions.h"

#include "core/MirtTransactions.h"
#include "documents/base/MirtDocuments.h"
#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>

using namespace kel::test;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Adds to the list fixture the full document number and a currency made on demand. The tests
// change data through the fixture's connection, and read what an action wrote through the
// connection handed to the opener, as that work is not committed.
class InvoiceActions : public SalesListFixture {
protected:
    // Asks the database to build the full number, so the expected texts follow its own rule. The
    // subtype is 0 for an invoice and 2 for a pro forma; with the wrong one the number would not
    // belong to the document under test.
    QString numer(const QString& Nr, int Subtype = 0)
    {
        return value(*c, QStringLiteral("SELECT CAST(KEL_DOC_NR(3, :S, :N) AS varchar)"), {Subtype, Nr}).toString();
    }
    // Created on first use and kept, so that the rounds of one test share a single currency row. 0
    // means not created yet.
    int eur()
    {
        if (!m_eur)
            m_eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
        return m_eur;
    }
    int m_eur = 0;
};

// One round of the receipt test. A null told means that the question is expected and answer is
// queued for it; otherwise the call must end in that refusal and answer is not used. The text in
// extra becomes part of the SQL that makes the invoice.
struct ReceiptCase {
    const char* name;
    bool printer;      // this computer has a fiscal printer row
    bool registered;   // some receipt of the company is registered
    bool linkUp;       // the printer answers
    int lines;
    bool foreign;      // EUR at 4.321
    const char* extra; // the invoice's own flags
    const char* told;  // the refusal ("%1" NUMER, "%2" NR), or nullptr
    bool conversion;   // the question names the rate
    int checks;        // link tests made
    ModalResult answer;
};

} // namespace

TEST_F(InvoiceActions, AReceiptForAnInvoiceIsCheckedAskedAndHandedToTheReceiptWindow)
{
    // The expected checks show the order of the tests: an invoice with a receipt and a pro forma
    // are refused with 0 link tests although a printer exists, while 49 lines are refused only
    // after 1. The limit lies between the neighbouring rows, as 48 lines still pass.
    const ReceiptCase cases[] = {
        {"no printer and no registered receipt: the question at once", false, false, false, 1, false, "", nullptr,
         false, 0, ModalResult::Yes},
        {"without the fiscal checks no rate is named", false, false, false, 1, true, "", nullptr, false, 0,
         ModalResult::Yes},
        {"a registered receipt needs this computer's printer", false, true, true, 1, false, "",
         "Brak drukarki fiskalnej.", false, 0, ModalResult::Yes},
        {"the printer does not answer", true, false, false, 1, false, "", "Brak komunikacji z drukarką", false, 1,
         ModalResult::Yes},
        {"48 lines pass", true, false, true, 48, false, "", nullptr, false, 1, ModalResult::Yes},
        {"49 lines are refused", true, false, true, 49, false, "",
         "Faktura %2 nie może zostać skiskalizowana, ponieważ zawiera zbyt dużą liczbę pozycji", false, 1,
         ModalResult::Yes},
        {"a EUR invoice names the rate", true, true, true, 1, true, "", nullptr, true, 1, ModalResult::Yes},
        {"an invoice with a receipt", true, false, true, 1, false, "B_PF = TRUE",
         "Do faktury %1 został wystawiony już wystawiony paragon", false, 0, ModalResult::Yes},
        {"a pro forma", true, false, true, 1, false, "B_PROFORMA = TRUE", "Nie można fiskalizować faktury pro forma.",
         false, 0, ModalResult::Yes},
        {"No keeps the invoice as it was", false, false, false, 1, false, "", nullptr, false, 0, ModalResult::No},
    };
    // Counts receipts and invoices alike, so no number repeats. The first two cases use 1 and 2;
    // the third needs a registered receipt, which takes P/3, and its invoice gets 4.
    int round = 0;
    for (const ReceiptCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Each round starts without a printer and without a registered receipt. What an earlier
        // round left behind would otherwise decide which checks apply.
        exec(*c, QStringLiteral("DELETE FROM DF"));
        exec(*c, QStringLiteral("UPDATE FS SET ZAREJ = FALSE WHERE ZAREJ"));
        if (k.printer)
            fiscalPrinter();
        if (k.registered)
            document(QStringLiteral("P/%1").arg(++round), 1, QStringLiteral("ZAREJ = TRUE"), false);
        const QString nr = QStringLiteral("%1/%2").arg(++round).arg(year);
        const int fs = document(nr, k.lines, QString::fromLatin1(k.extra));
        if (k.foreign)
            exec(*c, QStringLiteral("UPDATE FS SET X_WALUTA = :W, KURSWALUTY = 4.321 WHERE ID = :F"), {eur(), fs});
        const bool proforma = QString::fromLatin1(k.extra).contains(QLatin1String("PROFORMA"));
        const QString number = numer(nr, proforma ? 2 : 0);

        // Driver and opener are made anew for each round, so the link tests and requests counted
        // below belong to this case alone.
        ScriptedFiscalDriver driver;
        driver.linkUp = k.linkUp;
        InspectingOpener opener;
        bool inTransaction = false;
        // Runs on the connection handed to the window, before it is rolled back. Both the receipt
        // flag and exactly one audit entry must be there; afterwards neither could be seen.
        opener.inspect = [&](const TOpenDocumentRequest&, kel::db::Connection& Tx) {
            inTransaction = value(Tx, QStringLiteral("SELECT B_PF FROM FS WHERE ID = :F"), {fs}).toBool() &&
                            value(Tx, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :O AND X_PRAWA = 102 "
                                                     "AND GRUPA = 'Dokumenty sprzedaży'"),
                                  {QStringLiteral("Fiskalizacja dokumentu \"%1\"").arg(number)})
                                    .toInt() == 1;
        };
        recorder().clear();
        // An answer is queued only where a question is due. One left unused would show up in the
        // check of pending answers below.
        if (!k.told)
            recorder().answer(k.answer);

        const bool opened = IssueReceiptForInvoice(nullptr, fs, {});

        EXPECT_EQ(driver.checks, k.checks);
        EXPECT_EQ(recorder().pendingAnswers(), 0u);
        // One message in all: either the refusal or the question, not one after the other.
        ASSERT_EQ(recorder().count(), 1u) << texts().join(QLatin1Char('|')).toStdString();
        if (k.told) {
            // The places are filled by replace and not by arg, since a text may hold only one of
            // them. In the text with %2 alone, arg would put the full number there, as it fills
            // the lowest place present.
            const QString told = QString::fromUtf8(k.told).replace(QLatin1String("%1"), number).replace(QLatin1String("%2"), nr);
            EXPECT_TRUE(recorder().last().text().startsWith(told))
                << recorder().last().text().toStdString();
            // A refusal must not offer a choice, whatever its text says.
            EXPECT_NE(recorder().last().kind(), DialogKind::Question);
        } else {
            EXPECT_EQ(recorder().last().kind(), DialogKind::Question);
            const QString question =
                k.conversion ? QStringLiteral("Próbujesz wystawić paragon do faktury walutowej.\r\n"
                                              "Kwota na paragonie zostanie przeliczona na PLN\r\n"
                                              "wg. kursu 1 EUR = 4,3210 PLN.\r\n"
                                              "Czy chcesz wystawić paragon do faktury %1?")
                                   .arg(number)
                             : QStringLiteral("Czy chcesz wystawić paragon do faktury %1?").arg(number);
            EXPECT_EQ(recorder().last().text(), question);
        }
        const bool yes = !k.told && k.answer == ModalResult::Yes;
        EXPECT_EQ(opened, yes);
        // A refusal and a No both leave the opener without a request; only a Yes opens one window.
        ASSERT_EQ(opener.requests.size(), yes ? 1u : 0u);
        if (yes) {
            const auto& r = opener.requests.front();
            EXPECT_EQ(r.WindowType, 26);
            EXPECT_EQ(r.DocumentId, fs);
            EXPECT_TRUE(r.NewDocument);
            EXPECT_TRUE(r.PrintAtOnce);
            EXPECT_FALSE(r.Modal);
            EXPECT_TRUE(r.OwnsConnection);
            EXPECT_TRUE(r.InTransaction);
            // The flag and the audit entry live in the window's transaction.
            EXPECT_TRUE(inTransaction);
        }
        // Nothing is stored outside that transaction, which the window
        // (here: the recording opener) ended without saving.
        EXPECT_EQ(field(fs, QStringLiteral("COALESCE(B_PF, FALSE)")).toBool(), QString::fromLatin1(k.extra).contains(QLatin1String("B_PF")));
        // Read on the fixture's own connection: the entry seen inside the window's transaction
        // went away with the rollback.
        EXPECT_EQ(audits(QStringLiteral("Fiskalizacja dokumentu \"%1\"").arg(number)), 0);
    }
}

// The parameters say what kind of document is opened: none for a plain invoice, 37 for an advance
// invoice, 36 for a pro forma. They come from the row, not from the list's setting for new
// documents.
TEST_F(InvoiceActions, TheListOpensByTheRowsKindAndRefusesACancelledInvoice)
{
    const int plain = document(QStringLiteral("1/2042"));
    const int advance = document(QStringLiteral("2/2042"), 1, QStringLiteral("B_ZALICZKA = TRUE, ZALICZKA = 5"));
    const int cancelled = document(QStringLiteral("3/2042"), 1, QStringLiteral("B_ANULOWANO = TRUE"));
    QList<TDocumentWindowInputs> opened;
    // Takes the place of the type 3 window while in scope, keeps the inputs and returns no window.
    TScopedDocumentWindow stub(3, [&](const TDocumentWindowInputs& In) {
        opened << In;
        return nullptr;
    });
    auto list = show<TListFakturyFloatForm>();
    // Whatever the view's new document is, a row opens as what it is.
    list->NewDocumentParams = {36};
    ASSERT_TRUE(select(*list, plain));
    list->actEdytuj->trigger();
    ASSERT_TRUE(select(*list, advance));
    list->actEdytuj->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].Params.isEmpty());
    EXPECT_EQ(opened[1].Params, QVariantList{37});

    ASSERT_TRUE(select(*list, cancelled));
    EXPECT_FALSE(list->actEdytuj->isEnabled());
    // Called directly, past the disabled action, so the method's own check is tested: the message
    // appears and no third opening is recorded.
    list->OpenCurrentDocument();
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Faktura „3/2042” została anulowana.")});

    // The second view holds the pro formas. This one is stored after the list was loaded, so it
    // has to be refreshed before the row can be selected.
    list->cbWidok->setCurrentIndex(1);
    const int proforma = document(QStringLiteral("PF/1"), 1, QStringLiteral("B_PROFORMA = TRUE"));
    list->RefreshList();
    ASSERT_TRUE(select(*list, proforma));
    list->OpenCurrentDocument();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2].Params, QVariantList{36});
}

TEST_F(InvoiceActions, CancellingFromTheListNeedsItsRightAndKeepsTheRow)
{
    const int fs = document(QStringLiteral("5/2042"));
    auto list = show<TListFakturyFloatForm>();
    ASSERT_TRUE(select(*list, fs));
    EXPECT_TRUE(list->actAnuluj->isVisible());

    // The set lacks 104, the right that the second attempt adds.
    setRights({101, 102, 103});
    list->CancelInvoice();
    // The rights engine's refusal, and no question.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_NE(recorder().last().kind(), DialogKind::Question);
    EXPECT_FALSE(field(fs, QStringLiteral("B_ANULOWANO")).toBool());

    setRights({101, 102, 103, 104});
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    list->CancelInvoice();
    EXPECT_TRUE(field(fs, QStringLiteral("B_ANULOWANO")).toBool());
    // The cancelled row stays the current one, and its customer name column now reads ANULOWANO.
    EXPECT_EQ(list->CurrentId(), fs);
    EXPECT_EQ(list->CurrentValue(QStringLiteral("nazwazwyczajowa")).toString(), QStringLiteral("ANULOWANO"));
    EXPECT_EQ(audits(QStringLiteral("Anulowanie dokumentu \"%1\"").arg(numer(QStringLiteral("5/2042")))), 1);
    // Once cancelled: nothing is asked again.
    recorder().clear();
    // The flag is already set, so the call ends without a message; no answer is queued for it
    // either.
    list->CancelInvoice();
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(InvoiceActions, AProFormaBecomesAnAdvanceInvoiceInTheWindowsTransaction)
{
    const int pf = document(QStringLiteral("7/2042/PF"), 2, QStringLiteral("B_PROFORMA = TRUE"));
    const QString number = numer(QStringLiteral("7/2042/PF"), 2);
    InspectingOpener opener;
    QStringList seen;
    // Collects three texts while the conversion is still open: the invoice's state, the number of
    // lines pointing at themselves, and the number of audit entries.
    opener.inspect = [&](const TOpenDocumentRequest&, kel::db::Connection& Tx) {
        seen << value(Tx, QStringLiteral("SELECT ROW(COALESCE(B_PROFORMA, FALSE), B_ZALICZKA, "
                                          "DATA = date_trunc('second', DATA), "
                                          "DATA >= LOCALTIMESTAMP - interval '1 minute', "
                                          "DATASPRZEDAZY = CAST(DATA AS date), TERMINPLATNOSCI = CAST(DATA AS date))::text "
                                          "FROM FS WHERE ID = :F"),
                      {pf})
                    .toString();
        seen << value(Tx, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F "
                                          "AND X_FS_X_POZYCJA_ZALICZKA = ID"),
                      {pf})
                    .toString();
        seen << value(Tx, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 102 AND OPIS = :O"),
                      {QStringLiteral("Przekształcenie \"%1\" na fakturę zaliczkową").arg(number)})
                    .toString();
    };
    auto list = show<TListFakturyFloatForm>();
    list->cbWidok->setCurrentIndex(1);
    ASSERT_TRUE(select(*list, pf));
    // The conversion is offered in the view of pro formas, which is why the view is switched
    // before the row is selected.
    EXPECT_TRUE(list->actPFnaZaliczke->isVisible());

    recorder().answer(ModalResult::Yes);
    list->actPFnaZaliczke->trigger();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Czy zamienić dokument pro forma %1 na fakturę zaliczkową?").arg(number)});
    ASSERT_EQ(opener.requests.size(), 1u);
    const auto& r = opener.requests.front();
    EXPECT_EQ(r.WindowType, 3);
    EXPECT_EQ(r.DocumentId, pf);
    EXPECT_TRUE(r.NewDocument && r.Modal && r.InTransaction);
    EXPECT_EQ(r.Params, QVariantList{37});
    // The first text reads: no longer a pro forma, an advance invoice, dated in whole seconds,
    // dated within the last minute, with the sale date and the due date on that same day. Then
    // both lines refer to themselves, and there is one audit entry.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("(f,t,t,t,t,t)"), QStringLiteral("2"), QStringLiteral("1")}));
    // Cancelling the window rolls the conversion back.
    EXPECT_TRUE(field(pf, QStringLiteral("B_PROFORMA")).toBool());

    // No: nothing at all.
    recorder().clear();
    recorder().answer(ModalResult::No);
    list->actPFnaZaliczke->trigger();
    // Still one request, the one from the Yes before.
    EXPECT_EQ(opener.requests.size(), 1u);
}

TEST_F(InvoiceActions, AProFormaBecomesAnInvoiceOrAnOrder)
{
    const int pf = document(QStringLiteral("8/2042/PF"), 1, QStringLiteral("B_PROFORMA = TRUE"));
    InspectingOpener opener;
    auto list = show<TListFakturyFloatForm>();
    list->cbWidok->setCurrentIndex(1);
    ASSERT_TRUE(select(*list, pf));

    recorder().answer(ModalResult::Yes);
    list->actPFnaFV->trigger();
    // The number in the question is built with subtype 2, as the document is still a pro forma
    // when it is asked.
    EXPECT_EQ(texts().value(0), QStringLiteral("Czy zamienić dokument pro forma %1 na fakturę sprzedaży?")
                                    .arg(numer(QStringLiteral("8/2042/PF"), 2)));
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 3);
    EXPECT_TRUE(opener.requests[0].Modal && opener.requests[0].NewDocument);

    // The order: no question, the order window gets the invoice's id and NR.
    recorder().clear();
    // The visibility of the menu's actions is worked out by this call; the test makes it itself,
    // as no menu is opened.
    list->UpdatePopupActions();
    EXPECT_TRUE(list->actPFnaZMO->isVisible());
    list->actPFnaZMO->trigger();
    EXPECT_EQ(recorder().count(), 0u) << texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(opener.requests.size(), 2u);
    const auto& r = opener.requests[1];
    EXPECT_EQ(r.WindowType, 23);
    EXPECT_TRUE(r.NewDocument && !r.Modal && r.InTransaction);
    // The order window gets the plain number as typed into the invoice, not the full one used in
    // the questions.
    EXPECT_EQ(r.Params, (QVariantList{true, pf, QStringLiteral("8/2042/PF")}));
    // An id exists although no such order is stored: the order was made in the transaction handed
    // over and went with its rollback.
    EXPECT_NE(r.DocumentId, 0);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM ZMO WHERE ID = :Z"), {r.DocumentId}).toInt(), 0);
}

TEST_F(InvoiceActions, AdvanceChainsTakeTheirHeadAndTheirLatestAdvance)
{
    // A first advance invoice and two further ones, the latest by date
    // not the latest by id.
    const int head = document(QStringLiteral("10/2042"), 2, QStringLiteral("B_ZALICZKA = TRUE, ZALICZKA = 5"));
    // The head of a chain points at itself. The two further advances below get the same value, so
    // the whole chain can be found by one id.
    exec(*c, QStringLiteral("UPDATE FS SET X_FS_ZALICZKA_DODATKOWA = ID WHERE ID = :F"), {head});
    // Stored before 11/2042, so it has the lower id, but it is dated 20 November against 10
    // November. Taking the highest id would pick the wrong advance.
    const int later = document(QStringLiteral("12/2042"), 2, QStringLiteral("B_ZALICZKA = TRUE, ZALICZKA = 5"));
    const int second = document(QStringLiteral("11/2042"), 2, QStringLiteral("B_ZALICZKA = TRUE, ZALICZKA = 5"));
    exec(*c, QStringLiteral("UPDATE FS SET X_FS_ZALICZKA_DODATKOWA = :H, DATA = CAST(:D AS timestamp), "
                            "UWAGI = 'najnowsza' WHERE ID = :F"),
         {head, QStringLiteral("%1-11-20 10:00").arg(year), later});
    exec(*c, QStringLiteral("UPDATE FS SET X_FS_ZALICZKA_DODATKOWA = :H, DATA = CAST(:D AS timestamp) WHERE ID = :F"),
         {head, QStringLiteral("%1-11-10 10:00").arg(year), second});
    // A single advance invoice without a chain of its own yet.
    const int lone = document(QStringLiteral("13/2042"), 1, QStringLiteral("B_ZALICZKA = TRUE, ZALICZKA = 5"));

    // What one action made: the new invoice's key fields as one text and the parameters of its
    // window. The row is read inside the opener, as it does not outlast the transaction.
    struct Made {
        QString row;
        QVariantList params;
    };
    std::vector<Made> made;
    InspectingOpener opener;
    opener.inspect = [&](const TOpenDocumentRequest& R, kel::db::Connection& Tx) {
        made.push_back({value(Tx, QStringLiteral("SELECT ROW(COALESCE(B_ZALICZKA, FALSE), X_FS_ZALICZKA, "
                                                  "X_FS_ZALICZKA_DODATKOWA, UWAGI)::text FROM FS WHERE ID = :F"),
                              {R.DocumentId})
                            .toString(),
                        R.Params});
    };
    auto list = show<TListFakturyFloatForm>();
    // Selects the row, brings the menu up to date, triggers the action with a Yes waiting and
    // returns the first message, or an empty text if there was none. Clearing first keeps the
    // messages of an earlier run out of the result.
    const auto run = [&](int Id, QAction* Action) {
        EXPECT_TRUE(select(*list, Id));
        list->UpdatePopupActions();
        recorder().clear();
        recorder().answer(ModalResult::Yes);
        Action->trigger();
        return recorder().messages().empty() ? QString() : recorder().messages().front().text();
    };

    // The final invoice from any advance of the chain: a copy of the latest
    // advance settling the chain of its first one.
    EXPECT_EQ(run(second, list->actFakturaKoncowa),
              QStringLiteral("Czy wystawić fakturę rozliczeniową do faktury zaliczkowej 12/2042?"));
    ASSERT_EQ(made.size(), 1u);
    // Not an advance, settling the head and in the head's chain. The remark "najnowsza" was set on
    // 12/2042 only, so it proves which advance was copied, though 11/2042 was the row selected.
    EXPECT_EQ(made[0].row, QStringLiteral("(f,%1,%1,najnowsza)").arg(head));
    EXPECT_TRUE(made[0].params.isEmpty());
    // Without a chain value the row itself is source and head.
    EXPECT_EQ(run(lone, list->actFakturaKoncowa),
              QStringLiteral("Czy wystawić fakturę rozliczeniową do faktury zaliczkowej 13/2042?"));
    ASSERT_EQ(made.size(), 2u);
    // The id of 13/2042 stands in both places, and the remark is empty because that invoice has
    // none.
    EXPECT_EQ(made[1].row, QStringLiteral("(f,%1,%1,)").arg(lone));

    // The next advance copies the chosen row into the chain of its head,
    // named after the chain's latest advance.
    EXPECT_EQ(run(second, list->actKolejnaZaliczka),
              QStringLiteral("Czy wystawić kolejną zaliczkę do specyfikacji z faktury 12/2042."));
    ASSERT_EQ(made.size(), 3u);
    // An advance again, in the head's chain but settling nothing. The empty remark shows that the
    // selected 11/2042 was copied, while the question names 12/2042.
    EXPECT_EQ(made[2].row, QStringLiteral("(t,,%1,)").arg(head));
    EXPECT_EQ(made[2].params, QVariantList{37});

    // New documents from this one: an invoice and a pro forma.
    const int plain = document(QStringLiteral("14/2042"));
    // The new invoice was stored after the list was loaded and must be fetched before it can be
    // selected.
    list->RefreshList();
    EXPECT_EQ(run(plain, list->actNowaZDokumentu),
              QStringLiteral("Czy wystawić dokument na podstawie faktury %1?").arg(numer(QStringLiteral("14/2042"))));
    EXPECT_EQ(run(plain, list->actNowaPFZDokumentu),
              QStringLiteral("Czy wystawić dokument pro forma na podstawie faktury „%1”?")
                  .arg(numer(QStringLiteral("14/2042"))));
    ASSERT_EQ(made.size(), 5u);
    EXPECT_TRUE(made[3].params.isEmpty());
    EXPECT_EQ(made[4].params, QVariantList{36});
    // Nothing of it was kept: every window was left unsaved.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM FS WHERE DATA >= :A AND DATA < :B"),
                    {QDate(year, 1, 1), QDate(year + 1, 1, 1)})
                  .toInt(),
              5);
}

TEST_F(InvoiceActions, SettlingGoesToTheReceivablesLauncherOnlyWhenSomethingIsDue)
{
    const int due = document(QStringLiteral("20/2042"));
    // The first amount is the full one and the second what is left: 2.30 is still due here, 0.00
    // on the next invoice.
    receivable(due, QStringLiteral("12.30"), QStringLiteral("2.30"));
    exec(*c, QStringLiteral("UPDATE NALEZNOSC SET B_ROZLICZ_ISTNIEJACYM = TRUE WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 3"),
         {due});
    const int paid = document(QStringLiteral("21/2042"));
    receivable(paid, QStringLiteral("12.30"), QStringLiteral("0.00"));
    const int receivableId =
        value(*c, QStringLiteral("SELECT ID FROM NALEZNOSC WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT = :F"), {due}).toInt();

    // The receivable may be settled with an existing document only: the
    // settling goes straight to the picker of those documents.
    std::vector<int> picked;
    // The factory records the id and returns an empty window, so no document is chosen and the
    // receivable stays as it is.
    TScopedWindow picker(QStringLiteral("ShowSelectKPForm"), TEditorFactory([&](const TEditorInputs& In) {
                             picked.push_back(In.Id);
                             return TWindow();
                         }));
    auto list = show<TListFakturyFloatForm>();
    ASSERT_TRUE(select(*list, due));
    EXPECT_TRUE(list->actRozlicz->isVisible());
    list->Settle();
    // The picker is given the id of the receivable and not that of the invoice.
    EXPECT_EQ(picked, std::vector<int>{receivableId});
    EXPECT_EQ(list->CurrentId(), due);

    ASSERT_TRUE(select(*list, paid));
    EXPECT_FALSE(list->actRozlicz->isVisible());
    // The action is hidden for a paid invoice, so the method is called directly to test its own
    // check: a message, and no second picker.
    list->Settle();
    EXPECT_EQ(picked.size(), 1u);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Faktura jest już rozliczona")});

    // Without right 306 only the rights engine speaks.
    setRights({101, 102, 103, 104});
    recorder().clear();
    ASSERT_TRUE(select(*list, due));
    list->Settle();
    EXPECT_EQ(picked.size(), 1u);
    EXPECT_EQ(recorder().count(), 1u);
}

TEST_F(InvoiceActions, ACorrectionIsMadeOnTheWindowsTransaction)
{
    const int fs = document(QStringLiteral("30/2042"), 2);
    InspectingOpener opener;
    // Starts at -1 to tell an opener that never ran from a correction made without lines.
    int lines = -1;
    opener.inspect = [&](const TOpenDocumentRequest& R, kel::db::Connection& Tx) {
        lines = value(Tx, QStringLiteral("SELECT COUNT(*) FROM KFS_X_POZYCJA WHERE X_KFS = :K"), {R.DocumentId}).toInt();
    };
    auto list = show<TListFakturyFloatForm>();
    ASSERT_TRUE(select(*list, fs));
    list->actKorekta->trigger();
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 5);
    EXPECT_TRUE(opener.requests[0].Modal && opener.requests[0].NewDocument && opener.requests[0].InTransaction);
    EXPECT_TRUE(opener.requests[0].Params.isEmpty());
    // The correction has both lines of the invoice by the time the window gets it.
    EXPECT_EQ(lines, 2);
    // Counted on the fixture's connection: leaving the window without saving removes the
    // correction together with its lines.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM KFS WHERE X_FS = :F"), {fs}).toInt(), 0);

    // An advance invoice's correction opens as one.
    const int advance = document(QStringLiteral("31/2042"), 1, QStringLiteral("B_ZALICZKA = TRUE, ZALICZKA = 5"));
    list->RefreshList();
    ASSERT_TRUE(select(*list, advance));
    list->UpdatePopupActions();
    // The two correction actions take turns: on an advance invoice the plain one is hidden and
    // this one shown, and its window gets 37.
    EXPECT_TRUE(list->actKorektaZaliczki->isVisible());
    EXPECT_FALSE(list->actKorekta->isVisible());
    list->actKorektaZaliczki->trigger();
    ASSERT_EQ(opener.requests.size(), 2u);
    EXPECT_EQ(opener.requests[1].Params, QVariantList{37});

    // Without right 102: refused before anything is made.
    setRights({101, 103});
    recorder().clear();
    ASSERT_TRUE(select(*list, fs));
    list->Correction();
    EXPECT_EQ(opener.requests.size(), 2u);
    EXPECT_EQ(recorder().count(), 1u);
}

TEST_F(InvoiceActions, TwoWorkstationsNeverIssueTwoReceiptsForOneInvoice)
{
    // The first workstation's receipt window holds the invoice with its
    // receipt flag set and not yet committed.
    const int fs = document(QStringLiteral("40/2042"));
    const QString number = numer(QStringLiteral("40/2042"));
    // Shortens the wait for a lock to 600 milliseconds; the call below has to wait it out before
    // it can report the conflict.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 600);
    // A connection of its own is needed to play the other workstation, as a transaction does not
    // wait for its own locks.
    std::unique_ptr<kel::db::Connection> first(OpenTransactionConnection(nullptr, true));
    // The update stays uncommitted and so keeps the row locked. The new flag cannot be seen from
    // outside yet, so only the lock can stop the second receipt.
    exec(*first, QStringLiteral("UPDATE FS SET B_PF = TRUE WHERE ID = :F"), {fs});

    InspectingOpener opener;
    // The question still comes first, since the stored flag is unset; the conflict is found after
    // the Yes, and no window is opened.
    recorder().answer(ModalResult::Yes);
    EXPECT_FALSE(IssueReceiptForInvoice(nullptr, fs, {}));
    EXPECT_EQ(opener.requests.size(), 0u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Dokument jest edytowany na innym stanowisku."));

    // Once the first has printed and committed, the second is told.
    ASSERT_TRUE(CommitTransaction(*first));
    recorder().clear();
    // With the flag committed the refusal is the only message: the flag is checked before the
    // question, so no answer is queued.
    EXPECT_FALSE(IssueReceiptForInvoice(nullptr, fs, {}));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Do faktury %1 został wystawiony już wystawiony paragon").arg(number)});
    EXPECT_EQ(opener.requests.size(), 0u);
    // Puts the longer wait back for what runs after this test.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 5000);
}

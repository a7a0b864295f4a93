// The cash and bank document windows driven offscreen through the opener:
// what a new document gets, the register of its currency, the checks of
// the store, numbering (also from two workstations), the amount against
// what the document has settled, printing and closing without saving.
#include "tests/documents/cashbank/CashBankFixture.h"

#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "documents/payments/PaymentDocuments.h"
#include "platform/rawprint/RAWPrinter.h"
#include "reports/money/MoneyReports.h"
#include "reports/rawtext/RawDocumentPrintouts.h"
#include "ui/DecimalEdit.h"
#include "tests/support/Offscreen.h"
#include "ui/print/MirtPrintDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <atomic>
#include <future>

using namespace kel;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Pairs a window type with the table its documents are stored in, so that one loop can run a test
// over the four kinds.
struct KindCase {
    int type;
    const char* table;
};
// Types 7 and 8 are kept in a cash desk (X_KASA), 1 and 2 in a bank (X_BANK). Several tests below
// tell the two groups apart by comparing with 7 and 8, so a kind added here needs those conditions
// looked at as well.
const KindCase allKinds[] = {{7, "KP"}, {8, "KW"}, {1, "BP"}, {2, "BW"}};

// Adds a filled-in document and two lookups to the shared fixture. The lookups read through the
// connection of the test, not that of the window, so they find a document just when it has been
// committed.
class CashBank : public kel::test::CashBankTest {
protected:
    // A new document of the type for the customer, dated in Year.
    TDokumentKasowyForm* newDocument(int type, int year, const char* amount = "100.00")
    {
        // Null when no window was opened; the tests assert the result before using it.
        TDokumentKasowyForm* w = open(type);
        if (!w)
            return nullptr;
        w->SetCustomer(customer);
        w->edtData->setDate(QDate(year, 3, 1));
        w->edtKwota->setText(QString::fromLatin1(amount));
        // Setting the text does not end the edit, so the step that takes the typed amount over
        // into the document is called by hand. A later test leaves it out to see what a save does
        // with an amount that is still being typed.
        w->AmountEdited();
        return w;
    }
    int rows(const char* table, int id)
    {
        // A table name cannot be a bound parameter, so it is put into the text, while the id is
        // bound.
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :ID").arg(QString::fromLatin1(table)), {id});
    }
    QString numberOf(const char* table, int id)
    {
        return text(QStringLiteral("SELECT NR FROM %1 WHERE ID = :ID").arg(QString::fromLatin1(table)), {id});
    }
};

TEST_F(CashBank, ANewDocumentIsInsertedAtOnceWithItsDefaults)
{
    // New documents take their settlement flag from this setting; it is the true at the end of the
    // expected text below.
    exec(QStringLiteral("UPDATE MIRT SET B_DO_ROZLICZENIA = true"));
    // The name is chosen to sort first, because the first register by name becomes the default one
    // for a bank document.
    const int firstBank = bank(QStringLiteral("Aaa bank złotowy"));
    for (const KindCase& k : allKinds) {
        SCOPED_TRACE(k.table);
        TDokumentKasowyForm* w = open(k.type);
        ASSERT_TRUE(w);
        EXPECT_GT(w->DocumentId, 0);
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(k.table));
        // Not committed: other workstations do not see it.
        EXPECT_EQ(rows(k.table, w->DocumentId), 0);
        const QString reg = k.type == 7 || k.type == 8 ? QStringLiteral("X_KASA") : QStringLiteral("X_BANK");
        // Read on the connection of the window, the one place where the uncommitted row can be
        // seen. Joining with || gives null as soon as one part is null, so a match also proves
        // that each of the columns has a value.
        EXPECT_EQ(kel::test::text(*w->Connection(),
                                  QStringLiteral("SELECT NR || '|' || IDX || '|' || KWOTA || '|' || X_TYP_KWITU || '|' "
                                                 "|| X_WALUTA || '|' || %1 || '|' || B_DO_ROZLICZENIA FROM %2 WHERE ID = :ID")
                                      .arg(reg, QString::fromLatin1(k.table)),
                                  {w->DocumentId}),
                  QStringLiteral("- Nowy dokument|0|0.00|-1|-1|%1|true").arg(reg == QLatin1String("X_KASA") ? -1 : firstBank));
        EXPECT_EQ(w->chkNierozliczone != nullptr, k.type == 7);
        // The id is copied while the window is still open, for the check after closing.
        const int id = w->DocumentId;
        closeWindows();
        EXPECT_EQ(rows(k.table, id), 0);
    }
}

TEST_F(CashBank, ClosingANewDocumentLeavesNoRow)
{
    for (const KindCase& k : allKinds) {
        SCOPED_TRACE(k.table);
        // The total is compared as well as the id, so a row stored under another id would also be
        // noticed.
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(k.table)));
        TDokumentKasowyForm* w = newDocument(k.type, 2043);
        ASSERT_TRUE(w);
        const int id = w->DocumentId;
        // The answer has to be waiting before close(), since the question is asked during the
        // call. The events handled afterwards let the window finish closing before the table is
        // read.
        recorder().answer(ModalResult::No);  // "Czy zapisać zmiany w dokumencie?"
        w->close();
        test::processEvents(10);
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy zapisać zmiany w dokumencie?"));
        EXPECT_EQ(rows(k.table, id), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(k.table))), before);
        // Cleared so that last() in the next round cannot find the question of this one.
        recorder().clear();
    }
}

TEST_F(CashBank, ACurrencyWithoutARegisterCannotBeSaved)
{
    // The currency exists, but no desk or bank is kept in it, so the list of registers is empty
    // after the change and the save has no register to store.
    const int gbp = md().currency(QStringLiteral("GBP"), QStringLiteral("GBP"));
    for (const KindCase& k : allKinds) {
        SCOPED_TRACE(k.table);
        TDokumentKasowyForm* w = newDocument(k.type, 2043);
        ASSERT_TRUE(w);
        w->CurrencyChosen(gbp);
        EXPECT_EQ(w->cmbKasa->count(), 0);
        EXPECT_EQ(w->cmbKasa->currentIndex(), -1);
        recorder().clear();
        w->SaveDocument();
        EXPECT_FALSE(w->SaveSucceeded);
        ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
        // The same missing register is reported in two ways: cash documents name the currency of
        // the desk, bank documents just ask for a bank.
        EXPECT_EQ(recorder().last().text(),
                  k.type == 7 || k.type == 8
                      ? QStringLiteral("Dokument musi być zarejestrowany w kasie rejestrującej operacje\r\n"
                                       "w walucie, w której został wystawiony.")
                      : QStringLiteral("Dla dokumentu należy określić bank."));
        // A refused save must not leave a number on the window, or it would show one that was
        // never stored.
        EXPECT_EQ(w->NumberText, TBaseDokumentForm::NewDocumentText());
        EXPECT_TRUE(w->isVisible() || !w->isHidden());
        closeWindows();
    }
}

TEST_F(CashBank, ACurrencyChangeTakesTheFirstRegisterByName)
{
    const int usd = md().currency(QStringLiteral("USD"), QStringLiteral("$"));
    // The registers are made in reverse alphabetical order, so the one with the lowest id is not
    // the expected one. Choosing by id would give Zeta dolarowa and Zielony bank.
    const int zeta = desk(QStringLiteral("Zeta dolarowa"), QStringLiteral("ZD"), usd);
    const int alfa = desk(QStringLiteral("Alfa dolarowa"), QStringLiteral("AD"), usd);
    const int bankZ = bank(QStringLiteral("Zielony bank"), usd);
    const int bankB = bank(QStringLiteral("Bank Bałtycki"), usd);
    Q_UNUSED(zeta);
    Q_UNUSED(bankZ);
    for (const KindCase& k : allKinds) {
        SCOPED_TRACE(k.table);
        TDokumentKasowyForm* w = newDocument(k.type, 2043);
        ASSERT_TRUE(w);
        // Filling in the document already marked it as changed. The mark is taken off so that the
        // check at the end of the round shows the effect of the currency change alone.
        w->SetModified(false);
        // Changed through the combo box and not by calling CurrencyChosen, so the link from the
        // box to the window is tested too.
        w->cmbWaluta->setCurrentIndex(w->cmbWaluta->findData(usd));
        const bool cash = k.type == 7 || k.type == 8;
        EXPECT_EQ(w->cmbKasa->count(), 2);
        EXPECT_EQ(w->cmbKasa->currentData().toInt(), cash ? alfa : bankB);
        // The register shown and the one in the dataset have to agree, as the dataset is what gets
        // stored.
        EXPECT_EQ(w->QDokument->field(cash ? QStringLiteral("X_KASA") : QStringLiteral("X_BANK")).asInteger(),
                  cash ? alfa : bankB);
        EXPECT_TRUE(w->Modified);
        closeWindows();
    }
}

TEST_F(CashBank, StoringRefusesADocumentWithoutACustomer)
{
    // Opened without newDocument, which would choose a customer.
    TDokumentKasowyForm* w = open(dwtKP);
    ASSERT_TRUE(w);
    w->SaveDocument();
    EXPECT_FALSE(w->SaveSucceeded);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie wybrano kontrahenta"));
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
}

TEST_F(CashBank, CashDesksKeepTheirOwnSeriesAndBankDocumentsOnePerKind)
{
    // The audit switch is global. It is turned on for the entries counted at the end and off again
    // on the last line, so that other tests write none.
    AuditLogActive = true;
    const int a = desk(QStringLiteral("Kasa A"), QStringLiteral("KA"));
    const int b = desk(QStringLiteral("Kasa B"), QStringLiteral("KB"));
    // Saves one document dated in 2044 and returns its number as stored in the database. Desk 0
    // leaves the register as the window chose it, which the bank documents use. An empty result
    // means that the window did not open.
    auto save = [&](int type, int deskId) {
        TDokumentKasowyForm* w = newDocument(type, 2044);
        if (!w)
            return QString();
        if (deskId)
            w->cmbKasa->setCurrentIndex(w->cmbKasa->findData(deskId));
        w->SaveDocument();
        EXPECT_TRUE(w->SaveSucceeded);
        const QString caption = w->windowTitle();
        const QString nr = numberOf(w->CashKind().Table, w->DocumentId);
        // The caption of the window is compared with the committed number, so a number shown but
        // not stored would fail here.
        EXPECT_EQ(caption, QString::fromLatin1(w->CashKind().Table) + QLatin1Char(' ') + nr);
        closeWindows();
        return nr;
    };
    // The three saves run from left to right: desk A gives 1, desk B starts its own series at 1,
    // and desk A goes on with 2.
    const QString a1 = save(dwtKP, a), b1 = save(dwtKP, b), a2 = save(dwtKP, a);
    // The same desk as above, but KW counts apart from KP and so starts at 1 again.
    const QString w1 = save(dwtKW, a);
    const QString bp1 = save(dwtBP, 0), bp2 = save(dwtBP, 0), bw1 = save(dwtBW, 0);
    const struct {
        QString got;
        int idx;
        QString symbol;
    } cases[] = {{a1, 1, "KA"}, {b1, 1, "KB"}, {a2, 2, "KA"}, {w1, 1, "KA"}, {bp1, 1, ""}, {bp2, 2, ""}, {bw1, 1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.got.toStdString());
        // The slash is part of the comparison, so that a number beginning with 10 or 21 is not
        // taken for 1 or 2.
        EXPECT_TRUE(c.got.startsWith(QString::number(c.idx) + QLatin1Char('/'))) << c.got.toStdString();
        EXPECT_TRUE(c.got.contains(QStringLiteral("2044")));
        EXPECT_EQ(c.got.endsWith(QLatin1Char('/') + c.symbol), !c.symbol.isEmpty());
    }
    // Looked up by the full number with the expected right, 312 for the cash document and 322 for
    // the bank one below. Exactly one entry has to exist for a single save.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 312 AND GRUPA = 'Dokumenty finansowe' "
                                   "AND OPIS = :O"),
                    {QStringLiteral("Utworzenie dokumentu \"KP %1\"").arg(a2)}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 322 AND OPIS = :O"),
                    {QStringLiteral("Utworzenie dokumentu \"BP %1\"").arg(bp2)}),
              1);
    AuditLogActive = false;
}

// The other workstation takes number 1 and holds its transaction open, this window then tries to
// save and has to wait, and after the commit it must get number 2. The test thread and a second
// thread keep this order with the promise and the lock check.
TEST_F(CashBank, TwoWorkstationsSavingInOneDeskGetDistinctNumbers)
{
    const int a = desk(QStringLiteral("Kasa wspólna"), QStringLiteral("KW1"));
    TDokumentKasowyForm* w = newDocument(dwtKP, 2045);
    ASSERT_TRUE(w);
    w->cmbKasa->setCurrentIndex(w->cmbKasa->findData(a));
    // The process id of the window's connection is asked for beforehand, because that connection
    // cannot answer while its save waits for the lock.
    const int pid = kel::test::value(*w->Connection(), QStringLiteral("SELECT pg_backend_pid()")).toInt();

    // The other workstation numbers a KP of the same desk and keeps its
    // transaction open until this window's save waits for it.
    std::promise<void> numbered;
    auto other = std::async(std::launch::async, [&] {
        auto c = test::openCompany();
        // A second connection watches the lock, apart from the one that holds the transaction
        // open.
        auto probe = test::openCompany();
        c->exec(QStringLiteral("BEGIN"));
        // Desk and day are those of the window's document, which puts both in one series; with
        // another desk the two saves would not meet.
        TNumberingRequest r;
        r.NumberingTable = QStringLiteral("KP");
        r.CashDeskId = a;
        r.Date = QDateTime(QDate(2045, 3, 1), QTime(9, 0));
        const TAssignedNumber n = NextDocumentNumber(*c, r);
        test::exec(*c, QStringLiteral("INSERT INTO KP (DATA, IDX, NR, KWOTA, X_KASA, X_FIRMA) VALUES "
                                      "('2045-03-01 09:00', :I, :N, 5, :K, :F)"),
                   {n.Idx, n.Number, a, customer});
        // Given after the number is taken and the row inserted. Any earlier, and the window could
        // save first and get number 1 itself.
        numbered.set_value();
        // The commit below comes after the window is seen waiting. Committing at once would let
        // the save run through without the wait that is being tested.
        const bool waited = test::waitsOnLock(*probe, pid);
        c->exec(QStringLiteral("COMMIT"));
        return std::make_pair(waited, n.Number);
    });
    numbered.get_future().wait();
    // This call blocks until the other thread commits, which is why the commit cannot be made from
    // here.
    w->SaveDocument();
    const auto [waited, first] = other.get();
    EXPECT_TRUE(waited) << "the window must wait for the other workstation's number";
    ASSERT_TRUE(w->SaveSucceeded);
    const QString second = numberOf("KP", w->DocumentId);
    EXPECT_TRUE(first.startsWith(QStringLiteral("1/"))) << first.toStdString();
    EXPECT_TRUE(second.startsWith(QStringLiteral("2/"))) << second.toStdString();
    EXPECT_TRUE(second.endsWith(QStringLiteral("/KW1")));
}

// A document that settled 60 of a receivable (payable): its amount cannot
// go below 60; raised, its counter item is open for the difference.
TEST_F(CashBank, TheAmountStaysAboveWhatTheDocumentSettled)
{
    for (int type : {int(dwtKP), int(dwtKW)}) {
        const bool kp = type == dwtKP;
        SCOPED_TRACE(kp ? "KP" : "KW");
        const QString table = kp ? QStringLiteral("KP") : QStringLiteral("KW");
        const int doc = value(QStringLiteral("INSERT INTO %1 (DATA, IDX, NR, KWOTA, X_FIRMA, X_WALUTA) VALUES "
                                             "('2042-05-05 10:00', 1, '1/2042', 100, :F, -1) RETURNING ID")
                                  .arg(table),
                              {customer})
                            .toInt();
        // Table and amount column have the same name, so that name is filled in twice: a
        // receivable for a KP and a payable for a KW, both of 200 with 200 still open.
        const int item = value(QStringLiteral("INSERT INTO %1 (DATA, DOKUMENT, %2, KWOTA, TYPDOKUMENTU, X_FIRMA, "
                                              "X_WALUTA) VALUES ('2042-05-01', 'FS 9/2042', 200, 200, 0, :F, -1) "
                                              "RETURNING ID")
                                   .arg(kp ? QStringLiteral("NALEZNOSC") : QStringLiteral("ZOBOWIAZANIE"),
                                        kp ? QStringLiteral("NALEZNOSC") : QStringLiteral("ZOBOWIAZANIE")),
                               {customer})
                             .toInt();
        const QString counter = kp ? QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 7 AND X_DOKUMENT = :D")
                                   : QStringLiteral("SELECT ID FROM NALEZNOSC WHERE TYPDOKUMENTU = 8 AND X_DOKUMENT = :D");
        // The test does not insert this item itself. The server makes it along with the document,
        // a payable of type 7 for a KP and a receivable of type 8 for a KW, and it is found by the
        // document id.
        const int counterId = value(counter, {doc}).toInt();
        ASSERT_GT(counterId, 0);
        // The receivable comes first and the payable second, so the two ids change places between
        // KP and KW. Settling 60 leaves 200 - 60 = 140 open on the item and 100 - 60 = 40 on the
        // counter item.
        value(QStringLiteral("SELECT KOMPENSUJ_DOKUMENTY(:N, :Z, 60, nextval('TRANSAKCJA_SEQ')::integer)"),
              {kp ? item : counterId, kp ? counterId : item});

        TDokumentKasowyForm* w = open(type, doc);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->ViewMode);
        // A stored document opens for viewing and takes no changes until modifying is started.
        w->btnModyfikujClick();
        ASSERT_FALSE(w->ViewMode);
        // One hundredth below the settled 60, the nearest amount that has to be refused.
        w->edtKwota->setText(QStringLiteral("59,99"));
        w->AmountEdited();
        EXPECT_EQ(recorder().last().text(),
                  QStringLiteral("Wprowadzona kwota jest mniejsza od sumy rozliczeń dokonanych tym dokumentem.\r\n"
                                 "Proszę najpierw usunąć rozliczenia w oknie rozliczeń a następnie zmniejszyć kwotę "
                                 "rozliczenia."));
        // The refused amount is replaced by the old 100 in the box as well as in the dataset, so
        // that screen and document stay the same.
        EXPECT_EQ(w->edtKwota->value(), Decimal(100));
        EXPECT_EQ(w->QDokument->field(QStringLiteral("KWOTA")).asDecimal(), Decimal(100));

        // Typed and saved at once: the save stops rather than storing the old amount.
        w->edtKwota->setText(QStringLiteral("50"));
        // AmountEdited is left out this time, so the save itself has to look at the text still in
        // the box. The recorder is emptied first so that the single error counted below comes from
        // this save.
        recorder().clear();
        w->SaveDocument();
        EXPECT_FALSE(w->SaveSucceeded);
        EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
        EXPECT_EQ(text(QStringLiteral("SELECT KWOTA FROM %1 WHERE ID = :ID").arg(table), {doc}), QStringLiteral("100.00"));

        w->edtKwota->setText(QStringLiteral("150"));
        w->AmountEdited();
        w->SaveDocument();
        ASSERT_TRUE(w->SaveSucceeded);
        const QString itemTable = kp ? QStringLiteral("ZOBOWIAZANIE") : QStringLiteral("NALEZNOSC");
        // The counter item now has the full 150 and 150 - 60 = 90 still open.
        EXPECT_EQ(text(QStringLiteral("SELECT %1 || '/' || KWOTA FROM %2 WHERE ID = :ID").arg(itemTable, itemTable),
                       {counterId}),
                  QStringLiteral("150.00/90.00"));
        // The settled item is untouched.
        EXPECT_EQ(text(QStringLiteral("SELECT KWOTA FROM %1 WHERE ID = :ID")
                           .arg(kp ? QStringLiteral("NALEZNOSC") : QStringLiteral("ZOBOWIAZANIE")),
                       {item}),
                  QStringLiteral("140.00"));
        closeWindows();
        recorder().clear();
    }
}

TEST_F(CashBank, AReprintNeedsTheModifyRight)
{
    // User 58 gets right 311 and neither 312 nor 313, so he may open receipts but not change them.
    // Rows that are already there are kept by ON CONFLICT.
    exec(QStringLiteral(
        "INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (311, 'Dostęp do wykazu kwitów kasowych', 'K'), "
        "(312, 'Tworzenie kwitów kasowych', 'K'), (313, 'Modyfikacja kwitów kasowych', 'K') ON CONFLICT (ID) DO NOTHING;"
        "INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (58, 'kasjer', true) ON CONFLICT (ID) DO NOTHING;"
        "INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (58, 311)"));
    // Loaded after the rows above are in the database, so that the new user and his right are part
    // of what is loaded.
    LoadPrawa();
    LoadPrawaUzytkownika();
    const int kp = value(QStringLiteral("INSERT INTO KP (DATA, IDX, NR, KWOTA, X_FIRMA, X_WALUTA, B_PRINTED) VALUES "
                                        "('2042-06-01 10:00', 1, '1/2042', 10, :F, -1, true) RETURNING ID"),
                         {customer})
                       .toInt();
    CurrentUserId = 58;
    TDokumentKasowyForm* w = open(dwtKP, kp);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Printed);
    // Without the right the user gets plain information and no question, so there is nothing he
    // could confirm to print again.
    w->actDrukuj->trigger();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Ten dokument został już wydrukowany"));
    EXPECT_EQ(recorder().last().kind(), DialogKind::Info);
    closeWindows();

    CurrentUserId = -1;
    recorder().clear();
    w = open(dwtKP, kp);
    ASSERT_TRUE(w);
    // No has to end the printing before the print dialog; that is why no answer for a dialog is
    // prepared until the next try.
    recorder().answer(ModalResult::No);
    w->actDrukuj->trigger();
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?"));
    // Set inside the handler, because a dialog that never opened would leave the handler's own
    // checks unrun and the test would pass without them.
    bool dialogShown = false;
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        dialogShown = true;
        EXPECT_TRUE(d->findChild<QCheckBox*>(QStringLiteral("chkDwaNaStronie")));
        kel::test::grabToPng(d, QStringLiteral("CashReceiptPrintDialog"));
        d->btnCancel->click();
    });
    recorder().answer(ModalResult::Yes);
    w->actDrukuj->trigger();
    EXPECT_TRUE(dialogShown);
    // The panel came back to the window.
    EXPECT_EQ(w->PrintPanel->parentWidget(), w);
}

TEST_F(CashBank, ASaveThatFailedAfterItsAuditEntryWritesTheEntryWhenItSucceeds)
{
    AuditLogActive = true;
    TDokumentKasowyForm* w = newDocument(dwtKP, 2044);
    ASSERT_TRUE(w);
    // The entry is refused once, so the save rolls back after writing it.
    exec(QStringLiteral(
                            "CREATE OR REPLACE FUNCTION TEST_REFUSE_AUDIT() RETURNS trigger LANGUAGE plpgsql AS $$ "
                            "BEGIN RAISE EXCEPTION 'audit refused'; END $$; "
                            "CREATE TRIGGER TEST_REFUSE_AUDIT AFTER INSERT ON KELLOG FOR EACH ROW "
                            "EXECUTE FUNCTION TEST_REFUSE_AUDIT()"));
    w->SaveDocument();
    EXPECT_FALSE(w->SaveSucceeded);
    exec(QStringLiteral("DROP TRIGGER TEST_REFUSE_AUDIT ON KELLOG"));
    // The same window saves again. Its first entry went with the rollback, so a window that merely
    // remembered having written it would leave the stored document without one.
    w->SaveDocument();
    EXPECT_TRUE(w->SaveSucceeded);
    // Exactly one entry: neither lost with the failed save nor written twice.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 312 AND OPIS = :O"),
                    {QStringLiteral("Utworzenie dokumentu \"KP %1\"").arg(numberOf(w->CashKind().Table, w->DocumentId))}),
              1);
    AuditLogActive = false;
}

TEST_F(CashBank, AFailedStoreStopsThePrint)
{
    TDokumentKasowyForm* w = open(dwtKW);
    ASSERT_TRUE(w);
    // Trigger does nothing on a disabled action, so it is enabled to make sure that the print is
    // really attempted.
    w->actDrukuj->setEnabled(true);
    w->actDrukuj->trigger();
    // Printing stores the document first, so the message comes from the failed store and no print
    // dialog follows it.
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie wybrano kontrahenta"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(w->Printed);
}

TEST_F(CashBank, ANewKPSavedAndPrintedToPdfShowsItsNumberAndAmount)
{
    const int a = desk(QStringLiteral("Kasa wydruku"), QStringLiteral("KD"));
    // With this setting off, the dialog below is expected to offer the report KP_JEDNA.fr3.
    WriteSettingBool(QStringLiteral("KP2NA1"), false);
    TDokumentKasowyForm* w = newDocument(dwtKP, 2046, "1234.50");
    ASSERT_TRUE(w);
    w->cmbKasa->setCurrentIndex(w->cmbKasa->findData(a));
    w->edtTytulem->setPlainText(QStringLiteral("Zapłata za FS 7/2046"));
    // Both the handler for the print dialog and the answer to the question before it are ready
    // before the save, since both open inside the one trigger call.
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->ReportFileName(), QStringLiteral("KP_JEDNA.fr3"));
        d->SetMode(OutputMode::Pdf);
        d->btnOK->click();
    });
    recorder().answer(ModalResult::Yes);  // "Czy chcesz wydrukować dokument?"
    w->btnZapisz->setEnabled(true);
    w->btnZapisz->trigger();
    ASSERT_TRUE(w->SaveSucceeded);
    const QString nr = numberOf("KP", w->DocumentId);
    EXPECT_TRUE(nr.endsWith(QStringLiteral("/KD")));
    // A slash cannot be part of a file name, so a number like 1/2046/KD appears as 1_2046_KD. The
    // replacement works on a copy because nr is searched for unchanged in the text of the PDF.
    const QString file = QStringLiteral("DOWÓD WPŁATY (KP) %1.pdf").arg(QString(nr).replace(QLatin1Char('/'), QLatin1Char('_')));
    ASSERT_TRUE(QFile::exists(out.filePath(file))) << QDir(out.path()).entryList().join(',').toStdString();
    // The layout option keeps label and amount on one line, so they can be found as one text, and
    // the final dash sends the result to standard output.
    const QString pdf = kel::test::runTool(QStringLiteral("pdftotext"),
                                           {QStringLiteral("-layout"), out.filePath(file), QStringLiteral("-")});
    EXPECT_TRUE(pdf.contains(QStringLiteral("DOWÓD WPŁATY (KP) ") + nr)) << pdf.toStdString();
    // The amount was entered as 1234.50 and is printed in Polish form, with a space between
    // thousands and a decimal comma.
    EXPECT_TRUE(pdf.contains(QStringLiteral("Kwota: 1 234,50 zł"))) << pdf.toStdString();
    // A PDF is no printed paper.
    EXPECT_FALSE(w->Printed);
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(B_PRINTED, false) FROM KP WHERE ID = :ID"), {w->DocumentId}),
              QStringLiteral("false"));
}

// Printed on paper (here the raw text printer of the workstation): the
// document is marked printed and committed, and the next print is a reprint.
TEST_F(CashBank, APrintoutThatReachedThePrinterMarksTheDocumentPrinted)
{
    int printedId = 0;
    // Stands in for the text printer: it notes which document it was given and returns true, which
    // the window takes as a printout that reached the printer.
    kel::reports::money::SetKPTextPrinter([&](int id, kel::db::Connection&, const QString&, QWidget*) {
        printedId = id;
        return true;
    });
    MirtValues.DIGLA = true;
    const int kp = value(QStringLiteral("INSERT INTO KP (DATA, IDX, NR, KWOTA, X_FIRMA, X_WALUTA) VALUES "
                                        "('2042-06-02 10:00', 3, '3/2042', 10, :F, -1) RETURNING ID"),
                         {customer})
                       .toInt();
    TDokumentKasowyForm* w = open(dwtKP, kp);
    ASSERT_TRUE(w);
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->SetMode(OutputMode::Print);
        d->btnOK->click();
    });
    w->actDrukuj->trigger();
    EXPECT_EQ(printedId, kp);
    EXPECT_TRUE(w->Printed);
    // Read on the connection of the test, so true means that the mark was committed and not just
    // set in the window.
    EXPECT_EQ(text(QStringLiteral("SELECT B_PRINTED FROM KP WHERE ID = :ID"), {kp}), QStringLiteral("true"));
    recorder().answer(ModalResult::No);
    w->actDrukuj->trigger();
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?"));
    MirtValues.DIGLA = false;
    // The function set above refers to the local printedId, so it has to be removed before the
    // test ends; a later print would otherwise write to a variable that no longer exists.
    kel::reports::money::SetKPTextPrinter({});
}

// With text printing on, a KP printed from its window is composed by the
// text printouts and sent to the workstation's raw printer; a printer that
// cannot take the job leaves the document unprinted.
TEST_F(CashBank, WithTextPrintingAKPPrintedFromItsWindowReachesTheRawPrinterOrStaysUnprinted)
{
    // Registered in this test itself, because the test before it takes the KP text printer away
    // when it finishes.
    RegisterRawTextPrintouts();
    MirtValues.DIGLA = true;
    QTemporaryDir dir;
    const int kp = value(QStringLiteral("INSERT INTO KP (DATA, IDX, NR, KWOTA, X_FIRMA, X_WALUTA) VALUES "
                                        "('2042-06-03 10:00', 4, '4/2042', 25, :F, -1) RETURNING ID"),
                         {customer})
                       .toInt();
    // The failing printer has to come first: both rounds print the same receipt, and once it is
    // marked printed the window would ask about a reprint.
    for (const bool reachable : {false, true}) {
        SCOPED_TRACE(reachable ? "printer takes the job" : "printer cannot take the job");
        recorder().clear();
        // The folders in the second path do not exist, so the file that stands for the printer
        // cannot be created.
        const QString path = dir.filePath(reachable ? QStringLiteral("raw.prn") : QStringLiteral("no/such/folder/raw.prn"));
        DM->RAWPrinter->SetSpooler(std::make_unique<kel::rawprint::FileSpooler>(path, QStringLiteral("igla-plik")));
        // The printer object now owns the spooler. This pointer is for reading its jobs and is
        // good until the next SetSpooler, so it is fetched anew in each round.
        const auto* spooler = static_cast<const kel::rawprint::FileSpooler*>(DM->RAWPrinter->CurrentSpooler());
        TDokumentKasowyForm* w = open(dwtKP, kp);
        ASSERT_TRUE(w);
        whenModal([&] {
            auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            d->SetMode(OutputMode::Print);
            d->btnOK->click();
        });
        w->actDrukuj->trigger();
        EXPECT_EQ(w->Printed, reachable);
        EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(B_PRINTED, false) FROM KP WHERE ID = :ID"), {kp}),
                  reachable ? QStringLiteral("true") : QStringLiteral("false"));
        if (reachable) {
            ASSERT_EQ(spooler->Jobs().size(), 1u);
            EXPECT_EQ(spooler->Jobs()[0].Title, QStringLiteral("KP"));
            EXPECT_TRUE(spooler->Jobs()[0].Bytes.contains("(KP) 4/2042"));
        } else {
            EXPECT_TRUE(spooler->Jobs().empty());
            EXPECT_EQ(recorder().last().text(),
                      QStringLiteral("Nie udało się wydrukować dokumentu na drukarce „igla-plik”."));
        }
        closeWindows();
    }
    // Takes away the spooler that writes to the temporary folder of this test, since the folder is
    // deleted when the test ends.
    DM->RAWPrinter->SetSpooler(nullptr);
    MirtValues.DIGLA = false;
}

TEST_F(CashBank, AKPOpenedBySettlementHasItsAmountLockedAndCloseUndoesIt)
{
    const int receivable = value(QStringLiteral("INSERT INTO NALEZNOSC (DATA, DOKUMENT, NALEZNOSC, KWOTA, TYPDOKUMENTU, "
                                                "X_FIRMA, X_WALUTA) VALUES ('2042-07-01', 'FS 3/2042', 80, 80, 0, :F, -1) "
                                                "RETURNING ID"),
                                 {customer})
                           .toInt();
    // The receipt is created and its window opened on this one connection, so receipt, settlement
    // and later edits form a single transaction that closing can undo as a whole.
    kel::db::Connection* c = OpenTransactionConnection(nullptr, true);
    int transaction = 0;
    const int kp = CreateKPForReceivable(receivable, *c, true, transaction, false,
                                         QDateTime(QDate(2042, 7, 2), QTime(12, 0)), Decimal(80));
    ASSERT_GT(kp, 0);
    // The receipt already has an id but is passed as new, because nothing has been committed yet.
    TDokumentKasowyForm* w = open(dwtKP, kp, {true}, c, true);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->AmountLocked());
    EXPECT_FALSE(w->edtKwota->isEnabled());
    EXPECT_EQ(w->edtKwota->value(), Decimal(80));
    // Declining to save is what has to roll back the work done before the window was opened, not
    // just the edits made in it.
    recorder().answer(ModalResult::No);
    w->close();
    test::processEvents(10);
    EXPECT_EQ(rows("KP", kp), 0);
    // The receivable is back at its full 80.00 and has no settlement row, so the rollback covered
    // the settlement as well as the receipt.
    EXPECT_EQ(text(QStringLiteral("SELECT KWOTA FROM NALEZNOSC WHERE ID = :ID"), {receivable}), QStringLiteral("80.00"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {receivable}), 0);
}

TEST_F(CashBank, TheWindowLooksRight)
{
    TDokumentKasowyForm* w = newDocument(dwtKP, 2043, "250.00");
    ASSERT_TRUE(w);
    w->edtTytulem->setPlainText(QStringLiteral("Wpłata zaliczki – zażółć gęślą jaźń"));
    w->show();
    // Pending events are handled first, so that layout and painting are done before the picture is
    // taken.
    test::processEvents(20);
    // The picture goes to the folder named by the environment variable, or to the current one when
    // it is not set.
    const QString dir = qEnvironmentVariable("KEL_TEST_ARTIFACTS", QDir::currentPath());
    QDir().mkpath(dir);
    const QString png = dir + QStringLiteral("/kp_window.png");
    // The check covers the writing of the picture alone; how the window looks is for a person to
    // judge from the file.
    EXPECT_TRUE(w->grab().save(png));
}

} // namespace

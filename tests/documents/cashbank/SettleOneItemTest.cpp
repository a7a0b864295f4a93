// Settling one item from its "Rozliczenie" dialog with the real windows:
// the payment document lives in the transaction of the window it opens in,
// and a number changed by hand is checked again when the document is saved.
#include "tests/documents/cashbank/CashBankFixture.h"

#include "core/MirtSettings.h"
#include "documents/cashbank/SettlementDialogs.h"
#include "documents/receivables/ListRozliczenia.h"
#include "documents/receivables/ReceivablesWindows.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <future>
#include <memory>

using namespace kel;
using kel::test::recorder;
using kel::ui::ModalResult;

namespace {

// The number dialog answering OK with Number as soon as it shows.
TEditorFactory numberDialog(const QString& Number)
{
    // The factory keeps its own copy of Number, so it can be called after numberDialog has
    // returned.
    return [Number](const TEditorInputs& In) {
        auto* f = new TBaseModalForm(In.Owner);
        // A zero timer fires only once an event loop runs, so the form is already showing when it
        // is answered. With the form as context, the call is dropped if the form is destroyed
        // first.
        QTimer::singleShot(0, f, [f] { f->done(mrOk); });
        // The answer doesn't come from the form: the second argument hands back a map with Number
        // under the key NR.
        return TWindow(f, [Number] { return QVariantMap{{QStringLiteral("NR"), Number}}; });
    };
}

// Sets up one open item and plays the user through the modal windows. settle() drives the choice
// dialog and the document window. lowerIsRefused(), inSettlements() and lowerTo60() are steps for
// inside a KW's window and expect a payable of exactly 100 from payable().
class SettleOneItem : public kel::test::CashBankTest {
protected:
    void SetUp() override
    {
        CashBankTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before anything else is set up.
        if (IsSkipped())
            return;
        // SetUp runs before each test while the registration lasts for the whole process, so the
        // flag is static and the windows are registered once.
        static bool registered = false;
        if (!registered) {
            registered = true;
            RegisterReceivablesWindows();
        }
        // Installed for each test and taken out again in TearDown.
        InstallDocumentOpener();
        desk(QStringLiteral("Kasa główna"), QStringLiteral("KG"));
        bank(QStringLiteral("Bank główny"));
    }
    // Inserts a receivable of full, then settles part of it so that open is left in KWOTA. For
    // full 200.00 and open 123.40 an earlier KP of 76.60 is inserted and compensated with it,
    // leaving 123.40. When both are the same, no KP is made.
    int receivable(const char* full, const char* open)
    {
        // Values are given in the order of the placeholders, so the amount is passed twice, for :A
        // and :A2: the full amount and the amount still open start out equal.
        const int id = value(QStringLiteral("INSERT INTO NALEZNOSC (DATA, DOKUMENT, NALEZNOSC, KWOTA, TYPDOKUMENTU, "
                                            "X_FIRMA, X_WALUTA) VALUES ('2042-04-01', 'FS 9/2042', CAST(:A AS numeric), "
                                            "CAST(:A2 AS numeric), 0, :F, -1) RETURNING ID"),
                             {QString::fromLatin1(full), QString::fromLatin1(full), customer})
                           .toInt();
        // The two are compared as text, so write them alike: "80" and "80.00" would count as
        // different and bring in a KP of zero.
        if (QString::fromLatin1(open) != QString::fromLatin1(full)) {
            // Part of it settled by an earlier receipt.
            const int kp = value(QStringLiteral("INSERT INTO KP (DATA, IDX, NR, KWOTA, X_FIRMA, X_WALUTA) VALUES "
                                                "('2042-04-02 10:00', 1, '1/2042/X', CAST(:A AS numeric) - "
                                                "CAST(:O AS numeric), :F, -1) RETURNING ID"),
                                 {QString::fromLatin1(full), QString::fromLatin1(open), customer})
                               .toInt();
            // The KP takes part through its own row in ZOBOWIAZANIE, found by type 7 and the KP's
            // ID. The limit of 1000000 is far above the amounts used here, so what gets settled is
            // the KP's amount.
            value(QStringLiteral("SELECT KOMPENSUJ_DOKUMENTY(:N, (SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 7 "
                                 "AND X_DOKUMENT = :K), 1000000, CAST(nextval('TRANSAKCJA_SEQ') AS integer))"),
                  {id, kp});
        }
        return id;
    }
    // Inserts a payable that is still wholly open and returns its ID. There is no partly settled
    // variant: the tests settle it themselves through a KW.
    int payable(const char* full)
    {
        return value(QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, ZOBOWIAZANIE, KWOTA, TYPDOKUMENTU, "
                                    "X_FIRMA, X_WALUTA) VALUES ('2042-04-03', 'FZ 77/2042', CAST(:A AS numeric), "
                                    "CAST(:A2 AS numeric), 0, :F, -1) RETURNING ID"),
                     {QString::fromLatin1(full), QString::fromLatin1(full), customer})
            .toInt();
    }
    // Answers the choice dialog with Button, then runs InWindow in the
    // payment document's window that opens next.
    void settle(int Receivable, QPushButton* TEditRozliczForm::*Button,
                const std::function<void(TDokumentKasowyForm&)>& InWindow, bool Payable = false)
    {
        // Each handler is arranged before the call that opens its window, because that call comes
        // back only when the window is closed. InWindow is captured by value and so copied into
        // both handlers. It has to close the window itself, or settle() would not get any further.
        whenModal([=] {
            // A failed ASSERT in a handler leaves only the handler, not the test. That is why the
            // tests check afterwards that the document ID they noted in InWindow is above zero.
            auto* d = qobject_cast<TEditRozliczForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->lblOpis->text(), Payable ? QStringLiteral("Zobowiązanie:") : QStringLiteral("Należność:"));
            whenModal([=] {
                auto* w = qobject_cast<TDokumentKasowyForm*>(QApplication::activeModalWidget());
                ASSERT_TRUE(w);
                InWindow(*w);
            });
            (d->*Button)->click();
        });
        if (Payable)
            ShowEditRozliczFormZobowiazanie(nullptr, Receivable, false);
        else
            ShowEditRozliczFormNaleznosc(nullptr, Receivable, false);
        // Lets events left over from the closed windows be handled before the caller looks at the
        // database.
        test::processEvents(10);
    }
    // In the window of a new KW paying the whole payable: a lower amount is
    // refused, as the KW settled more.
    static void lowerIsRefused(TDokumentKasowyForm& W)
    {
        // The KW starts with the whole payable, 100, and has settled all of it. Lowering it to 60
        // would leave less than the 100 settled, so AmountEdited shows the message and puts 100
        // back in the field.
        EXPECT_EQ(W.edtKwota->value(), Decimal(100));
        W.edtKwota->setText(QStringLiteral("60"));
        W.AmountEdited();
        EXPECT_TRUE(recorder().last().text().startsWith(
            QStringLiteral("Wprowadzona kwota jest mniejsza od sumy rozliczeń dokonanych tym dokumentem.")));
        EXPECT_EQ(W.edtKwota->value(), Decimal(100));
    }
    // Opens the window of the KW's settlements and runs InList in it.
    static void inSettlements(TDokumentKasowyForm& W, const std::function<void(TListRozliczeniaForm&)>& InList)
    {
        // Shows that the handler really ran; without it, a settlement window that never opened
        // would go unnoticed.
        bool seen = false;
        whenModal([&] {
            auto* l = qobject_cast<TListRozliczeniaForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(l);
            seen = true;
            // The payable the KW paid, though nothing is committed yet.
            ASSERT_EQ(l->QList->rowCount(), 1);
            EXPECT_EQ(l->CurrentValue(QStringLiteral("DOKUMENT")).toString(), QStringLiteral("FZ 77/2042"));
            EXPECT_EQ(Decimal::parse(l->CurrentValue(QStringLiteral("KWOTA")).toString()), Decimal(100));
            InList(*l);
            // Closing with mrCancel doesn't take back what InList did: the change is already in
            // the KW's transaction and stands or falls with the KW.
            l->done(mrCancel);
        });
        W.ShowSettlementDetails();
        EXPECT_TRUE(seen);
    }
    // In the KW's settlement window: what it paid of the payable lowered to
    // 60 in the change dialog.
    static void lowerTo60(TDokumentKasowyForm& W)
    {
        // The KW's settlement goes from 100 to 60, so the payable gets 40 back. The row stays in
        // the list with its new amount, unlike after a removal.
        inSettlements(W, [&](TListRozliczeniaForm& l) {
            EXPECT_TRUE(l.actEdytujKwoteRozliczenia->isEnabled());
            whenModal([] {
                auto* d = qobject_cast<TEditKwotaNaleznoscZobowiazanieForm*>(QApplication::activeModalWidget());
                ASSERT_TRUE(d);
                EXPECT_EQ(d->windowTitle(), QStringLiteral("Zmiana kwoty rozliczenia zobowiązania"));
                EXPECT_EQ(d->lblTytulem->text(), QStringLiteral("FZ 77/2042"));
                d->edtKwota->setText(QStringLiteral("60"));
                d->btnOK->click();
            });
            l.EditSettledAmount();
            ASSERT_EQ(l.QList->rowCount(), 1);
            EXPECT_EQ(Decimal::parse(l.CurrentValue(QStringLiteral("KWOTA")).toString()), Decimal(60));
        });
    }
    // Takes the connection as an argument because one row reads differently inside and outside the
    // KW's transaction: 40.00 on the window's connection and still 100.00 on main() until the KW
    // is saved.
    QString payableOn(kel::db::Connection& C, int Payable)
    {
        return test::text(C, QStringLiteral("SELECT KWOTA FROM ZOBOWIAZANIE WHERE ID = :ID"), {Payable});
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp too, so this has to work when no opener
        // was installed.
        SetDocumentOpener(nullptr);
        CashBankTest::TearDown();
    }
    int rows(const char* table, int id)
    {
        // A table name can't be bound as a parameter, so it is put into the statement as text;
        // pass only fixed names from the tests.
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :ID").arg(QString::fromLatin1(table)), {id});
    }
    // Reads outside the payment window's transaction, so it shows what is committed.
    QString openAmount(int Receivable)
    {
        return text(QStringLiteral("SELECT KWOTA FROM NALEZNOSC WHERE ID = :ID"), {Receivable});
    }
};

// The KP is made for the 123.40 still open, not for the full 200.00, and settles it at once, but
// only inside the window's transaction. Closing with No must take back both the KP and the
// settlement.
TEST_F(SettleOneItem, CashMakesAKPOfTheOpenAmountThatClosingUnsavedUndoes)
{
    const int r = receivable("200.00", "123.40");
    // Counted after receivable(), which inserts a KP of its own for the part already settled.
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM KP"));
    int kp = 0;
    settle(r, &TEditRozliczForm::btnOK, [&](TDokumentKasowyForm& w) {
        kp = w.DocumentId;
        kel::db::Connection& c = *w.Connection();
        // The document has a connection of its own, so its open transaction doesn't take in work
        // done on the shared one.
        EXPECT_NE(&c, DM->MirtConnection);
        EXPECT_TRUE(c.inTransaction());
        // Until it is saved, the KP carries a placeholder text instead of a number.
        EXPECT_EQ(test::text(c, QStringLiteral("SELECT KWOTA || ' ' || (CAST(DATA AS date) = CURRENT_DATE) || ' ' || NR "
                                               "FROM KP WHERE ID = :ID"),
                             {kp}),
                  QStringLiteral("123.40 true - Nowy dokument"));
        EXPECT_EQ(test::text(c, QStringLiteral("SELECT KWOTA FROM NALEZNOSC WHERE ID = :ID"), {r}),
                  QStringLiteral("0.00"));
        // Another workstation sees none of it while the window is open.
        EXPECT_EQ(openAmount(r), QStringLiteral("123.40"));
        // The answer has to be ready before close(), which asks about the unsaved document.
        recorder().answer(ModalResult::No);
        w.close();
    });
    EXPECT_GT(kp, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KP")), before);
    EXPECT_EQ(openAmount(r), QStringLiteral("123.40"));
}

// The counterpart of closing unsaved: SaveDocument commits the KP and its settlement together and
// replaces the placeholder with a real number.
TEST_F(SettleOneItem, SavingTheKPCommitsItNumberedWithTheSettlement)
{
    const int r = receivable("80.00", "80.00");
    int kp = 0;
    settle(r, &TEditRozliczForm::btnOK, [&](TDokumentKasowyForm& w) {
        kp = w.DocumentId;
        w.SaveDocument();
        EXPECT_TRUE(w.SaveSucceeded);
        w.close();
    });
    ASSERT_GT(kp, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT KWOTA || ' ' || (CAST(DATA AS date) = CURRENT_DATE) FROM KP WHERE ID = :ID"), {kp}),
              QStringLiteral("80.00 true"));
    const QString nr = text(QStringLiteral("SELECT NR FROM KP WHERE ID = :ID"), {kp});
    // The placeholder starts with a dash, so a leading digit together with a slash shows that a
    // number was given.
    EXPECT_TRUE(nr.front().isDigit() && nr.contains(QStringLiteral("/"))) << nr.toStdString();
    EXPECT_EQ(openAmount(r), QStringLiteral("0.00"));
}

// Two ways out that must leave the receivable at 55.00: a BP opened and closed unsaved, then the
// choice dialog cancelled. The second part relies on the first having undone its settlement.
TEST_F(SettleOneItem, ATransferOpensABPAndCancelWritesNothing)
{
    const int r = receivable("55.00", "55.00");
    int bp = 0;
    settle(r, &TEditRozliczForm::btnBP, [&](TDokumentKasowyForm& w) {
        bp = w.DocumentId;
        EXPECT_EQ(w.CashKind().Kind, 1);
        recorder().answer(ModalResult::No);
        w.close();
    });
    EXPECT_GT(bp, 0);
    // The ID was handed out inside the window's transaction, but after the close no row is left
    // under it.
    EXPECT_EQ(rows("BP", bp), 0);

    const int kps = count(QStringLiteral("SELECT COUNT(*) FROM KP"));
    // settle() can't be used here: it expects a document window after the click, and Cancel opens
    // none.
    whenModal([] {
        auto* d = qobject_cast<TEditRozliczForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->btnCancel->click();
    });
    ShowEditRozliczFormNaleznosc(nullptr, r, false);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KP")), kps);
    EXPECT_EQ(openAmount(r), QStringLiteral("55.00"));
}

// The order matters: the settlement is lowered from 100 to 60 first, and only then can the KW's
// amount follow. The other way round is what lowerIsRefused() shows being turned down.
TEST_F(SettleOneItem, AKWPayingPartOfAPayableLowersItsSettlementInItsSettlementWindowFirst)
{
    const int z = payable("100.00");
    int kw = 0;
    settle(
        z, &TEditRozliczForm::btnOK,
        [&](TDokumentKasowyForm& w) {
            kw = w.DocumentId;
            kel::db::Connection& c = *w.Connection();
            lowerIsRefused(w);
            lowerTo60(w);
            // Changed within the KW's transaction only.
            EXPECT_EQ(payableOn(c, z), QStringLiteral("40.00"));
            EXPECT_EQ(payableOn(main(), z), QStringLiteral("100.00"));
            // The same 60 that was refused before is accepted now, as it no longer falls below the
            // sum settled.
            w.edtKwota->setText(QStringLiteral("60"));
            w.AmountEdited();
            EXPECT_EQ(w.edtKwota->value(), Decimal(60));
            w.SaveDocument();
            EXPECT_TRUE(w.SaveSucceeded);
            w.close();
        },
        true);
    ASSERT_GT(kw, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT KWOTA FROM KW WHERE ID = :ID"), {kw}), QStringLiteral("60.00"));
    // The payable keeps the rest; the KW is settled whole.
    EXPECT_EQ(payableOn(main(), z), QStringLiteral("40.00"));
    // Type 8 with the KW's ID finds the KW's own row in NALEZNOSC: 60.00 in full and 0.00 open, so
    // none of the KW is left to settle.
    EXPECT_EQ(text(QStringLiteral("SELECT NALEZNOSC || '/' || KWOTA FROM NALEZNOSC WHERE TYPDOKUMENTU = 8 "
                                  "AND X_DOKUMENT = :D"),
                   {kw}),
              QStringLiteral("60.00/0.00"));
}

// A second workstation compensating the same payable while the KW that
// pays part of it is open waits for the KW and is told so, changing
// nothing; once the KW is saved it settles only what the KW left.
TEST_F(SettleOneItem, ASecondWorkstationSettlesOnlyWhatThePartPaymentLeft)
{
    const int z = payable("100.00");
    // A receivable of 100 for the same customer, for the other workstation to set against the
    // payable.
    const int note = value(QStringLiteral("INSERT INTO NALEZNOSC (DATA, DOKUMENT, NALEZNOSC, KWOTA, TYPDOKUMENTU, "
                                          "X_FIRMA, X_WALUTA) VALUES ('2042-04-04', 'Nota 5/2042', 100, 100, 0, :F, "
                                          "-1) RETURNING ID"),
                           {customer})
                         .toInt();
    // The other workstation waits a short while for a lock.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 300);
    // Runs on every way out, a failed ASSERT included, so the short wait doesn't reach the tests
    // that follow.
    const auto restore = qScopeGuard([] { WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 5000); });
    // Both workstations run on this one thread, so the KW can't be saved while the other one
    // waits. Only the lock timeout ends that wait.
    auto other = std::unique_ptr<kel::db::Connection>(OpenTransactionConnection(nullptr, false));
    ASSERT_TRUE(other);
    // Asks for 100 each time and returns what was really settled. If settling throws, commit() is
    // not reached, and the same connection can be used again for the second try.
    auto compensate = [&] {
        kel::db::TransactionGuard t(*other);
        const Decimal settled = cashbank::SettleWithDocument(*other, cashbank::TItemSide::Payable, z, note, Decimal(100));
        t.commit();
        return settled;
    };
    settle(
        z, &TEditRozliczForm::btnOK,
        [&](TDokumentKasowyForm& w) {
            lowerIsRefused(w);
            lowerTo60(w);
            try {
                compensate();
                ADD_FAILURE() << "settled while the KW holds the payable";
            } catch (const kel::db::DbError& e) {
                EXPECT_TRUE(e.message().startsWith(kel::db::Connection::LockNotAvailableMessage()))
                    << e.message().toStdString();
            }
            w.edtKwota->setText(QStringLiteral("60"));
            w.AmountEdited();
            w.SaveDocument();
            EXPECT_TRUE(w.SaveSucceeded);
            w.close();
        },
        true);
    EXPECT_EQ(payableOn(main(), z), QStringLiteral("40.00"));
    // Of the 100 asked for, only the 40 left by the KW can be settled. The payable ends at 0.00
    // and the note at 100 - 40 = 60.00, which also shows that the refused try took nothing from
    // it.
    EXPECT_EQ(compensate(), Decimal(40));
    EXPECT_EQ(payableOn(main(), z), QStringLiteral("0.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT KWOTA FROM NALEZNOSC WHERE ID = :ID"), {note}), QStringLiteral("60.00"));
}

// Removing the settlement frees the whole payable, so it reads 100.00 at the end of both passes.
// What tells them apart is the KW: saved, it stays with 30.00 and settles nothing; closed unsaved,
// it is gone.
TEST_F(SettleOneItem, AKWsSettlementRemovedInItsWindowIsSavedOrUndoneWithTheKW)
{
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "saved" : "closed unsaved");
        const int z = payable("100.00");
        // Counted anew in each pass, because the first pass leaves a saved KW behind.
        const int kws = count(QStringLiteral("SELECT COUNT(*) FROM KW"));
        int kw = 0;
        settle(
            z, &TEditRozliczForm::btnOK,
            [&](TDokumentKasowyForm& w) {
                kw = w.DocumentId;
                kel::db::Connection& c = *w.Connection();
                lowerIsRefused(w);
                inSettlements(w, [&](TListRozliczeniaForm& l) {
                    EXPECT_TRUE(l.actUsun->isEnabled());
                    // Answers the question asked by the removal, so it has to be set before
                    // RemoveFromSettlement().
                    recorder().answer(ModalResult::Yes);
                    l.RemoveFromSettlement();
                    EXPECT_EQ(l.QList->rowCount(), 0);
                });
                EXPECT_EQ(payableOn(c, z), QStringLiteral("100.00"));
                // A removal made in the settlement window must also mark the KW itself as changed.
                EXPECT_TRUE(w.Modified);
                // With nothing settled any more there is no lower bound from settlements, so 30 is
                // accepted where 60 was refused earlier.
                w.edtKwota->setText(QStringLiteral("30"));
                w.AmountEdited();
                EXPECT_EQ(w.edtKwota->value(), Decimal(30));
                if (save) {
                    w.SaveDocument();
                    EXPECT_TRUE(w.SaveSucceeded);
                } else {
                    recorder().answer(ModalResult::No);
                }
                w.close();
            },
            true);
        ASSERT_GT(kw, 0);
        EXPECT_EQ(payableOn(main(), z), QStringLiteral("100.00"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE = :Z"), {z}), 0);
        if (save)
            EXPECT_EQ(text(QStringLiteral("SELECT KWOTA FROM KW WHERE ID = :ID"), {kw}), QStringLiteral("30.00"));
        else
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KW")), kws);
    }
}

// Two workstations give two documents one number: both dialogs find it free
// (neither sees the other's work), the first save keeps it, the second is
// refused and keeps nothing.
TEST_F(SettleOneItem, TwoWorkstationsTakingOneNumberTheSecondSaveIsRefused)
{
    const int a = value(QStringLiteral("INSERT INTO KP (DATA, IDX, NR, KWOTA, X_FIRMA, X_WALUTA) VALUES "
                                       "('2042-06-01 10:00', 1, '1/2042/KG', 10, :F, -1) RETURNING ID"),
                        {customer})
                      .toInt();
    const int b = value(QStringLiteral("INSERT INTO KP (DATA, IDX, NR, KWOTA, X_FIRMA, X_WALUTA) VALUES "
                                       "('2042-06-01 11:00', 2, '2/2042/KG', 20, :F, -1) RETURNING ID"),
                        {customer})
                      .toInt();
    // While this object lives, asking for that window by name gives the scripted dialog, so
    // ChangeNumber() in both windows gets 9/2042/KG.
    TScopedWindow dialog(QStringLiteral("ShowEditZmianaNumeruForm"), numberDialog(QStringLiteral("9/2042/KG")));
    TDokumentKasowyForm* first = open(dwtKP, a);
    TDokumentKasowyForm* second = open(dwtKP, b);
    ASSERT_TRUE(first && second);
    for (TDokumentKasowyForm* w : {first, second}) {
        w->btnModyfikuj->trigger();
        // Cleared so that the count below covers only messages from this change of number.
        recorder().clear();
        w->ChangeNumber();
        EXPECT_EQ(recorder().count(), 0u) << "free for each of them";
        EXPECT_EQ(w->windowTitle(), QStringLiteral("KP 9/2042/KG"));
    }
    first->SaveDocument();
    ASSERT_TRUE(first->SaveSucceeded);
    recorder().clear();
    // The number was free when it was typed in, but the first window has committed it since. The
    // check at saving finds that and names the number in its message.
    second->SaveDocument();
    EXPECT_FALSE(second->SaveSucceeded);
    ASSERT_GE(recorder().count(), 1u);
    EXPECT_EQ(recorder().messages().front().text(),
              TBaseDokumentForm::ChangedNumberTakenMessage(QStringLiteral("9/2042/KG")));
    // Closed unsaved, the second window gives its work back.
    recorder().answer(ModalResult::No);
    second->close();
    first->close();
    test::processEvents(10);
    EXPECT_EQ(text(QStringLiteral("SELECT NR FROM KP WHERE ID = :ID"), {a}), QStringLiteral("9/2042/KG"));
    // The refused document keeps the number it had before, 2/2042/KG.
    EXPECT_EQ(text(QStringLiteral("SELECT NR FROM KP WHERE ID = :ID"), {b}), QStringLiteral("2/2042/KG"));
}

// The check waits for the series' numbering lock: a workstation still
// numbering in that series keeps the save waiting, up to the wait allowed.
TEST_F(SettleOneItem, ARenumberedDocumentSavesUnderTheNumberingLock)
{
    const int a = value(QStringLiteral("INSERT INTO KP (DATA, IDX, NR, KWOTA, X_FIRMA, X_WALUTA) VALUES "
                                       "('2043-06-01 10:00', 1, '1/2043/KG', 10, :F, -1) RETURNING ID"),
                        {customer})
                      .toInt();
    // The new number stays within the year 2043, so the series it needs is the one locked below.
    TScopedWindow dialog(QStringLiteral("ShowEditZmianaNumeruForm"), numberDialog(QStringLiteral("5/2043/KG")));
    TDokumentKasowyForm* w = open(dwtKP, a);
    ASSERT_TRUE(w);
    w->btnModyfikuj->trigger();
    w->ChangeNumber();
    // A short wait makes the refused save come back soon.
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 1);
    auto other = test::openCompany();
    // The lock has to outlive the statement that takes it, so it is taken in an open transaction
    // and held until the COMMIT below.
    other->exec(QStringLiteral("BEGIN"));
    // Type 7 and year 2043 must match the KP being saved; a lock on another series would not hold
    // it up.
    LockDocumentNumbering(*other, {{7, 0, 2043}});
    recorder().clear();
    w->SaveDocument();
    EXPECT_FALSE(w->SaveSucceeded) << "the lock was held by the other workstation";
    EXPECT_EQ(recorder().messages().front().text(), ENumberingBusy().message());
    other->exec(QStringLiteral("COMMIT"));
    recorder().clear();
    // The refused save left the window open with its new number, so the same document can simply
    // be saved again once the lock is gone.
    w->SaveDocument();
    EXPECT_TRUE(w->SaveSucceeded);
    // IDX follows the number typed in: it was 1 and becomes 5 along with 5/2043/KG.
    EXPECT_EQ(text(QStringLiteral("SELECT NR || ':' || IDX FROM KP WHERE ID = :ID"), {a}), QStringLiteral("5/2043/KG:5"));
    // Written back for the tests that run after this one.
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 30);
    w->close();
}

} // namespace

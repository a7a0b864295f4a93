// Choosing the pieces of an issue, a move and a return line on the
// document's connection, and what a rollback leaves.
#include "documents/lines/SerialChoiceForm.h"
#include "documents/lines/SerialNumbers.h"
#include "documents/lines/EditNumerySeryjne.h"
#include "documents/lines/SerialEntry.h"

#include "core/MirtDM.h"
#include "core/MirtTransactions.h"
#include "core/MirtSettings.h"
#include "platform/db/DbError.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QApplication>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace kel::lines;
using kel::db::Connection;

namespace {

// Runs the choice of serial-numbered pieces against a real database, first through TSerialChooser,
// then through the dialog and its launcher. SetUp stores two warehouses and a receipt of three
// pieces on the main connection; each test then opens a transaction connection, adds a document
// line there and moves pieces for it. Comparing the counts on both connections shows what is still
// private to the transaction, until a rollback or COMMIT ends it. The line must be inserted on the
// connection the chooser uses, as other connections cannot see it yet.
class SerialChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        kel::test::recorder().clear();
        kel::test::dataModule();
        c = DM->MirtConnection;
        md.emplace(*c);
        // The counter gives each test fresh names, since a test's rollback does not remove what
        // SetUp stored; b reuses the number just raised.
        a = md->warehouse(QStringLiteral("Serie A %1").arg(++s_serial), QStringLiteral("SA"));
        b = md->warehouse(QStringLiteral("Serie B %1").arg(s_serial), QStringLiteral("SB"));
        kel::test::MasterData::Goods g;
        g.name = QStringLiteral("Skaner %1").arg(s_serial);
        g.serial = true;
        goods = md->goods(g);
        kel::test::MasterData::Receipt r;
        r.warehouse = a;
        pz = md->receipt(r);
        // A line of 3 for goods with serial numbers leaves three pieces in warehouse a and three
        // history rows of kind 10, which the tests count on.
        pzLine = md->receiptLine(pz, goods, QStringLiteral("3"));
    }

    int inWarehouse(Connection& C, int W)
    {
        // Counts what the given connection sees, so asking through tx includes uncommitted moves
        // and asking through c does not. The goods are new in every test, so pieces from other
        // tests never count.
        return kel::test::value(C, QStringLiteral("SELECT count(*) FROM NUMERSERYJNY WHERE X_TOWAR = :G AND X_MAGAZYN = :W"),
                                {goods, W})
            .toInt();
    }
    int history(Connection& C, int Kind)
    {
        return kel::test::value(C, QStringLiteral("SELECT count(*) FROM NUMERSERYJNYHIST H JOIN NUMERSERYJNY N "
                                                  "ON N.ID = H.X_NUMERSERYJNY WHERE N.X_TOWAR = :G AND H.TYPDOKUMENTU = :K"),
                                {goods, Kind})
            .toInt();
    }

    TSerialLine issueLine(Connection& C, int Qty)
    {
        const int wz = kel::test::insertId(C, QStringLiteral("INSERT INTO WZ (DATA, NR, X_MAGAZYN) "
                                                             "VALUES (CAST('2030-01-10 10:00' AS timestamp), 'W/1', :M)"),
                                           {a});
        TSerialLine l;
        l.Choice = TSerialChoice::Issue;
        l.Kind = 11;
        l.DocumentId = wz;
        l.GoodsId = goods;
        l.Declared = Qty;
        l.SourceKind = 10;
        l.SourceLine = pzLine;
        l.WarehouseId = a;
        l.LineId = kel::test::insertId(C, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP) "
                                                         "VALUES (:W, :T, CAST(:Q AS numeric), 1)"),
                                       {wz, goods, QString::number(Qty)});
        return l;
    }

    Connection* c = nullptr;
    std::optional<kel::test::MasterData> md;
    int a = 0, b = 0, goods = 0, pz = 0, pzLine = 0;
    static inline int s_serial = 0;
};

}  // namespace

TEST_F(SerialChoice, IssueTakesPiecesOutAndARollbackPutsEveryOneBack)
{
    ASSERT_EQ(inWarehouse(*c, a), 3);
    std::unique_ptr<Connection> tx(OpenTransactionConnection(nullptr, true));
    TSerialChooser ch(*tx, issueLine(*tx, 2));
    ASSERT_EQ(ch.available().size(), 3);
    EXPECT_EQ(ch.counterText(), QStringLiteral("Wydano 0 szt. z 2"));

    EXPECT_EQ(ch.takeMissing(2), 2);
    EXPECT_EQ(ch.counterText(), QStringLiteral("Wydano 2 szt. z 2"));
    EXPECT_TRUE(ch.countIsRight());
    EXPECT_EQ(inWarehouse(*tx, a), 1);
    const int third = ch.available().first().Id;
    // The line already holds 2 of 2, so the piece is refused as Full and the stock stays at 1.
    EXPECT_EQ(ch.down(third), TSerialChooser::TMove::Full);
    EXPECT_EQ(inWarehouse(*tx, a), 1);

    // Up puts the piece back into the issue's warehouse and drops its row.
    const int back = ch.onLine().first().Id;
    EXPECT_EQ(ch.up(back), TSerialChooser::TMove::Done);
    // The piece has left the line, so a second up finds nothing to do and must not raise the stock
    // again.
    EXPECT_EQ(ch.up(back), TSerialChooser::TMove::Nothing);
    EXPECT_EQ(inWarehouse(*tx, a), 2);
    // Two pieces taken and one given back leave one history row: up deletes the row rather than
    // adding a reverse one.
    EXPECT_EQ(history(*tx, 11), 1);
    EXPECT_EQ(ch.down(third), TSerialChooser::TMove::Done);
    EXPECT_EQ(history(*tx, 11), 2);

    // The main connection sees nothing before the commit; the rollback
    // undoes every choice.
    EXPECT_EQ(inWarehouse(*c, a), 3);
    ASSERT_TRUE(RollbackTransaction(*tx));
    EXPECT_EQ(inWarehouse(*c, a), 3);
    EXPECT_EQ(history(*c, 11), 0);
    EXPECT_EQ(history(*c, 10), 3);
}

TEST_F(SerialChoice, MoveTakesPiecesToTheTargetAndBack)
{
    std::unique_ptr<Connection> tx(OpenTransactionConnection(nullptr, true));
    const int mm = kel::test::insertId(*tx, QStringLiteral("INSERT INTO MM (DATA, X_MAGAZYN1, X_MAGAZYN2, NR) "
                                                           "VALUES (CAST('2030-01-10 10:00' AS timestamp), :A, :B, 'M/1')"),
                                       {a, b});
    TSerialLine l;
    l.Choice = TSerialChoice::Move;
    l.Kind = 9;
    l.DocumentId = mm;
    l.GoodsId = goods;
    l.Declared = 2;
    l.SourceKind = 10;
    l.SourceLine = pzLine;
    l.WarehouseId = a;
    l.LineId = kel::test::insertId(*tx, QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, LP) "
                                                       "VALUES (:M, :T, 2, 1)"),
                                   {mm, goods});
    TSerialChooser ch(*tx, l);
    // Asked for 5, it takes 2: the declared quantity caps the request even though three pieces are
    // there.
    EXPECT_EQ(ch.takeMissing(5), 2);
    EXPECT_EQ(inWarehouse(*tx, b), 2);
    EXPECT_EQ(inWarehouse(*tx, a), 1);
    // Pieces already in the target are not offered again.
    EXPECT_EQ(ch.available().size(), 1);
    EXPECT_EQ(ch.giveBackSurplus(1), 1);
    EXPECT_EQ(inWarehouse(*tx, b), 1);
    EXPECT_EQ(inWarehouse(*tx, a), 2);
    EXPECT_EQ(ch.counterText(), QStringLiteral("Przeniesiono 1 szt. z 2"));
    ASSERT_TRUE(RollbackTransaction(*tx));
    EXPECT_EQ(inWarehouse(*c, a), 3);
    EXPECT_EQ(history(*c, 9), 0);
}

TEST_F(SerialChoice, ReturnBringsIssuedPiecesBackIntoTheReceiptWarehouse)
{
    // One piece issued and saved.
    TSerialLine issued;
    {
        std::unique_ptr<Connection> tx(OpenTransactionConnection(nullptr, true));
        issued = issueLine(*tx, 1);
        TSerialChooser ch(*tx, issued);
        ASSERT_EQ(ch.takeMissing(1), 1);
        // The issue has to be committed, as the return below runs on another connection and can
        // only bring back a piece it sees as issued.
        tx->exec(QStringLiteral("COMMIT"));
    }
    ASSERT_EQ(inWarehouse(*c, a), 2);

    std::unique_ptr<Connection> tx(OpenTransactionConnection(nullptr, true));
    const int ret = kel::test::insertId(*tx, QStringLiteral("INSERT INTO PZ (DATA, NR, X_MAGAZYN, TYP_PRZYJECIA) "
                                                            "VALUES (CAST('2030-01-11 10:00' AS timestamp), 'Z/1', :M, 2)"),
                                        {b});
    TSerialLine l;
    l.Choice = TSerialChoice::Return;
    l.Kind = 10;
    l.DocumentId = ret;
    l.GoodsId = goods;
    l.Declared = 1;
    l.SourceKind = 11;
    // The source of a return is the issue line, so its piece is found by what left with that line.
    // The target is b, not a, which tells a returned piece from one that never left.
    l.SourceLine = issued.LineId;
    l.WarehouseId = b;
    l.LineId = kel::test::insertId(*tx, QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                                                       "VALUES (:P, :T, 1, 2, 1)"),
                                   {ret, goods});
    TSerialChooser ch(*tx, l);
    // Only the piece that left with the returned line, whatever the
    // receipt line's own trigger did.
    const int onLineBefore = ch.countOnLine();
    // Taking a piece when the insert had already put it on the line would break the count, so this
    // step runs only for an empty line; either way b holds one piece afterwards.
    if (onLineBefore == 0) {
        ASSERT_EQ(ch.available().size(), 1);
        EXPECT_EQ(ch.takeMissing(1), 1);
    }
    EXPECT_EQ(inWarehouse(*tx, b), 1);
    EXPECT_EQ(ch.counterText(), QStringLiteral("Zwrócono 1 szt. z 1"));
    // The argument is how many pieces to give back, not how many to keep: with one on the line,
    // none remains.
    EXPECT_EQ(ch.giveBackSurplus(1), 1);
    EXPECT_EQ(inWarehouse(*tx, b), 0);
    EXPECT_EQ(ch.available().size(), 1);
    ASSERT_TRUE(RollbackTransaction(*tx));
    EXPECT_EQ(inWarehouse(*c, b), 0);
    // The rollback undoes only the return; the committed issue still keeps one of the three pieces
    // out of a.
    EXPECT_EQ(inWarehouse(*c, a), 2);
}

TEST_F(SerialChoice, TwoWorkstationsCannotTakeOnePiece)
{
    // The short limit must be in place when the two connections open. It goes back to 5000 right
    // after, so no later test runs with 800.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 800);
    std::unique_ptr<Connection> one(OpenTransactionConnection(nullptr, true));
    std::unique_ptr<Connection> two(OpenTransactionConnection(nullptr, true));
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 5000);
    TSerialChooser first(*one, issueLine(*one, 1));
    TSerialChooser second(*two, issueLine(*two, 1));
    const int piece = first.available().first().Id;
    ASSERT_EQ(first.down(piece), TSerialChooser::TMove::Done);

    // The second waits no longer than its limit, and its transaction goes on.
    EXPECT_THROW(second.down(piece), kel::db::DbError);
    EXPECT_TRUE(IsTransactionUsable(*two));
    EXPECT_EQ(second.countOnLine(), 0);

    one->exec(QStringLiteral("COMMIT"));
    // After the commit nothing blocks any more, but the piece has left the warehouse, so the
    // result is Nothing instead of an error.
    EXPECT_EQ(second.down(piece), TSerialChooser::TMove::Nothing);
    EXPECT_EQ(second.available().size(), 2);
    ASSERT_TRUE(RollbackTransaction(*two));
    EXPECT_EQ(inWarehouse(*c, a), 2);
}

TEST_F(SerialChoice, DialogOffersTheMissingPiecesAndKeepsAWrongCountOpen)
{
    std::unique_ptr<Connection> tx(OpenTransactionConnection(nullptr, true));
    auto f = std::make_unique<TSerialChoiceForm>(nullptr, tx.get(), issueLine(*tx, 3), false, false);
    // The question comes once the window is on screen; declined, nothing
    // is taken and the window will not close.
    kel::test::recorder().clear();
    // The answer must be queued before show, because the question is asked while the events below
    // are processed.
    kel::test::recorder().answer(kel::ui::ModalResult::No);
    f->show();
    kel::test::processEvents(50);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Numery seryjne do wydania"));
    EXPECT_EQ(f->GridDostepne->count(), 3);
    ASSERT_EQ(kel::test::recorder().count(), 1u);
    EXPECT_TRUE(kel::test::recorder().last().text().contains(QStringLiteral("mniejsza od zadeklarowanej")));
    EXPECT_EQ(f->GridPozycja->count(), 0);
    kel::test::recorder().clear();
    f->btnCancel->click();
    // Cancel goes through the count check as well: 0 of 3 keeps the window open.
    ASSERT_EQ(kel::test::recorder().count(kel::ui::DialogKind::Error), 1u);
    EXPECT_EQ(kel::test::recorder().last().text(), SerialTexts(TSerialChoice::Issue).WrongCount);
    EXPECT_TRUE(f->isVisible());

    // Accepted: all three are taken, the counter says so, and it closes.
    kel::test::recorder().clear();
    kel::test::recorder().answer(kel::ui::ModalResult::Yes);
    f->AfterFirstPaint();
    EXPECT_EQ(f->GridPozycja->count(), 3);
    EXPECT_EQ(f->GridDostepne->count(), 0);
    EXPECT_EQ(f->lblLicznik->text(), QStringLiteral("Wydano 3 szt. z 3"));
    // One more down on a full line says so and changes nothing.
    f->GridPozycja->setCurrentRow(0);
    // MoveUp and MoveDown act on the current row of their list, hence the selection before each
    // call; one piece goes up and one comes down, so the line ends at 3 again.
    f->MoveUp();
    f->GridDostepne->setCurrentRow(0);
    f->MoveDown();
    EXPECT_EQ(f->GridPozycja->count(), 3);
    const QString png = kel::test::grabToPng(f.get(), QStringLiteral("SerialChoice"));
    EXPECT_TRUE(kel::test::untidyPlaces(f.get()).isEmpty()) << kel::test::untidyPlaces(f.get()).join(u'\n').toStdString();
    kel::test::recorder().clear();
    f->btnOK->click();
    EXPECT_EQ(kel::test::recorder().count(), 0u);
    EXPECT_EQ(f->ModalResult(), mrOk);
    ASSERT_TRUE(RollbackTransaction(*tx));
    EXPECT_EQ(inWarehouse(*c, a), 3);
}

TEST_F(SerialChoice, LauncherOpensTheDialogOfTheKindWithTheDocumentHeader)
{
    // Window registrations last for the whole process, so a test that ran earlier may have made
    // them already.
    if (!WindowRegistered(QStringLiteral("ShowNumerySeryjneDlaDokumentu")))
        RegisterLineWindows();
    const int customer = md->customer({.name = QStringLiteral("Odbiorca Seryjny")});
    std::unique_ptr<Connection> tx(OpenTransactionConnection(nullptr, true));
    TSerialLine l = issueLine(*tx, 2);
    // The customer is set on tx only, so the header can show the name only if it is read on the
    // document's connection.
    kel::test::exec(*tx, QStringLiteral("UPDATE WZ SET X_FIRMA = :F WHERE ID = :W"), QVariantList{customer, l.DocumentId});

    // Kinds that move no piece open nothing.
    for (int kind : {4, 5, 14})
        EXPECT_EQ(ShowNumerySeryjneDlaDokumentu(kind, l.LineId, l.DocumentId, goods, 2, 10, pzLine, a, false, false,
                                                tx.get(), nullptr),
                  0)
            << kind;

    QString header, caption;
    kel::test::recorder().answer(kel::ui::ModalResult::Yes);
    // ShowNumerySeryjneDlaDokumentu blocks until its dialog closes, so the steps that drive the
    // dialog are set up beforehand.
    whenModal([&] {
        auto* f = qobject_cast<TSerialChoiceForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        caption = f->windowTitle();
        header = f->lblDokument->text();
        // Lets the question after the first paint run and take the two pieces; without them OK
        // would meet a wrong count.
        kel::test::processEvents(50);
        kel::test::grabToPng(f, QStringLiteral("SerialChoiceHeader"));
        f->btnOK->click();
    });
    EXPECT_EQ(ShowNumerySeryjneDlaDokumentu(11, l.LineId, l.DocumentId, goods, 2, 10, pzLine, a, false, false, tx.get(),
                                            nullptr),
              1);
    EXPECT_EQ(caption, QStringLiteral("Numery seryjne do wydania"));
    EXPECT_TRUE(header.contains(QStringLiteral("Data: 2030-01-10"))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("Kontrahent: Odbiorca Seryjny"))) << header.toStdString();
    EXPECT_TRUE(header.startsWith(QStringLiteral("Dokument: "))) << header.toStdString();
    // The pieces were taken on the document's transaction only.
    EXPECT_EQ(inWarehouse(*tx, a), 1);
    EXPECT_EQ(inWarehouse(*c, a), 3);
    ASSERT_TRUE(RollbackTransaction(*tx));
    // An ID without a document gives an empty header, not an error.
    EXPECT_TRUE(SerialDocumentHeader(*c, 11, -12345).isEmpty());
}

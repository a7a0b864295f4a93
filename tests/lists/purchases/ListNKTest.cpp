// The correction note list: every note of every time and customer, what a
// note was issued to as its payable names it now, a new note from the
// picked payable, and the delete that names the note.
#include "tests/lists/purchases/PurchaseListFixture.h"

#include "documents/base/MirtDocuments.h"
#include "lists/purchases/ListNK.h"

#include <QToolBar>

using namespace kel::test;
using kel::ui::ModalResult;

namespace {

// The list shows notes of every date, so no test year can set this suite's rows apart. Each test
// therefore starts with an empty table and can expect exact contents.
class ListNK : public PurchaseListFixture {
protected:
    void SetUp() override
    {
        PurchaseListFixture::SetUp();
        // Deletes all notes, not just those of a period, so run the suite only on a test database.
        exec(*c, QStringLiteral("DELETE FROM NK"));
    }
    void TearDown() override
    {
        exec(*c, QStringLiteral("DELETE FROM NK"));
        PurchaseListFixture::TearDown();
    }

    // The text in DOKUMENT is what a note shows as the thing it was issued to.
    int payable(const QString& Document)
    {
        return insertId(*c, QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, KWOTA, ZOBOWIAZANIE, TYPDOKUMENTU, "
                                           "X_FIRMA) VALUES (CURRENT_TIMESTAMP, :D, 100, 100, 25, :F)"),
                        {Document, supplier()});
    }

    // Zero for the payable and an empty text are both stored as NULL. The old default date shows
    // by itself that the list does not stop at recent notes.
    int note(const QString& Nr, int Payable, const QString& Document = QString(), const QString& Date = QStringLiteral("2009-10-05"))
    {
        return insertId(*c, QStringLiteral("INSERT INTO NK (DATA, NR, IDX, X_FIRMA, X_ZOBOWIAZANIE, DOKUMENT) "
                                           "VALUES (CAST(:D AS date), :N, :I, :F, :Z, :T)"),
                        {Date, Nr, ++serial, supplier(),
                         Payable ? QVariant(Payable) : QVariant(QMetaType::fromType<int>()),
                         Document.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(Document)});
    }

    std::unique_ptr<TListNKFloatForm> showNotes()
    {
        // Opens the list in browse mode and runs the events once, so that the rows are there when
        // a test looks for them.
        auto list = std::make_unique<TListNKFloatForm>(nullptr, lmBrowse, 0, nullptr);
        list->show();
        processEvents();
        return list;
    }
};

} // namespace

TEST_F(ListNK, EveryNoteShowsWhatItWasIssuedToAsThePayableNamesItNow)
{
    const int z = payable(QStringLiteral("FZ 10/2009"));
    // Stored without a text of its own. The check after the payable's deletion still expects FZ
    // 10/2009, so that text must be taken over before the update below renames the payable.
    const int toPayable = note(QStringLiteral("1/2009"), z);
    // A note from 1999 with no payable: it must be listed despite its age and show its own text.
    const int outside = note(QStringLiteral("2/2009"), 0, QStringLiteral("Rachunek 5/A"), QStringLiteral("1999-01-02"));
    exec(*c, QStringLiteral("UPDATE ZOBOWIAZANIE SET DOKUMENT = 'FZ 10/2009 (poprawiona)' WHERE ID = :Z"), {z});

    auto list = showNotes();
    // With every note shown there is nothing to narrow by period, so the filter bar stays hidden.
    EXPECT_FALSE(list->BarFilters->isVisible());
    ASSERT_TRUE(select(*list, toPayable));
    EXPECT_EQ(list->CurrentValue(QStringLiteral("dokument")).toString(), QStringLiteral("FZ 10/2009 (poprawiona)"));
    ASSERT_TRUE(select(*list, outside));
    EXPECT_EQ(list->CurrentValue(QStringLiteral("dokument")).toString(), QStringLiteral("Rachunek 5/A"));

    // The payable gone, the note keeps the text it was issued with.
    exec(*c, QStringLiteral("DELETE FROM ZOBOWIAZANIE WHERE ID = :Z"), {z});
    // The open list still holds the rows it read earlier; the argument is the note to return to.
    list->RefreshList(toPayable);
    ASSERT_TRUE(select(*list, toPayable));
    EXPECT_EQ(list->CurrentValue(QStringLiteral("dokument")).toString(), QStringLiteral("FZ 10/2009"));

    list->tmrFilter->setInterval(0);
    // Typed in small letters while the note says Rachunek, so the search must ignore case.
    list->edtZnajdz->setText(QStringLiteral("rachunek"));
    processEvents();
    EXPECT_EQ(ids(*list), QList<int>{outside});
}

TEST_F(ListNK, ANewNoteOpensWithThePickedPayableItsTextAndSupplier)
{
    // With this set, the window is expected not to be modal, unlike in the purchase correction
    // tests.
    FloatingWindows = true;
    struct Seen {
        bool modal = false, inTransaction = false;
        QVariantList params;
    };
    QList<Seen> seen;
    TScopedDocumentWindow stub(21, [&](const TDocumentWindowInputs& In) {
        seen << Seen{In.Modal, In.Connection && In.Connection->inTransaction(), In.Params};
        return nullptr;
    });
    auto list = showNotes();
    const int z = payable(QStringLiteral("FZ 11/2009"));
    struct Case {
        int picked;
        QString text;
        int windows;
    };
    // Zero cancels and opens nothing, -1 opens a note without a payable, and an id opens one for
    // that payable.
    for (const Case& k : {Case{0, QString(), 0}, Case{-1, QString(), 1}, Case{z, QStringLiteral("FZ 11/2009"), 1}}) {
        SCOPED_TRACE(k.picked);
        seen.clear();
        // The picker answers through two references besides its result, so text and supplier are
        // set in every case, with supplier 0 when no payable was picked.
        list->PickPayable = [&](QWidget*, QString& Description, int& Supplier) {
            Description = k.text;
            Supplier = k.picked > 0 ? supplier() : 0;
            return k.picked;
        };
        list->NewDocument();
        ASSERT_EQ(seen.size(), k.windows);
        if (k.windows) {
            EXPECT_FALSE(seen[0].modal);
            EXPECT_TRUE(seen[0].inTransaction);
            // All three values are passed even for a blank note: -1, an empty text and 0.
            EXPECT_EQ(seen[0].params, (QVariantList{k.picked, k.text, k.picked > 0 ? supplier() : 0}));
        }
    }
}

TEST_F(ListNK, DeletingANoteNamesItAndKeepsItOnNo)
{
    const int id = note(QStringLiteral("7/2009"), 0, QStringLiteral("Rachunek 9"));
    // Taken before the delete, since both the question and the audit entry must name the note by
    // this number.
    const QString numer = value(*c, QStringLiteral("SELECT KEL_DOC_NR(21, 0, NR) FROM NK WHERE ID = :N"), {id}).toString();
    auto list = showNotes();
    ASSERT_TRUE(select(*list, id));

    recorder().answer(ModalResult::No);
    list->DeleteCurrentDocument();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy na pewno chcesz usunąć notę %1?").arg(numer));
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM NK WHERE ID = :N"), {id}).toInt(), 1);

    recorder().answer(ModalResult::Yes);
    // The same row is still selected after the refusal, so the second attempt needs no new
    // selection.
    list->DeleteCurrentDocument();
    // The recorder is not cleared in between, so the count covers both questions and leaves no
    // room for another box.
    EXPECT_EQ(recorder().count(), 2u);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM NK WHERE ID = :N"), {id}).toInt(), 0);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 204 AND OPIS = :O"),
                    {QStringLiteral("Usunięcie dokumentu \"%1\"").arg(numer)})
                  .toInt(),
              1);
    // This was the only note in the emptied table, so the list must now be empty without being
    // refreshed by the test.
    EXPECT_TRUE(ids(*list).isEmpty());
}

// The purchase correction list: the invoice a correction corrects and its
// attachment mark, a new correction from the picked invoice or blank, and
// the delete with its goods issues, lines and attachments in one
// transaction; the catalogue change that ties attachments to the
// correction.
#include "tests/lists/purchases/PurchaseListFixture.h"

#include "documents/base/MirtDocuments.h"
#include "lists/purchases/ListKFZ.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/Transaction.h"
#include "updater/Catalogue.h"

#include <QAction>

using namespace kel::test;
using kel::ui::ModalResult;

namespace {

// The helpers build corrections with lines, attachments and goods issues and read back what is
// left of them. They work on the fixture's connection, and all corrections fall in the test year,
// which is how the cleaning finds them.
class ListKFZ : public PurchaseListFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the cleaning needs its connection. Cleaning here as well
        // removes what an interrupted run left behind.
        PurchaseListFixture::SetUp();
        clearCorrections();
    }
    void TearDown() override
    {
        // The trigger must go first: while it stands, the server refuses to delete any correction
        // and the cleaning below would fail. Only one test creates it, hence IF EXISTS.
        exec(*c, QStringLiteral("DROP TRIGGER IF EXISTS KFZ_TEST_REFUSE ON KFZ"));
        clearCorrections();
        // The base comes last, since the statements above still use its connection.
        PurchaseListFixture::TearDown();
    }

    // The order matters. Goods issues are found only through their link to a correction, so they
    // go while the corrections still exist; then the lines go, and the headers last.
    void clearCorrections()
    {
        // The upper bound is the first day of the next year and is excluded, so a correction made
        // late on 31 December is still covered.
        const QVariantList range{QDate(kYear, 1, 1), QDate(kYear + 1, 1, 1)};
        exec(*c, QStringLiteral("DELETE FROM WZ WHERE ID IN (SELECT X.X_WZ FROM WZ_X_KFZ X JOIN KFZ K ON K.ID = X.X_KFZ "
                                "WHERE K.DATA >= :A AND K.DATA < :B)"),
             range);
        exec(*c, QStringLiteral("DELETE FROM KFZ_X_POZYCJA WHERE X_KFZ IN (SELECT ID FROM KFZ WHERE DATA >= :A AND "
                                "DATA < :B)"),
             range);
        exec(*c, QStringLiteral("DELETE FROM KFZ WHERE DATA >= :A AND DATA < :B"), range);
    }

    // A correction of the test year with one line, to Fz (0: an invoice
    // kept outside the system, named by its own text).
    int correction(const QString& NrOrg, int Fz = 0)
    {
        // The day stays between 1 and 28: serial 5 gives 06, serial 28 gives 01. The braces
        // evaluate from left to right, so number and index use the serial already raised by the
        // date. Either X_FZ or DOFAKTURY is filled and the other is a typed null, which is stored
        // as NULL.
        const int kfz = insertId(*c, QStringLiteral("INSERT INTO KFZ (DATA, NR, NRORG, IDX, X_FIRMA, X_FZ, DOFAKTURY, "
                                                    "KURSWALUTY, DATA_ZAKUPU) VALUES (CAST(:D AS timestamp), :N, :O, :I, "
                                                    ":F, :FZ, :DO, 1, CAST(:D AS date))"),
                                 {QStringLiteral("%1-06-%2 10:00").arg(kYear).arg(1 + (++serial % 28), 2, 10, QLatin1Char('0')),
                                  QStringLiteral("K%1/%2").arg(serial).arg(kYear), NrOrg, serial, supplier(),
                                  Fz ? QVariant(Fz) : QVariant(QMetaType::fromType<int>()),
                                  Fz ? QVariant(QMetaType::fromType<QString>()) : QVariant(QStringLiteral("FA 77/obca"))});
        // The quantity is negative because a correction line takes goods off the invoice.
        exec(*c, QStringLiteral("INSERT INTO KFZ_X_POZYCJA (X_KFZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, LP) "
                                "VALUES (:K, :G, -1, 50, :V, 1)"),
             {kfz, md->goods(), md->vat23()});
        // The caller gets the header's id, which the other helpers take as their argument.
        return kfz;
    }

    // Tied to the correction alone; X_FZ stays empty, so nothing but the correction can account
    // for its removal.
    int attachment(int Kfz)
    {
        return insertId(*c, QStringLiteral("INSERT INTO ZALACZNIK (NAZWA, X_KFZ) VALUES ('skan.pdf', :K)"), {Kfz});
    }

    // A goods issue (ZEZ) made by the correction.
    int issue(int Kfz)
    {
        MasterData::Issue is;
        // The running number keeps the warehouse name unique when one test makes several issues.
        is.warehouse = md->warehouse(QStringLiteral("Zwroty %1").arg(++serial));
        is.date = QStringLiteral("%1-06-20 10:00").arg(kYear);
        is.customer = supplier();
        is.number = QStringLiteral("ZEZ %1").arg(serial);
        const int wz = md->issue(is);
        // This link is what makes the issue one of the correction's; clearCorrections follows the
        // same link.
        exec(*c, QStringLiteral("INSERT INTO WZ_X_KFZ (X_WZ, X_KFZ) VALUES (:W, :K)"), {wz, Kfz});
        return wz;
    }

    int count(const QString& Sql, const QVariantList& Params = {}) { return value(*c, Sql, Params).toInt(); }
    // The table name is put into the text because SQL cannot bind identifiers, so pass fixed names
    // only. The id is bound as usual.
    bool exists(const QString& Table, int Id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :ID").arg(Table), {Id}) == 1;
    }
    // Lets the server format the number, so the tests do not repeat its rules. For a deleted
    // correction there is no row and the text is empty, so read it before deleting.
    QString numer(int Kfz)
    {
        return value(*c, QStringLiteral("SELECT KEL_DOC_NR(6, 0, NR) FROM KFZ WHERE ID = :K"), {Kfz}).toString();
    }
    // Looks the number up in KFZ, so it works only while the correction exists. After a successful
    // delete, search with a number saved beforehand.
    int audits(int Kfz)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :O AND X_PRAWA = 204"),
                     {QStringLiteral("Usunięcie dokumentu \"%1\"").arg(numer(Kfz))});
    }
};

} // namespace

// Two corrections show both sides: one of an invoice in the system with an attachment, the other
// of an invoice known only by its text and with no attachment.
TEST_F(ListKFZ, ARowNamesTheInvoiceItCorrectsAndMarksItsAttachments)
{
    const int fz = invoice(QStringLiteral("ORG/5"));
    const int ours = correction(QStringLiteral("KOR/A"), fz);
    attachment(ours);
    const int outside = correction(QStringLiteral("KOR/B"));

    auto list = show<TListKFZFloatForm>();
    ASSERT_TRUE(select(*list, ours));
    // The expected number comes from the same server function, so the test does not fix the
    // numbering format.
    EXPECT_EQ(list->CurrentValue(QStringLiteral("numerfz")).toString(),
              value(*c, QStringLiteral("SELECT KEL_DOC_NR(4, 0, NR) FROM FZ WHERE ID = :F"), {fz}).toString());
    EXPECT_EQ(list->CurrentValue(QStringLiteral("zalacznik")).toString(), QStringLiteral("Z"));
    EXPECT_TRUE(list->actOtworzFZ->isEnabled());

    ASSERT_TRUE(select(*list, outside));
    EXPECT_TRUE(list->CurrentValue(QStringLiteral("numerfz")).isNull());
    EXPECT_EQ(list->CurrentValue(QStringLiteral("dofaktury")).toString(), QStringLiteral("FA 77/obca"));
    // toString makes an empty text of a null as well, so either passes as no mark.
    EXPECT_EQ(list->CurrentValue(QStringLiteral("zalacznik")).toString(), QString());
    // Nothing of this system to open.
    EXPECT_FALSE(list->actOtworzFZ->isEnabled());

    // The filter finds a correction by its invoice's text kept outside.
    list->tmrFilter->setInterval(0);
    list->edtZnajdz->setText(QStringLiteral("77/obca"));
    // With the timer's interval at zero, the delayed filter runs within this round of events.
    processEvents();
    EXPECT_EQ(ids(*list), QList<int>{outside});
}

// One stub and one list serve all three cases. Each case sets what the picker answers and compares
// what the window was given.
TEST_F(ListKFZ, ANewCorrectionStartsFromThePickedInvoiceBlankOrNotAtAll)
{
    const int fz = invoice(QStringLiteral("ORG/6"));
    struct Seen {
        bool modal = false, inTransaction = false;
        QVariantList params;
        int corrections = 0;
    };
    QList<Seen> seen;
    // The count is taken on the window's connection, where a prepared but uncommitted correction
    // can be seen.
    TScopedDocumentWindow stub(6, [&](const TDocumentWindowInputs& In) {
        seen << Seen{In.Modal, In.Connection && In.Connection->inTransaction(), In.Params,
                     value(*In.Connection, QStringLiteral("SELECT COUNT(*) FROM KFZ WHERE X_FZ = :F"), {fz}).toInt()};
        return nullptr;
    });
    InstallDocumentOpener();
    auto list = show<TListKFZFloatForm>();

    // The picker's answer and what must follow from it: how many windows open, the parameters they
    // get, and how many corrections of the invoice exist inside the transaction.
    struct Case {
        int picked;
        int windows;
        QVariantList params;
        int corrections;
    };
    // Cancelled: nothing; outside the system: a blank correction; an
    // invoice: its correction prepared in the window's transaction.
    for (const Case& k : {Case{0, 0, {}, 0}, Case{-1, 1, {}, 0}, Case{fz, 1, {fz}, 1}}) {
        SCOPED_TRACE(k.picked);
        // The list of openings outlives each round and would otherwise carry over into the next.
        seen.clear();
        int asked = 0;
        // Counts the question and returns the case's answer; the count shows that the user is
        // asked exactly once, even when cancelling.
        list->PickInvoice = [&](QWidget*) { return ++asked, k.picked; };
        list->NewDocument();
        EXPECT_EQ(asked, 1);
        ASSERT_EQ(seen.size(), k.windows) << (recorder().count() ? recorder().last().text().toStdString() : "");
        // After a cancelled choice there is no opening to look at, and indexing the empty list
        // would be an error.
        if (k.windows) {
            EXPECT_TRUE(seen[0].modal);
            EXPECT_TRUE(seen[0].inTransaction);
            EXPECT_EQ(seen[0].params, k.params);
            // A blank correction has no invoice, so this count by invoice is 0 for it although its
            // window did open.
            EXPECT_EQ(seen[0].corrections, k.corrections);
        }
        // No window took it: nothing was kept.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KFZ WHERE X_FZ = :F"), {fz}), 0);
    }
}

TEST_F(ListKFZ, TheCorrectedInvoiceOpensInItsOwnWindow)
{
    const int fz = invoice(QStringLiteral("ORG/7"));
    const int kfz = correction(QStringLiteral("KOR/C"), fz);
    QList<int> opened;
    // Each opening adds two numbers, the window type and whether it is modal, so one modal window
    // of type 4 gives 4 and 1.
    TScopedDocumentWindow stub(4, [&](const TDocumentWindowInputs& In) {
        opened << In.WindowType << int(In.Modal);
        return nullptr;
    });
    auto list = show<TListKFZFloatForm>();
    ASSERT_TRUE(select(*list, kfz));
    list->actOtworzFZ->trigger();
    EXPECT_EQ(opened, (QList<int>{4, 1}));
}

TEST_F(ListKFZ, ACorrectionWithoutIssuesGoesAfterOneQuestionWithItsLinesAndAttachments)
{
    const int kfz = correction(QStringLiteral("KOR/D"));
    const int file = attachment(kfz);
    // A second correction with its own attachment must survive, which proves that the delete is
    // limited to the selected one.
    const int other = correction(QStringLiteral("KOR/E"));
    const int otherFile = attachment(other);
    auto list = show<TListKFZFloatForm>();
    ASSERT_TRUE(select(*list, kfz));
    // Read now, because the number can no longer be looked up once the row is gone.
    const QString nr = numer(kfz);

    // The answer is queued beforehand, since the question is asked inside the call below.
    recorder().answer(ModalResult::Yes);
    list->DeleteCurrentDocument();

    // A leftover answer would mean that the question was never asked.
    EXPECT_EQ(recorder().pendingAnswers(), 0u);
    ASSERT_GE(recorder().count(), 1u);
    EXPECT_EQ(recorder().messages().front().text(), QStringLiteral("Czy chcesz usunąć wybraną korektę faktury zakupu?"));
    // Without goods issues there is nothing more to ask, so the confirmation is the only box.
    EXPECT_EQ(recorder().count(), 1u) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(exists(QStringLiteral("KFZ"), kfz));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KFZ_X_POZYCJA WHERE X_KFZ = :K"), {kfz}), 0);
    EXPECT_FALSE(exists(QStringLiteral("ZALACZNIK"), file));
    EXPECT_TRUE(exists(QStringLiteral("ZALACZNIK"), otherFile));
    // Searches with the saved number; the audits helper would find no correction to take it from.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :O AND X_PRAWA = 204"),
                    {QStringLiteral("Usunięcie dokumentu \"%1\"").arg(nr)}),
              1);
    EXPECT_FALSE(ids(*list).contains(kfz));
    EXPECT_TRUE(ids(*list).contains(other));
}

// The correction goes in all three cases; only the goods issue depends on the answers. No to the
// first question, or Yes and then No, keeps the issue, and two times Yes deletes it.
TEST_F(ListKFZ, TheIssuesOfACorrectionGoOnlyAfterBothQuestionsAreAnsweredYes)
{
    struct Case {
        QList<ModalResult> answers;  // after the confirmation
        bool issueGoes;
    };
    for (const Case& k : {Case{{ModalResult::No}, false}, Case{{ModalResult::Yes, ModalResult::No}, false},
                          Case{{ModalResult::Yes, ModalResult::Yes}, true}}) {
        SCOPED_TRACE(k.answers.size());
        // Clears the earlier rounds' boxes, so that positions in the list of texts count from this
        // round's confirmation.
        recorder().clear();
        const int kfz = correction(QStringLiteral("KOR/F"));
        const int wz = issue(kfz);
        auto list = show<TListKFZFloatForm>();
        ASSERT_TRUE(select(*list, kfz));
        recorder().answer(ModalResult::Yes);
        for (ModalResult a : k.answers)
            recorder().answer(a);
        list->DeleteCurrentDocument();

        EXPECT_EQ(recorder().pendingAnswers(), 0u);
        const QStringList asked = texts();
        // The first text is the confirmation, so the questions about goods issues start at index
        // 1.
        ASSERT_GE(asked.size(), 2);
        EXPECT_EQ(asked[1], QStringLiteral("Czy usunąć powiązane z korektą dokumenty ZEZ?"));
        // The second question is expected only after Yes to the first, that is in the cases with
        // two answers.
        if (k.answers.size() > 1) {
            ASSERT_GE(asked.size(), 3);
            EXPECT_EQ(asked[2], QStringLiteral("Czy usunąć również wszystkie dokumenty magazynowe\r\n"
                                               "związane z tą fakturą?"));
        }
        EXPECT_FALSE(exists(QStringLiteral("KFZ"), kfz));
        EXPECT_EQ(exists(QStringLiteral("WZ"), wz), !k.issueGoes);
        // A kept issue can no longer be found through its deleted correction, so the common
        // cleaning would miss it. If it is already gone, this deletes nothing.
        exec(*c, QStringLiteral("DELETE FROM WZ WHERE ID = :W"), {wz});
    }
}

TEST_F(ListKFZ, AFailedDeleteKeepsTheWholeCorrectionAndNamesIt)
{
    const int kfz = correction(QStringLiteral("KOR/G"));
    const int file = attachment(kfz);
    const int wz = issue(kfz);
    // The header's delete fails after the issues and lines went.
    exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION KFZ_TEST_REFUSE() RETURNS trigger LANGUAGE plpgsql AS $$ "
                            "BEGIN RAISE EXCEPTION 'odmowa testowa'; END $$"));
    // A BEFORE DELETE trigger that raises makes the server refuse the header while the other
    // tables still accept their deletes. TearDown drops it.
    exec(*c, QStringLiteral("CREATE TRIGGER KFZ_TEST_REFUSE BEFORE DELETE ON KFZ FOR EACH ROW "
                            "EXECUTE FUNCTION KFZ_TEST_REFUSE()"));
    auto list = show<TListKFZFloatForm>();
    ASSERT_TRUE(select(*list, kfz));
    // One Yes for the confirmation and one for each of the two questions about goods issues, so
    // the delete gets as far as the header.
    for (int i = 0; i < 3; ++i)
        recorder().answer(ModalResult::Yes);
    list->DeleteCurrentDocument();

    // Three questions and then the error box make at least four.
    ASSERT_GE(recorder().count(), 4u);
    const QString shown = recorder().last().text();
    // The message uses the number as stored, not the formatted one that numer returns.
    const QString nr = value(*c, QStringLiteral("SELECT NR FROM KFZ WHERE ID = :K"), {kfz}).toString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Błąd przy usuwaniu korekty faktury zakupu „%1”\r\n").arg(nr)))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("odmowa testowa"))) << shown.toStdString();
    // From here on every part must still be there, which holds only if the deletes share one
    // transaction that is rolled back. The audit entry must be undone with them.
    EXPECT_TRUE(exists(QStringLiteral("KFZ"), kfz));
    EXPECT_TRUE(exists(QStringLiteral("WZ"), wz));
    EXPECT_TRUE(exists(QStringLiteral("ZALACZNIK"), file));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KFZ_X_POZYCJA WHERE X_KFZ = :K"), {kfz}), 1);
    EXPECT_EQ(audits(kfz), 0);
}

// The catalogue change on a company that still lacks it: attachments of
// corrections deleted before go, those of live ones stay and now go with
// their correction.
TEST_F(ListKFZ, TheCatalogueChangeDropsOrphanedAttachmentsAndTiesTheRestToTheirCorrection)
{
    QString script;
    const kel::updater::Catalogue catalogue = kel::updater::Catalogue::builtIn();
    // The script is looked up by name; if the catalogue lacks it, the text stays empty and the
    // assertion below stops the test.
    for (const kel::updater::CatalogueScript& s : catalogue.updates())
        if (s.name == QLatin1String("update_20180106"))
            script = s.text;
    ASSERT_FALSE(script.isEmpty());

    const int kfz = correction(QStringLiteral("KOR/H"));
    // Everything from here on, the changes to the table included, is undone at the end. PostgreSQL
    // rolls back ALTER TABLE like any other statement.
    kel::db::TransactionGuard tx(*c);
    // Brings back the state before the change; with the constraint in place the orphan below could
    // not be inserted.
    exec(*c, QStringLiteral("ALTER TABLE ZALACZNIK DROP CONSTRAINT ZALACZNIK_X_KFZ_FKEY"));
    // An id well above the highest one, so no correction has it. COALESCE covers an empty table: 0
    // + 1000 gives 1000.
    const int gone = value(*c, QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1000 FROM KFZ")).toInt();
    const int orphan = insertId(*c, QStringLiteral("INSERT INTO ZALACZNIK (NAZWA, X_KFZ) VALUES ('stary', :K)"), {gone});
    const int live = attachment(kfz);
    // An attachment of an invoice has no correction at all; the script must not take that for an
    // orphan.
    const int ofInvoice = insertId(*c, QStringLiteral("INSERT INTO ZALACZNIK (NAZWA, X_FZ) VALUES ('fz', :F)"),
                                   {invoice(QStringLiteral("ORG/8"))});

    // Runs on the same connection and so inside the open transaction, where it sees the rows
    // prepared above.
    kel::db::ScriptProcessor p(c);
    p.setScript(script);
    p.execute();

    EXPECT_FALSE(exists(QStringLiteral("ZALACZNIK"), orphan));
    EXPECT_TRUE(exists(QStringLiteral("ZALACZNIK"), live));
    EXPECT_TRUE(exists(QStringLiteral("ZALACZNIK"), ofInvoice));
    // The line goes before its header. The attachment is deliberately not deleted here: the next
    // check expects it to vanish with the correction.
    exec(*c, QStringLiteral("DELETE FROM KFZ_X_POZYCJA WHERE X_KFZ = :K"), {kfz});
    exec(*c, QStringLiteral("DELETE FROM KFZ WHERE ID = :K"), {kfz});
    EXPECT_FALSE(exists(QStringLiteral("ZALACZNIK"), live));
    // The restored constraint must refuse an unknown correction. This comes last because a failed
    // statement leaves a PostgreSQL transaction unusable until it is rolled back.
    EXPECT_THROW(exec(*c, QStringLiteral("INSERT INTO ZALACZNIK (NAZWA, X_KFZ) VALUES ('x', :K)"), {gone}),
                 kel::db::DbError);
    tx.rollback();
}

// The remarks editors of a receivable and a payable through their
// launchers: the remarks saved alone, the read-only look a report opens,
// and an item deleted meanwhile.
#include "tests/documents/receivables/ReceivablesFixture.h"

#include "documents/receivables/EditUwagi.h"
#include "ui/launchers/FormLauncher.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace kel;
using kel::test::recorder;
using kel::ui::DialogKind;

namespace {

// Exercises the remarks editor through its modal launchers, once saving, once read-only and once
// on a row already gone. Each test makes its item in the database, queues a callback with
// inEditor, then calls the launcher, which returns only after the editor has closed. The checks on
// the editor therefore run inside the callback, and those on the launcher's result and the stored
// row come after it.
class Remarks : public kel::test::ReceivablesTest {
protected:
    // Joins the remarks and the open amount into one string, such as "text|120.50", so a single
    // comparison also proves that the amount stayed as it was. Missing remarks become '<null>',
    // because in SQL joining with NULL would make the whole result NULL.
    QString remarks(const char* Table, int Id)
    {
        return text(QStringLiteral("SELECT COALESCE(UWAGI, '<null>') || '|' || KWOTA FROM %1 WHERE ID = :ID")
                        .arg(QString::fromLatin1(Table)),
                    {Id});
    }
    // Runs InEditor in the editor the launcher opens.
    static void inEditor(const std::function<void(TEditUwagiForm&)>& InEditor)
    {
        // The copy capture is needed: the callback runs after inEditor has returned, when a
        // reference to its parameter would dangle.
        whenModal([=] {
            auto* e = qobject_cast<TEditUwagiForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(e);
            InEditor(*e);
            // An editor still open would keep the launcher's modal loop running and hang the test,
            // so it is cancelled here unless InEditor has closed it.
            if (e->isVisible())
                e->btnCancel->click();
        });
    }
};

TEST_F(Remarks, TheRemarksOfEitherSideAreSavedAndNothingElse)
{
    const struct {
        const char* table;
        bool receivable;
        const char* caption;
    } cases[] = {
        {"NALEZNOSC", true, "Uwagi do należności"},
        {"ZOBOWIAZANIE", false, "Uwagi do zobowiązania"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.table);
        const int id = item(t.table, "120.50");
        kel::test::exec(main(),
                        QStringLiteral("UPDATE %1 SET UWAGI = 'Stare uwagi' WHERE ID = :ID").arg(QString::fromLatin1(t.table)),
                        {id});
        inEditor([&](TEditUwagiForm& e) {
            EXPECT_EQ(e.windowTitle(), QString::fromUtf8(t.caption));
            EXPECT_EQ(e.edtUwagi->objectName(), QStringLiteral("edtUwagi"));
            EXPECT_EQ(e.edtUwagi->toPlainText(), QStringLiteral("Stare uwagi"));
            EXPECT_FALSE(e.edtUwagi->isReadOnly());
            EXPECT_EQ(e.btnOK->text(), QStringLiteral("Zapisz"));
            EXPECT_TRUE(e.btnOK->isEnabled());
            // With everything selected, the insertion replaces the old remarks instead of adding
            // to them.
            e.edtUwagi->selectAll();
            // Typed over the old remarks (keyClicks knows no Polish letters).
            e.edtUwagi->insertPlainText(QStringLiteral("Zapłata po reklamacji; "));
            // Appending starts a new paragraph, hence the "\n" in the expected text, and the blank
            // after the semicolon must survive too. The apostrophe would end a quoted SQL literal
            // if the text were pasted into the statement.
            e.edtUwagi->appendPlainText(QStringLiteral("dzwonić po 15'00"));
            e.btnOK->click();
            EXPECT_FALSE(e.isVisible());
        });
        // The payable's launcher is called without the edit flag and must still give an editable
        // form.
        const bool saved = t.receivable ? ShowEditUwagiNaleznoscForm(nullptr, id, true)
                                        : ShowEditUwagiZobowiazanieForm(nullptr, id);
        EXPECT_TRUE(saved);
        EXPECT_EQ(remarks(t.table, id), QStringLiteral("Zapłata po reklamacji; \ndzwonić po 15'00|120.50"));
    }
}

TEST_F(Remarks, WithoutCanEditTheRemarksAreOnlyShown)
{
    const int id = item("NALEZNOSC", "80.00");
    kel::test::exec(main(), QStringLiteral("UPDATE NALEZNOSC SET UWAGI = 'Klient prosi o fakturę korygującą' WHERE ID = :ID"),
                    {id});
    inEditor([&](TEditUwagiForm& e) {
        EXPECT_EQ(e.edtUwagi->toPlainText(), QStringLiteral("Klient prosi o fakturę korygującą"));
        EXPECT_TRUE(e.edtUwagi->isReadOnly());
        EXPECT_FALSE(e.btnOK->isEnabled());
        QTest::keyClicks(e.edtUwagi, QStringLiteral("dopisek"));
        EXPECT_EQ(e.edtUwagi->toPlainText(), QStringLiteral("Klient prosi o fakturę korygującą"));
        // Enter, the default button's key, saves nothing either.
        QTest::keyClick(&e, Qt::Key_Return);
        e.resize(440, 260);
        EXPECT_FALSE(kel::test::grabToPng(&e, QStringLiteral("RemarksReadOnly")).isEmpty());
    });
    // False means nothing was saved, and the row read next confirms it for both remarks and
    // amount.
    EXPECT_FALSE(ShowEditUwagiNaleznoscForm(nullptr, id, false));
    EXPECT_EQ(remarks("NALEZNOSC", id), QStringLiteral("Klient prosi o fakturę korygującą|80.00"));
}

TEST_F(Remarks, AnItemDeletedMeanwhileIsSaidAndNothingIsWritten)
{
    const int id = item("ZOBOWIAZANIE", "10.00");
    kel::test::exec(main(), QStringLiteral("DELETE FROM ZOBOWIAZANIE WHERE ID = :ID"), {id});
    inEditor([&](TEditUwagiForm& e) {
        // The error is already recorded when the callback runs, before any button is pressed, so
        // it comes from loading the item and not from saving it.
        EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
        EXPECT_EQ(recorder().last().text(),
                  QStringLiteral("Nie znaleziono zobowiązania: mogło zostać usunięte na innym stanowisku."));
        EXPECT_TRUE(e.edtUwagi->isReadOnly());
        EXPECT_FALSE(e.btnOK->isEnabled());
    });
    EXPECT_FALSE(ShowEditUwagiZobowiazanieForm(nullptr, id));
    // A count of zero shows that the deleted row was not written back.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZOBOWIAZANIE WHERE ID = :ID"), {id}), 0);
}

} // namespace

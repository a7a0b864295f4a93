/*
 * Drives an editing form against a real table, from opening a record to the row read back with
 * SQL. A small editor with two tabs binds its widgets to columns and counts calls of the hooks it
 * overrides, so a test can tell how far an OK got. An OK on a changed record passes the required
 * fields, then ValidateData, then the post, and AfterSave follows a successful save. Messages land
 * in a shared recorder instead of on the screen, so tests clear it before counting. The last test
 * leaves the form aside and checks the decimal editor's validator with a table of typed texts.
 */
#include "FormsFixture.h"
#include "ui/BaseEditForm.h"
#include "ui/DecimalEdit.h"
#include "ui/GridLook.h"

#include "platform/db/QueryModel.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using kel::test::recorder;

namespace {

// Editor for one T_TOWAR row, just large enough to exercise the base: three fields on the first
// tab and two on the second. Layouts and tabs take over the widgets as children, so nothing here
// deletes them.
class TTowarEditForm : public TBaseEditForm {
public:
    TTowarEditForm(kel::db::Connection* c)
        : TBaseEditForm(nullptr, c)
    {
        setWindowTitle(QStringLiteral("Towar"));
        resize(380, 220);
        SetEditTable(QStringLiteral("T_TOWAR"));
        auto* l = new QVBoxLayout(ClientArea());
        l->setContentsMargins(6, 6, 6, 6);
        tabs = new QTabWidget(ClientArea());
        l->addWidget(tabs);
        auto* general = new QWidget;
        auto* form = new QFormLayout(general);
        edtNazwa = new QLineEdit;
        edtSymbol = new QLineEdit;
        edtCena = new TDecimalEdit;
        form->addRow(QStringLiteral("Nazwa:"), edtNazwa);
        form->addRow(QStringLiteral("Symbol:"), edtSymbol);
        form->addRow(QStringLiteral("Cena netto:"), edtCena);
        tabs->addTab(general, QStringLiteral("Ogólne"));
        auto* extra = new QWidget;
        auto* form2 = new QFormLayout(extra);
        edtKod = new QLineEdit;
        edtUwagi = new QPlainTextEdit;
        form2->addRow(QStringLiteral("Kod kreskowy:"), edtKod);
        form2->addRow(QStringLiteral("Uwagi:"), edtUwagi);
        tabs->addTab(extra, QStringLiteral("Dodatkowe"));
        // A bound widget shows its column's value when the record is loaded and passes edits back
        // to it. The tests type into widgets and then look at the table, which covers the binding
        // in both directions.
        BindField(edtNazwa, QStringLiteral("NAZWA"));
        BindField(edtSymbol, QStringLiteral("SYMBOL"));
        BindField(edtCena, QStringLiteral("CENA"));
        BindField(edtKod, QStringLiteral("KOD"));
        BindField(edtUwagi, QStringLiteral("UWAGI"));
        // The order of these calls is the order in which empty fields are refused. KOD comes last
        // and sits on the second tab, so its refusal also has to change the tab before the field
        // can take the focus.
        RequiredFields().Add(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), edtNazwa);
        RequiredFields().Add(QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), edtSymbol);
        RequiredFields().Add(QStringLiteral("KOD"), QStringLiteral("Kod kreskowy"), edtKod);
    }
    // Counts its calls, which shows whether an OK got past the required fields, and answers what
    // the test has set. Returning false keeps the form open and stops the save.
    bool ValidateData() override
    {
        ++validateCalls;
        return validateAnswer;
    }
    // A count of one after an OK shows that the save went through exactly once, and zero that
    // nothing was saved.
    void AfterSave() override { ++afterSaveCalls; }

    QTabWidget* tabs;
    QLineEdit* edtNazwa;
    QLineEdit* edtSymbol;
    TDecimalEdit* edtCena;
    QLineEdit* edtKod;
    QPlainTextEdit* edtUwagi;
    int validateCalls = 0;
    int afterSaveCalls = 0;
    // True lets the save go on, so a test that isn't about validation need not touch it.
    bool validateAnswer = true;
};

// Empty on purpose: the class name becomes the suite name, while connection, table and helpers
// come from FormsFixture.
class BaseEditForm : public FormsFixture {};

} // namespace

TEST_F(BaseEditForm, RequiredFieldsAreRefusedInOrderWithTheFocusOnTheFirstEmptyOne)
{
    TTowarEditForm f(conn.get());
    // Id 0 stands for a record that does not exist yet, so the form opens in the Insert state
    // instead of loading a row.
    f.SetRecordId(0);
    showActive(&f);
    ASSERT_EQ(f.QEdit->state(), kel::db::Query::State::Insert);

    struct Step {
        QLineEdit* fill;      // filled before the OK
        const char* text;
        const char* refused;  // caption of the field refused next
        QLineEdit* focus;
        int tab;
    };
    // A step fills the field that the step before was refused for, so the refusal moves on by one:
    // nothing filled refuses Nazwa, Nazwa filled refuses Symbol, and both filled refuse Kod
    // kreskowy on tab 1.
    const Step steps[] = {
        {nullptr, "", "Nazwa", f.edtNazwa, 0},
        {f.edtNazwa, "Młotek ślusarski", "Symbol", f.edtSymbol, 0},
        {f.edtSymbol, "MLT-1", "Kod kreskowy", f.edtKod, 1},
    };
    for (const Step& s : steps) {
        if (s.fill)
            typeText(s.fill, QString::fromUtf8(s.text));
        // Going back to the first tab before the OK means that finding tab 1 current in the third
        // step is the work of the refusal.
        f.tabs->setCurrentIndex(0);
        // Without this the count would run up to 2 and 3 in the later steps.
        recorder().clear();
        f.btnOK->click();
        // An assertion that ends the test, because last() below needs a recorded message.
        ASSERT_EQ(recorder().count(), 1u) << s.refused;
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Pole „%1” musi być wypełnione").arg(QString::fromUtf8(s.refused)));
        EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
        EXPECT_EQ(recorder().last().request.width, 400);
        EXPECT_EQ(recorder().last().request.height, 180);
        EXPECT_TRUE(recorder().last().request.centred);
        EXPECT_EQ(f.tabs->currentIndex(), s.tab);
        EXPECT_EQ(QApplication::focusWidget(), s.focus) << s.refused;
        EXPECT_TRUE(f.isVisible()) << "the editor stays open";
        EXPECT_EQ(f.ModalResult(), mrNone);
    }
    // Three refused OKs inserted nothing and did not reach ValidateData, so the required fields
    // are checked first.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_TOWAR")).toInt(), 0);
    EXPECT_EQ(f.validateCalls, 0);

    // This is the last required field. Cena and Uwagi stay empty, and the OK must still go
    // through.
    typeText(f.edtKod, QStringLiteral("5901234"));
    recorder().clear();
    f.btnOK->click();
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(f.ModalResult(), mrOk);
    EXPECT_EQ(f.validateCalls, 1);
    EXPECT_EQ(f.afterSaveCalls, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT NAZWA FROM T_TOWAR WHERE SYMBOL = 'MLT-1'")).toString(),
              QStringLiteral("Młotek ślusarski"));
}

TEST_F(BaseEditForm, OkOnAnUnchangedRecordClosesWithoutWriting)
{
    const int id = insertTowar(QStringLiteral("Klucz"), QStringLiteral("KL-1"));
    // In PostgreSQL xmin names the transaction that wrote the current version of a row. An UPDATE
    // writes a new version even when the values are the same, so an unchanged xmin proves that
    // none ran. The query needs no WHERE because the table holds a single row.
    const QString before = value(QStringLiteral("SELECT xmin::text FROM T_TOWAR")).toString();
    TTowarEditForm f(conn.get());
    f.SetRecordId(id);
    showActive(&f);
    EXPECT_EQ(f.edtNazwa->text(), QStringLiteral("Klucz"));
    // Focus without typing must not count as a change.
    f.edtNazwa->setFocus();
    f.btnOK->click();
    EXPECT_EQ(f.ModalResult(), mrOk);
    EXPECT_EQ(f.validateCalls, 0);
    EXPECT_EQ(f.afterSaveCalls, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT xmin::text FROM T_TOWAR")).toString(), before) << "no UPDATE ran";
}

TEST_F(BaseEditForm, CancelLeavesTheRowAsItWasAndRefreshesNoCaller)
{
    const int id = insertTowar(QStringLiteral("Klucz"), QStringLiteral("KL-1"));
    kel::db::QueryModel callerModel(*conn);
    // The model reads the row now, before the editor exists, and should still show this reading at
    // the end.
    callerModel.setSql(QStringLiteral("SELECT ID, NAZWA FROM T_TOWAR"));
    QTableView callerView;
    callerView.setModel(&callerModel);
    {
        TTowarEditForm f(conn.get());
        f.SetRecordId(id);
        f.CallerQueries().Add(&callerView, id);
        showActive(&f);
        // Gives Cancel something to discard; on an unmodified record the test would prove little.
        typeText(f.edtNazwa, QStringLiteral(" zmieniony"));
        EXPECT_TRUE(f.Modified());
        f.btnCancel->click();
        EXPECT_EQ(f.ModalResult(), mrCancel);
        // Callers are refreshed when a form is destroyed, so Cancel empties the list beforehand
        // and the destructor finds nobody to refresh.
        EXPECT_EQ(f.CallerQueries().Count(), 0);
        // The caller's view is not reloaded when the editor goes away.
        conn->exec(QStringLiteral("UPDATE T_TOWAR SET NAZWA = 'inny'"));
    }
    // The table says "inny" by now. A reload would have brought that in, so "Klucz" shows that the
    // model was left alone.
    EXPECT_EQ(callerModel.value(0, QStringLiteral("nazwa")).toString(), QStringLiteral("Klucz"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_TOWAR WHERE NAZWA LIKE '%zmieniony'")).toInt(), 0);
}

TEST_F(BaseEditForm, OkRefreshesTheCallerOnItsRecord)
{
    insertTowar(QStringLiteral("A"), QStringLiteral("A"));
    const int id = insertTowar(QStringLiteral("B"), QStringLiteral("B"));
    kel::db::QueryModel callerModel(*conn);
    callerModel.setSql(QStringLiteral("SELECT ID, NAZWA FROM T_TOWAR ORDER BY ID"));
    QTableView callerView;
    callerView.setModel(&callerModel);
    // The caller starts on row 0 while the editor works on the record in row 1, so ending on row 1
    // takes a real move.
    callerView.setCurrentIndex(callerModel.index(0, 0));
    {
        TTowarEditForm f(conn.get());
        f.SetRecordId(id);
        f.CallerQueries().Add(&callerView, id);
        showActive(&f);
        // Empties the field so that the typed name replaces "B" instead of joining it.
        f.edtNazwa->clear();
        typeText(f.edtNazwa, QStringLiteral("Bęben"));
        f.btnOK->click();
        EXPECT_EQ(f.ModalResult(), mrOk);
    }
    // Checked after the inner scope, since the refresh of callers belongs to the end of the form's
    // life.
    EXPECT_EQ(callerModel.value(1, QStringLiteral("nazwa")).toString(), QStringLiteral("Bęben"));
    EXPECT_EQ(callerView.currentIndex().row(), 1) << "the caller's row is put on the edited record";
}

TEST_F(BaseEditForm, FalseValidationAndAFailedPostKeepTheEditorOpen)
{
    insertTowar(QStringLiteral("Klucz"), QStringLiteral("KL-1"));
    TTowarEditForm f(conn.get());
    f.SetRecordId(0);
    showActive(&f);
    typeText(f.edtNazwa, QStringLiteral("Drugi"));
    // Repeats the symbol of the stored row. The required fields are satisfied by this, and the
    // post is what fails once validation lets it through.
    typeText(f.edtSymbol, QStringLiteral("KL-1"));
    typeText(f.edtKod, QStringLiteral("1"));
    f.validateAnswer = false;
    f.btnOK->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(recorder().count(), 0u) << "a false ValidateData adds no message of the base";
    // Same data, second try: now the OK gets as far as the database.
    f.validateAnswer = true;
    f.btnOK->click();
    EXPECT_TRUE(f.isVisible());
    // The first OK recorded nothing, so this single message belongs to the failed post and no
    // clearing is needed in between.
    ASSERT_EQ(recorder().count(), 1u);
    // Compares the fixed opening and leaves the text after the line break free.
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Błąd przy zatwierdzaniu zmian:\r\n")));
    // Still the one row from the start: the refused insert left nothing behind.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_TOWAR")).toInt(), 1);
}

TEST_F(BaseEditForm, PostAndGetIdReturnsTheSequenceValueOfTheNewRow)
{
    TTowarEditForm f(conn.get());
    f.SetRecordId(0);
    showActive(&f);
    // Values go straight into the record, past the widgets. KOD stays unset although it is a
    // required field, and the post below still succeeds, so this path does not refuse on it.
    f.SetFieldValue(QStringLiteral("NAZWA"), QStringLiteral("Nowy"));
    f.SetFieldValue(QStringLiteral("SYMBOL"), QStringLiteral("N-1"));
    // Posts the pending insert and returns the id that the named sequence gave it. The second
    // argument is the answer for the case that nothing is waiting to be posted.
    const int id = f.PostAndGetId(QStringLiteral("t_towar_id_seq"), 0);
    EXPECT_GT(id, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT ID FROM T_TOWAR WHERE SYMBOL = 'N-1'")).toInt(), id);
    // The first call has already posted the row, so this one gets back the 0 it passed in.
    EXPECT_EQ(f.PostAndGetId(QStringLiteral("t_towar_id_seq"), 0), 0) << "nothing pending: the given id";
}

TEST_F(BaseEditForm, LooksTidy)
{
    const int id = insertTowar(QStringLiteral("Wiertarka udarowa „Żubr” 750 W"), QStringLiteral("WU-750"),
                               QStringLiteral("349.99"));
    TTowarEditForm f(conn.get());
    f.SetRecordId(id);
    showActive(&f);
    EXPECT_EQ(f.edtCena->text(), QStringLiteral("349,99"));
    // Emptying a required field and pressing OK brings the form into its refused state, and the
    // tidiness check and the picture are made of that state.
    f.edtSymbol->clear();
    recorder().clear();
    f.btnOK->click();
    // Gives layout and painting time to finish; the check below measures what is on the screen.
    kel::test::processEvents(20);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Pole „Symbol” musi być wypełnione"));
    EXPECT_EQ(kel::test::untidyPlaces(&f), QStringList());
    const QImage picture(kel::test::grabToPng(&f, QStringLiteral("TowarEditForm")));
    // The picture is in device pixels, the form's size in logical ones: a form of 380 by 220 at a
    // ratio of 2 gives 760 by 440.
    EXPECT_EQ(picture.size(), f.size() * f.devicePixelRatio());
}

// Amounts travel as exact decimals: the largest numeric(16,2) comes back
// as it was stored, an unchanged amount writes nothing, and a Polish
// "1 234,56" is stored as 1234.56.
TEST_F(BaseEditForm, AmountsRoundTripExactly)
{
    // Sixteen significant digits are more than a double can keep here. Near 10^14 neighbouring
    // doubles lie 1/64 apart, so .99 would turn into .984375.
    const int id = insertTowar(QStringLiteral("Drogi"), QStringLiteral("D-1"), QStringLiteral("99999999999999.99"));
    {
        TTowarEditForm f(conn.get());
        f.SetRecordId(id);
        showActive(&f);
        // Thousands are grouped with no-break spaces (U+00A0) and the decimals follow a comma, so
        // a comparison with ordinary blanks would fail.
        EXPECT_EQ(f.edtCena->text(), QStringLiteral("99\u00a0999\u00a0999\u00a0999\u00a0999,99"));
        EXPECT_EQ(f.edtCena->value(), kel::Decimal::parse(u"99999999999999.99"));
        // Moves the focus into the amount and out again, because a field that reformats its text
        // on leaving could mark the record as changed.
        f.edtNazwa->setFocus();
        f.edtCena->setFocus();
        f.edtNazwa->setFocus();
        EXPECT_FALSE(f.Modified()) << "showing and leaving an amount changes nothing";
        // Changing the name forces a real write, and the untouched amount has to survive it.
        typeText(f.edtNazwa, QStringLiteral(" bardzo"));
        f.btnOK->click();
        EXPECT_EQ(f.ModalResult(), mrOk);
    }
    // The server turns the amount into text, so the stored digits are compared without a
    // conversion on the client.
    EXPECT_EQ(value(QStringLiteral("SELECT CENA::text FROM T_TOWAR WHERE ID = %1").arg(id)).toString(),
              QStringLiteral("99999999999999.99"));
    {
        TTowarEditForm f(conn.get());
        f.SetRecordId(id);
        showActive(&f);
        f.edtCena->selectAll();
        // Typed with an ordinary blank, whereas the field itself shows a no-break one; both have
        // to be understood.
        typeText(f.edtCena, QStringLiteral("1 234,56"));
        EXPECT_TRUE(f.Modified());
        f.btnOK->click();
        EXPECT_EQ(f.ModalResult(), mrOk);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT CENA::text FROM T_TOWAR WHERE ID = %1").arg(id)).toString(),
              QStringLiteral("1234.56"));
    {
        TTowarEditForm f(conn.get());
        f.SetRecordId(id);
        showActive(&f);
        f.edtCena->selectAll();
        // Delete with everything selected leaves the field empty, which must be stored as no
        // amount and not as 0.
        QTest::keyClick(f.edtCena, Qt::Key_Delete);
        f.btnOK->click();
    }
    EXPECT_TRUE(value(QStringLiteral("SELECT CENA FROM T_TOWAR WHERE ID = %1").arg(id)).isNull()) << "an emptied amount is NULL";
}

// A spin box of doubles cannot be bound to a field at all.
TEST_F(BaseEditForm, AmountsNeverBindADoubleSpinBox)
{
    TTowarEditForm f(conn.get());
    QDoubleSpinBox spin;
    // The refusal comes at the binding itself, before a record is chosen or the form is shown.
    EXPECT_THROW(f.BindField(&spin, QStringLiteral("CENA")), std::logic_error);
}

// What the decimal editor lets through while typing: digits grouped by
// blanks, a comma or a point, a sign where negatives are allowed, never
// more decimals or whole digits than the column holds.
TEST(DecimalEdit, TypingIsCheckedAgainstTheColumn)
{
    // One typed text with the column it is meant for. Leading zeros do not use up whole digits:
    // with 14 allowed, fifteen nines are Invalid, but "00000000000000012" is fine and means 12.
    struct Case {
        const char* text;
        int decimals;
        int integerDigits;
        const char* minimum;  // nullptr: none
        // Intermediate means that more typing can still make the text good: "5" under a minimum of
        // 10 may grow into 50. "-7" under a minimum of 0 cannot be mended by adding digits, so it
        // is Invalid.
        QValidator::State state;
        // Written with the column's decimals, so "1234.5" is expected as 1234.50. An Intermediate
        // text can have a value too: "5" reads as 5 although it lies below the minimum.
        const char* value;    // nullptr: no value
    } cases[] = {
        {"1 234,56", 2, 14, nullptr, QValidator::Acceptable, "1234.56"},
        {"1\u00a0234,56", 2, 14, nullptr, QValidator::Acceptable, "1234.56"},
        {"1234.5", 2, 14, nullptr, QValidator::Acceptable, "1234.50"},
        {"99999999999999,99", 2, 14, nullptr, QValidator::Acceptable, "99999999999999.99"},
        {"999999999999999", 2, 14, nullptr, QValidator::Invalid, nullptr},
        {"00000000000000012", 2, 14, nullptr, QValidator::Acceptable, "12.00"},
        {"1,234", 2, 14, nullptr, QValidator::Invalid, nullptr},
        {"1,234", 3, 12, nullptr, QValidator::Acceptable, "1.234"},
        {"1,2,3", 2, 14, nullptr, QValidator::Invalid, nullptr},
        {"12 ,5", 2, 14, nullptr, QValidator::Acceptable, "12.50"},
        {"1,2 3", 2, 14, nullptr, QValidator::Invalid, nullptr},
        {"-", 2, 14, nullptr, QValidator::Intermediate, nullptr},
        {"-7", 2, 14, nullptr, QValidator::Acceptable, "-7.00"},
        {"-7", 2, 14, "0", QValidator::Invalid, nullptr},
        {"7-", 2, 14, nullptr, QValidator::Invalid, nullptr},
        {"5", 0, 10, "10", QValidator::Intermediate, "5"},
        {"5,", 0, 10, nullptr, QValidator::Invalid, nullptr},
        {"abc", 2, 14, nullptr, QValidator::Invalid, nullptr},
        {"1e5", 2, 14, nullptr, QValidator::Invalid, nullptr},
        {"", 2, 14, nullptr, QValidator::Acceptable, nullptr},
        {",", 2, 14, nullptr, QValidator::Intermediate, nullptr},
    };
    for (const Case& c : cases) {
        TDecimalEdit edit(c.decimals, c.integerDigits);
        // Sets the lower limit alone; the empty optional leaves the upper end open.
        if (c.minimum)
            edit.setRange(kel::Decimal::parse(QString::fromLatin1(c.minimum)), std::nullopt);
        QString text = QString::fromUtf8(c.text);
        // validate takes the text and the cursor position by reference, so both have to be
        // variables.
        int pos = 0;
        EXPECT_EQ(edit.validator()->validate(text, pos), c.state) << c.text;
        // An Invalid text is one the validator keeps from being typed, so there is no value to ask
        // for.
        if (c.state == QValidator::Invalid)
            continue;
        // Intermediate texts go in as well: "-" and "," must then give no value instead of 0.
        edit.setText(text);
        if (c.value)
            EXPECT_EQ(edit.value(), kel::Decimal::parse(QString::fromLatin1(c.value))) << c.text;
        else
            EXPECT_EQ(edit.value(), std::nullopt) << c.text;
    }
}

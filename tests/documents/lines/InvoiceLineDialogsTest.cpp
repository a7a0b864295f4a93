// The internal invoice's rates dialog and the additional-line picker with
// its value dialog.
#include "documents/lines/InvoiceLineDialogs.h"

#include "documents/lines/EditNumerySeryjne.h"
#include "core/MirtDM.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "tests/documents/lines/LineInput.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/DecimalEdit.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kel::Decimal;
using kel::test::dec;
using kel::test::type;
using kel::db::Connection;
using kel::db::Query;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// The main connection in a transaction rolled back at the end, so the
// company-wide rows a test changes (basic VAT rates, the dictionary) go away.
class InvoiceDialogs : public ::testing::Test {
protected:
    // The data module has to exist before DM is read, and BEGIN has to come before the master data
    // so that its rows are rolled back too. The windows are registered on the first run only,
    // because the registry outlives a single test.
    void SetUp() override
    {
        recorder().clear();
        kel::test::dataModule();
        c = DM->MirtConnection;
        c->exec(QStringLiteral("BEGIN"));
        md.emplace(*c);
        if (!WindowRegistered(QStringLiteral("ShowEditParametryFZWForm")))
            RegisterLineWindows();
    }
    // The master data was built on this connection, so it goes first, while the transaction is
    // still open.
    void TearDown() override
    {
        md.reset();
        c->exec(QStringLiteral("ROLLBACK"));
    }

    Connection* c = nullptr;
    // Optional so that it can be built inside the transaction in SetUp rather than together with
    // the fixture.
    std::optional<kel::test::MasterData> md;
};

// The picker with the value dialog answered by the test.
class TestPicker : public TSelectPozycjaDodatkowaForm {
public:
    using TSelectPozycjaDodatkowaForm::TSelectPozycjaDodatkowaForm;
    // Has to be set before the picker's OK is clicked, since calling an empty std::function
    // throws. What it returns is the modal result the picker sees.
    std::function<int(TEditPozycjaDodatkowaDoFSForm&)> Answer;

protected:
    // Stands in for the modal loop: the dialog is shown without blocking, so Answer can click its
    // buttons and check whether it stayed visible, and is hidden again before the result goes back
    // to the picker.
    int RunValueDialog(TEditPozycjaDodatkowaDoFSForm& Dialog) override
    {
        Dialog.show();
        const int r = Answer(Dialog);
        Dialog.hide();
        return r;
    }
};

}  // namespace

TEST_F(InvoiceDialogs, InternalInvoiceProposesTheBasicRateOfItsDateAndKeepsTheCurrency)
{
    // No other rate may be basic, or the dialog could propose one that the test did not insert.
    kel::test::exec(*c, QStringLiteral("UPDATE VAT SET B_PODSTAWOWA = false"));
    // The two basic rates meet at the turn of the year: 22% ends on 2010-12-31 and 23% starts on
    // 2011-01-01, so a date can fit just one of them.
    const int r22 = kel::test::insertId(*c, QStringLiteral("INSERT INTO VAT (NAZWA, VAT, B_PODSTAWOWA, END_DATE) "
                                                           "VALUES ('22% stara', 22, true, CAST('2010-12-31' AS timestamp))"));
    const int r23 = kel::test::insertId(*c, QStringLiteral("INSERT INTO VAT (NAZWA, VAT, B_PODSTAWOWA, START_DATE) "
                                                           "VALUES ('23% nowa', 23, true, CAST('2011-01-01' AS timestamp))"));
    const int euro = md->currency(QStringLiteral("Euro FW"), QStringLiteral("EUR"));
    const auto at = [](const char* T) { return QDateTime::fromString(QString::fromLatin1(T), Qt::ISODate); };
    const struct {
        const char* date;
        int vat;
    } cases[] = {{"2010-06-01T10:00:00", r22}, {"2011-01-01T10:00:00", r23}};
    // June 2010 lies before the end of the old rate and gives r22. The first day of 2011 lies past
    // that end and on the start of the new one, so it gives r23.
    for (const auto& k : cases) {
        TEditParametryFZWForm f(nullptr, dec("4.1"), euro, at(k.date));
        f.show();
        EXPECT_EQ(f.cmbVat->currentData().toInt(), k.vat) << k.date;
        EXPECT_EQ(f.cmbWaluta->currentData().toInt(), euro);
        EXPECT_FALSE(f.cmbWaluta->isEnabled());
        EXPECT_FALSE(f.btnCancel->isVisible());
        // No cancel: Esc leaves it open.
        f.reject();
        EXPECT_TRUE(f.isVisible());
    }

    // Through its launcher: the rate typed, the rate chosen, the currency as it came.
    whenModal([&] {
        // The callback is handed over before the launcher is called, because the launcher does not
        // return until its dialog closes and the dialog is the active modal window only in
        // between.
        auto* f = qobject_cast<TEditParametryFZWForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        kel::test::grabToPng(f, QStringLiteral("ParametryFZW"));
        EXPECT_TRUE(kel::test::untidyPlaces(f).isEmpty()) << kel::test::untidyPlaces(f).join(u'\n').toStdString();
        // Both the text and the value are emptied, so OK meets a missing rate: one message, and
        // the dialog stays open.
        type(f->edtKurs, QString());
        f->edtKurs->clearValue();
        f->btnOK->click();
        EXPECT_EQ(recorder().count(DialogKind::Info), 1u);
        EXPECT_TRUE(f->isVisible());
        type(f->edtKurs, QStringLiteral("4,3215"));
        // The date passed below, in 2012, would propose the 23% rate. Choosing r22 shows that the
        // user's choice is returned and not the proposal.
        f->cmbVat->setCurrentIndex(f->cmbVat->findData(r22));
        f->btnOK->click();
    });
    // The rate and the VAT id start from values other than the expected ones, so the checks below
    // prove that both were written back. The currency goes in as euro and has to come out
    // unchanged.
    Decimal rate = dec("1");
    int vat = 0, currency = euro;
    EXPECT_TRUE(ShowEditParametryFZWForm(nullptr, rate, vat, currency, at("2012-03-01T10:00:00")));
    EXPECT_EQ(rate, dec("4.3215"));
    EXPECT_EQ(vat, r22);
    EXPECT_EQ(currency, euro);
}

TEST_F(InvoiceDialogs, PickerAddsOneLinePerValueAndStaysOpen)
{
    const int fs = md->invoice({.customer = md->customer()});
    kel::test::exec(*c, QStringLiteral("INSERT INTO POZYCJEDODATKOWE (NAZWA) VALUES ('Transport'), ('Opakowanie zwrotne')"));
    // The picker gets a pointer to this query, so the query is declared first and is destroyed
    // after it.
    Query lines(*c, QStringLiteral("SELECT * FROM FS_X_POZYCJADODATKOWA WHERE X_FS = :F ORDER BY ID"));
    lines.setParam(QStringLiteral("F"), fs);
    lines.setUpdateTable(QStringLiteral("FS_X_POZYCJADODATKOWA"));
    lines.open();
    // The invoice's dataset fills its own keys.
    lines.beforePost = [fs](Query& q) { q.setValue(QStringLiteral("X_FS"), fs); };

    TestPicker f(nullptr, &lines);
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Znajdź pozycję dodatkową"));
    EXPECT_FALSE(f.BarManager->isVisible());
    // The row is looked up by name because the dictionary may hold other entries. A result below
    // zero means not found and stops the test before it is used as an index.
    const int row = f.QList->findRow(QStringLiteral("NAZWA"), QStringLiteral("Transport"));
    ASSERT_GE(row, 0);
    f.GridListaViewTable->setCurrentIndex(f.QList->index(row, 0));

    // An empty value is refused and adds nothing; the value dialog stays.
    bool stayed = false;
    // OK is clicked with nothing typed, so the dialog has to refuse. The callback then answers
    // with cancel, and the picker adds no line.
    f.Answer = [&](TEditPozycjaDodatkowaDoFSForm& d) {
        d.btnOK->click();
        stayed = d.isVisible() && d.ModalResult() == mrNone;
        return int(mrCancel);
    };
    f.btnOK->click();
    EXPECT_TRUE(stayed);
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Wartość pozycji musi zostać określona"));

    // A zero typed is a value; an empty text still writes the name and one blank.
    const struct {
        const char* extra;
        const char* value;
        const char* opis;
    } cases[] = {{"", "0", "Transport "}, {"12 km", "1 234,50", "Transport 12 km"}};
    // Each round answers one value dialog. The second value is typed with a grouping blank and a
    // decimal comma, and 1 234,50 is stored as 1234.50.
    for (const auto& k : cases) {
        f.Answer = [&](TEditPozycjaDodatkowaDoFSForm& d) {
            type(d.edtOpis, QString::fromUtf8(k.extra));
            type(d.edtWartosc, QString::fromUtf8(k.value));
            d.btnOK->click();
            return d.ModalResult();
        };
        f.btnOK->click();
        // The picker stays open with its row still selected, so the next round can click OK again
        // without choosing anew.
        EXPECT_TRUE(f.isVisible());
    }
    // Finding the lines by X_FS also shows that beforePost ran, since that handler is what writes
    // the key. Joining by ID keeps the order in which they were added.
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT string_agg(OPIS || '=' || WARTOSC::text, '|' ORDER BY ID) "
                                                 "FROM FS_X_POZYCJADODATKOWA WHERE X_FS = :F"),
                              {fs}),
              QStringLiteral("Transport =0.00|Transport 12 km=1234.50"));
    kel::test::grabToPng(&f, QStringLiteral("SelectPozycjaDodatkowa"));

    // Closing without choosing adds nothing.
    f.btnCancel->click();
    // Still the two lines from the loop above.
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT count(*) FROM FS_X_POZYCJADODATKOWA WHERE X_FS = :F"), {fs}).toInt(), 2);
}

TEST_F(InvoiceDialogs, PickerDeletesANameOnlyWhenAsked)
{
    kel::test::exec(*c, QStringLiteral("INSERT INTO POZYCJEDODATKOWE (NAZWA) VALUES ('Ubezpieczenie')"));
    // No line has the ID -1, so the dataset is open but empty. This test works on the dictionary
    // only.
    Query lines(*c, QStringLiteral("SELECT * FROM FS_X_POZYCJADODATKOWA WHERE ID = -1"));
    lines.open();
    TestPicker f(nullptr, &lines);
    f.show();
    const int row = f.QList->findRow(QStringLiteral("NAZWA"), QStringLiteral("Ubezpieczenie"));
    ASSERT_GE(row, 0);
    f.GridListaViewTable->setCurrentIndex(f.QList->index(row, 0));
    const auto count = [&] {
        return kel::test::value(*c, QStringLiteral("SELECT count(*) FROM POZYCJEDODATKOWE WHERE NAZWA = 'Ubezpieczenie'")).toInt();
    };
    // The answer is queued first because the question is asked inside DeleteRecord.
    recorder().answer(ModalResult::No);
    f.DeleteRecord();
    EXPECT_EQ(recorder().last().text(), TSelectPozycjaDodatkowaForm::DeleteQuestion(QStringLiteral("Ubezpieczenie")));
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz usunąć pozycję „Ubezpieczenie”?"));
    EXPECT_EQ(count(), 1);
    recorder().answer(ModalResult::Yes);
    // After the refusal the row is still the current one, so the second call asks about the same
    // name.
    f.DeleteRecord();
    EXPECT_EQ(count(), 0);
}

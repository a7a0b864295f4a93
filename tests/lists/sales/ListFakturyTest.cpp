// The sales invoice list over committed invoices of one year of its own:
// the values of advance and final invoices, the views, the group and
// own-customer restrictions, the purchase-origin mode, the actions on an
// empty list, the sort and range filter in the real window, and a look.
#include "lists/sales/ListFaktury.h"
#include "lists/sales/SalesListWindows.h"
#include "ui/launchers/WindowRegistry.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "documents/base/MirtDocuments.h"
#include "platform/db/QueryModel.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "ui/DocumentGrid.h"
#include "ui/OkresPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QComboBox>
#include <QTableView>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;

namespace {

// Id of the account every test logs in as through CurrentUserId. It must differ from -1, which the
// tests use for the built-in administrator, because the own-customer restriction is checked
// against both.
constexpr int kUser = 947;

// The fixture writes through the application's shared connection, so a test's rows are kept apart
// by their dates in 2041 and removed by date. A test first builds its rows with customer(),
// invoice() and receivable(), then calls show() and reads the window through column() and
// valueOf(). Rows added after show() need a RefreshList() before the list has them.
class ListFaktury : public ::testing::Test {
protected:
    // dataModule() has to run before DM is dereferenced on the next line. The delete at the end
    // clears invoices left by a run that stopped before its TearDown, since the row counts below
    // would include them.
    static void SetUpTestSuite()
    {
        kel::test::dataModule();
        kel::db::Connection& c = *DM->MirtConnection;
        // The account is never deleted by this fixture, so on a later run the row is already there
        // and the conflict clause lets the insert pass.
        exec(c, QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (:U, 'test_faktury', true) "
                               "ON CONFLICT (ID) DO NOTHING"),
             {kUser});
        // Half-open range: an invoice dated 31 December 2041 at any hour is caught, one of 1
        // January 2042 at midnight is not.
        exec(c, QStringLiteral("DELETE FROM FS WHERE DATA >= '2041-01-01' AND DATA < '2042-01-01'"));
    }

    // Order matters: CurrentUserId is set before setRights(), which ends by loading the rights of
    // the current user. The two registry keys are cleared because the view chosen in one test and
    // the period remembered by the panel would otherwise decide how the next test's window opens.
    void SetUp() override
    {
        recorder().clear();
        c = DM->MirtConnection;
        md.emplace(*c);
        year = 2041;
        CurrentUserId = kUser;
        // The usual set leaves out 516, which would limit the list to customers assigned to the
        // user. A test that needs fewer or other rights calls setRights() again.
        setRights({101, 102, 103, 104, 105, 306});
        DeleteRegKey(TBaseListForm::ListsKey());
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel"));
    }

    // Rights are deleted in the table and then loaded again, so that the copy in memory does not
    // keep this test's rights. The delete spells out 2041 instead of using year, as does the one
    // in SetUpTestSuite().
    void TearDown() override
    {
        exec(*c, QStringLiteral("DELETE FROM FS WHERE DATA >= '2041-01-01' AND DATA < '2042-01-01'"));
        exec(*c, QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        LoadPrawaUzytkownika();
        CurrentUserId = -1;
        md.reset();
    }

    // Replaces the whole set and does not add to it: after {101, 103} the user has lost 102 and
    // 104. Both the table and the loaded rights change, so the call also takes effect on a window
    // that is already open, as the settlement test relies on.
    void setRights(const QList<int>& Rights)
    {
        exec(*c, QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        for (int r : Rights)
            exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"), {kUser, r});
        LoadPrawa();
        LoadPrawaUzytkownika();
    }

    // The same text goes into the full and the short name, so a test need not care which of the
    // two a column shows.
    int customer(const QString& Name)
    {
        kel::test::MasterData::Customer cu;
        cu.name = Name;
        cu.shortName = Name;
        return md->customer(cu);
    }

    // An invoice of the test year with gross Gross; Extra sets other columns.
    int invoice(int Customer, const QString& Nr, const QString& Gross, const QString& Extra = QString())
    {
        // The elements of a braced list are evaluated from left to right, so ++serial in the date
        // has happened before serial is read for IDX. The first invoice of a test gets 11 March
        // and IDX 1, the second 12 March and IDX 2; a later invoice is thus later both by date and
        // by index. March has 31 days, which leaves room for 21 invoices in one test. Nr gets the
        // year appended: "3" is stored as "3/2041".
        const int fs = insertId(*c, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, NR, IDX, X_FIRMA, WARTOSCBRUTTO, "
                                                   "KURSWALUTY, X_FORMAPLATNOSCI) VALUES (CAST(:D AS timestamp), TRUE, FALSE, "
                                                   ":N, :I, :C, CAST(:G AS numeric), 1, 0)"),
                                {QStringLiteral("%1-03-%2 12:00").arg(year).arg(10 + ++serial, 2, 10, QLatin1Char('0')),
                                 Nr + QStringLiteral("/%1").arg(year), serial, Customer, Gross});
        // The header's values are the sums of its lines.
        kel::test::MasterData::InvoiceLine line;
        // With a rate of 0% the net price equals the gross, so the line adds up to the
        // WARTOSCBRUTTO already written in the header.
        line.vat = md->vatRate(QStringLiteral("0"));
        line.netPrice = Gross;
        md->invoiceLine(fs, line);
        // Extra is the text of a SET clause, quotes included, and may refer to other columns of
        // the row, as in "X_FS_ZALICZKA = ID". It is applied after the line has been added, so its
        // values are the last ones written to the header.
        if (!Extra.isEmpty())
            exec(*c, QStringLiteral("UPDATE FS SET %1 WHERE ID = :ID").arg(Extra), {fs});
        // The id is what tests keep, since row positions in the list change with sorting,
        // filtering and deletion.
        return fs;
    }

    // Due is the full amount and Open what is still to be paid: 123.00 and 23.00 stand for an
    // invoice of which 100.00 has been paid. TYPDOKUMENTU 3 together with the invoice id ties the
    // row to its invoice. Calling it twice for one invoice makes two receivables, which the filter
    // test does on purpose.
    void receivable(int Fs, const QString& Due, const QString& Open)
    {
        exec(*c, QStringLiteral("INSERT INTO NALEZNOSC (TYPDOKUMENTU, X_DOKUMENT, NALEZNOSC, KWOTA) "
                                "VALUES (3, :F, CAST(:D AS numeric), CAST(:K AS numeric))"),
             {Fs, Due, Open});
    }

    // The window, shown offscreen, on the test year only (the period panel
    // takes its remembered values at the first show, so the year is chosen
    // after it, as the user would).
    std::unique_ptr<TListFakturyFloatForm> show(int PurchaseId = 0, const QString& PurchaseNumber = QString(),
                                                int View = 0)
    {
        // PurchaseId 0 opens the ordinary list; another value opens the one restricted to a
        // purchase, with PurchaseNumber for its texts.
        auto list = std::make_unique<TListFakturyFloatForm>(nullptr, lmBrowse, 0, nullptr, PurchaseId, PurchaseNumber);
        // Block sizes must be set before show(), because the first reading of rows already uses
        // them.
        if (blockSize > 0) {
            list->QList->setBlockSize(blockSize);
            list->QList->setReadBlockSize(blockSize);
        }
        // Written before list->show(), so the window starts in the asked view. It also means that
        // each call overwrites a view remembered from an earlier window.
        WriteRegInt(TBaseListForm::ListsKey() + QStringLiteral("\\ListFakturyFloatForm"), QStringLiteral("WIDOK_FS"), View);
        list->show();
        kel::test::processEvents();
        // The purchase variant is left as it opens, without a period, and its test checks that the
        // period box is unchecked. Setting the year here would hide that.
        if (PurchaseId == 0) {
            list->OkresPanel->SetCOkresChecked(true);
            list->OkresPanel->SetCDataOdValue(QDate(year, 1, 1));
            list->OkresPanel->SetCDataDoValue(QDate(year, 12, 31));
            // Both dates are in place before the change is announced, so the list is never rerun
            // on a half-set period.
            list->OkresPanel->Apply();
            emit list->OkresPanel->OnChange();
            // The list runs on the test year alone, half-open at its end.
            const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
            EXPECT_EQ(list->Param(QStringLiteral("OD")).toDateTime().toString(format),
                      QStringLiteral("%1-01-01 00:00:00").arg(year));
            // The panel's last day is included, so the parameter is the midnight after it: 31
            // December 2041 becomes 2042-01-01 00:00:00, and an invoice issued at noon on the last
            // day still belongs to the list.
            EXPECT_EQ(list->Param(QStringLiteral("DO")).toDateTime().toString(format),
                      QStringLiteral("%1-01-01 00:00:00").arg(year + 1));
        }
        // The caller owns the window; resetting the pointer destroys it, which tests do before
        // changing the user's rights or opening another one.
        return list;
    }

    // Returns the values in the order now shown, so comparing with a list checks content and
    // sorting at once. It covers just the rows the model has handed out: with a small blockSize a
    // test must first wait and fetch the rest.
    QStringList column(TListFakturyFloatForm& L, const QString& Field)
    {
        QStringList out;
        for (int r = 0; r < L.QList->rowCount(); ++r)
            out << L.QList->value(r, Field).toString();
        return out;
    }

    // The marker "<brak>" keeps a row that is not found apart from a row whose field is empty. A
    // null field comes back as an empty string, so tests that care about null ask the model
    // directly.
    QString valueOf(TListFakturyFloatForm& L, int Id, const QString& Field)
    {
        const int row = L.QList->findRow(QStringLiteral("id"), Id);
        return row < 0 ? QStringLiteral("<brak>") : L.QList->value(row, Field).toString();
    }

    // Borrowed from DM in SetUp(); the fixture never frees it.
    kel::db::Connection* c = nullptr;
    // Optional because it needs the connection, which is known only once SetUp() runs.
    std::optional<kel::test::MasterData> md;
    // Used for the dates, the number suffix and the period. The cleanup statements have 2041
    // written out, so another value here needs the same change there.
    int year = 2041;
    // Starts at 0 in each test, as GoogleTest builds a new fixture object for each one.
    int serial = 0;
    // Read by show(), so it must be set before that call to have an effect.
    int blockSize = 0;  // rows the list reads at once (0: its own)
};

// Runs the event loop until the model has read the whole result, for at most 2000 rounds. It gives
// up silently, so a test that depends on the end has to check complete() itself. Complete does not
// mean that rowCount() covers everything: rows already read may still have to be handed out with
// fetchMore().
void waitComplete(TListFakturyFloatForm& L)
{
    for (int i = 0; i < 2000 && !L.QList->complete(); ++i)
        kel::test::processEvents(5);
}

} // namespace

// One invoice for each way a value is worked out: a plain one partly paid, an advance, the final
// invoice that settles it, one in a foreign currency and a cancelled one. All five are in the same
// list, so the footer's count covers them together.
TEST_F(ListFaktury, ValuesOfAdvanceFinalAndForeignInvoices)
{
    const int k = customer(QStringLiteral("Wartości"));
    const int plain = invoice(k, QStringLiteral("1"), QStringLiteral("123.00"));
    receivable(plain, QStringLiteral("123.00"), QStringLiteral("23.00"));
    const int advance = invoice(k, QStringLiteral("2"), QStringLiteral("1000.00"), QStringLiteral("B_ZALICZKA = TRUE, ZALICZKA = 300"));
    // The advance refers to itself here, while the final invoice refers to the advance through
    // X_FS_ZALICZKA below. That second link is what gives the advance its fk_numer.
    exec(*c, QStringLiteral("UPDATE FS SET X_FS_ZALICZKA_DODATKOWA = :A WHERE ID = :A"), {advance});
    const int final = invoice(k, QStringLiteral("3"), QStringLiteral("1000.00"), QStringLiteral("X_FS_ZALICZKA = ID"));
    // Replaces the reference to itself that the insert helper set just above, because the final
    // invoice must point at the advance.
    exec(*c, QStringLiteral("UPDATE FS SET X_FS_ZALICZKA = :A WHERE ID = :F"), {advance, final});
    receivable(final, QStringLiteral("700.00"), QStringLiteral("700.00"));
    const int eur = invoice(k, QStringLiteral("4"), QStringLiteral("50.00"), QStringLiteral("KURSWALUTY = 4.5"));
    const int cancelled = invoice(k, QStringLiteral("5"), QStringLiteral("10.00"), QStringLiteral("B_ANULOWANO = TRUE"));

    auto list = show();
    EXPECT_EQ(valueOf(*list, plain, QStringLiteral("wartoscbruttorabat")), QStringLiteral("123.00"));
    EXPECT_EQ(valueOf(*list, plain, QStringLiteral("kwota")), QStringLiteral("23.00"));
    // An advance counts with the amount paid in advance, 300, and not with its gross of 1000.00.
    // The final invoice counts with the rest, 1000.00 - 300.00 = 700.00, so the two together give
    // the 1000.00 once.
    EXPECT_EQ(valueOf(*list, advance, QStringLiteral("wartoscbruttorabat")), QStringLiteral("300.00"));
    EXPECT_EQ(valueOf(*list, final, QStringLiteral("wartoscbruttorabat")), QStringLiteral("700.00"));
    // The advance's chain has its final invoice: its number shows, the flag does not.
    EXPECT_EQ(valueOf(*list, advance, QStringLiteral("fk_numer")), QStringLiteral("FS 3/2041"));
    EXPECT_EQ(valueOf(*list, advance, QStringLiteral("b_nofk")), QStringLiteral("false"));
    // 50.00 at a rate of 4.5 gives 225.00.
    EXPECT_EQ(valueOf(*list, eur, QStringLiteral("wartoscbrutto_pln")), QStringLiteral("225.00"));
    // This invoice has no receivable, so what is left to pay is null and not zero. valueOf() would
    // turn null into an empty string, hence the direct check on the model's value.
    EXPECT_TRUE(list->QList->value(list->QList->findRow(QStringLiteral("id"), eur), QStringLiteral("kwota")).isNull());
    EXPECT_TRUE(list->QList->value(list->QList->findRow(QStringLiteral("id"), eur), QStringLiteral("kwota_pln")).isNull());
    EXPECT_EQ(valueOf(*list, cancelled, QStringLiteral("nazwazwyczajowa")), QStringLiteral("ANULOWANO"));
    // The server's sums follow the first paint.
    for (int i = 0; i < 200 && list->Grid->FooterText(QStringLiteral("numer")).isEmpty(); ++i)
        kel::test::processEvents(10);
    // The cancelled invoice is counted too.
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("numer")), QStringLiteral("5 dokumentów"));
}

// Goes through the three views by index: 0 for invoices and advances, 1 for pro formas, 2 for
// advances alone. Each view decides the rows, the columns on offer and the parameter a new
// document is opened with.
TEST_F(ListFaktury, ViewsShowTheirKindsAndAChangeBeforeShowOpensNothing)
{
    const int k = customer(QStringLiteral("Widoki"));
    const int vat = invoice(k, QStringLiteral("1"), QStringLiteral("10.00"));
    const int advance = invoice(k, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("B_ZALICZKA = TRUE, ZALICZKA = 5"));
    const int proforma = invoice(k, QStringLiteral("3"), QStringLiteral("10.00"), QStringLiteral("B_PROFORMA = TRUE"));

    // Constructed but never shown. Changing the view at this point must not run the query, and a
    // model without columns proves that none has run.
    TListFakturyFloatForm hidden(nullptr, lmBrowse, 0, nullptr);
    hidden.cbWidok->setCurrentIndex(2);
    EXPECT_FALSE(hidden.ListOpen());
    EXPECT_EQ(hidden.QList->columnCount(), 0);

    auto list = show();
    QStringList ids = column(*list, QStringLiteral("id"));
    EXPECT_TRUE(ids.contains(QString::number(vat)));
    EXPECT_TRUE(ids.contains(QString::number(advance)));
    EXPECT_FALSE(ids.contains(QString::number(proforma)));
    EXPECT_TRUE(list->Grid->ColumnVisible(QStringLiteral("fk_numer")));

    // Changing the index is enough: the list reruns within the call, so the rows can be compared
    // on the next line.
    list->cbWidok->setCurrentIndex(1);
    EXPECT_EQ(column(*list, QStringLiteral("id")), QStringList{QString::number(proforma)});
    EXPECT_EQ(list->actDodaj->text(), QStringLiteral("Nowa faktura pro forma"));
    EXPECT_EQ(list->NewDocumentParams, QVariantList{36});
    EXPECT_FALSE(list->Grid->ColumnVisible(QStringLiteral("nrproforma")));
    // Not choosable is stronger than hidden: the user cannot bring the column back in this view.
    // In view 2 it is on offer again.
    EXPECT_FALSE(list->Grid->ColumnChoosable(QStringLiteral("nrproforma")));
    EXPECT_FALSE(list->Grid->ColumnVisible(QStringLiteral("fk_numer")));

    list->cbWidok->setCurrentIndex(2);
    EXPECT_EQ(column(*list, QStringLiteral("id")), QStringList{QString::number(advance)});
    EXPECT_EQ(list->NewDocumentParams, QVariantList{37});
    EXPECT_TRUE(list->Grid->ColumnChoosable(QStringLiteral("nrproforma")));
    // show() stored view 0 in the registry and the default of the read below is 0 as well, so a 2
    // can only come from the window itself.
    list->close();
    // The view is kept for the next opening.
    EXPECT_EQ(ReadRegInt(TBaseListForm::ListsKey() + QStringLiteral("\\ListFakturyFloatForm"), QStringLiteral("WIDOK_FS"), 0), 2);
}

// Two customers with one invoice each, so each restriction has one row to keep and one to drop.
TEST_F(ListFaktury, GroupAndOwnCustomerRestrictions)
{
    const int inGroup = customer(QStringLiteral("W grupie"));
    const int other = customer(QStringLiteral("Poza grupą"));
    const int group = insertId(*c, QStringLiteral("INSERT INTO GRUPAFIRM (NAZWA) VALUES ('Grupa listy faktur')"), {});
    exec(*c, QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:F, :G)"), {inGroup, group});
    const int a = invoice(inGroup, QStringLiteral("1"), QStringLiteral("10.00"));
    const int b = invoice(other, QStringLiteral("2"), QStringLiteral("10.00"));

    auto list = show();
    EXPECT_EQ(list->cbGrupa->itemText(0), QStringLiteral("<Wszystkie>"));
    EXPECT_EQ(list->QList->rowCount(), 2);
    // Found by the group's id, as the box lists other groups too and the position is not known.
    list->cbGrupa->setCurrentIndex(list->cbGrupa->findData(group));
    EXPECT_EQ(column(*list, QStringLiteral("id")), QStringList{QString::number(a)});
    // The window goes before the rights change, so the next one is built under the new rights.
    list.reset();

    // Right 516: only the customers assigned to the user.
    setRights({101, 516});
    // The assignment goes to the customer outside the group, so the expected row is the opposite
    // of the one the group filter left.
    exec(*c, QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) VALUES (:F, :U)"), {other, kUser});
    list = show();
    EXPECT_EQ(column(*list, QStringLiteral("id")), QStringList{QString::number(b)});
    list.reset();
    // With its assignment gone, this user would see no invoice at all. The rights are not set
    // again after this, so the two rows expected below come from the change of CurrentUserId
    // alone.
    exec(*c, QStringLiteral("DELETE FROM FIRMA_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U"), {kUser});
    // The built-in administrator never holds the restriction.
    CurrentUserId = -1;
    list = show();
    EXPECT_EQ(list->QList->rowCount(), 2);
}

// The two sales invoices have nothing to do with the purchase. They are there so that an empty
// list shows the restriction at work and not an empty table.
TEST_F(ListFaktury, PurchaseOriginModeShowsOnlyInvoicesOfThePurchase)
{
    const int k = customer(QStringLiteral("Zakup"));
    invoice(k, QStringLiteral("1"), QStringLiteral("10.00"));
    invoice(k, QStringLiteral("2"), QStringLiteral("10.00"));
    // A purchase invoice whose goods were never sold.
    const int fz = insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, NR) VALUES (CAST('2041-02-01' AS timestamp), 'Z/1')"), {});

    auto list = show(fz, QStringLiteral("FZ Z/1"));
    EXPECT_EQ(list->QList->rowCount(), 0);
    EXPECT_TRUE(list->chkZakup->isChecked());
    EXPECT_EQ(list->chkZakup->text(), QStringLiteral("dla FZ Z/1"));
    // The trailing space is part of the title in this mode; the plain title below has none.
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Faktury - SPRZEDAŻ z dokumentu zakupu FZ Z/1 "));
    EXPECT_FALSE(list->OkresPanel->chkOkres->isChecked());

    list->chkZakup->setChecked(false);
    // A lower bound, because this list has no period: once the purchase restriction is off,
    // invoices of other years in the database appear as well.
    EXPECT_GE(list->QList->rowCount(), 2);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Faktury - SPRZEDAŻ"));
}

// Without a current row each command has to return before it asks a question, records a message or
// opens a connection for a document window.
TEST_F(ListFaktury, ActionsOnAnEmptyListAskNothingAndOpenNoConnection)
{
    year = 2041;
    auto list = show();
    ASSERT_EQ(list->QList->rowCount(), 0);
    // Counted after show(), so connections made while opening the list are already included. The
    // view lists all sessions of the database, so another program connecting during the test would
    // change the number.
    const int sessions = value(*c, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()")).toInt();
    list->OpenCurrentDocument();
    list->OutputCurrentDocument(OutputMode::Print);
    list->DeleteCurrentDocument();
    list->ShowSettlementHistory();
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()")).toInt(), sessions);
    EXPECT_FALSE(list->actEdytuj->isEnabled());
    EXPECT_FALSE(list->actUsun->isEnabled());
    EXPECT_FALSE(list->actDrukujDokument->isEnabled());
}

// An action depends on the user's rights and on the current row. The list is opened in the pro
// forma view with one row, under rights that lack 102 and 104, so both sides can be checked on one
// window.
TEST_F(ListFaktury, RightsAndRowStateDecideTheActions)
{
    const int k = customer(QStringLiteral("Akcje"));
    const int proforma = invoice(k, QStringLiteral("1"), QStringLiteral("10.00"), QStringLiteral("B_PROFORMA = TRUE"));
    Q_UNUSED(proforma);
    setRights({101, 103});
    auto list = show(0, QString(), 1);
    ASSERT_EQ(list->QList->rowCount(), 1);
    // The row is made current by hand, since the state of the actions is worked out for the
    // current row.
    list->GridListaViewTable->setCurrentIndex(list->QList->index(0, list->QList->fieldIndex(QStringLiteral("numer"))));
    list->UpdateActions();
    EXPECT_FALSE(list->actDodaj->isEnabled());   // no 102
    EXPECT_FALSE(list->actUsun->isEnabled());    // no 104
    EXPECT_TRUE(list->actDrukujDokument->isEnabled());
    EXPECT_TRUE(list->actPFnaFV->isVisible());   // a pro forma
    EXPECT_FALSE(list->actAnuluj->isVisible());  // neither 104 nor for a pro forma
    EXPECT_FALSE(list->actKorekta->isVisible());
}

// Numbers 9, 10 and 11 are chosen because text order would put "FS 10/2041" before "FS 9/2041".
// The expected order therefore shows that sorting by numer follows the number's value and not its
// characters.
TEST_F(ListFaktury, SortAndRangeFilterInTheWindowAndALook)
{
    const int k = customer(QStringLiteral("Sortowanie Łódź"));
    invoice(k, QStringLiteral("9"), QStringLiteral("90.00"));
    invoice(k, QStringLiteral("10"), QStringLiteral("100.00"));
    invoice(k, QStringLiteral("11"), QStringLiteral("5.00"), QStringLiteral("B_PF = TRUE, NRPAR = 'P/11'"));
    auto list = show();
    // The list's own order: the latest index first.
    EXPECT_EQ(column(*list, QStringLiteral("numer")),
              (QStringList{QStringLiteral("FS 11/2041"), QStringLiteral("FS 10/2041"), QStringLiteral("FS 9/2041")}));
    list->Grid->SortBy(QStringLiteral("numer"));
    EXPECT_EQ(column(*list, QStringLiteral("numer")),
              (QStringList{QStringLiteral("FS 9/2041"), QStringLiteral("FS 10/2041"), QStringLiteral("FS 11/2041")}));
    // A lower bound of 50 with no upper one keeps 90.00 and 100.00 and drops 5.00.
    list->Grid->SetRange(QStringLiteral("wartoscbruttorabat"), TRangeBounds{kel::Decimal(50), std::nullopt});
    EXPECT_EQ(list->QList->rowCount(), 2);
    // Bounds without values lift the filter, so the picture below has all three rows again.
    list->Grid->SetRange(QStringLiteral("wartoscbruttorabat"), TRangeBounds{});
    list->resize(1200, 400);
    kel::test::processEvents(50);
    // The picture is for a person to look at; the test itself asks only that one was made.
    const QString png = kel::test::grabToPng(list.get(), QStringLiteral("ListFakturyFloatForm"));
    EXPECT_FALSE(png.isEmpty());
}

// The stub stands in for the invoice window and records what the list hands over. Opening,
// creating and output must each arrive there exactly once, with a connection of their own that is
// already in a transaction.
TEST_F(ListFaktury, OpenNewAndPrintGoThroughTheOpenerOnAnOwnedConnection)
{
    const int k = customer(QStringLiteral("Otwieranie"));
    const int fs = invoice(k, QStringLiteral("1"), QStringLiteral("10.00"));
    // The invoice window: its inputs are kept, no window is made (the
    // opener then frees the connection it was handed).
    QList<TDocumentWindowInputs> opened;
    // Declared after opened, so it is destroyed first and its lambda never refers to a list that
    // is gone.
    TScopedDocumentWindow stub(3, [&](const TDocumentWindowInputs& In) {
        opened << In;
        EXPECT_NE(In.Connection, DM->MirtConnection);
        EXPECT_TRUE(In.Connection && In.Connection->inTransaction());
        return nullptr;
    });
    // Opened after the stub is in place, so the list never reaches the real invoice window.
    auto list = show();
    ASSERT_EQ(list->QList->rowCount(), 1);
    list->GridListaViewTable->setCurrentIndex(list->QList->index(0, list->QList->fieldIndex(QStringLiteral("numer"))));

    list->OpenCurrentDocument();
    // ASSERT and not EXPECT, because the next lines index into the list and would read past its
    // end.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].WindowType, 3);
    EXPECT_TRUE(opened[0].Params.isEmpty());

    // A new pro forma: the view's window parameter 36.
    list->cbWidok->setCurrentIndex(1);
    // The pro forma view has no rows here, so a new document must not depend on a current one.
    list->NewDocument();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].Params, QVariantList{36});

    // Each change of view reads the list again, so the row has to be chosen anew before the output
    // command.
    list->cbWidok->setCurrentIndex(0);
    list->GridListaViewTable->setCurrentIndex(list->QList->index(0, list->QList->fieldIndex(QStringLiteral("numer"))));
    list->OutputCurrentDocument(OutputMode::Pdf);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(list->CurrentId(), fs);  // the refresh keeps the row
    EXPECT_EQ(recorder().count(), 0u);
}

// The factory found under the plain launcher name serves both variants. The inputs decide:
// FilterKey 77 comes out as PurchaseId 77, while the plain launcher without values gives 0.
// Neither window is shown, so no purchase with that id is needed.
TEST_F(ListFaktury, TheCatalogueRowOpensTheListAndItsPurchaseOriginVariant)
{
    RegisterSalesListWindows();
    const TListWindowFactory factory = ListWindowFactory(QStringLiteral("ShowListFakturyFloatForm"));
    ASSERT_TRUE(factory);
    TListWindowInputs in;
    in.Launcher = QStringLiteral("ShowListFakturyFloatFormFiltered");
    in.Values = {{QStringLiteral("FilterKey"), 77}, {QStringLiteral("FilterText"), QStringLiteral("FZ 5/2041")}};
    // The unique_ptr owns the form; the pointer from the cast below is borrowed and valid as long
    // as form lives.
    std::unique_ptr<TBaseForm> form(factory(in).Form);
    auto* list = qobject_cast<TListFakturyFloatForm*>(form.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->PurchaseId(), 77);
    in.Launcher = QStringLiteral("ShowListFakturyFloatForm");
    in.Values.clear();
    std::unique_ptr<TBaseForm> plain(factory(in).Form);
    EXPECT_EQ(qobject_cast<TListFakturyFloatForm*>(plain.get())->PurchaseId(), 0);
}

// An invoice with a receipt is one FS row carrying both documents, so deleting one side is an
// update of flags and numbers and not a delete. Whether the row stays in this list depends on
// which side is left.
TEST_F(ListFaktury, DeletingOneSideOfAnInvoiceWithAReceiptKeepsTheRowInItsPlace)
{
    const int k = customer(QStringLiteral("Paragony"));
    const int keepsInvoice = invoice(k, QStringLiteral("1"), QStringLiteral("10.00"),
                                     QStringLiteral("B_PF = TRUE, NRPAR = 'P/1', IDXPAR = 1"));
    const int keepsReceipt = invoice(k, QStringLiteral("2"), QStringLiteral("20.00"),
                                     QStringLiteral("B_PF = TRUE, NRPAR = 'P/2', IDXPAR = 2"));
    const int other = invoice(k, QStringLiteral("3"), QStringLiteral("30.00"));
    auto list = show();
    ASSERT_EQ(list->QList->rowCount(), 3);
    const auto choose = [&](int Id, TReceiptSplit Side) {
        // Looked up by id each time, as the positions shift once a row has left the list.
        list->GridListaViewTable->setCurrentIndex(
            list->QList->index(list->QList->findRow(QStringLiteral("id"), Id), list->QList->fieldIndex(QStringLiteral("numer"))));
        // Replaces the dialog that asks which side to delete. Side is captured by value because
        // the function stays in the window after choose() has returned.
        list->ReceiptSplitAsker = [Side](QWidget*) { return Side; };
        recorder().answer(kel::ui::ModalResult::Yes);
        list->DeleteCurrentDocument();
        // No answer left over means the confirmation was really asked; had the command stopped
        // earlier, the Yes would still be waiting.
        EXPECT_EQ(recorder().pendingAnswers(), 0u);
    };

    choose(keepsInvoice, TReceiptSplit::ReceiptOnly);
    // Still an invoice, now without its receipt, and still the current row.
    EXPECT_EQ(list->QList->rowCount(), 3);
    EXPECT_EQ(list->CurrentId(), keepsInvoice);
    EXPECT_EQ(valueOf(*list, keepsInvoice, QStringLiteral("b_pf")), QStringLiteral("false"));
    EXPECT_EQ(valueOf(*list, keepsInvoice, QStringLiteral("nrpar")), QString());

    choose(keepsReceipt, TReceiptSplit::InvoiceOnly);
    // A receipt alone belongs to the receipt list.
    EXPECT_EQ(list->QList->rowCount(), 2);
    EXPECT_EQ(valueOf(*list, keepsReceipt, QStringLiteral("numer")), QStringLiteral("<brak>"));
    // The row lives on as a receipt: B_FS is off, NR has changed from "2/2041" to the receipt's
    // "P/2", and IDX from 2 to 0.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT NR || ' ' || IDX FROM FS WHERE ID = :F AND NOT B_FS AND B_PF"), {keepsReceipt})
                  .toString(),
              QStringLiteral("P/2 0"));
    // The untouched invoice is still listed with its own values, so the two deletions stayed with
    // their rows.
    EXPECT_EQ(valueOf(*list, other, QStringLiteral("b_pf")), QStringLiteral("false"));
}

// The hints are tested as the user gets them, by sending a tool tip event to a cell and reading
// the text that Qt then shows.
TEST_F(ListFaktury, HintsNameTheCorrectionsAndTheReceipt)
{
    const int k = customer(QStringLiteral("Podpowiedzi"));
    const int corrected = invoice(k, QStringLiteral("1"), QStringLiteral("10.00"),
                                  QStringLiteral("B_PF = TRUE, NRPAR = 'P/7'"));
    const int plain = invoice(k, QStringLiteral("2"), QStringLiteral("10.00"));
    // Two corrections, stored out of their order of date.
    exec(*c, QStringLiteral("INSERT INTO KFS (DATA, NR, X_FS) VALUES (CAST(:D AS timestamp), 'KFS 2/2041', :F), "
                            "(CAST(:E AS timestamp), 'KFS 1/2041', :F)"),
         {QStringLiteral("%1-05-02 10:00").arg(year), corrected, QStringLiteral("%1-05-01 10:00").arg(year)});
    auto list = show();
    // Wide enough for the tested columns to lie inside the viewport; hintOver() checks this for
    // each cell.
    list->resize(1200, 400);
    kel::test::processEvents(50);
    // What the tool tip over a cell would show, as the user hovers it.
    const auto hintOver = [&](int Id, const QString& Field) {
        // A hidden tip keeps its text until it has faded out.
        QToolTip::hideText();
        // Time for the old tip to fade, or else text() could return the hint of the cell tested
        // before.
        kel::test::processEvents(400);
        QTableView* view = list->GridListaViewTable;
        const QModelIndex index =
            list->QList->index(list->QList->findRow(QStringLiteral("id"), Id), list->QList->fieldIndex(Field));
        const QPoint pos = view->visualRect(index).center();
        // A point outside the viewport would make the event meaningless, and the wrong hint would
        // be hard to trace to a narrow window.
        EXPECT_TRUE(view->viewport()->rect().contains(pos)) << Field.toStdString();
        QHelpEvent help(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
        // sendEvent() delivers at once, so the tip's text can be read straight after it.
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::text();
    };
    // KFS 2 was inserted first but is dated 2 May, KFS 1 is dated 1 May: the hint lists them by
    // date.
    EXPECT_EQ(hintOver(corrected, QStringLiteral("b_kfs")),
              QStringLiteral("Faktury korygujące:\r\nKFS 1/2041\r\nKFS 2/2041"));
    EXPECT_EQ(hintOver(corrected, QStringLiteral("b_pf")),
              QStringLiteral("Do faktury został wystawiony paragon P/7"));
    // No correction: no list of them.
    EXPECT_FALSE(hintOver(plain, QStringLiteral("b_kfs")).startsWith(QStringLiteral("Faktury korygujące")));
    // The tool tip is shared by the whole application, so it is hidden before the next test.
    QToolTip::hideText();
}

// Five rows in blocks of two, so the list is shown while most of it is still unread. The test
// follows what may be known at that moment, which sorts have to read everything first, and which
// are left to the server.
TEST_F(ListFaktury, ALongListShowsItsFirstRowsAtOnceAndTheServersSums)
{
    const int k = customer(QStringLiteral("Bloki"));
    // Gross values run 10.50, 20.50, 30.50, 40.50 and 50.50, which add up to 152.50. The two rows
    // loaded first would give 91.00, so the expected footer cannot come from them.
    for (int i = 1; i <= 5; ++i)
        invoice(k, QString::number(i), QStringLiteral("%1.50").arg(i * 10));
    blockSize = 2;
    auto list = show();
    // The first block is shown; the footer never sums a part of the list:
    // the server sums the whole of it.
    EXPECT_FALSE(list->QList->complete());
    EXPECT_EQ(list->QList->rowCount(), 2);
    for (int i = 0; i < 200 && list->Grid->FooterText(QStringLiteral("numer")).isEmpty(); ++i)
        kel::test::processEvents(10);
    EXPECT_TRUE(list->Grid->FooterFromServer());
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("numer")), QStringLiteral("5 dokumentów"));
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("wartoscbruttorabat")), QStringLiteral("152,50"));
    waitComplete(*list);
    ASSERT_TRUE(list->QList->complete());
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("numer")), QStringLiteral("5 dokumentów"));
    // The model has read all the rows by now but hands them on in portions, so they are fetched
    // until none is left.
    while (list->QList->canFetchMore(QModelIndex()))
        list->QList->fetchMore(QModelIndex());
    EXPECT_EQ(column(*list, QStringLiteral("numer")),
              (QStringList{QStringLiteral("FS 5/2041"), QStringLiteral("FS 4/2041"), QStringLiteral("FS 3/2041"),
                           QStringLiteral("FS 2/2041"), QStringLiteral("FS 1/2041")}));

    // A sort of the user is one of the whole list, read first if need be.
    list->RefreshList();
    EXPECT_FALSE(list->QList->complete());
    // Sorting by this column needs every row, so the call itself reads the rest: the list is
    // incomplete before it and complete right after, with no events processed in between. The
    // lowest value, 10.50, belongs to FS 1.
    list->Grid->SortBy(QStringLiteral("wartoscbruttorabat"));
    EXPECT_TRUE(list->QList->complete());
    // The total is asked for, since rowCount() may still cover just the part handed to the view.
    EXPECT_EQ(list->QList->totalRowCount(), 5);
    EXPECT_EQ(list->QList->value(0, QStringLiteral("numer")).toString(), QStringLiteral("FS 1/2041"));
    // The refresh asked the server for the sums anew: the old ones are not
    // shown meanwhile.
    for (int i = 0; i < 200 && list->Grid->FooterText(QStringLiteral("numer")).isEmpty(); ++i)
        kel::test::processEvents(10);
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("numer")), QStringLiteral("5 dokumentów"));

    // By number the server sorts: the first block of the new order, both ways.
    list->Grid->SortBy(QStringLiteral("numer"), Qt::DescendingOrder);
    EXPECT_TRUE(list->Grid->SortedByServer());
    // The rows were read anew in the server's order, so only a first block is there. FS 5 on top
    // shows that the block belongs to the new order.
    EXPECT_FALSE(list->QList->complete());
    EXPECT_EQ(list->QList->value(0, QStringLiteral("numer")).toString(), QStringLiteral("FS 5/2041"));
    list->Grid->SortBy(QStringLiteral("numer"));
    EXPECT_EQ(list->QList->value(0, QStringLiteral("numer")).toString(), QStringLiteral("FS 1/2041"));
    EXPECT_EQ(list->QList->value(1, QStringLiteral("numer")).toString(), QStringLiteral("FS 2/2041"));
}

// Follows one open window while invoices are added and removed behind it. The footer must be empty
// between a refresh and the arrival of the new sums, and then match the rows.
TEST_F(ListFaktury, ARefreshSumsTheInvoicesSavedMeanwhile)
{
    const int k = customer(QStringLiteral("Odświeżenia"));
    // Waits for the server's sum of one column and returns its text. If none arrives within 300
    // rounds the text is empty, which fails the comparison at the caller.
    auto footerOf = [](TListFakturyFloatForm& L, const QString& Field) {
        for (int i = 0; i < 300 && L.Grid->FooterText(Field).isEmpty(); ++i)
            kel::test::processEvents(10);
        return L.Grid->FooterText(Field);
    };
    // The list opened on a year with no invoice yet, and invoices saved
    // while it stays open (on another workstation or window); each refresh
    // shows the sums of the rows it shows.
    blockSize = 2;
    auto list = show();
    // An empty list has a footer of its own, "0 dokumentów", so it can be told from a footer that
    // has not arrived yet.
    EXPECT_EQ(footerOf(*list, QStringLiteral("numer")), QStringLiteral("0 dokumentów"));
    struct Step {
        QStringList gross;
        QString count, sum;
    };
    // The steps add up, as nothing is deleted between them: first 100.25 alone, then 100.25 +
    // 10.00 + 20.00 + 1000.00 = 1130.25 over four invoices. The thousands are set off with a
    // no-break space, U+00A0; an ordinary space would not compare equal.
    const Step steps[] = {
        {{QStringLiteral("100.25")}, QStringLiteral("1 dokumentów"), QStringLiteral("100,25")},
        {{QStringLiteral("10.00"), QStringLiteral("20.00"), QStringLiteral("1000.00")},
         QStringLiteral("4 dokumentów"), QStringLiteral("1\u00A0130,25")},
    };
    for (const Step& step : steps) {
        // serial + 1 is worked out before invoice() raises serial, so the number and IDX of each
        // invoice agree.
        for (const QString& g : step.gross)
            invoice(k, QString::number(serial + 1), g);
        list->RefreshList();
        // Checked before any events are processed, so the answer for the new sums cannot have been
        // handled yet.
        EXPECT_TRUE(list->Grid->FooterText(QStringLiteral("numer")).isEmpty()) << "old sums are not shown";
        EXPECT_EQ(footerOf(*list, QStringLiteral("numer")), step.count);
        EXPECT_TRUE(list->Grid->FooterFromServer());
        EXPECT_EQ(list->Grid->FooterText(QStringLiteral("wartoscbruttorabat")), step.sum);
    }
    // A sort by the server keeps the sums of the same rows.
    list->Grid->SortBy(QStringLiteral("numer"), Qt::DescendingOrder);
    EXPECT_TRUE(list->Grid->SortedByServer());
    // Read without waiting: sorting leaves the set of rows as it was, so the sums must not be
    // cleared.
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("numer")), QStringLiteral("4 dokumentów"));
    // A row deleted meanwhile is out of the sums of the next refresh.
    exec(*c, QStringLiteral("DELETE FROM FS WHERE DATA >= '2041-01-01' AND WARTOSCBRUTTO = 1000"));
    list->RefreshList();
    EXPECT_EQ(footerOf(*list, QStringLiteral("numer")), QStringLiteral("3 dokumentów"));
    // 1130.25 less the deleted 1000.00.
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("wartoscbruttorabat")), QStringLiteral("130,25"));
}

// Each filter is checked twice: against the expected numbers, and by comparing the server's footer
// with sums made here from the rows shown. A filter applied differently to the rows and to the
// sums would fail the second check.
TEST_F(ListFaktury, TheFilterMatchesNumberCustomerAddressAndNip)
{
    const int a = customer(QStringLiteral("Filtrowany Klient"));
    exec(*c, QStringLiteral("UPDATE FIRMA SET FIRMA_ADRES = 'ul. Kwiatowa 3', NIP = '123-456-78-90' WHERE ID = :K"), {a});
    const int b = customer(QStringLiteral("Inny"));
    const int seven = invoice(a, QStringLiteral("7"), QStringLiteral("10.00"));
    invoice(a, QStringLiteral("8"), QStringLiteral("10.00"), QStringLiteral("B_ANULOWANO = TRUE"));
    const int seventeen =
        invoice(b, QStringLiteral("17"), QStringLiteral("10.00"), QStringLiteral("NRPROFORMA = 'PRO/77', KURSWALUTY = 4.3127"));
    // What is left to pay: the first receivable of an invoice (a second one
    // is not the invoice's), partly paid, in a foreign currency.
    receivable(seven, QStringLiteral("10.00"), QStringLiteral("3.33"));
    receivable(seven, QStringLiteral("10.00"), QStringLiteral("9.99"));
    receivable(seventeen, QStringLiteral("10.00"), QStringLiteral("7.77"));
    // Blocks of one row, so each result with several invoices is spread over several reads.
    blockSize = 1;
    auto list = show();
    // Expected numbers stand in the list's own order, latest index first: 17, 8, 7. The NIP is
    // stored as 123-456-78-90, where "4567" does not occur as written; it matches once the dashes
    // are left out. "pro/7" finds PRO/77 although the case differs, and "17%" shows that a
    // wildcard typed by the user is accepted.
    const struct {
        const char* filter;
        QStringList numbers;
    } cases[] = {
        {"", {QStringLiteral("FS 17/2041"), QStringLiteral("FS 8/2041"), QStringLiteral("FS 7/2041")}},
        // As the list opens, before anything is typed, and wildcards only.
        {"%", {QStringLiteral("FS 17/2041"), QStringLiteral("FS 8/2041"), QStringLiteral("FS 7/2041")}},
        {"%%", {QStringLiteral("FS 17/2041"), QStringLiteral("FS 8/2041"), QStringLiteral("FS 7/2041")}},
        {"17%", {QStringLiteral("FS 17/2041")}},
        // A cancelled invoice is "ANULOWANO", not its customer's name.
        {"filtrowany", {QStringLiteral("FS 7/2041")}},
        {"anulo", {QStringLiteral("FS 8/2041")}},
        // The address and the NIP's digits are the customer's on every invoice.
        {"KWIATOWA", {QStringLiteral("FS 8/2041"), QStringLiteral("FS 7/2041")}},
        {"4567", {QStringLiteral("FS 8/2041"), QStringLiteral("FS 7/2041")}},
        {"FS 1", {QStringLiteral("FS 17/2041")}},
        {"pro/7", {QStringLiteral("FS 17/2041")}},
        {"nic takiego", {}},
    };
    for (const auto& t : cases) {
        // The parameter has no effect on the rows until RefreshList() runs the query again.
        list->SetParam(QStringLiteral("FILTER"), QString::fromUtf8(t.filter));
        list->RefreshList();
        // Everything has to be read and handed out first, because the comparison and the sums
        // below go through the rows in the model.
        waitComplete(*list);
        while (list->QList->canFetchMore(QModelIndex()))
            list->QList->fetchMore(QModelIndex());
        EXPECT_EQ(column(*list, QStringLiteral("numer")), t.numbers) << t.filter;
        // The server's footer counts and sums the very rows the list shows.
        for (int i = 0; i < 300 && list->Grid->FooterText(QStringLiteral("numer")).isEmpty(); ++i)
            kel::test::processEvents(10);
        // The sums below are of interest only if the server made them, so the test stops here if
        // it did not.
        ASSERT_TRUE(list->Grid->FooterFromServer()) << t.filter;
        // The expected text is built with the display format itself, so the case without matches
        // gives the zero count in the same form.
        EXPECT_EQ(list->Grid->FooterText(QStringLiteral("numer")),
                  FormatDisplayValue(kel::Decimal(qsizetype(t.numbers.size())), QStringLiteral(",#0 dokumentów")))
            << t.filter;
        for (const auto& [field, format] : {std::pair{"wartoscbruttorabat", ",#0.00"}, std::pair{"kwota", ",#0.00"},
                                            std::pair{"kwota_pln", ",0.00 zł"}, std::pair{"wartoscbrutto_pln", ",0.00 zł"}}) {
            // Adds up the cells as the list shows them. A cell whose text is not a number is left
            // out, which matters for kwota: the cancelled invoice has no receivable. With no
            // filter the rest is 3.33 + 7.77 = 11.10, provided each invoice counts its first
            // receivable alone.
            kel::Decimal shown;
            for (int r = 0; r < list->QList->rowCount(); ++r)
                if (const auto v = kel::Decimal::parse(list->QList->value(r, QString::fromLatin1(field)).toString()))
                    shown += *v;
            EXPECT_EQ(list->Grid->FooterText(QString::fromLatin1(field)), FormatDisplayValue(shown, QString::fromUtf8(format)))
                << t.filter << " " << field;
        }
    }
}

// Settle() has three outcomes: the settlement window for an open receivable, a message for one
// with nothing left to pay, and a message without any window when the right is missing.
TEST_F(ListFaktury, SettlingTheReceivableOpensItsSettlementOrSaysItIsSettled)
{
    const int k = customer(QStringLiteral("Rozliczana"));
    const int open = invoice(k, QStringLiteral("11"), QStringLiteral("50.00"));
    receivable(open, QStringLiteral("50.00"), QStringLiteral("20.00"));
    const int settled = invoice(k, QStringLiteral("12"), QStringLiteral("30.00"));
    receivable(settled, QStringLiteral("30.00"), QStringLiteral("0"));
    // The window must be given the id of the receivable and not that of the invoice, so it is read
    // from the table for comparison.
    const int item = value(*c, QStringLiteral("SELECT ID FROM NALEZNOSC WHERE X_DOKUMENT = :F AND TYPDOKUMENTU = 3"),
                           {open})
                         .toInt();
    QList<int> asked;
    // Stands in for the settlement window while in scope: it notes the id and returns an empty
    // TWindow, so no window appears.
    TScopedWindow choice(QStringLiteral("ShowEditRozliczFormNaleznosc"), TEditorFactory([&](const TEditorInputs& In) {
                             asked << In.Id;
                             return TWindow();
                         }));
    auto list = show();
    for (int fs : {open, settled}) {
        const int row = list->QList->findRow(QStringLiteral("id"), fs);
        ASSERT_GE(row, 0);
        list->GridListaViewTable->setCurrentIndex(list->QList->index(row, 0));
        // Cleared in each round, so the single message checked after the loop belongs to the
        // settled invoice, which comes last.
        recorder().clear();
        list->Settle();
        EXPECT_EQ(list->CurrentId(), fs) << "the list keeps its row";
    }
    // One id after two calls: the settled invoice did not open the window.
    EXPECT_EQ(asked, QList<int>{item}) << "the invoice's receivable, once";
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Faktura jest już rozliczona"));

    // Without the settlement right nothing opens.
    setRights({101});
    recorder().clear();
    list->GridListaViewTable->setCurrentIndex(list->QList->index(list->QList->findRow(QStringLiteral("id"), open), 0));
    list->Settle();
    // The list was opened under the old rights and is still the same window, so the right is
    // checked when the command runs. The count stays at the one opening from before, and the
    // refusal leaves one message.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(recorder().count(), 1u);
}

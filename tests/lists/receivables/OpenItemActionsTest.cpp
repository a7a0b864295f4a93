// What the receivables and payables lists make of their rows: the advance
// invoice of chosen payments (its checks, the header written on the
// transaction the invoice window takes over, the right it needs), the
// balance confirmation on the server's day and the printout of one payable.
#include "lists/receivables/AdvanceInvoice.h"
#include "lists/receivables/ListOpenItems.h"

#include "core/KelException.h"
#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/report/ReportRender.h"
#include "tests/lists/receivables/OpenItemsFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TestUser.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/print/MirtPrintDialog.h"
#include "ui/print/ReportPreview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using kel::openitems::TAdvancePayment;
using kel::test::exec;
using kel::test::recorder;
using kel::test::value;

namespace {

// The fixture gives this user its rights and makes it the current one, and the first test expects
// the same id in the new invoice's X_UZYTKOWNIK.
constexpr int kUser = 949;

// The texts are compared whole, with their \r\n, so a change of wording in the checks has to be
// made here too.
const QString kWrongKind = QStringLiteral("Fakturę zaliczkową można utworzyć dla dokumentów wpłaty KP, BP.\r\n"
                                          "Wybierz odpowiednie dokumenty.");
const QString kTwoCustomers = QStringLiteral("Nie można utworzyć faktury zaliczkowej.\r\n"
                                             "Wybrane dokumenty dotyczą różnych kontrahentów");
const QString kTwoCurrencies = QStringLiteral("Nie można utworzyć faktury zaliczkowej.\r\n"
                                              "Wybrane dokumenty są w różnych walutach.");
const QString kNotPositive = QStringLiteral("Wartość faktury zaliczkowej musi być większa od zera.");

// Takes only text that parses as a number, because the result is dereferenced at once.
kel::Decimal amount(const char* Text)
{
    return *kel::Decimal::parse(QString::fromLatin1(Text));
}

// Payments come in with negative amounts and the invoice carries their sum turned positive: -100
// and -250.50 give 350.50. The customer is 5 in every accepted case, so it is checked as a
// constant.
TEST(AdvancePayments, TheRowsMustBeOneCustomersPaymentsInOneCurrencyAddingUpAboveZero)
{
    struct Case {
        const char* name;
        QVector<TAdvancePayment> rows;
        QString refusal;  // empty: accepted
        // Read only for accepted rows; a refused case leaves the sum empty and the currency 0.
        const char* sum;
        int currency;
    };
    // Each row is kind, customer, amount, currency. Kinds 7 and 1 are accepted, 3 and 2 are
    // refused. Currencies 0 and -1 count as the same one and come out as -1. Where rows break two
    // rules at once, the expected text fixes which check comes first.
    const Case cases[] = {
        {"a KP and a BP", {{7, 5, amount("-100"), -1}, {1, 5, amount("-250.50"), -1}}, {}, "350.50", -1},
        {"no currency is the home one", {{7, 5, amount("-1"), 0}, {7, 5, amount("-2"), -1}}, {}, "3.00", -1},
        {"a foreign currency", {{7, 5, amount("-40"), 12}, {1, 5, amount("-2"), 12}}, {}, "42.00", 12},
        {"an invoice first", {{3, 5, amount("100"), -1}, {7, 5, amount("-1"), -1}}, kWrongKind, "", 0},
        {"an invoice after a payment", {{7, 5, amount("-1"), -1}, {3, 5, amount("100"), -1}}, kWrongKind, "", 0},
        {"a cash payout", {{2, 5, amount("-1"), -1}}, kWrongKind, "", 0},
        {"two customers", {{7, 5, amount("-1"), -1}, {7, 6, amount("-1"), -1}}, kTwoCustomers, "", 0},
        {"the kind is asked before the customer", {{7, 5, amount("-1"), -1}, {3, 6, amount("1"), -1}}, kWrongKind, "", 0},
        {"two currencies", {{7, 5, amount("-1"), -1}, {7, 5, amount("-1"), 12}}, kTwoCurrencies, "", 0},
        {"nothing to invoice", {{7, 5, amount("0"), -1}}, kNotPositive, "", 0},
        {"no rows", {}, kNotPositive, "", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Both outcomes are checked on either path: a refusal that does not come fails on the
        // empty-text check, and an unexpected one fails because its message is compared with an
        // empty string.
        try {
            const kel::openitems::TAdvanceInvoice i = kel::openitems::CheckAdvancePayments(k.rows);
            EXPECT_TRUE(k.refusal.isEmpty());
            EXPECT_EQ(i.Customer, 5);
            EXPECT_EQ(i.Amount.toString(2), QString::fromLatin1(k.sum));
            EXPECT_EQ(i.Currency, k.currency);
        } catch (const kel::KelException& e) {
            EXPECT_EQ(e.message(), k.refusal);
        }
    }
}

// The advance invoice as the invoice window finds it on its connection.
struct AdvanceRow {
    QString zaliczka, nr;
    // The starting values are the opposite of what a right header holds, so a row that was never
    // read fails the checks instead of passing by chance. The order of the fields matters, as
    // readAdvance fills them by position.
    bool zal = false, fs = false, pf = true, proforma = true;
    int customer = 0, currency = 0, idx = -1, paymentForm = 0, account = 0, user = 0;
    // One flag for three columns: true only when the document date, the payment term and the sale
    // date are all the server's current day.
    bool today = false;
};

// Each test gets two customers in one group, payments of both, and a sales invoice of the first
// with its receivable. Tests open a list on that group, select rows by id and side, and trigger
// the list's own actions.
class OpenItemActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        kel::test::dataModule();
        recorder().clear();
        c = DM->MirtConnection;
        kel::test::ensureUser(*c, kUser, QStringLiteral("test_zaliczki"), QStringLiteral("Jan"), QStringLiteral("Test"));
        CurrentUserId = kUser;
        // The refusal test later sets the list without 351 to 355 and 102 to take away the right
        // to make sales documents.
        setRights({331, 332, 333, 334, 335, 351, 352, 353, 354, 355, 102});
        WriteSettingBool(QStringLiteral("NALKO"), false);
        WriteSettingBool(QStringLiteral("ZOBKO"), false);
        // Copied before the first change below, so that TearDown can put all the global values
        // back at once.
        saved = MirtValues;
        MirtValues.X_WALUTA = -1;
        account = kel::test::insertId(*c, QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA) VALUES "
                                                         "('Bank zaliczek', '11 2222 3333')"));
        // The advance invoice is expected to take this account as its X_KONTOBANKOWE.
        MirtValues.KONTOBANKOWE_DEFAULT = account;
        f.emplace(*c);
        alfa = f->customer(QStringLiteral("Alfa zaliczki"));
        beta = f->customer(QStringLiteral("Beta zaliczki"));
        group = kel::test::insertId(*c, QStringLiteral("INSERT INTO GRUPAFIRM (NAZWA) VALUES ('Zaliczki')"));
        for (int id : {alfa, beta})
            exec(*c, QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:F, :G)"), {id, group});
        // The two payments of the first customer add up to 350; the third belongs to the other
        // customer and serves the refusal of mixed customers.
        kp100 = f->payable(alfa, 7, f->cashReceipt(alfa, true), QStringLiteral("KP 100"), QStringLiteral("100"), -3);
        kp250 = f->payable(alfa, 7, f->cashReceipt(alfa, true), QStringLiteral("KP 250"), QStringLiteral("250"), -2);
        kpBeta = f->payable(beta, 7, f->cashReceipt(beta, true), QStringLiteral("KP beta"), QStringLiteral("70"), -2);
        fs = f->invoice(alfa, QStringLiteral("Z/2041"));
        fsItem = f->receivable(alfa, 3, fs, QStringLiteral("FV Z/2041"), QStringLiteral("500"), -10);
    }
    void TearDown() override
    {
        // The membership rows name the group, so they go before the group itself.
        exec(*c, QStringLiteral("DELETE FROM FIRMA_X_GRUPAFIRM WHERE X_GRUPAFIRM = :G"), {group});
        exec(*c, QStringLiteral("DELETE FROM GRUPAFIRM WHERE ID = :G"), {group});
        f.reset();
        exec(*c, QStringLiteral("DELETE FROM KONTOBANKOWE WHERE ID = :K"), {account});
        exec(*c, QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        MirtValues = saved;
        // Called once the user's rights rows are deleted and while CurrentUserId is still that
        // user; the id is reset only afterwards.
        LoadPrawaUzytkownika();
        CurrentUserId = -1;
        // The hooks set by the tests write into a local string through a reference. Left in place,
        // a later preview would write to a string that no longer exists.
        kel::report::SetReportPreviewHook(nullptr);
    }

    // The list given is the whole set the user has afterwards, not an addition: a shorter list
    // takes rights away.
    void setRights(const QList<int>& Rights) { kel::test::setUserRights(*c, kUser, Rights); }

    template <class List>
    std::unique_ptr<List> show()
    {
        return kel::test::showOnGroup<List>(group);
    }
    // Selects the rows of (id, nalzobtyp), the first one current.
    void select(TOpenItemsListForm& List, const QList<std::pair<int, int>>& Items)
    {
        QItemSelectionModel* s = List.GridListaViewTable->selectionModel();
        s->clearSelection();
        bool first = true;
        for (auto [id, side] : Items) {
            // An id alone does not name a row, because the list mixes rows of two tables. Side 0
            // is the list's own kind and 1 the other: on the receivables list a cash payment is
            // {kp100, 1} and an invoice {fsItem, 0}.
            const int row = List.FindRow(id, side);
            // On a missing row this assertion leaves only the helper, not the test that called it.
            ASSERT_GE(row, 0) << id;
            const QModelIndex index = List.QList->index(row, List.QList->fieldIndex(QStringLiteral("dokument")));
            // NoUpdate moves the current row without touching the selection, which is built solely
            // by the call below.
            if (first)
                s->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            s->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            first = false;
        }
        // A disabled action ignores trigger(), so the actions must be brought in line with the new
        // selection before a test uses them.
        List.UpdateActions();
    }
    // The connection has to be the one handed to the invoice window: the header is not committed,
    // so another connection would not see it.
    static AdvanceRow readAdvance(kel::db::Connection& Tx, int Id)
    {
        kel::db::Query q(Tx, QStringLiteral(
                                 "SELECT CAST(ZALICZKA AS varchar), NR, B_ZALICZKA, B_FS, B_PF, B_PROFORMA, X_FIRMA, "
                                 "X_WALUTA, IDX, X_FORMAPLATNOSCI, X_KONTOBANKOWE, X_UZYTKOWNIK, "
                                 "CAST(DATA AS date) = CURRENT_DATE AND TERMINPLATNOSCI = CURRENT_DATE "
                                 "AND DATASPRZEDAZY = CURRENT_DATE FROM FS WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), Id);
        q.open();
        if (q.eof())
            return {};
        // The fields are matched by position with the SELECT above. Swapping two columns of one
        // type would still compile and put the values in the wrong members.
        return {q.field(0).asString(), q.field(1).asString(), q.field(2).asBoolean(), q.field(3).asBoolean(),
                q.field(4).asBoolean(), q.field(5).asBoolean(), q.field(6).asInteger(), q.field(7).asInteger(),
                q.field(8).asInteger(), q.field(9).asInteger(), q.field(10).asInteger(), q.field(11).asInteger(),
                q.field(12).asBoolean()};
    }
    // Counts on the fixture's own connection and includes the invoice made in SetUp, so tests
    // compare the number before and after an action rather than expect a fixed one.
    int invoices() { return value(*c, QStringLiteral("SELECT COUNT(*) FROM FS WHERE X_FIRMA = :F"), {alfa}).toInt(); }

    kel::db::Connection* c = nullptr;
    TMirtValues saved;
    std::optional<kel::test::OpenItemsFixture> f;
    int alfa = 0, beta = 0, group = 0, account = 0, fs = 0;
    int kp100 = 0, kp250 = 0, kpBeta = 0, fsItem = 0;
};

TEST_F(OpenItemActions, TwoPaymentsOfOneCustomerGiveAnUnnumberedAdvanceInvoiceOfTheirSum)
{
    auto list = show<TListNaleznosciFloatForm>();
    select(*list, {{kp100, 1}, {kp250, 1}});
    ASSERT_TRUE(list->actFakturaZaliczkowa->isEnabled());
    kel::test::RecordingOpener opener;
    AdvanceRow row;
    // The header is read while the request is being handled, since it is gone by the time
    // trigger() returns.
    opener.onRequest = [&](const TOpenDocumentRequest& R) { row = readAdvance(*R.Connection, R.DocumentId); };
    const int before = invoices();
    list->actFakturaZaliczkowa->trigger();

    // If no window was asked for, the last message shown to the user is printed as the likely
    // reason.
    ASSERT_EQ(opener.requests.size(), 1u) << (recorder().messages().empty() ? std::string()
                                                                            : recorder().messages().back().text().toStdString());
    const auto& r = opener.requests[0];
    EXPECT_EQ(r.WindowType, dwtFS);
    EXPECT_TRUE(r.NewDocument);
    EXPECT_EQ(r.Params, QVariantList{37});
    EXPECT_FALSE(r.Modal);
    EXPECT_TRUE(r.OwnsConnection);
    EXPECT_TRUE(r.InTransaction);
    EXPECT_EQ(r.Owner, list.get());
    EXPECT_EQ(row.zaliczka, QStringLiteral("350.00"));
    EXPECT_EQ(row.nr, QStringLiteral("- Nowy dokument"));
    EXPECT_TRUE(row.zal);
    EXPECT_TRUE(row.fs);
    EXPECT_FALSE(row.pf);
    EXPECT_FALSE(row.proforma);
    EXPECT_EQ(row.customer, alfa);
    EXPECT_EQ(row.currency, -1);
    EXPECT_EQ(row.idx, 0);
    EXPECT_EQ(row.paymentForm, -1);
    EXPECT_EQ(row.account, account);
    EXPECT_EQ(row.user, kUser);
    EXPECT_TRUE(row.today);
    // Nothing stays behind once the window that owned the transaction
    // has gone without saving, and the payments are not settled.
    EXPECT_EQ(invoices(), before);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT CAST(KWOTA AS varchar) FROM ZOBOWIAZANIE WHERE ID = :ID"), {kp250}).toString(),
              QStringLiteral("250.00"));
}

TEST_F(OpenItemActions, AnAdvanceInvoiceIsRefusedWithItsReasonAndWithoutTheRightNothingIsAsked)
{
    const int eur = kel::test::insertId(*c, QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES ('EUR', '€')"));
    // Runs when the test ends, before TearDown. The payable goes first because it refers to the
    // currency.
    const auto dropEur = qScopeGuard([&] {
        exec(*c, QStringLiteral("DELETE FROM ZOBOWIAZANIE WHERE X_WALUTA = :W"), {eur});
        exec(*c, QStringLiteral("DELETE FROM WALUTA WHERE ID = :W"), {eur});
    });
    // Belongs to the same customer as the other payments, so that paired with one of them only the
    // currency differs. It is added before the list is opened.
    const int kpEur = f->item(QStringLiteral("ZOBOWIAZANIE"), alfa, 7, f->cashReceipt(alfa, true), QStringLiteral("KP EUR"),
                              QStringLiteral("40"), QStringLiteral("40"), -1, QString(), eur);
    auto list = show<TListNaleznosciFloatForm>();
    struct Case {
        const char* name;
        QList<std::pair<int, int>> rows;
        QString message;
    };
    const Case cases[] = {
        {"an invoice", {{fsItem, 0}}, kWrongKind},
        {"two customers", {{kp100, 1}, {kpBeta, 1}}, kTwoCustomers},
        {"two currencies", {{kp100, 1}, {kpEur, 1}}, kTwoCurrencies},
    };
    kel::test::RecordingOpener opener;
    const int before = invoices();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Cleared for each case, so that exactly one message must come from this attempt.
        recorder().clear();
        select(*list, k.rows);
        list->actFakturaZaliczkowa->trigger();
        ASSERT_EQ(recorder().messages().size(), 1u);
        EXPECT_EQ(recorder().messages()[0].text(), k.message);
        EXPECT_EQ(recorder().messages()[0].request.caption, QStringLiteral("Kel"));
        EXPECT_EQ(recorder().messages()[0].request.width, 400);
        EXPECT_EQ(recorder().messages()[0].request.height, 180);
    }
    EXPECT_TRUE(opener.requests.empty());
    EXPECT_EQ(invoices(), before);

    // The EUR payment alone: an invoice in euro.
    AdvanceRow row;
    opener.onRequest = [&](const TOpenDocumentRequest& R) { row = readAdvance(*R.Connection, R.DocumentId); };
    select(*list, {{kpEur, 1}});
    list->actFakturaZaliczkowa->trigger();
    // One request in all: the three refused attempts above asked for no window.
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(row.currency, eur);
    EXPECT_EQ(row.zaliczka, QStringLiteral("40.00"));

    // Without the right to make sales documents the user is told so and
    // nothing is made.
    setRights({331, 332, 333, 334, 335});
    recorder().clear();
    select(*list, {{kp100, 1}});
    list->actFakturaZaliczkowa->trigger();
    EXPECT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(recorder().messages().size(), 1u);
}

TEST_F(OpenItemActions, TheListsBalanceConfirmationProposesTheServersDay)
{
    // The server's day differs from this computer's: fourteen hours ahead
    // or twelve behind, one of the two is another date at any hour.
    const auto zoneBack = qScopeGuard([this] { exec(*c, QStringLiteral("RESET TIME ZONE")); });
    QDate serverToday;
    for (const char* zone : {"Etc/GMT-14", "Etc/GMT+12"}) {
        // The third argument, false, keeps the zone for the whole session rather than one
        // transaction. Signs in these zone names are reversed: Etc/GMT-14 is fourteen hours ahead
        // of UTC, so at 12:00 UTC it is already 02:00 of the next day there.
        exec(*c, QStringLiteral("SELECT set_config('TimeZone', :Z, false)"), {QString::fromLatin1(zone)});
        serverToday = value(*c, QStringLiteral("SELECT CURRENT_DATE")).toDate();
        if (serverToday != QDate::currentDate())
            break;
    }
    // With equal dates the test could not tell the server's day from the computer's.
    ASSERT_NE(serverToday, QDate::currentDate());

    auto list = show<TListNaleznosciFloatForm>();
    select(*list, {{fsItem, 0}});
    QString dump;
    kel::report::SetReportPreviewHook(
        [&dump](const kel::report::PreviewRequest& r) { dump = kel::report::DumpReport(*r.report); });
    bool asked = false;
    // Set up before the trigger, because the action does not return until its dialog is closed.
    // The flag shows that the dialog really came up, as a failed assertion in here ends only the
    // lambda.
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        asked = true;
        EXPECT_EQ(d->ReportFileName(), QStringLiteral("Saldo.fr3"));
        EXPECT_TRUE(list->edtSaldoData->isVisible());
        EXPECT_EQ(list->edtSaldoData->date(), serverToday);
        // Preview sends the report to the hook, where its text can be read.
        d->SetMode(OutputMode::Preview);
        d->btnOK->click();
    });
    list->actPotwierdzenieSald->trigger();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(dump.contains(serverToday.toString(Qt::ISODate))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("FV Z/2041"))) << dump.toStdString();
    // The dialog is gone by now. The panel must be hidden and a child of the list again, since Qt
    // destroys children together with their parent.
    EXPECT_FALSE(list->PrintPanel->isVisible());
    EXPECT_EQ(list->PrintPanel->parentWidget(), list.get());
}

TEST_F(OpenItemActions, APurchaseInvoicesPayablePrintsTheInvoiceAndAnotherPayableItsSheet)
{
    const int fz = f->purchase(beta, QStringLiteral("FZ-Z1"));
    // Kind 4 with the purchase invoice's id is what leads to the invoice; the next payable has
    // kind 0 and no document, so it gets a sheet of its own.
    const int fzItem = f->payable(beta, 4, fz, QStringLiteral("FZ-Z1"), QStringLiteral("90"), -1);
    const int hand = f->payable(beta, 0, 0, QStringLiteral("Czynsz za marzec"), QStringLiteral("45"), 5);
    // The flag is what puts this receivable on the payables list, where it shows as side 1.
    const int offered = f->receivable(beta, 0, 0, QStringLiteral("Ręczna do kompensaty"), QStringLiteral("5"), 5,
                                      QStringLiteral("B_ZOBOWIAZANIE = TRUE"));
    auto list = show<TListZobowiazaniaFloatForm>();

    kel::test::RecordingOpener opener;
    select(*list, {{fzItem, 0}});
    ASSERT_TRUE(list->actDrukujZobowiazanie->isEnabled());
    list->actDrukujZobowiazanie->trigger();
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, dwtFZ);
    EXPECT_EQ(opener.requests[0].DocumentId, fz);
    EXPECT_EQ(opener.requests[0].Action, std::optional<OutputMode>(OutputMode::Print));
    EXPECT_TRUE(opener.requests[0].OwnsConnection);
    EXPECT_TRUE(opener.requests[0].InTransaction);

    // Another payable: its sheet through the print dialog; cancelled, none.
    QString dump;
    kel::report::SetReportPreviewHook(
        [&dump](const kel::report::PreviewRequest& r) { dump = kel::report::DumpReport(*r.report); });
    select(*list, {{hand, 0}});
    // Cancel comes first, while the dump is still empty; after a confirmed run the text would be
    // there already and a cancelled one would prove nothing.
    for (bool ok : {false, true}) {
        whenModal([&, ok] {
            auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->ReportFileName(), QStringLiteral("ZOBOWIAZANIE.fr3"));
            d->SetMode(OutputMode::Preview);
            (ok ? d->btnOK : d->btnCancel)->click();
        });
        list->actDrukujZobowiazanie->trigger();
        EXPECT_EQ(dump.contains(QStringLiteral("Czynsz za marzec")), ok) << dump.toStdString();
    }
    // Still the one request of the purchase invoice: the sheet does not go through a document
    // window.
    EXPECT_EQ(opener.requests.size(), 1u);

    // A receivable offered for offsetting is no payable to print.
    select(*list, {{offered, 1}});
    EXPECT_FALSE(list->actDrukujZobowiazanie->isEnabled());
    // The dump still holds the sheet confirmed above.
    dump.clear();
    // Called directly because triggering the disabled action would never reach the method, which
    // has to turn the row down by itself.
    list->PrintPayableRow();
    EXPECT_TRUE(dump.isEmpty());
    EXPECT_EQ(opener.requests.size(), 1u);
}

} // namespace

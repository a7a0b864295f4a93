// The launchers that decide something themselves: how one receivable or
// payable is settled (and the payment document made for it), and whether
// a changed document number may be used.
#include "tests/ui/launchers/LauncherFixture.h"

#include "core/MirtDocumentOpener.h"
#include "ui/MirtDialog.h"
#include "ui/EditZmianaNumeru.h"
#include "ui/MirtLaunchers.h"
#include "tests/support/Offscreen.h"

#include <QLineEdit>
#include <QPushButton>

using namespace kel::test;
using kel::Decimal;
using kel::ui::DialogKind;

namespace {

// Keeps what the opener was asked for and frees the connection a window
// would have owned, after noting whether it was inside its transaction
// and whether the payment document is in it.
class Opener : public TDocumentOpener {
public:
    // Copies the request before freeing the connection, then returns the document's id as if its
    // window had been opened and closed.
    int OpenDocument(const TOpenDocumentRequest& R) override
    {
        Request r;
        r.WindowType = R.WindowType;
        r.DocumentId = R.DocumentId;
        r.NewDocument = R.NewDocument;
        r.Modal = R.Modal;
        r.Owns = R.OwnsConnection;
        // Read while the connection still exists; a missing connection counts as not in a
        // transaction.
        r.InTransaction = R.Connection && R.Connection->inTransaction();
        requests.append(r);
        delete R.Connection;
        return R.DocumentId;
    }
    // Holds plain values only and no pointer to the connection, since that is deleted before the
    // tests look at the entry.
    struct Request {
        int WindowType = 0, DocumentId = 0;
        bool NewDocument = false, Modal = false, Owns = false, InTransaction = false;
    };
    QList<Request> requests;
};

// What the payment document writer was asked to write.
struct TWritten {
    int WindowType = 0;
    int ItemId = 0;
    // Kept as text; the tests parse it back before comparing, so the number of decimals does not
    // matter.
    QString Amount;
    QDate Date;
    bool InTransaction = false;
};

// Replaces the two ends of a settlement, the writer of payment documents and the opener of their
// windows, with recorders. The launchers in between run as they are, on a real customer and real
// items.
class SettlementLaunchers : public LauncherFixture {
protected:
    void SetUp() override
    {
        LauncherFixture::SetUp();
        if (IsSkipped())
            return;
        SetDocumentOpener(&opener);
        // The call gives access to the installed function itself, so assigning to it replaces the
        // writer for all launchers until TearDown clears it.
        PaymentDocumentWriter() = [this](int Type, int Item, kel::db::Connection& C, const Decimal& Amount,
                                         const QDateTime& Date) {
            written.append({Type, Item, Amount.toString(), Date.date(), C.inTransaction()});
            // The first document written gets 501, the next 502. Clearing the list starts again at
            // 501, which the tests count on.
            return 500 + int(written.size());
        };
        customer = md().customer({.name = QStringLiteral("Zakład Ślusarski"), .shortName = QStringLiteral("Ślusarz")});
    }
    void TearDown() override
    {
        // The installed function captured this fixture and must not outlive it.
        PaymentDocumentWriter() = {};
        SetDocumentOpener(nullptr);
        LauncherFixture::TearDown();
    }
    // Inserts one receivable or payable and returns its id. The amount column has the same name as
    // its table, so %1 fills both places. KWOTA and that column start with the same amount, which
    // means nothing has been settled yet. ListOnly marks an item that may only be settled with
    // existing documents.
    int item(const char* Table, const char* Amount, bool ListOnly = false, int Currency = -1)
    {
        // The amounts are bound as text and cast by the server, so they never pass through a
        // binary floating-point number.
        return insertId(*DM->MirtConnection,
                        QStringLiteral("INSERT INTO %1 (X_FIRMA, DATA, DOKUMENT, KWOTA, %1, X_WALUTA, "
                                       "B_ROZLICZ_ISTNIEJACYM) VALUES (:F, DATE '2017-03-01', 'FS 4/2017', "
                                       "CAST(:K AS numeric), CAST(:K2 AS numeric), :W, :L)")
                            .arg(QString::fromLatin1(Table)),
                        {customer, QString::fromLatin1(Amount), QString::fromLatin1(Amount), Currency, ListOnly});
    }
    Opener opener;
    QList<TWritten> written;
    int customer = 0;
};

TEST_F(SettlementLaunchers, TheDescriptionHasTheDocumentTheCustomerAndTheOpenAmount)
{
    const int r = item("NALEZNOSC", "2123.40");
    // Settled in part: the open amount is what the description shows, as
    // the program writes every amount (a decimal comma, thousands apart).
    exec(QStringLiteral("UPDATE NALEZNOSC SET KWOTA = 1023.40 WHERE ID = %1").arg(r));
    // Filled beforehand, so the check also shows that the old text is replaced and not added to.
    QString text = QStringLiteral("stale");
    GetNaleznoscOpis(r, text);
    EXPECT_EQ(text, QStringLiteral("FS 4/2017\r\nŚlusarz\r\nkwota: 1\u00A0023,40 PLN"));
    const int p = item("ZOBOWIAZANIE", "9.99", false, 0);
    GetZobowiazanieOpis(p, text);
    EXPECT_EQ(text, QStringLiteral("FS 4/2017\r\nŚlusarz\r\nkwota: 9,99 ")) << "no currency row: an empty name";
    // An id with no item must clear the text; otherwise the payable's description from the call
    // above would still be there.
    GetNaleznoscOpis(-77, text);
    EXPECT_TRUE(text.isEmpty());
}

// Each answer of the choice dialog, for both sides: what is written, what
// opens, and what does nothing at all.
TEST_F(SettlementLaunchers, EachAnswerOfTheChoiceDoesItsOwnThing)
{
    grant({306});
    // Asked from the server, because the clock of the machine running the test may show another
    // day.
    const QDate today = value(*DM->MirtConnection, QStringLiteral("SELECT CURRENT_DATE")).toDate();
    struct Case {
        const char* name;
        bool receivable;
        int answer;
        int writtenType;    // 0: nothing written
        bool picker;        // the picker of existing documents opens
    };
    // OK means cash and Yes a transfer, each written with a type that depends on the side: 7 or 1
    // for a receivable, 8 or 2 for a payable. No leads to the picker, and Cancel and the close box
    // end without any effect.
    const Case cases[] = {
        {"cash", true, mrOk, 7, false},
        {"transfer", true, mrYes, 1, false},
        {"existing document", true, mrNo, 0, true},
        {"cancel", true, mrCancel, 0, false},
        {"close box", true, 0, 0, false},
        {"cash payable", false, mrOk, 8, false},
        {"transfer payable", false, mrYes, 2, false},
        {"existing payable", false, mrNo, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorders are shared by all the cases, so each one starts from empty lists and a
        // zero counter.
        written.clear();
        opener.requests.clear();
        connectionsOpened = 0;
        recorder().clear();
        // A fresh item per case, so no case depends on what an earlier one did to its item.
        const int id = item(c.receivable ? "NALEZNOSC" : "ZOBOWIAZANIE", "250.00");
        const char* dialog = c.receivable ? "ShowEditRozliczFormNaleznosc" : "ShowEditRozliczFormZobowiazanie";
        // Answer 0: the dialog's close box.
        TRowStub choice(row(dialog), c.answer, {}, [&](TStubForm& f, TSeen&) {
            // Posted, not called directly, so that the close happens once the dialog's event loop
            // is running. With the form as context, the timer is dropped if the form is destroyed
            // first.
            if (c.answer == 0)
                QTimer::singleShot(0, &f, [&f] { f.close(); });
        });
        // Registered in every case, so that a picker opened by mistake is counted and does not end
        // in a "not available" message.
        TRowStub picker(row(c.receivable ? "ShowSelectKPForm" : "ShowSelectKWForm"), mrCancel);
        if (c.receivable)
            ShowEditRozliczFormNaleznosc(nullptr, id, false);
        else
            ShowEditRozliczFormZobowiazanie(nullptr, id, false);

        ASSERT_EQ(choice.Seen.Calls, 1);
        EXPECT_EQ(choice.Seen.Values.value(QStringLiteral("TEXT")).toString(),
                  QStringLiteral("FS 4/2017\r\nŚlusarz\r\nkwota: 250,00 PLN"));
        EXPECT_EQ(picker.Seen.Calls, c.picker ? 1 : 0);
        if (c.picker) {
            // The picker has to work on the same item, and show the same description, as the
            // choice dialog before it.
            EXPECT_EQ(picker.Seen.Id, id);
            EXPECT_EQ(picker.Seen.Values.value(QStringLiteral("TEXT")), choice.Seen.Values.value(QStringLiteral("TEXT")));
        }
        EXPECT_EQ(recorder().count(), 0u);
        if (c.writtenType == 0) {
            EXPECT_TRUE(written.isEmpty());
            EXPECT_TRUE(opener.requests.isEmpty());
            EXPECT_EQ(connectionsOpened, 0);
            continue;
        }
        ASSERT_EQ(written.size(), 1);
        EXPECT_EQ(written[0].WindowType, c.writtenType);
        EXPECT_EQ(written[0].ItemId, id);
        // Compared as numbers: "250.00" and "250" are the same amount but different texts.
        EXPECT_EQ(Decimal::parse(written[0].Amount), Decimal(250)) << "the whole open amount";
        EXPECT_EQ(written[0].Date, today) << "the server's date";
        EXPECT_TRUE(written[0].InTransaction);
        // Only one connection for both steps: the document is written in its transaction, which is
        // still open when the window takes it over.
        EXPECT_EQ(connectionsOpened, 1);
        ASSERT_EQ(opener.requests.size(), 1);
        const Opener::Request& r = opener.requests[0];
        EXPECT_EQ(r.WindowType, c.writtenType);
        // The id returned by the writer, 501 for the first document after the list was cleared,
        // must reach the opener unchanged.
        EXPECT_EQ(r.DocumentId, 500 + 1);
        EXPECT_TRUE(r.NewDocument);
        EXPECT_TRUE(r.Modal);
        EXPECT_TRUE(r.Owns) << "the document window owns the connection it was written on";
        EXPECT_TRUE(r.InTransaction);
    }
}

TEST_F(SettlementLaunchers, AnItemSettledWithExistingDocumentsOnlyGoesStraightToThePicker)
{
    grant({306});
    const int r = item("NALEZNOSC", "40.00", true);
    // Would answer OK if it were opened, so a launcher that did not skip it would also leave a
    // written document behind.
    TRowStub choice(row("ShowEditRozliczFormNaleznosc"), mrOk);
    TRowStub picker(row("ShowSelectKPForm"), mrCancel);
    ShowEditRozliczFormNaleznosc(nullptr, r, true);
    EXPECT_EQ(choice.Seen.Calls, 0);
    EXPECT_EQ(picker.Seen.Calls, 1);
    // By name the flag is the item's own.
    TLaunchArgs a;
    // The arguments carry only the id, so the launcher has to read the restriction from the item,
    // which was created with it.
    a.Id = r;
    EXPECT_TRUE(RunFormLauncher(QStringLiteral("ShowEditRozliczFormNaleznosc"), a));
    EXPECT_EQ(choice.Seen.Calls, 0);
    // The stub goes on counting: one call from the direct launch and one from the launch by name.
    EXPECT_EQ(picker.Seen.Calls, 2);
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(SettlementLaunchers, AFailedAmountLookupOrAGoneItemCreatesNothing)
{
    grant({306});
    const int r = item("NALEZNOSC", "75.00");
    // The lookup fails: its transaction is already aborted.
    LauncherTransactionConnection() = [this] {
        ++connectionsOpened;
        kel::db::Connection* c = OpenTransactionConnection(nullptr, true);
        try {
            c->exec(QStringLiteral("SELECT 1 / 0"));
        } catch (const kel::db::DbError&) {
        }
        return c;
    };
    // The amount cannot be read, and the launcher must stop with an error and not go on with an
    // amount of zero.
    CreateKPForNaleznosc(nullptr, r);
    EXPECT_TRUE(written.isEmpty()) << "no payment of 0";
    EXPECT_TRUE(opener.requests.isEmpty());
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);

    // Back to a working connection, so that the next failure can only come from the missing item.
    LauncherTransactionConnection() = [this] {
        ++connectionsOpened;
        return OpenTransactionConnection(nullptr, true);
    };
    recorder().clear();
    CreateBWForZobowiazanie(nullptr, 9999999);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(opener.requests.isEmpty());
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Nie znaleziono zobowiązania")));

    // A writer that wrote nothing opens nothing (it has told the user).
    recorder().clear();
    // A result of -1 stands for no document; the launcher must not pass it to the opener as an id.
    PaymentDocumentWriter() = [](int, int, kel::db::Connection&, const Decimal&, const QDateTime&) { return -1; };
    CreateKPForNaleznosc(nullptr, r);
    EXPECT_TRUE(opener.requests.isEmpty());
    // The launcher stays silent, since a second message would repeat what the writer is expected
    // to have said.
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(SettlementLaunchers, WithoutTheSettlementRightOrAWriterNothingHappens)
{
    const int r = item("NALEZNOSC", "10.00");
    TRowStub choice(row("ShowEditRozliczFormNaleznosc"), mrOk);
    ShowEditRozliczFormNaleznosc(nullptr, r, false);
    // The right is checked before the choice dialog, so the user is not asked for an answer that
    // would then be refused.
    EXPECT_EQ(choice.Seen.Calls, 0);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Brak wystarczających uprawnień")));

    grant({306});
    recorder().clear();
    // Takes away the writer installed by SetUp; the right is now granted, so only the writer is
    // missing.
    PaymentDocumentWriter() = {};
    ShowEditRozliczFormNaleznosc(nullptr, r, false);
    EXPECT_EQ(choice.Seen.Calls, 1);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), WindowNotAvailableMessage());
    // The missing writer is noticed before a connection is opened, so there is no transaction to
    // clean up.
    EXPECT_EQ(connectionsOpened, 0);
}

// ---- number change

class NumberChange : public LauncherFixture {
protected:
    void SetUp() override
    {
        LauncherFixture::SetUp();
        if (IsSkipped())
            return;
        // Selects the numbering pattern these tests expect, with the index just before the last
        // slash: "A/7/2017" has index 7.
        exec(QStringLiteral("UPDATE MIRT SET DOCNR = 1"));
    }
    void TearDown() override
    {
        // The setting is stored in the database and would otherwise carry over to later tests.
        exec(QStringLiteral("UPDATE MIRT SET DOCNR = 0"));
        LauncherFixture::TearDown();
    }
    // Runs the launcher with the dialog answering Typed (nullptr: Cancel).
    bool change(int Kind, int Subtype, const char* Typed, QString& Number, int& Index, QString* Shown = nullptr)
    {
        // The stub starts with the answer in NR. What the launcher itself handed to the dialog
        // under the same name is recorded in Seen and can be read afterwards through Shown.
        TRowStub dialog(row("ShowEditZmianaNumeruForm"), Typed ? mrOk : mrCancel,
                        {{QStringLiteral("NR"), QString::fromUtf8(Typed ? Typed : "")}});
        // The document's current number is "1/2017" in every call, so a test that types it again
        // is keeping the number.
        const bool ok = ShowEditZmianaNumeruForm(QStringLiteral("1/2017"), Kind, Number, Subtype, nullptr, Index);
        if (Shown)
            *Shown = dialog.Seen.Values.value(QStringLiteral("NR")).toString();
        return ok;
    }
};

TEST_F(NumberChange, ANumberIsTakenFreeOrMalformedByItsKind)
{
    const int warehouse = md().warehouse(QStringLiteral("Numeracja"));
    // One number is taken per kind of document: 30 by an invoice, 31 by a receipt of subtype 0 and
    // 32 by an issue of subtype 2. The cases below type these numbers with a matching or a
    // different kind and subtype to see which combinations collide.
    md().invoice({.number = QStringLiteral("30/2017")});
    // The document being renumbered: the dialog opens on its number.
    md().invoice({.number = QStringLiteral("1/2017")});
    md().receipt({.warehouse = warehouse, .number = QStringLiteral("31/2017"), .subtype = 0});
    md().issue({.warehouse = warehouse, .number = QStringLiteral("32/2017"), .subtype = 2});
    struct Case {
        const char* name;
        int kind;
        int subtype;
        const char* typed;
        int index;          // on success
        const char* message;  // nullptr: accepted
    };
    // The two pointers also serve as labels: the cases store them as they are, so comparing
    // addresses further down is enough to tell which message is meant.
    const char* taken = "Wprowadzony numer jest już zajęty przez inny dokument";
    const char* invalid = "Nieprawidłowy numer dokumentu";
    // An accepted case gives the index cut out of the number, as 33 from "33/2017". Without a
    // slash, or with letters where the index should be, the number is refused. Receipts and issues
    // collide only within their subtype, and not with an invoice of the same number.
    const Case cases[] = {
        {"free", 3, 0, "33/2017", 33, nullptr},
        {"free, blanks around", 3, 0, "  34/2017 ", 34, nullptr},
        {"taken", 3, 0, "30/2017", 0, taken},
        {"its own number kept", 3, 0, "1/2017", 1, nullptr},
        {"its own number, blanks around", 3, 0, " 1/2017 ", 1, nullptr},
        {"free without a slash", 3, 0, "35", 0, invalid},
        {"free without an index", 3, 0, "X/2017", 0, invalid},
        {"series first", 3, 0, "A/7/2017", 7, nullptr},
        {"taken by an invoice, free for a receipt", 10, 0, "30/2017", 30, nullptr},
        {"receipt of the same subtype", 10, 0, "31/2017", 0, taken},
        {"receipt of another subtype", 10, 1, "31/2017", 31, nullptr},
        {"issue of the same subtype", 11, 2, "32/2017", 0, taken},
        {"issue of another subtype", 11, 0, "32/2017", 32, nullptr},
        {"a quote in the number", 3, 0, "36'/2017", 0, invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder().clear();
        QString number;
        // No accepted case gives -1, so an index written in spite of a refusal shows up.
        int index = -1;
        QString shown;
        const bool ok = change(c.kind, c.subtype, c.typed, number, index, &shown);
        EXPECT_EQ(ok, c.message == nullptr);
        if (!c.message) {
            // The number comes back without the blanks around it: "  34/2017 " becomes "34/2017".
            EXPECT_EQ(number, QString::fromUtf8(c.typed).trimmed());
            EXPECT_EQ(index, c.index);
            EXPECT_EQ(recorder().count(), 0u);
            continue;
        }
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().text(), QString::fromUtf8(c.message));
        // A taken number is an ordinary answer to the user and shown as information; a malformed
        // one is an error.
        EXPECT_EQ(recorder().last().kind(), c.message == taken ? DialogKind::Info : DialogKind::Error);
        EXPECT_EQ(index, -1) << "the index stays as it was";
    }
}

TEST_F(NumberChange, TheDialogShowsTheCurrentNumberAndCancelChangesNothing)
{
    // Neither value could result from the dialog, so any write to them on Cancel is noticed.
    QString number = QStringLiteral("untouched");
    int index = -1;
    QString shown;
    EXPECT_FALSE(change(3, 0, nullptr, number, index, &shown));
    EXPECT_EQ(shown, QStringLiteral("1/2017"));
    EXPECT_EQ(number, QStringLiteral("untouched"));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(NumberChange, ThePatternDecidesWhereTheIndexIs)
{
    struct Case {
        int pattern;
        const char* typed;
        int index;
    };
    // The index is the third part from the end for pattern 0, the one before the last slash for
    // pattern 1 and the first part for pattern 2. In "2016/5/2017" every part is a number, so 5 is
    // found by its place and not by being the only number.
    const Case cases[] = {{0, "B/12/03/2017", 12}, {1, "2016/5/2017", 5}, {2, "8/2017/MG/A", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        exec(QStringLiteral("UPDATE MIRT SET DOCNR = %1").arg(c.pattern));
        QString number;
        int index = 0;
        EXPECT_TRUE(change(3, 0, c.typed, number, index));
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(NumberChange, TheRealDialogHandsBackWhatWasTyped)
{
    // The framework's own windows, for this test only: the catalogue's
    // tests expect no window behind these rows.
    struct TBuiltIns {
        // Registers in the constructor and removes in the destructor, so the windows disappear
        // again even when an ASSERT ends the test early.
        TBuiltIns() { RegisterBuiltInLaunchers(); }
        ~TBuiltIns()
        {
            UnregisterWindow(QStringLiteral("ShowEditZmianaNumeruForm"));
            UnregisterWindow(QStringLiteral("ShowMirtAboutForm"));
        }
    } builtIns;
    // Queued before the blocking call below; it fires inside the dialog's own event loop, when the
    // dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        // Gives null when there is no modal widget or it is of another class, which the ASSERT
        // catches before the first use.
        auto* d = qobject_cast<TEditZmianaNumeruForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Zmiana numeru dokumentu"));
        EXPECT_EQ(d->edtNumer->text(), QStringLiteral("1/2017"));
        EXPECT_EQ(d->edtNumer->selectedText(), QStringLiteral("1/2017")) << "typing replaces the number";
        grabToPng(d, QStringLiteral("zmiana_numeru"));
        d->edtNumer->setText(QStringLiteral("Ś/41/2017"));
        d->btnOK->click();
    });
    QString number;
    int index = 0;
    EXPECT_TRUE(ShowEditZmianaNumeruForm(QStringLiteral("1/2017"), 3, number, 0, nullptr, index));
    EXPECT_EQ(number, QStringLiteral("Ś/41/2017"));
    // The pattern from SetUp is in force, so the part before the last slash counts: 41 in
    // "Ś/41/2017".
    EXPECT_EQ(index, 41);
}

} // namespace

namespace {

using ValueLaunchers = LauncherFixture;

// What each amount launcher gives back when its dialog is confirmed and
// when it is not.
TEST_F(ValueLaunchers, AmountsComeBackOnOkAndTheirDefaultOtherwise)
{
    // Two different amounts, so each result shows whether it came from the dialog or from the
    // caller.
    const Decimal offered(77), typed = *Decimal::parse(QStringLiteral("80.10"));
    struct Case {
        const char* row;
        int result;
        // Kept as a function because the launch has to wait until the loop has registered the stub
        // for its row.
        std::function<Decimal()> run;
        Decimal expected;
    };
    // Cancel does not mean the same everywhere: the plain amount dialog gives back the offered
    // amount, while the two settlement dialogs give a default Decimal, so nothing is settled.
    const Case cases[] = {
        {"ShowInputKwotaForm", mrOk, [&] { return ShowInputKwotaForm(nullptr, QStringLiteral("Kwota:"), offered); }, typed},
        {"ShowInputKwotaForm", mrCancel, [&] { return ShowInputKwotaForm(nullptr, QStringLiteral("Kwota:"), offered); },
         offered},
        {"ShowEditKwotaRozliczeniaForm", mrOk, [&] { return ShowEditKwotaRozliczeniaForm(nullptr, 5, offered); }, typed},
        {"ShowEditKwotaRozliczeniaForm", mrCancel, [&] { return ShowEditKwotaRozliczeniaForm(nullptr, 5, offered); },
         Decimal()},
        {"ShowEditKwotaRozliczeniaZobowiazaniaForm", mrCancel,
         [&] { return ShowEditKwotaRozliczeniaZobowiazaniaForm(nullptr, 5, offered); }, Decimal()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.result == mrOk ? " OK" : " Cancel"));
        // The typed amount is supplied for Cancel as well, so a launcher that ignored the dialog's
        // result would return 80.10.
        TRowStub stub(row(c.row), c.result, {{QStringLiteral("VALUE"), QVariant::fromValue(typed)}});
        EXPECT_EQ(c.run(), c.expected);
        ASSERT_EQ(stub.Seen.Calls, 1);
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("Amount")).value<Decimal>(), offered);
    }
}

TEST_F(ValueLaunchers, TheServiceCostAndStocktakingRowsHandOverTheirValues)
{
    TRowStub cost(row("ShowEditKosztUslugiForm"), mrOk, {{QStringLiteral("FLAG"), true}});
    // The test owns this transaction: both launchers merely work on it, and it is deleted at the
    // end, after the last call.
    kel::db::Connection* tx = OpenTransactionConnection(nullptr, true);
    EXPECT_TRUE(ShowEditKosztUslugiForm(nullptr, 12, QStringLiteral("FAKTURA VAT 3/2017"), tx, 0,
                                        QStringLiteral("1. Montaż; 1,000 usł"), 34));
    EXPECT_EQ(cost.Seen.Connection, tx);
    EXPECT_EQ(cost.Seen.Values.value(QStringLiteral("InvoiceId")).toInt(), 12);
    EXPECT_EQ(cost.Seen.Values.value(QStringLiteral("LineId")).toInt(), 34);
    EXPECT_EQ(cost.Seen.Values.value(QStringLiteral("LineText")).toString(), QStringLiteral("1. Montaż; 1,000 usł"));

    TRowStub serials(row("ShowEditInwentaryzujNumerySeryjneForm"), mrOk);
    EXPECT_TRUE(ShowEditInwentaryzujNumerySeryjneForm(7, 8, 9, nullptr, false, tx, Decimal(2)));
    // The dialog answers OK here too, so the false comes from the read-only flag and not from the
    // answer.
    EXPECT_FALSE(ShowEditInwentaryzujNumerySeryjneForm(7, 8, 9, nullptr, true, tx, Decimal(2))) << "read-only";
    EXPECT_EQ(serials.Seen.Values.value(QStringLiteral("Quantity")).value<Decimal>(), Decimal(2));
    delete tx;
}

} // namespace

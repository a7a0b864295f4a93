// Offers, orders and invoices turned into one another: every conversion's
// header, lines, line order and profile; what is left to invoice of an
// order; the invoice's values carried into an order; the gross mode; the
// window a new document opens in; a failure half-way.
//
// Every test writes on a transaction connection, as the calling list does,
// and rolls it back at its end.
#include "documents/conversions/DocumentConversions.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "ui/MirtDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using kel::conversions::ConversionWindow;
using kel::conversions::ConvertDocument;
using kel::conversions::OpenConvertedDocument;
using kel::conversions::TConversion;
using kel::test::recorder;
using kel::ui::DialogKind;

namespace {

// Runs the conversions on a transaction connection of its own and reads the results back through
// that same connection, since nobody else can see uncommitted rows. SetUp replaces the current
// user and the company's defaults, which are globals, and TearDown puts them back. Source,
// SourceLine and Profile build a document of any source kind; a test then converts it and compares
// the new header and lines as one line of text. Where a test needs committed data or gives the
// connection away, it steps outside this frame and says so.
class Conversions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder is shared between tests, and several of them count messages from zero.
        recorder().clear();
        kel::test::dataModule();
        // The globals are saved before anything below overwrites them, so that TearDown can
        // restore what was there before the test.
        savedValues = MirtValues;
        savedUser = CurrentUserId;
        savedName = CurrentUserName;
        // The connection comes back as a raw pointer that the fixture now owns. Everything created
        // below through md and the helpers lives in its transaction and vanishes with the
        // rollback.
        tx.reset(OpenTransactionConnection(nullptr, true));
        md.emplace(*tx);
        user = md->user(QStringLiteral("konw"), QStringLiteral("Anna"), QStringLiteral("Nowak"));
        // The new documents are expected to carry this user's id in X_UZYTKOWNIK, and a purchase
        // invoice the name in ODEBRAL.
        CurrentUserId = user;
        CurrentUserName = QStringLiteral("Anna Nowak");
        // The company's defaults, which a source without its own gives way to.
        defaultForm = PaymentForm(QStringLiteral("Przelew 21"), 21);
        defaultAccount = Account(QStringLiteral("11 2222"));
        MirtValues.X_FORMAPLATNOSCI = defaultForm;
        MirtValues.KONTOBANKOWE_DEFAULT = defaultAccount;
        customer = md->customer();
        // Signatures kept with the customer, which an invoice made for that customer must take
        // over.
        exec(QStringLiteral("UPDATE FIRMA SET PODPIS_SPRZEDAJACY = 'Jan Sprzedawca', "
                            "PODPIS_ODBIERAJACY = 'Ewa Odbiorca' WHERE ID = :ID"),
             {customer});
        g1 = Goods(QStringLiteral("G1"));
        g2 = Goods(QStringLiteral("G2"));
    }

    void TearDown() override
    {
        // md works on the connection behind tx, so it goes first.
        md.reset();
        // tx is empty after a test that has handed its connection to a window, so both the pointer
        // and the open transaction are checked before rolling back.
        if (tx && tx->inTransaction())
            tx->exec(QStringLiteral("ROLLBACK"));
        tx.reset();
        MirtValues = savedValues;
        CurrentUserId = savedUser;
        CurrentUserName = savedName;
    }

    // These wrappers tie the shared helpers to tx. A query sent over another connection would not
    // see the rows the test has just written.
    int exec(const QString& Sql, const QVariantList& Params = {}) { return kel::test::exec(*tx, Sql, Params); }
    int number(const QString& Sql, const QVariantList& Params = {})
    {
        return kel::test::value(*tx, Sql, Params).toInt();
    }
    QString text(const QString& Sql, const QVariantList& Params = {}) { return kel::test::text(*tx, Sql, Params); }
    // Appends RETURNING ID itself, so the statement passed in must be an INSERT that does not end
    // with a RETURNING of its own.
    int insert(const QString& Sql, const QVariantList& Params = {})
    {
        return kel::test::value(*tx, Sql + QStringLiteral(" RETURNING ID"), Params).toInt();
    }

    // Duty is a fraction given as text, such as 0.12; left empty, the goods have no rate of their
    // own set here.
    int Goods(const QString& Symbol, const QString& Duty = {})
    {
        kel::test::MasterData::Goods g;
        g.name = QStringLiteral("Towar ") + Symbol;
        g.symbol = Symbol;
        g.dutyRate = Duty;
        return md->goods(g);
    }
    // Days is the payment term that a document made with this form is expected to add to today's
    // date.
    int PaymentForm(const QString& Name, int Days)
    {
        return insert(QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI) VALUES (:N, :D)"), {Name, Days});
    }
    int Account(const QString& Number)
    {
        return insert(QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA, B_AKTYWNE) VALUES ('Bank', :N, 1)"),
                      {Number});
    }

    // What a source document brings along. A form or account of 0 is stored as NULL, which is how
    // a test asks for the company's defaults; the discount is a fraction in text, so 0.05 is five
    // per cent.
    struct Header {
        int form = 0;
        int account = 0;
        bool gross = false;
        QString discount = QStringLiteral("0");
    };
    // An order or offer of the customer, numbered as a saved one is.
    int Source(int Kind) { return Source(Kind, Header{}); }
    // Creates a source of the given kind and returns its id. For an invoice only the form and the
    // account of H are applied; the other kinds take the gross mode and the discount as well.
    int Source(int Kind, const Header& H)
    {
        if (Kind == kel::conversions::ckFS) {
            kel::test::MasterData::Invoice f;
            f.customer = customer;
            f.number = QStringLiteral("FV/7/2031");
            const int fs = md->invoice(f);
            // An invoice is made by the shared helper, which is not given these columns, so they
            // are set afterwards.
            exec(QStringLiteral("UPDATE FS SET IDX = 7, X_FORMAPLATNOSCI = :F, X_KONTOBANKOWE = :K WHERE ID = :ID"),
                 {id(H.form), id(H.account), fs});
            return fs;
        }
        const QString table = TableOf(Kind);
        // ZMW is written without an account. The column, its placeholder and the bound value have
        // to be left out together, or the parameters no longer match the statement.
        const bool account = Kind != kel::conversions::ckZMW;
        // The remark is there to be looked for later: documents made from an order are expected to
        // have an empty one, so the text must not travel along.
        return insert(QStringLiteral("INSERT INTO %1 (NR, IDX, X_FIRMA, DATA, X_FORMAPLATNOSCI, %2 B_BRUTTO, RABAT, "
                                     "X_WALUTA, UWAGI) "
                                     "VALUES ('Z/7/2031', 7, :C, '2031-02-01 10:00', :F, %3 :B, CAST(:R AS numeric), "
                                     "-1, 'uwagi zrodla')")
                          .arg(table, account ? QStringLiteral("X_KONTOBANKOWE,") : QString(),
                               account ? QStringLiteral(":K,") : QString()),
                      account ? QVariantList{customer, id(H.form), id(H.account), H.gross, H.discount}
                              : QVariantList{customer, id(H.form), H.gross, H.discount});
    }
    // A line of a source; Status for order lines (1 open, 4 cancelled).
    int SourceLine(int Kind, int Doc, int GoodsId, const QString& Qty, const QString& Net, int Lp, int Status = 1)
    {
        // Status has no meaning for an invoice line and is ignored in this branch. LP is set by a
        // second statement, since the shared helper is not given one.
        if (Kind == kel::conversions::ckFS) {
            kel::test::MasterData::InvoiceLine l;
            l.goods = GoodsId;
            l.qty = Qty;
            l.netPrice = Net;
            const int line = md->invoiceLine(Doc, l);
            exec(QStringLiteral("UPDATE FS_X_POZYCJA SET LP = :L WHERE ID = :ID"), {Lp, line});
            return line;
        }
        const QString table = TableOf(Kind);
        // Lines of an offer are written without a status; the column, placeholder and value again
        // come and go together.
        const bool status = Kind != kel::conversions::ckOS;
        // The kind's table name is filled in twice, as the line table's prefix and as its column
        // pointing to the header, so X_ZMO in ZMO_X_POZYCJA follows from ZMO alone.
        return insert(QStringLiteral("INSERT INTO %1_X_POZYCJA (X_%1, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO, TRESC%2) "
                                     "VALUES (:D, :L, :T, :V, CAST(:Q AS numeric), CAST(:C AS numeric), 'opis'%3)")
                          .arg(table, status ? QStringLiteral(", X_ZM_STATUS") : QString(),
                               status ? QStringLiteral(", :S") : QString()),
                      status ? QVariantList{Doc, Lp, GoodsId, md->vat23(), Qty, Net, Status}
                             : QVariantList{Doc, Lp, GoodsId, md->vat23(), Qty, Net});
    }
    // The document's profile row, as the document window writes it.
    int Profile(int Kind, int Doc)
    {
        // The link row carries the kind in TYP, because ids of different tables may coincide. A
        // conversion that keeps the profile must therefore write a row with the target's kind and
        // id.
        const int profile = insert(QStringLiteral("INSERT INTO PROFIL (NAZWA) VALUES ('Sklep')"));
        exec(QStringLiteral("INSERT INTO PROFIL_X_DOKUMENT (TYP, X_DOKUMENT, X_PROFIL) VALUES (:T, :D, :P)"),
             {Kind, Doc, profile});
        return profile;
    }

    static QString TableOf(int Kind)
    {
        // Anything not named above falls to OS, so a new kind needs its own case here, or the
        // tests would quietly read the wrong table.
        switch (Kind) {
        case kel::conversions::ckFS: return QStringLiteral("FS");
        case kel::conversions::ckFZ: return QStringLiteral("FZ");
        case kel::conversions::ckZMW: return QStringLiteral("ZMW");
        case kel::conversions::ckZMO: return QStringLiteral("ZMO");
        default: return QStringLiteral("OS");
        }
    }
    // Turns 0 into a null that still has the type int, so the database receives NULL and not a
    // reference to a row with id 0.
    static QVariant id(int Id) { return Id ? QVariant(Id) : QVariant(QMetaType(QMetaType::Int)); }

    // "goods qty link; ..." of a new invoice's lines in their order.
    QString InvoiceLines(int Fs)
    {
        // A line with no link to an order shows 0. Without the COALESCE its text would become
        // NULL, and string_agg would drop the line from the list instead of showing it.
        return text(QStringLiteral("SELECT string_agg(P.LP || ' ' || T.SYMBOL || ' ' || P.ILOSC::numeric(10,2) || ' ' || "
                                   "COALESCE(P.X_ZMO_X_POZYCJA, 0), '; ' ORDER BY P.LP) "
                                   "FROM FS_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR WHERE P.X_FS = :F"),
                    {Fs});
    }

    // Declared before md, so that md is destroyed first even if TearDown has not reset it.
    std::unique_ptr<kel::db::Connection> tx;
    std::optional<kel::test::MasterData> md;
    TMirtValues savedValues;
    int savedUser = 0;
    QString savedName;
    // Ids of rows that exist only inside tx; another connection cannot refer to them.
    int user = 0, customer = 0, defaultForm = 0, defaultAccount = 0, g1 = 0, g2 = 0;
};

// What each conversion makes, written out on its own: the link to the
// source, the invoice flags, whether the profile goes along, whether the
// lines are renumbered, and the window the result opens in.
struct Expected {
    // The conversion under test; its source and target kinds are asked from the code, not repeated
    // here.
    TConversion conversion;
    const char* name;
    const char* link;   // the target header's column naming the source; nullptr for none
    const char* flags;  // B_FS B_PF B_PROFORMA B_ZALICZKA of an invoice
    // Whether the source's profile is expected on the new document; the receipt is the one row
    // without it.
    bool profile;
    // True when the lines are numbered 1, 2, ... anew; false when they keep the numbers of the
    // source.
    bool renumbered;
    int window;
    // The single parameter passed to the window; 0 means that no parameters are passed at all.
    int param;
};

// ZMOFromFS stands apart: it has no column naming its source and keeps the line numbers. Among the
// invoices, the pro forma differs from the advance both in its flag and in the parameter 36 or 37
// given to the same window 3.
constexpr Expected kExpected[] = {
    {TConversion::ReceiptFromZMO, "ReceiptFromZMO", "X_ZMO", "f t f f", false, true, 26, 0},
    {TConversion::FSFromZMO, "FSFromZMO", "X_ZMO", "t f f f", true, true, 3, 0},
    {TConversion::ProFormaFromZMO, "ProFormaFromZMO", "X_ZMO", "t f t f", true, true, 3, 36},
    {TConversion::AdvanceFSFromZMO, "AdvanceFSFromZMO", "X_ZMO", "t f f t", true, true, 3, 37},
    {TConversion::FSFromOS, "FSFromOS", "X_OS", "t f f f", true, true, 3, 0},
    {TConversion::ProFormaFromOS, "ProFormaFromOS", "X_OS", "t f t f", true, true, 3, 36},
    {TConversion::AdvanceFSFromOS, "AdvanceFSFromOS", "X_OS", "t f f t", true, true, 3, 37},
    {TConversion::ZMWFromOS, "ZMWFromOS", "X_OS", nullptr, true, true, 22, 0},
    {TConversion::ZMOFromOS, "ZMOFromOS", "X_OS", nullptr, true, true, 23, 0},
    {TConversion::FZFromZMW, "FZFromZMW", "X_ZMW", nullptr, true, true, 4, 0},
    {TConversion::ZMOFromFS, "ZMOFromFS", nullptr, nullptr, true, false, 23, 0},
    {TConversion::ZMOFromZMW, "ZMOFromZMW", "X_ZMW", nullptr, true, true, 23, 0},
    {TConversion::ZMWFromZMO, "ZMWFromZMO", "X_ZMO", nullptr, true, true, 22, 0},
};

TEST_F(Conversions, EveryConversionMakesAnUnnumberedDocumentWithItsLinesLinkAndProfile)
{
    // A conversion added to the program without a row in the table above fails here, so it cannot
    // go untested unnoticed.
    ASSERT_EQ(kel::conversions::AllConversions().size(), int(std::size(kExpected)));
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.name);
        // Cleared in each round, so that the check for no messages speaks of this conversion
        // alone.
        recorder().clear();
        const int from = kel::conversions::ConversionSourceKind(e.conversion);
        const int to = kel::conversions::ConversionTargetKind(e.conversion);
        const int src = Source(from);
        // Entered out of order: the target lists G2 before G1 either way.
        SourceLine(from, src, g1, QStringLiteral("3"), QStringLiteral("10.00"), 7);
        // G2 is entered second but has the lower number 3. The target must order by number, giving
        // \"1 G2; 2 G1\" when renumbered and \"3 G2; 7 G1\" when not; copying in order of entry
        // would put G1 first.
        SourceLine(from, src, g2, QStringLiteral("2"), QStringLiteral("4.00"), 3);
        const int profile = Profile(from, src);

        const int made = ConvertDocument(e.conversion, src, *tx);

        ASSERT_GT(made, 0);
        EXPECT_EQ(recorder().count(), 0u);
        const QString table = TableOf(to);
        // A new document has the placeholder text for its number and no IDX. The source was saved
        // as Z/7/2031 or FV/7/2031 with IDX 7, so a copied number would show.
        EXPECT_EQ(text(QStringLiteral("SELECT NR || ' ' || COALESCE(IDX, 0) || ' ' || X_FIRMA || ' ' || X_UZYTKOWNIK "
                                      "FROM %1 WHERE ID = :ID").arg(table),
                       {made}),
                  QStringLiteral("- Nowy dokument 0 %1 %2").arg(customer).arg(user));
        if (e.link) {
            EXPECT_EQ(number(QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(QLatin1String(e.link), table),
                             {made}),
                      src);
        }
        // concat_ws writes a boolean as t or f, which is why the table above uses single letters;
        // joining with || would give true or false.
        if (e.flags) {
            EXPECT_EQ(text(QStringLiteral("SELECT concat_ws(' ', B_FS, B_PF, B_PROFORMA, B_ZALICZKA) FROM FS "
                                          "WHERE ID = :ID"),
                           {made}),
                      QLatin1String(e.flags));
        }
        EXPECT_EQ(text(QStringLiteral("SELECT string_agg(P.LP || ' ' || T.SYMBOL || ' ' || P.ILOSC::numeric(10,2), '; ' "
                                      "ORDER BY P.LP) FROM %1_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                      "WHERE P.X_%1 = :ID").arg(table),
                       {made}),
                  e.renumbered ? QStringLiteral("1 G2 2.00; 2 G1 3.00") : QStringLiteral("3 G2 2.00; 7 G1 3.00"));
        // Aggregated rather than read as a single value, so a profile linked twice would show as
        // two ids and a missing one as \"none\".
        EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(string_agg(X_PROFIL::text, ','), 'none') FROM PROFIL_X_DOKUMENT "
                                      "WHERE TYP = :T AND X_DOKUMENT = :D"),
                       {to, made}),
                  e.profile ? QString::number(profile) : QStringLiteral("none"));
        const auto window = ConversionWindow(e.conversion);
        EXPECT_EQ(window.WindowType, e.window);
        EXPECT_EQ(window.Params, e.param ? QVariantList{e.param} : QVariantList{});
    }
}

// Follows one order through three invoices: everything, then the rest, then nothing.
TEST_F(Conversions, AnOrderIsInvoicedOnlyForWhatIsLeftAndNeverForCancelledLines)
{
    const int zmo = Source(kel::conversions::ckZMO);
    const int a = SourceLine(kel::conversions::ckZMO, zmo, g1, QStringLiteral("10"), QStringLiteral("5.00"), 1);
    // Status 4 marks the line as cancelled. It must stay out although none of its quantity has
    // been invoiced.
    SourceLine(kel::conversions::ckZMO, zmo, g2, QStringLiteral("5"), QStringLiteral("5.00"), 2, 4);
    const int g3 = Goods(QStringLiteral("G3"));
    const int c = SourceLine(kel::conversions::ckZMO, zmo, g3, QStringLiteral("2"), QStringLiteral("5.00"), 3);

    const int first = CreateFSFromZMO(zmo, *tx);
    ASSERT_GT(first, 0);
    // The lines are numbered without a gap, so G3 moves from 3 to 2, and each one names the order
    // line it came from. That link is what the remaining quantity is worked out from.
    EXPECT_EQ(InvoiceLines(first), QStringLiteral("1 G1 10.00 %1; 2 G3 2.00 %2").arg(a).arg(c));

    // The first invoice takes only 6 of the 10: the next one gets the 4.
    exec(QStringLiteral("UPDATE FS_X_POZYCJA SET ILOSC = 6 WHERE X_FS = :F AND X_ZMO_X_POZYCJA = :A"), {first, a});
    const int second = CreateFSFromZMO(zmo, *tx);
    ASSERT_GT(second, 0);
    EXPECT_EQ(InvoiceLines(second), QStringLiteral("1 G1 4.00 %1").arg(a));

    // Everything invoiced: an invoice without lines, as a receipt would be.
    const int third = CreateReceiptFromZMO(zmo, *tx);
    ASSERT_GT(third, 0);
    // Counted instead of read through InvoiceLines, since string_agg over no rows gives NULL and
    // not an empty text. The header must still exist and name the order.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {third}), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT X_ZMO FROM FS WHERE ID = :F"), {third}), zmo);
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(Conversions, AnOrderTurnedIntoAnotherOrderLeavesItsCancelledLinesBehind)
{
    // The two conversions between a sales and a purchase order, so the status is checked on the
    // lines of both source tables.
    const TConversion conversions[] = {TConversion::ZMWFromZMO, TConversion::ZMOFromZMW};
    for (TConversion conversion : conversions) {
        const int from = kel::conversions::ConversionSourceKind(conversion);
        const QString table = TableOf(kel::conversions::ConversionTargetKind(conversion));
        SCOPED_TRACE(table.toStdString());
        const int src = Source(from);
        SourceLine(from, src, g1, QStringLiteral("3"), QStringLiteral("10.00"), 1);
        SourceLine(from, src, g2, QStringLiteral("2"), QStringLiteral("4.00"), 2, 4);
        const int made = ConvertDocument(conversion, src, *tx);
        ASSERT_GT(made, 0);
        EXPECT_EQ(text(QStringLiteral("SELECT string_agg(P.LP || ' ' || T.SYMBOL || ' ' || P.ILOSC::numeric(10,2), '; ' "
                                      "ORDER BY P.LP) FROM %1_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                      "WHERE P.X_%1 = :ID").arg(table),
                       {made}),
                  QStringLiteral("1 G1 3.00"));
    }
}

// Of the 8 ordered, 5 stay on the first invoice, so the second gets 8 - 5 = 3. The cancelled line
// appears on neither, and the duty rate 0.12 comes from the goods, since the order line is not
// given one.
TEST_F(Conversions, APurchaseOrderIsInvoicedForWhatIsLeftWithTheGoodsDuty)
{
    const int duty = Goods(QStringLiteral("C1"), QStringLiteral("0.12"));
    const int zmw = Source(kel::conversions::ckZMW);
    const int a = SourceLine(kel::conversions::ckZMW, zmw, duty, QStringLiteral("8"), QStringLiteral("3.00"), 1);
    SourceLine(kel::conversions::ckZMW, zmw, g2, QStringLiteral("1"), QStringLiteral("3.00"), 2, 4);
    const int fz = CreateFZFromZMW(zmw, *tx);
    ASSERT_GT(fz, 0);
    // No line has to be named: the cancelled one was left behind, so this invoice has a single
    // line.
    exec(QStringLiteral("UPDATE FZ_X_POZYCJA SET ILOSC = 5 WHERE X_FZ = :F"), {fz});

    const int rest = CreateFZFromZMW(zmw, *tx);

    ASSERT_GT(rest, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(P.LP || ' ' || T.SYMBOL || ' ' || P.ILOSC::numeric(10,2) || ' ' || "
                                  "P.X_ZMW_X_POZYCJA || ' ' || P.CLO_STAWKA, '; ') "
                                  "FROM FZ_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR WHERE P.X_FZ = :F"),
                   {rest}),
              QStringLiteral("1 C1 3.00 %1 0.12").arg(a));
    // Comparing the dates inside the query avoids the test's own clock. CURRENT_DATE stays the
    // same throughout a transaction in PostgreSQL, so a run across midnight does not change it
    // between the statements here.
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws(' ', NR, ODEBRAL, B_PRINTED, DATA = CURRENT_DATE, "
                                  "DATAWYSTAWIENIA = CURRENT_DATE, TERMINPLATNOSCI = CURRENT_DATE, KURSWALUTY) "
                                  "FROM FZ WHERE ID = :F"),
                   {rest}),
              QStringLiteral("- Nowy dokument Anna Nowak f t t t 1.0000"));
}

// The first case brings its own form and account, the second leaves both NULL and gets the
// company's. The company's form has 21 days, yet the expected term is 0, because the days are
// taken from the source's form and not from the default that replaces it.
TEST_F(Conversions, AnInvoiceHeaderTakesTheSourcesTermsOrTheCompanyDefaults)
{
    const int own = PaymentForm(QStringLiteral("Przelew 7"), 7);
    const int account = Account(QStringLiteral("33 4444"));
    struct Case {
        const char* name;
        Header header;
        int form, days, account;
    } cases[] = {
        {"source's own", {own, account}, own, 7, account},
        // The term follows the source's form: none, so no days.
        {"company's", {}, defaultForm, 0, defaultAccount},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int zmo = Source(kel::conversions::ckZMO, k.header);
        const int fs = CreateFSFromZMO(zmo, *tx);
        ASSERT_GT(fs, 0);
        // Subtracting two dates gives whole days. The brackets make the empty remark visible, and
        // they also tell it from NULL, which concat_ws would leave out altogether.
        EXPECT_EQ(text(QStringLiteral("SELECT concat_ws(' ', X_FORMAPLATNOSCI, TERMINPLATNOSCI - CURRENT_DATE, "
                                      "X_KONTOBANKOWE, DATASPRZEDAZY = CURRENT_DATE, DATA::date = CURRENT_DATE, "
                                      "B_FE, B_WYDANO, ZAREJ, '[' || UWAGI || ']', KURSWALUTY, X_WALUTA, "
                                      "PODPIS_SPRZEDAJACY, PODPIS_ODBIERAJACY) FROM FS WHERE ID = :F"),
                       {fs}),
                  QStringLiteral("%1 %2 %3 t t f f f [] 1.0000 -1 Jan Sprzedawca Ewa Odbiorca")
                      .arg(k.form)
                      .arg(k.days)
                      .arg(k.account));
    }
    // A sales order made from a purchase order has no account to take.
    const int zmw = Source(kel::conversions::ckZMW, {own});
    // The purchase order has its own form of 7 days but no account column, so the result mixes
    // both origins: form and term from the source, account from the company.
    const int zmo = CreateZMOFromZMW(zmw, *tx);
    ASSERT_GT(zmo, 0);
    // DATA = DATADOSTAWY shows that the delivery date starts out equal to the date of the order.
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws(' ', X_FORMAPLATNOSCI, TERMINPLATNOSCI - CURRENT_DATE, "
                                  "X_KONTOBANKOWE, DATA = DATADOSTAWY, '[' || UWAGI || ']', KURSWALUTY) "
                                  "FROM ZMO WHERE ID = :Z"),
                   {zmo}),
              QStringLiteral("%1 7 %2 t [] 1.0000").arg(own).arg(defaultAccount));
}

TEST_F(Conversions, TheGrossModeComesFromTheSourceExceptForAReceipt)
{
    struct Case {
        const char* name;
        TConversion conversion;
        bool companyGross, sourceGross;
        const char* expected;
    } cases[] = {
        // 3 x 12.31 gross is 36.93; 3 x 10.01 net plus 23 % is 36.94: the
        // lines are worked out in the mode the header ends with.
        {"gross order, net company", TConversion::FSFromZMO, false, true, "true 36.93"},
        {"net order, gross company", TConversion::FSFromZMO, true, false, "false 36.94"},
        {"net offer, gross company", TConversion::ProFormaFromOS, true, false, "false 36.94"},
        {"receipt of a net order", TConversion::ReceiptFromZMO, false, false, "true 36.93"},
        {"purchase order of a gross offer", TConversion::ZMWFromOS, false, true, "true 36.93"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The invoice's insert trigger reads the company's choice.
        exec(QStringLiteral("UPDATE MIRT SET B_VATBRUTTO = :B"), {k.companyGross});
        const int from = kel::conversions::ConversionSourceKind(k.conversion);
        Header h;
        h.gross = k.sourceGross;
        const int src = Source(from, h);
        SourceLine(from, src, g1, QStringLiteral("3"), QStringLiteral("10.01"), 1);
        const int made = ConvertDocument(k.conversion, src, *tx);
        ASSERT_GT(made, 0);
        // Joined with ||, a boolean reads true or false, unlike the t and f that concat_ws gives
        // in the other tests.
        EXPECT_EQ(text(QStringLiteral("SELECT B_BRUTTO || ' ' || WARTOSCBRUTTO FROM %1 WHERE ID = :ID")
                           .arg(TableOf(kel::conversions::ConversionTargetKind(k.conversion))),
                       {made}),
                  QLatin1String(k.expected));
    }
}

// Here the values are copied from the invoice, not worked out anew from today's date, the
// company's defaults or the goods.
TEST_F(Conversions, AnOrderFromAnInvoiceCarriesItsValues)
{
    const int eur = md->currency(QStringLiteral("Euro"), QStringLiteral("EUR"));
    const int form = PaymentForm(QStringLiteral("Przelew 14"), 14);
    const int account = Account(QStringLiteral("55 6666"));
    const int fs = Source(kel::conversions::ckFS, {form, account});
    // A foreign currency, an odd rate and past dates, none of which a conversion could arrive at
    // by itself. If any of them were replaced by a default, the texts compared below would differ.
    exec(QStringLiteral("UPDATE FS SET X_WALUTA = :W, KURSWALUTY = 4.3215, DATAKURSU = '2031-02-28', "
                        "TERMINPLATNOSCI = '2031-03-24', UWAGI = 'z faktury', DATA = '2031-03-10 10:00' WHERE ID = :F"),
         {eur, fs});
    SourceLine(kel::conversions::ckFS, fs, g1, QStringLiteral("3"), QStringLiteral("10.15"), 1);
    const int l2 = SourceLine(kel::conversions::ckFS, fs, g2, QStringLiteral("1.5"), QStringLiteral("7.33"), 2);
    // Gives one line a discount, so the comparison also covers a line whose value is not simply
    // quantity times price.
    exec(QStringLiteral("UPDATE FS_X_POZYCJA SET RABAT = 0.10 WHERE ID = :L"), {l2});
    // One query run on both tables, with just the table name changing, so order and invoice are
    // compared column by column. A column added here must exist under the same name in FS and ZMO.
    const QString header = QStringLiteral(
        "SELECT concat_ws(' ', X_FIRMA, DATA, X_WALUTA, KURSWALUTY, DATAKURSU, WARTOSCNETTO, WARTOSCVAT, "
        "WARTOSCBRUTTO, WARTOSCNETTO_PLN, WARTOSCVAT_PLN, WARTOSCBRUTTO_PLN, X_FORMAPLATNOSCI, TERMINPLATNOSCI, "
        "X_KONTOBANKOWE, UWAGI, SPRZEDAWCA_OPIS, NABYWCA_OPIS, B_BRUTTO, RABAT) FROM %1 WHERE ID = :ID");
    // trim_scale drops trailing zeros, so a quantity of 1.5 compares equal even if the two tables
    // keep a different number of decimals.
    const QString lines = QStringLiteral(
        "SELECT string_agg(concat_ws(' ', LP, X_TOWAR, trim_scale(ILOSC), trim_scale(CENANETTO), CENABRUTTO, X_VAT, VAT, RABAT, "
        "WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO, TRESC, COALESCE(X_MAGAZYN, 0)), '; ' ORDER BY LP) "
        "FROM %1_X_POZYCJA WHERE X_%1 = :ID");

    const int zmo = CreateZMOFromFS(fs, *tx);

    ASSERT_GT(zmo, 0);
    EXPECT_EQ(text(header.arg(QStringLiteral("ZMO")), {zmo}), text(header.arg(QStringLiteral("FS")), {fs}));
    EXPECT_EQ(text(lines.arg(QStringLiteral("ZMO")), {zmo}), text(lines.arg(QStringLiteral("FS")), {fs}));
    // Two documents full of zeros would pass the comparison above as well, so this makes sure that
    // there was a value to carry.
    EXPECT_NE(text(QStringLiteral("SELECT WARTOSCBRUTTO_PLN FROM ZMO WHERE ID = :ID"), {zmo}), QStringLiteral("0"));
    // The order's delivery date comes from the invoice's own date, while the user is the one
    // converting. Neither can be part of the shared query, as they are not plain copies of the
    // same column.
    EXPECT_EQ(text(QStringLiteral("SELECT Z.DATADOSTAWY = F.DATA AND Z.X_UZYTKOWNIK = :U FROM ZMO Z, FS F "
                                  "WHERE Z.ID = :Z AND F.ID = :F"),
                   {user, zmo, fs}),
              QStringLiteral("true"));
}

TEST_F(Conversions, ADiscountTypedByHandGoesIntoTheInvoice)
{
    // The header has 5 % and the line below 10 %; the two are added, not applied one after the
    // other, which would give 8.55 a piece instead of 8.50.
    const int zmo = Source(kel::conversions::ckZMO, {0, 0, false, QStringLiteral("0.05")});
    const int line = SourceLine(kel::conversions::ckZMO, zmo, g1, QStringLiteral("2"), QStringLiteral("10.00"), 1);
    exec(QStringLiteral("UPDATE ZMO_X_POZYCJA SET RABAT = 0.10 WHERE ID = :L"), {line});
    // Read from the order itself, so the invoice is compared with what the order really shows and
    // not just with a figure worked out by hand.
    const QString order = text(QStringLiteral("SELECT WARTOSCNETTO FROM ZMO WHERE ID = :Z"), {zmo});

    const int fs = CreateFSFromZMO(zmo, *tx);

    ASSERT_GT(fs, 0);
    // 2 x round(10.00 x (1 - 0.10 - 0.05), 2) = 17.00, as the order has it.
    EXPECT_EQ(order, QStringLiteral("17.00"));
    // Both discounts must arrive in their own places. Folding them into one, or into the price,
    // could give the same 17.00 but would lose what the user typed.
    EXPECT_EQ(text(QStringLiteral("SELECT F.RABAT || ' ' || P.RABAT || ' ' || F.WARTOSCNETTO FROM FS F "
                                  "JOIN FS_X_POZYCJA P ON P.X_FS = F.ID WHERE F.ID = :F"),
                   {fs}),
              QStringLiteral("0.0500 0.1000 17.00"));
}

// A pro forma has number columns of its own, so both pairs are checked: neither the invoice number
// nor the pro forma number may be drawn before the document is saved.
TEST_F(Conversions, AProFormaFromAnOrderOpensUnnumberedInTheInvoiceWindowAsAProForma)
{
    const int zmo = Source(kel::conversions::ckZMO);
    SourceLine(kel::conversions::ckZMO, zmo, g1, QStringLiteral("1"), QStringLiteral("10.00"), 1);
    const int pf = CreateProFormaFromZMO(zmo, *tx);
    ASSERT_GT(pf, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws(' ', NR, COALESCE(IDX, 0), COALESCE(IDXPROFORMA, 0), "
                                  "COALESCE(NRPROFORMA, '-'), B_PROFORMA) FROM FS WHERE ID = :F"),
                   {pf}),
              QStringLiteral("- Nowy dokument 0 0 - t"));
    // Has to exist before the document is opened, so that it records the request in place of a
    // real window.
    kel::test::RecordingOpener opener;

    // release() gives the connection away together with its open transaction. The fixture's tx is
    // empty from here on, which TearDown allows for.
    OpenConvertedDocument(TConversion::ProFormaFromZMO, pf, tx.release(), nullptr);

    ASSERT_EQ(opener.requests.size(), 1u);
    const auto& r = opener.requests.front();
    EXPECT_EQ(r.WindowType, 3);
    EXPECT_EQ(r.Params, QVariantList{36});
    EXPECT_EQ(r.DocumentId, pf);
    EXPECT_TRUE(r.NewDocument);
    EXPECT_TRUE(r.OwnsConnection);
    EXPECT_TRUE(r.InTransaction);
    // Nothing was committed: the window's connection went, and the pro
    // forma with it.
    EXPECT_EQ(kel::test::value(*DM->MirtConnection, QStringLiteral("SELECT COUNT(*) FROM FS WHERE ID = :F"), {pf}).toInt(),
              0);
}

// Refuses an insert at two points of the conversion. In the second case the header and the lines
// are already written when the profile is refused, so they have to be undone too.
TEST_F(Conversions, AFailureHalfWayLeavesNothingAndTheTransactionGoesOn)
{
    struct Case {
        const char* name;
        const char* table; // where the injected refusal fires
    } cases[] = {{"lines", "FS_X_POZYCJA"}, {"profile", "PROFIL_X_DOKUMENT"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        recorder().clear();
        const int zmo = Source(kel::conversions::ckZMO);
        SourceLine(kel::conversions::ckZMO, zmo, g1, QStringLiteral("1"), QStringLiteral("10.00"), 1);
        // Without a profile on the source nothing would be inserted into PROFIL_X_DOKUMENT, and
        // the second case would not fail at all. It has to be written before the trigger exists,
        // or the trigger would refuse it as well.
        Profile(kel::conversions::ckZMO, zmo);
        // PostgreSQL creates functions and triggers within the transaction, so even a test that
        // stops early leaves nothing behind after the rollback.
        exec(QStringLiteral("CREATE FUNCTION TEST_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN RAISE EXCEPTION 'odmowa zapisu'; END $$"));
        exec(QStringLiteral("CREATE TRIGGER TEST_ODMOWA BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION TEST_ODMOWA()")
                 .arg(QLatin1String(k.table)));
        // Counted after the source is ready and just before the conversion, so any difference is
        // the conversion's own doing.
        const int before = number(QStringLiteral("SELECT COUNT(*) FROM FS"));

        EXPECT_EQ(CreateFSFromZMO(zmo, *tx), 0);

        ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
        EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("odmowa zapisu")));
        // This query already shows that the transaction survived: after an error PostgreSQL
        // refuses further statements until the failed part has been rolled back.
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM FS")), before);
        // Looks for lines linked to this order, which a count of headers alone would not reveal.
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA P JOIN ZMO_X_POZYCJA Z "
                                        "ON Z.ID = P.X_ZMO_X_POZYCJA WHERE Z.X_ZMO = :Z"),
                         {zmo}),
                  0);
        // The caller's transaction is usable: the next conversion works.
        exec(QStringLiteral("DROP TRIGGER TEST_ODMOWA ON %1").arg(QLatin1String(k.table)));
        // The next round creates both again under the same names, so trigger and function have to
        // be gone by then; the trigger goes first because it depends on the function.
        exec(QStringLiteral("DROP FUNCTION TEST_ODMOWA()"));
        EXPECT_GT(CreateFSFromZMO(zmo, *tx), 0);
    }
}

// Each conversion has to report the missing source once and return 0. They all share one
// transaction, so none of them may leave it in a failed state for the next.
TEST_F(Conversions, AMissingSourceMakesNothing)
{
    for (TConversion c : kel::conversions::AllConversions()) {
        recorder().clear();
        EXPECT_EQ(ConvertDocument(c, 987654321, *tx), 0);
        EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
    }
    // An id of 0 means that nothing was made. There is then nothing to open, and no connection is
    // needed either.
    EXPECT_EQ(OpenConvertedDocument(TConversion::FSFromOS, 0, nullptr, nullptr), 0);
}

// The rest of an order is read from what is committed: a second
// workstation must not take the same rest while the first one's invoice
// is still open, and must not hang on it either.
TEST_F(Conversions, TwoWorkstationsInvoicingOneOrderNeverTakeTheSameRest)
{
    // Works outside the fixture's transaction: the two workstations are separate connections and
    // can see only committed rows.
    kel::db::Connection& m = *DM->MirtConnection;
    kel::test::MasterData committed(m);
    // The fixture's user, payment form and account exist only in its uncommitted transaction. An
    // invoice made on another connection could not refer to them, so they are switched off here;
    // TearDown restores the globals.
    CurrentUserId = -1;
    MirtValues.X_FORMAPLATNOSCI = 0;
    MirtValues.KONTOBANKOWE_DEFAULT = 0;
    const int k = committed.customer();
    kel::test::MasterData::Goods goods;
    goods.symbol = QStringLiteral("W1");
    const int g = committed.goods(goods);
    const int zmo = kel::test::value(m, QStringLiteral("INSERT INTO ZMO (NR, X_FIRMA, DATA) "
                                                       "VALUES ('Z/9', :K, LOCALTIMESTAMP) RETURNING ID"),
                                     {k}).toInt();
    kel::test::exec(m, QStringLiteral("INSERT INTO ZMO_X_POZYCJA (X_ZMO, LP, X_TOWAR, ILOSC, CENANETTO) "
                                      "VALUES (:Z, 1, :T, 5, 2.00)"),
                    {zmo, g});
    // Changed for this test and set to 30 again by hand at its end, as the fixture's rollback is
    // not relied on for it.
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 1);
    auto a = kel::test::openCompany();
    // Each workstation gets a transaction of its own, as a list opening a new document would have.
    // The first invoice stays uncommitted until the COMMIT further down.
    a->exec(QStringLiteral("BEGIN"));
    const int first = CreateFSFromZMO(zmo, *a);
    ASSERT_GT(first, 0);

    auto b = kel::test::openCompany();
    b->exec(QStringLiteral("BEGIN"));
    // The first invoice is invisible here, so the full 5 would look free. The conversion must
    // notice the other workstation and refuse with a message, instead of invoicing the 5 again.
    EXPECT_EQ(CreateFSFromZMO(zmo, *b), 0);
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("fakturowane na innym stanowisku")));

    // The first invoice is saved: the second workstation, its transaction
    // still usable, now sees that nothing is left.
    a->exec(QStringLiteral("COMMIT"));
    // The same transaction that was refused a moment ago now succeeds. The committed invoice has
    // taken all 5, so a header is made with no lines.
    const int second = CreateFSFromZMO(zmo, *b);
    EXPECT_GT(second, 0);
    EXPECT_EQ(kel::test::value(*b, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {second}).toInt(),
              0);
    // The second invoice is discarded, which leaves only the committed rows to be removed by hand.
    b->exec(QStringLiteral("ROLLBACK"));
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 30);
    // The invoice goes before the order, because it refers to it through X_ZMO.
    kel::test::exec(m, QStringLiteral("DELETE FROM FS WHERE ID = :F"), {first});
    kel::test::exec(m, QStringLiteral("DELETE FROM ZMO WHERE ID = :Z"), {zmo});
}

} // namespace

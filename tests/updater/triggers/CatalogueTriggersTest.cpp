// Row triggers that keep dictionaries and documents in step: the printout
// field (caption and translations) of every invoice mark, sale-date caption
// and invoice title, the single default of the invoice and document marks,
// the issued flag of an invoice as issues are linked and unlinked, the
// quantities a proof of a lease moves, and the issuer's name and party
// texts of proofs, workshop orders, export invoices and exchange issues.
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/CompanyTest.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kel::db::Connection;
using kel::db::Query;
using kel::test::value;
using kel::test::text;
using kel::test::exec;
using kel::test::insertId;

struct Master {
    int language = 0;
    int vat = 0;
    int customer = 0;
    int customer2 = 0;
    int goods = 0;
    int goods2 = 0;
    int warehouse = 0;
    int user = 0;
    int user2 = 0;
};

// Each test runs in a transaction of its own that is rolled back, so that
// the defaults and captions one test sets never reach the next.
class Triggers : public kel::test::RolledBackTest {
protected:
    static void SetUpTestSuite()
    {
        RolledBackTest::SetUpTestSuite();
        db = &c();
    }
    static void TearDownTestSuite()
    {
        db = nullptr;
        RolledBackTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        RolledBackTest::SetUp();
        m.language = insertId(c(), QStringLiteral("INSERT INTO JEZYK (NAZWA) VALUES ('angielski')"));
        m.vat = md().vat23();
        m.customer = md().customer({.name = QStringLiteral("Hurtownia Żak")});
        m.customer2 = md().customer({.name = QStringLiteral("Sklep Łoś")});
        m.goods = md().goods({.name = QStringLiteral("Paleta"), .symbol = QStringLiteral("P1")});
        m.goods2 = md().goods({.name = QStringLiteral("Skrzynka"), .symbol = QStringLiteral("S1")});
        m.warehouse = md().warehouse(QStringLiteral("Główny"), QStringLiteral("MG"));
        m.user = md().user(QStringLiteral("jk"), QStringLiteral("Jan"), QStringLiteral("Kowalski"));
        m.user2 = md().user(QStringLiteral("aw"), QStringLiteral("Anna"), QStringLiteral("Wiśniewska"));
        exec(c(), QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Kel sp. z o.o.', ADRES = 'ul. Długa 1, Gdańsk', NIP = '123'"));
    }

    // The field of a dictionary row and its translations, in one line:
    // kind|Polish text|description|template name|language:translation,...
    static QString field(const QString& table, int id)
    {
        return text(*db,
                    QStringLiteral("SELECT P.TYPDOKUMENTU || '|' || P.POLSKA || '|' || P.OPIS || '|' || P.NAZWA_POLA || '|' "
                                   "|| COALESCE((SELECT string_agg(J.X_JEZYK || ':' || J.TLUMACZENIE, ',' ORDER BY J.X_JEZYK) "
                                   "FROM POLE_JEZYK J WHERE J.X_POLE = P.ID), '') "
                                   "FROM %1 D JOIN POLE P ON P.ID = D.X_POLE WHERE D.ID = :I")
                        .arg(table),
                    {id});
    }

    static int fieldId(const QString& table, int id)
    {
        return value(*db, QStringLiteral("SELECT X_POLE FROM %1 WHERE ID = :I").arg(table), {id}).toInt();
    }

    static int fieldRows(int pole)
    {
        return value(*db, QStringLiteral("SELECT (SELECT count(*) FROM POLE WHERE ID = :P) "
                                         "+ (SELECT count(*) FROM POLE_JEZYK WHERE X_POLE = :P)"),
                     {pole})
            .toInt();
    }

    static int invoice(const QString& extraColumns = {}, const QString& extraValues = {})
    {
        return insertId(*db,
                        QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, X_FIRMA, X_UZYTKOWNIK, DATASPRZEDAZY%1) "
                                       "VALUES (TIMESTAMP '2017-05-11 10:00', true, false, :K, -1, DATE '2017-05-11'%2)")
                            .arg(extraColumns, extraValues),
                        {m.customer});
    }

    static int issue(int goods, const QString& qty)
    {
        const int wz = insertId(*db, QStringLiteral("INSERT INTO WZ (DATA, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK, TYP_WYDANIA) "
                                                    "VALUES (TIMESTAMP '2017-05-11 11:00', :F, :M, -1, 0)"),
                                {m.customer, m.warehouse});
        exec(*db, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                                 "VALUES (:W, :T, CAST(:Q AS numeric), 1, 1)"),
             {wz, goods, qty});
        return wz;
    }

    static inline Connection* db = nullptr;
    static inline Master m;
};

// ---------------------------------------------------------------------------
// Every mark, caption and title owns a field of the sales invoice: created
// with the row (empty, as the launchers insert it), renamed with it, gone
// with it, translations included.
struct FieldCase {
    const char* table;
    const char* description;
};

class DictionaryField : public Triggers, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(DictionaryField, FollowsItsRow)
{
    const QString table = QString::fromLatin1(GetParam().table);
    const QString opis = QString::fromUtf8(GetParam().description);
    const QString lang = QString::number(m.language);

    const int id = insertId(*db, QStringLiteral("INSERT INTO %1 ( NAZWA ) VALUES ( '' )").arg(table));
    EXPECT_EQ(field(table, id), QStringLiteral("3||%1|[]|%2:").arg(opis, lang)) << "new, empty row";
    const int pole = fieldId(table, id);

    exec(*db, QStringLiteral("UPDATE %1 SET NAZWA = :N WHERE ID = :I").arg(table),
         {QStringLiteral("Faktura – płatność zaliczki"), id});
    EXPECT_EQ(field(table, id),
              QStringLiteral("3|Faktura – płatność zaliczki|%1|[FAKTURA – PŁATNOŚĆ ZALICZKI]|%2:").arg(opis, lang))
        << "renamed";
    EXPECT_EQ(fieldId(table, id), pole) << "a rename keeps the field";

    // A typed translation survives a rename of the row.
    exec(*db, QStringLiteral("UPDATE POLE_JEZYK SET TLUMACZENIE = 'Advance invoice' WHERE X_POLE = :P"), {pole});
    exec(*db, QStringLiteral("UPDATE %1 SET NAZWA = 'Faktura zaliczkowa' WHERE ID = :I").arg(table), {id});
    EXPECT_EQ(field(table, id),
              QStringLiteral("3|Faktura zaliczkowa|%1|[FAKTURA ZALICZKOWA]|%2:Advance invoice").arg(opis, lang));

    // An update that leaves the name alone leaves the field alone (a
    // written row would stand at a new place).
    const QString before = text(*db, QStringLiteral("SELECT ctid FROM POLE WHERE ID = :P"), {pole});
    exec(*db, QStringLiteral("UPDATE %1 SET NAZWA = NAZWA WHERE ID = :I").arg(table), {id});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT ctid FROM POLE WHERE ID = :P"), {pole}), before);

    exec(*db, QStringLiteral("DELETE FROM %1 WHERE ID = :I").arg(table), {id});
    EXPECT_EQ(fieldRows(pole), 0) << "the field and its translations go with the row";
}

INSTANTIATE_TEST_SUITE_P(Tables, DictionaryField,
                         ::testing::Values(FieldCase{"FS_OZNACZENIE", "Oznaczenie na fakturze sprzedaży"},
                                           FieldCase{"FS_DATA", "Data na fakturze sprzedaży"},
                                           FieldCase{"FS_NAGLOWEK", "Tytuł dokumentu"},
                                           FieldCase{"FS_ZALICZKOWA_NAGLOWEK", "Tytuł dokumentu"},
                                           FieldCase{"FS_KONCOWA_NAGLOWEK", "Tytuł dokumentu"}));

// Two rows added at once (one statement) get two fields with new ids, and
// the print functions translate through them.
TEST_F(Triggers, EachRowItsOwnFieldAndTheTranslationPrints)
{
    const int before = value(*db, QStringLiteral("SELECT max(ID) FROM POLE")).toInt();
    exec(*db, QStringLiteral("INSERT INTO FS_OZNACZENIE (NAZWA) VALUES ('Oznaczenie A'), ('Oznaczenie B')"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT count(DISTINCT X_POLE) || '/' || bool_and(X_POLE > :B) FROM FS_OZNACZENIE "
                                       "WHERE NAZWA IN ('Oznaczenie A', 'Oznaczenie B')"),
                   {before}),
              QStringLiteral("2/true"));
    const int id = value(*db, QStringLiteral("SELECT ID FROM FS_OZNACZENIE WHERE NAZWA = 'Oznaczenie A'")).toInt();
    exec(*db, QStringLiteral("UPDATE POLE_JEZYK SET TLUMACZENIE = 'Mark A' WHERE X_POLE = :P"), {fieldId(QStringLiteral("FS_OZNACZENIE"), id)});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT GET_TLUMACZENIE_FS_OZNACZENIE(:L, :I)"), {m.language, id}), QStringLiteral("Mark A"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT GET_TLUMACZENIE_FS_OZNACZENIE(-1, :I)"), {id}), QStringLiteral("Oznaczenie A"));
    exec(*db, QStringLiteral("DELETE FROM FS_OZNACZENIE WHERE NAZWA IN ('Oznaczenie A', 'Oznaczenie B')"));
}

// The predefined sale-date caption comes without a field, so a fresh
// database holds only the fixed invoice captions; it prints its name in
// every language until it is first changed, which gives it its field.
TEST_F(Triggers, PredefinedSaleDateCaptionGetsItsFieldWhenChanged)
{
    EXPECT_EQ(text(*db, QStringLiteral("SELECT X_POLE FROM FS_DATA WHERE ID = -1")), QStringLiteral("NULL"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT GET_TLUMACZENIE_FS_DATA(:L, -1)"), {m.language}), QStringLiteral("Data sprzedaży"));
    exec(*db, QStringLiteral("UPDATE FS_DATA SET NAZWA = 'Data sprzedaży' WHERE ID = -1"));
    EXPECT_EQ(field(QStringLiteral("FS_DATA"), -1),
              QStringLiteral("3|Data sprzedaży|Data na fakturze sprzedaży|[DATA SPRZEDAŻY]|%1:").arg(m.language));
    exec(*db, QStringLiteral("UPDATE POLE_JEZYK SET TLUMACZENIE = 'Date of sale' WHERE X_POLE = :P"),
         {fieldId(QStringLiteral("FS_DATA"), -1)});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT GET_TLUMACZENIE_FS_DATA(:L, -1)"), {m.language}), QStringLiteral("Date of sale"));
}

// A name longer than a field's text holds stays whole in its row; the field
// takes what fits instead of failing the save.
TEST_F(Triggers, LongTitleFitsItsField)
{
    const QString title = QString(120, QChar(u'ą'));
    const int id = insertId(*db, QStringLiteral("INSERT INTO FS_NAGLOWEK (NAZWA) VALUES (:N)"), {title});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT length(D.NAZWA) || '|' || length(P.POLSKA) || '|' || length(P.NAZWA_POLA) "
                                       "|| '|' || right(P.NAZWA_POLA, 2) FROM FS_NAGLOWEK D JOIN POLE P ON P.ID = D.X_POLE "
                                       "WHERE D.ID = :I"),
                   {id}),
              QStringLiteral("120|100|100|Ą]"));
    exec(*db, QStringLiteral("UPDATE FS_NAGLOWEK SET NAZWA = :N WHERE ID = :I"), {title + QStringLiteral("x"), id});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT length(NAZWA) FROM FS_NAGLOWEK WHERE ID = :I"), {id}), QStringLiteral("121"));
    exec(*db, QStringLiteral("DELETE FROM FS_NAGLOWEK WHERE ID = :I"), {id});
}

// A mark or caption used by an invoice cannot be deleted, and its field
// stays with it.
struct UsedCase {
    const char* table;
    const char* invoiceColumn;
};

class UsedDictionaryRow : public Triggers, public ::testing::WithParamInterface<UsedCase> {};

TEST_P(UsedDictionaryRow, CannotBeDeletedAndKeepsItsField)
{
    const QString table = QString::fromLatin1(GetParam().table);
    const int id = insertId(*db, QStringLiteral("INSERT INTO %1 (NAZWA) VALUES ('W użyciu')").arg(table));
    const int pole = fieldId(table, id);
    ASSERT_EQ(fieldRows(pole), 2);
    const int fs = invoice(QStringLiteral(", ") + QString::fromLatin1(GetParam().invoiceColumn), QStringLiteral(", %1").arg(id));
    ASSERT_EQ(value(*db, QStringLiteral("SELECT %1 FROM FS WHERE ID = :F").arg(QString::fromLatin1(GetParam().invoiceColumn)),
                    {fs})
                  .toInt(),
              id);

    EXPECT_FALSE(kel::db::RunUnderSavepoint(*db, [&] { exec(*db, QStringLiteral("DELETE FROM %1 WHERE ID = :I").arg(table), {id}); }));
    EXPECT_EQ(fieldId(table, id), pole);
    EXPECT_EQ(fieldRows(pole), 2);
}

INSTANTIATE_TEST_SUITE_P(Tables, UsedDictionaryRow,
                         ::testing::Values(UsedCase{"FS_OZNACZENIE", "X_FS_OZNACZENIE"},
                                           UsedCase{"FS_DATA", "X_FS_DATA"}));

// A row whose field was deleted keeps working: the delete only unlinks it,
// and the next change of the row gives it a new field.
TEST_F(Triggers, RowWithoutFieldGetsANewOne)
{
    const int id = insertId(*db, QStringLiteral("INSERT INTO FS_DATA (NAZWA) VALUES ('Data dostawy')"));
    const int pole = fieldId(QStringLiteral("FS_DATA"), id);
    exec(*db, QStringLiteral("DELETE FROM POLE WHERE ID = :P"), {pole});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT X_POLE FROM FS_DATA WHERE ID = :I"), {id}), QStringLiteral("NULL"));
    exec(*db, QStringLiteral("UPDATE FS_DATA SET NAZWA = 'Data wydania' WHERE ID = :I"), {id});
    EXPECT_EQ(field(QStringLiteral("FS_DATA"), id),
              QStringLiteral("3|Data wydania|Data na fakturze sprzedaży|[DATA WYDANIA]|%1:").arg(m.language));
    exec(*db, QStringLiteral("DELETE FROM FS_DATA WHERE ID = :I"), {id});
}

// ---------------------------------------------------------------------------
// One default at a time, whichever way a row becomes the default.
TEST_F(Triggers, OneDefaultInvoiceMark)
{
    const auto defaults = [] {
        return text(*db, QStringLiteral("SELECT COALESCE(string_agg(NAZWA, ',' ORDER BY ID), '') FROM FS_OZNACZENIE "
                                        "WHERE B_DOMYSLNY"));
    };
    const int a = insertId(*db, QStringLiteral("INSERT INTO FS_OZNACZENIE (NAZWA, B_DOMYSLNY) VALUES ('Dom A', true)"));
    EXPECT_EQ(defaults(), QStringLiteral("Dom A"));
    const int b = insertId(*db, QStringLiteral("INSERT INTO FS_OZNACZENIE (NAZWA, B_DOMYSLNY) VALUES ('Dom B', true)"));
    EXPECT_EQ(defaults(), QStringLiteral("Dom B")) << "a new default takes it over";
    insertId(*db, QStringLiteral("INSERT INTO FS_OZNACZENIE (NAZWA) VALUES ('Dom C')"));
    EXPECT_EQ(defaults(), QStringLiteral("Dom B")) << "a plain new mark changes nothing";
    // As the mark editor saves: name and flag in one statement.
    exec(*db, QStringLiteral("UPDATE FS_OZNACZENIE SET NAZWA = 'Dom A', B_DOMYSLNY = true WHERE ID = :I"), {a});
    EXPECT_EQ(defaults(), QStringLiteral("Dom A"));
    EXPECT_EQ(value(*db, QStringLiteral("SELECT X_FS_OZNACZENIE FROM FS WHERE ID = :F"), {invoice()}).toInt(), a)
        << "a new invoice takes the default mark";
    exec(*db, QStringLiteral("UPDATE FS_OZNACZENIE SET B_DOMYSLNY = false WHERE ID = :I"), {a});
    EXPECT_EQ(defaults(), QString()) << "the default can be taken off";
    exec(*db, QStringLiteral("UPDATE FS_OZNACZENIE SET B_DOMYSLNY = true WHERE ID = :I"), {b});
    EXPECT_EQ(defaults(), QStringLiteral("Dom B"));
}

TEST_F(Triggers, OneDefaultDocumentMark)
{
    exec(*db, QStringLiteral("INSERT INTO OZNACZENIE_DOKUMENTU (ID, OZNACZENIE, B_DOMYSLNY) VALUES (0, 'Oryginał/Kopia', true), "
                             "(1, 'Oryginał + Kopia', false), (2, 'Bez napisu', NULL), (3, 'Oryginał', false), "
                             "(4, 'Kopia', false) ON CONFLICT (ID) DO NOTHING"));
    const auto defaults = [] {
        return text(*db, QStringLiteral("SELECT COALESCE(string_agg(ID::text, ',' ORDER BY ID), '') FROM OZNACZENIE_DOKUMENTU "
                                        "WHERE B_DOMYSLNY"));
    };
    // As the program sets the default: only the chosen row is written.
    for (const char* id : {"3", "2", "2", "0"}) {
        exec(*db, QStringLiteral("UPDATE OZNACZENIE_DOKUMENTU SET B_DOMYSLNY = TRUE WHERE ID=%1").arg(QLatin1String(id)));
        EXPECT_EQ(defaults(), QString::fromLatin1(id));
    }
}

// ---------------------------------------------------------------------------
// The issued flag of an invoice of 3 units: linking an issue sets it when
// the issue holds the invoice's quantity, unlinking clears it.
struct IssuedCase {
    const char* issued;
    bool flagAfterLink;
};

class IssuedFlag : public Triggers, public ::testing::WithParamInterface<IssuedCase> {};

TEST_P(IssuedFlag, FollowsTheLinkedIssues)
{
    const int fs = invoice();
    exec(*db, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) VALUES (:F, 1, :T, :V, 3, 10)"),
         {fs, m.goods, m.vat});
    const auto flag = [fs] { return text(*db, QStringLiteral("SELECT B_WYDANO FROM FS WHERE ID = :F"), {fs}); };
    ASSERT_EQ(flag(), QStringLiteral("false"));

    const int wz = issue(m.goods, QString::fromLatin1(GetParam().issued));
    exec(*db, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
    EXPECT_EQ(flag(), GetParam().flagAfterLink ? QStringLiteral("true") : QStringLiteral("false"));

    exec(*db, QStringLiteral("DELETE FROM WZ_X_FS WHERE X_WZ = :W AND X_FS = :F"), {wz, fs});
    EXPECT_EQ(flag(), QStringLiteral("false"));
}

INSTANTIATE_TEST_SUITE_P(Quantities, IssuedFlag,
                         ::testing::Values(IssuedCase{"3", true}, IssuedCase{"5", true}, IssuedCase{"2", false}));

// A second issue that changes nothing does not write the invoice, and
// deleting an issue (its links go with it) clears the flag.
TEST_F(Triggers, IssuedFlagWritesTheInvoiceOnlyOnChange)
{
    const int fs = invoice();
    exec(*db, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) VALUES (:F, 1, :T, :V, 2, 10)"),
         {fs, m.goods, m.vat});
    const int wz1 = issue(m.goods, QStringLiteral("2"));
    exec(*db, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz1, fs});
    const QString version = text(*db, QStringLiteral("SELECT ctid FROM FS WHERE ID = :F"), {fs});
    const int wz2 = issue(m.goods2, QStringLiteral("1"));
    exec(*db, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz2, fs});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT ctid FROM FS WHERE ID = :F"), {fs}), version) << "the invoice was not written";
    EXPECT_EQ(text(*db, QStringLiteral("SELECT B_WYDANO FROM FS WHERE ID = :F"), {fs}), QStringLiteral("true"));

    exec(*db, QStringLiteral("DELETE FROM WZ WHERE ID = :W"), {wz1});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT B_WYDANO FROM FS WHERE ID = :F"), {fs}), QStringLiteral("false"));
}

// A pro forma issues nothing, so any link leaves it issued.
TEST_F(Triggers, ProFormaCountsAsIssued)
{
    const int fs = invoice(QStringLiteral(", B_PROFORMA"), QStringLiteral(", true"));
    exec(*db, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) VALUES (:F, 1, :T, :V, 4, 10)"),
         {fs, m.goods, m.vat});
    exec(*db, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {issue(m.goods2, QStringLiteral("1")), fs});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT B_WYDANO FROM FS WHERE ID = :F"), {fs}), QStringLiteral("true"));
}

// ---------------------------------------------------------------------------
// Proofs of a lease: what the customer holds before a line (ILOSCPRZEDW),
// and typed quantities moving the lease and the lease's issue.
class LeaseProof : public Triggers {
protected:
    struct Lease {
        int dz = 0;
        int wz = 0;
        int dd = 0;
    };

    // A lease holding 8 of the goods and 2 of the other goods, its issue
    // with the same lines, and a proof belonging to that issue.
    static Lease lease()
    {
        Lease l;
        static int number = 0;
        l.dz = insertId(*db, QStringLiteral("INSERT INTO DZ (NR, X_FIRMA, DATA) VALUES (:N, :F, TIMESTAMP '2017-05-01 09:00')"),
                        {QStringLiteral("DZ/%1/2017").arg(++number), m.customer});
        exec(*db, QStringLiteral("INSERT INTO DZ_X_POZYCJA (X_DZ, X_TOWAR, ILOSC, CENANETTO) VALUES (:D, :T, 8, 1), (:D, :U, 2, 1)"),
             {l.dz, m.goods, m.goods2});
        l.wz = issue(m.goods, QStringLiteral("8"));
        exec(*db, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, CENANETTO, LP) VALUES (:W, :T, 2, 1, 2)"),
             {l.wz, m.goods2});
        exec(*db, QStringLiteral("INSERT INTO WZ_X_DZ (X_WZ, X_DZ) VALUES (:W, :D)"), {l.wz, l.dz});
        l.dd = insertId(*db, QStringLiteral("INSERT INTO DD (IDX, NR, DATA, X_FIRMA, X_UZYTKOWNIK, X_WZ) "
                                            "VALUES (1, '1/2017', TIMESTAMP '2017-05-02 09:00', :F, :U, :W)"),
                        {m.customer, m.user, l.wz});
        return l;
    }

    // Lease quantity and issue quantity of a goods item, "lease/issue".
    static QString held(const Lease& l, int goods)
    {
        return text(*db, QStringLiteral("(SELECT SUM(ILOSC) FROM DZ_X_POZYCJA WHERE X_DZ = :D AND X_TOWAR = :T)::text || '/' || "
                                        "(SELECT SUM(ILOSC) FROM WZ_X_TOWAR WHERE X_WZ = :W AND X_TOWAR = :T)::text"),
                    {l.dz, goods, l.wz});
    }
};

TEST_F(LeaseProof, TakenBackLowersTheLeaseAndItsIssue)
{
    const Lease l = lease();
    const int row = insertId(*db, QStringLiteral("INSERT INTO DD_X_TOWAR (X_DD, X_TOWARP, ILOSCP) VALUES (:D, :T, 0)"),
                             {l.dd, m.goods});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT ILOSCPRZEDW FROM DD_X_TOWAR WHERE ID = :I"), {row}), QStringLiteral("8.000"));
    EXPECT_EQ(held(l, m.goods), QStringLiteral("8.000/8.000"));

    exec(*db, QStringLiteral("UPDATE DD_X_TOWAR SET ILOSCP = 5 WHERE ID = :I"), {row});
    EXPECT_EQ(held(l, m.goods), QStringLiteral("3.000/3.000"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT ILOSCPRZEDW FROM DD_X_TOWAR WHERE ID = :I"), {row}), QStringLiteral("8.000"));
    exec(*db, QStringLiteral("UPDATE DD_X_TOWAR SET ILOSCP = 4 WHERE ID = :I"), {row});
    EXPECT_EQ(held(l, m.goods), QStringLiteral("4.000/4.000")) << "a corrected return moves by the difference";
    EXPECT_EQ(held(l, m.goods2), QStringLiteral("2.000/2.000")) << "other goods stay";
}

TEST_F(LeaseProof, HandedOverRaisesTheLeaseAndItsIssue)
{
    const Lease l = lease();
    // Written with its quantity, as the invoice path writes it: the line
    // records what the lease held and moves nothing; the path then raises
    // the lease and its issue itself.
    const int given = insertId(*db, QStringLiteral("INSERT INTO DD_X_TOWAR (X_DD, X_TOWARW, ILOSCW) VALUES (:D, :T, 6)"),
                               {l.dd, m.goods2});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT ILOSCPRZEDW FROM DD_X_TOWAR WHERE ID = :I"), {given}), QStringLiteral("2.000"));
    EXPECT_EQ(held(l, m.goods2), QStringLiteral("2.000/2.000"));
    exec(*db, QStringLiteral("UPDATE DZ_X_POZYCJA SET ILOSC = ILOSC + 6 WHERE X_DZ = :D AND X_TOWAR = :T"), {l.dz, m.goods2});
    exec(*db, QStringLiteral("UPDATE WZ_X_TOWAR SET ILOSC = ILOSC + 6 WHERE X_WZ = :W AND X_TOWAR = :T"), {l.wz, m.goods2});

    exec(*db, QStringLiteral("UPDATE DD_X_TOWAR SET ILOSCW = 7 WHERE ID = :I"), {given});
    EXPECT_EQ(held(l, m.goods2), QStringLiteral("9.000/9.000"));

    // Another goods item on the same line: the old one gives back what the
    // line held, the new one takes the line's quantity.
    exec(*db, QStringLiteral("UPDATE DD_X_TOWAR SET X_TOWARW = :T WHERE ID = :I"), {m.goods, given});
    EXPECT_EQ(held(l, m.goods2), QStringLiteral("2.000/2.000"));
    EXPECT_EQ(held(l, m.goods), QStringLiteral("15.000/15.000"));

    // An empty ILOSCPRZEDW is filled again from the lease.
    exec(*db, QStringLiteral("UPDATE DD_X_TOWAR SET ILOSCPRZEDW = NULL WHERE ID = :I"), {given});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT ILOSCPRZEDW FROM DD_X_TOWAR WHERE ID = :I"), {given}), QStringLiteral("15.000"));
}

// A proof written by hand has no issue: its quantities move nothing.
TEST_F(LeaseProof, ProofOutsideALeaseMovesNothing)
{
    const Lease l = lease();
    const int dd = insertId(*db, QStringLiteral("INSERT INTO DD (IDX, NR, DATA, X_FIRMA, X_UZYTKOWNIK) "
                                                "VALUES (2, '2/2017', TIMESTAMP '2017-05-03 09:00', :F, :U)"),
                            {m.customer, m.user});
    const int row = insertId(*db, QStringLiteral("INSERT INTO DD_X_TOWAR (X_DD, X_TOWARP, ILOSCP) VALUES (:D, :T, 0)"),
                             {dd, m.goods});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT ILOSCPRZEDW FROM DD_X_TOWAR WHERE ID = :I"), {row}), QStringLiteral("0.000"));
    exec(*db, QStringLiteral("UPDATE DD_X_TOWAR SET ILOSCP = 5 WHERE ID = :I"), {row});
    EXPECT_EQ(held(l, m.goods), QStringLiteral("8.000/8.000"));
}

// ---------------------------------------------------------------------------
// The issuer's name of document headers: from the user when left empty, a
// name given by the program kept, and the new user's name when the user
// changes while the name is left alone.
class IssuerName : public Triggers, public ::testing::WithParamInterface<const char*> {};

TEST_P(IssuerName, FromTheIssuingUser)
{
    const QString table = QString::fromLatin1(GetParam());
    const auto name = [&table](int id) {
        return text(*db, QStringLiteral("SELECT IMIENAZWISKO FROM %1 WHERE ID = :I").arg(table), {id});
    };
    const int a = insertId(*db, QStringLiteral("INSERT INTO %1 (DATA, X_UZYTKOWNIK) VALUES (localtimestamp, :U)").arg(table),
                           {m.user});
    EXPECT_EQ(name(a), QStringLiteral("Jan Kowalski"));
    const int b = insertId(*db, QStringLiteral("INSERT INTO %1 (DATA, X_UZYTKOWNIK, IMIENAZWISKO) VALUES (localtimestamp, :U, '')")
                                    .arg(table),
                           {m.user});
    EXPECT_EQ(name(b), QStringLiteral("Jan Kowalski")) << "an empty name counts as none";
    const int c = insertId(*db, QStringLiteral("INSERT INTO %1 (DATA, X_UZYTKOWNIK, IMIENAZWISKO) "
                                               "VALUES (localtimestamp, :U, 'J. Kowalski')")
                                    .arg(table),
                           {m.user});
    EXPECT_EQ(name(c), QStringLiteral("J. Kowalski"));

    exec(*db, QStringLiteral("UPDATE %1 SET X_UZYTKOWNIK = :U WHERE ID = :I").arg(table), {m.user2, c});
    EXPECT_EQ(name(c), QStringLiteral("Anna Wiśniewska"));
    exec(*db, QStringLiteral("UPDATE %1 SET X_UZYTKOWNIK = :U, IMIENAZWISKO = 'Kierownik' WHERE ID = :I").arg(table), {m.user, c});
    EXPECT_EQ(name(c), QStringLiteral("Kierownik"));
    exec(*db, QStringLiteral("UPDATE %1 SET IMIENAZWISKO = NULL WHERE ID = :I").arg(table), {c});
    EXPECT_EQ(name(c), QStringLiteral("Jan Kowalski"));
}

INSTANTIATE_TEST_SUITE_P(Tables, IssuerName, ::testing::Values("DD", "UZ", "FSE"));

// A proof's party texts: the company in its warehouse-document form, the
// customer as chosen after the proof was inserted, a text of its own kept.
TEST_F(Triggers, ProofPartyTexts)
{
    const int dd = insertId(*db, QStringLiteral("INSERT INTO DD (IDX, NR, DATA, X_UZYTKOWNIK) VALUES (5, '5/2017', localtimestamp, :U)"),
                            {m.user});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT (SPRZEDAWCA_OPIS = DanePodmiotuDokMagazyn())::text || '|' || "
                                       "(SPRZEDAWCA_OPIS LIKE 'Kel sp. z o.o.%')::text || '|' || COALESCE(NABYWCA_OPIS, 'NULL') "
                                       "FROM DD WHERE ID = :I"),
                   {dd}),
              QStringLiteral("true|true|NULL"));

    const auto buyer = [dd] { return text(*db, QStringLiteral("SELECT NABYWCA_OPIS FROM DD WHERE ID = :I"), {dd}); };
    exec(*db, QStringLiteral("UPDATE DD SET X_FIRMA = :F WHERE ID = :I"), {m.customer, dd});
    EXPECT_TRUE(buyer().startsWith(QStringLiteral("Hurtownia Żak"))) << buyer().toStdString();
    exec(*db, QStringLiteral("UPDATE DD SET X_FIRMA = :F WHERE ID = :I"), {m.customer2, dd});
    EXPECT_TRUE(buyer().startsWith(QStringLiteral("Sklep Łoś"))) << buyer().toStdString();
    exec(*db, QStringLiteral("UPDATE DD SET ODEBRAL = 'Kierowca' WHERE ID = :I"), {dd});
    EXPECT_TRUE(buyer().startsWith(QStringLiteral("Sklep Łoś"))) << "other changes keep the text";
    exec(*db, QStringLiteral("UPDATE DD SET X_FIRMA = :F, NABYWCA_OPIS = 'Odbiorca ręczny' WHERE ID = :I"), {m.customer, dd});
    EXPECT_EQ(buyer(), QStringLiteral("Odbiorca ręczny"));
}

// An exchange issue always has a date: the current time when written
// without one, the old one when an update empties it.
TEST_F(Triggers, ExchangeIssueKeepsItsDate)
{
    const int wt = insertId(*db, QStringLiteral("INSERT INTO WT (NR, DATA, X_FIRMA) VALUES ('1/2017', NULL, :F)"), {m.customer});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT DATA IS NOT NULL AND DATA > localtimestamp - interval '1 hour' FROM WT WHERE ID = :I"),
                   {wt}),
              QStringLiteral("true"));
    exec(*db, QStringLiteral("UPDATE WT SET DATA = TIMESTAMP '2017-06-01 12:00' WHERE ID = :I"), {wt});
    exec(*db, QStringLiteral("UPDATE WT SET DATA = NULL, UWAGI = 'x' WHERE ID = :I"), {wt});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT DATA FROM WT WHERE ID = :I"), {wt}), QStringLiteral("2017-06-01 12:00:00"));
}

} // namespace

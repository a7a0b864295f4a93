// The search tools over committed documents: the numbers missing from the
// numbering of one year (per series, per cash desk, across the invoices'
// change date, a failing kind shown while the others are searched, two
// workstations at once), and the item search over the lines of one kind
// or every kind, by words in any order and by serial number, opening the
// document of the row.
#include "lists/search/DokumentLuki.h"
#include "lists/search/ItemSearchQueries.h"
#include "lists/search/ListPozycjeFiltr.h"
#include "lists/search/NumberingGaps.h"
#include "lists/search/SearchWindows.h"
#include "lists/sales/ListFaktury.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/SqlHelpers.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace kel::test;

namespace {

// Gives each test a customer, a database connection and helpers that write documents with a chosen
// index. The gap search compares IDX within a year, so each numbering test uses a year of its own
// and the documents of one do not fill or open gaps in another. Expected group names are read from
// the database instead of being spelled out.
class SearchTools : public ::testing::Test {
protected:
    // Has to run before SetUp(), which takes its connection from DM.
    static void SetUpTestSuite() { dataModule(); }

    void SetUp() override
    {
        recorder().clear();
        c = DM->MirtConnection;
        md.emplace(*c);
        customer = md->customer({.name = QStringLiteral("Hurtownia Żuraw"), .shortName = QStringLiteral("Żuraw")});
        // A change date would split the invoices of its year into two series, so each test starts
        // without one.
        exec(*c, QStringLiteral("UPDATE MIRT SET ZMIANANR_DATA = NULL"));
    }
    void TearDown() override
    {
        // Repeated here because a test that sets the date may stop early on a failed assertion.
        exec(*c, QStringLiteral("UPDATE MIRT SET ZMIANANR_DATA = NULL"));
        md.reset();
    }

    // A sales invoice (or pro forma) of the day numbered Idx.
    int invoice(const QString& Day, int Idx, bool Proforma = false)
    {
        // The index is written separately after the invoice is made, because the search goes by
        // IDX and not by the printed number. The year in the number is the first four characters
        // of the day, so index 4 on 2051-02-10 gives "4/2051".
        MasterData::Invoice inv;
        inv.customer = customer;
        inv.date = Day + QStringLiteral(" 10:00");
        inv.number = QStringLiteral("%1/%2").arg(Idx).arg(Day.left(4));
        inv.proforma = Proforma;
        const int fs = md->invoice(inv);
        exec(*c, QStringLiteral("UPDATE FS SET IDX = :I WHERE ID = :F"), {Idx, fs});
        return fs;
    }
    // A warehouse receipt in PZ, document kind 10; the subtype decides which series it is numbered
    // in.
    int receipt(int Year, int Idx, int Subtype)
    {
        MasterData::Receipt r;
        r.warehouse = warehouse();
        r.date = QStringLiteral("%1-03-01 10:00").arg(Year);
        r.subtype = Subtype;
        const int pz = md->receipt(r);
        exec(*c, QStringLiteral("UPDATE PZ SET IDX = :I WHERE ID = :P"), {Idx, pz});
        return pz;
    }
    // Written straight into KP, kind 7. The desk is part of the series, so the same index may
    // occur once at each desk.
    void cashReceipt(int Year, int Idx, int Desk)
    {
        exec(*c, QStringLiteral("INSERT INTO KP (DATA, NR, IDX, KWOTA, X_KASA) VALUES (CAST(:D AS timestamp), :N, :I, "
                                "10, :K)"),
             {QStringLiteral("%1-04-01 10:00").arg(Year), QStringLiteral("%1/%2").arg(Idx).arg(Year), Idx, Desk});
    }
    // Made on first use and then shared within the test; 0 means there is none yet.
    int warehouse()
    {
        if (!m_warehouse)
            m_warehouse = md->warehouse(QStringLiteral("Magazyn główny"));
        return m_warehouse;
    }
    QString abbreviation(int Kind, int Subtype)
    {
        return value(*c, QStringLiteral("SELECT GetSkrotTypuDokumentu(:K, :S)"), {Kind, Subtype}).toString();
    }
    // The gaps found as "group: numbers".
    static QStringList described(const kel::gaps::TGapSearch& Search)
    {
        // A new entry starts whenever the group differs from that of the last one, so the gaps of
        // a group must come next to each other; a group that came back later would show up twice
        // and fail the comparison. The colon is part of the test for the group, so a name that
        // merely begins another, as a desk's group begins with the plain abbreviation, is not
        // mistaken for it.
        QStringList out;
        for (const kel::gaps::TGap& g : Search.Gaps) {
            if (out.isEmpty() || !out.last().startsWith(g.Document + QStringLiteral(":")))
                out << g.Document + QStringLiteral(":");
            out.last() += QLatin1Char(' ') + g.Number;
        }
        return out;
    }

    // Borrowed from the data module, which the tests share, so it is never deleted here.
    kel::db::Connection* c = nullptr;
    // Optional so that it can be built anew in SetUp(), once the connection is known, and ended in
    // TearDown().
    std::optional<MasterData> md;
    int customer = 0;
    int m_warehouse = 0;
};

} // namespace

// ---------------------------------------------------------------- numbering gaps

TEST_F(SearchTools, EachSeriesReportsTheNumbersMissingBelowItsLargest)
{
    constexpr int year = 2051;
    for (int idx : {1, 2, 4, 7})
        invoice(QStringLiteral("%1-02-10").arg(year), idx);
    // Pro formas number apart: 1 and 3 taken, 2 missing.
    invoice(QStringLiteral("%1-02-11").arg(year), 1, true);
    // The pro formas take 1 and 3, numbers the invoices use as well. In one shared series their
    // missing 2 would be hidden by invoice 2.
    invoice(QStringLiteral("%1-02-11").arg(year), 3, true);
    // Another year's invoice fills nothing of this one.
    invoice(QStringLiteral("%1-02-10").arg(year + 1), 3);
    // Each receipt subtype numbers apart.
    receipt(year, 2, 0);
    // Subtype 0 holds just 2, so 1 is missing; subtype 1 holds 1 and 3, so 2 is missing. Taken
    // together they would show no gap at all.
    receipt(year, 1, 1);
    receipt(year, 3, 1);
    // Each cash desk numbers its receipts apart.
    const int shop = insertId(*c, QStringLiteral("INSERT INTO KASA (NAZWA, SYMBOL, X_WALUTA) VALUES ('Sklep', 'SKL', -1)"));
    // The same pattern for the desks: desk -1 lacks 1 and the shop lacks 2, although 1, 2 and 3
    // are all in use between them.
    cashReceipt(year, 2, -1);
    cashReceipt(year, 1, shop);
    cashReceipt(year, 3, shop);

    const kel::gaps::TGapSearch found = kel::gaps::FindNumberingGaps(*c, year);
    EXPECT_TRUE(found.Errors.isEmpty()) << found.Errors.join(QLatin1Char('\n')).toStdString();
    const QString y = QString::number(year);
    // The symbol of the home desk depends on the company's data. When it is blank the group is
    // named by the abbreviation alone, and the expected list below allows for both.
    const QString homeDesk =
        value(*c, QStringLiteral("SELECT COALESCE(NULLIF(TRIM(SYMBOL), ''), '') FROM KASA WHERE ID = -1")).toString();
    const QString kp = abbreviation(7, 0);
    // The order counts here: the groups come by kind and then by subtype or desk, and the numbers
    // rise within a group. Invoices 1, 2, 4 and 7 lack 3, 5 and 6; nothing above the largest
    // number is reported.
    EXPECT_EQ(described(found),
              (QStringList{abbreviation(3, 0) + QStringLiteral(": 3/%1 5/%1 6/%1").arg(y),
                           abbreviation(3, 2) + QStringLiteral(": 2/%1").arg(y),
                           (homeDesk.isEmpty() ? kp : kp + QLatin1Char(' ') + homeDesk) + QStringLiteral(": 1/%1").arg(y),
                           kp + QStringLiteral(" SKL: 2/%1").arg(y),
                           abbreviation(10, 0) + QStringLiteral(": 1/%1").arg(y),
                           abbreviation(10, 1) + QStringLiteral(": 2/%1").arg(y)}));
    // A year without documents has no gaps.
    EXPECT_TRUE(kel::gaps::FindNumberingGaps(*c, year + 5).Gaps.isEmpty());
}

TEST_F(SearchTools, InvoicesAreSearchedApartBeforeAndAfterAChangeDateInTheYear)
{
    constexpr int year = 2053;
    // Numbered afresh after 30 June.
    for (int idx : {1, 3})
        invoice(QStringLiteral("%1-03-01").arg(year), idx);
    // Dated on the change day itself, which still belongs to the old numbering, although the
    // invoice is from 10:00 and not midnight.
    invoice(QStringLiteral("%1-06-30").arg(year), 4);
    for (int idx : {2, 6})
        invoice(QStringLiteral("%1-07-01").arg(year), idx);
    exec(*c, QStringLiteral("UPDATE MIRT SET ZMIANANR_DATA = CAST(:D AS date)"), {QDate(year, 6, 30)});
    const QString fv = abbreviation(3, 0);
    const QString y = QString::number(year);
    // Up to the change date 1, 3 and 4 are taken, so 2 is missing. After it 2 and 6 are taken, so
    // 1, 3, 4 and 5 are missing, including numbers used before the change.
    EXPECT_EQ(described(kel::gaps::FindNumberingGaps(*c, year)),
              (QStringList{fv + QStringLiteral(" do 30.06.%1: 2/%1").arg(y),
                           fv + QStringLiteral(" po 30.06.%1: 1/%1 3/%1 4/%1 5/%1").arg(y)}));

    // A change date in another year leaves one series.
    exec(*c, QStringLiteral("UPDATE MIRT SET ZMIANANR_DATA = CAST(:D AS date)"), {QDate(year - 1, 6, 30)});
    // Taken as one series, 1, 2, 3, 4 and 6 leave just 5.
    EXPECT_EQ(described(kel::gaps::FindNumberingGaps(*c, year)), QStringList{fv + QStringLiteral(": 5/%1").arg(y)});
}

TEST_F(SearchTools, TwoWorkstationsSearchAtOnceEachSeeingItsOwnDocuments)
{
    constexpr int year = 2055;
    invoice(QStringLiteral("%1-02-10").arg(year), 1);
    invoice(QStringLiteral("%1-02-10").arg(year), 4);
    // The other workstation is saving invoice 2 and has not committed yet.
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    // The inner call runs first and saves the invoice with index 9 through the shared connection;
    // the other connection then changes it to 2 inside its open transaction. Until that commits,
    // the two sides see a different index on the same row.
    exec(*other, QStringLiteral("UPDATE FS SET IDX = 2 WHERE ID = :F"), {invoice(QStringLiteral("%1-02-11").arg(year), 9)});
    const QString fv = abbreviation(3, 0);

    const kel::gaps::TGapSearch here = kel::gaps::FindNumberingGaps(*c, year);
    const kel::gaps::TGapSearch there = kel::gaps::FindNumberingGaps(*other, year);
    // This side sees 1, 4 and 9, so 2, 3 and 5 to 8 are missing. The other sees 1, 2 and 4 and
    // lacks only 3.
    EXPECT_EQ(described(here), QStringList{fv + QStringLiteral(": 2/%1 3/%1 5/%1 6/%1 7/%1 8/%1").arg(year)});
    EXPECT_EQ(described(there), QStringList{fv + QStringLiteral(": 3/%1").arg(year)});
    // The search wrote nothing and left the other transaction open with
    // what it holds.
    EXPECT_TRUE(other->inTransaction());
    EXPECT_EQ(value(*other, QStringLiteral("SELECT COUNT(*) FROM FS WHERE IDX = 2 AND DATA >= CAST(:D AS timestamp)"),
                    {QStringLiteral("%1-01-01").arg(year)})
                  .toInt(),
              1);
    // Returns the invoice to index 9 and ends the transaction before the fixture is taken down.
    RollbackTransaction(*other);
}

TEST_F(SearchTools, AKindThatFailsIsShownAndTheOthersAreStillSearched)
{
    constexpr int year = 2057;
    // Only invoice 2 exists, so 1 is missing; the receipt with index 3 lacks 1 and 2. Each side of
    // the failing kind thus has something to report.
    invoice(QStringLiteral("%1-02-10").arg(year), 2);
    receipt(year, 3, 0);
    // The bank transfers cannot be read.
    exec(*c, QStringLiteral("ALTER TABLE BP RENAME TO BP_TEST_GONE"));
    TDokumentLukiForm form(nullptr, 0, nullptr, nullptr);
    form.show();
    processEvents();
    form.edtRok->setValue(year);
    form.btnSzukaj->click();
    // Put back straight after the search and before any assertion, because a failed ASSERT leaves
    // the test at once and would leave the table renamed for the tests that follow.
    exec(*c, QStringLiteral("ALTER TABLE BP_TEST_GONE RENAME TO BP"));

    // One failing kind gives one message. Its text has to name the table, compared without regard
    // to case.
    ASSERT_EQ(recorder().count(kel::ui::DialogKind::Error), 1u);
    EXPECT_EQ(recorder().last().request.caption, QStringLiteral("Kel"));
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("bp"), Qt::CaseInsensitive))
        << recorder().last().text().toStdString();
    // Kinds without a gap do not appear as groups, and neither does the one that failed.
    EXPECT_EQ(form.Groups(), (QStringList{abbreviation(3, 0), abbreviation(10, 0)}));
    EXPECT_EQ(form.Numbers(abbreviation(3, 0)), QStringList{QStringLiteral("1/%1").arg(year)});
    EXPECT_EQ(form.Numbers(abbreviation(10, 0)), (QStringList{QStringLiteral("1/%1").arg(year),
                                                              QStringLiteral("2/%1").arg(year)}));

    // Another year: the result goes until it is searched.
    form.edtRok->setValue(year + 1);
    // Emptied at once, so that the numbers of one year never stand under another.
    EXPECT_TRUE(form.Groups().isEmpty());
    form.resize(420, 460);
    form.edtRok->setValue(year);
    // The table is back, so this search covers the kinds again and fills the tree for the picture.
    form.btnSzukaj->click();
    form.GridLuki->expandAll();
    processEvents();
    EXPECT_FALSE(grabToPng(&form, QStringLiteral("DokumentLuki")).isEmpty());
}

// ---------------------------------------------------------------- item search

namespace {

// Adds goods, lines and the search window to the base fixture. The usual path is to make
// documents, open the window with showSearch(), type a text and compare rows(), where a document
// is written as its kind and id.
class ItemSearch : public SearchTools {
protected:
    void SetUp() override
    {
        // The base method is hidden by this one and has to be called, as it makes the connection,
        // the master data and the customer used below.
        SearchTools::SetUp();
        RegisterSearchWindows();
    }

    int goods(const QString& Name, const QString& Symbol, int Kind = 0)
    {
        MasterData::Goods g;
        g.name = Name;
        g.symbol = Symbol;
        g.kind = Kind;
        return md->goods(g);
    }

    // Makes a document with a single line. It is of kind 3, or of kind 26 when Receipt is set;
    // both are stored in FS. Text, when given, replaces the wording of the line, which the search
    // for services relies on.
    int invoiceWith(int Goods, bool Receipt = false, const QString& Text = QString())
    {
        MasterData::Invoice inv;
        inv.customer = customer;
        inv.number = QStringLiteral("S/%1").arg(++serial);
        inv.receipt = Receipt;
        const int fs = md->invoice(inv);
        MasterData::InvoiceLine line;
        line.goods = Goods;
        line.qty = QStringLiteral("2");
        line.netPrice = QStringLiteral("10.00");
        const int l = md->invoiceLine(fs, line);
        if (!Text.isEmpty())
            exec(*c, QStringLiteral("UPDATE FS_X_POZYCJA SET TRESC = :T WHERE ID = :L"), {Text, l});
        return fs;
    }

    std::unique_ptr<TListPozycjeFiltrForm> showSearch(int Kind, bool All)
    {
        // The kind and the scope are set before the window is shown, so that it starts up with
        // them.
        auto form = std::make_unique<TListPozycjeFiltrForm>(nullptr, 0, nullptr);
        form->SetDocumentType(Kind);
        form->SetAllDocumentTypes(All);
        // Typing normally waits for this timer. With an interval of 0 it fires on the next run of
        // the event loop, so a test need not sleep.
        form->tmrFilter->setInterval(0);
        form->show();
        processEvents();
        return form;
    }
    static void type(TListPozycjeFiltrForm& Form, const QString& Text)
    {
        Form.edtZnajdz->setText(Text);
        // Without this run of the event loop the timer would not fire, and the rows would still be
        // those of the previous text.
        processEvents();
    }
    // The rows as "kind:document".
    static QStringList rows(TListPozycjeFiltrForm& Form)
    {
        QStringList out;
        // A list that has not been opened counts as having no rows. A test that must tell this
        // from a query that found nothing asks ListOpen() itself.
        if (!Form.ListOpen())
            return out;
        // The model loads its rows in portions and rowCount() covers just those loaded, so the
        // rest is fetched before counting.
        while (Form.QList->canFetchMore(QModelIndex()))
            Form.QList->fetchMore(QModelIndex());
        for (int r = 0; r < Form.QList->rowCount(); ++r)
            out << QStringLiteral("%1:%2").arg(Form.QList->value(r, QStringLiteral("doktyp")).toInt())
                       .arg(Form.QList->value(r, QStringLiteral("dokid")).toInt());
        // Sorted as text, which puts "26:5" before "3:5"; an expected list of several rows has to
        // be sorted the same way.
        out.sort();
        return out;
    }
    // Has to give the same form as rows(), since the two are compared as text.
    static QString row(int Kind, int Id) { return QStringLiteral("%1:%2").arg(Kind).arg(Id); }

    int serial = 0;
};

} // namespace

TEST_F(ItemSearch, WordsInAnyOrderFindTheLineAndAnEmptyBoxFindsNothing)
{
    // The goods share no word and no symbol, so each text that is typed points to one invoice at
    // most.
    const int drill = goods(QStringLiteral("Wiertarka udarowa Żubr"), QStringLiteral("WU-1"));
    const int saw = goods(QStringLiteral("Piła tarczowa"), QStringLiteral("PT-2"));
    const int withDrill = invoiceWith(drill);
    const int withSaw = invoiceWith(saw);
    auto form = showSearch(3, false);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Wyszukaj pozycje faktur VAT"));
    // Before anything is typed there are no rows, although matching documents exist.
    EXPECT_TRUE(rows(*form).isEmpty());

    // Words may come in any order, in any case and in part, and the symbol counts as well. Each of
    // them must match the same line: "piła" and "żubr" both occur, but on different goods, so the
    // pair finds nothing.
    const struct {
        const char* typed;
        QStringList rows;
    } cases[] = {
        {"żubr udarowa", {row(3, withDrill)}},
        {"WU-1", {row(3, withDrill)}},
        {"tarcz", {row(3, withSaw)}},
        {"piła żubr", {}},
        {"", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        type(*form, QString::fromUtf8(k.typed));
        QStringList expected = k.rows;
        expected.sort();
        EXPECT_EQ(rows(*form), expected);
    }
}

TEST_F(ItemSearch, AServiceIsFoundAndShownByItsLineText)
{
    // Kind 1 makes it a service. The word searched for below appears only in the text of the line,
    // not in the name of the goods.
    const int service = goods(QStringLiteral("Usługa różna"), QStringLiteral("USL"), 1);
    const int fs = invoiceWith(service, false, QStringLiteral("Montaż regałów w Gdańsku"));
    auto form = showSearch(3, false);
    type(*form, QStringLiteral("regałów"));
    ASSERT_EQ(rows(*form), QStringList{row(3, fs)});
    // The text of the line takes the place of the goods' name, "Usługa różna", in the name column.
    EXPECT_EQ(form->QList->value(0, QStringLiteral("nazwa")).toString(), QStringLiteral("Montaż regałów w Gdańsku"));
    EXPECT_TRUE(form->QList->value(0, QStringLiteral("usluga")).toBool());
}

TEST_F(ItemSearch, ALineWithTwoSerialNumbersGivesARowForEachAndIsFoundByEither)
{
    const int phone = goods(QStringLiteral("Telefon"), QStringLiteral("TEL"));
    MasterData::Issue is;
    is.warehouse = warehouse();
    is.customer = customer;
    is.date = QStringLiteral("2030-03-03 10:00");
    const int wz = md->issue(is);
    // One line with a quantity of 2, so the two rows expected below come from the serial numbers
    // and not from two lines.
    const int line = md->issueLine(wz, phone, QStringLiteral("2"));
    for (const char* number : {"SN-AAA-1", "SN-BBB-2"}) {
        const int n = insertId(*c, QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN) VALUES (:N, :T, :M)"),
                               {QString::fromLatin1(number), phone, warehouse()});
        // The history row ties the number to the line and the issue through document kind 11;
        // without it the number would belong to the goods but to no document.
        exec(*c, QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                                "VALUES (:N, 11, :L, :W)"),
             {n, line, wz});
    }
    auto form = showSearch(11, false);
    EXPECT_TRUE(form->lblFiltr->text().contains(QStringLiteral("seryjny")))
        << form->lblFiltr->text().toStdString();
    type(*form, QStringLiteral("telefon"));
    // The same document is listed twice, once for each serial number.
    EXPECT_EQ(rows(*form), (QStringList{row(11, wz), row(11, wz)}));
    type(*form, QStringLiteral("bbb"));
    // Part of one number, in small letters, leaves only the row of that number, which the next
    // check then reads as row 0.
    ASSERT_EQ(rows(*form), QStringList{row(11, wz)});
    EXPECT_EQ(form->QList->value(0, QStringLiteral("numerseryjny")).toString(), QStringLiteral("SN-BBB-2"));
}

// Every kind's query runs on the company's schema, and over all kinds a
// line of each kind is found once under its own window type.
TEST_F(ItemSearch, EveryKindFindsItsOwnLinesAndTheSearchOverAllKindsUnitesThem)
{
    const int item = goods(QStringLiteral("Kabel miedziany Ąę"), QStringLiteral("KAB-Ź"));
    const int vat = md->vat23();
    // The document made for each kind. A kind in AllKinds() without a document here reads as id 0
    // and fails the comparison, so a new kind needs a document in this test.
    QHash<int, int> made;
    made[3] = invoiceWith(item);
    made[26] = invoiceWith(item, true);
    made[4] = insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, NR, IDX, X_FIRMA, KURSWALUTY) VALUES "
                                          "('2030-03-01 10:00', 'Z/1', 1, :F, 1)"),
                       {customer});
    exec(*c, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, LP) VALUES (:D, :T, 1, 5, :V, 1)"),
         {made[4], item, vat});
    made[5] = insertId(*c, QStringLiteral("INSERT INTO KFS (DATA, NR, X_FIRMA) VALUES ('2030-03-01 10:00', 'K/1', :F)"),
                       {customer});
    exec(*c, QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, X_TOWAR, ILOSC, CENANETTO, X_VAT, LP) VALUES (:D, :T, -1, 5, :V, 1)"),
         {made[5], item, vat});
    made[6] = insertId(*c, QStringLiteral("INSERT INTO KFZ (DATA, NR, X_FIRMA, KURSWALUTY) VALUES ('2030-03-01 10:00', 'KZ/1', "
                                          ":F, 1)"),
                       {customer});
    exec(*c, QStringLiteral("INSERT INTO KFZ_X_POZYCJA (X_KFZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, LP) VALUES (:D, :T, -1, 5, :V, 1)"),
         {made[6], item, vat});
    MasterData::Receipt r;
    r.warehouse = warehouse();
    r.supplier = customer;
    made[10] = md->receipt(r);
    md->receiptLine(made[10], item, QStringLiteral("4"));
    MasterData::Issue is;
    is.warehouse = warehouse();
    is.customer = customer;
    made[11] = md->issue(is);
    md->issueLine(made[11], item, QStringLiteral("1"));
    // A transfer between warehouses names two of them, so a second is needed beside the shared
    // one.
    const int second = md->warehouse(QStringLiteral("Magazyn drugi"));
    made[9] = insertId(*c, QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2) VALUES ('2030-03-01 10:00', "
                                          "'M/1', :A, :B)"),
                       {warehouse(), second});
    exec(*c, QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, CENANETTO, LP) VALUES (:D, :T, 1, 5, 1)"),
         {made[9], item});
    // The tables for kinds 23 and 22 have the same columns, so one text serves both. Each %1 is
    // replaced by the table's name: for ZMO the lines go into ZMO_X_POZYCJA with the key X_ZMO.
    for (const auto& [kind, table] : {std::pair{23, "ZMO"}, std::pair{22, "ZMW"}}) {
        made[kind] = insertId(*c, QStringLiteral("INSERT INTO %1 (DATA, NR, X_FIRMA, X_ZM_STATUS) VALUES "
                                                 "('2030-03-01 10:00', 'ZM/1', :F, 1)")
                                      .arg(QLatin1String(table)),
                              {customer});
        exec(*c, QStringLiteral("INSERT INTO %1_X_POZYCJA (X_%1, X_TOWAR, ILOSC, CENANETTO, LP, X_ZM_STATUS) "
                                "VALUES (:D, :T, 1, 5, 1, 1)")
                     .arg(QLatin1String(table)),
             {made[kind], item});
    }
    // Kept out of the map on purpose: kind 24 can be searched by itself but is not part of the
    // search over all kinds.
    const int offer = insertId(*c, QStringLiteral("INSERT INTO OS (DATA, NR, X_FIRMA) VALUES ('2030-03-01 10:00', 'O/1', :F)"),
                               {customer});
    exec(*c, QStringLiteral("INSERT INTO OS_X_POZYCJA (X_OS, X_TOWAR, ILOSC, CENANETTO, LP) VALUES (:D, :T, 1, 5, 1)"),
         {offer, item});

    for (int kind : kel::itemsearch::AllKinds()) {
        SCOPED_TRACE(kind);
        auto form = showSearch(kind, false);
        // The symbol was stored as "KAB-Ź", so this also checks that Polish letters are matched
        // without regard to case.
        type(*form, QStringLiteral("kab-ź"));
        EXPECT_EQ(rows(*form), QStringList{row(kind, made.value(kind))});
    }
    {
        auto offers = showSearch(24, false);
        type(*offers, QStringLiteral("miedziany"));
        EXPECT_EQ(rows(*offers), QStringList{row(24, offer)});
    }
    // Exactly one row for each kind: a line found twice, listed under another kind or taken from
    // the offer would break the equality.
    QStringList all;
    for (int kind : kel::itemsearch::AllKinds())
        all << row(kind, made.value(kind));
    all.sort();
    // The kind is given as 0 because the second argument asks for all of them.
    auto form = showSearch(0, true);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Wyszukaj pozycje dokumentów "));
    type(*form, QStringLiteral("ąę kabel"));
    EXPECT_EQ(rows(*form), all);
    EXPECT_EQ(recorder().count(kel::ui::DialogKind::Error), 0u);
}

TEST_F(ItemSearch, ARowOpensItsDocumentInTheWindowOfItsKind)
{
    const int item = goods(QStringLiteral("Młotek"), QStringLiteral("MŁ"));
    const int inv = invoiceWith(item);
    const int rec = invoiceWith(item, true);
    // Takes the requests in place of real windows, so it has to be there before the action is
    // triggered.
    RecordingOpener opener;
    auto form = showSearch(0, true);
    type(*form, QStringLiteral("młotek"));
    ASSERT_EQ(rows(*form).size(), 2);
    // The order of the two rows is not fixed, so both are opened as they come and the results are
    // compared sorted.
    for (int r = 0; r < 2; ++r) {
        form->GridListaViewTable->setCurrentIndex(form->QList->index(r, 0));
        form->actOtworzDokument->trigger();
    }
    ASSERT_EQ(opener.requests.size(), 2u);
    QStringList opened;
    for (const auto& q : opener.requests) {
        // An invoice and a receipt are rows of the same table, so the window type is what shows
        // that each opened as its own kind.
        opened << row(q.WindowType, q.DocumentId);
        EXPECT_TRUE(q.InTransaction);
        EXPECT_FALSE(q.Modal);
        EXPECT_FALSE(q.NewDocument);
    }
    opened.sort();
    QStringList expected{row(3, inv), row(26, rec)};
    expected.sort();
    EXPECT_EQ(opened, expected);
}

TEST_F(ItemSearch, TheLaunchersOpenOneKindOrEveryKindWithoutBeingModal)
{
    struct Case {
        const char* launcher;
        int kind;
        bool all;
    };
    for (const Case& k : {Case{"ShowListPozycjeFiltrFormForTowar", 9, false}, Case{"ShowListPozycjeFiltrFormForTowar", 24, false},
                          Case{"ShowListPozycjeFiltrForm", 0, true}}) {
        SCOPED_TRACE(k.launcher);
        // The flag picks the launcher that is called; the name in the case merely labels a
        // failure.
        if (k.all)
            ShowListPozycjeFiltrForm(nullptr);
        else
            ShowListPozycjeFiltrFormForTowar(k.kind, nullptr);
        TListPozycjeFiltrForm* shown = nullptr;
        // The launcher returns at once and hands back no form, so the window is looked up among
        // the visible top-level ones.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TListPozycjeFiltrForm*>(w); f && f->isVisible())
                shown = f;
        ASSERT_NE(shown, nullptr);
        shown->tmrFilter->setInterval(0);
        EXPECT_EQ(shown->DocumentType(), k.kind);
        EXPECT_EQ(shown->AllDocumentTypes(), k.all);
        EXPECT_FALSE(shown->isModal());
        type(*shown, QStringLiteral("nic takiego"));
        // Tells a query that ran and found nothing from one that never ran: in both cases there
        // would be no rows.
        EXPECT_TRUE(shown->ListOpen());
        EXPECT_EQ(shown->QList->rowCount(), 0);
        shown->close();
        // Removed here, so that the next round cannot pick up this window instead of its own.
        delete shown;
    }
}

TEST_F(ItemSearch, F3OnTheInvoiceListOpensTheSearchOfInvoiceLines)
{
    TListFakturyFloatForm list(nullptr, lmBrowse, 0, nullptr);
    list.show();
    list.activateWindow();
    QElapsedTimer waited;
    waited.start();
    // The key would be lost if it were sent before the window can take input, so the test waits
    // for that.
    while (!readyForInput(&list, waited))
        processEvents(10);
    // The key goes to the grid, where the user's focus is while browsing the list.
    list.GridListaViewTable->setFocus();
    QTest::keyClick(list.GridListaViewTable, Qt::Key_F3);
    TListPozycjeFiltrForm* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TListPozycjeFiltrForm*>(w); f && f->isVisible())
            shown = f;
    ASSERT_NE(shown, nullptr);
    // The list passes on its own kind, so the search is limited to invoice lines.
    EXPECT_EQ(shown->DocumentType(), 3);
    EXPECT_FALSE(shown->AllDocumentTypes());
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Wyszukaj pozycje faktur VAT"));
    shown->close();
    delete shown;
}

TEST_F(ItemSearch, ALookAtTheSearchOverAllKinds)
{
    const int item = goods(QStringLiteral("Śruba łączeniowa M8 ocynkowana"), QStringLiteral("ŚR-M8"));
    // One invoice and one receipt with the same goods, so that the picture shows rows of two
    // kinds.
    invoiceWith(item);
    invoiceWith(item, true);
    auto form = showSearch(0, true);
    type(*form, QStringLiteral("śruba"));
    processEvents();
    EXPECT_FALSE(grabToPng(form.get(), QStringLiteral("ItemSearch")).isEmpty());
}

// Work documents of the document window base: saving a document's header
// and lines as a file of the work-document folder and reading a file into a
// new document, driven through the opener offscreen with small windows of
// the tests (an invoice with lines, a cash receipt, a goods issue).
#include "tests/documents/base/TestDocumentWindows.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "exchange/workdoc/DokumentRoboczyXML.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SqlHelpers.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/InputDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>

#include <unistd.h>

using namespace kel;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a wrong path shows
// up as a failed comparison and not as a read error.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE leaves just this helper, so the calling test goes on after a failed open. The QFile
// closes at the end of the function, which puts the bytes on disk before the caller opens a window
// on the file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A golden file of this folder with its ids put in.
QByteArray golden(const QString& name, const QList<QPair<QString, int>>& ids)
{
    // The folder comes from the build as a string literal and is joined to the slash at compile
    // time. A missing golden file gives an empty array, which then fails the comparison in the
    // test.
    QByteArray bytes = readFile(QStringLiteral(KEL_WORKDOC_GOLDEN_DIR "/") + name);
    // Each placeholder is replaced wherever it occurs: the pair {ID} and 57 turns every {ID} in
    // the file into 57. This lets one golden file serve for ids that the server hands out anew.
    for (const auto& [placeholder, id] : ids)
        bytes.replace(placeholder.toUtf8(), QByteArray::number(id));
    return bytes;
}

// Gives each test its own connection, master data and temporary folder, and points the
// work-document setting at that folder. The global state the tests change (locale, message
// recorder, window log) is set again in SetUp, so that a test does not depend on what ran before
// it.
class WorkDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(test::haveCluster()) << "no test cluster";
        test::dataModule();
        recorder().clear();
        // The log is global and counts views and reactions, so it starts from zero here; otherwise
        // the counts of an earlier test would satisfy checks such as headerViews >= 1.
        test::windowLog() = test::TTestWindowLog();
        CurrentUserId = -1;
        FloatingWindows = true;
        QLocale::setDefault(QLocale::c());
        other = test::openCompany();
        // The master data works on this connection by reference, so the connection has to exist
        // first and outlive it.
        md = std::make_unique<test::MasterData>(*other);
        ASSERT_TRUE(folder.isValid());
        // Written after the check of the folder, because an invalid QTemporaryDir has no usable
        // path to store.
        WriteSettingString(QStringLiteral("DOKUMENT_ROBOCZY_KATALOG"), folder.path());
    }
    // The recorded messages are printed after a failure, since an unexpected error box is often
    // the real cause of a failed check. The windows are closed here, while the connection and the
    // folder of the fixture still exist.
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        if (HasFailure())
            for (const auto& m : recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        test::closeDocumentWindows();
    }

    // A new document of the window type through the opener, reading File
    // into it when one is given.
    test::TTestDocumentForm* openNew(int windowType, const test::TTestWindowSpec& spec, const QVariantList& params = {},
                                     const QString& file = QString())
    {
        return test::openTestWindow(windowType, spec, 0, params, file);
    }

    // "Zapisz jako dokument roboczy" with the name typed into its box.
    static void saveAs(TBaseDokumentForm* f, const QString& name)
    {
        // The answer is prepared before the action is triggered: the name box is modal, so
        // trigger() returns only after the box has been closed. A failed ASSERT_NE leaves the
        // lambda and not the test.
        whenModal([name] {
            TInputStringForm* box = CurrentInputStringForm();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Nazwa dokumentu roboczego"));
            EXPECT_EQ(box->lblPrompt->text(), QStringLiteral("Nazwa dokumentu roboczego"));
            EXPECT_TRUE(box->edtText->text().isEmpty());
            box->edtText->setText(name);
            box->btnOK->click();
        });
        f->actZapiszXML->trigger();
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    // Every file of the folder, hidden ones included.
    QStringList files() const
    {
        // Listing hidden and system entries as well means that a temporary file left behind by a
        // save would make the exact comparisons of the folder fail.
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::Name);
    }

    // The query runs on the connection of the window, so it sees what the document has written
    // there before a commit. The SQL must have exactly one parameter, which is filled with the
    // document id.
    QVariant valueOf(TBaseDokumentForm* f, const QString& sql)
    {
        return test::value(*f->Connection(), sql, {f->DocumentId});
    }

    // The invoice a workstation prepared: header values typed, two lines,
    // and the number, registration and edit mark of a saved document.
    test::TTestDocumentForm* preparedInvoice(int goods = 0)
    {
        // Returns null when the window does not open, so callers assert the pointer before use.
        // The values below match the golden file fs.xml, which the reading test also loads; a
        // change here needs the golden file and the expectations of that test changed too.
        test::TTestDocumentForm* f = openNew(dwtFS, test::invoiceSpec(0));
        if (!f)
            return nullptr;
        db::Query& h = *f->QDokument;
        h.setValue(QStringLiteral("DATA"), QDateTime(QDate(2017, 5, 10), QTime(14, 5)));
        h.setValue(QStringLiteral("TERMINPLATNOSCI"), QDate(2017, 5, 24));
        h.setValue(QStringLiteral("UWAGI"), QStringLiteral("Pierwsza linia\nDruga – zażółć gęślą jaźń"));
        h.setValue(QStringLiteral("RABAT"), QStringLiteral("0.05"));
        h.setValue(QStringLiteral("B_BRUTTO"), false);
        // The customer is left null on purpose for the file: an empty value there lets the reading
        // test check that the new document keeps its own default customer.
        h.setValue(QStringLiteral("X_FIRMA"), QVariant());
        // These four values belong to a stored document. They are set so that the file comes from
        // a document that has them, while the reading test expects a new invoice to leave all four
        // null.
        h.setValue(QStringLiteral("NR"), QStringLiteral("FS 7/2017"));
        h.setValue(QStringLiteral("IDX"), 7);
        h.setValue(QStringLiteral("ZAREJ"), true);
        h.setValue(QStringLiteral("SESSION_ID"), 4242);
        // The header is posted before the lines go in, so the server already has the 0.05 discount
        // when it works out the totals: 2 x 100.00 less 5% is 190.00.
        h.post();
        // The second text has commas in it and the second quantity a decimal part, so a mix-up of
        // decimal comma and point under Polish settings would show in the file.
        const struct {
            const char* text;
            const char* qty;
            const char* price;
        } lines[] = {{"Usługa montażu", "2", "100.00"}, {"Dojazd, 12,5 km", "12.5", "1.20"}};
        int lp = 0;
        for (const auto& l : lines) {
            db::Query& p = *f->QPozycje;
            p.insert();
            p.setValue(QStringLiteral("X_FS"), f->DocumentId);
            // The counter is raised before use, so the lines are numbered 1 and 2.
            p.setValue(QStringLiteral("LP"), ++lp);
            p.setValue(QStringLiteral("POZYCJA"), QString::fromUtf8(l.text));
            p.setValue(QStringLiteral("ILOSC"), QString::fromLatin1(l.qty));
            p.setValue(QStringLiteral("CENANETTO"), QString::fromLatin1(l.price));
            // With goods left at 0 the column is not set and the line is a plain text line; a real
            // id is needed otherwise, as the line refers to a goods record.
            if (goods)
                p.setValue(QStringLiteral("X_TOWAR"), goods);
            p.post();
        }
        // The totals the server computed from the lines.
        f->QPozycje->refresh();
        h.refresh();
        return f;
    }

    // Members are destroyed in reverse order: the master data first, then the connection it uses,
    // then the folder, which QTemporaryDir deletes together with the files in it.
    QTemporaryDir folder;
    std::unique_ptr<db::Connection> other;
    std::unique_ptr<test::MasterData> md;
};

} // namespace

// ---------------------------------------------------------------- writing

TEST_F(WorkDocuments, ACashReceiptFileHoldsItsHeaderAndOneEmptyList)
{
    // One receipt is saved twice. The first file is compared whole with the golden copy, the
    // second is checked for its time of day and then read into another receipt while the first
    // window is still open.
    test::TTestDocumentForm* f = openNew(dwtKP, test::cashReceiptSpec());
    ASSERT_NE(f, nullptr);
    // Values typed and not yet posted are written too.
    f->QDokument->setValue(QStringLiteral("DATA"), QDateTime(QDate(2017, 5, 10), QTime(0, 0)));
    f->QDokument->setValue(QStringLiteral("KWOTA"), QStringLiteral("150.50"));
    // Quotes, an ampersand and angle brackets have a meaning in XML, so this text checks that they
    // are escaped on writing and come back unchanged on reading.
    f->QDokument->setValue(QStringLiteral("TYTULEM"), QStringLiteral("Zaliczka \"A&B\" <pilne>"));
    saveAs(f, QStringLiteral("Kasa"));
    EXPECT_EQ(recorder().count(), 0u);
    // The window adds the extension to the typed name, and the exact list shows that the save left
    // no second file beside it.
    EXPECT_EQ(files(), QStringList{QStringLiteral("Kasa.KP")});
    EXPECT_EQ(QString::fromUtf8(readFile(path(QStringLiteral("Kasa.KP")))),
              QString::fromUtf8(golden(QStringLiteral("kp.xml"), {{QStringLiteral("{ID}"), f->DocumentId}})));

    // A time of day is written after the date and read back into a new receipt.
    f->QDokument->setValue(QStringLiteral("DATA"), QDateTime(QDate(2017, 5, 10), QTime(14, 5)));
    saveAs(f, QStringLiteral("Kasa po południu"));
    EXPECT_TRUE(readFile(path(QStringLiteral("Kasa po południu.KP")))
                    .contains("<DOCUMENT_FIELD NAME=\"data\" TYPE=\"DateTime\" VALUE=\"2017-05-10 14:05:00\"/>"));
    test::TTestDocumentForm* g = openNew(dwtKP, test::cashReceiptSpec(), {}, path(QStringLiteral("Kasa po południu.KP")));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(recorder().count(), 0u);
    // The row is read from the server and not from the window's dataset. concat_ws prints a
    // boolean as t or f, so the final t says that the new receipt has no number yet.
    EXPECT_EQ(valueOf(g, QStringLiteral("SELECT concat_ws('|', DATA, KWOTA, TYTULEM, NR IS NULL) FROM KP WHERE ID = :I"))
                  .toString(),
              QStringLiteral("2017-05-10 14:05:00|150.50|Zaliczka \"A&B\" <pilne>|t"));
}

TEST_F(WorkDocuments, AnInvoiceFileHoldsItsHeaderAndLinesWhateverTheRegionalSettings)
{
    // Polish settings use a decimal comma, yet the file must match the same golden bytes as under
    // any other locale. Values formatted with the default locale would turn 12.5 into 12,5 here.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    test::TTestDocumentForm* f = preparedInvoice();
    ASSERT_NE(f, nullptr);
    f->QPozycje->first();
    // The server chose the line ids, so they are read from the first and the last of the two rows
    // and put into the golden text as {L1} and {L2}.
    const int first = f->QPozycje->field(QStringLiteral("ID")).asInteger();
    f->QPozycje->last();
    const int second = f->QPozycje->field(QStringLiteral("ID")).asInteger();
    // The cursor goes back to the first row before saving, so that record number 0 at the end,
    // counted from zero, shows that the writer restored the position after going through the
    // lines.
    f->QPozycje->first();
    saveAs(f, QStringLiteral("Oferta"));
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(QString::fromUtf8(readFile(path(QStringLiteral("Oferta.FS")))),
              QString::fromUtf8(golden(QStringLiteral("fs.xml"), {{QStringLiteral("{ID}"), f->DocumentId},
                                                                  {QStringLiteral("{L1}"), first},
                                                                  {QStringLiteral("{L2}"), second}})));
    // Writing leaves the line grid where it was.
    EXPECT_EQ(f->QPozycje->recNo(), 0);
}

// ---------------------------------------------------------------- reading

TEST_F(WorkDocuments, ANewInvoiceTakesOnlyWhatAUserTypesWithItsOwnIdsAndDefaults)
{
    const QString file = path(QStringLiteral("Oferta.FS"));
    // The ids 57, 58 and 59 stand for a document of another database. None of them may turn up in
    // the new invoice, which the query of the lines below checks.
    const QByteArray bytes =
        golden(QStringLiteral("fs.xml"), {{QStringLiteral("{ID}"), 57}, {QStringLiteral("{L1}"), 58},
                                          {QStringLiteral("{L2}"), 59}});
    writeFile(file, bytes);
    // The next invoice this workstation starts is number 912.
    const int next = test::value(*other, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM FS")).toInt();
    // The sequence is about to be moved to 911, so ids from 912 on have to be free. COALESCE gives
    // 0 for an empty table.
    ASSERT_LT(next, 911);
    // setval marks 911 as used, so the next id taken from the sequence is 912. The literals
    // further down rely on that.
    test::value(*other, QStringLiteral("SELECT setval(pg_get_serial_sequence('fs', 'id'), 911)"));
    const int customer = md->customer();
    QLocale::setDefault(QLocale::c());

    test::TTestDocumentForm* f = openNew(dwtFS, test::invoiceSpec(customer), {}, file);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(recorder().count(), 0u);
    // Fatal, because the expected texts below contain 912 and would all fail for the same reason.
    ASSERT_EQ(f->DocumentId, 912);
    const db::Query& h = *f->QDokument;
    EXPECT_EQ(h.field(QStringLiteral("ID")).asInteger(), 912);
    // The invoice's own rule puts its date at 23:00 of the day.
    EXPECT_EQ(h.field(QStringLiteral("DATA")).asDateTime(), QDateTime(QDate(2017, 5, 10), QTime(23, 0)));
    EXPECT_EQ(h.field(QStringLiteral("TERMINPLATNOSCI")).asDate(), QDate(2017, 5, 24));
    EXPECT_EQ(h.field(QStringLiteral("UWAGI")).asString(), QStringLiteral("Pierwsza linia\nDruga – zażółć gęślą jaźń"));
    // Five units at two decimal places are 0.05, compared as a decimal so that no binary rounding
    // comes in.
    EXPECT_EQ(h.field(QStringLiteral("RABAT")).asDecimal(), Decimal::fromUnits(5, 2));
    // An empty value keeps the new document's default.
    EXPECT_EQ(h.field(QStringLiteral("X_FIRMA")).asInteger(), customer);
    EXPECT_EQ(h.field(QStringLiteral("ODEBRAL")).asString(), QStringLiteral("Domyślny odbiorca"));
    // The stored document's number, registration, edit mark and totals are not taken.
    const QVariant stored = valueOf(f, QStringLiteral("SELECT ROW(NR, IDX, ZAREJ, SESSION_ID)::text FROM FS WHERE ID = :I"));
    EXPECT_EQ(stored.toString(), QStringLiteral("(,,,)"));
    EXPECT_EQ(valueOf(f, QStringLiteral("SELECT TERMINPLATNOSCI::text FROM FS WHERE ID = :I")).toString(),
              QStringLiteral("2017-05-24"));

    // Two new lines of this invoice, with new ids.
    db::Query& p = *f->QPozycje;
    ASSERT_EQ(p.recordCount(), 2);
    // Each line is reduced to one text: owner, position, name, quantity, price, net value, and
    // whether its id is one of those in the file. The order is fixed by LP, because string_agg
    // promises none on its own.
    const QString lines = valueOf(f, QStringLiteral(
        "SELECT string_agg(concat_ws('|', X_FS, LP, POZYCJA, ILOSC, CENANETTO, WARTOSCNETTO, ID IN (57, 58, 59)), "
        "';' ORDER BY LP) FROM FS_X_POZYCJA WHERE X_FS = :I")).toString();
    // The net values show the header discount of 5% at work on the server: 2 x 100 x 0.95 = 190.00
    // and 12.5 x 1.20 x 0.95 = 14.25. The closing f says that the line id is a new one.
    EXPECT_EQ(lines, QStringLiteral("912|1|Usługa montażu|2.00000|100.0000|190.00|f;"
                                    "912|2|Dojazd, 12,5 km|12.50000|1.2000|14.25|f"));
    for (bool more = p.first(); more; more = p.next())
        EXPECT_EQ(p.field(QStringLiteral("X_FS")).asInteger(), 912);
    // The file stays as it was.
    EXPECT_EQ(readFile(file), bytes);

    // A new unsaved document, shown again, with its field reactions back on.
    EXPECT_TRUE(f->IsNew);
    EXPECT_TRUE(f->Modified);
    EXPECT_FALSE(f->LoadingWorkDocument);
    // At least one view is asked for, not an exact number, since opening the window may already
    // have shown the header and lines before the file was read.
    EXPECT_GE(test::windowLog().headerViews, 1);
    EXPECT_GE(test::windowLog().linesViews, 1);
    // The count is taken right before the edit, so reactions during opening do not matter. A
    // loading flag left on would keep the count unchanged after the edit.
    const int reactions = test::windowLog().reactions;
    f->QDokument->setValue(QStringLiteral("ODEBRAL"), QStringLiteral("Ktoś inny"));
    EXPECT_EQ(test::windowLog().reactions, reactions + 1);
}

TEST_F(WorkDocuments, AFileWrittenOnOneWorkstationLoadsOnAnother)
{
    // The goods id is carried in the file and taken over as it stands, so the record must exist in
    // the database that reads it; here both windows use the same one.
    const int goods = md->goods({.name = QStringLiteral("Kabel")});
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    test::TTestDocumentForm* source = preparedInvoice(goods);
    ASSERT_NE(source, nullptr);
    saveAs(source, QStringLiteral("Kabel"));
    // The file was written with a decimal comma as the local habit and is read with a point, so
    // 12.5 survives only if neither side uses the default locale.
    QLocale::setDefault(QLocale::c());
    test::TTestDocumentForm* f = openNew(dwtFS, test::invoiceSpec(0), {}, path(QStringLiteral("Kabel.FS")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_NE(f->DocumentId, source->DocumentId);
    // The line discount stays at 0.0000 although the header has 0.05, so the header discount is
    // not copied into the lines. Both %1 places receive the goods id.
    EXPECT_EQ(valueOf(f, QStringLiteral("SELECT string_agg(concat_ws('|', X_TOWAR, ILOSC, RABAT), ';' ORDER BY LP) "
                                        "FROM FS_X_POZYCJA WHERE X_FS = :I")).toString(),
              QStringLiteral("%1|2.00000|0.0000;%1|12.50000|0.0000").arg(goods));
}

TEST_F(WorkDocuments, AFileOfAnotherKindOrSubtypeIsRefusedAndSetsNothing)
{
    test::TTestDocumentForm* invoice = preparedInvoice();
    ASSERT_NE(invoice, nullptr);
    saveAs(invoice, QStringLiteral("Oferta"));

    // The parameter 2 is the subtype of the goods issue. The extension follows it, which is why
    // the file is expected as Zwrot.ZEZ and not under the name of the window type.
    test::TTestDocumentForm* issue = openNew(dwtWZ, test::goodsIssueSpec(), {2});
    ASSERT_NE(issue, nullptr);
    issue->QDokument->setValue(QStringLiteral("UWAGI"), QStringLiteral("Zwrot do dostawcy"));
    saveAs(issue, QStringLiteral("Zwrot"));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Zwrot.ZEZ"))));
    const TWorkDocumentContent zez = ReadWORK_DOCUMENT(GetWORK_DOCUMENT(path(QStringLiteral("Zwrot.ZEZ"))));
    EXPECT_EQ(zez.Kind, 11);
    EXPECT_EQ(zez.Subtype, 2);

    // The first pair has the wrong kind of document. The other two have the right kind but subtype
    // 2 offered to windows of subtype 0 and 1, so a check of the kind alone would let them
    // through.
    const struct {
        const char* file;
        int subtype;
    } refused[] = {{"Oferta.FS", 0}, {"Zwrot.ZEZ", 0}, {"Zwrot.ZEZ", 1}};
    for (const auto& r : refused) {
        recorder().clear();
        test::TTestDocumentForm* f = openNew(dwtWZ, test::goodsIssueSpec(), {r.subtype}, path(QString::fromLatin1(r.file)));
        // A refusal does not stop the window: it opens as an ordinary new document, with one error
        // shown and nothing from the file in it.
        ASSERT_NE(f, nullptr) << r.file;
        ASSERT_EQ(recorder().count(), 1u) << r.file;
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Nieprawidłowy rodzaj dokumentu."));
        EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
        EXPECT_TRUE(valueOf(f, QStringLiteral("SELECT UWAGI FROM WZ WHERE ID = :I")).isNull());
        EXPECT_EQ(valueOf(f, QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :I")).toInt(), 0);
        EXPECT_FALSE(f->Modified);
        EXPECT_FALSE(f->LoadingWorkDocument);
    }

    // The goods issue of the same type takes it.
    recorder().clear();
    // The counterpart of the refusals: the same file is accepted once kind and subtype both match.
    // Without it a reader that turned down everything would pass the loop above.
    test::TTestDocumentForm* f = openNew(dwtWZ, test::goodsIssueSpec(), {2}, path(QStringLiteral("Zwrot.ZEZ")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(valueOf(f, QStringLiteral("SELECT UWAGI FROM WZ WHERE ID = :I")).toString(),
              QStringLiteral("Zwrot do dostawcy"));
}

TEST_F(WorkDocuments, AFileThatCannotBeReadWhollyChangesNothing)
{
    // A correct invoice header with a remark in it. The cases built on it go wrong in the lines,
    // so a remark found afterwards would mean that part of the file was kept.
    const QByteArray head = "<?xml version=\"1.0\"?><WORK_DOCUMENT><DOCUMENT_TYPE>3</DOCUMENT_TYPE>"
                            "<DOCUMENT_SUBTYPE>0</DOCUMENT_SUBTYPE><DOCUMENT_FIELDS>"
                            "<DOCUMENT_FIELD NAME=\"uwagi\" VALUE=\"z pliku\" TYPE=\"String\"/></DOCUMENT_FIELDS>";
    // The first line is good and the second gets the fields of the case, so the fault comes after
    // a line that could be stored. A line count of 0 then proves that the good line is gone too.
    auto withLine = [&](const QByteArray& fields) {
        return head + "<LISTS><LIST><ITEMS><ITEM><ITEM_FIELDS><ITEM_FIELD NAME=\"lp\" VALUE=\"1\"/></ITEM_FIELDS></ITEM>"
                      "<ITEM><ITEM_FIELDS>" + fields + "</ITEM_FIELDS></ITEM></ITEMS></LIST></LISTS></WORK_DOCUMENT>";
    };
    const struct {
        const char* name;
        QByteArray bytes;
        // Compared as a prefix, because the rest of some messages depends on the file path or on
        // the text of the XML parser.
        const char* message;  // the start of the message
    } cases[] = {
        {"not XML", "<WORK_DOCUMENT><DOCUMENT_TYPE>3</WORK_DOCUMENT>", "Plik „"},
        {"another root", "<?xml version=\"1.0\"?><DOKUMENT/>", "Dokument XML ma element główny „DOKUMENT”"},
        {"no kind", "<?xml version=\"1.0\"?><WORK_DOCUMENT><LISTS/></WORK_DOCUMENT>", "Nieprawidłowy rodzaj dokumentu."},
        {"kind as text", "<?xml version=\"1.0\"?><WORK_DOCUMENT><DOCUMENT_TYPE>FS</DOCUMENT_TYPE></WORK_DOCUMENT>",
         "Could not convert variant"},
        {"quantity as text", withLine("<ITEM_FIELD NAME=\"ilosc\" VALUE=\"dwa\"/>"),
         "Nieprawidłowa wartość „dwa” pola ilosc w dokumencie roboczym."},
        // A line the server refuses takes the header values back with it.
        {"line too long", withLine("<ITEM_FIELD NAME=\"pozycja\" VALUE=\"" + QByteArray(600, 'x') + "\"/>"), ""},
    };
    for (const auto& c : cases) {
        recorder().clear();
        const QString file = path(QStringLiteral("zly.FS"));
        // The same file name is used for each case; opening with Truncate drops the bytes of the
        // case before.
        writeFile(file, c.bytes);
        test::TTestDocumentForm* f = openNew(dwtFS, test::invoiceSpec(0), {}, file);
        ASSERT_NE(f, nullptr) << c.name;
        ASSERT_EQ(recorder().count(), 1u) << c.name;
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error) << c.name;
        EXPECT_TRUE(recorder().last().text().startsWith(QString::fromUtf8(c.message)))
            << c.name << ": " << recorder().last().text().toStdString();
        // The server row and the dataset of the window are checked separately, as undoing the row
        // alone would leave the remark on screen and a later post would store it.
        EXPECT_TRUE(valueOf(f, QStringLiteral("SELECT UWAGI FROM FS WHERE ID = :I")).isNull()) << c.name;
        EXPECT_TRUE(f->QDokument->field(QStringLiteral("UWAGI")).isNull()) << c.name;
        EXPECT_EQ(valueOf(f, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :I")).toInt(), 0) << c.name;
        EXPECT_EQ(f->QPozycje->recordCount(), 0) << c.name;
        EXPECT_FALSE(f->LoadingWorkDocument) << c.name;
        // PostgreSQL refuses further statements in a transaction after an error until it is rolled
        // back, at least to a savepoint. The reader has to do that, or the user could not go on
        // with the empty document.
        EXPECT_TRUE(IsTransactionUsable(*f->Connection())) << c.name;
        const int reactions = test::windowLog().reactions;
        f->QDokument->setValue(QStringLiteral("UWAGI"), QStringLiteral("wpisane"));
        EXPECT_EQ(test::windowLog().reactions, reactions + 1) << c.name;
        // The edit above changed the document, so the window is closed with CloseMode 1 and
        // pending events are handled before the next case opens its own.
        f->CloseMode = 1;
        f->close();
        test::processEvents(10);
    }
}

// ---------------------------------------------------------------- the save action

TEST_F(WorkDocuments, NamesThatLeaveTheFolderOrNameNothingAreRefused)
{
    test::TTestDocumentForm* f = openNew(dwtKP, test::cashReceiptSpec());
    ASSERT_NE(f, nullptr);
    // Besides blanks, the list has a parent folder, a subfolder and a drive path. The name a..b is
    // refused as well, although it would stay inside the folder. The same window is used
    // throughout, so a refusal must leave it ready for another try.
    for (const char* name : {"", "   ", "../Kasa", "podkatalog/Kasa", "C:\\Kasa", "..", "a..b"}) {
        recorder().clear();
        saveAs(f, QString::fromUtf8(name));
        ASSERT_EQ(recorder().count(), 1u) << name;
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Nieprawidłowa nazwa dokumentu roboczego.")) << name;
    }
    EXPECT_TRUE(files().isEmpty());
    // The name ../Kasa would have landed beside the temporary folder, where files() cannot see it,
    // so that place is checked on its own.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder.path()).dir().filePath(QStringLiteral("Kasa.KP"))));

    // Cancel writes nothing and says nothing.
    recorder().clear();
    whenModal([] { CurrentInputStringForm()->btnCancel->click(); });
    f->actZapiszXML->trigger();
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_TRUE(files().isEmpty());

    // A name with the extension in it keeps it.
    saveAs(f, QStringLiteral("Oferta.KP"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("Oferta.KP.KP")});
}

TEST_F(WorkDocuments, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    test::TTestDocumentForm* f = openNew(dwtKP, test::cashReceiptSpec());
    ASSERT_NE(f, nullptr);
    // These bytes are no work document. They must be intact after No, and a file that can be read
    // as a KP after Yes proves that they were replaced.
    writeFile(path(QStringLiteral("Kasa.KP")), "stary");
    // The answer is queued before the save, since the question comes up and is answered inside
    // saveAs.
    recorder().answer(ModalResult::No);
    saveAs(f, QStringLiteral("Kasa"));
    ASSERT_EQ(recorder().count(DialogKind::Question), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Dokument roboczy „Kasa.KP” już istnieje. Czy zastąpić?"));
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
    EXPECT_EQ(readFile(path(QStringLiteral("Kasa.KP"))), QByteArray("stary"));

    recorder().answer(ModalResult::Yes);
    saveAs(f, QStringLiteral("Kasa"));
    EXPECT_EQ(ReadWORK_DOCUMENT(GetWORK_DOCUMENT(path(QStringLiteral("Kasa.KP")))).Kind, dwtKP);
    EXPECT_EQ(files(), QStringList{QStringLiteral("Kasa.KP")});
}

TEST_F(WorkDocuments, WithoutAWritableFolderNothingIsWritten)
{
    test::TTestDocumentForm* f = openNew(dwtKP, test::cashReceiptSpec());
    ASSERT_NE(f, nullptr);

    // No folder set: nothing is asked.
    WriteSettingString(QStringLiteral("DOKUMENT_ROBOCZY_KATALOG"), QString());
    // Triggered directly and not with saveAs, which would prepare an answer for a name box that
    // does not open here.
    f->actZapiszXML->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie określono katalogu dokumentów roboczych."));

    // A folder that cannot be written (a read-only one; /proc even for root)
    // or does not exist.
    QDir(folder.path()).mkdir(QStringLiteral("tylko-odczyt"));
    const QString readOnly = path(QStringLiteral("tylko-odczyt"));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QStringList targets{QStringLiteral("/proc"), path(QStringLiteral("brak"))};
    // Root may write in spite of the permission bits, so the read-only folder is a valid target
    // just for an ordinary user. The other two targets fail for both.
    if (geteuid() != 0)
        targets << readOnly;
    for (const QString& target : targets) {
        recorder().clear();
        WriteSettingString(QStringLiteral("DOKUMENT_ROBOCZY_KATALOG"), target);
        saveAs(f, QStringLiteral("Kasa"));
        ASSERT_EQ(recorder().count(), 1u) << target.toStdString();
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
        EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Nie można zapisać pliku „%1/Kasa.KP”").arg(target)))
            << recorder().last().text().toStdString();
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Kasa.KP")));
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(QDir(readOnly).isEmpty());
}

TEST_F(WorkDocuments, TheSaveButtonOffersTheActionWhereAWindowStoresWorkDocuments)
{
    // Both cases use the same window type and differ in the WorkDocuments flag alone, so the menu
    // can depend on nothing else.
    test::TTestWindowSpec plain = test::cashReceiptSpec();
    plain.WorkDocuments = false;
    const struct {
        test::TTestWindowSpec spec;
        bool offered;
    } cases[] = {{test::cashReceiptSpec(), true}, {plain, false}};
    for (const auto& c : cases) {
        test::TTestDocumentForm* f = openNew(dwtKP, c.spec);
        ASSERT_NE(f, nullptr);
        auto* button = qobject_cast<QToolButton*>(f->PasekDokumentu->widgetForAction(f->btnZapisz));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->menu() != nullptr, c.offered);
        if (c.offered) {
            // In this mode a click on the button itself still saves the document and the arrow
            // beside it opens the menu with the work-document action.
            EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
            EXPECT_EQ(button->menu()->actions(), QList<QAction*>{f->actZapiszXML});
            EXPECT_EQ(f->actZapiszXML->text(), QStringLiteral("Zapisz jako dokument roboczy (*.xml )"));
            test::grabToPng(f, QStringLiteral("WorkDocumentSaveButton"));
        } else {
            // The action exists even where no menu offers it and can still be triggered, so it has
            // to refuse with a message by itself.
            recorder().clear();
            f->actZapiszXML->trigger();
            ASSERT_EQ(recorder().count(), 1u);
            EXPECT_EQ(recorder().last().text(),
                      QStringLiteral("Tego dokumentu nie można zapisać jako dokumentu roboczego."));
        }
        f->CloseMode = 1;
        f->close();
        test::processEvents(10);
    }
}

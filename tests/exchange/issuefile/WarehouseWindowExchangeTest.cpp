// The issue and receipt windows reaching the invoice routines, the EDI
// import and the exchange file through their actions: what the window
// saves or posts before, and what it shows after.
#include "tests/documents/warehouse/IssueFixture.h"
#include "tests/documents/warehouse/ReceiptFixture.h"

#include "documents/generators/IssueInvoiceRoutines.h"
#include "exchange/edi/EdiWindows.h"
#include "exchange/issuefile/IssueFileWindows.h"
#include "tests/support/RecordingOpener.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

namespace {

using kel::test::recorder;
using kel::ui::DialogKind;

// Triggers the import, export and invoice actions of the issue and receipt windows, then checks
// the database rows, the window's own state and the recorded dialogs. The two fixtures register
// the launchers, create goods the documents can be matched to and replace the file dialogs with
// callbacks that hand back a path in a temporary directory. Those callbacks are set through free
// functions and outlive the test body that installs them, so each is cleared again, in TearDown or
// right after use. The recorder is cleared just before a trigger, so that its count covers that
// action alone.
class IssueWindowActions : public kel::issuetest::IssueFixture {
protected:
    void SetUp() override
    {
        IssueFixture::SetUp();
        RegisterIssueInvoiceLaunchers();
        RegisterEdiWindows();
        unit = md->unit(QStringLiteral("opak."));
        tea = Goods(QStringLiteral("Herbata"), QStringLiteral("HER"));
        // This has to follow Goods(), because barcode() is built from tea: an ID of 42 gives
        // 1000042, padded to eleven digits after "59", so "5900001000042". The EDI order names its
        // goods by this code.
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = :K, X_JEDNOSTKAMIARY = :J WHERE ID = :T"),
                        {barcode(), unit, tea});
        // Fifty units are far more than a test here issues: 1 + 2 from the invoiced window and 2 +
        // 1.5 from the imported order.
        Receipt(w, QStringLiteral("2017-05-10 10:00"), tea, QStringLiteral("50"), QStringLiteral("3.00"));
    }
    void TearDown() override
    {
        // The callback installed by the import test captures that test's locals by reference.
        // Clearing it here, where it happens even after a failed ASSERT, keeps a later test from
        // calling into a stack frame that is gone.
        SetEdiOrderFileChooser({});
        IssueFixture::TearDown();
    }
    // A barcode no other test's goods have.
    QString barcode() const { return QStringLiteral("59%1").arg(tea + 1000000, 11, 10, QLatin1Char('0')); }

    int unit = 0;
    int tea = 0;
};

// The invoice launcher runs after the window's save: the generator, on a
// connection of its own, sees the line the window added just before.
TEST_F(IssueWindowActions, AnIssueInvoicedFromItsWindowIsSavedFirst)
{
    // The issue has to be committed, since a second connection sees nothing of a transaction still
    // open.
    const int wz = committedIssue(tea, QStringLiteral("1"));
    TDokumentWZForm* f = open(wz);
    ASSERT_TRUE(f);
    f->EnterEditMode();
    addLine(*f, tea, QStringLiteral("2"));
    ASSERT_TRUE(f->actFakturaDoWZ->isEnabled());
    // Counts the invoice's lines at the moment the window is asked to open it, not after the
    // action has finished. Lines starts at -1, so a probe that never ran can't pass for an invoice
    // without lines.
    struct Probe : kel::test::RecordingOpener {
        int Lines = -1;
        int OpenDocument(const TOpenDocumentRequest& R) override
        {
            Lines = kel::test::value(*R.Connection, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"),
                                     {R.DocumentId})
                        .toInt();
            return RecordingOpener::OpenDocument(R);
        }
    } opener;
    recorder().clear();
    f->actFakturaDoWZ->trigger();
    EXPECT_TRUE(f->SaveSucceeded);
    // An ASSERT, because front() below must not be called on an empty list.
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests.front().WindowType, 3);
    // The committed line of 1 and the added line of 2. A count of 1 would mean that the generator
    // ran before the window's save.
    EXPECT_EQ(opener.Lines, 2);
    // Just errors are ruled out here; the import and export tests allow no dialog of any kind.
    EXPECT_EQ(recorder().count(DialogKind::Error), 0u);
}

// The EDI import into a new issue: the window's header edits survive, the
// order's line numbers stay, the customer found becomes the window's.
TEST_F(IssueWindowActions, TheOrderImportKeepsTheOrdersLineNumbersAndTakesItsCustomer)
{
    const int buyer = md->customer({.name = QStringLiteral("Sklep EDI"), .nip = QStringLiteral("9998887766")});
    // The NIP can be made from the customer's ID only after the insert. A buyer with ID 57 gets
    // "999-57", the same text the order carries as its TaxID.
    kel::test::exec(*c, QStringLiteral("UPDATE FIRMA SET NIP = :N WHERE ID = :F"),
                    {QStringLiteral("999-%1").arg(buyer), buyer});
    TDokumentWZForm* f = open(0, {0, w, 0});
    ASSERT_TRUE(f);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both lines name the same goods, so merging them would show, and the numbers 10 and 30 would
    // reveal a renumbering to 1 and 2. The quantity "1,5" has a decimal comma and must arrive as
    // 1.500.
    file.write(QStringLiteral("<?xml version=\"1.0\"?><Document-Order><Order-Header><OrderNumber>00417</OrderNumber>"
                              "</Order-Header><Order-Parties><Buyer><TaxID>999-%1</TaxID></Buyer></Order-Parties>"
                              "<Order-Lines><Line><Line-Item><LineNumber>10</LineNumber><EAN>%2</EAN>"
                              "<OrderedQuantity>2</OrderedQuantity></Line-Item></Line>"
                              "<Line><Line-Item><LineNumber>30</LineNumber><EAN>%2</EAN>"
                              "<OrderedQuantity>1,5</OrderedQuantity></Line-Item></Line></Order-Lines></Document-Order>")
                   .arg(buyer)
                   .arg(barcode())
                   .toUtf8());
    // Closing flushes the text to disk before the import opens the same path.
    file.close();
    SetEdiOrderFileChooser([&](QWidget*, QString& File) {
        File = path;
        return true;
    });
    recorder().clear();
    ASSERT_TRUE(f->actImportXML->isEnabled());
    f->actImportXML->trigger();
    EXPECT_EQ(recorder().count(), 0u) << (recorder().count() ? recorder().last().text().toStdString() : "");
    // The query goes through the window's own connection, which sees its lines even if they are
    // not committed yet.
    EXPECT_EQ(kel::test::text(*f->Connection(),
                              QStringLiteral("SELECT string_agg(LP || ':' || ILOSC, ' ' ORDER BY LP) FROM WZ_X_TOWAR "
                                             "WHERE X_WZ = :W"),
                              {f->DocumentId}),
              QStringLiteral("10:2.000 30:1.500"));
    EXPECT_EQ(f->LinesModel->rowCount(), 2);
    EXPECT_EQ(f->CustomerId, buyer);
    // The leading zeros show that the order number is carried as text, not as a number.
    EXPECT_EQ(f->QDokument->field(QStringLiteral("NRZAMOWIENIA")).asString(), QStringLiteral("00417"));
}

// The exchange file of a saved issue in edit mode holds what the window
// shows, a header edit not posted yet included.
TEST_F(IssueWindowActions, TheExportWritesTheHeaderAsTheWindowShowsIt)
{
    RegisterIssueFileWindows();
    const int wz = committedIssue(tea, QStringLiteral("1"));
    TDokumentWZForm* f = open(wz);
    ASSERT_TRUE(f);
    f->EnterEditMode();
    ASSERT_TRUE(f->actEksportXML->isEnabled());
    f->QDokument->setValue(QStringLiteral("NRZAMOWIENIA"), QStringLiteral("ZAM/99"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wz.xml"));
    SetIssueFileChooser([&](QWidget*, bool, QString& File) {
        File = path;
        return true;
    });
    recorder().clear();
    f->actEksportXML->trigger();
    // TearDown clears just the EDI chooser, so this one, which refers to the local path, is
    // dropped here.
    SetIssueFileChooser({});
    EXPECT_EQ(recorder().count(), 0u);
    QFile file(path);
    // Nothing else creates this file, so opening it also proves that the export wrote it.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<zamowienie>ZAM/99</zamowienie>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<towar_symbol>HER</towar_symbol>")));
}

// Imports an exchange file into a receipt. The goods are found by the producer's symbol, which
// differs from their own symbol KUB, and the supplier by NIP. Both texts are made from IDs, so
// symbol() and nip() give useful values only once mug and supplier are set.
class ReceiptWindowActions : public kel::receipttest::ReceiptFixture {
protected:
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        RegisterIssueFileWindows();
        szt = md->unit(QStringLiteral("szt"));
        mug = Goods(QStringLiteral("Kubek"), QStringLiteral("KUB"));
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET SYMBOL_PRODUCENTA = :S, X_JEDNOSTKAMIARY = :J WHERE ID = :T"),
                        {symbol(), szt, mug});
        kel::test::exec(*c, QStringLiteral("UPDATE FIRMA SET NIP = :N WHERE ID = :F"), {nip(), supplier});
        path = dir.filePath(QStringLiteral("wz.xml"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The line number 4, on the file's single line, would show a renumbering to 1.
        file.write(QStringLiteral("<?xml version=\"1.0\"?><DokumentWZ><sprzedawca_nip>%1</sprzedawca_nip>"
                                  "<PozycjaWZ><lp>4</lp><towar_symbol>%2</towar_symbol><ilosc>3</ilosc><jm>szt</jm>"
                                  "<cenanetto>2.5</cenanetto></PozycjaWZ></DokumentWZ>")
                       .arg(nip(), symbol())
                       .toUtf8());
        file.close();
        SetIssueFileChooser([this](QWidget*, bool, QString& File) {
            File = path;
            return true;
        });
    }
    void TearDown() override
    {
        SetIssueFileChooser({});
        ReceiptFixture::TearDown();
    }
    QString symbol() const { return QStringLiteral("PROD-%1").arg(mug); }
    QString nip() const { return QStringLiteral("NIP-%1").arg(supplier); }
    // Gives the receipt's lines as "LP:quantity" in the order they were inserted, such as
    // "4:3.000". Without lines string_agg yields null, which COALESCE turns into an empty text.
    QString lines(TDokumentPZForm& F)
    {
        return kel::test::text(*F.Connection(),
                               QStringLiteral("SELECT COALESCE(string_agg(LP || ':' || ILOSC, ' ' ORDER BY ID), '') "
                                              "FROM PZ_X_TOWAR WHERE X_PZ = :P"),
                               {F.DocumentId});
    }

    QTemporaryDir dir;
    QString path;
    int szt = 0, mug = 0;
};

TEST_F(ReceiptWindowActions, ANewReceiptTakesTheFileAndASavedOneAddsNothing)
{
    TDokumentPZForm* f = open(0, {0, w});
    ASSERT_TRUE(f);
    recorder().clear();
    f->actImportXML->trigger();
    EXPECT_EQ(recorder().count(), 0u) << (recorder().count() ? recorder().last().text().toStdString() : "");
    EXPECT_EQ(lines(*f), QStringLiteral("4:3.000"));
    EXPECT_EQ(f->CustomerId, supplier);
    EXPECT_EQ(f->LinesModel->rowCount(), 1);

    f->SaveDocument();
    ASSERT_TRUE(f->SaveSucceeded);
    // Whether the action is disabled or declines with a message is left open; the test holds only
    // that the lines stay as they were.
    f->actImportXML->trigger();
    EXPECT_EQ(lines(*f), QStringLiteral("4:3.000"));
}

} // namespace

// The pro forma number given when the window opens and its conversion; the
// advance and final invoices' labels, captions and VAT-only lines; the
// receipt print of an invoice issued to a receipt; the print options.
#include "tests/documents/sales/FiscalFixture.h"

#include "documents/sales/FSPrintPanel.h"
#include "ui/DecimalEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

using namespace kel::salestest;
using kel::test::exec;
using kel::test::recorder;
using kel::ui::ModalResult;

namespace {

// Builds invoices, pro formas and receipts straight in the database, opens them in the document
// form and compares titles, labels, enabled fields and stored rows with the rules for each kind.
// The helpers chain documents: firstAdvance makes the start of a chain, and next derives the
// following one from it. Dialog answers are scripted before the action that asks for them. Rows
// are prepared on c, while stored results are mostly read through other, which sees committed
// changes. The last test needs no document and drives the print options panel alone.
class ProFormaAdvance : public FiscalFixture {
protected:
    int line(int Fs, const QString& Qty, const QString& Net, int Vat)
    {
        kel::test::MasterData::InvoiceLine l;
        l.goods = goods;
        l.qty = Qty;
        l.netPrice = Net;
        l.vat = Vat;
        l.warehouse = w;
        return md->invoiceLine(Fs, l);
    }
    // Derives a document from Source with FS_FROM_FS, then overwrites its date and number so the
    // titles can be compared with fixed text. The tests pass Advance 0 and the chain's first
    // invoice as First for a further advance, and the preceding invoice as Advance with First 0
    // for the final one.
    int next(int Source, int Advance, int First, const QString& Date, const QString& Number)
    {
        const int fs = kel::test::value(*c, QStringLiteral("SELECT ID FROM FS_FROM_FS(:S, -1, :Z, :P)"),
                                        {Source, Advance, First})
                           .toInt();
        exec(*c, QStringLiteral("UPDATE FS SET DATA = CAST(:D AS timestamp), NR = :N WHERE ID = :I"), {Date, Number, fs});
        return fs;
    }
    // The first advance invoice (2 x 100.00 at 23 %, 1 x 50.00 at 8 %,
    // 300.00 gross) with an advance of 100.00.
    int firstAdvance()
    {
        // The gross total is 2 x 100.00 x 1.23 = 246.00 plus 50.00 x 1.08 = 54.00. The row has to
        // exist before it can be updated to point at itself as the first of its chain.
        const int first = md->invoice({.customer = customer, .date = QStringLiteral("2017-05-02 10:00"),
                                       .number = QStringLiteral("Z1/2017"), .advance = true});
        exec(*c, QStringLiteral("UPDATE FS SET X_FS_ZALICZKA_DODATKOWA = ID, ZALICZKA = 100.00 WHERE ID = :I"), {first});
        line(first, QStringLiteral("2"), QStringLiteral("100.00"), vat23);
        line(first, QStringLiteral("1"), QStringLiteral("50.00"), vat8);
        return first;
    }
    // Returns index, number and NR joined by colons, for example 57:57/2017/PF:57/2017/PF. Joining
    // with a null gives null in PostgreSQL, so one missing column empties the whole text and the
    // callers' check for three pieces fails.
    QString proFormaNumber(TDokumentFSForm* F)
    {
        return onWindow(F, QStringLiteral("SELECT IDXPROFORMA || ':' || NRPROFORMA || ':' || NR FROM FS WHERE ID = :F"),
                        {F->DocumentId})
            .toString();
    }
};

} // namespace

TEST_F(ProFormaAdvance, TheProFormaIndexKeepsCountingIntoTheNewYear)
{
    // After setval to 56 the sequence hands out 57 next. The date supplies the year in the number
    // and does not restart the index, so 2 January continues with 58.
    exec(*c, QStringLiteral("SELECT setval('FS_IDXPROFORMA_SEQ', 56)"));
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT IDX || ' ' || NR FROM KEL_NUMER_PROFORMA(DATE '2016-12-31')")),
              QStringLiteral("57 57/2016/PF"));
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT IDX || ' ' || NR FROM KEL_NUMER_PROFORMA(DATE '2017-01-02')")),
              QStringLiteral("58 58/2017/PF"));
}

TEST_F(ProFormaAdvance, TwoProFormasOpenAtOnceGetTwoNumbersAndAnUnsavedOneLeavesAGap)
{
    const int year = QDate::currentDate().year();
    TDokumentFSForm* a = open(0, {36});
    TDokumentFSForm* b = open(0, {36});
    ASSERT_TRUE(a && b);
    // Two connections mean two transactions, neither of which sees the other's uncommitted row.
    // The numbers must differ all the same.
    ASSERT_NE(a->Connection(), b->Connection());
    const QStringList na = proFormaNumber(a).split(QLatin1Char(':'));
    const QStringList nb = proFormaNumber(b).split(QLatin1Char(':'));
    ASSERT_EQ(na.size(), 3);
    ASSERT_EQ(nb.size(), 3);
    EXPECT_EQ(nb[0].toInt(), na[0].toInt() + 1);
    EXPECT_EQ(na[1], QStringLiteral("%1/%2/PF").arg(na[0]).arg(year));
    EXPECT_EQ(na[2], na[1]);
    EXPECT_EQ(a->NumberText, na[1]);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("FAKTURA PRO FORMA ") + na[1]);

    // The first is abandoned: its row goes, its number is not given again.
    const int abandoned = a->DocumentId;
    a->CloseMode = 1;
    a->close();
    kel::test::processEvents(10);
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT COUNT(*) FROM FS WHERE ID = :F"), {abandoned}).toInt(), 0);
    TDokumentFSForm* d = open(0, {36});
    ASSERT_NE(d, nullptr);
    // If a got 57 and b got 58, this window must get 59; a result of 57 would mean the abandoned
    // number was handed out again.
    EXPECT_EQ(proFormaNumber(d).section(QLatin1Char(':'), 0, 0).toInt(), nb[0].toInt() + 1);

    // Saving keeps the number it was opened with.
    exec(*b->Connection(), QStringLiteral("UPDATE FS SET X_FIRMA = :K, X_FORMAPLATNOSCI = :P WHERE ID = :F"),
         {customer, cash, b->DocumentId});
    // Customer and payment form were written by SQL on the window's own connection and not entered
    // in the form, so the header is refreshed and the window marked as modified before saving.
    b->RefreshHeader();
    b->SetModified(true);
    b->SaveInvoice(false, false);
    ASSERT_TRUE(b->SaveSucceeded) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT NRPROFORMA FROM FS WHERE ID = :F"), {b->DocumentId}).toString(),
              nb[1]);
}

// A pro forma another document was turned into is written unnumbered; its
// window numbers it when it opens, as a new pro forma.
TEST_F(ProFormaAdvance, AProFormaMadeByAConversionIsNumberedWhenItsWindowOpens)
{
    const int year = QDate::currentDate().year();
    // The row is inserted on this transaction and the same connection is handed to OpenDocumentEx,
    // so the window can find a document that has not been committed.
    kel::db::Connection* tx = OpenTransactionConnection(nullptr, true);
    const int pf = kel::test::insertId(*tx, QStringLiteral("INSERT INTO FS (NR, X_FIRMA, DATA, B_FS, B_PF, B_PROFORMA, "
                                                           "KURSWALUTY, X_WALUTA) VALUES ('- Nowy dokument', :K, "
                                                           "LOCALTIMESTAMP, true, false, true, 1, -1)"),
                                       {customer});
    const int n = OpenDocumentEx(
        {.WindowType = dwtFS, .Connection = tx, .DocumentId = pf, .NewDocument = true, .Params = {36}});
    TDokumentFSForm* f = nullptr;
    // OpenDocumentEx gives back a window number, not a form, so the form is looked up in the
    // document list. Entries may have no form, hence the null test, and the cast yields null for a
    // form of another type.
    for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
        if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == n)
            f = qobject_cast<TDokumentFSForm*>(MirtDocumentList().Item(i)->Form.data());
    ASSERT_NE(f, nullptr);
    const QStringList number = proFormaNumber(f).split(QLatin1Char(':'));
    ASSERT_EQ(number.size(), 3) << proFormaNumber(f).toStdString();
    // The insert above sets no index, so a positive one can only have been given on opening.
    EXPECT_GT(number[0].toInt(), 0);
    EXPECT_EQ(number[1], QStringLiteral("%1/%2/PF").arg(number[0]).arg(year));
    EXPECT_EQ(number[2], number[1]);
    EXPECT_EQ(f->NumberText, number[1]);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("FAKTURA PRO FORMA ") + number[1]);
    EXPECT_FALSE(f->windowTitle().contains(QStringLiteral("Nowy dokument")));
}

TEST_F(ProFormaAdvance, ASavedProFormaIsConvertedIntoAVatInvoiceOnItsOwnTransaction)
{
    const int pf = md->invoice({.customer = customer, .number = QStringLiteral("12/2017/PF"), .proforma = true});
    line(pf, QStringLiteral("1"), QStringLiteral("10.00"), vat23);
    TDokumentFSForm* f = open(pf, {36});
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->ConvertProFormaAction()->isVisible());
    EXPECT_TRUE(f->ConvertProFormaAction()->isEnabled());
    EXPECT_EQ(f->ConvertProFormaAction()->toolTip(), QStringLiteral("Przekształcenie faktury pro forma na fakturę sprzedązy"));
    // Both start with values that fail the checks below, so the test cannot pass if the timer's
    // function never reaches the invoice window.
    int openedType = 0;
    bool openedAsProForma = true;
    // The conversion shows the invoice modally and trigger does not return until that window
    // closes. The timer is therefore set beforehand; it fires inside the modal event loop, looks
    // at the window and closes it.
    QTimer::singleShot(0, [&] {
        auto* invoice = qobject_cast<TDokumentFSForm*>(QApplication::activeModalWidget());
        ASSERT_NE(invoice, nullptr);
        openedType = invoice->ProFormaInvoice() ? 36 : 3;
        // Asks for the id of the pro forma itself: the conversion changes that same row within the
        // invoice window's transaction, which is why closing without saving can undo it.
        openedAsProForma = onWindow(invoice, QStringLiteral("SELECT B_PROFORMA FROM FS WHERE ID = :F"), {pf}).toBool();
        invoice->CloseMode = 1;
        invoice->close();
    });
    script({ModalResult::Yes});
    f->ConvertProFormaAction()->trigger();
    EXPECT_EQ(texts().value(0), QStringLiteral("Czy zamienić dokument pro forma 12/2017/PF na fakturę sprzedaży?"));
    EXPECT_EQ(openedType, 3);
    EXPECT_FALSE(openedAsProForma);
    // Abandoned: the pro forma is what it was.
    EXPECT_TRUE(kel::test::value(*other, QStringLiteral("SELECT B_PROFORMA FROM FS WHERE ID = :F"), {pf}).toBool());

    // Modify hides the conversion.
    TDokumentFSForm* g = open(pf, {36});
    ASSERT_NE(g, nullptr);
    // Uses a fresh window, since the first one has already been through a conversion.
    g->btnModyfikuj->trigger();
    EXPECT_FALSE(g->ConvertProFormaAction()->isVisible());
}

TEST_F(ProFormaAdvance, ALaterAdvanceInvoiceChangesOnlyTheVatOfItsLines)
{
    const int first = firstAdvance();
    // Advance 0 and the first invoice as First make this another advance invoice in the chain, not
    // the final one.
    const int second = next(first, 0, first, QStringLiteral("2017-05-10 10:00"), QStringLiteral("Z2/2017"));
    TDokumentFSForm* f = open(second);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->AdvanceInvoice());
    EXPECT_TRUE(f->windowTitle().contains(QStringLiteral(" DO FAKTURY ZALICZKOWEJ Z1/2017"))) << f->windowTitle().toStdString();
    EXPECT_EQ(f->Header()->lblDoZaplatyNaglowek->text(), QStringLiteral("Pełna wartość:"));
    f->btnModyfikuj->trigger();
    ASSERT_FALSE(f->ViewMode);
    EXPECT_TRUE(f->VatColumnOnly());
    EXPECT_FALSE(f->AddLineAction()->isEnabled());
    EXPECT_FALSE(f->DeleteLinesAction()->isEnabled());
    EXPECT_FALSE(f->ChangeLineAction()->isEnabled());
    const int vatColumn = f->LinesModel()->ColumnOf(QStringLiteral("VATNAZWA"));
    const int qtyColumn = f->LinesModel()->ColumnOf(QStringLiteral("ILOSC"));
    // The grid takes its editability from these flags, so they are checked for one open and one
    // locked column.
    EXPECT_TRUE(f->LinesModel()->flags(f->LinesModel()->index(0, vatColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(f->LinesModel()->flags(f->LinesModel()->index(0, qtyColumn)) & Qt::ItemIsEditable);
    // The lock must also hold when a cell is set by code, without going through the grid: the
    // quantity is refused and the VAT rate accepted.
    EXPECT_FALSE(f->EditLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("5")));
    EXPECT_TRUE(f->EditLineCell(0, QStringLiteral("X_VAT"), vat8));

    // The first advance invoice of a chain shows its full value too, and
    // keeps its lines.
    TDokumentFSForm* g = open(first);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Header()->lblDoZaplatyNaglowek->text(), QStringLiteral("Pełna wartość:"));
    EXPECT_FALSE(g->windowTitle().contains(QStringLiteral("DO FAKTURY ZALICZKOWEJ")));
    g->btnModyfikuj->trigger();
    EXPECT_FALSE(g->VatColumnOnly());
}

TEST_F(ProFormaAdvance, ModifyLeavesAReceiptsCurrencyAndAnAdvanceInvoicesDueDateOutOfReach)
{
    // Modify enables the whole header; what the variant fixes stays fixed.
    const int first = firstAdvance();
    const int fs = receipt({{QStringLiteral("12.30"), vat23}});
    // One window variant with the header fields that must stay disabled after Modify and those
    // that must become enabled. The two cases swap the same two lists, so neither a header left
    // wholly disabled nor one wholly enabled would pass.
    struct Case {
        const char* name;
        TDokumentFSForm* window;
        QStringList fixed;
        QStringList editable;
    };
    const QStringList dueDate{QStringLiteral("edtTerminPlatnosci"), QStringLiteral("edtDni"), QStringLiteral("lblDni")};
    const QStringList currency{QStringLiteral("cmbWaluta"), QStringLiteral("edtKurs")};
    const std::vector<Case> cases = {
        {"receipt", open(fs, {}, dwtParagon), currency, dueDate},
        {"advance invoice", open(first), dueDate, currency},
    };
    for (const Case& k : cases) {
        ASSERT_NE(k.window, nullptr) << k.name;
        k.window->btnModyfikuj->trigger();
        ASSERT_FALSE(k.window->ViewMode) << k.name;
        auto enabled = [&](const QString& Name) {
            auto* w = k.window->findChild<QWidget*>(Name);
            // A missing widget makes this function return false, which would satisfy the checks
            // for fixed fields; the expectation reports it. ASSERT_NE cannot be used, as it needs
            // a function returning void.
            EXPECT_NE(w, nullptr) << k.name << " " << Name.toStdString();
            return w && w->isEnabled();
        };
        for (const QString& name : k.fixed)
            EXPECT_FALSE(enabled(name)) << k.name << " " << name.toStdString();
        for (const QString& name : k.editable)
            EXPECT_TRUE(enabled(name)) << k.name << " " << name.toStdString();
    }
}

TEST_F(ProFormaAdvance, AFinalInvoiceAfterTwoAdvancesAsksForWhatIsLeft)
{
    const int first = firstAdvance();
    const int second = next(first, 0, first, QStringLiteral("2017-05-10 10:00"), QStringLiteral("Z2/2017"));
    // With 100.00 on the first invoice, this leaves 300.00 - 100.00 - 50.00 = 150.00 for the final
    // one.
    exec(*c, QStringLiteral("UPDATE FS SET ZALICZKA = 50.00 WHERE ID = :I"), {second});
    // The final invoice is derived from the latest advance, not from the first, so its title names
    // Z2/2017.
    const int final = next(second, second, 0, QStringLiteral("2017-05-20 10:00"), QStringLiteral("K1/2017"));
    TDokumentFSForm* f = open(final);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->FinalInvoice());
    EXPECT_TRUE(f->windowTitle().contains(QStringLiteral(" DO FAKTURY ZALICZKOWEJ Z2/2017"))) << f->windowTitle().toStdString();
    EXPECT_EQ(f->Header()->lblZaliczkaNaglowek->text(), QStringLiteral("Do rozliczenia:"));
    EXPECT_EQ(f->Header()->lblDoZaplatyNaglowek->text(), QStringLiteral("Pełna wartość:"));
    // 300.00 less the two advances.
    ASSERT_TRUE(f->Header()->edtZaliczka->value().has_value());
    EXPECT_EQ(f->Header()->edtZaliczka->value()->toString(2), QStringLiteral("150.00"));
    EXPECT_TRUE(f->Header()->edtZaliczka->isEnabled());
    EXPECT_TRUE(f->AdvancesLabel()->text().startsWith(QStringLiteral("wartość pobranych zaliczek: ")))
        << f->AdvancesLabel()->text().toStdString();
    EXPECT_TRUE(f->AdvancesLabel()->text().contains(QStringLiteral(" wartość korekt: ")));
    // Here Modify turns a field off: the amount is enabled while the invoice is viewed and
    // disabled during editing.
    f->btnModyfikuj->trigger();
    EXPECT_FALSE(f->Header()->edtZaliczka->isEnabled());

    // An ordinary invoice shows no advance at all.
    TDokumentFSForm* plain = open(committedInvoice({goods}));
    ASSERT_NE(plain, nullptr);
    // isHidden reports that the widget itself was hidden, whereas isVisible would also be false
    // because of a hidden parent.
    EXPECT_TRUE(plain->Header()->edtZaliczka->isHidden());
    EXPECT_TRUE(plain->Header()->lblZaliczkaNaglowek->isHidden());
}

TEST_F(ProFormaAdvance, OnlyAnInvoiceIssuedToAReceiptOffersItsReceiptPrint)
{
    TDokumentFSForm* plain = open(committedInvoice({goods}));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->ReceiptPrintAction()->isVisible());
    // Calling the handler directly gets round the hidden action. The handler has to refuse by
    // itself, and the empty call list shows that the printer driver was not touched.
    plain->actPrintPFExecute();
    EXPECT_TRUE(driver.Calls.isEmpty());

    const int fs = receipt({{QStringLiteral("12.30"), vat23}});
    // Turns the receipt into an invoice issued to a receipt by giving it the invoice flag, number
    // and index. It is then opened without the receipt window type.
    exec(*c, QStringLiteral("UPDATE FS SET B_FS = true, NR = 'FV 7/2017', IDX = 7 WHERE ID = :F"), {fs});
    TDokumentFSForm* f = open(fs);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->ReceiptDocument());
    EXPECT_TRUE(f->ReceiptPrintAction()->isVisible());
    // Two numbers are queued and the second, 71, is the one expected in the row and in the title.
    driver.Numbers = {QStringLiteral("70"), QStringLiteral("71")};
    script({ModalResult::Yes});
    f->ReceiptPrintAction()->trigger();
    ASSERT_EQ(driver.Printed.size(), 1);
    // The invoice keeps its number; the receipt's is the printer's.
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT NR || '|' || NRPAR || '|' || ZAREJ FROM FS WHERE ID = :F"),
                               {fs})
                  .toString(),
              QStringLiteral("FV 7/2017|71|true"));
    EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral(" (+PARAGON 71)"))) << f->windowTitle().toStdString();
}

TEST_F(ProFormaAdvance, ThePrintOptionsFollowTheirRules)
{
    TFSPrintPanel p;
    p.Load(*c);
    // Written after Load, so the copy count must be looked up when a marking is chosen; until then
    // the field shows 1.
    WriteSettingInt(QStringLiteral("ODOK_KOPIE_3"), 3);
    WriteSettingInt(QStringLiteral("ODOK_KOPIE_2"), 1);
    // findData returns -1 when no entry carries the value, and the test could not go on with that
    // index.
    const int three = p.cmbOznaczenieDokumentu->findData(3);
    ASSERT_GE(three, 0);
    EXPECT_EQ(p.edtKopie->value(), 1);
    p.cmbOznaczenieDokumentu->setCurrentIndex(three);
    // Qt emits activated for a choice made by the user and not for setCurrentIndex, so the signal
    // is sent by hand. Marking 3 then takes its 3 copies from ODOK_KOPIE_3.
    emit p.cmbOznaczenieDokumentu->activated(three);
    EXPECT_EQ(p.edtKopie->value(), 3);
    EXPECT_EQ(p.Marking(), 3);

    p.Prepare(false, QDate(2017, 5, 10));
    EXPECT_FALSE(p.edtDataDuplikatu->isEnabled());
    // Ticking the duplicate box opens the date field, which already holds the day passed to
    // Prepare.
    p.chkDuplikat->setChecked(true);
    EXPECT_TRUE(p.edtDataDuplikatu->isEnabled());
    EXPECT_EQ(p.edtDataDuplikatu->date(), QDate(2017, 5, 10));
    // The transport document belongs to an export invoice's issue only.
    p.chkPrintWZ->setChecked(true);
    // The panel is never shown, so isVisible would be false for every child; isHidden still tells
    // the hidden boxes from the others.
    EXPECT_TRUE(p.chkTransportowy->isHidden());
    EXPECT_TRUE(p.chkSpecyfikacjaDoFakturyEksportowej->isHidden());
    // chkPrintWZ is still ticked from above, so the first argument of Prepare alone makes the
    // difference. The transport box needs both conditions: unticking chkPrintWZ hides it again
    // even for an export invoice.
    p.Prepare(true, QDate(2017, 5, 10));
    EXPECT_FALSE(p.chkTransportowy->isHidden());
    EXPECT_FALSE(p.chkSpecyfikacjaDoFakturyEksportowej->isHidden());
    p.chkPrintWZ->setChecked(false);
    EXPECT_TRUE(p.chkTransportowy->isHidden());
    EXPECT_EQ(p.edtLWZ->minimum(), 1);
}

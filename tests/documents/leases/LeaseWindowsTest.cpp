// The lease and proof windows offscreen: the second-lease question, the
// first save's issue and proof in one commit (and a failure leaving none),
// later line changes carried to the issue with no further issue, the
// currency column, the billing goods' VAT rate by the lease date; a
// proof's returns moving the lease and a deleted row giving it back, the
// printed mark set only by a printout; the billing-period dialog.
#include "tests/documents/leases/LeaseFixture.h"
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/ui/launchers/LauncherFixture.h"

#include "documents/leases/EditOkresDZ.h"
#include "documents/leases/LeaseQueries.h"
#include "documents/lines/ItemEditors.h"
#include "documents/generators/LeaseDocuments.h"
#include "documents/pickers/ReceiptPicker.h"
#include "documents/sales/InvoiceGrid.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportRender.h"
#include "reports/output/MirtReports.h"
#include "ui/GridLook.h"
#include "ui/OkresPanel.h"
#include "ui/print/MirtPrintDialog.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <memory>

namespace {

using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;
using namespace kel::leasetest;

QString pdfText(const QString& Path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class LeaseWindows : public LeaseFixture {
protected:
    void TearDown() override
    {
        closeWindows();
        if (refusing) {
            kel::test::exec(*c, QStringLiteral("DROP TRIGGER TEST_ODMOWA_WZ_DZ ON WZ"));
            kel::test::exec(*c, QStringLiteral("DROP FUNCTION TEST_ODMOWA_WZ_DZ()"));
        }
        LeaseFixture::TearDown();
    }
    bool refusing = false;
};

// A customer with a lease already is asked about; No takes the customer
// back and opens the picker again (cancelled here).
TEST_F(LeaseWindows, ASecondLeaseForACustomerAsksAndNoClearsTheCustomer)
{
    savedLease({{pallet, QStringLiteral("1")}});
    TDokumentDZForm* f = lease();
    ASSERT_NE(f, nullptr);
    showActive(f);
    int shown = 0;
    kel::test::TRowStub picker(kel::test::row("ShowSelectKontrahentForm"), mrOk, {{QStringLiteral("ID"), customer}},
                               [&](kel::test::TStubForm& Form, kel::test::TSeen&) {
                                   if (++shown > 1)
                                       Form.Result = mrCancel;
                               });
    recorder().answer(ModalResult::No);
    f->btnKontrahent->click();
    EXPECT_EQ(shown, 2) << "the picker opens again after No";
    ASSERT_GE(recorder().count(), 1u);
    EXPECT_EQ(recorder().messages().front().text(), TDokumentDZForm::SecondLeaseQuestion());
    EXPECT_EQ(f->CustomerId, 0);
    EXPECT_TRUE(f->edtKontrahent->text().isEmpty());
    EXPECT_TRUE(
        kel::test::value(*f->Connection(), QStringLiteral("SELECT X_FIRMA FROM DZ WHERE ID = :D"), {f->DocumentId}).isNull());

    // Yes keeps the customer.
    shown = 0;
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    f->btnKontrahent->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(f->CustomerId, customer);
    EXPECT_EQ(f->edtKontrahent->text(), unique(QStringLiteral("Dzierżawca")));
}

// The first save numbers the lease and writes exactly one issue of
// subtype 0 linked to it and one proof with its quantities, all in one
// commit; the lease is not marked printed. A later change of a line moves
// the issue at once, and saving again writes no issue.
TEST_F(LeaseWindows, TheFirstSaveIssuesTheGoodsOnceAndLaterChangesFollowTheIssue)
{
    TDokumentDZForm* f = lease();
    ASSERT_NE(f, nullptr);
    showActive(f);
    EXPECT_TRUE(f->IsNew);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("DZ - Nowy dokument"));
    EXPECT_FALSE(f->btnDrukuj->isVisible());
    recorder().clear();
    EXPECT_FALSE(f->SaveLease());
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie wybrano kontrahenta"));

    f->SetCustomer(customer);
    addLine(f, pallet, QStringLiteral("8"), QStringLiteral("0.40"));
    addLine(f, crate, QStringLiteral("2"), QStringLiteral("1.10"));
    EXPECT_EQ(mainInt(QStringLiteral("SELECT COUNT(*) FROM DZ WHERE ID = :D"), {f->DocumentId}), 0)
        << "an unsaved lease is seen by nobody else";
    recorder().clear();
    ASSERT_TRUE(f->SaveLease());
    const int dz = f->DocumentId;
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(mainText(QStringLiteral("SELECT concat_ws('|', IDX > 0, NR = :N, X_FIRMA = :F, B_AKTYWNA, "
                                      "COALESCE(B_PRINTED, false)) FROM DZ WHERE ID = :D"),
                       {f->NumberText, customer, dz}),
              QStringLiteral("t|t|t|t|f"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("DZ ") + f->NumberText);
    EXPECT_EQ(mainText(QStringLiteral("SELECT string_agg(concat_ws('|', W.TYP_WYDANIA, W.X_FIRMA = :F, W.X_MAGAZYN = :M), ',') "
                                      "FROM WZ_X_DZ X JOIN WZ W ON W.ID = X.X_WZ WHERE X.X_DZ = :D"),
                       {customer, w, dz}),
              QStringLiteral("0|t|t"));
    EXPECT_EQ(issueLines(*c, dz), QStringLiteral("PAL 8, SKR 2"));
    const int dd = proofOf(dz);
    ASSERT_GT(dd, 0);
    EXPECT_EQ(mainText(QStringLiteral("SELECT string_agg(T.SYMBOL || ' ' || trim_scale(X.ILOSCW), ', ' ORDER BY T.SYMBOL) "
                                      "FROM DD_X_TOWAR X JOIN TOWAR T ON T.ID = X.X_TOWARW WHERE X.X_DD = :D"),
                       {dd}),
              QStringLiteral("PAL 8, SKR 2"));
    EXPECT_EQ(mainInt(QStringLiteral("SELECT COUNT(*) FROM DD D JOIN WZ_X_DZ X ON X.X_WZ = D.X_WZ WHERE X.X_DZ = :D"), {dz}), 1);

    // A quantity typed into the saved lease moves its issue at once.
    if (f->ViewMode)
        f->btnModyfikujClick();
    ASSERT_FALSE(f->ViewMode);
    const int row = f->mdPozycje->RowOfId(
        kel::test::value(*f->Connection(), QStringLiteral("SELECT ID FROM DZ_X_POZYCJA WHERE X_DZ = :D AND X_TOWAR = :T"),
                         {dz, pallet})
            .toInt());
    ASSERT_GE(row, 0);
    recorder().clear();
    EXPECT_TRUE(f->mdPozycje->setData(f->mdPozycje->index(row, f->mdPozycje->ColumnOf(QStringLiteral("ILOSC"))),
                                      QStringLiteral("6,5")));
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(issueLines(*f->Connection(), dz), QStringLiteral("PAL 6.5, SKR 2"));
    ASSERT_TRUE(f->SaveLease());
    EXPECT_EQ(issueLines(*c, dz), QStringLiteral("PAL 6.5, SKR 2"));
    EXPECT_EQ(mainInt(QStringLiteral("SELECT COUNT(*) FROM WZ_X_DZ WHERE X_DZ = :D"), {dz}), 1) << "no second issue";
    EXPECT_EQ(mainInt(QStringLiteral("SELECT COUNT(*) FROM DD D JOIN WZ_X_DZ X ON X.X_WZ = D.X_WZ WHERE X.X_DZ = :D"), {dz}), 1);
    EXPECT_EQ(mainText(QStringLiteral("SELECT COALESCE(B_PRINTED, false) FROM DZ WHERE ID = :D"), {dz}), QStringLiteral("false"));

    // A deleted line asks first and takes its issue line with it.
    if (f->ViewMode)
        f->btnModyfikujClick();
    f->GridPozycje->setCurrentIndex(f->mdPozycje->index(f->mdPozycje->RowOfId(f->mdPozycje->RowId(row)), 0));
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    f->actUsunPozycje->trigger();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz usunąć pozycję z dzierżawy?"));
    EXPECT_EQ(issueLines(*f->Connection(), dz), QStringLiteral("SKR 2"));
}

// The issue fails inside the first save: nothing of the save stays, not
// the number, the issue or the proof, and the window can save again once
// the cause is gone.
TEST_F(LeaseWindows, AFailingIssueLeavesNoNumberIssueOrProof)
{
    kel::test::exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION TEST_ODMOWA_WZ_DZ() RETURNS trigger LANGUAGE plpgsql AS "
                                       "$$ BEGIN IF NEW.X_MAGAZYN = %1 THEN RAISE EXCEPTION 'wydanie zablokowane'; END IF; "
                                       "RETURN NEW; END; $$")
                            .arg(w));
    kel::test::exec(*c, QStringLiteral("CREATE TRIGGER TEST_ODMOWA_WZ_DZ BEFORE INSERT ON WZ FOR EACH ROW "
                                       "EXECUTE FUNCTION TEST_ODMOWA_WZ_DZ()"));
    refusing = true;
    const int numbered = mainInt(QStringLiteral("SELECT COUNT(*) FROM DZ WHERE IDX > 0"));
    const int proofs = mainInt(QStringLiteral("SELECT COUNT(*) FROM DD"));
    const int issues = mainInt(QStringLiteral("SELECT COUNT(*) FROM WZ"));
    TDokumentDZForm* f = lease();
    ASSERT_NE(f, nullptr);
    showActive(f);
    recorder().answer(ModalResult::Yes);
    f->SetCustomer(customer);
    addLine(f, pallet, QStringLiteral("3"), QStringLiteral("0.40"));
    recorder().clear();
    EXPECT_FALSE(f->SaveLease());
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("wydanie zablokowane")));
    EXPECT_TRUE(f->IsNew);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("DZ - Nowy dokument"));
    kel::db::Connection& tx = *f->Connection();
    EXPECT_EQ(kel::test::text(tx, QStringLiteral("SELECT IDX || '|' || NR FROM DZ WHERE ID = :D"), {f->DocumentId}),
              QStringLiteral("0|- Nowy dokument"));
    EXPECT_EQ(kel::test::value(tx, QStringLiteral("SELECT COUNT(*) FROM WZ_X_DZ WHERE X_DZ = :D"), {f->DocumentId}).toInt(), 0);
    EXPECT_EQ(kel::test::value(tx, QStringLiteral("SELECT COUNT(*) FROM DD")).toInt(), proofs);
    EXPECT_EQ(leaseLines(tx, f->DocumentId), QStringLiteral("PAL 3")) << "what was typed stays";
    EXPECT_EQ(mainInt(QStringLiteral("SELECT COUNT(*) FROM DZ WHERE IDX > 0")), numbered);
    EXPECT_EQ(mainInt(QStringLiteral("SELECT COUNT(*) FROM WZ")), issues);
    EXPECT_EQ(mainInt(QStringLiteral("SELECT COUNT(*) FROM DD")), proofs);
}

// Two workstations: two new leases saved while both windows are open get
// consecutive numbers, each its own issue and proof, and neither save
// waits on the other's open window. A line another workstation holds
// stops a typed change at the lock limit with the message, changing
// nothing.
TEST_F(LeaseWindows, TwoWorkstationsNumberLeasesApartAndAHeldLineEndsAtTheLockLimit)
{
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 1);
    struct PutBack {
        ~PutBack() { WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 30); }
    } putBack;
    TDokumentDZForm* a = lease();
    TDokumentDZForm* b = lease();
    ASSERT_TRUE(a && b);
    recorder().answer(ModalResult::Yes);
    recorder().answer(ModalResult::Yes);
    a->SetCustomer(customer);
    b->SetCustomer(customer);
    addLine(a, pallet, QStringLiteral("2"), QStringLiteral("0.40"));
    addLine(b, crate, QStringLiteral("5"), QStringLiteral("0.20"));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(b->SaveLease());
    ASSERT_TRUE(a->SaveLease());
    EXPECT_LT(t.elapsed(), 2000) << "no save waited on the other window";
    const int da = a->DocumentId, db = b->DocumentId;
    EXPECT_EQ(mainInt(QStringLiteral("SELECT (SELECT IDX FROM DZ WHERE ID = :A) - (SELECT IDX FROM DZ WHERE ID = :B)"), {da, db}), 1);
    EXPECT_EQ(issueLines(*c, da), QStringLiteral("PAL 2"));
    EXPECT_EQ(issueLines(*c, db), QStringLiteral("SKR 5"));
    EXPECT_NE(proofOf(da), proofOf(db));
    EXPECT_EQ(mainInt(QStringLiteral("SELECT COUNT(DISTINCT NR) FROM DD WHERE ID IN (:A, :B)"), {proofOf(da), proofOf(db)}), 2);

    // Another workstation holds a's line.
    if (a->ViewMode)
        a->btnModyfikujClick();
    auto other = std::unique_ptr<kel::db::Connection>(OpenTransactionConnection(nullptr, true));
    kel::test::exec(*other, QStringLiteral("UPDATE DZ_X_POZYCJA SET ILOSC = ILOSC WHERE X_DZ = :D"), {da});
    recorder().clear();
    t.restart();
    EXPECT_FALSE(a->WriteLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("7")));
    EXPECT_LT(t.elapsed(), 5000);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), TBaseDokumentForm::EditedElsewhereMessage());
    other.reset();  // its transaction ends unsaved
    EXPECT_EQ(issueLines(*a->Connection(), da), QStringLiteral("PAL 2"));
    EXPECT_TRUE(a->WriteLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("7")));
    EXPECT_EQ(issueLines(*a->Connection(), da), QStringLiteral("PAL 7"));
}

// The currency column: the goods' own, "PLN" for goods without one.
TEST_F(LeaseWindows, GoodsWithoutACurrencyShowPLN)
{
    const int eur = kel::test::insertId(*c, QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES (:N, 'E')"),
                                        {unique(QStringLiteral("EUR"))});
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET X_WALUTA = :W WHERE ID = :T"), {eur, crate});
    TDokumentDZForm* f = lease();
    ASSERT_NE(f, nullptr);
    addLine(f, pallet, QStringLiteral("1"), QStringLiteral("0.40"));
    addLine(f, crate, QStringLiteral("1"), QStringLiteral("1.00"));
    ASSERT_EQ(f->mdPozycje->rowCount(), 2);
    EXPECT_EQ(f->mdPozycje->Value(0, QStringLiteral("WALUTA")).toString(), QStringLiteral("PLN"));
    EXPECT_EQ(f->mdPozycje->Value(0, QStringLiteral("WALUTA_ID")).toInt(), -1);
    EXPECT_EQ(f->mdPozycje->Value(1, QStringLiteral("WALUTA")).toString(), unique(QStringLiteral("EUR")));
}

// The lease's billing goods takes the basic rate valid on the lease's
// date: 22 % before the change to 23 %, 23 % from it.
TEST_F(LeaseWindows, TheBillingGoodsTakesTheBasicRateOfTheLeaseDate)
{
    kel::db::TransactionGuard tx(*c);
    kel::test::exec(*c, QStringLiteral("UPDATE VAT SET B_PODSTAWOWA = false"));
    kel::test::exec(*c, QStringLiteral("INSERT INTO VAT (NAZWA, VAT, B_PODSTAWOWA, START_DATE, END_DATE) "
                                       "VALUES ('22%', 22, true, '1993-07-05', '2010-12-31')"));
    kel::test::exec(*c, QStringLiteral("INSERT INTO VAT (NAZWA, VAT, B_PODSTAWOWA, START_DATE) "
                                       "VALUES ('23%', 23, true, '2011-01-01')"));
    const struct {
        const char* Date;
        int Rate;
    } cases[] = {{"2010-12-31 18:00", 22}, {"2011-01-01 00:00", 23}, {"2017-06-01 10:00", 23}};
    for (const auto& k : cases) {
        const int dz = kel::test::insertId(*c, QStringLiteral("INSERT INTO DZ (IDX, NR, DATA, X_FIRMA) VALUES "
                                                              "(0, 'x', CAST(:D AS timestamp), :F)"),
                                           {QString::fromLatin1(k.Date), customer});
        EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT CAST(V.VAT AS integer) FROM DZ D JOIN TOWAR T ON T.ID = D.X_TOWAR "
                                                      "JOIN VAT V ON V.ID = T.X_VAT WHERE D.ID = :D"),
                                   {dz})
                      .toInt(),
                  k.Rate)
            << k.Date;
    }
    tx.rollback();
}

// On the proof of a lease's issue: a return of 5 of the 8 pallets the
// lease holds lowers the lease and its issue to 3 and keeps 8 as held
// before; deleting that row brings them back to 8. A new row of one side
// leaves the other alone and starts at 0.
TEST_F(LeaseWindows, AReturnOnTheLeasesProofMovesTheLeaseAndItsDeletionGivesItBack)
{
    Receipt(w, QStringLiteral("2017-05-10 10:00"), pallet, QStringLiteral("20"), QStringLiteral("30.00"));
    const int dz = savedLease({{pallet, QStringLiteral("8")}});
    const int dd = proofOf(dz);
    ASSERT_GT(dd, 0);
    TDokumentDDForm* f = proof(dd);
    ASSERT_NE(f, nullptr);
    showActive(f);
    EXPECT_EQ(f->lblNaglowek->text(), QStringLiteral("DD ") + f->NumberText);
    if (f->ViewMode)
        f->btnModyfikujClick();
    ASSERT_FALSE(f->ViewMode);
    ASSERT_EQ(f->mdWydano->rowCount(), 1);
    EXPECT_EQ(f->mdPrzyjeto->rowCount(), 0);

    kel::pickertest::whenShown<TSelectTowarDoPrzyjeciaForm>([&](TSelectTowarDoPrzyjeciaForm& p) {
        EXPECT_TRUE(p.Values().SelectOnly);
        const int at = p.QList->findRow(QStringLiteral("id"), pallet);
        ASSERT_GE(at, 0) << "the pallets are listed";
        p.GridListaViewTable->setCurrentIndex(p.QList->index(at, 0));
        p.btnOK->click();
        if (p.isVisible())
            p.reject();
    });
    f->actDodajPrzyjeto->trigger();
    ASSERT_EQ(f->mdPrzyjeto->rowCount(), 1);
    EXPECT_EQ(f->mdWydano->rowCount(), 1) << "the other side is left alone";
    EXPECT_EQ(FormatGridNumber(f->mdPrzyjeto->Value(0, QStringLiteral("ILOSC")), 3), QStringLiteral("0,000"));
    EXPECT_EQ(FormatGridNumber(f->mdWydano->Value(0, QStringLiteral("ILOSC")), 3), QStringLiteral("8,000"));

    kel::db::Connection& tx = *f->Connection();
    EXPECT_TRUE(f->WriteQuantity(false, 0, QStringLiteral("5")));
    EXPECT_EQ(leaseLines(tx, dz), QStringLiteral("PAL 3"));
    EXPECT_EQ(issueLines(tx, dz), QStringLiteral("PAL 3"));
    EXPECT_EQ(FormatGridNumber(f->mdPrzyjeto->Value(0, QStringLiteral("ILOSCPRZEDW")), 3), QStringLiteral("8,000"));

    f->GridPrzyjeto->setCurrentIndex(f->mdPrzyjeto->index(0, 0));
    recorder().clear();
    f->actUsunPrzyjeto->trigger();
    EXPECT_EQ(recorder().count(), 0u) << "a proof row goes without a question";
    EXPECT_EQ(f->mdPrzyjeto->rowCount(), 0);
    EXPECT_EQ(leaseLines(tx, dz), QStringLiteral("PAL 8"));
    EXPECT_EQ(issueLines(tx, dz), QStringLiteral("PAL 8"));
    ASSERT_TRUE(f->SaveProof());
    EXPECT_EQ(leaseLines(*c, dz), QStringLiteral("PAL 8"));
}

// The "Towar" cell's button opens the editor of the line; a lease only
// viewed shows no button.
TEST_F(LeaseWindows, TheGoodsCellButtonChangesTheLine)
{
    Receipt(w, QStringLiteral("2017-05-10 10:00"), pallet, QStringLiteral("20"), QStringLiteral("30.00"));
    const int dz = savedLease({{pallet, QStringLiteral("8")}});
    TDokumentDZForm* f = lease(dz);
    ASSERT_NE(f, nullptr);
    showActive(f);
    ASSERT_EQ(f->mdPozycje->rowCount(), 1);
    const int column = f->mdPozycje->ColumnOf(QStringLiteral("NAZWA"));
    auto* button = qobject_cast<TCellButtonDelegate*>(f->GridPozycje->itemDelegateForColumn(column));
    ASSERT_TRUE(button);
    auto clickButton = [&](int Row) {
        const QRect cell = f->GridPozycje->visualRect(f->mdPozycje->index(Row, column));
        QTest::mouseClick(f->GridPozycje->viewport(), Qt::LeftButton, {}, TCellButtonDelegate::ButtonRect(cell).center());
        kel::test::processEvents(10);
    };
    // Viewed: no button, the click only selects the cell.
    ASSERT_TRUE(f->ViewMode);
    QSignalSpy clicks(button, &TCellButtonDelegate::ButtonClicked);
    clickButton(0);
    EXPECT_EQ(clicks.count(), 0);
    f->btnModyfikujClick();
    ASSERT_FALSE(f->ViewMode);
    f->resize(900, 420);
    kel::test::processEvents(10);
    EXPECT_FALSE(kel::test::grabToPng(f, QStringLiteral("lease_goods_button")).isEmpty());

    bool edited = false;
    whenModal([&] {
        auto* e = qobject_cast<TEditTowarDoPZPozycjaForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(e);
        edited = true;
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Pozycja przyjęcia towaru"));
        EXPECT_EQ(e->GoodsId, pallet);
        e->reject();
    });
    clickButton(0);
    EXPECT_TRUE(edited);
}

// A saved proof is not marked printed: a user without right 103 prints it
// without a question; only a printout that went through marks it, after
// which that user is refused and a user with the right is asked.
TEST_F(LeaseWindows, OnlyAPrintoutMarksTheProofPrinted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter& printer = kel::report::ReportPrinter();
    const QString previousFile = printer.outputFileName();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("dd.pdf")));
    loginWithRights({int(Right::ViewSalesDocuments), int(Right::CreateSalesDocuments)});
    TDokumentDDForm* f = proof();
    ASSERT_NE(f, nullptr);
    showActive(f);
    f->SetCustomer(customer);
    f->edtOdebral->setText(QStringLiteral("Józef Żółć"));
    ASSERT_TRUE(f->SaveProof());
    const int dd = f->DocumentId;
    EXPECT_FALSE(f->Printed);
    EXPECT_EQ(mainText(QStringLiteral("SELECT COALESCE(B_PRINTED, false) FROM DD WHERE ID = :D"), {dd}), QStringLiteral("false"));

    bool dialog = false;
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        dialog = true;
        EXPECT_EQ(d->ReportFileName(), QStringLiteral("DD.fr3"));
        EXPECT_TRUE(d->findChild<QCheckBox*>(QStringLiteral("chkLogo")));
        d->SetMode(OutputMode::Print);
        d->btnOK->click();
    });
    recorder().clear();
    f->actDrukuj->trigger();
    EXPECT_TRUE(dialog);
    for (const auto& m : recorder().messages())
        EXPECT_NE(m.kind(), DialogKind::Question) << m.text().toStdString();
    EXPECT_TRUE(f->Printed);
    EXPECT_EQ(mainText(QStringLiteral("SELECT B_PRINTED FROM DD WHERE ID = :D"), {dd}), QStringLiteral("true"));
    EXPECT_EQ(f->PrintPanel->parentWidget(), f);

    recorder().clear();
    f->actDrukuj->trigger();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Ten dokument został już wydrukowany"));
    EXPECT_EQ(recorder().last().kind(), DialogKind::Info);
    closeWindows();

    CurrentUserId = -1;
    f = proof(dd);
    ASSERT_NE(f, nullptr);
    recorder().clear();
    recorder().answer(ModalResult::No);
    f->actDrukuj->trigger();
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?"));
    printer.setOutputFileName(previousFile);
}

// A proof to PDF: its number, customer, receiver and goods in the file.
TEST_F(LeaseWindows, AProofToPdfShowsItsNumberAndGoods)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    kel::reports::SetFolderBrowser([&](QWidget*, const QString&) { return out.path(); });
    const int dz = savedLease({{pallet, QStringLiteral("4")}});
    TDokumentDDForm* f = proof(proofOf(dz));
    ASSERT_NE(f, nullptr);
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->SetMode(OutputMode::Pdf);
        d->btnOK->click();
    });
    f->actDrukuj->trigger();
    const QStringList files = QDir(out.path()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(files.size(), 1) << QDir(out.path()).entryList().join(',').toStdString();
    const QString pdf = pdfText(out.filePath(files.first()));
    EXPECT_TRUE(pdf.contains(f->NumberText)) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(unique(QStringLiteral("Paleta")))) << pdf.toStdString();
    EXPECT_FALSE(f->Printed) << "a PDF is no printout";
    kel::reports::SetFolderBrowser({});
}

// The installed dialog is what the invoices' lease lines ask: OK hands
// back the period chosen in it.
TEST_F(LeaseWindows, TheInvoicesPeriodQuestionUsesTheDialog)
{
    const int dz = savedLease({{pallet, QStringLiteral("2")}});
    kel::pickertest::whenShown<TEditOkresDZForm>([&](TEditOkresDZForm& d) {
        EXPECT_EQ(d.LeaseId(), dz);
        d.OkresPanel->edtDataDo->setDate(d.DateFrom().addDays(9));
        d.btnOK->click();
    });
    QDate from, to;
    kel::db::TransactionGuard tx(*c);
    const kel::Decimal charge = EditLeasePeriod(dz, *c, from, to, true, nullptr);
    tx.rollback();
    EXPECT_EQ(to, from.addDays(9));
    // Two pallets at 0.50 a day for ten days.
    EXPECT_EQ(charge, kel::Decimal::parse(u"10.00").value());
}

// The period dialog: the lease, the proposed range in the panel, no
// earlier billings for a lease never billed, and "Otwórz dzierżawę" asking
// the opener for the lease window on a transaction of its own.
TEST_F(LeaseWindows, ThePeriodDialogShowsTheLeaseTheRangeAndOpensTheLease)
{
    const int dz = savedLease({{pallet, QStringLiteral("2")}});
    // A period chosen before is no default here: the dialog shows what is proposed.
    TEditOkresDZForm dialog(nullptr, c, dz, QDate(2031, 3, 1), QDate(2031, 3, 31));
    ASSERT_TRUE(dialog.Load());
    showActive(&dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Okres dzierżawy"));
    EXPECT_EQ(dialog.lblKontrahent->text(), unique(QStringLiteral("Dzierżawca")));
    EXPECT_FALSE(dialog.lblNumer->text().isEmpty());
    EXPECT_EQ(dialog.mdRozliczenia->rowCount(), 0);
    EXPECT_EQ(dialog.DateFrom(), QDate(2031, 3, 1));
    EXPECT_EQ(dialog.DateTo(), QDate(2031, 3, 31));
    EXPECT_FALSE(dialog.OkresPanel->btnZastosuj->isVisible());

    struct TRecordingOpener : TDocumentOpener {
        int OpenDocument(const TOpenDocumentRequest& Request) override
        {
            Seen = Request;
            InTransaction = Request.Connection && Request.Connection->inTransaction();
            if (Request.OwnsConnection)
                delete Request.Connection;
            return 1;
        }
        TOpenDocumentRequest Seen;
        bool InTransaction = false;
    } recording;
    TDocumentOpener* previous = SetDocumentOpener(&recording);
    dialog.btnOtworzDzierzawe->click();
    SetDocumentOpener(previous);
    EXPECT_EQ(recording.Seen.WindowType, dwtDZ);
    EXPECT_EQ(recording.Seen.DocumentId, dz);
    EXPECT_FALSE(recording.Seen.NewDocument);
    EXPECT_FALSE(recording.Seen.Modal);
    EXPECT_TRUE(recording.Seen.OwnsConnection);
    EXPECT_TRUE(recording.InTransaction);
    EXPECT_NE(recording.Seen.Connection, c);
    dialog.reject();
}

} // namespace

namespace {

// The lease, its proof and the period dialog as a user sees them.
TEST_F(LeaseWindows, TheWindowsLookRight)
{
    Receipt(w, QStringLiteral("2017-05-10 10:00"), pallet, QStringLiteral("20"), QStringLiteral("30.00"));
    const int dz = savedLease({{pallet, QStringLiteral("8")}, {crate, QStringLiteral("3")}});
    TDokumentDZForm* f = lease(dz);
    ASSERT_NE(f, nullptr);
    showActive(f);
    f->btnModyfikujClick();
    f->edtWystawil->setText(QStringLiteral("Łucja Świątek"));
    kel::test::processEvents(20);
    EXPECT_FALSE(kel::test::grabToPng(f, QStringLiteral("lease_window")).isEmpty());
    const int dd = proofOf(dz);
    closeWindows();

    TDokumentDDForm* p = proof(dd);
    ASSERT_NE(p, nullptr);
    showActive(p);
    p->btnModyfikujClick();
    kel::test::exec(*p->Connection(), QStringLiteral("INSERT INTO DD_X_TOWAR (X_DD, X_TOWARP, ILOSCP) VALUES (:D, :T, 0)"),
                    {dd, crate});
    p->RefreshLines();
    ASSERT_EQ(p->mdPrzyjeto->rowCount(), 1);
    EXPECT_TRUE(p->WriteQuantity(false, 0, QStringLiteral("2")));
    p->edtOdebral->setText(QStringLiteral("Józef Żółć"));
    kel::test::processEvents(20);
    EXPECT_FALSE(kel::test::grabToPng(p, QStringLiteral("lease_proof_window")).isEmpty());
    closeWindows();

    TEditOkresDZForm dialog(nullptr, c, dz, QDate(2031, 3, 1), QDate(2031, 3, 31));
    ASSERT_TRUE(dialog.Load());
    showActive(&dialog);
    kel::test::processEvents(20);
    EXPECT_FALSE(kel::test::grabToPng(&dialog, QStringLiteral("lease_period_dialog")).isEmpty());
    dialog.reject();
}

} // namespace

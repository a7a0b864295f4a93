// A final invoice that settles the company's very first document: the
// advance invoice with id 1 is an advance invoice like any other, so the
// final invoice asks for what the advance left, not for its whole value,
// and its cash receipt takes that amount.
// (A binary of its own: the database's first invoice gets id 1.)
#include "tests/documents/sales/FiscalFixture.h"

#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"

using namespace kel::salestest;
using kel::test::exec;

TEST_F(FiscalFixture, AFinalInvoiceOfTheAdvanceInvoiceWithIdOneAsksForWhatIsLeft)
{
    const int first = md->invoice({.customer = customer, .date = QStringLiteral("2017-05-02 10:00"),
                                   .number = QStringLiteral("Z1/2017"), .advance = true});
    ASSERT_EQ(first, 1) << "not the database's first invoice";
    exec(*c, QStringLiteral("UPDATE FS SET X_FS_ZALICZKA_DODATKOWA = ID WHERE ID = :I"), {first});
    kel::test::MasterData::InvoiceLine l;
    l.goods = goods;
    l.qty = QStringLiteral("1");
    l.netPrice = QStringLiteral("100.00");
    l.vat = vat23;
    l.warehouse = w;
    md->invoiceLine(first, l);
    exec(*c, QStringLiteral("UPDATE FS SET ZALICZKA = 23.00 WHERE ID = :I"), {first});
    const int final = kel::test::value(*c, QStringLiteral("SELECT ID FROM FS_FROM_FS(:S, -1, :S, 0)"), {first}).toInt();
    exec(*c, QStringLiteral("UPDATE FS SET DATA = TIMESTAMP '2017-05-20 10:00', NR = 'K1/2017' WHERE ID = :I"), {final});
    TDokumentFSForm* f = open(final);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->FinalInvoice());
    ASSERT_TRUE(f->Header()->edtZaliczka->value().has_value());
    EXPECT_EQ(f->Header()->edtZaliczka->value()->toString(2), QStringLiteral("100.00"));

    // Settled in cash, its cash receipt takes what is left as well, not the
    // whole value.
    for (const char* name : {"WZDFS", "WYPZA", "ROKPG", "FSRGENERUJWZ"})
        WriteRememberedAnswer(QLatin1String(name), false);
    f->btnModyfikuj->trigger();
    ASSERT_FALSE(f->ViewMode);
    exec(*f->Connection(), QStringLiteral("UPDATE FS SET X_FORMAPLATNOSCI = :P, TERMINPLATNOSCI = DATA WHERE ID = :F"),
         {cash, final});
    f->RefreshHeader();
    f->SetModified(true);
    script({kel::ui::ModalResult::Yes, kel::ui::ModalResult::Yes, kel::ui::ModalResult::No});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << texts().join(QLatin1Char('|')).toStdString();
    ASSERT_GT(f->CashDocumentId(), 0) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT KWOTA::text FROM KP WHERE ID = :K"), {f->CashDocumentId()})
                  .toString(),
              QStringLiteral("100.00"));
}

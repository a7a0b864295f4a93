// The five document pickers by period, over documents of two years of
// their own: earlier years first and the newest first within a year,
// "Korekta pozasystemowa" only where offered (answering -1), a cancelled
// invoice listed as "ANULOWANO" that cannot be opened but can be chosen,
// and receipts beside invoices with their own number.
#include "lists/documents/SelectDocument.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "platform/db/QueryModel.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/SqlHelpers.h"
#include "ui/OkresPanel.h"

#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;

namespace {

// Checks five document pickers with one parameterised test and the invoice picker with a further
// one. Each entry of kPickers pairs a function that creates a picker with one that inserts a
// document of the kind it lists, so the test parameter is just an index into that table. The
// fixture deletes the documents of its years before and after each test, gives its user a fixed
// set of rights and shows the picker over both years. The ids returned by the inserts are then
// compared with the rows in the order of the list.
constexpr int kUser = 962;
// The tests use this year and the next, and clear() deletes whatever lies in the two. Documents of
// other tests must stay out of 2044 and 2045.
constexpr int kYear = 2044;

struct PickerCase {
    const char* name;
    // Gives a bare new pointer; show() takes ownership of it.
    std::function<TSelectDocumentForm*()> make;
    // A document of the picker's kind dated in Year with index Idx.
    std::function<int(kel::db::Connection&, int Customer, int Year, int Idx)> document;
    // False ends the parameterised test after its first half, as such a picker has no "Korekta
    // pozasystemowa" to try.
    bool offersUnlinked;
};

// Invoices and receipts share the table FS. Invoice fills B_FS and its negation B_PF, so exactly
// one of the two is true.
int salesDocument(kel::db::Connection& C, int Customer, int Year, int Idx, bool Invoice)
{
    // Idx serves as the day, padded to two digits: 5 in 2044 gives 2044-03-05 10:00 and the number
    // 5/2044. It must stay within 1 to 31 or the cast fails, and a higher index means a later
    // document, which the order check relies on.
    return insertId(C, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, NR, NRPAR, IDX, X_FIRMA, KURSWALUTY, "
                                      "X_FORMAPLATNOSCI) VALUES (CAST(:D AS timestamp), :I, :P, :N, :N, :X, :C, 1, 0) "),
                    {QStringLiteral("%1-03-%2 10:00").arg(Year).arg(Idx, 2, 10, QLatin1Char('0')), Invoice, !Invoice,
                     QStringLiteral("%1/%2").arg(Idx).arg(Year), Idx, Customer});
}

int purchaseInvoice(kel::db::Connection& C, int Customer, int Year, int Idx)
{
    return insertId(C, QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, IDX, X_FIRMA, KURSWALUTY) "
                                      "VALUES (CAST(:D AS timestamp), :N, :N, :X, :C, 1)"),
                    {QStringLiteral("%1-03-%2 10:00").arg(Year).arg(Idx, 2, 10, QLatin1Char('0')),
                     QStringLiteral("Z%1/%2").arg(Idx).arg(Year), Idx, Customer});
}

// Table and Column must belong together, KFS with X_FS or KFZ with X_FZ. They are put into the
// text because names cannot be bound.
int correction(kel::db::Connection& C, const char* Table, const char* Column, int Document, int Customer, int Year,
               int Idx)
{
    return insertId(C, QStringLiteral("INSERT INTO %1 (DATA, NR, IDX, X_FIRMA, %2, KURSWALUTY) "
                                      "VALUES (CAST(:D AS timestamp), :N, :X, :C, :F, 1)")
                           .arg(QLatin1String(Table), QLatin1String(Column)),
                    {QStringLiteral("%1-03-%2 11:00").arg(Year).arg(Idx, 2, 10, QLatin1Char('0')),
                     QStringLiteral("K%1/%2").arg(Idx).arg(Year), Idx, Customer, Document});
}

// A correction needs a document to correct, so its function inserts that first and returns the id
// of the correction, the one the picker lists.
const PickerCase kPickers[] = {
    {"faktura", [] { return new TSelectFakturaForm(nullptr); },
     [](kel::db::Connection& C, int Cu, int Y, int I) { return salesDocument(C, Cu, Y, I, true); }, true},
    {"paragon", [] { return new TSelectParagonForm(nullptr); },
     [](kel::db::Connection& C, int Cu, int Y, int I) { return salesDocument(C, Cu, Y, I, false); }, false},
    {"korekta sprzedaży", [] { return new TSelectCorrectionForm(nullptr, nullptr, false); },
     [](kel::db::Connection& C, int Cu, int Y, int I) {
         return correction(C, "KFS", "X_FS", salesDocument(C, Cu, Y, I, true), Cu, Y, I);
     },
     false},
    {"korekta zakupu", [] { return new TSelectCorrectionForm(nullptr, nullptr, true); },
     [](kel::db::Connection& C, int Cu, int Y, int I) {
         return correction(C, "KFZ", "X_FZ", purchaseInvoice(C, Cu, Y, I), Cu, Y, I);
     },
     false},
    {"faktura zakupu", [] { return new TSelectFakturaZakupuForm(nullptr); }, &purchaseInvoice, true},
};

class SelectDocument : public ::testing::TestWithParam<int> {
protected:
    // Runs once for the parameterised tests and once for the plain one, which count as separate
    // suites, so the user may already be there; ON CONFLICT lets the second insert pass.
    // dataModule() comes first because the next line uses DM.
    static void SetUpTestSuite()
    {
        kel::test::dataModule();
        exec(*DM->MirtConnection, QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (:U, 'test_wybor', true) "
                                                 "ON CONFLICT (ID) DO NOTHING"),
             {kUser});
    }

    void SetUp() override
    {
        recorder().clear();
        c = DM->MirtConnection;
        md.emplace(*c);
        CurrentUserId = kUser;
        // Old rights are removed first, so the user holds exactly those listed. The loading calls
        // come after the inserts and after CurrentUserId is set.
        exec(*c, QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        for (int r : {101, 102, 103, 105, 201, 202, 203, 205})
            exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"), {kUser, r});
        LoadPrawa();
        LoadPrawaUzytkownika();
        // A run broken off earlier may have left documents in these years, and they would turn up
        // among the compared ids.
        clear();
        kel::test::MasterData::Customer cu;
        cu.name = QStringLiteral("Odbiorca Śląski");
        cu.shortName = QStringLiteral("Odbiorca Śląski");
        customer = md->customer(cu);
        DeleteRegKey(TBaseListForm::ListsKey());
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel"));
    }

    void TearDown() override
    {
        // The documents go before md is reset, since they refer to the customer made through it.
        clear();
        CurrentUserId = -1;
        md.reset();
    }

    void clear()
    {
        const QVariantList range{QDate(kYear, 1, 1), QDate(kYear + 2, 1, 1)};
        // Corrections come first because their rows point to FS and FZ.
        for (const char* t : {"KFS", "KFZ", "FS", "FZ"})
            exec(*c, QStringLiteral("DELETE FROM %1 WHERE DATA >= :A AND DATA < :B").arg(QLatin1String(t)), range);
    }

    std::unique_ptr<TSelectDocumentForm> show(TSelectDocumentForm* Picker)
    {
        std::unique_ptr<TSelectDocumentForm> p(Picker);
        p->show();
        kel::test::processEvents();
        // The period runs from 1 January 2044 to 31 December 2045, wide enough for both years the
        // tests fill. The change is signalled by hand after Apply.
        p->OkresPanel->SetCOkresChecked(true);
        p->OkresPanel->SetCDataOdValue(QDate(kYear, 1, 1));
        p->OkresPanel->SetCDataDoValue(QDate(kYear + 1, 12, 31));
        p->OkresPanel->Apply();
        emit p->OkresPanel->OnChange();
        return p;
    }

    QList<int> ids(TSelectDocumentForm& P)
    {
        QList<int> out;
        // Keeps the order of the list, so comparing the result checks the sorting together with
        // the content.
        for (int r = 0; r < P.QList->rowCount(); ++r)
            out << P.QList->value(r, QStringLiteral("id")).toInt();
        return out;
    }

    kel::db::Connection* c = nullptr;
    std::optional<kel::test::MasterData> md;
    int customer = 0;
};

} // namespace

TEST_P(SelectDocument, OlderYearsFirstNewestFirstAndTheOutOfSystemChoiceOnlyWhereOffered)
{
    const PickerCase& k = kPickers[GetParam()];
    const int newer1 = k.document(*c, customer, kYear + 1, 1);
    const int newer2 = k.document(*c, customer, kYear + 1, 2);
    const int older1 = k.document(*c, customer, kYear, 1);
    const int older2 = k.document(*c, customer, kYear, 2);

    {
        auto picker = show(k.make());
        // By date this reads 2 March 2044, 1 March 2044, 2 March 2045, 1 March 2045: the years
        // rise while the days within each fall.
        EXPECT_EQ(ids(*picker), (QList<int>{older2, older1, newer2, newer1}));
        EXPECT_FALSE(picker->btnPozasystemowa->isVisible());
        // A hidden button alone would not prove much, so the choice is also made directly; without
        // the offer it must not answer -1.
        picker->ChooseUnlinked();
        EXPECT_NE(picker->Answer(), -1);
    }
    if (!k.offersUnlinked)
        return;
    auto picker = show(k.make());
    picker->SetOfferUnlinked(true);
    EXPECT_TRUE(picker->btnPozasystemowa->isVisible());
    // A document is focused on purpose: the button has to answer -1 and not the id of the focused
    // row.
    picker->GridListaViewTable->setCurrentIndex(picker->QList->index(0, 0));
    picker->btnPozasystemowa->click();
    EXPECT_EQ(picker->Answer(), -1);
}

INSTANTIATE_TEST_SUITE_P(Pickers, SelectDocument, ::testing::Range(0, int(std::size(kPickers))),
                         [](const ::testing::TestParamInfo<int>& Info) {
                             // Named by index because googletest allows no spaces or Polish
                             // letters in test names, and the names in kPickers have both.
                             return std::string("picker") + std::to_string(Info.param);
                         });

// A plain TEST_F on a parameterised fixture, so GetParam must not be called here.
TEST_F(SelectDocument, ACancelledInvoiceShowsAnulowanoCannotBeOpenedButCanBeChosen)
{
    const int fs = salesDocument(*c, customer, kYear, 5, true);
    exec(*c, QStringLiteral("UPDATE FS SET B_ANULOWANO = TRUE WHERE ID = :F"), {fs});
    const int receipt = salesDocument(*c, customer, kYear, 6, false);
    kel::test::RecordingOpener opener;
    auto picker = show(new TSelectFakturaForm(nullptr));
    const int row = picker->QList->findRow(QStringLiteral("id"), fs);
    ASSERT_GE(row, 0);
    EXPECT_EQ(picker->QList->value(row, QStringLiteral("nazwazwyczajowa")).toString(), QStringLiteral("ANULOWANO"));
    picker->GridListaViewTable->setCurrentIndex(picker->QList->index(row, 0));
    picker->OpenCurrentDocument();
    EXPECT_EQ(opener.requests.size(), 0u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Faktura „5/%1” została anulowana.").arg(kYear));

    // The receipt is listed with the receipt's own number.
    const int receiptRow = picker->QList->findRow(QStringLiteral("id"), receipt);
    ASSERT_GE(receiptRow, 0);
    // Both numbers come from KEL_DOC_NR and differ in its second argument, 0 for the invoice and 1
    // for the receipt. Only the part before the first blank is compared, as the rest differs
    // anyway.
    const QString invoiceNumber = value(*c, QStringLiteral("SELECT KEL_DOC_NR(3, 0, '6')")).toString();
    const QString receiptNumber = value(*c, QStringLiteral("SELECT KEL_DOC_NR(3, 1, :N)"),
                                        {QStringLiteral("6/%1").arg(kYear)})
                                      .toString();
    EXPECT_EQ(picker->QList->value(receiptRow, QStringLiteral("numer")).toString(), receiptNumber);
    EXPECT_NE(receiptNumber.section(QLatin1Char(' '), 0, 0), invoiceNumber.section(QLatin1Char(' '), 0, 0));

    // The same row that refused to open is focused again and accepted, and the answer is the id of
    // the cancelled invoice.
    picker->GridListaViewTable->setCurrentIndex(picker->QList->index(row, 0));
    picker->AcceptSelection();
    EXPECT_EQ(picker->Answer(), fs);
}

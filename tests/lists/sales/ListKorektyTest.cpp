// The sales correction list: a new correction starts from the invoice
// picker (nothing when cancelled, a blank correction for an invoice outside
// the system), a correction of a cancelled invoice opens but its invoice
// does not, and a look at the window.
#include "tests/lists/sales/SalesListFixture.h"

#include "lists/sales/ListKorekty.h"
#include "documents/base/MirtDocuments.h"

using namespace kel::test;

namespace {

class ListKorekty : public SalesListFixture {
protected:
    void SetUp() override
    {
        SalesListFixture::SetUp();
        clearCorrections();
    }
    void TearDown() override
    {
        clearCorrections();
        SalesListFixture::TearDown();
    }
    void clearCorrections()
    {
        exec(*c, QStringLiteral("DELETE FROM KFS_X_POZYCJA WHERE X_KFS IN (SELECT ID FROM KFS WHERE DATA >= :A AND DATA < :B)"),
             {QDate(year, 1, 1), QDate(year + 1, 1, 1)});
        exec(*c, QStringLiteral("DELETE FROM KFS WHERE DATA >= :A AND DATA < :B"), {QDate(year, 1, 1), QDate(year + 1, 1, 1)});
    }
    int correction(const QString& Nr, int Fs, const QString& NumerFs)
    {
        if (!m_customer)
            m_customer = customer();
        return insertId(*c, QStringLiteral("INSERT INTO KFS (DATA, NR, IDX, X_FIRMA, X_FS, NUMERFS, KURSWALUTY) "
                                           "VALUES (CAST(:D AS timestamp), :N, 1, :C, :F, :NF, 1)"),
                        {QStringLiteral("%1-06-10 10:00").arg(year), Nr, m_customer, Fs ? QVariant(Fs) : QVariant(QMetaType(QMetaType::Int)),
                         NumerFs});
    }
};

} // namespace

TEST_F(ListKorekty, ANewCorrectionStartsFromThePickedInvoice)
{
    const int fs = document(QStringLiteral("FK/1"));
    // The blank correction opens through the opener's window of its type,
    // the one made from an invoice through the program's document opener.
    QList<TDocumentWindowInputs> blank;
    TScopedDocumentWindow stub(5, [&](const TDocumentWindowInputs& In) {
        blank << In;
        return nullptr;
    });
    InspectingOpener opener;
    int madeFrom = 0;
    opener.inspect = [&](const TOpenDocumentRequest& R, kel::db::Connection& Tx) {
        madeFrom = value(Tx, QStringLiteral("SELECT X_FS FROM KFS WHERE ID = :K"), {R.DocumentId}).toInt();
    };
    auto list = show<TListKorektyFloatForm>();
    int picks = 0;

    // Cancelled: nothing is made or opened.
    list->PickInvoice = [&](QWidget*) { return ++picks, 0; };
    list->NewDocument();
    EXPECT_EQ(opener.requests.size(), 0u);
    EXPECT_EQ(blank.size(), 0);

    // An invoice outside the system: a blank correction.
    list->PickInvoice = [&](QWidget*) { return ++picks, -1; };
    list->NewDocument();
    ASSERT_EQ(blank.size(), 1);
    // On a transaction connection of its own, not the list's.
    EXPECT_TRUE(blank[0].Connection && blank[0].Connection != c);
    EXPECT_EQ(opener.requests.size(), 0u);

    // An invoice of the system: the correction made from it.
    list->PickInvoice = [&](QWidget*) { return ++picks, fs; };
    list->NewDocument();
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 5);
    EXPECT_TRUE(opener.requests[0].NewDocument);
    EXPECT_EQ(madeFrom, fs);
    EXPECT_EQ(blank.size(), 1);
    EXPECT_EQ(picks, 3);
}

TEST_F(ListKorekty, ACorrectionOutsideTheSystemIsMarkedAndHasNoInvoiceToOpen)
{
    const int k = correction(QStringLiteral("KOR/1"), 0, QStringLiteral("FV 17/2019"));
    InspectingOpener opener;
    auto list = show<TListKorektyFloatForm>();
    ASSERT_TRUE(select(*list, k));
    EXPECT_TRUE(list->CurrentValue(QStringLiteral("b_psys")).toBool());
    EXPECT_FALSE(list->actOtworzKorygowany->isEnabled());
    list->OpenCorrectedDocument();
    EXPECT_EQ(opener.requests.size(), 0u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie istnieje dokument powiązany z korektą „KOR 1”").replace(
                                            QStringLiteral("KOR 1"), list->CurrentValue(QStringLiteral("numer")).toString()));
}

TEST_F(ListKorekty, ACorrectionOfACancelledInvoiceOpensButItsInvoiceDoesNot)
{
    const int fs = document(QStringLiteral("FA/9"), 1, QStringLiteral("B_ANULOWANO = TRUE"));
    const int k = correction(QStringLiteral("KOR/2"), fs, QStringLiteral("FV FA/9"));
    QList<int> opened;
    TScopedDocumentWindow corrections(5, [&](const TDocumentWindowInputs& In) {
        opened << In.WindowType;
        return nullptr;
    });
    TScopedDocumentWindow invoices(3, [&](const TDocumentWindowInputs& In) {
        opened << In.WindowType;
        return nullptr;
    });
    auto list = show<TListKorektyFloatForm>();
    ASSERT_TRUE(select(*list, k));
    EXPECT_FALSE(list->CurrentValue(QStringLiteral("b_psys")).toBool());
    list->OpenCurrentDocument();
    EXPECT_EQ(opened, QList<int>{5});
    list->OpenCorrectedDocument();
    EXPECT_EQ(opened, QList<int>{5});
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Faktura „FV FA/9” została anulowana."));
}

TEST_F(ListKorekty, Look)
{
    const int fs = document(QStringLiteral("FL/1"));
    correction(QStringLiteral("KL/1"), fs, QStringLiteral("FV FL/1"));
    correction(QStringLiteral("KL/2"), 0, QStringLiteral("FV 3/2019 (spoza systemu)"));
    auto list = show<TListKorektyFloatForm>();
    list->resize(1100, 450);
    processEvents();
    ASSERT_FALSE(grabToPng(list.get(), QStringLiteral("ListKorekty")).isEmpty());
}

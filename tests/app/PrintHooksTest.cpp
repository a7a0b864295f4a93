// The customer windows' print actions reach the printouts: the balance
// confirmation and the business cards come out in the dialog's mode.
#include "tests/reports/output/ReportsFixture.h"

#include "app/PrintHooks.h"
#include "core/MirtTransactions.h"
#include "masterdata/customers/CustomerPrints.h"
#include "tests/support/SqlHelpers.h"

#include <QDir>

namespace {

// Runs the wired print hooks without a user: SetUp answers the folder question with a temporary
// folder and selects PDF output, so a test can look for the printouts as files there.
class PrintHooks : public kel::test::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before going on.
        if (IsSkipped())
            return;
        kel::report::SetReportTemplatesFolder(QString());
        // Copied before the wiring, so that TearDown can put back the hooks that were there.
        saved = kel::customers::CustomerPrints();
        WireCustomerPrintHooks();
        kel::reports::SetFolderBrowser([this](QWidget*, const QString&) { return out.path(); });
        kel::customers::SetCustomerOutputMode(OutputMode::Pdf);
    }
    void TearDown() override
    {
        kel::customers::CustomerPrints() = saved;
        kel::customers::SetCustomerOutputMode(OutputMode::Print);
        kel::report::SetReportTemplatesFolder(QString());
        ReportsTest::TearDown();
    }
    kel::customers::TCustomerPrints saved;
    QTemporaryDir out;
};

TEST_F(PrintHooks, TheBalanceConfirmationAndTheCardsPrintInTheDialogsMode)
{
    const int customer = md().customer({.name = QStringLiteral("Hurt-Pol")});
    kel::customers::CustomerPrints().PrintSaldo(customer, main(), QDate(2026, 12, 31));
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("Potwierdzenie sald.pdf"))))
        << QDir(out.path()).entryList().join(',').toStdString();

    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    ASSERT_TRUE(tx);
    // The customer's ID goes into TEMP_ID on the connection that then prints the cards; the
    // rollback drops it again.
    kel::test::exec(*tx, QStringLiteral("INSERT INTO TEMP_ID (ID) VALUES (:A)"), QVariantList{customer});
    kel::customers::CustomerPrints().PrintWizytowki(*tx, 2);
    RollbackTransaction(*tx);
    const QString cards = out.filePath(QStringLiteral("Kontrahenci.pdf"));
    ASSERT_TRUE(QFile::exists(cards));
    // The file alone would not prove that the customer reached the cards, so its text is read; "-"
    // sends it to standard output.
    EXPECT_TRUE(kel::test::runTool(QStringLiteral("pdftotext"), {cards, QStringLiteral("-")})
                    .contains(QStringLiteral("Hurt-Pol")));
}

TEST_F(PrintHooks, ACancelledFolderChoicePrintsNothing)
{
    // Replaces the browser from SetUp; an empty path stands for a cancelled choice.
    kel::reports::SetFolderBrowser([](QWidget*, const QString&) { return QString(); });
    const int customer = md().customer({.name = QStringLiteral("Hurt-Pol")});
    kel::customers::CustomerPrints().PrintSaldo(customer, main(), QDate(2026, 12, 31));
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

} // namespace

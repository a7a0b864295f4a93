#pragma once

// What the tests of payment demands share, beside what the cash and bank
// tests give (the shipped templates, PDFs written to a folder of the test,
// a customer): the demand windows registered, the customer's items made
// straight in the database (due dates counted from the server's today), a
// second currency, and a demand recorded the way the demand window
// records it.

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "documents/demands/DemandWindows.h"
#include "tests/documents/cashbank/CashBankFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/ui/framework/FormsFixture.h"

#include <QApplication>
#include <QDir>

namespace kel::test {

class DemandsTest : public CashBankTest {
protected:
    void SetUp() override
    {
        CashBankTest::SetUp();
        if (IsSkipped())
            return;
        static bool registered = false;
        if (!registered) {
            registered = true;
            RegisterDemandWindows();
        }
        eur = currency(QStringLiteral("EUR"));
    }

    // The currency of the name, made when the database has none.
    int currency(const QString& Name)
    {
        const int id = value(QStringLiteral("SELECT MIN(ID) FROM WALUTA WHERE NAZWA = :N"), {Name}).toInt();
        return id != 0 ? id : md().currency(Name, Name);
    }
    // An open item of the customer: Table NALEZNOSC or ZOBOWIAZANIE, due
    // DueInDays from the server's today (negative: overdue).
    int item(const char* Table, const char* Document, const char* Amount, int DueInDays = 14, int Currency = -1,
             int Customer = 0)
    {
        const QString t = QString::fromLatin1(Table);
        return value(QStringLiteral("INSERT INTO %1 (DATA, TERMINPLATNOSCI, DOKUMENT, KWOTA, %1, X_FIRMA, X_WALUTA, "
                                    "TYPDOKUMENTU) VALUES (CURRENT_DATE - 20, CURRENT_DATE + CAST(:DNI AS integer), :D, "
                                    "CAST(:A AS numeric), CAST(:A2 AS numeric), :F, :W, 0) RETURNING ID")
                         .arg(t),
                     {DueInDays, QString::fromUtf8(Document), QString::fromLatin1(Amount), QString::fromLatin1(Amount),
                      Customer ? Customer : customer, Currency})
            .toInt();
    }
    int receivable(const char* Document, const char* Amount, int DueInDays = 14, int Currency = -1, int Customer = 0)
    {
        return item("NALEZNOSC", Document, Amount, DueInDays, Currency, Customer);
    }
    int payable(const char* Document, const char* Amount, int DueInDays = 14, int Currency = -1, int Customer = 0)
    {
        return item("ZOBOWIAZANIE", Document, Amount, DueInDays, Currency, Customer);
    }
    int demand(const QList<int>& Receivables, const QList<int>& Payables = {}, const QString& Remarks = {},
               int Customer = 0)
    {
        return CreatePaymentDemand(*DM, Customer ? Customer : customer, Remarks, Receivables, Payables, nullptr);
    }
    QString pdfText(const QString& file) const
    {
        return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), out.filePath(file), QStringLiteral("-")});
    }
    QStringList pdfs() const { return QDir(out.path()).entryList({QStringLiteral("*.pdf")}); }

    int eur = 0;
};

} // namespace kel::test

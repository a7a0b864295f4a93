/*
 * Keeps purchase list cases apart from other data by dating invoices and receipts in 2043 and
 * clearing that year by date before and after each case. SetUp binds the shared connection first,
 * because MasterData, the rights and the SQL helpers work through it. The invoice and receipt
 * builders share one supplier per case, and a receipt is tied to its invoice by a link row that
 * the clearing relies on. A case then shows a list on the year, picks rows by id and reads back
 * the recorded messages.
 */
#pragma once

// The purchase list's tests: a user with the rights a case names, purchase
// invoices of one year of their own with their receipts, and the list
// shown offscreen on that year.

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "lists/documents/DocumentListForm.h"
#include "platform/db/QueryModel.h"
#include "tests/lists/documents/ListOnYear.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestUser.h"
#include "ui/OkresPanel.h"

#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kel::test {

class PurchaseListFixture : public ::testing::Test {
protected:
    static constexpr int kUser = 961;
    static constexpr int kYear = 2043;

    // The user row is made once per suite, while the rights are set anew for each case.
    // dataModule() has to run first, since DM->MirtConnection is used right after it.
    static void SetUpTestSuite()
    {
        dataModule();
        ensureUser(*DM->MirtConnection, kUser, QStringLiteral("test_zakupy"), QStringLiteral("Ewa"),
                   QStringLiteral("Zając"));
    }

    void SetUp() override
    {
        recorder().clear();
        c = DM->MirtConnection;
        md.emplace(*c);
        CurrentUserId = kUser;
        AuditLogActive = true;
        setRights({201, 202, 203, 204, 205, 402});
        // Clearing before the case as well keeps rows left by an interrupted run out of the list.
        clearYear();
        DeleteRegKey(TBaseListForm::ListsKey());
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel"));
    }

    // md is released last, when the invoices and lines that refer to its customer and goods are
    // already gone.
    void TearDown() override
    {
        clearYear();
        setUserRights(*c, kUser, {});
        CurrentUserId = -1;
        md.reset();
    }

    // Deletes from the dependent rows up to the invoices. Receipts go first because they are found
    // through PZ_X_FZ, and links and lines go before FZ because they are found through the
    // invoice's date. The range is half open: 2043-12-31 23:59 is in, 2044-01-01 00:00 is out.
    // KELLOG is emptied whole, whatever the date.
    void clearYear()
    {
        const QVariantList range{QDate(kYear, 1, 1), QDate(kYear + 1, 1, 1)};
        exec(*c, QStringLiteral("DELETE FROM KELLOG"));
        exec(*c, QStringLiteral("DELETE FROM PZ WHERE ID IN (SELECT X.X_PZ FROM PZ_X_FZ X JOIN FZ F ON F.ID = X.X_FZ "
                                "WHERE F.DATA >= :A AND F.DATA < :B)"),
             range);
        exec(*c, QStringLiteral("DELETE FROM PZ_X_FZ WHERE X_FZ IN (SELECT ID FROM FZ WHERE DATA >= :A AND DATA < :B)"),
             range);
        exec(*c, QStringLiteral("DELETE FROM FZ_X_POZYCJA WHERE X_FZ IN (SELECT ID FROM FZ WHERE DATA >= :A AND DATA < :B)"),
             range);
        exec(*c, QStringLiteral("DELETE FROM FZ WHERE DATA >= :A AND DATA < :B"), range);
    }

    void setRights(const QList<int>& Rights) { setUserRights(*c, kUser, Rights); }

    // Made on first use and kept, with 0 meaning not made yet. Googletest builds a new fixture
    // object for each test, so each case gets its own supplier.
    int supplier()
    {
        if (!m_supplier) {
            MasterData::Customer cu;
            cu.name = QStringLiteral("Hurtownia Żółw");
            cu.shortName = QStringLiteral("Hurtownia Żółw");
            m_supplier = md->customer(cu);
        }
        return m_supplier;
    }

    // A purchase invoice of the test year with one line of Goods (a new
    // goods item when 0).
    int invoice(const QString& NrOrg, int Goods = 0, const QString& Extra = QString())
    {
        // The braced list is evaluated left to right, so ++serial in the date happens before NR
        // and IDX read it. The first invoice gets 2043-05-02, number 1/2043 and IDX 1; the 28th
        // falls on 2043-05-01, as 28 % 28 is 0.
        const int fz = insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, IDX, X_FIRMA, KURSWALUTY, "
                                                   "DATAWYSTAWIENIA) VALUES (CAST(:D AS timestamp), :N, :O, :I, :F, 1, "
                                                   "CAST(:D AS date))"),
                                {QStringLiteral("%1-05-%2 10:00").arg(kYear).arg(1 + (++serial % 28), 2, 10, QLatin1Char('0')),
                                 QStringLiteral("%1/%2").arg(serial).arg(kYear), NrOrg, serial, supplier()});
        exec(*c, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, LP) "
                                "VALUES (:F, :G, 2, 50, :V, 1)"),
             {fz, Goods ? Goods : md->goods(), md->vat23()});
        // Extra is pasted in as the SET list, so it must be valid SQL with its own quoting, such
        // as B_PROFORMA = TRUE.
        if (!Extra.isEmpty())
            exec(*c, QStringLiteral("UPDATE FZ SET %1 WHERE ID = :ID").arg(Extra), {fz});
        return fz;
    }

    int service()
    {
        MasterData::Goods g;
        g.name = QStringLiteral("Transport");
        g.kind = 1;
        return md->goods(g);
    }

    // A receipt into Warehouse linked to the invoice.
    int receipt(int Fz, int Warehouse)
    {
        MasterData::Receipt r;
        r.warehouse = Warehouse;
        r.date = QStringLiteral("%1-05-20 10:00").arg(kYear);
        r.supplier = supplier();
        const int pz = md->receipt(r);
        // Without this link clearYear would not find the receipt.
        exec(*c, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {pz, Fz});
        return pz;
    }

    template <class TList>
    std::unique_ptr<TList> show()
    {
        return showListOnYear<TList>(kYear);
    }

    // Returns false and leaves the current row alone when the id is not in the list. UpdateActions
    // is called directly so that the actions match the new row at once.
    static bool select(TDocumentListForm& List, int Id)
    {
        const int row = List.QList->findRow(QStringLiteral("id"), Id);
        if (row < 0)
            return false;
        List.GridListaViewTable->setCurrentIndex(List.QList->index(row, 0));
        List.UpdateActions();
        return true;
    }

    static QList<int> ids(TDocumentListForm& List)
    {
        QList<int> out;
        for (int r = 0; r < List.QList->rowCount(); ++r)
            out << List.QList->value(r, QStringLiteral("id")).toInt();
        return out;
    }

    static QStringList texts()
    {
        QStringList out;
        for (const RecordedMessage& m : recorder().messages())
            out << m.text();
        return out;
    }

    db::Connection* c = nullptr;
    // Optional because MasterData needs the connection, which is known only in SetUp.
    std::optional<MasterData> md;
    int serial = 0;
    int m_supplier = 0;
};

} // namespace kel::test

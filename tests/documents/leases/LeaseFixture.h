/*
 * Each test starts from fresh master data and a known set of globals, then works through real
 * document windows. A window opened here has its own transaction connection, so what it writes
 * stays invisible through c until SaveLease or SaveProof commits. The reading helpers therefore
 * either use c for the committed state or take a connection, which lets a test compare pending
 * rows with saved ones. SetUp and TearDown bracket this by saving and restoring the warehouse and
 * MirtValues, and open windows are closed before that restore.
 */
#pragma once

// The lease windows against the test database: a warehouse the workstation
// works in, a customer and leasable goods committed on the main
// connection, the lease and proof windows opened through the document
// opener on transactions of their own.
#include "tests/documents/stock/StockFixture.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/leases/DokumentDD.h"
#include "documents/leases/DokumentDZ.h"
#include "documents/pickers/PickerWindows.h"
#include "tests/support/Offscreen.h"
#include "tests/ui/framework/FormsFixture.h"

#include <QApplication>

#include <iostream>

namespace kel::leasetest {

class LeaseFixture : public kel::stocktest::StockFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the steps below use what it prepares, such as md. The
        // globals are copied before AktMag is replaced, or TearDown would put the test's own
        // warehouse back.
        StockFixture::SetUp();
        RegisterPickerWindows();
        RegisterLeaseWindows();
        CurrentUserId = -1;
        FloatingWindows = true;
        saved = MirtValues;
        savedWarehouse = AktMag;
        WriteSettingBool(QStringLiteral("DOCZZ"), false);
        w = Warehouse(QStringLiteral("Dzierżawy"));
        AktMag = w;
        kel::test::MasterData::Customer cu;
        cu.name = unique(QStringLiteral("Dzierżawca"));
        cu.shortName = unique(QStringLiteral("Dzierżawca"));
        customer = md->customer(cu);
        pallet = Goods(QStringLiteral("Paleta"), QStringLiteral("PAL"));
        crate = Goods(QStringLiteral("Skrzynka"), QStringLiteral("SKR"));
    }

    void TearDown() override
    {
        // Prints only what the recorder still holds: a test that cleared it, directly or through
        // savedLease, has lost the earlier messages.
        if (HasFailure())
            for (const auto& m : kel::test::recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        closeWindows();
        AktMag = savedWarehouse;
        MirtValues = saved;
        CurrentUserId = -1;
        StockFixture::TearDown();
    }

    void closeWindows()
    {
        // Only top-level document forms are found; other dialogs stay open and must be closed by
        // the test that made them.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TBaseDokumentForm*>(widget)) {
                f->CloseMode = 1;
                f->close();
            }
        kel::test::processEvents(10);
    }

    // Id 0 asks for a new document, any other Id for an existing one. Returns nullptr when no
    // listed window has the number the opener gave back, or when its form is not a T, so callers
    // check the result.
    template <class T>
    T* open(int WindowType, int Id)
    {
        const int n = OpenDocumentEx({.WindowType = WindowType,
                                      .Connection = OpenTransactionConnection(nullptr, true),
                                      .DocumentId = Id,
                                      .NewDocument = Id == 0});
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == n)
                return qobject_cast<T*>(MirtDocumentList().Item(i)->Form.data());
        return nullptr;
    }
    TDokumentDZForm* lease(int Id = 0) { return open<TDokumentDZForm>(dwtDZ, Id); }
    TDokumentDDForm* proof(int Id = 0) { return open<TDokumentDDForm>(dwtDD, Id); }

    // A line of the lease in the window's transaction, as the picker
    // writes it, and the grid read again.
    void addLine(TDokumentDZForm* F, int Goods, const QString& Qty, const QString& Price)
    {
        // Quantity and price travel as text and are cast in SQL, so they need a decimal point
        // ("0.50"), unlike the comma typed into the grid ("6,5").
        kel::test::exec(*F->Connection(),
                        QStringLiteral("INSERT INTO DZ_X_POZYCJA (X_DZ, X_TOWAR, ILOSC, CENANETTO) "
                                       "VALUES (:D, :T, CAST(:Q AS numeric), CAST(:C AS numeric))"),
                        {F->DocumentId, Goods, Qty, Price});
        // The insert went past the window, so it has to be told of the change and made to reread
        // its lines.
        F->SetModified(true);
        F->RefreshLines();
    }

    // A lease of the customer saved through the window with the goods and
    // quantities given; its id.
    int savedLease(const QList<std::pair<int, QString>>& Lines)
    {
        // Each line gets the price 0.50, which the period test counts on: 2 pallets * 0.50 * 10
        // days = 10.00. The checks are EXPECT because ASSERT cannot be used in a function
        // returning a value.
        TDokumentDZForm* f = lease();
        EXPECT_NE(f, nullptr);
        if (!f)
            return 0;
        kel::test::recorder().answer(kel::ui::ModalResult::Yes);  // a second lease of the customer is fine
        f->SetCustomer(customer);
        for (const auto& [goods, qty] : Lines)
            addLine(f, goods, qty, QStringLiteral("0.50"));
        EXPECT_TRUE(f->SaveLease());
        // Read before closeWindows, after which the form may no longer exist.
        const int id = f->DocumentId;
        closeWindows();
        kel::test::recorder().clear();
        return id;
    }

    int mainInt(const QString& Sql, const QVariantList& Params = {})
    {
        return kel::test::value(*c, Sql, Params).toInt();
    }
    QString mainText(const QString& Sql, const QVariantList& Params = {}) { return kel::test::text(*c, Sql, Params); }

    // "symbol quantity" of a lease's lines and of its issue's lines.
    QString leaseLines(kel::db::Connection& C, int Dz)
    {
        // Sorting by symbol and trimming trailing zeros give a stable text to compare: 6.500 of
        // PAL and 2.000 of SKR read "PAL 6.5, SKR 2".
        return kel::test::text(C, QStringLiteral("SELECT string_agg(T.SYMBOL || ' ' || trim_scale(P.ILOSC), ', ' ORDER BY T.SYMBOL) "
                                                 "FROM DZ_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR WHERE P.X_DZ = :D"),
                               {Dz});
    }
    QString issueLines(kel::db::Connection& C, int Dz)
    {
        // Lines of all issues linked to the lease are joined, so a duplicate issue would show as a
        // repeated symbol.
        return kel::test::text(C, QStringLiteral("SELECT string_agg(T.SYMBOL || ' ' || trim_scale(L.ILOSC), ', ' ORDER BY T.SYMBOL) "
                                                 "FROM WZ_X_DZ X JOIN WZ_X_TOWAR L ON L.X_WZ = X.X_WZ "
                                                 "JOIN TOWAR T ON T.ID = L.X_TOWAR WHERE X.X_DZ = :D"),
                               {Dz});
    }
    int proofOf(int Dz)
    {
        // MIN over no rows is NULL, which mainInt turns into 0, so 0 means the lease has no
        // committed proof.
        return mainInt(QStringLiteral("SELECT MIN(D.ID) FROM DD D JOIN WZ_X_DZ X ON X.X_WZ = D.X_WZ WHERE X.X_DZ = :D"), {Dz});
    }

    // A user holding only the given rights, logged in.
    void loginWithRights(const QList<int>& Rights)
    {
        const int user = md->user(unique(QStringLiteral("magazynier")));
        for (int r : Rights)
            kel::test::exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"),
                            {user, r});
        // The rights rows are inserted before this reload so that it can pick them up.
        LoadPrawa();
        LoadPrawaUzytkownika();
        CurrentUserId = user;
    }

    TMirtValues saved;
    int savedWarehouse = 0;
    int w = 0, customer = 0, pallet = 0, crate = 0;
};

} // namespace kel::leasetest

/*
 * Supplies production tests with orders to work on and with ways to read back what became of them.
 * A test builds an order from recipe(), ingredient() and order(), or takes twoWarehouseOrder(),
 * then either runs the issues directly with issue() or opens the order window with open(). The
 * outcome is read through c, the main connection, so work done on another connection has to be
 * committed before issued(), issuesOf() or receiptsOf() can see it. TearDown closes the windows
 * first and puts the shared state back afterwards.
 */
#pragma once

// Recipes and production orders committed on the main connection, the
// production windows and the receipt window registered, the order window
// opened through the document opener on a transaction of its own, and the
// company settings the windows read put back after each test.
#include "tests/documents/stock/StockFixture.h"

#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentQueries.h"
#include "documents/base/MirtDocuments.h"
#include "documents/production/DokumentZP.h"
#include "documents/production/ProductionLogic.h"
#include "documents/warehouse/DokumentPZ.h"
#include "platform/db/Transaction.h"
#include "tests/support/Offscreen.h"
#include "tests/ui/framework/FormsFixture.h"

#include <QApplication>

#include <iostream>
#include <memory>

namespace kel::productiontest {

class ProductionFixture : public kel::stocktest::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        RegisterProductionWindows();
        // The registration is held in a member so that it lasts for the whole test and ends in
        // TearDown.
        receiptWindow = std::make_unique<TScopedDocumentWindow>(
            dwtPZ, [](const TDocumentWindowInputs& In) { return new TDokumentPZForm(In); });
        CurrentUserId = -1;
        FloatingWindows = true;
        WarehouseRightsActive = false;
        // Taken before the test body runs, so a test may change MirtValues freely.
        saved = MirtValues;
        WriteSettingBool(QStringLiteral("DOCZZ"), false);
        a = Warehouse(QStringLiteral("Surowce"));
        b = Warehouse(QStringLiteral("Opakowania"));
        out = Warehouse(QStringLiteral("Wyroby"));
        product = Goods(QStringLiteral("Ciasto"), QStringLiteral("C"));
        flour = Goods(QStringLiteral("Mąka"), QStringLiteral("M"));
        box = Goods(QStringLiteral("Pudełko"), QStringLiteral("P"));
    }

    void TearDown() override
    {
        // Printed before the windows are closed, so messages caused by the closing do not mix with
        // those of the failed test.
        if (HasFailure())
            for (const auto& m : kel::test::recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        // Open forms go first: they should not outlive the receipt window's registration or see
        // the settings change under them.
        closeWindows();
        receiptWindow.reset();
        MirtValues = saved;
        CurrentUserId = -1;
        StockFixture::TearDown();
    }

    void closeWindows()
    {
        // The cast picks out document windows and leaves other top-level widgets alone.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TBaseDokumentForm*>(widget)) {
                f->CloseMode = 1;
                f->close();
            }
        // Lets work queued by the closing run before the rest of TearDown.
        kel::test::processEvents(10);
    }

    // A Warehouse of 0 or less is stored as NULL, which gives a recipe without a warehouse.
    // ingredient() has no such rule and writes the number as it is.
    int recipe(int Product, int Warehouse, const QString& Name = QStringLiteral("Receptura"))
    {
        return kel::test::insertId(*c, QStringLiteral("INSERT INTO RE (NAZWA, X_TOWAR, X_MAGAZYN) VALUES (:N, :T, :M)"),
                                   {unique(Name), Product, Warehouse > 0 ? QVariant(Warehouse) : QVariant()});
    }
    int ingredient(int Recipe, int Goods, int Warehouse, const QString& Quantity)
    {
        // Quantities travel as text and are cast in SQL, so a value such as 0.1 arrives exactly
        // and not as a rounded double.
        return kel::test::insertId(*c, QStringLiteral("INSERT INTO RE_X_TOWAR (X_RE, X_TOWAR, X_MAGAZYN, ILOSC) "
                                                      "VALUES (:R, :T, :M, CAST(:Q AS numeric))"),
                                   {Recipe, Goods, Warehouse, Quantity});
    }
    // A committed order of the recipe's product.
    int order(int Recipe, const QString& Quantity, const QString& Price = QStringLiteral("11.00"))
    {
        // The product is copied from the recipe, so the two cannot disagree; an unknown recipe id
        // selects nothing and inserts no order. IDX and NR are fixed, so several orders in one
        // test share the number ZP/1 and have to be told apart by id.
        return kel::test::insertId(
            *c,
            QStringLiteral("INSERT INTO ZP (IDX, NR, X_UZYTKOWNIK, X_TOWAR, X_RE, ILOSC, CENANETTO, DATA, DATA_WYKONANIA) "
                           "SELECT 1, 'ZP/1', -1, R.X_TOWAR, R.ID, CAST(:Q AS numeric), CAST(:C AS numeric), "
                           "LOCALTIMESTAMP, LOCALTIMESTAMP FROM RE R WHERE R.ID = :R"),
            {Quantity, Price, Recipe});
    }
    // The usual order: per unit of the product 2 of flour from A and 1 box
    // from B.
    int twoWarehouseOrder(const QString& Quantity, const QString& Price = QStringLiteral("11.00"))
    {
        // For a Quantity of 3 this calls for 6 of flour from a and 3 boxes from b, with the
        // product going to out.
        const int r = recipe(product, out);
        ingredient(r, flour, a, QStringLiteral("2"));
        ingredient(r, box, b, QStringLiteral("1"));
        return order(r, Quantity, Price);
    }

    // One run of the issues on Connection (its own transaction, committed),
    // each batch taken as the documents take it. The issues' ids.
    QList<int> issue(kel::db::Connection& C, int Order)
    {
        // Writing the issues and settling the stock buffer share one transaction, and the commit
        // comes last, so other connections see both or neither.
        kel::db::TransactionGuard tx(C);
        kel::production::TProductionIssues run(C, Order);
        // EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
        // Prepare the run still goes on to Write.
        EXPECT_TRUE(run.Prepare(picker(C)));
        const QList<int> ids = run.Write(MirtValues.ZKART);
        kel::documents::SettleStockBuffer(C);
        tx.commit();
        return ids;
    }
    QList<int> issue(int Order) { return issue(*c, Order); }
    // The returned function keeps a reference to C, so the connection has to outlive it. Each call
    // asks for a lot against what the need still has Remaining.
    static kel::production::TLotPicker picker(kel::db::Connection& C)
    {
        return [&C](const kel::production::TIssueNeed& Need, const QDateTime& At, TCostLot& Lot) {
            return PickCostLot(nullptr, Need.GoodsId, Need.WarehouseId, true, -1, &C, At, Need.Remaining, Lot);
        };
    }

    // The order's issues as "warehouse: goods qty, ..." in the order of
    // their numbers, lines by LP.
    QString issued(int Order)
    {
        // The inner query makes one text per issue and the outer one joins them with "; ". An
        // issue from W with lines X 6 and Y 3 reads "W: X 6, Y 3". Issues with equal IDX follow
        // their ids, an issue without lines drops out through the join, and an order without
        // issues yields NULL.
        return kel::test::text(
            *c,
            QStringLiteral("SELECT string_agg(S.T, '; ' ORDER BY S.IDX, S.ID) FROM ("
                           "  SELECT D.ID, D.IDX, M.NAZWA || ':' || string_agg(' ' || T.NAZWA || ' ' || L.ILOSC::text, ','"
                           "         ORDER BY L.LP) AS T "
                           "    FROM ZP_X_WZ X JOIN WZ D ON D.ID = X.X_WZ JOIN MAGAZYN M ON M.ID = D.X_MAGAZYN "
                           "    JOIN WZ_X_TOWAR L ON L.X_WZ = D.ID JOIN TOWAR T ON T.ID = L.X_TOWAR "
                           "   WHERE X.X_ZP = :Z GROUP BY D.ID, D.IDX, M.NAZWA) S"),
            {Order});
    }
    int issuesOf(int Order)
    {
        return kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM ZP_X_WZ WHERE X_ZP = :Z"), {Order}).toInt();
    }
    int receiptsOf(int Order)
    {
        return kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM ZP_X_PZ WHERE X_ZP = :Z"), {Order}).toInt();
    }
    // The largest index of the internal issues this year.
    int lastIssueIndex()
    {
        // MAX over no rows is NULL, so a year without internal issues gives 0. The year is that of
        // the database clock.
        return kel::test::value(*c, QStringLiteral("SELECT COALESCE(MAX(IDX), 0) FROM WZ WHERE TYP_WYDANIA = 1 "
                                                   "AND EXTRACT(YEAR FROM DATA) = EXTRACT(YEAR FROM LOCALTIMESTAMP)"))
            .toInt();
    }

    // An Id of 0 opens a new document even when New is false. The result is null when no listed
    // form has the window number just opened, or when that form is not a TDokumentZPForm.
    TDokumentZPForm* open(int Id, bool New = false)
    {
        const int n = OpenDocumentEx({.WindowType = dwtZP,
                                      .Connection = OpenTransactionConnection(nullptr, true),
                                      .DocumentId = Id,
                                      .NewDocument = New || Id == 0});
        // Searched from the end, and entries without a form are skipped before their number is
        // read.
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == n)
                return qobject_cast<TDokumentZPForm*>(MirtDocumentList().Item(i)->Form.data());
        return nullptr;
    }

    // A user holding only the given rights, logged in.
    void loginWithRights(const QList<int>& Rights)
    {
        const int user = md->user(unique(QStringLiteral("technolog")));
        for (int r : Rights)
            kel::test::exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"),
                            {user, r});
        // The rights are loaded after the rows above are written, otherwise the new user's rights
        // would be missing from what was loaded. TearDown sets CurrentUserId back to -1.
        LoadPrawa();
        LoadPrawaUzytkownika();
        CurrentUserId = user;
    }

    // The texts keep the order in which the recorder holds them, so a test can compare the whole
    // sequence at once.
    QStringList shown() const
    {
        QStringList texts;
        for (const auto& m : kel::test::recorder().messages())
            texts << m.text();
        return texts;
    }

    std::unique_ptr<TScopedDocumentWindow> receiptWindow;
    TMirtValues saved;
    int a = 0, b = 0, out = 0, product = 0, flour = 0, box = 0;
};

} // namespace kel::productiontest

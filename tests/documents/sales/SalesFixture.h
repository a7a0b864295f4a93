/*
 * Gives each sales test a known starting state and helpers to open, inspect and close invoice
 * windows. SetUp fixes the globals and settings, then creates the warehouse and customer that
 * committedInvoice uses for its lines and header. A test usually passes the returned id to open()
 * and reads through onWindow(), which queries the window's own connection and so sees changes not
 * yet committed. TearDown closes the windows first, then restores the globals, drops the second
 * connection and lets the base fixture finish.
 */
#pragma once

// The sales invoice window's tests: fresh goods, warehouses and customers
// committed on the main connection (so a second workstation sees them),
// the window opened through the document opener on a transaction of its
// own, and the company settings the window reads put back after each test.
#include "tests/documents/stock/StockFixture.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/sales/DokumentFS.h"
#include "documents/sales/InvoiceGrid.h"
#include "documents/sales/InvoiceHeaderPanel.h"
#include "documents/sales/SalesDocumentWindows.h"
#include "tests/support/Offscreen.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>

#include <iostream>

namespace kel::salestest {

class SalesFixture : public kel::stocktest::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        RegisterSalesDocumentWindows();
        CurrentUserId = -1;
        FloatingWindows = true;
        AktMag = 0;
        WriteSettingBool(QStringLiteral("DOCZZ"), false);
        WriteSettingBool(QStringLiteral("CZYTKOD"), false);
        WriteSettingBool(QStringLiteral("SORTPOFS"), false);
        // Copied before the three overrides below, so TearDown puts back the values from before
        // them.
        saved = MirtValues;
        MirtValues.DODATKOWEPOZYCJEFS = true;
        MirtValues.B_VATBRUTTO = false;
        MirtValues.X_WALUTA = -1;
        kel::test::exec(*c, QStringLiteral("UPDATE MIRT SET B_VATBRUTTO = false"));
        w = Warehouse(QStringLiteral("Główny"));
        // AktMag stays 0 until the warehouse exists, as its id is known only now.
        AktMag = w;
        customer = md->customer();
        other = kel::test::openCompany();
    }

    void TearDown() override
    {
        if (HasFailure())
            for (const auto& m : kel::test::recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        // Windows go before the settings are restored and before the base teardown, so none is
        // still open when the state it works with changes.
        closeWindows();
        MirtValues = saved;
        CurrentUserId = -1;
        AktMag = 0;
        other.reset();
        StockFixture::TearDown();
    }

    void closeWindows()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TBaseDokumentForm*>(widget)) {
                f->CloseMode = 1;
                f->close();
            }
        kel::test::processEvents(10);
    }

    // Opens a document through the opener (not modally, on its own
    // transaction); the window, or null when the opener refused.
    TDokumentFSForm* open(int Id, const QVariantList& Params = {}, int WindowType = dwtFS,
                          const QString& WorkDocument = QString())
    {
        // Id 0 asks for a new document, and a work document is loaded only when a path is given.
        // The result is a window number, not a pointer, hence the search below.
        const int n = OpenDocumentEx({.WindowType = WindowType,
                                      .Connection = OpenTransactionConnection(nullptr, true),
                                      .DocumentId = Id,
                                      .NewDocument = Id == 0,
                                      .Params = Params,
                                      .LoadWorkDocument = !WorkDocument.isEmpty(),
                                      .WorkDocumentFile = WorkDocument});
        // Entries whose Form is null are skipped. A window of another class with the right number
        // also yields null, through the cast.
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == n)
                return qobject_cast<TDokumentFSForm*>(MirtDocumentList().Item(i)->Form.data());
        return nullptr;
    }

    // A value read on the window's own transaction.
    QVariant onWindow(TDokumentFSForm* F, const QString& Sql, const QVariantList& Params = {})
    {
        return kel::test::value(*F->Connection(), Sql, Params);
    }

    int lineCount(TDokumentFSForm* F)
    {
        return onWindow(F, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {F->DocumentId}).toInt();
    }

    QString quantities(TDokumentFSForm* F)
    {
        // Lines come in LP order, with ID settling ties, and trailing zeros are dropped: goods 12
        // at 2.000 and 15 at 1.50 give "12:2 15:1.5". Without lines the result is an empty string.
        return onWindow(F, QStringLiteral("SELECT string_agg(X_TOWAR || ':' || TRIM_SCALE(ILOSC)::text, ' ' ORDER BY LP, ID) "
                                          "FROM FS_X_POZYCJA WHERE X_FS = :F"),
                        {F->DocumentId})
            .toString();
    }

    // A committed invoice with lines of the goods (quantity 1 at 10.00).
    int committedInvoice(const QList<int>& Goods, const kel::test::MasterData::Invoice& Inv = {})
    {
        // Works on a copy, as Inv is const; a customer of 0 is replaced by the fixture's own.
        kel::test::MasterData::Invoice inv = Inv;
        if (inv.customer == 0)
            inv.customer = customer;
        const int fs = md->invoice(inv);
        for (int g : Goods) {
            kel::test::MasterData::InvoiceLine l;
            l.goods = g;
            l.netPrice = QStringLiteral("10.00");
            l.warehouse = w;
            md->invoiceLine(fs, l);
        }
        return fs;
    }

    TMirtValues saved;
    int w = 0, customer = 0;
    std::unique_ptr<kel::db::Connection> other;
};

} // namespace kel::salestest

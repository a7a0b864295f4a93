#pragma once

// The purchase invoice window's tests: fresh goods, warehouses and
// suppliers committed on the main connection (so a second workstation sees
// them), the window opened through the document opener on a transaction of
// its own, and the company settings the window reads put back after each
// test.
#include "tests/documents/stock/StockFixture.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/purchases/DokumentFZ.h"
#include "documents/sales/InvoiceGrid.h"
#include "tests/support/Offscreen.h"
#include "tests/support/TestDatabase.h"
#include "tests/ui/framework/FormsFixture.h"

#include <QApplication>
#include <QTableView>
#include <QItemSelectionModel>

#include <iostream>

namespace kel::purchasetest {

class PurchaseFixture : public kel::stocktest::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        RegisterPurchaseWindows();
        CurrentUserId = -1;
        FloatingWindows = true;
        AktMag = 0;
        WriteSettingBool(QStringLiteral("CZYTKOD"), false);
        WriteSettingBool(QStringLiteral("ELZABKOL"), false);
        saved = MirtValues;
        GrossByDefault(false);
        MirtValues.X_WALUTA = -1;
        MirtValues.X_FORMAPLATNOSCI = 0;
        w = Warehouse(QStringLiteral("Główny"));
        AktMag = w;
        supplier = Supplier(unique(QStringLiteral("Hurtownia")));
        other = kel::test::openCompany();
    }

    void TearDown() override
    {
        if (HasFailure())
            for (const auto& m : kel::test::recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        closeWindows();
        GrossByDefault(false);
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

    // The company's gross mode of new purchase invoices, as the login reads
    // it and in MIRT for the trigger that reads it there.
    void GrossByDefault(bool Gross)
    {
        kel::test::exec(*c, QStringLiteral("UPDATE MIRT SET B_VATBRUTTOFZ = :B"), {Gross});
        MirtValues.B_VATBRUTTOFZ = Gross;
    }

    // Opens a purchase invoice through the opener (not modally, on its own
    // transaction); the window, or null when the opener refused.
    TDokumentFZForm* open(int Id)
    {
        const int n = OpenDocumentEx({.WindowType = dwtFZ,
                                      .Connection = OpenTransactionConnection(nullptr, true),
                                      .DocumentId = Id,
                                      .NewDocument = Id == 0});
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == n)
                return qobject_cast<TDokumentFZForm*>(MirtDocumentList().Item(i)->Form.data());
        return nullptr;
    }

    // A value read on the window's own transaction.
    QVariant onWindow(TDokumentFZForm* F, const QString& Sql, const QVariantList& Params = {})
    {
        return kel::test::value(*F->Connection(), Sql, Params);
    }
    QVariant header(TDokumentFZForm* F, const QString& Field)
    {
        return onWindow(F, QStringLiteral("SELECT %1 FROM FZ WHERE ID = :ID").arg(Field), {F->DocumentId});
    }
    // "LP:X_TOWAR" of every line, by LP.
    QString linesByNumber(TDokumentFZForm* F)
    {
        return onWindow(F, QStringLiteral("SELECT string_agg(LP || ':' || X_TOWAR, ' ' ORDER BY LP, ID) "
                                          "FROM FZ_X_POZYCJA WHERE X_FZ = :F"),
                        {F->DocumentId})
            .toString();
    }

    // A committed purchase invoice of the supplier.
    int committedInvoice(int Supplier, const QString& Date = QStringLiteral("2017-05-10 10:00"), int Form = 0,
                         int Days = 0)
    {
        return kel::test::insertId(
            *c,
            QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, TERMINPLATNOSCI, X_FIRMA, X_WALUTA, KURSWALUTY, "
                           "X_FORMAPLATNOSCI, NR, IDX) "
                           "VALUES (CAST(:D AS timestamp), CAST(:D1 AS date), CAST(:D1 AS date) + CAST(:N AS integer), :F, -1, 1, "
                           "NULLIF(CAST(:P AS integer), 0), 'FZ/1', 1)"),
            {Date, Date.left(10), Days, Supplier, Form});
    }

    // Lines added on the window's transaction as the picker would post
    // them (the price of the invoice's mode), then shown.
    int addLine(TDokumentFZForm* F, int GoodsId, const QString& Quantity, const QString& Price, int VatId,
                bool Gross = false)
    {
        int id = 0;
        F->RunLineOperation([&] {
            id = kel::test::insertId(*F->Connection(),
                                     QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, ILOSC, %1, X_VAT, "
                                                    "X_JEDNOSTKAMIARY) "
                                                    "VALUES (:F, 999, :T, CAST(:Q AS numeric), CAST(:P AS numeric), :V, "
                                                    "(SELECT X_JEDNOSTKAMIARY FROM TOWAR WHERE ID = :T))")
                                         .arg(Gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO")),
                                     {F->DocumentId, GoodsId, Quantity, Price, VatId});
            kel::test::exec(*F->Connection(), QStringLiteral("SELECT POZYCJE_FZ(:F)"), {F->DocumentId});
        });
        return id;
    }

    // Selects the grid rows of these line ids.
    void selectLines(TDokumentFZForm* F, const QList<int>& Ids)
    {
        QItemSelectionModel* s = F->LinesGrid()->selectionModel();
        s->clearSelection();
        for (int id : Ids) {
            const QModelIndex at = F->LinesModel()->index(F->LinesModel()->RowOfId(id), 0);
            s->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
            s->select(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // A user holding only the given rights, logged in.
    void loginWithRights(const QList<int>& Rights)
    {
        const int user = md->user(unique(QStringLiteral("zaopatrzeniowiec")));
        for (int r : Rights) {
            kel::test::exec(*c, QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (:R, 'Prawo', 'Z') "
                                               "ON CONFLICT (ID) DO NOTHING"),
                            {r});
            kel::test::exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"),
                            {user, r});
        }
        LoadPrawa();
        LoadPrawaUzytkownika();
        CurrentUserId = user;
    }

    TMirtValues saved;
    int w = 0, supplier = 0;
    std::unique_ptr<kel::db::Connection> other;
};

} // namespace kel::purchasetest

#pragma once

// The stocktaking window's tests: a warehouse with goods received into it,
// the window opened through the document opener on its own transaction,
// the picker and its line editor answered without their modal loops.
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/documents/warehouse/WarehouseWindowFixture.h"

#include "core/MirtSettings.h"
#include "documents/lines/StocktakingLineEditor.h"
#include "documents/pickers/StocktakingPicker.h"
#include "documents/warehouse/DokumentIW.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/DecimalEdit.h"

#include <QApplication>
#include <QTableView>

#include <iostream>
#include <memory>

namespace kel::iwtest {

using kel::pickertest::whenShown;

class StocktakingFixture : public kel::warehousetest::WarehouseWindowFixture<TDokumentIWForm, dwtIW> {
protected:
    void SetUp() override
    {
        WarehouseWindowFixture::SetUp();
        WriteSettingBool(QStringLiteral("ELZABKOL"), false);
        w = Warehouse(QStringLiteral("Sklep"));
        kawa = Goods(QStringLiteral("Kawa"), QStringLiteral("KAW"));
        Receipt(w, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("10"), QStringLiteral("10.00"));
    }

    // A new stocktaking of Warehouse dated Date (the header posted).
    TDokumentIWForm* openNew(int Warehouse, const QString& Date = QStringLiteral("2017-06-01 12:00"))
    {
        TDokumentIWForm* f = open(0, {Warehouse});
        if (!f)
            return nullptr;
        f->QDokument->setValue(QStringLiteral("DATA"), kel::stocktest::at(Date));
        f->PostHeader();
        return f;
    }

    static void discard(TDokumentIWForm* F)
    {
        F->CloseMode = 1;
        F->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Adds Goods through the picker with the editor answering Counted
    // (OK, or Cancel when Cancel); true when the picker wrote the line.
    // Editor gets the editor before it is answered.
    bool pick(TDokumentIWForm& F, int Goods, const QString& Counted, bool Cancel = false,
              const std::function<void(TSelectTowarDoIWForm&)>& Prepare = {},
              const std::function<void(TEditTowarDoIWPozycjaForm&)>& Editor = {})
    {
        bool accepted = false;
        F.PickerRunner = [&](TSelectTowarDoIWForm& P) {
            P.OpenList();
            const int row = P.QList->findRow(QStringLiteral("id"), Goods);
            if (row < 0) {
                ADD_FAILURE() << "goods " << Goods << " not listed";
                return 0;
            }
            P.GridListaViewTable->setCurrentIndex(P.QList->index(row, 0));
            if (Prepare)
                Prepare(P);
            P.EditorRunner = [&](TEditTowarDoIWPozycjaForm& E) {
                if (Editor)
                    Editor(E);
                if (Cancel)
                    return int(mrCancel);
                E.edtStanPo->setValue(Decimal::parse(Counted));
                const QString refusal = TEditTowarDoIWPozycjaForm::Refusal(E.Stock(), E.Counted(), E.LotQuantity);
                if (!refusal.isEmpty()) {
                    lastRefusal = refusal;
                    return int(mrCancel);
                }
                return int(mrOk);
            };
            accepted = P.AcceptCurrent();
            return 0;
        };
        F.actDodajPozycjeExecute();
        F.PickerRunner = nullptr;
        return accepted;
    }

    // A committed stocktaking of Warehouse on Date with one line of Goods.
    int committedStocktaking(int Warehouse, const QString& Date, int Goods, const QString& Stock, const QString& Counted)
    {
        const int iw = kel::test::insertId(
            *c, QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN, NR, IDX) VALUES (CAST(:D AS timestamp), :M, '9', 9)"),
            {Date, Warehouse});
        kel::test::exec(*c,
                        QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, STAN, STANPO, ILOSC, CENANETTO, LP) "
                                       "VALUES (:I, :T, CAST(:S AS numeric), CAST(:P AS numeric), "
                                       "CAST(:P2 AS numeric) - CAST(:S2 AS numeric), 10, 1)"),
                        {iw, Goods, Stock, Counted, Counted, Stock});
        Settle();
        return iw;
    }

    // A value read on the window's transaction.
    QString on(TDokumentIWForm& F, const QString& Sql, const QVariantList& Params = {})
    {
        return kel::db::queryValue(*F.Connection(), Sql, Params).toString();
    }
    QString mainValue(const QString& Sql, const QVariantList& Params = {})
    {
        return kel::test::value(*c, Sql, Params).toString();
    }
    // The lines as "goods:stan/stanpo/ilosc" in LP order.
    QString lines(TDokumentIWForm& F)
    {
        return on(F, QStringLiteral("SELECT string_agg(X_TOWAR || ':' || trim_scale(STAN)::text || '/' || "
                                    "trim_scale(STANPO)::text || '/' || trim_scale(ILOSC)::text, ' ' ORDER BY LP) "
                                    "FROM IW_X_TOWAR WHERE X_IW = :I"),
                  {F.DocumentId});
    }
    QString lastMessage() const
    {
        return kel::test::recorder().count() ? kel::test::recorder().last().text() : QString();
    }

    int w = 0;
    int kawa = 0;
    QString lastRefusal;
};

}  // namespace kel::iwtest

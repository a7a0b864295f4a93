#pragma once

// The pickers' tests: the stock fixture's documents, a document's own
// transaction connection for the picker, and a way to act inside a modal
// window.
#include "tests/documents/stock/StockFixture.h"

#include "core/MirtTransactions.h"
#include "documents/pickers/WarehousePicker.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>

namespace kel::pickertest {

// Runs Body on the first shown window of type T from a timer (a modal one
// runs inside its own loop); Body must end the window.
template <class T>
void whenShown(std::function<void(T&)> Body)
{
    auto* timer = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, Body, started] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* t = qobject_cast<T*>(w);
            if (t && t->isVisible()) {
                timer->stop();
                timer->deleteLater();
                Body(*t);
                if (t->isVisible()) {
                    ADD_FAILURE() << "the window stayed open";
                    t->reject();
                }
                return;
            }
        }
        if (started->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "window never shown";
        }
    });
    timer->start(20);
}

// The names of the listed rows whose ids are among Ids, in list order.
inline QStringList listedAmong(TBaseListForm& Picker, const QList<int>& Ids)
{
    QStringList names;
    for (int r = 0; r < Picker.QList->rowCount(); ++r)
        if (Ids.contains(Picker.QList->value(r, QStringLiteral("id")).toInt()))
            names << Picker.QList->value(r, QStringLiteral("nazwa")).toString();
    return names;
}

// The KOSZT rows of an issuing line as "kind:line qty price", read on C
// (the document's transaction sees what the picker wrote before commit).
inline QStringList layersOn(kel::db::Connection& C, int Kind, int Line)
{
    kel::db::Query q(C, QStringLiteral("SELECT TYPDOKUMENTU || ':' || X_DOKUMENT_X_TOWAR || ' ' || ILOSC::text || ' ' "
                                       "|| CENAZAKUPU::text FROM KOSZT WHERE WYD_TYP = :K AND X_WYD_X_TOWAR = :L ORDER BY ID"));
    q.setParams({Kind, Line});
    q.open();
    QStringList out;
    for (bool ok = q.first(); ok; ok = q.next())
        out << q.field(0).asString();
    return out;
}

// A document the picker writes lines into: the document's own transaction
// connection, rolled back after each test so nothing the picker wrote
// stays, and the query of the document's lines on it.
class LinesFixture : public kel::stocktest::StockFixture {
protected:
    // Opens Sql (the document's lines, bound to Params) on a fresh
    // transaction connection; with UpdateTable the picker may post into it.
    void openLines(const QString& Sql, const QVariantList& Params, const QString& UpdateTable = {})
    {
        tx.reset(OpenTransactionConnection(nullptr, true));
        lines = std::make_unique<kel::db::Query>(*tx, Sql);
        if (!UpdateTable.isEmpty())
            lines->setUpdateTable(UpdateTable);
        lines->setParams(Params);
        lines->open();
    }

    void TearDown() override
    {
        lines.reset();
        if (tx)
            RollbackTransaction(*tx);
        tx.reset();
        StockFixture::TearDown();
    }

    void select(TWarehousePickerForm& P, int Goods)
    {
        const int row = P.QList->findRow(QStringLiteral("id"), Goods);
        ASSERT_GE(row, 0) << "goods not listed";
        P.GridListaViewTable->setCurrentIndex(P.QList->index(row, 0));
    }

    std::unique_ptr<kel::db::Connection> tx;
    std::unique_ptr<kel::db::Query> lines;
};

} // namespace kel::pickertest

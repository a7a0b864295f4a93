#pragma once

// Looking serial numbers up: the pieces of one goods item in stock with
// the receipt and purchase invoice each came with, and the list of every
// piece whose number contains a typed text.
#include "masterdata/common/MasterListForm.h"
#include "platform/db/Query.h"

#include <QList>

#include <memory>

namespace kel::lines {

// The pieces of the goods (parameter TOWAR_ID, left to the caller) held in
// the given warehouses, on the main connection, for the caller to free.
// Plain: number and warehouse only, at most 21 rows (the goods list's
// hint); otherwise the goods view's rows with receipt and invoice.
std::unique_ptr<kel::db::Query> CreateSerialNumbersQuery(const ::QList<int>& WarehouseIds, bool Plain);
// The same statement for a list window: WSZYSTKIE_MAGAZYNY true takes every warehouse.
QString SerialNumbersSql(bool Plain);
QString JoinIds(const QList<int>& Ids);

}  // namespace kel::lines

// "Numery seryjne [goods]-[warehouses]": the pieces of a goods item in stock.
class TTowarNumerySeryjneForm : public TMasterListForm {
    Q_OBJECT
public:
    // One warehouse (0: every warehouse), with the goods' name and symbol.
    TTowarNumerySeryjneForm(QWidget* Owner, int GoodsId, const QString& Name, const QString& Symbol, int WarehouseId);
    // A list of warehouses; the caption names them.
    TTowarNumerySeryjneForm(QWidget* Owner, int GoodsId, const ::QList<int>& WarehouseIds);

    QAction* actOtworzPZ = nullptr;
    QAction* actOtworzFZ = nullptr;
    QAction* actHistoria = nullptr;

    void UpdateActions() override;

protected:
    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }
    bool CanEdit() override { return false; }

private:
    void build(int GoodsId);
};

// "Numery seryjne": every piece whose number contains what was typed; nothing
// until something is typed.
class TListNumerSeryjnyForm : public TMasterListForm {
    Q_OBJECT
public:
    TListNumerSeryjnyForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                          kel::db::Connection* Connection = nullptr);

    // The placeholder that matches no number.
    static QString NothingFilter() { return QStringLiteral("~~~~~"); }

protected:
    void SetFilterParams(const QString& Text) override;
    void AfterFirstPaint() override;
    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }

private:
    void showHistory();
};

void RegisterSerialViewWindows();

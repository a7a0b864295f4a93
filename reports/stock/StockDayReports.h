#pragma once

// "Stan magazynowy na koniec dnia": the quantity and purchase value of
// every goods item held in the chosen warehouses at the end of a day; and
// "Data ważności towarów na magazynie": the current stock of the chosen
// warehouses by the layers it came on, with their expiry dates. Both filter
// by a text as it is typed, keeping the row; a row opens the purchase
// sources of its goods at the day's end ("Źródło zakupu") or their stock
// movement ("Obrót magazynowy").

#include "core/vornIntegerDynArray.h"
#include "reports/base/BaseRaportForm.h"

#include <QDate>

class QLineEdit;
class QMenu;
class TCustomerBands;

class TStockDayReportForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TStockDayReportForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection);

    TReportGrid* gridRaport = nullptr;
    QLineEdit* edtFiltr = nullptr;          // "Filtruj:"
    QAction* actZrodloZakupu = nullptr;     // "Źródło zakupu"
    QAction* actObrotMagazynowy = nullptr;  // "Obrót magazynowy"
    QMenu* pmRaport = nullptr;

    // The chosen day (invalid before the first run), the warehouses (the
    // current one at first) and their names, hidden goods too.
    QDate Day;
    TIntegerDynArray WarehouseIds;
    QString WarehouseNames;
    bool Hidden = false;

    // The purchase sources and the stock movement of the focused row's goods.
    void ShowPurchaseSources();
    void ShowStockMovement();

    QString Heading() const override;
    // "Stany towarów na dzień <day><warehouse names>".
    QString PrintTitle() const override;
    QString ExportTitle() const override { return windowTitle(); }

protected:
    // The dialog's launcher and the report's own values to hand to it and
    // take back.
    virtual bool ShowDialog(QWidget* Owner, TReportParams& Params) = 0;
    virtual void FillValues(QVariantMap& Values) const { Q_UNUSED(Values); }
    virtual void TakeValues(const QVariantMap& Values) { Q_UNUSED(Values); }
    // Binds the report's own parameters before the run.
    virtual void BindOwn() {}

    bool ShowParams(QWidget* Owner) override;
    void RunQueries() override;
    TReportAudit AuditPattern() const override { return TReportAudit::Day; }
    void UpdateActions() override;

private:
    void filterChanged();
};

class TRaportMagazynyForm : public TStockDayReportForm {
    Q_OBJECT
public:
    TRaportMagazynyForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    // The rows of each goods group under a band with its name, closed by
    // its sums "Ilość: " and "Wartość netto: … zł"; a double click on the
    // band closes or opens the group.
    TCustomerBands* GroupBands = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool ShowDialog(QWidget* Owner, TReportParams& Params) override;
    void BindOwn() override;
    void RunQueries() override;
};

class TRaportDataWaznosciForm : public TStockDayReportForm {
    Q_OBJECT
public:
    TRaportDataWaznosciForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    bool Expired = false;  // "Towary przeterminowane"
    bool Valid = false;    // "Towary z datą ważności"
    bool NoDate = false;   // "Towary bez  daty ważności"

protected:
    bool ShowDialog(QWidget* Owner, TReportParams& Params) override;
    void FillValues(QVariantMap& Values) const override;
    void TakeValues(const QVariantMap& Values) override;
    void BindOwn() override;
};

// Registers both reports and their dialogs behind their launcher rows.
void RegisterStockDayReportWindows();

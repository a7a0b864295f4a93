#pragma once

// What the two VAT register windows ("JPK VAT", "JPK-Vat") share: the
// sales and purchase registers of a period in two grids on the tabs
// "Sprzedaż " and "Zakup", read with the seven kinds of documents of the
// VAT dialog, which are remembered per workstation under the same
// settings (read when a window is shown, written when it closes). Each
// window adds its header above the tabs and its own file.

#include "exchange/jpk/JpkVatFlags.h"
#include "exchange/jpk/RaportJPK.h"

class QTabWidget;

class TRaportJPKVatRegistersForm : public TRaportJPKForm {
    Q_OBJECT
public:
    // SalesSql is the window's sales query (the parameters of
    // BindJpkVatSales), SalesLpField its column of the row number.
    TRaportJPKVatRegistersForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection,
                               const QString& SalesSql, const QString& SalesLpField);

    QTabWidget* pcJPKVat = nullptr;
    TReportGrid* gridSprzedaz = nullptr;  // the sales register
    TReportGrid* gridZakup = nullptr;     // the purchase register

    TJpkVatFlags Flags;

    TReportGrid* ActiveGrid() const override;

protected:
    // Puts the window's header between the tool bar and the tabs.
    void AddHeader(QWidget* Header);
    // The dialog with the window's period and flags; true on "Wykonaj",
    // the period and the flags copied back in any case.
    bool AskPeriodAndFlags();
    // Both registers read again for the period and the flags.
    void RunQueries() override;
    // Reads the flags and shows the sales tab.
    void FormShow() override;
    // Writes the flags.
    void FormClose() override;
};

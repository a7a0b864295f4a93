#pragma once

// Three period reports on the plain period dialog: the value of the
// warehouse documents by kind, the value of each warehouse at both ends
// of the period, and the purchased services with their linked users.

#include "reports/base/BaseRaportForm.h"

class TRaportDokumentyMagazynoweSumaForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TRaportDokumentyMagazynoweSumaForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);
    TReportGrid* gridDok = nullptr;

    QString ExportTitle() const override;

protected:
    void RunQueries() override;
};

class TRaportBilansMagazynForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TRaportBilansMagazynForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);
    TReportGrid* gridMagazyn = nullptr;

    QString PrintTitle() const override;
    QString ExportTitle() const override;

protected:
    void RunQueries() override;
};

class TRaportUslugiForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TRaportUslugiForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);
    TReportGrid* gridRaport = nullptr;
    // Opens the row's purchase invoice or payable.
    void OpenRow(int Row);

    QString PrintTitle() const override;
    QString ExportTitle() const override;

protected:
    void RunQueries() override;
};

// Registers the three reports behind their launcher rows.
void RegisterWarehouseValueReportWindows();

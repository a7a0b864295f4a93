#pragma once

// "Raport ilości i wagi wydanego towaru" and "Raport ilości i wagi
// przyjętego towaru": the quantity and weight of goods issued (traced to
// the receipt each cost layer first came on) or received, per month and
// goods group, split by whether the goods came from a domestic or foreign
// supplier and, for issues, went to a domestic or foreign customer. Each
// reads on a transaction connection of its own; a row lists its documents
// over the whole period.

#include "reports/base/BaseRaportForm.h"
#include "reports/origins/OriginQueries.h"

class QLabel;
class QMenu;

class TOriginReportForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TReportGrid* gridRaport = nullptr;
    QLabel* lblNaglowek = nullptr;
    QAction* actSzczegoly = nullptr;  // "Wyświetl szczegóły"
    QMenu* pmRaport = nullptr;

    int ReceiptOrigin = kel::origins::oForeign;
    int IssueOrigin = kel::origins::oBoth;
    int GroupId = 0;
    QString GroupName;

    // "<caption>\r\n<period>\r\n<receipt text>[, <issue text>], <group>".
    QString Heading() const override;
    QString PrintTitle() const override { return Heading(); }
    QString ExportTitle() const override { return m_exportTitle; }

    // The documents of the current row over the report's whole period.
    virtual void ShowDetails() = 0;

protected:
    TOriginReportForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection, bool Issues);
    kel::origins::TOriginFilter Filter() const;
    bool ShowParams(QWidget* Owner) override;
    void RunQueries() override;
    TReportAudit AuditPattern() const override { return TReportAudit::Heading; }
    void UpdateActions() override;
    virtual bool ShowDialog(QWidget* Owner, TReportParams& Params) = 0;

    bool m_issues;
    QString m_exportTitle;
};

class TRaportTowarWydaniaPrzyjeciaForm : public TOriginReportForm {
    Q_OBJECT
public:
    TRaportTowarWydaniaPrzyjeciaForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);
    void ShowDetails() override;

protected:
    bool ShowDialog(QWidget* Owner, TReportParams& Params) override;
};

class TRaportTowarPrzyjeciaForm : public TOriginReportForm {
    Q_OBJECT
public:
    TRaportTowarPrzyjeciaForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);
    void ShowDetails() override;

protected:
    bool ShowDialog(QWidget* Owner, TReportParams& Params) override;
};

// Registers both reports, their dialogs and their documents windows.
void RegisterOriginReportWindows();

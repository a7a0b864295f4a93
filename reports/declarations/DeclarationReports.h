#pragma once

// The periodic declarations of what was brought in from abroad and not
// given out abroad again: goods per goods group, batteries and
// accumulators per battery type, packaging per packaging. Each reads on a
// transaction connection of its own, for a period of its plain dialog.

#include "reports/base/BaseRaportForm.h"
#include "reports/base/ReportParamDialog.h"

class QLabel;

// The plain period dialog of a declaration: the goods declaration's starts
// on a range of days, the others' on the whole period, which they run from
// the warehouse start date (1900-01-01 when none is set) to today.
class TDeclarationParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    TDeclarationParamForm(QWidget* Owner, const QString& Name, TOkresRodzaj Kind);
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // The days chosen; the whole period as above.
    QVariantMap Results() const override;

private:
    TOkresRodzaj m_kind;
};

class TRaportTowarDeklaracjaKwartalnaParamForm : public TDeclarationParamForm {
    Q_OBJECT
public:
    explicit TRaportTowarDeklaracjaKwartalnaParamForm(QWidget* Owner);
};
class TRaportBaterieParamForm : public TDeclarationParamForm {
    Q_OBJECT
public:
    explicit TRaportBaterieParamForm(QWidget* Owner);
};
class TRaportOpakowaniaParamForm : public TDeclarationParamForm {
    Q_OBJECT
public:
    explicit TRaportOpakowaniaParamForm(QWidget* Owner);
};

class TDeclarationReportForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TReportGrid* gridRaport = nullptr;
    QLabel* lblPoziom = nullptr;  // "Za okres od .. do .."

    // "<caption>\r\nza okres od <start> do <end>".
    QString Heading() const override;
    QString PrintTitle() const override { return Heading(); }
    QString ExportTitle() const override { return m_exportTitle; }

protected:
    using TDialog = bool (*)(QWidget*, const QString&, TReportParams&);
    TDeclarationReportForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection, const QString& Name,
                           const QString& Caption, const QString& ExportTitle, const QString& Sql,
                           const QVector<TReportColumn>& Columns, TDialog Dialog);
    bool ShowParams(QWidget* Owner) override;
    void RunQueries() override;
    TReportAudit AuditPattern() const override { return TReportAudit::Heading; }

private:
    QString m_exportTitle;
    TDialog m_dialog;
};

class TRaportTowarDeklaracjaKwartalnaForm : public TDeclarationReportForm {
    Q_OBJECT
public:
    TRaportTowarDeklaracjaKwartalnaForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);
};
class TRaportBaterieForm : public TDeclarationReportForm {
    Q_OBJECT
public:
    TRaportBaterieForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);
};
class TRaportOpakowaniaForm : public TDeclarationReportForm {
    Q_OBJECT
public:
    TRaportOpakowaniaForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);
};

// Registers the three declarations and their dialogs behind their rows.
void RegisterDeclarationReportWindows();

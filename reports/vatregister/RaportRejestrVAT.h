#pragma once

// The VAT register windows: for a period and a register kind, every sales
// or purchase document (one tab) and every correction (the other) with its
// net and VAT amounts by rate. The newer window (TRaportRejestrVAT2011Form)
// has a column pair per rate the period's documents use and filters by
// business profile and payment form; the older one (TRaportRejestrVATForm)
// has the fixed columns of the rates before 2011. Both print through the
// register printouts (VatRegisterOutput.h), with a panel of options docked
// in the print dialog.

#include "documents/base/DocumentReportForm.h"
#include "reports/base/ReportGrid.h"
#include "reports/vatregister/VatRegisterOutput.h"
#include "reports/vatregister/VatRegisterQueries.h"

#include <QDateTime>
#include <QList>

class QCheckBox;
class QSpinBox;
class QTabWidget;

class TRejestrVATBaseForm : public TDocumentReportForm {
    Q_OBJECT
public:
    static QString TitleText() { return QStringLiteral("Rejestr VAT - ZESTAWIENIA"); }

    QTabWidget* pcRejestr = nullptr;
    QWidget* tsDokumenty = nullptr;
    QWidget* tsKorekty = nullptr;
    TReportGrid* GridDokumenty = nullptr;
    TReportGrid* GridKorekty = nullptr;
    // The options docked in the print dialog.
    QWidget* pnlDrukuj = nullptr;
    QSpinBox* edtKopie = nullptr;
    QCheckBox* cbAdresy = nullptr;

    // The parameters of the last run.
    QDateTime DateFrom;
    QDateTime DateTo;
    int PeriodKind = 0;
    bool WholePeriod = true;
    int RegisterKind = kel::vatregister::rkSalesAndReceipts;
    int ProfilId = 0;
    QString ProfilNazwa;
    QList<int> PaymentForms;

    void PrintDocument() override;

    bool AskAndRun(QWidget* Owner) override;
    // "Wykonaj raport" with the current parameters; false after the
    // error box.
    bool Run();
    // "Eksport do XLS".
    virtual void ExportLists() = 0;
    // What the print panel chose, with the run's parameters.
    virtual kel::vatregister::TRegisterPrint PrintOptions() const;
    TReportGrid* ActiveGrid() const;

protected:
    TRejestrVATBaseForm(const TDocumentWindowInputs& In, const QString& Name);
    // The two lists' statements and grid columns for the run's kind and
    // period; throws on failure.
    virtual void PrepareLists(const TReportPeriod& Period) = 0;
    // The register printout of the two lists: its output result.
    virtual int PrintLists(TMirtReports& Reports, const kel::vatregister::TRegisterPrint& Print) = 0;
    virtual QString TemplateName() const = 0;
    // The columns every list has before its rate columns (the document
    // list of kinds 0 to 2 with the receipt and printer numbers).
    QVector<TReportColumn> LeadingColumns(bool Corrections) const;
    void SetList(TReportGrid* Grid, const kel::vatregister::TRegisterQuery& Query);
    void updateActions();
};

class TRaportRejestrVAT2011Form : public TRejestrVATBaseForm {
    Q_OBJECT
public:
    explicit TRaportRejestrVAT2011Form(const TDocumentWindowInputs& In);

    QCheckBox* cbPelnaNazwa = nullptr;
    QCheckBox* cbFormaPlatnosci = nullptr;
    QCheckBox* cbProfil = nullptr;

    // The rates of the last run's lists.
    kel::vatregister::TRegisterRates DocumentRates;
    kel::vatregister::TRegisterRates CorrectionRates;

    void ExportLists() override;
    kel::vatregister::TRegisterPrint PrintOptions() const override;

protected:
    void PrepareLists(const TReportPeriod& Period) override;
    int PrintLists(TMirtReports& Reports, const kel::vatregister::TRegisterPrint& Print) override;
    QString TemplateName() const override { return kel::vatregister::GetRejestrVAT2011Template(); }
};

class TRaportRejestrVATForm : public TRejestrVATBaseForm {
    Q_OBJECT
public:
    explicit TRaportRejestrVATForm(const TDocumentWindowInputs& In);

    void ExportLists() override;

protected:
    void PrepareLists(const TReportPeriod& Period) override;
    int PrintLists(TMirtReports& Reports, const kel::vatregister::TRegisterPrint& Print) override;
    QString TemplateName() const override { return kel::vatregister::GetRejestrVATTemplate(); }
};

// Registers the dialog behind ShowRaportRejestrVATParamForm and the
// windows behind the document opener's VAT register type (the parameter
// 2011 gives the newer window, none or any other the older).
void RegisterVatRegisterWindows();

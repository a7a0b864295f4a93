#pragma once

// "Towary/opakowania wydane w dzierżawę": per customer, the goods and
// packaging on lease, one row per goods item and lease start date, for
// all customers or one customer group, of the active leases only or of
// all. The parameters stand in the window; "Wykonaj raport" runs it.

#include "documents/base/DocumentReportForm.h"

class QCheckBox;
class QComboBox;
class QStandardItemModel;
class QTableView;

class TRaportDzierzawyForm : public TDocumentReportForm {
    Q_OBJECT
public:
    explicit TRaportDzierzawyForm(const TDocumentWindowInputs& In);

    static QString TitleText() { return QStringLiteral("Towary/opakowania wydane w dzierżawę"); }
    static QString AllGroupsText() { return QStringLiteral("<Wszystkie>"); }

    QComboBox* cmbGrupa = nullptr;        // "Grupa klientów:"
    QCheckBox* chkTylkoAktywne = nullptr; // "Tylko aktywne"
    QTableView* Grid = nullptr;
    QStandardItemModel* Model = nullptr;

    // The groups read and the first item chosen; the report is not run.
    bool AskAndRun(QWidget* Owner) override;
    // Runs with the parameters shown; false after the error box.
    bool Run();
    void PrintDocument() override;
    // The title of the printed grid, with the server's date.
    QString PrintTitle() const;

    // Rows of the last run: customer rows ("Kontrahent") and their goods.
    int GroupRowCount() const;
    // The goods rows of the last run as "customer|goods|quantity|date".
    QStringList RowTexts() const;

private:
    void loadGroups();
    void updateActions();
};

// Registers the window behind the document opener's lease report type.
void RegisterLeaseReportWindows();

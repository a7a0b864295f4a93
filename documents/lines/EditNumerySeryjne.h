#pragma once

// Typing and generating the serial numbers of one document line, and the
// "Parametry" dialog of the generation.
#include "documents/lines/SerialEntry.h"

#include "ui/BaseModalForm.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// "Numer:" and "Liczba generowanych numerów:"; OK only while the number
// ends in a digit.
class TSerialParametersDialog : public QDialog {
    Q_OBJECT
public:
    TSerialParametersDialog(QWidget* Owner, const QString& Number, int Limit);
    QLineEdit* edtNumer = nullptr;
    QSpinBox* edtLiczba = nullptr;
    QPushButton* btnOK = nullptr;

private:
    void updateOk();
};

class TEditNumerySeryjneForm : public TBaseModalForm {
    Q_OBJECT
public:
    struct TInputs {
        int Kind = 0;
        int LineId = 0;
        int DocumentId = 0;
        int WarehouseId = 0;
        bool OneWarehouseOnly = false;
        bool ReadOnly = true;
        bool CommitOnClose = false;
    };
    TEditNumerySeryjneForm(QWidget* Owner, kel::db::Connection* Connection, const TInputs& In);

    QLabel* lblDokument = nullptr;
    QLabel* lblTowar = nullptr;
    QTableWidget* Grid = nullptr;
    QAction* actWyczysc = nullptr;
    QAction* actGeneruj = nullptr;

    // Asks for the first number and the count; the dialog by default.
    std::function<std::optional<std::pair<QString, int>>(const QString& Number, int Limit)> AskParameters;

    void Reload();
    void Generate();
    void ClearSelected();

protected:
    void btnOKClick() override;
    void btnCancelClick() override;

private:
    void numberEdited(int Row);

    kel::lines::TSerialEntry m_entry;
    TInputs m_in;
    QList<kel::lines::TSerialRow> m_rows;
    bool m_loading = false;
};

// Registers the line windows behind their launcher rows.
void RegisterLineWindows();

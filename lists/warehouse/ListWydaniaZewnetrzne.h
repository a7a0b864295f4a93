#pragma once

// "Wydania towaru - MAGAZYN": the goods issues of one kind at a time, by
// warehouse and period, with the numbers issues gave up when their kind
// changed; in document mode only the issues of one receipt or one sales
// invoice.

#include "lists/warehouse/WarehouseListForm.h"

#include <QVector>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;

class TListWydaniaZewnetrzneFloatForm : public TWarehouseListForm {
    Q_OBJECT
public:
    // DocumentKind 10 (a receipt) or 3 (a sales invoice) with its id and
    // number: the document mode; 0: every issue.
    TListWydaniaZewnetrzneFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                    kel::db::Connection* Connection, int DocumentKind = 0, int DocumentId = 0,
                                    const QString& DocumentNumber = QString());

    QComboBox* cmbTypWydanie = nullptr;   // "Widok:" (the kind combo)
    QCheckBox* chkDokument = nullptr;     // "dla %s"
    QAction* actFaktura = nullptr;
    QAction* actFakturaPoNazwie = nullptr;
    QAction* actFakturaPoCesze = nullptr;
    QAction* actZwrot = nullptr;
    QAction* actKartony = nullptr;
    QAction* actZmienTyp = nullptr;

    QString DesignedCaption() const { return m_caption; }
    // The document mode's issues (empty outside it).
    const ::QList<int>& DocumentIssues() const { return m_documentIds; }

    // The actions, public for callers and tests.
    void OpenIssue();
    void NewIssue();
    void ReturnGoods();
    void InvoiceFromIssues(int Grouping);
    void ChangeKind();
    void DeleteIssue();
    void ShowCartons();

    // The kind chosen for "Zmień typ wydania"; unset: the "Wybór" window.
    std::function<std::optional<int>(QWidget*)> KindChooser;
    // The receipt picker of a new return; unset: the picker window.
    std::function<int(QWidget*)> ReceiptPicker;

    void UpdateActions() override;

protected:
    void PrepareShow() override;
    void KindChanged() override;
    QString GetColumnHint(const QString& Field, int Row) override;

private:
    void applyKind();
    void documentToggled(bool On);
    void setDocumentMode(bool On);
    void refreshKeepingRow();
    std::optional<int> chooseKind();

    int m_documentKind = 0;
    int m_documentId = 0;
    QString m_documentNumber;
    QString m_caption;
    ::QList<int> m_documentIds;
};

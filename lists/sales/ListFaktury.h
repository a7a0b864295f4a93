#pragma once

// "Faktury - SPRZEDAŻ": the sales invoices (VAT, pro forma and advance
// invoices, one view at a time) dated within the chosen period, and in the
// purchase-origin mode only the invoices that sold goods of one purchase
// invoice.

#include "lists/documents/DocumentListForm.h"

#include <QVector>

class QCheckBox;
class QComboBox;

// The list's query; its parameters are those of the document lists plus
// :PROFORMA, :ZALICZKA, :FV (the view), :X_FORMAPLATNOSCI, :ALL and :IDS
// (the purchase-origin ids as an integer array). Its rows come in the list's
// order.
QString SalesInvoiceListSql();
// The same invoices with only the values the footer sums (its parameters
// are the list's), for the footer's aggregate on the server.
QString SalesInvoiceTotalsSql();

// The sales invoices that sold goods bought with the purchase invoice
// (through the cost layers of their goods issues).
QList<int> SalesInvoicesOfPurchase(kel::db::Connection& Connection, int PurchaseInvoiceId);

class TListFakturyFloatForm : public TDocumentListForm {
    Q_OBJECT
public:
    // PurchaseId and PurchaseNumber name the purchase invoice of the
    // purchase-origin mode (0 and empty otherwise).
    TListFakturyFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection,
                          int PurchaseId = 0, const QString& PurchaseNumber = QString());

    QComboBox* cbWidok = nullptr;           // "&Widok:"
    QComboBox* cbFormaPlatnosci = nullptr;  // "Forma płatności:"
    QCheckBox* chkZakup = nullptr;          // the purchase-origin box "dla %s"
    QAction* actNowaProForma = nullptr;     // "Faktura pro forma" of the new button's drop-down
    QAction* actAnuluj = nullptr;
    QAction* actRozlicz = nullptr;
    QAction* actParagon = nullptr;
    QAction* actKorekta = nullptr;
    QAction* actKorektaZaliczki = nullptr;
    QAction* actNowaZDokumentu = nullptr;
    QAction* actNowaPFZDokumentu = nullptr;
    QAction* actPFnaFV = nullptr;
    QAction* actPFnaZaliczke = nullptr;
    QAction* actPFnaZMO = nullptr;
    QAction* actFakturaKoncowa = nullptr;
    QAction* actKolejnaZaliczka = nullptr;

    int PurchaseId() const { return m_purchaseId; }
    QString DesignedCaption() const { return m_caption; }

    void UpdateActions() override;
    // The rules read before the pop-up menu shows (the chain's final invoice).
    void UpdatePopupActions();

    // The row's actions (each does nothing on an empty list).
    void OpenCurrentDocument() override;
    void CancelInvoice();
    void IssueReceipt();
    void Settle();
    void Correction();
    void AdvanceCorrection();
    void ProFormaToInvoice();
    void ProFormaToAdvance();
    void ProFormaToOrder();
    void NewFromDocument();
    void NewProFormaFromDocument();
    void FinalInvoice();
    void NextAdvance();

protected:
    QVariantList CurrentDocumentParams() const override;
    void PrepareShow() override;
    void LoadSettings() override;
    void SaveSettings() override;
    QString GetColumnHint(const QString& Field, int Row) override;

private:
    void viewChanged();
    void applyView();
    void originToggled(bool On);
    void setOriginCaption(bool On);
    void setViewParams();
    bool hasRows() const;
    bool currentFlag(const char* Field) const;
    QString currentText(const char* Field) const;
    void correction(const QVariantList& Params);

    int m_purchaseId = 0;
    QString m_purchaseNumber;
    QString m_caption;
    QVector<int> m_originIds;
};

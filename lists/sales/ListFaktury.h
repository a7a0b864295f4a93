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
    // "Rozlicz należność": the settling of the invoice's receivable.
    void SettleReceivable();

protected:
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
    QAction* laterAction(const QString& Name, const QString& Caption);

    int m_purchaseId = 0;
    QString m_purchaseNumber;
    QString m_caption;
    QVector<int> m_originIds;
};

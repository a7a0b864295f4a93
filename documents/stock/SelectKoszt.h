#pragma once

// The cost-batch window: the batches (deliveries) that make up the stock
// of a goods item, as one batch request (TCostLotLogic) wrote them into the
// connection's KOSZT_DETAILS. In select mode the user picks the batch of a
// new issuing line ("Wybierz", double-click); in browse mode a double-click
// opens the batch's warehouse document.

#include "documents/stock/CostLots.h"

#include "masterdata/common/MasterListForm.h"

#include <QDateTime>

#include <functional>
#include <optional>

class QLabel;

class TSelectKosztForm : public TMasterListForm {
    Q_OBJECT
public:
    enum class Mode { Select, Browse };

    // The list runs on Connection (the caller's, which holds the run).
    TSelectKosztForm(QWidget* Owner, kel::db::Connection* Connection, Mode Mode_);

    // Opens the list of the run; OnlyReceipts keeps the batches whose first
    // delivery is a PZ. False (the error shown) when the list cannot be read.
    bool Open(const QDateTime& Run, bool OnlyReceipts);

    // The current row as a batch (none when the list is empty).
    std::optional<TCostLot> Current() const;
    // What OK kept for the caller.
    std::optional<TCostLot> Chosen() const { return m_chosen; }

    bool SelectMode() const { return m_mode == Mode::Select; }
    // The sums under the grid: quantity and cost.
    kel::Decimal SumQuantity() const { return m_sumQuantity; }
    kel::Decimal SumCost() const { return m_sumCost; }
    // The hint of the serial-number cell of a row.
    QString SerialHint(int Row);

    static QString DefaultCaption() { return QStringLiteral("Ceny zakupów z dokumentu przyjęcia"); }

    QAction* actOtworzDokument = nullptr;
    QAction* actOtworzFZ = nullptr;
    QAction* actNumerySeryjne = nullptr;
    QLabel* lblSumy = nullptr;

    void UpdateActions() override;
    bool CanAdd() override { return false; }
    bool CanEdit() override { return false; }
    bool CanDelete() override { return false; }

    void OpenStockDocument();
    void OpenPurchaseInvoice();
    void ShowSerialNumbers();
    void PrintList();
    void ShowIdentifier();

    // How the window is shown modally (tests put their own).
    using TModalRunner = std::function<int(TSelectKosztForm&)>;
    static void SetModalRunner(TModalRunner Runner);
    static int RunModal(TSelectKosztForm& Form);

protected:
    void FormShow() override;
    void ApplyColumns() override;
    void PickerDblClick() override;
    void btnOKClick() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QVariant value(int Row, const QString& Field) const;
    int currentRow() const;

    Mode m_mode;
    QDateTime m_run;
    bool m_onlyReceipts = false;
    std::optional<TCostLot> m_chosen;
    kel::Decimal m_sumQuantity;
    kel::Decimal m_sumCost;
};

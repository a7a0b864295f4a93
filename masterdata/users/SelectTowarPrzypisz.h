#pragma once

// "Wybierz towary przypisane pracownikowi dla wybranego kontrahenta": the
// goods one salesman may sell to one customer, ticked one by one or by
// selection, and the parameters of his commission on that customer.

#include "masterdata/users/SelectTowarPrzypiszLogic.h"

#include "ui/BaseModalForm.h"

#include <QAbstractTableModel>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTableView;

class TTowarPrzypiszModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { ColNazwa, ColSymbol, ColSymbolProducenta, ColGrupa, ColPrzypisane, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;
    void SetRows(QList<TTowarPrzypisany> Rows);
    const QList<TTowarPrzypisany>& Rows() const { return m_rows; }
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

signals:
    void ToggleRequested(int Row, bool On);

private:
    QList<TTowarPrzypisany> m_rows;
};

class TSelectTowarPrzypiszForm : public TBaseModalForm {
    Q_OBJECT
public:
    // Connection: where every change is stored at once (the main one when null).
    TSelectTowarPrzypiszForm(QWidget* Owner, kel::db::Connection* Connection, int UserId, int CustomerId);

    TTowarPrzypiszLogic& Logic() { return m_logic; }
    TTowarPrzypiszModel* Model() const { return m_model; }

    // The context menu's actions.
    void ZaznaczWybrane();
    void WyczyscWybrane();
    void ZaznaczWszystko();
    void WyczyscWszystko();
    // A click on a row's "Przypisane" box.
    void SetRow(int Row, bool On);

    QLabel* lblHandlowiec = nullptr;
    QLabel* lblKontrahent = nullptr;
    QSpinBox* edtDniPlatnosci = nullptr;
    QLineEdit* edtProg = nullptr;
    QLineEdit* edtProgProc = nullptr;
    QTableView* gridTowary = nullptr;
    QCheckBox* chkPokazUkryte = nullptr;
    QMenu* pmTowary = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void reload(bool Hourglass);
    void setIds(const QList<int>& Ids, bool On, bool Hourglass);
    QList<int> selectedIds() const;
    TPrzypisanieParametry parametersFromControls() const;

    TTowarPrzypiszLogic m_logic;
    TTowarPrzypiszModel* m_model = nullptr;
    TPrzypisanieParametry m_loaded;
    bool m_opening = true;
};

#pragma once

// "Kontrahenci i towary prowadzone przez użytkownika": the customers a
// salesperson handles, each with the goods handled for it (goods not on
// the list in grey). Who may manage users (right 1002) sees every customer
// and ticks or unticks the assignment (the customer with every goods item,
// or none); a double click opens the goods and commission terms of an
// assigned customer. Everyone else sees the assigned customers only, read
// only. Every change is stored at once on the main connection.

#include "masterdata/users/SelectTowarPrzypiszLogic.h"
#include "ui/BaseModalForm.h"

#include <QAbstractTableModel>

class QLabel;
class QTableView;
class QTimer;

struct TKontrahentHandlowca {
    int Id = 0;
    bool Przypisany = false;
    QString Nazwa;
    QVariant Dni;  // DNIPLATNOSCI of the assignment (NULL when none)
};

class TKontrahenciHandlowcaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { ColPrzypisany, ColKontrahent, ColDni, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;
    void SetRows(QList<TKontrahentHandlowca> Rows);
    const QList<TKontrahentHandlowca>& Rows() const { return m_rows; }
    void SetEditable(bool On) { m_editable = On; }
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

signals:
    void ToggleRequested(int Row);

private:
    QList<TKontrahentHandlowca> m_rows;
    bool m_editable = false;
};

class TTowaryKontrahentaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { ColGrupa, ColNazwa, ColSymbol, ColPrzypisane, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;
    void SetRows(QList<TTowarPrzypisany> Rows);
    const QList<TTowarPrzypisany>& Rows() const { return m_rows; }
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
    QList<TTowarPrzypisany> m_rows;
};

class TUzytkownikTowarForm : public TBaseModalForm {
    Q_OBJECT
public:
    TUzytkownikTowarForm(QWidget* Owner, int UserId);

    static QString Caption() { return QStringLiteral("Kontrahenci i towary prowadzone przez użytkownika"); }
    static QString HintText()
    {
        return QStringLiteral("  Aby zmienić przypisanie towarów i parametry prowizji kliknij dwa razy na wybranym kontrahencie");
    }
    static QString AssignCustomerFirstMessage()
    {
        return QStringLiteral("Aby przyporządkować towary proszę najpierw\r\nprzyporządkować firmę do handlowca");
    }
    // How long the goods list waits for the customer list to rest.
    static constexpr int GoodsDelayMs = 350;

    QLabel* lblHandlowiec = nullptr;
    QLabel* lblPodpowiedz = nullptr;
    QTableView* gridKontrahenci = nullptr;
    QTableView* gridTowary = nullptr;
    QAction* actDrukuj = nullptr;   // "Drukuj list kontrahentów"
    QAction* actEksport = nullptr;  // "Eksport listy kontrahentów do XLS"
    QTimer* tmrTowary = nullptr;

    bool EditMode() const { return m_edit; }
    int UserId() const { return m_user; }
    TKontrahenciHandlowcaModel* Customers() const { return m_customers; }
    TTowaryKontrahentaModel* Goods() const { return m_goods; }
    // The customer of the focused row (0: none).
    int FocusedCustomer() const;
    // How often the goods list was read (for tests).
    int GoodsLoads() const { return m_goodsLoads; }

    // Reads the customers again, keeping the focused one and the scroll.
    void ReloadCustomers();
    // Ticks or unticks the assignment of the row's customer (edit mode).
    void ToggleRow(int Row);
    // A double click on the row (edit mode).
    void OpenRow(int Row);
    void PrintCustomers();
    void ExportCustomers();

protected:
    void FormShow() override;

private:
    void build();
    void loadGoods();

    int m_user;
    bool m_edit = false;
    TKontrahenciHandlowcaModel* m_customers = nullptr;
    TTowaryKontrahentaModel* m_goods = nullptr;
    int m_goodsLoads = 0;
    QString m_name;
};

#pragma once

// "Towary i usługi": the catalogue of goods or services with their stock in
// the warehouses ticked on the side panel, filtered by text and by goods
// groups, optionally with a column per goods feature. It opens the goods
// card and the goods tools, deletes goods and sends the catalogue to the
// data collector. TInfoLabelForm is the small read-only text window it
// shows remarks in.

#include "masterdata/common/MasterListForm.h"
#include "masterdata/goodslist/GoodsListLogic.h"
#include "masterdata/goodstools/Collector.h"
#include "ui/BaseModalForm.h"

#include <QSet>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QRadioButton;

namespace kel::db {
class QueryModel;
}

class TInfoLabelForm : public TBaseModalForm {
    Q_OBJECT
public:
    TInfoLabelForm(QWidget* Owner, const QString& Title, const QString& Text);
    QLabel* lblInfo = nullptr;
};
// Shows the window modally.
void ShowInfoLabel(QWidget* Owner, const QString& Title, const QString& Text);

class TListTowaryFloatForm : public TMasterListForm {
    Q_OBJECT
public:
    TListTowaryFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection = nullptr);

    // Side panels.
    QListWidget* lstMagazyny = nullptr;
    QCheckBox* chkWszystkieMagazyny = nullptr;
    QListWidget* lstGrupy = nullptr;
    QCheckBox* chkWszystkieGrupy = nullptr;
    QCheckBox* chkBezGrupy = nullptr;
    // The goods whose replacement the current row is.
    QTableView* gridZamienniki = nullptr;
    kel::db::QueryModel* qZamienniki = nullptr;

    QRadioButton* rbTowary = nullptr;
    QRadioButton* rbUslugi = nullptr;
    QAction* actZerowe = nullptr;
    QAction* actPokazUkryte = nullptr;
    QAction* actPrzekroczone = nullptr;
    QAction* actKolektor = nullptr;
    QAction* actZnajdzNumer = nullptr;
    QAction* actGrupy = nullptr;
    QAction* actCechy = nullptr;
    QAction* actCenniki = nullptr;
    QAction* actStanyWgMagazynow = nullptr;
    QAction* actZastap = nullptr;
    QAction* actGrupowaZmiana = nullptr;
    QAction* actKopia = nullptr;
    QAction* actCenyZakupu = nullptr;
    QAction* actObrot = nullptr;
    QAction* actUwagi = nullptr;
    QAction* actHistoriaSprzedazy = nullptr;
    QAction* actHistoriaZakupu = nullptr;
    QAction* actNumerySeryjne = nullptr;
    QAction* actEksportCennika = nullptr;
    QAction* actImportCennika = nullptr;
    QAction* actImportKodow = nullptr;

    // 0 goods, 2 services.
    int Kind() const;
    void SetKind(int Kind);
    // The ticked warehouse and group ids, in list order.
    ::QList<int> CheckedWarehouses() const;
    ::QList<int> CheckedGroups() const;
    // What "Wyślij do kolektora" sends: every row of the list, read to its
    // end first. Throws DbError.
    ::QList<kel::goodstools::TCollectorRow> CollectorRows();
    const QVector<kel::goodslist::TFeatureColumn>& Features() const { return m_features; }
    // A column the user shows or hides (hidden ones are kept hidden when the
    // list runs again).
    void SetColumnShown(const QString& Field, bool Shown);
    bool ColumnShown(const QString& Field) const;

    // The hint of a cell of the list's grid (empty: none).
    QString GetColumnHint(const QString& Field, int Row);

    void NewGoods();
    void EditGoods();
    void DeleteGoods();
    void BulkEdit();
    void UpdateActions() override;
    void SetFilterParams(const QString& Text) override;

protected:
    void FormShow() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void ApplyColumns() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void buildColumns();
    void buildFeatures();
    // The list's statement over the features, reading the values of the
    // feature columns shown only.
    void setListStatement();
    void fillWarehouses();
    void fillGroups();
    void applyParams();
    void refilter();
    void listItemChanged(QListWidget* List, QCheckBox* All);
    void allToggled(QListWidget* List, QCheckBox* All);
    void kindChanged();
    void loadReplacements();
    QString serverTimeText();

    QVector<kel::goodslist::TFeatureColumn> m_features;
    QSet<QString> m_hidden;     // fields the grid keeps hidden
    QSet<QString> m_priceFields;
    QString m_settingsWarehouses;
    bool m_warehousesSaved = false;   // MAGAZYN is stored (an empty text ticks none)
    bool m_groupsSaved = false;       // GRUPATOWAROW likewise
    QString m_settingsGroups;
    int m_kind = 0;
    bool m_shown = false;
    bool m_computing = false;
    bool m_prices = true;
};

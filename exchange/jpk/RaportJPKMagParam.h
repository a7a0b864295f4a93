#pragma once

// The parameter dialog of the warehouse file: the period and the warehouse
// ("-wszystkie-" for every warehouse, then the warehouses by name). Only
// the period is remembered. Its three properties change only with
// "Wykonaj", which takes the row the combo box shows; the export hands its
// warehouse in and gets the properties back whether or not the user
// confirmed (after Cancel the warehouse it gave, name and symbol empty).

#include "exchange/jpk/RaportJPK.h"

#include <QList>

class QComboBox;
class QLabel;

class TRaportJPKMagParamForm : public TRaportJPKParamForm {
    Q_OBJECT
public:
    explicit TRaportJPKMagParamForm(QWidget* Owner);

    QLabel* lblMagazyn = nullptr;      // "Magazyn:"
    QComboBox* cmbMagazyn = nullptr;   // the names of QMagazyn's rows, keyed by id

    // The properties: the warehouse of SetParams until "Wykonaj" takes the
    // chosen row (0, "-wszystkie-", "A-Z" for all warehouses).
    int MagazynID = 0;
    QString MagazynNazwa;
    QString MagazynSymbol;

    // The list of the combo box: "-wszystkie-" first, then every warehouse
    // by name.
    static QString MagazynSql();

    // The caption, the period (dates that are not null), then the list is
    // read and the combo shows the warehouse WarehouseId ("-wszystkie-"
    // for an id not in the list).
    void SetParams(const QString& Caption, int WarehouseId, const QDateTime& DataOd, const QDateTime& DataDo);
    // The launcher's values: DateFrom, DateTo and WarehouseId.
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // The period panel's start and end and the three properties
    // (WarehouseId, WarehouseName, WarehouseSymbol).
    QVariantMap Results() const override;

protected:
    void btnOKClick() override;

private:
    struct TMagazynRow {
        int Id = 0;
        QString Nazwa;
        QString Symbol;
    };
    void openMagazyny();

    QList<TMagazynRow> m_magazyny;
};

// Registers the dialog behind its launcher.
void RegisterRaportJPKMagParamForm();

// The launcher's call with the export's own values: true only for
// "Wykonaj"; the period and the warehouse are copied back in any case.
bool ShowRaportJPKMagParamForm(QWidget* Owner, const QString& Caption, QDate& DataOd, QDate& DataDo, int& WarehouseId,
                               QString& WarehouseName, QString& WarehouseSymbol);

#pragma once

// The goods a salesman may sell to one customer he looks after, and the
// three parameters of his commission on that customer. Every tick is
// stored at once; the parameters are written when the window closes.

#include "masterdata/users/RightsLinks.h"
#include "platform/base/Decimal.h"

#include <QList>
#include <QString>

struct TTowarPrzypisany {
    int Id = 0;
    QString Nazwa, Symbol, SymbolProducenta, Grupa;
    bool Przypisany = false;
};

// FIRMA_X_UZYTKOWNIK's commission parameters of the pair.
struct TPrzypisanieParametry {
    int Id = 0;            // the assignment row; 0 when the pair has none
    int DniPlatnosci = 0;  // DNIPLATNOSCI: extra days of payment term
    int Prog = 0;          // PROG: turnover threshold
    kel::Decimal ProgProc; // PROGPROC: percentage below the threshold
    bool operator==(const TPrzypisanieParametry&) const = default;
};

class TTowarPrzypiszLogic {
public:
    TTowarPrzypiszLogic(kel::db::Connection& Connection, int UserId, int CustomerId);

    kel::db::Connection& connection() const { return m_c; }
    int UserId() const { return m_user; }
    int CustomerId() const { return m_customer; }

    QString SalesmanName();
    QString CustomerName();

    // Goods by name and symbol; hidden goods only with ShowHidden.
    QList<TTowarPrzypisany> Goods(bool ShowHidden);
    // Puts the goods on the pair's list (On) or takes them off, in one
    // statement.
    TToggleResult SetAssigned(const QList<int>& GoodsIds, bool On);
    // The rows whose check differs from On: what "Zaznacz wszystko" and
    // "Wyczyść wszystko" call the toggle for.
    static QList<int> Pending(const QList<TTowarPrzypisany>& Rows, bool On);

    TPrzypisanieParametry LoadParameters();
    // UPDATE of the three parameters by the row's id; Error on failure.
    bool SaveParameters(const TPrzypisanieParametry& Parameters, QString& Error);

private:
    kel::db::Connection& m_c;
    int m_user;
    int m_customer;
};

#pragma once

// What the profitability tests add to the turnover fixture: activity
// profiles of documents, the statements of the two reports run with their
// filters, and a sales correction with a return receipt in one call.

#include "reports/turnover/ProfitabilityQueries.h"
#include "tests/reports/turnover/TurnoverFixture.h"

namespace kel::test {

class ProfitabilityFixture : public TurnoverFixture {
protected:
    int profile(const QString& Name, const QString& Symbol)
    {
        return value(QStringLiteral("INSERT INTO PROFIL (NAZWA, SYMBOL) VALUES (:N, :S) RETURNING ID"), {Name, Symbol})
            .toInt();
    }
    // The document (kind 3 or 5) belongs to the profile.
    void inProfile(int Kind, int Document, int Profile)
    {
        exec(QStringLiteral("INSERT INTO PROFIL_X_DOKUMENT (TYP, X_DOKUMENT, X_PROFIL) VALUES (:T, :D, :P)"),
             {Kind, Document, Profile});
    }

    // A correction taking back Qty of the sale's goods at its price, with
    // the receipt that brings them back at Cost each.
    int returned(const Sale& S, int Customer, int Goods, const QString& Qty, const QString& Price, const QString& Cost,
                 const QString& Date)
    {
        const QString value = QString::number(-Qty.toDouble() * Price.toDouble(), 'f', 2);
        const int kfs = correction(S.Invoice, Customer, Goods, QStringLiteral("-") + Qty, value, Date,
                                   QStringLiteral("1"), Price);
        returnReceipt(kfs, Customer, Goods, Qty, Cost, Date);
        return kfs;
    }

    static TCustomerProfitFilter customersOfMarch()
    {
        TCustomerProfitFilter f;
        f.From = QDate(2031, 3, 1);
        f.To = QDate(2031, 3, 31);
        return f;
    }
    static TSalesProfitFilter salesOfMarch()
    {
        TSalesProfitFilter f;
        f.From = QDate(2031, 3, 1);
        f.To = QDate(2031, 3, 31);
        return f;
    }

    TTurnoverRows customers(const TCustomerProfitFilter& F)
    {
        return rows(TProfitabilityQueries::CustomersSql(), TProfitabilityQueries::CustomersParams(F));
    }
    TTurnoverRows customerDetail(TCustomerDetailView View, const TCustomerProfitFilter& F, int Customer)
    {
        return rows(TProfitabilityQueries::CustomerDetailSql(View), TProfitabilityQueries::CustomerDetailParams(F, Customer));
    }
    TTurnoverRows customerLines(const TCustomerLinesFilter& F)
    {
        return rows(TProfitabilityQueries::CustomerLinesSql(), TProfitabilityQueries::CustomerLinesParams(F));
    }
    TTurnoverRows salesDocuments(const TSalesProfitFilter& F)
    {
        return rows(TProfitabilityQueries::SalesDocumentsSql(), TProfitabilityQueries::SalesParams(F));
    }
    TTurnoverRows salesMonths(const TSalesProfitFilter& F)
    {
        return rows(TProfitabilityQueries::SalesMonthsSql(), TProfitabilityQueries::SalesParams(F));
    }
    TTurnoverRows periodDocuments(const TSalesPeriodFilter& F)
    {
        return rows(TProfitabilityQueries::PeriodDocumentsSql(), TProfitabilityQueries::PeriodDocumentsParams(F));
    }

    // The row of a document (kind and id), empty when there is none.
    static QVariantMap documentRow(const TTurnoverRows& Rows, int Kind, int Id)
    {
        for (const QVariantMap& r : Rows)
            if (r.value(QStringLiteral("typ")).toInt() == Kind && r.value(QStringLiteral("id")).toInt() == Id)
                return r;
        return {};
    }
    // The documents of the rows as "kind:id", in their order.
    static QStringList documentsOf(const TTurnoverRows& Rows)
    {
        QStringList docs;
        for (const QVariantMap& r : Rows)
            docs << QStringLiteral("%1:%2").arg(r.value(QStringLiteral("typ")).toInt()).arg(r.value(QStringLiteral("id")).toInt());
        return docs;
    }
    static QString doc(int Kind, int Id) { return QStringLiteral("%1:%2").arg(Kind).arg(Id); }
};

} // namespace kel::test

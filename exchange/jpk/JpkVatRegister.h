#pragma once

// What the two VAT register files (JPK_VAT variants 2 and 3) share of their
// registers: the rows of jpk_vat_sprzedaz and jpk_vat_zakup read as the
// files take them, a row the tax office would refuse stopped naming its
// document, a row's elements written in schema order, and each register's
// published tax total. Both files hold the same row elements under the
// same names.

#include "exchange/jpk/JpkRows.h"
#include "exchange/jpk/JpkVatFlags.h"
#include "exchange/jpk/SchematJPKVat3.h"
#include "exchange/xml/XmlFormat.h"
#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// How one register's rows are read.
struct TJpkVatRegister {
    const TJpkRows& Rows;
    QString Name;           // "sprzedaży" / "zakupów", for the messages
    QString DocumentField;  // dowodsprzedazy / dowodzakupu
    QString Party;          // "kontrahent" / "dostawca"
    QString PartyField;     // the column suffix: "kontrahenta" / "dostawcy"

    static TJpkVatRegister Sales(const TJpkRows& Rows);
    static TJpkVatRegister Purchases(const TJpkRows& Rows);

    QVariant value(int Row, const QString& Field) const { return Rows.Value(Row, Field); }
    // The row's document for a message: its number, or its position.
    QString document(int Row) const;

    [[noreturn]] void missing(int Row, const QString& Element) const;
    [[noreturn]] void invalid(int Row, const QString& Element, const QString& Text) const;

    // A required text: blanks alone count as missing (the file's texts
    // are tokens of at least one character).
    QString text(int Row, const QString& Field, const QString& Element) const;
    // The party's tax number; a Polish party's (b_polska) must be a valid
    // NIP unless it has none ("brak").
    QString partyNumber(int Row, const QString& Element) const;
    QString partyName(int Row) const;
    // The party's address, required.
    QString partyAddress(int Row) const;
    // A row number above 0, as decimal digits.
    QString number(int Row, const QString& Field, const QString& Element) const;
    // A date as yyyy-MM-dd; nothing for a null one.
    std::optional<QString> date(int Row, const QString& Field, const QString& Element) const;
    QString requiredDate(int Row, const QString& Field, const QString& Element) const;
    // An exact amount; nothing for a null one.
    std::optional<kel::Decimal> amount(int Row, const QString& Field, const QString& Element) const;
};

// Writes a sales row's elements in schema order, its number from the
// column LpField: the number, the party, the document and its dates
// (DataSprzedazy left out when null), then the K fields that are set.
// TJpkBuildError when a required value is missing or one field of a
// net/tax pair comes without the other.
void WriteJpkVatSale(const TJpkVatRegister& Register, int Row, const QString& LpField, TXMLSprzedazWiersz& Element);
// Likewise a purchase row (its number from lpzakupu, DataWplywu left out
// when null).
void WriteJpkVatPurchase(const TJpkVatRegister& Register, int Row, TXMLZakupWiersz& Element);

// The published tax totals of a register: K_16, K_18, K_20, K_24, K_26,
// K_28, K_30, K_33, K_35, K_36 and K_37 less K_38 and K_39 (PodatekNalezny);
// K_44, K_46, K_47, K_48, K_49 and K_50 (PodatekNaliczony). Nulls count as
// nothing.
kel::Decimal JpkVatSalesTax(const TJpkVatRegister& Sales);
kel::Decimal JpkVatPurchaseTax(const TJpkVatRegister& Purchases);

// How a variant writes its registers.
struct TJpkVatRegisterForm {
    QString SalesLpField;  // the column of a sales row's number
    QString RowType;       // the attribute typ of every row, or none
};

// Writes both registers below a file's root (of either variant), after
// its header and company block: each register's rows in their order, each
// with the attribute typ when the form has one and its number from the
// form's sales column or lpzakupu, then the register's control element
// (the count of its rows and its published tax total). A register without
// rows gets neither: both published structures take a control element only
// after at least one row, and its count must be above 0.
// TJpkBuildError as WriteJpkVatSale.
template <class TRoot>
void WriteJpkVatRegisters(const TRoot& Jpk, const TJpkRows& Sales, const TJpkRows& Purchases,
                          const TJpkVatRegisterForm& Form)
{
    const QString& SalesLpField = Form.SalesLpField;
    const QString& RowType = Form.RowType;
    const TJpkVatRegister sales = TJpkVatRegister::Sales(Sales);
    auto saleRows = Jpk.SprzedazWiersz();
    for (int i = 0; i < Sales.Count; ++i) {
        auto w = saleRows.Add();
        if (!RowType.isEmpty())
            w.SetAttribute(QStringLiteral("typ"), RowType);
        WriteJpkVatSale(sales, i, SalesLpField, w);
    }
    if (Sales.Count > 0) {
        auto ctrl = Jpk.SprzedazCtrl();
        ctrl.set_LiczbaWierszySprzedazy(QString::number(Sales.Count));
        ctrl.set_PodatekNalezny(kel::xml::FormatXmlAmount(JpkVatSalesTax(sales)));
    }
    const TJpkVatRegister purchases = TJpkVatRegister::Purchases(Purchases);
    auto purchaseRows = Jpk.ZakupWiersz();
    for (int i = 0; i < Purchases.Count; ++i) {
        auto w = purchaseRows.Add();
        if (!RowType.isEmpty())
            w.SetAttribute(QStringLiteral("typ"), RowType);
        WriteJpkVatPurchase(purchases, i, w);
    }
    if (Purchases.Count > 0) {
        auto ctrl = Jpk.ZakupCtrl();
        ctrl.set_LiczbaWierszyZakupow(QString::number(Purchases.Count));
        ctrl.set_PodatekNaliczony(kel::xml::FormatXmlAmount(JpkVatPurchaseTax(purchases)));
    }
}

// The purchase register, ordered by lpzakupu. Parameters :OD, :DO,
// :FAKTURA, :KOREKTA.
QString JpkVatZakupSql();

// The parameters of the sales query: the period and the five sales flags.
void BindJpkVatSales(const TJpkParamSetter& Set, const QDate& From, const QDate& To, const TJpkVatFlags& Flags);
// The parameters of the purchase query: the period and the two purchase
// flags.
void BindJpkVatPurchases(const TJpkParamSetter& Set, const QDate& From, const QDate& To, const TJpkVatFlags& Flags);

// Both registers of a period read into memory on Connection (what a
// window's grids show), the sales from SalesSql (parameters :OD, :DO,
// :FAKTURA, :PARAGON, :KOREKTA, :ZAKUP_FAKTURA, :ZAKUP_KOREKTA), for the
// tests and any caller without a window.
struct TJpkVatRegisters {
    QList<QVariantMap> Sales;
    QList<QVariantMap> Purchases;
    static TJpkRows Rows(const QList<QVariantMap>& Rows);
};
TJpkVatRegisters ReadJpkVatRegisters(kel::db::Connection& Connection, const QString& SalesSql, const QDate& From,
                                     const QDate& To, const TJpkVatFlags& Flags);

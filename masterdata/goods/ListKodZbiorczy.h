#pragma once

// "Kody zbiorcze towaru": the collective codes of one goods item, barcodes
// of a multi-pack that stand for a fixed quantity of it, with the small
// dialog "Kod zbiorczy" that enters and changes one.

#include "platform/base/Decimal.h"
#include "ui/BaseListForm.h"
#include "ui/BaseModalForm.h"

#include <optional>

class QLineEdit;
class TAmountEdit;

class TEditKodZbiorczyForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditKodZbiorczyForm(QWidget* Owner);

    QLineEdit* edtKod = nullptr;
    TAmountEdit* edtIlosc = nullptr;

    void SetValues(const QString& Code, const kel::Decimal& Quantity);
    QString Code() const;
    std::optional<kel::Decimal> Quantity() const;

    static QString QuantityMessage();

protected:
    void btnOKClick() override;
};

class TListKodZbiorczyForm : public TBaseListForm {
    Q_OBJECT
public:
    // Connection null: the main connection. The goods card of a new item
    // passes its own, where the item already exists.
    TListKodZbiorczyForm(QWidget* Owner, kel::db::Connection* Connection, int GoodsId);

    int GoodsId() const { return m_goodsId; }
    void reject() override;

    // The dialog behind "Nowy kod zbiorczy" and "Zmień dane"; tests replace
    // it to answer for the user (false: cancelled).
    using TCodeDialog = std::function<bool(QWidget* Owner, QString& Code, kel::Decimal& Quantity)>;
    void SetCodeDialog(TCodeDialog Dialog) { m_dialog = std::move(Dialog); }

    void NewCode();
    void EditCode();
    void DeleteCode();

protected:
    void FormShow() override;

private:
    void listOpened();
    bool runDialog(QString& Code, kel::Decimal& Quantity);

    int m_goodsId = 0;
    bool m_halved = false;
    TCodeDialog m_dialog;
};

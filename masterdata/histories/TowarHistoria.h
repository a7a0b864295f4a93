#pragma once

// The sales ("Historia sprzedaży") and purchases ("Historia zakupu") of one
// goods item in a period, line by line, opened from the goods card, the
// goods list and the invoice line editor.

#include "masterdata/histories/HistoryViewForm.h"

class TTowarHistoriaForm : public THistoryGridForm {
    Q_OBJECT
public:
    enum class Kind { Sales, Purchases };

    QAction* actOtworz = nullptr;

    int GoodsId() const { return m_goodsId; }
    QString Description() const { return m_description; }
    // Opens the invoice of the focused line modally; nothing on an empty list.
    void OpenCurrent();
    QString PrintTitle() const override;

protected:
    TTowarHistoriaForm(QWidget* Owner, int GoodsId, Kind ViewKind);
    void BindParams() override;

private:
    Kind m_kind;
    int m_goodsId = 0;
    QString m_description;
};

class TTowarSprzedazForm : public TTowarHistoriaForm {
    Q_OBJECT
public:
    TTowarSprzedazForm(QWidget* Owner, int GoodsId)
        : TTowarHistoriaForm(Owner, GoodsId, Kind::Sales)
    {
    }
};

class TTowarZakupForm : public TTowarHistoriaForm {
    Q_OBJECT
public:
    TTowarZakupForm(QWidget* Owner, int GoodsId)
        : TTowarHistoriaForm(Owner, GoodsId, Kind::Purchases)
    {
    }
};

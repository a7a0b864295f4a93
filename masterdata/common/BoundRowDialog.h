#pragma once

// A modal dialog whose controls stand for fields of one pending row of the
// caller's query (a list's row being inserted or edited). The controls are
// filled from the row on showing; OK checks, copies them into the row and
// posts it on the query's connection. A post the server refuses shows the
// server's text and keeps the dialog open with what was typed; Cancel
// gives the row up.

#include "ui/BaseModalForm.h"

#include <QHash>

class TBoundRowDialog : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TBoundRowDialog(QWidget* Owner = nullptr);

    // The pending row (insert or edit state) the dialog works on; the
    // caller keeps the query. Without one the dialog only shows its
    // controls.
    void SetRow(kel::db::Query* Row) { m_row = Row; }
    kel::db::Query* Row() const { return m_row; }

    // Line edit, plain text, combo box (by item data), spin box, check
    // box, nullable date edit or amount edit for Field of the row.
    void BindField(QWidget* Control, const QString& Field);

    // Copies the row into the controls (called on showing).
    void LoadControls();
    // Copies the controls into the row.
    void StoreControls();

    // Whether OK posts the row itself (default); off, the caller posts it.
    void SetPostOnOk(bool Value) { m_postOnOk = Value; }

protected:
    void FormShow() override;
    void btnOKClick() override;
    void btnCancelClick() override;
    // The checks of OK, before the row is written; false keeps the dialog
    // open (the check has told the user and placed the focus).
    virtual bool Validate() { return true; }

private:
    QVariant controlValue(QWidget* Control) const;
    QVariant fieldValue(const QString& Field) const;
    void setControl(QWidget* Control, const QVariant& Value);

    kel::db::Query* m_row = nullptr;
    QList<QPair<QWidget*, QString>> m_bindings;
    bool m_postOnOk = true;
    bool m_loaded = false;
};

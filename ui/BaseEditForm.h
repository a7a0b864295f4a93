#pragma once

// The editor of one table row, opened by its id (0: a new row). Its
// controls are bound to fields of QEdit; OK checks the required fields,
// validates and writes only when something was changed.

#include "ui/BaseModalForm.h"

#include <QHash>

class TBaseEditForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TBaseEditForm(QWidget* Owner = nullptr);
    TBaseEditForm(QWidget* Owner, kel::db::Connection* Connection);
    TBaseEditForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection);

    // "SELECT * FROM TABELA WHERE ID = :RECORD_ID" until a descendant
    // names its table (SetEditTable).
    kel::db::Query* QEdit = nullptr;
    // Sets the SQL and the table that posting writes to.
    void SetEditTable(const QString& Table, const QString& Sql = QString());

    int RecordId() const { return m_recordId; }
    void SetRecordId(int Id) { m_recordId = Id; }
    bool ClosedByButton() const { return m_closedByButton; }

    // Binds a control (line edit, decimal editor, plain text, combo box by
    // index or by data, spin box of integers, date edit, check box) to a
    // field of QEdit. Changes by the user reach the field at once and mark
    // the record modified. Numeric fields bind a TDecimalEdit; binding a
    // QDoubleSpinBox throws std::logic_error.
    void BindField(QWidget* Control, const QString& FieldName);
    // Writes a value into the pending row and marks it modified.
    void SetFieldValue(const QString& FieldName, const QVariant& Value);
    bool Modified() const { return m_modified; }
    void SetModified(bool Value) { m_modified = Value; }

    virtual void AfterFirstPaintEdit() {}
    // Posts a new record and returns its id from the sequence on QEdit's
    // connection; an existing or unchanged record returns Id.
    virtual int PostAndGetId(const QString& SequenceName, int Id);
    virtual bool ValidateData() { return true; }
    virtual void AfterSave() {}

protected:
    void FormShow() override;
    void AfterFirstPaint() override;
    void btnOKClick() override;
    void btnCancelClick() override;
    void PostEditor(QWidget* Editor) override;
    // The post failed: the user is told and the editor stays open.
    void QueryPostError(const QString& Message);

private:
    void build();
    void loadControls();
    void controlChanged(QWidget* Control);
    QVariant controlValue(QWidget* Control) const;
    void beginEdit();

    QHash<QWidget*, QString> m_bindings;
    int m_recordId = 0;
    bool m_firstPaint = true;
    bool m_closedByButton = false;
    bool m_modified = false;
    bool m_loading = false;
};

#pragma once

// The base of document windows: a window that owns a private connection
// and can be embedded in another control. F5 reloads its data.

#include "ui/BaseForm.h"

#include <functional>

class QToolBar;
class QAction;
class QTimer;

class TBaseDetailForm : public TBaseForm {
    Q_OBJECT
public:
    // CreateDetail(Owner, Embedded, Connection, Modal, Left, Top): the window
    // keeps Connection and frees it at the end unless it is the main one.
    TBaseDetailForm(QWidget* Owner, bool Embedded, kel::db::Connection* Connection, bool Modal, int Left, int Top);
    ~TBaseDetailForm() override;

    QToolBar* DetailToolbar = nullptr;
    QAction* btnZaznacz = nullptr;
    QTimer* DetailTimer = nullptr;

    bool OwnsConnection() const { return m_ownsConnection; }
    void SetOwnsConnection(bool Value) { m_ownsConnection = Value; }
    bool Modal() const { return m_modal; }
    bool Shown() const { return m_shown; }

    virtual void RefreshData() {}

    using DetailFactory = std::function<TBaseDetailForm*(QWidget* Owner, bool Embedded, kel::db::Connection* Connection,
                                                         bool Modal, int Left, int Top)>;
    // Creates the window with Factory when Form is none, places it inside
    // Parent when given, and shows it unless NoShow (modally with Modal).
    static TBaseDetailForm* ShowDetailForm(QWidget* Parent, TBaseDetailForm* Form, const DetailFactory& Factory,
                                           QWidget* Owner, kel::db::Connection* Connection, bool NoShow, bool Modal);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void FormShow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    kel::db::Connection* m_privateConnection = nullptr;
    bool m_ownsConnection = true;
    bool m_modal = false;
    bool m_shown = false;
    bool m_firstPaint = true;
};

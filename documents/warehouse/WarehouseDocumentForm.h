#pragma once

// What the goods issue, receipt and move windows share on top of the
// document window base: the one audit entry of a window (written by the
// save that creates or changes the document, and still owed when that
// save was undone), the question before a printed document is printed
// again, the steps every action runs under a savepoint of the window's
// transaction, the number change and the actions whose windows open
// through named launchers.

#include "documents/base/BaseDokument.h"

#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

class QEvent;
class QLabel;

class TWarehouseDocumentForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    TWarehouseDocumentForm(QWidget* Owner, kel::db::Connection* Connection, bool Modal);

    // The audit entry: the create right for a new document, the modify
    // right for a changed one, in the group of the warehouse documents.
    int CreateRight = 402;
    int ModifyRight = 403;
    QString AuditGroup = QStringLiteral("Dokumenty magazynowe");

    // Whether this window still owes its audit entry.
    bool AuditPending() const { return m_auditPending; }
    // Called from BeforeSave after numbering: writes the entry in the save's
    // transaction when it is owed (a new document always, an existing one
    // when it was changed). The entry stops being owed only when that save
    // commits.
    void WriteAuditOnce(bool WasNew, bool WasModified);
    void SaveDocument() override;

    // Before printing: a printed document is printed again only after the
    // user says so, and only by a user who may modify it.
    bool MayPrintAgain();

    // Runs Step on the window's connection under a savepoint: a failed
    // statement is undone, shown once, and the answer is false; the
    // transaction stays usable.
    bool RunStep(const std::function<void()>& Step);
    // A value read on the window's connection (throws kel::db::DbError).
    QVariant ValueOn(const QString& Sql, const QVariantList& Params);

    // Opens a window that works on this document through its named
    // launcher (the document id and the window's connection go with it);
    // a window that is not built yet says so. True when it ran.
    bool RunDocumentLauncher(const QString& Name, bool Modal = true);

    // The bold title of the document over its header, added to MainPanel.
    QLabel* AddTitleLabel(const QString& Text);
    // Whether Event is the Delete key, alone or with Ctrl, pressed on Grid:
    // it never removes a line (the delete action does), so the windows
    // swallow it.
    static bool IsSwallowedDeleteKey(const QObject* Watched, const QObject* Grid, const QEvent* Event);
    // Reads the lines or the header again on the window's connection (a
    // failure shown once) and shows them; false when the read failed.
    bool ReloadLines(kel::db::Query* Lines);
    bool ReloadHeader();
    // The print dialog of Template with the window's print options
    // (Options, given back to the window afterwards); the output mode on
    // OK, nothing when cancelled.
    std::optional<int> RunPrintDialog(const QString& Template, QWidget* Options);

    // "Zmień numer": the number-change launcher for the window's kind and
    // subtype; IDX and NR of the header take the number it accepts (the
    // save checks it again) and NumberChanged rebuilds what shows it.
    void ChangeNumber();
    virtual void NumberChanged() {}

private:
    bool m_auditPending = true;
    bool m_auditInSave = false;
};

#include "documents/warehouse/WarehouseDocumentForm.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using kel::db::DbError;
using kel::db::Query;

TWarehouseDocumentForm::TWarehouseDocumentForm(QWidget* Owner, kel::db::Connection* Connection, bool Modal)
    : TBaseDokumentForm(Owner, Connection, Modal)
{
    disconnect(actZmienNumer, nullptr, this, nullptr);
    connect(actZmienNumer, &QAction::triggered, this, [this] { ChangeNumber(); });
}

void TWarehouseDocumentForm::WriteAuditOnce(bool WasNew, bool WasModified)
{
    if (!m_auditPending || (!WasNew && !WasModified))
        return;
    LogUserAction(WasNew ? CreateRight : ModifyRight, AuditGroup, CurrentUserId,
                  (WasNew ? QStringLiteral("Utworzenie dokumentu ") : QStringLiteral("Modyfikacja dokumentu ")) +
                      QLatin1Char('"') + CaptionText + QLatin1Char('"'),
                  *Connection());
    m_auditInSave = true;
}

void TWarehouseDocumentForm::SaveDocument()
{
    m_auditInSave = false;
    TBaseDokumentForm::SaveDocument();
    // An entry written by a save that was undone went with it.
    if (SaveSucceeded && m_auditInSave)
        m_auditPending = false;
    m_auditInSave = false;
}

bool TWarehouseDocumentForm::MayPrintAgain()
{
    if (!Printed)
        return true;
    if (ModifyAllowed)
        return AskQuestion(QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?"),
                           this, true, QStringLiteral("Kel"));
    ShowInfo(QStringLiteral("Ten dokument został już wydrukowany"), this, QStringLiteral("Kel"));
    return false;
}

bool TWarehouseDocumentForm::RunStep(const std::function<void()>& Step)
{
    DbError error{QString()};
    try {
        if (kel::db::RunUnderSavepoint(*Connection(), Step, &error))
            return true;
    } catch (const DbError& e) {
        // The savepoint itself could not be set.
        error = e;
    }
    ShowError(error.message(), this, QStringLiteral("Kel"));
    return false;
}

QVariant TWarehouseDocumentForm::ValueOn(const QString& Sql, const QVariantList& Params)
{
    return kel::db::queryValue(*Connection(), Sql, Params);
}

bool TWarehouseDocumentForm::RunDocumentLauncher(const QString& Name, bool Modal)
{
    TLaunchArgs args;
    args.Owner = this;
    args.Modal = Modal;
    args.Id = DocumentId;
    args.Connection = Connection();
    return RunFormLauncher(Name, args);
}

void TWarehouseDocumentForm::ChangeNumber()
{
    if (ViewMode || !PostHeader())
        return;
    QString number;
    int index = 0;
    if (!ShowEditZmianaNumeruForm(QDokument->field(QStringLiteral("NR")).asString(), Kind, number, Subtype, this,
                                  index))
        return;
    const bool written = RunStep([&] {
        Query::SilentChanges silent(*QDokument);
        QDokument->setValue(QStringLiteral("IDX"), index);
        QDokument->setValue(QStringLiteral("NR"), number);
        QDokument->post();
    });
    if (!written) {
        QDokument->cancel();
        return;
    }
    Idx = index;
    NumberText = number;
    NumberChangedByUser = true;
    NumberChanged();
    SetModified(true);
}

QLabel* TWarehouseDocumentForm::AddTitleLabel(const QString& Text)
{
    auto* label = new QLabel(Text, MainPanel);
    label->setObjectName(QStringLiteral("lblDokument"));
    QFont big = label->font();
    big.setBold(true);
    if (big.pointSize() > 0)
        big.setPointSize(big.pointSize() + 3);
    else
        big.setPixelSize(qMax(big.pixelSize(), 12) + 4);
    label->setFont(big);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(label);
    return label;
}

bool TWarehouseDocumentForm::IsSwallowedDeleteKey(const QObject* Watched, const QObject* Grid, const QEvent* Event)
{
    if (Watched != Grid || Event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(Event);
    return key->key() == Qt::Key_Delete &&
           (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::ControlModifier);
}

bool TWarehouseDocumentForm::ReloadLines(Query* Lines)
{
    const bool ok = RunStep([Lines] { Lines->refresh(); });
    UpdateLinesView();
    return ok;
}

bool TWarehouseDocumentForm::ReloadHeader()
{
    const bool ok = RunStep([this] { QDokument->refresh(); });
    UpdateHeaderView();
    return ok;
}

std::optional<int> TWarehouseDocumentForm::RunPrintDialog(const QString& Template, QWidget* Options)
{
    TMirtPrintDialogForm dialog(this);
    dialog.SetExportMenu(true);
    dialog.SetReportFileName(Template);
    auto* layout = dialog.DetailPanel->layout() ? dialog.DetailPanel->layout() : new QVBoxLayout(dialog.DetailPanel);
    layout->addWidget(Options);
    Options->show();
    dialog.DetailPanel->show();
    const bool ok = dialog.ShowModal() == mrOk;
    const int mode = dialog.Mode();
    // The options go back to the window before the dialog is freed.
    Options->hide();
    Options->setParent(this);
    if (!ok)
        return std::nullopt;
    return mode;
}

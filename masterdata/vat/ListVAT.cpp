/*
 * Lists the VAT rates and lets the user add, edit and delete them. Adding and editing meet in
 * editRow, which puts a row into insert or edit state, hands it to TEditVATForm and refreshes the
 * list afterwards. The current row's id and its _CNT value together decide whether the name and
 * rate are locked and whether deletion is allowed. The ALL parameter chooses between every rate
 * and the current ones, and has to stay in step with the menu's check mark.
 */
#include "masterdata/vat/ListVAT.h"

#include "masterdata/vat/EditVAT.h"
#include "masterdata/vat/VatRates.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"

#include <QAction>
#include <QMenu>
#include <QSizePolicy>
#include <QToolBar>
#include <QToolButton>

TListVATForm::TListVATForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)
    : TMasterListForm(Owner, Mode, AppWindow, Connection)
{
    setWindowTitle(QStringLiteral("Stawki podatku VAT"));
    SetListSql(kel::vat::ListSql());
    SetParam(QStringLiteral("ALL"), true);
    SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa stawki")},
                {QStringLiteral("VAT"), QStringLiteral("Wartość"), TColumnLook::Percent0},
                {QStringLiteral("START_DATE"), QStringLiteral("Początek okresu ważności")},
                {QStringLiteral("END_DATE"), QStringLiteral("Koniec okresu ważności")}});
    SetHalfHeight(true);
    resize(800, 600);
    actDodaj->setText(QStringLiteral("Nowa stawka VAT"));
    actDodaj->setIconText(QStringLiteral("Nowa stawka VAT"));

    // The view menu stands at the right end of the toolbar.
    auto* spacer = new QWidget(BarManager);
    // The empty widget takes up the free width and so pushes the button added after it to the
    // right.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    BarManager->addWidget(spacer);
    auto* menu = new QMenu(this);
    actTylkoAktualne = menu->addAction(QStringLiteral("Pokaż tylko aktualne stawki"));
    actTylkoAktualne->setObjectName(QStringLiteral("actTylkoAktualne"));
    actTylkoAktualne->setCheckable(true);
    auto* view = new QToolButton(BarManager);
    view->setText(QStringLiteral("&Widok"));
    view->setMenu(menu);
    view->setPopupMode(QToolButton::InstantPopup);
    BarManager->addWidget(view);
    connect(actTylkoAktualne, &QAction::toggled, this, [this] { reopen(); });

    connect(actDodaj, &QAction::triggered, this, [this] { AddRecord(); });
    connect(actEdytuj, &QAction::triggered, this, [this] { EditRecord(); });
    connect(actUsun, &QAction::triggered, this, [this] { DeleteRecord(); });
}

void TListVATForm::FormShow()
{
    // Every rate, expired ones too, until the user asks for today's.
    actTylkoAktualne->blockSignals(true);
    // With signals on, clearing a tick left from an earlier showing would run reopen and refresh
    // the list ahead of the base class's FormShow.
    actTylkoAktualne->setChecked(false);
    actTylkoAktualne->blockSignals(false);
    // Set by hand because reopen, which otherwise keeps ALL in step with the action, was held back
    // above.
    SetParam(QStringLiteral("ALL"), true);
    TMasterListForm::FormShow();
}

void TListVATForm::reopen()
{
    // The action and the parameter are opposites: ticked means ALL is false.
    SetParam(QStringLiteral("ALL"), !actTylkoAktualne->isChecked());
    try {
        RefreshList();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TListVATForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    // The base class decides first, and the condition can only take the delete action away, never
    // grant it. A rate with id 5 and _CNT 3 cannot be deleted; with _CNT 0 the base's choice
    // stands.
    const bool deletable = !IsEmpty() && CurrentId() > 0 && CurrentValue(QStringLiteral("_CNT")).toInt() == 0;
    actUsun->setEnabled(actUsun->isEnabled() && deletable);
}

void TListVATForm::editRow(int Id, bool Locked)
{
    // An Id of 0 stands for a new rate. The pointer outlives the try block because the dialog
    // needs the row; on a database error the method returns before the dialog is created.
    kel::db::Query* row = nullptr;
    try {
        row = &EditRow(QStringLiteral("VAT"), Id);
        if (Id == 0) {
            row->insert();
            // A new rate starts at 0 percent, not at null.
            row->setValue(QStringLiteral("VAT"), 0);
        } else if (row->isEmpty()) {
            // The row can no longer be found, so the list is brought up to date and no editor
            // opens.
            RefreshList();
            return;
        } else {
            row->edit();
        }
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    TEditVATForm editor(this);
    // The row is in insert or edit state by now, so the bound controls have a pending row to work
    // on.
    editor.SetRow(row);
    editor.SetNameAndRateLocked(Locked);
    const bool stored = editor.ShowModal() == mrOk;
    try {
        // The list is refreshed after a cancel as well; only after OK is the row's id passed
        // along.
        RefreshList(stored ? RowId() : 0);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TListVATForm::AddRecord()
{
    editRow(0, false);
}

void TListVATForm::EditRecord()
{
    if (IsEmpty())
        return;
    const int id = CurrentId();
    // The lock is worked out from the list's current row before the editor opens.
    editRow(id, kel::vat::NameAndRateLocked(id, CurrentValue(QStringLiteral("_CNT")).toInt()));
}

void TListVATForm::DeleteRecord()
{
    if (IsEmpty())
        return;
    const QString name = CurrentValue(QStringLiteral("NAZWA")).toString();
    // The rule is tested here too, apart from the action's enabled state. The first two cases tell
    // the user why the rate stays and return, so only Allowed reaches the question below.
    switch (kel::vat::DeleteRule(CurrentId(), CurrentValue(QStringLiteral("_CNT")).toInt())) {
    case kel::vat::TDeleteRule::Predefined:
        ShowInfo(kel::vat::PredefinedMessage(name), this, QStringLiteral("Kel"));
        return;
    case kel::vat::TDeleteRule::Used:
        ShowInfo(kel::vat::UsedMessage(name), this, QStringLiteral("Kel"));
        return;
    case kel::vat::TDeleteRule::Allowed:
        break;
    }
    if (AskQuestion(QStringLiteral("Czy usunąć wybraną stawkę VAT?"), this, true, QStringLiteral("Kel")))
        DeleteCurrent(QStringLiteral("DELETE FROM vat WHERE id = :ID"));
}

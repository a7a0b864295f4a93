/*
 * Lists the bank accounts, switches them between active and inactive, and opens the editor on a
 * row. The maintenance statement carries the parameters ALL and AKTYWNE, which follow the check
 * box; PrepareQuery swaps in a select statement without them and hides the box. FormShow opens the
 * currency query that AddRecord and EditRecord later hand to the editor. Adding, editing and
 * toggling end in a refresh, so the grid shows what the database holds.
 */
#include "masterdata/bankaccounts/ListKontoBankowe.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/BaseForm.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QCheckBox>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

// The outer join keeps accounts without a currency in the list.
const QString kColumns = QStringLiteral("SELECT K.*, W.SYMBOL AS WALUTA_SYMBOL FROM KONTOBANKOWE K "
                                        "LEFT OUTER JOIN WALUTA W ON K.X_WALUTA = W.ID ");
const QString kFilter = QStringLiteral("UPPER( K.NRKONTA ) LIKE UPPER( '%' || :FILTER || '%' )");
// Marks where PrepareQueryText puts the activity condition; to the server it is just a comment, so
// it may stay in the statement.
const QString kMarker = QStringLiteral("/*ONLY_ACTIVE*/");

TDictionaryDef accountsDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Konta bankowe");
    // MaintenanceSql is static because the definition is built before the base class, when no list
    // object exists yet.
    d.ListSql = TListKontoBankoweForm::MaintenanceSql();
    d.Columns = {{QStringLiteral("BANK"), QStringLiteral("Nazwa banku")},
                 {QStringLiteral("NRKONTA"), QStringLiteral("Numer konta")},
                 {QStringLiteral("WALUTA_SYMBOL"), QStringLiteral("Waluta")},
                 {QStringLiteral("B_AKTYWNE"), QStringLiteral("Aktywność")},
                 {QStringLiteral("SWIFT"), QStringLiteral("SWIFT")},
                 {QStringLiteral("ADRESBANKU"), QStringLiteral("Adres")}};
    d.Size = QSize(760, 520);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć konto „%1”?");
    d.NameField = QStringLiteral("NRKONTA");
    d.DeleteSql = QStringLiteral("DELETE FROM kontobankowe WHERE id = :ID");
    return d;
}

} // namespace

QString TListKontoBankoweForm::MaintenanceSql()
{
    // With ALL true the state does not matter; with ALL false only rows matching AKTYWNE pass.
    // Descending state puts active accounts (1) before inactive ones (0).
    return kColumns + QStringLiteral("WHERE ") + kFilter
        + QStringLiteral(" AND ( :ALL OR K.B_AKTYWNE = :AKTYWNE ) ORDER BY K.B_AKTYWNE DESC, K.BANK, K.NRKONTA");
}

QString TListKontoBankoweForm::PrepareQueryText(int KeepAccountId, bool OnlyActive)
{
    // The brackets keep the held account's OR outside the filter. For id 7 and OnlyActive the
    // condition reads ( filter AND K.B_AKTYWNE = 1 ) OR K.ID = 7, so account 7 is listed even if
    // it is inactive or does not match the filter.
    QString sql = kColumns + QStringLiteral("WHERE ( ") + kFilter + QLatin1Char(' ') + kMarker + QLatin1Char(')');
    if (OnlyActive)
        sql.insert(sql.indexOf(kMarker), QStringLiteral("AND K.B_AKTYWNE = 1 "));
    // An id, never text: the account the caller already holds stays listed.
    if (KeepAccountId != 0)
        sql += QStringLiteral(" OR K.ID = %1").arg(KeepAccountId);
    return sql;
}

TListKontoBankoweForm::TListKontoBankoweForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                             kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, accountsDef())
{
    actDodaj->setText(QStringLiteral("Nowe konto bankowe"));
    actDodaj->setIconText(QStringLiteral("Nowe konto bankowe"));
    actAktywnosc = new QAction(QStringLiteral("Dezaktywuj konto"), this);
    actAktywnosc->setObjectName(QStringLiteral("actAktywnosc"));
    connect(actAktywnosc, &QAction::triggered, this, [this] { ToggleActive(); });
    // If the menu has no separator this stays null, and insertAction then appends.
    QAction* firstSeparator = nullptr;
    for (QAction* a : pmList->actions())
        if (a->isSeparator()) {
            firstSeparator = a;
            break;
        }
    pmList->insertAction(firstSeparator, actAktywnosc);
    chkTylkoAktywne = new QCheckBox(QStringLiteral("Tylko aktywne"), BarManager);
    chkTylkoAktywne->setObjectName(QStringLiteral("chkTylkoAktywne"));
    // The fourth tool bar action; value() gives null on a shorter bar, and both insertions then go
    // to the end.
    QAction* separator = BarManager->actions().value(3);
    BarManager->insertAction(separator, actAktywnosc);
    if (auto* button = qobject_cast<QToolButton*>(BarManager->widgetForAction(actAktywnosc)))
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The returned action is kept because a tool bar widget is shown and hidden through it, not
    // through the widget itself.
    m_activeOnly = BarManager->insertWidget(separator, chkTylkoAktywne);
    connect(chkTylkoAktywne, &QCheckBox::toggled, this, [this] {
        // The parameters must change before the refresh, or the list would be read with the old
        // ones.
        setActivityParams();
        try {
            RefreshList();
        } catch (const kel::db::DbError& e) {
            ShowError(e.message(), this);
        }
    });
    // Inactive accounts in grey across the whole row.
    Look()->SetRowBackground([this](int row) {
        const QVariant active = QList->value(row, QStringLiteral("B_AKTYWNE"));
        return !active.isNull() && active.toInt() == 0 ? InactiveRowColour() : QColor();
    });
    setActivityParams();
}

TListKontoBankoweForm::~TListKontoBankoweForm() = default;

void TListKontoBankoweForm::setActivityParams()
{
    // HasParam guards the select statement, which has neither parameter. Checked gives ALL false
    // and AKTYWNE 1; unchecked gives ALL true, which makes AKTYWNE irrelevant.
    if (HasParam(QStringLiteral("ALL")))
        SetParam(QStringLiteral("ALL"), !chkTylkoAktywne->isChecked());
    if (HasParam(QStringLiteral("AKTYWNE")))
        SetParam(QStringLiteral("AKTYWNE"), chkTylkoAktywne->isChecked() ? 1 : 0);
}

void TListKontoBankoweForm::PrepareQuery(int KeepAccountId, bool OnlyActive)
{
    CloseList();
    SetListSql(PrepareQueryText(KeepAccountId, OnlyActive));
    m_prepared = true;
    // The select list has its own rule: the check box would change nothing.
    m_activeOnly->setVisible(false);
}

void TListKontoBankoweForm::FormShow()
{
    const bool fromMainWindow = parentWidget() && parentWidget() == MainForm();
    SetHalfHeight(fromMainWindow);
    // A failure here is shown but does not stop the list: the editor then opens with an empty
    // currency combo.
    try {
        m_currencies = std::make_unique<kel::db::Query>(QueryConnection(),
                                                        QStringLiteral("select * from waluta order by symbol"));
        m_currencies->open();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    setActivityParams();
    TDictionaryListForm::FormShow();
}

bool TListKontoBankoweForm::CanAdd()
{
    return HasRight(CurrentUserId, Right::EditAuxiliaryData, false);
}

bool TListKontoBankoweForm::CanEdit()
{
    return HasRight(CurrentUserId, Right::EditAuxiliaryData, false);
}

bool TListKontoBankoweForm::CanDelete()
{
    return HasRight(CurrentUserId, Right::EditAuxiliaryData, false);
}

bool TListKontoBankoweForm::currentActive() const
{
    return CurrentValue(QStringLiteral("B_AKTYWNE")).toInt() == 1;
}

void TListKontoBankoweForm::UpdateActions()
{
    // The base class sets the edit action first; the last line can only narrow that, never enable
    // what the base refused.
    TDictionaryListForm::UpdateActions();
    if (!actAktywnosc)
        return;
    const bool any = !IsEmpty();
    actAktywnosc->setEnabled(any);
    actAktywnosc->setText(any && !currentActive() ? QStringLiteral("Aktywuj konto") : QStringLiteral("Dezaktywuj konto"));
    // An inactive account is activated before it is edited.
    actEdytuj->setEnabled(actEdytuj->isEnabled() && any && currentActive());
}

void TListKontoBankoweForm::ToggleActive()
{
    if (IsEmpty())
        return;
    // Read before the question, so that the wording, the new state and the refreshed row all refer
    // to the same account.
    const int id = CurrentId();
    const bool active = currentActive();
    const QString question = active ? QStringLiteral("Czy deaktywować konto bankowe?\r\nPo deaktywacji nie będzie ono "
                                                     "mogło być wykorzystywane przy rejestrowaniu nowych dokumentów")
                                    : QStringLiteral("Czy ponownie aktywować konto bankowe?");
    if (!AskQuestion(question, this, true, QStringLiteral("Kel")))
        return;
    DM->ExecSQLParamsOn(QStringLiteral("UPDATE KONTOBANKOWE SET B_AKTYWNE = :AKTYWNE WHERE ID = :ID"),
                        {active ? 0 : 1, id}, QueryConnection(), QString(), true, this);
    try {
        RefreshList(id);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TListKontoBankoweForm::AddRecord()
{
    if (!CanAdd())
        return;
    kel::db::Query* row = nullptr;
    try {
        row = &EditRow(QStringLiteral("KONTOBANKOWE"), 0);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    // A new account has no id known beforehand, so the refresh asks RowId() for it.
    if (ShowEditKontoBankoweForm(0, this, row, m_currencies.get()))
        RefreshList(RowId());
}

void TListKontoBankoweForm::EditRecord()
{
    // Checked here as well as on the action, because the method is public and may be called
    // without it.
    if (IsEmpty() || !CanEdit() || !currentActive())
        return;
    const int id = CurrentId();
    kel::db::Query* row = nullptr;
    try {
        row = &EditRow(QStringLiteral("KONTOBANKOWE"), id);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (ShowEditKontoBankoweForm(1, this, row, m_currencies.get()))
        RefreshList(id);
}

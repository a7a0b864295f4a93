/*
 * Lists the current user's profiles and opens their editor. Most of the behaviour comes from the
 * dictionary list form, steered by the definition that profileDef returns. Added to it is a button
 * that shows or hides the main window's profile bar; its look is always derived from the bar's
 * real state. A deletion also reloads the main window's profile combo.
 */
#include "masterdata/profiles/ListProfil.h"

#include "core/MirtGlobals.h"
#include "core/MirtUtils.h"
#include "platform/db/QueryModel.h"
#include "ui/BaseForm.h"
#include "ui/launchers/FormLauncher.h"

#include <QToolBar>

namespace {

TDictionaryDef profileDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Profile");
    // The inner join limits the list to profiles linked to this user, and B_DOMYSLNY comes from
    // that link, so the mark differs between users. FILTER must be a text, at least an empty one,
    // as null would match no row.
    d.ListSql = QStringLiteral("SELECT P.ID, P.NAZWA, PU.B_DOMYSLNY, P.SYMBOL FROM PROFIL P "
                               "JOIN PROFIL_X_UZYTKOWNIK PU ON PU.X_PROFIL = P.ID "
                               "WHERE PU.X_UZYTKOWNIK = :X_UZYTKOWNIK "
                               "AND UPPER(COALESCE(P.NAZWA, '')) LIKE UPPER('%' || :FILTER || '%') "
                               "ORDER BY P.NAZWA, P.ID");
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Profil")},
                 {QStringLiteral("B_DOMYSLNY"), QStringLiteral("Domyślny"), TColumnLook::Check},
                 {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")}};
    d.Size = QSize(900, 420);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć profil „%1”?");
    d.DeleteDefaultYes = false;
    d.DeleteSql = QStringLiteral("DELETE FROM PROFIL WHERE ID = :ID");
    d.DeleteThroughStatementBox = true;
    return d;
}

// The main window's profile bar (none without a main window).
QToolBar* profileBar()
{
    QWidget* main = MainForm();
    return main ? main->findChild<QToolBar*>(QStringLiteral("barProfil")) : nullptr;
}

} // namespace

TListProfilFloatForm::TListProfilFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                           kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, profileDef())
{
    SetParam(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
    actDodaj->setText(QStringLiteral("Dodaj profil"));
    actDodaj->setIconText(QStringLiteral("Dodaj profil"));

    auto* spacer = new QWidget(BarManager);
    // The expanding spacer pushes the action added next to the far end of the bar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    BarManager->addWidget(spacer);
    actProfileBar = BarManager->addAction(QStringLiteral("Włącz profile w oknie głównym"));
    actProfileBar->setObjectName(QStringLiteral("actProfileBar"));
    actProfileBar->setCheckable(true);
    // Uses triggered, not toggled: showProfileBarState calls setChecked, which emits toggled and
    // would switch the bar again.
    connect(actProfileBar, &QAction::triggered, this, [this] { ToggleProfileBar(); });
    showProfileBarState();
}

void TListProfilFloatForm::FormShow()
{
    // Set again at each showing, in case the current user changed since construction.
    SetParam(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
    TDictionaryListForm::FormShow();
    showProfileBarState();
}

void TListProfilFloatForm::showProfileBarState()
{
    QToolBar* bar = profileBar();
    // isHidden tells the bar's own state; isVisible would also be false while the main window is
    // hidden.
    const bool shown = bar && !bar->isHidden();
    actProfileBar->setEnabled(bar != nullptr);
    actProfileBar->setChecked(shown);
    actProfileBar->setText(shown ? QStringLiteral("Wyłącz profile w głównym oknie")
                                 : QStringLiteral("Włącz profile w głównym oknie"));
}

void TListProfilFloatForm::ToggleProfileBar()
{
    if (QToolBar* bar = profileBar())
        bar->setVisible(bar->isHidden());
    // The click has already flipped the check mark, so it is set again from the bar, also when
    // there is none.
    showProfileBarState();
}

void TListProfilFloatForm::AddRecord()
{
    int id = 0;
    ShowEditProfilForm(id, {.Owner = this, .CallerQuery = GridListaViewTable, .Modal = false});
}

void TListProfilFloatForm::EditRecord()
{
    // Without rows there is no current id to open.
    if (IsEmpty())
        return;
    int id = CurrentId();
    ShowEditProfilForm(id, {.Owner = this, .CallerQuery = GridListaViewTable, .Modal = false});
}

void TListProfilFloatForm::DeleteRecord()
{
    // The row count tells whether the base class really deleted something: after a declined or
    // failed deletion it is unchanged and the combo is left alone.
    const int before = QList->rowCount();
    TDictionaryListForm::DeleteRecord();
    // The main window's combo offers only profiles that exist.
    if (QList->rowCount() != before)
        RefreshProfileCombo();
}

#pragma once

// "Profil": the editor of one profile on the transaction its launcher
// opened (a new profile is the launcher's placeholder there). Loading or
// clearing the logo posts the row inside that transaction, so "Anuluj"
// brings the previous logo back with the rollback. OK stores the row and
// the current user's default mark, commits and reloads the main window's
// profile combo.

#include "masterdata/common/TransactionEditForm.h"
#include "masterdata/profiles/Profiles.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

class TEditProfilForm : public TDictionaryTransactionEditForm {
    Q_OBJECT
public:
    TEditProfilForm(QWidget* Owner, kel::db::Connection* Connection);

    QLineEdit* edtNazwa = nullptr;
    QLineEdit* edtSymbol = nullptr;
    QComboBox* cbMagazyn = nullptr;
    QLineEdit* edtLogo = nullptr;
    QToolButton* btnLogoClear = nullptr;
    QToolButton* btnLogoBrowse = nullptr;
    QLabel* imgLogo = nullptr;
    QCheckBox* chkDomyslny = nullptr;

    // The picture-open dialog: (owner, caption, start folder, filter) gives
    // the chosen file or an empty text. Tests put their own in its place;
    // an empty chooser restores the desktop's dialog.
    using TLogoFileChooser = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
    static void SetLogoFileChooser(TLogoFileChooser Chooser);

    // The browse button: the dialog, then LoadLogo of the chosen file.
    void BrowseLogo();
    // Puts the file, whole, into the profile as its logo and posts the row
    // in the editor's transaction. An unreadable file or a refused row is
    // said and leaves the row as it was; false then.
    bool LoadLogo(const QString& Path);
    // The clear button: after the question, no logo and no path.
    void ClearLogo();

    kel::profiles::TLogoPictureType PictureType() const { return m_type; }

protected:
    void FormShow() override;
    void AfterFirstPaintEdit() override;
    void btnOKClick() override;
    void btnCancelClick() override;
    bool SaveBesideRow() override;

private:
    void fillWarehouses();
    // Writes LOGO and IMAGE and posts the row; false (the row as it was)
    // when the post is refused.
    bool postLogo(const QVariant& Path, const QVariant& Image);
    void showLogo();
    void resizeEvent(QResizeEvent* Event) override;

    kel::profiles::TLogoPictureType m_type = kel::profiles::TLogoPictureType::Jpeg;
};

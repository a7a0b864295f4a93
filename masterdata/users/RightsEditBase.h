#pragma once

// The common construction of the rights-group, user-group and right
// editors: an optional " Dane " page with the name and description (which
// the list's launcher writes), pages of link grids and a page of
// warehouse limits, all on the window's own transaction. OK commits every
// toggle of the window, Cancel undoes them all.

#include "masterdata/users/RightsLinks.h"

#include "ui/BaseModalForm.h"

#include <QVariantMap>

#include <functional>

class QLabel;
class QLineEdit;
class QTabWidget;
class TLinkGrid;

class TBaseRightsEditForm : public TBaseModalForm {
    Q_OBJECT
public:
    // Opens the window's transaction; a failure to connect throws DbError.
    TBaseRightsEditForm(QWidget* Owner, const QString& DaneBox);
    ~TBaseRightsEditForm() override;

    int EditedId() const { return m_id; }
    // The caller's name and description of the group (" Dane ").
    void SetNameAndDescription(const QString& Name, const QString& Description);
    // NAZWA and OPIS for the launcher to write.
    QVariantMap Values() const;

    kel::db::Connection& Transaction() const { return *m_tx; }
    TRightsLinks& Links() { return m_links; }
    const QList<TLinkGrid*>& Grids() const { return m_grids; }
    QStringList& FailedToggles() { return m_failed; }

    QTabWidget* pcStrony = nullptr;
    QLineEdit* edtNazwa = nullptr;
    QLineEdit* edtOpis = nullptr;

protected:
    // Loads every grid for Id, sets the caption and shows the link pages
    // only for a saved object.
    void SetEditedId(int Id);
    virtual QString CaptionFor(int Id) = 0;
    // The owner ids the per-warehouse window gets (one is set).
    virtual void WarehouseOwner(int& RightsGroup, int& UserGroup) const = 0;

    TLinkGrid* AddGridPage(const QString& Tab, const QString& Box, const QString& GridName, const QString& Column,
                           std::function<QList<TLinkRow>()> Loader, const QString& ExportSuffix,
                           bool WarehouseButtons, bool DescriptionLabel);
    TLinkGrid* AddWarehousePage(THolderKind Holder);
    void SetRefreshCaption(const QString& Caption);

    void btnOKClick() override;
    void btnCancelClick() override;

private:
    void toggle(TLinkGrid* Grid, const TLinkRow& Row);
    void openWarehouses(const TLinkRow& Row);

    kel::db::Connection* m_tx = nullptr;
    TRightsLinks m_links;
    int m_id = 0;
    bool m_withDane = false;
    QList<TLinkGrid*> m_grids;
    QStringList m_failed;
};

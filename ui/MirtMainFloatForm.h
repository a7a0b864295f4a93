#pragma once
// The program's main window: the narrow module menu, the main menu bar,
// the profile bar, the alarm poll of ZO_ALARM and the tools of the menu.
#include "core/DrukarkiGlobals.h"
#include "core/Rights.h"
#include "ui/BaseForm.h"
#include "ui/FiscalPrinterDriver.h"

#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;
class QMenuBar;
class QScrollArea;
class QTimer;
class QToolBar;
class QToolButton;

// Starts the program again for a logout; replaceable so that tests start
// nothing. Returns whether the new instance was started.
using TProgramStarter = std::function<bool(const QString& Program, const QStringList& Arguments)>;
TProgramStarter& ProgramStarter();

// A label of the module menu: clickable, with the Tag that selects what opens.
class TMenuLabel : public QLabel {
    Q_OBJECT
public:
    TMenuLabel(const QString& Caption, int Tag, bool Header, QWidget* Parent);
    int Tag() const { return m_tag; }
    bool Header() const { return m_header; }
    // Under the pointer: framed and grey. A label stops being hot when the
    // pointer leaves, when it is clicked, and when a modal window opens
    // over the main window (it gets no leave event then).
    bool Hot() const { return m_hot; }
    void setHot(bool hot);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_tag;
    bool m_header;
    bool m_hot = false;
};

// Text turned 90 degrees (the connection profile's name).
class TVerticalLabel : public QWidget {
    Q_OBJECT
public:
    explicit TVerticalLabel(QWidget* Parent = nullptr);
    void setText(const QString& Text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

class TMirtMainFloatForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TMirtMainFloatForm(QWidget* Owner = nullptr);
    ~TMirtMainFloatForm() override;

    QMenuBar* MainMenu = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QGroupBox* pnlMenu = nullptr;
    QToolBar* barProfil = nullptr;
    QComboBox* cmbProfil = nullptr;
    QAction* btnProfilEdit = nullptr;
    QAction* btnProfilClear = nullptr;
    QCheckBox* chkMove = nullptr;
    QMenu* pmRaporty = nullptr;
    QTimer* tmrZO = nullptr;
    TVerticalLabel* lblInfoDatabase = nullptr;
    QList<QPointer<QAction>> MirtMainActions;

    // The module-menu label of a Tag, the header of a caption, an action
    // or submenu of a caption (nullptr when removed).
    TMenuLabel* MenuItem(int Tag) const;
    TMenuLabel* MenuHeader(const QString& Caption) const;
    QAction* Action(const QString& Caption) const;
    QMenu* SubMenu(const QString& Caption) const;

    void ApplyMenuRights();
    void UpdateFiscalPrinterActions();
    int MenuContentHeight(QWidget* Panel) const;
    void LabelMenuClick(TMenuLabel* Sender);
    void tmrZOTimer();
    // The menu items' handlers that the tests reach directly.
    void Logout();
    void RunSqlScript();
    void TidyDatabase();
    void FiscalPrinterSettings();
    // Reads this computer's settings into the program-wide record and keeps
    // the fiscal items in step with what was found.
    bool ReloadFiscalPrinterConfig(bool Notify);
    void DeleteFiscalPrinterSettings();
    void CancelFiscalTransaction();
    void CheckFiscalConnection();
    void LastReceiptNumber();

    // The folder KelExecSQL is loaded from: the program's own.
    static QString ExecSqlLibraryPath();

protected:
    void FormShow() override;
    void FormClose() override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildModuleMenu();
    void buildMainMenu();
    void buildReportsMenu();
    void buildProfileBar();
    QAction* addItem(QMenu* Menu, const QString& Caption, const QString& Launcher, bool RuleBefore = false);
    QMenu* addSubMenu(QMenu* Menu, const QString& Caption, bool RuleBefore = false);
    void removeWithoutRight(::Right Right, QObject* Target);
    // Removes a menu item, submenu or widget whatever the user holds.
    void removeItem(QObject* Target);
    void hideIfEmpty(QMenu* Menu);
    void launch(const QString& Launcher, int Width = 0);
    bool FormCloseQuery();

    QMap<int, QString> m_launcherOfTag;
    // Whether this computer has fiscal printer settings (a DF row).
    bool m_fiscalPrinterFound = false;
    QList<QPointer<QAction>> m_fiscalActions;
    bool m_closeAccepted = false;
    bool m_closing = false;
};

extern TMirtMainFloatForm* MirtMainFloatForm;

// The question of the exit that offers a backup, with where the backup is
// found in the menu.
QString BackupOfferAtExitQuestion();

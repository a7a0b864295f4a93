#pragma once

// What the customer and goods history views share: a modal window on the
// main connection over one grid, its caption the design caption and the
// subject (a customer's common name, a goods description), OK hidden and
// Cancel "Zamknij" as the default button; a toolbar and the grid's popup
// menu with the view's commands; "Odśwież" (F5), the layout reset, the
// grid's print and spreadsheet export; commands that need rows enabled only
// while the grid is open and has rows. A period view carries the period
// panel "Rok/miesiąc:": a change reopens the grid for the panel's period.
//
// THistoryGridForm is the read-only shape on a report grid; the views
// whose cells are edited derive from THistoryViewForm with a grid of
// their own.

#include "reports/base/ReportGrid.h"
#include "ui/BaseModalForm.h"

#include <QDateTime>
#include <QList>
#include <QSize>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTableView;
class QToolBar;
class TOkresPanel;

struct THistoryViewOptions {
    // The grid's name (its layout is stored under it).
    QString GridName;
    bool Period = false;
    // A period view shows its period as the grid's caption.
    bool PeriodCaption = false;
    QString PrintCaption = QStringLiteral("Drukuj");
    QString ResetCaption = QStringLiteral("Resetuj ustawienia listy");
    QSize Size{860, 520};
};

class THistoryViewForm : public TBaseModalForm {
    Q_OBJECT
public:
    QToolBar* BarManager = nullptr;
    QToolBar* BarOkres = nullptr;       // period views only: the panel's bar
    TOkresPanel* OkresPanel = nullptr;  // period views only
    QLabel* lblOkres = nullptr;         // period views with a caption only
    QMenu* pmGrid = nullptr;
    QAction* actDrukuj = nullptr;
    QAction* actExport = nullptr;
    QAction* actOdswiez = nullptr;
    QAction* actResetuj = nullptr;

    virtual QTableView* GridView() const = 0;
    virtual bool GridOpen() const = 0;
    virtual bool GridEmpty() const = 0;

    // Opens the grid again with the hourglass; a failure is shown and the
    // view stays (empty).
    void Reopen();
    // "Odśwież": the same query again.
    void RefreshView();
    void UpdateActions();

    // The period the panel shows, half-open, and its caption.
    QDateTime PeriodFrom() const;
    QDateTime PeriodUntil() const;
    QString PeriodText() const;

    virtual QString PrintTitle() const { return windowTitle(); }

protected:
    // Connection: the customer card's transaction for the views that write
    // the customer's rows (so that they go or stay with the card); nullptr
    // is the main connection.
    THistoryViewForm(QWidget* Owner, const QString& Caption, const THistoryViewOptions& Options,
                     kel::db::Connection* Connection = nullptr);

    // A command of the view on the toolbar and in the popup; NeedsRows: only
    // while the grid has rows.
    QAction* AddCommand(const QString& Caption, bool NeedsRows, std::function<void()> Run);
    // Puts the standard commands (print, export, refresh, reset) after the
    // view's own ones; Between goes between the export and the refresh.
    void AddStandardCommands(const QList<QAction*>& Between = {});
    void SetRowsNeeded(QAction* Action, bool NeedsRows);
    // The action is enabled only while the grid is open.
    void SetOpenNeeded(QAction* Action);
    // Places the grid under the bars.
    void SetGrid(QWidget* Grid);

    // Closes, binds and opens the grid; throws DbError.
    virtual void OpenGrid() = 0;
    // Runs the grid's query again; throws DbError.
    virtual void RefreshGrid() = 0;
    // "Drukuj": the grid with the print title in the modal preview.
    virtual void Print();

    void FormShow() override;

private:
    QList<QAction*> m_needRows;
    QList<QAction*> m_needOpen;
    QList<QAction*> m_own;
};

class THistoryGridForm : public THistoryViewForm {
    Q_OBJECT
public:
    TReportGrid* Grid = nullptr;

    QTableView* GridView() const override;
    bool GridOpen() const override;
    bool GridEmpty() const override;

protected:
    THistoryGridForm(QWidget* Owner, const QString& Caption, const THistoryViewOptions& Options, const QString& Sql,
                     const QVector<TReportColumn>& Columns);
    // Binds the view's own parameters before each opening (the period is
    // bound already).
    virtual void BindParams() {}
    void OpenGrid() override;
    void RefreshGrid() override;
};

// The common name of a customer (empty when unknown), read with the
// hourglass on Connection (nullptr: the main one; a card's transaction
// sees its new customer); a failure is shown over Owner.
QString CustomerCommonName(int CustomerId, QWidget* Owner, kel::db::Connection* Connection = nullptr);
// The description of a goods item ("name [symbol]"), the same way.
QString GoodsDescription(int GoodsId, QWidget* Owner);

#pragma once

// The read-only grid of a report: one SELECT with ":NAME" parameters shown
// in a list grid with the report's columns in their order and captions
// (the other fields of the query stay hidden, for keys and drill-down),
// and a footer row with the sums of the columns that have one.

#include "platform/db/QueryModel.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <QWidget>

#include <functional>

class QMenu;
class QStandardItemModel;
class QTableView;

struct TReportColumn {
    QString Field;
    QString Caption;
    int Decimals = -1;  // a number shown with so many decimals; -1: as the value comes
    bool Sum = false;   // summed in the footer
    // The footer shows the number of rows in this column, followed by
    // this word (",#0 dokumentów"); empty: no count unless Count is set.
    QString CountCaption;
    bool Count = false;  // the number of rows alone
    QString SumSuffix;   // after the sum (" zł")
    QString Suffix;      // after each number of the column (" %")
    // The footer shows the number of rows in this display format
    // ("razem ,#0"); empty: as CountCaption says.
    QString CountFormat;
    // The column's width, in pixels, while no layout of the user's is
    // stored; 0: as wide as its caption and values.
    int Width = 0;
    bool CheckBox = false;  // a truth value shown as a ticked or empty box
    // The band over the column ("I" over "[zł]" and "[dok.]"); adjacent
    // columns of one band share its caption (ui/BandedHeader.h).
    QString Band;
    // The column is in the grid but not shown until the user shows it with
    // the header's "Wybór kolumn" (a grid with such a column offers it).
    bool Hidden = false;
};

// The model of a report grid: rows, or single cells, may be drawn in a
// colour of their own (a cell's colour wins over its row's).
class TReportQueryModel : public kel::db::QueryModel {
    Q_OBJECT
public:
    using kel::db::QueryModel::QueryModel;
    std::function<QColor(const TReportQueryModel& Model, int Row)> RowForeground;
    // The captions wrap within their columns.
    bool WrapHeader = false;
    std::function<QColor(const TReportQueryModel& Model, int Row, int Column)> CellForeground;
    // The columns shown as check boxes (logical indexes).
    QSet<int> CheckColumns;
    // The band of each column by its field (lower case).
    QHash<QString, QString> Bands;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

class TReportGrid : public QWidget {
    Q_OBJECT
public:
    // Name names the view, whose column layout is stored per user.
    TReportGrid(QWidget* Parent, kel::db::Connection& Connection, const QString& Name);

    QTableView* View = nullptr;
    QTableView* FooterView = nullptr;
    TReportQueryModel* Model = nullptr;
    // The view of the fixed columns over the left of View (and of the
    // footer), while SetFixedColumns holds some.
    QTableView* FixedView = nullptr;
    QTableView* FixedFooterView = nullptr;

    void SetSql(const QString& Sql) { m_sql = Sql; }
    const QString& Sql() const { return m_sql; }
    // The columns shown, in this order (the other fields hidden). A grid
    // given none leaves its header to the report that lays it out; any
    // column with a band gives the grid a header of two rows.
    void SetColumns(const QVector<TReportColumn>& Columns);
    const QVector<TReportColumn>& Columns() const { return m_columns; }
    // The first Count columns stay at the left while the others scroll
    // under them (0: none).
    void SetFixedColumns(int Count);
    int FixedColumns() const { return m_fixed; }
    void SetParam(const QString& Name, const QVariant& Value);
    QVariant Param(const QString& Name) const;
    // Captions wrapped on up to Lines lines (a header as tall as that).
    void SetHeaderLines(int Lines);

    // Runs the query with the parameters; a failure (DbError) leaves the
    // grid closed and empty and reaches the caller.
    void Open();
    void Close();
    // Runs the same query again, keeping the current row where it still is.
    void Refresh();
    bool IsOpen() const { return m_open; }
    bool IsEmpty() const;
    int RowCount() const;
    QVariant Value(int Row, const QString& Field) const;
    int CurrentRow() const;
    QVariant CurrentValue(const QString& Field) const;

    // A filter of the column Field: only the rows whose text in it is one of
    // Values are shown (and summed in the footer); an empty list shows
    // every row. It stays in force when the query is opened again.
    void SetColumnFilter(const QString& Field, const QStringList& Values);
    QStringList ColumnFilter(const QString& Field) const;
    // The distinct non-empty texts of the column among the query's rows,
    // sorted, whatever the filters show.
    QStringList ColumnValues(const QString& Field) const;
    // The header of the column Field offers "(Wszystkie)", which drops its
    // filter, and "(Niestandardowy...)", which lets the user tick the texts
    // to show in a check-list dialog captioned DialogCaption.
    void EnableColumnFilterMenu(const QString& Field, const QString& DialogCaption);
    // The column filter dialog for Field, as the header's menu opens it.
    void ChooseColumnFilter(const QString& Field);

    // Shows or hides a column of the grid's columns; the choice holds over
    // the runs of the query.
    void SetColumnShown(const QString& Field, bool Shown);
    bool ColumnShown(const QString& Field) const;
    // "Wybór kolumn": a check entry per column of the grid, as the header's
    // menu offers it once a column is hidden by design.
    QMenu* ColumnChooserMenu(QWidget* Parent);

    // Fits the widths of the shown columns to their captions and values.
    void FitColumns();

    // The footer's texts by logical column of the model (empty where no sum).
    QStringList FooterTexts() const;
    // The sum of a column (0 when empty).
    QString FooterText(const QString& Field) const;

signals:
    void Opened();
    void Closed();
    // A double click or Enter on a row.
    void RowActivated(int Row);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void applyColumns();
    void fitColumns();
    void keepHeaderState();
    void updateFooter();
    void fitFooterTexts();
    void syncFooterWidths();
    void headerMenu(const QPoint& Pos);
    void installHeaderMenu();
    void stretchLastSection(bool Stretch);
    void applyFilters();
    void installBandedHeaders();
    QTableView* makeFixedView(QTableView* Under);
    void applyFixedColumns();
    void placeFixedViews();

    kel::db::Connection* m_connection;
    QString m_sql;
    QVariantMap m_params;
    QVector<TReportColumn> m_columns;
    QStandardItemModel* m_footerModel = nullptr;
    QStringList m_footer;
    bool m_open = false;
    bool m_layoutRestored = false;
    QByteArray m_headerState;
    int m_headerColumns = 0;
    QHash<QString, QStringList> m_filters;     // by field, lower case
    QHash<QString, QString> m_filterMenus;     // field -> dialog caption
    QSet<QString> m_hidden;    // the columns not shown, by field (lower case)
    bool m_chooser = false;    // the header's menu offers "Wybór kolumn"
    bool m_headerMenu = false; // the header's menu is connected
    bool m_columnsChosen = false; // the user showed or hid a column
    bool m_unstretched = false;   // the last column would stretch, but does not fit
    int m_fixed = 0;
    QVector<int> m_fixedShown;   // the model columns the fixed view shows
    bool m_syncingWidths = false; // a width copied between the views is not copied back
};

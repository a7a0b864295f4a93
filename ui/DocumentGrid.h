#pragma once

// What every document list adds to its grid: sorting by a header click
// (document numbers by year and sequence, other columns by value), a range
// filter of amount columns with its dialog, a footer with the sums of the
// amount columns and the count of rows (over the selected rows when several
// are selected), check glyphs for flag columns and a column chooser in
// which a column can be barred.
//
// Columns are named by the field of the list's query, so the settings
// survive every reopening of the query (a reopened query gives new column
// numbers).

#include "platform/base/Decimal.h"
#include "ui/BaseModalForm.h"
#include "ui/GridLook.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>

class QMenu;
class QTimer;
class QTableView;
class TDecimalEdit;

namespace kel::db {
class BackgroundQuery;
class QueryModel;
}

// The bounds of a range filter; an empty bound is no bound.
struct TRangeBounds {
    std::optional<kel::Decimal> Lower;
    std::optional<kel::Decimal> Upper;
    bool IsEmpty() const { return !Lower && !Upper; }
    bool Contains(const kel::Decimal& Value) const
    {
        return (!Lower || Value >= *Lower) && (!Upper || Value <= *Upper);
    }
    bool operator==(const TRangeBounds&) const = default;
};

// "Zakres wartości": the two bounds of a range filter. OK with both bounds
// and the upper below the lower says "Błędny zakres wartości." and stays.
class TInputRangeForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TInputRangeForm(QWidget* Owner = nullptr);
    TDecimalEdit* edtOd = nullptr;
    TDecimalEdit* edtDo = nullptr;

    void SetBounds(const TRangeBounds& Bounds);
    TRangeBounds Bounds() const;
    // Presses OK as the user would; true when the window accepted.
    bool Confirm();

protected:
    void btnOKClick() override;
    void FormShow() override;
};

// Shows the dialog with Bounds; true (and Bounds changed) on OK.
bool ShowInputRangeForm(QWidget* Owner, TRangeBounds& Bounds);

// The text of a footer value in a display format of the lists: ",#0.00",
// ",0.00 zł", ",0.000", ",#0 dokumentów", "razem ,#0 należności" (the text
// before the number, grouped thousands, the decimals the format has, the
// text that follows it).
QString FormatDisplayValue(const kel::Decimal& Value, const QString& Format);

// The cell painter of the document lists: flags as a check glyph (red
// where the list says so), numbers in the Polish form.
class TDocumentGridDelegate : public TGridDelegate {
    Q_OBJECT
public:
    using TGridDelegate::TGridDelegate;
    void SetCheckColumn(int Column, bool Red) { m_check.insert(Column, Red); }
    void ClearColumns() { m_check.clear(); }
    bool IsCheckColumn(int Column) const { return m_check.contains(Column); }
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

    // A list's own look of a cell (colour, indent), applied last.
    std::function<void(QStyleOptionViewItem*, const QModelIndex&)> CellLook;

private:
    QHash<int, bool> m_check;
};

// One line under a grid, each text right-aligned under its column,
// following the header as columns are resized, moved or scrolled. Cells
// gives the texts by the model's column; a hidden column shows none.
class TColumnFooter : public QWidget {
public:
    using TCells = QList<QPair<int, QString>>;
    TColumnFooter(QTableView* View, std::function<TCells()> Cells, QWidget* Parent);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QTableView* m_view;
    std::function<TCells()> m_cells;
};

class TDocumentGrid : public QObject {
    Q_OBJECT
public:
    enum TFooterKind { NoFooter, FooterSum, FooterCount };

    TDocumentGrid(QTableView* View, kel::db::QueryModel* Model, QObject* Parent = nullptr);

    QTableView* View() const { return m_view; }
    TDocumentGridDelegate* Delegate() const { return m_delegate; }
    // The widget to lay out under the grid.
    QWidget* Footer() const;

    // The grid shows the fields declared here, in this order; the others
    // (ids, flags the rules read) stay hidden.
    void AddColumn(const QString& Field, const QString& Caption, bool Visible = true);
    // A list's columns as it is designed: field, caption (UTF-8), shown.
    struct TColumnDesign {
        const char* Field;
        const char* Caption;
        bool Visible;
    };
    void AddColumns(std::initializer_list<TColumnDesign> Design);
    QStringList Columns() const { return m_columns; }
    QString Caption(const QString& Field) const { return m_captions.value(Field.toLower()); }
    void SetCheckColumn(const QString& Field, bool Red = false);
    void SetDocNumberColumn(const QString& Field);
    // Numbers shown with Decimals decimals (numeric columns arrive as text).
    void SetNumericColumn(const QString& Field, int Decimals = 2);
    void SetRangeColumn(const QString& Field);
    bool IsRangeColumn(const QString& Field) const { return m_range.contains(Field.toLower()); }
    void SetFooter(const QString& Field, TFooterKind Kind, const QString& Format);
    // The rows at hand are only the top of the list, whose whole answer the
    // window reads next: the footer counts and sums nothing but selected
    // rows until it is released, so that it never shows a part's figures.
    void SetFooterWaits(bool Waits);

    void SetColumnVisible(const QString& Field, bool Visible);
    bool ColumnVisible(const QString& Field) const;
    // A barred column is hidden from the column chooser.
    void SetColumnChoosable(const QString& Field, bool Choosable);
    bool ColumnChoosable(const QString& Field) const { return !m_barred.contains(Field.toLower()); }
    // The chooser: a check entry per column that may be chosen.
    QMenu* ColumnChooserMenu(QWidget* Parent);

    // Sorting; an empty field gives the order of the query.
    void SortBy(const QString& Field, Qt::SortOrder Order = Qt::AscendingOrder);
    // A sort by the server, for a list read in blocks: sorting by Field
    // runs the list's query again with Terms as its ORDER BY (their
    // ascending form; each term is turned round for a descending sort), so
    // that the first rows of the new order show without the whole answer
    // being read and sorted here. Terms are expressions of the list's query
    // that an index of its table gives in this order, ending with a unique
    // key so that equal values keep one order. The current row goes to the
    // top of the new order. A list on a transaction sorts here.
    void SetServerOrder(const QString& Field, const QStringList& Terms);
    bool SortedByServer() const { return m_serverSorted; }
    QString SortField() const { return m_sortField; }
    // The order of the rows before (and under) any sort of the user: an
    // integer field ascending. A list whose query numbers its rows this way
    // spares the server the sort of its whole wide answer.
    void SetDefaultOrder(const QString& Field) { m_defaultOrder = Field.toLower(); }
    // The order of the rows before (and under) any sort of the user, for a
    // list that orders its answer itself: the source rows in the order to
    // show (see QueryModel::sourceValue).
    using TBaseOrder = std::function<QVector<int>(const kel::db::QueryModel&)>;
    void SetBaseOrder(TBaseOrder Order) { m_baseOrder = std::move(Order); }
    // Rows of one value of Field, together in the base order, stay together
    // under a header sort: a column whose value is the same in every row of
    // a group orders the groups, any other column the rows inside each
    // group, the groups keeping their order.
    void SetGroupField(const QString& Field) { m_groupField = Field.toLower(); }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    // Range filters of amount columns.
    void SetRange(const QString& Field, const TRangeBounds& Bounds);
    TRangeBounds Range(const QString& Field) const { return m_ranges.value(Field.toLower()); }
    void ClearRanges();
    bool Filtered() const { return !m_ranges.isEmpty(); }
    // The range routine of an amount column: when Requested is Field the
    // grid's own filter dialog is marked handled; the dialog (Asker, by
    // default TInputRangeForm) gets the current bounds, and OK puts the new
    // ones in force. False when the column has no range filter or the user
    // cancelled.
    bool FilterColumnByRange(QWidget* Owner, const QString& Field, bool& Handled, const QString& Requested);
    std::function<bool(QWidget*, TRangeBounds&)> RangeAsker;

    // The footer text of a field ("" where it has none).
    QString FooterText(const QString& Field) const;
    // The footer's sums and counts of a list read in blocks outside a
    // transaction come from one aggregate query of the server over the
    // list's query (its filter, without its order, the range filters as
    // conditions), sent once the first block is in and run on a server
    // session of the grid's own, so they wait neither for the whole answer
    // nor hold up the window while the server sums. Selected rows are summed here, from the rows
    // read. True when the footer shows the server's sums.
    bool FooterFromServer() const { return m_serverTotals.has_value(); }
    // A statement the footer's aggregate reads in place of the list's query:
    // the same rows with the same parameters, giving the summed and range
    // filtered fields, without the lookups of the other columns.
    void SetTotalsSql(const QString& Sql);
    // Rows the footer counts: the selected rows when several are selected,
    // else every row the grid shows.
    QVector<int> FooterRows() const;

    // Puts the column looks on the current model columns; runs after every
    // reopening of the query by itself.
    void ApplyColumns();

signals:
    void FooterChanged();

private:
    std::optional<QVector<int>> arrange(const kel::db::QueryModel& Model) const;
    void updateFooter();
    bool serverTotalsApply() const;
    // The aggregate statement of the footer over the list's query.
    struct TTotalsStatement {
        QString Sql;
        QStringList Names;   // its parameters
        QVariantList Values;
        QStringList Sums;    // the summed fields, in the order of its columns
        QString Key;         // the statement with its values
    };
    TTotalsStatement totalsStatement() const;
    void readServerTotals();
    kel::db::BackgroundQuery& totalsQuery();
    void serverTotalsRead(const QStringList& Row);
    void headerClicked(int Section);
    void headerMenu(const QPoint& Pos);
    int column(const QString& Field) const;

    QTableView* m_view;
    kel::db::QueryModel* m_model;
    TDocumentGridDelegate* m_delegate;
    TColumnFooter* m_footer;
    QStringList m_columns;
    QHash<QString, QString> m_captions;
    QSet<QString> m_hidden;
    QSet<QString> m_barred;
    QHash<QString, bool> m_check;
    QHash<QString, int> m_numeric;
    QSet<QString> m_docNumber;
    QSet<QString> m_range;
    QSet<QString> m_sized;  // check columns given their narrow width once
    QHash<QString, QPair<TFooterKind, QString>> m_footerKinds;
    bool m_footerWaits = false;
    QHash<QString, QString> m_footerTexts;
    QHash<QString, TRangeBounds> m_ranges;
    QString m_sortField;
    QString m_defaultOrder;
    TBaseOrder m_baseOrder;
    QString m_groupField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QHash<QString, QStringList> m_serverOrders;
    bool m_serverSorted = false;
    // The server's footer values by field, and what they were read for.
    std::optional<QHash<QString, kel::Decimal>> m_serverTotals;
    QString m_serverTotalsKey;
    QString m_totalsSql;
    QTimer* m_totalsTimer = nullptr;
    kel::db::BackgroundQuery* m_totalsQuery = nullptr;
    QStringList m_totalsSums; // the summed fields of the statement running
    quint64 m_answerNumber = 0;     // the model's answer the footer was made for
    bool m_sortingByServer = false; // the model reads the same rows in a new order
};

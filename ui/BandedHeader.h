#pragma once

// Column bands of a list grid: a caption over a run of adjacent columns
// ("I" over "[zł]" and "[dok.]"). The grid's model names the band of each
// column as its horizontal header data under GridBandRole; adjacent visible
// columns with the same text form one band, and a column without one keeps
// its caption over the whole height of the header. The screen shows them
// through TBandedHeaderView; the spreadsheet export, the clipboard copy and
// the printout of a grid write them above the column captions.

#include <QHeaderView>
#include <QList>
#include <QString>

class QTableView;

constexpr int GridBandRole = Qt::UserRole + 0x4241;

// One band of a grid's visible columns: its caption and its columns as
// positions in the list of columns it was made from.
struct TGridBand {
    QString Caption;
    int First = 0;
    int Count = 0;
};

// The bands over Columns (logical columns of the view's model, in the order
// they are shown); a column without a band gives no band. Empty when no
// column has one.
QList<TGridBand> GridBands(const QTableView* View, const QList<int>& Columns);
// Whether any column of the model has a band.
bool GridHasBands(const QAbstractItemModel* Model);

// A horizontal header of two rows: the bands on top, the columns' captions
// below.
class TBandedHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit TBandedHeaderView(QWidget* Parent = nullptr);

    QSize sizeHint() const override;
    // The band's caption over the section (empty when none).
    QString BandOf(int LogicalIndex) const;
    // The rectangle of the band row over the visual sections First..Last
    // in viewport coordinates.
    QRect BandRect(int FirstVisual, int LastVisual) const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override;
};

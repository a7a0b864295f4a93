/*
 * Draws list cells by a look kept per field name: check boxes, percentages, numbers with fixed
 * decimals or colour swatches, and optionally a background per row. SetLook fills the table of
 * looks, and lookOf finds a cell's entry by asking the query model for the column's field name.
 * initStyleOption prepares text, alignment and check state, while paint adds the colours that lie
 * below and above the common drawing.
 */
#include "masterdata/common/MasterGrid.h"

#include "masterdata/common/Colours.h"

#include "platform/base/Decimal.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/QueryModel.h"

#include <QPainter>

QColor InactiveRowColour()
{
    return QColor(0xD4, 0xD4, 0xD4);
}

QString FormatPolishNumber(const QVariant& Value, int Decimals)
{
    if (Value.isNull())
        return QString();
    const QString raw = Value.toString().trimmed();
    const std::optional<kel::Decimal> number = kel::Decimal::parse(raw);
    if (!number)
        return raw;
    // The mask grows with Decimals: 0 gives ",#0" and 3 gives ",#0.000". The point is mask
    // notation; the shown text has a decimal comma.
    QString mask = QStringLiteral(",#0");
    if (Decimals > 0)
        mask += QLatin1Char('.') + QString(Decimals, QLatin1Char('0'));
    return kel::FormatNumber(*number, mask);
}

namespace {

// A cell's value by a display mask; a value that is no number as it stands.
QString formatted(const QVariant& Value, const QString& Mask)
{
    if (Value.isNull())
        return QString();
    const std::optional<kel::Decimal> number = kel::Decimal::parse(Value.toString().trimmed());
    return number ? kel::FormatNumber(*number, Mask) : Value.toString();
}

} // namespace

TMasterGridDelegate::TMasterGridDelegate(QObject* Parent)
    : TGridDelegate(Parent)
{
}

void TMasterGridDelegate::SetLook(const QString& Field, TColumnLook Look)
{
    // Keys are lower-cased here and in Look, so the case used in a column definition does not
    // matter.
    m_looks.insert(Field.toLower(), Look);
}

TColumnLook TMasterGridDelegate::Look(const QString& Field) const
{
    return m_looks.value(Field.toLower(), TColumnLook::Text);
}

TColumnLook TMasterGridDelegate::lookOf(const QModelIndex& Index) const
{
    // Field names are known only to a QueryModel; cells of another model, a proxy for instance,
    // get the plain look.
    const auto* model = qobject_cast<const kel::db::QueryModel*>(Index.model());
    if (!model)
        return TColumnLook::Text;
    return Look(model->fieldName(Index.column()));
}

QString TMasterGridDelegate::CellText(const QModelIndex& Index) const
{
    const QVariant v = Index.data(Qt::DisplayRole);
    switch (lookOf(Index)) {
    // These looks are drawn as a box or a swatch and have no text.
    case TColumnLook::Check:
    case TColumnLook::Check3:
    case TColumnLook::Colour:
        return QString();
    case TColumnLook::Percent0:
        return formatted(v, QStringLiteral("##0 %"));
    case TColumnLook::Percent2:
        return formatted(v, QStringLiteral("##0.00 %"));
    case TColumnLook::Decimal3:
        return FormatPolishNumber(v, 3);
    case TColumnLook::Amount:
        return FormatPolishNumber(v, 2);
    case TColumnLook::Text:
        break;
    }
    return cellText(Index);
}

void TMasterGridDelegate::initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const
{
    // The base fills the whole option first; the looks below then override only what differs, and
    // Text keeps everything.
    TGridDelegate::initStyleOption(Option, Index);
    const TColumnLook look = lookOf(Index);
    if (look == TColumnLook::Text)
        return;
    if (look == TColumnLook::Colour) {
        Option->text.clear();
        return;
    }
    if (look == TColumnLook::Check) {
        const QVariant v = Index.data(Qt::DisplayRole);
        // The flag may arrive as a boolean or as a number, where anything but 0 is on.
        const bool on = v.typeId() == QMetaType::Bool ? v.toBool() : v.toInt() != 0;
        Option->features |= QStyleOptionViewItem::HasCheckIndicator;
        Option->checkState = on ? Qt::Checked : Qt::Unchecked;
        Option->text.clear();
        return;
    }
    if (look == TColumnLook::Check3) {
        const int state = Index.data(Qt::DisplayRole).toInt();
        Option->features |= QStyleOptionViewItem::HasCheckIndicator;
        // A null converts to 0 and so shows unchecked, as does a value other than 1 and 2.
        Option->checkState = state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
        Option->text.clear();
        return;
    }
    // Only the percentages, Decimal3 and Amount get this far, so right alignment is for numbers
    // alone.
    Option->text = CellText(Index);
    Option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

void TMasterGridDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    // Filled before the base paints, so that the cell's content lies over the colour.
    if (m_background) {
        const QColor colour = m_background(Index.row());
        if (colour.isValid())
            Painter->fillRect(Option.rect, colour);
    }
    TGridDelegate::paint(Painter, Option, Index);
    if (lookOf(Index) == TColumnLook::Colour) {
        // Painted after the base, two pixels inside the cell, so that its background stays visible
        // as a frame. Null and empty values are left out because they would convert to 0 and be
        // drawn as colour number 0.
        const QVariant v = Index.data(Qt::DisplayRole);
        if (!v.isNull() && !v.toString().isEmpty())
            Painter->fillRect(Option.rect.adjusted(2, 2, -2, -2), ColourOf(v.toInt()));
    }
}

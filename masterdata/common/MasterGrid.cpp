#include "masterdata/common/MasterGrid.h"

#include "core/vornUtils.h"
#include "platform/base/Decimal.h"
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
    const QString plain = number->toString(Decimals);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString digits = negative ? plain.mid(1) : plain;
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? digits : digits.left(dot);
    const QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    const QString group = PolishLocale().groupSeparator();
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, group);
    QString text = (negative ? QStringLiteral("-") : QString()) + whole;
    if (!fraction.isEmpty())
        text += QLatin1Char(',') + fraction;
    return text;
}

TMasterGridDelegate::TMasterGridDelegate(QObject* Parent)
    : TGridDelegate(Parent)
{
}

void TMasterGridDelegate::SetLook(const QString& Field, TColumnLook Look)
{
    m_looks.insert(Field.toLower(), Look);
}

TColumnLook TMasterGridDelegate::Look(const QString& Field) const
{
    return m_looks.value(Field.toLower(), TColumnLook::Text);
}

TColumnLook TMasterGridDelegate::lookOf(const QModelIndex& Index) const
{
    const auto* model = qobject_cast<const kel::db::QueryModel*>(Index.model());
    if (!model)
        return TColumnLook::Text;
    return Look(model->fieldName(Index.column()));
}

QString TMasterGridDelegate::CellText(const QModelIndex& Index) const
{
    const QVariant v = Index.data(Qt::DisplayRole);
    switch (lookOf(Index)) {
    case TColumnLook::Check:
        return QString();
    case TColumnLook::Percent0:
        return v.isNull() ? QString() : FormatPolishNumber(v, 0) + QStringLiteral(" %");
    case TColumnLook::Percent2:
        return v.isNull() ? QString() : FormatPolishNumber(v, 2) + QStringLiteral(" %");
    case TColumnLook::Decimal3:
        return FormatPolishNumber(v, 3);
    case TColumnLook::Text:
        break;
    }
    return cellText(Index);
}

void TMasterGridDelegate::initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const
{
    TGridDelegate::initStyleOption(Option, Index);
    const TColumnLook look = lookOf(Index);
    if (look == TColumnLook::Text)
        return;
    if (look == TColumnLook::Check) {
        const QVariant v = Index.data(Qt::DisplayRole);
        const bool on = v.typeId() == QMetaType::Bool ? v.toBool() : v.toInt() != 0;
        Option->features |= QStyleOptionViewItem::HasCheckIndicator;
        Option->checkState = on ? Qt::Checked : Qt::Unchecked;
        Option->text.clear();
        return;
    }
    Option->text = CellText(Index);
    Option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

void TMasterGridDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    if (m_background) {
        const QColor colour = m_background(Index.row());
        if (colour.isValid())
            Painter->fillRect(Option.rect, colour);
    }
    TGridDelegate::paint(Painter, Option, Index);
}

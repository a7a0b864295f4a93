/*
 * GoogleTest finds PrintTo by argument-dependent lookup, so each overload stands in the namespace
 * of its type: the global one for Qt's, kel for Decimal.
 */
#pragma once

// Readable Qt values in GoogleTest failure messages.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << "0x" << b.toHex().toStdString();
}

// Values print without quotes, so the number 1 and the text "1" look alike.
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << (v.isNull() ? std::string("NULL") : v.toString().toStdString());
}

#include "platform/base/Decimal.h"

namespace kel {
inline void PrintTo(const Decimal& d, std::ostream* os)
{
    *os << d.toString().toStdString();
}
} // namespace kel

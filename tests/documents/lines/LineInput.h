#pragma once
// What the line tests type and compare: an amount written as text, and text
// typed into an editor as the user types it, so that the editor's own events
// carry it to the row.
#include "platform/base/Decimal.h"

#include <QLineEdit>
#include <QString>
#include <QTest>

namespace kel::test {

inline Decimal dec(const char* Text) { return *Decimal::parse(QString::fromLatin1(Text)); }

inline void type(QLineEdit* Editor, const QString& Text)
{
    Editor->selectAll();
    QTest::keyClicks(Editor, Text);
}

} // namespace kel::test

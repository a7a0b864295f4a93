#pragma once
// What the line tests type and compare: an amount written as text, and text
// typed into an editor as the user types it, so that the editor's own events
// carry it to the row.
#include "tests/support/Amounts.h"

#include <QLineEdit>
#include <QString>
#include <QTest>

namespace kel::test {

inline void type(QLineEdit* Editor, const QString& Text)
{
    Editor->selectAll();
    QTest::keyClicks(Editor, Text);
}

} // namespace kel::test

/*
 * Searches, fills and writes out lists of record ids. The adding routines rely on IntArrayIndexOf
 * as their duplicate test, and IntArrayParse passes each part through TextToIntOrZero, so
 * unreadable parts arrive as 0 and are dropped by IntArrayAdd.
 */
#include "core/vornIntegerDynArray.h"

#include "core/vornConversion.h"

#include <QStringList>

void IntArrayClear(TIntegerDynArray& Array)
{
    Array.clear();
}

int IntArrayIndexOf(const TIntegerDynArray& Array, int Value)
{
    if (Value == 0)
        return -1;
    return static_cast<int>(Array.indexOf(Value));
}

void IntArrayAdd(TIntegerDynArray& Array, int Value, bool AllowZero)
{
    if (Value == 0 && !AllowZero)
        return;
    if (IntArrayIndexOf(Array, Value) >= 0)
        return;
    Array.append(Value);
}

QString IntArrayToSQLList(const TIntegerDynArray& Array, bool EmptyAsZero, bool KeepZeros)
{
    QStringList items;
    for (int value : Array) {
        if (value != 0 || KeepZeros)
            items.append(QString::number(value));
    }
    // A list of nothing but zeros counts as empty here unless KeepZeros. "( 0 )" keeps an IN
    // clause valid while matching no id.
    if (items.isEmpty())
        return EmptyAsZero ? QStringLiteral("( 0 )") : QString();
    return QStringLiteral("( ") + items.join(QStringLiteral(", ")) + QStringLiteral(" )");
}

QString IntArrayJoin(const TIntegerDynArray& Array, QChar Separator)
{
    QString text;
    for (qsizetype i = 0; i < Array.size(); ++i) {
        if (i > 0)
            text.append(Separator);
        text.append(QString::number(Array.at(i)));
    }
    return text;
}

bool IntArrayIsZero(const TIntegerDynArray& Array)
{
    for (int value : Array) {
        if (value != 0)
            return false;
    }
    return true;
}

// Unique tests against the growing Target, so repeats inside Source are dropped too: [1] plus [2,
// 2, 0] gives [1, 2], and without Unique [1, 2, 2].
void IntArrayAddArray(const TIntegerDynArray& Source, TIntegerDynArray& Target, bool Unique)
{
    // Source and Target may be the same list.
    const TIntegerDynArray items = Source;
    for (int value : items) {
        if (value == 0)
            continue;
        if (Unique && IntArrayIndexOf(Target, value) >= 0)
            continue;
        Target.append(value);
    }
}

// "3;x;3;7" split at ';' adds 3 and 7 to an empty Array.
void IntArrayParse(const QString& Text, QChar Separator, TIntegerDynArray& Array)
{
    const QStringList parts = Text.split(Separator);
    for (const QString& part : parts)
        IntArrayAdd(Array, TextToIntOrZero(part.trimmed()));
}

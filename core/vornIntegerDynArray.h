#pragma once

// Lists of record ids. 0 is never an id: the routines skip or reject 0
// unless told otherwise.

#include <QChar>
#include <QList>
#include <QString>

using TIntegerDynArray = QList<int>;

void IntArrayClear(TIntegerDynArray& Array);
// The first index holding Value; -1 when absent, and always for 0.
int IntArrayIndexOf(const TIntegerDynArray& Array, int Value);
// Appends Value unless the array holds it already; 0 only with AllowZero.
void IntArrayAdd(TIntegerDynArray& Array, int Value, bool AllowZero = false);
// "( 1, 2, 3 )" for an IN clause, zeros left out unless KeepZeros. With no
// item: "( 0 )" when EmptyAsZero, else the empty text.
QString IntArrayToSQLList(const TIntegerDynArray& Array, bool EmptyAsZero, bool KeepZeros);
// The items joined by Separator, no blanks.
QString IntArrayJoin(const TIntegerDynArray& Array, QChar Separator);
// True when the array is empty or every item is 0.
bool IntArrayIsZero(const TIntegerDynArray& Array);
// Appends every non-zero item of Source; with Unique only those Target does
// not hold yet.
void IntArrayAddArray(const TIntegerDynArray& Source, TIntegerDynArray& Target, bool Unique);
// Adds the non-zero integers of Text split at Separator, without duplicates.
// Array is not cleared first.
void IntArrayParse(const QString& Text, QChar Separator, TIntegerDynArray& Array);

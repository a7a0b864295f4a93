#pragma once

// Routines for lists of texts.

#include <QChar>
#include <QString>
#include <QStringList>

// Appends Text when it is not empty and not yet in Items (exact,
// case-sensitive comparison).
void AddUniqueString(QStringList& Items, const QString& Text);

// The index of the first item equal to Text; -1 when Text is empty or absent.
int IndexOfString(const QStringList& Items, const QString& Text);

// The items in order; the separator goes before an item only when the text
// built so far is not empty, so leading empty items add nothing.
QString JoinStrings(const QStringList& Items, QChar Separator);

/*
 * Keeps lists of distinct texts, with IndexOfString as the duplicate test, and joins lists into
 * one text.
 */
#include "vornStringDynArray.h"

void AddUniqueString(QStringList& Items, const QString& Text)
{
    if (Text.isEmpty() || IndexOfString(Items, Text) >= 0)
        return;
    Items.append(Text);
}

int IndexOfString(const QStringList& Items, const QString& Text)
{
    if (Text.isEmpty())
        return -1;
    return static_cast<int>(Items.indexOf(Text));
}

QString JoinStrings(const QStringList& Items, QChar Separator)
{
    QString result;
    for (const QString& item : Items) {
        // Later empty items keep their separator: "a", "", "b" with ';' gives "a;;b".
        if (!result.isEmpty())
            result += Separator;
        result += item;
    }
    return result;
}

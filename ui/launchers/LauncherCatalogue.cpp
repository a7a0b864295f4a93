/*
 * Gathers the rows of the launcher families into one list on first use and builds a name index
 * over it, also once; later calls return the same list and search the same index.
 */
#include "ui/launchers/LauncherCatalogue.h"

#include <QHash>

const QList<const TLauncherRow*>& LauncherRows()
{
    static const QList<const TLauncherRow*> rows = [] {
        QList<const TLauncherRow*> all;
        all << ListLauncherRows() << EditLauncherRows() << PickerLauncherRows() << ParamLauncherRows()
            << ValueLauncherRows()
            << DocumentLauncherRows();
        return all;
    }();
    return rows;
}

const TLauncherRow* FindLauncherRow(const QString& Name)
{
    static const QHash<QString, const TLauncherRow*> byName = [] {
        QHash<QString, const TLauncherRow*> index;
        // Inserting replaces an equal key, so names must be unique: of two equal ones only the
        // later row is found.
        for (const TLauncherRow* row : LauncherRows())
            index.insert(QString::fromLatin1(row->Name), row);
        return index;
    }();
    return byName.value(Name, nullptr);
}

QString WindowName(const TLauncherRow& Row)
{
    return QString::fromLatin1(Row.WindowOf ? Row.WindowOf : Row.Name);
}

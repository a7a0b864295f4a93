#pragma once

// What a program needs to use the connection-profile library KelConnection
// at run time: the interface through which the profile manager works on
// the caller's drop-down list, the types of the three exports, and the
// library's place beside the program.
//
//   QLibrary lib(KelConnectionLibraryPath());
//   auto get = reinterpret_cast<kel::connection::GetConnectionsProc>(
//       lib.resolve(kel::connection::GetConnectionsExport));
//
// Strings cross as QString; host and library share the Qt libraries.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QWidget;

namespace kel::ui {
class MessageSink;
}

namespace kel::connection {

// The four things the profile manager does with the caller's list.
class ProfileCombo {
public:
    virtual ~ProfileCombo() = default;
    virtual QStringList itemTexts() const = 0;
    // Replaces all items by the lines of a CRLF text (each line ends in CRLF).
    virtual void setItemsText(const QString& Lines) = 0;
    virtual void appendItem(const QString& Text) = 0;
    // -1 selects nothing.
    virtual void setItemIndex(int Index) = 0;
};

// The names of a CRLF list as GetConnections gives it.
inline QStringList SplitConnectionList(const QString& List)
{
    QStringList names = List.split(QStringLiteral("\r\n"));
    if (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    return names;
}

// The names of all profiles, each followed by CRLF.
using GetConnectionsProc = void (*)(QString& List);
// False, and nothing written, when FileName exists or the profile cannot be
// kept (a password the scrambled form cannot hold, a line break in a value,
// a write error).
using SaveConnectionFileProc = bool (*)(const QString& FileName, const QString& Name, const QString& Host,
                                        const QString& Port, const QString& DB, const QString& User,
                                        const QString& Password);
// Shows the profile manager; returns the index selected in its list, -1
// for none. Messages go to the given sink (the caller's message functions);
// nullptr shows the library's own boxes.
using ShowLoginNarzedziaProc = int (*)(QWidget* AppHandle, ProfileCombo* Combo, kel::ui::MessageSink* Messages);

inline constexpr char GetConnectionsExport[] = "GetConnections";
inline constexpr char SaveConnectionFileExport[] = "SaveConnectionFile";
inline constexpr char ShowLoginNarzedziaExport[] = "ShowLoginNarzedzia";

// The library file in the program's own folder (never the working folder).
inline QString KelConnectionLibraryPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libKelConnection.so");
}

} // namespace kel::connection

// The exports of the connection-profile library, resolved by name.
#include "connection/ConnectionMessages.h"
#include "core/KelConnectionApi.h"
#include "connection/LoginNarzedziaDll.h"

#include <QtGlobal>

extern "C" {

// Replaces List with the names of the usable profiles, each ended by CR LF; it comes back empty
// when there are none.
Q_DECL_EXPORT void GetConnections(QString& List)
{
    List = kel::connection::GetConnectionsText();
}

// Creates new profiles only: the result is also false when FileName already exists, since nothing
// is overwritten here.
Q_DECL_EXPORT bool SaveConnectionFile(const QString& FileName, const QString& Name, const QString& Host,
                                      const QString& Port, const QString& DB, const QString& User,
                                      const QString& Password)
{
    return kel::connection::SaveConnectionFile(FileName, Name, Host, Port, DB, User, Password);
}

Q_DECL_EXPORT int ShowLoginNarzedzia(QWidget* AppHandle, kel::connection::ProfileCombo* Combo,
                                     kel::ui::MessageSink* Messages)
{
    // The sink has to be in place before the dialog opens; its scope ends only after the return
    // value has been computed, so messages from the whole dialog reach it.
    kel::connection::ScopedMessageSink sink(Messages);
    return kel::connection::RunLoginNarzedzia(AppHandle, Combo);
}

} // extern "C"

// The types the host resolves with must match the exports.
static_assert(std::is_same_v<decltype(&GetConnections), kel::connection::GetConnectionsProc>);
static_assert(std::is_same_v<decltype(&SaveConnectionFile), kel::connection::SaveConnectionFileProc>);
static_assert(std::is_same_v<decltype(&ShowLoginNarzedzia), kel::connection::ShowLoginNarzedziaProc>);

// The exported entry points of the shared library.
#include "core/KelUpdateDll.h"

#include "KelUpdate.h"

#include "ui/MessageSink.h"

// C linkage keeps the exported names unmangled, so a caller can look them up by plain name. It
// also means that no two exports may share a name, even with different parameters.
#define KEL_UPDATE_EXPORT extern "C" __attribute__((visibility("default")))

KEL_UPDATE_EXPORT bool CheckUpdate(int CurrentVersion, int& LastVersion)
{
    return kel::updater::CheckUpdate(CurrentVersion, LastVersion);
}

KEL_UPDATE_EXPORT int UpdateKel(kel::db::Connection* Connection, WId AppHandle, QObject* Owner)
{
    return kel::updater::UpdateKel(Connection, AppHandle, Owner);
}

KEL_UPDATE_EXPORT int CreatePodmiot(kel::db::Connection* Connection, const QString& Name, const QString& Password)
{
    // The pointer is dereferenced below, so null is turned into a DbError first, and the caller
    // has to be ready to catch it.
    if (!Connection)
        throw kel::db::DbError(QStringLiteral("Brak połączenia z serwerem."));
    return kel::updater::CreatePodmiot(*Connection, Name, Password);
}

KEL_UPDATE_EXPORT int NowyPodmiot()
{
    return kel::updater::NowyPodmiot();
}

KEL_UPDATE_EXPORT void KelUpdateSetMessageSink(kel::ui::MessageSink* Sink)
{
    kel::ui::setMessageSink(Sink);
}

KEL_UPDATE_EXPORT void KelUpdateSetCatalogue(const kel::updater::Catalogue* Catalogue)
{
    // The reset runs for a null Catalogue as well, so null clears the state without setting a new
    // catalogue.
    kel::updater::TDM::reset();
    if (Catalogue)
        kel::updater::TDM::instance().setCatalogue(*Catalogue);
}

// The state lives from the load to the unload of the library.
__attribute__((destructor)) static void KelUpdateDetach()
{
    kel::updater::TDM::reset();
}

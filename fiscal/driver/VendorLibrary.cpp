/*
 * Opens a shared library from an absolute path and holds its handle for the object's lifetime. A
 * failed load leaves the handle null, and every later lookup then gives null. Pointers taken from
 * it must not be used once the object is gone.
 */
#include "fiscal/driver/VendorLibrary.h"

#include "fiscal/driver/Driver.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace kel::fiscal {

TVendorLibrary::TVendorLibrary(const QString& Folder, const char* FileName)
    : m_path(QDir(Folder).absoluteFilePath(QString::fromLatin1(FileName)))
{
    // dlopen searches the library path for a bare name; an absolute path
    // loads exactly this file or nothing.
    if (!QDir::isAbsolutePath(m_path) || !QFile::exists(m_path))
        return;
    // RTLD_NOW makes unresolved functions fail the load here instead of in the middle of a call.
    m_handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
}

TVendorLibrary::~TVendorLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

void* TVendorLibrary::Symbol(const char* Name) const
{
    return m_handle ? dlsym(m_handle, Name) : nullptr;
}

void ShowMissingLibrary(const QString& FileName, const char* Function)
{
    if (Function)
        DriverBox(QStringLiteral("Biblioteka drukarki %1 nie zawiera funkcji %2.").arg(FileName, QString::fromLatin1(Function)));
    else
        DriverBox(QStringLiteral("Brak biblioteki drukarki %1 w folderze programu.").arg(FileName));
}

} // namespace kel::fiscal

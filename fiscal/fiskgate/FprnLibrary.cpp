/*
 * Loads the printer library and fills one function pointer for each entry of the export list.
 * Without a library they all stay null, so a caller asks Has() for the functions it needs before
 * calling through them. The pointers are good only while the object lives.
 */
#include "fiscal/fiskgate/FprnLibrary.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace kel::fiscal {

TFprnLibrary::TFprnLibrary(const QString& folder)
{
    const QString path = QDir(folder).absoluteFilePath(QString::fromLatin1(FileName));
    // dlopen searches the library path for a bare name; an absolute path
    // loads exactly this file or nothing.
    if (!QDir::isAbsolutePath(path) || !QFile::exists(path))
        return;
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        return;
// A name the library lacks gives null and does not disturb the others.
#define KEL_FPRN_RESOLVE(name) name = reinterpret_cast<decltype(name)>(dlsym(m_handle, #name));
    KEL_FPRN_EXPORTS(KEL_FPRN_RESOLVE)
#undef KEL_FPRN_RESOLVE
}

TFprnLibrary::~TFprnLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

bool TFprnLibrary::Has(std::initializer_list<TFprnExport> exports) const
{
    for (TFprnExport e : exports) {
        switch (e) {
#define KEL_FPRN_CASE(name)     \
    case TFprnExport::name:     \
        if (!name)              \
            return false;       \
        break;
            KEL_FPRN_EXPORTS(KEL_FPRN_CASE)
#undef KEL_FPRN_CASE
        }
    }
    return true;
}

} // namespace kel::fiscal

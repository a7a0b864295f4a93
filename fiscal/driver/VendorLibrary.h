#pragma once

// A printer vendor's library, loaded for one call by absolute path from the
// program's folder (never the working folder or the library path), so the
// program starts and runs without it until a route needs it.

#include <QString>

namespace kel::fiscal {

class TVendorLibrary {
public:
    TVendorLibrary(const QString& Folder, const char* FileName);
    ~TVendorLibrary();
    TVendorLibrary(const TVendorLibrary&) = delete;
    TVendorLibrary& operator=(const TVendorLibrary&) = delete;

    bool Loaded() const { return m_handle != nullptr; }
    // A function of the library, or nullptr.
    void* Symbol(const char* Name) const;
    template <typename F>
    bool Resolve(F*& Pointer, const char* Name)
    {
        Pointer = reinterpret_cast<F*>(Symbol(Name));
        return Pointer != nullptr;
    }
    const QString& Path() const { return m_path; }

private:
    QString m_path;
    void* m_handle = nullptr;
};

// The box of a route whose library or one of its functions is missing.
void ShowMissingLibrary(const QString& FileName, const char* Function = nullptr);

} // namespace kel::fiscal

/*
 * Opens the link library with dlopen and fills a LinkTable through the TKL operation lists. A
 * table is returned only when every required symbol resolves. FreeLinkLibrary closes the handle
 * and leaves an empty table.
 */
#include "framework/core/LinkLibrary.h"

#include <dlfcn.h>

#include "framework/core/ProgramFolder.h"

namespace korvex {

std::optional<LinkTable> LoadLinkLibrary(const QString& absolutePath, QString* why) {
    auto fail = [why](const QString& reason) -> std::optional<LinkTable> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // Only an absolute path: dlopen would otherwise search the library path.
    if (!absolutePath.startsWith(QLatin1Char('/')))
        return fail("not an absolute path: " + absolutePath);

    // Clears any earlier loader error, so the dlerror read after a failed dlopen reports this
    // call.
    dlerror();
    // RTLD_NOW resolves the library's own symbols at once, so unresolved ones fail here rather
    // than at first use; RTLD_LOCAL keeps its symbols out of later lookups.
    void* handle = dlopen(absolutePath.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return fail(QString::fromLocal8Bit(dlerror()));

    LinkTable table;
    table.handle = handle;
    QString missing;
// Each missing required operation is appended with a space separator, so the reason names all of
// them at once.
#define TKL_BIND_(ret, name, params, args)                              \
    table.name = reinterpret_cast<ret(*) params>(dlsym(handle, #name)); \
    if (!table.name) missing += (missing.isEmpty() ? "" : " ") + QStringLiteral(#name);
    TKL_OPERATIONS(TKL_BIND_)
#undef TKL_BIND_
    // Optional ones stay null when the library has them not.
#define TKL_BIND_OPTIONAL_(ret, name, params, args) \
    table.name = reinterpret_cast<ret(*) params>(dlsym(handle, #name));
    TKL_OPTIONAL_OPERATIONS(TKL_BIND_OPTIONAL_)
#undef TKL_BIND_OPTIONAL_

    if (!missing.isEmpty()) {
        // Closes the handle before failing, so a rejected library does not stay loaded.
        dlclose(handle);
        return fail("missing operations: " + missing);
    }
    return table;
}

std::optional<LinkTable> LoadLibraryFromAppFolder(const QString& fileName, QString* why) {
    if (fileName.isEmpty()) {
        if (why) *why = QStringLiteral("no file name");
        return std::nullopt;
    }
    return LoadLinkLibrary(ProgramFolder() + QLatin1Char('/') + fileName, why);
}

void FreeLinkLibrary(LinkTable& table) {
    if (table.handle) dlclose(table.handle);
    table = LinkTable{};
}

}  // namespace korvex

// Loads the picture module (cli/picture_module.h) from its place next to the running program.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/picture_module.h"

namespace {

// The folder of the running program, from the kernel's link to it; empty when unknown.
std::string ProgramFolder() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return std::string();
    path.resize(static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The module's entry, or null with error set. The module stays loaded: cairo and fontconfig
// keep their state until the process ends.
WritePictureEntry LoadEntry(std::string& error) {
    static WritePictureEntry entry = nullptr;
    if (entry != nullptr) return entry;
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        error = "cannot find the picture module: the program's folder is unknown";
        return nullptr;
    }
    const std::string module = folder + "/" PVCONV_PICTURE_MODULE;
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = "cannot load the picture module: " + std::string(why != nullptr ? why : module);
        return nullptr;
    }
    entry = reinterpret_cast<WritePictureEntry>(dlsym(handle, PVCONV_PICTURE_ENTRY));
    if (entry == nullptr) {
        error = "the picture module " + module + " lacks " PVCONV_PICTURE_ENTRY;
        dlclose(handle);
    }
    return entry;
}

}  // namespace

// The legend's words go through fontconfig, which the module loads into this process and
// which keeps its configuration and caches until the process ends, by design. Read only by
// LeakSanitizer in sanitizer builds, so that it does not report them as leaks of every
// program that draws a picture. Weak: a program that also draws in-process has the same
// suppression from cli/picture.cpp.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int WritePictureWithModule(const std::vector<Polyline>& plines, const PictureOptions& options,
                           PictureFormat format, const std::string& path, std::string& error) {
    const WritePictureEntry entry = LoadEntry(error);
    if (entry == nullptr) return -1;
    return entry(plines, options, format, path, error);
}

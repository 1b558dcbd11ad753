/*
 * Finds the mesher's plugin on disk and opens it with dlopen when an entry point is first asked
 * for. The two loaders at the end each pass a symbol name to Load, which tries the paths of
 * Candidates in turn and returns the first match or throws InputError. Each loader keeps its
 * pointer in a static under its own mutex; after a throw the pointer is still null, so the next
 * call searches again.
 */
#include "model/iron/GmshMesher.h"

#include "model/data/InputError.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kPluginName = "libmorvantm-mesher.so";

std::string FolderOf(const std::string& file)
{
    // "/opt/bin/tool" gives "/opt/bin" and a bare "tool" gives "."; a file directly under the root
    // gives "", which still makes an absolute path once Candidates appends "/".
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

// Where the plugin may be, in the order tried.
std::vector<std::string> Candidates()
{
    // A path given here is the only candidate: if it fails, the installed places are not tried.
    if (const char* given = std::getenv("MORVANTM_MESHER"); given != nullptr && *given != '\0')
        return {given};
    // The folders of the running program and of the object holding this code (a program, or
    // the Python module), each with the installed layout's way from it to the plugin.
    std::vector<std::string> folders;
    char exe[PATH_MAX];
    // readlink writes no terminating null, so the string is built from the returned length; -1
    // means failure and adds no folder.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0)
        folders.push_back(FolderOf(std::string(exe, std::size_t(n))));
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&LoadGmshMesher), &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] == '/')
        folders.push_back(FolderOf(info.dli_fname));
    std::vector<std::string> out;
    for (const std::string& folder : folders)
        for (const char* way : {MORVANT_MESHER_FROM_PROGRAMS, MORVANT_MESHER_FROM_PYTHON})
            out.push_back(folder + "/" + way + "/" + kPluginName);
    out.push_back(MORVANT_MESHER_IN_BUILD_TREE);
    return out;
}

void* Load(const char* symbol)
{
    std::string why;
    for (const std::string& path : Candidates()) {
        // The first candidate goes to dlopen even when the file is absent, so the refusal has a
        // reason to show. Later absent files are skipped and don't overwrite it.
        if (::access(path.c_str(), F_OK) != 0 && !why.empty())
            continue;
        void* plugin = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (plugin == nullptr) {
            const char* error = ::dlerror();
            why = error != nullptr ? error : path;
            continue;
        }
        // Kept loaded for the process's life.
        if (void* entry = ::dlsym(plugin, symbol))
            return entry;
        why = path + ": no mesher in it";
        ::dlclose(plugin);
    }
    throw InputError(std::string("iron: cannot load the mesher ") + kPluginName + " (" + why +
                     "); MORVANTM_MESHER names it where it is not installed");
}

}  // namespace

MeshInGmshFunction LoadGmshMesher()
{
    static std::mutex loading;
    static MeshInGmshFunction loaded = nullptr;
    std::lock_guard<std::mutex> hold(loading);
    if (loaded == nullptr)
        loaded = reinterpret_cast<MeshInGmshFunction>(Load("MorvantMeshInGmsh"));
    return loaded;
}

WriteSolidsFunction LoadSolidsWriter()
{
    static std::mutex loading;
    static WriteSolidsFunction loaded = nullptr;
    std::lock_guard<std::mutex> hold(loading);
    if (loaded == nullptr)
        loaded = reinterpret_cast<WriteSolidsFunction>(Load("MorvantWriteSolids"));
    return loaded;
}

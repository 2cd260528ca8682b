// The module loader: the only code that calls dlopen. Modules are found by name along a search
// path, checked for their four entry points, started once and finished before they are unloaded.
#include "objv/host/module_loader.hpp"

#include "objv/host/functions.hpp"
#include "objv/toolkit/errors.hpp"
#include "objv/wire/text.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace objv::host {

namespace {

namespace fs = std::filesystem;

// load requires all four before it calls Initialize, so a module lacking one is closed again
// without having been started.
constexpr const char* entry_points[] = {"Initialize", "Finalize", "IniProc", "GetPackageInfoTable"};

using Procedure = void (*)();
using InfoTable = const PackageUnit* (*)(int*);

using wire::upper;

// The file names a module name may have, most specific first.
std::vector<std::string> file_names(const std::string& name) {
    std::vector<std::string> names;
    auto add = [&](std::string n) {
        if (std::find(names.begin(), names.end(), n) == names.end())
            names.push_back(std::move(n));
    };
    // For "vendas" this gives vendas.so, PKG_vendas.so, libvendas.so and then the same three with
    // VENDAS. A name already in upper case yields three, as add drops repeats.
    for (const auto& n : {name, upper(name)}) {
        add(n + ".so");
        add("PKG_" + n + ".so");
        add("lib" + n + ".so");
    }
    return names;
}

fs::path program_folder() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// A slash or a .so suffix makes load take the text as a file and skip the search path, so
// "vendas.so" is looked for in the working directory only.
bool looks_like_path(const std::string& s) {
    return s.find('/') != std::string::npos || fs::path(s).extension() == ".so";
}

// The module's name as the person knows it: the file name without folder and suffix.
std::string module_name_of(const fs::path& p) {
    return p.stem().string();
}

std::string dl_error() {
    const char* e = dlerror();
    return e ? e : "erro desconhecido";
}

void* find_symbol(void* handle, const std::string& symbol) {
    // Clears any error left from an earlier call, so that a later dlerror speaks of this lookup.
    dlerror();
    return dlsym(handle, symbol.c_str());
}

} // namespace

LoadedModule::LoadedModule(std::string name, std::filesystem::path path, void* handle)
    : name_(std::move(name)), path_(std::move(path)), handle_(handle) {}

LoadedModule::~LoadedModule() {
    if (!handle_)
        return;
    // Finalize has to run before dlclose, while the module's code is still mapped.
    if (auto* finalize = reinterpret_cast<Procedure>(find_symbol(handle_, "Finalize"))) {
        try {
            finalize();
        } catch (...) {
            // Unloading goes on: a shut-down step that fails cannot keep the module alive.
        }
    }
    dlclose(handle_);
}

// The address belongs to the loaded module and must not be used once this object is destroyed.
void* LoadedModule::symbol(const std::string& name) const {
    void* s = find_symbol(handle_, name);
    if (!s)
        throw tk::Error("O módulo " + name_ + " não exporta " + name + ".");
    return s;
}

void LoadedModule::IniProc() const {
    reinterpret_cast<Procedure>(symbol("IniProc"))();
}

std::vector<std::string> LoadedModule::unit_names() const {
    auto table = reinterpret_cast<InfoTable>(symbol("GetPackageInfoTable"));
    int count = 0;
    const PackageUnit* units = table(&count);
    std::vector<std::string> names;
    // A null table gives no names, whatever the count says. A unit without a name still adds an
    // empty string, so positions match the module's table.
    for (int i = 0; units && i < count; ++i)
        names.emplace_back(units[i].name ? units[i].name : "");
    return names;
}

ModuleLoader::ModuleLoader(std::vector<std::filesystem::path> search_path)
    : search_path_(std::move(search_path)) {
    // Order decides which file wins when several folders hold the same module: the caller's
    // folders first, then those of OBJV_MODULE_PATH, then the program's own.
    if (const char* env = std::getenv("OBJV_MODULE_PATH"))
        for (auto& folder : split_list(env, ':'))
            search_path_.emplace_back(std::move(folder));
    if (auto here = program_folder(); !here.empty())
        search_path_.push_back(here);
}

ModuleLoader::~ModuleLoader() {
    unload_all();
}

// Asking for "vendas" also finds a loaded PKG_VENDAS, but not libvendas, which only its full path
// or its own name matches. The loader keeps ownership of what the pointer refers to.
LoadedModule* ModuleLoader::find(const std::string& name) const {
    for (const auto& m : modules_) {
        if (m->name() == name || upper(m->name()) == upper(name) ||
            upper(m->name()) == "PKG_" + upper(name) || m->path() == fs::path(name))
            return m.get();
    }
    return nullptr;
}

LoadedModule& ModuleLoader::load(const std::string& name_or_path) {
    if (auto* loaded = find(name_or_path))
        return *loaded;

    fs::path file;
    std::error_code ec;
    if (looks_like_path(name_or_path)) {
        if (fs::is_regular_file(name_or_path, ec))
            file = fs::absolute(name_or_path, ec);
    } else {
        // Folders outrank file names: every spelling is tried in one folder before the next folder
        // is looked at.
        for (const auto& folder : search_path_) {
            for (const auto& candidate : file_names(name_or_path)) {
                if (fs::is_regular_file(folder / candidate, ec)) {
                    file = fs::absolute(folder / candidate, ec);
                    break;
                }
            }
            if (!file.empty())
                break;
        }
    }
    const std::string shown =
        looks_like_path(name_or_path) ? module_name_of(fs::path(name_or_path)) : name_or_path;
    if (file.empty())
        throw tk::Error("Módulo " + shown + " não encontrado.");
    // The name alone can miss a loaded module: "vendas" may resolve to libvendas.so, which is kept
    // under the name libvendas. Comparing the resolved path catches the second request; without
    // it, Initialize would run again on the same library.
    if (auto* loaded = find(file.string()))
        return *loaded;

    // RTLD_NOW makes unresolved functions fail here rather than at their first call. RTLD_LOCAL
    // keeps symbols out of the global scope, which matters as every module exports the same four
    // names.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw tk::Error("Não foi possível carregar o módulo " + shown + ": " + dl_error());
    for (const char* entry : entry_points) {
        if (!find_symbol(handle, entry)) {
            dlclose(handle);
            throw tk::Error("O módulo " + shown + " não exporta " + entry + ".");
        }
    }
    try {
        reinterpret_cast<Procedure>(find_symbol(handle, "Initialize"))();
    } catch (const std::exception& e) {
        dlclose(handle);
        throw tk::Error("Falha ao iniciar o módulo " + shown + ": " + e.what());
    } catch (...) {
        dlclose(handle);
        throw tk::Error("Falha ao iniciar o módulo " + shown + ".");
    }
    // Constructed only now, so that a module whose start-up failed is never finished.
    modules_.push_back(
        std::unique_ptr<LoadedModule>(new LoadedModule(module_name_of(file), file, handle)));
    return *modules_.back();
}

// Modules go in reverse order of loading, each pop finishing and closing one, so a module that
// relies on an earlier one is gone first. vector::clear promises no such order. References handed
// out by load are invalid afterwards.
void ModuleLoader::unload_all() {
    while (!modules_.empty())
        modules_.pop_back();
}

} // namespace objv::host

// Loads screen modules (shared libraries) and runs their entry points. The only code that calls
// dlopen.
//
// A module exports, undecorated: void Initialize(), void Finalize(), void IniProc(), and
// const PackageUnit* GetPackageInfoTable(int* count). Loading runs Initialize (the units' start-up
// steps); unloading runs Finalize. A module is loaded once and counted; it is unloaded when the
// last user lets go (the loader keeps modules loaded until shutdown by default, because screens
// of a module may outlive the call that opened them).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Marks a name a module file exports for the loader and the shells (entry points, module
// variables); everything else of a module stays inside it.
#define OBJV_MODULE_EXPORT __attribute__((visibility("default")))

namespace objv::host {

struct PackageUnit {
    const char* name;
    void (*initialization)();
    void (*finalization)();
};

class LoadedModule {
public:
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    ~LoadedModule(); // runs Finalize, then unloads

    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }
    // A symbol of the module; throws tk::Error naming it and the module when absent.
    void* symbol(const std::string& name) const;
    template <typename T> T* variable(const std::string& name) const {
        return static_cast<T*>(symbol(name));
    }
    void IniProc() const;
    std::vector<std::string> unit_names() const;

private:
    friend class ModuleLoader;
    LoadedModule(std::string name, std::filesystem::path path, void* handle);
    std::string name_;
    std::filesystem::path path_;
    void* handle_;
};

class ModuleLoader {
public:
    // Folders searched in order, then OBJV_MODULE_PATH (':'-separated), then the folder of the
    // running program.
    explicit ModuleLoader(std::vector<std::filesystem::path> search_path = {});
    ~ModuleLoader(); // unloads in reverse order of loading

    // Loads by module name ("PKG_VND06800", "Vnd06801": tries NAME.so, PKG_NAME.so, libNAME.so,
    // upper and as given) or by path; runs Initialize once. Throws tk::Error naming the module
    // when it is not found, cannot be loaded, lacks an entry point, or its start-up fails.
    LoadedModule& load(const std::string& name_or_path);
    LoadedModule* find(const std::string& name) const;
    void unload_all();

private:
    std::vector<std::filesystem::path> search_path_;
    std::vector<std::unique_ptr<LoadedModule>> modules_;
};

} // namespace objv::host

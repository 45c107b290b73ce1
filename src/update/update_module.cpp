#include "src/update/update_module.h"

#include <dlfcn.h>

namespace zuvo::update {

bool run_update_module(const std::filesystem::path& program_folder, const update_settings& settings,
                       const install_environment& environment) {
    const auto file = (program_folder / update_module_file).string();
    // RTLD_LOCAL: the module's copies of the shared code stay its own, apart from the shell's.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return false;
    using entry_fn = void (*)(const update_settings&, const install_environment&);
    auto* entry = reinterpret_cast<entry_fn>(dlsym(module, update_entry_symbol));
    if (!entry) {
        dlclose(module);
        return false;
    }
    entry(settings, environment);
    // The module stays loaded: a library it uses may still run code on a thread of its own (a name
    // lookup can outlive its transfer).
    return true;
}

}  // namespace zuvo::update

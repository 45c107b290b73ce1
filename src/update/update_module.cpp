#include "src/update/update_module.h"

namespace zuvo::update {

bool run_update_module(fw::process_services& process, const update_settings& settings,
                       const install_environment& environment) {
    // The module stays loaded: a library it uses may still run code on a thread of its own (a name
    // lookup can outlive its transfer).
    auto entry = process.load_module_entry(update_module_file, update_entry_symbol);
    if (!entry) return false;
    using entry_fn = void (*)(const update_settings&, const install_environment&);
    reinterpret_cast<entry_fn>(*entry)(settings, environment);
    return true;
}

}  // namespace zuvo::update

#include "src/startup/run.h"

#include <cstdlib>
#include <optional>

#include "framework/fail_fast.h"
#include "src/single_instance/instance_names.h"
#include "src/single_instance/instance_probe.h"
#include "src/config/fatal_texts.h"
#include "src/startup/launch.h"

namespace zuvo::lib {

namespace {

constexpr std::size_t configuration_stack_bytes = 8 * 1024 * 1024;

config::configuration assemble_with_large_stack(fw::process_services& process) {
    std::optional<result<config::configuration>> assembled;
    auto ran = process.run_on_large_stack(configuration_stack_bytes,
                                          [&assembled] { assembled.emplace(config::assemble_configuration()); });
    if (!ran) fw::fail_fast(config::fatal::with_reason(config::fatal::thread_not_created, ran.message()));
    if (!*assembled) fw::fail_fast(config::fatal::with_reason(config::fatal::app_not_built, assembled->message()));
    return std::move(assembled->value());
}

}  // namespace

void run(fw::process_services& process) {
    launch started;
    started.arguments = process.arguments();
    started.configuration = assemble_with_large_stack(process);

    // A second copy hands over and ends here, before the GUI stack is loaded.
    started.lock = app::settle_instance(process, app::instance_names_for(started.configuration.identifier),
                                        started.arguments, nullptr);

    auto entry = process.load_module_entry(gui_module_file, gui_entry_symbol);
    if (!entry)
        fw::fail_fast(config::fatal::with_reason(config::fatal::app_not_built, "cannot load the GUI module: " + entry.message()));
    reinterpret_cast<void (*)(launch&)>(*entry)(started);
    std::abort();  // the entry never returns
}

}  // namespace zuvo::lib

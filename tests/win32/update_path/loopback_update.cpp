#include "tests/win32/update_path/loopback_update.h"

#include <cstdlib>

#include "src/update/program_settings.h"
#include "tests/win32/test_support.h"

namespace zuvo::win32_test {

std::string host_value(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string release_endpoint(const std::string& release, const char* port_variable) {
    return "https://localhost:" + host_value(port_variable) + "/" + release + "/latest.json";
}

update::update_settings loopback_update_settings(const std::string& endpoint,
                                                 std::vector<std::string> program_arguments) {
    update::update_settings settings;
    settings.endpoints = {endpoint};
    settings.public_key = host_value("ZUVO_TEST_PUBLIC_KEY");
    update::add_program_settings(settings, std::move(program_arguments), "ZUVO", "2.0.0");
    settings.loopback_trusted_pem = read_file(host_value("ZUVO_TEST_TRUSTED_PEM"));
    return settings;
}

}  // namespace zuvo::win32_test

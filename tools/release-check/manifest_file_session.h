#pragma once
// Sessions for checking a release manifest kept in a file: a request for a file: URL is answered
// with the file's bytes as a 200 response; every other request (the package) goes to the network.
#include <filesystem>

#include "src/update/http_session.h"

namespace zuvo::release_check {

// The file: URL that stands for the manifest file in the endpoint list.
std::string manifest_file_url(const std::filesystem::path& manifest_file);

update::session_factory manifest_file_sessions(std::filesystem::path manifest_file,
                                               update::session_factory network = update::https_sessions());

}  // namespace zuvo::release_check

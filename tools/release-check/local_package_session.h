#pragma once
// Sessions that answer every request with the bytes of one local file, so that a release can be
// checked before its package is uploaded to the URL its manifest names.
#include <filesystem>

#include "src/update/http_session.h"

namespace zuvo::release_check {

update::session_factory local_package_sessions(std::filesystem::path package_file);

}  // namespace zuvo::release_check

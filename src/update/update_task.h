#pragma once
// One silent update attempt per run, on the background pool: check, download and verify, then
// hand the package to its installer, which ends the program. Every failure is dropped.
#include "framework/application.h"

namespace zuvo::update {

void update_task(fw::app_handle app);

}  // namespace zuvo::update

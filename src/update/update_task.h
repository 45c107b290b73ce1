#pragma once
// One silent update attempt per run, on the background pool: check, download and verify, then
// hand the package to its installer, which ends the program. Every failure is dropped.
#include "framework/application.h"
#include "src/update/first_page_gate.h"

namespace zuvo::update {

// Sends nothing before `first_page` opens or its bound has passed; the gate must outlive the task
// (the caller shares it).
void update_task(fw::app_handle app, first_page_gate& first_page);

}  // namespace zuvo::update

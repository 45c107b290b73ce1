/*
 * Runs the update helper and returns its result as exit code.
 */
#include "framework/process_services.h"
#include "src/update/update_helper.h"

int main() { return zuvo::update::run_update_helper(zuvo::fw::this_process()); }

#include <windows.h>

#include "src/lib/run_windows.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { zuvo::lib::run_windows(); }

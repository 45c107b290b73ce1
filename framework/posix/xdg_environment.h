#pragma once
// The XDG base folders as the XDG Base Directory rules read them: a relative path in any of the
// variables is invalid and ignored. GLib takes such a value as it is (relative to the working
// folder), and so would the web engine and every program started from here; so the invalid
// values are taken out of the process's environment before anything reads them.
namespace zuvo::fw::posix {

// Unsets each of XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and
// XDG_RUNTIME_DIR that is not an absolute path (the defaults then apply), and drops the relative
// entries of XDG_DATA_DIRS and XDG_CONFIG_DIRS (unsetting a list left empty). Changes the
// environment: call it while the process has one thread.
void drop_relative_xdg_folders();

}  // namespace zuvo::fw::posix

// Where the link library, the hub and the tools keep their files.
//
// KORVEX_HOME, when set, holds everything: registry.sqlite3, tkl.log and run/ (sockets).
// Unset: $XDG_CONFIG_HOME/vantaro/registry.sqlite3, $XDG_STATE_HOME/vantaro/tkl.log and
// $XDG_RUNTIME_DIR/vantaro/ (or /tmp/vantaro-UID). Folders are created on demand, mode 0700.
//
// The runtime folder and the store's folder must be private (PrivateDirProblem): another user
// who owns or can write them could serve our drivers a hub of their own, or swap the settings.
// A refused folder is never used: RegistryFile, RunDir, HubSocket and HubLock then name a path
// below /dev/null, which no one can create, so every use fails. RegistryFile also says why on
// stderr (once per process); the hub, ctl and the link library ask RunDirProblem and report it.
#pragma once

#include <string>

namespace korvex::paths {

std::string RegistryFile();
std::string LogFile();
std::string RunDir();

// Why the runtime folder is refused (a sentence naming it), "" when it can be used.
std::string RunDirProblem();

// Why `dir` is not private to this user, "" when it is: it must be a folder (or a symbolic link of
// this user to one) owned by the effective user, which group and others cannot write.
std::string PrivateDirProblem(const std::string& dir);

// Socket of the hub instance `instance` ("KorvexMutex", "Korvex2ndMutex", ...).
std::string HubSocket(const std::string& instance);
// Lock file held by the hub serving `instance` for as long as it runs.
std::string HubLock(const std::string& instance);

// Creates `dir` and its parents (mode 0700 for the last one); true when it exists afterwards.
bool EnsureDir(const std::string& dir);

// Folder of the file that holds `address` (a function of the caller's module), "" if unknown.
std::string ModuleFolder(const void* address);

// The hub instance named by the marker rule: "Korvex2ndMutex" when a file "second" or
// "Second.txt" exists in `folder`, otherwise "KorvexMutex".
std::string InstanceForFolder(const std::string& folder);

}  // namespace korvex::paths

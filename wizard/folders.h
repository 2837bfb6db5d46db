// Where the program keeps things between runs and which folders it shows first: the user's
// configuration and state folders (XDG base directories) and the folders used last.
#pragma once

#include <string>

// $XDG_CONFIG_HOME/pvconv (default ~/.config/pvconv); not created.
std::string ConfigFolder();
// $XDG_STATE_HOME/pvconv (default ~/.local/state/pvconv); not created.
std::string StateFolder();
// Creates path and its missing parents; true when it exists as a folder afterwards.
bool MakeFolders(const std::string& path);

enum class FolderKind { kConvert, kPassword, kOutput };

// The folder of that kind used last (remembered between runs), or empty when none is known
// or it no longer exists.
std::string LastFolder(FolderKind kind);
void RememberFolder(FolderKind kind, const std::string& path);

// Shows the output folder on the conversion and confirmation pages.
void ShowOutputFolder(const std::string& path);

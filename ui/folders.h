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

// Where "pvconv.log" goes. Started from a terminal, or in a folder of the user's choosing, it
// goes into the working folder, where the user looks for it ("pvconv.log"). Started from the
// desktop menu (no terminal, and the home folder or the root as working folder) it goes into
// the state folder instead of cluttering the home folder; when that folder cannot be made,
// into the working folder after all.
std::string LogFilePath(bool terminal, const std::string& workingfolder, const std::string& home);

enum class FolderKind { kConvert, kPassword, kOutput };

// The folder of that kind used last (remembered between runs), or empty when none is known
// or it no longer exists.
std::string LastFolder(FolderKind kind);
void RememberFolder(FolderKind kind, const std::string& path);

// A yes/no choice kept between runs (the conversion page's check boxes), by its key, such as
// "/Conversion/WholeDrawing"; fallback when none is kept. Choices that earlier versions kept
// in ~/.pvconv are moved into the configuration file on the first read.
bool RememberedChoice(const std::string& key, bool fallback);
inline constexpr char kWholeDrawingChoice[] = "/Conversion/WholeDrawing";
inline constexpr char kRetraceChoice[] = "/Conversion/Retrace";
void RememberChoice(const std::string& key, bool value);

// Shows the output folder on the conversion and confirmation pages.
void ShowOutputFolder(const std::string& path);

/*
 * Keeps the program's folders and choices in one wxFileConfig file under the XDG configuration
 * folder: the last folder of each kind, and boolean choices. Each call opens the file afresh and
 * writes with Flush. Before a choice is read, choices left in the older ~/.pvconv file are moved
 * across. It also creates folder paths level by level, picks where the log goes, and writes the
 * output folder into the status and confirmation labels, found by identifier.
 */
#include "ui/folders.h"

#include <sys/stat.h>
#include <wx/fileconf.h>
#include <wx/stattext.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "pattern/input_file.h"
#include "ui/find_window.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

namespace {

// $variable when it holds an absolute path (relative ones are to be ignored), otherwise
// $HOME/fallback.
std::string XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // XDG_CONFIG_HOME=/x gives /x/pvconv. If it is unset or relative and HOME=/home/u, the result
    // is /home/u/.config/pvconv. With HOME unset or empty, the base is /tmp.
    if (value && value[0] == '/') return std::string(value) + "/pvconv";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/" + fallback + "/pvconv";
}

bool IsFolder(const std::string& path) { return KindOfInput(path) == InputKind::kDirectory; }

const char* KeyOf(FolderKind kind) {
    switch (kind) {
        case FolderKind::kConvert:
            return "/Folders/Drawings";
        case FolderKind::kPassword:
            return "/Folders/Patterns";
        case FolderKind::kOutput:
            // kOutput, and any value outside the enumeration, use "/Folders/Output".
            break;
    }
    return "/Folders/Output";
}

std::unique_ptr<wxFileConfig> OpenConfigFile(const std::string& path) {
    return std::make_unique<wxFileConfig>("pvconv", wxEmptyString, ToWx(path), wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE);
}

std::unique_ptr<wxFileConfig> OpenConfig() {
    return OpenConfigFile(ConfigFolder() + "/pvconv.conf");
}

// The choices earlier versions kept in ~/.pvconv; nothing else was ever kept there.
constexpr const char* kOldChoices[] = {kWholeDrawingChoice, kRetraceChoice};

std::string OldSettingsPath() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.pvconv" : std::string();
}

// Moves the choices of ~/.pvconv into the configuration file, where a choice made since
// wins. The old file goes only once the new one holds them, and only when nothing else is
// left in it; while the new one cannot be written, the old one stays and is read instead.
void MoveOldChoices() {
    const std::string oldpath = OldSettingsPath();
    // There is nothing to move unless ~/.pvconv is a regular file.
    if (oldpath.empty() || KindOfInput(oldpath) != InputKind::kRegular) return;
    if (!MakeFolders(ConfigFolder())) return;
    const std::unique_ptr<wxFileConfig> old = OpenConfigFile(oldpath);
    const std::unique_ptr<wxFileConfig> config = OpenConfig();
    for (const char* key : kOldChoices) {
        bool value = false;
        // Only values that read as a bool are copied, and an entry already in the new file is
        // never overwritten.
        if (old->Read(key, &value) && !config->HasEntry(key)) config->Write(key, value);
    }
    // If the new file cannot be written, the old entries stay, so RememberedChoice can still read
    // them there.
    if (!config->Flush()) return;
    for (const char* key : kOldChoices) {
        if (old->HasEntry(key)) old->DeleteEntry(key);
    }
    if (old->GetNumberOfEntries(true) == 0) {
        // Autosave is disabled so that destroying the object does not write the file back after it
        // is removed.
        old->DisableAutoSave();
        std::remove(oldpath.c_str());
    } else {
        old->Flush();
    }
}

}  // namespace

std::string ConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string StateFolder() { return XdgFolder("XDG_STATE_HOME", ".local/state"); }

bool MakeFolders(const std::string& path) {
    // The search starts at index 1 so a leading slash gives no empty parent: "/a/b/c" makes "/a",
    // then "/a/b", then "/a/b/c". EEXIST counts as success.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string parent = path.substr(0, slash);
        if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // EEXIST is also returned when a plain file has the name, so the result is checked to be a
    // folder.
    return IsFolder(path);
}

std::string LogFilePath(bool terminal, const std::string& workingfolder, const std::string& home) {
    const bool athome = workingfolder == "/" || (!home.empty() && workingfolder == home);
    // Launched from a terminal, or from a folder other than "/" or home, the log is a relative
    // pvconv.log. Otherwise it goes to the state folder, falling back to pvconv.log if that folder
    // cannot be made.
    if (terminal || !athome) return "pvconv.log";
    const std::string folder = StateFolder();
    return MakeFolders(folder) ? folder + "/pvconv.log" : "pvconv.log";
}

std::string LastFolder(FolderKind kind) {
    const std::unique_ptr<wxFileConfig> config = OpenConfig();
    wxString value;
    if (!config->Read(KeyOf(kind), &value)) return std::string();
    const std::string path = FromWx(value);
    // A remembered path that is no longer a folder reads as empty, the same as a missing key.
    return IsFolder(path) ? path : std::string();
}

void RememberFolder(FolderKind kind, const std::string& path) {
    if (path.empty() || !MakeFolders(ConfigFolder())) return;
    const std::unique_ptr<wxFileConfig> config = OpenConfig();
    config->Write(KeyOf(kind), ToWx(path));
    config->Flush();
}

bool RememberedChoice(const std::string& key, bool fallback) {
    MoveOldChoices();
    bool value = fallback;
    // A missing key leaves value at fallback and moves on to the old file.
    if (OpenConfig()->Read(ToWx(key), &value)) return value;
    // Still in the old file when it could not be moved.
    const std::string oldpath = OldSettingsPath();
    if (!oldpath.empty() && KindOfInput(oldpath) == InputKind::kRegular) {
        OpenConfigFile(oldpath)->Read(ToWx(key), &value);
    }
    return value;
}

void RememberChoice(const std::string& key, bool value) {
    if (!MakeFolders(ConfigFolder())) return;
    const std::unique_ptr<wxFileConfig> config = OpenConfig();
    config->Write(ToWx(key), value);
    config->Flush();
}

void ShowOutputFolder(const std::string& path) {
    const wxString text = ToWx("Output folder: " + (path.empty() ? std::string("(none)") : path));
    for (long id : {ID_CONVERTOUTPUTFOLDER, ID_CONFIRMOUTPUTFOLDER}) {
        // A label that does not exist, or is not static text, is skipped.
        if (auto* label = Find<wxStaticText>(id)) label->SetLabel(text);
    }
}

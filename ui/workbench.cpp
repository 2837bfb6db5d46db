#include "ui/workbench.h"

#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>

#include <cstring>

#include "pattern/atomic_file.h"
#include "ui/folders.h"
#include "ui/main_frame.h"
#include "ui/wx_text.h"

int Workbench::ShowMessage(const std::string& text, const std::string& caption, long style) {
    wxMessageDialog dialog(mainframe, ToWx(text), ToWx(caption), style);
    return dialog.ShowModal();
}

// Both the conversion batch and password protection write into the folder chosen here. A
// folder that cannot take a new file is refused at once, with the system's reason, and the
// question is asked again until the user picks a writable folder or cancels.
bool Workbench::ChooseOutputDirectory() {
    std::string chosen = outputdir;
    for (;;) {
        const std::string start = chosen;
        if (outputdirectoryquestion) {
            if (!outputdirectoryquestion(start, chosen)) return false;
        } else {
            // The dialog opens on the folder used last, in this run or an earlier one, or at
            // home: given no folder, the toolkit's dialog shows its list of recent files.
            std::string opening = start.empty() ? LastFolder(FolderKind::kOutput) : start;
            if (opening.empty()) opening = FromWx(wxGetHomeDir());
            wxDirDialog dialog(mainframe, "Choose Pattern Output Directory", ToWx(opening),
                               wxDD_DEFAULT_STYLE, wxDefaultPosition, wxDefaultSize, "dirdialog");
            if (dialog.ShowModal() != wxID_OK) return false;
            chosen = FromWx(dialog.GetPath());
        }
        const int error = FolderWriteError(chosen.empty() ? std::string(".") : chosen);
        if (error == 0) break;
        ShowMessage("Patterns cannot be written into '" + chosen + "': " + std::strerror(error) +
                        ".\nPlease choose another folder.",
                    "Output Folder", wxOK | wxICON_ERROR);
    }
    outputdir = chosen;
    RememberFolder(FolderKind::kOutput, outputdir);
    ShowOutputFolder(outputdir);
    return true;
}

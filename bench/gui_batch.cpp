// Times a batch in the real program: the window under a display, the drawings of one folder
// converted by "Convert All" on the step timer, then saved by "Accept All" into an output
// folder, as a user would. Prints on standard error the seconds from the click to the batch's
// last line ("seconds"), and those Accept All took ("saving").
//
// Usage: pvconv_gui_batch DRAWINGS OUTDIR [--whole]
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirctrl.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/vov_app.h"
#include "ui/find_window.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

namespace {

// Drawings of different folders may share a name: a later one replaces the earlier pattern.
class ReplaceEverything : public wxModalDialogHook {
protected:
    int Enter(wxDialog* /*dialog*/) override { return wxID_YES; }
    void Exit(wxDialog* /*dialog*/) override {}
};

void Click(long id) {
    auto* button = Find<wxButton>(id);
    if (!button) return;
    wxCommandEvent click(wxEVT_BUTTON, static_cast<int>(id));
    click.SetEventObject(button);
    button->HandleWindowEvent(click);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DRAWINGS OUTDIR [--whole]\n", argv[0]);
        return 2;
    }
    const std::string drawings = argv[1];
    const std::string out = argv[2];
    const bool whole = argc > 3 && std::strcmp(argv[3], "--whole") == 0;

    auto* app = new VOVApp;
    wxApp::SetInstance(app);
    int wxargc = 1;
    if (!wxEntryStart(wxargc, argv) || !app->OnInit()) {
        std::fprintf(stderr, "the program did not start (no display?)\n");
        return 2;
    }
    app->outputdirectoryquestion = [&out](const std::string&, std::string& chosen) {
        chosen = out;
        return true;
    };
    ReplaceEverything answers;
    answers.Register();
    if (auto* box = Find<wxCheckBox>(ID_WHOLEDRAWING)) box->SetValue(whole);
    if (auto* tree = Find<wxGenericDirCtrl>(ID_CONVERTDIRCONTROL)) tree->SetPath(ToWx(drawings));
    for (int i = 0; i < 20; ++i) wxYield();

    const auto start = std::chrono::steady_clock::now();
    Click(ID_CONVERTALL);
    while (app->wizard->batch.Running()) {
        wxYield();
        app->ProcessPendingEvents();
        wxMilliSleep(1);
    }
    const auto converted = std::chrono::steady_clock::now();
    Click(ID_NEXT);
    Click(ID_ACCEPTALL);
    const auto saved = std::chrono::steady_clock::now();
    const auto seconds = [](auto from, auto to) {
        return std::chrono::duration<double>(to - from).count();
    };
    std::fprintf(stderr, "%d drawings kept, converted in %.3f s, saved in %.3f s\n",
                 app->wizard->batch.totalconversions, seconds(start, converted),
                 seconds(converted, saved));
    // Standard output carries the program's trace; the figures go with the other line.
    std::fprintf(stderr, "seconds %.6f\nsaving %.6f\n", seconds(start, converted),
                 seconds(converted, saved));
    answers.Unregister();
    std::_Exit(0);  // the windows and the toolkit go with the process
}

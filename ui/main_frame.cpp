#include "ui/main_frame.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/dirctrl.h>
#include <wx/dirdlg.h>
#include <wx/icon.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include "ui/window_ids.h"

// The program's icon, named "in" as the main window's icon resource.
#include "ui/pvconv_icon.xpm"

namespace {

// What a password-protected copy protects: it carries a short check value of the password,
// which the machine compares with the one typed; the file itself is not encrypted.
constexpr char kPasswordNote[] =
    "The machine asks for the password before it stitches the pattern.\n"
    "The file is not encrypted, and the password check is short:\n"
    "it keeps casual use out, not a determined person.";

// Forgets the best sizes window and everything in it remembered, so that they are asked anew:
// a size remembered from before the window was on screen can be a few pixels short.
void ForgetBestSizes(wxWindow* window) {
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren()) ForgetBestSizes(child);
}

// The least width and height of a directory tree or file list on the password page.
constexpr int kScrolledMinimum = 100;

}  // namespace

wxGenericDirCtrl* CreateDirectoryTree(wxWindow* parent, wxWindowID id) {
    return new wxGenericDirCtrl(parent, id, wxDirDialogDefaultFolderStr, wxDefaultPosition,
                                wxDefaultSize, wxDIRCTRL_DIR_ONLY, wxEmptyString, 0);
}

wxPanel* CreateDirectoryPanel(wxWindow* parent, wxWindowID treeid, wxGenericDirCtrl** tree) {
    auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* box = new wxStaticBox(panel, wxID_ANY, "Select a Directory");
    auto* sizer = new wxStaticBoxSizer(box, wxVERTICAL);
    *tree = CreateDirectoryTree(box, treeid);
    sizer->Add(*tree, 1, wxEXPAND | wxALL, 5);
    panel->SetSizer(sizer);
    return panel;
}

FileListPanel CreateFileListPanel(wxWindow* parent, wxWindowID listid, wxWindowID allid,
                                  const wxString& alllabel, wxWindowID selectedid,
                                  const wxString& selectedlabel) {
    FileListPanel made;
    made.panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    made.list = new wxListBox(made.panel, listid, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                              wxLB_MULTIPLE | wxHSCROLL);
    sizer->Add(made.list, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    made.allbutton = new wxButton(made.panel, allid, alllabel);
    buttons->Add(made.allbutton, 0, wxALIGN_BOTTOM | wxALL, 5);
    made.selectedbutton = new wxButton(made.panel, selectedid, selectedlabel);
    buttons->Add(made.selectedbutton, 0, wxALIGN_BOTTOM | wxALL, 5);
    sizer->Add(buttons, 0, wxEXPAND, 5);
    made.panel->SetSizer(sizer);
    return made;
}

MainFrame::MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
    SetIcon(wxICON(in));
    BuildMenus();

    statusbar = new wxStatusBar(this, ID_STATUSBAR, wxST_SIZEGRIP);
    statusbar->SetFieldsCount(1);
    SetStatusBar(statusbar);

    auto* framesizer = new wxBoxSizer(wxVERTICAL);
    notebook = new wxNotebook(this, ID_MAINNOTEBOOK, wxDefaultPosition, wxDefaultSize, 0);
    framesizer->Add(notebook, 1, wxEXPAND | wxALL, 0);
    BuildConversionPage();
    BuildPasswordPage();

    SetSizer(framesizer);
    framesizer->Fit(this);
    passwordsplitter->SetSashPosition(200, true);
}

MainFrame::~MainFrame() = default;

void MainFrame::KeepEveryPageWhole(const std::vector<wxWindow*>& wizardpages, int pageborder) {
    ForgetBestSizes(notebook);
    // The page panel holds one wizard page at a time: it needs what the largest needs.
    wxSize wizardneed;
    for (wxWindow* page : wizardpages) {
        if (page && page->GetSizer()) {
            wizardneed.IncTo(page->GetSizer()->GetMinSize() +
                             wxSize(2 * pageborder, 2 * pageborder));
        }
    }
    pagepanel->SetMinSize(wizardneed);
    for (wxWindow* pane : {leftpanel, rightpanel}) {
        pane->SetMinSize(pane->GetSizer()->GetMinSize());
    }
    // The notebook asks every page what it needs, not only the one in front.
    SetMinClientSize(GetSizer()->GetMinSize());
}

void MainFrame::BuildMenus() {
    menubar = new wxMenuBar();
    auto* file = new wxMenu();
    file->Append(ID_MENUCONVERT, "&Convert to Pavona Format\tCtrl+N", wxEmptyString, wxITEM_NORMAL);
    file->Append(ID_MENUPASSWORD, "&Password Protect Patterns\tCtrl+P", wxEmptyString,
                 wxITEM_NORMAL);
    file->AppendSeparator();
    file->Append(ID_EXIT, "E&xit\tCtrl+Q", wxEmptyString, wxITEM_NORMAL);
    menubar->Append(file, "&File");
    auto* help = new wxMenu();
    help->Append(ID_ABOUT, "&About\tF1", wxEmptyString, wxITEM_NORMAL);
    menubar->Append(help, "&Help");
    SetMenuBar(menubar);
    const std::vector<wxAcceleratorEntry> keys = KeyboardShortcuts();
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
}

std::vector<wxAcceleratorEntry> MainFrame::KeyboardShortcuts() {
    return {
        wxAcceleratorEntry(wxACCEL_ALT, 'A', ID_ACCEPT),
        wxAcceleratorEntry(wxACCEL_ALT, 'D', ID_DECLINE),
        wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, ID_REFRESHFOLDERS),
    };
}

void MainFrame::BuildConversionPage() {
    conversionpage =
        new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    pagepanel = new wxPanel(conversionpage, ID_PAGEPANEL, wxDefaultPosition, wxDefaultSize,
                            wxTAB_TRAVERSAL);
    sizer->Add(pagepanel, 1, wxEXPAND | wxALL, 5);
    horizontalline = new wxStaticLine(conversionpage, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxLI_HORIZONTAL);
    sizer->Add(horizontalline, 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    nextbutton = new wxButton(conversionpage, ID_NEXT, "Next");
    // Right alignment comes from the row's own entry: a horizontal row ignores (and the
    // toolkit rejects) horizontal alignment of its items.
    buttons->Add(nextbutton, 0, wxALIGN_BOTTOM | wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT, 5);
    conversionpage->SetSizer(sizer);
    notebook->AddPage(conversionpage, "Convert DXF to Pavona Format", false);
}

void MainFrame::BuildPasswordPage() {
    passwordpage =
        new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    passwordsplitter = new wxSplitterWindow(passwordpage, wxID_ANY, wxDefaultPosition,
                                            wxDefaultSize, wxSP_3D, "splitter");
    passwordsplitter->SetSashGravity(0.5);
    leftpanel = CreateDirectoryPanel(passwordsplitter, ID_PASSWORDDIRCONTROL, &passworddircontrol);
    const FileListPanel right = CreateFileListPanel(
        passwordsplitter, ID_PASSWORDFILELIST, ID_PASSWORDPROTECTALL, "Password Protect All",
        ID_PASSWORDPROTECTSELECTED, "Password Protect Selected");
    rightpanel = right.panel;
    passwordfilelist = right.list;
    protectallbutton = right.allbutton;
    protectselectedbutton = right.selectedbutton;
    // The tree and the list scroll: what they hold never makes the window larger. The
    // labels around them decide what each pane needs.
    passworddircontrol->SetMinSize(wxSize(kScrolledMinimum, kScrolledMinimum));
    passwordfilelist->SetMinSize(wxSize(kScrolledMinimum, kScrolledMinimum));
    passwordsplitter->SplitVertically(leftpanel, rightpanel, 0);
    // The same margins as the conversion page: its page panel's border, the wizard page's
    // and the splitter's own add up to 11 pixels.
    sizer->Add(passwordsplitter, 1, wxEXPAND | wxALL, 11);
    // What a protected copy protects, on lines of its own below the lists; the lines are
    // short, so that the note never makes the window wider than the other pages need.
    auto* note = new wxStaticText(passwordpage, ID_PASSWORDNOTE, kPasswordNote);
    sizer->Add(note, 0, wxLEFT | wxRIGHT | wxBOTTOM, 11);
    passwordpage->SetSizer(sizer);
    notebook->AddPage(passwordpage, "Password Protect Patterns", true);
}

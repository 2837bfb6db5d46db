// The main window: File and Help menus, a one-field status bar and a notebook with the
// conversion page (the wizard's page panel and the "Next" button) and the password page.
// It handles no events itself; the application object finds its controls by identifier.
#pragma once

#include <wx/frame.h>

#include <vector>

class wxAcceleratorEntry;
class wxBoxSizer;
class wxButton;
class wxGenericDirCtrl;
class wxListBox;
class wxMenuBar;
class wxNotebook;
class wxPanel;
class wxSplitterWindow;
class wxStaticLine;
class wxStatusBar;

class MainFrame : public wxFrame {
public:
    MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
              const wxSize& size, long style);
    ~MainFrame() override;

    // Keys that work anywhere in the window besides the menus' own: Alt+A accepts and
    // Alt+D declines the pattern on the confirmation page, F5 reads the folders again.
    static std::vector<wxAcceleratorEntry> KeyboardShortcuts();

    // Makes the window's minimum size the largest that any notebook page needs, so that at
    // that size no label or control of any page is cut off or lies over another: the
    // conversion page needs the largest of wizardpages (each shown in the page panel with
    // pageborder around it). Each pane of the password page's splitter keeps the room its
    // controls need wherever the sash goes. Called again once the window is on screen,
    // where the controls know their real sizes.
    void KeepEveryPageWhole(const std::vector<wxWindow*>& wizardpages, int pageborder);

private:
    void BuildMenus();
    void BuildConversionPage();
    void BuildPasswordPage();

    wxMenuBar* menubar = nullptr;
    wxStatusBar* statusbar = nullptr;
    wxNotebook* notebook = nullptr;
    wxPanel* conversionpage = nullptr;
    wxPanel* pagepanel = nullptr;
    wxStaticLine* horizontalline = nullptr;
    wxButton* nextbutton = nullptr;
    wxPanel* passwordpage = nullptr;
    wxSplitterWindow* passwordsplitter = nullptr;
    wxPanel* leftpanel = nullptr;
    wxGenericDirCtrl* passworddircontrol = nullptr;
    wxPanel* rightpanel = nullptr;
    wxListBox* passwordfilelist = nullptr;
    wxButton* protectallbutton = nullptr;
    wxButton* protectselectedbutton = nullptr;
};

// A directory tree that lists directories only, starting at the toolkit's default folder.
// Both directory trees of the program are built this way.
wxGenericDirCtrl* CreateDirectoryTree(wxWindow* parent, wxWindowID id);

// A panel holding a file list (multiple selection, unsorted) above a row of two buttons:
// the right-hand side of both directory splitters.
struct FileListPanel {
    wxPanel* panel = nullptr;
    wxListBox* list = nullptr;
    wxButton* allbutton = nullptr;
    wxButton* selectedbutton = nullptr;
};
FileListPanel CreateFileListPanel(wxWindow* parent, wxWindowID listid, wxWindowID allid,
                                  const wxString& alllabel, wxWindowID selectedid,
                                  const wxString& selectedlabel);

// A panel with the static box "Select a Directory" around a directory tree.
wxPanel* CreateDirectoryPanel(wxWindow* parent, wxWindowID treeid, wxGenericDirCtrl** tree);

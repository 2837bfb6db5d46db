// What the conversion wizard and the password page share of the program: the main window
// and its notebook, the log, and the output folder both write into, with the question that
// chooses it. The application object is the workbench; each workflow is handed it.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

class MainFrame;
class wxNotebook;

// Asks the user for the pattern output directory. current is the directory chosen last
// (may be empty). Returns true and sets chosen when the user confirmed a choice.
using DirectoryQuestion = std::function<bool(const std::string& current, std::string& chosen)>;

class Workbench {
public:
    // A modal message box over the main window; returns the button that closed it.
    int ShowMessage(const std::string& text, const std::string& caption, long style);
    // Asks for the output directory the conversion and protection pages write into, until
    // the user picks one that can be written; false when the user cancelled (nothing changes
    // then).
    bool ChooseOutputDirectory();

    MainFrame* mainframe = nullptr;
    wxNotebook* mainnotebook = nullptr;
    std::FILE* logfile = nullptr;
    std::string logpath;  // where logfile was opened
    std::string outputdir;
    // Answers ChooseOutputDirectory's question; the directory dialog unless replaced.
    DirectoryQuestion outputdirectoryquestion;
};

// Walks through every wizard page and the password page with real drawings and saves a
// picture of each under <build>/screenshots/ (./dev screenshots copies the README's ones
// into docs/). A documentation command built on the GUI tests' machinery, not a test.
#include <sys/stat.h>
#include <wx/defs.h>
#include <wx/dirctrl.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <cstdlib>

#include "gui/gui_data.h"
#include "gui/gui_fixture.h"
#include "ui/find_window.h"
#include "ui/main_frame.h"
#include "ui/window_ids.h"

namespace {

// Selects dir in the tree and scrolls the tree so that dir's parent is its top row.
void ShowDirectory(long treeid, const std::string& dir) {
    SelectDirectory(treeid, dir);
    wxTreeCtrl* tree = Find<wxGenericDirCtrl>(treeid)->GetTreeCtrl();
    Pump(200);  // the tree lays its items out on an idle pass
    wxRect row;
    int unitx = 0, unity = 0, startx = 0, starty = 0;
    tree->GetScrollPixelsPerUnit(&unitx, &unity);
    tree->GetViewStart(&startx, &starty);
    if (unity > 0 && tree->GetBoundingRect(tree->GetItemParent(tree->GetSelection()), row)) {
        tree->Scroll(-1, starty + row.y / unity);
    }
}

// A scratch directory named to sort after everything else in the temporary directory, so
// that the pictures show our folders and no neighbours below them.
class ScreenshotDir {
public:
    ScreenshotDir() {
        char name[] = "/tmp/zz-pvconv-screenshots-XXXXXX";
        if (mkdtemp(name)) path = name;
    }
    ~ScreenshotDir() {
        if (path.empty()) return;
        const std::string command = "rm -rf '" + path + "'";
        if (std::system(command.c_str()) != 0) std::perror("cleanup");
    }
    std::string path;
};

}  // namespace

TEST_F(GuiTest, ScreenshotsOfEveryPage) {
    // Away from the corner where the windows of tests running alongside appear.
    app->mainframe->Move(860, 100);
    const ScreenshotDir scratch;
    ASSERT_FALSE(scratch.path.empty());
    // A quilter's folder of collections around the two folders the walk uses.
    for (const char* folder :
         {"Applique", "Baby quilts", "Blocks", "Borders", "Christmas", "Customer orders",
          "Edge to edge", "Feathers", "Florals", "Geometric", "Hearts", "Meanders", "Samplers",
          "Seasonal", "Stars", "Swirls", "Table runners", "Waves"}) {
        mkdir((scratch.path + "/" + folder).c_str(), 0755);
    }
    const std::string drawings = scratch.path + "/Quilt drawings";
    CopyFixture("batch", drawings);
    CopyFixture("showcase", drawings);
    outputanswer = scratch.path + "/Quilt patterns";
    mkdir(outputanswer->c_str(), 0755);

    ShowDirectory(ID_CONVERTDIRCONTROL, drawings);
    Find<wxListBox>(ID_CONVERTFILELIST)->SetSelection(0);
    SaveScreenshot(*app->mainframe, "1-select-drawings");

    ClickButton(ID_CONVERTALL);
    // Half way: the progress bar and the count.
    for (int step = 0; step < 3; ++step) app->wizard->TimerStep();
    SaveScreenshot(*app->mainframe, "2-conversion-progress");
    while (!app->wizard->batch.filestoconvert.empty()) app->wizard->TimerStep();
    SaveScreenshot(*app->mainframe, "2-conversion-status");

    ClickButton(ID_NEXT);
    ASSERT_EQ(app->wizard->currentpage, ID_CONVERTPAGE3);
    while (!app->wizard->batch.conversions.empty() &&
           app->wizard->batch.conversions.front().name != "six_petal_flower") {
        ClickButton(ID_ACCEPT);
    }
    ASSERT_FALSE(app->wizard->batch.conversions.empty());
    SaveScreenshot(*app->mainframe, "3-confirmation");

    ClickButton(ID_ACCEPTALL);
    ClickButton(ID_NEXT);
    ASSERT_EQ(app->wizard->currentpage, ID_CONVERTPAGE4);
    SaveScreenshot(*app->mainframe, "4-conversion-overview");

    ChooseMenu(*app, ID_MENUPASSWORD);
    ShowDirectory(ID_PASSWORDDIRCONTROL, *outputanswer);
    ASSERT_EQ(ListItems(ID_PASSWORDFILELIST).size(), 4u);
    Find<wxListBox>(ID_PASSWORDFILELIST)->SetSelection(1);
    Find<wxListBox>(ID_PASSWORDFILELIST)->SetSelection(3);
    SaveScreenshot(*app->mainframe, "5-password-protection");
}

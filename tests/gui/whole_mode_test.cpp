// The whole-drawing mode on the conversion page: its two check boxes, remembered between
// runs, and the conversion step that follows them.
#include <wx/checkbox.h>
#include <wx/config.h>

#include <cmath>

#include "gui/gui_fixture.h"
#include "support/temp_dir.h"
#include "ui/find_window.h"
#include "ui/window_ids.h"
#include "ui/wx_text.h"

namespace {

// Sets a check box as a click does: its value, then its event.
void Check(long id, bool value) {
    auto* box = Find<wxCheckBox>(id);
    ASSERT_NE(box, nullptr);
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(value ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
}

bool Remembered(const char* key, bool fallback) {
    bool value = fallback;
    wxConfigBase::Get()->Read(key, &value, fallback);
    return value;
}

}  // namespace

class WholeModeTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        drawings = MakeDir("drawings");
        // A rational spline circle and a text: the default conversion finds nothing in it.
        WriteFileBytes(drawings + "/circle.dxf", ReadFileBytes(std::string(PVCONV_TEST_DATA) +
                                                               "/cli/spline_circle_and_text.dxf"));
        outputanswer = MakeDir("out");
        wasWhole = Remembered("/Conversion/WholeDrawing", false);
        wasRetrace = Remembered("/Conversion/Retrace", true);
    }
    void TearDown() override {
        // The user's remembered choices stay as they were before the test.
        wxConfigBase::Get()->Write("/Conversion/WholeDrawing", wasWhole);
        wxConfigBase::Get()->Write("/Conversion/Retrace", wasRetrace);
        wxConfigBase::Get()->Flush();
        GuiTest::TearDown();
    }

    // Converts circle.dxf in one batch; the records kept for confirmation.
    std::size_t ConvertCircle() {
        SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
        ClickButton(ID_CONVERTALL);
        app->TimerStep();
        return app->conversions.size();
    }

    std::string drawings;
    bool wasWhole = false;
    bool wasRetrace = true;
};

TEST_F(WholeModeTest, CheckBoxesAreLabelledAndRemembered) {
    auto* whole = Find<wxCheckBox>(ID_WHOLEDRAWING);
    auto* retrace = Find<wxCheckBox>(ID_RETRACE);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(retrace, nullptr);
    EXPECT_EQ(FromWx(whole->GetLabel()), "Stitch the whole drawing");
    EXPECT_EQ(FromWx(retrace->GetLabel()), "Stitch back along lines instead of jumping");
    EXPECT_EQ(whole->GetValue(), wasWhole);
    EXPECT_EQ(retrace->GetValue(), wasRetrace);

    Check(ID_WHOLEDRAWING, !wasWhole);
    Check(ID_RETRACE, !wasRetrace);
    EXPECT_EQ(Remembered("/Conversion/WholeDrawing", wasWhole), !wasWhole);
    EXPECT_EQ(Remembered("/Conversion/Retrace", wasRetrace), !wasRetrace);
}

TEST_F(WholeModeTest, TheConversionStepFollowsTheCheckBox) {
    Check(ID_WHOLEDRAWING, false);
    EXPECT_EQ(ConvertCircle(), 0u);
    EXPECT_NE(TextOf(ID_CONVERTSTATUS).find("Processing: 'circle.dxf'... Conversion failed: "),
              std::string::npos)
        << TextOf(ID_CONVERTSTATUS);

    Check(ID_WHOLEDRAWING, true);
    ASSERT_EQ(ConvertCircle(), 1u);
    const DxfLib& record = app->conversions[0];
    EXPECT_EQ(record.patternname, "circle");
    ASSERT_EQ(record.plines.size(), 1u);
    ASSERT_GT(record.plines[0].ps.size(), 100u);
    for (const Point& p : record.plines[0].ps) EXPECT_NEAR(std::hypot(p.x, p.y), 5.0, 1e-9);
    // The drawing's line names the route's figures before its outcome: one loop, no jump, the
    // circle's chords just inside its length of 10 pi, and the drawing's text left out.
    EXPECT_NE(TextOf(ID_CONVERTSTATUS)
                  .find("Processing: 'circle.dxf'... whole drawing: 1 run, 0 jumps, stitched "
                        "31.41, jumps 0.00, retraced 0.00; left out: 1 TEXT. Successful "
                        "Conversion.\n"),
              std::string::npos)
        << TextOf(ID_CONVERTSTATUS);
}

// The terminal stays quiet: a normal run writes nothing on standard output or standard error;
// the trace reaches standard output only when it was asked for. The log file is the same
// either way.
#include "ui/terminal_trace.h"

#include <unistd.h>
#include <wx/notebook.h>
#include <wx/timer.h>

#include <cstdio>
#include <string>

#include "gui/gui_data.h"
#include "gui/gui_fixture.h"
#include "ui/window_ids.h"

TEST(TraceRequestTest, OnlyTheOptionOrTheVariableAskForIt) {
    struct Case {
        std::vector<const char*> args;
        const char* variable;
        bool asked;
    };
    const Case cases[] = {
        {{"pvconv"}, nullptr, false},
        {{"pvconv"}, "", false},
        {{"pvconv"}, "0", false},
        {{"pvconv"}, "1", true},
        {{"pvconv"}, "yes", true},
        {{"pvconv", "--trace"}, nullptr, true},
        {{"pvconv", "--sync", "--trace"}, "0", true},
        {{"pvconv", "--tracer", "-t", "trace"}, nullptr, false},
        // The program's own name is not an option.
        {{"--trace"}, nullptr, false},
    };
    for (const Case& c : cases) {
        std::string described;
        for (const char* arg : c.args) described += std::string(arg) + " ";
        EXPECT_EQ(TraceRequested(static_cast<int>(c.args.size()), c.args.data(), c.variable),
                  c.asked)
            << described << "PVCONV_TRACE=" << (c.variable ? c.variable : "(unset)");
    }
}

namespace {

struct Streams {
    std::string out;
    std::string err;
    std::string log;
};

}  // namespace

class TerminalTraceTest : public ScratchTest {
protected:
    void TearDown() override {
        ShowTraceOnTerminal(false);
        ScratchTest::TearDown();
    }

    // A whole run as a user makes it: start-up, a batch of drawings (one fails, one with
    // possible issues), the simulation, the reversed order, every pattern accepted, and the
    // password page. What went to standard output and error, and the log.
    // The run's drawings and patterns lie in the scratch folder's subfolder run, which is the
    // working folder.
    Streams Run(bool trace, const std::string& run = "run") {
        ShowTraceOnTerminal(trace);
        const std::string folder = MakeDir(run);
        EXPECT_EQ(chdir(folder.c_str()), 0);
        const std::string drawings = folder + "/drawings";
        CopyFixture("batch", drawings);
        const std::string out = MakeDir(run + "/out");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        app = CreateApplication();
        const bool started = app->OnInit();
        if (started) {
            app->steptimer->Stop();
            app->outputdirectoryquestion = [out](const std::string&, std::string& chosen) {
                chosen = out;
                return true;
            };
            Pump(100);
            SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
            ClickButton(ID_CONVERTALL);
            for (int step = 0; step < 10 && !app->wizard->batch.filestoconvert.empty(); ++step) {
                app->wizard->TimerStep();
            }
            Pump(100);
            ClickButton(ID_NEXT);
            ClickButton(ID_SIMULATEPATH);
            for (int step = 0; step < 5; ++step) app->wizard->TimerStep();
            ClickButton(ID_REVERSEORDER);
            for (int pattern = 0; pattern < 5 && !app->wizard->batch.conversions.empty();
                 ++pattern) {
                ClickButton(ID_ACCEPT);
                Pump(50);
            }
            app->mainnotebook->SetSelection(1);
            Pump(100);
        }
        std::fflush(stdout);
        std::fflush(stderr);
        Streams streams;
        streams.out = testing::internal::GetCapturedStdout();
        streams.err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(started);
        if (app && app->logfile) std::fflush(app->logfile);
        streams.log = ReadLog();
        EXPECT_TRUE(app->wizard->batch.conversions.empty()) << "patterns left unaccepted";
        return streams;
    }
};

TEST_F(TerminalTraceTest, ANormalRunWritesNothingOnTheTerminal) {
    const Streams streams = Run(false);
    EXPECT_EQ(streams.out, "");
    EXPECT_EQ(streams.err, "");
    // The log is written as ever.
    EXPECT_NE(streams.log.find("VOVApp::WriteFile()"), std::string::npos) << streams.log;
}

TEST_F(TerminalTraceTest, AskedForTheTraceGoesToStandardOutput) {
    const Streams streams = Run(true);
    EXPECT_EQ(streams.out.rfind("VOVApp::VOVApp()\nVOVApp::OnInit()\n", 0), 0u) << streams.out;
    for (const char* line : {"convertpage2, filestoconvert.size()>0\n", "done with: square.dxf\n",
                             "done with: no_entities_section.dxf\n", "possible issues\n",
                             "VOVApp::OnConvertSimulatePathClick()  Starting simulation\n",
                             "VOVApp::OnConvertReverseOrder()\n"}) {
        EXPECT_NE(streams.out.find(line), std::string::npos) << line << "in:\n" << streams.out;
    }
    EXPECT_EQ(streams.err, "");
}

TEST_F(TerminalTraceTest, TheLogIsTheSameWithOrWithoutTheTrace) {
    std::string quiet = Run(false, "quiet").log;
    DestroyApplication(app);
    app = nullptr;
    // The second run starts as the first did, with no folder remembered.
    std::remove((UserDirs() + "/config/pvconv/pvconv.conf").c_str());
    const std::string traced = Run(true, "traced").log;
    // The runs differ only in their folders' names.
    for (std::size_t at; (at = quiet.find("/quiet/")) != std::string::npos;) {
        quiet.replace(at, 7, "/traced/");
    }
    EXPECT_EQ(quiet, traced);
}

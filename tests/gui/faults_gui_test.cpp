// Faults injected around the two workflows as the user drives them: output folders that
// cannot take a file, a disk that fills up while saving, drawings that vanish, cannot be
// read or are folders, and pattern files cut short. For each the test checks what the user
// is told, that no partial file or temporary file is left anywhere, and that the inputs and
// any earlier output keep their bytes and time stamps.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>

#include "gui/gui_data.h"
#include "gui/gui_fixture.h"
#include "pattern/pattern_writer.h"
#include "ui/find_window.h"
#include "ui/window_ids.h"

namespace {

constexpr char kPassword[] = "s3cret-Passw0rd";
constexpr uid_t kNobody = 65534;
// Room for the first 24 bytes of a file: a full disk as a writer sees it.
constexpr rlim_t kFullDiskBytes = 24;

// While it lives, the process writes under a file size limit (with SIGXFSZ ignored, so a
// write beyond it fails with EFBIG as on a full disk) and, when asked, as a user whom file
// permissions restrict: when the tests run as root the effective user and group become
// nobody, since root ignores permissions and a read-only folder would be no fault at all.
// The destructor restores the user, the limit and the signal's disposition.
class InjectedFault {
public:
    InjectedFault(bool asordinaryuser, rlim_t filesizelimit) {
        if (asordinaryuser && geteuid() == 0) {
            if (setegid(kNobody) != 0) {
                problem_ = "cannot switch the effective group to nobody (65534)";
                return;
            }
            if (seteuid(kNobody) != 0) {
                problem_ = "cannot switch the effective user to nobody (65534)";
                if (setegid(0) != 0) std::perror("setegid");
                return;
            }
            switcheduser_ = true;
        }
        if (filesizelimit != RLIM_INFINITY) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            signalset_ = sigaction(SIGXFSZ, &ignore, &oldaction_) == 0;
            getrlimit(RLIMIT_FSIZE, &oldlimit_);
            const rlimit limit{filesizelimit, oldlimit_.rlim_max};
            limited_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
            if (!limited_) problem_ = "cannot set a file size limit";
        }
    }
    ~InjectedFault() {
        if (limited_) setrlimit(RLIMIT_FSIZE, &oldlimit_);
        if (signalset_) sigaction(SIGXFSZ, &oldaction_, nullptr);
        if (switcheduser_ && (seteuid(0) != 0 || setegid(0) != 0)) std::perror("back to root");
    }
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;

    // Empty when the fault is in place; otherwise why it could not be set up.
    const std::string& problem() const { return problem_; }

private:
    std::string problem_;
    bool switcheduser_ = false;
    bool limited_ = false;
    bool signalset_ = false;
    rlimit oldlimit_{};
    struct sigaction oldaction_ {};
};

// Ends the test binary with a message if the enclosed code is still running after the given
// time: a workflow that hangs on a bad input fails here instead of waiting for CI's timeout.
class Watchdog {
public:
    explicit Watchdog(unsigned seconds) {
        struct sigaction bark {};
        bark.sa_handler = [](int) {
            static const char message[] = "\nfaults_gui_test: the workflow hung, giving up\n";
            if (write(2, message, sizeof message - 1) < 0) _exit(3);
            _exit(2);
        };
        sigaction(SIGALRM, &bark, &old_);
        alarm(seconds);
    }
    ~Watchdog() {
        alarm(0);
        sigaction(SIGALRM, &old_, nullptr);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    struct sigaction old_ {};
};

enum class OutputFault {
    kReadOnly,          // a folder the user may not write to
    kMissing,           // no such folder
    kRegularFile,       // a regular file where the folder should be
    kBelowRegularFile,  // a folder path leading through a regular file: fails for root too
    kFullDisk,          // room for 24 bytes
    kFullDiskOverOld,   // the same, with an earlier file of the same name in the folder
};

struct OutputFaultCase {
    OutputFault fault;
    const char* name;
};

// A fault, its name, and the system's reason that the user is told.
template <typename Fault>
struct ReasonCase {
    Fault fault;
    const char* name;
    int error;
};

template <typename Fault>
void PrintTo(const ReasonCase<Fault>& c, std::ostream* out) {
    *out << c.name;
}

// Folders that cannot take a file.
using FolderFaultCase = ReasonCase<OutputFault>;

constexpr FolderFaultCase kFolderFaults[] = {
    {OutputFault::kReadOnly, "ReadOnlyFolder", EACCES},
    {OutputFault::kMissing, "MissingFolder", ENOENT},
    {OutputFault::kRegularFile, "RegularFileAsFolder", ENOTDIR},
    {OutputFault::kBelowRegularFile, "FolderBelowARegularFile", ENOTDIR},
};

// A disk that fills up can only be found out by writing.
constexpr OutputFaultCase kFullDisks[] = {
    {OutputFault::kFullDisk, "FullDisk"},
    {OutputFault::kFullDiskOverOld, "FullDiskOverAnEarlierFile"},
};

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Cases print by name in failure messages.
void PrintTo(const OutputFaultCase& c, std::ostream* out) { *out << c.name; }

// The faulty output folder, made below work, and what the writing must run under.
struct FaultyOutput {
    std::string path;
    bool asordinaryuser = false;
    rlim_t filesizelimit = RLIM_INFINITY;
    bool fulldisk() const { return filesizelimit != RLIM_INFINITY; }
};

// Makes the output folder for fault; for kFullDiskOverOld oldfile gets earlier content.
FaultyOutput PrepareOutput(OutputFault fault, const std::string& work, const std::string& oldfile) {
    FaultyOutput output{work + "/out"};
    switch (fault) {
        case OutputFault::kReadOnly:
            mkdir(output.path.c_str(), 0755);
            chmod(output.path.c_str(), 0555);
            output.asordinaryuser = true;
            break;
        case OutputFault::kMissing:
            break;
        case OutputFault::kRegularFile:
            WriteFileBytes(output.path, "a file where the output folder should be\n");
            break;
        case OutputFault::kBelowRegularFile:
            WriteFileBytes(work + "/blocker", "a file where a folder should be\n");
            output.path = work + "/blocker/out";
            break;
        case OutputFault::kFullDiskOverOld:
            mkdir(output.path.c_str(), 0755);
            WriteFileBytes(output.path + "/" + oldfile, "an earlier file that must survive\n");
            output.filesizelimit = kFullDiskBytes;
            break;
        case OutputFault::kFullDisk:
            mkdir(output.path.c_str(), 0755);
            output.filesizelimit = kFullDiskBytes;
            break;
    }
    return output;
}

// Empty when code can run as a user whom permissions restrict (or needs not); otherwise why
// not, for a skip message.
std::string OrdinaryUserUnavailable(bool needed) {
    if (!needed) return std::string();
    const InjectedFault probe(true, RLIM_INFINITY);
    return probe.problem();
}

// A drawing of a square, from the batch fixture.
void CopySquare(const std::string& path) {
    WriteFileBytes(path, ReadFileBytes(std::string(PVCONV_TEST_DATA) + "/gui/batch/square.dxf"));
}

// Everything below work but the log, which the program writes all along.
TreeState WorkTree(const std::string& work) {
    TreeState tree = StateOfTree(work);
    tree.erase("pvconv.log");
    return tree;
}

}  // namespace

// The workspace of every case: the batch drawings in drawings/, reachable (like the whole
// scratch directory) by the ordinary user some cases run as.
class GuiFaultTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        chmod(Work().c_str(), 0755);
        drawings = Work() + "/drawings";
        CopyFixture("batch", drawings);
        for (const std::string& name : DirectoryOrder(drawings)) {
            chmod((drawings + "/" + name).c_str(), 0644);
        }
    }

    // Lists drawings on the first page and runs the whole batch with output as the answer to
    // the output folder question; inbetween (after the start, before the first step) may
    // damage the inputs. Returns the files of the batch in order.
    std::vector<std::string> RunBatch(const std::string& output,
                                      const std::function<void()>& inbetween = nullptr,
                                      bool asordinaryuser = false) {
        outputanswer = output;
        SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
        const std::vector<std::string> files = ListItems(ID_CONVERTFILELIST);
        ClickButton(ID_CONVERTALL);
        EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE2);
        if (inbetween) inbetween();
        InjectedFault fault(asordinaryuser, RLIM_INFINITY);
        if (!fault.problem().empty()) {
            ADD_FAILURE() << fault.problem();
            return files;
        }
        const Watchdog watchdog(20);
        for (std::size_t step = 0; step < files.size(); ++step) app->wizard->TimerStep();
        return files;
    }

    // The status text of a finished batch whose files ended as outcomes says.
    static std::string BatchStatus(const std::vector<std::string>& files,
                                   const std::map<std::string, std::string>& outcomes,
                                   const std::string& summary) {
        std::string status;
        for (const std::string& file : files) {
            status += "Processing: '" + file + "'... " + outcomes.at(file);
        }
        return status + summary;
    }

    // patterns/ holding two good pattern files, Rose.pvp (3 points) and TULIP.PVP (5 points).
    std::string MakePatterns() const {
        const std::string patterns = MakeDir("patterns");
        WriteSamplePattern(patterns + "/Rose.pvp", "Rose", 3);
        WriteSamplePattern(patterns + "/TULIP.PVP", "Tulip", 5);
        return patterns;
    }

    std::string LogText() const {
        std::fflush(app->logfile);
        return ReadLog();
    }

    std::string drawings;
};

// An output folder that cannot take a file is refused when it is chosen, with the system's
// reason, on both pages; the question comes again, and a writable folder is taken.
class FolderFaultTest : public GuiFaultTest, public testing::WithParamInterface<FolderFaultCase> {
protected:
    void SetUp() override {
        GuiFaultTest::SetUp();
        const std::string why = OrdinaryUserUnavailable(GetParam().fault == OutputFault::kReadOnly);
        if (!why.empty()) GTEST_SKIP() << why;
        faulty = PrepareOutput(GetParam().fault, Work(), "");
        good = MakeDir("good");
        chmod(good.c_str(), 0777);  // writable by the ordinary user too
        outputanswers = {faulty.path, good};
    }

    std::string RefusalMessage() const {
        return "Patterns cannot be written into '" + faulty.path +
               "': " + std::strerror(GetParam().error) + ".\nPlease choose another folder.";
    }

    FaultyOutput faulty;
    std::string good;
};

TEST_P(FolderFaultTest, TheConversionRefusesItWhenItIsChosen) {
    SelectDirectory(ID_CONVERTDIRCONTROL, drawings);
    const TreeState before = WorkTree(Work());
    SeenDialog refused;
    {
        InjectedFault fault(faulty.asordinaryuser, RLIM_INFINITY);
        ASSERT_EQ(fault.problem(), "");
        wxTEST_DIALOG(ClickButton(ID_CONVERTALL), ExpectMessage(wxID_OK, &refused));
    }
    EXPECT_EQ(refused.caption, "Output Folder");
    EXPECT_EQ(refused.message, RefusalMessage());
    EXPECT_EQ(outputquestions, (std::vector<std::string>{"", faulty.path}));
    EXPECT_EQ(app->outputdir, good);
    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE2);
    EXPECT_EQ(WorkTree(Work()), before);

    // Cancel at the second question cancels the batch.
    app->wizard->ShowPage(ID_CONVERTPAGE1);
    outputanswers = {faulty.path, std::nullopt};
    {
        InjectedFault fault(faulty.asordinaryuser, RLIM_INFINITY);
        wxTEST_DIALOG(ClickButton(ID_CONVERTALL), ExpectMessage(wxID_OK));
    }
    EXPECT_EQ(app->wizard->currentpage, ID_CONVERTPAGE1);
    EXPECT_EQ(app->outputdir, good);
    EXPECT_EQ(WorkTree(Work()), before);
}

TEST_P(FolderFaultTest, ProtectionRefusesItWhenItIsChosen) {
    const std::string patterns = MakePatterns();
    ChooseMenu(*app, ID_MENUPASSWORD);
    SelectDirectory(ID_PASSWORDDIRCONTROL, patterns);
    const TreeState before = WorkTree(Work());
    SeenDialog refused, box;
    {
        InjectedFault fault(faulty.asordinaryuser, RLIM_INFINITY);
        ASSERT_EQ(fault.problem(), "");
        wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL), ExpectPassword(kPassword, wxID_OK),
                      ExpectMessage(wxID_OK, &refused), ExpectMessage(wxID_OK, &box));
    }
    EXPECT_EQ(refused.caption, "Output Folder");
    EXPECT_EQ(refused.message, RefusalMessage());
    EXPECT_EQ(box.caption, "Complete");
    EXPECT_EQ(box.message, "2 patterns protected");
    std::vector<std::string> written = DirectoryOrder(good);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"Rose.pvp", "TULIP.PVP"}));
    TreeState after = WorkTree(Work());
    after.erase("good/Rose.pvp");
    after.erase("good/TULIP.PVP");
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(GuiFaults, FolderFaultTest, testing::ValuesIn(kFolderFaults),
                         CaseName<FolderFaultCase>);

namespace {

// Output folders that go bad after they were chosen, when the first pattern is accepted.
enum class SaveFault { kFullDisk, kFullDiskOverOld, kTurnedReadOnly, kRemoved };

using SaveFaultCase = ReasonCase<SaveFault>;

constexpr SaveFaultCase kSaveFaults[] = {
    {SaveFault::kFullDisk, "FullDisk", EFBIG},
    {SaveFault::kFullDiskOverOld, "FullDiskOverAnEarlierFile", EFBIG},
    {SaveFault::kTurnedReadOnly, "FolderTurnedReadOnly", EACCES},
    {SaveFault::kRemoved, "FolderRemoved", ENOENT},
};

}  // namespace

// A save that fails is not passed off as done: Accept says why at once, the pattern stays
// pending and nothing is left on disk; Yes and another folder save it there.
class SaveFaultTest : public GuiFaultTest, public testing::WithParamInterface<SaveFaultCase> {};

TEST_P(SaveFaultTest, AcceptSaysWhyKeepsThePatternAndAnotherFolderSavesIt) {
    const SaveFaultCase& c = GetParam();
    const bool asordinaryuser = c.fault == SaveFault::kTurnedReadOnly;
    const std::string why = OrdinaryUserUnavailable(asordinaryuser);
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string out = MakeDir("out");
    RunBatch(out);
    ASSERT_EQ(app->wizard->batch.totalconversions, 3);
    ClickButton(ID_NEXT);
    ASSERT_EQ(app->wizard->currentpage, ID_CONVERTPAGE3);
    const std::string name = app->wizard->batch.conversions.front().name;
    const std::string path = out + "/" + name + ".pvp";

    rlim_t limit = RLIM_INFINITY;
    switch (c.fault) {
        case SaveFault::kFullDiskOverOld:
            WriteFileBytes(path, "an earlier file that must survive\n");
            limit = kFullDiskBytes;
            break;
        case SaveFault::kFullDisk:
            limit = kFullDiskBytes;
            break;
        case SaveFault::kTurnedReadOnly:
            chmod(out.c_str(), 0555);
            break;
        case SaveFault::kRemoved:
            rmdir(out.c_str());
            break;
    }
    const TreeState before = WorkTree(Work());
    SeenDialog box;
    {
        InjectedFault fault(asordinaryuser, limit);
        if (!fault.problem().empty()) GTEST_SKIP() << fault.problem();
        // Over an earlier pattern the user is asked first, and says yes.
        if (c.fault == SaveFault::kFullDiskOverOld) {
            wxTEST_DIALOG(ClickButton(ID_ACCEPT), ExpectMessage(wxID_YES),
                          ExpectMessage(wxID_NO, &box));
        } else {
            wxTEST_DIALOG(ClickButton(ID_ACCEPT), ExpectMessage(wxID_NO, &box));
        }
    }
    const std::string reason = std::strerror(c.error);
    EXPECT_EQ(box.caption, "Error Saving Pattern");
    EXPECT_EQ(box.message, "The pattern '" + name + "' could not be saved as '" + path + "':\n" +
                               reason +
                               "\n\nThe pattern is kept, not saved. Do you want to choose "
                               "another output folder?");
    EXPECT_EQ(app->wizard->batch.conversions.size(), 3u);
    EXPECT_EQ(app->wizard->batch.conversions.front().name, name);
    EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 0/3");
    EXPECT_FALSE(IsEnabled(ID_NEXT));
    EXPECT_TRUE(IsEnabled(ID_ACCEPT));
    EXPECT_EQ(TextOf(ID_CONVERTOVERVIEW), "Completed Conversion for: '" + name +
                                              "'\nError writing pattern file to: '" + path +
                                              "': " + reason + "\n");
    // No pattern, no partial pattern and no temporary file anywhere; the drawings and an
    // earlier pattern of the same name keep their bytes and time stamps.
    EXPECT_EQ(WorkTree(Work()), before);

    if (limit != RLIM_INFINITY) {
        // With room on the disk again, Accept once more saves it where it was meant to go.
        if (c.fault == SaveFault::kFullDiskOverOld) {
            wxTEST_DIALOG(ClickButton(ID_ACCEPT), ExpectMessage(wxID_YES));
        } else {
            ClickButton(ID_ACCEPT);
        }
        EXPECT_TRUE(FileExists(path));
    } else {
        // With the folder still bad, another folder takes it.
        const std::string other = MakeDir("other");
        chmod(other.c_str(), 0777);
        outputanswers = {other};
        InjectedFault fault(asordinaryuser, RLIM_INFINITY);
        wxTEST_DIALOG(ClickButton(ID_ACCEPT), ExpectMessage(wxID_YES));
        EXPECT_TRUE(FileExists(other + "/" + name + ".pvp"));
    }
    EXPECT_EQ(app->wizard->batch.conversions.size(), 2u);
    EXPECT_EQ(LabelOf(ID_COMPLETED), "Completed: 1/3");
}

INSTANTIATE_TEST_SUITE_P(GuiFaults, SaveFaultTest, testing::ValuesIn(kSaveFaults),
                         CaseName<SaveFaultCase>);

// A drawing that cannot be converted when its turn comes: its status line ends without an
// outcome, the batch converts the others and saves them, and the drawings stay as they were.
namespace {

struct InputFaultCase {
    const char* name;
    void (*prepare)(const std::string& drawing);  // before the listing
    void (*damage)(const std::string& drawing);   // after the batch started
    bool asordinaryuser;
    const char* reason;  // the reader's message, %s standing for the drawing's path
};

const InputFaultCase kInputFaults[] = {
    {"RemovedBetweenListingAndConversion", [](const std::string& drawing) { CopySquare(drawing); },
     [](const std::string& drawing) { EXPECT_EQ(unlink(drawing.c_str()), 0); }, false,
     "DxfLib::Parse(%s) Unable to open file"},
    {"FolderNamedLikeADrawing",
     [](const std::string& drawing) { EXPECT_EQ(mkdir(drawing.c_str(), 0755), 0); }, nullptr, false,
     "DxfLib::Parse() Unable to find the ENTITIES line, not a Dxf file"},
    {"Unreadable",
     [](const std::string& drawing) {
         CopySquare(drawing);
         EXPECT_EQ(chmod(drawing.c_str(), 0), 0);
     },
     nullptr, true, "DxfLib::Parse(%s) Unable to open file"},
};

void PrintTo(const InputFaultCase& c, std::ostream* out) { *out << c.name; }

// The reasons of a protection box that opens with opening and then names each of names,
// one a line, as "name: reason"; a failed expectation when it does not.
std::vector<std::string> NamedReasons(const std::string& message, const std::string& opening,
                                      const std::vector<std::string>& names) {
    std::vector<std::string> reasons;
    EXPECT_EQ(message.substr(0, opening.size()), opening);
    std::size_t at = opening.size();
    for (const std::string& name : names) {
        EXPECT_EQ(message.compare(at, name.size() + 2, name + ": "), 0) << message;
        const std::size_t end = std::min(message.find('\n', at), message.size());
        const std::size_t from = std::min(at + name.size() + 2, end);
        reasons.push_back(message.substr(from, end - from));
        at = end + 1;
    }
    EXPECT_GE(at, message.size()) << message;
    return reasons;
}

}  // namespace

class ConversionInputFaultTest : public GuiFaultTest,
                                 public testing::WithParamInterface<InputFaultCase> {};

TEST_P(ConversionInputFaultTest, TheBatchGoesOnWithTheOtherDrawings) {
    const InputFaultCase& c = GetParam();
    const std::string why = OrdinaryUserUnavailable(c.asordinaryuser);
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string drawing = drawings + "/x.dxf";
    c.prepare(drawing);
    const std::string out = MakeDir("out");
    TreeState inputs;
    const std::vector<std::string> files = RunBatch(
        out,
        [&] {
            if (c.damage) c.damage(drawing);
            inputs = StateOfTree(drawings);
        },
        c.asordinaryuser);
    ASSERT_EQ(files.size(), 5u);

    // The failed drawing gets its own line with the reader's reason, and the last line
    // counts how the files ended.
    std::map<std::string, std::string> outcomes = kBatchOutcomes;
    std::string reason = c.reason;
    if (reason.find("%s") != std::string::npos) reason.replace(reason.find("%s"), 2, drawing);
    outcomes["x.dxf"] = "Conversion failed: " + reason + "\n";
    EXPECT_EQ(TextOf(ID_CONVERTSTATUS),
              BatchStatus(files, outcomes,
                          "Finished 5 files: 2 converted, 1 with possible issues, 2 failed, "
                          "please hit 'Next'\n"));
    EXPECT_EQ(StatusBarText(), "");
    EXPECT_EQ(app->wizard->batch.totalconversions, 3);
    EXPECT_TRUE(IsEnabled(ID_NEXT));
    EXPECT_EQ(StateOfTree(drawings), inputs);
    EXPECT_TRUE(DirectoryOrder(out).empty());

    ClickButton(ID_NEXT);
    ClickButton(ID_ACCEPTALL);
    std::vector<std::string> saved = DirectoryOrder(out);
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (std::vector<std::string>{"TRIANGLE_IN_CAPITALS.pvp", "square.pvp",
                                               "two_squares_apart.pvp"}));
    EXPECT_EQ(StateOfTree(drawings), inputs);
}

INSTANTIATE_TEST_SUITE_P(GuiFaults, ConversionInputFaultTest, testing::ValuesIn(kInputFaults),
                         CaseName<InputFaultCase>);

// The password page's protection onto a disk that fills up: the final box names every file,
// and the disk is as before.
class PasswordOutputFaultTest : public GuiFaultTest,
                                public testing::WithParamInterface<OutputFaultCase> {
protected:
    void SetUp() override {
        GuiFaultTest::SetUp();
        patterns = MakePatterns();
        ChooseMenu(*app, ID_MENUPASSWORD);
        SelectDirectory(ID_PASSWORDDIRCONTROL, patterns);
    }

    std::string patterns;
};

TEST_P(PasswordOutputFaultTest, ProtectAllNamesEveryFileAndLeavesNothingBehind) {
    const FaultyOutput output = PrepareOutput(GetParam().fault, Work(), "Rose.pvp");
    outputanswer = output.path;
    const std::vector<std::string> listed = ListItems(ID_PASSWORDFILELIST);
    ASSERT_EQ(listed.size(), 2u);
    const TreeState before = WorkTree(Work());

    SeenDialog box;
    {
        InjectedFault fault(output.asordinaryuser, output.filesizelimit);
        if (!fault.problem().empty()) GTEST_SKIP() << fault.problem();
        // Over an earlier copy the user is asked first, and says yes.
        if (FileExists(output.path + "/Rose.pvp")) {
            wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL), ExpectPassword(kPassword, wxID_OK),
                          ExpectMessage(wxID_YES), ExpectMessage(wxID_OK, &box));
        } else {
            wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL), ExpectPassword(kPassword, wxID_OK),
                          ExpectMessage(wxID_OK, &box));
        }
    }

    EXPECT_EQ(box.caption, "Error");
    // Each file is named with the reason, in the box itself.
    const std::vector<std::string> reasons = NamedReasons(
        box.message, "0 of 2 patterns encoded with password. These files could not be protected:\n",
        listed);
    for (const std::string& reason : reasons) {
        EXPECT_EQ(reason, "The pattern file could not be written") << box.message;
    }
    EXPECT_EQ(WorkTree(Work()), before);
}

INSTANTIATE_TEST_SUITE_P(GuiFaults, PasswordOutputFaultTest, testing::ValuesIn(kFullDisks),
                         CaseName<OutputFaultCase>);

// Pattern files cut short at the lengths where the layout changes, among good files: the good
// ones are protected byte for byte, each cut one is named in the final box and leaves no copy.
TEST_F(GuiFaultTest, PatternsCutShortAreNamedAndOnlyTheGoodOnesProtected) {
    const std::string patterns = MakePatterns();
    // 64 points from (0, 0): the points chunk's size field is 256 (00 01 00 00).
    WriteSamplePattern(patterns + "/Long.pvp", "Long", 64);
    const std::string full = ReadFileBytes(patterns + "/Long.pvp");
    const std::size_t namesize = 4, pointsize = 8 * 64;
    const std::size_t points = 40 + namesize;  // the first point's offset
    const std::size_t comments = points + pointsize;
    ASSERT_EQ(full.size(), comments + 8 + 6 + 8);  // comments chunk "sample", end chunk
    // Cut there, the file ends in the bytes 01 00 00 00 00 00 00 00 (the size field's last
    // three bytes and the first point's), which a look at the last 8 bytes alone takes for
    // the end chunk.
    const std::size_t endchunklookalike = points + 5;
    ASSERT_EQ(full.substr(endchunklookalike - 8, 8), std::string("\1\0\0\0\0\0\0\0", 8));

    const std::size_t lengths[] = {0,
                                   1,
                                   15,  // within the magic
                                   16,  // the magic alone
                                   23,
                                   24,  // the header alone
                                   28,
                                   32 + namesize / 2,  // within the name
                                   32 + namesize,      // before the points chunk
                                   points - 4,         // before the points' size field
                                   points,             // before the first point
                                   endchunklookalike,
                                   points + pointsize / 2 + 3,  // within the points
                                   comments,                    // before the comments chunk
                                   comments + 8 + 3,            // within the comments
                                   full.size() - 8,             // without its end chunk
                                   full.size() - 1};
    std::vector<std::string> cut;
    std::string lookalike;
    for (std::size_t length : lengths) {
        char name[32];
        std::snprintf(name, sizeof name, "Long-cut-%03zu.pvp", length);
        cut.push_back(name);
        if (length == endchunklookalike) lookalike = name;
        WriteFileBytes(patterns + "/" + name, full.substr(0, length));
    }
    ChooseMenu(*app, ID_MENUPASSWORD);
    SelectDirectory(ID_PASSWORDDIRCONTROL, patterns);
    const std::vector<std::string> listed = ListItems(ID_PASSWORDFILELIST);
    ASSERT_EQ(listed.size(), 3 + cut.size());
    const TreeState inputs = StateOfTree(patterns);
    outputanswer = MakeDir("protected");

    SeenDialog box;
    wxTEST_DIALOG(ClickButton(ID_PASSWORDPROTECTALL), ExpectPassword(kPassword, wxID_OK),
                  ExpectMessage(wxID_OK, &box));

    std::vector<std::string> failed;
    for (const std::string& name : listed) {
        if (name.find("-cut-") != std::string::npos) failed.push_back(name);
    }
    EXPECT_EQ(box.caption, "Error");
    // Each cut file is named with why it cannot be protected.
    const std::vector<std::string> reasons =
        NamedReasons(box.message,
                     "3 of " + std::to_string(listed.size()) +
                         " patterns encoded with password. These files could not be protected:\n",
                     failed);
    for (const std::string& reason : reasons) EXPECT_FALSE(reason.empty()) << box.message;
    EXPECT_NE(box.message.find(lookalike + ": The pattern file is damaged"), std::string::npos)
        << box.message;
    std::vector<std::string> written = DirectoryOrder(*outputanswer);
    std::sort(written.begin(), written.end());
    const std::vector<std::string> good = {"Long.pvp", "Rose.pvp", "TULIP.PVP"};
    EXPECT_EQ(written, good);
    for (const std::string& name : good) {
        EXPECT_EQ(ReadFileBytes(*outputanswer + "/" + name),
                  ProtectedCopy(inputs.at(name).bytes, kPassword))
            << name;
    }
    EXPECT_EQ(StateOfTree(patterns), inputs);
    const std::string log = LogText();
    for (const std::string& name : failed) {
        EXPECT_NE(log.find("VOVApp::PasswordProtect() encountered error with: '" + patterns + "/" +
                           name + "'\n"),
                  std::string::npos)
            << name;
    }
    EXPECT_NE(log.find("VOVApp::SetPatternPassword() The pattern file is damaged (points chunk at "
                       "offset 36 has an impossible size 256): " +
                       patterns + "/" + lookalike + "\n"),
              std::string::npos)
        << log;
}

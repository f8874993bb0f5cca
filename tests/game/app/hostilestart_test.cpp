#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/os/tempfolder.h"
#include "tests/support/childprocess.h"
#include "tests/support/startedgame.h"
#include "tests/support/testpaths.h"

namespace {

namespace fs = std::filesystem;

// The built game started as a new user would start it, in a home of its own, on a copy of the program folder whose
// data a test spoils first.
class HostileStart : public ::testing::Test {
protected:
    void SetUp() override {
        // In the build folder: the program is hard-linked beside its copied data.
        temp_ = std::make_unique<host_test::TempFolder>(fs::current_path());
        ASSERT_FALSE(temp_->path().empty());
        root_ = temp_->path();
        fs::create_directories(root_ / "program");
        fs::create_directories(root_ / "home");
        std::error_code linked;
        fs::create_hard_link(BRASSMOOR_EXECUTABLE, Program(), linked);
        if (linked) fs::copy_file(BRASSMOOR_EXECUTABLE, Program());
        fs::copy(fs::path(BRASSMOOR_ASSETS), root_ / "program/assets", fs::copy_options::recursive);
    }
    void TearDown() override { temp_.reset(); }

    fs::path Program() const { return root_ / "program/brassmoor"; }
    fs::path Assets() const { return root_ / "program/assets"; }
    fs::path Log() const { return root_ / "home/data/Wrenfield Games/Brassmoor/logfile.txt"; }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs the game headless until it closes itself; its exit code, or -1 when a signal ended it or it hung.
    int Run(const fs::path& dataHome, const std::string& options = "headlessseconds=0.05") {
        const std::string err = (root_ / "stderr.txt").string();
        const int code =
            test_support::RunChild(Program().string(), {"--multiple", "options=" + options},
                                   test_support::WithStartedGameRendering(
                                       {"HOME=" + (root_ / "home").string(), "XDG_DATA_HOME=" + dataHome.string(),
                                        "SDL_VIDEODRIVER=" + videoDriver_, "SDL_AUDIODRIVER=dummy"}),
                                   {}, err, 120);
        stderr_ = Read(err);
        return code;
    }
    int Run() { return Run(root_ / "home/data"); }

    std::unique_ptr<host_test::TempFolder> temp_;

    fs::path root_;
    std::string stderr_;
    std::string videoDriver_ = "offscreen";
};

TEST_F(HostileStart, SpoiledSettingsAreRefusedAndSaidInTheLog) {
    const std::string good = Read(Assets() / "settings.xml");
    std::string deep = "<settings>";
    for (int i = 0; i < 40000; ++i) deep += "<a>";
    struct Case {
        const char* what;
        std::string settings;
        const char* logged;
    };
    const Case cases[] = {
        {"nested 40000 deep", deep, "XML ::assets/settings.xml refused: elements nested more than 256 deep"},
        {"cut short", good.substr(0, good.size() - 3), "Settings: ::assets/settings.xml is not well-formed XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(Assets() / "settings.xml", std::ios::binary) << c.settings;
        EXPECT_EQ(Run(), 0) << stderr_;
        EXPECT_NE(Read(Log()).find(c.logged), std::string::npos) << Read(Log());
    }
}

TEST_F(HostileStart, FifosNamedLikeDataFilesDoNotBlockStartUp) {
    fs::remove(Assets() / "settings.xml");
    ASSERT_EQ(mkfifo((Assets() / "settings.xml").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((Assets() / "data.vtp").c_str(), 0644), 0);
    EXPECT_EQ(Run(), 0) << stderr_;
    const std::string log = Read(Log());
    EXPECT_NE(log.find("assets/settings.xml is not a regular file"), std::string::npos) << log;
    EXPECT_NE(log.find("assets/data.vtp is not a regular file"), std::string::npos) << log;
}

// The high-score file is read as the player manager starts: a FIFO there is refused at once, not waited on.
TEST_F(HostileStart, AFifoAsTheHighScoreFileDoesNotBlockStartUp) {
    const fs::path user = root_ / "home/data/Wrenfield Games/Brassmoor";
    fs::create_directories(user);
    ASSERT_EQ(mkfifo((user / "hiscore.dat").c_str(), 0600), 0);
    EXPECT_EQ(Run(), 0) << stderr_;
    const std::string log = Read(Log());
    EXPECT_NE(log.find("hiscore.dat is not a regular file"), std::string::npos) << log;
}

// A game dialog that makes no game window (empty, or only blanks) would leave a blank screen: the game says so and
// goes back; opened at once (play=1), it then ends.
TEST_F(HostileStart, AGameDialogWithoutAGameWindowIsLoggedNotLeftBlank) {
    // A first start makes the player's folder; a game that ends within its first frames of a first start stops
    // LeakSanitizer's exit check.
    ASSERT_EQ(Run(), 0) << stderr_;
    for (const char* dialog : {"", "\n  -- nothing here\n", "MakeDialog{ Text{ name = 'lonely', text = 'x' } }"}) {
        SCOPED_TRACE(dialog);
        std::ofstream(Assets() / "scripts/game.lua", std::ios::binary) << dialog;
        fs::remove(Log());
        EXPECT_EQ(Run(root_ / "home/data", "headlessseconds=20&play=1"), 0) << stderr_;
        const std::string log = Read(Log());
        EXPECT_NE(log.find("Game: the dialog scripts/game.lua made no game window; it is closed"), std::string::npos)
            << log;
    }
}

// Without its main menu the game has nothing left for the player: a menu file that fails (an error, or a run that
// never ends) ends the game with a message and a failing exit code, rather than leave the intro's last frame waiting
// for ever. (Here the intro closes itself at once; the game's own waits for a click or 70 seconds.)
TEST_F(HostileStart, AMainMenuThatCannotBeBuiltEndsTheGameSayingWhy) {
    ASSERT_EQ(Run(), 0) << stderr_;
    std::ofstream(Assets() / "scripts/intro.lua", std::ios::binary) << "PostMessage(CreateCloseMessage())\n";
    const struct {
        const char* menu;
        const char* reason;
    } cases[] = {
        {"while true do end", "the run was stopped: it went past its budget"},
        {"MakeDialog{ Text{ name = 'half' } } error('the menu is broken')", "the menu is broken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        std::ofstream(Assets() / "scripts/mainmenu.lua", std::ios::binary) << c.menu;
        fs::remove(Log());
        EXPECT_EQ(Run(root_ / "home/data", "headlessuntilclosed=1&luainstructions=10000000"), 3) << stderr_;
        const std::string said = "Brassmoor cannot go on: the main menu (scripts/mainmenu.lua) cannot be built: ";
        EXPECT_NE(stderr_.find(said), std::string::npos) << stderr_;
        EXPECT_NE(stderr_.find(c.reason), std::string::npos) << stderr_;
        EXPECT_NE(Read(Log()).find(said), std::string::npos) << Read(Log());
    }
}

TEST_F(HostileStart, AnUnwritableUserFolderStopsTheGameAndSaysWhy) {
    // A file where the data folder should be: no folder can be made below it, whatever the user's rights.
    std::ofstream(root_ / "home/blocked") << "a file";
    EXPECT_NE(Run(root_ / "home/blocked"), 0);
    EXPECT_NE(stderr_.find("Brassmoor cannot run: its user data folder " + (root_ / "home/blocked").string()),
              std::string::npos)
        << stderr_;
    EXPECT_NE(Read(root_ / "program/logfile.txt").find("cannot run"), std::string::npos);
}

// A log file the game cannot open does not silence it: stderr says which file and why, then carries the log.
// A folder where the file should be stops the file whatever the user's rights.
TEST_F(HostileStart, ALogFileThatCannotBeOpenedSendsTheLogToStderr) {
    fs::create_directories(Log());
    EXPECT_EQ(Run(), 0) << stderr_;
    const std::string said =
        "The log file " + Log().string() + " could not be opened: Is a directory; the log goes to stderr.";
    const std::size_t reason = stderr_.find(said);
    ASSERT_NE(reason, std::string::npos) << stderr_;
    EXPECT_NE(stderr_.find(": Start-up: platform data, data folders and debug log", reason), std::string::npos)
        << stderr_;
    EXPECT_NE(stderr_.find(": Shutdown: platform", reason), std::string::npos) << stderr_;
    EXPECT_TRUE(fs::is_directory(Log()));
}

TEST_F(HostileStart, AVideoDriverThatWillNotStartIsExplainedInTheLog) {
    videoDriver_ = "nosuchdriver";
    EXPECT_NE(Run(), 0);
    const std::string log = Read(Log());
    const std::size_t reason = log.find("Windowing: SDL video could not start: nosuchdriver not available");
    const std::size_t failure = log.find("Framework: the main window could not be made");
    ASSERT_NE(reason, std::string::npos) << log << "\nstderr:\n" << stderr_;
    ASSERT_NE(failure, std::string::npos) << log;
    EXPECT_LT(reason, failure) << log;
    // The game's start says which step stopped it, and ends non-zero rather than showing an empty window.
    EXPECT_NE(log.find("Game init: the display mode could not be set"), std::string::npos) << log;
}

}  // namespace

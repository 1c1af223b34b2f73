/*
 * Exercises the debugging Console over a local socket pair: one end is the console's client
 * descriptor, and the test reads and writes the other end as the peer. Commands are looked up by
 * name and sub-command and called the way a transport would. The tests cover how answers are cut
 * into pieces, how input is read, the command table and help text, and which commands wait for a
 * scheduler update. They also cover simulated touches, base64 uploads into the writable folder and
 * the bounded queue of log lines. TearDown always runs one more update, so work queued in one test
 * cannot run during the next.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestPaths.h"

using dk::Console;

namespace {

// One call of the touch handler, recorded so tests can check phase, touch id and point in order.
struct TouchRecord {
    Console::TouchPhase phase;
    std::intptr_t id;
    float x;
    float y;
};

class ConsoleTest : public ::testing::Test {
protected:
    // A stream pair by default; openPair can swap in another socket type within a test.
    void SetUp() override { openPair(SOCK_STREAM); }

    void TearDown() override {
        // Updating before closePair lets any deferred answer still go to an open descriptor.
        update();  // nothing queued may outlive the test
        closePair();
        console = nullptr;
    }

    void openPair(int type) {
        // Any earlier pair is closed first, so loops that call openPair for each case do not leak
        // descriptors.
        closePair();
        ASSERT_EQ(::socketpair(AF_UNIX, type, 0, fds), 0);
        consoleFd = fds[0];
        peerFd = fds[1];
    }

    void closePair() {
        for (int& fd : fds) {
            // Each slot is reset to -1 so a second close skips it; tests that close a descriptor
            // themselves also set its slot to -1.
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    }

    void update() { dk::Director::getInstance()->getScheduler()->update(0.0f); }

    // Everything the console has sent so far.
    std::string received() {
        std::string text;
        char chunk[4096];
        for (;;) {
            // MSG_DONTWAIT makes recv return at once when nothing is waiting, so this collects
            // only what was already sent; 0 (peer closed) or -1 (nothing left) ends the loop.
            ssize_t n = ::recv(peerFd, chunk, sizeof(chunk), MSG_DONTWAIT);
            if (n <= 0) break;
            text.append(chunk, static_cast<size_t>(n));
        }
        return text;
    }

    void peerSends(const std::string& text) {
        ASSERT_EQ(::send(peerFd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    }

    // Runs a command, or a sub-command when one is named, the way a transport would.
    void run(const std::string& name, const std::string& sub, const std::string& args) {
        const Console::Command* command = console->getCommand(name);
        ASSERT_NE(command, nullptr) << name;
        // A command with a sub-command named by the empty string is run through it even when no
        // sub-command is asked for, so a bare command reaches its default handler.
        if (!sub.empty() || command->getSubCommand("") != nullptr) {
            command = command->getSubCommand(sub);
            ASSERT_NE(command, nullptr) << name << " " << sub;
        }
        ASSERT_TRUE(command->callback) << name << " " << sub;
        command->callback(consoleFd, args);
    }

    void recordTouches() {
        console->setTouchHandler([this](Console::TouchPhase phase, std::intptr_t id, float x, float y) {
            touches.push_back({phase, id, x, y});
        });
    }

    // Each test object builds its own console, which TearDown releases.
    dk::RefPtr<Console> console = dk::RefPtr<Console>::adopt(new Console());
    int fds[2] = {-1, -1};
    int consoleFd = -1;
    int peerFd = -1;
    std::vector<TouchRecord> touches;
};

// ---- output -----------------------------------------------------------------------------------------

TEST_F(ConsoleTest, SendTextRefusesExactlyThePrompt) {
    // sendText refuses a buffer equal to the two-byte prompt: it reports to stderr, sends nothing
    // and returns 0. A longer buffer that only starts with the prompt is sent whole.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Console::sendText(consoleFd, "> ", 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad parameter error: a buffer is the prompt string.\n");
    EXPECT_EQ(received(), "");

    testing::internal::CaptureStderr();
    EXPECT_EQ(Console::sendText(consoleFd, "> x", 3), 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(received(), "> x");
    EXPECT_EQ(Console::sendText(consoleFd, "", 0), 0);
}

TEST_F(ConsoleTest, LongAnswerGoesOutIn512BytePieces) {
    openPair(SOCK_SEQPACKET);  // keeps the boundary of every send
    std::string answer(1300, 'a');
    for (size_t i = 0; i < answer.size(); ++i) answer[i] = static_cast<char>('a' + i % 26);
    // 1300 bytes go out as 512 + 512 + 276; the letters cycle through the alphabet, so the joined
    // text also proves the pieces arrive in order.
    EXPECT_EQ(Console::sendText(consoleFd, answer.data(), answer.size()), 1300);

    std::vector<size_t> sizes;
    std::string joined;
    char record[2048];
    ssize_t n;
    while ((n = ::recv(peerFd, record, sizeof(record), MSG_DONTWAIT)) > 0) {
        sizes.push_back(static_cast<size_t>(n));
        joined.append(record, static_cast<size_t>(n));
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{512, 512, 276}));
    EXPECT_EQ(joined, answer);
}

TEST_F(ConsoleTest, SendTextStopsAtTheFirstFailedSend) {
    ::close(peerFd);
    // The slot is cleared too, so closePair does not close the descriptor again.
    fds[1] = peerFd = -1;
    std::string answer(1300, 'x');
    // The peer is gone: a failure, not SIGPIPE.
    EXPECT_EQ(Console::sendText(consoleFd, answer.data(), answer.size()), -1);
    // sendFormat fails the same way and returns -1.
    EXPECT_EQ(Console::sendFormat(consoleFd, "%s", answer.c_str()), -1);
}

TEST_F(ConsoleTest, SendFormatCutsLongOutput) {
    std::string big(20000, 'z');
    // 20000 bytes of output are cut to 16385, the most one sendFormat call sends here.
    EXPECT_EQ(Console::sendFormat(consoleFd, "%s", big.c_str()), 16385);
    EXPECT_EQ(received(), std::string(16385, 'z'));
}

// ---- input ------------------------------------------------------------------------------------------

TEST_F(ConsoleTest, ReadBytes) {
    struct Case {
        const char* input;
        bool closeAfter;
        size_t max;
        int64_t result;
        bool more;
        const char* stored;
    };
    // A line stops at its newline, which is stored but not counted. A read that fills max bytes
    // reports more. A closed stream returns 0 even though the bytes it read are stored.
    const Case cases[] = {
        {"ab\nrest", false, 10, 2, false, "ab\n"},  // the newline is stored but not counted
        {"abcdef", false, 4, 4, true, "abcd"},
        {"ab", true, 10, 0, false, "ab"},  // end of stream
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        openPair(SOCK_STREAM);
        peerSends(c.input);
        if (c.closeAfter) ::shutdown(peerFd, SHUT_WR);
        char buffer[16] = {0};
        // more starts opposite to the expected value, so the check proves readBytes wrote it.
        bool more = !c.more;
        EXPECT_EQ(Console::readBytes(consoleFd, buffer, c.max, &more), c.result);
        EXPECT_EQ(more, c.more);
        EXPECT_EQ(std::string(buffer), c.stored);
    }
    char buffer[4];
    bool more = true;
    // An invalid descriptor returns -1 and clears more.
    EXPECT_EQ(Console::readBytes(-1, buffer, 4, &more), -1);
    EXPECT_FALSE(more);
}

TEST(ConsoleTextTest, SplitAndIsNumber) {
    // Empty pieces between two separators are kept, a trailing separator adds none, and an empty
    // text gives no pieces.
    EXPECT_EQ(Console::split("tap 10 20", ' '), (std::vector<std::string>{"tap", "10", "20"}));
    EXPECT_EQ(Console::split("a  b ", ' '), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Console::split("", ' '), std::vector<std::string>{});

    struct Case {
        const char* text;
        bool number;
    };
    // Signed and exponent forms count as numbers; any leading or trailing space, stray letter or
    // empty text does not.
    const Case cases[] = {{"10", true},  {"-2.5", true}, {"1e3", true}, {"2x", false},
                          {" 2", false}, {"", false},    {"x", false},  {"2 ", false}};
    for (const Case& c : cases) EXPECT_EQ(Console::isNumber(c.text), c.number) << '"' << c.text << '"';
}

// ---- command table ----------------------------------------------------------------------------------

TEST_F(ConsoleTest, HelpListsTheFifteenCommandsInOrderWithTabs) {
    // The empty sub-command name reaches help's default handler, as run() does for any command
    // that has one.
    run("help", "", "");
    const std::string text = received();
    const std::string title = "\nAvailable commands:\n";
    ASSERT_EQ(text.compare(0, title.size(), title), 0);

    const char* names[] = {"allocator",  "config",     "debugmsg",   "director", "exit",  "fileutils", "fps",    "help",
                           "projection", "resolution", "scenegraph", "texture",  "touch", "upload",    "version"};
    // The title is cut off first, so the remaining lines are exactly one per command in
    // alphabetical order.
    std::vector<std::string> lines = Console::split(text.substr(title.size()), '\n');
    ASSERT_EQ(lines.size(), 15u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string name = names[i];
        // Names of 8 or more characters get two tabs, shorter ones three, so the help texts line
        // up; an extra tab would fail the check below.
        const std::string tabs(name.size() >= 8 ? 2 : 3, '\t');
        const std::string head = "\t" + name + tabs;
        SCOPED_TRACE(lines[i]);
        ASSERT_EQ(lines[i].compare(0, head.size(), head), 0);
        EXPECT_NE(lines[i][head.size()], '\t');
    }
    // The help text of version ends in a space, which the exact comparison keeps.
    EXPECT_EQ(lines[14], "\tversion\t\t\tprint version string ");
    EXPECT_EQ(lines[2],
              "\tdebugmsg\t\tWhether or not to forward the debug messages on the console. "
              "Args: [-h | help | on | off | ]");
}

TEST_F(ConsoleTest, DirectAnswers) {
    run("version", "", "");
    EXPECT_EQ(received(), "dk-engine-1.0\n");
    // Without allocator diagnostics built in, the command answers with how to enable them.
    run("allocator", "", "");
    EXPECT_EQ(received(),
              "allocator diagnostics not available. DK_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in dkConfig\n");
    run("debugmsg", "", "");
    EXPECT_EQ(received(), "Debug message is: off\n");
}

TEST_F(ConsoleTest, CommandRegisteredAgainIsReplacedWhole) {
    ASSERT_NE(console->getCommand("fps")->getSubCommand("on"), nullptr);
    int calls = 0;
    // Adding a command under an existing name replaces it whole, so old sub-commands such as on
    // disappear.
    Console::Command replacement("fps", "new help", [&](int, const std::string&) { ++calls; });
    replacement.addSubCommand({"only", "the one sub-command"});
    console->addCommand(replacement);

    const Console::Command* fps = console->getCommand("fps");
    EXPECT_EQ(fps->help, "new help");
    EXPECT_EQ(fps->subCommands.size(), 1u);
    EXPECT_NE(fps->getSubCommand("only"), nullptr);
    EXPECT_EQ(fps->getSubCommand("on"), nullptr);
    fps->callback(consoleFd, "");
    EXPECT_EQ(calls, 1);

    // addSubCommand replaces a sub-command of the same name; for an unknown command it does
    // nothing and creates no command.
    console->addSubCommand("fps", {"only", "replaced"});
    EXPECT_EQ(console->getCommand("fps")->getSubCommand("only")->help, "replaced");
    console->addSubCommand("no-such-command", {"x", "y"});
    EXPECT_EQ(console->getCommand("no-such-command"), nullptr);
}

// Handlers may run off the engine thread, so whatever touches engine state waits for an update.
TEST_F(ConsoleTest, EngineStateIsOnlyTouchedInsideAnUpdate) {
    struct Case {
        const char* name;
        const char* sub;
        const char* answerAfterUpdate;  // null: checked only for ending with the prompt
    };
    // None of these answer before the update: each command only leaves its work for the scheduler.
    // Some answers end with the prompt and others do not, so the null cases check only the ending.
    const Case cases[] = {
        {"fps", "", "FPS is: off\n"},
        {"projection", "", "Current projection: 3d\n"},
        {"config", "", nullptr},
        {"fileutils", "", nullptr},
        {"scenegraph", "", "\nTotal Nodes: 0\n> "},
        {"texture", "", "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n> "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.name, c.sub, "");
        EXPECT_EQ(received(), "");
        update();
        const std::string text = received();
        if (c.answerAfterUpdate)
            EXPECT_EQ(text, c.answerAfterUpdate);
        else
            EXPECT_EQ(text.substr(text.size() - 2), "> ");
    }
}

// A search path pointing at a temporary folder puts cached.txt into the full path cache, which the
// fileutils command then prints.
TEST_F(ConsoleTest, FileUtilsFlushWaitsForTheEngineThread) {
    dk::FileUtils* files = dk::FileUtils::getInstance();
    std::string dir = dk::test::makeTempDir("console-flush");
    std::ofstream(dir + "/cached.txt") << "x";
    std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({dir + "/"});
    ASSERT_FALSE(files->resolveFullPath("cached.txt").empty());

    run("fileutils", "", "");
    update();
    EXPECT_NE(received().find("\nFull Path Cache:\ncached.txt -> " + dir + "/cached.txt\n"), std::string::npos);

    run("fileutils", "flush", "flush");
    // flush only queues its work: the cache keeps its single entry until the next update.
    EXPECT_EQ(files->getFullPathCache().size(), 1u);
    update();
    EXPECT_TRUE(files->getFullPathCache().empty());
    // The shared search paths are restored so later tests see the old ones.
    files->setSearchPaths(saved);
}

TEST_F(ConsoleTest, SceneGraphListsTheRunningSceneTree) {
    dk::Scene* scene = dk::Scene::create();
    dk::Node* child = dk::Node::create();
    dk::Node* grandchild = dk::Node::create();
    child->addChild(grandchild);
    scene->addChild(child);
    scene->addChild(dk::Node::create());
    // The scene, its camera, the child, the grandchild and the second node make up the five nodes
    // counted below.
    dk::Director::getInstance()->runWithScene(scene);
    dk::Director::getInstance()->drawScene();

    run("scenegraph", "", "");
    update();
    std::vector<std::string> lines = Console::split(received(), '\n');
    // The scene's default camera is its first child.
    ASSERT_EQ(lines.size(), 8u);
    // The listing opens with an empty line, and each depth adds one dash before the space: none
    // for the scene, one for its three children, two for the grandchild.
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1].substr(0, 1), " ");
    EXPECT_EQ(lines[2].substr(0, 2), "- ");
    EXPECT_EQ(lines[3].substr(0, 2), "- ");
    EXPECT_EQ(lines[4].substr(0, 3), "-- ");
    EXPECT_EQ(lines[5].substr(0, 2), "- ");
    EXPECT_EQ(lines[6], "Total Nodes: 5");
    EXPECT_EQ(lines[7], "> ");
}

TEST_F(ConsoleTest, ExitClosesTheDescriptor) {
    run("exit", "", "");
    fds[0] = -1;  // closed by the command
    char c;
    // recv returning 0 means the peer sees an orderly close.
    EXPECT_EQ(::recv(peerFd, &c, 1, 0), 0);
}

// ---- simulated touches ------------------------------------------------------------------------------

TEST_F(ConsoleTest, TapQueuesBeginAndEndAtThePoint) {
    recordTouches();
    // The tap only queues its touches; they reach the handler at the next update with one shared
    // id, and nothing is sent back.
    run("touch", "tap", "tap 10 20");
    EXPECT_TRUE(touches.empty());
    update();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, Console::TouchPhase::Begin);
    EXPECT_EQ(touches[1].phase, Console::TouchPhase::End);
    EXPECT_EQ(touches[0].id, touches[1].id);
    for (const TouchRecord& t : touches) {
        EXPECT_EQ(t.x, 10.0f);
        EXPECT_EQ(t.y, 20.0f);
    }
    EXPECT_EQ(received(), "");
}

TEST_F(ConsoleTest, MalformedTouchArgumentsAreRefused) {
    recordTouches();
    // Too few numbers, a non-numeric or extra argument, and an empty field from a double space all
    // draw the same answer and queue no touch.
    const std::pair<const char*, const char*> cases[] = {
        {"tap", "tap 10"},        {"tap", "tap 1 2 2x"},      {"tap", "tap 1 2 3"},
        {"swipe", "swipe 1 2 3"}, {"swipe", "swipe 1 2 3 y"}, {"swipe", "swipe 1  2 3 4"},
    };
    for (const auto& [sub, args] : cases) {
        SCOPED_TRACE(args);
        run("touch", sub, args);
        EXPECT_EQ(received(), "touch: invalid arguments.\n");
    }
    update();
    EXPECT_TRUE(touches.empty());
}

TEST_F(ConsoleTest, SwipePaths) {
    struct Case {
        const char* args;
        std::vector<std::pair<float, float>> points;  // begin, moves, end
    };
    const float twoThirds = 2.0f / 3.0f;
    // Tracing 0 0 4 2: with 4, 3 and 2 steps of x left, y grows by 2/4, 2/3 and 2/2, about 2.17 at
    // x 3, before the end lands on (4, 2). When the long distance is 1, as in 1 0.5 or 2 2 1 1,
    // only begin and end are sent.
    const Case cases[] = {
        {"swipe 0 0 5 0", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        // The short axis steps by its distance over the long distance still left, so the path bends
        // away from the straight line; the end is always the given point.
        {"swipe 0 0 4 2", {{0, 0}, {1, 0.5f}, {2, 0.5f + twoThirds}, {3, 0.5f + twoThirds + 1.0f}, {4, 2}}},
        {"swipe 3 4 3 0", {{3, 4}, {3, 3}, {3, 2}, {3, 1}, {3, 0}}},
        {"swipe 0 0 1 0.5", {{0, 0}, {1, 0.5f}}},
        {"swipe 2 2 1 1", {{2, 2}, {1, 1}}},
    };
    recordTouches();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        touches.clear();
        run("touch", "swipe", c.args);
        update();
        ASSERT_EQ(touches.size(), c.points.size());
        for (size_t i = 0; i < touches.size(); ++i) {
            // The first touch must be Begin, the last End and every one between them Move.
            const Console::TouchPhase phase = i == 0 ? Console::TouchPhase::Begin
                : i + 1 == touches.size()            ? Console::TouchPhase::End
                                                     : Console::TouchPhase::Move;
            EXPECT_EQ(touches[i].phase, phase) << i;
            EXPECT_EQ(touches[i].id, touches[0].id);
            EXPECT_FLOAT_EQ(touches[i].x, c.points[i].first) << i;
            EXPECT_FLOAT_EQ(touches[i].y, c.points[i].second) << i;
        }
    }
}

TEST_F(ConsoleTest, TouchesNeverReseedTheCGenerator) {
    // The same seed must give the same next number after both commands, so running them neither
    // reseeds nor draws from the C generator.
    std::srand(1234);
    const int expected = std::rand();
    std::srand(1234);
    run("touch", "tap", "tap 1 1");
    run("touch", "swipe", "swipe 0 0 3 3");
    EXPECT_EQ(std::rand(), expected);
}

// ---- upload -----------------------------------------------------------------------------------------

class ConsoleUploadTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The console takes the writable path once per process, at its first upload.
        static const std::string dir = dk::test::makeTempDir("console-upload") + "/";
        uploadDir = dir;
        dk::FileUtils* files = dk::FileUtils::getInstance();
        savedWritable = files->getWritablePath();
        // Each test points the writable path at that folder, and TearDown puts the previous one
        // back.
        files->setWritablePath(uploadDir);
    }
    void TearDown() override {
        dk::FileUtils::getInstance()->setWritablePath(savedWritable);
        ConsoleTest::TearDown();
    }

    // The request is sent before upload runs, so the command finds it already waiting on the
    // socket.
    std::string upload(const std::string& input) {
        peerSends(input);
        run("upload", "", "");
        return received();
    }

    static std::string fileContents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string uploadDir;
    std::string savedWritable;
};

TEST_F(ConsoleUploadTest, WritesDecodedGroupsIntoTheWritableFolder) {
    struct Case {
        const char* input;
        const char* file;
        const char* contents;
    };
    const Case cases[] = {
        {"whole.bin QUJDRA==\n", "whole.bin", "ABCD"},
        {"partial.bin QUJDRA\n", "partial.bin", "ABC"},  // the trailing partial group is not written
        {"ended.bin QUJD", "ended.bin", "ABC"},  // end of stream instead of a newline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        openPair(SOCK_STREAM);
        std::string input = c.input;
        peerSends(input);
        // Without a newline, the peer's write side is shut down so the upload sees end of stream
        // instead of waiting for more.
        if (input.back() != '\n') ::shutdown(peerFd, SHUT_WR);
        run("upload", "", "");
        // Each successful upload answers OK.
        EXPECT_EQ(received(), "OK\n");
        EXPECT_EQ(fileContents(uploadDir + c.file), c.contents);
    }
}

TEST_F(ConsoleUploadTest, RefusesForbiddenNameCharacters) {
    // The check on uploadDir + "bad" catches a file written under only the part of the name before
    // the forbidden character.
    const char forbidden[] = {':', '/', '\\', '?', '%', '*', '<', '>', '"', '|', '\r', '\n', '\t'};
    for (char c : forbidden) {
        SCOPED_TRACE(static_cast<int>(c));
        openPair(SOCK_STREAM);
        const std::string name = std::string("bad") + c + "name";
        EXPECT_EQ(upload(name + " QUJD\n"), "upload: invalid file name!\n");
        EXPECT_FALSE(std::filesystem::exists(uploadDir + "bad"));
    }
}

TEST_F(ConsoleUploadTest, BadGroupStopsAndLeavesNoFile) {
    // An invalid group stops the upload, and no file of that name remains.
    EXPECT_EQ(upload("broken.bin QUJDQU!!QUJD\n"), "upload: invalid base64 data!\n");
    EXPECT_FALSE(std::filesystem::exists(uploadDir + "broken.bin"));
}

// A device that refuses every write: the upload answers an error and removes what it opened.
TEST_F(ConsoleUploadTest, FailedWriteStopsAndLeavesNoFile) {
    const std::string link = uploadDir + "full.bin";
    std::error_code ignored;
    std::filesystem::remove(link, ignored);
    // A link to /dev/full opens, but every write to it fails for lack of space; afterwards the
    // link itself is gone too.
    std::filesystem::create_symlink("/dev/full", link);
    EXPECT_EQ(upload("full.bin QUJDRA==\n"), "upload: can't write file!\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST_F(ConsoleUploadTest, UnopenableFileIsAnswered) {
    std::filesystem::create_directory(uploadDir + "folder");
    // A directory of that name cannot be opened as a file, and this answer lacks the upload:
    // prefix the other errors carry.
    EXPECT_EQ(upload("folder QUJD\n"), "can't create file!\n");
}

// ---- debug strings ----------------------------------------------------------------------------------

TEST_F(ConsoleTest, LogLinesAreQueuedInABoundedRingWhileTheSwitchIsOn) {
    // Log lines reach the console only while debugmsg is on, so nothing is queued before the
    // switch.
    dk::setLogConsole(console);
    dk::log("before the switch");
    EXPECT_TRUE(console->getDebugStrings().empty());

    run("debugmsg", "on", "on");
    run("debugmsg", "", "");
    EXPECT_EQ(received(), "Debug message is: on\n");
    for (int i = 0; i < 10000; ++i) dk::log("line %d", i);
    std::vector<std::string> lines = console->getDebugStrings();
    // After 10000 lines only the newest kDebugStringCapacity remain, oldest first, each with its
    // newline.
    ASSERT_EQ(lines.size(), Console::kDebugStringCapacity);
    EXPECT_EQ(lines.back(), "line 9999\n");
    EXPECT_EQ(lines.front(), "line " + std::to_string(10000 - Console::kDebugStringCapacity) + "\n");

    run("debugmsg", "off", "off");
    dk::log("after the switch");
    // Once the switch is off, new lines are dropped but the queued ones stay.
    EXPECT_EQ(console->getDebugStrings().back(), "line 9999\n");
    // Detaching the console keeps later log calls from reaching it after this test ends.
    dk::unsetLogConsole(console);
}

TEST_F(ConsoleTest, LogLinesFromManyThreadsAreQueuedSafely) {
    dk::setLogConsole(console);
    run("debugmsg", "on", "on");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) dk::log("thread %d line %d", t, i);
        });
    }
    for (std::thread& thread : threads) thread.join();
    // 4 threads of 100 lines each give 400 entries, none lost.
    EXPECT_EQ(console->getDebugStrings().size(), 400u);
    dk::unsetLogConsole(console);
}

}  // namespace

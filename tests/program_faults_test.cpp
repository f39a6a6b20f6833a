// The program's faults, each run against the real program in a scratch
// directory: what it refuses, how it tells each failure, that the earlier
// working copy survives a failed run and that no temporary file is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

// Declared here because POSIX leaves that to the program; posix_spawn below takes it, so the child
// runs with the test's own environment.
extern char** environ;

namespace hytra {
namespace {

// Compared whole with the program's standard error, so spacing, line order and the last newline
// count: a change to the program's usage must be made here too.
constexpr const char* kUsage =
    "Usage: hytra [--encoding NAME] [--no-markers] DOCUMENT\n"
    "       hytra --index DOCUMENT\n"
    "       hytra [OPTIONS] --print TOPIC DOCUMENT\n"
    "       hytra [OPTIONS] --dump DOCUMENT\n"
    "       hytra --list ARCHIVE\n"
    "       hytra --help | -h | --version\n";

// GoogleTest builds a new fixture for each test, so no test sees another's files. Run is static
// and passes no directory; its relative names work because the current directory is the scratch
// one.
struct ProgramFaults : ::testing::Test {
  testing::ScratchDir dir;
  std::string earlier;  // the working copy before the faulty run

  // A good run first leaves a known TMPGUIDE as the yardstick for later checks. A failed ASSERT
  // here keeps the test body from running without one.
  void SetUp() override {
    dir.Write("a.guide", "@NODE alpha\nalpha text\n@ENDNODE\n");
    dir.Write("b.guide", "@NODE beta\nbeta text\n@ENDNODE\n");
    ASSERT_EQ(Run("\"$H\" --index a.guide >/dev/null").status, 0);
    earlier = dir.Read("TMPGUIDE");
    // "@NODE alpha" is 5 + 1 + 5 = 11 characters, so this shows that the copy came from a.guide.
    ASSERT_EQ(earlier.substr(0, 11), "@NODE alpha");
  }
  // Runs a shell command with $H naming the program, in the scratch
  // directory.
  static testing::CommandResult Run(const std::string& command) {
    // H is exported so that a nested sh -c sees it too. The text "; }" follows the command, which
    // therefore must not be empty or end in "&": the shell would reject "{ ; }". The path stands
    // in single quotes and so must hold none.
    return testing::RunCommand("H='" + std::string(HYTRA_BINARY) + "'; export H; { " + command +
                               "; }");
  }
  // The files of the scratch directory, one a line, hidden ones included.
  std::string Listing() const { return testing::RunCommand("ls -A '" + dir.Path() + "'").out; }
  // The earlier working copy is as it was, and nothing but it was added.
  void ExpectEarlierWorkingCopy(const std::string& other_files) const {
    // Compares contents, so a run that rewrote the file with the same bytes passes as well.
    EXPECT_EQ(dir.Read("TMPGUIDE"), earlier);
    // The order is that of ls sorting by byte value, capitals before small letters. Names in
    // other_files must therefore sort after b.guide, each ended by a newline. A leftover temporary
    // file would show up as an extra line.
    EXPECT_EQ(Listing(), "TMPGUIDE\na.guide\nb.guide\n" + other_files);
  }
  // `in` is the directory the program runs in, not the document's, and `reason` is the system's
  // English error text.
  std::string CannotWrite(const std::string& in, const std::string& reason) const {
    return "hytra: Hytra cannot write the working copy TMPGUIDE in " + in + ": " + reason + ".\n";
  }
};

TEST_F(ProgramFaults, RefusalsAndFailuresAreToldAndLeaveTheWorkingCopy) {
  // Most messages give the full path, made by putting the directory before the name as typed:
  // sub/../TMPGUIDE keeps its "..". The "not a valid Hytra file" messages give the name just as
  // typed.
  const std::string d = dir.Path();
  const std::string file = "hytra: Hytra file ";
  struct Case {
    std::string what;
    // Must exit with 0, or the test stops there.
    std::string setup;  // shell commands run first
    // Root reads files whatever their mode, so the unreadable document is opened as user 65534
    // when the test runs as root. The setup's chmod 755 on the directory lets that user reach the
    // file.
    std::string command;
    std::string err;
    // Names in the order ls gives them; each must also stand in the rm command that ends the loop.
    std::string added;  // files the setup adds to the directory
  };
  // truncate makes a sparse file of 2147483648 bytes, the first size refused, without filling the
  // disk. POSIX counts ulimit -f in blocks of 512 bytes, so 100 blocks are 51200 bytes. head -c
  // counts for each file separately, so long.guide gets 300000 zero bytes after a.guide and is
  // well past that limit.
  const Case cases[] = {
      {"the working copy as the document", "", "\"$H\" --index TMPGUIDE",
       file + d + "/TMPGUIDE is the working copy TMPGUIDE itself; it is left as it is.\n", ""},
      {"the working copy by another path", "mkdir sub", "\"$H\" --print alpha sub/../TMPGUIDE",
       file + d + "/sub/../TMPGUIDE is the working copy TMPGUIDE itself; it is left as it is.\n",
       "sub\n"},
      {"a symbolic link to the working copy", "ln -s TMPGUIDE link.guide",
       "\"$H\" --index link.guide",
       file + d + "/link.guide is the working copy TMPGUIDE itself; it is left as it is.\n",
       "link.guide\n"},
      {"a hard link to the working copy", "ln TMPGUIDE hard.guide", "\"$H\" --index hard.guide",
       file + d + "/hard.guide is the working copy TMPGUIDE itself; it is left as it is.\n",
       "hard.guide\n"},
      {"a missing document", "", "\"$H\" --index missing.guide",
       file + d + "/missing.guide not found.\n", ""},
      {"a document in a missing folder", "", "\"$H\" --index a.guide/x",
       file + d + "/a.guide/x not found.\n", ""},
      {"a directory", "mkdir folder.guide", "\"$H\" --index folder.guide",
       file + d + "/folder.guide is a directory.\n", "folder.guide\n"},
      {"an endless device", "", "\"$H\" --index /dev/zero",
       file + "/dev/zero is neither a file nor a pipe.\n", ""},
      {"a random device", "", "\"$H\" --print alpha /dev/urandom",
       file + "/dev/urandom is neither a file nor a pipe.\n", ""},
      {"a file of 2 GiB", "truncate -s 2G big.guide", "\"$H\" --index big.guide",
       file + d + "/big.guide is too large: a document must be smaller than 2 GiB.\n",
       "big.guide\n"},
      {"an endless pipe past the file-size limit", "",
       "cat /dev/zero | (ulimit -f 64; \"$H\" --index /dev/stdin)",
       CannotWrite(d, "File too large"), ""},
      {"a document past the file-size limit", "head -c 300000 a.guide /dev/zero > long.guide",
       "(ulimit -f 100; \"$H\" --index long.guide)", CannotWrite(d, "File too large"),
       "long.guide\n"},
      {"an empty document", ": > empty.guide", "\"$H\" --index empty.guide >/dev/null",
       "hytra: empty.guide is not a valid Hytra file.\n", "empty.guide\n"},
      {"a document without @NODE", "printf '@DATABASE \"D\"\\ntext\\n' > text.guide",
       "\"$H\" --print alpha text.guide", "hytra: text.guide is not a valid Hytra file.\n",
       "text.guide\n"},
      {"a file of the system without topics", "", "\"$H\" --index /proc/cpuinfo >/dev/null",
       "hytra: /proc/cpuinfo is not a valid Hytra file.\n", ""},
      {"an unreadable document", "echo x > secret.guide; chmod 000 secret.guide; chmod 755 .",
       "if [ \"$(id -u)\" = 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "
       "\"$H\" --index \"$PWD/secret.guide\"; else \"$H\" --index \"$PWD/secret.guide\"; fi",
       file + d + "/secret.guide cannot be read: Permission denied.\n", "secret.guide\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty setup would make Run build "{ ; }", a syntax error, so it is skipped.
    if (!c.setup.empty()) {
      ASSERT_EQ(Run(c.setup).status, 0);
    }
    const testing::CommandResult r = Run(c.command);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    ExpectEarlierWorkingCopy(c.added);
    // Clears what the setups made, so that the next listing starts from the three files of SetUp.
    // Removing the symbolic or hard link leaves TMPGUIDE itself in place, and -f passes over names
    // that this case did not make.
    Run("rm -rf sub link.guide hard.guide folder.guide big.guide long.guide secret.guide "
        "empty.guide text.guide");
  }
}

TEST_F(ProgramFaults, OutputThatCannotBeWrittenIsAnError) {
  struct Case {
    std::string command;
    std::string err;
  };
  // /dev/full fails each write with "No space left on device". ">&-" closes descriptor 1, and
  // since open hands out the lowest free number, a file opened later could become standard output;
  // hence the look at the working copy below.
  const Case cases[] = {
      {"\"$H\" --index a.guide >/dev/full", "hytra: write error: No space left on device\n"},
      {"\"$H\" --print alpha a.guide >/dev/full", "hytra: write error: No space left on device\n"},
      {"\"$H\" --index a.guide >&-", "hytra: write error: Bad file descriptor\n"},
      {"\"$H\" --print alpha a.guide >&-", "hytra: write error: Bad file descriptor\n"},
      {"\"$H\" --help >/dev/full", "hytra: write error: No space left on device\n"},
      {"\"$H\" -h >/dev/full", "hytra: write error: No space left on device\n"},
      {"\"$H\" --version >/dev/full", "hytra: write error: No space left on device\n"},
      {"\"$H\" --help >&-", "hytra: write error: Bad file descriptor\n"},
      {"\"$H\" --version >&-", "hytra: write error: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const testing::CommandResult r = Run(c.command);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    // Nothing of the output went anywhere else, the working copy included.
    EXPECT_EQ(dir.Read("TMPGUIDE"), earlier);
  }
  // A large output fails as a small one does.
  std::string many;
  // About 249 KB of source. Buffered output that is small may fail only at the last flush, while a
  // large one fails midway, so both paths are tried.
  for (int i = 0; i < 20000; ++i) many += "@NODE n" + std::to_string(i) + "\n";
  dir.Write("many.guide", many);
  const testing::CommandResult r = Run("\"$H\" --index many.guide >/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "hytra: write error: No space left on device\n");
  // A file-size limit that the working copy of a document keeps within, and
  // its index does not.
  std::string topics;
  // Ten lines of 9 bytes and ninety of 10 make 990 bytes, within the 4 blocks of 512 bytes (2048)
  // allowed below.
  for (int i = 0; i < 100; ++i) topics += "@NODE n" + std::to_string(i) + "\n";
  dir.Write("topics.guide", topics);
  const testing::CommandResult limited =
      Run("(ulimit -f 4; \"$H\" --index topics.guide >index.json)");
  EXPECT_EQ(limited.status, 1);
  // Passing the limit raises SIGXFSZ, which by default kills the process; this message appears
  // only if the signal does not.
  EXPECT_EQ(limited.err, "hytra: write error: File too large\n");
}

TEST_F(ProgramFaults, ControlBytesOfNamesInMessagesShowAsHex) {
  const std::string d = dir.Path();
  struct Case {
    std::string command;
    std::string err;
  };
  // The shell's printf turns the octal escapes into raw bytes: \033 is 0x1b and \233 is 0x9b, a
  // control byte above ASCII. The expected text holds a backslash, an x and two digits instead.
  // $(...) drops newlines only at the end, so the one before ".guide" survives.
  const Case cases[] = {
      {"\"$H\" --print \"$(printf '\\033]2;x\\007')\" a.guide",
       "hytra: Hytra topic '\\x1b]2;x\\x07' not found.\n"},
      {"\"$H\" --index \"$(printf 'b\\033[2J\\233.guide')\"",
       "hytra: Hytra file " + d + "/b\\x1b[2J\\x9b.guide not found.\n"},
      {"\"$H\" --dump \"$(printf 'tab\\tline\\n.guide')\"",
       "hytra: Hytra file " + d + "/tab\\x09line\\x0a.guide not found.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const testing::CommandResult r = Run(c.command);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(ProgramFaults, AMissingArgumentPrintsTheUsage) {
  // Besides missing arguments, the list has surplus ones, empty ones and a single blank, which are
  // refused alike.
  for (const char* args : {"", "--index", "--print alpha", "--index a.guide b.guide",
                           "--print alpha a.guide b.guide", "''", "' '", "--index ''",
                           "--dump", "--dump ''", "--dump a.guide b.guide", "--list",
                           "--list ''", "--list a.lha b.lha"}) {
    SCOPED_TRACE(args);
    const testing::CommandResult r = Run(std::string("\"$H\" ") + args + " </dev/null");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kUsage);
    ExpectEarlierWorkingCopy("");
  }
  // A usage that cannot be written still fails, and does not turn up on
  // standard output instead.
  for (const char* redirection : {"2>/dev/full", "2>&-"}) {
    SCOPED_TRACE(redirection);
    const testing::CommandResult r = Run(std::string("\"$H\" --index ") + redirection);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(ProgramFaults, ConcurrentRunsEachReadTheirOwnCopy) {
  // These two runs, one after the other, give the outputs that the parallel runs must match.
  const std::string a = Run("\"$H\" --index a.guide").out;
  const std::string b = Run("\"$H\" --index b.guide").out;
  ASSERT_NE(a.find("alpha"), std::string::npos);
  ASSERT_NE(b.find("beta"), std::string::npos);
  // Fifty runs share one directory and one TMPGUIDE. A plain wait returns 0 whatever the runs
  // returned, so a failure is seen in the error text or in a differing .out file.
  const testing::CommandResult r =
      Run("for i in $(seq 25); do \"$H\" --index a.guide > a$i.out & "
          "\"$H\" --index b.guide > b$i.out & done; wait");
  EXPECT_EQ(r.err, "");
  for (int i = 1; i <= 25; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dir.Read("a" + std::to_string(i) + ".out"), a);
    EXPECT_EQ(dir.Read("b" + std::to_string(i) + ".out"), b);
  }
  // The dot needs one more character, so TMPGUIDE itself is not counted. grep -c exits with 1 when
  // it counts 0, so the printed number is compared and not the status.
  EXPECT_EQ(Run("ls -A | grep -c '^TMPGUIDE.'").out, "0\n");
}

// Mounts need a user and mount namespace of their own; where none can be
// made the test says so and is skipped (as root, modes alone would not make
// a directory read-only).
bool CanMount() { return testing::RunCommand("unshare -rm true").status == 0; }

TEST_F(ProgramFaults, AnUnwritableCurrentDirectoryIsNamedWithItsReason) {
  if (!CanMount()) GTEST_SKIP() << "unshare -rm is not allowed here: no mount to test with";
  const std::string d = dir.Path();
  struct Case {
    std::string what;
    // Runs inside the new mount namespace and goes away with it. It stands within single quotes,
    // so it must contain none.
    std::string mount;
    std::string err;
  };
  const Case cases[] = {
      {"a read-only directory", "mount --bind -o ro place place",
       CannotWrite(d + "/place", "Read-only file system")},
      {"a full disk", "mount -t tmpfs -o size=16k tmpfs place",
       CannotWrite(d + "/place", "No space left on device")},
  };
  // 200000 bytes cannot fit the 16 KiB tmpfs, so the write fails partway.
  dir.Write("long.guide", std::string(200000, 'x'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run("mkdir place && cp a.guide place/keep").status, 0);
    // The cd comes after the mount, since a shell already in place would stay in the directory
    // underneath. The status is echoed because ls, coming last, sets the exit status of the shell.
    const testing::CommandResult r =
        Run("unshare -rm sh -c '" + c.mount + " && cd place && \"$H\" --index \"" + d +
            "/long.guide\"; echo status $?; ls -A'");
    EXPECT_EQ(r.err, c.err);
    // The tmpfs hides keep, so its listing is empty; the read-only bind shows it. A temporary file
    // left behind would appear in either.
    EXPECT_EQ(r.out, "status 1\n" + std::string(c.what == "a full disk" ? "" : "keep\n"));
    Run("rm -rf place");
  }
}

TEST_F(ProgramFaults, ARemovedCurrentDirectoryIsNamedWithItsReason) {
  // The shell removes the directory it stands in, so the document needs its full path. Linux marks
  // such a directory with " (deleted)" in /proc/self/cwd, and creating a file there fails with "No
  // such file or directory".
  const std::string d = dir.Path();
  const testing::CommandResult r =
      Run("mkdir gone && cd gone && rmdir ../gone && \"$H\" --index \"" + d + "/a.guide\"");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, CannotWrite(d + "/gone (deleted)", "No such file or directory"));
  ExpectEarlierWorkingCopy("");
}

// A run reading a pipe that stalls after 3 MB, stopped by a signal while its
// temporary file is open: before any topic, and after its topics have been
// found.
TEST_F(ProgramFaults, AnInterruptedConversionLeavesNoTemporaryFile) {
  struct Case {
    int sig;
    std::string head;  // what the pipe gives before the 3 MB of text
  };
  const Case cases[] = {{SIGTERM, ""},
                        {SIGINT, ""},
                        {SIGHUP, ""},
                        {SIGTERM, "@NODE one \"One\"\ntext\n@NODE two\n"},
                        {SIGINT, "@NODE one\n@{\" Two \" link two}\n"}};
  for (const Case& c : cases) {
    const int sig = c.sig;
    SCOPED_TRACE(std::to_string(sig) + " after " + c.head);
    int feed[2];
    ASSERT_EQ(::pipe(feed), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, feed[0], STDIN_FILENO);
    // The child must not hold the writing end, or it would keep its own input from ever ending.
    posix_spawn_file_actions_addclose(&actions, feed[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The test's own signal mask and dispositions are not the child's.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    // Ignored signals stay ignored across exec: under nohup, for one, the child would otherwise
    // ignore SIGHUP.
    posix_spawnattr_setsigdefault(&attr, &all);
    // Without these flags posix_spawn disregards the mask and the default set given above.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // argv wants writable char pointers, so the arguments live in local strings that outlast the
    // spawn.
    std::string bin = HYTRA_BINARY;
    std::string opt = "--index";
    std::string doc = "/dev/stdin";
    char* argv[] = {bin.data(), opt.data(), doc.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &actions, &attr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(feed[0]);
    ASSERT_EQ(::write(feed[1], c.head.data(), c.head.size()), static_cast<ssize_t>(c.head.size()));
    const std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 3; ++i) {
      // 3 MB is far more than a pipe holds by default, so these blocking writes return only after
      // the program has read most of it.
      ASSERT_EQ(::write(feed[1], chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    }
    // The temporary file exists once the conversion is under way.
    bool started = false;
    // Polls for at least 5 seconds, 500 tries of 10 ms, since the file appears at a moment the
    // test cannot know.
    for (int tries = 0; tries < 500 && !started; ++tries) {
      started = Run("ls -A | grep -q '^TMPGUIDE.'").status == 0;
      if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(started);
    ASSERT_EQ(::kill(pid, sig), 0);
    int status = 0;
    // The writing end is still open here, so the program cannot have ended because its input did.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(feed[1]);
    // Ended by the signal, as the caller expects.
    EXPECT_TRUE(WIFSIGNALED(status));
    // WTERMSIG has a meaning only for a child that a signal ended.
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    ExpectEarlierWorkingCopy("");
  }
}

}  // namespace
}  // namespace hytra

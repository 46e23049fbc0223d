// The platform's start-up, run as its own process from elsewhere and without a display.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/platform/test_png.h"

namespace {

// The sanitizer build's leak check lists the suppressions it used on stderr, which these tests
// read as the probe's own.
const bool kQuietSuppressions = [] {
  const char* lsan = std::getenv("LSAN_OPTIONS");
  const std::string options = lsan && *lsan ? std::string(lsan) + ":" : std::string();
  return setenv("LSAN_OPTIONS", (options + "print_suppressions=0").c_str(), 1) == 0;
}();

struct ProbeRun {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the probe through the shell from the system's temporary folder, `env` before it and
// `wrapper` (a tracer) between.
ProbeRun Probe(const std::string& env, const std::string& wrapper = "") {
  const std::string out = testpng::TempPath("probe.out"), err = testpng::TempPath("probe.err");
  const std::string command =
      "cd /tmp && env " + env + " " + wrapper + " '" STARTUP_PROBE "' >'" + out + "' 2>'" + err + "'";
  ProbeRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = Slurp(out);
  run.err = Slurp(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

std::string ProbeFolder() {
  std::string path = STARTUP_PROBE;
  return path.substr(0, path.rfind('/'));
}

TEST(StartupTest, RunsInTheExecutablesFolderWhereverItIsStartedFrom) {
  const ProbeRun run = Probe("");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("cwd=" + ProbeFolder() + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("window=1"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("gone-window-survived=1"), std::string::npos) << run.out << run.err;
}

TEST(StartupTest, RefusesToRunWithoutADisplayInOneLineOfItsOwn) {
  for (const char* env : {"-u DISPLAY -u WAYLAND_DISPLAY", "-u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR",
                          "SDL_VIDEODRIVER=offscreen", "SDL_VIDEODRIVER=dummy"}) {
    const ProbeRun run = Probe(env);
    EXPECT_NE(run.status, 0) << env;
    EXPECT_EQ(run.err.rfind("No display", 0), 0u) << env << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << env << ": " << run.err;
    EXPECT_EQ(run.out.find("window="), std::string::npos) << env;
  }
}

// The probe with some standard streams closed and one kept in a file: it runs, and what reaches
// the kept stream is its own output only.
TEST(StartupTest, ClosedStandardStreamsAreNoHindrance) {
  struct Case {
    const char* redirects;  // %s: the kept stream's file
    const char* expected;
  };
  const Case cases[] = {{">'%s' 2>&-", "cwd="}, {"<&- >&- 2>'%s'", ""}};
  for (const Case& c : cases) {
    const std::string kept = testpng::TempPath("kept");
    char redirects[512];
    std::snprintf(redirects, sizeof redirects, c.redirects, kept.c_str());
    const int raw = std::system(("cd /tmp && '" STARTUP_PROBE "' " + std::string(redirects)).c_str());
    std::ifstream in(kept);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(kept.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << c.redirects;
    if (*c.expected) {
      EXPECT_EQ(text.str().rfind(c.expected, 0), 0u) << c.redirects << ": " << text.str();
      EXPECT_NE(text.str().find("window=1"), std::string::npos) << c.redirects << ": " << text.str();
    } else {
      EXPECT_EQ(text.str(), "") << c.redirects;
    }
  }
}

TEST(StartupTest, RunsOnSilentWithoutAnAudioDevice) {
  const ProbeRun run = Probe("SDL_AUDIODRIVER=no-such-driver");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("window=1"), std::string::npos) << run.out;
}

// Where no session bus runs, libdbus would have dbus-launch start one for SDL, which outlives
// the game and leaves its address in the home. A bus that runs is kept to: the one the
// environment names, or the socket in the runtime folder that libdbus looks for.
TEST(StartupTest, StartsNoSessionBusAndKeepsToOneThatRuns) {
  std::string runtime = testpng::TempPath("runtime.XXXXXX");
  ASSERT_NE(mkdtemp(runtime.data()), nullptr) << runtime;
  const std::string bus = runtime + "/bus";
  // A socket nobody listens on: libdbus finds it and is refused at once, as by a bus gone.
  auto makeBus = [&](bool socketFile) {
    std::remove(bus.c_str());
    if (!socketFile) {
      std::ofstream(bus).close();
      return;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(bus.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, bus.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << bus;
    close(fd);
  };
  struct Case {
    const char* what;
    const char* env;
    enum { None, Socket, File } inRuntime;
    const char* seen;  // by the probe after start-up, and by what it would start
  };
  const Case cases[] = {
      {"no bus anywhere", "-u DBUS_SESSION_BUS_ADDRESS", Case::None, "disabled:"},
      {"an empty address", "DBUS_SESSION_BUS_ADDRESS=", Case::None, "disabled:"},
      {"a runtime folder's bus that is no socket", "-u DBUS_SESSION_BUS_ADDRESS", Case::File, "disabled:"},
      {"the runtime folder's bus", "-u DBUS_SESSION_BUS_ADDRESS", Case::Socket, "(unset)"},
      {"the session's address", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus", Case::None,
       "unix:path=/nonexistent/bus"},
  };
  for (const Case& c : cases) {
    std::remove(bus.c_str());
    if (c.inRuntime != Case::None) makeBus(c.inRuntime == Case::Socket);
    const ProbeRun run = Probe(std::string(c.env) + " XDG_RUNTIME_DIR='" + runtime + "'");
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_NE(run.out.find(std::string("session-bus=") + c.seen + "\n"), std::string::npos) << c.what << ": " << run.out;
  }
  std::remove(bus.c_str());

  // libdbus runs dbus-launch wherever the machine has an id, whether or not it is installed.
  if (std::system("command -v strace >/dev/null") != 0) {
    rmdir(runtime.c_str());
    GTEST_SKIP() << "strace is needed to see which programs the start-up runs";
  }
  const std::string trace = testpng::TempPath("probe.trace");
  // LeakSanitizer can't run under a tracer.
  const ProbeRun run = Probe("-u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR='" + runtime +
                                 "' ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\"",
                             "strace -f -qq -e trace=execve,execveat -o '" + trace + "'");
  const std::string calls = Slurp(trace);
  std::remove(trace.c_str());
  rmdir(runtime.c_str());
  EXPECT_EQ(run.status, 0) << run.err;
  // A line a call: "pid execve(...".
  size_t programs = 0;
  std::istringstream lines(calls);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" execve(") != std::string::npos || line.find(" execveat(") != std::string::npos) ++programs;
  }
  EXPECT_EQ(programs, 1u) << "the start-up runs no program but the probe itself:\n" << calls;
}

}  // namespace

// The platform's start-up, run as its own process from elsewhere and without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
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

// Runs the probe through the shell from the system's temporary folder, `env` before it.
ProbeRun Probe(const std::string& env) {
  const std::string out = testpng::TempPath("probe.out"), err = testpng::TempPath("probe.err");
  const std::string command = "cd /tmp && env " + env + " '" STARTUP_PROBE "' >'" + out + "' 2>'" + err + "'";
  ProbeRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    std::remove(path.c_str());
    return s.str();
  };
  run.out = slurp(out);
  run.err = slurp(err);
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

}  // namespace

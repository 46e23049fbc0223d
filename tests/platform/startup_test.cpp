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
}

TEST(StartupTest, RefusesToRunWithoutADisplay) {
  for (const char* env : {"-u DISPLAY -u WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen", "SDL_VIDEODRIVER=dummy"}) {
    const ProbeRun run = Probe(env);
    EXPECT_NE(run.status, 0) << env;
    EXPECT_NE(run.err.find("No display"), std::string::npos) << env << ": " << run.err;
    EXPECT_EQ(run.out.find("window="), std::string::npos) << env;
  }
}

TEST(StartupTest, RunsOnSilentWithoutAnAudioDevice) {
  const ProbeRun run = Probe("SDL_AUDIODRIVER=no-such-driver");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("window=1"), std::string::npos) << run.out;
}

}  // namespace

// The examples as a newcomer runs them from a shell: the preview example prints on the machine's default
// printer only when asked, and then names the job as the queue got it; the sample host on the screen keeps
// what Qt's dialogs remember in its run's folder, and the user's settings stay as they were; a display that
// has gone runs both offscreen.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/cups/private_server.h"

namespace {

namespace fs = std::filesystem;

class Examples : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("examples_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(home());
    fs::create_directories(tmp());
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path home() const { return dir / "home"; }
  fs::path tmp() const { return dir / "tmp"; }

  struct Run {
    int status = -1;
    std::string output;
  };
  // The example with its arguments, run offscreen by a user whose home and temporary folder are the test's;
  // `display` in place of QT_QPA_PLATFORM=offscreen names a display instead.
  Run run(const std::string& command, const std::string& display = "QT_QPA_PLATFORM=offscreen") const {
    const std::string line = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u QT_QPA_PLATFORM " + display +
                             " HOME='" + home().string() + "' TMPDIR='" + tmp().string() + "' " + command + " 2>&1";
    Run r;
    FILE* out = ::popen(line.c_str(), "r");
    if (!out) return r;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) r.output.append(buffer, n);
    const int status = ::pclose(out);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }
  // The folder of the one run of an example under the temporary folder.
  fs::path run_folder(const std::string& prefix) const {
    fs::path found;
    for (const auto& e : fs::directory_iterator(tmp()))
      if (e.path().filename().string().rfind(prefix, 0) == 0) found = e.path();
    return found;
  }

  fs::path dir;
};

TEST_F(Examples, ThePreviewExamplePrintsOnTheDefaultPrinterOnlyWhenAskedAndNamesTheJobAsTheQueueGotIt) {
  std::unique_ptr<testcups::Server> server;
  START_PRIVATE_CUPS(server);
  server->add_queue("office");
  server->set_default("office");

  const Run plain = run(PREVIEW_EXAMPLE);
  ASSERT_EQ(plain.status, 0) << plain.output;
  EXPECT_EQ(server->job_count("office"), 0) << plain.output;
  EXPECT_TRUE(fs::exists(run_folder("printing_preview_example") / "ledger.pdf")) << plain.output;

  const Run asked = run(std::string(PREVIEW_EXAMPLE) + " --default-printer");
  ASSERT_EQ(asked.status, 0) << asked.output;
  const auto jobs = server->wait_for_jobs("office", 1);
  ASSERT_EQ(jobs.size(), 1u) << server->log();
  EXPECT_EQ(jobs[0].title, "销售台账");
  EXPECT_NE(asked.output.find("the queue took the job \"" + jobs[0].title + "\""), std::string::npos) << asked.output;
  EXPECT_EQ(server->job_count("office"), 1);

  EXPECT_EQ(run(std::string(PREVIEW_EXAMPLE) + " --print-everything").status, 2);
}

TEST_F(Examples, TheSampleHostOnTheScreenKeepsWhatQtsDialogsRememberInItsRunFolder) {
  const Run r = run(PREVIEW_SCREEN_EXAMPLE);
  ASSERT_EQ(r.status, 0) << r.output;
  // Its export went through Qt's file dialog, which remembers the folder it saved in.
  const fs::path settings = run_folder("printing_preview_screen") / "QtProject.conf";
  ASSERT_TRUE(fs::exists(settings)) << r.output;
  EXPECT_FALSE(fs::exists(home() / ".config")) << r.output;
}

// A DISPLAY naming an X server that has gone (a closed desktop, an ssh session's stale variable) is no
// reason to die: the preview example prints offscreen, and the sample host says so and runs its steps
// offscreen.
TEST_F(Examples, ADisplayThatHasGoneRunsBothExamplesOffscreen) {
  const Run preview = run(PREVIEW_EXAMPLE, "DISPLAY=:93");
  ASSERT_EQ(preview.status, 0) << preview.output;
  EXPECT_TRUE(fs::exists(run_folder("printing_preview_example") / "ledger.pdf")) << preview.output;

  const Run screen = run(PREVIEW_SCREEN_EXAMPLE, "DISPLAY=:93");
  ASSERT_EQ(screen.status, 0) << screen.output;
  EXPECT_NE(screen.output.find("the display named cannot be reached (DISPLAY=:93)"), std::string::npos)
      << screen.output;
  EXPECT_NE(screen.output.find("no display: the steps run offscreen"), std::string::npos) << screen.output;
}

}  // namespace

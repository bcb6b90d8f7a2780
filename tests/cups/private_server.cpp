/*
 * Runs a throwaway cupsd for a test and reads back what reached its printer. The Server
 * constructor writes a folder of configuration, forks cupsd, waits for its socket and only then
 * points the process at it; the destructor undoes this in reverse. Queues are made by running the
 * command-line tools against that socket, and the shell backend drops each job into the queue's
 * folder, which jobs() and wait_for_jobs() scan without asking the server. The PDF readers run
 * pdfinfo and pdftotext through capture() and parse their output. CUPS_SERVER is shared by the
 * whole process, so scopes that change it must end in the reverse order of their making.
 */
#include "tests/cups/private_server.h"
#include "tests/platform/file_faults.h"

#include <cups/cups.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testcups {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The failure message in wait_until_listening() spells out 20 s, so the two must change together.
constexpr auto kStartTimeout = 20s;
// How long stop() waits after SIGTERM before it turns to SIGKILL.
constexpr auto kStopTimeout = 10s;
constexpr auto kPoll = 10ms;

// The tests' printer: writes each job's document, as the queue hands it over, into the folder its device URI
// names, with what came with the job beside it. The document appears whole or not at all.
constexpr const char* kBackend = R"sh(#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct testfile "Unknown" "Printing tests"'
  exit 0
fi
dir=${DEVICE_URI#testfile:}
umask 022
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$dir/job-$1.part" || exit 1
printf 'user=%s\ntitle=%s\ncopies=%s\noptions=%s\n' "$2" "$3" "$4" "$5" > "$dir/job-$1.info" || exit 1
mv "$dir/job-$1.part" "$dir/job-$1.pdf" || exit 1
)sh";

// A printer that takes PDF as it is: no filter runs between the queue and the backend.
std::string ppd_for(const std::string& make_and_model) {
  // The name goes in twice and unescaped, inside quoted PPD strings, so it must hold no double
  // quote. A4 is the one size offered, and its imageable area is the whole sheet of 595 by 842
  // points.
  return R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TESTPDF.PPD"
*Manufacturer: "Printing Tests"
*Product: "(PDF Printer)"
*ModelName: ")ppd" + make_and_model + R"ppd("
*ShortNickName: "PDF Printer"
*NickName: ")ppd" + make_and_model + R"ppd("
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";
}

std::string find_program(const std::string& name) {
  std::vector<std::string> dirs;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream in(path);
    for (std::string dir; std::getline(in, dir, ':');)
      if (!dir.empty()) dirs.push_back(dir);
  }
  // Added after PATH, so the caller's PATH wins. The sbin folders are named because an ordinary
  // user's PATH often lacks them, and cupsd and lpadmin are usually installed there.
  for (const char* dir : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) dirs.emplace_back(dir);
  for (const auto& dir : dirs) {
    std::string p = dir + "/" + name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

void write_file(const fs::path& path, const std::string& text, fs::perms perms) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a full disk may show only now; the stream has to be tested
  // after this and not before.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
  // Replaces the whole mode, so the files come out the same whatever the umask of the process.
  fs::permissions(path, perms);
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Runs a program with the process's environment; its standard output goes to `out` (a file opened for
// appending, or a pipe), its error output to `err`. Answers the exit status, -1 when it did not run.
int run(const std::vector<std::string>& command, const std::function<void(posix_spawn_file_actions_t*)>& redirect) {
  // The pointers reach into `command`, which must stay unchanged until the spawn. Its first word
  // has to be a path already, since posix_spawn does not search PATH; callers resolve it with
  // find_program().
  std::vector<char*> argv;
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The child carries out the actions in the order they were added, so a redirect that copies a
  // descriptor must come after the one that opens it.
  redirect(&actions);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program killed by a signal answers -1 too, the same as one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_logged(const std::vector<std::string>& command, const fs::path& log) {
  return run(command, [&](posix_spawn_file_actions_t* a) {
    // Standard output is opened first and error output then copied from it, so both share one file
    // position. Appending keeps the text after the command line that admin() has just written
    // there.
    posix_spawn_file_actions_addopen(a, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(a, 1, 2);
  });
}

// The standard output of a program found on the path; "" when it fails.
std::string capture(std::vector<std::string> command) {
  command[0] = find_program(command[0]);
  if (command[0].empty()) return {};
  int pipe_fds[2];
  // Close-on-exec keeps the pipe's own two descriptors out of the child; the copy made as its
  // standard output stays open. A write end left in some other program would keep the reader from
  // seeing the end.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  std::string out;
  // run() blocks until the program ends, so the pipe must be drained meanwhile. Without this
  // thread, output larger than the pipe's buffer would leave the program stuck writing and run()
  // stuck waiting.
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  });
  int status = run(command, [&](posix_spawn_file_actions_t* a) {
    posix_spawn_file_actions_adddup2(a, pipe_fds[1], 1);
    posix_spawn_file_actions_addopen(a, 2, "/dev/null", O_WRONLY, 0);
  });
  ::close(pipe_fds[1]);
  // The reader ends when no write end is open, so ours had to be closed before this join, or it
  // would wait for ever. `out` may be read only after it.
  reader.join();
  ::close(pipe_fds[0]);
  // Output of a program that failed part-way is dropped whole, so callers see either all of it or
  // "".
  return status == 0 ? out : std::string{};
}

// Tries a real connection, because the socket file can exist before anything accepts on it.
bool listening(const std::string& socket_path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed and one byte is held back, so the path is always terminated. A longer
  // path would be cut short, which the limit on the base folder in Server() prevents.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

std::optional<int> job_number(const fs::path& document) {
  std::string name = document.filename().string();
  if (name.rfind("job-", 0) != 0 || document.extension() != ".pdf") return std::nullopt;
  try {
    // For "job-12.pdf" this reads "12.pdf" and stops at the point, giving 12. A name without a
    // number, or with one too large for int, throws and is passed over. Files still ending in
    // .part were turned away above.
    return std::stoi(name.substr(4));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

// saved_ is initialised before this body runs, so it holds the values from before the changes
// below.
ScopedServer::ScopedServer(const std::string& server) {
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");
  cupsSetServer(nullptr);  // libcups reads CUPS_SERVER again at its next call
}

// The environment is put back after: libcups reads it again at its next call.
ScopedServer::~ScopedServer() { cupsSetServer(nullptr); }

ScopedEnvironment::ScopedEnvironment(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const char* value = std::getenv(name.c_str());
    // An unset variable is kept apart from one set to "", so that the destructor removes the first
    // and restores the second as empty. The value is copied because a later setenv may invalidate
    // what getenv returned.
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [name, value] : saved_) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
}

int listen_on_loopback(std::string& address, int backlog) {
  const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, which asks the kernel for any free one; getsockname below tells which it
  // chose. Parallel tests therefore never compete for a fixed number.
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  if (listening < 0 || ::bind(listening, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      ::listen(listening, backlog) != 0 || ::getsockname(listening, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
    // Taken before close, which may overwrite errno.
    const std::string why = std::strerror(errno);
    if (listening >= 0) ::close(listening);
    throw std::runtime_error("cannot listen on a loopback port: " + why);
  }
  address = "127.0.0.1:" + std::to_string(ntohs(at.sin_port));
  return listening;
}

SilentServer::SilentServer() {
  listening_ = listen_on_loopback(address_);
  // Started once listening_ is set, since the thread reads it without a lock. From here until the
  // join, taken_ belongs to the thread alone.
  taker_ = std::thread([this] { take_connections(); });
  pointed_ = std::make_unique<ScopedServer>(address_);
}

void SilentServer::take_connections() {
  // Connections are kept open, unread and unanswered, until the server goes.
  for (;;) {
    const int taken = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    if (taken < 0) {
      if (errno == EINTR) continue;
      return;  // the listening socket was shut down
    }
    taken_.push_back(taken);
  }
}

SilentServer::~SilentServer() {
  // The environment goes back first, so that no new request is sent to a server that is going. The
  // shutdown then wakes the thread out of accept4, which closing the descriptor would not reliably
  // do.
  pointed_.reset();
  ::shutdown(listening_, SHUT_RDWR);
  // The descriptor is closed only after the join, or its number could be reused while the thread
  // still accepts on it. The join also makes taken_ readable here.
  taker_.join();
  ::close(listening_);
  for (int fd : taken_) ::close(fd);
}

std::string Server::cannot_run() {
  // Returns before the checks below, so with CI=true a missing cupsd surfaces as an exception from
  // Server(). CI unset, empty, "0" or "false" goes on to the checks.
  if (const char* ci = std::getenv("CI"); ci && *ci && std::string(ci) != "false" && std::string(ci) != "0")
    return {};
  if (::geteuid() != 0) return "cupsd must be started as root to run its backends as lp";
  if (find_program("cupsd").empty()) return "cupsd is not installed (Debian package cups)";
  if (find_program("lpadmin").empty()) return "lpadmin is not installed (Debian package cups-client)";
  return {};
}

Server::Server() {
  std::string cupsd = find_program("cupsd");
  if (cupsd.empty()) throw std::runtime_error("cupsd is not installed (Debian package cups)");

  // A socket path has room for about 100 bytes.
  fs::path base = fs::temp_directory_path();
  // With a base of 60 characters, the folder name adds 21 and "/cups.sock" 10, making 91, which
  // fits the 108 bytes Linux gives a socket path.
  if (base.string().size() > 60) base = "/tmp";
  std::string pattern = (base / "printing-cups-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, and makes the folder open to its owner
  // only; the permissions are widened below.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder under " + base.string());
  folder_ = pattern;
  socket_ = (folder_ / "cups.sock").string();
  // A constructor that throws gets no destructor call, so the catch block has to stop cupsd and
  // remove the folder itself.
  try {
    // cupsd runs its children as lp, which must reach into the folder.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    write_configuration();

    std::string cupsd_conf = (folder_ / "root" / "cupsd.conf").string();
    std::string files_conf = (folder_ / "root" / "cups-files.conf").string();
    std::string out = (folder_ / "log" / "cupsd.out").string();
    // -f keeps cupsd in the foreground. If it went to the background, pid_ would name a process
    // that had already ended and stop() could not reach the server.
    std::vector<std::string> words = {cupsd, "-f", "-c", cupsd_conf, "-s", files_conf};
    // Everything the child needs is built before the fork: other threads may hold the allocator's
    // lock at that moment, so the child makes only plain system calls until execv.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start cupsd: fork failed");
    // Linux ties the parent-death signal to the thread that forked, not the whole process, so a
    // Server has to be made on a thread that outlives it.
    if (pid_ == 0) {
      // The server goes with the test, however the test ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      // If the test died between the fork and the prctl, no signal would ever come; a changed
      // parent gives that away.
      if (::getppid() != parent) ::_exit(127);
      int log = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      int nothing = ::open("/dev/null", O_RDONLY);
      if (log < 0 || nothing < 0) ::_exit(127);
      ::dup2(nothing, 0);
      ::dup2(log, 1);
      ::dup2(log, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    wait_until_listening();
    // Set only once the server answers, so a failed start leaves the environment untouched.
    pointed_ = std::make_unique<ScopedServer>(socket_);
  } catch (...) {
    stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    throw;
  }
}

Server::~Server() {
  // Clients are pointed away before the server stops, and the folder goes last because cupsd
  // writes in it until it ends.
  pointed_.reset();
  stop();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void Server::write_configuration() {
  // "bin/backend" is made here as a real folder, which is why the loop below leaves out the
  // machine's entry of that name while linking the rest.
  for (const char* sub : {"root", "spool", "cache", "state", "tmp", "log", "bin/backend", "jobs", "ppd"})
    fs::create_directories(folder_ / sub);
  // The machine's filters and helper programs, with the tests' backend in place of the machine's backends.
  for (const auto& entry : fs::directory_iterator(PRINTING_CUPS_SERVERBIN))
    if (entry.path().filename() != "backend")
      fs::create_directory_symlink(entry.path(), folder_ / "bin" / entry.path().filename());
  // Mode 0700 matters: cupsd runs a backend that has no group or other permissions as root instead
  // of lp. The job folders are made by this process, with root as owner, so the backend needs that
  // to write into them.
  write_file(folder_ / "bin" / "backend" / "testfile", kBackend, fs::perms::owner_all);

  const std::string f = folder_.string();
  write_file(folder_ / "root" / "cups-files.conf",
             "ServerRoot " + f + "/root\n"
             "RequestRoot " + f + "/spool\n"
             "CacheDir " + f + "/cache\n"
             "StateDir " + f + "/state\n"
             "TempDir " + f + "/tmp\n"
             "ServerBin " + f + "/bin\n"
             "AccessLog " + f + "/log/access_log\n"
             "ErrorLog " + f + "/log/error_log\n"
             "PageLog " + f + "/log/page_log\n"
             "Printcap " + f + "/printcap\n"
             "User lp\n"
             "Group lp\n"
             "SystemGroup root\n"
             "FileDevice No\n",
             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // The socket is the one address listened on. MaxLogSize 0 turns log rotation off, so log() finds
  // everything in a single error_log.
  write_file(folder_ / "root" / "cupsd.conf",
             "Listen " + socket_ + "\n"
             "Browsing No\n"
             "BrowseLocalProtocols none\n"
             "DefaultShared No\n"
             "WebInterface No\n"
             "LogLevel info\n"
             "MaxLogSize 0\n"
             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n",
             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

void Server::wait_until_listening() {
  auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  for (;;) {
    int status = 0;
    // Checked before the socket, so a cupsd that rejects its configuration, or a child that left
    // with 127, is reported at once with its log and not after the full time-out.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child has been reaped and its number may be reused, so stop(), called next from the
      // constructor's catch block, must not signal it.
      pid_ = -1;
      throw std::runtime_error("cupsd ended while starting:\n" + log());
    }
    if (listening(socket_)) return;
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("cupsd did not listen on " + socket_ + " within 20 s:\n" + log());
    std::this_thread::sleep_for(kPoll);
  }
}

void Server::stop() {
  // This guard is vital: kill with -1 would signal every process the caller may signal, which for
  // root is nearly the whole machine.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
  int status = 0;
  // Zero means still running. The child's number means it ended and was reaped, and an error
  // leaves the loop as well.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(kPoll);
  }
  pid_ = -1;
}

// A queue "a" gives "testfile:" followed by the path of jobs/a; the backend strips that prefix to
// learn where to write.
std::string Server::device_uri(const std::string& queue) const {
  return "testfile:" + (folder_ / "jobs" / queue).string();
}

void Server::add_queue(const std::string& name, const std::string& make_and_model) {
  // Made before the queue exists, because the backend does not create it. The name serves as a
  // folder and a file name here, so it must hold no slash.
  fs::create_directories(folder_ / "jobs" / name);
  fs::path ppd = folder_ / "ppd" / (name + ".ppd");
  write_file(ppd, ppd_for(make_and_model), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                               fs::perms::others_read);
  // After -p, -E enables the queue and makes it accept jobs; placed before it, lpadmin would read
  // it as a request for encryption.
  admin({"lpadmin", "-p", name, "-E", "-v", device_uri(name), "-P", ppd.string()});
}

void Server::admin(std::vector<std::string> command) {
  // Taken before the path and the -h option go in, so messages show the command as the test gave
  // it.
  std::string shown = joined(command);
  std::string program = find_program(command[0]);
  if (program.empty()) throw std::runtime_error(command[0] + " is not installed");
  command[0] = program;
  // Goes straight after the program, ahead of the caller's words: {"cupsdisable", "q"} runs as
  // cupsdisable -h, the socket, then q.
  command.insert(command.begin() + 1, {"-h", socket_});
  fs::path log_file = folder_ / "log" / "admin.log";
  // The temporary stream closes at the end of this statement, so the line is in the file before
  // the program appends its output.
  std::ofstream(log_file, std::ios::app) << "$ " << shown << "\n";
  if (int status = run_logged(command, log_file); status != 0)
    throw std::runtime_error(shown + " answered " + std::to_string(status) + ":\n" + log());
}

int Server::job_count(const std::string& queue) const {
  http_t* http = httpConnect2(socket_.c_str(), ippPort(), nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (!http) throw std::runtime_error("cannot reach the private CUPS server at " + socket_);
  cups_job_t* list = nullptr;
  // The 0 asks for every user's jobs, and the last argument includes finished ones. A failure
  // comes back as -1, tested only after the connection is closed so that throwing leaks nothing.
  int count = cupsGetJobs2(http, &list, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  cupsFreeJobs(count, list);
  httpClose(http);
  if (count < 0) throw std::runtime_error("cannot ask the private CUPS server for jobs: " +
                                          std::string(cupsLastErrorString()));
  return count;
}

std::vector<Job> Server::jobs(const std::string& queue) const {
  std::vector<Job> out;
  std::error_code error;
  // With the error code, a queue that has no folder yields an empty list instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder_ / "jobs" / queue, error)) {
    std::optional<int> id = job_number(entry.path());
    if (!id) continue;
    Job job{*id, entry.path(), {}, {}, {}, {}};
    // The backend writes this file before it renames the document to .pdf, so it is complete by
    // the time the document is seen.
    std::ifstream info(fs::path(entry.path()).replace_extension(".info"));
    for (std::string line; std::getline(info, line);) {
      // Splits at the first sign only: "options=media=A4" gives the key "options" and the value
      // "media=A4".
      auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq), value = line.substr(eq + 1);
      if (key == "title") job.title = value;
      if (key == "user") job.user = value;
      if (key == "copies") job.copies = value;
      if (key == "options") job.options = value;
    }
    out.push_back(std::move(job));
  }
  // Folder order is unspecified. Comparing numbers and not names puts job 9 before job 10.
  std::sort(out.begin(), out.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
  return out;
}

std::vector<Job> Server::wait_for_jobs(const std::string& queue, std::size_t count,
                                       std::chrono::seconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::vector<Job> found = jobs(queue);
    // The folder is scanned before the clock is read, so even a zero time-out gets one look. The
    // result can hold more than `count` jobs, and a time-out does not throw, so callers must check
    // the size.
    if (found.size() >= count || std::chrono::steady_clock::now() > deadline) return found;
    std::this_thread::sleep_for(kPoll);
  }
}

std::string Server::log() const {
  std::string out;
  for (const char* name : {"cupsd.out", "error_log", "admin.log"}) {
    std::string text = file_faults::slurp(folder_ / "log" / name);
    if (!text.empty()) out += "--- " + std::string(name) + "\n" + text;
  }
  return out;
}

// The number a text starts with, read in the C form whatever the process locale: the printing tests run in
// the user's locale, where a Qt application may have made the decimal point a comma.
namespace {
double leading_number(std::string_view text) {
  double d = 0;
  // Stops at the first character that does not belong to the number and leaves 0 when there is
  // none. Leading blanks are not skipped, so the text must begin with the number itself.
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}
}  // namespace

std::map<std::string, std::string> pdfinfo(const fs::path& pdf) {
  std::map<std::string, std::string> fields;
  std::stringstream in(capture({"pdfinfo", pdf.string()}));
  for (std::string line; std::getline(in, line);) {
    // Only the first colon divides, so a title or a time of day containing colons stays whole in
    // the value.
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    auto start = line.find_first_not_of(' ', colon + 1);
    fields[line.substr(0, colon)] = start == std::string::npos ? "" : line.substr(start);
  }
  return fields;
}

std::string pdftotext(const fs::path& pdf) { return capture({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"}); }

PrintedPdf read_printed(const fs::path& pdf) {
  PrintedPdf out;
  auto info = pdfinfo(pdf);
  // A missing field reads as "" and so as 0 pages, which is also how a failed pdfinfo shows itself
  // to the caller.
  out.pages = std::atoi(info["Pages"].c_str());
  out.title = info["Title"];
  // "595.28 x 841.89 pts (A4)"
  const std::string& size = info["Page size"];
  out.width = leading_number(size);
  // Skips the three characters of " x ", so the height is read from "841.89 pts (A4)" and comes
  // out as 841.89.
  if (const auto x = size.find(" x "); x != std::string::npos) out.height = leading_number(size.substr(x + 3));
  std::string text = pdftotext(pdf);
  // Each form feed closes a page: "a\f\fb\f" gives "a", "" and "b". Blank pages keep their place,
  // so an index still matches its page, and anything after the last form feed is left out.
  for (std::size_t start = 0, end; (end = text.find('\f', start)) != std::string::npos; start = end + 1)
    out.texts.push_back(text.substr(start, end - start));
  return out;
}

// Drops five ASCII characters only. A no-break space stays, and the bytes of other UTF-8
// characters pass through untouched.
std::string squeeze(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\f' && c != '\t' && c != '\r') out += c;
  return out;
}

// Pages count from 1, as pdftotext's -f and -l do; giving both the same number limits the output
// to that page.
std::vector<Word> words(const fs::path& pdf, int page) {
  const std::string n = std::to_string(page);
  const std::string html = capture({"pdftotext", "-bbox", "-enc", "UTF-8", "-f", n, "-l", n, pdf.string(), "-"});
  // Looks for the name followed by =" and reads from just behind it: for xMin that is 4 + 2 = 6
  // characters on. An absent attribute counts as 0.
  auto number = [](const std::string& tag, const char* name) {
    auto at = tag.find(std::string(name) + "=\"");
    return at == std::string::npos ? 0.0 : leading_number(std::string_view(tag).substr(at + std::strlen(name) + 2));
  };
  std::vector<Word> out;
  for (std::size_t at = 0; (at = html.find("<word ", at)) != std::string::npos;) {
    const std::size_t close = html.find('>', at), end = html.find("</word>", at);
    if (close == std::string::npos || end == std::string::npos) break;
    const std::string tag = html.substr(at, close - at);
    Word w;
    // Taken as the markup spells it, with no character references decoded.
    w.text = html.substr(close + 1, end - close - 1);
    w.left = number(tag, "xMin");
    w.top = number(tag, "yMin");
    // The output gives edges, not sizes: xMin 50 and xMax 80 make a width of 30. left has to be
    // set first.
    w.width = number(tag, "xMax") - w.left;
    w.height = number(tag, "yMax") - w.top;
    out.push_back(std::move(w));
    at = end;
  }
  return out;
}

}  // namespace testcups

/*
 * Resolves port names to device paths through PortTable and checks which source wins. A table
 * starts from the built-in COM, LPT and PRN names, add_entries() lays further names over them, and
 * from_environment() takes entries from the file named by PRINTING_PORTS_FILE and from
 * PRINTING_PORTS, the latter winning. When the file cannot be read, the table keeps the reason and
 * gives it in its refusals. Both variables belong to the whole process, so a test that sets them
 * must unset them again before another test builds its table.
 */
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/linux.h"
#include "platform/port_names.h"
#include "tests/platform/file_faults.h"

namespace {

using platform::Errc;
using platform::PortTable;

TEST(PortTable, BuiltInNames) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},       {"com1", "/dev/ttyS0"},           {"Com2", "/dev/ttyS1"},
        {"COM10", "/dev/ttyS9"},      {"COM256", "/dev/ttyS255"},       {"\\\\.\\COM3", "/dev/ttyS2"},
        {"LPT1", "/dev/parport0"},    {"lpt2", "/dev/parport1"},        {"LPT9", "/dev/parport8"},
        {"PRN", "/dev/parport0"},     {"prn", "/dev/parport0"},         {"/dev/pts/7", "/dev/pts/7"},
        {"/tmp/Printer", "/tmp/Printer"},
    };
    const PortTable table;
    for (const auto& c : cases) {
        const auto r = table.resolve(c.name);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.status().message;
        EXPECT_EQ(*r, c.path) << c.name;
    }
}

TEST(PortTable, UnknownNamesAreNotFound) {
    const PortTable table;
    // Near misses of the built-in names: numbers just outside 1 to 256 for COM and 1 to 9 for LPT,
    // a leading zero, a trailing blank, and device names or paths that do not start at the root.
    for (const char* name : {"", "COM", "COM0", "COM01", "COM257", "LPT0", "LPT10", "COM1 ", "AUX", "ttyS0", "x/COM1"}) {
        const auto r = table.resolve(name);
        EXPECT_FALSE(r.ok()) << name;
        EXPECT_EQ(r.status().code, Errc::not_found) << name;
    }
}

TEST(PortTable, EntriesAddNamesAndOverrideBuiltInOnes) {
    PortTable table;
    // Entries end at a semicolon or a newline, and blanks around name and path are dropped. A
    // piece with no equals sign, no name or no path is passed over without stopping the entries
    // after it, which is why the last COM1 still counts.
    table.add_entries(" com1 = /dev/ttyUSB0 ; LPT1=/dev/lp0\n# a comment=/x\nPRINTER=/dev/usb/lp0 # trailing\n"
                      "broken\n=nothing\nempty=\nCOM1=/dev/ttyUSB1");
    EXPECT_EQ(*table.resolve("COM1"), "/dev/ttyUSB1");  // the later entry wins
    EXPECT_EQ(*table.resolve("LPT1"), "/dev/lp0");
    EXPECT_EQ(*table.resolve("PRN"), "/dev/lp0");  // PRN follows LPT1
    EXPECT_EQ(*table.resolve("printer"), "/dev/usb/lp0");
    EXPECT_EQ(*table.resolve("COM2"), "/dev/ttyS1");
    EXPECT_FALSE(table.resolve("broken").ok());
    EXPECT_FALSE(table.resolve("empty").ok());
    // That line holds an equals sign, so it would have become a name if the comment sign were not
    // honoured.
    EXPECT_FALSE(table.resolve("# a comment").ok());
}

TEST(PortTable, ACommentRunsToTheEndOfItsLineOverSemicolons) {
    PortTable table;
    table.add_entries("# as PRINTING_PORTS: COM1=/dev/ttyUSB0;LPT1=/dev/lp0\n"
                      "COM2 = /dev/ttyACM0 # was COM2=/dev/ttyS1;COM3=/dev/ttyS9\n"
                      "COM4=/dev/a;COM5=/dev/b");
    // COM1 and LPT1 stand behind a comment sign, so they keep their built-in paths; COM3 likewise
    // stays at ttyS2 instead of ttyS9. The semicolon on the last line is outside a comment and
    // still separates COM4 from COM5.
    EXPECT_EQ(*table.resolve("COM1"), "/dev/ttyS0");
    EXPECT_EQ(*table.resolve("LPT1"), "/dev/parport0");
    EXPECT_EQ(*table.resolve("COM2"), "/dev/ttyACM0");
    EXPECT_EQ(*table.resolve("COM3"), "/dev/ttyS2");
    EXPECT_EQ(*table.resolve("COM4"), "/dev/a");
    EXPECT_EQ(*table.resolve("COM5"), "/dev/b");
}

// The port-name file installed as /etc/printing/ports: as shipped it changes no name; each example line,
// once opened, names its port.
TEST(PortTable, TheInstalledPortFileChangesNothingUntilALineIsOpened) {
    std::ifstream in(std::string(PRINTING_SOURCE_DIR) + "/platform/ports");
    ASSERT_TRUE(in);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PortTable as_shipped;
    as_shipped.add_entries(shipped);
    for (const char* name : {"COM1", "COM2", "COM3", "LPT1", "PRN"})
        EXPECT_EQ(*as_shipped.resolve(name), *PortTable().resolve(name)) << name;

    struct Case {
        const char* line;
        const char* name;
        const char* path;
    };
    for (const Case& c : {Case{"#COM1 = /dev/ttyUSB0", "COM1", "/dev/ttyUSB0"},
                          Case{"#COM3 = /dev/ttyS1", "COM3", "/dev/ttyS1"},
                          Case{"#LPT1 = /dev/lp0", "PRN", "/dev/lp0"},
                          Case{"#COM2 = /dev/ttyACM0", "COM2", "/dev/ttyACM0"}}) {
        std::string opened = shipped;
        // The newlines on both sides make this match a whole line, not a piece of a longer
        // comment. `at` is the index of the first newline, so at + 1 is the comment sign that gets
        // erased.
        const auto at = opened.find(std::string("\n") + c.line + "\n");
        ASSERT_NE(at, std::string::npos) << c.line;
        opened.erase(at + 1, 1);
        PortTable table;
        table.add_entries(opened);
        // The LPT1 line is checked through PRN, which has no entry of its own and follows LPT1.
        EXPECT_EQ(*table.resolve(c.name), c.path) << c.line;
    }
}

TEST(PortTable, EnvironmentVariableWinsOverTheFile) {
    char dir[] = "/tmp/port-names-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/ports";
    std::ofstream(file) << "COM1 = /dev/from-file\nCOM2 = /dev/file-two\n";
    setenv("PRINTING_PORTS_FILE", file.c_str(), 1);
    setenv("PRINTING_PORTS", "COM1=/dev/from-env", 1);
    // The table is built while the variables and the file exist and is asked after they are gone,
    // so it must hold the entries itself. Cleaning up before the expectations leaves nothing
    // behind if one fails.
    const PortTable table = PortTable::from_environment();
    unsetenv("PRINTING_PORTS_FILE");
    unsetenv("PRINTING_PORTS");
    std::remove(file.c_str());
    rmdir(dir);
    // COM1 is in both sources, COM2 in the file alone, and COM3 in neither, so it falls back to
    // the built-in path.
    EXPECT_EQ(*table.resolve("COM1"), "/dev/from-env");
    EXPECT_EQ(*table.resolve("COM2"), "/dev/file-two");
    EXPECT_EQ(*table.resolve("COM3"), "/dev/ttyS2");
}

// The environment of one test: the port-name settings it makes, taken back after.
class PortSettings {
public:
    PortSettings() {
        char dir[] = "/tmp/port-names-XXXXXX";
        EXPECT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    // Runs also when a failed ASSERT leaves the test early, so the settings cannot leak into the
    // next test.
    ~PortSettings() {
        unsetenv("PRINTING_PORTS_FILE");
        unsetenv("PRINTING_PORTS");
        std::filesystem::remove_all(dir_);
    }
    // A copy would remove the folder and unset the variables while the first object still needed
    // them.
    PortSettings(const PortSettings&) = delete;
    PortSettings& operator=(const PortSettings&) = delete;

    // PRINTING_PORTS_FILE names `file` in the test's folder; PRINTING_PORTS is `entries`.
    std::filesystem::path use(const std::string& file, const std::string& entries) {
        // The file is named but not created; the caller puts something there, or nothing, before
        // the table is built.
        const std::filesystem::path path = dir_ / file;
        setenv("PRINTING_PORTS_FILE", path.c_str(), 1);
        setenv("PRINTING_PORTS", entries.c_str(), 1);
        return path;
    }

private:
    std::filesystem::path dir_;
};

// A port-name file that is no small regular file is not read, as an INI file is not: a FIFO would hold the
// reading for ever, /dev/zero never ends. Its names are left out and the table says why; a built-in name is
// refused with that reason (the file may have put it elsewhere), a name the environment gives still resolves.
TEST(PortTable, AFileThatIsNoSmallRegularFileIsLeftOutSayingWhy) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        void (*make)(const fs::path& at);
        const char* why;
    };
    // The limit is 1 << 20 bytes, 1048576. In the case one byte over, the COM1 line takes 22 bytes
    // with its newline and the filler 1048576 - 21, together 1048577.
    const Case cases[] = {
        {"a FIFO no one writes", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "not a regular file"},
        {"a link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, "not a regular file"},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "not a regular file"},
        {"a file of 3 GB", [](const fs::path& at) { file_faults::make_huge_file(at, 3ull << 30); },
         "larger than 1048576 bytes"},
        {"a file one byte over 1 MB",
         [](const fs::path& at) { std::ofstream(at) << "COM1 = /dev/from-file\n" << std::string((1 << 20) - 21, '#'); },
         "larger than 1048576 bytes"},
        {"no file by that name", [](const fs::path&) {}, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so the path is free for the next kind of file.
        PortSettings settings;
        const std::filesystem::path file = settings.use("ports", "COM2=/dev/from-env");
        c.make(file);
        // Optional so that the table can be made inside the timed call and examined after it.
        std::optional<PortTable> table;
        EXPECT_LT(file_faults::seconds_taken([&] { table = PortTable::from_environment(); }),
                  file_faults::kComesBackWithin);
        const auto builtin = table->resolve("COM1");
        ASSERT_FALSE(builtin.ok());
        EXPECT_EQ(builtin.status().code, Errc::refused);
        EXPECT_EQ(builtin.status().message, "port names not read from " + file.string() + ": " + c.why);
        EXPECT_EQ(*table->resolve("COM2"), "/dev/from-env");
        EXPECT_EQ(*table->resolve("/dev/given"), "/dev/given");
        EXPECT_EQ(table->unread_file(), "port names not read from " + file.string() + ": " + c.why);
    }
}

TEST(PortTable, AFileOfOneMegabyteIsRead) {
    PortSettings settings;
    const std::filesystem::path file = settings.use("ports", "");
    // Exactly at the limit: 1048576 - 22 filler bytes, one newline and 21 bytes of entry. The
    // entry comes last and has no newline of its own, so it resolves only if the file was read to
    // its final byte.
    std::ofstream(file) << std::string((1 << 20) - 22, '#') << "\nCOM1 = /dev/from-file";
    ASSERT_EQ(std::filesystem::file_size(file), 1u << 20);
    const PortTable table = PortTable::from_environment();
    EXPECT_EQ(*table.resolve("COM1"), "/dev/from-file");
    EXPECT_EQ(table.unread_file(), "");
}

// Every open reads the file again: the backend tells why the latest open went without its names, and
// forgets it once the file is read.
TEST(PortTable, TheBackendTellsWhyTheLatestOpenWentWithoutTheFile) {
    PortSettings settings;
    const std::filesystem::path file = settings.use("ports", "");
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    platform::LinuxSystem sys;
    const auto missing = sys.open_port("PRINTER");
    // PRINTER is no built-in name, yet the answer is refused and not not_found: the unread file
    // might have defined it.
    EXPECT_EQ(missing.status().code, Errc::refused);
    EXPECT_EQ(sys.unread_port_names(), "port names not read from " + file.string() + ": not a regular file");

    // The FIFO has to go first, since opening it for writing with no reader would block.
    std::filesystem::remove(file);
    std::ofstream(file) << "PRINTER = " << file.parent_path().string() << "/no-device\n";
    // The open still fails, now because the device does not exist, but the file was read and the
    // stored reason is cleared.
    EXPECT_FALSE(sys.open_port("PRINTER").ok());
    EXPECT_EQ(sys.unread_port_names(), "");
}

}  // namespace

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/port_names.h"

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
    for (const char* name : {"", "COM", "COM0", "COM01", "COM257", "LPT0", "LPT10", "COM1 ", "AUX", "ttyS0", "x/COM1"}) {
        const auto r = table.resolve(name);
        EXPECT_FALSE(r.ok()) << name;
        EXPECT_EQ(r.status().code, Errc::not_found) << name;
    }
}

TEST(PortTable, EntriesAddNamesAndOverrideBuiltInOnes) {
    PortTable table;
    table.add_entries(" com1 = /dev/ttyUSB0 ; LPT1=/dev/lp0\n# a comment=/x\nPRINTER=/dev/usb/lp0 # trailing\n"
                      "broken\n=nothing\nempty=\nCOM1=/dev/ttyUSB1");
    EXPECT_EQ(*table.resolve("COM1"), "/dev/ttyUSB1");  // the later entry wins
    EXPECT_EQ(*table.resolve("LPT1"), "/dev/lp0");
    EXPECT_EQ(*table.resolve("PRN"), "/dev/lp0");  // PRN follows LPT1
    EXPECT_EQ(*table.resolve("printer"), "/dev/usb/lp0");
    EXPECT_EQ(*table.resolve("COM2"), "/dev/ttyS1");
    EXPECT_FALSE(table.resolve("broken").ok());
    EXPECT_FALSE(table.resolve("empty").ok());
    EXPECT_FALSE(table.resolve("# a comment").ok());
}

TEST(PortTable, ACommentRunsToTheEndOfItsLineOverSemicolons) {
    PortTable table;
    table.add_entries("# as PRINTING_PORTS: COM1=/dev/ttyUSB0;LPT1=/dev/lp0\n"
                      "COM2 = /dev/ttyACM0 # was COM2=/dev/ttyS1;COM3=/dev/ttyS9\n"
                      "COM4=/dev/a;COM5=/dev/b");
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
        const auto at = opened.find(std::string("\n") + c.line + "\n");
        ASSERT_NE(at, std::string::npos) << c.line;
        opened.erase(at + 1, 1);
        PortTable table;
        table.add_entries(opened);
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
    const PortTable table = PortTable::from_environment();
    unsetenv("PRINTING_PORTS_FILE");
    unsetenv("PRINTING_PORTS");
    std::remove(file.c_str());
    rmdir(dir);
    EXPECT_EQ(*table.resolve("COM1"), "/dev/from-env");
    EXPECT_EQ(*table.resolve("COM2"), "/dev/file-two");
    EXPECT_EQ(*table.resolve("COM3"), "/dev/ttyS2");
}

}  // namespace

#include <stdlib.h>

#include <cstdio>
#include <fstream>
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

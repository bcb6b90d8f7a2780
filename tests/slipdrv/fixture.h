// A receipt printer on the recording fake: COM1 (serial), LPT1 and LPT2 (parallel), a
// clock at 2009-10-21 08:05:09 and a log directory of its own.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake.h"
#include "tests/platform/file_faults.h"
#include "slipdrv/slipdrv.h"

namespace slipdrv_test {

using file_faults::slurp;

inline std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

class Receipt : public ::testing::Test {
protected:
    Receipt() : use_(fake) {
        char tmpl[] = "/tmp/slipdrv-test-XXXXXX";
        dir = mkdtemp(tmpl);
        fake.log_dir = dir + "/logfile";
        com1 = &fake.add_port("COM1");
        lpt1 = &fake.add_port("LPT1", platform::PortKind::parallel);
        lpt2 = &fake.add_port("LPT2", platform::PortKind::parallel);
    }
    ~Receipt() override {
        for (HANDLE h : opened_) ClosePort(h);
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Opens a port through the export, then forgets what the open did.
    HANDLE open(const char* name) {
        HANDLE h = INVALID_HANDLE_VALUE;
        EXPECT_EQ(OpenPort(name, &h), 0) << name;
        opened_.push_back(h);
        fake.clear_trace();
        return h;
    }

    // The trace without the purges: writes, reads, status reads and pauses in order.
    std::vector<std::string> wire() const {
        std::vector<std::string> out;
        for (const auto& e : fake.events()) {
            if (e.op == platform::Op::purge) continue;
            std::string t = e.text();
            const auto space = t.find(' ');
            if (e.op != platform::Op::sleep && space != std::string::npos) t = t.substr(space + 1);
            out.push_back(t);
        }
        return out;
    }

    // Names of what is no file to print, made in the test's folder: the shared faults and a device that never
    // ends, named as it is.
    struct NotAFile {
        std::string what;
        std::string name;
    };
    std::vector<NotAFile> not_files() const {
        std::vector<NotAFile> out{{"/dev/zero", "/dev/zero"}};
        for (const auto& fault : file_faults::kNotASmallRegularFile) {
            const std::string name = dir + "/not-a-file-" + std::to_string(out.size());
            fault.make(name);
            out.push_back({fault.what, name});
        }
        return out;
    }

    std::string log_file(const std::string& date = "20091021") const {
        return dir + "/logfile/Receipt" + date + ".txt";
    }
    std::string log(const std::string& date = "20091021") const { return slurp(log_file(date)); }

    platform::FakeSystem fake;
    platform::FakeDevice* com1 = nullptr;
    platform::FakeDevice* lpt1 = nullptr;
    platform::FakeDevice* lpt2 = nullptr;
    std::string dir;

private:
    platform::ScopedSystem use_;
    std::vector<HANDLE> opened_;
};

}  // namespace slipdrv_test

// The library's own texts: log records, vehicle classes and the fields of the test bill, as the
// GBK bytes the printer and the log take (the Chinese text beside each). The library carries
// them as bytes, so it prints and records without a code-page converter.
#pragma once

#include <array>
#include <string_view>

namespace tollbill::texts {

inline constexpr std::string_view kPortHeading = "**Printer : \xb4\xf2\xd3\xa1\xbb\xfa\xb6\xcb\xbf\xda";  // 打印机端口
inline constexpr std::string_view kIniError =
    "**Printer : \xb6\xc1 ini \xce\xc4\xbc\xfe \xb3\xf6\xb4\xed!";  // 读 ini 文件 出错!
// Followed by the port name and "]".
inline constexpr std::string_view kCannotOpen =
    "**Printer : \xb4\xf2\xd3\xa1\xbb\xfa\xb9\xca\xd5\xcf:\xce\xde\xb7\xa8\xb4\xf2\xbf\xaa\xb6\xcb\xbf\xda[";  // 打印机故障:无法打开端口[
inline constexpr std::string_view kPrinted = "**Printer : \xb7\xa2\xc6\xb1\xd2\xd1\xb4\xf2\xd3\xa1";  // 发票已打印
inline constexpr std::string_view kNotPrinted = "**Printer : \xb7\xa2\xc6\xb1\xb4\xf2\xd3\xa1\xca\xa7\xb0\xdc";  // 发票打印失败

// Indexed by vehicle class.
inline constexpr std::array<std::string_view, 16> kVehicleClasses{
    "",
    "\xbf\xcd\xd2\xbb\xd0\xcd",  // 客一型
    "\xbf\xcd\xb6\xfe\xd0\xcd",  // 客二型
    "\xbf\xcd\xc8\xfd\xd0\xcd",  // 客三型
    "\xbf\xcd\xcb\xc4\xd0\xcd",  // 客四型
    "\xbf\xcd\xce\xe5\xd0\xcd",  // 客五型
    "", "", "", "", "",
    "\xbb\xf5\xd2\xbb\xd0\xcd",  // 货一型
    "\xbb\xf5\xb6\xfe\xd0\xcd",  // 货二型
    "\xbb\xf5\xc8\xfd\xd0\xcd",  // 货三型
    "\xbb\xf5\xcb\xc4\xd0\xcd",  // 货四型
    "\xbb\xf5\xce\xe5\xd0\xcd",  // 货五型
};

// The test bill's stations and remark.
inline constexpr std::string_view kTestStation1 = "\xcf\xe3\xba\xd3";                  // 香河
inline constexpr std::string_view kTestStation2 = "\xc9\xbd\xba\xa3\xb9\xd8";          // 山海关
inline constexpr std::string_view kTestRemark = "\xc9\xe8\xb1\xb8\xb2\xe2\xca\xd4";    // 设备测试

}  // namespace tollbill::texts

#pragma once
#include <string>

namespace pb {

// The folder of the library's own data files: the image set bmp/ and the DataWindow objects datawindows/.
// Installed, it is the data folder beside the library folder (share/printing), found from where this
// library was loaded, so a staged or relocated installation finds its own files; in the build tree it is
// the source tree.
const std::string& data_directory();

}  // namespace pb

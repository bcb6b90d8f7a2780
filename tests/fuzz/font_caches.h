#pragma once
// For the fuzz targets that draw text: fontconfig and freetype keep their caches until the process ends,
// which the leak checker would report at the end of every run. The same libraries as tests/lsan.supp.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libfreetype.so\n"; }

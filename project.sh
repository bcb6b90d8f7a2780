#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs the examples or the tests.
#   ./project.sh examples   build (Release) and run every example program; with --default-printer the
#                           preview example prints its ledger on the machine's default printer too
#   ./project.sh tests      build and run the tests: Release, then under ASan+UBSan
#   ./project.sh packages   build the Debian packages (installed under /usr) into build/package
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libsqlite3-dev nlohmann-json3-dev libboost-dev libxml2-dev libcups2-dev cups poppler-utils
          qt6-base-dev libfontconfig-dev fonts-wqy-microhei fonts-arphic-gbsn00lp fonts-arphic-gkai00mp fonts-liberation2
          qt6-translations-l10n dpkg-dev file locales libglib2.0-dev shared-mime-info fonts-dejavu-core
          libfreetype-dev libxcb1-dev xvfb openbox)
# The tests run in the shell's locale and in the windows' users' Chinese one, and read and write numbers under
# a decimal-comma one too.
USERS_LOCALE=zh_CN.UTF-8
DECIMAL_COMMA_LOCALE=de_DE.UTF-8

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

install_deps() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Generates the locales named (like "zh_CN.UTF-8") that the machine lacks and can generate. They go into
# /etc/locale.gen, so that a later locale-gen keeps them.
generate_locales() {
  local missing=() l
  local have; have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-')
  for l in "$@"; do
    grep -qx "$l UTF-8" /usr/share/i18n/SUPPORTED 2>/dev/null || continue
    grep -qx "$(echo "$l" | tr 'A-Z' 'a-z' | tr -d '-')" <<<"$have" || missing+=("$l")
  done
  ((${#missing[@]})) || return 0
  echo "generating locales: ${missing[*]}"
  for l in "${missing[@]}"; do
    grep -q "^$l UTF-8\$" /etc/locale.gen 2>/dev/null || echo "$l UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${sudo[@]}" locale-gen
}

configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir"
}

jobs=$(nproc 2>/dev/null || echo 2)

# What build/release is, whichever command configured it last: a plain Release build of the libraries, the
# examples and the benchmarks.
RELEASE_OPTIONS=(-DPRINTING_SANITIZE=OFF -DPRINTING_FUZZ=OFF -DPRINTING_EXAMPLES=ON -DPRINTING_BENCH=ON)

case "${1:-}" in
  examples)
    default_printer=OFF
    case "${2:-}" in
      "") ;;
      --default-printer) default_printer=ON ;;
      *) echo "usage: $0 examples [--default-printer]" >&2; exit 2 ;;
    esac
    install_deps
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release "${RELEASE_OPTIONS[@]}" -DPRINTING_TESTS=OFF \
      -DPRINTING_EXAMPLES_DEFAULT_PRINTER=$default_printer
    cmake --build build/release --target run-examples
    ;;
  tests)
    install_deps
    generate_locales "$DECIMAL_COMMA_LOCALE" "$USERS_LOCALE" "${LC_ALL:-${LANG:-C}}"
    # The options are set every time: build/release may have been configured by the examples command, which
    # builds no tests, and a cached option would otherwise leave the Release suite out.
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release "${RELEASE_OPTIONS[@]}" -DPRINTING_TESTS=ON \
      -DPRINTING_EXAMPLES_DEFAULT_PRINTER=OFF
    ctest --test-dir build/release --output-on-failure --no-tests=error -j "$jobs"
    # Line tables are all a sanitizer's report needs; full debug information only slows the build.
    configure_and_build build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRINTING_SANITIZE=ON \
      -DPRINTING_TESTS=ON -DPRINTING_BENCH=OFF -DPRINTING_EXAMPLES=OFF -DPRINTING_FUZZ=OFF \
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
    # intercept_tls_get_addr=0: GCC 12's LeakSanitizer takes a thread-local block that glibc allocated on the
    # heap (libjpeg's, once Qt's JPEG reader has run) for one with the header glibc 2.19 wrote whenever it
    # starts 16 bytes into a page, reads a range from the allocator's own header and crashes scanning it
    # ("Tracer caught signal 11"); whether a block lies so depends on the heap, and so on the locale.
    # Unintercepted, those blocks are still scanned: the leak check roots every block the dynamic linker
    # allocated.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
      ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$jobs"
    ;;
  packages)
    install_deps
    # The distribution's build flags with all of its hardening (stack protector, fortify, relro, bind-now);
    # CMake reads no CPPFLAGS, so they go with the compiler flags.
    flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
    configure_and_build build/package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DPRINTING_TESTS=OFF -DPRINTING_EXAMPLES=OFF -DPRINTING_BENCH=OFF \
      "-DCMAKE_C_FLAGS=$(flags CPPFLAGS) $(flags CFLAGS)" "-DCMAKE_CXX_FLAGS=$(flags CPPFLAGS) $(flags CXXFLAGS)" \
      "-DCMAKE_SHARED_LINKER_FLAGS=$(flags LDFLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)"
    (cd build/package && cpack)
    ;;
  *)
    echo "usage: $0 examples [--default-printer]|tests|packages" >&2
    exit 2
    ;;
esac

# Every external library, found once. Each comes from a Debian 12 package in scripts/debian-packages.txt.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network Gui Qml Quick QuickControls2 DBus Test QuickTest)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(simdjson REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(SQLite3 REQUIRED)
find_package(Qt6Keychain REQUIRED)
find_package(OpenSSL REQUIRED)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavformat libavutil)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(AVAHI REQUIRED IMPORTED_TARGET avahi-client)

qt_standard_project_setup()

# Build tools: ccache speeds up rebuilds when present; clang++ builds the libFuzzer targets when present.
find_program(OSTREL_CCACHE ccache)
find_program(OSTREL_CLANGXX clang++)

# The test support library needs both; the benchmarks use it too.
if(OSTREL_BUILD_TESTS OR OSTREL_BUILD_BENCH)
    find_package(GTest REQUIRED)
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(OSTREL_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()

# Every library comes from Debian packages installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
# Debian's libzip CMake package wants its command-line tools; pkg-config does not.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
find_library(LUA_CJSON_LIBRARY NAMES liblua5.4-cjson.a lua5.4-cjson REQUIRED)
add_library(corvane_lua_cjson INTERFACE)
target_link_libraries(corvane_lua_cjson INTERFACE ${LUA_CJSON_LIBRARY} PkgConfig::LUA)

find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(corvane_stb INTERFACE)
target_include_directories(corvane_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

# Sockets: standalone asio, header-only, its handlers run by the engine's pump.
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(corvane_asio INTERFACE)
target_include_directories(corvane_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(corvane_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
# asio's fences are not modelled by ThreadSanitizer, and GCC says so in a warning for every file that includes it.
if(CORVANE_SANITIZE MATCHES "thread")
  target_compile_options(corvane_asio INTERFACE -Wno-tsan)
endif()

find_package(CURL REQUIRED)
# MD5 names of the download cache.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)

if(CORVANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # The tests' loopback HTTP server.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(CORVANE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

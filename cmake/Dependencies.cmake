# Libraries come from Debian packages installed by scripts/install-deps.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Bullet REQUIRED)
find_package(SDL2 REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
find_package(benchmark QUIET)

add_library(inkstride_bullet INTERFACE)
target_include_directories(inkstride_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(inkstride_bullet INTERFACE ${BULLET_LIBRARIES})

# One stb for everything: Debian's libstb (image reader and writer, truetype, rectangle packer),
# which Debian's libimgui.a needs as well.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
add_library(inkstride_stb INTERFACE)
target_include_directories(inkstride_stb SYSTEM INTERFACE ${STB_INCLUDE_DIRS})
target_link_libraries(inkstride_stb INTERFACE PkgConfig::STB)

add_library(inkstride_sdl INTERFACE)
if(TARGET SDL2::SDL2)
  target_link_libraries(inkstride_sdl INTERFACE SDL2::SDL2)
else()
  target_include_directories(inkstride_sdl SYSTEM INTERFACE ${SDL2_INCLUDE_DIRS})
  target_link_libraries(inkstride_sdl INTERFACE ${SDL2_LIBRARIES})
endif()

# Dear ImGui ships as a static library; its SDL2 and OpenGL3 backends are compiled from the package sources.
add_library(inkstride_imgui INTERFACE)
target_include_directories(inkstride_imgui SYSTEM INTERFACE /usr/include/imgui /usr/include/imgui/backends)
target_link_libraries(inkstride_imgui INTERFACE /usr/lib/x86_64-linux-gnu/libimgui.a)

# Debian's cpp-httplib is a compiled library; its pkg-config flags carry the feature defines of
# its build (OpenSSL among them), so every user compiles the header with them.
pkg_check_modules(INKSTRIDE_HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)

# SDL2_mixer: sound effects and music, mixed by SDL's audio thread.
find_library(INKSTRIDE_SDL2_MIXER_LIBRARY SDL2_mixer REQUIRED)
add_library(inkstride_sdl_mixer INTERFACE)
target_link_libraries(inkstride_sdl_mixer INTERFACE inkstride_sdl ${INKSTRIDE_SDL2_MIXER_LIBRARY})

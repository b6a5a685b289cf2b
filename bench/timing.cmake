# SPDX-License-Identifier: GPL-3.0-or-later
# Included from bench/CMakeLists.txt. A display held by a cue in mid-step, and the display under full CPU load
# with and without the raised priority, watched from another X client (Debian: libxdamage-dev).
tavrino_add_bench(bench_held_step ${CMAKE_CURRENT_LIST_DIR}/held_step.cpp)

if(NOT WIN32)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
        pkg_check_modules(TAVRINO_LOAD_XWATCH QUIET IMPORTED_TARGET x11 xdamage)
    endif()
    if(TAVRINO_LOAD_XWATCH_FOUND)
        find_package(Threads REQUIRED)
        tavrino_add_bench(bench_step_under_load ${CMAKE_CURRENT_LIST_DIR}/step_under_load.cpp)
        target_link_libraries(bench_step_under_load PRIVATE PkgConfig::TAVRINO_LOAD_XWATCH Threads::Threads)
    else()
        message(STATUS "Xlib with DAMAGE not found: bench_step_under_load is not built")
    endif()
endif()

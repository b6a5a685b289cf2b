# SPDX-License-Identifier: GPL-3.0-or-later
# Included from bench/CMakeLists.txt. The click to colour figure watches the trainer from another X client,
# so it needs Xlib with DAMAGE and XTEST (Debian: libxdamage-dev, libxtst-dev).
if(NOT WIN32)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
        pkg_check_modules(TAVRINO_XWATCH QUIET IMPORTED_TARGET x11 xdamage xtst)
    endif()
    add_executable(bench_verdict_window ${CMAKE_CURRENT_LIST_DIR}/verdict_window.cpp)
    target_link_libraries(bench_verdict_window PRIVATE tavrino_bench_report tavrino_trainer tavrino_warnings)
    if(TAVRINO_XWATCH_FOUND)
        add_executable(bench_click_to_colour ${CMAKE_CURRENT_LIST_DIR}/click_to_colour.cpp)
        target_link_libraries(bench_click_to_colour PRIVATE tavrino_bench_report PkgConfig::TAVRINO_XWATCH
            tavrino_warnings)
        target_compile_definitions(bench_click_to_colour PRIVATE VERDICT_WINDOW="$<TARGET_FILE:bench_verdict_window>")
        add_dependencies(bench_click_to_colour bench_verdict_window)
    else()
        message(STATUS "Xlib with DAMAGE and XTEST not found: bench_click_to_colour is not built")
    endif()
endif()

# The on-screen onset of each kind of display step, watched the same way, beside a bare window's.
if(NOT WIN32 AND TAVRINO_XWATCH_FOUND)
    add_executable(bench_display_window ${CMAKE_CURRENT_LIST_DIR}/display_window.cpp)
    target_link_libraries(bench_display_window PRIVATE tavrino_bench_report tavrino_trainer tavrino_warnings)
    add_executable(bench_bare_display_window ${CMAKE_CURRENT_LIST_DIR}/bare_display_window.cpp)
    target_link_libraries(bench_bare_display_window PRIVATE tavrino_bench_report Qt6::Widgets tavrino_warnings)
    add_executable(bench_step_on_screen ${CMAKE_CURRENT_LIST_DIR}/step_on_screen.cpp)
    target_link_libraries(bench_step_on_screen PRIVATE tavrino_bench_report PkgConfig::TAVRINO_XWATCH tavrino_warnings)
    target_compile_definitions(bench_step_on_screen PRIVATE DISPLAY_WINDOW="$<TARGET_FILE:bench_display_window>"
        BARE_DISPLAY_WINDOW="$<TARGET_FILE:bench_bare_display_window>")
    add_dependencies(bench_step_on_screen bench_display_window bench_bare_display_window)
endif()

# SPDX-License-Identifier: GPL-3.0-or-later
# Included from bench/CMakeLists.txt. The figures only mean something on a sound rig,
# so the run target starts one around it.
if(NOT WIN32)
    add_executable(cue_blocking ${CMAKE_CURRENT_LIST_DIR}/cue_blocking.cpp)
    target_link_libraries(cue_blocking PRIVATE tavrino_bench_report tavrino_sound ALSA::ALSA tavrino_warnings)
    if(TAVRINO_XDAMAGE_FOUND)
        # Watched from another X client; XTest is loaded at run time, so only DAMAGE is needed to build.
        add_executable(bench_key_with_sound ${CMAKE_CURRENT_LIST_DIR}/key_with_sound.cpp ${CMAKE_CURRENT_LIST_DIR}/x_watch.h)
        target_link_libraries(bench_key_with_sound PRIVATE
            tavrino_bench_report tavrino_trainer PkgConfig::TAVRINO_XDAMAGE ${CMAKE_DL_LIBS} tavrino_warnings)
    endif()
    add_custom_target(run_cue_blocking
        COMMAND ${PROJECT_SOURCE_DIR}/tests/support/pulse_rig.sh run $<TARGET_FILE:cue_blocking>
        DEPENDS cue_blocking
        USES_TERMINAL)
endif()

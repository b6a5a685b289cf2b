# SPDX-License-Identifier: GPL-3.0-or-later
# Included from bench/CMakeLists.txt. The figures only mean something on a sound rig,
# so the run target starts one around it.
if(NOT WIN32)
    add_executable(cue_blocking ${CMAKE_CURRENT_LIST_DIR}/cue_blocking.cpp)
    target_link_libraries(cue_blocking PRIVATE tavrino_bench_report tavrino_sound ALSA::ALSA tavrino_warnings)
    add_executable(bench_key_with_sound ${CMAKE_CURRENT_LIST_DIR}/key_with_sound.cpp)
    target_link_libraries(bench_key_with_sound PRIVATE tavrino_bench_report tavrino_trainer tavrino_warnings)
    add_custom_target(run_cue_blocking
        COMMAND ${PROJECT_SOURCE_DIR}/tests/support/pulse_rig.sh run $<TARGET_FILE:cue_blocking>
        DEPENDS cue_blocking
        USES_TERMINAL)
endif()

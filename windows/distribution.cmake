# SPDX-License-Identifier: GPL-3.0-or-later
# What a Windows user downloads, made in <build>/dist: the stripped Tavrino.exe, the zip with its readme
# and licence, and the NSIS installer.
find_program(TAVRINO_MINGW_STRIP NAMES x86_64-w64-mingw32-strip REQUIRED)
find_program(TAVRINO_MAKENSIS NAMES makensis)

set(dist ${PROJECT_BINARY_DIR}/dist)
set(TAVRINO_DIST_EXE ${dist}/Tavrino.exe)
set(TAVRINO_DIST_ZIP ${dist}/Tavrino-${PROJECT_VERSION}-win64.zip)
set(TAVRINO_DIST_INSTALLER ${dist}/Tavrino-${PROJECT_VERSION}-win64-setup.exe)
# For the tests, in a sibling folder.
set(TAVRINO_DIST_EXE ${TAVRINO_DIST_EXE} PARENT_SCOPE)
set(TAVRINO_DIST_ZIP ${TAVRINO_DIST_ZIP} PARENT_SCOPE)
set(TAVRINO_DIST_INSTALLER ${TAVRINO_DIST_INSTALLER} PARENT_SCOPE)

add_custom_command(OUTPUT ${TAVRINO_DIST_EXE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dist}
    COMMAND ${TAVRINO_MINGW_STRIP} -o ${TAVRINO_DIST_EXE} $<TARGET_FILE:tavrino>
    DEPENDS tavrino
    COMMENT "Stripping Tavrino.exe")

# The readme for users, in Chinese and English, as Windows' own text files are: CRLF, UTF-8 with its mark.
set(readme ${dist}/README.txt)
configure_file(${PROJECT_SOURCE_DIR}/windows/readme.txt.in ${readme} @ONLY NEWLINE_STYLE CRLF)

set(staging ${dist}/zip)
add_custom_command(OUTPUT ${TAVRINO_DIST_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}
    COMMAND ${CMAKE_COMMAND} -E copy ${TAVRINO_DIST_EXE} ${staging}/Tavrino.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${readme} ${staging}/README.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${staging}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E chdir ${staging}
        ${CMAKE_COMMAND} -E tar cf ${TAVRINO_DIST_ZIP} --format=zip Tavrino.exe README.txt LICENSE.txt
    DEPENDS ${TAVRINO_DIST_EXE} ${readme} ${PROJECT_SOURCE_DIR}/LICENSE
    COMMENT "Zipping Tavrino-${PROJECT_VERSION}-win64.zip")
set(outputs ${TAVRINO_DIST_EXE} ${TAVRINO_DIST_ZIP})

if(TAVRINO_MAKENSIS)
    set(nsi ${PROJECT_SOURCE_DIR}/windows/tavrino.nsi)
    # The finish pages' picture: the 256-pixel icon at 112 pixels on a pale blue panel of 164 x 314.
    set(wizard ${PROJECT_SOURCE_DIR}/windows/wizard.bmp)
    add_custom_command(OUTPUT ${TAVRINO_DIST_INSTALLER}
        COMMAND ${TAVRINO_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DPUBLISHER=${PROJECT_HOMEPAGE_URL}
            -DEXE=${TAVRINO_DIST_EXE} -DREADME=${readme}
            -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DICON=${PROJECT_SOURCE_DIR}/resources/icons/tavrino.ico
            -DWIZARD_BITMAP=${wizard} -DOUTFILE=${TAVRINO_DIST_INSTALLER} ${nsi}
        DEPENDS ${TAVRINO_DIST_EXE} ${nsi} ${wizard} ${readme} ${PROJECT_SOURCE_DIR}/LICENSE
        COMMENT "Building the installer with NSIS")
    list(APPEND outputs ${TAVRINO_DIST_INSTALLER})
else()
    message(STATUS "makensis not found: no Windows installer (install the nsis package)")
endif()
add_custom_target(tavrino_dist ALL DEPENDS ${outputs})

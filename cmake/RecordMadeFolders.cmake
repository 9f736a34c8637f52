# SPDX-License-Identifier: MIT
# The install's first step (from Install.cmake): writes to KIVO_MADE_FOLDERS_FILE every folder
# that the install is about to make for KIVO_INSTALL_FOLDERS, so that uninstall removes those and
# no folder that was there before. A reinstall finds the folders of the first install already
# there, so the record of an earlier install under the same prefix is kept. As in
# install_manifest.txt, the paths leave out DESTDIR.
get_filename_component(root "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)

set(made "")
if(EXISTS "${KIVO_MADE_FOLDERS_FILE}")
    file(STRINGS "${KIVO_MADE_FOLDERS_FILE}" earlier)
    foreach(folder IN LISTS earlier)
        string(FIND "${folder}/" "${root}/" at)
        if(at EQUAL 0 AND IS_DIRECTORY "$ENV{DESTDIR}${folder}")
            list(APPEND made "${folder}")
        endif()
    endforeach()
endif()

foreach(destination IN LISTS KIVO_INSTALL_FOLDERS)
    get_filename_component(folder "${root}/${destination}" ABSOLUTE)
    # Up to the first folder that exists, which may lie above the prefix.
    while(NOT IS_DIRECTORY "$ENV{DESTDIR}${folder}" AND NOT folder STREQUAL "/")
        list(APPEND made "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
endforeach()

list(REMOVE_DUPLICATES made)
list(JOIN made "\n" lines)
file(WRITE "${KIVO_MADE_FOLDERS_FILE}" "${lines}")

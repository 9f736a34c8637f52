# SPDX-License-Identifier: MIT
# cmake -D KIVO_BUILD_DIR=BUILD -P Uninstall.cmake, run by the uninstall target: removes what the
# last install from BUILD put in place (its install_manifest.txt), then the folders that install
# made (install_made_folders.txt) where they are empty now. kivo.dat, written by the settings
# program after the install, is in neither list: it stays, and so does its folder, and the user
# is told where. Both lists leave out DESTDIR, which uninstall takes from the environment as
# install does.
set(manifest "${KIVO_BUILD_DIR}/install_manifest.txt")
if(NOT EXISTS "${manifest}")
    message(FATAL_ERROR "uninstall: ${manifest} does not exist: nothing was installed from this "
        "build folder")
endif()

file(STRINGS "${manifest}" installed)
set(files "")
foreach(file IN LISTS installed)
    list(APPEND files "$ENV{DESTDIR}${file}")
endforeach()
set(file_folders "")
foreach(file IN LISTS files)
    # IS_SYMLINK: a bin/ link whose program is already gone does not EXIST.
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        file(REMOVE "${file}")
        message(STATUS "Removed ${file}")
    else()
        message(STATUS "Already gone: ${file}")
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    list(APPEND file_folders "${folder}")
endforeach()

set(made "")
if(EXISTS "${KIVO_BUILD_DIR}/install_made_folders.txt")
    file(STRINGS "${KIVO_BUILD_DIR}/install_made_folders.txt" recorded)
    foreach(folder IN LISTS recorded)
        list(APPEND made "$ENV{DESTDIR}${folder}")
    endforeach()
endif()
# Deepest first: a folder sorts after the folders above it.
list(SORT made)
list(REVERSE made)
foreach(folder IN LISTS made)
    if(NOT IS_DIRECTORY "${folder}")
        continue()
    endif()
    # CMake's * takes hidden names too.
    file(GLOB left LIST_DIRECTORIES true "${folder}/*")
    if(left)
        message(STATUS "Kept ${folder}/: not empty")
    else()
        file(REMOVE_RECURSE "${folder}")
        message(STATUS "Removed ${folder}/")
    endif()
endforeach()

list(REMOVE_DUPLICATES file_folders)
foreach(folder IN LISTS file_folders)
    if(EXISTS "${folder}/kivo.dat")
        message(NOTICE "uninstall: your settings file stays where it is: ${folder}/kivo.dat\n"
            "  (remove it, and its folder, yourself if you no longer want them)")
    endif()
endforeach()

# The user's copy of the autostart entry (see share/kivo/) now names a program that is gone.
if(DEFINED ENV{XDG_CONFIG_HOME} AND NOT "$ENV{XDG_CONFIG_HOME}" STREQUAL "")
    set(autostart "$ENV{XDG_CONFIG_HOME}/autostart/kivo.desktop")
else()
    set(autostart "$ENV{HOME}/.config/autostart/kivo.desktop")
endif()
if(EXISTS "${autostart}")
    file(READ "${autostart}" entry)
    foreach(file IN LISTS installed)
        string(FIND "${entry}" "=${file}\n" at)
        if(NOT at EQUAL -1)
            string(REPLACE "'" "'\\''" quoted "${autostart}")
            message(NOTICE "uninstall: the greeting at login is still turned on, for a program "
                "that is gone now; turn it off with:\n  rm '${quoted}'")
            break()
        endif()
    endforeach()
endif()

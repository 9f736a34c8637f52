# SPDX-License-Identifier: MIT
# How Kivo installs and uninstalls. Every install rule goes through the functions here, which
# note the folders they write into: the install's first step records which of those folders do
# not exist yet, and `cmake --build BUILD --target uninstall` removes the installed files (from
# install_manifest.txt) and then exactly those folders, where they are empty. Include this before
# any add_subdirectory(), so that the first step comes first.

# The program folder under the prefix.
set(KIVO_INSTALL_PROGRAM_DIR "lib/kivo")

add_custom_target(uninstall
    COMMAND "${CMAKE_COMMAND}" -D "KIVO_BUILD_DIR=${PROJECT_BINARY_DIR}"
        -P "${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake"
    VERBATIM)

# The folders are collected on the uninstall target; the generator expression reads them when
# the build is generated, after every rule has noted its own.
install(CODE "set(KIVO_INSTALL_FOLDERS \"$<TARGET_PROPERTY:uninstall,KIVO_INSTALL_FOLDERS>\")
set(KIVO_MADE_FOLDERS_FILE \"${PROJECT_BINARY_DIR}/install_made_folders.txt\")")
install(SCRIPT "${CMAKE_CURRENT_LIST_DIR}/RecordMadeFolders.cmake")

# kivo_install_files(DESTINATION FILE...): install(FILES) into DESTINATION, relative to the
# prefix, noted for uninstall.
function(kivo_install_files destination)
    install(FILES ${ARGN} DESTINATION "${destination}")
    set_property(TARGET uninstall APPEND PROPERTY KIVO_INSTALL_FOLDERS "${destination}")
endfunction()

# Puts the executable into the build's program folder, installs it into <prefix>/lib/kivo/ and
# adds a relative symlink <prefix>/bin/NAME -> ../lib/kivo/NAME: the program resolves the link to
# find its real folder, and a copied prefix keeps working. The link is made in the build tree and
# installed as a file, so it stands in install_manifest.txt like everything else. The portable
# archive (cmake/Package.cmake) gets the executable at its top instead.
function(kivo_install_program target)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${KIVO_PROGRAM_DIR}")
    install(TARGETS ${target} RUNTIME DESTINATION "${KIVO_INSTALL_PROGRAM_DIR}")
    set_property(TARGET uninstall APPEND PROPERTY KIVO_INSTALL_FOLDERS
        "${KIVO_INSTALL_PROGRAM_DIR}")
    install(TARGETS ${target} RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
    get_target_property(name ${target} OUTPUT_NAME)
    file(RELATIVE_PATH link_target "/${CMAKE_INSTALL_BINDIR}"
        "/${KIVO_INSTALL_PROGRAM_DIR}/${name}")
    set(link "${PROJECT_BINARY_DIR}/bin-links/${name}")
    file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/bin-links")
    file(CREATE_LINK "${link_target}" "${link}" SYMBOLIC)
    kivo_install_files("${CMAKE_INSTALL_BINDIR}" "${link}")
endfunction()

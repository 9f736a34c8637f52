# SPDX-License-Identifier: MIT
# Compiler settings every target of ours links through project_options.
add_library(project_options INTERFACE)
target_compile_definitions(project_options INTERFACE
    QT_NO_FOREACH
    QT_NO_CONTEXTLESS_CONNECT
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)
target_compile_options(project_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast)

# Puts the executable into the build's program folder, installs it into <prefix>/lib/kivo/ and
# adds a relative symlink <prefix>/bin/NAME -> ../lib/kivo/NAME: the program resolves the link to
# find its real folder, and a copied prefix keeps working. The link is made in the build tree and
# installed as a file, so it stands in install_manifest.txt like everything else.
function(kivo_install_program target)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${KIVO_PROGRAM_DIR}")
    install(TARGETS ${target} RUNTIME DESTINATION "${KIVO_INSTALL_PROGRAM_DIR}")
    get_target_property(name ${target} OUTPUT_NAME)
    file(RELATIVE_PATH link_target "/${CMAKE_INSTALL_BINDIR}" "/${KIVO_INSTALL_PROGRAM_DIR}/${name}")
    set(link "${PROJECT_BINARY_DIR}/bin-links/${name}")
    file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/bin-links")
    file(CREATE_LINK "${link_target}" "${link}" SYMBOLIC)
    install(FILES "${link}" DESTINATION "${CMAKE_INSTALL_BINDIR}")
endfunction()

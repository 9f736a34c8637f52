# SPDX-License-Identifier: MIT
# Compiler settings every target of ours links through project_options.
add_library(project_options INTERFACE)
target_compile_definitions(project_options INTERFACE
    QT_NO_FOREACH
    QT_NO_CONTEXTLESS_CONNECT
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)
target_compile_options(project_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast)

# Installs a relative symlink <prefix>/bin/NAME -> ../<libdir>/kivo/NAME, so the program still
# finds its real folder, and a copied prefix keeps working.
function(kivo_install_program target)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${KIVO_PROGRAM_DIR}")
    install(TARGETS ${target} RUNTIME DESTINATION "${KIVO_INSTALL_PROGRAM_DIR}")
    get_target_property(name ${target} OUTPUT_NAME)
    file(RELATIVE_PATH link_target "/${CMAKE_INSTALL_BINDIR}" "/${KIVO_INSTALL_PROGRAM_DIR}/${name}")
    install(CODE "
        set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(MAKE_DIRECTORY \"\${bindir}\")
        file(CREATE_LINK \"${link_target}\" \"\${bindir}/${name}\" SYMBOLIC)
        message(STATUS \"Installing: \${bindir}/${name} -> ${link_target}\")")
endfunction()

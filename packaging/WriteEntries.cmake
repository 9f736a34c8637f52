# SPDX-License-Identifier: MIT
# At install time, since `cmake --install --prefix` decides where the programs go: writes each
# desktop entry template of KIVO_ENTRY_TEMPLATES (NAME.in) into KIVO_ENTRY_DIR/NAME, with
# @PROGRAM_exec@ and @PROGRAM_tryexec@ naming <prefix>/KIVO_BIN_DIR/PROGRAM. The full path keeps
# the entries working when that folder is not on the desktop session's PATH (~/.local/bin often
# is not, or only from the next login on).
get_filename_component(bin "${CMAKE_INSTALL_PREFIX}/${KIVO_BIN_DIR}" ABSOLUTE)
foreach(program kivo kivoset)
    set(path "${bin}/${program}")
    # TryExec is a string, whose only escape a path needs is the doubled backslash.
    string(REPLACE "\\" "\\\\" ${program}_tryexec "${path}")
    # Exec is a command line: the path quoted, with ", `, $ and \ escaped inside the quotes;
    # then, as in any string, every backslash doubled, and % doubled as it starts a field code.
    string(REPLACE "\\" "\\\\" quoted "${path}")
    foreach(special "\"" "`" "$")
        string(REPLACE "${special}" "\\${special}" quoted "${quoted}")
    endforeach()
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    string(REPLACE "%" "%%" quoted "${quoted}")
    set(${program}_exec "\"${quoted}\"")
endforeach()

foreach(template IN LISTS KIVO_ENTRY_TEMPLATES)
    get_filename_component(name "${template}" NAME_WLE)
    configure_file("${template}" "${KIVO_ENTRY_DIR}/${name}" @ONLY)
endforeach()

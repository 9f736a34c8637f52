# SPDX-License-Identifier: MIT
# Compiler settings every target of ours links through project_options.
add_library(project_options INTERFACE)
target_compile_definitions(project_options INTERFACE
    QT_NO_FOREACH
    QT_NO_CONTEXTLESS_CONNECT
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)
target_compile_options(project_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast)

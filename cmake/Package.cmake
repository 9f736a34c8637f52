# SPDX-License-Identifier: MIT
# The portable archive: `cpack -G TGZ` in the build folder gives kivo-VERSION-Linux.tar.gz, one
# folder that is a program folder (kivo, kivoset and LICENSE side by side; kivo.dat is written
# there), so it works wherever it is unpacked. It holds the install component "portable" alone,
# which a plain install leaves out.
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_VENDOR "Kivo Project")
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};portable;/")
set(CPACK_STRIP_FILES ON)
include(CPack)

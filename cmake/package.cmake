# The release package: Vantrel-1.0-win32.zip with the i686 program, the default picture and
# the user guide. Built with `cmake --build --preset win32 --target package`.
#
#   Vantrel.exe       the program (stripped; it needs no DLL beside it)
#   VantrelCheck.exe  the desk check (stripped): its report says what Vantrel would do here
#   SG.jpg            the picture the cover shows; the user may replace it
#   README.txt        whether Vantrel.exe is signed, and "unpack first" (cmake/sign-package.cmake)
#   guide/            the user guide: index.html (open it in a browser), README.md, images/
#
# The picture and the guide are required: a package without them fails to build rather than
# ship incomplete.
#
# Signing: VANTREL_SIGN_CERT and VANTREL_SIGN_KEY in the environment of the packaging command
# (and optionally VANTREL_SIGN_KEY_PASSWORD_FILE, VANTREL_SIGN_TIMESTAMP_URL) sign the packaged
# Vantrel.exe; without them the package is built unsigned and says so. See
# cmake/sign-package.cmake.
if(NOT WIN32)
  return()
endif()

install(TARGETS Vantrel VantrelCheck RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/resources/SG.jpg DESTINATION .)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/guide/ DESTINATION guide
        FILES_MATCHING PATTERN "*.md" PATTERN "*.html" PATTERN "*.png")

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(VANTREL_PACKAGE_ARCH win32)
else()
  set(VANTREL_PACKAGE_ARCH win64)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "Vantrel-${PROJECT_VERSION}-${VANTREL_PACKAGE_ARCH}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# The debug sections of the build stay out of the package.
set(CPACK_STRIP_FILES ON)
# Signs the staged program after it has been stripped (a later change would break the
# signature) and writes README.txt.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/sign-package.cmake)
include(CPack)

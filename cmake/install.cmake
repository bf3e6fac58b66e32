# The help file, and what `cmake --install` puts in place.

# The engine looks for the help file in share/durvomat beside the folder that holds it, so the build
# tree and the installed tree both have bin/, lib/ and share/ side by side.
set(help_file ${PROJECT_BINARY_DIR}/share/durvomat/nurel.cfg)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB_RECURSE manual_pages CONFIGURE_DEPENDS docs/*.md)
add_custom_command(
  OUTPUT ${help_file}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make-help ${PROJECT_SOURCE_DIR}/docs
          ${help_file}
  DEPENDS tools/make-help ${manual_pages}
  COMMENT "Making the help file")
add_custom_target(help_file ALL DEPENDS ${help_file})

install(TARGETS durvomat Hobrantix EXPORT durvomat LIBRARY DESTINATION lib
        INCLUDES DESTINATION include)
install(TARGETS nurel RUNTIME DESTINATION bin)
install(DIRECTORY include/ DESTINATION include)
install(FILES ${help_file} DESTINATION share/durvomat)

include(CMakePackageConfigHelpers)
write_basic_package_version_file(durvomat-config-version.cmake COMPATIBILITY SameMajorVersion)
install(EXPORT durvomat FILE durvomat-config.cmake NAMESPACE durvomat::
        DESTINATION lib/cmake/durvomat)
install(FILES ${PROJECT_BINARY_DIR}/durvomat-config-version.cmake DESTINATION lib/cmake/durvomat)

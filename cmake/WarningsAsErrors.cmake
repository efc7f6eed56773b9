# SPDX-License-Identifier: GPL-3.0-or-later
# quorvex_warnings_as_errors(<folder>): compiles every C and C++ source file that the
# project itself wrote, in every target of <folder> and its sub-folders, with -Werror.
# Sources generated at build time (Qt's moc and rcc output) are left as they are: their
# warnings are the tools' to mend, not ours.
function(quorvex_warnings_as_errors folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(sourceDir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.(c|cc|cpp)$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${sourceDir})
      get_source_file_property(generated ${source} TARGET_DIRECTORY ${target} GENERATED)
      if(NOT generated)
        set_property(SOURCE ${source} TARGET_DIRECTORY ${target}
                     APPEND PROPERTY COMPILE_OPTIONS -Werror)
      endif()
    endforeach()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS folders)
    quorvex_warnings_as_errors(${child})
  endforeach()
endfunction()

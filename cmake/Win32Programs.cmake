# Windows programs of our own (the key helper that runs inside the game's
# Wine prefix, the stand-in game of the end-to-end tests), cross-compiled
# with mingw-w64. Without the cross compiler they are skipped and the rest
# of the build goes on: Kelvo then keeps its X11 path for every key.

find_program(KELVO_MINGW_CC x86_64-w64-mingw32-gcc)

# kelvo_add_win32_program(TARGET <target> NAME <file.exe> OUTPUT_DIRECTORY <dir>
#                         SOURCES <c files...> [LIBS <win32 libs...>] [GUI]
#                         [INSTALL_DESTINATION <dir under the prefix>])
# Builds <dir>/<file.exe> as part of ALL through the custom target <target>,
# a console program unless GUI is given, and installs it when asked. Without
# mingw-w64 <target> does not exist, so callers test it with if(TARGET ...).
function(kelvo_add_win32_program)
  cmake_parse_arguments(PARSE_ARGV 0 arg "GUI" "TARGET;NAME;OUTPUT_DIRECTORY;INSTALL_DESTINATION"
                        "SOURCES;LIBS")
  if(NOT arg_TARGET OR NOT arg_NAME OR NOT arg_OUTPUT_DIRECTORY OR NOT arg_SOURCES)
    message(FATAL_ERROR "kelvo_add_win32_program needs TARGET, NAME, OUTPUT_DIRECTORY and SOURCES")
  endif()
  if(NOT KELVO_MINGW_CC)
    # One line for the whole configure, however many programs are skipped.
    get_property(told GLOBAL PROPERTY KELVO_MINGW_MISSING_TOLD)
    if(NOT told)
      message(STATUS "x86_64-w64-mingw32-gcc not found: the Windows programs (key helper, "
                     "stand-in game) are not built; install gcc-mingw-w64-x86-64 for them")
      set_property(GLOBAL PROPERTY KELVO_MINGW_MISSING_TOLD TRUE)
    endif()
    return()
  endif()

  set(sources "")
  foreach(source IN LISTS arg_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE abs)
    list(APPEND sources ${abs})
  endforeach()
  set(libs "")
  foreach(lib IN LISTS arg_LIBS)
    list(APPEND libs -l${lib})
  endforeach()
  if(arg_GUI)
    set(subsystem -mwindows)
  else()
    set(subsystem -mconsole)
  endif()

  set(output ${arg_OUTPUT_DIRECTORY}/${arg_NAME})
  # libgcc linked in, so the program needs no DLL beside it inside Wine;
  # warnings are errors, as -Wall -Wextra keep the native build clean.
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${arg_OUTPUT_DIRECTORY}
    COMMAND ${KELVO_MINGW_CC} -std=c11 -O2 -Wall -Wextra -Werror ${subsystem} -static-libgcc
            -o ${output} ${sources} ${libs}
    DEPENDS ${sources}
    COMMENT "Building the Windows program ${arg_NAME}"
    VERBATIM)
  add_custom_target(${arg_TARGET} ALL DEPENDS ${output})
  set_target_properties(${arg_TARGET} PROPERTIES KELVO_WIN32_EXE ${output})
  if(arg_INSTALL_DESTINATION)
    install(PROGRAMS ${output} DESTINATION ${arg_INSTALL_DESTINATION})
  endif()
endfunction()

# Run as a script: cmake -DSOURCE_DIR=<src> -P check_includes.cmake
#
# The build keeps every folder to its own and lower folders' headers through
# the include paths, but a quoted include is first looked up beside the file
# that names it, so "../terminal/tty_restore.h" from console/ would build. And
# termios.h and term.h sit among the system headers every folder sees. Both
# are refused here: no include under src/ climbs out of its folder, and only
# terminal/ names the terminal's headers.
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "no source folder: '${SOURCE_DIR}'")
endif()
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}")
endif()

set(faults)
foreach(source IN LISTS sources)
  file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "[\"<]\\.\\./")
      list(APPEND faults "${name}: ${line}  (climbs out of its folder)")
    endif()
    if(NOT name MATCHES "^terminal/" AND line MATCHES "[\"<](termios|term|curses|ncurses)\\.h[\">]")
      list(APPEND faults "${name}: ${line}  (a terminal header outside terminal/)")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes that break the folder rule:\n  ${text}")
endif()
message(STATUS "${count} files under ${SOURCE_DIR}: every include keeps to the folders")

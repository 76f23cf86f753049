# One place that decides how strictly every target of the project is compiled.
function(glyphsmith_configure_target target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
    -Wimplicit-fallthrough)
  # GCC 12 reports impossible overlaps inside libstdc++'s own std::string code
  # at -O2 and above (GCC bug 105651); the warning says nothing about ours.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(GLYPHSMITH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One place that decides how strictly every target of the project is compiled.
function(glyphsmith_configure_target target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
    -Wimplicit-fallthrough)
  if(GLYPHSMITH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

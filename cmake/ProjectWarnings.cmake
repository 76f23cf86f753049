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

# How the editor itself is linked. Its peak resident memory is mostly pages of
# the shared libraries it loads, so it loads only those it calls into.
option(GLYPHSMITH_STATIC_LIBSTDCXX
  "Link libstdc++ and libgcc into the editor (not with the sanitizers)" ON)
function(glyphsmith_configure_program_linking target)
  # Not every toolchain drops unneeded libraries by itself (Debian's GCC does).
  target_link_options(${target} PRIVATE -Wl,--as-needed)
  # The shared libstdc++, with the libm and libgcc_s it brings, is about
  # 1.3 MiB of the editor's resident pages for the few strings, vectors,
  # exceptions and std::functions it uses. Linked in, only those parts come
  # along: measured in a pseudo-terminal after start-up and a few keys, VmHWM
  # falls from 4.1 to 2.9 MiB while the binary grows from 0.37 to 0.59 MB.
  # The price: a security fix in libstdc++ or libgcc reaches the editor only
  # when it is rebuilt, not with the system's library update. Packagers who
  # rebuild for such fixes anyway lose nothing; those who do not, or whose
  # policy forbids static runtime libraries, configure with
  # -DGLYPHSMITH_STATIC_LIBSTDCXX=OFF. It is safe because every other library
  # in the process (libtinfo, libc) is C: no exception or standard-library
  # object ever meets a second copy of the runtime. The sanitizer runtimes
  # expect the shared libstdc++, so those builds keep it; other compilers and
  # their runtimes have not been measured and keep theirs shared.
  if(GLYPHSMITH_STATIC_LIBSTDCXX AND NOT GLYPHSMITH_SANITIZE AND NOT GLYPHSMITH_FUZZ
     AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

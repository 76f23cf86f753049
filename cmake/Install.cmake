# What `cmake --install` puts where. Every destination is a GNUInstallDirs
# one, relative to CMAKE_INSTALL_PREFIX, so both the prefix (--prefix or
# -DCMAKE_INSTALL_PREFIX) and DESTDIR move the whole installation:
#   bin/glyphsmith, bin/glyphsmith-convert
#   share/man/man1/glyphsmith.1, share/man/man1/glyphsmith-convert.1
#   share/doc/glyphsmith/GLYPHSMT.TXT, share/doc/glyphsmith/README.md
#   share/bash-completion/completions/glyphsmith-convert
include(GNUInstallDirs)

install(TARGETS glyphsmith RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# glyphsmith(1) names the installed GLYPHSMT.TXT. The page is made when it is
# installed, as only then is the prefix known (`cmake --install --prefix`
# may change the one the build was configured with); DESTDIR is not part of
# the path the page shows.
install(CODE "
  set(GLYPHSMITH_DOC_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/doc/man/glyphsmith.1.in\"
                 \"${CMAKE_BINARY_DIR}/doc/man/glyphsmith.1\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/doc/man/glyphsmith.1\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
")

# The converter is its own target; its page goes with it, so an installation
# never has a page for a program it lacks.
if(TARGET glyphsmith-convert)
  install(TARGETS glyphsmith-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/doc/man/glyphsmith-convert.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # bash-completion loads a command's completion on first use from
  # bash-completion/completions/COMMAND under each of XDG_DATA_DIRS, which
  # holds /usr/local/share and /usr/share unless set.
  install(FILES ${CMAKE_SOURCE_DIR}/completions/glyphsmith-convert
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

# The information text the program prints points the user to GLYPHSMT.TXT.
install(FILES ${CMAKE_SOURCE_DIR}/doc/GLYPHSMT.TXT ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Everything the rules above install and nothing else, so that an install
# needs neither the tests nor the benchmarks built.
add_custom_target(glyphsmith_installables)
add_dependencies(glyphsmith_installables glyphsmith)
if(TARGET glyphsmith-convert)
  add_dependencies(glyphsmith_installables glyphsmith-convert)
endif()

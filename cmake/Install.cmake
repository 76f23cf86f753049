# What `cmake --install` puts where. Every destination is a GNUInstallDirs
# one, relative to CMAKE_INSTALL_PREFIX, so both the prefix (--prefix or
# -DCMAKE_INSTALL_PREFIX) and DESTDIR move the whole installation:
#   bin/glyphsmith, bin/glyphsmith-convert
#   share/man/man1/glyphsmith.1, share/man/man1/glyphsmith-convert.1
#   share/doc/glyphsmith/GLYPHSMT.TXT, share/doc/glyphsmith/README.md
include(GNUInstallDirs)

install(TARGETS glyphsmith RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/doc/man/glyphsmith.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The converter is its own target; its page goes with it, so an installation
# never has a page for a program it lacks.
if(TARGET glyphsmith-convert)
  install(TARGETS glyphsmith-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/doc/man/glyphsmith-convert.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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

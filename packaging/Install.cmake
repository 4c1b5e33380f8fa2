# Where a Linux desktop finds the game: the binary in bin/, its data in
# share/kestrun (found next to the binary as ../share/kestrun, so the install
# can be moved), the menu entry and the icon.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrun)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kestrun.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Drawn by the sprite generator with the rest of the art.
install(FILES ${PROJECT_SOURCE_DIR}/data/sprites/app_icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME kestrun.png)

if(KESTRUN_TESTS)
  enable_testing() # this folder is added before the top level enables testing
  add_test(NAME install_into_a_prefix
           COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/test-install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install_into_a_prefix PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
endif()

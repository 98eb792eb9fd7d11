# The window program, driven through its real window under the offscreen
# platform; and the tool that renders the README's screenshots
# (scripts/make-screenshots).
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)

tarvolin_add_gui_test(gui_window_test
  gui/gui_test_main.cpp
  gui/dark_palette.h
  gui/gui_test_util.h
  gui/main_window_test.cpp
  gui/reasons_test.cpp
  gui/window_host_test.cpp
  gui/view_run_test.cpp
  gui/x_close.h
  gui/x_close.cpp
  gui/x_server_test.cpp
)
find_package(X11 REQUIRED)
target_link_libraries(gui_window_test PRIVATE Qt6::Test X11::X11)

add_executable(tarvolin-screenshots gui/screenshots.cpp)
target_link_libraries(tarvolin-screenshots PRIVATE tarvolin_gui_lib)

# What `make install` puts in place, and its metainfo as AppStream's own
# checker reads it (where it is installed).
add_test(NAME install_layout COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gui/check-install ${CMAKE_BINARY_DIR})
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  add_test(NAME metainfo_valid COMMAND ${APPSTREAMCLI} validate --no-net
           ${CMAKE_SOURCE_DIR}/data/example.elbrask.tarvolin.metainfo.xml)
endif()
# The desktop entry and its actions as the desktop's own checker reads them
# (scripts/install-deps installs it).
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  add_test(NAME desktop_entry_valid
           COMMAND ${DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/data/tarvolin.desktop)
else()
  message(WARNING "desktop-file-validate not found: the desktop entry is not checked "
                  "(scripts/install-deps installs desktop-file-utils)")
endif()

# `cmake --install build --prefix P`: the executables in P/bin, their files in
# P/share/ravo-tkl-rgb (the program finds them from its own location), the udev rule, the
# launcher, the icons and the AppStream description. `cpack` in the build tree makes a
# Debian package of the same files, installed under /usr.
# ravo-tkl-audio beside the program: it starts the companion from its own folder.
install(TARGETS ravo-tkl-rgb ravo-tkl-cli ravo-tkl-audio RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/skin ${CMAKE_SOURCE_DIR}/DefaultData
        DESTINATION share/ravo-tkl-rgb)
# SDK only once the headset library is built beside the program.
install(DIRECTORY ${RAVO_RUNTIME_DIR}/SDK DESTINATION share/ravo-tkl-rgb OPTIONAL)
# The fonts are links to the font packages' files, not copies of them.
install(CODE "set(DEST \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/ravo-tkl-rgb/Font\")
  set(LINK ON)
  include(\"${CMAKE_SOURCE_DIR}/cmake/CopyFonts.cmake\")")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/60-ravo-tkl-rgb.rules DESTINATION lib/udev/rules.d)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/org.ravo.TklRgb.desktop
        DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/skin/common/app_icon.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME org.ravo.TklRgb.svg)
foreach(size 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}/org.ravo.TklRgb.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
# The session-bus scripting interface, where D-Bus tools look for interface descriptions.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/org.ravo.TklRgb.Messages.xml
              ${CMAKE_SOURCE_DIR}/packaging/org.ravo.TklRgb.AudioLink.xml
              ${CMAKE_SOURCE_DIR}/packaging/org.ravo.TklRgb.AudioRecord.xml
        DESTINATION share/dbus-1/interfaces)
configure_file(${CMAKE_SOURCE_DIR}/packaging/org.ravo.TklRgb.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/org.ravo.TklRgb.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/org.ravo.TklRgb.metainfo.xml
        DESTINATION share/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravo-tkl-rgb)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "RAVO TKL RGB developers <ravo-tkl-rgb@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration utility for the RAVO TKL RGB keyboard")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt plugins the window loads at run time are not found by the library scan.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, dbus, fonts-noto-core, fonts-noto-cjk, libpulse0, libfftw3-single3, libasound2")
# The music lighting companion measures what a sound server plays.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio")
include(CPack)

# Where `make install` puts the app, as Linux desktop apps are laid out, and the .deb `make
# package` builds from the same rules. PREFIX and DESTDIR are honoured by cmake --install.
include(GNUInstallDirs)

install(TARGETS korvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(size 16 32 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME com.korvane.app.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/icons/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME com.korvane.app.svg)
install(FILES ${PROJECT_SOURCE_DIR}/icons/com.korvane.app.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The release entry carries the version from project(), its one place.
configure_file(${PROJECT_SOURCE_DIR}/icons/com.korvane.app.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/com.korvane.app.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/com.korvane.app.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian's documents of a package: its changelog (compressed, as for a native package) and the
# copyright of what it carries. The changelog's release takes its version from project() too.
configure_file(${PROJECT_SOURCE_DIR}/scripts/debian/changelog.in ${PROJECT_BINARY_DIR}/changelog
               @ONLY)
set(changelog_gz ${PROJECT_BINARY_DIR}/changelog.gz)
file(ARCHIVE_CREATE OUTPUT ${changelog_gz} PATHS ${PROJECT_BINARY_DIR}/changelog
     FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
install(FILES ${changelog_gz} ${PROJECT_SOURCE_DIR}/scripts/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGE_CONTACT "Korvane maintainers <maintainers@korvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "local-first client for exploring and testing HTTP APIs")
set(CPACK_PACKAGE_DESCRIPTION "Keep collections of requests and environments of variables in one
JSON file of your own, send requests and read the answers: status, time,
size, a coloured JSON body and the headers. No account, no cloud. Bearer,
Basic, API key and OAuth2 client-credentials authentication, Postman
import, a console of every request with a daily log file, seven themes.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://korvane.invalid")
# The runtime libraries (GTK 3, WebKitGTK 4.1, libcurl, ICU …) as dpkg-shlibdeps reads them
# off the binary, so the package depends on exactly what it links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Two of the UI's signs are in no font a bare system has: ⎘ (Copy) in Symbola, the help's ＋ in
# Droid Sans Fallback; without them they show as empty boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-symbola, fonts-droid-fallback")
set(CPACK_STRIP_FILES ON)
include(CPack)

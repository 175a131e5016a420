# The Debian package of the desktop game (scripts/package.sh): the runner in /usr/games, the content
# in /usr/share/bedrockly (where the installed runner looks for it), a menu entry with its icons, the
# manual page and the package's papers. Saves stay in the player's own data folder.

set(BEDROCKLY_PACKAGING "${PROJECT_SOURCE_DIR}/packaging")

# The changelog's newest entry is the version that ships; the two must not drift apart.
file(STRINGS "${BEDROCKLY_PACKAGING}/changelog" BEDROCKLY_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT BEDROCKLY_CHANGELOG_TOP MATCHES "^bedrockly \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${BEDROCKLY_CHANGELOG_TOP}\", not an entry for version ${PROJECT_VERSION}")
endif()

# The manual page is made from the runner's own --help, so it lists exactly the options it takes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/bedrockly.6.gz
  COMMAND Python3::Interpreter ${BEDROCKLY_PACKAGING}/man_page.py --runner $<TARGET_FILE:bedrockly>
          --changelog ${BEDROCKLY_PACKAGING}/changelog --out ${CMAKE_BINARY_DIR}/bedrockly.6.gz
  DEPENDS bedrockly ${BEDROCKLY_PACKAGING}/man_page.py ${BEDROCKLY_PACKAGING}/changelog
  COMMENT "Writing the runner's manual page")
# A native package's changelog, compressed without a name or time so the same text gives the same bytes.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${BEDROCKLY_PACKAGING}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${BEDROCKLY_PACKAGING}/changelog)
add_custom_target(package_papers ALL DEPENDS ${CMAKE_BINARY_DIR}/bedrockly.6.gz ${CMAKE_BINARY_DIR}/changelog.gz)

install(TARGETS bedrockly RUNTIME DESTINATION games)
# The icons go to the icon theme, and the generators' notes stay in the sources.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION share/bedrockly
        PATTERN icons EXCLUDE PATTERN README.md EXCLUDE PATTERN sounds.lock EXCLUDE)
install(FILES ${BEDROCKLY_PACKAGING}/bedrockly.desktop DESTINATION share/applications)
foreach(size 48 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/bedrockly_${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME bedrockly.png)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/bedrockly.6.gz DESTINATION share/man/man6)
install(FILES ${BEDROCKLY_PACKAGING}/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION share/doc/bedrockly)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bedrockly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Bedrockly developers <bedrockly@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "idle mining game: a drill bores down through five planets")
set(CPACK_PACKAGE_DESCRIPTION "On each of five planets a drill bores downward on its own, and workers bring
up minerals into the planet's storage. Sell them for coins, upgrade the
drill, the factory and the cargo line, research new machines in the
research centre and follow a chain of quests to the ending.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE BEDROCKLY_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE arch_status)
if(NOT arch_status EQUAL 0)
  set(BEDROCKLY_DEB_ARCH ${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${BEDROCKLY_DEB_ARCH})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Where scripts/package.sh and the package's tests find it.
set(BEDROCKLY_DEB ${CMAKE_BINARY_DIR}/bedrockly_${PROJECT_VERSION}_${BEDROCKLY_DEB_ARCH}.deb)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# What the runner links comes from the loader's own view of it; what it opens by name when the first
# sound plays, the first picture is drawn or the first request is made, and the fonts it draws with,
# the loader cannot see, so they are named here (DejaVu is what a text without a font of its own is
# drawn with).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-mixer-2.0-0 (>= ${SDL2_MIXER_VERSION}), libsdl2-image-2.0-0 (>= ${SDL2_IMAGE_VERSION}), libcurl4 (>= ${CURL_VERSION_STRING}), fonts-nanum, fonts-nanum-extra, fonts-dejavu-core")
# The notice page may be https, whose certificate is always checked.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates")
include(CPack)

# The Debian package: `cmake --build --preset package --target package` (scripts/package.sh) makes
# kalvora_<version>_amd64.deb with the program, its menu entry, icon, AppStream data, manual page and the
# scripts of the server, its dependencies found from the libraries it links plus the Firebird engine it
# loads at run time.
include(GNUInstallDirs)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS kalvora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging}/kalvora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/icons/kalvora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${packaging}/icons/kalvora_${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kalvora.png)
endforeach()

# The manual page, the AppStream data and the changelog carry the project's version; the two that
# Debian keeps compressed are compressed without a time stamp, so the package is the same at every build.
configure_file(${packaging}/kalvora.metainfo.xml ${generated}/pl.kalvora.kalvora.metainfo.xml @ONLY)
install(FILES ${generated}/pl.kalvora.kalvora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(page kalvora.1 changelog)
    configure_file(${packaging}/${page} ${generated}/${page} @ONLY)
    add_custom_command(OUTPUT ${generated}/${page}.gz
                       COMMAND gzip -9 -n -f -k ${generated}/${page}
                       DEPENDS ${generated}/${page} VERBATIM)
endforeach()
add_custom_target(kalvora_packaging_files ALL DEPENDS ${generated}/kalvora.1.gz ${generated}/changelog.gz)
install(FILES ${generated}/kalvora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/changelog.gz ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/server.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/kalvora)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/database/schema ${PROJECT_SOURCE_DIR}/src/database/upgrades
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kalvora/sql)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalvora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kalvora developers")
set(CPACK_PACKAGE_CONTACT "The Kalvora developers <kalvora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "medical records of a private practice")
set(CPACK_PACKAGE_DESCRIPTION
    "Kalvora keeps the register of a practice's patients, identified by PESEL,\n"
    "and the record of each visit: a rich-text description written with\n"
    "templates, ICD-10 diagnoses, prescribed drugs and referrals. It prints\n"
    "prescriptions, dosage sheets, referrals, the visit card and the visit\n"
    "history, exports to PDF and XML, checks a patient's insurance in the NFZ\n"
    "eWUS service and backs its database up. Its windows are in Polish.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What the program loads without linking it: the embedded Firebird engine, the toolkit's window and
# offscreen platforms, the Polish texts of its standard dialogs, and the fonts the printouts name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "firebird3.0-server-core, qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation2, fonts-dejavu-core, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-utils")
include(CPack)

# Every outside library the project links, found once here so that each
# folder only names the targets: Qt6::*, Kalvora::Firebird, Kalvora::Zint, ...
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Xml Test)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Firebird client (OO API, firebird/Interface.h); the embedded engine is a
# provider plugin that libfbclient loads at run time.
find_path(FIREBIRD_INCLUDE_DIR firebird/Interface.h REQUIRED)
find_library(FIREBIRD_LIBRARY NAMES fbclient REQUIRED)
add_library(Kalvora::Firebird INTERFACE IMPORTED)
target_include_directories(Kalvora::Firebird SYSTEM INTERFACE ${FIREBIRD_INCLUDE_DIR})
target_link_libraries(Kalvora::Firebird INTERFACE ${FIREBIRD_LIBRARY})

find_path(ZINT_INCLUDE_DIR zint.h)
find_library(ZINT_LIBRARY NAMES zint)
if(ZINT_INCLUDE_DIR AND ZINT_LIBRARY)
    add_library(Kalvora::Zint INTERFACE IMPORTED)
    target_include_directories(Kalvora::Zint SYSTEM INTERFACE ${ZINT_INCLUDE_DIR})
    target_link_libraries(Kalvora::Zint INTERFACE ${ZINT_LIBRARY})
endif()

find_package(CURL)
find_package(OpenSSL)
pkg_check_modules(SODIUM IMPORTED_TARGET libsodium)
pkg_check_modules(QPDF IMPORTED_TARGET libqpdf)
pkg_check_modules(POPPLER_QT6 IMPORTED_TARGET poppler-qt6)
pkg_check_modules(ZBAR IMPORTED_TARGET zbar)
pkg_check_modules(LIBXML2 IMPORTED_TARGET libxml-2.0)
pkg_check_modules(PUGIXML IMPORTED_TARGET pugixml)

find_package(GTest)
find_package(benchmark QUIET)
# XML signatures (XAdES-BES of the e-prescriptions, WS-Security of their service) on OpenSSL.
pkg_check_modules(XMLSEC IMPORTED_TARGET xmlsec1-openssl)

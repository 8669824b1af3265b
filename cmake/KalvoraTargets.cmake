# Helpers shared by every folder.
#
#   kalvora_library(NAME [DEPENDS targets...])
#       One static library per folder, target kalvora_<NAME>, built from the
#       folder's *.cpp/*.h (and *.qrc), with src/ on the include path so that
#       headers are included as "platform/db/connection.h".
#   kalvora_test(NAME SOURCES files... [DEPENDS targets...] [GUI])
#       One GoogleTest executable whose cases ctest runs one by one.

set(KALVORA_WARNINGS -Wall -Wextra -Wpedantic)
if(KALVORA_WERROR)
    list(APPEND KALVORA_WARNINGS -Werror)
endif()

function(kalvora_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;SOURCES" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
             ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    endif()
    add_library(kalvora_${name} STATIC ${ARG_SOURCES})
    target_include_directories(kalvora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(kalvora_${name} PRIVATE ${KALVORA_WARNINGS})
    target_link_libraries(kalvora_${name} PUBLIC ${ARG_DEPENDS})
    # The folder under src/, for the include check of KalvoraIncludeCheck.cmake.
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set_target_properties(kalvora_${name} PROPERTIES KALVORA_FOLDER ${folder})
    set_property(GLOBAL APPEND PROPERTY KALVORA_LIBRARIES kalvora_${name})
endfunction()

function(kalvora_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${KALVORA_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE kalvora_test_support ${ARG_DEPENDS})
    # Value-parameterised cases are named by their index or their own name, never by a dump of the
    # parameter's bytes, so that ctest's lines fit a terminal.
    gtest_discover_tests(${name}
        NO_PRETTY_VALUES
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KALVORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                   TIMEOUT 600)
endfunction()

function(kalvora_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

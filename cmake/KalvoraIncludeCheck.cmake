# The layers of the design, enforced: every #include in a library's sources names a header of its own
# folder or of a library it links (directly or through the libraries it links). The allowed folders
# come from the targets themselves, so a new folder is checked as soon as it joins the build.
#
#   kalvora_include_check()
#       Call once, after every library has been defined. Adds the target include_check to the
#       default build; a wrong include fails it with the file and the include named.

# The kalvora libraries `target` links, itself left out, through every level of linking.
function(_kalvora_linked_libraries target out)
    set(seen)
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        get_target_property(links ${current} LINK_LIBRARIES)
        if(NOT links)
            continue()
        endif()
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(NOT TARGET ${link} OR link IN_LIST seen OR link STREQUAL target)
                continue()
            endif()
            get_target_property(folder ${link} KALVORA_FOLDER)
            if(folder)
                list(APPEND seen ${link})
                list(APPEND queue ${link})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(kalvora_include_check)
    get_property(libraries GLOBAL PROPERTY KALVORA_LIBRARIES)
    set(manifest ${CMAKE_BINARY_DIR}/include_check_layers.cmake)
    set(content "# Written by CMake: each library's folder, the folders it may include, its sources.\n")
    string(APPEND content "set(KALVORA_SOURCE_ROOT \"${PROJECT_SOURCE_DIR}/src\")\n")
    string(APPEND content "set(KALVORA_LIBRARIES \"${libraries}\")\n")
    set(all_sources)
    foreach(library IN LISTS libraries)
        get_target_property(folder ${library} KALVORA_FOLDER)
        _kalvora_linked_libraries(${library} linked)
        set(allowed ${folder})
        foreach(link IN LISTS linked)
            get_target_property(linked_folder ${link} KALVORA_FOLDER)
            list(APPEND allowed ${linked_folder})
        endforeach()
        get_target_property(sources ${library} SOURCES)
        get_target_property(source_dir ${library} SOURCE_DIR)
        set(files)
        foreach(source IN LISTS sources)
            if(NOT IS_ABSOLUTE ${source})
                set(source ${source_dir}/${source})
            endif()
            if(source MATCHES "\\.(h|hpp|cpp|cc|cxx)$")
                list(APPEND files ${source})
            endif()
        endforeach()
        list(APPEND all_sources ${files})
        string(APPEND content "set(KALVORA_${library}_FOLDER \"${folder}\")\n")
        string(APPEND content "set(KALVORA_${library}_ALLOWED \"${allowed}\")\n")
        string(APPEND content "set(KALVORA_${library}_SOURCES \"${files}\")\n")
    endforeach()
    file(CONFIGURE OUTPUT ${manifest} CONTENT "${content}" @ONLY)

    set(script ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
    set(stamp ${CMAKE_BINARY_DIR}/include_check.stamp)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -P ${script}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${manifest} ${script} ${all_sources}
        COMMENT "Checking that every library includes only its own layers"
        VERBATIM)
    add_custom_target(include_check ALL DEPENDS ${stamp})
endfunction()

# Run by the include_check target: cmake -DMANIFEST=<layers file> -P check_includes.cmake
# Fails, naming every offending file and include, when a library includes a header of a folder that
# is neither its own nor one of a library it links. Includes outside src/ (Qt, the system) pass.
cmake_minimum_required(VERSION 3.25)
include(${MANIFEST})

set(folders)
foreach(library IN LISTS KALVORA_LIBRARIES)
    list(APPEND folders ${KALVORA_${library}_FOLDER})
endforeach()

# The library folder a header of src/ lies in: the longest folder its path starts with.
function(folder_of path out)
    set(best "")
    string(LENGTH "${best}" best_length)
    foreach(folder IN LISTS folders)
        string(LENGTH "${folder}" length)
        if(path MATCHES "^${folder}/" AND length GREATER best_length)
            set(best ${folder})
            set(best_length ${length})
        endif()
    endforeach()
    set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(problems)
foreach(library IN LISTS KALVORA_LIBRARIES)
    set(own ${KALVORA_${library}_FOLDER})
    set(allowed ${KALVORA_${library}_ALLOWED})
    foreach(file IN LISTS KALVORA_${library}_SOURCES)
        if(NOT EXISTS ${file})
            continue()
        endif()
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        get_filename_component(file_dir ${file} DIRECTORY)
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" header "${line}")
            # A header named relative to the including file counts where it lies.
            set(path ${header})
            if(EXISTS ${file_dir}/${header})
                get_filename_component(resolved ${file_dir}/${header} ABSOLUTE)
                file(RELATIVE_PATH path ${KALVORA_SOURCE_ROOT} ${resolved})
            endif()
            folder_of("${path}" target)
            if(target STREQUAL "" OR target IN_LIST allowed)
                continue()
            endif()
            file(RELATIVE_PATH shown ${KALVORA_SOURCE_ROOT} ${file})
            list(APPEND problems
                 "src/${shown}: #include \"${header}\" reaches into ${target}/, which ${library} does not link")
        endforeach()
    endforeach()
endforeach()

if(problems)
    list(LENGTH problems count)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${count} include(s) cross the layers:\n  ${text}\n"
                        "Include only the folder's own headers and those of the libraries it links "
                        "(its CMakeLists.txt), or move the shared piece down a layer.")
endif()

# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming the file and line, when a C++ file under SOURCE_DIR includes one of a higher
# layer. A file's layer is its top folder under SOURCE_DIR, whatever the subfolders below.
# Usage: cmake -DSOURCE_DIR=<src> -P check_layers.cmake

# Top to bottom; folders on one line share a layer. src/app, the shell, may include anything.
set(layers
    "app"
    "screens"
    "widgets"
    "navigation"
    "providers"
    "services"
    "models"
    "platform;core")

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "SOURCE_DIR is not a folder: ${SOURCE_DIR}")
endif()

# The rank of a top folder (0 is the top); -1 for a folder outside the order.
function(layer_rank folder out)
    set(rank 0)
    foreach(layer IN LISTS layers)
        string(REPLACE ";" "|" layer_pattern "${layer}")
        if(folder MATCHES "^(${layer_pattern})$")
            set(${out} ${rank} PARENT_SCOPE)
            return()
        endif()
        math(EXPR rank "${rank} + 1")
    endforeach()
    set(${out} -1 PARENT_SCOPE)
endfunction()

function(top_folder path out)
    string(REGEX REPLACE "/.*" "" top "${path}")
    set(${out} "${top}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT sources)
set(faults "")
foreach(source IN LISTS sources)
    if(NOT source MATCHES "/")
        continue()
    endif()
    top_folder("${source}" own_folder)
    layer_rank("${own_folder}" own_rank)
    if(own_rank EQUAL -1)
        string(APPEND faults "src/${source}: its folder ${own_folder} is in no layer\n")
        continue()
    endif()
    get_filename_component(source_dir "${source}" DIRECTORY)
    file(STRINGS "${SOURCE_DIR}/${source}" lines)
    set(line_number 0)
    foreach(line IN LISTS lines)
        math(EXPR line_number "${line_number} + 1")
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
            continue()
        endif()
        set(included "${CMAKE_MATCH_1}")
        # By its path from src/, else beside the including file; anything else (generated,
        # outside src/) belongs to no layer.
        if(EXISTS "${SOURCE_DIR}/${included}" AND included MATCHES "/")
            set(included_path "${included}")
        elseif(EXISTS "${SOURCE_DIR}/${source_dir}/${included}")
            file(RELATIVE_PATH included_path "${SOURCE_DIR}" "${SOURCE_DIR}/${source_dir}/${included}")
        else()
            continue()
        endif()
        top_folder("${included_path}" included_folder)
        layer_rank("${included_folder}" included_rank)
        if(own_rank EQUAL 0 OR included_rank EQUAL -1)
            continue()
        endif()
        if(included_rank LESS own_rank)
            string(APPEND faults
                   "src/${source}:${line_number}: includes ${included}, of ${included_folder}, a layer above ${own_folder}\n")
        endif()
    endforeach()
endforeach()

if(faults)
    # Unformatted, one fault a line, so that each names its file and line as compilers do.
    message("${faults}")
    message(FATAL_ERROR "Includes against the layers (top to bottom: app, screens, widgets, navigation, "
                        "providers, services, models, platform and core)")
endif()
list(LENGTH sources count)
message(STATUS "Layers hold in ${count} files")

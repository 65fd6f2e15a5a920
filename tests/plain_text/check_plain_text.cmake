# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming the file and line, when a Label or Text in a QML file under SOURCE_DIR does not
# say first how it renders its text: QML's default takes text that looks like markup for
# markup, and the views show text from the server, the database and cards. A block declares
# textFormat on the line after its opening, a one-line element on its own line.
# Usage: cmake -DSOURCE_DIR=<src> -P check_plain_text.cmake

cmake_policy(SET CMP0007 NEW)

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "SOURCE_DIR is not a folder: ${SOURCE_DIR}")
endif()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.qml")
list(SORT files)
set(findings "")
foreach(file IN LISTS files)
    file(READ "${SOURCE_DIR}/${file}" content)
    # Semicolons would split the lines of a CMake list.
    string(REPLACE ";" "<semicolon>" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    list(LENGTH lines count)
    set(index 0)
    while(index LESS count)
        list(GET lines ${index} line)
        math(EXPR number "${index} + 1")
        if(NOT line MATCHES "^[ \t]*//" AND line MATCHES "(^|[^A-Za-z0-9_.])(Label|Text)[ \t]*{(.*)$")
            set(element "${CMAKE_MATCH_2}")
            set(rest "${CMAKE_MATCH_3}")
            if(rest MATCHES "[^ \t]")
                set(declared "${line}")
            elseif(number LESS count)
                list(GET lines ${number} declared)
            else()
                set(declared "")
            endif()
            if(NOT declared MATCHES "textFormat:")
                string(APPEND findings "${file}:${number}: a ${element} without its textFormat first\n")
            endif()
        endif()
        set(index ${number})
    endwhile()
endforeach()

if(findings)
    message("${findings}")
    message(FATAL_ERROR "Text items that would render markup")
endif()
message("Every Label and Text says how it renders")

# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming the line, when a LeakSanitizer suppression in FILE is broader than one function
# of Qt's (a library, a file or a wildcard would hide the project's own leaks), or comes without
# the comment line above it that says why it is Qt's.
# Usage: cmake -DFILE=<scripts/sanitize.supp> -P check_suppressions.cmake

file(STRINGS "${FILE}" lines)
set(number 0)
set(previous "")
set(faults "")
foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^#" OR line STREQUAL "")
        set(previous "${line}")
        continue()
    endif()
    if(NOT line MATCHES "^leak:Q[A-Za-z0-9_]*(::[A-Za-z_~][A-Za-z0-9_]*)+$")
        string(APPEND faults "${FILE}:${number}: \"${line}\" is not one of Qt's functions by its full name\n")
    elseif(NOT previous MATCHES "^# .")
        string(APPEND faults "${FILE}:${number}: \"${line}\" has no reason on the line above\n")
    endif()
    set(previous "${line}")
endforeach()
if(faults)
    # Unformatted, one fault a line, each naming its file and line.
    message("${faults}")
    message(FATAL_ERROR "Suppressions broader than one of Qt's functions, or without their reason")
endif()

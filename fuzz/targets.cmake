# SPDX-License-Identifier: GPL-3.0-or-later
# The fuzzed entry points, shared by fuzz/CMakeLists.txt (built by fuzz/run with libFuzzer, and by
# the project's build for tests/CMakeLists.txt, which replays their inputs). Each name is also the
# folder of its inputs in fuzz/corpus and fuzz/regressions.
set(TALLYVANE_FUZZ_TARGETS
    launch_arguments display_channel records catalogue_reader print_payloads request_fields printer_status
    print_jobs)
# The back office's parts under test; the app's own come from its library.
set(TALLYVANE_FUZZ_BACKOFFICE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../tools/backoffice/request_fields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tools/backoffice/escpos_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tools/backoffice/printer_fault.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tools/backoffice/print_job_reader.cpp)

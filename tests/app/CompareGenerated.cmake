# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
# Runs a generator of committed files (COMMAND, given OUTPUT as its last argument) and compares
# what it makes, file by file, with the COMMITTED folder.
file(REMOVE_RECURSE ${OUTPUT})
execute_process(COMMAND ${COMMAND} ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${COMMAND} failed: ${result}")
endif()
file(GLOB_RECURSE generated RELATIVE ${OUTPUT} ${OUTPUT}/*)
file(GLOB_RECURSE committed RELATIVE ${COMMITTED} ${COMMITTED}/*)
list(SORT generated)
list(SORT committed)
if(NOT generated STREQUAL committed)
    message(FATAL_ERROR "${COMMITTED} holds ${committed}, the generator makes ${generated}")
endif()
foreach(name IN LISTS generated)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT}/${name} ${COMMITTED}/${name}
                    RESULT_VARIABLE different)
    if(different)
        message(FATAL_ERROR "${COMMITTED}/${name} differs from what the generator makes")
    endif()
endforeach()

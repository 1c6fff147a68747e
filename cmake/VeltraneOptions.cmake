# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
# One place for the language level, the warnings and the Qt strictness that every target shares.
# Tests take the warnings but not the strictness, so that tables can hold plain string literals.
add_library(veltrane_warnings INTERFACE)
target_compile_features(veltrane_warnings INTERFACE cxx_std_20)

add_library(veltrane_options INTERFACE)
target_link_libraries(veltrane_options INTERFACE veltrane_warnings)
target_compile_definitions(veltrane_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_KEYWORDS)
if(MSVC)
    # Sources are UTF-8; without /utf-8 MSVC reads them in the machine's code page.
    target_compile_options(veltrane_warnings INTERFACE /W4 /utf-8)
    if(VELTRANE_WERROR)
        target_compile_options(veltrane_warnings INTERFACE /WX)
    endif()
else()
    target_compile_options(veltrane_warnings INTERFACE -Wall -Wextra -Wpedantic)
    if(VELTRANE_WERROR)
        target_compile_options(veltrane_warnings INTERFACE -Werror)
    endif()
    if(VELTRANE_FUZZ)
        # Coverage for the fuzzer in every library it reaches.
        set(ignorelist ${PROJECT_SOURCE_DIR}/tests/fuzz/coverage-ignorelist.txt)
        if(CMAKE_GENERATOR MATCHES "Ninja")
            # Named from the build folder, where Ninja runs every compile: a path that names the
            # clone would make ccache miss every object another clone compiled.
            file(RELATIVE_PATH ignorelist ${CMAKE_BINARY_DIR} ${ignorelist})
        endif()
        target_compile_options(veltrane_warnings INTERFACE -fsanitize=fuzzer-no-link
            -fsanitize-coverage-ignorelist=${ignorelist})
    endif()
    if(VELTRANE_CLAZY)
        # clazy as clang's plugin, on the sources of src/ only (the targets that take the strict
        # options): its findings are warnings, so errors with VELTRANE_WERROR, and a build that
        # compiles anyway checks them at no extra pass.
        find_library(VELTRANE_CLAZY_PLUGIN NAMES ClazyPlugin.so ClazyPlugin REQUIRED)
        target_compile_options(veltrane_options INTERFACE
            "SHELL:-Xclang -load -Xclang ${VELTRANE_CLAZY_PLUGIN}"
            "SHELL:-Xclang -add-plugin -Xclang clazy"
            "SHELL:-Xclang -plugin-arg-clazy -Xclang level0,level1")
    endif()
    if(VELTRANE_SANITIZE)
        target_compile_options(veltrane_warnings INTERFACE
            -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
        target_link_options(veltrane_warnings INTERFACE -fsanitize=address,undefined)
    endif()
    if(VELTRANE_TSAN)
        target_compile_options(veltrane_warnings INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
        target_link_options(veltrane_warnings INTERFACE -fsanitize=thread)
    endif()
endif()

# The hardening Debian builds its own packages with, so that the package's program has it too;
# a packager who gives flags of their own (dpkg-buildflags in CXXFLAGS and LDFLAGS) gives these,
# and then they are not added again.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT VELTRANE_SANITIZE AND NOT VELTRANE_TSAN AND NOT WIN32)
    if(NOT CMAKE_CXX_FLAGS MATCHES "-fstack-protector|-D_FORTIFY_SOURCE")
        target_compile_options(veltrane_options INTERFACE
            $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2> -fstack-protector-strong
            -fstack-clash-protection)
    endif()
    if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-z,relro|-z,now")
        target_link_options(veltrane_options INTERFACE -Wl,-z,relro -Wl,-z,now)
    endif()
endif()

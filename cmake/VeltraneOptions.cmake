# One place for the language level, the warnings and the Qt strictness that every target shares.
add_library(veltrane_options INTERFACE)
target_compile_features(veltrane_options INTERFACE cxx_std_20)
target_compile_definitions(veltrane_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_KEYWORDS)
if(MSVC)
    target_compile_options(veltrane_options INTERFACE /W4)
    if(VELTRANE_WERROR)
        target_compile_options(veltrane_options INTERFACE /WX)
    endif()
else()
    target_compile_options(veltrane_options INTERFACE -Wall -Wextra -Wpedantic)
    if(VELTRANE_WERROR)
        target_compile_options(veltrane_options INTERFACE -Werror)
    endif()
    if(VELTRANE_SANITIZE)
        target_compile_options(veltrane_options INTERFACE
            -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
        target_link_options(veltrane_options INTERFACE -fsanitize=address,undefined)
    endif()
endif()

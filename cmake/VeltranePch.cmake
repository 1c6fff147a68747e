# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
# Precompiled headers: Qt's headers are most of what each of our sources makes the compiler read
# (4 to 5 MB once preprocessed), so each library of src/ reads them once into a header of its
# own, with its own flags, and every source of it starts from that.
#
# Under ccache, a precompiled header is hit only with sloppiness pch_defines and time_macros
# (./test sets them), and with clang's timestamp left out of the header, or every build misses.
option(VELTRANE_PCH "Precompile Qt's headers for each library of src/" ON)

if(VELTRANE_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# veltrane_precompile_headers(TARGET CORE|WIDGETS): the headers of Qt Core that the log's rooms
# use, and for WIDGETS those of the windows too.
function(veltrane_precompile_headers target kind)
    if(NOT VELTRANE_PCH)
        return()
    endif()
    set(core
        <QByteArray> <QCoreApplication> <QDateTime> <QFileInfo> <QList> <QObject> <QString>
        <QStringList> <QTimer> <algorithm> <array> <functional> <memory> <optional> <vector>)
    set(widgets
        <QAction> <QApplication> <QComboBox> <QDialog> <QImage> <QLabel> <QLayout> <QLineEdit>
        <QMainWindow> <QMenu> <QPainter> <QPushButton> <QWidget>)
    if(kind STREQUAL "WIDGETS")
        target_precompile_headers(${target} PRIVATE ${core} ${widgets})
    else()
        target_precompile_headers(${target} PRIVATE ${core})
    endif()
endfunction()

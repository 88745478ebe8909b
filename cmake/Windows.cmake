# SPDX-License-Identifier: GPL-3.0-or-later
# What the Windows build takes from source rather than from installed packages (see
# scripts/build-windows.sh): GoogleTest from Debian's googletest sources, QCustomPlot from Debian's
# qcustomplot source package, compiled into the program.
set(KUVAR_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(KUVAR_QCUSTOMPLOT_SOURCE "" CACHE PATH "The unpacked qcustomplot source package")
# Where Qt for Windows is (scripts/test-windows.sh finds its DLLs and plugins through it).
set(KUVAR_WIN_QT_PREFIX "" CACHE PATH "Qt built for Windows")
if(KUVAR_WIN_QT_PREFIX)
    list(APPEND CMAKE_PREFIX_PATH ${KUVAR_WIN_QT_PREFIX})
    list(APPEND CMAKE_FIND_ROOT_PATH ${KUVAR_WIN_QT_PREFIX})
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${KUVAR_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's own build names its targets GTest::gtest and GTest::gtest_main too.

function(kuvar_add_qcustomplot)
    if(NOT EXISTS "${KUVAR_QCUSTOMPLOT_SOURCE}/qcustomplot.cpp")
        message(FATAL_ERROR "KUVAR_QCUSTOMPLOT_SOURCE must name the unpacked qcustomplot source "
                            "package (scripts/build-windows.sh unpacks it)")
    endif()
    add_library(kuvar_qcustomplot STATIC ${KUVAR_QCUSTOMPLOT_SOURCE}/qcustomplot.cpp
                                         ${KUVAR_QCUSTOMPLOT_SOURCE}/qcustomplot.h)
    set_target_properties(kuvar_qcustomplot PROPERTIES AUTOMOC ON)
    # Not our code: its warnings are not ours to fix.
    target_compile_options(kuvar_qcustomplot PRIVATE -w)
    target_include_directories(kuvar_qcustomplot SYSTEM PUBLIC ${KUVAR_QCUSTOMPLOT_SOURCE})
    target_link_libraries(kuvar_qcustomplot PUBLIC Qt6::Widgets Qt6::PrintSupport)
    add_library(QCustomPlotQt6::QCustomPlotQt6 ALIAS kuvar_qcustomplot)
endfunction()

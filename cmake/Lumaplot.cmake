# Shared helpers for the libraries, tests and benchmarks.

set_property(GLOBAL PROPERTY LP_LIBRARIES "")

# Headers a library may precompile once. Off by default: a precompiled header
# is rebuilt with new bytes on every fresh build, which turns every ccache
# lookup into a miss, and loading it costs more system time than it saves
# (measured on this tree: cold 4m43 without, 6m53 with; warm 1m24 without).
option(LP_PCH "Precompile the Qt headers in every library" OFF)
set(LP_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash>
  <QtCore/QMap> <QtCore/QVector> <QtCore/QVariant> <QtCore/QDebug> <QtCore/QPointer>
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QTimer> <QtXml/QDomDocument>)

# Moc reruns only for headers it already knows: when a target's file list
# changes, drop its autogen timestamp so the next build scans every header again.
function(lp_refresh_moc_on_new_files name srcs)
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt)
  string(REPLACE ";" "\n" _list "${srcs}")
  set(_old "")
  if(EXISTS ${_stamp})
    file(READ ${_stamp} _old)
  endif()
  if(NOT _old STREQUAL "${_list}\n")
    file(WRITE ${_stamp} "${_list}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
  endif()
endfunction()

# lp_add_library(NAME [DEPS targets...] [NO_PCH])
# Sources are every .cpp/.h below the calling folder, so new files need no CMake edit.
# Shared, so that the many test programs do not each carry a copy of everything.
function(lp_add_library name)
  cmake_parse_arguments(A "NO_PCH" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${name} SHARED ${_srcs})
  lp_refresh_moc_on_new_files(${name} "${_srcs}")
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(NOT A_NO_PCH)
    target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Xml)
    if(LP_PCH)
      target_precompile_headers(${name} PRIVATE ${LP_PCH_HEADERS})
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY LP_LIBRARIES ${name})
endfunction()

function(lp_all_libraries out)
  get_property(_libs GLOBAL PROPERTY LP_LIBRARIES)
  set(${out} ${_libs} PARENT_SCOPE)
endfunction()

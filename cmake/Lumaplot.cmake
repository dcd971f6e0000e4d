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

# Unity builds: a target's sources are compiled a few at a time in one unit,
# so that Qt's and our headers are parsed once a unit rather than once a file.
# A file goes to the unit its path hashes to, so a file added or removed
# changes only its own unit, and an edit recompiles only the few files there.
# Files of one unit must not both define a file-local name (an anonymous
# namespace or static) of the same name; a file that cannot share a unit is
# named in LP_UNITY_ALONE (paths from the top of the tree) and built alone.
option(LP_UNITY "Compile each library's sources a few files to a unit" ON)
set(LP_UNITY_FILES 8 CACHE STRING "The most files a unit holds on average")
set(LP_UNITY_ALONE
  CACHE STRING "Sources built in units of their own")
# Every file of a unit after the first is compiled as an included file, where
# GCC warns of a class with a member whose type is local to the file. Each
# file means such types to be its own, and a unit keeps them apart (see
# above), so the warning says nothing in a unit.
set(LP_UNITY_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)

# lp_unity(target [FILES n]): n files to a unit on average instead of LP_UNITY_FILES.
# Much of a unit's compile time is the headers and the inline code they bring,
# paid once a unit: larger units cost less in all but more to rebuild after an edit.
function(lp_unity target)
  cmake_parse_arguments(A "" "FILES" "" ${ARGN})
  if(NOT LP_UNITY)
    return()
  endif()
  set(_per_unit ${LP_UNITY_FILES})
  if(A_FILES)
    set(_per_unit ${A_FILES})
  endif()
  get_target_property(_srcs ${target} SOURCES)
  set(_cpp "")
  foreach(_s IN LISTS _srcs)
    get_filename_component(_abs ${_s} ABSOLUTE)
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_abs})
    if(_abs MATCHES "\\.cpp$" AND NOT _rel IN_LIST LP_UNITY_ALONE)
      list(APPEND _cpp ${_abs})
    endif()
  endforeach()
  list(LENGTH _cpp _n)
  if(_n LESS 2)
    return()
  endif()
  # A power of two units, so that the hash keeps its units as files come.
  math(EXPR _wanted "(${_n} + ${_per_unit} - 1) / ${_per_unit}")
  set(_units 1)
  while(_units LESS _wanted)
    math(EXPR _units "${_units} * 2")
  endwhile()
  foreach(_abs IN LISTS _cpp)
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_abs})
    string(MD5 _hash ${_rel})
    string(SUBSTRING ${_hash} 0 6 _head)
    math(EXPR _unit "0x${_head} % ${_units}")
    set_property(SOURCE ${_abs} PROPERTY UNITY_GROUP "${target}_${_unit}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  target_compile_options(${target} PRIVATE ${LP_UNITY_OPTIONS})
endfunction()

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

# lp_add_library(NAME [DEPS targets...] [NO_PCH] [UNITY_FILES n])
# Sources are every .cpp/.h below the calling folder, so new files need no CMake edit.
# Shared, so that the many test programs do not each carry a copy of everything.
function(lp_add_library name)
  cmake_parse_arguments(A "NO_PCH" "UNITY_FILES" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${name} SHARED ${_srcs})
  lp_refresh_moc_on_new_files(${name} "${_srcs}")
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  # Relative relocations packed (read by the loader since glibc 2.36): the
  # relocation table every process maps and reads at start shrinks by half.
  target_link_options(${name} PRIVATE -Wl,-z,pack-relative-relocs)
  if(NOT A_NO_PCH)
    target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Xml)
    if(LP_PCH)
      target_precompile_headers(${name} PRIVATE ${LP_PCH_HEADERS})
    endif()
  endif()
  if(A_UNITY_FILES)
    lp_unity(${name} FILES ${A_UNITY_FILES})
  else()
    lp_unity(${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY LP_LIBRARIES ${name})
endfunction()

function(lp_all_libraries out)
  get_property(_libs GLOBAL PROPERTY LP_LIBRARIES)
  set(${out} ${_libs} PARENT_SCOPE)
endfunction()

# moc searches every folder the compiler does, and reads through the
# toolkit's headers the whole C++ library behind them: over a second a
# header, two thirds of it in the library, whose declarations change nothing
# moc writes. Every target's moc runs through a wrapper that leaves the
# compiler's own folders out (the project's and the toolkit's stay).
option(LP_LIGHT_MOC "Run moc without the compiler's own include folders" ON)

function(lp_targets_below dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    lp_targets_below(${_sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# Called once every target is declared.
function(lp_light_moc)
  if(NOT LP_LIGHT_MOC OR NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(LP_REAL_MOC Qt6::moc IMPORTED_LOCATION)
  if(NOT LP_REAL_MOC)
    get_target_property(_configs Qt6::moc IMPORTED_CONFIGURATIONS)
    list(GET _configs 0 _config)
    get_target_property(LP_REAL_MOC Qt6::moc IMPORTED_LOCATION_${_config})
  endif()
  set(_patterns "")
  foreach(_dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    list(APPEND _patterns "\"-I${_dir}\"")
  endforeach()
  if(NOT LP_REAL_MOC OR NOT _patterns)
    return()
  endif()
  list(JOIN _patterns "|" LP_MOC_DROPPED_PATTERN)
  set(_wrapper ${CMAKE_BINARY_DIR}/lightmoc.sh)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/lightmoc.sh.in ${_wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  lp_targets_below(${CMAKE_SOURCE_DIR} _targets)
  foreach(_t IN LISTS _targets)
    get_target_property(_automoc ${_t} AUTOMOC)
    if(_automoc)
      set_property(TARGET ${_t} PROPERTY AUTOMOC_EXECUTABLE ${_wrapper})
    endif()
  endforeach()
endfunction()

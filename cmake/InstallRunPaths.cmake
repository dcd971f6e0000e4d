# Gives each installed program and library (listed as "file=run path" in
# _lp_rpath_files by the install rules before this script) a run path relative
# to itself in place of the build tree's. A file that links none of the
# project's libraries has no run path and is left as it is.
foreach(_entry IN LISTS _lp_rpath_files)
  string(FIND "${_entry}" "=" _eq REVERSE)
  string(SUBSTRING "${_entry}" 0 ${_eq} _file)
  math(EXPR _eq "${_eq} + 1")
  string(SUBSTRING "${_entry}" ${_eq} -1 _rpath)
  unset(_old)
  file(READ_ELF "${_file}" RUNPATH _old CAPTURE_ERROR _error)
  if(_error)
    message(FATAL_ERROR "Cannot read ${_file}: ${_error}")
  endif()
  if(_old)
    file(RPATH_SET FILE "${_file}" NEW_RPATH "${_rpath}")
  endif()
endforeach()

# Reads CMakePresets.json for the Makefile, CI and cmake/setup.sh, with
# nothing but CMake, so that a fresh machine needs no Python for it.
#   cmake -P cmake/presets.cmake
#     the other systems: the configure presets that inherit, at any depth,
#     the hidden preset "port"
#   cmake -DPACKAGES=NAME -P cmake/presets.cmake
#     the Debian packages that preset NAME needs, as it and the presets it
#     inherits name them under "vendor": {"debian.org/packages": [...]};
#     NAME "ports" gives those of every other system
# Each prints its names on one line, separated by blanks.
cmake_minimum_required(VERSION 3.25)
file(READ ${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json json)
string(JSON count LENGTH "${json}" configurePresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON preset GET "${json}" configurePresets ${i})
  string(JSON name GET "${preset}" name)
  set("preset_${name}" "${preset}")
  list(APPEND names ${name})
endforeach()

# The strings at the path (the further arguments) in json, as a list: those
# of an array, or the one string there; none where the path leads nowhere.
function(json_strings out json)
  set(items)
  string(JSON value ERROR_VARIABLE none GET "${json}" ${ARGN})
  if(none STREQUAL "NOTFOUND" AND value MATCHES "^\\[")
    string(JSON n LENGTH "${value}")
    if(n GREATER 0)
      math(EXPR last "${n} - 1")
      foreach(i RANGE ${last})
        string(JSON item GET "${value}" ${i})
        list(APPEND items ${item})
      endforeach()
    endif()
  elseif(none STREQUAL "NOTFOUND")
    set(items ${value})
  endif()
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# The presets that NAME inherits, at any depth, and NAME itself.
function(lineage name out)
  set(found ${name})
  json_strings(parents "${preset_${name}}" inherits)
  foreach(parent IN LISTS parents)
    lineage(${parent} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(ports)
foreach(name IN LISTS names)
  string(JSON hidden ERROR_VARIABLE none GET "${preset_${name}}" hidden)
  lineage(${name} parents)
  if(NOT hidden AND "port" IN_LIST parents)
    list(APPEND ports ${name})
  endif()
endforeach()

if(NOT DEFINED PACKAGES)
  set(result ${ports})
else()
  set(wanted ${PACKAGES})
  if(PACKAGES STREQUAL "ports")
    set(wanted ${ports})
  elseif(NOT DEFINED "preset_${PACKAGES}")
    message(FATAL_ERROR "no configure preset ${PACKAGES}")
  endif()
  set(result)
  foreach(name IN LISTS wanted)
    lineage(${name} parents)
    foreach(parent IN LISTS parents)
      json_strings(packages "${preset_${parent}}" vendor debian.org/packages)
      list(APPEND result ${packages})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES result)
endif()
list(JOIN result " " line)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${line}")

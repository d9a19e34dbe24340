# --help and --version are honoured alone; any other arguments are ignored,
# with one line on stderr, and the run is what it is without them.
#   cmake -DEXE=prog [-DLAUNCHER=a;b] -DVERSION=x.y.z -DIN=tN.in -DOUT=tN.out
#         -P cli_test.cmake

# run(ARGS...): sets out, err and status for the program with ARGS on IN.
macro(run)
  execute_process(COMMAND ${LAUNCHER} ${EXE} ${ARGN} INPUT_FILE ${IN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
endmacro()

function(expect what got want)
  if(NOT got STREQUAL want)
    message(SEND_ERROR "${what}:\n got '${got}'\nwant '${want}'")
  endif()
endfunction()

file(READ ${OUT} transcript)
set(ignored
    "postfix_nortation_calc: arguments are ignored; input is read from standard input\n")

run(--help)
expect("--help status" "${status}" 0)
expect("--help stderr" "${err}" "")
string(REGEX MATCH "^Usage: postfix_nortation_calc [^\n]*\n" first "${out}")
expect("--help first line" "${first}"
       "Usage: postfix_nortation_calc [--help | --version]\n")
foreach(part "standard input" "Ctrl-D" "Ctrl-Z" "man postfix_nortation_calc")
  string(FIND "${out}" "${part}" at)
  if(at LESS 0)
    message(SEND_ERROR "--help does not say '${part}':\n${out}")
  endif()
endforeach()

run(--version)
expect("--version status" "${status}" 0)
expect("--version stderr" "${err}" "")
string(REGEX MATCH "^[^\n]*\n" first "${out}")
expect("--version first line" "${first}" "postfix_nortation_calc ${VERSION}\n")

foreach(args "exercises.txt" "--help;--version" "--version;x" "-h" "--")
  run(${args})
  expect("'${args}' status" "${status}" 0)
  expect("'${args}' stderr" "${err}" "${ignored}")
  expect("'${args}' stdout" "${out}" "${transcript}")
endforeach()

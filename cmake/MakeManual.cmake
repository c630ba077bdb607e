# Writes the manual page OUT of PROGRAM from the program's own --help and
# --version: the usage lines are its synopsis, the rest of the help its
# description, kept line for line as the program lays it out. For the
# quorvan command, the help of every command (and of every action of a group)
# follows in a section of its own, as `quorvan help COMMAND` prints it.
#
#   cmake -DPROGRAM=... -DOUT=... -DSUMMARY=... -DSEE_ALSO=... -P MakeManual.cmake
get_filename_component(name ${PROGRAM} NAME)

function(run out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${name} ${ARGN} failed")
  endif()
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text as roff lines kept as they are: backslashes escaped, and a line that
# would read as a request (a leading "." or "'") made plain.
function(roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" text "\n${text}")
  string(REGEX REPLACE "^\n" "" text "${text}")
  set(${out} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

# The names a help lists under "HEADING:" ("  NAME   summary" lines).
function(listed_names text heading out)
  string(REGEX REPLACE ".*\n${heading}:\n" "" text "${text}")
  string(REGEX REPLACE "\n\n.*" "" text "${text}")
  # (CMake's "^" would match wherever a search goes on, so every line is
  # looked for after its line feed.)
  string(REGEX MATCHALL "\n  [a-z][a-z-]*" names "\n${text}")
  list(TRANSFORM names REPLACE "^\n  " "")
  set(${out} ${names} PARENT_SCOPE)
endfunction()

run(version --version)
run(help --help)
# The usage lines: the first paragraph, each without its "usage:".
string(REGEX REPLACE "\n\n.*" "" usage "${help}")
string(LENGTH "${usage}" length)
string(SUBSTRING "${help}" ${length} -1 description)
string(STRIP "${description}" description)
string(REGEX REPLACE "(^|\n)(usage:| +)" "\\1" usage "${usage}")

string(TOUPPER ${name} title)
roff(synopsis "${usage}")
roff(text "${description}")
set(page ".TH ${title} 1 \"\" \"${version}\" \"User Commands\"\n.SH NAME\n${name} \\- ${SUMMARY}\n")
string(APPEND page ".SH SYNOPSIS\n${synopsis}.SH DESCRIPTION\n${text}")
if(name STREQUAL "quorvan")
  listed_names("${help}" "commands" commands)
  list(REMOVE_ITEM commands help version)
  string(APPEND page ".SH COMMANDS\n")
  foreach(command IN LISTS commands)
    run(text help ${command})
    listed_names("${text}" "actions" actions)
    roff(text "${text}")
    string(APPEND page ".SS \"quorvan ${command}\"\n${text}")
    foreach(action IN LISTS actions)
      run(text help ${command} ${action})
      roff(text "${text}")
      string(APPEND page ".SS \"quorvan ${command} ${action}\"\n${text}")
    endforeach()
  endforeach()
endif()
string(APPEND page ".SH \"SEE ALSO\"\n.BR ${SEE_ALSO} (1)\n")
file(WRITE ${OUT} "${page}")

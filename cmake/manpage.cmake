# Writes the manual page from its template (TEMPLATE) and the program's own --help output, so that
# the page and the help cannot drift apart: the help's NAME, USAGE, VERSION, COMMANDS, GLOBAL
# OPTIONS and COPYRIGHT sections fill the template's @SS_MAN_...@ fields. Run with cmake -P:
#   -DPROGRAM=<binary> [-DEMULATOR=<runner>] -DTEMPLATE=<page.in> -DSOURCE_DIR=<checkout> -DOUTPUT=<page>
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)

execute_process(COMMAND ${EMULATOR} "${PROGRAM}" --help
                OUTPUT_VARIABLE help
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${result}")
endif()

# Help text as roff text: backslashes and minus signs escaped, no line taken for a request.
function(roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The indented lines under a help section's heading, without their indentation.
function(help_section out heading)
  if(NOT help MATCHES "(^|\n)${heading}:\n((   [^\n]*\n|\n)*)")
    message(FATAL_ERROR "the help of ${PROGRAM} has no ${heading} section:\n${help}")
  endif()
  string(REGEX MATCHALL "   [^\n]*" lines "${CMAKE_MATCH_2}")
  list(TRANSFORM lines REPLACE "^   " "")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# A section of one line of text.
function(text_section out heading)
  help_section(lines ${heading})
  list(GET lines 0 line)
  roff(line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# A section of rows (names, then their help, two or more spaces apart) as tagged paragraphs, with
# any category heading as a subsection.
function(rows_section out heading)
  help_section(lines ${heading})
  set(page "")
  foreach(line IN LISTS lines)
    roff(line "${line}")
    if(line MATCHES "^ *(([^ ]| [^ ])+)  +([^ ].*)$")
      string(APPEND page ".TP\n.B ${CMAKE_MATCH_1}\n${CMAKE_MATCH_3}\n")
    elseif(line MATCHES "^ *([^ ].*):$")
      string(APPEND page ".SS \"${CMAKE_MATCH_1}\"\n")
    else()
      message(FATAL_ERROR "unexpected line in the ${heading} section of the help: '${line}'")
    endif()
  endforeach()
  string(STRIP "${page}" page)
  set(${out} "${page}" PARENT_SCOPE)
endfunction()

text_section(SS_MAN_NAME NAME)
text_section(SS_MAN_USAGE USAGE)
text_section(SS_MAN_VERSION VERSION)
rows_section(SS_MAN_COMMANDS COMMANDS)
rows_section(SS_MAN_OPTIONS "GLOBAL OPTIONS")
text_section(SS_MAN_COPYRIGHT COPYRIGHT)
string(TIMESTAMP SS_MAN_DATE "%Y-%m-%d" UTC)

file(READ "${TEMPLATE}" page)
string(CONFIGURE "${page}" page @ONLY)
file(WRITE "${OUTPUT}" "${page}")

# Writes a manual page from a program's --help, so the two never disagree.
# -D PROGRAM=<path> -D NAME=<name> -D SUMMARY=<one line> -D VERSION=<v> -D OUTPUT=<file>
execute_process(COMMAND "${PROGRAM}" --help
                OUTPUT_VARIABLE help RESULT_VARIABLE result
                ENCODING UTF-8)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${result}")
endif()
# The page names the program, not the build folder it was made in, and the
# reader's home, not the builder's.
string(REPLACE "${PROGRAM}" "${NAME}" help "${help}")
string(REPLACE "$ENV{HOME}/" "~/" help "${help}")
string(REPLACE "\\" "\\e" help "${help}")
# A line starting with a dot or a quote would be read as a request.
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TOUPPER "${NAME}" upper)
file(WRITE "${OUTPUT}"
".TH ${upper} 1 \"\" \"${NAME} ${VERSION}\" \"User Commands\"
.SH NAME
${NAME} \\- ${SUMMARY}
.SH DESCRIPTION
.nf
${help}.fi
")

# Runs one transcript of the rules checker and compares it whole. A
# transcript is the command line ("$ siterules-check ARGUMENTS"), the standard
# output it gives, then "[exit STATUS]". Run in the transcript's folder, so
# that file names print as written.
#   cmake -DPROGRAM=... [-DEMULATOR=...] -DTRANSCRIPT=... -P RunTranscript.cmake
file(READ "${TRANSCRIPT}" expected)
string(FIND "${expected}" "\n" end)
string(SUBSTRING "${expected}" 0 ${end} command)
if(NOT command MATCHES "^\\$ siterules-check ")
  message(FATAL_ERROR "${TRANSCRIPT}: the first line must be \"$ siterules-check ARGUMENTS\"")
endif()
string(REGEX REPLACE "^\\$ siterules-check " "" arguments "${command}")
separate_arguments(arguments UNIX_COMMAND "${arguments}")
get_filename_component(directory "${TRANSCRIPT}" DIRECTORY)
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${arguments}
  WORKING_DIRECTORY "${directory}" OUTPUT_VARIABLE output RESULT_VARIABLE status)
set(actual "${command}\n${output}[exit ${status}]\n")
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "${TRANSCRIPT} differs.\n--- expected\n${expected}--- actual\n${actual}")
endif()

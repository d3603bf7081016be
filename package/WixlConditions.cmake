# cmake -DMSIBUILD=msibuild -DMSI=package.msi -DCONDITIONS=conditions.txt -P WixlConditions.cmake
# Writes each component condition that WixlSource.cmake set aside into the
# package's Component table.
file(STRINGS "${CONDITIONS}" lines)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([A-Za-z0-9_]+) (.+)$" whole "${line}")
  set(query "UPDATE `Component` SET `Condition` = '${CMAKE_MATCH_2}' WHERE `Component` = '${CMAKE_MATCH_1}'")
  execute_process(COMMAND "${MSIBUILD}" "${MSI}" -q "${query}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "msibuild could not set the condition of ${CMAKE_MATCH_1}")
  endif()
endforeach()

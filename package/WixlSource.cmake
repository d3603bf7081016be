# cmake -DWXS=source.wxs -DOUT=for-wixl.wxs -DQUERIES=conditions.txt -P WixlSource.cmake
# wixl takes no component condition (<Condition> inside <Component>): this
# writes the source without them, and for each one a line
# "COMPONENT-ID CONDITION" that the build then writes into the package's
# Component table, so that the one source serves wixl and the WiX toolset alike.
file(READ "${WXS}" text)
set(lines "")
set(pattern "<Component Id=\"([A-Za-z0-9_]+)\"[^>]*>[ \t\r\n]*<Condition><!\\[CDATA\\[([^]]*)]]></Condition>")
string(REGEX MATCHALL "${pattern}" blocks "${text}")
foreach(block IN LISTS blocks)
  string(REGEX MATCH "${pattern}" whole "${block}")
  set(component "${CMAKE_MATCH_1}")
  set(condition "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "[ \t\r\n]*<Condition><!\\[CDATA\\[[^]]*]]></Condition>" "" stripped "${block}")
  string(REPLACE "${block}" "${stripped}" text "${text}")
  string(APPEND lines "${component} ${condition}\n")
endforeach()
file(WRITE "${OUT}" "${text}")
file(WRITE "${QUERIES}" "${lines}")

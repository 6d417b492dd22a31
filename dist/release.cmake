# The release this tree builds. Its version is project()'s; dist/changelog must open with an entry
# for that version (a version raised without its entry stops the configuration here), and the
# date of that entry is the release date the manual pages and the AppStream release carry.
#   sets TAGORA_RELEASE_DATE (YYYY-MM-DD)
file(READ ${CMAKE_CURRENT_LIST_DIR}/changelog changelog)
if(NOT changelog MATCHES "^tagora \\(([^)]+)\\) ")
  message(FATAL_ERROR "dist/changelog does not open with an entry \"tagora (VERSION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "dist/changelog opens with version ${CMAKE_MATCH_1}, the project is "
                      "${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}")
endif()

# The first trailer line is the newest entry's: " -- NAME <ADDRESS>  Sun, 20 Dec 2026 12:00:00 +0000".
if(NOT changelog MATCHES
   "\n -- [^\n]+>  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "dist/changelog: the newest entry has no trailer line with its date")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
if(month EQUAL 0)
  message(FATAL_ERROR "dist/changelog: unknown month ${CMAKE_MATCH_2} in the newest trailer")
endif()
string(LENGTH "${day}" length)
if(length EQUAL 1)
  set(day 0${day})
endif()
if(month LESS 10)
  set(month 0${month})
endif()
set(TAGORA_RELEASE_DATE ${year}-${month}-${day})

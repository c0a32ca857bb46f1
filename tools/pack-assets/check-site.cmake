# Stops the build when the packaged front end was built for another product
# web site than this build: the front end is built before CMake runs and
# writes the site it used into its page (web/vite.config.ts).
#
#   cmake -DINDEX=<dist>/index.html -DSITE=<KESTRANE_SITE_ORIGIN> -P check-site.cmake
string(REGEX REPLACE "/+$" "" site "${SITE}")
file(READ "${INDEX}" page)
if(NOT page MATCHES "<meta name=\"kestrane-site-origin\" content=\"([^\"]*)\"")
  message(FATAL_ERROR "${INDEX} does not say which product web site it was built for; "
    "rebuild the front end: (cd web && KESTRANE_SITE_ORIGIN=${site} npm run build)")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL site)
  message(FATAL_ERROR "The front end in ${INDEX} was built for the site ${CMAKE_MATCH_1}, this build's "
    "KESTRANE_SITE_ORIGIN is ${site}; rebuild it: (cd web && KESTRANE_SITE_ORIGIN=${site} npm run build)")
endif()

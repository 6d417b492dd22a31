# Checks how Tagora lands on a system, in a temporary folder that is removed afterwards:
#   MODE=install  `cmake --install` into a fresh prefix
#   MODE=package  `cpack -G DEB`, then the package's control fields, lintian and its unpacked files
# Both check the exact list of files, that the compressed ones are reproducible, the manual pages
# (groff warnings, man finds them), the icons' pixel sizes, the menu entry (desktop-file-validate),
# the AppStream metainfo (appstreamcli), the bash completion (check_completion.bash) and that the
# installed vexlor-cli runs and keeps its log in the user's data folder.
#
#   cmake -DMODE=... -DBUILD_DIR=... -DPROGRAM_FILES=a,b -DICON_SIZES=16,22,... -DHARDENED=ON|OFF
#         -DSAMPLE_FLV=... -DVERSION=1.1.0 -P check_install.cmake
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" PROGRAM_FILES "${PROGRAM_FILES}")
string(REPLACE "," ";" ICON_SIZES "${ICON_SIZES}")
set(programs vexlor vexlor-cli)

# A preset that builds only some targets (tsan) has nothing to install.
foreach(program IN LISTS PROGRAM_FILES)
  if(NOT EXISTS "${program}")
    message("${program} is not built, skipped")
    return()
  endif()
endforeach()

set(temp_root "$ENV{TMPDIR}")
if(NOT temp_root)
  set(temp_root /tmp)
endif()
string(RANDOM LENGTH 12 suffix)
set(work "${temp_root}/tagora-${MODE}-${suffix}")
file(MAKE_DIRECTORY "${work}")

function(fail text)
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR "${text}")
endfunction()

# run(OUT_VAR COMMAND...): the command's standard output; fails the check on a non-zero exit.
function(run out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT 120)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    fail("${command} failed (${rc}):\n${out}${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The files under PREFIX (bin/, share/) must be exactly the programs, the menu entry and the icons,
# also after the installed vexlor-cli has analysed a file: its log goes to the user's data folder.
function(check_layout prefix)
  set(home "${work}/home")
  run(ignored "${CMAKE_COMMAND}" -E env --unset=XDG_DATA_HOME "HOME=${home}"
      "${prefix}/bin/vexlor-cli" "${SAMPLE_FLV}")
  if(NOT EXISTS "${home}/.local/share/Tagora/Kestova/vexlor.log")
    fail("the installed vexlor-cli wrote no log to ${home}/.local/share/Tagora/Kestova/")
  endif()

  set(expected)
  foreach(program IN LISTS programs)
    list(APPEND expected bin/${program} share/man/man1/${program}.1.gz)
  endforeach()
  list(APPEND expected share/applications/vexlor.desktop
                       share/icons/hicolor/scalable/apps/vexlor.svg
                       share/metainfo/io.github.tagora.vexlor.metainfo.xml
                       share/bash-completion/completions/vexlor-cli
                       share/doc/tagora/copyright share/doc/tagora/changelog.gz)
  foreach(size IN LISTS ICON_SIZES)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/vexlor.png)
  endforeach()
  file(GLOB_RECURSE found RELATIVE "${prefix}" LIST_DIRECTORIES false "${prefix}/*")
  list(SORT expected)
  list(SORT found)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " e "${expected}")
    string(REPLACE ";" "\n  " f "${found}")
    fail("files under ${prefix}:\n  ${f}\nexpected:\n  ${e}")
  endif()

  # Every compressed file is made by gzip -9n: a header without the input's name or time (so
  # that builds are reproducible) and with the flag of the best compression.
  foreach(path IN LISTS found)
    if(path MATCHES "\\.gz$")
      file(READ "${prefix}/${path}" header HEX LIMIT 9)
      if(NOT header STREQUAL "1f8b08000000000002")
        fail("${prefix}/${path} is not compressed by gzip -9n: header ${header}")
      endif()
    endif()
  endforeach()

  foreach(program IN LISTS programs)
    execute_process(COMMAND test -x "${prefix}/bin/${program}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      fail("${prefix}/bin/${program} is not executable")
    endif()
  endforeach()
  run(version "${prefix}/bin/vexlor-cli" --version)
  # The GNU form, with the project's version.
  string(REPLACE "." "\\." version_pattern "${VERSION}")
  if(NOT version MATCHES "^vexlor-cli \\(Tagora\\) ${version_pattern}\n")
    fail("installed vexlor-cli --version printed: ${version}")
  endif()

  # The manual pages render without a warning, in a UTF-8 locale and in the C locale (where man
  # asks groff for ASCII), and man finds them under the prefix.
  foreach(program IN LISTS programs)
    set(page "${prefix}/share/man/man1/${program}.1.gz")
    foreach(device IN ITEMS utf8 ascii)
      execute_process(COMMAND gzip -dc "${page}" COMMAND groff -k -man -T${device} -ww -z
        RESULTS_VARIABLE rcs ERROR_VARIABLE warnings)
      if(NOT rcs STREQUAL "0;0" OR NOT warnings STREQUAL "")
        fail("${page} does not render cleanly for -T${device} (${rcs}):\n${warnings}")
      endif()
    endforeach()
    run(found_page man -M "${prefix}/share/man" -w ${program})
    if(NOT found_page STREQUAL "${page}\n")
      fail("man -w ${program} under ${prefix}/share/man found: ${found_page}")
    endif()
  endforeach()

  # The bash completion offers options, their values and FLV files.
  file(MAKE_DIRECTORY "${work}/completion")
  run(ignored bash "${CMAKE_CURRENT_LIST_DIR}/check_completion.bash"
      "${prefix}/share/bash-completion/completions/vexlor-cli" "${work}/completion")
  file(REMOVE_RECURSE "${work}/completion")

  # Each hicolor size folder must hold a picture of that size, with an alpha channel.
  foreach(size IN LISTS ICON_SIZES)
    set(png "${prefix}/share/icons/hicolor/${size}x${size}/apps/vexlor.png")
    file(READ "${png}" header HEX LIMIT 26)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    string(SUBSTRING "${header}" 50 2 colour_type)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size
       OR NOT colour_type STREQUAL "06")
      fail("${png}: ${width} x ${height}, PNG colour type ${colour_type}, want ${size} x ${size} RGBA")
    endif()
  endforeach()

  # The metainfo must pass AppStream's validator without a remark, down to the pedantic ones (a
  # missing content rating is only information there); offline, so the screenshots' addresses are
  # not fetched.
  set(metainfo "${prefix}/share/metainfo/io.github.tagora.vexlor.metainfo.xml")
  execute_process(COMMAND appstreamcli validate --no-net --pedantic "${metainfo}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE report)
  if(NOT rc EQUAL 0 OR report MATCHES "(^|\n)[EWIP]: ")
    fail("appstreamcli validate --no-net ${metainfo} (${rc}):\n${report}")
  endif()
  file(READ "${metainfo}" component)
  foreach(element IN ITEMS "<launchable type=\"desktop-id\">vexlor.desktop</launchable>"
                           "<release version=\"[0-9]+\\.[0-9]+\\.[0-9]+\" date=\"[0-9-]+\">")
    if(NOT component MATCHES "${element}")
      fail("${metainfo} lacks ${element}")
    endif()
  endforeach()

  set(desktop "${prefix}/share/applications/vexlor.desktop")
  run(ignored desktop-file-validate "${desktop}")
  file(READ "${desktop}" entry)
  foreach(line IN ITEMS "Exec=vexlor %f" "Icon=vexlor" "MimeType=video/x-flv;")
    string(FIND "${entry}" "\n${line}\n" at)
    if(at EQUAL -1)
      fail("${desktop} lacks the line ${line}:\n${entry}")
    endif()
  endforeach()
endfunction()

if(MODE STREQUAL "install")
  run(ignored "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${work}/prefix")
  check_layout("${work}/prefix")

elseif(MODE STREQUAL "package")
  find_program(CPACK cpack HINTS "${CMAKE_COMMAND}/.." REQUIRED)
  run(ignored "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${work}")
  file(GLOB debs "${work}/*.deb")
  list(LENGTH debs count)
  if(NOT count EQUAL 1)
    fail("cpack made ${count} packages: ${debs}")
  endif()

  run(fields dpkg-deb --field "${debs}" Package Section Maintainer Depends Recommends)
  # The Chinese layout, and the grid's Chinese texts in the English one, need a CJK font: without
  # one every Chinese character is a box, so it is a dependency, not a recommendation.
  foreach(field IN ITEMS "Package: tagora" "Section: video" "Maintainer: [^\n]+<[^\n]+@[^\n]+>"
                         "Recommends: [^\n]*rtmpdump"
                         "Depends: [^\n]*fonts-noto-cjk \\| fonts-wqy-microhei \\| fonts-wqy-zenhei")
    if(NOT fields MATCHES "(^|\n)${field}")
      fail("the package's control fields lack \"${field}\":\n${fields}")
    endif()
  endforeach()

  # Every library the programs load must come with a declared dependency on its package.
  string(REGEX MATCH "(^|\n)Depends: [^\n]*" depends "${fields}")
  string(REGEX REPLACE "^\n?Depends: " "" depends "${depends}")
  string(REGEX REPLACE " *\\([^)]*\\)" "" depends "${depends}")
  string(REGEX REPLACE " *[,|] *" ";" depends "${depends}")
  foreach(program IN LISTS PROGRAM_FILES)
    run(dynamic readelf -d "${program}")
    string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
    foreach(entry IN LISTS needed)
      string(REGEX REPLACE "Shared library: \\[(.+)\\]" "\\1" soname "${entry}")
      # One line per file: "package:arch[, package:arch]: /path/to/soname".
      run(owners dpkg-query --search "*/${soname}")
      string(REGEX REPLACE ": /[^\n]*" "" owners "${owners}")
      string(REGEX REPLACE ":[a-z0-9]+" "" owners "${owners}")
      string(REGEX REPLACE "[\n, ]+" ";" owners "${owners}")
      set(declared FALSE)
      foreach(owner IN LISTS owners)
        if(owner IN_LIST depends)
          set(declared TRUE)
        endif()
      endforeach()
      if(NOT declared)
        fail("${program} needs ${soname} from ${owners}, which the package does not depend on: "
             "${depends}")
      endif()
    endforeach()
  endforeach()

  # lintian with every tag shown, down to the pedantic and information ones: an error or a warning
  # fails, and in a hardened build so does any hardening tag (those are information only). lintian
  # exits with 2 for the tags --fail-on names, which the lines show as well; any other non-zero
  # status is lintian itself failing.
  find_program(LINTIAN lintian)
  if(NOT LINTIAN)
    fail("lintian is missing (scripts/install-deps.sh test installs it)")
  endif()
  execute_process(COMMAND "${LINTIAN}" -E --pedantic -I --fail-on error,warning "${debs}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE report TIMEOUT 300)
  if(NOT rc MATCHES "^[02]$" OR report MATCHES "(^|\n)[EW]: "
     OR (HARDENED AND report MATCHES "hardening-"))
    fail("lintian -E --pedantic -I ${debs} (${rc}):\n${report}")
  endif()

  run(ignored dpkg-deb --extract "${debs}" "${work}/root")
  check_layout("${work}/root/usr")

else()
  fail("MODE must be install or package, not \"${MODE}\"")
endif()

file(REMOVE_RECURSE "${work}")
